// A machine context with its LCD controller, driven cycle by cycle through the memory bus the
// way the CPU side drives it: the cycle counter moves on, then a catch-up.
#pragma once
#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_context.h"

enum { KIND_DMG = PPU_KIND_DMG, KIND_COMPAT = PPU_KIND_COMPAT, KIND_CGB = PPU_KIND_CGB };

struct PpuMachine {
    GBContext* ctx = nullptr;
    GBPpu* ppu = nullptr;

    explicit PpuMachine(int kind)
    {
        GBConfig config = {};
        config.model = kind == KIND_DMG ? 0 : 1;
        config.cgb_compatibility_mode = kind == KIND_COMPAT ? 1 : 0;
        config.cgb_supported = kind == KIND_CGB ? 1 : 0;
        config.reserved1 = 1;
        config.serial_enabled = 1;
        ctx = gb_context_create(&config);
        ppu = ctx->ppu;
    }
    ~PpuMachine() { gb_context_destroy(ctx); }
    PpuMachine(const PpuMachine&) = delete;
    PpuMachine& operator=(const PpuMachine&) = delete;

    // Let `cycles` pass, caught up in one piece.
    void run(u32 cycles)
    {
        ctx->cycles += cycles;
        gb_sync(ctx);
    }
    // Run one cycle at a time until the line starts its OAM scan (mode 2) on `line`.
    void run_to_line(int line)
    {
        for (u32 guard = 0; guard < 2u * GB_FRAME_CYCLES; ++guard) {
            run(1);
            if (ppu->ly == line && ppu->mode == 2 && ppu->mode_cycles == 0) return;
        }
    }
    // Run one cycle at a time until the drawing period of `line` has just begun.
    void run_to_drawing(int line)
    {
        run_to_line(line);
        while (ppu->mode != 3) run(1);
    }
    u8 read(u16 address) { return gb_read8(ctx, address); }
    void write(u16 address, u8 value) { gb_write8(ctx, address, value); }

    // Switch the LCD off, then back on with `lcdc` (bit 7 is added): line 0, OAM scan.
    void restart_lcd(u8 lcdc)
    {
        write(0xFF40, 0x00);
        write(0xFF40, (u8)(lcdc | 0x80));
    }

    // The Super Game Boy's colouring on, from its palette `p` colour `c` = step x (p + 1) + c x
    // 0x0421 and every cell of the attribute map on palette `palette`: each frame from now on is
    // coloured from its shades at VBlank, until `ctx->sgb->palettes_active` goes back to 0.
    void colour_by_sgb(u16 step, u8 palette)
    {
        GBSgb* const sgb = ctx->sgb;
        gb_sgb_set_enabled(sgb, true);
        gb_sgb_set_display_palettes(sgb, true);
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c) sgb->palettes[p][c] = (u16)(step * (p + 1) + c * 0x0421);
        memset(sgb->attr_map, palette, sizeof sgb->attr_map);
        sgb->palettes_active = 1;
    }

    int index(int x, int y) const { return y * ppu->view_width + ppu->margin_left + x; }
    u8 shade(int x, int y) const { return ppu->framebuffer[index(x, y)]; }
    u16 color(int x, int y) const { return ppu->color_framebuffer[index(x, y)]; }

    // Tile data in VRAM bank `bank` at 0x8000 + tile x 16: every row the same, each of the
    // eight dots given as a colour number (leftmost first).
    void set_tile(int tile, const int dots[8], int bank = 0)
    {
        u8 lo = 0, hi = 0;
        for (int i = 0; i < 8; ++i) {
            if (dots[i] & 1) lo |= (u8)(0x80 >> i);
            if (dots[i] & 2) hi |= (u8)(0x80 >> i);
        }
        for (int row = 0; row < 8; ++row) {
            ctx->vram[bank * 0x2000 + tile * 16 + row * 2] = lo;
            ctx->vram[bank * 0x2000 + tile * 16 + row * 2 + 1] = hi;
        }
    }
    void set_solid_tile(int tile, int color, int bank = 0)
    {
        const int dots[8] = {color, color, color, color, color, color, color, color};
        set_tile(tile, dots, bank);
    }
    // Fill a whole 32 x 32 map (0x9800 or 0x9C00) with one tile number.
    void fill_map(u16 map, u8 tile) { memset(ctx->vram + (map - 0x8000), tile, 0x400); }
    void set_sprite(int index, int y, int x, int tile, int attr)
    {
        u8* o = ctx->oam + index * 4;
        o[0] = (u8)y;
        o[1] = (u8)x;
        o[2] = (u8)tile;
        o[3] = (u8)attr;
    }
    void hide_all_sprites() { memset(ctx->oam, 0, GB_OAM_SIZE); }
    // A palette-memory colour, written the way the CPU writes it (auto-increment index).
    void set_cgb_color(bool obj, int palette, int entry, u16 color)
    {
        const u16 index_reg = obj ? 0xFF6A : 0xFF68;
        write(index_reg, (u8)(0x80 | (palette * 8 + entry * 2)));
        write((u16)(index_reg + 1), (u8)color);
        write((u16)(index_reg + 1), (u8)(color >> 8));
    }
    // Random bytes in both VRAM banks and random colours in every background and sprite palette
    // entry, drawn from `rng` in that order.
    template <class Rng>
    void fill_vram_and_palettes(Rng& rng)
    {
        for (u32 i = 0; i < GB_VRAM_SIZE; ++i) ctx->vram[i] = (u8)rng();
        for (int p = 0; p < 8; ++p)
            for (int e = 0; e < 4; ++e) {
                set_cgb_color(false, p, e, (u16)(rng() & 0x7FFF));
                set_cgb_color(true, p, e, (u16)(rng() & 0x7FFF));
            }
    }
};
