// Super Game Boy: packets bit-banged through the joypad register, the command set, colouring,
// multiplayer reads, the border image and the snapshot block's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_context.h"
#include "test_ppu_fixture.h"

namespace {

using Packet = std::vector<u8>; // up to 16 bytes, the rest zero

// A DMG machine with the Super Game Boy switched on, and a helper that sends packets the way a
// game does: a reset pulse, 128 data bits (P15 low for 1, P14 low for 0, each followed by both
// lines high) and a stop bit.
struct SgbMachine : PpuMachine {
    GBSgb* sgb;
    // The base class builds the context first, so ctx->sgb can be read here. The pointer is only
    // borrowed from the context and is valid as long as the machine lives.
    SgbMachine() : PpuMachine(KIND_DMG), sgb(ctx->sgb) { gb_sgb_set_enabled(sgb, true); }

    void joyp(u8 v) { write(0xFF00, v); }
    // 0x10 leaves bit 5 (P15) low and 0x20 leaves bit 4 (P14) low. The 0x30 afterwards separates
    // the bits: without it two equal bits in a row would be the same write twice.
    void send_bit(bool one)
    {
        joyp(one ? 0x10 : 0x20);
        joyp(0x30);
    }
    // Bytes go out lowest bit first, and a short packet is filled up with zero bytes to 128 bits.
    // No stop bit is sent here; send() adds it. With reset false the data goes out without the
    // opening pulse, so an idle receiver should not take it.
    void send_bits(const Packet& p, bool reset = true)
    {
        if (reset) {
            joyp(0x00);
            joyp(0x30);
        }
        for (int i = 0; i < 128; ++i) {
            const u8 byte = i / 8 < (int)p.size() ? p[i / 8] : 0;
            send_bit((byte >> (i & 7)) & 1);
        }
    }
    void send(const Packet& p)
    {
        send_bits(p);
        send_bit(false); // stop bit
    }
    void send_all(const std::vector<Packet>& packets)
    {
        for (const Packet& p : packets) send(p);
    }
    u8* vram(u16 address) { return ctx->vram + (address - 0x8000); }
};

// The command sits above a three-bit packet count, so packets must be 0 to 7 or it would spill
// into the command. PAL_SET with one packet is (0x0A << 3) | 1 = 0x51, the byte written out by
// hand in the next test.
u8 header(u8 command, u8 packets) { return (u8)((command << 3) | packets); }

TEST(SgbReception, PalSetBeforeAnyPaletteTransferSharesColourZeroAndSwitchesColouringOn)
{
    SgbMachine m;
    // Each seeded colour is different, so the checks can tell a colour copied from palette 0 from
    // one that was left alone.
    m.sgb->palettes[0][0] = 0x0AAA;
    m.sgb->palettes[1][0] = 0x1234;
    m.sgb->palettes[1][1] = 0x2222;
    m.sgb->palettes[3][3] = 0x3333;
    // The bytes after the header are four little-endian palette numbers: 5, 6, 7 and 8. No system
    // palettes were transferred, so colours 1 to 3 stay as seeded and only colour 0 of palette 0
    // is spread to the others.
    m.send({0x51, 5, 0, 6, 0, 7, 0, 8, 0});
    EXPECT_EQ(m.sgb->last_command, SGB_CMD_PAL_SET);
    EXPECT_EQ(m.sgb->commands_executed, 1u);
    EXPECT_TRUE(gb_sgb_palettes_active(m.sgb));
    EXPECT_EQ(m.sgb->palettes[1][0], 0x0AAA);
    EXPECT_EQ(m.sgb->palettes[2][0], 0x0AAA);
    EXPECT_EQ(m.sgb->palettes[1][1], 0x2222);
    EXPECT_EQ(m.sgb->palettes[3][3], 0x3333);
}

TEST(SgbReception, StopBitIsIgnoredAndAPacketWithoutResetPulseIsNotReceived)
{
    SgbMachine m;
    m.send({header(SGB_CMD_MASK_EN, 1), 2});
    EXPECT_EQ(m.sgb->mask_mode, 2);
    // The receiver went idle after the first packet, so these bits fall on a unit that is not
    // listening. Had they been taken, the mask would read 3 and the counter 2.
    m.send_bits({header(SGB_CMD_MASK_EN, 1), 3}, /*reset=*/false);
    EXPECT_EQ(m.sgb->mask_mode, 2);
    EXPECT_EQ(m.sgb->commands_executed, 1u);
    EXPECT_EQ(m.sgb->receiving, 0u);
}

TEST(SgbReception, DisabledUnitIgnoresJoypadWrites)
{
    SgbMachine m;
    gb_sgb_set_enabled(m.sgb, false);
    // The same kind of packet sets the mask in the test above, so the zeros below come from the
    // switch alone.
    m.send({header(SGB_CMD_MASK_EN, 1), 1});
    EXPECT_EQ(m.sgb->commands_executed, 0u);
    EXPECT_EQ(m.sgb->mask_mode, 0);
}

TEST(SgbReception, CommandRunsOnlyWhenItsLastPacketArrives)
{
    SgbMachine m;
    // Two packets: a header with one set that reaches into the second packet is not needed for
    // this; the unit must wait for packet two before it runs anything.
    m.send({header(SGB_CMD_ATTR_BLK, 2), 1, 0x01, 0x03, 0, 0, 19, 17});
    EXPECT_EQ(m.sgb->commands_executed, 0u);
    EXPECT_EQ(m.sgb->packets_received, 1);
    // A continuation packet has no header; all its bytes are data for the command begun before.
    // Its arrival completes the count of two and runs the command, which also sets
    // packets_received back to 0.
    m.send({0});
    EXPECT_EQ(m.sgb->commands_executed, 1u);
    EXPECT_EQ(m.sgb->packets_received, 0);
    EXPECT_EQ(m.sgb->attr_map[5][5], 3);
}

// One ATTR_BLK set applied to a map whose every cell holds 1: the cells that change.
struct AttrCase {
    const char* name;
    // Control bits 0, 1 and 2 select inside, edge and outside. The palette byte holds two bits for
    // each in the same order: 0x02 gives inside 2, 0x08 gives edge 2 and 0x30 gives outside 3. The
    // corners are cell coordinates in the 20 by 18 map.
    u8 control, palette, x1, y1, x2, y2;
    int cx, cy;   // a probed cell
    u8 expected;  // its palette afterwards
};

TEST(SgbAttrBlk, ClassifiesEveryCellAsOutsideEdgeOrInside)
{
    // In the two clamping rows the rectangle's far side is pulled back to the last column or row,
    // which then counts as edge: x2 = 25 becomes 19, so cell (19, 4) takes edge palette 0. In the
    // last row all palette fields are 3 but none of the three control bits is set, so the cell
    // keeps its 1.
    const AttrCase cases[] = {
        {"inside only", 0x1, 0x02, 2, 2, 6, 6, 4, 4, 2},
        {"inside only leaves edge", 0x1, 0x02, 2, 2, 6, 6, 2, 4, 1},
        {"edge only", 0x2, 0x08, 2, 2, 6, 6, 6, 3, 2},
        {"edge only leaves inside", 0x2, 0x08, 2, 2, 6, 6, 3, 3, 1},
        {"outside only", 0x4, 0x30, 2, 2, 6, 6, 10, 10, 3},
        {"outside only leaves edge", 0x4, 0x30, 2, 2, 6, 6, 2, 2, 1},
        {"corners swapped", 0x1, 0x03, 6, 6, 2, 2, 5, 5, 3},
        {"x clamped to column 19", 0x2, 0x00, 10, 2, 25, 6, 19, 4, 0},
        {"y clamped to row 17", 0x2, 0x00, 2, 10, 6, 40, 4, 17, 0},
        {"control bits above 2 ignored", 0xF8, 0x3F, 2, 2, 6, 6, 4, 4, 1},
    };
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.name);
        SgbMachine m;
        // Filling with 1 rather than 0 lets the clamping rows, which paint palette 0, show a
        // change.
        memset(m.sgb->attr_map, 1, sizeof m.sgb->attr_map);
        m.send({header(SGB_CMD_ATTR_BLK, 1), 1, c.control, c.palette, c.x1, c.y1, c.x2, c.y2});
        EXPECT_EQ(m.sgb->attr_map[c.cy][c.cx], c.expected);
        // This holds for the last case too: a set that selects no region still switches colouring
        // on.
        EXPECT_TRUE(m.sgb->palettes_active);
    }
}

TEST(SgbAttrBlk, SetsContinueAcrossPacketsAndAreLimitedByThePacketCount)
{
    SgbMachine m;
    // An earlier three-packet command (no sets) leaves a set in stored packet three that would
    // paint every outside cell 3 if a later two-packet command read past its own packets.
    m.send({header(SGB_CMD_ATTR_BLK, 3), 0});
    m.send({0});
    // This is packet three, bytes 32 to 37 of the command. Sets start at byte 2 and take 6 bytes
    // each, so this is exactly where a sixth set would lie (2 + 5 * 6 = 32).
    m.send({0x04, 0x30, 0, 0, 0, 0});
    EXPECT_FALSE(m.sgb->palettes_active);
    // Two packets, count 9, room for 5 sets: set 1 at bytes 2-7, set 2 at 8-13, set 3 at
    // 14-19 (bytes 14-15 of packet one, 0-3 of packet two), set 4 at 20-25.
    m.send({header(SGB_CMD_ATTR_BLK, 2), 9, 1, 0x01, 0, 0, 2, 2, 1, 0x02, 10, 0, 12, 2, 1, 0x03});
    // The first four bytes are the corners of set 3, whose control and palette bytes ended packet
    // one. Set 4 follows, and the zero bytes after it form set 5, whose control of 0 paints
    // nothing.
    m.send({5, 5, 8, 8, 0x01, 0x01, 14, 10, 18, 14});
    EXPECT_EQ(m.sgb->attr_map[1][1], 1);   // set 1
    EXPECT_EQ(m.sgb->attr_map[1][11], 2);  // set 2
    EXPECT_EQ(m.sgb->attr_map[6][6], 3);   // set 3, across the packet boundary
    EXPECT_EQ(m.sgb->attr_map[12][16], 1); // set 4
    // This corner is outside all the rectangles. The stale set in packet three would have made it
    // 3, although the count byte of 9 asks for more sets than the two packets hold.
    EXPECT_EQ(m.sgb->attr_map[17][19], 0); // nothing beyond the two packets
    EXPECT_TRUE(m.sgb->palettes_active);
}

TEST(SgbAttrBlk, OnePacketHoldsAtMostTwoSets)
{
    SgbMachine m;
    // A third set would start at byte 14 and run past the packet.
    m.send({header(SGB_CMD_ATTR_BLK, 1), 3, 0x04, 0x10, 0, 0, 0, 0, 0x04, 0x20, 0, 0, 0, 0, 0x04, 0x30});
    // Both complete sets paint everything outside cell (0, 0): the first with 1, the second with 2
    // over it. A 3 here would mean that the cut-off third set had been used.
    EXPECT_EQ(m.sgb->attr_map[10][10], 2);
}

TEST(SgbAttrBlk, ZeroSetsLeaveColouringOff)
{
    SgbMachine m;
    m.send({header(SGB_CMD_ATTR_BLK, 1), 0});
    EXPECT_FALSE(m.sgb->palettes_active);
}

TEST(SgbPalettes, PalTrnThenPalSetPicksSystemPalettesAndNumbersOf512OrMoreTakePaletteZero)
{
    SgbMachine m;
    u8* table = m.vram(0x8800);
    // The 4096 bytes hold 512 palettes of 4 colours. Entry i is stored low byte first as 0x4000 |
    // i, so each colour read back tells which table entry it came from. The index needs 11 bits at
    // most and never touches the 0x4000 marker.
    for (int i = 0; i < 2048; ++i) {
        table[2 * i] = (u8)i;
        table[2 * i + 1] = (u8)((i >> 8) | 0x40);
    }
    m.send({header(SGB_CMD_PAL_TRN, 1)});
    EXPECT_TRUE(m.sgb->system_palettes_loaded);
    // Palettes 3, 511, 600 (-> 0) and 0x1FF.
    m.send({header(SGB_CMD_PAL_SET, 1), 3, 0, 0xFF, 0x01, 0x58, 0x02, 0x01, 0x00});
    // The table index is palette number * 4 + colour, so palette 3 colour 1 is entry 13.
    EXPECT_EQ(m.sgb->palettes[0][1], 0x4000 | 13);
    EXPECT_EQ(m.sgb->palettes[1][3], 0x4000 | (511 * 4 + 3));
    // The bytes 0x58, 0x02 make 600, which is past the last palette, 511. Palette 0 is used
    // instead, and its colour 2 is entry 2.
    EXPECT_EQ(m.sgb->palettes[2][2], 0x4000 | 2);
    // The fourth number in the packet is 1 (bytes 0x01, 0x00), which gives entry 1 * 4 + 1 = 5.
    EXPECT_EQ(m.sgb->palettes[3][1], 0x4000 | 5);
    // Colour 0 is shared after the lookup: palette 1 would otherwise show entry 511 * 4 = 2044
    // here instead of palette 0's entry 12.
    for (int p = 1; p < 4; ++p) EXPECT_EQ(m.sgb->palettes[p][0], m.sgb->palettes[0][0]);
}

TEST(SgbMultiplayer, TwoPlayersAlternateControllerNumbers)
{
    SgbMachine m;
    m.send({header(SGB_CMD_MLT_REQ, 1), 0x01});
    EXPECT_EQ(m.sgb->players, 2);
    // The low nibble is 0xF minus the controller number, counted from 0. The first read after the
    // request already reports controller 1 (0xE), and each further read moves on by one and wraps.
    const u8 expected[] = {0xE, 0xF, 0xE, 0xF};
    for (u8 e : expected) EXPECT_EQ(m.read(0xFF00) & 0x0F, e);
}

TEST(SgbMultiplayer, FourPlayersCountDownAndOnePlayerPassesTheJoypadThrough)
{
    SgbMachine m;
    m.send({header(SGB_CMD_MLT_REQ, 1), 0x03});
    // The numbers run 1, 2, 3, 0, 1, so the nibble counts down from 0xE to 0xC and then wraps to
    // 0xF.
    const u8 expected[] = {0xE, 0xD, 0xC, 0xF, 0xE};
    for (u8 e : expected) EXPECT_EQ(m.read(0xFF00) & 0x0F, e);
    // A request value of 2 means one player, not three; 1 and 3 give two and four.
    m.send({header(SGB_CMD_MLT_REQ, 1), 0x02});
    EXPECT_EQ(m.sgb->players, 1);
    g_joypad_dpad = 0xFE; // right pressed
    m.joyp(0x20);         // directions selected
    EXPECT_EQ(m.read(0xFF00) & 0x0F, 0x0E);
    // The second read must give the same value: with one player, reads no longer step through
    // controllers.
    EXPECT_EQ(m.read(0xFF00) & 0x0F, 0x0E);
    // The joypad state is a global that outlives this machine, so it goes back to all released
    // (lines are active low) for the tests that follow.
    g_joypad_dpad = 0xFF;
}

TEST(SgbReception, OtherCommandsAreCountedAndIgnored)
{
    SgbMachine m;
    m.send({header(0x00, 1), 0xFF, 0x7F, 0xFF, 0x7F}); // a colour-data command this unit lacks
    // A command without a handler still goes through reception and is counted, so the counter says
    // what arrived, not what had an effect.
    EXPECT_EQ(m.sgb->commands_executed, 1u);
    EXPECT_EQ(m.sgb->last_command, 0x00);
    EXPECT_FALSE(m.sgb->palettes_active);
    EXPECT_EQ(m.sgb->palettes[0][1], 0);
}

TEST(SgbMask, MaskEnStoresTheLowTwoBits)
{
    SgbMachine m;
    m.send({header(SGB_CMD_MASK_EN, 1), 0xFF});
    EXPECT_EQ(m.sgb->mask_mode, 3);
}

// ---------------------------------------------------------------------------------------------
// Border transfers and image

// A tile whose pixel (x, y) has colour number (x + y) & 15, stored in the four bit planes.
void put_gradient_tile(u8* tile)
{
    // The loop only sets bits, so old contents must be cleared first.
    memset(tile, 0, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int c = (x + y) & 15;
            const u8 bit = (u8)(0x80 >> x);
            // Planes 0 and 1 alternate in bytes 0 to 15, planes 2 and 3 in bytes 16 to 31, with
            // the leftmost pixel in the top bit. Pixel (7, 0) has colour 7, so bit 0x01 is set in
            // bytes 0, 1 and 16 but not in 17.
            if (c & 1) tile[2 * y] |= bit;
            if (c & 2) tile[2 * y + 1] |= bit;
            if (c & 4) tile[16 + 2 * y] |= bit;
            if (c & 8) tile[17 + 2 * y] |= bit;
        }
}

// Turns a 15-bit colour (red in the low five bits) into a 32-bit one with red in the lowest byte
// and full alpha on top. Repeating the top three bits at the bottom stretches the range fully: 31
// becomes 255, and 5 becomes 41.
u32 expand(u16 c)
{
    const u32 r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
    return ((r << 3) | (r >> 2)) | (((g << 3) | (g >> 2)) << 8) | (((b << 3) | (b >> 2)) << 16) | 0xFF000000u;
}

TEST(SgbBorder, TransfersFillTilesMapAndPalettesAndCountRevisions)
{
    SgbMachine m;
    memset(m.vram(0x8800), 0x11, 4096);
    m.send({header(SGB_CMD_CHR_TRN, 1), 0});
    memset(m.vram(0x8800), 0x22, 4096);
    // Bit 0 of the parameter picks the half of the tile store: 0 writes from byte 0, 1 from byte
    // 4096. Each half is 128 tiles of 32 bytes.
    m.send({header(SGB_CMD_CHR_TRN, 1), 1});
    memset(m.vram(0x8800), 0x33, 4096);
    m.send({header(SGB_CMD_CHR_TRN, 1), 2}); // bit 1 set: ignored
    EXPECT_EQ(m.sgb->border_tiles[0], 0x11);
    EXPECT_EQ(m.sgb->border_tiles[4096], 0x22);
    // The ignored transfer does not raise the revision, which moves only when border data really
    // changed hands.
    EXPECT_EQ(gb_sgb_border_revision(m.sgb), 2u);
    // Tiles alone are not enough; the border is ready once the map and palettes have come too.
    EXPECT_FALSE(gb_sgb_border_ready(m.sgb));

    memset(m.vram(0x8800), 0x44, 2048);
    // The palettes lie 0x800 bytes into the transferred area, straight after the 2048 bytes of
    // map. Each takes 32 bytes (16 colours), so palette 2 starts at byte 64.
    u8* pal = m.vram(0x9000);
    memset(pal, 0x55, 128);
    pal[2 * 32] = 0; // palette 2 colour 0 = 0x0000
    pal[2 * 32 + 1] = 0;
    m.send({header(SGB_CMD_PCT_TRN, 1)});
    EXPECT_EQ(m.sgb->border_map[100], 0x44);
    // The zero stored for this colour comes out as 0x77BE, while its non-zero neighbours below
    // arrive unchanged.
    EXPECT_EQ(m.sgb->border_palettes[2][0], 0x77BE);
    EXPECT_EQ(m.sgb->border_palettes[1][0], 0x5555);
    EXPECT_EQ(m.sgb->border_palettes[2][1], 0x5555);
    EXPECT_EQ(gb_sgb_border_revision(m.sgb), 3u);
    EXPECT_TRUE(gb_sgb_border_ready(m.sgb));
}

TEST(SgbBorder, TransfersWithoutVideoRamDoNothing)
{
    SgbMachine m;
    u8* vram = m.ctx->vram;
    // The context's buffer is unhooked only for the three transfers and put back before the
    // machine is torn down, so the context does not lose track of it.
    m.ctx->vram = nullptr;
    m.send({header(SGB_CMD_CHR_TRN, 1), 0});
    m.send({header(SGB_CMD_PCT_TRN, 1)});
    m.send({header(SGB_CMD_PAL_TRN, 1)});
    m.ctx->vram = vram;
    // The commands still count as executed, though none of them changed the border or the system
    // palettes.
    EXPECT_EQ(m.sgb->commands_executed, 3u);
    EXPECT_EQ(gb_sgb_border_revision(m.sgb), 0u);
    EXPECT_FALSE(m.sgb->system_palettes_loaded);
}

TEST(SgbBorder, RenderedImageIs256x224WithTheGameWindowTransparent)
{
    SgbMachine m;
    // The fill value is neither 0 nor a colour of the border, so a pixel the renderer skipped
    // cannot pass for a transparent one.
    std::vector<u32> image(SGB_BORDER_WIDTH * SGB_BORDER_HEIGHT, 0x12345678u);
    EXPECT_FALSE(gb_sgb_render_border(m.sgb, image.data()));

    put_gradient_tile(m.sgb->border_tiles + 5 * 32);
    // Blue carries the palette number and green the colour number, so each of the 64 colours is
    // unique and a wrong palette or pixel shows up. Red is always 31.
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 16; ++c) m.sgb->border_palettes[p][c] = (u16)((p << 10) | (c << 5) | 31);
    for (int i = 0; i < 32 * 32; ++i) {
        m.sgb->border_map[2 * i] = 5;
        // The second byte of a map entry holds the attributes. The palette number starts at bit 2,
        // so 0x08 is palette 2; 0x40 and 0x80 are the flips used below.
        m.sgb->border_map[2 * i + 1] = 0x08; // palette 2
    }
    m.sgb->border_map[2 * 1 + 1] = 0x08 | 0x40;  // row 0, column 1: horizontal flip
    m.sgb->border_map[2 * 32 + 1] = 0x08 | 0x80; // row 1, column 0: vertical flip
    m.sgb->border_map[2 * (28 * 32)] = 0;        // row 28 is not drawn
    // The test fills the arrays directly instead of sending transfers, so it must set both flags
    // itself; without them the renderer returns false, as it did above.
    m.sgb->border_tiles_received = 1;
    m.sgb->border_map_received = 1;
    ASSERT_TRUE(gb_sgb_render_border(m.sgb, image.data()));

    auto at = [&](int x, int y) { return image[y * SGB_BORDER_WIDTH + x]; };
    auto colour = [&](int c) { return expand(m.sgb->border_palettes[2][c]); };
    EXPECT_EQ(at(0, 0), colour(0)); // colour 0 is opaque
    EXPECT_EQ(at(3, 2), colour(5));
    EXPECT_EQ(at(8 + 0, 0), colour(7));     // flipped: leftmost pixel is column 7
    EXPECT_EQ(at(1, 8 + 0), colour(1 + 7)); // flipped: top row is row 7
    EXPECT_EQ(at(255, 223), colour((7 + 7) & 15));
    // The game window is 160 by 144 pixels at (48, 40), so it covers x 48 to 207 and y 40 to 183.
    // It is cleared to 0 although the map has tiles there, and the four checks after these two lie
    // just outside each side.
    EXPECT_EQ(at(48, 40), 0u);
    EXPECT_EQ(at(207, 183), 0u);
    EXPECT_NE(at(47, 40), 0u);
    EXPECT_NE(at(208, 183), 0u);
    EXPECT_NE(at(48, 39), 0u);
    EXPECT_NE(at(48, 184), 0u);
    // Bytes R, G, B, A in memory order.
    const u8* bytes = (const u8*)&image[3 + 2 * SGB_BORDER_WIDTH];
    // Pixel (3, 2) has colour 5 of palette 2, so red is 31, green 5 and blue 2 before widening to
    // eight bits.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], (5 << 3) | (5 >> 2));
    EXPECT_EQ(bytes[2], (2 << 3) | (2 >> 2));
    EXPECT_EQ(bytes[3], 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Colouring the LCD controller's frame

struct ColourMachine : SgbMachine {
    // Sets up a frame by hand, without commands or LCD emulation: shades change every 8 pixels
    // across and every line down, and cells use all four palettes. The colour buffer starts as
    // 0x7FFF, which no palette contains, so an untouched pixel can be recognised.
    ColourMachine()
    {
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 160; ++x) {
                ppu->framebuffer[index(x, y)] = (u8)((x / 8 + y) & 3);
                ppu->color_framebuffer[index(x, y)] = 0x7FFF;
            }
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c) sgb->palettes[p][c] = (u16)(p * 0x100 + c);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x) sgb->attr_map[y][x] = (u8)((x + y) & 3);
        sgb->palettes_active = 1;
    }
    // The high byte is the cell's palette and the low byte the pixel's shade. At (20, 3) the cell
    // is (2, 0), so the palette is 2, the shade is (2 + 3) & 3 = 1 and the result is 0x0201.
    u16 expected(int x, int y) const { return (u16)(((x / 8 + y / 8) & 3) * 0x100 + ((x / 8 + y) & 3)); }
};

TEST(SgbColouring, EachPixelTakesItsCellsPaletteAndIsCached)
{
    ColourMachine m;
    gb_sgb_apply_to_frame(m.ctx);
    EXPECT_EQ(m.color(0, 0), m.expected(0, 0));
    EXPECT_EQ(m.color(159, 143), m.expected(159, 143));
    EXPECT_EQ(m.color(77, 91), m.expected(77, 91));
    ASSERT_NE(m.sgb->cached_frame, nullptr);
    // The cache has rows of exactly 160 pixels, whatever the width of the frame buffer, so it is
    // not indexed with index().
    EXPECT_EQ(m.sgb->cached_frame[91 * 160 + 77], m.expected(77, 91));
}

TEST(SgbColouring, MaskModes)
{
    {
        ColourMachine m;
        m.sgb->mask_mode = 3;
        gb_sgb_apply_to_frame(m.ctx);
        EXPECT_EQ(m.color(10, 10), m.sgb->palettes[0][0]);
    }
    {
        ColourMachine m;
        // Mode 3 fills with this colour, so it must not be black here, or modes 2 and 3 would look
        // the same.
        m.sgb->palettes[0][0] = 0x1234;
        m.sgb->mask_mode = 2;
        gb_sgb_apply_to_frame(m.ctx);
        EXPECT_EQ(m.color(10, 10), 0x0000);
    }
    {
        ColourMachine m; // freeze without a cached frame: a black frame is made and shown
        m.sgb->mask_mode = 1;
        gb_sgb_apply_to_frame(m.ctx);
        EXPECT_EQ(m.color(10, 10), 0x0000);
    }
    {
        ColourMachine m; // freeze after a coloured frame: the earlier frame stays
        gb_sgb_apply_to_frame(m.ctx);
        // The new frame is all shade 3. If it were coloured in spite of the freeze, pixel (20, 3)
        // would turn from 0x0201 into 0x0203.
        for (int i = 0; i < 144 * m.ppu->view_width; ++i) m.ppu->framebuffer[i] = 3;
        m.sgb->mask_mode = 1;
        gb_sgb_apply_to_frame(m.ctx);
        EXPECT_EQ(m.color(20, 3), m.expected(20, 3));
    }
}

TEST(SgbColouring, OnlyWhenEnabledShownAndActive)
{
    // Each round takes away one of the three conditions and leaves the other two in place; any one
    // missing must leave the frame at 0x7FFF.
    for (int which = 0; which < 3; ++which) {
        ColourMachine m;
        if (which == 0) gb_sgb_set_enabled(m.sgb, false);
        if (which == 1) gb_sgb_set_display_palettes(m.sgb, false);
        if (which == 2) m.sgb->palettes_active = 0;
        gb_sgb_apply_to_frame(m.ctx);
        EXPECT_EQ(m.color(5, 5), 0x7FFF) << which;
    }
}

TEST(SgbColouring, WorksInsideMargins)
{
    ColourMachine m;
    // Margins change the width of a row and with it the place of each pixel, so both buffers are
    // written again through index() after this call. The view now runs from x = -16 to 167.
    ppu_set_view_margins(m.ppu, 16, 8);
    for (int y = 0; y < 144; ++y)
        for (int x = -16; x < 168; ++x) m.ppu->color_framebuffer[m.index(x, y)] = 0x7FFF;
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x) m.ppu->framebuffer[m.index(x, y)] = (u8)((x / 8 + y) & 3);
    gb_sgb_apply_to_frame(m.ctx);
    EXPECT_EQ(m.color(0, 7), m.expected(0, 7));
    EXPECT_EQ(m.color(159, 7), m.expected(159, 7));
    EXPECT_EQ(m.color(-1, 7), 0x7FFF);
    EXPECT_EQ(m.color(160, 7), 0x7FFF);
}

TEST(SgbColouring, TheLcdControllerColoursEachFinishedFrame)
{
    SgbMachine m;
    m.fill_map(0x9800, 0);
    m.set_solid_tile(0, 0);
    m.write(0xFF47, 0xE4);
    m.restart_lcd(0x91);
    memset(m.sgb->attr_map, 2, sizeof m.sgb->attr_map);
    m.sgb->palettes[2][0] = 0x001F; // red
    m.sgb->palettes_active = 1;
    // Two frames' worth of cycles lets at least one whole frame finish after the restart, and the
    // colouring is applied to finished frames.
    m.run(2 * GB_FRAME_CYCLES);
    // This buffer has red in bits 16 to 23, unlike the border image, where red is the lowest byte.
    EXPECT_EQ(m.ppu->rgb_framebuffer[m.index(40, 40)], 0xFFFF0000u);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and snapshot block

TEST(SgbLifecycle, CartridgeHeaderFlag)
{
    std::vector<u8> rom(0x150, 0);
    EXPECT_FALSE(gb_sgb_cart_supports(rom.data(), rom.size()));
    rom[0x146] = 3;
    EXPECT_TRUE(gb_sgb_cart_supports(rom.data(), rom.size()));
    // The flag is at offset 0x146 = 326, so 327 bytes is the shortest image that contains it.
    EXPECT_TRUE(gb_sgb_cart_supports(rom.data(), 327));
    EXPECT_FALSE(gb_sgb_cart_supports(rom.data(), 326));
    EXPECT_FALSE(gb_sgb_cart_supports(nullptr, 0x150));
}

TEST(SgbLifecycle, LoadingASuperGameBoyCartridgeOnDmgHardwareSwitchesTheUnitOn)
{
    GBConfig config = {};
    config.serial_enabled = 1;
    GBContext* ctx = gb_context_create(&config);
    std::vector<u8> rom(0x8000, 0);
    rom[0x146] = 0x03;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ctx->sgb->enabled);
    // Loading the second image on the same context shows that the switch follows each cartridge
    // and does not stay on from the last one.
    rom[0x146] = 0x00;
    ASSERT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
    EXPECT_FALSE(ctx->sgb->enabled);
    gb_context_destroy(ctx);
}

TEST(SgbLifecycle, ResetKeepsSwitchesAndClearsTheRest)
{
    SgbMachine m;
    gb_sgb_set_display_border(m.sgb, false);
    m.send({header(SGB_CMD_MLT_REQ, 1), 1});
    m.sgb->palettes_active = 1;
    // A frame is placed in the unit directly, so that the null check at the end means something.
    m.sgb->cached_frame = (u16*)calloc(160 * 144, 2);
    gb_sgb_reset(m.sgb);
    EXPECT_TRUE(m.sgb->enabled);
    EXPECT_TRUE(gb_sgb_is_display_palettes(m.sgb));
    EXPECT_FALSE(gb_sgb_is_display_border(m.sgb));
    EXPECT_EQ(m.sgb->players, 1);
    // 0x30 is both select lines high, the resting state from which a reset pulse can begin.
    EXPECT_EQ(m.sgb->line_state, 0x30);
    EXPECT_EQ(m.sgb->commands_executed, 0u);
    EXPECT_FALSE(m.sgb->palettes_active);
    EXPECT_EQ(m.sgb->cached_frame, nullptr);
}

TEST(SgbLifecycle, EnablingLogsAndClearsReception)
{
    SgbMachine m;
    // The machine starts with the unit on, so it is switched off first to get a real change from
    // off to on.
    gb_sgb_set_enabled(m.sgb, false);
    m.sgb->players = 4;
    m.sgb->receiving = 1;
    testing::internal::CaptureStderr();
    gb_sgb_set_enabled(m.sgb, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SGB] enabled\n");
    EXPECT_EQ(m.sgb->players, 1);
    EXPECT_EQ(m.sgb->receiving, 0u);
}

// A unit in the middle of things: two players, a colour map, a cached frame.
struct BusySgb : SgbMachine {
    BusySgb()
    {
        send({header(SGB_CMD_MLT_REQ, 1), 1});
        // One read moves the current controller to 1, so the snapshot carries a value other than
        // the default.
        read(0xFF00);
        // Control 7 paints all three regions. 0x39 is 11 10 01 in binary: outside 3, edge 2,
        // inside 1. This also switches colouring on, which the call two steps below needs to
        // produce a cached frame.
        send({header(SGB_CMD_ATTR_BLK, 1), 1, 0x07, 0x39, 2, 2, 8, 8});
        send({header(SGB_CMD_MASK_EN, 1), 0});
        gb_sgb_apply_to_frame(ctx);
        send_bits({header(SGB_CMD_MASK_EN, 1)}, true); // leaves the receiver idle again
        // This opens a new packet that is never finished. One bit follows, which is why the load
        // test expects a bit_count of 1.
        joyp(0x00);
        send_bit(true); // half a packet in flight
    }
};

TEST(SgbState, SaveThenLoadRestoresTheUnit)
{
    BusySgb a;
    std::vector<u8> block(gb_sgb_state_size());
    // The cached frame takes 160 * 144 * 2 = 46080 bytes at the end, which leaves 15032 for the
    // record in front of it.
    ASSERT_EQ(block.size(), 61112u);
    ASSERT_TRUE(gb_sgb_save_state(a.sgb, block.data(), block.size()));
    // Starts non-zero so that the check depends on the copied bytes. The pointer is saved as 0
    // because an address means nothing once the block is loaded elsewhere; the pixels travel
    // separately after the record.
    u64 zero = 1;
    memcpy(&zero, block.data() + offsetof(GBSgb, cached_frame), 8);
    EXPECT_EQ(zero, 0u);

    SgbMachine b;
    gb_sgb_set_display_palettes(b.sgb, false);
    ASSERT_TRUE(gb_sgb_load_state(b.sgb, block.data(), block.size()));
    EXPECT_FALSE(gb_sgb_is_display_palettes(b.sgb)); // the preference is kept
    EXPECT_EQ(b.sgb->players, 2);
    EXPECT_EQ(b.sgb->current_player, 1);
    EXPECT_EQ(b.sgb->bit_count, 1);
    EXPECT_EQ(memcmp(b.sgb->attr_map, a.sgb->attr_map, sizeof a.sgb->attr_map), 0);
    ASSERT_NE(b.sgb->cached_frame, nullptr);
    EXPECT_EQ(memcmp(b.sgb->cached_frame, a.sgb->cached_frame, 160 * 144 * 2), 0);
    std::vector<u8> again(block.size());
    // The load kept b's own preference, which was off while a's is on. The two must agree again
    // before the blocks can match byte for byte.
    gb_sgb_set_display_palettes(b.sgb, true);
    ASSERT_TRUE(gb_sgb_save_state(b.sgb, again.data(), again.size()));
    EXPECT_EQ(again, block);
}

TEST(SgbState, WithoutCachedFrameTheFramePartIsZero)
{
    SgbMachine m;
    // The 0xAA fill proves that the zeros are written by the save and were not there beforehand.
    std::vector<u8> block(gb_sgb_state_size(), 0xAA);
    ASSERT_TRUE(gb_sgb_save_state(m.sgb, block.data(), block.size()));
    for (size_t i = SGB_RECORD_SIZE; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_FALSE(gb_sgb_save_state(m.sgb, block.data(), block.size() - 1));
    EXPECT_FALSE(gb_sgb_save_state(m.sgb, nullptr, block.size()));
}

struct Refusal {
    const char* name;
    // Receives the block and a separate copy of its record. A change to the copy reaches the block
    // only through put_record, while the cached-frame case writes to the block itself.
    void (*spoil)(std::vector<u8>& block, GBSgb& record);
    // Added to the block's size. (size_t)-1 wraps around in unsigned arithmetic and so makes the
    // block one byte shorter.
    size_t size_delta;
};

void put_record(std::vector<u8>& block, const GBSgb& r) { memcpy(block.data(), &r, sizeof r); }

TEST(SgbState, BlocksOutsideTheirRangesAreRefusedAndChangeNothing)
{
    // Each entry spoils one thing in an otherwise valid block, so a refusal can be traced to it.
    // The spoiled attribute cell is the very last one, which a check that stopped early would
    // miss.
    const Refusal refusals[] = {
        {"one byte short", [](std::vector<u8>&, GBSgb&) {}, (size_t)-1},
        {"one byte long", [](std::vector<u8>&, GBSgb&) {}, 1},
        {"receiving 2", [](std::vector<u8>& b, GBSgb& r) { r.receiving = 2; put_record(b, r); }, 0},
        {"129 bits", [](std::vector<u8>& b, GBSgb& r) { r.bit_count = 129; put_record(b, r); }, 0},
        {"packet count 8", [](std::vector<u8>& b, GBSgb& r) { r.packet_count = 8; put_record(b, r); }, 0},
        {"8 packets received", [](std::vector<u8>& b, GBSgb& r) { r.packets_received = 8; put_record(b, r); }, 0},
        {"cached-frame field set", [](std::vector<u8>& b, GBSgb&) { b[offsetof(GBSgb, cached_frame) + 3] = 1; }, 0},
        {"mask mode 4", [](std::vector<u8>& b, GBSgb& r) { r.mask_mode = 4; put_record(b, r); }, 0},
        {"players 3", [](std::vector<u8>& b, GBSgb& r) { r.players = 3; put_record(b, r); }, 0},
        {"players 0", [](std::vector<u8>& b, GBSgb& r) { r.players = 0; put_record(b, r); }, 0},
        {"current player 2 of 2", [](std::vector<u8>& b, GBSgb& r) { r.players = 2; r.current_player = 2; put_record(b, r); }, 0},
        {"attribute cell 4", [](std::vector<u8>& b, GBSgb& r) { r.attr_map[17][19] = 4; put_record(b, r); }, 0},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        BusySgb source;
        std::vector<u8> block(gb_sgb_state_size());
        ASSERT_TRUE(gb_sgb_save_state(source.sgb, block.data(), block.size()));
        GBSgb record;
        memcpy(&record, block.data(), sizeof record);
        c.spoil(block, record);
        block.resize(block.size() + c.size_delta);

        SgbMachine target;
        // Mask mode 2 differs both from a fresh unit and from the source, so a partly applied load
        // or a reset to defaults would show.
        target.send({header(SGB_CMD_MASK_EN, 1), 2});
        // The raw bytes of the whole unit are compared, including the cached-frame pointer, so a
        // refused load may not even swap the buffer.
        std::vector<u8> before(sizeof(GBSgb));
        memcpy(before.data(), target.sgb, sizeof(GBSgb));
        EXPECT_FALSE(gb_sgb_load_state(target.sgb, block.data(), block.size()));
        EXPECT_EQ(memcmp(before.data(), target.sgb, sizeof(GBSgb)), 0);
    }
}

TEST(SgbState, NullPointersAreRefused)
{
    SgbMachine m;
    std::vector<u8> block(gb_sgb_state_size());
    ASSERT_TRUE(gb_sgb_save_state(m.sgb, block.data(), block.size()));
    EXPECT_FALSE(gb_sgb_load_state(m.sgb, nullptr, block.size()));
    EXPECT_FALSE(gb_sgb_load_state(nullptr, block.data(), block.size()));
}

} // namespace
