// What bank 01's tests read back from the sprite buffer. The metasprite drawer reads the plain
// tables of the rig (rig_plain_metasprites, placed by drawing_cart()): each metasprite is one entry
// at the group's position whose tile is the metasprite number and whose attribute tells whether
// hFFBB was 0 (kBehind) or not (kInFront).
#pragma once
#include <vector>

#include "tests/game/rig_cases.h"

// Byte i of the sprite buffer (and of the bytes after it, which nothing protects).
inline u16 sprite_at(int i) { return (u16)(sA100 + i); }
inline RigVal sprite_byte(int i, u8 value) { return {sprite_at(i), value}; }

// One entry at byte i: four bytes as the buffer holds them.
inline std::vector<RigVal> entry_at(int i, u8 b0, u8 b1, u8 b2, u8 b3)
{
    return {sprite_byte(i, b0), sprite_byte(i + 1, b1), sprite_byte(i + 2, b2), sprite_byte(i + 3, b3)};
}

struct Drawn {
    u8 y, x, tile, attribute; // a metasprite's tile is its number
};

// A plain metasprite's attribute byte: in front of the background (hFFBB non-zero) or behind it.
constexpr u8 kInFront = 0x00, kBehind = 0x80;

// The game's cartridge with the plain metasprite tables.
inline RigCart drawing_cart()
{
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    return cart;
}

// The entries drawn in order from the buffer's start, the write position after them and the
// untouched mark after the last.
inline std::vector<RigVal> drawn(const std::vector<Drawn>& entries)
{
    std::vector<RigVal> v;
    int i = 0;
    for (const Drawn& d : entries) {
        std::vector<RigVal> e = entry_at(i, d.y, d.x, d.tile, d.attribute);
        v.insert(v.end(), e.begin(), e.end());
        i += 4;
    }
    v.push_back({hFF8D, (u16)i});
    v.push_back(sprite_byte(i, 0xEE));
    return v;
}

inline std::vector<RigVal> joined(std::vector<std::vector<RigVal>> parts)
{
    std::vector<RigVal> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The sprite buffer and the bytes around it, filled with a mark, the write position at its start.
constexpr u16 kMarkedFrom = sA100 - 0x10, kMarkedTo = sA100 + 0xB0;
inline void mark_sprites(GBContext* c)
{
    for (u16 a = kMarkedFrom; a < kMarkedTo; a++)
        rig_poke(c, a, 0xEE);
}
