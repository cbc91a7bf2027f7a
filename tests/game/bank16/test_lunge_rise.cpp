// The lunging walker's lunge and the rising walker's rise and sink.
#include <algorithm>

#include "tests/game/bank16/later_kinds.h"

namespace {

// A wall_at of 0 means no wall, so a wall at the object's own X cannot be asked for. Positive
// offsets lie to +X and negative ones to -X: with a low X byte of 0x50, -0x13 puts the wall at
// 0x3D. The offset is captured by value because the returned set-up runs after this function has
// ended.
RigSetup ground(int wall_at = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// A case names just the fields that matter to its step: set goes through kind_object, while expect
// is passed on as given. Without a set-up argument the case gets flat ground and no wall.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground())
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup};
}

// ---- the lunge ------------------------------------------------------------------------------------

constexpr u16 kLungeLeft = 0x5DA8, kLungeRight = 0x5DC7;
// Expected movement is written as curve_step of these addresses, so the cases pin down which curve
// and which entry a step uses, not the distances stored there.
constexpr u16 kFaster = 0x7488, kSlower = 0x74A4;

TEST(LungingWalker, LungeSteps)
{
    // hFFDF 3 and 4 are the lunge to -X and +X, 1 and 2 the walk. hFFE9 picks the curve (0
    // kFaster, 1 kSlower) and hFFE0 is the entry, used before it advances: entry 2 is moved by,
    // then 3 is stored. After entry 0x0E it returns to 0, and either the second curve or the walk
    // follows. A wall found by the probe replaces the move, so X stays at 0x50 while the state and
    // hFFDD turn.
    rig_run_cases(
        later_cart(),
        {
            at("speeding up to -X", kLungeLeft, {{hFFDF, 3}, {hFFE9, 0}, {hFFE0, 2}},
               {{hFFDF, 3}, {hFFE9, 0}, {hFFE0, 3}, {hFFD1, (u16)(0x50 - curve_step(kFaster, 2))}}),
            at("slowing down to +X", kLungeRight, {{hFFDF, 4}, {hFFE9, 1}, {hFFE0, 5}},
               {{hFFDF, 4}, {hFFE9, 1}, {hFFE0, 6}, {hFFD1, (u16)(0x50 + curve_step(kSlower, 5))}}),
            at("the first phase's last step: slowing down next, the same way", kLungeLeft,
               {{hFFDF, 3}, {hFFE9, 0}, {hFFE0, 0x0E}},
               {{hFFDF, 3}, {hFFE9, 1}, {hFFE0, 0}, {hFFD1, (u16)(0x50 - curve_step(kFaster, 0x0E))}}),
            at("the lunge's last step to -X: walking on to -X", kLungeLeft, {{hFFDF, 3}, {hFFE9, 1}, {hFFE0, 0x0E}},
               {{hFFDF, 1}, {hFFE9, 0}, {hFFE0, 0}, {hFFD1, (u16)(0x50 - curve_step(kSlower, 0x0E))}}),
            at("the lunge's last step to +X: walking on to +X", kLungeRight, {{hFFDF, 4}, {hFFE9, 1}, {hFFE0, 0x0E}},
               {{hFFDF, 2}, {hFFE9, 0}, {hFFE0, 0}, {hFFD1, (u16)(0x50 + curve_step(kSlower, 0x0E))}}),
            at("a wall 0x13 ahead to -X: the lunge turned, its phase and step kept", kLungeLeft,
               {{hFFDF, 3}, {hFFDD, 0}, {hFFE9, 1}, {hFFE0, 6}},
               {{hFFDF, 4}, {hFFDD, 0x20}, {hFFE9, 1}, {hFFE0, 6}, {hFFD1, 0x50}}, ground(-0x13)),
            at("a wall 0x13 ahead to +X", kLungeRight, {{hFFDF, 4}, {hFFDD, 0x20}, {hFFE9, 0}, {hFFE0, 0}},
               {{hFFDF, 3}, {hFFDD, 0}, {hFFE0, 0}, {hFFD1, 0x50}}, ground(0x13)),
            at("a wall 8 ahead is not seen", kLungeLeft, {{hFFDF, 3}, {hFFE9, 0}, {hFFE0, 0}},
               {{hFFDF, 3}, {hFFD1, (u16)(0x50 - curve_step(kFaster, 0))}}, ground(-8)),
        });
}

// A whole lunge from the walk: fifteen steps on each curve (their entries 0-14), then walking.
TEST(LungingWalker, AWholeLunge)
{
    // Here 0x0F is a count, not the last index. Both directions cover the same distance, so one
    // sum serves both and the check below changes just its sign.
    const u16 dash = (u16)(curve_sum(kFaster, 0x0F) + curve_sum(kSlower, 0x0F));
    for (u16 entry : {kLungeLeft, kLungeRight}) {
        const bool left = entry == kLungeLeft;
        SCOPED_TRACE(left ? "to -X" : "to +X");
        GBContext* ctx = object_sequence(
            later_cart(),
            [&](GBContext* m) {
                object_flat_terrain(m, 8);
                object_set_x(m, 0x0180);
                object_set_y(m, 0x0180);
                // Phase and step are not set here: the count of thirty calls holds only if hFFE9
                // and hFFE0 start at zero.
                rig_poke(m, hFFDF, left ? 3 : 4);
            },
            [&](GBContext* m, RigMode mode) {
                // The state is checked before each call, so the lunge must still be on when call
                // 29 begins, and that last call alone may end it. An early end fails with the
                // number of the call.
                for (int i = 0; i < 2 * 0x0F; i++) {
                    EXPECT_EQ(rig_peek(m, hFFDF), left ? 3 : 4) << "call " << i;
                    object_call(m, entry, mode);
                }
            });
        EXPECT_EQ(rig_peek(ctx, hFFDF), left ? 1 : 2);
        // A non-zero step left out, repeated or read from the wrong entry shows up here, even when
        // the state and both counters end as they should.
        EXPECT_EQ(object_x(ctx), left ? 0x0180 - dash : 0x0180 + dash);
        EXPECT_EQ(rig_peek(ctx, hFFE0), 0);
        EXPECT_EQ(rig_peek(ctx, hFFE9), 0);
        rig_destroy(ctx);
    }
}

// ---- the rise and sink ------------------------------------------------------------------------------

constexpr u16 kRise = 0x5EB5, kSink = 0x5EE1;

// A ceiling block above the object: the probe 0x12 above finds it once Y - 0x12 reaches its row.
RigSetup ceiling_row(u16 row)
{
    // The block goes at the object's X as it is when the set-up runs, so the object must be placed
    // first. Rows are 16 pixels high: row 0x16 starts at Y 0x0160.
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        object_block(m, object_x(m), (u16)(row << 4), kWallBlock);
    };
}

TEST(RisingWalker, RiseAndSinkSteps)
{
    // hFFDB has to reach 0x37 before Y goes up and be back at 0x35 before Y goes down; hFFE8
    // counts the pixels risen. An odd hFFF0 holds everything still, while 2 still allows a pixel
    // of movement. The sink subtracts before it tests for zero: 1 becomes 0 and ends it, but 0
    // becomes 0xFF and the sink goes on.
    rig_run_cases(
        later_cart(),
        {
            at("odd frames: nothing", kRise, {{hFFDF, 3}, {hFFF0, 1}, {hFFDB, 0x35}, {hFFE8, 0}},
               {{hFFDF, 3}, {hFFDB, 0x35}, {hFFD4, 0x80}}),
            at("the frame steps up before the rise", kRise, {{hFFDF, 3}, {hFFDB, 0x36}, {hFFE8, 0}},
               {{hFFDB, 0x37}, {hFFD4, 0x80}, {hFFE8, 0}}),
            at("rising a pixel", kRise, {{hFFDF, 3}, {hFFDB, 0x37}, {hFFE8, 5}},
               {{hFFDF, 3}, {hFFE8, 6}, {hFFD4, 0x7F}}),
            at("rising on an even frame between the fourth", kRise, {{hFFDF, 3}, {hFFF0, 2}, {hFFDB, 0x37}, {hFFE8, 5}},
               {{hFFDF, 3}, {hFFE8, 6}, {hFFD4, 0x7F}}),
            // The count comes from the record: only reaching 0x20 exactly ends the rise.
            at("a record holding more than 0x20: rising on", kRise, {{hFFDF, 3}, {hFFDB, 0x37}, {hFFE8, 0x21}},
               {{hFFDF, 3}, {hFFE8, 0x22}, {hFFD4, 0x7F}}),
            at("0x20 risen: sinking next", kRise, {{hFFDF, 3}, {hFFDB, 0x37}, {hFFE8, 0x1F}},
               {{hFFDF, 4}, {hFFE8, 0x20}, {hFFD4, 0x7F}, {hFFDB, 0x37}}),
            at("a ceiling 0x12 above: sinking next, no step", kRise, {{hFFDF, 3}, {hFFDB, 0x37}, {hFFE8, 5}},
               {{hFFDF, 4}, {hFFE8, 5}, {hFFD4, 0x80}, {hFFDB, 0x37}}, ceiling_row(0x16)),
            at("sink: odd frames nothing", kSink, {{hFFDF, 4}, {hFFF0, 3}, {hFFDB, 0x37}}, {{hFFDB, 0x37}}),
            at("sink: an odd frame with bit 1 clear, nothing either", kSink,
               {{hFFDF, 4}, {hFFF0, 1}, {hFFDB, 0x35}, {hFFE8, 5}}, {{hFFDF, 4}, {hFFE8, 5}, {hFFD4, 0x80}}),
            at("sinking on an even frame between the fourth", kSink,
               {{hFFDF, 4}, {hFFF0, 2}, {hFFDB, 0x35}, {hFFE8, 5}}, {{hFFDF, 4}, {hFFE8, 4}, {hFFD4, 0x81}}),
            at("the frame steps back before the sink", kSink, {{hFFDF, 4}, {hFFDB, 0x36}, {hFFE8, 5}},
               {{hFFDB, 0x35}, {hFFE8, 5}, {hFFD4, 0x80}}),
            at("sinking a pixel", kSink, {{hFFDF, 4}, {hFFDB, 0x35}, {hFFE8, 5}},
               {{hFFDF, 4}, {hFFE8, 4}, {hFFD4, 0x81}}),
            at("back down: walking towards the player", kSink, {{hFFDF, 4}, {hFFDB, 0x35}, {hFFE8, 1}, {hFFDD, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE8, 0}, {hFFD4, 0x81}}),
            at("entered with nothing risen: 0x100 pixels to sink", kSink, {{hFFDF, 4}, {hFFDB, 0x35}, {hFFE8, 0}},
               {{hFFDF, 4}, {hFFE8, 0xFF}, {hFFD4, 0x81}}),
        });
}

// Whole rises from the walk's end (frame 0x35, nothing risen), run state by state on even frames:
// the walker climbs at most 0x20 pixels, less under a ceiling, and comes back to where it started.
TEST(RisingWalker, SinksBackByWhatItRose)
{
    const struct {
        const char* name;
        u16 ceiling_row; // 0: none
        // Smallest Y reached, since climbing lowers Y. Open above, 0x0180 - 0x20 = 0x0160. Under
        // row 0x15 the climb stops at 0x0171, where the probe at 0x0171 - 0x12 = 0x015F meets the
        // row's last pixel line.
        u16 top;
    } rows[] = {
        {"open above: 0x20 up", 0, 0x0160},
        {"a ceiling block at row 0x15: up until Y - 0x12 meets it", 0x15, 0x0171},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        GBContext* ctx = object_sequence(
            later_cart(),
            [&](GBContext* m) {
                object_flat_terrain(m, 8);
                object_set_x(m, 0x0150);
                object_set_y(m, 0x0180);
                if (r.ceiling_row)
                    object_block(m, 0x0150, (u16)(r.ceiling_row << 4), kWallBlock);
                // 0x0100 is below the object's X of 0x0150, so the walk after the sink has to go
                // to -X. hFFDD starts at 0x20, the other way, which makes that turn visible.
                rig_poke16(m, sAF30, 0x0100);
                rig_poke(m, hFFDF, 3);
                rig_poke(m, hFFDB, 0x35);
                rig_poke(m, hFFE8, 0);
                rig_poke(m, hFFDD, 0x20);
            },
            [&](GBContext* m, RigMode mode) {
                u16 top = 0xFFFF;
                // The state picks the routine for each call, and the loop ends once the walk
                // begins. The open climb takes 2 + 0x20 calls up and as many down, 0x44 in all, so
                // the 0x50 limit is reached only when the object fails to come down.
                for (int i = 0; i < 0x50 && (rig_peek(m, hFFDF) == 3 || rig_peek(m, hFFDF) == 4); i++) {
                    object_call(m, rig_peek(m, hFFDF) == 3 ? kRise : kSink, mode);
                    top = std::min(top, object_y(m));
                }
                EXPECT_EQ(top, r.top);
            });
        EXPECT_EQ(object_y(ctx), 0x0180);
        EXPECT_EQ(rig_peek(ctx, hFFDF), 1) << "walking towards the player, to -X";
        EXPECT_EQ(rig_peek(ctx, hFFDD), 0);
        EXPECT_EQ(rig_peek(ctx, hFFDB), 0x35);
        rig_destroy(ctx);
    }
}

} // namespace
