// Unit tests of the launcher's parts.
#include "launch_flow.h"
#include "launch_messages.h"
#include "launch_platform.h"
#include "runtime/gb_sha256.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives the expected digest as text, to compare with what the launcher computes from a file.
std::string hex_of(const std::string& data) {
    // A SHA-256 is 32 bytes, so 64 hex digits plus the terminating null that the return needs to
    // build a string.
    char text[65];
    gb_sha256_hex(data.data(), data.size(), text);
    return text;
}

// Restores one environment variable when it goes out of scope.
class EnvGuard {
public:
    // The old value is copied at once, because a later setenv or unsetenv may invalidate the
    // pointer from getenv. The name is kept as a bare pointer, so it has to outlive the guard; the
    // tests pass literals.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = std::string(v);
    }
    // A variable that was not set is removed again rather than set to an empty string, since the
    // two are different states. The optional keeps them apart.
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const std::string& value) { setenv(name_, value.c_str(), 1); }
    void unset() { unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Makes a fresh folder for one test and deletes it with all its contents at the end of the scope,
// so tests share no files.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "launch_unit_XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable,
        // null-terminated buffer instead of the constant string.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // A constructor cannot use the ASSERT macros, which return from the function. Without a
        // folder the paths built from it would point to the file system root, so the whole program
        // stops.
        if (mkdtemp(buf.data()) == nullptr) std::abort();
        path_ = buf.data();
    }
    ~TempDir() {
        // The overload with an error code reports a failed deletion without throwing, as an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Builds an argument vector as main receives it: a program name, the arguments, then a null
// pointer. The pointers lead into the strings of args, so args must stay alive and unchanged while
// the result is used.
std::vector<const char*> argv_of(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    argv.push_back("Launch");
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return argv;
}

launch::Options parse(const std::vector<std::string>& args) {
    auto argv = argv_of(args);
    // The count leaves out the closing null pointer. For {"--check"} the vector has three entries
    // and argc is 2.
    return launch::parse_options(int(argv.size() - 1), argv.data());
}

}  // namespace

// ---- SHA-256 ----

TEST(LaunchSha256, FileDigestStreamsInChunks) {
    TempDir dir;
    std::string data;
    // Position 0 gives 0, position 1 gives 131 >> 3 = 16, position 2 gives 32, and the cast keeps
    // the low eight bits. The largest product, 199999 * 131, still fits an int.
    for (int i = 0; i < 200000; ++i) data.push_back(char((i * 131) >> 3));
    const std::string path = dir.path() + "/rom.bin";
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before it is hashed. The same form is used for the other test files.
    std::ofstream(path, std::ios::binary) << data;
    std::string hex;
    // The limit equals the file size here, which shows that the limit itself is still allowed.
    ASSERT_TRUE(launch::platform::file_sha256(path, data.size(), hex));
    EXPECT_EQ(hex, hex_of(data));
    EXPECT_FALSE(launch::platform::file_sha256(dir.path() + "/missing.bin", 1 << 20, hex));
    const std::string empty = dir.path() + "/empty.bin";
    std::ofstream(empty, std::ios::binary).close();
    // An empty file under a limit of 0 is a success, not an error, and yields the well-known
    // digest of no bytes.
    ASSERT_TRUE(launch::platform::file_sha256(empty, 0, hex));
    EXPECT_EQ(hex, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Type and size are judged before the first byte is read: a FIFO cannot hang the launcher, a
// link to /dev/zero cannot feed it without end, and a file over the limit is not hashed.
TEST(LaunchSha256, OnlyRegularFilesWithinTheLimitAreHashed) {
    TempDir dir;
    const std::string big = dir.path() + "/big.bin";
    // At 1001 bytes the file is one over the limit of 1000 used in the loop.
    std::ofstream(big, std::ios::binary) << std::string(1001, 'x');
    struct Case {
        const char* what;
        std::string path;
        // Creates the special file, or is null where the path exists already. The lambdas below
        // capture nothing, which is what lets them convert to a plain function pointer.
        bool (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"folder", dir.path(), nullptr},
        {"FIFO", dir.path() + "/fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"link to /dev/zero", dir.path() + "/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
        {"device", "/dev/null", nullptr},
        {"one byte over the limit", big, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make) {
            ASSERT_TRUE(c.make(c.path));
        }
        // The default action of SIGALRM ends the process. An ignored or handled signal would leave
        // a blocked call waiting.
        signal(SIGALRM, SIG_DFL);
        alarm(10);  // should the call block, the test program ends instead of waiting
        // A marker value, to prove that a refused file leaves the output string untouched.
        std::string hex = "unchanged";
        EXPECT_FALSE(launch::platform::file_sha256(c.path, 1000, hex));
        // Cancels the pending alarm, which would otherwise go off during a later step or test.
        alarm(0);
        EXPECT_EQ(hex, "unchanged");
    }
    std::string hex;
    // The same file passes with a limit of 1001, so its refusal in the loop came from the size and
    // nothing else.
    EXPECT_TRUE(launch::platform::file_sha256(big, 1001, hex));
}

// ---- Messages ----

TEST(LaunchMessages, EnglishCatalogue) {
    EXPECT_EQ(launch::message_no_data_folder(), "The user-data folder could not be found.");
    EXPECT_EQ(launch::message_data_folder_not_created("/d"), "The user-data folder could not be created:\n/d");
    const std::string digest(64, 'a');
    EXPECT_EQ(launch::message_rom("/opt/TAMBRO/game.gbc", digest),
              "The required QELD ROM is missing or does not match this port.\n\n"
              "Put the exact ROM at this path:\n/opt/TAMBRO/game.gbc\n\n"
              "Expected SHA-256:\n" + digest);
    EXPECT_EQ(launch::message_game_missing(), "The game executable is missing. Reinstall the application.");
    EXPECT_EQ(launch::message_runtime_missing("libz.so.1"),
              "A runtime dependency is missing: libz.so.1\nReinstall the application.");
    EXPECT_EQ(launch::message_not_started(),
              "The game could not be started. Check your installation and security software.");
    EXPECT_EQ(launch::message_game_failed("/d/Game.log"),
              "The game stopped with an error. Details are saved in:\n/d/Game.log");
}

TEST(LaunchMessages, EmptyDigestSettingIsNamed) {
    // An empty digest would leave nothing below the SHA-256 heading, so the message names the
    // build setting instead. The name must survive translation, too.
    const std::string text = launch::message_rom("/opt/TAMBRO/game.gbc", "");
    EXPECT_NE(text.find("TAMBRO_ROM_SHA256"), std::string::npos);
    EXPECT_NE(launch::to_german(text).find("TAMBRO_ROM_SHA256"), std::string::npos);
    EXPECT_NE(launch::to_german(text).find("(keiner: die Build-Einstellung TAMBRO_ROM_SHA256 ist leer)"), std::string::npos);
}

TEST(LaunchMessages, GermanCatalogue) {
    const std::string digest(64, 'b');
    // Translation works on the finished English text by replacing known phrases. The path is no
    // part of a phrase and passes through unchanged.
    EXPECT_EQ(launch::to_german(launch::message_data_folder_not_created("/d")),
              "Der Benutzerdatenordner konnte nicht erstellt werden:\n/d");
    EXPECT_EQ(launch::to_german(launch::message_rom("/opt/TAMBRO/game.gbc", digest)),
              "Die erforderliche QELD-ROM fehlt oder passt nicht zu diesem Port.\n\n"
              "Lege genau diese ROM unter diesem Pfad ab:\n/opt/TAMBRO/game.gbc\n\n"
              "Erwarteter SHA-256:\n" + digest);
    // The whole text is replaced before "Reinstall the application." is tried, which then finds nothing.
    EXPECT_EQ(launch::to_german(launch::message_game_missing()), "Die Spieldatei fehlt. Installiere die Anwendung erneut.");
    // Two phrases each change; the file name between them stays.
    EXPECT_EQ(launch::to_german(launch::message_runtime_missing("libEGL.so.1")),
              "Eine Laufzeitbibliothek fehlt: libEGL.so.1\nInstalliere die Anwendung erneut.");
    EXPECT_EQ(launch::to_german(launch::message_not_started()),
              "Das Spiel konnte nicht gestartet werden. Pruefe Installation und Sicherheitssoftware.");
    EXPECT_EQ(launch::to_german(launch::message_game_failed("/d/Game.log")),
              "Das Spiel wurde mit einem Fehler beendet. Details stehen hier:\n/d/Game.log");
    // Status 2 has no German text.
    EXPECT_EQ(launch::to_german(launch::message_no_data_folder()), launch::message_no_data_folder());
}

TEST(LaunchMessages, OnlyFirstOccurrenceIsReplaced) {
    // A path that holds a phrase replaced earlier in the text stays English.
    const std::string path = "/x/The user-data folder could not be created:/y";
    // The phrase occurs twice, first as the opening of the message and again inside the path.
    // Replacing just the first occurrence translates the message and keeps the path usable.
    EXPECT_EQ(launch::to_german(launch::message_data_folder_not_created(path)),
              "Der Benutzerdatenordner konnte nicht erstellt werden:\n" + path);
    // The reverse case: the phrase sits in the library name, ahead of the real closing sentence.
    // The name is therefore translated and the closing sentence stays English.
    const std::string lib = "Reinstall the application.";
    EXPECT_EQ(launch::to_german("A runtime dependency is missing: " + lib + "\nReinstall the application."),
              "Eine Laufzeitbibliothek fehlt: Installiere die Anwendung erneut.\nReinstall the application.");
    // Case-sensitive and exact.
    EXPECT_EQ(launch::to_german("expected sha-256:"), "expected sha-256:");
}

TEST(LaunchMessages, StderrLineIsOneLine) {
    // A run of newlines becomes a single space, so the two after "a" do not leave a double gap.
    // One newline is then added at the end.
    EXPECT_EQ(launch::stderr_line("a\n\nb\nc"), "[Launcher] a b c\n");
    EXPECT_EQ(launch::stderr_line("plain"), "[Launcher] plain\n");
}

TEST(LaunchMessages, QuietShowsNothing) {
    launch::set_quiet(true);
    testing::internal::CaptureStderr();
    launch::error("should not appear");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The quiet setting outlives the call, so it is switched back for the tests that expect
    // output.
    launch::set_quiet(false);
}

TEST(LaunchMessages, WithoutDisplayOneLineOnStandardError) {
    // With both variables removed there is no X11 or Wayland display to find, so the message has
    // to go to standard error. The guards put the old values back afterwards.
    EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    display.unset();
    wayland.unset();
    launch::set_quiet(false);
    // The caller passes the English text in both halves of the test; error() does the translation
    // according to this setting.
    launch::set_german(true);
    testing::internal::CaptureStderr();
    launch::error(launch::message_game_missing());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Launcher] Die Spieldatei fehlt. Installiere die Anwendung erneut.\n");
    // Returns to English for the second half and also for the tests that follow.
    launch::set_german(false);
    testing::internal::CaptureStderr();
    launch::error(launch::message_game_missing());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Launcher] The game executable is missing. Reinstall the application.\n");
}

// ---- Options ----

TEST(LaunchOptions, ExactOptions) {
    auto o = parse({});
    EXPECT_FALSE(o.check);
    EXPECT_FALSE(o.open_data);
    // An empty aspect means that no aspect option was given.
    EXPECT_EQ(o.aspect, "");
    o = parse({"--check", "--open-data", "--4-3"});
    EXPECT_TRUE(o.check);
    EXPECT_TRUE(o.open_data);
    EXPECT_EQ(o.aspect, "4:3");
}

TEST(LaunchOptions, LastAspectWins) {
    EXPECT_EQ(parse({"--4-3", "--16-9"}).aspect, "16:9");
    EXPECT_EQ(parse({"--16-9", "--original"}).aspect, "original");
    EXPECT_EQ(parse({"--original", "--check", "--4-3"}).aspect, "4:3");
    // Repeating an option is harmless.
    EXPECT_EQ(parse({"--16-9", "--16-9"}).aspect, "16:9");
}

TEST(LaunchOptions, OtherElementsAreIgnored) {
    // Near misses: other letter case, a single dash, an attached value, extra letters, a leading
    // space, a colon for the dash, no dashes, and an empty argument. Matching has to be exact for
    // all of them to be ignored.
    auto o = parse({"--CHECK", "-check", "--check=1", "--checkx", " --check", "--Open-Data", "-open-data",
                    "--4:3", "--16:9", "--ORIGINAL", "4-3", ""});
    EXPECT_FALSE(o.check);
    EXPECT_FALSE(o.open_data);
    EXPECT_EQ(o.aspect, "");
}

TEST(LaunchOptions, FirstElementIsSkipped) {
    // The option stands in the place of the program name and argc is 1, so there is nothing left
    // to parse.
    const char* argv[] = {"--check", nullptr};
    EXPECT_FALSE(launch::parse_options(1, argv).check);
}

// ---- Language test ----

TEST(LaunchLanguage, Detection) {
    // Passes the length along with the pointer, so that embedded null bytes count as data.
    auto german = [](const std::string& s) { return launch::language_is_german(s.data(), s.size()); };
    EXPECT_TRUE(german("language=de"));
    EXPECT_TRUE(german("[ui]\nlanguage=de\n"));
    EXPECT_TRUE(german("language=deu"));  // further letters after the code
    // The explicit length of 3 keeps the null byte in the string. A search that stopped there
    // would miss the setting starting at offset 3.
    EXPECT_TRUE(german(std::string("x\0y", 3) + "language=de"));  // bytes, not a C string
    EXPECT_FALSE(german("Language=de"));
    EXPECT_FALSE(german("language = de"));
    EXPECT_FALSE(german("language=en"));
    // The text ends one letter short of the code, so a partial match does not count.
    EXPECT_FALSE(german("language=d"));
    EXPECT_FALSE(german(""));
}

// ---- Data folder ----

TEST(LaunchDataFolder, QuilDataDirVerbatim) {
    EnvGuard quil("QUIL_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    // Both fallbacks hold usable values, so the results below show that QUIL_DATA_DIR goes first.
    xdg.set("/xdg");
    home.set("/home/u");
    std::string data;
    quil.set("/some/where/");
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "/some/where/");
    // A relative path is accepted here, while a relative XDG_DATA_HOME is skipped.
    quil.set("relative dir");
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "relative dir");
    // 32767 characters is the longest value accepted; the next test shows that 32768 falls back.
    quil.set(std::string(32767, 'q'));
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, std::string(32767, 'q'));
}

TEST(LaunchDataFolder, EmptyOrTooLongFallsBack) {
    EnvGuard quil("QUIL_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    xdg.set("/xdg");
    std::string data;
    // Set but empty counts the same as not set.
    quil.set("");
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "/xdg/Pelvarn/TAMBRO");
    quil.set(std::string(32768, 'q'));
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "/xdg/Pelvarn/TAMBRO");
}

TEST(LaunchDataFolder, XdgThenHome) {
    EnvGuard quil("QUIL_DATA_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
    quil.unset();
    std::string data;
    xdg.set("/xdg/");
    home.set("/home/u");
    ASSERT_TRUE(launch::settle_data_folder(data));
    // The fixed suffix is appended without tidying, so the trailing slash of the variable gives a
    // double slash.
    EXPECT_EQ(data, "/xdg//Pelvarn/TAMBRO");
    xdg.unset();
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "/home/u/.local/share/Pelvarn/TAMBRO");
    xdg.set("relative");  // ignored, as the XDG rules say
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "/home/u/.local/share/Pelvarn/TAMBRO");
    xdg.set("");
    ASSERT_TRUE(launch::settle_data_folder(data));
    EXPECT_EQ(data, "/home/u/.local/share/Pelvarn/TAMBRO");
    // XDG_DATA_HOME is still empty at this point, so without HOME no source is left and the call
    // reports failure.
    home.unset();
    EXPECT_FALSE(launch::settle_data_folder(data));
    home.set("");
    EXPECT_FALSE(launch::settle_data_folder(data));
}

// ---- Platform layer ----

TEST(LaunchPlatform, CreateFolders) {
    TempDir dir;
    // The doubled and the trailing slash must not produce an empty folder name or an error.
    const std::string deep = dir.path() + "/a/b//c/";
    EXPECT_EQ(launch::platform::create_folders(deep), 0);
    EXPECT_TRUE(fs::is_directory(dir.path() + "/a/b/c"));
    EXPECT_EQ(launch::platform::create_folders(deep), 0);  // exists already
    std::ofstream(dir.path() + "/file").put('x');
    EXPECT_EQ(launch::platform::create_folders(dir.path() + "/file"), 0);  // exists (as a file): success
    // A regular file stands where a parent folder is needed, so this gives a nonzero result,
    // unlike the path that merely exists.
    EXPECT_NE(launch::platform::create_folders(dir.path() + "/file/sub"), 0);
    EXPECT_NE(launch::platform::create_folders(""), 0);
}

TEST(LaunchPlatform, CopyIfAbsent) {
    TempDir dir;
    const std::string src = dir.path() + "/src", dst = dir.path() + "/dst";
    std::ofstream(src) << "new";
    launch::platform::copy_if_absent(src, dst);
    std::ifstream in(dst);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "new");
    // The target now differs from the source, so an overwrite by the second call would show.
    std::ofstream(dst) << "edited";
    launch::platform::copy_if_absent(src, dst);
    std::ifstream in2(dst);
    std::string text2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text2, "edited");
    // With no source, not even an empty target may be left behind.
    launch::platform::copy_if_absent(dir.path() + "/missing", dir.path() + "/dst2");
    EXPECT_FALSE(fs::exists(dir.path() + "/dst2"));
    launch::platform::copy_if_absent(dir.path(), dir.path() + "/dst3");  // a folder as source: no partial copy
    EXPECT_FALSE(fs::exists(dir.path() + "/dst3"));
}

TEST(LaunchPlatform, LibraryCheckByName) {
    // Needs zlib installed on the machine that runs the tests.
    EXPECT_TRUE(launch::platform::library_loadable("libz.so.1"));
    EXPECT_FALSE(launch::platform::library_loadable("liblaunch-test-not-there.so.7"));
}

TEST(LaunchPlatform, DefaultRuntimeLibraryOrder) {
    // Comparing vectors checks the order as well as the names, so reordering the list fails this
    // test.
    EXPECT_EQ(launch::default_runtime_libraries(),
              (std::vector<std::string>{"libSDL2-2.0.so.0", "libGLESv2.so.2", "libEGL.so.1", "libz.so.1",
                                        "libstdc++.so.6", "libgcc_s.so.1"}));
}
