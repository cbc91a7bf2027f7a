// The lurking charger, the vertical shuttle and the ride-triggered bobbers (kinds 0x62 and 0x63).
#include "tests/game/bank16/late_kinds.h"

namespace {

// Each row becomes one RigCase: kind_object(set) gives the start state, so a row names just the
// values it cares about. Rows lean on the position it supplies, X 0x0150 and Y 0x0180, seen as
// 0x50 in hFFD1 and 0x80 in hFFD4. The setup slot is fixed at nullptr, so a case that needs one
// must build its RigCase directly.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, nullptr, check};
}

// ---- the lurking charger ----------------------------------------------------------------------------

constexpr u16 kCharger = 0x69E8, kShuttle = 0x6A71;

// State 5 waits for the player to be far away, not near. Only the low bytes of the distance from
// 0x0150 count: 0x0178 gives 0x28 and starts it, while 0x0260 gives 0x10 and does not. The side
// picks state 1 with hFFDD 0 for -X, or state 2 with hFFDD 0x20 for +X.
TEST(LurkingCharger, SetUpAndLurking)
{
    rig_run_cases(
        late_cart(),
        {
            at("set-up: two lower, behind the scenery, lurking", kCharger, {{hFFDF, 0}, {hFFDD, 0x20}},
               {{hFFDF, 5}, {hFFD4, 0x82}, {hFFDC, 0x80}, {hFFDD, 0}, {hFFE2, 0x4A}, {hFFE9, 0x18}, {hFFEC, 0x18}}),
            at("the player 0x27 away: still lurking", kCharger, {{hFFDF, 5}, {RIG_WORD | sAF30, 0x0177}},
               {{hFFDF, 5}, {hFFDD, 0}}),
            at("exactly 0x28 away to +X: turns to the player", kCharger, {{hFFDF, 5}, {RIG_WORD | sAF30, 0x0178}},
               {{hFFDF, 2}, {hFFDD, 0x20}}),
            at("0x28 away to -X", kCharger, {{hFFDF, 5}, {RIG_WORD | sAF30, 0x0128}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}}),
            at("0x110 away reads as 0x10 (low bytes only): still lurking", kCharger,
               {{hFFDF, 5}, {RIG_WORD | sAF30, 0x0260}}, {{hFFDF, 5}}),
            at("0x80 away", kCharger, {{hFFDF, 5}, {RIG_WORD | sAF30, 0x01D0}}, {{hFFDF, 2}}),
        });
}

// States 1 and 2 run down hFFEC with X held, then hFFE9 at one pixel a run. The run that takes
// hFFEC to 0 does not move yet, so 0x18 in both gives 24 still runs and 24 pixels. The last creep
// run still takes its pixel (0x50 to 0x4F) as state 1 becomes 3 or state 2 becomes 4; those charge
// at three pixels a run.
TEST(LurkingCharger, CreepsAndCharges)
{
    rig_run_cases(
        late_cart(),
        {
            at("state 1: the wait first", kCharger, {{hFFDF, 1}, {hFFEC, 0x18}, {hFFE9, 0x18}},
               {{hFFDF, 1}, {hFFEC, 0x17}, {hFFE9, 0x18}, {hFFD1, 0x50}}),
            at("state 1: creeping to -X", kCharger, {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 0x18}, {hFFDC, 0x80}},
               {{hFFDF, 1}, {hFFE9, 0x17}, {hFFD1, 0x4F}, {hFFDC, 0x80}}),
            at("state 2: the wait first", kCharger, {{hFFDF, 2}, {hFFEC, 1}, {hFFE9, 0x18}},
               {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 0x18}, {hFFD1, 0x50}}),
            at("state 2: creeping to +X", kCharger, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 0x18}},
               {{hFFD1, 0x51}, {hFFE9, 0x17}}),
            at("the creep's last step: to the front, charging, the sound", kCharger,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 1}, {hFFDC, 0x80}, {sA470, 0}},
               {{hFFDF, 3}, {hFFE9, 0}, {hFFDC, 0}, {sA470, 0x10}, {hFFD1, 0x4F}}),
            at("state 2's last step: charging to +X", kCharger, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 1}}, {{hFFDF, 4}}),
            at("charging to -X on the screen", kCharger, {{hFFDF, 3}, {hFFDA, 0x10}}, {{hFFDF, 3}, {hFFD1, 0x4D}}),
            at("charging to +X at 0xB7", kCharger, {{hFFDF, 4}, {hFFDA, 0xB7}}, {{hFFDF, 4}, {hFFD1, 0x53}}),
        });
}

// Off the screen (the drawer's X at 0xB8 or more, which a left exit reaches by wrapping): back to
// the list entry, set up again and loaded.
TEST(LurkingCharger, RespawnsOffTheScreen)
{
    // The record holds X 0x0220 in its first two bytes and Y 0x0170 in its last two. Both differ
    // from the start position, so the case fails unless the run reads them.
    auto list = [](GBContext* m) {
        const u8 record[5] = {0x02, 0x20, 0x00, 0x01, 0x70};
        for (u16 i = 0; i < 5; i++)
            rig_poke(m, (u16)(sAB06 + i), record[i]);
    };
    // Built without at(), which cannot pass list as the setup. hFFD8 must drop from 2 to 1 and
    // hFFDF to 0, so that a later run goes through set-up again.
    auto off = [&](const char* name, u8 state, u8 screen_x) {
        return RigCase{name,
                       kCharger,
                       kind_object({{hFFDF, state},
                                    {hFFDA, screen_x},
                                    {hFFD5, 0x31},
                                    {hFFD6, 0xAB},
                                    {hFFD7, 0x08},
                                    {hFFD8, 2},
                                    {hFFE9, 0},
                                    {hFFEC, 0}}),
                       {{hFFDF, 0},
                        {hFFD0, 0x02},
                        {hFFD1, 0x20},
                        {hFFD3, 0x01},
                        {hFFD4, 0x70},
                        {hFFD8, 1},
                        {sAF3E, 1},
                        {hFFDB, object_default_shape(0x31)}},
                       0,
                       list};
    };
    // 0xB8 is one above the 0xB7 that keeps charging. 0xFE is -2 in a byte, so the same unsigned
    // limit catches the left exit.
    rig_run_cases(late_cart(), {off("to +X past the right edge", 4, 0xB8), off("to -X, wrapped", 3, 0xFE)});
}

// ---- the vertical shuttle ------------------------------------------------------------------------------

TEST(VerticalShuttle, WaitsThenShuttles)
{
    // Unlike the charger, the shuttle wakes when the player is near: 0x0131 and 0x016F both lie
    // 0x1F from 0x0150, while 0x20 still waits. A leg's last run takes its pixel as usual (0x80 to
    // 0x7F), reloads hFFE8 from hFFE9 and flips the state between 1 and 2, so each leg is 8
    // pixels.
    rig_run_cases(
        late_cart(),
        {
            at("set-up: waiting", kShuttle, {{hFFDF, 0}}, {{hFFDF, 3}, {hFFE2, 0x48}, {hFFE8, 8}, {hFFE9, 8}}),
            at("the player 0x20 away: waiting", kShuttle, {{hFFDF, 3}, {RIG_WORD | sAF30, 0x0130}, {hFFDB, 0x60}},
               {{hFFDF, 3}, {hFFDB, 0x60}}),
            at("0x1F away: up first, the moving frame, no step on this run", kShuttle,
               {{hFFDF, 3}, {RIG_WORD | sAF30, 0x0131}, {hFFDB, 0x60}, {hFFE8, 8}},
               {{hFFDF, 1}, {hFFDB, 0x61}, {hFFE8, 8}, {hFFD4, 0x80}}),
            at("from the +X side too", kShuttle, {{hFFDF, 3}, {RIG_WORD | sAF30, 0x016F}, {hFFDB, 0x61}},
               {{hFFDF, 1}, {hFFDB, 0x61}}),
            at("up a pixel", kShuttle, {{hFFDF, 1}, {hFFE8, 8}}, {{hFFDF, 1}, {hFFE8, 7}, {hFFD4, 0x7F}}),
            at("down a pixel", kShuttle, {{hFFDF, 2}, {hFFE8, 8}}, {{hFFDF, 2}, {hFFE8, 7}, {hFFD4, 0x81}}),
            at("the leg's end: the other way", kShuttle, {{hFFDF, 1}, {hFFE8, 1}, {hFFE9, 8}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFE8, 8}, {hFFDD, 0x20}, {hFFD4, 0x7F}}),
            at("down's end", kShuttle, {{hFFDF, 2}, {hFFE8, 1}, {hFFE9, 8}}, {{hFFDF, 1}, {hFFE8, 8}}),
        });
}

// ---- the ride-triggered bobbers ---------------------------------------------------------------------------

constexpr u16 kBobber62 = 0x6AB9, kBobber63 = 0x6B4B;

TEST(TriggeredBobbers, WaitSinkAndJump)
{
    struct Kind {
        const char* name;
        u16 entry;
        u8 across;
    } kinds[] = {{"kind 0x62", kBobber62, 0x40}, {"kind 0x63", kBobber63, 0x30}};
    std::vector<RigCase> cases;
    // name() hands out raw c_str() pointers, so the strings must not move while the cases are in
    // use. The reserve prevents a reallocation, which would move short strings stored inside their
    // objects. Two kinds with 6 rows each need 12 of the 16 places; raise the number before going
    // past 8 rows a kind.
    static std::vector<std::string> names;
    names.clear();
    names.reserve(16);
    auto name = [](const Kind& k, const char* what) {
        names.push_back(std::string(k.name) + ": " + what);
        return names.back().c_str();
    };
    for (const Kind& k : kinds) {
        cases.push_back(at(name(k, "set-up"), k.entry, {{hFFDF, 0}, {hFFDE, 0}},
                           {{hFFDF, 3}, {hFFDE, 0x10}, {hFFE2, 0x20}, {hFFE8, 0x30}, {hFFE9, 0x30}}));
        cases.push_back(at(name(k, "set-up under a rider: no sink before the next run"), k.entry,
                           {{hFFDF, 0}, {hFFE7, 0x08}, {hFFDB, 0x40}}, {{hFFDF, 3}, {hFFD4, 0x80}, {hFFDB, 0x40}}));
        // 0x17 sets bits 0, 1, 2 and 4 of hFFE7 and leaves bit 3 clear, so only bit 3, the 0x08 of
        // the ridden rows, may count as a rider.
        cases.push_back(
            at(name(k, "no rider: still"), k.entry, {{hFFDF, 3}, {hFFE7, 0x17}}, {{hFFDF, 3}, {hFFD4, 0x80}}));
        cases.push_back(at(name(k, "ridden: sinks 8, a pause of 4"), k.entry, {{hFFDF, 3}, {hFFE7, 0x08}},
                           {{hFFDF, 4}, {hFFD4, 0x88}, {hFFDB, 0xDD}, {hFFEC, 4}}));
        cases.push_back(
            at(name(k, "pausing"), k.entry, {{hFFDF, 4}, {hFFEC, 4}}, {{hFFDF, 4}, {hFFEC, 3}, {hFFD1, 0x50}}));
        // The run that counts hFFEC from 1 to 0 also makes the jump. Y loses 0x40 for both kinds,
        // while X ends at 0x10 for kind 0x62 and 0x20 for kind 0x63.
        cases.push_back(at(name(k, "the jump: up and to -X, behind the scenery, bobbing"), k.entry,
                           {{hFFDF, 4}, {hFFEC, 1}, {hFFDC, 0}},
                           {{hFFDF, 1},
                            {hFFEC, 0},
                            {hFFDC, 0x80},
                            {hFFD1, (u16)(0x50 - k.across)},
                            {hFFD4, 0x40},
                            {hFFDB, 0xC1},
                            {hFFE2, 0x48}}));
    }
    rig_run_cases(late_cart(), cases);
}

// Bit 0 of sA2E4 alone picks the step: 0xFE still gives four pixels, 0x81 gives two. The step
// comes off hFFE8 as well as moving Y, so a leg is 0x30 pixels in either mode. At 0 the count is
// reloaded from hFFE9 and the state flips.
TEST(TriggeredBobbers, Bobbing)
{
    rig_run_cases(
        late_cart(),
        {
            at("down four", kBobber62, {{hFFDF, 1}, {hFFE8, 0x30}, {sA2E4, 0}},
               {{hFFDF, 1}, {hFFE8, 0x2C}, {hFFD4, 0x84}}),
            at("down four whatever the other mode bits", kBobber63, {{hFFDF, 1}, {hFFE8, 0x30}, {sA2E4, 0xFE}},
               {{hFFDF, 1}, {hFFE8, 0x2C}, {hFFD4, 0x84}}),
            at("down two in the slow mode", kBobber63, {{hFFDF, 1}, {hFFE8, 0x30}, {sA2E4, 0x81}},
               {{hFFE8, 0x2E}, {hFFD4, 0x82}}),
            at("up four", kBobber63, {{hFFDF, 2}, {hFFE8, 0x30}, {sA2E4, 0xFE}},
               {{hFFDF, 2}, {hFFE8, 0x2C}, {hFFD4, 0x7C}}),
            at("a rider now changes nothing", kBobber62, {{hFFDF, 2}, {hFFE8, 0x30}, {hFFE7, 0x08}},
               {{hFFDF, 2}, {hFFD4, 0x7C}}),
            at("the way down's end: the thud, up next, the facing kept", kBobber62,
               {{hFFDF, 1}, {hFFE8, 4}, {hFFE9, 0x30}, {sA470, 0}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFE8, 0x30}, {sA470, 0x0A}, {hFFD4, 0x84}, {hFFDD, 0x20}}),
            at("the way up's end: no sound", kBobber63, {{hFFDF, 2}, {hFFE8, 2}, {hFFE9, 0x30}, {sA470, 0}, {sA2E4, 1}},
               {{hFFDF, 1}, {hFFE8, 0x30}, {sA470, 0}, {hFFD4, 0x7E}}),
        });
}

// A ride from the still platform: the sink, the pause, the jump, then legs of 0x30 pixels with the
// thud at the end of each way down (12 runs a leg, 24 in the slow mode).
TEST(TriggeredBobbers, LegsAndThuds)
{
    for (u8 mode_bit : {0, 1}) {
        SCOPED_TRACE(mode_bit ? "slow mode" : "normal mode");
        GBContext* ctx = object_sequence(
            late_cart(),
            [&](GBContext* m) {
                for (const RigVal& v : kind_object({{hFFDF, 0}, {sA2E4, mode_bit}}))
                    rig_set(m, v);
            },
            [&](GBContext* m, RigMode mode) {
                // The first run is the set-up, which ignores a rider, so the rider is poked in
                // after it for the second run to sink. It is then taken off, as the pause and the
                // jump must go on without it.
                object_call(m, kBobber62, mode);
                rig_poke(m, hFFE7, 0x08);
                object_call(m, kBobber62, mode);
                rig_poke(m, hFFE7, 0x00);
                for (int i = 0; i < 4; i++)
                    object_call(m, kBobber62, mode);
                ASSERT_EQ(rig_peek(m, hFFDF), 1);
                const int top = object_y(m);
                EXPECT_EQ(top, 0x0180 + 8 - 0x40);
                // A leg of 0x30 is 48 pixels: 48 / 4 = 12 runs, or 48 / 2 = 24.
                const int per_leg = mode_bit ? 24 : 12;
                for (int leg = 0; leg < 4; leg++) {
                    rig_poke(m, sA470, 0);
                    for (int i = 0; i < per_leg; i++) {
                        // Checked before the call, because a leg's last run already flips the
                        // state.
                        ASSERT_EQ(rig_peek(m, hFFDF), leg % 2 ? 2 : 1) << "leg " << leg << " run " << i;
                        object_call(m, kBobber62, mode);
                    }
                    EXPECT_EQ(object_y(m), leg % 2 ? top : top + 0x30) << "leg " << leg;
                    EXPECT_EQ(rig_peek(m, sA470), leg % 2 ? 0 : 0x0A) << "leg " << leg;
                }
            });
        // A failed ASSERT returns from the lambda only, so the context is still released here.
        rig_destroy(ctx);
    }
}

} // namespace
