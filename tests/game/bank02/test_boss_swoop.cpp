// The swooping boss's states: the drop on the ramp up, the outward sweeps that climb from the
// swoop table's entry 0x0C on, the hover and the return sweeps read backwards (sinking all the way
// once the boss is low on hit points), the turns and the shape rhythms, over whole sweeps.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

// Entry addresses of states 3 to 7 in that order, the same words the full sweep below puts into
// the table at 0x53F0.
constexpr u16 kDrop = 0x5463, kOutRight = 0x547B, kBackLeft = 0x54B6, kOutLeft = 0x5508, kBackRight = 0x5543;

using Swoop = BossKinds;

// Each pass adds the ramp entry at hFFE0 to hFFD9, then counts the index up. Entry 0x0B still
// moves the boss, but the index becomes 1 instead of 0x0C, because the sweep that follows starts
// at entry 1.
TEST_F(Swoop, DropEndsAtStepTwelveWithTheFirstSweepFromEntryOne)
{
    const std::vector<u8> up = ramp_up_steps();
    rig_run_cases(cart, {
        {"a step", kDrop, {kBank02, {hFFDF, 3}, {hFFE0, 5}, {hFFD9, 0x20}}, {{hFFD9, (u8)(0x20 + up[5])}, {hFFE0, 6}, {hFFDF, 3}}},
        {"the last step", kDrop, {kBank02, {hFFDF, 3}, {hFFE0, 0x0B}, {hFFD9, 0x20}, {sA478, 0}},
         {{hFFD9, (u8)(0x20 + up[0x0B])}, {hFFE0, 1}, {hFFDF, 4}, {sA478, 2}}},
    });
    GBContext* m = passes(kDrop, 12, [](GBContext* g) {
        rig_set(g, {hFFDF, 3});
        rig_set(g, {hFFD9, 0x10});
    });
    // The sum is not cut to a byte, so the drop has to stay below 0x100 for this to compare.
    EXPECT_EQ(rig_peek(m, hFFD9), 0x10 + sum_of(ramp_up_run(0x0C, 0, 12)));
    EXPECT_EQ(rig_peek(m, hFFDF), 4);
    EXPECT_EQ(rig_peek(m, hFFE0), 1);
    gb_context_destroy(m);
}

TEST_F(Swoop, OutwardStepsClimbFromEntryTwelveAndEndInTheHover)
{
    // dir is the sign of the sideways step. The state under test is next - 1, so 4 leads to 5 and
    // 6 to 7.
    struct Out {
        u16 entry;
        int dir;
        u8 next;
    } outs[] = {{kOutRight, 1, 5}, {kOutLeft, -1, 7}};
    const std::vector<u8> sw = swoop_steps();
    std::vector<RigCase> cases;
    for (const Out& o : outs) {
        // hFFF0 is 1 so that no blink disturbs the other cases, and sAFC6 is 0 so that a 1 there
        // must come from the pass itself.
        auto at = [&](u8 index, u8 hp) {
            return std::vector<RigVal>{kBank02,    {hFFDF, (u8)(o.next - 1)}, {hFFE0, index}, {hFFD9, 0x60},
                                       {hFFDA, 0x80}, {hFFDB, 0x02},           {hFFF0, 1},     {sAFC5, hp},
                                       {sAFC6, 0}};
        };
        cases.push_back({"entry 0x0B: level", o.entry, at(0x0B, 6),
                         {{hFFD9, 0x60}, {hFFDA, (u8)(0x80 + o.dir * sw[0x0B])}, {hFFE0, 0x0C}, {hFFDB, 0x02}}});
        cases.push_back({"entry 0x0C: a pixel up", o.entry, at(0x0C, 6),
                         {{hFFD9, 0x5F}, {hFFDA, (u8)(0x80 + o.dir * sw[0x0C])}, {hFFE0, 0x0D}}});
        // 3 hit points is the lowest count that keeps the full way back. The index stays at 0x68
        // because the return reads that entry again first.
        cases.push_back({"entry 0x68: the hover", o.entry, at(0x68, 3),
                         {{hFFE0, 0x68}, {hFFDF, o.next}, {hFFEC, 0x50}, {sAFC6, 0}}});
        cases.push_back({"entry 0x68, 2 hit points: the short way back", o.entry, at(0x68, 2),
                         {{hFFE0, 0x5C}, {hFFDF, o.next}, {hFFEC, 0x50}, {sAFC6, 1}}});
        std::vector<RigVal> blink = at(0x20, 6);
        // The later hFFF0 must win over the one from at(), so the values have to be applied in
        // list order.
        blink.push_back({hFFF0, 8});
        cases.push_back({"blinks every 4 passes", o.entry, blink, {{hFFDB, 0x03}}});
        blink.push_back({hFFF0, 2});
        cases.push_back({"no blink on the other even passes", o.entry, blink, {{hFFDB, 0x02}}});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Swoop, HoverThenTheWayBack)
{
    struct Back {
        u16 entry;
        int dir;
        u8 state, next;
    } backs[] = {{kBackLeft, -1, 5, 6}, {kBackRight, 1, 7, 4}};
    const std::vector<u8> sw = swoop_steps();
    std::vector<RigCase> cases;
    for (const Back& b : backs) {
        // hFFDD starts at 0x21 so that the turn has to flip bit 5 alone: 0x21 becomes 0x01.
        auto at = [&](u8 timer, u8 index, u8 sink_all) {
            return std::vector<RigVal>{kBank02,       {hFFDF, b.state}, {hFFEC, timer},  {hFFE0, index},
                                       {hFFD9, 0x40}, {hFFDA, 0x80},    {hFFDB, 0x10},   {hFFDD, 0x21},
                                       {hFFF0, 1},    {sAFC6, sink_all}, {sA470, 0},     {sA478, 0}};
        };
        cases.push_back({"hovering", b.entry, at(2, 0x68, 0),
                         {{hFFEC, 1}, {hFFE0, 0x68}, {hFFDA, 0x80}, {hFFD9, 0x40}, {hFFDB, 0x10}, {sA470, 0}}});
        std::vector<RigVal> hover_shape = at(2, 0x68, 0);
        hover_shape.push_back({hFFF0, 4});
        cases.push_back({"hovering: the shape's bit 0 toggled every 4 passes", b.entry, hover_shape,
                         {{hFFEC, 1}, {hFFDB, 0x11}, {hFFDA, 0x80}}});
        // The timer reaching 0 costs no pass of its own: the same pass goes on to the first return
        // step, reads entry 0x68 and leaves 0x67.
        cases.push_back({"the hover's last pass moves too", b.entry, at(1, 0x68, 0),
                         {{hFFEC, 0}, {hFFDB, 0x05}, {sA470, 8}, {hFFE0, 0x67}, {hFFD9, 0x41},
                          {hFFDA, (u8)(0x80 + b.dir * sw[0x68])}}});
        // The entry is read before the index goes down, so 0x0C still sinks and 0x0B is the first
        // level one. This mirrors the way out, which is why Y returns to its start.
        cases.push_back({"entry 0x0C: a pixel down", b.entry, at(0, 0x0C, 0),
                         {{hFFE0, 0x0B}, {hFFD9, 0x41}, {hFFDA, (u8)(0x80 + b.dir * sw[0x0C])}}});
        cases.push_back({"below entry 0x0C: level", b.entry, at(0, 0x0B, 0),
                         {{hFFE0, 0x0A}, {hFFD9, 0x40}, {hFFDA, (u8)(0x80 + b.dir * sw[0x0B])}}});
        cases.push_back({"below entry 0x0C, low on hit points: sinking", b.entry, at(0, 0x0B, 1),
                         {{hFFE0, 0x0A}, {hFFD9, 0x41}}});
        // Entry 1 still moves the boss sideways, but the index stays at 1, ready for the next
        // sweep out.
        cases.push_back({"entry 1: the turn", b.entry, at(0, 1, 0),
                         {{hFFE0, 1}, {hFFDF, b.next}, {hFFDB, 0x02}, {hFFDD, 0x01}, {sA478, 2},
                          {hFFDA, (u8)(0x80 + b.dir * sw[1])}}});
        std::vector<RigVal> shapes = at(0, 0x30, 0);
        shapes.push_back({hFFF0, 4});
        cases.push_back({"the shape toggled with 6 every 4 passes", b.entry, shapes, {{hFFDB, 0x16}}});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Swoop, AFullSweepOutAndBackEndsWhereItBegan)
{
    // The states run through their own table (0x53F0) as the handler dispatches them: out right
    // 104 passes, climbing 93 pixels; the hover of 0x50 passes, whose last one is the first step
    // back; back to entry 1; then turned round in state 6.
    rig_table(&cart, 2, 0x53F0, {0x00, 0x00, 0x00, 0x00, 0x63, 0x54, 0x7B, 0x54, 0xB6, 0x54, 0x08, 0x55, 0x43, 0x55});
    // LDH A,[hFFDF]; DEC A; JP 0x53EF (the handler's RST 0x28 before its table)
    rig_stub(&cart, 2, 0x7E10, {0xF0, 0xDF, 0x3D, 0xC3, 0xEF, 0x53});
    // Entries 1 to 0x68 make 104 passes, and 0x0C to 0x68 climb 93 pixels. The way back has as
    // many steps, but the hover's last pass takes the first, leaving 103. From 0x5C there are 92
    // steps, so 91 remain: Y ends at 0x70 - 93 + 92 = 0x6F, and X keeps the distance of entries
    // 0x5D to 0x68.
    struct Case {
        const char* name;
        u8 hp;
        int passes, x, y;
    } cases[] = {
        {"out, hover and back to the start", 6, 104 + 0x50 + 103, 0x10, 0x70},
        {"low on hit points: back from entry 0x5C, sinking all the way", 2, 104 + 0x50 + 91,
         0x10 + swoop_sum(1, 0x68) - swoop_sum(1, 0x5C), 0x70 - 93 + 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = passes(0x7E10, (u16)c.passes, [&](GBContext* g) {
            rig_set(g, {hFFDF, 4});
            rig_set(g, {hFFE0, 1});
            rig_set(g, {hFFD9, 0x70});
            rig_set(g, {hFFDA, 0x10});
            rig_set(g, {hFFDD, 0x00});
            rig_set(g, {sAFC5, c.hp});
        });
        EXPECT_EQ(rig_peek(m, hFFDA), (u8)c.x);
        EXPECT_EQ(rig_peek(m, hFFD9), (u8)c.y);
        EXPECT_EQ(rig_peek(m, hFFDF), 6);
        EXPECT_EQ(rig_peek(m, hFFE0), 1);
        EXPECT_EQ(rig_peek(m, hFFDD), 0x20);
        EXPECT_EQ(rig_peek(m, sAFC6), c.hp < 3 ? 1 : 0);
        gb_context_destroy(m);
    }
}

} // namespace
