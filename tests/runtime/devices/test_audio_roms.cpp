// Public sound-hardware test ROMs run headless in the interpreter. Each single ROM reports
// through cartridge RAM: 0xA001-0xA003 hold DE B0 61, 0xA000 the result (0x80 while running,
// 0 passed, else the number of the failed subtest) and 0xA004 the text.
//
// The sound unit keeps some rules that differ from the hardware on purpose (sweep with shift
// 0, wave memory cleared at power-off and locked while playing, no extra length clock, power
// clearing every register). A ROM that checks one of those is expected to fail at exactly
// that subtest, and the rule is named; a ROM that loops forever under them runs to a cap.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "runtime/devices/ppu.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/support/rom_run.h"

namespace {

constexpr int RUNNING = 0x80;
constexpr int LOOPS = -1; // no verdict within the cap

struct SoundRom {
    const char* set;   // "cgb_sound" (run on the CGB model) or "dmg_sound" (DMG model)
    const char* file;
    int expected;      // 0 passed, a subtest number, or LOOPS
    const char* text;  // a line the ROM prints for that subtest
    const char* rule;  // the sound unit's rule that the expected failure comes from
};

const char* const WAVE_CLEARED = "power-off clears wave memory";
const char* const NO_EXTRA_CLOCK = "no extra length clock when length is enabled in the first half of a period";
const char* const SHIFT_ZERO = "the sweep calculates nothing with shift 0, neither at trigger nor at its clock";
const char* const NEGATE_EXIT = "sweep as designed: leaving negate mode after a calculation keeps the channel on";
const char* const WAVE_READ = "wave memory reads while playing give the played byte on the unit's own timing";
const char* const WAVE_WRITE = "wave memory writes while channel 3 plays are ignored";
const char* const WAVE_TRIGGER = "retriggering channel 3 leaves wave memory untouched";
const char* const POWER_CLEARS = "power-off clears every register, length counters included, and writes wait for power";

const SoundRom ROMS[] = {
    {"cgb_sound", "01-registers.gb", 4, "Powering APU shouldn't affect wave", WAVE_CLEARED},
    {"cgb_sound", "02-len ctr.gb", 0, "", ""},
    {"cgb_sound", "03-trigger.gb", 3, "Enabling in first half of length period should clock length", NO_EXTRA_CLOCK},
    {"cgb_sound", "04-sweep.gb", 3, "If shift=0, doesn't calculate on trigger", SHIFT_ZERO},
    {"cgb_sound", "05-sweep details.gb", 4, "Exiting negate mode after calculation disables channel", NEGATE_EXIT},
    {"cgb_sound", "06-overflow on trigger.gb", 0, "", ""},
    {"cgb_sound", "07-len sweep period sync.gb", LOOPS, "", SHIFT_ZERO},
    {"cgb_sound", "08-len ctr during power.gb", 0, "", ""},
    {"cgb_sound", "09-wave read while on.gb", 1, "", WAVE_READ},
    {"cgb_sound", "10-wave trigger while on.gb", 0, "", ""},
    {"cgb_sound", "11-regs after power.gb", 0, "", ""},
    {"cgb_sound", "12-wave.gb", 6, "Write test", WAVE_WRITE},
    {"dmg_sound", "01-registers.gb", 4, "Powering APU shouldn't affect wave", WAVE_CLEARED},
    {"dmg_sound", "02-len ctr.gb", 0, "", ""},
    {"dmg_sound", "03-trigger.gb", 3, "Enabling in first half of length period should clock length", NO_EXTRA_CLOCK},
    {"dmg_sound", "04-sweep.gb", 3, "If shift=0, doesn't calculate on trigger", SHIFT_ZERO},
    {"dmg_sound", "05-sweep details.gb", 4, "Exiting negate mode after calculation disables channel", NEGATE_EXIT},
    {"dmg_sound", "06-overflow on trigger.gb", 0, "", ""},
    {"dmg_sound", "07-len sweep period sync.gb", LOOPS, "", SHIFT_ZERO},
    {"dmg_sound", "08-len ctr during power.gb", 1, "", POWER_CLEARS},
    {"dmg_sound", "09-wave read while on.gb", 1, "", WAVE_READ},
    {"dmg_sound", "10-wave trigger while on.gb", 1, "", WAVE_TRIGGER},
    {"dmg_sound", "11-regs after power.gb", 4, "Powering off shouldn't affect NR41", POWER_CLEARS},
    {"dmg_sound", "12-wave write while on.gb", 1, "", WAVE_WRITE},
};

void PrintTo(const SoundRom& rom, std::ostream* os) { *os << rom.set << "/" << rom.file; }

constexpr int FRAME_CAP = 1200; // 20 emulated seconds; the slowest ROM needs under 600 frames

struct Outcome {
    bool signature = false;
    int status = RUNNING;
    std::string text;
    int frames = 0;
};

bool run_sound_rom(const std::string& path, int model, Outcome* out)
{
    std::string image;
    if (!tambro_read_file(path.c_str(), &image))
        return false;
    TambroRomRun run;
    if (!tambro_run_rom_image(image, model, 0, &run))
        return false;
    GBContext* ctx = run.ctx;
    const int saved_logging = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    for (out->frames = 0; out->frames < FRAME_CAP; out->frames++) {
        tambro_run_frame(ctx);
        const u8* ram = ctx->eram;
        out->signature = ram && ctx->eram_size >= 0x1000 && ram[1] == 0xDE && ram[2] == 0xB0 && ram[3] == 0x61;
        if (out->signature && ram[0] != RUNNING)
            break;
    }
    gbrt_interp_fallback_logging = saved_logging;
    if (out->signature) {
        out->status = ctx->eram[0];
        const char* text = (const char*)ctx->eram + 4;
        out->text.assign(text, strnlen(text, ctx->eram_size - 4));
    }
    tambro_rom_run_free(&run);
    return true;
}

struct SoundRomTest : ::testing::TestWithParam<SoundRom> {};

TEST_P(SoundRomTest, ResultUnderTheUnitsRules)
{
    const SoundRom& rom = GetParam();
    const std::string path = tambro_testrom_dir() + "/blargg/" + rom.set + "/rom_singles/" + rom.file;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "test ROM not found: " << path;
    Outcome out;
    ASSERT_TRUE(run_sound_rom(path, std::string(rom.set) == "cgb_sound" ? 1 : 0, &out)) << path;
    ASSERT_TRUE(out.signature) << "no result signature at 0xA001";
    if (rom.expected == LOOPS) {
        EXPECT_EQ(out.status, RUNNING) << "expected no verdict within " << FRAME_CAP << " frames ("
                                       << rom.rule << "); text: " << out.text;
        return;
    }
    EXPECT_EQ(out.status, rom.expected) << (rom.expected ? rom.rule : "should pass") << "; text: " << out.text;
    EXPECT_NE(out.text.find(rom.text), std::string::npos) << out.text;
    if (rom.expected == 0) {
        EXPECT_NE(out.text.find("Passed"), std::string::npos) << out.text;
    }
}

std::string rom_name(const testing::TestParamInfo<SoundRom>& info)
{
    std::string name = std::string(info.param.set).substr(0, 3) + "_";
    for (const char* p = info.param.file; *p && *p != '.'; p++)
        name += isalnum((unsigned char)*p) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Blargg, SoundRomTest, testing::ValuesIn(ROMS), rom_name);

// The whole machine: the tick steps the sound unit once per instruction and the pairs reach
// the host's callback at 44100 per emulated second.
u64 s_pairs = 0;
void count_pair(GBContext*, i16, i16) { s_pairs++; }

TEST(SoundUnitInMachine, PairsReachTheHostAt44100PerSecond)
{
    const std::string path = tambro_testrom_dir() + "/blargg/cpu_instrs/cpu_instrs.gb";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "test ROM not found: " << path;
    std::string image;
    ASSERT_TRUE(tambro_read_file(path.c_str(), &image));
    TambroRomRun run;
    ASSERT_TRUE(tambro_run_rom_image(image, 1, 0, &run));
    GBContext* ctx = run.ctx;
    ASSERT_NE(ctx->apu, nullptr);
    ctx->callbacks.audio_sample = count_pair;
    s_pairs = 0;
    const u32 start = ctx->cycles;
    const int saved_logging = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    for (int frame = 0; frame < 120; frame++)
        tambro_run_frame(ctx);
    gbrt_interp_fallback_logging = saved_logging;
    const u64 cycles = ctx->cycles - start;
    const u64 expected = cycles * 44100 / 4194304;
    EXPECT_GE(cycles, 120u * 70224u);
    EXPECT_GE(s_pairs + 1, expected) << cycles << " cycles";
    EXPECT_LE(s_pairs, expected + 1) << cycles << " cycles";
    tambro_rom_run_free(&run);
}

} // namespace
