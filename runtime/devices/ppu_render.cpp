// LCD controller drawing: background, window and sprites of the current line into the shade,
// 15-bit colour and line buffers, in DMG, compatibility and native CGB form, plus the
// extended-view margins left and right of the 160-column screen.
//
// Lines are drawn in segments: whenever the controller is caught up during the drawing period
// the dots that are due are drawn, so a register write in mid-line only changes the dots after
// it. Within a segment the work is done a tile row at a time.
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

#include "runtime/devices/ppu.h"
#include "runtime/devices/ppu_draw.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_trace.h"

using namespace ppu_draw;

const u16 dmg_palette_rgb555[4] = {0x67DC, 0x32EE, 0x2A66, 0x0841};

#if PPU_HAVE_SHUFFLES
static bool cpu_has_byte_shuffles()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
static bool cpu_has_wide_lanes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
static bool cpu_has_512_lanes()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}
bool g_ppu_byte_shuffles = cpu_has_byte_shuffles();
bool g_ppu_wide_lanes = cpu_has_wide_lanes();
bool g_ppu_512_lanes = cpu_has_512_lanes();
#else
bool g_ppu_byte_shuffles = false;
bool g_ppu_wide_lanes = false;
bool g_ppu_512_lanes = false;
#endif

int g_gbws_pillarbox = 0;
int g_gbws_pillarbox_left = 0;
int g_gbws_pillarbox_right = 0;

// The game program supplies these hooks; test programs without game code get these answers
// (no per-frame work, every margin column from the background map).

namespace {

const u16 BLANK_COLOR = 0x67DC; // what an unlit or blanked DMG-style background shows

constexpr std::array<u8, 256> make_bit_reverse()
{
    std::array<u8, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= 0x80 >> b;
        t[i] = (u8)r;
    }
    return t;
}
constexpr std::array<u8, 256> kBitReverse = make_bit_reverse();
constexpr std::array<u8, 256> make_identity()
{
    std::array<u8, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = (u8)i;
    return t;
}
// [0]: as stored, [1]: mirrored (X flip).
constexpr std::array<u8, 256> kMirror[2] = {make_identity(), kBitReverse};

void fill_blank(const LineOut& out, int x0, int x1, u16 color)
{
    for (int x = x0; x < x1; ++x) {
        out.shade[x] = 0;
        out.color[x] = color;
        out.bg_color[x] = 0;
        out.bg_priority[x] = 0;
    }
}

// The two bytes of one tile row, already mirrored under X flip so bit 7 is the leftmost dot.
struct TileRow {
    u8 lo, hi, attr;
};

// Attributes vary from tile to tile, so the flips and the bank are applied without branches.
TileRow fetch_tile_row(const u8* vram, u8 lcdc, u8 tile, u8 attr, int fine_y)
{
    const int offset = tile_row_offset(lcdc & LCDC_TILE_DATA, tile, attr, fine_y);
    const u8* mirror = kMirror[(attr >> 5) & 1].data();
    return TileRow{mirror[vram[offset]], mirror[vram[offset + 1]], attr};
}

// Byte i of kSpreadRows[m][b] is dot i of a tile row whose bit plane is b, leftmost first: as
// stored (m 0) or mirrored (m 1, X flip).
constexpr std::array<std::array<u64, 256>, 2> make_spread_rows()
{
    std::array<std::array<u64, 256>, 2> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i) {
            if (b & (0x80 >> i)) t[0][b] |= 1ull << (8 * i);
            if (b & (0x01 << i)) t[1][b] |= 1ull << (8 * i);
        }
    return t;
}
constexpr std::array<std::array<u64, 256>, 2> kSpreadRows = make_spread_rows();
static_assert(std::endian::native == std::endian::little, "kSpreadRows is read byte by byte");

// Draws dots [x, x + count) of one tile row starting at the row's dot `fine_x`. `out` is a
// copy so its pointers stay in registers across the byte stores.
void put_tile_dots(LineOut out, const BgPalette& pal, const TileRow& row, int x, int fine_x, int count)
{
    const u64 numbers = (kSpreadRows[0][row.lo] | (kSpreadRows[0][row.hi] << 1)) >> (8 * fine_x);
    const int base = pal.native ? (row.attr & ATTR_PALETTE) * 4 : 0;
    const u8* shades = pal.shade + base;
    const u16* colors = pal.color + base;
    const u8 priority = row.attr >> 7;
    u8* shade = out.shade + x;
    u16* color = out.color + x;
    u8* bg_color = out.bg_color + x;
    u8* bg_priority = out.bg_priority + x;
    if (count == 8) { // a whole tile: gathered in registers, stored eight dots at a time
        u64 shade8 = 0, color_lo = 0, color_hi = 0;
        for (int i = 0; i < 8; ++i) {
            const u8 n = (u8)(numbers >> (8 * i));
            shade8 |= (u64)shades[n] << (8 * i);
            if (i < 4)
                color_lo |= (u64)colors[n] << (16 * i);
            else
                color_hi |= (u64)colors[n] << (16 * (i - 4));
        }
        const u64 priority8 = priority * 0x0101010101010101ull;
        memcpy(shade, &shade8, 8);
        memcpy(color, &color_lo, 8);
        memcpy(color + 4, &color_hi, 8);
        memcpy(bg_color, &numbers, 8);
        memcpy(bg_priority, &priority8, 8);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const u8 n = (u8)(numbers >> (8 * i));
        shade[i] = shades[n];
        color[i] = colors[n];
        bg_color[i] = n;
        bg_priority[i] = priority;
    }
}

// Draws columns [x0, x1) from a tile map one tile row at a time: column x0 shows map dot `px`
// (advancing and wrapping at 256), the map row is dot `py`.
void draw_map_run_portable(LineOut out, const BgPalette& pal, const u8* vram, u8 lcdc, int native, int map_offset,
                           int x0, int x1, int px, int py)
{
    const int row_base = map_offset + ((py >> 3) & 31) * 32;
    const int fine_y = py & 7;
    for (int x = x0; x < x1;) {
        const int fine_x = px & 7;
        int count = 8 - fine_x;
        if (count > x1 - x) count = x1 - x;
        const int cell = row_base + ((px >> 3) & 31);
        const u8 attr = native ? vram[0x2000 + cell] : 0;
        put_tile_dots(out, pal, fetch_tile_row(vram, lcdc, vram[cell], attr, fine_y), x, fine_x, count);
        x += count;
        px = (px + count) & 255;
    }
}

#if PPU_HAVE_SHUFFLES
// The same drawing with byte shuffles (SSSE3): a tile row's eight colour numbers pick their
// colours out of the palette's eight bytes in one instruction, and their shades out of four.

// What a native CGB tile attribute byte asks of a tile row, worked out once for all 256.
struct AttrPlan {
    u64 priority8;        // the priority bit in each of eight bytes
    const u64* spread;    // X flip: the mirrored spread rows
    u32 bank;             // offset of the tile data bank
    u32 row_flip;         // XOR turning row offset fine_y x 2 into the Y-flipped one
    u64 palette_offset;   // the palette's first colour, counted in colours
};
constexpr std::array<AttrPlan, 256> make_attr_plans()
{
    std::array<AttrPlan, 256> t{};
    for (u32 a = 0; a < 256; ++a)
        t[a] = AttrPlan{(a >> 7) * 0x0101010101010101ull, kSpreadRows[(a >> 5) & 1].data(), (a & ATTR_BANK) << 10,
                        (a & ATTR_YFLIP) ? 14u : 0u, (a & ATTR_PALETTE) * 4u};
    return t;
}
constexpr std::array<AttrPlan, 256> kAttrPlans = make_attr_plans();

// Where in the tile data a native CGB tile's row of map line fine y begins, from the tile's
// start: [fine y][attributes], the bank and the Y flip applied.
constexpr std::array<std::array<u16, 256>, 8> make_row_parts()
{
    std::array<std::array<u16, 256>, 8> t{};
    for (u32 y = 0; y < 8; ++y)
        for (u32 a = 0; a < 256; ++a) t[y][a] = (u16)(kAttrPlans[a].bank + ((y * 2) ^ kAttrPlans[a].row_flip));
    return t;
}
constexpr std::array<std::array<u16, 256>, 8> kRowParts = make_row_parts();

// One map row as its tiles are drawn, held by value so that it stays in registers across the
// byte stores (which, as far as the compiler knows, could change anything in memory).
struct MapRow {
    const u8* map;        // the run's tile numbers in order (signed ones with bit 7 flipped), the row's wrap
                          // undone; attributes 64 on
    const u8* tile_data;  // where tile 0 is (0x8800 for signed tile numbers)
    const u16* colors;    // colours of colour numbers 0-3 (native CGB: palette 0's, the others after them)
    const u16* row_parts; // native CGB: the line's row in a tile by attributes (kRowParts)
    u32 shades;           // outside native CGB: the shades of colour numbers 0-3, one a byte
    u32 row_offset;       // fine y x 2
};

// One tile row: its colour numbers, one a byte for its eight dots, leftmost first; its
// priority bits likewise; and the four colours its numbers stand for.
struct TileBits {
    u64 numbers;
    u64 priority8;
    const u16* colors;
};

#define PPU_SHUFFLES __attribute__((target("ssse3")))

// The row of the run's tile k (counted in address-wide integers, so that the map's tile and
// attribute bytes are read at fixed offsets from one pointer, without sign or wrap fixes).
template <bool kNative>
PPU_SHUFFLES inline __attribute__((always_inline)) TileBits tile_bits(const MapRow r, size_t k)
{
    const u8* row = r.tile_data + ((size_t)r.map[k] << 4);
    TileBits t;
    if (kNative) {
        const u8 attr = r.map[64 + k];
        const AttrPlan& plan = kAttrPlans[attr];
        row += r.row_parts[attr];
        t.numbers = plan.spread[row[0]] | plan.spread[row[1]] << 1;
        t.priority8 = plan.priority8;
        t.colors = r.colors + plan.palette_offset;
    } else {
        row += r.row_offset;
        t.numbers = kSpreadRows[0][row[0]] | kSpreadRows[0][row[1]] << 1;
        t.priority8 = 0;
        t.colors = r.colors;
    }
    return t;
}

// Colour numbers n (bytes of `twice`, each doubled) take bytes 2n and 2n + 1 of the four
// little-endian colours: `low` the eight dots of the low half, else of the high half.
PPU_SHUFFLES inline __m128i shuffle_colors(const u16* colors, __m128i twice, bool low)
{
    const __m128i next = _mm_add_epi8(twice, _mm_set1_epi8(1));
    const __m128i bytes = low ? _mm_unpacklo_epi8(twice, next) : _mm_unpackhi_epi8(twice, next);
    return _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(colors)), bytes);
}

// The shades of the colour numbers in n: the numbers themselves in native CGB mode.
template <bool kNative>
PPU_SHUFFLES inline __m128i shuffle_shades(const MapRow& r, __m128i n)
{
    return kNative ? n : _mm_shuffle_epi8(_mm_cvtsi32_si128((int)r.shades), n);
}

// Dots [from, to) of a tile row into columns x on.
template <bool kNative>
PPU_SHUFFLES void put_dots_part(const LineOut line, const MapRow& r, const TileBits& t, int from, int to, int x)
{
    const __m128i n = _mm_cvtsi64_si128((long long)t.numbers);
    alignas(16) u16 colors[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(colors), shuffle_colors(t.colors, _mm_add_epi8(n, n), true));
    const u64 shades = (u64)_mm_cvtsi128_si64(shuffle_shades<kNative>(r, n));
    for (int i = from; i < to; ++i, ++x) {
        line.color[x] = colors[i];
        line.shade[x] = (u8)(shades >> (8 * i));
        line.bg_color[x] = (u8)(t.numbers >> (8 * i));
        line.bg_priority[x] = (u8)(t.priority8 >> (8 * i));
    }
}

// Eight dots of a tile row into columns x on.
template <bool kNative>
PPU_SHUFFLES inline __attribute__((always_inline)) void put_dots8(const LineOut line, const MapRow& r,
                                                                  const TileBits& t, int x)
{
    const __m128i n = _mm_cvtsi64_si128((long long)t.numbers);
    const __m128i twice = _mm_add_epi8(n, n);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line.color + x), shuffle_colors(t.colors, twice, true));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(line.shade + x), shuffle_shades<kNative>(r, n));
    memcpy(line.bg_color + x, &t.numbers, 8);
    memcpy(line.bg_priority + x, &t.priority8, 8);
}

// The four colours at `low` in the low half's first eight bytes, those at `high` in the high
// half's.
PPU_WIDE inline __m256i colors_in_halves(const u16* low, const u16* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high)), 1);
}

// `quads` times four whole tiles of the run from its tile `column` on into columns x on, in
// 256-bit lanes (AVX2). Only the tile rows' addresses are worked out tile by tile: the four
// rows' bytes go into one word, and the lanes spread their bits into the 32 dots' colour
// numbers (byte j of a lane tests bit 7 - j % 8 of its tile's bytes, bit j % 8 under X flip).
// The colour shuffles see tiles 0 and 2, then 1 and 3, one in each half, so that each tile's
// own four colours are the table of its half.
template <bool kNative>
PPU_WIDE __attribute__((noinline)) void put_tile_quads(const LineOut line, const MapRow r, size_t column, int x,
                                                       int quads)
{
    // For dot j of the 32 (each half counting from its own start, as the shuffles do): where
    // its tile's low bit plane lies in the word (the high plane is the byte after it), and
    // where its tile's attributes lie in the four.
    const __m256i low_bytes = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, //
                                               4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6);
    const __m256i high_bytes = _mm256_add_epi8(low_bytes, _mm256_set1_epi8(1));
    const __m256i attr_bytes = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, //
                                                2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i as_stored = _mm256_set1_epi64x((long long)0x0102040810204080ull);
    const __m256i mirrored = _mm256_set1_epi64x((long long)0x8040201008040201ull);
    const __m256i one = _mm256_set1_epi8(1), two = _mm256_set1_epi8(2);
    const __m256i x_flip = _mm256_set1_epi8(ATTR_XFLIP);
    for (; quads > 0; --quads, x += 32, column += 4) {
        const u8* cell = r.map + column;
        u64 rows = 0;
        const u16* colors[4];
        for (int k = 0; k < 4; ++k) {
            size_t offset = (size_t)cell[k] << 4;
            if (kNative) {
                offset += r.row_parts[cell[64 + k]];
                colors[k] = r.colors + kAttrPlans[cell[64 + k]].palette_offset;
            } else {
                offset += r.row_offset;
                colors[k] = r.colors;
            }
            u16 bytes;
            memcpy(&bytes, r.tile_data + offset, 2);
            rows |= (u64)bytes << (16 * k);
        }
        const __m256i word = _mm256_set1_epi64x((long long)rows);
        __m256i bit = as_stored, attrs = _mm256_setzero_si256();
        if (kNative) {
            u32 four;
            memcpy(&four, cell + 64, 4);
            attrs = _mm256_shuffle_epi8(_mm256_set1_epi32((int)four), attr_bytes);
            bit = _mm256_blendv_epi8(as_stored, mirrored,
                                     _mm256_cmpeq_epi8(_mm256_and_si256(attrs, x_flip), x_flip));
        }
        const __m256i low = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, low_bytes), bit), bit);
        const __m256i high = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, high_bytes), bit), bit);
        // low is -1 where the low bit plane is set: subtracting it adds 1.
        const __m256i n = _mm256_sub_epi8(_mm256_and_si256(high, two), low);
        const __m256i twice = _mm256_add_epi8(n, n);
        const __m256i next = _mm256_add_epi8(twice, one);
        const __m256i of_0_2 =
            _mm256_shuffle_epi8(colors_in_halves(colors[0], colors[2]), _mm256_unpacklo_epi8(twice, next));
        const __m256i of_1_3 =
            _mm256_shuffle_epi8(colors_in_halves(colors[1], colors[3]), _mm256_unpackhi_epi8(twice, next));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.color + x),
                            _mm256_permute2x128_si256(of_0_2, of_1_3, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.color + x + 16),
                            _mm256_permute2x128_si256(of_0_2, of_1_3, 0x31));
        const __m256i shades = kNative ? n : _mm256_shuffle_epi8(_mm256_set1_epi32((int)r.shades), n);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.shade + x), shades);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.bg_color + x), n);
        // The priority is attribute bit 7, in each dot's byte.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.bg_priority + x),
                            _mm256_and_si256(_mm256_srli_epi16(attrs, 7), one));
    }
}

// Columns [x0, x1) of one map row, starting at dot `fine_x` of the run's first tile: a part of a
// tile at either end, whole tiles between them, four at a time in 256-bit lanes when `wide`,
// then two at a time (sixteen colour numbers, shades and priorities in one store).
template <bool kNative>
PPU_SHUFFLES void put_map_row(const LineOut line, const MapRow r, int fine_x, int x0, int x1, bool wide)
{
    int x = x0;
    size_t column = 0;
    if (fine_x) {
        TileBits t = tile_bits<kNative>(r, column);
        if (x1 - x >= 8) {
            // The tile's last 8 - fine_x dots, and after them dots that the next tile, drawn
            // next, puts over.
            t.numbers >>= 8 * fine_x;
            put_dots8<kNative>(line, r, t, x);
            x += 8 - fine_x;
        } else {
            const int to = fine_x + (x1 - x) < 8 ? fine_x + (x1 - x) : 8;
            put_dots_part<kNative>(line, r, t, fine_x, to, x);
            x += to - fine_x;
        }
        ++column;
    }
    if (wide && x + 32 <= x1) {
        const int quads = (x1 - x) >> 5;
        put_tile_quads<kNative>(line, r, column, x, quads);
        x += quads * 32;
        column += (size_t)quads * 4;
    }
    for (; x + 16 <= x1; x += 16, column += 2) {
        const TileBits a = tile_bits<kNative>(r, column);
        const TileBits b = tile_bits<kNative>(r, column + 1);
        const __m128i n = _mm_unpacklo_epi64(_mm_cvtsi64_si128((long long)a.numbers),
                                             _mm_cvtsi64_si128((long long)b.numbers));
        const __m128i twice = _mm_add_epi8(n, n);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.color + x), shuffle_colors(a.colors, twice, true));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.color + x + 8), shuffle_colors(b.colors, twice, false));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.shade + x), shuffle_shades<kNative>(r, n));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.bg_color + x), n);
        memcpy(line.bg_priority + x, &a.priority8, 8);
        memcpy(line.bg_priority + x + 8, &b.priority8, 8);
    }
    if (x + 8 <= x1) {
        put_dots8<kNative>(line, r, tile_bits<kNative>(r, column), x);
        x += 8;
        ++column;
    }
    if (x < x1) put_dots_part<kNative>(line, r, tile_bits<kNative>(r, column), 0, x1 - x, x);
}
#endif

} // namespace

void ppu_draw::draw_map_dots(LineOut out, const BgPalette& pal, const u8* vram, u8 lcdc, int native, int map_offset,
                             int x0, int x1, int px, int py)
{
#if PPU_HAVE_SHUFFLES
    if (g_ppu_byte_shuffles) {
        if (x0 >= x1) return;
        // LCDC bit 4 clear: tile numbers are signed around 0x9000, which is (tile ^ 0x80) x 16
        // above 0x8800.
        const bool unsigned_tiles = lcdc & LCDC_TILE_DATA;
        u32 shades;
        memcpy(&shades, pal.shade, 4);
        // The map row twice over, then its attributes twice over: a run of at most 21 tiles from
        // any column reads on without wrapping.
        const u8* row = vram + map_offset + ((py >> 3) & 31) * 32;
        alignas(16) u8 cells[128];
        memcpy(cells, row, 32);
        if (!unsigned_tiles)
            for (int i = 0; i < 32; ++i) cells[i] ^= 0x80;
        memcpy(cells + 32, cells, 32);
        memcpy(cells + 64, row + 0x2000, 32);
        memcpy(cells + 96, row + 0x2000, 32);
        const MapRow r{cells + ((px >> 3) & 31), vram + (unsigned_tiles ? 0 : 0x800), pal.color,
                       kRowParts[py & 7].data(), shades, (u32)(py & 7) * 2};
        if (native)
            put_map_row<true>(out, r, px & 7, x0, x1, g_ppu_wide_lanes);
        else
            put_map_row<false>(out, r, px & 7, x0, x1, g_ppu_wide_lanes);
        return;
    }
#endif
    draw_map_run_portable(out, pal, vram, lcdc, native, map_offset, x0, x1, px, py);
}

namespace {

// A margin column: the game may supply the tile (or blank the column) before the map is used.
void draw_margin_bg_column(GBPpu* ppu, GBContext* ctx, const LineOut& out, const BgPalette& pal, bool bg_blank,
                           int x)
{
    if (bg_blank) {
        fill_blank(out, x, x + 1, BLANK_COLOR);
        return;
    }
    const u8* vram = vram_of(ctx);
    const int native = pal.native;
    const int px = (ppu->scx + x) & 255;
    const int py = (ppu->scy + ppu->ly) & 255;
    u8 tile = 0, attr = 0;
    const int answer = g_gbws_hooks.game_bg_tile ? g_gbws_hooks.game_bg_tile(ctx, x, ppu->ly, &tile, &attr) : 0;
    if (answer < 0) {
        fill_blank(out, x, x + 1, 0x0000);
        return;
    }
    if (answer == 0) {
        const int map = (ppu->lcdc & LCDC_BG_MAP) ? 0x1C00 : 0x1800;
        const int cell = map + ((py >> 3) & 31) * 32 + ((px >> 3) & 31);
        tile = vram[cell];
        attr = native ? vram[0x2000 + cell] : 0;
    } else if (!native) {
        attr = 0;
    }
    put_tile_dots(out, pal, fetch_tile_row(vram, ppu->lcdc, tile, attr, py & 7), x, px & 7, 1);
}

// Little-endian fields of a sprite list entry.
struct SpriteEntry {
    int oam_index;
    int left;
    u8 x_byte, attr, palette, behind, lo, hi;
};

// An entry is two words: the OAM index and the left column, then the six bytes and two zero
// bytes (the sprite list writes them as words).
static_assert(std::endian::native == std::endian::little, "sprite entries are stored as words");
SpriteEntry load_sprite(const GBPpuSprite* s)
{
    u64 words[2];
    memcpy(words, s->bytes, sizeof(words));
    const u64 b = words[1];
    return {(i32)(u32)words[0], (i32)(u32)(words[0] >> 32), (u8)b,         (u8)(b >> 8),
            (u8)(b >> 16),      (u8)(b >> 24),              (u8)(b >> 32), (u8)(b >> 40)};
}

} // namespace

#if PPU_HAVE_SHUFFLES
namespace {

// The 40 Y bytes (every fourth OAM byte) packed down to one byte each, in 256-bit lanes: entries
// 0-31 in `first`, 32-39 in the low bytes of `last` (the rest zero). Packing works within 128-bit
// halves, so the groups of four entries come out in the order 0 2 4 6 1 3 5 7 (and 8 9 in the
// second vector); a 32-bit permutation puts them back.
struct WideYs {
    __m256i first, last;
};

PPU_WIDE inline WideYs pack_ys_wide(const u8* oam)
{
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    __m256i y[5];
    for (int k = 0; k < 5; ++k)
        y[k] = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(oam + 32 * k)), low_byte);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    return {_mm256_permutevar8x32_epi32(
                _mm256_packus_epi16(_mm256_packus_epi32(y[0], y[1]), _mm256_packus_epi32(y[2], y[3])), order),
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(_mm256_packus_epi32(y[4], zero), zero), order)};
}

PPU_WIDE inline u64 line_hits_wide(const WideYs& ys, int ly, int limit)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i base = _mm256_set1_epi8((char)(ly + 16));
    const __m256i top = _mm256_set1_epi8((char)(limit - 1));
    const __m256i hit_first = _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(base, ys.first), top), zero);
    const __m256i hit_last = _mm256_cmpeq_epi8(_mm256_subs_epu8(_mm256_sub_epi8(base, ys.last), top), zero);
    return (u64)(u32)_mm256_movemask_epi8(hit_first) | ((u64)((u32)_mm256_movemask_epi8(hit_last) & 0xFF) << 32);
}

// ppu_oam_line_mask in 256-bit lanes.
PPU_WIDE u64 oam_line_mask_wide(const u8* oam, int ly, int limit) { return line_hits_wide(pack_ys_wide(oam), ly, limit); }

PPU_WIDE void oam_line_masks_wide(const u8* oam, int ly, int count, int limit, u64* masks)
{
    const WideYs ys = pack_ys_wide(oam);
    for (int i = 0; i < count; ++i) masks[i] = line_hits_wide(ys, ly + i, limit);
}

// oam_line_masks_wide in 512-bit lanes: all 40 Y bytes in one register, and each line's
// comparison straight into the mask of its entries. (The zero-masking forms with every lane on are
// the plain instructions, whose intrinsics start from an undefined register this compiler warns
// of.)
__attribute__((target("avx512f,avx512bw"))) void oam_line_masks_512(const u8* oam, int ly, int count, int limit,
                                                                    u64* masks)
{
    const __mmask16 all = 0xFFFF;
    const __m128i ys0 = _mm512_maskz_cvtepi32_epi8(all, _mm512_loadu_si512(oam));
    const __m128i ys1 = _mm512_maskz_cvtepi32_epi8(all, _mm512_loadu_si512(oam + 64));
    const __m128i ys2 = _mm512_maskz_cvtepi32_epi8(all, _mm512_maskz_loadu_epi32(0xFF, oam + 128));
    const __m512i ys = _mm512_inserti32x4(_mm512_inserti32x4(_mm512_zextsi128_si512(ys0), ys1, 1), ys2, 2);
    const __mmask64 entries = (1ull << 40) - 1;
    const __m512i top = _mm512_set1_epi8((char)(limit - 1));
    const __m512i one = _mm512_set1_epi8(1);
    __m512i base = _mm512_set1_epi8((char)(ly + 16));
    for (int i = 0; i < count; ++i, base = _mm512_add_epi8(base, one))
        masks[i] = _mm512_mask_cmple_epu8_mask(entries, _mm512_sub_epi8(base, ys), top);
}

} // namespace
#endif

#if defined(__SSE2__)
namespace {

// The 40 Y bytes gathered into 16-byte rows (every fourth OAM byte).
struct NarrowYs {
    __m128i row[3];
};

inline NarrowYs pack_ys(const u8* oam)
{
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    __m128i y4[10];
    for (int k = 0; k < 10; ++k)
        y4[k] = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(oam + 16 * k)), low_byte);
    return {{
        _mm_packus_epi16(_mm_packs_epi32(y4[0], y4[1]), _mm_packs_epi32(y4[2], y4[3])),
        _mm_packus_epi16(_mm_packs_epi32(y4[4], y4[5]), _mm_packs_epi32(y4[6], y4[7])),
        _mm_packus_epi16(_mm_packs_epi32(y4[8], y4[9]), _mm_setzero_si128()),
    }};
}

// The entries that ppu_oam_line_mask lists for the line, from the packed Y bytes.
inline u64 line_hits(const NarrowYs& ys, int ly, int limit)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i base = _mm_set1_epi8((char)(ly + 16));
    const __m128i last = _mm_set1_epi8((char)(limit - 1));
    u64 mask = 0;
    for (int g = 0; g < 3; ++g) {
        const __m128i d = _mm_sub_epi8(base, ys.row[g]);
        const __m128i hit = _mm_cmpeq_epi8(_mm_subs_epu8(d, last), zero); // d <= limit - 1
        mask |= (u64)(u32)_mm_movemask_epi8(hit) << (16 * g);
    }
    return mask & ((1ull << 40) - 1);
}

} // namespace
#endif

u64 ppu_oam_line_mask(const u8* oam, int ly, int limit)
{
#if PPU_HAVE_SHUFFLES
    if (g_ppu_wide_lanes) return oam_line_mask_wide(oam, ly, limit);
#endif
#if defined(__SSE2__)
    return line_hits(pack_ys(oam), ly, limit);
#else
    u64 mask = 0;
    for (int i = 0; i < 40; ++i)
        if ((u8)(ly + 16 - oam[i * 4]) < limit) mask |= 1ull << i;
    return mask;
#endif
}

// The Y bytes packed once, then compared for each line.
void ppu_oam_line_masks(const u8* oam, int ly, int count, int limit, u64* masks)
{
#if PPU_HAVE_SHUFFLES
    if (g_ppu_wide_lanes) {
        if (g_ppu_512_lanes)
            oam_line_masks_512(oam, ly, count, limit, masks);
        else
            oam_line_masks_wide(oam, ly, count, limit, masks);
        return;
    }
#endif
#if defined(__SSE2__)
    const NarrowYs ys = pack_ys(oam);
    for (int i = 0; i < count; ++i) masks[i] = line_hits(ys, ly + i, limit);
#else
    for (int i = 0; i < count; ++i) masks[i] = ppu_oam_line_mask(oam, ly + i, limit);
#endif
}

namespace {

// The sprite list of the entries in `hits` (the first ten of them), in OAM order. The drawing
// kind and the X sidecar are the same for the whole line, so each pair has its own loop. An entry's
// words come from its four OAM bytes read as one word (Y, X, tile, attributes from the low byte up)
// by shifts and masks; its row is below the height, as `hits` holds only entries covering the line
// (the mask keeps the tile row's bytes inside VRAM all the same).
template <bool Cgb, bool Sidecar>
int list_entries(GBPpuSprite* list, const u8* oam, const u8* vram, u64 hits, int ly, int height)
{
    static_assert(ATTR_PALETTE == 0x07 && ATTR_BANK == 0x08 && ATTR_DMG_PALETTE == 0x10 && ATTR_YFLIP == 0x40 &&
                  ATTR_PRIORITY == 0x80);
    const u32 tile_mask = height == 16 ? 0xFE0u : 0xFF0u; // of the tile number times 16
    const u32 last_row = (u32)height - 1;
    const u32 line = (u32)ly + 16;
    int count = 0;
    for (; hits && count < 10; hits &= hits - 1) {
        const int i = std::countr_zero(hits);
        u32 o;
        memcpy(&o, oam + i * 4, 4);
        const u32 flip = (o & (ATTR_YFLIP << 24)) ? last_row : 0;
        const u32 row = ((line - o) & last_row) ^ flip;
        const u32 bank = Cgb ? (o >> 14) & 0x2000 : 0;
        const u32 offset = bank + ((o >> 12) & tile_mask) + row * 2;
        u16 pair;
        memcpy(&pair, vram + offset, 2);
        const u32 x_byte = (o >> 8) & 0xFF;
        const int left = Sidecar ? (int)(i16)g_gbws_oam_x16[i] - 8 : (int)x_byte - 8;
        // X, attributes, palette (CGB: attribute bits 0-2; else bit 4), behind (bit 7).
        const u32 palette = Cgb ? (o >> 8) & 0x70000 : (o >> 12) & 0x10000;
        const u32 fields = x_byte | ((o >> 16) & 0xFF00) | palette | ((o >> 7) & 0x1000000);
        const u64 words[2] = {(u64)(u32)i | (u64)(u32)left << 32, (u64)fields | (u64)pair << 32};
        memcpy(list[count++].bytes, words, sizeof(words));
    }
    return count;
}

__attribute__((noinline)) void list_sprites(GBPpu* ppu, const GBContext* ctx, u64 hits, int height)
{
    const u8* oam = ctx->oam;
    const int kind = ppu_render_kind(ctx);
    const u8* vram = vram_of(ctx);
    const int ly = ppu->ly;
    GBPpuSprite* list = ppu->scanline_sprite_list;
    const bool cgb = kind == PPU_KIND_CGB;
    const int count = g_gbws_oam_sidecar ? (cgb ? list_entries<true, true>(list, oam, vram, hits, ly, height)
                                                : list_entries<false, true>(list, oam, vram, hits, ly, height))
                                         : (cgb ? list_entries<true, false>(list, oam, vram, hits, ly, height)
                                                : list_entries<false, false>(list, oam, vram, hits, ly, height));
    // DMG priority: smaller X first, OAM order among equal X (stable insertion sort by X byte).
    if (kind != PPU_KIND_CGB || ppu->opri) {
        for (int i = 1; i < count; ++i) {
            const GBPpuSprite moving = ppu->scanline_sprite_list[i];
            int j = i - 1;
            while (j >= 0 && ppu->scanline_sprite_list[j].bytes[8] > moving.bytes[8]) {
                ppu->scanline_sprite_list[j + 1] = ppu->scanline_sprite_list[j];
                --j;
            }
            ppu->scanline_sprite_list[j + 1] = moving;
        }
    }
    ppu->scanline_sprite_list_count = count;
}

} // namespace

// Most lines have no sprite: they only pay for the OAM search.
void ppu_build_sprite_list(GBPpu* ppu, GBContext* ctx)
{
    const u8* oam = ctx->oam;
    const int height = (ppu->latched_lcdc & LCDC_OBJ_TALL) ? 16 : 8;
    const int ly = ppu->ly;
    // Entries with y <= LY < y + height, y = OAM Y - 16 (the mask's wrap around 256 only
    // matters for lines no screen has).
    u64 hits = 0;
    if (oam && ly < 240) {
        // Every line's search: the lane width is picked here rather than in ppu_oam_line_mask.
#if PPU_HAVE_SHUFFLES
        hits = g_ppu_wide_lanes ? oam_line_mask_wide(oam, ly, height) : ppu_oam_line_mask(oam, ly, height);
#else
        hits = ppu_oam_line_mask(oam, ly, height);
#endif
    } else if (oam) {
        for (int i = 0; i < 40; ++i) {
            const int y = (int)oam[i * 4] - 16;
            if (y <= ly && ly < y + height) hits |= 1ull << i;
        }
    }
    ppu_list_line_sprites(ppu, ctx, hits);
}

void ppu_list_line_sprites(GBPpu* ppu, GBContext* ctx, u64 entries)
{
    ppu->sprite_list_built = 1;
    ppu->scanline_sprite_list_count = 0;
    if (entries && ctx->oam) list_sprites(ppu, ctx, entries, (ppu->latched_lcdc & LCDC_OBJ_TALL) ? 16 : 8);
}

u16 resolve_obj_color(const GBContext* ctx, const u8* obj_palette_ram, int palette, int color, u8 obp)
{
    const int kind = ppu_render_kind(ctx);
    if (kind == PPU_KIND_CGB) return palette_word(obj_palette_ram, palette & 7, color & 3);
    const int shade = (obp >> (2 * (color & 3))) & 3;
    if (kind == PPU_KIND_COMPAT) return palette_word(obj_palette_ram, palette & 7, shade);
    return dmg_palette_rgb555[shade];
}

void blank_margin_span(GBPpu* ppu, int x0, int x1)
{
    if (!line_drawable(ppu)) return;
    if (x0 < -ppu->margin_left) x0 = -ppu->margin_left;
    if (x1 > 160 + ppu->margin_right) x1 = 160 + ppu->margin_right;
    fill_blank(line_out(ppu), x0, x1, 0x0000);
    // The drawing blanks only margins; a span over the screen (which has no context to mark its
    // row in) is a writer from outside.
    if (x0 < 160 && x1 > 0 && x0 < x1) ppu_frame_rewritten();
}

namespace {

void note_run(MapRunLog* log, int map_offset, int px, int py, int dots)
{
    if (log && log->count < 2) log->run[log->count++] = {map_offset, px, py, dots};
}

} // namespace

void ppu_draw::draw_bg_segment(GBPpu* ppu, GBContext* ctx, int x0, int x1, MapRunLog* log)
{
    if (x0 < -ppu->margin_left) x0 = -ppu->margin_left;
    if (x1 > 160 + ppu->margin_right) x1 = 160 + ppu->margin_right;
    if (x0 >= x1) return;

    const int kind = ppu_render_kind(ctx);
    const int native = kind == PPU_KIND_CGB;
    const u8 lcdc = ppu->lcdc;
    const LineOut out = line_out(ppu);

    const bool window = window_shown(ppu, lcdc, native);

    if (!(lcdc & LCDC_ON)) {
        fill_blank(out, x0, x1, BLANK_COLOR);
        return;
    }
    const bool bg_blank = !(lcdc & LCDC_BG_ON) && !native;

    // Margins: per column, through the game's tile hook and the palettes taken at line 0.
    if (x0 < 0 || x1 > 160) {
        const BgPalette margin_pal = make_bg_palette(kind, ppu->margin_bgp, ppu->margin_palette_ram);
        const int left_end = x1 < 0 ? x1 : 0;
        const int right_start = x0 > 160 ? x0 : 160;
        for (int x = x0; x < left_end; ++x) draw_margin_bg_column(ppu, ctx, out, margin_pal, bg_blank, x);
        for (int x = right_start; x < x1; ++x) draw_margin_bg_column(ppu, ctx, out, margin_pal, bg_blank, x);
    }

    // The screen itself: background up to the window's left edge, window from there on.
    const int s0 = x0 < 0 ? 0 : x0;
    const int s1 = x1 > 160 ? 160 : x1;
    if (s0 >= s1) return;
    int win_start = window ? ppu->wx - 7 : 160;
    if (win_start < s0) win_start = s0;
    if (win_start > s1) win_start = s1;

    const BgPalette pal = make_bg_palette(kind, ppu->bgp, ppu->bg_palette_ram);
    const u8* vram = vram_of(ctx);
    // A scrolled line's runs come from the kept map rows (see draw_and_keep).
    const auto draw_run = [&](int map, int from, int to, int px, int py) {
        if (log && log->scrolled)
            draw_map_run(out, pal, vram, lcdc, native, map, from, to, px, py, log->glimpse);
        else
            draw_map_dots(out, pal, vram, lcdc, native, map, from, to, px, py);
    };
    if (s0 < win_start) {
        if (bg_blank) {
            fill_blank(out, s0, win_start, BLANK_COLOR);
        } else {
            const int map = (lcdc & LCDC_BG_MAP) ? 0x1C00 : 0x1800;
            const int px = (ppu->scx + s0) & 255, py = (ppu->scy + ppu->ly) & 255;
            draw_run(map, s0, win_start, px, py);
            note_run(log, map, px, py, win_start - s0);
        }
    }
    if (win_start < s1) {
        ppu->win_rendered_line = 1;
        const int map = (lcdc & LCDC_WIN_MAP) ? 0x1C00 : 0x1800;
        const int px = win_start - ppu->wx + 7;
        draw_run(map, win_start, s1, px, ppu->window_line);
        note_run(log, map, px, ppu->window_line, s1 - win_start);
    }
}

void render_bg_segment(GBPpu* ppu, GBContext* ctx, int x0, int x1)
{
    if (!line_drawable(ppu)) return;
    draw_bg_segment(ppu, ctx, x0, x1, nullptr);
    note_row(ppu, ctx, 0);
}

namespace {

// Shades and colours of colour numbers 1-3 of one sprite palette, on the screen (area 0) or in
// the margins (area 1, through the palettes taken at line 0).
struct SpriteColors {
    u8 shades[4];
    u16 colors[4];
};

void fill_sprite_colors(const GBPpu* ppu, int kind, int palette, int area, SpriteColors* out)
{
    const bool native = kind == PPU_KIND_CGB;
    const u8 obp = palette == 1 ? (area ? ppu->margin_obp1 : ppu->obp1) : (area ? ppu->margin_obp0 : ppu->obp0);
    const u8* obj_ram = (area ? ppu->margin_palette_ram + 64 : ppu->obj_palette_ram) + (palette & 7) * 8;
    for (int n = 1; n < 4; ++n) {
        const int shade = (obp >> (2 * n)) & 3;
        out->shades[n] = native ? (u8)n : (u8)shade;
        out->colors[n] = native                     ? palette_word(obj_ram, 0, n)
                         : kind == PPU_KIND_COMPAT ? palette_word(obj_ram, 0, shade)
                                                   : dmg_palette_rgb555[shade];
    }
}

// The palettes of a call are worked out once, at the first sprite that needs them: slot
// area * 8 + palette. A palette byte above 7 (only a loaded record can hold one) gets a slot of
// its own that is filled again for each sprite, as `palette == 1` and `palette & 7` would not
// tell it from the one it shares its low bits with.
struct SpritePalettes {
    u32 filled;
    SpriteColors slot[18];
};

const SpriteColors* sprite_colors(SpritePalettes* cache, const GBPpu* ppu, int kind, int palette, int area)
{
    if (palette > 7) {
        SpriteColors* odd = &cache->slot[16 + area];
        fill_sprite_colors(ppu, kind, palette, area, odd);
        return odd;
    }
    const int index = area * 8 + palette;
    if (!(cache->filled & (1u << index))) {
        cache->filled |= 1u << index;
        fill_sprite_colors(ppu, kind, palette, area, &cache->slot[index]);
    }
    return &cache->slot[index];
}

// What the sprites of one call share. Each column is decided by the first sprite (in list order)
// with an opaque dot there: bit x + 48 of `claimed` is set once one has; a byte array, so that the
// bits of any eight columns are one 16-bit load.
struct SpriteLine {
    GBPpu* ppu;
    LineOut out;
    int kind;
    bool master_priority;
    u8 claimed[(PPU_MAX_MARGIN + 160 + PPU_MAX_MARGIN) / 8 + 2];
    SpritePalettes palettes;
};

inline __attribute__((always_inline)) void begin_sprite_line(SpriteLine* line, GBPpu* ppu, int kind)
{
    line->ppu = ppu;
    line->out = line_out(ppu);
    line->kind = kind;
    line->master_priority = (ppu->latched_lcdc & LCDC_BG_ON) != 0;
    memset(line->claimed, 0, sizeof(line->claimed));
    line->palettes.filled = 0;
}

// The columns of the sprite's eight dots inside [x0, x1), as [*from, *to); false when none is.
inline __attribute__((always_inline)) bool sprite_span(const SpriteEntry& e, int x0, int x1, int* from, int* to)
{
    const i64 left = e.left;
    *from = (int)(left > x0 ? left : x0);
    *to = (int)(left + 8 < x1 ? left + 8 : x1);
    return *from < *to;
}

// Takes the columns of `opaque` (bit j for column x + j) for the sprite and returns those no
// earlier sprite took: the sprite's to draw or to lose against the background.
inline __attribute__((always_inline)) unsigned claim_columns(u8* claimed, int x, unsigned opaque)
{
    const int bit = x + PPU_MAX_MARGIN;
    u16 taken;
    memcpy(&taken, claimed + (bit >> 3), 2);
    const unsigned fresh = opaque & ~((unsigned)taken >> (bit & 7));
    taken = (u16)(taken | (opaque << (bit & 7)));
    memcpy(claimed + (bit >> 3), &taken, 2);
    return fresh;
}

// A sprite's dots in columns [from, to) one by one, wherever they are (the margins too).
template <bool Native>
inline __attribute__((always_inline)) void put_sprite_dots(SpriteLine* line, const SpriteEntry& e, int from, int to)
{
    const bool mirrored = e.attr & ATTR_XFLIP;
    // Opaque dots of the range, bit j for column from + j.
    const int first = from - e.left;
    const u8 either = (u8)(e.lo | e.hi);
    const unsigned row = mirrored ? either : kBitReverse[either];
    const unsigned opaque = (row >> first) & ((1u << (to - from)) - 1);
    if (!opaque) return;
    const unsigned fresh = claim_columns(line->claimed, from, opaque);
    if (!fresh) return;
    // Colour numbers of the row's dots, byte j for dot j.
    const u64 numbers = (kSpreadRows[mirrored][e.lo] | kSpreadRows[mirrored][e.hi] << 1) >> (8 * first);
    const SpriteColors* area_colors[2];
    area_colors[0] = sprite_colors(&line->palettes, line->ppu, line->kind, e.palette, 0);
    area_colors[1] = (from < 0 || to > 160) ? sprite_colors(&line->palettes, line->ppu, line->kind, e.palette, 1)
                                            : area_colors[0];
    const LineOut out = line->out;
    for (unsigned todo = fresh; todo; todo &= todo - 1) {
        const int j = std::countr_zero(todo);
        const int x = from + j;
        const bool bg_opaque = out.bg_color[x] != 0;
        const bool bg_wins = Native ? bg_opaque && line->master_priority && (out.bg_priority[x] || e.behind)
                                    : bg_opaque && e.behind;
        if (bg_wins) continue;
        const int c = (int)(numbers >> (8 * j)) & 3;
        const SpriteColors* colors = area_colors[(unsigned)x >= 160 ? 1 : 0];
        out.shade[x] = colors->shades[c];
        out.color[x] = colors->colors[c];
    }
}

template <bool Native>
void draw_sprite_list(GBPpu* ppu, int kind, int count, int x0, int x1)
{
    SpriteLine line;
    begin_sprite_line(&line, ppu, kind);
    for (int i = 0; i < count; ++i) {
        const SpriteEntry e = load_sprite(&ppu->scanline_sprite_list[i]);
        int from, to;
        if (sprite_span(e, x0, x1, &from, &to)) put_sprite_dots<Native>(&line, e, from, to);
    }
}

#if PPU_HAVE_SHUFFLES
// Bit j set where byte j of the eight is not zero: the load's upper eight bytes are zero, so the
// complement of the zero bytes' mask has nothing set from bit 8 to bit 15 (and a caller keeps
// only bits 0-7).
inline unsigned nonzero_bytes(const u8* bytes)
{
    return ~(unsigned)_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128()));
}

// The shades of colour numbers 0-3 under each palette register value, one a byte.
constexpr std::array<u32, 256> make_register_shades()
{
    std::array<u32, 256> t{};
    for (u32 r = 0; r < 256; ++r)
        for (u32 n = 0; n < 4; ++n) t[r] |= ((r >> (2 * n)) & 3) << (8 * n);
    return t;
}
constexpr std::array<u32, 256> kRegisterShades = make_register_shades();

// A sprite whose eight columns from `left` are all on the screen, its dots in [from, to) decided
// at once in byte lanes: each column's lane reads the line buffers and the row's pixels there
// (those outside [from, to) too, all of them inside the line) and writes back the shade and
// colour it had unless the sprite draws it. The screen's palettes are looked up in place: the
// four colours of a palette in memory, or the DMG's, are the table of one byte shuffle, and
// outside native CGB the shades of a palette register another.
template <bool Native>
PPU_SHUFFLES inline __attribute__((always_inline)) void put_sprite_lanes(SpriteLine* line, const SpriteEntry& e,
                                                                         int from, int to)
{
    const int left = e.left;
    const bool mirrored = e.attr & ATTR_XFLIP;
    // Bit j for column left + j.
    const u8 either = (u8)(e.lo | e.hi);
    const unsigned row = mirrored ? either : kBitReverse[either];
    const unsigned opaque = row & (((1u << (to - from)) - 1) << (from - left));
    if (!opaque) return;
    const unsigned fresh = claim_columns(line->claimed, left, opaque);
    if (!fresh) return;
    const LineOut out = line->out;
    const unsigned bg_opaque = nonzero_bytes(out.bg_color + left);
    unsigned bg_wins;
    if (Native)
        bg_wins = line->master_priority ? bg_opaque & (e.behind ? ~0u : nonzero_bytes(out.bg_priority + left)) : 0u;
    else
        bg_wins = e.behind ? bg_opaque : 0u;
    const unsigned drawn = fresh & ~bg_wins;
    if (!drawn) return;
    // Colour numbers, byte j for column left + j; a byte lane is all ones where the sprite draws.
    const __m128i n =
        _mm_cvtsi64_si128((long long)(kSpreadRows[mirrored][e.lo] | kSpreadRows[mirrored][e.hi] << 1));
    const __m128i dot_bits = _mm_set1_epi64x((long long)0x8040201008040201ull);
    const __m128i take = _mm_cmpeq_epi8(_mm_and_si128(_mm_set1_epi8((char)drawn), dot_bits), dot_bits);
    // Native CGB: the shade is the colour number, and picks the palette's colour; otherwise the
    // register's shade picks it (from palette memory in compatibility mode).
    const GBPpu* ppu = line->ppu;
    __m128i shades = n;
    if (!Native)
        shades = _mm_shuffle_epi8(_mm_cvtsi32_si128((int)kRegisterShades[e.palette == 1 ? ppu->obp1 : ppu->obp0]), n);
    const u8* table = !Native && line->kind == PPU_KIND_DMG ? reinterpret_cast<const u8*>(dmg_palette_rgb555)
                                                            : ppu->obj_palette_ram + (e.palette & 7) * 8;
    const __m128i twice = _mm_add_epi8(shades, shades);
    const __m128i new_colors = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table)),
                                                _mm_unpacklo_epi8(twice, _mm_add_epi8(twice, _mm_set1_epi8(1))));
    u8* shade = out.shade + left;
    u16* color = out.color + left;
    const __m128i old_shades = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shade));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(shade),
                     _mm_or_si128(_mm_and_si128(take, shades), _mm_andnot_si128(take, old_shades)));
    const __m128i take_words = _mm_unpacklo_epi8(take, take);
    const __m128i old_colors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(color),
                     _mm_or_si128(_mm_and_si128(take_words, new_colors), _mm_andnot_si128(take_words, old_colors)));
}

// draw_sprite_list with the sprites that lie wholly on the screen (most of them) in lanes.
template <bool Native>
PPU_SHUFFLES void draw_sprite_list_lanes(GBPpu* ppu, int kind, int count, int x0, int x1)
{
    SpriteLine line;
    begin_sprite_line(&line, ppu, kind);
    for (int i = 0; i < count; ++i) {
        const SpriteEntry e = load_sprite(&ppu->scanline_sprite_list[i]);
        int from, to;
        if (!sprite_span(e, x0, x1, &from, &to)) continue;
        if ((unsigned)e.left <= 160 - 8)
            put_sprite_lanes<Native>(&line, e, from, to);
        else
            put_sprite_dots<Native>(&line, e, from, to);
    }
}
#endif

} // namespace

void render_sprites_segment(GBPpu* ppu, GBContext* ctx, int x0, int x1)
{
    // Most lines have no sprite, and leave before anything else is looked at: with nothing drawn,
    // the row's mark stands as the background's drawing left it.
    int count = ppu->scanline_sprite_list_count;
    if (count <= 0 || !(ppu->lcdc & LCDC_OBJ_ON) || !line_drawable(ppu)) return;
    if (count > 10) count = 10;
    const bool margins = g_gbws_oam_sidecar != 0;
    const int lo_limit = margins ? -ppu->margin_left : 0;
    const int hi_limit = margins ? 160 + ppu->margin_right : 160;
    if (x0 < lo_limit) x0 = lo_limit;
    if (x1 > hi_limit) x1 = hi_limit;
    if (x0 >= x1) return;
    note_row(ppu, ctx, 0);
    const int kind = ppu_render_kind(ctx);
#if PPU_HAVE_SHUFFLES
    if (g_ppu_byte_shuffles) {
        if (kind == PPU_KIND_CGB)
            draw_sprite_list_lanes<true>(ppu, kind, count, x0, x1);
        else
            draw_sprite_list_lanes<false>(ppu, kind, count, x0, x1);
        return;
    }
#endif
    if (kind == PPU_KIND_CGB)
        draw_sprite_list<true>(ppu, kind, count, x0, x1);
    else
        draw_sprite_list<false>(ppu, kind, count, x0, x1);
}

void render_segment(GBPpu* ppu, GBContext* ctx, int target_x)
{
    const int end = target_x < 160 ? target_x : 160;
    const int start = ppu->render_x;
    if (end <= start) return;
    if (!ppu->sprite_list_built) ppu_build_sprite_list(ppu, ctx);
    render_bg_segment(ppu, ctx, start, end);
    render_sprites_segment(ppu, ctx, start, end);
    ppu->render_x = end;
}

static void draw_margins(GBPpu* ppu, GBContext* ctx)
{
    if (ppu->ly == 0) {
        if (g_gbws_hooks.game_update)
            g_gbws_hooks.game_update(ctx);
        memcpy(ppu->margin_palette_ram, ppu->bg_palette_ram, 64);
        memcpy(ppu->margin_palette_ram + 64, ppu->obj_palette_ram, 64);
        ppu->margin_bgp = ppu->bgp;
        ppu->margin_obp0 = ppu->obp0;
        ppu->margin_obp1 = ppu->obp1;
    }
    const int left = ppu->margin_left, right = ppu->margin_right;
    const bool window_covers = (ppu->lcdc & LCDC_WIN_ON) && ppu->wx <= 7 && ppu->wy <= ppu->ly;
    if ((ppu->lcdc & LCDC_ON) && !window_covers && !g_gbws_pillarbox) {
        if (g_gbws_pillarbox_left) {
            blank_margin_span(ppu, -left, 0);
        } else {
            render_bg_segment(ppu, ctx, -left, 0);
            render_sprites_segment(ppu, ctx, -left, 0);
        }
        if (g_gbws_pillarbox_right) {
            blank_margin_span(ppu, 160, 160 + right);
        } else {
            render_bg_segment(ppu, ctx, 160, 160 + right);
            render_sprites_segment(ppu, ctx, 160, 160 + right);
        }
    } else {
        blank_margin_span(ppu, -left, 0);
        blank_margin_span(ppu, 160, 160 + right);
    }
}

void ppu_render_scanline(GBPpu* ppu, GBContext* ctx)
{
    if (ppu->render_x == 0 && g_ppu_line_cache && line_drawable(ppu))
        draw_whole_line(ppu, ctx);
    else if (ppu->render_x < 160)
        render_segment(ppu, ctx, 160);
    if (ppu->margin_left || ppu->margin_right) draw_margins(ppu, ctx);
    if (ctx->ppu_trace_file) {
        if (ppu->ly == 0) gbrt_log_oam_snapshot(ctx, "scanline-0");
        gbrt_log_ppu_scanline(ctx, ppu->ly, (u8)ppu->mode, ppu->lcdc, ppu->stat, ppu->scx, ppu->scy, ppu->wx,
                              ppu->wy, ppu->bgp, ppu->obp0, ppu->obp1, ppu->window_line, ppu->window_triggered);
    }
    if (ppu->win_rendered_line) ppu->window_line = (u8)(ppu->window_line + 1);
}

void ppu_set_view_margins(GBPpu* ppu, int left, int right)
{
    if (!ppu) return;
    if (left < 0) left = 0;
    if (left > PPU_MAX_MARGIN) left = PPU_MAX_MARGIN;
    if (right < 0) right = 0;
    if (right > PPU_MAX_MARGIN) right = PPU_MAX_MARGIN;
    ppu->margin_left = left;
    ppu->margin_right = right;
    ppu->view_width = 160 + left + right;
    memset(ppu->framebuffer, 0, sizeof(ppu->framebuffer));
    memset(ppu->color_framebuffer, 0, sizeof(ppu->color_framebuffer));
    for (u32& p : ppu->rgb_framebuffer) p = 0xFF000000u;
    ppu_frame_rewritten();
}
