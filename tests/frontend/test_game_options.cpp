// The game's options: the aspect preset from "spieloptionen.ini" and QUIL_ASPECT, F2 cycling,
// the rewind ring cleared only by a real change, and the game's debug commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL2/SDL.h>

#include "frontend/game_hooks.h"
#include "frontend/game_options.h"
#include "host/host_paths.h"
#include "host/platform_state.h"
#include "host_test_support.h"
#include "runtime/gb_rewind.h"
#include "tests/support/write_interrupt.h"

namespace {

// Gives each test its own data folder and a fresh context. The folder is a member, so it exists
// before SetUp runs and outlasts TearDown.
class GameOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TRAVOK_STATE_DIR", dir_.path.c_str(), 1);
        unsetenv("QUIL_ASPECT");
        gb_host_paths_forget();
        game_options_reset_for_tests();
        // 0x18 0xFE is a Game Boy relative jump by -2, back to its own first byte: the smallest
        // program that loops for good.
        const std::string rom = build_test_rom({0x18, 0xFE});
        GBConfig config = {};
        config.model = 1;
        ctx_ = gb_context_create(&config);
        gb_context_load_rom(ctx_, (const u8*)rom.data(), rom.size());
    }
    void TearDown() override
    {
        game_options_reset_for_tests();
        gb_context_destroy(ctx_);
        unsetenv("QUIL_ASPECT");
        // These are process-wide globals, so a preset left here would carry over into the next
        // test.
        g_features_stretch_aspect = 0;
        g_render_scaling_mode = 0;
        gb_host_paths_forget();
    }
    std::string options() const { return read_file(dir_.file("spieloptionen.ini")); }
    TempDir dir_{"options"};
    GBContext* ctx_ = nullptr;
};

// Each row is a fresh start on the same context without a reset between them, so start-up has to
// replace the previous preset: row three expects 0 right after row two left 5. The environment
// wins where it names a preset, as with "aspect=2" and "original", which give 0.
TEST_F(GameOptions, StartUpReadsFileThenEnvironment)
{
    struct Case {
        const char* file;
        const char* env;
        int aspect;
    } const cases[] = {
        {"aspect=1\n", nullptr, 1},  {"aspect=5\n", nullptr, 5},   {"aspect=3\n", nullptr, 0},
        {"aspect=x\n", nullptr, 0},  {"aspect=0\n", "16:9", 2},    {"aspect=2\n", "original", 0},
        {"aspect=0\n", "full", 5},   {"aspect=1\n", "square", 1},  {"aspect=0\n", "Full screen (stretched)", 5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write_file(dir_.file("spieloptionen.ini"), c.file));
        if (c.env)
            setenv("QUIL_ASPECT", c.env, 1);
        else
            unsetenv("QUIL_ASPECT");
        game_on_init(ctx_);
        EXPECT_EQ(game_options_aspect(), c.aspect) << c.file << " " << (c.env ? c.env : "");
        EXPECT_EQ(g_features_stretch_aspect, c.aspect);
        EXPECT_EQ(options(), c.file); // start-up never rewrites the file
    }
}

// What may sit at the options file's name in place of a plain file is refused at once with one
// line and the preset stays: nothing hangs, spins or is read outside the data folder. A saved
// preset then puts a plain file there in place of a link, never writing through it.
TEST_F(GameOptions, WhatIsNoPlainFileAtTheOptionsFileIsRefused)
{
    const std::string ini = dir_.file("spieloptionen.ini");
    for (const HostileFile& h : hostile_settings_files()) {
        SCOPED_TRACE(h.what);
        TempDir elsewhere("options-elsewhere");
        const std::string theirs = elsewhere.file("spieloptionen.ini");
        // The decoy holds a different preset from those the test expects. Reading through a link
        // would show up as 2 instead of 0, and writing through it would turn this text into
        // "aspect=1".
        ASSERT_TRUE(write_file(theirs, "aspect=2\n"));
        // The previous case may have left something other than a plain file here, possibly a
        // directory, so the removal is recursive.
        std::filesystem::remove_all(ini);
        ASSERT_TRUE(h.make(ini, theirs));
        // The previous case ended with preset 1, which would hide whether start-up really falls
        // back to 0.
        game_options_reset_for_tests();
        testing::internal::CaptureStderr();
        {
            // The block limits the watchdog to the start-up call, where a pipe or an endless file
            // could block the read.
            HangWatchdog watchdog;
            game_on_init(ctx_);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Compares the first line. Without a newline, npos + 1 wraps to 0 and the empty result
        // fails the comparison.
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), "[FEATURES] Ignoring " + ini + ": " + h.why + "\n");
        EXPECT_EQ(game_options_aspect(), 0);
        game_options_set_aspect(1, true);
        EXPECT_EQ(read_file(theirs), "aspect=2\n");
        if (h.replaced_by_a_write) {
            EXPECT_EQ(options(), "aspect=1\n");
        }
    }
}

// A saved preset killed half-way keeps the file as it was.
TEST_F(GameOptions, ASaveKilledHalfWayKeepsThePreset)
{
    ASSERT_TRUE(write_file(dir_.file("spieloptionen.ini"), "aspect=2\n"));
    for (GBAtomicStep step : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        SCOPED_TRACE(step);
        // A finished save would leave "aspect=1", so finding "aspect=2" after either step shows
        // that the old file was still in place when the write stopped.
        EXPECT_TRUE(killed_during_write(step, [] { game_options_set_aspect(1, true); }));
        EXPECT_EQ(options(), "aspect=2\n");
        game_on_init(ctx_);
        EXPECT_EQ(game_options_aspect(), 2);
    }
}

TEST_F(GameOptions, F2CyclesOncePerPressAndSaves)
{
    ASSERT_TRUE(write_file(dir_.file("spieloptionen.ini"), "aspect=5\n"));
    game_on_init(ctx_);
    ASSERT_EQ(game_options_aspect(), 5);
    // Preset 5 can be loaded from the file but is not part of the F2 cycle: the first press leads
    // from 5 to 0, and 2 wraps to 0 as well.
    const int expected[] = {0, 1, 2, 0};
    for (int want : expected) {
        for (int frame = 0; frame < 10; frame++)
            game_options_f2(true); // held: one change
        // The release arms the next press; without it the following round would still count as the
        // same held key.
        game_options_f2(false);
        EXPECT_EQ(game_options_aspect(), want);
        EXPECT_EQ(options(), "aspect=" + std::to_string(want) + "\n");
    }
}

TEST_F(GameOptions, OnlyARealChangeClearsTheRewindRing)
{
    game_on_init(ctx_);
    ASSERT_TRUE(gb_rewind_enable(ctx_, 16, 16u << 20));
    ASSERT_TRUE(gb_rewind_capture(ctx_));
    // No file was written beforehand, so the preset is already 0 and setting it again must keep
    // the one captured state.
    game_options_set_aspect(0, true);
    EXPECT_EQ(gb_rewind_info(ctx_).count, 1u);
    game_options_set_aspect(3, true); // not a preset
    EXPECT_EQ(gb_rewind_info(ctx_).count, 1u);
    EXPECT_EQ(game_options_aspect(), 0);
    game_options_set_aspect(2, false);
    EXPECT_EQ(gb_rewind_info(ctx_).count, 0u);
    // The preset in use is now 2, while the file still holds the 0 stored by the earlier saving
    // calls.
    EXPECT_EQ(options(), "aspect=0\n"); // set without saving
    gb_rewind_destroy(ctx_);
}

TEST_F(GameOptions, DebugCommands)
{
    game_on_init(ctx_);
    EXPECT_EQ(game_handle_debug_cmd("no_such_command", 1, "{}"), 0);
    EXPECT_EQ(game_handle_debug_cmd("features_state", 2, "{}"), 1);
    // The key is present with value 1, so getting the default -9 back means that requests cannot
    // be parsed here, and the value checks below would be pointless.
    if (json_int("{\"aspect\":1}", "aspect", -9) == -9)
        GTEST_SKIP() << "no request reader in this build";
    EXPECT_EQ(json_int("{\"a\":12}", "b", 7), 7);
    EXPECT_EQ(game_handle_debug_cmd("features_set", 3, "{\"aspect\":1}"), 1);
    EXPECT_EQ(game_options_aspect(), 1);
    EXPECT_FALSE(file_exists(dir_.file("spieloptionen.ini"))); // not saved
    // The return value says that the command was recognised, not that its value was accepted: 4 is
    // refused and the preset stays 1.
    EXPECT_EQ(game_handle_debug_cmd("features_set", 4, "{\"aspect\":4}"), 1);
    EXPECT_EQ(game_options_aspect(), 1);
}

TEST_F(GameOptions, VirtualPadIsCreatedOnceAndRemovedAgain)
{
    if (json_int("{\"enable\":1}", "enable", -9) == -9)
        GTEST_SKIP() << "no request reader in this build";
    // Lets SDL deliver joystick events although no window has the focus.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    game_on_init(ctx_);
    // The joystick count means something only while the subsystem runs, so it is taken as 0 before
    // that.
    const int before = SDL_WasInit(SDL_INIT_GAMECONTROLLER) ? SDL_NumJoysticks() : 0;
    EXPECT_EQ(game_handle_debug_cmd("features_virtual_pad", 1, "{\"enable\":1}"), 1);
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        GTEST_SKIP() << "no controller subsystem here";
    // A second enable that also moves an axis must reuse the pad, so the count grows by one in
    // total.
    EXPECT_EQ(game_handle_debug_cmd("features_virtual_pad", 2, "{\"enable\":1,\"axis\":0,\"value\":1000}"), 1);
    EXPECT_EQ(SDL_NumJoysticks(), before + 1);
    EXPECT_EQ(game_handle_debug_cmd("features_virtual_pad", 3, "{\"enable\":0}"), 1);
    EXPECT_EQ(SDL_NumJoysticks(), before);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
