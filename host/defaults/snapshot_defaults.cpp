// Until save states, the rewind ring and cheats are part of the build: every save and load
// fails with one line, the rewind ring holds nothing, no cheat is loaded.
#include <cstdio>

#include "host/host_neighbours.h"

#if !HOST_HAVE_SNAPSHOTS
#define STAND_IN __attribute__((weak))

static bool unavailable(const char* what)
{
    fprintf(stderr, "[SDL] %s: save states are not available in this build\n", what);
    return false;
}

STAND_IN bool gb_snapshot_deserialize(GBContext*, const u8*, size_t) { return unavailable("state load"); }
STAND_IN bool gb_context_save_state_file(GBContext*, const char* path) { return unavailable(path); }
STAND_IN bool gb_context_load_state_file(GBContext*, const char* path) { return unavailable(path); }
STAND_IN bool gb_rewind_enable(GBContext*, u32, u64) { return false; }
STAND_IN bool gb_rewind_capture(GBContext*) { return false; }
STAND_IN bool gb_rewind_step(GBContext*, u32) { return false; }
STAND_IN int gb_cheats_load(const char*, const char*) { return 0; }
STAND_IN void gb_cheats_tick(GBContext*) {}
#endif
