// The standing thrower, the hopping shot, the walking thrower and the accelerating shot.
#include "tests/game/bank16/later_kinds.h"

namespace {

// row is the ground's block row, 0xFF for none. wall_at is a pixel offset from the object's X with
// 0 meaning no wall, so a wall exactly at the object's own X cannot be asked for. The offset is
// worked out when the lambda runs, after the object has been placed.
RigSetup ground(u8 row = 8, int wall_at = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, row);
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// Keeps the ground at row 8 and fills the object table, for the cases where a thrower releases and
// finds no free slot. The thrower must still change state and load its next count; only the new
// object is left out.
RigSetup full_table()
{
    return [](GBContext* m) {
        object_flat_terrain(m, 8);
        object_table_full(m);
    };
}

// The expected values list only what a case is about, so a register that is not named there is not
// checked. Without a setup argument the object stands over ground at row 8 with no wall.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// Joins a thrower's own expected values to those of the object it made. The first list is taken by
// value, so appending to it leaves the caller's list alone.
std::vector<RigVal> plus(std::vector<RigVal> a, const std::vector<RigVal>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- the standing thrower ----------------------------------------------------------------------------

constexpr u16 kThrower = 0x5FDF;

// States 1 and 2 wait, and state 3 recovers. hFFEC counts both: 0x18 runs for the first wait, 0x10
// for the recovery and 0x70 for every wait after a recovery. A count of 1 or 0 releases on that
// run, so a 0 does not wrap round to a wait of 256 runs. The recovery looks for the player afresh:
// with sAF30 at 0x0100, left of the thrower, bit 5 of hFFDD is cleared and state 1 follows.
TEST(StandingThrower, WaitsReleasesRecovers)
{
    rig_run_cases(
        later_cart(),
        {
            at("set-up: facing the player, 0x18 to wait", kThrower, {{hFFDF, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFEC, 0x18}}),
            at("waiting (state 1)", kThrower, {{hFFDF, 1}, {hFFEC, 5}}, {{hFFDF, 1}, {hFFEC, 4}, {sAD08, 0}}),
            at("waiting (state 2)", kThrower, {{hFFDF, 2}, {hFFEC, 5}}, {{hFFDF, 2}, {hFFEC, 4}}),
            at("the wait's end: a kind-0x24 object facing as the thrower", kThrower,
               {{hFFDF, 2}, {hFFEC, 1}, {hFFDD, 0x20}},
               plus({{hFFDF, 3}, {hFFEC, 0x10}, {sAD00 + 1, 0x50}, {sAD00 + 4, 0x80}},
                    created(0x24, 0x3E, 0x20))),
            at("a wait of 0: released at once", kThrower, {{hFFDF, 1}, {hFFEC, 0}, {hFFDD, 0}},
               plus({{hFFDF, 3}, {hFFEC, 0x10}}, created(0x24, 0x3E, 0))),
            at("every slot in use: nothing made, recovering all the same", kThrower,
               {{hFFDF, 1}, {hFFEC, 1}, {hFFDD, 0x20}},
               {{hFFDF, 3}, {hFFEC, 0x10}, {sAF08, 0}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}}, full_table()),
            at("recovering: the frame cycle on fourth frames", kThrower,
               {{hFFDF, 3}, {hFFEC, 5}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x3B}},
               {{hFFDF, 3}, {hFFEC, 4}, {hFFEA, 1}, {hFFDB, 0x3C}}),
            at("recovering, even frames between the fourth: no frame step", kThrower,
               {{hFFDF, 3}, {hFFEC, 5}, {hFFF0, 6}, {hFFEA, 0}, {hFFDB, 0x3B}},
               {{hFFEC, 4}, {hFFEA, 0}, {hFFDB, 0x3B}}),
            at("recovering, other frames", kThrower, {{hFFDF, 3}, {hFFEC, 5}, {hFFF0, 5}, {hFFEA, 0}, {hFFDB, 0x3B}},
               {{hFFEC, 4}, {hFFEA, 0}, {hFFDB, 0x3B}}),
            at("recovered: facing the player again, a long wait", kThrower,
               {{hFFDF, 3}, {hFFEC, 1}, {hFFF0, 4}, {hFFDB, 0x3D}, {RIG_WORD | sAF30, 0x0100}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFEC, 0x70}, {hFFDB, 0x3B}}),
        });
}

// ---- the hopping shot -----------------------------------------------------------------------------

constexpr u16 kHopper = 0x6031, kHopRise = 0x74AB, kHopFall = 0x7488;

// The set-up uses hFFDD in two ways. State 2 needs bit 5, while the jump of 0x10 pixels goes to +X
// for any nonzero value. With 0x10 in hFFDD the two disagree: X goes from 0x50 to 0x60, yet the
// state is 1, which moves to -X from then on. The frame cycle already runs on this first call.
TEST(HoppingShot, SetUpJump)
{
    rig_run_cases(later_cart(),
                  {
                      at("facing -X: 0x10 to -X, state 1, the frame cycle already", kHopper,
                         {{hFFDF, 0}, {hFFDD, 0}, {hFFF0, 0}, {hFFEA, 0}, {hFFDB, 0x30}},
                         {{hFFDF, 1}, {hFFE2, 0x48}, {hFFD1, 0x40}, {hFFEA, 1}, {hFFDB, 0x31}}),
                      at("facing +X: 0x10 to +X, state 2", kHopper, {{hFFDF, 0}, {hFFDD, 0x20}},
                         {{hFFDF, 2}, {hFFD1, 0x60}}),
                      at("other bits without the facing: state 1, yet the jump to +X", kHopper,
                         {{hFFDF, 0}, {hFFDD, 0x10}}, {{hFFDF, 1}, {hFFD1, 0x60}}),
                  });
}

// hFFE8 is 0 in the rise and 1 in the fall, and hFFE0 is the index into the curve in use. The rise
// has eight entries, so the run at index 7 still moves up, then sets the index to 0 and hFFE8 to
// 1. A fall holds at index 8 and repeats that entry until ground is found, which resets both bytes
// without a vertical step. X moves one pixel on every run, whatever the phase, until a wall
// removes the shot.
TEST(HoppingShot, HopsAlongAndVanishesAtWalls)
{
    rig_run_cases(
        later_cart(),
        {
            // The three-step frame cycle on even frames: from its last step back to the base.
            at("rising to -X, the frame cycle back to its base", kHopper,
               {{hFFDF, 1}, {hFFE8, 0}, {hFFE0, 3}, {hFFF0, 2}, {hFFEA, 2}, {hFFDB, 0x32}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFD4, (u16)(0x80 - curve_step(kHopRise, 3))}, {hFFE0, 4}, {hFFE8, 0},
                {hFFEA, 0}, {hFFDB, 0x30}}),
            at("the rise's last step: falling next; odd frames keep the frame", kHopper,
               {{hFFDF, 2}, {hFFE8, 0}, {hFFE0, 7}, {hFFF0, 1}, {hFFEA, 2}, {hFFDB, 0x32}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 - curve_step(kHopRise, 7))}, {hFFE0, 0}, {hFFE8, 1}, {hFFEA, 2},
                {hFFDB, 0x32}}),
            at("the rise's last step in the air: falling next, no fall step yet", kHopper,
               {{hFFDF, 2}, {hFFE8, 0}, {hFFE0, 7}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 - curve_step(kHopRise, 7))}, {hFFE0, 0}, {hFFE8, 1}}, ground(0xFF)),
            at("falling with no ground", kHopper, {{hFFDF, 2}, {hFFE8, 1}, {hFFE0, 2}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 + curve_step(kHopFall, 2))}, {hFFE0, 3}, {hFFE8, 1}},
               ground(0xFF)),
            at("a long fall repeats the curve's entry 8", kHopper, {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 8}},
               {{hFFD4, (u16)(0x80 + curve_step(kHopFall, 8))}, {hFFE0, 8}, {hFFE8, 1}}, ground(0xFF)),
            at("ground found: rising next, no vertical step", kHopper, {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 5}},
               {{hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFE0, 0}, {hFFE8, 0}}),
            // Removed for good, not defeated: the defeat count stays as it was.
            at("a wall to -X: gone for good, its list entry left spent, no defeat counted", kHopper,
               {{hFFDF, 1}, {hFFD8, 2}, {sAF26, 0}, {hFFD6, 0xAB}, {hFFD7, 0x0E}, {0xAB0E, 0x77}, {sA28D, 0x05}},
               {{hFFD0, 0}, {hFFD1, 0}, {hFFDF, 0}, {sAF26, 0}, {sAF3E, 2}, {0xAB0E, 0x77}, {sA28D, 0x05}},
               ground(8, -7)),
            at("a wall to +X", kHopper, {{hFFDF, 2}, {hFFD8, 2}, {sA28D, 0x05}},
               {{hFFD1, 0}, {hFFDF, 0}, {sAF3E, 2}, {sA28D, 0x05}}, ground(8, 7)),
            at("a block 0x0B pixels up to -X: gone too", kHopper, {{hFFDF, 1}, {hFFD8, 2}, {hFFD4, 0x88}},
               object_removed(), [](GBContext* m) {
                   // The block is seven pixels to -X and at Y 0x017D, one block row above the
                   // shot's 0x0188. It shows that the wall test also looks above the shot's own
                   // row, since the flat ground alone would not remove it.
                   object_flat_terrain(m, 8);
                   object_block(m, 0x0150 - 7, 0x0188 - 0x0B, kWallBlock);
               }),
        });
}

// ---- the walking thrower -----------------------------------------------------------------------------

constexpr u16 kWalker = 0x60AA;

// States 1 and 2 walk to -X and +X; 3 and 4 are the pauses that follow them. hFFE9 counts the
// calls to the next release and hFFEC the pause. hFFE9 keeps counting during the pause and wraps
// from 0 to 0xFF, which does no harm because the pause's end loads 0x58 over it. The step back
// uses hFFDD alone: 0 gives +3, any other value -3, so 0x10 moves X from 0x50 to 0x4D although
// state 3 returns to state 1.
TEST(WalkingThrower, WalksReleasesPausesRecoils)
{
    rig_run_cases(
        later_cart(),
        {
            at("set-up: facing the player, 0x30 to the first release", kWalker, {{hFFDF, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFE9, 0x30}}),
            at("walking: a step, the count, the frame cycle", kWalker,
               {{hFFDF, 1}, {hFFE9, 5}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFDF, 1}, {hFFE9, 4}, {hFFD1, 0x4F}, {hFFEA, 1}, {hFFDB, 0x41}}),
            at("walking to +X: the frame cycle too", kWalker,
               {{hFFDF, 2}, {hFFE9, 5}, {hFFF0, 2}, {hFFEA, 1}, {hFFDB, 0x41}},
               {{hFFDF, 2}, {hFFE9, 4}, {hFFD1, 0x51}, {hFFEA, 2}, {hFFDB, 0x40}}),
            at("the count's end: the release instead of a step, made where the thrower stands", kWalker,
               {{hFFDF, 2}, {hFFE9, 1}, {hFFF0, 2}, {hFFEA, 2}, {hFFDB, 0x40}, {hFFDD, 0x20}},
               plus({{hFFDF, 4}, {hFFE9, 0}, {hFFEC, 0x10}, {hFFEA, 0}, {hFFDB, 0x42}, {hFFD1, 0x50}, {sA470, 0x11},
                     {sAD00, 0x01}, {sAD00 + 1, 0x50}, {sAD00 + 3, 0x01}, {sAD00 + 4, 0x80}},
                    created(0x26, 0x45, 0x20))),
            at("every slot in use: the release all the same", kWalker, {{hFFDF, 1}, {hFFE9, 1}},
               {{hFFDF, 3}, {hFFEC, 0x10}, {sA470, 0x11}, {sAF08, 0}, {sAF36, 0}}, full_table()),
            at("pausing: the count runs on through 0, no frame cycle", kWalker,
               {{hFFDF, 3}, {hFFE9, 0}, {hFFEC, 5}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x42}},
               {{hFFDF, 3}, {hFFE9, 0xFF}, {hFFEC, 4}, {hFFEA, 0}, {hFFDB, 0x42}, {hFFD1, 0x50}}),
            at("the pause's end facing -X: back three to +X, 0x58 to the next", kWalker,
               {{hFFDF, 3}, {hFFE9, 0xF2}, {hFFEC, 1}, {hFFDD, 0}},
               {{hFFDF, 1}, {hFFE9, 0x58}, {hFFEC, 0}, {hFFD1, 0x53}}),
            at("the pause's end facing +X: back three to -X", kWalker,
               {{hFFDF, 4}, {hFFE9, 0xF2}, {hFFEC, 1}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFE9, 0x58}, {hFFD1, 0x4D}}),
            at("any other attribute bit counts as facing +X", kWalker,
               {{hFFDF, 3}, {hFFE9, 0xF2}, {hFFEC, 1}, {hFFDD, 0x10}}, {{hFFDF, 1}, {hFFD1, 0x4D}}),
        });
}

// The walking thrower's release and pause from the other side, and the calls it makes nothing of.
TEST(WalkingThrower, ReleaseAndPauseFromEitherSide)
{
    // A walking step and a frame change need an even hFFF0, but the countdown runs on every call,
    // so a release can fall on an odd frame. The last case pairs state 4 with hFFDD 0: the state
    // returns to 2 as usual, while X goes from 0x50 to 0x53.
    rig_run_cases(
        later_cart(),
        {
            at("released facing -X, on an odd frame: the object faces -X too", kWalker,
               {{hFFDF, 1}, {hFFE9, 1}, {hFFF0, 1}, {hFFEA, 3}, {hFFDB, 0x40}, {hFFDD, 0}},
               plus({{hFFDF, 3}, {hFFE9, 0}, {hFFEC, 0x10}, {hFFEA, 0}, {hFFDB, 0x42}, {hFFD1, 0x50}, {sA470, 0x11}},
                    created(0x26, 0x45, 0))),
            at("walking on odd frames: the count only, no step and no frame", kWalker,
               {{hFFDF, 1}, {hFFE9, 5}, {hFFF0, 1}, {hFFEA, 1}, {hFFDB, 0x41}},
               {{hFFDF, 1}, {hFFE9, 4}, {hFFD1, 0x50}, {hFFEA, 1}, {hFFDB, 0x41}, {sA470, 0}}),
            at("pausing in state 4, an even frame: no frame cycle, no step", kWalker,
               {{hFFDF, 4}, {hFFE9, 0xF0}, {hFFEC, 9}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x42}, {hFFDD, 0x20}},
               {{hFFDF, 4}, {hFFE9, 0xEF}, {hFFEC, 8}, {hFFEA, 0}, {hFFDB, 0x42}, {hFFD1, 0x50}, {sA470, 0}}),
            at("the pause's last call in state 4 facing -X: the side comes from the facing, not the state",
               kWalker, {{hFFDF, 4}, {hFFE9, 0xF2}, {hFFEC, 1}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFE9, 0x58}, {hFFD1, 0x53}}),
        });
}

// From the set-up: the first release on the 0x30th call, a pause of 0x10 calls that ends three
// pixels back, and every later release 0x58 calls after the pause before it.
TEST(WalkingThrower, ReleasesOnItsCount)
{
    // sA470 takes 0x11 on a release, and that is how the loop recognises one. The expected calls
    // follow from the counts: the first release on call 0x30, the step back 0x10 calls later on
    // 0x40, the next release on 0x40 + 0x58 = 0x98, its step back on 0xA8, and the third release
    // on 0xA8 + 0x58 = 0x100.
    GBContext* ctx = object_sequence(
        later_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            object_set_x(m, 0x0150);
            object_set_y(m, 0x0180);
            // 0x0300 lies to the right of the thrower's 0x0150, so it faces and walks to +X. The
            // loop depends on this: it looks for the pause in state 4 and expects a step back of
            // minus three.
            rig_poke16(m, sAF30, 0x0300);
        },
        [](GBContext* m, RigMode mode) {
            // This call is the set-up, which loads the count of 0x30. It stays outside the loop so
            // that call i is the i-th one to count down.
            object_call(m, kWalker, mode);
            std::vector<int> releases, recoils;
            for (int i = 1; i <= 0x100; i++) {
                // Position and state are taken before the call, so the checks below compare the
                // call's effect with the state that produced it. The call that ends the pause
                // starts in state 4 and finishes in state 2.
                const u16 x = object_x(m);
                const u8 state = rig_peek(m, hFFDF);
                rig_poke(m, hFFF0, (u8)i);
                // Cleared before every call, because otherwise the 0x11 of one release would be
                // read again on each later call and be listed as a new one.
                rig_poke(m, sA470, 0);
                object_call(m, kWalker, mode);
                if (rig_peek(m, sA470) == 0x11)
                    releases.push_back(i);
                // Of the sixteen calls that begin in state 4, only the last may move the thrower.
                // The other fifteen must leave X as it was.
                if (state == 4) {
                    if (rig_peek(m, hFFDF) == 2) {
                        recoils.push_back(i);
                        EXPECT_EQ(object_x(m), x - 3) << "call " << i;
                    } else {
                        EXPECT_EQ(object_x(m), x) << "call " << i;
                    }
                }
            }
            EXPECT_EQ(releases, (std::vector<int>{0x30, 0x98, 0x100}));
            EXPECT_EQ(recoils, (std::vector<int>{0x40, 0xA8}));
        });
    rig_destroy(ctx);
}

// ---- the accelerating shot ----------------------------------------------------------------------------

constexpr u16 kShot = 0x611E;

// Set-up lifts the shot from 0x80 to 0x71 and moves it 0x0B pixels to its facing side. States 1
// and 2 creep one pixel and add one to hFFDB when hFFF0 is a multiple of four; 3 and 4 fly two
// pixels on every call. The change to flight comes only when the added one gives exactly 0x49. A
// shot already at 0x49 goes on to 0x4A and keeps creeping, so the frame a shot is made with
// decides how long it creeps.
TEST(AcceleratingShot, CreepsThenFlies)
{
    rig_run_cases(
        later_cart(),
        {
            at("set-up facing -X: 0x0F up, 0x0B to -X", kShot, {{hFFDF, 0}, {hFFDD, 0}},
               {{hFFDF, 1}, {hFFE2, 0x48}, {hFFD1, 0x45}, {hFFD4, 0x71}}),
            at("set-up facing +X: 0x0B to +X", kShot, {{hFFDF, 0}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFD1, 0x5B}, {hFFD4, 0x71}}),
            at("creeping only on fourth frames", kShot, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x45}},
               {{hFFD1, 0x50}, {hFFDB, 0x45}}),
            at("creeping to -X", kShot, {{hFFDF, 1}, {hFFF0, 4}, {hFFDB, 0x45}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFDB, 0x46}}),
            at("frame 0x49: flying next (to +X)", kShot, {{hFFDF, 2}, {hFFF0, 8}, {hFFDB, 0x48}},
               {{hFFDF, 4}, {hFFD1, 0x51}, {hFFDB, 0x49}}),
            at("made with frame 0x49: counting on past it", kShot, {{hFFDF, 1}, {hFFF0, 0}, {hFFDB, 0x49}},
               {{hFFDF, 1}, {hFFDB, 0x4A}}),
            at("flying to -X on any frame", kShot, {{hFFDF, 3}, {hFFF0, 3}}, {{hFFDF, 3}, {hFFD1, 0x4E}}),
            at("flying to +X, nothing else", kShot, {{hFFDF, 4}, {hFFF0, 1}, {hFFEC, 5}, {hFFDB, 0x49}, {hFFDC, 0}, {hFFE2, 0x48}},
               {{hFFDF, 4}, {hFFD1, 0x52}, {hFFEC, 5}, {hFFDB, 0x49}, {hFFDC, 0}, {hFFE2, 0x48}}),
        });
}

// The creeping states' fourth frames in both directions, the last creeping step to -X, and the
// frame count wrapping.
TEST(AcceleratingShot, CreepingEdges)
{
    // The frames 1, 2, 3 and 5 surround the multiples of four on both sides, so a test of fewer
    // bits of hFFF0 would fail here. 0xFC and 0 are multiples as well and do step. hFFDB is a
    // byte: from 0xFF it goes to 0x00, which is not 0x49, so that shot stays in state 2.
    rig_run_cases(later_cart(),
                  {
                      at("to -X on an odd frame: still", kShot, {{hFFDF, 1}, {hFFF0, 3}, {hFFDB, 0x45}},
                         {{hFFDF, 1}, {hFFD1, 0x50}, {hFFDB, 0x45}}),
                      at("to -X on the frame after a fourth: still", kShot, {{hFFDF, 1}, {hFFF0, 5}, {hFFDB, 0x45}},
                         {{hFFDF, 1}, {hFFD1, 0x50}, {hFFDB, 0x45}}),
                      at("to +X on an even frame between the fourth: still", kShot,
                         {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x45}},
                         {{hFFDF, 2}, {hFFD1, 0x50}, {hFFDB, 0x45}}),
                      at("to +X on an odd frame: still", kShot, {{hFFDF, 2}, {hFFF0, 1}, {hFFDB, 0x45}},
                         {{hFFDF, 2}, {hFFD1, 0x50}, {hFFDB, 0x45}}),
                      at("to +X a step, not yet flying", kShot, {{hFFDF, 2}, {hFFF0, 4}, {hFFDB, 0x46}},
                         {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x47}}),
                      at("frame 0x49 to -X: flying to -X next", kShot, {{hFFDF, 1}, {hFFF0, 0xFC}, {hFFDB, 0x48}},
                         {{hFFDF, 3}, {hFFD1, 0x4F}, {hFFDB, 0x49}}),
                      at("the frame count wraps past 0xFF", kShot, {{hFFDF, 2}, {hFFF0, 0}, {hFFDB, 0xFF}},
                         {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x00}}),
                  });
}

// Made with frame 0x45: four creeping steps on the fourth frames, then two pixels on every call.
TEST(AcceleratingShot, FourCreepingStepsThenFlight)
{
    // From frame 0x45 the steps on calls 0, 4, 8 and 12 give 0x46, 0x47, 0x48 and 0x49, so the
    // state turns to 4 at the end of call 12 and the first two-pixel move is call 13.
    GBContext* ctx = object_sequence(
        later_cart(),
        [](GBContext* m) {
            object_set_x(m, 0x0150);
            object_set_y(m, 0x0180);
            rig_poke(m, hFFDD, 0x20);
            rig_poke(m, hFFDB, 0x45);
        },
        [](GBContext* m, RigMode mode) {
            // The set-up call comes before the loop, so the positions compared inside it already
            // include the 0x0B pixels to +X.
            object_call(m, kShot, mode);
            std::vector<int> creeps;
            int flying_from = -1;
            for (int i = 0; i < 0x20; i++) {
                const u16 x = object_x(m);
                // Read before the call, as the state at its start decides the step. Call 12 starts
                // in state 2, moves one pixel and counts as a creep even though it ends in state
                // 4.
                const bool flying = rig_peek(m, hFFDF) == 4;
                rig_poke(m, hFFF0, (u8)i);
                object_call(m, kShot, mode);
                if (flying)
                    EXPECT_EQ(object_x(m), x + 2) << "call " << i;
                else if (object_x(m) == x + 1)
                    creeps.push_back(i);
                // The test for a negative value keeps the first call that ends in state 4; without
                // it every later call would overwrite the number.
                if (flying_from < 0 && rig_peek(m, hFFDF) == 4)
                    flying_from = i;
            }
            EXPECT_EQ(creeps, (std::vector<int>{0, 4, 8, 12}));
            EXPECT_EQ(flying_from, 12);
        });
    // 0x0B pixels from the set-up, four from creeping, and two for each of the calls 13 to 31,
    // which are 0x20 - 13 = 19: 0x0150 + 11 + 4 + 38 = 0x0185. Y changes in the set-up alone, so
    // it ends at 0x0180 - 0x0F = 0x0171.
    EXPECT_EQ(object_x(ctx), 0x0150 + 0x0B + 4 + 2 * (0x20 - 13));
    EXPECT_EQ(object_y(ctx), 0x0180 - 0x0F);
    rig_destroy(ctx);
}

} // namespace
