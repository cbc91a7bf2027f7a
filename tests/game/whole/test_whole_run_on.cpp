// The whole game from power-on in the interpreter alone (the dispatcher that sends every address
// there): its sessions running on where nothing watches them leave the machine, the sound, the
// fallback and interpreter counts and the instruction counter as the same run session by
// session does, after every frame.
#include <gtest/gtest.h>

#include "game/support/game_hooks.h"
#include "tests/game/whole/whole_cart.h"
#include "tests/runtime/interp/run_on_twin.h"

namespace {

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
        twin.expect_alike(c.frames / kRunOnFrameShare, c.cap, c.name);
        EXPECT_GT(twin.free_machine().ctx->total_fallbacks, 10000u / kRunOnFrameShare) << c.name;
    }
}

} // namespace
