// The straight-line movers: the collapsing platform's last states, the blinking drifters, the
// shuttle platform, the rectangle patroller and the bobbing shell.
#include "tests/game/bank16/last_kinds.h"

namespace {

// Builds one table row for rig_run_cases: the routine at `entry` runs on the record that
// kind_object makes out of `set`, over flat terrain, and `expect` holds the values wanted
// afterwards. What `set` leaves out comes from that record, so many rows rely on a low X byte
// (hFFD1) of 0x50 and a low Y byte (hFFD4) of 0x80 that they never set. `check` adds assertions a
// value list cannot hold, such as a range of addresses.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, [](GBContext* m) { object_flat_terrain(m, 8); }, check};
}

// Passed as the `check` of the removal cases and called directly at the end of the sequence test.
// The range includes both ends, so 32 bytes must be zero, among them the state (hFFDF), the frame
// (hFFDB) and the list pointer (hFFD6/hFFD7).
void record_cleared(GBContext* m)
{
    for (u16 a = hFFD0; a <= hFFEF; a++)
        EXPECT_EQ(rig_peek(m, a), 0) << std::hex << a;
}

// ---- the collapsing platform's end ----------------------------------------------------------------

constexpr u16 kCrumble = 0x6CB4, kCrumbleVariant = 0x6CCF;

// hFFD6/hFFD7 hold the address of the entry's flag, high byte first, so 0xAB and 0x08 point at
// 0xAB08. The flag starts at 2 and sAF41 at 5, which lets the removal cases see both change: the
// flag to 0 and the count down by one to 4.
TEST(CollapsingPlatform, CrumblesAndGoes)
{
    // A platform of the level list (entry flag at 0xAB08), active.
    const std::vector<RigVal> listed = {{hFFD6, 0xAB},  {hFFD7, 0x08}, {hFFD8, 2},
                                        {0xAB08, 0x02}, {sAF41, 5},    {sA478, 0}};
    // Puts the shared list values in front of a case's own. `set` is taken by value, so each case
    // gets its own copy and `listed` stays as it is for the next one.
    auto with = [&](std::vector<RigVal> set) {
        set.insert(set.begin(), listed.begin(), listed.end());
        return set;
    };
    // hFFF0 is the run counter, and a frame step needs its low three bits clear: 0, 8 and 0x10
    // step, 4 and 0x0F do not. The sound and the removal are decided on the frame after the step,
    // so a case starts one frame below the one it is about: 0xCD steps to 0xCE and sounds. The
    // variant is also tried at 0xCE and 0xD0 to show that it has its own limits.
    rig_run_cases(
        last_cart(),
        {
            at("only every 8th run", kCrumble, with({{hFFF0, 4}, {hFFDB, 0xCD}}), {{hFFDB, 0xCD}, {sA478, 0}}),
            at("the frame onwards", kCrumble, with({{hFFF0, 8}, {hFFDB, 0xCC}}),
               {{hFFDB, 0xCD}, {sA478, 0}, {hFFD8, 2}}),
            at("frame 0xCE: the crumbling sound", kCrumble, with({{hFFF0, 0}, {hFFDB, 0xCD}}),
               {{hFFDB, 0xCE}, {sA478, 1}}),
            at("frame 0xCF: no sound again", kCrumble, with({{hFFF0, 0}, {hFFDB, 0xCE}}), {{hFFDB, 0xCF}, {sA478, 0}}),
            at("frame 0xD0: removed, its list entry free again", kCrumble, with({{hFFF0, 0}, {hFFDB, 0xCF}}),
               {{sAF3E, 2}, {0xAB08, 0x00}, {sAF41, 4}}, record_cleared),
            at("the variant: 0xE2 sounds", kCrumbleVariant, with({{hFFF0, 0x10}, {hFFDB, 0xE1}}),
               {{hFFDB, 0xE2}, {sA478, 1}}),
            at("the variant: not at 0xCE", kCrumbleVariant, with({{hFFF0, 0x10}, {hFFDB, 0xCD}}),
               {{hFFDB, 0xCE}, {sA478, 0}}),
            at("the variant: not removed at 0xD0", kCrumbleVariant, with({{hFFF0, 0x10}, {hFFDB, 0xCF}}),
               {{hFFDB, 0xD0}, {hFFD8, 2}}),
            at("the variant: removed at 0xE4", kCrumbleVariant, with({{hFFF0, 0x10}, {hFFDB, 0xE3}, {hFFE7, 0x08}}),
               {{sAF3E, 2}, {sAF41, 4}}, record_cleared),
            at("the variant only every 8th run", kCrumbleVariant, with({{hFFF0, 0x0F}, {hFFDB, 0xE1}}),
               {{hFFDB, 0xE1}, {sA478, 0}}),
        });
}

// From a few frames before the end, runs counted up from 1: the frame moves on only on every 8th
// run, the sound comes once, in the run that reaches the sound frame, and the platform goes 8 runs
// after its frame reached the one before the last.
TEST(CollapsingPlatform, EveryEighthRunToTheEnd)
{
    // Both kinds start two steps before their sound frame and four before their last, so one set
    // of run numbers fits both. A new row must keep these distances or the expectations after the
    // loop no longer hold.
    const struct {
        u16 entry;
        u8 first, sound, last;
    } kinds[] = {{kCrumble, 0xCC, 0xCE, 0xD0}, {kCrumbleVariant, 0xE0, 0xE2, 0xE4}};
    for (const auto& k : kinds) {
        GBContext* ctx = object_sequence(
            last_cart(),
            [&](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFD6, 0xAB}, {hFFD7, 0x08}, {hFFD8, 2}, {0xAB08, 0x02},
                                                    {sAF41, 5}, {sAF3E, 0}, {hFFDF, 2}, {hFFDB, k.first}}))
                    rig_set(m, v);
            },
            [&](GBContext* m, RigMode mode) {
                // -1 means "not seen yet". The loop stops at 64 runs, twice what is needed, so a
                // platform that never goes fails the expectations below instead of hanging the
                // test.
                int sound_run = -1, before_last_run = -1, gone_run = -1;
                for (int run = 1; run <= 64 && gone_run < 0; run++) {
                    rig_poke(m, hFFF0, (u8)run);
                    // Cleared before each run, so that a request found afterwards was made by this
                    // run and not left over from an earlier one.
                    rig_poke(m, sA478, 0);
                    const u8 before = rig_peek(m, hFFDB);
                    object_call(m, k.entry, mode);
                    // Removal has to be looked for before the frame is read: it zeroes the record,
                    // hFFDB with it, and the frame comparison below would then fail on the very
                    // run that ends the platform.
                    if (rig_peek(m, sAF3E) == 2) {
                        gone_run = run;
                        break;
                    }
                    const u8 after = rig_peek(m, hFFDB);
                    // The comparison counts as 0 or 1, so the frame must grow by one on runs 8, 16
                    // and 24 and stay put on the others.
                    EXPECT_EQ(after, (u8)(before + (run % 8 == 0))) << "run " << run;
                    if (rig_peek(m, sA478) != 0) {
                        EXPECT_EQ(sound_run, -1) << "run " << run;
                        EXPECT_EQ(rig_peek(m, sA478), 1);
                        EXPECT_EQ(after, k.sound);
                        sound_run = run;
                    }
                    // The frame stays at last - 1 for eight runs. Without the test for a change,
                    // this would note the last of them, 31, and not the run that got there, 24.
                    if (after != before && after == k.last - 1)
                        before_last_run = run;
                }
                // For the first kind: 0xCC becomes 0xCD on run 8, 0xCE with the sound on run 16,
                // 0xCF on run 24, and run 32 reaches 0xD0 and removes it. The variant goes from
                // 0xE0 to 0xE4 on the same runs.
                EXPECT_EQ(sound_run, 16);
                EXPECT_EQ(before_last_run, 24);
                EXPECT_EQ(gone_run, 32);
                record_cleared(m);
                EXPECT_EQ(rig_peek(m, 0xAB08), 0x00);
                EXPECT_EQ(rig_peek(m, sAF41), 4);
            });
        // The context comes back from object_sequence still alive, and the test has to release it,
        // once for each kind.
        rig_destroy(ctx);
    }
}

// ---- the blinking drifters ------------------------------------------------------------------------

constexpr u16 kLeftDrifter = 0x6CE4, kRightDrifter = 0x6D2D;

// The list entry a drifter goes back to: X 0x0123, flag 2, Y 0x0045, at 0xAB06.
std::vector<RigVal> drifter(std::vector<RigVal> more)
{
    // X and Y lie in the entry high byte first, on either side of the flag at 0xAB08. The record's
    // pointer names the flag and not the start of the entry, so X is found below it and Y above
    // it.
    std::vector<RigVal> set = {{hFFD5, 0x21}, {hFFD6, 0xAB}, {hFFD7, 0x08}, {hFFD8, 2},    {sAB06, 0x01},
                               {sAB07, 0x23}, {0xAB08, 0x02}, {0xAB09, 0x00}, {0xAB0A, 0x45}};
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// The state in hFFDF goes from 0 (set-up) to 2 (waiting) to 1 (flying), not in counting order. A
// drifter that has left the screen is put back to state 0, so its next run sets it up and the wait
// begins again.
TEST(BlinkingDrifters, States)
{
    // What a return must leave: the position bytes copied from the list entry made by drifter(),
    // hFFD8 down from 2 to 1, and state 0. Both directions share it because the return does not
    // depend on the way flown.
    const std::vector<RigVal> back = {{hFFD0, 0x01}, {hFFD1, 0x23}, {hFFD3, 0x00},
                                      {hFFD4, 0x45}, {hFFD8, 1},    {hFFDF, 0}};
    // The two kinds turn back at different screen columns, so each is tried on both sides of its
    // own limit: 0xAF and 0xB0 for -X, 0xB7 and 0xB8 for +X. These cases use run count 1, which
    // keeps the animation out of them. The frame cases use 4, 8 and 0x0C against 2 and 6, which
    // tells "every 4th" from "every even" and "every 8th".
    rig_run_cases(
        last_cart(),
        {
            at("-X: set-up, the wait of 0x20, facing left alone", kLeftDrifter, {{hFFDF, 0}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFEC, 0x20}, {hFFDE, 0x10}, {hFFDD, 0}, {hFFE2, 0}}),
            at("+X: set-up, mirrored", kRightDrifter, {{hFFDF, 0}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFEC, 0x20}, {hFFDE, 0x10}, {hFFDD, 0x20}}),
            at("waiting: drawn when the count has bits 1-2 clear", kLeftDrifter,
               {{hFFDF, 2}, {hFFEC, 0x19}, {sAF3E, 0}},
               {{hFFDF, 2}, {hFFEC, 0x18}, {sAF3E, 0}}),
            at("waiting: hidden otherwise, and still", kRightDrifter, {{hFFDF, 2}, {hFFEC, 0x1C}, {sAF3E, 0}},
               {{hFFDF, 2}, {hFFEC, 0x1B}, {sAF3E, 1}, {hFFD1, 0x50}}),
            at("the wait's end: launched, harmful, the launch sound", kRightDrifter,
               {{hFFDF, 2}, {hFFEC, 1}, {sAF3E, 0}, {sA478, 0}},
               {{hFFDF, 1}, {hFFEC, 0}, {hFFE2, 0x50}, {sA478, 6}, {sAF3E, 0}, {hFFD1, 0x50}}),
            at("-X: two pixels", kLeftDrifter, drifter({{hFFDF, 1}, {hFFDA, 0xAF}, {hFFF0, 1}}),
               {{hFFDF, 1}, {hFFD1, 0x4E}, {hFFD8, 2}}),
            at("-X: screen X 0xB0 or more, back to the list entry", kLeftDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0xB0}, {hFFF0, 1}}), back),
            at("+X: two pixels, still at screen X 0xB7", kRightDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0xB7}, {hFFF0, 1}}),
               {{hFFDF, 1}, {hFFD1, 0x52}, {hFFD8, 2}}),
            at("+X: 0xB8, back to the list entry", kRightDrifter, drifter({{hFFDF, 1}, {hFFDA, 0xB8}, {hFFF0, 1}}),
               back),
            at("flying: the frames move on every 4th run", kLeftDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0x50}, {hFFF0, 4}, {hFFDB, 0x40}, {hFFEA, 0}}), {{hFFEA, 1}}),
            at("-X flying: not on the other even runs", kLeftDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0x50}, {hFFF0, 2}, {hFFDB, 0x40}, {hFFEA, 0}}),
               {{hFFEA, 0}, {hFFDB, 0x40}, {hFFD1, 0x4E}}),
            at("+X flying: the frames move on every 4th run", kRightDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0x50}, {hFFF0, 8}, {hFFDB, 0x40}, {hFFEA, 0}}),
               {{hFFEA, 1}, {hFFDB, 0x41}, {hFFD1, 0x52}}),
            at("-X flying: the third frame steps back to the first", kLeftDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0x50}, {hFFF0, 0x0C}, {hFFDB, 0x42}, {hFFEA, 2}}),
               {{hFFEA, 0}, {hFFDB, 0x40}}),
            at("+X flying: the third frame steps back to the first", kRightDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0x50}, {hFFF0, 0x0C}, {hFFDB, 0x42}, {hFFEA, 2}}),
               {{hFFEA, 0}, {hFFDB, 0x40}}),
            at("+X flying: not on the other even runs", kRightDrifter,
               drifter({{hFFDF, 1}, {hFFDA, 0x50}, {hFFF0, 6}, {hFFDB, 0x40}, {hFFEA, 0}}),
               {{hFFEA, 0}, {hFFDB, 0x40}, {hFFD1, 0x52}}),
        });
}

// The wait: 0x20 runs, drawn in 2 of every 8, then the launch in the last.
TEST(BlinkingDrifters, BlinksTwoInEightThenLaunches)
{
    // The first call of the sequence only does the set-up, which loads the count with 0x20. The
    // 0x20 calls counted afterwards are therefore exactly the wait, and the last of them launches.
    for (u16 kind : {kLeftDrifter, kRightDrifter}) {
        GBContext* ctx = object_sequence(
            last_cart(),
            [](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFDF, 0}}))
                    rig_set(m, v);
            },
            [kind](GBContext* m, RigMode mode) {
                object_call(m, kind, mode);
                int drawn = 0;
                for (int run = 1; run <= 0x20; run++) {
                    EXPECT_EQ(rig_peek(m, hFFDF), 2) << "run " << run;
                    // A hidden run writes 1 here and a drawn one leaves 0, so the flag has to be
                    // cleared each time. Otherwise the first hidden run would make all later ones
                    // look hidden.
                    rig_poke(m, sAF3E, 0);
                    object_call(m, kind, mode);
                    drawn += rig_peek(m, sAF3E) == 0;
                }
                // 0x20 runs hold four groups of eight with two drawn in each, which gives 8. The
                // launching run is one of them, as it leaves the flag at 0.
                EXPECT_EQ(drawn, 8);
                EXPECT_EQ(rig_peek(m, hFFDF), 1);
                EXPECT_EQ(rig_peek(m, hFFE2), 0x50);
            });
        rig_destroy(ctx);
    }
}

// ---- the shuttle platform -------------------------------------------------------------------------

constexpr u16 kShuttle = 0x6D4D;

// States 2 and 4 travel to +X and -X; 3 and 1 are the pauses after them, so the cycle is 2, 3, 4,
// 1. hFFE9 holds the pixels left in the leg, hFFE8 the full leg of 0x50 and hFFEC the pause. hFFE0
// alternates the step: found at 1 it gives one pixel and becomes 0, found at 0 it gives two and
// becomes 1, an average of a pixel and a half a run.
TEST(ShuttlePlatform, States)
{
    // The player's X in hFFC2 is compared as a word, and some starts are chosen so that a step
    // crosses a byte: 0x01FF + 2 is 0x0201 and 0x0200 - 2 is 0x01FE, which an addition to the low
    // byte alone would get wrong. The mode flag is tried with 0x01 and 0xFE, so only its bit 0 may
    // halve the speed. Where a step from kFourSteps is added to frame 0x43, the (u8) cast keeps
    // the expected sum within the one byte of hFFDB.
    rig_run_cases(
        last_cart(),
        {
            at("set-up: to +X, half a leg, the first step one pixel; no pause counted", kShuttle, {{hFFDF, 0}, {hFFEC, 5}},
               {{hFFDF, 2}, {hFFE2, 0x20}, {hFFE9, 0x28}, {hFFE8, 0x50}, {hFFDE, 0x10}, {hFFE0, 1}, {hFFEC, 5},
                {hFFD1, 0x50}}),
            at("+X: one pixel, the player on it carried as far", kShuttle,
               {{hFFDF, 2}, {hFFE0, 1}, {hFFE9, 0x28}, {hFFF0, 1}, {hFFE7, 0x08}, {RIG_WORD | hFFC2, 0x01F0}},
               {{hFFE0, 0}, {hFFD1, 0x51}, {hFFE9, 0x27}, {RIG_WORD | hFFC2, 0x01F1}}),
            at("+X: two pixels", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 1}, {hFFE7, 0x08}, {RIG_WORD | hFFC2, 0x01FF}},
               {{hFFE0, 1}, {hFFD1, 0x52}, {hFFE9, 0x26}, {RIG_WORD | hFFC2, 0x0201}}),
            at("nobody on it: the player stays", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 1}, {hFFE7, 0}, {RIG_WORD | hFFC2, 0x01FF}},
               {{hFFD1, 0x52}, {RIG_WORD | hFFC2, 0x01FF}}),
            at("-X: two pixels, the player with it", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 1}, {hFFE7, 0x08}, {RIG_WORD | hFFC2, 0x0200}},
               {{hFFDF, 4}, {hFFE0, 1}, {hFFD1, 0x4E}, {hFFE9, 0x4E}, {RIG_WORD | hFFC2, 0x01FE}}),
            at("+X leg's end: pause 0x30 in state 3", kShuttle, {{hFFDF, 2}, {hFFE0, 1}, {hFFE9, 1}, {hFFF0, 1}},
               {{hFFDF, 3}, {hFFEC, 0x30}, {hFFE9, 0}, {hFFD1, 0x51}}),
            at("-X leg's end: pause in state 1", kShuttle, {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 2}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFEC, 0x30}, {hFFE9, 0}, {hFFD1, 0x4E}}),
            at("pausing", kShuttle, {{hFFDF, 3}, {hFFEC, 0x30}, {hFFE8, 0x50}, {hFFE0, 1}},
               {{hFFDF, 3}, {hFFEC, 0x2F}, {hFFE0, 1}, {hFFD1, 0x50}}),
            at("state 3's pause ends: -X, a full leg, two pixels first", kShuttle,
               {{hFFDF, 3}, {hFFEC, 1}, {hFFE8, 0x50}, {hFFE0, 1}},
               {{hFFDF, 4}, {hFFE9, 0x50}, {hFFE0, 0}, {hFFD1, 0x50}}),
            at("state 1's pause ends: +X", kShuttle, {{hFFDF, 1}, {hFFEC, 1}, {hFFE8, 0x50}, {hFFE0, 1}},
               {{hFFDF, 2}, {hFFE9, 0x50}, {hFFE0, 0}}),
            at("on the file-select screen: no move on odd runs", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 3}, {sA2E4, 0x01}},
               {{hFFE0, 0}, {hFFD1, 0x50}, {hFFE9, 0x28}}),
            at("on the file-select screen: moves on even runs, the frames step", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 4}, {sA2E4, 0x01}, {hFFDB, 0x40}, {hFFEA, 0}},
               {{hFFE0, 1}, {hFFD1, 0x52}, {hFFE9, 0x26}, {hFFEA, 1}, {hFFDB, (u16)(0x40 + kFourSteps[1])}}),
            at("other bits of the mode flag do not slow it", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 3}, {sA2E4, 0xFE}}, {{hFFD1, 0x52}}),
            at("+X: the frames kept on the other even runs", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 2}, {hFFDB, 0x40}, {hFFEA, 0}},
               {{hFFD1, 0x52}, {hFFEA, 0}, {hFFDB, 0x40}}),
            at("-X: the frames step on every 4th run", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 8}, {hFFDB, 0x40}, {hFFEA, 0}},
               {{hFFD1, 0x4E}, {hFFEA, 1}, {hFFDB, (u16)(0x40 + kFourSteps[1])}}),
            at("+X: on to the fourth frame", kShuttle,
               {{hFFDF, 2}, {hFFE0, 0}, {hFFE9, 0x28}, {hFFF0, 4}, {hFFDB, 0x43}, {hFFEA, 2}},
               {{hFFEA, 3}, {hFFDB, (u8)(0x43 + kFourSteps[3])}}),
            at("-X: the fourth frame steps back to the first", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 4}, {hFFDB, 0x43}, {hFFEA, 3}},
               {{hFFEA, 0}, {hFFDB, (u8)(0x43 + kFourSteps[0])}}),
            at("-X: the frames kept on the other even runs", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 6}, {hFFDB, 0x40}, {hFFEA, 0}},
               {{hFFD1, 0x4E}, {hFFEA, 0}, {hFFDB, 0x40}}),
            at("-X on the file-select screen: no move on odd runs", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 5}, {sA2E4, 0x01}},
               {{hFFDF, 4}, {hFFE0, 0}, {hFFD1, 0x50}, {hFFE9, 0x50}}),
            at("-X on the file-select screen: moves on even runs", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 2}, {sA2E4, 0x01}},
               {{hFFE0, 1}, {hFFD1, 0x4E}, {hFFE9, 0x4E}}),
            at("-X: other bits of the mode flag do not slow it", kShuttle,
               {{hFFDF, 4}, {hFFE0, 0}, {hFFE9, 0x50}, {hFFF0, 3}, {sA2E4, 0xFE}}, {{hFFD1, 0x4E}, {hFFE9, 0x4E}}),
        });
}

// From its set-up the platform goes 40 pixels to +X in 27 steps, pauses 48 runs, goes 80 to -X in
// 53 steps, pauses, and comes back: between 40 pixels either side of its start. On the
// file-select screen the legs take twice as many runs; a player on it goes as far.
TEST(ShuttlePlatform, SwingsAroundItsStart)
{
    // The same journey with the mode flag's bit 0 clear and set. Distances and pauses must come
    // out the same; only the number of runs in a travelling leg differs.
    for (u8 mode_flag : {0, 1}) {
        GBContext* ctx = object_sequence(
            last_cart(),
            [=](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFDF, 0}, {sA2E4, mode_flag}, {hFFE7, 0x08}, {sA200, 0x40}}))
                    rig_set(m, v);
                rig_poke16(m, hFFC2, 0x0180);
            },
            [=](GBContext* m, RigMode mode) {
                const int slow = mode_flag ? 2 : 1;
                u8 frame = 0;
                // Every run must go through here, since the file-select speed depends on whether
                // hFFF0 is even. The counter is a byte and wraps from 255 to 0, which disturbs
                // neither the even runs nor the every-4th-run frames.
                auto run = [&] {
                    rig_poke(m, hFFF0, frame++);
                    object_call(m, kShuttle, mode);
                };
                // Runs until the state leaves `state`; the count of runs.
                auto until = [&](u8 state) {
                    int runs = 0;
                    // The state is read before each run, so the run that changes it is counted
                    // too. The limit of 400 is well above the longest leg, about 106 runs, and
                    // ends the loop if the platform gets stuck.
                    while (rig_peek(m, hFFDF) == state && runs < 400) {
                        run();
                        runs++;
                    }
                    return runs;
                };
                // This run is the set-up, which does not move the platform, so the X read next is
                // the middle of the swing.
                run();
                const u16 start = object_x(m);
                const int first = until(2);
                EXPECT_EQ(object_x(m), start + 40);
                EXPECT_EQ(rig_peek16(m, hFFC2), 0x0180 + 40) << "the player carried";
                // The half leg starts with a single pixel: 13 pairs of 1 + 2 make 39 pixels in 26
                // steps, and a 27th step of one pixel makes 40. At full speed the tolerance is 0
                // and the count exact; on the file-select screen it is 1, because a leg may begin
                // on either an odd or an even run.
                EXPECT_NEAR(first, 27 * slow, slow - 1);
                EXPECT_EQ(until(3), 48);
                EXPECT_EQ(object_x(m), start + 40);
                const int second = until(4);
                EXPECT_EQ(object_x(m), start - 40);
                EXPECT_EQ(rig_peek16(m, hFFC2), 0x0180 - 40);
                // The end of a pause sets hFFE0 to 0, so a full leg starts with two pixels: 26
                // pairs of 2 + 1 make 78 in 52 steps, and the 53rd adds the last two. Starting
                // with one pixel would bring it to 79 and then to 81, past the end of the leg.
                EXPECT_NEAR(second, 53 * slow, slow - 1);
                EXPECT_EQ(until(1), 48);
                // The way back is a full leg of 80 and not the half leg of the start, so it ends
                // on the same side as the first one, 40 pixels to +X.
                until(2);
                EXPECT_EQ(object_x(m), start + 40);
                EXPECT_EQ(rig_peek(m, hFFDF), 3);
            });
        rig_destroy(ctx);
    }
}

// ---- the rectangle patroller ----------------------------------------------------------------------

constexpr u16 kPatroller = 0x70D5;

// States 1 to 4 are the sides: -X, +X, down and up. hFFE0 keeps the direction of the round from
// the set-up on, and at a corner it picks the next state together with the present one. hFFE9
// counts the pixels left on the side and is reloaded from hFFE8.
TEST(RectanglePatroller, SetUpAndSides)
{
    // One row for each pair of side and direction. hFFDD starts at 0x55, a value no corner writes,
    // so 0x55 in `facing` means the corner must leave the byte alone. That works in play because
    // leaving the +X side clears it: only that side has 0x20, and a -X side that follows finds it
    // 0 already.
    struct Corner {
        const char* name;
        u8 state, sense;                 // sense: hFFE0, 1 counter-clockwise, 2 clockwise
        u8 next, frame, facing;          // facing: hFFDD after the corner
    } corners[] = {
        {"-X, counter-clockwise: down", 1, 1, 3, 0x78, 0x55},
        {"-X, clockwise: up", 1, 2, 4, 0x76, 0x55},
        {"+X, counter-clockwise: up, facing -X", 2, 1, 4, 0x76, 0x00},
        {"+X, clockwise: down, facing -X", 2, 2, 3, 0x78, 0x00},
        {"down, counter-clockwise: +X, facing it", 3, 1, 2, 0x74, 0x20},
        {"down, clockwise: -X", 3, 2, 1, 0x74, 0x55},
        {"up, counter-clockwise: -X", 4, 1, 1, 0x74, 0x55},
        {"up, clockwise: +X, facing it", 4, 2, 2, 0x74, 0x20},
    };
    // The set-up compares the player's X in sAF30 with its own. With the object at 0x0150, a
    // player at 0x0100 and one at exactly 0x0150 both give counter-clockwise, so only a player
    // truly further to +X starts it clockwise.
    std::vector<RigCase> cases = {
        at("set-up towards a player at +X: clockwise", kPatroller, {{hFFDF, 0}, {hFFF0, 1}},
           {{hFFDF, 2}, {hFFE0, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFE9, 0x18}, {hFFE8, 0x30}}),
        at("set-up towards a player at -X: counter-clockwise", kPatroller,
           {{hFFDF, 0}, {hFFF0, 1}, {RIG_WORD | sAF30, 0x0100}}, {{hFFDF, 1}, {hFFE0, 1}, {hFFDD, 0}}),
        at("a player level with it: counter-clockwise", kPatroller,
           {{hFFDF, 0}, {hFFF0, 1}, {RIG_WORD | sAF30, 0x0150}}, {{hFFDF, 1}, {hFFE0, 1}}),
        at("a side: a pixel a run, the frame toggled on even runs", kPatroller,
           {{hFFDF, 3}, {hFFE0, 2}, {hFFE9, 0x10}, {hFFF0, 2}, {hFFDB, 0x74}},
           {{hFFDF, 3}, {hFFD4, 0x81}, {hFFE9, 0x0F}, {hFFDB, 0x75}}),
        at("a side on an odd run: the frame kept", kPatroller,
           {{hFFDF, 1}, {hFFE0, 1}, {hFFE9, 0x10}, {hFFF0, 3}, {hFFDB, 0x74}},
           {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFE9, 0x0F}, {hFFDB, 0x74}}),
    };
    // at() is given a pointer into these strings, so they must neither die nor move while the
    // cases are in use. The reserve of 8 matches the eight corners and keeps push_back from
    // reallocating; another corner needs a larger reserve. Being static, the list outlives a run
    // of the test, hence the clear.
    static std::vector<std::string> names;
    names.clear();
    names.reserve(8);
    // The movement of one run, indexed by state; index 0 is the set-up and is not used by the
    // corners.
    const int dx[5] = {0, -1, 1, 0, 0}, dy[5] = {0, 0, 0, 1, -1};
    for (const Corner& c : corners) {
        names.push_back(std::string("the corner after ") + c.name);
        // With hFFE9 at 1 a single run does the side's last pixel and then turns. The expected
        // position therefore uses the old state's direction, not that of `next`: the -X side's
        // corner ends at X 0x4F even though the new side goes down or up.
        cases.push_back(at(names.back().c_str(), kPatroller,
                           {{hFFDF, c.state}, {hFFE0, c.sense}, {hFFE9, 1}, {hFFE8, 0x30}, {hFFF0, 1}, {hFFDD, 0x55}},
                           {{hFFDF, c.next},
                            {hFFE9, 0x30},
                            {hFFDB, c.frame},
                            {hFFDD, c.facing},
                            {hFFE0, c.sense},
                            {hFFD1, (u16)(0x50 + dx[c.state])},
                            {hFFD4, (u16)(0x80 + dy[c.state])}}));
    }
    rig_run_cases(last_cart(), cases);
}

// A whole round each way from the set-up: half the top side, then the corners of the square in
// its order, back on the top side at the first corner.
TEST(RectanglePatroller, GoesRoundTheSquare)
{
    // The set-up starts in the middle of the top side, so corners lie 0x18 to either side of the
    // start and 0x30 below it. The player's X, far to one side or the other, chooses the
    // direction. The two rows mirror each other in X and share their Y values.
    struct Sense {
        u16 player_x;
        u8 states[5];
        int x[5], y[5]; // where each state begins, from the start
    } senses[] = {
        {0x0300, {2, 3, 1, 4, 2}, {0, 0x18, 0x18, -0x18, -0x18}, {0, 0, 0x30, 0x30, 0}},
        {0x0100, {1, 3, 2, 4, 1}, {0, -0x18, -0x18, 0x18, 0x18}, {0, 0, 0x30, 0x30, 0}},
    };
    for (const Sense& s : senses) {
        GBContext* ctx = object_sequence(
            last_cart(),
            [&](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFDF, 0}, {RIG_WORD | sAF30, s.player_x}}))
                    rig_set(m, v);
            },
            [&](GBContext* m, RigMode mode) {
                // The set-up run changes the state but not the position, so the point read after
                // it is the origin for all offsets in the table.
                object_call(m, kPatroller, mode);
                const u16 x0 = object_x(m), y0 = object_y(m);
                for (int leg = 0; leg < 5; leg++) {
                    EXPECT_EQ(rig_peek(m, hFFDF), s.states[leg]) << "leg " << leg;
                    EXPECT_EQ(object_x(m), (u16)(x0 + s.x[leg])) << "leg " << leg;
                    EXPECT_EQ(object_y(m), (u16)(y0 + s.y[leg])) << "leg " << leg;
                    // The first side is only half as long. A corner is part of the last run of its
                    // side, so after exactly this many runs the next state must already be in
                    // place. hFFF0 is not advanced here, as it affects the frame and not the
                    // movement.
                    const int runs = leg == 0 ? 0x18 : 0x30;
                    for (int r = 0; r < runs; r++)
                        object_call(m, kPatroller, mode);
                }
                // The fifth leg is a whole top side, from the first row's -0x18 to +0x18 and the
                // reverse in the second. Either way the next side is down, which is why one
                // expected state serves both.
                EXPECT_EQ(object_x(m), (u16)(x0 + s.x[4] + (s.states[4] == 2 ? 0x30 : -0x30)));
                EXPECT_EQ(rig_peek(m, hFFDF), 3);
            });
        rig_destroy(ctx);
    }
}

// ---- the bobbing shell ----------------------------------------------------------------------------

constexpr u16 kShell = 0x71C8;

// State 1 bobs, 2 closes, and 3 covers both the shut wait and the opening. While bobbing, hFFE8
// counts the pixels left in the leg, hFFE9 keeps the leg's length for the reload and hFFEA counts
// the legs. hFFE0 is the direction, 0 up and 1 down; the end of the last leg does not flip it, so
// the next cycle goes up first again.
TEST(BobbingShell, States)
{
    // Several cases use a run count on which a frame could step, to show that it must not yet: the
    // run that ends the bobbing keeps 0x7A, and the one that takes the wait from 1 to 0 keeps
    // 0x7C. The last case is the opposite: the step to 0x7A does the set-up within the same run,
    // but no pixel of bobbing, so Y stays 0x80.
    rig_run_cases(
        last_cart(),
        {
            at("set-up: harmful, three legs of three", kShell, {{hFFDF, 0}, {hFFE0, 0}},
               {{hFFDF, 1}, {hFFE2, 0x4C}, {hFFE8, 3}, {hFFE9, 3}, {hFFEA, 3}}),
            at("up a pixel", kShell, {{hFFDF, 1}, {hFFE0, 0}, {hFFE8, 3}, {hFFE9, 3}, {hFFEA, 3}},
               {{hFFD4, 0x7F}, {hFFE8, 2}, {hFFE0, 0}}),
            at("down a pixel", kShell, {{hFFDF, 1}, {hFFE0, 1}, {hFFE8, 2}, {hFFE9, 3}, {hFFEA, 2}},
               {{hFFD4, 0x81}, {hFFE8, 1}, {hFFE0, 1}}),
            at("a leg's end: the other way, the leg again", kShell,
               {{hFFDF, 1}, {hFFE0, 0}, {hFFE8, 1}, {hFFE9, 3}, {hFFEA, 3}, {hFFE2, 0x4C}},
               {{hFFD4, 0x7F}, {hFFE8, 3}, {hFFE0, 1}, {hFFEA, 2}, {hFFDF, 1}, {hFFE2, 0x4C}}),
            at("the last leg's end: closing, harmless", kShell,
               {{hFFDF, 1}, {hFFE0, 0}, {hFFE8, 1}, {hFFE9, 3}, {hFFEA, 1}, {hFFE2, 0x4C}, {hFFF0, 4}, {hFFDB, 0x7A}},
               {{hFFD4, 0x7F}, {hFFE8, 0}, {hFFEA, 0}, {hFFE0, 0}, {hFFDF, 2}, {hFFE2, 0}, {hFFDB, 0x7A}}),
            at("closing: only every 4th run", kShell, {{hFFDF, 2}, {hFFF0, 5}, {hFFDB, 0x7A}}, {{hFFDB, 0x7A}}),
            at("closing: not on the other even runs", kShell, {{hFFDF, 2}, {hFFF0, 6}, {hFFDB, 0x7A}}, {{hFFDB, 0x7A}}),
            at("closing: on every 4th, not only every 8th", kShell, {{hFFDF, 2}, {hFFF0, 0x0C}, {hFFDB, 0x7A}},
               {{hFFDB, 0x7B}}),
            at("closing: a frame", kShell, {{hFFDF, 2}, {hFFF0, 4}, {hFFDB, 0x7A}}, {{hFFDB, 0x7B}, {hFFDF, 2}}),
            at("closed: the wait of 0x20", kShell, {{hFFDF, 2}, {hFFF0, 4}, {hFFDB, 0x7B}},
               {{hFFDB, 0x7C}, {hFFDF, 3}, {hFFEC, 0x20}}),
            at("shut: waiting, whatever the run", kShell, {{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x7C}, {hFFEC, 0x20}},
               {{hFFDB, 0x7C}, {hFFEC, 0x1F}}),
            at("opening: only every 4th run", kShell, {{hFFDF, 3}, {hFFF0, 6}, {hFFDB, 0x7C}, {hFFEC, 0}},
               {{hFFDB, 0x7C}, {hFFDF, 3}}),
            at("opening: a frame", kShell, {{hFFDF, 3}, {hFFF0, 8}, {hFFDB, 0x7C}, {hFFEC, 0}},
               {{hFFDB, 0x7B}, {hFFDF, 3}}),
            at("opening: not on odd runs", kShell, {{hFFDF, 3}, {hFFF0, 5}, {hFFDB, 0x7C}, {hFFEC, 0}},
               {{hFFDB, 0x7C}, {hFFDF, 3}}),
            at("opening: not on the other even runs", kShell, {{hFFDF, 3}, {hFFF0, 2}, {hFFDB, 0x7C}, {hFFEC, 0}},
               {{hFFDB, 0x7C}, {hFFDF, 3}}),
            at("opening: on every 4th, not only every 8th", kShell, {{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x7C}, {hFFEC, 0}},
               {{hFFDB, 0x7B}, {hFFDF, 3}}),
            at("shut: the wait's last run, no frame yet", kShell, {{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x7C}, {hFFEC, 1}},
               {{hFFDB, 0x7C}, {hFFEC, 0}, {hFFDF, 3}}),
            at("open: from the set-up again at once", kShell,
               {{hFFDF, 3}, {hFFF0, 8}, {hFFDB, 0x7B}, {hFFEC, 0}, {hFFE2, 0}, {hFFE0, 0}},
               {{hFFDB, 0x7A}, {hFFDF, 1}, {hFFE2, 0x4C}, {hFFE8, 3}, {hFFE9, 3}, {hFFEA, 3}, {hFFD4, 0x80}}),
        });
}

// Two whole cycles: nine runs of bobbing that end three pixels higher, closing, 0x20 runs shut,
// opening, and the same again from there.
TEST(BobbingShell, ClimbsThreePixelsACycle)
{
    // Two cycles are run because the second begins from what the first left behind and not from a
    // fresh record. A direction or leg count not restored would only show there.
    GBContext* ctx = object_sequence(
        last_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            for (const RigVal& v : kind_object({{hFFDF, 0}, {hFFDB, 0x7A}}))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            u8 frame = 0;
            auto run = [&] {
                rig_poke(m, hFFF0, frame++);
                object_call(m, kShell, mode);
            };
            // This set-up run is needed only once; later cycles are set up by the run that
            // finishes the opening, so the loop can expect state 1 right away.
            run();
            for (int cycle = 1; cycle <= 2; cycle++) {
                const u16 y0 = object_y(m);
                for (int r = 0; r < 9; r++) {
                    EXPECT_EQ(rig_peek(m, hFFDF), 1);
                    EXPECT_EQ(rig_peek(m, hFFE2), 0x4C);
                    run();
                }
                // Three legs of three pixels, up, down and up: -3 + 3 - 3 leaves Y three lower,
                // which is three pixels higher on the screen.
                EXPECT_EQ(object_y(m), (u16)(y0 - 3)) << "cycle " << cycle;
                EXPECT_EQ(rig_peek(m, hFFDF), 2);
                int runs = 0;
                // Passes through states 2 and 3 until the shell bobs again. The limit of 200 ends
                // the loop if it never reopens, and the frame check that follows is there to show
                // it did.
                while (rig_peek(m, hFFDF) != 1 && runs < 200) {
                    EXPECT_EQ(rig_peek(m, hFFE2), 0) << "harmless while closed";
                    run();
                    runs++;
                }
                EXPECT_EQ(rig_peek(m, hFFDB), 0x7A);
                // A lower limit, not the exact length. In the first cycle the closing starts after
                // count 9: 0x7B comes at 12, 0x7C at 16, the wait lasts from 17 to 48, then 0x7B
                // at 52 and 0x7A at 56. That makes 47 runs against the 40 asked for.
                EXPECT_GE(runs, 0x20 + 2 * 4);
            }
        });
    rig_destroy(ctx);
}

} // namespace
