/*
 * Fills the song data of bank 04 with values that follow simple formulas, so that a test can work
 * out what the driver should read. The constructor lays down the fixed tables; order() and song()
 * then build their bytes and pass them to place(), which moves a cursor through free space.
 * Addresses come back from place(), so a song is built from the inside out: patterns, order lists,
 * header.
 */
#include "song_builder.h"

SongBuilder::SongBuilder(RigCart* cart) : cart_(cart)
{
    std::vector<u8> lengths, second;
    for (int i = 0; i < 16; i++) {
        lengths.push_back((u8)(i + 1));
        second.push_back((u8)(2 * (i + 1)));
    }
    rig_table(cart_, kSoundBank, kLengths, lengths);
    rig_table(cart_, kSoundBank, kSecondLengths, second);
    // Frequencies: byte offsets 0x00-0xFF from 04:5AF4.
    std::vector<u8> freq;
    for (int off = 0; off < 0x100; off += 2) {
        const u16 f = frequency((u16)off);
        freq.push_back((u8)f);
        freq.push_back((u8)(f >> 8));
    }
    rig_table(cart_, kSoundBank, 0x5AF4, freq);
    // Noise instruments of note bytes 0x00-0x3F (5 bytes at 04:5C06 + n, overlapping as the
    // game's table would not: each note byte used by the tests is a multiple of 8).
    for (int n = 0; n < 0x40; n += 8)
        rig_table(cart_, kSoundBank, (u16)(0x5C06 + n), noise_instrument((u8)n));
    // The high byte goes first here, unlike in the frequency table; the 40 bytes end just where
    // that table begins.
    std::vector<u8> vib;
    for (int i = 0; i < 20; i++) {
        vib.push_back((u8)((u16)vibrato(i) >> 8));
        vib.push_back((u8)vibrato(i));
    }
    rig_table(cart_, kSoundBank, 0x5ACC, vib);
    std::vector<u8> rel;
    // Number 256 becomes 0 as a byte, so the last entry belongs to number 0: 0x10 + 0xFF, kept to
    // a byte, is 0x0F.
    for (int m = 1; m <= 256; m++)
        rel.push_back(release_envelope((u8)m));
    rig_table(cart_, kSoundBank, 0x5CAC, rel);
}

u16 SongBuilder::frequency(u16 offset) { return (u16)(0x400 + 3 * (offset & ~1)); }

u16 SongBuilder::frequency_at(u16 offset)
{
    // An odd offset picks a high byte: offset 1 joins the 0x04 of the word at 0 with the 0x06 of
    // the word at 2 (0x406) into 0x0604.
    auto byte = [](u16 o) { return (u8)(o % 2 ? frequency((u16)(o - 1)) >> 8 : frequency(o)); };
    return (u16)(byte(offset) | byte((u16)(offset + 1)) << 8);
}

u16 SongBuilder::place(const std::vector<u8>& bytes)
{
    const u16 at = next_;
    rig_table(cart_, kSoundBank, at, bytes);
    // One byte stays free between blocks: two bytes at 0x6100 put the next block at 0x6103.
    next_ = (u16)(next_ + bytes.size() + 1);
    return at;
}

u16 SongBuilder::order(const std::vector<u16>& patterns, bool end)
{
    std::vector<u8> b;
    for (u16 p : patterns) {
        b.push_back((u8)p);
        b.push_back((u8)(p >> 8));
    }
    if (end) {
        b.push_back(0x00);
        b.push_back(0x00);
    }
    return place(b);
}

void SongBuilder::song(u8 n, u8 transposition, u16 lengths, u16 second_lengths, const u16 lists[4])
{
    std::vector<u8> h = {transposition, (u8)lengths, (u8)(lengths >> 8), (u8)second_lengths,
                         (u8)(second_lengths >> 8)};
    for (int c = 0; c < 4; c++) {
        h.push_back((u8)lists[c]);
        h.push_back((u8)(lists[c] >> 8));
    }
    const u16 header = place(h);
    // Songs count from 1: song 2 has its entry at 0x5246.
    rig_table(cart_, kSoundBank, (u16)(0x5244 + 2 * (n - 1)), {(u8)header, (u8)(header >> 8)});
}

void SongBuilder::panning(u8 n, const std::vector<u8>& six)
{
    rig_table(cart_, kSoundBank, (u16)(0x52F7 + 6 * (n - 1)), six);
}
