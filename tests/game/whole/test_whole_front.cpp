// The whole game from power-on on its synthetic cartridge, frame by frame through the run loop
// in strict mode: the input script walks the start screen, the file select and the map screen
// into a level; each screen is checked by the game's own state and by what VRAM and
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

TEST_F(WholeFront, ScriptWalksFromPowerOnIntoALevel)
{
    whole_run_begin(&run, kWholeScript);
    uint32_t since = 0;
    for (size_t i = 0; i < kWholeScreenCount; i++) {
        const WholeScreenMark& mark = kWholeScreens[i];
        SCOPED_TRACE(mark.name);
        whole_run_to(&run, mark.frame);
        ASSERT_EQ(run.frames, mark.frame) << "the LCD stopped completing frames";
        EXPECT_EQ(rig_peek(run.ctx, hFF9B), mark.state) << "frame " << run.frames;
        // The screen was entered anew since the mark before it.
        bool entered = false;
        for (uint32_t f = since; f < mark.frame && !entered; f++)
            entered = run.states[f] == mark.state && (f == 0 || run.states[f - 1] != mark.state);
        EXPECT_TRUE(entered) << "not entered between frames " << since << " and " << mark.frame;
        since = mark.frame;
    }
    // Double speed, switched on by the first colour start-up, was kept by the second.
    EXPECT_TRUE(run.ctx->cgb_double_speed);
    // The rest of the road is played in the level.
    whole_run_to(&run, kWholeScriptFrames);
    EXPECT_EQ(rig_peek(run.ctx, hFF9B), kWholeScreens[kWholeScreenCount - 1].state);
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

// The two digit sprites of a file's completed-level count, as the LCD's sprite memory holds
// them: "" when they are there, else what is missing.
std::string digits_shown(const WholeRun& run, u8 x, u8 count)
{
    const u8 tiles[2] = {(u8)(0x80 + (count >> 4)), (u8)(0x80 + (count & 15))};
    std::string missing;
    for (int d = 0; d < 2; d++) {
        bool found = false;
        for (int i = 0; i < 40; i++) {
            const u8* s = run.ctx->oam + 4 * i;
            found = found || (s[0] == 0x58 && s[1] == x + 8 * d && s[2] == tiles[d]);
        }
        if (!found)
            missing += "digit " + std::to_string(d) + " of the file at x " + std::to_string(x) + "; ";
    }
    return missing;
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
    EXPECT_EQ(vram_bytes(run, 0, 0x8800, 0x300), rom_bytes(run, 0x1B, 0x7000, 0x300));
    EXPECT_EQ(vram_bytes(run, 0, 0x8B00, 0x380), rom_bytes(run, 0x0C, 0x6ACA, 0x380));
    EXPECT_EQ(vram_bytes(run, 0, 0x8E80, 0x380), rom_bytes(run, 0x07, 0x6A00, 0x380));
    EXPECT_EQ(vram_bytes(run, 0, 0x9200, 0x600), rom_bytes(run, 0x07, 0x5E00, 0x600));
    std::vector<u8> bg = rom_bytes(run, 0x26, 0x7D17, 64);
    EXPECT_EQ(std::vector<u8>(run.ctx->ppu->bg_palette_ram, run.ctx->ppu->bg_palette_ram + 64), bg);
    // File 0 was never written: power-on made it new (five lives, the marker). Files 1 and 2
    // passed their check and show their counts.
    EXPECT_EQ(rig_peek(run.ctx, 0xA043), 0x05);
    EXPECT_EQ(rig_peek(run.ctx, 0xA046), 0x12);
    EXPECT_EQ(rig_peek(run.ctx, 0xA049), 0x78);
    for (unsigned n = 0; n < 3; n++)
        EXPECT_EQ(digits_shown(run, (u8)(0x20 + 0x20 * n), kWholeSavedCounts[n]), "");
    // The figure has dropped onto the floor above file 0 and stands there.
    EXPECT_EQ(rig_peek(run.ctx, sA277), 1);
    EXPECT_EQ(rig_peek(run.ctx, hFFC0), 0x7C);
    EXPECT_EQ(rig_peek(run.ctx, hFFC2), 0x28);
}

TEST_F(WholeFront, FileSelectFigureWalksTheScriptsRoad)
{
    // Quiet moments of the road, after each part of the script has played out.
    const struct {
        uint32_t frame;
        const char* what;
        u8 sub, x, y, erase, option, variant;
    } road[] = {
        {250, "the option on", 1, 0x28, 0x7C, 0x00, 1, 0},
        {280, "the option off", 1, 0x28, 0x7C, 0x00, 0, 0},
        {330, "at file 1", 1, 0x48, 0x7C, 0x00, 0, 0},
        {380, "at file 2", 1, 0x68, 0x7C, 0x00, 0, 0},
        {430, "at the switch place", 1, 0x88, 0x7C, 0x00, 0, 0},
        {470, "hanging at the top of the jump", 4, 0x88, 0x64, 0xFF, 0, 0},
        {510, "erase mode on", 1, 0x88, 0x7C, 0xFF, 0, 0},
        {610, "back at file 1", 1, 0x48, 0x7C, 0xFF, 0, 0},
        {700, "popping out of the erased file", 6, 0x48, 0xBC, 0x00, 0, 0},
        {840, "out again", 1, 0x48, 0x7C, 0x00, 0, 0},
        {1100, "back from the right edge in the other colours", 1, 0x88, 0x7C, 0x00, 0, 1},
        {1260, "back from the right edge in the first colours", 1, 0x88, 0x7C, 0x00, 0, 0},
        {1410, "back at file 0", 1, 0x28, 0x7C, 0x00, 0, 0},
        {1640, "on the floor again after the soft reset", 1, 0x28, 0x7C, 0x00, 0, 0},
        {1690, "going down into file 0", 5, 0x28, 0x99, 0x00, 0, 0},
    };
    whole_run_begin(&run, kWholeScript);
    for (const auto& w : road) {
        SCOPED_TRACE(w.what);
        whole_run_to(&run, w.frame);
        ASSERT_EQ(rig_peek(run.ctx, hFF9B), 0x1A);
        EXPECT_EQ(rig_peek(run.ctx, sA277), w.sub);
        EXPECT_EQ(rig_peek(run.ctx, hFFC2), w.x);
        EXPECT_EQ(rig_peek(run.ctx, hFFC0), w.y);
        EXPECT_EQ(rig_peek(run.ctx, sA2C6), w.erase);
        EXPECT_EQ(rig_peek(run.ctx, sA2E4), w.option);
        EXPECT_EQ(rig_peek(run.ctx, hFFF6) & 0x0F, w.variant);
        if (w.frame == 840) {
            // File 1 was erased to the new record and shows 00; file 2 kept its count.
            EXPECT_EQ(digits_shown(run, 0x40, 0x00), "");
            EXPECT_EQ(digits_shown(run, 0x60, kWholeSavedCounts[2]), "");
            for (u16 a = 0xA050; a < 0xA090; a++)
                ASSERT_EQ(rig_peek(run.ctx, a), 0) << a;
            EXPECT_EQ(rig_peek(run.ctx, 0xA093), 0x05);
            EXPECT_EQ(rig_peek(run.ctx, 0xA096), 0x12);
        }
        if (w.frame == 1100) { // the other colour variant's sprite tiles were loaded
            EXPECT_EQ(vram_bytes(run, 0, 0x8000, 0x800), rom_bytes(run, 0x2B, 0x4200, 0x800));
        }
    }
    // File 0 loaded: the game goes on with its record's counters.
    for (size_t i = 0; i < kWholeScreenCount && kWholeScreens[i].state != 0x0C; i++)
        whole_run_to(&run, kWholeScreens[i + 1].frame);
    EXPECT_EQ(rig_peek(run.ctx, hFF9B), 0x0C);
    EXPECT_EQ(rig_peek(run.ctx, sA2A3), 0x00);
    EXPECT_EQ(rig_peek(run.ctx, sA224), 0x15);
    EXPECT_EQ(rig_peek(run.ctx, sA2C5), 0x00);
    EXPECT_EQ(rig_peek(run.ctx, sA22C), 0x05);
}

TEST_F(WholeFront, AttractDemoPlaysItsLevelAndResetsToTheNextDemo)
{
    // The countdown of 0x0540 frames runs out without a press: demo 0 (the battery RAM's demo
    // number is 0) is copied to the input table and its level is started in playback mode.
    whole_run_begin(&run, nullptr);
    while (run.frames < 1200 && rig_peek(run.ctx, hFF9B) != 0x0B)
        whole_run_to(&run, run.frames + 1);
    ASSERT_EQ(rig_peek(run.ctx, hFF9B), 0x0B);
    EXPECT_GE(run.frames, 1085u);
    EXPECT_LE(run.frames, 1095u);
    EXPECT_EQ(rig_peek(run.ctx, sA2CE), 0x0F);
    EXPECT_EQ(rig_peek(run.ctx, sA269), run.cart.rom[0x05 * 0x4000 + 0x0121]);
    std::vector<u8> table;
    for (u16 a = 0xA300; a < 0xA400; a++)
        table.push_back(rig_peek(run.ctx, a));
    EXPECT_EQ(table, rom_bytes(run, 0x05, 0x7F00, 0x100));
    // The level plays the recording; the sound driver is held, so the music request made at
    // the demo's start waits. The recording's end resets the game to the start screen, with
    // the next demo's number kept below the cleared RAM.
    const uint32_t start = run.frames;
    bool played = false;
    while (run.frames < start + 600 && rig_peek(run.ctx, hFF9B) != 0x01) {
        whole_run_to(&run, run.frames + 1);
        if (rig_peek(run.ctx, hFF9B) == 0x04) {
            played = true;
            EXPECT_EQ(rig_peek(run.ctx, sA468), 0xFF) << "frame " << run.frames;
        }
    }
    EXPECT_TRUE(played);
    ASSERT_EQ(rig_peek(run.ctx, hFF9B), 0x01);
    // Demo 0 holds buttons for 280 frames in all before its end byte.
    EXPECT_GE(run.frames, start + 280);
    EXPECT_EQ(rig_peek(run.ctx, sA2CE), 0x00);
    EXPECT_EQ(rig_peek(run.ctx, sA0F0), 0x01);
}

TEST_F(WholeFront, MachineWithoutColourShowsTheMonochromeScreenForGood)
{
    whole_run_begin_monochrome(&run);
    whole_run_to(&run, 60);
    EXPECT_EQ(rig_peek(run.ctx, hFF9B), 0x00);
    EXPECT_EQ(run.ctx->ppu->lcdc, 0x91);
    EXPECT_EQ(run.ctx->ppu->bgp, 0xE4);
    EXPECT_FALSE(run.ctx->cgb_double_speed);
    // It loops at 30:570A for good: the frames end there or in the VBlank handler that
    // interrupts it, and nothing else outside the home bank runs.
    EXPECT_EQ(rig_peek(run.ctx, sA24E), 0x30);
    bool looped = false;
    for (u32 i = 0; i < GB_DISPATCH_HISTORY; i++) {
        const GBDispatchTraceEntry& e = run.ctx->dispatch_history[i];
        if (e.pc >= 0x4000 && e.pc < 0x8000) {
            EXPECT_EQ(e.bank, 0x30);
            EXPECT_TRUE(e.pc == 0x570A || e.pc == 0x570B) << e.pc;
            looped = true;
        }
    }
    EXPECT_TRUE(looped);
    EXPECT_EQ(vram_bytes(run, 0, 0x8000, 0x14A0), rom_bytes(run, 0x30, 0x4000, 0x14A0));
    EXPECT_EQ(vram_bytes(run, 0, 0x9800, 0x240), rom_bytes(run, 0x30, 0x54A0, 0x240));
    // Every tile's top row is drawn in colour 1: with BGP 0xE4, the lighter grey.
    const GBPpu* ppu = run.ctx->ppu;
    for (unsigned y : {0u, 64u, 136u})
        for (unsigned x : {0u, 80u, 152u})
            EXPECT_EQ(ppu->framebuffer[y * ppu->view_width + ppu->margin_left + x], 1) << x << "," << y;
}

} // namespace
