// The background drawn with byte shuffles against the portable drawing, on the edges of its
// runs: every fine scroll with runs that start and end anywhere in a tile (a part of a tile at
// either end, or inside one tile), the map row's wrap from column 31 to 0, signed and unsigned
// tile numbers, each attribute bit on its own, window start columns, mid-line writes of the
// scroll, palettes and LCDC between segments, and lines with margins. Every byte of the record
// must agree.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "test_ppu_fixture.h"

namespace {

// Two machines on the same scene: one draws with byte shuffles, one without.
struct Pair {
    PpuMachine shuffled, portable;
    explicit Pair(int kind) : shuffled(kind), portable(kind) {}
    template <typename F> void both(F f)
    {
        f(shuffled);
        f(portable);
    }
};


// VRAM with every tile row different, tile attributes from `attr` (all cells alike unless it
// is negative: then each cell its own), palettes with every colour different.
void fill(PpuMachine& m, int attr)
{
    std::mt19937 rng(5);
    for (u32 i = 0; i < GB_VRAM_SIZE; ++i) m.ctx->vram[i] = (u8)rng();
    for (int cell = 0; cell < 0x800; ++cell)
        m.ctx->vram[0x2000 + 0x1800 + cell] = attr < 0 ? (u8)rng() : (u8)attr;
    for (int i = 0; i < 64; ++i) {
        m.ppu->bg_palette_ram[i] = (u8)(i * 37 + 11);
        m.ppu->obj_palette_ram[i] = (u8)(i * 53 + 7);
        m.ppu->margin_palette_ram[i] = (u8)(i * 29 + 3);
        m.ppu->margin_palette_ram[64 + i] = (u8)(i * 31 + 5);
    }
    m.hide_all_sprites();
    m.ppu->bgp = 0x1B;
    m.ppu->margin_bgp = 0x6C;
    m.ppu->mode = 3;
}

void begin_line(PpuMachine& m, int ly, u8 lcdc, u8 scx, u8 scy, u8 wx, u8 wy)
{
    GBPpu* p = m.ppu;
    p->ly = (u8)ly;
    p->lcdc = p->latched_lcdc = lcdc;
    p->scx = scx;
    p->scy = scy;
    p->wx = wx;
    p->wy = wy;
    p->window_line = (u8)(ly * 3);
    p->window_triggered = 1;
    p->render_x = 0;
    p->win_rendered_line = 0;
    p->sprite_list_built = 0;
}

// Draws the line on both machines in segments ending at `ends` (the last one 160), with
// `between` applied to both after each segment, then compares them.
template <typename Between>
std::string draw_and_compare(Pair& pair, const std::vector<int>& ends, Between between)
{
    for (int shuffled = 1; shuffled >= 0; --shuffled) {
        PpuMachine& m = shuffled ? pair.shuffled : pair.portable;
        g_ppu_byte_shuffles = shuffled;
        for (size_t i = 0; i < ends.size(); ++i) {
            render_segment(m.ppu, m.ctx, ends[i]);
            between(m, (int)i);
        }
        ppu_render_scanline(m.ppu, m.ctx);
    }
    const u8* a = reinterpret_cast<const u8*>(pair.shuffled.ppu);
    const u8* b = reinterpret_cast<const u8*>(pair.portable.ppu);
    for (size_t i = 0; i < sizeof(GBPpu); ++i)
        if (a[i] != b[i])
            return "record byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " shuffled, " +
                   std::to_string(b[i]) + " portable";
    return "";
}

std::string draw_and_compare(Pair& pair, const std::vector<int>& ends)
{
    return draw_and_compare(pair, ends, [](PpuMachine&, int) {});
}

struct ModeCase {
    const char* name;
    int kind;
    int attr; // native CGB: the attribute of every cell (-1: each cell its own)
    u8 lcdc;
};

const ModeCase kModes[] = {
    {"dmg, tiles at 0x8000", KIND_DMG, 0, 0x91},
    {"dmg, signed tiles at 0x9000", KIND_DMG, 0, 0x81},
    {"compat, map 0x9C00", KIND_COMPAT, 0, 0x99},
    {"cgb, plain attributes", KIND_CGB, 0x00, 0x91},
    {"cgb, palette 5", KIND_CGB, 0x05, 0x91},
    {"cgb, bank 1", KIND_CGB, 0x08, 0x91},
    {"cgb, X flip", KIND_CGB, 0x20, 0x91},
    {"cgb, Y flip", KIND_CGB, 0x40, 0x91},
    {"cgb, priority", KIND_CGB, 0x80, 0x91},
    {"cgb, every bit", KIND_CGB, 0xEF, 0x81},
    {"cgb, each cell its own", KIND_CGB, -1, 0x91},
    {"cgb, each cell its own, signed tiles", KIND_CGB, -1, 0x81},
};

// Each test runs over every mode, on a pair filled for it, with the shuffles' whole tiles in
// 256-bit lanes (where the processor has them) and in 128-bit ones; the drawing forms are put
// back after.
class MapRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_ppu_byte_shuffles)
            GTEST_SKIP() << "this processor has no byte shuffles";
    }
    void TearDown() override
    {
        g_ppu_byte_shuffles = saved_;
        g_ppu_wide_lanes = saved_wide_;
    }
    template <typename F> void for_each_mode(F f)
    {
        for (const bool wide : {true, false}) {
            if (wide && !saved_wide_) continue;
            g_ppu_wide_lanes = wide;
            SCOPED_TRACE(wide ? "256-bit lanes" : "128-bit lanes");
            for (const ModeCase& mode : kModes) {
                Pair pair(mode.kind);
                pair.both([&](PpuMachine& m) { fill(m, mode.attr); });
                f(mode, pair);
                if (HasFatalFailure())
                    return;
            }
        }
    }
    const bool saved_ = g_ppu_byte_shuffles;
    const bool saved_wide_ = g_ppu_wide_lanes;
};

// Every fine scroll (and the map row's wrap: SCX near 255), runs starting and ending at every
// dot of a tile, one segment inside a single tile.
TEST_F(MapRuns, EveryFineScrollAndRunEdge)
{
    for_each_mode([](const ModeCase& mode, Pair& pair) {
        for (int scx : {0, 1, 3, 7, 8, 13, 248, 250, 255}) {
            for (const std::vector<int>& ends : std::vector<std::vector<int>>{
                     {160}, {1, 160}, {7, 160}, {8, 160}, {9, 160}, {3, 5, 160}, {2, 3, 4, 150, 159, 160},
                     {12, 20, 21, 29, 36, 160}, {80, 81, 160}}) {
                const int ly = (scx * 7 + (int)ends.size()) % 144;
                pair.both([&](PpuMachine& m) { begin_line(m, ly, mode.lcdc, (u8)scx, (u8)(ly * 5), 167, 0); });
                ASSERT_EQ(draw_and_compare(pair, ends), "")
                    << mode.name << ", SCX " << scx << ", " << ends.size() << " segments";
            }
        }
    });
}

// The window from each start column (WX 0-7 cut its first dots, 166 shows one column), with
// the background before it at every fine scroll.
TEST_F(MapRuns, WindowStartColumns)
{
    for_each_mode([](const ModeCase& mode, Pair& pair) {
        for (int wx : {0, 1, 6, 7, 8, 14, 15, 86, 87, 159, 165, 166, 167}) {
            for (int scx : {0, 5}) {
                const u8 lcdc = (u8)(mode.lcdc | 0x20 | (wx & 1 ? 0x40 : 0));
                pair.both([&](PpuMachine& m) { begin_line(m, 40 + wx % 50, lcdc, (u8)scx, 9, (u8)wx, 0); });
                ASSERT_EQ(draw_and_compare(pair, {wx % 3 ? 160 : 100, 160}), "")
                    << mode.name << ", WX " << wx << ", SCX " << scx;
            }
        }
    });
}

// Writes between segments: scroll, LCDC (maps, tile data, window, background off), BGP and
// palette memory.
TEST_F(MapRuns, MidLineWrites)
{
    struct Write {
        const char* name;
        void (*apply)(PpuMachine& m, int segment);
    } writes[] = {
        {"SCX", [](PpuMachine& m, int s) { m.ppu->scx = (u8)(m.ppu->scx + 3 + s); }},
        {"SCY", [](PpuMachine& m, int s) { m.ppu->scy = (u8)(m.ppu->scy + 1 + s); }},
        {"LCDC maps and tile data", [](PpuMachine& m, int s) { m.ppu->lcdc ^= (u8)(s & 1 ? 0x08 : 0x10); }},
        {"LCDC window on", [](PpuMachine& m, int) { m.ppu->lcdc |= 0x20; }},
        {"LCDC background off", [](PpuMachine& m, int) { m.ppu->lcdc &= 0xFE; }},
        {"BGP", [](PpuMachine& m, int s) { m.ppu->bgp = (u8)(0xE4 ^ (s * 0x55)); }},
        {"palette memory", [](PpuMachine& m, int s) { m.ppu->bg_palette_ram[(s * 9) & 63] ^= 0x5A; }},
    };
    for_each_mode([&](const ModeCase& mode, Pair& pair) {
        for (const Write& w : writes) {
            pair.both([&](PpuMachine& m) { begin_line(m, 77, mode.lcdc, 3, 21, 90, 0); });
            ASSERT_EQ(draw_and_compare(pair, {5, 19, 64, 65, 130, 160}, w.apply), "") << mode.name << ", " << w.name;
        }
    });
}

// Lines with margins on either side: the margin columns are drawn one at a time, the screen
// between them in runs.
TEST_F(MapRuns, LinesWithMargins)
{
    for_each_mode([](const ModeCase& mode, Pair& pair) {
        for (int margins : {1, 7, 8, 48}) {
            for (int scx : {0, 4}) {
                pair.both([&](PpuMachine& m) {
                    ppu_set_view_margins(m.ppu, margins, 48 - margins);
                    fill(m, mode.attr);
                    begin_line(m, 1 + margins, mode.lcdc, (u8)scx, 2, 167, 0);
                });
                ASSERT_EQ(draw_and_compare(pair, {33, 160}), "") << mode.name << ", margins " << margins;
            }
        }
    });
}

} // namespace
