// The looping flyer, the wave flyer, the hopping walker, the two animated walkers that borrow
// walking states, and the short-lived object.
#include "tests/game/bank16/middle_kinds.h"

namespace {

// Builds the terrain set-up the rows start from. Row 8 is the block row of the object's default
// hFFD4 of 0x80 (0x80 >> 4 = 8), and 0xFF leaves the terrain open. The wall offset is in signed
// pixels from the object's X, and 0 means no wall, so a wall at the object's own X cannot be asked
// for.
RigSetup ground(bool solid = true, int wall_at = 0)
{
    // Captures by value, because the lambda runs after ground has returned and its parameters are
    // gone.
    return [=](GBContext* m) {
        object_flat_terrain(m, solid ? 8 : 0xFF);
        // The wall is placed from the position before the routine runs. The hopper's -9 gives
        // 0x0150 - 9 = 0x0147, which is 7 pixels beyond 0x014E, where its two-pixel step ends; +9
        // is the mirror, 7 beyond 0x0152.
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// One row: the values in set are laid over the common object by kind_object. Unless a row sets
// them, expectations count from hFFD1 = 0x50 and hFFD4 = 0x80, so 0x7E means two pixels up. The
// default terrain is solid, so a row that needs open air must pass ground(false).
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// ---- the looping flyer ----------------------------------------------------------------------------

constexpr u16 kLooper = 0x59A6;

// Follows the states 0, 5, 6, 7 and 2. hFFE8 serves two of them: in state 5 it counts pixels
// climbed, and 0x3E + 2 = 0x40 ends the climb and reloads it with 9; in state 6 it counts down 9,
// 6, 3, 0, so the dip is three runs of three pixels. State 7 uses hFFE0 as its index instead, and
// index 7 is the eighth step, which clears it and enters the swing.
TEST(LoopingFlyer, ClimbDipFall)
{
    // Turns a cartridge address into a pointer within kProfile, so that fall[n] is the byte at
    // 0x74AB + n and the expectations use the same bytes as the routine.
    const u8* fall = kProfile + (0x74AB - kProfileAt);
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: the climb first, from the next run", kLooper, {{hFFDF, 0}, {hFFE8, 0}},
               {{hFFDF, 5}, {hFFE2, 0x4D}, {hFFD4, 0x80}, {hFFE8, 0}}),
            at("climbing two a run", kLooper, {{hFFDF, 5}, {hFFE8, 0x10}}, {{hFFDF, 5}, {hFFE8, 0x12}, {hFFD4, 0x7E}}),
            at("0x40 up: the dip", kLooper, {{hFFDF, 5}, {hFFE8, 0x3E}}, {{hFFDF, 6}, {hFFE8, 9}, {hFFD4, 0x7E}}),
            at("dipping three a run", kLooper, {{hFFDF, 6}, {hFFE8, 9}}, {{hFFDF, 6}, {hFFE8, 6}, {hFFD4, 0x83}}),
            at("the third dip: the fall, frame 0x97", kLooper, {{hFFDF, 6}, {hFFE8, 3}},
               {{hFFDF, 7}, {hFFE8, 0}, {hFFDB, 0x97}, {hFFD4, 0x83}}),
            at("falling on the curve", kLooper, {{hFFDF, 7}, {hFFE0, 2}}, {{hFFDF, 7}, {hFFE0, 3}, {hFFD4, (u16)(0x80 + fall[2])}}),
            at("the fall's eighth step moves and faces the player", kLooper, {{hFFDF, 7}, {hFFE0, 7}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE0, 0}, {hFFD4, (u16)(0x80 + fall[7])}}),
        });
}

// The swing has two indexes: hFFE8 for the way down, rising in all four states, and hFFE9 for the
// way across, rising in states 1 and 2 and falling in 3 and 4. When hFFE8 passes 0x0F the states
// go 1, 3, 2, 4 and back to 1. The turn takes one index back: state 1 goes from 0x0F to 0x10 and
// then to 0x0F for state 3, and state 3 goes from 1 to 0 and then to 1 for state 2.
TEST(LoopingFlyer, Swings)
{
    // Swing rows need open air: ground would send the object back to state 5 with both indexes
    // cleared, hiding the step under test.
    auto swing = [](const char* name, u8 state, u8 down, u8 across, std::vector<RigVal> expect) {
        return at(name, kLooper, {{hFFDF, state}, {hFFE8, down}, {hFFE9, across}}, expect, ground(false));
    };
    rig_run_cases(
        middle_cart(),
        {
            // Index 3 of the across table differs from index 4.
            // Index 8 of the across table differs from both its neighbours and from index 4, where the
            // vertical index stands.
            swing("state 1: -X on the table forwards, down", 1, 4, 8,
                  {{hFFDF, 1}, {hFFD1, (u16)(0x50 - kSwingAcross[8])}, {hFFE9, 9}, {hFFD4, (u16)(0x80 + kSwingDown[4])}, {hFFE8, 5}}),
            swing("state 2: +X", 2, 4, 8, {{hFFD1, (u16)(0x50 + kSwingAcross[8])}, {hFFE9, 9}}),
            swing("state 3: +X, the table backwards", 3, 4, 8, {{hFFD1, (u16)(0x50 + kSwingAcross[8])}, {hFFE9, 7}}),
            swing("state 4: -X, backwards", 4, 4, 8, {{hFFD1, (u16)(0x50 - kSwingAcross[8])}, {hFFE9, 7}}),
            at("ground in the next column only: the swing goes on", kLooper, {{hFFDF, 2}, {hFFE8, 2}, {hFFE9, 3}},
               {{hFFDF, 2}, {hFFD1, (u16)(0x50 + kSwingAcross[3])}, {hFFE9, 4}, {hFFD4, (u16)(0x80 + kSwingDown[2])},
                {hFFE8, 3}},
               [](GBContext* m) {
                   // One entry for each 16-pixel column. The object at X 0x50 is in column 5 and
                   // the ground is in column 6, the side state 2 moves towards, so the row shows
                   // that ground ahead does not end the swing.
                   object_terrain(m, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF});
               }),
            swing("state 1's sixteenth frame: state 3, one index back", 1, 0x0F, 0x0F,
                  {{hFFDF, 3}, {hFFE8, 0}, {hFFE9, 0x0F}, {hFFD4, (u16)(0x80 + kSwingDown[0x0F])}}),
            swing("state 2's: state 4", 2, 0x0F, 0x0F, {{hFFDF, 4}, {hFFE8, 0}, {hFFE9, 0x0F}}),
            swing("state 3's: state 2, not 1", 3, 0x0F, 1, {{hFFDF, 2}, {hFFE8, 0}, {hFFE9, 1}}),
            swing("state 4's: state 1", 4, 0x0F, 1, {{hFFDF, 1}, {hFFE8, 0}, {hFFE9, 1}}),
            at("ground: the step across made, none down, back to the climb", kLooper,
               {{hFFDF, 2}, {hFFE8, 6}, {hFFE9, 6}, {hFFE0, 5}, {hFFDB, 0x97}},
               {{hFFDF, 5}, {hFFE8, 0}, {hFFE9, 0}, {hFFE0, 0}, {hFFDB, 0x96}, {hFFD1, (u16)(0x50 + kSwingAcross[6])},
                {hFFD4, 0x80}}),
        });
}

// ---- the wave flyer -------------------------------------------------------------------------------

constexpr u16 kWave = 0x5AAD;

// The state holds the direction across (1 to -X, 2 to +X) and hFFE8 the phase of the wave; neither
// changes the other. Moves fall on even hFFF0, and twelve of them, indexes 0 to 0x0B, make a
// phase, so a phase carries the object twelve pixels across.
TEST(WaveFlyer, Phases)
{
    // Builds a mid-phase row. dy is signed, negative for up. The phase must stay as it was while
    // the index goes up by one.
    auto phase = [](const char* name, u8 state, u8 wave, u8 index, int dy, std::vector<RigVal> more = {}) {
        std::vector<RigVal> expect = {{hFFD1, (u16)(state == 1 ? 0x4F : 0x51)}, {hFFD4, (u16)(0x80 + dy)},
                                      {hFFE0, (u16)(index + 1)}, {hFFE8, wave}, {hFFDB, 0x40}};
        expect.insert(expect.end(), more.begin(), more.end());
        // hFFF0 = 2 is even, so the object moves, but is no multiple of 8, so the frame in hFFDB
        // must stay 0x40.
        return at(name, kWave, {{hFFDF, state}, {hFFE8, wave}, {hFFE0, index}, {hFFF0, 2}, {hFFDB, 0x40}}, expect,
                  ground(false));
    };
    // Phases 0 and 2 share the slowing steps and phases 1 and 3 the profile itself, with opposite
    // signs. In the last row phase 5 moves as phase 0, yet the count goes on from 5: 5 + 1 = 6,
    // and 6 & 3 = 2.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: towards the player once, no move on its run", kWave, {{hFFDF, 0}, {hFFE8, 2}, {hFFF0, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFE8, 2}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
            at("an odd frame: nothing", kWave, {{hFFDF, 1}, {hFFF0, 1}, {hFFDB, 0x40}},
               {{hFFD1, 0x50}, {hFFD4, 0x80}, {hFFDB, 0x40}, {hFFE0, 0}}),
            at("every eighth frame the frame toggles too", kWave, {{hFFDF, 1}, {hFFF0, 8}, {hFFDB, 0x40}},
               {{hFFD1, 0x4F}, {hFFDB, 0x41}}),
            phase("phase 0: up slowing", 1, 0, 1, -slowing_step(0x74A7, 1)),
            phase("phase 1: down speeding up", 2, 1, 1, kProfile[1]),
            phase("phase 2: down slowing", 1, 2, 1, slowing_step(0x74A7, 1)),
            phase("phase 3: up speeding up", 2, 3, 1, -kProfile[1]),
            at("the twelfth step ends the phase", kWave, {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 0x0B}, {hFFF0, 2}},
               {{hFFE0, 0}, {hFFE8, 2}, {hFFD4, (u16)(0x80 + kProfile[0x0B])}, {hFFD1, 0x4F}, {hFFDF, 1}}, ground(false)),
            at("phase 3 ends into phase 0", kWave, {{hFFDF, 2}, {hFFE8, 3}, {hFFE0, 0x0B}, {hFFF0, 2}},
               {{hFFE0, 0}, {hFFE8, 0}, {hFFD1, 0x51}, {hFFDF, 2}}, ground(false)),
            at("a phase above 3 moves as phase 0 and wraps", kWave, {{hFFDF, 1}, {hFFE8, 5}, {hFFE0, 0x0B}, {hFFF0, 2}},
               {{hFFE0, 0}, {hFFE8, 2}, {hFFD4, (u16)(0x80 - slowing_step(0x74A7, 0x0B))}}, ground(false)),
        });
}

// ---- the hopping walker ---------------------------------------------------------------------------

constexpr u16 kHopper = 0x5B1F;

// Open above the object except for a block in the row 0x12-0x14 pixels above it.
RigSetup low_ceiling()
{
    return [](GBContext* m) {
        object_flat_terrain(m, 0xFF);
        // The map has 0x100 bytes to a row of 16-pixel blocks. For an object at 0x0150, 0x0180:
        // 0x0180 - 0x14 = 0x016C is row 0x16 and 0x0150 is column 0x15, so the block goes to sB000
        // + 0x1615.
        rig_poke(m, (u16)(sB000 + ((u16)(object_y(m) - 0x14) >> 4) * 0x100 + ((object_x(m) >> 4) & 0xFF)), kWallBlock);
    };
}

// hFFF0 splits the work: even runs walk two pixels across, odd runs move along the hop curve.
// hFFE8 = 1 is the fall; the row with 2 shows that another value is handled as the rise. The
// fall's index stops at 0x15, so from there the speed stays the same. Falling rows that start at
// 0x80 - kProfile[3] arrive exactly at 0x80, which lands on row 8 but not on row 9.
TEST(HoppingWalker, WalksAndHops)
{
    // Shared by the free rise and the rise under a ceiling, which shows that the ceiling ends the
    // rise without taking the step back.
    const u8 rise3 = slowing_step(0x74A7, 3);
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: towards the player, the frame on fourth frames", kHopper, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFDB, 0x31}}),
            at("even frame: two to -X, the frame kept off fourth frames", kHopper, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFD1, 0x4E}, {hFFD4, 0x80}, {hFFDB, 0x30}}),
            at("even frame: two to +X", kHopper, {{hFFDF, 2}, {hFFF0, 2}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFD1, 0x52}, {hFFDD, 0x20}}),
            at("a block 0x0B pixels up to -X after the step: turned round", kHopper,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFDD, 0}, {hFFD4, 0x88}}, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4E}},
               [](GBContext* m) {
                   // hFFD4 is 0x88 here so that the height of the test matters: 0x0188 - 0x0B =
                   // 0x017D is in block row 0x17, while a point 8 pixels up or less would still be
                   // in row 0x18.
                   object_flat_terrain(m, 8);
                   object_block(m, 0x014E - 7, 0x0188 - 0x0B, kWallBlock);
               }),
            at("a wall to -X: turned round, the other attribute bytes kept", kHopper,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFDD, 0}, {hFFDC, 0x80}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4E}, {hFFDC, 0x80}}, ground(true, -9)),
            at("a wall to +X: turned round, no hop on that run", kHopper,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFDD, 0x20}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x52}, {hFFD4, 0x80}, {hFFE0, 3}}, ground(true, 9)),
            at("odd frame, rising", kHopper, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFE0, 4}, {hFFE8, 0}, {hFFD4, (u16)(0x80 - rise3)}, {hFFD1, 0x50}}, ground(false)),
            at("the curve's end: the top without a move", kHopper, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 2}, {hFFE0, 0x0B}},
               {{hFFE0, 0}, {hFFE8, 1}, {hFFD4, 0x80}}, ground(false)),
            at("a ceiling after the step up ends the rise", kHopper, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFE0, 0}, {hFFE8, 1}, {hFFD4, (u16)(0x80 - rise3)}}, low_ceiling()),
            at("falling", kHopper, {{hFFDF, 2}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFD4, 0x40}},
               {{hFFDF, 2}, {hFFE0, 4}, {hFFD4, (u16)(0x40 + kProfile[3])}}, ground(false)),
            at("the fall has no end but the ground", kHopper, {{hFFDF, 2}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 0x15}, {hFFD4, 0x40}},
               {{hFFE0, 0x15}, {hFFD4, (u16)(0x40 + kProfile[0x15])}}, ground(false)),
            at("falling past ground a block row below the feet", kHopper,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFD4, (u16)(0x80 - kProfile[3])}},
               {{hFFDF, 2}, {hFFE0, 4}, {hFFE8, 1}, {hFFD4, 0x80}}, [](GBContext* m) { object_flat_terrain(m, 9); }),
            at("landing swaps the way, not the facing", kHopper,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFDD, 0x20}, {hFFD4, (u16)(0x80 - kProfile[3])}},
               {{hFFDF, 1}, {hFFDD, 0x20}, {hFFE0, 0}, {hFFE8, 0}, {hFFD4, 0x80}}),
        });
}

// ---- the animated walkers and the short-lived object ------------------------------------------------

constexpr u16 kAnimatedLedge = 0x5BAF, kAnimatedPacer = 0x5BC5, kShortLived = 0x5BE1;

// The states are borrowed, so a sample of their steps is enough here; the rows mainly check that
// the animation runs beside them. The beats differ: kind 0x5D animates at hFFF0 = 4 but not at 2,
// while kind 0x58 does at 2. Kind 0x58's set-up leaves hFFEC at 1, which costs one run without a
// move to load the leg length 0x30 into hFFE9.
TEST(AnimatedWalkers, BorrowedStates)
{
    rig_run_cases(
        middle_cart(),
        {
            at("kind 0x5D set-up, animated on a fourth frame", kAnimatedLedge, {{hFFDF, 0}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFEA, 1}, {hFFDB, 0x41}}),
            at("kind 0x5D state 1 is the ledge-turning walker's", kAnimatedLedge, {{hFFDF, 1}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFEA, 0}, {hFFDB, 0x40}}),
            at("kind 0x5D at a ledge turns like that walker", kAnimatedLedge, {{hFFDF, 2}, {hFFF0, 1}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x50}}, ground(false)),
            at("kind 0x58 set-up through its table, animated first; nothing else touched (the player's sA201)",
               kAnimatedPacer, {{hFFDF, 0}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x40}, {sA201, 0x10}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDE, 0x10}, {hFFE2, 0x4E}, {hFFEC, 1}, {hFFEA, 1}, {hFFDB, 0x41},
                {sA201, 0x10}}),
            at("kind 0x58's first state run only starts the leg", kAnimatedPacer, {{hFFDF, 1}, {hFFEC, 1}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 0x30}, {hFFD1, 0x50}}),
            at("kind 0x58 walking to +X with the pacer's step", kAnimatedPacer, {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 5}, {hFFF0, 1}},
               {{hFFDF, 2}, {hFFE9, 4}, {hFFD1, 0x51}}),
        });
}

// hFFEC counts the runs left, and the run that finds it at 1 removes the object. hFFD8 is set to 2
// so that its arrival in sAF3E can be told from the 0 seen while waiting.
TEST(ShortLivedObject, WaitsThenGoes)
{
    rig_run_cases(middle_cart(),
                  {
                      at("set-up: palette bit 4, 0x20 runs; nothing else", kShortLived, {{hFFDF, 0}, {hFFDB, 0x33}, {hFFE2, 0x11}},
                         {{hFFDF, 1}, {hFFDE, 0x10}, {hFFEC, 0x20}, {hFFDB, 0x33}, {hFFE2, 0x11}, {hFFD1, 0x50}}),
                      at("waiting", kShortLived, {{hFFDF, 1}, {hFFEC, 2}}, {{hFFDF, 1}, {hFFEC, 1}, {sAF3E, 0}}),
                      at("the last run: gone, counted", kShortLived,
                         {{hFFDF, 1}, {hFFEC, 1}, {hFFD8, 2}, {sA28D, 0x41}, {sAF41, 5}},
                         {{hFFDF, 0}, {hFFD1, 0}, {sAF3E, 2}, {sA28D, 0x42}, {sAF41, 4}, {sAF26, 0}}),
                  });
}

// From the set-up: removed on the 0x20th state run after it, not the 0x21st.
TEST(ShortLivedObject, LivesThirtyTwoStateRuns)
{
    int runs = 0;
    GBContext* ctx = object_sequence(
        middle_cart(),
        [](GBContext* m) {
            // A sequence takes no row, so the object's values are set by hand. The loop below
            // waits for this 2 to turn up in sAF3E.
            for (const RigVal& v : kind_object({{hFFDF, 0}, {hFFD8, 2}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // Restarts the count on each call of the body, so that runs from an earlier call are
            // not added in.
            runs = 0;
            object_call(m, kShortLived, mode);
            // The set-up call above is not counted. From 0x20, 31 runs bring hFFEC down to 1 and
            // the 32nd removes the object. The cap of 0x40 ends the loop if the object never goes,
            // and the check on the count then fails instead of the test hanging.
            while (rig_peek(m, sAF3E) != 2 && runs < 0x40) {
                object_call(m, kShortLived, mode);
                runs++;
            }
        });
    // EXPECT rather than ASSERT lets a failed count go on to the rig_destroy below.
    EXPECT_EQ(runs, 0x20);
    rig_destroy(ctx);
}

} // namespace
