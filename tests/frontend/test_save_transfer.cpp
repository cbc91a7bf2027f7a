// Checkpoint and battery-save import and export: round trips in a temporary state folder, the
// result codes, the automatic backups before an import, and the menu's path through the
// confirmation and file dialogs with injected answers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/gb_dialogs.h"
#include "frontend/gb_ui_i18n.h"
#include "frontend/save_file_dialog.h"
#include "frontend/save_transfer.h"
#include "host/host_paths.h"
#include "host/platform_state.h"
#include "host_test_support.h"

namespace {

// Lists the names in the backup folder in the order readdir gives them, so a test that cares about
// order has to sort. A folder that does not exist yet gives an empty list, which lets tests use
// the size as the number of backups made.
std::vector<std::string> backups(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir((dir + "/Save Backups").c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    // The length is tested first because the subtraction is unsigned and would wrap around for a
    // text shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives each test a temporary state folder and a machine with cartridge RAM. The code under test
// keeps its status line, restart flag, language, dialogs and folder paths outside the context, so
// these are reset around each test.
class SaveTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TRAVOK_STATE_DIR", dir_.path.c_str(), 1);
        // The remembered folders are dropped after the variable is set, so that the next lookup
        // reads the temporary folder.
        gb_host_paths_forget();
        gb_ui_forget_language();
        quil_reset_for_tests();
        g_save_import_restart = false;
        // These two header bytes give a cartridge with 8192 bytes of RAM, which the battery tests
        // depend on.
        ctx_ = make(0x03, 0x02);
    }
    void TearDown() override
    {
        if (ctx_)
            gb_context_destroy(ctx_);
        // Null brings back the default dialogs. The injected ones answer from s_answers and must
        // not stay in force for another test.
        gb_dialogs_set(nullptr);
        gb_save_file_dialog_set(nullptr);
        g_save_import_restart = false;
        gb_host_paths_forget();
    }
    // A cartridge of the given type and RAM-size bytes.
    GBContext* make(uint8_t type, uint8_t ram)
    {
        TambroCartHeader header = test_rom_header();
        header.type = type;
        header.ram_code = ram;
        std::string rom = build_test_rom({0x18, 0xFE}, {}, header);
        GBConfig config = {};
        config.model = 1;
        config.cgb_supported = 1;
        GBContext* ctx = gb_context_create(&config);
        gb_context_load_rom(ctx, (const u8*)rom.data(), rom.size());
        // This name appears in the files the tests look for: TAMBRO.sav, the suggested
        // TAMBRO.quilsave and the backups that begin with "TAMBRO-before-import-".
        gb_context_set_save_id(ctx, "TAMBRO");
        return ctx;
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

    TempDir dir_{"transfer"};
    GBContext* ctx_ = nullptr;
};

TEST_F(SaveTransfer, CheckpointRoundTripWithNumberedBackups)
{
    ctx_->wram[0x123] = 0x5A;
    ASSERT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_EXPORT_CHECKPOINT, path("a.quilsave").c_str()), 1);
    // The export writes to a temporary name first, and a completed export must not leave that file
    // behind.
    EXPECT_FALSE(file_exists(path("a.quilsave.tmp")));
    // Changes the byte after the export, so that a successful import becomes visible. The first
    // backup records this 0x00, and the second, made before the next import, records 0x5A.
    ctx_->wram[0x123] = 0x00;
    ASSERT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT, path("a.quilsave").c_str()), 1);
    EXPECT_EQ(ctx_->wram[0x123], 0x5A);
    ASSERT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT, path("a.quilsave").c_str()), 1);
    std::vector<std::string> names = backups(dir_.path);
    ASSERT_EQ(names.size(), 2u);
    // The listing has no fixed order, so the names are sorted by their end, from the last hyphen
    // on: "-1.quilsave" comes before "-2.quilsave". This compares text and works for single
    // digits; "-10" would come before "-2".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.rfind('-')) < b.substr(b.rfind('-'));
    });
    EXPECT_EQ(names[0].rfind("TAMBRO-before-import-", 0), 0u) << names[0];
    EXPECT_TRUE(ends_with(names[0], "-1.quilsave")) << names[0];
    EXPECT_TRUE(ends_with(names[1], "-2.quilsave")) << names[1];
    // The first backup holds the moment before the first import, and imports like any checkpoint.
    ctx_->wram[0x123] = 0x11;
    EXPECT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT,
                                 (dir_.path + "/Save Backups/" + names[0]).c_str()),
              1);
    // The byte was 0x11 just before. 0x00 is the value from the first backup, while the exported
    // checkpoint would have brought back 0x5A.
    EXPECT_EQ(ctx_->wram[0x123], 0x00);
}

TEST_F(SaveTransfer, RefusedImportsLeaveTheMachineAlone)
{
    ASSERT_TRUE(write_file(path("empty.quilsave"), ""));
    ASSERT_TRUE(write_file(path("junk.quilsave"), std::string(300, 'x')));
    ASSERT_TRUE(write_file(path("huge.quilsave"), "x"));
    // truncate makes the file longer here. It reaches one byte over the limit without that much
    // data being written.
    ASSERT_EQ(truncate(path("huge.quilsave").c_str(), SAVE_TRANSFER_MAX_FILE + 1), 0);
    ASSERT_TRUE(write_file(path("short.sav"), std::string(100, 'x')));
    ctx_->wram[7] = 0x42;
    // backups_after is the total in the folder and not the number added by the case, so the order
    // of the table matters. It stays 0 until the junk import writes one backup, and the export
    // after it still sees 1.
    struct Case {
        int op;
        std::string file;
        int result;
        size_t backups_after;
    } const cases[] = {
        {SAVE_TRANSFER_IMPORT_CHECKPOINT, "empty.quilsave", -1, 0},
        {SAVE_TRANSFER_IMPORT_CHECKPOINT, "huge.quilsave", -1, 0},
        {SAVE_TRANSFER_IMPORT_CHECKPOINT, "missing.quilsave", -1, 0},
        {SAVE_TRANSFER_IMPORT_BATTERY, "short.sav", -1, 0},
        {0, "junk.quilsave", -1, 0},
        {5, "junk.quilsave", -1, 0},
        // Rejected by the machine only after the backup was written.
        {SAVE_TRANSFER_IMPORT_CHECKPOINT, "junk.quilsave", -1, 1},
        {SAVE_TRANSFER_EXPORT_CHECKPOINT, "no/such/folder/x.quilsave", -2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quil_save_transfer(ctx_, c.op, path(c.file).c_str()), c.result) << c.file;
        EXPECT_EQ(backups(dir_.path).size(), c.backups_after) << c.file;
    }
    // The marker is checked once at the end, so it covers all the refused operations above,
    // including the one that got as far as the machine.
    EXPECT_EQ(ctx_->wram[7], 0x42);
    EXPECT_EQ(quil_save_transfer(nullptr, SAVE_TRANSFER_EXPORT_CHECKPOINT, path("x").c_str()), -1);
    EXPECT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_EXPORT_CHECKPOINT, ""), -1);
    EXPECT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_EXPORT_CHECKPOINT, nullptr), -1);
}

TEST_F(SaveTransfer, BackupFailureStopsTheImport)
{
    ASSERT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_EXPORT_CHECKPOINT, path("a.quilsave").c_str()), 1);
    // A regular file takes the name of the backup folder, so the folder cannot be created. The
    // checkpoint itself is valid, which leaves the backup as the only thing that can fail.
    ASSERT_TRUE(write_file(path("Save Backups"), "a file where the folder should be"));
    ctx_->wram[9] = 0x77;
    EXPECT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT, path("a.quilsave").c_str()), -3);
    EXPECT_EQ(ctx_->wram[9], 0x77);
    EXPECT_STREQ(quil_status_for_result(SAVE_TRANSFER_IMPORT_CHECKPOINT, -3), "Backup failed. Nothing was imported.");
}

TEST_F(SaveTransfer, BatterySaveRoundTripRestartsTheGame)
{
    ASSERT_EQ(ctx_->eram_size, 8192u);
    // The cast keeps the low eight bits, so the values wrap: index 37 gives 259, stored as 3.
    // Neighbouring bytes differ, so shifted data would be noticed.
    for (u64 i = 0; i < ctx_->eram_size; i++)
        ctx_->eram[i] = (u8)(i * 7);
    ASSERT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_EXPORT_BATTERY, path("out.sav").c_str()), 1);
    const std::string exported = read_file(path("out.sav"));
    ASSERT_EQ(exported.size(), 8192u);
    EXPECT_EQ(memcmp(exported.data(), ctx_->eram, 8192), 0);

    std::string incoming(8192, '\0');
    // The values run from 255 down to 5 and repeat every 251 bytes. That length does not divide a
    // power of two, so a block copied 256 bytes off its place would not match.
    for (size_t i = 0; i < incoming.size(); i++)
        incoming[i] = (char)(255 - i % 251);
    ASSERT_TRUE(write_file(path("in.sav"), incoming));
    // Pretends that the game has written to its RAM and a save is pending. The import must clear
    // both fields, since it writes the new content to TAMBRO.sav itself.
    ctx_->eram_dirty = 1;
    ctx_->eram_dirty_frame = 5;
    ASSERT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_IMPORT_BATTERY, path("in.sav").c_str()), 1);
    EXPECT_EQ(memcmp(incoming.data(), ctx_->eram, 8192), 0);
    EXPECT_EQ(read_file(path("TAMBRO.sav")), incoming);
    EXPECT_FALSE(file_exists(path("TAMBRO.sav.tmp")));
    EXPECT_EQ(ctx_->eram_dirty, 0);
    EXPECT_EQ(ctx_->eram_dirty_frame, 0u);
    // A running game may hold old values in its working memory, so a battery import asks for a
    // restart. The status text for result 1 says the same.
    EXPECT_TRUE(g_save_import_restart);
    EXPECT_EQ(backups(dir_.path).size(), 1u);
    EXPECT_STREQ(quil_status_for_result(SAVE_TRANSFER_IMPORT_BATTERY, 1), "Imported. Restarting game.");
}

TEST_F(SaveTransfer, GameWithoutCartridgeRam)
{
    // The machine from SetUp is released first, because ctx_ is overwritten and TearDown frees
    // only the one it points to then.
    gb_context_destroy(ctx_);
    ctx_ = make(0x01, 0x00);
    // The size is one that a cartridge with RAM accepts, so the missing RAM is the reason for the
    // refusal and not the file.
    ASSERT_TRUE(write_file(path("in.sav"), std::string(8192, 'x')));
    EXPECT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_EXPORT_BATTERY, path("out.sav").c_str()), -4);
    EXPECT_EQ(quil_save_transfer(ctx_, SAVE_TRANSFER_IMPORT_BATTERY, path("in.sav").c_str()), -4);
    EXPECT_FALSE(file_exists(path("out.sav")));
    EXPECT_STREQ(quil_status_for_result(SAVE_TRANSFER_EXPORT_BATTERY, -4), "Cannot read or write this file.");
}

// Injected answers for the menu's path.
struct Answers {
    bool yes = false;
    int questions = 0;
    std::string question_title;
    std::string open_path;
    std::string save_path;
    std::string suggested;
} s_answers;

void no_box(GBMessageKind, const char*, const char*) {}
bool answer_question(const char* title, const char*)
{
    s_answers.questions++;
    s_answers.question_title = title;
    return s_answers.yes;
}
bool answer_open(const GBFileDialogRequest*, char* path, size_t size)
{
    // The size counts the closing zero byte, so a path of exactly that length is already too long:
    // a buffer of 64 takes 63 characters. This check is what keeps strcpy inside the buffer. An
    // empty path plays the cancelled dialog.
    if (s_answers.open_path.empty() || s_answers.open_path.size() >= size)
        return false;
    strcpy(path, s_answers.open_path.c_str());
    return true;
}
bool answer_save(const GBSaveFileRequest* request, char* path, size_t size)
{
    // Recorded before the cancel check, so the suggested name can be tested even when no path is
    // given.
    s_answers.suggested = request->suggested_name ? request->suggested_name : "";
    if (s_answers.save_path.empty() || s_answers.save_path.size() >= size)
        return false;
    strcpy(path, s_answers.save_path.c_str());
    return true;
}
const GBDialogs kInjected = {no_box, answer_question, answer_open};

TEST_F(SaveTransfer, MenuPathThroughConfirmationAndDialogs)
{
    s_answers = Answers{};
    gb_dialogs_set(&kInjected);
    gb_save_file_dialog_set(answer_save);

    s_answers.save_path = path("menu.quilsave");
    quil_choose_file(ctx_, SAVE_TRANSFER_EXPORT_CHECKPOINT);
    EXPECT_EQ(s_answers.suggested, "TAMBRO.quilsave");
    // An export replaces nothing in the game, so it goes straight to the file dialog without a
    // question.
    EXPECT_EQ(s_answers.questions, 0);
    EXPECT_STREQ(quil_save_status(), "Save transfer completed.");
    ASSERT_TRUE(file_exists(path("menu.quilsave")));

    // "No" to the question: nothing happens, not even to the status line.
    quil_reset_for_tests();
    s_answers.open_path = path("menu.quilsave");
    quil_choose_file(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT);
    EXPECT_EQ(s_answers.questions, 1);
    EXPECT_STREQ(quil_save_status(), "");
    EXPECT_TRUE(backups(dir_.path).empty());

    // A cancelled file dialog after "Yes" changes nothing either.
    s_answers.yes = true;
    // The question is now answered with yes, and the empty path makes answer_open report a cancel.
    s_answers.open_path.clear();
    quil_choose_file(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT);
    EXPECT_STREQ(quil_save_status(), "");

    s_answers.open_path = path("menu.quilsave");
    quil_choose_file(ctx_, SAVE_TRANSFER_IMPORT_CHECKPOINT);
    EXPECT_STREQ(quil_save_status(), "Save transfer completed.");
    // The declined and the cancelled attempt made no backup, so this one belongs to the import
    // that went through.
    EXPECT_EQ(backups(dir_.path).size(), 1u);
    EXPECT_EQ(s_answers.question_title, "Import save");

    // Two bytes cannot be a save for 8192 bytes of RAM. The file is refused before a backup is
    // made, so the number of backups stays at 1.
    ASSERT_TRUE(write_file(path("bad.sav"), "12"));
    s_answers.open_path = path("bad.sav");
    quil_choose_file(ctx_, SAVE_TRANSFER_IMPORT_BATTERY);
    EXPECT_STREQ(quil_save_status(), "Incompatible or damaged save. Current progress is unchanged.");
    EXPECT_EQ(backups(dir_.path).size(), 1u);

    gb_ui_set_language(1);
    // The file is still the bad one. This call is made only to see the question's title in the
    // other language.
    quil_choose_file(ctx_, SAVE_TRANSFER_IMPORT_BATTERY);
    EXPECT_EQ(s_answers.question_title, "Spielstand importieren");

    // Before a game is registered there is nothing to export.
    s_answers.save_path = path("none.quilsave");
    quil_choose_file(nullptr, SAVE_TRANSFER_EXPORT_CHECKPOINT);
    EXPECT_EQ(s_answers.suggested, "game.quilsave");
    EXPECT_STREQ(quil_save_status(), "Incompatible or damaged save. Current progress is unchanged.");
    EXPECT_FALSE(file_exists(path("none.quilsave")));
}

// With no file dialog to show (no display, or no zenity on PATH), every export and import says
// so in the status line at once, without asking the import question first.
TEST_F(SaveTransfer, NoFilePickerIsReportedInTheStatusLine)
{
    s_answers = Answers{};
    // TearDown does not restore these three variables, so the test keeps them itself, along with
    // whether each was set at all.
    struct Kept {
        const char* name;
        bool set;
        std::string value;
    } kept[] = {{"PATH", false, ""}, {"DISPLAY", false, ""}, {"WAYLAND_DISPLAY", false, ""}};
    for (Kept& k : kept)
        if (const char* v = getenv(k.name)) {
            k.set = true;
            k.value = v;
        }
    const std::string empty_bin = path("bin");
    // The folder stays empty and becomes the whole PATH, so an installed zenity cannot be found.
    ASSERT_EQ(mkdir(empty_bin.c_str(), 0755), 0);
    struct Case {
        const char* what;
        const GBDialogs* table; // null: the desktop dialogs
        const char* display;    // null: unset
    } const cases[] = {
        {"no display", nullptr, nullptr},
        {"a display but no zenity", nullptr, ":99"},
        {"console dialogs", gb_dialogs_console(), ":99"},
    };
    const int operations[] = {SAVE_TRANSFER_EXPORT_CHECKPOINT, SAVE_TRANSFER_IMPORT_CHECKPOINT,
                              SAVE_TRANSFER_EXPORT_BATTERY, SAVE_TRANSFER_IMPORT_BATTERY};
    setenv("PATH", empty_bin.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        gb_dialogs_set(c.table);
        // Null selects the default save dialog, so exports take the real path too and not the
        // injected answer.
        gb_save_file_dialog_set(nullptr);
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        for (int op : operations) {
            SCOPED_TRACE(std::string(c.what) + ", operation " + std::to_string(op));
            // Empties the status line, so the message from the operation before cannot satisfy the
            // check.
            quil_reset_for_tests();
            testing::internal::CaptureStderr();
            quil_choose_file(ctx_, op);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_STREQ(quil_save_status(), "Cannot open the system file picker.");
            // The console answers a question with a line that ends in "-> No", so finding that
            // text would mean the import question had been put.
            EXPECT_EQ(err.find("-> No"), std::string::npos) << err; // no question was asked
            EXPECT_TRUE(backups(dir_.path).empty());
        }
    }
    gb_ui_set_language(1);
    // The status line keeps the English text, and gb_ui_text turns it into the chosen language
    // when it is shown.
    EXPECT_STREQ(gb_ui_text(quil_save_status()), "Die Dateiauswahl des Systems kann nicht geöffnet werden.");
    // The variables are put back at the end of the test body. The checks after the first change
    // are EXPECT, which carries on after a failure; an ASSERT there would return early and leave
    // PATH changed for later tests.
    for (const Kept& k : kept) {
        if (k.set)
            setenv(k.name, k.value.c_str(), 1);
        else
            unsetenv(k.name);
    }
}

} // namespace
