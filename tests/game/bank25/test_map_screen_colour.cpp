// The colour set-up of the bank-0C map screen: the three save records checked, the screen's BG
// palette set of bank 0x26 requested, its attribute map into VRAM bank 1.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gb_ops.h"
#include "tests/game/rig_cases.h"

namespace {

// The record checks seen: their count, then HL of each.
constexpr u16 kChecks = 0xCF00;
void note_check(GBContext* m)
{
    u8 n = rig_peek(m, kChecks);
    rig_poke16(m, (u16)(kChecks + 1 + 2 * n), gb_hl(m));
    rig_poke(m, kChecks, (u8)(n + 1));
    rig_ret(m);
}

u8 rom(u16 addr) { return (u8)(addr * 9 + (addr >> 8) + 3); }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }

TEST(MapScreenColour, RecordsPaletteAndAttributeMap)
{
    rig_clear_hooks();
    rig_intercept(0x28EC, note_check);
    RigCart cart = rig_game_cart();
    std::vector<u8> map(0x234);
    for (u16 i = 0; i < map.size(); i++)
        map[i] = rom((u16)(0x4000 + i));
    rig_table(&cart, 0x25, 0x4000, map);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, 0x25);
        rig_set(m, {rLCDC, 0x00});
        memset(m->vram, 0x5C, 0x2000);
        memset(m->vram + 0x2000, 0x3D, 0x2000);
        rig_poke(m, hFFF8, 0);
        m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78;
    }, 0x4234);
    ASSERT_EQ(rig_peek(ctx, kChecks), 3);
    EXPECT_EQ(rig_peek16(ctx, kChecks + 1), sA000);
    EXPECT_EQ(rig_peek16(ctx, kChecks + 3), sA050);
    EXPECT_EQ(rig_peek16(ctx, kChecks + 5), sA0A0);
    EXPECT_EQ(rig_peek(ctx, sA1DC), 0x7D);
    EXPECT_EQ(rig_peek(ctx, sA1DD), 0x17);
    EXPECT_EQ(rig_peek(ctx, hFFF8), 1);
    for (u16 i = 0; i < 0x234; i++)
        ASSERT_EQ(vram1(ctx, (u16)(0x9800 + i)), map[i]) << i;
    for (u16 a = 0x9A34; a < 0x9C00; a++) // row 17 from column 20 on, and below
        ASSERT_EQ(vram1(ctx, a), 0x3D) << a;
    EXPECT_EQ(ctx->vram[0x1800], 0x5C);
    EXPECT_EQ(ctx->vram_bank, 0);
    EXPECT_EQ(ctx->b << 8 | ctx->c, 0x1234);
    EXPECT_EQ(ctx->d << 8 | ctx->e, 0x5678);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

TEST(MapScreenColour, Layout)
{
    rig_expect_entries(0x25, {{"func_25_4234", 0x4234}});
    rig_expect_starts(0x25, {0x423A, 0x4240, 0x4246, 0x4268});
    rig_expect_no_code(0x25, {{0x4000, 0x4233}});
}

} // namespace
