// Bank 03's level object list: the engine's variables cleared, the compact list of the level
// unpacked into six-byte records between 0xFF marks, the list pointer and the kind-table selector
// by level, and the three clearing routines on their own.
#include <algorithm>

#include "tests/game/bank16/object_rig.h"

namespace {

constexpr u8 kBank03 = 0x03;
constexpr u16 kSetUp = 0x6BBB, kClearList = 0x6C17, kClearTable = 0x6C31, kClearEngine = 0x6C40, kListPointer = 0x6C4B;
constexpr u16 kLevelLists = 0x6037;

// Level 2's list at 03:6100: three entries; level 3's at 03:6180: none; level 0x0C's at 03:6200.
RigCart list_cart()
{
    RigCart cart = object_cart();
    rig_table(&cart, kBank03, kLevelLists, object_words({0x6300, 0x6300, 0x6100, 0x6180}));
    rig_table(&cart, kBank03, kLevelLists + 2 * 0x0C, object_words({0x6200}));
    rig_table(&cart, kBank03, 0x6100, {0xF5, 0xBF, 0xFF, 0x00, 0x00, 0x00, 0x2A, 0x61, 0x45, 0xFF});
    rig_table(&cart, kBank03, 0x6180, {0xFF});
    rig_table(&cart, kBank03, 0x6200, {0x01, 0x02, 0x03, 0xFF});
    return cart;
}

RigSetup level(u8 number)
{
    return [number](GBContext* m) {
        rig_select_bank(m, kBank03);
        rig_poke(m, sA269, number);
        for (u16 a = sAB00; a < sAD00; a++)
            rig_poke(m, a, 0x5A);
        for (u16 a = sAF00; a <= sAFFF; a++)
            rig_poke(m, a, 0x66);
        rig_poke(m, sAD00, 0x44);
    };
}

std::vector<u8> bytes(const GBContext* m, u16 from, int n)
{
    std::vector<u8> v;
    for (int i = 0; i < n; i++)
        v.push_back(rig_peek(m, (u16)(from + i)));
    return v;
}

TEST(LevelList, UnpacksTheLevelsEntries)
{
    rig_watch(0x1974);
    GBContext* ctx = rig_call_modes(list_cart(), level(2), kSetUp);
    EXPECT_EQ(bytes(ctx, sAB00, 6), std::vector<u8>(6, 0xFF));
    EXPECT_EQ(bytes(ctx, sAB06, 6), (std::vector<u8>{0x05, 0xF8, 0x01, 0x03, 0xF8, 0x7D})) << "every bit set";
    EXPECT_EQ(bytes(ctx, sAB06 + 6, 6), (std::vector<u8>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytes(ctx, sAB06 + 12, 6), (std::vector<u8>{0x0A, 0x08, 0x00, 0x02, 0x28, 0x0B}));
    EXPECT_EQ(bytes(ctx, sAB06 + 18, 3), (std::vector<u8>{0xFF, 0xFF, 0x00})) << "the end mark, then cleared bytes";
    EXPECT_EQ(rig_peek(ctx, sACFF), 0x00);
    EXPECT_EQ(rig_peek(ctx, sAD00), 0x00) << "the object table cleared by the level's colour set-up";
    EXPECT_EQ(rig_peek(ctx, sAF1E), 0xAB);
    EXPECT_EQ(rig_peek(ctx, sAF1F), 0x06);
    EXPECT_EQ(rig_peek(ctx, sAF06), 0x00);
    EXPECT_EQ(rig_peek(ctx, sAF00), 0x00);
    EXPECT_EQ(rig_peek(ctx, sAFFF), 0x00);
    const std::vector<u16> calls = rig_call_addrs(ctx);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 0x1974), 1) << "the level's colours";
    EXPECT_EQ(ctx->rom_bank, kBank03);
    rig_destroy(ctx);
}

TEST(LevelList, EmptyListsAndTheSecondSet)
{
    auto row = [](const char* name, u8 number, std::vector<RigVal> expect) {
        return RigCase{name, kSetUp, {}, expect, 0, level(number)};
    };
    rig_run_cases(list_cart(),
                  {
                      row("a list that starts with 0xFF: only the marks", 3,
                          {{sAB05, 0xFF}, {sAB06, 0xFF}, {sAB07, 0xFF}, {0xAB08, 0x00}, {sAF06, 0}}),
                      row("level 0x0C uses the second set", 0x0C, {{sAF06, 1}, {0xAB0B, 0x00}, {0xAB0A, 0x18}}),
                      row("level 0x0A is the first of it", 0x0A, {{sAF06, 1}}),
                      row("level 0x09 is not, whatever sAF06 held", 0x09, {{sAF06, 0}}),
                      row("level 0x82: the index wraps to level 2's list", 0x82, {{0xAB0B, 0x7D}, {sAF06, 1}}),
                  });
}

// Records 2 and 3 of a record are shifted in bit by bit; past 0xACFF the bytes are not cleared
// first, so the 85th record's flag byte is shifted into the object table, which the level's
// colour set-up (0x1974) has just cleared.
TEST(LevelList, EightyFiveRecordsRunIntoTheObjectTable)
{
    RigCart cart = list_cart();
    std::vector<u8> list;
    for (int i = 0; i < 85; i++) {
        list.push_back(0x00);
        list.push_back(0x00);
        list.push_back(0x80); // flag set, Y 0
    }
    list.push_back(0xFF);
    rig_table(&cart, kBank03, 0x6400, list);
    rig_table(&cart, kBank03, kLevelLists + 2 * 5, object_words({0x6400}));
    GBContext* ctx = rig_call_modes(cart, level(5), kSetUp);
    EXPECT_EQ(rig_peek(ctx, sAB06 + 83 * 6 + 2), 0x01) << "the 84th record's flag";
    EXPECT_EQ(rig_peek(ctx, sAD00), 0x01) << "0x00 shifted left, the flag bit in";
    EXPECT_EQ(rig_peek(ctx, sAD00 + 4), 0xFF);
    rig_destroy(ctx);
}

// The routines take no register arguments: each clears its whole area whatever BC holds on entry.
TEST(LevelList, ClearingRoutines)
{
    auto row = [](const char* name, u16 entry, std::vector<RigVal> expect) {
        return RigCase{name, entry, {{RIG_BC, 0x1010}}, expect, 0, [](GBContext* m) {
                           rig_select_bank(m, kBank03);
                           for (u16 a = sAAFF; a <= sB000; a++)
                               rig_poke(m, a, 0x5A);
                           rig_poke(m, sA269, 0x0B);
                       }};
    };
    rig_run_cases(
        list_cart(),
        {
            row("the list area", kClearList,
                {{sAAFF, 0x5A}, {sAB00, 0xFF}, {sAB05, 0xFF}, {sAB06, 0x00}, {sACFF, 0x00}, {sAD00, 0x5A}}),
            row("the object table", kClearTable, {{sACFF, 0x5A}, {sAD00, 0x00}, {sAEFF, 0x00}, {sAF00, 0x5A}}),
            row("the engine's variables", kClearEngine,
                {{sAEFF, 0x5A}, {sAF00, 0x00}, {sAFFF, 0x00}, {sB000, 0x5A}}),
            row("the list pointer, the second set from level 0x0A on", kListPointer,
                {{sAF1E, 0xAB}, {sAF1F, 0x06}, {sAF06, 1}, {sAF05, 0x5A}}),
        });
}

} // namespace
