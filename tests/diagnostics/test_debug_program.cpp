// The debug server in the running game program: a test variant (empty dispatch tables, every
// address in the interpreter) runs a public test ROM headless, and a client on 127.0.0.1 drives
// and inspects it over the wire.
#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include <stb_image.h>

#include "debug_client.h"
#include "diagnostics/debug_json.h"
#include "host_test_support.h"

namespace {

const std::string kProgram = TAMBRO_TESTROM_EXE;

// State and asset folders both point into the test's own directory, which is where the tests later
// look for slot files and the .sav file. The dummy SDL drivers let the program run without a
// screen or sound device.
std::vector<std::string> program_env(const TempDir& dir, const std::string& rom, int port)
{
    return {"TRAVOK_STATE_DIR=" + dir.path, "TRAVOK_ASSET_DIR=" + dir.path, "TRAVOK_ROM_PATH=" + rom,
            "TRAVOK_DEBUG_PORT=" + std::to_string(port), "TRAVOK_HEADLESS=1", "TRAVOK_STRICT_STATIC",
            "TRAVOK_BENCHMARK", "TRAVOK_NO_LAUNCHER", "APPIMAGE", "QUIL_DATA_DIR", "ZORVEK_VIEW_WIDTH",
            "ZORVEK_WS_WIP", "GBRT_HARDWARE_MODE", "DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy",
            "SDL_VIDEODRIVER=dummy"};
}

// The running program and one connected client; the program is ended when the test leaves.
struct Running {
    // Stays -1 until a process is started, and a test sets it back to -1 once it has waited for
    // the program itself, so the destructor does not wait for the same process again.
    int pid = -1;
    int port = 0;
    DebugClient client;
    std::string err_file;
    // Closes the connection before ending the process. The tests declare their TempDir before this
    // object, so the program is gone before the directory object is destroyed.
    ~Running()
    {
        debug_close(&client);
        if (pid > 0)
            wait_process(pid, 0);
    }
};

// The pid is stored before the connection is tried, so if connecting fails the destructor still
// ends the program. The port is chosen here and passed through the environment, which lets client
// and server agree on it.
bool start(Running* r, const TempDir& dir, const std::string& rom)
{
    r->port = debug_free_port();
    r->err_file = dir.file("stderr.log");
    r->pid = start_process({kProgram}, program_env(dir, rom, r->port), dir.path, dir.file("stdout.log"), r->err_file);
    return r->pid > 0 && debug_connect_retry(&r->client, r->port, 30);
}

// Sends one request and returns the reply with the same id; lines read before it go to events if
// given. A bare word such as ping carries no id, so the initial 0 stands and matches the server's
// reply. The comma closing the searched prefix keeps id 3 from matching id 37.
std::string ask(Running* r, const std::string& request, std::string* events = nullptr)
{
    EXPECT_TRUE(debug_send(&r->client, request));
    char id[16] = "0";
    gb_debug_json_get(request.c_str(), "id", id, sizeof id);
    std::string line;
    EXPECT_TRUE(debug_read_until(&r->client, std::string("{\"id\":") + id + ",", &line, 20000, events)) << request;
    return line;
}

// Gives a top-level member as text whatever its JSON type: a number 5 reads "5" and a boolean
// reads "false". That is why the tests compare with strings.
std::string member(const std::string& line, const char* key)
{
    char out[1024] = "";
    gb_debug_json_get(line.c_str(), key, out, sizeof out);
    return out;
}

// Takes two digits at a time in either case; a single digit left at the end is dropped, and an
// empty string gives no bytes. "a5f" gives the one byte A5h.
std::vector<unsigned char> from_hex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back((unsigned char)std::stoul(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(DebugProgram, ClientDrivesTheRunningGame)
{
    const std::string rom = testrom_dir() + "/acid2/cgb-acid2.gbc";
    if (!file_exists(rom))
        GTEST_SKIP() << "public test ROM not available: " << rom;
    TempDir dir("debugsrv");
    Running run;
    ASSERT_TRUE(start(&run, dir, rom)) << read_file(dir.file("stderr.log"));

    // A web page's request is closed without a reply, also when its first line is longer than
    // a request line may be and its body holds a command; the next client is served.
    for (const std::string& first : {std::string("GET /quit HTTP/1.1"), "POST /" + std::string(9000, 'q') + " HTTP/1.1"}) {
        // Had the server obeyed the quit in the body, the program would end and the reconnect
        // below would fail.
        ASSERT_TRUE(debug_send(&run.client, first + "\r\nHost: 127.0.0.1\r\n\r\n{\"cmd\":\"quit\"}"));
        std::string line;
        bool closed = false;
        EXPECT_FALSE(debug_read_line(&run.client, &line, 10000, &closed));
        // closed tells a connection ended by the server from a read that merely ran out of time.
        EXPECT_TRUE(closed);
        ASSERT_TRUE(debug_connect_retry(&run.client, run.port, 10));
    }
    std::string line;

    EXPECT_EQ(ask(&run, "ping").rfind("{\"id\":0,\"ok\":true,\"frame\":", 0), 0u);
    const std::string caps = ask(&run, "{\"cmd\":\"capabilities\",\"id\":1}");
    EXPECT_EQ(member(caps, "phase"), "game");
    EXPECT_EQ(member(caps, "boot"), "HLE");
    const std::string regs = ask(&run, "{\"cmd\":\"registers\",\"id\":2}");
    EXPECT_EQ(member(regs, "cpu"), "sm83");
    EXPECT_FALSE(member(regs, "pc").empty());

    // The header bytes, straight from the ROM image.
    const std::string image = read_file(rom);
    const std::string mem = ask(&run, "{\"cmd\":\"read_mem\",\"addr\":\"0x0100\",\"len\":4096,\"id\":3}");
    const std::vector<unsigned char> bytes = from_hex(member(mem, "hex").empty() ? "" : mem.substr(mem.find("\"hex\":\"") + 7, 8192));
    ASSERT_EQ(bytes.size(), 4096u);
    // The range 0100h to 10FFh lies in the fixed first ROM bank, where an address equals its
    // offset in the file.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), image.substr(0x100, 4096));

    // Paused, a poke is seen by the watchpoint when the next stepped frame is presented.
    EXPECT_NE(ask(&run, "{\"cmd\":\"pause\",\"id\":4}").find("\"paused\":true"), std::string::npos);
    // A5 is written before the watch is set, so it becomes the value the watch compares against.
    // The later write of 5A is then the one change to report.
    EXPECT_EQ(ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"DF00\",\"hex\":\"A5\",\"id\":5}"), "{\"id\":5,\"ok\":true}");
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"read_mem\",\"addr\":\"0xDF00\",\"id\":6}"), "hex"), "a5");
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"watch\",\"addr\":\"DF00\",\"id\":7}"), "addr"), "0xDF00");
    ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"DF00\",\"val\":\"5A\",\"id\":8}");
    const std::string before = ask(&run, "{\"cmd\":\"ping\",\"id\":9}");
    const unsigned long long f0 = std::stoull(member(before, "frame"));
    EXPECT_EQ(ask(&run, "{\"cmd\":\"step\",\"count\":2,\"id\":10}"), "{\"id\":10,\"ok\":true,\"stepping\":2}");
    std::string events;
    // If f0 is 100, the watchpoint reports frame 101, the first one presented after the poke, and
    // step_done reports 102. Comparing the whole of events also shows that the second frame did
    // not report the same change again.
    ASSERT_TRUE(debug_read_until(&run.client, "{\"event\":\"step_done\"", &line, 20000, &events));
    EXPECT_EQ(line, "{\"event\":\"step_done\",\"frame\":" + std::to_string(f0 + 2) + "}");
    EXPECT_EQ(events, "{\"event\":\"watchpoint\",\"addr\":\"0xDF00\",\"old\":\"0xA5\",\"new\":\"0x5A\",\"frame\":" +
                          std::to_string(f0 + 1) + "}\n");
    EXPECT_NE(ask(&run, "{\"cmd\":\"run_status\",\"id\":11}").find("\"running\":false,\"paused\":true"),
              std::string::npos);

    // Run to a frame, then read the history of the frames just run.
    EXPECT_EQ(ask(&run, "{\"cmd\":\"run_to_frame\",\"frame\":" + std::to_string(f0 + 6) + ",\"id\":12}"),
              "{\"id\":12,\"ok\":true,\"running_to\":" + std::to_string(f0 + 6) + "}");
    ASSERT_TRUE(debug_read_until(&run.client, "{\"event\":\"run_to_done\"", &line, 20000));
    EXPECT_EQ(line, "{\"event\":\"run_to_done\",\"frame\":" + std::to_string(f0 + 6) + "}");
    const std::string history = ask(&run, "{\"cmd\":\"history\",\"id\":13}");
    // Frames are numbered from 0, so after f0 + 6 of them the newest record is f0 + 5.
    EXPECT_EQ(member(history, "count"), std::to_string(f0 + 6));
    EXPECT_EQ(member(history, "newest"), std::to_string(f0 + 5));
    const std::string frame = ask(&run, "{\"cmd\":\"get_frame\",\"frame\":" + std::to_string(f0 + 5) + ",\"id\":14}");
    EXPECT_EQ(member(frame, "frame"), std::to_string(f0 + 5));
    EXPECT_NE(frame.find("\"cpu\":{\"A\":\"0x"), std::string::npos);
    EXPECT_EQ(member(frame, "last_func"), "(none)");
    const std::string range =
        ask(&run, "{\"cmd\":\"frame_range\",\"start\":" + std::to_string(f0) + ",\"end\":" + std::to_string(f0 + 5) + ",\"id\":15}");
    // The reply carries several frames, so it is checked as a whole: it must parse, and no frame
    // in the range may be marked as unavailable.
    EXPECT_TRUE(gb_debug_json_valid(range.c_str()));
    EXPECT_EQ(range.find("\"available\":false"), std::string::npos);

    // A PNG screenshot decodes to the same picture the inline form sends.
    const std::string png = dir.file("shot.png");
    const std::string shot = ask(&run, "{\"cmd\":\"screenshot\",\"path\":\"" + png + "\",\"id\":21}");
    EXPECT_EQ(member(shot, "source"), "presented");
    int w = 0, h = 0, n = 0;
    // The last argument makes the decoder deliver three channels whatever the file holds, so the
    // layout matches the RGB bytes of the inline form; n receives the file's own channel count.
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 144);
    // The machine is still paused at frame f0 + 6, so both screenshots show the same picture.
    const std::string inline_shot = ask(&run, "{\"cmd\":\"screenshot\",\"id\":22}");
    // The value is cut out by position because it is far longer than the buffer in member: 160 *
    // 144 pixels at six digits make 138240 characters. The 8 skips the name, the colon and the
    // opening quote.
    const size_t data_at = inline_shot.find("\"data\":\"") + 8;
    const std::vector<unsigned char> rgb = from_hex(inline_shot.substr(data_at, (size_t)w * h * 6));
    ASSERT_EQ(rgb.size(), (size_t)w * h * 3);
    EXPECT_EQ(memcmp(rgb.data(), pixels, rgb.size()), 0);
    stbi_image_free(pixels);

    // Save, change, load: the poked byte comes back.
    const std::string state = dir.file("debug.state");
    const std::string saved = ask(&run, "{\"cmd\":\"savestate_save\",\"path\":\"" + state + "\",\"id\":16}");
    EXPECT_EQ(saved, "{\"id\":16,\"ok\":true,\"path\":\"" + state + "\",\"frame\":" + std::to_string(f0 + 6) + "}");
    EXPECT_TRUE(file_exists(state));
    // The byte is changed and read back first; otherwise finding 5A after the load would not show
    // that the load did anything.
    ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"DF00\",\"val\":\"00\",\"id\":17}");
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"read_mem\",\"addr\":\"0xDF00\",\"id\":18}"), "hex"), "00");
    EXPECT_EQ(ask(&run, "{\"cmd\":\"savestate_load\",\"path\":\"" + state + "\",\"id\":19}"),
              "{\"id\":19,\"ok\":true,\"path\":\"" + state + "\",\"frame\":" + std::to_string(f0 + 6) + "}");
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"read_mem\",\"addr\":\"0xDF00\",\"id\":20}"), "hex"), "5a");

    // Slots 0-9 name the files .state1 to .state10 in the data folder; others are refused.
    const std::string slot_saved = ask(&run, "{\"cmd\":\"save_state\",\"slot\":\"9\",\"path\":\"\",\"id\":37}");
    const std::string slot_path = member(slot_saved, "path");
    // Stops the test before size() - 8 could wrap around on a short or empty path.
    ASSERT_GT(slot_path.size(), 8u) << slot_saved;
    EXPECT_EQ(slot_path.substr(slot_path.size() - 8), ".state10");
    EXPECT_EQ(slot_path.rfind(dir.path, 0), 0u) << slot_path;
    EXPECT_TRUE(file_exists(slot_path));
    // The slot is sent as a number here and as a string above; both forms must lead to the same
    // file.
    EXPECT_EQ(ask(&run, "{\"cmd\":\"save_slot_path\",\"slot\":9,\"id\":38}"),
              "{\"id\":38,\"ok\":true,\"slot\":9,\"path\":\"" + slot_path + "\",\"exists\":true}");
    EXPECT_EQ(ask(&run, "{\"cmd\":\"save_slot_path\",\"slot\":12,\"id\":40}"),
              "{\"id\":40,\"ok\":false,\"error\":\"slot must be 0-9\"}");
    EXPECT_NE(ask(&run, "{\"cmd\":\"save_slot_path\",\"slot\":3,\"id\":39}").find("\"exists\":false}"), std::string::npos);

    // A key press through the host's event queue reaches the joypad register: Z is the A button.
    ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"FF00\",\"val\":\"10\",\"id\":23}"); // the buttons group
    // Bit 5 low selects the buttons and a pressed key reads as 0. DFh is 1101 1111, nothing held;
    // A is bit 0, so pressing it gives DEh.
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"read_ram\",\"addr\":\"FF00\",\"id\":24}"), "hex"), "df");
    const std::string key = ask(&run, "{\"cmd\":\"key\",\"key\":\"Z\",\"id\":25}");
    EXPECT_EQ(key, "{\"id\":25,\"ok\":true,\"type\":\"key\",\"scancode\":29,\"key\":\"Z\",\"down\":1,\"repeat\":0,"
                   "\"pushed\":1,\"frame\":" + std::to_string(f0 + 6) + "}");
    std::string joypad;
    // The key passes through the event queue, so the register changes some time after the reply.
    // Polling with a limit waits for it without a fixed delay and still ends if it does not come.
    for (int i = 0; i < 200 && joypad != "de"; i++)
        joypad = member(ask(&run, "{\"cmd\":\"read_ram\",\"addr\":\"FF00\",\"id\":26}"), "hex");
    EXPECT_EQ(joypad, "de");
    ask(&run, "{\"cmd\":\"key\",\"key\":\"Z\",\"down\":0,\"id\":27}");
    // joypad still holds "de" from the loop above, so at least one new read is made before the
    // release is judged.
    for (int i = 0; i < 200 && joypad != "df"; i++)
        joypad = member(ask(&run, "{\"cmd\":\"read_ram\",\"addr\":\"FF00\",\"id\":28}"), "hex");
    EXPECT_EQ(joypad, "df");

    // The other event kinds reach SDL's queue; the replies say what went in.
    const std::string f = std::to_string(f0 + 6);
    // The first row has scancode 512, past the end of SDL's range, so the key name decides and X
    // gives 27; its repeat flag is dropped because the key is going up. A button with y = -1
    // pushes one event, while one at 10,20 pushes two. The 40-character text is split into two
    // events, and an empty text still makes one.
    const struct {
        const char* request;
        std::string reply;
    } events_cases[] = {
        {"{\"cmd\":\"key\",\"scancode\":512,\"key\":\"X\",\"down\":0,\"repeat\":1,\"id\":40}",
         "{\"id\":40,\"ok\":true,\"type\":\"key\",\"scancode\":27,\"key\":\"X\",\"down\":0,\"repeat\":0,\"pushed\":1,\"frame\":" + f + "}"},
        {"{\"cmd\":\"mouse\",\"x\":5,\"y\":6,\"id\":41}",
         "{\"id\":41,\"ok\":true,\"type\":\"mouse_move\",\"x\":5,\"y\":6,\"pushed\":1,\"frame\":" + f + "}"},
        {"{\"cmd\":\"mouse\",\"button\":\"right\",\"x\":10,\"y\":-1,\"id\":42}",
         "{\"id\":42,\"ok\":true,\"type\":\"mouse_button\",\"button\":3,\"down\":1,\"x\":10,\"y\":-1,\"pushed\":1,\"frame\":" + f + "}"},
        {"{\"cmd\":\"mouse\",\"button\":\"1\",\"down\":0,\"x\":10,\"y\":20,\"id\":43}",
         "{\"id\":43,\"ok\":true,\"type\":\"mouse_button\",\"button\":1,\"down\":0,\"x\":10,\"y\":20,\"pushed\":2,\"frame\":" + f + "}"},
        {"{\"cmd\":\"sdl_event\",\"type\":\"mouse_wheel\",\"y\":-2,\"id\":44}",
         "{\"id\":44,\"ok\":true,\"type\":\"mouse_wheel\",\"x\":0,\"y\":-2,\"pushed\":1,\"frame\":" + f + "}"},
        {"{\"cmd\":\"sdl_event\",\"type\":\"text\",\"text\":\"0123456789012345678901234567890123456789\",\"id\":45}",
         "{\"id\":45,\"ok\":true,\"type\":\"text\",\"text\":\"0123456789012345678901234567890123456789\",\"events\":2,"
         "\"pushed\":1,\"frame\":" + f + "}"},
        {"{\"cmd\":\"sdl_event\",\"type\":\"text\",\"text\":\"\",\"id\":46}",
         "{\"id\":46,\"ok\":true,\"type\":\"text\",\"text\":\"\",\"events\":1,\"pushed\":1,\"frame\":" + f + "}"},
    };
    for (const auto& c : events_cases)
        EXPECT_EQ(ask(&run, c.request), c.reply) << c.request;

    // The override replaces the user's input: Start and Right held.
    ask(&run, "{\"cmd\":\"set_input\",\"buttons\":\"SR\",\"id\":29}");
    // One frame is stepped with the override in place before the register is read.
    ask(&run, "{\"cmd\":\"step\",\"id\":30}");
    ASSERT_TRUE(debug_read_until(&run.client, "{\"event\":\"step_done\"", &line, 20000));
    ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"FF00\",\"val\":\"10\",\"id\":31}");
    // D7h is 1101 0111: the buttons group is selected and bit 3, Start, is low.
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"read_ram\",\"addr\":\"FF00\",\"id\":32}"), "hex"), "d7");
    ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"FF00\",\"val\":\"20\",\"id\":33}");
    // Writing 20h selects the directions instead. EEh is 1110 1110, with bit 0, Right, low.
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"read_ram\",\"addr\":\"FF00\",\"id\":34}"), "hex"), "ee");
    EXPECT_EQ(member(ask(&run, "{\"cmd\":\"continue\",\"id\":35}"), "paused"), "false");

    // quit: the reply arrives before the connection closes, and the program ends with status 0.
    EXPECT_EQ(ask(&run, "{\"cmd\":\"quit\",\"id\":36}"), "{\"id\":36,\"ok\":true}");
    bool closed = false;
    EXPECT_FALSE(debug_read_line(&run.client, &line, 10000, &closed));
    EXPECT_TRUE(closed);
    EXPECT_EQ(wait_process(run.pid, 20), 0);
    run.pid = -1;
    // The log is read after the process has ended, so its last line is already written.
    EXPECT_NE(read_file(run.err_file).find("[debug] Server shut down\n"), std::string::npos);
}

// Looks in the folder itself, not in those below it, and gives the full path of a file ending in
// .sav, or an empty string if there is none or the folder cannot be opened. With several matches
// the last one read wins.
std::string find_sav(const std::string& folder)
{
    DIR* d = opendir(folder.c_str());
    std::string found;
    while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sav") == 0)
            found = folder + "/" + name;
    }
    if (d)
        closedir(d);
    return found;
}

TEST(DebugProgram, EndingFromTheClientSavesBatteryRamFirst)
{
    // A cartridge with battery-backed RAM that loops forever; the client writes the RAM while
    // the machine is paused (no frame, so no automatic save), then ends the program: by "quit",
    // or by an Escape key injected while paused, which the host takes as a quit request.
    const struct {
        const char* request;
        const char* reply_prefix;
    } endings[] = {
        {"{\"cmd\":\"quit\",\"id\":5}", "{\"id\":5,\"ok\":true}"},
        {"{\"cmd\":\"key\",\"key\":\"Escape\",\"id\":5}", "{\"id\":5,\"ok\":true,\"type\":\"key\",\"scancode\":41,"},
    };
    for (const auto& ending : endings) {
        // The two bytes are a JR to itself, so the program does not touch the RAM and what the
        // client writes stays there.
        const std::string rom_data = build_test_rom({0x18, 0xFE});
        // A new directory for each ending, so a .sav file left by the first cannot satisfy the
        // check for the second.
        TempDir dir("debugquit");
        const std::string rom = dir.file("battery.gbc");
        ASSERT_TRUE(write_file(rom, rom_data));
        Running run;
        ASSERT_TRUE(start(&run, dir, rom)) << read_file(dir.file("stderr.log"));
        ask(&run, "{\"cmd\":\"pause\",\"id\":1}");
        // Writing 0Ah to the low ROM area switches the cartridge RAM on, so it must come before
        // the write to A000h.
        ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"0000\",\"val\":\"0A\",\"id\":2}");
        ask(&run, "{\"cmd\":\"write_ram\",\"addr\":\"A000\",\"hex\":\"DEADBEEF\",\"id\":3}");
        EXPECT_EQ(member(ask(&run, "{\"cmd\":\"peek\",\"addr\":\"A000\",\"len\":4,\"id\":4}"), "hex"), "deadbeef");
        // Compared by prefix, since the reply to the key goes on with further members after the
        // scancode.
        EXPECT_EQ(ask(&run, ending.request).rfind(ending.reply_prefix, 0), 0u) << ending.request;
        EXPECT_EQ(wait_process(run.pid, 20), 0) << ending.request;
        run.pid = -1;
        const std::string sav = find_sav(dir.path);
        ASSERT_FALSE(sav.empty()) << ending.request << "\n" << read_file(run.err_file);
        // The save file begins with the byte at A000h, so the four bytes written there are its
        // first four.
        EXPECT_EQ(read_file(sav).substr(0, 4), "\xDE\xAD\xBE\xEF") << ending.request;
    }
}

} // namespace
