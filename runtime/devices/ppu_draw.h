// The line drawing's inside, shared by the drawing itself (ppu_render.cpp), the line memo that
// keeps whole lines from frame to frame (ppu_line_memo.cpp), the kept map rows (ppu_map_rows.cpp)
// and the controller's stretches of whole lines (ppu.cpp). No other unit includes it.
#pragma once
#include <array>
#include <atomic>
#include <cstring>

#include "runtime/devices/ppu.h"

#if defined(__x86_64__)
#define PPU_HAVE_SHUFFLES 1
#define PPU_WIDE __attribute__((target("avx2")))
#else
#define PPU_HAVE_SHUFFLES 0
#endif

namespace ppu_draw {

enum : u8 {
    LCDC_BG_ON = 0x01, // on native CGB: background/window master priority instead
    LCDC_OBJ_ON = 0x02,
    LCDC_OBJ_TALL = 0x04,
    LCDC_BG_MAP = 0x08,
    LCDC_TILE_DATA = 0x10,
    LCDC_WIN_ON = 0x20,
    LCDC_WIN_MAP = 0x40,
    LCDC_ON = 0x80,
};

enum : u8 {
    ATTR_PALETTE = 0x07,
    ATTR_BANK = 0x08,
    ATTR_DMG_PALETTE = 0x10,
    ATTR_XFLIP = 0x20,
    ATTR_YFLIP = 0x40,
    ATTR_PRIORITY = 0x80,
};

// VRAM reads as 0xFF when the context has none.
constexpr std::array<u8, GB_VRAM_SIZE> make_absent_vram()
{
    std::array<u8, GB_VRAM_SIZE> a{};
    for (auto& b : a) b = 0xFF;
    return a;
}
inline constexpr std::array<u8, GB_VRAM_SIZE> kAbsentVram = make_absent_vram();

inline const u8* vram_of(const GBContext* ctx) { return ctx->vram ? ctx->vram : kAbsentVram.data(); }

// The line can be drawn only while the record's geometry is sound (a damaged snapshot could
// otherwise send the line pointers outside the buffers).
inline bool line_drawable(const GBPpu* ppu)
{
    return ppu->ly < PPU_HEIGHT && ppu->margin_left >= 0 && ppu->margin_left <= PPU_MAX_MARGIN &&
           ppu->margin_right >= 0 && ppu->margin_right <= PPU_MAX_MARGIN &&
           ppu->view_width == 160 + ppu->margin_left + ppu->margin_right;
}

// Output pointers of the current line, indexed by screen column (negative in the left margin).
struct LineOut {
    u8* shade;
    u16* color;
    u8* bg_color;
    u8* bg_priority;
};

inline LineOut line_out(GBPpu* ppu)
{
    const int base = ppu->ly * ppu->view_width + ppu->margin_left;
    return {ppu->framebuffer + base, ppu->color_framebuffer + base, ppu->line_bg_color + ppu->margin_left,
            ppu->line_bg_priority + ppu->margin_left};
}

// How colour numbers of background tiles become shades and colours for one run of columns:
// entry [palette * 4 + colour number]; outside native CGB mode only palette 0 (its first four
// entries) is set.
struct BgPalette {
    int native;
    u8 shade[32];
    u16 color[32];
};

// Entry `entry` of palette `palette` in palette memory (little-endian words, in entry order).
inline u16 palette_word(const u8* ram, int palette, int entry)
{
    const u8* p = ram + palette * 8 + entry * 2;
    return (u16)(p[0] | (p[1] << 8));
}

// Native CGB mode: the shade of a colour number is the number itself, in every palette.
constexpr std::array<u8, 32> make_native_shades()
{
    std::array<u8, 32> t{};
    for (int i = 0; i < 32; ++i) t[i] = (u8)(i & 3);
    return t;
}
inline constexpr std::array<u8, 32> kNativeShades = make_native_shades();

inline BgPalette make_bg_palette(int kind, u8 bgp, const u8* palette_ram)
{
    BgPalette p;
    p.native = kind == PPU_KIND_CGB;
    if (p.native) {
        memcpy(p.color, palette_ram, sizeof(p.color));
        memcpy(p.shade, kNativeShades.data(), sizeof(p.shade));
        return p;
    }
    for (int c = 0; c < 4; ++c) {
        const u8 shade = (bgp >> (2 * c)) & 3;
        p.shade[c] = shade;
        p.color[c] = kind == PPU_KIND_DMG ? dmg_palette_rgb555[shade] : palette_word(palette_ram, 0, shade);
    }
    return p;
}

// Where in VRAM the tile row that a map cell shows on dot row `fine_y` lies: signed tile numbers
// around 0x9000 unless LCDC bit 4, the row Y-flipped and banked by attribute (0 outside native CGB).
inline int tile_row_offset(bool unsigned_tiles, u8 tile, u8 attr, int fine_y)
{
    const int offset = unsigned_tiles ? tile * 16 : 0x1000 + (i8)tile * 16;
    return offset + (fine_y ^ ((attr & ATTR_YFLIP) ? 7 : 0)) * 2 + ((attr & ATTR_BANK) << 10);
}

// Columns [x0, x1) drawn from a tile map: column x0 shows map dot `px` (advancing and wrapping at
// 256), the map row is dot `py`.
void draw_map_dots(LineOut out, const BgPalette& pal, const u8* vram, u8 lcdc, int native, int map_offset, int x0,
                   int x1, int px, int py);

// draw_map_dots through the thread's kept map rows (ppu_map_rows.cpp), VRAM and palette memory
// as at the line memo's `glimpse` (0: none known).
void draw_map_run(LineOut out, const BgPalette& pal, const u8* vram, u8 lcdc, int native, int map_offset, int x0,
                  int x1, int px, int py, u64 glimpse);

// Whether the window shows on the current line; it starts (its trigger set) on the line WY while
// it is enabled and on screen.
inline bool window_shown(GBPpu* ppu, u8 lcdc, bool native)
{
    const bool window = (lcdc & LCDC_WIN_ON) && ppu->wx < 167 && ((lcdc & LCDC_BG_ON) || native);
    if (window && !ppu->window_triggered && ppu->wy == ppu->ly) ppu->window_triggered = 1;
    return window && ppu->window_triggered;
}

// A scrolled line's background and window on columns 0-159 (as draw_bg_segment(ppu, ctx, 0, 160)
// draws them) through the kept map rows, VRAM and palette memory as at `glimpse`, where they are
// one run of the background: the LCD on, the background shown and no window on the line. False
// otherwise, with nothing drawn but the window started (window_shown): draw_bg_segment then draws
// the line.
bool draw_scrolled_line(GBPpu* ppu, GBContext* ctx, u64 glimpse);

// The frame's rows as the LCD knows them (GBContext::lcd_rows), so that the conversion at VBlank
// leaves alone the rows that hold what it last converted. While the marks name the record and the
// LCD's epoch: written[y] != 0 means colour row y and shade row y hold exactly the stored line of
// that stamp (a stamp names one content for ever), and converted[y] that 32-bit row y holds that
// stamp's colours converted (all ones: no stamp's). Every drawing of a row sets its written mark
// (0 unless a stored line is put out whole), the conversion sets the converted marks of the rows
// it converts, and every other writer of the buffers moves the epoch on (ppu_frame_rewritten),
// which drops the marks of every machine the next time they are looked at.
extern std::atomic<u64> g_lcd_epoch;
void forget_rows(GBLcdRows* rows, const GBPpu* ppu, u64 epoch);

inline GBLcdRows& rows_of(const GBPpu* ppu, GBContext* ctx)
{
    GBLcdRows& rows = ctx->lcd_rows;
    const u64 epoch = g_lcd_epoch.load(std::memory_order_relaxed);
    if (rows.ppu != ppu || rows.epoch != epoch) forget_rows(&rows, ppu, epoch);
    return rows;
}

// The current line's row as just drawn: the stored line of `stamp`, or (0) anything else.
inline void note_row(const GBPpu* ppu, GBContext* ctx, u64 stamp)
{
    if (!ctx)
        ppu_frame_rewritten(); // no marks to keep it in
    else if (ppu->ly < PPU_HEIGHT)
        rows_of(ppu, ctx).written[ppu->ly] = stamp;
}

// The map runs a background segment drew (the line memo checks the VRAM they read); how it draws
// them: through the kept map rows (`scrolled`: a line scrolled since its last drawing) or as they
// are, and the glimpse of VRAM and palette memory it is drawn at (0: none known).
struct MapRunLog {
    u64 glimpse;
    bool scrolled;
    int count;
    struct {
        int map_offset;
        int px, py; // as draw_map_run takes them
        int dots;
    } run[2];
};

// The background and window of columns x0..x1 of the current line; `log`, when given, takes the
// map runs drawn.
void draw_bg_segment(GBPpu* ppu, GBContext* ctx, int x0, int x1, MapRunLog* log);

// The whole current line from dot 0, as render_segment(ppu, ctx, 160) draws it, through the memo.
void draw_whole_line(GBPpu* ppu, GBContext* ctx);

// What the lines of a catch-up's stretch of whole lines are drawn and looked up from that no line
// of it changes (its registers, the sprite height, the kind of drawing, the memo's table): worked
// out once for the stretch. Each line adds its sprite count and the window's counter and trigger.
struct LineMemo;
struct StretchRecord;
struct WholeLines {
    LineMemo* table; // null: the lines are drawn by ppu_render_scanline
    u64 low, high;   // the line registers as the memo compares them, those three left zero
    const u8* vram;
    bool native;
    u64 glimpse; // the memo's copy of VRAM and palette memory that the stretch's lines see (0: none)
    const StretchRecord* record; // of its lines but the last, drawn under that glimpse (null: none)
};

// The stretch's part of the `lines` lines from the current one on, its registers latched. The
// table is null where a line needs more than its whole drawing through the memo (margins, the
// trace, the memo off or not to be had).
WholeLines whole_lines_from(const GBPpu* ppu, const GBContext* ctx, int lines);

// The `count` lines that draw_lines_of would draw with the OAM entries of each line found, done
// as the same stretch of lines did them the last time, if everything they read and every row
// they left is as it was then; false (nothing done) otherwise. What the drawing of the line after
// them begins or ends by overwriting (the mode, the dot, the line's window mark, its sprite list's
// count, the line buffers) is left as it was: that line must be drawn next.
bool replay_lines(const WholeLines& run, GBPpu* ppu, GBContext* ctx, int count);

// The OAM entries of each of the `count` lines from the current one on, as ppu_oam_line_masks
// finds them, worked out from those of the last drawing of the same stretch of lines (the entries
// whose Y changed moved); false (nothing written) where there is no such drawing to go by.
bool recorded_entries(const WholeLines& run, const GBPpu* ppu, const GBContext* ctx, int count, u64* entries);

// ppu_render_scanline of a line of the stretch (whose table is not null), at dot 0.
void draw_line_of(const WholeLines& run, GBPpu* ppu, GBContext* ctx);

// The drawing period begun at dot 0.
inline void begin_drawing(GBPpu* ppu)
{
    ppu->mode = 3;
    ppu->render_x = 0;
    ppu->win_rendered_line = 0;
    ppu->sprite_list_built = 0;
}

// `count` lines of the stretch from the current one on, none of them its last, from their drawing
// period's start to the next line's (LY moved on past them): each begun, given its sprite list
// from `entries` (the OAM entries of each line, as ppu_list_line_sprites takes them; null: the
// drawing searches OAM itself), drawn as draw_line_of draws it, and followed by HBlank DMA's
// block when it is armed.
void draw_lines_of(const WholeLines& run, GBPpu* ppu, GBContext* ctx, const u64* entries, int count);

} // namespace ppu_draw
