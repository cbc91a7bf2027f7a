// The routines the boss parts share: countdown test, removal, the speed ramps read from the
// tables the test supplies, part creation (also past the table), the 8-bit steps, facing, side
// and distance tests; and the animation routines: rhythms, XOR toggles, wobbles, cycles, runs and
// the one-time reload of the last boss's parts.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

// Each test loads registers and memory, runs one bank 2 routine from its address and compares what
// is left. The ramp tables hold 0x25 steps each: the up table fills 0x71A3 to 0x71C7, just before
// the entry 0x71C8, and the down table fills 0x71FF to 0x7223, just before the creation routine at
// 0x7224. A longer table would run over the address of a routine under test.
constexpr u16 kRampUp = 0x71A3, kRampDown = 0x71FF;
// The up steps run from 0x10 to 0x34 and the down steps from 0x60 to 0x84. No value occurs twice,
// so a read from the wrong table or one index off shows in B.
u8 up_step(int i) { return (u8)(0x10 + i); }
u8 down_step(int i) { return (u8)(0x60 + i); }

class BossPartRoutines : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        std::vector<u8> up, down;
        // The bound is inclusive because the longest ramps end on index 0x24 itself.
        for (int i = 0; i <= 0x24; i++)
            up.push_back(up_step(i)), down.push_back(down_step(i));
        rig_table(&cart, 2, kRampUp, up);
        rig_table(&cart, 2, kRampDown, down);
        // Signed shape steps, read at the new phase: going from 0 to 1 adds entry 1 (+1), wrapping
        // from 3 to 0 adds entry 0 (0xFE, or -2). The entries add up to 0, so a full round
        // restores the shape.
        rig_table(&cart, 2, 0x7356, {0xFE, 0x01, 0xFF, 0x02});
        rig_table(&cart, 2, 0x7388, {0xFF, 0x02, 0xFE, 0x01});
        // Five entries for the phases 0 to 4, again adding up to 0. Entry 3 is 0, so the step to
        // phase 3 turns the part without changing its shape.
        rig_table(&cart, 2, 0x73B4, {0xFF, 0x01, 0x01, 0x00, 0xFF});
    }
};

TEST_F(BossPartRoutines, CountdownAndRemoval)
{
    // The fields that removal clears start nonzero and sAF3E starts at 0, so a routine that did
    // nothing would fail every removal case.
    std::vector<RigVal> record = {kBank02, {hFFD0, 0x12}, {hFFD5, 0x14}, {hFFDF, 3}, {hFFEF, 0x99}, {sAF3E, 0}};
    auto with = [&](std::initializer_list<RigVal> more) {
        std::vector<RigVal> v = record;
        v.insert(v.end(), more);
        return v;
    };
    const std::vector<RigVal> cleared = {{hFFD0, 0}, {hFFD5, 0}, {hFFDF, 0}, {hFFEF, 0}, {sAF3E, 1}};
    auto plus = [&](std::initializer_list<RigVal> more) {
        std::vector<RigVal> v = cleared;
        v.insert(v.end(), more);
        return v;
    };
    // The countdown test leaves the OR of the word's two bytes in A, so Z is set only when both
    // are 0: 0x0100 gives 1 and 0x0080 gives 0x80. The entry 0x7157 also lowers sAFC1, without a
    // floor: 0 becomes 0xFF. The entry 0x715B leaves the count alone.
    rig_run_cases(cart, {
        {"countdown out", 0x714E, {kBank02, {RIG_WORD | sA266, 0}}, {{RIG_A, 0}, {RIG_FZ, 1}}},
        {"countdown 0x0100", 0x714E, {kBank02, {RIG_WORD | sA266, 0x0100}}, {{RIG_A, 1}, {RIG_FZ, 0}}},
        {"countdown 0x0080", 0x714E, {kBank02, {RIG_WORD | sA266, 0x0080}}, {{RIG_A, 0x80}, {RIG_FZ, 0}}},
        {"removal", 0x715B, with({{sAFC1, 2}}), plus({{sAFC1, 2}})},
        {"removal with the count", 0x7157, with({{sAFC1, 2}}), plus({{sAFC1, 1}})},
        {"removal with the count at 0", 0x7157, with({{sAFC1, 0}}), plus({{sAFC1, 0xFF}})},
    });
}

TEST_F(BossPartRoutines, TableByteAtTheStepIndex)
{
    // The index is widened into DE and added to HL, which is left on the byte that was read:
    // 0x71A3 + 3 = 0x71A6, with 0x13 in B.
    rig_run_cases(cart, {
        {"index 3", 0x716B, {kBank02, {hFFE0, 3}, {RIG_HL, kRampUp}},
         {{RIG_B, up_step(3)}, {RIG_HL, kRampUp + 3}, {RIG_D, 0}, {RIG_E, 3}}},
    });
}

TEST_F(BossPartRoutines, SpeedRamps)
{
    // `end` is the highest index a ramp reaches, where it then stays; `up` picks the table its
    // steps come from.
    struct Ramp {
        u16 entry;
        u8 end;
        bool up;
    } ramps[] = {{0x7177, 0x24, true}, {0x717B, 0x1B, true},  {0x717F, 0x18, true},  {0x7183, 0x0C, true},
                 {0x7187, 0x0F, true}, {0x718F, 0x15, true},  {0x71C8, 0x24, false}, {0x71CF, 0x1B, false},
                 {0x71D6, 0x15, false}, {0x71E4, 0x0C, false}, {0x71EB, 0x0F, false}};
    std::vector<RigCase> cases;
    for (const Ramp& r : ramps) {
        // The ramp down of end index C reads its last C + 1 steps (from 0x7223 - C).
        auto step = [&](int i) { return r.up ? up_step(i) : down_step(0x24 - r.end + i); };
        // The start, the step that reaches the end index, and the end index itself. For end 0x0C
        // that is 0, 0x0B and 0x0C; the ramp down of that length reads down_step(0x18) at index 0
        // and down_step(0x24) at its end.
        for (u8 index : {(u8)0, (u8)(r.end - 1), r.end}) {
            // At the end index the last step is still delivered in B but hFFE0 no longer advances,
            // so the speed holds.
            bool last = index == r.end;
            cases.push_back({"step", r.entry, {kBank02, {hFFE0, index}},
                             {{RIG_B, step(index)}, {RIG_C, r.end}, {hFFE0, (u8)(last ? index : index + 1)}}});
        }
    }
    rig_run_cases(cart, cases);
}

TEST_F(BossPartRoutines, CreatingAPart)
{
    // sAFC1 is the index of the last slot in use, so the new part goes into slot `count` + 1. The
    // bytes sAF36, sAF37 and sAF38 land in the slot's bytes 5, 11 and 13, and hFFD6 to hFFDA are
    // copied into its bytes 6 to 10.
    auto creator = [](u8 count) {
        return std::vector<RigVal>{kBank02, {sAFC1, count}, {sAF36, 0x0D}, {sAF37, 0x0E}, {sAF38, 0x20},
                                   {hFFD6, 0xA1}, {hFFD7, 0xA2}, {hFFD8, 0xA3}, {hFFD9, 0xA4}, {hFFDA, 0xA5}};
    };
    // The paint runs on past the table so that a write beyond slot 15 can be seen as well. It
    // stops before sAF30, which keeps the inputs at sAF36 to sAF38 out of it.
    auto filled = [](GBContext* m) {
        for (u16 a = slot_base(0); a < sAF30; a++)
            rig_poke(m, a, 0xEE);
    };
    // The slot's bytes 5-11 and 13; the others around them stay as they were.
    auto created_in = [](u16 base) {
        // `base` is captured by value because the returned check runs after this call has ended.
        return [base](GBContext* m) {
            EXPECT_EQ(get_bytes(m, base, 16), (std::vector<u8>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x0D, 0xA1, 0xA2, 0xA3,
                                                              0xA4, 0xA5, 0x0E, 0xEE, 0x20, 0xEE, 0xEE}));
        };
    };
    // The three parameters are zeroed even when no slot is left and no part is made.
    const std::vector<RigVal> cleared = {{sAF36, 0}, {sAF37, 0}, {sAF38, 0}};
    auto plus = [&](std::initializer_list<RigVal> more) {
        std::vector<RigVal> v = cleared;
        v.insert(v.end(), more);
        return v;
    };
    rig_run_cases(cart, {
        {"after slot 1", 0x7224, creator(1), plus({{sAFC1, 2}}), 0, filled, created_in(slot_base(2))},
        {"after slot 0", 0x7224, creator(0), plus({{sAFC1, 1}}), 0, filled, created_in(slot_base(1))},
        {"into slot 15", 0x7224, creator(14), plus({{sAFC1, 15}}), 0, filled, created_in(slot_base(15))},
        // The creator stays where it is, whatever B holds.
        {"slot 16 would be next: nothing", 0x7224, [&] {
             std::vector<RigVal> v = creator(15);
             // With B at 5, a step by B would turn the creator's X of 0xA5 into 0xA0 or 0xAA.
             v.push_back({RIG_B, 5});
             return v;
         }(),
         plus({{sAFC1, 15}, {sAF25, 0xEE}, {hFFDA, 0xA5}, {hFFD9, 0xA4}}), 0, filled},
        // A count already past the table writes where slot 17 would be, into the variables.
        {"count 0x10: past the table", 0x7224, creator(0x10), plus({{sAFC1, 0x11}}), 0, filled,
         created_in(0xAF20)},
    });
}

TEST_F(BossPartRoutines, StepsFacingAndSideTests)
{
    // The steps are plain 8-bit sums: 5 - 6 gives 0xFF. Facing replaces the whole attribute byte,
    // so 0x41 becomes 0x20, and a player at the same place counts as to the right. The side tests
    // compare unsigned. The distance negates a difference with bit 7 set, so it is right up to
    // 0x80 only: 0xA0 - 0x10 = 0x90 comes out as 0x70.
    rig_run_cases(cart, {
        {"left, wrapping", 0x7264, {kBank02, {hFFDA, 5}, {RIG_B, 6}}, {{hFFDA, 0xFF}}},
        {"right, wrapping", 0x726A, {kBank02, {hFFDA, 0xFF}, {RIG_B, 2}}, {{hFFDA, 1}, {RIG_B, 2}}},
        {"up", 0x7270, {kBank02, {hFFD9, 0x08}, {RIG_B, 0x10}}, {{hFFD9, 0xF8}}},
        {"down", 0x7276, {kBank02, {hFFD9, 0x80}, {RIG_B, 0x10}}, {{hFFD9, 0x90}, {hFFDA, 0}}},
        {"face: player at the part", 0x727C, {kBank02, {sA23C, 0x50}, {hFFDA, 0x50}, {hFFDD, 0x41}},
         {{hFFDF, 2}, {hFFDD, 0x20}, {sAF2C, 1}}},
        {"face: player to the left", 0x727C, {kBank02, {sA23C, 0x4F}, {hFFDA, 0x50}, {hFFDD, 0x61}},
         {{hFFDF, 1}, {hFFDD, 0x00}, {sAF2C, 0xFF}}},
        {"side in X: unsigned", 0x7296, {kBank02, {sA23C, 0x10}, {hFFDA, 0x90}}, {{sAF2C, 0xFF}}},
        {"side in X: beyond", 0x7296, {kBank02, {sA23C, 0x90}, {hFFDA, 0x10}}, {{sAF2C, 1}}},
        {"side in Y: equal", 0x72C2, {kBank02, {sA23B, 0x60}, {hFFD9, 0x60}}, {{sAF2C, 1}}},
        {"side in Y: above", 0x72C2, {kBank02, {sA23B, 0x5F}, {hFFD9, 0x60}}, {{sAF2C, 0xFF}}},
        {"distance right", 0x72DB, {kBank02, {sA23C, 0x50}, {hFFDA, 0x40}}, {{RIG_A, 0x10}}},
        {"distance left", 0x72DB, {kBank02, {sA23C, 0x40}, {hFFDA, 0x50}}, {{RIG_A, 0x10}}},
        {"distance 0x80", 0x72DB, {kBank02, {sA23C, 0x10}, {hFFDA, 0x90}}, {{RIG_A, 0x80}}},
        {"distance 0x90 reads as 0x70", 0x72DB, {kBank02, {sA23C, 0xA0}, {hFFDA, 0x10}}, {{RIG_A, 0x70}}},
    });
}

// ---- animation ----------------------------------------------------------------------------------

TEST_F(BossPartRoutines, RhythmsOfTheToggles)
{
    // `every` has to be a power of two, since the test uses `every` - 1 as a mask on hFFF0. `bits`
    // is the XOR mask for the byte at `at`.
    struct Toggle {
        u16 entry;
        u8 every;
        u16 at;
        u8 bits;
    } toggles[] = {{0x72E8, 16, hFFDB, 0x01}, {0x72EF, 8, hFFDB, 0x01},  {0x72F6, 2, hFFDB, 0x01},
                   {0x72FD, 4, hFFDB, 0x01},  {0x7309, 4, hFFDB, 0x06},  {0x7315, 8, hFFDB, 0x0B},
                   {0x732D, 8, hFFDB, 0x31},  {0x73F4, 4, hFFDD, 0x20},  {0x73FB, 32, hFFDD, 0x20},
                   {0x7402, 16, hFFDD, 0x20}, {0x740E, 4, hFFDE, 0x08}};
    std::vector<RigCase> cases;
    for (const Toggle& t : toggles) {
        // A pass of the rhythm acts, the pass half a rhythm on does not; a pass of every rhythm
        // (0x60) acts once. The other two bytes stay as they are.
        for (u8 counter : {(u8)(t.every * 3), (u8)(t.every / 2), (u8)0x60}) {
            // With a rhythm of 8 the counters are 0x18, 4 and 0x60: the first and the last have
            // their low three bits clear and act, 4 does not.
            bool acts = (counter & (t.every - 1)) == 0;
            std::vector<RigVal> want = {{hFFDB, 0x40}, {hFFDD, 0x40}, {hFFDE, 0x40}};
            // Only the toggle's own byte may change, for example 0x40 ^ 0x0B = 0x4B for the entry
            // 0x7315.
            for (RigVal& w : want)
                if (w.at == t.at)
                    w.value = (u8)(acts ? 0x40 ^ t.bits : 0x40);
            cases.push_back({"toggle", t.entry, {kBank02, {hFFF0, counter}, {hFFDB, 0x40}, {hFFDD, 0x40}, {hFFDE, 0x40}},
                             want});
        }
    }
    rig_run_cases(cart, cases);
}

TEST_F(BossPartRoutines, WobblesCyclesAndRuns)
{
    // The counter defaults to 0, a multiple of every rhythm, so a case acts unless it names
    // another counter.
    auto at = [](u8 phase, u8 shape, u8 attr, u8 counter = 0) {
        return std::vector<RigVal>{kBank02, {hFFF0, counter}, {hFFEA, phase}, {hFFDB, shape}, {hFFDD, attr}};
    };
    // Each routine raises the phase first and then picks the shape's step by the new phase. The
    // runs need no table: the shape goes up by 1 with the phase and falls back by 3 or 7 on the
    // wrap, so 0x47 returns to 0x40. The cycle's step to phase 6 leaves the shape unchecked,
    // because entry 6 lies beyond the five bytes placed.
    rig_run_cases(cart, {
        {"wobble phase 0 to 1", 0x7339, at(0, 0x40, 0), {{hFFEA, 1}, {hFFDB, 0x41}}},
        {"wobble phase 3 to 0", 0x7339, at(3, 0x42, 0), {{hFFEA, 0}, {hFFDB, 0x40}}},
        {"wobble waits for its pass", 0x7339, at(0, 0x40, 0, 2), {{hFFEA, 0}, {hFFDB, 0x40}}},
        {"mirrored wobble wraps: bit 5 cleared, entry of the attribute byte 0", 0x735A, at(3, 0x41, 0x20),
         {{hFFEA, 0}, {hFFDD, 0x00}, {hFFDB, 0x40}}},
        {"mirrored wobble wraps with attribute 0x21: entry 1", 0x735A, at(3, 0x41, 0x21),
         {{hFFEA, 0}, {hFFDD, 0x01}, {hFFDB, 0x43}}},
        {"mirrored wobble to phase 3: mirrored", 0x735A, at(2, 0x42, 0x00, 0x0C),
         {{hFFEA, 3}, {hFFDD, 0x20}, {hFFDB, 0x43}}},
        {"mirrored wobble to phase 1", 0x735A, at(0, 0x40, 0x00), {{hFFEA, 1}, {hFFDD, 0}, {hFFDB, 0x42}}},
        {"cycle to phase 3: turns, adds 0", 0x738C, at(2, 0x41, 0x20), {{hFFEA, 3}, {hFFDD, 0}, {hFFDB, 0x41}}},
        {"cycle wraps: turns, adds -1", 0x738C, at(4, 0x41, 0x00), {{hFFEA, 0}, {hFFDD, 0x20}, {hFFDB, 0x40}}},
        {"cycle to phase 1", 0x738C, at(0, 0x40, 0x00), {{hFFEA, 1}, {hFFDD, 0}, {hFFDB, 0x41}}},
        // Only the phases 3 and 5 turn: a phase of 0xFF steps on to 0 without turning.
        {"cycle from phase 0xFF to 0: no turn", 0x738C, at(0xFF, 0x41, 0x20), {{hFFEA, 0}, {hFFDD, 0x20}, {hFFDB, 0x40}}},
        {"cycle from phase 5 to 6: no turn", 0x738C, at(5, 0x41, 0x20), {{hFFEA, 6}, {hFFDD, 0x20}}},
        {"cycle waits on odd passes", 0x738C, at(0, 0x40, 0x00, 3), {{hFFEA, 0}, {hFFDB, 0x40}}},
        {"run of 4 every 2", 0x73B9, at(2, 0x42, 0, 2), {{hFFEA, 3}, {hFFDB, 0x43}}},
        {"run of 4 every 2 waits on odd passes", 0x73B9, at(2, 0x42, 0, 3), {{hFFEA, 2}, {hFFDB, 0x42}}},
        {"run of 4 every 2 wraps", 0x73B9, at(3, 0x43, 0, 6), {{hFFEA, 0}, {hFFDB, 0x40}}},
        {"run of 4 every 4 waits", 0x73C0, at(1, 0x41, 0, 2), {{hFFEA, 1}, {hFFDB, 0x41}}},
        {"run of 4 every 4", 0x73C0, at(3, 0x43, 0, 4), {{hFFEA, 0}, {hFFDB, 0x40}}},
        {"run of 8", 0x73D7, at(6, 0x46, 0, 4), {{hFFEA, 7}, {hFFDB, 0x47}}},
        {"run of 8 waits", 0x73D7, at(6, 0x46, 0, 2), {{hFFEA, 6}, {hFFDB, 0x46}}},
        {"run of 8 wraps", 0x73D7, at(7, 0x47, 0), {{hFFEA, 0}, {hFFDB, 0x40}}},
    });
}

TEST_F(BossPartRoutines, ReloadOfTheLastBossPartsOnce)
{
    // Start records of boss 7: slot 0's at 0x4EC0, slot 1's at 0x4EE0.
    std::vector<u8> ptrs0(18, 0), ptrs1(18, 0);
    // The pointers are stored low byte first, two bytes per boss, so boss 7 has its pointer at
    // offset 14.
    ptrs0[14] = 0xC0, ptrs0[15] = 0x4E, ptrs1[14] = 0xE0, ptrs1[15] = 0x4E;
    rig_table(&cart, 2, 0x4E9A, ptrs0);
    rig_table(&cart, 2, 0x4EAC, ptrs1);
    // The two records have no value in common. Their 18 bytes go to the slots from byte 5 on, so
    // the last ones, 0x41 and 0x61, are expected at 0xAD16 and 0xAD36.
    std::vector<u8> r0, r1;
    for (int i = 0; i < 18; i++)
        r0.push_back((u8)(0x30 + i)), r1.push_back((u8)(0x50 + i));
    rig_table(&cart, 2, 0x4EC0, r0);
    rig_table(&cart, 2, 0x4EE0, r1);
    auto part = [](u8 counter, u8 done) {
        return std::vector<RigVal>{kBank02, {hFFF0, counter}, {hFFF5, done}, {hFFDB, 0x60}, {sAFC0, 7},
                                   {sAFC1, 0}, {sAFC5, 2}, {sAFCA, 0x63}};
    };
    // Only hFFF5 at exactly 1 prevents the loading; 0 and 2 both let it happen and leave 1. The
    // toggle with 0x1F (0x60 to 0x7F) comes on multiples of 8 either way, while counter 4 does
    // neither.
    rig_run_cases(cart, {
        {"first time", 0x7321, part(0x08, 0),
         {{sAFC1, 1}, {sAFC5, 6}, {sAFCA, 0x52}, {hFFF5, 1}, {hFFDB, 0x7F}, {sAD05, 0x30}, {0xAD16, 0x41},
          {sAD25, 0x50}, {0xAD36, 0x61}}},
        {"done already: only the toggle", 0x7321, part(0x18, 1),
         {{sAFC1, 0}, {sAFC5, 2}, {sAFCA, 0x63}, {hFFF5, 1}, {hFFDB, 0x7F}, {sAD05, 0}}},
        {"hFFF5 2: reloads", 0x7321, part(0x00, 2), {{sAFC1, 1}, {hFFF5, 1}, {hFFDB, 0x7F}}},
        {"not its pass", 0x7321, part(0x04, 0), {{sAFC1, 0}, {hFFF5, 0}, {hFFDB, 0x60}}},
    });
}

} // namespace
