// Boss kind 0x10: the volleys that load the parts of slots 1 and 2 (waiting ones only), the bob,
// the V-shaped swoops on the swoop table and the placing on the other side; kind 0x11, the
// projectile that flies off once it has a shape; and kind 0x12, which drops, walks to the player,
// plays its shapes, rises and waits again.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

// The two volley states are 3 and 6 in the table at 0x6105. The bob is not in that table: the
// volley states run it as part of their own pass.
constexpr u16 kVolleyRight = 0x6132, kVolleyLeft = 0x618A, kBob = 0x61B3;
constexpr u16 kProjectile = 0x627E, kKind12 = 0x62BE;

class Volleys : public BossKinds {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the tables below are written into the cart it
        // prepares.
        BossKinds::SetUp();
        // Kind 0x10's states as the cartridge may hold them: 1 the recoil, 2 the beaten state of
        // 0x612C, then 3-9.
        rig_table(&cart, 2, 0x6105, {0xAC, 0x5C, 0x2C, 0x61, 0x32, 0x61, 0xD4, 0x61, 0xF7, 0x61, 0x8A, 0x61, 0x29,
                                     0x62, 0x4C, 0x62, 0x17, 0x61});
        // Two words for the flights to the left and right. They fill 0x6297 to 0x629A, right up to
        // the first routine at 0x629B, so a longer table would overwrite code.
        rig_table(&cart, 2, 0x6297, {0x9B, 0x62, 0xA7, 0x62});
        // Six words for states 1 to 6, with the drop third at 0x62F1, directly behind the table.
        // State 0, the waiting, has no word here.
        rig_table(&cart, 2, 0x62E5, {0x00, 0x63, 0x0C, 0x63, 0xF1, 0x62, 0x21, 0x63, 0x37, 0x63, 0x53, 0x63});
    }
};

// A boss one pass away from firing, with both slots free and waiting in shape 0x0E. The 0xEE bytes
// are fields a volley should overwrite; the 0x5A bytes at 0xAD2C and 0xAD2E lie between them and
// must survive. Values in more go last, so they replace the defaults.
std::vector<RigVal> volley(u8 state, std::initializer_list<RigVal> more = {})
{
    std::vector<RigVal> v = {kBank02,       {hFFDF, state}, {hFFD9, 0x30}, {hFFDA, 0x90}, {hFFDD, 0x20},
                             {hFFEC, 1},    {hFFE8, 0},     {hFFE0, 0},    {sAFC7, 2},    {hFFF0, 1},
                             {sAD2F, 0},    {sAD4F, 0},     {sAD29, 0xEE}, {0xAD2A, 0xEE}, {sAD2B, 0x0E},
                             {0xAD2D, 0xEE}, {sAD49, 0xEE}, {0xAD4A, 0xEE}, {sAD4B, 0x0E}, {0xAD4D, 0xEE},
                             {0xAD2C, 0x5A}, {0xAD2E, 0x5A}};
    v.insert(v.end(), more);
    return v;
}

TEST_F(Volleys, VolleysLoadTheWaitingPartsBesideTheBoss)
{
    const std::vector<u8> down = ramp_down_steps();
    // The bob uses the ramp down from entry 0x24 - 0x0C = 0x18 on. With hFFE8 and hFFE0 at 0 the
    // first step adds that entry to Y 0x30.
    const u8 bob = (u8)(0x30 + down[0x24 - 0x0C]);
    // The bob runs before the parts are loaded, so slot 1 gets the Y already moved and slot 2 that
    // Y plus 0x10. Slot 1 stands 8 pixels in front of the boss: 0x90 gives 0x88 on the right, 0x20
    // gives 0x28 on the left. A nonzero sAD2F or sAD4F keeps its own slot from being loaded but
    // not the other one, and the volley is used up either way. With sAFC7 at 0 the state changes
    // at once and Y stays put.
    rig_run_cases(cart, {
        {"no volleys left: the swoop from entry 0x5C, no bob", kVolleyRight, volley(3, {{sAFC7, 0}, {hFFE8, 1}}),
         {{hFFE8, 0}, {hFFDF, 4}, {hFFE0, 0x5C}, {hFFD9, 0x30}}},
        {"the same on the left", kVolleyLeft, volley(6, {{sAFC7, 0}}), {{hFFDF, 7}, {hFFE0, 0x5C}}},
        {"counting", kVolleyRight, volley(3, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFD9, bob}, {sAFC7, 2}, {sAD2B, 0x0E}}},
        {"counting on the left", kVolleyLeft, volley(6, {{hFFEC, 2}}), {{hFFEC, 1}, {sAFC7, 2}, {sAD2B, 0x0E}}},
        {"a volley on the right: slot 1 left of the boss, slot 2 below", kVolleyRight, volley(3),
         {{hFFD9, bob}, {sAD29, bob}, {0xAD2A, 0x88}, {sAD2B, 0x3B}, {0xAD2D, 0x20}, {sAD49, (u8)(bob + 0x10)},
          {0xAD4A, 0x90}, {sAD4B, 0x3C}, {0xAD4D, 0x20}, {sAFC7, 1}, {hFFEC, 0x60}, {0xAD2C, 0x5A}, {0xAD2E, 0x5A}}},
        {"a volley on the left: slot 1 right of the boss", kVolleyLeft, volley(6, {{hFFDA, 0x20}, {hFFDD, 0}}),
         {{0xAD2A, 0x28}, {sAD2B, 0x3B}, {0xAD2D, 0x00}, {0xAD4A, 0x20}, {sAD4B, 0x3C}, {sAFC7, 1}, {hFFEC, 0x60}}},
        {"slot 1 busy: skipped, the volley still counts", kVolleyRight, volley(3, {{sAD2F, 1}}),
         {{sAD2B, 0x0E}, {sAD29, 0xEE}, {sAD4B, 0x3C}, {sAFC7, 1}}},
        {"slot 2 busy", kVolleyLeft, volley(6, {{sAD4F, 2}}), {{sAD2B, 0x3B}, {sAD4B, 0x0E}, {sAFC7, 1}}},
    });
}

// hFFE8 picks the direction: 0 adds entries of the ramp down, 1 subtracts entries of the ramp up.
// hFFE0 runs from 0 to 0x0B; the step at 0x0B is still taken before the index returns to 0 and the
// direction flips.
TEST_F(Volleys, TheBob)
{
    const std::vector<u8> up = ramp_up_steps(), down = ramp_down_steps();
    rig_run_cases(cart, {
        {"down, slowing", kBob, {kBank02, {hFFE8, 0}, {hFFE0, 3}, {hFFD9, 0x30}},
         {{hFFD9, (u8)(0x30 + down[0x24 - 0x0C + 3])}, {hFFE0, 4}, {hFFE8, 0}}},
        {"up, speeding up", kBob, {kBank02, {hFFE8, 1}, {hFFE0, 3}, {hFFD9, 0x30}},
         {{hFFD9, (u8)(0x30 - up[3])}, {hFFE0, 4}, {hFFE8, 1}}},
        {"the turn at the ramp's end", kBob, {kBank02, {hFFE8, 1}, {hFFE0, 0x0B}, {hFFD9, 0x30}},
         {{hFFD9, (u8)(0x30 - up[0x0B])}, {hFFE0, 0}, {hFFE8, 0}}},
    });
}

TEST_F(Volleys, SwoopsAcrossAndPlacedOnTheOtherSide)
{
    // From the right: state 4 from entry 0x5C (92 passes down), state 5 back up (92 passes), then
    // placed at the left with the divider's volleys.
    struct Case {
        // The down half reads entries 0x5C to 1 and the up half 1 to 0x5C, 92 passes each with one
        // pixel of Y per pass. Y therefore goes from 0x30 to 0x8C and back. hFFDD flips at the low
        // point, so it already has its final value after the first half.
        const char* name;
        u8 state, attr;
        u16 runs;
        u8 end_state, x, y, end_attr;
    } cases[] = {
        {"the down half to the left", 4, 0x20, 92, 5, (u8)(0x90 - swoop_sum(1, 0x5C)), 0x30 + 92, 0x00},
        {"the whole swoop to the left", 4, 0x20, 184, 6, 0x20, 0x30, 0x00},
        {"the whole swoop to the right", 7, 0x00, 184, 3, 0x90, 0x30, 0x20},
    };
    // LDH A,[hFFDF]; DEC A; JP 0x6104 (the handler's RST 0x28 before its table)
    rig_stub(&cart, 2, 0x7E10, {0xF0, 0xDF, 0x3D, 0xC3, 0x04, 0x61});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // sAFC7 starts at 9, which the placing cannot give, so the check for at most 3 proves that
        // it was written anew.
        GBContext* m = passes(0x7E10, c.runs, [&](GBContext* g) {
            rig_set(g, {hFFDF, c.state});
            rig_set(g, {hFFE0, 0x5C});
            rig_set(g, {hFFD9, 0x30});
            rig_set(g, {hFFDA, (u8)(c.state == 4 ? 0x90 : 0x20)});
            rig_set(g, {hFFDD, c.attr});
            rig_set(g, {sAFC7, 9});
        });
        EXPECT_EQ(rig_peek(m, hFFDF), c.end_state);
        EXPECT_EQ(rig_peek(m, hFFDA), c.x);
        EXPECT_EQ(rig_peek(m, hFFD9), c.y);
        EXPECT_EQ(rig_peek(m, hFFDD), c.end_attr);
        if (c.runs == 184) {
            EXPECT_EQ(rig_peek(m, hFFE0), 0);
            EXPECT_EQ(rig_peek(m, hFFEC), 0x50);
            // The count comes from the divider, which this run does not set, so just its upper
            // limit is checked. The last two cases below fix the divider and expect exact counts.
            EXPECT_LE(rig_peek(m, sAFC7), 3);
        }
        gb_context_destroy(m);
    }
    // One step of each later half: a pixel up or down, the swoop table's entry sideways.
    const std::vector<u8> sw = swoop_steps();
    // The entry is read before the index moves: index 5 uses sw[5] and leaves 4 on the way down, 6
    // on the way up. At the end of the up half the boss is placed at fixed coordinates, so the
    // position before it does not matter. Divider values 0x41 and 0x43 give 1 and 3 volleys.
    rig_run_cases(cart, {
        {"a step of the down half to the left", 0x61D4,
         {kBank02, {hFFE0, 5}, {hFFD9, 0x30}, {hFFDA, 0x80}, {hFFDF, 4}},
         {{hFFE0, 4}, {hFFD9, 0x31}, {hFFDA, (u8)(0x80 - sw[5])}, {hFFDF, 4}}},
        {"a step of the up half to the left", 0x61F7, {kBank02, {hFFE0, 5}, {hFFD9, 0x80}, {hFFDA, 0x80}, {hFFDF, 5}},
         {{hFFE0, 6}, {hFFD9, 0x7F}, {hFFDA, (u8)(0x80 - sw[5])}, {hFFDF, 5}}},
        {"a step of the down half to the right", 0x6229,
         {kBank02, {hFFE0, 5}, {hFFD9, 0x30}, {hFFDA, 0x20}, {hFFDF, 7}},
         {{hFFE0, 4}, {hFFD9, 0x31}, {hFFDA, (u8)(0x20 + sw[5])}, {hFFDF, 7}}},
        {"a step of the up half to the right", 0x624C, {kBank02, {hFFE0, 5}, {hFFD9, 0x80}, {hFFDA, 0x80}, {hFFDF, 8}},
         {{hFFE0, 6}, {hFFD9, 0x7F}, {hFFDA, (u8)(0x80 + sw[5])}, {hFFDF, 8}}},
        {"the up half's end on the left", 0x61F7, {kBank02, {hFFE0, 0x5C}, {hFFD9, 0x80}, {hFFDA, 0x80}, {hFFDF, 5}},
         {{hFFE0, 0}, {hFFDF, 6}, {hFFD9, 0x30}, {hFFDA, 0x20}, {hFFEC, 0x50}, {sAFC7, 1}}, 0,
         [](GBContext* m) { m->div_counter = div_for(0x41, 0x100); }},
        {"the up half's end on the right", 0x624C, {kBank02, {hFFE0, 0x5C}, {hFFD9, 0x80}, {hFFDA, 0x80}, {hFFDF, 8}},
         {{hFFE0, 0}, {hFFDF, 3}, {hFFD9, 0x30}, {hFFDA, 0x90}, {hFFEC, 0x50}, {sAFC7, 3}}, 0,
         [](GBContext* m) { m->div_counter = div_for(0x43, 0x100); }},
    });
}

TEST_F(Volleys, ThePartJoinsAndFiresItsFirstVolleyAtOnce)
{
    // The handler leaves state 0 with 4 volleys and a timer of 1: the first volley on the first
    // pass of state 3.
    GBContext* m = passes(0x60B9, 2, [](GBContext* g) {
        // The volley count and the timer start at 0, so the values found after two passes must
        // come from the handler and not from this set-up.
        for (const RigVal& v : volley(0, {{sAFC7, 0}, {hFFEC, 0}}))
            rig_set(g, v);
        rig_set(g, {RIG_WORD | sA266, 0});
        rig_set(g, {hFFE7, 0});
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 3);
    // 4 volleys less the one fired in the second pass. The timer of 0x60 below is the volley's own
    // reload.
    EXPECT_EQ(rig_peek(m, sAFC7), 3);
    EXPECT_EQ(rig_peek(m, sAD2B), 0x3B);
    EXPECT_EQ(rig_peek(m, hFFEC), 0x60);
    gb_context_destroy(m);
}

TEST_F(Volleys, TheProjectile)
{
    // hFFF0 is 2 because the flight moves on even passes only. hFFE2 and sA478 start at 0 so that
    // the launch's writes of 0x40 and 9 show.
    auto shot = [](u8 state, u8 x, std::initializer_list<RigVal> more = {}) {
        std::vector<RigVal> v = {kBank02, {hFFDF, state}, {hFFDA, x}, {hFFDB, 0x3C}, {hFFDD, 0}, {hFFE2, 0},
                                 {hFFF0, 2}, {sA478, 0}};
        v.insert(v.end(), more);
        return v;
    };
    // The flight is 3 pixels per moving pass. On the right 0xB4 becomes 0xB7 and flies on, while
    // 0xB6 becomes 0xB9 and waits again. On the left 0x02 wraps to 0xFF, which counts as off the
    // screen. Going back to waiting sets the shape to 0x0E and the state to 0 but leaves hFFE2
    // alone. The shape is looked at in state 0 only, so 0x0E in flight does not stop the
    // projectile.
    rig_run_cases(cart, {
        {"waiting in shape 0x0E", kProjectile, shot(0, 0x50, {{hFFDB, 0x0E}}), {{hFFDF, 0}, {hFFE2, 0}, {sA478, 0}}},
        {"given a shape: off to the left", kProjectile, shot(0, 0x50), {{hFFDF, 1}, {hFFE2, 0x40}, {sA478, 9}}},
        {"facing right: off to the right", kProjectile, shot(0, 0x50, {{hFFDD, 0x20}}), {{hFFDF, 2}, {sA478, 9}}},
        {"flying left", kProjectile, shot(1, 0x50), {{hFFDA, 0x4D}, {hFFDF, 1}}},
        {"odd pass: still", kProjectile, shot(2, 0x50, {{hFFF0, 3}}), {{hFFDA, 0x50}}},
        {"odd pass flying left: still", kProjectile, shot(1, 0x50, {{hFFF0, 3}}), {{hFFDA, 0x50}}},
        {"a shape set in flight changes nothing", kProjectile, shot(2, 0x50, {{hFFDB, 0x0E}}),
         {{hFFDA, 0x53}, {hFFDF, 2}}},
        // Also in the pass that ends the fight: only kind 0x12 turns into the reward.
        {"off the right at 0xB9", kProjectile, shot(2, 0xB6, {{hFFE2, 0x40}, {hFFD5, 0x11}, {hFFD9, 0x44}, {sAF26, 2}}),
         {{hFFDA, 0xB9}, {hFFDB, 0x0E}, {hFFDF, 0}, {hFFE2, 0x40}, {hFFD5, 0x11}, {hFFD9, 0x44}}},
        {"off the left past 0", kProjectile, shot(1, 0x02), {{hFFDA, 0xFF}, {hFFDB, 0x0E}, {hFFDF, 0}}},
        {"still on the screen at 0xB7", kProjectile, shot(2, 0xB4), {{hFFDA, 0xB7}, {hFFDF, 2}}},
    });
}

// hFFF0 is 4, which is both even, so the walk moves, and a multiple of 4, so the shapes advance.
// The player's X in sA23C is 0x20, far from the part at 0x60.
std::vector<RigVal> kind12(u8 state, std::initializer_list<RigVal> more = {})
{
    std::vector<RigVal> v = {kBank02, {hFFDF, state}, {hFFD9, 0x40}, {hFFDA, 0x60}, {hFFDB, 0x3B}, {hFFDD, 0},
                             {hFFE0, 0}, {hFFE2, 0}, {hFFF0, 4}, {sA23C, 0x20}, {sAF26, 0}, {sA470, 0}};
    v.insert(v.end(), more);
    return v;
}

TEST_F(Volleys, KindTwelveStates)
{
    const std::vector<u8> up = ramp_up_steps();
    // The limits, in numbers: the drop ends once Y is 0x80 or more, so 0x7C + 3 = 0x7F falls on
    // and 0x7E + 3 = 0x81 lands. The distance to the player is taken after the step: from 0x63, a
    // player at 0x72 is 15 away and stops the walk, one at 0x73 is 16 away and does not. The first
    // shapes end on exactly 0x3E, so 0xFF runs on to 0. The rise takes 2 pixels on odd and even
    // passes alike and still blinks in its last pass, which turns 0x3B into 0x3A.
    rig_run_cases(cart, {
        {"waiting in shape 0x0E", kKind12, kind12(0, {{hFFDB, 0x0E}}), {{hFFDF, 0}, {hFFE2, 0}}},
        {"given a shape: the drop, harmful", kKind12, kind12(0), {{hFFDF, 3}, {hFFE2, 0x40}}},
        {"the end: the reward at Y 0x80", kKind12, kind12(4, {{sAF26, 2}, {hFFD5, 0x12}}),
         {{hFFD5, 4}, {hFFDB, 9}, {hFFDF, 0}, {hFFD9, 0x80}, {hFFDA, 0x58}}},
        {"dropping", kKind12, kind12(3, {{hFFE0, 4}}), {{hFFD9, (u8)(0x40 + up[4])}, {hFFDF, 3}, {hFFE0, 5}}},
        {"down to 0x7F: still dropping", kKind12, kind12(3, {{hFFD9, 0x7C}, {hFFE0, 0x15}}),
         {{hFFD9, 0x7F}, {hFFDF, 3}}},
        // The walk begins on the next pass.
        {"landed facing left: walks left, the ramp index kept", kKind12, kind12(3, {{hFFD9, 0x7E}, {hFFE0, 0x15}}),
         {{hFFD9, 0x81}, {hFFDF, 1}, {hFFE0, 0x15}, {hFFDA, 0x60}}},
        {"landed facing right", kKind12, kind12(3, {{hFFD9, 0x7E}, {hFFE0, 0x15}, {hFFDD, 0x20}}),
         {{hFFDF, 2}, {hFFDA, 0x60}}},
        {"walking: odd pass", kKind12, kind12(1, {{hFFF0, 5}}), {{hFFDA, 0x60}}},
        {"walking right: odd pass", kKind12, kind12(2, {{hFFF0, 5}}), {{hFFDA, 0x60}}},
        {"walking left, far", kKind12, kind12(1), {{hFFDA, 0x5D}, {hFFDF, 1}}},
        {"walking right, within 16: the shapes", kKind12, kind12(2, {{sA23C, 0x70}, {hFFF0, 2}}),
         {{hFFDA, 0x63}, {hFFDF, 4}}},
        {"15 from the player after the step: the shapes from the next pass", kKind12, kind12(2, {{sA23C, 0x72}}),
         {{hFFDF, 4}, {hFFDB, 0x3B}}},
        {"16 from the player: walking on", kKind12, kind12(2, {{sA23C, 0x73}}), {{hFFDA, 0x63}, {hFFDF, 2}}},
        {"walking wraps without a bound", kKind12, kind12(2, {{hFFDA, 0xFE}, {sA23C, 0x80}}), {{hFFDA, 0x01}, {hFFDF, 2}}},
        {"shapes: the next", kKind12, kind12(4, {{hFFDB, 0x3C}}), {{hFFDB, 0x3D}, {hFFDF, 4}}},
        {"shapes: at 0x3E the rise", kKind12, kind12(4, {{hFFDB, 0x3D}}), {{hFFDB, 0x3E}, {hFFDF, 5}, {hFFE8, 0x30}}},
        {"shapes: not a 4th pass", kKind12, kind12(4, {{hFFDB, 0x3C}, {hFFF0, 6}}), {{hFFDB, 0x3C}}},
        {"shapes above 0x3E wrap round", kKind12, kind12(4, {{hFFDB, 0xFF}}), {{hFFDB, 0x00}, {hFFDF, 4}}},
        {"rising", kKind12, kind12(5, {{hFFE8, 0x30}, {hFFF0, 5}, {hFFDB, 0x3E}}), {{hFFD9, 0x3E}, {hFFE8, 0x2E}, {hFFDB, 0x3E}}},
        {"rising, blinking on a 4th pass", kKind12, kind12(5, {{hFFE8, 0x30}, {hFFF0, 4}, {hFFDB, 0x3E}}),
         {{hFFD9, 0x3E}, {hFFE8, 0x2E}, {hFFDB, 0x3F}}},
        {"risen: the second shapes from the next pass", kKind12, kind12(5, {{hFFE8, 2}, {hFFF0, 4}}),
         {{hFFDF, 6}, {hFFEC, 6}, {sA470, 0x0D}, {hFFDB, 0x3A}}},
        {"second shapes", kKind12, kind12(6, {{hFFDB, 0x3F}, {hFFEC, 6}, {hFFF1, 1}}), {{hFFDB, 0x40}, {hFFEC, 6}}},
        {"second shapes: not a 4th pass", kKind12, kind12(6, {{hFFDB, 0x3F}, {hFFEC, 6}, {hFFF0, 6}}),
         {{hFFDB, 0x3F}, {hFFEC, 6}}},
        {"then the pause", kKind12, kind12(6, {{hFFDB, 0x41}, {hFFEC, 2}}), {{hFFDB, 0x41}, {hFFEC, 1}, {hFFDF, 6}}},
        {"and waiting again, harmless", kKind12, kind12(6, {{hFFDB, 0x41}, {hFFEC, 1}, {hFFE2, 0x40}}),
         {{hFFDB, 0x0E}, {hFFDF, 0}, {hFFE2, 0}}},
    });
}

TEST_F(Volleys, KindTwelveFromItsDropBackToWaiting)
{
    // Given its shape at Y 0x60, X 0x40, the player at X 0x10: the drop on the ramp up until
    // Y 0x80, the walk of 3 pixels until within 16 of the player (X 0x1F), the shapes up to 0x3E,
    // the rise of 0x30, the shapes up to 0x41 and the pause; then it waits again, harmless.
    int y = 0x60, drop_runs = 0;
    // The ramp index stops at 0x15, so from there on the fall repeats that entry. The loop finds
    // the landing Y, which may lie a little beyond 0x80, and the number of passes the drop took.
    const std::vector<u8> fall = ramp_up_run(0x15, 0, 40);
    while (y < 0x80)
        y += fall[drop_runs++];
    // 400 passes are more than the whole cycle needs. The exact number does not matter, since a
    // part waiting in shape 0x0E stays in state 0.
    GBContext* m = passes(kKind12, 400, [&](GBContext* g) {
        for (const RigVal& v : kind12(0, {{hFFD9, 0x60}, {hFFDA, 0x40}, {sA23C, 0x10}, {hFFF0, 0}}))
            rig_set(g, v);
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 0);
    EXPECT_EQ(rig_peek(m, hFFDB), 0x0E);
    EXPECT_EQ(rig_peek(m, hFFE2), 0);
    EXPECT_EQ(rig_peek(m, hFFD9), (u8)(y - 0x30));
    // From 0x40 the walk takes 11 steps of 3 to 0x1F, 15 from the player; after 10 steps, at 0x22,
    // it was still 18 away.
    EXPECT_EQ(rig_peek(m, hFFDA), 0x1F);
    EXPECT_EQ(rig_peek(m, hFFE0), std::min(drop_runs, 0x15)); // the ramp index is never reset
    gb_context_destroy(m);
}

} // namespace
