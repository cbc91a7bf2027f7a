// The in-level update chain's running order and the scripted player moves with their checks.
#include <gtest/gtest.h>

#include "tests/game/bank00/level_rig.h"

namespace {

constexpr u16 kChain = 0x0F71, kScripted = 0x10EC;

// The steps of other parts of the game, with the id each logs (in chain order). The ground
// step, the push step and the item effects are this code's own: they run for real and do nothing
// with the set-up below, except that the push step calls the walking animation 0x14D5.
const u16 kSteps[] = {0x307D, 0x13FE, 0x0FF2, 0x1BFF, 0x1413, 0x14A6, 0x126F, 0x160A, 0x1090, 0x14FA,
                      0x1701, 0x16CC, 0x181C, 0x0FBF, 0x14D5, 0x1189, 0x319F, 0x32C1, 0x331C, 0x324F};
constexpr u8 kVerticalCheckId = 0xDF, kWalkId = 0xE3, kCollectId = 0x75;
constexpr u16 kVerticalCarry = 0xA0F8, kWalkStep = 0xA0F9;

std::vector<u8> chain_cartridge()
{
    std::vector<u8> rom = level_cartridge();
    for (u8 i = 0; i < sizeof kSteps / sizeof kSteps[0]; i++)
        level_stub(&rom, 0, kSteps[i], (u8)(i + 1));
    // 0x1DFE: carry from bit 0 of the test's byte.
    level_stub_then(&rom, 0, 0x1DFE, kVerticalCheckId, {0xFA, (u8)kVerticalCarry, (u8)(kVerticalCarry >> 8), 0x1F, 0xC9});
    // 0x14E3: keeps the step it was given.
    level_stub_then(&rom, 0, 0x14E3, kWalkId, {0x78, 0xEA, (u8)kWalkStep, (u8)(kWalkStep >> 8), 0xC9});
    level_stub(&rom, 0, 0x1D75, kCollectId);
    return rom;
}

void quiet_own_steps(GBContext* m)
{
    rig_poke(m, 0xA201, 0x19); // ground step: nothing to do
    rig_poke(m, 0xA202, 0);    // push step: no push
    rig_poke(m, 0xA26C, 0);    // no item
}

TEST(LevelUpdate, RunningOrder)
{
    std::vector<u8> all;
    for (u8 i = 0; i < 20; i++)
        all.push_back((u8)(i + 1));
    struct Case {
        u8 request;
        std::vector<u8> log;
    };
    const Case cases[] = {
        {0x00, all},
        {0x0F, all},
        {0x50, {1, 2}},
        {0x11, {1, 2}},
        {0x10, {1, 2, kVerticalCheckId}},
    };
    std::vector<u8> rom = chain_cartridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << std::hex << (int)c.request);
        GBContext* ctx = level_call(rom, [&](GBContext* m) {
            quiet_own_steps(m);
            rig_poke(m, 0xA221, c.request);
            rig_poke(m, kVerticalCarry, 1);
        }, kChain);
        EXPECT_EQ(level_log(ctx), c.log);
        EXPECT_EQ(rig_peek(ctx, 0xA221), c.request);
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
    std::vector<u8> log;
};

TEST(ScriptedMove, OneFrame)
{
    const std::vector<u8> side_open = {kWalkId, kCollectId, kCollectId, kCollectId, kCollectId};
    const MoveCase cases[] = {
        {"down across a page", 0x10, 0x00FF, 0x0100, 0, 0x50, 0x0101, 0x0100, 0x00, 0xA237, {kVerticalCheckId}},
        {"down, first check goes on", 0x10, 0x0100, 0x0100, 1, 0x50, 0x0102, 0x0100, 0x10, 0xA237, {kVerticalCheckId}},
        {"down, ground probe goes on", 0x10, 0x0100, 0x0100, 0, 0x10, 0x0102, 0x0100, 0x10, 0xA237, {kVerticalCheckId}},
        {"up below zero", 0x20, 0x0001, 0x0100, 0, 0x50, 0xFFFF, 0x0100, 0x00, 0xA237, {kVerticalCheckId}},
        {"right", 0x30, 0x0100, 0x01FF, 0, 0x50, 0x0100, 0x0201, 0x00, 0xA235, side_open},
        {"right, side probe goes on", 0x30, 0x0100, 0x0100, 0, 0x10, 0x0100, 0x0102, 0x30, 0xA235, {kWalkId}},
        {"left", 0x40, 0x0100, 0x0100, 0, 0x50, 0x0100, 0x00FE, 0x00, 0xA236, side_open},
        {"other value", 0x50, 0x0100, 0x0100, 0, 0x50, 0x0100, 0x0100, 0x50, 0, {}},
    };
    std::vector<u8> rom = chain_cartridge();
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = level_call(rom, [&](GBContext* m) {
            rig_poke(m, 0xA221, c.request);
            level_set_pair(m, 0xFFC0, c.y);
            level_set_pair(m, 0xFFC2, c.x);
            rig_poke(m, kVerticalCarry, c.vertical_carry);
            rig_poke(m, 0xA216, 0);
            for (u32 a = 0xB000; a < 0xE000; a++)
                rig_poke(m, (u16)a, c.map_block);
            for (u16 a : {0xA235, 0xA236, 0xA237})
                rig_poke(m, a, 0);
        }, kScripted);
        EXPECT_EQ(level_pair(ctx, 0xFFC0), c.y_after);
        EXPECT_EQ(level_pair(ctx, 0xFFC2), c.x_after);
        EXPECT_EQ(rig_peek(ctx, 0xA221), c.request_after);
        for (u16 a : {0xA235, 0xA236, 0xA237})
            EXPECT_EQ(rig_peek(ctx, a), a == c.follow ? 1 : 0) << std::hex << a;
        EXPECT_EQ(level_log(ctx), c.log);
        if (c.request == 0x30 || c.request == 0x40) {
            EXPECT_EQ(rig_peek(ctx, kWalkStep), 1);
        }
        gb_context_destroy(ctx);
    }
}

} // namespace
