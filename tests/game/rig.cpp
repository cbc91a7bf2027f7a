#include "tests/game/rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/support/game_hooks.h"
#include "game/support/game_image.h"
#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"

namespace {

// The calls in progress, one per machine; the override hook ends a call at the sentinel.
struct ActiveCall {
    const GBContext* ctx = nullptr;
    u16 sp = 0;
    bool returned = false;
    bool bad_sp = false;
};

constexpr int kMaxCalls = 8;
ActiveCall s_calls[kMaxCalls];
const GBContext* s_references[kMaxCalls];

ActiveCall* call_of(const GBContext* ctx)
{
    for (auto& c : s_calls)
        if (c.ctx == ctx)
            return &c;
    return nullptr;
}

int sentinel_override(GBContext* ctx, u16 pc)
{
    if (pc != kRigSentinel)
        return 0;
    ActiveCall* c = call_of(ctx);
    if (!c)
        return 0;
    if (ctx->sp == c->sp)
        c->returned = true;
    else
        c->bad_sp = true;
    ctx->stopped = 1;
    return 1;
}

bool is_reference(const GBContext* ctx)
{
    for (const GBContext* r : s_references)
        if (r && r == ctx)
            return true;
    return false;
}

// The reference machine of a twin runs everything in the interpreter.
void route_dispatch(GBContext* ctx, u16 pc)
{
    if (is_reference(ctx))
        tambro_interp_only_dispatch(ctx, pc);
    else
        gb_dispatch(ctx, pc);
}

void forget(const GBContext* ctx)
{
    for (auto& c : s_calls)
        if (c.ctx == ctx)
            c = ActiveCall();
    for (auto& r : s_references)
        if (r == ctx)
            r = nullptr;
}

} // namespace

std::vector<u8> rig_cartridge()
{
    std::vector<u8> rom((size_t)kRigBanks * 0x4000, 0xFF);
    for (u32 i = 0; i < tambro_image_bank_count; i++) {
        const TambroImageBank& b = tambro_image_banks[i];
        if (b.bank < kRigBanks)
            memcpy(&rom[(size_t)b.bank * 0x4000], b.bytes, 0x4000);
    }
    static const char title[] = "TAMBRO TEST";
    memset(&rom[0x134], 0, 0x143 - 0x134);
    memcpy(&rom[0x134], title, sizeof title - 1);
    rom[0x143] = 0xC0; // colour only
    rom[0x147] = 0x1B; // MBC5 + RAM + battery
    rom[0x148] = 0x05; // 1 MiB, 64 banks
    rom[0x149] = 0x03; // 32 KiB RAM
    u8 x = 0;
    for (int i = 0x134; i <= 0x14C; i++)
        x = (u8)(x - rom[i] - 1);
    rom[0x14D] = x;
    return rom;
}

void rig_place(std::vector<u8>* rom, u16 bank, u16 addr, const std::vector<u8>& bytes)
{
    size_t base = (size_t)bank * 0x4000 + (addr & 0x3FFF);
    ASSERT_LE(base + bytes.size(), rom->size());
    memcpy(&(*rom)[base], bytes.data(), bytes.size());
}

GBContext* rig_machine(const std::vector<u8>& rom)
{
    g_game_dispatch_override_hook = sentinel_override;
    g_gbrt_dispatch = route_dispatch;
    gbrt_interp_fallback_logging = 0;
    GBConfig c = {};
    c.model = 1;
    c.cgb_supported = 1;
    c.cgb_only = 1;
    c.reserved1 = 1;
    c.serial_enabled = 1;
    c.reserved_value = 100;
    GBContext* ctx = gb_context_create(&c);
    if (!ctx)
        return nullptr;
    ctx->hardware_kind = 3;
    ctx->mbc_type = rom[0x147];
    gb_context_load_rom(ctx, rom.data(), rom.size());
    gb_boot_start(ctx);
    gb_write8(ctx, 0x0000, 0x0A);
    rig_select_bank(ctx, 1);
    ctx->io[GB_IE_INDEX] = 0;
    return ctx;
}

void rig_select_bank(GBContext* ctx, u8 bank)
{
    gb_write8(ctx, 0xA24E, bank);
    gb_write8(ctx, 0x2100, bank);
}

u16 rig_symbol(const char* name, u16* bank)
{
    for (u32 i = 0; i < tambro_symbol_count; i++) {
        if (!strcmp(tambro_symbols[i].name, name)) {
            if (bank)
                *bank = tambro_symbols[i].bank;
            return tambro_symbols[i].addr;
        }
    }
    ADD_FAILURE() << "no label " << name << " in the assembled sources";
    return 0;
}

static void begin_call(GBContext* ctx, u16 entry)
{
    ActiveCall* c = call_of(ctx);
    if (!c)
        c = call_of(nullptr);
    if (!c) {
        ADD_FAILURE() << "too many machines in calls at once";
        return;
    }
    gb_push16(ctx, kRigSentinel);
    *c = ActiveCall();
    c->ctx = ctx;
    c->sp = (u16)(ctx->sp + 2);
    ctx->pc = entry;
}

u32 rig_step(GBContext* ctx, RigMode mode, u32 budget)
{
    u32 before = ctx->cycles;
    if (mode == RIG_SINGLE_STEP) {
        gb_debug_step(ctx, 0);
    } else {
        // The run loop's step: a budget that makes the step return, interrupt service, the
        // HALT and STOP waits or a dispatch, then the LCD catch-up.
        ctx->run_budget = budget;
        ctx->run_budget_start = ctx->cycles;
        gb_handle_interrupts(ctx);
        if (ctx->halted && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F))
            ctx->halted = 0;
        ctx->stopped = 0;
        bool wait = false;
        if (ctx->stop_mode_active) {
            if (gb_stop_should_resume(ctx))
                ctx->stop_mode_active = 0;
            else
                wait = true;
        }
        if (wait || ctx->halted)
            gb_tick(ctx, 4);
        else
            gb_step(ctx);
        if (ctx->cycles != ctx->last_sync_cycles)
            gb_sync(ctx);
        ctx->run_budget = 0;
    }
    // Frames go on as in the frame loop.
    if (ctx->frame_done)
        gb_reset_frame(ctx);
    return ctx->cycles - before;
}

bool rig_returned(const GBContext* ctx)
{
    const ActiveCall* c = call_of(ctx);
    return c && c->returned;
}

RigResult rig_call(GBContext* ctx, u16 entry, const RigCallOptions& opt)
{
    RigResult r;
    begin_call(ctx, entry);
    ActiveCall* c = call_of(ctx);
    if (!c)
        return r;
    u32 start = ctx->cycles;
    while (!c->returned && !c->bad_sp) {
        if (ctx->cycles - start > opt.cycle_cap) {
            char buf[96];
            snprintf(buf, sizeof buf, "no return after %u cycles (pc %04X sp %04X)", ctx->cycles - start, ctx->pc, ctx->sp);
            r.failure = buf;
            break;
        }
        rig_step(ctx, opt.mode, opt.budget);
        r.steps++;
    }
    if (c->bad_sp) {
        char buf[64];
        snprintf(buf, sizeof buf, "returned to the sentinel with SP %04X, expected %04X", ctx->sp, c->sp);
        r.failure = buf;
    }
    r.returned = c->returned;
    r.cycles = ctx->cycles - start;
    *c = ActiveCall();
    return r;
}

u8 rig_peek(const GBContext* ctx, u16 a)
{
    if (a < 0x4000)
        return ctx->rom[a];
    if (a < 0x8000)
        return ctx->rom[(size_t)ctx->rom_bank * 0x4000 + (a - 0x4000)];
    if (a < 0xA000)
        return ctx->vram[ctx->vram_bank * 0x2000 + (a - 0x8000)];
    if (a < 0xC000)
        return ctx->eram[(size_t)ctx->ram_bank * 0x2000 + (a - 0xA000)];
    if (a < 0xD000)
        return ctx->wram[a - 0xC000];
    if (a < 0xE000)
        return ctx->wram[ctx->wram_bank * 0x1000 + (a - 0xD000)];
    if (a >= 0xFE00 && a < 0xFEA0)
        return ctx->oam[a - 0xFE00];
    if (a >= 0xFF00 && a < 0xFF80)
        return ctx->io[a - 0xFF00];
    if (a >= 0xFF80 && a < 0xFFFF)
        return ctx->hram[a - 0xFF80];
    if (a == 0xFFFF)
        return ctx->io[GB_IE_INDEX];
    return 0xFF;
}

void rig_poke(GBContext* ctx, u16 a, u8 v)
{
    if (a >= 0xA000 && a < 0xC000)
        ctx->eram[(size_t)ctx->ram_bank * 0x2000 + (a - 0xA000)] = v;
    else if (a >= 0xC000 && a < 0xD000)
        ctx->wram[a - 0xC000] = v;
    else if (a >= 0xD000 && a < 0xE000)
        ctx->wram[ctx->wram_bank * 0x1000 + (a - 0xD000)] = v;
    else if (a >= 0xFF80 && a < 0xFFFF)
        ctx->hram[a - 0xFF80] = v;
    else if (a >= 0xFF00 && a < 0xFF80)
        ctx->io[a - 0xFF00] = v;
    else if (a == 0xFFFF)
        ctx->io[GB_IE_INDEX] = v;
    else
        ADD_FAILURE() << "rig_poke cannot write " << a;
}

RigTwin rig_twin(const std::vector<u8>& rom)
{
    RigTwin t;
    t.translated = rig_machine(rom);
    t.reference = rig_machine(rom);
    for (auto& r : s_references) {
        if (!r) {
            r = t.reference;
            break;
        }
    }
    return t;
}

void rig_twin_free(RigTwin* t)
{
    forget(t->translated);
    forget(t->reference);
    gb_context_destroy(t->translated);
    gb_context_destroy(t->reference);
    *t = RigTwin();
}

void rig_begin_call(GBContext* ctx, u16 entry) { begin_call(ctx, entry); }

static std::string diff_bytes(const char* what, const u8* a, const u8* b, size_t n)
{
    if (memcmp(a, b, n) == 0)
        return "";
    for (size_t i = 0; i < n; i++) {
        if (a[i] != b[i]) {
            char buf[96];
            snprintf(buf, sizeof buf, "%s[0x%zX]: %02X vs %02X", what, i, a[i], b[i]);
            return buf;
        }
    }
    return "";
}

std::string rig_compare(const GBContext* a, const GBContext* b)
{
    char buf[128];
#define FIELD(f)                                                                                   \
    if (a->f != b->f) {                                                                            \
        snprintf(buf, sizeof buf, "%s: %llX vs %llX", #f, (unsigned long long)a->f, (unsigned long long)b->f); \
        return buf;                                                                                \
    }
    FIELD(pc) FIELD(sp) FIELD(a) FIELD(b) FIELD(c) FIELD(d) FIELD(e) FIELD(h) FIELD(l)
    FIELD(f_z) FIELD(f_n) FIELD(f_h) FIELD(f_c) FIELD(f)
    FIELD(ime) FIELD(ime_pending) FIELD(halted) FIELD(stopped) FIELD(stop_mode_active) FIELD(halt_bug)
    FIELD(cgb_double_speed) FIELD(cycles) FIELD(frame_cycles) FIELD(last_sync_cycles) FIELD(frame_done)
    FIELD(div_counter) FIELD(tima_reload_pending) FIELD(rom_bank) FIELD(ram_bank) FIELD(wram_bank) FIELD(vram_bank)
    FIELD(ram_enabled) FIELD(dma.active) FIELD(dma.pending) FIELD(dma.progress) FIELD(dma.cycles_remaining)
    FIELD(dma.start_delay) FIELD(dma.source_high) FIELD(hdma.active) FIELD(hdma.source) FIELD(hdma.dest)
    FIELD(hdma.blocks_remaining) FIELD(serial_transfer.active) FIELD(serial_transfer.cycles_remaining)
    FIELD(serial_cycles_remaining) FIELD(frame_count)
#undef FIELD
    std::string d;
    if (!(d = diff_bytes("io", a->io, b->io, GB_IO_SIZE)).empty()) return d;
    if (!(d = diff_bytes("hram", a->hram, b->hram, GB_HRAM_SIZE)).empty()) return d;
    if (!(d = diff_bytes("wram", a->wram, b->wram, GB_WRAM_SIZE)).empty()) return d;
    if (!(d = diff_bytes("vram", a->vram, b->vram, GB_VRAM_SIZE)).empty()) return d;
    if (!(d = diff_bytes("oam", a->oam, b->oam, GB_OAM_SIZE)).empty()) return d;
    if (a->eram_size != b->eram_size) return "eram size";
    if (!(d = diff_bytes("eram", a->eram, b->eram, a->eram_size)).empty()) return d;
    if (a->ppu && b->ppu && !(d = diff_bytes("ppu", (const u8*)a->ppu, (const u8*)b->ppu, sizeof(GBPpu))).empty())
        return d;
    if (a->apu && b->apu) {
        u32 n = gb_audio_state_size();
        std::vector<u8> sa(n), sb(n);
        gb_audio_save_state(a->apu, sa.data(), n);
        gb_audio_save_state(b->apu, sb.data(), n);
        if (!(d = diff_bytes("apu", sa.data(), sb.data(), n)).empty())
            return d;
    }
    return "";
}
