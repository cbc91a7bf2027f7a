// The raster effects of the closing sequence, line by line: the wave band's SCX values and the
// text page's LCDC split. A read tap notes, at every read of LY and STAT, the line the code
// sees and the SCX and LCDC the display has at that moment; the writes between two reads are
// checked against the wave table and the line of the read before them.
#include <gtest/gtest.h>

#include "closing_fixture.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"

namespace {

using namespace closing;

struct Seen {
    u16 reg; // rLY or rSTAT
    u8 ly, mode, scx, lcdc;
};
std::vector<Seen> g_seen;

// The line and mode as the read about to happen returns them (the LCD is caught up first, and a
// change a few cycles old still reads its former value).
void note_read(GBContext* ctx, u16 address)
{
    if (address != rLY && address != rSTAT)
        return;
    gb_sync(ctx);
    GBPpu* p = ctx->ppu;
    u32 window = ctx->cgb_double_speed ? 2 : 4;
    u8 ly = (i32)(p->ly_changed_at + window - ctx->cycles) > 0 ? p->ly_prev : p->ly;
    u8 stat = (i32)(p->stat_changed_at + window - ctx->cycles) > 0 ? p->stat_prev : ppu_read_register(p, rSTAT);
    g_seen.push_back({address, ly, (u8)(stat & 3), p->scx, p->lcdc});
}

// One translated run with the tap on; SCX as the run left it in `scx`.
std::vector<Seen> run_seen(const RigCart& cart, const RigSetup& setup, u16 entry, u8* scx = nullptr)
{
    GBContext* ctx = rig_game_machine(cart, setup);
    g_seen.clear();
    gb_custom_read_tap = note_read;
    RigResult r = rig_call(ctx, entry);
    gb_custom_read_tap = nullptr;
    EXPECT_TRUE(r.returned) << r.failure;
    if (scx)
        *scx = ctx->ppu->scx;
    gb_context_destroy(ctx);
    return g_seen;
}

// The band loop from index `first` on: no other code reads LY after it, so the LY reads come in
// pairs (the line for the index, then the test against the band's end) with SCX set between them
// to the wave entry of the first read's line. Returns the lines written, in order, and checks
// that the loop stops exactly at the first test that finds `end` reached.
// Each pass writes in an HBlank: the last STAT read before its line's read saw mode 0.
std::vector<u8> band_lines(const std::vector<Seen>& seen, size_t first, u8 phase, u8 end)
{
    std::vector<const Seen*> ly, stat_before;
    const Seen* stat = nullptr;
    for (size_t i = first; i < seen.size(); i++) {
        if (seen[i].reg == rSTAT)
            stat = &seen[i];
        if (seen[i].reg == rLY) {
            ly.push_back(&seen[i]);
            stat_before.push_back(stat);
            stat = nullptr;
        }
    }
    EXPECT_EQ(ly.size() % 2, 0u);
    std::vector<u8> lines;
    for (size_t i = 0; i + 1 < ly.size(); i += 2) {
        const Seen& index = *ly[i];
        const Seen& test = *ly[i + 1];
        EXPECT_TRUE(stat_before[i] && stat_before[i]->mode == 0) << "no HBlank before line " << (int)index.ly;
        EXPECT_EQ(test.scx, wave((u8)((index.ly + phase) & 0x0F))) << "line " << (int)index.ly;
        EXPECT_EQ(test.ly >= end, i + 2 >= ly.size()) << "line " << (int)test.ly;
        lines.push_back(index.ly);
    }
    return lines;
}

// Every line of the band once or more, in order, from `from` to the band's end.
void expect_every_line(const std::vector<u8>& lines, u8 from, u8 to)
{
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), from);
    for (size_t i = 1; i < lines.size(); i++)
        EXPECT_TRUE(lines[i] == lines[i - 1] || lines[i] == lines[i - 1] + 1) << "after line " << (int)lines[i - 1];
    EXPECT_GE(lines.back() + 1, to);
    EXPECT_LE(lines.back(), to);
}

TEST(ClosingRaster, WaveBandRewritesScxLineByLine)
{
    RigCart cart = closing_cartridge();
    struct Case {
        u8 end, frame;
    };
    for (const Case c : {Case{0x30, 0x14}, Case{0x8B, 0x3F}, Case{0x0D, 0x00}}) {
        SCOPED_TRACE(testing::Message() << "band to " << std::hex << (int)c.end << ", frame " << (int)c.frame);
        u8 scx = 0xFF;
        std::vector<Seen> seen = run_seen(cart, [&](GBContext* m) {
            closing_machine_setup(m);
            rig_select_bank(m, 0x1A);
            rig_poke(m, sA2DF, c.end);
            rig_poke(m, hFF97, c.frame);
        }, 0x4400, &scx);
        EXPECT_EQ(scx, 0); // at the band's end, written in an HBlank
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().reg, rSTAT);
        EXPECT_EQ(seen.back().mode, 0);
        // The top wait ends below line 0x0C, the first-line wait at 0x10.
        size_t i = 0;
        while (i < seen.size() && !(seen[i].reg == rLY && seen[i].ly < 0x0C))
            i++;
        while (i < seen.size() && !(seen[i].reg == rLY && seen[i].ly >= 0x10))
            i++;
        ASSERT_LT(i, seen.size());
        EXPECT_EQ(seen[i].ly, 0x10);
        u8 phase = (u8)((c.frame & 0x3C) >> 2);
        std::vector<u8> lines = band_lines(seen, i + 1, phase, c.end);
        if (c.end <= 0x10) {
            EXPECT_EQ(lines.size(), 1u); // one pass, whatever the end
        } else {
            expect_every_line(lines, 0x10, c.end);
        }
    }
}

TEST(ClosingRaster, WaveBandStartsAtTheLineTheSoundTickLeftItOn)
{
    // A sound tick that lasts until line 0x20: the wait for line 0x10 passes at once. The
    // driver's frame behind 0x2A96 stands in as one that reads LY until then.
    RigCart cart = closing_cartridge();
    std::vector<Seen> seen = run_seen(cart, [](GBContext* m) {
        closing_machine_setup(m);
        rig_intercept(0x4030, [](GBContext* c) {
            while (gb_read8(c, rLY) < 0x20)
                gb_tick(c, 16);
            rig_ret(c);
        });
        rig_select_bank(m, 0x1A);
        rig_poke(m, sA2DF, 0x40);
        rig_poke(m, hFF97, 0x24);
    }, 0x4400);
    // The top wait, the tick's reads up to line 0x20, then the band's own first-line test.
    size_t i = 0;
    while (i < seen.size() && !(seen[i].reg == rLY && seen[i].ly < 0x0C))
        i++;
    while (i < seen.size() && !(seen[i].reg == rLY && seen[i].ly >= 0x20))
        i++;
    i++;
    while (i < seen.size() && seen[i].reg != rLY)
        i++;
    ASSERT_LT(i, seen.size());
    const u8 first = seen[i].ly;
    EXPECT_GE(first, 0x20);
    EXPECT_LE(first, 0x21);
    std::vector<u8> lines = band_lines(seen, i + 1, (0x24 & 0x3C) >> 2, 0x40);
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(lines.front(), first);
    EXPECT_LE(lines.front(), first + 1);
    expect_every_line(lines, lines.front(), 0x40);
}

TEST(ClosingRaster, TextPageSplitsAtLine6FAndWavesTheBand)
{
    RigCart cart = closing_cartridge();
    std::vector<Seen> seen = run_seen(cart, [](GBContext* m) {
        closing_machine_setup(m);
        rig_select_bank(m, 0x1A);
        rig_poke(m, sA266, 0x05); // the band waves
        rig_poke(m, sA267, 0x01);
        rig_poke(m, sA2D6, 1);
        rig_poke(m, hFF97, 0x08);
        rig_set(m, {rLYC, 0x6F}); // the coincidence flag is no mode: the split still takes 0x6F's HBlank
    }, 0x409E);
    // Every read before the split sees 0xC3; the last STAT read before it is the HBlank of line
    // 0x6F; every read after it sees 0xD3.
    size_t split = 0;
    while (split < seen.size() && seen[split].lcdc == 0xC3)
        split++;
    ASSERT_GT(split, 0u);
    ASSERT_LT(split, seen.size());
    const Seen& before = seen[split - 1];
    EXPECT_EQ(before.reg, rSTAT);
    EXPECT_EQ(before.mode, 0);
    EXPECT_EQ(before.ly, 0x6F);
    for (size_t i = split; i < seen.size(); i++)
        ASSERT_EQ(seen[i].lcdc, 0xD3) << i;
    std::vector<u8> lines = band_lines(seen, split, 2, 0x8B);
    ASSERT_FALSE(lines.empty());
    expect_every_line(lines, lines.front() == 0x6F ? 0x6F : 0x70, 0x8B); // the split's HBlank or the next
}

TEST(ClosingRaster, FinalStepSplitsWithoutTheWave)
{
    RigCart cart = closing_cartridge();
    std::vector<Seen> seen = run_seen(cart, [](GBContext* m) {
        closing_machine_setup(m);
        rig_select_bank(m, 0x1A);
        rig_set(m, {rSCX, 0x21});
        rig_set(m, {rLYC, 0x6F}); // the coincidence flag is no mode
    }, 0x4267);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().reg, rSTAT);
    EXPECT_EQ(seen.back().ly, 0x6F);
    EXPECT_EQ(seen.back().mode, 0);
    for (const Seen& s : seen)
        EXPECT_EQ(s.scx, 0x21);
}

} // namespace
