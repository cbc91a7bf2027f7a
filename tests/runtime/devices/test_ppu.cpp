// LCD controller timing, registers and interrupts.
#include <gtest/gtest.h>

#include <vector>

#include "test_ppu_fixture.h"

namespace {

// Requests stay set in IO_IF until something clears them, so the tests zero these bits by hand
// before a measured stretch and again after each request they count.
const u8 IF_VBLANK = 0x01;
const u8 IF_STAT = 0x02;

// ---------------------------------------------------------------------------------------------
// Post-boot state

struct ResetCase {
    const char* name;
    int kind;
    u8 dma, opri;
    u16 color;
    // Expected separately from color because on dmg and compat it is not the plain channel
    // expansion: red in 0x67DC is 28, which would expand to 0xE7, while the reset value holds
    // 0xE0.
    u32 rgb;
};

class PpuReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(PpuReset, PostBootStateByHardware)
{
    const ResetCase& c = GetParam();
    PpuMachine m(c.kind);
    GBPpu* p = m.ppu;
    EXPECT_EQ(p->lcdc, 0x91);
    EXPECT_EQ(p->stat, 0x81);
    EXPECT_EQ(p->ly, 145);
    EXPECT_EQ(p->ly_prev, 145);
    EXPECT_EQ(p->mode, 1u);
    EXPECT_EQ(p->mode_cycles, 4u);
    EXPECT_EQ(p->bgp, 0xFC);
    EXPECT_EQ(p->obp0, 0xFF);
    EXPECT_EQ(p->bgpi, 0xC0);
    EXPECT_EQ(p->dma, c.dma);
    EXPECT_EQ(p->opri, c.opri);
    EXPECT_EQ(p->color_framebuffer[0], c.color);
    // Checking the last element as well as the first shows that the fill spans the full
    // PPU_MAX_WIDTH stride, not just the 160 visible columns.
    EXPECT_EQ(p->color_framebuffer[PPU_MAX_WIDTH * PPU_HEIGHT - 1], c.color);
    EXPECT_EQ(p->rgb_framebuffer[0], c.rgb);
    EXPECT_EQ(p->view_width, 160);
    // The I/O array mirrors the registers.
    EXPECT_EQ(m.ctx->io[IO_LCDC], 0x91);
    EXPECT_EQ(m.ctx->io[IO_LY], 145);
    EXPECT_EQ(m.ctx->io[IO_BCPS], 0xC0);
    // Only bit 0 carries the setting and the other bits mirror as ones, so opri 0 gives 0xFE and
    // opri 1 gives 0xFF.
    EXPECT_EQ(m.ctx->io[IO_OPRI], (u8)(c.opri | 0xFE));
}

INSTANTIATE_TEST_SUITE_P(Hardware, PpuReset,
                         ::testing::Values(ResetCase{"dmg", KIND_DMG, 0xFF, 1, 0x67DC, 0xFFE0F8D0u},
                                           ResetCase{"compat", KIND_COMPAT, 0x00, 1, 0x67DC, 0xFFE0F8D0u},
                                           ResetCase{"cgb", KIND_CGB, 0x00, 0, 0x7FFF, 0xFFFFFFFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PpuResetState, PaletteMemoryByHardware)
{
    PpuMachine cgb(KIND_CGB);
    PpuMachine dmg(KIND_DMG);
    for (int i = 0; i < 64; i += 2) {
        // Colours are stored low byte first, so white 0x7FFF is 0xFF at the even index and 0x7F at
        // the odd one.
        EXPECT_EQ(cgb.ppu->bg_palette_ram[i] | cgb.ppu->bg_palette_ram[i + 1] << 8, 0x7FFF);
        EXPECT_EQ(cgb.ppu->obj_palette_ram[i] | cgb.ppu->obj_palette_ram[i + 1] << 8, 0x7FFF);
        EXPECT_EQ(dmg.ppu->bg_palette_ram[i], 0);
    }
}

TEST(PpuResetState, BootRomMappedStartsDark)
{
    PpuMachine m(KIND_CGB);
    // ppu_reset picks its starting state from this flag, so the flag must be set first and the
    // reset done again after the one that came with the machine.
    m.ctx->boot_rom_mapped = 1;
    ppu_reset(m.ppu, m.ctx);
    m.ctx->io[IO_IF] = 0;
    EXPECT_EQ(m.ppu->lcdc, 0);
    EXPECT_EQ(m.ppu->stat, 0);
    EXPECT_EQ(m.ppu->ly, 0);
    EXPECT_EQ(m.ppu->mode, 0u);
    EXPECT_EQ(m.ppu->mode_cycles, 0u);
    EXPECT_EQ(m.ppu->latched_lcdc, 0);
    // With the LCD off nothing moves.
    m.run(100000);
    EXPECT_EQ(m.ppu->ly, 0);
    EXPECT_EQ(m.ctx->io[IO_IF] & (IF_VBLANK | IF_STAT), 0);
}

// ---------------------------------------------------------------------------------------------
// Frame timing

TEST(PpuTiming, FirstVBlankAfterResetThenEveryFrame)
{
    PpuMachine m(KIND_CGB);
    m.ctx->io[IO_IF] = 0;
    std::vector<u32> at;
    // The bound ends exactly on the third expected VBlank. If one comes late or never, the loop
    // still stops and the size check fails before at[] is indexed.
    for (u32 t = 1; t <= 69764 + 2 * 70224 && at.size() < 3; ++t) {
        m.run(1);
        if (m.ctx->io[IO_IF] & IF_VBLANK) {
            at.push_back(t);
            m.ctx->io[IO_IF] &= (u8)~IF_VBLANK;
        }
    }
    ASSERT_EQ(at.size(), 3u);
    // Reset leaves 9 lines of VBlank (145 to 153) less the 4 cycles already spent, 9 * 456 - 4 =
    // 4100, followed by 144 visible lines, 144 * 456 = 65664; together 69764.
    EXPECT_EQ(at[0], 69764u);
    // A full frame is 154 lines of 456 cycles.
    EXPECT_EQ(at[1] - at[0], 70224u);
    EXPECT_EQ(at[2] - at[1], 70224u);
}

TEST(PpuTiming, BulkCatchUpMatchesCycleByCycle)
{
    PpuMachine a(KIND_CGB), b(KIND_CGB);
    a.run(123457);
    for (int i = 0; i < 123457; ++i) b.run(1);
    EXPECT_EQ(a.ppu->ly, b.ppu->ly);
    EXPECT_EQ(a.ppu->mode, b.ppu->mode);
    EXPECT_EQ(a.ppu->mode_cycles, b.ppu->mode_cycles);
    EXPECT_EQ(a.ppu->stat, b.ppu->stat);
    // The change times must be those at which LY and STAT really changed, not the time the
    // catch-up ran, because the delayed register reads depend on them.
    EXPECT_EQ(a.ppu->ly_changed_at, b.ppu->ly_changed_at);
    EXPECT_EQ(a.ppu->stat_changed_at, b.ppu->stat_changed_at);
}

struct LineCase {
    const char* name;
    int kind;
    // Both lengths count from the switch-on, so first_line includes oam_scan. On dmg the line
    // loses 456 - 447 = 9 cycles: 2 from the usual 80 of mode 2 and 7 after it.
    u32 oam_scan;
    u32 first_line;
};

class PpuFirstLine : public ::testing::TestWithParam<LineCase> {};

// Switching on starts at line 0 in mode 2 with a shortened first line.
TEST_P(PpuFirstLine, SwitchOnShortensTheFirstLine)
{
    const LineCase& c = GetParam();
    PpuMachine m(c.kind);
    m.run(30000);
    // 0x11 is the post-boot 0x91 with only bit 7, the LCD enable, cleared.
    m.write(0xFF40, 0x11);
    EXPECT_EQ(m.ppu->ly, 0);
    EXPECT_EQ(m.ppu->stat & 3, 0);
    m.run(5000); // nothing moves while off
    EXPECT_EQ(m.ppu->ly, 0);
    m.write(0xFF40, 0x91);
    EXPECT_EQ(m.ppu->mode, 2u);
    EXPECT_EQ(m.ppu->ly, 0);
    u32 t = 0;
    while (m.ppu->mode == 2) {
        m.run(1);
        ++t;
    }
    EXPECT_EQ(t, c.oam_scan);
    // t is not restarted, so it goes on from the end of mode 2 and measures the whole line.
    while (m.ppu->ly == 0) {
        m.run(1);
        ++t;
    }
    EXPECT_EQ(t, c.first_line);
    // The next line has its full length again.
    const u32 start = t;
    while (m.ppu->ly == 1) {
        m.run(1);
        ++t;
    }
    EXPECT_EQ(t - start, 456u);
}

INSTANTIATE_TEST_SUITE_P(Hardware, PpuFirstLine,
                         ::testing::Values(LineCase{"dmg", KIND_DMG, 78, 447}, LineCase{"cgb", KIND_CGB, 78, 446},
                                           LineCase{"compat", KIND_COMPAT, 78, 446}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PpuTiming, FirstFrameAfterSwitchOn)
{
    PpuMachine m(KIND_DMG);
    // The machine starts with the LCD already on, so it has to go off first for the next write to
    // count as a switch-on.
    m.write(0xFF40, 0x00);
    m.ctx->io[IO_IF] = 0;
    m.write(0xFF40, 0x91);
    u32 t = 0;
    while (!(m.ctx->io[IO_IF] & IF_VBLANK)) {
        m.run(1);
        ++t;
    }
    EXPECT_EQ(t, 447u + 143u * 456u);
    EXPECT_EQ(m.ppu->frame_ready, 1);
    EXPECT_EQ(m.ctx->frame_done, 1);
}

TEST(PpuTiming, SwitchOffMidFrame)
{
    PpuMachine m(KIND_CGB);
    m.run_to_drawing(70);
    m.write(0xFF40, 0x11);
    EXPECT_EQ(m.ppu->ly, 0);
    EXPECT_EQ(m.ppu->mode, 0u);
    // LY reads 0 at once after the switch-off, unlike the mode bits of STAT below, which still
    // show the old mode.
    EXPECT_EQ(m.read(0xFF44), 0);
    EXPECT_EQ(m.read(0xFF41) & 3, 3); // the change shows after the read delay
    // Moves only the clock that the read delay is measured against; the PPU itself is not stepped.
    m.ctx->cycles += 4;
    EXPECT_EQ(m.read(0xFF41) & 3, 0);
    EXPECT_EQ(m.ppu->frame_ready, 0);
}

// Drawing keeps its fixed length; the computed length is only recorded.
TEST(PpuTiming, DrawingLengthIsFixed)
{
    PpuMachine m(KIND_DMG);
    for (int i = 0; i < 10; ++i) m.set_sprite(i, 16 + 20, 8 + i * 10, 0, 0);
    m.write(0xFF43, 7);
    m.run_to_line(20);
    u32 t = 0;
    while (m.ppu->mode == 2) {
        m.run(1);
        ++t;
    }
    EXPECT_EQ(t, 80u);
    EXPECT_EQ(m.ppu->scanline_sprite_count, 10);
    // The sprites and the scroll of 7 raise the computed length 67 above the 172 that mode 3
    // really takes. The recorded HBlank is the rest of the line: 456 - 80 - 239 = 137.
    EXPECT_EQ(m.ppu->scanline_draw_cycles, 239u);
    EXPECT_EQ(m.ppu->scanline_hblank_cycles, 137u);
    t = 0;
    while (m.ppu->mode == 3) {
        m.run(1);
        ++t;
    }
    EXPECT_EQ(t, 172u);
}

// ---------------------------------------------------------------------------------------------
// LY and STAT as the CPU reads them

struct LyReadCase {
    const char* name;
    bool double_speed;
    // Cycles run after the change of LY. The cases sit on both sides of the limit: the old line is
    // still read up to 3 cycles later at normal speed, but only 1 later at double speed.
    u32 after;
    bool old_value;
};

class PpuLyRead : public ::testing::TestWithParam<LyReadCase> {};

TEST_P(PpuLyRead, OldLineForAFewCycles)
{
    const LyReadCase& c = GetParam();
    PpuMachine m(KIND_CGB);
    m.ctx->cgb_double_speed = c.double_speed ? 1 : 0;
    m.run_to_line(40); // LY changed this very cycle
    ASSERT_EQ(m.ppu->ly, 40);
    m.run(c.after);
    EXPECT_EQ(m.read(0xFF44), c.old_value ? 39 : 40);
}

INSTANTIATE_TEST_SUITE_P(Cases, PpuLyRead,
                         ::testing::Values(LyReadCase{"normal_at_change", false, 0, true},
                                           LyReadCase{"normal_3_later", false, 3, true},
                                           LyReadCase{"normal_4_later", false, 4, false},
                                           LyReadCase{"double_1_later", true, 1, true},
                                           LyReadCase{"double_2_later", true, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PpuRegisters, ReadBitsThatAlwaysShow)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF41, 0x00);
    EXPECT_EQ(m.read(0xFF41) & 0x80, 0x80);
    m.write(0xFF68, 0x00);
    // Bit 6 of the palette index registers reads as one. It is added on reading only: 0xBF reads
    // back as 0xFF below while obpi keeps 0xBF.
    EXPECT_EQ(m.read(0xFF68), 0x40);
    m.write(0xFF6A, 0xBF);
    EXPECT_EQ(m.read(0xFF6A), 0xFF);
    EXPECT_EQ(m.ppu->obpi, 0xBF);
    // STAT keeps its mode and coincidence bits against writes.
    m.run_to_drawing(3);
    m.write(0xFF41, 0x07);
    EXPECT_EQ(m.ppu->stat & 0x07, 0x03);
    EXPECT_EQ(m.ppu->stat & 0x78, 0x00);
    // LY cannot be written.
    m.write(0xFF44, 99);
    EXPECT_EQ(m.ppu->ly, 3);
    EXPECT_EQ(m.ctx->io[IO_LY], 3);
}

struct RegisterCase {
    u16 address;
    u8 written;
    u8 read_back;
};

class PpuRegisterFile : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(PpuRegisterFile, WriteThenReadAndMirror)
{
    const RegisterCase& c = GetParam();
    PpuMachine m(KIND_CGB);
    m.write(c.address, c.written);
    EXPECT_EQ(ppu_read_register(m.ppu, c.address), c.read_back);
    // The mirror holds the value as read, not as written: 0x05 sent to 0xFF6A appears as 0x45 in
    // both places.
    EXPECT_EQ(m.ctx->io[c.address - 0xFF00], c.read_back);
}

INSTANTIATE_TEST_SUITE_P(Registers, PpuRegisterFile,
                         ::testing::Values(RegisterCase{0xFF42, 0x12, 0x12}, RegisterCase{0xFF43, 0x34, 0x34},
                                           RegisterCase{0xFF45, 0x56, 0x56}, RegisterCase{0xFF47, 0xE4, 0xE4},
                                           RegisterCase{0xFF48, 0x1B, 0x1B}, RegisterCase{0xFF49, 0x27, 0x27},
                                           RegisterCase{0xFF4A, 0x40, 0x40}, RegisterCase{0xFF4B, 0xA6, 0xA6},
                                           RegisterCase{0xFF68, 0xFF, 0xFF}, RegisterCase{0xFF6A, 0x05, 0x45}));

TEST(PpuRegisters, UnknownAddressesReadFF)
{
    PpuMachine m(KIND_CGB);
    // 0xFF4C directly follows the last register of the 0xFF40 block, and 0xFF3F below directly
    // precedes its first.
    EXPECT_EQ(ppu_read_register(m.ppu, 0xFF4C), 0xFF);
    EXPECT_EQ(ppu_read_register(m.ppu, 0xFF6C), 0xFF);
    EXPECT_EQ(ppu_read_register(m.ppu, 0xFF3F), 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Palette memory access

TEST(PpuPalette, AutoIncrementWrapsWithinSixtyFourBytes)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF68, 0x80 | 0x3F);
    m.write(0xFF69, 0x11);
    EXPECT_EQ(m.ppu->bg_palette_ram[0x3F], 0x11);
    // The increment wraps in the low six bits and leaves bit 7 alone: 0xBF becomes 0x80, with no
    // carry into bit 6. The mirror shows 0xC0 because bit 6 reads as one.
    EXPECT_EQ(m.ppu->bgpi, 0x80);
    EXPECT_EQ(m.ctx->io[IO_BCPS], 0xC0);
    m.write(0xFF69, 0x22);
    EXPECT_EQ(m.ppu->bg_palette_ram[0], 0x22);
    // Without bit 7 the index stays.
    m.write(0xFF6A, 0x05);
    m.write(0xFF6B, 0x33);
    // With no auto-increment this replaces the 0x33 just written at index 5 instead of going to
    // index 6.
    m.write(0xFF6B, 0x44);
    EXPECT_EQ(m.ppu->obj_palette_ram[5], 0x44);
    EXPECT_EQ(m.ppu->obpi, 0x05);
    m.write(0xFF6A, 0x05);
    EXPECT_EQ(m.read(0xFF6B), 0x44);
}

TEST(PpuPalette, DrawingBlocksDataButNotTheIndex)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF68, 0x80 | 0x10);
    m.write(0xFF69, 0xAB); // stored at 0x10, index now 0x11
    m.run_to_drawing(10);
    m.write(0xFF69, 0xCD); // lost, but the index moves on to 0x12
    EXPECT_EQ(m.ppu->bg_palette_ram[0x11], 0x7F); // still the reset white
    EXPECT_EQ(m.ppu->bgpi, 0x80 | 0x12);
    EXPECT_EQ(m.ctx->io[IO_BCPS], 0xC0 | 0x12);
    EXPECT_EQ(m.read(0xFF69), 0xFF);
    EXPECT_EQ(m.read(0xFF6B), 0xFF);
    while (m.ppu->mode == 3) m.run(1);
    // Sets the index back without auto-increment. Reading 0xAB shows that access returns after
    // mode 3 and that the lost write did not touch the earlier byte.
    m.write(0xFF68, 0x10);
    EXPECT_EQ(m.read(0xFF69), 0xAB);
}

// ---------------------------------------------------------------------------------------------
// STAT interrupt: requested on rising edges of the combined line only

struct StatCase {
    const char* name;
    u8 enables; // STAT bits 3-6
    // 200 lies beyond the last line, 153, so it keeps the coincidence out of the cases that do not
    // test it.
    u8 lyc;
    int requests_per_frame;
};

class PpuStatEdges : public ::testing::TestWithParam<StatCase> {};

TEST_P(PpuStatEdges, RequestsPerFrame)
{
    const StatCase& c = GetParam();
    PpuMachine m(KIND_CGB);
    m.write(0xFF45, c.lyc);
    m.write(0xFF41, c.enables);
    // The register writes above can raise a request themselves, so the flags are cleared only
    // after this.
    m.run_to_line(100); // settle away from the interesting lines
    m.ctx->io[IO_IF] = 0;
    int requests = 0;
    // Exactly one frame is stepped, so each line's edges are counted once wherever the window
    // starts.
    for (u32 t = 0; t < GB_FRAME_CYCLES; ++t) {
        m.run(1);
        if (m.ctx->io[IO_IF] & IF_STAT) {
            ++requests;
            m.ctx->io[IO_IF] = 0;
        }
    }
    EXPECT_EQ(requests, c.requests_per_frame);
}

INSTANTIATE_TEST_SUITE_P(
    Enables, PpuStatEdges,
    ::testing::Values(StatCase{"hblank", 0x08, 200, 144}, StatCase{"vblank", 0x10, 200, 1},
                      StatCase{"oam", 0x20, 200, 144}, StatCase{"lyc", 0x40, 5, 1},
                      // the OAM condition of lines 1-143 follows HBlank while the line is high
                      StatCase{"hblank_oam", 0x28, 200, 145},
                      // entering VBlank from a high HBlank line requests nothing
                      StatCase{"hblank_vblank", 0x18, 200, 144},
                      // line 5's coincidence keeps the line high through its own HBlank
                      StatCase{"hblank_lyc", 0x48, 5, 143},
                      // line 0's OAM scan follows VBlank while the line is high
                      StatCase{"vblank_oam", 0x30, 200, 144}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PpuStat, LycZeroRequestsAtLineZeroOamScanOnly)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF45, 0);
    m.write(0xFF41, 0x40);
    m.run_to_line(100);
    m.ctx->io[IO_IF] = 0;
    std::vector<std::pair<int, int>> seen;
    for (u32 t = 0; t < GB_FRAME_CYCLES; ++t) {
        m.run(1);
        if (m.ctx->io[IO_IF] & IF_STAT) {
            // Single-cycle steps make LY and mode here those of the moment of the request.
            seen.push_back({m.ppu->ly, (int)m.ppu->mode});
            m.ctx->io[IO_IF] = 0;
        }
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(0, 2));
}

TEST(PpuStat, EnablingDuringTheConditionRequestsAtOnce)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF41, 0x00);
    m.run_to_drawing(50);
    while (m.ppu->mode == 3) m.run(1);
    m.ctx->io[IO_IF] = 0;
    // HBlank has already begun, so the write itself makes the rising edge; no mode change is
    // needed.
    m.write(0xFF41, 0x08);
    EXPECT_EQ(m.ctx->io[IO_IF] & IF_STAT, IF_STAT);
    // Already high: enabling another condition that holds requests nothing.
    m.ctx->io[IO_IF] = 0;
    // Makes the coincidence true while its enable is still off, so the next write adds a second
    // true condition to a line that HBlank already holds high.
    m.write(0xFF45, 50);
    m.write(0xFF41, 0x48);
    EXPECT_EQ(m.ctx->io[IO_IF] & IF_STAT, 0);
}

TEST(PpuStat, LycWriteChecksTheCoincidence)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF41, 0x40);
    m.run_to_drawing(77);
    m.ctx->io[IO_IF] = 0;
    m.write(0xFF45, 77);
    EXPECT_EQ(m.ppu->stat & 0x04, 0x04);
    EXPECT_EQ(m.ctx->io[IO_IF] & IF_STAT, IF_STAT);
    m.write(0xFF45, 78);
    EXPECT_EQ(m.ppu->stat & 0x04, 0);
    // The line has to fall when the match ends, or a later match would find it still high and
    // request nothing.
    EXPECT_EQ(m.ppu->stat_irq_state, 0);
}

TEST(PpuStat, NoChecksWhileTheLcdIsOff)
{
    PpuMachine m(KIND_CGB);
    m.write(0xFF40, 0x00);
    m.ctx->io[IO_IF] = 0;
    m.write(0xFF41, 0x08); // mode 0 while off, but no check
    // LY is 0 while off, so this value would match if the comparison ran.
    m.write(0xFF45, 0);
    EXPECT_EQ(m.ctx->io[IO_IF] & IF_STAT, 0);
    EXPECT_EQ(m.ppu->stat & 0x78, 0x08);
}

// ---------------------------------------------------------------------------------------------
// Frame hand-over

TEST(PpuFrame, UntakenFrameIsNotOverwrittenButVBlankStillComes)
{
    PpuMachine m(KIND_CGB);
    m.run(69764); // first VBlank: a white frame converted
    ASSERT_EQ(m.ppu->frame_ready, 1);
    ASSERT_EQ(m.ppu->rgb_framebuffer[0], 0xFFFFFFFFu);
    // The run stopped right at VBlank, so the whole of the next frame is drawn with the new
    // colour.
    m.set_cgb_color(false, 0, 0, 0x001F); // the next frame is red
    m.ctx->io[IO_IF] = 0;
    m.ctx->frame_done = 0;
    m.run(70224); // not taken: the white frame stays
    EXPECT_EQ(m.ctx->io[IO_IF] & IF_VBLANK, IF_VBLANK);
    // While a frame waits to be taken, neither the conversion nor frame_done happens; only the
    // interrupt request goes ahead.
    EXPECT_EQ(m.ctx->frame_done, 0);
    EXPECT_EQ(m.ppu->rgb_framebuffer[0], 0xFFFFFFFFu);
    // Taking the frame lets the next VBlank convert again, which is when the red one finally
    // appears.
    ppu_clear_frame_ready(m.ppu);
    m.run(70224);
    EXPECT_EQ(m.ppu->frame_ready, 1);
    EXPECT_EQ(m.ctx->frame_done, 1);
    EXPECT_EQ(m.ppu->rgb_framebuffer[0], 0xFFFF0000u);
}

TEST(PpuFrame, ArgbConversionExpandsEachChannel)
{
    PpuMachine m(KIND_CGB);
    // Red is in bits 0-4, green in 5-9 and blue in 10-14. Each five-bit value v becomes v << 3 | v
    // >> 2, so 31 gives 0xFF, 15 gives 0x7B and 1 gives 0x08, hence 0xFFFF7B08.
    const u16 colors[4] = {0x0000, 0x7FFF, 0x001F | (15 << 5) | (1 << 10), 0x7C00};
    const u32 argb[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF7B08u, 0xFF0000FFu};
    m.run_to_line(143);
    while (m.ppu->mode != 0) m.run(1); // the last line is drawn; VBlank comes next
    for (int i = 0; i < 4; ++i) m.ppu->color_framebuffer[m.index(i, 143)] = colors[i];
    ppu_frame_rewritten(); // written from outside the drawing
    // A frame still marked as ready would keep the coming VBlank from converting this one.
    ppu_clear_frame_ready(m.ppu);
    while (m.ppu->mode != 1) m.run(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.ppu->rgb_framebuffer[m.index(i, 143)], argb[i]) << i;
}

TEST(PpuState, ValidityChecksTheIndexingRanges)
{
    PpuMachine m(KIND_CGB);
    EXPECT_TRUE(ppu_state_valid(m.ppu));
    struct Damage {
        const char* what;
        void (*apply)(GBPpu*);
    };
    const Damage damages[] = {
        {"mode", [](GBPpu* p) { p->mode = 4; }},
        {"ly", [](GBPpu* p) { p->ly = 154; }},
        {"a line's drawing on a VBlank line", [](GBPpu* p) {
             p->ly = 150;
             p->mode = 3;
         }},
        {"margin", [](GBPpu* p) { p->margin_left = 49; }},
        {"negative margin", [](GBPpu* p) { p->margin_right = -1; }},
        {"width", [](GBPpu* p) { p->view_width = 161; }},
        {"list count", [](GBPpu* p) { p->scanline_sprite_list_count = 11; }},
        {"render x", [](GBPpu* p) { p->render_x = -3; }},
        {"cycles toward the mode beyond a frame", [](GBPpu* p) { p->mode_cycles = 70225; }},
        {"cycles toward the mode near the 32-bit end", [](GBPpu* p) { p->mode_cycles = 0xFFFFFFF0u; }},
    };
    for (const Damage& d : damages) {
        // Each entry damages its own fresh copy of a valid state, so a rejection can only come
        // from that one change.
        GBPpu* copy = new GBPpu(*m.ppu);
        d.apply(copy);
        // EXPECT rather than ASSERT, so a failure still reaches the delete and the remaining
        // entries are tried.
        EXPECT_FALSE(ppu_state_valid(copy)) << d.what;
        delete copy;
    }
    // Margins set through this call leave a state that passes, unlike the lone field changes
    // above.
    ppu_set_view_margins(m.ppu, 20, 30);
    EXPECT_TRUE(ppu_state_valid(m.ppu));
    m.ppu->mode_cycles = 70224; // a whole frame's worth is still taken up in one catch-up
    EXPECT_TRUE(ppu_state_valid(m.ppu));
}

} // namespace
