// The run loop's slice rules and the dispatcher.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "runtime/gb_trace.h"
#include "tests/runtime/machine_fixture.h"

namespace {

class Run : public ::testing::Test {
protected:
    GBContext* ctx = nullptr;
    int saved_logging = 0;
    void SetUp() override
    {
        TestCart cart;
        ctx = make_machine(cart);
        ctx->io[GB_IE_INDEX] = 0;
        saved_logging = gbrt_interp_fallback_logging;
        gbrt_interp_fallback_logging = 0;
        place_code(ctx, 0xC000, {0x00, 0x18, 0xFD}); // NOP; JR -3: a loop that never ends
    }
    void TearDown() override
    {
        gbrt_interp_fallback_logging = saved_logging;
        gb_context_destroy(ctx);
    }
    void lcd(bool on) { gb_write8(ctx, 0xFF40, on ? 0x91 : 0x11); }
};

TEST_F(Run, BudgetStopsInsideTheRoutine)
{
    lcd(false);
    u32 ran = gb_run_cycles(ctx, 70224);
    EXPECT_GE(ran, 70224u);
    EXPECT_LT(ran, 70224u + 16u) << "at most one instruction past the budget";
    EXPECT_EQ(ctx->run_budget, 0u) << "the previous budget is restored";
}

TEST_F(Run, OpenEndedSliceWithTheLcdOff)
{
    lcd(false);
    gb_reset_frame(ctx);
    u32 ran = gb_run_cycles(ctx, 0xFFFFFFFFu);
    EXPECT_GT(ran, 70224u);
    EXPECT_LT(ran, 70224u + 16u);
    EXPECT_EQ(ctx->frame_done, 0);
}

TEST_F(Run, SliceWaitsForTheVBlankHandler)
{
    // The VBlank handler at 0x40 lives in ROM here, so give the machine a small image whose
    // vector clears nothing and returns with RETI.
    ctx->rom[0x40] = 0xD9;
    lcd(true);
    gb_reset_frame(ctx);
    ctx->io[GB_IE_INDEX] = 0x01;
    ctx->ime = 0;
    u32 ran = gb_run_cycles(ctx, 0xFFFFFFFFu);
    EXPECT_EQ(ctx->frame_done, 1);
    EXPECT_GT(ran, 70224u) << "IME off: the request stays pending, so the slice runs to its cap";

    gb_reset_frame(ctx);
    ctx->ime = 1;
    ran = gb_run_cycles(ctx, 0xFFFFFFFFu);
    EXPECT_EQ(ctx->frame_done, 1);
    EXPECT_LE(ran, 70224u) << "with the handler taken and IME back on the slice ends at once";
    EXPECT_EQ(ctx->io[IO_IF] & 1, 0);
}

TEST_F(Run, WorkRamCodeIsACountedFallback)
{
    lcd(false);
    gb_run_cycles(ctx, 1000);
    EXPECT_GT(ctx->total_fallbacks, 0u);
    EXPECT_EQ(ctx->last_fallback_addr & 0xFF00, 0xC000);
    EXPECT_EQ(ctx->fallback_seen, 1);
}

TEST_F(Run, DebugStepExecutesOneThing)
{
    ctx->halted = 1;
    u32 c = gb_debug_step(ctx, 0);
    EXPECT_EQ(c, 4u) << "a halted CPU with nothing pending only waits";
    EXPECT_EQ(ctx->pc, 0xC000);
    ctx->halted = 0;
    c = gb_debug_step(ctx, 1);
    EXPECT_EQ(c, 4u);
    EXPECT_EQ(ctx->pc, 0xC001);
    EXPECT_EQ(ctx->single_step, 0);
    ctx->ime = 1;
    ctx->io[GB_IE_INDEX] = 0x04;
    ctx->io[IO_IF] = 0x04;
    c = gb_debug_step(ctx, 0);
    EXPECT_EQ(ctx->step_took_interrupt, 1);
    EXPECT_EQ(ctx->pc, 0x0050);
    EXPECT_EQ(c, 20u);
}

TEST_F(Run, HaltWakesOnPendingInterruptWithoutIme)
{
    lcd(false);
    ctx->halted = 1;
    ctx->io[GB_IE_INDEX] = 0x04;
    ctx->io[IO_IF] = 0;
    gb_run_cycles(ctx, 100);
    EXPECT_EQ(ctx->halted, 1);
    EXPECT_EQ(ctx->pc, 0xC000);
    EXPECT_EQ(ctx->interp_instructions, 0u);
    ctx->io[IO_IF] = 0x04;
    gb_run_cycles(ctx, 8);
    EXPECT_EQ(ctx->halted, 0);
    EXPECT_GT(ctx->interp_instructions, 0u) << "execution resumed without servicing (IME off)";
    EXPECT_EQ(ctx->io[IO_IF] & 0x04, 0x04);
}

TEST_F(Run, InterruptPendingWhenEiTakesEffectIsTakenAfterOneInstruction)
{
    place_code(ctx, 0xC000, {0xFB, 0x00, 0x3C, 0x18, 0xFE}); // EI; NOP; INC A; JR -2
    ctx->a = 0x10;
    ctx->ime = 0;
    ctx->io[GB_IE_INDEX] = 0x04;
    ctx->io[IO_IF] = 0x04;
    ctx->stopped = 0;
    gb_step(ctx);
    EXPECT_EQ(ctx->ime, 1);
    EXPECT_EQ(ctx->pc, 0xC002) << "EI and the one instruction after it ran, nothing more";
    EXPECT_EQ(ctx->a, 0x10);
    ctx->stopped = 0;
    gb_handle_interrupts(ctx);
    EXPECT_EQ(ctx->pc, 0x0050);
}

TEST_F(Run, DispatchHistoryKeepsTheLast64)
{
    ctx->dispatch_count = 0;
    for (int i = 0; i < 70; i++)
        gbrt_log_trace(ctx, 0, (u16)i);
    EXPECT_EQ(ctx->dispatch_count, 70u);
    for (int i = 6; i < 70; i++)
        EXPECT_EQ(ctx->dispatch_history[i % 64].pc, i);
}


// Runs until an interrupt is serviced, one debug step at a time or in passes of the run loop
// (the service at the top of each pass); the cycles at the service and B then.
struct ServicePoint {
    u32 cycles;
    u8 b;
    bool operator==(const ServicePoint& o) const { return cycles == o.cycles && b == o.b; }
};

ServicePoint run_to_service(GBContext* ctx, bool stepped)
{
    const u32 start = ctx->cycles;
    while (ctx->cycles - start < 200000) {
        if (stepped) {
            gb_debug_step(ctx, 0);
            if (ctx->step_took_interrupt)
                return {ctx->cycles - start, ctx->b};
        } else {
            if (ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)) {
                gb_handle_interrupts(ctx);
                return {ctx->cycles - start, ctx->b};
            }
            gb_run_pass(ctx, start, 0);
        }
    }
    return {0, 0};
}

// Stepping and the run loop service an interrupt at the same instruction and cycle: one that
// a write raises after its instruction's tick waits for the next instruction's tick, and the
// LCD's request ends a HALT at the wait tick that catches it up.
TEST(RunCourse, DebugStepsServiceInterruptsWhereTheRunLoopDoes)
{
    const struct {
        const char* what;
        bool lcd_on;
        u8 if_bits, ie_before;
        std::vector<u8> code;
        u8 b; // B at the service
    } cases[] = {
        // LD A,1; LDH (IE),A; INC B; INC B; JR -2
        {"IE written with the VBlank request pending", false, 0x01, 0x00, {0x3E, 0x01, 0xE0, 0xFF, 0x04, 0x04, 0x18, 0xFE}, 1},
        // LD A,1; LDH (IF),A; INC B; INC B; JR -2
        {"IF written with the VBlank enabled", false, 0x00, 0x01, {0x3E, 0x01, 0xE0, 0x0F, 0x04, 0x04, 0x18, 0xFE}, 1},
        // INC B; HALT; INC B; JR -2
        {"HALT until the LCD's VBlank", true, 0x00, 0x01, {0x04, 0x76, 0x04, 0x18, 0xFE}, 1},
        // INC B; LDH A,(LY); CP 0x90; JR NZ,-6; INC B; JR -2: the read that catches up the
        // LCD raises the request
        {"LY polled into VBlank", true, 0x00, 0x01, {0x04, 0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA, 0x04, 0x18, 0xFE}, 1},
    };
    const int saved_logging = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServicePoint at[2];
        for (int stepped = 0; stepped < 2; stepped++) {
            TestCart cart;
            GBContext* m = make_machine(cart);
            gb_write8(m, 0xFF40, c.lcd_on ? 0x91 : 0x11);
            place_code(m, 0xC000, c.code);
            m->b = 0;
            m->ime = 1;
            m->io[IO_IF] = c.if_bits;
            m->io[GB_IE_INDEX] = c.ie_before;
            m->stopped = 0;
            at[stepped] = run_to_service(m, stepped != 0);
            gb_context_destroy(m);
        }
        EXPECT_NE(at[0].cycles, 0u) << "no service";
        EXPECT_EQ(at[1], at[0]) << "stepped: " << at[1].cycles << " cycles, B " << (int)at[1].b << "; run loop: "
                                << at[0].cycles << " cycles, B " << (int)at[0].b;
        EXPECT_EQ(at[0].b, c.b);
    }
    gbrt_interp_fallback_logging = saved_logging;
}

} // namespace
