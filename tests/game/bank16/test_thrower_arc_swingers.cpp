// The pacing shooter's wait and walk back after its shot, the hopping spawner's hop states and the
// swingers' states, entered through their state tables' slots: the walk back goes the whole
// distance the other way, the hops know no walls or floors, the swingers move on every run and
// one made with its phase byte set swings from its start.
#include "tests/game/bank16/last_kinds.h"
#include "tests/game/bank16/late_kinds.h"

namespace {

RigCase at(
    const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
    RigSetup setup = [](GBContext* m) { object_flat_terrain(m, 8); })
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// No floor anywhere, and walls in the columns on both sides that any side probe would look at.
void boxed_in_air(GBContext* m)
{
    object_flat_terrain(m, 0xFF);
    for (int dx : {-0x13, -0x0B, 0x0B, 0x13})
        object_wall(m, (u16)(object_x(m) + dx), object_y(m));
}

// ---- the pacing shooter's wait and walk back ---------------------------------------------------------

constexpr u16 kShooter = 0x6773;

// From just after the shot (state 4, walking to +X before it): 0x20 runs of waiting in place,
// then the walk to -X, a pixel a run, for the whole distance its set-up gave, and the next stop.
TEST(PacingShooterWalkBack, WaitsThenWalksTheWholeDistanceBack)
{
    GBContext* ctx = object_sequence(
        late_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            for (const RigVal& v : kind_object({{hFFDF, 4},
                                                {hFFEC, 0x20},
                                                {hFFEF, 2},
                                                {hFFDD, 0x20},
                                                {hFFE8, 0x30},
                                                {hFFE9, 0},
                                                {hFFDB, 0x94},
                                                {hFFF0, 1}}))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            const u16 x0 = object_x(m);
            for (int i = 0; i < 0x1F; i++) {
                object_call(m, kShooter, mode);
                ASSERT_EQ(rig_peek(m, hFFDF), 4) << "run " << i;
            }
            EXPECT_EQ(object_x(m), x0);
            EXPECT_EQ(rig_peek(m, hFFDB), 0x94);
            object_call(m, kShooter, mode);
            EXPECT_EQ(rig_peek(m, hFFDF), 1) << "the 0x20th run ends the wait";
            EXPECT_EQ(rig_peek(m, hFFDD), 0);
            EXPECT_EQ(rig_peek(m, hFFDB), 0x92);
            EXPECT_EQ(rig_peek(m, hFFE9), 0x30);
            EXPECT_EQ(object_x(m), x0);
            int steps = 0;
            for (; steps < 0x40 && rig_peek(m, hFFDF) == 1; steps++)
                object_call(m, kShooter, mode);
            EXPECT_EQ(steps, 0x30);
            EXPECT_EQ(object_x(m), (u16)(x0 - 0x30));
            EXPECT_EQ(rig_peek(m, hFFDF), 3);
            EXPECT_EQ(rig_peek(m, hFFEF), 1) << "walking to -X, kept for after the next shot";
        });
    rig_destroy(ctx);
}

// ---- the hopping spawner's hops ------------------------------------------------------------------------

constexpr u16 kHopLeft = 0x6FF4, kHopRight = 0x6FFB;
constexpr int kFall = 0x74A4 - kProfileAt;

TEST(ArcHopper, HopStates)
{
    rig_run_cases(
        last_cart(),
        {
            at("to -X on an odd run: the drift alone", kHopLeft, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFE0, 3}}),
            at("to +X on an odd run", kHopRight, {{hFFDF, 2}, {hFFF0, 3}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFD4, 0x80}, {hFFE0, 3}}),
            at("to +X at the top of a rise: turned to -X", kHopRight,
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 0x0E}, {hFFE9, 2}},
               {{hFFDF, 1},
                {hFFDD, 0},
                {hFFD1, 0x51},
                {hFFD4, (u16)(0x80 - kProfile[0x0E])},
                {hFFE0, 0},
                {hFFE8, 0},
                {hFFE9, 2}}),
            at("to -X at the end of the last fall: stopped, walking to -X kept", kHopLeft,
               {{hFFDF, 1}, {hFFDD, 0}, {hFFF0, 4}, {hFFE8, 0}, {hFFE0, 0x0E}, {hFFE9, 1}, {hFFDB, 0x6C}},
               {{hFFDB, 0x6C},
                {hFFDF, 3},
                {hFFEF, 1},
                {hFFDD, 0},
                {hFFD1, 0x4F},
                {hFFD4, (u16)(0x80 + kProfile[kFall + 0x0E])},
                {hFFE0, 0},
                {hFFE8, 1},
                {hFFE9, 0}}),
            at("walls on both sides, no floor: rising and drifting all the same", kHopLeft,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFD4, (u16)(0x80 - kProfile[3])}, {hFFE0, 4}}, boxed_in_air),
            at("walls on both sides, no floor: falling on", kHopRight, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFD4, (u16)(0x80 + kProfile[kFall + 3])}, {hFFE0, 4}}, boxed_in_air),
        });
}

// Two whole hops from state 1 (as the set-up leaves it, rising) up to the stop: boxed in by walls
// with no floor under it, the hopper ends exactly where it ends over open ground.
TEST(ArcHopper, TwoHopsTheSameBoxedInOrInTheOpen)
{
    struct End {
        u16 x, y;
        u8 state, saved, attributes;
    };
    auto hops = [](RigSetup terrain) {
        End end{};
        GBContext* ctx = object_sequence(
            last_cart(),
            [&](GBContext* m) {
                for (const RigVal& v : kind_object({{hFFDF, 1}, {hFFDD, 0}, {hFFE8, 1}, {hFFE9, 2}, {hFFE0, 0}}))
                    rig_set(m, v);
                terrain(m);
            },
            [](GBContext* m, RigMode mode) {
                for (int run = 0; run < 0x100 && rig_peek(m, hFFDF) != 3; run++) {
                    rig_poke(m, hFFF0, (u8)run);
                    object_call(m, rig_peek(m, hFFDF) == 1 ? kHopLeft : kHopRight, mode);
                }
            });
        end = {object_x(ctx), object_y(ctx), rig_peek(ctx, hFFDF), rig_peek(ctx, hFFEF), rig_peek(ctx, hFFDD)};
        rig_destroy(ctx);
        return end;
    };
    const End open = hops([](GBContext* m) { object_flat_terrain(m, 0xFF); });
    const End boxed = hops(boxed_in_air);
    EXPECT_EQ(open.state, 3);
    EXPECT_EQ(boxed.state, open.state);
    EXPECT_EQ(boxed.saved, open.saved);
    EXPECT_EQ(boxed.attributes, open.attributes);
    EXPECT_EQ(boxed.x, open.x);
    EXPECT_EQ(boxed.y, open.y);
}

// ---- the swingers -------------------------------------------------------------------------------------

constexpr u16 kVertical = 0x7241, kHorizontal = 0x728C;
constexpr int kSwingSlow = 0x74A1 - kProfileAt;

TEST(CurveSwinger, StatesMoveOnEveryRun)
{
    const u8 slow = kProfile[kSwingSlow + 3], fast = kProfile[3];
    rig_run_cases(last_cart(), {
                                   at("up, on an odd run", 0x7253, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0}, {hFFE0, 3}},
                                      {{hFFD4, (u16)(0x80 - slow)}, {hFFD1, 0x50}, {hFFE0, 4}}),
                                   at("down, on an odd run", 0x7277, {{hFFDF, 2}, {hFFF0, 3}, {hFFE8, 1}, {hFFE0, 3}},
                                      {{hFFD4, (u16)(0x80 + fast)}, {hFFD1, 0x50}, {hFFE0, 4}}),
                                   at("to -X, on an odd run", 0x7295, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}},
                                      {{hFFD1, (u16)(0x50 - fast)}, {hFFD4, 0x80}, {hFFE0, 4}}),
                                   at("to +X, on an even run", 0x72AA, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 3}},
                                      {{hFFD1, (u16)(0x50 + slow)}, {hFFD4, 0x80}, {hFFE0, 4}}),
                               });
}

// The set-up leaves the phase byte as the record holds it: a swinger made with it set starts on
// the speeding-up phase, so its first leg is a whole one and its start is an end of the swing.
TEST(CurveSwinger, MadeWithThePhaseSetSwingsFromItsStart)
{
    int leg = 0;
    for (int i = 0; i < 0x12; i++)
        leg += kProfile[kSwingSlow + i] + kProfile[i];
    for (u16 kind : {kVertical, kHorizontal}) {
        SCOPED_TRACE(kind == kVertical ? "vertical" : "horizontal");
        GBContext* ctx = object_sequence(
            last_cart(),
            [](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFDF, 0}, {hFFE8, 1}, {hFFDD, 0x20}}))
                    rig_set(m, v);
            },
            [&](GBContext* m, RigMode mode) {
                auto pos = [&] { return kind == kVertical ? object_y(m) : object_x(m); };
                object_call(m, kind, mode);
                EXPECT_EQ(rig_peek(m, hFFE8), 1);
                const u16 p0 = pos();
                const u16 ends[3] = {(u16)(p0 - leg), p0, (u16)(p0 - leg)};
                const u8 states[3] = {2, 1, 2};
                for (int n = 0; n < 3; n++) {
                    for (int r = 0; r < 0x24; r++)
                        object_call(m, kind, mode);
                    EXPECT_EQ(pos(), ends[n]) << "leg " << n;
                    EXPECT_EQ(rig_peek(m, hFFDF), states[n]) << "leg " << n;
                    EXPECT_EQ(rig_peek(m, hFFE8), 1) << "leg " << n;
                }
                EXPECT_EQ(rig_peek(m, hFFDD), 0x20);
            });
        rig_destroy(ctx);
    }
}

} // namespace
