// The walking and hopping boss parts: the speed by hit points, the turns at the columns 0x10 and
// 0xA0 with the part's sound, the hop's halves on the two ramps and the landing pause, and the
// high hop that moves on even passes only with steps 2 pixels larger.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

// Single routines are called by address on a machine whose record bytes and counters are set by
// hand, and the bytes they leave are compared. The first three tests collect tables of one-run
// cases, two of them from a lambda that holds a default record which a case may override. The last
// test repeats one entry over many runs, so index, phase and pause must carry over from run to
// run. Expected heights come from the ramp helpers, not from literals.
constexpr u16 kWalkRight = 0x5D13, kWalkLeft = 0x5D29, kTurn = 0x5D3D, kHopLeft = 0x5D8F, kHopEnd = 0x5DC7,
              kHopRight = 0x5DDF, kHighLeft = 0x5E6E, kHighRight = 0x5EB5;

using Walkers = BossKinds;

TEST_F(Walkers, SpeedFollowsTheHitPoints)
{
    // The step is 4 less half the hit points, rounded down: 5 hit points give 4 - 2 = 2, so from
    // 0x40 the walks end at 0x42 and 0x3E.
    const u8 speed[7] = {4, 4, 3, 3, 2, 2, 1};
    std::vector<RigCase> cases;
    for (u8 hp = 0; hp <= 6; hp++) {
        cases.push_back({"walk right", kWalkRight, {kBank02, {hFFD8, hp}, {hFFDA, 0x40}, {hFFDF, 4}},
                         {{hFFDA, (u8)(0x40 + speed[hp])}, {hFFDF, 4}}});
        cases.push_back({"walk left", kWalkLeft, {kBank02, {hFFD8, hp}, {hFFDA, 0x40}, {hFFDF, 5}},
                         {{hFFDA, (u8)(0x40 - speed[hp])}, {hFFDF, 5}}});
        // The high hop takes its speed from sAFC5, not from the part's own hFFD8. hFFD8 stays at
        // 6, a step of 1, so reading the wrong byte fails for hit points 0 to 5. hFFF0 is 2
        // because an odd pass would not move X.
        cases.push_back({"high hop by the boss's hit points", kHighRight,
                         {kBank02, {sAFC5, hp}, {hFFD8, 6}, {hFFDA, 0x40}, {hFFF0, 2}, {hFFD9, 0x90}},
                         {{hFFDA, (u8)(0x40 + speed[hp])}}});
    }
    rig_run_cases(cart, cases);
}

// The two ends are not symmetric. With a step of 1, going right turns on reaching 0xA0 (from
// 0x9F), while going left may still stand at 0x10 (from 0x11) and turns only at 0x0F (from 0x10).
TEST_F(Walkers, TurnsAtTheEndsTakeTheWholeRun)
{
    auto part = [](u8 state, u8 x, std::initializer_list<RigVal> more = {}) {
        std::vector<RigVal> v = {kBank02,       {hFFDF, state}, {hFFDA, x},    {hFFD8, 6},   {hFFD5, 0x0B},
                                 {hFFDD, 0x20}, {hFFD9, 0x90},  {hFFE0, 3},    {hFFE8, 0},   {sA470, 0}};
        // Appended last, so that a case's own value wins over the default for the same address, as
        // hFFDD 0x61 does over 0x20 in the turn case.
        v.insert(v.end(), more);
        return v;
    };
    // A turn swaps states 4 and 5, takes bit 0x20 out of hFFDD and leaves the part's hFFD5 value,
    // 0x0B, in sA470. hFFD9 and hFFE0 must keep their start values: a hop step taken after the
    // turn would change both.
    const std::vector<RigVal> turned_to_5 = {{hFFDF, 5}, {hFFDD, 0x00}, {sA470, 0x0B}, {hFFD9, 0x90}, {hFFE0, 3}};
    const std::vector<RigVal> turned_to_4 = {{hFFDF, 4}, {hFFDD, 0x00}, {sA470, 0x0B}, {hFFD9, 0x90}, {hFFE0, 3}};
    // The same state stands for opposite directions: the walk goes right in 4 and left in 5, the
    // hops go left in 4 and right in 5.
    rig_run_cases(cart, {
        // Walking runs the eight-shape run (every 4 passes) on the way.
        {"walk right short of 0xA0", kWalkRight, part(4, 0x9E, {{hFFF0, 4}, {hFFEA, 3}, {hFFDB, 0x20}}),
         {{hFFDA, 0x9F}, {hFFDF, 4}, {sA470, 0}, {hFFEA, 4}, {hFFDB, 0x21}}},
        {"walk right reaching 0xA0", kWalkRight, part(4, 0x9F), turned_to_5},
        {"walk left short of 0x10", kWalkLeft, part(5, 0x20, {{hFFF0, 4}, {hFFEA, 3}, {hFFDB, 0x20}}),
         {{hFFDA, 0x1F}, {hFFDF, 5}, {sA470, 0}, {hFFEA, 4}, {hFFDB, 0x21}}},
        {"walk left staying at 0x10", kWalkLeft, part(5, 0x11), {{hFFDA, 0x10}, {hFFDF, 5}, {sA470, 0}}},
        {"walk left below 0x10", kWalkLeft, part(5, 0x10), turned_to_4},
        {"the turn itself", kTurn, part(5, 0x50, {{hFFDD, 0x61}}), {{hFFDF, 4}, {hFFDD, 0x41}, {sA470, 0x0B}}},
        {"hop left below 0x10: no hop step", kHopLeft, part(4, 0x10), {{hFFDF, 5}, {hFFD9, 0x90}, {hFFE0, 3}}},
        {"hop right at 0xA0: no hop step", kHopRight, part(5, 0x9F), turned_to_4},
        {"hop right short of 0xA0: the hop step", kHopRight, part(5, 0x9E),
         {{hFFDA, 0x9F}, {hFFDF, 5}, {sA470, 0}, {hFFE0, 4}}},
        {"high hop left staying at 0x10", kHighLeft, part(4, 0x11, {{hFFF0, 2}, {sAFC5, 6}}),
         {{hFFDA, 0x10}, {hFFDF, 4}, {sA470, 0}}},
        {"high hop left below 0x10", kHighLeft, part(4, 0x10, {{hFFF0, 2}, {sAFC5, 6}}), {{hFFDF, 5}, {hFFE0, 3}}},
        {"high hop right at 0xA0", kHighRight, part(5, 0x9F, {{hFFF0, 2}, {sAFC5, 6}}), turned_to_4},
    });
}

TEST_F(Walkers, HopStepsAndTheLanding)
{
    // Rising subtracts entries of the ramp down from 0x15 on, falling adds entries of the ramp up
    // from 0. Index 4 rises by down[0x19] and falls by up[4].
    const std::vector<u8> up = ramp_up_steps(), down = ramp_down_steps();
    // Phase (hFFE8) 0 rises and 1 falls, and index (hFFE0) is the step within that half. X 0x50
    // lies far from both turns.
    auto hop = [](u8 phase, u8 index, std::initializer_list<RigVal> more = {}) {
        std::vector<RigVal> v = {kBank02,     {hFFDF, 4},  {hFFDA, 0x50}, {hFFD8, 6},   {hFFD5, 0x0C}, {hFFD9, 0x80},
                                 {hFFE8, phase}, {hFFE0, index}, {hFFEC, 0}, {hFFDB, 0x20}, {sA470, 0}, {hFFF0, 2}};
        v.insert(v.end(), more);
        return v;
    };
    // The step at index 0x0E still moves Y; then the index would be 0x0F, so it returns to 0 and
    // the phase flips. Only the flip back to phase 0, the landing, sets hFFEC to 8 and writes
    // sA470.
    rig_run_cases(cart, {
        {"rising", kHopLeft, hop(0, 4), {{hFFD9, (u8)(0x80 - down[0x15 + 4])}, {hFFE0, 5}, {hFFDA, 0x4F}}},
        {"the top", kHopLeft, hop(0, 0x0E), {{hFFD9, (u8)(0x80 - down[0x15 + 0x0E])}, {hFFE0, 0}, {hFFE8, 1}, {hFFEC, 0}}},
        {"falling", kHopRight, hop(1, 4), {{hFFD9, (u8)(0x80 + up[4])}, {hFFE0, 5}, {hFFDA, 0x51}}},
        {"landed: the pause of 8 and the sound", kHopRight, hop(1, 0x0E),
         {{hFFD9, (u8)(0x80 + up[0x0E])}, {hFFE0, 0}, {hFFE8, 0}, {hFFEC, 8}, {sA470, 0x0C}}},
        {"pausing in shape 0x28", kHopLeft, hop(0, 0, {{hFFEC, 2}}),
         {{hFFEC, 1}, {hFFDB, 0x28}, {hFFDA, 0x50}, {hFFD9, 0x80}}},
        {"the pause's end: shape 0x20 and on in the same run", kHopLeft, hop(0, 0, {{hFFEC, 1}}),
         {{hFFEC, 0}, {hFFDB, 0x20}, {hFFDA, 0x4F}, {hFFE0, 1}}},
        {"hopping right: pausing in shape 0x28", kHopRight, hop(0, 0, {{hFFEC, 2}}),
         {{hFFEC, 1}, {hFFDB, 0x28}, {hFFDA, 0x50}, {hFFD9, 0x80}}},
        {"hopping right: the pause's end", kHopRight, hop(0, 0, {{hFFEC, 1}}),
         {{hFFEC, 0}, {hFFDB, 0x20}, {hFFDA, 0x51}, {hFFE0, 1}}},
        {"the end of a half, entered with C", kHopEnd, hop(0, 0x0F, {{RIG_C, 0x0F}}), {{hFFE0, 0}, {hFFE8, 1}}},
        {"not the end", kHopEnd, hop(0, 0x0E, {{RIG_C, 0x0F}}), {{hFFE0, 0x0E}, {hFFE8, 0}}},
        {"high hop: odd pass, the pause still counts", kHighLeft, hop(0, 4, {{hFFF0, 3}, {hFFEC, 2}, {sAFC5, 6}}),
         {{hFFEC, 1}, {hFFDB, 0x28}, {hFFD9, 0x80}}},
        {"high hop: pause ends in shape 0x29, no move on an odd pass", kHighLeft,
         hop(0, 4, {{hFFF0, 3}, {hFFEC, 1}, {sAFC5, 6}}), {{hFFEC, 0}, {hFFDB, 0x29}, {hFFD9, 0x80}, {hFFDA, 0x50}}},
        {"high hop right: pause ends in shape 0x29, no move on an odd pass", kHighRight,
         hop(1, 4, {{hFFF0, 3}, {hFFEC, 1}, {sAFC5, 6}}), {{hFFEC, 0}, {hFFDB, 0x29}, {hFFD9, 0x80}, {hFFDA, 0x50}}},
        {"high hop right: the pause still counts, no move", kHighRight, hop(1, 4, {{hFFEC, 2}, {sAFC5, 6}}),
         {{hFFEC, 1}, {hFFDB, 0x28}, {hFFD9, 0x80}, {hFFDA, 0x50}, {hFFE0, 4}}},
        {"high hop right: odd pass, no move", kHighRight, hop(1, 4, {{hFFF0, 3}, {sAFC5, 6}}),
         {{hFFD9, 0x80}, {hFFDA, 0x50}, {hFFE0, 4}}},
        {"high hop: 2 more up", kHighLeft, hop(0, 4, {{sAFC5, 6}}), {{hFFD9, (u8)(0x80 - down[0x15 + 4] - 2)}}},
        {"high hop: 2 more down", kHighRight, hop(1, 4, {{sAFC5, 6}}), {{hFFD9, (u8)(0x80 + up[4] + 2)}}},
    });
}

TEST_F(Walkers, WholeHopsLandWhereTheRampsTakeThem)
{
    // 15 steps up on the ramp down, 15 down on the ramp up (end index 0x0F), then the pause.
    const int rise = sum_of(ramp_down_run(0x0F, 0, 15)), fall = sum_of(ramp_up_run(0x0F, 0, 15));
    // Run 30 lands and sets the pause to 8, so run 31 is the first to hold still and run 38 counts
    // it to 0 and moves again. The high hop takes its 30 steps on passes 1, 3, up to 59, so passes
    // 60 and 61 already pause. Its extra 2 pixels make 30 each way and cancel out.
    struct Case {
        const char* name;
        u16 entry;
        u16 runs;
        int y, x;
        u8 shape;
    } cases[] = {
        {"hop: one hop and the pause's first run", kHopLeft, 31, 0x80 - rise + fall, 0x60 - 30, 0x28},
        {"hop: the pause's end takes the next hop's first step", kHopLeft, 30 + 8, 0x80 - rise + fall - ramp_down_steps()[0x15],
         0x60 - 31, 0x20},
        {"high hop: moves on even passes only, 2 more each step", kHighLeft, 61,
         0x80 - rise - 30 + fall + 30, 0x60 - 30, 0x28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = passes(c.entry, c.runs, [](GBContext* g) {
            rig_set(g, {hFFF0, 1}); // the first pass is even
            rig_set(g, {hFFDF, 4});
            rig_set(g, {hFFD9, 0x80});
            rig_set(g, {hFFDA, 0x60});
            // The hop reads its speed here and the high hop in sAFC5, so both are 6. With a step
            // of 1, X counts the moving runs.
            rig_set(g, {hFFD8, 6});
            rig_set(g, {sAFC5, 6});
            rig_set(g, {hFFDB, 0x20});
        });
        EXPECT_EQ(rig_peek(m, hFFD9), (u8)c.y);
        EXPECT_EQ(rig_peek(m, hFFDA), (u8)c.x);
        EXPECT_EQ(rig_peek(m, hFFDB), c.shape);
        // Each case has its own machine to release. EXPECT does not leave the loop on a mismatch,
        // so this is reached then too.
        gb_context_destroy(m);
    }
}

} // namespace
