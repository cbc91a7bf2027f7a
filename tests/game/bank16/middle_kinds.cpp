/*
 * Builds the cartridge that the tests of these object kinds run on and exports the step values
 * placed in it. middle_cart starts from kinds_cart, writes the kinds' state words into bank 16,
 * then flattens the constant arrays into byte tables at fixed addresses. Since the arrays are
 * exported as well, a test can work out its expectations from the same numbers, and changing a
 * value here changes both sides.
 */
#include "tests/game/bank16/middle_kinds.h"

const int8_t kSpotY[8] = {-0x10, -0x18, 0x00, 0x10, 0x18, 0x08, -0x08, -0x48};
const int8_t kSpotX[8] = {0x00, 0x18, 0x20, 0x50, -0x01, -0x10, -0x20, -0x18};
// Index 8 is the standstill, and entries equally far from it are opposite: index 2 gives -2, index
// 14 gives +2.
const int8_t kApproachSteps[17] = {-3, -3, -2, -2, -2, -1, -1, -1, 0, 1, 1, 1, 2, 2, 2, 3, 3};
// Each row holds 20 steps of 0 to 4 at indexes 1 to 20, between two 9s. No step inside a row is 9,
// so one read from either end stands out. Without the 9s the rows add up to 24, 21, 22, 24 and 28.
const u8 kEightSteps[5][22] = {
    {9, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 9},
    {9, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 9},
    {9, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 9},
    {9, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 9},
    {9, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 9},
};
const u8 kSwingDown[16] = {0, 1, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 1, 2, 2, 3};
const u8 kSwingAcross[16] = {4, 3, 3, 3, 2, 2, 2, 2, 1, 2, 1, 1, 1, 0, 1, 0};
// 0xFD is -3 as a byte, so the four steps cancel out and a full cycle restores the frame.
const u8 kFourSteps[4] = {0xFD, 0x01, 0x01, 0x01};

// Taking off the profile's address turns `from` into an index: 0x749E gives 22, where the step is
// 4. Nothing checks the range, so from + i must stay within 0x7488-0x74B3.
u8 slowing_step(u16 from, u8 i) { return kProfile[from - kProfileAt + i]; }

RigCart middle_cart()
{
    RigCart cart = kinds_cart();
    // Kinds may share states: the variant flyer's list differs from the homing flyer's in its
    // third word alone.
    const struct {
        u16 at;
        std::initializer_list<u16> states;
    } tables[] = {
        {0x4F5F, {0x4F69, 0x4F8C, 0x4FD1, 0x500B, 0x4FB0}},                         // wall-hopping walker
        {0x507A, {0x5092, 0x50A8, 0x50BE, 0x50D8}},                                 // homing flyer
        {0x51F1, {0x51F3}},                                                         // left drifter
        {0x5216, {0x521E, 0x5232, 0x523A, 0x525F}},                                 // vertical bobber
        {0x528C, {0x5298, 0x52BF, 0x52E6, 0x530B, 0x52E6, 0x5322}},                 // sawtooth platform
        {0x5354, {0x5092, 0x50A8, 0x535C, 0x50D8}},                                 // variant flyer
        {0x538E, {0x5394, 0x53AE, 0x53BC}},                                         // falling changer
        {0x53F4, {0x53F8, 0x541A}},                                                 // ceiling crusher
        {0x54A0, {0x54A4, 0x54C9}},                                                 // hidden riser
        {0x550E, {0x5512, 0x5534}},                                                 // blinking bomb
        {0x55D3, {0x55D7, 0x55F5}},                                                 // shaking faller
        {0x561D, {0x5621, 0x564D}},                                                 // vertical shuttle
        {0x568A, {0x568E, 0x56BA}},                                                 // horizontal shuttle
        {0x56E8, {0x56EE, 0x56EE, 0x5716}},                                         // diagonal shooter
        {0x57DE, {0x57EE, 0x585C, 0x5806, 0x5874, 0x5827, 0x5899, 0x5843, 0x58B5}}, // figure eight
        {0x59B6, {0x5A0F, 0x5A5D, 0x5A6D, 0x5A7D, 0x59C4, 0x59DA, 0x59EE}},         // looping flyer
        {0x5AC6, {0x5ACA, 0x5AD1}},                                                 // wave flyer
        {0x5B31, {0x5B35, 0x5B54}},                                                 // hopping walker
        {0x5BC1, {0x42FB, 0x431A}},                                                 // kind 0x5D
        {0x5BCB, {0x5BD1, 0x5D05, 0x5D41}},                                         // kind 0x58
        {0x5BE4, {0x5BE8, 0x5BF5}},                                                 // short-lived object
        {0x5D01, {0x5D05, 0x5D41}},                                                 // pausing pacer
        {0x5D72, {0x5D7A, 0x5D8B, 0x5DA8, 0x5DC7}},                                 // lunging walker
        {0x5E28, {0x5E2C, 0x5E4B}},                                                 // vertical pausing pacer
        {0x5E72, {0x5E7A, 0x5EA0, 0x5EB5, 0x5EE1}},                                 // rising walker
        {0x5F20, {0x5F24, 0x5F41}},                                                 // extending piston
        {0x5F7F, {0x5F83, 0x5FA3}},                                                 // zigzag flyer
    };
    for (const auto& t : tables)
        rig_table(&cart, kObjectBank, t.at, object_words(t.states));
    // All Y offsets come before the X offsets, so a spot's X lies eight bytes after its Y: spot 1
    // has 0xE8 at 0x5083 and 0x18 at 0x508B. The 16 bytes end just before the state at 0x5092.
    std::vector<u8> spots;
    for (int8_t v : kSpotY)
        spots.push_back((u8)v);
    for (int8_t v : kSpotX)
        spots.push_back((u8)v);
    rig_table(&cart, kObjectBank, 0x5082, spots);
    std::vector<u8> steps;
    for (int8_t v : kApproachSteps)
        steps.push_back((u8)v);
    rig_table(&cart, kObjectBank, 0x5125, steps);
    // The rows follow each other without a gap, so row r starts at 0x5938 + 22 * r: row 1 is at
    // 0x594E.
    std::vector<u8> eight;
    for (const auto& t : kEightSteps)
        for (u8 b : t)
            eight.push_back(b);
    rig_table(&cart, kObjectBank, 0x5938, eight);
    std::vector<u8> swing;
    // Entries 16 to 31 are the across steps, which therefore begin at 0x5A9D.
    for (int i = 0; i < 32; i++)
        swing.push_back(i < 16 ? kSwingDown[i] : kSwingAcross[i - 16]);
    rig_table(&cart, kObjectBank, 0x5A8D, swing);
    rig_table(&cart, kObjectBank, 0x7603, std::vector<u8>(kFourSteps, kFourSteps + 4));
    return cart;
}
