/*
 * Runs a game routine as translated code, in the interpreter and single-stepped, and expects the
 * same end state from all three. A cartridge is built first with its stubs and tables, then
 * machines are made from it, and a dispatch hook notes every stub entered and every address where
 * the translated machine leaves translated code. These notes live in static maps keyed by machine,
 * while the list of stub sites is shared and starts afresh with each rig_game_cart. A test should
 * therefore finish with one cartridge before it makes the next.
 */
#include "tests/game/bank02/rig_preview.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "game/support/game_hooks.h"
#include "game/support/game_image.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "tests/game/bank02/bank02_stubs.h"

namespace {

struct StubSite {
    u16 bank, addr, len;
};
std::vector<StubSite> s_sites;
std::map<const GBContext*, std::vector<RigCall>> s_calls;
std::map<const GBContext*, std::string> s_fallbacks;
std::map<const GBContext*, bool> s_translated;
// The hook that was installed before recording_hook; it still gets each call and decides the
// return value.
int (*s_sentinel)(GBContext*, u16) = nullptr;

// *at_start is written only when a site matches, so the caller sets it beforehand.
bool in_stub(u16 bank, u16 pc, bool* at_start)
{
    for (const StubSite& s : s_sites) {
        if (s.bank == bank && pc >= s.addr && pc < s.addr + s.len) {
            *at_start = pc == s.addr;
            return true;
        }
    }
    return false;
}

int recording_hook(GBContext* ctx, u16 pc)
{
    if (pc < 0x8000) {
        // Sites below 0x4000 are listed under bank 0, but the recorded call carries the bank
        // mapped at that moment. A call of 0x1F2F with bank 2 mapped is found as bank 0 and noted
        // as {0x1F2F, 2}.
        u16 bank = pc < 0x4000 ? 0 : ctx->rom_bank;
        bool start = false;
        if (in_stub(bank, pc, &start)) {
            // Only the first byte counts as a call; later addresses inside the stub are recognised
            // but not noted.
            if (start)
                s_calls[ctx].push_back({pc, (u8)ctx->rom_bank});
        } else if (s_translated[ctx] && rig_code_at(bank, pc) != pc && s_fallbacks[ctx].size() < 120) {
            // rig_code_at differs from pc both where there is no translated code (-1) and in the
            // middle of an instruction. The size limit keeps a runaway routine from filling the
            // failure message.
            char buf[16];
            snprintf(buf, sizeof buf, "%s%02X:%04X", s_fallbacks[ctx].empty() ? "" : " ", bank, pc);
            s_fallbacks[ctx] += buf;
        }
    }
    return s_sentinel ? s_sentinel(ctx, pc) : 0;
}

void take_hook()
{
    // Without this test a second call would store recording_hook as its own predecessor, and the
    // hook would call itself without end.
    if (g_game_dispatch_override_hook != recording_hook) {
        s_sentinel = g_game_dispatch_override_hook;
        g_game_dispatch_override_hook = recording_hook;
    }
}

void place(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes, bool stub)
{
    std::string under;
    // All bytes are checked before any is written, so an overlap with translated code fails the
    // test and leaves the ROM as it was.
    for (u32 i = 0; i < bytes.size(); i++) {
        if (rig_code_at(bank, (u16)(addr + i)) >= 0) {
            ADD_FAILURE() << std::hex << "translated code at " << bank << ":" << addr + i << " under a "
                          << (stub ? "stub" : "table");
            return;
        }
    }
    rig_place(&cart->rom, bank, addr, bytes);
    if (stub) {
        // A stub placed over another replaces its site. Otherwise the rest of a long default stub
        // would still count as stub code after a test put a single RET at its start.
        for (auto it = s_sites.begin(); it != s_sites.end();)
            it = (it->bank == bank && it->addr >= addr && it->addr < addr + bytes.size()) ? s_sites.erase(it) : it + 1;
        s_sites.push_back({bank, addr, (u16)bytes.size()});
    }
}

} // namespace

RigCart rig_game_cart()
{
    RigCart cart;
    cart.rom = rig_cartridge();
    s_sites.clear();
    for (u32 i = 0; i < bank02_stub_count; i++) {
        const RigStub& s = bank02_stubs[i];
        place(&cart, s.bank, s.addr, std::vector<u8>(s.code, s.code + s.len), true);
    }
    return cart;
}

void rig_table(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes) { place(cart, bank, addr, bytes, false); }
void rig_stub(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& code) { place(cart, bank, addr, code, true); }
void rig_stub_ret(RigCart* cart, u16 bank, u16 addr) { rig_stub(cart, bank, addr, {0xC9}); }

static GBContext* fresh(GBContext* m, bool translated)
{
    take_hook();
    // A new machine can get the address of a destroyed one, so whatever the maps hold under that
    // key has to go first.
    s_calls[m].clear();
    s_fallbacks[m].clear();
    s_translated[m] = translated;
    return m;
}

GBContext* rig_game_machine(const RigCart& cart, const RigSetup& setup)
{
    GBContext* m = fresh(rig_machine(cart.rom), true);
    // Set before the test's set-up, which may therefore choose another stack pointer.
    m->sp = 0xA8FF;
    if (setup)
        setup(m);
    return m;
}

u16 rig_peek16(const GBContext* ctx, u16 a) { return (u16)(rig_peek(ctx, a) | rig_peek(ctx, (u16)(a + 1)) << 8); }
void rig_poke16(GBContext* ctx, u16 a, u16 v)
{
    rig_poke(ctx, a, (u8)v);
    rig_poke(ctx, (u16)(a + 1), (u8)(v >> 8));
}

const std::vector<RigCall>& rig_calls(const GBContext* ctx) { return s_calls[ctx]; }
std::vector<u16> rig_call_addrs(const GBContext* ctx)
{
    std::vector<u16> v;
    for (const RigCall& c : s_calls[ctx])
        v.push_back(c.addr);
    return v;
}
std::string rig_unexplained_fallbacks(const GBContext* ctx) { return s_fallbacks[ctx]; }
void rig_clear_hooks() {}

// Gives the start of the translated instruction that covers addr, or -1. The result equals addr
// only at an instruction start: the second byte of an instruction at 0x5297 gives 0x5297. The bank
// must match exactly, so addresses below 0x4000 need bank 0.
int rig_code_at(u16 bank, u16 addr)
{
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& s = tambro_code_starts[i];
        if (s.bank == bank && addr >= s.addr && addr < s.addr + s.len)
            return s.addr;
    }
    return -1;
}

bool rig_run_to(GBContext* ctx, u16 entry, u16 target, u32 max_steps)
{
    rig_begin_call(ctx, entry);
    for (u32 i = 0; i < max_steps; i++) {
        // The step comes before the comparison, so an entry equal to the target does not end the
        // run at once. On success the instruction at the target has not run yet.
        rig_step(ctx, RIG_SINGLE_STEP, 0);
        if (ctx->pc == target)
            return true;
    }
    return false;
}

const char* rig_mode_name(RigModeKind mode)
{
    switch (mode) {
    case RIG_TRANSLATED: return "translated";
    case RIG_INTERPRETED: return "interpreted";
    default: return "single-stepped";
    }
}

void rig_expect_same_end(GBContext* run, GBContext* other, const char* what)
{
    gb_sync(run);
    gb_sync(other);
    // The stop flag and the frame counters are copied across so that they cannot count as
    // differences. This changes `other`, so its own values are lost after the comparison.
    other->stopped = run->stopped;
    other->frame_cycles = run->frame_cycles;
    other->frame_done = run->frame_done;
    other->frame_count = run->frame_count;
    auto* run_apu = run->apu;
    auto* other_apu = other->apu;
    // With both pointers null the sound state is left out of the comparison. They are put back
    // afterwards because the machines are still in use.
    run->apu = other->apu = nullptr;
    EXPECT_EQ(rig_compare(run, other), "") << what;
    run->apu = run_apu;
    other->apu = other_apu;
}

namespace {

// The arrays are indexed by RigModeKind. The interpreted machine belongs to the twin and is freed
// with it, not on its own.
struct ModesRun {
    GBContext* m[3] = {};
    RigResult result[3];
    RigTwin twin;
};

// The set-up runs once per machine, three times in all, so it must do the same each time; a
// counter captured by the lambda would make the runs differ.
ModesRun call_in_modes(const RigCart& cart, const RigSetup& setup, u16 entry)
{
    ModesRun run;
    run.m[RIG_TRANSLATED] = rig_game_machine(cart, setup);
    run.twin = rig_twin(cart.rom);
    // This machine comes from rig_twin and not from rig_game_machine, so the stack pointer and the
    // set-up are repeated here by hand.
    run.m[RIG_INTERPRETED] = fresh(run.twin.reference, false);
    run.m[RIG_INTERPRETED]->sp = 0xA8FF;
    if (setup)
        setup(run.m[RIG_INTERPRETED]);
    run.m[RIG_STEPPED] = rig_game_machine(cart, setup);
    for (int k = 0; k < 3; k++) {
        RigCallOptions opt;
        opt.mode = k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN;
        run.result[k] = rig_call(run.m[k], entry, opt);
        EXPECT_TRUE(run.result[k].returned) << rig_mode_name((RigModeKind)k) << ": " << run.result[k].failure;
        if (k != RIG_INTERPRETED) {
            EXPECT_EQ(rig_unexplained_fallbacks(run.m[k]), "")
                << rig_mode_name((RigModeKind)k) << ": ran in the interpreter outside every stub";
        }
    }
    return run;
}

void modes_free(ModesRun* run)
{
    for (int k = 0; k < 3; k++) {
        if (k != RIG_INTERPRETED && run->m[k])
            gb_context_destroy(run->m[k]);
    }
    run->twin.reference = run->m[RIG_INTERPRETED];
    rig_twin_free(&run->twin);
}

} // namespace

GBContext* rig_call_modes(const RigCart& cart, const RigSetup& setup, u16 entry)
{
    ModesRun run = call_in_modes(cart, setup, entry);
    rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[RIG_STEPPED], "the single-stepped run differs from the translated run");
    rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
    EXPECT_EQ(rig_calls(run.m[RIG_STEPPED]), rig_calls(run.m[RIG_TRANSLATED])) << "the calls single-stepped";
    EXPECT_EQ(rig_calls(run.m[RIG_INTERPRETED]), rig_calls(run.m[RIG_TRANSLATED])) << "the calls interpreted";
    // Taking the translated machine out of the array keeps modes_free from destroying it. The
    // caller owns it and ends it with gb_context_destroy.
    GBContext* kept = run.m[RIG_TRANSLATED];
    run.m[RIG_TRANSLATED] = nullptr;
    modes_free(&run);
    return kept;
}

void rig_set(GBContext* c, const RigVal& v)
{
    const u8 b = (u8)v.value;
    switch (v.at) {
    case RIG_A: c->a = b; break;
    case RIG_B: c->b = b; break;
    case RIG_C: c->c = b; break;
    case RIG_D: c->d = b; break;
    case RIG_E: c->e = b; break;
    case RIG_H: c->h = b; break;
    case RIG_L: c->l = b; break;
    case RIG_BC: c->b = (u8)(v.value >> 8), c->c = b; break;
    case RIG_DE: c->d = (u8)(v.value >> 8), c->e = b; break;
    case RIG_HL: gb_set_hl(c, v.value); break;
    case RIG_SP: c->sp = v.value; break;
    case RIG_FZ: c->f_z = b; break;
    case RIG_FN: c->f_n = b; break;
    case RIG_FH: c->f_h = b; break;
    case RIG_FC: c->f_c = b; break;
    case RIG_IME: c->ime = b; break;
    case RIG_ROM_BANK: rig_select_bank(c, b); break;
    default:
        // RIG_WORD marks a little-endian pair and is dropped by the cast to 16 bits. Hardware
        // registers and 0xFFFF are written through the bus so that the write acts as the game's
        // own would; other addresses, such as hFF8D, are stored directly.
        if (v.at & RIG_WORD)
            rig_poke16(c, (u16)v.at, v.value);
        else if ((v.at >= 0xFF00 && v.at < 0xFF80) || v.at == 0xFFFF)
            gb_write8(c, (u16)v.at, b);
        else
            rig_poke(c, (u16)v.at, b);
    }
}

u16 rig_get(const GBContext* c, u32 at)
{
    switch (at) {
    case RIG_A: return c->a;
    case RIG_B: return c->b;
    case RIG_C: return c->c;
    case RIG_D: return c->d;
    case RIG_E: return c->e;
    case RIG_H: return c->h;
    case RIG_L: return c->l;
    case RIG_BC: return (u16)(c->b << 8 | c->c);
    case RIG_DE: return (u16)(c->d << 8 | c->e);
    case RIG_HL: return gb_hl(c);
    case RIG_SP: return c->sp;
    case RIG_FZ: return c->f_z;
    case RIG_FN: return c->f_n;
    case RIG_FH: return c->f_h;
    case RIG_FC: return c->f_c;
    case RIG_IME: return c->ime;
    case RIG_ROM_BANK: return c->rom_bank;
    default: return (at & RIG_WORD) ? rig_peek16(c, (u16)at) : rig_peek(c, (u16)at);
    }
}

std::string rig_val_name(u32 at)
{
    // The order must follow the enumerators from RIG_A to RIG_ROM_BANK, since the name is found by
    // the distance from RIG_A.
    static const char* const regs[] = {"A", "B", "C", "D", "E", "H", "L", "BC", "DE", "HL", "SP",
                                       "Z", "N", "H flag", "carry", "IME", "ROM bank"};
    if (at >= RIG_A && at <= RIG_ROM_BANK)
        return regs[at - RIG_A];
    char buf[32];
    snprintf(buf, sizeof buf, (at & RIG_WORD) ? "the pair at %04X" : "%04X", at & 0xFFFF);
    return buf;
}

void rig_run_cases(const RigCart& cart, const std::vector<RigCase>& cases)
{
    for (const RigCase& t : cases) {
        SCOPED_TRACE(t.name);
        auto setup = [&](GBContext* c) {
            // The listed values go in first, so the case's own set-up can still override them.
            for (const RigVal& v : t.set)
                rig_set(c, v);
            if (t.setup)
                t.setup(c);
        };
        ModesRun run = call_in_modes(cart, setup, t.entry);
        for (int k = 0; k < 3; k++) {
            SCOPED_TRACE(rig_mode_name((RigModeKind)k));
            GBContext* m = run.m[k];
            for (const RigVal& v : t.expect)
                EXPECT_EQ(rig_get(m, v.at), v.value) << rig_val_name(v.at);
            // A cycle count of 0 means that the case does not check the time.
            if (t.cycles) {
                EXPECT_EQ(run.result[k].cycles, t.cycles);
            }
            if (t.check)
                t.check(m);
        }
        rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[RIG_STEPPED], "the single-stepped run differs from the translated run");
        rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
        modes_free(&run);
    }
}

void rig_expect_entries(u16 bank, const std::vector<RigEntry>& entries)
{
    for (const RigEntry& e : entries) {
        // Starts at 0xFFFF so that a lookup which leaves it unwritten fails the bank check too.
        u16 b = 0xFFFF;
        EXPECT_EQ(rig_symbol(e.name, &b), e.addr) << e.name;
        EXPECT_EQ(b, bank) << e.name;
        EXPECT_EQ(rig_code_at(bank, e.addr), (int)e.addr) << e.name << " is not an instruction start";
    }
}

void rig_expect_starts(u16 bank, const std::vector<u16>& addrs)
{
    for (u16 a : addrs)
        EXPECT_EQ(rig_code_at(bank, a), (int)a) << std::hex << bank << ":" << a << " is not an instruction start";
}

void rig_expect_no_code(u16 bank, const std::vector<RigStretch>& stretches)
{
    for (const RigStretch& s : stretches)
        for (u32 a = s.first; a <= s.last; a++)
            EXPECT_EQ(rig_code_at(bank, (u16)a), -1) << std::hex << bank << ":" << a << " holds code";
}
