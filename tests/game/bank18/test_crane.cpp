// The crane screen: its frames from the walk-in to the walk-out on scripted input, in bank 0x18
// and in bank 0x38; the trolley swing, the cable, the miss and catch sounds, the walk-out step,
// the prize display and the prize slots.
#include <gtest/gtest.h>

#include <algorithm>

#include "special_rig.h"

using namespace special;

namespace {

class Crane : public RigTest {};

constexpr u16 kSwing = 0x4800, kCable = 0x47C5, kMiss = 0x461C, kJingle = 0x462D, kWalkOut = 0x4772,
              kDisplay = 0x46AA, kSlots = 0x483C;

// The tables the crane reads, in both banks: the standing figures, the forms of kinds 0-2, the
// pose tables (bank 0x18 only) and a prize sequence.
void place_crane_tables(RigCart* cart)
{
    place_sprite_patterns(cart);
    for (u16 bank : {0x18, 0x38}) {
        std::vector<u8> states;
        // Twelve handler addresses, stored low byte first and indexed by state. States 0x0A and
        // 0x0B share the last handler, so the single-frame cases for both expect only the tail's
        // work.
        for (u16 h : {0x4539, 0x4582, 0x45A0, 0x45CA, 0x45EE, 0x4639, 0x465B, 0x467F, 0x469C, 0x4764, 0x47AA, 0x47AA})
            states.push_back((u8)h), states.push_back((u8)(h >> 8));
        rig_table(cart, bank, kCraneStates, states);
        rig_table(cart, bank, kStanding, {0x40, 0x50, 0x60, 0x70});
        // Indexed by kind: kind 0 gives form 1, kind 1 gives form 3, kind 2 gives form 2. The kind
        // 2 prize of the full run therefore ends in form 2.
        rig_table(cart, bank, kKindForms, {0x01, 0x03, 0x02});
        // A prize of kind 2, a gap (5), another kind 2, and the end mark (6) that restarts the
        // list. Every prize that can be caught is of kind 2, which slot_to_catch relies on.
        rig_table(cart, bank, kPrizeSequences, {0x02, 0x05, 0x02, 0x06});
    }
    // Bank 0x38 gets no pose tables, because there the prize display takes its poses from the
    // standing figures.
    rig_table(cart, 0x18, kPosesForm2, {0x20, 0x21, 0x22, 0x23});
    rig_table(cart, 0x18, kPosesOther, {0x30, 0x31, 0x32, 0x33});
}

// What the crane screen's set-up leaves: state 0, the figure off the right edge, the trolley and
// claw at X 0x60, the five slots waiting with their start delays, the sequence at its start.
void crane_start(GBContext* m)
{
    // Hides all sixteen three-byte sprite entries; the trolley, the claw and the positions set
    // below have to come after it.
    for (u16 a = sA6B5; a < sA6B5 + 48; a += 3)
        rig_poke(m, a, 0x00), rig_poke(m, (u16)(a + 1), 0x00), rig_poke(m, (u16)(a + 2), 0xFF);
    rig_poke(m, sA6B8, 0x60), rig_poke(m, sA6B9, 0x20), rig_poke(m, sA6BA, 0x1F);
    rig_poke(m, sA6BB, 0x60), rig_poke(m, sA6BC, 0x38), rig_poke(m, sA6BD, 0x21);
    for (u16 x : {sA6BE, sA6C1, sA6C4, sA6C7})
        rig_poke(m, x, 0x60);
    rig_poke(m, sA6DA, 0x60);
    // This also clears sA216, so the form has to be set to 1 after the loop.
    for (u16 a : {sA7A6, sA7A7, sA795, sA69A, sA7B2, sA7E9, sA216})
        rig_poke(m, a, 0);
    rig_poke(m, sA216, 1);
    // 0xF0 is left of the screen once the byte wraps: the walk-in counts up through 0xFF and 0x00
    // to 0x20, which is 0x30 steps, taken on odd frames.
    rig_poke(m, hFFC5, 0xF0), rig_poke(m, hFFC4, 0x7C), rig_poke(m, hFFC7, 0), rig_poke(m, hFFBB, 1);
    rig_poke(m, sA68B, 0x0D);
    // The delays lie 0x18 apart. Waiting slots count down on even frames and moving slots step
    // left on even frames, so the prizes also travel 0x18 units apart.
    const u8 delays[] = {0x02, 0x1A, 0x32, 0x4A, 0x62};
    // Five slots kept as parallel arrays five bytes apart: state, X, Y and start delay here, with
    // the kind at sA7E4. State 3 is waiting; the others are 0 moving, 1 held by the claw and 2
    // falling.
    for (int i = 0; i < 5; i++) {
        rig_poke(m, (u16)(sA7D0 + i), 3);
        rig_poke(m, (u16)(sA7D5 + i), 0x90);
        rig_poke(m, (u16)(sA7DA + i), 0x60);
        rig_poke(m, (u16)(sA7DF + i), delays[i]);
    }
    // The first pointer runs along the sequence; the second is where it restarts at an end mark.
    // Both must point into the table.
    rig_poke16(m, sA7AE, kPrizeSequences);
    rig_poke16(m, sA7B5, kPrizeSequences);
    rig_poke(m, hFFF8, 0);
}

// The slot moving left with a prize of kind 2 that the claw will meet: A is pressed once it is
// this far right of the claw while the trolley swings.
int slot_to_catch(const GBContext* m)
{
    // The window allows for the claw's way down. The drop takes 0x18 counts on 4th frames, 96
    // frames in all, while the slot moves one unit left on each even frame, 48 in all. A gap of 50
    // to 52 thus leaves 2 to 4 units when the claw starts to close. The gap is a signed int, so a
    // slot that has already passed the claw does not match.
    for (int i = 0; i < 5; i++) {
        const int gap = rig_peek(m, (u16)(sA7D5 + i)) - rig_peek(m, sA6BB);
        if (rig_peek(m, (u16)(sA7D0 + i)) == 0 && rig_peek(m, (u16)(sA7E4 + i)) == 2 && gap >= 50 && gap <= 52)
            return i;
    }
    return -1;
}

struct CraneRun {
    u8 bank;
    u8 hfff8; // a form set-up asks for the form's tiles in bank 0x18 only
};

TEST_F(Crane, ScreenRunsFromTheWalkInThroughACatchToTheWalkOut)
{
    place_crane_tables(&cart);
    // calls_of counts only watched addresses and stubs, so the save routine has to be watched
    // before the frames run.
    rig_watch(kSaveRecord);
    for (const CraneRun& run : {CraneRun{0x18, 7}, CraneRun{0x38, 0}}) {
        SCOPED_TRACE(run.bank);
        ScreenFrames frames(cart, run.bank, kCrane, crane_start);
        std::vector<u8> states = {0};
        int caught = -1, kind = -1;
        for (int f = 0; f < 3000 && rig_peek(frames.lead(), sA7A6) != 0x0A; f++) {
            const GBContext* m = frames.lead();
            u8 press = 0;
            // A is pressed once: as long as the search gives -1 it is repeated on the next frame,
            // and the first slot found ends it. The kind is noted now because the slot's own entry
            // may change after delivery.
            if (rig_peek(m, sA7A6) == 1 && caught < 0 && (caught = slot_to_catch(m)) >= 0) {
                press = 0x01;
                kind = rig_peek(m, (u16)(sA7E4 + caught));
            }
            ASSERT_TRUE(frames.frame(0, press)) << "frame " << f;
            if (states.back() != rig_peek(m, sA7A6))
                states.push_back(rig_peek(m, sA7A6));
            if (f % 64 == 0)
                frames.expect_alike("during the run");
        }
        frames.expect_alike("at the end");
        const GBContext* m = frames.lead();
        // The full list needs a catch: a miss goes from state 4 straight to 9, and a prize that
        // never lands goes from 7 to 9.
        EXPECT_EQ(states, (std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A}));
        ASSERT_GE(caught, 0);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(rig_peek(m, sA7A8), kind);
        // State 3 with a delay of 0xFF is a slot that waits for good: it neither counts down nor
        // starts again.
        EXPECT_EQ(rig_peek(m, (u16)(sA7D0 + caught)), 3) << "delivered: parked";
        EXPECT_EQ(rig_peek(m, (u16)(sA7DF + caught)), 0xFF);
        EXPECT_EQ(rig_peek(m, sA216), 2) << "kind 2 is form 2";
        EXPECT_EQ(rig_peek(m, sA7AB), 1);
        EXPECT_EQ(rig_peek(m, hFFF8), run.hfff8);
        EXPECT_EQ(rig_peek(m, hFFC5), 0xE8) << "walked off the left edge";
        // State 2 lowers the claw 0x18 times. State 4 raises it once on entry and then 0x1F times,
        // 0x20 in all, so it ends at 0x30, higher than it started and above 0x3E, where the first
        // cable segment appears.
        EXPECT_EQ(rig_peek(m, sA6BC), 0x38 + 0x18 - 0x20) << "down 0x18, up 0x20";
        EXPECT_EQ(rig_peek(m, sA6C0), 0xFF) << "no cable shown";
        // The lead machine's count is enough, since expect_alike has already compared the call
        // logs of all three.
        EXPECT_EQ(calls_of(m, kSaveRecord), 1);
    }
}

// ---- single frames ------------------------------------------------------------------------------

// One frame of the crane machine in `bank`, as bank 0x0F runs it, from what the set-up leaves
// with `set` on top (form 1: standing 0x50, walking right 0x51-0x53, left 0x55-0x57).
RigCase crane_frame(const char* name, u8 bank, const std::vector<RigVal>& set, std::vector<RigVal> expect)
{
    // Checked in each case: bank 0x0F is back, and the slot index stands at 5, which means the
    // tail has advanced all five slots. The next call takes an index of 5 or more as slot 0.
    expect.insert(expect.begin(), {{RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}, {sA7E9, 5}});
    // The values are captured by copy because the hook runs later, when the caller's list may be
    // gone.
    return RigCase{name, kBankJump, {{RIG_A, bank}, {RIG_HL, kCrane}}, expect, 0, [set](GBContext* m) {
                       // The order matters: the full set-up first, then the buttons and the two
                       // sound bytes cleared, and the case's own values last so that they override
                       // both.
                       crane_start(m);
                       for (u16 a : {hFF80, hFF81, sA460, sA468})
                           rig_poke(m, a, 0);
                       // 0x11 is in none of the pose tables, so a case that expects it proves that
                       // the figure was not given a new pose.
                       rig_poke(m, hFFC6, 0x11);
                       for (const RigVal& v : set)
                           rig_set(m, v);
                       rig_select_bank(m, 0x0F);
                   }};
}

// Each state's gates and the changes that run the next state's handler in the same frame; the
// tail advances all five slots whatever the state.
TEST_F(Crane, SingleFramesOfTheStates)
{
    place_crane_tables(&cart);
    for (u8 bank : {0x18, 0x38}) {
        SCOPED_TRACE(bank);
        auto f = [bank](const char* name, const std::vector<RigVal>& set, const std::vector<RigVal>& expect) {
            return crane_frame(name, bank, set, expect);
        };
        // The poses add up from form 1's 0x50. Walking right is 0x50 + 1 + phase: on frame 3 phase
        // 2 steps past the end to 0 and shows 0x51, while on frame 1 phase 1 is kept and shows
        // 0x52. Many cases test a count before it steps, so state 2 with count 0 moves on to
        // closing the claw instead of lowering it. Where a change of state happens at once, the
        // expected values include the next state's first step: state 3 with a closed claw ends as
        // state 4 with count 0x1F and Y 0x4F.
        rig_run_cases(cart, {
            f("state 0: still on even frames", {{sA69A, 2}}, {{sA7A6, 0}, {hFFC5, 0xF0}, {hFFC6, 0x11}}),
            f("state 0: a step, the phase steps and wraps", {{sA69A, 3}, {hFFC5, 0x10}, {sA795, 2}},
              {{sA7A6, 0}, {hFFC5, 0x11}, {sA795, 0}, {hFFC6, 0x51}}),
            f("state 0: a step, the phase kept", {{sA69A, 1}, {hFFC5, 0x10}, {sA795, 1}},
              {{hFFC5, 0x11}, {sA795, 1}, {hFFC6, 0x52}}),
            f("state 0: at 0x20 the swing starts at once", {{sA69A, 1}, {hFFC5, 0x20}, {sA7B2, 5}},
              {{sA7A6, 1}, {hFFC5, 0x20}, {hFFC6, 0x50}, {sA7B2, 0}, {sA6B8, 0x61}, {sA6BB, 0x61}, {sA6C7, 0x61}}),
            f("state 0: A on arrival drops the claw at once", {{sA69A, 1}, {hFFC5, 0x20}, {hFF81, 0x01}},
              {{sA7A6, 2}, {sA7A7, 0x18}, {sA468, 0x08}, {sA6BC, 0x38}, {sA6B8, 0x60}}),
            f("state 1 to 2 on a 4th frame: a step down at once", {{sA7A6, 1}, {sA69A, 4}, {hFF81, 0x01}},
              {{sA7A6, 2}, {sA7A7, 0x17}, {sA6BC, 0x39}, {sA468, 0x08}}),
            f("state 2 rests off the 4th frames", {{sA7A6, 2}, {sA7A7, 5}, {sA69A, 5}},
              {{sA7A6, 2}, {sA7A7, 5}, {sA6BC, 0x38}}),
            f("state 2 done: the claw closes at once", {{sA7A6, 2}, {sA7A7, 0}, {sA69A, 4}},
              {{sA7A6, 3}, {sA7A7, 0}, {sA6BD, 0x22}, {sA6BC, 0x38}}),
            f("state 3 rests off the 4th frames", {{sA7A6, 3}, {sA69A, 6}}, {{sA7A6, 3}, {sA6BD, 0x21}}),
            f("state 3 closed: the claw rises at once", {{sA7A6, 3}, {sA69A, 4}, {sA6BD, 0x23}, {sA6BC, 0x50}},
              {{sA7A6, 4}, {sA7A7, 0x1F}, {sA6BC, 0x4F}, {sA6BD, 0x23}, {sA6C6, 0x20}, {sA6C9, 0xFF}}),
            f("state 4 rests off the 4th frames", {{sA7A6, 4}, {sA7A7, 5}, {sA69A, 7}, {sA6BC, 0x49}},
              {{sA7A6, 4}, {sA7A7, 5}, {sA6BC, 0x49}}),
            f("state 4: the count ends holding a prize: the jingle", {{sA7A6, 4}, {sA7A7, 1}, {sA69A, 4},
              {sA7B2, 1}, {sA6BC, 0x40}},
              {{sA7A6, 4}, {sA7A7, 0}, {sA468, 0x16}, {sA6BC, 0x3F}, {sA6C0, 0x20}, {sA6C3, 0xFF}}),
            f("state 4: the count ends empty: no jingle", {{sA7A6, 4}, {sA7A7, 1}, {sA69A, 4}, {sA7B2, 0},
              {sA6BC, 0x40}}, {{sA7A6, 4}, {sA7A7, 0}, {sA468, 0}, {sA460, 0}}),
            f("state 4: at Y 0x48 without a prize: the miss", {{sA7A6, 4}, {sA7A7, 5}, {sA69A, 4}, {sA7B2, 0},
              {sA6BC, 0x49}}, {{sA7A6, 9}, {sA7A7, 4}, {sA6BC, 0x48}, {sA460, 0x11}}),
            f("state 4: at Y 0x48 holding a prize", {{sA7A6, 4}, {sA7A7, 5}, {sA69A, 4}, {sA7B2, 1},
              {sA6BC, 0x49}}, {{sA7A6, 4}, {sA6BC, 0x48}, {sA460, 0}}),
            f("state 4 done: the carry starts at once", {{sA7A6, 4}, {sA7A7, 0}, {sA69A, 4}},
              {{sA7A6, 5}, {sA6B8, 0x5F}, {sA6BB, 0x5F}, {sA6BE, 0x60}}),
            f("state 5 rests on odd frames", {{sA7A6, 5}, {sA69A, 5}}, {{sA7A6, 5}, {sA6B8, 0x60}}),
            f("state 5: 0x1D still carries", {{sA7A6, 5}, {sA69A, 2}, {sA6B8, 0x1D}, {sA6BD, 0x23}},
              {{sA7A6, 5}, {sA6B8, 0x1C}, {sA6BB, 0x1C}, {sA6BD, 0x23}}),
            f("state 5 at the chute: the claw opens at once", {{sA7A6, 5}, {sA69A, 4}, {sA6B8, 0x1C},
              {sA6BD, 0x23}}, {{sA7A6, 6}, {sA6B8, 0x1C}, {sA6BD, 0x22}}),
            f("state 6 rests off the 4th frames", {{sA7A6, 6}, {sA69A, 6}, {sA6BD, 0x23}},
              {{sA7A6, 6}, {sA6BD, 0x23}}),
            f("state 6 open: the wait starts at once", {{sA7A6, 6}, {sA69A, 4}, {sA6BD, 0x21}},
              {{sA7A6, 7}, {sA7A7, 0x18}, {sA6BD, 0x21}}),
            f("state 7 rests off the 4th frames", {{sA7A6, 7}, {sA7A7, 5}, {sA69A, 5}}, {{sA7A6, 7}, {sA7A7, 5}}),
            f("state 7: nothing landed, the figure leaves", {{sA7A6, 7}, {sA7A7, 0}, {sA69A, 4}},
              {{sA7A6, 9}, {sA7A7, 0}}),
            f("state 8 rests off the 4th frames", {{sA7A6, 8}, {sA7A7, 5}, {sA69A, 5}, {sA7A8, 1}},
              {{sA7A6, 8}, {sA7A7, 5}, {hFFC6, 0x11}}),
            f("state 9 rests on even frames", {{sA7A6, 9}, {sA69A, 2}, {hFFC5, 0x10}}, {{sA7A6, 9}, {hFFC5, 0x10}}),
            f("state 9: a step left", {{sA7A6, 9}, {sA69A, 1}, {hFFC5, 0x10}, {sA795, 0}},
              {{sA7A6, 9}, {hFFC5, 0x0F}, {hFFC6, 0x55}}),
            f("state 10: the tail only, the slots count down", {{sA7A6, 0x0A}, {sA69A, 2}, {sA6BC, 0x46}},
              {{sA7A6, 0x0A}, {sA7DF, 0x01}, {sA7E3, 0x61}, {sA6C0, 0x20}, {sA6C3, 0x20}, {sA6C6, 0xFF}}),
            f("state 11: the tail only, the whole cable", {{sA7A6, 0x0B}, {sA69A, 2}, {sA6BC, 0x56}},
              {{sA7A6, 0x0B}, {sA7DF, 0x01}, {sA6C6, 0x20}, {sA6C9, 0x20}}),
        });
    }
}

// ---- the subroutines ----------------------------------------------------------------------------

TEST_F(Crane, TrolleySwingsBetweenItsTurns)
{
    struct Row {
        const char* name;
        u8 frame, x, dir;
        u8 want_x, want_dir;
    };
    // A turn flips every bit of the direction: 0x00 becomes 0xFF and 0x01 becomes 0xFE. A frame
    // that turns does not move, so the trolley reaches 0x78 on the right and 0x4F on the left. On
    // every 4th frame nothing happens at all.
    const Row rows[] = {
        {"rests on every 4th frame", 4, 0x60, 0, 0x58, 0},
        {"right", 5, 0x60, 0, 0x61, 0},
        {"at 0x78 only turns", 5, 0x78, 0, 0x78, 0xFF},
        {"left", 6, 0x60, 0xFF, 0x5F, 0xFF},
        {"0x50 still moves left", 6, 0x50, 0x01, 0x4F, 0x01},
        {"below 0x50 turns", 7, 0x4F, 0x01, 0x4F, 0xFE},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        std::vector<RigVal> expect = {{sA7A7, r.want_dir}};
        // The claw and the cable sprites take over the trolley's X, even on a turning frame. They
        // start at 0x58, which no row expects for a moving frame, so a missing copy shows. On a
        // resting frame they must keep 0x58 while the trolley keeps its own X.
        for (u16 x : {sA6B8, sA6BB, sA6BE, sA6C1, sA6C4, sA6C7})
            expect.push_back({x, (u16)(r.frame == 4 ? (x == sA6B8 ? r.x : 0x58) : r.want_x)});
        cases.push_back({r.name, kSwing,
                         {{RIG_ROM_BANK, 0x18}, {sA69A, r.frame}, {sA6B8, r.x}, {sA7A7, r.dir}, {sA6BB, 0x58},
                          {sA6BE, 0x58}, {sA6C1, 0x58}, {sA6C4, 0x58}, {sA6C7, 0x58}},
                         expect});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Crane, CableShowsBySegmentAsTheClawGoesDown)
{
    std::vector<RigCase> cases;
    // Both sides of each limit, 0x3E, 0x46, 0x4E and 0x56, one segment per 8 units. 0xF0 must show
    // all four, which a signed comparison would get wrong.
    for (u8 y : {0x00, 0x3D, 0x3E, 0x45, 0x46, 0x4D, 0x4E, 0x55, 0x56, 0xF0}) {
        const int shown = y >= 0x56 ? 4 : y >= 0x4E ? 3 : y >= 0x46 ? 2 : y >= 0x3E ? 1 : 0;
        std::vector<RigVal> expect;
        const u16 seg[] = {sA6C0, sA6C3, sA6C6, sA6C9};
        // A segment counts as shown with pattern 0x20 and hidden with 0xFF. All four start shown,
        // so each 0xFF has to come from the routine.
        for (int k = 0; k < 4; k++)
            expect.push_back({seg[k], (u16)(k < shown ? 0x20 : 0xFF)});
        cases.push_back({"cable", kCable, {{RIG_ROM_BANK, 0x18}, {sA6BC, y}, {sA6C0, 0x20}, {sA6C3, 0x20}, {sA6C6, 0x20},
                                           {sA6C9, 0x20}}, expect});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Crane, MissEndsTheAttemptAndTheJingleNeedsAPrize)
{
    std::vector<RigCase> cases;
    // Only the value 1 counts as holding a prize. Both 0 and 2 end the attempt in state 9 with the
    // miss sound and play no jingle.
    for (u8 held : {0, 1, 2}) {
        cases.push_back({"miss", kMiss, {{RIG_ROM_BANK, 0x18}, {sA7B2, held}, {sA7A6, 4}, {sA460, 0}},
                         {{sA7A6, (u16)(held == 1 ? 4 : 9)}, {sA460, (u16)(held == 1 ? 0 : 0x11)}}});
        cases.push_back({"jingle", kJingle, {{RIG_ROM_BANK, 0x18}, {sA7B2, held}, {sA468, 0}},
                         {{sA468, (u16)(held == 1 ? 0x16 : 0)}}});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Crane, WalkOutStopsOffTheLeftEdge)
{
    rig_table(&cart, 0x18, kStanding, {0x40, 0x50, 0x60, 0x70});
    // The left-walking pose is standing + 5 + phase: 0x50 + 5 + 1 = 0x56 for form 1. X is a byte
    // that wraps, so a step from 0x00 gives 0xFF and the walk goes on to 0xE8. There the call
    // changes only the state, which is why the pose keeps its 0x99.
    rig_run_cases(cart, {
        {"one step, phase kept", kWalkOut, {{RIG_ROM_BANK, 0x18}, {sA216, 1}, {hFFC5, 0xE9}, {sA69A, 0x01}, {sA795, 1},
         {hFFC6, 0}, {sA7A6, 9}}, {{hFFC5, 0xE8}, {sA795, 1}, {hFFC6, 0x50 + 1 + 5}, {sA7A6, 9}}},
        {"phase steps and wraps", kWalkOut, {{RIG_ROM_BANK, 0x18}, {sA216, 2}, {hFFC5, 0x00}, {sA69A, 0x03},
         {sA795, 2}, {hFFC6, 0}, {sA7A6, 9}}, {{hFFC5, 0xFF}, {sA795, 0}, {hFFC6, 0x60 + 5}}},
        {"at 0xE8: the end", kWalkOut, {{RIG_ROM_BANK, 0x18}, {hFFC5, 0xE8}, {hFFC6, 0x99}, {sA7A6, 9}},
         {{hFFC5, 0xE8}, {hFFC6, 0x99}, {sA7A6, 0x0A}}},
    });
}

// ---- the prize display --------------------------------------------------------------------------

TEST_F(Crane, PrizeDisplayAlternatesTheLooksAndEndsInState9)
{
    rig_table(&cart, 0x18, kStanding, {0x40, 0x50, 0x60, 0x70});
    rig_table(&cart, 0x18, kPosesForm2, {0x20, 0x21, 0x22, 0x23});
    rig_table(&cart, 0x18, kPosesOther, {0x30, 0x31, 0x32, 0x33});
    rig_table(&cart, 0x38, kStanding, {0x40, 0x50, 0x60, 0x70});
    rig_watch(kSaveRecord);
    // kind, before and after go into sA7A8, sA7AB and sA7AC, and form into sA216, the form the
    // player has while the display runs. That form must not change until the count runs out.
    struct Row {
        const char* name;
        u8 bank, kind, before, after, frame, count, form;
        u8 want_pose;
    };
    // Bits 2 and 3 of the frame number choose the look: 0 the new form, 8 the old one, 4 and 0x0C
    // form 0's entry. The form held now chooses the table in bank 0x18: with form 1, after = 3
    // reads 0x33, while with form 2, after = 1 reads 0x21 from the other table. In bank 0x38 the
    // same index reads the standing table, so form 3 gives 0x70. An old form of 0 counts as none
    // and shows the new look.
    const Row rows[] = {
        {"phase 0: the new look", 0x18, 1, 1, 3, 0x00, 5, 1, 0x33},
        {"phase 4: neutral", 0x18, 1, 1, 3, 0x04, 5, 1, 0x30},
        {"phase 8: the old look", 0x18, 1, 1, 3, 0x08, 5, 1, 0x31},
        {"phase 8 without an old form: the new", 0x18, 1, 0, 3, 0x08, 5, 1, 0x33},
        {"phase C: neutral", 0x18, 1, 1, 3, 0x0C, 5, 1, 0x30},
        {"while form 2: its own table", 0x18, 0, 2, 1, 0x00, 5, 2, 0x21},
        {"bank 38: the standing figures", 0x38, 1, 1, 3, 0x08, 5, 1, 0x50},
        {"bank 38, phase 4: form 0's figure", 0x38, 1, 1, 3, 0x04, 5, 1, 0x40},
        {"bank 38, phase 8 without an old form: the new", 0x38, 1, 0, 3, 0x08, 5, 1, 0x70},
    };
    std::vector<RigCase> cases;
    // These calls stop short of the end: the count drops by one, form and state stay, and nothing
    // may be saved yet.
    for (const Row& r : rows)
        cases.push_back({r.name, kDisplay,
                         {{RIG_ROM_BANK, r.bank}, {sA7A8, r.kind}, {sA7AB, r.before}, {sA7AC, r.after},
                          {sA69A, r.frame}, {sA7A7, r.count}, {sA216, r.form}, {sA7A6, 8}},
                         {{hFFC6, r.want_pose}, {sA7A7, (u16)(r.count - 1)}, {sA216, r.form}, {sA7A6, 8}}, 0, nullptr,
                         [](GBContext* m) { EXPECT_EQ(calls_of(m, kSaveRecord), 0); }});
    // The last call: the form is the player's, the standing figure shown, state 9, the save.
    cases.push_back({"count runs out", kDisplay,
                     {{RIG_ROM_BANK, 0x18}, {sA7A8, 1}, {sA7AB, 1}, {sA7AC, 3}, {sA69A, 0x04}, {sA7A7, 1}, {sA216, 1},
                      {sA7A6, 8}},
                     {{hFFC6, 0x70}, {sA7A7, 0x14}, {sA216, 3}, {sA7A6, 9}}, 0, nullptr,
                     [](GBContext* m) { EXPECT_EQ(calls_of(m, kSaveRecord), 1); }});
    // The count is lowered before it is tested, so 0 becomes 0xFF and the display goes on instead
    // of ending.
    cases.push_back({"count 0 wraps: 255 more", kDisplay,
                     {{RIG_ROM_BANK, 0x18}, {sA7A8, 1}, {sA7AB, 1}, {sA7AC, 3}, {sA7A7, 0}, {sA216, 1}, {sA7A6, 8}},
                     {{sA7A7, 0xFF}, {sA216, 1}, {sA7A6, 8}}});
    rig_run_cases(cart, cases);
}

TEST_F(Crane, ItemPrizesRiseAboveTheFigure)
{
    rig_table(&cart, 0x18, kPosesOther, {0x30, 0x31, 0x32, 0x33});
    rig_table(&cart, 0x38, kStanding, {0x40, 0x50, 0x60, 0x70}); // bank 0x38 poses by the standing figures
    struct Row {
        const char* name;
        u8 kind, screen, y;
        u16 pattern_at, y_at;
        u8 want_pattern, want_y;
    };
    // sA68B decides which sprite is used: 0x0D the crane's, 0x0E the ladder's. At its limit, 0x60
    // or 0x62, the prize is still shown and rises by one; one unit higher it is hidden and its Y
    // no longer changes.
    const Row rows[] = {
        {"crane, kind 3: rises", 3, 0x0D, 0x60, sA6DB, sA6DA, 0x1D, 0x5F},
        {"crane, kind 4: hidden above 0x60", 4, 0x0D, 0x5F, sA6DB, sA6DA, 0xFF, 0x5F},
        {"ladder, kind 7: rises", 7, 0x0E, 0x62, sA6E4, sA6E3, 0x1E, 0x61},
        {"ladder: hidden above 0x62", 3, 0x0E, 0x61, sA6E4, sA6E3, 0xFF, 0x61},
    };
    std::vector<RigCase> cases;
    for (u8 bank : {0x18, 0x38})
        for (const Row& r : rows) {
            const bool ladder = r.screen == 0x0E;
            const bool hidden = r.want_pattern == 0xFF;
            // Old and new form are both 1, so both looks give the same pose: entry 1 of the
            // other-forms table in bank 0x18, entry 1 of the standing table in bank 0x38.
            std::vector<RigVal> expect = {{r.pattern_at, r.want_pattern}, {r.y_at, r.want_y},
                                          {hFFC6, (u16)(bank == 0x18 ? 0x31 : 0x50)}};
            // The ladder's prize also gets an X: 4 left of the figure, 0x50 - 4 = 0x4C, or 0xB0
            // when hidden. The start value 0x11 is neither, so the write is visible.
            if (ladder)
                expect.push_back({sA6E2, (u16)(hidden ? 0xB0 : 0x50 - 4)});
            cases.push_back({r.name, kDisplay,
                             {{RIG_ROM_BANK, bank}, {sA7A8, r.kind}, {sA7AB, 1}, {sA7AC, 1}, {sA216, 1},
                              {sA68B, r.screen},
                              {r.y_at, r.y}, {hFFC5, 0x50}, {sA6E2, 0x11}, {sA7A7, 9}},
                             expect});
        }
    rig_run_cases(cart, cases);
}

// ---- the prize slots ----------------------------------------------------------------------------

TEST_F(Crane, SlotsAdvanceOnePerCallAndCopyOutAll)
{
    // The cases pick an entry by the pointer's low byte: 0x1A is kind 4, 0x1B the gap 5, 0x1C the
    // end mark 7, 0x1D kind 0 and 0x1E the end mark 6. Moving this table or changing its order
    // would break them. With the pointer at 0x1C and the restart at 0x1D the result is kind 0;
    // from 0x1E the default restart at 0x1A gives kind 4.
    rig_table(&cart, 0x18, kPrizeSequences, {0x04, 0x05, 0x07, 0x00, 0x06});
    rig_table(&cart, 0x18, kKindForms, {0x01, 0x03, 0x02});
    // Every slot left alone (state 9) unless a case says otherwise.
    std::vector<RigVal> base = {{RIG_ROM_BANK, 0x18}, {RIG_WORD | sA7AE, kPrizeSequences},
                                {RIG_WORD | sA7B5, kPrizeSequences}, {sA6BB, 0x60}, {sA6BC, 0x40}};
    // X and Y differ from slot to slot, so a value copied from the wrong slot is noticed.
    for (u16 i = 0; i < 5; i++)
        for (RigVal v : {RigVal{(u16)(sA7D0 + i), 9}, RigVal{(u16)(sA7D5 + i), (u16)(0x70 + i)},
                         RigVal{(u16)(sA7DA + i), (u16)(0x50 + i)}, RigVal{(u16)(sA7DF + i), 0x10},
                         RigVal{(u16)(sA7E4 + i), 1}, RigVal{(u16)(sA6CC + 3 * i), 0x19}})
            base.push_back(v);
    // Runs after each case: whichever slot was advanced, all five must have their X and Y copied
    // to their sprite entries.
    const auto copied = [](GBContext* m) {
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(rig_peek(m, (u16)(sA6CA + 3 * i)), rig_peek(m, (u16)(sA7D5 + i))) << i;
            EXPECT_EQ(rig_peek(m, (u16)(sA6CB + 3 * i)), rig_peek(m, (u16)(sA7DA + i))) << i;
        }
    };
    auto c = [&](const char* name, const std::vector<RigVal>& set, std::vector<RigVal> expect) {
        // The case's values follow the defaults and so replace them; a single byte set for sA7AE
        // changes only the low half of the default pointer.
        std::vector<RigVal> all = base;
        all.insert(all.end(), set.begin(), set.end());
        return RigCase{name, kSlots, all, expect, 0, nullptr, copied};
    };
    // With the claw at 0x60, 0x40, a slot at 0x61 steps to 0x60 and is caught in state 3, and a
    // held prize hangs at X - 4 and Y + 8, giving 0x5C and 0x48. On delivery the award comes from
    // the pattern on show, not from the kind array: pattern 0x1A gives kind 2 although the array
    // holds 1, and kind 2 gives form 2. A waiting slot rereads its kind from the sequence, and the
    // pointer moves on only when the slot starts.
    rig_run_cases(cart, {
        c("index 5 or more: slot 0", {{sA7E9, 7}}, {{sA7E9, 1}, {RIG_E, 0}, {RIG_D, 0}, {RIG_HL, sA7DE}}),
        c("other state: only copied", {{sA7E9, 2}}, {{sA7E9, 3}, {RIG_E, 2}, {(u16)(sA7D5 + 2), 0x72}}),
        c("moving: left on even frames", {{sA7E9, 1}, {(u16)(sA7D0 + 1), 0}, {sA69A, 2}},
          {{(u16)(sA7D5 + 1), 0x70}, {(u16)(sA7D0 + 1), 0}}),
        c("moving: not on odd frames", {{sA7E9, 1}, {(u16)(sA7D0 + 1), 0}, {sA69A, 3}}, {{(u16)(sA7D5 + 1), 0x71}}),
        c("moving: caught while the claw closes", {{sA7E9, 1}, {(u16)(sA7D0 + 1), 0}, {(u16)(sA7D5 + 1), 0x61}, {sA69A, 2}, {sA7A6, 3},
          {sA7B2, 0}}, {{(u16)(sA7D0 + 1), 1}, {sA7B2, 1}}),
        c("moving: not caught in another state", {{sA7E9, 1}, {(u16)(sA7D0 + 1), 0}, {(u16)(sA7D5 + 1), 0x61}, {sA69A, 2}, {sA7A6, 4},
          {sA7B2, 0}}, {{(u16)(sA7D0 + 1), 0}, {sA7B2, 0}}),
        c("moving: gone at the left end waits at once", {{sA7E9, 0}, {sA7D0, 0}, {sA7D5, 0x32}, {sA69A, 2},
          {sA7AE, 0x1B}}, {{sA7D0, 3}, {sA7D5, 0x8E}, {sA7DA, 0x60}, {sA7DF, 0x1B}, {sA7E4, 0x05}, {sA6CC, 0xFF}}),
        c("held: follows the claw", {{sA7E9, 3}, {(u16)(sA7D0 + 3), 1}, {sA7A6, 5}},
          {{(u16)(sA7D5 + 3), 0x5C}, {(u16)(sA7DA + 3), 0x48}, {(u16)(sA7D0 + 3), 1}}),
        c("held: released when the claw has opened", {{sA7E9, 3}, {(u16)(sA7D0 + 3), 1}, {sA7A6, 7}},
          {{(u16)(sA7D0 + 3), 2}}),
        c("falling, every frame", {{sA7E9, 4}, {(u16)(sA7D0 + 4), 2}, {sA69A, 1}, {sA7A6, 7}},
          {{(u16)(sA7DA + 4), 0x55}, {(u16)(sA7D0 + 4), 2}, {sA7A6, 7}}),
        c("falling: delivered at 0x68", {{sA7E9, 4}, {(u16)(sA7D0 + 4), 2}, {(u16)(sA7DA + 4), 0x67},
          {(u16)(sA6CC + 12), 0x1A}, {sA7A6, 7}, {sA216, 1}},
          {{(u16)(sA7DA + 4), 0x68}, {(u16)(sA7D0 + 4), 3}, {(u16)(sA7DF + 4), 0xFF}, {sA7A6, 8}, {sA7A7, 0x14},
           {sA7A8, 2}, {sA216, 2}, {hFFF8, 7}}),
        c("waiting: counts down on even frames", {{sA7E9, 0}, {sA7D0, 3}, {sA69A, 4}},
          {{sA7DF, 0x0F}, {sA7E4, 4}, {sA6CC, 0xFF}, {sA7D5, 0x8E}, {sA7DA, 0x60}, {sA7D0, 3}}),
        c("waiting: parked for good", {{sA7E9, 0}, {sA7D0, 3}, {sA69A, 4}, {sA7DF, 0xFF}},
          {{sA7DF, 0xFF}, {sA7D0, 3}}),
        c("waiting: starts and shows its kind", {{sA7E9, 0}, {sA7D0, 3}, {sA69A, 4}, {sA7DF, 0}},
          {{sA7D0, 0}, {sA6CC, 0x1C}, {RIG_WORD | sA7AE, kPrizeSequences + 1}}),
        c("waiting: a gap starts hidden", {{sA7E9, 0}, {sA7D0, 3}, {sA69A, 4}, {sA7DF, 0}, {sA7AE, 0x1B}},
          {{sA7D0, 0}, {sA7E4, 5}, {sA6CC, 0xFF}, {RIG_WORD | sA7AE, kPrizeSequences + 2}}),
        c("waiting: the end mark restarts the sequence", {{sA7E9, 0}, {sA7D0, 3}, {sA69A, 5}, {sA7AE, 0x1C},
          {sA7B5, 0x1D}}, {{sA7E4, 0x00}, {sA7AE, 0x1D}, {sA7DF, 0x10}}),
        c("waiting: 6 is an end mark too", {{sA7E9, 0}, {sA7D0, 3}, {sA69A, 5}, {sA7AE, 0x1E}},
          {{sA7E4, 0x04}, {sA7AE, 0x1A}}),
    });
}

} // namespace
