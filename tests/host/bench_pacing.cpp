// Paces 300 frames at 100 % on the real clock and prints the wall time they took (about
// 300 / 59.7275 = 5.02 s) and the mean and worst lateness of a step's end past its deadline.
#include <SDL2/SDL.h>

#include <cstdio>

#include "host/pacing.h"

namespace {

u64 counter(void*) { return SDL_GetPerformanceCounter(); }
void delay(void*, u32 ms) { SDL_Delay(ms); }

} // namespace

int main(void)
{
    if (SDL_Init(SDL_INIT_TIMER) != 0)
        return 1;
    const PacingClock clock = {counter, delay, SDL_GetPerformanceFrequency(), nullptr};
    PacingState state = {0, 0};
    const int frames = 300;
    const u64 start = SDL_GetPerformanceCounter();
    double late_total = 0, late_worst = 0;
    for (int i = 0; i < frames; i++) {
        const PacingResult r = pacing_step(&state, &clock, 70224, 100, false);
        const double late = (double)(r.end - r.deadline) * 1000.0 / (double)clock.frequency;
        late_total += late;
        late_worst = late > late_worst ? late : late_worst;
    }
    const double seconds = (double)(SDL_GetPerformanceCounter() - start) / (double)clock.frequency;
    printf("pacing: %d frames at 100 %% in %.3f s (expected %.3f s), %.2f frames per second; "
           "step end past deadline: mean %.3f ms, worst %.3f ms\n",
           frames, seconds, frames / 59.7275, frames / seconds, late_total / frames, late_worst);
    SDL_Quit();
    return 0;
}
