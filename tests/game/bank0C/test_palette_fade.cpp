// The gate screen's palette fade (darkening steps of the two colour buffers in WRAM bank 2, the
// final palettes from ROM at the countdown's end) and the file-select screen's colour-variant
// switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kFade = 0x706B, kStepBg = 0x70B5, kStepObj = 0x70A9, kVariant = 0x7158;

// 64 colours, buffer BG then OBJ: the corners of each part, the amounts' edges, then a spread.
std::vector<u16> colours()
{
    std::vector<u16> c = {0x7FFF, 0x0000, 0x000F, 0x0010, 0x001F, 0x0060, 0x0080, 0x03E0,
                          0x0C00, 0x1000, 0x7C00, 0x6F6F, 0x5EE0, 0x4E60, 0x3DE0, 0x1234};
    for (u32 i = (u32)c.size(); i < 64; i++)
        c.push_back((u16)((i * 0x2F1B + 0x0513) & 0x7FFF));
    return c;
}

// One step by the parts: red less 16, green and blue less 4, none below 0.
u16 darker(u16 c)
{
    int r = std::max((c & 31) - 16, 0), g = std::max(((c >> 5) & 31) - 4, 0), b = std::max(((c >> 10) & 31) - 4, 0);
    return (u16)(r | g << 5 | b << 10);
}

u16 colour_at(const GBContext* m, int i) { return (u16)(m->wram[0x2200 + 2 * i] | m->wram[0x2201 + 2 * i] << 8); }

void fill_buffers(GBContext* m)
{
    std::vector<u16> c = colours();
    for (int i = 0; i < 64; i++) {
        m->wram[0x2200 + 2 * i] = (u8)c[i];
        m->wram[0x2201 + 2 * i] = (u8)(c[i] >> 8);
    }
    m->wram[0x21FF] = m->wram[0x2280] = 0x5A;
}

// The BG colours (0-31) and the OBJ colours (32-63) after the call, each darkened or kept.
std::function<void(GBContext*)> buffers(bool bg, bool obj)
{
    return [bg, obj](GBContext* m) {
        std::vector<u16> c = colours();
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(colour_at(m, i), (i < 32 ? bg : obj) ? darker(c[i]) : c[i]) << "colour " << i;
        EXPECT_EQ(m->wram[0x21FF], 0x5A);
        EXPECT_EQ(m->wram[0x2280], 0x5A);
    };
}

TEST(PaletteFade, StepsOnTheSixteenthFramesAndKeepsDeAndHl)
{
    auto frame = [](u8 timer) {
        return std::vector<RigVal>{{RIG_ROM_BANK, 0x0C}, {sA266, timer}, {sA267, 0x00}, {RIG_A, 0x99},
                                   {RIG_DE, 0x1234},     {RIG_HL, 0x5678}, {hFFF8, 0}, {sA1DE, 0x11},
                                   {sA1DF, 0x22}};
    };
    const std::vector<RigVal> stepped = {{hFFF8, 4}, {sA1DE, 0xD2}, {sA1DF, 0x40}, {RIG_DE, 0x1234}, {RIG_HL, 0x5678},
                                         {hFFE8, 0x10}, {hFFE9, 0x08}, {hFFEA, 0x10}};
    const std::vector<RigVal> kept = {{hFFF8, 0}, {sA1DE, 0x11}, {sA1DF, 0x22}, {RIG_DE, 0x1234}, {RIG_HL, 0x5678}};
    std::vector<RigCase> cases;
    for (u8 timer : {0x3F, 0x2F, 0x1F, 0x0F})
        cases.push_back({"a step", kFade, frame(timer), stepped, 0, fill_buffers, buffers(true, true)});
    for (u8 timer : {0x3E, 0x30, 0x10, 0x0E, 0x01, 0x40})
        cases.push_back({"no step", kFade, frame(timer), kept, 0, fill_buffers, buffers(false, false)});
    for (RigCase& c : cases)
        c.check = [check = c.check](GBContext* m) {
            check(m);
            EXPECT_EQ(m->wram_bank, 1) << "WRAM bank 0 (that is 1) selected again";
        };
    rig_run_cases(rig_game_cart(), cases);
}

// The two entries of the darkening, with WRAM bank 2 mapped: one buffer each, every register and
// flag kept.
TEST(PaletteFade, DarkeningEntriesTakeOneBufferEach)
{
    const std::vector<RigVal> regs = {{RIG_ROM_BANK, 0x0C}, {rSVBK, 2},      {hFFE8, 0x10},   {hFFE9, 0x08},
                                      {hFFEA, 0x10},        {RIG_A, 0x81},   {RIG_BC, 0x2345}, {RIG_DE, 0x6789},
                                      {RIG_HL, 0xABCD},     {RIG_FZ, 1},     {RIG_FC, 1},      {RIG_FN, 0}};
    const std::vector<RigVal> same = {{RIG_A, 0x81},   {RIG_BC, 0x2345}, {RIG_DE, 0x6789},
                                      {RIG_HL, 0xABCD}, {RIG_FZ, 1},      {RIG_FC, 1}, {RIG_FN, 0}};
    rig_run_cases(rig_game_cart(), {
                                       {"background", kStepBg, regs, same, 0, fill_buffers, buffers(true, false)},
                                       {"sprites", kStepObj, regs, same, 0, fill_buffers, buffers(false, true)},
                                   });
}

// White through the four steps of a fade: 0x6F6F, 0x5EE0, 0x4E60, 0x3DE0; red below 16 is gone in
// one step.
TEST(PaletteFade, WhiteThroughFourSteps)
{
    const u16 chain[] = {0x7FFF, 0x6F6F, 0x5EE0, 0x4E60, 0x3DE0};
    std::vector<RigCase> cases;
    for (int i = 0; i < 4; i++) {
        const u16 from = chain[i], to = chain[i + 1];
        RigCase c{"white", kFade, {{RIG_ROM_BANK, 0x0C}, {sA266, (u16)(0x3F - 0x10 * i)}, {sA267, 0}}, {}};
        c.setup = [from](GBContext* m) {
            m->wram[0x2200] = (u8)from;
            m->wram[0x2201] = (u8)(from >> 8);
            m->wram[0x2240] = 0x0F; // red 15, nothing else
            m->wram[0x2241] = 0x00;
        };
        c.check = [to](GBContext* m) {
            EXPECT_EQ(colour_at(m, 0), to);
            EXPECT_EQ(colour_at(m, 32), 0x0000);
        };
        cases.push_back(c);
    }
    rig_run_cases(rig_game_cart(), cases);
}

// At 0 both palette memories receive the table at 0x702B straight away (through the LCD's free
// modes), and HL is left past it; the buffers and the request stay.
TEST(PaletteFade, TheEndLoadsBothPaletteMemoriesFromTheTable)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> table(64);
    for (int i = 0; i < 64; i++)
        table[i] = (u8)(0xC3 ^ (i * 7));
    rig_table(&cart, 0x0C, 0x702B, table);
    for (u8 lcdc : {0x91, 0x00}) {
        SCOPED_TRACE(lcdc);
        RigCase c{"the end",
                  kFade,
                  {{RIG_ROM_BANK, 0x0C}, {rLCDC, lcdc}, {sA266, 0}, {sA267, 0}, {hFFF8, 0}, {RIG_DE, 0x1234}},
                  {{RIG_HL, 0x706B}, {RIG_DE, 0x1234}, {hFFF8, 0}}};
        c.setup = [](GBContext* m) {
            fill_buffers(m);
            std::fill(m->ppu->bg_palette_ram, m->ppu->bg_palette_ram + 64, 0x11);
            std::fill(m->ppu->obj_palette_ram, m->ppu->obj_palette_ram + 64, 0x22);
        };
        c.check = [table](GBContext* m) {
            buffers(false, false)(m);
            for (int i = 0; i < 64; i++) {
                ASSERT_EQ(m->ppu->bg_palette_ram[i], table[i]) << i;
                ASSERT_EQ(m->ppu->obj_palette_ram[i], table[i]) << i;
            }
        };
        rig_run_cases(cart, {c});
    }
}

TEST(ColourVariantSwitch, ArmedSwitchesOtherwiseOnlyTheButtons)
{
    auto armed = [](u8 flag) {
        return std::vector<RigVal>{{RIG_ROM_BANK, 0x0C}, {hFFF6, flag}, {hFF81, 0x21}, {hFFF8, 0},
                                   {sA460, 0},           {sA277, 1},    {sA278, 0x07}};
    };
    auto switched = [](u8 flag) {
        return std::vector<RigVal>{{hFFF6, flag}, {hFFF8, 7}, {sA460, 0x0E}, {sA277, 3}, {sA278, 0x40}, {RIG_A, 0x21}};
    };
    auto left = [](u8 flag) {
        return std::vector<RigVal>{{hFFF6, flag}, {hFFF8, 0}, {sA460, 0}, {sA277, 1}, {sA278, 0x07}, {RIG_A, 0x21}};
    };
    rig_run_cases(rig_game_cart(), {
                                       {"armed, variant 0", kVariant, armed(0x10), switched(0x01)},
                                       {"armed, variant 1", kVariant, armed(0x11), switched(0x00)},
                                       {"armed, low nibble 0x0F", kVariant, armed(0x1F), switched(0x01)},
                                       {"not armed, variant 0", kVariant, armed(0x00), left(0x00)},
                                       {"not armed, variant 1", kVariant, armed(0x01), left(0x01)},
                                       {"high nibble 2", kVariant, armed(0x21), left(0x21)},
                                   });
}

} // namespace
