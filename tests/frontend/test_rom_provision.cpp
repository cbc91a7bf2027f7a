// Finding, verifying and patching the cartridge image, in temporary data and asset folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "frontend/rom_provision.h"
#include "provision_fixture.h"

namespace {

// The whole text of the box shown when a file chosen by the user is refused. It is compared
// character by character, line breaks included.
const char kWrongRomText[] = "ROM SHA-256 mismatch!\n\nThis is not the ROM this build expects,\n"
                             "and no enhancement patch could turn it into one.\n\n"
                             "Please select the correct (stock) ROM.";

// The one line on standard error with which an image from TRAVOK_ROM_PATH is refused, whether it
// is absent, wrong, too large or no regular file.
std::string missing_line(const std::string& path)
{
    return "[Launcher] Selected ROM is missing or does not match this build: " + path + "\n";
}

// ---- TRAVOK_ROM_PATH ----

using RomEnvironmentPath = ProvisionTest;

// The names declared with using all stand for the same fixture. They give each group of tests its
// own suite name in the results and add no state.
TEST_F(RomEnvironmentPath, AcceptedImageIsSelectedAndRomCfgUntouched)
{
    // Files under other_path lie outside the folders that are scanned, so this image can be
    // reached only through the variable.
    write_bytes(other_path("mine.gbc"), good);
    setenv("TRAVOK_ROM_PATH", other_path("mine.gbc").c_str(), 1);
    init();
    Output o = find_rom();
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(std::string(o.result), other_path("mine.gbc"));
    EXPECT_EQ(o.out, "[Launcher] ROM: " + other_path("mine.gbc") + " (selected)\n");
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(exists(state_path("rom.cfg")));
}

TEST_F(RomEnvironmentPath, MissingFileEndsTheSearchWithOneLine)
{
    // Every other source would have found something.
    write_bytes(state_path("found.gbc"), good);
    // With a good image in the data folder and a valid rom.cfg, a search that went on after the
    // bad variable would succeed. The null result therefore proves that the variable is final once
    // it is set.
    write_text(state_path("rom.cfg"), state_path("found.gbc") + "\n");
    setenv("TRAVOK_ROM_PATH", other_path("gone.gbc").c_str(), 1);
    init();
    Output o = find_rom();
    EXPECT_EQ(o.result, nullptr);
    EXPECT_EQ(o.err, missing_line(other_path("gone.gbc")));
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(g_fake.dialog_calls, 0);
}

TEST_F(RomEnvironmentPath, WrongImageIsRefusedQuietly)
{
    write_bytes(other_path("wrong.gbc"), wrong);
    setenv("TRAVOK_ROM_PATH", other_path("wrong.gbc").c_str(), 1);
    init();
    Output o = find_rom();
    EXPECT_EQ(o.result, nullptr);
    EXPECT_EQ(o.err, missing_line(other_path("wrong.gbc")));
    // The box is kept for files picked in the dialog. A path from the environment gives the line
    // on standard error alone.
    EXPECT_TRUE(g_fake.box_titles.empty());
}

TEST_F(RomEnvironmentPath, StockImageIsPatchedIntoTheDataFolder)
{
    write_bytes(other_path("Stock Game.gbc"), stock);
    write_bytes(asset_path("TAMBRO.bps"), patch);
    setenv("TRAVOK_ROM_PATH", other_path("Stock Game.gbc").c_str(), 1);
    init();
    Output o = find_rom();
    // The result takes the source's name without its extension, adds ".extended.gbc" and goes into
    // the data folder, wherever the source was. The space in the name has to survive this.
    const std::string patched = state_path("Stock Game.extended.gbc");
    ASSERT_NE(o.result, nullptr) << o.err;
    EXPECT_EQ(std::string(o.result), patched);
    EXPECT_EQ(o.out, "[Launcher] applied enhancement patch -> " + patched + "\n" + "[Launcher] ROM: " + patched +
                         " (selected)\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(read_bytes(patched), good);
    // Besides the patched image, a copy of the stock image is placed in the data folder, and the
    // original stays as it was.
    EXPECT_EQ(read_bytes(state_path("Stock Game.gbc")), stock);
    EXPECT_EQ(read_bytes(other_path("Stock Game.gbc")), stock);
    EXPECT_FALSE(exists(state_path("rom.cfg")));
}

TEST_F(RomEnvironmentPath, CandidateOverEightMebibytesIsRefusedUnread)
{
    Bytes big = good;
    // One byte over the limit, with the good image at the front. The patch is in place too, so an
    // attempt to apply it would show up as a further line on standard error.
    big.resize(LAUNCHER_MAX_ROM_SIZE + 1);
    write_bytes(other_path("big.gbc"), big);
    write_bytes(asset_path("TAMBRO.bps"), patch);
    setenv("TRAVOK_ROM_PATH", other_path("big.gbc").c_str(), 1);
    init();
    Output o = find_rom();
    EXPECT_EQ(o.result, nullptr);
    EXPECT_EQ(o.err, missing_line(other_path("big.gbc"))); // once, not twice
}

TEST_F(RomEnvironmentPath, WithoutExpectedDigestAnyImageIsAccepted)
{
    write_bytes(other_path("any.gb"), wrong);
    setenv("TRAVOK_ROM_PATH", other_path("any.gb").c_str(), 1);
    // Passing false leaves out the expected digest, and an image that is refused elsewhere is then
    // accepted.
    init(false);
    Output o = find_rom();
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(std::string(o.result), other_path("any.gb"));
}

TEST_F(RomEnvironmentPath, ResultIsKeptForLaterCalls)
{
    write_bytes(other_path("mine.gbc"), good);
    setenv("TRAVOK_ROM_PATH", other_path("mine.gbc").c_str(), 1);
    init();
    Output first = find_rom();
    // Without the variable a new search would find nothing, so the second result must come from
    // the first call. The same pointer and the empty output show that nothing was searched again.
    unsetenv("TRAVOK_ROM_PATH");
    Output second = find_rom();
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(second.out + second.err, "");
}

// ---- rom.cfg ----

using RomCfg = ProvisionTest;

TEST_F(RomCfg, LineEndingInCrLfIsAccepted)
{
    write_bytes(other_path("cached.gbc"), good);
    // The carriage return must be removed along with the line feed, or it would become part of the
    // file name and the file would not be found.
    write_text(state_path("rom.cfg"), other_path("cached.gbc") + "\r\n");
    init();
    Output o = find_rom();
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(std::string(o.result), other_path("cached.gbc"));
    EXPECT_EQ(o.out, "[Launcher] ROM: " + other_path("cached.gbc") + " (cached)\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(RomCfg, StaleOrRejectedEntryFallsThroughSilently)
{
    // The order matters: the first round needs wrong.gbc to be absent, and the second round
    // creates it.
    for (bool stale : {true, false}) {
        SCOPED_TRACE(stale ? "stale" : "rejected");
        if (!stale)
            write_bytes(other_path("wrong.gbc"), wrong);
        // Written anew in each round, because the scan in the round before has replaced the entry
        // with the path of roms.gbc.
        write_text(state_path("rom.cfg"), other_path(stale ? "gone.gbc" : "wrong.gbc") + "\n");
        write_bytes(state_path("roms.gbc"), good);
        init();
        Output o = find_rom();
        ASSERT_NE(o.result, nullptr);
        EXPECT_EQ(std::string(o.result), state_path("roms.gbc"));
        EXPECT_EQ(o.out, "[Launcher] ROM: " + state_path("roms.gbc") + " (found beside the program)\n");
        EXPECT_EQ(o.err, "");
        // The image found by the scan takes the place of the useless entry, so the next start
        // reads it from rom.cfg.
        EXPECT_EQ(read_text(state_path("rom.cfg")), state_path("roms.gbc") + "\n");
    }
}

TEST_F(RomCfg, PatchedEntryIsRewrittenWithTheNewPath)
{
    write_bytes(other_path("stock.gb"), stock);
    write_bytes(asset_path("TAMBRO.bps"), patch);
    write_text(state_path("rom.cfg"), other_path("stock.gb") + "\n");
    init();
    Output o = find_rom();
    // The old extension is dropped before the new one is added: "stock.gb" becomes
    // "stock.extended.gbc", not "stock.gb.extended.gbc".
    const std::string patched = state_path("stock.extended.gbc");
    ASSERT_NE(o.result, nullptr) << o.err;
    EXPECT_EQ(std::string(o.result), patched);
    EXPECT_EQ(o.out, "[Launcher] applied enhancement patch -> " + patched + "\n[Launcher] ROM: " + patched +
                         " (cached)\n");
    // The entry now names the patched image, so a later start need not patch again.
    EXPECT_EQ(read_text(state_path("rom.cfg")), patched + "\n");
}

// ---- Folder scan ----

using RomFolderScan = ProvisionTest;

TEST_F(RomFolderScan, ByteOrderPutsUpperCaseFirst)
{
    write_bytes(state_path("a.gb"), good);
    // Names are compared by byte value: 'B' is 0x42 and 'a' is 0x61, so "B.GBC" is tried first
    // although it would come second in a dictionary. Both images are good, which makes the order
    // decide the result.
    write_bytes(state_path("B.GBC"), good);
    init();
    Output o = find_rom();
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(std::string(o.result), state_path("B.GBC"));
    EXPECT_EQ(o.out, "[Launcher] ROM: " + state_path("B.GBC") + " (found beside the program)\n");
    EXPECT_EQ(read_text(state_path("rom.cfg")), state_path("B.GBC") + "\n");
}

TEST_F(RomFolderScan, RomsFolderComesAfterTheDataFolder)
{
    ASSERT_EQ(mkdir(state_path("roms").c_str(), 0755), 0);
    write_bytes(state_path("roms/game.sgb"), good);
    // The wrong image is tried first and passed over without a message, and then the search moves
    // on to the roms folder.
    write_bytes(state_path("other.gbc"), wrong);
    init();
    Output o = find_rom();
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(std::string(o.result), state_path("roms/game.sgb"));
    EXPECT_EQ(o.err, "");
}

TEST_F(RomFolderScan, OnlyNamesLongerThanAndEndingInARomExtension)
{
    // The name has to be longer than the extension, so ".gb" alone does not count. The extension
    // is compared without regard to case and only at the end, which rules out "x.gba" and
    // "x.gb.bak".
    struct Case {
        const char* name;
        bool matched;
    } cases[] = {{"x.gb", true}, {"x.GbC", true}, {"x.sGb", true}, {".gb", false}, {"x.gba", false},
                 {"x.gb.bak", false}, {"gb", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so that a matching name from an earlier case cannot
        // be found in a later one.
        char pattern[] = "/tmp/tambro_scan_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        std::string folder = pattern;
        write_bytes(folder + "/" + c.name, good);
        init();
        char accepted[LAUNCHER_PATH_SIZE];
        EXPECT_EQ(find_acceptable_rom_in_dir(folder.c_str(), accepted), c.matched);
        if (c.matched) {
            EXPECT_EQ(std::string(accepted), folder + "/" + c.name);
        }
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
}

TEST_F(RomFolderScan, FolderEndingInSeparatorGetsNoSecondOne)
{
    write_bytes(other_path("x.gb"), good);
    init();
    char accepted[LAUNCHER_PATH_SIZE];
    // An empty name gives the folder itself with its closing separator. The accepted path must not
    // contain that separator twice.
    ASSERT_TRUE(find_acceptable_rom_in_dir(other_path("").c_str(), accepted));
    EXPECT_EQ(std::string(accepted), other_path("x.gb"));
    std::string bare = other_path("");
    // Without its last character the folder has no separator, and the scan has to add one. Both
    // spellings lead to the same path.
    bare.pop_back();
    ASSERT_TRUE(find_acceptable_rom_in_dir(bare.c_str(), accepted));
    EXPECT_EQ(std::string(accepted), other_path("x.gb"));
    // An empty folder name and a folder that does not exist both give "nothing found".
    EXPECT_FALSE(find_acceptable_rom_in_dir("", accepted));
    EXPECT_FALSE(find_acceptable_rom_in_dir(other_path("no such folder").c_str(), accepted));
}

// The folder's entries in the order the system lists them.
std::vector<std::string> listing_order(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // The order is the one readdir gives, without sorting, since the limit on names is reached in
    // that order. Skipping names with a leading dot leaves out "." and "..".
    while (struct dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

TEST_F(RomFolderScan, AtMost256NamesAreCollected)
{
    // The two counts lie on either side of the limit. With 256 files the single good image is the
    // last name collected and is found. With 257 files it is one too many and the scan fails.
    for (int count : {256, 257}) {
        SCOPED_TRACE(count);
        char pattern[] = "/tmp/tambro_cap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        std::string folder = pattern;
        for (int i = 0; i < count; i++) {
            char name[32];
            // The name brings its own slash, so it can be joined to the folder directly. Three
            // digits cover all numbers up to 256.
            snprintf(name, sizeof name, "/rom%03d.gb", i);
            write_bytes(folder + name, wrong);
        }
        // The last name listed becomes the acceptable image; the 257th is never looked at.
        std::vector<std::string> order = listing_order(folder);
        // The folder must hold exactly these files, or the last name would not sit at the position
        // the test needs.
        ASSERT_EQ(order.size(), (size_t)count);
        // This relies on the listing order staying the same when the content of an existing file
        // is replaced.
        write_bytes(folder + "/" + order.back(), good);
        init();
        char accepted[LAUNCHER_PATH_SIZE];
        EXPECT_EQ(find_acceptable_rom_in_dir(folder.c_str(), accepted), count == 256);
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
}

TEST_F(RomFolderScan, StockImageInDataFolderIsPatchedAndNeverOverwritten)
{
    write_bytes(state_path("game.gbc"), stock);
    write_bytes(state_path("TAMBRO.bps"), patch); // no patch in the asset folder: data folder next
    // An old time stamp shows whether the file is written again.
    struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    // The path is absolute, so AT_FDCWD has no effect on it. The times are access and modification
    // time, in that order, and only the second is checked below.
    ASSERT_EQ(utimensat(AT_FDCWD, state_path("game.gbc").c_str(), old_times, 0), 0);
    init();
    Output o = find_rom();
    const std::string patched = state_path("game.extended.gbc");
    ASSERT_NE(o.result, nullptr) << o.err;
    EXPECT_EQ(std::string(o.result), patched);
    EXPECT_EQ(o.out, "[Launcher] applied enhancement patch -> " + patched + "\n[Launcher] ROM: " + patched +
                         " (found beside the program)\n");
    EXPECT_EQ(read_bytes(patched), good);
    struct stat st;
    ASSERT_EQ(stat(state_path("game.gbc").c_str(), &st), 0);
    // The stock copy that patching leaves in the data folder would have this file's own path. The
    // old time and the unchanged bytes show that it is not written over itself.
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(read_bytes(state_path("game.gbc")), stock);

    // A later start finds the patched image first and accepts it by its digest alone.
    unlink(state_path("rom.cfg").c_str());
    init();
    Output again = find_rom();
    ASSERT_NE(again.result, nullptr);
    // The scan meets "game.extended.gbc" before "game.gbc", because the names first differ at 'e'
    // against 'g'. The patched image is therefore accepted before the stock image could be patched
    // again, and the output has no patch line.
    EXPECT_EQ(std::string(again.result), patched);
    EXPECT_EQ(again.out, "[Launcher] ROM: " + patched + " (found beside the program)\n");
}

// ---- Unattended launches and the file dialog ----

using RomUnattended = ProvisionTest;

// Each of the three variables is tested with "1" and with another value. "true", "yes" and an
// empty text do not count as set, so the dialog still opens for them.
TEST_F(RomUnattended, NoDialogWhenAFlagIsExactlyOne)
{
    struct Case {
        const char* name;
        const char* value;
        bool unattended;
    } cases[] = {{"TRAVOK_HEADLESS", "1", true},  {"TRAVOK_NO_LAUNCHER", "1", true},
                 {"TRAVOK_BENCHMARK", "1", true}, {"TRAVOK_HEADLESS", "true", false},
                 {"TRAVOK_NO_LAUNCHER", "yes", false}, {"TRAVOK_BENCHMARK", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        setenv(c.name, c.value, 1);
        // Clears the count of dialog calls from the case before. No answers are queued, so a
        // dialog that does open is cancelled.
        g_fake = FakeDialogs();
        init();
        Output o = find_rom();
        // Removed before the checks, so that the next case runs with its own variable alone.
        unsetenv(c.name);
        EXPECT_EQ(o.result, nullptr);
        EXPECT_EQ(g_fake.dialog_calls, c.unattended ? 0 : 1);
        EXPECT_EQ(o.err, c.unattended ? "[Launcher] Unattended launch requires a matching TRAVOK_ROM_PATH or rom.cfg\n"
                                      : "");
    }
}

using RomFileDialog = ProvisionTest;

TEST_F(RomFileDialog, AsksAgainUntilAnImageIsAccepted)
{
    write_bytes(other_path("wrong.gbc"), wrong);
    write_bytes(other_path("right.gbc"), good);
    // The answers are used in order, one for each dialog: the first file is refused with a box,
    // and the second ends the search.
    g_fake.answers = {other_path("wrong.gbc"), other_path("right.gbc")};
    init();
    Output o = find_rom();
    ASSERT_NE(o.result, nullptr);
    EXPECT_EQ(std::string(o.result), other_path("right.gbc"));
    EXPECT_EQ(g_fake.dialog_calls, 2);
    EXPECT_EQ(g_fake.dialog_title, "Select Game Boy ROM");
    ASSERT_EQ(g_fake.box_titles.size(), 1u);
    EXPECT_EQ(g_fake.box_titles[0], "Wrong ROM");
    EXPECT_EQ(g_fake.box_texts[0], kWrongRomText);
    // A file picked in the dialog is reported without a source in brackets, unlike "(selected)",
    // "(cached)" and "(found beside the program)".
    EXPECT_EQ(o.out, "[Launcher] ROM: " + other_path("right.gbc") + "\n");
    EXPECT_EQ(read_text(state_path("rom.cfg")), other_path("right.gbc") + "\n");
}

TEST_F(RomFileDialog, CancellingGivesNoRom)
{
    // No answers are queued, and the fake dialog reports this as a cancel. A cancel ends the
    // search after one dialog and must not create rom.cfg.
    init();
    Output o = find_rom();
    EXPECT_EQ(o.result, nullptr);
    EXPECT_EQ(g_fake.dialog_calls, 1);
    EXPECT_FALSE(exists(state_path("rom.cfg")));
}

// A patch whose result has the wrong digest: a box only where the user chose the file.
TEST_F(RomFileDialog, BadPatchResultIsABoxOnlyOnTheInteractivePath)
{
    // The patch fits the stock image and applies without error, but yields the bytes of the wrong
    // image. So the failure comes from the digest check after patching, not from the patch itself.
    Bytes bad_patch = bps_make_literal(stock, wrong);
    write_bytes(asset_path("TAMBRO.bps"), bad_patch);
    write_bytes(other_path("stock.gbc"), stock);
    const std::string line = "[Launcher] patched ROM does not match expected build\n";

    // There is only one answer. Once that file has been refused, no second choice follows and the
    // search ends without a ROM.
    g_fake.answers = {other_path("stock.gbc")};
    init();
    Output interactive = find_rom();
    EXPECT_EQ(interactive.result, nullptr);
    EXPECT_EQ(interactive.err, line);
    ASSERT_EQ(g_fake.box_titles.size(), 1u);
    EXPECT_EQ(g_fake.box_titles[0], "Wrong ROM");

    // Replaces the recorded boxes and the queued answers, so that the second half starts with
    // none.
    g_fake = FakeDialogs();
    setenv("TRAVOK_ROM_PATH", other_path("stock.gbc").c_str(), 1);
    init();
    Output automatic = find_rom();
    EXPECT_EQ(automatic.result, nullptr);
    // The patch step reports first, then the source adds its own line. On the interactive path
    // above only the first line appears.
    EXPECT_EQ(automatic.err, line + missing_line(other_path("stock.gbc")));
    EXPECT_TRUE(g_fake.box_titles.empty());
    // A result with the wrong digest must not be left in the data folder, where later scans would
    // come across it.
    EXPECT_FALSE(exists(state_path("stock.extended.gbc")));
}

// ---- Verifying ----

using RomVerify = ProvisionTest;

TEST_F(RomVerify, PatchFailureLines)
{
    write_bytes(other_path("wrong.gbc"), wrong);
    write_bytes(asset_path("TAMBRO.bps"), patch);
    init();
    char accepted[LAUNCHER_PATH_SIZE];
    testing::internal::CaptureStderr();
    // The image has the wrong digest, so the patch is tried. The patch stores the checksum of the
    // source it was made for, and this image does not have it.
    EXPECT_EQ(verify_rom(other_path("wrong.gbc").c_str(), accepted, sizeof accepted), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Launcher] patch did not apply: source ROM CRC mismatch (wrong ROM for this patch)\n");
    // On failure the output still holds the path that was passed in.
    EXPECT_EQ(std::string(accepted), other_path("wrong.gbc"));
}

TEST_F(RomVerify, UnwritableDataFolderFailsToWrite)
{
    write_bytes(other_path("stock.gbc"), stock);
    write_bytes(asset_path("TAMBRO.bps"), patch);
    // The folder does not exist and is not created for the output file. Unlike a folder without
    // write permission, this also fails when the tests run as root.
    setenv("TRAVOK_STATE_DIR", (root + "no such folder").c_str(), 1);
    init();
    char accepted[LAUNCHER_PATH_SIZE];
    testing::internal::CaptureStderr();
    EXPECT_EQ(verify_rom(other_path("stock.gbc").c_str(), accepted, sizeof accepted), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Launcher] failed to write " + root + "no such folder/stock.extended.gbc\n");
}

TEST_F(RomVerify, PathThatDoesNotFitTheOutputIsRefused)
{
    write_bytes(other_path("x.gbc"), good);
    init();
    // Much smaller than the buffers used elsewhere. The second call below, with the same file and
    // a full-size buffer, succeeds, so the length alone causes the refusal.
    char accepted[16];
    EXPECT_EQ(verify_rom(other_path("x.gbc").c_str(), accepted, sizeof accepted), 0);
    char roomy[LAUNCHER_PATH_SIZE];
    EXPECT_EQ(verify_rom(other_path("x.gbc").c_str(), roomy, sizeof roomy), 1);
}

TEST_F(RomVerify, ChecksumModeWhenTheGameListsChecksums)
{
    write_bytes(other_path("x.gb"), wrong);
    uint32_t crc = bps_crc32(wrong.data(), wrong.size());
    // These are static because the lambdas below have no captures and could not use ordinary local
    // variables. Changing the values later also changes what the lambdas return.
    static uint32_t s_expected;
    static uint32_t s_list[2];
    s_expected = crc;
    init(); // the digest does not matter in checksum mode
    char accepted[LAUNCHER_PATH_SIZE];

    // As soon as the game names a checksum, it replaces the digest. The image is the wrong one for
    // the digest and is accepted all the same.
    g_launcher_expected_crc32 = [] { return s_expected; };
    EXPECT_EQ(verify_rom(other_path("x.gb").c_str(), accepted, sizeof accepted), 1);

    s_list[0] = 0x12345678;
    // The match stands in the second place, so the whole list has to be searched and not just its
    // first entry.
    s_list[1] = crc;
    g_launcher_valid_crcs = [](int* count) { *count = 2; return (const uint32_t*)s_list; };
    s_expected = 1; // the list wins over the single value
    EXPECT_EQ(verify_rom(other_path("x.gb").c_str(), accepted, sizeof accepted), 1);

    // Now neither list entry equals the checksum, and the single value of 1 does not match either,
    // so the image is refused.
    s_list[1] = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(verify_rom(other_path("x.gb").c_str(), accepted, sizeof accepted), 0);
    char line[128];
    // The checksum is printed with eight upper-case hexadecimal digits, zeros in front included.
    // The line on standard error keeps the blank lines of the box text.
    snprintf(line, sizeof line, "[Launcher] ROM CRC32 mismatch!\n\nGot: %08X\n\nPlease select a valid ROM file.\n", crc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    ASSERT_EQ(g_fake.box_titles.size(), 1u); // not quiet: verify_rom called directly
    EXPECT_EQ(g_fake.box_titles[0], "Wrong ROM");
}

// ---- Folders, settings and loading ----

using RomSettings = ProvisionTest;

TEST_F(RomSettings, FoldersComeFromTheEnvironmentWithASeparator)
{
    // The fixture's folder name ends in a separator. It is cut off here so that the check below
    // proves it is added back.
    std::string bare = state_dir.substr(0, state_dir.size() - 1);
    setenv("TRAVOK_STATE_DIR", bare.c_str(), 1);
    init();
    EXPECT_EQ(std::string(launcher_state_dir()), state_dir);
    EXPECT_EQ(std::string(launcher_asset_dir()), asset_dir);
}

TEST_F(RomSettings, PayloadIsLookedUpInTheAssetFolderFirst)
{
    init();
    char path[LAUNCHER_PAYLOAD_PATH_SIZE];
    resolve_payload_file("TAMBRO.bps", path, sizeof path);
    EXPECT_EQ(std::string(path), state_path("TAMBRO.bps")); // in neither: the data folder's
    // No init() follows, so the lookup has to test for the file at each call and not remember its
    // earlier answer.
    write_bytes(asset_path("TAMBRO.bps"), patch);
    resolve_payload_file("TAMBRO.bps", path, sizeof path);
    EXPECT_EQ(std::string(path), asset_path("TAMBRO.bps"));
    unlink(asset_path("TAMBRO.bps").c_str());
    // Both folders are now the same and the file is gone from them, so the first place and the
    // fallback give one path.
    setenv("TRAVOK_STATE_DIR", asset_dir.c_str(), 1);
    init();
    resolve_payload_file("TAMBRO.bps", path, sizeof path);
    EXPECT_EQ(std::string(path), asset_path("TAMBRO.bps")); // same folders
}

TEST_F(RomSettings, ExpectedDigestKeepsSixtyFourCharacters)
{
    write_bytes(other_path("x.gbc"), good);
    init();
    // Set after init(), so that this text is the one in force. The digest has 64 hexadecimal
    // digits. The four extra characters must be dropped, or no image would match.
    launcher_set_expected_sha256((good_sha + "ffff").c_str());
    char accepted[LAUNCHER_PATH_SIZE];
    EXPECT_EQ(verify_rom(other_path("x.gbc").c_str(), accepted, sizeof accepted), 1);
}

TEST_F(RomSettings, LoadRomReadsTheWholeFile)
{
    init();
    write_bytes(other_path("x.gbc"), good);
    write_bytes(other_path("empty.gbc"), {});
    size_t size = 1;
    uint8_t* data = launcher_load_rom(other_path("x.gbc").c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), good);
    free(data);
    // An empty file is not an error: the pointer is not null although the size is 0, and it has to
    // be freed like any other. Callers must therefore test the pointer to detect failure, not the
    // size.
    data = launcher_load_rom(other_path("empty.gbc").c_str(), &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    free(data);

    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_load_rom(other_path("gone.gbc").c_str(), &size), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Launcher] Cannot open ROM: " + other_path("gone.gbc") + "\n");

    // One zero byte over the limit. The file opens, so the refusal is the line for a ROM that does
    // not match, not "Cannot open ROM".
    Bytes big(LAUNCHER_MAX_ROM_SIZE + 1);
    write_bytes(other_path("big.gbc"), big);
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_load_rom(other_path("big.gbc").c_str(), &size), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), missing_line(other_path("big.gbc")));
}

// What can sit at a ROM path in place of an image. None of them may block the start-up or be
// read without end: each is refused at once with the source's one line.
struct SpecialFile {
    const char* what;
    // Creates the object at the path and returns whether that worked. The path must be free, since
    // mkfifo, mkdir and symlink all fail on an existing name.
    bool (*make)(const std::string& path);
};

// Each kind goes wrong in its own way when treated as a file: opening a FIFO for reading waits for
// a writer, /dev/zero has no end, /dev/null looks like an empty file, and a folder can be opened
// but not read as one.
const SpecialFile kSpecialFiles[] = {
    {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    {"link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"device", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }},
};

// Should a call block, SIGALRM ends the test program instead of leaving the run waiting.
struct HangWatchdog {
    HangWatchdog()
    {
        // The default action for SIGALRM is to end the process. Setting it here makes the alarm
        // work even if the signal was ignored or handled before.
        signal(SIGALRM, SIG_DFL);
        alarm(10);
    }
    // Cancels the pending alarm, so that it cannot strike a later test.
    ~HangWatchdog() { alarm(0); }
};

using RomSpecialFiles = ProvisionTest;

TEST_F(RomSpecialFiles, EveryReaderRefusesThemAtOnce)
{
    for (const SpecialFile& f : kSpecialFiles) {
        SCOPED_TRACE(f.what);
        // The distance from the start of the table is the entry's index, which gives each kind a
        // name of its own: special-0.gbc for the FIFO, special-1.gbc for the folder.
        const std::string path = other_path("special-" + std::to_string(&f - kSpecialFiles) + ".gbc");
        ASSERT_TRUE(f.make(path));
        // One limit of ten seconds covers the two searches and the direct load that follow for
        // this kind.
        HangWatchdog watchdog;
        // Without a digest any image is accepted, so in the second round the refusal must come
        // from the kind of file and not from its content.
        for (bool with_digest : {true, false}) {
            setenv("TRAVOK_ROM_PATH", path.c_str(), 1);
            init(with_digest);
            Output o = find_rom();
            EXPECT_EQ(o.result, nullptr);
            EXPECT_EQ(o.err, missing_line(path));
        }
        size_t size = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(launcher_load_rom(path.c_str(), &size), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Launcher] Cannot open ROM: " + path + "\n");
        // The size started at 1, so this shows that a failed load sets it to 0.
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(RomSpecialFiles, RomCfgThatIsNoRegularFileIsPassedOver)
{
    // A path in the variable would decide the search before rom.cfg was read.
    unsetenv("TRAVOK_ROM_PATH");
    write_bytes(state_path("found.gbc"), good);
    for (const SpecialFile& f : kSpecialFiles) {
        SCOPED_TRACE(f.what);
        // Clears what the round before left behind. unlink removes a FIFO or a link, and rmdir
        // removes the folder. The call that does not fit fails without effect, so its result is
        // not checked.
        unlink(state_path("rom.cfg").c_str());
        rmdir(state_path("rom.cfg").c_str());
        ASSERT_TRUE(f.make(state_path("rom.cfg")));
        init();
        HangWatchdog watchdog;
        Output o = find_rom();
        ASSERT_NE(o.result, nullptr);
        EXPECT_EQ(std::string(o.result), state_path("found.gbc"));
        // The scan's result is not written through a link or into a folder, FIFO or device.
        struct stat st = {};
        // lstat looks at the entry itself. stat would follow a link and describe the device behind
        // it, so a link replaced by something else could go unnoticed.
        ASSERT_EQ(lstat(state_path("rom.cfg").c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

} // namespace
