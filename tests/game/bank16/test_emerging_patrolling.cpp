// The emerging walker, the patrolling walker with its poses, and the homing dasher.
#include <string>

#include "tests/game/bank16/kind_tables.h"

namespace {

// Drives bank 16 object routines one run at a time and compares the registers and memory they
// leave. at() joins an entry address, the starting values from object(), the expected values and a
// terrain setup into a RigCase, and rig_run_cases() runs the list on a cart. A routine's state is
// in hFFDF, and the low bits of hFFF0 decide what a run does, so the cases commonly set both. The
// last test compares these walkers' wall probes with those of two other movers.
constexpr u16 kEmerging = 0x49A6, kPatrolling = 0x4A6F, kDasher = 0x4B43;

// A case names only the values that matter to it and kind_object() supplies the rest. The
// expectations rely on that base: an object left alone has X low byte 0x50 and Y low byte 0x80, so
// one step to -X reads 0x4F in hFFD1.
std::vector<RigVal> object(std::vector<RigVal> more) { return kind_object(more); }

// Ground from row 8 (none when `ground` is false) and a wall `offset` pixels beside the object
// after its step to that side (0: none).
RigSetup terrain(bool ground = true, int offset = 0)
{
    // Captured by value, because the setup runs after terrain() has returned. The object's
    // position is read when the setup runs, so the wall follows the X that the case gave the
    // object.
    return [=](GBContext* m) {
        object_flat_terrain(m, ground ? 8 : 0xFF);
        if (offset)
            object_wall(m, (u16)(object_x(m) + offset), object_y(m));
    };
}

RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = terrain())
{
    return RigCase{name, entry, object(set), expect, 0, setup};
}

// ---- the emerging walker ------------------------------------------------------------------------------

TEST(EmergingWalker, WaitDelayEmerge)
{
    // State 0 waits until the player is less than 0x40 away: low bytes 0x90 - 0x50 = 0x40 still
    // waits, 0x50 - 0x11 = 0x3F starts state 5. There hFFEA counts each run, and 0x1F + 1 = 0x20
    // clears it and starts state 6. State 6 adds one to the frame in hFFDB when hFFF0 & 7 is 0 and
    // leaves for a walking state on reaching 0x3E. From 0xFF the sum wraps to 0x00, which is below
    // 0x3E, so it goes on growing.
    rig_run_cases(
        kinds_cart(),
        {
            at("0x40 away: waiting", kEmerging, {{hFFDF, 0}, {sAF30, 0x90}}, {{hFFDF, 0}, {hFFE2, 0x20}}),
            at("0x3F away: the delay, counted from the next run", kEmerging,
               {{hFFDF, 0}, {sAF30, 0x11}, {hFFEA, 0}, {hFFF0, 2}, {hFFDB, 0x38}},
               {{hFFDF, 5}, {hFFE2, 0x20}, {hFFEA, 0}, {hFFDB, 0x38}}),
            at("the delay counts every run", kEmerging, {{hFFDF, 5}, {hFFEA, 3}, {hFFF0, 1}, {hFFDB, 0x38}},
               {{hFFDF, 5}, {hFFEA, 4}, {hFFDB, 0x38}}),
            at("the delay's end; the frame toggles on even frames", kEmerging,
               {{hFFDF, 5}, {hFFEA, 0x1F}, {hFFF0, 2}, {hFFDB, 0x38}}, {{hFFDF, 6}, {hFFEA, 0}, {hFFDB, 0x39}}),
            at("the delay's end on a growing frame: no growth on that run", kEmerging,
               {{hFFDF, 5}, {hFFEA, 0x1F}, {hFFF0, 8}, {hFFDB, 0x38}}, {{hFFDF, 6}, {hFFEA, 0}, {hFFDB, 0x39}}),
            at("emerging a frame on hFFF0 & 7 == 0", kEmerging, {{hFFDF, 6}, {hFFDB, 0x3A}, {hFFF0, 8}},
               {{hFFDF, 6}, {hFFDB, 0x3B}}),
            at("not on other frames", kEmerging, {{hFFDF, 6}, {hFFDB, 0x3A}, {hFFF0, 9}}, {{hFFDB, 0x3A}}),
            at("frame 0x3E: towards the player, contact type 0x4D", kEmerging,
               {{hFFDF, 6}, {hFFDB, 0x3D}, {hFFF0, 0}, {hFFE7, 0}}, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}}),
            at("a start frame above 0x3E wraps first", kEmerging, {{hFFDF, 6}, {hFFDB, 0xFF}, {hFFF0, 0}},
               {{hFFDF, 6}, {hFFDB, 0x00}}),
        });
}

// The player on it when it has grown: lifted by the X high byte that 16:73C6 leaves in B.
TEST(EmergingWalker, LiftsThePlayerByTheXHighByte)
{
    // hFFE7 = 0x08 is what puts the player on the walker here; the case above with 0 has no lift.
    // Player X 0x0000 is to -X of the object for both high bytes, so the state is 1 each time.
    // With high byte 3 the low byte in hFFC0 goes from 0x70 to 0x6D; with 0 it stays, which a
    // fixed lift would not give.
    auto grown = [](const char* name, u8 x_high, u8 lift) {
        return at(name, kEmerging,
                  {{hFFD0, x_high},
                   {hFFDF, 6},
                   {hFFDB, 0x3D},
                   {hFFF0, 0},
                   {hFFE7, 0x08},
                   {RIG_WORD | hFFC0, 0x0170},
                   {RIG_WORD | sAF30, 0x0000}},
                  {{hFFDF, 1}, {hFFC0, (u16)(0x70 - lift)}, {RIG_B, x_high}});
    };
    rig_run_cases(kinds_cart(), {
                                    grown("X high byte 3: 3 pixels up", 0x03, 3),
                                    grown("X high byte 0: not moved", 0x00, 0),
                                });
}

TEST(EmergingWalker, WalkAndFall)
{
    // The fall step for curve index 4. The index in hFFE0 is used first and raised afterwards, so
    // a case starting at 4 expects f added to Y and 5 left behind. States 1 and 2 walk to -X and
    // +X, 3 and 4 fall the same ways. Even frames make the sideways step in all four; odd frames
    // look for ground or move down the curve, so a walker over a gap still takes its even-frame
    // step before it begins to fall.
    const u8 f = kProfile[4];
    rig_run_cases(
        kinds_cart(),
        {
            at("state 1 steps on even frames, the frame toggling", kEmerging, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x3E}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {sA478, 0}, {hFFDB, 0x3F}}),
            at("state 2 steps on even frames", kEmerging, {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x3F}},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x3E}}),
            at("a wall: a sound, no turn, the step made", kEmerging, {{hFFDF, 1}, {hFFF0, 2}, {sA478, 0}, {hFFDD, 0}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {sA478, 1}, {hFFDD, 0}}, terrain(true, -1 - 0x0B)),
            at("a wall to +X", kEmerging, {{hFFDF, 2}, {hFFF0, 2}, {sA478, 0}}, {{hFFDF, 2}, {hFFD1, 0x51}, {sA478, 1}},
               terrain(true, 1 + 0x0B)),
            at("a wall over open ground: the sound; the ground is looked at on odd frames only", kEmerging,
               {{hFFDF, 1}, {hFFF0, 2}, {sA478, 0}}, {{hFFDF, 1}, {hFFD1, 0x4F}, {sA478, 1}}, terrain(false, -1 - 0x0B)),
            at("odd frames: ground found, nothing", kEmerging, {{hFFDF, 2}, {hFFF0, 3}}, {{hFFDF, 2}, {hFFD1, 0x50}}),
            at("odd frames to -X too", kEmerging, {{hFFDF, 1}, {hFFF0, 3}}, {{hFFDF, 1}, {hFFD1, 0x50}}),
            at("odd frames to -X with no ground: falling that way, no step", kEmerging, {{hFFDF, 1}, {hFFF0, 3}},
               {{hFFDF, 3}, {hFFD1, 0x50}, {hFFD4, 0x80}}, terrain(false)),
            at("odd frames: no ground, falling", kEmerging, {{hFFDF, 2}, {hFFF0, 3}}, {{hFFDF, 4}, {hFFD1, 0x50}},
               terrain(false)),
            at("falling on odd frames", kEmerging, {{hFFDF, 3}, {hFFF0, 1}, {hFFE0, 4}, {hFFD4, 0x60}},
               {{hFFDF, 3}, {hFFD4, (u16)(0x60 + f)}, {hFFE0, 5}, {hFFD1, 0x50}}),
            at("falling past ground in the next column to +X only", kEmerging,
               {{hFFDF, 3}, {hFFF0, 1}, {hFFE0, 4}, {hFFD4, 0x80}}, {{hFFDF, 3}, {hFFD4, (u16)(0x80 + f)}, {hFFE0, 5}},
               [](GBContext* m) {
                   // One ground row for each of 16 columns, 0xFF meaning none. X low byte 0x50 is
                   // in column 5, and only column 6 has ground, so a fall that also looked one
                   // column to +X would land here instead of going on.
                   object_terrain(m, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF});
               }),
            at("the fall curve's step 0x12 is not its last", kEmerging, {{hFFDF, 3}, {hFFF0, 1}, {hFFE0, 0x12}, {hFFD4, 0x40}},
               {{hFFDF, 3}, {hFFD4, (u16)(0x40 + kProfile[0x12])}, {hFFE0, 0x13}}),
            at("stepping on even frames while falling", kEmerging, {{hFFDF, 4}, {hFFF0, 2}, {hFFE0, 4}, {hFFD4, 0x60}},
               {{hFFDF, 4}, {hFFD4, 0x60}, {hFFD1, 0x51}}),
            at("landing: walking on, the curve restarted", kEmerging, {{hFFDF, 4}, {hFFF0, 1}, {hFFE0, 9}},
               {{hFFDF, 2}, {hFFE0, 0}, {hFFD4, 0x80}}),
        });
}

// ---- the patrolling walker ------------------------------------------------------------------------------

// The four frame steps of the walking cycle (16:7603, cartridge data): steps that tell the
// phases apart.
RigCart patrol_cart()
{
    RigCart cart = kinds_cart();
    // All four steps differ, so a wrong phase shows in the frame. In the even-frame case of
    // Walking, hFFEA goes from 1 to 2 before the lookup, entry 2 is 0x03, and 0x40 + 0x03 gives
    // the expected 0x43; a lookup before the count would give 0x42.
    rig_table(&cart, kObjectBank, 0x7603, {0x01, 0x02, 0x03, 0xFA});
    return cart;
}

TEST(PatrollingWalker, SetUpAndPose)
{
    // States 3 and 4 are the poses facing -X and +X. hFFE9 counts even frames only; 0x27 + 1 =
    // 0x28 ends the pose, clears the count, and sets 0x24 runs of standing in hFFEC. The state
    // drops by two, 3 to 1 and 4 to 2, so the walk goes the way the pose faced.
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up: facing the player, posing", kPatrolling, {{hFFDF, 0}, {hFFDE, 0x08}},
               {{hFFDF, 4}, {hFFDD, 0x20}, {hFFDB, 0x44}, {hFFDE, 0}, {hFFE2, 0x4D}}),
            at("the pose counts on even frames", kPatrolling, {{hFFDF, 3}, {hFFE9, 5}, {hFFF0, 2}, {hFFDB, 0x44}},
               {{hFFDF, 3}, {hFFE9, 6}, {hFFDB, 0x45}, {hFFD1, 0x50}}),
            at("so does the pose facing +X", kPatrolling,
               {{hFFDF, 4}, {hFFE9, 5}, {hFFE8, 0x11}, {hFFF0, 2}, {hFFDB, 0x44}},
               {{hFFDF, 4}, {hFFE9, 6}, {hFFE8, 0x11}, {hFFDB, 0x45}, {hFFD1, 0x50}}),
            at("odd frames change nothing", kPatrolling, {{hFFDF, 4}, {hFFE9, 5}, {hFFF0, 3}, {hFFDB, 0x44}},
               {{hFFDF, 4}, {hFFE9, 5}, {hFFDB, 0x44}}),
            at("nor in the pose facing -X", kPatrolling, {{hFFDF, 3}, {hFFE9, 5}, {hFFF0, 3}, {hFFDB, 0x44}},
               {{hFFDF, 3}, {hFFE9, 5}, {hFFDB, 0x44}}),
            at("the pose's end facing -X: standing, then walking to -X", kPatrolling,
               {{hFFDF, 3}, {hFFE9, 0x27}, {hFFEA, 2}, {hFFF0, 0}},
               {{hFFDF, 1}, {hFFE9, 0}, {hFFEA, 0}, {hFFEC, 0x24}}),
            at("the pose's end facing +X", kPatrolling, {{hFFDF, 4}, {hFFE9, 0x27}, {hFFF0, 0}},
               {{hFFDF, 2}, {hFFE9, 0}, {hFFEC, 0x24}}),
        });
}

// The divider set just before the call: DIV counts every 256 cycles from `base`, and a walking
// run reads it 0x1F0-0x1FF cycles later (0x3E88 is read as 0x40).
RigSetup divider(u16 base, int wall_offset = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        if (wall_offset)
            object_wall(m, (u16)(object_x(m) + wall_offset), object_y(m));
        // A write to DIV resets the divider on the Game Boy, so the poke comes before the counter
        // gets its base; the other order could lose the base.
        rig_poke(m, rDIV, 0);
        // DIV is the upper byte of this 16-bit counter. From 0x3E88 the read falls at
        // 0x4078-0x4087, so 0x40, with 0x78 cycles to spare on both sides before the byte would
        // change. 0x1E88 reads as 0x20 and 0x0500 as 0x06, both with low six bits that are not 0.
        m->div_counter = base;
    };
}

TEST(PatrollingWalker, Walking)
{
    auto walk = [](const char* name, u8 state, std::vector<RigVal> set, std::vector<RigVal> expect,
                   RigSetup setup = terrain()) {
        set.insert(set.begin(), {hFFDF, state});
        return at(name, kPatrolling, set, expect, setup);
    };
    // hFFEC counts the standing runs down on odd and even frames alike, while bit 3 of hFFDE flips
    // on even ones only. The run that takes it from 1 to 0 already walks: it sets frame 0x40 and
    // contact type 0x4C and, on an even frame, steps. Only that last case reads the divider, so
    // only it needs a fixed one.
    rig_run_cases(
        patrol_cart(),
        {
            walk("standing: only the tile bank blinks", 1, {{hFFEC, 5}, {hFFF0, 2}, {hFFDE, 0}, {hFFDB, 0x44}},
                 {{hFFEC, 4}, {hFFDE, 0x08}, {hFFD1, 0x50}, {hFFDB, 0x44}}),
            walk("odd frame while standing: no blink, still standing", 2,
                 {{hFFEC, 5}, {hFFF0, 3}, {hFFDE, 0}, {hFFDB, 0x44}, {hFFE2, 0x4D}},
                 {{hFFEC, 4}, {hFFDE, 0}, {hFFDB, 0x44}, {hFFE2, 0x4D}, {hFFD1, 0x50}}),
            walk("done standing: frame 0x40, contact type 0x4C; odd frame, no step", 1,
                 {{hFFEC, 1}, {hFFF0, 1}, {hFFEA, 0}}, {{hFFEC, 0}, {hFFDB, 0x40}, {hFFE2, 0x4C}, {hFFD1, 0x50}}),
            walk("done standing on an even frame: the walking cycle's next frame, and a step", 1,
                 {{hFFEC, 1}, {hFFF0, 2}, {hFFEA, 1}}, {{hFFEC, 0}, {hFFEA, 2}, {hFFDB, 0x43}, {hFFD1, 0x4F}},
                 divider(0x0500)),
        });
}

// The random pose: a moving run poses when the divider's low six bits are 0 and steps otherwise.
TEST(PatrollingWalker, TheDividerDecides)
{
    // A pose turns to the player's side whatever the walking direction was: state 2 with the
    // player at 0x0100 becomes state 3, and state 1 with the player to +X becomes 4. The 0x20 case
    // would pose if just five bits were tested. The odd-frame case uses a divider value that poses
    // on even frames, so a read there would show.
    rig_run_cases(
        kinds_cart(),
        {
            at("the divider at 0x40: posing, no step", kPatrolling,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x20}, {RIG_WORD | sAF30, 0x0100}},
               {{hFFDF, 3}, {hFFDD, 0x00}, {hFFD1, 0x50}, {hFFDB, 0x44}, {hFFE2, 0x4D}}, divider(0x3E88)),
            at("the divider at 5: a step", kPatrolling, {{hFFDF, 2}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFD1, 0x51}}, divider(0x0500)),
            at("a step on every even frame, not only every fourth", kPatrolling,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFF0, 2}, {hFFDD, 0x20}}, {{hFFDF, 2}, {hFFD1, 0x51}}, divider(0x0500)),
            at("the divider at 0x20 (low six bits not 0): a step", kPatrolling,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x20}}, {{hFFDF, 2}, {hFFD1, 0x51}}, divider(0x1E88)),
            at("state 1 poses as well", kPatrolling, {{hFFDF, 1}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x00}},
               {{hFFDF, 4}, {hFFDD, 0x20}, {hFFD1, 0x50}}, divider(0x3E88)),
            at("state 2 done standing walks on", kPatrolling, {{hFFDF, 2}, {hFFEC, 1}, {hFFF0, 0}},
               {{hFFDF, 2}, {hFFEC, 0}, {hFFDB, 0x40}, {hFFE2, 0x4C}, {hFFD1, 0x51}}, divider(0x0500)),
            at("odd frames: no divider read, no step", kPatrolling, {{hFFDF, 2}, {hFFEC, 0}, {hFFF0, 1}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFD1, 0x50}}, divider(0x3E88)),
        });
}

TEST(PatrollingWalker, Walls)
{
    // The step is kept when the walker turns: X ends at 0x4F or 0x51 with the state swapped and
    // bit 5 of hFFDD flipped. The probe is made after the step, hence the offsets of 1 + 7: from
    // 0x0150 to 0x014F, then 7 more to 0x0148.
    rig_run_cases(kinds_cart(),
                  {
                      at("a wall to -X: turned", kPatrolling, {{hFFDF, 1}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x00}},
                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4F}}, divider(0x0500, -1 - 7)),
                      at("a wall to +X: turned, nothing else", kPatrolling,
                         {{hFFDF, 2}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x20}, {hFFE9, 0}},
                         {{hFFDF, 1}, {hFFDD, 0x00}, {hFFD1, 0x51}, {hFFE9, 0}},
                         divider(0x0500, 1 + 7)),
                      at("a block 0x0B pixels up to -X: turned", kPatrolling,
                         {{hFFDF, 1}, {hFFEC, 0}, {hFFF0, 0}, {hFFDD, 0x00}, {hFFD4, 0x88}},
                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFD1, 0x4F}}, [](GBContext* m) {
                             // divider() lays the flat terrain too, so the block must be placed
                             // after it. With Y at 0x0188 the block's pixel is 0x0188 - 0x0B =
                             // 0x017D, in the 16-pixel row above the feet.
                             divider(0x0500)(m);
                             object_block(m, 0x014F - 7, 0x0188 - 0x0B, kWallBlock);
                         }),
                  });
}

// ---- the homing dasher -------------------------------------------------------------------------------------

TEST(HomingDasher, Dash)
{
    // hFFEC counts the pause, hFFE0 indexes the dash curve, and hFFE8 picks the drift, 0 down and
    // 1 up. A step needs an even frame and uses the index before raising it, so index 5 moves X by
    // kProfile[5] and leaves 6. When the pause goes from 1 to 0 the same run dashes with
    // kProfile[0]. Dashing animates on odd frames too, pausing does not.
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up: towards the player, hFFEC left as it was", kDasher, {{hFFDF, 0}, {hFFEC, 7}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFEC, 7}}),
            at("a dash step to -X, drifting down", kDasher,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE0, 5}, {hFFE8, 0}, {hFFF0, 2}},
               {{hFFD1, (u16)(0x50 - kProfile[5])}, {hFFD4, 0x81}, {hFFE0, 6}}),
            at("a dash step to +X, drifting up, through a wall", kDasher,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFE0, 5}, {hFFE8, 1}, {hFFF0, 2}},
               {{hFFD1, (u16)(0x50 + kProfile[5])}, {hFFD4, 0x7F}, {hFFE0, 6}}, terrain(true, 8)),
            at("odd frames to -X: no step", kDasher,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE0, 5}, {hFFF0, 3}, {hFFF1, 0}, {hFFE8, 0}},
               {{hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 5}}),
            at("odd frames: no step, but the dash animates on every run", kDasher,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFE0, 5}, {hFFF0, 3}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFD1, 0x50}, {hFFE0, 5}, {hFFEA, 1}, {hFFDB, 0x31}}),
            at("pausing to -X", kDasher, {{hFFDF, 1}, {hFFEC, 3}, {hFFE0, 0}, {hFFF0, 2}}, {{hFFEC, 2}, {hFFD1, 0x50}}),
            at("pausing, animated on even frames", kDasher,
               {{hFFDF, 2}, {hFFEC, 5}, {hFFE0, 0}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFEC, 4}, {hFFD1, 0x50}, {hFFEA, 1}, {hFFDB, 0x31}}),
            at("pausing on an odd frame: not animated", kDasher,
               {{hFFDF, 1}, {hFFEC, 5}, {hFFE0, 0}, {hFFF0, 3}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFEC, 4}, {hFFEA, 0}, {hFFDB, 0x30}}),
            at("pausing to +X on an odd frame: not animated either", kDasher,
               {{hFFDF, 2}, {hFFEC, 5}, {hFFE0, 0}, {hFFF0, 3}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFEC, 4}, {hFFEA, 0}, {hFFDB, 0x30}}),
            at("the pause's last run dashes", kDasher, {{hFFDF, 2}, {hFFEC, 1}, {hFFE0, 0}, {hFFF0, 2}},
               {{hFFEC, 0}, {hFFD1, (u16)(0x50 + kProfile[0])}, {hFFE0, 1}}),
        });
}

TEST(HomingDasher, EndOfTheDash)
{
    // The dasher drifts down to Y + 1 (0x0181, or 0x0101 from 0x0100) before it looks at the player.
    auto end = [](const char* name, u16 player_x, u16 player_y, std::vector<RigVal> expect, u8 y = 0x80) {
        // Index 0x14 is the dash's last: after its step the curve restarts at 0, hFFEC gets 0x28
        // runs of pause, and side and drift are chosen again from the player's position. hFFF0 is
        // even, since an odd frame would make no step and never reach that choice.
        return at(name, kDasher,
                  {{hFFDF, 2},
                   {hFFEC, 0},
                   {hFFE0, 0x14},
                   {hFFE8, 0},
                   {hFFF0, 0},
                   {hFFD4, y},
                   {RIG_WORD | sAF30, player_x},
                   {RIG_WORD | sAF32, player_y}},
                  expect);
    };
    // The last step still goes the old way. Even the case that ends in state 1 has moved to +X
    // first, because the turn comes after the step.
    const u16 x = (u16)(0x50 + kProfile[0x14]);
    rig_run_cases(kinds_cart(), {
                                    end("the player to -X and higher: turned, drifting up", 0x0100, 0x0100,
                                        {{hFFDF, 1}, {hFFDD, 0}, {hFFE8, 1}, {hFFEC, 0x28}, {hFFE0, 0}, {hFFD1, x}}),
                                    end("the player to +X and lower: drifting down", 0x0300, 0x0200,
                                        {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE8, 0}, {hFFEC, 0x28}}),
                                    end("level, the low byte 0x81 is not 1: drifting up", 0x0300, 0x0181, {{hFFE8, 1}}),
                                    end("level, the low byte 1: drifting down", 0x0300, 0x0101, {{hFFE8, 0}}, 0x00),
                                });
}

// ---- where the walkers look for walls ----------------------------------------------------------------------

// Each walker asks its own wall probe (offset 7 or 0x0B from X, after its step or, for the hopping
// lunger, before it). The wall's nearest pixel is put exactly at that distance (met) or one pixel
// beyond it (not met), so that a probe looking nearer or farther tells.
TEST(KindWalls, EachWalkerProbesAtItsOwnDistance)
{
    struct Row {
        const char* name;
        u16 entry;
        u8 state;
        int side, step, offset;
        std::vector<RigVal> set;
    };
    // Each row's values let its mover reach the probe in a single run: an even frame for the
    // walkers, no pause or standing left in hFFEC, and the start of the rise for the lunger.
    // `step` is 0 for the lunger because it probes before it moves.
    const Row rows[] = {
        {"bouncing walker to -X", 0x464E, 1, -1, 1, 7, {{hFFF0, 2}}},
        {"bouncing walker to +X", 0x466D, 2, +1, 1, 7, {{hFFF0, 2}}},
        {"patrolling walker to -X", kPatrolling, 1, -1, 1, 7, {{hFFF0, 0}, {hFFEC, 0}}},
        {"patrolling walker to +X", kPatrolling, 2, +1, 1, 7, {{hFFF0, 0}, {hFFEC, 0}}},
        {"hopping lunger to -X", 0x4848, 1, -1, 0, 7, {{hFFEC, 0}, {hFFE8, 0}, {hFFE0, 0}}},
        {"hopping lunger to +X", 0x4848, 2, +1, 0, 7, {{hFFEC, 0}, {hFFE8, 0}, {hFFE0, 0}}},
        {"emerging walker to -X", kEmerging, 1, -1, 1, 0x0B, {{hFFF0, 2}}},
        {"emerging walker to +X", kEmerging, 2, +1, 1, 0x0B, {{hFFF0, 2}}},
    };
    // Two names for each row, 16 in all. The array never grows, so the c_str() pointers handed to
    // the cases stay valid while the list is built.
    static std::string names[2 * sizeof rows / sizeof rows[0]];
    std::vector<RigCase> cases;
    int n = 0;
    for (const Row& r : rows)
        for (bool met : {true, false}) {
            // The probed pixel: the first of its 16-pixel column seen from the object when the
            // wall is met, the last pixel before the wall's column otherwise.
            const u16 probed = (u16)((r.side < 0) == met ? 0x014F : 0x0150);
            // Met or not, the wall is the same column for a side: 0x014F and down for -X, 0x0150
            // and up for +X. Only the object moves, by one pixel.
            const u16 wall = met ? probed : (u16)(probed + r.side);
            // Works back from the probed pixel to the starting X. For the patrolling walker to -X,
            // 0x014F + 1 + 7 = 0x0157 meets the wall and 0x0158 stops a pixel short.
            const u16 x = (u16)(probed - r.side * (r.step + r.offset));
            std::vector<RigVal> set = r.set;
            set.insert(set.end(), {{hFFDF, r.state}, {hFFD0, (u16)(x >> 8)}, {hFFD1, (u8)x}, {sA478, 0}});
            // The emerging walker keeps its state at a wall and only raises sA478, which is why
            // that byte is cleared beforehand. The others swap states 1 and 2, and XOR with 3 does
            // that: 1 ^ 3 = 2, 2 ^ 3 = 1.
            const bool emerging = r.entry == kEmerging;
            std::vector<RigVal> expect;
            if (emerging)
                expect = {{hFFDF, r.state}, {sA478, (u16)(met ? 1 : 0)}};
            else
                expect = {{hFFDF, (u16)(met ? (r.state ^ 3) : r.state)}};
            names[n] = std::string(r.name) + (met ? ": the wall met" : ": one pixel short of it");
            cases.push_back(RigCase{names[n].c_str(), r.entry, object(set), expect, 0, [=](GBContext* m) {
                                        object_flat_terrain(m, 8);
                                        object_wall(m, wall, object_y(m));
                                        // Keeps the patrolling walker from posing, which would
                                        // skip both its step and its probe.
                                        rig_poke(m, rDIV, 0);
                                        m->div_counter = 0x0500;
                                    }});
            n++;
        }
    rig_run_cases(patrol_cart(), cases);
}

} // namespace
