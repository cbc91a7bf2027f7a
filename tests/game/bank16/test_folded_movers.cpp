// The turn-round tails that the folded movers share, and the hopping lunger.
#include "tests/game/bank16/kind_tables.h"

namespace {

// Checks two short shared tails by their register results, then the hopping lunger through set-up,
// hop, landing and lunge. Single runs go through at() and rig_run_cases(); the last test instead
// calls the routine many times on one machine to follow a whole lunge. States 1 and 2 hop to -X
// and +X, 3 and 4 lunge the same ways, and hFFEC holds the pause that must run out before either
// moves.
constexpr u16 kTurnRound = 0x5D2D, kSwapState = 0x5D33, kLunger = 0x4848;

std::vector<RigVal> object(std::vector<RigVal> more) { return kind_object(more); }

// `wall_side` is -1, +1 or 0 for no wall. The wall is 7 pixels from the unmoved X, with no pixel
// added for a step, because the lunger probes before it moves.
RigSetup terrain(bool ground = true, int wall_side = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, ground ? 8 : 0xFF);
        if (wall_side)
            object_wall(m, (u16)(object_x(m) + 7 * wall_side), object_y(m));
    };
}

// No ground; a single block 7 pixels beside the object on the side `side`, 0x0B pixels above its feet.
RigSetup head_block(int side)
{
    // The cases using this put Y at 0x0188, so the block's pixel is at 0x017D, one row above the
    // feet. Without ground, nothing but the block can cause the turn.
    return [=](GBContext* m) {
        object_flat_terrain(m, 0xFF);
        object_block(m, (u16)(object_x(m) + 7 * side), (u16)(object_y(m) - 0x0B), kWallBlock);
    };
}

RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = terrain())
{
    return RigCase{name, entry, object(set), expect, 0, setup};
}

// Both tails over the states they meet and the ones no mover hands them.
TEST(TurnRoundTails, OverTheirEntries)
{
    struct Row {
        u16 entry;
        u8 state, facing, state_after, facing_after;
    };
    // Both tails XOR the state with 3, so 1 and 2 swap and so do 0 and 3. Only kTurnRound also
    // flips bit 5 of the facing byte; 0x35 becoming 0x15 shows that the other bits are kept. A
    // ends with the new state in either tail.
    const Row rows[] = {
        {kTurnRound, 1, 0x00, 2, 0x20}, {kTurnRound, 2, 0x20, 1, 0x00}, {kTurnRound, 1, 0x35, 2, 0x15},
        {kTurnRound, 3, 0x00, 0, 0x20}, {kSwapState, 1, 0x20, 2, 0x20}, {kSwapState, 2, 0x00, 1, 0x00},
        {kSwapState, 0, 0x20, 3, 0x20}, {kSwapState, 3, 0x00, 0, 0x00},
    };
    std::vector<RigCase> cases;
    // Fixed storage, so the name pointers stay valid while the list of cases grows.
    static char names[sizeof rows / sizeof rows[0]][64];
    int i = 0;
    for (const Row& r : rows) {
        snprintf(names[i], sizeof names[i], "16:%04X from state %d, facing 0x%02X", r.entry, r.state, r.facing);
        cases.push_back(at(names[i], r.entry, {{hFFDF, r.state}, {hFFDD, r.facing}},
                           {{hFFDF, r.state_after}, {hFFDD, r.facing_after}, {RIG_A, r.state_after}}));
        i++;
    }
    rig_run_cases(kinds_cart(), cases);
}

TEST(HoppingLunger, SetUpAndPause)
{
    // Set-up overwrites hFFEC with 1 whatever it held, here 0x30, so the next run counts it to 0
    // and hops in that same run. A longer pause returns before the probe: the wall beside the last
    // case leaves state and facing as they were.
    rig_run_cases(kinds_cart(),
                  {
                      at("set-up: towards the player, contact type 0x4D, one run of pause", kLunger,
                         {{hFFDF, 0}, {hFFEC, 0x30}}, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFEC, 1}}),
                      at("the first run after set-up hops at once, frame 0x38", kLunger,
                         {{hFFDF, 2}, {hFFEC, 1}, {hFFE8, 0}, {hFFE0, 0}, {hFFDB, 0x34}},
                         {{hFFEC, 0}, {hFFDB, 0x38}, {hFFD1, 0x51}, {hFFE0, 1}}),
                      at("the pause's end to -X: frame 0x38, the hop", kLunger,
                         {{hFFDF, 1}, {hFFEC, 1}, {hFFE8, 0}, {hFFE0, 0}, {hFFDB, 0x34}},
                         {{hFFEC, 0}, {hFFDB, 0x38}, {hFFD1, 0x4F}, {hFFE0, 1}}),
                      at("pausing: no move, no wall check", kLunger, {{hFFDF, 1}, {hFFEC, 5}, {hFFDD, 0}},
                         {{hFFEC, 4}, {hFFD1, 0x50}, {hFFDF, 1}, {hFFDD, 0}}, terrain(true, -1)),
                  });
}

TEST(HoppingLunger, Hop)
{
    // The rise has its own curve at 0x74A7, found inside kProfile by its distance from kProfileAt.
    // Index 0x0B is its last entry: that run still rises, then clears the index and sets hFFE8 to
    // 1 for the fall. The fall adds from the start of kProfile, and its index stays at 0x0C once
    // there. A wall ends the run before either step, so X, Y and the index keep their values while
    // hFFE9 is cleared.
    const u8* rise = kProfile + (0x74A7 - kProfileAt);
    rig_run_cases(
        kinds_cart(),
        {
            at("rising to -X along the short curve", kLunger, {{hFFDF, 1}, {hFFE8, 0}, {hFFE0, 2}, {hFFD4, 0x70}},
               {{hFFD1, 0x4F}, {hFFD4, (u16)(0x70 - rise[2])}, {hFFE0, 3}, {hFFE8, 0}}),
            at("the top: frame 0x34, falling next", kLunger,
               {{hFFDF, 2}, {hFFE8, 0}, {hFFE0, 0x0B}, {hFFD4, 0x70}, {hFFDB, 0x38}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x70 - rise[0x0B])}, {hFFE0, 0}, {hFFE8, 1}, {hFFDB, 0x34}}),
            at("falling", kLunger, {{hFFDF, 2}, {hFFE8, 1}, {hFFE0, 0x0C}, {hFFD4, 0x60}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x60 + kProfile[0x0C])}, {hFFE0, 0x0C}}),
            at("a wall while falling: turned, no vertical step", kLunger,
               {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 5}, {hFFD4, 0x60}, {hFFDD, 0}, {hFFE9, 2}},
               {{hFFD1, 0x50}, {hFFD4, 0x60}, {hFFE0, 5}, {hFFE8, 1}, {hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 0}},
               terrain(false, -1)),
            at("a wall to +X", kLunger, {{hFFDF, 2}, {hFFE8, 0}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x50}}, terrain(true, +1)),
            // Feet 8 pixels into a block row: only a probe that looks 0x0B up sees the block.
            at("a block 0x0B pixels up to -X", kLunger, {{hFFDF, 1}, {hFFE8, 0}, {hFFD4, 0x88}, {hFFDD, 0}, {hFFE9, 2}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x50}, {hFFE9, 0}}, head_block(-1)),
            at("a block 0x0B pixels up to +X", kLunger, {{hFFDF, 2}, {hFFE8, 0}, {hFFD4, 0x88}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x50}}, head_block(+1)),
        });
}

TEST(HoppingLunger, Landing)
{
    // Landing on row 8 from just above it, moving to -X (X 0x14F after the step).
    auto land = [](const char* name, u8 state, u8 facing, u8 hops, u16 player_x, std::vector<RigVal> expect) {
        // hFFE8 = 1 makes this a falling run that finds ground. The landing adds one to the hops
        // in hFFE9, and a third hop, 2 + 1, turns the lunger and clears them. A near player starts
        // a lunge instead, state 3 to -X or 4 to +X. If that means turning round, the count
        // becomes 2 minus the old one: 0 gives 2, and 2 gives 0.
        return at(name, kLunger,
                  {{hFFDF, state},
                   {hFFDD, facing},
                   {hFFE8, 1},
                   {hFFE0, 4},
                   {hFFE9, hops},
                   {hFFD4, 0x80},
                   {RIG_WORD | sAF30, player_x}},
                  expect);
    };
    rig_run_cases(kinds_cart(), {
                                    land("the player far: a hop counted", 1, 0, 0, 0x0300,
                                         {{hFFDF, 1}, {hFFE9, 1}, {hFFE0, 0}, {hFFE8, 0}, {hFFEC, 8}}),
                                    land("the third hop: turned round", 1, 0, 2, 0x0300,
                                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 0}, {hFFEC, 8}}),
                                    land("the player near on the facing side: lunging", 1, 0, 1, 0x0130,
                                         {{hFFDF, 3}, {hFFDD, 0}, {hFFE9, 2}, {hFFEC, 8}, {hFFEB, 0}}),
                                    land("the player near behind: turned to him, the hops from 2 - hFFE9", 1, 0, 0,
                                         0x0160, {{hFFDF, 4}, {hFFDD, 0x20}, {hFFE9, 2}, {hFFEC, 8}, {hFFEB, 0}}),
                                    land("the player near behind with hFFE9 2: it wraps to 0", 2, 0x20, 2, 0x0130,
                                         {{hFFDF, 3}, {hFFDD, 0x00}, {hFFE9, 0}}),
                                    land("equal X: the low byte 0x51 has bit 7 clear, so the +X side", 2, 0x20, 0,
                                         0x0151, {{hFFDF, 4}, {hFFDD, 0x20}, {hFFE9, 1}}),
                                });
}

TEST(HoppingLunger, Lunge)
{
    // hFFEA numbers the jabs: 0 to 2 move 4 pixels out, 3 to 5 move 4 back, and 6 ends the lunge.
    // To -X that is 0x50 to 0x4C going out and 0x50 to 0x54 coming back. Each jab flips bit 0 of
    // the frame, 0x34 to 0x35 or 0x37 to 0x36. The end returns to the hopping state of the same
    // side, unless hFFE9 has reached 3.
    rig_run_cases(
        kinds_cart(),
        {
            at("the pause before", kLunger, {{hFFDF, 3}, {hFFEC, 2}, {hFFF0, 0}}, {{hFFEC, 1}, {hFFD1, 0x50}}),
            at("only on hFFF0 & 3 == 0", kLunger, {{hFFDF, 3}, {hFFEC, 0}, {hFFF0, 2}, {hFFEA, 0}},
               {{hFFEA, 0}, {hFFD1, 0x50}}),
            at("a jab out to -X", kLunger, {{hFFDF, 3}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x34}},
               {{hFFEA, 1}, {hFFDB, 0x35}, {hFFD1, 0x4C}}),
            at("a jab back from -X", kLunger, {{hFFDF, 3}, {hFFF0, 4}, {hFFEA, 3}, {hFFDB, 0x37}},
               {{hFFEA, 4}, {hFFDB, 0x36}, {hFFD1, 0x54}}),
            at("a jab out to +X, through a wall", kLunger, {{hFFDF, 4}, {hFFF0, 8}, {hFFEA, 2}, {hFFDB, 0x34}},
               {{hFFEA, 3}, {hFFDB, 0x35}, {hFFD1, 0x54}}, terrain(true, +1)),
            at("a jab back from +X", kLunger, {{hFFDF, 4}, {hFFF0, 8}, {hFFEA, 5}}, {{hFFEA, 6}, {hFFD1, 0x4C}}),
            at("the end: hopping on", kLunger, {{hFFDF, 4}, {hFFF0, 0}, {hFFEA, 6}, {hFFE9, 1}, {hFFDD, 0x20}},
               {{hFFEA, 0}, {hFFEC, 8}, {hFFDF, 2}, {hFFE9, 1}, {hFFDD, 0x20}, {hFFD1, 0x50}}),
            at("the end after the third hop: turned round", kLunger,
               {{hFFDF, 3}, {hFFF0, 0}, {hFFEA, 6}, {hFFE9, 3}, {hFFDD, 0}},
               {{hFFEA, 0}, {hFFEC, 8}, {hFFDF, 2}, {hFFE9, 0}, {hFFDD, 0x20}}),
        });
}

// A whole lunge toward a near player: 12 pixels out and 12 back, ending where it started.
TEST(HoppingLunger, WholeLunge)
{
    std::vector<u16> xs;
    GBContext* ctx = object_sequence(
        kinds_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            for (const RigVal& v : object({{hFFDF, 4}, {hFFEC, 8}, {hFFEA, 0}, {hFFE9, 0}, {hFFDB, 0x34}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // Cleared on every call so that xs holds the positions of one pass only.
            xs.clear();
            // Runs 0 to 7 use up the pause of 8. The jabs fall on hFFF0 = 8, 12 and 16 going out
            // and 20, 24 and 28 coming back, and 32 ends the lunge. Runs 33 to 35 are in the new
            // pause of 8, so X does not move again before the checks.
            for (int i = 0; i < 8 + 7 * 4; i++) {
                rig_poke(m, hFFF0, (u8)i);
                object_call(m, kLunger, mode);
                xs.push_back(object_x(m));
            }
        });
    u16 far = 0;
    for (u16 x : xs)
        far = x > far ? x : far;
    // Three jabs of 4 pixels from 0x0150 reach 0x015C.
    EXPECT_EQ(far, 0x015C);
    EXPECT_EQ(xs.back(), 0x0150);
    EXPECT_EQ(rig_peek(ctx, hFFDF), 2);
    EXPECT_EQ(rig_peek(ctx, hFFDB), 0x34);
    // The machine from object_sequence() is released here, after the last peek at it.
    rig_destroy(ctx);
}

} // namespace
