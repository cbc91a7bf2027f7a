// The rig's own parts on the game's image: the stub table against the translation, the stubs'
// recorded calls, the refusal to place a stub or table over translated code, the observers, the
// run loop's HALT wait, and the fallbacks that no stub explains.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdio>
#include <cstring>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

TEST(RigStubs, EveryStubIsClearOfTheTranslationAndOfTheOthers)
{
    for (u32 i = 0; i < rig_stub_count; i++) {
        const RigStub& s = rig_stubs[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(rig_code_under(s.bank, s.addr, s.len), "")
            << "the routine is built: delete its stub from tests/game/rig_stubs.cpp";
        char want[32];
        if (s.bank == 0)
            snprintf(want, sizeof want, "func_%04x", s.addr);
        else
            snprintf(want, sizeof want, "func_%02x_%04x", s.bank, s.addr);
        EXPECT_STREQ(s.name, want);
        EXPECT_EQ(s.bank == 0, s.addr < 0x4000);
        EXPECT_GT(s.len, 0);
        EXPECT_LE((s.addr & 0x3FFF) + s.len, 0x4000) << "runs past its bank";
        for (u32 k = 0; k < i; k++) {
            const RigStub& o = rig_stubs[k];
            EXPECT_FALSE(o.bank == s.bank && o.addr < s.addr + s.len && s.addr < o.addr + o.len) << "overlaps " << o.name;
        }
        EXPECT_EQ(rig_stub_named(s.name), &s);
    }
}

TEST(RigStubs, EveryStubIsInTheGameCartridgeAndItsCallsAreRecorded)
{
    RigCart cart = rig_game_cart();
    EXPECT_EQ(cart.stubs.size(), rig_stub_count);
    for (u32 i = 0; i < rig_stub_count; i++) {
        const RigStub& s = rig_stubs[i];
        const size_t at = (size_t)s.bank * 0x4000 + (s.addr & 0x3FFF);
        EXPECT_EQ(memcmp(&cart.rom[at], s.code, s.len), 0) << s.name;
    }
    // A stub of a banked routine that returns at once, called in the three modes.
    const RigStub* s = nullptr;
    for (u32 i = 0; i < rig_stub_count && !s; i++)
        if (rig_stubs[i].bank != 0 && rig_stubs[i].len == 1 && rig_stubs[i].code[0] == 0xC9)
            s = &rig_stubs[i];
    ASSERT_NE(s, nullptr);
    const u8 bank = (u8)s->bank;
    GBContext* ctx = rig_call_modes(cart, [bank](GBContext* c) { rig_select_bank(c, bank); }, s->addr);
    EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{s->addr, bank}}));
    gb_context_destroy(ctx);
    // In another bank the same address is not the stub.
    const u8 other = 0x3F;
    ctx = rig_game_machine(cart);
    rig_select_bank(ctx, other);
    rig_place(&cart, other, s->addr, {0xC9});
    gb_context_destroy(ctx);
    ctx = rig_game_machine(cart);
    rig_select_bank(ctx, other);
    ASSERT_TRUE(rig_call(ctx, s->addr).returned);
    EXPECT_TRUE(rig_calls(ctx).empty());
    char where[8];
    snprintf(where, sizeof where, "%02X:%04X", other, s->addr);
    EXPECT_EQ(rig_unexplained_fallbacks(ctx), where) << "code outside the stubs ran in the interpreter";
    gb_context_destroy(ctx);
}

TEST(RigStubs, ATestsStubReplacesTheTablesAndKeepsBeingRecorded)
{
    RigCart cart = rig_game_cart();
    rig_stub(&cart, 0x01, 0x5C52, {0x3E, 0x42, 0xC9}); // LD A,0x42; RET
    size_t at_5c52 = 0;
    for (const RigStubSite& s : cart.stubs)
        at_5c52 += s.bank == 0x01 && s.addr == 0x5C52;
    EXPECT_EQ(at_5c52, 1u);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* c) { rig_select_bank(c, 0x01); }, 0x5C52);
    EXPECT_EQ(ctx->a, 0x42);
    EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{0x5C52});
    gb_context_destroy(ctx);
}

TEST(RigStubs, NothingIsPlacedOverTranslatedCode)
{
    RigCart cart = rig_game_cart();
    const std::vector<u8> before = cart.rom;
    EXPECT_NONFATAL_FAILURE(rig_stub(&cart, 0, 0x0154, {0xC9}), "translated code at 00:0154");
    // The last byte of a three-byte instruction is inside it too.
    EXPECT_NONFATAL_FAILURE(rig_table(&cart, 0, 0x0042, {0x00}), "translated code at 00:0040");
    EXPECT_EQ(cart.rom, before);
    // A data stretch of bank 0 takes a table.
    rig_table(&cart, 0, 0x02B0, {0x01, 0x02});
    EXPECT_EQ(cart.rom[0x02B0], 0x01);
}

// An observer looks on as the code at its address runs as it is, in every mode, and its calls
// are recorded as a watched address's are.
TEST(RigHooks, AnObserverSeesTheArrivalAndTheCodeStillRuns)
{
    RigCart cart = rig_game_cart();
    rig_stub(&cart, 0x01, 0x5C52, {0x3E, 0x42, 0xC9}); // LD A,0x42; RET
    static std::vector<u8> seen;
    seen.clear();
    rig_clear_hooks();
    rig_observe(0x5C52, [](GBContext* c) { seen.push_back(c->a); });
    GBContext* ctx = rig_call_modes(cart, [](GBContext* c) {
        rig_select_bank(c, 0x01);
        c->a = 0x17;
    }, 0x5C52);
    EXPECT_EQ(seen, (std::vector<u8>{0x17, 0x17, 0x17})) << "once on arrival in each mode";
    EXPECT_EQ(ctx->a, 0x42) << "the code ran after the observer";
    EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{0x5C52});
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// A pass of the run loop waits in HALT until something can end the wait (here the slice's
// budget), not one 4-cycle tick per step; an enabled interrupt ends it early.
TEST(RigStep, HaltWaitsAsTheRunLoopDoes)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_game_machine(cart);
    ctx->halted = 1;
    ctx->ime = 0;
    rig_poke(ctx, rIE, 0);
    // Each pass of a halted CPU jumps to the next event on its way (a sound sample, a line of
    // the LCD), as the run loop's passes do, instead of ticking 4 cycles at a time.
    u32 n = 0, passes = 0;
    while (n < 4096) {
        n += rig_step(ctx, RIG_RUN, 4096 - n);
        passes++;
        ASSERT_EQ(ctx->halted, 1);
    }
    EXPECT_LT(n, 4096u + 8);
    EXPECT_LT(passes, 4096u / 4 / 4);
    EXPECT_EQ(rig_step(ctx, RIG_SINGLE_STEP, 0), 4u) << "a single step on a halted CPU ticks 4 cycles";
    // With the VBlank interrupt enabled the wait ends once it is requested.
    rig_poke(ctx, rIE, 0x01);
    rig_poke(ctx, rIF, 0x00);
    n = 0;
    while (!(rig_peek(ctx, rIF) & 1) && n <= 70224 + 8)
        n += rig_step(ctx, RIG_RUN, 70224 * 2);
    EXPECT_LE(n, 70224u + 8);
    EXPECT_EQ(rig_peek(ctx, rIF) & 1, 1);
    gb_context_destroy(ctx);
}

} // namespace
