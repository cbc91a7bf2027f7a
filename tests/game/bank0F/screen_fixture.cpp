/*
 * Sets up a machine for frame-by-frame runs, and reads or writes its WRAM bank 2 and video RAM
 * straight from the arrays, whichever bank the program has mapped.
 */
#include "screen_fixture.h"

#include <algorithm>

#include "runtime/gb_run.h"

namespace screen {

void frame_machine(GBContext* m, u8 mode)
{
    rig_select_bank(m, 0x0F);
    for (u16 i = 0; i < gb_hram_routine.length; i++)
        rig_poke(m, (u16)(gb_hram_routine.base + i), gb_hram_routine.bytes[i]);
    rig_poke(m, hFF9B, 0x0C);
    rig_poke(m, sA2C9, 0x00);
    rig_poke(m, sA68B, mode);
    rig_poke(m, hFFF8, 0x00);
    // Old requests are cleared before VBlank alone is enabled, so no stale interrupt is taken
    // first.
    gb_write8(m, rIF, 0x00);
    gb_write8(m, rIE, 0x01);
    m->ime = 0;
}

// Holds for 0xD000-0xDFFF only: 0xD123 reads index 0x2123.
u8 wram2(const GBContext* m, u16 addr) { return m->wram[0x2000 + (addr - 0xD000)]; }
void set_wram2(GBContext* m, u16 addr, u8 value) { m->wram[0x2000 + (addr - 0xD000)] = value; }

// Channels run 0-31 and are not masked, so a larger red or green spills into the next; (1, 2, 3)
// gives 0x0C41.
u16 colour(u8 r, u8 g, u8 b) { return (u16)(r | g << 5 | b << 10); }
void set_colour(GBContext* m, u16 addr, u16 c)
{
    set_wram2(m, addr, (u8)c);
    set_wram2(m, (u16)(addr + 1), (u8)(c >> 8));
}
u16 colour_at(const GBContext* m, u16 addr) { return (u16)(wram2(m, addr) | wram2(m, (u16)(addr + 1)) << 8); }

u8 vram0(const GBContext* m, u16 addr) { return m->vram[addr - 0x8000]; }
u8 vram1(const GBContext* m, u16 addr) { return m->vram[0x2000 + (addr - 0x8000)]; }

int calls_of(const GBContext* m, u16 addr)
{
    const std::vector<u16> log = rig_call_addrs(m);
    return (int)std::count(log.begin(), log.end(), addr);
}

} // namespace screen
