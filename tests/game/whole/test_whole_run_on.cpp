// The whole game from power-on in the interpreter alone (the dispatcher that sends every address
// there): its sessions running on where nothing watches them leave the machine, the sound, the
// fallback and interpreter counts and the instruction counter as the same run session by
// session does, after every frame.
#include <gtest/gtest.h>

#include "game/support/game_hooks.h"
#include "tests/game/whole/whole_cart.h"
#include "tests/runtime/interp/run_on_twin.h"

namespace {

// Under the sanitizers a quarter of the frames.
#ifdef TAMBRO_RUN_ON_FRAME_SHARE
const int kFrameShare = TAMBRO_RUN_ON_FRAME_SHARE;
#else
const int kFrameShare = 1;
#endif

TEST(WholeRunOn, InterpretedGameMatchesSessionBySession)
{
    const WholeRom rom = whole_cart_rom();
    struct Case {
        const char* name;
        int frames;
        u32 cap;
        RunOnWatcher watcher;
    } cases[] = {
        {"open-ended slices, summary armed", 1200, 0, RunOnWatcher::Summary},
        {"slices of 5000 cycles, entry trace", 300, 5000, RunOnWatcher::EntryTrace},
    };
    for (const Case& c : cases) {
        RunOnTwin twin(rom, 1, c.watcher, tambro_interp_only_dispatch);
        twin.expect_alike(c.frames / kFrameShare, c.cap, c.name);
        EXPECT_GT(twin.free_machine().ctx->total_fallbacks, 10000u / kFrameShare) << c.name;
    }
}

} // namespace
