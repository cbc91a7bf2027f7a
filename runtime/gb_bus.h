// Memory bus: every CPU-side access to the GB address space, the bank controllers, and the
// side effects of I/O register writes.
#pragma once
#include "runtime/gb_context.h"

// Optional hooks, null by default.
extern void (*gb_custom_read_tap)(GBContext* ctx, u16 address);
extern u8 (*gb_custom_read_override)(GBContext* ctx, u16 address, u8 value);
extern void (*gb_custom_write_tap)(GBContext* ctx, u16 address, u8 value);

u8 gb_read8(GBContext* ctx, u16 address);
void gb_write8(GBContext* ctx, u16 address, u8 value);
u16 gb_read16(GBContext* ctx, u16 address);
void gb_write16(GBContext* ctx, u16 address, u16 value);
// Catches the LCD controller and the external serial countdown up to the cycle counter.
void gb_sync(GBContext* ctx);


// Extended-view state that the bus and the LCD controller read; the layer above sets it.
extern int g_gbws_active;
extern int g_gbws_oam_sidecar;
extern u16 g_gbws_oam_x16[40];

// The extended view reaches into the machine from above: the host's layer follows object
// positions beyond the 8-bit OAM range and puts its margins back after a restore, and the game
// may draw the margins' background. The host fills this when it arms the view; a null slot
// (every slot, in programs without a host) means the machine does without.
struct GBExtendedViewHooks {
    // Every work-RAM write while g_gbws_active is set.
    void (*wram_write_tap)(GBContext* ctx, u16 address, u8 value);
    // A CPU write of an object's X byte in OAM while the sidecar is on.
    void (*direct_oam_x)(int entry, u8 x);
    // An OAM DMA from the page while the sidecar is on; 0 when the page is not the one followed,
    // so the wide positions are taken from the DMA source's 8-bit bytes instead.
    int (*dma_match)(u8 page);
    // After a snapshot was restored.
    void (*reapply)(GBContext* ctx);
    // The game's part: once per frame at line 0 while the margins are drawn, and the background
    // tile of a column outside 0-159 (negative: blank, positive: tile and attribute given, 0: the
    // background map's own).
    void (*game_update)(GBContext* ctx);
    int (*game_bg_tile)(GBContext* ctx, int column, int line, u8* tile, u8* attribute);
};
extern GBExtendedViewHooks g_gbws_hooks;
