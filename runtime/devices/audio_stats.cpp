// Audio statistics: per-second windows over the sample counters.
#include "runtime/devices/audio_stats.h"

#include <cstdio>

// Keeps two sets of audio counters: a window that a tick closes once at least a second has passed,
// and totals that run until the next init. Counting calls add to both sets while enabled. Closing
// a window copies its counts into the last_* fields and works out the rate, and the console report
// and the overlay text read those copies, so their figures hold steady between ticks. Underruns
// are the exception: the report and the status word read their live window counter. Init must come
// first, because counting is off until it sets the flag.
GBAudioStats g_audio_stats;

static char s_summary[512];

static void clear_stats(void)
{
    GBAudioStats& s = g_audio_stats;
    const auto r = std::memory_order_relaxed;
    s.generated.store(0, r);
    s.queued.store(0, r);
    s.dropped.store(0, r);
    s.underruns.store(0, r);
    s.total_generated.store(0, r);
    s.total_queued.store(0, r);
    s.total_dropped.store(0, r);
    s.total_underruns.store(0, r);
    s.buffer_fill = s.buffer_capacity = s.buffer_max_fill = 0;
    s.buffer_ms = 0.0f;
    s.device_rate = 0;
    s.window_start_ms = 0;
    s.window_started = false;
    s.measured_rate = 0.0f;
    s.last_generated = s.last_queued = s.last_dropped = 0;
    // Counting ends up off here, so init has to raise the flag after this call; the other order
    // would leave every counter at 0. Console logging is cleared too, so it must be requested
    // after init.
    s.enabled.store(0, r);
    s.log_to_console.store(0, r);
}

void audio_stats_init(void)
{
    clear_stats();
    g_audio_stats.enabled.store(1, std::memory_order_relaxed);
}

void audio_stats_set_log_to_console(bool on)
{
    g_audio_stats.log_to_console.store(on ? 1 : 0, std::memory_order_relaxed);
}

static bool stats_enabled(void) { return g_audio_stats.enabled.load(std::memory_order_relaxed) != 0; }

static void add(std::atomic<u32>& window, std::atomic<u64>& total, u32 n)
{
    if (!stats_enabled())
        return;
    window.fetch_add(n, std::memory_order_relaxed);
    total.fetch_add(n, std::memory_order_relaxed);
}

// For the counters that only the machine thread writes: no locked read-modify-write needed.
static void add_single_writer(std::atomic<u32>& window, std::atomic<u64>& total, u32 n)
{
    // The load and the store are separate steps, so a second thread adding to the same counter
    // could lose one of the two additions. Underruns go through add() instead, which is one atomic
    // step.
    if (!stats_enabled())
        return;
    const auto r = std::memory_order_relaxed;
    window.store(window.load(r) + n, r);
    total.store(total.load(r) + n, r);
}

void audio_stats_add_queued(u32 n) { add_single_writer(g_audio_stats.queued, g_audio_stats.total_queued, n); }
void audio_stats_add_dropped(u32 n) { add_single_writer(g_audio_stats.dropped, g_audio_stats.total_dropped, n); }
void audio_stats_add_underrun(void) { add(g_audio_stats.underruns, g_audio_stats.total_underruns, 1); }

void audio_stats_update_buffer(u32 fill, u32 capacity, u32 device_rate)
{
    GBAudioStats& s = g_audio_stats;
    s.buffer_fill = fill;
    s.buffer_capacity = capacity;
    s.device_rate = device_rate;
    // A rate of 0 keeps the previous buffer_ms instead of dividing by zero. For example, 2048
    // samples at 44100 Hz give about 46.4 ms.
    if (device_rate != 0)
        s.buffer_ms = (float)fill * 1000.0f / (float)device_rate;
    if (fill > s.buffer_max_fill)
        s.buffer_max_fill = fill;
}

void audio_stats_tick(u64 now_ms)
{
    GBAudioStats& s = g_audio_stats;
    if (!stats_enabled())
        return;
    // The first tick only sets the start time; a rate needs two clock readings.
    if (!s.window_started) {
        s.window_started = true;
        s.window_start_ms = now_ms;
        return;
    }
    const u64 elapsed = now_ms - s.window_start_ms;
    if (elapsed < 1000)
        return;
    const auto r = std::memory_order_relaxed;
    const u32 generated = s.generated.load(r);
    // Dividing by the real elapsed time corrects for a tick that comes late: 44982 samples in 1020
    // ms still give 44100.
    s.measured_rate = (float)((double)generated * 1000.0 / (double)elapsed);
    s.last_generated = generated;
    s.last_queued = s.queued.load(r);
    s.last_dropped = s.dropped.load(r);
    // This must stand between the copies above and the resets below: the report takes the last_*
    // fields just stored and the underrun counter not yet cleared.
    if (s.log_to_console.load(r))
        audio_stats_print();
    s.generated.store(0, r);
    s.queued.store(0, r);
    s.dropped.store(0, r);
    s.underruns.store(0, r);
    s.window_start_ms = now_ms;
}

void audio_stats_print(void)
{
    const GBAudioStats& s = g_audio_stats;
    printf("[AUDIO] Rate: %.0f Hz (expected: 44100) | Generated: %u | Queued: %u | Dropped: %u | "
           "Buffer: %u/%u samples (%.1f ms) | Underruns: %u\n",
           (double)s.measured_rate, s.last_generated, s.last_queued, s.last_dropped, s.buffer_fill,
           s.buffer_capacity, (double)s.buffer_ms, s.underruns.load(std::memory_order_relaxed));
    // The added 1 avoids a division by zero when nothing was generated: 441 dropped against 44099
    // generated prints 1.0%.
    if (s.last_dropped > 0)
        printf("[AUDIO] WARNING: %.1f%% samples dropped!\n",
               (double)s.last_dropped * 100.0 / ((double)s.last_generated + 1.0));
    if (s.buffer_ms < 10.0f)
        printf("[AUDIO] WARNING: Low buffer (%.1f ms) - risk of underrun!\n", (double)s.buffer_ms);
    fflush(stdout);
}

const char* audio_stats_get_summary(void)
{
    const GBAudioStats& s = g_audio_stats;
    const auto r = std::memory_order_relaxed;
    const char* status = "OK";
    // The worst condition wins: drops in the last closed window hide underruns in the current one,
    // and both hide a buffer below 15 ms.
    if (s.last_dropped > 0)
        status = "DROPS!";
    else if (s.underruns.load(r) > 0)
        status = "XRUN";
    else if (s.buffer_ms < 15.0f)
        status = "LOW BUF";
    const double drop_rate =
        s.last_generated > 0 ? (double)s.last_dropped * 100.0 / (double)s.last_generated : 0.0;
    snprintf(s_summary, sizeof s_summary,
             "Audio: %.0f Hz | Buf: %.0f ms | Fill: %u/%u | %s\nDropped: %llu | Underruns: %llu | "
             "Drop Rate: %.2f%%",
             (double)s.measured_rate, (double)s.buffer_ms, s.buffer_fill, s.buffer_capacity, status,
             (unsigned long long)s.total_dropped.load(r), (unsigned long long)s.total_underruns.load(r),
             drop_rate);
    return s_summary;
}
