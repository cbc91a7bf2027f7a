// Game state 0x0B: the level header from the bank-01 table, the alternative start's first 8
// bytes from the bank-0 table, and the state after.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kHeaderLoad = 0x5579;

// Headers of levels 3 and 0x1E in bank 01, the pointer table naming them, and the bank-0 table of
// alternative starts (31 levels of 8 bytes up to the home bank's code at 0x3873) filled with its
// offsets.
RigCart header_cart()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> pointers(0x40, 0);
    pointers[2 * 3] = 0x00, pointers[2 * 3 + 1] = 0x70;
    pointers[2 * 0x1E] = 0x20, pointers[2 * 0x1E + 1] = 0x70;
    rig_table(&cart, 1, 0x55CB, pointers);
    std::vector<u8> headers(0x40);
    for (int i = 0; i < 0x40; i++)
        headers[i] = (u8)(0x80 + i);
    rig_table(&cart, 1, 0x7000, headers);
    std::vector<u8> starts(0xF8);
    for (int i = 0; i < 0xF8; i++)
        starts[i] = (u8)i;
    rig_table(&cart, 0, 0x377B, starts);
    return cart;
}

// The header as the copies leave it: the first 8 bytes from `first`, the rest from `rest`.
std::vector<RigVal> header(u8 first, u8 rest)
{
    std::vector<RigVal> v;
    for (int i = 0; i < 20; i++)
        v.push_back({(u16)(sA800 + i), (u16)(u8)(i < 8 ? first + i : rest + i)});
    v.push_back({(u16)(sA800 + 20), 0xEE});
    return v;
}

std::vector<RigVal> with(std::vector<RigVal> v, std::vector<RigVal> more)
{
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

void mark_header(GBContext* c)
{
    for (int i = 0; i <= 20; i++)
        rig_poke(c, (u16)(sA800 + i), 0xEE);
}

TEST(LevelHeaderLoad, TheHeaderAndTheAlternativeStart)
{
    std::vector<RigCase> cases = {
        {"level 3",
         kHeaderLoad,
         {{sA269, 3}, {sA27D, 0xF7}, {sA2A0, 0x55}, {hFF9B, 0x0B}},
         with(header(0x80, 0x80), {{sA2A0, 0}, {hFF9B, 2}})},
        {"level 3, alternative start",
         kHeaderLoad,
         {{sA269, 3}, {sA27D, 0x08}, {hFF9B, 0x0B}},
         with(header(0x18, 0x80), {{sA2A0, 0xFF}, {hFF9B, 2}})},
        {"level 0x1E, alternative start",
         kHeaderLoad,
         {{sA269, 0x1E}, {sA27D, 0xFF}, {hFF9B, 0x0B}},
         with(header(0xF0, 0xA0), {{sA2A0, 0xFF}})},
    };
    for (RigCase& c : cases)
        c.setup = mark_header;
    rig_run_cases(header_cart(), cases);
}

// Level 0x23 reads its pointer from past the 32 entries and its alternative start from the
// 8-bit product 0x18, that of level 3.
TEST(LevelHeaderLoad, LevelsPastThirtyTwoWrapInTheStartTable)
{
    RigCart cart = header_cart();
    rig_table(&cart, 1, 0x55CB + 2 * 0x23, {0x00, 0x70});
    std::vector<RigCase> cases = {
        {"level 0x23", kHeaderLoad, {{sA269, 0x23}, {sA27D, 0x08}}, with(header(0x18, 0x80), {{sA2A0, 0xFF}})},
    };
    cases[0].setup = mark_header;
    rig_run_cases(cart, cases);
}

} // namespace
