// LCD controller drawing: window, sprites, priorities, mid-line writes, compatibility colours
// and the extended-view margins, on small hand-made scenes.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/devices/dmg_palettes.h"
#include "test_ppu_fixture.h"

namespace {

enum : u8 {
    BG_ON = 0x01,
    OBJ_ON = 0x02,
    OBJ_TALL = 0x04,
    BG_MAP_9C00 = 0x08,
    TILES_8000 = 0x10,
    WIN_ON = 0x20,
    WIN_MAP_9C00 = 0x40,
};

// A machine with the LCD off, identity DMG palettes, blank VRAM and no sprites; `start`
// switches the LCD on at line 0.
std::unique_ptr<PpuMachine> scene(int kind)
{
    auto m = std::make_unique<PpuMachine>(kind);
    m->write(0xFF40, 0x00);
    m->write(0xFF47, 0xE4);
    m->write(0xFF48, 0xE4);
    m->write(0xFF49, 0xE4);
    m->write(0xFF42, 0);
    m->write(0xFF43, 0);
    memset(m->ctx->vram, 0, GB_VRAM_SIZE);
    m->hide_all_sprites();
    return m;
}

void start(PpuMachine& m, u8 lcdc) { m.write(0xFF40, (u8)(0x80 | lcdc)); }

// Run until all 144 lines are drawn (VBlank has begun).
void finish_frame(PpuMachine& m)
{
    while (m.ppu->ly != 144) m.run(4);
}

// Run until the drawing period of `line` is over.
void finish_line(PpuMachine& m, int line)
{
    while (!(m.ppu->ly == line && m.ppu->mode == 0)) m.run(1);
}

// ---------------------------------------------------------------------------------------------
// Window position

struct WindowCase {
    const char* name;
    u8 wx;
    int first_window_column; // 160: none
    int column;
    u8 shade;
};

class WindowStart : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowStart, LeftEdgeFollowsWx)
{
    const WindowCase& c = GetParam();
    auto m = scene(KIND_DMG);
    const int dots[8] = {1, 3, 3, 3, 3, 3, 3, 3};
    m->set_tile(1, dots);
    m->fill_map(0x9C00, 1);
    m->write(0xFF4A, 0);
    m->write(0xFF4B, c.wx);
    start(*m, BG_ON | TILES_8000 | WIN_ON | WIN_MAP_9C00);
    finish_frame(*m);
    for (int y : {0, 77, 143}) {
        EXPECT_EQ(m->shade(c.column, y), c.shade) << "line " << y;
        for (int x = 0; x < c.first_window_column; ++x) ASSERT_EQ(m->shade(x, y), 0) << x << "," << y;
        if (c.first_window_column < 160) {
            EXPECT_NE(m->shade(c.first_window_column, y), 0);
        }
    }
    EXPECT_EQ(m->ppu->window_line, c.first_window_column < 160 ? 144 : 0);
}

INSTANTIATE_TEST_SUITE_P(Wx, WindowStart,
                         ::testing::Values(WindowCase{"wx0_cuts_seven", 0, 0, 1, 1},
                                           WindowCase{"wx6_cuts_one", 6, 0, 0, 3},
                                           WindowCase{"wx6_next_tile", 6, 0, 7, 1},
                                           WindowCase{"wx7_at_column_0", 7, 0, 0, 1},
                                           WindowCase{"wx166_last_column", 166, 159, 159, 1},
                                           WindowCase{"wx167_hidden", 167, 160, 159, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Window line counter

struct WindowLineCase {
    const char* name;
    u8 wy;
    int off_at, on_at;  // LCDC bit 5 cleared from line off_at, set again from on_at (-1: never)
    int wy_change_line; // line at which WY is rewritten (-1: never)
    u8 new_wy;
    int probe_line;
    u8 probe_shade;
    u8 window_lines; // window_line when VBlank begins
};

class WindowLines : public ::testing::TestWithParam<WindowLineCase> {};

TEST_P(WindowLines, CounterAdvancesOnlyOnDrawnLines)
{
    const WindowLineCase& c = GetParam();
    auto m = scene(KIND_DMG);
    // Window map rows 0, 1, 2 show tiles of colour 1, 2, 3: the shade tells the window row.
    for (int t = 1; t <= 3; ++t) m->set_solid_tile(t, t);
    for (int row = 0; row < 3; ++row) memset(m->ctx->vram + 0x1C00 + row * 32, row + 1, 32);
    m->write(0xFF4A, c.wy);
    m->write(0xFF4B, 7);
    const u8 with = BG_ON | TILES_8000 | WIN_ON | WIN_MAP_9C00;
    start(*m, c.off_at == 0 ? (u8)(with & ~WIN_ON) : with);
    for (int line = 1; line < 144; ++line) {
        if (line == c.off_at || line == c.on_at || line == c.wy_change_line) {
            m->run_to_line(line);
            if (line == c.off_at) m->write(0xFF40, (u8)(0x80 | (with & ~WIN_ON)));
            if (line == c.on_at) m->write(0xFF40, (u8)(0x80 | with));
            if (line == c.wy_change_line) m->write(0xFF4A, c.new_wy);
        }
    }
    finish_frame(*m);
    EXPECT_EQ(m->shade(80, c.probe_line), c.probe_shade);
    EXPECT_EQ(m->ppu->window_line, c.window_lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLines,
    ::testing::Values(
        // On for lines 0-9, off for 10-19: line 20 shows window line 10 (row 1), not 20 (row 2).
        WindowLineCase{"resumes_with_next_window_line", 0, 10, 20, -1, 0, 20, 2, 134},
        WindowLineCase{"off_lines_show_background", 0, 10, 20, -1, 0, 15, 0, 134},
        // WY 50 lowered to 10 at line 30, after LY passed it: the window never starts.
        WindowLineCase{"lowered_wy_does_not_start", 50, -1, -1, 30, 10, 100, 0, 0},
        // WY 5 matched while the window was off: switching it on later does not start it.
        WindowLineCase{"match_while_off_does_not_count", 5, 0, 10, -1, 0, 100, 0, 0},
        WindowLineCase{"starts_at_wy", 40, -1, -1, -1, 0, 39, 0, 104}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Sprites

TEST(Sprites, TallSpriteCutByTheTopEdge)
{
    auto m = scene(KIND_DMG);
    m->set_solid_tile(2, 1);
    m->set_solid_tile(3, 2);
    m->set_sprite(0, 8, 8, 3, 0); // tile 3: bit 0 is ignored for 8x16
    start(*m, BG_ON | TILES_8000 | OBJ_ON | OBJ_TALL);
    finish_frame(*m);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(m->shade(0, y), 2) << y; // lower half (tile 3)
    EXPECT_EQ(m->shade(0, 8), 0);
    EXPECT_EQ(m->shade(8, 0), 0);
}

TEST(Sprites, TenPerLineInOamOrder)
{
    auto m = scene(KIND_DMG);
    m->set_solid_tile(1, 3);
    for (int i = 0; i < 10; ++i) m->set_sprite(i, 16, 16 + i * 8, 1, 0); // columns 8-87
    m->set_sprite(10, 16, 8, 1, 0); // the eleventh, leftmost: not drawn
    start(*m, BG_ON | TILES_8000 | OBJ_ON);
    finish_frame(*m);
    EXPECT_EQ(m->shade(0, 0), 0);
    for (int x = 8; x < 88; ++x) EXPECT_EQ(m->shade(x, 0), 3) << x;
}

struct OverlapCase {
    const char* name;
    int kind;
    u8 opri;
    u8 x_a, x_b; // sprite A is OAM entry 0 (colour 1), B entry 1 (colour 2)
    u8 shade_at_12;
};

class SpriteOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SpriteOverlap, PriorityBetweenSprites)
{
    const OverlapCase& c = GetParam();
    auto m = scene(c.kind);
    m->set_solid_tile(1, 1);
    m->set_solid_tile(2, 2);
    m->set_sprite(0, 16, c.x_a, 1, 0);
    m->set_sprite(1, 16, c.x_b, 2, 0);
    if (c.kind == KIND_CGB) m->write(0xFF6C, c.opri);
    start(*m, BG_ON | TILES_8000 | OBJ_ON);
    finish_frame(*m);
    EXPECT_EQ(m->shade(12, 0), c.shade_at_12);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SpriteOverlap,
    ::testing::Values(OverlapCase{"dmg_smaller_x_wins", KIND_DMG, 1, 20, 16, 2},
                      OverlapCase{"dmg_equal_x_lower_index_wins", KIND_DMG, 1, 20, 20, 1},
                      OverlapCase{"compat_smaller_x_wins", KIND_COMPAT, 1, 20, 16, 2},
                      OverlapCase{"cgb_oam_order_wins", KIND_CGB, 0, 20, 16, 1},
                      OverlapCase{"cgb_opri_sorts_by_x", KIND_CGB, 1, 20, 16, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct BehindCase {
    const char* name;
    int kind;
    u8 bg_color;
    u8 expected_shade;
};

class SpriteBehind : public ::testing::TestWithParam<BehindCase> {};

// Sprite A (behind the background) comes first at the column; B (in front) must not show
// through where A loses against a non-zero background pixel.
TEST_P(SpriteBehind, LosingSpriteStillHidesLaterOnes)
{
    const BehindCase& c = GetParam();
    auto m = scene(c.kind);
    m->set_solid_tile(0, c.bg_color);
    m->set_solid_tile(1, 2);
    m->set_solid_tile(2, 3);
    m->set_sprite(0, 16, 16, 1, 0x80);
    m->set_sprite(1, 16, 16, 2, 0x00);
    start(*m, BG_ON | TILES_8000 | OBJ_ON);
    finish_frame(*m);
    EXPECT_EQ(m->shade(8, 0), c.expected_shade);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpriteBehind,
                         ::testing::Values(BehindCase{"dmg_bg_wins", KIND_DMG, 1, 1},
                                           BehindCase{"dmg_bg_zero", KIND_DMG, 0, 2},
                                           BehindCase{"cgb_bg_wins", KIND_CGB, 1, 1},
                                           BehindCase{"cgb_bg_zero", KIND_CGB, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MasterCase {
    const char* name;
    int kind;
    u8 lcdc_bg_bit;
    u8 bg_shade; // column 40 (background only)
    u16 bg_color;
    u8 sprite_shade; // column 8 (sprite over a non-zero tile with every priority flag)
};

class BackgroundBit : public ::testing::TestWithParam<MasterCase> {};

TEST_P(BackgroundBit, LcdcBitZeroByMode)
{
    const MasterCase& c = GetParam();
    auto m = scene(c.kind);
    m->set_solid_tile(0, 1);
    m->set_solid_tile(1, 2);
    memset(m->ctx->vram + 0x2000 + 0x1800, 0x80, 0x400); // CGB: background priority everywhere
    m->set_sprite(0, 16 + 10, 16, 1, 0x80); // lines 10-17, columns 8-15
    start(*m, (u8)(c.lcdc_bg_bit | TILES_8000 | OBJ_ON));
    finish_frame(*m);
    EXPECT_EQ(m->shade(40, 10), c.bg_shade);
    EXPECT_EQ(m->color(40, 10), c.bg_color);
    EXPECT_EQ(m->shade(8, 10), c.sprite_shade);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BackgroundBit,
    ::testing::Values(
        // Native CGB: bit 0 clear takes every priority from the background; it is still drawn.
        MasterCase{"cgb_clear", KIND_CGB, 0, 1, 0x7FFF, 2}, MasterCase{"cgb_set", KIND_CGB, BG_ON, 1, 0x7FFF, 1},
        // DMG: bit 0 clear blanks the background (shade 0, DMG white); sprites still draw.
        MasterCase{"dmg_clear", KIND_DMG, 0, 0, 0x67DC, 2}, MasterCase{"dmg_set", KIND_DMG, BG_ON, 1, 0x32EE, 1},
        MasterCase{"compat_clear", KIND_COMPAT, 0, 0, 0x67DC, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Writes in the middle of the drawing period

struct MidLineCase {
    const char* name;
    u32 cycles_into_drawing;
    int first_new_column; // 160: the write comes too late for this line
};

class MidLineWrite : public ::testing::TestWithParam<MidLineCase> {};

TEST_P(MidLineWrite, TakesEffectTwelveDotsEarlierThanTheCycle)
{
    const MidLineCase& c = GetParam();
    auto m = scene(KIND_DMG);
    m->set_solid_tile(0, 1);
    start(*m, BG_ON | TILES_8000);
    m->run_to_drawing(30);
    m->run(c.cycles_into_drawing);
    m->write(0xFF47, 0xEC); // colour 1 -> shade 3
    finish_line(*m, 30);
    for (int x = 0; x < 160; ++x) ASSERT_EQ(m->shade(x, 30), x < c.first_new_column ? 1 : 3) << x;
    finish_line(*m, 31);
    EXPECT_EQ(m->shade(0, 31), 3);
}

INSTANTIATE_TEST_SUITE_P(Cycles, MidLineWrite,
                         ::testing::Values(MidLineCase{"at_start", 0, 0}, MidLineCase{"before_first_dot", 12, 0},
                                           MidLineCase{"cycle_50", 50, 38}, MidLineCase{"cycle_171", 171, 159},
                                           MidLineCase{"after_drawing", 172, 160}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MidLine, SpriteListIsKeptForTheWholeLine)
{
    auto m = scene(KIND_DMG);
    m->set_solid_tile(1, 3);
    m->set_sprite(0, 16 + 30, 8 + 100, 1, 0); // columns 100-107 on line 30
    start(*m, BG_ON | TILES_8000 | OBJ_ON);
    m->run_to_drawing(30);
    m->run(40); // the list is built with the first dots
    m->ctx->oam[1] = 8 + 120; // moving it now changes nothing on this line
    finish_line(*m, 30);
    EXPECT_EQ(m->shade(100, 30), 3);
    EXPECT_EQ(m->shade(120, 30), 0);
}

// ---------------------------------------------------------------------------------------------
// Colours

TEST(Colors, CompatibilityModeUsesPaletteMemory)
{
    auto m = scene(KIND_COMPAT);
    m->set_solid_tile(0, 2);
    m->set_solid_tile(1, 1);
    m->set_sprite(0, 16, 8, 1, 0x10); // OBP1 / OBJ palette 1
    m->set_sprite(1, 16, 16, 1, 0x00); // OBP0 / OBJ palette 0
    m->write(0xFF49, 0xE4);
    m->write(0xFF48, 0xE8); // colour 1 -> shade 2
    start(*m, BG_ON | TILES_8000 | OBJ_ON);
    finish_frame(*m);
    // Combination 0: BG palette 0 from colour 116, OBJ palettes from colour 16.
    EXPECT_EQ(m->color(40, 5), compat_palette_words[116 + 2]);
    EXPECT_EQ(m->shade(40, 5), 2);
    EXPECT_EQ(m->color(0, 0), compat_palette_words[16 + 1]);
    EXPECT_EQ(m->color(8, 0), compat_palette_words[16 + 2]);
    EXPECT_EQ(m->shade(8, 0), 2);
}

TEST(Colors, DmgShadesAndFixedColours)
{
    auto m = scene(KIND_DMG);
    const int dots[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    m->set_tile(0, dots);
    m->write(0xFF47, 0x1B); // reversed: colour c -> shade 3 - c
    start(*m, BG_ON | TILES_8000);
    finish_frame(*m);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(m->shade(x, 0), 3 - x);
        EXPECT_EQ(m->color(x, 0), dmg_palette_rgb555[3 - x]);
        EXPECT_EQ(m->ppu->line_bg_color[x], x) << "the line buffer keeps the colour number";
    }
}

TEST(Colors, CgbAttributesPickPaletteBankAndFlips)
{
    auto m = scene(KIND_CGB);
    const int dots[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    m->set_tile(5, dots, 1);    // bank 1
    m->ctx->vram[0x1800] = 5;   // map cell (0, 0)
    m->ctx->vram[0x3800] = 0x2B; // palette 3, bank 1, X flip
    for (int e = 0; e < 4; ++e) m->set_cgb_color(false, 3, e, (u16)(0x100 + e));
    start(*m, BG_ON | TILES_8000);
    finish_frame(*m);
    // X flip: the row reads 0 0 0 0 0 3 2 1.
    EXPECT_EQ(m->color(7, 0), 0x101);
    EXPECT_EQ(m->color(6, 0), 0x102);
    EXPECT_EQ(m->color(5, 0), 0x103);
    EXPECT_EQ(m->color(0, 0), 0x100);
    EXPECT_EQ(m->shade(5, 0), 3);
}

// ---------------------------------------------------------------------------------------------
// Extended-view margins

TEST(Margins, SetViewMarginsClampsAndClears)
{
    auto m = scene(KIND_CGB);
    m->ppu->framebuffer[5] = 3;
    ppu_set_view_margins(m->ppu, 100, -5);
    EXPECT_EQ(m->ppu->margin_left, 48);
    EXPECT_EQ(m->ppu->margin_right, 0);
    EXPECT_EQ(m->ppu->view_width, 208);
    EXPECT_EQ(m->ppu->framebuffer[5], 0);
    EXPECT_EQ(m->ppu->color_framebuffer[100], 0);
    EXPECT_EQ(m->ppu->rgb_framebuffer[PPU_MAX_WIDTH * PPU_HEIGHT - 1], 0xFF000000u);
    ppu_set_view_margins(nullptr, 1, 1); // ignored
}

struct MarginCase {
    const char* name;
    int pillarbox, pillar_left, pillar_right;
    bool window_covers;
    u8 left_shade, right_shade;
};

class MarginDrawing : public ::testing::TestWithParam<MarginCase> {};

TEST_P(MarginDrawing, MarginsFromTheWrappedMap)
{
    const MarginCase& c = GetParam();
    auto m = scene(KIND_DMG);
    ppu_set_view_margins(m->ppu, 8, 16);
    m->set_solid_tile(1, 1);
    m->set_solid_tile(2, 2);
    for (int row = 0; row < 32; ++row) {
        m->ctx->vram[0x1800 + row * 32 + 31] = 1; // left of column 0 (wraps)
        m->ctx->vram[0x1800 + row * 32 + 21] = 2; // columns 168-175
    }
    m->write(0xFF4B, 7);
    g_gbws_pillarbox = c.pillarbox;
    g_gbws_pillarbox_left = c.pillar_left;
    g_gbws_pillarbox_right = c.pillar_right;
    start(*m, (u8)(BG_ON | TILES_8000 | (c.window_covers ? WIN_ON | WIN_MAP_9C00 : 0)));
    finish_frame(*m);
    g_gbws_pillarbox = g_gbws_pillarbox_left = g_gbws_pillarbox_right = 0;
    EXPECT_EQ(m->shade(-1, 50), c.left_shade);
    EXPECT_EQ(m->shade(-8, 50), c.left_shade);
    EXPECT_EQ(m->shade(170, 50), c.right_shade);
    EXPECT_EQ(m->shade(160, 50), 0);
    EXPECT_EQ(m->color(-1, 50), c.left_shade ? dmg_palette_rgb555[c.left_shade] : 0x0000);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarginDrawing,
                         ::testing::Values(MarginCase{"drawn", 0, 0, 0, false, 1, 2},
                                           MarginCase{"pillarbox", 1, 0, 0, false, 0, 0},
                                           MarginCase{"left_blanked", 0, 1, 0, false, 0, 2},
                                           MarginCase{"right_blanked", 0, 0, 1, false, 1, 0},
                                           MarginCase{"window_covers", 0, 0, 0, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Margins, MarginPalettesAreTakenAtLineZero)
{
    auto m = scene(KIND_DMG);
    ppu_set_view_margins(m->ppu, 8, 8);
    m->set_solid_tile(0, 1);
    start(*m, BG_ON | TILES_8000);
    m->run_to_line(50);
    m->write(0xFF47, 0xEC); // colour 1 -> shade 3 on screen from line 50
    finish_frame(*m);
    EXPECT_EQ(m->shade(0, 60), 3);
    EXPECT_EQ(m->shade(-1, 60), 1);
    EXPECT_EQ(m->shade(160, 60), 1);
    EXPECT_EQ(m->ppu->margin_bgp, 0xE4);
}

TEST(Margins, NoMarginsMeansNoMarginWork)
{
    auto m = scene(KIND_DMG);
    m->set_solid_tile(0, 1);
    start(*m, BG_ON | TILES_8000);
    finish_frame(*m);
    EXPECT_EQ(m->ppu->view_width, 160);
    EXPECT_EQ(m->ppu->margin_bgp, 0); // never taken
    EXPECT_EQ(m->shade(159, 143), 1);
    EXPECT_EQ(m->ppu->framebuffer[160 * 144], 0); // nothing beyond the 160-wide frame
}

} // namespace
