// The ladder screen: its frames from the walk-in to the end on scripted input, in bank 0x18 and
// in bank 0x38; the lamps, the jump and its block hit, the ball's climb and side steps, the
// reveal of the prize column and the last states.
#include <gtest/gtest.h>

#include <set>

#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"
#include "special_rig.h"

using namespace special;

namespace {

class Ladder : public RigTest {};

// kJump and kState9 are also entries 4 and 9 of the state table laid below. The others are helper
// routines that the tests call directly, without the state machine around them.
constexpr u16 kLamps = 0x446A, kBlink = 0x4269, kRise = 0x4290, kStepRight = 0x4314, kStepLeft = 0x432A,
              kClearBlock = 0x43F9, kHideReveal = 0x442D, kJump = 0x4182, kState9 = 0x4444;

// Blocks 0-3 each one tile (0x50 + the block number) at the block's origin; the jump's steps.
void place_ladder_tables(RigCart* cart)
{
    place_sprite_patterns(cart);
    // Both banks get the same tables at the same addresses, so one list of expectations can serve
    // the screen's code in either bank.
    for (u16 bank : {0x18, 0x38}) {
        std::vector<u8> states;
        // Entry n is the handler of state n, stored low byte first. States 0x0A and 0x0B share the
        // handler at 0x4461.
        for (u16 h : {0x404F, 0x4097, 0x40D3, 0x412B, 0x4182, 0x422A, 0x4340, 0x4433, 0x4441, 0x4444, 0x4461, 0x4461})
            states.push_back((u8)h), states.push_back((u8)(h >> 8));
        rig_table(cart, bank, kLadderStates, states);
        // Four pointers, low byte first, to the records at 0x6200, 0x6204, 0x6208 and 0x620C. Each
        // record is an offset of 0, 0, one tile and the end mark 0xFF.
        rig_table(cart, bank, kBlockTable, {0x00, 0x62, 0x04, 0x62, 0x08, 0x62, 0x0C, 0x62});
        rig_table(cart, bank, 0x6200, {0, 0, 0x50, 0xFF, 0, 0, 0x51, 0xFF, 0, 0, 0x52, 0xFF, 0, 0, 0x53, 0xFF});
        // The jump reads this table from entry 0x0F down to entry 0, so the 0xFE half (-2,
        // upwards) comes first. Eight steps up and eight down add up to 0, which brings the figure
        // back to Y 0x7C.
        rig_table(cart, bank, kJumpSteps, {0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0xFE, 0xFE, 0xFE, 0xFE,
                                           0xFE, 0xFE, 0xFE, 0xFE});
        rig_table(cart, bank, kStanding, {0x40, 0x50, 0x60, 0x70});
        rig_table(cart, bank, kKindForms, {0x01, 0x03, 0x02});
    }
    // These two pose tables are laid in bank 0x18 alone, whose award display takes its poses from
    // them: 0x20 for form 2 and 0x31 for form 1 in the frame tests below. Bank 0x38 shows 0x40 and
    // 0x50 in the same cases.
    rig_table(cart, 0x18, kPosesForm2, {0x20, 0x21, 0x22, 0x23});
    rig_table(cart, 0x18, kPosesOther, {0x30, 0x31, 0x32, 0x33});
}

// Lamp i's block at column 1 + 2i, row 20; stop c's block at column 3 + 4c, row 24.
u16 lamp_tile(int i) { return (u16)(0x9800 + 20 * 32 + 1 + 2 * i); }
// For example, lamp 0 is at 0x9A81 and lamp 8 at 0x9A91, and stop 0 is at 0x9B03 and stop 3 at
// 0x9B0F.
u16 stop_tile(int c) { return (u16)(0x9800 + 24 * 32 + 3 + 4 * c); }

// What the ladder screen's set-up leaves: state 0, the figure off the right edge, four prizes at
// Y 0x30 over the stops, lamps and ball not drawn, the blocks of the lamps and stops in the list.
void ladder_start(GBContext* m)
{
    // Sixteen records of X, Y and sprite number, where 0xFF means not drawn. Records 1-4 are the
    // prizes, 5-13 the nine lamps (numbers from sA6C6 on), 14 the ball (sA6DF-sA6E1) and 15 the
    // reveal (sA6E2-sA6E4).
    for (u16 a = sA6B5; a < sA6B5 + 48; a += 3)
        rig_poke(m, a, 0x00), rig_poke(m, (u16)(a + 1), 0x00), rig_poke(m, (u16)(a + 2), 0xFF);
    // The prizes stand at X 0x20, 0x40, 0x60 and 0x80. Their sprite numbers 0x1A-0x1D differ, so a
    // test can tell which one was taken.
    for (int k = 0; k < 4; k++) {
        rig_poke(m, (u16)(sA6B8 + 3 * k), (u8)(0x20 + 0x20 * k));
        rig_poke(m, (u16)(sA6B9 + 3 * k), 0x30);
        rig_poke(m, (u16)(sA6BA + 3 * k), (u8)(0x1A + k));
    }
    rig_poke(m, sA6E0, 0x70); // the ball's Y
    rig_poke(m, sA6E3, 0x20);
    // The block list has room for sixteen entries of column, row and block number. The lamps and
    // stops fill thirteen of them, and the last three keep 0xFF. This fill has to come before the
    // two loops that write the entries.
    for (u16 a = sA7D0; a <= sA7FF; a++)
        rig_poke(m, a, 0xFF);
    // Block 2 is a lamp as it starts and block 3 a stop that has not been hit. The jump later
    // changes these numbers in the list, to 0 for the lit lamps and to 1 for the hit stop.
    for (int i = 0; i < 9; i++) {
        rig_poke(m, (u16)(sA7D0 + 3 * i), (u8)(1 + 2 * i));
        rig_poke(m, (u16)(sA7D0 + 3 * i + 1), 20);
        rig_poke(m, (u16)(sA7D0 + 3 * i + 2), 2);
    }
    for (int c = 0; c < 4; c++) {
        rig_poke(m, (u16)(sA7D0 + 27 + 3 * c), (u8)(3 + 4 * c));
        rig_poke(m, (u16)(sA7D0 + 27 + 3 * c + 1), 24);
        rig_poke(m, (u16)(sA7D0 + 27 + 3 * c + 2), 3);
    }
    // With sA7B0 and sA7B1 both 0, the two lit lamps start as the same lamp 0. Single-frame cases
    // therefore need to look at sA6C6 alone to see whether the lamps were drawn.
    for (u16 a : {sA7A6, sA7A7, sA795, sA69A, sA7B0, sA7B1, sA7B3, sA7A8, sA7B7})
        rig_poke(m, a, 0);
    rig_poke(m, sA216, 1);
    rig_poke(m, hFFC5, 0xF0), rig_poke(m, hFFC4, 0x7C), rig_poke(m, hFFC7, 0), rig_poke(m, hFFBB, 1);
    rig_poke(m, sA68B, 0x0E);
    rig_poke(m, hFFF8, 0);
    for (u16 a = 0x9800; a < 0x9C00; a++)
        rig_poke(m, a, 0x00);
    // A marker that sends the ball from the second stop's column one column to the right.
    rig_poke(m, 0x9800 + 11 * 32 + 8, 0x3D);
}

struct LadderRun {
    u8 bank;
    u8 hfff8; // the form's tiles are asked for by bank 0x18's award tail only
};

TEST_F(Ladder, ScreenRunsFromTheWalkInThroughTheClimbToTheEnd)
{
    place_ladder_tables(&cart);
    rig_watch(kSaveRecord);
    for (const LadderRun& run : {LadderRun{0x18, 7}, LadderRun{0x38, 0}}) {
        SCOPED_TRACE(run.bank);
        ScreenFrames frames(cart, run.bank, kLadder, ladder_start);
        std::vector<u8> states = {0};
        std::set<std::pair<u8, u8>> lamp_pairs;
        u8 lit[2] = {0, 0};
        bool walked = false;
        // The frame limit makes a screen that gets stuck fail at the comparison of the states
        // instead of looping forever.
        for (int f = 0; f < 3000 && rig_peek(frames.lead(), sA7A6) != 0x0A; f++) {
            const GBContext* m = frames.lead();
            // Right is held until the walk to the second stop has begun, then A.
            u8 held = 0;
            // Right (0x10) is held until state 3 has been seen. The walk then runs without
            // buttons, and back in state 1 the held A (0x01) starts the jump. The ball thus leaves
            // from the second stop, which the marker in the map relies on.
            if (rig_peek(m, sA7A6) <= 1)
                held = walked ? 0x01 : 0x10;
            ASSERT_TRUE(frames.frame(held, 0)) << "frame " << f;
            const u8 state = rig_peek(m, sA7A6);
            walked = walked || state == 3;
            // A state is noted when it differs from the one before, so the list shows the order of
            // the states and not their length. A state that begins and ends within one frame does
            // not appear.
            if (states.back() != state)
                states.push_back(state);
            // lit keeps the pair from the last frame before the jump, which is the pair whose
            // blocks are checked at the end. The bounds matter because lamp_tile takes these
            // numbers without a check.
            if (state < 4) {
                lit[0] = rig_peek(m, sA7B0), lit[1] = rig_peek(m, sA7B1);
                lamp_pairs.insert({lit[0], lit[1]});
                ASSERT_LE(lit[0], 8);
                ASSERT_LE(lit[1], 8);
            }
            if (f % 64 == 0)
                frames.expect_alike("during the run");
        }
        frames.expect_alike("at the end");
        const GBContext* m = frames.lead();
        // State 0 runs state 1 in the frame it arrives, and that one state 3 with Right held.
        EXPECT_EQ(states, (std::vector<u8>{0, 3, 1, 4, 5, 6, 7, 9, 0x0A}));
        EXPECT_GT(lamp_pairs.size(), 3u) << "the lamps moved";
        // Two equal numbers would make the next two checks look at the same block.
        ASSERT_NE(lit[0], lit[1]);
        EXPECT_EQ(vram0(m, lamp_tile(lit[0])), 0x50) << "the lit lamps' blocks turned to block 0";
        EXPECT_EQ(vram0(m, lamp_tile(lit[1])), 0x50);
        // Block 1 replaced block 3 in the list entry of stop 1, so its tile changed from 0x53 to
        // 0x51.
        EXPECT_EQ(vram0(m, stop_tile(1)), 0x51) << "the hit block of the second stop";
        EXPECT_EQ(vram0(m, stop_tile(0)), 0x53) << "the other stops drawn as they were";
        // The ball left stop 1 at X 0x44 and was moved 0x20 pixels to the right, so it reached the
        // top at X 0x64, which is column 2.
        EXPECT_EQ(rig_peek(m, sA7A8), 2) << "the marker sent the ball to the third column";
        for (u16 a : {0x984B, 0x984C, 0x986B, 0x986C})
            EXPECT_EQ(vram0(m, a), 0xFF) << "the column's top block cleared";
        EXPECT_EQ(rig_peek(m, (u16)(sA6BA + 6)), 0xFF) << "the prize collected";
        // The prize fell from Y 0x30 to Y 0x70, where it is awarded, and its sprite number became
        // 0xFF in the same step.
        EXPECT_EQ(rig_peek(m, (u16)(sA6B9 + 6)), 0x70);
        // The place under prize k is X 0x28 + 0x20 * k, so for column 2 it is 0x68, one stop to
        // the right of where the figure jumped.
        EXPECT_EQ(rig_peek(m, hFFC5), 0x68) << "the figure walked under the prize";
        EXPECT_EQ(rig_peek(m, sA216), 2) << "column 2 is form 2";
        EXPECT_EQ(rig_peek(m, hFFF8), run.hfff8);
        EXPECT_EQ(rig_peek(m, sA6E4), 0xFF);
        // The whole run must save the record once, in both banks, although they reach the award by
        // different routes.
        EXPECT_EQ(calls_of(m, kSaveRecord), 1);
    }
}

// ---- single frames ------------------------------------------------------------------------------

// One frame of the ladder machine in `bank`, as bank 0x0F runs it, from what the set-up leaves with
// `set` on top.
RigCase ladder_frame(const char* name, u8 bank, const std::vector<RigVal>& set, std::vector<RigVal> expect)
{
    // Each case also expects the caller's bank back after the far call, both in the mapper and in
    // sA24E.
    expect.insert(expect.begin(), {{RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}});
    // The set-up runs first, then the case's own values in their order, so a later value for the
    // same address wins. Bank 0x0F is selected last, since the call has to start from the caller's
    // bank. hFF80 is cleared before the values so that a case can still hold a button.
    return RigCase{name, kBankJump, {{RIG_A, bank}, {RIG_HL, kLadder}}, expect, 0, [set](GBContext* m) {
                       ladder_start(m);
                       rig_poke(m, hFF80, 0);
                       for (const RigVal& v : set)
                           rig_set(m, v);
                       rig_select_bank(m, 0x0F);
                   }};
}

// States 0-3 (form 1: standing 0x50, walking right 0x51-0x53, left 0x55-0x57), on frames that
// leave the lamps where they are.
TEST_F(Ladder, WalkingStatesStepTheFigureBetweenTheStops)
{
    place_ladder_tables(&cart);
    for (u8 bank : {0x18, 0x38}) {
        SCOPED_TRACE(bank);
        // Frame numbers 1 to 4 steer these cases: state 0 moves on odd frames, states 2 and 3 rest
        // when the number is a multiple of 4, and the walking phase in sA795 advances when both
        // low bits are set, as in frame 3.
        auto f = [bank](const char* name, const std::vector<RigVal>& set, const std::vector<RigVal>& expect) {
            return ladder_frame(name, bank, set, expect);
        };
        // The pose is a base plus the phase 0-2, with base 0x51 to the right and 0x55 to the left.
        // A walk covers 0x20 pixels: the frame that starts it already takes the first and leaves
        // 0x1F in sA7A7, and the frame that finds 0 changes to state 1 without moving. The outer
        // stops 0x28 and 0x88 end a walk even when sA7A7 still holds 0x20. X is one byte, so the
        // walk-in passes from 0xFF to 0x00.
        rig_run_cases(cart, {
            f("state 0: still on even frames", {{sA69A, 2}, {hFFC5, 0xF0}, {hFFC6, 0x11}},
              {{sA7A6, 0}, {hFFC5, 0xF0}, {hFFC6, 0x11}}),
            f("state 0: a step, the phase kept", {{sA69A, 1}, {hFFC5, 0xFF}, {sA795, 1}},
              {{sA7A6, 0}, {hFFC5, 0x00}, {sA795, 1}, {hFFC6, 0x52}}),
            f("state 0: the phase steps and wraps", {{sA69A, 3}, {hFFC5, 0x20}, {sA795, 2}},
              {{hFFC5, 0x21}, {sA795, 0}, {hFFC6, 0x51}}),
            f("state 0: at the first stop state 1 runs at once", {{sA69A, 1}, {hFFC5, 0x28}, {hFFC6, 0x11}},
              {{sA7A6, 1}, {hFFC5, 0x28}, {hFFC6, 0x50}}),
            f("state 0: A held on arrival jumps in the same frame", {{sA69A, 1}, {hFFC5, 0x28}, {hFF80, 0x01}},
              {{sA7A6, 4}, {sA7A7, 0x0F}, {hFFC4, 0x7A}, {hFFC6, 0x58}}),
            f("state 1: nothing held", {{sA7A6, 1}, {sA69A, 1}, {hFFC5, 0x48}, {hFFC6, 0x11}},
              {{sA7A6, 1}, {hFFC5, 0x48}, {hFFC6, 0x11}}),
            f("state 1: A wins over the directions", {{sA7A6, 1}, {sA69A, 1}, {hFFC5, 0x48}, {hFF80, 0x31}},
              {{sA7A6, 4}, {sA7A7, 0x0F}, {hFFC4, 0x7A}, {hFFC5, 0x48}}),
            f("state 1: Left wins over Right", {{sA7A6, 1}, {sA69A, 3}, {hFFC5, 0x48}, {hFF80, 0x30}, {sA795, 0}},
              {{sA7A6, 2}, {sA7A7, 0x1F}, {hFFC5, 0x47}, {sA795, 1}, {hFFC6, 0x56}}),
            f("state 1: Right", {{sA7A6, 1}, {sA69A, 1}, {hFFC5, 0x48}, {hFF80, 0x10}, {sA795, 2}},
              {{sA7A6, 3}, {sA7A7, 0x1F}, {hFFC5, 0x49}, {sA795, 2}, {hFFC6, 0x53}}),
            f("state 2: rests on every 4th frame", {{sA7A6, 2}, {sA7A7, 0x10}, {sA69A, 4}, {hFFC5, 0x38},
              {hFFC6, 0x11}}, {{sA7A6, 2}, {sA7A7, 0x10}, {hFFC5, 0x38}, {hFFC6, 0x11}}),
            f("state 2: a step left, the phase wraps", {{sA7A6, 2}, {sA7A7, 0x10}, {sA69A, 3}, {hFFC5, 0x38},
              {sA795, 2}}, {{sA7A6, 2}, {sA7A7, 0x0F}, {hFFC5, 0x37}, {sA795, 0}, {hFFC6, 0x55}}),
            f("state 2: a step left, the phase kept", {{sA7A6, 2}, {sA7A7, 0x10}, {sA69A, 1}, {hFFC5, 0x38},
              {sA795, 1}}, {{sA7A7, 0x0F}, {hFFC5, 0x37}, {sA795, 1}, {hFFC6, 0x56}}),
            f("state 2: the walk ends after 0x20", {{sA7A6, 2}, {sA7A7, 0}, {sA69A, 1}, {hFFC5, 0x48},
              {hFFC6, 0x11}}, {{sA7A6, 1}, {sA7A7, 0}, {hFFC5, 0x48}, {hFFC6, 0x50}}),
            f("state 2: the first stop ends it", {{sA7A6, 2}, {sA7A7, 0x20}, {sA69A, 1}, {hFFC5, 0x28}},
              {{sA7A6, 1}, {sA7A7, 0x20}, {hFFC5, 0x28}, {hFFC6, 0x50}}),
            f("state 3: rests on every 4th frame", {{sA7A6, 3}, {sA7A7, 0x10}, {sA69A, 4}, {hFFC5, 0x68},
              {hFFC6, 0x11}}, {{sA7A6, 3}, {sA7A7, 0x10}, {hFFC5, 0x68}, {hFFC6, 0x11}}),
            f("state 3: a step right, the phase steps", {{sA7A6, 3}, {sA7A7, 0x10}, {sA69A, 3}, {hFFC5, 0x68},
              {sA795, 0}}, {{sA7A6, 3}, {sA7A7, 0x0F}, {hFFC5, 0x69}, {sA795, 1}, {hFFC6, 0x52}}),
            f("state 3: a step right, the phase kept", {{sA7A6, 3}, {sA7A7, 0x10}, {sA69A, 1}, {hFFC5, 0x68},
              {sA795, 2}}, {{sA7A7, 0x0F}, {hFFC5, 0x69}, {sA795, 2}, {hFFC6, 0x53}}),
            f("state 3: the walk ends after 0x20", {{sA7A6, 3}, {sA7A7, 0}, {sA69A, 1}, {hFFC5, 0x68},
              {hFFC6, 0x11}}, {{sA7A6, 1}, {sA7A7, 0}, {hFFC5, 0x68}, {hFFC6, 0x50}}),
            f("state 3: the last stop ends it", {{sA7A6, 3}, {sA7A7, 0x20}, {sA69A, 1}, {hFFC5, 0x88}},
              {{sA7A6, 1}, {sA7A7, 0x20}, {hFFC5, 0x88}, {hFFC6, 0x50}}),
        });
    }
}

// State 5, the ball on odd frames: a rise that finds a marker takes the side step's first pixel
// in the same frame; the side step's last pixel leaves the next rise to the next odd frame. The
// set-up's map sends a ball at X 0x44 right when it rises to Y 0x68.
TEST_F(Ladder, BallFramesRiseAndStepInTheirOrder)
{
    place_ladder_tables(&cart);
    for (u8 bank : {0x18, 0x38}) {
        SCOPED_TRACE(bank);
        // The defaults go in front of the case's values, so a case can override them, as the first
        // rise does with sA6E1 0x2B. On an even frame lamp 0 must keep 0x77, which shows that the
        // whole state rests, not just the ball.
        auto f = [bank](const char* name, std::vector<RigVal> set, std::vector<RigVal> expect, bool moves = true) {
            set.insert(set.begin(), {{sA7A6, 5}, {sA7B3, 3}, {sA6E1, 0x2A}, {sA478, 0}, {sA6C6, 0x77}});
            expect.push_back({sA6C6, (u16)(moves ? 0x25 : 0x77)}); // lamp 0 blinks when the ball moves
            return ladder_frame(name, bank, set, expect);
        };
        // sA7B3 is 1 to the right, 2 to the left and 3 for rising, and sA7B4 counts the pixels of
        // a side step. In the marker case the rise to 0x68 sets sA7B4 to 0x20 and the step in the
        // same frame makes it 0x1F, with X going from 0x44 to 0x45. The last pixel sets sA7B3 back
        // to 3, but Y does not change until a later frame. The ball's sprite runs through
        // 0x2A-0x2C on frames with both low bits set.
        rig_run_cases(cart, {
            f("rests on even frames", {{sA69A, 2}, {sA6DF, 0x44}, {sA6E0, 0x69}},
              {{sA7A6, 5}, {sA6E0, 0x69}, {sA6DF, 0x44}, {sA478, 0}, {sA6E1, 0x2A}}, false),
            f("a rise meets the marker and steps right at once", {{sA69A, 1}, {sA6DF, 0x44}, {sA6E0, 0x69},
              {sA6E1, 0x2B}}, {{sA6E0, 0x68}, {sA7B3, 1}, {sA7B4, 0x1F}, {sA6DF, 0x45}, {sA478, 4}, {sA6E1, 0x2B}}),
            f("the pattern steps on frames with bits 0 and 1", {{sA69A, 3}, {sA6DF, 0x24}, {sA6E0, 0x6A}},
              {{sA6E0, 0x69}, {sA6E1, 0x2B}, {sA7B3, 3}}),
            f("the pattern wraps", {{sA69A, 3}, {sA6DF, 0x24}, {sA6E0, 0x6A}, {sA6E1, 0x2C}},
              {{sA6E0, 0x69}, {sA6E1, 0x2A}}),
            f("the side step's last pixel: the rise waits", {{sA69A, 1}, {sA7B3, 1}, {sA7B4, 1}, {sA6DF, 0x50},
              {sA6E0, 0x60}}, {{sA6DF, 0x51}, {sA7B3, 3}, {sA7B4, 0}, {sA6E0, 0x60}}),
            f("stepping left", {{sA69A, 1}, {sA7B3, 2}, {sA7B4, 5}, {sA6DF, 0x50}, {sA6E0, 0x60}},
              {{sA6DF, 0x4F}, {sA7B3, 2}, {sA7B4, 4}, {sA6E0, 0x60}}),
            f("a rise meets 0x3C in its own column and steps left at once", {{sA69A, 1}, {sA6DF, 0x64},
              {sA6E0, 0x69}, {0x9800 + 11 * 32 + 11, 0x3C}}, {{sA6E0, 0x68}, {sA7B3, 2}, {sA7B4, 0x1F}, {sA6DF, 0x63}}),
            f("the left step's last pixel: the rise waits", {{sA69A, 1}, {sA7B3, 2}, {sA7B4, 1}, {sA6DF, 0x50},
              {sA6E0, 0x60}}, {{sA6DF, 0x4F}, {sA7B3, 3}, {sA7B4, 0}, {sA6E0, 0x60}}),
            f("the ball leaves: state 6 from the next frame", {{sA69A, 1}, {sA6DF, 0x64}, {sA6E0, 0x2A},
              {sA6E4, 0x33}}, {{sA6E0, 0x29}, {sA7A6, 6}, {sA7A8, 2}, {sA6E1, 0xFF}, {sA6E2, 0x60}, {sA6E4, 0x27}}),
        });
    }
}

// States 6 and 7: the reveal, the prize's fall with the figure walking under it, the award and its
// display. Prize k waits at X 0x20 + 0x20k, so the figure's place under it is X 0x28 + 0x20k.
TEST_F(Ladder, RevealFallAndAwardFrames)
{
    place_ladder_tables(&cart);
    for (u8 bank : {0x18, 0x38}) {
        SCOPED_TRACE(bank);
        // The two routes differ in what the award changes at once: bank 0x18 sets sA216 to the new
        // form and hFFF8 to 7, while bank 0x38 leaves both as they were.
        const bool own_tail = bank == 0x18; // bank 0x18 awards through its award tail, 0x38 directly
        // By default the reveal is already hidden (0xFF), so a case goes straight to the fall.
        // Cases about the reveal itself put 0x27-0x29 into sA6E4.
        auto f = [bank](const char* name, std::vector<RigVal> set, const std::vector<RigVal>& expect) {
            set.insert(set.begin(), {{sA7A6, 6}, {sA69A, 5}, {sA6E4, 0xFF}, {sA468, 0}, {hFFC6, 0x11}});
            return ladder_frame(name, bank, set, expect);
        };
        // The reveal moves on when the frame number is a multiple of 0x10, through 0x27, 0x28,
        // 0x29 and then 0xFF, and the block is cleared on the first of these steps alone. The fall
        // needs no such frame and takes one pixel each time. For column 0 the figure's goal is
        // 0x28, so from 0x48 it walks left to 0x47. At Y 0x70 the award sets sA7A7 to 0x14, and if
        // that frame is a multiple of 4, state 7 already counts it down to 0x13.
        rig_run_cases(cart, {
            f("the reveal waits for a 16th frame", {{sA7A8, 1}, {sA6E4, 0x27}, {hFFC5, 0x50}},
              {{sA7A6, 6}, {sA6E4, 0x27}, {sA468, 0}, {sA6BC, 0x30}, {hFFC5, 0x50}, {hFFC6, 0x11}}),
            f("its first step clears the column's block", {{sA7A8, 1}, {sA69A, 0x10}, {sA6E4, 0x27}},
              {{sA6E4, 0x28}, {sA468, 0x16}, {sA6BC, 0x30}}),
            f("0x28 steps to 0x29", {{sA7A8, 1}, {sA69A, 0x20}, {sA6E4, 0x28}},
              {{sA6E4, 0x29}, {sA468, 0}, {sA6BC, 0x30}}),
            f("at 0x29 it hides and the prize falls in the same frame", {{sA7A8, 1}, {sA69A, 0x30},
              {sA6E4, 0x29}, {hFFC5, 0x48}}, {{sA6E4, 0xFF}, {sA6BC, 0x31}, {hFFC5, 0x48}, {hFFC6, 0x50}}),
            f("the fall goes on every frame, the figure walks left", {{sA7A8, 0}, {hFFC5, 0x48}, {sA795, 0}},
              {{sA6B9, 0x31}, {sA6BC, 0x30}, {hFFC5, 0x47}, {sA795, 0}, {hFFC6, 0x55}}),
            f("walking left, the phase steps on a 4th frame", {{sA7A8, 0}, {sA69A, 0x04}, {hFFC5, 0x48},
              {sA795, 0}}, {{sA6B9, 0x31}, {hFFC5, 0x47}, {sA795, 1}, {hFFC6, 0x56}}),
            f("walking right", {{sA7A8, 3}, {hFFC5, 0x48}, {sA795, 1}},
              {{sA6C2, 0x31}, {hFFC5, 0x49}, {sA795, 1}, {hFFC6, 0x52}}),
            f("walking right, the phase wraps", {{sA7A8, 3}, {sA69A, 0x08}, {hFFC5, 0x48}, {sA795, 2}},
              {{hFFC5, 0x49}, {sA795, 0}, {hFFC6, 0x51}}),
            f("under the prize the figure stands", {{sA7A8, 2}, {hFFC5, 0x68}, {sA795, 2}},
              {{sA6BF, 0x31}, {hFFC5, 0x68}, {sA795, 2}, {hFFC6, 0x50}}),
            f("the prize arrives: the award, state 7 at once", {{sA7A8, 2}, {sA6BF, 0x6F}, {hFFC5, 0x50},
              {sA216, 1}, {hFFF8, 0}, {sA470, 0}},
              {{sA7A6, 7}, {sA6BF, 0x70}, {sA6C0, 0xFF}, {sA7A7, 0x14}, {sA6E3, 0x74}, {hFFC5, 0x50},
               {sA7AB, 1}, {sA7AC, 2}, {sA470, 0x14}, {sA216, (u16)(own_tail ? 2 : 1)},
               {hFFF8, (u16)(own_tail ? 7 : 0)}, {hFFC6, (u16)(own_tail ? 0x45 : 0x11)}}),
            f("arriving on a 4th frame shows the award at once", {{sA7A8, 2}, {sA6BF, 0x6F}, {sA69A, 0x04},
              {sA216, 1}}, {{sA7A6, 7}, {sA7A7, 0x13}, {hFFC6, (u16)(own_tail ? 0x20 : 0x40)}}),
            f("state 7 waits for a 4th frame", {{sA7A6, 7}, {sA7A7, 5}, {sA7A8, 1}, {sA7AB, 1}, {sA7AC, 3}},
              {{sA7A6, 7}, {sA7A7, 5}, {hFFC6, 0x11}}),
            f("state 7: the display", {{sA7A6, 7}, {sA69A, 0x08}, {sA7A7, 5}, {sA7A8, 1}, {sA7AB, 1},
              {sA7AC, 3}, {sA216, 1}}, {{sA7A6, 7}, {sA7A7, 4}, {hFFC6, (u16)(own_tail ? 0x31 : 0x50)}}),
        });
    }
}

// ---- the lamps ----------------------------------------------------------------------------------

TEST_F(Ladder, LampsMoveEveryEighthFrameToTwoDifferentPlaces)
{
    std::vector<RigCase> cases;
    // These frame numbers are multiples of 8, the frames on which new lamps are drawn.
    for (u8 frame : {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x40, 0x48}) {
        for (u8 first : {0, 4}) {
            cases.push_back({"redraw", kLamps,
                             {{RIG_ROM_BANK, 0x18}, {sA69A, frame}, {sA7B0, first}, {sA7B1, 8}, {sA7B7, (u16)(frame * 7)}, {hFF97, frame}},
                             {}, 0,
                             [](GBContext* m) {
                                 // 0x77 marks lamps that the routine does not touch, apart from
                                 // 0x25 for a lit lamp and 0xFF for one that was switched off.
                                 for (int n = 0; n < 9; n++)
                                     rig_poke(m, (u16)(sA6C6 + 3 * n), 0x77);
                             },
                             [first](GBContext* m) {
                                 const u8 a = rig_peek(m, sA7B0), b = rig_peek(m, sA7B1);
                                 EXPECT_LE(a, 8);
                                 EXPECT_LE(b, 8);
                                 EXPECT_NE(a, b);
                                 // The first lamp is drawn while sA7B1 still holds the old 8, so 8
                                 // is refused for it. The second is drawn after that against the
                                 // new first lamp, and may be 8 again.
                                 EXPECT_NE(a, 8) << "the first must differ from the second's old place";
                                 for (int n = 0; n < 9; n++) {
                                     // The new places are tested before the old ones, because a
                                     // lamp may be drawn where the other one was and must then be
                                     // lit, not hidden.
                                     const u8 want = n == a || n == b ? 0x25 : n == first || n == 8 ? 0xFF : 0x77;
                                     EXPECT_EQ(rig_peek(m, (u16)(sA6C6 + 3 * n)), want) << n;
                                 }
                             }});
        }
    }
    // Other frames light the two again and change nothing else.
    cases.push_back({"lit again", kLamps, {{RIG_ROM_BANK, 0x18}, {sA69A, 0x05}, {sA7B0, 2}, {sA7B1, 6}, {sA7B7, 0x33}, {sA6CC, 0xFF},
                                           {sA6D8, 0xFF}, {sA6C9, 0x77}},
                     {{sA7B0, 2}, {sA7B1, 6}, {sA7B7, 0x33}, {sA6CC, 0x25}, {sA6D8, 0x25}, {sA6C9, 0x77}}});
    rig_run_cases(cart, cases);
}

// Each draw adds d + (d with its nibbles swapped) + hFF97 to sA7B7, d as the divider reads at that
// moment, and takes the low nibble once it is a lamp 0-8 other than the other lamp. The call is
// followed one instruction at a time and the divider noted right after each read.
TEST_F(Ladder, LampDrawsFollowTheDivider)
{
    // These addresses belong to bank 0x18 and follow the read in each draw. If the code there
    // moves, the passes are no longer seen and the count below fails.
    constexpr u16 kAfterRead[2] = {0x4484, 0x44C4}; // after LDH A,(rDIV) of the first and second draw
    for (u8 frames : {0x00, 0x37, 0xC4}) {
        for (u8 start : {0x00, 0x5B, 0xF0}) {
            SCOPED_TRACE(testing::Message() << "hFF97 " << (int)frames << ", sA7B7 " << (int)start);
            GBContext* m = machine([&](GBContext* c) {
                rig_select_bank(c, 0x18);
                rig_poke(c, sA69A, 0x08), rig_poke(c, sA7B0, 2), rig_poke(c, sA7B1, 5);
                rig_poke(c, sA7B7, start), rig_poke(c, hFF97, frames);
            });
            rig_begin_call(m, kLamps);
            // sum and lamps are the test's own model of sA7B7 and of the two lamps, advanced along
            // with the routine.
            u8 sum = start, lamps[2] = {2, 5};
            int passes = 0;
            for (int steps = 0; !rig_returned(m) && steps < 100000; steps++) {
                rig_step(m, RIG_SINGLE_STEP, 1);
                for (int draw = 0; draw < 2; draw++) {
                    if (m->pc != kAfterRead[draw])
                        continue;
                    // At this address A still holds the divider value just read. Reading the
                    // divider separately could give another value, as it runs on.
                    const u8 d = m->a;
                    // For example, with start 0x00, hFF97 0x37 and d 0x12 the sum is 0x12 + 0x21 +
                    // 0x37 = 0x6A. Its low nibble 0x0A is no lamp, so the routine draws again and
                    // adds to 0x6A, not to the start value.
                    sum = (u8)(sum + d + (u8)((d << 4) | (d >> 4)) + frames);
                    passes++;
                    const u8 n = sum & 0x0F;
                    // Draw 0 is compared with the old second lamp, and draw 1 with the first lamp
                    // just chosen. The order of the two draws is therefore part of the result.
                    if (n < 9 && n != lamps[1 - draw])
                        lamps[draw] = n;
                }
            }
            // The loop also ends at its step limit, so the return has to be checked before the
            // results mean anything.
            ASSERT_TRUE(rig_returned(m));
            // Each of the two draws needs at least one pass.
            EXPECT_GE(passes, 2);
            EXPECT_EQ(rig_peek(m, sA7B7), sum);
            EXPECT_EQ(rig_peek(m, sA7B0), lamps[0]);
            EXPECT_EQ(rig_peek(m, sA7B1), lamps[1]);
        }
    }
}

TEST_F(Ladder, LitLampsBlinkEightFramesEach)
{
    std::vector<RigCase> cases;
    // Bit 3 of the frame number picks the sprite: 0x25 for frames 0x00-0x07 and 0x26 for
    // 0x08-0x0F, then over again. Lamp 0 is not lit here and must keep its 0x11.
    for (u8 frame : {0x00, 0x07, 0x08, 0x0F, 0x10, 0x18})
        cases.push_back({"blink", kBlink, {{RIG_ROM_BANK, 0x18}, {sA69A, frame}, {sA7B0, 1}, {sA7B1, 7}, {sA6C6, 0x11}},
                         {{sA6C9, (u16)(frame & 8 ? 0x26 : 0x25)}, {sA6DB, (u16)(frame & 8 ? 0x26 : 0x25)}, {sA6C6, 0x11}}});
    rig_run_cases(cart, cases);
}

// ---- the jump -----------------------------------------------------------------------------------

TEST_F(Ladder, JumpFollowsItsTableHitsTheStopAndLandsTheBall)
{
    place_ladder_tables(&cart);
    // count and y are the values before the frame, and the want fields those after it. A want_pose
    // of 0 leaves the pose out of the comparison.
    struct Row {
        const char* name;
        u8 frame, count, y;
        u8 want_count, want_y, want_pose, want_state;
        bool hit;
    };
    // The count goes down first and then serves as the table index. From 0x10 it becomes 0x0F, and
    // entry 0x0F is 0xFE, so Y 0x7C becomes 0x7A. The stop is hit when the count reaches 8, after
    // the eighth upward step. A count of 0 at the start of a moving frame means landing, with no
    // further table read.
    const Row rows[] = {
        {"every 4th frame rests", 4, 0x10, 0x7C, 0x10, 0x7C, 0x00, 4, false},
        {"the first step: entry 0x0F", 5, 0x10, 0x7C, 0x0F, 0x7A, 0x58, 4, false},
        {"the eighth step hits", 5, 0x09, 0x70, 0x08, 0x6E, 0x58, 4, true},
        {"the last step: entry 0", 6, 0x01, 0x7A, 0x00, 0x7C, 0x58, 4, false},
        {"landing", 7, 0x00, 0x7C, 0x00, 0x7C, 0x50, 5, false},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const bool hit = r.hit, landed = r.want_state == 5;
        std::vector<RigVal> expect = {{sA7A7, r.want_count}, {hFFC4, r.want_y}, {sA7A6, r.want_state},
                                      {sA468, (u16)(hit ? 8 : 0)}};
        if (r.want_pose)
            expect.push_back({hFFC6, r.want_pose});
        // The ball starts at the figure's X minus 4 (0x68 - 4 = 0x64) and rising. Bytes sA7D2 + 9
        // and + 15 are the block numbers of lamps 3 and 5, the two that are lit in this test.
        if (landed)
            expect.insert(expect.end(), {{sA6DF, 0x64}, {sA6E1, 0x2B}, {sA7B3, 3}, {sA7D2 + 9, 0}, {sA7D2 + 15, 0}});
        const u8 frame = r.frame, count = r.count, y = r.y;
        cases.push_back({r.name, kJump, {}, expect, 0,
                         [frame, count, y](GBContext* m) {
                             ladder_start(m);
                             rig_select_bank(m, 0x18);
                             rig_poke(m, sA7A6, 4), rig_poke(m, sA7B0, 3), rig_poke(m, sA7B1, 5);
                             rig_poke(m, hFFC5, 0x68), rig_poke(m, hFFC6, 0), rig_poke(m, sA468, 0);
                             rig_poke(m, sA69A, frame), rig_poke(m, sA7A7, count), rig_poke(m, hFFC4, y);
                         },
                         [hit, landed](GBContext* m) {
                             // The set-up leaves the map at 0, so 0x52 on a lamp shows that the
                             // block list was drawn. That must happen on the hit and on the
                             // landing, not on the other frames.
                             const u8 drawn = hit || landed ? 0x52 : 0x00;
                             EXPECT_EQ(vram0(m, stop_tile(2)), hit ? 0x51 : landed ? 0x53 : 0x00);
                             // This is the block number of stop 2, the one above X 0x68. The
                             // landing row starts without a hit before it, so there the stop is
                             // still block 3.
                             EXPECT_EQ(rig_peek(m, (u16)(sA7ED + 6)), hit ? 1 : 3);
                             EXPECT_EQ(vram0(m, lamp_tile(3)), landed ? 0x50 : drawn);
                             EXPECT_EQ(vram0(m, lamp_tile(5)), landed ? 0x50 : drawn);
                             EXPECT_EQ(vram0(m, lamp_tile(4)), drawn);
                         }});
    }
    rig_run_cases(cart, cases);
}

// ---- the ball -----------------------------------------------------------------------------------

TEST_F(Ladder, BallReadsTheMapOnNewRowsAndLeavesAtTheTop)
{
    // own and right are the map tiles in the ball's column and in the one next to it, and want_sub
    // is the sA7B3 to expect: 1 right, 2 left, 3 still rising.
    struct Row {
        const char* name;
        u8 x, y, own, right;
        u8 want_y, want_sub, want_state, want_column;
    };
    // The map is read when the new Y is a multiple of 8. Rising to 0x69 therefore passes both
    // markers by, while rising to 0x68 finds them. At the top, 0x2A still counts as inside and
    // 0x29 ends the climb.
    const Row rows[] = {
        {"between rows: no test", 0x44, 0x6A, 0x3C, 0x3D, 0x69, 3, 5, 0xFF},
        {"a new row, nothing there", 0x44, 0x69, 0x00, 0x00, 0x68, 3, 5, 0xFF},
        {"0x3D on the right: right", 0x44, 0x69, 0x00, 0x3D, 0x68, 1, 5, 0xFF},
        {"0x3C on its own: left", 0x44, 0x69, 0x3C, 0x00, 0x68, 2, 5, 0xFF},
        {"both: right wins", 0x44, 0x69, 0x3C, 0x3D, 0x68, 1, 5, 0xFF},
        {"a marker at the last row returns first", 0x24, 0x31, 0x3C, 0x00, 0x30, 2, 5, 0xFF},
        {"0x2A: still in", 0x24, 0x2B, 0x00, 0x00, 0x2A, 3, 5, 0xFF},
        {"0x29: left through column 0", 0x24, 0x2A, 0x00, 0x00, 0x29, 3, 6, 0},
        {"left through column 3", 0x84, 0x2A, 0x00, 0x00, 0x29, 3, 6, 3},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const u8 x = r.x, y = r.y, own = r.own, right = r.right;
        std::vector<RigVal> expect = {{sA6E0, r.want_y}, {sA7B3, r.want_sub}, {sA7A6, r.want_state}};
        if (r.want_sub != 3)
            expect.push_back({sA7B4, 0x20});
        // Columns are 0x20 pixels wide, with X 0x24 in column 0 and 0x84 in column 3. The reveal
        // takes over 4 pixels to the left of the ball, whose own sprite is hidden.
        if (r.want_state == 6)
            expect.insert(expect.end(), {{sA7A8, r.want_column}, {sA6E2, (u16)(x - 4)}, {sA6E1, 0xFF}, {sA6E4, 0x27}});
        else
            expect.push_back({sA7A8, 0xFF});
        cases.push_back({r.name, kRise,
                         {{RIG_ROM_BANK, 0x18}, {sA6DF, x}, {sA6E0, y}, {sA7B3, 3}, {sA7A6, 5}, {sA7A8, 0xFF},
                          {sA7B4, 0}},
                         expect, 0, [x, y, own, right](GBContext* m) {
                             // The address follows from the Y after the rise: for y 0x69 and x
                             // 0x44 it is row 11, column 7, which is 0x9967. For y 0x6A the tiles
                             // land in the same row, so that case proves that no read takes place.
                             const u16 at = (u16)(0x9800 + ((((y - 1) & 0xF8) - 0x10) / 8) * 32 + (x - 0x0C) / 8);
                             rig_poke(m, at, own);
                             rig_poke(m, (u16)(at + 1), right);
                         }});
    }
    rig_run_cases(cart, cases);
}

// With the LCD on, the tile reads of a new row and the writes of the reveal wait for video RAM
// to be free (modes 0 and 1), whatever the line's phase when the routine starts (the machines
// start in the vertical blank: ten lines on, the LCD draws).
TEST_F(Ladder, MapReadsAndWritesWaitForVideoRam)
{
    constexpr u32 kPastVblank = 10 * 456;
    std::vector<RigCase> cases;
    // A line lasts 456 clocks and the delays are 57 apart, so the eight starts are spread evenly
    // over one line, through its drawing and its blank parts.
    for (u32 delay : {0u, 57u, 114u, 171u, 228u, 285u, 342u, 399u}) {
        // This has to be the last step of each preparation. Once the LCD draws, video RAM is
        // closed to the processor for part of each line, so a tile poked afterwards might not
        // arrive.
        const auto lcd_on = [delay](GBContext* m) {
            gb_write8(m, rLCDC, 0x91);
            gb_tick(m, kPastVblank + delay);
        };
        // Rising to Y 0x68 at X 0x44 reads map row 11, columns 7 and 8.
        cases.push_back({"a marker read", kRise,
                         {{RIG_ROM_BANK, 0x18}, {sA6DF, 0x44}, {sA6E0, 0x69}, {sA7B3, 3}, {sA7A6, 5}, {sA7B4, 0}},
                         {{sA6E0, 0x68}, {sA7B3, 1}, {sA7B4, 0x20}}, 0, [lcd_on](GBContext* m) {
                             // Without the wait, the read could return 0xFF from closed video RAM
                             // and miss the marker, and sA7B3 would stay 3.
                             rig_poke(m, 0x9800 + 11 * 32 + 8, 0x3D);
                             lcd_on(m);
                         }});
        cases.push_back({"the reveal's writes", kClearBlock, {{RIG_ROM_BANK, 0x18}, {sA7A8, 2}}, {{sA468, 0x16}}, 0,
                         [lcd_on](GBContext* m) {
                             // The fill differs from the 0xFF that the reveal writes, so a write
                             // lost to closed video RAM leaves 0x11 behind.
                             for (u16 a = 0x9840; a < 0x9880; a++)
                                 rig_poke(m, a, 0x11);
                             lcd_on(m);
                         },
                         [](GBContext* m) {
                             for (u16 a : {0x984B, 0x984C, 0x986B, 0x986C})
                                 EXPECT_EQ(vram0(m, a), 0xFF) << std::hex << a;
                         }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Ladder, SideStepsTakeThirtyTwoPixels)
{
    std::vector<RigCase> cases;
    for (u16 entry : {kStepRight, kStepLeft}) {
        const bool right = entry == kStepRight;
        // The count goes down before it is tested. 0x01 becomes 0 and ends the side step, with
        // sA7B3 back at 3, while 0x00 wraps to 0xFF and the step goes on.
        for (u8 left : {0x20, 0x01, 0x00})
            cases.push_back({"step", entry, {{RIG_ROM_BANK, 0x18}, {sA6DF, 0x44}, {sA7B4, left}, {sA7B3, (u16)(right ? 1 : 2)}},
                             {{sA6DF, (u16)(right ? 0x45 : 0x43)}, {sA7B4, (u8)(left - 1)},
                              {sA7B3, (u16)(left == 1 ? 3 : right ? 1 : 2)}}});
    }
    rig_run_cases(cart, cases);
}

// ---- the reveal and the last states -------------------------------------------------------------

TEST_F(Ladder, RevealClearsTheColumnsTopBlock)
{
    std::vector<RigCase> cases;
    // Column 5 shows that just the low two bits count: it clears the same block as column 1, at
    // 0x9847.
    for (u8 column : {0, 1, 2, 3, 5}) {
        const u16 at = (u16)(0x9840 + 4 * (column & 3) + 3);
        cases.push_back({"reveal", kClearBlock, {{RIG_ROM_BANK, 0x18}, {sA7A8, column}, {sA468, 0}}, {{sA468, 0x16}}, 0,
                         [](GBContext* m) {
                             // The fill reaches one row above and two rows below the block, so a
                             // write beside it is noticed as well.
                             for (u16 a = 0x9800; a < 0x98A0; a++)
                                 rig_poke(m, a, 0x11);
                         },
                         [at](GBContext* m) {
                             for (u16 a = 0x9800; a < 0x98A0; a++) {
                                 // The block is two tiles wide and two high, and 0x20 is the
                                 // length of one map row.
                                 const bool cleared = a == at || a == at + 1 || a == at + 0x20 || a == at + 0x21;
                                 ASSERT_EQ(vram0(m, a), cleared ? 0xFF : 0x11) << std::hex << a;
                             }
                         }});
    }
    cases.push_back({"hide", kHideReveal, {{RIG_ROM_BANK, 0x18}, {sA6E4, 0x29}}, {{sA6E4, 0xFF}}});
    rig_run_cases(cart, cases);
}

TEST_F(Ladder, StateNineCountsOddFramesToTheEnd)
{
    place_ladder_tables(&cart);
    std::vector<RigCase> cases;
    struct Row {
        u8 state, frame, count;
        u8 want_state, want_count;
    };
    // The count goes down on odd frames and is tested afterwards: 1 becomes 0 and leads to state
    // 0x0A, but 0 becomes 0xFF and state 9 goes on. States 8, 0x0A and 0x0B leave the count alone.
    for (const Row& r : {Row{9, 2, 5, 9, 5}, Row{9, 3, 5, 9, 4}, Row{9, 3, 1, 0x0A, 0}, Row{9, 3, 0, 9, 0xFF},
                         Row{8, 3, 5, 8, 5}, Row{0x0A, 3, 5, 0x0A, 5}, Row{0x0B, 3, 5, 0x0B, 5}})
        cases.push_back({"late states", kBankJump,
                         {{RIG_A, 0x18}, {RIG_HL, kLadder}, {sA7A6, r.state}, {sA69A, r.frame}, {sA7A7, r.count},
                          {hFFC5, 0x50}, {hFFC4, 0x60}, {hFFC6, 0x07}, {hFF8D, 0x40}},
                         {{sA7A6, r.want_state}, {sA7A7, r.want_count}, {RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}},
                         0, [](GBContext* m) {
                             // The other fifteen records are hidden with 0xFF, so record 0 is the
                             // one that shows up in the sprite list. It has to be written after
                             // the loop, which would otherwise hide it too.
                             rig_select_bank(m, 0x0F);
                             for (u16 a = sA6B5; a < sA6B5 + 48; a += 3)
                                 rig_poke(m, (u16)(a + 2), 0xFF);
                             rig_poke(m, sA6B5, 0x11), rig_poke(m, sA6B6, 0x22), rig_poke(m, sA6B7, 0x05);
                         },
                         [](GBContext* m) {
                             // The frame tail: record 0 drawn from entry 4 on, the figure after it.
                             EXPECT_EQ(rig_peek(m, sA110), 0x22);
                             // Records hold X before Y, but the sprite list wants Y first, so the
                             // two bytes change places on the way.
                             EXPECT_EQ(rig_peek(m, sA111), 0x11);
                             EXPECT_EQ(rig_peek(m, sA112), 0x10);
                         }});
    rig_run_cases(cart, cases);
}

} // namespace
