// The whole game program on the synthetic cartridge, in a window under Xvfb and in strict mode
// (a dispatch fallback ends the program): started through the launcher as a player starts it, it
// reaches the start screen; driven by the input script, it walks the screens of the road. The
// test watches the game through the program's debug server: the game state byte hFF9B, the frame
// counter, the fallback counters, and the presented frame, which it keeps as a PNG of each screen
// in the test's "screens" folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include "host_test_support.h"
#include "tests/game/whole/whole_script.h"

namespace {

namespace fs = std::filesystem;

const std::string kTambro = WHOLE_TAMBRO_EXE;
const std::string kLaunch = WHOLE_LAUNCH_EXE;
const std::string kRom = WHOLE_CART_ROM;
const std::string kScreens = WHOLE_SCREENS_DIR;

// Game states (hFF9B) of the screens the walk passes.
constexpr int kStateStartScreen = 0x01;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A port nobody listens on now: bound once by the kernel's choice, then released for the child.
int free_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, (sockaddr*)&a, sizeof a) == 0 && getsockname(fd, (sockaddr*)&a, &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// The text of a JSON member (string or number) in a reply line, or "".
std::string member(const std::string& line, const std::string& key)
{
    const std::string tag = "\"" + key + "\":";
    size_t at = line.find(tag);
    if (at == std::string::npos)
        return "";
    at += tag.size();
    if (at < line.size() && line[at] == '"') {
        const size_t end = line.find('"', at + 1);
        return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
    }
    size_t end = at;
    while (end < line.size() && line[end] != ',' && line[end] != '}')
        end++;
    return line.substr(at, end - at);
}

// The program under test: started in the background with its debug server on a port of its
// own; requests are JSON lines, each answered by a line with the same id (event lines between
// them are skipped).
class Program {
public:
    ~Program() { stop(); }

    bool start(const std::vector<std::string>& argv, std::vector<std::string> env, const std::string& dir)
    {
        dir_ = dir;
        port_ = free_port();
        env.push_back("TRAVOK_DEBUG_PORT=" + std::to_string(port_));
        pid_ = start_process(argv, env, dir, dir + "/out.txt", dir + "/err.txt");
        return pid_ > 0 && port_ > 0;
    }

    // Connects once the program listens; false when it ended first or never listened.
    bool connect_debug(int timeout_seconds)
    {
        const time_t deadline = time(nullptr) + timeout_seconds;
        while (time(nullptr) <= deadline && running()) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_port = htons((uint16_t)port_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, (sockaddr*)&a, sizeof a) == 0) {
                fd_ = fd;
                timeval tv = {5, 0};
                setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                return true;
            }
            close(fd);
            usleep(50000);
        }
        return false;
    }

    // Sends {"id":N,"cmd":...,<args>} and returns the reply line, or "" when none came.
    std::string request(const std::string& cmd, const std::string& args = "")
    {
        if (fd_ < 0)
            return "";
        const int id = ++id_;
        const std::string line =
            "{\"id\":" + std::to_string(id) + ",\"cmd\":\"" + cmd + "\"" + (args.empty() ? "" : "," + args) + "}\n";
        if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != (ssize_t)line.size())
            return "";
        const std::string want = "{\"id\":" + std::to_string(id) + ",";
        for (;;) {
            const size_t lf = buffer_.find('\n');
            if (lf != std::string::npos) {
                std::string reply = buffer_.substr(0, lf);
                buffer_.erase(0, lf + 1);
                if (reply.compare(0, want.size(), want) == 0)
                    return reply;
                continue;
            }
            char chunk[65536];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return "";
            buffer_.append(chunk, (size_t)n);
        }
    }

    // A byte of the machine's address space, or -1.
    int read_byte(uint16_t addr)
    {
        char a[16];
        snprintf(a, sizeof a, "0x%04X", addr);
        const std::string hex = member(request("read_mem", std::string("\"addr\":\"") + a + "\",\"len\":1"), "hex");
        return hex.size() == 2 ? (int)strtol(hex.c_str(), nullptr, 16) : -1;
    }

    long long frame() { return atoll(member(request("ping"), "frame").c_str()); }

    // Waits until the game state has held `state` with the LCD on over `frames` frames; false when
    // the program ends first or the guard runs out (a failure, whatever the machine's speed).
    bool wait_for_screen(int state, int frames, std::string* seen)
    {
        const time_t guard = time(nullptr) + 150;
        long long since = -1;
        while (running() && time(nullptr) <= guard) {
            const int s = read_byte(0xFF9B), lcdc = read_byte(0xFF40);
            const long long f = frame();
            if (s != last_) {
                char step[48];
                snprintf(step, sizeof step, "%s%02X@%lld", seen->empty() ? "" : " ", s & 0xFF, f);
                *seen += step;
                last_ = s;
            }
            if (s == state && lcdc >= 0 && (lcdc & 0x80)) {
                if (since < 0)
                    since = f;
                if (f - since >= frames)
                    return true;
            } else {
                since = -1;
            }
            usleep(5000);
        }
        return false;
    }

    // The fallbacks the program has counted so far (-1 when it did not answer).
    long long fallbacks()
    {
        const std::string t = member(request("interp_fallbacks"), "total_fallbacks");
        return t.empty() ? -1 : atoll(t.c_str());
    }

    // The presented frame as a PNG at `dest`; "" or why not. The program writes it into its data
    // folder (it writes nowhere else), from where it is moved.
    std::string screenshot(const std::string& dest)
    {
        const std::string reply = request("screenshot", "\"path\":\"screenshot.png\"");
        if (member(reply, "ok") != "true")
            return reply;
        std::error_code ec;
        fs::copy_file(member(reply, "path"), dest, fs::copy_options::overwrite_existing, ec);
        return ec ? "cannot copy to " + dest + ": " + ec.message() : "";
    }

    // Asks the program to end; its exit status (the launcher's, when it was started by it).
    int quit()
    {
        request("quit");
        close_debug();
        const int status = wait_process(pid_, 60);
        pid_ = -1;
        return status;
    }

    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == 0)
            return true;
        ended_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        pid_ = -1;
        return false;
    }

    int ended() const { return ended_; }
    std::string err() const { return read_file(dir_ + "/err.txt"); }

private:
    void close_debug()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    void stop()
    {
        close_debug();
        if (pid_ > 0)
            wait_process(pid_, 0);
        pid_ = -1;
    }

    std::string dir_, buffer_;
    int pid_ = -1, port_ = 0, fd_ = -1, id_ = 0, ended_ = -1, last_ = -2;
};

// xvfb-run with a screen large enough for the window's default scale.
std::vector<std::string> under_xvfb(const std::string& xvfb, std::vector<std::string> argv)
{
    std::vector<std::string> all = {xvfb, "-a", "-s", "-screen 0 1024x768x24"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

// A picture's pixels (RGB), empty when it cannot be read.
std::vector<uint8_t> picture(const std::string& file)
{
    int w = 0, h = 0, n = 0;
    uint8_t* p = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!p)
        return {};
    std::vector<uint8_t> rgb(p, p + (size_t)w * h * 3);
    stbi_image_free(p);
    return rgb;
}

// The number of different colours in a picture, up to `most`.
int colours(const std::vector<uint8_t>& rgb, int most)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 2 < rgb.size() && (int)seen.size() < most; i += 3) {
        const uint32_t c = (uint32_t)rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
        if (std::find(seen.begin(), seen.end(), c) == seen.end())
            seen.push_back(c);
    }
    return (int)seen.size();
}

bool copy_to(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The installation a player has: the launcher, the game program and the cartridge side by side
// (the launcher finds its folder through /proc/self/exe, so it is a copy; the program only has
// to exist and start). The launcher sets strict mode and the data folder for the program and
// writes the program's output to Game.log there.
TEST(WholeProgram, LauncherStartsTheGameIntoTheStartScreenInStrictMode)
{
    const std::string xvfb = find_on_path("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir root("whole-launch");
    const std::string install = root.file("install"), xdg = root.file("xdg"), home = root.file("home");
    for (const std::string& d : {install, xdg, home})
        ASSERT_TRUE(fs::create_directories(d));
    ASSERT_TRUE(copy_to(kLaunch, install + "/Launch"));
    ASSERT_TRUE(copy_to(kRom, install + "/game.gbc"));
    fs::create_symlink(kTambro, install + "/TAMBRO");
    const std::string log = xdg + "/Pelvarn/TAMBRO/Game.log";

    // Nothing inherited that changes the run; the launcher adds the program's own variables.
    const std::vector<std::string> env = {
        "HOME=" + home,
        "XDG_DATA_HOME=" + xdg,
        "LANG=C",
        "SDL_AUDIODRIVER=dummy",
        "ASAN_OPTIONS=detect_leaks=0",
        "TRAVOK_ROM_PATH",
        "TRAVOK_STATE_DIR",
        "TRAVOK_ASSET_DIR",
        "TRAVOK_NO_LAUNCHER",
        "TRAVOK_STRICT_STATIC",
        "TRAVOK_HEADLESS",
        "TRAVOK_BENCHMARK",
        "QUIL_DATA_DIR",
        "QUIL_ASPECT",
        "APPIMAGE",
        "SDL_VIDEODRIVER",
        "ZORVEK_VIEW_WIDTH",
        "ZORVEK_WS_WIP",
        "GBRT_HARDWARE_MODE",
    };
    Program p;
    ASSERT_TRUE(p.start(under_xvfb(xvfb, {install + "/Launch"}), env, root.path));
    ASSERT_TRUE(p.connect_debug(120)) << "launcher status " << p.ended() << "\n"
                                      << p.err() << "\nGame.log:\n"
                                      << read_file(log);
    std::string seen;
    const bool reached = p.wait_for_screen(kStateStartScreen, 30, &seen);
    EXPECT_TRUE(reached) << "game states seen (state@frame): " << seen << "\nGame.log:\n" << read_file(log);
    if (reached) {
        EXPECT_EQ(p.fallbacks(), 0);
        fs::create_directories(kScreens);
        EXPECT_EQ(p.screenshot(kScreens + "/launcher_start_screen.png"), "");
    }
    EXPECT_EQ(p.quit(), 0) << p.err() << "\nGame.log:\n" << read_file(log);
    const std::string game_log = read_file(log);
    EXPECT_TRUE(contains(game_log, "[SDL] Window created.\n")) << game_log;
    EXPECT_FALSE(contains(game_log, "[STATIC] dispatch fallback")) << game_log;
    EXPECT_FALSE(contains(game_log, "[INTERP] bank:")) << game_log;
}

// The walk of the input script in the game program itself, in its window: each screen on the
// road, once the game has shown it for a few frames, kept as a PNG (the frame the presentation
// hands to the window, at the default settings the picture the player sees) in "screens".
TEST(WholeProgram, ScriptWalksTheScreensInStrictMode)
{
    const std::string xvfb = find_on_path("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir("whole-walk");
    const std::string rom = dir.file("game.gbc");
    ASSERT_TRUE(copy_to(kRom, rom));
    const std::vector<std::string> env = {
        "TRAVOK_ROM_PATH=" + rom,
        "TRAVOK_STATE_DIR=" + dir.path,
        "TRAVOK_ASSET_DIR=" + dir.path,
        "TRAVOK_NO_LAUNCHER=1",
        "TRAVOK_STRICT_STATIC=1",
        "TRAVOK_HEADLESS",
        "TRAVOK_BENCHMARK",
        "APPIMAGE",
        "QUIL_DATA_DIR",
        "QUIL_ASPECT",
        "SDL_VIDEODRIVER",
        "ZORVEK_VIEW_WIDTH",
        "ZORVEK_WS_WIP",
        "GBRT_HARDWARE_MODE",
        "SDL_AUDIODRIVER=dummy",
        "ASAN_OPTIONS=detect_leaks=0",
    };
    Program p;
    ASSERT_TRUE(p.start(under_xvfb(xvfb, {kTambro, "--input", kWholeScript}), env, dir.path));
    ASSERT_TRUE(p.connect_debug(120)) << "status " << p.ended() << "\n" << p.err();
    fs::create_directories(kScreens);
    std::string seen;
    std::vector<uint8_t> before;
    for (size_t i = 0; i < kWholeScreenCount; i++) {
        const WholeScreenMark& m = kWholeScreens[i];
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(p.wait_for_screen(m.state, 8, &seen)) << "game states seen (state@frame): " << seen << "\n"
                                                          << p.err();
        std::string file = m.name;
        for (char& c : file)
            c = c == ' ' ? '_' : c;
        const std::string shot = kScreens + "/" + file + ".png";
        ASSERT_EQ(p.screenshot(shot), "");
        EXPECT_EQ(p.fallbacks(), 0);
        // A screen of its own: drawn (not one flat colour), and a new picture where the state
        // changed, so the presentation follows the game.
        const std::vector<uint8_t> now = picture(shot);
        ASSERT_EQ(now.size(), 160u * 144u * 3u);
        EXPECT_GT(colours(now, 4), 1);
        if (i > 0 && kWholeScreens[i - 1].state != m.state) {
            EXPECT_NE(now, before) << "the same picture as " << kWholeScreens[i - 1].name;
        }
        before = now;
    }
    printf("[WALK] game states (state@frame): %s\n", seen.c_str());
    EXPECT_EQ(p.quit(), 0) << p.err();
    EXPECT_FALSE(contains(p.err(), "[STATIC] dispatch fallback")) << p.err();
}

} // namespace
