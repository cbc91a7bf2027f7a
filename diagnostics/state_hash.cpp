// The machine-state hash. Every field is fed at its own width, low byte first, so the value
// does not depend on the record layout or its padding.
#include "diagnostics/state_hash.h"

#include <cstring>

#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"

namespace {

// Running FNV-1a state. Each hash function below that uses it starts a fresh one, so the
// sub-hashes do not influence each other, and a part that feeds nothing yields the plain seed. The
// order of the feed calls is part of the value: moving, adding or widening a field changes its
// sub-hash and the total.
struct Fnv {
    u64 h = GB_COSIM_FNV_SEED;
    void byte(u8 b) { h = (h ^ b) * GB_COSIM_FNV_PRIME; }
    // Low byte first by shifting, not by copying memory, so the host's byte order plays no part:
    // 0x1234 feeds 0x34, then 0x12.
    void u16le(u16 v)
    {
        byte((u8)v);
        byte((u8)(v >> 8));
    }
    void u32le(u32 v)
    {
        for (int i = 0; i < 4; i++)
            byte((u8)(v >> (8 * i)));
    }
    void u64le(u64 v)
    {
        for (int i = 0; i < 8; i++)
            byte((u8)(v >> (8 * i)));
    }
    void block(const u8* p, size_t n) { h = gb_cosim_fnv_bytes(h, p, n); }
};

// Flags are normalised before hashing, so a flag stored as 1 and one stored as 2 hash alike. Z and
// C set give 0x80 | 0x10 = 0x90.
u8 flags_byte(const GBContext* ctx)
{
    return (u8)((ctx->f_z ? 0x80 : 0) | (ctx->f_n ? 0x40 : 0) | (ctx->f_h ? 0x20 : 0) | (ctx->f_c ? 0x10 : 0));
}

u64 hash_cpu(const GBContext* ctx)
{
    Fnv f;
    // A braced list needs one common element type, so a field of another width cannot join it and
    // gets its own call, as sp does below.
    for (u8 r : {ctx->a, ctx->b, ctx->c, ctx->d, ctx->e, ctx->h, ctx->l})
        f.byte(r);
    f.u16le(ctx->sp);
    f.byte(flags_byte(ctx));
    for (u8 s : {ctx->ime, ctx->ime_pending, ctx->halted, ctx->stopped, ctx->stop_mode_active, ctx->halt_bug,
                 ctx->cgb_double_speed})
        f.byte(s);
    return f.h;
}

u64 hash_timer(const GBContext* ctx)
{
    Fnv f;
    f.u16le(ctx->div_counter);
    f.byte(ctx->tima_reload_pending);
    return f.h;
}

u64 hash_dma(const GBContext* ctx)
{
    Fnv f;
    const GBOamDma& d = ctx->dma;
    for (u8 b : {d.active, d.pending, d.source_high, d.progress})
        f.byte(b);
    f.u16le(d.cycles_remaining);
    f.byte(d.start_delay);
    const GBHdma& h = ctx->hdma;
    f.u16le(h.source);
    f.u16le(h.dest);
    for (u8 b : {h.blocks_remaining, h.active, h.hblank_mode})
        f.byte(b);
    return f.h;
}

u64 hash_serial(const GBContext* ctx)
{
    Fnv f;
    // The cast keeps the bit pattern, so a value of -1 would feed four 0xFF bytes.
    f.u32le((u32)ctx->serial_cycles_remaining);
    const GBSerialTransfer& s = ctx->serial_transfer;
    f.byte(s.active);
    f.byte(s.fast_clock);
    f.u32le(s.cycles_remaining);
    for (u8 b : {s.deferred, s.slave_armed, s.slave_outgoing})
        f.byte(b);
    return f.h;
}

u64 hash_mbc(const GBContext* ctx)
{
    Fnv f;
    f.u16le(ctx->rom_bank);
    for (u8 b : {ctx->ram_bank, ctx->wram_bank, ctx->vram_bank, ctx->mbc_type, ctx->ram_enabled, ctx->mbc_mode,
                 ctx->rom_bank_upper, ctx->rtc_mode, ctx->rtc_reg})
        f.byte(b);
    const GBRtc& r = ctx->rtc;
    for (u8 b : {r.s, r.m, r.h, r.dl, r.dh, r.latched_s, r.latched_m, r.latched_h, r.latched_dl, r.latched_dh,
                 r.latch_state})
        f.byte(b);
    f.u64le(r.last_time);
    f.byte(r.active);
    return f.h;
}

// A line-sprite entry holds its OAM index and x position as little-endian 32-bit values,
// then six bytes; fed field by field, that is its first 14 bytes in order.
void hash_sprite(Fnv& f, const GBPpuSprite& s) { f.block(s.bytes, 14); }

u64 hash_ppu(const GBContext* ctx)
{
    Fnv f;
    const GBPpu* p = ctx->ppu;
    // Without a PPU the result is the bare seed, so two contexts that both lack one agree here.
    if (!p)
        return f.h;
    for (u8 b : {p->lcdc, p->stat, p->scy, p->scx, p->ly, p->lyc, p->dma, p->bgp, p->obp0, p->obp1, p->wy, p->wx,
                 p->bgpi, p->obpi, p->opri})
        f.byte(b);
    for (u8 b : {p->latched_lcdc, p->latched_scy, p->latched_scx, p->latched_bgp, p->latched_obp0, p->latched_obp1,
                 p->latched_wy, p->latched_wx, p->stat_irq_state})
        f.byte(b);
    f.u32le(p->mode);
    f.u32le(p->mode_cycles);
    f.byte(p->window_line);
    f.byte(p->window_triggered);
    f.u32le(p->scanline_draw_cycles);
    f.u32le(p->scanline_hblank_cycles);
    f.byte(p->scanline_sprite_count);
    f.u32le((u32)p->render_x);
    f.byte(p->win_rendered_line);
    // The sizeof feeds below rely on these members being arrays; turned into pointers, they would
    // feed only as many bytes as a pointer has.
    f.block(p->line_bg_color, sizeof p->line_bg_color);
    f.block(p->line_bg_priority, sizeof p->line_bg_priority);
    // Every slot of the list is fed, also those past scanline_sprite_list_count, so leftovers in
    // unused slots count as a difference.
    for (const GBPpuSprite& s : p->scanline_sprite_list)
        hash_sprite(f, s);
    f.u32le((u32)p->scanline_sprite_list_count);
    f.byte(p->sprite_list_built);
    f.block(p->bg_palette_ram, sizeof p->bg_palette_ram);
    f.block(p->obj_palette_ram, sizeof p->obj_palette_ram);
    return f.h;
}

// An absent or empty block gives the seed, the same value hash_large_blocks reaches for it.
// gb_cosim_state_hash_pair mixes both routes, so the two must keep agreeing.
u64 hash_block(const u8* block, u64 size)
{
    if (!block || size == 0)
        return GB_COSIM_FNV_SEED;
    return gb_cosim_fnv_bytes(GB_COSIM_FNV_SEED, block, (size_t)size);
}

// The cycle counter has a sub-hash of its own, so machines that differ only in elapsed cycles
// differ in "clock" and the total alone.
u64 hash_clock(const GBContext* ctx)
{
    Fnv f;
    f.u32le(ctx->cycles);
    return f.h;
}

} // namespace

// Feeding a block in pieces gives the same value as feeding it whole, as long as the returned h is
// passed on. fnv_two and the split work RAM depend on that. With size 0, data is not read and h
// comes back unchanged.
u64 gb_cosim_fnv_bytes(u64 h, const void* data, size_t size)
{
    const u8* p = (const u8*)data;
    for (size_t i = 0; i < size; i++)
        h = (h ^ p[i]) * GB_COSIM_FNV_PRIME;
    return h;
}

namespace {

// Two FNV-1a chains fed side by side: each byte waits for the multiply of the byte before it,
// so one chain leaves the multiplier idle most of the time and two chains cost about as
// much as one.
void fnv_two(u64* hx, const u8* x, size_t nx, u64* hy, const u8* y, size_t ny)
{
    // Local copies let both chains stay in registers: x and y are byte pointers, which may alias
    // *hx and *hy, so working through those would force memory accesses for each byte.
    u64 a = *hx, b = *hy;
    // Only the common length runs side by side; the longer block's tail is finished alone. With nx
    // = 5 and ny = 3, the loop feeds three bytes of each and the last two of x follow.
    size_t both = nx < ny ? nx : ny;
    for (size_t i = 0; i < both; i++) {
        a = (a ^ x[i]) * GB_COSIM_FNV_PRIME;
        b = (b ^ y[i]) * GB_COSIM_FNV_PRIME;
    }
    *hx = nx > both ? gb_cosim_fnv_bytes(a, x + both, nx - both) : a;
    *hy = ny > both ? gb_cosim_fnv_bytes(b, y + both, ny - both) : b;
}

// A memory block as hashed: absent or empty blocks count as nothing to feed.
struct Block {
    const u8* p;
    size_t n;
};

// Makes pointer and length agree: either both are set or both are zero, so the code below can use
// n without testing p.
Block block_of(const u8* p, u64 size) { return p && size ? Block{p, (size_t)size} : Block{nullptr, 0}; }

// The work RAM, video RAM and cartridge RAM sub-hashes: work RAM in one chain, video RAM and
// then cartridge RAM in the other.
void hash_large_blocks(const GBContext* ctx, GBCosimHashes* s)
{
    Block w = block_of(ctx->wram, GB_WRAM_SIZE);
    Block v = block_of(ctx->vram, GB_VRAM_SIZE);
    Block e = block_of(ctx->eram, ctx->eram_size);
    u64 hw = GB_COSIM_FNV_SEED, hv = GB_COSIM_FNV_SEED, he = GB_COSIM_FNV_SEED;
    // Work RAM is cut where video RAM ends. With 300 and 100 bytes, the first call pairs 100 with
    // 100 and the second pairs the remaining 200 with cartridge RAM.
    size_t split = w.n < v.n ? w.n : v.n;
    fnv_two(&hw, w.p, split, &hv, v.p, v.n);
    // hw carries on from the first call, so the cut does not show in the result. An absent work
    // RAM has n = 0 and therefore split = 0, which leaves only cartridge RAM to feed.
    fnv_two(&hw, w.p ? w.p + split : nullptr, w.n - split, &he, e.p, e.n);
    s->h[7] = hw;
    s->h[8] = hv;
    s->h[12] = he;
}

// Fills eleven slots; 7, 8 and 12 stay unset until the large blocks are done, and fold must not
// run before that. Slot numbers have to match the table in gb_cosim_subhash_name.
void hash_small_parts(const GBContext* ctx, GBCosimHashes* s)
{
    s->h[0] = hash_cpu(ctx);
    s->h[1] = hash_timer(ctx);
    s->h[2] = hash_dma(ctx);
    s->h[3] = hash_serial(ctx);
    s->h[4] = hash_mbc(ctx);
    s->h[5] = hash_ppu(ctx);
    s->h[6] = ctx->apu ? gb_audio_cosim_hash(ctx->apu) : GB_COSIM_FNV_SEED;
    s->h[9] = hash_block(ctx->oam, GB_OAM_SIZE);
    s->h[10] = hash_block(ctx->hram, GB_HRAM_SIZE);
    s->h[11] = hash_block(ctx->io, GB_IO_SIZE);
    s->h[13] = hash_clock(ctx);
}

// Hashes the fourteen sub-hashes as 8 bytes each, 112 bytes in all, so equal values in swapped
// slots still change the total.
u64 fold(const GBCosimHashes& s)
{
    Fnv total;
    for (u64 v : s.h)
        total.u64le(v);
    return total.h;
}

// Takes one size for both blocks, so the caller compares the sizes first. An absent block equals
// an empty one, as in hash_block.
bool same_block(const u8* x, const u8* y, u64 size)
{
    if (!x || !y || size == 0)
        return (!x || size == 0) && (!y || size == 0);
    return memcmp(x, y, (size_t)size) == 0;
}

} // namespace

u64 gb_cosim_state_hash(const GBContext* ctx, GBCosimHashes* hashes)
{
    GBCosimHashes s;
    hash_small_parts(ctx, &s);
    hash_large_blocks(ctx, &s);
    if (hashes)
        *hashes = s;
    return fold(s);
}

// A is hashed in full, B only in its small parts; B's three large blocks are first compared with
// A's. ha and hb may be null, total_b may not.
u64 gb_cosim_state_hash_pair(const GBContext* a, const GBContext* b, GBCosimHashes* ha, GBCosimHashes* hb,
                             u64* total_b)
{
    GBCosimHashes sa, sb;
    hash_small_parts(a, &sa);
    hash_large_blocks(a, &sa);
    hash_small_parts(b, &sb);
    // A block of B that holds the same bytes as A's has A's sub-hash; only blocks that differ
    // are fed again.
    const struct {
        int index;
        const u8* x;
        const u8* y;
        u64 nx, ny;
    } blocks[] = {
        {7, a->wram, b->wram, GB_WRAM_SIZE, GB_WRAM_SIZE},
        {8, a->vram, b->vram, GB_VRAM_SIZE, GB_VRAM_SIZE},
        {12, a->eram, b->eram, a->eram_size, b->eram_size},
    };
    // Fills the slots hash_small_parts left unset in sb. Cartridge RAM sizes can differ between
    // the machines, and then B's block is hashed without a comparison.
    for (const auto& blk : blocks) {
        if (blk.nx == blk.ny && same_block(blk.x, blk.y, blk.nx))
            sb.h[blk.index] = sa.h[blk.index];
        else
            sb.h[blk.index] = hash_block(blk.y, blk.ny);
    }
    if (ha)
        *ha = sa;
    if (hb)
        *hb = sb;
    *total_b = fold(sb);
    return fold(sa);
}

u64 gb_cosim_subhash_by_index(const GBCosimHashes* hashes, int index)
{
    if (!hashes || index < 0 || index >= GB_COSIM_SUBHASHES)
        return 0;
    return hashes->h[index];
}

const char* gb_cosim_subhash_name(int index)
{
    // Indexed like GBCosimHashes::h, so a new area needs its name at the same position as its
    // slot.
    static const char* const names[GB_COSIM_SUBHASHES] = {"cpu", "timer", "dma",  "serial", "mbc", "ppu",
                                                          "apu", "wram",  "vram", "oam",    "hram", "io",
                                                          "eram", "clock"};
    if (index < 0 || index >= GB_COSIM_SUBHASHES)
        return "?";
    return names[index];
}

const char* const* gb_body_active(void) { return nullptr; }
