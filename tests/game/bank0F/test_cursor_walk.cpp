// The cursor figure: one frame of a walk, the standing step, its pictures and sprite positions,
// the free-scroll picture, the overview's view steps, placing the cursor, and whole walks from
// one cursor position to the next over many frames on scripted presses.
#include <gtest/gtest.h>

#include "map_fixture.h"

using namespace map;

namespace {

// A path in bank 0x18: two steps, a 0 and the destination; another that crosses a page.
constexpr u16 kPath = 0x6000, kPageCrossing = 0x60FF;

// The 0 byte ends the step list and the byte after it names the destination. The second path puts
// its first step at 0x60FF and its next at 0x6100, so the pointer's low byte has to carry into the
// high byte before the second step can be read.
RigCart walk_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x18, kPath, {0x01, 0x14, 0x02, 0x00, 0x33});
    rig_table(&cart, 0x18, kPageCrossing, {0x01, 0x80, 0x00, 0x44});
    return cart;
}

// Goes first in the settings of the step cases, because the routines under test lie in the
// switchable bank and their entry addresses mean nothing until 0x0F is selected.
RigVal bank0f = {RIG_ROM_BANK, 0x0F};

// ---- one frame of a walk --------------------------------------------------------------------------

// A figure walking on a scene screen at 0x40, 0x40 with movement code `code`.
RigCase walking(const char* name, std::vector<RigVal> set, std::vector<RigVal> expect)
{
    // These defaults hold the path pointer at 0x6000, low byte in sA692 and high byte in sA693,
    // and a step timer of 5, so that a plain case moves without reading the path. The picture
    // starts at 0x3F, a value no moving case expects, so a picture that was not written shows up.
    std::vector<RigVal> base = {bank0f,        {sA690, 0xFF}, {sA68B, 0x01}, {sA878, 0x00}, {sA694, 0x05},
                                {sA68C, 0x00}, {sA842, 0x40}, {sA843, 0x40}, {sA692, 0x00}, {sA693, 0x60},
                                {sA840, 0x22}, {sA695, 0x3F}};
    // The case's own values go behind the defaults and often name the same address again. The
    // later entry has to win, so keep this order: the skipped frame case depends on its sA878 of
    // 0x01 replacing the 0x00 above.
    base.insert(base.end(), set.begin(), set.end());
    expect.push_back({RIG_IME, 1});
    return RigCase{name, kWalk, base, expect};
}

// The low nibble of sA844 holds directions: 1 right, 2 left, 4 up, 8 down. The phase in sA68C is
// raised first and then picks one of four pictures by (phase / 4) & 3, on bases 0 left, 4 right, 8
// up and 0x0C down. Up from phase 0x17 gives 0x18, then 6 & 3 = 2, so picture 0x0A. Without a
// direction the divisor is 8: 0x3C gives 7 & 3 = 3, so 0x0F. Bit 0 of sA878 skips the frame, and
// the byte rotates right either way: 0x01 becomes 0x80, 0x92 becomes 0x49.
TEST(WalkStep, MovesOnePixelAFrameInTheCodesDirections)
{
    rig_run_cases(walk_cart(), {
        walking("right", {{sA844, 0x01}}, {{sA842, 0x41}, {sA843, 0x40}, {sA694, 4}, {sA68C, 1}, {sA695, 4}}),
        walking("left", {{sA844, 0x02}, {sA68C, 0x04}}, {{sA842, 0x3F}, {sA68C, 5}, {sA695, 1}}),
        walking("up", {{sA844, 0x04}, {sA68C, 0x17}}, {{sA843, 0x3F}, {sA842, 0x40}, {sA695, 0x0A}}),
        walking("down", {{sA844, 0x08}, {sA68C, 0x1B}}, {{sA843, 0x41}, {sA695, 0x0F}}),
        walking("up and down: up", {{sA844, 0x0C}}, {{sA843, 0x3F}, {sA695, 0x08}}),
        walking("right and up: both, the right picture", {{sA844, 0x05}, {sA68C, 0x13}},
                {{sA842, 0x41}, {sA843, 0x3F}, {sA695, 0x05}}),
        walking("left and down", {{sA844, 0x0A}}, {{sA842, 0x3F}, {sA843, 0x41}, {sA695, 0x00}}),
        walking("right phase back to 0", {{sA844, 0x01}, {sA68C, 0x0D}}, {{sA68C, 0x00}, {sA695, 0x04}}),
        walking("left phase back to 0", {{sA844, 0x02}, {sA68C, 0x1D}}, {{sA68C, 0x00}, {sA695, 0x00}}),
        walking("up keeps its phase", {{sA844, 0x04}, {sA68C, 0x0B}}, {{sA68C, 0x0C}, {sA695, 0x0B}}),
        walking("no direction: standing picture", {{sA844, 0x80}, {sA68C, 0x3B}},
                {{sA842, 0x40}, {sA843, 0x40}, {sA68C, 0x3C}, {sA695, 0x0F}, {sA694, 4}}),
        walking("style 1, no direction: standing too", {{sA844, 0x10}, {sA68C, 0x17}},
                {{sA842, 0x40}, {sA843, 0x40}, {sA695, 0x0F}}),
        walking("style 1 right: no vertical step", {{sA844, 0x11}}, {{sA842, 0x41}, {sA843, 0x40}, {sA695, 4}}),
        walking("skipped frame", {{sA844, 0x01}, {sA878, 0x01}},
                {{sA878, 0x80}, {sA842, 0x40}, {sA694, 5}, {sA68C, 0}, {sA695, 0x3F}}),
        walking("pattern rotated", {{sA844, 0x01}, {sA878, 0x92}}, {{sA878, 0x49}, {sA842, 0x41}}),
    });
}

// X stays in 0x07 to 0x94 and Y in 0x07 to 0x8A. The lower limit is tested before the move, so a
// figure at 8 still steps to 7 and only a figure already below 8 is held. The pairs of cases on
// either side of a limit catch a comparison that is off by one.
TEST(WalkStep, StaysWithinTheScreen)
{
    rig_run_cases(walk_cart(), {
        walking("right edge", {{sA844, 0x01}, {sA842, 0x94}}, {{sA842, 0x94}}),
        walking("right, one before", {{sA844, 0x01}, {sA842, 0x93}}, {{sA842, 0x94}}),
        walking("left edge", {{sA844, 0x02}, {sA842, 0x08}}, {{sA842, 0x07}}),
        walking("left, below 8", {{sA844, 0x02}, {sA842, 0x07}}, {{sA842, 0x07}}),
        walking("top", {{sA844, 0x04}, {sA843, 0x08}}, {{sA843, 0x07}}),
        walking("top, below 8", {{sA844, 0x04}, {sA843, 0x07}}, {{sA843, 0x07}}),
        walking("bottom", {{sA844, 0x08}, {sA843, 0x8A}}, {{sA843, 0x8A}}),
        walking("bottom, one before", {{sA844, 0x08}, {sA843, 0x89}}, {{sA843, 0x8A}}),
    });
}

// A timer of 1 runs out in this frame: the pointer moves on first, then the new code is read and
// already moves the figure in the same frame. A code with a high nibble, such as 0x14, lasts 4
// frames, and a plain 0x02 lasts 8. At the end the pointer stays on the 0 at 0x6003 although the
// destination comes from 0x6004. Position, phase and code are left alone there, but the timer is
// still set to 8.
TEST(WalkStep, ReadsTheNextStepAndEndsOnTheDestination)
{
    // The path: 0x01, 0x14, 0x02, 0, destination 0x33.
    rig_run_cases(walk_cart(), {
        walking("fast step", {{sA694, 0x01}, {sA844, 0x01}},
                {{sA694, 4}, {sA844, 0x14}, {RIG_WORD | sA692, 0x6001}, {sA843, 0x3F}, {sA68C, 1}}),
        walking("slow step", {{sA694, 0x01}, {sA844, 0x14}, {sA692, 0x01}},
                {{sA694, 8}, {sA844, 0x02}, {RIG_WORD | sA692, 0x6002}, {sA842, 0x3F}}),
        walking("end: the destination, no movement", {{sA694, 0x01}, {sA844, 0x02}, {sA692, 0x02}, {sA68C, 0x07}},
                {{sA690, 0x00}, {sA840, 0x33}, {RIG_WORD | sA692, 0x6003}, {sA842, 0x40}, {sA68C, 0x07},
                 {sA844, 0x02}, {sA694, 8}}),
        walking("pointer across a page", {{sA694, 0x01}, {sA844, 0x01}, {sA692, 0xFF}},
                {{RIG_WORD | sA692, 0x6100}, {sA844, 0x80}}),
    });
}

// Standing clears the walking flag sA690, sets the timer to 8 and raises the phase as an 8-bit
// value. The picture is 0x0C + ((phase / 8) & 3): from 0x0F the phase becomes 0x10, which gives 2
// and picture 0x0E, while 0xFF wraps to 0 and gives 0x0C.
TEST(WalkStep, StandingFigureShiftsFromFootToFoot)
{
    rig_run_cases(walk_cart(), {
        {"standing", kStand, {bank0f, {sA690, 0xFF}, {sA694, 0x03}, {sA68C, 0x0F}, {sA842, 0x40}},
         {{sA690, 0x00}, {sA694, 0x08}, {sA68C, 0x10}, {sA695, 0x0E}, {sA842, 0x40}, {RIG_IME, 1}}},
        {"standing, phase wraps", kStand, {bank0f, {sA68C, 0xFF}}, {{sA68C, 0x00}, {sA695, 0x0C}}},
    });
}

// One frame with a single direction code: figure and view before it, then both after it on the
// overview. The values for other screens are not stored here, they are worked out from the code
// when the runs are built.
struct GuardCase {
    const char* name;
    u8 code, x, y;
    u16 view_x, view_y;
    u8 x_after, y_after;
    u16 view_x_after, view_y_after;
};

// The figure moves first, then the view step checks where it landed. Going right from 0x4B it
// reaches 0x4C, so the view goes from 0x40 to 0x41 and the figure is put back on 0x4B. With the
// view at its end, 0x0160 across or 0x0170 down, nothing is put back and the figure walks on to
// 0x4C. The lines differ by direction, 0x4C right and 0x4A left, 0x4B up and 0x4D down, so a
// figure resting between them triggers neither.
TEST(WalkStep, OnTheOverviewTheViewFollowsTheFigureAtItsLine)
{
    const GuardCase cases[] = {
        {"right onto 0x4C", 0x01, 0x4B, 0x50, 0x0040, 0x0040, 0x4B, 0x50, 0x0041, 0x0040},
        {"right short of it", 0x01, 0x4A, 0x50, 0x0040, 0x0040, 0x4B, 0x50, 0x0040, 0x0040},
        {"right, view at its end", 0x01, 0x4B, 0x50, 0x0160, 0x0040, 0x4C, 0x50, 0x0160, 0x0040},
        {"left onto 0x4A", 0x02, 0x4B, 0x50, 0x0040, 0x0040, 0x4B, 0x50, 0x003F, 0x0040},
        {"left short of it", 0x02, 0x4C, 0x50, 0x0040, 0x0040, 0x4B, 0x50, 0x0040, 0x0040},
        {"left, view at 0", 0x02, 0x4B, 0x50, 0x0000, 0x0040, 0x4A, 0x50, 0x0000, 0x0040},
        {"up onto 0x4B", 0x04, 0x50, 0x4C, 0x0040, 0x0040, 0x50, 0x4C, 0x0040, 0x003F},
        {"up short of it", 0x04, 0x50, 0x4D, 0x0040, 0x0040, 0x50, 0x4C, 0x0040, 0x0040},
        {"down onto 0x4D", 0x08, 0x50, 0x4C, 0x0040, 0x0040, 0x50, 0x4C, 0x0040, 0x0041},
        {"down short of it", 0x08, 0x50, 0x4B, 0x0040, 0x0040, 0x50, 0x4C, 0x0040, 0x0040},
        {"down, view at its end", 0x08, 0x50, 0x4C, 0x0040, 0x0170, 0x50, 0x4D, 0x0040, 0x0170},
    };
    std::vector<RigCase> runs;
    for (const GuardCase& c : cases) {
        // Each case runs twice, with sA68B at 0 for the overview and at 1 for a scene screen. In
        // the second run the view must stay as it was and the figure must simply move its pixel,
        // even when it lands on the line.
        for (u8 sub_mode : {0, 1}) {
            const bool overview = sub_mode == 0;
            // The comparisons in the expected values turn the code into plus or minus one pixel.
            // They compare the whole code, so they are right only while the table keeps to a
            // single direction and style 0. A code such as 0x05 or 0x11 would be taken as no
            // movement.
            runs.push_back(walking(c.name,
                                   {{sA68B, sub_mode},
                                    {sA844, c.code},
                                    {sA842, c.x},
                                    {sA843, c.y},
                                    {RIG_WORD | hFFB9, c.view_x},
                                    {RIG_WORD | hFFB7, c.view_y},
                                    {sA7A0, 0x00}},
                                   {{sA842, overview ? c.x_after : (u8)(c.x + (c.code == 1) - (c.code == 2))},
                                    {sA843, overview ? c.y_after : (u8)(c.y + (c.code == 8) - (c.code == 4))},
                                    {RIG_WORD | hFFB9, overview ? c.view_x_after : c.view_x},
                                    {RIG_WORD | hFFB7, overview ? c.view_y_after : c.view_y}}));
        }
    }
    rig_run_cases(walk_cart(), runs);
}

// ---- pictures and sprites --------------------------------------------------------------------------

// The picture data 0F:4AD7-4BE6: 16 pointers to the records 0F:4AF7 + 8n, then records whose
// bytes are their own addresses' low bytes; the standing offsets at 0F:498C.
constexpr u8 kStandingOffsets[4] = {0x00, 0x08, 0x10, 0x08};
// The data is 0x110 bytes: 32 bytes of pointers, then 30 records of 8 bytes. The records span 240
// bytes, fewer than 256, so no two record bytes share a value and a copied byte tells exactly
// which record it came from.
RigCart picture_cart()
{
    RigCart cart = walk_cart();
    std::vector<u8> data(0x4BE7 - 0x4AD7);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (u8)(0x4AD7 + i);
    // Pointers are stored low byte first and overwrite the address pattern in the first 32 bytes.
    // Picture 5, for example, points to 0x4AF7 + 40 = 0x4B1F.
    for (int n = 0; n < 16; n++) {
        const u16 record = (u16)(0x4AF7 + 8 * n);
        data[2 * n] = (u8)record;
        data[2 * n + 1] = (u8)(record >> 8);
    }
    rig_table(&cart, 0x0F, 0x4AD7, data);
    rig_table(&cart, 0x0F, 0x498C, {kStandingOffsets, kStandingOffsets + 4});
    return cart;
}

// `record` is the address of the 8 bytes expected in the sprites, as four pairs of tile and
// attributes.
struct DrawCase {
    const char* name;
    u8 picture, code, walking, phase;
    u16 record;
};

// The style is the high nibble of the code. Styles with their own walking records choose one by
// (phase / 4) & 3: phase 0x17 gives 5 & 3 = 1, so 8 bytes into the group. Standing records go
// through the offsets at 0F:498C with (phase / 8) & 3: 0x2D gives 5 & 3 = 1, offset 0x08. Style 8
// looks at bit 3 of the phase, which is clear in 0x17 and set in 0x08.
TEST(FigureDrawer, PictureOrTheStylesOwnRecordIntoTheFourSprites)
{
    const DrawCase cases[] = {
        {"plain style: the picture", 5, 0x01, 0xFF, 0x00, 0x4AF7 + 8 * 5},
        {"style 8, even phase", 5, 0x81, 0xFF, 0x17, 0x4B77},
        {"style 8, odd phase", 5, 0x81, 0xFF, 0x08, 0x4B7F},
        {"style 4", 5, 0x41, 0xFF, 0x00, 0x4B87},
        {"style 0x0D", 5, 0xD1, 0xFF, 0x00, 0x4B87},
        {"style 0x0A: the picture", 7, 0xA1, 0xFF, 0x00, 0x4AF7 + 8 * 7},
        {"style 1: the picture", 12, 0x11, 0xFF, 0x00, 0x4AF7 + 8 * 12},
        {"style 2 walking left", 1, 0x22, 0xFF, 0x17, 0x4B8F + 8},
        {"style 2 walking left and right: left", 1, 0x23, 0xFF, 0x0C, 0x4B8F + 0x18},
        {"style 3 walking right", 4, 0x31, 0xFF, 0x1F, 0x4BAF + 0x18},
        {"style 0x0B walking up: standing records", 8, 0xB4, 0xFF, 0x10, 0x4BCF + 0x10},
        {"style 2 standing", 12, 0x22, 0x00, 0x2D, 0x4BCF + 0x08},
        {"style 3 standing, last phase", 12, 0x30, 0x00, 0x18, 0x4BCF + 0x08},
    };
    RigCart cart = picture_cart();
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x0F);
            rig_poke(m, sA695, c.picture);
            rig_poke(m, sA844, c.code);
            rig_poke(m, sA690, c.walking);
            rig_poke(m, sA68C, c.phase);
            rig_poke(m, sA842, 0x30);
            rig_poke(m, sA843, 0x60);
            // Fills five sprites of 4 bytes with a marker, one sprite more than the drawer may
            // write, so that a write past the fourth sprite is noticed below.
            for (u16 a = sA100; a < sA100 + 0x14; a++)
                rig_poke(m, a, 0xEE);
        }, kDraw);
        const u16 tiles[4] = {sA102, sA106, sA10A, sA10E};
        for (int s = 0; s < 4; s++) {
            EXPECT_EQ(rig_peek(ctx, tiles[s]), (u8)(c.record + 2 * s)) << "tile of sprite " << s;
            EXPECT_EQ(rig_peek(ctx, (u16)(tiles[s] + 1)), (u8)(c.record + 2 * s + 1)) << "attributes of sprite " << s;
        }
        // The shift depends on the code alone, not on the walking flag. The style 2 standing case
        // has sA690 at 0 but code 0x22, with a direction and bit 5 set, and still expects 0x68 and
        // 0x34. Code 0x30 has bit 5 but no direction and stays unshifted.
        const bool shifted = (c.code & 0x0F) && (c.code & 0x20);
        EXPECT_EQ(rig_peek(ctx, sA100), shifted ? 0x68 : 0x60); // positions placed after the tiles
        EXPECT_EQ(rig_peek(ctx, sA101), shifted ? 0x34 : 0x30);
        EXPECT_EQ(rig_peek(ctx, sA110), 0xEE); // sprite 4 is the colour layer's
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kSpriteFour});
        EXPECT_EQ(ctx->ime, 1);
        gb_context_destroy(ctx);
    }
}

TEST(FigureDrawer, SpritePositionsShiftForStylesWithBitFiveWhileMoving)
{
    // `yx` lists the four sprites as Y, X pairs, in the order the bytes have in sprite memory. The
    // 0x77 in the first tile byte must survive, since placing may touch only the positions.
    auto place = [](const char* name, u8 x, u8 y, u8 code, std::vector<u8> yx) {
        return RigCase{name,
                       kPlaceSprites,
                       {bank0f, {sA842, x}, {sA843, y}, {sA844, code}, {sA102, 0x77}, {RIG_B, 0x99}},
                       {{sA100, yx[0]}, {sA101, yx[1]}, {sA104, yx[2]}, {sA105, yx[3]}, {sA108, yx[4]},
                        {sA109, yx[5]}, {sA10C, yx[6]}, {sA10D, yx[7]}, {sA102, 0x77}}};
    };
    // The sprites form a 2 by 2 square of 8-pixel steps. With a direction and bit 5 the square
    // moves 4 right and 8 down. The additions keep 8 bits: X 0xFC + 4 and Y 0xF8 + 8 both become
    // 0x00, and the other sprites count on from there.
    rig_run_cases(rig_game_cart(), {
        place("standing with bit 5", 0x40, 0x50, 0x20, {0x50, 0x40, 0x50, 0x48, 0x58, 0x40, 0x58, 0x48}),
        place("moving with bit 5", 0x40, 0x50, 0x21, {0x58, 0x44, 0x58, 0x4C, 0x60, 0x44, 0x60, 0x4C}),
        place("moving without bit 5", 0x40, 0x50, 0x11, {0x50, 0x40, 0x50, 0x48, 0x58, 0x40, 0x58, 0x48}),
        place("wraps at 8 bits", 0xFC, 0xF8, 0x28, {0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x08, 0x08}),
    });
}

// Bit 4 of the frame counter hFF97 chooses the block. The blocks start 16 bytes apart but 20 bytes
// are copied, so the first picture ends with the first four bytes of the second block, 0x50 to
// 0x53.
TEST(FigureDrawer, FreeScrollPictureAlternatesEverySixteenFrames)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> blocks(32);
    for (int i = 0; i < 32; i++)
        blocks[i] = (u8)(0x40 + i);
    rig_table(&cart, 0x0F, 0x4A11, blocks);
    // The second block's last four bytes are the first bytes of the view step at 0x4A31:
    // LD A,[sA842] and the opcode of CP.
    const u8 shared[4] = {0xFA, 0x42, 0xA8, 0xFE};
    // Two pairs of neighbouring frames around a change of bit 4, one low and one high in the
    // counter's range. 0x0F and 0xEF have the bit clear, 0x10 and 0xF0 have it set.
    for (u8 frame : {0x0F, 0x10, 0xEF, 0xF0}) {
        SCOPED_TRACE(frame);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x0F);
            rig_poke(m, hFF97, frame);
        }, kScrollPicture);
        const bool second = frame & 0x10;
        for (int i = 0; i < 20; i++) {
            const u8 want = second ? (i < 16 ? (u8)(0x50 + i) : shared[i - 16]) : (u8)(0x40 + i);
            EXPECT_EQ(rig_peek(ctx, (u16)(sA100 + i)), want) << i;
        }
        gb_context_destroy(ctx);
    }
}

// ---- the view steps ---------------------------------------------------------------------------------

struct ViewCase {
    // `figure` is the coordinate on the axis that `entry` moves, sA842 across or sA843 down.
    // `scrolling` goes to sA7A0, where any value other than 0 leaves the figure in place.
    const char* name;
    u16 entry, view;
    u8 figure, scrolling;
    u16 view_after;
    u8 shadow_after, figure_after;
};

// A step that acts changes three values together: view and scroll shadow by one pixel in its
// direction, the figure by one the other way, so that the figure keeps its place on the map. Right
// from view 0x40 with the figure at 0x50 gives 0x41, shadow 0x21 and figure 0x4F. At the end of
// the map none of the three may change. The guarded entries act only if the figure is exactly on
// their line.
TEST(ViewSteps, OnePixelWithinTheMapWithTheShadowAndAgainstTheFigure)
{
    const ViewCase across[] = {
        {"right", kRight, 0x0040, 0x50, 0, 0x0041, 0x21, 0x4F},
        {"right to the end", kRight, 0x015F, 0x50, 0, 0x0160, 0x21, 0x4F},
        {"right at the end", kRight, 0x0160, 0x50, 0, 0x0160, 0x20, 0x50},
        // The figure ends on 0x4A, where the guarded left step would act: the step is over.
        {"right over a page", kRight, 0x00FF, 0x4B, 0, 0x0100, 0x21, 0x4A},
        {"right, free scrolling", kRight, 0x0040, 0x50, 0xFF, 0x0041, 0x21, 0x50},
        {"left", kLeft, 0x0100, 0x50, 0, 0x00FF, 0x1F, 0x51},
        {"left at 0", kLeft, 0x0000, 0x50, 0, 0x0000, 0x20, 0x50},
        {"left, free scrolling", kLeft, 0x0001, 0x50, 0x01, 0x0000, 0x1F, 0x50},
        {"guarded right on its line", kRightIf, 0x0040, 0x4C, 0, 0x0041, 0x21, 0x4B},
        {"guarded right off it", kRightIf, 0x0040, 0x4D, 0, 0x0040, 0x20, 0x4D},
        {"guarded left on its line", kLeftIf, 0x0040, 0x4A, 0, 0x003F, 0x1F, 0x4B},
        {"guarded left off it", kLeftIf, 0x0040, 0x4B, 0, 0x0040, 0x20, 0x4B},
    };
    const ViewCase down[] = {
        // The figure ends on 0x4D, where the guarded down step would act.
        {"up", kUp, 0x0100, 0x4C, 0, 0x00FF, 0x1F, 0x4D},
        {"up at 0", kUp, 0x0000, 0x50, 0, 0x0000, 0x20, 0x50},
        {"down", kDown, 0x0040, 0x50, 0, 0x0041, 0x21, 0x4F},
        {"down to the end", kDown, 0x016F, 0x50, 0, 0x0170, 0x21, 0x4F},
        {"down at the end", kDown, 0x0170, 0x50, 0, 0x0170, 0x20, 0x50},
        {"down over a page", kDown, 0x00FF, 0x50, 0, 0x0100, 0x21, 0x4F},
        {"down, free scrolling", kDown, 0x0040, 0x50, 0xFF, 0x0041, 0x21, 0x50},
        {"guarded up on its line", kUpIf, 0x0040, 0x4B, 0, 0x003F, 0x1F, 0x4C},
        {"guarded up off it", kUpIf, 0x0040, 0x4A, 0, 0x0040, 0x20, 0x4A},
        {"guarded down on its line", kDownIf, 0x0040, 0x4D, 0, 0x0041, 0x21, 0x4C},
        {"guarded down off it", kDownIf, 0x0040, 0x4C, 0, 0x0040, 0x20, 0x4C},
    };
    // The other axis stands still, its figure on the line where the guarded up step would act.
    std::vector<RigCase> cases;
    // The other axis holds the recognisable view 0x1234 and must come back unchanged, as must BC,
    // which the step has to preserve for its caller.
    for (const ViewCase& c : across)
        cases.push_back({c.name, c.entry,
                         {bank0f, {RIG_WORD | hFFB9, c.view}, {sA842, c.figure}, {sA2B1, 0x20}, {sA7A0, c.scrolling},
                          {RIG_WORD | hFFB7, 0x1234}, {sA843, 0x4B}, {sA2B0, 0x30}, {RIG_BC, 0xBC01}},
                         {{RIG_WORD | hFFB9, c.view_after}, {sA2B1, c.shadow_after}, {sA842, c.figure_after},
                          {RIG_WORD | hFFB7, 0x1234}, {sA843, 0x4B}, {sA2B0, 0x30}, {RIG_BC, 0xBC01}}});
    for (const ViewCase& c : down)
        cases.push_back({c.name, c.entry,
                         {bank0f, {RIG_WORD | hFFB7, c.view}, {sA843, c.figure}, {sA2B0, 0x20}, {sA7A0, c.scrolling},
                          {RIG_WORD | hFFB9, 0x1234}, {RIG_BC, 0xBC01}},
                         {{RIG_WORD | hFFB7, c.view_after}, {sA2B0, c.shadow_after}, {sA843, c.figure_after},
                          {RIG_WORD | hFFB9, 0x1234}, {RIG_BC, 0xBC01}}});
    rig_run_cases(rig_game_cart(), cases);
}

// The position arrives in register A. Records are 8 bytes long, so 0x2B lies 0x158 bytes into the
// table, at 0x603E. The old mode 5 and the old view 0x0777 are there to be replaced or ignored:
// the new view must come from the record and is checked in sA680 and sA682.
TEST(PlaceCursor, PutsTheCursorOnAPositionAndReturnsToTheOverview)
{
    // The position's record in bank 0x18's node table: view X 0x0123, Y 0x0045 (big-endian), the
    // marker at (0x66, 0x77).
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x18, 0x5EE6 + 8 * 0x2B, {0x01, 0x23, 0x00, 0x45, 0x66, 0x77, 0x00, 0x00});
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, 0x0F);
        m->a = 0x2B;
        rig_poke(m, sA68B, 0x05);
        rig_poke16(m, hFFB9, 0x0777);
    }, kPlace);
    EXPECT_EQ(rig_peek(ctx, sA840), 0x2B);
    EXPECT_EQ(rig_peek(ctx, sA68B), 0x00);
    // The order matters: the record has to be fetched before the view can be updated from it.
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kPositionRecord, kViewUpdate}));
    EXPECT_EQ(rig_peek16(ctx, sA680), 0x0123); // the map view after the position
    EXPECT_EQ(rig_peek16(ctx, sA682), 0x0045);
    EXPECT_EQ(rig_peek(ctx, sA842), 0x66);
    EXPECT_EQ(rig_peek(ctx, sA843), 0x77);
    gb_context_destroy(ctx);
}

// ---- whole walks, frame by frame ---------------------------------------------------------------------

// Position 0x05 of the overview has a path to the right: two steps of 8 frames and one of 4,
// arriving at 0x06 (which enters scene 3 by itself).
RigCart overview_walk_cart()
{
    // In a place_paths row the position comes first, then its paths, beginning with right and
    // left. 0xFFFF stands for no path, so here only a Right press can start a walk.
    RigCart cart = rig_game_cart();
    place_paths(&cart, {{0x05, 0x6100, 0xFFFF, 0xFFFF, 0xFFFF}});
    rig_table(&cart, 0x18, 0x6100, {0x01, 0x01, 0x11, 0x00, 0x06});
    return cart;
}

// The shadow in sA2B1 starts equal to the low byte of the view, 0x20, and the two must move
// together, so both can be checked with the same distance of 13. X 0x44 leaves 7 free steps before
// the view starts to follow.
void overview_start(GBContext* m, u8 pattern)
{
    rig_select_bank(m, 0x0F);
    rig_poke(m, sA840, 0x05);
    rig_poke(m, sA68B, 0x00);
    rig_poke(m, sA690, 0x00);
    rig_poke(m, sA224, 0xFF);
    rig_poke(m, sA878, pattern);
    rig_poke(m, sA842, 0x44);
    rig_poke(m, sA843, 0x50);
    rig_poke16(m, hFFB9, 0x0020);
    rig_poke(m, sA2B1, 0x20);
}

// The path gives 8 + 8 + 4 = 20 moves: 7 bring the figure from 0x44 to 0x4B and the other 13 go to
// the view. The frame after them reads the 0 and ends the walk.
TEST(Walks, AlongAPathWithTheViewFollowingThenIntoTheSceneAtTheEnd)
{
    RigCart cart = overview_walk_cart();
    empty_scene_drawings(&cart); // the scene animates as the figure walks in
    quiet_sound_driver();
    note_walk_in_arrival();
    std::vector<u8> xs;
    std::vector<u16> views;
    GBContext* ctx = frames_in_modes(cart,
                                     [](GBContext* m) {
                                         overview_start(m, 0x00);
                                         with_frames(m); // for the way into the scene at the end
                                     },
                                     kCursor, 22,
                                     [&](GBContext* m, int frame) {
                                         // Right is pressed in frame 0 only, so the rest of the
                                         // walk has to run from the stored path without further
                                         // input. The callback runs before its frame, which is why
                                         // the first sample is still the starting X of 0x44.
                                         rig_poke(m, hFF81, frame == 0 ? 0x10 : 0x00);
                                         // Keeps the samples to the 22 that the comparison below
                                         // expects, however often the callback is called on the
                                         // way into the scene.
                                         if (xs.size() < 22) {
                                             xs.push_back(rig_peek(m, sA842));
                                             views.push_back(rig_peek16(m, hFFB9));
                                         }
                                         // The arrival has to be checked here, before frame 21
                                         // runs. That frame enters the scene, which replaces the
                                         // position and resets the scroll shadow.
                                         if (frame == 21) {
                                             EXPECT_EQ(rig_peek(m, sA840), 0x06); // arrived in frame 20
                                             EXPECT_EQ(rig_peek(m, sA690), 0x00);
                                             EXPECT_EQ(rig_peek(m, sA2B1), 0x20 + 13);
                                         }
                                     },
                                     true);
    // 20 frames of movement: the figure walks up to X 0x4C, then keeps its place there while the
    // view follows (one pixel on each of the 13 frames from the eighth on).
    const std::vector<u8> want_xs = {0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4B, 0x4B, 0x4B,
                                     0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B};
    EXPECT_EQ(xs, want_xs);
    EXPECT_EQ(views.back(), 0x0020 + 13);
    EXPECT_EQ(rig_peek(ctx, sA2B1), 0x00); // the scene's colour chain resets the scroll
    // Frame 21 at 0x06: its own Start press enters scene 3.
    EXPECT_EQ(rig_peek(ctx, sA840), 0x32);
    EXPECT_EQ(rig_peek(ctx, sA68B), 3);
    // X wraps on the way in: 0xE2 + 0x30 is 0x112, kept as 0x12, so the figure starts beyond the
    // right-hand end of the byte range and comes in from the left.
    EXPECT_EQ(seen_at_walk_in(ctx, sA842), 0xE2);
    EXPECT_EQ(rig_peek(ctx, sA842), 0x12) << "walked in 48 pixels to the right";
    gb_context_destroy(ctx);
}

// 0x92 has three bits set, so 3 of 8 frames are skipped. After 32 frames 4 * 5 = 20 steps are
// taken, all of the movement, and the walking flag is still set. Frame 32 finds bit 0 clear again
// and takes the 21st step, which ends the walk. 33 rotations equal a single one, hence 0x49.
TEST(Walks, StepSkipPatternSlowsTheWalkToFiveFramesInEight)
{
    RigCart cart = overview_walk_cart();
    GBContext* ctx = frames_in_modes(cart, [](GBContext* m) { overview_start(m, 0x92); }, kCursor, 33,
                                     [](GBContext* m, int frame) {
                                         rig_poke(m, hFF81, frame == 0 ? 0x10 : 0x00);
                                         if (frame == 32) {
                                             EXPECT_EQ(rig_peek(m, sA690), 0xFF); // 20 of 21 steps taken
                                         }
                                     });
    EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
    EXPECT_EQ(rig_peek(ctx, sA840), 0x06);
    EXPECT_EQ(rig_peek(ctx, sA878), 0x49); // the pattern rotated once per frame, 33 frames
    EXPECT_EQ(rig_peek16(ctx, hFFB9), 0x0020 + 13);
    gb_context_destroy(ctx);
}

// `right_gate` goes to sA855 and `needed` to sA84D; 0x80 marks the location as done. `arrival` is
// the position after 9 frames.
struct GateWalkCase {
    const char* name;
    u8 right_gate, needed;
    u8 arrival;
};

TEST(Walks, GatedExitLeadsOnOrSendsTheFigureBack)
{
    // Position 0x35 of scene 4: Right leads on to 0x36 once location 0x0D is done. 0x36 belongs
    // to location 0x12, which needs location 5 done; else the figure is sent back with Left.
    // 0x36's paths: right to 0x3A, left back to 0x35. 0x35 itself has no path to the right.
    const GateWalkCase cases[] = {
        {"gate closed: no walk", 0x00, 0x80, 0x35},
        {"gate open: on to 0x3A", 0x80, 0x80, 0x3A},
        {"gate open, location behind closed: back to 0x35", 0x80, 0x00, 0x35},
    };
    RigCart cart = rig_game_cart();
    // Only position 0x36 is given a location, only location 0x12 has a need, and its back press
    // 0x20 is Left. The other entries hold fillers, so the result can depend only on the two flags
    // of the case.
    rig_table(&cart, 0x0F, kLocations, table_of(kPositionCount, 0xFE, {{0x36, 0x12}}));
    rig_table(&cart, 0x0F, kNeeds, table_of(kLocationCount, 0x00, {{0x12, 0x05}}));
    rig_table(&cart, 0x0F, kBackPress, table_of(kLocationCount, 0x00, {{0x12, 0x20}}));
    place_paths(&cart, {{0x35, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x36, 0x6200, 0x6210, 0xFFFF, 0xFFFF}});
    rig_table(&cart, 0x18, 0x6200, {0x01, 0x00, 0x3A});
    rig_table(&cart, 0x18, 0x6210, {0x02, 0x00, 0x35});
    for (const GateWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Nine frames are exactly one slow step: 8 moves and the frame that ends the walk. Passing
        // from 0x35 to 0x36 therefore costs no frames of its own, and the one press in frame 0 has
        // to be enough for it and the walk that follows.
        GBContext* ctx = frames_in_modes(cart,
                                         [&](GBContext* m) {
                                             rig_select_bank(m, 0x0F);
                                             rig_poke(m, sA840, 0x35);
                                             rig_poke(m, sA68B, 0x04);
                                             rig_poke(m, sA690, 0x00);
                                             rig_poke(m, sA224, 0x00);
                                             rig_poke(m, sA878, 0x00);
                                             rig_poke(m, sA855, c.right_gate);
                                             rig_poke(m, sA84D, c.needed);
                                             rig_poke(m, sA842, 0x60);
                                         },
                                         kCursor, 9,
                                         [](GBContext* m, int frame) { rig_poke(m, hFF81, frame == 0 ? 0x10 : 0x00); });
        EXPECT_EQ(rig_peek(ctx, sA840), c.arrival);
        EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
        // The figure's X is not set from the position, it only gains the 8 moves: 0x60 + 8 = 0x68
        // going on, 0x60 - 8 = 0x58 when sent back. In the last case the cursor is at 0x35 again,
        // yet X shows that the path to the left was really walked.
        EXPECT_EQ(rig_peek(ctx, sA842), c.arrival == 0x3A ? 0x68 : c.right_gate ? 0x58 : 0x60);
        EXPECT_EQ(rig_peek(ctx, sA224), 0xFF);
        gb_context_destroy(ctx);
    }
}

} // namespace
