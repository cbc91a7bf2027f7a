// Every named entry of the home bank's start-up, interrupt, main-loop and dispatch code is an
// instruction start of bank 0 with its stub at its address, and the stretches that are
// cartridge data hold no instruction.
#include <gtest/gtest.h>

#include <set>

#include "game/support/game_image.h"
#include "tests/game/rig.h"

namespace {

const struct {
    const char* name;
    u16 addr;
} kEntries[] = {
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
};

// Instruction starts that other parts of the game rely on: loop heads, call sites, return
// points and the reset entry.
const u16 kStarts[] = {0x0003, 0x0029, 0x0032, 0x0150, 0x0154, 0x0181, 0x0184, 0x0185, 0x0188, 0x01B0,
                       0x01C2, 0x01C9, 0x01CC, 0x01D0, 0x01D3, 0x01E1, 0x01E5, 0x0261, 0x0279, 0x028A,
                       0x028D, 0x029F, 0x02AF, 0x02FA, 0x0300, 0x0322, 0x032D, 0x0350, 0x1913, 0x1916,
                       0x1919, 0x191D, 0x26D2, 0x2716, 0x2727, 0x3734, 0x3E1B, 0x3E21};

const struct {
    u16 first, last;
} kData[] = {{0x000B, 0x0027}, {0x0034, 0x003F}, {0x0043, 0x0047}, {0x004B, 0x004F}, {0x0053, 0x0057},
             {0x005B, 0x00FF}, {0x0104, 0x014F}, {0x01E2, 0x01E4}, {0x02B0, 0x02F7}, {0x03E1, 0x03F0},
             {0x3D42, 0x3DFF}};

std::set<u16> bank0_starts()
{
    std::set<u16> s;
    for (u32 i = 0; i < tambro_code_start_count; i++)
        if (tambro_code_starts[i].bank == 0)
            s.insert(tambro_code_starts[i].addr);
    return s;
}

TEST(HomeEntries, NamedEntriesAreInstructionStartsAtTheirAddresses)
{
    std::set<u16> starts = bank0_starts();
    for (const auto& e : kEntries) {
        u16 bank = 0xFF;
        EXPECT_EQ(rig_symbol(e.name, &bank), e.addr) << e.name;
        EXPECT_EQ(bank, 0) << e.name;
        EXPECT_TRUE(starts.count(e.addr)) << e.name;
    }
    for (u16 a : kStarts)
        EXPECT_TRUE(starts.count(a)) << std::hex << a;
}

TEST(HomeEntries, DataStretchesHoldNoInstruction)
{
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& s = tambro_code_starts[i];
        if (s.bank != 0)
            continue;
        for (const auto& d : kData)
            EXPECT_FALSE(s.addr + s.len - 1 >= d.first && s.addr <= d.last) << std::hex << s.addr;
    }
}

} // namespace
