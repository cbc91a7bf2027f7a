#include "frontend/rom_cartridge.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/rom_provision.h"
#include "runtime/gb_context.h"

bool launcher_provide_rom(GBContext* ctx, const char* expected_sha256, uint8_t** image, size_t* size)
{
    *image = nullptr;
    *size = 0;
    launcher_init();
    launcher_set_expected_sha256(expected_sha256);
    launcher_set_patch_file("TAMBRO.bps");
    const char* path = launcher_get_rom_path();
    if (!path) {
        fprintf(stderr, "[TAMBRO] No ROM selected \u2014 exiting.\n");
        return false;
    }
    size_t length = 0;
    uint8_t* data = launcher_load_rom(path, &length);
    // The machine keeps its own copy; without it there is nothing to run, so that counts as
    // a failed load too.
    if (!data || !gb_context_load_rom(ctx, data, length)) {
        fprintf(stderr, "[TAMBRO] Failed to load ROM: %s\n", path);
        free(data);
        return false;
    }
    *image = data;
    *size = length;
    return true;
}
