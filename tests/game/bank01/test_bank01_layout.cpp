// Bank 01's layout: every named entry at its address, the addresses that the rest of the game
// relies on (call sites, return points, the continuations that far jumps reach, the loop tail)
// as instruction starts that run translated, and the tables as stretches without code.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_01_4100", 0x4100}, {"func_01_45c8", 0x45C8}, {"func_01_461e", 0x461E}, {"func_01_463f", 0x463F},
    {"func_01_465a", 0x465A}, {"func_01_4672", 0x4672}, {"func_01_5267", 0x5267}, {"func_01_5272", 0x5272},
    {"func_01_527c", 0x527C}, {"func_01_5297", 0x5297}, {"func_01_52e7", 0x52E7}, {"func_01_5302", 0x5302},
    {"func_01_530d", 0x530D}, {"func_01_534c", 0x534C}, {"func_01_54d8", 0x54D8}, {"func_01_5550", 0x5550},
    {"func_01_5579", 0x5579}, {"func_01_591f", 0x591F}, {"func_01_5960", 0x5960}, {"func_01_5997", 0x5997},
    {"func_01_59df", 0x59DF}, {"func_01_5cf1", 0x5CF1}, {"func_01_5cf2", 0x5CF2}, {"func_01_5d25", 0x5D25},
    {"func_01_6442", 0x6442}, {"func_01_6485", 0x6485},
};

// Call sites and their return points, the jumps and far jumps other code names, the set
// adjustment and the hook's way back.
const std::vector<u16> kStarts = {
    // the fade's drawer call and the number writer's calls
    0x461A,
    0x461D,
    0x526F,
    0x5278,
    0x527B,
    // the player sprite: the jump to 0x534C, the set adjustment, the push and far jump to the hook,
    // the drawer and digit calls
    0x5331,
    0x5447,
    0x54C8,
    0x54CE,
    0x54CF,
    0x54D4,
    0x54FB,
    0x54FE,
    0x5518,
    0x551B,
    0x5544,
    0x5547,
    0x554C,
    0x554F,
    // the spawner's call of the objects' marker
    0x5993,
    0x5996,
    // the block effects: drawer calls, block writes, background-map addresses, the far jumps into
    // bank 0x24 and the used block's tiles
    0x5A30,
    0x5A33,
    0x5A45,
    0x5A48,
    0x5ADA,
    0x5ADD,
    0x5B36,
    0x5B39,
    0x5BAE,
    0x5BB1,
    0x5A74,
    0x5A77,
    0x5A7C,
    0x5A7F,
    0x5A8A,
    0x5A8D,
    0x5A98,
    0x5A9B,
    0x5B44,
    0x5B47,
    0x5B4A,
    0x5BC3,
    0x5BC6,
    0x5BD0,
    0x5BD3,
    0x5BD6,
    0x5BFE,
    0x5C01,
    0x5C04,
    0x5C2C,
    0x5C2F,
    0x5BF0,
    0x5C1E,
    0x5C49,
    0x5B63,
    0x5B6D,
    // the level status routine's flash call, the effect sprite's calls
    0x5D41,
    0x5D44,
    0x64C0,
    0x64C3,
    0x64F0,
    0x64F3,
    0x6525,
    0x6528,
};

// What far jumps and the dispatcher reach.
const std::vector<u16> kTranslated = {0x4100, 0x45C8, 0x461E, 0x463F, 0x4672, 0x5297, 0x52E7, 0x5302, 0x530D, 0x534C,
                                      0x54D8, 0x5550, 0x5579, 0x591F, 0x5960, 0x5997, 0x59DF, 0x5CF2, 0x5D25, 0x6485};

// The tables the routines read and the bytes before the fade.
const std::vector<RigStretch> kData = {
    {0x45C6, 0x45C7}, {0x5348, 0x534B}, {0x55CB, 0x560A}, {0x5A4A, 0x5A71},
    {0x5AE0, 0x5AF8}, {0x5AF9, 0x5AFC}, {0x5BB4, 0x5BBB}, {0x647D, 0x6484},
};

TEST(Bank01Layout, NamedEntriesAreInstructionStartsAtTheirAddresses) { rig_expect_entries(1, kEntries); }

TEST(Bank01Layout, AddressesOthersRelyOnAreInstructionStarts) { rig_expect_starts(1, kStarts); }

TEST(Bank01Layout, EntriesRunTranslated) { rig_expect_translated(1, kTranslated); }

TEST(Bank01Layout, TablesHoldNoInstruction) { rig_expect_no_code(1, kData); }

// The jumps that other pieces of the game name: 0x5297 on to the bank choice, 0x5550's way on to
// the far jump that both player entries share.
TEST(Bank01Layout, JumpsReachTheirTargets)
{
    rig_expect_jumps(rig_game_cart(), 1,
                     {
                         {0x5297, 0x465A, 1, 16},
                         {0x5576, 0x54C8, 1, 16},
                     });
}

} // namespace
