// Frames per second of the home bank's start-up and main loop on the synthetic cartridge, the
// translated routines against the same image in the interpreter. Other parts of the game are
// native stand-ins caught at the dispatcher (the same for both). Prints the figures only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/bank00/home_rig.h"

namespace {

void stub_ret(GBContext* c) { home_ret(c); }

void stub_sound_start(GBContext* c)
{
    gb_write8(c, 0xA24E, 4);
    gb_write8(c, 0x2100, 4);
    home_ret(c);
}

void stub_oam_dma(GBContext* c)
{
    gb_write8(c, 0xFF46, 0xA1);
    gb_tick(c, 8 + 0x28 * 16);
    home_ret(c);
}

double run_frames(GBContext* ctx, u32 frames, u64* fallbacks)
{
    ctx->pc = 0x0100;
    auto t0 = std::chrono::steady_clock::now();
    u32 start = ctx->cycles;
    while (ctx->cycles - start < frames * 70224u)
        rig_step(ctx, RIG_RUN, 70224);
    auto t1 = std::chrono::steady_clock::now();
    *fallbacks = ctx->total_fallbacks;
    return std::chrono::duration<double>(t1 - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    u32 frames = 600;
    for (int i = 1; i + 1 < argc; i++)
        if (!strcmp(argv[i], "--frames"))
            frames = (u32)atoi(argv[i + 1]);
    std::vector<u8> rom = rig_cartridge();
    std::vector<u8> table;
    for (int k = 0; k < 36; k++)
        table.insert(table.end(), {0xFE, 0x02}); // every state idle
    rig_place(&rom, 0, 0x02B0, table);
    home_clear();
    for (u16 a : {0x3873, 0x076B, 0x2089, 0x191E, 0x0AFB, 0x1FD2, 0x38B9, 0x20A4})
        home_stub(a, stub_ret);
    home_stub(0xFFA0, stub_oam_dma);
    home_stub(0x207D, stub_sound_start);

    RigTwin tw = rig_twin(rom);
    home_install();
    u64 fb_t = 0, fb_i = 0;
    double t = run_frames(tw.translated, frames, &fb_t);
    double i = run_frames(tw.reference, frames, &fb_i);
    printf("home start-up and main loop: frames=%u translated_fps=%.0f interpreted_fps=%.0f speedup=%.2f "
           "translated_fallbacks=%llu\n",
           frames, frames / t, frames / i, i / t, (unsigned long long)fb_t);
    rig_twin_free(&tw);
    return 0;
}
