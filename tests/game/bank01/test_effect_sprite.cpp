// The effect sprite: the standing kind's 15 frames, the rising kind's climb on even frames while
// the block under it is 0x52-0x57, its end at another block or near the top of the screen, and
// the screen position from the low bytes only.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/bank01/drawn_sprites.h"

namespace {

constexpr u16 kEffect = 0x6485;

// The block under the effect at world Y 0x0040 (0x003E after a step up) and X 0x0120: 0xB412.
constexpr u16 kUnder = 0xB412;

// An effect at world Y 0x0040, X 0x0120 with the camera at 0: screen Y 0xA2, X 0x80 (0xA0 after a
// step up).
std::vector<RigVal> effect(u8 kind, u8 count, u8 frame, std::vector<RigVal> more = {})
{
    std::vector<RigVal> v = {{sA2B6, kind}, {sA2B7, count}, {sA2B8, 0x00}, {sA2B9, 0x40},  {sA2BA, 0x01},
                             {sA2BB, 0x20}, {hFFC8, 0x00},  {hFFCA, 0x00}, {hFF97, frame}, {kUnder, 0x53},
                             {hFF8D, 0},    {hFFC7, 0x55},  {hFFBB, 0x00}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

RigCase effect_case(const char* name, std::vector<RigVal> set, std::vector<RigVal> expect)
{
    RigCase c{name, kEffect, set, expect};
    c.setup = mark_sprites;
    return c;
}

TEST(EffectSprite, StandingKind)
{
    const std::vector<RigCase> cases = {
        effect_case("no effect", effect(0, 0, 0), joined({{{sA2B6, 0}, {sA2B7, 0}, {hFFC7, 0x55}}, drawn({})})),
        effect_case("first frame", effect(1, 0, 0),
                    joined({{{sA2B6, 1}, {sA2B7, 1}, {hFFC7, 0}}, drawn({{0xA2, 0x80, 0xC7, kInFront}})})),
        effect_case("the 15th frame", effect(1, 0x0E, 1),
                    joined({{{sA2B7, 0x0F}}, drawn({{0xA2, 0x80, 0xC7, kInFront}})})),
        effect_case("count 0x10 ends it undrawn", effect(1, 0x0F, 0), joined({{{sA2B6, 0}, {sA2B7, 0x10}}, drawn({})})),
        effect_case("the camera's low bytes only", effect(1, 0, 0, {{hFFC8, 0xF0}, {hFFCA, 0x30}, {sA2B8, 0x7F}}),
                    drawn({{0xB2, 0x50, 0xC7, kInFront}})),
    };
    rig_run_cases(drawing_cart(), cases);
}

TEST(EffectSprite, RisingKind)
{
    const std::vector<RigCase> cases = {
        effect_case("odd frame: drawn where it is, no block test", effect(2, 0, 1, {{kUnder, 0x00}}),
                    joined({{{sA2B6, 2}, {sA2B9, 0x40}}, drawn({{0xA2, 0x80, 0xC8, kInFront}})})),
        effect_case("even frame: 2 up over block 0x52", effect(2, 0, 2, {{kUnder, 0x52}}),
                    joined({{{sA2B6, 2},
                             {sA2B9, 0x3E},
                             {sA2B8, 0x00},
                             {RIG_WORD | hFFB7, 0x0056},
                             {RIG_WORD | hFFB9, 0x0130},
                             {sA20D, 0x52}},
                            drawn({{0xA0, 0x80, 0xC8, kInFront}})})),
        effect_case("block 0x57 still", effect(2, 0, 0, {{kUnder, 0x57}}), drawn({{0xA0, 0x80, 0xC8, kInFront}})),
        effect_case("block 0x51 ends it", effect(2, 0, 0, {{kUnder, 0x51}}),
                    joined({{{sA2B6, 0}, {sA2B9, 0x3E}}, drawn({})})),
        effect_case("block 0x58 ends it", effect(2, 0, 0, {{kUnder, 0x58}}), joined({{{sA2B6, 0}}, drawn({})})),
        effect_case("screen Y 0x10 still drawn", effect(2, 0, 0, {{hFFC8, 0x90}}),
                    drawn({{0x10, 0x80, 0xC8, kInFront}})),
        effect_case("screen Y 0x0F ends it", effect(2, 0, 0, {{hFFC8, 0x91}}), joined({{{sA2B6, 0}}, drawn({})})),
        effect_case("kind 3 rises as kind 2", effect(3, 0, 0),
                    joined({{{sA2B6, 3}}, drawn({{0xA0, 0x80, 0xC8, kInFront}})})),
        effect_case("kind 0xFF rises as kind 2", effect(0xFF, 0, 1), drawn({{0xA2, 0x80, 0xC8, kInFront}})),
        // the step up borrows from the high byte; the block test then looks below the map
        effect_case("the step up is 16-bit", effect(2, 0, 0, {{sA2B8, 0x01}, {sA2B9, 0x00}, {0xC012, 0x54}}),
                    joined({{{sA2B8, 0x00}, {sA2B9, 0xFE}, {RIG_WORD | hFFB7, 0x0116}, {sA20D, 0x54}},
                            drawn({{0x60, 0x80, 0xC8, kInFront}})})),
    };
    rig_run_cases(drawing_cart(), cases);
    // The block test goes through the home bank's lookup on even frames only.
    for (u8 frame : {0, 1}) {
        GBContext* c = rig_call_modes(
            drawing_cart(),
            [&](GBContext* m) {
                for (const RigVal& v : effect(2, 0, frame))
                    rig_set(m, v);
            },
            kEffect);
        EXPECT_EQ(rig_peek(c, sA20D) == 0x53, frame == 0);
        gb_context_destroy(c);
    }
}

} // namespace
