// Frame pacing on an injected clock: the tick arithmetic at 10 MHz and 1 GHz counters, the
// effective speed, the catch-up rule, no wait while the audio ring runs low or in benchmark mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/gb_platform.h"
#include "host/host_internal.h"
#include "host/pacing.h"
#include "host/platform_state.h"
#include "host_fixture.h"

namespace {

// A counter that moves only when the pacing sleeps or reads it (each read advances by `step`
// ticks, so a spin ends).
struct FakeClock {
    u64 now = 1000;
    u64 step = 1;
    std::vector<u32> sleeps;
    u64 reads = 0;
};

u64 fake_counter(void* user)
{
    FakeClock* c = (FakeClock*)user;
    c->reads++;
    const u64 v = c->now;
    c->now += c->step;
    return v;
}

void fake_delay(void* user, u32 ms)
{
    FakeClock* c = (FakeClock*)user;
    c->sleeps.push_back(ms);
    c->now += (u64)ms * 10000; // 10 MHz: 10000 ticks per millisecond
}

TEST(Pacing, TickArithmetic)
{
    struct Case {
        const char* what;
        u64 frequency;
        int speed;
        u32 cycles;
        u64 first, first_rem, second, second_rem;
    };
    const Case cases[] = {
        {"10 MHz at 100 %", 10000000, 100, 70224, 167427, 26419200, 167427, 52838400},
        {"10 MHz at 250 %", 10000000, 250, 70224, 66970, 0, 0, 0},
        {"10 MHz at 500 %", 10000000, 500, 70224, 33485, 0, 0, 0},
        {"1 GHz at 100 %", 1000000000, 100, 70224, 16742706, 125337600, 16742706, 250675200},
        {"speed 0 counts as 100 %", 10000000, 0, 70224, 167427, 26419200, 167427, 52838400},
        {"negative speed counts as 100 %", 10000000, -5, 70224, 167427, 26419200, 167427, 52838400},
    };
    for (const Case& c : cases) {
        PacingState s = {0, 0};
        EXPECT_EQ(pacing_step_ticks(&s, c.cycles, c.frequency, c.speed), c.first) << c.what;
        if (c.second == 0)
            continue;
        EXPECT_EQ(s.frame_remainder, c.first_rem) << c.what;
        EXPECT_EQ(pacing_step_ticks(&s, c.cycles, c.frequency, c.speed), c.second) << c.what;
        EXPECT_EQ(s.frame_remainder, c.second_rem) << c.what;
    }
}

// Over many frames the remainder makes the average exact: 59.7275 frames per second.
TEST(Pacing, LongRunAverageDoesNotDrift)
{
    for (u64 f : {10000000ull, 1000000000ull}) {
        PacingState s = {0, 0};
        u64 total = 0;
        const int frames = 100000;
        for (int i = 0; i < frames; i++)
            total += pacing_step_ticks(&s, 70224, f, 100);
        const double exact = 70224.0 * frames * (double)f / 4194304.0;
        EXPECT_LE(std::abs((double)total - exact), 1.0) << f;
        EXPECT_NEAR(total * 1000.0 / (double)f / frames, 16.742706, 1e-6) << f;
    }
}

TEST(Pacing, StepShorterThanOneTickAdvancesByOneAndKeepsTheRemainder)
{
    PacingState s = {0, 0};
    // 1 cycle at a 1 kHz counter: n = 100000 < d = 419430400.
    EXPECT_EQ(pacing_step_ticks(&s, 1, 1000, 100), 1u);
    EXPECT_EQ(s.frame_remainder, 100000u);
}

TEST(Pacing, WaitSleepsWithAMarginThenSpins)
{
    FakeClock c;
    const PacingClock clock = {fake_counter, fake_delay, 10000000, &c};
    PacingState s = {0, 0};
    const PacingResult r = pacing_step(&s, &clock, 70224, 100, false);
    EXPECT_TRUE(r.waited);
    EXPECT_EQ(r.ticks, 167427u);
    EXPECT_EQ(r.deadline, 1000u + 167427u);
    EXPECT_GE(r.end, r.deadline);
    ASSERT_FALSE(c.sleeps.empty());
    EXPECT_EQ(c.sleeps[0], 14u); // 16.74 ms left: sleep 16 - 2
    for (size_t i = 1; i < c.sleeps.size(); i++)
        EXPECT_EQ(c.sleeps[i], 1u);
    EXPECT_FALSE(r.restarted);
    // The next step's deadline follows from the last one, not from the time it ended.
    const PacingResult r2 = pacing_step(&s, &clock, 70224, 100, false);
    EXPECT_EQ(r2.deadline, r.deadline + 167427u);
}

TEST(Pacing, SkippedWaitStillAdvancesTheDeadline)
{
    FakeClock c;
    const PacingClock clock = {fake_counter, fake_delay, 10000000, &c};
    PacingState s = {0, 0};
    const PacingResult r = pacing_step(&s, &clock, 70224, 100, true);
    EXPECT_FALSE(r.waited);
    EXPECT_TRUE(c.sleeps.empty());
    EXPECT_EQ(s.next_frame_time, 1000u + 167427u);
}

TEST(Pacing, FallingBehindMoreThanThreeStepsRestartsTheSchedule)
{
    FakeClock c;
    const PacingClock clock = {fake_counter, fake_delay, 10000000, &c};
    PacingState s = {0, 0};
    pacing_step(&s, &clock, 70224, 100, false);
    c.now += 10000000; // the main thread was held for a second
    c.sleeps.clear();
    const PacingResult late = pacing_step(&s, &clock, 70224, 100, false);
    EXPECT_FALSE(late.waited);
    EXPECT_TRUE(late.restarted);
    EXPECT_EQ(s.next_frame_time, late.end);
    EXPECT_EQ(s.frame_remainder, 0u);
    const PacingResult next = pacing_step(&s, &clock, 70224, 100, false);
    EXPECT_TRUE(next.waited);
    EXPECT_EQ(next.deadline, late.end + 167427u);
    // Behind by less than three steps: the missed time is made up instead.
    PacingState t = {0, 0};
    pacing_step(&t, &clock, 70224, 100, false);
    c.now += 2 * 167427;
    const PacingResult catching = pacing_step(&t, &clock, 70224, 100, false);
    EXPECT_FALSE(catching.restarted);
}

class PacingHost : public HostTest {};

TEST_F(PacingHost, EffectiveSpeed)
{
    struct Case {
        int speed;
        bool fast_forward, max_speed;
        int expected;
    };
    const Case cases[] = {
        {100, false, false, 100}, {0, false, false, 100},  {-20, false, false, 100}, {300, true, false, 300},
        {100, true, false, 250},  {100, true, true, 500},  {50, false, true, 500},   {200, false, false, 200},
    };
    for (const Case& c : cases) {
        g_speed_percent = c.speed;
        g_fast_forward_active = c.fast_forward;
        g_max_speed_mode = c.max_speed;
        EXPECT_EQ(effective_speed_percent(), c.expected) << c.speed << " " << c.fast_forward << " " << c.max_speed;
    }
}

TEST_F(PacingHost, BenchmarkModeNeverWaits)
{
    g_benchmark_mode = true;
    const u32 before = g_timing_frame_count;
    gb_platform_vsync(0);
    GBPlatformTimingInfo t = {};
    gb_platform_get_timing_info(&t);
    EXPECT_EQ(t.cycles, 70224u);
    EXPECT_EQ(t.vsync_ms, 0.0);
    gb_platform_vsync(1234);
    gb_platform_get_timing_info(&t);
    EXPECT_EQ(t.cycles, 1234u);
    EXPECT_EQ(g_timing_frame_count, before);
}

} // namespace
