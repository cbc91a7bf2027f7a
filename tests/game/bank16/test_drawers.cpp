// The object drawers of the level banks: the standard drawer at 0x4000 of banks 0x23, 0x28, 0x3A
// and 0x03 (sprite point, attribute mask, the early returns, the metasprite loop with its
// mirroring and clipping, past the end of the sprite buffer) and the second drawer at 0x6000 of
// banks 0x19 and 0x3E (no tests of its own, the list header).
#include "tests/game/bank16/object_rig.h"

namespace {

constexpr u16 kDrawer = 0x4000, kPosition = 0x4090, kSecondDrawer = 0x6000, kSecondAttributes = 0x6087;
constexpr u8 kLevelBanks[] = {0x23, 0x28, 0x3A, 0x03};
constexpr u8 kSecondBanks[] = {0x19, 0x3E};

// Frame 5 of the first set and frame 0x85 of the second: two sprites (-16, -8, tile 0x10,
// attributes 1) and (0, 0, tile 0x11, attributes 2). Frame 6: one sprite 32 pixels up. Frame 7:
// an empty list. Frame 8: one sprite 32 pixels to -X. The second drawer's frames 5 to 8 are the two sprites, a list with a header, one
// sprite 32 pixels to -X and an empty list; its frame 0x85 is that one sprite again. Each bank
// gets its own copy of the lists and pointer tables.
RigCart drawer_cart()
{
    RigCart cart = object_cart();
    for (u8 bank : kLevelBanks) {
        rig_table(&cart, bank, 0x5800, {0xF0, 0xF8, 0x10, 0x01, 0x00, 0x00, 0x11, 0x02, 0x80});
        rig_table(&cart, bank, 0x5810, {0xE0, 0x00, 0x22, 0x00, 0x80});
        rig_table(&cart, bank, 0x5818, {0x80});
        rig_table(&cart, bank, 0x5820, {0x00, 0xE0, 0x33, 0x00, 0x80});
        rig_table(&cart, bank, 0x40B1 + 2 * 5, object_words({0x5800, 0x5810, 0x5818, 0x5820}));
        rig_table(&cart, bank, 0x4F11 + 2 * 0x85, object_words({0x5800}));
    }
    for (u8 bank : kSecondBanks) {
        rig_table(&cart, bank, 0x6800, {0xF0, 0xF8, 0x10, 0x01, 0x00, 0x00, 0x11, 0x02, 0x80});
        rig_table(&cart, bank, 0x6810,
                  {0x88, 0x10, 0x00, 0x00, 0x33, 0x00, 0x80});          // a header: 16 down when upside down
        rig_table(&cart, bank, 0x6820, {0x00, 0xE0, 0x44, 0x00, 0x80}); // 32 pixels to -X
        rig_table(&cart, bank, 0x6828, {0x80});
        rig_table(&cart, bank, 0x6092 + 2 * 5, object_words({0x6800, 0x6810, 0x6820, 0x6828}));
        rig_table(&cart, bank, 0x6092 + 2 * 0x85, object_words({0x6820}));
    }
    return cart;
}

// An active object at Y low 0x50, X low 0x40 with scroll shadows 0x10 and 0x08: sprite point
// (0x50, 0x40); palette bit 4 set; the buffer's write position 0x08, its next entry filled.
std::vector<RigVal> drawn(u8 bank, std::vector<RigVal> more)
{
    std::vector<RigVal> set = {{RIG_ROM_BANK, bank}, {hFFD8, 2},     {hFFD4, 0x50}, {hFFD1, 0x40}, {sA2B0, 0x10},
                               {sA2B1, 0x08},        {hFFDB, 5},     {hFFDE, 0x10}, {hFF8D, 0x08}, {sA108, 0xEE},
                               {sA109, 0xEE},       {sA110, 0xEE}, {sAF2B, 0x77}};
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

std::vector<RigVal> sprite(u16 at, u8 y, u8 x, u8 tile, u8 attr)
{
    return {{at, y}, {(u16)(at + 1), x}, {(u16)(at + 2), tile}, {(u16)(at + 3), attr}};
}

std::vector<RigVal> join(std::initializer_list<std::vector<RigVal>> parts)
{
    std::vector<RigVal> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(LevelDrawer, SpritesOfTheFrame)
{
    std::vector<RigCase> cases;
    for (u8 bank : kLevelBanks) {
        cases.push_back({"two sprites after the others", kDrawer, drawn(bank, {}),
                         join({{{hFFD9, 0x50}, {hFFDA, 0x40}, {sAF2B, 0x10}, {hFF8D, 0x10}},
                               sprite(sA108, 0x40, 0x38, 0x10, 0x11),
                               sprite(sA10C, 0x50, 0x40, 0x11, 0x12)})});
        cases.push_back({"mirrored: each sprite about the point, attribute bit 5 turned", kDrawer,
                         drawn(bank, {{hFFDD, 0x20}}),
                         join({{{sAF2B, 0x30}, {hFF8D, 0x10}},
                               sprite(sA108, 0x40, 0x40, 0x10, 0x31),
                               sprite(sA10C, 0x50, 0x38, 0x11, 0x32)})});
        cases.push_back({"upside down, the three attribute bytes XORed", kDrawer,
                         drawn(bank, {{hFFDD, 0x40}, {hFFDC, 0x80}}),
                         join({{{sAF2B, 0xD0}, {hFF8D, 0x10}},
                               sprite(sA108, 0x58, 0x38, 0x10, 0xD1),
                               sprite(sA10C, 0x48, 0x40, 0x11, 0xD2)})});
        cases.push_back({"behind the background alone: upright", kDrawer, drawn(bank, {{hFFDC, 0x80}}),
                         join({{{sAF2B, 0x90}, {hFF8D, 0x10}},
                               sprite(sA108, 0x40, 0x38, 0x10, 0x91),
                               sprite(sA10C, 0x50, 0x40, 0x11, 0x92)})});
        cases.push_back({"the point at Y 0xB7 is on the screen: its sprite 32 pixels up", kDrawer,
                         drawn(bank, {{hFFD4, 0xB7}, {hFFDB, 6}}),
                         join({{{hFFD9, 0xB7}, {hFF8D, 0x0C}}, sprite(sA108, 0x97, 0x40, 0x22, 0x10)})});
        cases.push_back({"the point at X 0xB7 is on the screen: its sprite 32 pixels to -X", kDrawer,
                         drawn(bank, {{hFFD1, 0xB7}, {hFFDB, 8}}),
                         join({{{hFFDA, 0xB7}, {hFF8D, 0x0C}}, sprite(sA108, 0x50, 0x97, 0x33, 0x10)})});
        cases.push_back({"the second set's table, frame 0x85 in its second half", kDrawer,
                         drawn(bank, {{sAF06, 1}, {hFFDB, 0x85}}),
                         join({{{hFF8D, 0x10}}, sprite(sA108, 0x40, 0x38, 0x10, 0x11)})});
    }
    rig_run_cases(drawer_cart(), cases);
}

TEST(LevelDrawer, WhatIsNotDrawn)
{
    // Nothing drawn, the point and the mask worked out all the same.
    auto none = [](std::vector<RigVal> more) {
        return join({{{hFFD9, 0x50}, {hFFDA, 0x40}, {sAF2B, 0x10}, {hFF8D, 0x08}, {sA108, 0xEE}}, more});
    };
    for (u8 bank : kLevelBanks)
        rig_run_cases(
            drawer_cart(),
            {
                {"status 1: nothing at all",
                 kDrawer,
                 drawn(bank, {{hFFD8, 1}, {hFFD9, 0x11}, {hFFDA, 0x22}}),
                 {{hFFD9, 0x11}, {hFFDA, 0x22}, {sAF2B, 0x77}, {hFF8D, 0x08}}},
                {"status 3: nothing at all", kDrawer, drawn(bank, {{hFFD8, 3}}), {{sAF2B, 0x77}, {hFF8D, 0x08}}},
                {"finished for the pass", kDrawer, drawn(bank, {{sAF3E, 1}}), none({})},
                {"a hidden block item", kDrawer, drawn(bank, {{hFFE2, 0x80}}), none({})},
                {"an empty list", kDrawer, drawn(bank, {{hFFDB, 7}}), none({})},
                // Its one sprite would land on the screen, 32 pixels up.
                {"the point at Y 0xB8 is off the screen",
                 kDrawer,
                 drawn(bank, {{hFFD4, 0xB8}, {hFFDB, 6}}),
                 {{hFFD9, 0xB8}, {hFF8D, 0x08}, {sA108, 0xEE}}},
                // Its one sprite would land on the screen, 32 pixels to -X.
                {"the point at X 0xB8 (or 9 pixels left of the screen)",
                 kDrawer,
                 drawn(bank, {{hFFD1, 0xB8}, {hFFDB, 8}}),
                 {{hFFDA, 0xB8}, {hFF8D, 0x08}, {sA108, 0xEE}}},
                {"X 0xFF", kDrawer, drawn(bank, {{hFFD1, 0xFF}}), {{hFFDA, 0xFF}, {hFF8D, 0x08}, {sA108, 0xEE}}},
            });
}

TEST(LevelDrawer, ClippingEachSprite)
{
    for (u8 bank : kLevelBanks)
        rig_run_cases(
            drawer_cart(),
            {
                {"at Y 0xB7 the point is drawn, its sprites clipped on their own", kDrawer,
                 drawn(bank, {{hFFD4, 0xB7}, {hFFDB, 6}}),
                 join({{{hFFD9, 0xB7}, {hFF8D, 0x0C}}, sprite(sA108, 0x97, 0x40, 0x22, 0x10)})},
                {"a sprite at Y 0xA0 costs nothing", kDrawer, drawn(bank, {{hFFD4, 0xA0}, {sA10C, 0xEE}}),
                 join({{{hFF8D, 0x0C}, {sA10C, 0xEE}}, sprite(sA108, 0x90, 0x38, 0x10, 0x11)})},
                {"Y 0x9F is drawn", kDrawer, drawn(bank, {{hFFD4, 0x9F}}),
                 join({{{hFF8D, 0x10}},
                       sprite(sA108, 0x8F, 0x38, 0x10, 0x11),
                       sprite(sA10C, 0x9F, 0x40, 0x11, 0x12)})},
                {"a sprite at X 0xA8 clears the Y it wrote and costs nothing", kDrawer,
                 drawn(bank, {{hFFD1, 0xA8}, {sA10C, 0xEE}, {sA10D, 0xEE}}),
                 join({{{hFF8D, 0x0C}, {sA10C, 0x00}, {sA10D, 0xEE}}, sprite(sA108, 0x40, 0xA0, 0x10, 0x11)})},
                {"X 0xA7 is drawn", kDrawer, drawn(bank, {{hFFD1, 0xA7}}),
                 join({{{hFF8D, 0x10}},
                       sprite(sA108, 0x40, 0x9F, 0x10, 0x11),
                       sprite(sA10C, 0x50, 0xA7, 0x11, 0x12)})},
            });
}

// Nothing checks the end of the buffer: the 41st sprite goes to 0xA1A0, and an entry written at
// 0xA1FC runs on to 0xA200 while the position wraps within page 0xA1.
TEST(LevelDrawer, PastTheSpriteBuffer)
{
    for (u8 bank : kLevelBanks)
        rig_run_cases(drawer_cart(), {
                                         {"the 41st sprite", kDrawer, drawn(bank, {{hFF8D, 0xA0}, {hFFDB, 6}}),
                                          join({{{hFF8D, 0xA4}}, sprite(sA1A0, 0x30, 0x40, 0x22, 0x10)})},
                                         {"the 64th and on", kDrawer, drawn(bank, {{hFF8D, 0xFC}}),
                                          join({{{hFF8D, 0x04}},
                                                sprite(0xA1FC, 0x40, 0x38, 0x10, 0x11),
                                                sprite(sA200, 0x50, 0x40, 0x11, 0x12)})},
                                     });
}

TEST(LevelDrawer, PositionStepRegisters)
{
    std::vector<RigCase> cases;
    for (u8 bank : kLevelBanks)
        cases.push_back({"the point, the mask and its registers",
                         kPosition,
                         {{RIG_ROM_BANK, bank},
                          {hFFD4, 0x05},
                          {hFFD1, 0x02},
                          {sA2B0, 0x20},
                          {sA2B1, 0x30},
                          {hFFDC, 0x80},
                          {hFFDD, 0x60},
                          {hFFDE, 0x18}},
                         {{hFFD9, 0xF5}, {hFFDA, 0xDA}, {sAF2B, 0xF8}, {RIG_A, 0xF8}, {RIG_B, 0x30}, {RIG_HL, hFFDE}}});
    rig_run_cases(drawer_cart(), cases);
}

std::vector<RigVal> second(u8 bank, std::vector<RigVal> more)
{
    std::vector<RigVal> set = {{RIG_ROM_BANK, bank}, {hFFD8, 1},    {hFFD9, 0x50}, {hFFDA, 0x40}, {hFFD4, 0x99},
                               {hFFDB, 5},           {hFFDE, 0x10}, {hFF8D, 0x08}, {sAF2B, 0x77}, {hFFE2, 0x80}};
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

TEST(SecondDrawer, DrawsWhatItIsGiven)
{
    std::vector<RigCase> cases;
    for (u8 bank : kSecondBanks) {
        cases.push_back({"any status and contact type, its own sprite point", kSecondDrawer, second(bank, {}),
                         join({{{hFFD9, 0x50}, {hFFDA, 0x40}, {sAF2B, 0x10}, {hFF8D, 0x10}},
                               sprite(sA108, 0x40, 0x38, 0x10, 0x11),
                               sprite(sA10C, 0x50, 0x40, 0x11, 0x12)})});
        cases.push_back({"mirrored", kSecondDrawer, second(bank, {{hFFDD, 0x20}}),
                         join({{{sAF2B, 0x30}, {hFF8D, 0x10}},
                               sprite(sA108, 0x40, 0x40, 0x10, 0x31),
                               sprite(sA10C, 0x50, 0x38, 0x11, 0x32)})});
        cases.push_back({"no window test: a point at X 0xB8 still draws", kSecondDrawer,
                         second(bank, {{hFFDA, 0xB8}, {hFFDB, 7}}),
                         join({{{hFF8D, 0x0C}, {hFFDA, 0xB8}}, sprite(sA108, 0x50, 0x98, 0x44, 0x10)})});
        cases.push_back({"finished for the pass: not even the mask",
                         kSecondDrawer,
                         second(bank, {{sAF3E, 2}}),
                         {{sAF2B, 0x77}, {hFF8D, 0x08}}});
        cases.push_back({"a header, upright: relative to the point", kSecondDrawer, second(bank, {{hFFDB, 6}}),
                         join({{{hFF8D, 0x0C}}, sprite(sA108, 0x50, 0x40, 0x33, 0x10)})});
        cases.push_back({"a header, upside down: 16 lower", kSecondDrawer, second(bank, {{hFFDB, 6}, {hFFDD, 0x40}}),
                         join({{{hFF8D, 0x0C}}, sprite(sA108, 0x58, 0x40, 0x33, 0x50)})});
        cases.push_back({"a sprite at X 0xA8 clears its Y, one at Y 0xA0 costs nothing",
                         kSecondDrawer,
                         second(bank, {{hFFD9, 0xA0}, {hFFDA, 0xB0}, {sA108, 0xEE}, {sA109, 0xEE}}),
                         {{hFF8D, 0x08}, {sA108, 0x00}, {sA109, 0xEE}}});
        cases.push_back({"X 0xA7 is drawn", kSecondDrawer, second(bank, {{hFFDA, 0xA7}}),
                         join({{{hFF8D, 0x10}},
                               sprite(sA108, 0x40, 0x9F, 0x10, 0x11),
                               sprite(sA10C, 0x50, 0xA7, 0x11, 0x12)})});
        cases.push_back({"a sprite at Y 0xA0 costs nothing, one at Y 0x90 is drawn", kSecondDrawer,
                         second(bank, {{hFFD9, 0xA0}, {sA10C, 0xEE}}),
                         join({{{hFF8D, 0x0C}, {sA10C, 0xEE}}, sprite(sA108, 0x90, 0x38, 0x10, 0x11)})});
        cases.push_back({"frame 0x85: the table's second half", kSecondDrawer, second(bank, {{hFFDB, 0x85}}),
                         join({{{hFF8D, 0x0C}}, sprite(sA108, 0x50, 0x20, 0x44, 0x10)})});
        cases.push_back({"an empty list", kSecondDrawer, second(bank, {{hFFDB, 8}}), {{hFF8D, 0x08}, {sAF2B, 0x10}}});
        cases.push_back({"the mask alone",
                         kSecondAttributes,
                         {{RIG_ROM_BANK, bank}, {hFFDC, 0x80}, {hFFDD, 0x20}, {hFFDE, 0x08}},
                         {{sAF2B, 0xA8}, {RIG_A, 0xA8}, {RIG_HL, hFFDE}}});
    }
    rig_run_cases(drawer_cart(), cases);
}

} // namespace
