// The side-switching boss's fight: the placing by the divider, the shake and the throw, the open
// and vanishing states; the thrown object on its four table paths (the end marker, the landing
// signal, the removal); the rising platforms that the landed object sets off, by path and side,
// carrying the player, and their falls; the middle platform's turn into the reward.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

// Single states are entered at their own addresses. Sequences go through a handler run many times
// by `passes`, which finds the routine for hFFDF in the jump tables that SetUp places. The boss,
// the thrown object and the platforms are tested apart and meet only in shared bytes: sAFC7 holds
// the path, sAFC9 the side and sAFC8 the landing signal.
constexpr u16 kPlace = 0x57FA, kShakeStep = 0x5C19, kShakeThrow = 0x5786;
constexpr u16 kThrown = 0x5927, kPathX = 0x597D, kPathY = 0x59A2;
constexpr u16 kSide = 0x5824, kMiddle = 0x58C8;

// The paths the tests place: X steps 1 + (i + p) % 3 ending in 0x80 after `steps` of them, and
// signed Y steps (i % 5) - 2 for paths 1-3.
const u16 kXTables[4] = {0x59E2, 0x5A63, 0x5AB4, 0x5AF1};
// Path 0 has no Y table: its object keeps its height, and the 0 here is never used as an address.
const u16 kYTables[4] = {0, 0x5B3E, 0x5B8F, 0x5BCC};
// The lengths fit the addresses above exactly. Path 0's 128 steps and marker take 0x81 bytes, and
// 0x59E2 + 0x81 = 0x5A63, where path 1's table starts. A larger count would overwrite the next
// table.
const int kSteps[4] = {128, 80, 60, 76};
// The steps are 1 to 3, so 0x80 occurs only as the end marker.
u8 x_step(int p, int i) { return i == kSteps[p] ? 0x80 : (u8)(1 + (i + p) % 3); }
// The steps repeat -2, -1, 0, 1, 2, so any five in a row add up to 0; -2 is stored as 0xFE.
u8 y_step(int i) { return (u8)(i % 5 - 2); }

class SideSwitcher : public BossKinds {
protected:
    void SetUp() override
    {
        BossKinds::SetUp();
        for (int p = 0; p < 4; p++) {
            std::vector<u8> x, y;
            // The inclusive bound adds the marker at index kSteps[p]. The Y table gets one byte
            // more too, but no Y step is taken on the run that finds the marker.
            for (int i = 0; i <= kSteps[p]; i++)
                x.push_back(x_step(p, i)), y.push_back(y_step(i));
            rig_table(&cart, 2, kXTables[p], x);
            if (p)
                rig_table(&cart, 2, kYTables[p], y);
        }
        // Jump table of the thrown object, low byte first. State 0 has no entry, so state 1 takes
        // the first: 0x5954 steps left, 0x595E steps right, 0x59C3 waits and 0x59D9 stays until
        // the signal is cleared.
        rig_table(&cart, 2, 0x594C, {0x54, 0x59, 0x5E, 0x59, 0xC3, 0x59, 0xD9, 0x59});
        // The platforms' states 1 to 4: shake, rise, pause and fall. The middle platform's table
        // in the next line shares the first three routines and has its own fall at 0x5912, because
        // it rests at a different height.
        rig_table(&cart, 2, 0x5864, {0x6C, 0x58, 0x83, 0x58, 0xA4, 0x58, 0xB3, 0x58});
        rig_table(&cart, 2, 0x590A, {0x6C, 0x58, 0x83, 0x58, 0xA4, 0x58, 0x12, 0x59});
        // The boss's states 1 to 7. State 3 is the shake and throw at 0x5786, followed by open,
        // vanishing, pause and the return to state 0.
        rig_table(&cart, 2, 0x5754, {0x62, 0x57, 0x43, 0x54, 0x86, 0x57, 0xBD, 0x57, 0xCF, 0x57, 0xE9, 0x57, 0xF6, 0x57});
    }
};

// The side stays when the divider's low two bits are both 0, as with 0x00 and 0x04, and flips
// otherwise. Side 0 stands at X 0x98 unmirrored, side 1 at X 0x18 with attribute 0x20.
TEST_F(SideSwitcher, PlacingChangesTheSideUnlessTheDividerSaysNo)
{
    struct Case {
        u8 div, side, new_side, x, attr;
    } cases[] = {
        {0x00, 0, 0, 0x98, 0x00}, {0x04, 1, 1, 0x18, 0x20}, {0x01, 0, 1, 0x18, 0x20},
        {0x02, 1, 0, 0x98, 0x00}, {0x07, 0, 1, 0x18, 0x20}, {0xFF, 1, 0, 0x98, 0x00},
    };
    std::vector<RigCase> rc;
    // The divider value is copied into each setup lambda, which runs only later, in rig_run_cases.
    for (const Case& c : cases)
        rc.push_back({"placing", kPlace, {kBank02, {sAFC9, c.side}, {hFFD9, 0x11}, {hFFDD, 0x44}},
                      {{sAFC9, c.new_side}, {hFFD9, 0x70}, {hFFDA, c.x}, {hFFDD, c.attr}}, 0,
                      [d = c.div](GBContext* m) { m->div_counter = div_for(d); }});
    rig_run_cases(cart, rc);
}

TEST_F(SideSwitcher, ShakeStepCountsDownAtMultiplesOfEight)
{
    // A multiple of 8 lowers the count and clears the shape's bit 0; a pass whose low three bits
    // equal the count toggles it. From count 8, pass 0x10 makes it 7, 0x17 sets the bit, 0x18
    // makes it 6 and clears the bit, and 0x1E sets it again. The shifted shape thus lasts 1 pass,
    // then 2, and so on.
    rig_run_cases(cart, {
        {"multiple of 8: the count drops, bit 0 cleared", kShakeStep,
         {kBank02, {hFFEA, 8}, {hFFF0, 0x10}, {hFFDB, 0x8F}},
         {{hFFEA, 7}, {hFFDB, 0x8E}}},
        {"low bits equal the count: toggled", kShakeStep, {kBank02, {hFFEA, 7}, {hFFF0, 0x17}, {hFFDB, 0x0E}},
         {{hFFEA, 7}, {hFFDB, 0x0F}}},
        {"other passes: nothing", kShakeStep, {kBank02, {hFFEA, 7}, {hFFF0, 0x16}, {hFFDB, 0x0E}},
         {{hFFEA, 7}, {hFFDB, 0x0E}}},
        {"count 8: never equal to the low bits", kShakeStep, {kBank02, {hFFEA, 8}, {hFFF0, 0x0F}, {hFFDB, 0x0E}},
         {{hFFEA, 8}, {hFFDB, 0x0E}}},
    });
}

// The throw comes when the count of 8 reaches 0, on the eighth multiple of 8. From 0x07 the first
// run already sees 8, so it takes 1 + 7 * 8 = 57 runs. From 0x08 the first multiple is 0x10, on
// run 8, which makes 64.
TEST_F(SideSwitcher, ShakeLastsFiftySevenToSixtyFourRunsThenTheThrow)
{
    struct Case {
        u8 counter; // hFFF0 before the first pass
        u16 runs;
        bool thrown;
    } cases[] = {{0x07, 56, false}, {0x07, 57, true}, {0x08, 63, false}, {0x08, 64, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << (int)c.counter << ", " << c.runs << " runs");
        // `passes` hands back the context it ran in; the caller destroys it after the checks.
        GBContext* m = passes(kShakeThrow, c.runs, [&](GBContext* g) {
            rig_set(g, {hFFF0, c.counter});
            rig_set(g, {hFFDF, 3});
            rig_set(g, {hFFEA, 8});
            rig_set(g, {hFFDB, 0x10});
            rig_set(g, {hFFD9, 0x70});
            rig_set(g, {hFFDA, 0x18});
            rig_set(g, {hFFDD, 0x20});
            rig_set(g, {sAFC1, 3});
        });
        // One run short of the throw, neither the state nor the number of parts may have changed.
        if (!c.thrown) {
            EXPECT_EQ(rig_peek(m, hFFDF), 3);
            EXPECT_EQ(rig_peek(m, sAFC1), 3);
        } else {
            EXPECT_EQ(rig_peek(m, hFFDF), 4);
            // The last shake step falls on a multiple of 8 and so clears bit 0: the shape is back
            // at its starting value.
            EXPECT_EQ(rig_peek(m, hFFDB), 0x10);
            EXPECT_EQ(rig_peek(m, hFFE2), 0x45);
            EXPECT_EQ(rig_peek(m, hFFEC), 0x70);
            // The divider is not set in this loop, so only the range of the path number can be
            // checked; the case after the loop pins the value.
            EXPECT_LE(rig_peek(m, sAFC7), 3);
            EXPECT_EQ(rig_peek(m, sA478), 6);
            // The thrown object in the slot after the last, mirrored as the boss, at its place.
            EXPECT_EQ(rig_peek(m, sAFC1), 4);
            // The count was 3, so the new part sits in slot 4.
            const u16 s = slot_base(4);
            EXPECT_EQ(rig_peek(m, (u16)(s + kKind)), 9);
            EXPECT_EQ(rig_peek(m, (u16)(s + kShape)), 0x1A);
            EXPECT_EQ(rig_peek(m, (u16)(s + kAttr2)), 0x20);
            EXPECT_EQ(rig_peek(m, (u16)(s + kScreenY)), 0x70);
            EXPECT_EQ(rig_peek(m, (u16)(s + kScreenX)), 0x18);
        }
        gb_context_destroy(m);
    }
    // The path number is the divider's low two bits at the throw.
    rig_run_cases(cart, {{"the throw's path", kShakeThrow,
                          {kBank02, {hFFEA, 1}, {hFFF0, 0x20}, {sAFC1, 0}, {sAFC7, 9}},
                          {{sAFC7, 2}, {hFFDF, 4}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}}, 0,
                          [](GBContext* m) { m->div_counter = div_for(0x36, 0x100); }}}); // read after the shake step
}

TEST_F(SideSwitcher, OpenVanishPauseAndBack)
{
    // The open state counts hFFEC down by 1, while the pause takes 2 from hFFE8 on each run, so
    // 0x30 lasts 24 runs. The vanishing steps the shape on multiples of 4 only, and after 0x18 it
    // goes to 0x0E rather than 0x19.
    rig_run_cases(cart, {
        {"open", 0x57BD, {kBank02, {hFFEC, 2}, {hFFDF, 4}, {hFFE2, 0x45}}, {{hFFEC, 1}, {hFFDF, 4}, {hFFE2, 0x45}}},
        {"open ends", 0x57BD, {kBank02, {hFFEC, 1}, {hFFDF, 4}, {hFFE2, 0x45}},
         {{hFFDB, 0x14}, {hFFDF, 5}, {hFFE2, 0}}},
        {"vanishing, not on this pass", 0x57CF, {kBank02, {hFFF0, 6}, {hFFDB, 0x15}}, {{hFFDB, 0x15}}},
        {"vanishing, the next shape", 0x57CF, {kBank02, {hFFF0, 8}, {hFFDB, 0x15}, {hFFDF, 5}}, {{hFFDB, 0x16}, {hFFDF, 5}}},
        {"vanished after 0x18", 0x57CF, {kBank02, {hFFF0, 8}, {hFFDB, 0x18}, {hFFDF, 5}},
         {{hFFDB, 0x0E}, {hFFDF, 6}, {hFFE8, 0x30}}},
        {"pause", 0x57E9, {kBank02, {hFFE8, 0x30}, {hFFDF, 6}}, {{hFFE8, 0x2E}, {hFFDF, 6}}},
        {"pause ends", 0x57E9, {kBank02, {hFFE8, 2}, {hFFDF, 6}}, {{hFFE8, 0}, {hFFDF, 7}}},
        {"back to waiting", 0x57F6, {kBank02, {hFFDF, 7}, {hFFEC, 0}}, {{hFFDF, 0}, {hFFEC, 0}}},
    });
    // From the vanishing's first shape: 5 shapes of 4 passes and a pause of 24 runs, then state 0.
    GBContext* m = passes(0x56FE, 4 * 5 + 24 + 1, [](GBContext* g) {
        // The first run then sees counter 4, a multiple of 4, so the shape changes on the runs 1,
        // 5, 9, 13 and 17. The last of these starts the pause.
        rig_set(g, {hFFF0, 3});
        rig_set(g, {hFFDF, 5});
        rig_set(g, {hFFDB, 0x14});
        rig_set(g, {RIG_WORD | sA266, 0x0100});
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 0);
    EXPECT_EQ(rig_peek(m, hFFDB), 0x0E);
    gb_context_destroy(m);
}

TEST_F(SideSwitcher, ThrownObjectStartsTowardsTheMiddle)
{
    // The object starts 0x1C above the boss and 0x10 towards the middle: 0x70 becomes 0x54, and X
    // goes from 0x18 to 0x28 or from 0x98 to 0x88. The mirror bit picks the state and with it the
    // direction in which the path is followed.
    rig_run_cases(cart, {
        {"thrown from the left (mirrored): state 2, right of the boss", kThrown,
         {kBank02, {hFFDF, 0}, {hFFDD, 0x20}, {hFFD9, 0x70}, {hFFDA, 0x18}, {hFFF0, 1}},
         {{hFFDF, 2}, {hFFE2, 0x40}, {hFFD9, 0x54}, {hFFDA, 0x28}}},
        {"thrown from the right: state 1, left of the boss", kThrown,
         {kBank02, {hFFDF, 0}, {hFFDD, 0x00}, {hFFD9, 0x70}, {hFFDA, 0x98}, {hFFF0, 1}},
         {{hFFDF, 1}, {hFFE2, 0x40}, {hFFD9, 0x54}, {hFFDA, 0x88}}},
        {"blinks on every 4th pass", kThrown, {kBank02, {hFFDF, 0}, {hFFDB, 0x1A}, {hFFF0, 4}}, {{hFFDB, 0x1B}}},
    });
}

TEST_F(SideSwitcher, PathStepsAndTheEndMarker)
{
    std::vector<RigCase> cases;
    for (u8 p = 0; p < 4; p++) {
        const u8 i = 7, yd = p ? y_step(i) : 0;
        // The X table holds plain distances; the state gives the sign. On path 1, index 7 holds 3,
        // so X goes from 0x80 to 0x7D here and to 0x83 in the step right.
        cases.push_back({"step left", 0x5954, {kBank02, {sAFC7, p}, {hFFE0, i}, {hFFD9, 0x50}, {hFFDA, 0x80}},
                         {{hFFDA, (u8)(0x80 - x_step(p, i))}, {hFFD9, (u8)(0x50 + yd)}, {hFFE0, i + 1}}});
        cases.push_back({"step right", 0x595E, {kBank02, {sAFC7, p}, {hFFE0, i}, {hFFD9, 0x50}, {hFFDA, 0x80}},
                         {{hFFDA, (u8)(0x80 + x_step(p, i))}, {hFFD9, (u8)(0x50 + yd)}, {hFFE0, i + 1}}});
        // The index stays on the marker, while the shape moves on by 2 and state 3 gets its wait
        // of 0x20.
        cases.push_back({"the end marker: nothing moves", 0x595E,
                         {kBank02, {sAFC7, p}, {hFFE0, (u8)kSteps[p]}, {hFFD9, 0x50}, {hFFDA, 0x80}, {hFFDB, 0x1A}},
                         {{hFFDA, 0x80}, {hFFD9, 0x50}, {hFFE0, (u8)kSteps[p]}, {hFFDB, 0x1C}, {hFFDF, 3}, {hFFEC, 0x20}}});
        // Z tells the caller whether B is a step or the marker, so it has to be tested before B is
        // added to X.
        cases.push_back({"X step: B and Z", kPathX, {kBank02, {sAFC7, p}, {hFFE0, 3}},
                         {{RIG_B, x_step(p, 3)}, {RIG_FZ, 0}}});
        cases.push_back({"X step at the marker: Z", kPathX, {kBank02, {sAFC7, p}, {hFFE0, (u8)kSteps[p]}},
                         {{RIG_B, 0x80}, {RIG_FZ, 1}, {RIG_A, 0x80}}});
        // Index 4 holds +2, so Y becomes 0x52 on the paths 1 to 3 and stays 0x50 on path 0.
        cases.push_back({"Y step", kPathY, {kBank02, {sAFC7, p}, {hFFE0, 4}, {hFFD9, 0x50}},
                         {{hFFD9, (u8)(0x50 + (p ? y_step(4) : 0))}}});
    }
    rig_run_cases(cart, cases);
}

TEST_F(SideSwitcher, AWholePathThenLandedOrGone)
{
    for (u8 p = 0; p < 4; p++) {
        SCOPED_TRACE((int)p);
        int dx = 0, dy = 0;
        // The sums leave the marker out, and the Y bytes are made signed again so that 0xFE counts
        // as -2. Path 3 gives dx 151 and dy -2, which puts the object at X 0xBF and Y 0x52.
        for (int i = 0; i < kSteps[p]; i++)
            dx += x_step(p, i), dy += p ? (int8_t)y_step(i) : 0;
        // Thrown from the left: one run of state 0, the steps, the run that finds the marker and
        // the wait of 0x20.
        GBContext* m = passes(kThrown, (u16)(1 + kSteps[p] + 1 + 0x20), [&](GBContext* g) {
            rig_set(g, {sAFC7, p});
            rig_set(g, {sAFC1, 4});
            rig_set(g, {hFFDD, 0x20});
            rig_set(g, {hFFD5, 9});
            rig_set(g, {hFFDB, 0x1A});
            rig_set(g, {hFFD9, 0x70});
            rig_set(g, {hFFDA, 0x18});
        });
        // Path 0 never lands: after the wait the object's whole 32-byte record is cleared, the
        // count drops, and no signal is given to the platforms.
        if (p == 0) {
            EXPECT_EQ(get_bytes(m, hFFD0, 32), std::vector<u8>(32, 0));
            EXPECT_EQ(rig_peek(m, sAFC1), 3);
            EXPECT_EQ(rig_peek(m, sAFC8), 0);
        } else {
            // The other paths raise the signal and keep the object in state 4 until a platform
            // clears it.
            EXPECT_EQ(rig_peek(m, hFFDF), 4);
            EXPECT_EQ(rig_peek(m, sAFC8), 1);
            EXPECT_EQ(rig_peek(m, sAFC1), 4);
            EXPECT_EQ(rig_peek(m, hFFDA), (u8)(0x28 + dx));
            EXPECT_EQ(rig_peek(m, hFFD9), (u8)(0x54 + dy));
            EXPECT_EQ(rig_peek(m, hFFDB) & 0xFE, 0x1C); // moved on by 2, still blinking
        }
        gb_context_destroy(m);
    }
    // The signal is cleared by the platform at the end of its pause, so the object stays for the
    // shake and the rise. Removing it lowers the part count by one.
    rig_run_cases(cart, {
        {"landed: waits while the signal is set", 0x59D9, {kBank02, {sAFC8, 1}, {hFFD5, 9}, {sAFC1, 4}},
         {{hFFD5, 9}, {sAFC1, 4}}},
        {"signal cleared: removed", 0x59D9, {kBank02, {sAFC8, 0}, {hFFD5, 9}, {sAFC1, 4}},
         {{hFFD5, 0}, {sAFC1, 3}, {sAF3E, 1}}},
    });
}

TEST_F(SideSwitcher, WhichPlatformALandedObjectSetsOff)
{
    // `slot` goes into sAF29 and tells the two side platforms apart. Path 1 sets off 0x20 from
    // side 0 and 0x60 from side 1; path 3 does the reverse. The paths 0 and 2, an unset signal, or
    // another slot set off neither.
    struct Case {
        u8 landed, path, side, slot;
        bool reacts;
    } cases[] = {
        {1, 1, 0, 0x20, true},  {1, 1, 0, 0x60, false}, {1, 1, 1, 0x60, true},  {1, 1, 1, 0x20, false},
        {1, 3, 1, 0x20, true},  {1, 3, 1, 0x60, false}, {1, 3, 0, 0x60, true},  {1, 3, 0, 0x20, false},
        {1, 0, 0, 0x20, false}, {1, 2, 0, 0x20, false}, {0, 1, 0, 0x20, false}, {1, 1, 0, 0x40, false},
    };
    std::vector<RigCase> rc;
    for (const Case& c : cases) {
        // A reacting platform gets 0x50 pixels to rise in hFFE8 and 0x40 runs of shaking in hFFEC;
        // the others keep their shape and stay in state 0.
        std::vector<RigVal> want = {{hFFDF, (u8)(c.reacts ? 1 : 0)}};
        if (c.reacts)
            want.insert(want.end(), {{hFFE8, 0x50}, {hFFEC, 0x40}, {hFFDB, 0x19}});
        else
            want.insert(want.end(), {{hFFE8, 0}, {hFFDB, 0x0F}});
        rc.push_back({"side platform", kSide,
                      {kBank02, {sAFC8, c.landed}, {sAFC7, c.path}, {sAFC9, c.side}, {sAF29, c.slot}, {hFFDF, 0},
                       {hFFDB, 0x0F}},
                      want});
    }
    // Only path 2 reaches the middle platform, from either side, and it rises 0x40 instead of
    // 0x50.
    for (u8 path : {0, 1, 2, 3})
        rc.push_back({"middle platform", kMiddle, {kBank02, {sAFC8, 1}, {sAFC7, path}, {hFFDF, 0}, {sAF26, 0}},
                      path == 2 ? std::vector<RigVal>{{hFFDF, 1}, {hFFE8, 0x40}, {hFFEC, 0x40}, {hFFDB, 0x19}}
                                : std::vector<RigVal>{{hFFDF, 0}}});
    rc.push_back({"middle platform, nothing landed", kMiddle, {kBank02, {sAFC8, 0}, {sAFC7, 2}, {hFFDF, 0}},
                  {{hFFDF, 0}}});
    // sAF26 at 2 is acted on before the state is looked at: a platform in state 3 changes kind at
    // once, with its state, its ramp index and hFFE2 zeroed and its place set to Y 0x74, X 0x58.
    rc.push_back({"the fight is over: the middle platform becomes the reward", kMiddle,
                  {kBank02, {sAF26, 2}, {hFFDF, 3}, {hFFD5, 0x0C}, {hFFE0, 9}, {hFFE2, 0x41}, {hFFDB, 0x13},
                   {hFFD9, 0x30}, {hFFDA, 0x20}},
                  {{hFFD5, 4}, {hFFDB, 9}, {hFFDF, 0}, {hFFE0, 0}, {hFFE2, 0}, {hFFD9, 0x74}, {hFFDA, 0x58}}});
    rig_run_cases(cart, rc);
}

TEST_F(SideSwitcher, PlatformStates)
{
    // A nonzero hFFE7 makes the rise take the player along, moving hFFC0 up by the same 2 pixels.
    // The falls compare Y with the resting place before they step: from 0x83 a side platform still
    // moves 3, to 0x86, and only the next run puts it back to 0x84 and ends the state.
    rig_run_cases(cart, {
        {"shake", 0x586C, {kBank02, {hFFEC, 2}, {hFFF0, 4}, {hFFDD, 0}}, {{hFFEC, 1}, {hFFDD, 0x20}}},
        {"shake ends", 0x586C, {kBank02, {hFFEC, 1}, {hFFF0, 5}, {sA478, 0}},
         {{hFFDF, 2}, {hFFDB, 0x13}, {sA478, 5}}},
        {"rise, nobody on it", 0x5883, {kBank02, {hFFD9, 0x84}, {hFFE8, 0x50}, {hFFE7, 0}, {hFFC0, 0x40}, {sA237, 0}},
         {{hFFD9, 0x82}, {hFFE8, 0x4E}, {hFFC0, 0x40}, {sA237, 0}}},
        {"rise carrying the player", 0x5883,
         {kBank02, {hFFD9, 0x84}, {hFFE8, 0x50}, {hFFE7, 0x08}, {hFFC0, 0x40}, {sA237, 1}},
         {{hFFD9, 0x82}, {hFFE8, 0x4E}, {hFFC0, 0x3E}, {sA237, 3}}},
        {"rise ends", 0x5883, {kBank02, {hFFD9, 0x36}, {hFFE8, 2}}, {{hFFD9, 0x34}, {hFFDF, 3}, {hFFEC, 0x20}}},
        {"the boss beaten: stops where it is, harmless", 0x5883,
         {kBank02, {sAF26, 1}, {hFFD9, 0x60}, {hFFE8, 0x20}, {hFFE2, 0x41}, {hFFDF, 2}},
         {{hFFD9, 0x60}, {hFFE8, 0x20}, {hFFE2, 0}, {hFFDF, 2}}},
        {"pause", 0x58A4, {kBank02, {hFFEC, 2}, {sAFC8, 1}}, {{hFFEC, 1}, {sAFC8, 1}}},
        {"pause ends: the object may go", 0x58A4, {kBank02, {hFFEC, 1}, {sAFC8, 1}}, {{sAFC8, 0}, {hFFDF, 4}}},
        {"side fall", 0x58B3, {kBank02, {hFFD9, 0x60}, {hFFE0, 0x15}, {hFFDF, 4}}, {{hFFD9, 0x63}, {hFFDF, 4}}},
        {"side fall one above the rest", 0x58B3, {kBank02, {hFFD9, 0x83}, {hFFE0, 0x15}, {hFFDF, 4}},
         {{hFFD9, 0x86}, {hFFDF, 4}}},
        {"side fall at rest", 0x58B3, {kBank02, {hFFD9, 0x84}, {hFFE0, 0x15}, {hFFDF, 4}}, {{hFFD9, 0x84}, {hFFDF, 0}}},
        {"side fall overshoots: put back at rest", 0x58B3, {kBank02, {hFFD9, 0x86}, {hFFDF, 4}},
         {{hFFD9, 0x84}, {hFFDF, 0}}},
        {"middle fall at rest", 0x5912, {kBank02, {hFFD9, 0x74}, {hFFE0, 0x15}, {hFFDF, 4}}, {{hFFD9, 0x74}, {hFFDF, 0}}},
        {"middle fall overshoots: put back at rest", 0x5912, {kBank02, {hFFD9, 0x76}, {hFFD8, 2}, {hFFDF, 4}},
         {{hFFD9, 0x74}, {hFFD8, 2}, {hFFDF, 0}}},
        // The ramp runs on to its end index 0x15.
        {"middle fall", 0x5912, {kBank02, {hFFD9, 0x73}, {hFFE0, 0x0F}, {hFFDF, 4}},
         {{hFFD9, (u8)(0x73 + ramp_up_steps()[0x0F])}, {hFFE0, 0x10}, {hFFDF, 4}}},
    });
}

TEST_F(SideSwitcher, ARiseAndTheFallsBack)
{
    // A side platform set off: 0x40 runs of shaking, 40 of rising (0x50 pixels), 0x20 of pause,
    // then the fall on the ramp up from index 0 until a run begins at or below Y 0x84.
    const std::vector<u8> fall = ramp_up_run(0x15, 0, 60);
    // The fall starts 0x50 above the rest, at 0x34. The loop counts the steps until Y reaches 0x84
    // or passes it, and it relies on the 60 steps in `fall` being enough, as it has no check of
    // its own.
    int y = 0x84 - 0x50, falls = 0;
    while (y < 0x84)
        y += fall[falls++];
    // One run sets the platform off, and one more after the last step finds it at or below its
    // rest and puts it back. The rise of 0x50 at 2 pixels a run gives the 40.
    const u16 runs = (u16)(1 + 0x40 + 40 + 0x20 + falls + 1);
    GBContext* m = passes(kSide, runs, [](GBContext* g) {
        // Path 1 from side 0 with slot 0x20 is one of the combinations that set off a side
        // platform.
        rig_set(g, {sAFC8, 1});
        rig_set(g, {sAFC7, 1});
        rig_set(g, {sAFC9, 0});
        rig_set(g, {sAF29, 0x20});
        rig_set(g, {hFFD9, 0x84});
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 0);
    EXPECT_EQ(rig_peek(m, hFFD9), 0x84);
    // Cleared at the end of the pause, before the fall, so the same landing cannot set the
    // platform off again.
    EXPECT_EQ(rig_peek(m, sAFC8), 0);
    // The index goes up by one on each falling run and holds at 0x15.
    EXPECT_EQ(rig_peek(m, hFFE0), std::min(falls, 0x15)); // never reset
    gb_context_destroy(m);

    // A second fall starts at the ramp's last step: 3 pixels a run (the test's entry 0x15).
    rig_run_cases(cart, {{"a later fall at full speed", 0x58B3, {kBank02, {hFFD9, 0x34}, {hFFE0, 0x15}},
                          {{hFFD9, (u8)(0x34 + ramp_up_steps()[0x15])}, {hFFE0, 0x15}}}});
}

} // namespace
