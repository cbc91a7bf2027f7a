// The run loop's slice rules and the dispatcher.
#include <gtest/gtest.h>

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

} // namespace
