/*
 * Runs a routine on three machines that start alike and checks that they end alike, with the
 * translated machine as the yardstick for the other two. rig_run_cases and rig_call_modes both
 * build on rig_call_in_modes and then compare end states, strictly or without the fields that
 * depend on step boundaries. The address runners further down check labels and instruction starts
 * against the assembled sources, or execute single instructions from given addresses. Failures are
 * noted without stopping, so one run can report several.
 */
#include "tests/game/rig_cases.h"

#include <cstdio>

#include "game/support/game_image.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "tests/game/rig_planted.h"

const char* rig_mode_name(RigModeKind mode)
{
    switch (mode) {
    case RIG_TRANSLATED: return "translated";
    case RIG_INTERPRETED: return "interpreted";
    default: return "single-stepped";
    }
}

RigModesRun rig_call_in_modes(const RigCart& cart, const RigSetup& setup, u16 entry)
{
    RigModesRun run;
    run.m[RIG_TRANSLATED] = rig_game_machine(cart, setup);
    // The reference machine does not come from rig_game_machine, so the stack pointer and `setup`
    // are applied here by hand, in the same order; a difference in the starting state would show
    // up as a false difference at the end.
    run.m[RIG_INTERPRETED] = rig_reference_machine(cart);
    run.m[RIG_INTERPRETED]->sp = 0xA8FF;
    if (setup)
        setup(run.m[RIG_INTERPRETED]);
    run.m[RIG_STEPPED] = rig_game_machine(cart, setup);
    for (int k = 0; k < 3; k++) {
        RigCallOptions opt;
        opt.mode = k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN;
        run.result[k] = rig_call(run.m[k], entry, opt);
        EXPECT_TRUE(run.result[k].returned) << rig_mode_name((RigModeKind)k) << ": " << run.result[k].failure;
        // The reference machine interprets every address by design, so a fallback there says
        // nothing.
        if (k != RIG_INTERPRETED) {
            EXPECT_EQ(rig_unexplained_fallbacks(run.m[k]), "")
                << rig_mode_name((RigModeKind)k) << ": ran in the interpreter outside every stub";
        }
    }
    return run;
}

void rig_modes_free(RigModesRun* run)
{
    for (GBContext*& m : run->m) {
        // Taken by reference so that the array entry itself is cleared. rig_destroy is needed
        // rather than gb_context_destroy because one of the three is a reference machine, which
        // the rig keeps notes on.
        rig_destroy(m);
        m = nullptr;
    }
}

void rig_expect_same_end(GBContext* run, GBContext* other, const char* what)
{
    // Both machines are synced before the copies below, so that the copied fields are still equal
    // when rig_compare looks. The copies stay in `other` afterwards: its own stop flag and frame
    // position are lost to later checks.
    gb_sync(run);
    gb_sync(other);
    other->stopped = run->stopped;
    other->frame_cycles = run->frame_cycles;
    other->frame_done = run->frame_done;
    other->frame_count = run->frame_count;
    auto* run_apu = run->apu;
    auto* other_apu = other->apu;
    // With both pointers null the sound units cannot differ. The originals are kept and put back,
    // since each machine must get its own unit back before it is used or destroyed.
    run->apu = other->apu = nullptr;
    EXPECT_EQ(rig_compare(run, other), "") << what;
    run->apu = run_apu;
    other->apu = other_apu;
}

GBContext* rig_call_modes(const RigCart& cart, const RigSetup& setup, u16 entry, bool halts)
{
    RigModesRun run = rig_call_in_modes(cart, setup, entry);
    // Only the single-stepped run is held to less when the call halts; the interpreted run is
    // still compared in full below.
    if (halts) {
        EXPECT_EQ(run.m[RIG_STEPPED]->pc, run.m[RIG_TRANSLATED]->pc) << "the single-stepped run ends elsewhere";
    } else {
        rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[RIG_STEPPED],
                            "the single-stepped run differs from the translated run");
    }
    rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
    EXPECT_EQ(rig_calls(run.m[RIG_STEPPED]), rig_calls(run.m[RIG_TRANSLATED])) << "the calls single-stepped";
    EXPECT_EQ(rig_calls(run.m[RIG_INTERPRETED]), rig_calls(run.m[RIG_TRANSLATED])) << "the calls interpreted";
    GBContext* kept = run.m[RIG_TRANSLATED];
    // Takes the kept machine out of the array, so that rig_modes_free does not destroy what the
    // caller is about to own.
    run.m[RIG_TRANSLATED] = nullptr;
    rig_modes_free(&run);
    return kept;
}

// ---- tables of cases ----------------------------------------------------------------------------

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
        // The cast drops the RIG_WORD bit: 0x1A100 with the value 0x1234 puts 0x34 at 0xA100 and
        // 0x12 at 0xA101. Only single bytes at 0xFF00-0xFF7F and 0xFFFF go through the bus; a pair
        // is poked directly even there, and so is high RAM.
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
    // Reads what the machine holds, hardware registers included, although rig_set writes those
    // through the bus.
    default: return (at & RIG_WORD) ? rig_peek16(c, (u16)at) : rig_peek(c, (u16)at);
    }
}

std::string rig_val_name(u32 at)
{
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
        // Runs once for each of the three machines, so `t.setup` has to give the same state every
        // time. It comes after `set` and can override it.
        auto setup = [&](GBContext* c) {
            for (const RigVal& v : t.set)
                rig_set(c, v);
            if (t.setup)
                t.setup(c);
        };
        RigModesRun run = rig_call_in_modes(cart, setup, t.entry);
        for (int k = 0; k < 3; k++) {
            if (t.halts && k == RIG_STEPPED)
                continue;
            SCOPED_TRACE(rig_mode_name((RigModeKind)k));
            GBContext* m = run.m[k];
            // Bytes come back widened to 16 bits, so an expected value above 0xFF can never match
            // one.
            for (const RigVal& v : t.expect)
                EXPECT_EQ(rig_get(m, v.at), v.value) << rig_val_name(v.at);
            if (t.cycles) {
                EXPECT_EQ(run.result[k].cycles, t.cycles);
            }
            // Runs before the end states are compared, so a change that `check` makes to one
            // machine alone can show up as a difference.
            if (t.check)
                t.check(m);
        }
        auto same = [&](RigModeKind k, const char* what) {
            // The exact form syncs but copies nothing across, so frame position and sound unit
            // have to agree too.
            if (t.exact) {
                gb_sync(run.m[RIG_TRANSLATED]);
                gb_sync(run.m[k]);
                EXPECT_EQ(rig_compare(run.m[RIG_TRANSLATED], run.m[k]), "") << what;
            } else {
                rig_expect_same_end(run.m[RIG_TRANSLATED], run.m[k], what);
            }
        };
        if (t.halts) {
            EXPECT_EQ(run.m[RIG_STEPPED]->pc, run.m[RIG_TRANSLATED]->pc);
        } else {
            same(RIG_STEPPED, "the single-stepped run differs from the translated run");
        }
        same(RIG_INTERPRETED, "the interpreted run differs from the translated run");
        rig_modes_free(&run);
    }
}

// ---- tables of addresses ------------------------------------------------------------------------

void rig_expect_entries(u16 bank, const std::vector<RigEntry>& entries)
{
    for (const RigEntry& e : entries) {
        // A start value that is no ROM bank, so the bank check cannot pass by accident if the
        // lookup leaves it unset.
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

void rig_expect_operands(u16 bank, const std::vector<u16>& addrs)
{
    for (u16 a : addrs) {
        const int at = rig_code_at(bank, a);
        // -1 means that no instruction covers the byte, and a result equal to the address means
        // that one starts there; both fail.
        EXPECT_TRUE(at >= 0 && at != a) << std::hex << bank << ":" << a << " is not inside an instruction";
    }
}

u32 rig_count_starts(u16 bank, u16 first, u16 last)
{
    u32 n = 0;
    // The counter is wider than u16, so the loop also ends when `last` is 0xFFFF.
    for (u32 a = first; a <= last; a++)
        n += rig_code_at(bank, (u16)a) == (int)a;
    return n;
}

void rig_expect_no_code(u16 bank, const std::vector<RigStretch>& stretches)
{
    // `last` is inclusive, hence the + 1: 0x4200-0x46FF is 0x500 bytes.
    for (const RigStretch& s : stretches)
        EXPECT_EQ(rig_code_under(bank, s.first, (u32)(s.last - s.first + 1)), "")
            << std::hex << "in the data " << s.first << "-" << s.last;
}

void rig_expect_translated(u16 bank, const std::vector<u16>& addrs)
{
    // The translation holds the unplanted code: what it runs is no fact about a planted image.
    if (rig_interpreted_only())
        return;
    RigCart cart = rig_cartridge();
    GBContext* ctx = rig_machine(cart);
    for (u16 addr : addrs) {
        // One machine serves the whole list, and the instruction just run may have changed the
        // bank, the stack pointer, the halt state or the DMA; each is set again for the next
        // address.
        if (addr >= 0x4000)
            rig_select_bank(ctx, (u8)bank);
        ctx->total_fallbacks = 0;
        // Makes the dispatch below return after one instruction instead of running on from the
        // address.
        ctx->single_step = 1;
        ctx->halted = 0;
        ctx->pc = addr;
        ctx->sp = 0xA8F0;
        // The table is indexed by the high byte of the address: 0x4123 uses entry 0x41.
        gb_page_dispatch[addr >> 8](ctx, addr, addr < 0x4000 ? 0 : bank);
        ctx->single_step = 0;
        ctx->dma.active = ctx->dma.pending = 0;
        EXPECT_EQ(ctx->total_fallbacks, 0u) << std::hex << bank << ":" << addr << " ran in the interpreter";
    }
    rig_destroy(ctx);
}

void rig_expect_jumps(const RigCart& cart, u16 bank, const std::vector<RigJump>& jumps)
{
    for (const RigJump& j : jumps) {
        GBContext* ctx = rig_game_machine(cart);
        if (j.from >= 0x4000)
            rig_select_bank(ctx, (u8)bank);
        // No call is set up and no return awaited: the step count alone decides where the run
        // ends, so a wrong count fails on the pc or the cycles.
        ctx->pc = j.from;
        u32 cycles = 0;
        ctx->total_fallbacks = 0;
        for (u32 i = 0; i < j.steps; i++)
            cycles += rig_step(ctx, RIG_SINGLE_STEP, 0);
        EXPECT_EQ(ctx->pc, j.to) << std::hex << "from " << j.from;
        EXPECT_EQ(cycles, j.cycles) << std::hex << "from " << j.from;
        // On a planted image the fallback count proves nothing, but the target and the cycles are
        // still checked.
        if (!rig_interpreted_only()) {
            EXPECT_EQ(ctx->total_fallbacks, 0u) << std::hex << "from " << j.from << " in the interpreter";
        }
        rig_destroy(ctx);
    }
}
