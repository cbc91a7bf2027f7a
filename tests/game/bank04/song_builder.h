// Songs that the music tests supply: the song table, headers, order lists, patterns, the
// note-length and frequency tables, the noise instruments, the vibrato and release tables and
// the panning records, placed in the song data of bank 04.
#pragma once
#include <vector>

#include "sound_rig.h"

class SongBuilder {
public:
    explicit SongBuilder(RigCart* cart);

    // Bytes in the song data; returns where they lie.
    u16 place(const std::vector<u8>& bytes);
    // An order list of pattern addresses, then the end (high byte 0).
    u16 order(const std::vector<u16>& patterns, bool end = true);
    // Song n: its table entry and header; a channel without a list gets 0 (not used).
    void song(u8 n, u8 transposition, u16 lengths, u16 second_lengths, const u16 lists[4]);
    // The panning record of song n.
    void panning(u8 n, const std::vector<u8>& six);

    // The note-length table at 0x6000 (lengths 1-16 by default) and a second at 0x6010.
    static constexpr u16 kLengths = 0x6000, kSecondLengths = 0x6010;
    // The frequency table's word at a byte offset, as placed (offset + 0x400 in each byte pair).
    static u16 frequency(u16 offset);
    // The word read at any byte offset of that table (an odd one takes half of two entries).
    static u16 frequency_at(u16 offset);
    // The noise instrument of note byte n: NR42, unused, NR41, NR43, NR44.
    static std::vector<u8> noise_instrument(u8 n) { return {(u8)(0xA0 | (n & 0x0F)), 0xEE, 0x3F, n, 0x40}; }
    // The release envelope of number m (table entry m - 1).
    static u8 release_envelope(u8 m) { return (u8)(0x10 + (u8)(m - 1)); }
    // Vibrato offset i (0-19).
    static i16 vibrato(int i) { return (i16)((i % 2 ? -1 : 1) * (i + 1)); }

private:
    RigCart* cart_;
    u16 next_ = 0x6100;
};
