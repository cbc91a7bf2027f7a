// The layout that other code relies on in the player and object routines: named entries, call
// sites and return points, loop heads, the bytes that read as jumps from inside operands, the
// tables without code, and the return points running translated.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

TEST(PlayerLayout, NamedEntries)
{
    rig_expect_entries(0,
                       {
                           {"func_1090", 0x1090}, {"func_1189", 0x1189}, {"func_126f", 0x126F}, {"func_1382", 0x1382},
                           {"func_13fe", 0x13FE}, {"func_1413", 0x1413}, {"func_14a6", 0x14A6}, {"func_14d5", 0x14D5},
                           {"func_14e3", 0x14E3}, {"func_14fa", 0x14FA}, {"func_160a", 0x160A}, {"func_16af", 0x16AF},
                           {"func_16cc", 0x16CC}, {"func_18af", 0x18AF}, {"func_18b7", 0x18B7}, {"func_18da", 0x18DA},
                           {"func_18ff", 0x18FF}, {"func_191e", 0x191E}, {"func_1926", 0x1926}, {"func_1941", 0x1941},
                           {"func_1948", 0x1948}, {"func_1952", 0x1952}, {"func_1974", 0x1974}, {"func_1993", 0x1993},
                           {"func_19dc", 0x19DC}, {"func_19ff", 0x19FF}, {"func_1a16", 0x1A16}, {"func_1a21", 0x1A21},
                           {"func_1a2c", 0x1A2C}, {"func_1a39", 0x1A39}, {"func_1a48", 0x1A48}, {"func_1a57", 0x1A57},
                           {"func_1a66", 0x1A66}, {"func_1a76", 0x1A76}, {"func_1a86", 0x1A86}, {"func_1a95", 0x1A95},
                           {"func_1bff", 0x1BFF}, {"func_1d75", 0x1D75}, {"func_1da5", 0x1DA5}, {"func_1dfe", 0x1DFE},
                           {"func_1f2f", 0x1F2F}, {"func_1fb1", 0x1FB1}, {"func_1fd2", 0x1FD2}, {"func_200c", 0x200C},
                           {"func_202f", 0x202F}, {"func_2058", 0x2058}, {"func_2062", 0x2062}, {"func_207d", 0x207D},
                           {"func_2098", 0x2098},
                       });
}

// Call sites and their return points, the loop test at 0x203E, the exclusive-or at 0x2000, the
// last instructions before the neighbours.
TEST(PlayerLayout, InstructionStarts)
{
    rig_expect_starts(0, {0x1432, 0x1435, 0x1437, 0x143A, 0x15B6, 0x15B9, 0x15F4, 0x15F7, 0x1981, 0x1984, 0x19DE,
                          0x19E1, 0x19E8, 0x19EB, 0x19F6, 0x19F9, 0x1D48, 0x1D4B, 0x1D83, 0x1D86, 0x1DAE, 0x1DB1,
                          0x1DD7, 0x1DDA, 0x2000, 0x203E, 0x1904, 0x200B, 0x2061, 0x207C, 0x2088, 0x20A3});
    EXPECT_EQ(rig_code_at(0, 0x1902), 0x1901) << "an operand byte of the bank write";
    EXPECT_EQ(rig_code_at(0, 0x1903), 0x1901);
}

// Operand bytes that read as jumps: 0x1398, 0x1452, 0x1C13 and 0x1E08 hold C3 CE 00 (JP 0x00CE),
// 0x13B2 holds C3 DE 00 (JP 0x00DE), 0x1456 and 0x1498 hold C3 FA 02 (JP 0x02FA).
TEST(PlayerLayout, OperandBytesThatReadAsJumps)
{
    const RigCart cart = rig_game_cart();
    struct Case {
        u16 addr, target;
    };
    const Case cases[] = {{0x1398, 0x00CE}, {0x1452, 0x00CE}, {0x1C13, 0x00CE}, {0x1E08, 0x00CE},
                          {0x13B2, 0x00DE}, {0x1456, 0x02FA}, {0x1498, 0x02FA}};
    for (const Case& c : cases) {
        EXPECT_EQ(cart.rom[c.addr], 0xC3) << std::hex << c.addr;
        EXPECT_EQ(cart.rom[c.addr + 1] | cart.rom[c.addr + 2] << 8, c.target) << std::hex << c.addr;
        EXPECT_NE(rig_code_at(0, c.addr), c.addr) << std::hex << c.addr << " lies inside an instruction";
    }
}

// The per-level tables of this stretch and the speed table before the block reactions hold no
// code.
TEST(PlayerLayout, TablesWithoutCode) { rig_expect_no_code(0, {{0x1F51, 0x1FB0}, {0x1AFF, 0x1BFE}}); }

// Where calls come back and where other code enters run translated.
TEST(PlayerLayout, ReturnPointsRunTranslated)
{
    rig_expect_translated(0, {0x1435, 0x143A, 0x15B9, 0x15F7, 0x1984, 0x19E1, 0x19EB, 0x19F9, 0x1D4B, 0x1D86, 0x1DB1,
                              0x1DDA, 0x18B7, 0x18FF, 0x19DC, 0x1A16, 0x1A21, 0x203E});
}

TEST(PlayerLayout, WallPushGoesToItsProbes)
{
    const RigCart cart = rig_game_cart();
    rig_expect_jumps(cart, 0, {{0x1413, 0x1432, 1, 12}});
}

} // namespace
