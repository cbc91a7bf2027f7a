// The closing picture: its set-up (picture into the selected VRAM bank, no sprites, LCD on,
// countdown) and its frame, which restarts the game at the countdown's end or on Start alone.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "runtime/gb_bus.h"

namespace {

// The set-up at kSetUp runs once for each VRAM bank on a cart with computed picture data, and the
// frame at kFrame runs over a table of countdowns and buttons. Frames that must return are checked
// by the memory they leave. Frames that must restart are run until execution arrives at kReset, so
// they are recognised by the address reached and not by a return.
constexpr u16 kSetUp = 0x477B, kFrame = 0x47A9, kReset = 0x01E5;

// The odd multipliers here and in map_byte make 256 neighbouring offsets give 256 different bytes,
// so a copy that starts a few bytes off fails: tile offsets 0 and 1 give 0x03 and 0x0E, map
// offsets 0 and 1 give 0x41 and 0x46.
u8 tile_byte(u16 i) { return (u8)(i * 11 + 3); }
u8 map_byte(u16 i) { return (u8)(i * 5 + 0x41); }

RigCart picture_cart()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> tiles(0x1000), map(0x300);
    for (u16 i = 0; i < tiles.size(); i++)
        tiles[i] = tile_byte(i);
    for (u16 i = 0; i < map.size(); i++)
        map[i] = map_byte(i);
    rig_table(&cart, 0x05, 0x41E5, tiles);
    rig_table(&cart, 0x0C, 0x688A, map);
    return cart;
}

TEST(ClosingPicture, SetUpLoadsThePictureIntoTheSelectedVramBank)
{
    for (u8 vbk : {0, 1}) {
        SCOPED_TRACE(vbk);
        RigCase c{"set-up",
                  kSetUp,
                  // Start still counted as new from the screen before: the set-up returns all the same
                  {{RIG_ROM_BANK, 0x0C}, {rLCDC, 0x91}, {rVBK, vbk}, {hFF9B, 0x20}, {sA2B0, 0x35}, {sA2B1, 0x12},
                   {hFF81, 0x08}},
                  {{rLCDC, 0xC3}, {sA267, 0x04}, {sA266, 0xFF}, {hFF9B, 0x21}, {sA2B0, 0x35}, {sA2B1, 0x12},
                   {RIG_ROM_BANK, 0x0C}, {sA24E, 0x0C}}};
        // Both banks and the 0xA0 bytes from sA100 are filled with non-zero values first, so the
        // check can tell a byte that was written or cleared from one that was never touched.
        c.setup = [](GBContext* m) {
            for (u32 a = 0; a < 0x4000; a++)
                m->vram[a] = 0x77;
            for (u16 i = 0; i < 0xA0; i++)
                rig_poke(m, (u16)(sA100 + i), 0x66);
        };
        c.check = [vbk](GBContext* m) {
            const u8* selected = m->vram + 0x2000 * vbk;
            const u8* other = m->vram + 0x2000 * (1 - vbk);
            for (u16 i = 0; i < 0x1000; i++)
                ASSERT_EQ(selected[0x0800 + i], tile_byte(i)) << i;
            for (u16 i = 0; i < 0x300; i++)
                ASSERT_EQ(selected[0x1800 + i], map_byte(i)) << i;
            // The bytes just before the tiles and just after the map must keep the fill; they
            // catch a copy that starts early or runs too long.
            EXPECT_EQ(selected[0x07FF], 0x77);
            EXPECT_EQ(selected[0x1B00], 0x77) << "the map ends at 0x9AFF";
            for (u32 a = 0; a < 0x2000; a++)
                ASSERT_EQ(other[a], 0x77) << a;
            for (u16 i = 0; i < 0xA0; i++)
                ASSERT_EQ(rig_peek(m, (u16)(sA100 + i)), 0) << i;
        };
        rig_run_cases(picture_cart(), {c});
    }
}

// (countdown, held, newly pressed): the restart comes with the countdown at 0 or Start alone new.
struct FrameCase {
    // A 16-bit value kept at sA266 and sA267. The 0x0100 case has a zero low byte and must not
    // restart, so testing the low byte alone would fail.
    u16 countdown;
    u8 held, pressed;
    bool restarts;
};
const FrameCase kFrames[] = {
    {0x0000, 0x00, 0x00, true},  {0x0001, 0x00, 0x00, false}, {0x0100, 0x00, 0x00, false},
    {0x04FF, 0x08, 0x08, true},  {0x0200, 0x09, 0x09, false}, {0x0200, 0x08, 0x00, false},
    {0x0200, 0x01, 0x01, false}, {0x0000, 0x09, 0x09, true},
};

TEST(ClosingPicture, FrameWaitsForTheCountdownOrStartAlone)
{
    std::vector<RigCase> returning;
    for (const FrameCase& f : kFrames)
        if (!f.restarts)
            returning.push_back({"no restart",
                                 kFrame,
                                 {{RIG_ROM_BANK, 0x0C}, {RIG_WORD | sA266, f.countdown}, {hFF80, f.held}, {hFF81, f.pressed},
                                  {hFF9B, 0x21}, {sA2CB, 0x5A}, {hFF8D, 0x10}},
                                 // nothing drawn, the markers' count left alone
                                 {{hFF9B, 0x21}, {RIG_WORD | sA266, f.countdown}, {sA2CB, 0x5A}, {hFF8D, 0x10}}});
    rig_run_cases(rig_game_cart(), returning);

    RigCart cart = rig_game_cart();
    for (const FrameCase& f : kFrames) {
        if (!f.restarts)
            continue;
        SCOPED_TRACE(f.countdown);
        GBContext* m = rig_game_machine(cart, [&](GBContext* c) {
            rig_select_bank(c, 0x0C);
            rig_poke16(c, sA266, f.countdown);
            rig_poke(c, hFF80, f.held);
            rig_poke(c, hFF81, f.pressed);
        });
        // EXPECT and not ASSERT, so that the machine is still destroyed below when the restart is
        // not reached.
        EXPECT_TRUE(rig_run_to(m, kFrame, kReset, 50));
        gb_context_destroy(m);
    }
}

} // namespace
