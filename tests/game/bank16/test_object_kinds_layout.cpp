// The layout of the kinds of 16:4444-4F4B and the routines they bring along (the long rising lift,
// the two other bouncing walkers, the turn-round tails): named entries, the call sites, return
// points and inner addresses that the kinds' descriptions name, the state tables as cartridge
// data, and the instructions whose operands other decodings start in.
#include "tests/game/bank16/kind_tables.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_16_4444", 0x4444}, {"func_16_4463", 0x4463}, {"func_16_44cb", 0x44CB}, {"func_16_44e0", 0x44E0},
    {"func_16_44f3", 0x44F3}, {"func_16_450c", 0x450C}, {"func_16_451c", 0x451C}, {"func_16_452a", 0x452A},
    {"func_16_4537", 0x4537}, {"func_16_4541", 0x4541}, {"func_16_4566", 0x4566}, {"func_16_45a2", 0x45A2},
    {"func_16_45b6", 0x45B6}, {"func_16_45cb", 0x45CB}, {"func_16_45da", 0x45DA}, {"func_16_45ed", 0x45ED},
    {"func_16_462e", 0x462E}, {"func_16_4642", 0x4642}, {"func_16_464e", 0x464E}, {"func_16_466d", 0x466D},
    {"func_16_46e1", 0x46E1}, {"func_16_46e6", 0x46E6}, {"func_16_46eb", 0x46EB}, {"func_16_46f5", 0x46F5},
    {"func_16_4755", 0x4755}, {"func_16_47a1", 0x47A1}, {"func_16_47bd", 0x47BD}, {"func_16_47d3", 0x47D3},
    {"func_16_47d7", 0x47D7}, {"func_16_4804", 0x4804}, {"func_16_480f", 0x480F}, {"func_16_4814", 0x4814},
    {"func_16_4823", 0x4823}, {"func_16_4835", 0x4835}, {"func_16_4848", 0x4848}, {"func_16_4865", 0x4865},
    {"func_16_4883", 0x4883}, {"func_16_4929", 0x4929}, {"func_16_4972", 0x4972}, {"func_16_49a6", 0x49A6},
    {"func_16_49ca", 0x49CA}, {"func_16_49f7", 0x49F7}, {"func_16_4a14", 0x4A14}, {"func_16_4a35", 0x4A35},
    {"func_16_4a3d", 0x4A3D}, {"func_16_4a50", 0x4A50}, {"func_16_4a6f", 0x4A6F}, {"func_16_4a82", 0x4A82},
    {"func_16_4abe", 0x4ABE}, {"func_16_4ad3", 0x4AD3}, {"func_16_4b0f", 0x4B0F}, {"func_16_4b31", 0x4B31},
    {"func_16_4b43", 0x4B43}, {"func_16_4b58", 0x4B58}, {"func_16_4b9c", 0x4B9C}, {"func_16_4bba", 0x4BBA},
    {"func_16_4bcb", 0x4BCB}, {"func_16_4be6", 0x4BE6}, {"func_16_4c00", 0x4C00}, {"func_16_4c1a", 0x4C1A},
    {"func_16_4c37", 0x4C37}, {"func_16_4c41", 0x4C41}, {"func_16_4c52", 0x4C52}, {"func_16_4c6a", 0x4C6A},
    {"func_16_4c85", 0x4C85}, {"func_16_4c9f", 0x4C9F}, {"func_16_4cb9", 0x4CB9}, {"func_16_4cd6", 0x4CD6},
    {"func_16_4ce0", 0x4CE0}, {"func_16_4d01", 0x4D01}, {"func_16_4d22", 0x4D22}, {"func_16_4d34", 0x4D34},
    {"func_16_4d56", 0x4D56}, {"func_16_4d78", 0x4D78}, {"func_16_4d9a", 0x4D9A}, {"func_16_4dbf", 0x4DBF},
    {"func_16_4dd1", 0x4DD1}, {"func_16_4de5", 0x4DE5}, {"func_16_4e04", 0x4E04}, {"func_16_4e12", 0x4E12},
    {"func_16_4e20", 0x4E20}, {"func_16_4e38", 0x4E38}, {"func_16_4e57", 0x4E57}, {"func_16_4e7e", 0x4E7E},
    {"func_16_4ea7", 0x4EA7}, {"func_16_4ebe", 0x4EBE}, {"func_16_4ec8", 0x4EC8}, {"func_16_4ee9", 0x4EE9},
    {"func_16_4f0a", 0x4F0A}, {"func_16_4f2b", 0x4F2B}, {"func_16_51a3", 0x51A3}, {"func_16_51d2", 0x51D2},
    {"func_16_51d8", 0x51D8}, {"func_16_5b0e", 0x5B0E}, {"func_16_5d2d", 0x5D2D}, {"func_16_5d33", 0x5D33},
    {"func_16_69d3", 0x69D3},
};

// Dispatches (RST 0x28), call sites and return points, and the inner addresses the kinds'
// descriptions name: set-ups, shared steps, leg ends, the far jumps' targets.
const std::vector<u16> kStarts = {
    0x4460, 0x455D, 0x45F8, 0x4613, 0x461A, 0x4645, 0x468C, 0x46BD, 0x46BF, 0x470E, 0x4711, 0x475F, 0x4787, 0x47EE,
    0x4800, 0x4803, 0x4806, 0x4844, 0x4847, 0x485C, 0x48E5, 0x49BD, 0x49D3, 0x49E7, 0x4A00, 0x4A1A, 0x4A30, 0x4A79,
    0x4B21, 0x4B24, 0x4B53, 0x4BDC, 0x4BDD, 0x4BF9, 0x4C22, 0x4C7B, 0x4C7C, 0x4C98, 0x4CC1, 0x4CFC, 0x4D11, 0x4D17,
    0x4D4D, 0x4DAA, 0x4DE0, 0x4E31, 0x4E76, 0x4E9A, 0x4EAF, 0x4EF9, 0x51C2, 0x51CD, 0x51D5, 0x51DB, 0x4505,
};

const std::vector<RigStretch> kData = {
    {0x4461, 0x4462}, {0x455E, 0x4565}, {0x4646, 0x464D}, {0x4807, 0x480E}, {0x485D, 0x4864}, {0x49BE, 0x49C9},
    {0x4A7A, 0x4A81}, {0x4B54, 0x4B57}, {0x4BDE, 0x4BE5}, {0x4C7D, 0x4C84}, {0x4CFD, 0x4D00}, {0x4D4E, 0x4D55},
    {0x4DE1, 0x4DE4}, {0x4E32, 0x4E37}, {0x4E9B, 0x4EA6}, {0x51CE, 0x51D1},
};

// Instructions whose operand holds the first byte of another decoding (never entered).
const struct {
    u16 start, decoding;
} kOperands[] = {{0x4505, 0x4506}, {0x46BD, 0x46BE}, {0x46E1, 0x46E2}, {0x4A30, 0x4A31}, {0x4B24, 0x4B25},
                 {0x4BF9, 0x4BFA}, {0x4C98, 0x4C99}, {0x4D17, 0x4D18}, {0x4E4E, 0x4E4F}, {0x4E76, 0x4E77},
                 {0x4EF9, 0x4EFA}, {0x51C2, 0x51C3}, {0x4B0F, 0x4B11}, {0x4B31, 0x4B33}, {0x46BF, 0x46C0}};

TEST(ObjectKindsLayout, Bank16)
{
    expect_kinds_layout(kEntries, kStarts, kData);
    for (const auto& d : kOperands)
        EXPECT_EQ(rig_code_at(kObjectBank, d.decoding), d.start)
            << std::hex << d.decoding << " lies inside " << d.start;
}

// The far jumps into the shared routines: the mover's landings, the long lift's states, the
// bouncing walkers' kind routines into the shared dispatch.
TEST(ObjectKindsLayout, SharedTargets)
{
    rig_expect_jumps(kinds_cart(), kObjectBank,
                     {
                         {0x48E5, 0x5D2D, 1, 16},
                         {0x51D5, 0x4E38, 1, 16},
                         {0x51DB, 0x4E57, 1, 16},
                     });
}

} // namespace

namespace {

// The kind tables' slots that lead to these kinds (cartridge data, placed here as the game holds
// them): the set-up run of each, through the door 16:4000.
TEST(ObjectKindsLayout, TheKindTablesLeadHere)
{
    RigCart cart = kinds_cart();
    place_kind_slots(&cart, {{true, 0x04, 0x4444},
                             {true, 0x42, 0x44CB},
                             {true, 0x0C, 0x44E0},
                             {true, 0x0D, 0x4541},
                             {true, 0x08, 0x462E},
                             {true, 0x60, 0x4DD1},
                             {true, 0x2F, 0x4E12},
                             {true, 0x61, 0x4E12},
                             {false, 0x5A, 0x5B0E}});
    auto run = kind_setup_case;
    rig_run_cases(
        cart,
        {
            run("alternate kind 0x04: the carried block", true, 0x04, {{hFFDF, 1}, {hFFE2, 0}}),
            run("alternate kind 0x42: the downward pop-up mover", true, 0x42,
                {{hFFDC, 0x80}, {hFFDF, 1}, {hFFE2, 0x44}}),
            run("alternate kind 0x0C: the upward pop-up mover", true, 0x0C, {{hFFDC, 0x80}, {hFFDF, 1}}),
            run("alternate kind 0x0D: the pop-up shooter", true, 0x0D, {{hFFDC, 0x80}, {hFFDD, 0x20}, {hFFDF, 1}}),
            run("alternate kind 0x08: the bouncing walker", true, 0x08, {{hFFE2, 0x56}, {hFFDF, 2}}),
            run("alternate kind 0x60: the falling platform", true, 0x60, {{hFFE2, 0x20}, {hFFDF, 2}}),
            run("alternate kind 0x2F: the rising lift", true, 0x2F, {{hFFE2, 0x20}, {hFFDF, 3}}),
            run("alternate kind 0x61: the rising lift", true, 0x61, {{hFFE2, 0x20}, {hFFDF, 3}}),
            run("kind 0x5A: the turning bouncing walker", false, 0x5A, {{hFFE2, 0x4D}, {hFFDF, 2}}),
        });
}

} // namespace
