// The block effect list: every type through its ages (the block written into the level block map,
// the 2x2 tiles redrawn through the bank-0x24 hooks or, for type 3, here), the sprites each age
// draws from the test's tables, the loop over the eight entries with the hooks' way back; and the
// spawner, the block counter and the block-map write.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "tests/game/bank01/drawn_sprites.h"

namespace {

constexpr u16 kEffects = 0x5997, kSpawn = 0x5960, kHitFromPlayer = 0x591F, kBlockWrite = 0x5CF1, kBlockWriteD = 0x5CF2;

// The entry's block: world Y 0x0058 (the row's top + 8) and X 0x0230 (its left edge), map byte
// 0xB422; its top-left tile in the background map is 0x9904 (row 8, column 4).
constexpr u16 kBlock = 0xB422, kTile = 0x9904;

// The four tables, each byte telling its index.
RigCart effects_cart()
{
    RigCart cart = drawing_cart();
    std::vector<u8> halves(40), rising(25), bump(8);
    for (int i = 0; i < 40; i++)
        halves[i] = (u8)(0x10 + i);
    for (int i = 0; i < 25; i++)
        rising[i] = (u8)(0x40 + i);
    for (int i = 0; i < 8; i++)
        bump[i] = (u8)(0x60 + i);
    rig_table(&cart, 1, 0x5A4A, halves);
    rig_table(&cart, 1, 0x5AE0, rising);
    rig_table(&cart, 1, 0x5AF9, {0xA0, 0xA1, 0xA2, 0xA3});
    rig_table(&cart, 1, 0x5BB4, bump);
    return cart;
}

u16 entry_byte(int entry, int i) { return (u16)(sAA80 + 16 * entry + i); }

// Entry `entry` of the list: type, age, world Y 0x0058, X 0x0230.
std::vector<RigVal> effect(int entry, u8 type, u8 age)
{
    return {{entry_byte(entry, 0), type}, {entry_byte(entry, 1), age},  {entry_byte(entry, 2), 0x58},
            {entry_byte(entry, 3), 0x00}, {entry_byte(entry, 4), 0x30}, {entry_byte(entry, 5), 0x02}};
}

// An empty list but for `more`, the scroll shadows at (0x10, 0x08), the LCD off (the tile writes
// then never wait), the block and its tiles marked.
std::vector<RigVal> world(std::vector<RigVal> more)
{
    std::vector<RigVal> v = {{rLCDC, 0x00}, {sA2B0, 0x10}, {sA2B1, 0x08}, {hFFBB, 0}, {kBlock, 0x55}, {hFF8D, 0}};
    for (int e = 0; e < 8; e++) {
        v.push_back({entry_byte(e, 0), 0});
        v.push_back({entry_byte(e, 1), 0x33});
    }
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

void marks(GBContext* c)
{
    mark_sprites(c);
    for (u16 a : {kTile, (u16)(kTile + 1), (u16)(kTile + 0x20), (u16)(kTile + 0x21)})
        rig_poke(c, a, 0xEE);
}

// The four tiles of the block in VRAM bank 0.
std::vector<RigVal> tiles(u8 tl, u8 tr, u8 bl, u8 br)
{
    return {{kTile, tl}, {(u16)(kTile + 1), tr}, {(u16)(kTile + 0x20), bl}, {(u16)(kTile + 0x21), br}};
}
const std::vector<RigVal> kTilesUntouched = tiles(0xEE, 0xEE, 0xEE, 0xEE);

RigCase effect_case(const char* name, std::vector<RigVal> set, std::vector<RigVal> expect)
{
    RigCase c{name, kEffects, world(set), expect};
    c.setup = marks;
    return c;
}

// Screen Y of the entry before the table's offset: 0x58 - 0x10; screen X: 0x30 - 8.
constexpr u8 kY = 0x48, kX = 0x28;

TEST(BlockEffects, BreakingBlocksTypes1And5)
{
    const std::vector<RigCase> cases = {
        effect_case("type 1 at age 2: block 0x60, blank tiles, no sprite", effect(0, 1, 1),
                    joined({{{entry_byte(0, 0), 1}, {entry_byte(0, 1), 2}, {kBlock, 0x60}},
                            tiles(0xFF, 0xFF, 0xFF, 0xFF),
                            drawn({})})),
        effect_case("type 1 at age 3: two halves", effect(0, 1, 2),
                    joined({{{kBlock, 0x55}},
                            kTilesUntouched,
                            drawn({{kY + 0x13, kX - 3, 0x65, kInFront}, {kY + 0x13, kX + 3, 0x66, kInFront}})})),
        effect_case("type 1 at age 0x27", effect(0, 1, 0x26),
                    drawn({{kY + 0x37, kX - 0x27, 0x65, kInFront}, {kY + 0x37, kX + 0x27, 0x66, kInFront}})),
        effect_case(
            "type 1 at age 0x28: freed, block 0x60 again, tiles left", effect(0, 1, 0x27),
            joined({{{entry_byte(0, 0), 0}, {entry_byte(0, 1), 0x28}, {kBlock, 0x60}}, kTilesUntouched, drawn({})})),
        effect_case("type 1 started at age 0: drawn at age 1", effect(0, 1, 0),
                    drawn({{kY + 0x11, kX - 1, 0x65, kInFront}, {kY + 0x11, kX + 1, 0x66, kInFront}})),
        effect_case("type 5 at age 2: block 0x7F, tiles 0x7F", effect(0, 5, 1),
                    joined({{{kBlock, 0x7F}}, tiles(0x7F, 0x7F, 0x7F, 0x7F), drawn({})})),
        effect_case("type 5 at age 0x10", effect(0, 5, 0x0F),
                    drawn({{kY + 0x20, kX - 0x10, 0x65, kInFront}, {kY + 0x20, kX + 0x10, 0x66, kInFront}})),
        effect_case("type 5 at age 0x28: freed, block 0x7F again", effect(0, 5, 0x27),
                    joined({{{entry_byte(0, 0), 0}, {kBlock, 0x7F}}, kTilesUntouched, drawn({})})),
    };
    rig_run_cases(effects_cart(), cases);
}

TEST(BlockEffects, RisingFigureType4)
{
    const std::vector<RigCase> cases = {
        effect_case("age 2: drawn at once", effect(0, 4, 1),
                    joined({{{kBlock, 0x55}}, kTilesUntouched, drawn({{kY + 0x41, kX, 0xA0, kInFront}})})),
        effect_case("age 0x0E: frame 3", effect(0, 4, 0x0D), drawn({{kY + 0x47, kX, 0xA3, kInFront}})),
        effect_case("age 0x31: the table's last height", effect(0, 4, 0x30), drawn({{kY + 0x58, kX, 0xA0, kInFront}})),
        effect_case("age 0x32: freed without drawing", effect(0, 4, 0x31),
                    joined({{{entry_byte(0, 0), 0}, {entry_byte(0, 1), 0x32}, {kBlock, 0x55}}, drawn({})})),
    };
    rig_run_cases(effects_cart(), cases);
}

TEST(BlockEffects, BumpedBlocksTypes2_3And6)
{
    RigCart cart = effects_cart();
    // The used block's attribute in the tile-to-attribute table (WRAM bank 2).
    auto attribute = [](GBContext* c) {
        marks(c);
        gb_write8(c, rSVBK, 2);
        rig_poke(c, wD0F8, 0x05);
        gb_write8(c, rSVBK, 0);
        for (int i : {0x1904, 0x1905, 0x1924, 0x1925})
            c->vram[0x2000 + i] = 0xEE;
    };
    auto attributes_in_bank_1 = [](u8 value) {
        return [=](GBContext* c) {
            for (int i : {0x1904, 0x1905, 0x1924, 0x1925})
                EXPECT_EQ(c->vram[0x2000 + i], value) << std::hex << i;
            EXPECT_EQ(c->vram_bank, 0);
            EXPECT_EQ(c->wram_bank, 1) << "WRAM bank 0 selected again (reads as 1)";
        };
    };
    const struct {
        u8 type;
        const char* names[3];
    } types[] = {
        {2, {"type 2 at age 2: block 0x18, blank tiles", "type 2 at age 3", "type 2 at age 7"}},
        {3, {"type 3 at age 2: block 0x18, blank tiles", "type 3 at age 3", "type 3 at age 7"}},
        {6, {"type 6 at age 2: block 0x18, blank tiles", "type 6 at age 3", "type 6 at age 7"}},
    };
    std::vector<RigCase> cases;
    for (const auto& t : types) {
        cases.push_back(effect_case(t.names[0], effect(0, t.type, 1),
                                    joined({{{kBlock, 0x18}}, tiles(0xFF, 0xFF, 0xFF, 0xFF), drawn({})})));
        cases.push_back(effect_case(t.names[1], effect(0, t.type, 2),
                                    joined({{{kBlock, 0x55}}, drawn({{kY + 0x63, kX, 0x42, kInFront}})})));
        cases.push_back(effect_case(t.names[2], effect(0, t.type, 6), drawn({{kY + 0x67, kX, 0x42, kInFront}})));
    }
    cases.push_back(
        effect_case("type 2 at age 8: freed, empty block, tiles 0xF4-0xF7", effect(0, 2, 7),
                    joined({{{entry_byte(0, 0), 0}, {kBlock, 0x00}}, tiles(0xF4, 0xF5, 0xF6, 0xF7), drawn({})})));
    cases.push_back(
        effect_case("type 6 at age 8: freed, block 3, tiles 0xF4-0xF7", effect(0, 6, 7),
                    joined({{{entry_byte(0, 0), 0}, {kBlock, 0x03}}, tiles(0xF4, 0xF5, 0xF6, 0xF7), drawn({})})));
    RigCase used =
        effect_case("type 3 at age 8: freed, block 7, tiles 0xF8-0xFB with their attribute", effect(0, 3, 7),
                    joined({{{entry_byte(0, 0), 0}, {kBlock, 0x07}}, tiles(0xF8, 0xF9, 0xFA, 0xFB), drawn({})}));
    used.setup = attribute;
    used.check = attributes_in_bank_1(0x85);
    cases.push_back(used);
    rig_run_cases(cart, cases);
}

// With the LCD on, the tile writes wait for horizontal blanking and still land.
TEST(BlockEffects, TileWritesWaitForHorizontalBlanking)
{
    RigCart cart = effects_cart();
    std::vector<RigVal> set = world(effect(0, 3, 7));
    set.front() = {rLCDC, 0x91};
    RigCase used{"type 3 at age 8, LCD on", kEffects, set, joined({{{kBlock, 0x07}}, tiles(0xF8, 0xF9, 0xFA, 0xFB)})};
    used.setup = marks;
    RigCase blank{"type 2 at age 2, LCD on", kEffects, world(effect(0, 2, 1)), {{kBlock, 0x18}}};
    blank.set.front() = {rLCDC, 0x91};
    rig_run_cases(cart, {used, blank});
}

TEST(BlockEffects, TheLoopOverTheEightEntries)
{
    const std::vector<RigCase> cases = {
        effect_case("an empty list changes no age", {},
                    joined({{{entry_byte(0, 1), 0x33}, {entry_byte(7, 1), 0x33}}, drawn({})})),
        effect_case(
            "another type only ages", effect(0, 7, 4),
            joined({{{entry_byte(0, 0), 7}, {entry_byte(0, 1), 5}, {kBlock, 0x55}}, kTilesUntouched, drawn({})})),
        // the first entry's hook comes back to the loop's tail, the last entry still runs
        effect_case("a hook first, a figure last", joined({effect(0, 2, 1), effect(7, 4, 1)}),
                    joined({{{kBlock, 0x18}, {entry_byte(7, 1), 2}},
                            tiles(0xFF, 0xFF, 0xFF, 0xFF),
                            drawn({{kY + 0x41, kX, 0xA0, kInFront}})})),
        effect_case(
            "two entries with hooks", joined({effect(2, 5, 1), effect(5, 6, 7)}),
            joined({{{entry_byte(2, 1), 2}, {entry_byte(5, 0), 0}, {kBlock, 0x03}}, tiles(0xF4, 0xF5, 0xF6, 0xF7)})),
        // the working copies of the last entry
        effect_case("working copies",
                    joined({effect(7, 7, 0x20), {{entry_byte(7, 3), 0x01}, {entry_byte(7, 5), 0x03}}}),
                    {{sA23E, 7},
                     {sA23F, 0x21},
                     {sA240, 0x58},
                     {sA241, 0x01},
                     {sA242, 0x30},
                     {sA243, 0x03},
                     {RIG_WORD | hFFB7, 0x0158},
                     {RIG_WORD | hFFB9, 0x0330}}),
    };
    rig_run_cases(effects_cart(), cases);
    // Each hook is reached in bank 0x24, and the routine returns in bank 01 with the stack as it was.
    for (u16 hook : {0x7B43, 0x7B80, 0x7B03})
        rig_watch(hook);
    GBContext* c = rig_call_modes(
        effects_cart(),
        [](GBContext* m) {
            for (const RigVal& v : world(joined({effect(0, 1, 1), effect(1, 5, 1), effect(2, 2, 7)})))
                rig_set(m, v);
        },
        kEffects);
    const std::vector<RigCall>& calls = rig_calls(c);
    for (RigCall hook : {RigCall{0x7B43, 0x24}, RigCall{0x7B80, 0x24}, RigCall{0x7B03, 0x24}})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), hook), 1) << std::hex << hook.addr;
    EXPECT_EQ(c->rom_bank, 0x01u);
    EXPECT_EQ(c->sp, sA8FF);
    gb_context_destroy(c);
    rig_clear_hooks();
}

// ---- the spawner and the block-map write ---------------------------------------------------

std::vector<RigVal> used_entries(int count)
{
    std::vector<RigVal> v;
    for (int e = 0; e < 8; e++)
        v.push_back({entry_byte(e, 0), (u16)(e < count ? 9 : 0)});
    return v;
}

// What a new entry holds.
std::vector<RigVal> new_entry(int e, u8 type, u8 y, u8 y_high, u8 x, u8 x_high)
{
    return {{entry_byte(e, 0), type}, {entry_byte(e, 1), 1},      {entry_byte(e, 2), y}, {entry_byte(e, 3), y_high},
            {entry_byte(e, 4), x},    {entry_byte(e, 5), x_high}, {sA23E, type}};
}

TEST(BlockEffectSpawner, TheFirstFreeEntryAndTheObjectsNearTheBlock)
{
    auto at = [](u16 y, u16 x) {
        return std::vector<RigVal>{{RIG_WORD | hFFB7, y}, {RIG_WORD | hFFB9, x}, {sA256, 0x77}, {sA23E, 0x77}};
    };
    const std::vector<RigCase> cases = {
        {"the first entry", kSpawn, joined({used_entries(0), at(0x005C, 0x0123), {{RIG_B, 3}}}),
         joined({new_entry(0, 3, 0x58, 0x00, 0x20, 0x01), {{sA256, 0}, {entry_byte(1, 0), 0}}})},
        {"the first free one", kSpawn, joined({used_entries(3), at(0x0251, 0x0117), {{RIG_B, 1}}}),
         joined({new_entry(3, 1, 0x58, 0x02, 0x10, 0x01), {{entry_byte(2, 0), 9}, {entry_byte(4, 0), 0}}})},
        {"the centre carries into X's high byte", kSpawn, joined({used_entries(7), at(0x00FF, 0x00F8), {{RIG_B, 6}}}),
         new_entry(7, 6, 0xF8, 0x00, 0x00, 0x01)},
        {"all eight in use: nothing",
         kSpawn,
         joined({used_entries(8), at(0x005C, 0x0123), {{RIG_B, 3}}}),
         {{sA256, 0x77}, {sA23E, 0x77}, {entry_byte(0, 1), 0}, {entry_byte(7, 0), 9}}},
    };
    rig_run_cases(drawing_cart(), cases);
    // The objects' marker runs after the entry and only then.
    rig_watch(0x2F72);
    for (int used : {0, 8}) {
        GBContext* c = rig_call_modes(
            drawing_cart(),
            [&](GBContext* m) {
                for (const RigVal& v : joined({used_entries(used), {{RIG_B, 2}}}))
                    rig_set(m, v);
            },
            kSpawn);
        const std::vector<RigCall>& calls = rig_calls(c);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), RigCall{0x2F72, 0x01}), used == 8 ? 0 : 1);
        gb_context_destroy(c);
    }
    rig_clear_hooks();
}

TEST(BlockEffectSpawner, HitFromThePlayerCountsAndAimsAboveTheHead)
{
    auto hit = [](u8 tens, u8 hundreds, u8 form, std::vector<RigVal> more = {}) {
        return joined({used_entries(0),
                       {{sA262, tens},
                        {sA263, hundreds},
                        {sA216, form},
                        {RIG_WORD | hFFC0, 0x00F8},
                        {RIG_WORD | hFFC2, 0x01F8},
                        {RIG_B, 4}},
                       more});
    };
    const std::vector<RigCase> cases = {
        {"99 becomes 100", kHitFromPlayer, hit(0x99, 0, 1), {{sA262, 0x00}, {sA263, 1}}},
        {"999 stays 999", kHitFromPlayer, hit(0x99, 9, 1), {{sA262, 0x99}, {sA263, 9}}},
        {"BCD units", kHitFromPlayer, hit(0x09, 2, 1), {{sA262, 0x10}, {sA263, 2}}},
        // small form: 0x12 below the player's Y; grown: 8; X + 0x10 (16-bit). The entry holds the
        // block; the objects' pass 0x2F72 then turns the low bytes into its area on screen.
        {"small form", kHitFromPlayer, hit(0x45, 0, 0),
         joined({{{RIG_WORD | hFFB9, 0x0208}, {RIG_WORD | hFFB7, 0x01F8}, {sA262, 0x46}},
                 new_entry(0, 4, 0x08, 0x01, 0x10, 0x02)})},
        {"grown form", kHitFromPlayer, hit(0x45, 0, 2),
         joined({{{RIG_WORD | hFFB9, 0x0208}, {RIG_WORD | hFFB7, 0x01F8}}, new_entry(0, 4, 0x08, 0x01, 0x10, 0x02)})},
        // from Y 0xF0 the two heights reach different block rows: 0x102 small, 0xF8 grown
        {"small form, a row lower", kHitFromPlayer, hit(0x45, 0, 0, {{RIG_WORD | hFFC0, 0x00F0}}),
         new_entry(0, 4, 0x08, 0x01, 0x10, 0x02)},
        {"grown form, a row higher", kHitFromPlayer, hit(0x45, 0, 3, {{RIG_WORD | hFFC0, 0x00F0}}),
         new_entry(0, 4, 0xF8, 0x00, 0x10, 0x02)},
        // X 0x1F7 + 0x10 is the last pixel of the column before 0x208
        {"the column's last pixel", kHitFromPlayer, hit(0x45, 0, 1, {{RIG_WORD | hFFC2, 0x01F7}}),
         new_entry(0, 4, 0x08, 0x01, 0x00, 0x02)},
        {"all in use: still counted",
         kHitFromPlayer,
         joined({hit(0x50, 3, 1), used_entries(8)}),
         {{sA262, 0x51}, {sA263, 3}, {entry_byte(0, 1), 0}}},
    };
    rig_run_cases(drawing_cart(), cases);
}

TEST(BlockMapWrite, TheBlockAtTheLookupPosition)
{
    // the code after the write, the level's frame bookkeeping, clears sA28A: the write returns first
    auto at = [](u16 y, u16 x, std::vector<RigVal> more) {
        return joined({{{RIG_WORD | hFFB7, y}, {RIG_WORD | hFFB9, x}, {sA28A, 0x5A}}, more});
    };
    auto kept = [](std::vector<RigVal> expect) { return joined({expect, {{sA28A, 0x5A}}}); };
    const std::vector<RigCase> cases = {
        {"A into D", kBlockWrite, at(0x0058, 0x0230, {{RIG_A, 0x60}, {kBlock, 0x55}}), kept({{kBlock, 0x60}, {RIG_D, 0x60}})},
        {"D as it comes", kBlockWriteD, at(0x0058, 0x0230, {{RIG_D, 0x7F}, {RIG_A, 0x11}}), kept({{kBlock, 0x7F}})},
        {"the first block", kBlockWrite, at(0x0010, 0x0008, {{RIG_A, 0x01}}), kept({{sB000, 0x01}})},
        {"the row's last block", kBlockWrite, at(0x010F, 0x1007, {{RIG_A, 0x02}}), kept({{sBFFF, 0x02}})},
        // above the map the row wraps to 0xFF: the page below the map, sAF00
        {"above the first row", kBlockWrite, at(0x000F, 0x0008, {{RIG_A, 0x03}, {sAF00, 0x55}}), kept({{sAF00, 0x03}})},
    };
    rig_run_cases(drawing_cart(), cases);
}

} // namespace
