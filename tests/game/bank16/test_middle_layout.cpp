// The layout of the kinds of 16:4F4C-5C03 and of the walkers, pacers, piston and zigzag flyer in
// the folded movers' routine: named entries, the call sites, return points and inner addresses
// that the kinds' descriptions name, the tables as cartridge data, the instructions whose
// operands other decodings start in, the jumps between routines, and the kind tables' slots.
#include "tests/game/bank16/middle_kinds.h"

namespace {

// Each row pairs a routine's name with its address in bank 16, and the name repeats that address
// in hex, so the two must be changed together. The rows are kept in ascending order. The last one,
// 0x6C5F, lies far from the rest but belongs here because its jump at 0x6C62 leads into 0x53FB.
const std::vector<RigEntry> kEntries = {
    {"func_16_4f4c", 0x4F4C}, {"func_16_4f69", 0x4F69}, {"func_16_4f8c", 0x4F8C}, {"func_16_4fb0", 0x4FB0},
    {"func_16_4fd1", 0x4FD1}, {"func_16_500b", 0x500B}, {"func_16_502d", 0x502D}, {"func_16_5032", 0x5032},
    {"func_16_5092", 0x5092}, {"func_16_50a8", 0x50A8}, {"func_16_50be", 0x50BE}, {"func_16_50d8", 0x50D8},
    {"func_16_50e9", 0x50E9}, {"func_16_5136", 0x5136}, {"func_16_51de", 0x51DE}, {"func_16_51f3", 0x51F3},
    {"func_16_51f9", 0x51F9}, {"func_16_521e", 0x521E}, {"func_16_5232", 0x5232}, {"func_16_523a", 0x523A},
    {"func_16_525f", 0x525F}, {"func_16_5270", 0x5270}, {"func_16_5298", 0x5298}, {"func_16_52bf", 0x52BF},
    {"func_16_52e6", 0x52E6}, {"func_16_530b", 0x530B}, {"func_16_5322", 0x5322}, {"func_16_534a", 0x534A},
    {"func_16_535c", 0x535C}, {"func_16_5369", 0x5369}, {"func_16_5376", 0x5376}, {"func_16_5394", 0x5394},
    {"func_16_53ae", 0x53AE}, {"func_16_53bc", 0x53BC}, {"func_16_53da", 0x53DA}, {"func_16_53f8", 0x53F8},
    {"func_16_53fb", 0x53FB}, {"func_16_541a", 0x541A}, {"func_16_5487", 0x5487}, {"func_16_54a4", 0x54A4},
    {"func_16_54c9", 0x54C9}, {"func_16_54fb", 0x54FB}, {"func_16_5512", 0x5512}, {"func_16_5534", 0x5534},
    {"func_16_5545", 0x5545}, {"func_16_55b2", 0x55B2}, {"func_16_55d7", 0x55D7}, {"func_16_55f5", 0x55F5},
    {"func_16_55fe", 0x55FE}, {"func_16_5621", 0x5621}, {"func_16_563e", 0x563E}, {"func_16_564d", 0x564D},
    {"func_16_566c", 0x566C}, {"func_16_568e", 0x568E}, {"func_16_56ba", 0x56BA}, {"func_16_56d9", 0x56D9},
    {"func_16_56ee", 0x56EE}, {"func_16_5716", 0x5716}, {"func_16_5728", 0x5728}, {"func_16_5774", 0x5774},
    {"func_16_5795", 0x5795}, {"func_16_57a9", 0x57A9}, {"func_16_57bd", 0x57BD}, {"func_16_57ee", 0x57EE},
    {"func_16_5806", 0x5806}, {"func_16_5827", 0x5827}, {"func_16_5843", 0x5843}, {"func_16_585c", 0x585C},
    {"func_16_5874", 0x5874}, {"func_16_5899", 0x5899}, {"func_16_58b5", 0x58B5}, {"func_16_58ce", 0x58CE},
    {"func_16_58df", 0x58DF}, {"func_16_58ea", 0x58EA}, {"func_16_58f5", 0x58F5}, {"func_16_5903", 0x5903},
    {"func_16_590e", 0x590E}, {"func_16_5919", 0x5919}, {"func_16_592a", 0x592A}, {"func_16_59a6", 0x59A6},
    {"func_16_59c4", 0x59C4}, {"func_16_59da", 0x59DA}, {"func_16_59ee", 0x59EE}, {"func_16_5a0f", 0x5A0F},
    {"func_16_5a5d", 0x5A5D}, {"func_16_5a6d", 0x5A6D}, {"func_16_5a7d", 0x5A7D}, {"func_16_5aad", 0x5AAD},
    {"func_16_5aca", 0x5ACA}, {"func_16_5ad1", 0x5AD1}, {"func_16_5b1f", 0x5B1F}, {"func_16_5b35", 0x5B35},
    {"func_16_5b54", 0x5B54}, {"func_16_5baf", 0x5BAF}, {"func_16_5bc5", 0x5BC5}, {"func_16_5bd1", 0x5BD1},
    {"func_16_5be1", 0x5BE1}, {"func_16_5be8", 0x5BE8}, {"func_16_5bf5", 0x5BF5}, {"func_16_5ce7", 0x5CE7},
    {"func_16_5d05", 0x5D05}, {"func_16_5d41", 0x5D41}, {"func_16_5d5a", 0x5D5A}, {"func_16_5d7a", 0x5D7A},
    {"func_16_5d8b", 0x5D8B}, {"func_16_5e06", 0x5E06}, {"func_16_5e2c", 0x5E2C}, {"func_16_5e4b", 0x5E4B},
    {"func_16_5e5b", 0x5E5B}, {"func_16_5e7a", 0x5E7A}, {"func_16_5ea0", 0x5EA0}, {"func_16_5eff", 0x5EFF},
    {"func_16_5f24", 0x5F24}, {"func_16_5f41", 0x5F41}, {"func_16_5f5e", 0x5F5E}, {"func_16_5f83", 0x5F83},
    {"func_16_5fa3", 0x5FA3}, {"func_16_6c5f", 0x6C5F},
};

// The dispatches (RST 0x28), call sites, return points and the inner addresses the descriptions
// name: shared steps, leg ends, internal targets, the restart of the looping flyer.
const std::vector<u16> kStarts = {
    0x4F5E, 0x4F80, 0x4FA5, 0x4FF3, 0x5003, 0x503B, 0x5079, 0x509A, 0x50B0, 0x51F0, 0x5215, 0x5224, 0x5249,
    0x528B, 0x52EE, 0x5320, 0x534F, 0x5353, 0x538D, 0x53A5, 0x53D7, 0x53ED, 0x53F3, 0x540E, 0x549F, 0x550D,
    0x555E, 0x5578, 0x557F, 0x5587, 0x559D, 0x55D2, 0x55F0, 0x561C, 0x566A, 0x5689, 0x56AB, 0x56D7, 0x56E7,
    0x573D, 0x5750, 0x577F, 0x5788, 0x57A0, 0x57B4, 0x57DD, 0x57FF, 0x59B5, 0x59E9, 0x59FF, 0x5A1D, 0x5A25,
    0x5AC5, 0x5AD6, 0x5B30, 0x5B73, 0x5BC0, 0x5BCA, 0x5BE3, 0x5BEA, 0x5D00, 0x5D0D, 0x5D22, 0x5D3A, 0x5D49,
    0x5D71, 0x5D82, 0x5D93, 0x5D9B, 0x5E27, 0x5E3A, 0x5E48, 0x5E71, 0x5E85, 0x5E8D, 0x5EAB, 0x5F1F, 0x5F3E,
    0x5F5B, 0x5F7E, 0x5F88, 0x5FA0, 0x6C62,
};

// Both ends of a stretch are inclusive, and each stretch stops one byte before an entry of
// kEntries: 0x4F5F-0x4F68 is ten bytes, room for five two-byte addresses, and 0x4F69 is the next
// routine. Most stretches directly follow a dispatch in kStarts, as this one follows 0x4F5E. The
// exceptions are 0x5125, 0x5938 and 0x5A8D, which have no listed address just before them. Moving
// a boundary by one byte would count code as data or data as code.
const std::vector<RigStretch> kData = {
    {0x4F5F, 0x4F68}, {0x507A, 0x5091}, {0x5125, 0x5135}, {0x51F1, 0x51F2}, {0x5216, 0x521D}, {0x528C, 0x5297},
    {0x5354, 0x535B}, {0x538E, 0x5393}, {0x53F4, 0x53F7}, {0x54A0, 0x54A3}, {0x550E, 0x5511}, {0x55D3, 0x55D6},
    {0x561D, 0x5620}, {0x568A, 0x568D}, {0x56E8, 0x56ED}, {0x57DE, 0x57ED}, {0x5938, 0x59A5}, {0x59B6, 0x59C3},
    {0x5A8D, 0x5AAC}, {0x5AC6, 0x5AC9}, {0x5B31, 0x5B34}, {0x5BC1, 0x5BC4}, {0x5BCB, 0x5BD0}, {0x5BE4, 0x5BE7},
    {0x5D01, 0x5D04}, {0x5D72, 0x5D79}, {0x5E28, 0x5E2B}, {0x5E72, 0x5E79}, {0x5F20, 0x5F23}, {0x5F7F, 0x5F82},
};

// Instructions whose operand holds the first byte of another decoding (never entered).
const struct {
    // start is where the real instruction begins and decoding is the address inside it, one byte
    // further on in every row. At 0x6C62, for example, the jump's opcode is followed by its
    // target, so 0x6C63 holds the target's low byte.
    u16 start, decoding;
} kOperands[] = {{0x4F80, 0x4F81}, {0x509A, 0x509B}, {0x50C7, 0x50C8}, {0x53A5, 0x53A6}, {0x53ED, 0x53EE},
                 {0x540E, 0x540F}, {0x5578, 0x5579}, {0x55F0, 0x55F1}, {0x57FF, 0x5800}, {0x59E9, 0x59EA},
                 {0x5BEA, 0x5BEB}, {0x6C62, 0x6C63}};

// The three lists are checked together first, then each operand address on its own. An address
// inside an instruction must lead back to that instruction's start; if it counted as a start
// itself, rig_code_at would not give d.start. A mismatch does not stop the loop, so one run
// reports every wrong row.
TEST(MiddleKindsLayout, Bank16)
{
    expect_kinds_layout(kEntries, kStarts, kData);
    for (const auto& d : kOperands)
        EXPECT_EQ(rig_code_at(kObjectBank, d.decoding), d.start)
            << std::hex << d.decoding << " lies inside " << d.start;
}

// The jumps from one routine into another: the swaps and turns at the tails, the variant's set-up,
// the changer's show, alternate kind 0x66's drop.
TEST(MiddleKindsLayout, JumpsBetweenRoutines)
{
    // Each row begins with the address of the jump and the routine it reaches. The last figure
    // agrees with the processor's clock counts for jumps that are taken: 16 for the three-byte
    // absolute JP and 12 for the two-byte relative JR. The addresses bear this out: 0x53D7 + 3 =
    // 0x53DA and 0x566A + 2 = 0x566C, both the next entries in kEntries. The targets 0x5D2D and
    // 0x5D33 are entries of the list in test_object_kinds_layout.cpp.
    rig_expect_jumps(middle_cart(), kObjectBank,
                     {
                         {0x534F, 0x5032, 1, 16},
                         {0x53D7, 0x5369, 1, 16},
                         {0x5E48, 0x5D33, 1, 16},
                         {0x5F3E, 0x5D33, 1, 16},
                         {0x5F5B, 0x5D33, 1, 16},
                         {0x5FA0, 0x5D2D, 1, 16},
                         {0x6C62, 0x53FB, 1, 16},
                         {0x566A, 0x563E, 1, 12},
                         {0x56D7, 0x56AB, 1, 12},
                     });
}

// The kind tables' slots that lead here (cartridge data, placed as the game holds them): the
// set-up run of each through the door 16:4000.
TEST(MiddleKindsLayout, TheKindTablesLeadHere)
{
    // The slots are written into this local cart, so they must be placed before the cases below
    // run on it.
    RigCart cart = middle_cart();
    // The flag chooses the table: true for the alternate one at 0x5C07, false for the first at
    // 0x4040. The dispatcher finds a slot at the table's address plus twice the kind, so alternate
    // kind 0x33 is read from 0x5C07 + 0x66 = 0x5C6D and kind 0x40 from 0x4040 + 0x80 = 0x40C0. The
    // same routine can stand in both tables: 0x5E06 serves alternate kind 0x07 and kind 0x5F.
    place_kind_slots(&cart, {{true, 0x33, 0x4F4C},
                             {true, 0x39, 0x51DE},
                             {true, 0x3A, 0x51F9},
                             {true, 0x05, 0x5CE7},
                             {true, 0x06, 0x5D5A},
                             {true, 0x07, 0x5E06},
                             {true, 0x0B, 0x5E5B},
                             {true, 0x5D, 0x5BAF},
                             {false, 0x40, 0x53DA},
                             {false, 0x43, 0x5487},
                             {false, 0x4E, 0x55B2},
                             {false, 0x54, 0x5774},
                             {false, 0x56, 0x59A6},
                             {false, 0x58, 0x5BC5},
                             {false, 0x59, 0x5BE1},
                             {false, 0x5F, 0x5E06}});
    // The flag and kind given to each run must match a slot placed above, and every slot there has
    // its run, so a new slot needs a new row here as well.
    auto run = kind_setup_case;
    // The set-up is recognised by the fields it leaves behind: mostly the state in hFFDF together
    // with the contact type in hFFE2 or another field of that kind. Kinds 0x40 and 0x4E are
    // expected to stay in state 0, so for them the contact type 0x48 is the value that tells a
    // finished set-up from an untouched state. The two rows for 0x5E06 check different fields,
    // hFFE8 in one and hFFE2 in the other, and so cover more of the same set-up between them.
    rig_run_cases(
        cart, {
                  run("alternate kind 0x33: the wall-hopping walker", true, 0x33, {{hFFDF, 2}, {hFFE2, 0x4D}}),
                  run("alternate kind 0x39: the left drifter", true, 0x39, {{hFFDF, 1}, {hFFE2, 0x4D}}),
                  run("alternate kind 0x3A: the vertical bobber", true, 0x3A, {{hFFDF, 1}, {hFFE2, 0x56}}),
                  run("alternate kind 0x05: the pausing pacer", true, 0x05, {{hFFDF, 2}, {hFFE2, 0x4C}, {hFFEC, 1}}),
                  run("alternate kind 0x06: the lunging walker", true, 0x06, {{hFFDF, 2}, {hFFE2, 0x48}}),
                  run("alternate kind 0x07: the vertical pausing pacer", true, 0x07, {{hFFDF, 1}, {hFFE8, 0x30}}),
                  run("alternate kind 0x0B: the rising walker", true, 0x0B, {{hFFDF, 2}, {hFFE9, 0x30}}),
                  run("alternate kind 0x5D: an animated ledge walker", true, 0x5D, {{hFFDF, 2}, {hFFE2, 0x4D}}),
                  run("kind 0x40: the ceiling crusher", false, 0x40, {{hFFDF, 0}, {hFFE2, 0x48}}),
                  run("kind 0x43: the hidden riser", false, 0x43, {{hFFDF, 1}, {hFFDC, 0x80}}),
                  run("kind 0x4E: the shaking faller", false, 0x4E, {{hFFDF, 0}, {hFFE2, 0x48}}),
                  run("kind 0x54: the wall-turning pacer", false, 0x54, {{hFFDF, 3}, {hFFE2, 0x4D}}),
                  run("kind 0x56: the looping flyer", false, 0x56, {{hFFDF, 5}, {hFFE2, 0x4D}}),
                  run("kind 0x58: an animated pausing pacer", false, 0x58, {{hFFDF, 2}, {hFFE2, 0x4E}}),
                  run("kind 0x59: the short-lived object", false, 0x59, {{hFFDF, 1}, {hFFEC, 0x20}}),
                  run("kind 0x5F: the vertical pausing pacer", false, 0x5F, {{hFFDF, 1}, {hFFE2, 0x4C}}),
              });
}

} // namespace
