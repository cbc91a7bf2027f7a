// The stunned object (lies, wiggles, comes back as kind 1) and the sliding object (slides three
// pixels a step, bounces with a knock, falls, lands on a block row and knocks over what it
// touches).
#include "tests/game/bank16/object_rig.h"

namespace {

// Both values are the entry points that the cases and sequences call. One call is one run of the
// object, and the state byte hFFDF decides which of its states that run carries out.
constexpr u16 kStunned = 0x434F, kSliding = 0x439B;
constexpr u16 kSlideSteps = 0x7635; // the slide's frame steps (the test's own)

// Puts the object at X 0x0150 and Y 0x0180, whose high and low bytes are hFFD0/hFFD1 and
// hFFD3/hFFD4. The case's own values go after these defaults, so a register named twice must end
// with the later value: a case giving hFFD4 as 0x60 starts at Y 0x0160. Keep that order, or the
// cases would silently test the default position.
std::vector<RigVal> object_at(std::vector<RigVal> more)
{
    std::vector<RigVal> set = in_bank16({{hFFD0, 0x01},
                                         {hFFD1, 0x50},
                                         {hFFD3, 0x01},
                                         {hFFD4, 0x80},
                                         {hFFD6, 0xAB},
                                         {hFFD7, 0x08},
                                         {hFFD8, 2},
                                         {RIG_WORD | sAF30, 0x0100}});
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// Ground at block row 8 is the row of the default Y, since 0x80 / 0x10 = 8, and 0xFF leaves no
// ground at all. wall_side is -1, 0 or +1, with 0 meaning no wall. The lambda copies its arguments
// because it runs after this function has returned.
RigSetup terrain(bool ground, int wall_side = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, ground ? 8 : 0xFF);
        if (wall_side) {
            // The wall is placed relative to the object's X, so the position has to be set before
            // this runs. The offset is the three-pixel slide step plus seven more: from 0x0150 a
            // wall to +X stands at 0x015A and one to -X at 0x0146.
            object_wall(m, (u16)(object_x(m) + 3 * wall_side + 7 * wall_side), object_y(m));
        }
    };
}

// hFFEC has two uses here. In state 1 it counts the lying runs down, and the run that brings it
// from 1 to 0 moves to state 2 without a fall step. State 2 then counts wiggles up in the same
// byte from that 0, so eight of them bring the object back as kind 1. A wiggle happens only when
// hFFF0 is a multiple of four: 8 gives one, 6 does not.
TEST(Stunned, States)
{
    // The fall cases start with hFFE0 at 2, so this is the curve entry they add to Y before the
    // index moves on to 3.
    const u8 f = kProfile[2];
    // A bool gives ground at row 8 or none. The case with ground at row 7 is written out in full
    // because this helper cannot ask for it: its object stands at Y 0x0160, in row 6, and must go
    // on falling.
    auto row = [](const char* name, std::vector<RigVal> set, std::vector<RigVal> expect, bool ground) {
        return RigCase{name, kStunned, object_at(set), expect, 0, terrain(ground)};
    };
    rig_run_cases(
        object_cart(),
        {
            row("set-up: contact type 6, 0xC0 runs to lie", {{hFFDF, 0}, {hFFE2, 0x4D}},
                {{hFFDF, 1}, {hFFE2, 6}, {hFFEC, 0xC0}}, true),
            row("any state past 2 sets up again", {{hFFDF, 9}}, {{hFFDF, 1}, {hFFEC, 0xC0}}, true),
            row("lying on the ground", {{hFFDF, 1}, {hFFEC, 0x20}, {hFFE0, 2}},
                {{hFFDF, 1}, {hFFEC, 0x1F}, {hFFD4, 0x80}, {hFFE0, 2}}, true),
            row("lying in the air: it falls", {{hFFDF, 1}, {hFFEC, 0x20}, {hFFE0, 2}, {hFFD4, 0x60}},
                {{hFFDF, 1}, {hFFEC, 0x1F}, {hFFD4, (u16)(0x60 + f)}, {hFFE0, 3}}, false),
            row("the fall curve's step 0x12 is not its last", {{hFFDF, 1}, {hFFEC, 0x20}, {hFFE0, 0x12}, {hFFD4, 0x40}},
                {{hFFDF, 1}, {hFFEC, 0x1F}, {hFFD4, (u16)(0x40 + kProfile[0x12])}, {hFFE0, 0x13}}, false),
            {"ground a block row below the feet: it falls all the same", kStunned,
             object_at({{hFFDF, 1}, {hFFEC, 0x20}, {hFFE0, 2}, {hFFD4, 0x60}}),
             {{hFFDF, 1}, {hFFEC, 0x1F}, {hFFD4, (u16)(0x60 + f)}, {hFFE0, 3}}, 0,
             [](GBContext* m) { object_flat_terrain(m, 7); }},
            row("the countdown ends: wiggling, no fall on that run", {{hFFDF, 1}, {hFFEC, 1}, {hFFD4, 0x60}},
                {{hFFDF, 2}, {hFFEC, 0}, {hFFD4, 0x60}}, false),
            row("wiggling waits for every fourth engine frame", {{hFFDF, 2}, {hFFEC, 3}, {hFFDB, 0x40}, {hFFF0, 6}},
                {{hFFDF, 2}, {hFFEC, 3}, {hFFDB, 0x40}}, true),
            row("a wiggle", {{hFFDF, 2}, {hFFEC, 3}, {hFFDB, 0x40}, {hFFF0, 8}},
                {{hFFDF, 2}, {hFFEC, 4}, {hFFDB, 0x4B}}, true),
            row("the eighth wiggle: kind 1, started again with its defaults",
                {{hFFDF, 2}, {hFFEC, 7}, {hFFDB, 0x4B}, {hFFD5, 0x33}, {hFFE2, 6}},
                {{hFFD5, 1}, {hFFDF, 0}, {hFFE2, 0}, {hFFEC, 0}, {sAF3E, 1}, {hFFDB, object_default_shape(1)}}, true),
        });
}

// Still in the air when the countdown ends, it stops falling and wiggles there.
TEST(Stunned, TheCountdownRunsWhileFalling)
{
    // Y after each run, indexed by run number. Run 0 is the set-up that loads 0xC0, so run n
    // leaves the countdown at 0xC0 - n: run 0xBF leaves 1 and run 0xC0 leaves 0.
    std::vector<u16> ys;
    GBContext* ctx = object_sequence(
        object_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 0xFF);
            // Y starts at 0x0000 to leave a long way to fall, because the check on the last
            // falling runs compares plain 16-bit positions and a wrap would upset it.
            for (const RigVal& v : object_at({{hFFDF, 0}, {hFFD3, 0x00}, {hFFD4, 0x00}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // The list lives outside the lambda, so it is emptied first. If the body is run again,
            // stale entries would otherwise shift every index checked below.
            ys.clear();
            for (int run = 0; run <= 0xC2; run++) {
                rig_poke(m, hFFF0, 1); // no wiggle
                object_call(m, kStunned, mode);
                ys.push_back(object_y(m));
            }
        });
    // A strict increase on run 0xBF shows that the fall goes on through the last lying run and has
    // not ended earlier. The checks after it then show that Y stays put from the run that ends the
    // countdown to the last one recorded.
    EXPECT_LT(ys[0xBE], ys[0xBF]) << "falling up to its 0xBF-th lying run";
    EXPECT_EQ(rig_peek(ctx, hFFDF), 2);
    EXPECT_EQ(ys[0xC0], ys[0xBF]) << "the 0xC0-th run starts the wiggle instead";
    EXPECT_EQ(ys.back(), ys[0xBF]);
    rig_destroy(ctx);
}

RigCart sliding_cart()
{
    RigCart cart = object_cart();
    // Four different entries make it visible which one the animation picked. The entry of the new
    // phase is used: from frame 0x05, going to phase 1 gives 0x05 + 0x20 = 0x25, and wrapping to
    // phase 0 gives 0x05 + 0x10 = 0x15.
    rig_table(&cart, kObjectBank, kSlideSteps, {0x10, 0x20, 0x30, 0x40});
    return cart;
}

// In the set-up case sAF30 holds 0x0180, to the right of the object at 0x0150, so it slides to -X
// in state 2 while bit 5 of hFFDD faces it to +X. The animation later sets that bit at phase 3 and
// clears it at the wrap, leaving other bits alone: 0x60 becomes 0x40. Facing therefore follows the
// phase and not the direction of the slide.
TEST(Sliding, SetUpAndAnimation)
{
    rig_run_cases(sliding_cart(), {
                                      {"set-up: away from the player, contact type 0x5F, no block probed",
                                       kSliding,
                                       object_at({{hFFDF, 0},
                                                  {hFFF0, 1},
                                                  {RIG_WORD | sAF30, 0x0180},
                                                  {hFFE2, 0},
                                                  {sAF2F, 0}}),
                                       {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x5F}, {sAF2F, 0}},
                                       0,
                                       terrain(true)},
                                      {"the frame cycle on every fourth engine frame",
                                       kSliding,
                                       object_at({{hFFDF, 1}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x05}, {hFFDD, 0x20}}),
                                       {{hFFEA, 1}, {hFFDB, 0x25}, {hFFDD, 0x20}, {hFFD1, 0x53}},
                                       0,
                                       terrain(true)},
                                      {"phase 3 faces +X",
                                       kSliding,
                                       object_at({{hFFDF, 1}, {hFFF0, 4}, {hFFEA, 2}, {hFFDB, 0x05}, {hFFDD, 0}}),
                                       {{hFFEA, 3}, {hFFDB, 0x45}, {hFFDD, 0x20}},
                                       0,
                                       terrain(true)},
                                      {"the wrap faces -X and takes the first step",
                                       kSliding,
                                       object_at({{hFFDF, 1}, {hFFF0, 4}, {hFFEA, 3}, {hFFDB, 0x05}, {hFFDD, 0x60}}),
                                       {{hFFEA, 0}, {hFFDB, 0x15}, {hFFDD, 0x40}},
                                       0,
                                       terrain(true)},
                                  });
}

// States 1 and 2 slide to +X and -X, and 3 and 4 are the falls in the same directions. Losing the
// ground adds 2 to the state, landing takes it off again, and a wall swaps the pair: 1 with 2, 3
// with 4. On a run that meets a wall neither X nor Y moves, even in a fall, and sA460 gets 2.
TEST(Sliding, Steps)
{
    // The plain falling cases start with hFFE0 at 4. The slide adds one pixel to the curve's step,
    // so Y goes from 0x40 to 0x40 + f + 1.
    const u8 f = kProfile[4];
    auto row = [](const char* name, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup) {
        // These two values are pushed last, so they win over anything the case gives for the same
        // registers. A case that needs a frame step cannot use this helper.
        set.push_back({hFFF0, 1}); // no frame step
        // 0x1F has bit 6 clear, so the object does not look for others to knock over and the
        // movement is tested alone.
        set.push_back({hFFE2, 0x1F});
        return RigCase{name, kSliding, object_at(set), expect, 0, setup};
    };
    rig_run_cases(
        sliding_cart(),
        {
            row("sliding to +X", {{hFFDF, 1}}, {{hFFDF, 1}, {hFFD1, 0x53}, {sA460, 0}}, terrain(true)),
            row("sliding to -X", {{hFFDF, 2}}, {{hFFDF, 2}, {hFFD1, 0x4D}}, terrain(true)),
            row("a wall to +X: a knock and the other way, no step, facing kept", {{hFFDF, 1}, {hFFDD, 0x20}},
                {{hFFDF, 2}, {hFFD1, 0x50}, {sA460, 2}, {hFFDD, 0x20}}, terrain(true, +1)),
            row("a wall to -X", {{hFFDF, 2}}, {{hFFDF, 1}, {hFFD1, 0x50}, {sA460, 2}}, terrain(true, -1)),
            row("a block 0x0B pixels up to +X is no wall for the slide: over the edge", {{hFFDF, 1}, {hFFD4, 0x88}},
                {{hFFDF, 3}, {hFFD1, 0x53}, {sA460, 0}}, [](GBContext* m) {
                    // The block's Y is 0x0188 - 0x0B = 0x017D, one block row above the object's
                    // own. The slide must not take it for a wall, and with no ground anywhere the
                    // step to 0x0153 ends in state 3.
                    object_flat_terrain(m, 0xFF);
                    object_block(m, 0x0150 + 7, 0x0188 - 0x0B, kWallBlock);
                }),
            row("over the edge to -X", {{hFFDF, 2}}, {{hFFDF, 4}, {hFFD1, 0x4D}, {hFFD4, 0x80}}, terrain(false)),
            row("over the edge to +X, ground only in the next column", {{hFFDF, 1}}, {{hFFDF, 3}, {hFFD1, 0x53}},
                [](GBContext* m) {
                    // One row value for each of the sixteen columns, with ground only at index 6.
                    // The object steps from 0x0150 to 0x0153 and is still in column 5, so the
                    // ground next to it must not hold it up.
                    object_terrain(m, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF});
                }),
            row("falling one pixel faster than the curve", {{hFFDF, 3}, {hFFE0, 4}, {hFFD4, 0x40}},
                {{hFFDF, 3}, {hFFD1, 0x53}, {hFFD4, (u16)(0x40 + f + 1)}, {hFFE0, 5}}, terrain(false)),
            row("the fall curve's step 0x12 is not its last", {{hFFDF, 3}, {hFFE0, 0x12}, {hFFD4, 0x40}},
                {{hFFDF, 3}, {hFFD1, 0x53}, {hFFD4, (u16)(0x40 + kProfile[0x12] + 1)}, {hFFE0, 0x13}}, terrain(false)),
            row("the ground one block row below the feet does not stop the fall", {{hFFDF, 3}, {hFFE0, 4}, {hFFD4, 0x40}},
                {{hFFDF, 3}, {hFFD1, 0x53}, {hFFD4, (u16)(0x40 + f + 1)}, {hFFE0, 5}},
                [](GBContext* m) { object_flat_terrain(m, 5); }),
            row("a wall while falling to -X", {{hFFDF, 4}, {hFFE0, 4}, {hFFD4, 0x40}},
                {{hFFDF, 3}, {hFFD1, 0x50}, {hFFD4, 0x40}, {sA460, 2}}, terrain(false, -1)),
            row("a wall while falling to +X", {{hFFDF, 3}, {hFFE0, 4}, {hFFD4, 0x40}, {sAF2E, 0}},
                {{hFFDF, 4}, {hFFD1, 0x50}, {hFFD4, 0x40}, {sA460, 2}}, terrain(false, +1)),
            row("landing: on the block row, the curve reset", {{hFFDF, 4}, {hFFE0, 9}, {hFFD4, 0x83}},
                {{hFFDF, 2}, {hFFD1, 0x4D}, {hFFD4, 0x80}, {hFFE0, 0}}, terrain(true)),
        });
}

// While bit 6 of its contact type is set it marks the slots whose box holds its sprite point.
TEST(Sliding, KnocksOverWhatItTouches)
{
    // Slot 4's box: its sprite point (0x60, 0x50) with offsets top -8, bottom 0, left -4, right 4.
    auto slot = [](u8 type) {
        // The bytes 0xF8 and 0xFC are the signed offsets -8 and -4. The sliding object's own point
        // is set to the same 0x60 and 0x50, which puts it exactly on the box's bottom edge, offset
        // 0, so the hit case also shows that this edge counts as inside.
        return std::vector<RigVal>{{0xAD80 + 0x12, type}, {0xAD80 + 0x13, 0xF8}, {0xAD80 + 0x14, 0x00},
                                   {0xAD80 + 0x15, 0xFC}, {0xAD80 + 0x16, 0x04}, {0xAD80 + 0x09, 0x60},
                                   {0xAD80 + 0x0A, 0x50}, {0xAD80 + 0x17, 0x08}};
    };
    // A hit adds bit 1 to the other slot's flags byte, keeping bit 3 (0x08 becomes 0x0A), and
    // leaves 1 in sAF2E. The cases without a hit expect both values unchanged, so a hit on the
    // wrong type shows up twice.
    auto row = [&](const char* name, u8 own_type, u8 other_type, u8 flags, u8 hit) {
        std::vector<RigVal> set = object_at({{hFFDF, 1}, {hFFF0, 1}, {hFFE2, own_type}, {hFFD9, 0x60}, {hFFDA, 0x50}});
        std::vector<RigVal> other = slot(other_type);
        set.insert(set.end(), other.begin(), other.end());
        return RigCase{name, kSliding, set, {{0xAD80 + 0x17, flags}, {sAF2E, hit}}, 0, terrain(true)};
    };
    rig_run_cases(sliding_cart(), {
                                      row("its own type: the other is hit", 0x5F, 0x4D, 0x0A, 1),
                                      row("without bit 6 it touches nothing", 0x1F, 0x4D, 0x08, 0),
                                      row("two sliding objects pass through each other", 0x5F, 0x5F, 0x08, 0),
                                      row("a slot without a contact type takes no part", 0x5F, 0x00, 0x08, 0),
                                  });
}

} // namespace
