// Where the player is (the side tests, facing, the distance in X), the lookups in a caller's
// step table, and the ten speed curves over the profile.
#include "tests/game/bank16/object_rig.h"

namespace {

// Checks how an object relates to the player and how far it moves in a step, by calling each
// routine on preset cells and comparing memory and registers. The side tests compare a 16-bit
// player position at sAF30 or sAF32 with the object's position in the record, and the facing
// routines turn the same comparison into a state in hFFDF. The step lookups and the speed curves
// both deliver their byte in B, the first from a caller's table at HL, the second from the profile
// with hFFE0 as a running index. Callers depend on the registers left behind, so the rows check
// those too.
constexpr u16 kSideX = 0x73E0, kSideY = 0x741A, kFace = 0x73C6, kFaceY = 0x7407, kDistance = 0x74B4;
constexpr u16 kStepE8 = 0x733A, kStepE9 = 0x733E;

// The side is 1 when the player's value is greater, 0xFF when it is smaller and 0 when equal, and
// BC is left with the object's position. On equality A is not 0 but the player's low byte, 0x50
// for 0x0150, so only sAF2C tells the three cases apart reliably.
TEST(Direction, SideTests)
{
    // sAF2C starts at 0x77, a value the routine does not produce, so that even a result of 0 has
    // to be written.
    auto x = [](const char* name, u16 ref, u16 obj, u8 side, u8 a) {
        return RigCase{
            name,
            kSideX,
            in_bank16({{RIG_WORD | sAF30, ref}, {hFFD0, (u16)(obj >> 8)}, {hFFD1, (u16)(obj & 0xFF)}, {sAF2C, 0x77}}),
            {{sAF2C, side}, {RIG_A, a}, {RIG_BC, obj}}};
    };
    auto y = [](const char* name, u16 ref, u16 obj, u8 side, u8 a) {
        return RigCase{
            name,
            kSideY,
            in_bank16({{RIG_WORD | sAF32, ref}, {hFFD3, (u16)(obj >> 8)}, {hFFD4, (u16)(obj & 0xFF)}, {sAF2C, 0x77}}),
            {{sAF2C, side}, {RIG_A, a}, {RIG_BC, obj}}};
    };
    rig_run_cases(object_cart(), {
                                     x("X: the player greater", 0x0151, 0x0150, 1, 1),
                                     x("X: the player smaller", 0x014F, 0x0150, 0xFF, 0xFF),
                                     x("X: equal; A is the player's low byte", 0x0150, 0x0150, 0, 0x50),
                                     x("X: the high bytes decide alone", 0x0100, 0x00FF, 1, 1),
                                     x("X: unsigned", 0xFF00, 0x0100, 1, 1),
                                     x("X: smaller in the high byte", 0x00FF, 0x0100, 0xFF, 0xFF),
                                     y("Y: the player lower", 0x0200, 0x01F0, 1, 1),
                                     y("Y: the player higher", 0x01EF, 0x01F0, 0xFF, 0xFF),
                                     y("Y: level", 0x01F0, 0x01F0, 0, 0xF0),
                                 });
}

// In X the routine replaces hFFDD, so the 0x40 put there is gone afterwards; in Y it keeps hFFDD,
// here 0x60. Being level counts as the lower side, state 1. The row at 0x0101 matters because A
// alone would read there like "greater".
TEST(Direction, Facing)
{
    auto face = [](const char* name, u16 ref, u8 state, u8 facing, u16 obj = 0x0150) {
        return RigCase{name,
                       kFace,
                       in_bank16({{RIG_WORD | sAF30, ref},
                                  {hFFD0, (u16)(obj >> 8)},
                                  {hFFD1, (u16)(obj & 0xFF)},
                                  {hFFDD, 0x40},
                                  {hFFDF, 7}}),
                       {{hFFDF, state}, {hFFDD, facing}, {RIG_BC, obj}}};
    };
    auto face_y = [](const char* name, u16 ref, u8 state) {
        return RigCase{name,
                       kFaceY,
                       in_bank16({{RIG_WORD | sAF32, ref}, {hFFD3, 0x01}, {hFFD4, 0x50}, {hFFDD, 0x60}, {hFFDF, 7}}),
                       {{hFFDF, state}, {hFFDD, 0x60}}};
    };
    rig_run_cases(object_cart(),
                  {
                      face("the player to +X: state 2 facing +X, the other bits gone", 0x0151, 2, 0x20),
                      face("the player to -X: state 1", 0x014F, 1, 0x00),
                      face("level: state 1", 0x0150, 1, 0x00),
                      face("level at a low byte of 1 (the side test leaves A = 1 there)", 0x0101, 1, 0x00, 0x0101),
                      face_y("the player below: state 2, facing kept", 0x0151, 2),
                      face_y("above: state 1", 0x014F, 1),
                      face_y("level: state 1", 0x0150, 1),
                  });
}

// Only the low bytes are subtracted and the result is made positive: 0x10 less 0x20 is 0xF0, which
// becomes 0x10. The object's high byte 0x07 differs from the player's in every row, so using it
// would change the results. HL is left at hFFD1.
TEST(Direction, DistanceInX)
{
    auto row = [](const char* name, u16 ref, u8 obj_low, u8 distance) {
        return RigCase{name,
                       kDistance,
                       in_bank16({{RIG_WORD | sAF30, ref}, {hFFD0, 0x07}, {hFFD1, obj_low}}),
                       {{RIG_A, distance}, {RIG_HL, hFFD1}}};
    };
    rig_run_cases(object_cart(), {
                                     row("0x10 against 0x90", 0x0010, 0x90, 0x80),
                                     row("0x10 against 0x20", 0x0010, 0x20, 0x10),
                                     row("0x20 against 0x10", 0x0020, 0x10, 0x10),
                                     row("the high bytes are not looked at", 0x0320, 0x10, 0x10),
                                     row("0x7F", 0x0090, 0x11, 0x7F),
                                     row("beyond 127 pixels it reads as near", 0x0010, 0x8F, 0x7F),
                                 });
}

// The two entries differ only in the cell they take the index from, and the rows keep the cells
// unequal so that a mix-up fails. The index is added to the whole of HL: 0xA010 plus 0xFF gives
// 0xA10F, with the carry going into the high byte.
TEST(Direction, StepTables)
{
    RigCart cart = object_cart();
    auto row = [](const char* name, u16 entry, u8 e8, u8 e9, u16 at, u8 index) {
        return RigCase{name,
                       entry,
                       in_bank16({{hFFE8, e8}, {hFFE9, e9}, {RIG_HL, 0xA010}, {(u16)(0xA010 + index), 0x5A}}),
                       {{RIG_B, 0x5A}, {RIG_HL, at}, {RIG_D, 0}, {RIG_E, index}, {RIG_A, index}}};
    };
    rig_run_cases(cart, {
                            row("at hFFE8", kStepE8, 3, 9, 0xA013, 3),
                            row("at hFFE9", kStepE9, 3, 9, 0xA019, 9),
                            row("index 0xFF reaches beyond the page", kStepE9, 0, 0xFF, 0xA10F, 0xFF),
                        });
}

// Each curve: its last index C and its first byte; B = the byte at the index, the index moves on
// until it equals C, where it stays and Z is set.
TEST(Direction, SpeedCurves)
{
    RigCart cart = object_cart();
    // Every byte of the profile is replaced by a different value, so the value in B tells which
    // address was read. The 44 bytes run from 0x7488 to 0x74B3, which is just what the curves
    // need.
    std::vector<u8> distinct(44);
    for (int i = 0; i < 44; i++)
        distinct[i] = (u8)(0x40 + i);
    rig_table(&cart, kObjectBank, kProfileAt, distinct);
    // The curves that start at 0x7488 share their beginning and differ in length. The other five
    // share their end: first byte plus last index is 0x74B3 for each, as in 0x74A1 + 0x12.
    const struct {
        u16 entry;
        u8 last;
        u16 first;
    } curves[] = {
        {0x7441, 0x08, 0x7488}, {0x7445, 0x0C, 0x7488}, {0x7449, 0x0F, 0x7488}, {0x744D, 0x12, 0x7488},
        {0x7451, 0x15, 0x7488}, {0x7465, 0x08, 0x74AB}, {0x746C, 0x0C, 0x74A7}, {0x7473, 0x12, 0x74A1},
        {0x747A, 0x15, 0x749E}, {0x7481, 0x0F, 0x74A4},
    };
    std::vector<RigCase> cases;
    for (const auto& c : curves) {
        // For the curve at 0x7473 the first byte is 0x40 + 0x19 = 0x59 and the last, at index
        // 0x12, is 0x6B, the end of the table.
        auto byte = [&](u8 i) { return (u16)(0x40 + (c.first - kProfileAt) + i); };
        cases.push_back({"the first step",
                         c.entry,
                         in_bank16({{hFFE0, 0}}),
                         {{RIG_B, byte(0)}, {RIG_C, c.last}, {hFFE0, 1}, {RIG_FZ, 0}, {RIG_HL, hFFE0}}});
        // The index arrives at its last value here, but Z stays clear: it reports that the step
        // just handed out was the last one, not that the next will be.
        cases.push_back({"the step before the last",
                         c.entry,
                         in_bank16({{hFFE0, (u16)(c.last - 1)}}),
                         {{RIG_B, byte(c.last - 1)}, {hFFE0, c.last}, {RIG_FZ, 0}}});
        cases.push_back({"the last step: Z set, the index stays",
                         c.entry,
                         in_bank16({{hFFE0, c.last}}),
                         {{RIG_B, byte(c.last)}, {hFFE0, c.last}, {RIG_FZ, 1}}});
    }
    rig_run_cases(cart, cases);
}

// Nine calls of the curve with C = 8 from index 0 hand out 16:7488-7490, the ninth with Z set;
// later calls hand out 16:7490 again. Started above its last index a curve counts on, wrapping.
TEST(Direction, ACurveCalledOnAndOn)
{
    RigCart cart = object_cart();
    std::vector<u8> distinct(44);
    for (int i = 0; i < 44; i++)
        distinct[i] = (u8)(0x40 + i);
    rig_table(&cart, kObjectBank, kProfileAt, distinct);
    std::vector<u8> steps, zs;
    // No preparation is passed, so the first call has to find index 0. Both vectors are emptied at
    // the start of the body, so a repeated run does not add to the steps of an earlier one.
    GBContext* ctx = object_sequence(cart, nullptr, [&](GBContext* m, RigMode mode) {
        steps.clear();
        zs.clear();
        // Eleven calls are the nine steps of the curve and two more, which show that the end
        // repeats with Z set.
        for (int i = 0; i < 11; i++) {
            object_call(m, 0x7441, mode);
            steps.push_back(m->b);
            zs.push_back(m->f_z);
        }
        // The stop is a test for equality with 8, not for 8 or more, so from 0xFE the index goes
        // on to 0xFF and then to 0x00. A caller has to reset hFFE0 before it changes to a shorter
        // curve.
        rig_poke(m, hFFE0, 0xFE);
        object_call(m, 0x7441, mode);
        EXPECT_EQ(rig_peek(m, hFFE0), 0xFF);
        object_call(m, 0x7441, mode);
        EXPECT_EQ(rig_peek(m, hFFE0), 0x00) << "wrapped";
    });
    EXPECT_EQ(steps, (std::vector<u8>{0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x48, 0x48}));
    EXPECT_EQ(zs, (std::vector<u8>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
    rig_destroy(ctx);
}

} // namespace
