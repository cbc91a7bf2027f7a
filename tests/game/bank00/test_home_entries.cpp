// The home bank's layout: every named entry is an instruction start of bank 0 at its address,
// the addresses that other parts of the game rely on (loop heads, call sites, return points,
// the level code's entries) are instruction starts that run translated, the stretches that are
// cartridge data hold no instruction, and each vector's jump reaches its target.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/support/game_image.h"
#include "tests/game/rig_cases.h"

namespace {

// The start-up, interrupt, main-loop and dispatch code.
const std::vector<RigEntry> kEntries = {
    {"rst_00", 0x0000}, {"rst_08", 0x0008}, {"rst_28", 0x0028}, {"func_0033", 0x0033}, {"int_vblank", 0x0040},
    {"int_lcd_stat", 0x0048}, {"int_timer", 0x0050}, {"int_serial", 0x0058}, {"gb_main", 0x0100},
    {"func_0153", 0x0153}, {"func_0347", 0x0347}, {"func_01bb", 0x01BB}, {"func_01c5", 0x01C5},
    {"func_0264", 0x0264}, {"func_02ad", 0x02AD}, {"func_02f8", 0x02F8}, {"func_02fe", 0x02FE},
    {"func_02ff", 0x02FF}, {"func_031c", 0x031C}, {"func_0327", 0x0327}, {"func_0336", 0x0336},
    {"func_033f", 0x033F}, {"func_0348", 0x0348}, {"func_03af", 0x03AF}, {"func_1905", 0x1905},
    {"func_191a", 0x191A}, {"func_2a4d", 0x2A4D}, {"func_2c18", 0x2C18}, {"func_2ca3", 0x2CA3},
    {"func_26c3", 0x26C3}, {"func_26d7", 0x26D7}, {"func_2712", 0x2712}, {"func_2ce9", 0x2CE9},
    {"func_3a14", 0x3A14}, {"func_372a", 0x372A}, {"func_3e00", 0x3E00}, {"func_3e07", 0x3E07},
    {"func_3e10", 0x3E10}, {"func_3e22", 0x3E22}, {"func_3e2b", 0x3E2B}, {"func_3e34", 0x3E34},
    {"func_3e46", 0x3E46}, {"func_3e51", 0x3E51}, {"func_3e73", 0x3E73}, {"func_3e7b", 0x3E7B},
    {"func_3e8f", 0x3E8F}, {"func_3ea4", 0x3EA4}, {"func_3ecb", 0x3ECB}, {"func_3ef2", 0x3EF2},
    {"func_3f0e", 0x3F0E}, {"func_3f30", 0x3F30},
    // the soft reset's sound step, the palette-set load's last instruction, the STAT handler's
    {"func_029f", 0x029F}, {"func_1919", 0x1919}, {"func_3734", 0x3734},
};

// Instruction starts that other parts of the game rely on: loop heads, call sites, return
// points and the reset entry.
const std::vector<u16> kStarts = {
    0x0003, 0x0029, 0x0032, 0x0150, 0x0154, 0x0181, 0x0184, 0x0185, 0x0188, 0x01B0, 0x01C2, 0x01C9, 0x01CC,
    0x01D0, 0x01D3, 0x01E1, 0x01E5, 0x0261, 0x0279, 0x028A, 0x028D, 0x029F, 0x02AF, 0x02FA, 0x0300, 0x0322,
    0x032D, 0x0350, 0x1913, 0x1916, 0x1919, 0x191D, 0x26D2, 0x2716, 0x2727, 0x3734, 0x3E1B, 0x3E21,
};

// The level code's entries, each run translated.
const std::vector<u16> kLevelEntries = {
    0x0B2A, 0x0D37, 0x0DAF, 0x0DD3, 0x0DED, 0x0E04, 0x0E34, 0x0E63, 0x0E91, 0x0EB0, 0x0EC3, 0x0ECA, 0x0ED2, 0x0EE4, // camera
    0x129F, 0x12B0, 0x132D, 0x1330, 0x14BF,                                             // ground and push steps
    0x25AF, 0x25C6, 0x25C9, 0x25D2, 0x2652, 0x29DD, 0x29E0, 0x29F4, 0x2A63,             // banked loads
    0x27AF, 0x27B5, 0x27B8, 0x2756, 0x275E, 0x2761, 0x311A, 0x3127, 0x3132, 0x3147,     // states 5, 8, 9
    0x38B9, 0x3911,                                                                     // recorded input
    0x1E36, 0x1E3B, 0x1E48, 0x1E7C, 0x1E8D, 0x1E9C, 0x1EF5, 0x1EFA,                     // probes
    0x3451, 0x346B, 0x3475, 0x347E, 0x3534, 0x3539,                                     // item effects
    0x0361, 0x0386, 0x039E, 0x03A9, 0x03F1, 0x0F2A,                                     // level load
    0x0F71, 0x0F7E, 0x0F81, 0x0F8D, 0x0FAE, 0x0FBB, 0x10EC, 0x1104, 0x1108, 0x1129, 0x112D, 0x1150, 0x1153, 0x1157,
    0x117C, 0x1180, // update chain
};

const std::vector<RigStretch> kData = {
    // the vector area, the header, the state table, the palette table
    {0x000B, 0x0027}, {0x0034, 0x003F}, {0x0043, 0x0047}, {0x004B, 0x004F}, {0x0053, 0x0057}, {0x005B, 0x00FF},
    {0x0104, 0x014F}, {0x01E2, 0x01E4}, {0x02B0, 0x02F7}, {0x03E1, 0x03F0}, {0x3D42, 0x3DFF},
    // inside the level code
    {0x0DA4, 0x0DAE}, {0x268B, 0x26C2}, {0x3439, 0x3450},
};

TEST(HomeLayout, NamedEntriesAreInstructionStartsAtTheirAddresses) { rig_expect_entries(0, kEntries); }

TEST(HomeLayout, AddressesOthersRelyOnAreInstructionStarts)
{
    rig_expect_starts(0, kStarts);
    rig_expect_starts(0, kLevelEntries);
}

TEST(HomeLayout, LevelEntriesRunTranslated) { rig_expect_translated(0, kLevelEntries); }

TEST(HomeLayout, DataStretchesHoldNoInstruction) { rig_expect_no_code(0, kData); }

// The restarts 0x00 and 0x08, the interrupt vectors and the start entry jump where the game's
// other code expects (0x0100: NOP, JP 0x0150, JP 0x01E5); each JP takes 16 cycles.
TEST(HomeLayout, EachVectorsJumpReachesItsTarget)
{
    rig_expect_jumps(rig_game_cart(), 0,
                     {
                         {0x0000, 0x01E5, 1, 16},
                         {0x0008, 0x01E5, 1, 16},
                         {0x0040, 0x0154, 1, 16},
                         {0x0048, 0x372A, 1, 16},
                         {0x0050, 0x0347, 1, 16},
                         {0x0058, 0x0153, 1, 16},
                         {0x0100, 0x01E5, 3, 4 + 16 + 16},
                     });
}

// The camera reaches the screen-entry script from five places, each after storing a transition
// direction; other code knows the upward one by its address.
TEST(HomeLayout, ScreenEntryScriptCallSites)
{
    const u8* bank0 = rig_image_bank(0);
    ASSERT_NE(bank0, nullptr);
    std::vector<u16> sites;
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& c = tambro_code_starts[i];
        if (c.bank != 0 || c.addr < 0x0B2A || c.addr > 0x0F0A || c.len != 3)
            continue;
        const u8 op = bank0[c.addr];
        const bool is_call = op == 0xCD || (op & 0xE7) == 0xC4;
        if (is_call && bank0[c.addr + 1] == 0x0B && bank0[c.addr + 2] == 0x0F)
            sites.push_back(c.addr);
    }
    ASSERT_EQ(sites.size(), 5u);
    EXPECT_NE(std::find(sites.begin(), sites.end(), 0x0D37), sites.end());
    EXPECT_EQ(bank0[0x0D37], 0xCC); // CALL Z: only while the camera is not frozen
    EXPECT_EQ(bank0[0x0DA3], 0xC9); // the routine's RET, just before its data
}

} // namespace
