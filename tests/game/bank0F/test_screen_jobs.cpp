// The VBlank jobs of the bank-0F screens, each called on its own: the map screen's strip
// rotation, the tile frames of modes 1, 2 and 5, the bonus games' picture window with the two
// counters and the marker, and mode 7's band scrolling with its line loop in bank 0x24.
#include <gtest/gtest.h>

#include "screen_fixture.h"

using namespace screen;

namespace {

class Jobs : public RigTest {};

// The address times 7 depends only on the low address byte, so three times the high byte is added
// to tell the pages apart, and the bank number to tell the banks apart. Example: pic(0x10, 0x5300)
// is 0 + 0xF9 + 0x10, kept to eight bits as 0x09.
u8 pic(u16 bank, u16 addr) { return (u8)(addr * 7 + (addr >> 8) * 3 + bank); }

// Fills a stretch of one bank with pic of each byte's own address, so a check can work out any
// copied byte from where it should have come from.
void place(RigCart* cart, u16 bank, u16 addr, u32 size)
{
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; i++)
        bytes[i] = pic(bank, (u16)(addr + i));
    rig_table(cart, bank, addr, bytes);
}

// ---- the strip rotation ---------------------------------------------------------------------------

const u16 kStripVram[4] = {0x88E0, 0x89E0, 0x8CE0, 0x8DE0};
// Each buffer holds the 32 bytes of two tiles, the first tile at +0 and its partner at +16, in the
// same layout as the VRAM pair with the same index.
const u16 kStripBuffer[4] = {sA700, sA720, sA740, sA760};

// Strip, tile and byte each have their own factor, so a row taken from the wrong strip, tile or
// plane gives another value. Strip 0 starts at 0x5B, its second tile at 0x98 and strip 1 at 0x6C.
u8 buffer_byte(int s, int tile, int b) { return (u8)(0x11 * s + 0x3D * tile + 0x07 * b + 0x5B); }

// One pixel row of a strip pair as the rotation leaves it.
std::pair<u8, u8> rotated(u8 d, u8 a, bool right)
{
    // The two bytes form a ring of 16 pixels. Turning right, bit 0 of each byte becomes bit 7 of
    // the other, and the shift makes room for it.
    if (right)
        return {(u8)((a & 1) << 7 | d >> 1), (u8)((d & 1) << 7 | a >> 1)};
    // Turning left, bit 7 of each byte enters the other at bit 0. The cast drops the bit that the
    // shift pushes above bit 7.
    return {(u8)(d << 1 | a >> 7), (u8)(a << 1 | d >> 7)};
}

// The job raises sA689 first and works from the new value: its low three bits pick the pixel row,
// and an even value turns right, an odd one left. Counter 0x0C becomes 0x0D, so row 5 turns left.
TEST_F(Jobs, StripRotationTurnsOnePixelRow)
{
    struct Row {
        const char* name;
        u8 counter;
        u32 cycles;
    };
    const Row rows[] = {{"0x07: row 0 right", 0x07, 1020}, {"0xFF: wraps to row 0 right", 0xFF, 1020},
                        {"0x00: row 1 left", 0x00, 1024}, {"0x0C: row 5 left", 0x0C, 1024},
                        {"0x05: row 6 right", 0x05, 1020}};
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        const u8 next = (u8)(row.counter + 1);
        const int line = next & 7;
        const bool right = (next & 1) == 0;
        // The cases run after this loop has ended, so the lambdas keep line and right by value;
        // references to these locals would be dead by then.
        cases.push_back({row.name, kRotate, {{RIG_ROM_BANK, 0x0F}, {sA689, row.counter}}, {{sA689, next}}, row.cycles,
                         [](GBContext* m) {
                             for (int s = 0; s < 4; s++)
                                 for (int t = 0; t < 2; t++)
                                     for (int b = 0; b < 16; b++) {
                                         const u8 v = buffer_byte(s, t, b);
                                         // Buffer and VRAM start with the same bytes, so a plane
                                         // that does not turn must still agree in both places
                                         // afterwards.
                                         rig_poke(m, (u16)(kStripBuffer[s] + 16 * t + b), v);
                                         m->vram[kStripVram[s] + 16 * t + b - 0x8000] = v;
                                     }
                         },
                         [line, right](GBContext* m) {
                             for (int s = 0; s < 4; s++)
                                 for (int plane = 0; plane < 2; plane++) {
                                     // A tile row is two bytes, one for each bit plane, so row 5
                                     // lies at bytes 10 and 11 of its tile.
                                     const int b = 2 * line + plane;
                                     // The first two strips turn only their first plane; the last
                                     // two turn both. The unturned plane is checked too, against
                                     // its starting bytes.
                                     const bool turns = plane == 0 || s >= 2;
                                     auto [d, a] = rotated(buffer_byte(s, 0, b), buffer_byte(s, 1, b), right);
                                     if (!turns) {
                                         d = buffer_byte(s, 0, b);
                                         a = buffer_byte(s, 1, b);
                                     }
                                     EXPECT_EQ(rig_peek(m, (u16)(kStripBuffer[s] + b)), d) << s << " " << plane;
                                     EXPECT_EQ(rig_peek(m, (u16)(kStripBuffer[s] + 16 + b)), a) << s << " " << plane;
                                     EXPECT_EQ(vram0(m, (u16)(kStripVram[s] + b)), d) << s << " " << plane;
                                     EXPECT_EQ(vram0(m, (u16)(kStripVram[s] + 16 + b)), a) << s << " " << plane;
                                 }
                             // The other rows stay.
                             for (int b = 0; b < 16; b++)
                                 if (b / 2 != line) {
                                     EXPECT_EQ(rig_peek(m, (u16)(kStripBuffer[3] + b)), buffer_byte(3, 0, b)) << b;
                                 }
                         }});
    }
    rig_run_cases(cart, cases);
}

// Checks the helper by hand-worked values, since the rotation test takes its expected bytes from
// it. A lone pixel at an inner or outer edge must appear at the far edge of the other tile.
TEST(StripRotation, EdgePixelsCrossBetweenTheTiles)
{
    EXPECT_EQ(rotated(0x01, 0x00, true), (std::pair<u8, u8>{0x00, 0x80}));
    EXPECT_EQ(rotated(0x80, 0x00, false), (std::pair<u8, u8>{0x00, 0x01}));
    EXPECT_EQ(rotated(0x00, 0x01, true), (std::pair<u8, u8>{0x80, 0x00}));
}

// ---- the tile frames of modes 1, 2 and 5 ----------------------------------------------------------

TEST_F(Jobs, ModeOneAndTwoCopyAFrameEveryFourteenth)
{
    // Frame numbers run from 0 to 47, and as 5 shares no factor with 48 each of them occurs. Step
    // 0x33 is entry 51, and 51 * 5 = 255 leaves frame 15.
    std::vector<u8> one(64), two(8);
    for (int i = 0; i < 64; i++)
        one[i] = (u8)(i * 5 % 48);
    // The reversed order means that no entry equals its own index, so a job that used the step
    // itself as the frame number would copy the wrong tiles.
    for (int i = 0; i < 8; i++)
        two[i] = (u8)(7 - i);
    rig_table(&cart, 0x0F, kModeOneFrames, one);
    rig_table(&cart, 0x0F, kModeTwoFrames, two);
    place(&cart, 0x10, 0x5300, 64 * 48);
    place(&cart, 0x0E, 0x5800, 64 * 8);
    struct Row {
        const char* name;
        u16 entry;
        // Enable counts by bit 7 alone, which is why 0x7F is off. The delay goes up by one until
        // it reaches 14, then restarts at 0 and moves the step on. A delay of 0x20 also restarts,
        // so the limit is not tested by equality.
        u8 enable, delay, step;
        u8 delay_after, step_after;
        bool copies;
    };
    const Row rows[] = {
        {"mode 1 off: nothing at all", kModeOneTiles, 0x7F, 0x05, 0x10, 0x05, 0x10, false},
        {"mode 1 between frames", kModeOneTiles, 0x80, 0x05, 0x10, 0x06, 0x10, false},
        {"mode 1 on the 14th", kModeOneTiles, 0x80, 0x0D, 0x32, 0x00, 0x33, true}, // frame 15: both low bits
        {"mode 1 out of range", kModeOneTiles, 0x80, 0x20, 0x3F, 0x00, 0x40, true},
        {"mode 2 off", kModeTwoTiles, 0x7F, 0x0D, 0x10, 0x0D, 0x10, false},
        {"mode 2 between frames", kModeTwoTiles, 0x80, 0x05, 0x10, 0x06, 0x10, false},
        {"mode 2 on the 14th", kModeTwoTiles, 0x80, 0x0D, 0x0B, 0x00, 0x0C, true}, // frame 3: both low bits
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        const bool mode_one = row.entry == kModeOneTiles;
        // The frame is looked up with the step after it has moved on. The step is stored unmasked
        // and only the lookup masks it: 0x3F becomes 0x40 in sA7BF but reads entry 0.
        const u8 frame = mode_one ? one[row.step_after & 0x3F] : two[row.step_after & 7];
        // Bank 0x0F is selected before the call and expected after it, so the job has to put the
        // bank back once it has read the tiles from bank 0x10 or 0x0E.
        cases.push_back({row.name, row.entry,
                         {{mode_one ? sA86F : sA86C, row.enable}, {sA7BE, row.delay}, {sA7BF, row.step}},
                         {{sA7BE, row.delay_after}, {sA7BF, row.step_after}, {RIG_ROM_BANK, 0x0F}}, 0,
                         [](GBContext* m) { rig_select_bank(m, 0x0F); },
                         [row, mode_one, frame](GBContext* m) {
                             const u16 bank = mode_one ? 0x10 : 0x0E;
                             // A frame is 64 bytes: the first 32 go to one pair of tiles and the
                             // next 32 to a pair 0x100 further on. Frame 15 of mode 1 starts at
                             // 0x5300 + 0x3C0 = 0x56C0.
                             const u16 from = (u16)((mode_one ? 0x5300 : 0x5800) + 64 * frame);
                             const u16 to1 = mode_one ? 0x88E0 : 0x8820, to2 = mode_one ? 0x89E0 : 0x8920;
                             for (int i = 0; i < 32; i++) {
                                 EXPECT_EQ(vram0(m, (u16)(to1 + i)), row.copies ? pic(bank, (u16)(from + i)) : 0) << i;
                                 EXPECT_EQ(vram0(m, (u16)(to2 + i)), row.copies ? pic(bank, (u16)(from + 32 + i)) : 0)
                                     << i;
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Jobs, ModeFiveFrameByTheCounter)
{
    place(&cart, 0x0E, 0x5C00, 0x80);
    struct Row {
        u8 counter;
        int frame; // -1: nothing copied
    };
    std::vector<RigCase> cases;
    // The rows that copy take their frame from bits 4 and 5 of the counter: 0xE5 gives 2 and 0x3F
    // gives 3. Bits 6 and 7 play no part, and 0x10 and 0x00 copy nothing.
    for (const Row row : {Row{0x10, -1}, Row{0x11, 1}, Row{0x3F, 3}, Row{0x01, 0}, Row{0xE5, 2}, Row{0x00, -1}}) {
        cases.push_back({"counter", kModeFiveTiles, {{sA69A, row.counter}}, {{RIG_ROM_BANK, 0x0F}}, 0,
                         [](GBContext* m) { rig_select_bank(m, 0x0F); },
                         [row](GBContext* m) {
                             // Frame n is the 32 bytes at 0x5C00 + 0x20 * n. Where nothing is
                             // copied, the tiles must still hold the zeros they started with.
                             for (int i = 0; i < 32; i++)
                                 EXPECT_EQ(vram0(m, (u16)(0x9000 + i)),
                                           row.frame < 0 ? 0 : pic(0x0E, (u16)(0x5C00 + 0x20 * row.frame + i)))
                                     << (int)row.counter << " " << i;
                         }});
    }
    rig_run_cases(cart, cases);
}

// ---- the picture window of the bonus games ---------------------------------------------------------

TEST_F(Jobs, PictureWindowCountersAndMarker)
{
    const u16 pictures[4] = {0x4000, 0x4400, 0x4800, 0x4C00};
    std::vector<u8> pointers(8);
    // The pointer table holds each address low byte first, one entry for each cursor value from
    // 0x6E to 0x71.
    for (int k = 0; k < 4; k++) {
        pointers[2 * k] = (u8)pictures[k];
        pointers[2 * k + 1] = (u8)(pictures[k] >> 8);
    }
    rig_table(&cart, 0x0F, kPictures, pointers);
    place(&cart, 0x10, 0x4000, 0x1000);
    struct Row {
        const char* name;
        u8 cursor, scroll;
        u8 scroll_after;
        int first;
        u8 marker;
    };
    // The picture row is bits 2-6 of the scroll value, so 0x14 gives 5. From row 30 up the job
    // stores the value less 8 without bit 7 and draws row 29: 0x78 is stored as 0x70, and 0xFC as
    // 0x74.
    const Row rows[] = {
        {"game 1 at row 0", 0x6E, 0x03, 0x03, 0, 0x00},
        {"game 2 at row 5", 0x6F, 0x14, 0x14, 5, 0x00},
        {"row 29", 0x70, 0x74, 0x74, 29, 0x00},
        {"row 30 pulled back", 0x71, 0x78, 0x70, 29, 0x00},
        {"0xFC pulled back", 0x6E, 0xFC, 0x74, 29, 0x00},
        {"bit 7 no part of the row", 0x6F, 0x94, 0x94, 5, 0x00},
        {"the marker at row 3 (bit 4 no part of it)", 0x6E, 0x00, 0x00, 0, 0x93},
        {"the marker off", 0x6E, 0x00, 0x00, 0, 0x03},
        {"the marker at row 15", 0x6E, 0x00, 0x00, 0, 0x8F},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        const u16 picture = pictures[row.cursor - 0x6E];
        // Digits 8 and 9 with the neighbouring nibble odd and even, each way round in turn.
        const bool first_game = row.cursor == 0x6E;
        const u8 three = first_game ? 0x89 : 0x98, two = first_game ? 0x98 : 0x89;
        cases.push_back({row.name, kPictureWindow,
                         {{sA840, row.cursor}, {sA7A5, row.scroll}, {sA262, three}, {sA263, 0x19}, {sA22C, two},
                          {sA7AA, row.marker}},
                         {{sA7A5, row.scroll_after}, {RIG_ROM_BANK, 0x0F}}, 0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // Fills the whole map with 0xEE beforehand, so the tiles beside the
                             // window and the counters show whether the job wrote past its edges.
                             for (u16 a = 0x9800; a < 0x9C00; a++)
                                 m->vram[a - 0x8000] = 0xEE;
                         },
                         [row, picture, three, two](GBContext* m) {
                             const bool marker = row.marker & 0x80;
                             const int n = row.marker & 0x0F;
                             for (int y = 0; y < 9; y++)
                                 for (int x = 0; x < 6; x++) {
                                     // The window is 9 rows of 6 tiles from row 4, column 10 of
                                     // the map. The picture is packed 6 bytes to a row while the
                                     // map steps by 32, so the two offsets are worked out
                                     // separately.
                                     const u16 at = (u16)(0x988A + 32 * y + x);
                                     u8 want = pic(0x10, (u16)(picture + 6 * (row.first + y) + x));
                                     // The marker is two tiles square in the middle columns and
                                     // lies over the picture, so it has to be drawn after it.
                                     // Tiles 0xD4 and 0xD5 stand above 0xD8 and 0xD9.
                                     if (marker && (y == n || y == n + 1) && (x == 2 || x == 3))
                                         want = (u8)((y == n ? 0xD4 : 0xD8) + (x - 2));
                                     ASSERT_EQ(vram0(m, at), want) << y << " " << x;
                                 }
                             // The hundreds from the low nibble of sA263.
                             EXPECT_EQ(vram0(m, 0x9823), 0x89);
                             EXPECT_EQ(vram0(m, 0x9824), 0x80 + (three >> 4));
                             EXPECT_EQ(vram0(m, 0x9825), 0x80 + (three & 0x0F));
                             EXPECT_EQ(vram0(m, 0x9863), 0x80 + (two >> 4));
                             EXPECT_EQ(vram0(m, 0x9864), 0x80 + (two & 0x0F));
                             EXPECT_EQ(vram0(m, 0x9822), 0xEE);
                             EXPECT_EQ(vram0(m, 0x9889), 0xEE) << "left of the window";
                             EXPECT_EQ(vram0(m, 0x9890), 0xEE) << "right of the window";
                             // The marker's row is not clipped to the window. Row 15 puts its top
                             // left tile at 0x9A6C and its bottom right one at 0x9A8D, where the
                             // loop above does not look.
                             if (marker && n > 7) {
                                 EXPECT_EQ(vram0(m, (u16)(0x988C + 32 * n)), 0xD4) << "below the window";
                                 EXPECT_EQ(vram0(m, (u16)(0x988D + 32 * n + 32)), 0xD9);
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

// ---- mode 7's bands -------------------------------------------------------------------------------

TEST_F(Jobs, BandsScrollAtThreeSpeeds)
{
    struct Row {
        const char* name;
        u8 counter;
        u8 b0, b1, b2;
        u8 a0, a1, a2;
    };
    // After the count goes up, band 0 moves at 4, bands 0 and 1 at 8, and all three at 0x10 and at
    // 0. Each moves down by one; bands 0 and 2 wrap as plain bytes, while band 1 is set to 0x17
    // whenever the result lies above that.
    const Row rows[] = {
        {"0x0F: all three; band 1 from 0 to 0x17", 0x0F, 0x00, 0x00, 0x00, 0xFF, 0x17, 0xFF},
        {"0x03: band 0 only", 0x03, 0x10, 0x10, 0x10, 0x0F, 0x10, 0x10},
        {"0x07: bands 0 and 1", 0x07, 0x10, 0x10, 0x10, 0x0F, 0x0F, 0x10},
        {"0x05: none, the count at 6", 0x05, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
        {"0xFF: all three", 0xFF, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00},
        {"band 1 out of range", 0x07, 0x10, 0x30, 0x10, 0x0F, 0x17, 0x10},
        {"band 1 at 0x19: one past the range", 0x07, 0x10, 0x19, 0x10, 0x0F, 0x17, 0x10},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows)
        cases.push_back({r.name, kRaster, {{sA689, r.counter}, {sA78A, r.b0}, {sA78B, r.b1}, {sA78C, r.b2}},
                         {{sA689, (u16)(u8)(r.counter + 1)}, {sA78A, r.a0}, {sA78B, r.a1}, {sA78C, r.a2}, {rSCX, 0},
                          {RIG_A, 0x0F}, {RIG_E, 0}, {RIG_HL, 0x682D}, {RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}},
                         0, [](GBContext* m) { rig_select_bank(m, 0x0F); }});
    rig_run_cases(cart, cases);
}

// The line loop writes each band's value while its lines are drawn: run from the VBlank path of
// mode 7 (through one frame wait), sampled after every instruction.
TEST_F(Jobs, BandsReachTheirLines)
{
    std::vector<std::pair<u8, u8>> seen; // (LY, SCX) at each change
    // Three different values tell the bands apart in rSCX. The counter starts at 0, so the step to
    // 1 moves no band and the values reach the screen as they were set.
    GBContext* m = machine([](GBContext* c) {
        frame_machine(c, 0x07);
        rig_poke(c, sA689, 0x00);
        rig_poke(c, sA78A, 0x11);
        rig_poke(c, sA78B, 0x12);
        rig_poke(c, sA78C, 0x13);
    });
    // Run one instruction at a time and note rSCX with the line it was written on.
    rig_begin_call(m, kFrameWait);
    // The limit ends the loop if the wait never returns; the assertion after it then fails instead
    // of the test hanging.
    u32 n = 0;
    // Differs from the values the test expects in rSCX, so the first sample is noted as a change.
    u8 last = 0xEE;
    while (!rig_returned(m) && n < 2'000'000) {
        n += rig_step(m, RIG_SINGLE_STEP, 0);
        const u8 scx = rig_peek(m, rSCX);
        if (scx != last)
            seen.emplace_back(rig_peek(m, rLY), scx);
        last = scx;
    }
    ASSERT_TRUE(rig_returned(m));
    // Without these flags a band whose value never reached rSCX would pass unseen, because the
    // loop only checks the lines of values it finds.
    bool b0 = false, b1 = false, b2 = false;
    for (auto [ly, scx] : seen) {
        if (scx == 0x11) {
            b0 = true;
            EXPECT_LT(ly, 0x10) << "band 0 lies on lines 0x00-0x0E";
        } else if (scx == 0x12) {
            b1 = true;
            EXPECT_TRUE(ly >= 0x0F && ly < 0x18) << (int)ly;
        } else if (scx == 0x13) {
            b2 = true;
            EXPECT_TRUE(ly >= 0x17 && ly < 0x20) << (int)ly;
        }
    }
    EXPECT_TRUE(b0 && b1 && b2);
    EXPECT_EQ(rig_peek(m, rSCX), 0);
}

} // namespace
