// The whole game from power-on on its synthetic cartridge, frame by frame through the run loop
// in strict mode: the input script walks the start screen and the file select and hands the
// game to the map screen; each screen is checked by the game's own state and by what VRAM and
// the palettes hold, and no address ever falls back to the interpreter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/devices/ppu.h"
#include "tests/game/rig_names.h"
#include "tests/game/whole/whole_run.h"
#include "tests/game/whole/whole_script.h"

namespace {

// The bytes of the cartridge at BB:AAAA.
std::vector<u8> rom_bytes(const WholeRun& run, u16 bank, u16 addr, size_t n)
{
    size_t at = (size_t)bank * 0x4000 + (addr & 0x3FFF);
    return std::vector<u8>(run.cart.rom.begin() + at, run.cart.rom.begin() + at + n);
}

std::vector<u8> vram_bytes(const WholeRun& run, unsigned vbank, u16 addr, size_t n)
{
    const u8* p = run.ctx->vram + vbank * 0x2000 + (addr - 0x8000);
    return std::vector<u8>(p, p + n);
}

// 32 x 18 map or attribute cells from 0x9800 against the cartridge's 32-wide rows.
void expect_rows(const WholeRun& run, unsigned vbank, u16 bank, u16 addr, unsigned rows, const char* what)
{
    EXPECT_EQ(vram_bytes(run, vbank, 0x9800, rows * 32), rom_bytes(run, bank, addr, rows * 32)) << what;
}

// The 15-bit colour the LCD put at (x, y) of the last frame.
u16 pixel(const WholeRun& run, unsigned x, unsigned y)
{
    const GBPpu* ppu = run.ctx->ppu;
    return ppu->color_framebuffer[y * ppu->view_width + ppu->margin_left + x];
}

u16 colour(const std::vector<u8>& palettes, unsigned palette, unsigned index)
{
    unsigned at = palette * 8 + index * 2;
    return (u16)(palettes[at] | palettes[at + 1] << 8);
}

struct WholeFront : ::testing::Test {
    WholeRun run;
    void SetUp() override { whole_strict_mode(); }
    void TearDown() override
    {
        if (run.ctx) {
            EXPECT_EQ(run.ctx->total_fallbacks, 0u);
            EXPECT_EQ(rig_unexplained_fallbacks(run.ctx), "");
            whole_run_end(&run);
        }
    }
};

TEST_F(WholeFront, ScriptWalksFromPowerOnToTheMapScreen)
{
    whole_run_begin(&run, kWholeScript);
    for (size_t i = 0; i < kWholeScreenCount; i++) {
        const WholeScreenMark& mark = kWholeScreens[i];
        SCOPED_TRACE(mark.name);
        whole_run_to(&run, mark.frame);
        ASSERT_EQ(run.frames, mark.frame) << "the LCD stopped completing frames";
        int first = whole_first_frame_in(run, mark.state);
        EXPECT_GT(first, 0) << "never in state " << (int)mark.state;
        if (i > 0) {
            int before = whole_first_frame_in(run, kWholeScreens[i - 1].state);
            EXPECT_LT(before, first) << "reached before the screen ahead of it";
        }
        EXPECT_EQ(rig_peek(run.ctx, hFF9B), mark.state) << "frame " << run.frames;
    }
}

TEST_F(WholeFront, StartScreenShowsItsPictureInItsColours)
{
    whole_run_begin(&run, nullptr);
    whole_run_to(&run, kWholeScreens[0].frame);
    ASSERT_EQ(rig_peek(run.ctx, hFF9B), 0x01);
    EXPECT_EQ(run.ctx->ppu->lcdc, 0xC3);
    // The colour start-up's tiles, attributes and palettes, the start screen's map.
    EXPECT_EQ(vram_bytes(run, 0, 0x8800, 0x1000), rom_bytes(run, 0x20, 0x4000, 0x1000));
    EXPECT_EQ(vram_bytes(run, 1, 0x8800, 0x300), rom_bytes(run, 0x20, 0x5D00, 0x300));
    EXPECT_EQ(vram_bytes(run, 1, 0x8B00, 0xD00), rom_bytes(run, 0x20, 0x5000, 0xD00));
    expect_rows(run, 1, 0x20, 0x6800, 18, "attributes");
    EXPECT_EQ(vram_bytes(run, 0, 0x9800, 0x400), rom_bytes(run, 0x05, 0x59E5, 0x400));
    std::vector<u8> bg = rom_bytes(run, 0x26, 0x7870, 64), obj = rom_bytes(run, 0x26, 0x78B0, 64);
    EXPECT_EQ(std::vector<u8>(run.ctx->ppu->bg_palette_ram, run.ctx->ppu->bg_palette_ram + 64), bg);
    EXPECT_EQ(std::vector<u8>(run.ctx->ppu->obj_palette_ram, run.ctx->ppu->obj_palette_ram + 64), obj);
    // The follow-up request's sprite tiles in both VRAM banks.
    EXPECT_EQ(vram_bytes(run, 0, 0x8000, 0x800), rom_bytes(run, 0x2A, 0x4200, 0x800));
    EXPECT_EQ(vram_bytes(run, 1, 0x8000, 0x800), rom_bytes(run, 0x2A, 0x4A00, 0x800));
    // What the LCD shows: the top row of every tile is drawn in colour 1 of its row's palette.
    const struct {
        unsigned x, y, palette;
    } cells[] = {{0, 0, 0}, {159, 0, 0}, {8, 24, 1}, {80, 96, 4}, {152, 136, 5}};
    for (const auto& c : cells)
        EXPECT_EQ(pixel(run, c.x, c.y), colour(bg, c.palette, 1)) << c.x << "," << c.y;
}

TEST_F(WholeFront, FileSelectShowsItsFilesAndTheFigureOnTheFloor)
{
    whole_run_begin(&run, kWholeScript);
    whole_run_to(&run, kWholeScreens[1].frame);
    ASSERT_EQ(rig_peek(run.ctx, hFF9B), 0x1A);
    EXPECT_EQ(run.ctx->ppu->lcdc, 0x83);
    EXPECT_EQ(vram_bytes(run, 0, 0x9800, 0x400), rom_bytes(run, 0x0C, 0x4A52, 0x400));
    expect_rows(run, 1, 0x25, 0x4000, 17, "attributes");
    EXPECT_EQ(vram_bytes(run, 0, 0x8000, 0x800), rom_bytes(run, 0x06, 0x4000, 0x800));
    EXPECT_EQ(vram_bytes(run, 0, 0x9200, 0x600), rom_bytes(run, 0x07, 0x5E00, 0x600));
    std::vector<u8> bg = rom_bytes(run, 0x26, 0x7D17, 64);
    EXPECT_EQ(std::vector<u8>(run.ctx->ppu->bg_palette_ram, run.ctx->ppu->bg_palette_ram + 64), bg);
    // Power-on found the three save records broken and made them new: each shows 00.
    for (u16 record : {0xA000, 0xA050, 0xA0A0}) {
        EXPECT_EQ(rig_peek(run.ctx, (u16)(record + 0x42)), 0x00);
        EXPECT_EQ(rig_peek(run.ctx, (u16)(record + 0x46)), 0x12);
        EXPECT_EQ(rig_peek(run.ctx, (u16)(record + 0x49)), 0x78);
    }
    // The figure has dropped onto the floor above file 0 and stands there.
    EXPECT_EQ(rig_peek(run.ctx, sA277), 1);
    EXPECT_EQ(rig_peek(run.ctx, hFFC0), 0x7C);
    EXPECT_EQ(rig_peek(run.ctx, hFFC2), 0x28);
}

} // namespace
