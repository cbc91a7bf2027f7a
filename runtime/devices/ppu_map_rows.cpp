// The kept map rows. A scrolling screen shows the same rows of its tile maps frame after frame,
// at another column or on another line, so the line memo (which keeps whole lines under their
// registers) misses every line of it. Each dot row of the two maps keeps its 256 dots as last
// drawn, with what each of its 32 cells was drawn from (tile number, attributes, tile row) and the
// palette and drawer they were drawn under. A run of columns takes the dots of the cells that
// still hold what they were drawn from and draws only the others. The cells are compared by
// content, as the line memo's reads are, so no writer of VRAM or palette memory (bus, DMA, state
// loads, tools and tests poking memory directly) needs to tell the rows anything, and any machine
// of the thread may use them.
#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/devices/ppu_draw.h"

using namespace ppu_draw;

namespace {

enum { ROW_DOTS = 256 + 160 };

// A row whose runs keep finding it drawn under another palette (a fade, a palette cycle) is not
// worth drawing into and copying out of: from the CHURN_TRIES-th such run in a row on, its runs
// are drawn straight into the line, until one finds the palette it was drawn under.
enum { CHURN_TRIES = 2 };

struct KeptRow {
    u32 drawn; // the cells whose dots below are kept (bit c for cell c)
    // The cells known to have been drawn from what VRAM held at the line memo's glimpse `seen`
    // (see its Glimpse): at that glimpse they need no look at their bytes.
    u32 seen_cells;
    u64 seen;
    u32 churn; // the runs in a row that found another palette (see CHURN_TRIES)
    // What they were drawn under: the kind of drawing, LCDC's tile data bit, the drawer (byte
    // shuffles, wide lanes) and the palette (native CGB: all 32 colours; else the first four
    // colours and shades).
    u8 native, unsigned_tiles, drawer;
    u8 shades[4];
    u16 colors[32];
    // What each cell was drawn from: its tile number, its attributes (native CGB only) and the
    // two bytes of its tile row.
    u8 map[32], attr[32];
    u16 word[32];
    // The 256 dots, then the first 160 again, so that any 160 of them in a row lie in one piece.
    alignas(32) u16 color[ROW_DOTS];
    u8 shade[ROW_DOTS], bg_color[ROW_DOTS], bg_priority[ROW_DOTS];
};

struct KeptRows {
    KeptRow rows[2][256]; // the map at 0x9800, then at 0x9C00
};

thread_local KeptRows* t_kept_rows = nullptr;
thread_local u64 t_cells_drawn = 0;

struct ForgetKeptRows {
    void operator()(KeptRows* rows) const
    {
        t_kept_rows = nullptr;
        delete rows;
    }
};
thread_local std::unique_ptr<KeptRows, ForgetKeptRows> t_kept_rows_owner;

// A table with no cell kept. Only what a row is looked up by is cleared: its dots and tile rows
// are read for drawn cells alone, and clearing all of them would cost more than a frame's drawing.
__attribute__((noinline)) KeptRows* make_kept_rows()
{
    t_kept_rows_owner.reset(new (std::nothrow) KeptRows);
    t_kept_rows = t_kept_rows_owner.get();
    if (t_kept_rows)
        for (auto& map : t_kept_rows->rows)
            for (KeptRow& row : map) memset(&row, 0, offsetof(KeptRow, word));
    return t_kept_rows;
}

u8 drawer_now() { return (u8)(g_ppu_byte_shuffles | g_ppu_wide_lanes << 1); }

// Whether the 64 bytes at `a` and `b` are alike (the compiler's own form of the comparison takes
// eight words one after the other).
bool same_64_bytes(const void* a, const void* b)
{
#if defined(__SSE2__)
    const auto* p = static_cast<const __m128i*>(a);
    const auto* q = static_cast<const __m128i*>(b);
    __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(p), _mm_loadu_si128(q));
    for (int i = 1; i < 4; ++i) same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(p + i), _mm_loadu_si128(q + i)));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return memcmp(a, b, 64) == 0;
#endif
}

// Whether the row's dots were drawn under these colours (native CGB: the 32 words of palette
// memory; else the first four colours and `shades`), kind, tile data and drawer; if not (true),
// the row is set to them with no cell kept.
inline __attribute__((always_inline)) bool unsettled(KeptRow* row, bool native, bool unsigned_tiles, const void* colors,
                                                     const u8* shades)
{
    const u8 drawer = drawer_now();
    const size_t size = native ? sizeof(row->colors) : 4 * sizeof(u16);
    if (row->native == native && row->unsigned_tiles == unsigned_tiles && row->drawer == drawer &&
        (native ? same_64_bytes(row->colors, colors)
                : memcmp(row->colors, colors, size) == 0 && memcmp(row->shades, shades, 4) == 0))
        return false;
    row->drawn = 0;
    row->seen_cells = 0;
    row->native = native;
    row->unsigned_tiles = unsigned_tiles;
    row->drawer = drawer;
    memcpy(row->colors, colors, size);
    memcpy(row->shades, native ? kNativeShades.data() : shades, 4);
    return true;
}

// The cells (bit c for cell c) in which the 32 bytes at `a` and `b` differ.
u32 differing_cells(const u8* a, const u8* b)
{
#if defined(__SSE2__)
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
    const u32 same = (u32)_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0)) |
                     (u32)_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1)) << 16;
    return ~same;
#else
    u32 differ = 0;
    for (int c = 0; c < 32; ++c)
        if (a[c] != b[c]) differ |= 1u << c;
    return differ;
#endif
}

// The two bytes of the tile row a cell shows on dot row `fine_y`.
u16 tile_row_word(const u8* vram, u8 tile, u8 attr, bool unsigned_tiles, int fine_y)
{
    const int offset = tile_row_offset(unsigned_tiles, tile, attr, fine_y);
    return (u16)(vram[offset] | vram[offset + 1] << 8);
}

// The cells that dots [first, first + dots) of a row lie in (dots at most 160: 21 cells), wrapping
// at 32.
u32 cells_of(int first, int dots)
{
    const int count = ((first & 7) + dots + 7) >> 3;
    return std::rotl((u32)((1u << count) - 1), first >> 3);
}

// The `stale` cells of the row drawn anew from the map row at `map` (its attributes 0x2000 on),
// run by run of neighbouring cells, and kept with what they were drawn from.
void draw_cells(KeptRow* row, u32 stale, const BgPalette& pal, const u8* vram, const u8* map, u8 lcdc, bool native,
                int map_offset, int py)
{
    const bool unsigned_tiles = row->unsigned_tiles;
    for (u32 m = stale; m; m &= m - 1) {
        const int c = std::countr_zero(m);
        const u8 attr = native ? map[0x2000 + c] : 0;
        row->map[c] = map[c];
        row->attr[c] = attr;
        row->word[c] = tile_row_word(vram, map[c], attr, unsigned_tiles, py & 7);
    }
    const LineOut dots{row->shade, row->color, row->bg_color, row->bg_priority};
    for (u32 m = stale; m;) {
        const int first = std::countr_zero(m);
        const int end = first + std::countr_one(m >> first);
        draw_map_dots(dots, pal, vram, lcdc, native, map_offset, first * 8, end * 8, first * 8, py);
        m &= end < 32 ? ~0u << end : 0;
    }
    row->drawn |= stale;
    t_cells_drawn += (u64)std::popcount(stale);
    if (stale & ((1u << 20) - 1)) {
        memcpy(row->color + 256, row->color, 160 * sizeof(u16));
        memcpy(row->shade + 256, row->shade, 160);
        memcpy(row->bg_color + 256, row->bg_color, 160);
        memcpy(row->bg_priority + 256, row->bg_priority, 160);
    }
}

#if PPU_HAVE_SHUFFLES
// Of the `check` cells, those whose tile row no longer holds the two bytes they were drawn from,
// eight cells at a time: their addresses worked out in lanes, the bytes gathered. The gathers
// read four bytes, which stay inside VRAM: no tile row starts above 0x37FE.
PPU_WIDE u32 changed_words_wide(const KeptRow& row, const u8* vram, const u8* map, u32 check, int fine_y)
{
    const __m256i fine = _mm256_set1_epi32(fine_y), seven = _mm256_set1_epi32(7);
    const __m256i base = _mm256_set1_epi32(row.unsigned_tiles ? 0 : 0x1000);
    u32 changed = 0;
    for (int g = 0; g < 32; g += 8) {
        if (!((check >> g) & 0xFF)) continue;
        const __m128i tiles8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(map + g));
        const __m256i tiles = row.unsigned_tiles ? _mm256_cvtepu8_epi32(tiles8) : _mm256_cvtepi8_epi32(tiles8);
        const __m256i attrs = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.attr + g)));
        // Y flip (attribute bit 6) turns dot row y into 7 - y, which is y ^ 7; bank 1 (bit 3) is 0x2000 on.
        const __m256i flip = _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(attrs, 25), 31), seven);
        __m256i offset = _mm256_add_epi32(base, _mm256_slli_epi32(tiles, 4));
        offset = _mm256_add_epi32(offset, _mm256_slli_epi32(_mm256_xor_si256(fine, flip), 1));
        offset = _mm256_add_epi32(offset, _mm256_slli_epi32(_mm256_and_si256(attrs, _mm256_set1_epi32(ATTR_BANK)), 10));
        const __m256i got = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(vram), offset, 1),
                                             _mm256_set1_epi32(0xFFFF));
        const __m256i was = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.word + g)));
        const u32 same = (u32)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(got, was)));
        changed |= (~same & 0xFF) << g;
    }
    return changed & check;
}

// A whole line's 160 dots from `from` on into the line, in 256-bit lanes.
PPU_WIDE void put_line_wide(const KeptRow& row, const LineOut& out, int x, int from)
{
    // The line's own pointer: a store through out.color would have the compiler read it anew.
    u16* const color = out.color + x;
    for (int i = 0; i < 160; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(color + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.color + from + i)));
    const u8* in[3] = {row.shade + from, row.bg_color + from, row.bg_priority + from};
    u8* to[3] = {out.shade + x, out.bg_color + x, out.bg_priority + x};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 160; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to[k] + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in[k] + i)));
}
#endif

// Of the `check` cells, those whose tile row no longer holds the two bytes they were drawn from.
u32 changed_words(const KeptRow& row, const u8* vram, const u8* map, u32 check, int fine_y)
{
#if PPU_HAVE_SHUFFLES
    if (g_ppu_wide_lanes) return changed_words_wide(row, vram, map, check, fine_y);
#endif
    u32 changed = 0;
    for (u32 m = check; m; m &= m - 1) {
        const int c = std::countr_zero(m);
        if (tile_row_word(vram, map[c], row.attr[c], row.unsigned_tiles, fine_y) != row.word[c]) changed |= 1u << c;
    }
    return changed;
}

// The row's dots [from, from + count) into columns x on (count at most 160).
void put_dots(const KeptRow& row, const LineOut& out, int x, int from, int count)
{
#if PPU_HAVE_SHUFFLES
    if (count == 160 && g_ppu_wide_lanes) {
        put_line_wide(row, out, x, from);
        return;
    }
#endif
    memcpy(out.color + x, row.color + from, (size_t)count * sizeof(u16));
    memcpy(out.shade + x, row.shade + from, (size_t)count);
    memcpy(out.bg_color + x, row.bg_color + from, (size_t)count);
    memcpy(out.bg_priority + x, row.bg_priority + from, (size_t)count);
}

} // namespace

namespace {

// The thread's table, made on first use; null where the line cache is off or the table could not
// be had.
KeptRows* kept_rows()
{
    if (!g_ppu_line_cache) return nullptr;
    return t_kept_rows ? t_kept_rows : make_kept_rows();
}

// The next line of a scrolled stretch most likely shows the next dot row, at the same column: its
// kept row is fetched while this line is drawn (the rows lie far apart, beyond what the processor
// fetches ahead of itself). The prefetches are written out inline: the compiler takes a function
// that holds nothing else for one without effect, and drops its calls.
inline __attribute__((always_inline)) void prefetch_next(const KeptRow* row, int px)
{
    const int from = px & 255;
    const u8* const head = reinterpret_cast<const u8*>(row);
    for (int i = 0; i < (int)offsetof(KeptRow, color); i += 64) __builtin_prefetch(head + i, 0, 3);
    const u8* const colors = reinterpret_cast<const u8*>(row->color + from);
    for (int i = 0; i < 160 * 2; i += 64) __builtin_prefetch(colors + i, 0, 3);
    __builtin_prefetch(colors + 160 * 2 - 1, 0, 3);
    for (const u8* bytes : {row->shade + from, row->bg_color + from, row->bg_priority + from}) {
        for (int i = 0; i < 160; i += 64) __builtin_prefetch(bytes + i, 0, 3);
        __builtin_prefetch(bytes + 159, 0, 3);
    }
}

// Out of line: a palette made in the scrolled line's own frame is copied about the whole of it.
__attribute__((noinline)) void make_palette(BgPalette* pal, int kind, const GBPpu* ppu)
{
    *pal = make_bg_palette(kind, ppu->bgp, ppu->bg_palette_ram);
}

KeptRow* row_of(KeptRows* rows, int map_offset, int py) { return &rows->rows[map_offset == 0x1C00][py & 255]; }

// Columns [x0, x0 + dots) (dots at most 160) drawn through `row`, the row of dot `py` of the map
// at `map_offset`, column x0 showing map dot `px`. `settled`: the row was drawn under the palette,
// kind and tile data it is drawn under now (else unsettled just started it over); `palette()`
// gives the palette, wanted only where cells are drawn.
template <class Palette>
inline __attribute__((always_inline)) void run_through_row(KeptRow* row, bool settled, const Palette& palette,
                                                           LineOut out, const u8* vram, u8 lcdc, bool native,
                                                           int map_offset, int x0, int dots, int px, int py,
                                                           u64 glimpse)
{
    if (settled) {
        row->churn = 0;
    } else if (++row->churn >= CHURN_TRIES) {
        draw_map_dots(out, palette(), vram, lcdc, native, map_offset, x0, x0 + dots, px, py);
        return;
    }
    const int from = px & 255;
    const u32 needed = cells_of(from, dots);
    const u8* map = vram + map_offset + ((py >> 3) & 31) * 32;
    const bool at_seen = glimpse && row->seen == glimpse;
    const u32 check = needed & ~(at_seen ? row->seen_cells : 0);
    u32 stale = 0;
    if (check) {
        u32 differ = differing_cells(row->map, map);
        if (native) differ |= differing_cells(row->attr, map + 0x2000);
        stale = check & (~row->drawn | differ);
        stale |= changed_words(*row, vram, map, check & ~stale, py & 7);
    }
    if (stale) {
        draw_cells(row, stale, palette(), vram, map, lcdc, native, map_offset, py);
        // Drawn from what VRAM holds now, which is the glimpse `seen` only at it.
        if (!at_seen) row->seen_cells &= ~stale;
    }
    if (glimpse) {
        if (!at_seen) row->seen_cells = 0;
        row->seen = glimpse;
        row->seen_cells |= needed;
    }
    put_dots(*row, out, x0, from, dots);
}

} // namespace

void ppu_draw::draw_map_run(LineOut out, const BgPalette& pal, const u8* vram, u8 lcdc, int native, int map_offset,
                            int x0, int x1, int px, int py, u64 glimpse)
{
    KeptRows* rows = x0 < x1 && x1 - x0 <= 160 && (map_offset == 0x1800 || map_offset == 0x1C00) ? kept_rows() : nullptr;
    if (!rows) {
        draw_map_dots(out, pal, vram, lcdc, native, map_offset, x0, x1, px, py);
        return;
    }
    KeptRow* row = row_of(rows, map_offset, py);
    const bool settled = !unsettled(row, native != 0, (lcdc & LCDC_TILE_DATA) != 0, pal.color, pal.shade);
    run_through_row(row, settled, [&]() -> const BgPalette& { return pal; }, out, vram, lcdc, native != 0, map_offset,
                    x0, x1 - x0, px, py, glimpse);
}

bool ppu_draw::draw_scrolled_line(GBPpu* ppu, GBContext* ctx, u64 glimpse)
{
    const u8 lcdc = ppu->lcdc;
    const int kind = ppu_render_kind(ctx);
    const bool native = kind == PPU_KIND_CGB;
    if (!(lcdc & LCDC_ON) || !((lcdc & LCDC_BG_ON) || native)) return false;
    if (window_shown(ppu, lcdc, native)) return false; // draw_bg_segment's to draw
    KeptRows* rows = kept_rows();
    if (!rows) return false;
    const int map_offset = (lcdc & LCDC_BG_MAP) ? 0x1C00 : 0x1800;
    const int py = (ppu->scy + ppu->ly) & 255;
    KeptRow* row = row_of(rows, map_offset, py);
    prefetch_next(row_of(rows, map_offset, py + 1), ppu->scx);
    // Native CGB rows are keyed by palette memory itself: the palette is made only to draw cells.
    BgPalette pal;
    bool made = false;
    const auto palette = [&]() -> const BgPalette& {
        if (!made) make_palette(&pal, kind, ppu);
        made = true;
        return pal;
    };
    const bool unsigned_tiles = (lcdc & LCDC_TILE_DATA) != 0;
    const bool settled = native ? !unsettled(row, true, unsigned_tiles, ppu->bg_palette_ram, nullptr)
                                : !unsettled(row, false, unsigned_tiles, palette().color, palette().shade);
    run_through_row(row, settled, palette, line_out(ppu), vram_of(ctx), lcdc, native, map_offset, 0, 160, ppu->scx,
                    py, glimpse);
    return true;
}

u64 ppu_map_cells_drawn() { return t_cells_drawn; }
