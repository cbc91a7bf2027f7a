// Translated routines charge their instructions' cycles in batches, and HALT waits and timed
// returns charge theirs at once, up to the next moment anything can notice. At every edge of a
// batch (a read or a write in its middle, an interrupt raised inside it, a state saved in its
// middle and loaded, a speed switch, the sound samples that fall inside and across it) the
// machine must end as one tick per instruction leaves it: the snippet's marks record the cycle,
// LY, DIV, TIMA, IF, the interrupts serviced and the sound samples so far, and every way of
// running it must agree with the others at every mark and in its final state.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/state_hash.h"
#include "game/support/game_hooks.h"
#include "game/support/gen_support.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig.h"

namespace {

struct Mark {
    u32 cycles; // since the call
    u8 ly, div, tima, iflags, speed;
    u8 serviced[5]; // the interrupt handlers' counts
    u64 samples, sample_hash;
    bool operator==(const Mark& o) const
    {
        return cycles == o.cycles && ly == o.ly && div == o.div && tima == o.tima && iflags == o.iflags &&
               speed == o.speed && std::equal(serviced, serviced + 5, o.serviced) && samples == o.samples &&
               sample_hash == o.sample_hash;
    }
};

// The run in progress (one at a time).
struct EdgeRun {
    std::vector<Mark> marks;
    u64 samples = 0;
    u64 sample_hash = GB_COSIM_FNV_SEED;
    u32 start = 0;
    RigResult result;
    GBContext* ctx = nullptr;
};
EdgeRun* s_run = nullptr;

void on_sample(GBContext*, i16 left, i16 right)
{
    s_run->samples++;
    s_run->sample_hash = (s_run->sample_hash ^ ((u32)(u16)left << 16 | (u16)right)) * GB_COSIM_FNV_PRIME;
}

void note_mark(GBContext* ctx)
{
    Mark m;
    m.cycles = ctx->cycles - s_run->start;
    m.ly = gb_read8(ctx, 0xFF44);
    m.div = gb_read8(ctx, 0xFF04);
    m.tima = gb_read8(ctx, 0xFF05);
    m.iflags = gb_read8(ctx, 0xFF0F);
    m.speed = ctx->cgb_double_speed;
    for (int i = 0; i < 5; i++)
        m.serviced[i] = rig_peek(ctx, (u16)(0xFF81 + i));
    m.samples = s_run->samples;
    m.sample_hash = s_run->sample_hash;
    s_run->marks.push_back(m);
    rig_ret(ctx);
}

// How the machine runs: translated or every address in the interpreter, with or without the
// batches (one tick per instruction), in the run loop's slices of `budget` cycles or one
// instruction per step, with or without a state saved and loaded back every few steps.
struct Way {
    const char* name;
    bool interpreted;
    bool tick_by_tick;
    u32 snapshot_every; // steps between a state saved and loaded back (0: never)
};

// How the steps go: the slices' budget is the test's input (the run loop catches the LCD up
// after every step, and a read of IF shows when), so the ways are compared slice by slice.
struct Slicing {
    RigMode mode;
    u32 budget;
};

// A state saved in the middle of whatever is running and loaded back.
void save_and_load(GBContext* ctx)
{
    u8* blob = nullptr;
    size_t size = 0;
    ASSERT_TRUE(gb_snapshot_serialize(ctx, &blob, &size));
    EXPECT_TRUE(gb_snapshot_deserialize(ctx, blob, size));
    free(blob);
}

// The snippet from `phase` cycles into the frame after the machine's start.
EdgeRun* run_edges(const RigCart& rom, const Way& way, const Slicing& slicing, u32 phase)
{
    EdgeRun* run = new EdgeRun;
    run->ctx = way.interpreted ? rig_reference_machine(rom) : rig_machine(rom);
    GBContext* c = run->ctx;
    c->sp = 0xDFF0;
    c->ime = 0;
    c->callbacks.audio_sample = on_sample;
    s_run = run;
    gb_tick(c, phase);
    c->stopped = 0;
    rig_clear_hooks();
    rig_intercept(rig_symbol("batch_mark"), note_mark);
    gbrt_tick_step_by_step = way.tick_by_tick;
    gbrt_wait_step_by_step = way.tick_by_tick;
    run->start = c->cycles;
    if (!way.snapshot_every) {
        RigCallOptions opt;
        opt.mode = slicing.mode;
        opt.budget = slicing.budget;
        run->result = rig_call(c, rig_symbol("t_batches"), opt);
    } else {
        rig_begin_call(c, rig_symbol("t_batches"));
        for (u64 steps = 1; !rig_returned(c) && c->cycles - run->start < 20'000'000; steps++) {
            rig_step(c, slicing.mode, slicing.budget);
            // Single steps are a few cycles each: a state every thousand of them or so.
            const u64 every = slicing.mode == RIG_SINGLE_STEP ? way.snapshot_every * 143 : way.snapshot_every;
            if (steps % every == 0)
                save_and_load(c);
        }
        run->result.returned = rig_returned(c);
        run->result.cycles = c->cycles - run->start;
    }
    gbrt_tick_step_by_step = false;
    gbrt_wait_step_by_step = false;
    s_run = nullptr;
    rig_clear_hooks();
    gb_sync(c);
    return run;
}

void free_run(EdgeRun* run)
{
    rig_destroy(run->ctx);
    delete run;
}

std::string show(const Mark& m)
{
    char buf[160];
    snprintf(buf, sizeof buf, "cycle %u LY %u DIV %02X TIMA %02X IF %02X speed %u served %u/%u/%u samples %llu", m.cycles,
             m.ly, m.div, m.tima, m.iflags, m.speed, m.serviced[0], m.serviced[1], m.serviced[2],
             (unsigned long long)m.samples);
    return buf;
}

// The first mark where two runs part, or "".
std::string first_difference(const std::vector<Mark>& a, const std::vector<Mark>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (!(a[i] == b[i]))
            return "mark " + std::to_string(i) + ": " + show(a[i]) + "\n  against " + show(b[i]);
    if (a.size() != b.size())
        return std::to_string(a.size()) + " marks against " + std::to_string(b.size());
    return "";
}

// The long tests run as shards, one a case of their table (or a case and a register), so that
// ctest spreads them over the cores: one test of hundreds of cases held up the end of the run.
// A shard is named after its case, in the letters, digits and underscores gtest takes.
std::string shard_name(const char* name)
{
    std::string out;
    for (const char* p = name; *p; p++) {
        if (isalnum((unsigned char)*p))
            out += *p;
        else if (*p != '\'' && !out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out;
}

template <auto cases>
std::string case_shard_name(const ::testing::TestParamInfo<size_t>& info)
{
    return shard_name(cases()[info.param].name);
}

TEST(BatchEdges, EveryWayAgreesAtEveryMarkAndAtTheEnd)
{
    const RigCart rom = rig_cartridge();
    const Way ways[] = {
        {"translated", false, false, 0},
        {"translated, one tick per instruction", false, true, 0},
        {"translated, a state saved and loaded now and then", false, false, 7},
        {"interpreted", true, false, 0},
        {"interpreted, one tick per instruction", true, true, 0},
    };
    const Slicing slicings[] = {{RIG_RUN, 4096}, {RIG_RUN, 333}, {RIG_RUN, 97}, {RIG_SINGLE_STEP, 0}};
    // Starts in the OAM scan, the HBlank of line 0 and in VBlank; the routines split into small
    // parts (where every jump between parts goes through the dispatcher) from one of them.
#ifdef TAMBRO_TEST_SMALL_PARTS
    const u32 phases[] = {300};
#else
    const u32 phases[] = {0, 300, 66000};
#endif
    for (u32 phase : phases) {
        for (const Slicing& slicing : slicings) {
            SCOPED_TRACE("phase " + std::to_string(phase) + ", " +
                         (slicing.mode == RIG_SINGLE_STEP ? std::string("single-stepped")
                                                          : "slices of " + std::to_string(slicing.budget)));
            EdgeRun* first = run_edges(rom, ways[0], slicing, phase);
            ASSERT_TRUE(first->result.returned) << first->result.failure;
            ASSERT_EQ(first->marks.size(), 2u * 13u + 2u);
            const Mark& last = first->marks.back();
            EXPECT_GT(last.samples, 5000u) << "the sound unit played all along";
            EXPECT_GT(last.serviced[0], 3u) << "VBlank";
            EXPECT_GT(last.serviced[1], 0u) << "LY=LYC";
            EXPECT_GT(last.serviced[2], 20u) << "timer";
            EXPECT_EQ(first->marks[13].speed, 1) << "the second round ran in double speed";
            EXPECT_EQ(last.speed, 0);
            for (size_t w = 1; w < std::size(ways); w++) {
                EdgeRun* other = run_edges(rom, ways[w], slicing, phase);
                EXPECT_TRUE(other->result.returned) << ways[w].name << ": " << other->result.failure;
                EXPECT_EQ(first_difference(first->marks, other->marks), "") << ways[w].name;
                EXPECT_EQ(other->result.cycles, first->result.cycles) << ways[w].name;
                other->ctx->frame_done = first->ctx->frame_done;
                other->ctx->frame_cycles = first->ctx->frame_cycles;
                other->ctx->frame_count = first->ctx->frame_count;
                other->ctx->stopped = first->ctx->stopped;
                EXPECT_EQ(rig_compare(first->ctx, other->ctx), "") << ways[w].name;
                free_run(other);
            }
            free_run(first);
        }
    }
}

// A routine leaving for the dispatcher's next routine hands its slack on, and the next one takes
// it in place of a fresh look only when nothing but that one dispatch came between. At each
// edge the entry must find what a fresh look at the same machine finds (or, where the slack is
// taken, the slack handed on: 4 cycles, never what a fresh look gives here).
struct HandOnCase {
    const char* name;
    bool stopped, halted;          // how the routine leaves
    void (*between)(GBContext* c); // what comes before the next entry
    bool taken;
};

void one_dispatch(GBContext* c) { c->dispatch_count++; }
int take_every_address(GBContext*, u16) { return 1; }
int decline_every_address(GBContext*, u16) { return 0; }
void override_hook(GBContext* c, int (*hook)(GBContext*, u16))
{
    int (*saved)(GBContext*, u16) = g_game_dispatch_override_hook;
    g_game_dispatch_override_hook = hook;
    game_dispatch_override(c, c->pc);
    g_game_dispatch_override_hook = saved;
    one_dispatch(c);
}

TEST(BatchEdges, AHandedOnSlackIsTakenOnlyRightAfterItsDispatch)
{
    const HandOnCase cases[] = {
        {"one dispatch and nothing else", false, false, one_dispatch, true},
        {"entered directly, without a dispatch", false, false, [](GBContext*) {}, false},
        {"two dispatches", false, false, [](GBContext* c) { c->dispatch_count += 2; }, false},
        {"left stopped, then a new slice", false, false, nullptr, false},
        {"left halted", false, true,
         [](GBContext* c) {
             c->halted = 0;
             one_dispatch(c);
         },
         false},
        {"an instruction interpreted between", false, false,
         [](GBContext* c) {
             one_dispatch(c);
             gb_tick(c, 4);
         },
         false},
        {"an access noted by the bus", false, false,
         [](GBContext* c) {
             one_dispatch(c);
             gb_write8(c, 0xFFFF, c->io[GB_IE_INDEX]);
         },
         false},
        {"a state saved and loaded at the same cycle", false, false,
         [](GBContext* c) {
             one_dispatch(c);
             u8* blob = nullptr;
             size_t size = 0;
             ASSERT_TRUE(gb_snapshot_serialize(c, &blob, &size));
             EXPECT_TRUE(gb_snapshot_deserialize(c, blob, size));
             free(blob);
         },
         false},
        {"a reset that ends on the same counts", false, false,
         [](GBContext* c) {
             const u32 cycles = c->cycles;
             const u64 dispatches = c->dispatch_count;
             gb_context_reset(c, true);
             c->cycles = cycles;
             c->dispatch_count = dispatches + 1;
         },
         false},
        {"the override took the address", false, false, [](GBContext* c) { override_hook(c, take_every_address); },
         false},
        {"the override declined it", false, false, [](GBContext* c) { override_hook(c, decline_every_address); },
         true},
    };
    const RigCart rom = rig_cartridge();
    for (const HandOnCase& hc : cases) {
        SCOPED_TRACE(hc.name);
        GBContext* c = rig_machine(rom);
        c->stopped = 0;
        c->carried_slack = 0;
        const GbtBatchState fresh = gbt_enter(c);
        ASSERT_TRUE(fresh.common);
        ASSERT_GT(fresh.slack, 4u);
        const bool new_slice = hc.between == nullptr;
        c->stopped = hc.stopped || new_slice;
        c->halted = hc.halted;
        gb_hand_on_slack(c, 4);
        if (new_slice) {
            c->stopped = 0;
            c->run_budget = 8;
            c->run_budget_start = c->cycles;
            one_dispatch(c);
        } else {
            hc.between(c);
        }
        const GbtBatchState entered = gbt_enter(c);
        c->carried_slack = 0;
        const GbtBatchState look = gbt_enter(c);
        if (hc.taken) {
            EXPECT_EQ(entered.slack, 4u);
            EXPECT_EQ(entered.common, 1u);
        } else {
            EXPECT_EQ(entered.slack, look.slack);
            EXPECT_EQ(entered.common, look.common);
        }
        rig_destroy(c);
    }
}


// A call taken at once enters its known target itself only where the dispatcher's next pass would
// do nothing but enter it, and counts and logs that pass as the dispatcher does. At each edge the
// call must leave the dispatch to the dispatcher, or log what the dispatcher's own pass for the
// same machine logs.
struct DirectEntryCase {
    const char* name;
    void (*setup)(GBContext* c);
    bool entered;
    bool switchable_only = false; // tells only where the target lies in the switchable area
    // A state in which gbt_call may take its call at once, which gbt_call_in_place follows: it
    // must answer there as gbt_dispatch_in_place does.
    bool after_call_at_once = true;
};

int s_hook_calls = 0;
int note_address(GBContext*, u16)
{
    s_hook_calls++;
    return 0;
}

TEST(BatchEdges, ACallEntersItsTargetItselfOnlyWhereTheDispatcherWouldDoNothingElse)
{
    const DirectEntryCase cases[] = {
        {"inside the dispatcher's loop", nullptr, true},
        {"outside it", [](GBContext* c) { c->dispatching = 0; }, false},
        {"stopped", [](GBContext* c) { c->stopped = 1; }, false, false, false},
        {"halted", [](GBContext* c) { c->halted = 1; }, false, false, false},
        {"single-stepped", [](GBContext* c) { c->single_step = 1; }, false, false, false},
        {"the HALT repeat pending", [](GBContext* c) { c->halt_bug = 1; }, false, false, false},
        {"a dispatch hook", [](GBContext*) { g_game_dispatch_override_hook = note_address; }, false},
        {"an instruction limit", [](GBContext*) { gbrt_instruction_limit = ~0ull; }, false, false, false},
        {"another ROM bank mapped", [](GBContext* c) { c->rom_bank = (u16)(c->rom_bank ^ 0x40); }, false, true},
        {"the upper bits of the bank register set", [](GBContext* c) { c->rom_bank = (u16)(c->rom_bank | 0x100); },
         true, true},
        {"an OAM DMA on", [](GBContext* c) { c->dma.active = 1; }, true},
        {"calls entered in place nested below their limit",
         [](GBContext*) { gbt_in_place_depth = GBT_IN_PLACE_DEPTH - 1; }, true},
        {"nested to their limit", [](GBContext*) { gbt_in_place_depth = GBT_IN_PLACE_DEPTH; }, false},
    };
    const RigCart rom = rig_cartridge();
    struct Target {
        u16 bank, addr;
    };
    const Target targets[] = {{0, rig_symbol("t_far_call")}, {0, rig_symbol("t_batches")}, {2, 0x4000}};
    for (const Target& t : targets) {
        const u16 bank = t.bank, target = t.addr;
        for (const DirectEntryCase& dc : cases) {
            SCOPED_TRACE(std::to_string(bank) + ":" + std::to_string(target) + ", " + dc.name);
            if (target < 0x4000 && dc.switchable_only)
                continue;
            // The entry in place, the dispatcher's own pass, and the entry in place right after a
            // call taken at once (gbt_call_in_place where that call can be taken).
            GBContext* machines[3] = {rig_machine(rom), rig_machine(rom), rig_machine(rom)};
            int (*const hook)(GBContext*, u16) = g_game_dispatch_override_hook;
            const u64 count = gbrt_instruction_count;
            u64 counted[3] = {0, 0, 0};
            for (int i = 0; i < 3; i++) {
                GBContext* c = machines[i];
                c->stopped = 0;
                c->rom_bank = target < 0x4000 ? 3 : bank;
                gb_tick(c, i == 1 ? 104 : 100); // not the same cycle: the log shows whose it is
                c->pc = target;
                g_game_dispatch_override_hook = nullptr;
                c->dispatching = 1;
                if (dc.setup)
                    dc.setup(c);
                const u64 before = c->dispatch_count;
                gbrt_instruction_count = 0;
                if (i == 0) {
                    EXPECT_EQ(gbt_dispatch_in_place(c, (u8)bank), dc.entered);
                } else if (i == 2) {
                    const bool in_place = dc.after_call_at_once ? gbt_call_in_place(c, (u8)bank)
                                                                : gbt_dispatch_in_place(c, (u8)bank);
                    EXPECT_EQ(in_place, dc.entered) << "after a call taken at once";
                } else if (dc.entered) {
                    // The dispatcher's own pass, one instruction of the target's routine.
                    c->dispatching = 0;
                    c->single_step = 1;
                    gb_dispatch(c, target);
                    c->single_step = 0;
                }
                counted[i] = gbrt_instruction_count;
                gbrt_instruction_limit = 0;
                gbt_in_place_depth = 0;
                g_game_dispatch_override_hook = hook;
                EXPECT_EQ(c->dispatch_count - before, dc.entered ? 1u : 0u);
            }
            gbrt_instruction_count = count;
            EXPECT_EQ(s_hook_calls, 0);
            if (dc.entered) {
                EXPECT_EQ(counted[0], counted[1]);
                const GBDispatchTraceEntry& a = machines[0]->dispatch_history[(machines[0]->dispatch_count - 1) % 64];
                const GBDispatchTraceEntry& b = machines[1]->dispatch_history[(machines[1]->dispatch_count - 1) % 64];
                EXPECT_EQ(a.cycles + 4, b.cycles);
                EXPECT_EQ(a.pc, b.pc);
                EXPECT_EQ(a.sp, b.sp);
                EXPECT_EQ(a.bank, b.bank);
                EXPECT_EQ(a.boot_rom_mapped, b.boot_rom_mapped);
                EXPECT_EQ(a.dma_active, b.dma_active);
                const GBDispatchTraceEntry& after_call =
                    machines[2]->dispatch_history[(machines[2]->dispatch_count - 1) % 64];
                EXPECT_EQ(memcmp(&a, &after_call, sizeof a), 0) << "logged after a call taken at once";
            } else {
                EXPECT_EQ(counted[0], 0u);
            }
            EXPECT_EQ(counted[2], counted[0]) << "counted after a call taken at once";
            for (GBContext* c : machines)
                rig_destroy(c);
        }
    }
}

// A call entered in place runs its routine as a call, and the caller goes on at its return label
// only where the routine left pc there with the caller's bank mapped and the dispatcher's next
// pass would do nothing but enter the caller there: that pass counted and logged as the
// dispatcher would, and the nesting back where it was. The routines here stand for the callee's
// ways of leaving.
struct ReturnCase {
    const char* name;
    void (*callee)(GBContext* c);
    bool resumed;
};

const u16 kCallerBank = 2, kReturnAddress = 0x4123;
u32 s_depth_inside = 0;
void returns(GBContext* c)
{
    s_depth_inside = gbt_in_place_depth;
    c->pc = kReturnAddress;
}

// A case's callee in the form that gbt_run_in_place enters.
void (*s_callee)(GBContext* c) = nullptr;
void callee_with(GBContext* c, GbtBatchState) { s_callee(c); }

// Two machines counted and logged the same dispatches.
void expect_same_dispatches(const GBContext* a, const GBContext* b)
{
    ASSERT_EQ(a->dispatch_count, b->dispatch_count);
    if (a->dispatch_count == 0)
        return;
    const GBDispatchTraceEntry& x = a->dispatch_history[(a->dispatch_count - 1) % GB_DISPATCH_HISTORY];
    const GBDispatchTraceEntry& y = b->dispatch_history[(b->dispatch_count - 1) % GB_DISPATCH_HISTORY];
    EXPECT_EQ(memcmp(&x, &y, sizeof x), 0);
}

TEST(BatchEdges, AReturnGoesOnInTheCallerOnlyWhereTheDispatcherWouldEnterItThere)
{
    const ReturnCase cases[] = {
        {"returned", returns, true},
        {"returned elsewhere", [](GBContext* c) { c->pc = kReturnAddress + 1; }, false},
        {"returned stopped", [](GBContext* c) {
             returns(c);
             c->stopped = 1;
         },
         false},
        {"halted", [](GBContext* c) {
             returns(c);
             c->halted = 1;
         },
         false},
        {"returned with another bank mapped", [](GBContext* c) {
             returns(c);
             c->rom_bank = kCallerBank + 1;
         },
         false},
        {"returned with the HALT repeat pending", [](GBContext* c) {
             returns(c);
             c->halt_bug = 1;
         },
         false},
        {"returned after a dispatch hook was set", [](GBContext* c) {
             returns(c);
             g_game_dispatch_override_hook = note_address;
         },
         false},
        {"returned handing on its slack", [](GBContext* c) {
             returns(c);
             gb_hand_on_slack(c, 12);
         },
         true},
        {"returned handing on its slack, then noted by the bus", [](GBContext* c) {
             returns(c);
             gb_hand_on_slack(c, 12);
             c->tick_look_again = 1;
         },
         true},
    };
    const RigCart rom = rig_cartridge();
    const u64 count = gbrt_instruction_count;
    for (const ReturnCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        GBContext* c = rig_machine(rom);
        int (*const hook)(GBContext*, u16) = g_game_dispatch_override_hook;
        g_game_dispatch_override_hook = nullptr;
        c->stopped = 0;
        c->rom_bank = kCallerBank;
        c->dispatching = 1;
        gb_tick(c, 100);
        c->stopped = 0;
        gbrt_instruction_count = 0;
        s_depth_inside = 0;
        const u64 before = c->dispatch_count;
        const bool resumed = gbt_returns_in_place(c, rc.callee, kReturnAddress, (u8)kCallerBank);
        const GbtBatchState look = resumed ? gbt_enter(c) : GbtBatchState{0, 0};
        g_game_dispatch_override_hook = hook;
        EXPECT_EQ(resumed, rc.resumed);
        EXPECT_EQ(gbt_in_place_depth, 0u);
        EXPECT_EQ(gbrt_instruction_count, rc.resumed ? 1u : 0u);
        EXPECT_EQ(c->dispatch_count - before, rc.resumed ? 1u : 0u);
        if (rc.resumed) {
            EXPECT_EQ(s_depth_inside, 1u);
            const GBDispatchTraceEntry& e = c->dispatch_history[(c->dispatch_count - 1) % 64];
            EXPECT_EQ(e.pc, kReturnAddress);
            EXPECT_EQ(e.bank, kCallerBank);
            EXPECT_EQ(e.cycles, c->cycles);
            EXPECT_EQ(e.sp, c->sp);
        }
        // The same call run in place as the translator writes it, its return's steps in one
        // (gbt_resume_in_place): the same answer, the same batch state for the caller, the same
        // machine, counts and log.
        GBContext* fused = rig_machine(rom);
        g_game_dispatch_override_hook = nullptr;
        fused->stopped = 0;
        fused->rom_bank = kCallerBank;
        fused->dispatching = 1;
        gb_tick(fused, 100);
        fused->stopped = 0;
        const u64 counted = gbrt_instruction_count;
        s_callee = rc.callee;
        gbt_run_in_place(fused, callee_with, GbtCallState{{0, 0}, GBT_CALL_IN_PLACE});
        const GbtResume back = gbt_resume_in_place(fused, kReturnAddress, (u8)kCallerBank);
        g_game_dispatch_override_hook = hook;
        EXPECT_EQ(back.resumed != 0, rc.resumed) << "in one step";
        if (back.resumed) {
            EXPECT_EQ(back.look.slack, look.slack);
            EXPECT_EQ(back.look.common, look.common);
        }
        EXPECT_EQ(gbt_in_place_depth, 0u);
        EXPECT_EQ(gbrt_instruction_count - counted, rc.resumed ? 1u : 0u);
        EXPECT_EQ(rig_compare(c, fused), "");
        expect_same_dispatches(c, fused);
        rig_destroy(fused);
        rig_destroy(c);
    }
    gbrt_instruction_count = count;
    EXPECT_EQ(s_hook_calls, 0);
}

// A routine leaves through a call, a jump out of its part or a return, and charges the batch
// before it with the transfer's own cycles in one sum where it can. Each must end as the same
// instructions ticked one by one end: with the stack at every edge of the memories written or read
// in place, the bus's hooks on, an OAM DMA, an EI pending, a note of the bus after the routine's
// look, a batch that reaches an LCD catch-up or a sound pair, an interrupt due, double speed.
enum TransferKind { CALL, JUMP_OUT, JP_HL, RET, RETI, RET_CONDITIONAL };

struct TransferCase {
    const char* name;
    u16 sp;
    void (*setup)(GBContext* c);      // before the routine's look at the machine
    void (*after_look)(GBContext* c); // between that look and the transfer
};

std::vector<std::string> s_transfer_taps;
// What a tap sees: the access, its cycle and pc (which the instruction stores before any access
// through the bus, even where the batch left it behind).
void note_transfer_write(GBContext* c, u16 address, u8 value)
{
    s_transfer_taps.push_back("write " + std::to_string(address) + "=" + std::to_string(value) + " at " +
                              std::to_string(c->cycles) + " pc " + std::to_string(c->pc));
}
void note_transfer_read(GBContext* c, u16 address)
{
    s_transfer_taps.push_back("read " + std::to_string(address) + " at " + std::to_string(c->cycles) + " pc " +
                              std::to_string(c->pc));
}
u8 cycle_read_override(GBContext* c, u16, u8 value) { return (u8)(value ^ c->cycles); }

// The end of a run with the bus's hooks: every hook off again, and what the taps saw.
std::vector<std::string> end_hooked_run()
{
    gbrt_tick_step_by_step = false;
    gb_custom_write_tap = nullptr;
    gb_custom_read_tap = nullptr;
    gb_custom_read_override = nullptr;
    g_gbws_active = 0;
    g_gbws_hooks.wram_write_tap = nullptr;
    return s_transfer_taps;
}

// The batched run and the run ticked one by one end alike, and the taps saw the same.
void expect_alike_and_free(GBContext* const machines[2], const std::vector<std::string> taps[2])
{
    EXPECT_EQ(rig_compare(machines[0], machines[1]), "");
    EXPECT_EQ(machines[0]->eram_dirty, machines[1]->eram_dirty);
    EXPECT_EQ(machines[0]->rtc.last_time, machines[1]->rtc.last_time);
    EXPECT_EQ(taps[0], taps[1]);
    for (int i = 0; i < 2; i++)
        rig_destroy(machines[i]);
}

// The slice's budget used up (as an open-ended slice's is once it has run a frame's worth of cycles
// with the frame not done: every tick stops then) or running out within the batch.
void budget_used_up(GBContext* c)
{
    c->run_budget = 64;
    c->run_budget_start = c->cycles - 64;
}
void budget_runs_out(GBContext* c)
{
    c->run_budget = 8;
    c->run_budget_start = c->cycles;
}

// A machine ready to enter a routine: running, interrupts off, no slack carried, and the stack at
// `sp` holding the address the routine returns to.
void ready_to_enter(GBContext* c, u16 sp, u16 return_to)
{
    c->stopped = 0;
    c->ime = 0;
    c->carried_slack = 0;
    c->sp = sp;
    gb_write8(c, sp, (u8)return_to);
    gb_write8(c, (u16)(sp + 1), (u8)(return_to >> 8));
}

// The separate steps (machine 0) and the one step (machine 1) ended alike: the batch state handed
// to the routine where it was `entered`, the instructions counted, the whole machine, the slack
// handed on and the dispatch log.
void expect_same_ends(const GbtCallState got[2], bool entered, const u64 counted[2], GBContext* const machines[2])
{
    if (entered) {
        EXPECT_EQ(got[1].entry.slack, got[0].entry.slack);
        EXPECT_EQ(got[1].entry.common, got[0].entry.common);
    }
    EXPECT_EQ(counted[1], counted[0]);
    EXPECT_EQ(rig_compare(machines[0], machines[1]), "");
    EXPECT_EQ(machines[0]->eram_dirty, machines[1]->eram_dirty);
    EXPECT_EQ(machines[0]->carried_slack, machines[1]->carried_slack);
    if (machines[0]->carried_slack) {
        EXPECT_EQ(machines[0]->carried_at_cycles, machines[1]->carried_at_cycles);
        EXPECT_EQ(machines[0]->carried_at_dispatch, machines[1]->carried_at_dispatch);
    }
    expect_same_dispatches(machines[0], machines[1]);
}

// A machine about to make a call or jump in a routine of ROM bank `bank` that was entered with a
// slack of 64 handed on (below the machine's own): the look that routine's entry took.
GbtBatchState entered_with_a_handed_on_slack(GBContext* c, u16 sp, u16 bank)
{
    ready_to_enter(c, sp, 0x1234);
    c->rom_bank = bank;
    c->dispatching = 1;
    g_game_dispatch_override_hook = nullptr;
    gb_tick(c, 100);
    c->stopped = 0;
    gb_hand_on_slack(c, 64);
    one_dispatch(c);
    return gbt_enter(c);
}

// gbt_call_enter is gbt_call, gbt_call_in_place where that call was taken at once, and the look
// of the routine then entered in place, in one step. At each edge of those steps it must answer
// as they do, hand the routine the batch state that its look would take, and leave the machine,
// the slack handed on, the counts and the dispatch log as they leave them.
constexpr u32 kUpToTheSlack = ~0u; // a batch that leaves the call no room in the slack
struct CallEnterCase {
    const char* name;
    u16 sp;
    u32 pending;
    void (*setup)(GBContext* c); // after the calling routine's look
    u16 how;
};

TEST(BatchEdges, ACallEnteredInOneStepEndsAsItsSteps)
{
    const u16 bank = 2, target = 0x4000, ret = 0x4BCD;
    const CallEnterCase cases[] = {
        {"entered in place", 0xA102, 8, nullptr, GBT_CALL_IN_PLACE},
        {"with an empty batch", 0xA102, 0, nullptr, GBT_CALL_IN_PLACE},
        {"outside the dispatcher's loop", 0xA102, 8, [](GBContext* c) { c->dispatching = 0; }, GBT_CALL_TAKEN},
        {"a dispatch hook", 0xA102, 8, [](GBContext*) { g_game_dispatch_override_hook = note_address; },
         GBT_CALL_TAKEN},
        {"nested to their limit", 0xA102, 8, [](GBContext*) { gbt_in_place_depth = GBT_IN_PLACE_DEPTH; },
         GBT_CALL_TAKEN},
        {"nested below it", 0xA102, 8, [](GBContext*) { gbt_in_place_depth = GBT_IN_PLACE_DEPTH - 1; },
         GBT_CALL_IN_PLACE},
        {"another ROM bank mapped", 0xA102, 8, [](GBContext* c) { c->rom_bank = bank + 1; }, GBT_CALL_TAKEN},
        {"halted", 0xA102, 8, [](GBContext* c) { c->halted = 1; }, GBT_CALL_IN_PLACE},
        {"HRAM stack", 0xFFF0, 8, nullptr, GBT_CALL_IN_PLACE},
        {"HRAM stack outside the dispatcher's loop", 0xFFF0, 8, [](GBContext* c) { c->dispatching = 0; },
         GBT_CALL_TAKEN},
        {"VRAM stack", 0x9002, 8, nullptr, GBT_CALL_PUSHED},
        {"stack across cartridge RAM and work RAM", 0xC001, 8, nullptr, GBT_CALL_IN_PLACE},
        {"the batch up to the slack", 0xA102, kUpToTheSlack, nullptr, GBT_CALL_PUSHED},
        {"an EI pending", 0xA102, 8, [](GBContext* c) { c->ime_pending = 2; }, GBT_CALL_PUSHED},
        {"a note of the bus", 0xA102, 8, [](GBContext* c) { c->tick_look_again = 1; }, GBT_CALL_PUSHED},
        {"a write tap", 0xA102, 8, [](GBContext*) { gb_custom_write_tap = note_transfer_write; }, GBT_CALL_PUSHED},
    };
    const RigCart rom = rig_cartridge();
    const u64 count = gbrt_instruction_count;
    int (*const hook)(GBContext*, u16) = g_game_dispatch_override_hook;
    for (const CallEnterCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
        GbtCallState got[2] = {};
        u64 counted[2] = {};
        for (int i = 0; i < 2; i++) {
            GBContext* c = machines[i];
            s_transfer_taps.clear();
            // The routine the call enters takes what is left of the caller's handed-on slack.
            const GbtBatchState look = entered_with_a_handed_on_slack(c, cc.sp, bank);
            ASSERT_EQ(look.slack, 64u);
            if (cc.setup)
                cc.setup(c);
            c->pc = 0x4001;
            const u32 pending = cc.pending == kUpToTheSlack ? (look.slack - 1) & ~3u : cc.pending;
            gbrt_instruction_count = 0;
            if (i == 0) {
                // The steps as the translator wrote them before they were one.
                GbtCallState& g = got[0];
                g.how = !gbt_call(c, pending, ret, target, look.slack) ? GBT_CALL_PUSHED
                        : gbt_call_in_place(c, (u8)bank)                   ? GBT_CALL_IN_PLACE
                                                                           : GBT_CALL_TAKEN;
                if (g.how == GBT_CALL_IN_PLACE)
                    g.entry = gbt_enter(c);
            } else {
                got[1] = gbt_call_enter(c, pending, ret, target, look.slack, (u8)bank);
            }
            counted[i] = gbrt_instruction_count;
            end_hooked_run();
            gbt_in_place_depth = 0;
            g_game_dispatch_override_hook = hook;
        }
        EXPECT_EQ(got[0].how, cc.how) << "the steps";
        EXPECT_EQ(got[1].how, got[0].how);
        expect_same_ends(got, got[0].how == GBT_CALL_IN_PLACE, counted, machines);
        for (GBContext* c : machines)
            rig_destroy(c);
    }
    gbrt_instruction_count = count;
    EXPECT_EQ(s_hook_calls, 0);
}

// gbt_jump_enter is gbt_jump_out with the dispatcher's next pass made in place where that pass
// would do nothing but enter the target's routine. Where it enters, the steps it stands for (the
// jump out, the dispatcher's test and its look at the entry) must answer alike and leave the
// machine, the counts and the dispatch log alike, and the routine must get the batch state that
// its look would take; where it does not, the jump out alone must leave the machine as it does.
struct JumpEnterCase {
    const char* name;
    u32 pending;
    void (*setup)(GBContext* c); // after the jumping routine's look
    bool in_place;
};

TEST(BatchEdges, AJumpEnteredInOneStepEndsAsItsSteps)
{
    const u16 bank = 2, target = 0x4000;
    const u32 n = 16;
    const JumpEnterCase cases[] = {
        {"entered in place", 8, nullptr, true},
        {"with an empty batch", 0, nullptr, true},
        {"outside the dispatcher's loop", 8, [](GBContext* c) { c->dispatching = 0; }, false},
        {"a dispatch hook", 8, [](GBContext*) { g_game_dispatch_override_hook = note_address; }, false},
        {"nested to their limit", 8, [](GBContext*) { gbt_in_place_depth = GBT_IN_PLACE_DEPTH; }, false},
        {"nested below it", 8, [](GBContext*) { gbt_in_place_depth = GBT_IN_PLACE_DEPTH - 1; }, true},
        {"another ROM bank mapped", 8, [](GBContext* c) { c->rom_bank = bank + 1; }, false},
        {"halted", 8, [](GBContext* c) { c->halted = 1; }, false},
        {"stopped", 8, [](GBContext* c) { c->stopped = 1; }, false},
        {"the batch up to the slack", kUpToTheSlack, nullptr, false},
        {"an OAM DMA on", 8, [](GBContext* c) { c->dma.active = 1; }, false},
        {"a note of the bus", 8, [](GBContext* c) { c->tick_look_again = 1; }, false},
    };
    const RigCart rom = rig_cartridge();
    const u64 count = gbrt_instruction_count;
    int (*const hook)(GBContext*, u16) = g_game_dispatch_override_hook;
    for (const JumpEnterCase& jc : cases) {
        SCOPED_TRACE(jc.name);
        GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
        GbtCallState got[2] = {};
        u64 counted[2] = {};
        for (int i = 0; i < 2; i++) {
            GBContext* c = machines[i];
            const GbtBatchState look = entered_with_a_handed_on_slack(c, 0xA102, bank);
            ASSERT_EQ(look.slack, 64u);
            if (jc.setup)
                jc.setup(c);
            c->pc = target;
            const u32 pending = jc.pending == kUpToTheSlack ? (look.slack - 1) & ~3u : jc.pending;
            gbrt_instruction_count = 0;
            if (i == 0) {
                gbt_jump_out(c, pending, n, look.slack, true);
                got[0].how = GBT_CALL_TAKEN;
                if (jc.in_place) {
                    // The dispatcher's pass, with the loop's own tests.
                    EXPECT_TRUE(!c->stopped && !c->halted && gbt_dispatch_in_place(c, (u8)bank));
                    got[0] = GbtCallState{gbt_enter(c), GBT_CALL_IN_PLACE};
                }
            } else {
                got[1] = gbt_jump_enter(c, pending, n, look.slack, true, (u8)bank);
            }
            counted[i] = gbrt_instruction_count;
            gbt_in_place_depth = 0;
            g_game_dispatch_override_hook = hook;
        }
        EXPECT_EQ(got[1].how, jc.in_place ? GBT_CALL_IN_PLACE : GBT_CALL_TAKEN);
        expect_same_ends(got, jc.in_place, counted, machines);
        for (GBContext* c : machines)
            rig_destroy(c);
    }
    gbrt_instruction_count = count;
    EXPECT_EQ(s_hook_calls, 0);
}

// A routine's entry as the translator writes it: the look, and the batch it begins.
#define ROUTINE_ENTRY()                          \
    const GbtBatchState entry_ = gbt_enter(ctx); \
    bool common = entry_.common != 0;            \
    u32 pending = 0, slack = entry_.slack

// The instructions as the translator writes them: a batch of register-only instructions of 4
// cycles each (pc and the stop test only where the batch ends), then the transfer, with pc
// brought up to date first.
void transfer_as_generated(GBContext* ctx, TransferKind kind, u32 batch, void (*after_look)(GBContext* c))
{
    ROUTINE_ENTRY();
    if (after_look)
        after_look(ctx);
    for (u32 i = 0; i < batch; i += 4)
        GBT_REG_TICK(4, 0x4001);
    ctx->pc = 0x4001;
    switch (kind) {
    case CALL:
        if (!gbt_call(ctx, pending, 0x4BCD, 0x4567, slack)) {
            slack -= pending;
            GBT_RETEST();
            ctx->pc = 0x4567;
            gbt_jump_out(ctx, 0, 24, slack, common);
        }
        return;
    case JUMP_OUT:
        ctx->pc = 0x4567;
        gbt_jump_out(ctx, pending, 16, slack, common);
        return;
    case JP_HL:
        gbrt_jump_hl(ctx);
        gbt_jump_out(ctx, pending, 4, slack, common);
        return;
    case RET: gb_ret_timed_within(ctx, pending, 0, false, slack); return;
    case RETI: gb_ret_timed_within(ctx, pending, 0, true, slack); return;
    case RET_CONDITIONAL: gb_ret_timed_within(ctx, pending, 1, false, slack); return;
    }
}

std::span<const TransferCase> transfer_cases()
{
    static const TransferCase cases[] = {
        {"cartridge RAM stack", 0xA102, nullptr, nullptr},
        {"stack across cartridge RAM and work RAM", 0xC001, nullptr, nullptr},
        {"return's stack across cartridge RAM and work RAM", 0xBFFF, nullptr, nullptr},
        {"call's stack across VRAM and cartridge RAM", 0xA001, nullptr, nullptr},
        {"stack across the work RAM banks", 0xD001, [](GBContext* c) { gb_write8(c, 0xFF70, 3); }, nullptr},
        {"stack across work RAM and its echo", 0xE001, nullptr, nullptr},
        {"stack across the registers and HRAM", 0xFF81, nullptr, nullptr},
        {"HRAM stack", 0xFFF0, nullptr, nullptr},
        {"stack across HRAM and IE", 0x0000, nullptr, nullptr},
        {"OAM stack", 0xFE10, nullptr, nullptr},
        {"VRAM stack", 0x9002, nullptr, nullptr},
        {"cartridge RAM disabled", 0xA102, [](GBContext* c) { gb_write8(c, 0x0000, 0x00); }, nullptr},
        {"bus taps", 0xC100,
         [](GBContext*) {
             gb_custom_write_tap = note_transfer_write;
             gb_custom_read_tap = note_transfer_read;
         },
         nullptr},
        {"a read override that sees the cycle count", 0xC100,
         [](GBContext*) { gb_custom_read_override = cycle_read_override; }, nullptr},
        {"extended view on work RAM", 0xC100,
         [](GBContext*) {
             g_gbws_active = 1;
             g_gbws_hooks.wram_write_tap = note_transfer_write;
         },
         nullptr},
        {"OAM DMA on", 0xFFF0,
         [](GBContext* c) {
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
         },
         nullptr},
        {"OAM DMA starting", 0xFFF0, [](GBContext* c) { gb_write8(c, 0xFF46, 0xC0); }, nullptr},
        {"EI pending", 0xC100, [](GBContext* c) { c->ime_pending = 2; }, nullptr},
        {"a write noted by the bus after the look", 0xC100, nullptr,
         [](GBContext* c) { gb_write8(c, 0xFFFF, c->io[GB_IE_INDEX]); }},
        {"VBlank due with IME on", 0xC100,
         [](GBContext* c) {
             c->ime = 1;
             c->io[GB_IE_INDEX] = 0x01;
             c->io[IO_IF] |= 0x01;
         },
         nullptr},
        {"VBlank requested, IME off", 0xC100,
         [](GBContext* c) {
             c->io[GB_IE_INDEX] = 0x01;
             c->io[IO_IF] |= 0x01;
         },
         nullptr},
        {"the batch reaches an LCD catch-up", 0xC100,
         [](GBContext* c) { gb_tick(c, (256 - 20 - (c->cycles & 0xFF)) & 0xFF); }, nullptr},
        {"the transfer reaches a sound pair", 0xC100,
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             while (c->apu->step_budget > 20)
                 gb_tick(c, 4);
         },
         nullptr},
        {"double speed", 0xA102, [](GBContext* c) { c->cgb_double_speed = 1; }, nullptr},
        {"the slice's budget used up", 0xA102, budget_used_up, nullptr},
        {"the slice's budget running out within the batch", 0xA102, budget_runs_out, nullptr},
    };
    return cases;
}

class TransfersOutOfTheRoutine : public ::testing::TestWithParam<size_t> {};

TEST_P(TransfersOutOfTheRoutine, EndAsTickByTick)
{
    const TransferCase& tc = transfer_cases()[GetParam()];
    const struct {
        TransferKind kind;
        const char* name;
    } kinds[] = {{CALL, "call"},  {JUMP_OUT, "jump out of the part"}, {JP_HL, "JP HL"},
                 {RET, "return"}, {RETI, "RETI"},                   {RET_CONDITIONAL, "conditional return"}};
    const RigCart rom = rig_cartridge();
    for (const auto& k : kinds) {
        for (u32 batch : {0u, 12u}) {
            SCOPED_TRACE(std::string(tc.name) + ", " + k.name + ", batch of " + std::to_string(batch));
            GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
            std::vector<std::string> taps[2];
            for (int i = 0; i < 2; i++) {
                GBContext* c = machines[i];
                ready_to_enter(c, tc.sp, 0x4BCD);
                c->h = 0x45;
                c->l = 0x67;
                s_transfer_taps.clear();
                if (tc.setup)
                    tc.setup(c);
                gbrt_tick_step_by_step = i == 1;
                c->tick_look_again = 0;
                transfer_as_generated(c, k.kind, batch, tc.after_look);
                taps[i] = end_hooked_run();
            }
            expect_alike_and_free(machines, taps);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BatchEdges, TransfersOutOfTheRoutine, ::testing::Range<size_t>(0, transfer_cases().size()),
                         case_shard_name<transfer_cases>);


// A batch goes on through a memory access that touches its byte alone whatever the cycle, and is
// charged before any other. Around a read, a write, a push or a pop at every edge of the
// memories, with the bus's hooks, an OAM DMA, a note of the bus, an LCD catch-up or a sound pair
// within reach, the machine must end as one tick per instruction leaves it, and read the same.
struct AccessCase {
    const char* name;
    void (*setup)(GBContext* c);      // before the routine's look at the machine
    void (*after_look)(GBContext* c) = nullptr; // between that look and the batch
};

// LCD_READ: a read of an LCD register at a constant address (the register's own step,
// GBT_MTICK_LCD_READ).
enum AccessKind { READ, WRITE, PUSH, POP, MODIFY, LCD_READ };

// `joypad_form`: the read or write as the translator writes it at the joypad register's constant
// address (its own places), else as at an address known only at run time.
void access_as_generated(GBContext* ctx, u16 address, AccessKind kind, void (*after_look)(GBContext* c),
                         bool joypad_form = false)
{
    ROUTINE_ENTRY();
    if (after_look)
        after_look(ctx);
    for (int i = 0; i < 3; i++)
        GBT_REG_TICK(4, 0x4002);
    if (kind == PUSH || kind == POP) {
        // The stack's two bytes at `address` and the next.
        ctx->sp = (u16)(kind == PUSH ? address + 2 : address);
        if (kind == PUSH) {
            u8* const pair_ = gbt_push_place(ctx, (u16)(ctx->sp - 2));
            if (GBT_GOES_ON_AT(16, pair_)) {
                gbt_push_in_place(ctx, pair_, 0x4BCD);
                pending += 16;
            } else {
                ctx->pc = 0x4002;
                GBT_FLUSH();
                gbt_push16(ctx, 0x4BCD);
                GBT_RETEST();
                ctx->pc = 0x4003;
                GBT_TICK(16);
                GBT_STOP_TEST();
            }
        } else {
            const u8* const pair_ = gbt_pop_place(ctx, ctx->sp);
            if (GBT_GOES_ON_AT(12, pair_)) {
                gb_set_bc(ctx, gbt_pop_in_place(ctx, pair_));
                pending += 12;
            } else {
                ctx->pc = 0x4002;
                GBT_FLUSH();
                gb_set_bc(ctx, gbt_pop16(ctx));
                ctx->pc = 0x4003;
                GBT_TICK(12);
                GBT_STOP_TEST();
            }
        }
    } else if (kind == MODIFY) {
        // INC [HL] at `address`.
        gb_set_hl(ctx, address);
        u16 hl = gb_hl(ctx);
        u8* const place_ = gbt_modify_place(ctx, hl);
        if (GBT_GOES_ON_AT(12, place_)) {
            gbt_write_in_place(ctx, place_, hl, gb_inc8(ctx, *place_));
            pending += 12;
        } else {
            GBT_FLUSH();
            ctx->pc = 0x4003;
            GBT_TICK(8);
            const u8 v = gb_inc8(ctx, gb_read8_fast(ctx, hl));
            GBT_TICK(4);
            gb_write8_fast(ctx, hl, v);
            GBT_RETEST();
            GBT_STOP_TEST();
        }
    } else if (kind == LCD_READ) {
        u16 addr = address;
        GBT_MTICK_LCD_READ(12, addr, 0x4002);
        ctx->b = *place_;
        GBT_AFTER_ACCESS(addr);
        GBT_STOP_TEST();
    } else {
        u16 addr = address;
        if (kind == WRITE) {
            GBT_MTICK_PLACE(8, addr, (joypad_form ? gbt_joypad_write_place : gbt_write_place), 0x4002);
            if (through_) {
                gbt_write_in_place(ctx, place_, addr, 0x5A);
            } else {
                gb_write8_fast(ctx, addr, 0x5A);
                GBT_RETEST();
                GBT_AFTER_ACCESS(addr);
                GBT_STOP_TEST();
            }
        } else {
            GBT_MTICK_PLACE(8, addr, (joypad_form ? gbt_joypad_read_place : gbt_read_place), 0x4002);
            if (through_) {
                ctx->b = *place_;
            } else {
                ctx->b = gb_read8_fast(ctx, addr);
                GBT_AFTER_ACCESS(addr);
                GBT_STOP_TEST();
            }
        }
    }
    for (int i = 0; i < 3; i++)
        GBT_REG_TICK(4, 0x4003);
    ctx->pc = 0x4003;
    gb_ret_timed_within(ctx, pending, 0, false, slack);
}

// The access of `kind` at `address` as the generated code makes it, on two machines set up alike
// (with work RAM bank 2 mapped, or the bank the machine starts with), in a batch and tick by
// tick; `machines` and `taps` take each run's machine and its taps (`joypad_form`: see access_as_generated).
void access_both_ways(const RigCart& rom, const AccessCase& ac, u16 address, AccessKind kind, bool wram_bank_2,
                      GBContext* machines[2], std::vector<std::string> taps[2], bool joypad_form = false)
{
    for (int i = 0; i < 2; i++) {
        GBContext* c = machines[i] = rig_machine(rom);
        if (wram_bank_2)
            gb_write8(c, 0xFF70, 2);
        ready_to_enter(c, 0xC100, 0x4500);
        s_transfer_taps.clear();
        if (ac.setup)
            ac.setup(c);
        gbrt_tick_step_by_step = i == 1;
        c->tick_look_again = 0;
        access_as_generated(c, address, kind, ac.after_look, joypad_form);
        taps[i] = end_hooked_run();
    }
}

std::span<const AccessCase> access_cases()
{
    static const AccessCase cases[] = {
        {"plain", nullptr},
        {"cartridge RAM disabled", [](GBContext* c) { gb_write8(c, 0x0000, 0x00); }},
        {"bus taps",
         [](GBContext*) {
             gb_custom_write_tap = note_transfer_write;
             gb_custom_read_tap = note_transfer_read;
         }},
        {"a read override that sees the cycle count", [](GBContext*) { gb_custom_read_override = cycle_read_override; }},
        {"extended view on work RAM",
         [](GBContext*) {
             g_gbws_active = 1;
             g_gbws_hooks.wram_write_tap = note_transfer_write;
         }},
        {"OAM DMA on",
         [](GBContext* c) {
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
         }},
        {"a write noted by the bus after the look", nullptr,
         [](GBContext* c) { gb_write8(c, 0xFFFF, c->io[GB_IE_INDEX]); }},
        {"the batch reaches an LCD catch-up",
         [](GBContext* c) { gb_tick(c, (256 - 24 - (c->cycles & 0xFF)) & 0xFF); }},
        {"the batch reaches a sound pair",
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             while (c->apu->step_budget > 24)
                 gb_tick(c, 4);
         }},
        {"double speed", [](GBContext* c) { c->cgb_double_speed = 1; }},
        {"the slice's budget used up", budget_used_up},
        {"the slice's budget running out within the batch", budget_runs_out},
        {"a boot ROM over bank 0",
         [](GBContext* c) {
             u8 boot[256];
             for (int i = 0; i < 256; i++)
                 boot[i] = (u8)(0xC3 ^ i);
             ASSERT_TRUE(gb_context_load_boot_rom(c, boot, sizeof boot));
             c->boot_rom_mapped = 1;
         }},
    };
    return cases;
}

class AccessesInPlace : public ::testing::TestWithParam<size_t> {};

TEST_P(AccessesInPlace, LetTheBatchGoOnAsTickByTick)
{
    const AccessCase& ac = access_cases()[GetParam()];
    const u16 addresses[] = {0x0000, 0x1FFF, 0x2000, 0x3000, 0x3FFF, 0x4000, 0x7FFF, 0x8000,
                             0x9FFF, 0xA000, 0xBFFF, 0xC000, 0xCFFF, 0xD000, 0xDFFF, 0xE000,
                             0xFE00, 0xFF0F, 0xFF44, 0xFF7F, 0xFF80, 0xFFFE, 0xFFFF};
    const RigCart rom = rig_cartridge();
    for (u16 address : addresses) {
        for (AccessKind kind : {READ, WRITE, PUSH, POP, MODIFY}) {
            static const char* const KIND[] = {", read at ", ", write at ", ", push to ", ", pop from ",
                                               ", increment at "};
            SCOPED_TRACE(std::string(ac.name) + KIND[kind] + std::to_string(address));
            GBContext* machines[2];
            std::vector<std::string> taps[2];
            access_both_ways(rom, ac, address, kind, true, machines, taps);
            expect_alike_and_free(machines, taps);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BatchEdges, AccessesInPlace, ::testing::Range<size_t>(0, access_cases().size()),
                         case_shard_name<access_cases>);

// The joypad register and its neighbours, read, written and incremented in place or through the
// bus (the register itself at its constant address and at one known only at run time): with
// buttons held on the lines selected or not, the machine's own joypad bytes, a Super
// Game Boy receiving packets or taking two players' reads in turn, the bus's hooks, an OAM DMA,
// the slice's budget and double speed, as one tick per instruction leaves the machine.
std::span<const AccessCase> joypad_cases()
{
    static u8 own_joypad[2] = {0xF6, 0xFA};
    static const AccessCase cases[] = {
        {"no button held", nullptr},
        {"buttons held, their lines selected",
         [](GBContext* c) {
             g_joypad_buttons = 0xF5;
             gb_write8(c, 0xFF00, 0x10);
         }},
        {"directions held, their lines selected",
         [](GBContext* c) {
             g_joypad_dpad = 0xFA;
             gb_write8(c, 0xFF00, 0x20);
         }},
        {"the machine's own joypad, both lines selected",
         [](GBContext* c) {
             c->joypad = own_joypad;
             gb_write8(c, 0xFF00, 0x00);
         }},
        {"a Super Game Boy receiving packets", [](GBContext* c) { gb_sgb_set_enabled(c->sgb, true); }},
        {"a Super Game Boy taking two players' reads in turn",
         [](GBContext* c) {
             gb_sgb_set_enabled(c->sgb, true);
             c->sgb->players = 2;
         }},
        {"bus taps",
         [](GBContext*) {
             gb_custom_write_tap = note_transfer_write;
             gb_custom_read_tap = note_transfer_read;
         }},
        {"a read override that sees the cycle count", [](GBContext*) { gb_custom_read_override = cycle_read_override; }},
        {"OAM DMA on",
         [](GBContext* c) {
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
         }},
        {"the slice's budget running out within the batch", budget_runs_out},
        {"double speed", [](GBContext* c) { c->cgb_double_speed = 1; }},
    };
    return cases;
}

class JoypadRegister : public ::testing::TestWithParam<size_t> {};

TEST_P(JoypadRegister, InPlaceAsTickByTick)
{
    const AccessCase& ac = joypad_cases()[GetParam()];
    const RigCart rom = rig_cartridge();
    for (u16 address : {0xFEFF, 0xFF00, 0xFF01}) {
        for (AccessKind kind : {READ, WRITE, MODIFY}) {
            for (bool joypad_form : {false, true}) {
                if (joypad_form && (address != 0xFF00 || kind == MODIFY))
                    continue;
                static const char* const KIND[] = {", read at ", ", write at ", "", "", ", increment at "};
                SCOPED_TRACE(std::string(ac.name) + KIND[kind] + std::to_string(address) +
                             (joypad_form ? " (its constant address)" : ""));
                GBContext* machines[2];
                std::vector<std::string> taps[2];
                access_both_ways(rom, ac, address, kind, false, machines, taps, joypad_form);
                g_joypad_dpad = g_joypad_buttons = 0xFF;
                const GBSgb* const sgb[2] = {machines[0]->sgb, machines[1]->sgb};
                EXPECT_EQ(sgb[0]->current_player, sgb[1]->current_player);
                EXPECT_EQ(sgb[0]->line_state, sgb[1]->line_state) << "the packets' lines";
                EXPECT_EQ(sgb[0]->receiving, sgb[1]->receiving);
                EXPECT_EQ(sgb[0]->bit_count, sgb[1]->bit_count);
                for (GBContext* c : machines)
                    c->joypad = nullptr;
                expect_alike_and_free(machines, taps);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BatchEdges, JoypadRegister, ::testing::Range<size_t>(0, joypad_cases().size()),
                         case_shard_name<joypad_cases>);

// The LCD register `address` changes its byte (the LCD caught up) within the next line's length.
u32 cycles_to_change(GBContext* c, u16 address)
{
    const u32 start = c->cycles;
    const u8 before = gb_read8(c, address);
    while (gb_read8(c, address) == before && c->cycles - start < 456)
        gb_tick(c, 4);
    return c->cycles - start;
}

// The LCD's registers read as the generated code reads them, around every edge where one of them
// changes: LY at a line's change (at its first cycles LY still reads back the line before) and at
// VBlank's start, STAT's mode edges, LY=LYC with its interrupt pending, with the LCD off, in double
// speed and with a read tap, from phases before, at and after the edge, as one tick per
// instruction leaves the machine (the byte read included).
struct LcdCase {
    const char* name;
    void (*setup)(GBContext* c); // before the edge is looked for
    u16 edge_of;                 // the register whose change the phases are taken from
};

std::span<const LcdCase> lcd_cases()
{
    static const LcdCase cases[] = {
        {"a line's change", nullptr, 0xFF44},
        {"STAT's mode edges", nullptr, 0xFF41},
        {"VBlank's start",
         [](GBContext* c) {
             while (gb_read8(c, 0xFF44) != 142)
                 gb_tick(c, 4);
         },
         0xFF44},
        {"LY=LYC with its interrupt enabled and IME on",
         [](GBContext* c) {
             gb_write8(c, 0xFFFF, 0x02);
             gb_write8(c, 0xFF41, 0x40);
             gb_write8(c, 0xFF45, (u8)((gb_read8(c, 0xFF44) + 2) % 154));
             c->ime = 1;
         },
         0xFF44},
        {"double speed", [](GBContext* c) { c->cgb_double_speed = 1; }, 0xFF44},
        {"double speed, STAT's mode edges", [](GBContext* c) { c->cgb_double_speed = 1; }, 0xFF41},
        {"the LCD off", [](GBContext* c) { gb_write8(c, 0xFF40, (u8)(gb_read8(c, 0xFF40) & 0x7F)); }, 0xFF44},
        {"a read tap", [](GBContext*) { gb_custom_read_tap = note_transfer_read; }, 0xFF44},
    };
    return cases;
}

const u16 kLcdRegistersRead[] = {0xFF40, 0xFF41, 0xFF44, 0xFF45, 0xFF4B};

// A shard a case and a register read: with its five registers, a case took more than a tenth
// of the whole.
class LcdRegisterReads : public ::testing::TestWithParam<std::tuple<size_t, u16>> {};

TEST_P(LcdRegisterReads, AsTickByTick)
{
    const LcdCase& lc = lcd_cases()[std::get<0>(GetParam())];
    const u16 address = std::get<1>(GetParam());
    const RigCart rom = rig_cartridge();
    for (u32 before = 0; before <= 44; before += 4) {
        SCOPED_TRACE(std::string(lc.name) + ", read at " + std::to_string(address) + ", " +
                     std::to_string(before) + " cycles before the edge");
        GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
        std::vector<std::string> taps[2];
        for (int i = 0; i < 2; i++) {
            GBContext* c = machines[i];
            ready_to_enter(c, 0xC100, 0x4500);
            s_transfer_taps.clear();
            if (lc.setup)
                lc.setup(c);
            // From one edge to the next of its kind (a line later), less `before` and the
            // batch's 12 cycles ahead of the read (twice as many CPU cycles in double speed).
            const u32 shift = c->cgb_double_speed != 0;
            cycles_to_change(c, lc.edge_of);
            const u32 next = c->cycles + 456 - (12 >> shift);
            while ((i32)(next - before - c->cycles) > 0)
                gb_tick(c, 4);
            gbrt_tick_step_by_step = i == 1;
            c->tick_look_again = 0;
            const bool ime = c->ime;
            c->ime = 0;
            gb_write8(c, 0xFF0F, 0x00);
            c->ime = ime;
            access_as_generated(c, address, LCD_READ, nullptr);
            taps[i] = end_hooked_run();
        }
        EXPECT_EQ(machines[0]->b, machines[1]->b) << "the byte read";
        expect_alike_and_free(machines, taps);
    }
}

INSTANTIATE_TEST_SUITE_P(BatchEdges, LcdRegisterReads,
                         ::testing::Combine(::testing::Range<size_t>(0, lcd_cases().size()),
                                            ::testing::ValuesIn(kLcdRegistersRead)),
                         [](const ::testing::TestParamInfo<LcdRegisterReads::ParamType>& info) {
                             char reg[16];
                             snprintf(reg, sizeof reg, "_read_at_%04X", std::get<1>(info.param));
                             return shard_name(lcd_cases()[std::get<0>(info.param)].name) + reg;
                         });

// A routine as the translator writes it that keeps rewriting HBlank DMA's source block in place:
// each block copied shows the bytes as they stood at the HBlank's own catch-up, so a catch-up
// put off past an HBlank shows in VRAM.
void rewrite_source_as_generated(GBContext* ctx, u32 writes)
{
    ROUTINE_ENTRY();
    // Without the stop tests, so that it runs its whole length over the HBlanks.
    for (u32 k = 0; k < writes; k++) {
        for (int i = 0; i < 3; i++)
            GBT_BTICK(4);
        u16 addr = (u16)(0xC000 + (k & 0xFF));
        GBT_MTICK_PLACE(8, addr, gbt_write_place, 0x4002);
        if (through_) {
            gbt_write_in_place(ctx, place_, addr, (u8)(k >> 8 ^ k));
        } else {
            gb_write8_fast(ctx, addr, (u8)(k >> 8 ^ k));
            GBT_RETEST();
            GBT_AFTER_ACCESS(addr);
        }
    }
    ctx->pc = 0x4002;
    gb_ret_timed_within(ctx, pending, 0, false, slack);
}

TEST(BatchEdges, HBlankDmaCopiesAtEachHBlankAsTickByTick)
{
    const RigCart rom = rig_cartridge();
    // Armed at some cycle of a line or in VBlank, or after a routine whose catch-ups waited without
    // it (their note of the LCD's next request counted no HBlank).
    const struct {
        u32 start;
        bool routine_before;
    } arms[] = {{0, false}, {100, false}, {300, false}, {5000, false}, {66000, false}, {100, true}, {66000, true}};
    for (const auto& [start, routine_before] : arms) {
        SCOPED_TRACE("armed " + std::to_string(start) + " cycles on" + (routine_before ? " after a routine" : ""));
        GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
        const std::vector<std::string> taps[2];
        for (int i = 0; i < 2; i++) {
            GBContext* c = machines[i];
            ready_to_enter(c, 0xC100, 0x4500);
            gb_tick(c, start);
            if (routine_before) {
                c->tick_look_again = 0;
                rewrite_source_as_generated(c, 40);
                ready_to_enter(c, 0xC100, 0x4500);
            }
            const u8 hdma[] = {0xC0, 0x00, 0x80, 0x00, 0x8F}; // 0xC000 -> 0x8000, 16 blocks at HBlanks
            for (u16 k = 0; k < 5; k++)
                gb_write8(c, (u16)(0xFF51 + k), hdma[k]);
            ASSERT_NE(c->hdma.hblank_mode, 0);
            gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = i == 1;
            c->tick_look_again = 0;
            rewrite_source_as_generated(c, 500);
            gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = false;
            gb_sync(c);
        }
        EXPECT_LT(machines[0]->hdma.blocks_remaining, 12u) << "the copies ran";
        expect_alike_and_free(machines, taps);
    }
}

// The batches run through the LCD catch-ups that would wait for the LCD's next request, up to the
// last multiple of 256 that a tick could reach before it. A routine of register-only instructions
// of every length, with an access now and then that reads or rewrites the LCD, must stop at the
// cycles where the same instructions stop, ticked one by one with the LCD caught up at every
// multiple of 256: at the LCD's requests, with the frame complete, in double speed, with the DMAs
// and the sound unit's pairs, and wherever the request falls among the multiples.
struct GridCase {
    const char* name;
    void (*setup)(GBContext* c);
    u16 address; // of the access now and then (0: none)
    bool write;
    u8 (*value)(u32 n) = nullptr; // the n-th write's (else n mod 144)
};

// One stop of the routine: where it stopped and what the machine showed there.
struct GridStop {
    u32 cycles;
    u8 ly, stat, iflags, frame_done;
    bool operator==(const GridStop& o) const
    {
        return cycles == o.cycles && ly == o.ly && stat == o.stat && iflags == o.iflags && frame_done == o.frame_done;
    }
};

void lcd_instructions_as_generated(GBContext* ctx, const GridCase& gc, u32 count, u32* done)
{
    static const u8 lengths[] = {4, 8, 12, 24, 4, 16, 20, 8};
    ROUTINE_ENTRY();
    for (; *done < count; ++*done) {
        const u32 k = *done;
        if (gc.address && k % 37 == 36) {
            const u16 addr = gc.address;
            if (gc.write) {
                const u8 v = gc.value ? gc.value(k / 37) : (u8)(k / 37 % 144);
                GBT_MTICK_PLACE(12, addr, gbt_write_place, 0x4002);
                if (through_) {
                    gbt_write_in_place(ctx, place_, addr, v);
                    continue;
                }
                gb_write8_fast(ctx, addr, v);
                GBT_RETEST();
            } else {
                GBT_MTICK_PLACE(12, addr, gbt_read_place, 0x4002);
                if (through_) {
                    ctx->a = *place_;
                    continue;
                }
                ctx->a = gb_read8_fast(ctx, addr);
            }
            GBT_AFTER_ACCESS(addr);
        } else {
            // Joined to the batch, a register-only instruction stores no pc and makes no stop
            // test (GBT_REG_TICK); the count of instructions done goes on either way.
            const u32 n = lengths[k % 8];
            if (__builtin_expect(pending + n < slack, 1)) {
                pending += n;
                continue;
            }
            ctx->pc = 0x4001;
            GBT_BTICK(n);
        }
        if (__builtin_expect(ctx->stopped, 0) || (__builtin_expect(!common, 0) && ctx->single_step)) {
            ++*done;
            GBT_QUIT();
        }
    }
    ctx->pc = 0x4001;
    GBT_LEAVE();
}

std::vector<GridStop> run_lcd_instructions(GBContext* c, const GridCase& gc)
{
    std::vector<GridStop> stops;
    const u32 count = 60000;
    u32 done = 0, completed = 0;
    for (int entries = 0; done < count && entries < 2000; entries++) {
        c->stopped = 0;
        c->carried_slack = 0;
        lcd_instructions_as_generated(c, gc, count, &done);
        gb_sync(c);
        stops.push_back({c->cycles, c->io[IO_LY], c->io[IO_STAT], c->io[IO_IF], c->frame_done});
        // The requests taken, and every other frame left complete for a while.
        c->io[IO_IF] &= (u8)~c->io[GB_IE_INDEX];
        if (c->frame_done && (completed++ & 1))
            gb_reset_frame(c);
    }
    return stops;
}

TEST(BatchEdges, BatchesRunThroughTheLcdCatchUpsThatWouldWait)
{
    const GridCase cases[] = {
        {"no interrupt enabled", nullptr, 0, false},
        {"VBlank, LY=LYC and HBlank interrupts with IME on",
         [](GBContext* c) {
             gb_write8(c, 0xFF45, 77);
             gb_write8(c, 0xFF41, 0x48);
             c->io[GB_IE_INDEX] = 0x03;
             c->ime = 1;
         },
         0, false},
        {"LY=LYC moved inside the batches",
         [](GBContext* c) {
             gb_write8(c, 0xFF41, 0x40);
             c->io[GB_IE_INDEX] = 0x02;
             c->ime = 1;
         },
         0xFF45, true},
        {"STAT's sources rewritten inside the batches",
         [](GBContext* c) {
             c->io[GB_IE_INDEX] = 0x02;
             c->ime = 1;
         },
         0xFF41, true},
        {"LY read inside the batches", [](GBContext* c) { c->io[GB_IE_INDEX] = 0x01; }, 0xFF44, false},
        {"VRAM written inside the batches", nullptr, 0x8123, true},
        {"the LCD switched off and on inside the batches",
         [](GBContext* c) {
             gb_write8(c, 0xFF41, 0x08);
             c->io[GB_IE_INDEX] = 0x03;
             c->ime = 1;
         },
         0xFF40, true, [](u32 n) { return (u8)(n % 8 < 6 ? 0x91 : 0x11); }},
        {"double speed",
         [](GBContext* c) {
             c->cgb_double_speed = 1;
             gb_write8(c, 0xFF45, 10);
             gb_write8(c, 0xFF41, 0x40);
             c->io[GB_IE_INDEX] = 0x02;
             c->ime = 1;
         },
         0, false},
        {"OAM DMA started inside the batches", nullptr, 0xFF46, true},
        {"HBlank DMA on",
         [](GBContext* c) {
             const u8 hdma[] = {0xC0, 0x00, 0x80, 0x00, 0xFF};
             for (u16 k = 0; k < 5; k++)
                 gb_write8(c, (u16)(0xFF51 + k), hdma[k]);
         },
         0, false},
        {"sound pairs within the batches",
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             gb_write8(c, 0xFF12, 0xF0);
             gb_write8(c, 0xFF14, 0x80);
         },
         0, false},
        {"a slice's budget",
         [](GBContext* c) {
             c->run_budget = 9000;
             c->run_budget_start = c->cycles;
         },
         0, false},
    };
    const RigCart rom = rig_cartridge();
    for (const GridCase& gc : cases) {
        for (const u32 start : {0u, 100u, 4000u}) {
            SCOPED_TRACE(std::string(gc.name) + ", " + std::to_string(start) + " cycles on");
            GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
            std::vector<GridStop> stops[2];
            const std::vector<std::string> taps[2];
            for (int i = 0; i < 2; i++) {
                GBContext* c = machines[i];
                ready_to_enter(c, 0xC100, 0x4500);
                gb_write8(c, 0xFF40, 0x91);
                gb_tick(c, start);
                if (gc.setup)
                    gc.setup(c);
                gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = i == 1;
                c->tick_look_again = 0;
                stops[i] = run_lcd_instructions(c, gc);
                gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = false;
            }
            EXPECT_GT(stops[0].size(), 3u) << "the routine stopped now and then";
            EXPECT_TRUE(stops[0] == stops[1]);
            for (size_t k = 0; k < stops[0].size() && k < stops[1].size(); k++)
                if (!(stops[0][k] == stops[1][k])) {
                    ADD_FAILURE() << "stop " << k << ": cycle " << stops[0][k].cycles << " against "
                                  << stops[1][k].cycles;
                    break;
                }
            expect_alike_and_free(machines, taps);
        }
    }
}

// A loop of DEC B and JR NZ back to it takes its whole turns at once while they join the batch.
// Inside an outer loop of DEC C, and re-entered where it stopped, it must stop where the same
// instructions ticked one by one stop and leave the registers and flags as they do: with a turn
// count of one, a few, many or 256 (B at 0), at the LCD's requests, in double speed, with an OAM
// DMA, sound pairs or a slice's budget within the turns.
void loops_as_generated(GBContext* ctx, u8 count)
{
    ROUTINE_ENTRY();
    switch (ctx->pc) {
    case 0x4002: goto L_4002;
    case 0x4003: goto L_4003;
    case 0x4005: goto L_4005;
    case 0x4006: goto L_4006;
    case 0x4008: goto L_4008;
    default: goto L_4000;
    }
L_4000: // ld b, count
    ctx->b = count;
    GBT_REG_TICK(8, 0x4002);
L_4002: // dec b
    GBT_LOOP_TURNS(ctx->b, 16);
    ctx->b = gb_dec8(ctx, ctx->b);
    GBT_REG_TICK(4, 0x4003);
L_4003: // jr nz, 0x4002
    if (!ctx->f_z) {
        GBT_REG_TICK(12, 0x4002);
        goto L_4002;
    }
    GBT_REG_TICK(8, 0x4005);
L_4005: // dec c
    ctx->c = gb_dec8(ctx, ctx->c);
    GBT_REG_TICK(4, 0x4006);
L_4006: // jr nz, 0x4000
    if (!ctx->f_z) {
        GBT_REG_TICK(12, 0x4000);
        goto L_4000;
    }
    GBT_REG_TICK(8, 0x4008);
L_4008: // ret
    ctx->pc = 0x4008;
    gb_ret_timed_within(ctx, pending, 0, false, slack);
}

struct LoopStop {
    u32 cycles;
    u16 pc;
    u8 b, c, f_z, f_n, f_h, f_c, iflags;
    bool operator==(const LoopStop& o) const
    {
        return cycles == o.cycles && pc == o.pc && b == o.b && c == o.c && f_z == o.f_z && f_n == o.f_n &&
               f_h == o.f_h && f_c == o.f_c && iflags == o.iflags;
    }
};

std::vector<LoopStop> run_loops(GBContext* c, u8 count, u8 rounds)
{
    std::vector<LoopStop> stops;
    c->pc = 0x4000;
    c->c = rounds;
    c->f_c = 1;
    for (int entries = 0; c->pc != 0x4500 && entries < 5000; entries++) {
        c->stopped = 0;
        c->carried_slack = 0;
        loops_as_generated(c, count);
        gb_sync(c);
        stops.push_back({c->cycles, c->pc, c->b, c->c, c->f_z, c->f_n, c->f_h, c->f_c, c->io[IO_IF]});
        c->io[IO_IF] &= (u8)~c->io[GB_IE_INDEX];
        if (c->frame_done)
            gb_reset_frame(c);
        if (c->run_budget && c->cycles - c->run_budget_start >= c->run_budget)
            c->run_budget_start = c->cycles;
    }
    return stops;
}

TEST(BatchEdges, LoopTurnsTakenAtOnceStopAsTickByTick)
{
    const struct {
        const char* name;
        void (*setup)(GBContext* c);
    } cases[] = {
        {"no interrupt enabled", nullptr},
        {"VBlank, LY=LYC and HBlank interrupts with IME on",
         [](GBContext* c) {
             gb_write8(c, 0xFF45, 77);
             gb_write8(c, 0xFF41, 0x48);
             c->io[GB_IE_INDEX] = 0x03;
             c->ime = 1;
         }},
        {"double speed",
         [](GBContext* c) {
             c->cgb_double_speed = 1;
             c->io[GB_IE_INDEX] = 0x01;
             c->ime = 1;
         }},
        {"OAM DMA on", [](GBContext* c) { gb_write8(c, 0xFF46, 0xC0); }},
        {"sound pairs within the turns",
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             gb_write8(c, 0xFF12, 0xF0);
             gb_write8(c, 0xFF14, 0x80);
         }},
        {"a slice's budget",
         [](GBContext* c) {
             c->run_budget = 7000;
             c->run_budget_start = c->cycles;
         }},
    };
    const struct {
        u8 count, rounds;
    } loops[] = {{1, 40}, {2, 40}, {3, 30}, {17, 20}, {0x28, 60}, {0, 40}};
    const RigCart rom = rig_cartridge();
    for (const auto& lc : cases) {
        for (const auto& [count, rounds] : loops) {
            SCOPED_TRACE(std::string(lc.name) + ", " + std::to_string(count) + " turns, " + std::to_string(rounds) +
                         " rounds");
            GBContext* machines[2] = {rig_machine(rom), rig_machine(rom)};
            std::vector<LoopStop> stops[2];
            const std::vector<std::string> taps[2];
            for (int i = 0; i < 2; i++) {
                GBContext* c = machines[i];
                ready_to_enter(c, 0xC100, 0x4500);
                gb_write8(c, 0xFF40, 0x91);
                gb_tick(c, 100);
                if (lc.setup)
                    lc.setup(c);
                gbrt_tick_step_by_step = i == 1;
                c->tick_look_again = 0;
                stops[i] = run_loops(c, count, rounds);
                gbrt_tick_step_by_step = false;
            }
            EXPECT_EQ(machines[0]->pc, 0x4500) << "the loops ran to their end";
            EXPECT_TRUE(stops[0] == stops[1]);
            for (size_t k = 0; k < stops[0].size() && k < stops[1].size(); k++)
                if (!(stops[0][k] == stops[1][k])) {
                    ADD_FAILURE() << "stop " << k << ": cycle " << stops[0][k].cycles << " pc " << stops[0][k].pc
                                  << " B " << (int)stops[0][k].b << " against cycle " << stops[1][k].cycles << " pc "
                                  << stops[1][k].pc << " B " << (int)stops[1][k].b;
                    break;
                }
            expect_alike_and_free(machines, taps);
        }
    }
}

} // namespace
