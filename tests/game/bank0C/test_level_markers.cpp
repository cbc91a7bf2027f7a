// The key-level markers: by completion on the gate screen (counted in sA2CB), by the mask of game
// state 7 with the rise at that screen's countdown end, and the gate animation that the VBlank
// interrupt draws in place of the rest of its work.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "runtime/gb_bus.h"

namespace {

using namespace menu;

constexpr u16 kCompleted = 0x47BC, kByMask = 0x4884;

// The markers drawn for keys k (0-5) in order, their Y moved by `offset` and metasprite `sprite`
// (0: the level's own).
std::vector<Sprite> markers(std::vector<int> keys, u8 offset = 0, u8 sprite = 0)
{
    // The sum wraps within a byte, so an offset of 0xFF lifts a marker one pixel, 0xFC four, and
    // 0x80 moves it by half the byte's range.
    std::vector<Sprite> v;
    for (int k : keys) {
        u8 l = kKeyLevels[k];
        v.push_back({(u8)(level_y(l) + offset), level_x(l), sprite ? sprite : level_sprite(l), kFront});
    }
    return v;
}

// The list is captured by value because the check runs long after the caller's temporary is gone.
// Whole vectors are compared, so a surplus marker or a different drawing order fails as well as a
// missing one.
std::function<void(GBContext*)> shows(std::vector<Sprite> want)
{
    return [want](GBContext* m) { EXPECT_EQ(drawn(m), want); };
}

TEST(LevelMarkers, OneForEachCompletedKeyLevel)
{
    // The progress bytes by key; bit 7 alone decides.
    auto progress = [](std::vector<u8> bytes) {
        // sA2CB starts at 9, which six keys can never add up to, so a right count at the end must
        // have been written by the routine.
        std::vector<RigVal> v = {{sA2CB, 9}, {hFFBB, 0}};
        for (int k = 0; k < 6; k++)
            v.push_back({kKeyProgress[k], bytes[k]});
        return v;
    };
    // 0x7F and 0x01 are non-zero with bit 7 clear, so a routine that only tested for non-zero
    // would draw markers in the first case. 0xC0, 0x81 and 0xFF show that the lower bits do not
    // hide a completed key.
    std::vector<RigCase> cases = {
        {"none", kCompleted, progress({0x7F, 0x7F, 0x00, 0x7F, 0x01, 0x7F}), {{sA2CB, 0}}, 0, nullptr, shows({})},
        {"all six", kCompleted, progress({0x80, 0x80, 0x80, 0x80, 0x80, 0xFF}), {{sA2CB, 6}}, 0, nullptr,
         shows(markers({0, 1, 2, 3, 4, 5}))},
        {"the second and fifth", kCompleted, progress({0x7F, 0xC0, 0x00, 0x00, 0x81, 0x00}), {{sA2CB, 2}}, 0, nullptr,
         shows(markers({1, 4}))},
        {"five of six", kCompleted, progress({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), {{sA2CB, 5}}, 0, nullptr,
         shows(markers({0, 1, 2, 3, 4}))},
    };
    for (RigCase& c : cases)
        c.set.insert(c.set.begin(), {RIG_ROM_BANK, 0x0C});
    // The nullptr in each list above holds the place of this setup, which all the cases share.
    for (RigCase& c : cases)
        c.setup = frame_start;
    rig_run_cases(menu_cart(), cases);
}

TEST(LevelMarkers, ByTheMaskRisingAtTheCountdownsEnd)
{
    // sA2D3 starts at 0x55, so an expected 0 has to be stored and cannot be left over. RIG_WORD
    // writes the countdown as 16 bits, which the last case needs for its high byte.
    auto state7 = [](u8 mask, u16 countdown) {
        return std::vector<RigVal>{{RIG_ROM_BANK, 0x0C}, {sA2B5, mask}, {RIG_WORD | sA266, countdown}, {sA2D3, 0x55},
                                   {hFFBB, 0}};
    };
    const std::vector<int> all = {0, 1, 2, 3, 4, 5};
    // The mask runs against the key order: bit 5 is key 0 and bit 0 is key 5. 0x21 reads the same
    // both ways, so 0x0A (keys 2 and 4, not 1 and 3) and 0x14 fix the direction. Below 0x80 the
    // offset is the countdown less 0x80 in a byte: 0x7C gives 0xFC. All markers then share one
    // metasprite in place of their own. 0x0110 has a low byte under 0x80, yet its high byte keeps
    // the offset at 0.
    std::vector<RigCase> cases = {
        {"mask 0", kByMask, state7(0x00, 0x0080), {{sA2D3, 0}}, 0, nullptr, shows({})},
        {"bits 6 and 7 alone", kByMask, state7(0xC0, 0x0080), {{sA2D3, 0}}, 0, nullptr, shows({})},
        {"first and last", kByMask, state7(0x21, 0x0080), {{sA2D3, 0}}, 0, nullptr, shows(markers({0, 5}))},
        {"bits 3 and 1", kByMask, state7(0x0A, 0x0080), {{sA2D3, 0}}, 0, nullptr, shows(markers({2, 4}))},
        {"bits 4 and 2", kByMask, state7(0x14, 0x0080), {{sA2D3, 0}}, 0, nullptr, shows(markers({1, 3}))},
        {"all in place at 0x80", kByMask, state7(0x3F, 0x0080), {{sA2D3, 0}}, 0, nullptr, shows(markers(all))},
        {"one pixel up at 0x7F", kByMask, state7(0xFF, 0x007F), {{sA2D3, 0xFF}}, 0, nullptr,
         shows(markers(all, 0xFF, 0xE1))},
        {"four up at 0x7C", kByMask, state7(0x3F, 0x007C), {{sA2D3, 0xFC}}, 0, nullptr, shows(markers(all, 0xFC, 0xE0))},
        {"0x80 up once out", kByMask, state7(0x3F, 0x0000), {{sA2D3, 0x80}}, 0, nullptr, shows(markers(all, 0x80, 0xDE))},
        {"the high byte holds them", kByMask, state7(0x3F, 0x0110), {{sA2D3, 0}}, 0, nullptr, shows(markers(all))},
    };
    for (RigCase& c : cases)
        c.setup = frame_start;
    rig_run_cases(menu_cart(), cases);
}

// The VBlank handler's way in, as a stand-in: AF, BC, DE and HL pushed, then the home bank's
// diversion, which maps bank 0x0C and jumps on.
constexpr u16 kInterrupt = 0x7F00;
// For the 36 indices used this gives 0xA0 to 0xC3, all different and none equal to the 0x5D
// filler, so each tile found in video memory names its place in the strip.
u8 strip_byte(int i) { return (u8)(0xA0 + i); }

TEST(GateAnimation, OneStepOfTheStripThenTheFramesEnd)
{
    RigCart cart = rig_game_cart();
    rig_stub(&cart, 0x0C, kInterrupt, {0xF5, 0xC5, 0xD5, 0xE5, 0xC3, 0x4D, 0x2A});
    std::vector<u8> strip;
    for (int i = 0; i < 36; i++)
        strip.push_back(strip_byte(i));
    rig_table(&cart, 0x0C, 0x4A2A, strip);
    // Neighbouring rows lie 0x20 apart, the width of the tile map; 0x99C8 is row 14, column 8 of
    // the map at 0x9800.
    const u16 rows[5] = {0x99C8, 0x99A8, 0x9988, 0x9968, 0x9948}; // bottom row first
    std::vector<RigCase> cases;
    for (u8 step = 1; step <= 5; step++) {
        // The registers and flags get distinctive values and must come back unchanged, since an
        // interrupt may not disturb the code it breaks into. IME goes in clear and must come out
        // set, and the step request in sA2C9 must be cleared so that it is served once.
        RigCase c{"step",
                  kInterrupt,
                  {{RIG_ROM_BANK, 0x0C}, {sA24E, 0x05}, {rLCDC, 0x00}, {sA2C9, step}, {hFF82, 0}, {RIG_IME, 0},
                   {RIG_A, 0x12}, {RIG_BC, 0x3456}, {RIG_DE, 0x789A}, {RIG_HL, 0xBCDE}, {RIG_FZ, 1}, {RIG_FC, 1}},
                  {{sA2C9, 0}, {hFF82, 1}, {RIG_IME, 1}, {RIG_ROM_BANK, 0x0C}, {sA24E, 0x0C}, {RIG_A, 0x12},
                   {RIG_BC, 0x3456}, {RIG_DE, 0x789A}, {RIG_HL, 0xBCDE}, {RIG_FZ, 1}, {RIG_FC, 1}}};
        // The filler covers more than the gate's rows, so that stray writes around them show up.
        // The sprite buffer at sA100 gets 1 to 0xA0, a pattern the check looks for in OAM to prove
        // that the transfer still took place.
        c.setup = [](GBContext* m) {
            rig_install_oam_dma(m);
            for (u16 a = 0x9900; a < 0x9A00; a++)
                m->vram[a - 0x8000] = 0x5D;
            for (u16 i = 0; i < 0xA0; i++)
                rig_poke(m, (u16)(sA100 + i), (u8)(i + 1));
        };
        c.check = [step, rows](GBContext* m) {
            // Each step shows a window of 20 bytes that starts 4 further on, one row of the gate:
            // step 1 takes bytes 0 to 19 and step 5 bytes 16 to 35, the end of the strip.
            const int first = 4 * (step - 1);
            for (int r = 0; r < 5; r++)
                for (int k = 0; k < 4; k++)
                    ASSERT_EQ(m->vram[rows[r] + k - 0x8000], strip_byte(first + 4 * r + k)) << r << "," << k;
            // The 20 changed bytes are the 5 rows of 4 checked above, so anything more is a write
            // outside the gate.
            int written = 0;
            for (u16 a = 0x9900; a < 0x9A00; a++)
                written += m->vram[a - 0x8000] != 0x5D;
            EXPECT_EQ(written, 20) << "the gate area alone";
            for (u16 i = 0; i < 0xA0; i++)
                ASSERT_EQ(m->oam[i], (u8)(i + 1)) << i;
        };
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

} // namespace
