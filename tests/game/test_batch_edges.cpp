// Translated routines charge their instructions' cycles in batches, and HALT waits and timed
// returns charge theirs at once, up to the next moment anything can notice. At every edge of a
// batch (a read or a write in its middle, an interrupt raised inside it, a state saved in its
// middle and loaded, a speed switch, the sound samples that fall inside and across it) the
// machine must end as one tick per instruction leaves it: the snippet's marks record the cycle,
// LY, DIV, TIMA, IF, the interrupts serviced and the sound samples so far, and every way of
// running it must agree with the others at every mark and in its final state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

} // namespace
