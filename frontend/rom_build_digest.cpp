/*
 * Makes the build's ROM digest setting available as a string.
 */
#include "frontend/rom_cartridge.h"

#ifndef TAMBRO_ROM_SHA256
#define TAMBRO_ROM_SHA256 ""
#endif

const char* launcher_build_expected_sha256(void) { return TAMBRO_ROM_SHA256; }
