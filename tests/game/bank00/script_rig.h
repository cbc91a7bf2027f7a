// Helpers of the event-script tests: a machine whose frames pass (the VBlank interrupt enabled,
// the OAM-DMA routine in HRAM, the sound driver's frame left out), scripts placed in bank 05.
#pragma once
#include <vector>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "tests/game/bank00/player_rig.h"

// The VBlank handler runs at every frame; the sound driver's frame is skipped (sA2CE), so a test
// sees only what the routine under test and the handler do.
inline void frames_pass(GBContext* m)
{
    const u8 dma[] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
    for (int i = 0; i < 10; i++)
        rig_poke(m, (u16)(hFFA0 + i), dma[i]);
    rig_poke(m, sA2CE, 0x01);
    gb_write8(m, rIE, 0x01);
    gb_write8(m, rIF, 0x00);
    m->ime = 1;
}

// Script n at 05:`at` (the table at 05:4125 names it).
inline void place_script(RigCart* cart, u8 n, u16 at, const std::vector<u8>& bytes)
{
    rig_table(cart, 0x05, (u16)(0x4125 + 2 * n), {(u8)at, (u8)(at >> 8)});
    rig_table(cart, 0x05, at, bytes);
}
