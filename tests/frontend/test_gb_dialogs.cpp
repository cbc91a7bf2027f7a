// The game program's dialogs without a person: console lines, and zenity as the file dialog
// (a stand-in script on PATH plays zenity).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "frontend/gb_dialogs.h"

namespace {

// A pattern list is separated by semicolons here. The zenity test expects each list with spaces
// instead, so "*.gb;*.gbc" arrives as "*.gb *.gbc", and "*.*" arrives as a plain "*", which also
// matches names without a dot.
const GBFileFilter kFilters[] = {{"Game Boy ROMs (*.gb;*.gbc)", "*.gb;*.gbc"}, {"All Files (*.*)", "*.*"}};
// The 2 is the number of entries in kFilters and has to change with it.
const GBFileDialogRequest kRequest = {"Select Game Boy ROM", kFilters, 2};

// Keeps an environment variable's value and puts it back afterwards.
struct SavedEnv {
    std::string name;
    // Tells a variable that was unset from one set to an empty text, so that the destructor can
    // unset it again instead of leaving it empty.
    bool had;
    std::string value;
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv. The members are initialised in the order of their declaration, so had must stay
    // above value, which reads it.
    explicit SavedEnv(const char* n) : name(n), had(getenv(n) != nullptr), value(had ? getenv(n) : "") {}
    ~SavedEnv()
    {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

class Dialogs : public ::testing::Test {
protected:
    // These are built with the fixture, before SetUp changes anything, and put the variables back
    // when the fixture is destroyed, after TearDown.
    SavedEnv display{"DISPLAY"}, wayland{"WAYLAND_DISPLAY"}, path{"PATH"};
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
};

TEST_F(Dialogs, ConsoleBoxIsOneLineOnStandardError)
{
    testing::internal::CaptureStderr();
    // The text holds both a blank line and a single line break. Each run of breaks has to become
    // one space, so "First.\n\nSecond," is expected as "First. Second,".
    gb_dialogs_console()->message_box(GB_MESSAGE_WARNING, "Wrong ROM", "First.\n\nSecond,\nthird.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Dialog] Wrong ROM: First. Second, third.\n");
}

TEST_F(Dialogs, ConsoleQuestionIsAnsweredNo)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_dialogs_console()->question_box("Import", "Replace the save?"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Dialog] Import: Replace the save? -> No\n");
}

TEST_F(Dialogs, WithoutDisplayTheDesktopTableBehavesLikeTheConsole)
{
    ASSERT_FALSE(gb_dialogs_display_available());
    const GBDialogs* desktop = gb_dialogs_desktop();
    // The old content shows that a failed open_file empties the buffer instead of leaving it as it
    // was.
    char chosen[64] = "stale";
    testing::internal::CaptureStderr();
    desktop->message_box(GB_MESSAGE_ERROR, "Title", "Text");
    EXPECT_FALSE(desktop->question_box("Q", "Sure?"));
    EXPECT_FALSE(desktop->open_file(&kRequest, chosen, sizeof chosen));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Dialog] Title: Text\n[Dialog] Q: Sure? -> No\n[Dialog] no dialog available\n");
    EXPECT_STREQ(chosen, "");
}

TEST_F(Dialogs, InjectedTableReplacesTheDesktopOne)
{
    EXPECT_EQ(gb_dialogs(), gb_dialogs_desktop());
    gb_dialogs_set(gb_dialogs_console());
    EXPECT_EQ(gb_dialogs(), gb_dialogs_console());
    // Null takes the injected table out again, and later tests depend on that because the setting
    // outlives this one.
    gb_dialogs_set(nullptr);
    EXPECT_EQ(gb_dialogs(), gb_dialogs_desktop());
}

// A stand-in zenity that records its arguments and answers as told.
class Zenity : public Dialogs {
protected:
    std::string folder;
    void SetUp() override
    {
        // The base class unsets DISPLAY, so it has to run before DISPLAY is given a value below.
        Dialogs::SetUp();
        char pattern[] = "/tmp/tambro_zenity_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // A display has to be named or the desktop table falls back to console lines. The script
        // opens no window, so no server needs to answer at this number.
        setenv("DISPLAY", ":97", 1);
        // The folder goes in front of the old PATH, so the script is found before an installed
        // zenity while ordinary commands stay reachable.
        setenv("PATH", (folder + ":" + path.value).c_str(), 1);
    }
    void TearDown() override
    {
        // PATH is put back before the command runs, because NotInstalledMeansNoDialog leaves it at
        // a folder in which rm would not be found.
        setenv("PATH", path.value.c_str(), 1);
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    // Writes a shell script that stores its arguments one per line in the file args, prints the
    // answer unless it is empty, and exits with the given status. The answer and the folder stand
    // in single quotes in the script, so neither may contain one. A second call replaces the
    // script.
    void install(const std::string& answer, int status)
    {
        std::ofstream script(folder + "/zenity");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << folder << "/args'\n";
        if (!answer.empty())
            script << "printf '%s\\n' '" << answer << "'\n";
        script << "exit " << status << "\n";
        // Closing writes out the buffered text, so the script is complete before it is run.
        script.close();
        chmod((folder + "/zenity").c_str(), 0755);
    }
    std::string args()
    {
        std::ifstream in(folder + "/args");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(Zenity, ChosenFileIsReturned)
{
    install("/roms/My Game.gbc", 0);
    char chosen[64];
    ASSERT_TRUE(gb_dialogs_desktop()->open_file(&kRequest, chosen, sizeof chosen));
    EXPECT_STREQ(chosen, "/roms/My Game.gbc");
    EXPECT_EQ(args(), "--file-selection\n--title=Select Game Boy ROM\n"
                      "--file-filter=Game Boy ROMs (*.gb;*.gbc) | *.gb *.gbc\n"
                      "--file-filter=All Files (*.*) | *\n");
}

TEST_F(Zenity, CancelAndOverlongAnswerGiveNoFile)
{
    // The script prints a path and still exits with 1, so the exit status has to decide and not
    // the output.
    install("/roms/x.gbc", 1);
    char chosen[64];
    EXPECT_FALSE(gb_dialogs_desktop()->open_file(&kRequest, chosen, sizeof chosen));
    install("/roms/a-name-that-does-not-fit.gbc", 0);
    // The answer has 34 characters and cannot fit into 16 bytes. It must be refused whole, not cut
    // to a different path.
    char small[16];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_dialogs_desktop()->open_file(&kRequest, small, sizeof small));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Dialog] chosen path is too long: /roms/a-name-that-does-not-fit.gbc\n");
}

TEST_F(Zenity, NotInstalledMeansNoDialog)
{
    // The display set in SetUp remains, so the missing program is the one reason for the failure.
    setenv("PATH", folder.c_str(), 1); // an empty folder
    char chosen[64];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_dialogs_desktop()->open_file(&kRequest, chosen, sizeof chosen));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Dialog] no dialog available\n");
}

} // namespace
