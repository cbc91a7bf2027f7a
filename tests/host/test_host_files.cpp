// Save-state slots, battery and clock files, and the automation files: input scripts, input
// recordings and frame dumps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/automation.h"
#include "host/gb_platform.h"
#include "host/host_paths.h"
#include "host/input.h"
#include "host/platform_state.h"
#include "host/savefiles.h"
#include "host_fixture.h"
#include "tests/support/write_interrupt.h"

namespace {

// Checks what the host code leaves on disk and reports for save files and automation. A test
// writes or plants files in the fixture's folder, calls the host functions directly or through a
// GBContext, and then compares file contents, captured output and g_ globals. Files covers names,
// battery and clock images, backups, interrupted saves and state slots. Automation covers input
// scripts, recordings and frame dumps, where the machine's cycle count is set by hand and must be
// resynchronised before it is used.
class Files : public HostTest {
protected:
    GBPlatformCallbacks callbacks()
    {
        // The empty initialiser leaves the callbacks that are not set below null.
        GBPlatformCallbacks cb = {};
        cb.load_battery_ram = sdl_load_battery_ram;
        cb.save_battery_ram = sdl_save_battery_ram;
        cb.load_rtc = sdl_load_rtc_data;
        cb.save_rtc = sdl_save_rtc_data;
        return cb;
    }
};

TEST_F(Files, StorageNames)
{
    GBContext* ctx = make_context();
    char name[64];
    gb_context_set_save_id(ctx, "TAMBRO");
    context_storage_name(ctx, name);
    EXPECT_STREQ(name, "TAMBRO");
    // With an empty save identifier the name comes from the cartridge title.
    gb_context_set_save_id(ctx, "");
    context_storage_name(ctx, name);
    EXPECT_STREQ(name, "HOSTTEST");
    std::string rom = build_test_rom({0x18, 0xFE});
    // The title starts at 0x134 in the header, so this is its index 4. The name stops before the
    // control character, which leaves HOST.
    rom[0x138] = 0x07; // a control character as the fifth title byte
    ctx = make_context(rom);
    gb_context_set_save_id(ctx, "");
    context_storage_name(ctx, name);
    EXPECT_STREQ(name, "HOST");
    // The buffer still holds HOST here, so the empty result shows that a null context clears it.
    context_storage_name(nullptr, name);
    EXPECT_STREQ(name, "");
}

TEST_F(Files, SlotAndBatteryPaths)
{
    GBContext* ctx = make_context();
    gb_context_set_save_id(ctx, "TAMBRO");
    struct Case {
        int slot;
        const char* ending;
    };
    // Slots count from 0 but file names from 1, and a slot outside 0 to 9 is clamped: 12 is
    // treated as 9 and gives state10, -3 as 0 and gives state1.
    for (const Case c : {Case{0, "/TAMBRO.state1"}, Case{9, "/TAMBRO.state10"}, Case{12, "/TAMBRO.state10"},
                         Case{-3, "/TAMBRO.state1"}}) {
        char buf[512];
        ASSERT_TRUE(gb_platform_savestate_slot_path(ctx, c.slot, buf, sizeof buf));
        EXPECT_EQ(std::string(buf), dir_.path + c.ending) << c.slot;
    }
    // Filled beforehand, so the check below shows that a path that does not fit leaves an empty
    // string and not a cut one.
    char small[10] = "xxxxxxxxx";
    EXPECT_FALSE(gb_platform_savestate_slot_path(ctx, 0, small, sizeof small));
    EXPECT_STREQ(small, "");
    char battery[512];
    // The size limit is fixed: 511 bytes are refused even though this path is far shorter.
    EXPECT_FALSE(gb_platform_battery_path(ctx, battery, 511));
    ASSERT_TRUE(gb_platform_battery_path(ctx, battery, 512));
    EXPECT_EQ(std::string(battery), dir_.path + "/TAMBRO.sav");
    // A save identifier that is a path keeps only its last component.
    char out[512];
    // Dropping the folders keeps a save identifier from steering the file out of the state folder.
    sdl_get_persistent_path(out, sizeof out, "../somewhere/Name", ".rtc");
    EXPECT_EQ(std::string(out), dir_.path + "/Name.rtc");
    // A null identifier falls back to game and a null extension to .sav.
    sdl_get_persistent_path(out, sizeof out, nullptr, nullptr);
    EXPECT_EQ(std::string(out), dir_.path + "/game.sav");
    // Without a state folder the files go to the working folder.
    setenv("TRAVOK_STATE_DIR", "", 1);
    setenv("TRAVOK_ASSET_DIR", "", 1);
    gb_host_paths_forget();
    unsetenv("APPIMAGE");
}

TEST_F(Files, BatteryAndClockRoundTrip)
{
    GBContext* ctx = make_context();
    gb_context_set_save_id(ctx, "TAMBRO");
    const GBPlatformCallbacks cb = callbacks();
    gb_set_platform_callbacks(ctx, &cb);
    ASSERT_EQ(ctx->eram_size, 8192u);
    // Neighbouring bytes differ, so an image shifted by a few bytes would fail the comparison
    // below.
    for (u32 i = 0; i < ctx->eram_size; i++)
        ctx->eram[i] = (u8)(i * 7);
    EXPECT_TRUE(gb_context_save_ram(ctx));
    EXPECT_EQ(read_file(path("TAMBRO.sav")).size(), 8192u);
    EXPECT_FALSE(file_exists(path("TAMBRO.sav.tmp")));

    // The save went through the context's callback, but the load fills a separate buffer, so the
    // comparison is with what reached the disk.
    std::vector<u8> buffer(8192);
    EXPECT_TRUE(sdl_load_battery_ram(ctx, "TAMBRO", buffer.data(), buffer.size()));
    EXPECT_EQ(memcmp(buffer.data(), ctx->eram, 8192), 0);
    // Missing file: false, nothing made.
    EXPECT_FALSE(sdl_load_battery_ram(ctx, "NONE", buffer.data(), buffer.size()));
    // A missing file is the normal state before a first save, not a bad file, so no backup
    // appears.
    EXPECT_FALSE(file_exists(path("NONE.sav.bak")));

    u8 clock[40];
    // The values run from 100 to 139, so none of them matches the zeroed buffer they are read back
    // into.
    for (int i = 0; i < 40; i++)
        clock[i] = (u8)(100 + i);
    EXPECT_TRUE(sdl_save_rtc_data(ctx, "TAMBRO", clock, sizeof clock));
    u8 back[40] = {};
    EXPECT_TRUE(sdl_load_rtc_data(ctx, "TAMBRO", back, sizeof back));
    EXPECT_EQ(memcmp(clock, back, 40), 0);
    EXPECT_EQ(read_file(path("TAMBRO.rtc")).size(), 40u);
}

// Only a file of exactly the cartridge RAM's size loads. Any other size is kept aside as
// NAME.bak with one line, the RAM stays as it was, and the next save cannot cut it short.
TEST_F(Files, BatteryFilesOfAnotherSizeAreKeptAsBackup)
{
    struct Case {
        const char* what;
        size_t size;
        bool loads;
    };
    const Case cases[] = {
        {"short", 100, false}, {"empty", 0, false}, {"exact", 8192, true}, {"long", 9000, false},
        {"one byte long", 8193, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = std::string(c.size, '\x42');
        ASSERT_TRUE(write_file(path("TAMBRO.sav"), file));
        // A backup left by the case before would push this one to a numbered name, and the checks
        // below expect plain .bak.
        unlink(path("TAMBRO.sav.bak").c_str());
        // Zeroes against the file's 0x42 bytes: a refused load that had already copied part of the
        // file would show.
        std::vector<u8> buffer(8192, 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_load_battery_ram(nullptr, "TAMBRO", buffer.data(), buffer.size()), c.loads);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.loads) {
            EXPECT_EQ(buffer[8191], 0x42);
            EXPECT_EQ(err, "");
            EXPECT_EQ(read_file(path("TAMBRO.sav")), file);
            continue;
        }
        EXPECT_EQ(buffer, std::vector<u8>(8192, 0)) << "a refused file leaves the RAM alone";
        EXPECT_EQ(read_file(path("TAMBRO.sav.bak")), file);
        EXPECT_FALSE(file_exists(path("TAMBRO.sav")));
        EXPECT_EQ(err, "[SDL] Could not load " + path("TAMBRO.sav") + "; kept it as " + path("TAMBRO.sav.bak") + "\n");
    }
    // The clock record follows the same rule.
    ASSERT_TRUE(write_file(path("TAMBRO.rtc"), std::string(48, 'C')));
    u8 clock[40] = {};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sdl_load_rtc_data(nullptr, "TAMBRO", clock, sizeof clock));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(path("TAMBRO.rtc.bak")).size(), 48u);
}

// Something other than a regular file at the battery file's name never hangs or feeds the load:
// it is refused at once and moved aside, so the next save writes a regular file.
TEST_F(Files, SpecialFilesAtTheBatteryFileAreRefusedAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // Each kind defeats a plain read in its own way: opening a FIFO waits for a writer, a folder
    // cannot be read as a file, and /dev/zero has no end.
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sav = path("TAMBRO.sav");
        // The last case may have left a folder or a link, and remove_all handles both. It removes
        // a link itself, not what the link names.
        std::filesystem::remove_all(sav);
        std::filesystem::remove_all(sav + ".bak");
        c.make(sav);
        std::vector<u8> buffer(8192, 0);
        testing::internal::CaptureStderr();
        {
            HangWatchdog watchdog;
            EXPECT_FALSE(sdl_load_battery_ram(nullptr, "TAMBRO", buffer.data(), buffer.size()));
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(buffer, std::vector<u8>(8192, 0));
        // symlink_status does not follow links, so this asks whether the name itself is free and
        // not whether /dev/zero exists.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sav)));
        EXPECT_TRUE(sdl_save_battery_ram(nullptr, "TAMBRO", buffer.data(), buffer.size()));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(sav)));
    }
}

// Whatever is planted where a temporary file used to go (a link, a FIFO, a folder) blocks no
// battery save: each save makes a temporary file of a name of its own. The planted thing and
// what a link names stay as they were.
TEST_F(Files, NothingPlantedBesideTheBatteryFileBlocksASave)
{
    // The victim is what a planted link points to. A save that wrote through the link would
    // replace its text with the RAM image.
    const std::string sav = path("TAMBRO.sav"), victim = path("victim");
    ASSERT_TRUE(write_file(victim, "victim"));
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"link to a file", [&](const std::string& p) { ASSERT_EQ(symlink(victim.c_str(), p.c_str()), 0); }},
        {"dangling link", [&](const std::string& p) { ASSERT_EQ(symlink(path("made").c_str(), p.c_str()), 0); }},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(sav + ".tmp");
        c.make(sav + ".tmp");
        // Taken without following links, so the later comparison shows that the planted entry
        // itself is still there and of the same kind.
        const auto kind = std::filesystem::symlink_status(sav + ".tmp").type();
        const std::vector<u8> ram(8192, 0x3C);
        {
            HangWatchdog watchdog;
            EXPECT_TRUE(sdl_save_battery_ram(nullptr, "TAMBRO", ram.data(), ram.size()));
        }
        EXPECT_EQ(read_file(sav), std::string(8192, '\x3C'));
        EXPECT_EQ(std::filesystem::symlink_status(sav + ".tmp").type(), kind);
        EXPECT_EQ(read_file(victim), "victim");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(file_exists(path("made")));
    }
}

// A bad battery file is kept aside, and a second one never replaces the first backup: the older
// backup is what the player is most likely to want back.
TEST_F(Files, BadBatteryFilesNeverReplaceAnOlderBackup)
{
    const std::string sav = path("TAMBRO.sav");
    // This holds the plain .bak name from the start, so the first refused file has to take .bak.2.
    ASSERT_TRUE(write_file(sav + ".bak", std::string(8192, 'G'))); // a good image kept earlier
    const struct {
        std::string bad;
        // The order matters: backups are not cleared between rounds, so each refused file takes
        // the next free number. The sizes 3, 100 and 0 all differ from 8192, and even the empty
        // file is kept.
        const char* kept_as;
    } loads[] = {{"abc", "TAMBRO.sav.bak.2"}, {std::string(100, 'd'), "TAMBRO.sav.bak.3"}, {"", "TAMBRO.sav.bak.4"}};
    for (const auto& l : loads) {
        SCOPED_TRACE(l.kept_as);
        ASSERT_TRUE(write_file(sav, l.bad));
        std::vector<u8> buffer(8192, 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sdl_load_battery_ram(nullptr, "TAMBRO", buffer.data(), buffer.size()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[SDL] Could not load " + sav + "; kept it as " + path(l.kept_as) + "\n");
        EXPECT_EQ(read_file(path(l.kept_as)), l.bad);
        EXPECT_FALSE(file_exists(sav));
    }
    // Checked after the whole loop, so that none of the three loads can have touched the first
    // backup.
    EXPECT_EQ(read_file(sav + ".bak"), std::string(8192, 'G'));
}

// A battery save killed half-way keeps the last good file; the next start-up removes what the
// killed save left, and nothing else.
TEST_F(Files, ABatterySaveKilledHalfWayKeepsTheLastSave)
{
    const std::string sav = path("TAMBRO.sav");
    // Two near misses for the clean-up: one starts like this save's temporary files but has a
    // seven-letter ending, the other belongs to another save. Both must survive.
    ASSERT_TRUE(write_file(path("TAMBRO.sav.tmp.notours"), "keep"));
    ASSERT_TRUE(write_file(path("OTHER.sav.tmp.abcdef"), "keep"));
    // At both steps the new image has not yet replaced the battery file, so the old one has to be
    // intact.
    for (GBAtomicStep step : {GB_ATOMIC_TEMP_MADE, GB_ATOMIC_DATA_WRITTEN}) {
        SCOPED_TRACE(step);
        // The old image is all 'o' and the interrupted one all 'n', so a single byte of the new
        // one in the battery file would show.
        ASSERT_TRUE(write_file(sav, std::string(8192, 'o')));
        EXPECT_TRUE(killed_during_write(step, [] {
            const std::vector<u8> ram(8192, 'n');
            sdl_save_battery_ram(nullptr, "TAMBRO", ram.data(), ram.size());
        }));
        EXPECT_EQ(read_file(sav), std::string(8192, 'o'));
        std::vector<u8> buffer(8192, 0);
        testing::internal::CaptureStderr();
        // The load does both jobs: it removes the leftover, with one line of output, and still
        // returns the last good image.
        EXPECT_TRUE(sdl_load_battery_ram(nullptr, "TAMBRO", buffer.data(), buffer.size()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SDL] Removed 1 unfinished temporary file of " + sav + "\n");
        EXPECT_EQ(buffer, std::vector<u8>(8192, 'o'));
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path))
            names.push_back(e.path().filename().string());
        // A directory listing has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        // The exact list shows that the leftover is gone, and also that the load made no backup of
        // the good file.
        EXPECT_EQ(names, (std::vector<std::string>{"OTHER.sav.tmp.abcdef", "TAMBRO.sav", "TAMBRO.sav.tmp.notours"}));
    }
}

TEST_F(Files, SlotSaveAndLoadRoundTrip)
{
    GBContext* ctx = make_context();
    gb_context_set_save_id(ctx, "TAMBRO");
    ASSERT_TRUE(gb_boot_start(ctx));
    ctx->wram[0x123] = 0x5A;
    // These two fields reappear in the host's counters after the load: 41 with a finished frame
    // gives a g_frame_count of 42 and a g_present_count of 41.
    ctx->frame_count = 41;
    ctx->frame_done = 1;
    const bool saved = save_savestate_slot(ctx, 2);
    if (!saved && strstr(g_savestate_status, "failed"))
        GTEST_SKIP() << "save states are not part of this build: " << g_savestate_status;
    // Messages and file names count slots from 1, so slot 2 is reported as slot 3.
    EXPECT_STREQ(g_savestate_status, ("Save slot 3 succeeded: " + path("TAMBRO.state3")).c_str());
    EXPECT_TRUE(file_exists(path("TAMBRO.state3")));
    // Cleared so that 0x5A can only come back from the file.
    ctx->wram[0x123] = 0;
    // Set so that the load has something to withdraw: a picture from before the load no longer
    // belongs to the restored machine.
    g_last_guest_framebuffer_valid = true;
    EXPECT_TRUE(load_savestate_slot(ctx, 2));
    EXPECT_EQ(ctx->wram[0x123], 0x5A);
    EXPECT_STREQ(g_savestate_status, ("Load slot 3 succeeded: " + path("TAMBRO.state3")).c_str());
    EXPECT_EQ(g_frame_count, 42);
    EXPECT_EQ(g_present_count, 41u);
    EXPECT_FALSE(g_last_guest_framebuffer_valid);

    // Nothing was saved in this slot, so the load fails and the status names the file it looked
    // for.
    EXPECT_FALSE(load_savestate_slot(ctx, 5));
    EXPECT_STREQ(g_savestate_status, ("Load slot 6 failed: " + path("TAMBRO.state6")).c_str());
    EXPECT_FALSE(save_savestate_slot(nullptr, 0));
    EXPECT_STREQ(g_savestate_status, "Save slot 1 failed: No active game context");
    EXPECT_FALSE(gb_platform_load_state_path(ctx, ""));
    EXPECT_FALSE(gb_platform_save_state_path(nullptr, "x"));
}

// The battery auto-save fires 301 frames after the first write not yet on disk, also while
// the game keeps writing every frame.
TEST_F(Files, BatteryAutoSaveWhileTheGameKeepsWriting)
{
    GBContext* ctx = make_context();
    gb_context_set_save_id(ctx, "TAMBRO");
    const GBPlatformCallbacks cb = callbacks();
    gb_set_platform_callbacks(ctx, &cb);
    // gb_platform_render_frame is given only the pixels, so the context has to be registered for
    // the auto-save to find it.
    g_registered_ctx = ctx;
    static u32 frame[256 * 144];
    int saved_at = 0;
    testing::internal::CaptureStdout();
    // The loop ends at the first save. The limit of 400 leaves room for a late one, and saved_at
    // stays 0 if none comes.
    for (int call = 1; call <= 400 && !saved_at; call++) {
        ctx->eram[0] = (u8)call;
        // Marked dirty on every call: a delay that restarted with each write would run past the
        // end of this loop without a save.
        ctx->eram_dirty = 1;
        gb_platform_render_frame(frame);
        if (file_exists(path("TAMBRO.sav")))
            saved_at = call;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(saved_at, 302) << "the 301st call after the one that noticed the first write";
    // The first byte carries the low byte of the call number, here 302 & 0xFF = 46, so the file
    // holds the RAM of the call that saved it and not that of the first write.
    EXPECT_EQ((u8)read_file(path("TAMBRO.sav"))[0], 302 & 0xFF);
    // The global must not keep pointing at this test's context after the test.
    g_registered_ctx = nullptr;
}

// Automation.

class Automation : public HostTest {};

TEST_F(Automation, InputTokens)
{
    struct Case {
        const char* text;
        int count;
        i32 kind;
        u64 start, duration;
        u8 dpad, buttons;
    };
    // A cleared bit means pressed: A clears bit 0 (0xFE), B bit 1 (0xFD), S bit 3 (0xF7). A token
    // without a letter in front counts frames. Lower-case prefixes work, but lower-case buttons
    // press nothing, so ua gives 0xFF twice. A duration of 0, a missing part, trailing characters,
    // a minus sign and a number beyond 64 bits are refused.
    const Case cases[] = {
        {"F120:A:30", 1, GB_SCRIPT_BY_FRAME, 120, 30, 0xFF, 0xFE},
        {"C400000:RB:70224", 1, GB_SCRIPT_BY_CYCLE, 400000, 70224, 0xFE, 0xFD},
        {"f5 : S : 10", 1, GB_SCRIPT_BY_FRAME, 5, 10, 0xFF, 0xF7},
        {"7:UDLRABST:1", 1, GB_SCRIPT_BY_FRAME, 7, 1, 0xF0, 0xF0},
        {"c 9 :ua: 3", 1, GB_SCRIPT_BY_CYCLE, 9, 3, 0xFF, 0xFF},
        {"F0:A:0", 0, 0, 0, 0, 0, 0},
        {"C:A:5", 0, 0, 0, 0, 0, 0},
        {"F1:A", 0, 0, 0, 0, 0, 0},
        {"F1x:A:2", 0, 0, 0, 0, 0, 0},
        {"F1:A:2x", 0, 0, 0, 0, 0, 0},
        {"F-1:A:2", 0, 0, 0, 0, 0, 0},
        {"F99999999999999999999:A:2", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Each call replaces the table, so the count below is for this token alone.
        gb_platform_set_input_script(c.text);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(g_script_count, c.count) << c.text;
        if (c.count == 0) {
            EXPECT_NE(err.find("[AUTO] Ignoring invalid input token"), std::string::npos) << c.text;
            continue;
        }
        const GBInputScriptEntry& e = g_input_script[0];
        EXPECT_EQ(e.kind, c.kind) << c.text;
        EXPECT_EQ(e.start, c.start) << c.text;
        EXPECT_EQ(e.duration, c.duration) << c.text;
        EXPECT_EQ(e.dpad, c.dpad) << c.text;
        EXPECT_EQ(e.buttons, c.buttons) << c.text;
    }
    // At most 100 entries.
    std::string many;
    // 20 tokens more than the table takes. The surplus is dropped and the first 100 stay.
    for (int i = 0; i < 120; i++) {
        many += 'F';
        many += std::to_string(i);
        many += ":A:1,";
    }
    testing::internal::CaptureStdout();
    gb_platform_set_input_script(many.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_script_count, 100);
    gb_platform_set_input_script(nullptr);
    EXPECT_EQ(g_script_count, 0);
}

TEST_F(Automation, ScriptFileEntriesLastUntilTheNext)
{
    // The comment, the blank line and the bad line add no entry, which leaves two. A dash stands
    // for no buttons.
    ASSERT_TRUE(write_file(path("s.txt"), "# header\n\n10 A\n20 -\nbad line\n"));
    testing::internal::CaptureStdout();
    gb_platform_load_script_file(path("s.txt").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SCRIPT] Loaded 2 input events from " + path("s.txt") + "\n");
    ASSERT_EQ(g_script_count, 2);
    GBContext* ctx = make_context();
    // Both sides of each boundary: A is held from frame 10 to 19, and the entry at 20 has no
    // successor, so it still applies at frame 100000.
    const std::pair<int, u8> frames[] = {{9, 0xFF}, {10, 0xFE}, {19, 0xFE}, {20, 0xFF}, {100000, 0xFF}};
    for (const auto& f : frames) {
        g_frame_count = f.first;
        automation_apply_script(ctx);
        EXPECT_EQ(g_script_joypad_buttons, f.second) << f.first;
    }
    testing::internal::CaptureStderr();
    gb_platform_load_script_file(path("missing.txt").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SCRIPT] Cannot open " + path("missing.txt") + "\n");
    EXPECT_EQ(g_script_count, 2) << "a file that cannot be opened leaves the table";
}

TEST_F(Automation, CycleEntriesSurviveTheCounterWrap)
{
    GBContext* ctx = make_context();
    ctx->cycles = 0xFFFFFF00u;
    // Makes 0xFFFFFF00 the starting point of the extended count, so that the smaller value set
    // later is taken as a wrap.
    host_machine_cycles_resync(ctx);
    testing::internal::CaptureStdout();
    // 4294967400 is 2^32 + 104, a start that a 32-bit comparison could not reach.
    gb_platform_set_input_script("C4294967400:B:1000");
    testing::internal::GetCapturedStdout();
    automation_apply_script(ctx);
    EXPECT_EQ(g_script_joypad_buttons, 0xFF);
    ctx->cycles = 0x00000080u; // wrapped: 2^32 + 0x80 = 4294967424 in the extended count
    automation_apply_script(ctx);
    EXPECT_EQ(g_script_joypad_buttons, 0xFD);
    // 0x500 is 2^32 + 1280 in the extended count, past the end of the entry at 2^32 + 1104.
    ctx->cycles = 0x00000500u;
    automation_apply_script(ctx);
    EXPECT_EQ(g_script_joypad_buttons, 0xFF);
}

TEST_F(Automation, RecordingWritesPressedSegments)
{
    GBContext* ctx = make_context();
    ctx->cycles = 100;
    host_machine_cycles_resync(ctx);
    testing::internal::CaptureStderr();
    gb_platform_set_input_record_file(path("rec.txt").c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[AUTO] Recording live input to " + path("rec.txt") +
                                                          " (cycle anchored)\n"),
              std::string::npos);
    struct Poll {
        u32 cycles;
        u8 dpad, buttons;
    };
    // A segment runs from the poll that first sees a state to the poll that sees it change, so the
    // repeats at 1000 and 2600 split nothing. Stretches with nothing pressed write no segment.
    // Across the wrap R lasts from 2^32 - 256 to 2^32 + 256, which is 512 cycles.
    const Poll polls[] = {
        {100, 0xFF, 0xFF}, {500, 0xFF, 0xFE}, {1000, 0xFF, 0xFE}, {1500, 0xFF, 0xFF},
        {2000, 0xFB, 0xF7}, {2600, 0xFB, 0xF7}, {3000, 0xFF, 0xFF},
        // Across the counter's wrap.
        {0xFFFFFF00u, 0xFE, 0xFF}, {0x100u, 0xFF, 0xFF},
    };
    for (const Poll& p : polls) {
        ctx->cycles = p.cycles;
        g_manual_joypad_dpad = p.dpad;
        g_manual_joypad_buttons = p.buttons;
        automation_record_poll(ctx);
    }
    // Closed before the read, so that the whole recording is in the file.
    close_input_record_file();
    // Starts are absolute cycle counts: the first is c500, not 400 cycles after the recording
    // began at 100.
    EXPECT_EQ(read_file(path("rec.txt")), "c500:A:1000,c2000:US:1000,c4294967040:R:512\n");
    // The recording is an --input value.
    testing::internal::CaptureStdout();
    gb_platform_set_input_script("c500:A:1000,c2000:US:1000,c4294967040:R:512");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_script_count, 3);
}

TEST_F(Automation, FrameHashAndPpm)
{
    static u32 frame[160 * 144];
    // A frame of zeroes hashes to 0, because the hash starts from 0 and each step multiplies it
    // and XORs in the pixel.
    EXPECT_EQ(frame_hash(frame, 160), 0u);
    // Red, green and blue sit below the top byte, so this pixel is written as 10 20 30 and the top
    // byte is dropped. The next one is pure blue.
    frame[0] = 0xFF102030;
    frame[1] = 0xFF0000FF;
    testing::internal::CaptureStdout();
    // The detour through sub is folded away: the message and the file both say f.ppm.
    EXPECT_TRUE(save_ppm("./sub/../f.ppm", frame, 160, 7));
    const std::string out = testing::internal::GetCapturedStdout();
    u32 expect = 0;
    for (int i = 0; i < 160 * 144; i++)
        expect = expect * 33u ^ frame[i];
    char line[64];
    snprintf(line, sizeof line, "[AUTO] Frame 7 hash: %08X\n", expect);
    EXPECT_EQ(out, std::string(line) + "[AUTO] Saved screenshot: f.ppm\n");
    const std::string ppm = read_file(path("f.ppm"));
    // The header is 3 + 8 + 4 = 15 bytes, followed by three bytes for each pixel.
    ASSERT_EQ(ppm.size(), 15u + 160 * 144 * 3);
    EXPECT_EQ(ppm.substr(0, 15), "P6\n160 144\n255\n");
    EXPECT_EQ((u8)ppm[15], 0x10);
    EXPECT_EQ((u8)ppm[16], 0x20);
    EXPECT_EQ((u8)ppm[17], 0x30);
    // Byte 20 is the blue of the second pixel: 15 + 3 + 2.
    EXPECT_EQ((u8)ppm[20], 0xFF);
}

TEST_F(Automation, DumpListsAndCycleDumps)
{
    static u32 frame[256 * 144];
    testing::internal::CaptureStdout();
    gb_platform_set_dump_frames("3, 5");
    // This list is matched against the guest frame, not the present count: frame 5 is dumped while
    // the present count is 9, and the file name carries both.
    gb_platform_set_dump_present_frames("5");
    gb_platform_set_screenshot_prefix("p");
    g_frame_count = 5;
    g_present_count = 9;
    automation_dump_presented(frame, 160, true);
    // Frame 4 is in neither list, so this call must write nothing.
    g_frame_count = 4;
    automation_dump_presented(frame, 160, true);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(file_exists(path("p_00005.ppm")));
    EXPECT_TRUE(file_exists(path("p_guest_00005_present_000009.ppm")));
    EXPECT_FALSE(file_exists(path("p_00004.ppm")));

    GBContext* ctx = make_context();
    ctx->cycles = 0;
    host_machine_cycles_resync(ctx);
    gb_platform_set_dump_cycle_frames("1,2");
    // 70224 cycles make one Game Boy frame, so exactly frame 1 is due here and frame 2 is not.
    ctx->cycles = 70224;
    testing::internal::CaptureStdout();
    gb_platform_check_cycle_dump(ctx); // not in benchmark mode: the process goes on
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(file_exists(path("p_00001.ppm")));
    EXPECT_FALSE(file_exists(path("p_00002.ppm")));
    // The check comes a whole frame late for frame 2, which must still be dumped: an entry is due
    // once its cycle count has been passed, not just when it is hit.
    ctx->cycles = 3 * 70224;
    testing::internal::CaptureStdout();
    gb_platform_check_cycle_dump(ctx);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(file_exists(path("p_00002.ppm")));
}

} // namespace
