// What bank 0x0C's screen tests share: the cartridge with the rig's plain metasprites (each
// metasprite one sprite whose tile is its number; attribute 0x80 behind the background while hFFBB
// is 0) and the per-level marker tables, and the sprites read back from the buffer.
#pragma once
#include <ostream>
#include <vector>

#include "tests/game/rig_cases.h"

namespace menu {

constexpr u8 kFront = 0x00, kBehind = 0x80;

struct Sprite {
    u8 y, x, tile, attribute;
    bool operator==(const Sprite& o) const
    {
        return y == o.y && x == o.x && tile == o.tile && attribute == o.attribute;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Sprite& s)
{
    return os << "{y " << std::hex << (int)s.y << ", x " << (int)s.x << ", tile " << (int)s.tile << ", attr "
              << (int)s.attribute << std::dec << "}";
}

// The sprites of the buffer up to the write index hFF8D.
inline std::vector<Sprite> drawn(const GBContext* c)
{
    std::vector<Sprite> v;
    for (u16 i = 0; i + 3 < rig_peek(c, hFF8D); i += 4)
        v.push_back({rig_peek(c, (u16)(sA100 + i)), rig_peek(c, (u16)(sA100 + i + 1)),
                     rig_peek(c, (u16)(sA100 + i + 2)), rig_peek(c, (u16)(sA100 + i + 3))});
    return v;
}

// The per-level tables of the markers (levels 0-0x17): X, Y and metasprite of level L.
inline u8 level_x(u8 l) { return (u8)(0x10 + 5 * l); }
inline u8 level_y(u8 l) { return (u8)(0x20 + 3 * l); }
inline u8 level_sprite(u8 l) { return (u8)(0x40 + l); }

// The key levels in the order the markers are drawn.
constexpr u8 kKeyLevels[6] = {5, 9, 13, 16, 19, 23};
constexpr u16 kKeyProgress[6] = {sA84D, sA851, sA865, sA85F, sA859, sA856};

inline std::vector<u8> words(std::vector<u16> ws)
{
    std::vector<u8> b;
    for (u16 w : ws) {
        b.push_back((u8)w);
        b.push_back((u8)(w >> 8));
    }
    return b;
}

// The cartridge's jump tables of the three screens' sub-states (file-select figure, level clear,
// gate screen) as the cartridge holds them, the plain metasprites and the marker tables.
inline RigCart menu_cart()
{
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    rig_table(&cart, 0x0C, 0x4132, words({0x43D6, 0x4326, 0x42F1, 0x42C8, 0x426D, 0x41C6, 0x4140}));
    rig_table(&cart, 0x0C, 0x446F, words({0x453B, 0x44AC, 0x4477, 0x44A1}));
    rig_table(&cart, 0x0C, 0x4697, words({0x474C, 0x4711, 0x46E1, 0x469F}));
    std::vector<u8> xs, ys, sprites;
    for (u8 l = 0; l < 0x18; l++) {
        xs.push_back(level_x(l));
        ys.push_back(level_y(l));
        sprites.push_back(level_sprite(l));
    }
    rig_table(&cart, 0x0C, 0x4985, xs);
    rig_table(&cart, 0x0C, 0x499D, ys);
    rig_table(&cart, 0x0C, 0x49B5, sprites);
    return cart;
}

// An empty sprite buffer with the drawer's state at a frame's start, bank 0x0C mapped.
inline void frame_start(GBContext* m)
{
    rig_select_bank(m, 0x0C);
    for (u16 i = 0; i < 0xA0; i++)
        rig_poke(m, (u16)(sA100 + i), 0);
    rig_poke(m, hFF8D, 0);
    rig_poke(m, sA26E, 0);
    rig_poke(m, hFFC7, 0);
}

} // namespace menu
