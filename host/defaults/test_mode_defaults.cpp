// Until the diagnostics library is part of the build, the test modes answer that they are not
// available, and the main function ends with status 1.
#include <cstdio>
#include <cstring>

#include "host/diag_interface.h"

#if !HOST_HAVE_TEST_MODES
// Stands in for the diagnostics calls when their header is absent. The three run functions clear
// the caller's result, report through one shared helper and fail, while the two boot ROM functions
// do real work: one reads the file, the other loads the bytes into a machine and resets it. As
// weak symbols they give way to ordinary definitions at link time.
#define STAND_IN __attribute__((weak))

// Returns false in every case so that callers can pass its answer straight on; with a null message
// only the stderr line is written.
static bool not_available(const char* tag, const char* mode, char* message, size_t size)
{
    fprintf(stderr, "[%s] %s is not available in this build\n", tag, mode);
    if (message)
        snprintf(message, size, "%s is not available in this build", mode);
    return false;
}

STAND_IN bool gb_run_differential(GBContext*, GBContext*, const GBDiffOptions*, GBDiffResult* result)
{
    // Clearing has to come before the report, because the message lives inside the result and
    // would be wiped.
    if (result)
        memset(result, 0, sizeof *result);
    // sizeof does not evaluate its operand, so a null result is not dereferenced here.
    return not_available("DIFF", "the differential run", result ? result->message : nullptr, sizeof result->message);
}

STAND_IN bool gb_run_cosim(GBContext*, GBContext*, const GBCosimOptions*, GBCosimResult* result)
{
    if (result)
        memset(result, 0, sizeof *result);
    return not_available("COSIM", "the co-simulation", result ? result->message : nullptr, sizeof result->message);
}

STAND_IN bool gb_run_boot_gate(GBContext*, GBContext*, u64, GBCosimResult* result)
{
    if (result)
        memset(result, 0, sizeof *result);
    return not_available("BOOTGATE", "the boot gate", result ? result->message : nullptr, sizeof result->message);
}

// A failed open leaves *size at 0; a file longer than GB_BOOT_ROM_MAX is read only up to that
// length.
STAND_IN bool gb_boot_gate_read_rom(const char* path, u8 buffer[GB_BOOT_ROM_MAX], size_t* size)
{
    *size = 0;
    if (!path) {
        fprintf(stderr, "[BOOTGATE] --boot-gate requires --boot-rom PATH\n");
        return false;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "[BOOTGATE] cannot open boot ROM: %s\n", path);
        return false;
    }
    *size = fread(buffer, 1, GB_BOOT_ROM_MAX, f);
    fclose(f);
    return true;
}

STAND_IN bool gb_boot_gate_install_rom(GBContext* a, const u8* data, size_t size)
{
    if (!gb_context_load_boot_rom(a, data, size)) {
        fprintf(stderr, "[BOOTGATE] bad boot ROM size %zu (need 256 or 2304)\n", size);
        return false;
    }
    gb_context_reset(a, false);
    return true;
}
#endif
