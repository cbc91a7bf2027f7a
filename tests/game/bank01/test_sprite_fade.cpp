// The sprite palette fade of game state 0x17 (colour 3 of sprite palette 0 by the countdown, then
// one metasprite) and the two switches of the player's sprite tile set.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kFade = 0x45C8, kForm = 0x461E, kForm3 = 0x463F;

// Colour 3 of sprite palette 0: bytes 6 and 7 of the sprite palette memory.
u16 colour_3(const GBContext* c) { return (u16)(c->ppu->obj_palette_ram[6] | c->ppu->obj_palette_ram[7] << 8); }

TEST(SpritePaletteFade, TheCountdownPicksTheGreyAndTheMetaspriteIsDrawn)
{
    const struct {
        u8 count;
        u16 colour; // 0x1234: the mark, no write
    } cases[] = {
        {0x3F, 0x56B5}, {0x39, 0x294A}, {0x33, 0x0000}, {0x0C, 0x294A}, {0x06, 0x56B5},
        {0x00, 0x7FFF}, {0x20, 0x1234}, {0x01, 0x1234}, {0x40, 0x1234},
    };
    rig_clear_hooks();
    rig_watch(0x2CF4); // the home bank's jump into the drawer, translated
    for (const auto& t : cases) {
        SCOPED_TRACE(t.count);
        RigCart cart = rig_game_cart();
        rig_plain_metasprites(&cart);
        GBContext* c = rig_call_modes(
            cart,
            [&](GBContext* m) {
                gb_write8(m, rLCDC, 0x00); // the palette memory takes writes whatever the LCD does
                m->ppu->obj_palette_ram[5] = 0x55;
                m->ppu->obj_palette_ram[6] = 0x34;
                m->ppu->obj_palette_ram[7] = 0x12;
                gb_write8(m, rOCPS, 0x00);
                rig_poke(m, sA266, t.count);
                rig_poke(m, hFFC4, 0x50);
                rig_poke(m, hFFC5, 0x34);
                rig_poke(m, hFFC6, 0xF0);
                rig_poke(m, hFFBB, 0x00);
                rig_poke(m, sA216, 0x02);
                rig_poke(m, sA21A, 0x25);
                rig_poke(m, hFFF8, 0x00);
            },
            kFade);
        EXPECT_EQ(colour_3(c), t.colour);
        EXPECT_EQ(c->ppu->obj_palette_ram[5], 0x55) << "nothing before colour 3";
        EXPECT_EQ(gb_read8(c, rOCPS) & 0xBF, t.colour == 0x1234 ? 0x00 : 0x88) << "auto-increment from 0x86";
        // the metasprite at (0x50, 0x34), number 0xF0, through 0x2CF4 and the drawer's copy
        const std::vector<RigCall>& calls = rig_calls(c);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), RigCall{0x2CF4, 0x01}), 1);
        EXPECT_EQ(rig_peek(c, sA100), 0x50);
        EXPECT_EQ(rig_peek(c, sA101), 0x34);
        EXPECT_EQ(rig_peek(c, sA102), 0xF0);
        EXPECT_EQ(rig_peek(c, sA103), 0x80) << "behind the background: hFFBB is 0";
        EXPECT_EQ(rig_peek(c, hFF8D), 0x04);
        EXPECT_EQ(c->rom_bank, 0x01u);
        // the fade leaves the form, its tile set and the colour request alone
        EXPECT_EQ(rig_peek(c, sA216), 0x02);
        EXPECT_EQ(rig_peek(c, sA21A), 0x25);
        EXPECT_EQ(rig_peek(c, hFFF8), 0x00);
        gb_context_destroy(c);
    }
    rig_clear_hooks();
}

TEST(SpriteTileSets, TheFormChoosesTheTileSet)
{
    auto form = [](u8 a, u8 set) { return std::vector<RigVal>{{RIG_A, a}, {sA21A, set}, {hFFF8, 0}, {sA216, 0x55}}; };
    const std::vector<RigCase> cases = {
        {"form 3: the second set", kForm, form(3, 0x92), {{sA216, 3}, {sA21A, 0x91}, {hFFF8, 7}}},
        {"form 1: the first set", kForm, form(1, 0x11), {{sA216, 1}, {sA21A, 0x10}, {hFFF8, 7}}},
        {"form 2, every low bit set", kForm, form(2, 0xFF), {{sA216, 2}, {sA21A, 0xF0}, {hFFF8, 7}}},
        {"form 0", kForm, form(0, 0x00), {{sA216, 0}, {sA21A, 0x00}, {hFFF8, 7}}},
        // 0x463F goes back to the home bank's item code, which starts the form timer and clears
        // the item code
        {"form 3 from an item",
         kForm3,
         {{sA21A, 0x1E}, {sA216, 1}, {sA470, 0}, {sA217, 0}, {sA26C, 2}},
         {{sA216, 3}, {sA21A, 0x11}, {sA470, 0x14}, {hFFF8, 7}, {sA217, 0x40}, {sA26C, 0}, {RIG_ROM_BANK, 1}}},
        {"form 3 from an item, set already 1", kForm3, {{sA21A, 0x01}}, {{sA21A, 0x01}, {sA216, 3}}},
    };
    rig_run_cases(rig_game_cart(), cases);
}

} // namespace
