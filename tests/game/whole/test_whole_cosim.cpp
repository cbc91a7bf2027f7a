// The diagnostics' co-simulation on the whole game: the translated game against the interpreter
// in lock step from power-on, compared by their state hashes, driven by the input script over
// its whole road, in strict mode. Prints the frames run and the screens reached.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/diag_modes.h"
#include "tests/game/rig_names.h"
#include "tests/game/whole/whole_run.h"
#include "tests/game/whole/whole_script.h"

namespace {

#ifdef TAMBRO_WHOLE_COSIM_FRAMES
const uint32_t kCosimFrames = TAMBRO_WHOLE_COSIM_FRAMES;
#else
const uint32_t kCosimFrames = kWholeScriptFrames;
#endif

// The state-table entry that sets each screen up (the state dispatch jumps there once each time
// the screen is entered; state 0x14 sets up the map screen of state 0x0C, state 2 loads the
// level that state 4 plays).
u16 setup_entry(u8 state)
{
    switch (state) {
    case 0x01: return 0x2CC4;
    case 0x1A: return 0x2BE5;
    case 0x0C: return 0x2C23;
    case 0x04: return 0x03F1;
    default: return 0;
    }
}

TEST(WholeCosim, TranslatedGameMatchesTheInterpreterAlongTheScript)
{
    whole_strict_mode();
    WholeRun a, b;
    whole_run_begin(&a, nullptr);
    whole_run_begin(&b, nullptr);
    std::vector<u16> road;
    for (size_t i = 0; i < kWholeScreenCount && kWholeScreens[i].frame <= kCosimFrames; i++) {
        road.push_back(setup_entry(kWholeScreens[i].state));
        rig_watch(road.back());
    }
    GBCosimOptions options;
    gb_cosim_default_options(&options);
    options.frames = kCosimFrames;
    options.stride = 70224; // a checkpoint a frame's cycles
    options.input_script = kWholeScript;
    GBCosimResult result;
    bool matched = gb_run_cosim(a.ctx, b.ctx, &options, &result);
    EXPECT_TRUE(matched) << result.message;
    EXPECT_EQ(result.frames, kCosimFrames);
    EXPECT_EQ(a.ctx->total_fallbacks, 0u);
    EXPECT_EQ(rig_unexplained_fallbacks(a.ctx), "");
    // The screens set up, in order, against the script's road.
    std::vector<u16> setups;
    std::string reached;
    for (const RigCall& c : rig_calls(a.ctx)) {
        for (size_t i = 0; i < road.size(); i++) {
            if (c.addr == road[i]) {
                if (setups.size() < road.size() && road[setups.size()] == c.addr)
                    reached += std::string(reached.empty() ? "" : ", ") + kWholeScreens[setups.size()].name;
                setups.push_back(c.addr);
                break;
            }
        }
    }
    EXPECT_EQ(setups, road);
    EXPECT_EQ(rig_peek(a.ctx, hFF9B), kWholeScreens[road.size() - 1].state);
    printf("whole-game co-simulation: %llu frames, %llu checkpoints, fallbacks %llu, screens reached: %s\n",
           (unsigned long long)result.frames, (unsigned long long)result.checkpoints,
           (unsigned long long)a.ctx->total_fallbacks, reached.c_str());
    rig_clear_hooks();
    whole_run_end(&a);
    whole_run_end(&b);
}

} // namespace
