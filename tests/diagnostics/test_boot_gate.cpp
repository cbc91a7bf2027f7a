// The boot gate: a real boot ROM's hand-off against the built-in post-boot state, the
// escape watch of the DMG model, the cycle limit, and the set-up steps with their lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "diagnostics/diag_modes.h"
#include "diagnostics/state_compare.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_timing.h"
#include "tests/diagnostics/diag_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Counts the text wherever it occurs, not just at the start of a line, so callers pass a prefix
// that is distinctive enough.
int count_lines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        n++;
    return n;
}

// Holds two machines made from the same cartridge: a test installs a boot ROM in `a` and lets it
// run, while `b` keeps the built-in post-boot state as the reference. The destructor body releases
// both before `globals` restores the logging switch.
struct BootGate : ::testing::Test {
    DiagGlobals globals;
    GBContext* a = nullptr;
    GBContext* b = nullptr;
    GBCosimResult result;

    ~BootGate() override
    {
        gb_context_destroy(a);
        gb_context_destroy(b);
    }
    void load(const std::vector<u8>& rom, const GBConfig& config = diag_game_config())
    {
        a = diag_machine(rom, config);
        b = diag_machine(rom, config);
    }
    // Runs the gate on the loaded pair and returns what it wrote to stderr for closer checks. The
    // return value and result.matched must both equal `expect`. A limit of 0 selects the gate's
    // default.
    std::string run(bool expect, u64 limit = 0)
    {
        CaptureStderr();
        bool ok = gb_run_boot_gate(a, b, limit, &result);
        std::string err = GetCapturedStderr();
        EXPECT_EQ(ok, expect) << err;
        EXPECT_EQ(result.matched, expect);
        return err;
    }
    // A 256-byte boot ROM that loads B's post-boot registers (with F changed by flip) and
    // unmaps itself with its last instruction, so that it hands off at 0x0100.
    std::vector<u8> handoff_rom(u8 flip) const
    {
        std::vector<u8> rom(256, 0x00);
        // Flipping bits here makes the boot ROM hand off with flags that differ from B's; 0 gives
        // an exact match.
        u8 f = (u8)(gb_diff_flags(b) ^ flip);
        // The processor cannot load F directly, so A and F travel through BC and the stack: the
        // byte for C ends up in F, the one for B in A. The real BC and SP are loaded after that,
        // since the detour changes BC and uses the stack.
        const u8 code[] = {
            0x31, 0xFE, 0xFF,                   // LD SP,FFFE
            0x01, f, b->a,                      // LD BC,AF value
            0xC5, 0xF1,                         // PUSH BC; POP AF
            0x01, b->c, b->b,                   // LD BC
            0x11, b->e, b->d,                   // LD DE
            0x21, b->l, b->h,                   // LD HL
            0x31, (u8)b->sp, (u8)(b->sp >> 8),  // LD SP
            0xE0, 0x50,                         // LDH (50),A
        };
        // The code is 22 bytes long and fills 0x00EA to 0x00FF, so the program counter stands at
        // 0x0100 right after the unmapping write, without a jump.
        memcpy(&rom[256 - sizeof code], code, sizeof code);
        // The operand is stored low byte first: C3 EA 00 jumps to 0x00EA.
        rom[0] = 0xC3; // JP to the code
        rom[1] = (u8)(256 - sizeof code);
        rom[2] = 0x00;
        return rom;
    }
};

TEST_F(BootGate, RealColourBootRomHandsOff)
{
    std::vector<u8> boot = diag_testrom("bootroms/cgb_boot.bin");
    std::vector<u8> cart = diag_testrom("acid2/cgb-acid2.gbc");
    // The files are optional, so their absence skips the test instead of failing it.
    if (boot.empty() || cart.empty())
        GTEST_SKIP() << "boot ROM or conformance ROMs not found at " << diag_testrom_path("");
    ASSERT_EQ(boot.size(), 2304u);
    load(cart);
    ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
    ASSERT_EQ(a->boot_rom_mapped, 1);
    CaptureStderr();
    bool matched = gb_run_boot_gate(a, b, 0, &result);
    std::string err = GetCapturedStderr();
    // The lines are the record of the hand-off; whatever they say goes to the test log.
    fprintf(stdout, "%s", err.c_str());
    EXPECT_NE(err.find("[BOOTGATE] boot ROM handed off at cycle "), std::string::npos) << err;
    EXPECT_NE(err.find(" LLE pc=0100 "), std::string::npos) << err;
    EXPECT_NE(err.find("[BOOTGATE] (info) DIV: LLE div_counter="), std::string::npos);
    EXPECT_NE(err.find("[BOOTGATE] (info) APU state hash: LLE="), std::string::npos);
    EXPECT_NE(err.find(" CPU-handoff diff(s). "), std::string::npos);
    EXPECT_EQ(a->pc, 0x0100);
    // Whether the real boot ROM matches is left open; the return value, the result and the
    // difference count in the text only have to agree with one another.
    EXPECT_EQ(matched, result.matched);
    EXPECT_EQ(matched, err.find(" 0 CPU-handoff diff(s).") != std::string::npos);
}

TEST_F(BootGate, MatchingHandOffPassesWhateverDivAndSoundSay)
{
    // 18 FE is a jump to itself, which holds the cartridge in place should it run past the
    // hand-off.
    load(diag_code_rom({0x18, 0xFE}));
    std::vector<u8> boot = handoff_rom(0);
    ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
    std::string err = run(true);
    char line[256];
    // Formatted after the run because the hand-off cycle is known only then.
    snprintf(line, sizeof line,
             "[BOOTGATE] boot ROM handed off at cycle %u: LLE pc=0100 sp=FFFE vs HLE pc=0100 sp=FFFE\n", a->cycles);
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(count_lines(err, "DIFF "), 0) << err;
    // DIV has to differ for this test to mean anything: it shows that such a difference is
    // reported but not counted as a CPU difference.
    EXPECT_NE(a->div_counter, b->div_counter);
    snprintf(line, sizeof line,
             "[BOOTGATE] (info) DIV: LLE div_counter=%04X vs HLE=%04X — boot-timing fidelity signal; SameBoy (Phase "
             "B) arbitrates whether our boot timing or the HLE DIV constant is off\n",
             a->div_counter, b->div_counter);
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_NE(err.find("[BOOTGATE] 0 CPU-handoff diff(s). HLE post-boot CPU state MATCHES the real BIOS handoff.\n"),
              std::string::npos);
    EXPECT_STREQ(result.message, "0 CPU-handoff diffs");
    EXPECT_EQ(result.cycles, a->cycles);
    EXPECT_EQ(result.pc_a, 0x0100);
    EXPECT_EQ(result.pc_b, 0x0100);
    EXPECT_EQ(result.subhash, -1);
}

TEST_F(BootGate, FlagDifferencesCountAsOneLine)
{
    load(diag_code_rom({0x18, 0xFE}));
    // 0xF0 inverts all four flags Z, N, H and C at once, and still only one "f" line may appear.
    std::vector<u8> boot = handoff_rom(0xF0);
    ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
    std::string err = run(false);
    char line[96];
    snprintf(line, sizeof line, "[BOOTGATE]  DIFF f            LLE=%02X  HLE=%02X\n", gb_diff_flags(a),
             gb_diff_flags(b));
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(count_lines(err, "[BOOTGATE]  DIFF "), 1);
    EXPECT_NE(err.find("[BOOTGATE] 1 CPU-handoff diff(s). HLE CPU state differs from the real BIOS handoff (see DIFFs "
                       "above).\n"),
              std::string::npos);
    EXPECT_STREQ(result.message, "1 CPU-handoff diffs");
}

TEST_F(BootGate, RegisterAndStackDifferencesEachGetALine)
{
    load(diag_code_rom({0x18, 0xFE}));
    std::vector<u8> boot = handoff_rom(0);
    // 22 is the length of the code in handoff_rom, and 5, 16 and 18 are offsets of operand bytes
    // in it, so a change to that code has to be carried over here. A becomes 0x11 ^ 0x02 = 0x13
    // and SP becomes 0xFFFF.
    boot[256 - 22 + 5] ^= 0x02; // A (bit 0 stays set for the unmapping write)
    boot[256 - 22 + 16] ^= 0x80; // H
    boot[256 - 22 + 18] ^= 0x01; // SP low byte
    ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
    // The boot code never touches IME, so the value set here lasts until the hand-off and makes
    // the fourth difference, after A, H and SP.
    a->ime = 1;
    std::string err = run(false);
    EXPECT_NE(err.find("[BOOTGATE]  DIFF sp           LLE=FFFF  HLE=FFFE\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[BOOTGATE]  DIFF a            LLE=13  HLE=11\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[BOOTGATE]  DIFF h            LLE="), std::string::npos) << err;
    EXPECT_NE(err.find("[BOOTGATE]  DIFF ime          LLE=1  HLE=0\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[BOOTGATE] 4 CPU-handoff diff(s)."), std::string::npos);
}

TEST_F(BootGate, BootRomThatNeverHandsOff)
{
    // The second round passes 0 to check the default limit, which the expected line gives as
    // 50000000 cycles.
    for (u64 limit : {100000ull, 0ull}) {
        SCOPED_TRACE(limit);
        load(diag_code_rom({}));
        std::vector<u8> boot(256, 0x00);
        // The zero bytes before it are NOPs, so execution slides to 0x0010 and stays there; that
        // is the pc in the message.
        boot[0x10] = 0x18; // JR -2 at 0x0010
        boot[0x11] = 0xFE;
        ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
        std::string err = run(false, limit);
        char line[128];
        snprintf(line, sizeof line, "[BOOTGATE] boot ROM did NOT hand off within %llu cycles (pc=0010)\n",
                 (unsigned long long)(limit ? limit : 50000000));
        // Compares the entire output: a boot ROM that hangs gets this line and no register
        // comparison.
        EXPECT_EQ(err, line);
        EXPECT_STREQ(result.message, "boot did not hand off");
        gb_context_destroy(a);
        gb_context_destroy(b);
        // Cleared so that the fixture's destructor does not release the same machines again after
        // the last round.
        a = b = nullptr;
    }
}

TEST_F(BootGate, EscapesAreWatchedOnTheMonochromeModelOnly)
{
    // Boot ROM: count passes in C000; below 10 jump to the cartridge at 0100 (which jumps back
    // to 0000), at 10 unmap.
    std::vector<u8> boot(256, 0x00);
    // The counter is raised at 0x0003 and compared with 10 at 0x0005. The JP at 0x0009 leaves for
    // the cartridge, and the JR at 0x0007 skips it on the tenth pass to reach the write that
    // unmaps the boot ROM.
    const u8 code[] = {0x21, 0x00, 0xC0, 0x34, 0x7E, 0xFE, 0x0A, 0x28, 0x03, 0xC3, 0x00, 0x01, 0x3E, 0x01, 0xE0, 0x50};
    memcpy(boot.data(), code, sizeof code);
    std::vector<u8> cart = diag_code_rom({});
    cart[0x100] = 0xC3; // JP 0000
    cart[0x101] = 0x00;
    cart[0x102] = 0x00;
    cart[0x143] = 0x00;
    for (bool cgb : {false, true}) {
        SCOPED_TRACE(cgb);
        GBConfig config = diag_game_config();
        config.model = cgb ? 1 : 0;
        config.cgb_supported = cgb;
        config.cgb_only = 0;
        load(cart, config);
        // The boot code only increments this byte, so the count of passes has to start from zero.
        a->wram[0] = 0;
        ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
        // The unmapping write ends at 0x0010 rather than 0x0100, and the registers are not B's, so
        // the comparison fails on both models.
        std::string err = run(false);
        // Passes 1 to 9 jump out, which makes nine escapes, but only the first eight get a line.
        EXPECT_EQ(count_lines(err, "[BOOTGATE] ESCAPE #"), cgb ? 0 : 8) << err;
        if (!cgb) {
            char line[160];
            // Neither the boot code nor the cartridge changes SP, so its value after the run is
            // also the one at the first escape.
            snprintf(line, sizeof line,
                     "[BOOTGATE] ESCAPE #1: pc 0009 -> 0100 (BIOS still mapped) sp=%04X [sp]=0021 ime=0 IF=", a->sp);
            EXPECT_NE(err.find(line), std::string::npos) << err;
            EXPECT_NE(err.find("[BOOTGATE] ESCAPE #8: pc 0009 -> 0100"), std::string::npos);
        }
        EXPECT_EQ(a->wram[0], 10) << "ran on to the unmapping write";
        EXPECT_NE(err.find("[BOOTGATE] boot ROM handed off at cycle "), std::string::npos);
        gb_context_destroy(a);
        gb_context_destroy(b);
        a = b = nullptr;
    }
}

TEST_F(BootGate, RunControlsComeBack)
{
    load(diag_code_rom({}));
    std::vector<u8> boot = handoff_rom(0);
    ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
    // Distinctive values, so that a run that clears them or leaves its own behind is noticed.
    gbrt_instruction_limit = 55;
    gbrt_instruction_count = 7;
    gbrt_interp_fallback_logging = 1;
    run(true);
    EXPECT_EQ(gbrt_instruction_limit, 55u);
    EXPECT_EQ(gbrt_instruction_count, 7u);
    EXPECT_EQ(gbrt_interp_fallback_logging, 1);
    // DiagGlobals restores only the logging switch; the two instruction counters must be reset by
    // hand or they would carry over into later tests.
    gbrt_instruction_limit = 0;
    gbrt_instruction_count = 0;
    gbrt_interp_fallback_logging = 0;
}

TEST_F(BootGate, InterpreterRunsTheBootRomUnderStrictMode)
{
    load(diag_code_rom({}));
    std::vector<u8> boot = handoff_rom(0);
    ASSERT_TRUE(gb_boot_gate_install_rom(a, boot.data(), boot.size()));
    setenv("TRAVOK_STRICT_STATIC", "1", 1);
    // The variable takes effect only on a reload, so one is needed after setting it and another
    // after removing it. run() uses EXPECT checks, which do not return early, so a failure still
    // reaches the clean-up.
    gbrt_reload_strict_mode();
    run(true);
    unsetenv("TRAVOK_STRICT_STATIC");
    gbrt_reload_strict_mode();
}

struct BootRomFile : ::testing::Test {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[64] = "/tmp/tambro_bootgate_XXXXXX";
    std::string path;
    u8 buffer[GB_BOOT_ROM_MAX];
    size_t size = 0;
    BootRomFile()
    {
        EXPECT_NE(mkdtemp(dir), nullptr);
        path = std::string(dir) + "/boot.bin";
    }
    ~BootRomFile() override
    {
        // The file has to go first, as rmdir removes only an empty directory.
        unlink(path.c_str());
        rmdir(dir);
    }
    void write(size_t bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (size_t i = 0; i < bytes; i++)
            fputc((int)(i & 0xFF), f);
        fclose(f);
    }
};

TEST_F(BootRomFile, SetUpLinesAndSizes)
{
    CaptureStderr();
    EXPECT_FALSE(gb_boot_gate_read_rom(nullptr, buffer, &size));
    EXPECT_EQ(GetCapturedStderr(), "[BOOTGATE] --boot-gate requires --boot-rom PATH\n");
    CaptureStderr();
    // Nothing has been written yet, so the directory exists but the file does not.
    EXPECT_FALSE(gb_boot_gate_read_rom(path.c_str(), buffer, &size));
    EXPECT_EQ(GetCapturedStderr(), "[BOOTGATE] cannot open boot ROM: " + path + "\n");

    DiagGlobals globals;
    GBContext* ctx = diag_machine(diag_code_rom({}));
    const struct {
        size_t file, read;
        // Reading accepts any length but stops at 2304 bytes, and installing then judges the size.
        // The file of 4000 bytes is therefore cut to 2304 and accepted, while 300 and 0 are read
        // without complaint and refused at installation.
        bool accepted;
    } cases[] = {{300, 300, false}, {256, 256, true}, {2304, 2304, true}, {4000, 2304, true}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file);
        ASSERT_TRUE(gb_boot_gate_read_rom(path.c_str(), buffer, &size));
        EXPECT_EQ(size, c.read);
        CaptureStderr();
        EXPECT_EQ(gb_boot_gate_install_rom(ctx, buffer, size), c.accepted);
        std::string err = GetCapturedStderr();
        if (c.accepted) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(ctx->boot_rom_mapped, 1);
            EXPECT_EQ(ctx->pc, 0);
            EXPECT_EQ(ctx->div_counter, 8);
        } else {
            EXPECT_EQ(err, "[BOOTGATE] bad boot ROM size " + std::to_string(c.read) + " (need 256 or 2304)\n");
        }
    }
    gb_context_destroy(ctx);
}

} // namespace
