// The two walking machines: the edge walker, which walks off ledges and falls, and the
// ledge-turning walker, which turns at ledges; their kind routines' set-ups and animation.
#include "tests/game/bank16/object_rig.h"

namespace {

// The edge walker's cases enter bank 16 at these addresses: the kind routine, entered in state 0
// for its set-up, and the state machine, entered directly in states 1 to 4. The third walker has
// its own state numbers.
constexpr u16 kEdgeMachine = 0x4215, kEdgeKind = 0x4201, kWaitingWalker = 0x4712;
// The two walk entries are called directly in states 1 and 2. The cases that enter through the
// kind routine also cover its drop, its animation and the choice of the walk by state.
constexpr u16 kLedgeKind = 0x42D1, kLedgeWalkLeft = 0x42FB, kLedgeWalkRight = 0x431A;

// An object at X 0x0150, Y 0x0180 on ground from block row 8; the player far to the +X side.
std::vector<RigVal> walker(std::vector<RigVal> more)
{
    // Position bytes go high byte first: hFFD0/hFFD1 hold X, hFFD3/hFFD4 hold Y. The player's X is
    // a word at sAF30. At 0x0300 it lies beyond 0x0150, so a set-up that faces the player chooses
    // state 2 and hFFDD 0x20.
    std::vector<RigVal> set =
        in_bank16({{hFFD0, 0x01}, {hFFD1, 0x50}, {hFFD3, 0x01}, {hFFD4, 0x80}, {RIG_WORD | sAF30, 0x0300}});
    // The case's own values go in last, so that they replace a default for the same address:
    // {hFFD1, 0x5C} moves the start to X 0x015C. Inserting them in front would let the defaults
    // win.
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// The terrain of a case: ground from row 8 (none when `ground` is false) and a wall in the column
// 7 pixels beyond the next step to the given side (0: none).
RigSetup terrain(bool ground, int wall_side = 0)
{
    // The lambda keeps its own copy of both arguments, as it runs long after terrain() has
    // returned. It reads the walker's position from the context, so the case's X and Y must
    // already be set when it runs.
    return [=](GBContext* m) {
        object_flat_terrain(m, ground ? 8 : 0xFF);
        if (wall_side) {
            // The offset is one step plus 7 pixels, so 8 to the given side. From X 0x0150 a wall
            // to -X is placed at 0x0148, which is just where a probe 7 ahead looks after a step to
            // 0x014F.
            object_wall(m, (u16)(object_x(m) + wall_side + 7 * wall_side), object_y(m));
        }
    };
}

// No ground under the walker's feet (row 8), but ground one row lower: only a probe 16 pixels
// down would find it.
RigSetup ground_a_row_lower()
{
    // The feet at Y 0x0180 are in row 8 and this ground starts at Y 0x0190. Row 8 itself stays
    // open, so a walker that tests the right height must find nothing.
    return [](GBContext* m) { object_flat_terrain(m, 9); };
}

// No ground in the walker's column (X 0x0150), ground from row 8 in the next column to +X.
RigSetup ground_in_the_next_column()
{
    return [](GBContext* m) {
        // Each entry is the first ground row of a column 16 pixels wide, 0xFF for none. X 0x0150
        // falls in entry 5, which is open, and entry 6 covers 0x0160 to 0x016F. A probe placed too
        // far to +X would find that ground.
        object_terrain(m, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    };
}

// No ground, and a single block beside the walker on the side `side` (-1, +1), 7 pixels out,
// at the height 0x0B pixels above its feet: a wall probe that looks at Y - 0x0B and Y - 5 sees
// it when the walker's Y lies 8 to 0x0A pixels into a block row, one that looks at Y - 8 and
// Y - 5 does not.
RigSetup wall_at_head_height(int side)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 0xFF);
        // With Y 0x0188 the block goes at 0x017D, in row 7. A probe at Y - 0x0B hits that row,
        // while Y - 8 (0x0180) and Y - 5 (0x0183) both lie in row 8 and miss. The block must be
        // placed after the flat terrain, which sets up the open map.
        object_block(m, (u16)(object_x(m) + 7 * side), (u16)(object_y(m) - 0x0B), kWallBlock);
    };
}

// Builds one case from the walker's defaults, the values that differ and what memory must hold
// after the run. Only the addresses listed in `expect` are stated, so a case has to name a value
// explicitly to show that it was kept.
RigCase walk(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup)
{
    return RigCase{name, entry, walker(set), expect, 0, setup};
}

TEST(EdgeWalker, KindSetUps)
{
    // hFFDE starts at 0x08, so 0x10 shows that the routine wrote the palette and 0x08 that it left
    // it alone. X must stay at 0x50 and hFFE0 at 3: the set-up takes no step and does not reset
    // the fall curve.
    auto row = [](const char* name, u16 entry, u8 palette, u8 contact, u8 frame) {
        return walk(name, entry, {{hFFDF, 0}, {hFFDE, 0x08}, {hFFDB, 0x20}, {hFFF0, 0}, {hFFE0, 3}},
                    {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDE, palette}, {hFFE2, contact}, {hFFDB, frame}, {hFFD1, 0x50},
                     {hFFE0, 3}},
                    terrain(true));
    };
    // The animation runs on every fourth engine frame (hFFF0 & 3 = 0) only.
    auto idle = [](const char* name, u16 entry) {
        // Frame 2 is even but 2 & 3 is not 0. A routine that animated on every second frame would
        // change hFFDB or hFFEA here and fail.
        return walk(name, entry, {{hFFDF, 0}, {hFFDB, 0x20}, {hFFEA, 0}, {hFFF0, 2}}, {{hFFDB, 0x20}, {hFFEA, 0}},
                    terrain(true));
    };
    // The rows enter in state 0 with the player at X 0x0300 and expect state 2. The last case
    // moves the player to 0x0100, below the walker's 0x0150, and must get state 1 with hFFDD 0.
    rig_run_cases(object_cart(),
                  {
                      idle("16:4201 on an even frame that is no multiple of 4: the frame kept", kEdgeKind),
                      idle("16:5763 likewise", 0x5763),
                      idle("16:5FB9 likewise", 0x5FB9),
                      idle("16:5FCE likewise", 0x5FCE),
                      row("16:4201: frame toggle, palette bit 4, contact type 0x4E", kEdgeKind, 0x10, 0x4E, 0x21),
                      row("16:5763: frame cycle, contact type 0x4D", 0x5763, 0x08, 0x4D, 0x21),
                      row("16:5FB9: frame cycle, palette bit 4, contact type 0x4D", 0x5FB9, 0x10, 0x4D, 0x21),
                      row("16:5FCE: frame cycle, contact type 0x4D", 0x5FCE, 0x08, 0x4D, 0x21),
                      walk("the player to the -X side: state 1 facing -X", 0x5FCE,
                           {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}}, {{hFFDF, 1}, {hFFDD, 0x00}}, terrain(true)),
                  });
}

// In this machine states 1 and 2 walk to -X and +X, 3 and 4 fall to -X and +X. A wall swaps 1 with
// 2 or 3 with 4; losing the ground turns 1 into 3 and 2 into 4; landing goes back without changing
// direction.
TEST(EdgeWalker, Steps)
{
    // Falling cases start with hFFE0 at 6, so the expected drop is this entry of the curve and
    // hFFE0 must then be 7. Reading it from the table ties the expectation to the step number.
    const u8 f = kProfile[6];
    // Walls are tested before anything moves, so a turn leaves X, Y and the curve step as they
    // were. Without a wall, the pixel sideways is taken even on the run that leaves the ground or
    // lands. Going over the edge changes the state but not yet Y, which stays at 0x80 until the
    // next run.
    rig_run_cases(
        object_cart(),
        {
            walk("odd engine frames: no step", kEdgeMachine, {{hFFDF, 1}, {hFFF0, 1}}, {{hFFDF, 1}, {hFFD1, 0x50}},
                 terrain(true)),
            walk("walking to -X", kEdgeMachine, {{hFFDF, 1}, {hFFF0, 2}}, {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFDD, 0}},
                 terrain(true)),
            walk("walking to +X", kEdgeMachine, {{hFFDF, 2}, {hFFF0, 2}}, {{hFFDF, 2}, {hFFD1, 0x51}}, terrain(true)),
            walk("a wall 0x0B ahead to +X is no wall yet (the probe looks 7 ahead)", kEdgeMachine,
                 {{hFFDF, 2}, {hFFF0, 2}, {hFFD1, 0x55}}, {{hFFDF, 2}, {hFFD1, 0x56}}, [](GBContext* m) {
                     object_flat_terrain(m, 8);
                     // From X 0x0155 the step goes to 0x0156 and the probe looks at 0x015D, still
                     // short of the wall's column at 0x0160. A probe reaching 0x0A or more beyond
                     // the step would turn the walker here.
                     object_wall(m, 0x0160, 0x0180);
                 }),
            walk("a wall to -X: turned, no step", kEdgeMachine, {{hFFDF, 1}, {hFFDD, 0x00}},
                 {{hFFDF, 2}, {hFFD1, 0x50}, {hFFDD, 0x20}}, terrain(true, -1)),
            walk("a wall to +X: turned, no step", kEdgeMachine, {{hFFDF, 2}, {hFFDD, 0x20}},
                 {{hFFDF, 1}, {hFFD1, 0x50}, {hFFDD, 0x00}}, terrain(true, +1)),
            walk("a block at head height to -X: turned, no step", kEdgeMachine,
                 {{hFFDF, 1}, {hFFDD, 0x00}, {hFFD4, 0x88}},
                 {{hFFDF, 2}, {hFFD1, 0x50}, {hFFDD, 0x20}}, wall_at_head_height(-1)),
            walk("over the edge to -X: falling that way", kEdgeMachine, {{hFFDF, 1}},
                 {{hFFDF, 3}, {hFFD1, 0x4F}, {hFFD4, 0x80}}, terrain(false)),
            walk("over the edge to +X", kEdgeMachine, {{hFFDF, 2}}, {{hFFDF, 4}, {hFFD1, 0x51}}, terrain(false)),
            walk("falling to -X", kEdgeMachine, {{hFFDF, 3}, {hFFE0, 6}, {hFFD4, 0x60}},
                 {{hFFDF, 3}, {hFFD1, 0x4F}, {hFFD4, (u16)(0x60 + f)}, {hFFE0, 7}}, terrain(false)),
            walk("the fall curve's step 0x12 is not its last", kEdgeMachine, {{hFFDF, 3}, {hFFE0, 0x12}, {hFFD4, 0x60}},
                 {{hFFDF, 3}, {hFFD1, 0x4F}, {hFFD4, (u16)(0x60 + kProfile[0x12])}, {hFFE0, 0x13}}, terrain(false)),
            walk("a block at head height while falling to -X: turned, no step, no fall", kEdgeMachine,
                 {{hFFDF, 3}, {hFFE0, 6}, {hFFD4, 0x68}, {hFFDD, 0x00}},
                 {{hFFDF, 4}, {hFFD1, 0x50}, {hFFD4, 0x68}, {hFFE0, 6}, {hFFDD, 0x20}}, wall_at_head_height(-1)),
            walk("a wall while falling to +X: turned, no step, no fall", kEdgeMachine,
                 {{hFFDF, 4}, {hFFE0, 6}, {hFFD4, 0x60}, {hFFDD, 0x20}},
                 {{hFFDF, 3}, {hFFD1, 0x50}, {hFFD4, 0x60}, {hFFE0, 6}, {hFFDD, 0x00}}, terrain(false, +1)),
            walk("landing keeps the direction and the fall's speed", kEdgeMachine,
                 {{hFFDF, 4}, {hFFE0, 6}, {hFFD4, (u16)(0x80 - f)}},
                 {{hFFDF, 2}, {hFFD1, 0x51}, {hFFD4, 0x80}, {hFFE0, 7}}, terrain(true)),
        });
}

// A walker going to +X over a step down: it walks off, falls and lands going the same way, and
// the fall curve's step stays where the fall left it (a later fall goes on from there).
TEST(EdgeWalker, OffTheLedgeAndDown)
{
    // What is kept after each call: the state, the fall curve's step from hFFE0, and the full
    // 16-bit position.
    struct Run {
        u8 state, step;
        u16 x, y;
    };
    std::vector<Run> runs;
    GBContext* ctx = object_sequence(
        object_cart(),
        [](GBContext* m) {
            // Entries 0 to 5 put the ground at Y 0x0180 and entries 6 to 15 at 0x01A0, so the
            // ledge is at X 0x0160 and the drop is 0x20 pixels.
            object_terrain(m, {8, 8, 8, 8, 8, 8, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
                               0x0A}); // rows 8, then 0x0A from X 0x60
            // Values are set in order, so X 0x5C replaces walker()'s 0x50. Starting four pixels
            // short of the edge gives a few runs on firm ground before the fall, which the search
            // below relies on.
            for (const RigVal& v : walker({{hFFDF, 2}, {hFFD1, 0x5C}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // The callback is given a mode and may be run more than once. Emptying the list first
            // keeps a single pass of 40 records, which the index and size checks below need.
            runs.clear();
            for (int i = 0; i < 40; i++) {
                // Doubling the index gives even frame numbers only. On odd ones the machine takes
                // no step, and the check of one pixel for each run would no longer hold.
                rig_poke(m, hFFF0, (u8)(2 * i));
                object_call(m, kEdgeMachine, mode);
                runs.push_back({rig_peek(m, hFFDF), rig_peek(m, hFFE0), object_x(m), object_y(m)});
            }
        });
    // Off the edge at X 0x60, then falling 0x20 pixels with the curve, then walking on.
    size_t fell = 0, landed = 0;
    // Finds the first run in state 4 and the first later run back in state 2. Index 0 stands for
    // "not found yet", which works because the first run only moves from 0x015C to 0x015D and is
    // still on the ledge.
    for (size_t i = 0; i < runs.size(); i++) {
        if (!fell && runs[i].state == 4)
            fell = i;
        if (fell && !landed && runs[i].state == 2)
            landed = i;
    }
    // These two must stop the test when they fail: the checks below use both indexes, and a
    // missing landing would leave `landed` at 0.
    ASSERT_GT(fell, 0u);
    ASSERT_GT(landed, fell);
    // The ground is looked for after the step: the walker moves from 0x015F to 0x0160 and starts
    // to fall in the same run. With the start at 0x015C that is the fourth run, index 3.
    EXPECT_EQ(runs[fell].x, 0x0160) << "one step past the edge";
    EXPECT_EQ(runs[landed].y, 0x01A0) << "landed on row 0x0A";
    // The run at `fell` changes the state without falling. From the next run up to and including
    // the landing, each uses one curve step, so a count that started at 0 equals the difference of
    // the indexes.
    EXPECT_EQ(runs[landed].step, landed - fell) << "the curve's step is not reset";
    EXPECT_EQ(runs.back().state, 2);
    // With 40 runs the walker ends at 0x015C + 0x28 = 0x0184. A run lost at the edge, in the air
    // or on landing would leave it short.
    EXPECT_EQ(runs.back().x, 0x015C + runs.size()) << "one pixel every run, falling or not";
    rig_destroy(ctx);
}

// Here the states are shifted up by one against the edge machine: 0 waits, 1 rises, 2 and 3 walk
// to -X and +X, 4 and 5 fall to -X and +X.
TEST(EdgeWalker, TheWalkerThatWaitsUnseen)
{
    // While rising, hFFE8 counts the runs and Y goes up a pixel in each. The run that takes the
    // count from 7 to 8 still rises, then clears hFFDC and enters state 3. The state 2 case uses
    // frame 1, on which the edge machine would stand still. State 6 gets the same treatment as
    // waiting.
    rig_run_cases(
        object_cart(),
        {
            walk("waiting: not drawn and finished for the pass, state kept", kWaitingWalker,
                 {{hFFDF, 0}, {hFFE2, 0x4D}, {hFFE8, 5}, {hFFDC, 0x80}},
                 {{hFFDF, 0}, {hFFE2, 0x80}, {hFFE8, 0}, {hFFDC, 0}, {sAF3E, 1}}, terrain(true)),
            walk("rising behind the scenery", kWaitingWalker, {{hFFDF, 1}, {hFFE8, 3}, {hFFDC, 0x80}},
                 {{hFFDF, 1}, {hFFE8, 4}, {hFFD4, 0x7F}, {hFFDC, 0x80}}, terrain(true)),
            walk("risen eight pixels: walking to +X in front", kWaitingWalker, {{hFFDF, 1}, {hFFE8, 7}, {hFFDC, 0x80}},
                 {{hFFDF, 3}, {hFFE8, 8}, {hFFD4, 0x7F}, {hFFDC, 0}}, terrain(true)),
            walk("state 2 is the walker's -X walk, on every engine frame", kWaitingWalker, {{hFFDF, 2}, {hFFF0, 1}},
                 {{hFFDF, 2}, {hFFD1, 0x4F}}, terrain(true)),
            walk("state 3 turns into state 2 at a wall", kWaitingWalker, {{hFFDF, 3}, {hFFDD, 0x20}},
                 {{hFFDF, 2}, {hFFDD, 0x00}, {hFFD1, 0x50}}, terrain(true, +1)),
            walk("state 4 falls to -X", kWaitingWalker, {{hFFDF, 4}, {hFFE0, 0}, {hFFD4, 0x40}},
                 {{hFFDF, 4}, {hFFD1, 0x4F}, {hFFD4, (u16)(0x40 + kProfile[0])}}, terrain(false)),
            walk("state 5 lands into state 3", kWaitingWalker,
                 {{hFFDF, 5}, {hFFE0, 0}, {hFFD4, (u16)(0x80 - kProfile[0])}},
                 {{hFFDF, 3}, {hFFD1, 0x51}, {hFFD4, 0x80}}, terrain(true)),
            walk("any other state waits", kWaitingWalker, {{hFFDF, 6}}, {{hFFDF, 6}, {hFFE2, 0x80}, {sAF3E, 1}},
                 terrain(true)),
        });
}

// State 0 is a drop for these kinds, not just a set-up: it repeats until there is ground under the
// feet and only then chooses state 1 or 2 by the player's side. Unlike the edge walker, landing
// here sets hFFE0 back to 0.
TEST(LedgeWalker, DropThenTowardsThePlayer)
{
    // The fall curve's step 6 (2 pixels) differs from the rise curve's (1 pixel).
    const u8 f = kProfile[6];
    // The contact type 0x11 is a marker: 16:5431 and 16:545A must leave it alone in the air, and
    // replace it with 0x4D or 0x48 on landing. 16:42D1 and 16:54EB write theirs while still
    // dropping. Cases that start at Y 0x80 are already level with row 8, so a probe one column
    // over or one row down would wrongly end the drop.
    rig_run_cases(
        object_cart(),
        {
            walk("16:42D1 drops with its contact type set", kLedgeKind, {{hFFDF, 0}, {hFFE0, 6}, {hFFD4, 0x60}},
                 {{hFFDF, 0}, {hFFE2, 0x56}, {hFFE0, 7}, {hFFD4, (u16)(0x60 + f)}}, terrain(false)),
            walk("16:42D1 drops with ground in the next column only", kLedgeKind,
                 {{hFFDF, 0}, {hFFE0, 6}, {hFFD4, 0x80}},
                 {{hFFDF, 0}, {hFFE2, 0x56}, {hFFE0, 7}, {hFFD4, (u16)(0x80 + f)}}, ground_in_the_next_column()),
            walk("16:42D1 drops past ground a block row below its feet", kLedgeKind,
                 {{hFFDF, 0}, {hFFE0, 6}, {hFFD4, 0x80}},
                 {{hFFDF, 0}, {hFFE0, 7}, {hFFD4, (u16)(0x80 + f)}}, ground_a_row_lower()),
            walk("the fall curve's step 0x12 is not its last", kLedgeKind, {{hFFDF, 0}, {hFFE0, 0x12}, {hFFD4, 0x40}},
                 {{hFFDF, 0}, {hFFE0, 0x13}, {hFFD4, (u16)(0x40 + kProfile[0x12])}}, terrain(false)),
            walk("16:42D1 on the ground: towards the player, the curve reset", kLedgeKind, {{hFFDF, 0}, {hFFE0, 3}},
                 {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x56}, {hFFE0, 0}, {hFFD4, 0x80}}, terrain(true)),
            walk("16:54EB drops with contact type 0x52, its frame cycle on every second frame", 0x54EB,
                 {{hFFDF, 0}, {hFFE0, 6}, {hFFD4, 0x60}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x20}},
                 {{hFFE2, 0x52}, {hFFD4, (u16)(0x60 + f)}, {hFFEA, 1}, {hFFDB, 0x21}}, terrain(false)),
            walk("16:5431 keeps its contact type while it drops, ground in the next column only", 0x5431,
                 {{hFFDF, 0}, {hFFE0, 6}, {hFFD4, 0x80}, {hFFE2, 0x11}},
                 {{hFFE2, 0x11}, {hFFDF, 0}, {hFFD4, (u16)(0x80 + f)}}, ground_in_the_next_column()),
            walk("16:5431 landed: contact type 0x4D, no step on that run", 0x5431,
                 {{hFFDF, 0}, {hFFE2, 0x11}, {hFFE0, 2}, {hFFDB, 0x20}},
                 {{hFFE2, 0x4D}, {hFFDF, 2}, {hFFE0, 0}, {hFFD1, 0x50}, {hFFDB, 0x21}}, terrain(true)),
            walk("16:545A: palette bit 4 on every set-up run; it drops with ground in the next column only", 0x545A,
                 {{hFFDF, 0}, {hFFD4, 0x80}, {hFFE0, 6}, {hFFE2, 0x11}},
                 {{hFFDE, 0x10}, {hFFE2, 0x11}, {hFFDF, 0}, {hFFD4, (u16)(0x80 + f)}}, ground_in_the_next_column()),
            walk("16:545A drops past ground a block row below", 0x545A, {{hFFDF, 0}, {hFFD4, 0x80}, {hFFE0, 6}},
                 {{hFFDF, 0}, {hFFD4, (u16)(0x80 + f)}, {hFFE0, 7}}, ground_a_row_lower()),
            walk("16:545A landed: contact type 0x48", 0x545A, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}},
                 {{hFFE2, 0x48}, {hFFDF, 1}, {hFFDD, 0}}, terrain(true)),
            walk("16:5431 in state 2 walks to +X; its frame toggles on every eighth frame only", 0x5431,
                 {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x20}}, {{hFFD1, 0x51}, {hFFDF, 2}, {hFFDB, 0x20}}, terrain(true)),
            walk("16:545A in state 1 walks to -X", 0x545A, {{hFFDF, 1}, {hFFF0, 0}}, {{hFFD1, 0x4F}, {hFFDF, 1}},
                 terrain(true)),
            walk("16:42D1 in state 1, its frame cycle on every second frame", kLedgeKind,
                 {{hFFDF, 1}, {hFFF0, 2}, {hFFEA, 2}, {hFFDB, 0x21}},
                 {{hFFD1, 0x4F}, {hFFDF, 1}, {hFFEA, 3}, {hFFDB, 0x23}}, terrain(true)),
        });
}

// The work is split by frame parity. An even frame takes a step and then looks for a wall; an odd
// frame only looks for ground under the feet. So a turn at a wall comes with a pixel moved, and a
// turn at a ledge does not.
TEST(LedgeWalker, Steps)
{
    // From X 0x58 the wall goes at 0x50: after the step to 0x57 a probe 7 out looks at 0x50, the
    // last pixel that still hits. With a wall and no ground on one frame, running both checks
    // would turn the walker twice and leave state 2 instead of 1. A turn swaps the two low bits,
    // so 1 and 2 change places and 6 (binary 110) becomes 5 (101).
    rig_run_cases(
        object_cart(),
        {
            walk("even frame: a step to -X", kLedgeWalkLeft, {{hFFDF, 1}, {hFFF0, 4}}, {{hFFD1, 0x4F}, {hFFDF, 1}},
                 terrain(true)),
            walk("even frame: a step to +X", kLedgeWalkRight, {{hFFDF, 2}, {hFFF0, 4}}, {{hFFD1, 0x51}, {hFFDF, 2}},
                 terrain(true)),
            walk("the step comes before the wall: stepped, then turned (the probe 7 pixels out)", kLedgeWalkLeft,
                 {{hFFDF, 1}, {hFFF0, 4}, {hFFDD, 0}, {hFFD1, 0x58}}, {{hFFD1, 0x57}, {hFFDF, 2}, {hFFDD, 0x20}},
                 terrain(true, -1)),
            walk("a wall to +X", kLedgeWalkRight, {{hFFDF, 2}, {hFFF0, 4}, {hFFDD, 0x20}},
                 {{hFFD1, 0x51}, {hFFDF, 1}, {hFFDD, 0}}, terrain(true, +1)),
            walk("a block at head height to -X: turned", kLedgeWalkLeft,
                 {{hFFDF, 1}, {hFFF0, 4}, {hFFDD, 0}, {hFFD4, 0x88}},
                 {{hFFD1, 0x4F}, {hFFDF, 2}, {hFFDD, 0x20}}, wall_at_head_height(-1)),
            walk("a block at head height to +X: turned", kLedgeWalkRight,
                 {{hFFDF, 2}, {hFFF0, 4}, {hFFDD, 0x20}, {hFFD4, 0x88}}, {{hFFD1, 0x51}, {hFFDF, 1}, {hFFDD, 0}},
                 wall_at_head_height(+1)),
            walk("a wall to +X over no ground: turned once, the ledge left to the odd frame", kLedgeWalkRight,
                 {{hFFDF, 2}, {hFFF0, 4}, {hFFDD, 0x20}}, {{hFFD1, 0x51}, {hFFDF, 1}, {hFFDD, 0}}, terrain(false, +1)),
            walk("odd frame on the ground: nothing", kLedgeWalkLeft, {{hFFDF, 1}, {hFFF0, 5}},
                 {{hFFD1, 0x50}, {hFFDF, 1}, {hFFDD, 0}}, terrain(true)),
            walk("odd frame over a ledge: turned without a step", kLedgeWalkLeft, {{hFFDF, 1}, {hFFF0, 5}, {hFFDD, 0}},
                 {{hFFD1, 0x50}, {hFFDF, 2}, {hFFDD, 0x20}}, terrain(false)),
            walk("the ledge check looks at the feet, not a row lower", kLedgeWalkRight,
                 {{hFFDF, 2}, {hFFF0, 3}, {hFFDD, 0x20}}, {{hFFD1, 0x50}, {hFFDF, 1}, {hFFDD, 0x00}}, ground_a_row_lower()),
            walk("the ledge check in state 2", kLedgeWalkRight, {{hFFDF, 2}, {hFFF0, 1}, {hFFDD, 0x20}},
                 {{hFFDF, 1}, {hFFDD, 0x00}}, terrain(false)),
            walk("Y below the top four pixels of its row: no ground, turned", kLedgeWalkRight,
                 {{hFFDF, 2}, {hFFF0, 1}, {hFFD4, 0x84}, {hFFDD, 0x20}}, {{hFFDF, 1}, {hFFDD, 0x00}}, terrain(true)),
            walk("the ledge check flips only the state's low bits", kLedgeWalkLeft, {{hFFDF, 6}, {hFFF0, 1}},
                 {{hFFDF, 5}}, terrain(false)),
        });
}

// At a ledge: the walker steps past the edge on an even frame, turns on the odd frame after, and
// steps back on the next even one. Runs through the kind routine 16:42D1 and its state table.
TEST(LedgeWalker, TurnsAtTheLedge)
{
    std::vector<u16> xs;
    std::vector<u8> states;
    GBContext* ctx = object_sequence(
        object_cart(),
        [](GBContext* m) {
            // Entries 0 to 5 have ground at row 8 and the rest have none. From 0x015E the walker
            // has one more pixel of ground before it steps off at 0x0160.
            object_terrain(m, {8, 8, 8, 8, 8, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF}); // ground up to X 0x5F
            for (const RigVal& v : walker({{hFFDF, 2}, {hFFD1, 0x5E}, {hFFDD, 0x20}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            xs.clear();
            states.clear();
            // The count must begin on an even frame: stepping happens on 0, 2, 4 and 6 and the
            // ledge check on 1, 3 and 5. An odd start would shift both expected lists.
            for (u8 frame = 0; frame < 7; frame++) {
                rig_poke(m, hFFF0, frame);
                // Going through the kind routine matters after the turn, when the state has
                // changed from 2 to 1 and the other walk has to be chosen. A direct call of one
                // walk entry would not show that.
                object_call(m, kLedgeKind, mode);
                // Only the low byte is kept, so 0x0160 is recorded as 0x60 and the expected list
                // can leave out the page.
                xs.push_back(object_x(m) & 0xFF);
                states.push_back(rig_peek(m, hFFDF));
            }
        });
    // Frame 0 steps to 0x5F and frame 1 finds ground. Frame 2 steps off to 0x60, and frame 3 turns
    // there without moving. Frame 4 steps back to 0x5F, frame 5 finds ground again and frame 6
    // reaches 0x5E.
    EXPECT_EQ(xs, (std::vector<u16>{0x5F, 0x5F, 0x60, 0x60, 0x5F, 0x5F, 0x5E}));
    EXPECT_EQ(states, (std::vector<u8>{2, 2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(rig_peek(ctx, hFFDD), 0x00);
    rig_destroy(ctx);
}

} // namespace
