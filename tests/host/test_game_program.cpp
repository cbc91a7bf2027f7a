// The game program end to end: the test variants (empty dispatch tables, every address in the
// interpreter) run public test ROMs and small synthetic cartridges in headless and benchmark
// mode, and in a window under Xvfb.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <stb_image.h>

#include "host_test_support.h"

namespace {

const std::string kTestromExe = TAMBRO_TESTROM_EXE;
// Empty when that variant of the program is not available; the tests that need it then skip.
const std::string kAcid2Exe = TAMBRO_ACID2_EXE;

// The child's environment: its own data folder and ROM, nothing inherited that changes a run.
std::vector<std::string> child_env(const TempDir& dir, const std::string& rom, bool headless = true)
{
    // An entry with "=" sets a variable, a bare name takes it out of what the child would inherit.
    // Both data folders are the test's own, so saves and dumps land where the test looks for them.
    std::vector<std::string> env = {
        "TRAVOK_STATE_DIR=" + dir.path, "TRAVOK_ASSET_DIR=" + dir.path, "TRAVOK_ROM_PATH=" + rom,
        "TRAVOK_STRICT_STATIC", "TRAVOK_BENCHMARK", "TRAVOK_NO_LAUNCHER", "TRAVOK_DEBUG_PORT", "APPIMAGE",
        "QUIL_DATA_DIR", "ZORVEK_VIEW_WIDTH", "ZORVEK_WS_WIP", "GBRT_HARDWARE_MODE", "DISPLAY", "WAYLAND_DISPLAY",
        "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy",
    };
    // The name is listed in both cases, so a TRAVOK_HEADLESS in the caller's environment cannot
    // decide the mode.
    env.push_back(headless ? "TRAVOK_HEADLESS=1" : "TRAVOK_HEADLESS");
    return env;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- The synthetic cartridges ---

void emit(std::vector<uint8_t>* code, std::initializer_list<uint8_t> bytes) { code->insert(code->end(), bytes); }

// Ends a loop with a JR to target, an index into the code emitted so far.
void emit_jr_back(std::vector<uint8_t>* code, size_t target)
{
    // The jump counts from the byte after the two-byte instruction. In the joypad ROM below the
    // loop starts at 16 and the code is 54 bytes long here, so the offset is 16 - 56 = -40, stored
    // as 0xD8. The target must lie within 128 bytes of that next instruction, since the cast to
    // int8_t keeps just the low byte.
    const int offset = (int)target - (int)(code->size() + 2);
    emit(code, {0x18, (uint8_t)(int8_t)offset});
}

// Reads the joypad register for each group forever and ORs what is pressed into cartridge RAM:
// 0xA000 the directions (bit 0 right, 1 left, 2 up, 3 down), 0xA001 the buttons.
std::string joypad_accumulator_rom()
{
    std::vector<uint8_t> c;
    emit(&c, {0xF3, 0x31, 0xFE, 0xFF});             // DI; LD SP,FFFE
    emit(&c, {0x3E, 0x0A, 0xEA, 0x00, 0x00});       // enable cartridge RAM
    // Both result bytes start at zero, because the loop merely ORs bits into them and would keep
    // whatever the RAM held before.
    emit(&c, {0xAF, 0xEA, 0x00, 0xA0, 0xEA, 0x01, 0xA0});
    const size_t loop = c.size();
    // The select lines are active low: 0x20 leaves bit 4 low and picks the directions, 0x10 leaves
    // bit 5 low and picks the buttons.
    const uint8_t select[2] = {0x20, 0x10};
    for (int group = 0; group < 2; group++) {
        emit(&c, {0x3E, select[group], 0xE0, 0x00, 0xF0, 0x00, 0xF0, 0x00}); // select, read twice
        // A pressed key reads as 0, so the complement turns presses into ones; the mask drops the
        // select bits above them.
        emit(&c, {0x2F, 0xE6, 0x0F, 0x47});                                   // CPL; AND 0F; LD B,A
        // The address is stored low byte first, so group 0 works on 0xA000 and group 1 on 0xA001:
        // load the old bits, OR in B, store them back.
        emit(&c, {0xFA, (uint8_t)group, 0xA0, 0xB0, 0xEA, (uint8_t)group, 0xA0});
    }
    emit_jr_back(&c, loop);
    return build_test_rom(c);
}

// Selects the buttons group, enables only the joypad interrupt and halts forever; the handler
// counts the interrupts in 0xA002.
std::string joypad_interrupt_rom()
{
    std::vector<uint8_t> c;
    emit(&c, {0x31, 0xFE, 0xFF, 0x3E, 0x0A, 0xEA, 0x00, 0x00});
    emit(&c, {0xAF, 0xEA, 0x02, 0xA0});
    emit(&c, {0x3E, 0x10, 0xE0, 0x00});             // JOYP: buttons group only
    emit(&c, {0x3E, 0x10, 0xE0, 0xFF});             // IE: joypad
    // Requests raised before this point are cleared before interrupts go on, so that the handler
    // counts presses of the script and nothing left from the start.
    emit(&c, {0xAF, 0xE0, 0x0F, 0xFB});             // IF = 0; EI
    const size_t loop = c.size();
    // HALT sleeps until an interrupt comes. The handler returns to the NOP behind it, and the jump
    // goes back to sleep.
    emit(&c, {0x76, 0x00});
    emit_jr_back(&c, loop);
    // PUSH AF, load the counter, INC A, store it, POP AF, RETI. RETI switches interrupts on again,
    // without which the second press would not be counted. The code sits at 0x60, the joypad
    // interrupt's vector.
    const std::vector<uint8_t> handler = {0xF5, 0xFA, 0x02, 0xA0, 0x3C, 0xEA, 0x02, 0xA0, 0xF1, 0xD9};
    return build_test_rom(c, {{0x60, handler}});
}

// Switches the LCD off and loops forever: no frame ever completes.
std::string lcd_off_rom()
{
    return build_test_rom({0xF3, 0x31, 0xFE, 0xFF, // DI; LD SP,FFFE
                           0xAF, 0xE0, 0x40,       // LCDC = 0
                           0x18, 0xFE});           // JR -2
}

// A decoded frame dump: three bytes per pixel, rows from the top with no padding between them.
struct Ppm {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool read_ppm(const std::string& path, Ppm* out)
{
    const std::string data = read_file(path);
    int w = 0, h = 0, max = 0, header = 0;
    // %n stores how many bytes the header took and is not counted in the result, so 3 means that
    // both sizes and the maximum were read.
    if (sscanf(data.c_str(), "P6\n%d %d\n%d\n%n", &w, &h, &max, &header) != 3 || max != 255 || w <= 0 || h <= 0)
        return false;
    // The file has to hold exactly the pixels its header promises. For 160x144 with a 15-byte
    // header that is 15 + 69120 = 69135 bytes; a dump cut short is refused here, before the copy.
    if (data.size() != (size_t)header + (size_t)w * h * 3)
        return false;
    out->width = w;
    out->height = h;
    out->rgb.assign(data.begin() + header, data.end());
    return true;
}

// The frame buffer widens 5-bit channels as floor(c * 255 / 31); the reference pictures as
// (c << 3) | (c >> 2). Both name the same 5-bit colour.
int channel5_of_dump(uint8_t v)
{
    // Neighbouring levels differ by at least 8, so one c at most fits. Example: 32 gives c = 4,
    // since 4 * 255 / 31 = 32, and the reference writes that same level as (4 << 3) | (4 >> 2) =
    // 33. A byte that no level produces gives -1.
    for (int c = 0; c < 32; c++)
        if (c * 255 / 31 == v)
            return c;
    return -1;
}

TEST(GameProgram, HeadlessAcid2WritesFrameDumpsMatchingTheReference)
{
    const std::string rom = testrom_dir() + "/acid2/cgb-acid2.gbc";
    const std::string ref_path = testrom_dir() + "/acid2/cgb-acid2-reference.png";
    if (kAcid2Exe.empty() || !file_exists(rom) || !file_exists(ref_path))
        GTEST_SKIP() << "acid2 test ROM or its variant of the program is not available";
    TempDir dir("acid2");
    // Two dumps are asked for, and the frame number is padded to five digits in their names. The
    // second falls on the limit frame itself, so it also shows that the last frame is dumped
    // before the run ends.
    const ProcessResult r = run_process(
        {kAcid2Exe, "--limit-frames", "120", "--dump-frames", "60,120", "--screenshot-prefix", "shot"},
        child_env(dir, rom), dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "[LIMIT] Reached frame limit 120\n")) << r.err;
    EXPECT_TRUE(contains(r.out, "[AUTO] Frame 120 hash: ")) << r.out;
    EXPECT_TRUE(contains(r.out, "[AUTO] Saved screenshot: shot_00120.ppm\n")) << r.out;
    ASSERT_TRUE(file_exists(dir.file("shot_00060.ppm")));

    Ppm frame;
    ASSERT_TRUE(read_ppm(dir.file("shot_00120.ppm"), &frame));
    ASSERT_EQ(frame.width, 160);
    ASSERT_EQ(frame.height, 144);
    int w = 0, h = 0, n = 0;
    // The last argument forces three channels, whatever the PNG holds, so that index i means the
    // same channel in both pictures.
    uint8_t* ref = stbi_load(ref_path.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(ref && w == 160 && h == 144);
    int differing = 0, first = -1;
    // Compares channel by channel: differing counts bytes, so one wrong pixel may add up to three,
    // while first is a pixel index. Index 325 would be reported as 5,2. A byte outside the 32
    // levels counts as a difference as well.
    for (int i = 0; i < 160 * 144 * 3; i++) {
        const int c = channel5_of_dump(frame.rgb[i]);
        if (c < 0 || ((c << 3) | (c >> 2)) != ref[i]) {
            differing++;
            if (first < 0)
                first = i / 3;
        }
    }
    stbi_image_free(ref);
    EXPECT_EQ(differing, 0) << "first differing pixel " << first % 160 << "," << first / 160;
}

TEST(GameProgram, BuildDigestRefusesAnotherCartridge)
{
    // A sound ROM, but not the one this variant was built for. It must be turned down by its
    // digest, which leaves the program with no ROM to start.
    const std::string rom = testrom_dir() + "/acid2/dmg-acid2.gb";
    if (kAcid2Exe.empty() || !file_exists(rom))
        GTEST_SKIP() << "acid2 test ROMs are not available";
    TempDir dir("digest");
    const ProcessResult r = run_process({kAcid2Exe, "--limit-frames", "1"}, child_env(dir, rom), dir.path, 30);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "[TAMBRO] No ROM selected \u2014 exiting.\n")) << r.err;
}

struct CommandCase {
    // Also becomes the end of the test's name, so it must be unique among the cases and hold just
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* stream_text; // expected on standard error
};

// Without this GoogleTest prints a parameter as raw bytes in its failure messages. It has to stand
// in the namespace of CommandCase to be found.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, EndsWithItsStatusAndLine)
{
    const CommandCase& c = GetParam();
    TempDir dir("cmd");
    const std::string rom = dir.file("test.gb");
    ASSERT_TRUE(write_file(rom, joypad_accumulator_rom()));
    std::vector<std::string> argv = {kTestromExe};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult r = run_process(argv, child_env(dir, rom), dir.path, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << r.err;
    // An empty stream_text is found in every output, so for the differential case the exit status
    // alone decides.
    EXPECT_TRUE(contains(r.err, c.stream_text)) << r.err;
}

// Each case must end by itself, through a frame limit, a bounded check or a refusal, or it runs
// into the 60 second limit above. "model_last_ignored" covers an option whose value is missing at
// the end of the line: the run goes on as if it were not there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandCase{"frame_limit_one", {"--limit-frames", "1"}, 0, "[LIMIT] Reached frame limit 1\n"},
        CommandCase{"model_dmg_refused", {"--model", "dmg", "--limit-frames", "1"}, 1,
                    "CGB-only ROMs cannot run with --model dmg\n"},
        CommandCase{"model_unknown", {"--model", "gbc"}, 1, "Unknown model 'gbc' (expected auto, dmg, or cgb)\n"},
        CommandCase{"model_last_ignored", {"--limit-frames", "2", "--model"}, 0, "[LIMIT] Reached frame limit 2\n"},
        CommandCase{"oracle_alone", {"--oracle-selfcheck"}, 1, "[SBORACLE] built without SameBoy oracle (configure -DGBC_COSIM_SAMEBOY=ON)"},
        CommandCase{"oracle_with_cosim", {"--cosim", "--cosim-frames", "2", "--cosim-pair", "bb", "--cosim-oracle"}, 0,
                    "[COSIM] result matched=1 "},
        CommandCase{"differential_steps", {"--differential", "500"}, 0, ""},
        CommandCase{"boot_gate_without_rom", {"--boot-gate"}, 1, "[BOOTGATE] --boot-gate requires --boot-rom PATH\n"},
        CommandCase{"performance_mode", {"--debug-performance", "--limit-frames", "1"}, 0,
                    "[PERF] Enabled performance debug logging (frame>=1.000ms, vsync>=0.100ms"}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame limit ends a run whose LCD never comes on: each frame's worth of cycles counts.
TEST(GameProgram, FrameLimitEndsTheRunWhileTheLcdStaysOff)
{
    TempDir dir("lcdoff");
    const std::string rom = dir.file("dark.gb");
    ASSERT_TRUE(write_file(rom, lcd_off_rom()));
    const ProcessResult r = run_process({kTestromExe, "--limit-frames", "5"}, child_env(dir, rom), dir.path, 60);
    ASSERT_FALSE(r.timed_out) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "[LIMIT] Reached frame limit 5\n")) << r.err;
}

// With no expected digest every candidate passes verification; what is no cartridge, or no
// file at all, still ends the start-up at once with status 1.
TEST(GameProgram, RomsThatAreNoCartridgeEndTheStartUp)
{
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;
        const char* line;
    };
    // The first four are plain files, so they get as far as loading and fail there. The header
    // ends at 0x14F, so a file needs at least 0x150 bytes and the fourth case is one short. The
    // last three are no plain files and are already passed over when a ROM is chosen, hence the
    // other message.
    const Case cases[] = {
        {"empty", [](const std::string& p) { return write_file(p, ""); }, "[TAMBRO] Failed to load ROM: "},
        {"one byte", [](const std::string& p) { return write_file(p, "\x18"); }, "[TAMBRO] Failed to load ROM: "},
        {"256 bytes", [](const std::string& p) { return write_file(p, std::string(256, '\0')); },
         "[TAMBRO] Failed to load ROM: "},
        {"header less one byte", [](const std::string& p) { return write_file(p, lcd_off_rom().substr(0, 0x14F)); },
         "[TAMBRO] Failed to load ROM: "},
        {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, "[TAMBRO] No ROM selected"},
        {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, "[TAMBRO] No ROM selected"},
        {"link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; },
         "[TAMBRO] No ROM selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("norom");
        const std::string rom = dir.file("game.gbc");
        ASSERT_TRUE(c.make(rom));
        const ProcessResult r = run_process({kTestromExe, "--limit-frames", "2"}, child_env(dir, rom), dir.path, 30);
        // A FIFO without a writer can block whoever opens it, and /dev/zero has no end; a program
        // that read them would be caught here.
        ASSERT_FALSE(r.timed_out) << r.err;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.err, c.line)) << r.err;
    }
}

// Cartridge RAM as the program saved it at shutdown.
std::string saved_ram(const TempDir& dir) { return read_file(dir.file("TAMBRO.sav")); }

TEST(GameProgram, InputScriptsDriveTheJoypad)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* script_file;
        uint8_t directions, buttons;
    };
    // First case: up sets bit 2 of the directions; A, B and start give 0x01 | 0x02 | 0x08 = 0x0B.
    // Select (0x04) stays out because F0:T:0 lasts no time, and C:A:5 has no cycle number. Cycle
    // 600000 falls in the ninth frame, at 70224 cycles each. Second case: right is held from frame
    // 10 until "-" releases it at 20, then select follows at 30.
    const Case cases[] = {
        {"input_frames_and_cycles", {"--input", "F5:UA:10, c600000 : B : 70224 ,F40:S:3,F0:T:0,C:A:5"}, nullptr,
         0x04, 0x0B},
        {"script_file", {"--script", "inputs.txt"}, "# comment\n10 R\n20 -\n30 T\n", 0x01, 0x04},
        {"lower_case_presses_nothing", {"--input", "F5:ua:10"}, nullptr, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("joypad");
        const std::string rom = dir.file("test.gb");
        ASSERT_TRUE(write_file(rom, joypad_accumulator_rom()));
        if (c.script_file) {
            ASSERT_TRUE(write_file(dir.file("inputs.txt"), c.script_file));
        }
        std::vector<std::string> argv = {kTestromExe, "--limit-frames", "60"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = run_process(argv, child_env(dir, rom), dir.path, 60);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string ram = saved_ram(dir);
        // Must hold before the bytes below are read: with no save file the string would be shorter
        // than the index.
        ASSERT_EQ(ram.size(), 8192u);
        EXPECT_EQ((uint8_t)ram[0], c.directions);
        EXPECT_EQ((uint8_t)ram[1], c.buttons);
    }
}

TEST(GameProgram, InputScriptTokensAreReportedOneByOne)
{
    TempDir dir("tokens");
    const std::string rom = dir.file("test.gb");
    ASSERT_TRUE(write_file(rom, joypad_accumulator_rom()));
    // Small f and spaces around the parts are accepted, and the report shows the token in its
    // cleaned form. The two bad tokens are refused one at a time without losing the good one;
    // accepted tokens go to standard output, refused ones to standard error.
    const ProcessResult r = run_process({kTestromExe, "--limit-frames", "1", "--input", "f5 : S : 10,F0:A:0,C:A:5"},
                                        child_env(dir, rom), dir.path, 30);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "[AUTO] Added input: Frame 5, Btns 'S', Dur 10\n")) << r.out;
    EXPECT_TRUE(contains(r.err, "[AUTO] Ignoring invalid input token 'F0:A:0'\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "[AUTO] Ignoring invalid input token 'C:A:5'\n")) << r.err;
}

TEST(GameProgram, JoypadInterruptOnlyForNewPressesOfTheSelectedGroup)
{
    TempDir dir("joyirq");
    const std::string rom = dir.file("test.gb");
    ASSERT_TRUE(write_file(rom, joypad_interrupt_rom()));
    // A at 10 (buttons selected: one interrupt), right at 20 (directions not selected: none),
    // A and B together at 30 (one more), A held on from 40 to 50 with B added at 45 (one more).
    const ProcessResult r = run_process(
        {kTestromExe, "--limit-frames", "60", "--input", "F10:A:5,F20:R:5,F30:AB:5,F40:A:10,F45:B:2"},
        child_env(dir, rom), dir.path, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ram = saved_ram(dir);
    ASSERT_EQ(ram.size(), 8192u);
    // The presses at frames 10, 30, 40 and 45 add one each and the one at 20 adds none. A and B
    // going down together count once, and B counts although A is still held.
    EXPECT_EQ((uint8_t)ram[2], 4);
}

TEST(GameProgram, UnloadableBatteryFileIsKeptAsBackup)
{
    TempDir dir("battery");
    const std::string rom = dir.file("test.gb");
    ASSERT_TRUE(write_file(rom, joypad_accumulator_rom()));
    // 100 bytes cannot fill the 8192 of cartridge RAM, so the program cannot load this save.
    const std::string short_file(100, '\x5A');
    ASSERT_TRUE(write_file(dir.file("TAMBRO.sav"), short_file));
    const ProcessResult r = run_process({kTestromExe, "--limit-frames", "10", "--input", "F2:L:3"},
                                        child_env(dir, rom), dir.path, 30);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("TAMBRO.sav.bak")), short_file);
    EXPECT_TRUE(contains(r.err, "kept it as")) << r.err;
    const std::string ram = saved_ram(dir);
    ASSERT_EQ(ram.size(), 8192u);
    // Left is bit 1. The new save holds this run's result at full size, while the old bytes live
    // on in the backup.
    EXPECT_EQ((uint8_t)ram[0], 0x02);
    EXPECT_FALSE(file_exists(dir.file("TAMBRO.sav.tmp")));
}

TEST(GameProgram, CycleDumpBenchmarkEndsAfterSavingBatteryRam)
{
    TempDir dir("cycledump");
    const std::string rom = dir.file("test.gb");
    ASSERT_TRUE(write_file(rom, joypad_accumulator_rom()));
    std::vector<std::string> env = child_env(dir, rom, false);
    // The limit of 1000 is a backstop: the run should end by itself once the last listed frame,
    // 20, is dumped, which the missing [LIMIT] line shows.
    const ProcessResult r = run_process(
        {kTestromExe, "--benchmark", "--dump-cycle-frames", "10,20", "--input", "F2:D:3", "--limit-frames", "1000"},
        env, dir.path, 30);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "[LIMIT]")) << r.err;
    EXPECT_TRUE(file_exists(dir.file("screenshot_00010.ppm")));
    EXPECT_TRUE(file_exists(dir.file("screenshot_00020.ppm")));
    const std::string ram = saved_ram(dir);
    ASSERT_EQ(ram.size(), 8192u);
    // Down is bit 3. Its presence shows that this way out of the program saves the battery RAM
    // too.
    EXPECT_EQ((uint8_t)ram[0], 0x08);
}

TEST(GameProgram, LogFileGivenTwiceUsesTheSecond)
{
    TempDir dir("logfile");
    const std::string rom = dir.file("test.gb");
    ASSERT_TRUE(write_file(rom, joypad_accumulator_rom()));
    const ProcessResult r = run_process(
        {kTestromExe, "--log-file", "first.log", "--limit-frames", "1", "--log-file", "second.log"},
        child_env(dir, rom), dir.path, 30);
    ASSERT_EQ(r.status, 0);
    // The first name must not even be created, so the log may be opened only after the whole
    // command line is read.
    EXPECT_FALSE(file_exists(dir.file("first.log")));
    const std::string log = read_file(dir.file("second.log"));
    EXPECT_TRUE(contains(log, "[LOG] Redirecting runtime output to second.log\n")) << log;
    // The other tests find this line on standard error; here it has to have followed the
    // redirection into the file.
    EXPECT_TRUE(contains(log, "[LIMIT] Reached frame limit 1\n")) << log;
}

// The window: an OpenGL ES 2.0 context under Xvfb, frames presented, then SIGTERM, which SDL
// turns into an SDL_QUIT event that ends the frame loop normally.
TEST(GameProgram, WindowUnderXvfbQuitsOnSdlQuit)
{
    const std::string xvfb = find_on_path("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string rom = testrom_dir() + "/acid2/cgb-acid2.gbc";
    if (!file_exists(rom))
        GTEST_SKIP() << "acid2 test ROM is not available";
    TempDir dir("xvfb");
    std::vector<std::string> env = child_env(dir, rom, false);
    // The bare name takes back the dummy driver that child_env has set, so that SDL opens a real
    // window on the display xvfb-run provides.
    env.push_back("SDL_VIDEODRIVER");
    // The GL driver and D-Bus keep allocations of their own until the process ends; leak checks
    // of the program's own paths are made by the headless runs.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // $$ is the shell's process id, and exec puts the program in the shell's place under that same
    // id. The file therefore names the program itself, while pid below belongs to xvfb-run.
    const std::string script = "echo $$ > program.pid; exec '" + kTestromExe + "' --dump-frames 30";
    const int pid = start_process({xvfb, "-a", "-s", "-screen 0 1024x768x24", "/bin/sh", "-c", script}, env, dir.path,
                                  dir.file("out.txt"), dir.file("err.txt"));
    ASSERT_GT(pid, 0);
    // Wait for the program to present some frames (its frame dump appears), at most 30 s.
    int program = 0;
    // 3000 waits of 10 ms make the 30 seconds. A failed start of the platform ends the wait early,
    // since no dump will come then.
    for (int i = 0; i < 3000 && !file_exists(dir.file("screenshot_00030.ppm")); i++) {
        if (contains(read_file(dir.file("err.txt")), "Failed to initialize platform"))
            break;
        usleep(10000);
    }
    program = atoi(read_file(dir.file("program.pid")).c_str());
    // atoi gives 0 for a missing or empty file, and kill with 0 would signal the test's own
    // process group, so the test has to stop here.
    ASSERT_GT(program, 0) << read_file(dir.file("err.txt"));
    kill(program, SIGTERM);
    const int status = wait_process(pid, 30);
    const std::string err = read_file(dir.file("err.txt"));
    // Status 0 tells a normal exit from a death by the signal, which would show as a failure
    // status.
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(contains(err, "[GL] vendor=")) << err;
    EXPECT_TRUE(contains(err, "[SDL] Window created.\n")) << err;
    EXPECT_FALSE(contains(err, "[LIMIT]")) << err;
    EXPECT_TRUE(file_exists(dir.file("screenshot_00030.ppm"))) << err;
}

} // namespace
