// End-to-end tests of the launcher: the launcher binary is copied into a
// temporary installation folder (it finds its folder through /proc/self/exe) beside a stand-in game
// program, a shell script named TAMBRO that records its environment, working folder, arguments and
// standard input, writes to its standard output and error and ends with a chosen status
// (STANDIN_EXIT) or signal (STANDIN_SIGNAL). Every run gets an environment built from scratch with
// no DISPLAY or WAYLAND_DISPLAY, so no window or box can open; messages arrive as one line on
// standard error. A stand-in xdg-open, first on PATH, records what it was asked to open.
//
// Most tests run the test variant `launch_testable`, whose expected digest comes from
// TAMBRO_LAUNCHER_TEST_ROM_SHA256; a few run the delivered `Launch` with the build's own setting.
#include "frontend/gb_sha256.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both the ROM file and the expected digest are made from this text through a std::string, so the
// array's terminating zero is in neither and the two agree.
const char kRomText[] = "TAMBRO launcher test cartridge image\n";

std::string sha256_hex_of(const std::string& data) {
    // 64 hexadecimal digits and the terminating zero.
    char text[65];
    gb_sha256_hex(data.data(), data.size(), text);
    return text;
}

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
// Tests that must tell the two apart ask fs::exists as well.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The inner block closes the stream, so the whole text is on disk before the mode is set. The
// explicit chmod makes the mode independent of the umask and also applies it to a file that
// already existed.
void write_file(const std::string& path, const std::string& text, mode_t mode = 0644) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    chmod(path.c_str(), mode);
}

struct Outcome {
    int status = -1;  // exit status; -1 when the launcher did not exit normally
    std::string out;
    std::string err;
};

// Lines of English and German messages as the reporter writes them without a display.
std::string line(const std::string& text) { return "[Launcher] " + text + "\n"; }

class LauncherTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "launch_e2e_XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with
        // its own terminating zero.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        root = fs::canonical(buf.data()).string();
        install = root + "/install";
        home = root + "/home";
        xdg = root + "/xdg";
        rec = root + "/rec";
        bin = root + "/bin";
        for (const auto& d : {install, home, xdg, rec, bin}) fs::create_directories(d);
        // The folder the launcher derives from XDG_DATA_HOME. It is left uncreated here, so that a
        // test which finds it afterwards knows the launcher made it; tests that put files there
        // first create it themselves.
        data = xdg + "/Pelvarn/TAMBRO";
        use_launcher(LAUNCH_TESTABLE_PATH);
        write_file(install + "/game.gbc", kRomText);
        write_standin();
        // Records the argument count and then each argument on its own line. The text goes to a
        // temporary name and is then renamed, so opened(), which waits for the final name to
        // appear, cannot read a half-written record.
        write_file(bin + "/xdg-open",
                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + rec + "/xdg-open.tmp'\n"
                   "mv '" + rec + "/xdg-open.tmp' '" + rec + "/xdg-open'\n",
                   0755);
        env = {
            {"PATH", bin + ":/usr/local/bin:/usr/bin:/bin"},
            {"HOME", home},
            {"XDG_DATA_HOME", xdg},
            {"LANG", "C"},
            {"TAMBRO_LAUNCHER_TEST_ROM_SHA256", sha256_hex_of(kRomText)},
        };
        // Sanitizer settings and the temporary folder are passed on when set, so that an
        // instrumented launcher runs with the same options as the tests.
        for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"})
            if (const char* v = std::getenv(pass)) env[pass] = v;
    }

    void TearDown() override {
        // The error_code form does not throw, so a leftover that cannot be deleted does not fail
        // the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Copies a launcher binary into the installation folder as "Launch".
    void use_launcher(const std::string& built) {
        launcher = install + "/Launch";
        // A real copy is needed: /proc/self/exe resolves links, so a link would make the launcher
        // take the build folder for its installation folder. Overwriting lets a test replace the
        // binary that SetUp put there.
        fs::copy_file(built, launcher, fs::copy_options::overwrite_existing);
        chmod(launcher.c_str(), 0755);
    }

    void write_standin() {
        // /proc/$$/environ holds the environment as handed over at the start, without variables
        // the shell adds or changes itself. For STANDIN_SIGNAL the script signals itself, and the
        // sleep keeps it from reaching the exit line before the signal has taken effect.
        write_file(install + "/TAMBRO",
                   "#!/bin/sh\n"
                   "rec='" + rec + "'\n"
                   "pwd -P > \"$rec/cwd\"\n"
                   "cat /proc/$$/environ > \"$rec/env\"\n"
                   "printf '%s\\n' \"$0\" \"$#\" \"$@\" > \"$rec/args\"\n"
                   "readlink /proc/$$/fd/0 > \"$rec/stdin\"\n"
                   "echo 'standin: to standard output'\n"
                   "echo 'standin: to standard error' >&2\n"
                   "if [ -n \"$STANDIN_SIGNAL\" ]; then kill -s \"$STANDIN_SIGNAL\" $$; sleep 5; fi\n"
                   "exit \"${STANDIN_EXIT:-0}\"\n",
                   0755);
    }

    // Selects German for the default data folder only. A test that moves the folder with
    // QUIL_DATA_DIR has to write its own language file there.
    void german() {
        fs::create_directories(data);
        write_file(data + "/ui_language.ini", "[ui]\nlanguage=de\n");
    }

    // Starts the launcher with exactly env and args, waits for it to end and returns its status
    // and output. The output goes to files rather than pipes, so a launcher that writes a lot
    // cannot block on a full pipe while this function is only polling for its end.
    Outcome run(const std::vector<std::string>& args = {}) {
        Outcome outcome;
        const std::string out_path = root + "/launcher.out", err_path = root + "/launcher.err";
        std::vector<std::string> env_text;
        for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
        std::vector<char*> envp;
        // The pointers are taken in a second loop, once env_text is complete; adding strings while
        // collecting them could move the earlier ones and leave dangling pointers.
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        // The launcher's path is argv[0], so args holds just the options that follow it.
        std::vector<std::string> arg_text = {launcher};
        arg_text.insert(arg_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : arg_text) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_t pid = fork();
        if (pid == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The child leaves through _exit, which skips the exit handlers and buffered output
            // copied from the test program. Statuses 120, 121 and 122 tell a failed open, chdir or
            // execve apart from the statuses the launcher is tested for.
            if (in < 0 || out < 0 || err < 0) _exit(120);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            // The working folder is deliberately not the installation folder, so a launcher that
            // looked for its files in the current folder would not find them.
            if (chdir(root.c_str()) != 0) _exit(121);
            if (ignore_child_signal) signal(SIGCHLD, SIG_IGN);  // survives execve
            execve(launcher.c_str(), argv.data(), envp.data());
            _exit(122);
        }
        EXPECT_GT(pid, 0);
        if (pid <= 0) return outcome;
        int status = 0;
        // Polling with a deadline turns a hang, for example on a FIFO, into a failed test instead
        // of a test program that stands still.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                // After the kill the child is waited for once more, so that no zombie is left. It
                // ended by a signal, so the returned status stays -1.
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the launcher did not end within 60 seconds";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A launcher ended by a signal has no exit status and leaves the -1 in place. This is
        // separate from a game ended by a signal, which the launcher reports as an ordinary status
        // above 128.
        if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.out = read_file(out_path);
        outcome.err = read_file(err_path);
        return outcome;
    }

    // The record outlives the run that made it. After one successful start this stays true for the
    // rest of the test unless rec is emptied, so a check that the game did not start is meaningful
    // only if no earlier run started it.
    bool game_started() const { return fs::exists(rec + "/args"); }

    // The stand-in's environment as it received it.
    std::map<std::string, std::string> game_env() const {
        std::map<std::string, std::string> result;
        // Entries are separated by zero bytes and split at their first equals sign, so "A=b=c"
        // gives A the value "b=c". A last entry without a closing zero byte is still taken, and an
        // entry without an equals sign is dropped.
        std::string all = read_file(rec + "/env");
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\0', at);
            if (end == std::string::npos) end = all.size();
            std::string item = all.substr(at, end - at);
            size_t eq = item.find('=');
            if (eq != std::string::npos) result[item.substr(0, eq)] = item.substr(eq + 1);
            at = end + 1;
        }
        return result;
    }

    // What the stand-in xdg-open received, waiting for it (the launcher does not wait for it).
    std::optional<std::string> opened() const {
        // The launcher may end before the opener has written its record, so this polls for up to
        // 20 seconds. No value means that nothing was opened in that time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(rec + "/xdg-open")) return read_file(rec + "/xdg-open");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // The status-4 message names the ROM file the launcher reads, beside the launcher.
    std::string rom_message(const std::string& digest) const {
        // The path is built from the install member at the moment of the call. A test that expects
        // another folder in the message can set install for the call and put it back afterwards.
        return "The required QELD ROM is missing or does not match this port. "
               "Put the exact ROM at this path: " + install + "/game.gbc "
               "Expected SHA-256: " + digest;
    }
    std::string rom_message_de(const std::string& digest) const {
        return "Die erforderliche QELD-ROM fehlt oder passt nicht zu diesem Port. "
               "Lege genau diese ROM unter diesem Pfad ab: " + install + "/game.gbc "
               "Erwarteter SHA-256: " + digest;
    }

    std::string root, install, home, xdg, rec, bin, data, launcher;
    // When set, run() starts the launcher with SIGCHLD ignored, a setting that passes through
    // execve.
    bool ignore_child_signal = false;
    std::map<std::string, std::string> env;
};

// ---- Status 0: the game runs ----

TEST_F(LauncherTest, Status0StartsGameWithEnvironmentFolderAndNoArguments) {
    env["SOME_OTHER_VARIABLE"] = "kept as it is";
    Outcome o = run();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    ASSERT_TRUE(game_started());
    EXPECT_EQ(read_file(rec + "/args"), install + "/TAMBRO\n0\n");  // the program's full path, nothing after it
    EXPECT_EQ(read_file(rec + "/cwd"), install + "\n");
    EXPECT_EQ(read_file(rec + "/stdin"), "/dev/null\n");
    auto e = game_env();
    EXPECT_EQ(e["TRAVOK_ROM_PATH"], install + "/game.gbc");
    EXPECT_EQ(e["TRAVOK_STATE_DIR"], data);
    EXPECT_EQ(e["TRAVOK_ASSET_DIR"], install);
    EXPECT_EQ(e["TRAVOK_NO_LAUNCHER"], "1");
    EXPECT_EQ(e["TRAVOK_STRICT_STATIC"], "1");
    // Asked with count, because the [] used for the other variables would insert an empty entry
    // and could not tell an unset variable from an empty one.
    EXPECT_EQ(e.count("QUIL_ASPECT"), 0u);
    EXPECT_EQ(e["SOME_OTHER_VARIABLE"], "kept as it is");
    EXPECT_EQ(e["HOME"], home);
    // SetUp does not create the data folder, so finding it and its cheat folder shows that the
    // launcher made both.
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_directory(data + "/cheats/TAMBRO"));
}

TEST_F(LauncherTest, GameLogReceivesTheGamesOutputAndIsEmptiedEachStart) {
    fs::create_directories(data);
    // The old log is longer than the new one, so a launcher that overwrote it without emptying it
    // would leave a tail behind and fail the exact comparison.
    write_file(data + "/Game.log", std::string(5000, 'o') + "\nold log\n");
    Outcome o = run();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_file(data + "/Game.log"), "standin: to standard output\nstandin: to standard error\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST_F(LauncherTest, LogThatCannotBeCreatedStillStartsGameWithoutRedirection) {
    fs::create_directories(data + "/Game.log");  // a folder where the log file should go
    Outcome o = run();
    EXPECT_EQ(o.status, 0);
    ASSERT_TRUE(game_started());
    // Without the log the game keeps the launcher's own output and error streams, so its lines end
    // up in the files run() captures. The launcher's notice comes first because it is written
    // before the game starts.
    EXPECT_EQ(o.out, "standin: to standard output\n");
    EXPECT_EQ(o.err, line("The game log cannot be written, so the game starts without it: " + data + "/Game.log") +
                         "standin: to standard error\n");
}

// What may sit at the log file's name: the launcher never writes through a link, never waits on
// a FIFO and never empties anything but a regular file; the game starts all the same, and the
// player is told where its output goes instead.
TEST_F(LauncherTest, LogFileOfAnotherKindIsLeftAloneAndTheGameStarts) {
    // Each case places something at the log's name before the run and checks afterwards that it,
    // or the file it points to, was left as it was.
    const std::string log = data + "/Game.log", victim = root + "/victim.txt";
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;
    } cases[] = {
        {"link to a file outside",
         [&] {
             write_file(victim, "keep me\n");
             fs::create_symlink(victim, log);
         },
         [&] { EXPECT_EQ(read_file(victim), "keep me\n"); }},
        {"dangling link", [&] { fs::create_symlink(root + "/made-through-a-link", log); },
         [&] { EXPECT_FALSE(fs::exists(root + "/made-through-a-link")); }},
        {"link to /dev/null", [&] { fs::create_symlink("/dev/null", log); }, [] {}},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0644), 0); }, [&] { EXPECT_TRUE(fs::is_fifo(log)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying rec removes the record of the previous case. Otherwise game_started() would be
        // true even if this case's run started nothing.
        fs::remove_all(rec);
        fs::create_directories(rec);
        fs::create_directories(data);
        std::error_code ec;
        // Removes a link itself and not the file it points to, so the target from an earlier case
        // is still untouched.
        fs::remove(log, ec);
        c.make();
        Outcome o = run();
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(game_started());
        EXPECT_EQ(o.out, "standin: to standard output\n");
        EXPECT_EQ(o.err, line("The game log cannot be written, so the game starts without it: " + log) +
                             "standin: to standard error\n");
        c.check();
    }
    // German, when the language file says so.
    german();
    // The FIFO of the last case is still there, and mkfifo fails on a name that exists.
    fs::remove(log);
    ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
    EXPECT_EQ(run().err, line("Das Spielprotokoll kann nicht geschrieben werden, daher startet das Spiel ohne es: " + log) +
                             "standin: to standard error\n");
}

TEST_F(LauncherTest, DefaultRuntimeLibrariesArePresentOnThisMachine) {
    // No TAMBRO_LAUNCHER_TEST_LIBS: the real list (SDL2, GLESv2, EGL, zlib, libstdc++, libgcc_s).
    Outcome o = run({"--check"});
    EXPECT_EQ(o.status, 0) << "a runtime library of the game program is not installed";
}

// ---- Status 2: no local application-data folder ----

TEST_F(LauncherTest, Status2NoDataFolderAlwaysEnglish) {
    // SetUp does not set QUIL_DATA_DIR, so without these two variables the launcher has nothing
    // left to derive a data folder from.
    env.erase("HOME");
    env.erase("XDG_DATA_HOME");
    Outcome o = run();
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, line("The user-data folder could not be found."));
    EXPECT_FALSE(game_started());

    // A German language file anywhere cannot be read: the data folder is not known yet.
    german();
    env["QUIL_DATA_DIR"] = "";  // empty behaves as unset
    // All three sources are now present but unusable: two are empty and one is relative. The
    // language file exists below the xdg folder, yet the message stays English.
    env["XDG_DATA_HOME"] = "relative/xdg";  // ignored: not absolute
    env["HOME"] = "";
    o = run();
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, line("The user-data folder could not be found."));
}

// ---- Status 3: data or cheat folder not created ----

TEST_F(LauncherTest, Status3DataFolderNotCreatedEnglish) {
    // A regular file in the place of a parent folder makes creation fail for every user. Removed
    // write permission would not stop a test run as root.
    write_file(root + "/blocker", "a file, not a folder");
    env["QUIL_DATA_DIR"] = root + "/blocker/data";
    Outcome o = run();
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, line("The user-data folder could not be created: " + root + "/blocker/data"));
    EXPECT_FALSE(game_started());
}

TEST_F(LauncherTest, Status3CheatFolderNotCreatedGermanNamesDataFolder) {
    german();
    // The data folder exists and its language file can be read, hence the German text. Only
    // cheats/TAMBRO below it cannot be made, and the message still names the data folder.
    write_file(data + "/cheats", "a file where the cheat folder should be");
    Outcome o = run();
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, line("Der Benutzerdatenordner konnte nicht erstellt werden: " + data));
    EXPECT_FALSE(game_started());
}

// ---- Status 4: ROM missing or wrong ----

TEST_F(LauncherTest, Status4WrongRomEnglishShowsExpectedDigestOnly) {
    const std::string wrong = "another cartridge image";
    write_file(install + "/game.gbc", wrong);
    Outcome o = run();
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, line(rom_message(sha256_hex_of(kRomText))));
    // The digest of the file that was found must not appear, only the expected one.
    EXPECT_EQ(o.err.find(sha256_hex_of(wrong)), std::string::npos);
    EXPECT_FALSE(game_started());
}

TEST_F(LauncherTest, Status4MissingRomGerman) {
    german();
    fs::remove(install + "/game.gbc");
    Outcome o = run();
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, line(rom_message_de(sha256_hex_of(kRomText))));
}

TEST_F(LauncherTest, Status4EmptyRomAndRomFolder) {
    write_file(install + "/game.gbc", "");
    EXPECT_EQ(run().status, 4);
    // The empty file has to go first, since a folder cannot take a name that is in use.
    fs::remove(install + "/game.gbc");
    fs::create_directories(install + "/game.gbc");
    EXPECT_EQ(run().status, 4);
    EXPECT_FALSE(game_started());
}

// Something other than a cartridge image at game.gbc ends the run at once with status 4: the
// file's type and size are checked before anything is read, so a FIFO cannot hang the launcher,
// a link to /dev/zero cannot be read without end, and a file over 8 MiB is refused unread even
// when its digest is the expected one.
TEST_F(LauncherTest, Status4SpecialFilesAndOversizedRomsAreRefusedUnread) {
    const std::string rom = install + "/game.gbc";
    // One byte more than 8 MiB, that is 8388609 bytes, the smallest size over the limit.
    std::string oversized(8u * 1024u * 1024u + 1u, '\x5a');
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(rom.c_str(), 0644), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", rom); }},
        {"device", [&] { fs::create_symlink("/dev/null", rom); }},
        {"over 8 MiB with the expected digest", [&] {
             write_file(rom, oversized);
             // The expected digest is set to that of the oversized file, so the size is the only
             // reason left to refuse it. The message check below reads the digest from env for
             // this reason.
             env["TAMBRO_LAUNCHER_TEST_ROM_SHA256"] = sha256_hex_of(oversized);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left. For the links only the link goes, not the device it
        // names.
        fs::remove(rom);
        c.make();
        Outcome o = run();
        EXPECT_EQ(o.status, 4);
        EXPECT_EQ(o.err, line(rom_message(env["TAMBRO_LAUNCHER_TEST_ROM_SHA256"])));
        EXPECT_FALSE(game_started());
    }
}

TEST_F(LauncherTest, Status4EmptyDigestSettingRefusesEveryRomAndNamesTheSetting) {
    env["TAMBRO_LAUNCHER_TEST_ROM_SHA256"] = "";
    Outcome o = run();
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, line(rom_message("(none: the build setting TAMBRO_ROM_SHA256 is empty)")));
    german();
    o = run();
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, line(rom_message_de("(keiner: die Build-Einstellung TAMBRO_ROM_SHA256 ist leer)")));
    EXPECT_FALSE(game_started());
}

// The play script without a digest: the launcher would refuse every cartridge, so the script
// refuses at once with the launcher's own message and status, and installs and builds nothing
// (stand-ins for the tools it would call record any call). As the launcher does, it says nothing
// under --check.
TEST_F(LauncherTest, PlayScriptWithoutADigestRefusesAtOnceWithTheLaunchersMessage) {
    // The script is copied alone into an empty tree, so a build folder found there at the end
    // could only have been made by this script.
    const std::string source = root + "/source";
    fs::create_directories(source + "/scripts");
    fs::copy_file(std::string(TAMBRO_SOURCE_DIR) + "/scripts/run.sh", source + "/scripts/run.sh");
    chmod((source + "/scripts/run.sh").c_str(), 0755);
    for (const char* tool : {"cmake", "apt-get", "dpkg-query", "ninja", "nproc"})
        write_file(bin + "/" + tool, "#!/bin/sh\necho \"$0 $*\" >> '" + rec + "/tools'\n", 0755);
    // run() executes whatever this member names, so the script goes through the same environment,
    // capture and deadline as the launcher.
    launcher = source + "/scripts/run.sh";
    env.erase("TAMBRO_ROM_SHA256");
    Outcome o = run();
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.out, "");
    const std::string install_before = install;
    // The script names the ROM path in the folder it would build the launcher into. install is
    // changed only while the expected message is put together and restored right after.
    install = source + "/build/launcher";
    EXPECT_EQ(o.err, line(rom_message("(none: the build setting TAMBRO_ROM_SHA256 is empty)")));
    install = install_before;
    o = run({"--check"});
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, "");
    // An empty setting has to be refused like an unset one, and an aspect option must not get past
    // the check.
    env["TAMBRO_ROM_SHA256"] = "";
    EXPECT_EQ(run({"--16-9"}).status, 4);
    EXPECT_FALSE(fs::exists(rec + "/tools")) << read_file(rec + "/tools");
    EXPECT_FALSE(fs::exists(source + "/build"));
}

TEST_F(LauncherTest, LargeRomIsHashedAcrossChunks) {
    std::string rom;
    // The index is converted to unsigned, so the product wraps modulo 2^32 instead of overflowing,
    // and its top byte is kept: 0 gives 0, 1 gives 158, 2 gives 60. The bytes vary along the file,
    // so a chunk that was skipped, repeated or swapped would change the digest.
    for (int i = 0; i < 300000; ++i) rom.push_back(char((i * 2654435761u) >> 24));
    write_file(install + "/game.gbc", rom);
    env["TAMBRO_LAUNCHER_TEST_ROM_SHA256"] = sha256_hex_of(rom);
    EXPECT_EQ(run().status, 0);
    EXPECT_TRUE(game_started());
}

// ---- Status 5: game program missing ----

TEST_F(LauncherTest, Status5GameMissingEnglishAndGerman) {
    // The ROM is still the right one, so the run gets past the ROM check and stops at the missing
    // program.
    fs::remove(install + "/TAMBRO");
    Outcome o = run();
    EXPECT_EQ(o.status, 5);
    EXPECT_EQ(o.err, line("The game executable is missing. Reinstall the application."));
    german();
    o = run();
    EXPECT_EQ(o.status, 5);
    EXPECT_EQ(o.err, line("Die Spieldatei fehlt. Installiere die Anwendung erneut."));
}

// ---- Status 6: runtime library missing ----

TEST_F(LauncherTest, Status6FirstMissingLibraryIsNamedEnglishAndGerman) {
    // The list is separated by colons. The first name is present and passes, the second is the
    // first one missing and is named in the message, and the third must not be mentioned.
    env["TAMBRO_LAUNCHER_TEST_LIBS"] = "libz.so.1:liblaunch-missing-first.so.1:liblaunch-missing-second.so.2";
    Outcome o = run();
    EXPECT_EQ(o.status, 6);
    EXPECT_EQ(o.err, line("A runtime dependency is missing: liblaunch-missing-first.so.1 Reinstall the application."));
    german();
    o = run();
    EXPECT_EQ(o.status, 6);
    EXPECT_EQ(o.err, line("Eine Laufzeitbibliothek fehlt: liblaunch-missing-first.so.1 Installiere die Anwendung erneut."));
    EXPECT_FALSE(game_started());
}

// ---- Status 7: game program not started ----

TEST_F(LauncherTest, Status7FolderNamedLikeTheGamePassesStep9ButCannotStart) {
    // A folder satisfies a check that only asks whether the name exists, but it cannot be
    // executed, so the failure shows up at the start itself.
    fs::remove(install + "/TAMBRO");
    fs::create_directories(install + "/TAMBRO");
    Outcome o = run();
    EXPECT_EQ(o.status, 7);
    EXPECT_EQ(o.err, line("The game could not be started. Check your installation and security software."));
}

TEST_F(LauncherTest, Status7NotExecutableGerman) {
    // With no execute bit at all the start is refused even for root.
    chmod((install + "/TAMBRO").c_str(), 0644);
    german();
    Outcome o = run();
    EXPECT_EQ(o.status, 7);
    EXPECT_EQ(o.err, line("Das Spiel konnte nicht gestartet werden. Pruefe Installation und Sicherheitssoftware."));
    EXPECT_FALSE(game_started());
}

// ---- The game's non-zero status ----

TEST_F(LauncherTest, GameStatusPassedOnWithFailedGameMessage) {
    // 3 and 7 are also statuses of the launcher itself, so the number alone does not say who
    // failed; the message does. 255 is the largest status a process can exit with.
    for (int status : {1, 3, 7, 42, 255}) {
        env["STANDIN_EXIT"] = std::to_string(status);
        Outcome o = run();
        EXPECT_EQ(o.status, status);
        EXPECT_EQ(o.err, line("The game stopped with an error. Details are saved in: " + data + "/Game.log"));
        EXPECT_EQ(read_file(data + "/Game.log"), "standin: to standard output\nstandin: to standard error\n");
    }
    german();
    env["STANDIN_EXIT"] = "2";
    Outcome o = run();
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, line("Das Spiel wurde mit einem Fehler beendet. Details stehen hier: " + data + "/Game.log"));
}

TEST_F(LauncherTest, GameKilledBySignalReports128PlusSignal) {
    env["STANDIN_SIGNAL"] = "TERM";
    Outcome o = run();
    // SIGTERM is 15 on Linux, so the launcher ends with 143; SIGKILL is 9 and gives 137.
    EXPECT_EQ(o.status, 128 + SIGTERM);
    EXPECT_EQ(o.err, line("The game stopped with an error. Details are saved in: " + data + "/Game.log"));
    env["STANDIN_SIGNAL"] = "KILL";
    EXPECT_EQ(run().status, 128 + SIGKILL);
}

TEST_F(LauncherTest, GameStatusReadEvenWhenStartedWithChildSignalIgnored) {
    // While SIGCHLD is ignored the kernel discards ended children, and waiting for one fails
    // without a status. The launcher must return the game's 5 even when it inherits that setting.
    ignore_child_signal = true;
    env["STANDIN_EXIT"] = "5";
    EXPECT_EQ(run().status, 5);
}

// ---- --check ----

TEST_F(LauncherTest, CheckIsSilentAndEndsBeforeTheStart) {
    // Defaults are put in place so that the test can see the data folder being seeded even though
    // the game is not started.
    fs::create_directories(install + "/defaults");
    write_file(install + "/defaults/keybinds.ini", "keys\n");
    Outcome o = run({"--check"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(game_started());
    EXPECT_FALSE(fs::exists(data + "/Game.log"));
    EXPECT_EQ(read_file(data + "/keybinds.ini"), "keys\n");  // the data folder is still prepared
    EXPECT_FALSE(fs::exists(rec + "/xdg-open"));
}

TEST_F(LauncherTest, CheckShowsNothingForAnyFailure) {
    // The German language file would give each failure a message if --check did not suppress it.
    // From status 5 on the faults are added without repairing the earlier ones, so the falling
    // statuses also show the order of the checks: data folder, then ROM, then game program.
    german();
    // Status 6
    env["TAMBRO_LAUNCHER_TEST_LIBS"] = "liblaunch-missing.so.1";
    Outcome o = run({"--check"});
    EXPECT_EQ(o.status, 6);
    EXPECT_EQ(o.err, "");
    // The missing library is taken back here; the faults introduced after this point stay.
    env.erase("TAMBRO_LAUNCHER_TEST_LIBS");
    // Status 5
    fs::rename(install + "/TAMBRO", install + "/TAMBRO.away");
    o = run({"--check"});
    EXPECT_EQ(o.status, 5);
    EXPECT_EQ(o.err, "");
    // Status 4
    write_file(install + "/game.gbc", "wrong");
    o = run({"--check"});
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, "");
    // Status 3
    env["QUIL_DATA_DIR"] = install + "/game.gbc/data";
    // game.gbc is a file, so no folder can be created below it. The wrong ROM and the missing
    // program are still there, and status 3 comes before both.
    o = run({"--check"});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, "");
    // Status 2
    env.erase("QUIL_DATA_DIR");
    env.erase("HOME");
    env.erase("XDG_DATA_HOME");
    o = run({"--check"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(game_started());
}

// ---- --open-data ----

TEST_F(LauncherTest, OpenDataPreparesAndOpensTheDataFolderWithoutVerifying) {
    fs::remove(install + "/game.gbc");  // not verified
    fs::create_directories(install + "/defaults");
    write_file(install + "/defaults/runtime_prefs.ini", "prefs\n");
    Outcome o = run({"--open-data"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // The launcher does not wait for the opener, so the record is waited for here instead of being
    // read directly.
    auto what = opened();
    ASSERT_TRUE(what.has_value()) << "xdg-open was not called";
    // One argument, which is the data folder, then the end of the record.
    EXPECT_EQ(*what, "1\n" + data + "\n");
    EXPECT_EQ(read_file(data + "/runtime_prefs.ini"), "prefs\n");
    EXPECT_TRUE(fs::is_directory(data + "/cheats/TAMBRO"));
    EXPECT_FALSE(game_started());
}

TEST_F(LauncherTest, CheckWithOpenDataOpensAndEndsWith0Silently) {
    // The wrong ROM would give status 4 under --check alone, so status 0 shows that --open-data is
    // handled before the ROM is verified.
    write_file(install + "/game.gbc", "wrong, but not verified");
    Outcome o = run({"--check", "--open-data"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    auto what = opened();
    ASSERT_TRUE(what.has_value());
    EXPECT_EQ(*what, "1\n" + data + "\n");
    EXPECT_FALSE(game_started());
}

TEST_F(LauncherTest, OpenDataWithoutXdgOpenStillEndsWith0) {
    fs::remove(bin + "/xdg-open");
    env["PATH"] = bin;
    Outcome o = run({"--open-data"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
}

// ---- Aspect options ----

TEST_F(LauncherTest, AspectOptionsLastWins) {
    // Each row gives the options in order and the value the game must receive. The last row has an
    // unknown option in the middle, which must neither end the search nor count as the last
    // choice.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--4-3"}, "4:3"},
        {{"--4-3", "--16-9"}, "16:9"},
        {{"--16-9", "--original"}, "original"},
        {{"--original", "--bogus", "--4-3"}, "4:3"},
    };
    for (const auto& [args, aspect] : cases) {
        Outcome o = run(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(game_env()["QUIL_ASPECT"], aspect) << args.back();
    }
}

TEST_F(LauncherTest, InheritedAspectStaysWithoutOptionAndIsReplacedWithOne) {
    // A value already in the environment is passed on as it is, even one that no option could
    // produce; an option replaces it.
    env["QUIL_ASPECT"] = "inherited";
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(game_env()["QUIL_ASPECT"], "inherited");
    EXPECT_EQ(run({"--16-9"}).status, 0);
    EXPECT_EQ(game_env()["QUIL_ASPECT"], "16:9");
}

TEST_F(LauncherTest, OtherElementsAreIgnoredAndTheGameStarts) {
    // Near misses of the real options: other capitals, one dash, an added value, a longer name and
    // a colon for the dash. Were one of them taken for --check or --open-data, the game would not
    // start.
    Outcome o = run({"--CHECK", "-check", "--check=1", "--open-data-now", "--4:3", "-16-9", "--Original", "game.gbc"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(game_started());
    EXPECT_EQ(read_file(rec + "/args"), install + "/TAMBRO\n0\n");
    EXPECT_EQ(game_env().count("QUIL_ASPECT"), 0u);
    EXPECT_FALSE(fs::exists(rec + "/xdg-open"));
}

// ---- Seeding ----

TEST_F(LauncherTest, DefaultsAreCopiedWithoutOverwriting) {
    fs::create_directories(install + "/defaults");
    write_file(install + "/defaults/runtime_prefs.ini", "default prefs\n");
    write_file(install + "/defaults/keybinds.ini", "default keys\n");
    write_file(install + "/defaults/spiel.cht", "default cheats\n");
    fs::create_directories(data);
    // One of the three files already exists in the data folder. It must keep the user's text while
    // the other two are filled in, the cheat file in the cheats/TAMBRO folder.
    write_file(data + "/keybinds.ini", "user keys\n");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(read_file(data + "/runtime_prefs.ini"), "default prefs\n");
    EXPECT_EQ(read_file(data + "/keybinds.ini"), "user keys\n");
    EXPECT_EQ(read_file(data + "/cheats/TAMBRO/spiel.cht"), "default cheats\n");

    // The user's edits survive later runs.
    write_file(data + "/runtime_prefs.ini", "user prefs\n");
    write_file(data + "/cheats/TAMBRO/spiel.cht", "user cheats\n");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(read_file(data + "/runtime_prefs.ini"), "user prefs\n");
    EXPECT_EQ(read_file(data + "/keybinds.ini"), "user keys\n");
    EXPECT_EQ(read_file(data + "/cheats/TAMBRO/spiel.cht"), "user cheats\n");
}

TEST_F(LauncherTest, MissingDefaultsChangeNothingElse) {
    // SetUp creates no defaults folder, so nothing can be copied; the run must go on without an
    // error and without creating empty files.
    Outcome o = run();
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(game_started());
    EXPECT_FALSE(fs::exists(data + "/runtime_prefs.ini"));
    EXPECT_FALSE(fs::exists(data + "/cheats/TAMBRO/spiel.cht"));
}

// ---- Data folder ----

TEST_F(LauncherTest, QuilDataDirOverridesTheDataFolder) {
    // The space in the name shows that the path travels whole through the environment, the log and
    // the message.
    const std::string custom = root + "/custom data";
    env["QUIL_DATA_DIR"] = custom;
    // A non-zero status is chosen because the message that names the log path appears only when
    // the game fails.
    env["STANDIN_EXIT"] = "9";
    Outcome o = run();
    EXPECT_EQ(o.status, 9);
    EXPECT_EQ(game_env()["TRAVOK_STATE_DIR"], custom);
    EXPECT_TRUE(fs::is_directory(custom + "/cheats/TAMBRO"));
    EXPECT_EQ(read_file(custom + "/Game.log"), "standin: to standard output\nstandin: to standard error\n");
    EXPECT_EQ(o.err, line("The game stopped with an error. Details are saved in: " + custom + "/Game.log"));
    // The default data folder must not be created beside the custom one.
    EXPECT_FALSE(fs::exists(xdg + "/Pelvarn"));
}

TEST_F(LauncherTest, QuilDataDirWithTrailingSeparatorIsUsedVerbatim) {
    const std::string custom = root + "/custom/";
    env["QUIL_DATA_DIR"] = custom;
    env["STANDIN_EXIT"] = "1";
    Outcome o = run();
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(game_env()["TRAVOK_STATE_DIR"], custom);
    // The game receives the path with its trailing separator, but the message joins the log name
    // with one separator rather than two.
    EXPECT_EQ(o.err, line("The game stopped with an error. Details are saved in: " + custom + "/Game.log"));
    EXPECT_TRUE(fs::exists(root + "/custom/Game.log"));
}

TEST_F(LauncherTest, QuilDataDirGermanLanguageFile) {
    const std::string custom = root + "/other";
    fs::create_directories(custom);
    // No section line and no line end are needed, and "deutsch" counts because it begins with
    // "de". The file lies in the folder named by QUIL_DATA_DIR, so the language follows that
    // setting.
    write_file(custom + "/ui_language.ini", "language=deutsch");
    env["QUIL_DATA_DIR"] = custom;
    fs::remove(install + "/TAMBRO");
    EXPECT_EQ(run().err, line("Die Spieldatei fehlt. Installiere die Anwendung erneut."));
}

TEST_F(LauncherTest, EmptyOrTooLongQuilDataDirFallsBack) {
    env["QUIL_DATA_DIR"] = "";
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(game_env()["TRAVOK_STATE_DIR"], data);
    // A value beyond the length limit is treated like an empty one: the run succeeds with the
    // default folder instead of failing with status 3.
    env["QUIL_DATA_DIR"] = root + "/" + std::string(32768, 'q');
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(game_env()["TRAVOK_STATE_DIR"], data);
}

TEST_F(LauncherTest, HomeFallbackWithoutXdgDataHome) {
    env.erase("XDG_DATA_HOME");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(game_env()["TRAVOK_STATE_DIR"], home + "/.local/share/Pelvarn/TAMBRO");
    EXPECT_TRUE(fs::is_directory(home + "/.local/share/Pelvarn/TAMBRO/cheats/TAMBRO"));
}

// ---- Language file edge cases ----

TEST_F(LauncherTest, LanguageFileEdgeCases) {
    // With the program missing, each run ends in a message whose language shows how the file was
    // read.
    fs::remove(install + "/TAMBRO");
    fs::create_directories(data);
    const std::string en = line("The game executable is missing. Reinstall the application.");
    const std::string de = line("Die Spieldatei fehlt. Installiere die Anwendung erneut.");
    // "language=de" has 11 characters: after 116 others it ends with the 127th and is found, after
    // 117 it would need the 128th and is not. The leading characters also show that the entry need
    // not start a line. Capitals and spaces around the equals sign are not accepted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(116, '#') + "language=de", de},  // ends at byte 127
        {std::string(117, '#') + "language=de", en},  // needs byte 128
        {"Language=de", en},
        {"language = de", en},
        {"language=en", en},
    };
    for (const auto& [text, expected] : cases) {
        write_file(data + "/ui_language.ini", text);
        EXPECT_EQ(run().err, expected) << text;
    }
}

TEST_F(LauncherTest, LanguageFifoDoesNotBlock) {
    fs::create_directories(data);
    // An ordinary open for reading would wait for a writer that does not exist. The launcher must
    // go on in English instead, and run() fails the test if it hangs.
    ASSERT_EQ(mkfifo((data + "/ui_language.ini").c_str(), 0644), 0);
    fs::remove(install + "/TAMBRO");
    EXPECT_EQ(run().err, line("The game executable is missing. Reinstall the application."));
}

// ---- Message boxes ----

TEST_F(LauncherTest, DisplayWithoutServerFallsBackToOneLine) {
    // A display name with no server behind it: SDL is loaded and fails to show the box, so the text
    // still comes as one line and the status is unchanged. No window can appear.
    env["DISPLAY"] = ":97531";
    env["XDG_RUNTIME_DIR"] = root;  // no Wayland socket there
    env["SDL_VIDEODRIVER"] = "x11";
    fs::remove(install + "/TAMBRO");
    Outcome o = run();
    EXPECT_EQ(o.status, 5);
    // Searched for rather than compared whole, since the libraries loaded for the box may write
    // lines of their own to standard error.
    EXPECT_NE(o.err.find(line("The game executable is missing. Reinstall the application.")), std::string::npos) << o.err;
}

// ---- The delivered Launch, with the build's own digest setting ----

TEST_F(LauncherTest, DeliveredLauncherRefusesAnotherRom) {
    use_launcher(LAUNCH_PATH);
    // The delivered program has no test hooks: the digest of this ROM in the environment is ignored.
    ASSERT_EQ(env["TAMBRO_LAUNCHER_TEST_ROM_SHA256"], sha256_hex_of(kRomText));
    const std::string build_digest = LAUNCH_BUILD_DIGEST;
    // The expected text depends on how this build was configured: without a digest the message
    // shows the notice about the empty setting. The small test ROM is refused in both cases.
    const std::string shown = build_digest.empty() ? "(none: the build setting TAMBRO_ROM_SHA256 is empty)" : build_digest;
    Outcome o = run();
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, line(rom_message(shown)));
    o = run({"--check"});
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(game_started());
}

TEST_F(LauncherTest, DeliveredLauncherOpensTheDataFolder) {
    use_launcher(LAUNCH_PATH);
    // --open-data does not verify the ROM, so the delivered program can be tested beside a ROM it
    // would refuse to start.
    env["QUIL_DATA_DIR"] = root + "/delivered";
    Outcome o = run({"--open-data"});
    EXPECT_EQ(o.status, 0);
    auto what = opened();
    ASSERT_TRUE(what.has_value());
    EXPECT_EQ(*what, "1\n" + root + "/delivered\n");
    EXPECT_TRUE(fs::is_directory(root + "/delivered/cheats/TAMBRO"));
}

}  // namespace
