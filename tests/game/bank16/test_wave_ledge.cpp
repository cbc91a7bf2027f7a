// The wave platform, the ledge pacer, the ceiling patroller's walking states and the pacing
// shooter's walk back (all read inside the folded movers' routine).
#include "tests/game/bank16/later_kinds.h"

namespace {

// The player's position (not its reference point) where the carried cases start.
constexpr u16 kPlayerX = 0x0200, kPlayerY = 0x0100;

// `wall_at` is a signed distance in pixels from the object's X, with 0 for no wall. For an object
// at 0x0150, -0x0B gives 0x0145, in the column from 0x0140 to 0x014F.
RigSetup ground(int wall_at = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// The player's position is appended after the case's own values, so a case cannot choose another
// one through `set`. Cases compare it with kPlayerX and kPlayerY to tell whether the player was
// carried.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    set.push_back({RIG_WORD | hFFC2, kPlayerX});
    set.push_back({RIG_WORD | hFFC0, kPlayerY});
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// Takes `a` by value and extends that copy, so the caller's list is unchanged. It joins a case's
// own expectations with the list that created() returns.
std::vector<RigVal> plus(std::vector<RigVal> a, const std::vector<RigVal>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- the wave platform ----------------------------------------------------------------------------

constexpr u16 kWave = 0x6545, kRiseCurve = 0x74AB, kSinkCurve = 0x7488;

// State 0 faces the player, as state 2 with hFFDD 0x20 or state 1 with 0, and creates the
// companion. sAD00 must then hold the platform's X 0x0150 and Y 0x0180, high bytes first. Frame 0
// is one on which a walking platform would move, so X 0x50 shows that the set-up run ends without
// a step.
TEST(WavePlatform, SetUpAndCompanion)
{
    // The full table must not upset the platform itself: its state, contact type and palette come
    // out as usual, while the bytes checked at sAF08, sAF36 and sAF37 stay 0.
    rig_run_cases(
        later_cart(),
        {
            at("set-up: facing the player, its companion at its place with its facing; no step yet", kWave,
               {{hFFDF, 0}, {hFFDD, 0}, {hFFF0, 0}},
               plus({{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x20}, {hFFDE, 0x10}, {hFFD1, 0x50}, {hFFD4, 0x80}, {sAD00, 0x01},
                     {sAD00 + 1, 0x50}, {sAD00 + 3, 0x01}, {sAD00 + 4, 0x80}},
                    created(0x45, 0xA8, 0x20))),
            at("set-up with every slot in use: no companion, the platform the same", kWave,
               {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE2, 0x20}, {hFFDE, 0x10}, {sAF08, 0}, {sAF36, 0}, {sAF37, 0}},
               [](GBContext* m) {
                   object_flat_terrain(m, 8);
                   object_table_full(m);
               }),
        });
}

// On even frames the platform goes one pixel sideways and one curve step up or down. hFFE8 chooses
// the curve, 0 rising and 1 sinking, and hFFE0 is the step within it, 0 to 7. After step 7 the
// count returns to 0 and hFFE8 flips.
TEST(WavePlatform, TravelsInWavesCarryingThePlayer)
{
    // Rising and sinking are tested at different steps, 2 and 3, each read from its own curve. The
    // rise is subtracted from Y and the sink added, as Y grows downwards.
    const u8 up2 = curve_step(kRiseCurve, 2), down3 = curve_step(kSinkCurve, 3);
    const u8 up7 = curve_step(kRiseCurve, 7), down7 = curve_step(kSinkCurve, 7);
    // hFFE7 is 8 when the player rides and 0 when not; the rider gets the same change in X and Y
    // as the platform. The wall is tested first, so a turn moves neither of them and leaves hFFE0
    // and hFFE8 alone, and the wave goes on from the same point. Frame 4 still takes a step but
    // must not animate, while frame 8 does.
    rig_run_cases(
        later_cart(),
        {
            at("odd frames: nothing moves", kWave, {{hFFDF, 1}, {hFFF0, 1}, {hFFE7, 8}},
               {{hFFD1, 0x50}, {hFFD4, 0x80}, {RIG_WORD | hFFC2, kPlayerX}, {RIG_WORD | hFFC0, kPlayerY}}),
            at("rising to -X: the player carried both ways", kWave,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 2}, {hFFE7, 8}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFD4, (u16)(0x80 - up2)}, {hFFE0, 3}, {hFFE8, 0},
                {RIG_WORD | hFFC2, kPlayerX - 1}, {RIG_WORD | hFFC0, (u16)(kPlayerY - up2)}}),
            at("sinking to +X", kWave, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 3}, {hFFE7, 8}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 + down3)}, {hFFE0, 4},
                {RIG_WORD | hFFC2, kPlayerX + 1}, {RIG_WORD | hFFC0, (u16)(kPlayerY + down3)}}),
            at("the player not on it stays put", kWave, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 3}, {hFFE7, 0}},
               {{hFFD1, 0x51}, {RIG_WORD | hFFC2, kPlayerX}, {RIG_WORD | hFFC0, kPlayerY}}),
            at("the rise's eighth step: sinking next", kWave, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 7}},
               {{hFFD4, (u16)(0x80 - up7)}, {hFFE0, 0}, {hFFE8, 1}}),
            at("the sink's eighth step: rising next", kWave, {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 7}},
               {{hFFD4, (u16)(0x80 + down7)}, {hFFE0, 0}, {hFFE8, 0}}),
            at("every eighth frame the frame steps", kWave, {{hFFDF, 1}, {hFFF0, 8}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFEA, 1}, {hFFDB, (u16)(0x30 + kFourSteps[1])}}),
            at("fourth frames between the eighth: no frame step", kWave,
               {{hFFDF, 1}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFD1, 0x4F}, {hFFEA, 0}, {hFFDB, 0x30}}),
            at("a wall to -X: turned, nothing moved, the wave kept", kWave,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFDD, 0}, {hFFE8, 1}, {hFFE0, 4}, {hFFE7, 8}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 4}, {hFFE8, 1},
                {RIG_WORD | hFFC2, kPlayerX}, {RIG_WORD | hFFC0, kPlayerY}},
               ground(-0x0B)),
            at("a wall to +X", kWave, {{hFFDF, 2}, {hFFF0, 2}, {hFFDD, 0x20}, {hFFE8, 0}, {hFFE0, 4}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 4}}, ground(0x0B)),
        });
}

// ---- the ledge pacer and the ceiling patroller ------------------------------------------------------

constexpr u16 kLedgePacer = 0x6739, kCeilingLeft = 0x66FF, kCeilingRight = 0x6710;

// Flat ground with one column of 16 pixels (index 0-15 within each 256) open.
RigSetup gap(int column)
{
    // The index is the second hex digit from the right of X: column 3 covers 0x0130 to 0x013F and
    // column 4 covers 0x0140 to 0x014F. 0xFF leaves the chosen column without ground.
    return [=](GBContext* m) {
        u8 rows[16];
        for (int i = 0; i < 16; i++)
            rows[i] = i == column ? 0xFF : 8;
        object_terrain(m, rows);
    };
}

// The pacer steps first, on odd and even frames alike, and then looks for floor 0x10 pixels ahead
// of its new place. To +X it goes from 0x0150 to 0x0151 and looks at 0x0161, which is column 6.
TEST(LedgePacer, StepsThenTurnsAtLedges)
{
    // With column 4 open the pacer stands over the gap at 0x014F and still walks on, because its
    // probe sees solid column 3. At Y 0x84 the probe is below the top four pixels of row 8, so
    // even solid ground counts as none and it turns.
    rig_run_cases(
        later_cart(),
        {
            at("set-up: facing the player, the frame toggled", kLedgePacer, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x30}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFDB, 0x31}, {hFFD1, 0x50}}),
            at("a step to -X over ground", kLedgePacer, {{hFFDF, 1}, {hFFF0, 1}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFDB, 0x30}}),
            at("a step to +X over ground; even frames between the fourth keep the frame", kLedgePacer,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x30}}, {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x30}}),
            // After the step to 0x014F the floor probe looks at 0x013F (column 3).
            at("the ground ends 0x10 ahead to -X: the step taken, then turned", kLedgePacer, {{hFFDF, 1}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4F}}, gap(3)),
            at("the ground ends 0x10 ahead to +X", kLedgePacer, {{hFFDF, 2}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x51}}, gap(6)),
            at("a gap right under it is not seen: it looks 0x10 ahead", kLedgePacer, {{hFFDF, 1}}, {{hFFDF, 1}, {hFFD1, 0x4F}}, gap(4)),
            at("Y below a block row's top quarter: no floor anywhere", kLedgePacer, {{hFFDF, 1}, {hFFD4, 0x84}},
               {{hFFDF, 2}, {hFFD1, 0x4F}}),
            at("a wall ahead does not stop it", kLedgePacer, {{hFFDF, 1}}, {{hFFDF, 1}, {hFFD1, 0x4F}}, ground(-0x10)),
        });
}

// A ceiling 0x12 pixels above the object (row 0x16 for Y 0x0180), open in one column (0-15).
RigSetup ceiling(int open_column)
{
    // Blocks are laid at Y 0x016E, which is 0x0180 - 0x12, in all 16 columns of the page but the
    // open one. The column number is masked to 0 to 15, so an argument of -1 matches none and
    // gives a ceiling without a gap. The floor stays whole in each case, so a turn can only come
    // from the ceiling.
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        for (u16 x = 0x100; x < 0x200; x += 0x10)
            if (((x >> 4) & 0x0F) != open_column)
                object_block(m, x, 0x016E, kWallBlock);
    };
}

// As with the pacer, the step comes before the look ahead: from 0x014F the probe reaches 0x013F in
// column 3, from 0x0151 it reaches 0x0161 in column 6. Without any ceiling the object still moves
// its pixel before it turns, in spite of the floor below.
TEST(CeilingPatroller, StepsThenTurnsWhereTheCeilingEnds)
{
    rig_run_cases(
        later_cart(),
        {
            at("a step to -X under the ceiling", kCeilingLeft, {{hFFDF, 1}}, {{hFFDF, 1}, {hFFD1, 0x4F}}, ceiling(-1)),
            at("a step to +X under the ceiling", kCeilingRight, {{hFFDF, 2}}, {{hFFDF, 2}, {hFFD1, 0x51}},
               ceiling(-1)),
            at("the ceiling ends 0x10 ahead to -X: the step taken, then turned", kCeilingLeft,
               {{hFFDF, 1}, {hFFDD, 0}}, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4F}}, ceiling(3)),
            at("the ceiling ends 0x10 ahead to +X", kCeilingRight, {{hFFDF, 2}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFD1, 0x51}}, ceiling(6)),
            at("no ceiling at all: turning on every run", kCeilingLeft, {{hFFDF, 1}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4F}}),
        });
}

// ---- the pacing shooter's walk back -----------------------------------------------------------------

constexpr u16 kWalkBack = 0x6801;

// State 4 counts hFFEC down once in each run. When it reaches 0, the direction saved in hFFEF is
// reversed, 1 to 2 or 2 to 1, and hFFE8 is copied to hFFE9 as the distance to walk. X does not
// change on that run.
TEST(ThrowerWalkBack, WaitsThenWalksTheOtherWay)
{
    // The distances 0x30 and 0x18 differ so that a fixed value in hFFE9 would fail one of the
    // cases. The count is lowered before it is tested: 1 ends the wait at once, while 0 wraps to
    // 0xFF and needs 255 further runs, 256 in all.
    rig_run_cases(
        later_cart(),
        {
            at("waiting", kWalkBack, {{hFFDF, 4}, {hFFEC, 5}, {hFFDB, 0x90}}, {{hFFDF, 4}, {hFFEC, 4}, {hFFDB, 0x90}}),
            at("the wait over, saved walking to -X: walking to +X the full distance", kWalkBack,
               {{hFFDF, 4}, {hFFEC, 1}, {hFFEF, 1}, {hFFDD, 0}, {hFFE8, 0x30}, {hFFE9, 0}, {hFFDB, 0x90}},
               {{hFFDF, 2}, {hFFEC, 0}, {hFFDD, 0x20}, {hFFE9, 0x30}, {hFFDB, 0x92}, {hFFD1, 0x50}}),
            at("saved walking to +X: to -X", kWalkBack, {{hFFDF, 4}, {hFFEC, 1}, {hFFEF, 2}, {hFFDD, 0x20}, {hFFE8, 0x18}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 0x18}}),
            at("entered at 0: another 256 runs", kWalkBack, {{hFFDF, 4}, {hFFEC, 0}, {hFFEF, 1}},
               {{hFFDF, 4}, {hFFEC, 0xFF}}),
        });
}

} // namespace
