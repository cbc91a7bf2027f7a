// The layout of the kinds of 16:6CB4-72BE: named entries, the dispatches, the jumps between
// routines and their targets, the state and step tables as cartridge data, and the alternate kind
// table's slots that lead here.
#include <utility>

#include "tests/game/bank16/last_kinds.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_16_6cb4", 0x6CB4}, {"func_16_6ccf", 0x6CCF}, {"func_16_6ce4", 0x6CE4}, {"func_16_6ced", 0x6CED},
    {"func_16_6cfa", 0x6CFA}, {"func_16_6d11", 0x6D11}, {"func_16_6d1c", 0x6D1C}, {"func_16_6d2d", 0x6D2D},
    {"func_16_6d36", 0x6D36}, {"func_16_6d3c", 0x6D3C}, {"func_16_6d4d", 0x6D4D}, {"func_16_6d5a", 0x6D5A},
    {"func_16_6d72", 0x6D72}, {"func_16_6d85", 0x6D85}, {"func_16_6db1", 0x6DB1}, {"func_16_6ddd", 0x6DDD},
    {"func_16_6ded", 0x6DED}, {"func_16_6df9", 0x6DF9}, {"func_16_6e0d", 0x6E0D}, {"func_16_6e2e", 0x6E2E},
    {"func_16_6e42", 0x6E42}, {"func_16_6ef4", 0x6EF4}, {"func_16_6f04", 0x6F04}, {"func_16_6f19", 0x6F19},
    {"func_16_6f2e", 0x6F2E}, {"func_16_6f40", 0x6F40}, {"func_16_6fd7", 0x6FD7}, {"func_16_6fe4", 0x6FE4},
    {"func_16_6ff4", 0x6FF4}, {"func_16_6ffb", 0x6FFB}, {"func_16_7037", 0x7037}, {"func_16_705e", 0x705E},
    {"func_16_706d", 0x706D}, {"func_16_7078", 0x7078}, {"func_16_7085", 0x7085}, {"func_16_708c", 0x708C},
    {"func_16_70c6", 0x70C6}, {"func_16_70d5", 0x70D5}, {"func_16_70e5", 0x70E5}, {"func_16_70f8", 0x70F8},
    {"func_16_711e", 0x711E}, {"func_16_7137", 0x7137}, {"func_16_715d", 0x715D}, {"func_16_7177", 0x7177},
    {"func_16_7183", 0x7183}, {"func_16_718f", 0x718F}, {"func_16_719b", 0x719B}, {"func_16_71c8", 0x71C8},
    {"func_16_71d3", 0x71D3}, {"func_16_71e4", 0x71E4}, {"func_16_7213", 0x7213}, {"func_16_7229", 0x7229},
    {"func_16_7241", 0x7241}, {"func_16_724a", 0x724A}, {"func_16_7253", 0x7253}, {"func_16_7277", 0x7277},
    {"func_16_728c", 0x728C}, {"func_16_7295", 0x7295}, {"func_16_72aa", 0x72AA},
};

// The dispatches (RST 0x28), the jumps from one routine into another and the addresses they
// reach: the arc flyers' shared tails, the hoppers', faller's and flyer's shared steps, the
// swingers' common end, the shell's return to its set-up.
const std::vector<u16> kStarts = {
    0x6CE6, 0x6D2F, 0x6D4F, 0x6DE2, 0x6EF9, 0x6FD9, 0x706F, 0x70DA, 0x717C, 0x71CA, 0x7243, 0x728E,
    0x6D3A, 0x6E09, 0x6E1E, 0x6E26, 0x6E3E, 0x6E53, 0x6E5E, 0x6F4F, 0x6FF9, 0x7000, 0x7025, 0x708A,
    0x7091, 0x7199, 0x71A5, 0x723F, 0x7266, 0x7274, 0x72BD,
};

const std::vector<RigStretch> kData = {
    {0x6CE7, 0x6CEC}, {0x6D30, 0x6D35}, {0x6D50, 0x6D59}, {0x6DE3, 0x6DEC}, {0x6E62, 0x6EF3},
    {0x6EFA, 0x6F03}, {0x6F55, 0x6FD6}, {0x6FDA, 0x6FE3}, {0x7070, 0x7077}, {0x70DB, 0x70E4},
    {0x717D, 0x7182}, {0x71CB, 0x71D2}, {0x7244, 0x7249}, {0x728F, 0x7294},
};

TEST(LastKindsLayout, Bank16)
{
    expect_kinds_layout(kEntries, kStarts, kData);
    // Code fills the stretch up to the helpers: the last instruction's operand is 16:72BE.
    EXPECT_EQ(rig_code_at(kObjectBank, 0x72BE), 0x72BD);
}

// The unconditional jumps between routines (the conditional ones are followed by the kinds'
// tests): the drifter's set-up, the second arc kind's tails, the shared steps, the turns.
TEST(LastKindsLayout, JumpsBetweenRoutines)
{
    rig_expect_jumps(last_cart(), kObjectBank,
                     {
                         {0x6D3A, 0x6CED, 1, 12},
                         {0x6F16, 0x6E1E, 1, 16},
                         {0x6F2B, 0x6E1E, 1, 16},
                         {0x6F3D, 0x6F4F, 1, 16},
                         {0x6F52, 0x6E53, 1, 16},
                         {0x6FF9, 0x7000, 1, 12},
                         {0x708A, 0x7091, 1, 12},
                         {0x7199, 0x71A5, 1, 12},
                         {0x723F, 0x71D3, 1, 12},
                         {0x7274, 0x5D33, 1, 16},
                     });
}

// The alternate kind table's slots that lead here (cartridge data, placed as the game holds
// them): the set-up run of each through the door 16:4000.
TEST(LastKindsLayout, TheAlternateKindTableLeadsHere)
{
    RigCart cart = last_cart();
    place_kind_slots(&cart, {{true, 0x5C, 0x71C8}, {true, 0x5E, 0x7241}, {true, 0x5F, 0x728C}});
    auto run = [](const char* name, u8 kind, std::vector<RigVal> expect) {
        return kind_setup_case(name, true, kind, std::move(expect));
    };
    rig_run_cases(cart, {
                            run("kind 0x5C: the bobbing shell", 0x5C, {{hFFDF, 1}, {hFFE2, 0x4C}, {hFFEA, 3}}),
                            run("kind 0x5E: the vertical swinger", 0x5E, {{hFFDF, 1}, {hFFE2, 0x48}}),
                            run("kind 0x5F: the horizontal swinger", 0x5F, {{hFFDF, 1}, {hFFE2, 0x48}}),
                        });
}

} // namespace
