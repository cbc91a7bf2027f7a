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


// Extended-view taps (the host's extended-view layer provides them when it is linked).
extern int g_gbws_active;
extern int g_gbws_oam_sidecar;
extern u16 g_gbws_oam_x16[40];
void gb_ws_wram_write_tap(GBContext* ctx, u16 address, u8 value);
void gb_ws_sidecar_direct_oam(int entry, u8 value);
int gb_ws_sidecar_dma_match(u8 page);
