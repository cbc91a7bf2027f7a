// The line memo. Most screens show the same lines frame after frame, so each line number keeps
// what it was drawn from last time and what came out. A whole line drawn in one piece whose
// inputs all match (registers, palette memory, sprite list, and every VRAM byte that drawing
// read) takes the stored result instead of being drawn. The inputs are compared by content, so
// no writer of VRAM, OAM, palette memory or the record (bus, DMA, state loads, resets, tools and
// tests poking memory directly) needs to tell the memo anything, and any machine of the thread
// may use the table.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/devices/ppu_draw.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_dma.h"

using namespace ppu_draw;

bool g_ppu_line_cache = true;

namespace {

// The registers a whole line's drawing reads, with what else decides how it draws: two words
// that are compared at once. `low` is bytes 0-7 of the record with STAT, LY, LYC and DMA (which
// the drawing does not read) replaced by the drawing's kind, whether VRAM is there, the byte
// shuffles switch and the sprite count; `high` is OBP0, OBP1, WY, WX, the LCDC latched at the
// end of the OAM scan, the window's line counter and (in the top byte) its trigger.
struct LineRegisters {
    u64 low, high;
};
static_assert(offsetof(GBPpu, lcdc) == 0 && offsetof(GBPpu, scy) == 2 && offsetof(GBPpu, scx) == 3 &&
              offsetof(GBPpu, bgp) == 7);
static_assert(offsetof(GBPpu, obp0) == 8 && offsetof(GBPpu, obp1) == 9 && offsetof(GBPpu, wy) == 10 &&
              offsetof(GBPpu, wx) == 11);

// A line's drawing also reads palette memory: the background's, then (for a line with sprites)
// the sprites', adjacent in the record and compared as one block.
static_assert(offsetof(GBPpu, obj_palette_ram) == offsetof(GBPpu, bg_palette_ram) + 64);

// What the drawing read from VRAM: the map rows (and attribute rows) of its runs in full, and
// the tile row of every cell the runs showed (runs of one tile noted once). The tile rows are
// padded to a multiple of four with copies of the first, for the comparison in lanes.
enum { MEMO_MAX_WORDS = 48 };
struct LineReads {
    int rows;
    u16 row_at[2];
    int words;
    u64 seen; // a glimpse (see Glimpse) whose VRAM and palette memory these reads and `palettes` match
    alignas(32) u8 row_bytes[2][64]; // the map row, then its attributes (native CGB only)
    u16 word_at[MEMO_MAX_WORDS];     // where each tile row is
    u16 word[MEMO_MAX_WORDS];        // and its two bytes, little-endian
};

// The line's columns in the frame buffers and line buffers: the colours as they are, and the
// shade (0-3), background colour number (0-3) and background priority (0-1) of each column in one
// byte, bits 0-1, 2-3 and 4, so that taking a stored line reads 480 bytes and not 800. A line
// whose buffers hold anything else is not kept.
struct LineResult {
    u8 packed[160];
    u16 color[160];
};
static_assert(sizeof(LineResult) == 480);

// The palette sets that a stretch's lines have matched in full (every 128 bytes) and in the
// background's part (0: none, the set of no kept line). Palette memory stays as it is over a
// stretch, so a later line of the same set matches it too, without a look at its palettes.
struct KnownPalettes {
    u64 all, background;
};

// Where a stored line's colours are in palette memory is looked for at its first hit that puts
// them out, not as it is kept: most lines kept anew each frame (a moving sprite) are never taken,
// and most that are taken find their row holding them already.
enum Indexing : u8 { COLOURS_NOT_LOOKED_FOR, COLOURS_INDEXED, COLOURS_NOT_ALL_FOUND };

} // namespace

// Laid out in the order a match reads it, so that taking a stored line reads one block from its
// start: to the end of the shades in `result` where its colours are looked up in palette memory
// (in 512-bit lanes), else to the end of `result` with `colour_at` left out. What most matches do
// not read lies behind it: the palettes (which most lines of a stretch know to match, see
// KnownPalettes), the sprite list (which most lines do not have), and what sprites are drawn over.
// The blocks compared and copied in 256-bit lanes start on 32-byte bounds, `colour_at` on a cache
// line's.
struct alignas(64) ppu_draw::LineMemo {
    bool valid;
    u8 window_drawn;
    u8 window_triggered; // after the drawing
    bool under_kept;     // a line with sprites: `under` holds what they are drawn over
    u8 indexed;          // whether `colour_at` holds where each colour of `result` is (see Indexing)
    u64 palette_set;     // lines of the same set hold the same `palettes`
    LineRegisters registers;
    LineReads reads;
    alignas(64) u8 colour_at[160]; // each column's word of palette memory (the sprites' from 32 on)
    LineResult result;
    alignas(32) u8 palettes[128];  // background then sprite palette memory
    GBPpuSprite sprites[10];
    alignas(32) LineResult under; // the background and window alone
};
static_assert(offsetof(LineMemo, registers) == 16 && offsetof(LineMemo, reads) == 32 &&
              offsetof(LineMemo, reads.seen) == 48 && offsetof(LineMemo, reads.row_bytes) == 64 &&
              offsetof(LineMemo, colour_at) == 384 && offsetof(LineMemo, result) == 544 &&
              offsetof(LineMemo, palettes) == 1024 && sizeof(LineMemo) == 1792);

// A stretch of whole lines whose rows all took a stored line (taken, or drawn and kept), as
// replay_lines (or, line by line, the next drawing of the stretch) does it again: what it was
// drawn from (with the glimpse and OAM, all that its lines and their sprite lists read), and what
// it left in the record that the next line's drawing does not overwrite.
struct ppu_draw::StretchRecord {
    u8 ly, count; // count 0: no record
    bool native;
    u8 opri;
    u64 low, high;
    u64 glimpse;
    u8 oam[GB_OAM_SIZE];
    // Of each line from `ly` on: its OAM entries, the stored line its row took (by stamp), and the
    // window's counter and trigger as it began (the last pair: as the last line left them).
    u64 entries[PPU_HEIGHT];
    u64 stamps[PPU_HEIGHT];
    u8 window_line[PPU_HEIGHT + 1], window_triggered[PPU_HEIGHT + 1];
    // The sprite list's first `listed` entries (the most any line listed), as the lines left them.
    int listed;
    GBPpuSprite sprites[10];
};

namespace {

// A copy of all of VRAM and palette memory as a stretch of whole lines began, and its number.
// Nothing a stretch's lines read changes while they are drawn (a write would have drawn them
// first), except VRAM under HBlank DMA. So a line whose reads matched at a glimpse, or were
// taken at one, still matches at any later glimpse of the same number: one comparison of the
// whole block at the stretch's start stands for every line's own look at the bytes it read.
// Glimpses are told apart by content alone, so no writer has to say what it wrote, and any
// machine of the thread may use them.
struct Glimpse {
    alignas(64) u8 vram[GB_VRAM_SIZE];
    u8 palettes[128];
    u64 number;   // 0: none taken yet
    u32 changing; // the stretches in a row that found VRAM or palette memory changed (see glimpse_now)
};

enum { STRETCH_RECORDS = 8 }; // a frame has one stretch or a few, which may start on other lines each frame

struct MemoTable {
    LineMemo lines[PPU_HEIGHT];
    Glimpse glimpse;
    StretchRecord records[STRETCH_RECORDS];
    int next_record;
};

// The table is owned by t_line_memo_owner; every line reads it through the plain pointer, which
// needs no guard of the thread's first use (and is cleared as the thread's owner lets go).
thread_local LineMemo* t_line_memo = nullptr;
thread_local MemoTable* t_memo_table = nullptr;
thread_local u64 t_line_memo_hits = 0;
// The palettes of the last set made, and its number (0: none yet).
thread_local u8 t_set_palettes[128];
thread_local u64 t_palette_set = 0;

// The stamp of each line's stored result: a number from one counter of the process, taken each
// time a result is kept, so that it names that content for ever (whichever thread's table kept
// it), for the frame's rows (see note_row); 0 while the line's entry is not valid. So a line
// whose stamp is one seen before holds, valid, the very entry it held then.
alignas(64) std::atomic<u64> g_next_stamp{1}; // a line of its own: a keep writes it
thread_local u64 t_line_stamp[PPU_HEIGHT];

// The current line's stored result kept anew: its row holds it.
void stamp_kept_line(GBPpu* ppu, GBContext* ctx)
{
    const u64 stamp = g_next_stamp.fetch_add(1, std::memory_order_relaxed);
    t_line_stamp[ppu->ly] = stamp;
    note_row(ppu, ctx, stamp);
}

// The current line's entry no longer valid.
void drop_line(LineMemo* m, const GBPpu* ppu)
{
    m->valid = false;
    t_line_stamp[ppu->ly] = 0;
}

struct ForgetLineMemo {
    void operator()(MemoTable* table) const
    {
        t_line_memo = nullptr;
        t_memo_table = nullptr;
        delete table;
    }
};
thread_local std::unique_ptr<MemoTable, ForgetLineMemo> t_line_memo_owner;

__attribute__((noinline)) LineMemo* make_line_memo()
{
    t_line_memo_owner.reset(new (std::nothrow) MemoTable());
    MemoTable* table = t_line_memo_owner.get();
    t_line_memo = table ? table->lines : nullptr;
    t_memo_table = table;
    return t_line_memo;
}

// Below this many lines, a stretch's lines compare their own reads for less than the glimpse costs.
enum { GLIMPSE_LINES = 16 };

#if PPU_HAVE_SHUFFLES
// Whether the `bytes` (a multiple of 512) at `a` and `b` are the same: the differences of each
// 512 gathered into one register, tested once.
PPU_WIDE bool same_bytes_wide(const u8* a, const u8* b, size_t bytes)
{
    for (size_t at = 0; at < bytes; at += 512) {
        __m256i differ = _mm256_setzero_si256();
        for (size_t i = at; i < at + 512; i += 32)
            differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i))));
        if (!_mm256_testz_si256(differ, differ)) return false;
    }
    return true;
}
#endif

bool same_vram(const u8* a, const u8* b)
{
    static_assert(GB_VRAM_SIZE % 512 == 0);
#if PPU_HAVE_SHUFFLES
    if (g_ppu_wide_lanes) return same_bytes_wide(a, b, GB_VRAM_SIZE);
#endif
    return memcmp(a, b, GB_VRAM_SIZE) == 0;
}

// A screen that writes VRAM between one stretch and the next, stretch after stretch, is not worth
// a look and a copy at each: after GLIMPSE_TRIES in a row, only every GLIMPSE_EVERY-th stretch
// looks.
enum { GLIMPSE_TRIES = 2, GLIMPSE_EVERY = 16 };

// The number of the glimpse of now, taken anew when VRAM or palette memory differ from the last;
// 0 (none) while they keep changing.
__attribute__((noinline)) u64 glimpse_now(const u8* vram, const GBPpu* ppu)
{
    Glimpse* g = &t_memo_table->glimpse;
    if (g->changing >= GLIMPSE_TRIES && ++g->changing % GLIMPSE_EVERY != 0) return 0;
    if (g->number && same_vram(g->vram, vram) &&
        memcmp(g->palettes, ppu->bg_palette_ram, sizeof(g->palettes)) == 0) {
        g->changing = 0;
        return g->number;
    }
    if (g->changing < GLIMPSE_TRIES) ++g->changing;
    memcpy(g->vram, vram, GB_VRAM_SIZE);
    memcpy(g->palettes, ppu->bg_palette_ram, sizeof(g->palettes));
    return ++g->number;
}

int sprite_entries(const GBPpu* ppu)
{
    const int count = ppu->scanline_sprite_list_count;
    return count < 0 ? 0 : count > 10 ? 10 : count;
}

// The registers that stay put over a stretch of whole lines, with the sprite count, the window's
// line counter and its trigger left zero.
LineRegisters take_fixed_registers(const GBPpu* ppu, int kind, bool vram_present)
{
    // Byte by byte: a wider load over a byte stored just before (LY and STAT by the line's steps)
    // waits until that store is done.
    u32 palettes_window;
    memcpy(&palettes_window, &ppu->obp0, 4);
    u64 low = (u64)ppu->lcdc | (u64)ppu->scy << 16 | (u64)ppu->scx << 24 | (u64)ppu->bgp << 56;
    low |= (u64)(u8)kind << 8 | (u64)vram_present << 32 | (u64)(u8)g_ppu_byte_shuffles << 40;
    return {low, palettes_window | (u64)ppu->latched_lcdc << 32};
}

// The line's own registers added to the fixed ones. The window's line counter (stored by the
// line before) and its trigger are placed apart, so that the compiler does not read them as one
// word, which would wait on that store.
LineRegisters line_registers(const LineRegisters& fixed, const GBPpu* ppu)
{
    return {fixed.low | (u64)(u8)sprite_entries(ppu) << 48,
            fixed.high | (u64)ppu->window_line << 40 | (u64)ppu->window_triggered << 56};
}

bool same_registers(const LineRegisters& a, const LineRegisters& b)
{
    return ((a.low ^ b.low) | (a.high ^ b.high)) == 0;
}

// Whether the registers differ in the scroll and the sprite count alone.
bool scrolled_alone(const LineRegisters& a, const LineRegisters& b)
{
    const u64 scroll_and_sprites = 0x00FF0000FFFF0000ull; // SCY, SCX; the sprite count
    return (((a.low ^ b.low) & ~scroll_and_sprites) | (a.high ^ b.high)) == 0;
}

int memo_sprite_count(const LineMemo& m) { return (int)(u8)(m.registers.low >> 48); }

void take_inputs(LineMemo* m, const LineRegisters& registers, const GBPpu* ppu)
{
    m->registers = registers;
    memcpy(m->palettes, ppu->bg_palette_ram, sizeof(m->palettes));
    // A line kept under the palettes of the last set joins it; any other starts a new one.
    if (!t_palette_set || memcmp(t_set_palettes, m->palettes, sizeof(m->palettes)) != 0) {
        memcpy(t_set_palettes, m->palettes, sizeof(m->palettes));
        ++t_palette_set;
    }
    m->palette_set = t_palette_set;
    memcpy(m->sprites, ppu->scanline_sprite_list, (size_t)sprite_entries(ppu) * sizeof(GBPpuSprite));
}

u16 vram_word(const u8* vram, int offset) { return (u16)(vram[offset] | (vram[offset + 1] << 8)); }

// Whether the memo's inputs and VRAM bytes are those of now (the registers already agree), the
// sprite list left out unless `with_sprites`, the palettes and VRAM bytes with `seen` (they match
// the glimpse of now).
bool memo_matches(const LineMemo& m, const GBPpu* ppu, const u8* vram, bool native, bool with_sprites = true,
                  bool seen = false)
{
    const int sprites = memo_sprite_count(m);
    if (with_sprites && memcmp(m.sprites, ppu->scanline_sprite_list, (size_t)sprites * sizeof(GBPpuSprite)) != 0)
        return false;
    if (seen) return true;
    if (memcmp(m.palettes, ppu->bg_palette_ram, sprites ? 128 : 64) != 0) return false;
    const LineReads& r = m.reads;
    for (int i = 0; i < r.rows; ++i) {
        if (memcmp(vram + r.row_at[i], r.row_bytes[i], 32) != 0) return false;
        if (native && memcmp(vram + r.row_at[i] + 0x2000, r.row_bytes[i] + 32, 32) != 0) return false;
    }
    u32 differ = 0;
    for (int i = 0; i < r.words; ++i) differ |= vram_word(vram, r.word_at[i]) ^ r.word[i];
    return differ == 0;
}

void put_result(const LineResult& r, const LineOut& out)
{
    memcpy(out.color, r.color, sizeof(r.color));
    for (int x = 0; x < 160; ++x) {
        const u8 p = r.packed[x];
        out.shade[x] = p & 3;
        out.bg_color[x] = (p >> 2) & 3;
        out.bg_priority[x] = (p >> 4) & 1;
    }
}

// The line buffers' part of a stored line: the background colour numbers and priorities.
void put_line_buffers(const LineResult& r, GBPpu* ppu)
{
    for (int x = 0; x < 160; ++x) {
        const u8 p = r.packed[x];
        ppu->line_bg_color[x] = (p >> 2) & 3;
        ppu->line_bg_priority[x] = (p >> 4) & 1;
    }
}

// The line's columns into the memo's form; false when one of them does not fit it.
bool keep_result_narrow(LineResult* r, const LineOut& out)
{
    memcpy(r->color, out.color, sizeof(r->color));
    u8 beyond = 0;
    for (int x = 0; x < 160; ++x) {
        const u8 shade = out.shade[x], number = out.bg_color[x], priority = out.bg_priority[x];
        beyond |= (u8)((shade | number) >> 2 | priority >> 1);
        r->packed[x] = (u8)(shade | number << 2 | priority << 4);
    }
    return beyond == 0;
}

#if PPU_HAVE_SHUFFLES
inline int tile_row(const u8* vram, int offset)
{
    u16 row;
    memcpy(&row, vram + offset, 2);
    return row;
}

// Four tile rows into lanes First to First + 3.
template <int First>
PPU_WIDE inline __m128i four_rows(__m128i lanes, const u8* vram, const u16* at)
{
    lanes = _mm_insert_epi16(lanes, tile_row(vram, at[0]), First);
    lanes = _mm_insert_epi16(lanes, tile_row(vram, at[1]), First + 1);
    lanes = _mm_insert_epi16(lanes, tile_row(vram, at[2]), First + 2);
    return _mm_insert_epi16(lanes, tile_row(vram, at[3]), First + 3);
}

PPU_WIDE inline __m256i differ32(const u8* a, const u8* b)
{
    return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}

// The bits in which the first `sprites` entries of the memo's sprite list and the line's differ.
PPU_WIDE inline __m128i sprite_list_differ(const LineMemo& m, const GBPpu* ppu, int sprites)
{
    __m128i listed = _mm_setzero_si128();
    for (int i = 0; i < sprites; ++i)
        listed = _mm_or_si128(listed,
                              _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.sprites[i].bytes)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(ppu->scanline_sprite_list[i].bytes))));
    return listed;
}

// memo_matches in 256-bit lanes, the tile rows loaded one by one into the lanes of a 128-bit
// register, eight at a time (the last four in half of it): on some processors a gather of eight
// takes longer than the eight loads. The differences are gathered into one register and tested
// once, so that no comparison waits for the one before.
// With `known`, the palettes of a line whose set it names (for lines with sprites, or without)
// are taken as matching, and a line that matches has its set named there. With `seen`, only the
// sprite list is compared.
PPU_WIDE inline __attribute__((always_inline)) bool memo_matches_wide(const LineMemo& m, const GBPpu* ppu,
                                                                       const u8* vram, bool native,
                                                                       bool with_sprites = true,
                                                                       KnownPalettes* known = nullptr,
                                                                       bool seen = false)
{
    const u8* palettes = ppu->bg_palette_ram;
    const int sprites = memo_sprite_count(m);
    if (seen) {
        if (!with_sprites || !sprites) return true;
        const __m128i listed = sprite_list_differ(m, ppu, sprites);
        return _mm_testz_si128(listed, listed);
    }
    const bool palettes_known = known && m.palette_set == (sprites ? known->all : known->background);
    __m256i differ = _mm256_setzero_si256();
    if (!palettes_known) {
        differ = _mm256_or_si256(differ32(m.palettes, palettes), differ32(m.palettes + 32, palettes + 32));
        if (sprites) {
            differ = _mm256_or_si256(differ, differ32(m.palettes + 64, palettes + 64));
            differ = _mm256_or_si256(differ, differ32(m.palettes + 96, palettes + 96));
        }
    }
    if (with_sprites) differ = _mm256_or_si256(differ, _mm256_zextsi128_si256(sprite_list_differ(m, ppu, sprites)));
    const LineReads& r = m.reads;
    for (int i = 0; i < r.rows; ++i) {
        differ = _mm256_or_si256(differ, differ32(vram + r.row_at[i], r.row_bytes[i]));
        if (native) differ = _mm256_or_si256(differ, differ32(vram + r.row_at[i] + 0x2000, r.row_bytes[i] + 32));
    }
    __m128i words = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= r.words; i += 8) {
        const __m128i first = four_rows<0>(_mm_setzero_si128(), vram, r.word_at + i);
        const __m128i got = four_rows<4>(first, vram, r.word_at + i + 4);
        words = _mm_or_si128(words, _mm_xor_si128(got, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.word + i))));
    }
    if (i < r.words) {
        const __m128i got = four_rows<0>(_mm_setzero_si128(), vram, r.word_at + i);
        words = _mm_or_si128(words, _mm_xor_si128(got, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.word + i))));
    }
    differ = _mm256_or_si256(differ, _mm256_zextsi128_si256(words));
    if (!_mm256_testz_si256(differ, differ)) return false;
    if (known && !palettes_known) {
        known->background = m.palette_set;
        if (sprites) known->all = m.palette_set;
    }
    return true;
}

PPU_WIDE void copy_wide(void* to, const void* from, size_t bytes)
{
    for (size_t i = 0; i < bytes; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(static_cast<u8*>(to) + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(static_cast<const u8*>(from) + i)));
}

// The stored line's shades into the frame buffer and, with `buffers`, the line buffers.
PPU_WIDE inline __attribute__((always_inline)) void put_packed_wide(const LineResult& r, const LineOut& out,
                                                                     bool buffers)
{
    const __m256i two_bits = _mm256_set1_epi8(3), one_bit = _mm256_set1_epi8(1);
    // 160 columns: five lanes of 32.
    for (int x = 0; x < 160; x += 32) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.packed + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.shade + x), _mm256_and_si256(p, two_bits));
        if (!buffers) continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.bg_color + x),
                            _mm256_and_si256(_mm256_srli_epi16(p, 2), two_bits));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.bg_priority + x),
                            _mm256_and_si256(_mm256_srli_epi16(p, 4), one_bit));
    }
}

// The stored line into the frame buffers and, with `buffers`, the line buffers.
PPU_WIDE inline __attribute__((always_inline)) void put_result_wide(const LineResult& r, const LineOut& out,
                                                                     bool buffers = true)
{
    copy_wide(out.color, r.color, sizeof(r.color));
    put_packed_wide(r, out, buffers);
}

// keep_result in 256-bit lanes.
PPU_WIDE bool keep_result_wide(LineResult* r, const LineOut& out)
{
    copy_wide(r->color, out.color, sizeof(r->color));
    const __m256i two_bits = _mm256_set1_epi8(3), one_bit = _mm256_set1_epi8(1);
    __m256i beyond = _mm256_setzero_si256();
    // 160 columns: five lanes of 32. Where every value fits, the 16-bit shifts carry nothing into
    // the next byte; where one does not, the line is not kept and its packed bytes are not read.
    for (int x = 0; x < 160; x += 32) {
        const __m256i shade = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out.shade + x));
        const __m256i number = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out.bg_color + x));
        const __m256i priority = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out.bg_priority + x));
        beyond = _mm256_or_si256(beyond, _mm256_andnot_si256(two_bits, _mm256_or_si256(shade, number)));
        beyond = _mm256_or_si256(beyond, _mm256_andnot_si256(one_bit, priority));
        const __m256i packed = _mm256_or_si256(
            shade, _mm256_or_si256(_mm256_slli_epi16(number, 2), _mm256_slli_epi16(priority, 4)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r->packed + x), packed);
    }
    return _mm256_testz_si256(beyond, beyond);
}

// The stored line put out if it still matches, in one call; with `held` (the frame's row holds it
// already) only the line buffers.
PPU_WIDE bool take_memo_wide(const LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool held, bool seen)
{
    if (!memo_matches_wide(m, ppu, vram, native, true, nullptr, seen)) return false;
    if (held)
        put_line_buffers(m.result, ppu);
    else
        put_result_wide(m.result, line_out(ppu));
    return true;
}

// The stored background and window put out if all but the sprite list still matches (as it does
// with `seen`).
PPU_WIDE bool take_under_wide(const LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool seen)
{
    if (!memo_matches_wide(m, ppu, vram, native, false, nullptr, seen)) return false;
    put_result_wide(m.under, line_out(ppu));
    return true;
}

#define PPU_512 __attribute__((target("avx2,avx512f,avx512bw")))

// Where each colour of the row is in the first `words` words of palette memory; false when one of
// them is in none.
PPU_512 bool index_colours_512(u8* colour_at, const u16* color, const u8* palettes, int words)
{
    // Five lanes of 32 columns held at once, each palette word compared with all of them.
    __m512i colours[5], at[5];
    __mmask32 found[5];
    for (int k = 0; k < 5; ++k) {
        colours[k] = _mm512_loadu_si512(color + k * 32);
        at[k] = _mm512_setzero_si512();
        found[k] = 0;
    }
    for (int i = 0; i < words; ++i) {
        u16 word;
        memcpy(&word, palettes + i * 2, 2);
        const __m512i w = _mm512_set1_epi16((short)word);
        const __m512i number = _mm512_set1_epi16((short)i);
        for (int k = 0; k < 5; ++k) {
            const __mmask32 same = _mm512_cmpeq_epi16_mask(colours[k], w);
            at[k] = _mm512_mask_mov_epi16(at[k], same, number);
            found[k] |= same;
        }
    }
    __mmask32 all = ~(__mmask32)0;
    for (int k = 0; k < 5; ++k) {
        all &= found[k];
        const __m256i bytes = _mm512_maskz_cvtepi16_epi8(~(__mmask32)0, at[k]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour_at + k * 32), bytes);
    }
    return all == ~(__mmask32)0;
}

// The colour row from palette memory (background then sprite words, 128 bytes) at `colour_at`.
PPU_512 inline __attribute__((always_inline)) void put_indexed_512(const u8* colour_at, const u8* palettes, u16* out)
{
    const __m512i low = _mm512_loadu_si512(palettes), high = _mm512_loadu_si512(palettes + 64);
    for (int x = 0; x < 160; x += 32) {
        const __m512i at = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour_at + x)));
        _mm512_storeu_si512(out + x, _mm512_permutex2var_epi16(low, at, high));
    }
}

#endif

bool keep_result(LineResult* r, const LineOut& out)
{
#if PPU_HAVE_SHUFFLES
    if (g_ppu_wide_lanes) return keep_result_wide(r, out);
#endif
    return keep_result_narrow(r, out);
}

// The tile rows are found as the drawing finds them (tile_row_offset), from the map's tile numbers
// and attributes.
void note_reads(LineReads* r, const MapRunLog& log, const u8* vram, u8 lcdc, bool native)
{
    // Counted in locals, which the stores into the lists cannot be taken to change.
    int rows = 0, words = 0;
    for (int k = 0; k < log.count; ++k) {
        const int row = log.run[k].map_offset + ((log.run[k].py >> 3) & 31) * 32;
        const int fine_y = log.run[k].py & 7;
        r->row_at[rows] = (u16)row;
        memcpy(r->row_bytes[rows], vram + row, 32);
        memcpy(r->row_bytes[rows] + 32, vram + row + 0x2000, 32);
        ++rows;
        // The run's cells, from the one holding its first dot on, wrapping within the row.
        const int px = log.run[k].px & 255;
        const int cells = ((px & 7) + log.run[k].dots + 7) >> 3;
        int last = -1;
        for (int i = 0; i < cells; ++i) {
            const int cell = row + (((px >> 3) + i) & 31);
            const u8 tile = vram[cell];
            const u8 attr = native ? vram[0x2000 + cell] : 0;
            const int offset = tile_row_offset(lcdc & LCDC_TILE_DATA, tile, attr, fine_y);
            if (offset == last) continue;
            last = offset;
            r->word_at[words] = (u16)offset;
            r->word[words++] = vram_word(vram, offset);
        }
    }
    while (words % 4 && words > 0) {
        r->word_at[words] = r->word_at[0];
        r->word[words] = r->word[0];
        ++words;
    }
    r->rows = rows;
    r->words = words;
}

} // namespace

namespace {

// The line drawn, and kept in `m` (when there is one) if its registers are those it keeps, its
// reads taken at `glimpse` (0: at none).
__attribute__((noinline)) void draw_and_keep(GBPpu* ppu, GBContext* ctx, LineMemo* m, const LineRegisters& registers,
                                             u64 glimpse = 0)
{
    const u8* vram = vram_of(ctx);
    const bool native = ppu_render_kind(ctx) == PPU_KIND_CGB;
    const bool same = m && same_registers(registers, m->registers);
    // Whether this drawing shows the window, apart from what the record said before.
    const u8 window_before = ppu->win_rendered_line;
    ppu->win_rendered_line = 0;
    MapRunLog log{};
    log.glimpse = glimpse;
    // A line scrolled since its last drawing takes its map runs from the kept map rows. Any other
    // is drawn as it is: drawn under the registers it had, it is the memo's to keep; under others,
    // it is likely of a new screen, drawn once.
    log.scrolled = m && !same && scrolled_alone(registers, m->registers);
    note_row(ppu, ctx, 0);
    if (!(log.scrolled && draw_scrolled_line(ppu, ctx, glimpse))) draw_bg_segment(ppu, ctx, 0, 160, &log);
    const bool under_kept = same && sprite_entries(ppu) > 0 && keep_result(&m->under, line_out(ppu));
    render_sprites_segment(ppu, ctx, 0, 160);
    ppu->render_x = 160;
    const bool window_drawn = ppu->win_rendered_line != 0;
    ppu->win_rendered_line = (u8)(window_before | ppu->win_rendered_line);
    if (!m) return;
    drop_line(m, ppu);
    if (!same) {
        // A line whose registers change from frame to frame (a scroll) is not worth keeping
        // until they stay put for a frame.
        m->registers = registers;
        return;
    }
    const LineOut out = line_out(ppu);
    take_inputs(m, registers, ppu);
    note_reads(&m->reads, log, vram, ppu->lcdc, native);
    m->reads.seen = glimpse;
    if (!keep_result(&m->result, out)) return;
    m->indexed = COLOURS_NOT_LOOKED_FOR;
    m->under_kept = under_kept;
    m->window_drawn = window_drawn;
    m->window_triggered = ppu->window_triggered;
    m->valid = true;
    stamp_kept_line(ppu, ctx);
}

__attribute__((noinline)) bool take_memo_narrow(const LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool held,
                                                bool seen)
{
    if (!memo_matches(m, ppu, vram, native, true, seen)) return false;
    if (held)
        put_line_buffers(m.result, ppu);
    else
        put_result(m.result, line_out(ppu));
    return true;
}

bool take_under(const LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool seen)
{
    if (!memo_matches(m, ppu, vram, native, false, seen)) return false;
    put_result(m.under, line_out(ppu));
    return true;
}

// Sprites that changed over a line whose background and window did not (a cursor moving): the
// line is the stored background with the sprites drawn over it, and the memo keeps the new list
// and result. False when more than the sprite list differs. `seen` as for the stored line's match.
__attribute__((noinline)) bool redraw_sprites(LineMemo* m, GBPpu* ppu, GBContext* ctx, const u8* vram, bool native,
                                              bool seen)
{
#if PPU_HAVE_SHUFFLES
    const bool under = g_ppu_wide_lanes ? take_under_wide(*m, ppu, vram, native, seen)
                                        : take_under(*m, ppu, vram, native, seen);
#else
    const bool under = take_under(*m, ppu, vram, native, seen);
#endif
    if (!under) return false;
    note_row(ppu, ctx, 0);
    const LineOut out = line_out(ppu);
    if (m->window_drawn) ppu->win_rendered_line = 1;
    ppu->window_triggered = m->window_triggered;
    render_sprites_segment(ppu, ctx, 0, 160);
    ppu->render_x = 160;
    memcpy(m->sprites, ppu->scanline_sprite_list, (size_t)sprite_entries(ppu) * sizeof(GBPpuSprite));
    m->indexed = COLOURS_NOT_LOOKED_FOR;
    if (keep_result(&m->result, out))
        stamp_kept_line(ppu, ctx);
    else
        drop_line(m, ppu);
    return true;
}

// The stored line put out if it still matches: in the lanes the switch picks, or (for a stretch
// of lines, which picks once) in 256-bit lanes, inline in a caller of that target. With `buffers`
// false the line buffers may be left for put_line_buffers to fill; with `held` the frame's row
// holds the line already (its colours and shades) and only the line buffers are put out; with
// `seen` the palettes and VRAM bytes match (see Glimpse) and only the sprite list is compared.
struct AnyLanes {
    static bool take(const LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool, KnownPalettes*, bool held,
                     bool seen)
    {
#if PPU_HAVE_SHUFFLES
        if (g_ppu_wide_lanes) return take_memo_wide(m, ppu, vram, native, held, seen);
#endif
        return take_memo_narrow(m, ppu, vram, native, held, seen);
    }
};
#if PPU_HAVE_SHUFFLES
struct WideLanes {
    PPU_WIDE static bool take(const LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool buffers,
                              KnownPalettes* known, bool held, bool seen)
    {
        if (!memo_matches_wide(m, ppu, vram, native, true, known, seen)) return false;
        if (!held)
            put_result_wide(m.result, line_out(ppu), buffers);
        else if (buffers)
            put_line_buffers(m.result, ppu);
        return true;
    }
};
// WideLanes with the colour row of an indexed line looked up in palette memory (which matched),
// so that a hit reads 160 bytes of it and not 320.
struct Lanes512 {
    PPU_512 static bool take(LineMemo& m, GBPpu* ppu, const u8* vram, bool native, bool buffers,
                             KnownPalettes* known, bool held, bool seen)
    {
        if (!memo_matches_wide(m, ppu, vram, native, true, known, seen)) return false;
        if (held) {
            if (buffers) put_line_buffers(m.result, ppu);
            return true;
        }
        // A line without sprites matches whatever the sprite palettes hold, so its colours are
        // looked for in the background's alone.
        if (m.indexed == COLOURS_NOT_LOOKED_FOR)
            m.indexed = index_colours_512(m.colour_at, m.result.color, m.palettes, memo_sprite_count(m) ? 64 : 32)
                            ? COLOURS_INDEXED
                            : COLOURS_NOT_ALL_FOUND;
        const LineOut out = line_out(ppu);
        if (m.indexed == COLOURS_INDEXED)
            put_indexed_512(m.colour_at, ppu->bg_palette_ram, out.color);
        else
            copy_wide(out.color, m.result.color, sizeof(m.result.color));
        put_packed_wide(m.result, out, buffers);
        return true;
    }
};
#endif

} // namespace

namespace {

// The line buffers of the stored line they are owed by, if any (see draw_line_in).
inline void settle_line_buffers(const LineMemo** owed, GBPpu* ppu)
{
    if (!owed || !*owed) return;
    put_line_buffers((*owed)->result, ppu);
    *owed = nullptr;
}

// The whole current line through the memo, from what the stretch's lines share (`run.table`
// not null). With `owed`, a stored line taken leaves the line buffers (which only the drawing
// and redrawing of a line read, and which each line overwrites in full) owed by it there, and
// whatever is owed is put out before any other way of drawing. `known` (a stretch's) goes to
// the match.
template <class Lanes>
inline __attribute__((always_inline)) void draw_line_in(const WholeLines& run, GBPpu* ppu, GBContext* ctx,
                                                         const LineMemo** owed = nullptr,
                                                         KnownPalettes* known = nullptr)
{
    const u64 glimpse = run.glimpse;
    if (!ppu->sprite_list_built) ppu_build_sprite_list(ppu, ctx);
    LineMemo* m = &run.table[ppu->ly];
    const LineRegisters registers = line_registers({run.low, run.high}, ppu);
    if (m->valid && same_registers(registers, m->registers)) {
        // The frame's row may hold this stored line already (put out by the last frame, and
        // nothing written over it since). A valid entry always has its stamp; the test of 0 keeps
        // an unmarked row (written 0) from ever passing for one that holds it.
        u64& written = rows_of(ppu, ctx).written[ppu->ly];
        const u64 stamp = t_line_stamp[ppu->ly];
        const bool seen = glimpse && m->reads.seen == glimpse;
        if (Lanes::take(*m, ppu, run.vram, run.native, !owed, known, stamp != 0 && written == stamp, seen)) {
            if (glimpse) m->reads.seen = glimpse;
            if (m->window_drawn) ppu->win_rendered_line = 1;
            ppu->window_triggered = m->window_triggered;
            ppu->render_x = 160;
            written = stamp;
            ++t_line_memo_hits;
            if (owed) *owed = m;
            return;
        }
        settle_line_buffers(owed, ppu);
        if (m->under_kept && redraw_sprites(m, ppu, ctx, run.vram, run.native, seen)) {
            if (glimpse) m->reads.seen = glimpse;
            return;
        }
    }
    settle_line_buffers(owed, ppu);
    draw_and_keep(ppu, ctx, m, registers, glimpse);
}

WholeLines lines_from(const GBPpu* ppu, const GBContext* ctx, LineMemo* table, u64 glimpse = 0)
{
    const int kind = ppu_render_kind(ctx);
    const LineRegisters fixed = take_fixed_registers(ppu, kind, ctx->vram != nullptr);
    return {table, fixed.low, fixed.high, vram_of(ctx), kind == PPU_KIND_CGB, glimpse, nullptr};
}

// The record of the `count` lines from the current one on drawn under the same registers and
// glimpse, if any.
const StretchRecord* stretch_like(const WholeLines& run, const GBPpu* ppu, int count)
{
    if (!run.glimpse || g_gbws_oam_sidecar) return nullptr; // (the sprites' X is not all in OAM)
    for (const StretchRecord& r : t_memo_table->records)
        if (r.count == count && r.ly == ppu->ly && r.glimpse == run.glimpse && r.low == run.low &&
            r.high == run.high && r.native == run.native && r.opri == ppu->opri)
            return &r;
    return nullptr;
}

} // namespace

void ppu_draw::draw_whole_line(GBPpu* ppu, GBContext* ctx)
{
    LineMemo* table = t_line_memo;
    if (!table) table = make_line_memo();
    if (!table) {
        // No memo to be had: drawn, and kept nowhere.
        if (!ppu->sprite_list_built) ppu_build_sprite_list(ppu, ctx);
        draw_and_keep(ppu, ctx, nullptr, {});
        return;
    }
    draw_line_in<AnyLanes>(lines_from(ppu, ctx, table), ppu, ctx);
}

WholeLines ppu_draw::whole_lines_from(const GBPpu* ppu, const GBContext* ctx, int lines)
{
    const bool plain = g_ppu_line_cache && ppu->margin_left == 0 && ppu->margin_right == 0 && ppu->view_width == 160 &&
                       !ctx->ppu_trace_file;
    LineMemo* table = plain ? t_line_memo : nullptr;
    if (plain && !table) table = make_line_memo();
    // A long stretch takes a glimpse of VRAM and palette memory, which holds for all its lines
    // unless HBlank DMA (armed before the stretch, if at all) writes VRAM between them.
    const bool glimpsed = table && lines > GLIMPSE_LINES && !ctx->hdma.hblank_mode;
    WholeLines run = lines_from(ppu, ctx, table, glimpsed ? glimpse_now(vram_of(ctx), ppu) : 0);
    run.record = stretch_like(run, ppu, lines - 1);
    return run;
}

void ppu_draw::draw_line_of(const WholeLines& run, GBPpu* ppu, GBContext* ctx)
{
    draw_line_in<AnyLanes>(run, ppu, ctx);
    if (ppu->win_rendered_line) ppu->window_line = (u8)(ppu->window_line + 1);
}

namespace {

// The window's counter and trigger as each line of a stretch began, then as the last left them.
struct WindowSteps {
    u8 line[PPU_HEIGHT + 1], triggered[PPU_HEIGHT + 1];
};

// A stretch just drawn, kept for the next drawing of the same lines (over their record, else the
// oldest) if each of its rows holds a stored line.
void keep_stretch(const WholeLines& run, const GBPpu* ppu, GBContext* ctx, int count, const u64* entries,
                  const WindowSteps& window, int listed)
{
    if (g_gbws_oam_sidecar) return;
    MemoTable* table = t_memo_table;
    const int first = ppu->ly - count;
    const u64* stamps = rows_of(ppu, ctx).written + first;
    for (int i = 0; i < count; ++i)
        if (!stamps[i]) return;
    StretchRecord* same_lines = nullptr;
    for (StretchRecord& each : table->records)
        if (each.ly == first && each.count == count) same_lines = &each;
    if (!same_lines) {
        same_lines = &table->records[table->next_record];
        table->next_record = (table->next_record + 1) % STRETCH_RECORDS;
    }
    StretchRecord& r = *same_lines;
    r.ly = (u8)first;
    r.count = (u8)count;
    r.native = run.native;
    r.opri = ppu->opri;
    r.low = run.low;
    r.high = run.high;
    r.glimpse = run.glimpse;
    memcpy(r.oam, ctx->oam, GB_OAM_SIZE);
    memcpy(r.entries, entries, (size_t)count * sizeof(u64));
    memcpy(r.stamps, stamps, (size_t)count * sizeof(u64));
    memcpy(r.window_line, window.line, (size_t)count + 1);
    memcpy(r.window_triggered, window.triggered, (size_t)count + 1);
    r.listed = listed;
    memcpy(r.sprites, ppu->scanline_sprite_list, (size_t)listed * sizeof(GBPpuSprite));
}

// Whether the OAM entries in `entries` hold what they held in `was`.
__attribute__((noinline)) bool same_entries(const StretchRecord& was, const u8* oam, u64 entries)
{
    u32 differ = 0;
    for (; entries; entries &= entries - 1) {
        const int i = std::countr_zero(entries);
        u32 then, now;
        memcpy(&then, was.oam + i * 4, 4);
        memcpy(&now, oam + i * 4, 4);
        differ |= then ^ now;
    }
    return differ == 0;
}

// Whether line `i` of the stretch of `was` is as it was then, but for the window: its OAM entries
// (`entries`) are those it had and hold what they held (so that its sprite list is the one its
// stored line was drawn with), and its row and its entry still hold the stored line it took (the
// entry, for its sprite list and the line buffers it may be owed).
inline __attribute__((always_inline)) bool line_as_recorded(const StretchRecord& was, int i, const GBLcdRows& rows,
                                                             const u8* oam, u64 entries)
{
    const int ly = was.ly + i;
    const u64 stamp = was.stamps[i];
    return entries == was.entries[i] && rows.written[ly] == stamp && t_line_stamp[ly] == stamp &&
           (!entries || same_entries(was, oam, entries));
}


// The end of the lines from `i` on (before `count`) that show no sprite, then and now, and are
// otherwise as line_as_recorded has them: a tight loop over the stretch's long runs.
inline __attribute__((always_inline)) int recorded_run_end(const StretchRecord& was, int i, int count,
                                                           const GBLcdRows& rows, const u64* entries)
{
    const u64* written = rows.written + was.ly;
    const u64* stamps = t_line_stamp + was.ly;
    for (; i < count; ++i)
        if ((entries[i] | was.entries[i]) != 0 || written[i] != was.stamps[i] || stamps[i] != was.stamps[i]) break;
    return i;
}

// Lines `i` to `end` (excluded) of the stretch of `was` done as they were then, from the entry
// `m` of the last: as listing their sprites and draw_line_in's taking of their stored lines,
// which their rows hold already, would leave the record.
inline __attribute__((always_inline)) void take_recorded_lines(const StretchRecord& was, int i, int end,
                                                                const LineMemo& m, GBPpu* ppu)
{
    const int sprites = memo_sprite_count(m);
    ppu->mode = 3;
    ppu->render_x = 160;
    ppu->sprite_list_built = 1;
    ppu->scanline_sprite_list_count = sprites;
    if (sprites) memcpy(ppu->scanline_sprite_list, m.sprites, (size_t)sprites * sizeof(GBPpuSprite));
    ppu->win_rendered_line = was.window_line[end] != was.window_line[end - 1];
    ppu->window_line = was.window_line[end];
    ppu->window_triggered = was.window_triggered[end];
    ppu->ly = (u8)(was.ly + end);
    t_line_memo_hits += (u64)(end - i);
}

// Entry `e` taken out of the lines it covers, with its Y byte `y`, of the `count` lines from
// `first` on (the lines ppu_oam_line_masks gives it: LY + 16 - Y, as a byte, below `height`),
// or put into them.
void cover_lines(u64* entries, int first, int count, int e, u8 y, int height, bool in)
{
    const u64 bit = 1ull << e;
    for (int d = 0; d < height; ++d) {
        const int i = ((y - 16 + d) & 0xFF) - first;
        if (i < 0 || i >= count) continue;
        entries[i] = in ? entries[i] | bit : entries[i] & ~bit;
    }
}

} // namespace

bool ppu_draw::recorded_entries(const WholeLines& run, const GBPpu* ppu, const GBContext* ctx, int count, u64* entries)
{
    const StretchRecord* r = run.record;
    if (!r || r->count != count) return false;
    memcpy(entries, r->entries, (size_t)count * sizeof(u64));
    const int height = (ppu->latched_lcdc & LCDC_OBJ_TALL) ? 16 : 8; // as the record's (in `high`)
    for (int e = 0; e < 40; ++e) {
        const u8 was = r->oam[e * 4], now = ctx->oam[e * 4];
        if (was == now) continue;
        cover_lines(entries, r->ly, count, e, was, height, false);
        cover_lines(entries, r->ly, count, e, now, height, true);
    }
    return true;
}

bool ppu_draw::replay_lines(const WholeLines& run, GBPpu* ppu, GBContext* ctx, int count)
{
    const StretchRecord* r = run.record;
    if (!r || r->count != count || r->window_line[0] != ppu->window_line || r->window_triggered[0] != ppu->window_triggered ||
        memcmp(r->oam, ctx->oam, GB_OAM_SIZE) != 0)
        return false;
    // Each row still holds the stored line it took (a stamp names one content).
    if (memcmp(rows_of(ppu, ctx).written + r->ly, r->stamps, (size_t)count * sizeof(u64)) != 0) return false;
    ppu->window_line = r->window_line[count];
    ppu->window_triggered = r->window_triggered[count];
    memcpy(ppu->scanline_sprite_list, r->sprites, (size_t)r->listed * sizeof(GBPpuSprite));
    ppu->ly = (u8)(r->ly + count);
    t_line_memo_hits += (u64)count;
    return true;
}

namespace {

template <class Lanes>
inline __attribute__((always_inline)) void run_lines(const WholeLines& run, GBPpu* ppu, GBContext* ctx,
                                                      const u64* entries, int count)
{
    // A stretch of stored lines fills the line buffers once, from the last of them. The lines
    // that are as a record of the same stretch has them (another frame's, whose OAM differed)
    // are done from it.
    const LineMemo* owed = nullptr;
    KnownPalettes known{0, 0};
    const StretchRecord* was = entries && run.record && run.record->count == count ? run.record : nullptr;
    const GBLcdRows& rows = rows_of(ppu, ctx);
    WindowSteps window;
    int listed = 0;
    for (int i = 0; i < count;) {
        window.line[i] = ppu->window_line;
        window.triggered[i] = ppu->window_triggered;
        if (was && ppu->window_line == was->window_line[i] && ppu->window_triggered == was->window_triggered[i]) {
            // A run of lines without sprites as recorded, else a line with sprites as recorded.
            int end = recorded_run_end(*was, i, count, rows, entries);
            if (end == i && line_as_recorded(*was, i, rows, ctx->oam, entries[i])) end = i + 1;
            if (end > i) {
                memcpy(window.line + i + 1, was->window_line + i + 1, (size_t)(end - i - 1));
                memcpy(window.triggered + i + 1, was->window_triggered + i + 1, (size_t)(end - i - 1));
                owed = &run.table[was->ly + end - 1];
                take_recorded_lines(*was, i, end, *owed, ppu);
                if (ppu->scanline_sprite_list_count > listed) listed = ppu->scanline_sprite_list_count;
                i = end;
                continue;
            }
        }
        begin_drawing(ppu);
        if (entries) {
            // A line without sprites needs no look at OAM.
            if (entries[i]) {
                ppu_list_line_sprites(ppu, ctx, entries[i]);
                if (ppu->scanline_sprite_list_count > listed) listed = ppu->scanline_sprite_list_count;
            } else {
                ppu->sprite_list_built = 1;
                ppu->scanline_sprite_list_count = 0;
            }
        }
        draw_line_in<Lanes>(run, ppu, ctx, &owed, &known);
        if (ppu->win_rendered_line) ppu->window_line = (u8)(ppu->window_line + 1);
        if (ctx->hdma.hblank_mode) gbrt_hdma_hblank(ctx);
        ppu->ly = (u8)(ppu->ly + 1);
        ++i;
    }
    settle_line_buffers(&owed, ppu);
    window.line[count] = ppu->window_line;
    window.triggered[count] = ppu->window_triggered;
    if (entries && run.glimpse) keep_stretch(run, ppu, ctx, count, entries, window, listed);
}

#if PPU_HAVE_SHUFFLES
PPU_WIDE __attribute__((noinline)) void run_lines_wide(const WholeLines& run, GBPpu* ppu, GBContext* ctx,
                                                        const u64* entries, int count)
{
    run_lines<WideLanes>(run, ppu, ctx, entries, count);
}

PPU_512 __attribute__((noinline)) void run_lines_512(const WholeLines& run, GBPpu* ppu, GBContext* ctx,
                                                      const u64* entries, int count)
{
    run_lines<Lanes512>(run, ppu, ctx, entries, count);
}
#endif

} // namespace

void ppu_draw::draw_lines_of(const WholeLines& run, GBPpu* ppu, GBContext* ctx, const u64* entries, int count)
{
#if PPU_HAVE_SHUFFLES
    if (g_ppu_wide_lanes) {
        if (g_ppu_512_lanes)
            run_lines_512(run, ppu, ctx, entries, count);
        else
            run_lines_wide(run, ppu, ctx, entries, count);
        return;
    }
#endif
    run_lines<AnyLanes>(run, ppu, ctx, entries, count);
}

u64 ppu_line_cache_hits() { return t_line_memo_hits; }
