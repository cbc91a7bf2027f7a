// The level-clear sequence on the gate screen: the set-up (the decimal count, the marker below the
// screen), and the frame's sub-states on the level tables the test supplies: the descent with its
// landing sound, the blink in place and the completion flag, the five gate steps and the final
// wait; then a whole sequence played through.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"

namespace {

using namespace menu;

constexpr u16 kSetUp = 0x441D, kFrame = 0x4451;
constexpr u8 kLevel = 3;
u8 flag_offset(u8 l) { return (u8)(0x20 + 2 * l); }

RigCart clear_cart()
{
    RigCart cart = menu_cart();
    std::vector<u8> offsets;
    for (u8 l = 0; l < 0x19; l++)
        offsets.push_back(flag_offset(l));
    rig_table(&cart, 0x0C, 0x44F1, offsets);
    return cart;
}

TEST(LevelClear, SetUpCountsTheLevelInDecimal)
{
    auto setup = [](u8 flags, u8 count) {
        return std::vector<RigVal>{{RIG_ROM_BANK, 0x0C}, {sA27D, flags}, {sA2C5, count}, {sA269, 7},   {sA299, 0x44},
                                   {hFFC0, 0},           {hFFC2, 0},     {sA277, 3},     {sA222, 0x48}, {hFF9B, 0x1E},
                                   {RIG_FC, 1},          {RIG_FH, 1}};
    };
    auto placed = [](u8 count) {
        return std::vector<RigVal>{{sA2C5, count}, {sA299, 0}, {hFFC0, 0xC0}, {hFFC2, level_x(7)}, {sA277, 0}, {sA222, 0},
                                   {hFF9B, 0x1F}};
    };
    rig_run_cases(clear_cart(), {
                                    {"0x15 counts on", kSetUp, setup(0x00, 0x15), placed(0x16)},
                                    {"0x09 to 0x10", kSetUp, setup(0x7F, 0x09), placed(0x10)},
                                    {"0x19 to 0x20", kSetUp, setup(0x00, 0x19), placed(0x20)},
                                    {"0x99 to 0x00", kSetUp, setup(0x00, 0x99), placed(0x00)},
                                    {"bit 7 of sA27D holds it", kSetUp, setup(0x80, 0x09), placed(0x09)},
                                });
}

// One frame of the sequence for level kLevel with `keys` key levels completed (sA2CB says the
// same, as the previous frame counted it).
struct Frame {
    const char* name;
    u8 sub;
    u16 countdown;
    u8 y, turn, frames;
    int keys;
    std::vector<RigVal> expect;
    std::vector<Sprite> own; // drawn before the key markers
};

RigCase frame_case(const Frame& f)
{
    std::vector<RigVal> set = {{RIG_ROM_BANK, 0x0C}, {hFF9B, 0x1F}, {sA277, f.sub}, {RIG_WORD | sA266, f.countdown},
                               {hFFC0, f.y},         {hFFC2, level_x(kLevel)}, {sA222, f.turn}, {hFF97, f.frames},
                               {sA269, kLevel},      {sA2CB, (u16)f.keys}, {sA468, 0}, {sA478, 0}, {sA2C9, 0x77},
                               {sA2CA, 0x77},        {sA27F, 0x11}};
    for (int k = 0; k < 6; k++)
        set.push_back({kKeyProgress[k], (u16)(k < f.keys ? 0x80 : 0x00)});
    RigCase c{f.name, kFrame, set, f.expect};
    c.setup = frame_start;
    std::vector<Sprite> want = f.own;
    for (int k = 0; k < f.keys; k++)
        want.push_back({level_y(kKeyLevels[k]), level_x(kKeyLevels[k]), level_sprite(kKeyLevels[k]), kFront});
    c.check = [want](GBContext* m) { EXPECT_EQ(drawn(m), want); };
    return c;
}

Sprite marker(u8 y, u8 sprite) { return {y, level_x(kLevel), sprite, kFront}; }

TEST(LevelClear, Descent)
{
    const u8 final_y = level_y(kLevel);
    const std::vector<Frame> frames = {
        {"even frame: a pixel down", 0, 0x0000, 0xC0, 0x00, 0x04, 4, {{hFFC0, 0xC1}, {sA222, 0x08}, {sA277, 0}},
         {marker(0xC0, 0xC6), marker(0xC1, 0xBF)}},
        {"odd frame: in place", 0, 0x0000, 0xC0, 0x10, 0x01, 4, {{hFFC0, 0xC0}, {sA222, 0x18}, {sA277, 0}},
         {marker(0xC0, 0xC5), marker(0xC0, 0xC0)}},
        {"the turn at its end", 0, 0x0000, 0xD0, 0x40, 0x03, 4, {{sA222, 0x48}}, {marker(0xD0, 0xC5), marker(0xD0, 0xC3)}},
        {"the turn starts again", 0, 0x0000, 0xD0, 0x48, 0x03, 4, {{sA222, 0x00}}, {marker(0xD0, 0xC5), marker(0xD0, 0xBF)}},
        {"through the screen's bottom edge", 0, 0x0000, 0xFF, 0x00, 0x00, 4, {{hFFC0, 0x00}},
         {marker(0xFF, 0xC5), marker(0x00, 0xBF)}},
        {"landing with four keys", 0, 0x0000, final_y, 0x00, 0x02, 4,
         {{sA468, 0x0F}, {sA277, 1}, {RIG_WORD | sA266, 0x01FF}, {hFFC0, final_y}},
         {marker(final_y, 0xC5), marker(final_y, 0xBF)}},
        {"landing with five keys", 0, 0x0000, final_y, 0x00, 0x02, 5,
         {{sA468, 0x1A}, {sA277, 1}, {RIG_WORD | sA266, 0x01FF}}, {marker(final_y, 0xC5), marker(final_y, 0xBF)}},
    };
    std::vector<RigCase> cases;
    for (const Frame& f : frames)
        cases.push_back(frame_case(f));
    rig_run_cases(clear_cart(), cases);
}

// In place: colours 2 and 3 of sprite palette 3 by the frame counter, the marker at its final Y
// with its own metasprite; at the countdown's end the flag, then the gate or game state 0x14.
TEST(LevelClear, InPlaceBlinksThenRecordsTheLevel)
{
    const u8 final_y = level_y(kLevel), own = level_sprite(kLevel);
    const std::vector<u8> steady = {0x7A, 0x1A, 0x85, 0x00}, blink = {0x3F, 0x0B, 0xB8, 0x06};
    std::vector<RigCase> cases;
    // (frame counter, called while the LCD draws: palette memory refuses writes until the line's
    // pixels are out, so each colour set waits for it)
    const std::pair<u8, bool> kBlinks[] = {{0x00, false}, {0x03, false}, {0x04, false}, {0x1F, false},
                                           {0x23, false}, {0x44, false}, {0x04, true},  {0x02, true}};
    for (auto [frames, drawing] : kBlinks) {
        RigCase c = frame_case({"blinking", 1, 0x0100, 0x20, 0, frames, 4, {{sA277, 1}, {hFFC0, final_y}, {sA27F, 0x11}},
                                {marker(final_y, own)}});
        const std::vector<u8> want = (frames & 0x1F) < 4 ? blink : steady;
        c.setup = [drawing = drawing](GBContext* m) {
            frame_start(m);
            std::fill(m->ppu->obj_palette_ram, m->ppu->obj_palette_ram + 64, 0x55);
            if (drawing) {
                gb_write8(m, rLCDC, 0x91);
                while (m->ppu->mode != 3)
                    gb_tick(m, 4);
            }
        };
        c.check = [check = c.check, want](GBContext* m) {
            check(m);
            for (int i = 0; i < 64; i++)
                ASSERT_EQ(m->ppu->obj_palette_ram[i], i >= 0x1C && i < 0x20 ? want[i - 0x1C] : 0x55) << i;
        };
        cases.push_back(c);
    }
    const u16 flag = (u16)(sA848 + flag_offset(kLevel));
    cases.push_back(frame_case({"the end with four keys: state 0x14, no marker", 1, 0x0000, final_y, 0, 0x00, 4,
                                {{hFF9B, 0x14}, {sA277, 1}, {sA27F, 0xD0}, {flag, 0x80}, {sA2CA, 0x77}},
                                {}}));
    cases.push_back(frame_case({"the end with five keys: the gate", 1, 0x0000, final_y, 0, 0x00, 5,
                                {{hFF9B, 0x1F}, {sA277, 2}, {sA27F, 0xD0}, {flag, 0x80}, {sA266, 0x40}, {sA2CA, 5}},
                                {marker(final_y, 0xBF)}}));
    for (RigCase& c : cases)
        c.set.push_back({flag, 0x00});
    // the marker drawn at the end keeps the metasprite of the last frame: the case sets hFFC6
    cases.back().set.push_back({hFFC6, 0xBF});
    rig_run_cases(clear_cart(), cases);
}

TEST(LevelClear, GateStepsAndFinalWait)
{
    auto gate = [](u16 countdown, u8 left) {
        Frame f{"gate", 2, countdown, 0x30, 0, 0, 5, {}, {}};
        RigCase c = frame_case(f);
        c.set.push_back({sA2CA, left});
        return c;
    };
    std::vector<RigCase> cases;
    RigCase waiting = gate(0x0010, 3);
    waiting.expect = {{sA2C9, 0x77}, {sA2CA, 3}, {sA266, 0x10}, {sA478, 0}, {sA277, 2}};
    cases.push_back(waiting);
    RigCase step5 = gate(0x0000, 5);
    step5.expect = {{sA2C9, 5}, {sA2CA, 4}, {sA266, 0x40}, {sA478, 0x0A}, {sA277, 2}};
    cases.push_back(step5);
    RigCase step1 = gate(0x0100, 1); // the high byte is not read
    step1.expect = {{sA2C9, 1}, {sA2CA, 0}, {sA266, 0x40}, {sA478, 0x0A}};
    cases.push_back(step1);
    RigCase done = gate(0x0000, 0);
    done.expect = {{sA2C9, 0}, {sA2CA, 0}, {sA266, 0xFF}, {sA478, 0}, {sA277, 3}, {hFF9B, 0x1F}};
    cases.push_back(done);
    cases.push_back(frame_case({"final wait", 3, 0x0001, 0x30, 0, 0, 5, {{hFF9B, 0x1F}, {sA277, 3}}, {}}));
    cases.push_back(frame_case({"final wait's end", 3, 0x0100, 0x30, 0, 0, 5, {{hFF9B, 0x14}}, {}}));
    rig_run_cases(clear_cart(), cases);
}

// The whole sequence for a sixth key level, frame by frame, with the VBlank's countdown and frame
// counter stood in for: the landing, 0x1FF frames in place, the gate steps 5 to 1 each 0x40 frames
// apart, then 0xFF frames and game state 0x14.
TEST(LevelClear, PlayedThroughWithTheGate)
{
    RigCart cart = clear_cart();
    const u8 level = 9; // key level 2 of six
    GBContext* m = rig_game_machine(cart, [&](GBContext* c) {
        frame_start(c);
        rig_poke(c, hFF9B, 0x1E);
        rig_poke(c, sA269, level);
        rig_poke(c, sA2C5, 0x05);
        rig_poke(c, sA27D, 0);
        for (int k = 0; k < 6; k++)
            rig_poke(c, kKeyProgress[k], k == 1 ? 0 : 0x80);
    });
    ASSERT_TRUE(rig_call(m, kSetUp).returned);
    EXPECT_EQ(rig_peek(m, sA2C5), 0x06);
    std::vector<u8> steps;
    int frame = 0, landed = -1, flagged = -1;
    for (; frame < 3000 && rig_peek(m, hFF9B) == 0x1F; frame++) {
        // the VBlank handler: the countdown down to 0, the frame counter, the gate step served
        u16 countdown = rig_peek16(m, sA266);
        if (countdown)
            rig_poke16(m, sA266, (u16)(countdown - 1));
        rig_poke(m, hFF97, (u8)frame);
        if (rig_peek(m, sA2C9)) {
            steps.push_back(rig_peek(m, sA2C9));
            rig_poke(m, sA2C9, 0);
        }
        ASSERT_TRUE(rig_call(m, kFrame).returned) << frame;
        if (landed < 0 && rig_peek(m, sA277) == 1)
            landed = frame;
        if (flagged < 0 && rig_peek(m, (u16)(sA848 + flag_offset(level))) == 0x80)
            flagged = frame;
    }
    // 0xC0 to the final Y through 0x100: one pixel every second frame
    const int distance = (0x100 - 0xC0) + level_y(level);
    EXPECT_NEAR(landed, 2 * distance, 1);
    EXPECT_EQ(rig_peek(m, sA468), 0x1A) << "the sixth key's landing sound";
    EXPECT_EQ(flagged, landed + 0x1FF);
    EXPECT_EQ(steps, (std::vector<u8>{5, 4, 3, 2, 1}));
    EXPECT_EQ(frame, flagged + 6 * 0x40 + 0xFF + 1);
    EXPECT_EQ(rig_peek(m, hFF9B), 0x14);
    gb_context_destroy(m);
}

} // namespace
