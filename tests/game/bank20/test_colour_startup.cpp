// The colour start-up of game state 0 (bank 0x20 and its end in bank 0x24): the speed switch,
// the all-white set, the start screen's colour graphics, the posted requests, and the copy of
// the per-level flags.
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kStartup = 0x6A40;

u8 pattern(u16 bank, u16 addr) { return (u8)(bank * 3 + (addr >> 8) * 7 + addr); }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }

RigCart startup_cartridge()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> tiles(0x2000), attributes(0x240), flags(0x60);
    for (u32 i = 0; i < tiles.size(); i++)
        tiles[i] = pattern(0x20, (u16)(0x4000 + i));
    for (u32 i = 0; i < attributes.size(); i++)
        attributes[i] = pattern(0x20, (u16)(0x6800 + i));
    for (u32 i = 0; i < flags.size(); i++)
        flags[i] = pattern(0x24, (u16)(0x7D00 + i));
    rig_table(&cart, 0x20, 0x4000, tiles);
    rig_table(&cart, 0x20, 0x6800, attributes);
    rig_table(&cart, 0x24, 0x7D00, flags);
    return cart;
}

// As game state 0 leaves the machine: LCD off, IME on, only VBlank enabled, bank 0x20 mapped.
// A pending timer request and a joypad selection show whether the switch wrote IF and P1.
RigSetup game_state_0(bool double_speed)
{
    return [=](GBContext* m) {
        rig_select_bank(m, 0x20);
        rig_set(m, {rLCDC, 0x00});
        rig_set(m, {rIE, 0x01});
        rig_set(m, {rIF, 0x04});
        rig_set(m, {rP1, 0x10});
        m->ime = 1;
        m->cgb_double_speed = double_speed;
        for (u16 a = 0x9A40; a < 0x9C00; a++)
            m->vram[0x2000 + a - 0x8000] = 0x2D;
        rig_poke(m, sA21A, 0x10);
        rig_poke(m, (u16)(sA59F + 1), 0x5A); // the byte after the flags
    };
}

TEST(ColourStartup, ColourMachineLoadsTheStartScreenColours)
{
    RigCart cart = startup_cartridge();
    for (bool double_speed : {false, true}) {
        SCOPED_TRACE(double_speed ? "already double speed (soft reset)" : "normal speed: the switch runs");
        GBContext* ctx = rig_call_modes(cart, game_state_0(double_speed), kStartup);
        EXPECT_EQ(ctx->cgb_double_speed, 1);
        EXPECT_EQ(gb_read8(ctx, rKEY1), 0xFE);
        EXPECT_EQ(rig_peek(ctx, rIE), 0x01);
        EXPECT_EQ(ctx->ime, 1);
        // The switch clears IF and deselects both key groups; without it neither is written.
        EXPECT_EQ(rig_peek(ctx, rIF) & 0x1F, double_speed ? 0x04 : 0x00);
        EXPECT_EQ(rig_peek(ctx, rP1) & 0x30, double_speed ? 0x10 : 0x30);
        // The all-white set in WRAM bank 2, then bank 1 selected again.
        for (u16 i = 0; i < 0x40; i++)
            ASSERT_EQ(ctx->wram[0x2000 + 0x300 + i], i & 1 ? 0x7F : 0xFF) << i;
        EXPECT_EQ(ctx->wram[0x2000 + 0x340], 0x00);
        EXPECT_EQ(ctx->wram_bank, 1);
        // Tiles: bank 0 0x8800-0x97FF; bank 1 0x8800 (the last 48 first) and 0x8B00; attributes
        // of map rows 0-17; rows 18-31 kept.
        for (u16 i = 0; i < 0x1000; i += 0x11)
            ASSERT_EQ(ctx->vram[0x0800 + i], pattern(0x20, (u16)(0x4000 + i))) << i;
        for (u16 i = 0; i < 0x300; i += 0x0D)
            ASSERT_EQ(vram1(ctx, (u16)(0x8800 + i)), pattern(0x20, (u16)(0x5D00 + i))) << i;
        for (u16 i = 0; i < 0xD00; i += 0x0D)
            ASSERT_EQ(vram1(ctx, (u16)(0x8B00 + i)), pattern(0x20, (u16)(0x5000 + i))) << i;
        for (u16 i = 0; i < 0x240; i++)
            ASSERT_EQ(vram1(ctx, (u16)(0x9800 + i)), pattern(0x20, (u16)(0x6800 + i))) << i;
        for (u16 a = 0x9A40; a < 0x9C00; a++)
            ASSERT_EQ(vram1(ctx, a), 0x2D) << std::hex << a;
        EXPECT_EQ(ctx->vram_bank, 0);
        // The palette pointers and the two requests for the first VBlanks with the LCD on.
        EXPECT_EQ(rig_peek(ctx, sA1DC), 0x78);
        EXPECT_EQ(rig_peek(ctx, sA1DD), 0x70);
        EXPECT_EQ(rig_peek(ctx, sA1DE), 0x78);
        EXPECT_EQ(rig_peek(ctx, sA1DF), 0xB0);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 3);
        EXPECT_EQ(rig_peek(ctx, hFFF7), 7);
        EXPECT_EQ(rig_peek(ctx, hFFF6), 0);
        // 24:7C7A: the 96 flag bytes, and back to the caller with bank 0x24 recorded.
        for (u16 i = 0; i < 0x60; i++)
            ASSERT_EQ(rig_peek(ctx, (u16)(sA540 + i)), pattern(0x24, (u16)(0x7D00 + i))) << i;
        EXPECT_EQ(rig_peek(ctx, (u16)(sA59F + 1)), 0x5A) << "past the flags";
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x24);
        EXPECT_EQ(ctx->rom_bank, 0x24);
        EXPECT_EQ(ctx->sp, sA8FF);
        gb_context_destroy(ctx);
    }
}

TEST(ColourStartup, Layout)
{
    rig_expect_entries(0x20, {{"func_20_6a40", 0x6A40}});
    rig_expect_starts(0x20, {0x6A61, 0x6A63, 0x6A66, 0x6A70, 0x6A87, 0x6A8A, 0x6AB1, 0x6AB4, 0x6ABD, 0x6AC0,
                             0x6AC9, 0x6ACC, 0x6AE1, 0x6AE6});
    for (u16 operand : {0x6A57, 0x6A95, 0x6ACA, 0x6AE0})
        EXPECT_NE(rig_code_at(0x20, operand), (int)operand) << std::hex << operand;
    rig_expect_no_code(0x20, {{0x4000, 0x5FFF}, {0x6800, 0x6A3F}});
    rig_expect_translated(0x20, {0x6A40, 0x6A63, 0x6A66, 0x6AE1});
}

} // namespace
