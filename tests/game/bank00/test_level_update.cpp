// The in-level update chain's running order and the scripted player moves with their checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kChain = 0x0F71, kScripted = 0x10EC;

// The steps of other parts of the game, in chain order: stubs, or stand-ins that only return for
// the steps that are built. The ground step, the push step and the item effects are this code's
// own: they run for real and do nothing with the set-up below, except that the push step calls
// the walking animation 0x14D5.
const u16 kSteps[] = {0x307D, 0x13FE, 0x0FF2, 0x1BFF, 0x1413, 0x14A6, 0x126F, 0x160A, 0x1090, 0x14FA,
                      0x1701, 0x16CC, 0x181C, 0x0FBF, 0x14D5, 0x1189, 0x319F, 0x32C1, 0x331C, 0x324F};
constexpr u16 kVerticalCheck = 0x1DFE, kWalk = 0x14E3, kCollect = 0x1D75;
constexpr u16 kVerticalCarry = 0xA0F8, kWalkStep = 0xA0F9;

// 0x1DFE stands in: the carry from bit 0 of the test's byte (as LD A,[byte]; RRA would leave it).
void vertical_check(GBContext* c)
{
    const u8 v = rig_peek(c, kVerticalCarry);
    c->a = (u8)(c->f_c << 7 | v >> 1);
    c->f_z = 0, c->f_n = 0, c->f_h = 0, c->f_c = v & 1;
    rig_ret(c);
}

// 0x14E3 stands in: keeps the step it was given.
void walk_step(GBContext* c)
{
    c->a = c->b;
    rig_poke(c, kWalkStep, c->b);
    rig_ret(c);
}

// The stand-ins of the built steps and checks, for one test.
struct Hooks {
    Hooks()
    {
        rig_clear_hooks();
        for (u16 a : kSteps)
            if (rig_code_at(0, a) == a)
                rig_intercept(a, rig_stub_ret_fn);
        rig_intercept(kVerticalCheck, vertical_check);
        rig_intercept(kWalk, walk_step);
        rig_intercept(kCollect, rig_stub_ret_fn);
    }
    ~Hooks() { rig_clear_hooks(); }
};

RigCart chain_cartridge() { return rig_game_cart(); }

void quiet_own_steps(GBContext* m)
{
    rig_poke(m, sA201, 0x19); // ground step: nothing to do
    rig_poke(m, sA202, 0);    // push step: no push
    rig_poke(m, sA26C, 0);    // no item
}

TEST(LevelUpdate, RunningOrder)
{
    Hooks hooks;
    // The ground step runs for real, watched so that the log shows it after the block reactions.
    constexpr u16 kGroundStep = 0x129F;
    rig_watch(kGroundStep);
    std::vector<u16> all(std::begin(kSteps), std::end(kSteps));
    all.insert(std::find(all.begin(), all.end(), 0x1BFF) + 1, kGroundStep);
    const std::vector<u16> first_two = {kSteps[0], kSteps[1]};
    struct Case {
        u8 request;
        std::vector<u16> log;
        RigInterceptFn pipe_entry = rig_stub_ret_fn;
        u8 request_after = 0xFF; // 0xFF: the request unchanged
    };
    // The pipe entry starting a downward travel: the travel runs from the next frame on.
    const RigInterceptFn travel_starts = [](GBContext* c) {
        rig_poke(c, sA221, 0x10);
        rig_ret(c);
    };
    const Case cases[] = {
        {0x00, all},
        {0x0F, all},
        {0x01, all, travel_starts, 0x10},
        {0x50, first_two},
        {0x11, first_two},
        {0x10, {kSteps[0], kSteps[1], kVerticalCheck}},
    };
    RigCart cart = chain_cartridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << std::hex << (int)c.request);
        rig_intercept(0x1189, c.pipe_entry);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            quiet_own_steps(m);
            rig_poke(m, sA221, c.request);
            rig_poke(m, kVerticalCarry, 1);
        }, kChain);
        EXPECT_EQ(rig_call_addrs(ctx), c.log);
        EXPECT_EQ(rig_peek(ctx, sA221), c.request_after == 0xFF ? c.request : c.request_after);
        gb_context_destroy(ctx);
    }
}

struct MoveCase {
    const char* name;
    u8 request;
    u16 y, x;
    u8 vertical_carry;
    u8 map_block;
    u16 y_after, x_after;
    u8 request_after;
    u16 follow; // the follow byte set to 1 (0 = none)
    std::vector<u16> log;
};

TEST(ScriptedMove, OneFrame)
{
    Hooks hooks;
    const std::vector<u16> side_open = {kWalk, kCollect, kCollect, kCollect, kCollect};
    const MoveCase cases[] = {
        {"down across a page", 0x10, 0x00FF, 0x0100, 0, 0x50, 0x0101, 0x0100, 0x00, sA237, {kVerticalCheck}},
        {"down, first check goes on", 0x10, 0x0100, 0x0100, 1, 0x50, 0x0102, 0x0100, 0x10, sA237, {kVerticalCheck}},
        {"down, ground probe goes on", 0x10, 0x0100, 0x0100, 0, 0x10, 0x0102, 0x0100, 0x10, sA237, {kVerticalCheck}},
        {"up below zero", 0x20, 0x0001, 0x0100, 0, 0x50, 0xFFFF, 0x0100, 0x00, sA237, {kVerticalCheck}},
        {"up, first check goes on", 0x20, 0x0100, 0x0100, 1, 0x50, 0x00FE, 0x0100, 0x20, sA237, {kVerticalCheck}},
        {"up, ground probe goes on", 0x20, 0x0100, 0x0100, 0, 0x10, 0x00FE, 0x0100, 0x20, sA237, {kVerticalCheck}},
        {"right", 0x30, 0x0100, 0x01FF, 0, 0x50, 0x0100, 0x0201, 0x00, sA235, side_open},
        {"right, side probe goes on", 0x30, 0x0100, 0x0100, 0, 0x10, 0x0100, 0x0102, 0x30, sA235, {kWalk}},
        {"left", 0x40, 0x0100, 0x0100, 0, 0x50, 0x0100, 0x00FE, 0x00, sA236, side_open},
        {"other value", 0x50, 0x0100, 0x0100, 0, 0x50, 0x0100, 0x0100, 0x50, 0, {}},
    };
    RigCart cart = chain_cartridge();
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke(m, sA221, c.request);
            rig_poke16(m, hFFC0, c.y);
            rig_poke16(m, hFFC2, c.x);
            rig_poke(m, kVerticalCarry, c.vertical_carry);
            rig_poke(m, sA216, 0);
            for (u32 a = 0xB000; a < 0xE000; a++)
                rig_poke(m, (u16)a, c.map_block);
            for (u16 a : {sA235, sA236, sA237})
                rig_poke(m, a, 0);
        }, kScripted);
        EXPECT_EQ(rig_peek16(ctx, hFFC0), c.y_after);
        EXPECT_EQ(rig_peek16(ctx, hFFC2), c.x_after);
        EXPECT_EQ(rig_peek(ctx, sA221), c.request_after);
        for (u16 a : {sA235, sA236, sA237})
            EXPECT_EQ(rig_peek(ctx, a), a == c.follow ? 1 : 0) << std::hex << a;
        EXPECT_EQ(rig_call_addrs(ctx), c.log);
        if (c.request == 0x30 || c.request == 0x40) {
            EXPECT_EQ(rig_peek(ctx, kWalkStep), 1);
        }
        gb_context_destroy(ctx);
    }
}

} // namespace
