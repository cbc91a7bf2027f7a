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
// A batch of `batch` CPU cycles (not 0) charged as gb_tick_add_batch charges it, then gb_read8 of
// an LCD register (0xFF40-0xFF4B), in one step: the translated routines' waits on LY and STAT
// read these several times a frame, each after the batch of the loop around the read.
u8 gb_read_lcd_register_after(GBContext* ctx, u32 batch, u16 address);
void gb_write16(GBContext* ctx, u16 address, u16 value);
// Makes ctx->cart_ram_window again from the controller's fields, the cartridge RAM block and its
// size; whatever changes one of them outside the bus's controller writes calls it.
void gb_map_cart_ram(GBContext* ctx);
// Catches the LCD controller and the external serial countdown up to the cycle counter.
void gb_sync(GBContext* ctx);
// A write to the ROM bank select (0x2000-0x3FFF) with no tap installed and no OAM DMA on, as the
// bus makes it: it changes only the controller's registers, which nothing reads but the accesses
// after it, so it is the same at any cycle.
void gb_write_rom_bank_select(GBContext* ctx, u16 address, u8 value);

// The joypad register's byte as a read finds it before a Super Game Boy's turn of its players
// (the select lines written, the buttons of the lines selected low): it depends on no cycle.
static inline u8 gb_joyp_lines(const GBContext* ctx)
{
    const u8 s = ctx->io[IO_P1];
    const u8 dpad = ctx->joypad ? ctx->joypad[0] : g_joypad_dpad;
    const u8 buttons = ctx->joypad ? ctx->joypad[1] : g_joypad_buttons;
    return (u8)((s | 0xCF) & ((s & 0x10) ? 0xFF : dpad) & ((s & 0x20) ? 0xFF : buttons));
}

// A write of the joypad register's select lines, without the Super Game Boy's packet reception.
static inline void gb_joyp_select(GBContext* ctx, u8 value)
{
    ctx->io[IO_P1] = (u8)((value & 0x30) | (ctx->io[IO_P1] & 0x0F) | 0xC0);
}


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

// The two bytes of cartridge RAM from `address` on when both lie in its plain mapping and no OAM
// DMA locks the bus: gb_read8_fast and gb_write8_fast take them in place then unless a hook of
// their direction is installed, which the caller tests. The game keeps its stack there, so its
// pushes, calls and returns take the pair at once. Null otherwise.
static inline __attribute__((always_inline)) u8* gb_cart_ram_pair(const GBContext* ctx, u16 address)
{
    u8* const window = ctx->cart_ram_window;
    const bool plain = ((u16)(address - 0xA000) < 0x1FFF) & (window != nullptr) & !ctx->dma.active;
    return plain ? window + (address - 0xA000) : nullptr;
}

// gb_read8 and gb_write8 for the translated routines and the timed returns, inline. Cartridge RAM
// (the game's variables and its stack), work RAM and HRAM are read and written in place when
// the bus would do nothing else there: no bus tap or read override is installed, no OAM DMA
// locks the bus (below 0xFF00), cartridge RAM is mapped plainly (ctx->cart_ram_window) and no
// extended view follows work-RAM writes; the switched ROM bank is read in place too. Every other
// access goes through the bus. The caller charges the access's cycles either way; a constant
// address leaves only its own area's test.
static inline __attribute__((always_inline)) u8 gb_read8_fast(GBContext* ctx, u16 address)
{
    if (__builtin_expect(!gb_custom_read_tap && !gb_custom_read_override, 1)) {
        if ((u16)(address - 0xA000) < 0x2000) {
            if (__builtin_expect(ctx->cart_ram_window && !ctx->dma.active, 1))
                return ctx->cart_ram_window[address - 0xA000];
        } else if ((u16)(address - 0xC000) < 0x2000) {
            if (__builtin_expect(!ctx->dma.active, 1))
                return address < 0xD000 ? ctx->wram[address - 0xC000]
                                        : ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)];
        } else if ((u16)(address - 0xFF80) < 0x7F) {
            return ctx->hram[address - 0xFF80];
        } else if ((u16)(address - 0x4000) < 0x4000) {
            if (__builtin_expect(!ctx->dma.active, 1)) {
                const u64 off = (u64)ctx->rom_bank * 0x4000 + (address - 0x4000);
                return off < ctx->rom_size ? ctx->rom[off] : 0xFF;
            }
        }
    }
    return gb_read8(ctx, address);
}

static inline __attribute__((always_inline)) void gb_write8_fast(GBContext* ctx, u16 address, u8 value)
{
    if (__builtin_expect(!gb_custom_write_tap, 1)) {
        if ((u16)(address - 0xA000) < 0x2000) {
            if (__builtin_expect(ctx->cart_ram_window && !ctx->dma.active, 1)) {
                ctx->cart_ram_window[address - 0xA000] = value;
                ctx->eram_dirty = 1;
                return;
            }
        } else if ((u16)(address - 0xC000) < 0x2000) {
            if (__builtin_expect(!ctx->dma.active && !g_gbws_active, 1)) {
                if (address < 0xD000)
                    ctx->wram[address - 0xC000] = value;
                else
                    ctx->wram[ctx->wram_bank * 0x1000 + (address - 0xD000)] = value;
                return;
            }
        } else if ((u16)(address - 0xFF80) < 0x7F) {
            ctx->hram[address - 0xFF80] = value;
            return;
        }
    }
    gb_write8(ctx, address, value);
}
