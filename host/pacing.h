// Frame pacing: holds the main thread until the wall-clock time of the machine cycles just
// presented has passed at the effective speed. The schedule is a running deadline in counter
// ticks with the exact remainder carried, so the average rate does not drift.
#pragma once
#include "runtime/gb_context.h"

struct PacingState {
    u64 next_frame_time; // deadline of the last step in counter ticks; 0 = not started
    u64 frame_remainder; // remainder of the last tick division
};

// The clock the pacing runs on: a counter, its frequency, and a sleep. The program passes SDL's
// performance counter and SDL_Delay; tests pass their own.
struct PacingClock {
    u64 (*counter)(void* user);
    void (*delay_ms)(void* user, u32 ms);
    u64 frequency;
    void* user;
};

struct PacingResult {
    u64 ticks;        // length of this step
    u64 deadline;     // the deadline this step waited for
    u64 end;          // counter value when the step ended
    bool waited;      // the wait loop ran
    bool restarted;   // the schedule restarted at the current time (more than 3 steps behind)
    double wait_ms;   // counter time from the step's start to its end
};

// Length of one step in counter ticks (at least 1) for `cycles` machine cycles at `speed_percent`;
// carries the remainder in the state.
u64 pacing_step_ticks(PacingState* state, u32 cycles, u64 frequency, int speed_percent);
// One step: advances the deadline and, unless skip_wait is set, waits for it.
PacingResult pacing_step(PacingState* state, const PacingClock* clock, u32 cycles, int speed_percent, bool skip_wait);

// The host's schedule (the state gb_platform_vsync advances).
extern PacingState g_pacing;
