// The layout that other code relies on in the home bank's event-script, screen and trampoline
// code: named entries, call sites and return points, loop heads and the data stretches.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

TEST(ScriptLayout, NamedEntries)
{
    rig_expect_entries(0, {
        {"func_2089", 0x2089}, {"func_20a4", 0x20A4}, {"func_2202", 0x2202}, {"func_226d", 0x226D},
        {"script_copy_wait", 0x22B9}, {"func_2323", 0x2323}, {"func_265a", 0x265A}, {"func_2728", 0x2728},
        {"func_273e", 0x273E}, {"func_28d9", 0x28D9}, {"func_2974", 0x2974}, {"func_29ca", 0x29CA},
        {"func_29fc", 0x29FC}, {"func_2a58", 0x2A58}, {"func_2a80", 0x2A80}, {"func_2a8b", 0x2A8B},
        {"func_2a96", 0x2A96}, {"func_2aaa", 0x2AAA}, {"func_2abe", 0x2ABE}, {"func_2acc", 0x2ACC},
        {"func_2ad3", 0x2AD3}, {"func_2ade", 0x2ADE}, {"func_2ae9", 0x2AE9}, {"func_2af4", 0x2AF4},
        {"func_2aff", 0x2AFF}, {"func_2b0c", 0x2B0C}, {"func_2b13", 0x2B13}, {"func_2b27", 0x2B27},
        {"func_2b3b", 0x2B3B}, {"func_2b4f", 0x2B4F}, {"func_2b63", 0x2B63}, {"func_2b77", 0x2B77},
        {"func_2b8b", 0x2B8B}, {"func_2be5", 0x2BE5}, {"func_2bf0", 0x2BF0}, {"func_2bfb", 0x2BFB},
        {"func_2c0d", 0x2C0D}, {"func_2c23", 0x2C23}, {"func_2c2e", 0x2C2E}, {"func_2c39", 0x2C39},
        {"func_2c4d", 0x2C4D}, {"func_2c61", 0x2C61}, {"func_2c6c", 0x2C6C}, {"func_2c77", 0x2C77},
        {"func_2c82", 0x2C82}, {"func_2c98", 0x2C98}, {"func_2cae", 0x2CAE}, {"func_2cb9", 0x2CB9},
        {"func_2cc4", 0x2CC4}, {"func_2cdb", 0x2CDB}, {"func_2cf4", 0x2CF4}, {"func_2cff", 0x2CFF},
        {"func_2d0a", 0x2D0A}, {"func_2d15", 0x2D15}, {"func_2d20", 0x2D20}, {"func_2d2b", 0x2D2B},
        {"func_2d41", 0x2D41}, {"func_2d7d", 0x2D7D}, {"func_3f75", 0x3F75}, {"func_3f8e", 0x3F8E},
    });
}

// Call sites, return points and heads that other code names: the interpreter's calls, the shared
// wait's calls, the screen-move strips, the bank select's callers in the far calls, the state-0
// entry's call, the members without a name, and the far-call return points.
TEST(ScriptLayout, InstructionStarts)
{
    rig_expect_starts(0, {
        0x20B4, 0x2178, 0x2186, 0x219C, 0x21E8, 0x22B9, 0x22C4, 0x22C7, 0x22D2, 0x22DE, 0x2359, 0x23E4,
        0x23FA, 0x25AD, 0x28DB, 0x28E1, 0x28E3, 0x297D, 0x2AC0, 0x2AC3, 0x2AC6, 0x2AC8, 0x2B0A, 0x2B1E,
        0x2B32, 0x2B46, 0x2B5A, 0x2B6E, 0x2B82, 0x2AA1, 0x2AB5, 0x2C44, 0x2C58, 0x2C8D, 0x2D36, 0x2CCD,
        0x2CE3, 0x2CE6, 0x3F84, 0x3F9A,
    });
}

// The fade's palettes, the text of the text screen, the scene tables, and the bytes no path reaches
// (the unused routines before 0x2323 and 0x2D7D among them) hold no code.
TEST(ScriptLayout, DataAndUnreachedStretches)
{
    rig_expect_no_code(0, {{0x21E5, 0x21E7}, {0x21FD, 0x2201}, {0x22DF, 0x2322}, {0x268A, 0x26C2},
                           {0x28E7, 0x28EB}, {0x29BD, 0x29C9}, {0x2D4C, 0x2D7C}});
}

// The trampolines and the far calls run translated from their entries.
TEST(ScriptLayout, Translated)
{
    rig_expect_translated(0, {0x2089, 0x20A4, 0x2202, 0x226D, 0x2323, 0x265A, 0x2728, 0x273E, 0x28D9, 0x2974,
                              0x29CA, 0x29FC, 0x2A58, 0x2AAA, 0x2B0C, 0x2B8B, 0x2BFB, 0x2CC4, 0x2D41, 0x2D7D,
                              0x3F75, 0x3F8E});
}

} // namespace
