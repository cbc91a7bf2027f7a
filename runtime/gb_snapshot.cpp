// Snapshot blobs and save-state files.
//
// A restore validates everything first (header, length, inflated body and its CRC, the core
// block and every device block, each checked in a scratch copy) and only then changes the
// machine, so a refused blob leaves the machine exactly as it was.
#include "runtime/gb_snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "runtime/devices/audio.h"
#include "runtime/devices/ir.h"
#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_file_read.h"
#include "runtime/gb_rewind.h"
#include "runtime/gb_snapshot_deflate.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "blocks are stored in the machine's own byte order");

const GBStateExtension* state_extension = nullptr;
void (*gb_custom_reset)(GBContext* ctx) = nullptr;

typedef std::vector<u8> Bytes;

static const u8 kMagic[8] = {'G', 'B', 'R', 'B', 'E', 0x0D, 0x0A, 0x00};

static void put32(u8* p, u32 v) { memcpy(p, &v, 4); }
static u32 get32(const u8* p)
{
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

// ---------------------------------------------------------------------------------------
// Build identifier: blobs are tied to the compiler that built the program.

#if defined(__clang__)
#define GB_COMPILER_TEXT "clang " __VERSION__
#else
#define GB_COMPILER_TEXT "gcc " __VERSION__
#endif

static u32 build_id(void)
{
    static u32 id = 0;
    static bool known = false;
    if (!known) {
        char text[96] = {};
        strncpy(text, GB_COMPILER_TEXT, sizeof text - 1);
        id = (u32)crc32(0L, (const Bytef*)text, sizeof text) ^ 0x08000000u;
        known = true;
    }
    return id;
}

// ---------------------------------------------------------------------------------------
// Core block: each field's place in the block and in the context. The widths must agree; the
// table is checked at compile time. Bytes no field covers are written as zero.

struct CoreField {
    u16 at;       // offset in the core block
    u8 width;     // bytes in the block
    u16 ctx_at;   // offset in GBContext
    u8 ctx_width; // bytes of the context member
};

#define CF(at, width, member) \
    CoreField{at, width, (u16)__builtin_offsetof(GBContext, member), (u8)sizeof(((GBContext*)nullptr)->member)}

static constexpr CoreField kCoreFields[] = {
    CF(0, 1, f), CF(1, 1, a), CF(2, 1, c), CF(3, 1, b), CF(4, 1, e), CF(5, 1, d), CF(6, 1, l), CF(7, 1, h),
    CF(8, 2, sp), CF(10, 2, pc),
    CF(12, 1, f_z), CF(13, 1, f_n), CF(14, 1, f_h), CF(15, 1, f_c),
    CF(16, 1, ime), CF(17, 1, ime_pending), CF(18, 1, halted), CF(19, 1, stopped),
    CF(20, 1, stop_mode_active), CF(21, 1, halt_bug), CF(22, 1, cgb_double_speed), CF(23, 1, boot_rom_mapped),
    CF(24, 4, serial_cycles_remaining), CF(28, 1, eram_dirty), CF(32, 4, eram_dirty_frame),
    CF(36, 16, config), CF(52, 64, save_id),
    CF(116, 2, rom_bank), CF(118, 1, ram_bank), CF(119, 1, wram_bank), CF(120, 1, vram_bank),
    CF(121, 1, mbc_type), CF(122, 1, ram_enabled), CF(123, 1, mbc_mode), CF(124, 1, rom_bank_upper),
    CF(125, 1, rtc_mode), CF(126, 1, rtc_reg), CF(127, 1, last_joypad),
    CF(128, 2, div_counter), CF(130, 1, tima_reload_pending),
    CF(132, 1, dma.active), CF(133, 1, dma.pending), CF(134, 1, dma.source_high), CF(135, 1, dma.progress),
    CF(136, 2, dma.cycles_remaining), CF(138, 1, dma.start_delay),
    CF(140, 2, hdma.source), CF(142, 2, hdma.dest), CF(144, 1, hdma.blocks_remaining), CF(145, 1, hdma.active),
    CF(146, 1, hdma.hblank_mode),
    CF(148, 1, serial_transfer.active), CF(149, 1, serial_transfer.fast_clock),
    CF(152, 4, serial_transfer.cycles_remaining),
    CF(156, 1, serial_transfer.deferred), CF(157, 1, serial_transfer.slave_armed),
    CF(158, 1, serial_transfer.slave_outgoing),
    CF(160, 1, rtc.s), CF(161, 1, rtc.m), CF(162, 1, rtc.h), CF(163, 1, rtc.dl), CF(164, 1, rtc.dh),
    CF(165, 1, rtc.latched_s), CF(166, 1, rtc.latched_m), CF(167, 1, rtc.latched_h),
    CF(168, 1, rtc.latched_dl), CF(169, 1, rtc.latched_dh), CF(170, 1, rtc.latch_state),
    CF(176, 8, rtc.last_time), CF(184, 1, rtc.active),
    CF(192, 4, cycles), CF(196, 4, frame_cycles), CF(200, 4, last_sync_cycles), CF(204, 4, run_budget),
    CF(208, 4, run_budget_start), CF(212, 1, frame_done), CF(213, 1, lcd_off),
    CF(216, 4, lcd_off_start_cycles), CF(220, 4, lcd_off_start_frame_cycles),
    CF(224, 4, frame_lcd_off_cycles), CF(228, 4, frame_lcd_transitions),
    CF(232, 4, frame_lcd_spans), CF(236, 4, last_lcd_off_span),
    CF(240, 8, total_lcd_off_cycles), CF(248, 8, total_lcd_transitions), CF(256, 8, total_lcd_spans),
    CF(264, 8, frame_count),
};
#undef CF

static constexpr bool core_table_consistent()
{
    u32 end = 0;
    for (const CoreField& f : kCoreFields) {
        if (f.width != f.ctx_width || f.at < end)
            return false;
        end = f.at + f.width;
    }
    return end == GB_SNAPSHOT_CORE_SIZE;
}
static_assert(core_table_consistent(), "core block fields must match the context and not overlap");
static_assert(sizeof(GBConfig) == 16);

enum { CORE_BOOT_ROM_MAPPED = 23, CORE_CONFIG_MODEL = 36, CORE_CONFIG_COMPAT = 40, CORE_SAVE_ID = 52,
       CORE_WRAM_BANK = 119, CORE_VRAM_BANK = 120, CORE_DMA_PROGRESS = 135, CORE_RTC_LAST_TIME = 176,
       CORE_CYCLES = 192, CORE_LAST_SYNC = 200 };

void gbrt_save_core_state(const GBContext* ctx, u8 core[GB_SNAPSHOT_CORE_SIZE])
{
    memset(core, 0, GB_SNAPSHOT_CORE_SIZE);
    const u8* base = (const u8*)ctx;
    for (const CoreField& f : kCoreFields)
        memcpy(core + f.at, base + f.ctx_at, f.width);
}

void gbrt_restore_core_state(GBContext* ctx, const u8 core[GB_SNAPSHOT_CORE_SIZE])
{
    u8* base = (u8*)ctx;
    for (const CoreField& f : kCoreFields)
        memcpy(base + f.ctx_at, core + f.at, f.width);
    gb_map_cart_ram(ctx);
    ctx->carried_slack = 0;
    ctx->lcd_quiet_known = 0;
}

// The core block's own rules, and its agreement with the machine it is loaded into.
static bool core_block_acceptable(const GBContext* ctx, const u8* core)
{
    if (memcmp(core + CORE_SAVE_ID, ctx->save_id, sizeof ctx->save_id) != 0)
        return false;
    u8 mapped = core[CORE_BOOT_ROM_MAPPED];
    if (mapped > 1 || (mapped == 1 && !(ctx->boot_rom && ctx->boot_rom_size)))
        return false;
    if (core[CORE_DMA_PROGRESS] > 160 || core[CORE_WRAM_BANK] > 7 || core[CORE_VRAM_BANK] > 1)
        return false;
    // The model travels twice (header and configuration record); both must name this machine,
    // and only a CGB machine can be in compatibility mode.
    u32 model = get32(core + CORE_CONFIG_MODEL);
    if (model != ctx->config.model || (model != 1 && core[CORE_CONFIG_COMPAT] != 0))
        return false;
    // The clock's cycles toward its next second stay below one second's worth (the tick and
    // the clock file keep them there); a larger count would make the clock count off every
    // second it holds, one at a time, in a single tick.
    u64 clock_cycles;
    memcpy(&clock_cycles, core + CORE_RTC_LAST_TIME, 8);
    if (clock_cycles >= GB_CPU_HZ)
        return false;
    // The LCD controller is caught up after every step and at least every 256 cycles; a state
    // far behind would make the next catch-up draw thousands of frames at once.
    u32 behind = get32(core + CORE_CYCLES) - get32(core + CORE_LAST_SYNC);
    return behind <= GB_FRAME_CYCLES;
}

// ---------------------------------------------------------------------------------------
// Header

static u32 ppu_block_size(const GBContext* ctx) { return ctx->ppu ? (u32)sizeof(GBPpu) : 0; }
static u32 audio_block_size(const GBContext* ctx) { return ctx->apu ? gb_audio_state_size() : 0; }
static u32 sgb_block_size(const GBContext* ctx) { return ctx->sgb ? (u32)gb_sgb_state_size() : 0; }
static u32 ir_block_size(const GBContext* ctx) { return ctx->ir ? (u32)gb_ir_state_size() : 0; }

bool state_header(const GBContext* ctx, u8 header[GB_SNAPSHOT_HEADER_SIZE])
{
    if (!ctx || !header)
        return false;
    memset(header, 0, GB_SNAPSHOT_HEADER_SIZE);
    if (!ctx->rom || ctx->rom_size == 0 || ctx->rom_size > GB_SNAPSHOT_MAX_BODY)
        return false;
    if (!ctx->wram || !ctx->vram || !ctx->oam || !ctx->hram || !ctx->io)
        return false;
    if (ctx->eram_size > GB_SNAPSHOT_MAX_BODY || (ctx->eram_size && !ctx->eram))
        return false;
    u64 ext_size = 0;
    const GBStateExtension* ext = state_extension;
    if (ext) {
        ext_size = ext->size ? ext->size((GBContext*)ctx, ext) : 0;
        if (ext_size < 1 || ext_size > GB_SNAPSHOT_MAX_BODY)
            return false;
    }
    u64 body = (u64)GB_SNAPSHOT_FIXED_BLOCKS + GB_SNAPSHOT_CORE_SIZE + ctx->eram_size + ppu_block_size(ctx) +
               audio_block_size(ctx) + sgb_block_size(ctx) + ir_block_size(ctx) + ext_size;
    if (body > GB_SNAPSHOT_MAX_BODY)
        return false;

    memcpy(header + GB_SNAP_MAGIC, kMagic, sizeof kMagic);
    put32(header + GB_SNAP_VERSION, GB_SNAPSHOT_VERSION);
    put32(header + GB_SNAP_BYTE_ORDER, 0x01020304u);
    put32(header + GB_SNAP_HEADER_SIZE, GB_SNAPSHOT_HEADER_SIZE);
    put32(header + GB_SNAP_BUILD_ID, build_id());
    put32(header + GB_SNAP_RESERVED, 1);
    put32(header + GB_SNAP_ROM_SIZE, (u32)ctx->rom_size);
    put32(header + GB_SNAP_BOOT_ROM_SIZE, ctx->boot_rom ? (u32)ctx->boot_rom_size : 0);
    put32(header + GB_SNAP_MODEL, ctx->config.model);
    put32(header + GB_SNAP_AGB, ctx->is_gba);
    put32(header + GB_SNAP_CORE_SIZE, GB_SNAPSHOT_CORE_SIZE);
    put32(header + GB_SNAP_ERAM_SIZE, (u32)ctx->eram_size);
    put32(header + GB_SNAP_PPU_SIZE, ppu_block_size(ctx));
    put32(header + GB_SNAP_AUDIO_SIZE, audio_block_size(ctx));
    put32(header + GB_SNAP_SGB_SIZE, sgb_block_size(ctx));
    put32(header + GB_SNAP_IR_SIZE, ir_block_size(ctx));
    put32(header + GB_SNAP_BODY_SIZE, (u32)body);
    memcpy(header + GB_SNAP_ROM_DIGEST, ctx->rom_sha256, 32);
    memcpy(header + GB_SNAP_BOOT_DIGEST, ctx->boot_rom_sha256, 32);
    if (ext) {
        put32(header + GB_SNAP_EXT_VERSION, ext->version);
        put32(header + GB_SNAP_EXT_SIZE, (u32)ext_size);
        if (ext->name)
            strncpy((char*)header + GB_SNAP_EXT_NAME, ext->name, 63);
    }
    return true;
}

u32 gb_snapshot_body_size(const u8 header[GB_SNAPSHOT_HEADER_SIZE]) { return get32(header + GB_SNAP_BODY_SIZE); }

// Sizes of the body's blocks in body order, as the header announces them.
struct BodyLayout {
    u32 eram, ppu, audio, sgb, ir, ext;
};

static BodyLayout layout_of(const u8* header)
{
    return {get32(header + GB_SNAP_ERAM_SIZE), get32(header + GB_SNAP_PPU_SIZE), get32(header + GB_SNAP_AUDIO_SIZE),
            get32(header + GB_SNAP_SGB_SIZE),  get32(header + GB_SNAP_IR_SIZE),  get32(header + GB_SNAP_EXT_SIZE)};
}

// ---------------------------------------------------------------------------------------
// Scratch memory. Rewind serialises every third frame and a rewind step restores every frame
// while it is held; reusing one buffer per thread spares the page faults of fresh memory.

static const size_t kKeptScratch = 8u << 20;

struct Scratch {
    u8* data = nullptr;
    size_t size = 0;
    ~Scratch() { free(data); }
};
thread_local Scratch t_body, t_ppu;

static u8* scratch_of(Scratch* s, size_t size)
{
    if (s->size < size) {
        u8* grown = (u8*)realloc(s->data, size);
        if (!grown)
            return nullptr;
        s->data = grown;
        s->size = size;
    }
    return s->data;
}

static u8* scratch_body(size_t size) { return scratch_of(&t_body, size); }

// A body far above the usual size does not stay allocated.
static void release_scratch(void)
{
    if (t_body.size > kKeptScratch) {
        free(t_body.data);
        t_body = Scratch();
    }
}

// ---------------------------------------------------------------------------------------
// Serialise

static bool fill_body(GBContext* ctx, const BodyLayout& l, u8* p)
{
    gbrt_save_core_state(ctx, p);
    p += GB_SNAPSHOT_CORE_SIZE;
    if (l.eram) {
        memcpy(p, ctx->eram, l.eram);
        p += l.eram;
    }
    memcpy(p, ctx->wram, GB_WRAM_SIZE);
    p += GB_WRAM_SIZE;
    memcpy(p, ctx->vram, GB_VRAM_SIZE);
    p += GB_VRAM_SIZE;
    memcpy(p, ctx->oam, GB_OAM_SIZE);
    p += GB_OAM_SIZE;
    memcpy(p, ctx->hram, GB_HRAM_SIZE);
    p += GB_HRAM_SIZE;
    memcpy(p, ctx->io, GB_IO_SIZE);
    p += GB_IO_SIZE;
    if (l.ppu) {
        memcpy(p, ctx->ppu, l.ppu);
        p += l.ppu;
    }
    if (l.audio) {
        if (!gb_audio_save_state(ctx->apu, p, l.audio))
            return false;
        p += l.audio;
    }
    if (l.sgb) {
        if (!gb_sgb_save_state(ctx->sgb, p, l.sgb))
            return false;
        p += l.sgb;
    }
    if (l.ir) {
        if (!gb_ir_save_state(ctx->ir, p, l.ir))
            return false;
        p += l.ir;
    }
    if (l.ext) {
        const GBStateExtension* ext = state_extension;
        if (!ext || !ext->save || !ext->save(ctx, p, l.ext))
            return false;
    }
    return true;
}

bool gb_snapshot_serialize(GBContext* ctx, u8** out_blob, size_t* out_size)
{
    if (!out_blob || !out_size)
        return false;
    *out_blob = nullptr;
    *out_size = 0;
    u8 header[GB_SNAPSHOT_HEADER_SIZE];
    if (!state_header(ctx, header))
        return false;
    u32 body_size = gb_snapshot_body_size(header);
    u8* body = scratch_body(body_size);
    if (!body)
        return false;
    u8* blob = nullptr;
    size_t size = 0;
    u32 crc = 0;
    bool ok = fill_body(ctx, layout_of(header), body) &&
              gb_deflate_body(body, body_size, GB_SNAPSHOT_HEADER_SIZE, &blob, &size, &crc);
    release_scratch();
    if (!ok)
        return false;
    put32(header + GB_SNAP_COMPRESSED_SIZE, (u32)(size - GB_SNAPSHOT_HEADER_SIZE));
    put32(header + GB_SNAP_BODY_CRC, crc);
    memcpy(blob, header, GB_SNAPSHOT_HEADER_SIZE);
    *out_blob = blob;
    *out_size = size;
    return true;
}

// ---------------------------------------------------------------------------------------
// Deserialise

// Scratch copies of the device blocks, checked before anything of the machine is touched.
struct StagedDevices {
    GBPpu* ppu = nullptr;
    GBAudio* audio = nullptr;
    GBIr* ir = nullptr;
    GBSgb* sgb = nullptr;
};

static void free_staged(StagedDevices* s)
{
    gb_audio_destroy(s->audio);
    gb_ir_destroy(s->ir);
    gb_sgb_destroy(s->sgb);
}

// Fills `staged` with checked copies; false when any block is refused.
static bool stage_devices(const BodyLayout& l, const u8* ppu_block, const u8* audio_block, const u8* sgb_block,
                          const u8* ir_block, StagedDevices* staged)
{
    if (l.ppu) {
        if (l.ppu != sizeof(GBPpu))
            return false;
        staged->ppu = (GBPpu*)scratch_of(&t_ppu, sizeof(GBPpu));
        if (!staged->ppu)
            return false;
        memcpy(staged->ppu, ppu_block, sizeof(GBPpu));
        if (!ppu_state_valid(staged->ppu))
            return false;
    }
    if (l.audio) {
        staged->audio = gb_audio_create();
        if (!staged->audio || !gb_audio_load_state(staged->audio, audio_block, l.audio))
            return false;
    }
    if (l.sgb) {
        staged->sgb = gb_sgb_create();
        if (!staged->sgb || !gb_sgb_load_state(staged->sgb, sgb_block, l.sgb))
            return false;
    }
    if (l.ir) {
        staged->ir = gb_ir_create();
        if (!staged->ir || !gb_ir_load_state(staged->ir, ir_block, l.ir))
            return false;
    }
    return true;
}

// Inflates the blob's body into the scratch buffer; null unless it is exactly `body_size`
// bytes long and its CRC matches.
static u8* inflate_body(const u8* blob, u32 packed, u32 body_size, u32 crc)
{
    u8* body = scratch_body(body_size);
    if (!body)
        return nullptr;
    uLongf out = body_size;
    int rc = uncompress(body, &out, blob + GB_SNAPSHOT_HEADER_SIZE, packed);
    if (rc != Z_OK || out != body_size || (u32)crc32(0L, body, body_size) != crc)
        return nullptr;
    return body;
}

static bool blob_matches_header(const u8* blob, size_t size, const u8* header, u32* packed)
{
    if (memcmp(blob, header, GB_SNAP_COMPRESSED_SIZE) != 0 ||
        memcmp(blob + GB_SNAP_ROM_DIGEST, header + GB_SNAP_ROM_DIGEST,
               GB_SNAPSHOT_HEADER_SIZE - GB_SNAP_ROM_DIGEST) != 0)
        return false;
    *packed = get32(blob + GB_SNAP_COMPRESSED_SIZE);
    if (size != (size_t)GB_SNAPSHOT_HEADER_SIZE + *packed)
        return false;
    return *packed <= compressBound(gb_snapshot_body_size(header));
}

// Everything below only copies: every block has been checked.
static void restore_machine(GBContext* ctx, const BodyLayout& l, const u8* body, StagedDevices* staged)
{
    const u8* core = body;
    const u8* p = body + GB_SNAPSHOT_CORE_SIZE;
    if (l.eram) {
        memcpy(ctx->eram, p, l.eram);
        p += l.eram;
    }
    memcpy(ctx->wram, p, GB_WRAM_SIZE);
    p += GB_WRAM_SIZE;
    memcpy(ctx->vram, p, GB_VRAM_SIZE);
    p += GB_VRAM_SIZE;
    memcpy(ctx->oam, p, GB_OAM_SIZE);
    p += GB_OAM_SIZE;
    memcpy(ctx->hram, p, GB_HRAM_SIZE);
    p += GB_HRAM_SIZE;
    memcpy(ctx->io, p, GB_IO_SIZE);
    p += GB_IO_SIZE;
    if (l.ppu) {
        memcpy(ctx->ppu, staged->ppu, sizeof(GBPpu));
        ppu_frame_rewritten();
        p += l.ppu;
    }
    if (l.audio) {
        gb_audio_load_state(ctx->apu, p, l.audio); // accepted in the scratch copy already
        p += l.audio;
    }
    p += l.sgb;
    if (l.ir)
        gb_ir_load_state(ctx->ir, p, l.ir);
    gbrt_restore_core_state(ctx, core);
}

bool gb_snapshot_deserialize(GBContext* ctx, const u8* blob, size_t size)
{
    u8 header[GB_SNAPSHOT_HEADER_SIZE];
    if (!blob || size < GB_SNAPSHOT_HEADER_SIZE || !state_header(ctx, header))
        return false;
    u32 packed = 0;
    if (!blob_matches_header(blob, size, header, &packed))
        return false;
    u32 body_size = gb_snapshot_body_size(header);
    u8* body = inflate_body(blob, packed, body_size, get32(blob + GB_SNAP_BODY_CRC));
    if (!body) {
        release_scratch();
        return false;
    }

    BodyLayout l = layout_of(header);
    const u8* ppu_block = body + GB_SNAPSHOT_CORE_SIZE + l.eram + GB_SNAPSHOT_FIXED_BLOCKS;
    const u8* audio_block = ppu_block + l.ppu;
    const u8* sgb_block = audio_block + l.audio;
    const u8* ir_block = sgb_block + l.sgb;
    const u8* ext_block = ir_block + l.ir;
    bool ok = core_block_acceptable(ctx, body);
    const GBStateExtension* ext = state_extension;
    if (ok && l.ext)
        ok = ext && ext->load && ext->load(ctx, ext_block, l.ext);
    StagedDevices staged;
    if (ok)
        ok = stage_devices(l, ppu_block, audio_block, sgb_block, ir_block, &staged);
    // The Super Game Boy's block goes into the live unit first: it is the one load that can
    // still fail (its cached frame is allocated), and a failure there has changed nothing yet.
    // Loading into the live unit keeps the user's display settings.
    if (ok && l.sgb)
        ok = gb_sgb_load_state(ctx->sgb, sgb_block, l.sgb);
    if (ok) {
        restore_machine(ctx, l, body, &staged);
        ctx->step_took_interrupt = 0;
        ctx->step_defers_interrupt = 0;
        if (l.eram)
            ctx->eram_dirty = 1;
    }
    free_staged(&staged);
    if (!ok) {
        release_scratch();
        return false;
    }
    // The hooks below may serialise again, which reuses the scratch body: the extension's
    // block gets its own copy first.
    Bytes ext_copy(l.ext && ext && ext->post_load ? ext_block : nullptr,
                   l.ext && ext && ext->post_load ? ext_block + l.ext : nullptr);
    release_scratch();
    if (g_gbws_hooks.reapply)
        g_gbws_hooks.reapply(ctx);
    if (gb_custom_reset)
        gb_custom_reset(ctx);
    if (!ext_copy.empty())
        ext->post_load(ctx, ext_copy.data(), ext_copy.size());
    return true;
}

// ---------------------------------------------------------------------------------------
// Save-state files

bool gb_context_save_state_file(GBContext* ctx, const char* path)
{
    if (!path || !*path)
        return false;
    u8* blob = nullptr;
    size_t size = 0;
    if (!gb_snapshot_serialize(ctx, &blob, &size))
        return false;
    bool ok = gb_write_file_atomic(path, blob, size);
    free(blob);
    return ok;
}

bool gb_context_load_state_file(GBContext* ctx, const char* path)
{
    if (!path || !*path)
        return false;
    // Only a regular file of a plausible size is read: a FIFO or a device at the path is
    // refused at once instead of stalling the program.
    size_t size = 0;
    u8* data = nullptr;
    if (gb_read_regular_file(path, GB_SNAPSHOT_HEADER_SIZE, GB_SNAPSHOT_MAX_BODY, &data, &size) != GB_FILE_READ_OK)
        return false;
    bool ok = gb_snapshot_deserialize(ctx, data, size);
    free(data);
    if (ok)
        gb_rewind_clear(ctx);
    return ok;
}
