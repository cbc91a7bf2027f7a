// The co-simulation run: lock-step machines compared by state hashes at checkpoints, fault
// injection, the window of the last checkpoints, audits, budgets and the run controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diagnostics/diag_modes.h"
#include "diagnostics/run_guard.h"
#include "diagnostics/state_hash.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_timing.h"
#include "tests/diagnostics/diag_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// LD HL,C000h; then forever: LD (HL),A; INC A; INC L; and a sound register write now and then.
const std::vector<u8> PROGRAM = {0x21, 0x00, 0xC0, 0x77, 0x3C, 0x2C, 0xE0, 0x13, 0x18, 0xF9};

// Counts occurrences, not lines: the search resumes one character after the last hit, so two
// matches on one line count as two. The window test relies on this to show that the split mark
// stands exactly once in the whole output.
int count_lines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        n++;
    return n;
}

// Collects the text from where the prefix is found up to, but not including, the newline. The
// match may lie in the middle of a line, and what stands before it is dropped. If the last line
// has no newline, end is npos: substr takes the rest, and the next find from npos ends the loop.
std::vector<std::string> lines_with(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find(prefix, at)) != std::string::npos) {
        size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// Holds two machines built from the same ROM and configuration, so a difference at a checkpoint
// comes from a backend, an injected fault or a field the test changed. globals is declared first
// and so destroyed last, after the destructor body has released both machines.
struct Cosim : ::testing::Test {
    DiagGlobals globals;
    GBContext* a = nullptr;
    GBContext* b = nullptr;
    GBCosimOptions options;
    GBCosimResult result;

    Cosim()
    {
        gb_cosim_default_options(&options);
        load(diag_code_rom(PROGRAM));
    }
    ~Cosim() override { unload(); }
    // Replaces both machines with new ones. A run leaves them advanced, so a test that runs twice
    // loads in between. options is not reset here: a budget or fault set for one run stays in
    // force for the next.
    void load(const std::vector<u8>& rom, const GBConfig& config = diag_game_config())
    {
        unload();
        a = diag_machine(rom, config);
        b = diag_machine(rom, config);
    }
    // Clearing the pointers keeps a later unload, from load or the destructor, from destroying the
    // same machine twice. On the first load, made by the constructor, both are still null.
    void unload()
    {
        gb_context_destroy(a);
        gb_context_destroy(b);
        a = b = nullptr;
    }
    // Runs the pair and returns what it wrote to stderr. The return value and result.matched must
    // both agree with expect; the captured text is shown if the return value does not.
    std::string run(bool expect)
    {
        CaptureStderr();
        bool ok = gb_run_cosim(a, b, &options, &result);
        std::string err = GetCapturedStderr();
        EXPECT_EQ(ok, expect) << err;
        EXPECT_EQ(result.matched, expect);
        return err;
    }
};

TEST_F(Cosim, CheckpointBudgetWithProgressLines)
{
    options.checkpoints = 10;
    options.log_interval = 1;
    std::string err = run(true);
    // rfind from position 0 can match only at the very start, so this checks that the output
    // begins with the header. It also pins the defaults: no audit and no fault.
    EXPECT_EQ(err.rfind("[COSIM] start pair=(generated vs interpreter) stride=456 audit=0 inject=0@0\n", 0), 0u) << err;
    std::vector<std::string> progress = lines_with(err, "[COSIM] cp=");
    ASSERT_EQ(progress.size(), 10u) << err;
    for (unsigned i = 0; i < 10; i++) {
        unsigned cp = 0, cycles = 0;
        ASSERT_EQ(sscanf(progress[i].c_str(), "[COSIM] cp=%u cyc=%u", &cp, &cycles), 2) << progress[i];
        EXPECT_EQ(cp, i);
        // Targets are multiples of the stride, and a checkpoint is taken after the step that
        // reaches its target: checkpoint 0 falls in 456 to 479, checkpoint 9 in 4560 to 4583.
        // Counting the next target from the actual stop would let the overshoots add up past this
        // range.
        EXPECT_GE(cycles, 456 * (i + 1));
        EXPECT_LT(cycles, 456 * (i + 1) + 24) << "checkpoint at the first step past its target";
    }
    EXPECT_NE(err.find("[COSIM] MATCHED 10 checkpoints / 0 frames; chain="), std::string::npos) << err;
    EXPECT_EQ(result.checkpoints, 10u);
    // These two fields describe a split; after a match they read 0 and -1.
    EXPECT_EQ(result.checkpoint, 0u);
    EXPECT_EQ(result.subhash, -1);
    EXPECT_EQ(result.pc_a, a->pc);
    EXPECT_EQ(result.pc_b, b->pc);
    EXPECT_STREQ(result.message, "matched");
    char chain[32];
    // The chain is printed as 16 upper-case digits with leading zeros and is the last item on its
    // line.
    snprintf(chain, sizeof chain, "chain=%016llX\n", (unsigned long long)result.chain);
    EXPECT_NE(err.find(chain), std::string::npos);
}

TEST_F(Cosim, ChainFoldsTheCheckpointHashesOfA)
{
    // The same run twice gives the same chain; a run one checkpoint longer a different one.
    options.checkpoints = 3;
    run(true);
    u64 chain3 = result.chain;
    load(diag_code_rom(PROGRAM));
    run(true);
    EXPECT_EQ(result.chain, chain3);
    load(diag_code_rom(PROGRAM));
    options.checkpoints = 4;
    run(true);
    EXPECT_NE(result.chain, chain3);
}

TEST_F(Cosim, StrideZeroMeansAScanline)
{
    options.stride = 0;
    options.checkpoints = 1;
    std::string err = run(true);
    EXPECT_NE(err.find(" stride=456 "), std::string::npos) << err;
    // The budget is still one checkpoint, so this run ends at the first step that reaches 1000
    // cycles.
    options.stride = 1000;
    load(diag_code_rom(PROGRAM));
    err = run(true);
    EXPECT_NE(err.find(" stride=1000 "), std::string::npos) << err;
    EXPECT_GE(a->cycles, 1000u);
}

struct InjectCase {
    u32 target;
    const char* area;
};

const InjectCase INJECT_CASES[] = {
    {GB_COSIM_INJECT_WRAM, "wram"}, {GB_COSIM_INJECT_PPU, "ppu"},     {GB_COSIM_INJECT_APU, "apu"},
    {GB_COSIM_INJECT_CPU, "cpu"},   {GB_COSIM_INJECT_TIMER, "timer"},
};

// Builds the start of the expected message from the machines' own values, so it must be called
// after the run, while both still hold the state they stopped in. The APU case gives just the
// fixed part of the text, which works because the caller compares by prefix.
std::string expected_difference(u32 target, const GBContext* a, const GBContext* b)
{
    char text[256];
    switch (target) {
    case GB_COSIM_INJECT_WRAM:
        snprintf(text, sizeof text, "WRAM mismatch at offset 0x123: %02X != %02X", a->wram[0x123], b->wram[0x123]);
        break;
    case GB_COSIM_INJECT_PPU:
        snprintf(text, sizeof text, "PPU field mode_cycles mismatch: %u != %u", a->ppu->mode_cycles,
                 b->ppu->mode_cycles);
        break;
    case GB_COSIM_INJECT_CPU: snprintf(text, sizeof text, "b mismatch: %u != %u", a->b, b->b); break;
    case GB_COSIM_INJECT_TIMER:
        snprintf(text, sizeof text, "div_counter mismatch: %u != %u", a->div_counter, b->div_counter);
        break;
    default: snprintf(text, sizeof text, "APU internal state mismatch: "); break;
    }
    return text;
}

TEST_F(Cosim, EveryInjectedFaultIsCaughtAtItsCheckpoint)
{
    for (const InjectCase& c : INJECT_CASES) {
        for (u64 at : {0ull, 3ull}) {
            SCOPED_TRACE(std::string(c.area) + " at " + std::to_string(at));
            load(diag_code_rom(PROGRAM));
            options.inject_target = c.target;
            options.inject_checkpoint = at;
            std::string err = run(false);
            char line[128];
            snprintf(line, sizeof line, "[COSIM] injected fault target=%u at checkpoint %llu\n", c.target,
                     (unsigned long long)at);
            EXPECT_NE(err.find(line), std::string::npos) << err;
            snprintf(line, sizeof line, "[COSIM] FIRST DIVERGENCE at checkpoint %llu cyc=%u subsystem=%s\n",
                     (unsigned long long)at, a->cycles, c.area);
            EXPECT_NE(err.find(line), std::string::npos) << err;
            std::string text = expected_difference(c.target, a, b);
            EXPECT_EQ(std::string(result.message).rfind(text, 0), 0u) << result.message;
            EXPECT_NE(err.find("[COSIM] " + text), std::string::npos);
            EXPECT_EQ(result.checkpoint, at);
            // checkpoints counts those that matched before the split. With the fault at 3,
            // checkpoints 0, 1 and 2 match, which makes 3, the same number as the index of the
            // split.
            EXPECT_EQ(result.checkpoints, at);
            EXPECT_EQ(result.cycles, a->cycles);
            EXPECT_STREQ(gb_cosim_subhash_name(result.subhash), c.area);
            EXPECT_NE(err.find("[DIFF] A PC="), std::string::npos);
            EXPECT_NE(err.find("[DIFF] B PC="), std::string::npos);
        }
    }
}

TEST_F(Cosim, WindowShowsTheLastCheckpointsEndingWithTheSplit)
{
    // The window holds up to 64 checkpoints, the split included. A split at 4 leaves 0 to 4, five
    // rows; a split at 99 leaves the last 64 of 100, so the first row is 99 - 64 + 1 = 36.
    const struct {
        u64 split_at;
        size_t held;
        unsigned first;
    } cases[] = {{4, 5, 0}, {99, 64, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split_at);
        load(diag_code_rom(PROGRAM));
        options.inject_target = GB_COSIM_INJECT_CPU;
        options.inject_checkpoint = c.split_at;
        std::string err = run(false);
        char head[64];
        snprintf(head, sizeof head, "[COSIM] window (last %zu checkpoints):\n", c.held);
        EXPECT_NE(err.find(head), std::string::npos) << err;
        // The three spaces before cp= tell window rows from progress lines, which have one.
        std::vector<std::string> rows = lines_with(err, "[COSIM]   cp=");
        ASSERT_EQ(rows.size(), c.held);
        unsigned cp = 0;
        ASSERT_EQ(sscanf(rows.front().c_str(), "[COSIM]   cp=%u", &cp), 1);
        EXPECT_EQ(cp, c.first);
        ASSERT_EQ(sscanf(rows.back().c_str(), "[COSIM]   cp=%u", &cp), 1);
        EXPECT_EQ(cp, c.split_at);
        EXPECT_EQ(count_lines(err, "  <-- SPLIT"), 1);
        EXPECT_NE(rows.back().find("  <-- SPLIT"), std::string::npos);
        char row[160];
        snprintf(row, sizeof row, "[COSIM]   cp=%-8llu cyc=%-10u A=", (unsigned long long)c.split_at, a->cycles);
        EXPECT_EQ(rows.back().rfind(row, 0), 0u) << rows.back();
        // The program's loop lies at 0153h to 0159h, so the leading digits 015 hold wherever in it
        // the machine stopped; the last digit is left open.
        EXPECT_NE(rows.back().find(" pcA=000:015"), std::string::npos) << rows.back();
    }
}

TEST_F(Cosim, SplitThatTheExactCompareCannotPlace)
{
    a->dma.start_delay = 5; // hashed, not compared, and idle while no DMA is pending
    std::string err = run(false);
    EXPECT_NE(err.find("[COSIM] FIRST DIVERGENCE at checkpoint 0 cyc="), std::string::npos) << err;
    // One search string spans both lines, so the note on the failed compare must follow the
    // divergence line directly.
    EXPECT_NE(err.find(" subsystem=dma\n[COSIM] hash split in subsystem 'dma' not localized by exact compare\n"),
              std::string::npos)
        << err;
    EXPECT_STREQ(result.message, "hash split in subsystem 'dma' not localized by exact compare");
    EXPECT_EQ(result.subhash, 2);
}

TEST_F(Cosim, AuditsCompareBytesAtTheirInterval)
{
    options.audit_interval = 1;
    options.checkpoints = 20;
    run(true);

    load(diag_code_rom(PROGRAM));
    a->last_joypad = 0; // not hashed, but compared
    // Checkpoint 0 is audited whatever the interval, so the difference shows at once and not at
    // the third checkpoint. The failed checkpoint is not counted as matched, and subhash stays -1
    // because no hash differed.
    options.audit_interval = 3;
    std::string err = run(false);
    EXPECT_NE(err.find("[COSIM] AUDIT FAILURE at checkpoint 0: hashes matched but bytes differ "
                       "(last_joypad mismatch: 0 != 255) — TOOL BUG\n"),
              std::string::npos)
        << err;
    EXPECT_STREQ(result.message, "audit failure (hash/byte disagree): last_joypad mismatch: 0 != 255");
    EXPECT_EQ(result.checkpoints, 0u);
    EXPECT_EQ(result.frames, 0u);
    EXPECT_EQ(result.checkpoint, 0u);
    EXPECT_EQ(result.cycles, a->cycles);
    EXPECT_EQ(result.subhash, -1);
}

TEST_F(Cosim, PairsNameTheirBackends)
{
    const struct {
        u32 a, b;
        const char* text;
    } pairs[] = {{0, 1, "pair=(generated vs interpreter)"},
                 {0, 0, "pair=(generated vs generated)"},
                 {1, 1, "pair=(interpreter vs interpreter)"}};
    for (const auto& p : pairs) {
        load(diag_code_rom(PROGRAM));
        options.backend_a = p.a;
        options.backend_b = p.b;
        options.checkpoints = 50;
        std::string err = run(true);
        EXPECT_NE(err.find(p.text), std::string::npos) << err;
    }
}

TEST_F(Cosim, InterpreterPairMatchesOverManyFramesOfAPublicRom)
{
    std::vector<u8> rom = diag_testrom("acid2/cgb-acid2.gbc");
    if (rom.empty())
        GTEST_SKIP() << "conformance ROMs not found at " << diag_testrom_path("");
    load(rom);
    options.backend_a = GB_BACKEND_INTERPRETER;
    options.backend_b = GB_BACKEND_INTERPRETER;
    options.frames = 120;
    options.audit_interval = 500;
    run(true);
    EXPECT_EQ(result.frames, 120u);
    // A frame is 154 scanlines, so a stride of one scanline gives about 120 * 154 = 18480
    // checkpoints. The bound of 18000 leaves some room below that.
    EXPECT_GT(result.checkpoints, 120u * 150);
}

TEST_F(Cosim, DefaultPairMatchesOnAPublicRomWithInput)
{
    std::vector<u8> rom = diag_testrom("blargg/cpu_instrs/individual/01-special.gb");
    if (rom.empty())
        GTEST_SKIP() << "conformance ROMs not found at " << diag_testrom_path("");
    // This ROM is not a colour game, so the machines from the constructor's configuration are
    // replaced by ones with the colour flags off and compatibility mode on.
    GBConfig config = diag_game_config();
    config.cgb_supported = 0;
    config.cgb_only = 0;
    config.cgb_compatibility_mode = 1;
    load(rom, config);
    options.frames = 30;
    options.input_script = "F2:AS:3,C300000:U:5000";
    std::string err = run(true);
    EXPECT_NE(err.find("[COSIM] MATCHED "), std::string::npos);
    EXPECT_EQ(result.frames, 30u);
}

TEST_F(Cosim, RunControlsComeBackOnEveryPath)
{
    // The two arrays differ in address and content, so a pointer swapped between the machines or
    // left on the script's input would show.
    u8 host_a[2] = {1, 2}, host_b[2] = {3, 4};
    for (bool split : {false, true}) {
        load(diag_code_rom(PROGRAM));
        a->joypad = host_a;
        b->joypad = host_b;
        gbrt_instruction_limit = 777;
        gbrt_instruction_count = 5;
        gbrt_interp_fallback_logging = 1;
        options.input_script = "F0:B:1";
        options.checkpoints = 300;
        // The target is set in both passes because options outlives the load; the same checks then
        // cover a matched end and a split end.
        options.inject_target = split ? GB_COSIM_INJECT_CPU : GB_COSIM_INJECT_NONE;
        run(!split);
        EXPECT_EQ(a->joypad, host_a);
        EXPECT_EQ(b->joypad, host_b);
        EXPECT_EQ(gbrt_instruction_limit, 777u);
        EXPECT_EQ(gbrt_instruction_count, 5u);
        EXPECT_EQ(gbrt_interp_fallback_logging, 1);
        gbrt_instruction_limit = 0;
        gbrt_instruction_count = 0;
        gbrt_interp_fallback_logging = 0;
        // The machines live until the next load or the fixture's destructor, longer than these
        // local arrays, so the pointers are cleared here.
        a->joypad = b->joypad = nullptr;
    }
}

TEST_F(Cosim, BadInputScriptEndsBeforeTheStart)
{
    options.input_script = "F1:A:0";
    std::string err = run(false);
    // Comparing the whole output shows that no start line was printed. The message gives just the
    // first field of the entry, F1.
    EXPECT_EQ(err, "[COSIM] invalid input script token: F1\n");
    EXPECT_STREQ(result.message, "invalid input script token: F1");
    EXPECT_EQ(result.subhash, -1);
}

TEST_F(Cosim, FrameBudgetEndsTheRun)
{
    options.frames = 2;
    std::string err = run(true);
    EXPECT_EQ(result.frames, 2u);
    EXPECT_NE(err.find(" / 2 frames; chain="), std::string::npos) << err;
}

TEST_F(Cosim, InterpreterSideRunsUnderStrictMode)
{
    // The reload must follow setenv, since changing the environment alone does not update the
    // cached mode. The same pair of steps at the end keeps strict mode from reaching later tests
    // in this process.
    setenv("TRAVOK_STRICT_STATIC", "1", 1);
    gbrt_reload_strict_mode();
    options.backend_a = GB_BACKEND_INTERPRETER;
    options.checkpoints = 20;
    run(true);
    // The run must leave both the variable and the mode as it found them.
    EXPECT_STREQ(getenv("TRAVOK_STRICT_STATIC"), "1");
    EXPECT_TRUE(gbrt_strict_mode());
    unsetenv("TRAVOK_STRICT_STATIC");
    gbrt_reload_strict_mode();
}

TEST_F(Cosim, HaltBugStepOfTheTranslatedSideRunsUnderStrictMode)
{
    setenv("TRAVOK_STRICT_STATIC", "1", 1);
    gbrt_reload_strict_mode();
    a->pc = 0x0150; // LD HL,C000h
    // With the halt bug the opcode fetch does not advance pc. The bytes are 21 00 C0: 21 is read
    // at 0150h as the opcode and again as the low operand, 00 at 0151h becomes the high one, and
    // pc ends at 0152h instead of 0153h.
    a->halt_bug = 1;
    GBRunGuard guard;
    // The step runs between begin and end of one guard, which is given both machines even though
    // only a is stepped.
    gb_run_guard_begin(&guard, a, b);
    gb_run_guard_step(&guard, a, GB_BACKEND_TRANSLATED);
    gb_run_guard_end(&guard);
    EXPECT_EQ(a->halt_bug, 0);
    EXPECT_EQ(a->pc, 0x0152);
    EXPECT_EQ(a->l, 0x21) << "the opcode byte was read again as the operand";
    unsetenv("TRAVOK_STRICT_STATIC");
    gbrt_reload_strict_mode();
}

} // namespace
