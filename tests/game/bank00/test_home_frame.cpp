// The home bank's frame structure on the synthetic cartridge: the reset, the VBlank handler's
// paths, the main loop's calls per state and its soft reset, and the whole start-up into the
// main loop with the VBlank handler running every frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig_cases.h"

namespace {

// The OAM-DMA routine that the reset copies into HRAM.
const std::vector<u8> kDmaRoutine = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};

// Starts the OAM DMA and waits for it in HRAM, as the routine the reset copies there does.
void stub_oam_dma(GBContext* c)
{
    gb_write8(c, rDMA, 0xA1);
    gb_tick(c, 8 + 0x28 * 16);
    rig_ret(c);
}

// The routines of other parts of the game are the stubs of the cartridge; the OAM-DMA routine
// in HRAM stands in natively, and the recorded-input routine's calls are noted.
void watch_the_frame()
{
    rig_intercept(hFFA0, stub_oam_dma);
    rig_watch(0x38B9);
    rig_watch(0x3873); // the animated tiles, translated
}

using Frame = RigTest;

// ---- the reset ------------------------------------------------------------------------------------

GBContext* run_reset(const RigCart& cart, RigMode mode)
{
    GBContext* c = rig_machine(cart);
    for (u16 a = 0xA000; a < 0xC000; a++)
        rig_poke(c, a, (u8)(a ^ 0x5A));
    for (u16 a = 0xC000; a < 0xE000; a++)
        rig_poke(c, a, 0x5A);
    for (int i = 0; i < 0xA0; i++)
        c->oam[i] = 0x5A;
    for (u16 a = 0xFF80; a < 0xFFFF; a++)
        rig_poke(c, a, 0x5A);
    c->pc = 0x0100;
    EXPECT_TRUE(rig_run_until_end(c, mode, 2'000'000)) << "the reset never reached the main loop: pc " << std::hex << c->pc
                                              << " hl " << gb_hl(c) << " bc " << (c->b << 8 | c->c) << " cycles " << std::dec
                                              << c->cycles;
    return c;
}

TEST_F(Frame, ResetClearsTheWorkAreasAndKeepsTheSaveRecords)
{
    watch_the_frame();
    rig_intercept(hFFA0, rig_stub_ret_fn); // the HRAM copy is checked below
    rig_intercept(0x0264, rig_end_run);
    rig_watch(0x0154);
    ctx = run_reset(cart, RIG_RUN);
    EXPECT_EQ(ctx->pc, 0x0264);
    for (u16 a = 0xA000; a < 0xA100; a++)
        ASSERT_EQ(rig_peek(ctx, a), (u8)(a ^ 0x5A)) << std::hex << a;
    // The stack below 0xA8FF holds the return addresses and the VBlank handler's pushes; the
    // sound-driver start stores its bank in the shadow; the palette shadows are set.
    for (u32 a = 0xA100; a < 0xE000; a++)
        if ((a < 0xA8F0 || a > 0xA8FF) && a != sA24E && (a < sA27E || a > sA280)) {
            ASSERT_EQ(rig_peek(ctx, (u16)a), 0) << std::hex << a;
        }
    for (int i = 0; i < 0xA0; i++)
        ASSERT_EQ(ctx->oam[i], 0) << i;
    for (u16 a = 0xFF80; a < 0xFFFF; a++) {
        if (a == hFF82)
            continue; // set when the VBlank handler ran (see below)
        u8 want = a >= hFFA0 && a <= hFFA9 ? kDmaRoutine[a - hFFA0] : 0;
        ASSERT_EQ(rig_peek(ctx, a), want) << std::hex << a;
    }
    for (u16 a = 0x9800; a < 0xA000; a++)
        ASSERT_EQ(ctx->vram[a - 0x8000], 0xFF) << std::hex << a;
    EXPECT_EQ(rig_peek(ctx, sA27E), 0x93);
    EXPECT_EQ(rig_peek(ctx, sA27F), 0xD0);
    EXPECT_EQ(rig_peek(ctx, sA280), 0x38);
    EXPECT_EQ(ctx->sp, sA8FF);
    EXPECT_EQ(rig_peek(ctx, rIE), 0x01);
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0x80);
    EXPECT_EQ(rig_peek(ctx, rWX), 0x07);
    EXPECT_EQ(rig_peek(ctx, rWY), 0x00);
    EXPECT_EQ(rig_peek(ctx, rTMA), 0x00);
    EXPECT_EQ(rig_peek(ctx, hFF9B), 0x00) << "the first state dispatched is 0";
    EXPECT_EQ(ctx->rom_bank, 4u);
    EXPECT_EQ(rig_peek(ctx, sA24E), 4);
    EXPECT_EQ(ctx->ime, 1);
}

// The VBlank request of the reset's first step is still pending when EI takes effect, one
// instruction before the request is cleared: the handler runs once inside the reset, whether
// the reset runs in the run loop's steps or one instruction at a time.
TEST_F(Frame, ResetTakesThePendingVBlankWhenEITakesEffect)
{
    for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
        rig_clear_hooks();
        watch_the_frame();
        rig_intercept(0x0264, rig_end_run);
        rig_watch(0x0154);
        ctx = run_reset(cart, mode);
        std::vector<u16> log = rig_call_addrs(ctx);
        EXPECT_EQ(std::count(log.begin(), log.end(), 0x0154), 1) << mode;
        EXPECT_EQ(rig_peek(ctx, hFF82), 1) << mode;
        drop();
    }
}

// The LCD goes off on line 148, inside the vertical blank, whatever line the reset starts on:
// the reset is followed one instruction at a time up to the one that switches the LCD off.
TEST_F(Frame, ResetSwitchesTheLcdOffOnLine148)
{
    for (u8 start : {0x00, 0x93, 0x94, 0x95}) {
        SCOPED_TRACE((int)start);
        machine();
        for (int i = 0; i < 200000 && gb_read8(ctx, rLY) != start; i++)
            gb_tick(ctx, 4);
        ctx->stopped = 0;
        if (ctx->frame_done)
            gb_reset_frame(ctx);
        ctx->pc = 0x01E5;
        int line = -1;
        for (int i = 0; i < 100000 && line < 0; i++) {
            const u8 before = gb_read8(ctx, rLY);
            rig_step(ctx, RIG_SINGLE_STEP, 1);
            if (!(gb_read8(ctx, rLCDC) & 0x80))
                line = before;
        }
        EXPECT_EQ(line, 0x94);
    }
}

TEST_F(Frame, ResetSingleSteppedEndsAsRun)
{
    watch_the_frame();
    rig_intercept(0x0264, rig_end_run);
    GBContext* run = run_reset(cart, RIG_RUN);
    GBContext* single = run_reset(cart, RIG_SINGLE_STEP);
    gb_sync(run);
    gb_sync(single);
    EXPECT_EQ(rig_compare(run, single), "");
    gb_context_destroy(run);
    gb_context_destroy(single);
}

// ---- the VBlank handler ---------------------------------------------------------------------------

struct VBlankCase {
    const char* name;
    u8 state, a2c9, a248, a28e, aa01, fff8;
    std::vector<u16> calls;
    u8 exit_bank;
    int bank_at_first_call = -1; // -1: not checked
    u16 back_from_0f = 0x01BB;   // where the bank-0F VBlank work goes back into the handler
    u8 scx = 0x34;               // rSCX afterwards: the shadow, unless a diversion rewrites it
};

TEST_F(Frame, VBlankPaths)
{
    std::vector<u8> src;
    for (int i = 0; i < 0x100; i++)
        src.push_back((u8)i);
    rig_table(&cart, 0x3E, 0x7E00, src);
    const VBlankCase cases[] = {
        {"animation and status line", 0, 0, 0, 0, 0, 0, {0x3873, 0x076B, hFFA0}, 0x05},
        // A queue of one record (a BG-map address in 0x98xx) for the map updates.
        {"map updates in the level's bank", 0, 0, 0, 0, 0x98, 0, {0x0AFB, hFFA0}, 0x05, 0x07},
        {"state 4 sound", 4, 0, 0, 0, 0, 0, {0x3873, 0x076B, hFFA0, 0x2089}, 0x05},
        {"state 0x18 sound", 0x18, 0, 0, 0, 0, 0, {0x3873, 0x076B, hFFA0, 0x2089}, 0x05},
        {"colour request", 0, 0, 0, 0, 0, 3, {0x3873, 0x076B, hFFA0, 0x191E}, 0x05},
        // Bank 0x0C's gate step: its own sprite copy, no colour request.
        {"bank 0C routine", 0, 1, 0, 0, 0, 3, {0x2A4D, 0x49CD, hFFA0}, 0x0C},
        {"state 0x0C", 0x0C, 0, 0, 0, 0, 0, {0x2C18, 0x3E73, 0x6AFF, hFFA0}, 0x0F},
        {"queued copy before state 0x13", 0x13, 0, 1, 0, 0, 3, {0x26D7}, 0x05},
        {"queued copy", 4, 0, 1, 0, 1, 3, {0x26D7, 0x2089}, 0x05},
        // Bank 0x1A's own VBlank tail: OAM DMA, rSCX = 0, nothing to print here.
        {"state 0x13", 0x13, 0, 0, 0, 0, 0, {0x2CA3, hFFA0}, 0x1A, -1, 0x01BB, 0x00},
        {"script with map updates", 0, 0, 0, 1, 0x98, 3, {0x26C3, 0x0AFB, 0x2089}, 0x07},
        {"script", 0, 0, 0, 1, 0, 0, {0x26C3, 0x2089}, 0x05},
        // The main path maps bank 0x20 (without the shadow) before its first call.
        {"main path in bank 0x20", 0, 0, 0, 0, 0, 0, {0x3873, 0x076B, hFFA0}, 0x05, 0x20},
        // Back from bank 0F at 0x01C5: no OAM DMA, but the colour request is served.
        {"bank-0F work back at 0x01C5", 0x0C, 0, 0, 0, 0, 3, {0x2C18, 0x3E73, 0x6AFF, 0x191E}, 0x0F, -1, 0x01C5},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        rig_clear_hooks();
        watch_the_frame();
        for (u16 a : {0x2A4D, 0x49CD, 0x2C18, 0x26D7, 0x2CA3, 0x26C3, 0x3E73, 0x191E, 0x076B, 0x0AFB, 0x2089})
            rig_watch(a);
        // The bank-0F VBlank work (its own tests are bank 0F's) goes straight back to the tail.
        static u16 back;
        back = (u16)t.back_from_0f;
        rig_intercept(0x6AFF, [](GBContext* c) { c->pc = back; });
        drop();
        ctx = rig_game_machine(cart);
        rig_select_bank(ctx, 0x05);
        rig_poke(ctx, hFF9B, t.state);
        rig_poke(ctx, sA2C9, t.a2c9);
        rig_poke(ctx, sA248, t.a248);
        rig_poke(ctx, sA28E, t.a28e);
        rig_poke(ctx, sAA01, t.aa01);
        rig_poke(ctx, hFFF8, t.fff8);
        rig_poke(ctx, sA258, 0x07);
        rig_poke(ctx, sA2B0, 0x12);
        rig_poke(ctx, sA2B1, 0x34);
        rig_poke(ctx, sA265, 0x3E);
        rig_poke16(ctx, hFFB1, 0x7E00);
        rig_poke16(ctx, hFFB3, 0xC000);
        rig_poke16(ctx, hFFB5, 0x0040);
        rig_poke(ctx, hFF82, 0);
        ctx->a = 0x9A, ctx->b = 0x12, ctx->c = 0x34, ctx->d = 0x56, ctx->e = 0x78, ctx->h = 0x9A, ctx->l = 0xBC;
        ctx->f_z = 1, ctx->f_n = 0, ctx->f_h = 1, ctx->f_c = 1;
        RigResult r = rig_call(ctx, 0x0154);
        ASSERT_TRUE(r.returned) << r.failure;
        EXPECT_EQ(rig_call_addrs(ctx), t.calls);
        if (t.bank_at_first_call >= 0 && !rig_calls(ctx).empty()) {
            EXPECT_EQ(rig_calls(ctx)[0].bank, t.bank_at_first_call) << "the bank mapped at the first call";
        }
        for (const RigCall& c : rig_calls(ctx))
            if (c.addr == 0x0AFB) {
                EXPECT_EQ(c.bank, 0x07) << "the level's bank is mapped for the map updates";
            }
        EXPECT_EQ(rig_peek(ctx, hFF82), 1);
        EXPECT_EQ(ctx->rom_bank, t.exit_bank);
        EXPECT_EQ(rig_peek(ctx, sA24E), t.exit_bank);
        EXPECT_EQ(rig_peek(ctx, rSCY), 0x12);
        EXPECT_EQ(rig_peek(ctx, rSCX), t.scx);
        EXPECT_EQ(ctx->a, 0x9A);
        EXPECT_EQ(ctx->b << 8 | ctx->c, 0x1234);
        EXPECT_EQ(ctx->d << 8 | ctx->e, 0x5678);
        EXPECT_EQ(gb_hl(ctx), 0x9ABC);
        EXPECT_EQ(ctx->f_z + 2 * ctx->f_n + 4 * ctx->f_h + 8 * ctx->f_c, 1 + 4 + 8);
        EXPECT_EQ(ctx->ime, 1);
        if (t.state == 0x0C) {
            EXPECT_EQ(rig_peek(ctx, sA785), 1);
        }
        if (t.a248) {
            EXPECT_EQ(rig_peek(ctx, sA248), 0) << "a copy of 0x40 bytes ends in one VBlank";
            for (int i = 0; i < 0x40; i++)
                ASSERT_EQ(rig_peek(ctx, (u16)(0xC000 + i)), i);
        }
    }
}

TEST_F(Frame, QueuedCopyTakesUpTo64BytesPerVBlank)
{
    std::vector<u8> src;
    for (int i = 0; i < 0x100; i++)
        src.push_back((u8)(i + 1));
    rig_table(&cart, 0x3E, 0x7E00, src);
    const struct {
        u16 count;
        std::vector<u16> left; // after each VBlank
    } cases[] = {{0x0100, {0xC0, 0x80, 0x40, 0x00}}, {0x0050, {0x40, 0x00}}, {0x0040, {0x00}}, {0x0001, {0x00}}};
    for (const auto& t : cases) {
        rig_clear_hooks();
        watch_the_frame();
        machine();
        rig_poke(ctx, sA248, 1);
        rig_poke(ctx, sA265, 0x3E);
        rig_poke16(ctx, hFFB1, 0x7E00);
        rig_poke16(ctx, hFFB3, 0xC000);
        rig_poke16(ctx, hFFB5, t.count);
        for (size_t i = 0; i < t.left.size(); i++) {
            ASSERT_EQ(rig_peek(ctx, sA248), 1) << t.count << " vblank " << i;
            ASSERT_TRUE(rig_call(ctx, 0x0154).returned);
            u16 left = rig_peek16(ctx, hFFB5);
            EXPECT_EQ(left, t.left[i]) << t.count << " vblank " << i;
            u16 done = (u16)(t.count - left);
            EXPECT_EQ(rig_peek16(ctx, hFFB1), 0x7E00 + done);
            EXPECT_EQ(rig_peek16(ctx, hFFB3), 0xC000 + done);
            EXPECT_EQ(rig_peek(ctx, (u16)(0xC000 + done - 1)), (u8)done);
            EXPECT_EQ(rig_peek(ctx, (u16)(0xC000 + done)), 0);
        }
        EXPECT_EQ(rig_peek(ctx, sA248), 0);
    }
}

TEST_F(Frame, FrameTimerCountsDownToZeroAndStays)
{
    const struct {
        u16 before;
        std::vector<u16> after;
    } cases[] = {{0x0001, {0x0000, 0x0000}}, {0x0100, {0x00FF, 0x00FE}}, {0x0000, {0x0000}}, {0xFFFF, {0xFFFE}}};
    for (const auto& t : cases) {
        rig_clear_hooks();
        watch_the_frame();
        machine();
        rig_poke16(ctx, sA266, t.before);
        for (u16 want : t.after) {
            ASSERT_TRUE(rig_call(ctx, 0x0154).returned);
            EXPECT_EQ(rig_peek16(ctx, sA266), want) << t.before;
        }
    }
}

// ---- the main loop --------------------------------------------------------------------------------

TEST_F(Frame, MainLoopCallsPerStateAndTheSoftResetChord)
{
    std::vector<u8> table;
    for (int k = 0; k < 36; k++)
        table.insert(table.end(), {0xF0, 0x7F}); // every state's handler at 0x7FF0
    rig_table(&cart, 0, 0x02B0, table);
    rig_stub_ret(&cart, 0x01, 0x7FF0);
    struct LoopCase {
        const char* name;
        u8 state, a20e, a2dc, buttons;
        std::vector<u16> calls;
    };
    const LoopCase cases[] = {
        {"state 0", 0, 0, 0, 0, {0x1FD2, 0x38B9, 0x7FF0, 0x2089, 0x20A4, 0x02FF}},
        {"state 4", 4, 0, 0, 0, {0x1FD2, 0x38B9, 0x7FF0, 0x20A4, 0x02FF}},
        {"state 0x18", 0x18, 0, 0, 0, {0x1FD2, 0x38B9, 0x7FF0, 0x20A4, 0x02FF}},
        {"state 0x13", 0x13, 0, 0, 0, {0x1FD2, 0x38B9, 0x7FF0, 0x20A4, 0x02FF}},
        {"screen transition", 2, 1, 0, 0, {0x7FF0, 0x2089, 0x20A4, 0x02FF}},
        {"joypad not read", 2, 0, 3, 0, {0x38B9, 0x7FF0, 0x2089, 0x20A4, 0x02FF}},
        {"three of the four", 2, 0, 0, 0xF7, {0x1FD2, 0x38B9, 0x7FF0, 0x2089, 0x20A4, 0x02FF}},
        {"soft reset", 2, 0, 0, 0x0F, {0x1FD2, 0x38B9, 0x7FF0, 0x2089, 0x20A4, 0x402D, 0x01E5}},
        {"soft reset during a transition", 4, 1, 0, 0xFF, {0x7FF0, 0x20A4, 0x402D, 0x01E5}},
    };
    u8 pad[2]; // the joypad's directions and buttons, active low
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        rig_clear_hooks();
        watch_the_frame();
        rig_watch(0x402D); // the sound driver's soft reset
        rig_watch(0x2089); // the sound tick and the script step, translated
        rig_watch(0x20A4);
        rig_intercept(0x02FF, rig_end_run);
        rig_intercept(0x01E5, rig_end_run);
        rig_watch(0x1FD2);
        machine();
        pad[0] = (u8)~(t.buttons >> 4);
        pad[1] = (u8)~(t.buttons & 0x0F);
        ctx->joypad = pad; // the joypad read finds the buttons held
        rig_select_bank(ctx, 0x01);
        rig_poke(ctx, hFF9B, t.state);
        rig_poke(ctx, sA20E, t.a20e);
        rig_poke(ctx, sA2DC, t.a2dc);
        rig_poke(ctx, hFF80, t.buttons);
        rig_poke(ctx, sAA01, 1);
        ctx->sp = 0xCFF0;
        ctx->pc = 0x0264;
        ASSERT_TRUE(rig_run_until_end(ctx, RIG_RUN, 100000));
        EXPECT_EQ(rig_call_addrs(ctx), t.calls);
        EXPECT_EQ(rig_peek(ctx, sAA01), 0);
        EXPECT_EQ(ctx->sp, 0xCFF0 - (ctx->pc == 0x02FF ? 2 : 0));
        if (ctx->pc == 0x01E5) {
            for (const RigCall& c : rig_calls(ctx))
                if (c.addr == 0x402D) {
                    EXPECT_EQ(c.bank, 4) << "the sound driver's reset runs in bank 4";
                }
            EXPECT_EQ(rig_peek(ctx, sA24E), 4);
        }
    }
}

// ---- the whole start-up ---------------------------------------------------------------------------

TEST_F(Frame, StartUpRunsIntoTheMainLoopWithAVBlankEveryFrame)
{
    std::vector<u8> table;
    for (int k = 0; k < 36; k++)
        table.insert(table.end(), {0xFE, 0x02}); // every state idle
    rig_table(&cart, 0, 0x02B0, table);
    for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
        rig_clear_hooks();
        watch_the_frame();
        rig_watch(0x0154);
        rig_watch(0x0264);
        rig_watch(0x02FF);
        machine();
        ctx->pc = 0x0100;
        auto seen_main_loop = [&] {
            std::vector<u16> log = rig_call_addrs(ctx);
            return std::find(log.begin(), log.end(), 0x0264) != log.end();
        };
        // The reset (its clear loops take about seven frames) into the main loop.
        while (!seen_main_loop() && ctx->cycles < 2'000'000)
            rig_step(ctx, mode, 4096);
        ASSERT_TRUE(seen_main_loop());
        size_t from = rig_calls(ctx).size();
        u32 start = ctx->cycles;
        while (ctx->cycles - start < 20u * 70224u)
            rig_step(ctx, mode, 4096);
        std::vector<u16> all = rig_call_addrs(ctx);
        std::vector<u16> log(all.begin() + (long)from, all.end());
        long vblanks = std::count(log.begin(), log.end(), 0x0154);
        long waits = std::count(log.begin(), log.end(), 0x02FF);
        EXPECT_GE(vblanks, 19) << mode;
        EXPECT_LE(vblanks, 21) << mode;
        EXPECT_GE(waits, vblanks - 2) << mode;
        EXPECT_LE(waits, vblanks + 1) << mode; // one wait may still be sleeping
        EXPECT_EQ(rig_unexplained_fallbacks(ctx), "") << "everything of the home bank ran translated";
        // The frame counter follows the frame waits that came back.
        EXPECT_GE(rig_peek(ctx, hFF97), (u8)(waits - 1));
    }
}

} // namespace
