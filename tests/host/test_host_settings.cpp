// The preferences file, the host folders and the key-binding file.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "host/audio_out.h"
#include "host/host_paths.h"
#include "host/input.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "host_fixture.h"
#include "runtime/gb_atomic_file.h"
#include "tests/support/write_interrupt.h"

namespace {

// Works on the settings globals directly: a test fills or resets them, calls load or save, then
// checks the globals and the text of runtime_prefs.ini in the test's own folder.
class Prefs : public HostTest {
protected:
    // Loads on top of whatever the globals hold, so a caller that loads several texts has to call
    // reset_host_state between them. A failed ASSERT_TRUE leaves this helper before the load but
    // does not end the calling test.
    void load_text(const std::string& text)
    {
        ASSERT_TRUE(write_file(path("runtime_prefs.ini"), text));
        load_runtime_preferences();
    }
};

// One row of the value table: the text to load and the state it must leave behind.
struct ValueCase {
    const char* name;
    const char* line;
    // Run after the load, not while the table is built, so it sees the loaded globals. The lambdas
    // capture nothing.
    std::function<bool()> holds;
};

// Bad numbers meet two different rules. Some are clamped: fullscreen 7 becomes 2, and volume 250
// becomes 200. Others are dropped and the default stays: volume -5 leaves 100, scale 9 leaves 5,
// and port 70000 leaves 1989. Volume follows both rules, one at each end. Booleans are judged as
// text, so "00" and an empty value are true and just "0" is false.
TEST_F(Prefs, EveryTypeRuleAndClamp)
{
    // Some expected values are derived. Scale 3 gives 480 by 432 because the Game Boy screen is
    // 160 by 144. The relay code has 40 characters and keeps its first 32. Scancode 600 lies
    // beyond SDL's table of 512. For bindings, a value that is rejected keeps the default, while
    // "none" or an axis without its sign empties the slot.
    const ValueCase cases[] = {
        {"empty bool is true", "audio.enabled=", [] { return g_audio_output_enabled; }},
        {"00 is true", "audio.enabled=00", [] { return g_audio_output_enabled; }},
        {"only 0 is false", "audio.enabled=0", [] { return !g_audio_output_enabled; }},
        {"fullscreen clamped high", "video.fullscreen=7", [] { return g_fullscreen_mode == 2; }},
        {"fullscreen clamped low", "video.fullscreen=-1", [] { return g_fullscreen_mode == 0; }},
        {"volume clamped", "audio.volume_percent=250", [] { return g_audio_volume_percent == 200; }},
        {"negative volume ignored", "audio.volume_percent=-5", [] { return g_audio_volume_percent == 100; }},
        {"scale 9 ignored", "window.scale=9", [] { return g_scale == 5; }},
        {"scale 3 sizes the window", "window.scale=3",
         [] { return g_scale == 3 && g_windowed_width == 480 && g_windowed_height == 432 && g_game_viewport[2] == 480; }},
        {"latency 0 ignored", "audio.latency_ms=0", [] { return g_audio_latency_ms == 80; }},
        {"integer stops at a non-digit", "audio.latency_ms= 120ms", [] { return g_audio_latency_ms == 120; }},
        {"no digits reads as 0", "video.palette=x", [] { return g_palette_idx == 0; }},
        {"slot out of range ignored", "savestate.slot=10", [] { return g_savestate_slot == 0; }},
        {"slot in range", "savestate.slot=9", [] { return g_savestate_slot == 9; }},
        {"port out of range ignored", "link.port=70000", [] { return g_link_port == 1989; }},
        {"theme in range", "ui.theme=2", [] { return g_ui_theme == 2; }},
        {"old sgb key", "sgb.enabled=0", [] { return !g_sgb_colors; }},
        {"relay code cut", "relay.code=0123456789012345678901234567890123456789",
         [] { return g_relay_code == "01234567890123456789012345678901"; }},
        {"keys are case-sensitive", "Audio.Muted=1", [] { return !g_audio_muted.load(); }},
        {"string keeps inner blanks", "audio.device_name =  My Device  ", [] { return g_audio_target_device_name == "My Device"; }},
        {"per-game entry", "game.TAMBRO.palette=3", [] { return g_per_game_prefs["TAMBRO"]["palette"] == "3"; }},
        {"per-game key with dots", "game.X.a.b=1", [] { return g_per_game_prefs["X"]["a.b"] == "1"; }},
        {"empty game id ignored", "game..palette=1", [] { return g_per_game_prefs.empty(); }},
        {"empty per-game key ignored", "game.TAMBRO.=1", [] { return g_per_game_prefs.empty(); }},
        {"slot 2 ignored", "keyboard.a.2=key:5",
         [] { return g_keyboard_bindings[GB_ACTION_A][0].code == SDL_SCANCODE_Z && g_keyboard_bindings[GB_ACTION_A][1].code == SDL_SCANCODE_J; }},
        {"unknown action ignored", "keyboard.jump.0=key:5", [] { return g_keyboard_bindings[GB_ACTION_A][0].code == SDL_SCANCODE_Z; }},
        {"scancode out of range keeps default", "keyboard.a.0=key:600",
         [] { return g_keyboard_bindings[GB_ACTION_A][0].kind == GB_BINDING_KEY && g_keyboard_bindings[GB_ACTION_A][0].code == SDL_SCANCODE_Z; }},
        {"controller value on a keyboard line ignored", "keyboard.a.0=button:3",
         [] { return g_keyboard_bindings[GB_ACTION_A][0].kind == GB_BINDING_KEY; }},
        {"axis without sign clears", "controller.rewind.0=axis:4",
         [] { return g_controller_bindings[GB_ACTION_REWIND][0].kind == GB_BINDING_NONE; }},
        {"axis plus", "controller.select.1=axis:2:+",
         [] { return g_controller_bindings[GB_ACTION_SELECT][1].kind == GB_BINDING_AXIS_POSITIVE && g_controller_bindings[GB_ACTION_SELECT][1].code == 2; }},
        {"axis other sign is negative", "controller.select.1=axis:2:x",
         [] { return g_controller_bindings[GB_ACTION_SELECT][1].kind == GB_BINDING_AXIS_NEGATIVE; }},
        {"button out of range ignored", "controller.a.0=button:21",
         [] { return g_controller_bindings[GB_ACTION_A][0].kind == GB_BINDING_BUTTON && g_controller_bindings[GB_ACTION_A][0].code == 1; }},
        {"none clears", "keyboard.start.0=none", [] { return g_keyboard_bindings[GB_ACTION_START][0].kind == GB_BINDING_NONE; }},
        {"comment skipped", "#audio.muted=1", [] { return !g_audio_muted.load(); }},
        {"later line wins", "audio.muted=1\naudio.muted=0", [] { return !g_audio_muted.load(); }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the rows would leak into each other. The rows that expect
        // g_per_game_prefs to be empty come after rows that filled in TAMBRO and X, and operator[]
        // in a check also inserts an entry that was missing.
        reset_host_state();
        // A row may hold more than one line: "later line wins" carries its own line break, and the
        // last line gets its end here.
        load_text(std::string(c.line) + "\n");
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(Prefs, LongLinesAreReadInPiecesOf255Bytes)
{
    // The 255 filler bytes make up the first piece and hold no equals sign, so they set nothing.
    // The next piece starts exactly at "audio.muted=1" and is taken as a line of its own. One
    // filler byte more or less would shift that border and spoil the key.
    load_text(std::string(255, 'x') + "audio.muted=1\n");
    EXPECT_TRUE(g_audio_muted.load());
}

TEST_F(Prefs, WriteThenReadGivesTheSameSettings)
{
    // The values differ from the defaults where those are known from the table above (latency 80,
    // volume 100, scale 5, slot 0), so a setting that is not saved or not loaded cannot pass by
    // keeping its default.
    g_audio_muted = true;
    g_audio_latency_ms = 120;
    g_audio_volume_percent = 150;
    g_audio_target_device_name = "Speakers";
    g_scale = 3;
    g_fullscreen_mode = 1;
    g_render_filter_mode = 1;
    g_palette_idx = 4;
    g_ui_theme = 1;
    g_savestate_slot = 7;
    g_sgb_colors = false;
    g_show_fps = true;
    g_shader_active = "lcd";
    g_lan_enabled = true;
    g_lan_nickname = "Tester";
    g_link_port = 2000;
    g_relay_url = "relay.example";
    g_relay_code = "room";
    g_per_game_prefs["TAMBRO"]["palette"] = "2";
    g_keyboard_bindings[GB_ACTION_A][1] = {GB_BINDING_KEY, SDL_SCANCODE_Q};
    g_controller_bindings[GB_ACTION_REWIND][1] = {GB_BINDING_AXIS_NEGATIVE, 3};
    save_runtime_preferences();
    const std::string first = read_file(path("runtime_prefs.ini"));
    // rfind with position 0 tests for a prefix, so this fixes both the order and the spelling of
    // the first four lines.
    EXPECT_EQ(first.rfind("audio.enabled=1\naudio.muted=1\naudio.latency_ms=120\naudio.volume_percent=150\n", 0), 0u) << first;
    // Finding both lines as one string proves that the keyboard block follows the per-game entries
    // directly. 79 is SDL's scancode for the right arrow key.
    EXPECT_NE(first.find("game.TAMBRO.palette=2\nkeyboard.right.0=key:79\n"), std::string::npos) << first;
    // The sign of an axis is written as a third part, because the number alone does not tell the
    // two directions apart.
    EXPECT_NE(first.find("controller.rewind.1=axis:3:-\n"), std::string::npos);
    // This test sets no border file, and the key is then left out instead of being written with an
    // empty value.
    EXPECT_EQ(first.find("border.file="), std::string::npos);
    // The new text goes through a temporary file beside the real one, and a successful save must
    // not leave it behind.
    EXPECT_FALSE(file_exists(path("runtime_prefs.ini.tmp")));

    // Puts the defaults back first; otherwise the checks below would pass on the values assigned
    // above even if the load did nothing.
    reset_host_state();
    load_runtime_preferences();
    EXPECT_TRUE(g_audio_muted.load());
    EXPECT_EQ(g_audio_latency_ms, 120);
    EXPECT_EQ(g_scale, 3);
    EXPECT_EQ(g_savestate_slot, 7);
    EXPECT_EQ(g_shader_active, "lcd");
    EXPECT_EQ(g_lan_nickname, "Tester");
    EXPECT_EQ(g_relay_url, "relay.example");
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_A][1].code, SDL_SCANCODE_Q);
    // Saving again covers the settings that are not checked one by one. If volume 150 were lost in
    // the load, the second text would say 100 and differ from the first.
    save_runtime_preferences();
    EXPECT_EQ(read_file(path("runtime_prefs.ini")), first);
}

TEST_F(Prefs, ConflictingBindingsAreRepairedInTheFile)
{
    // 29 is SDL's scancode for Z, so A and Start claim the same key. The text also mixes in what a
    // careless rewrite would lose: a comment, CRLF line ends, an unknown key and a last line
    // without a line break.
    const std::string text = "# my settings\r\n"
                             "keyboard.a.0=key:29\r\n"
                             "audio.muted=0\r\n"
                             "keyboard.start.1=key:29\r\n"
                             "unknown.key=1";
    testing::internal::CaptureStderr();
    load_text(text);
    const std::string err = testing::internal::GetCapturedStderr();
    // The losing slot ends up empty. It does not fall back to its default, which would be Z again
    // and bring the conflict back.
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_A][0].kind, GB_BINDING_NONE);
    EXPECT_EQ(g_keyboard_bindings[GB_ACTION_START][1].code, SDL_SCANCODE_Z);
    // Slots count from 0 in the file and from 1 in the message, so keyboard.start.1 is reported as
    // "Start slot 2".
    EXPECT_NE(err.find("[SDL] Input conflict in saved prefs: key \"Z\" drove both Start slot 2 and Game Boy A slot 1; "
                       "kept Start slot 2, dropped the other\n"),
              std::string::npos)
        << err;
    // Loading alone repairs the file, with no save call. Just the value of the losing line
    // changes, from key:29 to none; the other bytes and the order of the lines stay as they were.
    EXPECT_EQ(read_file(path("runtime_prefs.ini")), "# my settings\r\n"
                                                    "keyboard.a.0=none\r\n"
                                                    "audio.muted=0\r\n"
                                                    "keyboard.start.1=key:29\r\n"
                                                    "unknown.key=1");
}

TEST_F(Prefs, FailedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(write_file(path("runtime_prefs.ini"), "audio.muted=1\n"));
    // The disk fails once the new text is in the temporary file.
    gb_atomic_write_hook = [](GBAtomicStep step) { return step != GB_ATOMIC_DATA_WRITTEN; };
    testing::internal::CaptureStderr();
    save_runtime_preferences();
    const std::string err = testing::internal::GetCapturedStderr();
    // The hook is a global, so if it stayed set, later atomic writes in this process would fail at
    // the same step.
    gb_atomic_write_hook = nullptr;
    EXPECT_EQ(err, "[SDL] Failed to save runtime prefs to " + path("runtime_prefs.ini") + "\n");
    EXPECT_EQ(read_file(path("runtime_prefs.ini")), "audio.muted=1\n");
}

// What may sit at the preferences file's name in place of a plain file is refused at once with
// one line: the settings keep their defaults, nothing hangs or spins, and nothing outside the
// data folder is read. The next save puts a plain file there (a link is replaced, never
// written through); a folder or a FIFO stays and the save fails with its line.
TEST_F(Prefs, WhatIsNoPlainFileIsRefusedAndCountsAsAbsent)
{
    const std::string prefs = path("runtime_prefs.ini");
    // Each entry brings its own way to make the obstacle, the reason expected in the message, and
    // whether a save can replace it.
    for (const HostileFile& h : hostile_settings_files()) {
        SCOPED_TRACE(h.what);
        TempDir elsewhere("prefs-elsewhere");
        const std::string theirs = elsewhere.file("runtime_prefs.ini");
        // This file stands outside the data folder and holds valid settings that differ from the
        // defaults. If a link to it were followed, the load would show as muted and scale 2.
        ASSERT_TRUE(write_file(theirs, "audio.muted=1\nwindow.scale=2\n"));
        // The round before may have left a plain file, a folder or a FIFO here. remove_all copes
        // with these, and it removes a link itself without touching its target.
        std::filesystem::remove_all(prefs);
        ASSERT_TRUE(h.make(prefs, theirs));
        reset_host_state();
        testing::internal::CaptureStderr();
        {
            // Opening a FIFO for reading can block until a writer appears, so a wrong load would
            // hang the whole run. The block ends the watchdog's life right after the load.
            HangWatchdog watchdog;
            load_runtime_preferences();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SDL] Ignoring " + prefs + ": " + h.why + "\n");
        EXPECT_FALSE(g_audio_muted.load());
        EXPECT_EQ(g_scale, 5);
        // Changes one setting so that the text saved below can be told from one made of defaults.
        g_audio_muted = true;
        testing::internal::CaptureStderr();
        save_runtime_preferences();
        const std::string err = testing::internal::GetCapturedStderr();
        // Checked for both outcomes of the save: writing through a link would have changed this
        // file.
        EXPECT_EQ(read_file(theirs), "audio.muted=1\nwindow.scale=2\n");
        if (h.replaced_by_a_write) {
            EXPECT_EQ(err, "");
            // symlink_status looks at the name itself. Plain status would follow a link and accept
            // one that points to a regular file.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(prefs)));
            EXPECT_EQ(read_file(prefs).rfind("audio.enabled=1\naudio.muted=1\n", 0), 0u);
        } else {
            EXPECT_EQ(err, "[SDL] Failed to save runtime prefs to " + prefs + "\n");
        }
    }
}

// A save killed half-way keeps the file as it was.
TEST_F(Prefs, ASaveKilledHalfWayKeepsTheOldFile)
{
    ASSERT_TRUE(write_file(path("runtime_prefs.ini"), "audio.muted=1\n"));
    // Both steps come before the new file takes the real name, so the old text must survive a kill
    // at either of them.
    for (GBAtomicStep step : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(killed_during_write(step, [] {
            // The opposite of what the file holds, so a save that did get through would be visible
            // in the text.
            g_audio_muted = false;
            save_runtime_preferences();
        }));
        EXPECT_EQ(read_file(path("runtime_prefs.ini")), "audio.muted=1\n");
        // The default is not muted, so the true expected below can come from nowhere but the old
        // file.
        reset_host_state();
        testing::internal::CaptureStderr();
        load_runtime_preferences();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(g_audio_muted.load());
    }
}

TEST_F(Prefs, PathWithoutStateFolderIsRelative)
{
    // An empty variable counts as not set. What is checked here is that some path still comes out.
    setenv("TRAVOK_STATE_DIR", "", 1);
    // The folders are remembered after the first lookup, so a change in the environment has no
    // effect until they are forgotten.
    gb_host_paths_forget();
    EXPECT_NE(runtime_preferences_path(), "");
    // The path is tidied as text: "/./sub/.." folds back to the test folder, although this test
    // does not create "sub".
    setenv("TRAVOK_STATE_DIR", (dir_.path + "/./sub/..").c_str(), 1);
    gb_host_paths_forget();
    EXPECT_EQ(runtime_preferences_path(), dir_.path + "/runtime_prefs.ini");
}

TEST_F(Prefs, LanHooksKeepTheIdentity)
{
    char buf[64];
    EXPECT_FALSE(prefs_lan_get("lan.uuid", buf, sizeof buf));
    // Setting the value also writes the preferences file at once; the file check at the end of
    // this test relies on it, as there is no save call here.
    prefs_lan_set("lan.uuid", "1234");
    // An unknown name is dropped silently, so reading it back below fails just like a value that
    // was not set.
    prefs_lan_set("lan.other", "x");
    ASSERT_TRUE(prefs_lan_get("lan.uuid", buf, sizeof buf));
    EXPECT_STREQ(buf, "1234");
    EXPECT_FALSE(prefs_lan_get("lan.other", buf, sizeof buf));
    EXPECT_NE(read_file(path("runtime_prefs.ini")).find("lan.uuid=1234\n"), std::string::npos);
}

// Host folders.

class Folders : public HostTest {};

TEST_F(Folders, StateFolderFromTheEnvironment)
{
    // A null state means the variable is not set at all, while "" means it is set but empty. Both
    // must lead on to the folder that holds the AppImage.
    struct Case {
        const char* state;
        const char* appimage;
        std::string expect;
    };
    const Case cases[] = {
        {"/data/game", nullptr, "/data/game/"},
        {"/data/game/", nullptr, "/data/game/"},
        {nullptr, "/apps/Tambro.AppImage", "/apps/"},
        {"", "/apps/Tambro.AppImage", "/apps/"},
    };
    for (const Case& c : cases) {
        // setenv needs a real string, so a null in the table has to become unsetenv. This also
        // clears what the row before left behind.
        if (c.state) setenv("TRAVOK_STATE_DIR", c.state, 1); else unsetenv("TRAVOK_STATE_DIR");
        if (c.appimage) setenv("APPIMAGE", c.appimage, 1); else unsetenv("APPIMAGE");
        gb_host_paths_forget();
        EXPECT_EQ(gb_host_state_dir(), c.expect);
    }
    // A folder text too long for the host leaves it to the next source, here the program's folder.
    unsetenv("APPIMAGE");
    // The text is 1101 characters long. It has to be passed over as a whole, since a cut path
    // would name some other folder; no part of it may show up in the result.
    setenv("TRAVOK_STATE_DIR", ("/" + std::string(1100, 'a')).c_str(), 1);
    gb_host_paths_forget();
    const std::string state = gb_host_state_dir();
    EXPECT_EQ(state.find("aaaa"), std::string::npos);
    EXPECT_EQ(state.back(), '/');
}

TEST_F(Folders, BundleFolderHoldsTheSaves)
{
    // With a ".app" folder above Contents/MacOS, the result is the folder that holds the bundle.
    // Without that ending, as in the second line, the path comes back unchanged.
    EXPECT_EQ(host_bundle_state_folder("/Apps/Tambro.app/Contents/MacOS/"), "/Apps/");
    EXPECT_EQ(host_bundle_state_folder("/Apps/Tambro/Contents/MacOS/"), "/Apps/Tambro/Contents/MacOS/");
    EXPECT_EQ(host_bundle_state_folder("/opt/tambro/"), "/opt/tambro/");
}

TEST_F(Folders, PathsAreCutToTheBuffer)
{
    setenv("TRAVOK_STATE_DIR", "/s", 1);
    gb_host_paths_forget();
    // Eight bytes hold seven characters and the terminating zero, so "/s/name.ini" is cut to
    // "/s/name".
    char buf[8];
    EXPECT_STREQ(gb_host_state_path("name.ini", buf, sizeof buf), "/s/name");
    // A null name yields the folder alone, and a null buffer yields null even though a size is
    // given.
    EXPECT_STREQ(gb_host_state_path(nullptr, buf, sizeof buf), "/s/");
    EXPECT_EQ(gb_host_state_path("x", nullptr, 4), nullptr);
}

// The key-binding file.

class Keybinds : public HostTest {
protected:
    // Does not call keybinds_forget, so a repeated load relies on keybinds_init starting from the
    // defaults. In the table below a row that sets a to Q is followed by one that expects Z again.
    void load(const std::string& text)
    {
        ASSERT_TRUE(write_file(path("keybinds.ini"), text));
        keybinds_init(nullptr);
    }
};

TEST_F(Keybinds, GeneratedWhenMissing)
{
    testing::internal::CaptureStdout();
    // Success is 0 for a generated file too; a refused file gives -1, as a later test shows.
    EXPECT_EQ(keybinds_init(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Generated " + path("keybinds.ini") + "\n");
    const std::string text = read_file(path("keybinds.ini"));
    EXPECT_EQ(text.rfind("# Game Boy Keybinds\n", 0), 0u);
    // The comment tells what editing does, and that the menu's bindings win.
    EXPECT_EQ(text.find("Edit key names to customize."), std::string::npos) << text;
    EXPECT_NE(text.find("# A key changed here sets the first keyboard binding of its button while runtime_prefs.ini\n"
                        "# has no keyboard line for it; the settings menu writes those lines, and then they win.\n"
                        "# Uses SDL key names.\n"),
              std::string::npos)
        << text;
    // The blank line keeps the comment apart from the section, and the four keys are expected in
    // this order.
    EXPECT_NE(text.find("\n\n[controls]\na = Z\nb = X\nselect = Right Shift\nstart = Return\n"), std::string::npos);
    EXPECT_NE(text.find("turbo = Tab\n"), std::string::npos);
}

TEST_F(Keybinds, SectionKeysValuesAndConflicts)
{
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        // The scancode expected for the key, where 0 means that it lost its key in a conflict.
        int scancode;
    };
    // A key moved away from its default beats one that still has it: "b = Z" takes Z from a, which
    // ends at 0. Between two moved keys the earlier one wins, so "a = Q" and "b = Q" leave b at 0.
    // An unknown key name is no move at all and keeps the default.
    const Case cases[] = {
        {"capital section ignored", "[Controls]\na = Q\n", "a", SDL_SCANCODE_Z},
        {"keys in any case", "[controls]\n  A  =  Q  \n", "a", SDL_SCANCODE_Q},
        {"outside the section ignored", "a = Q\n[controls]\n", "a", SDL_SCANCODE_Z},
        {"fall-back word", "[controls]\nturbo = space\n", "turbo", SDL_SCANCODE_SPACE},
        {"unknown value keeps the key", "[controls]\nstart = nothing\n", "start", SDL_SCANCODE_RETURN},
        {"moved key wins over the default", "[controls]\nb = Z\n", "a", 0},
        {"moved key kept", "[controls]\nb = Z\n", "b", SDL_SCANCODE_Z},
        {"first of two moved keys wins", "[controls]\na = Q\nb = Q\n", "b", 0},
        {"comment lines", "[controls]\n; a = Q\n# a = Q\n", "a", SDL_SCANCODE_Z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        load(c.text);
        // Rows with a conflict print a report. It is dropped here because ConflictIsReported
        // checks its wording.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(keybinds_scancode(c.key), c.scancode);
    }
}

// What may sit at the key-binding file's name in place of a plain file is refused with one line
// and counts as a file with nothing in it: the defaults hold, nothing is generated over it, and
// nothing outside the data folder is read.
TEST_F(Keybinds, WhatIsNoPlainFileIsRefusedAndNothingIsGeneratedOverIt)
{
    const std::string ini = path("keybinds.ini");
    for (const HostileFile& h : hostile_settings_files()) {
        SCOPED_TRACE(h.what);
        TempDir elsewhere("keybinds-elsewhere");
        const std::string theirs = elsewhere.file("keybinds.ini");
        ASSERT_TRUE(write_file(theirs, "[controls]\na = Q\n"));
        std::filesystem::remove_all(ini);
        ASSERT_TRUE(h.make(ini, theirs));
        // Taken from the name itself before the call, so that a link swapped for a generated plain
        // file is noticed below even if both would read alike.
        const auto kind = std::filesystem::symlink_status(ini).type();
        // Drops what the round before has set up, so the refusal is met from a fresh start.
        keybinds_forget();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            HangWatchdog watchdog;
            EXPECT_EQ(keybinds_init(nullptr), -1);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Keybinds] Ignoring " + ini + ": " + h.why + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The outside file maps a to Q, so Z shows that it was not read.
        EXPECT_EQ(keybinds_scancode("a"), SDL_SCANCODE_Z);
        EXPECT_EQ(std::filesystem::symlink_status(ini).type(), kind);
        EXPECT_EQ(read_file(theirs), "[controls]\na = Q\n");
    }
}

// A generation killed half-way leaves no key-binding file at all, so the next start generates
// it whole; a killed rewrite of the old comment keeps the file as it was.
TEST_F(Keybinds, AWriteKilledHalfWayLeavesNoHalfFile)
{
    for (GBAtomicStep step : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        SCOPED_TRACE(step);
        // No file exists at this point, so this kill hits the generation. The second kill below
        // hits the rewrite of an old comment, because by then a file is there.
        EXPECT_TRUE(killed_during_write(step, [] { keybinds_init(nullptr); }));
        EXPECT_FALSE(file_exists(path("keybinds.ini")));
        const std::string old_text = "# Edit key names to customize. Uses SDL key names.\n[controls]\na = Q\n";
        ASSERT_TRUE(write_file(path("keybinds.ini"), old_text));
        EXPECT_TRUE(killed_during_write(step, [] { keybinds_init(nullptr); }));
        EXPECT_EQ(read_file(path("keybinds.ini")), old_text);
        // Clears the way for the next step, which has to begin without a file again, and for the
        // full generation after the loop.
        ASSERT_EQ(unlink(path("keybinds.ini").c_str()), 0);
    }
    testing::internal::CaptureStdout();
    // A killed write can leave its temporary file behind; generating the file must still work
    // afterwards.
    EXPECT_EQ(keybinds_init(nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(read_file(path("keybinds.ini")).find("[controls]\na = Z\n"), std::string::npos);
}

TEST_F(Keybinds, ConflictIsReported)
{
    testing::internal::CaptureStdout();
    load("[controls]\nb = Z\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Keybinds] Conflict: \"Z\" drove both b and a; kept b, dropped a\n"), std::string::npos) << out;
}

// A file written before keeps its keys and every byte but the comment that promised too much.
TEST_F(Keybinds, OldPromiseIsReplacedInAnExistingFile)
{
    // Mixed line ends are deliberate: the CRLF on the first line has to survive although the line
    // right after it is replaced.
    const std::string old_text = "# Game Boy Keybinds\r\n"
                                 "# Edit key names to customize. Uses SDL key names.\n"
                                 "# Common: Z, X, Tab, Return, Up, Down, Left, Right\n\n"
                                 "[controls]\na = Q\n";
    testing::internal::CaptureStdout();
    load(old_text);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(path("keybinds.ini")),
              "# Game Boy Keybinds\r\n"
              "# A key changed here sets the first keyboard binding of its button while runtime_prefs.ini\n"
              "# has no keyboard line for it; the settings menu writes those lines, and then they win.\n"
              "# Uses SDL key names.\n"
              "# Common: Z, X, Tab, Return, Up, Down, Left, Right\n\n"
              "[controls]\na = Q\n");
    // The same call that rewrites the comment must also read the keys from the file.
    EXPECT_EQ(keybinds_scancode("a"), SDL_SCANCODE_Q);
    // A user's own comment that merely contains the words is left alone.
    const std::string own = "# mine: # Edit key names to customize. Uses SDL key names.\n[controls]\n";
    testing::internal::CaptureStdout();
    load(own);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(path("keybinds.ini")), own);
}

// What the game's keyboard bindings become from the key-binding file and the preferences file:
// a key moved in the key-binding file drives the first slot of its button unless the preferences
// file has a line of its own for that slot.
TEST_F(Keybinds, MovedKeysDriveTheFirstSlotUnlessThePreferencesHoldIt)
{
    // A null keybinds means that no file is written and keybinds_init generates one; a null prefs
    // means that there is no preferences file when the settings are loaded.
    struct Case {
        const char* what;
        const char* keybinds; // lines of the "[controls]" section
        const char* prefs;
        int action, slot;
        GBInputBinding expected;
    };
    const GBInputBinding q = {GB_BINDING_KEY, SDL_SCANCODE_Q};
    // Right Shift is the file's own default for select, yet the game's default binding is
    // Backspace. A key left at the file's default therefore must not be carried over, or a
    // generated file would change the controls. An invalid line such as key:600 does not count as
    // the preferences' own. 20 is SDL's scancode for Q, so in that row both slots of A may hold
    // the same key.
    const Case cases[] = {
        {"moved key, no preferences file", "a = Q\n", nullptr, GB_ACTION_A, 0, q},
        {"moved key, preferences without keyboard lines", "a = Q\n", "audio.muted=1\n", GB_ACTION_A, 0, q},
        {"the second slot keeps its default", "a = Q\n", nullptr, GB_ACTION_A, 1, {GB_BINDING_KEY, SDL_SCANCODE_J}},
        {"the preferences' own line wins", "a = Q\n", "keyboard.a.0=key:29\n", GB_ACTION_A, 0,
         {GB_BINDING_KEY, SDL_SCANCODE_Z}},
        {"an emptied slot in the preferences wins", "a = Q\n", "keyboard.a.0=none\n", GB_ACTION_A, 0,
         {GB_BINDING_NONE, 0}},
        {"an invalid line is none of their own", "a = Q\n", "keyboard.a.0=key:600\n", GB_ACTION_A, 0, q},
        {"a line for the second slot only", "a = Q\n", "keyboard.a.1=key:20\n", GB_ACTION_A, 0, q},
        {"turbo is fast forward", "turbo = Q\n", nullptr, GB_ACTION_FAST_FORWARD, 0, q},
        {"a key left at the file's default changes nothing", "select = Right Shift\n", nullptr, GB_ACTION_SELECT,
         0, {GB_BINDING_KEY, SDL_SCANCODE_BACKSPACE}},
        {"the untouched generated file changes nothing", nullptr, nullptr, GB_ACTION_FAST_FORWARD, 0,
         {GB_BINDING_KEY, SDL_SCANCODE_TAB}},
        {"the moved key takes it from the button that had it", "a = X\n", nullptr, GB_ACTION_B, 0,
         {GB_BINDING_NONE, 0}},
        {"and drives its own button", "a = X\n", nullptr, GB_ACTION_A, 0, {GB_BINDING_KEY, SDL_SCANCODE_X}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_host_state();
        // Files of the row before would change the outcome, above all where a null stands for a
        // missing file. On the first round there may be nothing to remove, so the result is
        // ignored.
        remove(path("keybinds.ini").c_str());
        remove(path("runtime_prefs.ini").c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (c.keybinds)
            load(std::string("[controls]\n") + c.keybinds);
        else
            keybinds_init(nullptr);
        if (c.prefs) {
            ASSERT_TRUE(write_file(path("runtime_prefs.ini"), c.prefs));
        }
        // Called even without a preferences file, since the moved key must then still reach the
        // binding. The bindings are checked after both files have been dealt with.
        load_runtime_preferences();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        const GBInputBinding got = g_keyboard_bindings[c.action][c.slot];
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.code, c.expected.code);
    }
}

TEST_F(Keybinds, FileBesideAGivenPath)
{
    testing::internal::CaptureStdout();
    keybinds_init((dir_.path + "/some/other.ini").c_str());
    testing::internal::GetCapturedStdout();
    // Just the folder of the given path counts: the name "other.ini" is replaced by keybinds.ini.
    EXPECT_EQ(std::string(keybinds_path()), dir_.path + "/some/keybinds.ini");
}

} // namespace
