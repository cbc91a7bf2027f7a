// HALT and STOP waits that jump to the next event end every frame exactly as the wait that
// advances 4 cycles per pass: the whole machine state, the cycle counters, every sound sample
// and serial byte agree after every frame, whatever the slices' budgets.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runtime/gb_run.h"
#include "tests/runtime/wait/wait_compare.h"
#include "tests/support/rom_run.h"

namespace {

// A small assembler for the synthetic cartridge: bytes at an address, and relative jumps to
// labels behind or ahead.
struct Code {
    std::vector<u8>* rom;
    u16 at;
    void op(std::initializer_list<u8> bytes)
    {
        for (u8 b : bytes)
            (*rom)[at++] = b;
    }
    void set_io(u8 reg, u8 value) { op({0x3E, value, 0xE0, reg}); } // LD A,value; LDH [reg],A
    void jr(u8 opcode, u16 target) { op({opcode, (u8)(target - (at + 2))}); }
    u16 jr_ahead(u8 opcode) // patched by land()
    {
        op({opcode, 0});
        return (u16)(at - 1);
    }
    void land(u16 operand) { (*rom)[operand] = (u8)(at - (operand + 1)); }
    // The entry's jump to 0x150, the five-letter title and the CGB flag; the code goes on at 0x150.
    void header(const char* title)
    {
        at = 0x100;
        op({0x00, 0xC3, 0x50, 0x01});
        memcpy(&(*rom)[0x134], title, 5);
        (*rom)[0x143] = 0x80;
        at = 0x150;
    }
};

enum : u8 { JR = 0x18, JR_NZ = 0x20 };

// Sleeps in HALT between interrupts of every source it can raise while sound plays: the timer
// (period 16, reload 0xC0), LY=LYC and later HBlank STAT requests, VBlank, serial transfers
// started every 64 wake-ups, a channel retriggered with its length counter on, a HALT with
// interrupts off, a STOP that only a pressed button ends, the LCD off for a while, and a speed
// switch every 256 wake-ups (so half of the time the waits run in double speed).
std::vector<u8> synthetic_cartridge()
{
    std::vector<u8> rom(0x8000, 0x00);
    Code c{&rom, 0};
    // Each handler counts its interrupts in a register of its own.
    const struct {
        u16 vector;
        u8 inc;
    } handlers[] = {{0x40, 0x14}, {0x48, 0x1C}, {0x50, 0x0C}, {0x58, 0x24}, {0x60, 0x2C}};
    for (auto h : handlers) {
        c.at = h.vector;
        c.op({h.inc, 0xD9}); // INC r; RETI
    }
    c.header("WAITS");
    c.set_io(0x26, 0x80); // sound on
    c.set_io(0x24, 0x77);
    c.set_io(0x25, 0xFF);
    c.set_io(0x11, 0x80);
    c.set_io(0x12, 0xF3);
    c.set_io(0x13, 0x00);
    c.set_io(0x14, 0xC7); // channel 1 on, length counter on
    c.set_io(0x45, 0x40); // LYC
    c.set_io(0x41, 0x40); // STAT: LY=LYC
    c.set_io(0x06, 0xC0); // TMA
    c.set_io(0x07, 0x05); // timer on, period 16
    c.set_io(0xFF, 0x0F); // IE: VBlank, STAT, timer, serial
    c.op({0xFB});         // EI
    u16 loop = c.at;
    c.op({0x76, 0x04});        // HALT; INC B
    c.op({0x78, 0xE6, 0x3F});  // LD A,B; AND 0x3F
    u16 no_serial = c.jr_ahead(JR_NZ);
    c.op({0x78, 0xE0, 0x01});  // SB = B
    c.set_io(0x02, 0x81);      // internal-clock transfer
    c.set_io(0x14, 0xC7);      // retrigger channel 1
    c.land(no_serial);
    c.op({0x78, 0xFE, 0x80});  // LD A,B; CP 0x80
    u16 no_di_halt = c.jr_ahead(JR_NZ);
    c.op({0xF3, 0x76, 0x00, 0xFB}); // DI; HALT; NOP; EI
    c.land(no_di_halt);
    c.op({0x78, 0xFE, 0x40});  // LD A,B; CP 0x40
    u16 no_stop_mode = c.jr_ahead(JR_NZ);
    c.set_io(0xFF, 0x00);      // nothing but a button ends this STOP
    c.set_io(0x00, 0x20);      // select the d-pad lines
    c.op({0x10, 0x00});        // STOP
    c.set_io(0xFF, 0x0F);
    c.land(no_stop_mode);
    c.op({0x78, 0xFE, 0xA0});  // LD A,B; CP 0xA0
    u16 lcd_stays_on = c.jr_ahead(JR_NZ);
    c.set_io(0x40, 0x11);      // LCD off for the next 16 wake-ups
    c.land(lcd_stays_on);
    c.op({0x78, 0xFE, 0xB0});  // LD A,B; CP 0xB0
    u16 lcd_stays = c.jr_ahead(JR_NZ);
    c.set_io(0x40, 0x91);      // LCD on again
    c.land(lcd_stays);
    c.op({0x78, 0xFE, 0xC0});  // LD A,B; CP 0xC0
    c.jr(JR_NZ, loop);
    c.set_io(0x4D, 0x01);      // arm the speed switch
    c.op({0x10, 0x00});        // STOP
    c.set_io(0x41, 0x48);      // STAT: LY=LYC and HBlank from now on
    c.jr(JR, loop);
    return rom;
}

// Holds the d-pad's right button for a few frames now and then (ends the STOP above).
void press_now_and_then(WaitTwin* twin, int frame)
{
    u8 dpad = (frame % 50) >= 45 ? 0xFE : 0xFF;
    twin->fast.joypad[0] = twin->stepwise.joypad[0] = dpad;
}

TEST(WaitEvents, SyntheticCartridgeEndsEveryFrameAlike)
{
    std::vector<u8> rom = synthetic_cartridge();
    for (u32 cap : {0u, 70224u, 4567u, 1000u}) {
        WaitTwin twin;
        ASSERT_TRUE(wait_twin_load(&twin, rom, 1));
        u64 quiet_before = gbrt_wait_quiet_ticks;
        wait_twin_expect_alike(&twin, 400, cap, "synthetic cartridge", press_now_and_then);
        EXPECT_GT(gbrt_wait_quiet_ticks, quiet_before) << "the fast wait never ran";
        // Everything the cartridge sets out to raise was raised.
        const GBContext* ctx = twin.fast.ctx;
        EXPECT_GT(ctx->d, 0) << "VBlank";
        EXPECT_GT(ctx->e, 0) << "STAT";
        EXPECT_GT(ctx->c, 0) << "timer";
        EXPECT_GT(ctx->h, 0) << "serial";
        EXPECT_GT(twin.fast.samples, 0u);
        EXPECT_GT(ctx->total_lcd_off_cycles, 0u);
        wait_twin_free(&twin);
    }
}

// Sleeps in HALT from VBlank to VBlank with nothing else to wake it, so that every wait runs
// through several of the frame sequencer's steps, while the sound unit holds what those steps act
// on: a length counter that runs out, an envelope, a sweep, all of them at once, or the sound
// powered off (the steps do nothing); every 8 frames the channels start again. Each in normal and
// double speed: the steps fall on other multiples of the divider there.
struct SequencerCase {
    const char* name;
    std::vector<std::pair<u8, u8>> writes; // sound registers, in order, at each start
};

std::vector<u8> sequencer_cartridge(const SequencerCase& sc, bool double_speed)
{
    std::vector<u8> rom(0x8000, 0x00);
    Code c{&rom, 0};
    c.at = 0x40;
    c.op({0x14, 0xD9}); // VBlank: INC D; RETI
    c.header("STEPS");
    if (double_speed) {
        c.set_io(0x4D, 0x01);
        c.op({0x10, 0x00}); // STOP: the speed switch
    }
    c.set_io(0xFF, 0x01); // IE: VBlank alone
    c.op({0xFB});         // EI
    u16 start = c.at;
    for (const auto& w : sc.writes)
        c.set_io(w.first, w.second);
    u16 loop = c.at;
    c.op({0x76, 0x00, 0x04});  // HALT; NOP; INC B
    c.op({0x78, 0xE6, 0x07});  // LD A,B; AND 7
    c.jr(JR_NZ, loop);
    c.jr(JR, start);
    return rom;
}

TEST(WaitEvents, WaitsThroughTheFrameSequencersStepsEndEveryFrameAlike)
{
    const std::pair<u8, u8> on[] = {{0x26, 0x80}, {0x25, 0xFF}, {0x24, 0x77}};
    auto with_sound = [&](std::initializer_list<std::pair<u8, u8>> channel) {
        std::vector<std::pair<u8, u8>> writes(std::begin(on), std::end(on));
        writes.insert(writes.end(), channel);
        return writes;
    };
    const SequencerCase cases[] = {
        {"a length counter that runs out", with_sound({{0x11, 0xBE}, {0x12, 0xF0}, {0x13, 0x40}, {0x14, 0xC7}})},
        {"an envelope", with_sound({{0x21, 0x80}, {0x22, 0xF1}, {0x23, 0x00}, {0x24, 0x86}})},
        {"a sweep", with_sound({{0x10, 0x11}, {0x11, 0x80}, {0x12, 0xF0}, {0x13, 0x00}, {0x14, 0x84}})},
        {"all at once, noise too",
         with_sound({{0x10, 0x21}, {0x11, 0x80}, {0x12, 0xF2}, {0x14, 0x85}, {0x21, 0xB0}, {0x22, 0x71},
                     {0x24, 0xC6}, {0x1A, 0x80}, {0x1B, 0xF0}, {0x1C, 0x20}, {0x1E, 0xC7}, {0x21, 0x80},
                     {0x41, 0xF8}, {0x42, 0xA3}, {0x43, 0x35}, {0x44, 0xC0}})},
        {"the sound off", {{0x26, 0x00}}},
    };
    for (const SequencerCase& sc : cases) {
        for (bool double_speed : {false, true}) {
            const std::vector<u8> rom = sequencer_cartridge(sc, double_speed);
            for (u32 cap : {0u, 4567u}) {
                WaitTwin twin;
                ASSERT_TRUE(wait_twin_load(&twin, rom, 1));
                const u64 quiet_before = gbrt_wait_quiet_ticks;
                wait_twin_expect_alike(&twin, 40, cap,
                                       std::string(sc.name) + (double_speed ? ", double speed" : ", normal speed"));
                EXPECT_GT(gbrt_wait_quiet_ticks, quiet_before) << sc.name << ": the fast wait never ran";
                EXPECT_GT(twin.fast.ctx->d, 30) << sc.name << ": VBlank";
                EXPECT_EQ(twin.fast.ctx->cgb_double_speed, double_speed ? 1 : 0) << sc.name;
                wait_twin_free(&twin);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// Never sleeps: a loop that reads IF (folded into D) and writes the source of an HBlank DMA
// that it arms every 256 passes, and only every 32 passes reads LY (folded into C), writes VRAM
// and clears IF with interrupts on (accesses that catch the LCD up themselves), through phases of
// the LCD's requests: VBlank alone, then HBlank STAT requests too, then the LCD off for a while.
// Should the interpreter's ticks ever let their LCD catch-ups wait for the LCD's next request,
// as the generated code's do, every read, interrupt and copy must stay where the catch-ups at
// every multiple of 256 cycles put them.
std::vector<u8> polling_cartridge()
{
    std::vector<u8> rom(0x8000, 0x00);
    Code c{&rom, 0};
    c.at = 0x40;
    c.op({0x1C, 0xD9}); // VBlank: INC E; RETI
    c.at = 0x48;
    c.op({0x2C, 0xD9}); // STAT: INC L; RETI
    c.header("POLLS");
    c.set_io(0xFF, 0x01); // IE: VBlank
    c.op({0xFB});         // EI
    u16 loop = c.at;
    c.op({0x04});                    // INC B
    c.op({0xF0, 0x0F, 0xAA, 0x57});  // LDH A,[IF]; XOR D; LD D,A
    c.op({0x78, 0xEA, 0x10, 0xC0});  // LD A,B; LD [0xC010],A (the DMA's source)
    c.op({0x78, 0xE6, 0x1F});        // LD A,B; AND 0x1F
    u16 now_and_then = c.jr_ahead(JR_NZ); // the accesses that catch the LCD up, every 32 passes
    c.op({0xF0, 0x44, 0x81, 0x4F});  // LDH A,[LY]; ADD A,C; LD C,A
    c.op({0x78, 0xEA, 0x00, 0x98});  // LD A,B; LD [0x9800],A
    c.op({0xAF, 0xE0, 0x0F});        // XOR A; LDH [IF],A
    c.land(now_and_then);
    c.op({0x78, 0xFE, 0x40});        // LD A,B; CP 0x40
    u16 no_hdma = c.jr_ahead(JR_NZ);
    c.set_io(0x51, 0xC0);
    c.set_io(0x52, 0x10);
    c.set_io(0x53, 0x80);
    c.set_io(0x54, 0x00);
    c.set_io(0x55, 0x83);            // four blocks, one per HBlank
    c.land(no_hdma);
    c.op({0x78, 0xFE, 0x80});        // LD A,B; CP 0x80
    u16 no_hblank = c.jr_ahead(JR_NZ);
    c.set_io(0x41, 0x08);            // STAT: HBlank
    c.set_io(0xFF, 0x03);
    c.land(no_hblank);
    c.op({0x78, 0xFE, 0xC0});        // LD A,B; CP 0xC0
    u16 lcd_stays_on = c.jr_ahead(JR_NZ);
    c.set_io(0x41, 0x00);
    c.set_io(0xFF, 0x01);
    c.set_io(0x40, 0x11);            // LCD off until B wraps
    c.land(lcd_stays_on);
    c.op({0x78, 0xB7});              // LD A,B; OR A
    c.jr(JR_NZ, loop);
    c.set_io(0x40, 0x91);            // LCD on
    c.jr(JR, loop);
    return rom;
}

TEST(WaitEvents, PollingCartridgeEndsEveryFrameAlike)
{
    std::vector<u8> rom = polling_cartridge();
    for (u32 cap : {0u, 70224u, 4567u}) {
        WaitTwin twin;
        ASSERT_TRUE(wait_twin_load(&twin, rom, 1));
        wait_twin_expect_alike(&twin, 300, cap, "polling cartridge");
        const GBContext* ctx = twin.fast.ctx;
        EXPECT_GT(ctx->e, 0) << "VBlank";
        EXPECT_GT(ctx->l, 0) << "STAT";
        wait_twin_free(&twin);
    }
}

// The conformance ROMs that sleep in HALT (or switch speed, or time interrupts), each for a
// few hundred frames, open-ended and in capped slices.
TEST(WaitEvents, ConformanceRomsEndEveryFrameAlike)
{
    const std::string dir = tambro_testrom_dir();
    const struct {
        const char* path;
        int model;
    } roms[] = {
        {"acid2/cgb-acid2.gbc", 1},
        {"acid2/dmg-acid2.gb", 0},
        {"blargg/halt_bug.gb", 1},
        {"blargg/interrupt_time/interrupt_time.gb", 1},
        {"blargg/cpu_instrs/individual/02-interrupts.gb", 1},
        {"blargg/instr_timing/instr_timing.gb", 1},
        {"blargg/cgb_sound/rom_singles/02-len ctr.gb", 1},
        {"blargg/dmg_sound/rom_singles/07-len sweep period sync.gb", 0},
    };
    int found = 0;
    for (const auto& r : roms) {
        std::string image;
        if (!tambro_read_file((dir + "/" + r.path).c_str(), &image))
            continue;
        found++;
        std::vector<u8> rom(image.begin(), image.end());
        for (u32 cap : {0u, 70224u}) {
            WaitTwin twin;
            ASSERT_TRUE(wait_twin_load(&twin, rom, r.model)) << r.path;
            wait_twin_expect_alike(&twin, 300, cap, r.path);
            wait_twin_free(&twin);
            if (HasFatalFailure())
                return;
        }
    }
    if (found == 0)
        GTEST_SKIP() << "no conformance ROMs in " << dir;
}

} // namespace
