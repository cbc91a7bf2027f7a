// Co-simulation speed: two machines in lock step on a ROM, checkpoints every stride cycles,
// as fast as they go. Prints one line of figures; asserts nothing.
//
//   cosim_bench [--frames N] [--pair ab|aa|bb] [--stride N] ROM
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/diag_modes.h"
#include "runtime/gb_interp.h"
#include "tests/diagnostics/diag_fixture.h"

int main(int argc, char** argv)
{
    unsigned long long frames = 600;
    unsigned stride = 456;
    const char* pair = "ab";
    const char* path = nullptr;
    // An option that comes last, without its value, falls through to the final branch and is taken
    // as the ROM path. Of several paths the last one counts.
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = strtoull(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--stride") && i + 1 < argc)
            stride = (unsigned)strtoul(argv[++i], nullptr, 10);
        else if (!strcmp(argv[i], "--pair") && i + 1 < argc)
            pair = argv[++i];
        else
            path = argv[i];
    }
    if (!path) {
        fprintf(stderr, "usage: cosim_bench [--frames N] [--pair ab|aa|bb] [--stride N] ROM\n");
        return 2;
    }
    // The path is tried under the conformance ROM folder first; only when that yields nothing is
    // it opened as an ordinary path.
    std::vector<u8> rom = diag_testrom(path);
    if (rom.empty()) {
        std::string data;
        FILE* f = fopen(path, "rb");
        if (!f) {
            fprintf(stderr, "cannot read %s\n", path);
            return 2;
        }
        u8 buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            rom.insert(rom.end(), buf, buf + n);
        fclose(f);
    }
    GBConfig config = diag_game_config();
    // Bit 7 of header byte 0x143 marks a cartridge with colour support. With 0x80 or 0xC0 the
    // colour configuration stays; with 0x00 the machines run in compatibility mode. The size check
    // keeps the read inside a short file.
    if (rom.size() > 0x143 && !(rom[0x143] & 0x80)) {
        config.cgb_supported = 0;
        config.cgb_only = 0;
        config.cgb_compatibility_mode = 1;
    }
    gbrt_interp_fallback_logging = 0;
    GBContext* a = diag_machine(rom, config);
    GBContext* b = diag_machine(rom, config);
    GBCosimOptions options;
    gb_cosim_default_options(&options);
    // Only "bb" puts A on the interpreter and only "aa" puts B on translated code, so "ab" and
    // unknown texts alike compare translated code with the interpreter.
    options.backend_a = strcmp(pair, "bb") == 0 ? GB_BACKEND_INTERPRETER : GB_BACKEND_TRANSLATED;
    options.backend_b = strcmp(pair, "aa") == 0 ? GB_BACKEND_TRANSLATED : GB_BACKEND_INTERPRETER;
    options.stride = stride;
    options.frames = frames;
    GBCosimResult result;
    // Loading the ROM and creating the machines stay outside the measured time.
    auto start = std::chrono::steady_clock::now();
    bool ok = gb_run_cosim(a, b, &options, &result);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsigned long long steps = gb_cosim_last_run_steps();
    printf("pair=%s stride=%u frames=%llu checkpoints=%llu steps=%llu seconds=%.3f steps_per_second=%.0f "
           "matched=%d\n",
           pair, stride, (unsigned long long)result.frames, (unsigned long long)result.checkpoints, steps,
           seconds, seconds > 0 ? steps / seconds : 0.0, ok ? 1 : 0);
    gb_context_destroy(a);
    gb_context_destroy(b);
    // A mismatch shows only as matched=0 in the line; the exit status is 0 for it as well.
    return 0;
}
