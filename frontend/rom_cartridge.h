// The game program's cartridge at start-up: provisioning, then the image into the machine.
#pragma once
#include <cstddef>
#include <cstdint>

struct GBContext;

// The digest this build expects (the TAMBRO_ROM_SHA256 build setting): 64 lower-case
// hexadecimal digits, or empty when the check is disabled.
const char* launcher_build_expected_sha256(void);

// Finds, verifies (against `expected_sha256`, empty for no check), patches with "TAMBRO.bps"
// when needed, loads the image and hands it to the machine. On success *image (owned by the
// caller) and *size hold the image. On failure prints the game program's line and returns
// false; the caller ends the process with status 1.
bool launcher_provide_rom(GBContext* ctx, const char* expected_sha256, uint8_t** image, size_t* size);
