// The gate screen: the set-up in game states 0x1B and 0x1D (picture, gate open with six key
// levels, colours through the bank-0x27 hook and back), and the frame's four sub-states on
// scripted input: walk-in, standing, walk-out to game state 0x14 and the fade to level 0x18.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "runtime/gb_bus.h"

namespace {

using namespace menu;

constexpr u16 kSetUp = 0x45B6, kFrame = 0x467A;
constexpr u8 kWalkIn[4] = {0x61, 0x62, 0x63, 0x64}, kWalkOut[4] = {0x71, 0x72, 0x73, 0x74};
// The fade table's entries by the countdown's high nibble: (byte for A, OBP0, OBP1, unused).
constexpr u8 kFadeTable[16] = {0xA0, 0x10, 0x11, 0xEE, 0xA1, 0x20, 0x21, 0xEE,
                               0xA2, 0x30, 0x31, 0xEE, 0xA3, 0x40, 0x41, 0xEE};

u8 tile_byte(u16 i) { return (u8)(i * 3 + 7); }
u8 map_byte(u16 i) { return (u8)(i * 9 + 0x11); }

RigCart gate_cart()
{
    RigCart cart = menu_cart();
    std::vector<u8> tiles(0x1800), map(0x300);
    for (u16 i = 0; i < tiles.size(); i++)
        tiles[i] = tile_byte(i);
    for (u16 i = 0; i < map.size(); i++)
        map[i] = map_byte(i);
    rig_table(&cart, 0x0C, 0x4C92, tiles);
    rig_table(&cart, 0x0C, 0x6492, map);
    rig_table(&cart, 0x0C, 0x4777, std::vector<u8>(kWalkIn, kWalkIn + 4));
    rig_table(&cart, 0x0C, 0x4748, std::vector<u8>(kWalkOut, kWalkOut + 4));
    rig_table(&cart, 0x0C, 0x46D1, std::vector<u8>(kFadeTable, kFadeTable + 16));
    return cart;
}

bool in_gate_area(u16 a)
{
    const u16 rel = (u16)(a - 0x9800);
    return rel / 32 >= 10 && rel / 32 <= 14 && rel % 32 >= 8 && rel % 32 <= 11;
}

// Progress bytes of the key levels: the first `completed` have bit 7 set.
std::vector<RigVal> keys_completed(int completed)
{
    std::vector<RigVal> v;
    for (int k = 0; k < 6; k++)
        v.push_back({kKeyProgress[k], (u16)(k < completed ? 0x80 : 0x7F)});
    return v;
}

TEST(GateScreen, SetUpDrawsThePictureAndTheGateOpenWithSixKeys)
{
    struct {
        const char* name;
        u8 state;
        int completed;
    } runs[] = {{"state 0x1B, five keys", 0x1B, 5}, {"state 0x1B, six keys", 0x1B, 6}, {"state 0x1D, six keys", 0x1D, 6},
                {"state 0x1D, none", 0x1D, 0}};
    std::vector<RigCase> cases;
    for (const auto& r : runs) {
        const bool open = r.completed == 6, gate_state = r.state == 0x1B;
        std::vector<RigVal> set = {{RIG_ROM_BANK, 0x0C}, {rLCDC, 0x91}, {rVBK, 0},     {hFF9B, r.state}, {sA468, 0x33},
                                   {sA2CC, 0x99},        {sA2B0, 0x12}, {sA2B1, 0x34}, {sA26E, 0x40},    {sA277, 7},
                                   {sA278, 7},           {hFFC2, 0}};
        std::vector<RigVal> keys = keys_completed(r.completed);
        set.insert(set.end(), keys.begin(), keys.end());
        RigCase c{r.name,
                  kSetUp,
                  set,
                  {{hFF9B, (u16)(r.state + 1)}, {sA468, (u16)(gate_state ? 0xFF : 0x33)}, {sA2CC, (u16)(open ? 0x74 : 0)},
                   {sA27F, 0xD0}, {rOBP0, 0xD0}, {sA280, 0x38}, {rOBP1, 0x38}, {sA2B0, 0}, {rSCY, 0}, {sA2B1, 0},
                   {rSCX, 0}, {sA26E, 0}, {sA278, 0x40}, {sA277, 0}, {hFFC2, 0x58}, {rLCDC, 0xC3},
                   {RIG_ROM_BANK, 0x0C}, {sA24E, 0x0C}}};
        c.setup = [](GBContext* m) {
            for (u32 a = 0; a < 0x2000; a++)
                m->vram[a] = 0x77;
            for (u16 i = 0; i < 0xA0; i++)
                rig_poke(m, (u16)(sA100 + i), 0x66);
        };
        c.check = [open](GBContext* m) {
            for (u16 i = 0; i < 0x1800; i++)
                ASSERT_EQ(m->vram[i], tile_byte(i)) << i;
            for (u16 a = 0x9800; a < 0x9B00; a++)
                ASSERT_EQ(m->vram[a - 0x8000], open && in_gate_area(a) ? 0x74 : map_byte((u16)(a - 0x9800)))
                    << std::hex << a;
            EXPECT_EQ(m->vram[0x1B00], 0x77) << "the map ends at 0x9AFF";
            for (u16 i = 0; i < 0xA0; i++)
                ASSERT_EQ(rig_peek(m, (u16)(sA100 + i)), 0) << i;
            EXPECT_EQ(m->vram_bank, 0);
        };
        cases.push_back(c);
    }
    rig_run_cases(gate_cart(), cases);
}

// One frame in a sub-state with the key levels `completed`; the figure is drawn at (hFFC0, 0x58)
// with the metasprite the sub-state left, then a marker for each completed key.
struct Frame {
    const char* name;
    u8 sub, countdown, y;
    u8 frames; // hFF97
    u8 pressed;
    int completed;
    std::vector<RigVal> expect;
    u8 figure_y, figure;
};

std::vector<Sprite> figure_and_markers(u8 y, u8 figure, int completed)
{
    std::vector<Sprite> v = {{y, 0x58, figure, kFront}};
    for (int k = 0; k < completed; k++)
        v.push_back({level_y(kKeyLevels[k]), level_x(kKeyLevels[k]), level_sprite(kKeyLevels[k]), kFront});
    return v;
}

RigCase frame_case(const Frame& f)
{
    std::vector<RigVal> set = {{RIG_ROM_BANK, 0x0C}, {hFF9B, 0x1C}, {sA277, f.sub}, {sA278, f.countdown}, {sA266, f.countdown},
                               {sA267, 0x02},        {hFFC0, f.y},  {hFFC2, 0x58},  {hFF97, f.frames},    {hFF81, f.pressed},
                               {sA2CB, (u16)f.completed}, {sA224, 0}, {sA269, 0x05}, {hFFF8, 0}};
    std::vector<RigVal> keys = keys_completed(f.completed);
    set.insert(set.end(), keys.begin(), keys.end());
    RigCase c{f.name, kFrame, set, f.expect};
    c.expect.push_back({sA2CB, (u16)f.completed});
    c.setup = frame_start;
    const u8 y = f.figure_y, figure = f.figure;
    const int completed = f.completed;
    c.check = [y, figure, completed](GBContext* m) { EXPECT_EQ(drawn(m), figure_and_markers(y, figure, completed)); };
    return c;
}

TEST(GateScreen, FrameSubStates)
{
    const std::vector<Frame> frames = {
        // walk-in: one pixel every second frame from 0xA7 up to 0x88; the 64th frame stands
        {"walk-in, first frame", 0, 0x40, 0xC0, 0x00, 0x00, 3, {{sA278, 0x3F}, {sA277, 0}, {hFFC0, 0xA7}}, 0xA7, kWalkIn[0]},
        {"walk-in, phase 2 (the frame count past 0x10)", 0, 0x21, 0xB0, 0x1B, 0x01, 3, {{sA278, 0x20}, {hFFC0, 0x98}}, 0x98, kWalkIn[2]},
        {"walk-in, 63rd frame", 0, 0x02, 0x89, 0x0C, 0x00, 0, {{sA278, 0x01}, {hFFC0, 0x88}}, 0x88, kWalkIn[3]},
        {"walk-in, 64th frame", 0, 0x01, 0x88, 0x04, 0x49, 6, {{sA278, 0x00}, {sA277, 2}, {hFFC0, 0x88}}, 0x88, kWalkIn[1]},
        // standing: the gate with six markers on A, Start or Up; Down alone walks out
        {"standing, A with six", 2, 0x30, 0x88, 0x00, 0x01, 6, {{sA277, 3}, {sA266, 0x40}, {sA278, 0x30}}, 0x88, 0xBB},
        {"standing, Start with six", 2, 0x30, 0x88, 0x00, 0x08, 6, {{sA277, 3}, {sA266, 0x40}}, 0x88, 0xBB},
        {"standing, Up and Down with six", 2, 0x30, 0x88, 0x00, 0xC0, 6, {{sA277, 3}, {sA266, 0x40}}, 0x88, 0xBB},
        {"standing, A with five", 2, 0x30, 0x88, 0x00, 0x01, 5, {{sA277, 2}, {sA266, 0x30}}, 0x88, 0xBB},
        {"standing, Start with five", 2, 0x30, 0x88, 0x00, 0x08, 5, {{sA277, 2}, {sA266, 0x30}}, 0x88, 0xBB},
        {"standing, Down with five", 2, 0x30, 0x88, 0x00, 0x80, 5, {{sA277, 1}, {sA278, 0x40}, {sA266, 0x30}}, 0x88, 0xBB},
        {"standing, Down with six", 2, 0x30, 0x88, 0x00, 0x80, 6, {{sA277, 1}, {sA278, 0x40}}, 0x88, 0xBB},
        {"standing, Down and B", 2, 0x30, 0x88, 0x00, 0x82, 5, {{sA277, 2}, {sA278, 0x30}}, 0x88, 0xBB},
        {"standing, nothing", 2, 0x30, 0x88, 0x00, 0x00, 6, {{sA277, 2}, {sA278, 0x30}}, 0x88, 0xBB},
        // walk-out: from 0x89 down to 0xA8, then game state 0x14 with the countdown cleared
        {"walk-out, first frame", 1, 0x40, 0x88, 0x08, 0x80, 2, {{sA278, 0x3F}, {sA277, 1}, {hFFC0, 0x89}, {hFF9B, 0x1C}},
         0x89, kWalkOut[2]},
        {"walk-out, 64th frame", 1, 0x01, 0xA8, 0x00, 0x01, 2,
         {{sA278, 0}, {hFF9B, 0x14}, {sA266, 0}, {sA267, 0}, {sA224, 1}, {hFFC0, 0xA8}}, 0xA8, kWalkOut[0]},
        // the fade: shades from the table's entry by the high nibble; a darkening step at 0x?F
        {"fade at 0x3F", 3, 0x3F, 0x88, 0x00, 0x80, 6, {{sA27F, 0x40}, {sA280, 0x41}, {hFFF8, 4}, {hFF9B, 0x1C}}, 0x88, 0xBB},
        {"fade at 0x2E", 3, 0x2E, 0x88, 0x00, 0x00, 6, {{sA27F, 0x30}, {sA280, 0x31}, {hFFF8, 0}, {sA269, 0x05}}, 0x88, 0xBB},
        {"fade at 0x0F", 3, 0x0F, 0x88, 0x00, 0x00, 6, {{sA27F, 0x10}, {sA280, 0x11}, {hFFF8, 4}}, 0x88, 0xBB},
    };
    std::vector<RigCase> cases;
    for (const Frame& f : frames)
        cases.push_back(frame_case(f));
    rig_run_cases(gate_cart(), cases);
}

// The fade's last frame: the final palettes, the shades from the two bytes at 0x706B (where the
// fade driver leaves HL: its own first instruction, LD A,[sA266]) and level 0x18 started.
TEST(GateScreen, FadeEndStartsLevel18)
{
    Frame last{"fade at 0", 3, 0x00, 0x88, 0x00, 0x00, 6, {{sA27F, 0xFA}, {sA280, 0x66}, {sA269, 0x18}, {hFF9B, 0x16}},
               0x88, 0xBB};
    RigCase c = frame_case(last);
    c.set.push_back({sA267, 0});
    rig_run_cases(gate_cart(), {c});
}

// Played through: the walk-in, Down, the walk-out and game state 0x14, with the VBlank's countdown
// and frame counter stood in for between frames.
TEST(GateScreen, ScriptedWalkInAndOut)
{
    RigCart cart = gate_cart();
    GBContext* m = rig_game_machine(cart, [](GBContext* c) {
        frame_start(c);
        rig_poke(c, hFF9B, 0x1C);
        rig_poke(c, sA277, 0);
        rig_poke(c, sA278, 0x40);
        rig_poke(c, hFFC2, 0x58);
    });
    int frame = 0, standing_at = -1, out_at = -1;
    for (; frame < 300 && rig_peek(m, hFF9B) == 0x1C; frame++) {
        rig_poke(m, hFF97, (u8)frame);
        // Down pressed on the frame after the figure stands, once
        rig_poke(m, hFF81, standing_at >= 0 && frame == standing_at + 1 ? 0x80 : 0x00);
        ASSERT_TRUE(rig_call(m, kFrame).returned) << frame;
        if (standing_at < 0 && rig_peek(m, sA277) == 2)
            standing_at = frame;
        if (out_at < 0 && rig_peek(m, sA277) == 1)
            out_at = frame;
    }
    EXPECT_EQ(standing_at, 63) << "the 64th frame stands";
    EXPECT_EQ(out_at, 64) << "Down on the next frame";
    EXPECT_EQ(frame, 65 + 64) << "64 frames of walk-out";
    EXPECT_EQ(rig_peek(m, hFF9B), 0x14);
    EXPECT_EQ(rig_peek(m, sA224), 1);
    gb_context_destroy(m);
}

} // namespace
