// Infrared port: the register rules, through the memory bus and directly, and the 3-byte
// snapshot block with its refusals.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/devices/ir.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_context.h"

namespace {

// Owns one port per test or table case; the destructor frees it even when a failed ASSERT returns
// from the test early.
struct IrPort {
    GBIr* ir = gb_ir_create();
    ~IrPort() { gb_ir_destroy(ir); }
};

struct LedLog {
    std::vector<bool> changes;
    // The callback is a plain function and cannot capture the log, so the log travels as the user
    // pointer and is cast back here.
    static void observe(void* user, bool on) { ((LedLog*)user)->changes.push_back(on); }
};

TEST(IrRegister, ReadsFollowTheWrittenBits)
{
    // A read gives bits 7, 6 and 0 as written, bits 2-5 set, and bit 1 set while no light is seen:
    // 0x80 reads as 0x80 | 0x3C | 0x02 = 0xBE.
    struct Case {
        u8 written;
        u8 read;
    } cases[] = {
        {0xC1, 0xFF}, // LED on, reading enabled, no light
        {0x00, 0x3E},
        {0x01, 0x3F},
        {0x80, 0xBE},
        {0x3E, 0x3E}, // bits 1-5 are not stored
    };
    for (const Case& c : cases) {
        IrPort p;
        gb_ir_write_rp(p.ir, c.written);
        EXPECT_EQ(gb_ir_read_rp(p.ir), c.read) << std::hex << (int)c.written;
    }
}

TEST(IrRegister, LightIsSeenOnlyWithBothReadEnableBits)
{
    IrPort p;
    // The block is LED, light, read enable. Light is present, yet with 0x80 alone bit 1 stays set;
    // after 0xC0 it drops, giving 0xC0 | 0x3C = 0xFC.
    const u8 block[3] = {0, 1, 0x80};
    ASSERT_TRUE(gb_ir_load_state(p.ir, block, 3));
    EXPECT_EQ(gb_ir_read_rp(p.ir), 0xBE);
    gb_ir_write_rp(p.ir, 0xC0);
    EXPECT_EQ(gb_ir_read_rp(p.ir), 0xFC);
}

TEST(IrRegister, WithoutAPortWritesAreIgnoredAndReadsGiveFF)
{
    gb_ir_write_rp(nullptr, 0xC1);
    EXPECT_EQ(gb_ir_read_rp(nullptr), 0xFF);
}

TEST(IrRegister, TheObserverHearsOnlyLedChanges)
{
    IrPort p;
    LedLog log;
    gb_ir_set_led_observer(p.ir, LedLog::observe, &log);
    // The LED bit goes 1, 1, 1, 0, 0, 1, so three of the six writes change it: on, off, on.
    for (u8 v : {0x01, 0x01, 0xC1, 0x00, 0x40, 0x01}) gb_ir_write_rp(p.ir, v);
    EXPECT_EQ(log.changes, (std::vector<bool>{true, false, true}));
    gb_ir_set_led_observer(p.ir, nullptr, nullptr);
    // This write does turn the LED off, so a count still at 3 shows that the observer is gone.
    gb_ir_write_rp(p.ir, 0x00);
    EXPECT_EQ(log.changes.size(), 3u);
}

TEST(IrRegister, TheBusRoutesRpInColourModeOnly)
{
    GBConfig config = {};
    config.model = 1;
    config.cgb_supported = 1;
    config.serial_enabled = 1;
    GBContext* ctx = gb_context_create(&config);
    ASSERT_NE(ctx->ir, nullptr);
    gb_write8(ctx, 0xFF56, 0xC1);
    EXPECT_EQ(gb_read8(ctx, 0xFF56), 0xFF);
    // A missing port also reads 0xFF, so this field and the 0x3E below are what prove that the
    // writes arrive.
    EXPECT_EQ(ctx->ir->led_on, 1);
    gb_write8(ctx, 0xFF56, 0x00);
    EXPECT_EQ(gb_read8(ctx, 0xFF56), 0x3E);
    gb_context_destroy(ctx);
}

TEST(IrState, SaveAndLoadRoundTrip)
{
    IrPort a, b;
    gb_ir_write_rp(a.ir, 0xC1);
    EXPECT_EQ(gb_ir_state_size(), 3u);
    u8 block[3] = {};
    ASSERT_TRUE(gb_ir_save_state(a.ir, block, sizeof block));
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 0);
    // The enable bits are saved in their register positions, without the LED bit of the written
    // 0xC1.
    EXPECT_EQ(block[2], 0xC0);
    ASSERT_TRUE(gb_ir_load_state(b.ir, block, sizeof block));
    EXPECT_EQ(gb_ir_read_rp(b.ir), 0xFF);
    EXPECT_FALSE(gb_ir_save_state(a.ir, block, 2));
    EXPECT_FALSE(gb_ir_save_state(a.ir, nullptr, 3));
    EXPECT_FALSE(gb_ir_save_state(nullptr, block, 3));
}

TEST(IrState, LightReceivedRestoresAPortThatSeesLight)
{
    IrPort p;
    const u8 block[3] = {0x01, 0x01, 0xC0};
    ASSERT_TRUE(gb_ir_load_state(p.ir, block, 3));
    // 0xC0 | 0x3C | 0x01: bit 1 is clear because light is seen.
    EXPECT_EQ(gb_ir_read_rp(p.ir), 0xFD);
}

TEST(IrState, BlocksOutsideTheirRangesAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<u8> block;
    } cases[] = {
        {"LED 2", {0x02, 0x00, 0x00}},
        {"light 2", {0x00, 0x02, 0x00}},
        {"read enable with bit 0", {0x00, 0x00, 0x01}},
        {"read enable with bit 5", {0x00, 0x00, 0xE0}},
        {"two bytes", {0x00, 0x00}},
        {"four bytes", {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        IrPort p;
        // A non-default state, read back as 0xBF, exposes a block applied in part: clearing just
        // the LED would give 0xBE.
        gb_ir_write_rp(p.ir, 0x81);
        EXPECT_FALSE(gb_ir_load_state(p.ir, c.block.data(), c.block.size())) << c.name;
        EXPECT_EQ(gb_ir_read_rp(p.ir), 0xBF) << c.name;
    }
    IrPort p;
    const u8 ok[3] = {0, 0, 0};
    EXPECT_FALSE(gb_ir_load_state(p.ir, nullptr, 3));
    EXPECT_FALSE(gb_ir_load_state(nullptr, ok, 3));
}

} // namespace
