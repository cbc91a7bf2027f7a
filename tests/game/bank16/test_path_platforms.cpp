// The path platforms (vertical, horizontal, diagonal, square) and the platforms that react to
// the player (falling platform, rising lifts).
#include "tests/game/bank16/kind_tables.h"

namespace {

// The defaults come first and the case's own entries are appended, so an entry for the same
// address follows the default it is meant to replace. The player starts at X 0x0148, Y 0x0160, 8
// pixels to the -X side of the object at X 0x0150 and 0x20 above its Y of 0x0180. The low bytes
// 0x48, 0x60, 0x50 and 0x80 in the expectations below come from these positions.
std::vector<RigVal> object(std::vector<RigVal> more)
{
    std::vector<RigVal> set = {{hFFD6, 0xAB}, {hFFD7, 0x10}, {RIG_WORD | hFFC2, 0x0148}, {RIG_WORD | hFFC0, 0x0160}};
    set.insert(set.end(), more.begin(), more.end());
    return kind_object(set);
}

// Gives each case a setup of its own that lays the ground at 8. With that ground the falling
// platform lands when its Y low byte comes to 0x80, so cases that must stay in the air start
// elsewhere or pass another setup.
RigSetup flat()
{
    return [](GBContext* m) { object_flat_terrain(m, 8); };
}

// The set goes through object(), while expect is passed on as written. An expectation therefore
// lists just what the case is about, and an address left out of it is not compared by this list.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = flat())
{
    return RigCase{name, entry, object(set), expect, 0, setup};
}

// The platform's and the player's positions after `runs` calls of `entry`, one engine frame
// count per call, the player standing on it on every run (or on none).
struct Track {
    // Index 0 holds the values after the first call. A ride begun in state 0 spends that call on
    // the set-up, so index n is the position after n moving runs. x, y and px are full words, but
    // py holds the player's low Y byte.
    std::vector<u16> x, y, px, py;
    std::vector<u8> state, vertical; // the state and the vertical leg count (hFFE8)
};

// Runs one platform through many calls in a row, which shows whether the legs join up where
// single-step cases cannot. The caller picks the start through set and reads the result by run
// index.
Track ride(u16 entry, std::vector<RigVal> set, int runs, bool carried)
{
    Track t;
    GBContext* ctx = object_sequence(
        kinds_cart(),
        [&](GBContext* m) {
            object_flat_terrain(m, 8);
            for (const RigVal& v : object(set))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // The recording starts afresh each time this lambda is entered. Without the reset, a
            // second pass in another mode would append to the first, and back() and the indexes
            // would no longer count from the set-up run.
            t = Track{};
            for (int i = 0; i < runs; i++) {
                // The count is a byte and wraps after 0xFF. The square's ride of 361 runs passes
                // that point, so the tests index the track by run and not by this count.
                rig_poke(m, hFFF0, (u8)i);
                // Bit 3 of hFFE7 is the contact the platforms look at. It is written before every
                // call so that the ride stays the same from start to end, whatever the last call
                // left there.
                rig_poke(m, hFFE7, carried ? 0x08 : 0x00);
                object_call(m, entry, mode);
                t.x.push_back(object_x(m));
                t.y.push_back(object_y(m));
                t.px.push_back(rig_peek16(m, hFFC2));
                t.py.push_back(rig_peek(m, hFFC0));
                t.state.push_back(rig_peek(m, hFFDF));
                t.vertical.push_back(rig_peek(m, hFFE8));
            }
        });
    // object_sequence hands its context to the caller, and the track has been copied out by now,
    // so the context can be released before returning.
    rig_destroy(ctx);
    return t;
}

// ---- vertical and horizontal path platforms ---------------------------------------------------------

TEST(PathPlatforms, SetUps)
{
    // The first direction comes from the player's position in sAF30 (X) and sAF32 (Y), not from
    // hFFC2 and hFFC0, which are the words moved when he is carried. With sAF32 at 0x0200 he is
    // below the object's 0x0180, so the platform starts in state 2, down. With sAF30 at 0x0100 he
    // is on the -X side of 0x0150, so it starts in state 1. The set-up run chooses the state and
    // the half leg but takes no step.
    rig_run_cases(kinds_cart(),
                  {
                      at("16:4BBA: half leg 0x2C, the player higher: up first", 0x4BBA, {{hFFDF, 0}},
                         {{hFFDF, 1}, {hFFE8, 0x2C}, {hFFE2, 0x20}, {hFFD4, 0x80}}),
                      at("16:4BCB: half leg 0x14, the player lower: down first", 0x4BCB,
                         {{hFFDF, 0}, {RIG_WORD | sAF32, 0x0200}}, {{hFFDF, 2}, {hFFE8, 0x14}, {hFFE2, 0x20}}),
                      at("16:4C41: half leg 0x3C, towards the player", 0x4C41, {{hFFDF, 0}},
                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE8, 0x3C}, {hFFE2, 0x20}, {hFFD1, 0x50}}),
                      at("16:4C52: animated even on the set-up run, attribute bit 4; no step on it", 0x4C52,
                         {{hFFDF, 0}, {hFFDB, 0x20}, {hFFF0, 4}, {RIG_WORD | sAF30, 0x0100}},
                         {{hFFDF, 1}, {hFFDD, 0}, {hFFE8, 0x24}, {hFFDE, 0x10}, {hFFDB, 0x21}, {hFFD1, 0x50}}),
                      at("16:4C52 animates on every fourth frame count only", 0x4C52,
                         {{hFFDF, 3}, {hFFE8, 0x24}, {hFFE0, 0}, {hFFDB, 0x21}, {hFFF0, 2}},
                         {{hFFDF, 3}, {hFFDB, 0x21}, {hFFD1, 0x4F}}),
                      at("16:4C6A: half leg 0x24", 0x4C6A, {{hFFDF, 0}}, {{hFFDF, 2}, {hFFE8, 0x24}, {hFFE2, 0x20}}),
                      at("16:4C52 in state 3 still animates", 0x4C52,
                         {{hFFDF, 3}, {hFFE8, 0x24}, {hFFE0, 0}, {hFFDB, 0x21}, {hFFF0, 0}},
                         {{hFFDF, 3}, {hFFDB, 0x20}, {hFFD1, 0x4F}}),
                  });
}

// Platform and player must move by the same pixel in the same run, or he would slide or sink
// through. Going up with contact, hFFD4 goes 0x80 to 0x7F and hFFC0 0x60 to 0x5F; with hFFE7 at 0,
// hFFC0 stays 0x60.
TEST(PathPlatforms, StepsCarryOnlyARidingPlayer)
{
    // The step counter starts at 3 against a half leg of 0x2C, far from 0x2C and from the full
    // leg's 0x58, so no case here can run into a turn.
    auto step = [](const char* name, u16 entry, u8 state, u8 contact, std::vector<RigVal> expect) {
        return at(name, entry, {{hFFDF, state}, {hFFE8, 0x2C}, {hFFE0, 3}, {hFFE7, contact}}, expect);
    };
    rig_run_cases(kinds_cart(),
                  {
                      step("vertical, up with the player", 0x4BBA, 1, 0x08, {{hFFD4, 0x7F}, {hFFC0, 0x5F}, {hFFE0, 4}}),
                      step("vertical, up without him", 0x4BBA, 1, 0x00, {{hFFD4, 0x7F}, {hFFC0, 0x60}}),
                      step("vertical, down", 0x4BCB, 2, 0x08, {{hFFD4, 0x81}, {hFFC0, 0x61}, {hFFE0, 4}, {hFFDF, 2}}),
                      step("vertical, state 3 up", 0x4BBA, 3, 0x08, {{hFFD4, 0x7F}, {hFFC0, 0x5F}, {hFFE0, 4}}),
                      step("vertical, state 4 down", 0x4BBA, 4, 0x08, {{hFFD4, 0x81}, {hFFC0, 0x61}}),
                      step("horizontal, state 1 to -X", 0x4C41, 1, 0x08, {{hFFD1, 0x4F}, {hFFC2, 0x47}, {hFFE0, 4}}),
                      step("horizontal, state 2 to +X", 0x4C41, 2, 0x08, {{hFFD1, 0x51}, {hFFC2, 0x49}}),
                      step("horizontal, state 3 to -X without him", 0x4C6A, 3, 0x00, {{hFFD1, 0x4F}, {hFFC2, 0x48}}),
                      step("horizontal, state 4 to +X", 0x4C6A, 4, 0x08, {{hFFD1, 0x51}, {hFFC2, 0x49}}),
                  });
}

// States 1 and 2 are the short first legs, 3 and 4 the full ones. Odd states go up or to -X, even
// ones down or to +X. State 1 therefore hands over to 4 and state 2 to 3, which reverses the
// direction and doubles the length at once.
TEST(PathPlatforms, LegEnds)
{
    // With hFFE8 at 0x14, a count of 0x13 becomes 0x14 in this run and ends a first leg. The same
    // count in state 3 goes on, since a full leg ends at 0x28, reached from 0x27. The counter
    // returns to 0 at a turn and hFFE8 stays as the measure for all later legs.
    auto end = [](const char* name, u16 entry, u8 state, u8 count, std::vector<RigVal> expect) {
        return at(name, entry, {{hFFDF, state}, {hFFE8, 0x14}, {hFFE0, count}}, expect);
    };
    rig_run_cases(kinds_cart(),
                  {
                      end("first leg up ends after hFFE8 steps: state 4", 0x4BBA, 1, 0x13, {{hFFDF, 4}, {hFFE0, 0}}),
                      end("first leg down: state 3", 0x4BBA, 2, 0x13, {{hFFDF, 3}, {hFFE0, 0}}),
                      end("a full leg goes on to twice hFFE8", 0x4BBA, 3, 0x13, {{hFFDF, 3}, {hFFE0, 0x14}}),
                      end("a full leg's end: 3 and 4 swap", 0x4BBA, 3, 0x27, {{hFFDF, 4}, {hFFE0, 0}}),
                      end("and back", 0x4BBA, 4, 0x27, {{hFFDF, 3}, {hFFE0, 0}}),
                      end("horizontal first leg to -X: state 4", 0x4C41, 1, 0x13, {{hFFDF, 4}, {hFFE0, 0}}),
                      end("horizontal first leg to +X: state 3", 0x4C41, 2, 0x13, {{hFFDF, 3}, {hFFE0, 0}}),
                      end("horizontal full legs swap", 0x4C41, 4, 0x27, {{hFFDF, 3}, {hFFE0, 0}}),
                  });
}

// The horizontal platform of half leg 0x24 goes 0x24 towards the player, then shuttles 0x48
// each way: it turns 0x24 on either side of its start.
TEST(PathPlatforms, HorizontalShuttle)
{
    // The leading 1 is the set-up run. The track then reads 0x0174 at index 0x24, 0x012C at 0x6C
    // and 0x0174 again at 0xB4, the last one. A turn that cost an extra run, or a leg one pixel
    // short, would shift these values.
    Track t = ride(0x4C6A, {{hFFDF, 0}}, 1 + 0x24 + 0x48 + 0x48, true);
    EXPECT_EQ(t.x[0x24], 0x0150 + 0x24);
    EXPECT_EQ(t.x[0x24 + 0x48], 0x0150 - 0x24);
    EXPECT_EQ(t.x.back(), 0x0150 + 0x24);
    // The player began 8 pixels to the -X side of the platform and ends at 0x016C against its
    // 0x0174, so the distance between them has survived both turns.
    EXPECT_EQ(t.px.back(), 0x0148 + 0x24) << "the player carried along";
}

// ---- diagonal platforms ----------------------------------------------------------------------------------

TEST(DiagonalPlatforms, Swing)
{
    // This kind counts hFFE8 down and reloads it from hFFE9, so two states are enough: the first
    // leg is short just because hFFE8 starts at 0x18 and not 0x30. In the last case hFFE8 goes
    // from 1 to 0, is refilled with 0x30, and state 2 becomes 1.
    constexpr u16 k = 0x4CE0;
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up", k, {{hFFDF, 0}}, {{hFFDF, 2}, {hFFE8, 0x18}, {hFFE9, 0x30}, {hFFE2, 0x20}}),
            at("odd frames: nothing", k, {{hFFDF, 1}, {hFFE8, 5}, {hFFF0, 1}}, {{hFFE8, 5}, {hFFD1, 0x50}}),
            at("state 1: -X and down, with the player", k, {{hFFDF, 1}, {hFFE8, 5}, {hFFF0, 2}, {hFFE7, 0x08}},
               {{hFFE8, 4}, {hFFD1, 0x4F}, {hFFD4, 0x81}, {hFFC2, 0x47}, {hFFC0, 0x61}}),
            at("state 2: +X and up", k, {{hFFDF, 2}, {hFFE8, 5}, {hFFF0, 2}, {hFFE7, 0x08}},
               {{hFFE8, 4}, {hFFD1, 0x51}, {hFFD4, 0x7F}, {hFFC2, 0x49}, {hFFC0, 0x5F}}),
            at("a leg's end: 0x30 more, the other way", k, {{hFFDF, 2}, {hFFE8, 1}, {hFFE9, 0x30}, {hFFF0, 0}},
               {{hFFE8, 0x30}, {hFFDF, 1}}),
        });
}

TEST(DiagonalPlatforms, Shuttle)
{
    // Unlike the swing at 0x4CE0, this one counts hFFE0 up against hFFE8 and needs four states: 1
    // and 3 go to -X and up, 2 and 4 to +X and down. First legs end at 0x18 and full ones at 0x30.
    // The set-up case uses an even count on purpose, which shows that the set-up run itself does
    // not move. At the end of state 4 the last step is still taken, 0x50 to 0x51 and 0x80 to 0x81,
    // before the state changes.
    constexpr u16 k = 0x4D34;
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up, no move on its run", k, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}, {hFFF0, 0}},
               {{hFFDF, 1}, {hFFE8, 0x18}, {hFFE2, 0x20}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 0}}),
            at("odd frames: nothing", k, {{hFFDF, 3}, {hFFE0, 5}, {hFFF0, 3}}, {{hFFE0, 5}, {hFFD1, 0x50}}),
            at("every even frame moves it", k, {{hFFDF, 3}, {hFFE8, 0x18}, {hFFE0, 5}, {hFFF0, 2}},
               {{hFFE0, 6}, {hFFD1, 0x4F}, {hFFD4, 0x7F}}),
            at("state 1: -X and up", k, {{hFFDF, 1}, {hFFE8, 0x18}, {hFFE0, 0}, {hFFF0, 0}, {hFFE7, 0x08}},
               {{hFFE0, 1}, {hFFD1, 0x4F}, {hFFD4, 0x7F}, {hFFC2, 0x47}, {hFFC0, 0x5F}}),
            at("state 1's end: state 4", k, {{hFFDF, 1}, {hFFE8, 0x18}, {hFFE0, 0x17}, {hFFF0, 0}},
               {{hFFE0, 0}, {hFFDF, 4}}),
            at("state 2: +X and down", k, {{hFFDF, 2}, {hFFE8, 0x18}, {hFFE0, 0}, {hFFF0, 0}, {hFFE7, 0x08}},
               {{hFFD1, 0x51}, {hFFD4, 0x81}, {hFFC2, 0x49}, {hFFC0, 0x61}, {hFFE0, 1}, {hFFDF, 2}}),
            at("state 2's end: state 3", k, {{hFFDF, 2}, {hFFE8, 0x18}, {hFFE0, 0x17}, {hFFF0, 0}},
               {{hFFE0, 0}, {hFFDF, 3}}),
            at("state 3: -X and up", k, {{hFFDF, 3}, {hFFE8, 0x18}, {hFFE0, 0}, {hFFF0, 0}},
               {{hFFD1, 0x4F}, {hFFD4, 0x7F}}),
            at("state 3: the player carried to -X and up", k,
               {{hFFDF, 3}, {hFFE8, 0x18}, {hFFE0, 0}, {hFFF0, 0}, {hFFE7, 0x08}},
               {{hFFD1, 0x4F}, {hFFD4, 0x7F}, {hFFC2, 0x47}, {hFFC0, 0x5F}}),
            at("state 4: +X and down, with the player", k,
               {{hFFDF, 4}, {hFFE8, 0x18}, {hFFE0, 0}, {hFFF0, 0}, {hFFE7, 0x08}},
               {{hFFD1, 0x51}, {hFFD4, 0x81}, {hFFC2, 0x49}, {hFFC0, 0x61}, {hFFE0, 1}, {hFFDF, 4}}),
            at("state 4's end after 0x30: state 3", k, {{hFFDF, 4}, {hFFE8, 0x18}, {hFFE0, 0x2F}, {hFFF0, 0}},
               {{hFFE0, 0}, {hFFDF, 3}, {hFFD1, 0x51}, {hFFD4, 0x81}}),
        });
}

// ---- the square-path platform ------------------------------------------------------------------------------

TEST(SquarePlatform, SetUpDoesNotLiftThePlayer)
{
    // The jump of 0x20 takes Y from 0x80 to 0x60 while the player stays at 0x60 despite the
    // contact bit, so carrying applies to the steps and not to this placing. hFFE9 counts the
    // sideways leg and starts at 0x28, half a side, because the platform begins in the middle of
    // the top side. The second case checks the player as whole words, so a wrong borrow into the
    // high byte would show.
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up: 0x20 up, towards the player", 0x4E7E, {{hFFDF, 0}, {hFFE7, 0x08}},
               {{hFFDF, 2}, {hFFD4, 0x60}, {hFFC0, 0x60}, {hFFE9, 0x28}, {hFFE8, 0x50}, {hFFE0, 0x50}, {hFFE2, 0x20}}),
            at("the first leg to -X carries the player to -X", 0x4E7E,
               {{hFFDF, 1}, {hFFE7, 0x08}, {hFFE9, 0x28}, {hFFE0, 0x50}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {RIG_WORD | hFFC2, 0x0147}, {RIG_WORD | hFFC0, 0x0160}, {hFFE9, 0x27}}),
        });
}

// Round the square both ways: each side 0x50 pixels, back at the first corner.
TEST(SquarePlatform, RoundTheSquare)
{
    // One set-up run, half a side, then four full sides: 1 + 40 + 320 = 361 runs. The last index
    // is 0x168, exactly one round after the corner reached at index 0x28.
    const int runs = 1 + 0x28 + 4 * 0x50;
    Track right = ride(0x4E7E, {{hFFDF, 0}}, runs, true);
    // Started to +X: 0x28 right, then down, left, up, right.
    EXPECT_EQ(right.x[0x28], 0x0150 + 0x28);
    // State 3 is the leg down. It is already set at index 0x28, so the turn happens in the run
    // that takes the last sideways step and no run is lost at the corner.
    EXPECT_EQ(right.state[0x28], 3);
    EXPECT_EQ(right.y[0x28 + 0x50], 0x0160 + 0x50);
    // After the leg down the platform crosses a full side to -X, from 0x0178 to 0x0128. That is
    // 0x28 beyond the start on the other side, so the square is centred on the X where the object
    // was placed.
    EXPECT_EQ(right.x[0x28 + 0xA0], 0x0150 + 0x28 - 0x50);
    EXPECT_EQ(right.y[0x28 + 0xF0], 0x0160);
    EXPECT_EQ(right.x.back(), 0x0150 + 0x28);
    EXPECT_EQ(right.y.back(), 0x0160) << "back at the first corner";
    EXPECT_EQ(right.state.back(), 3);
    // hFFE8 has been counted down on the two vertical legs. Finding 0x50 here shows that it is
    // full again for the next leg down; otherwise a second round would have shorter sides.
    EXPECT_EQ(right.vertical.back(), 0x50) << "the vertical legs reloaded with the side";
    EXPECT_EQ(right.px.back(), 0x0148 + 0x28) << "the player carried round";
    // The player's X in sAF30 moves to the -X side, which reverses the way round, and the contact
    // bit is off throughout. This ride is thus also the check that a platform going round leaves a
    // player who is not on it alone.
    Track left = ride(0x4E7E, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}}, runs, false);
    // Started to -X: 0x28 left, then down, right, up, left.
    EXPECT_EQ(left.x[0x28], 0x0150 - 0x28);
    EXPECT_EQ(left.x[0x28 + 0xA0], 0x0150 - 0x28 + 0x50);
    EXPECT_EQ(left.y[0x28 + 0x50], 0x0160 + 0x50);
    EXPECT_EQ(left.x.back(), 0x0150 - 0x28);
    EXPECT_EQ(left.y.back(), 0x0160);
    // The leg down is state 3 whichever way round the platform goes, so this value does not tell
    // the two ways apart. The X checks do: 0x0178 at index 0xC8 here, 0x0128 in the other ride.
    EXPECT_EQ(left.state.back(), 3) << "down again after the left side";
    EXPECT_EQ(left.vertical.back(), 0x50);
    EXPECT_EQ(left.px.back(), 0x0148) << "nobody on it";
}

// ---- platforms that react to the player ----------------------------------------------------------------------

TEST(FallingPlatform, States)
{
    // The states run 0 for set-up, 2 for waiting and 1 for both the delay and the fall, told apart
    // by hFFEC. The contact starts a delay of 0x1C runs; the run that brings hFFEC to 0 already
    // falls. After that the contact decides only whether the player is carried. hFFE0 walks along
    // kProfile and stays at 0x15, the last step. The landing cases start one step above 0x80 or
    // 0x84, so the first step arrives exactly there.
    constexpr u16 k = 0x4DD1;
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up: waiting, nothing moves", k, {{hFFDF, 0}, {hFFE0, 0}},
               {{hFFDF, 2}, {hFFE2, 0x20}, {hFFD4, 0x80}, {hFFE0, 0}}),
            at("set-up with the player on it: the contact is seen on the next run", k, {{hFFDF, 0}, {hFFE7, 0x08}},
               {{hFFDF, 2}, {hFFE2, 0x20}, {hFFEC, 0}}),
            at("waiting", k, {{hFFDF, 2}, {hFFE7, 0}}, {{hFFDF, 2}, {hFFD4, 0x80}}),
            at("stepped on: the delay, nothing moves yet", k, {{hFFDF, 2}, {hFFE7, 0x08}, {hFFE8, 0x10}},
               {{hFFDF, 1}, {hFFEC, 0x1C}, {hFFD4, 0x80}, {hFFC0, 0x60}, {hFFE8, 0x10}}),
            at("the delay", k, {{hFFDF, 1}, {hFFEC, 2}, {hFFD4, 0x40}}, {{hFFEC, 1}, {hFFD4, 0x40}}),
            at("the delay's last run falls, with the player", k,
               {{hFFDF, 1}, {hFFEC, 1}, {hFFE0, 0}, {hFFD4, 0x40}, {hFFE7, 0x08}},
               {{hFFEC, 0}, {hFFE0, 1}, {hFFD4, (u16)(0x40 + kProfile[0])}, {hFFC0, (u16)(0x60 + kProfile[0])}}),
            at("falling after the player has left", k,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE0, 0x15}, {hFFD4, 0x40}, {hFFE7, 0}},
               {{hFFE0, 0x15}, {hFFD4, (u16)(0x40 + kProfile[0x15])}, {hFFC0, 0x60}}),
            at("ground a block row below: falling on", k,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE0, 0}, {hFFD4, 0x40}, {hFFD5, 0x30}},
               {{hFFD4, (u16)(0x40 + kProfile[0])}, {hFFD5, 0x30}, {hFFDF, 1}},
               [](GBContext* m) { object_flat_terrain(m, 5); }),
            at("Y with bit 2 set: no landing on the ground", k,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE0, 0}, {hFFD4, (u16)(0x84 - kProfile[0])}, {hFFD5, 0x30}},
               {{hFFD4, 0x84}, {hFFD5, 0x30}}),
            at("landed: removed", k,
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE0, 0}, {hFFD4, (u16)(0x80 - kProfile[0])}, {hFFD5, 0x30}},
               {{hFFD5, 0}, {hFFD4, 0}, {sAF3E, 2}}),
        });
}

TEST(RisingLift, States)
{
    // hFFE8 holds the pixels left to the top and changes together with Y, so Y minus hFFE8 stays
    // the same: ridden at 0x80 with 0x40 to go, the top is 0x40. Rising stops at 0 and sinking
    // stops when hFFE8 equals hFFE9. Leaving starts a pause of 0x10 runs in hFFEC, and stepping on
    // again clears the pause but keeps hFFE8, so the ride goes on from the present height without
    // passing the top.
    constexpr u16 k = 0x4E12;
    rig_run_cases(
        kinds_cart(),
        {
            at("set-up: waiting", k, {{hFFDF, 0}}, {{hFFDF, 3}, {hFFE2, 0x20}}),
            at("set-up with the player on it: the ride is seen on the next run", k, {{hFFDF, 0}, {hFFE7, 0x08}},
               {{hFFDF, 3}, {hFFE2, 0x20}}),
            at("waiting", k, {{hFFDF, 3}, {hFFE7, 0}}, {{hFFDF, 3}}),
            at("ridden: rising from here", k, {{hFFDF, 3}, {hFFE7, 0x08}}, {{hFFDF, 1}, {hFFE8, 0x40}, {hFFE9, 0x40}}),
            at("rising with the player", k, {{hFFDF, 1}, {hFFE7, 0x08}, {hFFE8, 0x10}},
               {{hFFE8, 0x0F}, {hFFD4, 0x7F}, {hFFC0, 0x5F}, {hFFDF, 1}}),
            at("at the top it stays", k, {{hFFDF, 1}, {hFFE7, 0x08}, {hFFE8, 0}},
               {{hFFE8, 0}, {hFFD4, 0x80}, {hFFDF, 1}}),
            at("left: a pause before sinking", k, {{hFFDF, 1}, {hFFE7, 0}, {hFFE8, 0x10}},
               {{hFFDF, 2}, {hFFEC, 0x10}, {hFFD4, 0x80}}),
            at("pausing", k, {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 2}, {hFFE8, 0x10}, {hFFE9, 0x40}},
               {{hFFEC, 1}, {hFFE8, 0x10}, {hFFD4, 0x80}}),
            at("the pause's last run sinks", k, {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 1}, {hFFE8, 0x10}, {hFFE9, 0x40}},
               {{hFFEC, 0}, {hFFE8, 0x11}, {hFFD4, 0x81}, {hFFC0, 0x60}, {hFFDF, 2}, {hFFD1, 0x50}}),
            at("sunk back to where it was first ridden", k,
               {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 0}, {hFFE8, 0x40}, {hFFE9, 0x40}}, {{hFFE8, 0x40}, {hFFD4, 0x80}}),
            at("stepped on again: rising at once", k, {{hFFDF, 2}, {hFFE7, 0x08}, {hFFEC, 5}, {hFFE8, 0x20}},
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE8, 0x20}, {hFFD4, 0x80}}),
        });
}

TEST(LongRisingLift, States)
{
    // Here state 0 waits and also notices the first contact, without a separate waiting state. The
    // lift then rises and sinks by the same counters as the one at 0x4E12, with 0x60 in place of
    // 0x40. sA470 is cleared beforehand so that 0x16 can only come from the contact run, and the
    // rising cases expect it to stay 0, so the sound is not started again. The frame cycle depends
    // on hFFF0, but the movement does not: on an odd count the lift still moves a pixel.
    constexpr u16 k = 0x51A3;
    rig_run_cases(
        kinds_cart(),
        {
            at("waiting, animated", k, {{hFFDF, 0}, {hFFE7, 0}, {hFFDB, 0x50}, {hFFF0, 8}, {sA470, 0}},
               {{hFFDF, 0}, {hFFE2, 0x20}, {hFFDE, 0x10}, {hFFDB, 0x51}, {sA470, 0}}),
            at("waiting, animated on eighth counts only", k, {{hFFDF, 0}, {hFFE7, 0}, {hFFDB, 0x50}, {hFFF0, 4}},
               {{hFFDF, 0}, {hFFDB, 0x50}}),
            at("first contact: frame 0x62, sound 0x16", k, {{hFFDF, 0}, {hFFE7, 0x08}, {hFFF0, 1}, {sA470, 0}},
               {{hFFDF, 1}, {hFFE8, 0x60}, {hFFE9, 0x60}, {hFFDB, 0x62}, {sA470, 0x16}}),
            at("rising like the lift, the frame cycling", k,
               {{hFFDF, 1}, {hFFE7, 0x08}, {hFFE8, 0x60}, {hFFDB, 0x62}, {hFFEA, 0}, {hFFF0, 2}, {sA470, 0}},
               {{hFFE8, 0x5F}, {hFFD4, 0x7F}, {hFFC0, 0x5F}, {hFFDB, 0x63}, {hFFEA, 1}, {sA470, 0}}),
            at("rising, the frame cycle idle on odd counts", k,
               {{hFFDF, 1}, {hFFE7, 0x08}, {hFFE8, 0x60}, {hFFDB, 0x62}, {hFFEA, 0}, {hFFF0, 1}, {sA470, 0}},
               {{hFFE8, 0x5F}, {hFFD4, 0x7F}, {hFFC0, 0x5F}, {hFFDB, 0x62}, {hFFEA, 0}}),
            at("sinking like the lift, the frame cycle idle on odd counts", k,
               {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 0}, {hFFE8, 0x50}, {hFFE9, 0x60}, {hFFF0, 1}, {hFFDB, 0x62}, {hFFEA, 0}},
               {{hFFE8, 0x51}, {hFFD4, 0x81}, {hFFDB, 0x62}, {hFFEA, 0}}),
            at("sinking, the frame cycling on every second frame count", k,
               {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 0}, {hFFE8, 0x50}, {hFFE9, 0x60}, {hFFF0, 2}, {hFFDB, 0x62}, {hFFEA, 0}},
               {{hFFE8, 0x51}, {hFFD4, 0x81}, {hFFDB, 0x63}, {hFFEA, 1}}),
        });
}

} // namespace
