// A beaten part's fall (the hop, the fall off the screen, slot 0's wait and the colour hook that
// comes back into the removal), the jumps, climb and drop of boss parts, the walk off that ends
// the last boss's first two phases, and the start state of part kind 0x1B. The speed ramps are
// tables the test supplies, with steps that tell the entries apart.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

constexpr u16 kFall = 0x5323, kJump = 0x5CDF;
constexpr u16 kColourHook = 0x7786;

// Ramp up (0x71A3): 0,0,1,1,1,2 then 2 and 3 in turn; ramp down (0x71FF): the same reversed.
std::vector<u8> ramp_up()
{
    std::vector<u8> v = {0, 0, 1, 1, 1, 2};
    while (v.size() < 0x25)
        v.push_back(v.size() % 2 ? 3 : 2);
    return v;
}
std::vector<u8> ramp_down()
{
    std::vector<u8> v = ramp_up();
    return std::vector<u8>(v.rbegin(), v.rend());
}

class BossMoves : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        rig_table(&cart, 2, 0x71A3, ramp_up());
        rig_table(&cart, 2, 0x71FF, ramp_down());
        rig_table(&cart, 2, 0x534E, {0x54, 0x53, 0x66, 0x53, 0x85, 0x53}); // states 1-3 of kind 3
        rig_table(&cart, 2, 0x7356, {0xFE, 0x01, 0xFF, 0x02});
        rig_table(&cart, 2, 0x7388, {0xFF, 0x02, 0xFE, 0x01});
    }
    // Runs `entry` over `frames` frames (the engine counter moving on each) in the three modes.
    GBContext* frames(u16 entry, u8 n, const RigSetup& setup)
    {
        place_frames(&cart, entry, n);
        return rig_call_modes(cart, in_bank02(setup), kFrames);
    }
};

// The sum of the ramp down's last 16 entries but the very last: the rise of a ramp of end 0x0F.
int rise_of_15()
{
    std::vector<u8> d = ramp_down();
    int sum = 0;
    for (int i = 0x24 - 0x0F; i < 0x24; i++)
        sum += d[i];
    return sum;
}

TEST_F(BossMoves, FallStartsWithAHopUpsideDown)
{
    rig_run_cases(cart, {
        {"slot 0", kFall, {kBank02, {hFFDF, 0}, {hFFD9, 0x50}, {hFFDD, 0x20}, {hFFE0, 5}, {hFFE2, 0x45}, {sAF29, 0}},
         {{hFFD9, 0x30}, {hFFDD, 0x60}, {hFFE0, 0}, {hFFE2, 0}, {hFFDF, 1}, {sA460, 0x0D}}},
        {"slot 2", kFall, {kBank02, {hFFDF, 0}, {hFFD9, 0x10}, {hFFDD, 0x40}, {sAF29, 0x40}},
         {{hFFD9, 0xF0}, {hFFDD, 0x00}, {hFFDF, 1}, {sA460, 0x17}}},
    });
}

TEST_F(BossMoves, FallRisesFifteenFramesThenFallsOffTheScreen)
{
    // Fifteen frames of rising on the ramp down, then the fall; a part in slot 1 is removed on
    // the frame its Y reaches 0xD0.
    GBContext* m = frames(kFall, 16, [](GBContext* g) {
        rig_set(g, {hFFDF, 0});
        rig_set(g, {hFFD9, 0x80});
        rig_set(g, {sAF29, 0x20});
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 2);
    EXPECT_EQ(rig_peek(m, hFFE0), 0);
    EXPECT_EQ(rig_peek(m, hFFD9), 0x80 - 0x20 - rise_of_15());
    gb_context_destroy(m);

    // From Y 0xC0 the fall takes 11 frames to reach 0xD0 (steps 0, 0, 1, 1, 1, 2, 2, 3, 2, 3, 2).
    m = frames(kFall, 11, [](GBContext* g) {
        rig_set(g, {hFFDF, 2});
        rig_set(g, {hFFD9, 0xC0});
        rig_set(g, {hFFD5, 3});
        rig_set(g, {sAF29, 0x20});
        rig_set(g, {sAFC1, 2});
    });
    // Removed: the record cleared, one part fewer, the signal that a part has gone.
    EXPECT_EQ(get_bytes(m, hFFD0, 32), std::vector<u8>(32, 0));
    EXPECT_EQ(rig_peek(m, sAFC1), 1);
    EXPECT_EQ(rig_peek(m, sAF26), 2);
    EXPECT_EQ(rig_peek(m, sAF3E), 1);
    EXPECT_EQ(calls_among(m, {kColourHook}), std::vector<u16>{});
    gb_context_destroy(m);
}

TEST_F(BossMoves, SlotZeroWaitsThenChangesTheColoursAndLeaves)
{
    rig_watch(kColourHook); // translated in bank 0x36
    rig_run_cases(cart, {
        {"off the screen: the wait starts", kFall,
         {kBank02, {hFFDF, 2}, {hFFD9, 0xCD}, {hFFE0, 0x15}, {sAF29, 0}, {sA468, 0}},
         {{hFFDF, 3}, {hFFEC, 0xD0}, {sA468, 0x0C}, {hFFD9, 0xD0}, {hFFE0, 0x15}}}, // the ramp's end holds
        {"waiting", kFall, {kBank02, {hFFDF, 3}, {hFFEC, 2}, {hFFD5, 3}, {sAF29, 0}}, {{hFFEC, 1}, {hFFD5, 3}}},
        {"the wait ends: removed through the colour hook", kFall,
         {kBank02, {hFFDF, 3}, {hFFEC, 1}, {hFFD5, 3}, {sAF29, 0}, {sAFC1, 1}, {sAF26, 0}},
         {{hFFD5, 0}, {hFFDF, 0}, {sAFC1, 0}, {sAF26, 2}, {sAF3E, 1}, {RIG_ROM_BANK, 2}}, 0, nullptr,
         [](GBContext* m) { EXPECT_EQ(calls_among(m, {kColourHook}), std::vector<u16>{kColourHook}); }},
        // A hop from a Y below 0x20 wraps to a large Y: off the screen on the first falling frame.
        {"wrapped Y: removed at once", kFall, {kBank02, {hFFDF, 2}, {hFFD9, 0xF0}, {sAF29, 0x60}, {sAFC1, 3}},
         {{hFFD5, 0}, {sAFC1, 2}, {sAF26, 2}}},
    });
}

TEST_F(BossMoves, JumpLandsBackOnTheFloor)
{
    // From the floor (Y 0x90): 15 frames up, then down until it lands at exactly 0x90, facing
    // right in state 4.
    GBContext* m = frames(0x5CDA, 15, [](GBContext* g) {
        rig_set(g, {hFFD9, 0x90});
        rig_set(g, {hFFDA, 0x40});
        rig_set(g, {hFFDF, 3});
        rig_set(g, {hFFEC, 0x33});
    });
    EXPECT_EQ(rig_peek(m, hFFD9), 0x90 - rise_of_15());
    EXPECT_EQ(rig_peek(m, hFFE8), 1);
    EXPECT_EQ(rig_peek(m, hFFE0), 0);
    EXPECT_EQ(rig_peek(m, hFFDA), 0x40 + 15);
    EXPECT_EQ(rig_peek(m, hFFEC), 0x33); // 0x5CDA leaves the timer
    gb_context_destroy(m);

    // The fall on the ramp up (end 0x15) until the rise is made up: then it lands.
    std::vector<u8> up = ramp_up();
    int fallen = 0, fall_frames = 0;
    while (fallen < rise_of_15())
        fallen += up[fall_frames < 0x15 ? fall_frames : 0x15], fall_frames++;
    ASSERT_GE(fallen, rise_of_15()); // the landing snaps Y to 0x90 whatever the last step reaches
    m = frames(0x5CDA, (u8)(15 + fall_frames), [](GBContext* g) {
        rig_set(g, {hFFD9, 0x90});
        rig_set(g, {hFFDF, 3});
        rig_set(g, {hFFDD, 0x00});
    });
    EXPECT_EQ(rig_peek(m, hFFD9), 0x90);
    EXPECT_EQ(rig_peek(m, hFFDF), 4);
    EXPECT_EQ(rig_peek(m, hFFDD), 0x20);
    EXPECT_EQ(rig_peek(m, hFFE8), 0);
    EXPECT_EQ(rig_peek(m, hFFE0), 0);
    gb_context_destroy(m);
}

TEST_F(BossMoves, JumpStatesAndTheClimb)
{
    rig_run_cases(cart, {
        {"0x5D83: left, timer 8", 0x5D83, {kBank02, {hFFDA, 0x40}, {hFFEC, 0}, {hFFE8, 0}, {hFFE0, 0}},
         {{hFFDA, 0x3F}, {hFFEC, 8}, {hFFE0, 1}}},
        {"0x5E67: straight up, timer 8", 0x5E67, {kBank02, {hFFDA, 0x40}, {hFFEC, 0}, {hFFE8, 0}, {hFFE0, 0}},
         {{hFFDA, 0x40}, {hFFEC, 8}, {hFFE0, 1}}},
        {"falling short of the floor", kJump, {kBank02, {hFFE8, 1}, {hFFD9, 0x80}, {hFFE0, 5}, {hFFDF, 3}},
         {{hFFD9, 0x82}, {hFFE0, 6}, {hFFDF, 3}}},
        // The landing takes the whole run: the walk begins on the next.
        {"falling past the floor: snapped to it", kJump,
         {kBank02, {hFFE8, 1}, {hFFD9, 0x8F}, {hFFE0, 0x15}, {hFFDF, 3}, {hFFDD, 0x41}, {hFFDA, 0x40}},
         {{hFFD9, 0x90}, {hFFE0, 0}, {hFFE8, 0}, {hFFDF, 4}, {hFFDD, 0x20}, {hFFDA, 0x40}}},
        {"climb", 0x5F46, {kBank02, {hFFD9, 0x60}, {hFFE8, 0x20}}, {{hFFD9, 0x5E}, {hFFE8, 0x1E}}},
        {"climb ends", 0x5F46, {kBank02, {hFFD9, 0x60}, {hFFE8, 2}, {hFFE9, 0x20}, {hFFDC, 0x80}, {sA470, 0}},
         {{hFFD9, 0x5E}, {hFFE8, 0x20}, {hFFDC, 0}, {hFFDF, 4}, {hFFDB, 0x2E}, {sA470, 7}}},
        {"drop, flashing on a 4th pass", 0x6920,
         {kBank02, {hFFD9, 0x80}, {hFFE0, 0x15}, {hFFDF, 2}, {hFFF0, 4}, {hFFDD, 0}, {hFFDE, 0}},
         {{hFFD9, 0x83}, {hFFDF, 2}, {hFFDE, 8}, {hFFDD, 0}, {hFFE0, 0x15}}}, // the ramp's end holds
        {"drop to a pixel above the floor", 0x6920, {kBank02, {hFFD9, 0x86}, {hFFE0, 0x15}, {hFFDF, 2}},
         {{hFFD9, 0x89}, {hFFDF, 2}}},
        {"drop reaches the floor", 0x6920, {kBank02, {hFFD9, 0x87}, {hFFE0, 0x15}, {hFFDF, 2}},
         {{hFFD9, 0x8A}, {hFFDF, 6}, {hFFEC, 0x80}}},
        {"flash before the walk", 0x6C1A,
         {kBank02, {hFFEC, 2}, {sA266, 0x40}, {hFFF0, 4}, {hFFDE, 0}, {hFFDD, 0}, {hFFDF, 6}},
         {{hFFEC, 1}, {sA266, 5}, {hFFDE, 8}, {hFFDD, 0}, {hFFDF, 6}}},
        // Its end takes the whole run, whatever other parts have signalled meanwhile.
        {"flash ends", 0x6C1A, {kBank02, {hFFEC, 1}, {hFFEA, 3}, {hFFDE, 8}, {sAFD0, 1}, {hFFF0, 9}},
         {{hFFEA, 0}, {hFFDE, 0}, {hFFDF, 8}, {hFFDB, 0x53}, {hFFDD, 0x20}, {hFFEC, 0}, {sAFD0, 1}}},
    });
}

TEST_F(BossMoves, ClimbOfSixteenFrames)
{
    GBContext* m = frames(0x5F46, 16, [](GBContext* g) {
        rig_set(g, {hFFD9, 0x80});
        rig_set(g, {hFFE8, 0x20});
        rig_set(g, {hFFE9, 0x20});
        rig_set(g, {hFFDF, 3});
    });
    EXPECT_EQ(rig_peek(m, hFFD9), 0x60);
    EXPECT_EQ(rig_peek(m, hFFDF), 4);
    EXPECT_EQ(rig_peek(m, hFFE8), 0x20);
    gb_context_destroy(m);
}

TEST_F(BossMoves, WalkOffEndsThePhase)
{
    const std::vector<u8> marker(6, 0xFF);
    auto list = [&](u8 x_high, u8 kind) {
        std::vector<u8> v = marker;
        v.insert(v.end(), {x_high, 0xC8, 0x00, 0x00, 0xB0, kind, 0xFF});
        return v;
    };
    struct Case {
        const char* name;
        u16 entry;
        u8 x, mode;
        bool ends;
        u8 phase, x_high, kind;
    } cases[] = {
        {"phase 0 walking", 0x696D, 0xBD, 0, false, 0, 0, 0},
        {"phase 0 ends at X 0xC0", 0x696D, 0xBE, 1, true, 1, 0x07, 0x1D},
        {"phase 1 walking", 0x6C55, 0xBD, 0, false, 0, 0, 0},
        {"phase 1 ends, sA2E4 bit 0 set", 0x6C55, 0xBF, 1, true, 2, 0x08, 0x1D},
        {"phase 1 ends, sA2E4 bit 0 clear", 0x6C55, 0xBF, 0xFE, true, 2, 0x08, 0x1B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            rig_set(g, {hFFDA, c.x});
            rig_set(g, {hFFD5, 0x14});
            rig_set(g, {sA2E4, c.mode});
            rig_set(g, {sA28B, 0xF0});
            rig_set(g, {sA266, 0x30});
            rig_set(g, {hFFF0, 4}); // the wobble's and the flash's pass
            rig_set(g, {hFFDB, 0x40});
            rig_set(g, {hFFEA, 0});
            rig_set(g, {hFFDE, 0});
            rig_set(g, {sAFC1, 1});
            for (u16 a = sAB00; a < sAB00 + 16; a++)
                rig_poke(g, a, 0x5A);
        }), c.entry);
        EXPECT_EQ(rig_peek(m, sA266), 5);
        EXPECT_EQ(rig_peek(m, sAFC1), 1); // the record cleared, the part count left alone
        if (c.ends) {
            EXPECT_EQ(get_bytes(m, hFFD0, 32), std::vector<u8>(32, 0));
            EXPECT_EQ(rig_peek(m, sAF3E), 1);
            EXPECT_EQ(rig_peek(m, sA2DC), c.phase);
            EXPECT_EQ(rig_peek(m, sA28B), 0);
            EXPECT_EQ(get_bytes(m, sAB00, 16), [&] {
                std::vector<u8> v = list(c.x_high, c.kind);
                v.insert(v.end(), {0x5A, 0x5A, 0x5A});
                return v;
            }());
            EXPECT_EQ(get_be(m, sAF1E), sAB06);
            EXPECT_EQ(rig_peek(m, sAF06), 1);
        } else {
            EXPECT_EQ(rig_peek(m, hFFDA), c.x + 2);
            EXPECT_EQ(rig_peek(m, hFFDB), 0x41); // the wobble's first phase
            EXPECT_EQ(rig_peek(m, hFFEA), 1);
            EXPECT_EQ(rig_peek(m, hFFDE), 0x08);
            EXPECT_EQ(rig_peek(m, hFFD5), 0x14);
            EXPECT_EQ(rig_peek(m, sA28B), 0xF0);
            EXPECT_EQ(rig_peek(m, sAB00), 0x5A);
        }
        gb_context_destroy(m);
    }
}

TEST_F(BossMoves, StartStateOfKind1B)
{
    rig_run_cases(cart, {
        {"facing right: state 2", 0x6FEC, {kBank02, {hFFDD, 0x20}, {hFFD9, 0x80}, {hFFEA, 3}},
         {{hFFE2, 0x40}, {hFFDF, 2}, {hFFDB, 0x68}, {hFFEA, 0}, {hFFD9, 0x70}}},
        {"unmirrored: state 1", 0x6FEC, {kBank02, {hFFDD, 0x00}, {hFFD9, 0x80}}, {{hFFDF, 1}}},
        {"upside down only: state 1", 0x6FEC, {kBank02, {hFFDD, 0x40}, {hFFD9, 0x80}}, {{hFFDF, 1}}},
        {"Y 0x08 wraps to 0xF8", 0x6FEC, {kBank02, {hFFDD, 0x00}, {hFFD9, 0x08}}, {{hFFD9, 0xF8}}},
    });
}

} // namespace
