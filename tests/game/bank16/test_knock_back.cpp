// The knock-back hop: the turn away from the player, the rise along 16:74A4 and the fall along
// 16:7488 one pixel a step sideways, bounces off walls, and the two ways of landing.
#include "tests/game/bank16/object_rig.h"

namespace {

constexpr u16 kHop = 0x4101;
// With the fall's curve at 16:7488 this is 0x1C. Both curves are read through the one array, so
// kProfile has to cover 0x1C + 14 for the last of the 15 rise steps.
constexpr u16 kRise = 0x74A4 - kProfileAt; // the rise reads the profile from this index on

// Pixels upwards for rise step `i`, 0 to 14, as a positive number; callers negate or subtract it.
u8 rise(int i) { return kProfile[kRise + i]; }

// The first run only picks a direction. State 1 moves to +X and 2 to -X, the reverse of the
// numbering the walkers in test_hoppers_flyers.cpp use.
TEST(KnockBack, TurnsAwayFromThePlayer)
{
    // The object stands at X 0x0150. `facing_before` differs from the expected facing in each row
    // but none depends on it, so a facing left unwritten would fail.
    auto row = [](const char* name, u16 player_x, u8 facing_before, u8 state, u8 facing) {
        return RigCase{
            name,
            kHop,
            in_bank16({{hFFEB, 1}, {hFFD0, 0x01}, {hFFD1, 0x50}, {hFFDD, facing_before}, {RIG_WORD | sAF30, player_x}}),
            {{hFFDF, state}, {hFFDD, facing}, {hFFE0, 0}, {hFFEB, 1}}};
    };
    // For player X 0x0200 the low bytes alone (0x00 against 0x50) would put the player to -X; the
    // full compare puts it to +X and gives state 2.
    rig_run_cases(object_cart(), {
                                     row("player to +X: moves to -X, facing -X", 0x0151, 0x20, 2, 0x00),
                                     row("player to -X: moves to +X, facing +X", 0x014F, 0x00, 1, 0x20),
                                     row("level with the player: to +X", 0x0150, 0x00, 1, 0x20),
                                     row("the high bytes decide", 0x0200, 0x00, 2, 0x00),
                                     row("other attribute bits are replaced", 0x0100, 0x40, 1, 0x20),
                                 });
}

// A wall swaps state 1 with 2 and 3 with 4 in the run that meets it. The sideways pixel, the
// vertical step and the index still go ahead in that run, so the height of the hop is the same
// with or without a bounce.
TEST(KnockBack, WallsTurnTheHopWithoutLosingItsHeight)
{
    const u16 x = 0x0140;
    // The column 7 pixels beyond the step holds a wall; or only the block at head height (0x0B
    // up), one row above the block the wall probe's lower points (8 and 5 up) look at.
    auto row = [&](const char* name, u8 state, u8 step, int dx, u8 state_after, int dy, u8 step_after,
                   bool head_only = false) {
        // At Y 0x0168 the head point is at 0x015D, while the lower points 0x0160 and 0x0163 lie in
        // the next block row and see nothing. At 0x0170 all three points share one row, which
        // could not single out the head point.
        const u16 y = head_only ? 0x0168 : 0x0170;
        const u16 nx = (u16)(x + dx);
        // Measured from X after the step: moving to +X from 0x0140 gives 0x0141 + 7 = 0x0148, to
        // -X 0x013F - 7 = 0x0138.
        const u16 wall = (u16)(dx > 0 ? nx + 7 : nx - 7);
        return RigCase{
            name,
            kHop,
            in_bank16({{hFFEB, 1},
                       {hFFDF, state},
                       {hFFE0, step},
                       {hFFD0, x >> 8},
                       {hFFD1, x & 0xFF},
                       {hFFD3, (u16)(y >> 8)},
                       {hFFD4, (u16)(y & 0xFF)}}),
            {{hFFDF, state_after}, {hFFD1, (u16)(nx & 0xFF)}, {hFFE0, step_after}, {hFFD4, (u16)((y + dy) & 0xFF)}},
            0,
            [wall, y, head_only](GBContext* m) {
                // Without ground the falling rows can't land, so a changed state can only come
                // from the wall.
                object_flat_terrain(m, 0xFF); // no ground anywhere
                if (head_only)
                    object_block(m, wall, (u16)(y - 0x0B), kWallBlock);
                else
                    object_wall(m, wall, y);
            }};
    };
    rig_run_cases(object_cart(), {
                                     row("rising to +X", 1, 5, +1, 2, -rise(5), 6),
                                     row("rising to -X", 2, 5, -1, 1, -rise(5), 6),
                                     row("falling to +X", 3, 4, +1, 4, kProfile[4], 5),
                                     row("falling to -X", 4, 4, -1, 3, kProfile[4], 5),
                                     row("a block at head height rising to +X", 1, 5, +1, 2, -rise(5), 6, true),
                                     row("a block at head height falling to -X", 4, 4, -1, 3, kProfile[4], 5, true),
                                 });
}

// Index 14 is the last rise step: it still moves the object, then adds 2 to the state, keeping the
// direction (2 to 4), and restarts the index for the fall. Index 0x15 is the fall's limit and
// repeats from there on.
TEST(KnockBack, TheTopOfTheRiseAndTheFastestFall)
{
    const RigSetup open_air = [](GBContext* m) { object_flat_terrain(m, 0xFF); };
    rig_run_cases(object_cart(), {
                                     {"the 15th rise step: falling from the curve's start",
                                      kHop,
                                      in_bank16({{hFFEB, 1}, {hFFDF, 2}, {hFFE0, 14}, {hFFD3, 0x01}, {hFFD4, 0x60}}),
                                      {{hFFDF, 4}, {hFFE0, 0}, {hFFD4, (u16)(0x60 - rise(14))}},
                                      0,
                                      open_air},
                                     {"one step short of the top",
                                      kHop,
                                      in_bank16({{hFFEB, 1}, {hFFDF, 1}, {hFFE0, 13}, {hFFD3, 0x01}, {hFFD4, 0x60}}),
                                      {{hFFDF, 1}, {hFFE0, 14}, {hFFD4, (u16)(0x60 - rise(13))}},
                                      0,
                                      open_air},
                                     {"the fall keeps its last speed",
                                      kHop,
                                      in_bank16({{hFFEB, 1}, {hFFDF, 3}, {hFFE0, 0x15}, {hFFD3, 0x01}, {hFFD4, 0x40}}),
                                      {{hFFDF, 3}, {hFFE0, 0x15}, {hFFD4, (u16)(0x40 + kProfile[0x15])}},
                                      0,
                                      open_air},
                                 });
}

// Landing: ground from block row 8 (Y 0x180); the probe finds it only in the top four pixels.
TEST(KnockBack, Landing)
{
    // Each row starts at fall index 0, so Y after the run is `y + kProfile[0]`. The hop's state is
    // 3 throughout, also in the row facing -X, which shows that mode 2 chooses the walking state
    // by facing and not by the hop's direction.
    auto row = [](const char* name, u8 mode, u8 facing, u16 y, std::vector<RigVal> expect) {
        return RigCase{name,
                       kHop,
                       in_bank16({{hFFEB, mode},
                                  {hFFDF, 3},
                                  {hFFE0, 0},
                                  {hFFDD, facing},
                                  {hFFE2, 0x4D},
                                  {hFFD5, 0x01},
                                  {hFFD0, 0x01},
                                  {hFFD1, 0x40},
                                  {hFFD3, (u16)(y >> 8)},
                                  {hFFD4, (u16)(y & 0xFF)}}),
                       expect,
                       0,
                       [](GBContext* m) { object_flat_terrain(m, 8); }};
    };
    const u16 before = (u16)(0x0180 - kProfile[0]); // one step of the fall above the ground
    // The last row ends its step at 0x0184, the first Y past the four that count (0x0180 to
    // 0x0183), and goes on falling. A landing clears hFFEB in both modes; mode 1 also clears the
    // state and the contact type, while mode 2 resumes walking with them in use.
    rig_run_cases(object_cart(),
                  {
                      row("mode 1: the kind starts again, the same kind", 1, 0x20, before,
                          {{hFFEB, 0}, {hFFDF, 0}, {hFFE2, 0}, {sAF3E, 1}, {hFFD4, 0x80}, {hFFD5, 0x01}}),
                      row("mode 2, facing +X: contact type kept, walking state 3", 2, 0x20, before,
                          {{hFFEB, 0}, {hFFDF, 3}, {hFFE2, 0x4D}, {hFFE0, 0}, {sAF3E, 1}, {hFFDD, 0x20}}),
                      row("mode 2, facing -X: state 2", 2, 0x00, before, {{hFFEB, 0}, {hFFDF, 2}, {hFFE2, 0x4D}}),
                      row("still above the ground", 1, 0x20, (u16)(0x0170 - kProfile[0]),
                          {{hFFEB, 1}, {hFFDF, 3}, {hFFE0, 1}, {sAF3E, 0}}),
                      row("inside the ground row but below its top four pixels", 1, 0x20, (u16)(0x0184 - kProfile[0]),
                          {{hFFEB, 1}, {hFFDF, 3}, {sAF3E, 0}}),
                  });
}

// A whole hop over flat ground (from block row 8), the player to the -X side.
TEST(KnockBack, AWholeHop)
{
    struct Run {
        u8 state;
        u16 x, y;
    };
    // Filled inside the sequence callback, which clears it first, so a repeated call for another
    // mode does not add to the earlier runs.
    std::vector<Run> runs;
    GBContext* ctx = object_sequence(
        object_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            // A non-zero hFFEB starts the hop and also keeps the loop below going; with 0 there
            // would be no call at all.
            rig_poke(m, hFFEB, 1);
            object_set_x(m, 0x0140);
            object_set_y(m, 0x0180);
            object_set_player(m, 0x0100, 0x0180);
        },
        [&](GBContext* m, RigMode mode) {
            runs.clear();
            // Landing clears hFFEB and ends the loop. The limit of 60, about twice the 29 runs
            // expected, stops a hop that never lands.
            for (int i = 0; i < 60 && rig_peek(m, hFFEB); i++) {
                object_call(m, kHop, mode);
                runs.push_back({rig_peek(m, hFFDF), object_x(m), object_y(m)});
            }
        });
    // This has to be an ASSERT, since the indexes below reach runs[28]: runs[0] is the set-up, 1
    // to 15 the rise and 16 to 28 the fall.
    ASSERT_EQ(runs.size(), 1u + 15 + 13) << "the set-up run, 15 rising and 13 falling steps";
    EXPECT_EQ(runs[0].state, 1);
    EXPECT_EQ(runs[0].x, 0x0140) << "the set-up does not move";
    u16 y = 0x0180;
    for (int i = 0; i < 15; i++) {
        y = (u16)(y - rise(i));
        EXPECT_EQ(runs[1 + i].y, y) << "rise step " << i;
        EXPECT_EQ(runs[1 + i].x, 0x0141 + i);
    }
    EXPECT_EQ(runs[15].state, 3) << "the top: falling to +X";
    for (int i = 0; i < 13; i++) {
        y = (u16)(y + kProfile[i]);
        EXPECT_EQ(runs[16 + i].y, y) << "fall step " << i;
    }
    // The two curves don't cancel out: the hop lands one pixel below its start, still within the
    // four pixels where ground is found, and Y is not pulled back to 0x0180.
    EXPECT_EQ(y, 0x0181);
    // One pixel for each of the 15 + 13 moving runs.
    EXPECT_EQ(runs.back().x, 0x0140 + 28);
    EXPECT_EQ(runs.back().state, 0) << "landed: the kind starts again";
    EXPECT_EQ(rig_peek(ctx, hFFEB), 0);
    rig_destroy(ctx);
}

} // namespace
