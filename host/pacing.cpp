// Frame pacing on the performance counter: whole-millisecond sleeps with a 2 ms margin, a spin
// for the last 1.5 ms, no wait while the audio ring runs low, and a restart of the schedule when
// the machine has fallen more than three steps behind (the missed time is not made up).
#include "host/pacing.h"

#include <SDL2/SDL.h>

#include "host/audio_out.h"
#include "host/host_internal.h"
#include "host/platform_state.h"
#include "runtime/devices/audio_stats.h"

// The path runs from gb_platform_vsync, which receives the cycles just presented, through
// pacing_step, which moves the deadline and waits, to the timing and audio statistics. pacing_step
// and pacing_step_ticks touch only the state and clock they are given, while gb_platform_vsync
// supplies g_pacing and the SDL clock. Successive steps are linked only by the deadline and
// remainder kept in that state.
PacingState g_pacing = {0, 0};

u64 pacing_step_ticks(PacingState* state, u32 cycles, u64 frequency, int speed_percent)
{
    // A speed of 200 doubles the divisor, so the same cycles take half the ticks. Zero or a
    // negative speed counts as 100.
    const u64 speed = speed_percent > 0 ? (u64)speed_percent : 100u;
    const u64 n = (u64)cycles * frequency * 100u + state->frame_remainder;
    const u64 d = speed * (u64)GB_CPU_HZ;
    state->frame_remainder = n % d;
    const u64 ticks = n / d;
    // At least one tick keeps the deadline moving forward even for zero cycles.
    return ticks ? ticks : 1u;
}

PacingResult pacing_step(PacingState* state, const PacingClock* clock, u32 cycles, int speed_percent, bool skip_wait)
{
    PacingResult r{};
    const u64 f = clock->frequency ? clock->frequency : 1u;
    u64 now = clock->counter(clock->user);
    r.ticks = pacing_step_ticks(state, cycles, f, speed_percent);
    const u64 start = now;
    const u64 deadline = (state->next_frame_time ? state->next_frame_time : now) + r.ticks;
    state->next_frame_time = deadline;
    r.deadline = deadline;
    if (!skip_wait && now < deadline) {
        r.waited = true;
        while (now < deadline) {
            // With 10000 us left this sleeps 10 - 2 = 8 ms, then measures again, because a sleep
            // may overrun. Between 1501 and 4000 us it sleeps 1 ms at a time.
            const u64 remaining_us = (deadline - now) * 1000000u / f;
            if (remaining_us >= 4001) {
                clock->delay_ms(clock->user, (u32)(remaining_us / 1000 - 2));
            } else if (remaining_us >= 1501) {
                clock->delay_ms(clock->user, 1);
            } else {
                while (clock->counter(clock->user) < deadline) {
                }
            }
            now = clock->counter(clock->user);
        }
        now = clock->counter(clock->user);
    }
    // With steps of 1000 ticks and a deadline of 5000, the restart happens only once the counter
    // is past 8000.
    if (now > deadline + 3 * r.ticks) {
        state->next_frame_time = now;
        state->frame_remainder = 0;
        r.restarted = true;
    }
    r.end = now;
    r.wait_ms = (double)now * 1000.0 / (double)f - (double)start * 1000.0 / (double)f;
    return r;
}

namespace {

u64 performance_counter(void*) { return SDL_GetPerformanceCounter(); }
void sleep_ms(void*, u32 ms) { SDL_Delay(ms); }

} // namespace

double gb_platform_now_ms(void)
{
    static const u64 start = SDL_GetPerformanceCounter();
    const u64 frequency = SDL_GetPerformanceFrequency();
    return frequency ? (double)(SDL_GetPerformanceCounter() - start) * 1000.0 / (double)frequency : 0.0;
}

void gb_platform_vsync(u32 cycles)
{
    if (cycles == 0)
        cycles = GB_FRAME_CYCLES;
    // g_pacing is left alone here, so after a long suspension the next step finds an old deadline
    // and restarts the schedule.
    if (g_benchmark_mode || g_app_suspended) {
        g_last_timing.cycles = cycles;
        g_last_timing.vsync_ms = 0.0;
        return;
    }
    const PacingClock clock = {performance_counter, sleep_ms, SDL_GetPerformanceFrequency(), nullptr};
    // Skipping the wait still advances the deadline, so the schedule itself is kept.
    const bool audio_hungry =
        audio_output_should_run() && g_audio_started && audio_ring_fill() < g_audio_low_watermark;
    const PacingResult r = pacing_step(&g_pacing, &clock, cycles, effective_speed_percent(), audio_hungry);
    audio_stats_update_buffer(audio_ring_fill(), GB_AUDIO_RING_FRAMES, (u32)g_audio_device_sample_rate);
    audio_stats_tick(SDL_GetTicks64());
    g_last_timing.cycles = cycles;
    g_last_timing.vsync_ms = r.wait_ms;
    g_timing_vsync_total += r.wait_ms;
    g_timing_frame_count++;
}
