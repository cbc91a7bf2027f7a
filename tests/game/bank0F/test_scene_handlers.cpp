// One frame of each scene handler of sub-modes 1 to 12 and of the falling object: what the
// frame counter's dividers let happen, the tables the handlers read (placed here), the block runs
// with their sounds, the random steps (the divider set by the test), the colour hooks of the
// falling object and of the flashes with the places they come back to, and the drawing of
// the records and blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene_fixture.h"

using namespace scene;

namespace {

using Draws = std::vector<std::pair<u8, u8>>;

// One row of a handler's frame test. Every row is held to its `calls` and `draws` exactly, so
// leaving either empty states that none of the markers was called, or that no blocks were drawn,
// and does not switch the check off.
struct FrameCase {
    const char* name;
    std::vector<RigVal> set;
    std::vector<RigVal> expect;
    std::vector<u16> calls; // among the markers of the run
    // With the default empty list a row fails if the handler draws the blocks at all. Each entry
    // holds both list records at the moment of the drawing, so a step stored after the drawing
    // would show up here even though the final memory is right.
    Draws draws = {};       // list records 0 and 1 at each drawing of the blocks
    // Given as the divider's visible byte, 0 to 0xFF. Minus one keeps whatever scene_machine left,
    // which suits rows whose frame takes no random step.
    int div = -1;           // the divider at the call, when the case needs it
    // Runs after the fixed checks, for results that a list of single values cannot express, such
    // as one of two allowed bytes, or two bytes that must belong together.
    std::function<void(GBContext*)> check = nullptr;
};

// Turns the short rows into RigCase rows for one entry point. `base` holds the quiet values shared
// by the whole test, and `markers` names the routines whose calls are compared. Calls to a routine
// outside `markers` are not noticed, so a test that cares about a routine being left alone has to
// list it there.
void run_frames(RigCart cart, u16 entry, const std::vector<RigVal>& base, const std::vector<u16>& markers,
                const std::vector<FrameCase>& cases)
{
    log_block_draws(&cart);
    std::vector<RigCase> rows;
    for (const FrameCase& c : cases) {
        // The row's own values go behind the base ones because many rows name an address that the
        // base has already set. The later value has to win: with the base frame 0x01 and a row's
        // 0x08, the handler must see 0x08.
        std::vector<RigVal> set = base;
        set.insert(set.end(), c.set.begin(), c.set.end());
        // The callbacks run inside rig_run_cases, when this pass of the loop is over. They
        // therefore capture copies of these locals; references to them would dangle by then.
        const int div = c.div;
        const Draws draws = c.draws;
        const std::vector<u16> calls = c.calls;
        const auto more = c.check;
        rows.push_back({c.name, entry, set, c.expect, 0,
                        [div](GBContext* m) {
                            scene_machine(m);
                            // Done after scene_machine so that the row's value is the last one
                            // written. The visible divider is the high byte of the 16-bit counter,
                            // so 0x4A becomes 0x4A00 with the low byte at its start. The counter
                            // keeps running during the call, and a late read can find the next
                            // value; rows that use it allow for that.
                            if (div >= 0)
                                m->div_counter = (u16)(div << 8);
                        },
                        [=](GBContext* m) {
                            // The list is compared in call order and with repeats, whatever the
                            // order inside `markers`. A handler that draws the records before the
                            // blocks fails a row that expects the blocks first.
                            EXPECT_EQ(map::calls_among(m, markers), calls);
                            EXPECT_EQ(block_draws(m), draws);
                            if (more)
                                more(m);
                        }});
    }
    rig_run_cases(cart, rows);
}

// Path byte: bits 0-2 the vertical step (bit 3 up), bits 4-6 the horizontal step (bit 7 left).
// Step 3 (0x5E) goes up and right, step 0x11 (0xF4) down and left.
u8 path_byte(int s) { return (u8)(s * 0x1D + 0x07); }
// The expected Y after a path step, worked out apart from the handler. Byte 0x5E has bit 3 set and
// 6 in its low bits, so Y 0x60 becomes 0x5A; byte 0xF4 has bit 3 clear and 4 below it, so 0x60
// becomes 0x64. The cast wraps the result to a byte.
u8 step_y(u8 y, u8 p) { return (u8)(p & 0x08 ? y - (p & 7) : y + (p & 7)); }
// The same for X, from the high half of the byte. 0x5E has bit 7 clear and a distance of 5, so X
// 0x50 becomes 0x55; 0xF4 has bit 7 set and a distance of 7, so it becomes 0x49.
u8 step_x(u8 x, u8 p) { return (u8)(p & 0x80 ? x - ((p >> 4) & 7) : x + ((p >> 4) & 7)); }

// The game cart with known contents at the places where the handlers of sub-modes 1 and 2 look up
// their path and pictures. The expected values in those tests are read straight off these
// fillings, so changing a formula here means changing the rows too.
RigCart tables_cart()
{
    RigCart cart = rig_game_cart();
    // A closed path of 80 steps, 0 to 0x4F. The factor 0x1D in path_byte is odd, so no two of the
    // 80 bytes are equal, and a handler reading a neighbouring step leaves a different last path
    // byte behind.
    std::vector<u8> path(80);
    for (int s = 0; s < 80; s++)
        path[s] = path_byte(s);
    rig_table(&cart, 0x0F, kPath, path);
    // The high digit tells the table and the low digit the entry: 0x23 can only be entry 3 of the
    // turns and 0x32 only entry 2 of the bobs. A handler that reads the wrong table or the wrong
    // index is thus recognised from the one byte it stores.
    std::vector<u8> groups(10), turns(8), bobs(4);
    for (int i = 0; i < 10; i++)
        groups[i] = (u8)(0x10 + i);
    for (int i = 0; i < 8; i++)
        turns[i] = (u8)(0x20 + i);
    for (int i = 0; i < 4; i++)
        bobs[i] = (u8)(0x30 + i);
    rig_table(&cart, 0x0F, 0x5A16, groups);
    rig_table(&cart, 0x0F, 0x5A21, turns);
    rig_table(&cart, 0x0F, 0x5A29, bobs);
    return cart;
}

// ---- sub-mode 1 ---------------------------------------------------------------------------------

TEST(SceneHandlers, SubModeOneFiguresAndPath)
{
    // The handler advances the counter sA699 itself, so the base 0x17 is 0x18 by the time the
    // pictures are picked. sA697 is even here, which holds the path still; the path rows make it
    // odd. 0x99 is no picture that these rows expect, so it shows whether record 2's picture was
    // written.
    const std::vector<RigVal> base = {{sA699, 0x17}, {sA69A, 0x01}, {sA697, 0x02}, {sA6A2, 0x15}, {sA6A5, 0x00},
                                      {sA6B9, 0x40}, {sA6BB, 0x50}, {sA6BC, 0x60}, {sA851, 0x00}, {sA7BA, 0x00},
                                      {sA840, 0x2C}, {sA6BD, 0x99}};
    // p11 is 0xF4, a step down and left, and p0 is 0x07, a step straight down by 7. After p11 bit
    // 7 of the last path byte is set, so record 2 takes the left picture 0x28 and not 0x2B.
    const u8 p11 = path_byte(0x11), p0 = path_byte(0);
    // The step index is raised before the byte is read: 0x10 moves by step 0x11. From 0x4F it
    // would reach 0x50, one past the table, so it restarts at 0 and moves by step 0. An index
    // already beyond the end, 0x60, also falls back to 0, so the end test cannot be a plain
    // comparison with 0x50.
    run_frames(tables_cart(), kSceneHandler[1], base, {kDrawRecords, kDrawBlocks},
               {
                   // Counter 0x18: record 0 from entry 3, record 1 from entry 2; record 2's group 2,
                   // its second picture (the last step did not go left).
                   {"pictures", {}, {{sA699, 0x18}, {sA6B7, 0x23}, {sA6BA, 0x32}, {sA6BD, 0x12 + 0x16 + 3}, {sA6B9, 0x40}},
                    {kDrawRecords}},
                   // Counter 0x78: record 0 from entry 7 (bits 3-5 of the counter), record 1 from entry 2.
                   {"pictures, the last entry", {{sA699, 0x77}}, {{sA699, 0x78}, {sA6B7, 0x27}, {sA6BA, 0x32}},
                    {kDrawRecords}},
                   {"bob down", {{sA69A, 0x08}}, {{sA6B9, 0x41}}, {kDrawRecords}},
                   {"bob up", {{sA69A, 0x28}}, {{sA6B9, 0x3F}}, {kDrawRecords}},
                   {"no bob on a fourth frame", {{sA69A, 0x0C}}, {{sA6B9, 0x40}}, {kDrawRecords}},
                   {"facing left", {{sA6A5, 0x80}}, {{sA6BD, 0x12 + 0x16}}, {kDrawRecords}},
                   {"hidden for good", {{sA851, 0x80}}, {{sA6BD, 0xFF}}, {kDrawRecords}},
                   {"a path step", {{sA697, 0x03}, {sA6A2, 0x10}},
                    {{sA6A2, 0x11}, {sA6A5, p11}, {sA6BC, step_y(0x60, p11)}, {sA6BB, step_x(0x50, p11)},
                     {sA6BD, (u16)(0x12 + 0x16 + (p11 & 0x80 ? 0 : 3))}},
                    {kDrawRecords}},
                   {"a path step upwards", {{sA697, 0x03}, {sA6A2, 0x02}},
                    {{sA6A2, 0x03}, {sA6BC, step_y(0x60, path_byte(3))}, {sA6BB, step_x(0x50, path_byte(3))}},
                    {kDrawRecords}},
                   {"the path closes", {{sA697, 0x01}, {sA6A2, 0x4F}},
                    {{sA6A2, 0x00}, {sA6A5, p0}, {sA6BC, step_y(0x60, p0)}, {sA6BB, step_x(0x50, p0)}}, {kDrawRecords}},
                   {"past the end", {{sA697, 0x01}, {sA6A2, 0x60}}, {{sA6A2, 0x00}}, {kDrawRecords}},
               });
}

TEST(SceneHandlers, SubModeOneBlockRuns)
{
    // Everything a block step needs is in place: an eighth frame (0x08), the run armed (sA7BA), a
    // position that has a run (0x2C) and both progress bits clear. Most rows take away just one of
    // these and expect the records to stand still. sA697 is even so that no path step mixes in.
    const std::vector<RigVal> base = {{sA69A, 0x08}, {sA697, 0x02}, {sA7BA, 0xFF}, {sA840, 0x2C}, {sA86E, 0x00},
                                      {sA86F, 0x00}, {sA7D2, 0x20}, {sA7D5, 0x28}, {sA460, 0x00}, {sA851, 0x00}};
    // A block step is drawn before the sprite records, and the comparison keeps that order. On
    // frames without a step the records are still drawn, which is why the quiet rows expect
    // kDrawRecords alone.
    const std::vector<u16> draw = {kDrawBlocks, kDrawRecords};
    // The position picks the list record: 0x2C steps record 0 up to 0x26, 0x2F steps record 1 up
    // to 0x2E. The step that would reach the limit stores 0xFF instead, so 0x26 goes to 0xFF with
    // the sound 0x15, where an ordinary step gives 0x06. A record found at 0x27 or 0xFF is left
    // alone, so the end sound is not repeated.
    run_frames(tables_cart(), kSceneHandler[1], base, {kDrawRecords, kDrawBlocks},
               {
                   {"a step of record 0", {}, {{sA7D2, 0x21}, {sA460, 0x06}}, draw, {{0x21, 0x28}}},
                   {"its last step", {{sA7D2, 0x26}}, {{sA7D2, 0xFF}, {sA460, 0x15}}, draw, {{0xFF, 0x28}}},
                   {"ended", {{sA7D2, 0xFF}}, {{sA7D2, 0xFF}, {sA460, 0x00}}, {kDrawRecords}},
                   {"at its limit", {{sA7D2, 0x27}}, {{sA7D2, 0x27}, {sA460, 0x00}}, {kDrawRecords}},
                   {"stopped by its progress bit", {{sA86E, 0x80}}, {{sA7D2, 0x20}}, {kDrawRecords}},
                   {"not armed", {{sA7BA, 0x00}}, {{sA7D2, 0x20}}, {kDrawRecords}},
                   {"not an eighth frame", {{sA69A, 0x09}}, {{sA7D2, 0x20}}, {kDrawRecords}},
                   {"a step of record 1", {{sA840, 0x2F}}, {{sA7D2, 0x20}, {sA7D5, 0x29}, {sA460, 0x06}}, draw,
                    {{0x20, 0x29}}},
                   {"its last step", {{sA840, 0x2F}, {sA7D5, 0x2E}}, {{sA7D5, 0xFF}, {sA460, 0x15}}, draw, {{0x20, 0xFF}}},
                   {"record 1 stopped", {{sA840, 0x2F}, {sA86F, 0x80}}, {{sA7D5, 0x28}}, {kDrawRecords}},
                   {"another position", {{sA840, 0x30}}, {{sA7D2, 0x20}, {sA7D5, 0x28}}, {kDrawRecords}},
               });
}

// ---- sub-mode 2, its record-9 step, the progress loop and sub-mode 3 --------------------------

TEST(SceneHandlers, SubModeTwo)
{
    // sA784 counts frames up to ten between the steps of record 2, and sA783 is the step it has
    // reached. The progress bytes from sA849 to sA84D alternate between set and clear, so the five
    // pictures from sA6C3 on, three bytes apart, must come out as 0x0E, 0xFF, 0x0E, 0xFF, 0xFF; a
    // loop that is off by one would shift the pattern.
    const std::vector<RigVal> base = {{sA784, 0x05}, {sA783, 0x03}, {sA6BB, 0x50}, {sA6BC, 0x60}, {sA6BD, 0x99},
                                      {sA697, 0x04}, {sA6B0, 0x20}, {sA6B8, 0x70}, {sA6B9, 0x80}, {sA6A5, 0x33},
                                      {sA696, 0x30}, {sA84D, 0x00}, {sA69A, 0x01}, {sA6D2, 0x60}, {sA7BA, 0x00},
                                      {sA849, 0x80}, {sA84A, 0x00}, {sA84B, 0x80}, {sA84C, 0x00}, {sA460, 0x00}};
    // Step 0x21 is the byte 0xC4: down 4 and left 4, so record 1 goes from X 0x70, Y 0x80 to 0x6C,
    // 0x84.
    const u8 p21 = path_byte(0x21);
    // The divider is raised and then checked: 0x08 becomes 0x09 and waits, 0x09 restarts at 0 and
    // steps, and so does 0x0C, so a value past ten cannot lock the figure. Record 9 climbs on
    // every sixteenth frame, 0x20 or 0x30 but not 0x18, up to 0x6D. When its last step and a block
    // step share a frame, the block step writes the sound later, and 0x06 replaces 0x15.
    run_frames(tables_cart(), kSceneHandler[2], base, {kDrawRecords, kDrawBlocks},
               {
                   {"between steps of record 2: the ninth frame", {{sA784, 0x08}},
                    {{sA784, 0x09}, {sA783, 0x03}, {sA6BD, 0x99}, {sA6BA, 0x04}, {sA6B7, 0x03}, {sA6C3, 0x0E},
                     {sA6C6, 0xFF}, {sA6C9, 0x0E}, {sA6CC, 0xFF}, {sA6CF, 0xFF}},
                    {kDrawRecords}},
                   {"a step up and right", {{sA784, 0x09}}, {{sA784, 0x00}, {sA783, 0x04}, {sA6BD, 0x57},
                                                            {sA6BB, 0x51}, {sA6BC, 0x5F}},
                    {kDrawRecords}},
                   {"a step down and left", {{sA784, 0x09}, {sA783, 0x12}},
                    {{sA783, 0x13}, {sA6BD, 0x57 + 3 + 4}, {sA6BB, 0x4F}, {sA6BC, 0x61}}, {kDrawRecords}},
                   {"a divider past ten", {{sA784, 0x0C}}, {{sA784, 0x00}, {sA783, 0x04}}, {kDrawRecords}},
                   {"record 1's other picture", {{sA697, 0x02}}, {{sA6BA, 0x05}}, {kDrawRecords}},
                   // Record 1 follows the path; the last path byte is not kept here.
                   {"record 1's path step", {{sA697, 0x05}},
                    {{sA6B0, 0x21}, {sA6B9, step_y(0x80, p21)}, {sA6B8, step_x(0x70, p21)}, {sA6A5, 0x33}}, {kDrawRecords}},
                   {"its path closes", {{sA697, 0x05}, {sA6B0, 0x4F}}, {{sA6B0, 0x00}}, {kDrawRecords}},
                   {"a step upwards", {{sA697, 0x05}, {sA6B0, 0x02}},
                    {{sA6B0, 0x03}, {sA6B9, step_y(0x80, path_byte(3))}, {sA6B8, step_x(0x70, path_byte(3))}},
                    {kDrawRecords}},
                   {"record 0 gone", {{sA84D, 0x80}}, {{sA6B7, 0xFF}, {sA6CF, 0x0E}}, {kDrawRecords}},
                   {"record 9 climbs on a sixteenth frame", {{sA69A, 0x30}}, {{sA6D2, 0x61}, {sA460, 0x06}}, {kDrawRecords}},
                   {"record 9's last step", {{sA69A, 0x20}, {sA6D2, 0x6C}}, {{sA6D2, 0x6D}, {sA460, 0x15}}, {kDrawRecords}},
                   {"record 9 at the top", {{sA69A, 0x20}, {sA6D2, 0x6D}}, {{sA6D2, 0x6D}, {sA460, 0x00}}, {kDrawRecords}},
                   {"record 9 between steps", {{sA69A, 0x18}}, {{sA6D2, 0x60}}, {kDrawRecords}},
                   // Both steps in one frame: the block step's sound is the one left.
                   {"record 9 and a block step", {{sA69A, 0x20}, {sA6D2, 0x6C}, {sA7BA, 0xFF}, {sA7D2, 0x12}, {sA7D5, 0x77}},
                    {{sA6D2, 0x6D}, {sA7D2, 0x13}, {sA460, 0x06}}, {kDrawBlocks, kDrawRecords}, {{0x13, 0x77}}},
               });
}

// This handler consists of the block run only: even the rows that step expect no drawing of the
// records, and an unarmed run expects no marked call at all.
TEST(SceneHandlers, SubModeThreeBlockRunAlone)
{
    const std::vector<RigVal> base = {{sA69A, 0x08}, {sA7BA, 0xFF}, {sA7D2, 0x10}, {sA7D5, 0x44}, {sA460, 0x00}};
    // The run goes up to 0x1E; the next step would reach the limit 0x1F and stores 0xFF with the
    // end sound. Frame 0x14 is a multiple of four but not of eight and must do nothing.
    run_frames(rig_game_cart(), kSceneHandler[3], base, {kDrawRecords, kDrawBlocks},
               {
                   {"a step", {}, {{sA7D2, 0x11}, {sA460, 0x06}}, {kDrawBlocks}, {{0x11, 0x44}}},
                   {"the last step", {{sA7D2, 0x1E}}, {{sA7D2, 0xFF}, {sA460, 0x15}}, {kDrawBlocks}, {{0xFF, 0x44}}},
                   {"ended", {{sA7D2, 0xFF}}, {{sA7D2, 0xFF}, {sA460, 0x00}}, {}},
                   {"at the limit", {{sA7D2, 0x1F}}, {{sA7D2, 0x1F}}, {}},
                   {"not armed: nothing at all", {{sA7BA, 0x00}}, {{sA7D2, 0x10}}, {}},
                   {"not an eighth frame", {{sA69A, 0x14}}, {{sA7D2, 0x10}}, {}},
               });
}

// Calls the loop directly, with its arguments in registers. Only bit 7 of a progress byte counts:
// 0x80 and 0xC0 give picture 0x0E, 0x7F gives 0xFF. The bytes between the pictures and the fourth
// slot, 0xC409, must stay as they were. B is counted down before it is tested, so 0 means 256
// rounds: the last one reads 0xC2FF and writes 0xC6FD. sA7BA is 0 because the routine runs on into
// the block run.
TEST(SceneHandlers, ProgressLoopCountsBytesAndZeroMeansAFullRound)
{
    // B progress bytes from HL into every third byte from DE; then the (unarmed) block run.
    run_frames(rig_game_cart(), kFlagsToPictures, {{sA7BA, 0x00}}, {kDrawRecords, kDrawBlocks},
               {
                   {"three", {{RIG_HL, 0xC200}, {RIG_DE, 0xC400}, {RIG_B, 3}, {0xC200, 0x80}, {0xC201, 0x7F},
                              {0xC202, 0xC0}, {0xC409, 0x55}},
                    {{0xC400, 0x0E}, {0xC403, 0xFF}, {0xC406, 0x0E}, {0xC409, 0x55}, {0xC401, 0x00}}, {}, {},
                    -1, nullptr},
                   {"zero: 256", {{RIG_HL, 0xC200}, {RIG_DE, 0xC400}, {RIG_B, 0}, {0xC2FF, 0x80}, {0xC280, 0x00}},
                    {{0xC400 + 3 * 255, 0x0E}, {0xC400 + 3 * 128, 0xFF}}, {}, {}, -1, nullptr},
               });
}

// ---- sub-mode 4 and the falling object ----------------------------------------------------------

RigCart sub_mode_four_cart()
{
    // Five picture tables of four entries, lying one after another. The entry number sits in the
    // low two bits of each value, so 0x6A is entry 2 of the third table, and a row can tell both
    // the figure's table and its phase from one byte.
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0F, 0x5D58, {0x60, 0x61, 0x62, 0x63});
    rig_table(&cart, 0x0F, 0x5D5C, {0x64, 0x65, 0x66, 0x67});
    rig_table(&cart, 0x0F, 0x5D60, {0x68, 0x69, 0x6A, 0x6B});
    rig_table(&cart, 0x0F, 0x5D64, {0x6C, 0x6D, 0x6E, 0x6F});
    rig_table(&cart, 0x0F, 0x5D68, {0x70, 0x71, 0x72, 0x73});
    // Sixteen places as X and Y pairs. The pair at offset k holds 0x80 + k and 0xA0 + k, so the
    // offset can be worked back from the X that was stored, and a Y taken from another pair does
    // not fit it.
    std::vector<u8> places;
    for (int k = 0; k < 32; k += 2)
        places.insert(places.end(), {(u8)(0x80 + k), (u8)(0xA0 + k)});
    rig_table(&cart, 0x0F, 0x5D6C, places);
    return cart;
}

// Quiet values: no flash running, the falling object idle, record 9 at its top.
const std::vector<RigVal> kFourBase = {{sA69A, 0x01}, {sA7BD, 0x02}, {sA6B7, 0x99}, {sA6C7, 0x40}, {sA6C8, 0x50},
                                       {sA6C9, 0x99}, {sA6B8, 0x11}, {sA6B9, 0x12}, {sA6BA, 0x99}, {sA6BB, 0x21},
                                       {sA6BC, 0x22}, {sA6BD, 0x99}, {sA6BE, 0x31}, {sA6BF, 0x32}, {sA6C0, 0x99},
                                       {sA7BB, 0x00}, {sA6D2, 0x7B}, {sA460, 0x00}, {sA7B7, 0x00}, {hFF97, 0x00}};

// Covers the parts that run beside the phases: the countdown sA7BD of record 0's flash and the
// drift of record 6. The base leaves a flash half done, at 2, so that rows about other things do
// not start one by chance.
TEST(SceneHandlers, SubModeFourFlashAndDrift)
{
    const std::vector<u16> markers = {kDrawRecords, kDrawBlocks};
    // The expected flash pictures agree with the countdown less one, taken in two bits: 4 gives
    // 0x63, 1 gives 0x60, and 0 gives 0x63 again. Record 6 goes down on fourth frames only; from Y
    // 0xFF it wraps to 0 and takes its new X from the divider. 0x4B is allowed besides 0x4A
    // because the divider may tick between being set and being read.
    run_frames(sub_mode_four_cart(), kSceneHandler[4], kFourBase, markers,
               {
                   // Frame 1, phase 0: record 6 drifts left with its picture; nothing else.
                   {"an odd frame", {}, {{sA6C9, 0x64}, {sA6C7, 0x3F}, {sA6C8, 0x50}, {sA7BD, 0x02}, {sA6B7, 0x99},
                                         {sA6BA, 0x99}},
                    {kDrawRecords}},
                   {"a flash step", {{sA69A, 0x04}}, {{sA7BD, 0x01}, {sA6B7, 0x60}, {sA6C8, 0x51}}, {kDrawRecords}},
                   {"record 6 does not step on frame 2", {{sA69A, 0x02}}, {{sA6C8, 0x50}}, {kDrawRecords}},
                   {"the flash ends on its first picture", {{sA69A, 0x04}, {sA7BD, 0x01}}, {{sA7BD, 0x00}, {sA6B7, 0x63}},
                    {kDrawRecords}},
                   // At rest, chance (the divider at 0 and the byte at 8) starts a flash.
                   {"chance starts a flash", {{sA69A, 0x04}, {sA7BD, 0x00}, {sA7B7, 0x08}},
                    {{sA7B7, 0x08}, {sA7BD, 0x04}, {sA6B7, 0x63}}, {kDrawRecords}, {}, 0x00},
                   {"chance says no", {{sA69A, 0x04}, {sA7BD, 0x00}, {sA7B7, 0x07}, {hFF97, 0x02}},
                    {{sA7B7, 0x09}, {sA7BD, 0x00}, {sA6B7, 0x99}}, {kDrawRecords}, {}, 0x00},
                   {"record 6 wraps to the top at a place of chance", {{sA69A, 0x0C}, {sA6C8, 0xFF}},
                    {{sA6C8, 0x00}, {sA6C9, 0x65}}, {kDrawRecords}, {}, 0x4A,
                    [](GBContext* m) { EXPECT_TRUE(rig_peek(m, sA6C7) == 0x4A || rig_peek(m, sA6C7) == 0x4B); }},
               });
}

TEST(SceneHandlers, SubModeFourPhasesMoveOneFigureEach)
{
    // The divider from 0x4A: the places' index (divider AND 0x1E) is 0x0A or, read later in the
    // frame, 0x0C; X and Y come from one place.
    const std::vector<u16> markers = {kDrawRecords};
    // Builds the check for a figure placed by chance. It works the offset back from X and then
    // demands the Y of the same pair, which fails if X and Y were looked up with two different
    // readings of the divider. Both 0x4A and 0x4B give offset 0x0A; 0x0C appears from 0x4C on.
    auto placed = [](u16 x_at) {
        return [x_at](GBContext* m) {
            const u8 k = (u8)(rig_peek(m, x_at) - 0x80);
            EXPECT_TRUE(k == 0x0A || k == 0x0C) << (int)k;
            EXPECT_EQ(rig_peek(m, (u16)(x_at + 1)), 0xA0 + k);
        };
    };
    // Builds the row for one phase. All three figures change picture together, but only the one
    // whose X address is `moved` may change place; 0 stands for the phase in which nobody moves.
    auto phase = [&](u8 frame, int p, u16 moved) {
        std::vector<RigVal> v = {{sA6BA, (u16)(0x68 + p)}, {sA6BD, (u16)(0x6C + p)}, {sA6C0, (u16)(0x70 + p)}};
        // The figures that stay must keep their base places. The moved figure's X and its
        // neighbour Y are left out because their values depend on the divider; `placed` checks
        // them instead.
        for (const RigVal& r : {RigVal{sA6B8, 0x11}, RigVal{sA6B9, 0x12}, RigVal{sA6BB, 0x21}, RigVal{sA6BC, 0x22},
                                RigVal{sA6BE, 0x31}, RigVal{sA6BF, 0x32}})
            if (r.at != moved && r.at != (u32)moved + 1)
                v.push_back(r);
        // The std::function is spelled out because a bare lambda and nullptr have no common type
        // for the two arms of the conditional.
        return FrameCase{"", {{sA69A, frame}}, v, {kDrawRecords}, {}, 0x4A,
                         moved ? std::function<void(GBContext*)>(placed(moved)) : nullptr};
    };
    // Bits 3 and 4 of the frame give the phase: 0x00, 0x08, 0x10 and 0x18 are phases 0 to 3,
    // moving records 1, 2, 3 and none. Record 9 climbs here on every eighth frame, and its last
    // step to 0x7B keeps the ordinary sound 0x06, unlike the climb in sub-mode 2. Frame 0x1C is
    // also in phase 3 but is no eighth frame, so the pictures stay 0x99.
    run_frames(sub_mode_four_cart(), kSceneHandler[4], kFourBase, markers,
               {
                   phase(0x00, 0, sA6B8),
                   phase(0x08, 1, sA6BB),
                   phase(0x10, 2, sA6BE),
                   phase(0x18, 3, 0),
                   {"record 9 climbs on an eighth frame", {{sA69A, 0x18}, {sA6D2, 0x70}}, {{sA6D2, 0x71}, {sA460, 0x06}},
                    {kDrawRecords}, {}, 0x4A},
                   {"and stops at 0x7B without the end sound", {{sA69A, 0x18}, {sA6D2, 0x7A}},
                    {{sA6D2, 0x7B}, {sA460, 0x06}}, {kDrawRecords}, {}, 0x4A},
                   {"at the top", {{sA69A, 0x18}}, {{sA6D2, 0x7B}, {sA460, 0x00}}, {kDrawRecords}, {}, 0x4A},
                   {"not an eighth frame", {{sA69A, 0x1C}, {sA6D2, 0x70}}, {{sA6D2, 0x70}, {sA6BA, 0x99}}, {kDrawRecords},
                    {}, 0x4A},
               });
}

// Drives the object's routine on its own, phase by phase. sA7BB is the phase and sA7BC the
// countdown that ends it: 1 rises, 2 falls, 3 is the aftermath of the impact, and 0 keeps the
// object and its trail hidden.
TEST(SceneHandlers, FallingObjectPhases)
{
    const std::vector<RigVal> base = {{sA69A, 0x05}, {sA7BB, 0x01}, {sA7BC, 0x05}, {sA6CA, 0x40}, {sA6CB, 0x50},
                                      {sA6CC, 0x99}, {sA6CD, 0x11}, {sA6CE, 0x12}, {sA6CF, 0x99}, {sA2B0, 0x33},
                                      {sA2B1, 0x33}, {sA460, 0x00}, {sA7D2, 0x10}, {sA7D5, 0x20}};
    const std::vector<u16> markers = {kDrawBlocks, kImpactHook};
    // The hook lies in another bank, and the impact row wants both its call logged after the
    // drawing of the blocks and bank 0x0F mapped again afterwards.
    rig_watch(kImpactHook); // translated in bank 0x24
    // Rising moves by 3 on odd frames and falling by 2 on even ones too. Places at a change of
    // phase are fixed, not computed: the impact starts from 0x40/0x50 and still ends at 0x9C/0x24.
    // On a shaking frame sA2B0 is the complement of sA2B1: 4 goes with 0xFB, and 0 with 0xFF on
    // the last one. The end sound comes only if the countdown runs out on such a frame. A phase of
    // 0x7F acts as 3 but is not rewritten.
    run_frames(rig_game_cart(), kFallingObject, base, markers,
               {
                   {"idle: hidden", {{sA7BB, 0x00}}, {{sA6CC, 0xFF}, {sA6CF, 0xFF}, {sA6CA, 0x40}}, {}},
                   {"rising waits for odd frames", {{sA69A, 0x04}}, {{sA6CA, 0x40}, {sA7BC, 0x05}, {sA6CC, 0x99}}, {}},
                   // The trail's picture by bits 2-3 of the frame: 0x19 gives 2.
                   {"rising", {{sA69A, 0x19}}, {{sA6CC, 0x6F}, {sA6CF, 0x73}, {sA6CA, 0x43}, {sA6CD, 0x43}, {sA6CB, 0x4D},
                                   {sA6CE, 0x4D}, {sA7BC, 0x04}, {sA7BB, 0x01}},
                    {}},
                   {"risen", {{sA7BC, 0x01}, {sA69A, 0x0D}},
                    {{sA7BB, 0x02}, {sA6CA, 0xA8}, {sA6CB, 0x0E}, {sA6CF, 0xFF}, {sA7BC, 0x0A}, {sA6CD, 0x43}}, {}},
                   {"rising from a countdown of 0 lasts 256 steps", {{sA7BC, 0x00}}, {{sA7BC, 0xFF}, {sA7BB, 0x01}}, {}},
                   {"falling", {{sA7BB, 0x02}, {sA69A, 0x04}},
                    {{sA6CA, 0x3E}, {sA6CB, 0x52}, {sA6CC, 0x6F}, {sA7BC, 0x04}, {sA7BB, 0x02}}, {}},
                   // The impact: resting place, the damaged blocks drawn, the colour hook's countdown
                   // and sound, back to the caller.
                   {"impact", {{sA7BB, 0x02}, {sA7BC, 0x01}},
                    {{sA7BB, 0x03}, {sA6CA, 0x9C}, {sA6CB, 0x24}, {sA6CC, 0x70}, {sA6CF, 0xFF}, {sA7D2, 0x38},
                     {sA7D5, 0x34}, {sA7BC, 0x14}, {sA460, 0x18}, {RIG_ROM_BANK, 0x0F}},
                    {kDrawBlocks, kImpactHook}, {{0x38, 0x34}}},
                   {"after the impact, no countdown: still", {{sA7BB, 0x03}, {sA7BC, 0x00}, {sA69A, 0x02}},
                    {{sA6CA, 0x8C}, {sA6CB, 0x24}, {sA6CC, 0xFF}, {sA6CF, 0xFF}, {sA2B0, 0x00}, {sA2B1, 0x00},
                     {sA460, 0x00}},
                    {}},
                   {"shaking", {{sA7BB, 0x03}, {sA7BC, 0x0A}, {sA69A, 0x02}},
                    {{sA7BC, 0x09}, {sA2B1, 0x04}, {sA2B0, 0xFB}, {sA460, 0x00}}, {}},
                   {"a frame without the shake", {{sA7BB, 0x03}, {sA7BC, 0x0A}, {sA69A, 0x04}},
                    {{sA7BC, 0x09}, {sA2B1, 0x00}, {sA2B0, 0x00}}, {}},
                   {"the shake's end", {{sA7BB, 0x03}, {sA7BC, 0x01}, {sA69A, 0x02}},
                    {{sA7BC, 0x00}, {sA2B1, 0x00}, {sA2B0, 0xFF}, {sA460, 0x15}}, {}},
                   {"the end on a still frame: no sound", {{sA7BB, 0x03}, {sA7BC, 0x01}, {sA69A, 0x01}},
                    {{sA7BC, 0x00}, {sA2B1, 0x00}, {sA2B0, 0x00}, {sA460, 0x00}}, {}},
                   {"phases above 3 as 3", {{sA7BB, 0x7F}, {sA7BC, 0x0A}, {sA69A, 0x02}},
                    {{sA7BC, 0x09}, {sA2B1, 0x04}, {sA6CA, 0x8C}, {sA7BB, 0x7F}}, {}},
               });
    map::reset_hooks();
}

TEST(SceneHandlers, ImpactFrameReturnsIntoSubModeFour)
{
    // The hook comes back with the handler's return point on top: the records are drawn and the
    // record-9 step runs as on any frame.
    RigCart cart = sub_mode_four_cart();
    std::vector<RigVal> set = kFourBase;
    // One step before the impact, on frame 0x09. That is no eighth frame, so record 9 must still
    // stand at 0x70 and cannot replace the impact's sound 0x18 with its own.
    set.insert(set.end(), {{sA7BB, 0x02}, {sA7BC, 0x01}, {sA69A, 0x09}, {sA6D2, 0x70}});
    rig_watch(kImpactHook); // translated in bank 0x24
    // kDrawRecords as the last call is the proof of the return: it belongs to the handler, behind
    // its call of the falling object. A hook that came back one level too high would skip it.
    run_frames(cart, kSceneHandler[4], set, {kDrawBlocks, kImpactHook, kDrawRecords},
               {{"impact", {}, {{sA7BB, 0x03}, {sA7BC, 0x14}, {sA460, 0x18}, {sA6D2, 0x70}},
                 {kDrawBlocks, kImpactHook, kDrawRecords}, {{0x38, 0x34}}}});
    map::reset_hooks();
}

// ---- sub-modes 5, 8 and 9 to 12 -----------------------------------------------------------------

TEST(SceneHandlers, SubModeFive)
{
    // sA6A7 is the flyer's X and sA6A8 its direction, 0 for left. Record 10 starts two steps
    // before its end, and the 0x99 and 0x77 in the list records show which of them a flicker
    // touches.
    const std::vector<RigVal> base = {{sA69A, 0x01}, {sA86D, 0x00}, {sA6A7, 0x50}, {sA6A8, 0x00}, {sA6D1, 0x99},
                                      {sA6D5, 0x7F}, {sA460, 0x00}, {sA7B7, 0x00}, {hFF97, 0x00}, {sA7D2, 0x99},
                                      {sA7D5, 0x77}};
    const std::vector<u16> markers = {kDrawBlocks, kDrawRecords};
    // C is the frame divided by four: 0x75 gives 0x1D. The flyer turns by complementing its
    // direction byte, so 0x00 becomes 0xFF and 0x01 becomes 0xFE, not 1 and 0. Going left from
    // 0xB0 it reaches 0xC0 by wrapping through 0, so X 0xB1 to 0xBF is never crossed. Record 10
    // counts on sixteenth frames to 0x81; its last step leaves only the end sound 0x15.
    run_frames(rig_game_cart(), kSceneHandler[5], base, markers,
               {
                   // Frame 0x75: P = 3, C = 0x1D.
                   {"pictures and heights", {{sA69A, 0x75}},
                    {{sA6BA, 0x2D}, {sA6BD, 0x2D}, {sA6C0, 0x2D}, {sA6CC, 0x31}, {sA6CF, 0x31}, {sA6CE, 0x50 - 0x1D},
                     {sA6CB, 0x40 - 0x0D}, {sA6B7, 0x29}, {sA6D2, 0x32}, {sA6D0, 0x50}},
                    {kDrawRecords}},
                   {"the flyer moves left on frames 3 of 4", {{sA69A, 0x03}}, {{sA6A7, 0x4F}, {sA6D0, 0x4F}},
                    {kDrawRecords}},
                   // Frame 0xE1: bits 5 and 6 turn record 0, bit 7 does not.
                   {"record 0 turns by bits 5 and 6", {{sA69A, 0xE1}}, {{sA6B7, 0x29}}, {kDrawRecords}},
                   {"and turns at 0xC0", {{sA69A, 0x03}, {sA6A7, 0xC1}}, {{sA6A7, 0xC0}, {sA6A8, 0xFF}, {sA6D1, 0x78},
                                                                        {sA6D2, 0x32}},
                    {kDrawRecords}},
                   {"moving right", {{sA69A, 0x07}, {sA6A8, 0x01}}, {{sA6A7, 0x51}, {sA6D2, 0x33}}, {kDrawRecords}},
                   {"and turns at 0xB0", {{sA69A, 0x07}, {sA6A8, 0x01}, {sA6A7, 0xAF}},
                    {{sA6A7, 0xB0}, {sA6A8, 0xFE}, {sA6D1, 0x40}, {sA6D0, 0xB0}}, {kDrawRecords}},
                   {"record 10 counts", {{sA69A, 0x10}}, {{sA6D5, 0x80}, {sA460, 0x06}}, {kDrawRecords}},
                   {"and ends at 0x81 with the end sound only", {{sA69A, 0x10}, {sA6D5, 0x80}},
                    {{sA6D5, 0x81}, {sA460, 0x15}}, {kDrawRecords}},
                   {"and stays there", {{sA69A, 0x10}, {sA6D5, 0x81}}, {{sA6D5, 0x81}, {sA460, 0x00}}, {kDrawRecords}},
                   {"not on an eighth frame", {{sA69A, 0x08}}, {{sA6D5, 0x7F}, {sA460, 0x00}}, {kDrawRecords}},
                   {"hidden stays hidden", {{sA69A, 0x10}, {sA6D5, 0xFF}}, {{sA6D5, 0xFF}, {sA460, 0x00}}, {kDrawRecords}},
                   // Once its bit is set, record 0 stays and list record 0 flickers by chance every
                   // sixteenth frame (the divider at 0x1F or 0x20: an even step).
                   {"the flicker", {{sA69A, 0x10}, {sA86D, 0x80}, {sA6B7, 0x99}}, {{sA6B7, 0x99}, {sA7D2, 0x35}},
                    {kDrawBlocks, kDrawRecords}, {{0x35, 0x77}}, 0x1F,
                    [](GBContext* m) {
                        // The two values agree with adding the divider and its swapped halves to
                        // the old byte and hFF97: 0x1F + 0xF1 leaves 0x10 in a byte, 0x20 + 0x02
                        // gives 0x22. Both are even, so block 0x35 is certain whichever reading
                        // the handler got.
                        const u8 b = rig_peek(m, sA7B7);
                        EXPECT_TRUE(b == 0x10 || b == 0x22) << (int)b;
                    }},
                   {"an odd step", {{sA69A, 0x10}, {sA86D, 0x80}, {hFF97, 0x40}}, {{sA7D2, 0x36}},
                    {kDrawBlocks, kDrawRecords}, {{0x36, 0x77}}, 0x0F,
                    [](GBContext* m) {
                        // The same sum with 0x40 in hFF97: 0x0F + 0xF0 + 0x40 leaves 0x3F, and
                        // 0x10 + 0x01 + 0x40 gives 0x51. Both are odd, which picks block 0x36.
                        const u8 b = rig_peek(m, sA7B7);
                        EXPECT_TRUE(b == 0x3F || b == 0x51) << (int)b;
                    }},
                   {"no flicker between", {{sA69A, 0x11}, {sA86D, 0x80}}, {{sA7D2, 0x99}, {sA7B7, 0x00}}, {kDrawRecords}},
               });
}

TEST(SceneHandlers, SubModeEightAndThePaidScreens)
{
    const std::vector<RigVal> base = {{sA69A, 0x80}, {sA6B5, 0x40}, {sA6B8, 0x50}};
    const std::vector<u16> markers = {kDigits, kDrawRecords, kSceneMachine};
    rig_watch(kDigits);
    // The two records move one step in opposite directions: frame 0x80 one way, frame 0x08 the
    // other. Frame 0x84 is no multiple of eight and moves neither, yet the digits and records are
    // drawn on every frame, digits first.
    run_frames(rig_game_cart(), kSceneHandler[8], base, markers,
               {
                   {"apart", {}, {{sA6B5, 0x41}, {sA6B8, 0x4F}}, {kDigits, kDrawRecords}},
                   {"together", {{sA69A, 0x08}}, {{sA6B5, 0x3F}, {sA6B8, 0x51}}, {kDigits, kDrawRecords}},
                   {"between steps", {{sA69A, 0x84}}, {{sA6B5, 0x40}, {sA6B8, 0x50}}, {kDigits, kDrawRecords}},
               });
    // The bonus games' frame step runs as it is: one frame of the bank-18 machine in a state that
    // only draws (7), the sprite buffer rebuilt from no records and the figure drawn, back with
    // bank 0x0F; state 7 sets no screen up.
    RigCart bonus = rig_game_cart();
    rig_plain_metasprites(&bonus);
    rig_watch(kSceneMachine);
    // State 7 and the 9 in sA7A7 are expected back unchanged, which shows that the frame step
    // neither changed state nor set up a screen.
    std::vector<RigVal> frame = {{sA7A6, 7}, {sA7A7, 9}, {sA7A8, 0}, {hFFC6, 0x10}, {hFFC4, 0x7C}, {hFFC5, 0x28},
                                 {hFF8D, 0}};
    // Gives all sixteen records the picture 0xFF, from sA6B7 in steps of three bytes, so that
    // nothing from the records reaches the sprite buffer.
    for (u16 r = 0; r < 16; r++)
        frame.push_back({(u16)(sA6B7 + 3 * r), 0xFF});
    // Sub-modes 9 to 12 share one row and one expectation, so the trace is what tells which of
    // them failed. The expected calls hold the machine alone: these handlers must not draw the
    // records themselves.
    for (int n = 9; n <= 12; n++) {
        SCOPED_TRACE(n);
        run_frames(bonus, kSceneHandler[n], frame, markers,
                   {{"the scene machine", {}, {{sA7A6, 7}, {sA7A7, 9}, {RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}},
                     {kSceneMachine}}});
    }
}

// ---- sub-modes 6 and 7 --------------------------------------------------------------------------

RigCart sub_mode_six_cart()
{
    // Seven tables of eight entries, end to end from 0x5FA0. The high digit is the table's number
    // plus one and the low digit the entry: 0x62 is entry 2 of the sixth table, read from 0x5FCA.
    RigCart cart = rig_game_cart();
    for (int t = 0; t < 7; t++) {
        std::vector<u8> table(8);
        for (int i = 0; i < 8; i++)
            table[i] = (u8)(0x10 * (t + 1) + i);
        rig_table(&cart, 0x0F, (u16)(0x5FA0 + 8 * t), table);
    }
    return cart;
}

TEST(SceneHandlers, SubModeSix)
{
    // The base frame 0x35 is odd, so only the pictures change. Record 2 is otherwise ready to
    // walk, its cause sA864 being set and its own change sA865 clear, and the cursor 0x2E is just
    // past the 0x2D that record 5 waits for.
    const std::vector<RigVal> base = {{sA69A, 0x35}, {sA862, 0x00}, {sA863, 0x00}, {sA864, 0x80}, {sA865, 0x00},
                                      {sA6BB, 0x40}, {sA6BC, 0x05}, {sA842, 0x2E}, {sA6C4, 0x40}, {sA7D2, 0x99},
                                      {sA7D5, 0x99}, {sA7D8, 0x07}, {sA7DB, 0x0A}};
    const std::vector<u16> markers = {kDrawRecords, kDrawBlocks};
    // Record 2 stops altogether at X 0x5C, Y included, while Y reaching 0x13 stops only Y. Record
    // 5 walks on every second frame up to 0x4A. In this handler the blocks are drawn after the
    // records, the reverse of sub-modes 1 and 2. List records 2 and 3 each grow only with their
    // own progress bit, sA862 and sA863, and the first of them stops at 8.
    run_frames(sub_mode_six_cart(), kSceneHandler[6], base, markers,
               {
                   // Frame 0x35: P = 3; neither a fourth nor a second frame.
                   {"tables", {}, {{sA6C9, 0x13}, {sA6B6, 0x23}, {sA6B9, 0x33}, {sA6BE, 0x43}, {sA6C1, 0x53},
                                   {sA6BB, 0x40}, {sA6C4, 0x40}, {sA7D2, 0x99}, {sA7D8, 0x07}},
                    {kDrawRecords}},
                   {"record 2 walks", {{sA69A, 0x34}}, {{sA6BB, 0x41}, {sA6BC, 0x06}}, {kDrawRecords}},
                   {"up to X 0x5C", {{sA69A, 0x34}, {sA6BB, 0x5B}}, {{sA6BB, 0x5C}, {sA6BC, 0x06}}, {kDrawRecords}},
                   {"then no more", {{sA69A, 0x34}, {sA6BB, 0x5C}}, {{sA6BB, 0x5C}, {sA6BC, 0x05}}, {kDrawRecords}},
                   {"Y stops at 0x13", {{sA69A, 0x34}, {sA6BC, 0x13}}, {{sA6BB, 0x41}, {sA6BC, 0x13}}, {kDrawRecords}},
                   {"after its own change: still", {{sA69A, 0x34}, {sA865, 0x80}}, {{sA6BB, 0x40}}, {kDrawRecords}},
                   {"before its cause: still", {{sA69A, 0x34}, {sA864, 0x00}}, {{sA6BB, 0x40}}, {kDrawRecords}},
                   // A second frame that is no fourth one: record 2 stands.
                   {"record 5 walks with the cursor beyond 0x2D", {{sA69A, 0x36}}, {{sA6C4, 0x41}, {sA6BB, 0x40}},
                    {kDrawRecords}},
                   {"not before", {{sA69A, 0x36}, {sA842, 0x2D}}, {{sA6C4, 0x40}}, {kDrawRecords}},
                   {"nor past 0x4A", {{sA69A, 0x36}, {sA6C4, 0x4A}}, {{sA6C4, 0x4A}}, {kDrawRecords}},
                   // Frame 0x40: Q = 2; list record 2 grows to 8 and stays, 3 waits for its cause.
                   {"the blocks every sixteenth frame", {{sA69A, 0x40}, {sA862, 0x80}},
                    {{sA7D2, 0x62}, {sA7D5, 0x72}, {sA7D8, 0x08}, {sA7DB, 0x0A}}, {kDrawRecords, kDrawBlocks},
                    {{0x62, 0x72}}},
                   {"list record 2 at its end", {{sA69A, 0x40}, {sA862, 0x80}, {sA7D8, 0x08}}, {{sA7D8, 0x08}},
                    {kDrawRecords, kDrawBlocks}, {{0x62, 0x72}}},
                   {"list record 3 grows", {{sA69A, 0x40}, {sA863, 0x80}, {sA864, 0x00}},
                    {{sA7D8, 0x07}, {sA7DB, 0x0B}}, {kDrawRecords, kDrawBlocks}, {{0x62, 0x72}}},
               });
}

// Three things with their own pace: record 1 turns on eighth frames, the bolt and the flash go on
// fourth frames, and the walker steps on second frames. The records are drawn on all of them.
TEST(SceneHandlers, SubModeSevenBoltFlashesAndWalker)
{
    RigCart cart = rig_game_cart();
    // Four places for the bolt. The index sA799 moves on only when a bolt strikes: from 3 it wraps
    // to 0 and gives X 0xB0.
    rig_table(&cart, 0x0F, kBoltPlaces, {0xB0, 0xB1, 0xB2, 0xB3});
    // The 0x55 in the two palette bytes marks them as untouched. The second flash step writes only
    // sA27E, so its row still expects 0x55 in sA280, and a held flash leaves 0x55 in both.
    const std::vector<RigVal> base = {{sA69A, 0x01}, {sA796, 0x00}, {sA6BA, 0x99}, {sA6BD, 0x99}, {sA799, 0x03},
                                      {sA6BB, 0x99}, {sA79D, 0x00}, {sA797, 0x00}, {sA27E, 0x55}, {sA280, 0x55},
                                      {sA798, 0x10}, {sA79E, 0x01}, {hFFF8, 0x00}};
    const std::vector<u16> markers = {kFlashOne, kFlashTwo, kFlashThree, kWalkerStep[0], kWalkerStep[1],
                                      kWalkerStep[2], kWalkerStep[3], kWalkerStep[4], kDrawRecords};
    // The base direction 1 sends the walker left, so this step is part of the expected calls in
    // each even-frame row that does not set sA79E.
    const u16 left = kWalkerStep[0];
    // The flash steps are translated in bank 0x29; 29:6062 shares its address with an instruction
    // of this handler, so the second step is seen in its effects only.
    rig_watch(kFlashOne);
    rig_watch(kFlashThree);
    // The flash goes from step 0 to 1, 2 and back to 0. A bolt starts it only from 0; during a
    // flash it shows its picture but the steps carry on. sA79D holds the flash and the palettes
    // alone. Directions 1 to 4 pick the first four walker steps, and 0 and 5 both fall to the last
    // one. Rows on fourth frames fix the divider, since chance is asked there.
    run_frames(cart, kSceneHandler[7], base, markers,
               {
                   {"an odd frame: the records only", {}, {{sA6BA, 0x99}, {sA6BD, 0x99}, {sA798, 0x10}}, {kDrawRecords}},
                   {"record 1 turns", {{sA69A, 0x08}}, {{sA796, 0x01}, {sA6BA, 0x36}}, {left, kDrawRecords}, {}, 0x40},
                   {"and wraps", {{sA69A, 0x08}, {sA796, 0x02}}, {{sA796, 0x00}, {sA6BA, 0x35}}, {left, kDrawRecords}, {},
                    0x40},
                   // Fourth frames: the bolt goes; the divider at 0 strikes, at 0x40 not.
                   {"no bolt: the palettes at rest", {{sA69A, 0x04}},
                    {{sA6BD, 0xFF}, {sA799, 0x03}, {sA27E, 0xE1}, {sA280, 0x39}, {sA796, 0x00}, {sA798, 0x11}},
                    {left, kDrawRecords}, {}, 0x40},
                   {"a bolt and the first flash step", {{sA69A, 0x04}},
                    {{sA6BD, 0x38}, {sA799, 0x00}, {sA6BB, 0xB0}, {sA27E, 0x1E}, {sA280, 0xC6}, {sA797, 0x01},
                     {hFFF8, 0x01}, {sA798, 0x11}},
                    {kFlashOne, left, kDrawRecords}, {}, 0x00},
                   {"the second step", {{sA69A, 0x04}, {sA797, 0x01}},
                    {{sA797, 0x02}, {sA27E, 0xE1}, {sA280, 0x55}, {sA798, 0x11}}, {left, kDrawRecords}, {},
                    0x40},
                   {"a bolt does not restart the flash", {{sA69A, 0x04}, {sA797, 0x01}},
                    {{sA6BD, 0x38}, {sA797, 0x02}}, {left, kDrawRecords}, {}, 0x00},
                   {"the third step", {{sA69A, 0x04}, {sA797, 0x02}},
                    {{sA797, 0x00}, {sA27E, 0x1E}, {sA280, 0xC6}, {sA798, 0x11}}, {kFlashThree, left, kDrawRecords}, {},
                    0x40},
                   {"held: no palettes, the bolt and walker still", {{sA69A, 0x04}, {sA79D, 0x01}, {sA797, 0x01}},
                    {{sA6BD, 0x38}, {sA27E, 0x55}, {sA280, 0x55}, {sA797, 0x01}, {sA798, 0x11}}, {left, kDrawRecords},
                    {}, 0x00},
                   {"not a fourth frame: no flash", {{sA69A, 0x06}, {sA797, 0x01}},
                    {{sA797, 0x01}, {sA6BD, 0x99}, {sA798, 0x11}}, {left, kDrawRecords}},
                   {"walker to the right", {{sA69A, 0x02}, {sA79E, 0x02}}, {{sA798, 0x11}},
                    {kWalkerStep[1], kDrawRecords}},
                   {"walker up", {{sA69A, 0x02}, {sA79E, 0x03}}, {}, {kWalkerStep[2], kDrawRecords}},
                   {"walker down", {{sA69A, 0x02}, {sA79E, 0x04}}, {}, {kWalkerStep[3], kDrawRecords}},
                   {"walker standing", {{sA69A, 0x02}, {sA79E, 0x00}}, {}, {kWalkerStep[4], kDrawRecords}},
                   {"walker standing, another value", {{sA69A, 0x02}, {sA79E, 0x05}}, {}, {kWalkerStep[4], kDrawRecords}},
               });
    map::reset_hooks();
}

} // namespace
