// The layout of the level start, the in-level frame and the routines around them: every named
// entry at its address; the call sites, return points and continuations that other code knows
// are instruction starts that run translated; the tables they read hold no code; the operand
// bytes that read as jumps; the jumps that lead from one stretch into another.
#include <gtest/gtest.h>

#include <vector>

#include "game/support/game_image.h"
#include "tests/game/rig_cases.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_04f1", 0x04F1}, {"func_05d5", 0x05D5}, {"func_0652", 0x0652}, {"func_0669", 0x0669},
    {"func_0698", 0x0698}, {"func_06a6", 0x06A6}, {"func_076b", 0x076B}, {"func_07db", 0x07DB},
    {"func_07ea", 0x07EA}, {"func_0802", 0x0802}, {"func_080a", 0x080A}, {"func_0816", 0x0816},
    {"func_0879", 0x0879}, {"func_08ad", 0x08AD}, {"func_0969", 0x0969}, {"func_0a35", 0x0A35},
    {"func_0afb", 0x0AFB}, {"func_0f0b", 0x0F0B}, {"func_0fbf", 0x0FBF}, {"func_0ff2", 0x0FF2},
    {"func_1701", 0x1701}, {"func_17da", 0x17DA}, {"func_181c", 0x181C}, {"func_27e5", 0x27E5},
    {"func_287e", 0x287E}, {"func_2880", 0x2880}, {"func_28a7", 0x28A7}, {"func_28ec", 0x28EC},
    {"func_2934", 0x2934}, {"func_307d", 0x307D},
};

// Call sites and the return points after them, and the continuation of the graphics load.
const std::vector<u16> kStarts = {
    // level start: the queue and the flush of each row, the level's objects
    0x0500, 0x0503, 0x0537, 0x053A, 0x053D, 0x0581, 0x0584,
    // in-level frame
    0x05E4, 0x05E7, 0x060F, 0x0612, 0x0618, 0x061B, 0x061E, 0x0623, 0x0626, 0x062B, 0x062E, 0x0631, 0x0636,
    0x0639, 0x063C, 0x063F, 0x0640, 0x0643, 0x0648, 0x064B, 0x064E, 0x0651,
    // objects, attribute table and block map, status window, redraw
    0x0665, 0x0668, 0x06A6, 0x06A9, 0x06AA, 0x07E6, 0x07E9, 0x0835, 0x0838, 0x083B,
    // the flush hook
    0x0B00, 0x0B03, 0x0B09,
    // the view clamp's and the motion's high-byte steps, whose operands read as jumps
    0x0FDC, 0x0FEB, 0x1866, 0x1872,
    // the game-over screen and state 7
    0x2862, 0x2865, 0x2873, 0x2889, 0x288C, 0x288F,
    // the player update's calls of the input and motion routines, and the motion's two wall probes
    0x0F99, 0x0F9F, 0x0FA2, 0x187F, 0x1882, 0x1886, 0x1889,
};

// Call sites that other code names, each with the routine it calls (CALL, or CALL cc where the
// step is conditional).
const struct {
    u16 site, target;
} kCalls[] = {
    {0x0537, 0x08AD}, {0x053A, 0x0AFB}, {0x0581, 0x6BBB}, {0x0835, 0x08AD}, {0x0838, 0x0AFB},
    {0x05E4, 0x2C61}, {0x060F, 0x0879}, {0x0618, 0x2D0A}, {0x061B, 0x2C82}, {0x0623, 0x2D7D},
    {0x062B, 0x3753}, {0x062E, 0x2A58}, {0x0636, 0x0652}, {0x0639, 0x2CFF}, {0x063C, 0x273E},
    {0x0640, 0x315C}, {0x0648, 0x0652}, {0x064B, 0x2CFF}, {0x064E, 0x273E}, {0x07E6, 0x2B0C},
    {0x0F7E, 0x0FF2}, {0x0F99, 0x1701}, {0x0F9F, 0x181C}, {0x0FA2, 0x0FBF}, {0x187F, 0x1E8D},
    {0x1886, 0x1E7C}, {0x2862, 0x2934}, {0x2886, 0x4884}, {0x288C, 0x2CFF}, {0x3147, 0x2934},
    {0x01B0, 0x0AFB}, {0x26D2, 0x0AFB},
};

const std::vector<RigStretch> kTables = {
    {0x0763, 0x076A}, // graphics-set sources in bank 7
    {0x1AFF, 0x1BFE}, // the home bank's speed table
    {0x1F51, 0x1F70}, // per-level byte of the camera code
    {0x2874, 0x287D}, // ten bytes between the game-over screen and state 7
    {0x35EA, 0x3729}, // the per-level graphics tables
};

TEST(LevelLayout, NamedEntriesAreInstructionStartsAtTheirAddresses) { rig_expect_entries(0, kEntries); }

TEST(LevelLayout, CallSitesAndReturnPointsRunTranslated)
{
    rig_expect_starts(0, kStarts);
    rig_expect_translated(0, kStarts);
    std::vector<u16> entries;
    for (const RigEntry& e : kEntries)
        entries.push_back(e.addr);
    rig_expect_translated(0, entries);
}

TEST(LevelLayout, TablesHoldNoInstruction) { rig_expect_no_code(0, kTables); }

TEST(LevelLayout, NamedCallSitesCallTheirRoutines)
{
    const u8* rom = rig_image_bank(0);
    ASSERT_NE(rom, nullptr);
    std::vector<u16> sites;
    for (const auto& c : kCalls) {
        const u8 op = rom[c.site];
        EXPECT_TRUE(op == 0xCD || (op & 0xE7) == 0xC4) << "no CALL at 0x" << std::hex << c.site;
        EXPECT_EQ(rom[c.site + 1] | rom[c.site + 2] << 8, c.target) << std::hex << c.site;
        sites.push_back(c.site);
    }
    rig_expect_starts(0, sites);
}

// The graphics load goes on in the free space at 0x06AA; state 7 runs into its entry with the
// bank in A; the bottom row's step reaches the row strip.
TEST(LevelLayout, JumpsBetweenStretches)
{
    rig_expect_jumps(rig_game_cart(), 0,
                     {
                         {0x0695, 0x06AA, 1, 16},
                         {0x287E, 0x2880, 1, 8},
                         {0x0903, 0x0969, 1, 12},
                     });
}

// The high bytes of the view clamp and of the motion are read with LDH A,[0xFFC3] followed by
// ADC 0 or SBC 0: from their second byte they read as JP 0x00CE and JP 0x00DE; the motion's
// store of its high byte and the load after it read as JP 0x02FA from 0x1877.
TEST(LevelLayout, OperandBytesReadAsJumps)
{
    const u8* rom = rig_image_bank(0);
    ASSERT_NE(rom, nullptr);
    const struct {
        u16 at;
        u8 target;
    } jumps[] = {{0x0FDD, 0xCE}, {0x0FEC, 0xDE}, {0x1867, 0xCE}, {0x1873, 0xDE}};
    for (const auto& j : jumps) {
        EXPECT_EQ(rom[j.at - 1], 0xF0) << std::hex << j.at;
        EXPECT_EQ(std::vector<u8>(rom + j.at, rom + j.at + 3), (std::vector<u8>{0xC3, j.target, 0x00}))
            << std::hex << j.at;
    }
    // After the motion's high-byte store, its operand and the load of the push read JP 0x02FA.
    EXPECT_EQ(std::vector<u8>(rom + 0x1876, rom + 0x187B), (std::vector<u8>{0xE0, 0xC3, 0xFA, 0x02, 0xA2}));
}

} // namespace
