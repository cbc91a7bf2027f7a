// The closing sequence's cartridge and machines for the tests of bank 0x1A: the step table in
// sub-state order, the wave, group and flash tables, the palette sets and the attribute map,
// and machines as the sequence runs them (double speed, the OAM-DMA routine in HRAM).
#pragma once
#include <cstring>

#include "tests/game/rig_cases.h"

namespace closing {

// The bank-0 routines the sequence calls (translated: watched, see closing_machine_setup).
constexpr u16 kSoundTick = 0x2A96, kDraw = 0x2B27, kClearStale = 0x2B4F;

constexpr u16 kStepTable[20] = {0x29DD, 0x4042, 0x4063, 0x409E, 0x4125, 0x4139, 0x4149, 0x418B, 0x41D2, 0x41FD,
                                0x421E, 0x4241, 0x4267, 0x428E, 0x42BA, 0x42EE, 0x430F, 0x4398, 0x43BD, 0x4520};

// The wave's 16 SCX values and the animated object's 8 groups.
inline u8 wave(u8 i) { return (u8)(0x30 + 3 * i); }
inline u8 group(u8 i) { return (u8)(0xF0 + i); }
// The flash table: 0 at 4, non-zero at 5 and 0x12, 0xFF at 6.
inline u8 flash(u8 i) { return i == 4 ? 0 : i == 5 ? 0x33 : i == 6 ? 0xFF : i == 0x12 ? 0x44 : 0x11; }
// The palette sets and the attribute map, 1A:5EC1-6260.
inline u8 palette_byte(u16 addr) { return (u8)(addr * 7 + (addr >> 8)); }

inline RigCart closing_cartridge()
{
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart); // the groups are drawn through bank 01's drawer
    std::vector<u8> table;
    for (u16 a : kStepTable) {
        table.push_back((u8)a);
        table.push_back((u8)(a >> 8));
    }
    rig_table(&cart, 0x1A, 0x401A, table);
    std::vector<u8> v;
    for (u8 i = 0; i < 16; i++)
        v.push_back(wave(i));
    rig_table(&cart, 0x1A, 0x444F, v);
    v.clear();
    for (u8 i = 0; i < 8; i++)
        v.push_back(group(i));
    rig_table(&cart, 0x1A, 0x4518, v);
    v.clear();
    for (u8 i = 0; i < 49; i++)
        v.push_back(flash(i));
    rig_table(&cart, 0x1A, 0x4367, v);
    v.clear();
    for (u16 a = 0x5EC1; a <= 0x6260; a++)
        v.push_back(palette_byte(a));
    rig_table(&cart, 0x1A, 0x5EC1, v);
    return cart;
}

// The OAM-DMA routine in HRAM, as the reset copies it there.
inline void install_oam_dma(GBContext* m)
{
    const u8 routine[10] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
    for (int i = 0; i < 10; i++)
        m->hram[0x20 + i] = routine[i];
}

// The sequence runs at double speed with the LCD on and the OAM-DMA routine in place. The home
// bank's far calls are watched, so that the calls show them; the sound driver's frame behind
// 0x2A96 (04:4030) is a plain return, so that the sound requests stay for the tests to see.
inline void closing_machine_setup(GBContext* m)
{
    for (u16 a : {kSoundTick, kDraw, kClearStale})
        rig_watch(a);
    rig_intercept(0x4030, rig_stub_ret_fn);
    m->cgb_double_speed = 1;
    install_oam_dma(m);
}

// The calls a step made, without the sound driver's stand-in.
inline std::vector<u16> closing_calls(const GBContext* ctx)
{
    std::vector<u16> calls;
    for (u16 a : rig_call_addrs(ctx))
        if (a != 0x4030)
            calls.push_back(a);
    return calls;
}

} // namespace closing
