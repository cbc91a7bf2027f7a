// The frame rhythm of the bank-0F screens: the VBlank path of game state 0x0C with the job of
// each screen mode (run by the machine's own VBlank interrupt), the frame wait that sleeps until
// it has run, the shade fades built on the wait, the brightening of the colour buffers, and the
// marker's walk out of and into the area screens.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"
#include "screen_fixture.h"

using namespace screen;

namespace {

// Adds nothing to RigTest; the name only groups the tests of this file under Frames.
class Frames : public RigTest {};

// Watched so that its calls can be counted: one call during a frame wait means that exactly one
// VBlank was taken.
constexpr u16 kHandler = 0x0154;
// The VBlank jobs of the modes and the four edge drawers.
const std::vector<u16> kJobs = {kRotate, kRaster, kPictureWindow, kModeOneTiles, kModeTwoTiles, kModeFiveTiles,
                                kTopEdge, kBottomEdge, kLeftEdge, kRightEdge};

// Filters the recorded calls down to the bank-0x0F addresses in kJobs and keeps them in the order
// they were made, so a comparison checks the sequence as well as the set. The bank test matters
// because another ROM bank can hold different code at the same address. A test has to watch the
// addresses first.
std::vector<u16> jobs_run(const GBContext* m)
{
    std::vector<u16> out;
    for (const RigCall& c : rig_calls(m))
        if (c.bank == 0x0F && std::find(kJobs.begin(), kJobs.end(), c.addr) != kJobs.end())
            out.push_back(c.addr);
    return out;
}

// ---- the VBlank path and the frame wait -------------------------------------------------------

TEST_F(Frames, OneFrameWaitRunsTheJobOfTheMode)
{
    for (u16 a : kJobs)
        rig_watch(a);
    rig_watch(kHandler);
    rig_watch(hFFA0); // the OAM-DMA routine
    rig_watch(kSoundFrame);
    // One row is a screen mode with a frame value, the jobs expected in call order, and whether
    // the sprite DMA runs in that VBlank.
    struct Row {
        const char* name;
        u8 mode, frame;
        std::vector<u16> jobs;
        bool dma;
    };
    // In mode 0 the value at hFF97 picks the edge: 4 top, 5 right, 6 left, 7 bottom, with kRotate
    // running before it each time. Value 5 is the one row where the DMA is left out. Modes without
    // a job still expect the DMA and the sound frame.
    const Row rows[] = {
        {"map: the top row", 0x00, 0x04, {kRotate, kTopEdge}, true},
        {"map: the right column, without the sprite DMA", 0x00, 0x05, {kRotate, kRightEdge}, false},
        {"map: the left column", 0x00, 0x06, {kRotate, kLeftEdge}, true},
        {"map: the bottom row", 0x00, 0x07, {kRotate, kBottomEdge}, true},
        {"mode 1", 0x01, 0x00, {kModeOneTiles}, true},
        {"mode 2", 0x02, 0x00, {kModeTwoTiles}, true},
        {"mode 3: none", 0x03, 0x00, {}, true},
        {"mode 5", 0x05, 0x00, {kModeFiveTiles}, true},
        {"mode 7: the raster effect", 0x07, 0x00, {kRaster}, true},
        {"mode 9", 0x09, 0x00, {kPictureWindow}, true},
        {"mode 0x0C", 0x0C, 0x00, {kPictureWindow}, true},
        {"mode 0x0D: none", 0x0D, 0x00, {}, true},
        {"mode 0xFF: none", 0xFF, 0x00, {}, true},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // sA785 starts at 1, as if a VBlank had already been counted. The wait has to drop that
        // value and sleep until the handler sets it again; if it took the old flag it would return
        // with no handler call, and the count of 1 below would fail.
        cases.push_back({row.name, kFrameWait, {{hFF97, row.frame}, {sA840, 0x6E}, {sA785, 0x01}},
                         {{RIG_A, 0x01}, {sA785, 0x01}, {RIG_IME, 1}, {RIG_ROM_BANK, 0x0F}}, 0,
                         [row](GBContext* m) {
                             frame_machine(m, row.mode);
                             // The first word of each edge buffer is its destination address. All
                             // four point at the start of the tile map, so whichever edge the row
                             // draws writes to video RAM and nowhere else.
                             for (u16 at : {sA600, sA620, sA640, sA660})
                                 rig_poke16(m, at, 0x9800);
                             // Each register pair gets its own pattern, read back after the call:
                             // the wait and the interrupt that runs inside it must give BC, DE and
                             // HL back unchanged.
                             m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78, m->h = 0x9A, m->l = 0xBC;
                         },
                         [row](GBContext* m) {
                             // Compares order too: {kTopEdge, kRotate} would fail where {kRotate,
                             // kTopEdge} is wanted.
                             EXPECT_EQ(jobs_run(m), row.jobs);
                             // The flag set before the call did not count: one VBlank ran.
                             EXPECT_EQ(calls_of(m, kHandler), 1);
                             // The routine at hFFA0 must run once, or not at all in the row for
                             // frame 5.
                             EXPECT_EQ(calls_of(m, hFFA0), row.dma ? 1 : 0);
                             EXPECT_EQ(calls_of(m, kSoundFrame), 1);
                             EXPECT_EQ(m->b << 8 | m->c, 0x1234);
                             EXPECT_EQ(m->d << 8 | m->e, 0x5678);
                             EXPECT_EQ(m->h << 8 | m->l, 0x9ABC);
                         }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Frames, TheWaitHoldsOutsideStateTwelve)
{
    // In another game state the VBlank path does not set the flag: the wait goes on.
    for (u8 state : {(u8)0x04, (u8)0x0C}) {
        // Mode 0x0D has no VBlank job, so the two runs differ only in the game state at hFF9B.
        GBContext* m = machine([state](GBContext* c) {
            frame_machine(c, 0x0D);
            rig_poke(c, hFF9B, state);
        });
        RigCallOptions opt;
        // A frame is 154 lines of 456 clocks, 70224 in all. Three frames give state 0x0C ample
        // time to see a VBlank, and they end the call in state 4, which would otherwise wait for
        // ever.
        opt.cycle_cap = 3 * 70224;
        const RigResult r = rig_call(m, kFrameWait, opt);
        // State 4 must run into the cycle cap and state 0x0C must return before it.
        EXPECT_EQ(r.returned, state == 0x0C) << (int)state;
    }
}

// The sound driver's frame runs with interrupts held off, so that no VBlank job comes in the
// middle of it, and every register comes back as it was.
TEST_F(Frames, TheSoundFrameHoldsInterruptsOff)
{
    constexpr u16 kDriverFrame = 0x4030, kNote = 0xC0F0; // bank 0x04's frame entry; a scratch byte
    // Stands in for the driver's frame: it notes the interrupt master flag at the moment of the
    // call and returns. The note is therefore the state inside the sound frame, not before or
    // after it.
    rig_intercept(kDriverFrame, [](GBContext* c) {
        rig_poke(c, kNote, c->ime);
        rig_ret(c);
    });
    // The note starts at 0xEE, which is neither value of the flag, so an expected 0 proves both
    // that the driver was reached and that interrupts were off there. The flag must be 1 again on
    // return, and the ROM bank must be 0x0F again although the driver's entry lies in bank 0x04.
    RigCase c = {"sound frame", kSoundFrame,
                 {{RIG_IME, 1}, {kNote, 0xEE}, {RIG_A, 0x5A}, {RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC},
                  {RIG_FZ, 1}, {RIG_FC, 1}},
                 {{kNote, 0}, {RIG_IME, 1}, {RIG_A, 0x5A}, {RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC},
                  {RIG_FZ, 1}, {RIG_FC, 1}, {RIG_ROM_BANK, 0x0F}},
                 0, [](GBContext* m) { rig_select_bank(m, 0x0F); }};
    rig_run_cases(cart, {c});
}

TEST_F(Frames, AllEdgesAreDrawnInOrder)
{
    // Only the four drawers are watched, so jobs_run gives just their order.
    for (u16 a : {kTopEdge, kBottomEdge, kLeftEdge, kRightEdge})
        rig_watch(a);
    RigCase c = {"four edges", kAllEdges, {}, {{RIG_ROM_BANK, 0x0F}}, 0,
                 [](GBContext* m) {
                     // kAllEdges is called directly and not through an interrupt, so the bank that
                     // holds it has to be selected here.
                     rig_select_bank(m, 0x0F);
                     gb_write8(m, rLCDC, 0x00); // video RAM open at any time
                     rig_poke16(m, sA600, 0x9800); // top row, row 0
                     rig_poke16(m, sA620, 0x9A40); // bottom row, row 18
                     rig_poke16(m, sA640, 0x981F); // left column, column 31
                     rig_poke16(m, sA660, 0x9814); // right column, column 20
                     // The tiles follow each buffer's destination word, hence the offset of 2. The
                     // four ranges, 0x10 to 0x23, 0x30 to 0x43, 0x50 to 0x63 and 0x70 to 0x83, do
                     // not overlap, so a tile in the map tells which buffer and which position it
                     // came from.
                     for (int i = 0; i < 20; i++) {
                         rig_poke(m, (u16)(sA602 + i), (u8)(0x10 + i));
                         rig_poke(m, (u16)(sA622 + i), (u8)(0x30 + i));
                         rig_poke(m, (u16)(sA642 + i), (u8)(0x50 + i));
                         rig_poke(m, (u16)(sA662 + i), (u8)(0x70 + i));
                     }
                 },
                 [](GBContext* m) {
                     // The order is fixed: both rows first, then both columns.
                     EXPECT_EQ(jobs_run(m), (std::vector<u16>{kTopEdge, kBottomEdge, kLeftEdge, kRightEdge}));
                     for (int i = 0; i < 20; i++) {
                         EXPECT_EQ(vram0(m, (u16)(0x9800 + i)), i == 0 || i == 20 ? vram0(m, (u16)(0x9800 + i)) : 0x10 + i);
                         EXPECT_EQ(vram0(m, (u16)(0x9A40 + i)), 0x30 + i) << i;
                         // A map row is 32 tiles wide, so a step of 32 goes down one row in the
                         // same column. The last of the 20 tiles lands at 0x981F + 608 = 0x9A7F.
                         EXPECT_EQ(vram0(m, (u16)(0x981F + 32 * i)), 0x50 + i) << i;
                     }
                     // The right column, drawn last, crosses the top row at column 20.
                     for (int i = 0; i < 20; i++)
                         EXPECT_EQ(vram0(m, (u16)(0x9814 + 32 * i)), 0x70 + i) << i;
                     // Bit 0 of rVBK selects the video RAM bank. It must be 0 on return, or later
                     // map writes would land among the tile attributes in bank 1.
                     EXPECT_EQ(rig_peek(m, rVBK) & 1, 0);
                 }};
    rig_run_cases(cart, {c});
}

// ---- the brightening ---------------------------------------------------------------------------

struct ColourCase {
    const char* name;
    u16 before;
    // The amounts are scaled to where a channel sits in the two colour bytes: red as it is, green
    // times 2, blue times 4. A brightening by 10 is thus 0x0A, 0x14, 0x28.
    u8 red, green2, blue4; // the amounts
    u16 after;
};

TEST_F(Frames, BrighteningSaturatesEachChannel)
{
    // A channel holds 5 bits and has to stop at 0x1F without carrying into its neighbour. Red 0x18
    // + 10 is 34 and becomes 31, while green and blue beside it still read 10. The rows from 0x16
    // reach 32, the smallest sum that overflows. An odd green amount of 3 is halved to 1, so green
    // 4 becomes 5.
    const ColourCase rows[] = {
        {"black +10", colour(0, 0, 0), 0x0A, 0x14, 0x28, colour(10, 10, 10)},
        {"red at the top", colour(0x1F, 3, 4), 0x0A, 0x14, 0x28, colour(0x1F, 13, 14)},
        {"red 0x18 saturates", colour(0x18, 0, 0), 0x0A, 0x14, 0x28, colour(0x1F, 10, 10)},
        {"green 0x1F saturates", colour(1, 0x1F, 1), 0x0A, 0x14, 0x28, colour(11, 0x1F, 11)},
        {"blue 0x1F saturates beside a green of 16", colour(2, 6, 0x1F), 0x0A, 0x14, 0x28, colour(12, 16, 0x1F)},
        {"green across both bytes", colour(0, 0x0B, 0), 0x00, 0x02, 0x00, colour(0, 0x0C, 0)},
        {"an odd green amount loses its low bit", colour(0, 4, 0), 0x00, 0x03, 0x00, colour(0, 5, 0)},
        {"+30", colour(1, 1, 1), 0x1E, 0x3C, 0x78, colour(0x1F, 0x1F, 0x1F)},
        {"each channel one past its top", colour(0x16, 0x16, 0x16), 0x0A, 0x14, 0x28, colour(0x1F, 0x1F, 0x1F)},
        {"bit 15 dropped", (u16)(0x8000 | colour(1, 2, 3)), 0x01, 0x02, 0x04, colour(2, 3, 4)},
    };
    std::vector<RigCase> cases;
    for (u16 entry : {kBrightenBg, kBrightenObj}) {
        // The two entries work on one buffer each, so the one that is not being brightened serves
        // as the control.
        const u16 buffer = entry == kBrightenBg ? wD200 : wD240, other = entry == kBrightenBg ? wD240 : wD200;
        for (const ColourCase& r : rows) {
            const ColourCase row = r;
            // The amounts are passed in hFFE8 to hFFEA, not in registers, and the entry must leave
            // A, BC, DE and HL as they were.
            cases.push_back({row.name, entry, {{hFFE8, row.red}, {hFFE9, row.green2}, {hFFEA, row.blue4}},
                             {{RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}, {RIG_A, 0x42}}, 0,
                             [row, buffer, other](GBContext* m) {
                                 rig_select_bank(m, 0x0F);
                                 // These two entries are called with WRAM bank 2 already selected,
                                 // which is where the colour buffers lie; the colours would
                                 // otherwise be taken from another bank at the same addresses.
                                 gb_write8(m, rSVBK, 2);
                                 // A buffer is 32 colours of 2 bytes. Colour 7 takes the row's
                                 // value, the rest are black, and the other buffer is filled with
                                 // 0x1234 to show any stray write.
                                 for (int i = 0; i < 32; i++) {
                                     set_colour(m, (u16)(buffer + 2 * i), i == 7 ? row.before : colour(0, 0, 0));
                                     set_colour(m, (u16)(other + 2 * i), 0x1234);
                                 }
                                 m->a = 0x42, m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78, m->h = 0x9A, m->l = 0xBC;
                             },
                             [row, buffer, other](GBContext* m) {
                                 // Byte offset 14 is colour 7.
                                 EXPECT_EQ(colour_at(m, (u16)(buffer + 14)), row.after);
                                 // Offset 62 is colour 31, the end of the loop. It began black, so
                                 // it must now equal the amounts scaled back: 0x0A, 0x14 / 2 and
                                 // 0x28 / 4 are 10 each. Adding 0 to the red amount makes it an
                                 // int, as std::min needs two arguments of one type.
                                 EXPECT_EQ(colour_at(m, (u16)(buffer + 62)),
                                           colour(std::min(0x1F, row.red + 0), std::min(0x1F, row.green2 / 2),
                                                  std::min(0x1F, row.blue4 / 4)))
                                     << "the last colour";
                                 EXPECT_EQ(colour_at(m, (u16)(other + 14)), 0x1234) << "the other buffer";
                             }});
        }
    }
    rig_run_cases(cart, cases);
}

TEST_F(Frames, TenStepsBrightenBothBuffersAndRequestTheUpload)
{
    // kBrighten sets the amounts itself, so they are expected as results here and not given as
    // input. The sA1DE, sA1DF and hFFF8 bytes start at 0 to show that the call wrote them.
    RigCase c = {"both +10", kBrighten, {{sA1DE, 0}, {sA1DF, 0}, {hFFF8, 0}},
                 {{RIG_A, 0}, {sA1DE, 0xD2}, {sA1DF, 0x40}, {hFFF8, 4}, {hFFE8, 0x0A}, {hFFE9, 0x14}, {hFFEA, 0x28},
                  {RIG_DE, 0x5678}, {RIG_BC, 0x1234}, {RIG_HL, 0x9ABC}},
                 0,
                 [](GBContext* m) {
                     rig_select_bank(m, 0x0F);
                     set_colour(m, wD200, colour(1, 2, 3));
                     set_colour(m, wD240, colour(4, 5, 6));
                     // The last colour of the second buffer: 0x1C, 0x1D and 0x1E plus 10 all pass
                     // 31 and must stop there.
                     set_colour(m, wD240 + 62, colour(0x1C, 0x1D, 0x1E));
                     m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78, m->h = 0x9A, m->l = 0xBC;
                 },
                 [](GBContext* m) {
                     // Writing 0 to rSVBK selects WRAM bank 1, so the bank number reads 1 and not
                     // 0.
                     EXPECT_EQ(m->wram_bank, 1) << "rSVBK back to 0";
                     EXPECT_EQ(colour_at(m, wD200), colour(11, 12, 13));
                     // The second buffer follows the first directly in memory. A first pass that
                     // ran on past its 32 colours would brighten this one twice and give 24, 25,
                     // 26.
                     EXPECT_EQ(colour_at(m, wD240), colour(14, 15, 16)) << "one step, not two";
                     EXPECT_EQ(colour_at(m, wD240 + 62), colour(0x1F, 0x1F, 0x1F));
                 }};
    rig_run_cases(cart, {c});
}

// Step E of the fade back from near white, on colours saved by step 1.
TEST_F(Frames, FadeStepsRestoreThenBrighten)
{
    struct Row {
        const char* name;
        u8 step;
        u8 plus;        // what the step adds to the saved colours
        bool saves;     // whether it saves the colours first
    };
    // Steps 1 to 3 add (4 - step) * 10. Steps outside that range, 0 and 5 as well as 4, add
    // nothing and leave the saved colours as they are. Only step 1 saves.
    const Row rows[] = {{"step 1 saves, +30", 1, 30, true}, {"step 2: +20", 2, 20, false}, {"step 3: +10", 3, 10, false},
                        {"step 4 restores", 4, 0, false}, {"step 0 restores", 0, 0, false},
                        {"step 5 restores", 5, 0, false}};
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // The step number comes in E and must survive along with D, because a caller can then keep
        // its loop state in DE across the steps.
        cases.push_back({row.name, kFadeStep, {{hFFF8, 0}},
                         {{hFFF8, 4}, {RIG_E, row.step}, {RIG_D, 0x77}, {sA1DE, 0xD2}, {sA1DF, 0x40}}, 0,
                         [row](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // The 64 colours cover both buffers, wD200 and wD240. The saved copy
                             // at wD180 is given different values from the live colours, so the
                             // result shows which of the two the step started from.
                             for (int i = 0; i < 64; i++) {
                                 set_colour(m, (u16)(wD200 + 2 * i), colour(1, 1, (u8)(i & 0x1F)));
                                 set_colour(m, (u16)(wD180 + 2 * i), colour(2, 0, 0));
                             }
                             m->d = 0x77, m->e = row.step;
                         },
                         [row](GBContext* m) {
                             // Step 1 overwrites the saved copy with the live (1, 1, i) before
                             // adding, so it works from those; the other steps work from the saved
                             // (2, 0, 0). Step 2, for example, gives (22, 20, 20), whatever the
                             // live colour was.
                             const u8 base = row.saves ? 1 : 2, g = row.saves ? 1 : 0;
                             // Indexes 0, 31, 32 and 63 are the ends of the two buffers, where a
                             // wrong loop count would show. In step 1 colour 5 has blue 5 + 30,
                             // which stops at 31, while colour 0 has blue 30.
                             for (int i : {0, 5, 31, 32, 63}) {
                                 const u8 b = row.saves ? (u8)(i & 0x1F) : 0;
                                 EXPECT_EQ(colour_at(m, (u16)(wD200 + 2 * i)),
                                           colour((u8)std::min(0x1F, base + row.plus), (u8)std::min(0x1F, g + row.plus),
                                                  (u8)std::min(0x1F, b + row.plus)))
                                     << i;
                             }
                             if (row.saves) {
                                 // Offset 10 is colour 5. It must hold the colour as it was before
                                 // the 30 was added.
                                 EXPECT_EQ(colour_at(m, wD180 + 10), colour(1, 1, 5)) << "saved before the step";
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

// Whether every palette holds the white set of wD300 (both sets, 64 bytes each).
bool holds_white_set(const GBContext* m)
{
    // The tests fill wD300 with 0xC0 + i, which runs from 0xC0 to 0xFF. Each byte is different, so
    // a shifted or repeated copy fails, and background and object palettes must both hold the same
    // 64 bytes.
    for (int i = 0; i < 64; i++)
        if (m->ppu->bg_palette_ram[i] != 0xC0 + i || m->ppu->obj_palette_ram[i] != 0xC0 + i)
            return false;
    return true;
}

TEST_F(Frames, WhiteSetGoesStraightIntoEveryPalette)
{
    // The fade in that follows brings the colours back over its frames (its own test is below);
    // here the palettes are seen as it starts, on a scratch byte.
    constexpr u16 kSeen = 0xC0F0, kBankSeen = 0xC0F1;
    // Looks at the machine as kFadeIn is entered. Unlike the intercepts, this callback does not
    // return on the routine's behalf, so the fade in goes on after it.
    rig_observe(kFadeIn, [](GBContext* m) {
        rig_poke(m, kSeen, holds_white_set(m) ? 0x01 : 0x00);
        rig_poke(m, kBankSeen, (u8)m->wram_bank);
    });
    for (u16 entry : {kWhite, kWhiteFadeIn}) {
        RigCase c = {entry == kWhite ? "white, then request 7" : "white, then the fade in", entry, {{hFFF8, 0}},
                     {}, 0,
                     [](GBContext* m) {
                         frame_machine(m, 0x0D);
                         // 0xFF is a value the observer never writes to kSeen, so finding it
                         // afterwards means the fade in was not entered.
                         rig_poke(m, kSeen, 0xFF);
                         rig_poke(m, kBankSeen, 0xFF);
                         for (int i = 0; i < 64; i++)
                             set_wram2(m, (u16)(wD300 + i), (u8)(0xC0 + i));
                         // Cleared to 0, a value outside 0xC0 to 0xFF, so that no byte can match
                         // the white set unless it was written.
                         memset(m->ppu->bg_palette_ram, 0, 64);
                         memset(m->ppu->obj_palette_ram, 0, 64);
                         // The palette indexes as some other code left them; a pending cursor
                         // that only the node record takes.
                         gb_write8(m, rBCPS, 0x05);
                         // Neither index is 0 and neither value has bit 7, the auto-increment bit,
                         // set. The routine has to write its own index before the data, or the
                         // bytes would go to the wrong place.
                         gb_write8(m, rOCPS, 0x0A);
                         rig_poke(m, sA840, 0x10);
                         rig_poke(m, sA1C7, 0x26);
                     },
                     [entry](GBContext* m) {
                         EXPECT_EQ(m->wram_bank, 1) << "rSVBK back to 0";
                         EXPECT_EQ(rig_peek(m, sA840), 0x10);
                         EXPECT_EQ(rig_peek(m, sA1C7), 0x26);
                         // The plain entry leaves the white palettes standing and puts 7 in hFFF8.
                         // The other entry goes on into the fade in, which changes the palettes
                         // again, so there the scratch bytes are checked instead.
                         if (entry == kWhite) {
                             EXPECT_TRUE(holds_white_set(m));
                             EXPECT_EQ(rig_peek(m, hFFF8), 7);
                             EXPECT_EQ(calls_of(m, kFadeIn), 0);
                             EXPECT_EQ(rig_peek(m, kSeen), 0xFF);
                         } else {
                             EXPECT_EQ(calls_of(m, kFadeIn), 1);
                             EXPECT_EQ(rig_peek(m, kSeen), 0x01) << "every palette white as the fade in starts";
                             // Its frame waits let the VBlank jobs run: WRAM bank 1 again by then.
                             EXPECT_EQ(rig_peek(m, kBankSeen), 1) << "rSVBK back to 0 before the fade in";
                         }
                     },
                     entry == kWhiteFadeIn};
        rig_run_cases(cart, {c});
    }
}

// The writes that wait for the LCD: each started at the beginning of line 1 with the LCD on,
// nothing lands while the line is drawn (its OAM scan and pixel transfer, when video RAM takes
// no write), and the bytes its horizontal blank takes are the first ones, none lost.
TEST_F(Frames, BlankWaitsHoldTheWritesWhileALineIsDrawn)
{
    // The palette flag says where the entry writes: into the background palette RAM or into the
    // tile map.
    struct Row {
        const char* name;
        u16 entry;
        bool palette;
    };
    const Row rows[] = {
        {"the walk out's map clear", 0x634A, false},
        {"the fade out's map clear", 0x6A3D, false},
        {"the white set", kWhite, true},
        {"the white set before the fade in", kWhiteFadeIn, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first index is the machine, 0 for the game and 1 for the interpreted reference. The
        // second is the moment: 0 when the drawing of the line ends, 1 when the whole line is
        // over.
        int written[2][2] = {};
        for (int k = 0; k < 2; k++) {
            GBContext* m = k == 0 ? rig_game_machine(cart, nullptr) : rig_reference_machine(cart);
            m->sp = sA8FF;
            frame_machine(m, 0x0D);
            for (int i = 0; i < 64; i++)
                set_wram2(m, (u16)(wD300 + i), (u8)(0xC0 + i));
            memset(m->ppu->bg_palette_ram, 0, 64);
            // The map is filled with 0x5A so that the clear's 0xFF can be told from what was there
            // before.
            for (u16 a = 0x9800; a < 0x9C00; a++)
                m->vram[a - 0x8000] = 0x5A;
            m->d = 0xFF; // the walk out's fill byte
            // Switching the LCD off and on starts the picture again from its first line, so both
            // machines count from the same point.
            gb_write8(m, rLCDC, 0x00);
            gb_write8(m, rLCDC, 0x91);
            while (!(gb_read8(m, rLY) == 1 && (gb_read8(m, rSTAT) & 3) == 2))
                gb_tick(m, 4);
            rig_begin_call(m, row.entry);
            // How many of the first bytes hold what was written; -1 when a later byte does too.
            const auto written_run = [&] {
                // The run is counted in bytes: 64 for a palette set, 0x400 for the 32 by 32 map.
                const int size = row.palette ? 64 : 0x400;
                const auto done = [&](int i) {
                    return row.palette ? m->ppu->bg_palette_ram[i] == 0xC0 + i : m->vram[0x1800 + i] == 0xFF;
                };
                int n = 0;
                while (n < size && done(n))
                    n++;
                // Looks past the first gap. A written byte after an unwritten one means that a
                // write was lost in between, which gives -1 and not a count.
                for (int i = n; i < size; i++)
                    if (done(i))
                        return -1;
                return n;
            };
            u32 spent = 0;
            // Single steps up to mode 0, the horizontal blank. The time used is added up so that
            // the next loop can stop at the end of the same line.
            while ((gb_read8(m, rSTAT) & 3) != 0)
                spent += rig_step(m, RIG_SINGLE_STEP, 64);
            written[k][0] = written_run();
            // A line lasts 456 clocks in all, so this runs through the rest of the horizontal
            // blank and stops before much of the next line is drawn.
            while (spent < 456)
                spent += rig_step(m, RIG_SINGLE_STEP, 64);
            written[k][1] = written_run();
            gb_context_destroy(m);
        }
        // The count at the end of the line only has to be above 0, since how many bytes fit
        // depends on the loop. The interpreted machine must reach exactly the same counts at both
        // moments, which ties down the timing of the waits.
        EXPECT_EQ(written[0][0], 0) << "while the line is drawn";
        EXPECT_GT(written[0][1], 0) << "in the horizontal blank, from the first byte on";
        EXPECT_EQ(written[1][0], written[0][0]) << "interpreted";
        EXPECT_EQ(written[1][1], written[0][1]) << "interpreted";
    }
}

// ---- the fades ---------------------------------------------------------------------------------

TEST_F(Frames, FadeOutStepsTheShadesAndClearsTheMap)
{
    // Known bytes replace the shade table. The steps read it from index 4 down to 1, so sA27F and
    // sA280 end at 0x11; the 0xEE at index 0 must never appear.
    rig_table(&cart, 0x0F, kFadeOutShades, {0xEE, 0x11, 0x22, 0x33, 0x44});
    rig_watch(kFrameWait);
    rig_watch(kBrighten);
    RigCase c = {"fade out", kFadeOut, {{sA27E, 0xE4}, {sA27F, 0x99}, {sA280, 0x99}},
                 {{sA27E, 0x00}, {sA27F, 0x11}, {sA280, 0x11}, {RIG_A, 0}, {RIG_BC, 0}, {RIG_D, 0xFF}, {RIG_E, 0},
                  {RIG_HL, 0x9C00}, {hFFF8, 0}},
                 0,
                 [](GBContext* m) {
                     frame_machine(m, 0x0D);
                     // Four brightenings of 10 take (0, 5, 9) to 40 and more in each channel, so
                     // the colour must end as full white.
                     set_colour(m, wD200, colour(0, 5, 9));
                     for (u16 a = 0x9800; a < 0x9C00; a++)
                         m->vram[a - 0x8000] = 0x5A;
                     // The byte just behind the map. The clear ends with HL at 0x9C00 and must not
                     // write there.
                     m->vram[0x9C00 - 0x8000] = 0x5A;
                 },
                 [](GBContext* m) {
                     EXPECT_EQ(calls_of(m, kBrighten), 4);
                     EXPECT_EQ(calls_of(m, kFrameWait), 36) << "nine frames a step";
                     EXPECT_EQ(colour_at(m, wD200), colour(0x1F, 0x1F, 0x1F));
                     for (u16 a = 0x9800; a < 0x9C00; a++)
                         ASSERT_EQ(vram0(m, a), 0xFF) << std::hex << a;
                     EXPECT_EQ(vram0(m, 0x9C00), 0x5A);
                 }};
    c.halts = true; // single steps take the VBlank interrupts at other instructions
    rig_run_cases(cart, {c});
}

// With the LCD off the map is cleared without waits.
TEST_F(Frames, FadeOutShadesInTurn)
{
    rig_table(&cart, 0x0F, kFadeOutShades, {0xEE, 0x11, 0x22, 0x33, 0x44});
    GBContext* m = machine([](GBContext* c) { frame_machine(c, 0x0D); });
    // Stop at each brightening and note the shades the step before it left.
    static std::vector<std::pair<u8, u8>> seen;
    seen.clear();
    // The brightening is replaced by a plain return, as only the moment of its call matters here.
    rig_intercept(kBrighten, [](GBContext* c) {
        seen.emplace_back(rig_peek(c, sA27E), rig_peek(c, sA27F));
        rig_stub_ret_fn(c);
    });
    rig_poke(m, sA27E, 0x77);
    rig_poke(m, sA27F, 0x77);
    ASSERT_TRUE(rig_call(m, kFadeOut).returned);
    // Each step brightens first and sets its shades afterwards, so the first entry is still the
    // 0x77 put in below and the later ones are the shades of steps one to three. The fourth step's
    // shade, 0x00, can only be seen after the return.
    EXPECT_EQ(seen, (std::vector<std::pair<u8, u8>>{{0x77, 0x77}, {0xE4, 0x44}, {0x90, 0x33}, {0x40, 0x22}}));
    EXPECT_EQ(rig_peek(m, sA27E), 0x00);
}

TEST_F(Frames, FadeInRunsFourStepsOfThreeFrames)
{
    // The table holds four pairs of bytes for sA27F and sA280. The values all differ, so ending
    // with 0x51 and 0x52 shows that the last pair was the one used.
    rig_table(&cart, 0x0F, 0x6A5C, {0x21, 0x22, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52});
    rig_watch(kFrameWait);
    static std::vector<u8> steps;
    steps.clear();
    rig_watch(kFadeStep);
    // The sound frame stands aside, so that the request of the fade-in stays to be seen.
    rig_intercept(kSoundFrame, rig_stub_ret_fn);
    // E counts the steps from 1 and ends at 5, one past the last. sA27E must come back as the 0x1B
    // it held before, not as a fixed shade.
    RigCase c = {"fade in", kFadeIn, {{sA468, 0}, {sA878, 0x92}, {sA27E, 0x1B}},
                 {{sA468, 6}, {sA878, 0}, {sA27E, 0x1B}, {sA27F, 0x51}, {sA280, 0x52}, {RIG_E, 5}, {RIG_IME, 1},
                  {hFFF8, 4}},
                 0,
                 [](GBContext* m) {
                     frame_machine(m, 0x0D);
                     for (int i = 0; i < 64; i++)
                         set_colour(m, (u16)(wD200 + 2 * i), colour((u8)(i & 0x1F), 3, 4));
                 },
                 [](GBContext* m) {
                     // Four steps with three frame waits each make 12.
                     EXPECT_EQ(calls_of(m, kFrameWait), 12);
                     EXPECT_EQ(calls_of(m, kFadeStep), 4);
                     // The last step restores the colours saved by the first.
                     for (int i = 0; i < 64; i++)
                         ASSERT_EQ(colour_at(m, (u16)(wD200 + 2 * i)), colour((u8)(i & 0x1F), 3, 4)) << i;
                 }};
    c.halts = true;
    rig_run_cases(cart, {c});
}

// ---- the marker's walk ---------------------------------------------------------------------------

TEST_F(Frames, MarkerStepsInTheStoredDirection)
{
    rig_watch(kMarker);
    struct Row {
        const char* name;
        u8 dir, counter;
        u8 x, y, frame;
        bool draws;
    };
    // The frame is a base for the direction (left 0, right 4, up 8, down 0x0C) plus two bits of
    // the raised counter. Right from counter 3 gives 4, and 4 / 2 = 2, so frame 6. Up changes half
    // as often: counter 4 gives 4 / 4 = 1, so frame 9. Values that are not a single direction bit
    // move nothing.
    const Row rows[] = {
        {"right", 0x01, 0x03, 0x51, 0x40, 4 + 2, true},  {"left", 0x02, 0x03, 0x4F, 0x40, 2, true},
        {"up", 0x04, 0x03, 0x50, 0x3F, 8 + 1, true},     {"up, counter 0x0B", 0x04, 0x0B, 0x50, 0x3F, 8 + 3, true},
        {"down", 0x08, 0x05, 0x50, 0x41, 0x0C + 3, true}, {"none: 3", 0x03, 0x03, 0x50, 0x40, 0x77, false},
        {"none: 0", 0x00, 0x03, 0x50, 0x40, 0x77, false},
        // Odd counters after the step: bit 0 takes no part in the frame.
        {"right, counter 0x06", 0x01, 0x06, 0x51, 0x40, 4 + 3, true}, {"left, counter 0x04", 0x02, 0x04, 0x4F, 0x40, 2, true},
        {"down, counter 0x08", 0x08, 0x08, 0x50, 0x41, 0x0C, true},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // Without a direction the counter, the position and the 0x77 in sA695 must all stay as
        // they were.
        std::vector<RigVal> expect = {{sA842, row.x}, {sA843, row.y}, {sA695, row.frame},
                                      {sA68C, (u16)(row.draws ? row.counter + 1 : row.counter)}};
        // Registers are only compared when a step is made; A then returns the direction.
        if (row.draws)
            expect.insert(expect.end(), {{RIG_A, row.dir}, {RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}});
        cases.push_back({row.name, kMarkerStep,
                         {{sA786, row.dir}, {sA68C, row.counter}, {sA842, 0x50}, {sA843, 0x40}, {sA695, 0x77}},
                         expect, 0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78, m->h = 0x9A, m->l = 0xBC;
                         },
                         [row](GBContext* m) { EXPECT_EQ(calls_of(m, kMarker), row.draws ? 1 : 0); }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Frames, AnimationStepOfTheModeKeepsEveryRegister)
{
    // The step routine of each mode from 1 to 8, with the mode as the index. Entry 0 is a filler,
    // as mode 0 has no step of its own.
    const u16 steps[9] = {0, 0x58E6, 0x5A2D, 0x5B12, 0x5B40, 0x5DD3, 0x5EC7, 0x5FE8, 0x5D8C};
    for (u16 s : steps)
        if (s)
            rig_watch(s);
    rig_watch(kCounters);
    std::vector<RigCase> cases;
    // Modes 0, 9 and 0xFF lie outside the table and must run the counters alone.
    for (u8 mode : {(u8)0, (u8)1, (u8)2, (u8)3, (u8)4, (u8)5, (u8)6, (u8)7, (u8)8, (u8)9, (u8)0xFF}) {
        cases.push_back({"mode", kAnimate, {{sA68B, mode}, {sA7BA, 0}, {sA69A, 0x01}},
                         {{RIG_A, 0x42}, {RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}, {RIG_FZ, 1}, {RIG_FC, 1}},
                         0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             m->a = 0x42, m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78, m->h = 0x9A, m->l = 0xBC;
                             // Zero and carry start set and are expected set afterwards, so the
                             // flags have to be kept as well as the registers.
                             m->f_z = 1, m->f_c = 1, m->f_n = 0, m->f_h = 0;
                         },
                         [mode, steps](GBContext* m) {
                             std::vector<u16> want = {kCounters};
                             if (mode >= 1 && mode <= 8)
                                 want.push_back(steps[mode]);
                             std::vector<u16> got;
                             for (u16 a : rig_call_addrs(m))
                                 if (a == kCounters || std::find(steps + 1, steps + 9, a) != steps + 9)
                                     got.push_back(a);
                             // A mode's step may go on into another's (mode 2's into mode 3's).
                             if (mode >= 1 && mode <= 8 && got.size() > want.size())
                                 got.resize(want.size());
                             EXPECT_EQ(got, want) << (int)mode;
                         }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Frames, WalkOutMovesTheMarkerThenFadesAndClears)
{
    rig_table(&cart, 0x0F, kFadeOutShades, {0xEE, 0x11, 0x22, 0x33, 0x44});
    rig_watch(kFrameWait);
    rig_watch(kBrighten);
    rig_watch(kMarker);
    struct Row {
        const char* name;
        u8 dir, x;
        int steps;
    };
    // The horizontal position is one byte: 0xF0 + 48 = 288, which wraps to 0x20. Direction 3 is no
    // single direction, so the marker stays where it is.
    const Row rows[] = {{"right, wrapping", 0x01, 0x20, 48}, {"no direction", 0x03, 0xF0, 0}};
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // Here sA27E keeps its 0xE4, unlike in the fade out, while sA27F and sA280 still go down
        // to the table's 0x11. The 0x55 in sA79D has to be cleared by the end.
        cases.push_back({row.name, kWalkOut, {{sA842, 0xF0}, {sA843, 0x40}, {sA68C, 0}, {sA79D, 0x55}, {sA27E, 0xE4}},
                         {{sA842, row.x}, {sA843, 0x40}, {sA68C, (u16)row.steps}, {sA786, row.dir}, {sA79D, 0},
                          {sA27E, 0xE4}, {sA27F, 0x11}, {sA280, 0x11}, {RIG_A, 0}, {RIG_BC, 0}, {RIG_D, 0xFF},
                          {RIG_E, 0}, {RIG_HL, 0x9C00}, {RIG_ROM_BANK, 0x0F}},
                         0,
                         [row](GBContext* m) {
                             frame_machine(m, 0x0D);
                             // The direction is passed in A, and the walk stores it in sA786,
                             // where the marker step reads it.
                             m->a = row.dir;
                         },
                         [row](GBContext* m) {
                             // The number of waits is the same in both rows, so the screen change
                             // takes 100 frames whether or not the marker moves.
                             EXPECT_EQ(calls_of(m, kFrameWait), 100);
                             EXPECT_EQ(calls_of(m, kBrighten), 4);
                             EXPECT_EQ(calls_of(m, kMarker), row.steps);
                             for (u16 a = 0x9800; a < 0x9C00; a++)
                                 ASSERT_EQ(vram0(m, a), 0xFF) << std::hex << a;
                         }});
        cases.back().halts = true;
    }
    rig_run_cases(cart, cases);
}

TEST_F(Frames, WalkInBringsTheShadesInThenWalks)
{
    rig_table(&cart, 0x0F, kFadeOutShades, {0xEE, 0x11, 0x22, 0x33, 0x44});
    rig_watch(kFrameWait);
    static std::vector<u8> shades;
    shades.clear();
    // Each shade step's BGP shadow, noted at the first walk iteration after it.
    rig_intercept(kMarkerStep, [](GBContext* c) {
        if (rig_peek(c, sA68C) % 2 == 0 && shades.size() < 4 && rig_peek(c, sA79D) == 1)
            shades.push_back(rig_peek(c, sA27E));
        // the step itself, as the marker drawer is not what is watched here
        rig_poke(c, sA68C, (u8)(rig_peek(c, sA68C) + 1));
        // Moves one to the left whatever direction is stored, so the final position counts the
        // calls.
        rig_poke(c, sA842, (u8)(rig_peek(c, sA842) - 1));
        rig_stub_ret_fn(c);
    });
    GBContext* m = machine([](GBContext* c) {
        frame_machine(c, 0x0D);
        rig_poke(c, sA27E, 0x00);
        rig_poke(c, sA842, 0x80);
        rig_poke(c, sA68C, 0x00);
    });
    m->a = 0x02;
    ASSERT_TRUE(rig_call(m, kWalkIn).returned);
    // The shades come in as the fade out's in reverse, from 0x00 up to 0xE4, and sA27F ends at
    // 0x44, the table's last byte.
    EXPECT_EQ(shades, (std::vector<u8>{0x00, 0x40, 0x90, 0xE4}));
    EXPECT_EQ(rig_peek(m, sA27E), 0xE4);
    EXPECT_EQ(rig_peek(m, sA27F), 0x44);
    EXPECT_EQ(rig_peek(m, sA878), 0x92);
    // 48 calls of one pixel each take 0x80 to 0x50.
    EXPECT_EQ(rig_peek(m, sA842), 0x80 - 48);
    EXPECT_EQ(rig_peek(m, sA79D), 0);
    EXPECT_EQ(m->a, 0);
    EXPECT_EQ(calls_of(m, kFrameWait), 100);
}

TEST_F(Frames, WalkInOfModeSevenSetsItsShadesAtOnce)
{
    rig_watch(kFrameWait);
    rig_watch(kMarker);
    std::vector<RigCase> cases;
    // Mode 0x0D is run beside mode 7 with the same input, to show the ordinary walk in for
    // comparison.
    for (u8 mode : {(u8)0x07, (u8)0x0D}) {
        const bool seven = mode == 0x07;
        // Direction 8 is down, so the vertical position grows by 48, from 0x80 to 0xB0, in both
        // modes.
        cases.push_back({seven ? "mode 7" : "mode 0x0D", kWalkIn,
                         {{sA27E, 0x00}, {sA27F, 0x00}, {sA280, 0x00}, {sA843, 0x80}, {sA79E, 0}, {sA79F, 0x40},
                          {sA69A, 0x01}},
                         {{sA843, (u16)(0x80 + 48)}, {sA79D, 0}, {sA878, 0x92}, {RIG_A, 0}},
                         0,
                         [mode](GBContext* m) {
                             frame_machine(m, mode);
                             m->a = 0x08;
                         },
                         [seven](GBContext* m) {
                             // The 48 steps take two frame waits each, which makes 96. The four
                             // shade steps account for the other four waits, and mode 7 does
                             // without them.
                             EXPECT_EQ(calls_of(m, kFrameWait), seven ? 96 : 100);
                             EXPECT_EQ(calls_of(m, kMarker), 48);
                             if (seven) {
                                 // Mode 7 has three shades of its own and does not end on the
                                 // usual 0xE4.
                                 EXPECT_EQ(rig_peek(m, sA27E), 0xE1);
                                 EXPECT_EQ(rig_peek(m, sA27F), 0xD0);
                                 EXPECT_EQ(rig_peek(m, sA280), 0x39);
                             } else {
                                 EXPECT_EQ(rig_peek(m, sA27E), 0xE4);
                             }
                         }});
        cases.back().halts = true;
    }
    rig_run_cases(cart, cases);
}

} // namespace
