// Interpreter sessions that run on across control transfers where nothing watches them, against
// the same machine whose sessions are watched (and so end at every transfer): after every frame
// both agree on the state, the sound samples, the serial bytes, the fallback and interpreter
// counts and the instruction counter. Strict mode still ends the program at the first fallback
// with the same lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "tests/runtime/interp/run_on_twin.h"
#include "tests/runtime/machine_fixture.h"
#include "tests/support/rom_run.h"

namespace {

// ---- A synthetic cartridge: code in ROM bank 0, a switched bank, work RAM and HRAM ----

void put(std::vector<u8>& rom, size_t at, const std::vector<u8>& bytes)
{
    for (size_t i = 0; i < bytes.size(); i++)
        rom[at + i] = bytes[i];
}

// A loop that crosses every kind of transfer (CALL and RET into work RAM, HRAM and a switched
// bank, RST, JP (HL), conditional jumps and returns), writes LCD registers, starts an OAM DMA
// from HRAM, waits in HALT for the timer and VBlank interrupts, runs into the HALT bug every
// sixteenth pass and, on CGB, switches to double speed first.
std::vector<u8> synthetic_cart(bool cgb)
{
    TestCart cart;
    cart.type = 0x01; // MBC1
    cart.banks = 4;
    cart.cgb = cgb;
    std::vector<u8> rom = make_cart_image(cart);
    put(rom, 0x0008, {0x0C, 0xC9});                                                 // RST 08: INC C; RET
    put(rom, 0x0040, {0xC3, 0x20, 0x02});                                           // VBlank: JP 0220
    put(rom, 0x0220, {0xF5, 0xFA, 0x00, 0xC1, 0x3C, 0xEA, 0x00, 0xC1, 0xF1, 0xD9}); // count at C100, RETI
    put(rom, 0x0048, {0xD9});
    put(rom, 0x0050, {0x14, 0xD9}); // timer: INC D; RETI
    put(rom, 0x0058, {0xD9});
    put(rom, 0x0060, {0xD9});
    if (cgb)
        put(rom, 0x0100, {0x00, 0xC3, 0x00, 0x02}); // to the speed switch first
    else
        put(rom, 0x0100, {0x00, 0xC3, 0x50, 0x01});
    put(rom, 0x0200, {0x3E, 0x01, 0xE0, 0x4D, 0x10, 0x00, 0xC3, 0x50, 0x01}); // KEY1 = 1; STOP; JP 0150
    put(rom, 0x0150, {
        0xF3,             // DI
        0x31, 0xF0, 0xDF, // LD SP,DFF0
        0x21, 0x00, 0x03, // LD HL,0300
        0x11, 0x00, 0xC0, // LD DE,C000
        0x06, 0x40,       // LD B,40
        0x2A,             // LD A,(HL+)
        0x12,             // LD (DE),A
        0x13,             // INC DE
        0x05,             // DEC B
        0x20, 0xFA,       // JR NZ,-6
        0x21, 0x40, 0x03, // LD HL,0340
        0x0E, 0x80,       // LD C,80
        0x06, 0x10,       // LD B,10
        0x2A,             // LD A,(HL+)
        0xE2,             // LD (FF00+C),A
        0x0C,             // INC C
        0x05,             // DEC B
        0x20, 0xFA,       // JR NZ,-6
        0x3E, 0x05,       // LD A,05
        0xE0, 0x07,       // LDH (TAC),A: timer on, 16 cycles a step
        0x3E, 0x05,       // LD A,05
        0xE0, 0xFF,       // LDH (IE),A: VBlank and timer
        0xFB,             // EI
        // 0178: the loop
        0xCD, 0x00, 0xC0, // CALL C000
        0xCF,             // RST 08
        0x3E, 0x02,       // LD A,02
        0xEA, 0x00, 0x20, // LD (2000),A: bank 2
        0xCD, 0x00, 0x40, // CALL 4000
        0x3E, 0x01,       // LD A,01
        0xEA, 0x00, 0x20, // LD (2000),A: bank 1
        0x21, 0x90, 0x01, // LD HL,0190
        0xE9,             // JP (HL)
        0x00, 0x00, 0x00,
        // 0190
        0xF0, 0x44,       // LDH A,(LY)
        0xE0, 0x43,       // LDH (SCX),A
        0xFE, 0x90,       // CP 90
        0x38, 0x05,       // JR C,+5
        0xF3,             // DI: no interrupt while the DMA holds the bus
        0xCD, 0x80, 0xFF, // CALL FF80: OAM DMA
        0xFB,             // EI
        0x76,             // HALT
        0x79,             // LD A,C
        0xE6, 0x0F,       // AND 0F
        0x20, 0x0B,       // JR NZ,+11
        0xF3,             // DI
        0x3E, 0x04,       // LD A,04
        0xE0, 0x0F,       // LDH (IF),A: timer pending
        0x76,             // HALT with IME off: the HALT bug
        0x04,             // INC B (runs twice)
        0xAF,             // XOR A
        0xE0, 0x0F,       // LDH (IF),A
        0xFB,             // EI
        0xC3, 0x78, 0x01, // JP 0178
    });
    // Copied to C000: every eighth call, a counting loop over C020-C027.
    put(rom, 0x0300, {
        0x1C,             // INC E
        0x7B,             // LD A,E
        0xE6, 0x07,       // AND 07
        0x20, 0x06,       // JR NZ,+6
        0xCD, 0x10, 0xC0, // CALL C010
        0x18, 0x01,       // JR +1
        0x00,             //
        0xC9,             // RET
        0x00, 0x00, 0x00,
        // C010
        0x21, 0x20, 0xC0, // LD HL,C020
        0x06, 0x08,       // LD B,08
        0x34,             // INC (HL)
        0x2C,             // INC L
        0x05,             // DEC B
        0xC2, 0x15, 0xC0, // JP NZ,C015
        0xC9,             // RET
    });
    // Copied to FF80: OAM DMA from C000 and the wait for its end.
    put(rom, 0x0340, {0x3E, 0xC0, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9});
    // Bank 2, 4000: a decimal count and a conditional return.
    put(rom, 0x8000, {0x7A, 0xC6, 0x01, 0x27, 0x57, 0xC8, 0xC9});
    return rom;
}

struct SyntheticCase {
    const char* name;
    bool cgb;
    u32 cap;
    RunOnWatcher watcher;
};

TEST(InterpRunOn, SyntheticCartridgeMatchesSessionBySession)
{
    const SyntheticCase cases[] = {
        {"DMG, open-ended slices, summary armed", false, 0, RunOnWatcher::Summary},
        {"DMG, slices of 1111 cycles, summary armed", false, 1111, RunOnWatcher::Summary},
        {"CGB double speed, open-ended slices, summary armed", true, 0, RunOnWatcher::Summary},
        {"CGB double speed, slices of 777 cycles, entry trace", true, 777, RunOnWatcher::EntryTrace},
        {"CGB double speed, open-ended slices, entry trace", true, 0, RunOnWatcher::EntryTrace},
    };
    for (const SyntheticCase& c : cases) {
        RunOnTwin twin(synthetic_cart(c.cgb), c.cgb ? 1 : 0, c.watcher);
        twin.expect_alike(40, c.cap, c.name);
        const GBContext* ctx = twin.free_machine().ctx;
        EXPECT_GT(ctx->wram[0x100], 30) << c.name << ": VBlank interrupts were taken";
        EXPECT_EQ(ctx->cgb_double_speed, c.cgb ? 1 : 0) << c.name;
        // Far more sessions than runs: the run-on stood for many of them.
        EXPECT_GT(ctx->interp_entries, 10000u) << c.name;
    }
}

// Public ROMs that reach every instruction, the interrupts, the timer, HALT and the LCD.
struct RomCase {
    const char* path;
    int model;
    int frames;
};

TEST(InterpRunOn, PublicRomsMatchSessionBySession)
{
    const RomCase cases[] = {
        {"blargg/cpu_instrs/cpu_instrs.gb", 1, 400},
        {"blargg/cpu_instrs/individual/02-interrupts.gb", 0, 120},
        {"blargg/instr_timing/instr_timing.gb", 0, 120},
        {"blargg/mem_timing/individual/03-modify_timing.gb", 1, 120},
        {"blargg/halt_bug.gb", 0, 120},
        {"blargg/interrupt_time/interrupt_time.gb", 1, 120},
        {"acid2/cgb-acid2.gbc", 1, 30},
        {"acid2/dmg-acid2.gb", 0, 30},
    };
    int ran = 0;
    for (const RomCase& c : cases) {
        std::string image;
        const std::string path = tambro_testrom_dir() + "/" + c.path;
        if (!tambro_read_file(path.c_str(), &image))
            continue;
        ran++;
        RunOnTwin twin(std::vector<u8>(image.begin(), image.end()), c.model, RunOnWatcher::Summary);
        twin.expect_alike(c.frames / kRunOnFrameShare, 0, c.path);
        if (testing::Test::HasFatalFailure())
            return;
    }
    if (!ran)
        GTEST_SKIP() << "conformance ROMs not found at " << tambro_testrom_dir();
}

// Under strict mode the first fallback ends the program before any session runs, whichever
// path of the dispatcher it takes (a page of the tables, or memory outside them).
TEST(InterpRunOn, StrictModeEndsTheProgramAtTheFirstFallback)
{
    struct Case {
        u16 pc;
        const char* lines;
    } cases[] = {
        {0x0150, "^\\[DISPATCH\\] cycle=[0-9]+ 000:0150 sp=FFFE bios=0 dma=0\n"
                 "\\[STATIC\\] dispatch fallback at 000:0150\n$"},
        {0xC000, "^\\[DISPATCH\\] cycle=[0-9]+ 001:C000 sp=FFFE bios=0 dma=0\n"
                 "\\[STATIC\\] dispatch fallback at 001:C000\n$"},
    };
    for (const Case& c : cases) {
        auto run = [&c]() {
            TestCart cart;
            GBContext* ctx = make_machine(cart);
            gbrt_interp_fallback_logging = 0;
            ctx->io[GB_IE_INDEX] = 0;
            place_code(ctx, 0xC000, {0x00, 0x18, 0xFD});
            ctx->pc = c.pc;
            ctx->sp = 0xFFFE;
            setenv("TRAVOK_STRICT_STATIC", "1", 1);
            gbrt_reload_strict_mode();
            gb_run_cycles(ctx, 10000);
            exit(0);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), c.lines) << std::hex << c.pc;
    }
}

} // namespace
