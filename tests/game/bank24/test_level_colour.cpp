// The level start's colour set-up: the status-bar row with its per-level attributes, the
// palette variant reset, the colour variant with its tile-set request, and the level's tiles
// for VRAM bank 1.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kLevelColour = 0x7912;

u8 pattern(u16 addr) { return (u8)((addr >> 8) * 5 + addr * 3 + 7); }
// The tile sets as placed: the pattern, with the pointer table inside the third set.
std::vector<u8> g_sets;
u8 tile_rom(u16 addr) { return g_sets[addr - 0x4000]; }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }

// Attribute rows at 0x7E00 + 0x20 x level, pointed at from 0x6000; the variant flags; the tile
// sets; the status-bar tiles.
RigCart level_cartridge(const std::vector<std::pair<u8, u8>>& flags)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> sets(0x3400);
    for (u32 i = 0; i < sets.size(); i++)
        sets[i] = pattern((u16)(0x4000 + i));
    std::vector<u8> pointers(0x100);
    for (u32 n = 0; n < 0x80; n++) {
        u16 row = (u16)(0x7E00 + 0x20 * (n & 0x0F));
        pointers[2 * n] = (u8)row;
        pointers[2 * n + 1] = (u8)(row >> 8);
    }
    std::copy(pointers.begin(), pointers.end(), sets.begin() + 0x2000);
    rig_table(&cart, 0x24, 0x4000, sets);
    g_sets = sets;
    std::vector<u8> rows(0x200);
    for (u32 i = 0; i < rows.size(); i++)
        rows[i] = (u8)(0x80 + i);
    rig_table(&cart, 0x24, 0x7E00, rows);
    std::vector<u8> status(0x20);
    for (u32 i = 0; i < status.size(); i++)
        status[i] = (u8)(0xC0 + i);
    rig_table(&cart, 0x24, 0x7C24, status);
    std::vector<u8> flag_table(0x60, 0);
    for (auto [level, flag] : flags)
        flag_table[level] = flag;
    rig_table(&cart, 0x24, 0x7D00, flag_table);
    return cart;
}

TEST(LevelColour, StatusBarVariantAndTileSetPerLevel)
{
    RigCart cart = level_cartridge({{0x00, 0x00}, {0x09, 0x01}, {0x0C, 0xFF}, {0x0D, 0x80}, {0x05, 0x00}});
    struct Case {
        u8 level;
        u16 tiles;       // the source of VRAM bank 1 0x8B00-0x97FF
        u8 variant;      // hFFF6 afterwards (set to 0x5A before)
        u8 request;      // hFFF8 afterwards (set to 3 before)
    };
    const Case cases[] = {
        {0x00, 0x4000, 0, 7},    {0x09, 0x4D00, 1, 7}, {0x0C, 0x5A00, 0x5A, 3}, // 0xFF: no change
        {0x0D, 0x6700, 1, 7},    // 0x80 counts as 1
        {0x05, 0x4000, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << std::hex << (int)c.level);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x24);
            rig_set(m, {rLCDC, 0x00});
            rig_poke(m, sA269, c.level);
            rig_poke(m, hFFAD, 2);
            rig_poke(m, hFFF6, 0x5A);
            rig_poke(m, hFFF8, 3);
            for (u16 a = 0x9C00; a < 0x9C20; a++)
                m->vram[0x2000 + a - 0x8000] = 0x3C;
            for (u16 a = 0x8B00; a < 0x9800; a++) // bank 0 under the tile set
                m->vram[a - 0x8000] = 0x3D;
            m->vram[0x2000 + 0x1800] = 0x3D; // bank 1's first map byte, after the tile set
        }, kLevelColour);
        for (u16 i = 0; i < 0x20; i++)
            ASSERT_EQ(ctx->vram[0x1C00 + i], 0xC0 + i) << i;               // tiles in bank 0
        for (u16 i = 0; i < 0x14; i++)
            ASSERT_EQ(vram1(ctx, (u16)(0x9C00 + i)), (u8)(0x80 + 0x20 * (c.level & 0x0F) + i)) << i;
        for (u16 i = 0x14; i < 0x20; i++)
            ASSERT_EQ(vram1(ctx, (u16)(0x9C00 + i)), 0x3C) << i;           // kept
        for (u16 i = 0; i < 0xD00; i += 0x33)
            ASSERT_EQ(vram1(ctx, (u16)(0x8B00 + i)), tile_rom((u16)(c.tiles + i))) << i;
        EXPECT_EQ(vram1(ctx, 0x97FF), tile_rom((u16)(c.tiles + 0xCFF)));
        EXPECT_EQ(vram1(ctx, 0x9800), 0x3D) << "past the tile set";
        for (u16 i = 0; i < 0xD00; i += 0x11)
            ASSERT_EQ(ctx->vram[0x0B00 + i], 0x3D) << "bank 0 keeps its tiles " << i;
        EXPECT_EQ(rig_peek(ctx, hFFAD), 0);
        EXPECT_EQ(rig_peek(ctx, hFFF6), c.variant);
        EXPECT_EQ(rig_peek(ctx, hFFF8), c.request);
        EXPECT_EQ(ctx->vram_bank, 0);
        gb_context_destroy(ctx);
    }
}

TEST(LevelColour, PointerIndexWrapsWithinItsPage)
{
    RigCart cart = level_cartridge({});
    // Level 0x81: the doubled index 0x102 reads entry 1 (0x6002), the row of level 1.
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, 0x24);
        rig_set(m, {rLCDC, 0x00});
        rig_poke(m, sA269, 0x81);
    }, kLevelColour);
    EXPECT_EQ(vram1(ctx, 0x9C00), 0x80 + 0x20);
    gb_context_destroy(ctx);
}

TEST(LevelColour, Layout)
{
    rig_expect_entries(0x24, {{"func_24_7912", 0x7912}, {"func_24_7c7a", 0x7C7A}});
    rig_expect_starts(0x24, {0x791E, 0x793C, 0x7979, 0x798B, 0x799D, 0x79AF, 0x7C82, 0x7C88});
    EXPECT_EQ(rig_code_at(0x24, 0x7C7C), 0x7C7A); // operand bytes
    EXPECT_EQ(rig_code_at(0x24, 0x7C7F), 0x7C7D);
    rig_expect_no_code(0x24, {{0x4000, 0x73FF}, {0x7C24, 0x7C43}, {0x7D00, 0x7D5F}});
}

} // namespace
