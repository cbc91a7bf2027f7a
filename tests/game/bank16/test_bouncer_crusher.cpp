// The diagonal bouncer (kind 0x64) and its stunned form (0x65), the crusher of the later levels
// (0x66) and the crumbling block (0x67).
#include "tests/game/bank16/late_kinds.h"

namespace {

// Open terrain or ground from row 8 of every 16 (the object's Y 0x0180 lies in its top pixels),
// then solid blocks (wall and ceiling; the ground probe takes them as ground too) given as
// offsets from the object at X 0x0150, Y 0x0180.
RigSetup terrain(bool ground, std::vector<std::pair<int, int>> blocks = {})
{
    return [=](GBContext* m) {
        // Row 0xFF lies past the last of the 16 rows, which leaves the terrain open.
        object_flat_terrain(m, ground ? 8 : 0xFF);
        // Blocks go in after the fill, which would otherwise cover them. Their base is fixed at
        // 0x0150, 0x0180 and does not follow a case that moves the object: one at Y 0x018C has to
        // put the difference into the offset, as 0x0C - 0x12 does for the point 0x12 above it
        // (0x017A).
        for (const auto& b : blocks)
            object_block(m, (u16)(0x0150 + b.first), (u16)(0x0180 + b.second), kWallBlock);
    };
}

// Blocks are 16 pixels wide and high, so the left wall's point 0x0149, 0x0175 lies in column 0x14,
// row 0x17. The right wall's X 0x0157 is still in the object's own column 0x15, a row above it,
// and the block above (Y 0x016E) lies in row 0x16, clear of both walls.
const std::pair<int, int> kLeftWall = {-7, -0x0B}, kRightWall = {7, -0x0B}, kBlockAbove = {0, -0x12};

RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
           RigSetup setup = terrain(false), std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup, check};
}

// ---- the diagonal bouncer --------------------------------------------------------------------------------

constexpr u16 kBouncer = 0x6B79, kStunned = 0x6C01;

// The set-up run picks the way down by the player's X, +X giving state 2 and a level player state
// 1, and copies the state to hFFEF, from which the stunned form later restores it. Nothing moves
// yet, but the frame cycle already runs: hFFEA wraps from 3 to 0 and the shape goes back by 2,
// from 0x60 to 0x5E.
TEST(DiagonalBouncer, SetUp)
{
    rig_run_cases(late_cart(),
                  {
                      at("the player to +X: down and to +X, the state kept", kBouncer,
                         {{hFFDF, 0}, {hFFF0, 2}, {hFFEA, 3}, {hFFDB, 0x60}},
                         {{hFFDF, 2},
                          {hFFEF, 2},
                          {hFFDD, 0x20},
                          {hFFE2, 0x4A},
                          {hFFEA, 0},
                          {hFFDB, 0x5E},
                          {hFFD1, 0x50},
                          {hFFD4, 0x80}}),
                      at("the player level with it: state 1", kBouncer,
                         {{hFFDF, 0}, {hFFF0, 1}, {RIG_WORD | sAF30, 0x0150}}, {{hFFDF, 1}, {hFFEF, 1}, {hFFDD, 0}}),
                  });
}

// States 1 and 2 go down, 3 and 4 up; odd ones go to -X, even ones to +X. Height is dealt with
// first, then the step across, and a blocked axis turns without moving while the other still takes
// its 2 pixels. In a corner both turns fall in one run: state 1 becomes 3 at the ground, then 4 at
// the wall. hFFEF has to follow hFFDF through the turns, or the stunned form would come back with
// an old direction.
TEST(DiagonalBouncer, StepsAndTurns)
{
    // The ground turns the bouncer at Y 0x80 but not at 0x86, where it goes on to 0x88. The ground
    // is looked for in the object's own column 0x15, so a block at X 0x0160, in column 0x16, does
    // not stop it.
    rig_run_cases(late_cart(),
                  {
                      at("state 1 free: down and to -X", kBouncer, {{hFFDF, 1}, {hFFEF, 1}, {hFFF0, 1}},
                         {{hFFDF, 1}, {hFFEF, 1}, {hFFD4, 0x82}, {hFFD1, 0x4E}}),
                      at("state 1 free, ground only in the next column to +X: down and to -X", kBouncer,
                         {{hFFDF, 1}, {hFFEF, 1}, {hFFF0, 1}}, {{hFFDF, 1}, {hFFEF, 1}, {hFFD4, 0x82}, {hFFD1, 0x4E}},
                         terrain(false, {{0x10, 0}})),
                      at("state 2 free: down and to +X", kBouncer, {{hFFDF, 2}, {hFFF0, 1}},
                         {{hFFDF, 2}, {hFFD4, 0x82}, {hFFD1, 0x52}}),
                      at("state 3 free: up and to -X", kBouncer, {{hFFDF, 3}, {hFFF0, 1}},
                         {{hFFDF, 3}, {hFFD4, 0x7E}, {hFFD1, 0x4E}}),
                      at("state 4 free: up and to +X", kBouncer, {{hFFDF, 4}, {hFFF0, 1}},
                         {{hFFDF, 4}, {hFFD4, 0x7E}, {hFFD1, 0x52}}),
                      at("state 1 at the ground: up next, the step across still made", kBouncer,
                         {{hFFDF, 1}, {hFFEF, 1}, {hFFF0, 1}}, {{hFFDF, 3}, {hFFEF, 3}, {hFFD4, 0x80}, {hFFD1, 0x4E}},
                         terrain(true)),
                      at("state 2 at the ground", kBouncer, {{hFFDF, 2}, {hFFF0, 1}},
                         {{hFFDF, 4}, {hFFEF, 4}, {hFFD1, 0x52}}, terrain(true)),
                      at("between block rows the ground is not seen", kBouncer, {{hFFDF, 1}, {hFFD4, 0x86}, {hFFF0, 1}},
                         {{hFFDF, 1}, {hFFD4, 0x88}}, terrain(true)),
                      at("ground a block row below is not seen either", kBouncer, {{hFFDF, 1}, {hFFF0, 1}},
                         {{hFFDF, 1}, {hFFD4, 0x82}}, [](GBContext* m) { object_flat_terrain(m, 9); }),
                      // The step up to Y 0x0188 first; the wall probe then looks 0x0B and 5 pixels up.
                      at("state 4 at a block 0x0B pixels up to +X: to -X", kBouncer,
                         {{hFFDF, 4}, {hFFF0, 1}, {hFFD1, 0x5A}, {hFFD4, 0x8A}},
                         {{hFFDF, 3}, {hFFEF, 3}, {hFFD1, 0x5A}, {hFFD4, 0x88}},
                         [](GBContext* m) {
                             object_flat_terrain(m, 0xFF);
                             // This point is 0x0161, 0x017D: column 0x16, row 0x17. From Y 0x0188
                             // the probe 5 pixels up looks at 0x0183, in row 0x18, and misses the
                             // block, so the turn can come only from the probe 0x0B up. X 0x015A
                             // brings X + 7 into the next column.
                             object_block(m, 0x015A + 7, 0x0188 - 0x0B, kWallBlock);
                         }),
                      at("state 1 in a corner: both ways in one run", kBouncer, {{hFFDF, 1}, {hFFF0, 1}},
                         {{hFFDF, 4}, {hFFEF, 4}, {hFFD4, 0x80}, {hFFD1, 0x50}}, terrain(true, {kLeftWall})),
                      at("state 2 at a wall to +X: to -X", kBouncer, {{hFFDF, 2}, {hFFF0, 1}},
                         {{hFFDF, 1}, {hFFEF, 1}, {hFFD4, 0x82}, {hFFD1, 0x50}}, terrain(false, {kRightWall})),
                      at("state 3 at a wall to -X: to +X", kBouncer, {{hFFDF, 3}, {hFFF0, 1}},
                         {{hFFDF, 4}, {hFFEF, 4}, {hFFD4, 0x7E}}, terrain(false, {kLeftWall})),
                      at("state 3 under a block: down next", kBouncer, {{hFFDF, 3}, {hFFF0, 1}},
                         {{hFFDF, 1}, {hFFEF, 1}, {hFFD4, 0x80}, {hFFD1, 0x4E}}, terrain(false, {kBlockAbove})),
                      at("state 4 in the upper corner", kBouncer, {{hFFDF, 4}, {hFFF0, 1}},
                         {{hFFDF, 1}, {hFFEF, 1}, {hFFD1, 0x50}}, terrain(false, {kBlockAbove, kRightWall})),
                      at("the frame cycle on even frames", kBouncer,
                         {{hFFDF, 1}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x60}}, {{hFFEA, 1}, {hFFDB, 0x61}}),
                  });
}

// The stun lasts 0x38 (56) runs after the set-up, and the run that brings hFFEC from 1 to 0 also
// decides the outcome by the lowest bit of sA2E4. If it is clear, the object turns back into kind
// 0x64 in the state kept in hFFEF; if set, the object is removed and sA2E0 goes down by one, but
// not below 0.
TEST(StunnedBouncer, CountsDownThenReturnsOrGoes)
{
    // The facing stays 0x20 (+X) although state 3 moves to -X: it is carried over, not worked out
    // from the state.
    const std::vector<RigVal> revived = {{hFFD5, 0x64}, {hFFDB, object_default_shape(0x64)},
                                         {hFFDD, 0x20}, {hFFDF, 3},
                                         {hFFE2, 0x49}, {hFFEF, 3},
                                         {hFFEC, 0},    {sAF3E, 1}};
    // 0xFE sets every bit but the lowest and still revives, which pins the choice to bit 0. In the
    // hard mode the byte at 0xAB08, the address held in hFFD6 and hFFD7, has to keep its 0x77.
    rig_run_cases(late_cart(),
                  {
                      at("set-up: 0x38 runs", kStunned, {{hFFDF, 0}, {hFFEC, 3}}, {{hFFDF, 1}, {hFFEC, 0x38}}),
                      at("counting", kStunned, {{hFFDF, 1}, {hFFEC, 0x38}}, {{hFFDF, 1}, {hFFEC, 0x37}}),
                      at("the count's end: the bouncer again in its saved state, facing kept", kStunned,
                         {{sAF06, 1},
                          {hFFD5, 0x65},
                          {hFFD6, 0xAB},
                          {hFFD7, 0x08},
                          {hFFDF, 1},
                          {hFFEC, 1},
                          {hFFEF, 3},
                          {hFFDD, 0x20},
                          {sA2E4, 0xFE},
                          {sAF3E, 0}},
                         revived),
                      at("in the hard mode: gone for good, one less in the count", kStunned,
                         {{hFFD5, 0x65},
                          {hFFD6, 0xAB},
                          {hFFD7, 0x08},
                          {hFFD8, 2},
                          {hFFDF, 1},
                          {hFFEC, 1},
                          {sA2E4, 1},
                          {sA2E0, 3},
                          {sAF41, 5},
                          {sAF26, 0},
                          {0xAB08, 0x77},
                          {sA28D, 0x05}},
                         {{sA2E0, 2},
                          {hFFD5, 0},
                          {hFFD8, 0},
                          {hFFDF, 0},
                          {hFFD1, 0},
                          {sAF26, 0},
                          {sAF3E, 2},
                          {sAF41, 4},
                          {0xAB08, 0x77},
                          {sA28D, 0x05}}),
                      at("the count at 0 stays 0", kStunned,
                         {{hFFD8, 2}, {hFFDF, 1}, {hFFEC, 1}, {sA2E4, 1}, {sA2E0, 0}}, {{sA2E0, 0}, {hFFD8, 0}}),
                  });
}

// ---- the crusher of the later levels ------------------------------------------------------------------------

constexpr u16 kCrusher = 0x6C3C, kCrumbling = 0x6C7D;

// The crusher goes round from hanging (3) to dropping (1), rising (2) and back to hanging. The run
// that sees the player near only changes the state: Y is still 0x80 and the curve still at 0.
// While dropping, the ground is tested before the step, so a drop that starts on ground lands
// without moving.
TEST(LaterCrusher, HangsDropsRises)
{
    // The player's X brackets the limit: 0x0180 is 0x30 from the object and too far, 0x017F and
    // 0x0121 are 0x2F away on either side. The ceiling cases need Y 0x018C, since from 0x0180 the
    // points 0x12 and 0x20 above (0x016E and 0x0160) would share row 0x16; from 0x018C they are
    // 0x017A and 0x016C, in rows 0x17 and 0x16.
    rig_run_cases(
        late_cart(),
        {
            at("set-up: hanging", kCrusher, {{hFFDF, 0}}, {{hFFDF, 3}, {hFFDE, 0x10}, {hFFE2, 0x48}}),
            at("set-up with the player near: hanging until the next run", kCrusher,
               {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0150}}, {{hFFDF, 3}}),
            at("the player 0x30 away: hanging", kCrusher, {{hFFDF, 3}, {RIG_WORD | sAF30, 0x0180}}, {{hFFDF, 3}}),
            at("0x2F to +X: drops from the next run on", kCrusher, {{hFFDF, 3}, {RIG_WORD | sAF30, 0x017F}, {hFFE0, 0}},
               {{hFFDF, 1}, {hFFD4, 0x80}, {hFFE0, 0}}),
            at("0x2F to -X: drops", kCrusher, {{hFFDF, 3}, {RIG_WORD | sAF30, 0x0121}}, {{hFFDF, 1}}),
            at("dropping: a pixel more than the curve, the frames cycling", kCrusher,
               {{hFFDF, 1}, {hFFE0, 5}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x70}},
               {{hFFDF, 1}, {hFFE0, 6}, {hFFD4, (u16)(0x80 + kProfile[5] + 1)}, {hFFEA, 1}, {hFFDB, 0x71}}),
            at("dropping: the third frame back to the first", kCrusher,
               {{hFFDF, 1}, {hFFE0, 5}, {hFFF0, 4}, {hFFEA, 2}, {hFFDB, 0x72}}, {{hFFEA, 0}, {hFFDB, 0x70}}),
            at("dropping on an odd frame: the frame kept", kCrusher,
               {{hFFDF, 1}, {hFFE0, 5}, {hFFF0, 3}, {hFFEA, 1}, {hFFDB, 0x71}}, {{hFFEA, 1}, {hFFDB, 0x71}}),
            at("starting its drop on ground: lands at once, the thud", kCrusher,
               {{hFFDF, 1}, {hFFE0, 0}, {hFFF0, 1}, {sA470, 0}}, {{hFFDF, 2}, {hFFE0, 0}, {sA470, 0x0A}, {hFFD4, 0x80}},
               terrain(true)),
            at("the landing resets the curve", kCrusher, {{hFFDF, 1}, {hFFE0, 9}, {hFFF0, 1}}, {{hFFDF, 2}, {hFFE0, 0}},
               terrain(true)),
            // At Y 0x018C the points 0x12 and 0x20 above lie in different block rows.
            at("rising a pixel while 0x20 above is free (a block 0x12 above does not stop it)", kCrusher,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFD4, 0x8C}}, {{hFFDF, 2}, {hFFD4, 0x8B}},
               terrain(false, {{0, 0x0C - 0x12}})),
            at("the ceiling 0x20 above: hanging again", kCrusher, {{hFFDF, 2}, {hFFF0, 1}, {hFFD4, 0x8C}},
               {{hFFDF, 3}, {hFFD4, 0x8C}}, terrain(false, {{0, 0x0C - 0x20}})),
            at("rising on an even frame: the frames cycle on", kCrusher,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFD4, 0x8C}, {hFFEA, 1}, {hFFDB, 0x71}},
               {{hFFDF, 2}, {hFFD4, 0x8B}, {hFFEA, 2}, {hFFDB, 0x72}}),
            at("rising on an odd frame: the frame kept", kCrusher,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFD4, 0x8C}, {hFFEA, 1}, {hFFDB, 0x71}},
               {{hFFD4, 0x8B}, {hFFEA, 1}, {hFFDB, 0x71}}),
            at("at the ceiling the frame still cycles", kCrusher,
               {{hFFDF, 2}, {hFFF0, 0}, {hFFD4, 0x8C}, {hFFEA, 0}, {hFFDB, 0x70}},
               {{hFFDF, 3}, {hFFEA, 1}, {hFFDB, 0x71}}, terrain(false, {{0, 0x0C - 0x20}})),
        });
}

// ---- the crumbling block -------------------------------------------------------------------------------

// The breaking states are routines of their own: the dispatch into them is watched.
class CrumblingBlock : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        // 0x6CB4 is the routine of state 2 and 0x6CCF that of state 3; the base set-up comes
        // first, so the watches go onto a rig that is ready.
        rig_watch(0x6CB4);
        rig_watch(0x6CCF);
    }
};

// Set-up replaces the shape with 0xE0 when the lowest bit of sA2E4 is set and keeps it otherwise.
// In state 1 an even frame steps the shape from 0xCA to 0xCB, and 0x08 in hFFE7 moves on to state
// 2, or to 3 in the hard mode. Both can happen in one run: on frame 8 the shape becomes 0xE1 and
// the state 3.
TEST_F(CrumblingBlock, FlickersUntilRidden)
{
    // The whole list is compared, in order, so an extra call to a watched routine fails as much as
    // a missing one. It is copied into the returned function, which runs after this helper has
    // ended.
    auto reached = [](std::vector<u16> calls) { return [=](GBContext* m) { EXPECT_EQ(rig_call_addrs(m), calls); }; };
    rig_run_cases(
        late_cart(),
        {
            at("set-up", kCrumbling, {{hFFDF, 0}, {hFFDB, 0xCA}, {sA2E4, 0}},
               {{hFFDF, 1}, {hFFE2, 0x20}, {hFFDB, 0xCA}}),
            at("set-up in the hard mode: its own frames", kCrumbling, {{hFFDF, 0}, {hFFDB, 0xCA}, {sA2E4, 3}},
               {{hFFDF, 1}, {hFFDB, 0xE0}}),
            at("set-up: only the mode bit counts", kCrumbling, {{hFFDF, 0}, {hFFDB, 0xCA}, {sA2E4, 0xFE}},
               {{hFFDF, 1}, {hFFDB, 0xCA}}),
            at("flickering on even frames", kCrumbling, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0xCA}, {hFFE7, 0}},
               {{hFFDF, 1}, {hFFDB, 0xCB}}),
            at("not on odd ones", kCrumbling, {{hFFDF, 1}, {hFFF0, 3}, {hFFDB, 0xCA}}, {{hFFDF, 1}, {hFFDB, 0xCA}}),
            at("ridden: breaking", kCrumbling, {{hFFDF, 1}, {hFFF0, 3}, {hFFE7, 0x08}, {sA2E4, 0xFE}}, {{hFFDF, 2}},
               reached({})),
            at("ridden in the hard mode: its breaking", kCrumbling, {{hFFDF, 1}, {hFFF0, 3}, {hFFE7, 0x08}, {sA2E4, 1}},
               {{hFFDF, 3}}),
            at("ridden on an eighth frame: only the flicker, the breaking frames from the next run", kCrumbling,
               {{hFFDF, 1}, {hFFF0, 8}, {hFFE7, 0x08}, {sA2E4, 1}, {hFFDB, 0xE0}}, {{hFFDF, 3}, {hFFDB, 0xE1}}),
            at("breaking: state 2's routine", kCrumbling, {{hFFDF, 2}}, {}, terrain(false), reached({0x6CB4})),
            at("the hard mode's: state 3's", kCrumbling, {{hFFDF, 3}}, {}, terrain(false), reached({0x6CCF})),
        });
}

} // namespace
