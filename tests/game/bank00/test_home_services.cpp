// The home bank's services on the synthetic cartridge: the restart jump table, the state
// dispatch and frame wait, the copy, clear and LCD-off helpers, the palette countdown, the STAT
// handler and palette-set load, the far jumps and the bank-0F bank-switching routines; each
// routine translated, single-stepped and interpreted ends in the same state.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/bank00/vblank_inside.h"
#include "tests/game/rig_cases.h"

namespace {

// These four helpers treat two 8-bit registers as one 16-bit value, with B and D holding the high
// byte. For 0x1234 in BC, B is 0x12 and C is 0x34.
u16 bc(const GBContext* c) { return (u16)(c->b << 8 | c->c); }
u16 de(const GBContext* c) { return (u16)(c->d << 8 | c->e); }
void set_bc(GBContext* c, u16 v) { c->b = (u8)(v >> 8); c->c = (u8)v; }
void set_de(GBContext* c, u16 v) { c->d = (u8)(v >> 8); c->e = (u8)v; }

// Runs the bus until LY reads `line`.
void wait_line(GBContext* ctx, u8 line)
{
    // LY is polled every 4 cycles, so a line other than the current one is caught near its start,
    // while a line already reached returns at once from wherever it stands. The limit of 200000
    // steps is 800000 cycles, about eleven frames; past it the helper returns quietly with LY
    // still different.
    for (int i = 0; i < 200000 && gb_read8(ctx, rLY) != line; i++)
        gb_tick(ctx, 4);
    // Ticking this far can run over a frame boundary, so the stop and end-of-frame marks are
    // cleared before the caller starts its routine.
    ctx->stopped = 0;
    if (ctx->frame_done)
        gb_reset_frame(ctx);
}

using Home = RigTest;

// ---- restart 0x28 and the state dispatch -------------------------------------------------------

TEST_F(Home, StateDispatchSelectsTheEntryOfTheDoubledIndex)
{
    // Entry k of the table leads to LD B,k; RET at 3F:4000 + 4k.
    std::vector<u8> table;
    // Each stub is three bytes long, so the spacing of four keeps neighbours apart. Entry 0x23,
    // the last of the 36, leads to 0x4000 + 0x8C = 0x408C, stored low byte first as the CPU reads
    // addresses.
    for (int k = 0; k < 36; k++) {
        u16 target = (u16)(0x4000 + 4 * k);
        table.push_back((u8)target);
        table.push_back((u8)(target >> 8));
        rig_stub(&cart, 0x3F, target, {0x06, (u8)k, 0xC9});
    }
    rig_table(&cart, 0, 0x02B0, table);
    const struct {
        u8 state;
        // The index is doubled in eight bits, so bit 7 of the state is lost. State 0x80 doubles to
        // 0x100, which leaves 0x00 and entry 0; state 0x81 leaves 0x02 and entry 1.
        u8 entry;
    } cases[] = {{0x00, 0}, {0x01, 1}, {0x23, 0x23}, {0x80, 0}, {0x81, 1}};
    for (const auto& t : cases) {
        machine();
        // The table holds addresses without banks, so the targets at 0x4000 and above are fetched
        // from whichever bank is mapped. Without this line the jump would land in another bank's
        // bytes.
        rig_select_bank(ctx, 0x3F);
        rig_poke(ctx, hFF9B, t.state);
        ctx->c = 0x77;
        RigResult r = rig_call(ctx, 0x02AD);
        ASSERT_TRUE(r.returned) << r.failure;
        u16 target = (u16)(0x4000 + 4 * t.entry);
        EXPECT_EQ(ctx->b, t.entry) << (int)t.state;
        EXPECT_EQ(ctx->a, (u8)(t.state * 2));
        EXPECT_EQ(gb_hl(ctx), target);
        EXPECT_EQ(de(ctx), target);
        EXPECT_EQ(ctx->c, 0x77);
        // Z still reflects the doubling, because the stub's load and return leave the flags alone.
        // It is therefore set for state 0x80 as well as for state 0.
        EXPECT_EQ(ctx->f_z, (u8)(t.state * 2) == 0 ? 1 : 0);
        EXPECT_EQ(ctx->f_n, 0);
        // LDH 12, RST 16, the table jump 92, LD B,n 8, RET 16.
        EXPECT_EQ(r.cycles, 12u + 16u + 92u + 8u + 16u);
        // The loop builds a new machine on each pass. The pointer outlives the loop, so it is
        // cleared along with the destroy and cannot be used or freed a second time.
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

TEST_F(Home, TableJumpTakes92CyclesAndResumesAtItsLastInstruction)
{
    // The test never writes hFF9B, so it depends on a new machine starting with state 0 there;
    // this single entry is the one the dispatch then reads.
    rig_table(&cart, 0, 0x02B0, {0xFE, 0x02}); // state 0: the idle RET
    machine();
    rig_begin_call(ctx, 0x02AD);
    u32 in_dispatcher = 0;
    bool stepped_0033 = false;
    for (int i = 0; i < 100 && !rig_returned(ctx); i++) {
        // The address is taken before the step, so the cycles are charged to the instruction that
        // starts there. The restart instruction itself and the target's return lie outside 0x0028
        // to 0x0033 and stay out of the sum.
        u16 pc = ctx->pc;
        u32 n = rig_step(ctx, RIG_SINGLE_STEP, 0);
        if (pc >= 0x0028 && pc <= 0x0033)
            in_dispatcher += n;
        stepped_0033 |= pc == 0x0033;
    }
    EXPECT_TRUE(rig_returned(ctx));
    EXPECT_EQ(in_dispatcher, 92u);
    EXPECT_TRUE(stepped_0033);

    // Resumed at 0x0033 only the jump through HL runs.
    gb_set_hl(ctx, 0x4008);
    // A and DE get values that a rerun from 0x0028 would destroy, since the dispatch leaves the
    // doubled index in A and the target in DE. Finding them unchanged, at a cost of 4 cycles,
    // shows that only the last jump ran.
    ctx->a = 0x12;
    set_de(ctx, 0x3456);
    ctx->pc = 0x0033;
    u32 n = rig_step(ctx, RIG_SINGLE_STEP, 0);
    EXPECT_EQ(ctx->pc, 0x4008);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(ctx->a, 0x12);
    EXPECT_EQ(de(ctx), 0x3456);
}

TEST_F(Home, TimerAndSerialInterruptsOnlyReturn)
{
    const struct {
        u8 bit;
        u16 vector, reti;
    } cases[] = {{0x04, 0x0050, 0x0347}, {0x08, 0x0058, 0x0153}};
    for (const auto& t : cases) {
        rig_clear_hooks();
        machine();
        rig_watch(t.vector);
        // With the source both enabled and requested and IME on, the interrupt is taken during the
        // call. The called routine at 0x02FE is a bare return, so a changed register or flag could
        // only come from the interrupt path.
        rig_poke(ctx, rIE, t.bit);
        rig_poke(ctx, rIF, t.bit);
        ctx->ime = 1;
        ctx->a = 0x11, ctx->b = 0x22, ctx->c = 0x33, ctx->d = 0x44, ctx->e = 0x55, ctx->h = 0x66, ctx->l = 0x77;
        ctx->f_z = 1, ctx->f_n = 0, ctx->f_h = 1, ctx->f_c = 0;
        RigResult r = rig_call(ctx, 0x02FE);
        ASSERT_TRUE(r.returned) << r.failure;
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{t.vector});
        EXPECT_EQ(ctx->ime, 1);
        EXPECT_EQ(rig_peek(ctx, rIF) & t.bit, 0);
        EXPECT_EQ(ctx->a, 0x11);
        EXPECT_EQ(bc(ctx), 0x2233);
        EXPECT_EQ(de(ctx), 0x4455);
        EXPECT_EQ(gb_hl(ctx), 0x6677);
        // The four flags are packed into one number, Z as 1, N as 2, H as 4 and C as 8. Z and H
        // were set before the call, so 5 must come back.
        EXPECT_EQ(ctx->f_z + 2 * ctx->f_n + 4 * ctx->f_h + 8 * ctx->f_c, 1 + 4);
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

TEST_F(Home, NextStateCountsWithoutBound)
{
    machine();
    // 0x23 is the last index of the 36-entry state table. The routine still counts on to 0x24, so
    // keeping the state inside the table is up to its callers.
    rig_poke(ctx, hFF9B, 0x23);
    ASSERT_TRUE(rig_call(ctx, 0x02F8).returned);
    EXPECT_EQ(rig_peek(ctx, hFF9B), 0x24);
}

// ---- the frame wait ----------------------------------------------------------------------------

// The VBlank handler's calls into other parts of the game are the cartridge's stubs; the
// OAM-DMA routine in HRAM only returns.
void stub_vblank_calls() { rig_intercept(hFFA0, rig_stub_ret_fn); }

TEST_F(Home, FrameWaitHaltsEvenWithTheFlagSetAndCountsTheFrame)
{
    stub_vblank_calls();
    machine();
    rig_watch(0x0154);
    rig_poke(ctx, rIE, 0x01);
    // A request left over here would be served as soon as the call began, because IME is on. The
    // single VBlank counted below would then not be the one the routine had waited for.
    rig_poke(ctx, rIF, 0x00);
    ctx->ime = 1;
    // The flag is already set, as if a VBlank had passed. A routine that tested it before halting
    // would return at once and the handler count below would be 0 instead of 1.
    rig_poke(ctx, hFF82, 1);
    rig_poke(ctx, hFF97, 0xFF);
    rig_poke(ctx, sA298, 0x41);
    rig_poke(ctx, hFF8C, 0x00);
    rig_poke(ctx, hFF8D, 0x20);
    RigResult r = rig_call(ctx, 0x02FF);
    ASSERT_TRUE(r.returned) << r.failure;
    std::vector<u16> log = rig_call_addrs(ctx);
    EXPECT_EQ(std::count(log.begin(), log.end(), 0x0154), 1);
    EXPECT_EQ(rig_peek(ctx, hFF97), 0x00); // wraps
    EXPECT_EQ(rig_peek(ctx, sA298), 0x42);
    EXPECT_EQ(rig_peek(ctx, hFF82), 0x00);
    // Both bytes start with other values, 0x00 and 0x20, so these two checks show that the wait
    // itself writes them before it returns.
    EXPECT_EQ(rig_peek(ctx, hFF8C), 0xC0);
    EXPECT_EQ(rig_peek(ctx, hFF8D), 0x00);
    EXPECT_EQ(ctx->a, 0);
    EXPECT_EQ(ctx->f_z, 1);
    EXPECT_EQ(ctx->f_c, 0);
}

TEST_F(Home, FrameWaitPollsOnAfterAStatInterrupt)
{
    for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
        rig_clear_hooks();
        stub_vblank_calls();
        machine();
        rig_watch(0x372A);
        rig_watch(0x0154);
        wait_line(ctx, 0);
        gb_write8(ctx, rLYC, 0x10); // LYC
        gb_write8(ctx, rSTAT, 0x40); // the LYC source
        rig_poke(ctx, rIF, 0x00);
        rig_poke(ctx, rIE, 0x03);
        rig_poke(ctx, hFF9B, 0x00);
        ctx->ime = 1;
        RigCallOptions opt;
        opt.mode = mode;
        RigResult r = rig_call(ctx, 0x02FF, opt);
        ASSERT_TRUE(r.returned) << r.failure;
        std::vector<u16> handlers;
        // The log can hold calls to other watched addresses and stubs, so only the two interrupt
        // handlers are kept for the comparison.
        for (u16 a : rig_call_addrs(ctx))
            if (a == 0x372A || a == 0x0154)
                handlers.push_back(a);
        // The STAT interrupt ends the first halt without setting the frame flag, so the routine
        // has to halt again. Seeing the STAT handler first and the VBlank handler second, once
        // each, shows that it did.
        EXPECT_EQ(handlers, (std::vector<u16>{0x372A, 0x0154})) << mode;
        u8 ly = gb_read8(ctx, rLY);
        EXPECT_TRUE(ly >= 144 && ly < 154) << "returns in the vertical blank, not at the STAT line: " << (int)ly;
        EXPECT_EQ(rig_peek(ctx, hFF82), 0x00);
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

// ---- copy, clear and LCD off ---------------------------------------------------------------------

struct Case {
    const char* name;
    u16 entry;
    // Both are plain function pointers, so the lambdas in the tables cannot capture anything.
    // Whatever a check expects must be written in it or follow from the bytes the test placed in
    // the cartridge.
    void (*setup)(GBContext*);
    void (*check)(GBContext*);
};

// The cases as the rig's runner takes them: each in the three modes, ending exactly alike.
template <size_t N> std::vector<RigCase> rig_cases_of(const Case (&cases)[N])
{
    std::vector<RigCase> out;
    for (const Case& t : cases) {
        // The two empty lists are left unused here because setup and check do that work in code;
        // the last test of the file fills the first list with starting values instead.
        RigCase c{t.name, t.entry, {}, {}};
        c.setup = t.setup;
        c.check = t.check;
        c.exact = true;
        out.push_back(c);
    }
    return out;
}

// The LCD blocks video RAM while it draws, so cases that write or read it at arbitrary moments
// switch the display off first. Writing zero also clears the other LCDC bits.
void lcd_off(GBContext* c) { gb_write8(c, rLCDC, 0x00); }

const Case kCopyCases[] = {
    {"clear", 0x031C,
     [](GBContext* c) {
         // The fill covers 161 bytes, one more than the routine clears. The extra byte at 0xC0A0
         // must keep its 0x55, which catches a loop that runs one step too far.
         for (u16 a = 0xC000; a <= 0xC0A0; a++)
             rig_poke(c, a, 0x55);
     },
     [](GBContext* c) {
         for (u16 a = 0xC000; a < 0xC0A0; a++)
             ASSERT_EQ(rig_peek(c, a), 0) << a;
         EXPECT_EQ(rig_peek(c, 0xC0A0), 0x55);
         EXPECT_EQ(c->a, 0);
         EXPECT_EQ(c->b, 0);
         EXPECT_EQ(gb_hl(c), 0xC0A0);
         EXPECT_EQ(c->f_z, 1);
     }},
    {"fill maps", 0x0327,
     [](GBContext* c) {
         lcd_off(c);
         gb_write8(c, 0x97FF, 0x12);
     },
     [](GBContext* c) {
         for (u16 a = 0x9800; a <= 0x9FFF; a++)
             ASSERT_EQ(rig_peek(c, a), 0xFF) << a;
         EXPECT_EQ(rig_peek(c, 0x97FF), 0x12);
         EXPECT_EQ(c->a, 0);
         EXPECT_EQ(bc(c), 0);
         // The fill works downwards from 0x9FFF. After 0x800 bytes HL has gone one below the maps,
         // to 0x97FF, and the 0x12 put there beforehand shows that this address was not written.
         EXPECT_EQ(gb_hl(c), 0x97FF);
         EXPECT_EQ(c->f_z, 1);
     }},
    {"copy one byte", 0x0336,
     [](GBContext* c) {
         rig_poke(c, 0xC000, 0xAB);
         // The second source byte differs from the empty destination, so copying one byte too many
         // would show at 0xC101. A count of 1 is the shortest copy tried here.
         rig_poke(c, 0xC001, 0xCD);
         gb_set_hl(c, 0xC000);
         set_de(c, 0xC100);
         set_bc(c, 1);
     },
     [](GBContext* c) {
         EXPECT_EQ(rig_peek(c, 0xC100), 0xAB);
         EXPECT_EQ(rig_peek(c, 0xC101), 0x00);
         EXPECT_EQ(gb_hl(c), 0xC001);
         EXPECT_EQ(de(c), 0xC101);
         EXPECT_EQ(bc(c), 0);
         EXPECT_EQ(c->a, 0);
         EXPECT_EQ(c->f_z, 1);
     }},
    {"copy from a ROM bank", 0x0336,
     [](GBContext* c) {
         rig_select_bank(c, 0x3E);
         // The source is the last 0x10 bytes of the bank window. HL ends at 0x8000, but the last
         // read is at 0x7FFF, so nothing is taken from video RAM.
         gb_set_hl(c, 0x7FF0);
         set_de(c, 0xD000);
         set_bc(c, 0x10);
     },
     [](GBContext* c) {
         for (u16 i = 0; i < 0x10; i++)
             ASSERT_EQ(rig_peek(c, 0xD000 + i), (u8)(0xE0 + i));
         EXPECT_EQ(gb_hl(c), 0x8000);
         EXPECT_EQ(de(c), 0xD010);
     }},
    {"copy to the terminator", 0x033F,
     [](GBContext* c) {
         // This copy reads through DE and writes through HL, the reverse of the counted copy at
         // 0x0336. The 0xFF ends it without being stored: 0x77 survives at 0xC102 and DE stops on
         // the terminator rather than behind it.
         rig_poke(c, 0xC000, 0x01);
         rig_poke(c, 0xC001, 0x02);
         rig_poke(c, 0xC002, 0xFF);
         rig_poke(c, 0xC102, 0x77);
         set_de(c, 0xC000);
         gb_set_hl(c, 0xC100);
     },
     [](GBContext* c) {
         EXPECT_EQ(rig_peek(c, 0xC100), 0x01);
         EXPECT_EQ(rig_peek(c, 0xC101), 0x02);
         EXPECT_EQ(rig_peek(c, 0xC102), 0x77);
         EXPECT_EQ(de(c), 0xC002);
         EXPECT_EQ(gb_hl(c), 0xC102);
         EXPECT_EQ(c->a, 0xFF);
         EXPECT_EQ(c->f_z, 1);
     }},
    {"terminator first", 0x033F,
     [](GBContext* c) {
         // The terminator is tested before the store, so an empty list writes nothing and moves
         // neither pointer.
         rig_poke(c, 0xC000, 0xFF);
         rig_poke(c, 0xC100, 0x77);
         set_de(c, 0xC000);
         gb_set_hl(c, 0xC100);
     },
     [](GBContext* c) {
         EXPECT_EQ(rig_peek(c, 0xC100), 0x77);
         EXPECT_EQ(de(c), 0xC000);
         EXPECT_EQ(gb_hl(c), 0xC100);
     }},
};

TEST_F(Home, CopyClearAndFillHelpers)
{
    std::vector<u8> bytes;
    for (int i = 0; i < 0x10; i++)
        bytes.push_back((u8)(0xE0 + i));
    rig_table(&cart, 0x3E, 0x7FF0, bytes);
    rig_run_cases(cart, rig_cases_of(kCopyCases));
}

TEST_F(Home, LcdOffWaitsForLine145WithTheVBlankInterruptHeldBack)
{
    // The LCDC bits below bit 7 differ by case: only the enable bit goes.
    const struct {
        u8 line;
        bool next_frame;
        u8 lcdc;
    } cases[] = {{0x91, false, 0x91}, {0x92, true, 0xE3}, {0x10, false, 0xC1}};
    for (const auto& t : cases) {
        rig_clear_hooks();
        stub_vblank_calls();
        machine();
        rig_watch(0x0154);
        wait_line(ctx, t.line);
        gb_write8(ctx, rLCDC, t.lcdc);
        rig_poke(ctx, rIF, 0x00);
        rig_poke(ctx, rIE, 0x03);
        ctx->ime = 1;
        RigResult r = rig_call(ctx, 0x0348);
        ASSERT_TRUE(r.returned) << r.failure;
        EXPECT_EQ(rig_peek(ctx, rLCDC) & 0x80, 0) << (int)t.line;
        EXPECT_EQ(rig_peek(ctx, rLCDC), t.lcdc & 0x7F) << "the other LCDC bits kept";
        EXPECT_EQ(rig_peek(ctx, rIE), 0x03);
        // The routine leaves the enable mask it found in hFF99, and rIE must hold that same value
        // again at the end.
        EXPECT_EQ(rig_peek(ctx, hFF99), 0x03);
        if (t.line == 0x91) {
            EXPECT_LT(r.cycles, 456u);
        }
        if (t.next_frame) {
            EXPECT_GT(r.cycles, 456u * 140);
        }
        // The request raised while it waited is served once the enable mask is back.
        std::vector<u16> log = rig_call_addrs(ctx);
        size_t vblanks = std::count(log.begin(), log.end(), 0x0154);
        EXPECT_EQ(vblanks, t.line == 0x91 ? 0u : 1u) << (int)t.line;
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

// ---- palette countdown ---------------------------------------------------------------------------

TEST_F(Home, PaletteCountdownFollowsTheLowTimerByte)
{
    // The cartridge's part of the table; the last entry's OBP0 0xD0 and OBP1 0x38 are the game's own.
    rig_table(&cart, 0, 0x03E1, {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33, 0x40});
    // The top two bits of the timer's low byte pick a table entry of four bytes, whose first three
    // go to the palette shadows. For 0x01C0 the low byte 0xC0 gives entry 3, so reading starts at
    // offset 12 with 0x40.
    const struct {
        u16 timer;
        u8 bgp, obp0, obp1, state;
        // The end is recognised on the whole word: 0x0100 has a zero low byte but changes nothing,
        // while 0x0000 moves to state 0x12 and reloads the timer with 0x00FF. The other timers
        // come back unchanged, so this routine does not count them down.
        u16 timer_after;
    } cases[] = {
        {0x0140, 0x20, 0x21, 0x22, 0x23, 0x0140}, {0x01C0, 0x40, 0xD0, 0x38, 0x23, 0x01C0},
        {0x00FF, 0x40, 0xD0, 0x38, 0x23, 0x00FF}, {0x003F, 0x10, 0x11, 0x12, 0x23, 0x003F},
        {0x0100, 0x10, 0x11, 0x12, 0x23, 0x0100}, {0x0000, 0x10, 0x11, 0x12, 0x12, 0x00FF},
    };
    for (const auto& t : cases) {
        machine();
        rig_poke(ctx, hFF9B, 0x23);
        rig_poke(ctx, sA266, (u8)t.timer);
        rig_poke(ctx, sA267, (u8)(t.timer >> 8));
        ASSERT_TRUE(rig_call(ctx, 0x03AF).returned);
        SCOPED_TRACE(t.timer);
        EXPECT_EQ(rig_peek(ctx, sA27E), t.bgp);
        EXPECT_EQ(rig_peek(ctx, sA27F), t.obp0);
        EXPECT_EQ(rig_peek(ctx, sA280), t.obp1);
        EXPECT_EQ(rig_peek(ctx, hFF9B), t.state);
        EXPECT_EQ(rig_peek(ctx, sA266) | rig_peek(ctx, sA267) << 8, t.timer_after);
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

// ---- STAT handler and palette-set load -----------------------------------------------------------

TEST_F(Home, StatHandlerSetsThePaletteOnlyInState4)
{
    const struct {
        // The flags are those of comparing the state with 4: equal sets Z, 3 sets carry and 5 sets
        // neither. A ends as the palette value in state 4 and as the state itself otherwise.
        u8 state, a, z, c, bgp;
    } cases[] = {{4, 0xE4, 1, 0, 0xE4}, {5, 5, 0, 0, 0x1B}, {3, 3, 0, 1, 0x1B}};
    for (const auto& t : cases) {
        machine();
        rig_poke(ctx, hFF9B, t.state);
        gb_write8(ctx, rBGP, 0x1B);
        RigResult r = rig_call(ctx, 0x372A);
        ASSERT_TRUE(r.returned) << r.failure;
        EXPECT_EQ(ctx->a, t.a);
        EXPECT_EQ(ctx->f_z, t.z);
        EXPECT_EQ(ctx->f_n, 1);
        EXPECT_EQ(ctx->f_c, t.c);
        EXPECT_EQ(rig_peek(ctx, rBGP), t.bgp);
        EXPECT_EQ(ctx->ime, 1);
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

TEST_F(Home, PaletteSetLoadCopiesFromBank26AndSelectsTheShadowBankAgain)
{
    std::vector<u8> set;
    // The values run from 1 to 190 without repeating, so a shifted or short copy cannot match, and
    // the zero checked after the 64th byte marks where the copy must stop.
    for (int i = 0; i < 64; i++)
        set.push_back((u8)(i * 3 + 1));
    rig_table(&cart, 0x26, 0x5A00, set);
    // The second pass uses the source bank 0x26 itself as the caller's bank, so the return to the
    // shadow's bank is also tried when it changes nothing.
    for (u8 shadow : {0x05, 0x26}) {
        machine();
        rig_select_bank(ctx, shadow);
        // Work-RAM bank 2 is mapped at 0xD000, so the routine's writes from 0xD200 appear in the
        // array at 2 * 0x1000 + 0x200.
        gb_write8(ctx, rSVBK, 2);
        gb_set_hl(ctx, 0x5A00);
        ASSERT_TRUE(rig_call(ctx, 0x1905).returned);
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(ctx->wram[2 * 0x1000 + 0x200 + i], set[i]) << i;
        EXPECT_EQ(ctx->wram[2 * 0x1000 + 0x240], 0);
        EXPECT_EQ(gb_hl(ctx), 0x5A40);
        EXPECT_EQ(de(ctx), 0xD240);
        EXPECT_EQ(bc(ctx), 0);
        EXPECT_EQ(ctx->a, shadow);
        EXPECT_EQ(ctx->rom_bank, shadow);
        EXPECT_EQ(rig_peek(ctx, sA24E), shadow);
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
}

// ---- far jumps ------------------------------------------------------------------------------------

struct Arrival {
    // This is a snapshot of the machine at the moment a jump reaches its target. It has static
    // storage because the hook that fills it is handed nothing but the machine.
    bool seen;
    u8 a, bank, shadow, f;
    u16 bc, de;
} s_arrival;

void record_arrival(GBContext* c)
{
    // The flags are packed as in the CPU's F register, with Z in bit 7 down to C in bit 4. N and C
    // set give 0x40 + 0x10 = 0x50, the value the far-jump test expects.
    s_arrival = {true, c->a, (u8)c->rom_bank, rig_peek(c, sA24E),
                 (u8)(c->f_z << 7 | c->f_n << 6 | c->f_h << 5 | c->f_c << 4), bc(c), de(c)};
    rig_ret(c);
}

TEST_F(Home, FarJumpSelectsTheBankAndKeepsTheOtherRegisters)
{
    rig_intercept(0x4000, record_arrival);
    machine();
    // Clearing the record first keeps an arrival from an earlier test from passing as this one.
    s_arrival = {};
    // The caller passes the bank in A and the address in HL; the values in BC, DE and the flags
    // must reach the target untouched.
    ctx->a = 0x31;
    gb_set_hl(ctx, 0x4000);
    set_bc(ctx, 0x1234);
    set_de(ctx, 0x5678);
    ctx->f_z = 0, ctx->f_n = 1, ctx->f_h = 0, ctx->f_c = 1;
    RigResult r = rig_call(ctx, 0x191A);
    ASSERT_TRUE(r.returned) << r.failure;
    ASSERT_TRUE(s_arrival.seen);
    EXPECT_EQ(s_arrival.a, 0x31);
    EXPECT_EQ(s_arrival.bank, 0x31);
    EXPECT_EQ(s_arrival.shadow, 0x31);
    EXPECT_EQ(s_arrival.bc, 0x1234);
    EXPECT_EQ(s_arrival.de, 0x5678);
    EXPECT_EQ(s_arrival.f, 0x50);
    EXPECT_EQ(ctx->rom_bank, 0x31u) << "the target's bank stays mapped after its RET";
    EXPECT_EQ(r.cycles, 76u + 16u);
}

TEST_F(Home, BankSelectEntries)
{
    const struct {
        // These entries carry their own bank and target, so the caller sets no register. A holds
        // the bank number on arrival because it was used to write it.
        u16 entry, target;
        u8 bank, a;
    } cases[] = {{0x2CE9, 0x5579, 0x01, 0x01}, {0x3A14, 0x7C44, 0x24, 0x24}};
    for (const auto& t : cases) {
        rig_clear_hooks();
        rig_intercept(t.target, record_arrival);
        // From a bank that is neither entry's, so a bank or shadow not written shows.
        machine([](GBContext* m) { rig_select_bank(m, 0x38); });
        s_arrival = {};
        ASSERT_TRUE(rig_call(ctx, t.entry).returned);
        ASSERT_TRUE(s_arrival.seen);
        EXPECT_EQ(s_arrival.bank, t.bank);
        EXPECT_EQ(s_arrival.shadow, t.bank);
        EXPECT_EQ(s_arrival.a, t.a);
        gb_context_destroy(ctx);
        ctx = nullptr;
    }
    // A far jump into bank 0 maps the named bank for it.
    machine();
    // Addresses below 0x4000 are visible whichever bank is mapped, so the target would run without
    // a switch. The register and the shadow must still both take 0x27.
    ctx->a = 0x27;
    gb_set_hl(ctx, 0x02FE);
    ASSERT_TRUE(rig_call(ctx, 0x191A).returned);
    EXPECT_EQ(ctx->rom_bank, 0x27u);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x27);
}

// ---- bank-0F bank switching -----------------------------------------------------------------------

void expect_bank(GBContext* c, u8 bank)
{
    // The register and the shadow must agree, because the VBlank handler maps the shadow's bank on
    // its way out. A difference would change the bank under the running code at the next VBlank.
    EXPECT_EQ(c->rom_bank, bank);
    EXPECT_EQ(rig_peek(c, sA24E), bank);
}

const Case kBank0FCases[] = {
    {"byte at HL", 0x3E7B,
     [](GBContext* c) {
         // A names the bank to read, and the test placed 0x9C at 0D:5000. IME starts on so that
         // the check can see the routine switch interrupts off.
         c->a = 0x0D, c->ime = 1;
         gb_set_hl(c, 0x5000);
         set_bc(c, 0x1234);
     },
     [](GBContext* c) {
         EXPECT_EQ(c->a, 0x9C);
         EXPECT_EQ(bc(c), 0x1234);
         EXPECT_EQ(c->ime, 0);
         expect_bank(c, 0x0F);
     }},
    {"byte at BC", 0x3E8F,
     [](GBContext* c) {
         c->a = 0x0D;
         set_bc(c, 0x5001);
         set_de(c, 0x4321);
     },
     [](GBContext* c) {
         EXPECT_EQ(c->a, 0x9D);
         EXPECT_EQ(de(c), 0x4321);
         expect_bank(c, 0x0F);
     }},
    {"six bytes", 0x3E51,
     [](GBContext* c) {
         // The routine chooses bank 0x10 itself. HL ends one past the sixth byte at 0x4106, while
         // BC stops on the last byte written, 0xC005, so a caller cannot use BC as the next free
         // address.
         gb_set_hl(c, 0x4100);
         set_bc(c, 0xC000);
     },
     [](GBContext* c) {
         for (int i = 0; i < 6; i++)
             EXPECT_EQ(rig_peek(c, (u16)(0xC000 + i)), i + 1);
         EXPECT_EQ(rig_peek(c, 0xC006), 0);
         EXPECT_EQ(gb_hl(c), 0x4106);
         EXPECT_EQ(bc(c), 0xC005);
         expect_bank(c, 0x0F);
     }},
    {"sprite buffer", 0x3E46,
     [](GBContext* c) {
         // Clearing the buffer involves no bank, so bank 7 must still be mapped afterwards, unlike
         // the neighbouring cases that end in 0x0F. The byte at sA1A0 lies just behind the 160
         // cleared ones.
         rig_select_bank(c, 0x07);
         for (u16 a = sA100; a <= sA1A0; a++)
             rig_poke(c, a, 0x66);
     },
     [](GBContext* c) {
         for (u16 a = sA100; a < sA1A0; a++)
             ASSERT_EQ(rig_peek(c, a), 0);
         EXPECT_EQ(rig_peek(c, sA1A0), 0x66);
         EXPECT_EQ(gb_hl(c), sA1A0);
         EXPECT_EQ(c->a, 0xA0);
         expect_bank(c, 0x07);
     }},
    {"byte HL to DE", 0x3E34,
     [](GBContext* c) {
         c->a = 0x0D, c->ime = 1;
         gb_set_hl(c, 0x5000);
         set_de(c, 0xC010);
     },
     [](GBContext* c) {
         EXPECT_EQ(rig_peek(c, 0xC010), 0x9C);
         EXPECT_EQ(c->ime, 0);
         expect_bank(c, 0x0F);
     }},
    {"byte HL+ to BC", 0x3E22,
     [](GBContext* c) {
         c->a = 0x0D;
         // This variant moves HL on after the read, so a caller can fetch the next byte directly;
         // BC is the destination.
         gb_set_hl(c, 0x5000);
         set_bc(c, 0xC020);
     },
     [](GBContext* c) {
         EXPECT_EQ(rig_peek(c, 0xC020), 0x9C);
         EXPECT_EQ(gb_hl(c), 0x5001);
         expect_bank(c, 0x0F);
     }},
    {"bank 0F", 0x3E07, [](GBContext* c) { rig_select_bank(c, 3); }, [](GBContext* c) { expect_bank(c, 0x0F); }},
    {"bank 0F again", 0x3E2B, [](GBContext* c) { rig_select_bank(c, 3); }, [](GBContext* c) { expect_bank(c, 0x0F); }},
    {"two tiles from bank 10", 0x3EA4,
     [](GBContext* c) {
         lcd_off(c);
         gb_set_hl(c, 0x4200);
     },
     [](GBContext* c) {
         // The source is one run of 0x40 bytes, but its halves go to places 0x100 apart. Byte 0x20
         // of the source therefore lands at 0x89E0, not at 0x8900.
         for (int i = 0; i < 0x20; i++) {
             ASSERT_EQ(rig_peek(c, (u16)(0x88E0 + i)), (u8)i);
             ASSERT_EQ(rig_peek(c, (u16)(0x89E0 + i)), (u8)(0x20 + i));
         }
         EXPECT_EQ(gb_hl(c), 0x4240);
         expect_bank(c, 0x0F);
     }},
    {"two tiles from bank 0E", 0x3ECB,
     [](GBContext* c) {
         lcd_off(c);
         gb_set_hl(c, 0x4200);
     },
     [](GBContext* c) {
         // The layout matches the copy from bank 0x10, but this bank's bytes start at 0x80, so
         // reading from the wrong bank would show in the first byte.
         for (int i = 0; i < 0x20; i++) {
             ASSERT_EQ(rig_peek(c, (u16)(0x8820 + i)), (u8)(0x80 + i));
             ASSERT_EQ(rig_peek(c, (u16)(0x8920 + i)), (u8)(0xA0 + i));
         }
         EXPECT_EQ(gb_hl(c), 0x4240);
         expect_bank(c, 0x0F);
     }},
    {"tile from bank 0E", 0x3EF2,
     [](GBContext* c) {
         lcd_off(c);
         gb_set_hl(c, 0x4200);
     },
     [](GBContext* c) {
         // Here the 0x20 bytes stay together and HL advances by 0x20, half as far as in the two
         // cases before.
         for (int i = 0; i < 0x20; i++)
             ASSERT_EQ(rig_peek(c, (u16)(0x9000 + i)), (u8)(0x80 + i));
         EXPECT_EQ(gb_hl(c), 0x4220);
         expect_bank(c, 0x0F);
     }},
    {"16 bytes in the LCD's free time", 0x3F0E,
     [](GBContext* c) {
         // The LCD stays on here, unlike in the other tile cases, so the routine has to find the
         // moments when video RAM is open. The bytes lie in bank 0x19 and it ends with 0x18
         // mapped, so the starting bank 0x38 matches neither.
         rig_select_bank(c, 0x38);
         gb_set_hl(c, 0x4300);
         set_de(c, 0x8000);
     },
     [](GBContext* c) {
         for (int i = 0; i < 16; i++)
             ASSERT_EQ(rig_peek(c, (u16)(0x8000 + i)), (u8)(0x40 + i));
         EXPECT_EQ(gb_hl(c), 0x4310);
         EXPECT_EQ(de(c), 0x8010);
         expect_bank(c, 0x18);
     }},
    {"metasprite drawer", 0x3F30, [](GBContext* c) { rig_select_bank(c, 0x0F); },
     [](GBContext* c) {
         // 01:5297 ran in bank 01 and went on to the drawer's copy in bank 2C, which drew one
         // sprite.
         const std::vector<RigCall>& calls = rig_calls(c);
         // The comparison takes in the bank as well as the address, so a run of 0x5D62 under
         // another bank would not count. The 0x04 below is the size of one sprite's entry.
         EXPECT_EQ(std::count(calls.begin(), calls.end(), RigCall{0x5D62, 0x2C}), 1);
         EXPECT_EQ(rig_peek(c, hFF8D), 0x04);
         expect_bank(c, 0x0F);
     }},
    {"map byte and attribute", 0x3E10,
     [](GBContext* c) {
         lcd_off(c);
         c->a = 0x0D, c->ime = 1;
         gb_set_hl(c, 0x5000);
         set_bc(c, 0x9800);
         // The shadow's neighbours are player variables: a bank number stored one byte off
         // would show there (interrupts are off, so nothing reads the shadow before 0x2B0C
         // writes it again).
         rig_poke(c, sA24D, 0x4D);
         rig_poke(c, sA24F, 0x4F);
     },
     [](GBContext* c) {
         EXPECT_EQ(rig_peek(c, 0x9800), 0x9C);
         // The hook on 29:6440 writes the shadow it was entered with to 0xC040, so 0x29 shows that
         // the shadow had been updated before the attribute routine began.
         EXPECT_EQ(rig_peek(c, 0xC040), 0x29);
         EXPECT_EQ(c->ime, 0);
         expect_bank(c, 0x0F);
         EXPECT_EQ(rig_peek(c, sA24D), 0x4D);
         EXPECT_EQ(rig_peek(c, sA24F), 0x4F);
     }},
    {"far jump of bank 0F", 0x3E00,
     [](GBContext* c) {
         c->a = 0x0D;
         gb_set_hl(c, 0x4800);
     },
     [](GBContext* c) {
         // The code placed at 0D:4800 writes this byte, so finding 0x0D shows that the jump
         // arrived there. Bank 0x0D stays mapped, since a far jump does not come back to restore
         // one.
         EXPECT_EQ(rig_peek(c, 0xC050), 0x0D);
         expect_bank(c, 0x0D);
     }},
};

// The bytes the bank-0F routines read and the routines they call.
void place_bank0f_world(RigCart* cart)
{
    rig_table(cart, 0x0D, 0x5000, {0x9C, 0x9D});
    rig_table(cart, 0x10, 0x4100, {1, 2, 3, 4, 5, 6});
    std::vector<u8> b10, b0e, b19;
    // The banks get separate value ranges, from 0x00, 0x80 and 0x40, so that a copy made from the
    // wrong bank cannot pass.
    for (int i = 0; i < 0x40; i++) {
        b10.push_back((u8)i);
        b0e.push_back((u8)(0x80 + i));
    }
    for (int i = 0; i < 16; i++)
        b19.push_back((u8)(0x40 + i));
    rig_table(cart, 0x10, 0x4200, b10);
    rig_table(cart, 0x0E, 0x4200, b0e);
    rig_table(cart, 0x19, 0x4300, b19);
    rig_plain_metasprites(cart); // the drawer's tables: one sprite per metasprite
    rig_stub(cart, 0x0D, 0x4800, {0xFA, 0x4E, 0xA2, 0xEA, 0x50, 0xC0, 0xC9});
}

// 29:6440 (translated): the bank it is entered with is noted, then on to 0x3E2B as it ends.
void note_attribute_writer(GBContext* c)
{
    // The shadow has to be read before going on, because 0x3E2B overwrites it with 0x0F.
    rig_poke(c, 0xC040, rig_peek(c, sA24E));
    c->pc = 0x3E2B;
}

TEST_F(Home, Bank0FSwitchingRoutines)
{
    // The cartridge is filled and the hooks are set before the runner builds its machines from
    // them.
    place_bank0f_world(&cart);
    rig_intercept(0x6440, note_attribute_writer);
    rig_watch(0x5D62); // the drawer's copy in bank 2C
    rig_run_cases(cart, rig_cases_of(kBank0FCases));
}

// A VBlank taken right after each routine has mapped its bank: the handler maps the bank the
// shadow names on its way out, and the routine goes on reading its own bank.
TEST_F(Home, Bank0FRoutinesKeepTheirBankAcrossAVBlank)
{
    place_bank0f_world(&cart);
    rig_intercept(0x6440, note_attribute_writer);
    rig_intercept(hFFA0, rig_stub_ret_fn);
    rig_watch(0x5D62);
    for (const Case& t : kBank0FCases) {
        // These six choose a bank of their own and then read or call through it. The cases left
        // out take their bank in A, only select a bank or only clear the buffer.
        if (t.entry != 0x3E51 && t.entry != 0x3EA4 && t.entry != 0x3ECB && t.entry != 0x3EF2 && t.entry != 0x3F0E &&
            t.entry != 0x3F30)
            continue;
        SCOPED_TRACE(t.name);
        machine(t.setup);
        // LD A,bank; LD [sA24E],A; LD [bank register],A: eight bytes.
        ASSERT_TRUE(rig_call_with_vblank_at(ctx, t.entry, (u16)(t.entry + 8)));
        // The check is the one used without an interrupt. If the handler had mapped another bank
        // on its way out, the bytes read afterwards would differ.
        t.check(ctx);
    }
}

// ---- the same state translated, single-stepped and interpreted --------------------------------

// The VBlank handler with the OAM-DMA routine in HRAM, a frame timer running and a colour request.
void vblank_world(GBContext* c)
{
    const u8 dma[] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
    // The handler calls hFFA0, so the routine's ten bytes must be in place before the first
    // VBlank. As real code in HRAM it runs in the three modes without a hook.
    for (int i = 0; i < 10; i++)
        rig_poke(c, (u16)(hFFA0 + i), dma[i]);
    // A timer of 1 reaches zero in this very VBlank, so the comparison covers the step that ends
    // the countdown.
    rig_poke(c, sA266, 0x01);
    rig_poke(c, hFFF8, 0x02);
}

// The other routines of this file, each in the three modes; they must end exactly alike.
TEST_F(Home, OtherRoutinesEndAlikeInTheThreeModes)
{
    rig_table(&cart, 0x26, 0x5A00, std::vector<u8>(64, 0x5A));
    // The cartridge's part of the table; the last entry's OBP0 0xD0 and OBP1 0x38 are the game's own.
    rig_table(&cart, 0, 0x03E1, {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33, 0x40});
    // State 0 leads to 0x02F8, the routine that counts the state on, so the dispatch case leaves a
    // changed hFF9B for the modes to agree on.
    rig_table(&cart, 0, 0x02B0, {0xF8, 0x02});
    std::vector<u8> bytes;
    for (int i = 0; i < 0x10; i++)
        bytes.push_back((u8)(0xE0 + i));
    rig_table(&cart, 0x3E, 0x7FF0, bytes);
    // The low timer byte 0x80 selects palette entry 2, and the next case leaves the timer at zero
    // to take the branch that changes state. Entries marked RIG_WORD set a 16-bit value instead of
    // one byte.
    std::vector<RigCase> cases = {
        {"palette countdown", 0x03AF, {{sA266, 0x80}}, {}},
        {"palette countdown at zero", 0x03AF, {}, {}},
        {"state dispatch", 0x02AD, {}, {}},
        {"far jump", 0x191A, {{RIG_A, 0x27}, {RIG_HL, 0x02FE}}, {}},
        {"stat handler", 0x372A, {{hFF9B, 4}}, {}},
        {"palette-set load", 0x1905, {{rSVBK, 2}, {RIG_HL, 0x5A00}}, {}}, // work-RAM bank 2
        {"vblank main path", 0x0154, {}, {}, 0, vblank_world},
        {"vblank queued copy", 0x0154, {{hFF9B, 4}, {sA248, 1}, {sA265, 0x3E}, {RIG_WORD | hFFB1, 0x7FF0},
                                        {RIG_WORD | hFFB3, 0xC000}, {RIG_WORD | hFFB5, 0x0010}},
         {}, 0, vblank_world},
        {"frame wait", 0x02FF, {{rIE, 0x01}, {rIF, 0x00}, {RIG_IME, 1}}, {}, 0, vblank_world},
    };
    for (RigCase& c : cases)
        c.exact = true;
    // The frame wait is the one case that halts, and it is found by its place. It has to stay last
    // in the list, or the mark would go to another case.
    cases.back().halts = true;
    rig_run_cases(cart, cases);
}

} // namespace
