// The ends of an object's life: the removal with its three modes and the counters it lowers, the
// defeat count with its hundredth-defeat object, the defeat fall and its two variants, and the
// timed defeat.
#include "tests/game/bank16/object_rig.h"

namespace {

// Runs the removal, the defeat count, the falls and the timed defeat at their entry addresses on a
// prepared object record, then compares memory with expected cells. The table tests hand rows of
// preset and expected values to rig_run_cases, while the hundredth defeat and the timed defeat
// drive a context themselves and must destroy it. The record at hFFD0 to hFFEF is the shared
// state: hFFD8 decides which object counter goes down, hFFD6 and hFFD7 point to the list entry's
// flag, and hFFDF holds the state of a fall. The removal table also fixes the results that the
// defeat fall and the timed defeat must end with.
constexpr u16 kRemove = 0x72D7, kCount = 0x731D;
// The first fall ends in a removal, the next two end with the object back at its list entry. Of
// those two only kCountingFall raises the defeat count.
constexpr u16 kDefeatFall = 0x41B1, kCountingFall = 0x517A, kQuietFall = 0x6A68, kTimedDefeat = 0x42A9;
// An index into kProfile, not an address: with the profile at 0x7488 this is 0x23, so the eight
// steps of the rise read entries 0x23 to 0x2A.
constexpr u16 kSlowingRise = 0x74AB - kProfileAt; // the fall's rise reads the profile from here

// A list object's record: its list entry's flag byte at 0xAB08.
std::vector<RigVal> list_object(std::vector<RigVal> more = {})
{
    // The defaults describe an active object (hFFD8 is 2) in the falling state (hFFDF is 2). The
    // loaded count 3 and the active count 5 differ, so lowering the wrong one shows up. The 0x77
    // in hFFEF, the record's last byte, lets record_cleared notice a clear that stops short.
    std::vector<RigVal> set = in_bank16({{hFFD0, 0x01},
                                         {hFFD1, 0x40},
                                         {hFFD2, 0x02},
                                         {hFFD3, 0x01},
                                         {hFFD4, 0x30},
                                         {hFFD5, 0x21},
                                         {hFFD6, 0xAB},
                                         {hFFD7, 0x08},
                                         {hFFD8, 2},
                                         {hFFDB, 0x33},
                                         {hFFDF, 2},
                                         {hFFE7, 0x08},
                                         {hFFEF, 0x77},
                                         {0xAB08, 0x02},
                                         {sAF40, 3},
                                         {sAF41, 5},
                                         {sA28D, 0x41},
                                         {sAF3E, 0}});
    // The overrides go behind the defaults because a set is applied in order and the later value
    // for a cell wins. With {hFFD8, 1} in more, the cell is first set to 2 and then to 1.
    // Inserting them in front would lose them.
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// Passed to the table tests as the check that runs on the context after the call, next to the
// listed expectations.
void record_cleared(GBContext* m)
{
    // Both ends are included, 0x20 bytes in all. The address is printed on failure because every
    // byte shares this one expectation.
    for (u16 a = hFFD0; a <= hFFEF; a++)
        EXPECT_EQ(rig_peek(m, a), 0) << std::hex << a;
}

// Each row changes one or two cells of the default record, and the mode in sAF26 together with the
// status in hFFD8 decides the outcome. Status 1 takes the loaded count from 3 to 2 and leaves the
// active count at 5; another status takes the active count from 5 to 4. Only mode 1 on an object
// whose status is not 1 moves the defeat count, from 0x41 to 0x42. The list flag is touched only
// when the pointer's high byte is 0xAB or 0xAC, as the rows with 0xAC and 0xAD show.
TEST(Removal, ModesListEntryAndCounters)
{
    auto row = [](const char* name, std::vector<RigVal> more, std::vector<RigVal> expect) {
        // Every removal, whatever its mode, must leave 2 in sAF3E and put the mode back to 0. A
        // mode left standing would carry over into the next removal.
        expect.push_back({sAF3E, 2});
        expect.push_back({sAF26, 0});
        return RigCase{name, kRemove, list_object(more), expect, 0, nullptr, record_cleared};
    };
    rig_run_cases(
        object_cart(),
        {
            row("plain removal: spawnable again", {}, {{0xAB08, 0x00}, {sAF41, 4}, {sAF40, 3}, {sA28D, 0x41}}),
            row("plain removal of a revealed block item", {{hFFD2, 0x10}}, {{0xAB08, 0x10}}),
            row("a loaded object lowers the loaded count", {{hFFD8, 1}}, {{0xAB08, 0x00}, {sAF40, 2}, {sAF41, 5}}),
            row("defeated: counted, the entry stays spent", {{sAF26, 1}}, {{0xAB08, 0x02}, {sAF41, 4}, {sA28D, 0x42}}),
            row("defeated while only loaded: not counted", {{sAF26, 1}, {hFFD8, 1}},
                {{0xAB08, 0x02}, {sAF40, 2}, {sAF41, 5}, {sA28D, 0x41}}),
            row("for good: not counted, the entry stays spent", {{sAF26, 2}},
                {{0xAB08, 0x02}, {sAF41, 4}, {sA28D, 0x41}}),
            row("any status but 1 is active", {{hFFD8, 7}, {sAF26, 1}}, {{sAF41, 4}, {sA28D, 0x42}}),
            row("0xAC is still the list", {{hFFD6, 0xAC}, {hFFD7, 0x10}, {0xAC10, 0x02}}, {{0xAC10, 0x00}}),
            row("a created object leaves the list alone", {{hFFD6, 0xAD}, {hFFD7, 0x20}, {sAD20, 0x55}},
                {{sAD20, 0x55}, {0xAB08, 0x02}, {sAF41, 4}}),
            row("an empty count wraps", {{sAF41, 0}}, {{sAF41, 0xFF}}),
        });
}

// The count is packed decimal, so 0x09 goes to 0x10 and not to 0x0A, and 0x99 wraps to 0x00. Sound
// 8 is requested on the wrap alone; the other rows expect sA460 to keep its 0.
TEST(Removal, DefeatCount)
{
    auto row = [](const char* name, u8 before, u8 after, u8 sound) {
        return RigCase{
            name, kCount, in_bank16({{sA28D, before}, {sA460, 0}, {sAF38, 0x20}}), {{sA28D, after}, {sA460, sound}}};
    };
    rig_run_cases(object_cart(), {
                                     row("BCD: 0x09 becomes 0x10", 0x09, 0x10, 0),
                                     row("0x00 becomes 0x01", 0x00, 0x01, 0),
                                     row("0x98 becomes 0x99", 0x98, 0x99, 0),
                                     row("the hundredth: 0x99 wraps, sound 8", 0x99, 0x00, 8),
                                 });
}

// On the wrap an object of kind 0x1A with frame 0x1C appears at the camera in the first free slot.
TEST(Removal, TheHundredthDefeatBringsAnObject)
{
    // The returned context belongs to this test until rig_destroy at its end. The checks in
    // between are EXPECTs, which carry on after a failure, so the destroy is still reached; an
    // ASSERT would return early and leak it.
    GBContext* ctx = rig_call_modes(
        object_cart(),
        [](GBContext* m) {
            rig_select_bank(m, kObjectBank);
            // One below the wrap, so a single call creates the object.
            rig_poke(m, sA28D, 0x99);
            // A slot is 0x20 bytes long with its status at offset 8. Marking slots 0 to 2 as
            // active leaves slot 3 as the first free one.
            for (u16 slot = 0; slot < 3; slot++)
                rig_poke(m, (u16)(sAD08 + 0x20 * slot), 2);
            rig_poke16(m, hFFCA, 0x0345); // camera X
            rig_poke16(m, hFFC8, 0x0123); // camera Y
            // 0xAD28 is the status byte of slot 1. The new object's pointer at offsets 6 and 7 is
            // expected to be 0xAD20, the start of that slot, 8 lower.
            rig_poke(m, sAF28, 0xAD);
            rig_poke(m, sAF29, 0x28);
            rig_poke(m, sAF38, 0x20);
            rig_poke(m, sAF40, 4);
        },
        kCount);
    // Offsets in a slot match the record from hFFD0 on: 0 and 1 hold X with the high byte first, 3
    // and 4 hold Y, 5 the kind, 8 the status, 0x0B the frame and 0x0D the attribute bits. Status 1
    // means loaded, which is why the loaded count goes from 4 to 5.
    const u16 slot = sAD00 + 3 * 0x20; // slot 3
    EXPECT_EQ(rig_peek(ctx, slot + 0), 0x03);
    EXPECT_EQ(rig_peek(ctx, slot + 1), 0x45);
    EXPECT_EQ(rig_peek(ctx, slot + 3), 0x01);
    EXPECT_EQ(rig_peek(ctx, slot + 4), 0x23);
    EXPECT_EQ(rig_peek(ctx, slot + 5), 0x1A);
    EXPECT_EQ(rig_peek(ctx, slot + 6), 0xAD);
    EXPECT_EQ(rig_peek(ctx, slot + 7), 0x20);
    EXPECT_EQ(rig_peek(ctx, slot + 8), 1);
    EXPECT_EQ(rig_peek(ctx, slot + 0x0B), 0x1C);
    EXPECT_EQ(rig_peek(ctx, slot + 0x0D), 0x20) << "whatever attribute bits were pending";
    EXPECT_EQ(rig_peek(ctx, sAF40), 5);
    EXPECT_EQ(rig_peek(ctx, sA460), 8);
    // The pending values are used up by the creation, so they must not reach the next object
    // created.
    for (u16 p : {sAF36, sAF37, sAF38})
        EXPECT_EQ(rig_peek(ctx, p), 0);
    rig_destroy(ctx);
}

// Follows hFFDF from the launch to state 1, the rise, and state 2, the fall, with hFFE0 as the
// step index. The index starts again at 0 on each change of state, and every step moves Y by twice
// the profile's byte.
TEST(DefeatFall, LaunchRiseAndFall)
{
    // Y is a 16-bit value across hFFD3 and hFFD4: 0x0110 less 0x14 is 0x00FC, so the launch has to
    // borrow from the high byte. Bit 6 is added to hFFDD while bit 5 stays, 0x20 becoming 0x60.
    // The contact type in hFFE2 goes to 0.
    auto launch = [](u8 state) {
        return RigCase{
            "the launch, from any state but 1 and 2",
            kDefeatFall,
            in_bank16({{hFFDF, state}, {hFFD3, 0x01}, {hFFD4, 0x10}, {hFFDD, 0x20}, {hFFE0, 5}, {hFFE2, 0x4D}}),
            {{hFFDF, 1}, {hFFD3, 0x00}, {hFFD4, 0xFC}, {hFFDD, 0x60}, {hFFE0, 0}, {hFFE2, 0}}};
    };
    rig_run_cases(object_cart(),
                  {
                      launch(0),
                      launch(3),
                      launch(0xFF),
                      {"the rise, twice the curve's step",
                       kDefeatFall,
                       in_bank16({{hFFDF, 1}, {hFFE0, 3}, {hFFD3, 0x01}, {hFFD4, 0x80}}),
                       {{hFFDF, 1}, {hFFE0, 4}, {hFFD4, (u16)(0x80 - 2 * kProfile[kSlowingRise + 3])}}},
                      {"the top of the rise after 8 steps",
                       kDefeatFall,
                       in_bank16({{hFFDF, 1}, {hFFE0, 7}, {hFFD3, 0x01}, {hFFD4, 0x80}}),
                       {{hFFDF, 2}, {hFFE0, 0}, {hFFD4, (u16)(0x80 - 2 * kProfile[kSlowingRise + 7])}}},
                      {"the fall, twice the curve's step, still on the screen",
                       kDefeatFall,
                       in_bank16({{hFFDF, 2}, {hFFE0, 12}, {hFFD3, 0x01}, {hFFD4, 0x80}, {hFFD9, 0x9F}, {hFFD8, 2}}),
                       {{hFFDF, 2}, {hFFE0, 13}, {hFFD4, (u16)(0x80 + 2 * kProfile[12])}, {hFFD8, 2}}},
                  });
}

// Below the screen (sprite Y 0xA0 and on, as the drawer left it) the object is removed for good.
TEST(DefeatFall, RemovedBelowTheScreen)
{
    // The record starts in state 2 from the defaults. The row sets mode 0, yet the list flag stays
    // at 0x02 and the count at 0x41, the results of a mode 2 removal, so the fall has to choose
    // that mode itself. The count in sA2E0 stops at 0 and does not wrap to 0xFF.
    auto row = [](const char* name, u8 waiting, u8 waiting_after) {
        return RigCase{name,
                       kDefeatFall,
                       list_object({{hFFD9, 0xA0}, {sA2E0, waiting}, {sAF26, 0}}),
                       {{0xAB08, 0x02}, {sAF41, 4}, {sA28D, 0x41}, {sAF3E, 2}, {sA2E0, waiting_after}},
                       0,
                       nullptr,
                       record_cleared};
    };
    rig_run_cases(object_cart(), {
                                     row("a count waited on goes down", 3, 2),
                                     row("and stops at 0", 0, 0),
                                 });
}

// Both variants share the launch and the rise with the defeat fall, but their fall takes the
// profile's byte once, and its end is a respawn and not a removal. That end lowers the kind by
// one, 0x22 to 0x21, sets status 1 and state 0, and leaves 1 in sAF3E where a removal leaves 2.
TEST(DefeatFall, Variants)
{
    // The list entry the respawning fall goes back to: X 0x0123, flag 0, Y 0x0045.
    const std::vector<RigVal> entry = {{sAB06, 0x01}, {sAB07, 0x23}, {0xAB08, 0x00}, {0xAB09, 0x00}, {0xAB0A, 0x45}};
    // The pointer in hFFD6 and hFFD7 names the entry's flag in the middle, so X lies at the two
    // bytes before it and Y at the two after: 0xAB06, 0xAB07, then 0xAB09, 0xAB0A. Only the rows
    // that pass below the screen need the entry.
    auto with_entry = [&](std::vector<RigVal> set) {
        set = in_bank16(set);
        set.insert(set.end(), entry.begin(), entry.end());
        return set;
    };
    rig_run_cases(object_cart(),
                  {
                      {"counting variant: counts, palette bit, then the launch",
                       kCountingFall,
                       in_bank16({{hFFDF, 0}, {sA28D, 0x19}, {hFFD3, 0x01}, {hFFD4, 0x10}, {hFFDE, 0}}),
                       {{sA28D, 0x20}, {hFFDE, 0x10}, {hFFDF, 1}, {hFFD4, 0xFC}, {hFFDD, 0x40}}},
                      {"quiet variant: the launch alone",
                       kQuietFall,
                       in_bank16({{hFFDF, 0}, {sA28D, 0x19}, {hFFD3, 0x01}, {hFFD4, 0x10}, {hFFDE, 0x08}}),
                       {{sA28D, 0x19}, {hFFDE, 0x08}, {hFFDF, 1}, {hFFD4, 0xFC}}},
                      {"both rise as the defeat fall does",
                       kQuietFall,
                       in_bank16({{hFFDF, 1}, {hFFE0, 0}, {hFFD3, 0x01}, {hFFD4, 0x80}}),
                       {{hFFDF, 1}, {hFFE0, 1}, {hFFD4, (u16)(0x80 - 2 * kProfile[kSlowingRise])}}},
                      {"the respawning fall is not doubled",
                       kCountingFall,
                       in_bank16({{hFFDF, 2}, {hFFE0, 12}, {hFFD3, 0x01}, {hFFD4, 0x80}, {hFFD9, 0x50}}),
                       {{hFFDF, 2}, {hFFD4, (u16)(0x80 + kProfile[12])}}},
                      {"sprite Y 0x9F: still on the screen, still falling",
                       kCountingFall,
                       in_bank16({{hFFDF, 2}, {hFFE0, 4}, {hFFD5, 0x22}, {hFFD8, 2}, {hFFD4, 0x80}, {hFFD9, 0x9F}}),
                       {{hFFDF, 2}, {hFFD5, 0x22}, {hFFD8, 2}, {hFFE0, 5}, {hFFD4, (u16)(0x80 + kProfile[4])}}},
                      {"sprite Y 0xA0: below the screen",
                       kCountingFall,
                       with_entry({{hFFDF, 2},
                                   {hFFE0, 4},
                                   {hFFD5, 0x22},
                                   {hFFD6, 0xAB},
                                   {hFFD7, 0x08},
                                   {hFFD8, 2},
                                   {hFFD4, 0x80},
                                   {hFFD9, 0xA0}}),
                       {{hFFD5, 0x21}, {hFFD8, 1}, {hFFDF, 0}, {hFFD4, 0x45}, {sAF3E, 1}}},
                      {"below the screen: back at the list entry, one kind lower, loaded",
                       kQuietFall,
                       with_entry({{hFFDF, 2},
                                   {hFFE0, 4},
                                   {hFFD5, 0x22},
                                   {hFFD6, 0xAB},
                                   {hFFD7, 0x08},
                                   {hFFD8, 2},
                                   {hFFD3, 0x02},
                                   {hFFD4, 0x80},
                                   {hFFD9, 0xC0},
                                   {hFFDD, 0x40}}),
                       {{hFFD5, 0x21},
                        {hFFD0, 0x01},
                        {hFFD1, 0x23},
                        {hFFD3, 0x00},
                        {hFFD4, 0x45},
                        {hFFD8, 1},
                        {hFFDF, 0},
                        {hFFE0, 0},
                        {sAF3E, 1},
                        {hFFDD, 0x40},
                        {hFFDB, object_default_shape(0x21)},
                        {hFFDE, 0},
                        {hFFE2, 0}}},
                  });
}

// The first call does the one-time work: contact off, palette bit 4 on, state 1 and sound 3. It
// also counts as one of the 0x20 runs.
TEST(TimedDefeat, ContactOffAtOnceThenRemovedAfter0x20Runs)
{
    GBContext* ctx = object_sequence(
        object_cart(),
        [](GBContext* m) {
            // The default state 2 is overridden with 0, so that the first call has to start the
            // defeat. The loop applies the set in order, which the override depends on.
            for (const RigVal& v : list_object({{hFFDF, 0}, {hFFE2, 0x4D}, {hFFDE, 0}}))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            object_call(m, kTimedDefeat, mode);
            EXPECT_EQ(rig_peek(m, hFFE2), 0);
            EXPECT_EQ(rig_peek(m, hFFDE), 0x10);
            EXPECT_EQ(rig_peek(m, hFFDF), 1);
            EXPECT_EQ(rig_peek(m, sA460), 3);
            // Starting at 1 accounts for the call above, so 0x1F runs are done when the loop ends.
            // The timer in hFFE0 then reads 1, and the next call is the one that removes the
            // object.
            for (int run = 1; run < 0x20; run++)
                object_call(m, kTimedDefeat, mode);
            EXPECT_EQ(rig_peek(m, hFFD8), 2) << "still there after 0x1F runs";
            EXPECT_EQ(rig_peek(m, hFFE0), 1);
            object_call(m, kTimedDefeat, mode);
        });
    EXPECT_EQ(rig_peek(ctx, hFFD8), 0) << "removed on the 0x20th run";
    // The results are those of a mode 1 removal in the table above: record cleared, count up by
    // one, list flag untouched and the mode back at 0.
    for (u16 a = hFFD0; a <= hFFEF; a++)
        EXPECT_EQ(rig_peek(ctx, a), 0) << std::hex << "the record cleared: " << a;
    EXPECT_EQ(rig_peek(ctx, sA28D), 0x42) << "counted";
    EXPECT_EQ(rig_peek(ctx, 0xAB08), 0x02) << "the list entry stays spent";
    EXPECT_EQ(rig_peek(ctx, sAF26), 0);
    rig_destroy(ctx);
}

} // namespace
