// The layout of the kinds of 16:5C00 on (the lunge and rise states to the pacing patrollers, and
// the wave platform, ledge pacer, ceiling patroller states and the thrower's walk back in the
// folded movers' routine): named entries, the inner addresses and jump sites the descriptions
// name, the tables as cartridge data, the instructions whose operands other decodings start in,
// and the kind tables' slots.
#include <utility>

#include "tests/game/bank16/later_kinds.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_16_5da8", 0x5DA8}, {"func_16_5dc7", 0x5DC7}, {"func_16_5eb5", 0x5EB5}, {"func_16_5ee1", 0x5EE1},
    {"func_16_5fdf", 0x5FDF}, {"func_16_5ff8", 0x5FF8}, {"func_16_601c", 0x601C}, {"func_16_6031", 0x6031},
    {"func_16_6055", 0x6055}, {"func_16_606f", 0x606F}, {"func_16_60aa", 0x60AA}, {"func_16_60fe", 0x60FE},
    {"func_16_611e", 0x611E}, {"func_16_6148", 0x6148}, {"func_16_6154", 0x6154}, {"func_16_616d", 0x616D},
    {"func_16_6173", 0x6173}, {"func_16_6179", 0x6179}, {"func_16_6197", 0x6197}, {"func_16_619c", 0x619C},
    {"func_16_61be", 0x61BE}, {"func_16_61d4", 0x61D4}, {"func_16_61f6", 0x61F6}, {"func_16_620c", 0x620C},
    {"func_16_6221", 0x6221}, {"func_16_6228", 0x6228}, {"func_16_6236", 0x6236}, {"func_16_624a", 0x624A},
    {"func_16_6258", 0x6258}, {"func_16_627a", 0x627A}, {"func_16_627b", 0x627B}, {"func_16_62a5", 0x62A5},
    {"func_16_62cc", 0x62CC}, {"func_16_62d0", 0x62D0}, {"func_16_62f7", 0x62F7}, {"func_16_630e", 0x630E},
    {"func_16_6332", 0x6332}, {"func_16_6339", 0x6339}, {"func_16_6545", 0x6545}, {"func_16_6578", 0x6578},
    {"func_16_658d", 0x658D}, {"func_16_66ff", 0x66FF}, {"func_16_6710", 0x6710}, {"func_16_6721", 0x6721},
    {"func_16_6739", 0x6739}, {"func_16_6751", 0x6751}, {"func_16_6762", 0x6762}, {"func_16_6801", 0x6801},
};

// The dispatches (RST 0x28), the turn of the lunge, the shared steps and ends (the hop, the
// release, the patrollers' dispatch, the wave), and the jumps to the turn-round tail.
const std::vector<u16> kStarts = {0x5DF9, 0x5FF1, 0x6050, 0x607E, 0x60CC, 0x60D5, 0x613F, 0x618E, 0x6205,
                                  0x6247, 0x6274, 0x62EC, 0x6325, 0x632D, 0x6573, 0x6580, 0x6595, 0x65A0,
                                  0x670C, 0x671D, 0x674C, 0x675E, 0x676F, 0x6813};

const std::vector<RigStretch> kData = {
    {0x5FF2, 0x5FF7}, {0x6051, 0x6054}, {0x60CD, 0x60D4}, {0x6140, 0x6147}, {0x618F, 0x6196}, {0x6206, 0x620B},
    {0x6248, 0x6249}, {0x6275, 0x6279}, {0x62ED, 0x62F6}, {0x632E, 0x6331}, {0x6574, 0x6577}, {0x674D, 0x6750},
};

// The first bytes of decodings that start inside instructions (never entered).
const std::vector<u16> kOperands = {0x5DEA, 0x5E02, 0x6018, 0x60A8, 0x623C, 0x6267, 0x6298, 0x62A1, 0x62C5, 0x6737};

TEST(LaterKindsLayout, Bank16)
{
    expect_kinds_layout(kEntries, kStarts, kData);
    rig_expect_operands(kObjectBank, kOperands);
}

TEST(LaterKindsLayout, TheThrowersWalkBackTurnsThroughTheTail)
{
    rig_expect_jumps(later_cart(), kObjectBank, {{0x6813, 0x5D2D, 1, 16}});
}

// The alternate kind table's slots that lead here (cartridge data, placed as the game holds them):
// the set-up run of each through the door 16:4000.
TEST(LaterKindsLayout, TheKindTablesLeadHere)
{
    RigCart cart = later_cart();
    place_kind_slots(&cart, {{true, 0x34, 0x61F6},
                             {true, 0x3E, 0x6236},
                             {true, 0x3F, 0x6258},
                             {true, 0x40, 0x62D0},
                             {true, 0x41, 0x630E},
                             {true, 0x44, 0x6545}});
    auto run = [](const char* name, u8 kind, std::vector<RigVal> expect) {
        return kind_setup_case(name, true, kind, std::move(expect));
    };
    rig_run_cases(cart,
                  {
                      run("kind 0x34: the sleeper", 0x34, {{hFFDF, 3}, {hFFE2, 0x4D}}),
                      run("kind 0x3E: the carrier platform", 0x3E, {{hFFDF, 1}, {hFFE2, 0x20}}),
                      run("kind 0x3F: the sinking platform", 0x3F, {{hFFDF, 0}, {hFFE2, 0x20}}),
                      run("kind 0x40: the emerging bouncing walker", 0x40, {{hFFDF, 5}, {hFFDC, 0x80}}),
                      run("kind 0x41: the pacing patroller", 0x41, {{hFFDF, 2}, {hFFE9, 0x38}}),
                      run("kind 0x44: the wave platform", 0x44, {{hFFDF, 2}, {hFFE2, 0x20}, {sAD05, 0x45}}),
                  });
}

} // namespace
