// The layout of the boss kinds' code that the rest of the game relies on: every named entry, the
// places other code reaches inside it (the store of the level-clear state, the phase end that the
// hoverer's states run into, the high jump's switch, the restarts before the state tables), the
// tables that hold no code, and the bytes of the dispatches by the state itself.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

// Most names repeat their address, so a routine that moves needs both columns changed. The last
// two rows have names of their own. The boss tests call many of these addresses as bare numbers,
// so a change here has to be carried over to them too.
TEST(BossKindsLayout, NamedEntries)
{
    rig_expect_entries(2, {
        {"func_02_5463", 0x5463}, {"func_02_547b", 0x547B}, {"func_02_54b6", 0x54B6}, {"func_02_5508", 0x5508},
        {"func_02_5543", 0x5543}, {"func_02_5606", 0x5606}, {"func_02_5629", 0x5629}, {"func_02_5642", 0x5642},
        {"func_02_5670", 0x5670}, {"func_02_5688", 0x5688}, {"func_02_5698", 0x5698}, {"func_02_56c4", 0x56C4},
        {"func_02_56e1", 0x56E1}, {"func_02_5786", 0x5786}, {"func_02_57bd", 0x57BD}, {"func_02_57cf", 0x57CF},
        {"func_02_57e9", 0x57E9}, {"func_02_57f6", 0x57F6}, {"func_02_57fa", 0x57FA}, {"func_02_5824", 0x5824},
        {"func_02_586c", 0x586C}, {"func_02_5883", 0x5883}, {"func_02_58a4", 0x58A4}, {"func_02_58b3", 0x58B3},
        {"func_02_58c8", 0x58C8}, {"func_02_58f8", 0x58F8}, {"func_02_5912", 0x5912}, {"func_02_5927", 0x5927},
        {"func_02_5954", 0x5954}, {"func_02_595e", 0x595E}, {"func_02_597d", 0x597D}, {"func_02_59a2", 0x59A2},
        {"func_02_59c3", 0x59C3}, {"func_02_59d9", 0x59D9}, {"func_02_5c19", 0x5C19}, {"func_02_5d13", 0x5D13},
        {"func_02_5d29", 0x5D29}, {"func_02_5d3d", 0x5D3D}, {"func_02_5d8f", 0x5D8F}, {"func_02_5dc7", 0x5DC7},
        {"func_02_5ddf", 0x5DDF}, {"func_02_5e6e", 0x5E6E}, {"func_02_5eb5", 0x5EB5}, {"func_02_5ee3", 0x5EE3},
        {"func_02_5f65", 0x5F65}, {"func_02_5f7c", 0x5F7C}, {"func_02_5f82", 0x5F82}, {"func_02_5fb1", 0x5FB1},
        {"func_02_6029", 0x6029}, {"func_02_6064", 0x6064}, {"func_02_607d", 0x607D}, {"func_02_608c", 0x608C},
        {"func_02_6132", 0x6132}, {"func_02_618a", 0x618A}, {"func_02_61b3", 0x61B3}, {"func_02_61d4", 0x61D4},
        {"func_02_61f7", 0x61F7}, {"func_02_6229", 0x6229}, {"func_02_624c", 0x624C}, {"func_02_627e", 0x627E},
        {"func_02_629b", 0x629B}, {"func_02_62a7", 0x62A7}, {"func_02_62be", 0x62BE}, {"func_02_62f1", 0x62F1},
        {"func_02_6300", 0x6300}, {"func_02_630c", 0x630C}, {"func_02_6321", 0x6321}, {"func_02_6337", 0x6337},
        {"func_02_6353", 0x6353}, {"func_02_63ff", 0x63FF}, {"func_02_6420", 0x6420}, {"func_02_642b", 0x642B},
        {"func_02_6448", 0x6448}, {"func_02_64a5", 0x64A5}, {"func_02_64c0", 0x64C0}, {"func_02_6504", 0x6504},
        {"func_02_6527", 0x6527}, {"func_02_6548", 0x6548}, {"func_02_6565", 0x6565}, {"func_02_65b0", 0x65B0},
        {"func_02_65cc", 0x65CC}, {"func_02_65f6", 0x65F6}, {"func_02_6611", 0x6611}, {"func_02_663b", 0x663B},
        {"func_02_665a", 0x665A}, {"func_02_6679", 0x6679}, {"func_02_6689", 0x6689}, {"func_02_66ce", 0x66CE},
        {"func_02_66e9", 0x66E9}, {"func_02_6706", 0x6706}, {"func_02_6747", 0x6747}, {"func_02_6763", 0x6763},
        {"func_02_678d", 0x678D}, {"func_02_67a9", 0x67A9}, {"func_02_67d3", 0x67D3}, {"func_02_67f7", 0x67F7},
        {"func_02_6816", 0x6816}, {"func_02_683a", 0x683A}, {"func_02_6864", 0x6864}, {"func_02_688c", 0x688C},
        {"func_02_68ff", 0x68FF}, {"func_02_6937", 0x6937}, {"func_02_6952", 0x6952}, {"func_02_69bd", 0x69BD},
        {"func_02_6a05", 0x6A05}, {"func_02_6a39", 0x6A39}, {"func_02_6a70", 0x6A70}, {"func_02_6aa5", 0x6AA5},
        {"func_02_6ab0", 0x6AB0}, {"func_02_6ab5", 0x6AB5}, {"func_02_6aca", 0x6ACA}, {"func_02_6aea", 0x6AEA},
        {"func_02_6b01", 0x6B01}, {"func_02_6b30", 0x6B30}, {"func_02_6b37", 0x6B37}, {"func_02_6b4d", 0x6B4D},
        {"func_02_6b6e", 0x6B6E}, {"func_02_6b75", 0x6B75}, {"func_02_6bd1", 0x6BD1}, {"func_02_6bf5", 0x6BF5},
        {"func_02_6c3a", 0x6C3A}, {"func_02_6cb2", 0x6CB2}, {"func_02_6cce", 0x6CCE}, {"func_02_6cf0", 0x6CF0},
        {"func_02_6d31", 0x6D31}, {"func_02_6d60", 0x6D60}, {"func_02_6dd9", 0x6DD9}, {"func_02_6e17", 0x6E17},
        {"func_02_6e3c", 0x6E3C}, {"func_02_6e58", 0x6E58}, {"func_02_6e83", 0x6E83}, {"func_02_6e91", 0x6E91},
        {"func_02_6eae", 0x6EAE}, {"func_02_6edb", 0x6EDB}, {"func_02_6f07", 0x6F07}, {"func_02_6f32", 0x6F32},
        {"func_02_6f79", 0x6F79}, {"func_02_6f86", 0x6F86}, {"func_02_6fe0", 0x6FE0}, {"func_02_7000", 0x7000},
        {"func_02_7015", 0x7015}, {"func_02_70c2", 0x70C2}, {"func_02_70cf", 0x70CF}, {"func_02_70d3", 0x70D3},
        {"func_02_70da", 0x70DA}, {"func_02_711e", 0x711E}, {"func_02_714d", 0x714D}, {"func_02_7577", 0x7577},
        {"hover_phase_end", 0x5FDF}, {"kind_14_high_jump", 0x69FC},
    });
}

// These addresses have to be instruction starts although they are not listed as functions. 0x5692,
// for one, lies ten bytes into the function at 0x5688. Each restart stands one byte before its
// table, as 0x605D does before the drop's table at 0x605E.
TEST(BossKindsLayout, PlacesOtherCodeReaches)
{
    rig_expect_starts(2, {
        // the store of game state 0x1D in the rise off the screen
        0x5692,
        // the restarts before the state tables
        0x5669, 0x56BD, 0x5863, 0x5909, 0x594B, 0x605D, 0x6296, 0x62E4, 0x6AA7, 0x6B32, 0x6B70, 0x6FE5, 0x70C4,
    });
    // 0x5692 comes from the list above. The other four are also named entries, so they are held to
    // this check as well as to the one by name.
    rig_expect_translated(2, {0x5692, 0x5FDF, 0x69FC, 0x6E83, 0x7577});
}

// Both ends of a range belong to the table. 0x605E to 0x6063 is six bytes, or three pointers, and
// the falling drop's code follows at 0x6064. A table that grew by one pointer would run into that
// code.
TEST(BossKindsLayout, TablesHoldNoCode)
{
    // Not every range holds pointers: 0x7039 to 0x70C1 holds the path follower's steps, with X
    // from 0x7039 and Y from 0x707E. Ranges may touch, as those ending at 0x55FD and starting at
    // 0x55FE do.
    rig_expect_no_code(2, {
        {0x5595, 0x55FD}, {0x55FE, 0x5605}, {0x566A, 0x566F}, {0x56BE, 0x56C3}, {0x5864, 0x586B}, {0x590A, 0x5911},
        {0x594C, 0x5953}, {0x59E2, 0x5C18}, {0x605E, 0x6063}, {0x6297, 0x629A}, {0x62E5, 0x62F0}, {0x6472, 0x64A4},
        {0x64EA, 0x6503}, {0x658F, 0x65AF}, {0x66B7, 0x66CD}, {0x6730, 0x6746}, {0x6AA8, 0x6AAF}, {0x6B33, 0x6B36},
        {0x6B71, 0x6B74}, {0x6FE6, 0x6FEB}, {0x7039, 0x70C1}, {0x70C5, 0x70CE},
    });
}

// The store is checked over five bytes because it uses the long form of LD, with the full address
// 0xFF9B, low byte first. A restart is one byte and pushes the address behind it, which is where
// its table begins, so nothing may come between them. The last loop takes five of the thirteen
// restarts. The one at 0x605D is not among them, as its first entry serves state 1 and so is not
// indexed by the state itself.
TEST(BossKindsLayout, Bytes)
{
    const RigCart cart = rig_cartridge();
    // Bank 2 is seen at 0x4000 to 0x7FFF and begins at 0x8000 in the ROM, so 0x5692 is read from
    // offset 0x9692. An address outside that window would read from another bank. The second
    // pointer is one past the end, which gives exactly n bytes.
    auto at = [&](u16 addr, size_t n) {
        return std::vector<u8>(&cart.rom[2 * 0x4000 + (addr - 0x4000)], &cart.rom[2 * 0x4000 + (addr - 0x4000) + n]);
    };
    // The level-clear state: LD A,0x1D; LD [hFF9B],A.
    EXPECT_EQ(at(0x5692, 5), (std::vector<u8>{0x3E, 0x1D, 0xEA, 0x9B, 0xFF}));
    // RST 0x28 before each table.
    for (u16 rst : {0x5669, 0x56BD, 0x5863, 0x5909, 0x594B, 0x605D, 0x6296, 0x62E4, 0x6AA7, 0x6B32, 0x6B70, 0x6FE5,
                    0x70C4})
        EXPECT_EQ(at(rst, 1)[0], 0xEF) << std::hex << rst;
    // The tables indexed by the state itself: LDH A,[hFFDF] straight before the RST.
    for (u16 rst : {0x6AA7, 0x6B32, 0x6B70, 0x6FE5, 0x70C4})
        EXPECT_EQ(at((u16)(rst - 2), 2), (std::vector<u8>{0xF0, 0xDF})) << std::hex << rst;
}

} // namespace
