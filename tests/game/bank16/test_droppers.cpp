// The sawtooth platform, the ceiling crusher (with alternate kind 0x66's drop), the hidden riser,
// the blinking bomb, the shy follower and the shaking faller.
#include <cstdlib>
#include <cstring>

#include "runtime/gb_interp.h"
#include "tests/game/bank16/middle_kinds.h"

namespace {

// Chooses the floor under the object: row argument 8 for solid ground, 0xFF for a case that must
// find nothing to land on. Cases that pass no set-up of their own get the solid kind, so a drop
// that has to keep going must ask for ground(false).
RigSetup ground(bool solid = true)
{
    // Captures by value, because the returned set-up is called after this function has ended.
    return [=](GBContext* m) { object_flat_terrain(m, solid ? 8 : 0xFF); };
}

// A solid block 0x12 pixels above the object, where the ceiling probe looks.
RigSetup ceiling()
{
    // The position is read from the machine when the set-up runs, so the object has to be placed
    // before then. With X 0x0150 and Y 0x0180, the probe height is 0x016E, which gives block row
    // 0x16 and column 0x15, so the wall goes to sB000 + 0x1615.
    return [](GBContext* m) {
        // The floor comes first and the single block after it, so that nothing written for the
        // floor can replace the wall.
        object_flat_terrain(m, 8);
        rig_poke(m, (u16)(sB000 + ((u16)(object_y(m) - 0x12) >> 4) * 0x100 + ((object_x(m) >> 4) & 0xFF)),
                 kWallBlock);
    };
}

// Builds one table row. The case's values go through kind_object, which also supplies what the
// case leaves out: many rows expect hFFD1 near 0x50 and hFFD4 near 0x80 without setting them, the
// low bytes of X 0x0150 and Y 0x0180. The distances in the rows below are counted from that X.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// ---- the sawtooth platform ------------------------------------------------------------------------

constexpr u16 kSawtooth = 0x5270;

// State 0 picks state 1 (to -X) or 2 (to +X) by the player's side. That first leg leads into a
// loop: 1 goes to the rise 3, 2 to the rise 5, and then 3, 4, 5, 6 repeat. A rise turns the
// platform as it ends, and 4 and 6 are the slanting legs to +X and -X. The first leg ends when
// hFFE0 reaches hFFE8, the others at twice that. The run that ends a slanting leg still makes its
// move before the state changes.
TEST(SawtoothPlatform, Legs)
{
    // The player stands on it (hFFE7 bit 3) at X 0x0240, Y 0x0160 unless a case says otherwise.
    auto leg = [](const char* name, std::vector<RigVal> set, std::vector<RigVal> expect) {
        // Goes in front of the case's own values, so that a value the case gives is the later one.
        // The row for an empty platform uses at() directly, since it needs hFFE7 clear.
        set.insert(set.begin(), {{hFFE7, 0x08}, {RIG_WORD | hFFC2, 0x0240}, {RIG_WORD | hFFC0, 0x0160}});
        return at(name, kSawtooth, set, expect);
    };
    // A slanting leg moves a pixel across on each run but goes down and counts on even frames
    // only, so a count of 0x28 means about 0x50 pixels across and 0x28 down. A rise counts on each
    // run and goes straight up by about as much, which keeps the loop level. The first leg, with
    // its 0x14, is half as long and centres the swing on the starting point. The odd and even rows
    // come in pairs to hold this difference in place.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: towards the player, contact type 0x20, leg unit 0x14; no move, no frame step", kSawtooth,
               {{hFFDF, 0}, {hFFF0, 0}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x20}, {hFFDE, 0x10}, {hFFE8, 0x14}, {hFFD1, 0x50}, {hFFD4, 0x80},
                {hFFEA, 0}, {hFFDB, 0x40}}),
            leg("first leg, odd frame: across only, not counted, not animated",
                {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0x14}, {hFFE0, 5}, {hFFEA, 0}, {hFFDB, 0x40}},
                {{hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFE0, 5}, {RIG_WORD | hFFC2, 0x023F}, {RIG_WORD | hFFC0, 0x0160},
                 {hFFEA, 0}, {hFFDB, 0x40}}),
            leg("first leg, even frame: across and down, counted, animated",
                {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 0x14}, {hFFE0, 5}, {hFFEA, 0}, {hFFDB, 0x40}},
                {{hFFD1, 0x4F}, {hFFD4, 0x81}, {hFFE0, 6}, {RIG_WORD | hFFC2, 0x023F}, {RIG_WORD | hFFC0, 0x0161},
                 {hFFEA, 1}, {hFFDB, 0x41}}),
            leg("the first leg to -X ends after 0x14: the rise, no turn",
                {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 0x14}, {hFFE0, 0x13}, {hFFDD, 0}},
                {{hFFDF, 3}, {hFFE0, 0}, {hFFDD, 0}}),
            leg("first leg to +X, odd frame: across only, not counted", {{hFFDF, 2}, {hFFF0, 1}, {hFFE8, 0x14}, {hFFE0, 5}},
                {{hFFD1, 0x51}, {hFFD4, 0x80}, {hFFE0, 5}, {RIG_WORD | hFFC2, 0x0241}, {RIG_WORD | hFFC0, 0x0160}}),
            leg("first leg to +X, even frame: across and down, counted", {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 0x14}, {hFFE0, 5}},
                {{hFFDF, 2}, {hFFD1, 0x51}, {hFFD4, 0x81}, {hFFE0, 6}, {RIG_WORD | hFFC2, 0x0241},
                 {RIG_WORD | hFFC0, 0x0161}}),
            leg("the first leg to +X ends into state 5, its count reset",
                {{hFFDF, 2}, {hFFF0, 4}, {hFFE8, 0x14}, {hFFE0, 0x13}},
                {{hFFDF, 5}, {hFFE0, 0}, {hFFD1, 0x51}, {hFFD4, 0x81}, {RIG_WORD | hFFC2, 0x0241},
                 {RIG_WORD | hFFC0, 0x0161}}),
            leg("the rise counts every run", {{hFFDF, 3}, {hFFF0, 1}, {hFFE8, 0x14}, {hFFE0, 0x10}},
                {{hFFDF, 3}, {hFFE0, 0x11}, {hFFD4, 0x7F}, {hFFD1, 0x50}, {RIG_WORD | hFFC0, 0x015F}}),
            leg("state 3's end turns it: state 4", {{hFFDF, 3}, {hFFE8, 0x14}, {hFFE0, 0x27}, {hFFDD, 0}},
                {{hFFDF, 4}, {hFFE0, 0}, {hFFDD, 0x20}}),
            leg("state 5's end turns it: state 6", {{hFFDF, 5}, {hFFE8, 0x14}, {hFFE0, 0x27}, {hFFDD, 0x20}},
                {{hFFDF, 6}, {hFFE0, 0}, {hFFDD, 0}}),
            leg("state 4 counts to twice the unit, then 5 without a turn",
                {{hFFDF, 4}, {hFFF0, 2}, {hFFE8, 0x14}, {hFFE0, 0x27}, {hFFDD, 0x20}},
                {{hFFDF, 5}, {hFFE0, 0}, {hFFDD, 0x20}, {hFFD1, 0x51}, {hFFD4, 0x81}, {RIG_WORD | hFFC2, 0x0241},
                 {RIG_WORD | hFFC0, 0x0161}}),
            leg("state 6's end: state 3 without a turn", {{hFFDF, 6}, {hFFF0, 2}, {hFFE8, 0x14}, {hFFE0, 0x27}, {hFFEC, 5}},
                {{hFFDF, 3}, {hFFE0, 0}, {hFFDD, 0}, {hFFD1, 0x4F}, {hFFD4, 0x81}, {hFFEC, 5}}),
            leg("state 6 not yet: across and down with the player", {{hFFDF, 6}, {hFFF0, 2}, {hFFE8, 0x14}, {hFFE0, 0x14}},
                {{hFFDF, 6}, {hFFE0, 0x15}, {hFFD1, 0x4F}, {hFFD4, 0x81}, {RIG_WORD | hFFC2, 0x023F},
                 {RIG_WORD | hFFC0, 0x0161}}),
            leg("state 6 on an odd frame: across only, not counted", {{hFFDF, 6}, {hFFF0, 3}, {hFFE8, 0x14}, {hFFE0, 0x14}},
                {{hFFDF, 6}, {hFFE0, 0x14}, {hFFD1, 0x4F}, {hFFD4, 0x80}, {RIG_WORD | hFFC2, 0x023F},
                 {RIG_WORD | hFFC0, 0x0160}}),
            leg("state 4 on an odd frame: across only, not counted", {{hFFDF, 4}, {hFFF0, 3}, {hFFE8, 0x14}, {hFFE0, 0x14}},
                {{hFFDF, 4}, {hFFE0, 0x14}, {hFFD1, 0x51}, {hFFD4, 0x80}, {RIG_WORD | hFFC2, 0x0241},
                 {RIG_WORD | hFFC0, 0x0160}}),
            at("nobody standing on it: the same moves, the player stays", kSawtooth,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE7, 0}, {hFFE8, 0x14}, {RIG_WORD | hFFC2, 0x0240}},
               {{hFFD1, 0x4F}, {hFFD4, 0x81}, {RIG_WORD | hFFC2, 0x0240}}),
        });
}

// ---- the ceiling crusher --------------------------------------------------------------------------

constexpr u16 kCrusher = 0x53DA, kAlternateDrop = 0x6C5F;

// State 0 waits for the player to come within 0x30 pixels across, 1 drops and 2 climbs back until
// the ceiling probe finds a block, which returns it to 0. Only the low byte of the distance
// counts: a player at 0x0250 is 0x100 from X 0x0150, which reads as 0 and starts the drop. The
// ground and the ceiling are both tested before the move, so the run that finds either leaves
// hFFD4 as it was.
TEST(CeilingCrusher, WaitDropClimb)
{
    // A drop step adds kProfile at the old hFFE0, plus one, and then advances hFFE0: from 3 it
    // uses kProfile[3] and leaves 4. Landing must put hFFE0 back to 0, or the next drop would
    // start part of the way down the curve. In the climb the frame changes on fourth frames only,
    // so the rows at hFFF0 1 and 2 keep 0x20 and the one at 4 goes to 0x21.
    rig_run_cases(
        middle_cart(),
        {
            at("0x30 away: still waiting", kCrusher, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0180}},
               {{hFFDF, 0}, {hFFE2, 0x48}, {hFFDE, 0x10}}),
            at("0x2F away: the drop", kCrusher, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x017F}}, {{hFFDF, 1}}),
            at("0x100 away reads as no distance", kCrusher, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0250}}, {{hFFDF, 1}}),
            at("dropping: the curve step and one more, the frame toggled", kCrusher,
               {{hFFDF, 1}, {hFFE0, 0}, {hFFD4, 0x40}, {hFFDB, 0x20}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFE0, 1}, {hFFD4, (u16)(0x40 + kProfile[0] + 1)}, {hFFDB, 0x21}}, ground(false)),
            at("ground a block row below does not stop the drop", kCrusher, {{hFFDF, 1}, {hFFE0, 0}, {hFFD4, 0x40}},
               {{hFFDF, 1}, {hFFE0, 1}, {hFFD4, (u16)(0x40 + kProfile[0] + 1)}},
               [](GBContext* m) { object_flat_terrain(m, 5); }),
            at("landed: no move, the curve from the start, a thud", kCrusher,
               {{hFFDF, 1}, {hFFE0, 7}, {sA470, 0}},
               {{hFFDF, 2}, {hFFE0, 0}, {hFFD4, 0x80}, {sA470, 0x0A}}),
            at("alternate kind 0x66 animates, then drops the same way", kAlternateDrop,
               {{hFFDF, 1}, {hFFE0, 3}, {hFFD4, 0x40}, {hFFDB, 0x20}, {hFFEA, 0}, {hFFF0, 2}},
               {{hFFDF, 1}, {hFFE0, 4}, {hFFD4, (u16)(0x40 + kProfile[3] + 1)}, {hFFDB, 0x21}, {hFFEA, 1}},
               ground(false)),
            at("alternate kind 0x66 lands into its own state 2", kAlternateDrop, {{hFFDF, 1}, {hFFE0, 3}},
               {{hFFDF, 2}, {hFFE0, 0}, {sA470, 0x0A}}),
            at("climbing a pixel, the frame kept on an even frame between the fourth", kCrusher,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x20}},
               {{hFFDF, 2}, {hFFD4, 0x7F}, {hFFDB, 0x20}, {hFFD1, 0x50}}),
            at("climbing on an odd frame", kCrusher, {{hFFDF, 2}, {hFFF0, 1}, {hFFDB, 0x20}},
               {{hFFDF, 2}, {hFFD4, 0x7F}, {hFFDB, 0x20}, {hFFD1, 0x50}}),
            at("the ceiling: waiting again", kCrusher, {{hFFDF, 2}, {hFFF0, 4}, {hFFDB, 0x20}},
               {{hFFDF, 0}, {hFFD4, 0x80}, {hFFDB, 0x21}}, ceiling()),
        });
}

// ---- the hidden riser -----------------------------------------------------------------------------

constexpr u16 kRiser = 0x5487;

// State 1 counts hFFEC down and then rises by a slowing curve; state 2 counts it down again and
// then sinks a pixel on even frames. hFFE8 links the two: the rise adds each step to it and the
// sink takes one off per pixel, so the object stops where it started. The first wait is 0x80, the
// later ones in state 1 are 0x40. Animation runs on fourth frames whatever the state is doing:
// hFFEA goes from 3 back to 0 while hFFDB steps back by 3, from 0x42 to 0x3F.
TEST(HiddenRiser, States)
{
    // The expected heights are taken from the curve at 0x74A4 by index instead of being written as
    // numbers. Index 4 stands for a step in the middle of the rise, 0x0E for the last one, after
    // which the state changes.
    const u8 slow4 = slowing_step(0x74A4, 4), slowE = slowing_step(0x74A4, 0x0E);
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: behind the scenery, waiting 0x80, animated", kRiser,
               {{hFFDF, 0}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFDF, 1}, {hFFE2, 0x4D}, {hFFDC, 0x80}, {hFFEC, 0x80}, {hFFEA, 1}, {hFFDB, 0x41}}),
            at("waiting, animated all the same", kRiser, {{hFFDF, 1}, {hFFEC, 5}, {hFFF0, 4}, {hFFEA, 3}, {hFFDB, 0x42}},
               {{hFFEC, 4}, {hFFD4, 0x80}, {hFFEA, 0}, {hFFDB, 0x3F}}),
            at("rising, the height added up", kRiser, {{hFFDF, 1}, {hFFE0, 4}, {hFFE8, 0x10}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFE0, 5}, {hFFE8, (u16)(0x10 + slow4)}, {hFFD4, (u16)(0x80 - slow4)}}),
            at("the rise's last step: waiting 0x30 to sink", kRiser, {{hFFDF, 1}, {hFFE0, 0x0E}, {hFFE8, 0x10}},
               {{hFFDF, 2}, {hFFE0, 0}, {hFFEC, 0x30}, {hFFE8, (u16)(0x10 + slowE)}}),
            at("sinking on an even frame; not animated but on fourth frames", kRiser,
               {{hFFDF, 2}, {hFFE8, 5}, {hFFF0, 2}, {hFFEA, 1}, {hFFDB, 0x41}},
               {{hFFDF, 2}, {hFFE8, 4}, {hFFD4, 0x81}, {hFFEA, 1}, {hFFDB, 0x41}}),
            at("not on an odd one", kRiser, {{hFFDF, 2}, {hFFE8, 5}, {hFFF0, 3}}, {{hFFE8, 5}, {hFFD4, 0x80}}),
            at("waiting to sink", kRiser, {{hFFDF, 2}, {hFFEC, 5}, {hFFE8, 7}, {hFFF0, 2}},
               {{hFFDF, 2}, {hFFEC, 4}, {hFFE8, 7}, {hFFD4, 0x80}}),
            at("back down: waiting 0x40 to rise", kRiser, {{hFFDF, 2}, {hFFE8, 1}, {hFFF0, 2}},
               {{hFFDF, 1}, {hFFE8, 0}, {hFFEC, 0x40}, {hFFD4, 0x81}}),
        });
}

// A whole cycle from the set-up: the rise after 0x80 runs, the sink back to the starting height.
TEST(HiddenRiser, ACycleEndsWhereItBegan)
{
    // What one run left behind: the state and the full 16-bit height, noted after the call
    // returns.
    struct Run {
        u8 state;
        u16 y;
    };
    std::vector<Run> runs;
    // The returned machine belongs to this test, which reads hFFEC from it at the end and then
    // destroys it.
    GBContext* ctx = object_sequence(
        middle_cart(),
        [](GBContext* m) {
            for (const RigVal& v : kind_object({{hFFDF, 0}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // The callback is given a mode and may be called once for each, so the list starts
            // empty every time and ends up holding the last call's runs only.
            runs.clear();
            bool sinking = false;
            // The limit only keeps a broken cycle from looping for ever. It allows for the 0x80
            // wait, 15 rising runs, the 0x30 wait and 0x200 runs of sinking, enough for 0x100
            // pixels at one every other frame.
            for (int i = 0; i < 0x80 + 15 + 0x30 + 0x200; i++) {
                // The sink and the animation depend on the frame counter, so it has to advance
                // with each run; the cast lets it wrap after 0xFF.
                rig_poke(m, hFFF0, (u8)i);
                object_call(m, kRiser, mode);
                runs.push_back({rig_peek(m, hFFDF), object_y(m)});
                // Remembers that state 2 has been seen. The set-up run already leaves state 1, so
                // a test for state 1 alone would end the loop on the first run.
                sinking = sinking || runs.back().state == 2;
                if (sinking && runs.back().state == 1)
                    break;
            }
        });
    // Adds up the curve's 15 steps, indexes 0 to 0x0E, independently of the runs, to give the
    // height the object should have gained.
    int risen = 0;
    for (int i = 0; i < 15; i++)
        risen += slowing_step(0x74A4, (u8)i);
    // Finds the first run that left state 2. Zero can mean "not found" because run 0 is the
    // set-up, which leaves state 1.
    size_t top = 0;
    for (size_t i = 0; i < runs.size(); i++)
        if (runs[i].state == 2 && !top)
            top = i;
    ASSERT_GT(top, 0u);
    // Run 0 sets up, runs 1 to 0x80 count the wait down to zero, and the 15 rising runs are 0x81
    // to 0x8F. The last of them already leaves state 2, hence index 0x8F.
    EXPECT_EQ(top, 0x80u + 15u) << "the set-up, 0x80 waiting runs, then a rise of 15";
    // Y grows downwards, so the rise is subtracted.
    EXPECT_EQ(runs[top].y, 0x0180 - risen);
    EXPECT_EQ(runs.back().state, 1);
    EXPECT_EQ(runs.back().y, 0x0180) << "sunk back by the height risen";
    // The wait has just been loaded and not yet counted, since the loop stopped on the run that
    // changed the state.
    EXPECT_EQ(rig_peek(ctx, hFFEC), 0x40);
    rig_destroy(ctx);
}

// ---- the blinking bomb ----------------------------------------------------------------------------

constexpr u16 kBomb = 0x54FB;

// State 0 arms the bomb with contact type 0 and a count of 0x30, 1 blinks while hFFEC runs down,
// and 2 plays the explosion. Blinking changes the frame and bit 3 of hFFDE on even frames, so the
// run that reaches zero has to clear that bit, whichever half of the blink it falls in. That run
// does not animate, even on an eighth frame.
TEST(BlinkingBomb, BlinksAndGoesOff)
{
    // The end of the explosion is tested after the animation, in the same run: 0x83 on an eighth
    // frame becomes 0x84 and the bomb is gone at once, while a 0x84 already there is caught
    // without any animation. The defeat count in sA28D is decimal, so 0x09 goes to 0x10 and not to
    // 0x0A.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: harmless, 0x30 runs; nothing else touched (the buttons read kept)", kBomb,
               {{hFFDF, 0}, {hFFE2, 0x4D}, {RIG_BC, 0}, {hFF80, 0x02}, {hFF81, 0x01}, {hFFDB, 0x80}},
               {{hFFDF, 1}, {hFFE2, 0}, {hFFEC, 0x30}, {hFF80, 0x02}, {hFF81, 0x01}, {hFFDB, 0x80}}),
            at("blinking on an even frame: frame and tile bank", kBomb,
               {{hFFDF, 1}, {hFFEC, 0x10}, {hFFF0, 2}, {hFFDB, 0x80}, {hFFDE, 0x10}},
               {{hFFEC, 0x0F}, {hFFDB, 0x81}, {hFFDE, 0x18}}),
            at("an odd frame counts only", kBomb, {{hFFDF, 1}, {hFFEC, 0x10}, {hFFF0, 3}, {hFFDB, 0x80}, {hFFDE, 0x10}},
               {{hFFEC, 0x0F}, {hFFDB, 0x80}, {hFFDE, 0x10}}),
            at("the 0x30th run: harmful, frame 0x82, the bank bit dropped, a bang", kBomb,
               {{hFFDF, 1}, {hFFEC, 1}, {hFFF0, 3}, {hFFDE, 0x18}, {sA470, 0}},
               {{hFFDF, 2}, {hFFDE, 0x10}, {hFFE2, 0x48}, {hFFDB, 0x82}, {sA470, 0x0D}}),
            at("the 0x30th run on an eighth frame: the explosion's frames start on the next run", kBomb,
               {{hFFDF, 1}, {hFFEC, 1}, {hFFF0, 8}, {hFFDE, 0x18}, {hFFEA, 0}, {sA470, 0}},
               {{hFFDF, 2}, {hFFDE, 0x10}, {hFFE2, 0x48}, {hFFDB, 0x82}, {hFFEA, 0}, {sA470, 0x0D}}),
            at("exploding", kBomb, {{hFFDF, 2}, {hFFF0, 8}, {hFFEA, 0}, {hFFDB, 0x82}},
               {{hFFDF, 2}, {hFFEA, 1}, {hFFDB, 0x83}, {sAF3E, 0}}),
            at("the explosion's frames step on eighth frames only", kBomb, {{hFFDF, 2}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x82}},
               {{hFFDF, 2}, {hFFEA, 0}, {hFFDB, 0x82}, {sAF3E, 0}}),
            at("frame 0x84: gone, counted as defeated", kBomb,
               {{hFFDF, 2}, {hFFF0, 8}, {hFFEA, 1}, {hFFDB, 0x83}, {hFFD8, 2}, {sA28D, 0x09}, {sAF41, 3}},
               {{hFFDF, 0}, {hFFDB, 0}, {sAF3E, 2}, {sA28D, 0x10}, {sAF41, 2}, {sAF26, 0}}),
            at("frame 0x84 found on a run without animation", kBomb,
               {{hFFDF, 2}, {hFFF0, 1}, {hFFDB, 0x84}, {hFFD8, 2}, {sA28D, 0x20}},
               {{sAF3E, 2}, {sA28D, 0x21}}),
        });
}

// The kind tables may name 16:54FA, one byte before the bomb: the last byte of the jump that ends
// 16:54EB, which read as an instruction is LD B,D and runs on into 16:54FB. The translation gives
// it a decoding of its own: entered there, in every state, the bomb does what it does from
// 16:54FB, with B = D and the LD's 4 cycles first.
TEST(BlinkingBomb, EnteredOneByteEarly)
{
    const RigCart cart = middle_cart();
    // One row for each way through the bomb's code: arming, blinking, going off and vanishing. The
    // two entries are compared with each other, so no expected results are listed.
    const struct {
        const char* what;
        std::vector<RigVal> set;
    } states[] = {
        {"set-up", {{hFFDF, 0}, {hFFE2, 0x4D}, {hFFEC, 0}}},
        {"blinking on an even frame", {{hFFDF, 1}, {hFFEC, 0x10}, {hFFF0, 2}, {hFFDB, 0x80}, {hFFDE, 0x10}}},
        {"going off", {{hFFDF, 1}, {hFFEC, 1}, {hFFF0, 3}, {hFFDE, 0x18}, {sA470, 0}}},
        {"gone", {{hFFDF, 2}, {hFFF0, 8}, {hFFEA, 1}, {hFFDB, 0x83}, {hFFD8, 2}, {sA28D, 0x09}, {sAF41, 3}}},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        // Runs one state from the given entry with a chosen B. D is 0x5A in both runs, a value
        // easy to tell from the 0 that B starts with in the early one.
        auto entered = [&](u16 entry, u8 b) {
            std::vector<RigVal> set = state.set;
            set.push_back({RIG_B, b});
            set.push_back({RIG_D, 0x5A});
            // Three modes alike, nothing in the interpreter outside the stubs.
            return rig_call_modes(cart, [&](GBContext* m) {
                for (const RigVal& v : kind_object(set))
                    rig_set(m, v);
            }, entry);
        };
        // The early run starts with B at 0, so it can match the plain run only if the LD copies D.
        // The plain run is given B = 0x5A from the start, which makes the two alike from 16:54FB
        // on.
        GBContext* early = entered(0x54FA, 0x00);
        GBContext* plain = entered(0x54FB, 0x5A);
        for (u32 r : {RIG_A, RIG_B, RIG_C, RIG_D, RIG_E, RIG_H, RIG_L, RIG_SP, RIG_FZ, RIG_FN, RIG_FH, RIG_FC})
            EXPECT_EQ(rig_get(early, r), rig_get(plain, r)) << rig_val_name(r);
        EXPECT_EQ(memcmp(early->hram, plain->hram, GB_HRAM_SIZE), 0) << "the object record and the rest of HRAM";
        EXPECT_EQ(memcmp(early->wram, plain->wram, GB_WRAM_SIZE), 0);
        // Has to hold before the next comparison, which uses one machine's size to read the memory
        // of both.
        ASSERT_EQ(early->eram_size, plain->eram_size);
        EXPECT_EQ(memcmp(early->eram, plain->eram, early->eram_size), 0) << "the game's variables";
        // The cycle counts must differ by exactly the extra instruction; a larger gap would mean
        // the early entry takes another path.
        EXPECT_EQ(early->cycles - plain->cycles, 4u) << "the LD B,D";
        rig_destroy(early);
        rig_destroy(plain);
    }
}

// A cartridge whose kind table names 16:54FA plays on in strict mode: nothing of it runs in the
// interpreter, run by the run loop or one instruction per step.
TEST(BlinkingBomb, EnteredOneByteEarlyInStrictMode)
{
    if (rig_interpreted_only())
        GTEST_SKIP() << "strict mode holds the translation, which a planted image does not run";
    const RigCart cart = middle_cart();
    for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
        // The machine is built before strict mode is switched on, so only the call under test is
        // held to it.
        GBContext* m = rig_game_machine(cart, [](GBContext* c) {
            for (const RigVal& v : kind_object({{hFFDF, 0}, {hFFE2, 0x4D}, {hFFEC, 0}, {RIG_D, 0x5A}}))
                rig_set(c, v);
        });
        // The variable takes effect through the reload, so the two calls go together in this
        // order.
        setenv("TRAVOK_STRICT_STATIC", "1", 1);
        gbrt_reload_strict_mode();
        // A fallback would end the test program here, with its "[STATIC] dispatch fallback" line.
        object_call(m, 0x54FA, mode);
        // Both steps are needed to leave strict mode; otherwise it would stay on for the tests
        // that follow in the same process.
        unsetenv("TRAVOK_STRICT_STATIC");
        gbrt_reload_strict_mode();
        EXPECT_EQ(m->total_fallbacks, 0u);
        // The same results as the set-up row of the bomb's table: state 1 and a count of 0x30,
        // showing that the run went on past the LD into the bomb itself.
        EXPECT_EQ(rig_peek(m, hFFDF), 1);
        EXPECT_EQ(rig_peek(m, hFFEC), 0x30);
        // B was not set above, so D's value in it shows that the LD was carried out.
        EXPECT_EQ(rig_get(m, RIG_B), 0x5A);
        rig_destroy(m);
    }
}

// ---- the shy follower -----------------------------------------------------------------------------

constexpr u16 kShy = 0x5545;

// It acts on fourth frames only and compares the player's side with its facing, 1 for +X and 0xFF
// for -X. If they agree, the player looks away and it follows; if not, it hides in state 0. A
// player at the same X, 0x0150, facing +X also makes it hide. Direction is chosen only on leaving
// state 0: state 1 keeps going to +X even when the player is at -X facing -X, and has to hide
// before it can turn.
TEST(ShyFollower, FollowsWhileUnseen)
{
    // The player's reference at X 0x0300 (to +X) or 0x0100 (to -X), its facing in sA22B.
    auto run = [](const char* name, std::vector<RigVal> set, std::vector<RigVal> expect) {
        // Frame 4 lets the object act at all. The row for a frame in between goes through at()
        // with 6.
        set.insert(set.begin(), RigVal{hFFF0, 4});
        return at(name, kShy, set, expect);
    };
    // Starting to follow loads both hFFE8 and hFFE9 with 8, the middle of hFFE9's range of 0 to
    // 0x10. Moving to +X counts hFFE9 up and to -X down; at either end the count stays put while
    // the pixel across is still made. hFFE8 does the same job for the height: 8 to 9 goes with a
    // pixel down, 8 to 7 with a pixel up.
    rig_run_cases(
        middle_cart(),
        {
            at("not a fourth frame: nothing, not even the side", kShy,
               {{hFFDF, 0}, {hFFF0, 6}, {sAF2C, 0x77}, {sA22B, 1}, {hFFDB, 0x30}},
               {{hFFDF, 0}, {sAF2C, 0x77}, {hFFDB, 0x30}}),
            run("player to +X looking away: following to +X, no move yet",
                {{hFFDF, 0}, {sA22B, 1}, {hFFE2, 0}, {hFFE8, 3}, {hFFE9, 1}},
                {{hFFDF, 1}, {hFFDD, 0x20}, {hFFDB, 0x0D}, {hFFE8, 8}, {hFFE9, 8}, {hFFE2, 0x48}, {hFFD1, 0x50}}),
            run("player to -X looking away", {{hFFDF, 0}, {sA22B, 0xFF}, {RIG_WORD | sAF30, 0x0100}, {hFFDD, 0x20}},
                {{hFFDF, 2}, {hFFDD, 0}, {hFFDB, 0x0D}, {hFFE2, 0x48}}),
            run("player looking at it: hiding", {{hFFDF, 1}, {sA22B, 0xFF}, {hFFE2, 0x48}},
                {{hFFDF, 0}, {hFFDB, 0x0E}, {hFFD1, 0x50}, {hFFE2, 0x48}}),
            run("player level with it: hiding", {{hFFDF, 2}, {sA22B, 1}, {RIG_WORD | sAF30, 0x0150}},
                {{hFFDF, 0}, {hFFDB, 0x0E}}),
            run("following to +X: a pixel across, the flyer's approach down",
                {{hFFDF, 1}, {sA22B, 1}, {hFFE8, 8}, {hFFE9, 8}, {RIG_WORD | sAF32, 0x0200}},
                {{hFFDF, 1}, {hFFD1, 0x51}, {hFFE8, 9}, {hFFD4, 0x81}, {hFFE9, 9}}),
            run("the count to +X stops at 0x10", {{hFFDF, 1}, {sA22B, 1}, {hFFE8, 8}, {hFFE9, 0x10}},
                {{hFFD1, 0x51}, {hFFE9, 0x10}, {hFFE8, 7}, {hFFD4, 0x7F}}),
            run("following to -X, the flyer's approach up", {{hFFDF, 2}, {sA22B, 0xFF}, {RIG_WORD | sAF30, 0x0100},
                                                            {hFFE8, 8}, {hFFE9, 8}, {hFFEC, 5}},
                {{hFFDF, 2}, {hFFD1, 0x4F}, {hFFE9, 7}, {hFFE8, 7}, {hFFD4, 0x7F}, {hFFEC, 5}}),
            run("the count to -X stops at 0", {{hFFDF, 2}, {sA22B, 0xFF}, {RIG_WORD | sAF30, 0x0100}, {hFFE9, 0}},
                {{hFFD1, 0x4F}, {hFFE9, 0}}),
            run("state 1 keeps its way while side and facing agree",
                {{hFFDF, 1}, {sA22B, 0xFF}, {RIG_WORD | sAF30, 0x0100}, {hFFE9, 8}},
                {{hFFDF, 1}, {hFFD1, 0x51}, {hFFE9, 9}}),
        });
}

// ---- the shaking faller ---------------------------------------------------------------------------

constexpr u16 kFaller = 0x55B2;

// State 0 hangs until the player is within 0x38 pixels on either side, 1 shakes for a count of
// 0x10, and 2 falls without looking at the ground. The near test uses the low byte of the
// distance: 0x0119 is 0x37 away from X 0x0150 and sets it off, 0x0188 is 0x38 away and does not,
// and 0x0250 is 0x100 away, which reads as 0.
TEST(ShakingFaller, ShakeAndFall)
{
    // hFFE9 alternates the shake, 0 giving +3 and 1 giving -3. The run that brings hFFEC to zero
    // makes no shake, so a count of 0x10 gives 15: starting from 0 they end on a +3, with hFFE9 at
    // 1, and the fall begins 3 pixels to +X. The fall adds twice kProfile at hFFE0, without the
    // crusher's extra pixel, and the index stays at 0x15 once there, so the speed holds steady.
    // Both falling rows have solid ground, which must not stop it.
    rig_run_cases(
        middle_cart(),
        {
            at("0x38 away: hanging", kFaller, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0188}},
               {{hFFDF, 0}, {hFFE2, 0x48}}),
            at("0x37 away: shaking, a rumble", kFaller, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0119}, {sA470, 0}},
               {{hFFDF, 1}, {hFFEC, 0x10}, {sA470, 0x15}, {hFFE2, 0x48}}),
            at("0x100 away reads as near", kFaller, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0250}}, {{hFFDF, 1}}),
            at("the first shake: +3", kFaller, {{hFFDF, 1}, {hFFEC, 0x10}, {hFFE9, 0}},
               {{hFFDF, 1}, {hFFEC, 0x0F}, {hFFE9, 1}, {hFFD1, 0x53}}),
            at("then -3", kFaller, {{hFFDF, 1}, {hFFEC, 0x0F}, {hFFE9, 1}}, {{hFFE9, 0}, {hFFD1, 0x4D}, {hFFDF, 1}}),
            at("the 0x10th run: falling, no move", kFaller, {{hFFDF, 1}, {hFFEC, 1}, {hFFE9, 1}, {hFFE0, 0}},
               {{hFFDF, 2}, {hFFE9, 1}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 0}}),
            at("falling at twice the curve", kFaller, {{hFFDF, 2}, {hFFE0, 0}, {hFFD4, 0x40}},
               {{hFFE0, 1}, {hFFD4, (u16)(0x40 + 2 * kProfile[0])}}, ground(true)),
            at("through the ground", kFaller, {{hFFDF, 2}, {hFFE0, 0x15}},
               {{hFFE0, 0x15}, {hFFD4, (u16)(0x80 + 2 * kProfile[0x15])}}),
        });
}

} // namespace
