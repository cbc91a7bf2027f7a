// LCD controller: state record, timing, registers and interrupts, scanline rendering.
// The record is saved raw inside snapshots, so its layout is fixed byte by byte.
#pragma once
#include <cstddef>
#include "runtime/gb_context.h"

enum {
    PPU_MAX_WIDTH = 256,
    PPU_HEIGHT = 144,
    PPU_MAX_MARGIN = 48,
};

struct GBPpuSprite { // one entry of the line's sprite list (16 bytes)
    u8 bytes[16];
};

struct GBPpu {
    u8 lcdc;                   // 0x00
    u8 stat;                   // 0x01
    u8 scy, scx;               // 0x02
    u8 ly, lyc;                // 0x04
    u8 dma;                    // 0x06
    u8 bgp, obp0, obp1;        // 0x07
    u8 wy, wx;                 // 0x0A
    u8 bgpi, obpi;             // 0x0C
    u8 opri;                   // 0x0E
    u8 ly_prev;                // 0x0F
    u32 ly_changed_at;         // 0x10
    u8 stat_prev;              // 0x14
    u8 pad15[3];
    u32 stat_changed_at;       // 0x18
    u8 latched_lcdc, latched_scy, latched_scx, latched_bgp; // 0x1C
    u8 latched_obp0, latched_obp1, latched_wy, latched_wx;  // 0x20
    u8 stat_irq_state;         // 0x24
    u8 pad25[3];
    u32 mode;                  // 0x28
    u32 mode_cycles;           // 0x2C
    u8 window_line;            // 0x30
    u8 window_triggered;       // 0x31
    u8 lcd_first_line;         // 0x32
    u8 pad33;
    u32 scanline_draw_cycles;  // 0x34
    u32 scanline_hblank_cycles; // 0x38
    u8 scanline_sprite_count;  // 0x3C
    u8 pad3d[3];
    i32 render_x;              // 0x40
    u8 win_rendered_line;      // 0x44
    u8 line_bg_color[256];     // 0x45
    u8 line_bg_priority[256];  // 0x145
    u8 pad245[3];
    GBPpuSprite scanline_sprite_list[10]; // 0x248
    i32 scanline_sprite_list_count;       // 0x2E8
    u8 sprite_list_built;      // 0x2EC
    u8 pad2ed[3];
    i32 margin_left;           // 0x2F0
    i32 margin_right;          // 0x2F4
    i32 view_width;            // 0x2F8
    u8 framebuffer[PPU_MAX_WIDTH * PPU_HEIGHT];        // 0x2FC
    u16 color_framebuffer[PPU_MAX_WIDTH * PPU_HEIGHT]; // 0x92FC
    u32 rgb_framebuffer[PPU_MAX_WIDTH * PPU_HEIGHT];   // 0x1B2FC
    u8 bg_palette_ram[64];     // 0x3F2FC
    u8 obj_palette_ram[64];    // 0x3F33C
    u8 margin_palette_ram[128]; // 0x3F37C
    u8 margin_bgp, margin_obp0, margin_obp1; // 0x3F3FC
    u8 frame_ready;            // 0x3F3FF
};

// Pieces of the record are u16/u32 at odd-looking offsets; keep the compiler honest.
static_assert(offsetof(GBPpu, ly_changed_at) == 0x10);
static_assert(offsetof(GBPpu, stat_changed_at) == 0x18);
static_assert(offsetof(GBPpu, mode) == 0x28);
static_assert(offsetof(GBPpu, render_x) == 0x40);
static_assert(offsetof(GBPpu, line_bg_color) == 0x45);
static_assert(offsetof(GBPpu, scanline_sprite_list) == 0x248);
static_assert(offsetof(GBPpu, margin_left) == 0x2F0);
static_assert(offsetof(GBPpu, framebuffer) == 0x2FC);
static_assert(offsetof(GBPpu, color_framebuffer) == 0x92FC);
static_assert(offsetof(GBPpu, rgb_framebuffer) == 0x1B2FC);
static_assert(offsetof(GBPpu, bg_palette_ram) == 0x3F2FC);
static_assert(offsetof(GBPpu, frame_ready) == 0x3F3FF);
static_assert(sizeof(GBPpu) == 259072);

void ppu_init(GBPpu* ppu);
void ppu_reset(GBPpu* ppu, GBContext* ctx);
void ppu_tick(GBPpu* ppu, GBContext* ctx, u32 cycles);

// Most catch-ups complete nothing: below the shortest length each mode can have, and in the
// drawing period before its first due dot (or once the sprite list is taken), there is nothing
// to do. [mode][sprite list taken]
inline constexpr u32 kPpuQuietCycles[4][2] = {{196, 196}, {456, 456}, {78, 78}, {13, 172}};

// ppu_tick in two parts, for callers that catch up often (the bus): the cycles join the current
// mode's, which is all when this returns true; else ppu_run_due_steps must run the steps that
// are complete by now.
static inline bool ppu_catch_up_quietly(GBPpu* ppu, u32 cycles)
{
    if (!(ppu->lcdc & 0x80)) return true;
    const u32 elapsed = ppu->mode_cycles + cycles;
    ppu->mode_cycles = elapsed;
    const u32 mode = ppu->mode;
    return mode <= 3 && elapsed < kPpuQuietCycles[mode][ppu->sprite_list_built != 0];
}
void ppu_run_due_steps(GBPpu* ppu, GBContext* ctx);
u8 ppu_read_register(GBPpu* ppu, u16 address);
// Cycles from the controller's last catch-up to its next step that requests an interrupt
// (VBlank, or a rising edge of the STAT line) or completes a frame; `limit` when there is none
// within `limit` cycles or the LCD is off. Changes nothing.
u32 ppu_cycles_to_interrupt(const GBPpu* ppu, const GBContext* ctx, u32 limit);
// Cycles from the controller's last catch-up to the end of its next drawing period (where an
// armed HBlank DMA copies a block); `limit` when there is none within `limit` cycles or the LCD
// is off. Changes nothing.
u32 ppu_cycles_to_hblank(const GBPpu* ppu, const GBContext* ctx, u32 limit);
void ppu_write_register(GBPpu* ppu, GBContext* ctx, u16 address, u8 value);
void ppu_clear_frame_ready(GBPpu* ppu);
u32* ppu_get_framebuffer(GBPpu* ppu);
// The frame's conversion at VBlank converts only the rows that may have changed since it last
// converted them, which it knows from the drawing alone (nothing is read back). Any other writer
// of the frame buffers (a reset, the view margins, a state load, the Super Game Boy's colouring,
// a tool or test poking them) must call this afterwards: every machine forgets what it knew of
// its rows, on any thread.
void ppu_frame_rewritten();
// `count` 15-bit colours (bit 15 ignored) as opaque 32-bit ARGB pixels, each 5-bit channel c as
// floor(c x 255 / 31), in the widest lanes switched on; the frame's conversion at VBlank.
void ppu_convert_pixels(const u16* src, u32* dst, u32 count);

// Scanline rendering (drawing the dots of a line, the margins, the window line counter).
void render_segment(GBPpu* ppu, GBContext* ctx, int target_x);
void ppu_render_scanline(GBPpu* ppu, GBContext* ctx);
// The line's sprites, taken from OAM once per line (at its first due dot).
void ppu_build_sprite_list(GBPpu* ppu, GBContext* ctx);
// The line's sprite list from `entries`, the OAM entries that ppu_oam_line_mask gives for the
// line with the latched sprite height (as ppu_build_sprite_list would find them now).
void ppu_list_line_sprites(GBPpu* ppu, GBContext* ctx, u64 entries);
// The OAM entries whose Y byte y gives (ly + 16 - y) mod 256 < limit, as bit i for entry i
// (limit 1-256). With limit = sprite height this is every entry whose rows cover line ly
// (for ly < 240); the line's sprites are the first ten of them.
u64 ppu_oam_line_mask(const u8* oam, int ly, int limit);
// ppu_oam_line_mask of lines ly to ly + count - 1 (below 240) into masks[0..count - 1], from one
// look at OAM.
void ppu_oam_line_masks(const u8* oam, int ly, int count, int limit, u64* masks);
// Draws the dots of the drawing period that are due by now. Catch-ups during the drawing
// period only freeze the sprite list; the dots themselves are drawn when the period ends or
// just before something changes what they show: every LCD register write does this itself,
// and a direct VRAM change in mid-line (general-purpose HDMA) must call it first.
void ppu_draw_due_dots(GBPpu* ppu, GBContext* ctx);

// Optional hook of a custom renderer, called at line 0's OAM scan; null by default.
extern void (*gb_custom_snapshot)(GBContext* ctx);

// The three ways of drawing: DMG hardware, CGB hardware running a DMG cartridge
// (compatibility mode: DMG shades shown through CGB palette memory), and native CGB.
enum { PPU_KIND_DMG = 0, PPU_KIND_COMPAT = 1, PPU_KIND_CGB = 2 };
static inline int ppu_render_kind(const GBContext* ctx)
{
    if (!ctx || ctx->config.model != 1) return PPU_KIND_DMG;
    if (ctx->config.cgb_compatibility_mode == 0) return PPU_KIND_CGB;
    return ctx->config.cgb_compatibility_mode == 1 ? PPU_KIND_COMPAT : PPU_KIND_DMG;
}

// STAT bookkeeping: refresh the mode and coincidence bits; raise the STAT interrupt on a
// rising edge of the combined interrupt line. `reason` only labels the trace.
void update_stat(GBPpu* ppu, GBContext* ctx);
void check_stat_interrupt(GBPpu* ppu, GBContext* ctx, const char* reason);

// True when the record can be used as it is: the ranges that the drawing code indexes with
// (mode, line, margins and width, sprite list, drawing position) and the cycles counted toward
// the current mode (at most a frame's worth). A snapshot load checks a loaded block with it
// before accepting the block.
bool ppu_state_valid(const GBPpu* ppu);

// The four fixed colours of DMG hardware by shade (15-bit, red in bits 0-4).
extern const u16 dmg_palette_rgb555[4];

// The background drawing uses the processor's byte shuffles (SSSE3) where it has them, else a
// portable form that draws the same; tests switch it off to prove the portable form too.
extern bool g_ppu_byte_shuffles;
// A whole line drawn in one piece from the same inputs as the last time that line was drawn
// (on this thread) takes the stored result; tests switch it off to compare with drawing.
extern bool g_ppu_line_cache;
// The frame's conversion to 32-bit pixels, the line cache's comparisons and the OAM line search
// use 256-bit lanes (AVX2) where the processor has them, else narrower ones; tests switch them
// off to prove those forms too.
extern bool g_ppu_wide_lanes;
// With the 256-bit lanes on, the frame's conversion and the OAM search of a stretch of lines take
// 512-bit ones (AVX-512 with its byte permutes) where the processor has them; tests switch them
// off to prove the 256-bit forms.
extern bool g_ppu_512_lanes;
// A catch-up that covers whole visible lines runs each line in one piece, writing the STAT
// bookkeeping once for all of them; tests switch it off to compare with the mode steps.
extern bool g_ppu_whole_lines;
// A sprite list due in the same catch-up as the line's sprite count takes the OAM entries the
// count found, in place of searching OAM again; tests switch it off to compare with searching.
extern bool g_ppu_one_oam_search;
// Lines this thread has taken from the line cache so far (for tests and benchmarks).
u64 ppu_line_cache_hits();
// Map cells this thread has drawn into its kept map rows so far, which a scrolling screen takes
// its lines from (for tests and benchmarks).
u64 ppu_map_cells_drawn();

// Drawing pieces of a line; columns may be negative (left margin) or beyond 159 (right margin).
void render_bg_segment(GBPpu* ppu, GBContext* ctx, int x0, int x1);
void render_sprites_segment(GBPpu* ppu, GBContext* ctx, int x0, int x1);
void blank_margin_span(GBPpu* ppu, int x0, int x1);
u16 resolve_obj_color(const GBContext* ctx, const u8* obj_palette_ram, int palette, int color, u8 obp);
// Extended-view margins (0-48 columns each side); clears all three frame buffers.
void ppu_set_view_margins(GBPpu* ppu, int left, int right);

// Extended-view switches read while drawing the margins: blank both margins, or one of them.
extern int g_gbws_pillarbox;
extern int g_gbws_pillarbox_left;
extern int g_gbws_pillarbox_right;
