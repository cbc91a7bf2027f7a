// Bank 02's layout that other code relies on: every named entry, the call sites and return points
// other banks and trampolines name, the bytes read as data (the level numbers inside the fight
// choice), the restart before each state table, the tables and unknown stretches that hold no
// code; and the sprite-palette selector that reads those level numbers.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

TEST(Bank02Layout, NamedEntries)
{
    rig_expect_entries(2, {
        {"func_02_4000", 0x4000}, {"func_02_418d", 0x418D}, {"func_02_41a7", 0x41A7}, {"func_02_41ba", 0x41BA},
        {"func_02_41bd", 0x41BD}, {"func_02_41cf", 0x41CF}, {"func_02_41db", 0x41DB}, {"func_02_41f7", 0x41F7},
        {"func_02_4240", 0x4240}, {"func_02_426d", 0x426D}, {"func_02_428f", 0x428F}, {"func_02_42d5", 0x42D5},
        {"func_02_4306", 0x4306}, {"func_02_4318", 0x4318}, {"func_02_4338", 0x4338}, {"func_02_4358", 0x4358},
        {"func_02_4381", 0x4381}, {"func_02_4394", 0x4394}, {"func_02_43b0", 0x43B0}, {"func_02_43d0", 0x43D0},
        {"func_02_43ec", 0x43EC}, {"func_02_4403", 0x4403}, {"func_02_441a", 0x441A}, {"func_02_443c", 0x443C},
        {"func_02_4462", 0x4462}, {"func_02_4484", 0x4484}, {"func_02_44a6", 0x44A6}, {"func_02_44c8", 0x44C8},
        {"func_02_44ea", 0x44EA}, {"func_02_4510", 0x4510}, {"func_02_4532", 0x4532}, {"func_02_4554", 0x4554},
        {"func_02_4576", 0x4576}, {"func_02_4583", 0x4583}, {"func_02_4590", 0x4590}, {"func_02_459d", 0x459D},
        {"func_02_45aa", 0x45AA}, {"func_02_45d7", 0x45D7}, {"func_02_45dc", 0x45DC}, {"func_02_45fc", 0x45FC},
        {"func_02_4633", 0x4633}, {"func_02_4638", 0x4638}, {"func_02_463c", 0x463C}, {"func_02_4c31", 0x4C31},
        {"func_02_4d9c", 0x4D9C}, {"func_02_4da9", 0x4DA9}, {"func_02_4dc9", 0x4DC9}, {"func_02_4dfd", 0x4DFD},
        {"func_02_4e6c", 0x4E6C}, {"func_02_5048", 0x5048}, {"func_02_504e", 0x504E}, {"func_02_5285", 0x5285},
        {"func_02_52df", 0x52DF}, {"func_02_5322", 0x5322}, {"func_02_5323", 0x5323}, {"func_02_5354", 0x5354},
        {"func_02_5366", 0x5366}, {"func_02_5385", 0x5385}, {"func_02_5398", 0x5398}, {"func_02_5399", 0x5399},
        {"func_02_53a7", 0x53A7}, {"func_02_53fe", 0x53FE}, {"func_02_5435", 0x5435}, {"func_02_5443", 0x5443},
        {"func_02_56fe", 0x56FE}, {"func_02_5725", 0x5725}, {"func_02_5762", 0x5762}, {"func_02_5c36", 0x5C36},
        {"func_02_5c3f", 0x5C3F}, {"func_02_5c8b", 0x5C8B}, {"func_02_5cac", 0x5CAC}, {"func_02_5cd4", 0x5CD4},
        {"func_02_5cd7", 0x5CD7}, {"func_02_5cda", 0x5CDA}, {"func_02_5cdf", 0x5CDF}, {"func_02_5d4f", 0x5D4F},
        {"func_02_5d83", 0x5D83}, {"func_02_5e07", 0x5E07}, {"func_02_5e67", 0x5E67}, {"func_02_5ef4", 0x5EF4},
        {"func_02_5f46", 0x5F46}, {"func_02_60b9", 0x60B9}, {"func_02_6117", 0x6117}, {"func_02_612c", 0x612C},
        {"func_02_612f", 0x612F}, {"func_02_6372", 0x6372}, {"func_02_68ab", 0x68AB}, {"func_02_6920", 0x6920},
        {"func_02_696d", 0x696D}, {"func_02_6b8b", 0x6B8B}, {"func_02_6c1a", 0x6C1A}, {"func_02_6c55", 0x6C55},
        {"func_02_6d93", 0x6D93}, {"func_02_6fec", 0x6FEC}, {"func_02_714e", 0x714E}, {"func_02_7157", 0x7157},
        {"func_02_715b", 0x715B}, {"func_02_716b", 0x716B}, {"func_02_7177", 0x7177}, {"func_02_717b", 0x717B},
        {"func_02_717f", 0x717F}, {"func_02_7183", 0x7183}, {"func_02_7187", 0x7187}, {"func_02_718f", 0x718F},
        {"func_02_71c8", 0x71C8}, {"func_02_71cf", 0x71CF}, {"func_02_71d6", 0x71D6}, {"func_02_71e4", 0x71E4},
        {"func_02_71eb", 0x71EB}, {"func_02_7224", 0x7224}, {"func_02_7264", 0x7264}, {"func_02_726a", 0x726A},
        {"func_02_7270", 0x7270}, {"func_02_7276", 0x7276}, {"func_02_727c", 0x727C}, {"func_02_7296", 0x7296},
        {"func_02_72c2", 0x72C2}, {"func_02_72db", 0x72DB}, {"func_02_72e8", 0x72E8}, {"func_02_72ef", 0x72EF},
        {"func_02_72f6", 0x72F6}, {"func_02_72fd", 0x72FD}, {"func_02_7309", 0x7309}, {"func_02_7315", 0x7315},
        {"func_02_7321", 0x7321}, {"func_02_732d", 0x732D}, {"func_02_7339", 0x7339}, {"func_02_735a", 0x735A},
        {"func_02_738c", 0x738C}, {"func_02_73b9", 0x73B9}, {"func_02_73c0", 0x73C0}, {"func_02_73d7", 0x73D7},
        {"func_02_73f4", 0x73F4}, {"func_02_73fb", 0x73FB}, {"func_02_7402", 0x7402}, {"func_02_740e", 0x740E},
        {"func_02_7500", 0x7500},
    });
}

TEST(Bank02Layout, CallSitesReturnPointsAndJumpTargets)
{
    rig_expect_starts(2, {
        // the update loop's far calls (0x3A50, 0x3C80) and the removal's (0x3C6C)
        0x4190, 0x4193, 0x4196, 0x4288, 0x428B,
        // the bump's Y step through bank 16 (0x3A64) and the consume's count (0x3A78)
        0x4714, 0x4717, 0x45FC,
        // the spawner's backward walk
        0x4CEB,
        // the boss set-up's clears and calls, the frame's drawing call and its return point
        0x4D9F, 0x4DA2, 0x4DA5, 0x4DA8, 0x4DD3, 0x4DD6,
        // the level comparisons whose operands are read as data
        0x4E02, 0x4E07, 0x4E0C, 0x4E11, 0x4E16, 0x4E1B,
        // the fall's state 0, the far jump to the colour hook and the hook's way back
        0x5328, 0x5393, 0x5398, 0x5399,
        // the handlers' restarts before their state tables
        0x52E7, 0x534D, 0x53EF, 0x5753, 0x5CA1, 0x5D78, 0x5E5C, 0x5F37, 0x6104, 0x63C0, 0x690D, 0x6C03, 0x6DFC,
        // the state dispatches of 0x68AB, 0x6B8B and 0x6D93 behind the routines before their tables
        0x690A, 0x6C00, 0x6DF9,
        // the call return points of kind 0x1B's start state
        0x6FF3, 0x6FFF,
        // the far jump of the palette selector, the reload's call of the start records
        0x754C, 0x7569, 0x756C,
    });
}

TEST(Bank02Layout, DataAndUnknownStretchesHoldNoCode)
{
    rig_expect_no_code(2, {
        {0x4737, 0x4C30}, {0x4E3F, 0x4E6B}, {0x4E9A, 0x5047}, {0x505B, 0x5284}, {0x52E8, 0x5321},
        {0x534E, 0x5353}, {0x53F0, 0x53FD}, {0x5754, 0x5761}, {0x5CA2, 0x5CAB}, {0x5D79, 0x5D82},
        {0x5E5D, 0x5E66}, {0x5F38, 0x5F45}, {0x6105, 0x6116}, {0x63C1, 0x63FE}, {0x690E, 0x691F},
        {0x6C04, 0x6C19}, {0x6DFD, 0x6E16}, {0x71A3, 0x71C7}, {0x71FF, 0x7223}, {0x7356, 0x7359},
        {0x7388, 0x738B}, {0x73B4, 0x73B8},
        // bytes no path reaches
        {0x5396, 0x5397}, {0x7173, 0x7176}, {0x718B, 0x718E}, {0x71DD, 0x71E3}, {0x72AF, 0x72C1}, {0x7329, 0x732C},
    });
}

TEST(Bank02Layout, BytesOtherCodeReads)
{
    const RigCart cart = rig_cartridge();
    auto at = [&](u16 addr) { return cart.rom[2 * 0x4000 + (addr - 0x4000)]; };
    // The level numbers of the fight choice, read by the sprite-palette selector.
    const u16 levels[][2] = {{0x4E03, 0x05}, {0x4E08, 0x09}, {0x4E0D, 0x0D}, {0x4E12, 0x10}, {0x4E17, 0x13},
                             {0x4E1C, 0x17}};
    for (const auto& l : levels)
        EXPECT_EQ(at(l[0]), l[1]) << std::hex << l[0];
    // RST 0x28 right before each state table; the colour hook comes back to a NOP.
    for (u16 rst : {0x52E7, 0x534D, 0x53EF, 0x5753, 0x5CA1, 0x5D78, 0x5E5C, 0x5F37, 0x6104, 0x63C0, 0x690D, 0x6C03,
                    0x6DFC})
        EXPECT_EQ(at(rst), 0xEF) << std::hex << rst;
    EXPECT_EQ(at(0x5398), 0x00);
    // The boss-fight loop keeps RAM bank 0 mapped by writing the bank register at 0x5290.
    EXPECT_EQ(std::vector<u8>(&cart.rom[2 * 0x4000 + 0x0DC4], &cart.rom[2 * 0x4000 + 0x0DC7]),
              (std::vector<u8>{0xEA, 0x90, 0x52}));
    // The far jumps: JP 0x191A at 0x5393 (to 36:7786) and 0x7551 (to 36:7654).
    EXPECT_EQ(std::vector<u8>(&cart.rom[2 * 0x4000 + 0x1393], &cart.rom[2 * 0x4000 + 0x1396]),
              (std::vector<u8>{0xC3, 0x1A, 0x19}));
    EXPECT_EQ(std::vector<u8>(&cart.rom[2 * 0x4000 + 0x354C], &cart.rom[2 * 0x4000 + 0x3554]),
              (std::vector<u8>{0x3E, 0x36, 0x21, 0x54, 0x76, 0xC3, 0x1A, 0x19}));
}

TEST(Bank02Layout, TheLoneReturnAfterTheHandlerTable)
{
    rig_run_cases(rig_game_cart(), {{"RET", 0x5322, {kBank02, {RIG_A, 0x5A}}, {{RIG_A, 0x5A}}, 16}});
}

TEST(PaletteSelector, TheLevelNumbersAreReadFromTheFightChoice)
{
    // The selector compares with the bytes at 0x4E03 ... 0x4E1C, not with numbers of its own:
    // with other bytes there, a level that matches one gets that comparison's selector (0x05,
    // 0x09, 0x0D, 0x10, 0x13, 0x17 in order), and the old level numbers are themselves again.
    RigCart cart = rig_game_cart();
    const u16 operands[] = {0x4E03, 0x4E08, 0x4E0D, 0x4E12, 0x4E17, 0x4E1C};
    for (int i = 0; i < 6; i++)
        rig_place(&cart, 2, operands[i], {(u8)(0x40 + i)});
    struct Case {
        u8 level, selector;
    } cases[] = {{0x40, 0x05}, {0x41, 0x09}, {0x42, 0x0D}, {0x43, 0x10}, {0x44, 0x13}, {0x45, 0x17},
                 {0x05, 0x05}, {0x0D, 0x0D}, {0x46, 0x46}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.level);
        GBContext* m = rig_game_machine(cart, [&](GBContext* g) {
            rig_select_bank(g, 2);
            rig_poke(g, sA269, c.level);
        });
        ASSERT_TRUE(rig_run_to(m, 0x7500, 0x7654));
        EXPECT_EQ(rig_peek(m, sA1CC), c.selector);
        gb_context_destroy(m);
    }
}

TEST(PaletteSelector, LevelNumberGoesToTheSelector)
{
    RigCart cart = rig_game_cart();
    for (u8 level : {0x05, 0x09, 0x0D, 0x10, 0x13, 0x17, 0x0C, 0x00, 0xFF}) {
        SCOPED_TRACE((int)level);
        GBContext* m = rig_game_machine(cart, [&](GBContext* g) {
            rig_select_bank(g, 2);
            rig_poke(g, sA269, level);
            rig_poke(g, sA1CC, 0xEE);
        });
        ASSERT_TRUE(rig_run_to(m, 0x7500, 0x7654));
        EXPECT_EQ(rig_peek(m, sA1CC), level);
        EXPECT_EQ(m->rom_bank, 0x36);
        EXPECT_EQ(rig_peek(m, sA24E), 0x36);
        gb_context_destroy(m);
    }
}

} // namespace
