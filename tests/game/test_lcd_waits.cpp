// Busy-waits on the LCD (STAT mode polls, LY waits, an interrupt unmasked with its request
// pending, a HALT until VBlank) run translated and interpreted, through the run loop with
// several slice budgets and one instruction per step: every way reaches each end of a wait at
// the same cycle with the same LY and the same VBlanks serviced, and ends in the same state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig.h"

namespace {

// One end of a wait as the snippet's mark call finds it.
struct Mark {
    u32 cycles; // since the call
    u8 ly;
    u8 vblanks; // the VBlank handler's count
    bool operator==(const Mark& o) const { return cycles == o.cycles && ly == o.ly && vblanks == o.vblanks; }
};

std::vector<Mark>* s_marks = nullptr;
u32 s_call_start = 0;

void note_mark(GBContext* ctx)
{
    s_marks->push_back({ctx->cycles - s_call_start, gb_read8(ctx, 0xFF44), rig_peek(ctx, 0xFF81)});
    rig_ret(ctx);
}

struct Way {
    const char* name;
    bool reference; // every address in the interpreter
    RigMode mode;
    u32 budget;
};

struct WaitsRun {
    std::vector<Mark> marks;
    RigResult result;
    GBContext* ctx = nullptr;
};

// The snippet from `phase` cycles into the frame after the machine's start.
WaitsRun run_waits(const RigCart& rom, const Way& way, u32 phase)
{
    WaitsRun run;
    run.ctx = way.reference ? rig_reference_machine(rom) : rig_machine(rom);
    GBContext* c = run.ctx;
    c->sp = 0xDFF0;
    c->ime = 0;
    gb_tick(c, phase);
    c->stopped = 0;
    rig_clear_hooks();
    rig_intercept(rig_symbol("lcd_mark"), note_mark);
    s_marks = &run.marks;
    s_call_start = c->cycles;
    RigCallOptions opt;
    opt.mode = way.mode;
    opt.budget = way.budget;
    run.result = rig_call(c, rig_symbol("t_lcd_waits"), opt);
    s_marks = nullptr;
    rig_clear_hooks();
    gb_sync(c);
    return run;
}

std::string show(const std::vector<Mark>& marks)
{
    std::string s;
    for (const Mark& m : marks)
        s += std::to_string(m.cycles) + "/LY " + std::to_string(m.ly) + "/V " + std::to_string(m.vblanks) + " ";
    return s;
}

TEST(LcdWaits, EveryWayEndsEachWaitAtTheSameCycleAndLine)
{
    const RigCart rom = rig_cartridge();
    const Way ways[] = {
        {"translated, slices of 4096", false, RIG_RUN, 4096},
        {"translated, slices of 333", false, RIG_RUN, 333},
        {"translated, slices of 70224", false, RIG_RUN, 70224},
        {"interpreted, slices of 4096", true, RIG_RUN, 4096},
        {"interpreted, slices of 97", true, RIG_RUN, 97},
        {"translated, single-stepped", false, RIG_SINGLE_STEP, 0},
        {"interpreted, single-stepped", true, RIG_SINGLE_STEP, 0},
    };
    // Starts in the OAM scan, the drawing, the HBlank of line 0, mid-frame and in VBlank.
    for (u32 phase : {0u, 84u, 300u, 30000u, 66000u}) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        WaitsRun first = run_waits(rom, ways[0], phase);
        ASSERT_TRUE(first.result.returned) << first.result.failure;
        ASSERT_EQ(first.marks.size(), 3u * 8u);
        EXPECT_EQ(first.marks.back().vblanks, 3 * 3) << "three VBlanks serviced in each round";
        for (size_t w = 1; w < std::size(ways); w++) {
            WaitsRun other = run_waits(rom, ways[w], phase);
            EXPECT_TRUE(other.result.returned) << ways[w].name << ": " << other.result.failure;
            EXPECT_EQ(other.marks, first.marks) << ways[w].name << "\n  " << show(other.marks) << "\n  against\n  "
                                                << show(first.marks);
            EXPECT_EQ(other.result.cycles, first.result.cycles) << ways[w].name;
            other.ctx->frame_done = first.ctx->frame_done;
            other.ctx->frame_cycles = first.ctx->frame_cycles;
            other.ctx->frame_count = first.ctx->frame_count;
            other.ctx->stopped = first.ctx->stopped;
            EXPECT_EQ(rig_compare(first.ctx, other.ctx), "") << ways[w].name;
            rig_destroy(other.ctx);
        }
        rig_destroy(first.ctx);
    }
}

} // namespace
