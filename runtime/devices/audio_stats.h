// Audio statistics: samples produced by the sound unit, queued and dropped by the host's
// audio ring and missed by the audio device, turned once per second into a measured rate,
// a console report and an overlay text.
#pragma once
#include <atomic>

#include "runtime/gb_context.h"

// Process-wide. The counters are written by the machine thread and (underruns) by the audio
// device thread, so they are atomic; relaxed order is enough for diagnostics. The other
// fields belong to the machine thread.
struct GBAudioStats {
    std::atomic<u32> generated; // current window
    std::atomic<u32> queued;
    std::atomic<u32> dropped;
    std::atomic<u32> underruns;
    std::atomic<u64> total_generated;
    std::atomic<u64> total_queued;
    std::atomic<u64> total_dropped;
    std::atomic<u64> total_underruns;
    u32 buffer_fill;
    u32 buffer_capacity;
    u32 buffer_max_fill;
    float buffer_ms;
    u32 device_rate;
    u64 window_start_ms;
    bool window_started;
    float measured_rate;
    u32 last_generated; // last complete window
    u32 last_queued;
    u32 last_dropped;
    std::atomic<u8> enabled;
    std::atomic<u8> log_to_console;
};

extern GBAudioStats g_audio_stats;

// Clears the record and enables counting (called when a machine context is created).
void audio_stats_init(void);
void audio_stats_set_log_to_console(bool on);
void audio_stats_update_buffer(u32 fill, u32 capacity, u32 device_rate);
// Called by the host each frame with a millisecond clock.
void audio_stats_tick(u64 now_ms);
void audio_stats_print(void);
// Two-line overlay text; a process-wide buffer valid until the next call.
const char* audio_stats_get_summary(void);

// Counters; each counts only while the statistics are enabled. The first three belong to the
// machine thread (they are written without a locked add); underruns may come from any thread.
inline void audio_stats_add_generated(u32 n); // sound unit, per sample pair (below)
void audio_stats_add_queued(u32 n);    // host, per pair put into its ring
void audio_stats_add_dropped(u32 n);   // host, per pair refused by a full ring
void audio_stats_add_underrun(void);   // host audio callback that ran out of pairs

// The sound unit counts every tick that makes pairs, so this one is written in place.
inline void audio_stats_add_generated(u32 n)
{
    GBAudioStats& s = g_audio_stats;
    const auto r = std::memory_order_relaxed;
    if (s.enabled.load(r) == 0)
        return;
    s.generated.store(s.generated.load(r) + n, r);
    s.total_generated.store(s.total_generated.load(r) + n, r);
}
