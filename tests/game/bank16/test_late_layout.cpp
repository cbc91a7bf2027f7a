// The layout of the kinds of 16:6355-6CB3: named entries, the dispatches, call sites, return
// points and inner addresses that the kinds' descriptions name, the tables as cartridge data,
// the instructions whose operands other decodings start in, the jumps between routines, and the
// kind tables' slots.
#include <utility>

#include "tests/game/bank16/late_kinds.h"

namespace {

const std::vector<RigEntry> kEntries = {
    {"func_16_6355", 0x6355}, {"func_16_63f7", 0x63F7}, {"func_16_6405", 0x6405}, {"func_16_6413", 0x6413},
    {"func_16_641e", 0x641E}, {"func_16_6438", 0x6438}, {"func_16_644f", 0x644F}, {"func_16_6465", 0x6465},
    {"func_16_6478", 0x6478}, {"func_16_6486", 0x6486}, {"func_16_6494", 0x6494}, {"func_16_649f", 0x649F},
    {"func_16_64ad", 0x64AD}, {"func_16_64b8", 0x64B8}, {"func_16_64c6", 0x64C6}, {"func_16_64d4", 0x64D4},
    {"func_16_64e2", 0x64E2}, {"func_16_65c7", 0x65C7}, {"func_16_65e3", 0x65E3}, {"func_16_65ec", 0x65EC},
    {"func_16_660f", 0x660F}, {"func_16_6633", 0x6633}, {"func_16_665a", 0x665A}, {"func_16_6663", 0x6663},
    {"func_16_6667", 0x6667}, {"func_16_6683", 0x6683}, {"func_16_669b", 0x669B}, {"func_16_66a5", 0x66A5},
    {"func_16_66b6", 0x66B6}, {"func_16_66d2", 0x66D2}, {"func_16_66e7", 0x66E7}, {"func_16_6773", 0x6773},
    {"func_16_6793", 0x6793}, {"func_16_679d", 0x679D}, {"func_16_67cb", 0x67CB}, {"func_16_6816", 0x6816},
    {"func_16_683e", 0x683E}, {"func_16_6845", 0x6845}, {"func_16_6850", 0x6850}, {"func_16_6856", 0x6856},
    {"func_16_685c", 0x685C}, {"func_16_687b", 0x687B}, {"func_16_689f", 0x689F}, {"func_16_68c6", 0x68C6},
    {"func_16_68d2", 0x68D2}, {"func_16_68e4", 0x68E4}, {"func_16_692d", 0x692D}, {"func_16_6939", 0x6939},
    {"func_16_6945", 0x6945}, {"func_16_694d", 0x694D}, {"func_16_6969", 0x6969}, {"func_16_6979", 0x6979},
    {"func_16_6992", 0x6992}, {"func_16_69b6", 0x69B6}, {"func_16_69bd", 0x69BD}, {"func_16_69e8", 0x69E8},
    {"func_16_6a0a", 0x6A0A}, {"func_16_6a20", 0x6A20}, {"func_16_6a30", 0x6A30}, {"func_16_6a53", 0x6A53},
    {"func_16_6a5a", 0x6A5A}, {"func_16_6a71", 0x6A71}, {"func_16_6a8f", 0x6A8F}, {"func_16_6aa0", 0x6AA0},
    {"func_16_6aa7", 0x6AA7}, {"func_16_6ab9", 0x6AB9}, {"func_16_6ac6", 0x6AC6}, {"func_16_6ad9", 0x6AD9},
    {"func_16_6af0", 0x6AF0}, {"func_16_6b0f", 0x6B0F}, {"func_16_6b21", 0x6B21}, {"func_16_6b45", 0x6B45},
    {"func_16_6b4b", 0x6B4B}, {"func_16_6b58", 0x6B58}, {"func_16_6b79", 0x6B79}, {"func_16_6b89", 0x6B89},
    {"func_16_6b95", 0x6B95}, {"func_16_6bae", 0x6BAE}, {"func_16_6bb3", 0x6BB3}, {"func_16_6bb8", 0x6BB8},
    {"func_16_6bd0", 0x6BD0}, {"func_16_6be8", 0x6BE8}, {"func_16_6c01", 0x6C01}, {"func_16_6c08", 0x6C08},
    {"func_16_6c11", 0x6C11}, {"func_16_6c3c", 0x6C3C}, {"func_16_6c47", 0x6C47}, {"func_16_6c54", 0x6C54},
    {"func_16_6c65", 0x6C65}, {"func_16_6c7d", 0x6C7D}, {"func_16_6c88", 0x6C88}, {"func_16_6c9b", 0x6C9B},
};

// The dispatches (RST 0x28, the tables after them) and the inner addresses the descriptions name:
// shared steps and tails, leg ends, call sites and the branch targets.
const std::vector<u16> kStarts = {
    0x65E0, 0x6606, 0x667A, 0x6692, 0x66FA, 0x678A, 0x6835, 0x6872, 0x6914, 0x6976, 0x69B1, 0x6A15, 0x6A88,
    0x6ABB, 0x6B4D, 0x6B7E, 0x6C03, 0x6C3E, 0x6C7F, 0x67AB, 0x691D, 0x6953, 0x69C2, 0x6A3E, 0x6A5F, 0x6AAC,
    0x6AB6, 0x6B31, 0x6B3F, 0x6B42, 0x6BBB, 0x6BD3, 0x6C2A, 0x6C78, 0x6CAF,
};

const std::vector<RigStretch> kData = {
    {0x64ED, 0x650F}, {0x6510, 0x6544}, {0x65E1, 0x65E2}, {0x6607, 0x660E}, {0x667B, 0x6682}, {0x6693, 0x669A},
    {0x66FB, 0x66FE}, {0x678B, 0x6792}, {0x6836, 0x683D}, {0x6873, 0x687A}, {0x6915, 0x691C}, {0x6977, 0x6978},
    {0x69B2, 0x69B5}, {0x6A16, 0x6A1F}, {0x6A89, 0x6A8E}, {0x6ABC, 0x6AC5}, {0x6B4E, 0x6B57}, {0x6B7F, 0x6B88},
    {0x6C04, 0x6C07}, {0x6C3F, 0x6C46}, {0x6C80, 0x6C87},
};

// Instructions whose operand holds the first byte of another decoding (never entered).
const struct {
    u16 start, decoding;
} kOperands[] = {{0x69F9, 0x69FA}, {0x69FF, 0x6A00}, {0x6A01, 0x6A02},
                 {0x6B45, 0x6B46}, {0x6C78, 0x6C79}, {0x6CAF, 0x6CB0}};

TEST(LateKindsLayout, Bank16)
{
    expect_kinds_layout(kEntries, kStarts, kData);
    for (const auto& d : kOperands)
        EXPECT_EQ(rig_code_at(kObjectBank, d.decoding), d.start) << std::hex << d.decoding << " lies inside " << d.start;
}

// The jumps from one routine into another: the turns at 16:5D33, the flicker's end into the
// respawn tail, the bouncer's steps across its routines.
TEST(LateKindsLayout, JumpsBetweenRoutines)
{
    rig_expect_jumps(late_cart(), kObjectBank,
                     {
                         {0x6AB6, 0x5D33, 1, 16},
                         {0x6B42, 0x5D33, 1, 16},
                         {0x68CF, 0x6663, 1, 16},
                         {0x6BB1, 0x6BBB, 1, 12},
                         {0x6BCE, 0x6BFC, 1, 12},
                         {0x6BE6, 0x6BFC, 1, 12},
                     });
}

// The alternate kind table's slots that lead here (cartridge data, placed as the game holds
// them): the set-up run of each through the door 16:4000.
TEST(LateKindsLayout, TheKindTableLeadsHere)
{
    RigCart cart = late_cart();
    place_kind_slots(&cart, {{true, 0x35, 0x68D2},
                             {true, 0x36, 0x68E4},
                             {true, 0x37, 0x6969},
                             {true, 0x43, 0x6355},
                             {true, 0x45, 0x65C7},
                             {true, 0x62, 0x6AB9},
                             {true, 0x63, 0x6B4B},
                             {true, 0x64, 0x6B79},
                             {true, 0x65, 0x6C01},
                             {true, 0x66, 0x6C3C},
                             {true, 0x67, 0x6C7D}});
    auto run = [](const char* name, u8 kind, std::vector<RigVal> expect) {
        return kind_setup_case(name, true, kind, std::move(expect));
    };
    rig_run_cases(cart, {
                            run("0x35: the hidden marker", 0x35, {{hFFDF, 1}, {hFFE2, 0x10}, {sAF3E, 1}}),
                            run("0x36: the walking spawner", 0x36, {{hFFDF, 2}, {hFFE2, 0x85}, {sAD05, 0x37}}),
                            run("0x37: its companion", 0x37, {{hFFDF, 1}, {hFFE2, 0x11}}),
                            run("0x43: the circling platform", 0x43, {{hFFDF, 0x10}, {hFFE2, 0x48}}),
                            run("0x45: the rider", 0x45, {{hFFDF, 1}, {hFFE2, 0x4D}}),
                            run("0x62: a ride-triggered bobber", 0x62, {{hFFDF, 3}, {hFFE2, 0x20}}),
                            run("0x63: the other", 0x63, {{hFFDF, 3}, {hFFE8, 0x30}}),
                            run("0x64: the diagonal bouncer", 0x64, {{hFFDF, 2}, {hFFE2, 0x4A}, {hFFEF, 2}}),
                            run("0x65: the stunned bouncer", 0x65, {{hFFDF, 1}, {hFFEC, 0x38}}),
                            run("0x66: the later crusher", 0x66, {{hFFDF, 3}, {hFFE2, 0x48}}),
                            run("0x67: the crumbling block", 0x67, {{hFFDF, 1}, {hFFE2, 0x20}}),
                        });
}

} // namespace
