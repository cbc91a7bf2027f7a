// The kinds whose code lies in the folded movers' routine: the wall-turning pacer, the pausing
// pacers, the lunging and rising walkers' walks, the extending piston and the zigzag flyer.
#include "tests/game/bank16/middle_kinds.h"

namespace {

// Builds the terrain for a case: flat ground on row 8, or none if solid is false, and a wall
// wall_at pixels from the object's X, negative to -X. Blocks are 16 pixels wide, so offsets that
// end in the same column give the same wall: from X 0x0150, both +7 and +0x0A fall in
// 0x0150-0x015F.
RigSetup ground(bool solid = true, int wall_at = 0)
{
    // Captured by value, because the lambda runs after ground has returned and its parameters are
    // gone.
    return [=](GBContext* m) {
        object_flat_terrain(m, solid ? 8 : 0xFF);
        // 0 stands for no wall, so a wall exactly at the object's X cannot be asked for here.
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// A single block 7 pixels beside the object on the side `side` (-1, +1), 0x0B pixels above its
// feet: with the feet 8 pixels into a block row (Y 0x0188) only the wall probes that look at
// Y - 0x0B see it.
RigSetup head_block(int side)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        // With the feet at Y 0x0188 the block goes to Y 0x017D, in row 0x0170-0x017F, while a
        // probe at foot level looks into row 0x0180. Nothing here moves the object, so the case
        // itself has to set hFFD4 to 0x88. From X 0x0150 the block is at X 0x0149 or 0x0157, the
        // latter in the object's own column.
        object_block(m, (u16)(object_x(m) + 7 * side), (u16)(object_y(m) - 0x0B), kWallBlock);
    };
}

// One run of a kind's routine: set holds the bytes the object starts with, expect those wanted
// afterwards. A byte that must not change is named with its old value, as {hFFD1, 0x50} is for "no
// step". Without a setup argument the object stands on solid ground with no wall near; cases that
// don't name sAF30 count on the player being far.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// The player's reference X 0x20 to the object's +X side (near) or 0x0300 (far).
constexpr u16 kNear = 0x0170;

// ---- the wall-turning pacer -----------------------------------------------------------------------

constexpr u16 kWallPacer = 0x5774;

// hFFDF is the state: 0 or an unknown value sets up and goes to 3, waiting; a near player turns
// that into walking, 1 to -X or 2 to +X, two pixels a run. hFFDD follows the direction, 0 or 0x20.
// A wall swaps state and facing and costs the run its step, so X stays 0x50. Missing ground does
// not stop the walk.
TEST(WallTurningPacer, WaitsThenPaces)
{
    // The object is at X 0x0150, so a player at 0x0180 is 0x30 away and leaves it waiting, and one
    // at 0x017F, 0x2F away, starts it. These cases run on frame 1, where the look round of eighth
    // frames cannot be what changes the facing. The set-up case on frame 8 shows that set-up does
    // not run on into the waiting code.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: waiting", kWallPacer, {{hFFDF, 0}}, {{hFFDF, 3}, {hFFE2, 0x4D}}),
            at("set-up with the player near on an eighth frame: it waits and looks on from the next run", kWallPacer,
               {{hFFDF, 0}, {hFFF0, 8}, {hFFDD, 0}, {RIG_WORD | sAF30, kNear}}, {{hFFDF, 3}, {hFFDD, 0}}),
            at("any other state is a set-up too", kWallPacer, {{hFFDF, 7}}, {{hFFDF, 3}, {hFFE2, 0x4D}}),
            at("waiting: looks the other way on eighth frames", kWallPacer, {{hFFDF, 3}, {hFFF0, 8}, {hFFDD, 0}},
               {{hFFDF, 3}, {hFFDD, 0x20}, {hFFD1, 0x50}}),
            at("the player 0x30 away: still waiting", kWallPacer, {{hFFDF, 3}, {hFFF0, 1}, {RIG_WORD | sAF30, 0x0180}},
               {{hFFDF, 3}}),
            at("waiting on a fourth frame that is no eighth: no look round", kWallPacer,
               {{hFFDF, 3}, {hFFF0, 4}, {hFFDD, 0}}, {{hFFDF, 3}, {hFFDD, 0}}),
            at("the player near: walking at it", kWallPacer, {{hFFDF, 3}, {hFFF0, 1}, {RIG_WORD | sAF30, kNear}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x50}}),
            at("the player 0x2F away: walking at it", kWallPacer, {{hFFDF, 3}, {hFFF0, 1}, {RIG_WORD | sAF30, 0x017F}},
               {{hFFDF, 2}, {hFFDD, 0x20}}),
            at("walking two to -X, on open ground too", kWallPacer, {{hFFDF, 1}}, {{hFFDF, 1}, {hFFD1, 0x4E}},
               ground(false)),
            at("walking two to +X", kWallPacer, {{hFFDF, 2}}, {{hFFDF, 2}, {hFFD1, 0x52}}),
            at("walking on an even frame: the four-step cycle", kWallPacer,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x40}}, {{hFFEA, 1}, {hFFDB, 0x41}, {hFFD1, 0x4E}}),
            at("walking to +X on an even frame: the cycle too", kWallPacer,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFEA, 1}, {hFFDB, 0x41}}, {{hFFEA, 2}, {hFFDB, 0x40}, {hFFD1, 0x52}}),
            at("walking on an odd frame: the frame kept", kWallPacer,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFEA, 0}, {hFFDB, 0x40}}, {{hFFEA, 0}, {hFFDB, 0x40}, {hFFD1, 0x52}}),
            at("a wall to -X: turned, no step", kWallPacer, {{hFFDF, 1}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x50}}, ground(true, -0x0B)),
            at("a wall to +X: turned, no step", kWallPacer, {{hFFDF, 2}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x50}}, ground(true, 0x0B)),
        });
}

// ---- the pausing pacer (and the states it shares with kind 0x58) -------------------------------------

constexpr u16 kPacer = 0x5CE7;

// Two counters take turns: hFFEC counts a pause down and hFFE9 the steps of a leg. The run that
// brings hFFEC to 0 loads hFFE9 with 0x30 but takes no step; the step that brings hFFE9 to 0 loads
// hFFEC with 0x10. One round is thus 0x40 runs for 0x30 pixels. The state survives a pause, so it
// is a wall that turns the pacer, not the end of a leg.
TEST(PausingPacer, LegsPausesAndWalls)
{
    // The wall test comes before the counters: it turns the pacer even during a pause and leaves
    // both counts alone. With hFFE9 at 9 at the wall, the nine steps left are walked the other
    // way.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up, the frame toggled", kPacer, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDE, 0x10}, {hFFE2, 0x4C}, {hFFEC, 1}, {hFFDB, 0x31}}),
            at("the first state run: the leg set, no step", kPacer, {{hFFDF, 1}, {hFFEC, 1}, {hFFE9, 0}},
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 0x30}, {hFFD1, 0x50}}),
            at("pausing", kPacer, {{hFFDF, 2}, {hFFEC, 5}, {hFFE9, 0}}, {{hFFEC, 4}, {hFFE9, 0}, {hFFD1, 0x50}}),
            at("pausing to -X", kPacer, {{hFFDF, 1}, {hFFEC, 5}, {hFFE9, 0}}, {{hFFEC, 4}, {hFFE9, 0}, {hFFD1, 0x50}}),
            at("a step to -X, the frame kept off fourth frames", kPacer,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 5}, {hFFF0, 2}, {hFFDB, 0x30}},
               {{hFFE9, 4}, {hFFD1, 0x4F}, {hFFDB, 0x30}}),
            at("a step to +X", kPacer, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 5}}, {{hFFE9, 4}, {hFFD1, 0x51}}),
            at("a wall 0x0B ahead to +X is no wall (the probe looks 7 ahead)", kPacer,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 5}, {hFFD1, 0x55}}, {{hFFDF, 2}, {hFFE9, 4}, {hFFD1, 0x56}},
               [](GBContext* m) {
                   // The same ground as the default setup, so that the place of the wall is what
                   // this case tests.
                   object_flat_terrain(m, 8);
                   // Needs X 0x0155 to tell the two probe distances apart: 7 ahead is 0x015C,
                   // still in the open column, while 0x0B ahead would be 0x0160, inside this wall.
                   // From the usual X 0x0150 both would end in column 0x0150-0x015F.
                   object_wall(m, 0x0160, 0x0180);
               }),
            at("the leg's last step: a pause of 0x10", kPacer, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 1}},
               {{hFFDF, 2}, {hFFE9, 0}, {hFFEC, 0x10}, {hFFD1, 0x51}}),
            at("a wall in a pause: turned, the counters kept", kPacer,
               {{hFFDF, 1}, {hFFEC, 5}, {hFFE9, 0x12}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFEC, 5}, {hFFE9, 0x12}, {hFFD1, 0x50}}, ground(true, -7)),
            at("a wall to +X", kPacer, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 9}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 9}, {hFFD1, 0x50}}, ground(true, 7)),
            at("a pause's end to +X: the next leg set, no step", kPacer, {{hFFDF, 2}, {hFFEC, 1}, {hFFE9, 0}},
               {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 0x30}, {hFFD1, 0x50}}),
            at("a block 0x0B pixels up to -X turns it", kPacer, {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 9}, {hFFDD, 0}, {hFFD4, 0x88}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 9}, {hFFD1, 0x50}}, head_block(-1)),
            at("and one to +X", kPacer, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 9}, {hFFDD, 0x20}, {hFFD4, 0x88}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 9}, {hFFD1, 0x50}}, head_block(+1)),
        });
}

// ---- the lunging walker and the rising walker ---------------------------------------------------------

constexpr u16 kLunger = 0x5D5A, kRiser = 0x5E5B;

// The walker steps first and measures the distance to the player afterwards; below 0x24 it goes
// from state 1 to 3 or from 2 to 4, so the lunge keeps the walking direction. The player's side
// does not matter: walking to -X it lunges with the player to +X. The player at 0x0174 shows the
// order: 0x24 away before the step to 0x0151, 0x23 after it.
TEST(LungingWalker, WalksUntilNear)
{
    // The wall probe looks 0x13 ahead, from X 0x0150 to 0x0163 or 0x013D. A wall at +0x0A lies in
    // the object's own column, where a probe 7 ahead would find it, and this walker passes it by.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up, no step on its run", kLunger, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDE, 0x10}, {hFFE2, 0x48}, {hFFDB, 0x31}, {hFFD1, 0x50}}),
            at("a step to -X, the player far; the frame toggled", kLunger, {{hFFDF, 1}, {hFFF0, 8}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFDB, 0x31}}),
            at("a step to +X, the player far; the frame kept", kLunger, {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x30}}),
            at("within 0x24 after the step: the lunge (state 3)", kLunger,
               {{hFFDF, 1}, {RIG_WORD | sAF30, 0x0172}}, {{hFFDF, 3}, {hFFD1, 0x4F}}),
            at("0x24 away after the step: walking on", kLunger, {{hFFDF, 2}, {RIG_WORD | sAF30, 0x0175}},
               {{hFFDF, 2}, {hFFD1, 0x51}}),
            at("0x23: state 4", kLunger, {{hFFDF, 2}, {RIG_WORD | sAF30, 0x0174}}, {{hFFDF, 4}}),
            at("a wall 0x13 ahead turns it", kLunger, {{hFFDF, 1}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x50}}, ground(true, -0x13)),
            at("a wall 7 ahead does not", kLunger, {{hFFDF, 2}}, {{hFFDF, 2}, {hFFD1, 0x51}}, ground(true, 0x0A)),
            at("a wall 0x13 ahead to +X turns it", kLunger, {{hFFDF, 2}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x50}}, ground(true, 0x13)),
        });
}

// hFFE9 counts the walk before the rise: set-up loads 0x30, a step takes one off, and the last
// step enters state 3, loads 0x30 again and sets frame 0x35. Turning at a wall takes neither a
// step nor a count. Set-up must also end with bank 16 selected.
TEST(RisingWalker, WalksThenRises)
{
    // The frame toggles on fourth frames: 4 changes 0x30 to 0x31, while 1 and 2 keep it. Set-up
    // runs on frame 4 as well, so its unchanged 0x30 shows that it leaves before the toggle,
    // unlike the lunging walker's set-up.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: no frame toggle, no step", kRiser, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFDE, 0x10}, {hFFE2, 0x4C}, {hFFE9, 0x30}, {hFFDB, 0x30}, {hFFD1, 0x50},
                {RIG_ROM_BANK, kObjectBank}}),
            at("a step to -X, the frame toggled", kRiser, {{hFFDF, 1}, {hFFE9, 5}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFE9, 4}, {hFFD1, 0x4F}, {hFFDB, 0x31}}),
            at("a step to +X", kRiser, {{hFFDF, 2}, {hFFE9, 5}}, {{hFFE9, 4}, {hFFD1, 0x51}}),
            at("a step to +X on an even frame that is no fourth: the frame kept", kRiser,
               {{hFFDF, 2}, {hFFE9, 5}, {hFFF0, 2}, {hFFDB, 0x30}}, {{hFFE9, 4}, {hFFD1, 0x51}, {hFFDB, 0x30}}),
            at("a block 0x0B pixels up to -X", kRiser, {{hFFDF, 1}, {hFFE9, 5}, {hFFDD, 0}, {hFFD4, 0x88}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 5}, {hFFD1, 0x50}}, head_block(-1)),
            at("and one to +X", kRiser, {{hFFDF, 2}, {hFFE9, 5}, {hFFDD, 0x20}, {hFFD4, 0x88}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 5}, {hFFD1, 0x50}}, head_block(+1)),
            at("a step to -X on an odd frame: the frame kept", kRiser,
               {{hFFDF, 1}, {hFFE9, 5}, {hFFF0, 1}, {hFFDB, 0x30}},
               {{hFFE9, 4}, {hFFD1, 0x4F}, {hFFDB, 0x30}}),
            at("0x30 steps: the rise next, frame 0x35", kRiser, {{hFFDF, 2}, {hFFE9, 1}},
               {{hFFDF, 3}, {hFFE9, 0x30}, {hFFDB, 0x35}, {hFFD1, 0x51}}),
            at("a wall to -X", kRiser, {{hFFDF, 1}, {hFFE9, 5}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 5}, {hFFD1, 0x50}}, ground(true, -7)),
            at("a wall to +X", kRiser, {{hFFDF, 2}, {hFFE9, 5}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 5}, {hFFD1, 0x50}}, ground(true, 7)),
        });
}

// ---- the vertical pausing pacer ---------------------------------------------------------------------

constexpr u16 kUpDown = 0x5E06;

// State 1 goes up and 2 down, a pixel on even frames. The step that ends a leg does everything at
// once: it swaps the state, reloads hFFE8 with 0x30 and sets the pause hFFEC to 0x10. The
// horizontal pacer instead reloads its leg when the pause ends. The ground does not stop the way
// down: Y goes from 0x80 to 0x81.
TEST(VerticalPausingPacer, UpAndDown)
{
    // The frame numbers separate two rules: 1 does nothing, 2 and 6 move or count without a
    // toggle, and 4 toggles the frame even in a pause. The facing stays 0x20 when the direction
    // changes, since up and down have no side.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: up first, 0x30; the frame toggled", kUpDown, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFDE, 0x10}, {hFFE2, 0x4C}, {hFFE8, 0x30}, {hFFDB, 0x31}}),
            at("odd frames: nothing", kUpDown, {{hFFDF, 1}, {hFFE8, 5}, {hFFF0, 1}, {hFFDB, 0x30}},
               {{hFFE8, 5}, {hFFD4, 0x80}, {hFFDB, 0x30}}),
            at("a fourth frame in a pause: the frame toggled all the same", kUpDown,
               {{hFFDF, 2}, {hFFEC, 3}, {hFFF0, 4}, {hFFDB, 0x30}}, {{hFFEC, 2}, {hFFD4, 0x80}, {hFFDB, 0x31}}),
            at("an even frame that is no fourth: a step, the frame kept", kUpDown,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFE8, 5}, {hFFF0, 6}, {hFFDB, 0x30}}, {{hFFE8, 4}, {hFFD4, 0x81}, {hFFDB, 0x30}}),
            at("up a pixel", kUpDown, {{hFFDF, 1}, {hFFE8, 5}, {hFFF0, 2}}, {{hFFE8, 4}, {hFFD4, 0x7F}}),
            at("down a pixel, through the ground", kUpDown, {{hFFDF, 2}, {hFFE8, 5}, {hFFF0, 2}},
               {{hFFE8, 4}, {hFFD4, 0x81}}),
            at("the leg's end: down next after 0x10, the facing kept", kUpDown,
               {{hFFDF, 1}, {hFFE8, 1}, {hFFF0, 2}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFE8, 0x30}, {hFFEC, 0x10}, {hFFDD, 0x20}, {hFFD4, 0x7F}}),
            at("state 2's end: state 1", kUpDown, {{hFFDF, 2}, {hFFE8, 1}, {hFFF0, 2}},
               {{hFFDF, 1}, {hFFE8, 0x30}, {hFFEC, 0x10}}),
            at("pausing", kUpDown, {{hFFDF, 2}, {hFFEC, 3}, {hFFE8, 0x30}, {hFFF0, 2}},
               {{hFFEC, 2}, {hFFE8, 0x30}, {hFFD4, 0x80}}),
            at("pausing before going up", kUpDown, {{hFFDF, 1}, {hFFEC, 3}, {hFFE8, 0x30}, {hFFF0, 2}, {hFFED, 0x44}},
               {{hFFDF, 1}, {hFFEC, 2}, {hFFE8, 0x30}, {hFFD4, 0x80}, {hFFED, 0x44}}),
        });
}

// ---- the extending piston and the zigzag flyer ------------------------------------------------------

constexpr u16 kPiston = 0x5EFF, kZigzag = 0x5F5E;

// The frame number doubles as the piston's position: pushing takes it from 0x25 to 0x29, eight
// pixels down a frame, so the full stroke is 4 moves or 0x20 pixels, and pulling goes back the
// same way. At either end hFFEC is set to 8 and the state swaps between 1 and 2; a piston that has
// started does not wait for the player again.
TEST(ExtendingPiston, PushesAndPulls)
{
    // The start case runs on frame 4, when a push would be allowed, so Y staying at 0x80 shows
    // that the run that notices the player does not move yet. While hFFEC is not 0 a run only
    // counts it down.
    rig_run_cases(
        middle_cart(),
        {
            at("waiting: the player 0x30 away", kPiston, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0180}},
               {{hFFDF, 0}, {hFFDE, 0x10}, {hFFE2, 0x48}}),
            at("the player 0x2F away: pushing from the next run", kPiston,
               {{hFFDF, 0}, {RIG_WORD | sAF30, 0x017F}, {hFFF0, 4}, {hFFDB, 0x25}},
               {{hFFDF, 1}, {hFFD4, 0x80}, {hFFDB, 0x25}}),
            at("only on fourth frames", kPiston, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x25}}, {{hFFD4, 0x80}, {hFFDB, 0x25}}),
            at("down eight, the next frame", kPiston, {{hFFDF, 1}, {hFFF0, 4}, {hFFDB, 0x25}},
               {{hFFDF, 1}, {hFFD4, 0x88}, {hFFDB, 0x26}}),
            at("frame 0x29: stopping 8, then pulling", kPiston, {{hFFDF, 1}, {hFFF0, 4}, {hFFDB, 0x28}},
               {{hFFDF, 2}, {hFFEC, 8}, {hFFD4, 0x88}, {hFFDB, 0x29}}),
            at("stopped at the bottom", kPiston, {{hFFDF, 1}, {hFFF0, 4}, {hFFEC, 8}, {hFFDB, 0x25}},
               {{hFFDF, 1}, {hFFEC, 7}, {hFFD4, 0x80}, {hFFDB, 0x25}}),
            at("stopped", kPiston, {{hFFDF, 2}, {hFFF0, 4}, {hFFEC, 8}, {hFFDB, 0x29}},
               {{hFFDF, 2}, {hFFEC, 7}, {hFFD4, 0x80}}),
            at("up eight", kPiston, {{hFFDF, 2}, {hFFF0, 4}, {hFFDB, 0x29}},
               {{hFFD4, 0x78}, {hFFDB, 0x28}, {hFFDF, 2}, {hFFEC, 0}}),
            at("frame 0x25: stopping, then pushing", kPiston, {{hFFDF, 2}, {hFFF0, 8}, {hFFDB, 0x26}},
               {{hFFDF, 1}, {hFFEC, 8}, {hFFD4, 0x78}, {hFFDB, 0x25}}),
        });
}

// hFFE9 drops by two from 0x30, so half a zigzag is 0x18 steps of two pixels across. The last step
// has no vertical move, so a half climbs or falls 0x17 pixels and the flyer returns to its old
// height. hFFE8 is 0 in the rise and 1 in the fall; only the end of the fall swaps state and
// facing, after 0x60 pixels across.
TEST(ZigzagFlyer, Halves)
{
    // Frame 6 is even but no fourth frame, so it tells this rule from the vertical pacer's, which
    // moves on it. The wall at -0x0B is where the wall-turning pacer turns back; here X still goes
    // to 0x4E.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up", kZigzag, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDE, 0x10}, {hFFE2, 0x48}, {hFFE9, 0x30}, {hFFDB, 0x31}}),
            at("only on fourth frames, the frame too", kZigzag, {{hFFDF, 1}, {hFFF0, 6}, {hFFE9, 0x30}, {hFFDB, 0x30}},
               {{hFFE9, 0x30}, {hFFD1, 0x50}, {hFFDB, 0x30}}),
            at("rising to -X", kZigzag, {{hFFDF, 1}, {hFFF0, 4}, {hFFE9, 0x30}, {hFFE8, 0}},
               {{hFFE9, 0x2E}, {hFFD1, 0x4E}, {hFFD4, 0x7F}}),
            at("falling to +X", kZigzag, {{hFFDF, 2}, {hFFF0, 4}, {hFFE9, 0x30}, {hFFE8, 1}},
               {{hFFE9, 0x2E}, {hFFD1, 0x52}, {hFFD4, 0x81}}),
            at("the rise's last step: across only, then the fall", kZigzag,
               {{hFFDF, 1}, {hFFF0, 4}, {hFFE9, 2}, {hFFE8, 0}, {hFFDD, 0}},
               {{hFFDF, 1}, {hFFE9, 0x30}, {hFFE8, 1}, {hFFD1, 0x4E}, {hFFD4, 0x80}, {hFFDD, 0}}),
            at("the fall's last step: turned, rising again", kZigzag,
               {{hFFDF, 2}, {hFFF0, 4}, {hFFE9, 2}, {hFFE8, 1}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFE9, 0x30}, {hFFE8, 0}, {hFFD1, 0x52}, {hFFD4, 0x80}, {hFFDD, 0}}),
            at("through walls", kZigzag, {{hFFDF, 1}, {hFFF0, 4}, {hFFE9, 0x30}}, {{hFFD1, 0x4E}}, ground(true, -0x0B)),
        });
}

} // namespace
