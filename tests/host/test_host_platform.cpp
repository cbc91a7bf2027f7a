// Host start-up in headless and benchmark mode, the event pump with injected events, the
// feature interface, the game identifier with per-game settings, the printer's file prefix,
// the border folders, the extended view and the game program's command line.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "host/host_internal.h"
#include "host/host_paths.h"
#include "host/input.h"
#include "host/platform_hooks.h"
#include "host/platform_state.h"
#include "host_fixture.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_timing.h"
#include "app/tambro_game.h"
#include "app/tambro_options.h"

namespace {

// Starts the host in its modes without a window and drives it through the public gb_platform
// calls. Tests set environment variables or benchmark mode first, because start-up reads them,
// then call gb_platform_init and feed events or settings. Since the host's state is global and the
// environment outlives a test, tear-down shuts the host down and removes both variables, so that
// one test's mode does not reach the next.
class Platform : public HostTest {
protected:
    void TearDown() override
    {
        gb_platform_shutdown();
        unsetenv("TRAVOK_HEADLESS");
        unsetenv("TRAVOK_BENCHMARK");
        HostTest::TearDown();
    }
};

// A flag is set by seven exact spellings. Mixed case and stray blanks do not count, so "On" and
// "yes " both leave it off.
TEST_F(Platform, EnvironmentFlagsCountOnlyExactValues)
{
    for (const char* v : {"1", "true", "TRUE", "yes", "YES", "on", "ON"})
        EXPECT_TRUE(host_env_flag_value(v)) << v;
    for (const char* v : {"On", "True", "0", "", " 1", "yes "})
        EXPECT_FALSE(host_env_flag_value(v)) << v;
}

// Headless start-up also turns on benchmark mode, but unlike plain benchmark mode it starts SDL's
// event system, so queued and injected events can still be polled.
TEST_F(Platform, HeadlessStartUpKeepsAnEventQueueAndNoWindow)
{
    setenv("TRAVOK_HEADLESS", "on", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gb_platform_init(12));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SDL] headless: no window, event queue live\n");
    EXPECT_TRUE(g_headless_mode);
    EXPECT_TRUE(g_benchmark_mode);
    // The requested scale of 12 is brought down to 8.
    EXPECT_EQ(g_scale, 8);
    EXPECT_EQ(g_window, nullptr);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Start-up writes a key bindings file even when there is no window.
    EXPECT_TRUE(file_exists(path("keybinds.ini")));
}

// "On" is not an accepted spelling, so the host comes up in plain benchmark mode, with SDL's timer
// and no events.
TEST_F(Platform, MixedCaseFlagIsNotSetAndBenchmarkStartsOnlyTheTimer)
{
    setenv("TRAVOK_HEADLESS", "On", 1);
    ASSERT_TRUE(write_file(path("runtime_prefs.ini"), "window.scale=2\n"));
    // Set before gb_platform_init, which chooses the SDL parts to start from it.
    gb_platform_set_benchmark_mode(true);
    ASSERT_TRUE(gb_platform_init(0));
    EXPECT_FALSE(g_headless_mode);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_TIMER), 0u);
    EXPECT_EQ(g_scale, 2) << "the preference replaces the scale";
    // The width follows the scale from the preferences: 160 pixels times 2.
    EXPECT_EQ(g_windowed_width, 320);
}

TEST_F(Platform, InjectedEventsReachThePoll)
{
    setenv("TRAVOK_HEADLESS", "1", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gb_platform_init(5));
    testing::internal::GetCapturedStderr();
    GBContext* ctx = make_context();
    ctx->io[IO_P1] = 0xC0 | 0x10;
    ctx->io[IO_IF] = 0;

    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    // The scancode is enough; the key symbol stays 0, because bindings are looked up by scancode.
    key.key.keysym.scancode = SDL_SCANCODE_Z;
    ASSERT_TRUE(gb_platform_inject_sdl_event(&key));
    // The flag goes up with the injection and down once a poll has taken the event.
    EXPECT_TRUE(g_injected_event_pending);
    ASSERT_TRUE(gb_platform_poll_events(ctx));
    EXPECT_EQ(g_joypad_buttons, 0xFE);
    EXPECT_NE(ctx->io[IO_IF] & 0x10, 0);
    EXPECT_FALSE(g_injected_event_pending);

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_TRUE(gb_platform_inject_sdl_event(&quit));
    // A quit event makes the poll answer false, which tells the caller to stop.
    EXPECT_FALSE(gb_platform_poll_events(ctx));
    EXPECT_FALSE(gb_platform_inject_sdl_event(nullptr));
}

// A benchmark run must not be changed by input from outside, so the poll leaves SDL's queue unread
// and takes just what was injected.
TEST_F(Platform, BenchmarkModeReadsOnlyInjectedEvents)
{
    gb_platform_set_benchmark_mode(true);
    ASSERT_TRUE(gb_platform_init(5));
    GBContext* ctx = make_context();
    // Benchmark start-up leaves SDL's events off, so the test starts them itself; otherwise there
    // would be no queue to hold the pushed event.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(gb_platform_poll_events(ctx)) << "a queued event is not read in benchmark mode";
    // The same quit event now ends the run, which shows that the way in decides, not the kind of
    // event.
    ASSERT_TRUE(gb_platform_inject_sdl_event(&quit));
    EXPECT_FALSE(gb_platform_poll_events(ctx));
}

TEST_F(Platform, OnScreenInputRaisesTheJoypadInterrupt)
{
    setenv("TRAVOK_HEADLESS", "1", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gb_platform_init(5));
    testing::internal::GetCapturedStderr();
    GBContext* ctx = make_context();
    ctx->io[IO_P1] = 0xC0 | 0x20; // directions selected
    ctx->io[IO_IF] = 0;
    // On-screen input is a bit set with one bit for each action, numbered as in the action list.
    gb_platform_features_input(1u << GB_ACTION_UP);
    ASSERT_TRUE(gb_platform_poll_events(ctx));
    // Up is bit 2 of the directions mask, so 0xFF becomes 0xFB.
    EXPECT_EQ(g_joypad_dpad, 0xFB);
    EXPECT_NE(ctx->io[IO_IF] & 0x10, 0);
    // Cleared so that the second poll shows whether a button that is still held raises the
    // interrupt again.
    ctx->io[IO_IF] = 0;
    ASSERT_TRUE(gb_platform_poll_events(ctx)); // held: no new interrupt
    EXPECT_EQ(ctx->io[IO_IF] & 0x10, 0);
    gb_platform_features_menu(1);
    EXPECT_FALSE(input_action_is_pressed(GB_ACTION_UP)) << "the game's own menu hides the on-screen input";
    // Both settings are global and are put back before the test ends.
    gb_platform_features_menu(0);
    gb_platform_features_input(0);
}

// Speeds from 100 to 800 are taken as they are. Others fall back to 100 rather than to the nearest
// limit, so 801 gives 100 and not 800.
TEST_F(Platform, FeatureSpeeds)
{
    struct Case {
        int set, expect;
    };
    for (const Case c : {Case{99, 100}, Case{801, 100}, Case{800, 800}, Case{100, 100}, Case{250, 250}}) {
        gb_platform_features_speed(c.set);
        EXPECT_EQ(g_speed_percent, c.expect) << c.set;
    }
    gb_platform_features_speed(300);
    // Fast forward sets a floor of 250: a speed of 300 stays, while 100 becomes 250.
    g_fast_forward_active = true;
    EXPECT_EQ(gb_platform_features_speed_get(), 300);
    gb_platform_features_speed(100);
    EXPECT_EQ(gb_platform_features_speed_get(), 250);
    // Maximum speed wins over fast forward, which is still active here, and reports 500.
    g_max_speed_mode = true;
    EXPECT_EQ(gb_platform_features_speed_get(), 500);
    gb_platform_features_scale(2);
    // The feature interface numbers its scaling choices differently from the host: its 2 is mode 3
    // inside, while 0 is 0 in both.
    EXPECT_EQ(g_render_scaling_mode, 3);
    gb_platform_features_scale(0);
    EXPECT_EQ(g_render_scaling_mode, 0);
}

// Settings saved for a game are applied when its identifier is set. A value that is misspelt or
// out of range is skipped by itself and leaves the current setting alone, and so does a key that
// is absent.
TEST_F(Platform, PerGameSettingsApplyWhenTheGameIsIdentified)
{
    GBContext* ctx = make_context();
    struct Case {
        const char* name;
        // The saved entries of the game; the fields after it are the state expected once they are
        // applied.
        std::map<std::string, std::string> keys;
        int hardware, palette, correction, cgb_palette;
        bool border;
    };
    const Case cases[] = {
        {"no entries keep everything", {}, 3, 1, 2, -1, false},
        {"capital hardware ignored", {{"hardware_mode", "CGB"}}, 3, 1, 2, -1, false},
        {"blank after hardware ignored", {{"hardware_mode", "gba "}}, 3, 1, 2, -1, false},
        {"gba mode", {{"hardware_mode", "gba"}}, 4, 1, 2, -1, false},
        {"dmg without correction key keeps it", {{"hardware_mode", "dmg"}, {"palette", "4"}}, 1, 4, 2, -1, false},
        {"a shader alone keeps the correction", {{"shader", "smooth"}}, 3, 1, 2, -1, false},
        {"values out of range ignored", {{"palette", "5"}, {"cgb_palette", "12"}, {"color_correction", "3"}}, 3, 1, 2, -1, false},
        {"values in range", {{"cgb_palette", "11"}, {"color_correction", "0"}, {"custom_border", "yes"}}, 3, 1, 0, 11, true},
        {"border 0 stays off", {{"custom_border", "0"}}, 3, 1, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The saved settings are global, so entries of the case before would otherwise apply here
        // too.
        g_per_game_prefs.clear();
        if (!c.keys.empty())
            g_per_game_prefs["TAMBRO"] = c.keys;
        // The starting values are ones the checks can recognise: palette 1 and correction 2 in the
        // results mean the setting was kept.
        g_palette_idx = 1;
        g_color_correction = 2;
        g_border_enabled = false;
        ctx->compat_palette_choice = -1;
        testing::internal::CaptureStderr();
        gb_platform_set_game_id(ctx, "TAMBRO");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_active_hardware_mode_pref, c.hardware);
        // The chosen hardware has to reach the context too, since the host's preference is a
        // separate variable.
        EXPECT_EQ(ctx->hardware_kind, c.hardware);
        EXPECT_EQ(g_palette_idx, c.palette);
        EXPECT_EQ(g_color_correction, c.correction);
        EXPECT_EQ(ctx->compat_palette_choice, c.cgb_palette);
        EXPECT_EQ(g_border_enabled, c.border);
        EXPECT_STREQ(g_active_game_id, "TAMBRO");
    }
    g_active_game_id[0] = 0;
    gb_platform_set_game_id(ctx, "");
    EXPECT_STREQ(g_active_game_id, "");
}

// The file prefix is made from the cartridge title: letters become lower case, the blank becomes
// an underscore and the exclamation marks are dropped. A title that leaves nothing usable gives
// "print".
TEST_F(Platform, PrinterFilePrefixFromTheCartridgeTitle)
{
    setenv("TRAVOK_HEADLESS", "1", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gb_platform_init(5));
    testing::internal::GetCapturedStderr();
    struct Case {
        const char* title;
        const char* prefix;
    };
    for (const Case c : {Case{"SUPER GAME!!", "super_game"}, Case{"!?-", "print"}}) {
        std::string rom = build_test_rom({0x18, 0xFE});
        // The title field starts at 0x134. All 16 bytes are cleared first, so that a short title
        // is followed by zeros and not by the rest of an older title.
        memset(&rom[0x134], 0, 16);
        memcpy(&rom[0x134], c.title, strlen(c.title));
        GBContext* ctx = make_context(rom);
        testing::internal::CaptureStderr();
        // Registering connects the serial callback that the printer listens on, so it has to come
        // before the byte is sent.
        gb_platform_register_context(ctx);
        ASSERT_NE(ctx->callbacks.serial_byte_out, nullptr);
        // One byte from the game is enough to make the printer report where its pages will go.
        ctx->callbacks.serial_byte_out(ctx, 0x88);
        const std::string err = testing::internal::GetCapturedStderr();
        if (err.find("[PRINTER]") == std::string::npos)
            GTEST_SKIP() << "the printer is not part of this build";
        // The NNNN is part of the message itself, standing in the place of the page number.
        EXPECT_NE(err.find("[PRINTER] Output: " + dir_.path + "/prints/" + c.prefix + "_NNNN.png\n"), std::string::npos)
            << err;
    }
}

// The working folder's borders come first, then those of the state folder. A folder without a
// usable picture is passed over, and the lists of two folders are not joined.
TEST_F(Platform, BorderFoldersAreSearchedInOrder)
{
    ASSERT_EQ(mkdir(path("borders").c_str(), 0755), 0); // empty in the working folder
    setenv("TRAVOK_STATE_DIR", path("state").c_str(), 1);
    // The host remembers its folders, so it has to forget them before a changed state folder is
    // noticed.
    gb_host_paths_forget();
    ASSERT_EQ(mkdir(path("state").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("state/borders").c_str(), 0755), 0);
    // The ending counts in either case, and the jpg is left out. The list is in byte order, so the
    // capital B comes before the small a.
    ASSERT_TRUE(write_file(path("state/borders/B.PNG"), "x"));
    ASSERT_TRUE(write_file(path("state/borders/a.png"), "x"));
    ASSERT_TRUE(write_file(path("state/borders/c.jpg"), "x"));
    testing::internal::CaptureStderr();
    host_find_borders();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_border_files.size(), 2u);
    EXPECT_EQ(g_border_files[0], "B.PNG");
    EXPECT_EQ(g_border_files[1], "a.png");
    EXPECT_EQ(err, "[BORDER] Found 2 border(s) in " + path("state") + "/borders\n");
    ASSERT_TRUE(write_file(path("borders/x.Png"), "x"));
    testing::internal::CaptureStderr();
    host_find_borders();
    testing::internal::GetCapturedStderr();
    // One picture in the working folder is now enough to win, and the two from the state folder
    // are gone from the list.
    ASSERT_EQ(g_border_files.size(), 1u);
    EXPECT_EQ(g_border_dir, "borders");
}

// The extended view.

class ExtendedView : public HostTest {};

// Arming needs a width above 160 and a permission, which comes either from the game or from the
// override variable. The extra columns are split in half, and an odd one goes to the right: 211 -
// 160 = 51, so 25 left and 26 right. Widths above 256 are cut to 256, which gives 48 on each side.
TEST_F(ExtendedView, ArmsOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        const char* width_env;
        const char* wip;
        // The width asked for without the environment. It is used when the variable is unset or
        // holds no number, so "abc" with 180 here gives 180 and margins of 10.
        int cli;
        int render_width, left, right;
        const char* line;
    };
    const Case cases[] = {
        {"not opted in", "200", nullptr, 0, 160, 0, 0,
         "[GBWS] view width 200 requested but this game has not opted in; rendering faithful 160x144\n"},
        {"override", "211", "1", 0, 211, 25, 26, "[GBWS] extended view armed: 211x144 (+25 left, +26 right) [WS_WIP dev override]\n"},
        {"capped at 256", "400", "1yes", 0, 256, 48, 48, "[GBWS] extended view armed: 256x144 (+48 left, +48 right) [WS_WIP dev override]\n"},
        {"preference request", nullptr, nullptr, 256, 160, 0, 0,
         "[GBWS] view width 256 requested but this game has not opted in; rendering faithful 160x144\n"},
        {"non-number falls back", "abc", "1", 180, 180, 10, 10, "[GBWS] extended view armed: 180x144 (+10 left, +10 right) [WS_WIP dev override]\n"},
        {"too narrow does nothing", "160", "1", 0, 160, 0, 0, ""},
        {"wip must begin with 1", "200", "01", 0, 160, 0, 0,
         "[GBWS] view width 200 requested but this game has not opted in; rendering faithful 160x144\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Arming leaves its result in globals; this clears what the case before left there.
        gb_ws_forget();
        // A null entry has to remove the variable, or the value of an earlier case would still be
        // read.
        if (c.width_env) setenv("ZORVEK_VIEW_WIDTH", c.width_env, 1); else unsetenv("ZORVEK_VIEW_WIDTH");
        if (c.wip) setenv("ZORVEK_WS_WIP", c.wip, 1); else unsetenv("ZORVEK_WS_WIP");
        gb_ws_set_cli_request(c.cli);
        GBContext* ctx = make_context();
        testing::internal::CaptureStderr();
        gb_ws_arm(ctx);
        // The whole text is compared, so a request of 160, which changes nothing, must also print
        // nothing.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(gb_ws_render_width(), c.render_width);
        EXPECT_EQ(ctx->ppu->margin_left, c.left);
        EXPECT_EQ(ctx->ppu->margin_right, c.right);
        EXPECT_EQ(g_gbws_pillarbox, 0);
    }
    unsetenv("ZORVEK_VIEW_WIDTH");
    unsetenv("ZORVEK_WS_WIP");
}

// The game's side and the layer's taps, as the machine reaches them through its table.
struct ViewSeen {
    // The -1 shows that the hook was not called, since a margin can be 0 but not negative.
    int init_left = -1, init_right = -1;
    int updates = 0, tiles = 0, margin_columns = 0;
    u16 wram_address = 0;
    u8 wram_value = 0;
};
// The hooks are plain functions without a data pointer of their own, so what they see is collected
// in this global.
ViewSeen s_view_seen;

// An answer above 160 is how a game opts in to the wide view; 200 allows 20 columns on each side.
u16 wide_game(void) { return 200; }
void note_init(GBContext*, int left, int right)
{
    s_view_seen.init_left = left;
    s_view_seen.init_right = right;
}
void note_update(GBContext*) { s_view_seen.updates++; }
int note_tile(GBContext*, int column, int, u8*, u8*)
{
    s_view_seen.tiles++;
    // Columns 0 to 159 are the normal screen, so a negative column or one above 159 lies in a
    // margin. The comparison adds 0 or 1.
    s_view_seen.margin_columns += column < 0 || column > 159;
    return 0;
}
void note_wram(GBContext*, u16 address, u8 value)
{
    s_view_seen.wram_address = address;
    s_view_seen.wram_value = value;
}

TEST_F(ExtendedView, MachineReachesTheLayerAndTheGameThroughItsTable)
{
    // Empties the record, as it is shared by every hook above.
    s_view_seen = {};
    GBPlatformHooks hooks = {};
    hooks.game_max_view_width = wide_game;
    hooks.game_extended_view_init = note_init;
    hooks.game_extended_view_update = note_update;
    hooks.game_extended_view_bg_tile = note_tile;
    // The hooks must be in place before the view is armed, because arming asks the game for its
    // widest view and then calls its init hook.
    gb_platform_set_hooks(&hooks);
    setenv("ZORVEK_VIEW_WIDTH", "200", 1);
    GBContext* ctx = make_context();
    gb_ws_connect();
    testing::internal::CaptureStderr();
    gb_ws_arm(ctx);
    testing::internal::GetCapturedStderr();
    unsetenv("ZORVEK_VIEW_WIDTH");
    // The game allows 200 and 200 is requested, so each side gets (200 - 160) / 2 = 20 columns,
    // without the override variable.
    EXPECT_EQ(s_view_seen.init_left, 20);
    EXPECT_EQ(s_view_seen.init_right, 20);
    g_gbws_pillarbox = 0; // the game draws its margins

    // A work-RAM write of the game reaches the layer's watch.
    g_gbws_wram_write_hook = note_wram;
    // The watch covers 0xC100 to 0xC1FF, so the write to 0xC123 below falls inside it.
    g_gbws_watch_lo = 0xC100;
    g_gbws_watch_hi = 0xC1FF;
    gb_write8(ctx, 0xC123, 0x42);
    EXPECT_EQ(s_view_seen.wram_address, 0xC123);
    EXPECT_EQ(s_view_seen.wram_value, 0x42);
    // Taken off again, so that the frames below do not call it.
    g_gbws_wram_write_hook = nullptr;

    // A frame draws the margins through the game's hooks.
    for (int i = 0; i < 3; i++) {
        // Clears the end-of-frame state, so that each round can run on for another frame's worth
        // of cycles.
        gb_reset_frame(ctx);
        gb_run_cycles(ctx, GB_FRAME_CYCLES);
    }
    EXPECT_GT(s_view_seen.updates, 0);
    EXPECT_GT(s_view_seen.margin_columns, 0);
    // Equal counts mean the tile hook was asked about margin columns alone; the normal screen is
    // drawn without it.
    EXPECT_EQ(s_view_seen.margin_columns, s_view_seen.tiles);

    // A restore makes the layer forget the object positions it followed.
    u8* blob = nullptr;
    size_t size = 0;
    // The snapshot comes in a buffer allocated for the caller, who has to free it, as done below.
    ASSERT_TRUE(gb_snapshot_serialize(ctx, &blob, &size));
    // Plants positions that are out of date once the older state is back; after the restore they
    // must be gone.
    g_gbws_obj_ctx_valid = true;
    g_gbws_shadow_x16[3] = 300;
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, blob, size));
    free(blob);
    EXPECT_FALSE(g_gbws_obj_ctx_valid);
    EXPECT_EQ(g_gbws_shadow_x16[3], 0);
    // The margins belong to the armed view and not to the restored state, so they stay as they
    // were.
    EXPECT_EQ(ctx->ppu->margin_left, 20);
    EXPECT_EQ(ctx->ppu->margin_right, 20);
}

// Callers use the table without testing for null, so an empty slot has to hold a function that
// does nothing or gives a neutral answer: the same text, a width of 160, or -1 for no input
// override.
TEST(PlatformHooks, EmptySlotsAnswerNeutrally)
{
    // Static, because a lambda that becomes a plain function pointer cannot capture a local
    // variable.
    static int frames = 0;
    GBPlatformHooks hooks = {};
    hooks.game_on_frame = [](GBContext*) { frames++; };
    gb_platform_set_hooks(&hooks);
    const GBPlatformHooks* h = gb_platform_hooks();
    h->game_on_frame(nullptr);
    EXPECT_EQ(frames, 1);
    const char* text = "Settings";
    // This compares pointers, so the text must come back as the same string and not as a copy.
    EXPECT_EQ(h->ui_text(text), text);
    EXPECT_EQ(h->ui_label(text), text);
    EXPECT_EQ(h->game_max_view_width(), 160);
    EXPECT_EQ(h->game_handle_debug_cmd("ping", 1, "{}"), 0);
    EXPECT_EQ(h->game_extended_view_bg_tile(nullptr, -1, 0, nullptr, nullptr), 0);
    EXPECT_EQ(h->debug_server_get_input_override(), -1);
    EXPECT_EQ(h->debug_server_init(0), 0);
    h->game_on_init(nullptr);
    h->debug_server_poll();
    gb_platform_set_hooks(nullptr);
    // The pointer was fetched before the hooks were taken away, and the call through it still
    // reaches the neutral function. Code may therefore keep the pointer while the hooks change.
    h->game_on_frame(nullptr);
    EXPECT_EQ(frames, 1) << "a null table takes every hook away";
    EXPECT_EQ(gb_platform_hooks()->ui_text(text), text);
    // The table is shared by the whole program, so the game's own hooks are put back for the tests
    // that follow.
    tambro_install_hooks();
}

// Never draws; its presence alone makes the host treat a custom renderer as installed.
int fake_renderer(GBContext*, u32*, int, const u32*) { return 0; }

TEST_F(ExtendedView, CustomRendererWidth)
{
    EXPECT_EQ(gb_custom_resolve_width(1920, 1080), 160) << "without a renderer";
    gb_custom_render = fake_renderer;
    // With -1 the width follows the shape of the output: 144 * 1920 / 1080 = 256. A height of 0
    // cannot be divided by, and gives 256 as well.
    gb_custom_requested_width = -1;
    EXPECT_EQ(gb_custom_resolve_width(1920, 1080), 256);
    EXPECT_EQ(gb_custom_resolve_width(100, 0), 256);
    // A fixed request is held between 160 and 4096, so 100 becomes 160 and 5000 becomes 4096.
    gb_custom_requested_width = 100;
    EXPECT_EQ(gb_custom_resolve_width(1920, 1080), 160);
    gb_custom_requested_width = 5000;
    EXPECT_EQ(gb_custom_resolve_width(1920, 1080), 4096);
    // Both settings are global; without this, later tests would still see a renderer.
    gb_custom_render = nullptr;
    gb_custom_requested_width = 0;
}

// Sprite X positions have 8 bits, too few for a wide view, so the layer keeps 16-bit ones beside
// them. It fills a shadow table as the game writes its sprite page, and copies it over when that
// page is sent by DMA.
TEST_F(ExtendedView, SpriteSideTable)
{
    g_gbws_oam_sidecar = 1;
    EXPECT_EQ(gb_ws_sidecar_dma_match(0xC1), 1); // learns the shadow page
    // Entries are four bytes long with X as the second: offset 5 is entry 1, byte 1, while offset
    // 6 is byte 2 and must leave the table alone.
    gb_ws_wram_write_tap(nullptr, 0xC105, 0x30);  // entry 1, X byte
    gb_ws_wram_write_tap(nullptr, 0xC106, 0x99);  // not an X byte
    EXPECT_EQ(g_gbws_shadow_x16[1], 0x30);
    g_gbws_obj_ctx_valid = true;
    g_gbws_obj_rel8 = 0xF0;
    // The known true position that goes with the low byte 0xF0; tracked sprites are placed by
    // their distance from that byte.
    g_gbws_obj_true_raw16 = 300;
    gb_ws_sidecar_track(2, 0x10); // 0x10 - 0xF0 = +32 as a signed byte
    // The distance of 32 is added to the true position: 300 + 32 = 332, which a single byte could
    // not hold.
    EXPECT_EQ(g_gbws_shadow_x16[2], 332);
    gb_ws_sidecar_track(3, 0x80); // -112: outside -32..56, taken as it is
    EXPECT_EQ(g_gbws_shadow_x16[3], 0x80);
    EXPECT_EQ(gb_ws_sidecar_dma_match(0xC1), 1);
    // The matching DMA has carried the shadow position into the table for the sprites on screen.
    EXPECT_EQ(g_gbws_oam_x16[2], 332);
    // Another page is not the one learned, so it does not match.
    EXPECT_EQ(gb_ws_sidecar_dma_match(0xC2), 0);
    g_gbws_oam_sidecar = 0;
}

// The game program's command line.

struct OptionCase {
    const char* name;
    std::vector<const char*> args;
    // Looks at the parsed options and tells whether they are as the case expects.
    std::function<bool(const TambroOptions&)> holds;
};

// Covers options whose value may be absent. The count after --differential is taken if it is a
// number, so 500 is used while -x leaves the default of 10000. An option that needs a value but
// stands last changes nothing, and an unknown word for --cosim-inject gives 0.
TEST(CommandLineOptions, ParsedAsTheTableSays)
{
    const OptionCase cases[] = {
        {"defaults", {}, [](const TambroOptions& o) {
             // The -1 for smooth_lcd means the player did not choose, which keeps it apart from
             // the 0 that the option for switching it off stores.
             return o.hotspot_limit == 8 && o.smooth_lcd == -1 && !strcmp(o.model, "auto") && o.diff_steps == 10000 &&
                    o.diff_report_interval == 1000 && o.diff_compare_memory && o.cosim_stride == 456 &&
                    o.debug_audio_seconds == 10;
         }},
        {"differential with count", {"--differential", "500"},
         [](const TambroOptions& o) { return o.differential && o.diff_steps == 500 && o.diff_steps_given; }},
        {"differential before an option", {"--differential", "-x"},
         [](const TambroOptions& o) { return o.differential && o.diff_steps == 10000 && !o.diff_steps_given; }},
        {"differential frames", {"--differential", "--differential-frames", "3"},
         [](const TambroOptions& o) { return o.diff_frames == 3 && !o.diff_steps_given; }},
        {"model last is ignored", {"--model"}, [](const TambroOptions& o) { return !strcmp(o.model, "auto"); }},
        {"model value", {"--model", "cgb"}, [](const TambroOptions& o) { return !strcmp(o.model, "cgb"); }},
        {"cosim pair", {"--cosim-pair", "aa"}, [](const TambroOptions& o) { return o.cosim_pair == 1; }},
        {"cosim pair other", {"--cosim-pair", "ab"}, [](const TambroOptions& o) { return o.cosim_pair == 0; }},
        {"cosim inject", {"--cosim-inject", "timer"}, [](const TambroOptions& o) { return o.cosim_inject == 5; }},
        {"cosim inject unknown", {"--cosim-inject", "vram"}, [](const TambroOptions& o) { return o.cosim_inject == 0; }},
        {"not a number", {"--cosim-frames", "abc"}, [](const TambroOptions& o) { return o.cosim_frames == 0; }},
        {"smooth off", {"--no-smooth-lcd-transitions"}, [](const TambroOptions& o) { return o.smooth_lcd == 0; }},
        {"thresholds", {"--log-slow-frames", "2.5"}, [](const TambroOptions& o) { return o.slow_frame_ms == 2.5; }},
        {"positional ignored", {"game.gbc", "--benchmark"}, [](const TambroOptions& o) { return o.benchmark; }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first argument is the program's name, as in a real start, and is not parsed as an
        // option.
        std::vector<char*> argv = {(char*)"TAMBRO"};
        for (const char* a : c.args)
            argv.push_back((char*)a);
        TambroOptions o;
        // Defaults come before parsing, because options that are not named keep the value they
        // have.
        tambro_options_defaults(&o);
        tambro_parse_options((int)argv.size(), argv.data(), &o);
        EXPECT_TRUE(c.holds(o));
    }
}

TEST(CommandLineOptions, LogFileArgumentAndPerformanceMode)
{
    const char* argv[] = {"TAMBRO", "--log-file", "a.log", "--x", "--log-file", "b.log", "--log-file"};
    // The last name given wins, and the final --log-file, which has no name after it, does not
    // replace b.log.
    EXPECT_STREQ(tambro_log_file_argument(7, (char**)argv), "b.log");
    TambroOptions o;
    tambro_options_defaults(&o);
    o.debug_performance = true;
    // A threshold already set is kept, while the unset one for frames becomes 1 millisecond; the
    // message shows both.
    o.slow_vsync_ms = 3.0;
    testing::internal::CaptureStderr();
    tambro_apply_performance_mode(&o);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PERF] Enabled performance debug logging (frame>=1.000ms, vsync>=3.000ms, fallbacks, LCD transitions, "
              "audio stats)\n");
    EXPECT_TRUE(o.log_frame_fallbacks && o.log_lcd_transitions && o.report_hotspots && o.audio_stats);
}

// Asking for dmg fails for a game that needs the cgb, and "gbc" is not a known name. The model is
// 1 for cgb and 0 for dmg.
TEST(CommandLineOptions, HardwareModel)
{
    const GBConfig game = {1, 0, 1, 1, 0, 0, 1, 1, 0, 100};
    struct Case {
        const char* model;
        bool cgb_only;
        bool ok;
        u32 expect_model;
        u8 compat;
    };
    const Case cases[] = {
        {"auto", true, true, 1, 0}, {"cgb", true, true, 1, 0}, {"dmg", true, false, 0, 0},
        {"dmg", false, true, 0, 0}, {"gbc", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because choosing a model writes into the configuration.
        GBConfig config = game;
        config.cgb_only = c.cgb_only;
        testing::internal::CaptureStderr();
        EXPECT_EQ(tambro_config_for_model(c.model, &config), c.ok) << c.model;
        testing::internal::GetCapturedStderr();
        // After a refusal the configuration is not looked at, so the expected values in those rows
        // do not matter.
        if (c.ok) {
            EXPECT_EQ(config.model, c.expect_model);
            EXPECT_EQ(config.cgb_compatibility_mode, c.compat);
        }
    }
    GBConfig no_cgb = game;
    no_cgb.cgb_supported = 0;
    no_cgb.cgb_only = 0;
    ASSERT_TRUE(tambro_config_for_model("cgb", &no_cgb));
    // A game without cgb support can still run on that model, but in compatibility mode.
    EXPECT_EQ(no_cgb.cgb_compatibility_mode, 1);
    ASSERT_TRUE(tambro_config_for_model("auto", &no_cgb));
    // Left to itself, the same game gets the dmg model, even though the call before had chosen cgb
    // in this configuration.
    EXPECT_EQ(no_cgb.model, 0u);
}

} // namespace
