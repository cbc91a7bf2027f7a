// The player's reactions to the blocks at its body (hurt, movement mode, level exit, region entry
// and exit) and the head block test with its carry, registers and probe point.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/bank00/player_rig.h"

namespace {

constexpr u16 kReactions = 0x1BFF, kHeadTest = 0x1DFE;
constexpr u16 kEffectAtPlayer = 0x3735; // the stub of the effect record's start

// With this Y the points are at 0x015E and 0x0164, on either side of 0x0160, and both are at X
// 0x0140. Changing kY can put them in one block, and then the second poke in reaction would
// overwrite the first.
constexpr u16 kY = 0x0148, kX = 0x0130;
// The two body points (X + 0x10; Y + 0x16 upper, Y + 0x1C lower) fall in different rows here.
const u16 kUpper = probe_block(kY + 0x16, kX + 0x10), kLower = probe_block(kY + 0x1C, kX + 0x10);

// The base player is tall, upright, unprotected and above 0x80 on the screen, so both points are
// looked at and a harmful block only hurts. Odd values such as 0x33, 0x77, 0x11, 0x55 and 0x66 are
// there to reveal a write where none is expected.
const std::vector<RigVal> kCommon = {
    {RIG_WORD | hFFC0, kY},
    {RIG_WORD | hFFC2, kX},
    {sA216, 1},
    {sA291, 0},
    {sA217, 0},
    {sA271, 0},
    {sA23B, 0x40},
    {sA26D, 0},
    {sA201, 0x30},
    {sA287, 0},
    {sA200, 0x80},
    {hFF80, 0},
    {sA224, 0},
    {sA460, 0x33},
    {sA215, 0x77},
    {sA2DE, 0x11},
    {sA284, 0x77},
    {hFF9B, 4},
    {sA2B4, 0x55},
    {sA468, 0x66},
    {RIG_BC, 0x1234},
    {RIG_DE, 0x5678},
    {RIG_HL, 0x9ABC},
};
// Every case built by reaction also demands that these three register pairs come back unchanged.
const std::vector<RigVal> kKept = {{RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}};

// Fills the map with 0x20, which causes no reaction of its own, and then puts the two blocks under
// the body points. The effect argument says whether the effect routine must be called exactly once
// or not at all.
RigCase reaction(const char* name, u8 upper, u8 lower, const std::vector<RigVal>& own,
                 const std::vector<RigVal>& expect, bool effect)
{
    RigCase c{name, kReactions, with(kCommon, own), with(kKept, expect)};
    // The blocks are captured by value because the lambda runs after this function has returned.
    c.setup = [upper, lower](GBContext* m) {
        fill_map(m, 0x20);
        rig_poke(m, kUpper, upper);
        rig_poke(m, kLower, lower);
    };
    // Compares the whole list of recorded calls, so a second effect or a different call fails too.
    // The probed X is the same for both points and can be checked here; the probed Y depends on
    // which point came last and is left to the cases.
    c.check = [effect](GBContext* m) {
        EXPECT_EQ(rig_call_addrs(m), effect ? std::vector<u16>{kEffectAtPlayer} : std::vector<u16>{});
        EXPECT_EQ(rig_peek16(m, hFFB9), kX + 0x10);
    };
    return c;
}

// The harmful block at one body point of a player at Y, whose sum with the point's offset
// carries into the high byte.
RigCase across_a_page(RigCase c, u16 y, u8 offset)
{
    // This Y follows the one from kCommon in the list and has to win over it.
    c.set.push_back({RIG_WORD | hFFC0, y});
    // Replaces the setup made by reaction, so the two block arguments given to it do not matter
    // here.
    c.setup = [y, offset](GBContext* m) {
        fill_map(m, 0x20);
        rig_poke(m, probe_block((u16)(y + offset), kX + 0x10), 0x50);
    };
    // 0x01EA + 0x16 gives 0x0200 and 0x01E8 + 0x1C gives 0x0204. A sum without the carry would
    // probe page 0x00 or 0x01 and find only 0x20.
    c.expect.push_back({RIG_WORD | hFFB7, (u16)(y + offset)});
    return c;
}

// A hurt writes 0x0F to sA224 and a fatal touch 0x80. The sound is 0x14 for a tall player that is
// only hurt, and 0x0F for the small form or a fatal touch. Either timer protects, but not once
// sA23B reaches 0x80: 0x7F hurts and 0x80 is fatal. A hurt at the upper point ends the test, which
// is why hFFB7 still holds that point's Y.
TEST(PlayerBlocks, HarmfulBlocks)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(
        cart,
        {
            across_a_page(reaction("the upper point across a page", 0, 0, {}, {{sA224, 0x0F}, {sA460, 0x14}}, false),
                          0x01EA, 0x16),
            across_a_page(reaction("the lower point across a page", 0, 0, {{sA216, 0}}, {{sA224, 0x0F}, {sA460, 0x0F}},
                                   false),
                          0x01E8, 0x1C),
            reaction("tall and upright: the upper point hurts", 0x50, 0x20, {},
                     {{sA224, 0x0F}, {sA460, 0x14}, {RIG_WORD | hFFB7, kY + 0x16}}, false),
            reaction("a hurt leaves the region bits alone", 0x51, 0x20, {{sA287, 0x02}},
                     {{sA224, 0x0F}, {sA460, 0x14}, {sA287, 0x02}}, false),
            reaction("small form: the upper point is not looked at", 0x50, 0x20, {{sA216, 0}},
                     {{sA224, 0}, {sA460, 0x33}, {RIG_WORD | hFFB7, kY + 0x1C}}, false),
            reaction("crouching: the upper point is not looked at", 0x51, 0x20, {{sA291, 0xFF}},
                     {{sA224, 0}, {sA460, 0x33}}, false),
            reaction("small form hurt at the lower point: sound 0x0F", 0x20, 0x51, {{sA216, 0}},
                     {{sA224, 0x0F}, {sA460, 0x0F}, {RIG_WORD | hFFB7, kY + 0x1C}}, false),
            reaction("protected by the first timer", 0x20, 0x50, {{sA217, 5}}, {{sA224, 0}, {sA460, 0x33}}, false),
            reaction("protected by the second timer", 0x20, 0x50, {{sA271, 1}}, {{sA224, 0}, {sA460, 0x33}}, false),
            reaction("protected but at 0x80 on the screen: fatal", 0x20, 0x50, {{sA271, 1}, {sA23B, 0x80}},
                     {{sA224, 0x80}, {sA460, 0x0F}}, false),
            reaction("unprotected and low: fatal", 0x20, 0x50, {{sA23B, 0xC8}}, {{sA224, 0x80}, {sA460, 0x0F}}, false),
            reaction("at 0x7F on the screen: only hurt", 0x20, 0x50, {{sA23B, 0x7F}}, {{sA224, 0x0F}, {sA460, 0x14}},
                     false),
            reaction("the mode flag is cleared and kept as the last one", 0x50, 0x20, {{sA26D, 0xFF}},
                     {{sA26D, 0}, {sA27B, 0xFF}, {sA224, 0x0F}}, false),
        });
}

// The old sA26D is copied to sA27B before it is set again, and that copy tells the first frame
// from later ones. With the counter at 0x10, the first frame lifts it to 0x18 and leaves sA215
// alone, while a later frame keeps 0x10 and clears sA215. From 0x18 upward neither happens. These
// blocks also drop bit 1 of sA287, so 0x06 becomes 0x04.
TEST(PlayerBlocks, MovementModeBlocks)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(
        cart, {
                  reaction("first frame lifts a low counter to 0x18", 0x20, 0x4C, {{sA201, 0x10}, {sA287, 0x06}},
                           {{sA201, 0x18}, {sA26D, 0xFF}, {sA27B, 0}, {sA215, 0x77}, {sA287, 0x04}}, false),
                  reaction("first frame, counter at 0x18: unchanged", 0x20, 0x4F, {{sA201, 0x18}},
                           {{sA201, 0x18}, {sA26D, 0xFF}, {sA215, 0x77}}, false),
                  reaction("later frame, low counter: the jump flag drops", 0x20, 0x4D, {{sA26D, 0xFF}, {sA201, 0x10}},
                           {{sA201, 0x10}, {sA26D, 0xFF}, {sA27B, 0xFF}, {sA215, 0}}, false),
                  reaction("later frame, counter 0x18 or more: nothing else", 0x20, 0x4E,
                           {{sA26D, 0xFF}, {sA201, 0x20}}, {{sA201, 0x20}, {sA215, 0x77}}, false),
                  // The region flag goes without the clamp, the effect or the exit jump.
                  reaction("out of a region without its reactions", 0x20, 0x4C, {{sA287, 0x02}, {sA200, 0x20}},
                           {{sA287, 0}, {sA200, 0x20}, {sA201, 0x30}, {sA2DE, 0x11}}, false),
              });
}

TEST(PlayerBlocks, LevelExit)
{
    RigCart cart = rig_game_cart();
    // What both exit blocks write alike; only sA2B4 differs, 0 for 0x4A and 0xFF for 0x4B.
    const std::vector<RigVal> ended = {{sA53F, 0},    {sA468, 3}, {sA460, 0}, {sA478, 0}, {sA470, 0}, {hFF9B, 0x18},
                                       {sA266, 0xC0}, {sA267, 0}, {sA2A0, 0}, {sA299, 0}, {sA26D, 0}};
    // Nonzero starting values for bytes the exit must clear, since a byte that was already 0 would
    // prove nothing.
    const std::vector<RigVal> busy = {{sA53F, 1}, {sA478, 9}, {sA470, 9},   {sA267, 9},
                                      {sA2A0, 9}, {sA299, 9}, {sA26D, 0xFF}};
    rig_run_cases(
        cart,
        {
            reaction("block 0x4A: exit kind 0", 0x20, 0x4A, busy, with(ended, {{sA2B4, 0}, {sA27B, 0xFF}}), false),
            reaction("block 0x4B: exit kind 0xFF", 0x20, 0x4B, busy, with(ended, {{sA2B4, 0xFF}}), false),
            reaction("the upper point does not end the level", 0x4A, 0x20, {}, {{hFF9B, 4}, {sA2B4, 0x55}}, false),
        });
}

// Bit 1 of sA287 remembers being inside. Entering sets it and clears bit 2 (0x05 becomes 0x03);
// leaving clears it and gives the exit jump, with sA2DE set as well when Up is held. Both
// crossings call the effect and bring the speed into 0x48 to 0xBF: 0x20 becomes 0x48, and 0xD0 or
// 0xC0 becomes 0xBF. Staying inside does neither but still clears sA284. A harmful block is
// handled first, so the bit survives a hurt.
TEST(PlayerBlocks, Region)
{
    RigCart cart = rig_game_cart();
    // Has to come before the cases run, because the check in reaction looks for this address among
    // the recorded calls.
    rig_watch(kEffectAtPlayer); // translated
    rig_run_cases(cart,
                  {
                      reaction("in at 0x52: flag, effect, bit 2 and the repeat cleared, slow speed raised", 0x20, 0x52,
                               {{sA287, 0x05}, {sA200, 0x20}},
                               {{sA287, 0x03}, {sA284, 0}, {sA200, 0x48}, {sA201, 0x30}, {sA215, 0x77}}, true),
                      reaction("in at 0x57: fast speed lowered", 0x20, 0x57, {{sA200, 0xD0}},
                               {{sA287, 0x02}, {sA200, 0xBF}}, true),
                      reaction("in at 0x55 with speed 0x80", 0x20, 0x55, {}, {{sA287, 0x02}, {sA200, 0x80}}, true),
                      reaction("staying in: no effect, no clamp", 0x20, 0x53, {{sA287, 0x02}, {sA200, 0x20}},
                               {{sA287, 0x02}, {sA200, 0x20}, {sA284, 0}}, false),
                      reaction("out at 0x58: the exit jump", 0x20, 0x58, {{sA287, 0x06}},
                               {{sA287, 0x04}, {sA201, 0x46}, {sA215, 0xFF}, {sA2DE, 0x11}, {sA284, 0x77}}, true),
                      reaction("out at 0x20 with Up held", 0x20, 0x20, {{sA287, 0x02}, {hFF80, 0x40}, {sA200, 0xC0}},
                               {{sA287, 0x00}, {sA201, 0x46}, {sA215, 0xFF}, {sA2DE, 0xFF}, {sA200, 0xBF}}, true),
                      reaction("out at 0x51: a hurt, no exit", 0x20, 0x51, {{sA287, 0x02}},
                               {{sA287, 0x02}, {sA201, 0x30}, {sA224, 0x0F}}, false),
                      reaction("never in: nothing", 0x20, 0x20, {{sA287, 0x01}, {sA200, 0x20}},
                               {{sA287, 0x01}, {sA200, 0x20}}, false),
                  });
    // Removes the watch so that it does not reach into the tests that follow.
    rig_clear_hooks();
}

// ---- the head block test --------------------------------------------------------------------------

TEST(HeadTest, SolidBlocksAndTheirCarry)
{
    RigCart cart = rig_game_cart();
    struct Case {
        u8 block;
        bool carry;
    };
    // The carry means solid: blocks below 0x38, and 0x7E alone among the high ones. The values sit
    // on both sides of each edge.
    const Case cases[] = {{0x00, true},  {0x37, true}, {0x38, false}, {0x50, false},
                          {0x7D, false}, {0x7E, true}, {0x7F, false}, {0xFF, false}};
    std::vector<RigCase> table;
    std::vector<std::string> names;
    // The cases keep bare pointers into these strings. Without the reserve a growing vector would
    // move the strings, and pointers to short ones, stored inside the string object, would dangle.
    names.reserve(std::size(cases) * 2);
    for (const Case& c : cases) {
        for (u8 form : {0, 2}) {
            names.push_back("block " + std::to_string(c.block) + (form ? ", tall" : ", small"));
            // Y gives 0x010A for the tall form and 0x0114 for the small one, and X gives 0x0200.
            const u16 y = 0x00F8, x = 0x01F0; // both sums carry into the high bytes
            const u16 head_y = (u16)(y + (form ? 0x12 : 0x1C));
            // The carry goes in as the opposite of the expected result, so a routine that never
            // touches it fails. The block must come back both in A and in sA20D.
            RigCase rc{names.back().c_str(),
                       kHeadTest,
                       {{RIG_WORD | hFFC0, y},
                        {RIG_WORD | hFFC2, x},
                        {sA216, form},
                        {RIG_BC, 0x0102},
                        {RIG_DE, 0x0304},
                        {RIG_HL, 0x0506},
                        {RIG_FC, (u16)!c.carry}},
                       {{RIG_A, c.block},
                        {RIG_FC, c.carry},
                        {RIG_BC, 0x0102},
                        {RIG_DE, 0x0304},
                        {RIG_HL, 0x0506},
                        {sA20D, c.block},
                        {RIG_WORD | hFFB7, head_y},
                        {RIG_WORD | hFFB9, (u16)(x + 0x10)}}};
            if (c.block == 0x7E)
                rc.expect.push_back({RIG_FZ, 1}); // the comparison with 0x7E, then the carry set
            rc.setup = [=](GBContext* m) {
                // 0x40 is not solid and is not among the tested blocks, so a probe at the wrong
                // place shows up in A.
                fill_map(m, 0x40);
                rig_poke(m, probe_block(head_y, (u16)(x + 0x10)), c.block);
            };
            table.push_back(rc);
        }
    }
    rig_run_cases(cart, table);
}

// The small form's head is looked at 0x0A pixels lower than a tall form's.
TEST(HeadTest, SmallFormProbesLower)
{
    RigCart cart = rig_game_cart();
    for (u8 form : {0, 1}) {
        // From Y 0x0108 the tall head is at 0x011A and meets the solid 0x10, giving the carry. The
        // small one is at 0x0124, one row further down, and finds the 0x40 filling.
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                fill_map(m, 0x40);
                rig_poke16(m, hFFC0, 0x0108);
                rig_poke16(m, hFFC2, 0x0100);
                rig_poke(m, sA216, form);
                rig_poke(m, probe_block(0x011A, 0x0110), 0x10); // the tall head's block only
            },
            kHeadTest);
        EXPECT_EQ(ctx->f_c, form ? 1 : 0) << (int)form;
        EXPECT_EQ(rig_peek16(ctx, hFFB7), form ? 0x011A : 0x0124);
        // The context returned by the call belongs to this test, so each pass of the loop frees
        // its own.
        gb_context_destroy(ctx);
    }
}

} // namespace
