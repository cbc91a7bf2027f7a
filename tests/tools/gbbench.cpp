// gbbench: runs frames headless as fast as possible, LCD controller and sound unit included,
// and prints the speed. It measures; it never judges.
//   gbbench [--model dmg|cgb] [--frames N] [--mode interp|translated] [--double-speed] ROM
// --double-speed starts the timed frames with the CPU in CGB double speed, as a game that has
// switched would run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/devices/ppu.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/support/rom_run.h"
#ifdef GBBENCH_TRANSLATED
// Built with the translation of the benchmark image: translated mode runs it, interp mode
// sends every address to the interpreter.
#include "game/support/game_hooks.h"
#endif

static int usage()
{
    fprintf(stderr, "usage: gbbench [--model dmg|cgb] [--frames N] [--mode interp|translated] [--double-speed] ROM\n");
    return 2;
}

int main(int argc, char** argv)
{
    int model = -1, frames = 3600;
    const char* rom = nullptr;
    bool translated = false, double_speed = false;
    for (int i = 1; i < argc; i++) {
        bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--model") && more) {
            const char* m = argv[++i];
            if (!strcmp(m, "dmg")) model = 0;
            else if (!strcmp(m, "cgb")) model = 1;
            else return usage();
        } else if (!strcmp(argv[i], "--frames") && more) {
            frames = atoi(argv[++i]);
            if (frames <= 0)
                return usage();
        } else if (!strcmp(argv[i], "--mode") && more) {
            const char* m = argv[++i];
            if (!strcmp(m, "interp")) translated = false;
            else if (!strcmp(m, "translated")) translated = true;
            else return usage();
        } else if (!strcmp(argv[i], "--double-speed")) {
            double_speed = true;
        } else if (argv[i][0] == '-' || rom) {
            return usage();
        } else {
            rom = argv[i];
        }
    }
    if (!rom)
        return usage();
#ifdef GBBENCH_TRANSLATED
    if (!translated)
        g_gbrt_dispatch = tambro_interp_only_dispatch;
#else
    if (translated) {
        fprintf(stderr, "gbbench: this build has no translated routines for '%s'\n", rom);
        return 2;
    }
#endif
    std::string image;
    if (!tambro_read_file(rom, &image) || image.size() < GB_CARTRIDGE_HEADER_END) {
        fprintf(stderr, "gbbench: cannot read ROM '%s'\n", rom);
        return 2;
    }
    // Zero frames: only set the machine up; the timed loop below runs the frames.
    TambroRomRun run;
    if (!tambro_run_rom_image(image, model, 0, &run))
        return 2;
    GBContext* ctx = run.ctx;
    gbrt_interp_fallback_logging = 0;
    if (double_speed) {
        if (ctx->config.model != 1) {
            fprintf(stderr, "gbbench: double speed needs the CGB model\n");
            tambro_rom_run_free(&run);
            return 2;
        }
        ctx->cgb_double_speed = 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        gb_reset_frame(ctx);
        ctx->stopped = 0;
        for (int slice = 0; slice < 4; slice++) {
            gb_run_cycles(ctx, 0xFFFFFFFFu);
            if (ctx->frame_done || !(ctx->ppu && (ctx->ppu->lcdc & 0x80)))
                break;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("frames=%d seconds=%.3f fps=%.1f\n", frames, seconds, frames / seconds);
    tambro_rom_run_free(&run);
    return 0;
}
