// The file-select screen: its set-up, the frame's drawing (the figure by the Select option and
// erase mode, the hanging figure, the option's mark, each file's count as two digits), the seven
// figure sub-states on the joypad, and played through on scripted input: into a file, and the
// jump at the erase switch.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "runtime/gb_bus.h"

namespace {

using namespace menu;

constexpr u16 kSetUp = 0x4000, kFrame = 0x405F;
// In this order the handlers belong to the values 0 to 6 of sA277: drop-in 0, standing 1, right 2,
// left 3, jump 4, into a file 5, pop-out 6.
constexpr u16 kDropIn = 0x43D6, kStanding = 0x4326, kWalkRight = 0x42F1, kWalkLeft = 0x42C8, kJump = 0x426D,
              kIntoFile = 0x41C6, kPopOut = 0x4140;
// The last entry is 5 and not 3 so that a figure drawn from the bare phase number differs from one
// drawn from the table: facing right, phase 3 must give 0xC9 + 5 = 0xCE. An even entry also draws
// the figure one pixel lower.
constexpr u8 kPhases[4] = {0x00, 0x01, 0x02, 0x05};
constexpr u8 kPopFigures[4] = {0x91, 0x92, 0x93, 0x94};

u8 map_byte(u16 i) { return (u8)(i * 7 + 0x21); }

// Puts known data over the screen map and the two small tables on a local copy of the cart, so the
// expected sprites below follow from kPhases and kPopFigures.
RigCart select_cart()
{
    RigCart cart = menu_cart();
    std::vector<u8> map(0x400);
    for (u16 i = 0; i < map.size(); i++)
        map[i] = map_byte(i);
    rig_table(&cart, 0x0C, 0x4A52, map);
    rig_table(&cart, 0x0C, 0x412A, std::vector<u8>(kPhases, kPhases + 4));
    rig_table(&cart, 0x0C, 0x41C2, std::vector<u8>(kPopFigures, kPopFigures + 4));
    return cart;
}

// A valid save record n with a recognisable progress block and completed-level count `count`.
u8 record_byte(int n, int i) { return (u8)(0x10 * n + 3 * i + 1); }
// Records lie 0x50 bytes apart: 0x45 bytes of content with the count at 0x42, their sum at 0x45
// and four marker bytes from 0x46. The set-up test expects a record built like this to be kept, so
// the sum and marker must stay in step with the content.
void write_record(GBContext* m, int n, u8 count)
{
    const u16 r = (u16)(sA000 + 0x50 * n);
    u8 sum = 0;
    for (int i = 0; i < 0x45; i++) {
        // The count goes in before the byte is added, so the sum covers it. The sum is kept to
        // eight bits and wraps.
        u8 b = i == 0x42 ? count : record_byte(n, i);
        rig_poke(m, (u16)(r + i), b);
        sum = (u8)(sum + b);
    }
    rig_poke(m, (u16)(r + 0x45), sum);
    const u8 marker[4] = {0x12, 0x34, 0x56, 0x78};
    for (int i = 0; i < 4; i++)
        rig_poke(m, (u16)(r + 0x46 + i), marker[i]);
}

// The three counts differ so that a mix-up of files shows. 0x17 has two different digits, 0x00
// must still print both zeros and 0x05 must keep its leading zero.
void three_records(GBContext* m)
{
    write_record(m, 0, 0x17);
    write_record(m, 1, 0x00);
    write_record(m, 2, 0x05);
}

TEST(FileSelect, SetUp)
{
    // The variables start with values other than the expected ones, so each change has to come
    // from the routine. sA278, sA22B, sA222, hFFC6 and hFFC7 are the opposite case: they are
    // expected back unchanged, because the set-up leaves them as they were.
    RigCase c{"set-up",
              kSetUp,
              {{RIG_ROM_BANK, 0x0C}, {rLCDC, 0x91}, {rVBK, 0}, {hFF9B, 0x19}, {sA277, 6}, {sA2B0, 0x12}, {sA2B1, 0x34},
               {sA2C6, 0xFF}, {sA2E4, 1}, {sA460, 0}, {sA468, 0}, {sA278, 0x5A}, {sA22B, 0xFF}, {sA222, 7}, {hFFC6, 0x33},
               {hFFC7, 0x44}},
              {{sA27E, 0xE4}, {rBGP, 0xE4}, {sA27F, 0xD0}, {rOBP0, 0xD0}, {sA280, 0x38}, {rOBP1, 0x38}, {hFFC2, 0x28},
               {hFFC0, 0x10}, {sA277, 0}, {sA2B0, 0}, {sA2B1, 0}, {sA2C6, 0}, {rLCDC, 0x83}, {sA460, 0x05}, {sA468, 0x0D},
               {sA2E4, 0}, {hFF9B, 0x1A}, {sA278, 0x5A}, {sA22B, 0xFF}, {sA222, 7}, {hFFC6, 0x33}, {hFFC7, 0x44},
               {hFFF8, 1}, {RIG_ROM_BANK, 0x0C}}};
    c.setup = three_records;
    c.check = [](GBContext* m) {
        for (u16 i = 0; i < 0x400; i++)
            ASSERT_EQ(m->vram[0x1800 + i], map_byte(i)) << i;
        EXPECT_EQ(m->vram_bank, 0);
        EXPECT_EQ(rig_peek(m, sA0E2), 0x05) << "valid records are kept";
    };
    rig_run_cases(select_cart(), {c});
}

// The digits of the three counts 0x17, 0x00 and 0x05 as the number writer puts them.
std::vector<Sprite> counts()
{
    // Each count is split by nibble, not converted to decimal: 0x17 gives the tiles 0x81 and 0x87.
    // The pairs start 0x20 pixels apart, at X 0x20, 0x40 and 0x60, with 8 pixels between the two
    // digits.
    return {{0x58, 0x20, 0x81, 0}, {0x58, 0x28, 0x87, 0}, {0x58, 0x40, 0x80, 0},
            {0x58, 0x48, 0x80, 0}, {0x58, 0x60, 0x80, 0}, {0x58, 0x68, 0x85, 0}};
}

// One frame standing (sub-state 1, nothing pressed) or in the jump (sub-state 4).
struct Frame {
    const char* name;
    u8 sub, countdown, option, erase, facing, frames;
    std::vector<Sprite> own; // before the counts
    std::vector<RigVal> expect;
};

TEST(FileSelect, FrameDrawsTheFigureTheMarkAndTheCounts)
{
    const Sprite mark = {0x30, 0x44, 0xF1, kFront};
    // The phase is (frames >> 2) & 3, so 0x06 gives 1, 0x0C gives 3 and 0x15 gives 1. In erase
    // mode the figure is 0xC9 facing right or 0xCC facing left, plus the kPhases entry. While
    // hanging it is 0xCF plus the phase itself, without the table. Outside erase mode the option
    // adds 0x20 to the standing figure, so 0x04 becomes 0x24.
    const std::vector<Frame> frames = {
        {"standing right", 1, 0, 0, 0x00, 0x01, 0x10, {{0x7C, 0x48, 0x00, kFront}}, {{sA478, 0}}},
        {"standing left", 1, 0, 0, 0x00, 0xFF, 0x10, {{0x7C, 0x48, 0x04, kFront}}, {{sA478, 0}}},
        {"option on: the mark and the other set", 1, 0, 1, 0x00, 0xFF, 0x10, {mark, {0x7C, 0x48, 0x24, kFront}}, {}},
        {"erase mode, phase 0, right: one lower, sound on an even frame", 1, 0, 0, 0xFF, 0x01, 0x10,
         {{0x7D, 0x48, 0xC9, kFront}}, {{sA478, 0x04}}},
        {"erase mode, odd frame: no sound", 1, 0, 0, 0xFF, 0x01, 0x11, {{0x7D, 0x48, 0xC9, kFront}}, {{sA478, 0}}},
        {"erase mode, phase 1, left", 1, 0, 0, 0xFF, 0xFF, 0x06, {{0x7C, 0x48, 0xCD, kFront}}, {{sA478, 0x04}}},
        {"erase mode, phase 3 (5: odd), option on", 1, 0, 1, 0xFF, 0x01, 0x0C, {mark, {0x7C, 0x48, 0xCE, kFront}}, {}},
        {"erase mode, phase 2", 1, 0, 0, 0xFF, 0x01, 0x08, {{0x7D, 0x48, 0xCB, kFront}}, {}},
        {"erase mode, phase 2, left", 1, 0, 0, 0xFF, 0xFF, 0x08, {{0x7D, 0x48, 0xCE, kFront}}, {}},
        {"erase mode in the rise: no sound", 4, 0x30, 0, 0xFF, 0xFF, 0x10, {{0x7C, 0x48, 0xCC, kFront}}, {{sA478, 0}}},
        {"hanging, erase mode and option: 0xCF + phase", 4, 0x20, 1, 0xFF, 0xFF, 0x0C, {mark, {0x7D, 0x48, 0xD2, kFront}},
         {{sA2C7, 0xFF}, {sA478, 0}}},
        {"hanging: four phases, the frame count's bit 4 aside", 4, 0x20, 0, 0x00, 0x01, 0x15, {{0x7D, 0x48, 0xD0, kFront}},
         {{sA2C7, 0xFF}}},
    };
    std::vector<RigCase> cases;
    for (const Frame& f : frames) {
        RigCase c{f.name,
                  kFrame,
                  {{RIG_ROM_BANK, 0x0C}, {hFF9B, 0x1A}, {sA277, f.sub}, {sA278, f.countdown}, {sA2E4, f.option},
                   {sA2C6, f.erase}, {sA22B, f.facing}, {hFF97, f.frames}, {hFFC0, 0x7C}, {hFFC2, 0x48}, {hFF80, 0},
                   {hFF81, 0}, {sA478, 0}, {sA2C7, 0x55}, {hFFBB, 0}, {hFFF6, 0}},
                  f.expect};
        // Starting one pixel lower, the rise brings Y to 0x7B and the even phase lowers the
        // drawing to 0x7C. The hanging cases do not move and are drawn at 0x7D.
        if (f.sub == 4)
            c.set.push_back({hFFC0, 0x7D}); // the rise takes two pixels
        c.setup = [](GBContext* m) {
            frame_start(m);
            three_records(m);
        };
        // The whole sprite list is compared, so order and number matter as well: the mark if the
        // option is on, then the figure, then the six digits.
        std::vector<Sprite> want = f.own;
        for (const Sprite& s : counts())
            want.push_back(s);
        c.check = [want](GBContext* m) { EXPECT_EQ(drawn(m), want); };
        cases.push_back(c);
    }
    rig_run_cases(select_cart(), cases);
}

// A handler on its own: the sub-state's variables before and after.
struct Step {
    const char* name;
    u16 entry;
    std::vector<RigVal> set, expect;
};

// Runs each step by entering its handler directly, without the frame routine around it. A check
// given here is shared by all the steps of the call.
void run_steps(const std::vector<Step>& steps, std::function<void(GBContext*)> check = nullptr)
{
    std::vector<RigCase> cases;
    for (const Step& s : steps) {
        RigCase c{s.name, s.entry, {{RIG_ROM_BANK, 0x0C}, {hFFF6, 0}, {hFF80, 0}, {hFF81, 0}, {sA460, 0}}, s.expect};
        // The step's own values come after the defaults because they may name the same address,
        // such as hFF80 or hFFF6, and the later entry has to win.
        c.set.insert(c.set.end(), s.set.begin(), s.set.end());
        c.setup = frame_start;
        c.check = check;
        cases.push_back(c);
    }
    rig_run_cases(select_cart(), cases);
}

// The layer follows the Y before the move: from 0x2F the figure reaches 0x31 but is still behind.
// The speed follows the Y after two pixels: 0x3E + 2 reaches 0x40, so a third pixel is added and
// the result is 0x41. Landing is tested on the old Y too, so 0x7B still falls to 0x7E, and the
// next frame sets it back to 0x7C.
TEST(FileSelectFigure, DropsIn)
{
    run_steps({
        {"high: behind", kDropIn, {{hFFC0, 0x10}, {sA277, 0}}, {{hFFC0, 0x12}, {hFFC6, 0x10}, {hFFBB, 0}, {sA277, 0}}},
        {"just above 0x30", kDropIn, {{hFFC0, 0x2F}}, {{hFFC0, 0x31}, {hFFC6, 0x10}, {hFFBB, 0}}},
        {"from 0x30 in front", kDropIn, {{hFFC0, 0x30}}, {{hFFC0, 0x32}, {hFFC6, 0x0A}, {hFFBB, 1}}},
        {"three pixels from 0x40", kDropIn, {{hFFC0, 0x3E}}, {{hFFC0, 0x41}, {hFFC6, 0x0A}}},
        {"last fall", kDropIn, {{hFFC0, 0x7B}}, {{hFFC0, 0x7E}, {sA277, 0}}},
        {"on the floor", kDropIn, {{hFFC0, 0x7C}, {sA22B, 0xFF}}, {{hFFC0, 0x7C}, {sA277, 1}, {sA22B, 1}, {hFFC6, 0x0A}}},
        {"below the floor", kDropIn, {{hFFC0, 0x7E}}, {{hFFC0, 0x7C}, {sA277, 1}}},
    });
}

TEST(FileSelectFigure, StandingReadsTheJoypad)
{
    // The base state of a standing figure. The odd values 0x11 in sA278 and 0x33 in hFFC6 show
    // whether a path wrote them: a case that expects 0x33 says that the handler left before
    // choosing a figure. Entries in `more` are appended so that they replace the base values.
    auto at = [](u8 x, u8 held, u8 pressed, std::vector<RigVal> more = {}) {
        std::vector<RigVal> v = {{hFFC2, x}, {hFF80, held}, {hFF81, pressed}, {sA277, 1}, {sA278, 0x11}, {sA22B, 1},
                                 {sA222, 9}, {hFFC6, 0x33}, {sA2C6, 0}, {sA2E4, 0}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // Nothing was started: still sub-state 1, the countdown untouched and sA460 still 0, with only
    // the figure chosen by the facing.
    auto stands = [](u8 figure) { return std::vector<RigVal>{{sA277, 1}, {sA278, 0x11}, {hFFC6, figure}, {sA460, 0}}; };
    // The places are X 0x28, 0x48 and 0x68 for the files, 0x88 for the switch place and 0xC8 for
    // the edge. A walk's countdown is its distance in pixels: 0x20 to the neighbouring place, 0x40
    // between 0x88 and 0xC8. Left and Right act while held, whereas Down, Start, Select and A must
    // be newly pressed. At the edge with bit 4 of hFFF6 set, bit 0 flips and bit 4 clears, so 0x10
    // becomes 0x01 and 0x11 becomes 0x00.
    run_steps({
        {"nothing, facing right", kStanding, at(0x48, 0, 0), stands(0)},
        {"nothing, facing left", kStanding, at(0x48, 0, 0, {{sA22B, 0xFF}}), stands(4)},
        {"Select: the option on", kStanding, at(0x48, 0x04, 0x04), {{sA2E4, 1}, {hFFC6, 0}, {sA277, 1}}},
        {"Select: the option off", kStanding, at(0x48, 0x04, 0x04, {{sA2E4, 1}}), {{sA2E4, 0}, {hFFC6, 0}}},
        {"Select in erase mode", kStanding, at(0x48, 0x04, 0x04, {{sA2C6, 0xFF}}), {{sA2E4, 0}, {hFFC6, 0x33}}},
        {"Select with A", kStanding, at(0x48, 0x05, 0x05), {{sA2E4, 0}, {hFFC6, 0}, {sA277, 1}}},
        {"Right alone", kStanding, at(0x28, 0x10, 0x10), {{sA277, 2}, {sA278, 0x20}, {hFFC6, 3}}},
        {"Right with B", kStanding, at(0x28, 0x12, 0x00), stands(0)},
        {"Left alone", kStanding, at(0x48, 0x20, 0x00), {{sA277, 3}, {sA278, 0x20}, {hFFC6, 7}}},
        {"Left at the first file", kStanding, at(0x28, 0x20, 0x20), stands(0)},
        {"Right at the switch place: towards the edge", kStanding, at(0x88, 0x10, 0x00, {{hFFF6, 0x01}}),
         {{sA277, 2}, {sA278, 0x40}, {hFFF6, 0x11}, {hFFC6, 3}}},
        {"Right at the edge", kStanding, at(0xC8, 0x10, 0x00), stands(0)},
        {"Down over a file", kStanding, at(0x48, 0x80, 0x80), {{sA277, 5}, {sA278, 0x40}, {sA460, 5}, {hFFC6, 0x33}}},
        {"Start over a file", kStanding, at(0x68, 0x08, 0x08), {{sA277, 5}, {sA278, 0x40}, {sA460, 5}}},
        {"Down at the switch place", kStanding, at(0x88, 0x80, 0x80), stands(0)},
        {"Start just left of 0x80", kStanding, at(0x7F, 0x08, 0x08), {{sA277, 5}, {sA278, 0x40}, {sA460, 5}}},
        {"Start at 0x80", kStanding, at(0x80, 0x08, 0x08), stands(0)},
        {"Down held from before, not new", kStanding, at(0x48, 0x80, 0x00), stands(0)},
        {"A held from before at the switch place", kStanding, at(0x88, 0x01, 0x00), stands(0)},
        {"A at the switch place", kStanding, at(0x88, 0x01, 0x01), {{sA277, 4}, {sA278, 0x37}, {sA460, 1}, {hFFC6, 0x33}}},
        {"A over a file", kStanding, at(0x48, 0x01, 0x01), stands(0)},
        {"back at the edge: the variant switch sends it left", kStanding, at(0xC8, 0x00, 0x00, {{hFFF6, 0x10}}),
         {{hFFF6, 0x01}, {hFFF8, 7}, {sA460, 0x0E}, {sA277, 3}, {sA278, 0x40}, {hFFC6, 0}}},
        {"the switch with Left held: a walk of 0x20", kStanding, at(0xC8, 0x20, 0x00, {{hFFF6, 0x11}}),
         {{hFFF6, 0x00}, {sA277, 3}, {sA278, 0x20}, {hFFC6, 7}}},
    });
}

// A walk moves one pixel per frame and counts sA278 down; at 0 the figure stands again. sA222
// counts 0 to 11 and wraps, and the figure is 1 facing right or 5 facing left, plus the new count
// divided by 4: count 4 facing right gives 2, count 11 facing left gives 7.
TEST(FileSelectFigure, Walks)
{
    run_steps({
        {"right", kWalkRight, {{hFFC2, 0x28}, {sA278, 0x20}, {sA222, 3}, {sA22B, 0xFF}, {sA277, 2}},
         {{hFFC2, 0x29}, {sA278, 0x1F}, {sA222, 4}, {sA22B, 1}, {hFFC6, 2}, {sA277, 2}}},
        {"right, the step wraps", kWalkRight, {{hFFC2, 0x47}, {sA278, 0x01}, {sA222, 11}, {sA277, 2}},
         {{hFFC2, 0x48}, {sA278, 0}, {sA222, 0}, {hFFC6, 1}, {sA277, 1}}},
        {"left, the step's last count", kWalkLeft, {{hFFC2, 0x48}, {sA278, 0x20}, {sA222, 10}, {sA22B, 1}, {sA277, 3}},
         {{hFFC2, 0x47}, {sA278, 0x1F}, {sA222, 11}, {sA22B, 0xFF}, {hFFC6, 7}, {sA277, 3}}},
        {"left, the last frame", kWalkLeft, {{hFFC2, 0x29}, {sA278, 0x01}, {sA222, 0}, {sA277, 3}},
         {{hFFC2, 0x28}, {sA278, 0}, {sA222, 1}, {hFFC6, 5}, {sA277, 1}}},
    });
}

// The countdown alone divides the jump. From 0x37 down to 0x2B the figure rises two pixels a
// frame, 12 frames from 0x7C to 0x64. It then hangs for 32 frames until 0x0B and falls two pixels
// a frame after that. The frame that reaches 0 puts Y at 0x7C whatever the fall has given. The
// toggle comes on the one frame that reaches 0x2B, so it happens once per jump.
TEST(FileSelectFigure, JumpTogglesEraseModeAtTheTop)
{
    auto jump = [](u8 countdown, u8 y, std::vector<RigVal> more = {}) {
        std::vector<RigVal> v = {{sA277, 4}, {sA278, countdown}, {hFFC0, y}, {sA2C6, 0}, {sA2E4, 1}, {sA22B, 1},
                                 {sA2C7, 0}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    run_steps({
        {"rising", kJump, jump(0x37, 0x7C), {{sA278, 0x36}, {hFFC0, 0x7A}, {hFFC6, 9}, {sA2C6, 0}, {sA460, 0}}},
        {"the top: erase mode on", kJump, jump(0x2C, 0x66),
         {{sA278, 0x2B}, {hFFC0, 0x64}, {sA2C6, 0xFF}, {sA22B, 0xFF}, {sA460, 8}, {sA2E4, 1}}},
        {"the top: erase mode off, the option too", kJump, jump(0x2C, 0x66, {{sA2C6, 0xFF}}),
         {{sA2C6, 0}, {sA2E4, 0}, {sA460, 8}, {sA2C7, 0}}}, // the hang starts on the next frame
        {"hanging", kJump, jump(0x2B, 0x64), {{sA278, 0x2A}, {hFFC0, 0x64}, {sA2C7, 0xFF}, {sA460, 0}}},
        {"last hanging frame", kJump, jump(0x0C, 0x64), {{sA278, 0x0B}, {hFFC0, 0x64}, {sA2C7, 0xFF}}},
        {"falling", kJump, jump(0x0B, 0x64), {{sA278, 0x0A}, {hFFC0, 0x66}, {sA2C7, 0}, {sA277, 4}}},
        {"landing", kJump, jump(0x01, 0x78), {{sA278, 0x00}, {hFFC0, 0x7C}, {sA277, 1}}},
    });
}

// Into a file: 0x40 frames of sinking, then the load (game state 0x15) or in erase mode the
// empty record and the pop-out.
TEST(FileSelectFigure, IntoAFileLoadsOrErases)
{
    // sA2A3 starts at 9, which is no file's number, so the number found afterwards must have been
    // derived from X: 0x28, 0x48 and 0x68 give 0, 1 and 2.
    auto into = [](u8 x, u8 countdown, u8 erase) {
        return std::vector<RigVal>{{sA277, 5},  {sA278, countdown}, {hFFC2, x},  {hFFC0, 0x90}, {sA2C6, erase},
                                   {sA2E4, 1},  {hFF9B, 0x1A},      {sA224, 0},  {sA2A3, 9},    {hFFBB, 1},
                                   {sA478, 0},  {sA2D1, 0}};
    };
    std::vector<RigCase> cases;
    RigCase sinking{"sinking", kIntoFile, into(0x48, 0x40, 0),
                    {{sA278, 0x3F}, {hFFC0, 0x91}, {hFFBB, 0}, {hFFC6, 0x10}, {hFF9B, 0x1A}, {sA224, 0}, {sA2A3, 9}}};
    cases.push_back(sinking);
    for (int n = 0; n < 3; n++) {
        // On the last sinking frame the record is spread over the game's variables: the first 0x40
        // bytes go to sA840, the count at 0x42 to sA2C5, and the bytes at 0x40, 0x41, 0x43 and
        // 0x44 to the four addresses listed here.
        RigCase load{"load", kIntoFile, into((u8)(0x28 + 0x20 * n), 0x01, 0),
                     {{sA278, 0}, {hFF9B, 0x15}, {sA224, 0x15}, {sA2A3, (u16)n}, {sA2C5, (u16)(n == 0 ? 0x17 : n == 1 ? 0 : 5)},
                      {sA262, record_byte(n, 0x40)}, {sA263, record_byte(n, 0x41)}, {sA22C, record_byte(n, 0x43)},
                      {sA28D, record_byte(n, 0x44)}, {sA277, 5}}};
        load.check = [n](GBContext* m) {
            for (int i = 0; i < 0x40; i++)
                ASSERT_EQ(rig_peek(m, (u16)(sA840 + i)), record_byte(n, i)) << i;
        };
        cases.push_back(load);
    }
    // Erasing keeps the screen's state 0x1A in hFF9B, where a load changes it to 0x15. It leaves
    // erase mode and hands over to the pop-out, with its countdown at 0x80 and its height sA2D1 at
    // 0x90.
    RigCase erase{"erase file 2", kIntoFile, into(0x68, 0x01, 0xFF),
                  {{sA278, 0x80}, {sA277, 6}, {sA2C6, 0}, {sA2D1, 0x90}, {sA478, 5}, {sA2E4, 1}, {hFF9B, 0x1A},
                   {sA224, 0x15}, {sA2A3, 2}}};
    // The third record becomes 0x40 zeros followed by the fixed tail, whose last four bytes are
    // the same marker that write_record puts down. The leading 0x40 bytes of the other two records
    // must survive.
    erase.check = [](GBContext* m) {
        const u8 tail[10] = {0x00, 0x00, 0x00, 0x05, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78};
        for (int i = 0; i < 0x4A; i++)
            ASSERT_EQ(rig_peek(m, (u16)(sA0A0 + i)), i < 0x40 ? 0 : tail[i - 0x40]) << i;
        for (int i = 0; i < 0x40; i++) {
            ASSERT_EQ(rig_peek(m, (u16)(sA000 + i)), record_byte(0, i)) << i;
            ASSERT_EQ(rig_peek(m, (u16)(sA050 + i)), record_byte(1, i)) << i;
        }
    };
    cases.push_back(erase);
    for (RigCase& c : cases) {
        c.set.insert(c.set.begin(), {RIG_ROM_BANK, 0x0C});
        c.setup = [](GBContext* m) {
            frame_start(m);
            three_records(m);
        };
    }
    rig_run_cases(select_cart(), cases);
}

// The pop-out: the mark rising while the countdown is 0x40 or more (through the bank-0x24 hook),
// the figure up and down by sA2D1, and the end on the floor.
TEST(FileSelectFigure, PopsOutOfTheErasedFile)
{
    // The expected numbers use the countdown after it has been lowered. The mark's Y is 0x70 plus
    // a quarter of it: 0x75 gives 0x8D. The figure's table index is (countdown >> 3) & 3: 0x75
    // gives 2 and 0x2F gives 1. In these cases sA2D1 goes up by three pixels early on, stays put
    // at 0x40 and falls by two later. The frame that ends the pop-out draws nothing.
    struct {
        const char* name;
        u8 countdown, rise;
        std::vector<Sprite> sprites;
        std::vector<RigVal> expect;
    } pops[] = {
        {"first frame: behind, mark at 0x8F, figure 3 up", 0x80, 0x90,
         {{0x8F, 0x48, 0xD6, kBehind}, {0x8D, 0x48, kPopFigures[3], kBehind}}, {{sA278, 0x7F}, {sA2D1, 0x8D}, {hFFBB, 0}}},
        {"in front from 0x75", 0x76, 0x80, {{0x8D, 0x48, 0xD6, kFront}, {0x7D, 0x48, kPopFigures[2], kFront}},
         {{sA278, 0x75}, {sA2D1, 0x7D}, {hFFBB, 1}}},
        {"the mark's last frame", 0x41, 0x60, {{0x80, 0x48, 0xD5, kFront}, {0x60, 0x48, kPopFigures[0], kFront}},
         {{sA278, 0x40}, {sA2D1, 0x60}}},
        {"falling two", 0x30, 0x70, {{0x72, 0x48, kPopFigures[1], kFront}}, {{sA278, 0x2F}, {sA2D1, 0x72}, {sA277, 6}}},
        {"on the floor", 0x10, 0x7A, {}, {{sA278, 0x0F}, {sA2D1, 0x7C}, {hFFC6, 0x10}, {sA277, 1}, {hFFC0, 0x7C},
                                          {sA2C6, 0}, {hFFBB, 0}}},
        {"the countdown's end", 0x01, 0x50, {}, {{sA278, 0x00}, {sA2D1, 0x50}, {sA277, 1}, {hFFC0, 0x7C}, {hFFBB, 0}}},
    };
    std::vector<RigCase> cases;
    for (const auto& p : pops) {
        // hFFC0 starts at 0xBC, far below the floor, so the 0x7C expected at the end must have
        // been written by the handler.
        RigCase c{p.name,
                  kPopOut,
                  {{RIG_ROM_BANK, 0x0C}, {sA277, 6}, {sA278, p.countdown}, {sA2D1, p.rise}, {hFFC2, 0x48}, {hFFC0, 0xBC},
                   {sA2C6, 0xFF}, {hFFBB, 1}},
                  p.expect};
        // The mark is drawn through another ROM bank, so bank 0x0C has to be selected again by the
        // time the handler returns.
        c.expect.push_back({RIG_ROM_BANK, 0x0C});
        c.setup = frame_start;
        const std::vector<Sprite> want = p.sprites;
        c.check = [want](GBContext* m) { EXPECT_EQ(drawn(m), want); };
        cases.push_back(c);
    }
    rig_run_cases(select_cart(), cases);
}

// The frame routine and the figure played through on scripted input, the VBlank's frame counter
// stood in for between frames.
struct Play {
    // Not owned by Play: each test destroys the machine itself at its end.
    GBContext* m;
    int frame = 0;
    // `held` applies to all frames of the call but `pressed_first` to the first one only, as a
    // real key press is new for one frame. `frame` carries on between calls, so the animation
    // phases do not restart.
    void run(int frames, u8 held = 0, u8 pressed_first = 0)
    {
        for (int i = 0; i < frames; i++, frame++) {
            rig_poke(m, hFF97, (u8)frame);
            rig_poke(m, hFF80, held);
            rig_poke(m, hFF81, i == 0 ? pressed_first : 0);
            // A failed ASSERT here leaves only run(), not the test that called it.
            ASSERT_TRUE(rig_call(m, kFrame).returned) << frame;
        }
    }
    // Frames until the figure stands (sub-state 1).
    int drop_in()
    {
        int frames = 0;
        // The limit of 100 ends the loop if the figure never lands. The count includes the frame
        // that changes to sub-state 1.
        for (; rig_peek(m, sA277) == 0 && frames < 100; frames++)
            run(1);
        return frames;
    }
};

// Runs the real set-up, so the played tests start from the state it leaves and not from hand-set
// variables. The caller receives the machine and must destroy it.
GBContext* set_up_screen(const RigCart& cart)
{
    GBContext* m = rig_game_machine(cart, [](GBContext* c) {
        frame_start(c);
        three_records(c);
        rig_poke(c, hFF9B, 0x19);
        rig_set(c, {rLCDC, 0x91});
    });
    // EXPECT, because gtest's ASSERT macros can only be used in functions that return void.
    EXPECT_TRUE(rig_call(m, kSetUp).returned);
    return m;
}

TEST(FileSelectPlay, DropInWalkToTheSecondFileAndLoadIt)
{
    RigCart cart = select_cart();
    Play p{set_up_screen(cart)};
    // from Y 0x10: 2 pixels a frame to 0x40, then 3, standing at 0x7C
    EXPECT_EQ(p.drop_in(), 24 + 20 + 1) << "24 frames to 0x41, 20 to 0x7D, one to stand";
    EXPECT_EQ(rig_peek(p.m, hFFC0), 0x7C);
    EXPECT_EQ(rig_peek(p.m, sA22B), 1);
    p.run(1, 0x10, 0x10); // Right for one frame: a walk of 0x20 frames
    EXPECT_EQ(rig_peek(p.m, sA277), 2);
    // The frame that reads the key only starts the walk, so all 0x20 steps are still to come: 0x28
    // + 0x20 = 0x48, the second file.
    p.run(0x20);
    EXPECT_EQ(rig_peek(p.m, sA277), 1);
    EXPECT_EQ(rig_peek(p.m, hFFC2), 0x48);
    p.run(1, 0x80, 0x80); // Down: into file 1
    EXPECT_EQ(rig_peek(p.m, sA277), 5);
    // One frame short of the 0x40 of sinking the state must still be 0x1A, which pins the load to
    // the very last frame.
    p.run(0x3F);
    EXPECT_EQ(rig_peek(p.m, hFF9B), 0x1A);
    p.run(1);
    EXPECT_EQ(rig_peek(p.m, hFF9B), 0x15);
    EXPECT_EQ(rig_peek(p.m, sA2A3), 1);
    EXPECT_EQ(rig_peek(p.m, sA840), record_byte(1, 0));
    EXPECT_EQ(rig_peek(p.m, sA2C5), 0x00);
    gb_context_destroy(p.m);
}

TEST(FileSelectPlay, JumpAtTheSwitchPlace)
{
    RigCart cart = select_cart();
    Play p{set_up_screen(cart)};
    p.drop_in();
    // Three walks of 0x20 pixels lead from 0x28 past the other two files to 0x88, the only place
    // where A starts the jump.
    for (int walk = 0; walk < 3; walk++) {
        p.run(1, 0x10, 0x10);
        p.run(0x20);
    }
    ASSERT_EQ(rig_peek(p.m, hFFC2), 0x88);
    ASSERT_EQ(rig_peek(p.m, sA277), 1);
    std::vector<u8> ys;
    p.run(1, 0x01, 0x01); // A: the jump starts on the next frame
    // Plays all 0x37 frames of the jump, 12 rising, 32 hanging and 11 falling, and records Y after
    // each one.
    for (int i = 0; i < 0x37; i++) {
        p.run(1);
        ys.push_back(rig_peek(p.m, hFFC0));
        if (i == 11) {
            EXPECT_EQ(rig_peek(p.m, sA2C6), 0xFF) << "erase mode on the 12th frame";
            EXPECT_EQ(rig_peek(p.m, sA460), 0x08);
        }
    }
    // Index 11 is the last rising frame and 43 the last hanging one. Ten falling frames then give
    // 0x64 + 20 = 0x78, and the eleventh lands on 0x7C, where two more pixels would only have
    // given 0x7A.
    EXPECT_EQ(ys[11], 0x64);
    EXPECT_EQ(ys[11 + 32], 0x64);
    EXPECT_EQ(ys[11 + 32 + 10], 0x78);
    EXPECT_EQ(ys[11 + 32 + 11], 0x7C);
    EXPECT_EQ(rig_peek(p.m, sA277), 1);
    gb_context_destroy(p.m);
}

} // namespace
