// The end of a fight: the tail that turns a part into the reward (kind 4) and the parts that wait
// for the end signal, the part that creates the reward where it stands, and the leaping pair from
// its creation to the game state 0x1D, with the second of the pair four steps behind.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

constexpr u16 kConvert = 0x58F8, kWaitsForTheEnd = 0x5EE3, kCreatesTheReward = 0x5606;
constexpr u16 kFirst = 0x5642, kSecond = 0x5698, kOff = 0x5688;

class FightEnd : public BossKinds {
protected:
    void SetUp() override
    {
        BossKinds::SetUp();
        rig_table(&cart, 2, 0x566A, {0x29, 0x56, 0x70, 0x56, 0x88, 0x56});
        rig_table(&cart, 2, 0x56BE, {0xC4, 0x56, 0xE1, 0x56, 0x88, 0x56});
    }
};

TEST_F(FightEnd, PartsTurnIntoTheReward)
{
    const std::vector<RigVal> busy = {kBank02, {hFFD5, 0x0E}, {hFFDB, 0x33}, {hFFDF, 5}, {hFFE0, 7}, {hFFE2, 0x45},
                                      {hFFD9, 0x20}, {hFFDA, 0x30}};
    const std::vector<RigVal> reward = {{hFFD5, 4}, {hFFDB, 9}, {hFFDF, 0}, {hFFE0, 0}, {hFFE2, 0}};
    auto with = [](std::vector<RigVal> v, std::initializer_list<RigVal> more) {
        v.insert(v.end(), more);
        return v;
    };
    rig_run_cases(cart, {
        {"the tail", kConvert, busy, reward},
        {"waiting for the end: nothing, whatever its state", kWaitsForTheEnd, with(busy, {{sAF26, 1}}),
         {{hFFD5, 0x0E}, {hFFDF, 5}, {hFFD9, 0x20}}},
        {"the end: the reward on the floor in the middle", kWaitsForTheEnd, with(busy, {{sAF26, 2}}),
         with(reward, {{hFFD9, 0x90}, {hFFDA, 0x58}})},
    });
}

TEST_F(FightEnd, ThePartThatCreatesTheRewardWhereItStands)
{
    rig_run_cases(cart, {
        {"not yet", kCreatesTheReward, {kBank02, {hFFDF, 0}, {sAF26, 1}, {hFFE2, 0x45}, {sAFC1, 1}},
         {{hFFDF, 0}, {hFFE2, 0x45}, {sAFC1, 1}}},
        {"in state 1: nothing more", kCreatesTheReward, {kBank02, {hFFDF, 1}, {sAF26, 2}, {sAFC1, 1}, {hFFDB, 7}},
         {{hFFDF, 1}, {sAFC1, 1}, {hFFDB, 7}}},
        // It stays behind where it stood.
        {"the end: the reward (kind 4, shape 9) in the next slot, at its place", kCreatesTheReward,
         {kBank02, {hFFDF, 0}, {sAF26, 2}, {hFFE2, 0x45}, {sAFC1, 1}, {hFFD6, 0x12}, {hFFD7, 0x34}, {hFFD8, 2},
          {hFFD9, 0x66}, {hFFDA, 0x77}, {hFFDD, 0x20}, {hFFDB, 0x30}, {hFFE0, 0}},
         {{hFFE2, 0}, {hFFDF, 1}, {hFFDB, 7}, {sAFC1, 2}, {sAD45, 4}, {0xAD46, 0x12}, {0xAD47, 0x34}, {0xAD48, 2},
          {sAD49, 0x66}, {0xAD4A, 0x77}, {sAD4B, 9}, {0xAD4D, 0}, {sAF36, 0}, {sAF37, 0}, {hFFD9, 0x66},
          {hFFDA, 0x77}, {hFFE0, 0}}},
    });
}

TEST_F(FightEnd, TheFirstOfThePairCreatesTheSecondOnItsPlace)
{
    rig_run_cases(cart, {
        {"state 0", kFirst,
         {kBank02, {hFFDF, 0}, {sAFC1, 0}, {hFFD9, 0x74}, {hFFDA, 0x58}, {hFFDD, 0x20}, {hFFDB, 9}},
         {{hFFDF, 1}, {sAFC1, 1}, {sAD25, 5}, {sAD29, 0x74}, {0xAD2A, 0x58}, {sAD2B, 0x0C}, {0xAD2D, 0x20},
          {hFFDB, 9}}},
        // A part that left the fight without being cleared still stands in the slot after the
        // last (kind 9 in its state 4, its step index and timer): the second starts in state 0,
        // the rest of what it left stays.
        {"state 0 over a part left in the next slot", kFirst,
         {kBank02, {hFFDF, 0}, {sAFC1, 0}, {hFFD9, 0x74}, {hFFDA, 0x58}, {hFFDD, 0x20}, {sAD25, 9}, {sAD2F, 4},
          {0xAD30, 7}, {0xAD3C, 0x33}},
         {{hFFDF, 1}, {sAFC1, 1}, {sAD25, 5}, {sAD2B, 0x0C}, {sAD2F, 0}, {0xAD30, 7}, {0xAD3C, 0x33}}},
        {"state 0 with every slot taken: nothing created, nothing cleared", kFirst,
         {kBank02, {hFFDF, 0}, {sAFC1, 15}, {hFFDD, 0x20}, {sAF05, 9}, {sAF0F, 4}},
         {{hFFDF, 1}, {sAFC1, 15}, {sAF05, 9}, {sAF0F, 4}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}}},
        {"odd passes: only the shape cycle", kFirst, {kBank02, {hFFDF, 1}, {hFFF0, 3}, {hFFD9, 0x74}, {hFFE0, 0}},
         {{hFFD9, 0x74}, {hFFE0, 0}}},
        // On even passes the first's shapes go round a cycle of five, turning round on the way
        // into phases 3 and 0.
        {"even pass into phase 3: the shape turns round", kFirst,
         {kBank02, {hFFDF, 1}, {hFFF0, 2}, {hFFEA, 2}, {hFFDD, 0x20}, {hFFE0, 0}}, {{hFFEA, 3}, {hFFDD, 0x00}}},
        {"even pass into phase 4: no turn", kFirst,
         {kBank02, {hFFDF, 1}, {hFFF0, 2}, {hFFEA, 3}, {hFFDD, 0x20}, {hFFE0, 0}}, {{hFFEA, 4}, {hFFDD, 0x20}}},
        {"even pass past phase 4: the cycle starts again at 0, turning round", kFirst,
         {kBank02, {hFFDF, 1}, {hFFF0, 2}, {hFFEA, 4}, {hFFDD, 0x20}, {hFFE0, 0}}, {{hFFEA, 0}, {hFFDD, 0x00}}},
        {"the second waits 8 runs", kSecond, {kBank02, {hFFDF, 0}, {hFFEC, 6}, {hFFD9, 0x74}},
         {{hFFEC, 7}, {hFFDF, 0}, {hFFD9, 0x74}}},
        {"and then leaps, its Y moved by B as it stands", kSecond,
         {kBank02, {hFFDF, 0}, {hFFEC, 7}, {hFFD9, 0x74}, {RIG_B, 0}},
         {{hFFEC, 0}, {hFFDF, 1}, {hFFD9, 0x74}}},
        {"B other than the loop leaves it: Y down by B", kSecond,
         {kBank02, {hFFDF, 0}, {hFFEC, 7}, {hFFD9, 0x74}, {RIG_B, 3}}, {{hFFDF, 1}, {hFFD9, 0x77}}},
        // The second's states: its shape turns every 8 passes, its steps come on even passes.
        {"the second on an odd pass: no step", kSecond, {kBank02, {hFFDF, 1}, {hFFF0, 3}, {hFFDB, 9}, {hFFE0, 0}},
         {{hFFDB, 9}, {hFFE0, 0}}},
        {"the second on an even pass: a step, its shape kept", kSecond,
         {kBank02, {hFFDF, 1}, {hFFF0, 2}, {hFFDB, 9}, {hFFE0, 0}}, {{hFFDB, 9}, {hFFE0, 1}}},
        {"the second on a pass of 8: a step and its shape turned", kSecond,
         {kBank02, {hFFDF, 1}, {hFFF0, 8}, {hFFDB, 9}, {hFFE0, 0}}, {{hFFDB, 8}, {hFFE0, 1}}},
        // State 3 of either, on a pass of its steps: one step of 4 in the run.
        {"off the top: Y below 8 ends the level", kOff, {kBank02, {hFFD9, 0x0B}, {hFF9B, 4}, {hFFDF, 3}, {hFFF0, 0}},
         {{hFFD9, 0x07}, {hFF9B, 0x1D}, {hFFDF, 3}}},
        {"still on the screen", kOff, {kBank02, {hFFD9, 0x0C}, {hFF9B, 4}}, {{hFFD9, 0x08}, {hFF9B, 4}}},
        {"near the top: wraps and goes round", kOff, {kBank02, {hFFD9, 0x03}, {hFF9B, 4}}, {{hFFD9, 0xFF}, {hFF9B, 4}}},
    });
}

// The pair's Y after its leap: 21 steps up on the ramp down, 21 down on the ramp up.
int leap(int y) { return y - sum_of(ramp_down_run(0x15, 0, 21)) + sum_of(ramp_up_run(0x15, 0, 21)); }

TEST_F(FightEnd, ThePairLeapsAndRisesOffTheScreen)
{
    // The first of the pair: its creating run, then the steps on even passes only (the first run
    // is pass 1): 21 up, 21 down (upside down in between), then 4 pixels a step.
    struct Case {
        const char* name;
        u16 entry;
        u16 runs;
        u8 state, attr;
        int y;
    } cases[] = {
        {"first: the rise", kFirst, 1 + 2 * 21, 2, 0x60, 0x80 - sum_of(ramp_down_run(0x15, 0, 21))},
        {"first: the fall", kFirst, 1 + 2 * 42, 3, 0x20, leap(0x80)},
        {"first: rising off", kFirst, 1 + 2 * 45, 3, 0x20, leap(0x80) - 12},
        {"second: the rise, 0x10 higher at the turn", kSecond, 8 + 2 * 21, 2, 0x60,
         0x80 - sum_of(ramp_down_run(0x15, 0, 21)) - 0x10},
        {"second: the fall", kSecond, 8 + 2 * 42, 3, 0x20, leap(0x80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = passes(c.entry, c.runs, [](GBContext* g) {
            rig_set(g, {hFFF0, 0});
            rig_set(g, {hFFD9, 0x80});
            rig_set(g, {hFFDA, 0x58});
            rig_set(g, {hFFDD, 0x20});
            rig_set(g, {hFFDB, 9});
            rig_set(g, {RIG_B, 0});
        });
        EXPECT_EQ(rig_peek(m, hFFDF), c.state);
        EXPECT_EQ(rig_peek(m, hFFDD), c.attr); // only the upside-down bit turns
        EXPECT_EQ(rig_peek(m, hFFD9), (u8)c.y);
        EXPECT_EQ(rig_peek(m, hFFE0), 0); // each half starts the next ramp from its first step
        gb_context_destroy(m);
    }
}

} // namespace
