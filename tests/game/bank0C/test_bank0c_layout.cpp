// Bank 0x0C's layout: the named entries at their addresses, the return points and resume points
// that the dispatcher must find, the continuations reached by far jumps, and the tables and
// picture data as stretches without code.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_0c_4000", 0x4000}, {"func_0c_405f", 0x405F}, {"func_0c_412e", 0x412E}, {"func_0c_4140", 0x4140},
    {"func_0c_416a", 0x416A}, {"func_0c_41c6", 0x41C6}, {"func_0c_426d", 0x426D}, {"func_0c_4291", 0x4291},
    {"func_0c_42c8", 0x42C8}, {"func_0c_42f1", 0x42F1}, {"func_0c_431a", 0x431A}, {"func_0c_4326", 0x4326},
    {"func_0c_437d", 0x437D}, {"func_0c_4398", 0x4398}, {"func_0c_43a9", 0x43A9}, {"func_0c_43b7", 0x43B7},
    {"func_0c_43d6", 0x43D6}, {"func_0c_440d", 0x440D}, {"func_0c_441d", 0x441D}, {"func_0c_4451", 0x4451},
    {"func_0c_445b", 0x445B}, {"func_0c_446b", 0x446B}, {"func_0c_4477", 0x4477}, {"func_0c_44a1", 0x44A1},
    {"func_0c_44ac", 0x44AC}, {"func_0c_450a", 0x450A}, {"func_0c_453b", 0x453B}, {"func_0c_45b6", 0x45B6},
    {"func_0c_4631", 0x4631}, {"func_0c_467a", 0x467A}, {"func_0c_4693", 0x4693}, {"func_0c_469f", 0x469F},
    {"func_0c_46e1", 0x46E1}, {"func_0c_4711", 0x4711}, {"func_0c_474c", 0x474C}, {"func_0c_477b", 0x477B},
    {"func_0c_47a9", 0x47A9}, {"func_0c_47bc", 0x47BC}, {"func_0c_4884", 0x4884}, {"func_0c_497c", 0x497C},
    {"func_0c_49cd", 0x49CD}, {"func_0c_7000", 0x7000}, {"func_0c_706b", 0x706B}, {"func_0c_709c", 0x709C},
    {"func_0c_70a9", 0x70A9}, {"func_0c_70b5", 0x70B5}, {"func_0c_7118", 0x7118}, {"func_0c_7158", 0x7158},
    {"func_0c_7186", 0x7186},
};

// Return points after calls, the restarts of the three dispatchers, loop heads and jumps that
// other routines name.
const std::vector<u16> kStarts = {
    // file select: set-up and frame
    0x4003, 0x4006, 0x4034, 0x4037, 0x407A, 0x407D, 0x4080, 0x40E1, 0x40E4, 0x40FB, 0x40FE, 0x410E, 0x411A, 0x4126,
    0x4129, 0x4131,
    // the figure
    0x4149, 0x417C, 0x41BE, 0x41C1, 0x427A, 0x427D, 0x42CD, 0x42D0, 0x42F6, 0x42F9, 0x4329, 0x439C,
    // level clear
    0x4454, 0x4457, 0x445A, 0x446A, 0x446E, 0x4524, 0x4554, 0x4557,
    // gate screen
    0x45B9, 0x45C5, 0x467D, 0x468C, 0x468F, 0x4692, 0x4696, 0x46B2, 0x46B5,
    // closing picture
    0x477E, 0x4781, 0x4792,
};

const std::vector<u16> kTranslated = {0x4000, 0x405F, 0x416A, 0x441D, 0x4451, 0x45B6, 0x4631, 0x467A,
                                      0x477B, 0x47A9, 0x47BC, 0x4884, 0x49CD, 0x706B, 0x7158};

const std::vector<RigStretch> kData = {
    {0x412A, 0x412D}, {0x4132, 0x413F}, {0x41C2, 0x41C5}, {0x446F, 0x4476}, {0x44F1, 0x4509}, {0x4697, 0x469E},
    {0x46D1, 0x46E0}, {0x4748, 0x474B}, {0x4777, 0x477A}, {0x4985, 0x49CC}, {0x4A2A, 0x4A4D}, {0x4A52, 0x4E51},
    {0x4C92, 0x6791}, {0x688A, 0x6B89}, {0x6FEE, 0x6FFF}, {0x702B, 0x706A},
};

TEST(Bank0CLayout, NamedEntriesAreInstructionStartsAtTheirAddresses) { rig_expect_entries(0x0C, kEntries); }

TEST(Bank0CLayout, AddressesOthersRelyOnAreInstructionStarts) { rig_expect_starts(0x0C, kStarts); }

TEST(Bank0CLayout, EntriesRunTranslated) { rig_expect_translated(0x0C, kTranslated); }

TEST(Bank0CLayout, TablesAndPicturesHoldNoInstruction) { rig_expect_no_code(0x0C, kData); }

// The marker in place goes on to the blink by the jump other routines name.
TEST(Bank0CLayout, JumpsReachTheirTargets) { rig_expect_jumps(rig_game_cart(), 0x0C, {{0x4524, 0x7118, 1, 16}}); }

} // namespace
