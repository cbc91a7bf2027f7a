// The player's sprite: the figure chosen from the player's state, the figure set of the form,
// the screen position through the camera and the bank-0x26 hook (a stand-in that adds 0x62 to
// the pushed Y and comes back to 0x54D8), then the player, its overlay and the rising number or
// icon; and the fixed figure at the player's position.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/bank01/drawn_sprites.h"

namespace {

constexpr u16 kPlayer = 0x530D, kFigure = 0x534C, kFixed = 0x5550;

// A standing player of form 1 in the first group: figure 8, no set added. Player Y 0x50 and
// camera Y 0x20 give screen Y 0x92; player X 0x80 and camera X 0x40 give screen X 0xA0.
std::vector<RigVal> player(std::vector<RigVal> more = {})
{
    std::vector<RigVal> v = {
        {sA221, 0},    {sA268, 0}, {sA22B, 1}, {sA287, 0}, {sA291, 0}, {sA214, 0},    {sA26B, 0},    {sA215, 1},
        {sA200, 0x80}, {sA222, 0}, {sA285, 0}, {sA217, 0}, {sA216, 1}, {sA24D, 0},    {sA25A, 0},    {sA271, 0},
        {sA272, 0},    {sA2B3, 0}, {sA27A, 0}, {sA279, 0}, {hFF97, 0}, {hFFC0, 0x50}, {hFFC8, 0x20}, {hFFC2, 0x80},
        {hFFCA, 0x40}, {sA232, 0}, {sA233, 0}, {sA460, 0}, {hFF8D, 0}, {hFFBB, 0x77}, {hFFC7, 0x55},
    };
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// The player alone, drawn at (0x92, 0xA0) as `figure` with priority control `bb` (0x77, which
// player() sets, where the routine leaves it alone).
std::vector<RigVal> player_drawn(u8 figure, u8 bb, std::vector<RigVal> more = {})
{
    return joined({drawn({{0x92, 0xA0, figure, bb ? kInFront : kBehind}}), more});
}

RigCase player_case(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect)
{
    RigCase c{name, entry, player(set), expect};
    c.setup = mark_sprites;
    return c;
}

TEST(PlayerSprite, TheFigureFromThePlayersState)
{
    RigCart cart = drawing_cart();
    rig_table(&cart, 1, 0x5348, {0x70, 0x71, 0x72, 0x73});
    const std::vector<RigCase> cases = {
        // the entry's own tests: the special figure behind the background, the animated figure
        player_case("special figure", kPlayer, {{sA221, 0x20}}, player_drawn(0x10, 0)),
        player_case("special figure, running frame of the first group", kPlayer, {{sA221, 0x30}, {sA222, 0x0C}},
                    player_drawn(0x04, 0)),
        player_case("special figure, running frame of the second group", kPlayer, {{sA221, 0x31}, {sA222, 0x04}},
                    player_drawn(0x06, 0)),
        player_case("animated figure", kPlayer, {{sA221, 0x0F}, {sA268, 1}, {hFF97, 0x0C}}, player_drawn(0x73, 1)),
        player_case("animated figure, frame 1", kPlayer, {{sA268, 1}, {hFF97, 0x37}}, player_drawn(0x71, 1)),
        player_case("plain state", kPlayer, {}, player_drawn(0x08, 1)),
        // 0x534C sets no priority control
        player_case("from 0x534C the priority control stays", kFigure, {}, player_drawn(0x08, 0x77)),
        // first group
        player_case("countdown figure, counting", kFigure, {{sA287, 0x02}, {sA285, 1}},
                    player_drawn(0x13, 0x77, {{sA285, 0}})),
        player_case("countdown figure, count out", kFigure, {{sA287, 0x02}, {sA285, 0}},
                    player_drawn(0x12, 0x77, {{sA285, 0}})),
        player_case("countdown bit with sA214 set: moving", kFigure, {{sA287, 0x02}, {sA214, 1}, {sA200, 0x7F}},
                    player_drawn(0x0D, 0x77, {{sA460, 4}})),
        player_case("sA291", kFigure, {{sA291, 1}}, player_drawn(0x0E, 0x77)),
        player_case("standing, sA215 clear", kFigure, {{sA215, 0}}, player_drawn(0x0A, 0x77)),
        player_case("moving left", kFigure, {{sA26B, 1}, {sA200, 0x7F}}, player_drawn(0x0D, 0x77, {{sA460, 4}})),
        player_case("moving, sA200 = 0x80", kFigure, {{sA26B, 1}}, player_drawn(0x00, 0x77, {{sA460, 0}})),
        player_case("moving right, frame 3", kFigure, {{sA26B, 1}, {sA200, 0x81}, {sA222, 0x0C}},
                    player_drawn(0x04, 0x77)),
        player_case("moving right, frame 1", kFigure, {{sA214, 1}, {sA200, 0xC0}, {sA222, 0x37}},
                    player_drawn(0x02, 0x77)),
        // second group
        player_case("second group: countdown figure", kFigure, {{sA22B, 0}, {sA287, 0x02}, {sA285, 3}},
                    player_drawn(0x15, 0x77, {{sA285, 2}})),
        player_case("second group: count out", kFigure, {{sA22B, 2}, {sA287, 0x03}}, player_drawn(0x14, 0x77)),
        player_case("second group: sA291", kFigure, {{sA22B, 0}, {sA291, 5}}, player_drawn(0x0F, 0x77)),
        player_case("second group: standing", kFigure, {{sA22B, 0}}, player_drawn(0x09, 0x77)),
        player_case("second group: standing, sA215 clear", kFigure, {{sA22B, 0}, {sA215, 0}}, player_drawn(0x0B, 0x77)),
        player_case("second group: moving right", kFigure, {{sA22B, 0}, {sA26B, 1}, {sA200, 0x81}},
                    player_drawn(0x0C, 0x77, {{sA460, 4}})),
        player_case("second group: sA200 = 0x80", kFigure, {{sA22B, 0}, {sA26B, 1}}, player_drawn(0x04, 0x77)),
        player_case("second group: moving left, frame 2", kFigure,
                    {{sA22B, 0}, {sA26B, 1}, {sA200, 0x7F}, {sA222, 0x08}}, player_drawn(0x07, 0x77, {{sA460, 0}})),
    };
    rig_run_cases(cart, cases);
}

TEST(PlayerSprite, TheFormsFigureSet)
{
    const std::vector<RigCase> cases = {
        player_case("form 0", kPlayer, {{sA216, 0}}, player_drawn(0x28, 1)),
        player_case("form 1", kPlayer, {{sA216, 1}}, player_drawn(0x08, 1)),
        player_case("form 2", kPlayer, {{sA216, 2}}, player_drawn(0x4D, 1)),
        player_case("form 2 with bit 2 of sA24D", kPlayer, {{sA216, 2}, {sA24D, 0x04}}, player_drawn(0x67, 1)),
        player_case("form 2, sA24D without bit 2", kPlayer, {{sA216, 2}, {sA24D, 0x03}}, player_drawn(0x4D, 1)),
        player_case("form 3", kPlayer, {{sA216, 3}}, player_drawn(0x78, 1, {{sA25A, 0}})),
        player_case("form 3 with sA25A running", kPlayer, {{sA216, 3}, {sA25A, 2}},
                    player_drawn(0x98, 1, {{sA25A, 1}})),
        player_case("form 4 adds nothing", kPlayer, {{sA216, 4}}, player_drawn(0x08, 1)),
        // the flicker after a change of form
        player_case("sA217 3 -> 2 with form 0: nothing added", kPlayer, {{sA216, 0}, {sA217, 3}},
                    player_drawn(0x08, 1, {{sA217, 2}})),
        player_case("sA217 5 -> 4: 0x20 whatever the form", kPlayer, {{sA216, 3}, {sA25A, 2}, {sA217, 5}},
                    player_drawn(0x28, 1, {{sA217, 4}, {sA25A, 2}})),
        player_case("sA217 4 -> 3: the form's set", kPlayer, {{sA216, 2}, {sA217, 4}},
                    player_drawn(0x4D, 1, {{sA217, 3}})),
    };
    rig_run_cases(drawing_cart(), cases);
}

TEST(PlayerSprite, ScreenPositionThroughTheCameraAndTheHook)
{
    const std::vector<RigCase> cases = {
        player_case("X on the camera: 0x60, right half", kPlayer, {{hFFC2, 0x40}},
                    {sprite_byte(1, 0x60), {sA23C, 0x60}, {hFFC5, 0x60}, {sA232, 0xFF}, {sA233, 0}}),
        player_case("one left of the camera: 0x5F, left half", kPlayer, {{hFFC2, 0x3F}},
                    {sprite_byte(1, 0x5F), {sA23C, 0x5F}, {sA232, 0}, {sA233, 0xFF}}),
        player_case("low bytes only, wrapping", kPlayer, {{hFFC2, 0x10}, {hFFCA, 0xF0}, {hFFC0, 0x05}, {hFFC8, 0xF0}},
                    {sprite_byte(0, 0x77), sprite_byte(1, 0x80), {sA23B, 0x77}, {sA23C, 0x80}}),
        player_case("screen shake 1 -> 0: no change", kPlayer, {{sA2B3, 1}},
                    {sprite_byte(0, 0x92), {sA2B3, 0}, {sA23B, 0x92}}),
        player_case("screen shake 6 -> 5: one up", kPlayer, {{sA2B3, 6}},
                    {sprite_byte(0, 0x91), {sA2B3, 5}, {sA23B, 0x92}, {hFFC4, 0x91}}),
        player_case("screen shake 4 -> 3: three up", kPlayer, {{sA2B3, 4}}, {sprite_byte(0, 0x8F), {sA2B3, 3}}),
    };
    rig_run_cases(drawing_cart(), cases);
    // The hook was reached with the Y difference on the stack, in bank 0x26, once.
    rig_watch(0x6B00); // translated in bank 0x26
    GBContext* c = rig_call_modes(
        drawing_cart(),
        [](GBContext* m) {
            for (const RigVal& v : player())
                rig_set(m, v);
        },
        kPlayer);
    const std::vector<RigCall>& calls = rig_calls(c);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RigCall{0x6B00, 0x26}), 1);
    EXPECT_EQ(c->rom_bank, 0x01u);
    EXPECT_EQ(rig_peek(c, sA24E), 0x01);
    EXPECT_EQ(c->sp, sA8FF);
    gb_context_destroy(c);
    rig_clear_hooks();
}

// With the palette offset asked for, the drawer adds bits 1-2 of sA272 to the attribute: 2 for
// 0x04, 1 for 0xFB; without it the attribute stays as stored.
TEST(PlayerSprite, PaletteCyclingWhileTheCountdownRuns)
{
    const std::vector<RigCase> cases = {
        player_case("countdown running, bit 2 set", kPlayer, {{sA271, 1}, {sA272, 0x04}},
                    {sprite_byte(3, kInFront + 2), {hFFC7, 0}}),
        player_case("countdown running, bit 2 clear", kPlayer, {{sA271, 1}, {sA272, 0xFB}}, {sprite_byte(3, kInFront)}),
        player_case("countdown out", kPlayer, {{sA271, 0}, {sA272, 0x04}}, {sprite_byte(3, kInFront)}),
    };
    rig_run_cases(drawing_cart(), cases);
}

TEST(PlayerSprite, OverlayAndRisingAttachment)
{
    const std::vector<RigCase> cases = {
        player_case("overlay 0xDC", kPlayer, {{sA287, 0x04}, {hFF97, 0x0F}},
                    joined({drawn({{0x92, 0xA0, 0x08, kInFront}, {0x92, 0xA0, 0xDC, kInFront}}), {{hFFBB, 0}}})),
        player_case("overlay 0xDD", kPlayer, {{sA287, 0x04}, {hFF97, 0x10}},
                    joined({drawn({{0x92, 0xA0, 0x08, kInFront}, {0x92, 0xA0, 0xDD, kInFront}}), {{hFFBB, 0}}})),
        player_case("no overlay: priority control cleared", kPlayer, {}, {{hFFBB, 0}, {hFFC7, 0}}),
        // digit tile 0x83 at Y - 0x20 + 7, X - 4, attribute hFFC7 = 0
        player_case("a digit rising", kPlayer, {{sA27A, 0x10}, {sA279, 3}},
                    joined({drawn({{0x92, 0xA0, 0x08, kInFront}, {0x79, 0x9C, 0x83, 0x00}}),
                            {{sA27A, 0x0F}, {hFFBB, 1}, {hFFC4, 0x79}, {hFFC5, 0xA4}}})),
        player_case("digit 0 at the end of its count", kPlayer, {{sA27A, 1}, {sA279, 0}},
                    joined({drawn({{0x92, 0xA0, 0x08, kInFront}, {0x72, 0x9C, 0x80, 0x00}}), {{sA27A, 0}}})),
        player_case("the icon for 5 and more", kPlayer, {{sA27A, 0x10}, {sA279, 7}},
                    joined({drawn({{0x92, 0xA0, 0x08, kInFront}, {0x79, 0x9C, 0xBE, kInFront}}), {{sA27A, 0x0F}}})),
        // moving with sA200 = 0x80: figure 0, not the countdown figure
        player_case("overlay and icon", kPlayer, {{sA287, 0x06}, {sA214, 1}, {sA27A, 0x08}, {sA279, 5}},
                    drawn({{0x92, 0xA0, 0x00, kInFront}, {0x92, 0xA0, 0xDC, kInFront}, {0x75, 0x9C, 0xBE, kInFront}})),
    };
    rig_run_cases(drawing_cart(), cases);
}

TEST(PlayerSprite, TheFixedFigure)
{
    const std::vector<RigCase> cases = {
        player_case("below the screen: nothing drawn", kFixed, {{hFFC0, 0x9E}, {sA23C, 0x33}},
                    joined({drawn({}), {{hFFC4, 0xE0}, {sA23B, 0xE0}, {sA23C, 0x33}}})),
        player_case("0xDF is still drawn", kFixed, {{hFFC0, 0x9D}},
                    joined({drawn({{0xDF, 0xA0, 0x6B, kInFront}}), {{sA23B, 0xDF}, {sA23C, 0xA0}}})),
        // the screen X without the half flags of the chosen figures
        player_case(
            "figure 0x6B at the player", kFixed, {},
            joined({drawn({{0x92, 0xA0, 0x6B, kInFront}}), {{hFFC7, 0}, {sA23B, 0x92}, {sA232, 0}, {sA233, 0}}})),
    };
    rig_run_cases(drawing_cart(), cases);
    // Off screen the hook is not reached.
    rig_watch(0x6B00); // translated in bank 0x26
    GBContext* c = rig_call_modes(
        drawing_cart(),
        [](GBContext* m) {
            for (const RigVal& v : player({{hFFC0, 0x9E}}))
                rig_set(m, v);
        },
        kFixed);
    const std::vector<RigCall>& calls = rig_calls(c);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RigCall{0x6B00, 0x26}), 0);
    gb_context_destroy(c);
    rig_clear_hooks();
}

} // namespace
