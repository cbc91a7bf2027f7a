// What bank 01's tests read back from the sprite buffer. The metasprite drawer's copies in banks
// 2C and 2D are stand-ins (tests/game/rig_stubs.cpp) that turn each metasprite into one entry of
// its parameters: Y, X, metasprite number and hFFBB.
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
    u8 y, x, number, fourth; // the fourth byte: hFFBB from the stand-in, the attribute from the digit writer
};

// The entries drawn in order from the buffer's start, the write position after them and the
// untouched mark after the last.
inline std::vector<RigVal> drawn(const std::vector<Drawn>& entries)
{
    std::vector<RigVal> v;
    int i = 0;
    for (const Drawn& d : entries) {
        std::vector<RigVal> e = entry_at(i, d.y, d.x, d.number, d.fourth);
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

// The sprite buffer and the bytes after it, filled with a mark, the write position at its start.
inline void mark_sprites(GBContext* c)
{
    for (u16 a = 0xA100; a < 0xA1B0; a++)
        rig_poke(c, a, 0xEE);
}

// A stand-in for the drawer's first copy that keeps hFFC7 in place of hFFBB.
inline void record_attribute_control(RigCart* cart)
{
    rig_stub(cart, 0x2C, 0x5D62, {0xF0, 0x8D, 0x6F, 0x26, 0xA1, 0xF0, 0xC4, 0x22, 0xF0, 0xC5, 0x22, 0xF0, 0xC6, 0x22,
                                  0xF0, 0xC7, 0x22, 0x7D, 0xE0, 0x8D, 0x3E, 0x01, 0x21, 0x72, 0x46, 0xC3, 0x1A, 0x19});
}
