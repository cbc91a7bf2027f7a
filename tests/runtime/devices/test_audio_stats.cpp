// Audio statistics: per-second windows on an injected clock, the console report and the
// overlay summary.
#include <gtest/gtest.h>

#include <string>

#include "runtime/devices/audio_stats.h"

namespace {

// All statistics sit in the global g_audio_stats, so each test begins by resetting it, and the
// console flag is cleared afterwards so that a test which turned logging on cannot make a later
// one print.
struct AudioStatsTest : ::testing::Test {
    void SetUp() override { audio_stats_init(); }
    void TearDown() override { audio_stats_set_log_to_console(false); }

    // One complete window of 1000 ms with these counts.
    void window(u32 generated, u32 queued, u32 dropped, u64 start = 5000)
    {
        // The first tick after a reset only opens the window, so the counts must be added after
        // it; the second, exactly 1000 ms later, closes it.
        audio_stats_tick(start);
        audio_stats_add_generated(generated);
        audio_stats_add_queued(queued);
        audio_stats_add_dropped(dropped);
        audio_stats_tick(start + 1000);
    }
};

TEST_F(AudioStatsTest, WindowsOpenOnTheFirstTickAndCloseAfterASecond)
{
    audio_stats_tick(5000); // only records the start
    audio_stats_add_generated(44100);
    // Only 999 ms have passed, so the window stays open: no rate yet, and the live counter keeps
    // its samples.
    audio_stats_tick(5999);
    EXPECT_EQ(g_audio_stats.measured_rate, 0.0f);
    EXPECT_EQ(g_audio_stats.generated.load(), 44100u);
    audio_stats_tick(6000);
    EXPECT_EQ(g_audio_stats.measured_rate, 44100.0f);
    EXPECT_EQ(g_audio_stats.last_generated, 44100u);
    EXPECT_EQ(g_audio_stats.generated.load(), 0u);
    EXPECT_EQ(g_audio_stats.total_generated.load(), 44100u);

    // A late tick measures over the real elapsed time.
    audio_stats_add_generated(44100);
    // Two seconds since the close at 6000, so 44100 samples give 44100 / 2 = 22050 Hz.
    audio_stats_tick(8000);
    EXPECT_EQ(g_audio_stats.measured_rate, 22050.0f);

    // A window without samples.
    audio_stats_tick(9000);
    EXPECT_EQ(g_audio_stats.measured_rate, 0.0f);
    EXPECT_NE(std::string(audio_stats_get_summary()).find("Drop Rate: 0.00%"), std::string::npos);
}

TEST_F(AudioStatsTest, BufferFillInMillisecondsAndItsMaximum)
{
    // Milliseconds are fill * 1000 / rate: 4410 at 44100 Hz is 100 ms, 441 at 48000 Hz is 9.1875
    // ms.
    audio_stats_update_buffer(4410, 16384, 44100);
    EXPECT_FLOAT_EQ(g_audio_stats.buffer_ms, 100.0f);
    audio_stats_update_buffer(441, 16384, 48000);
    EXPECT_FLOAT_EQ(g_audio_stats.buffer_ms, 9.1875f);
    audio_stats_update_buffer(100, 16384, 0); // no rate: the milliseconds stay
    EXPECT_FLOAT_EQ(g_audio_stats.buffer_ms, 9.1875f);
    EXPECT_EQ(g_audio_stats.buffer_fill, 100u);
    EXPECT_EQ(g_audio_stats.buffer_max_fill, 4410u);
}

TEST_F(AudioStatsTest, SummaryTextAndStatus)
{
    audio_stats_update_buffer(4410, 16384, 44100);
    // 441 dropped of 44100 generated gives the 1.00% in the text.
    window(44100, 43659, 441);
    EXPECT_STREQ(audio_stats_get_summary(),
                 "Audio: 44100 Hz | Buf: 100 ms | Fill: 4410/16384 | DROPS!\n"
                 "Dropped: 441 | Underruns: 0 | Drop Rate: 1.00%");

    struct Row {
        u32 dropped, underruns, fill;
        const char* status;
    };
    // Rows run in order of precedence. A fill of 441 is 10 ms, already low, yet a drop or an
    // underrun hides that; the last two rows bracket the 15 ms limit, 662 samples being 15.01 ms.
    const Row table[] = {
        {1, 1, 441, "| DROPS!\n"},
        {0, 1, 441, "| XRUN\n"},
        {0, 0, 661, "| LOW BUF\n"}, // 14.99 ms
        {0, 0, 662, "| OK\n"},
    };
    for (const Row& row : table) {
        // Without the reset, counts of the previous row would carry over, and window() would tick
        // at 5000 while a window opened at 6000.
        audio_stats_init();
        audio_stats_update_buffer(row.fill, 16384, 44100);
        window(44100, 44100, row.dropped);
        // Added after the window has closed, since a close sets the live underrun count back to
        // zero.
        for (u32 i = 0; i < row.underruns; i++)
            audio_stats_add_underrun();
        EXPECT_NE(std::string(audio_stats_get_summary()).find(row.status), std::string::npos)
            << row.status << " in " << audio_stats_get_summary();
    }
}

TEST_F(AudioStatsTest, ConsoleReportOncePerWindowWhenLogging)
{
    audio_stats_update_buffer(4410, 16384, 44100);
    testing::internal::CaptureStdout();
    window(44100, 43659, 441);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    audio_stats_set_log_to_console(true);
    audio_stats_update_buffer(220, 16384, 44100); // 4.99 ms
    audio_stats_add_generated(44100);
    audio_stats_add_queued(43659);
    audio_stats_add_dropped(441);
    audio_stats_add_underrun();
    audio_stats_add_underrun();
    testing::internal::CaptureStdout();
    // 999 ms after the opening nothing may print; the report comes from the second tick alone, and
    // the exact text match would expose a second copy.
    audio_stats_tick(6999); // the window opened at 6000
    audio_stats_tick(7000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[AUDIO] Rate: 44100 Hz (expected: 44100) | Generated: 44100 | Queued: 43659 | Dropped: 441 | "
              "Buffer: 220/16384 samples (5.0 ms) | Underruns: 2\n"
              "[AUDIO] WARNING: 1.0% samples dropped!\n"
              "[AUDIO] WARNING: Low buffer (5.0 ms) - risk of underrun!\n");
    EXPECT_EQ(g_audio_stats.underruns.load(), 0u);
    EXPECT_EQ(g_audio_stats.total_underruns.load(), 2u);
}

TEST_F(AudioStatsTest, NothingCountsWhileDisabled)
{
    g_audio_stats.enabled.store(0);
    audio_stats_add_generated(10);
    audio_stats_add_queued(10);
    audio_stats_add_dropped(10);
    audio_stats_add_underrun();
    audio_stats_tick(1000);
    // Two seconds apart, which would close a window had the first tick opened one.
    audio_stats_tick(3000);
    EXPECT_EQ(g_audio_stats.total_generated.load(), 0u);
    EXPECT_EQ(g_audio_stats.total_queued.load(), 0u);
    EXPECT_EQ(g_audio_stats.total_dropped.load(), 0u);
    EXPECT_EQ(g_audio_stats.total_underruns.load(), 0u);
    EXPECT_FALSE(g_audio_stats.window_started);
}

} // namespace
