// The game program built for the synthetic cartridge: the full reconstruction, expecting the
// cartridge's own digest (whole_digest.h, written by the build from whole.gbc).
#include "frontend/rom_cartridge.h"
#include "whole_digest.h"

const char* launcher_build_expected_sha256(void) { return TAMBRO_ROM_SHA256; }
