// What sets a test variant of the game program apart: its expected cartridge digest, and no
// per-session interpreter log. With empty dispatch tables every address is an interpreter
// session by design, so a log line per session would only measure the log.
#include "frontend/rom_cartridge.h"
#include "runtime/gb_interp.h"

const char* launcher_build_expected_sha256(void) { return TAMBRO_TEST_DIGEST; }

static const bool s_quiet_interpreter = (gbrt_interp_fallback_logging = 0, true);
