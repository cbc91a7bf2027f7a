// Frames per second of the home bank's start-up and main loop on the synthetic cartridge, run as
// the game program's frame loop runs it (the run loop's slices, no test hooks), the translated
// routines against the same image in the interpreter. The routines of other parts of the game
// are the rig's stubs (the same for both). Several runs; prints the medians, judges nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/support/game_hooks.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig_cart.h"
#include "tests/support/rom_run.h"

namespace {

// The reset's clear loops take about seven frames; the main loop runs from then on.
constexpr u32 kStartUpFrames = 10;

struct Figures {
    double start_up_s = 0, main_loop_s = 0;
    u64 fallbacks = 0;
};

// From power-on, `frames` frames; the dispatcher is the game program's (translated) or the
// interpreter's for every address.
Figures run(const RigCart& cart, u32 frames, bool translated)
{
    GBContext* ctx = rig_machine(cart);
    g_game_dispatch_override_hook = nullptr;
    g_gbrt_dispatch = translated ? nullptr : tambro_interp_only_dispatch;
    ctx->pc = 0x0100;
    Figures f;
    auto t0 = std::chrono::steady_clock::now();
    for (u32 i = 0; i < frames; i++) {
        tambro_run_frame(ctx);
        if (i + 1 == kStartUpFrames)
            f.start_up_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.main_loop_s = all - f.start_up_s;
    f.fallbacks = ctx->total_fallbacks;
    gb_context_destroy(ctx);
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    u32 frames = 600, runs = 5;
    for (int i = 1; i + 1 < argc; i++) {
        if (!strcmp(argv[i], "--frames"))
            frames = (u32)atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--runs"))
            runs = (u32)atoi(argv[i + 1]);
    }
    frames = std::max(frames, kStartUpFrames + 1);
    runs = std::max(runs, 1u);
    RigCart cart = rig_game_cart();
    std::vector<u8> table;
    for (int k = 0; k < 36; k++)
        table.insert(table.end(), {0xFE, 0x02}); // every state idle
    rig_table(&cart, 0, 0x02B0, table);

    std::vector<double> fps[2], start_up[2], main_loop[2];
    u64 fallbacks = 0;
    for (u32 r = 0; r < runs; r++) {
        for (int mode = 0; mode < 2; mode++) {
            Figures f = run(cart, frames, mode == 0);
            fps[mode].push_back(frames / (f.start_up_s + f.main_loop_s));
            start_up[mode].push_back(kStartUpFrames / f.start_up_s);
            main_loop[mode].push_back((frames - kStartUpFrames) / f.main_loop_s);
            if (mode == 0)
                fallbacks = f.fallbacks;
        }
    }
    const double t = median(fps[0]), i = median(fps[1]);
    printf("home start-up and main loop: frames=%u runs=%u translated_fps=%.0f interpreted_fps=%.0f speedup=%.2f "
           "translated_fallbacks=%llu (medians; the fallbacks are the stubs of other parts of the game)\n",
           frames, runs, t, i, t / i, (unsigned long long)fallbacks);
    printf("  start-up (%u frames): translated_fps=%.0f interpreted_fps=%.0f speedup=%.2f\n", kStartUpFrames,
           median(start_up[0]), median(start_up[1]), median(start_up[0]) / median(start_up[1]));
    printf("  main loop (%u frames): translated_fps=%.0f interpreted_fps=%.0f speedup=%.2f\n", frames - kStartUpFrames,
           median(main_loop[0]), median(main_loop[1]), median(main_loop[0]) / median(main_loop[1]));
    return 0;
}
