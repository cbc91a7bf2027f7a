// The arc hopper's hopping states and the curve swingers, as the folded movers' conventions
// describe them: the same routines that the last kinds' tests run.
#include "tests/game/bank16/later_kinds.h"

namespace {

// The offset is added to the object's X when the setup runs, so -7 puts the wall 7 pixels to -X of
// wherever the object then stands. Zero means no wall at all, not a wall in the object's own
// column.
RigSetup ground(int wall_at = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// ---- the arc hopper --------------------------------------------------------------------------------

constexpr u16 kArcLeft = 0x6FF4, kArcRight = 0x6FFB, kArcUp = 0x7488, kArcDown = 0x74A4;

// State 1 moves to -X and state 2 to +X, a pixel a run, while hFFE8 picks the rising (1) or
// falling (0) curve and hFFE0 the step in it. Odd frames leave the height and the step alone. Step
// 0x0E is the last and is still flown before the phase changes: at the top the hopper turns and
// falls back the other way, and at a landing hFFE9 decides, 2 giving another arc and 1 the throw.
TEST(ArcHopper, Arcs)
{
    rig_run_cases(
        later_cart(),
        {
            at("odd frames: a pixel to -X, nothing up or down", kArcLeft, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFE0, 3}}),
            at("rising to +X", kArcRight, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 - curve_step(kArcUp, 3))}, {hFFE0, 4}}),
            at("falling to -X", kArcLeft, {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFD1, 0x4F}, {hFFD4, (u16)(0x80 + curve_step(kArcDown, 3))}, {hFFE0, 4}}),
            at("the top of the arc: turned, falling back", kArcLeft,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 0x0E}, {hFFDD, 0}, {hFFE9, 2}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE8, 0}, {hFFE0, 0}, {hFFE9, 2}, {hFFD1, 0x4F},
                {hFFD4, (u16)(0x80 - curve_step(kArcUp, 0x0E))}}),
            at("the first arc's landing: another arc the same way", kArcRight,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 0x0E}, {hFFDD, 0x20}, {hFFE9, 2}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE8, 1}, {hFFE0, 0}, {hFFE9, 1}}),
            at("the second arc's landing: the throw (state 3), the walk saved", kArcRight,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 0x0E}, {hFFE9, 1}, {hFFEF, 0}},
               {{hFFDF, 3}, {hFFEF, 2}, {hFFE9, 0}, {hFFE8, 1}}),
            at("no wall is looked at", kArcLeft, {{hFFDF, 1}, {hFFF0, 1}}, {{hFFDF, 1}, {hFFD1, 0x4F}}, ground(-7)),
        });
}

// ---- the curve swingers -------------------------------------------------------------------------------

constexpr u16 kVertical = 0x7241, kHorizontal = 0x728C, kSlowing = 0x74A1, kSpeeding = 0x7488;

// hFFE8 picks the speeding-up curve (1) or the slowing one (0), hFFE0 runs over its steps 0 to
// 0x11, and the state gives the direction: 1 for up or -X, 2 for down or +X. Speeding up leads
// into slowing the same way; only the end of slowing changes the state.
TEST(CurveSwingers, Steps)
{
    rig_run_cases(
        later_cart(),
        {
            at("vertical set-up", kVertical, {{hFFDF, 0}}, {{hFFDF, 1}, {hFFE2, 0x48}}),
            at("horizontal set-up", kHorizontal, {{hFFDF, 0}, {hFFDD, 0x20}}, {{hFFDF, 1}, {hFFE2, 0x48}, {hFFDD, 0x20}}),
            at("up on the slowing curve", kVertical, {{hFFDF, 1}, {hFFE8, 0}, {hFFE0, 2}},
               {{hFFDF, 1}, {hFFD4, (u16)(0x80 - curve_step(kSlowing, 2))}, {hFFE0, 3}}),
            at("down on the speeding-up curve", kVertical, {{hFFDF, 2}, {hFFE8, 1}, {hFFE0, 2}},
               {{hFFD4, (u16)(0x80 + curve_step(kSpeeding, 2))}, {hFFE0, 3}}),
            at("to -X", kHorizontal, {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 5}},
               {{hFFD1, (u16)(0x50 - curve_step(kSpeeding, 5))}, {hFFD4, 0x80}}),
            at("to +X", kHorizontal, {{hFFDF, 2}, {hFFE8, 0}, {hFFE0, 5}},
               {{hFFD1, (u16)(0x50 + curve_step(kSlowing, 5))}}),
            at("the speeding-up phase's end: the same way on", kHorizontal, {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 0x11}},
               {{hFFDF, 1}, {hFFE8, 0}, {hFFE0, 0}}),
            at("the slowing phase's end: the other way, the facing kept", kHorizontal,
               {{hFFDF, 2}, {hFFE8, 0}, {hFFE0, 0x11}, {hFFDD, 0x20}},
               {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 0}, {hFFDD, 0x20}}),
            at("vertical, the slowing phase's end: down next", kVertical, {{hFFDF, 1}, {hFFE8, 0}, {hFFE0, 0x11}},
               {{hFFDF, 2}, {hFFE8, 1}}),
        });
}

// A fresh swinger's first leg is one slowing phase (0x12 runs), every later leg both phases.
TEST(CurveSwingers, LegLengths)
{
    // X ends at its start plus the speeding-up curve's sum: the first leg takes the slowing sum to
    // -X, the second adds both sums to +X, so the slowing ones cancel, and the third and fourth
    // legs undo each other.
    GBContext* ctx = object_sequence(
        later_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            object_set_x(m, 0x0180);
            object_set_y(m, 0x0180);
        },
        [](GBContext* m, RigMode mode) {
            // The set-up run goes to state 1 before the count begins; counted, it would make the
            // first leg 0x13.
            object_call(m, kHorizontal, mode);
            std::vector<int> legs;
            int run = 0;
            u8 state = rig_peek(m, hFFDF);
            // 0x12 + 3 * 0x24 is 126 runs, just enough for the fourth change of state to fall on
            // the last one. A leg is recorded when its change is seen, so a longer one would be
            // missing from the list.
            for (int i = 0; i < 0x12 + 3 * 0x24; i++) {
                object_call(m, kHorizontal, mode);
                run++;
                if (rig_peek(m, hFFDF) != state) {
                    legs.push_back(run);
                    run = 0;
                    state = rig_peek(m, hFFDF);
                }
            }
            EXPECT_EQ(legs, (std::vector<int>{0x12, 0x24, 0x24, 0x24}));
        });
    // The full legs cancel out in pairs: the first half leg to -X and one full leg to +X remain.
    EXPECT_EQ(object_x(ctx), 0x0180 + curve_sum(kSpeeding, 0x12));
    rig_destroy(ctx);
}

} // namespace
