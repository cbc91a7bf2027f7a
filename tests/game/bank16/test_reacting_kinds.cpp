// The hiding walker, the sleeper, the carrier and sinking platforms, the emerging bouncing walker
// and the pacing patrollers.
#include <algorithm>

#include "tests/game/bank16/later_kinds.h"

namespace {

// Every case built by at() gets this position through hFFC2 and hFFC0, so a platform case can
// expect an exact result, such as kPlayerX + 1 after a push or kPlayerY + 1 after a pixel of
// sinking.
constexpr u16 kPlayerX = 0x0200, kPlayerY = 0x0100;

// Returns a setup that lays flat terrain and, if asked, a wall `wall_at` pixels from the object's
// X; negative is to -X. Zero means no wall, so a wall at the object's own X cannot be asked for.
RigSetup ground(int wall_at = 0)
{
    // The capture must be by value: the setup is stored in a RigCase and runs long after ground()
    // has returned, when a reference to wall_at would dangle.
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        // The wall is placed from the object's X as it stands when the setup runs, so the object
        // has to be positioned before this.
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// Builds one case. What a case leaves unset still matters: the expectations rely on the object
// starting with hFFD1 at 0x50 and hFFD4 at 0x80, on an even frame in hFFF0 and on a player
// reference far to +X. `set` is taken by value so that it can be extended here without touching
// the caller's list.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    set.push_back({RIG_WORD | hFFC2, kPlayerX});
    set.push_back({RIG_WORD | hFFC0, kPlayerY});
    // Only the starting values go through kind_object(); `expect` is handed over as written, so a
    // case has to name every value it wants checked.
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// The player's reference X `d` pixels to the object's side (X 0x0150): + is +X.
RigVal player_at(int d) { return {RIG_WORD | sAF30, (u16)(0x0150 + d)}; }

// ---- the hiding walker ----------------------------------------------------------------------------

constexpr u16 kHider = 0x6179;

// The states in hFFDF are 0 for set-up, 1 for walking to -X, 2 for walking to +X, 3 for going into
// hiding and 4 for being hidden and coming out. hFFEC serves two counts: the time hidden in state
// 4 and the cool-down in states 1 and 2. hFFE2 drops from 0x4D to 0x4C on hiding and returns to
// 0x4D on coming out.
TEST(HidingWalker, WalksHidesComesOut)
{
    // The distance is taken after the step. In state 2 the object moves from 0x0150 to 0x0151, so
    // player_at(0x21) leaves exactly 0x20 and it walks on, while player_at(0x20) leaves 0x1F and
    // it hides. Only the low byte of the distance counts: player_at(0x110) seen from 0x014F is
    // 0x111, which reads as 0x11 and is below 0x20.
    rig_run_cases(
        later_cart(),
        {
            at("set-up: facing the player, the frame cycle already", kHider,
               {{hFFDF, 0}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x5C}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFEA, 1}, {hFFDB, 0x5D}}),
            // The four-step frame cycle runs in both walking states: 0x5D, 0x5C, 0x5E, 0x5C.
            at("walking, the player far", kHider, {{hFFDF, 1}, {hFFF0, 2}, {hFFEC, 0}, {hFFEA, 1}, {hFFDB, 0x5D}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFEC, 0}, {hFFEA, 2}, {hFFDB, 0x5C}}),
            at("walking, the player 0x20 away: not yet", kHider,
               {{hFFDF, 2}, {hFFEC, 0}, {hFFEA, 2}, {hFFDB, 0x5C}, player_at(0x21)},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFEA, 3}, {hFFDB, 0x5E}}),
            at("the player within 0x20 after the step: hiding, the step taken", kHider,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFEC, 0}, {hFFEA, 2}, {hFFDB, 0x5C}, player_at(0x20)},
               {{hFFDF, 3}, {hFFD1, 0x51}, {hFFEA, 0}, {hFFDB, 0x63}, {hFFE2, 0x4C}}),
            at("the player 0x110 away reads as 0x10: hiding", kHider, {{hFFDF, 1}, {hFFEC, 0}, player_at(0x110)},
               {{hFFDF, 3}, {hFFE2, 0x4C}}),
            at("the cool-down: the player near is ignored", kHider, {{hFFDF, 1}, {hFFEC, 5}, player_at(4)},
               {{hFFDF, 1}, {hFFEC, 4}, {hFFD1, 0x4F}}),
            at("hiding: only on fourth frames, no walking cycle", kHider,
               {{hFFDF, 3}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x63}}, {{hFFDF, 3}, {hFFEA, 0}, {hFFDB, 0x63}}),
            at("hiding a frame down", kHider, {{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x63}}, {{hFFDF, 3}, {hFFDB, 0x62}}),
            at("hidden at frame 0x61: 0x20 calls", kHider, {{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x62}},
               {{hFFDF, 4}, {hFFDB, 0x61}, {hFFEC, 0x20}}),
            at("staying hidden", kHider, {{hFFDF, 4}, {hFFF0, 4}, {hFFEC, 5}, {hFFDB, 0x61}},
               {{hFFDF, 4}, {hFFEC, 4}, {hFFDB, 0x61}}),
            at("coming out: only on fourth frames", kHider, {{hFFDF, 4}, {hFFF0, 6}, {hFFEC, 0}, {hFFDB, 0x61}},
               {{hFFDF, 4}, {hFFEC, 0}, {hFFDB, 0x61}}),
            at("coming out a frame up", kHider, {{hFFDF, 4}, {hFFF0, 4}, {hFFEC, 0}, {hFFDB, 0x61}},
               {{hFFDF, 4}, {hFFDB, 0x62}}),
            at("out: facing the player, harmful, the cool-down", kHider,
               {{hFFDF, 4}, {hFFF0, 8}, {hFFEC, 0}, {hFFDB, 0x62}, {hFFE2, 0x4C}, player_at(-0x30)},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFDB, 0x63}, {hFFE2, 0x4D}, {hFFEC, 0x40}}),
            at("a wall on the walk turns it (the ledge walker's step)", kHider, {{hFFDF, 1}, {hFFEC, 0}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}}, ground(-8)),
        });
}

// The counts' last calls, the looks on odd frames and from the -X side, and the frame steps that
// wait for the fourth frames.
TEST(HidingWalker, LastCallsAndOddFrames)
{
    // Odd frames take no step, so here the distance is the one given: -0x1F hides and -0x20 does
    // not, the same strict limit as to +X. A count that reaches 0 uses up its call: with hFFEC at
    // 1 the cool-down still ignores the player, and the hold still keeps frame 0x61 although it is
    // a fourth frame.
    rig_run_cases(
        later_cart(),
        {
            at("the cool-down's last call: the player near still ignored", kHider,
               {{hFFDF, 1}, {hFFEC, 1}, {hFFF0, 1}, player_at(4)}, {{hFFDF, 1}, {hFFEC, 0}, {hFFE2, 0}}),
            at("an odd frame: the look all the same", kHider, {{hFFDF, 1}, {hFFEC, 0}, {hFFF0, 1}, player_at(8)},
               {{hFFDF, 3}, {hFFD1, 0x50}, {hFFDB, 0x63}, {hFFE2, 0x4C}}),
            at("the player within 0x20 to -X: hiding", kHider, {{hFFDF, 1}, {hFFEC, 0}, {hFFF0, 1}, player_at(-0x1F)},
               {{hFFDF, 3}, {hFFE2, 0x4C}}),
            at("the player 0x20 to -X: walking on", kHider, {{hFFDF, 1}, {hFFEC, 0}, {hFFF0, 1}, player_at(-0x20)},
               {{hFFDF, 1}, {hFFE2, 0}}),
            at("hiding on odd frames: no frame step", kHider, {{hFFDF, 3}, {hFFF0, 1}, {hFFDB, 0x63}},
               {{hFFDF, 3}, {hFFDB, 0x63}}),
            at("hiding on frames 2 and 3 of four: no frame step", kHider, {{hFFDF, 3}, {hFFF0, 3}, {hFFDB, 0x62}},
               {{hFFDF, 3}, {hFFDB, 0x62}}),
            at("the hold's last call: no frame step yet", kHider, {{hFFDF, 4}, {hFFF0, 4}, {hFFEC, 1}, {hFFDB, 0x61}},
               {{hFFDF, 4}, {hFFEC, 0}, {hFFDB, 0x61}}),
            at("coming out on odd frames: no frame step", kHider, {{hFFDF, 4}, {hFFF0, 1}, {hFFEC, 0}, {hFFDB, 0x62}},
               {{hFFDF, 4}, {hFFDB, 0x62}, {hFFE2, 0}}),
            at("coming out, the player to +X: walking to +X", kHider,
               {{hFFDF, 4}, {hFFF0, 0}, {hFFEC, 0}, {hFFDB, 0x62}, {hFFDD, 0}, player_at(0x30)},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDB, 0x63}, {hFFE2, 0x4D}, {hFFEC, 0x40}}),
        });
}

// With the player standing 0x10 pixels to +X: hiding on the first walking call, two frames down on
// the fourth frames, 0x20 calls hidden, two frames up, out towards the player, and hiding again
// on the first call after the 0x40 calls of cool-down.
TEST(HidingWalker, OneRoundOfHiding)
{
    // The sequence helper is given one lambda to place the object and one to drive it; the mode it
    // passes has to go on to each object_call. The context it returns belongs to the test, which
    // destroys it at the end.
    GBContext* ctx = object_sequence(
        later_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            object_set_x(m, 0x0150);
            object_set_y(m, 0x0180);
            // 0x0160 is 0x10 to +X of the object, so the set-up call picks state 2 and the first
            // walking call is already in range.
            rig_poke16(m, sAF30, 0x0160);
        },
        [](GBContext* m, RigMode mode) {
            // The set-up call is made outside the loop, so that call 0 is the first walking call.
            object_call(m, kHider, mode);
            std::vector<std::pair<int, int>> changes;
            std::vector<std::pair<int, int>> frames;
            // The last index is 0x71, the very call on which the second hiding is expected; a
            // shorter loop would miss it.
            for (int i = 0; i < 0x72; i++) {
                // State and frame are read before the call, so a change is filed under the index
                // of the call that made it.
                const u8 state = rig_peek(m, hFFDF), frame = rig_peek(m, hFFDB);
                // The frame counter follows the call index, which puts the fourth frames on
                // indices divisible by 4. The expected lists below depend on this.
                rig_poke(m, hFFF0, (u8)i);
                object_call(m, kHider, mode);
                if (rig_peek(m, hFFDF) != state)
                    changes.push_back({i, rig_peek(m, hFFDF)});
                // Testing the state from before the call leaves out the walking cycle and the jump
                // to 0x63 on going into hiding, but keeps the step to 0x63 on coming out, since
                // that call began in state 4.
                if ((state == 3 || state == 4) && rig_peek(m, hFFDB) != frame)
                    frames.push_back({i, rig_peek(m, hFFDB)});
            }
            // Call 8 reaches frame 0x61 and loads 0x20, which calls 9 to 0x28 count down. The next
            // fourth frames, 0x2C and 0x30, bring it out. The cool-down of 0x40 then takes calls
            // 0x31 to 0x70, and call 0x71 is the first to look at the player again.
            EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 3}, {8, 4}, {0x30, 2}, {0x71, 3}}));
            // Call 0x28 is a fourth frame too, but it is spent on the hold's last count, so the
            // first step up waits until 0x2C.
            EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{4, 0x62}, {8, 0x61}, {0x2C, 0x62}, {0x30, 0x63}}));
        });
    rig_destroy(ctx);
}

// ---- the sleeper ------------------------------------------------------------------------------------

constexpr u16 kSleeper = 0x61F6;

// State 3 is asleep, 1 flies to +X and 2 flies to -X, so the walking kinds' numbering of
// directions does not apply here. It flies away from the player while hFFDD keeps it facing the
// player's side: 0x20 when leaving to -X, 0 when leaving to +X. A flying call moves 3 pixels
// across and 1 up.
TEST(Sleeper, WakesAndFliesAway)
{
    // The waking call only changes state and leaves the position at 0x50 and 0x80. sA470 gets the
    // fixed value 0x17: it matches the distance in the first waking case, but the case at -0x10
    // expects 0x17 as well. The frame toggles between 0x50 and 0x51 on even frames, while the
    // movement runs on odd ones too.
    rig_run_cases(
        later_cart(),
        {
            at("set-up: asleep", kSleeper, {{hFFDF, 0}}, {{hFFDF, 3}, {hFFE2, 0x4D}}),
            at("set-up with the player near: asleep until the next run", kSleeper, {{hFFDF, 0}, player_at(0x10), {sA470, 0}},
               {{hFFDF, 3}, {hFFE2, 0x4D}, {sA470, 0}}),
            at("asleep, the player 0x18 away", kSleeper, {{hFFDF, 3}, {hFFDB, 0x50}, player_at(0x18), {sA470, 0}},
               {{hFFDF, 3}, {hFFDB, 0x51}, {sA470, 0}, {hFFD1, 0x50}}),
            at("the player within 0x18 to +X: awake, off to -X facing +X", kSleeper,
               {{hFFDF, 3}, {hFFDB, 0x50}, {hFFDD, 0}, player_at(0x17)},
               {{hFFDF, 2}, {hFFDD, 0x20}, {sA470, 0x17}, {hFFDB, 0x51}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
            at("the player to -X: off to +X; the sleeping frame stays set", kSleeper,
               {{hFFDF, 3}, {hFFDD, 0x20}, {hFFDB, 0x51}, player_at(-0x10)},
               {{hFFDF, 1}, {hFFDD, 0}, {sA470, 0x17}, {hFFDB, 0x51}}),
            at("the player level with it: off to +X", kSleeper, {{hFFDF, 3}, player_at(0)}, {{hFFDF, 1}}),
            at("flying to +X and up, the frame toggled", kSleeper, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x51}},
               {{hFFDF, 1}, {hFFD1, 0x53}, {hFFD4, 0x7F}, {hFFDB, 0x50}}),
            at("flying to -X, odd frames keep the frame", kSleeper, {{hFFDF, 2}, {hFFF0, 3}, {hFFDB, 0x51}},
               {{hFFDF, 2}, {hFFD1, 0x4D}, {hFFD4, 0x7F}, {hFFDB, 0x51}}),
        });
}

// The player as far to -X as to +X, the wake on an odd frame, and the flight to +X on odd frames.
TEST(Sleeper, WakeDistanceFromBothSides)
{
    // The limit is strict on both sides: 0x17 wakes it and 0x18 does not. The flight from 0x01FE
    // checks the carry into the high byte: 0x01FE + 3 is 0x0201, so hFFD0 becomes 0x02 and hFFD1
    // 0x01.
    rig_run_cases(later_cart(),
                  {
                      at("the player 0x18 to -X: asleep", kSleeper, {{hFFDF, 3}, {hFFF0, 1}, player_at(-0x18)},
                         {{hFFDF, 3}, {sA470, 0}}),
                      at("the player 0x17 to -X on an odd frame: awake, off to +X", kSleeper,
                         {{hFFDF, 3}, {hFFF0, 1}, {hFFDD, 0x20}, player_at(-0x17)},
                         {{hFFDF, 1}, {hFFDD, 0}, {sA470, 0x17}, {hFFD1, 0x50}}),
                      at("flying to +X on an odd frame: the frame kept", kSleeper,
                         {{hFFDF, 1}, {hFFF0, 1}, {hFFDB, 0x50}, {hFFD0, 0x01}, {hFFD1, 0xFE}},
                         {{hFFDF, 1}, {hFFD0, 0x02}, {hFFD1, 0x01}, {hFFD4, 0x7F}, {hFFDB, 0x50}}),
                      at("flying to -X, the frame toggled", kSleeper, {{hFFDF, 2}, {hFFF0, 0}, {hFFDB, 0x50}},
                         {{hFFDF, 2}, {hFFD1, 0x4D}, {hFFD4, 0x7F}, {hFFDB, 0x51}}),
                  });
}

// ---- the carrier and the sinking platform ------------------------------------------------------------------

constexpr u16 kCarrier = 0x6236, kSinker = 0x6258, kSinking = 0x627B, kSinkingVia = 0x627A;

// The platform itself stays where it is; with bit 3 of hFFE7 set, state 1 adds a pixel to the
// player's X on even frames. The frame cycle runs apart from that, on fourth frames, whether or
// not the player is on it.
TEST(CarrierPlatform, PushesThePlayerToPlusX)
{
    // The set-up case uses frame 0, on which both the push and the frame step would be due, to
    // show that the set-up call does neither.
    rig_run_cases(
        later_cart(),
        {
            at("set-up: the player on it is pushed from the next run", kCarrier,
               {{hFFDF, 0}, {hFFF0, 0}, {hFFE7, 8}, {hFFEA, 0}, {hFFDB, 0x70}},
               {{hFFDF, 1}, {hFFE2, 0x20}, {RIG_WORD | hFFC2, kPlayerX}, {hFFEA, 0}, {hFFDB, 0x70}}),
            at("the player on it, even frames: a pixel to +X, the frame only on fourth ones", kCarrier,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE7, 8}, {hFFDD, 0}, {hFFEA, 0}, {hFFDB, 0x70}, {hFFE8, 0}},
               {{RIG_WORD | hFFC2, kPlayerX + 1}, {RIG_WORD | hFFC0, kPlayerY}, {hFFD1, 0x50}, {hFFEA, 0},
                {hFFDB, 0x70}, {hFFDF, 1}, {hFFD4, 0x80}}),
            at("facing +X makes no difference", kCarrier, {{hFFDF, 1}, {hFFF0, 6}, {hFFE7, 8}, {hFFDD, 0x20}},
               {{RIG_WORD | hFFC2, kPlayerX + 1}}),
            at("odd frames: no push", kCarrier, {{hFFDF, 1}, {hFFF0, 3}, {hFFE7, 8}}, {{RIG_WORD | hFFC2, kPlayerX}}),
            at("the player off it: only the frame cycle", kCarrier,
               {{hFFDF, 1}, {hFFF0, 4}, {hFFE7, 0}, {hFFEA, 0}, {hFFDB, 0x70}},
               {{RIG_WORD | hFFC2, kPlayerX}, {hFFEA, 1}, {hFFDB, 0x71}}),
        });
}

// The states are 0 for waiting, 1 for sinking, 2 for left by the player and 3 for reset. hFFE8
// holds the pixels still to sink and hFFE9 the starting amount. Sinking counts hFFE8 down, rising
// counts it up, and the rise ends when the two are equal, so no start position needs to be kept.
TEST(SinkingPlatform, SinksRisesResets)
{
    // The sinking state is entered three ways: through the dispatch at kSinker, directly at
    // kSinking, and one byte earlier at kSinkingVia, which must give the same result. In the reset
    // case hFFD6 and hFFD7 hold 0xAB0E while the entry begins two bytes lower: X comes from 0xAB0C
    // and 0xAB0D, Y from 0xAB0F and 0xAB10, high byte first, and hFFD8 goes down by one.
    rig_run_cases(
        later_cart(),
        {
            at("waiting for the player", kSinker, {{hFFDF, 0}, {hFFE7, 0}}, {{hFFDF, 0}, {hFFE2, 0x20}}),
            at("the player on it: sinking next, 0x18 to go", kSinker, {{hFFDF, 0}, {hFFE7, 8}},
               {{hFFDF, 1}, {hFFE8, 0x18}, {hFFE9, 0x18}, {hFFD4, 0x80}}),
            at("sinking a pixel with the player", kSinking, {{hFFDF, 1}, {hFFF0, 2}, {hFFE7, 8}, {hFFE8, 5}},
               {{hFFDF, 1}, {hFFE8, 4}, {hFFD4, 0x81}, {RIG_WORD | hFFC0, kPlayerY + 1}}),
            at("through the table's last byte: the same", kSinkingVia, {{hFFDF, 1}, {hFFF0, 2}, {hFFE7, 8}, {hFFE8, 5}},
               {{hFFDF, 1}, {hFFE8, 4}, {hFFD4, 0x81}, {RIG_WORD | hFFC0, kPlayerY + 1}}),
            at("odd frames: no sinking", kSinking, {{hFFDF, 1}, {hFFF0, 1}, {hFFE7, 8}, {hFFE8, 5}},
               {{hFFE8, 5}, {hFFD4, 0x80}}),
            at("the player steps off (odd frames too): rising after 0x10", kSinking,
               {{hFFDF, 1}, {hFFF0, 1}, {hFFE7, 0}, {hFFE8, 5}}, {{hFFDF, 2}, {hFFEC, 0x10}, {hFFD4, 0x80}}),
            at("0x18 sunk: reset on the next moving call, no step", kSinking, {{hFFDF, 1}, {hFFE7, 8}, {hFFE8, 0}},
               {{hFFDF, 3}, {hFFD4, 0x80}, {RIG_WORD | hFFC0, kPlayerY}}),
            at("off: waiting", kSinker, {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 5}, {hFFE8, 5}, {hFFE9, 0x18}},
               {{hFFDF, 2}, {hFFEC, 4}, {hFFE8, 5}, {hFFD4, 0x80}}),
            at("off: the wait's last call rises already", kSinker,
               {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 1}, {hFFE8, 5}, {hFFE9, 0x18}},
               {{hFFEC, 0}, {hFFE8, 6}, {hFFD4, 0x7F}}),
            at("off: rising on odd frames too", kSinker,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFE7, 0}, {hFFEC, 0}, {hFFE8, 5}, {hFFE9, 0x18}},
               {{hFFE8, 6}, {hFFD4, 0x7F}}),
            at("off: back at the start", kSinker, {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 0}, {hFFE8, 0x18}, {hFFE9, 0x18}},
               {{hFFE8, 0x18}, {hFFD4, 0x80}}),
            at("the player back on: sinking again at once", kSinker,
               {{hFFDF, 2}, {hFFE7, 8}, {hFFEC, 7}, {hFFE8, 5}, {hFFE9, 0x18}},
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE8, 5}, {hFFD4, 0x80}}),
            at("reset: loaded again from its list entry", kSinker,
               {{hFFDF, 3}, {hFFD6, 0xAB}, {hFFD7, 0x0E}, {0xAB0C, 0x01}, {0xAB0D, 0x23}, {0xAB0E, 0x02},
                {0xAB0F, 0x00},
                {0xAB10, 0x45}, {hFFD8, 2}},
               {{hFFD0, 0x01}, {hFFD1, 0x23}, {hFFD3, 0x00}, {hFFD4, 0x45}, {hFFDF, 0}, {hFFD8, 1}}),
        });
}

// The last pixel, stepping off at the bottom, and the wait's count before the rise.
TEST(SinkingPlatform, LastPixelAndStepOffAtTheBottom)
{
    // These cases fix the order of the tests in the sinking state: contact first, then the even
    // frame, then the count. Hence leaving with hFFE8 at 0 gives state 2 and not the reset, and an
    // odd frame with hFFE8 at 0 changes nothing. 0xF7 has every bit set except bit 3, so a test
    // for any nonzero contact would fail here.
    rig_run_cases(
        later_cart(),
        {
            at("the last pixel: still sinking, no reset yet", kSinker, {{hFFDF, 1}, {hFFF0, 4}, {hFFE7, 8}, {hFFE8, 1}},
               {{hFFDF, 1}, {hFFE8, 0}, {hFFD4, 0x81}, {RIG_WORD | hFFC0, kPlayerY + 1}}),
            at("0x18 sunk, an odd frame: waiting for the moving call", kSinker,
               {{hFFDF, 1}, {hFFF0, 1}, {hFFE7, 8}, {hFFE8, 0}}, {{hFFDF, 1}, {hFFD4, 0x80}}),
            at("stepping off at the bottom: rising, not reset", kSinker, {{hFFDF, 1}, {hFFE7, 0}, {hFFE8, 0}},
               {{hFFDF, 2}, {hFFEC, 0x10}, {hFFE8, 0}}),
            at("other contact bits without bit 3: off", kSinker, {{hFFDF, 1}, {hFFE7, 0xF7}, {hFFE8, 5}},
               {{hFFDF, 2}, {hFFEC, 0x10}, {hFFD4, 0x80}}),
            at("set-up: other contact bits without bit 3 wait on", kSinker, {{hFFDF, 0}, {hFFE7, 0xF7}},
               {{hFFDF, 0}, {hFFE2, 0x20}}),
            at("off, the rise stops where it started, however far that is", kSinker,
               {{hFFDF, 2}, {hFFE7, 0}, {hFFEC, 0}, {hFFE8, 0x0A}, {hFFE9, 0x0A}}, {{hFFE8, 0x0A}, {hFFD4, 0x80}}),
        });
}

// The whole ride: with the player on it sinks a pixel on every even frame, 0x18 in all, and turns
// to the reset on the next even frame; with the player stepping off after five pixels it holds
// for 0x10 calls and rises a pixel a call back to where it started.
TEST(SinkingPlatform, SinksTheWholeWayOrRisesBack)
{
    // Both rides share one body; off_after decides when contact is dropped and which set of
    // expectations applies.
    const struct {
        const char* name;
        int off_after; // even frames ridden before the player steps off; 0: never
    } rides[] = {{"ridden to the bottom", 0}, {"left after five pixels", 5}};
    for (const auto& r : rides) {
        SCOPED_TRACE(r.name);
        GBContext* ctx = object_sequence(
            later_cart(),
            [](GBContext* m) {
                object_set_x(m, 0x0150);
                object_set_y(m, 0x0180);
                rig_poke16(m, hFFC0, kPlayerY);
                // Contact is written once and has to last over the calls; the test changes it
                // again only to let the player step off.
                rig_poke(m, hFFE7, 8);
            },
            [&](GBContext* m, RigMode mode) {
                // With the player already on it, the set-up call goes straight to state 1 with
                // 0x18 to sink, so call 0 sinks the first pixel.
                object_call(m, kSinker, mode);
                std::vector<u16> ys;
                int reset_at = -1;
                // The loop ends at the reset state, because one more call would reload the object
                // from a list entry that this sequence does not provide. The ride that is left
                // early runs all 0x40 calls, well past its return to the start.
                for (int i = 0; i < 0x40 && reset_at < 0; i++) {
                    // Sinking falls on even indices, so five pixels are taken on calls 0, 2, 4, 6
                    // and 8, and contact ends before call 10.
                    if (r.off_after && i == 2 * r.off_after)
                        rig_poke(m, hFFE7, 0);
                    rig_poke(m, hFFF0, (u8)i);
                    object_call(m, kSinker, mode);
                    ys.push_back(object_y(m));
                    if (rig_peek(m, hFFDF) == 3)
                        reset_at = i;
                }
                if (!r.off_after) {
                    // The 0x18 pixels fall on calls 0 to 0x2E. Call 0x2F is odd and waits, and
                    // call 0x30 finds the count at 0 and turns to the reset.
                    EXPECT_EQ(reset_at, 0x30);
                    // An ASSERT rather than an EXPECT, since the lines below index up to 0x2F and
                    // must not run on a shorter vector.
                    ASSERT_GE(ys.size(), 0x30u);
                    EXPECT_EQ(ys[0x2E], 0x0180 + 0x18);
                    EXPECT_EQ(ys[0x2F], 0x0180 + 0x18);
                    EXPECT_EQ(rig_peek16(m, hFFC0), kPlayerY + 0x18);
                    // This leaves just the lambda; the context is still destroyed after the
                    // sequence.
                    return;
                }
                EXPECT_EQ(reset_at, -1);
                ASSERT_EQ(ys.size(), 0x40u);
                const int off = 2 * r.off_after;
                // Call `off` notices that contact is gone and loads 0x10 without counting. The
                // next 0x0F calls count it down to 1, which makes 0x10 calls at five pixels down.
                for (int i = off; i < off + 0x10; i++)
                    EXPECT_EQ(ys[i], 0x0180 + 5) << "call " << i;
                // The wait's last count rises in the same call, so call 26 is already at 4 pixels
                // down; calls 27 to 30 give 3, 2, 1 and 0, and the max() holds 0 from there on.
                for (int i = off + 0x10; i < 0x40; i++)
                    EXPECT_EQ(ys[i], 0x0180 + std::max(0, 4 - (i - off - 0x10))) << "call " << i;
                // The rise does not carry the player, who keeps the five pixels sunk while on the
                // platform.
                EXPECT_EQ(rig_peek16(m, hFFC0), kPlayerY + 5);
            });
        rig_destroy(ctx);
    }
}

// ---- the emerging bouncing walker ----------------------------------------------------------------------

constexpr u16 kEmerging = 0x62D0;

// State 5 is the rise, with hFFE8 counting the pixels left and 0x80 in hFFDC keeping the object
// behind the scenery. The call that takes the last pixel also clears hFFDC and picks state 1 or 2
// from the player's side; the first bounce step is left to the next call.
TEST(EmergingBouncingWalker, RisesThenBounces)
{
    rig_run_cases(
        later_cart(),
        {
            at("set-up: behind the scenery, 0x10 to rise", kEmerging, {{hFFDF, 0}},
               {{hFFDF, 5}, {hFFE2, 0x4D}, {hFFE8, 0x10}, {hFFDC, 0x80}}),
            at("rising on even frames, the frame only on fourth ones", kEmerging,
               {{hFFDF, 5}, {hFFF0, 2}, {hFFE8, 0x10}, {hFFDC, 0x80}, {hFFEA, 0}, {hFFDB, 0x20}},
               {{hFFDF, 5}, {hFFE8, 0x0F}, {hFFD4, 0x7F}, {hFFDC, 0x80}, {hFFEA, 0}, {hFFDB, 0x20}}),
            at("odd frames: still", kEmerging, {{hFFDF, 5}, {hFFF0, 1}, {hFFE8, 0x10}}, {{hFFE8, 0x10}, {hFFD4, 0x80}}),
            at("the frame cycle runs in the rise", kEmerging,
               {{hFFDF, 5}, {hFFF0, 4}, {hFFE8, 9}, {hFFEA, 0}, {hFFDB, 0x20}},
               {{hFFEA, 1}, {hFFDB, 0x21}, {hFFE8, 8}}),
            at("risen: in front, facing the player, no step yet", kEmerging,
               {{hFFDF, 5}, {hFFF0, 2}, {hFFE8, 1}, {hFFDC, 0x80}, {hFFE9, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDC, 0}, {hFFE8, 0}, {hFFD4, 0x7F}, {hFFD1, 0x50}, {hFFE9, 0}}),
            at("a wall in the rise's way is not looked at", kEmerging, {{hFFDF, 5}, {hFFF0, 2}, {hFFE8, 3}},
               {{hFFD4, 0x7F}}, [](GBContext* m) {
                   // A setup passed to at() replaces the default ground(), so the flat terrain has
                   // to be laid again here.
                   object_flat_terrain(m, 8);
                   // The block sits at the object's X and 0x20 above its Y of 0x0180, since a
                   // smaller Y is higher up.
                   object_block(m, 0x0150, 0x0160, kWallBlock);
               }),
        });
}

// The bouncing walker's states run from the shared table: the same as through its own kind.
TEST(EmergingBouncingWalker, BouncingStatesAreTheBouncingWalkers)
{
    // Runs each bouncing state twice from the same start, once through this kind's dispatch and
    // once at the bouncing routine itself, and compares the outcome.
    for (u8 state = 1; state <= 4; state++) {
        SCOPED_TRACE(state);
        auto run = [&](u16 entry) {
            return rig_call_modes(later_cart(), [&](GBContext* m) {
                // The entries are plain addresses in the Game Boy's switchable ROM area, so the
                // bank has to be selected for them to reach the right code.
                rig_select_bank(m, kObjectBank);
                object_flat_terrain(m, 8);
                object_set_x(m, 0x0150);
                object_set_y(m, 0x0180);
                rig_poke(m, hFFDF, state);
                rig_poke(m, hFFF0, 4);
                rig_poke(m, hFFE8, 3);
                rig_poke(m, hFFE0, 2);
            }, entry);
        };
        GBContext* mine = run(kEmerging);
        // A direct entry bypasses the state table, so the routine is chosen here: states 1 and 3
        // use 0x464E, states 2 and 4 use 0x466D.
        GBContext* direct = run(state & 1 ? 0x464E : 0x466D);
        // Position, state and hFFE0 are compared, but not hFFEA and hFFDB: frame 4 is a fourth
        // frame, on which this kind runs its own frame cycle as well.
        EXPECT_EQ(object_x(mine), object_x(direct));
        EXPECT_EQ(object_y(mine), object_y(direct));
        EXPECT_EQ(rig_peek(mine, hFFDF), rig_peek(direct, hFFDF));
        EXPECT_EQ(rig_peek(mine, hFFE0), rig_peek(direct, hFFE0));
        rig_destroy(mine);
        rig_destroy(direct);
    }
}

// The frame cycle in the bouncing states too but not at the set-up, the turn towards a player on
// the -X side, and the whole rise: 0x10 pixels on the even frames, behind the scenery until the
// last.
TEST(EmergingBouncingWalker, FramesTurnAndTheWholeRise)
{
    // With hFFE8 at 2 a rising call leaves 1 and stays in state 5 behind the scenery; with 1 it
    // ends the rise. Starting that case with hFFDD at 0x20 shows that the turn to -X really clears
    // the bit.
    rig_run_cases(
        later_cart(),
        {
            at("set-up on a fourth frame: no frame step", kEmerging,
               {{hFFDF, 0}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x20}},
               {{hFFDF, 5}, {hFFEA, 0}, {hFFDB, 0x20}}),
            at("bouncing (state 1) on a fourth frame: the frame cycle", kEmerging,
               {{hFFDF, 1}, {hFFF0, 4}, {hFFE8, 3}, {hFFEA, 0}, {hFFDB, 0x20}}, {{hFFEA, 1}, {hFFDB, 0x21}}),
            at("bouncing (state 4) on a fourth frame: the frame cycle", kEmerging,
               {{hFFDF, 4}, {hFFF0, 8}, {hFFE8, 3}, {hFFEA, 1}, {hFFDB, 0x21}}, {{hFFEA, 2}, {hFFDB, 0x22}}),
            at("risen, the player to -X: facing -X", kEmerging,
               {{hFFDF, 5}, {hFFF0, 0}, {hFFE8, 1}, {hFFDC, 0x80}, {hFFDD, 0x20}, player_at(-0x40)},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFDC, 0}}),
            at("the rise one pixel short: still behind", kEmerging, {{hFFDF, 5}, {hFFF0, 0}, {hFFE8, 2}, {hFFDC, 0x80}},
               {{hFFDF, 5}, {hFFE8, 1}, {hFFDC, 0x80}, {hFFD4, 0x7F}}),
        });

    GBContext* ctx = object_sequence(
        later_cart(),
        [](GBContext* m) {
            object_set_x(m, 0x0150);
            object_set_y(m, 0x0180);
            // Far to +X, so the rise has to end in state 2, as checked after the sequence.
            rig_poke16(m, sAF30, 0x0300);
        },
        [](GBContext* m, RigMode mode) {
            object_call(m, kEmerging, mode);
            int risen_at = -1;
            // The 0x10 pixels need the even calls 0 to 0x1E, so 0x1F calls end exactly on the one
            // that completes the rise, before any bounce could disturb the Y checks.
            for (int i = 0; i < 0x1F; i++) {
                // Checked before the call, because the last call of the loop clears hFFDC.
                EXPECT_EQ(rig_peek(m, hFFDC), 0x80) << "call " << i;
                rig_poke(m, hFFF0, (u8)i);
                object_call(m, kEmerging, mode);
                // Calls 0 and 1 both expect one pixel, calls 2 and 3 two, and call 0x1E expects
                // 0x1E / 2 + 1, which is 0x10.
                EXPECT_EQ(object_y(m), 0x0180 - (i / 2 + 1)) << "call " << i;
                if (rig_peek(m, hFFDF) != 5 && risen_at < 0)
                    risen_at = i;
            }
            EXPECT_EQ(risen_at, 0x1E);
        });
    EXPECT_EQ(rig_peek(ctx, hFFDF), 2);
    EXPECT_EQ(rig_peek(ctx, hFFDC), 0);
    rig_destroy(ctx);
}

// ---- the pacing patrollers -----------------------------------------------------------------------------

constexpr u16 kPacer = 0x630E, kSpinner = 0x6721;

// State 1 walks to -X and 2 to +X. hFFE9 counts the steps left in the leg and is reloaded from
// hFFE8 at a turn. The first leg is 0x38, half of 0x70, so the later legs are centred on the
// starting X. The two kinds share this walk and differ in their animation.
TEST(PacingPatrollers, Steps)
{
    // The spin advances hFFEA on odd frames too and works on bit 6 of hFFDD: reaching 3 sets it,
    // reaching 6 clears it. It runs before the state's own work, which the last case shows: the
    // spin sets the flip, then the set-up writes 0x20 over the whole byte.
    rig_run_cases(
        later_cart(),
        {
            at("set-up: facing the player, half a pace first", kPacer, {{hFFDF, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFE9, 0x38}, {hFFE8, 0x70}}),
            at("odd frames: no step, no frame toggle", kPacer, {{hFFDF, 1}, {hFFF0, 1}, {hFFE9, 5}, {hFFDB, 0x10}},
               {{hFFE9, 5}, {hFFD1, 0x50}, {hFFDB, 0x10}}),
            at("a step to -X, the frame toggled", kPacer, {{hFFDF, 1}, {hFFF0, 2}, {hFFE9, 5}, {hFFDB, 0x10}},
               {{hFFDF, 1}, {hFFE9, 4}, {hFFD1, 0x4F}, {hFFDB, 0x11}}),
            at("the leg's last step: turned, a full pace next", kPacer,
               {{hFFDF, 2}, {hFFE9, 1}, {hFFE8, 0x70}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 0x70}, {hFFD1, 0x51}}),
            at("walls do not stop it", kPacer, {{hFFDF, 1}, {hFFE9, 5}}, {{hFFD1, 0x4F}}, ground(-7)),
            at("the spinner: a step through the shared dispatch", kSpinner, {{hFFDF, 1}, {hFFE9, 5}, {hFFEA, 0}},
               {{hFFDF, 1}, {hFFE9, 4}, {hFFD1, 0x4F}, {hFFEA, 1}}),
            at("the spinner on odd frames: the spin only", kSpinner,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFE9, 5}, {hFFEA, 1}, {hFFDB, 0x40}, {hFFDD, 0x20}},
               {{hFFE9, 5}, {hFFD1, 0x50}, {hFFEA, 2}, {hFFDB, 0x41}, {hFFDD, 0x20}}),
            at("the spin's fourth step sets the Y flip", kSpinner, {{hFFDF, 1}, {hFFF0, 1}, {hFFEA, 2}, {hFFDD, 0x20}},
               {{hFFEA, 3}, {hFFDD, 0x60}}),
            at("the spin's seventh step clears it", kSpinner, {{hFFDF, 1}, {hFFF0, 1}, {hFFEA, 5}, {hFFDD, 0x60}},
               {{hFFEA, 6}, {hFFDD, 0x20}}),
            at("the spinner's set-up overwrites the flip its spin set", kSpinner, {{hFFDF, 0}, {hFFEA, 2}, {hFFDD, 0}},
               {{hFFEA, 3}, {hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFE9, 0x38}, {hFFE8, 0x70}}),
        });
}

// The leg's length comes from hFFE8 and the turn flips only the facing bit; the -X leg's end; the
// toggling kind's frame on its set-up call.
TEST(PacingPatrollers, TurnsAndSetUpFrames)
{
    // The turn has to leave the other bits of hFFDD alone: 0x41 becomes 0x61 and 0x7F becomes
    // 0x5F, a change in bit 5 alone. The odd lengths 0x2A and 0x33 show that the reload reads
    // hFFE8 and not a fixed 0x70. A leg's last step is still taken in the old direction.
    rig_run_cases(
        later_cart(),
        {
            at("the -X leg's last step: to +X next, the leg as long as hFFE8 says", kPacer,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE9, 1}, {hFFE8, 0x2A}, {hFFDD, 0x41}},
               {{hFFDF, 2}, {hFFDD, 0x61}, {hFFE9, 0x2A}, {hFFE8, 0x2A}, {hFFD1, 0x4F}}),
            at("the +X leg's last step with the other bits set", kPacer,
               {{hFFDF, 2}, {hFFF0, 4}, {hFFE9, 1}, {hFFE8, 0x33}, {hFFDD, 0x7F}},
               {{hFFDF, 1}, {hFFDD, 0x5F}, {hFFE9, 0x33}, {hFFD1, 0x51}}),
            at("a step to +X, the leg not done", kPacer, {{hFFDF, 2}, {hFFF0, 6}, {hFFE9, 2}, {hFFDD, 0x20}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 1}, {hFFD1, 0x51}}),
            at("the toggling kind's set-up on an even frame: the frame toggled", kPacer,
               {{hFFDF, 0}, {hFFF0, 2}, {hFFDB, 0x10}}, {{hFFDF, 2}, {hFFDB, 0x11}, {hFFD1, 0x50}}),
            at("the spinner's set-up: no step", kSpinner, {{hFFDF, 0}, {hFFF0, 0}, {hFFEA, 0}},
               {{hFFDF, 2}, {hFFD1, 0x50}, {hFFEA, 1}}),
            at("the spinner's -X leg's last step", kSpinner,
               {{hFFDF, 1}, {hFFF0, 0}, {hFFE9, 1}, {hFFE8, 0x70}, {hFFDD, 0}, {hFFEA, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 0x70}, {hFFD1, 0x4F}}),
        });
}

// From the set-up on: 0x38 pixels towards the player, then 0x70 each way for good, a pixel on every
// even engine frame.
TEST(PacingPatrollers, PaceAroundTheirStart)
{
    // Both kinds must cover the same path, so one body checks them and the trace tells which one
    // failed.
    for (u16 entry : {kPacer, kSpinner}) {
        SCOPED_TRACE(entry == kPacer ? "the toggling kind" : "the spinning kind");
        GBContext* ctx = object_sequence(
            later_cart(),
            [](GBContext* m) {
                object_flat_terrain(m, 8);
                object_set_x(m, 0x0150);
                object_set_y(m, 0x0180);
                rig_poke16(m, sAF30, 0x0300);
            },
            [&](GBContext* m, RigMode mode) {
                object_call(m, entry, mode);
                // Started at the opposite extremes, so the first position sampled replaces both.
                u16 low = 0xFFFF, high = 0;
                int turns = 0;
                // Read after the set-up call, so that choosing the first direction does not count
                // as a turn.
                u8 state = rig_peek(m, hFFDF);
                // One leg of 0x38 and two of 0x70 make 0x118 steps, doubled because odd frames
                // take none.
                for (int i = 0; i < 2 * (0x38 + 2 * 0x70); i++) {
                    // The index passes 0xFF and wraps in the byte; even and odd calls stay in
                    // step, since 0x100 is even.
                    rig_poke(m, hFFF0, (u8)i);
                    object_call(m, entry, mode);
                    low = std::min(low, object_x(m));
                    high = std::max(high, object_x(m));
                    if (rig_peek(m, hFFDF) != state) {
                        turns++;
                        state = rig_peek(m, hFFDF);
                        // The last step and the turn happen in one call, so X is already at the
                        // end of the leg when the state changes: 0x0188 or 0x0118.
                        EXPECT_TRUE(object_x(m) == 0x0150 + 0x38 || object_x(m) == 0x0150 - 0x38)
                            << std::hex << "turned at " << object_x(m);
                    }
                }
                EXPECT_EQ(low, 0x0150 - 0x38);
                EXPECT_EQ(high, 0x0150 + 0x38);
                // Turns come at 0x0188, at 0x0118 and again at 0x0188; the third falls on the last
                // stepping call, which is why the object ends there.
                EXPECT_EQ(turns, 3);
            });
        EXPECT_EQ(object_x(ctx), 0x0150 + 0x38);
        rig_destroy(ctx);
    }
}

} // namespace
