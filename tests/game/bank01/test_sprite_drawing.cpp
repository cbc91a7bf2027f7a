// The metasprite drawer's entry in bank 01 (the copy of the drawer chosen by the colour variant
// flag, the way back through 0x4672), the hexadecimal number writer and the two routines that
// blank the sprite buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_ops.h"
#include "tests/game/bank01/drawn_sprites.h"

namespace {

// Runs each routine on a machine prepared with values in high RAM and then reads back the sprite
// buffer, the registers and the buffer position in hFF8D. The drawer goes through rig_call_modes,
// because its test also needs the list of recorded calls. The number writer and the blanking
// routines are tables of cases for rig_run_cases. Their set-up marks the buffer, so a byte that
// still reads 0xEE was not written, and a stray write shows up as well as a missing one.
constexpr u16 kDrawer = 0x5297, kTwoDigits = 0x5267, kOneDigit = 0x5272, kBlankStale = 0x52E7, kBlankAll = 0x5302;

// The drawer's copies in banks 2C and 2D read the rig's plain tables (each metasprite one entry,
// its number as the tile) and far-jump back to 0x4672.
TEST(MetaspriteDrawer, TheColourVariantChoosesTheCopyAndTheWayBackIsBank01)
{
    // Only the variant with low nibble 1 expects the copy in bank 2D. 0x10 shows that the high
    // nibble is ignored, and 0x02 that the test is for the value 1 and not for non-zero.
    const struct {
        const char* name;
        u8 variant;
        RigCall copy;
    } cases[] = {
        {"variant 0", 0x00, {0x5D62, 0x2C}},
        {"low nibble 1", 0x11, {0x5E16, 0x2D}},
        {"high nibble only", 0x10, {0x5D62, 0x2C}},
        {"variant 2", 0x02, {0x5D62, 0x2C}},
    };
    rig_watch(0x5D62);
    rig_watch(0x5E16);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        GBContext* c = rig_call_modes(
            drawing_cart(),
            [&](GBContext* m) {
                rig_poke(m, hFFF6, t.variant);
                rig_poke(m, hFFC4, 0x30);
                rig_poke(m, hFFC5, 0x48);
                rig_poke(m, hFFC6, 0x9C);
                rig_poke(m, hFFBB, 0x01);
                // The sprite's four bytes go to positions 0x0C-0x0F, so hFF8D must end at 0x10,
                // the next free entry.
                rig_poke(m, hFF8D, 0x0C);
                // Cleared here so that the check of ime after the call can notice a routine that
                // switches interrupts on.
                m->ime = 0;
            },
            kDrawer);
        const std::vector<RigCall>& calls = rig_calls(c);
        ASSERT_EQ(std::count(calls.begin(), calls.end(), t.copy), 1);
        EXPECT_EQ(rig_peek(c, sprite_at(0x0C)), 0x30);
        EXPECT_EQ(rig_peek(c, sprite_at(0x0D)), 0x48);
        EXPECT_EQ(rig_peek(c, sprite_at(0x0E)), 0x9C);
        EXPECT_EQ(rig_peek(c, sprite_at(0x0F)), kInFront);
        EXPECT_EQ(rig_peek(c, hFF8D), 0x10);
        // The far jump takes its target in HL and its bank in A, so both values are still there
        // after the return.
        EXPECT_EQ(gb_hl(c), 0x4672);
        EXPECT_EQ(c->a, 0x01);
        EXPECT_EQ(c->rom_bank, 0x01u);
        EXPECT_EQ(rig_peek(c, sA24E), 0x01);
        EXPECT_EQ(c->ime, 0) << "the bank choice leaves the interrupts alone";
        gb_context_destroy(c);
    }
}

TEST(NumberWriter, DigitsAsSpritesEightPixelsApart)
{
    auto digits = [](u8 value, u8 x, u8 position) {
        return std::vector<RigVal>{{hFFC6, value}, {hFFC4, 0x20}, {hFFC5, x}, {hFFC7, 0x05}, {hFF8D, position}};
    };
    // Each digit's tile is 0x80 plus the digit, and X moves on by 8 after each one. 0x3A at X 0x50
    // gives tile 0x83 at 0x50 and 0x8A at 0x58, and leaves X at 0x60. From X 0xFC the second digit
    // lands at 0x04, since the sum is kept to 8 bits.
    std::vector<RigCase> cases = {
        {"two digits, left first", kTwoDigits, digits(0x3A, 0x50, 0x08),
         joined({entry_at(0x08, 0x20, 0x50, 0x83, 0x05),
                 entry_at(0x0C, 0x20, 0x58, 0x8A, 0x05),
                 {{hFFC5, 0x60}, {hFF8D, 0x10}, {hFF98, 0x8A}, sprite_byte(0x10, 0xEE)}})},
        {"one digit, the low one", kOneDigit, digits(0x3A, 0x50, 0x08),
         joined({entry_at(0x08, 0x20, 0x50, 0x8A, 0x05), {{hFFC5, 0x58}, {hFF8D, 0x0C}, sprite_byte(0x0C, 0xEE)}})},
        {"X wraps past 0xFF", kTwoDigits, digits(0xF0, 0xFC, 0x00),
         joined({entry_at(0x00, 0x20, 0xFC, 0x8F, 0x05),
                 entry_at(0x04, 0x20, 0x04, 0x80, 0x05),
                 {{hFFC5, 0x0C}, {hFF8D, 0x08}}})},
        {"the position wraps to the buffer's start after sA1FF", kOneDigit, digits(0x07, 0x10, 0xFC),
         joined({entry_at(0xFC, 0x20, 0x10, 0x87, 0x05), {{hFF8D, 0x00}}})},
    };
    for (RigCase& c : cases)
        c.setup = mark_sprites;
    rig_run_cases(rig_game_cart(), cases);
}

TEST(SpriteBlanking, StaleEntriesOfThePreviousFrame)
{
    // The range is half-open: `to` itself must still hold the mark. With (0, 0) no address
    // matches, so the whole marked stretch must be untouched.
    auto check_range = [](u16 from, u16 to) {
        return [=](GBContext* c) {
            for (u16 a = kMarkedFrom; a < kMarkedTo; a++)
                ASSERT_EQ(rig_peek(c, a), (a >= from && a < to) ? 0x00 : 0xEE) << std::hex << a;
        };
    };
    // The stale bytes run from hFF8D, the end of this frame's entries, up to sA26E, the end of the
    // last frame's, which then takes the new value. With 0x10 and 0x20 that is sA110-sA11F. The 0
    // after the expected values means that cycles are not checked.
    const std::vector<RigCase> cases = {
        {"the previous frame drew more",
         kBlankStale,
         {{hFF8D, 0x10}, {sA26E, 0x20}},
         {{sA26E, 0x10}},
         0,
         mark_sprites,
         check_range(sA110, sA120)},
        {"the previous frame drew less",
         kBlankStale,
         {{hFF8D, 0x20}, {sA26E, 0x10}},
         {{sA26E, 0x20}},
         0,
         mark_sprites,
         check_range(0, 0)},
        {"both alike: the first free byte all the same",
         kBlankStale,
         {{hFF8D, 0x10}, {sA26E, 0x10}},
         {{sA26E, 0x10}},
         0,
         mark_sprites,
         check_range(sA110, sA111)},
        {"an empty frame after a full one",
         kBlankStale,
         {{hFF8D, 0x00}, {sA26E, 0xA0}},
         {{sA26E, 0x00}},
         0,
         mark_sprites,
         check_range(sA100, sA1A0)},
        {"the whole buffer",
         kBlankAll,
         {{hFF8D, 0x40}},
         {{hFF8D, 0x40}, {RIG_HL, sA1A0}},
         0,
         mark_sprites,
         check_range(sA100, sA1A0)},
    };
    rig_run_cases(rig_game_cart(), cases);
}

} // namespace
