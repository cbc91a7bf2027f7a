// LCD controller: the line state machine, LY/LYC and STAT with its interrupt line, the VBlank
// interrupt, LCD on/off, the register file and the CGB palette memories.
//
// The controller has no clock of its own: ppu_tick is handed the cycles that passed since the
// previous catch-up and runs the mode steps that completed in them. Drawing of the visible
// dots happens in bulk at those catch-ups (ppu_render.cpp).
#include "runtime/devices/ppu.h"

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define PPU_HAVE_WIDE_CONVERSION 1
#else
#define PPU_HAVE_WIDE_CONVERSION 0
#endif

#include "runtime/devices/dmg_palettes.h"
#include "runtime/devices/ppu_draw.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_dma.h"
#include "runtime/gb_trace.h"

void (*gb_custom_snapshot)(GBContext* ctx) = nullptr;
bool g_ppu_one_oam_search = true;

namespace {

enum : u32 {
    OAM_SCAN_CYCLES = 80,
    OAM_SCAN_FIRST_LINE_CYCLES = 78,
    DRAW_CYCLES = 172,
    HBLANK_CYCLES = 204,
    HBLANK_FIRST_LINE_CGB = 196,
    HBLANK_FIRST_LINE_DMG = 197,
    LINE_CYCLES = 456,
    // A write lands this many cycles after the dot it affects first (the pixel pipeline's lag).
    DRAW_LAG = 12,
};

enum : u8 {
    LCDC_ON = 0x80,
    LCDC_OBJ_TALL = 0x04,
    IF_VBLANK = 0x01,
    IF_STAT = 0x02,
};

// floor(c * 255 / 31) for a 5-bit channel, as a multiply and shift (which the frame conversion
// also does in 16-bit lanes); the static_assert below proves it for all 32 values.
constexpr u32 expand5(u32 c) { return (c * 2106u) >> 8; }
constexpr bool expand5_exact()
{
    for (u32 c = 0; c < 32; ++c)
        if (expand5(c) != c * 255u / 31u) return false;
    return true;
}
static_assert(expand5_exact());

bool cgb_hardware(const GBContext* ctx) { return ctx && ctx->config.model == 1; }

void sync_io(GBPpu* ppu, GBContext* ctx)
{
    if (!ctx || !ctx->io) return;
    u8* io = ctx->io;
    io[IO_LCDC] = ppu->lcdc;
    io[IO_STAT] = ppu->stat;
    io[IO_SCY] = ppu->scy;
    io[IO_SCX] = ppu->scx;
    io[IO_LY] = ppu->ly;
    io[IO_LYC] = ppu->lyc;
    io[IO_DMA] = ppu->dma;
    io[IO_BGP] = ppu->bgp;
    io[IO_OBP0] = ppu->obp0;
    io[IO_OBP1] = ppu->obp1;
    io[IO_WY] = ppu->wy;
    io[IO_WX] = ppu->wx;
    io[IO_BCPS] = ppu->bgpi | 0x40;
    io[IO_OCPS] = ppu->obpi | 0x40;
    io[IO_OPRI] = ppu->opri | 0xFE;
}

// LY moves on by one; the old value stays readable for a few cycles through the bus.
void advance_line(GBPpu* ppu, GBContext* ctx)
{
    ppu->ly_prev = ppu->ly;
    ppu->ly_changed_at = ctx->cycles - ppu->mode_cycles;
    ppu->ly = (u8)(ppu->ly + 1);
}

// One 15-bit colour as an opaque ARGB word (bit 15 ignored).
u32 argb_of(u16 c)
{
    return 0xFF000000u | (expand5(c & 31) << 16) | (expand5((c >> 5) & 31) << 8) | expand5((c >> 10) & 31);
}

#if PPU_HAVE_WIDE_CONVERSION
// Sixteen pixels of convert_to_rgb's lanes: the same products in 256-bit registers. Unpacks
// interleave within each 128-bit half, so the source's quarters are loaded in the order 0 2 1 3,
// which makes the two unpacks come out as pixels 0-7 and 8-15.
__attribute__((target("avx2"))) inline void convert16(const u16* src, u32* dst)
{
    const __m256i channel = _mm256_set1_epi16(0x1F0);
    const __m256i green = _mm256_set1_epi16(0x3E0);
    const __m256i factor = _mm256_set1_epi16((short)(2106 * 16));
    const __m256i green_factor = _mm256_set1_epi16(2106 * 8);
    const __m256i alpha = _mm256_set1_epi16((short)0xFF00);
    const __m256i c = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), 0xD8);
    const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_slli_epi16(c, 4), channel), factor);
    const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(c, green), green_factor);
    const __m256i b = _mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi16(c, 6), channel), factor);
    const __m256i alpha_red = _mm256_or_si256(r, alpha);
    const __m256i green_blue = _mm256_or_si256(_mm256_slli_epi16(g, 8), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_unpacklo_epi16(green_blue, alpha_red));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 8), _mm256_unpackhi_epi16(green_blue, alpha_red));
}

// expand5 of the low five bits of a byte, for the byte's six low bits.
constexpr std::array<u8, 64> kExpandedTwice = [] {
    std::array<u8, 64> t{};
    for (u32 i = 0; i < 64; ++i) t[i] = (u8)expand5(i & 31);
    return t;
}();

// Sixteen pixels in 512-bit lanes, by table: each pixel widened to 32 bits, its three channels
// picked into the bytes they end up in (a byte's low five bits are the channel, the bits above it
// whatever lies next to the channel), and every byte looked up in expand5's 32 entries, held twice
// over in one register so that the sixth bit of the index does not matter. No multiplies, and one
// shuffle where the 256-bit form has three. (The zero-masking forms with every lane on are the
// plain instructions, whose intrinsics start from an undefined register this compiler warns of.)
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void convert16_512(const u16* src, u32* dst)
{
    const __m512i table = _mm512_loadu_si512(kExpandedTwice.data());
    // Within each 64-bit lane (two pixels, at bits 0 and 32): blue from bit 10, green from bit 5,
    // red from bit 0 for each, and anything for the alpha byte (set whole after the lookup).
    const __m512i fields = _mm512_set1_epi64((long long)0x2020252A0000050Aull);
    const __m512i alpha = _mm512_set1_epi32((int)0xFF000000u);
    const __m256i colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m512i c = _mm512_maskz_cvtepu16_epi32(0xFFFF, colours);
    const __m512i index = _mm512_maskz_multishift_epi64_epi8(~0ull, fields, c);
    _mm512_storeu_si512(dst, _mm512_or_si512(_mm512_maskz_permutexvar_epi8(~0ull, index, table), alpha));
}

// Thirty-two pixels a turn of the loop (for both lane widths a few percent faster than sixteen),
// then sixteen if they are left. The pixels before the first `Boundary`-byte boundary of `dst`
// (the lanes' width) are converted one by one, so that no store of the loop splits two cache
// lines. Returns the pixels done (all but fewer than sixteen). Inlined into each lane width's own
// function, whose processor target lets `sixteen` inline in turn.
template <u32 Boundary, void (*sixteen)(const u16*, u32*)>
__attribute__((always_inline)) inline u32 convert_in_pairs(const u16* src, u32* dst, u32 count)
{
    u32 head = (u32)((0u - (uintptr_t)dst) & (Boundary - 1)) / 4;
    if (head > count) head = count;
    for (u32 i = 0; i < head; ++i) dst[i] = argb_of(src[i]);
    src += head;
    dst += head;
    const u32 body = (count - head) & ~15u;
    const u16* const pairs_end = src + (body & ~31u);
    for (; src != pairs_end; src += 32, dst += 32) {
        sixteen(src, dst);
        sixteen(src + 16, dst + 16);
    }
    if (body & 16) sixteen(src, dst);
    return head + body;
}

__attribute__((target("avx2"))) u32 convert_wide(const u16* src, u32* dst, u32 count)
{
    return convert_in_pairs<32, convert16>(src, dst, count);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) u32 convert_512(const u16* src, u32* dst, u32 count)
{
    return convert_in_pairs<64, convert16_512>(src, dst, count);
}
#endif

} // namespace

void ppu_convert_pixels(const u16* src, u32* dst, u32 count)
{
    u32 i = 0;
#if PPU_HAVE_WIDE_CONVERSION
    if (g_ppu_wide_lanes)
        i = g_ppu_512_lanes ? convert_512(src, dst, count) : convert_wide(src, dst, count);
#endif
#if defined(__SSE2__)
    // Eight pixels at a time in 16-bit lanes: with a channel c placed at bit 4 (green: bit 5),
    // the high half of its product with 2106 x 16 (green: 2106 x 8) is c x 2106 / 256, which
    // is expand5(c).
    const __m128i channel = _mm_set1_epi16(0x1F0);
    const __m128i green = _mm_set1_epi16(0x3E0);
    const __m128i factor = _mm_set1_epi16((short)(2106 * 16));
    const __m128i green_factor = _mm_set1_epi16(2106 * 8);
    const __m128i alpha = _mm_set1_epi16((short)0xFF00);
    for (; i + 8 <= count; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i r = _mm_mulhi_epu16(_mm_and_si128(_mm_slli_epi16(c, 4), channel), factor);
        const __m128i g = _mm_mulhi_epu16(_mm_and_si128(c, green), green_factor);
        const __m128i b = _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(c, 6), channel), factor);
        const __m128i alpha_red = _mm_or_si128(r, alpha);
        const __m128i green_blue = _mm_or_si128(_mm_slli_epi16(g, 8), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(green_blue, alpha_red));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(green_blue, alpha_red));
    }
#endif
    for (; i < count; ++i) dst[i] = argb_of(src[i]);
}

// Starts at 1: the marks of a context never used (all zero) are not trusted.
std::atomic<u64> ppu_draw::g_lcd_epoch{1};

void ppu_frame_rewritten() { ppu_draw::g_lcd_epoch.fetch_add(1, std::memory_order_relaxed); }

void ppu_draw::forget_rows(GBLcdRows* rows, const GBPpu* ppu, u64 epoch)
{
    rows->ppu = ppu;
    rows->epoch = epoch;
    memset(rows->written, 0, sizeof rows->written);
    memset(rows->converted, 0xFF, sizeof rows->converted);
}

static_assert(sizeof(GBLcdRows::written) == PPU_HEIGHT * sizeof(u64));

namespace {

// The whole view converted, but for the rows whose 32-bit pixels are known to hold the colours
// their colour rows hold now (see rows_of); those converted in runs of consecutive rows. Only the
// plain view (no margins) is known by rows. A converted mark never names a row written otherwise
// than by a stored line (0), so that a row holds when its two marks are equal.
void convert_to_rgb(GBPpu* ppu, GBContext* ctx)
{
    GBLcdRows& rows = ppu_draw::rows_of(ppu, ctx);
    if (ppu->margin_left || ppu->margin_right || ppu->view_width != 160) {
        ppu_convert_pixels(ppu->color_framebuffer, ppu->rgb_framebuffer, (u32)ppu->view_width * PPU_HEIGHT);
        memset(rows.converted, 0xFF, sizeof rows.converted);
        return;
    }
    static_assert(PPU_HEIGHT % 4 == 0);
    const auto holds = [&rows](int y) { return rows.written[y] == rows.converted[y]; };
    for (int y = 0; y < PPU_HEIGHT;) {
        // Most rows hold: four at a time.
        if (y % 4 == 0 && ((rows.written[y] ^ rows.converted[y]) | (rows.written[y + 1] ^ rows.converted[y + 1]) |
                           (rows.written[y + 2] ^ rows.converted[y + 2]) |
                           (rows.written[y + 3] ^ rows.converted[y + 3])) == 0) {
            y += 4;
            continue;
        }
        if (holds(y)) {
            ++y;
            continue;
        }
        const int first = y;
        for (; y < PPU_HEIGHT && !holds(y); ++y) rows.converted[y] = rows.written[y] ? rows.written[y] : ~0ull;
        ppu_convert_pixels(ppu->color_framebuffer + first * 160, ppu->rgb_framebuffer + first * 160,
                           (u32)(y - first) * 160);
    }
}

// check_stat_interrupt, with its most common case inline: no source enabled and no trace (the
// line is low and nothing is requested).
inline void stat_check(GBPpu* ppu, GBContext* ctx, const char* reason)
{
    if (!(ppu->stat & 0x78) && !ctx->ppu_trace_file)
        ppu->stat_irq_state = 0;
    else
        check_stat_interrupt(ppu, ctx, reason);
}

// Bits set in a mask of OAM entries (popcount without a library call on the baseline target).
inline int entry_count(u64 m)
{
    m = m - ((m >> 1) & 0x5555555555555555ull);
    m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((m * 0x0101010101010101ull) >> 56);
}

// The line's sprite count and with it the lengths of its drawing period and HBlank. Returns the
// OAM entries that the line's sprite list takes from the same OAM (those whose rows cover the line
// by ppu_oam_line_mask with the sprite height), so that a list taken at once needs no search.
u64 count_line_sprites(GBPpu* ppu, const GBContext* ctx)
{
    const int height = (ppu->lcdc & LCDC_OBJ_TALL) ? 16 : 8;
    int count = 0;
    u64 listed = 0;
    if (ctx->oam) {
        // Entries with top <= LY < top + height, top = (OAM Y - 16) mod 256: in terms of
        // d = (LY + 16 - OAM Y) mod 256 that is d < height and d <= LY. Below the first lines
        // d <= LY always holds, and the count takes the list's entries.
        const int limit = height < ppu->ly + 1 ? height : ppu->ly + 1;
        listed = ppu_oam_line_mask(ctx->oam, ppu->ly, height);
        const u64 counted =
            limit == height && g_ppu_one_oam_search ? listed : ppu_oam_line_mask(ctx->oam, ppu->ly, limit);
        count = entry_count(counted);
        if (count > 10) count = 10;
    }
    ppu->scanline_sprite_count = (u8)count;
    ppu->scanline_draw_cycles = DRAW_CYCLES + (ppu->latched_scx & 7) + 6 * (u32)count;
    const int hblank = 376 - (int)ppu->scanline_draw_cycles;
    ppu->scanline_hblank_cycles = hblank > 0 ? (u32)hblank : 0;
    return listed;
}

// The sprite list taken from the entries the count found, where it is due before anything else
// runs: the line's OAM, VRAM and sprite size are those the count saw.
void list_counted_sprites(GBPpu* ppu, GBContext* ctx, u64 listed)
{
    if (g_ppu_one_oam_search && ppu->ly < 240 && !((ppu->lcdc ^ ppu->latched_lcdc) & LCDC_OBJ_TALL))
        ppu_list_line_sprites(ppu, ctx, listed);
}

// The line's registers as its drawing takes them at the end of the OAM scan.
inline void latch_registers(GBPpu* ppu)
{
    ppu->latched_lcdc = ppu->lcdc;
    ppu->latched_bgp = ppu->bgp;
    ppu->latched_obp0 = ppu->obp0;
    ppu->latched_obp1 = ppu->obp1;
    ppu->latched_wy = ppu->wy;
    ppu->latched_wx = ppu->wx;
}

// The end of the OAM scan before its STAT bookkeeping and the line's sprite count (which reads
// nothing that this changes but the latched SCX, and runs after the hook).
inline void latch_line(GBPpu* ppu, GBContext* ctx)
{
    ppu->latched_scy = ppu->scy;
    ppu->latched_scx = ppu->scx;
    if (ppu->ly == 0 && gb_custom_snapshot) gb_custom_snapshot(ctx);
    ppu_draw::begin_drawing(ppu);
    latch_registers(ppu);
}

void end_oam_scan(GBPpu* ppu, GBContext* ctx)
{
    latch_line(ppu, ctx);
    const u64 listed = count_line_sprites(ppu, ctx);
    // A catch-up that reaches the first due dot too takes the sprite list in its next step (at that
    // dot or with the whole drawing period); nothing between here and there touches OAM or VRAM.
    if ((ppu->lcdc & LCDC_ON) && ppu->mode_cycles > DRAW_LAG) list_counted_sprites(ppu, ctx, listed);
    update_stat(ppu, ctx);
    stat_check(ppu, ctx, "oam->draw");
}

// The first dot not yet due in the drawing period (the pixel pipeline lags 12 cycles).
int due_dot(const GBPpu* ppu)
{
    const u32 due = ppu->mode_cycles < DRAW_CYCLES ? ppu->mode_cycles : DRAW_CYCLES;
    return (int)due - (int)DRAW_LAG;
}

void end_drawing(GBPpu* ppu, GBContext* ctx)
{
    ppu_render_scanline(ppu, ctx);
    ppu->mode = 0;
    update_stat(ppu, ctx);
    stat_check(ppu, ctx, "draw->hblank");
    // HBlank DMA does nothing unless armed; most lines skip the call.
    if (ctx->hdma.hblank_mode) gbrt_hdma_hblank(ctx);
}

void enter_vblank(GBPpu* ppu, GBContext* ctx)
{
    ppu->mode = 1;
    if (!ppu->frame_ready) {
        gb_sgb_apply_to_frame(ctx);
        convert_to_rgb(ppu, ctx);
        ppu->frame_ready = 1;
        ctx->frame_done = 1;
    }
    ctx->io[IO_IF] |= IF_VBLANK;
}

void end_hblank(GBPpu* ppu, GBContext* ctx)
{
    ppu->lcd_first_line = 0;
    advance_line(ppu, ctx);
    if (ppu->ly < PPU_HEIGHT)
        ppu->mode = 2;
    else
        enter_vblank(ppu, ctx);
    update_stat(ppu, ctx);
    stat_check(ppu, ctx, "hblank->next");
}

void end_vblank_line(GBPpu* ppu, GBContext* ctx)
{
    advance_line(ppu, ctx);
    if (ppu->ly >= 154) {
        ppu->ly = 0;
        ppu->window_line = 0;
        ppu->window_triggered = 0;
        ppu->mode = 2;
    }
    update_stat(ppu, ctx);
    stat_check(ppu, ctx, "vblank->next");
}

// Whole VBlank lines of a long catch-up at once: a line that neither ends VBlank nor starts or
// ends the LY=LYC coincidence changes only LY and its change stamp. STAT stays as it is (mode 1,
// no coincidence), so the STAT line keeps its level and nothing is requested. The last due
// line is left to the normal step (and with it the I/O bytes and the trace).
void skip_quiet_vblank_lines(GBPpu* ppu, GBContext* ctx)
{
    if (ctx->ppu_trace_file) return;
    while (ppu->mode_cycles >= 2 * LINE_CYCLES && ppu->ly + 1 < 153 && ppu->ly != ppu->lyc &&
           ppu->ly + 1 != ppu->lyc) {
        ppu->mode_cycles -= LINE_CYCLES;
        advance_line(ppu, ctx);
    }
}

void lcd_switch_off(GBPpu* ppu, GBContext* ctx, u8 old_lcdc)
{
    ppu->ly = 0;
    ppu->frame_ready = 0;
    ppu->mode = 0;
    ppu->mode_cycles = 0;
    ppu->window_line = 0;
    ppu->window_triggered = 0;
    ppu->lcd_first_line = 0;
    update_stat(ppu, ctx);
    gbrt_note_lcd_transition(ctx, false, old_lcdc, ppu->lcdc, ppu->ly, (u8)ppu->mode);
}

void lcd_switch_on(GBPpu* ppu, GBContext* ctx, u8 old_lcdc)
{
    ppu->ly = 0;
    ppu->window_line = 0;
    ppu->window_triggered = 0;
    ppu->lcd_first_line = 1;
    ppu->mode = 2;
    ppu->mode_cycles = 0;
    ppu->frame_ready = 0;
    update_stat(ppu, ctx);
    gbrt_note_lcd_transition(ctx, true, old_lcdc, ppu->lcdc, ppu->ly, (u8)ppu->mode);
}

u8* palette_memory(GBPpu* ppu, u16 address)
{
    return address <= 0xFF69 ? ppu->bg_palette_ram : ppu->obj_palette_ram;
}

u8* palette_index(GBPpu* ppu, u16 address)
{
    return address <= 0xFF69 ? &ppu->bgpi : &ppu->obpi;
}

void write_palette_data(GBPpu* ppu, u16 address, u8 value)
{
    u8* index = palette_index(ppu, address);
    if (ppu->mode != 3) palette_memory(ppu, address)[*index & 0x3F] = value;
    if (*index & 0x80) *index = (u8)(((*index + 1) & 0x3F) | 0x80);
}

void fill_u16(u16* dst, u16 value, size_t count)
{
    for (size_t i = 0; i < count; ++i) dst[i] = value;
}

void fill_u32(u32* dst, u32 value, size_t count)
{
    for (size_t i = 0; i < count; ++i) dst[i] = value;
}

} // namespace

void update_stat(GBPpu* ppu, GBContext* ctx)
{
    const u8 old = ppu->stat;
    const u8 ly = ppu->ly;
    u8 stat = (u8)((old & 0xF8) | (ppu->mode & 3));
    if (ly == ppu->lyc) stat |= 0x04;
    if (stat != old) {
        ppu->stat_prev = old;
        ppu->stat_changed_at = ctx->cycles - ppu->mode_cycles;
        ppu->stat = stat;
    }
    // Both bytes from locals: a byte store through ctx->io could alias the record's fields.
    u8* io = ctx->io;
    io[IO_STAT] = stat;
    io[IO_LY] = ly;
}

void check_stat_interrupt(GBPpu* ppu, GBContext* ctx, const char* reason)
{
    // No source enabled and nothing to trace: the line is low and nothing is requested.
    if (!(ppu->stat & 0x78) && !ctx->ppu_trace_file) {
        ppu->stat_irq_state = 0;
        return;
    }
    static const u8 kModeCondition[4] = {0x1, 0x2, 0x4, 0x0};
    u8 conditions = kModeCondition[ppu->mode & 3];
    if (ppu->stat & 0x04) conditions |= 0x8;
    const u8 enables = (u8)((ppu->stat >> 3) & 0xF);
    const u8 active = conditions & enables;
    const u8 line = active ? 1 : 0;
    if (ctx->ppu_trace_file)
        gbrt_log_stat_irq_check(ctx, reason, ppu->ly, (u8)ppu->mode, ppu->stat, conditions, enables, active,
                                ppu->stat_irq_state, line);
    if (line && !ppu->stat_irq_state) {
        const u8 before = ctx->io[IO_IF];
        ctx->io[IO_IF] = (u8)(before | IF_STAT);
        if (ctx->ppu_trace_file)
            gbrt_log_stat_irq_request(ctx, reason, ppu->ly, (u8)ppu->mode, ppu->stat, active, before,
                                      ctx->io[IO_IF]);
    }
    ppu->stat_irq_state = line;
}

void ppu_init(GBPpu* ppu)
{
    if (!ppu) return;
    memset(ppu, 0, sizeof(*ppu));
    ppu->view_width = 160;
    ppu_reset(ppu, nullptr);
}

void ppu_reset(GBPpu* ppu, GBContext* ctx)
{
    if (!ppu) return;
    const int kind = ppu_render_kind(ctx);
    const bool boot_rom = ctx && ctx->boot_rom_mapped;
    const u8 lcdc = boot_rom ? 0x00 : 0x91;
    const u8 stat = boot_rom ? 0x00 : 0x81;
    const u8 ly = boot_rom ? 0 : 145;

    ppu->lcdc = lcdc;
    ppu->stat = stat;
    ppu->scy = ppu->scx = 0;
    ppu->ly = ly;
    ppu->lyc = 0;
    ppu->dma = cgb_hardware(ctx) ? 0x00 : 0xFF;
    ppu->bgp = 0xFC;
    ppu->obp0 = ppu->obp1 = 0xFF;
    ppu->wy = ppu->wx = 0;
    ppu->bgpi = ppu->obpi = 0xC0;
    ppu->opri = kind == PPU_KIND_CGB ? 0 : 1;
    ppu->ly_prev = ly;
    ppu->stat_prev = stat;
    ppu->ly_changed_at = 0;
    ppu->stat_changed_at = 0;
    ppu->latched_lcdc = lcdc;
    ppu->latched_scy = ppu->latched_scx = 0;
    ppu->latched_bgp = 0xFC;
    ppu->latched_obp0 = ppu->latched_obp1 = 0xFF;
    ppu->latched_wy = ppu->latched_wx = 0;
    ppu->stat_irq_state = 0;
    ppu->mode = boot_rom ? 0 : 1;
    ppu->mode_cycles = boot_rom ? 0 : 4;
    ppu->window_line = 0;
    ppu->window_triggered = 0;
    ppu->lcd_first_line = 0;
    ppu->frame_ready = 0;

    const size_t pixels = (size_t)PPU_MAX_WIDTH * PPU_HEIGHT;
    memset(ppu->framebuffer, 0, sizeof(ppu->framebuffer));
    fill_u16(ppu->color_framebuffer, kind == PPU_KIND_CGB ? 0x7FFF : 0x67DC, pixels);
    fill_u32(ppu->rgb_framebuffer, kind == PPU_KIND_CGB ? 0xFFFFFFFFu : 0xFFE0F8D0u, pixels);
    ppu_frame_rewritten();

    if (kind == PPU_KIND_CGB) {
        memset(ppu->bg_palette_ram, 0xFF, sizeof(ppu->bg_palette_ram));
        memset(ppu->obj_palette_ram, 0xFF, sizeof(ppu->obj_palette_ram));
        for (int i = 1; i < 64; i += 2) { // 0x7FFF little-endian: white
            ppu->bg_palette_ram[i] = 0x7F;
            ppu->obj_palette_ram[i] = 0x7F;
        }
    } else if (kind == PPU_KIND_COMPAT) {
        ppu_load_compatibility_palettes(ppu, ctx);
    } else {
        memset(ppu->bg_palette_ram, 0, sizeof(ppu->bg_palette_ram));
        memset(ppu->obj_palette_ram, 0, sizeof(ppu->obj_palette_ram));
    }
    sync_io(ppu, ctx);
}

bool g_ppu_whole_lines = true;

namespace {

// True when the lines from here can be run whole: nothing that runs inside a line can see or
// change the STAT bookkeeping between its steps. With no STAT source enabled the STAT line
// stays low; with no trace nothing is written per step; with the custom snapshot (line 0's OAM
// scan) left to the steps and no game hook of the margins, nothing but the drawing and HBlank
// DMA runs inside a line, and neither of them looks at STAT, LY or their I/O bytes.
bool whole_lines_allowed(const GBPpu* ppu, const GBContext* ctx)
{
    if (!g_ppu_whole_lines || (ppu->stat & 0x78) || ctx->ppu_trace_file || ppu->lcd_first_line)
        return false;
    if (gb_custom_snapshot && ppu->ly == 0)
        return false;
    const bool margins = (ppu->margin_left | ppu->margin_right) != 0;
    return !margins || (!g_gbws_hooks.game_update && !g_gbws_hooks.game_bg_tile);
}

// True when the current line, whose end is due, and the lines after it can run whole (from a
// visible line only).
bool whole_from_here(const GBPpu* ppu, const GBContext* ctx)
{
    return ppu->ly < PPU_HEIGHT && whole_lines_allowed(ppu, ctx);
}

// The rest of the current visible line (from its OAM scan, drawing period or HBlank), then whole
// lines, each ending at the next line's OAM scan or, for line 143, in VBlank, while
// whole_lines_allowed holds. The steps are those of ppu_run_due_steps, in its order, but the STAT
// byte, its change stamp, LY's change stamp and the I/O copies of STAT and LY are only written
// as the last line leaves them: each line's steps overwrite the previous ones, and nothing reads
// them in between (the frame's end, which VBlank brings, looks at the frame buffer only). The
// STAT line stays low (no source), as each step's check would find.
// Only the drawing and HBlank DMA run inside the lines, and neither changes an LCD register or
// OAM, nor reads the mode or its cycles: so every line latches the same registers (latched once
// here), the mode between the steps is seen by no one, and of the lines' sprite counts, each of
// which overwrites the one before, only the last line's is taken. No line is line 0's OAM scan
// with the custom snapshot set (whole_lines_allowed), so the hook is not called here.
void run_whole_lines(GBPpu* ppu, GBContext* ctx)
{
    const u8 stat = ppu->stat;
    u32 spent = ppu->mode_cycles;
    u8 ly = ppu->ly;
    if (ppu->mode != 2) { // the rest of a line caught up in its drawing period or HBlank
        if (ppu->mode == 3) {
            spent -= DRAW_CYCLES;
            ppu_render_scanline(ppu, ctx);
            // HBlank DMA does nothing unless armed; most lines skip the call.
            if (ctx->hdma.hblank_mode) gbrt_hdma_hblank(ctx);
        }
        spent -= HBLANK_CYCLES;
        ppu->ly = ++ly;
    }
    u32 lines = spent / LINE_CYCLES;
    if (lines > (u32)(PPU_HEIGHT - ly)) lines = PPU_HEIGHT - ly;
    if (lines) {
        spent -= lines * LINE_CYCLES;
        ppu->latched_scy = ppu->scy;
        ppu->latched_scx = ppu->scx;
        latch_registers(ppu);
        // The lines before the last take their sprite lists (as their drawing would, at its start)
        // from OAM entries found for all of them at once: every line sees the same OAM and sprite
        // height. A stretch done again as the last time needs none, and one with a record takes
        // them from it.
        u64 entries[PPU_HEIGHT];
        const bool found = g_ppu_one_oam_search && ctx->oam && lines > 1;
        const ppu_draw::WholeLines run = ppu_draw::whole_lines_from(ppu, ctx, (int)lines);
        const bool replayed = found && ppu_draw::replay_lines(run, ppu, ctx, (int)lines - 1);
        if (found && !replayed && !ppu_draw::recorded_entries(run, ppu, ctx, (int)lines - 1, entries))
            ppu_oam_line_masks(ctx->oam, ly, (int)lines - 1, (ppu->latched_lcdc & LCDC_OBJ_TALL) ? 16 : 8, entries);
        const u64* next = entries;
        if (run.table && lines > 1) {
            if (!replayed) ppu_draw::draw_lines_of(run, ppu, ctx, found ? entries : nullptr, (int)lines - 1);
            ly = ppu->ly;
            lines = 1;
        }
        for (;;) {
            ppu_draw::begin_drawing(ppu);
            if (--lines == 0)
                list_counted_sprites(ppu, ctx, count_line_sprites(ppu, ctx));
            else if (found)
                ppu_list_line_sprites(ppu, ctx, *next++);
            if (run.table)
                ppu_draw::draw_line_of(run, ppu, ctx);
            else
                ppu_render_scanline(ppu, ctx);
            if (ctx->hdma.hblank_mode) gbrt_hdma_hblank(ctx);
            ppu->ly = ++ly;
            if (!lines) break;
        }
    }
    ppu->mode_cycles = spent;
    u8 mode = 2;
    if (ly < PPU_HEIGHT) {
        ppu->mode = 2;
    } else {
        enter_vblank(ppu, ctx);
        mode = 1;
    }
    const u8 lyc = ppu->lyc;
    const u32 at = ctx->cycles - spent;
    // The HBlank that ended the last line, as its step left STAT.
    const u8 hblank = (u8)((stat & 0xF8) | (ly - 1 == lyc ? 0x04 : 0));
    ppu->ly_prev = (u8)(ly - 1);
    ppu->ly_changed_at = at;
    ppu->stat_prev = hblank;
    ppu->stat_changed_at = at;
    ppu->stat = (u8)((stat & 0xF8) | mode | (ly == lyc ? 0x04 : 0));
    ppu->stat_irq_state = 0;
    ctx->io[IO_STAT] = ppu->stat;
    ctx->io[IO_LY] = ly;
}

} // namespace

// Runs the mode steps that are complete by now (at least one catch-up's worth is due).
void ppu_run_due_steps(GBPpu* ppu, GBContext* ctx)
{
    // A step may run hooks (HBlank DMA, custom snapshot, game hooks); stop if one of them
    // switched the LCD off.
    while (ppu->lcdc & LCDC_ON) {
        switch (ppu->mode) {
        case 2: {
            const u32 length = ppu->lcd_first_line ? OAM_SCAN_FIRST_LINE_CYCLES : OAM_SCAN_CYCLES;
            if (ppu->mode_cycles < length) return;
            if (ppu->mode_cycles >= LINE_CYCLES && whole_from_here(ppu, ctx)) {
                run_whole_lines(ppu, ctx);
                break;
            }
            ppu->mode_cycles -= length;
            end_oam_scan(ppu, ctx);
            break;
        }
        case 3:
            if (ppu->mode_cycles < DRAW_CYCLES) {
                // Nothing that the dots show can change before the next LCD write (which
                // draws them first) or the end of the period, except OAM under DMA: the
                // sprite list is taken now, at the first due dot, as if they were drawn.
                if (!ppu->sprite_list_built && due_dot(ppu) > ppu->render_x) ppu_build_sprite_list(ppu, ctx);
                return;
            }
            if (ppu->mode_cycles >= DRAW_CYCLES + HBLANK_CYCLES && whole_from_here(ppu, ctx)) {
                run_whole_lines(ppu, ctx);
                break;
            }
            ppu->mode_cycles -= DRAW_CYCLES;
            end_drawing(ppu, ctx);
            break;
        case 0: {
            u32 length = HBLANK_CYCLES;
            if (ppu->lcd_first_line) length = cgb_hardware(ctx) ? HBLANK_FIRST_LINE_CGB : HBLANK_FIRST_LINE_DMG;
            if (ppu->mode_cycles < length) return;
            if (whole_from_here(ppu, ctx)) { // never on the short first line
                run_whole_lines(ppu, ctx);
                break;
            }
            ppu->mode_cycles -= length;
            end_hblank(ppu, ctx);
            break;
        }
        case 1:
            if (ppu->mode_cycles < LINE_CYCLES) return;
            skip_quiet_vblank_lines(ppu, ctx);
            ppu->mode_cycles -= LINE_CYCLES;
            end_vblank_line(ppu, ctx);
            break;
        default: // only a damaged record gets here; leave it untouched
            return;
        }
    }
}

static_assert(kPpuQuietCycles[0][0] == HBLANK_FIRST_LINE_CGB && kPpuQuietCycles[0][1] == HBLANK_FIRST_LINE_CGB);
static_assert(kPpuQuietCycles[1][0] == LINE_CYCLES && kPpuQuietCycles[1][1] == LINE_CYCLES);
static_assert(kPpuQuietCycles[2][0] == OAM_SCAN_FIRST_LINE_CYCLES &&
              kPpuQuietCycles[2][1] == OAM_SCAN_FIRST_LINE_CYCLES);
static_assert(kPpuQuietCycles[3][0] == DRAW_LAG + 1 && kPpuQuietCycles[3][1] == DRAW_CYCLES);
static_assert(LCDC_ON == 0x80);

void ppu_tick(GBPpu* ppu, GBContext* ctx, u32 cycles)
{
    if (!ppu_catch_up_quietly(ppu, cycles)) ppu_run_due_steps(ppu, ctx);
}

namespace {

// The current line's OAM scan and HBlank lengths (the short first line's after the LCD is switched
// on) and the cycles spent in the current mode, for the distances ahead.
struct LineAhead {
    u32 oam, hblank, spent;
    u32 rest(u32 length) const { return length > spent ? length - spent : 0u; }
};

LineAhead line_ahead(const GBPpu* ppu, const GBContext* ctx)
{
    LineAhead line = {OAM_SCAN_CYCLES, HBLANK_CYCLES, ppu->mode_cycles};
    if (ppu->lcd_first_line) {
        line.oam = OAM_SCAN_FIRST_LINE_CYCLES;
        line.hblank = cgb_hardware(ctx) ? HBLANK_FIRST_LINE_CGB : HBLANK_FIRST_LINE_DMG;
    }
    return line;
}

} // namespace

// Walks the mode steps ahead without running them, keeping only what decides the requests:
// the mode, the line, the first-line lengths and the STAT line's state. Mode 3 raises no
// condition, and the drawing in between touches none of these.
u32 ppu_cycles_to_interrupt(const GBPpu* ppu, const GBContext* ctx, u32 limit)
{
    if (!(ppu->lcdc & LCDC_ON) || ppu->mode > 3) return limit;
    static const u8 kModeCondition[4] = {0x1, 0x2, 0x4, 0x0};
    const u8 enables = (u8)((ppu->stat >> 3) & 0xF);
    if (!enables) {
        // No STAT source: the next request is VBlank's, at the end of line 143.
        const LineAhead line = line_ahead(ppu, ctx);
        u64 ahead;
        switch (ppu->mode) {
        case 2: ahead = line.rest(line.oam) + DRAW_CYCLES + line.hblank; break;
        case 3: ahead = line.rest(DRAW_CYCLES) + line.hblank; break;
        case 0: ahead = line.rest(line.hblank); break;
        default: ahead = line.rest(LINE_CYCLES) + (u64)(153 - (ppu->ly < 153 ? ppu->ly : 153)) * LINE_CYCLES; break;
        }
        if (ppu->mode == 1)
            ahead += (u64)PPU_HEIGHT * LINE_CYCLES;
        else if (ppu->ly < PPU_HEIGHT - 1)
            ahead += (u64)(PPU_HEIGHT - 1 - ppu->ly) * LINE_CYCLES;
        return ahead < limit ? (u32)ahead : limit;
    }
    const bool cgb = cgb_hardware(ctx);
    u32 mode = ppu->mode;
    u32 spent = ppu->mode_cycles;
    int ly = ppu->ly;
    bool first_line = ppu->lcd_first_line != 0;
    bool line_high = ppu->stat_irq_state != 0;
    u32 ahead = 0;
    for (;;) {
        u32 length = LINE_CYCLES;
        switch (mode) {
        case 2: length = first_line ? OAM_SCAN_FIRST_LINE_CYCLES : OAM_SCAN_CYCLES; break;
        case 3: length = DRAW_CYCLES; break;
        case 0: length = first_line ? (cgb ? HBLANK_FIRST_LINE_CGB : HBLANK_FIRST_LINE_DMG) : HBLANK_CYCLES; break;
        default: break;
        }
        ahead += length > spent ? length - spent : 0;
        spent = 0;
        if (ahead >= limit) return limit;
        switch (mode) {
        case 2: mode = 3; break;
        case 3: mode = 0; break;
        case 0:
            first_line = false;
            if (++ly >= PPU_HEIGHT) return ahead; // VBlank: its request, and the frame's end
            mode = 2;
            break;
        default:
            if (++ly >= 154) {
                ly = 0;
                mode = 2;
            }
            break;
        }
        u8 conditions = kModeCondition[mode];
        if (ly == ppu->lyc) conditions |= 0x8;
        const bool high = (conditions & enables) != 0;
        if (high && !line_high) return ahead;
        line_high = high;
    }
}

u32 ppu_cycles_to_hblank(const GBPpu* ppu, const GBContext* ctx, u32 limit)
{
    if (!(ppu->lcdc & LCDC_ON) || ppu->mode > 3) return limit;
    const LineAhead line = line_ahead(ppu, ctx);
    // The next line's OAM scan and drawing follow the current HBlank, or VBlank's lines after line
    // 143's.
    const u64 next_line = OAM_SCAN_CYCLES + DRAW_CYCLES;
    u64 ahead;
    switch (ppu->mode) {
    case 3: ahead = line.rest(DRAW_CYCLES); break;
    case 2: ahead = line.rest(line.oam) + DRAW_CYCLES; break;
    case 0: ahead = line.rest(line.hblank) + (ppu->ly + 1 < PPU_HEIGHT ? 0 : 10u * LINE_CYCLES) + next_line; break;
    default:
        ahead = line.rest(LINE_CYCLES) + (u64)(153 - (ppu->ly < 153 ? ppu->ly : 153)) * LINE_CYCLES + next_line;
        break;
    }
    return ahead < limit ? (u32)ahead : limit;
}

u8 ppu_read_register(GBPpu* ppu, u16 address)
{
    switch (address) {
    case 0xFF40: return ppu->lcdc;
    case 0xFF41: return ppu->stat | 0x80;
    case 0xFF42: return ppu->scy;
    case 0xFF43: return ppu->scx;
    case 0xFF44: return ppu->ly;
    case 0xFF45: return ppu->lyc;
    case 0xFF46: return ppu->dma;
    case 0xFF47: return ppu->bgp;
    case 0xFF48: return ppu->obp0;
    case 0xFF49: return ppu->obp1;
    case 0xFF4A: return ppu->wy;
    case 0xFF4B: return ppu->wx;
    case 0xFF68: return ppu->bgpi | 0x40;
    case 0xFF6A: return ppu->obpi | 0x40;
    case 0xFF69:
    case 0xFF6B:
        if (ppu->mode == 3) return 0xFF;
        return palette_memory(ppu, address)[*palette_index(ppu, address) & 0x3F];
    default: return 0xFF;
    }
}

void ppu_draw_due_dots(GBPpu* ppu, GBContext* ctx)
{
    if (!ppu || ppu->mode != 3 || !(ppu->lcdc & LCDC_ON)) return;
    const int target = due_dot(ppu);
    if (target > ppu->render_x) render_segment(ppu, ctx, target);
}

void ppu_write_register(GBPpu* ppu, GBContext* ctx, u16 address, u8 value)
{
    // The dots before the write keep the old value.
    ppu_draw_due_dots(ppu, ctx);
    const u8 before = ppu_read_register(ppu, address);
    switch (address) {
    case 0xFF40: {
        const u8 old = ppu->lcdc;
        ppu->lcdc = value;
        if ((old ^ value) & LCDC_ON) {
            if (value & LCDC_ON)
                lcd_switch_on(ppu, ctx, old);
            else
                lcd_switch_off(ppu, ctx, old);
        }
        break;
    }
    case 0xFF41:
        ppu->stat = (u8)((value & 0x78) | (ppu->stat & 0x07));
        if (ppu->lcdc & LCDC_ON) {
            update_stat(ppu, ctx);
            check_stat_interrupt(ppu, ctx, "stat-write");
        }
        break;
    case 0xFF42: ppu->scy = value; break;
    case 0xFF43: ppu->scx = value; break;
    case 0xFF45:
        ppu->lyc = value;
        if (ppu->lcdc & LCDC_ON) {
            update_stat(ppu, ctx);
            check_stat_interrupt(ppu, ctx, "lyc-write");
        }
        break;
    case 0xFF46: ppu->dma = value; break;
    case 0xFF47: ppu->bgp = value; break;
    case 0xFF48: ppu->obp0 = value; break;
    case 0xFF49: ppu->obp1 = value; break;
    case 0xFF4A: ppu->wy = value; break;
    case 0xFF4B: ppu->wx = value; break;
    case 0xFF68: ppu->bgpi = value & 0xBF; break;
    case 0xFF6A: ppu->obpi = value & 0xBF; break;
    case 0xFF69:
    case 0xFF6B: write_palette_data(ppu, address, value); break;
    default: break; // 0xFF44 and everything else: read-only or not ours
    }

    u8* io = ctx->io;
    if (address >= 0xFF40 && address <= 0xFF4B)
        io[address - 0xFF00] = ppu_read_register(ppu, address);
    else if (address == 0xFF68 || address == 0xFF69)
        io[IO_BCPS] = ppu->bgpi | 0x40;
    else if (address == 0xFF6A || address == 0xFF6B)
        io[IO_OCPS] = ppu->obpi | 0x40;
    if (ctx->ppu_trace_file)
        gbrt_log_ppu_register_write(ctx, address, before, ppu_read_register(ppu, address), ppu->ly, (u8)ppu->mode);
}

void ppu_clear_frame_ready(GBPpu* ppu)
{
    if (ppu) ppu->frame_ready = 0;
}

u32* ppu_get_framebuffer(GBPpu* ppu)
{
    return ppu ? ppu->rgb_framebuffer : nullptr;
}

bool ppu_state_valid(const GBPpu* ppu)
{
    if (!ppu) return false;
    if (ppu->mode > 3 || ppu->ly > 153) return false;
    // A line is scanned, drawn or in HBlank only on the visible lines (the drawing indexes its
    // line tables with LY).
    if (ppu->mode != 1 && ppu->ly >= PPU_HEIGHT) return false;
    if (ppu->margin_left < 0 || ppu->margin_left > PPU_MAX_MARGIN) return false;
    if (ppu->margin_right < 0 || ppu->margin_right > PPU_MAX_MARGIN) return false;
    if (ppu->view_width != 160 + ppu->margin_left + ppu->margin_right) return false;
    if (ppu->scanline_sprite_list_count < 0 || ppu->scanline_sprite_list_count > 10) return false;
    if (ppu->scanline_sprite_count > 10) return false;
    if (ppu->render_x < 0 || ppu->render_x > 160) return false;
    // The next catch-up works off every cycle counted toward the current mode, one mode step
    // at a time; a count far beyond a frame's worth would stall the machine for seconds.
    if (ppu->mode_cycles > GB_FRAME_CYCLES) return false;
    return true;
}
