// The circling platform, the rider, the walking spawner and its companion.
#include "tests/game/bank16/late_kinds.h"

namespace {

// Gives a setup that lays flat terrain: 8 for solid ground, 0xFF for the rows that need none.
// solid is captured by value because the lambda runs after ground() has returned. at() takes
// ground() as its default, so a row has solid ground unless it passes another setup.
RigSetup ground(bool solid = true)
{
    return [=](GBContext* m) { object_flat_terrain(m, solid ? 8 : 0xFF); };
}

RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground(),
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup, check};
}

// ---- the circling platform --------------------------------------------------------------------------

constexpr u16 kCircle = 0x6355;

// hFFDF packs two independent quarters: the high digit, 1 to 4, steps Y with its index in hFFE8,
// and the low digit, 0 to 3, steps X with its index in hFFE9. Indexes run between 1 and 0x14, up
// or down by quarter. From 0x21 with both at 0x14, Y gains down[20] and X loses up[20]. Both
// quarters end there, so the state becomes 0x32, with Y's index at 0x14 to count down and X's at 1
// to count up.
TEST(CirclingPlatform, SetUpAndFirstSteps)
{
    const u8* up = kCircleUp;
    const u8* down = kCircleDown;
    rig_run_cases(
        late_cart(),
        {
            at("set-up, the player to +X: clockwise from the top, 0x24 higher", kCircle, {{hFFDF, 0}},
               {{hFFDF, 0x10}, {hFFE8, 1}, {hFFE9, 0x14}, {hFFE2, 0x48}, {hFFDD, 0x20}, {hFFD4, 0x5C}, {hFFD1, 0x50}}),
            at("set-up, the player to -X: counter-clockwise", kCircle, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}},
               {{hFFDF, 0x12}, {hFFE8, 1}, {hFFE9, 1}, {hFFE2, 0x48}, {hFFDD, 0}, {hFFD4, 0x5C}}),
            at("set-up, the player at the same X: counter-clockwise", kCircle,
               {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0150}, {hFFDD, 0x20}}, {{hFFDF, 0x12}, {hFFE9, 1}, {hFFDD, 0}}),
            at("clockwise first step: down the first table's first, +X its last", kCircle,
               {{hFFDF, 0x10}, {hFFE8, 1}, {hFFE9, 0x14}, {hFFF0, 2}},
               {{hFFD4, (u16)(0x80 + up[1])}, {hFFD1, (u16)(0x50 + up[20])}, {hFFE8, 2}, {hFFE9, 0x13}, {hFFDF, 0x10},
                {sAF27, 1}}),
            at("counter-clockwise first step: -X by the second table's first", kCircle,
               {{hFFDF, 0x12}, {hFFE8, 1}, {hFFE9, 1}, {hFFF0, 2}, {sAF28, 0xAD}},
               {{hFFD4, (u16)(0x80 + up[1])}, {hFFD1, (u16)(0x50 - down[1])}, {hFFE8, 2}, {hFFE9, 2}, {sAF28, 0xAD}}),
            at("odd frame: nothing moves, no count", kCircle, {{hFFDF, 0x10}, {hFFE8, 5}, {hFFE9, 7}, {hFFF0, 3}, {sAF27, 9}},
               {{hFFD4, 0x80}, {hFFD1, 0x50}, {hFFE8, 5}, {hFFE9, 7}, {hFFDF, 0x10}, {sAF27, 9}}),
            at("the fourth vertical quarter's end: back to the first, the horizontal one kept", kCircle,
               {{hFFDF, 0x43}, {hFFE8, 1}, {hFFE9, 9}, {hFFF0, 0}},
               {{hFFDF, 0x13}, {hFFE8, 1}, {hFFE9, 8}, {hFFD4, (u16)(0x80 - up[1])}, {hFFD1, (u16)(0x50 + down[9])}}),
            at("the fourth horizontal quarter's end: back to 0, the vertical one kept", kCircle,
               {{hFFDF, 0x33}, {hFFE8, 9}, {hFFE9, 1}, {hFFF0, 0}},
               {{hFFDF, 0x30}, {hFFE8, 8}, {hFFE9, 0x14}, {hFFD4, (u16)(0x80 - down[9])}, {hFFD1, (u16)(0x50 + down[1])},
                {sAF27, 0}}),
            at("a quarter counted up ends: the next one from its own start", kCircle,
               {{hFFDF, 0x21}, {hFFE8, 0x14}, {hFFE9, 0x14}, {hFFF0, 0}},
               {{hFFDF, 0x32}, {hFFE8, 0x14}, {hFFE9, 1}, {hFFD4, (u16)(0x80 + down[20])},
                {hFFD1, (u16)(0x50 - up[20])}}),
        });
}

// One whole turn each way from the set-up, the player standing on it: 80 moving steps per
// axis, a quarter of 20 steps and 40 pixels at a time, the player carried step for step, and
// the platform back where it started with the counters as the set-up left them.
TEST(CirclingPlatform, WholeTurnsCarryThePlayer)
{
    // player_ref_x goes to sAF30 and picks the direction. The position that the platform carries
    // is separate, in hFFC2 and hFFC0.
    struct Turn {
        const char* name;
        u16 player_ref_x;
        bool clockwise;
    } turns[] = {{"clockwise", 0x0300, true}, {"counter-clockwise", 0x0100, false}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        // The steps the description gives: vertical quarters 1-4, horizontal quarters from the
        // set-up's (0 clockwise, 2 counter-clockwise).
        std::vector<int> dy, dx;
        // Quarters 1 and 2 add the tables read forwards, and quarters 3 and 4 subtract them read
        // backwards. The 80 steps therefore sum to zero and Y must end where it began.
        for (int i = 1; i <= 20; i++)
            dy.push_back(kCircleUp[i]);
        for (int i = 1; i <= 20; i++)
            dy.push_back(kCircleDown[i]);
        for (int i = 20; i >= 1; i--)
            dy.push_back(-kCircleDown[i]);
        for (int i = 20; i >= 1; i--)
            dy.push_back(-kCircleUp[i]);
        // For X, h1 undoes h0 and h3 undoes h2, so the path closes from either starting quarter.
        // The reading order follows the index: h0 counts down from 0x14, h1 up from 1.
        std::vector<int> h0, h1, h2, h3;
        for (int i = 20; i >= 1; i--)
            h0.push_back(kCircleUp[i]);
        for (int i = 1; i <= 20; i++)
            h1.push_back(-kCircleUp[i]);
        for (int i = 1; i <= 20; i++)
            h2.push_back(-kCircleDown[i]);
        for (int i = 20; i >= 1; i--)
            h3.push_back(kCircleDown[i]);
        // Set-up leaves the low digit at 0 for clockwise and 2 for counter-clockwise, so the same
        // cycle is entered at h0 or at h2.
        for (const auto* q : t.clockwise ? std::vector<const std::vector<int>*>{&h0, &h1, &h2, &h3}
                                         : std::vector<const std::vector<int>*>{&h2, &h3, &h0, &h1})
            dx.insert(dx.end(), q->begin(), q->end());

        GBContext* ctx = object_sequence(
            late_cart(),
            [&](GBContext* m) {
                for (const RigVal& v : kind_object({{hFFDF, 0}, {RIG_WORD | sAF30, t.player_ref_x}, {hFFE7, 0x08}}))
                    rig_set(m, v);
                rig_poke16(m, hFFC2, 0x0148);
                rig_poke16(m, hFFC0, 0x0130);
            },
            [&](GBContext* m, RigMode mode) {
                object_call(m, kCircle, mode);
                // Read after the set-up run, since a whole turn must come back to the state that
                // run chose, 0x10 or 0x12.
                const u8 start_state = rig_peek(m, hFFDF);
                int x = object_x(m), y = object_y(m);
                int px = rig_peek16(m, hFFC2), py = rig_peek16(m, hFFC0);
                for (int step = 0; step < 80; step++) {
                    rig_poke(m, hFFF0, (u8)(2 * step + 1)); // an odd frame between: nothing
                    object_call(m, kCircle, mode);
                    ASSERT_EQ(object_x(m), x) << "odd frame before step " << step;
                    rig_poke(m, hFFF0, (u8)(2 * step));
                    object_call(m, kCircle, mode);
                    x += dx[step];
                    y += dy[step];
                    px += dx[step];
                    py += dy[step];
                    // The expected positions accumulate, so an ASSERT stops at the first wrong
                    // step instead of repeating the error for those after it.
                    ASSERT_EQ(object_x(m), x) << "step " << step;
                    ASSERT_EQ(object_y(m), y) << "step " << step;
                    ASSERT_EQ(rig_peek16(m, hFFC2), px) << "player, step " << step;
                    ASSERT_EQ(rig_peek16(m, hFFC0), py) << "player, step " << step;
                    // True on the last step of each quarter. Step 19 expects quarter 2, and step
                    // 79 gives (3 + 1) % 4 + 1 = 1, the wrap to the first.
                    if (step % 20 == 19) {
                        EXPECT_EQ(rig_peek(m, hFFDF) >> 4, (step / 20 + 1) % 4 + 1) << "vertical quarter after " << step;
                    }
                }
                EXPECT_EQ(object_x(m), 0x0150);
                // The start Y of 0x0180 less the 0x24 that set-up raised it.
                EXPECT_EQ(object_y(m), 0x015C);
                EXPECT_EQ(rig_peek(m, hFFDF), start_state);
                EXPECT_EQ(rig_peek(m, hFFE8), 1);
                EXPECT_EQ(rig_peek(m, hFFE9), t.clockwise ? 0x14 : 1);
            });
        rig_destroy(ctx);
    }
}

// With hFFE7 at 0x10, bit 3 is clear: the platform still moves by up[20], but the player's two
// words stay put. With 0x08, state 0x12 moves the player by the platform's own steps, -down[1] in
// X and +up[1] in Y.
TEST(CirclingPlatform, ThePlayerOnlyWhileStandingOnIt)
{
    rig_run_cases(late_cart(),
                  {
                      at("not standing on it: the player stays", kCircle,
                         {{hFFDF, 0x10}, {hFFE8, 1}, {hFFE9, 0x14}, {hFFF0, 2}, {hFFE7, 0x10}, {RIG_WORD | hFFC2, 0x0148},
                          {RIG_WORD | hFFC0, 0x0130}},
                         {{RIG_WORD | hFFC2, 0x0148}, {RIG_WORD | hFFC0, 0x0130}, {hFFD1, (u16)(0x50 + kCircleUp[20])}}),
                      at("standing on it: both axes by the platform's steps", kCircle,
                         {{hFFDF, 0x12}, {hFFE8, 1}, {hFFE9, 1}, {hFFF0, 2}, {hFFE7, 0x08}, {RIG_WORD | hFFC2, 0x0148},
                          {RIG_WORD | hFFC0, 0x0130}},
                         {{RIG_WORD | hFFC2, (u16)(0x0148 - kCircleDown[1])}, {RIG_WORD | hFFC0, (u16)(0x0130 + kCircleUp[1])}}),
                  });
}

// ---- the rider ------------------------------------------------------------------------------------

constexpr u16 kRider = 0x65C7;

// The parent in slot 1 (0xAD20) at X 0x0234, Y 0x0190, with the status given.
RigSetup parent(u8 status, bool solid = true)
{
    // The slot holds X in bytes 0 and 1, Y in bytes 3 and 4 and the status in byte 8, which is
    // what the rows below vary.
    return [=](GBContext* m) {
        object_flat_terrain(m, solid ? 8 : 0xFF);
        const u8 slot[9] = {0x02, 0x34, 0x00, 0x01, 0x90, 0x44, 0x00, 0x00, status};
        for (u16 i = 0; i < 9; i++)
            rig_poke(m, (u16)(sAD20 + i), slot[i]);
    };
}

// hFFD6 and hFFD7 hold the parent's slot address, 0xAD20, from which the rider takes its place: Y
// is 0x0190 - 0x18 = 0x0178. The walk cycle moves on at hFFF0 4, but not at 5 or 6. A parent
// status of 0 does not end the following, and the rider's own hFFD8 stays 2; the companion further
// down removes itself instead.
TEST(Rider, SitsOnItsParent)
{
    rig_run_cases(late_cart(),
                  {
                      at("set-up: 0x18 higher, state 1", kRider, {{hFFDF, 0}}, {{hFFDF, 1}, {hFFE2, 0x4D}, {hFFD4, 0x68}}),
                      at("following: the parent's place, 0x18 above it, the walk cycle's step", kRider,
                         {{hFFDF, 1}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x50}},
                         {{hFFD0, 0x02}, {hFFD1, 0x34}, {hFFD3, 0x01}, {hFFD4, 0x78}, {hFFEA, 1}, {hFFDB, 0x51},
                          {hFFDF, 1}},
                         parent(2)),
                      at("the walk cycle only on every fourth frame", kRider,
                         {{hFFDF, 1}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFF0, 5}, {hFFEA, 0}, {hFFDB, 0x50}},
                         {{hFFD1, 0x34}, {hFFEA, 0}, {hFFDB, 0x50}}, parent(2)),
                      at("nor on the even frames between", kRider,
                         {{hFFDF, 1}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFF0, 6}, {hFFEA, 0}, {hFFDB, 0x50}},
                         {{hFFD4, 0x78}, {hFFEA, 0}, {hFFDB, 0x50}}, parent(2)),
                      at("the parent gone: still following its slot", kRider,
                         {{hFFDF, 1}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFF0, 1}, {hFFD8, 2}},
                         {{hFFD1, 0x34}, {hFFD4, 0x78}, {hFFDF, 1}, {hFFD8, 2}, {sAF07, 1}}, parent(0)),
                  });
}

// ---- the walking spawner and its companion --------------------------------------------------------------

constexpr u16 kSpawner = 0x68E4, kCompanion = 0x6969;

// The spawner in slot 2 (0xAD40); `used` slots taken.
RigSetup slots(int used)
{
    // Slots lie 0x20 bytes apart, so 3 used leaves 0xAD60 as the first free one, and 16 used
    // leaves none.
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        object_slots(m, used);
    };
}

// sAF28 and sAF29 hold 0xAD47, seven bytes past the start of the spawner's slot. sAF40 begins at 3
// so that a new companion shows as 4, and sA470 at 0 so that the 0x12 must come from the run.
const std::vector<RigVal> kSpawnerSlot = {{sAF28, 0xAD}, {sAF29, 0x47}, {sAF40, 3}, {sA470, 0}};

std::vector<RigVal> spawner(std::vector<RigVal> more)
{
    std::vector<RigVal> set = kSpawnerSlot;
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// The companion's slot takes the spawner's X, its hFFD2 and Y 0x0180, the height before the
// spawner rises 0x10 to 0x70. 0xAD66 and 0xAD67 hold 0xAD40, the link to the parent; 0xAD68 is the
// status, 1; and 0xAD6D repeats the spawner's hFFDD. With 16 slots used only the creation drops
// out: the state, the rise and the sound stay, and sAF40 remains 3.
TEST(WalkingSpawner, SetUpMakesTheCompanion)
{
    rig_run_cases(
        late_cart(),
        {
            at("the player to +X: walks to -X facing it, the companion in the first free slot", kSpawner,
               spawner({{hFFDF, 0}, {hFFD2, 0x10}}),
               {{hFFDF, 2}, {hFFDD, 0}, {hFFE2, 0x85}, {hFFD4, 0x70}, {sA470, 0x12}, {sAF40, 4}, {0xAD68, 1},
                {0xAD65, 0x37}, {0xAD6B, 0x5A}, {0xAD6D, 0}, {0xAD60, 0x01}, {0xAD61, 0x50}, {0xAD62, 0x10},
                {0xAD63, 0x01}, {0xAD64, 0x80}, {0xAD66, 0xAD}, {0xAD67, 0x40}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}},
               slots(3)),
            at("the player to -X: walks to +X, the companion with its facing", kSpawner,
               spawner({{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}}),
               {{hFFDF, 1}, {hFFDD, 0x20}, {0xAD65, 0x37}, {0xAD6D, 0x20}}, slots(3)),
            at("the player at its X: as to -X", kSpawner, spawner({{hFFDF, 0}, {RIG_WORD | sAF30, 0x0150}}),
               {{hFFDF, 1}, {hFFDD, 0x20}}, slots(3)),
            at("no free slot: alone, the rest the same", kSpawner, spawner({{hFFDF, 0}}),
               {{hFFDF, 2}, {hFFDD, 0}, {hFFD4, 0x70}, {sA470, 0x12}, {sAF40, 3}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}},
               slots(16)),
        });
}

// Even frames move three pixels sideways, walking or falling. On odd frames states 1 and 2 probe
// for ground and, without it, become 3 or 4 with no movement in that run. States 3 and 4 drop on
// odd frames by kProfile[hFFE0] and advance the index, which stops at 0x15; on landing they return
// to 1 or 2. A landing at index 0 still drops by kProfile[0] and leaves the index at 1, not reset.
TEST(WalkingSpawner, WalksAndFalls)
{
    rig_run_cases(
        late_cart(),
        {
            at("state 1, even frame: three to +X", kSpawner, {{hFFDF, 1}, {hFFF0, 2}}, {{hFFDF, 1}, {hFFD1, 0x53}}),
            at("state 2, even frame: three to -X", kSpawner, {{hFFDF, 2}, {hFFF0, 2}}, {{hFFDF, 2}, {hFFD1, 0x4D}}),
            at("odd frame on ground: no step", kSpawner, {{hFFDF, 1}, {hFFF0, 3}}, {{hFFDF, 1}, {hFFD1, 0x50}}),
            at("a floor one block thick under the feet: falling, the probe looks a block row lower", kSpawner,
               {{hFFDF, 1}, {hFFF0, 3}}, {{hFFDF, 3}, {hFFD1, 0x50}}, [](GBContext* m) {
                   // One block at the object's own position in otherwise empty terrain. The probe
                   // looks below it, so the walker falls although the block is there.
                   object_flat_terrain(m, 0xFF);
                   object_block(m, 0x0150, 0x0180, kWallBlock);
               }),
            at("state 1, odd frame, no ground: falling to +X", kSpawner, {{hFFDF, 1}, {hFFF0, 3}},
               {{hFFDF, 3}, {hFFD1, 0x50}, {hFFD4, 0x80}}, ground(false)),
            at("state 2, odd frame, no ground: falling to -X", kSpawner, {{hFFDF, 2}, {hFFF0, 1}}, {{hFFDF, 4}},
               ground(false)),
            at("state 3, even frame: three to +X, no drop", kSpawner, {{hFFDF, 3}, {hFFF0, 2}},
               {{hFFDF, 3}, {hFFD1, 0x53}, {hFFD4, 0x80}}, ground(false)),
            at("state 4, even frame: three to -X", kSpawner, {{hFFDF, 4}, {hFFF0, 0}}, {{hFFDF, 4}, {hFFD1, 0x4D}},
               ground(false)),
            at("state 4, an even frame off the fourth: three to -X, no drop", kSpawner, {{hFFDF, 4}, {hFFF0, 2}},
               {{hFFDF, 4}, {hFFD1, 0x4D}, {hFFD4, 0x80}}, ground(false)),
            at("state 3, odd frame: the drop on the curve, still falling", kSpawner,
               {{hFFDF, 3}, {hFFF0, 1}, {hFFE0, 0x0C}},
               {{hFFDF, 3}, {hFFD1, 0x50}, {hFFD4, (u16)(0x80 + kProfile[0x0C])}, {hFFE0, 0x0D}}, ground(false)),
            at("the curve's end: the last step again", kSpawner, {{hFFDF, 4}, {hFFF0, 1}, {hFFE0, 0x15}},
               {{hFFDF, 4}, {hFFD4, (u16)(0x80 + kProfile[0x15])}, {hFFE0, 0x15}}, ground(false)),
            at("landing from state 3: walking to +X again, the curve's index kept", kSpawner,
               {{hFFDF, 3}, {hFFF0, 1}, {hFFE0, 0}}, {{hFFDF, 1}, {hFFD4, (u16)(0x80 + kProfile[0])}, {hFFE0, 1}}),
            at("landing from state 4", kSpawner, {{hFFDF, 4}, {hFFF0, 1}, {hFFE0, 2}}, {{hFFDF, 2}, {hFFE0, 3}}),
        });
}

// A parent status of 2 keeps the companion, while 0 or 1 removes it. When following, its Y is
// 0x0190 + 0x14 = 0x01A4. Its walk cycle runs on the even frame and wraps there, hFFEA from 3 to 0
// and hFFDB from 0x5C back to 0x5A.
TEST(Companion, FollowsUntilTheParentIsGone)
{
    const std::vector<RigVal> cleared = {{hFFD0, 0}, {hFFD1, 0}, {hFFD4, 0}, {hFFD5, 0}, {hFFD6, 0}, {hFFD8, 0}, {hFFDF, 0}};
    // Besides what changes, such as sAF41 going from 5 to 4, this lists values that removal must
    // leave alone: the row sets sAF40 to 3 and sA28D to 0x05, and expects the same back.
    std::vector<RigVal> removed = {{sAF3E, 2}, {sAF26, 0}, {sAF41, 4}, {sAF40, 3}, {sA28D, 0x05}};
    removed.insert(removed.end(), cleared.begin(), cleared.end());
    rig_run_cases(
        late_cart(),
        {
            at("set-up: state 1, nothing else", kCompanion, {{hFFDF, 0}, {hFFE2, 0x33}, {hFFDB, 0x5A}},
               {{hFFDF, 1}, {hFFE2, 0x33}, {hFFDB, 0x5A}, {hFFD1, 0x50}}),
            at("following: 0x14 below the parent, the walk cycle on even frames", kCompanion,
               {{hFFDF, 1}, {hFFD5, 0x37}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFD8, 2}, {hFFF0, 2}, {hFFEA, 3}, {hFFDB, 0x5C}},
               {{hFFD0, 0x02}, {hFFD1, 0x34}, {hFFD3, 0x01}, {hFFD4, 0xA4}, {hFFEA, 0}, {hFFDB, 0x5A}, {sAF07, 0},
                {hFFD8, 2}, {hFFD5, 0x37}},
               parent(2)),
            at("no walk cycle on odd frames", kCompanion,
               {{hFFDF, 1}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFD8, 2}, {hFFF0, 1}, {hFFEA, 3}, {hFFDB, 0x5C}},
               {{hFFEA, 3}, {hFFDB, 0x5C}, {hFFD4, 0xA4}}, parent(2)),
            at("the parent's slot free: removed for good in the same run", kCompanion,
               {{hFFDF, 1}, {hFFD5, 0x37}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFD8, 2}, {hFFF0, 1}, {sAF41, 5}, {sAF40, 3},
                {sAF26, 0}, {hFFD2, 0x10}, {sA28D, 0x05}},
               removed, parent(0)),
            at("not created but listed: its level-list byte left alone on leaving", kCompanion,
               {{hFFDF, 1}, {hFFD6, 0xAB}, {hFFD7, 0x20}, {hFFD8, 2}, {hFFF0, 1}, {sAF41, 5}, {sAF26, 0},
                {hFFD2, 0x20}},
               {{0xAB20, 0x55}, {hFFD8, 0}, {sAF3E, 2}, {sAF41, 4}, {sAF26, 0}},
               [](GBContext* m) {
                   // Here the parent address, 0xAB20, points into the level list. The ninth byte,
                   // 0, is read as the parent's status and brings on the removal; the first, 0x55,
                   // must survive it.
                   object_flat_terrain(m, 8);
                   const u8 entry[9] = {0x55, 0x34, 0x00, 0x01, 0x90, 0x44, 0x00, 0x00, 0x00};
                   for (u16 i = 0; i < 9; i++)
                       rig_poke(m, (u16)(0xAB20 + i), entry[i]);
               }),
            at("the parent only loaded (status 1): removed too", kCompanion,
               {{hFFDF, 1}, {hFFD6, 0xAD}, {hFFD7, 0x20}, {hFFD8, 2}, {hFFF0, 1}, {sAF41, 5}},
               {{hFFD0, 0}, {hFFD8, 0}, {sAF3E, 2}, {sAF41, 4}}, parent(1)),
        });
}

} // namespace
