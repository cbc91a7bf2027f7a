// The diagonal flyer, the bouncing walkers, the static and drifting objects, the block item,
// the touch-activated objects and the proximity riser.
#include "tests/game/bank16/kind_tables.h"

namespace {

// An object at X 0x0150, Y 0x0180 on ground from block row 8; the player far to the +X side.
std::vector<RigVal> object(std::vector<RigVal> more) { return kind_object(more); }

// The closure reads the object's position when it runs, so the object must be in place by then.
// wall_side is -1, 0 or +1, and 0 builds no wall.
RigSetup terrain(bool ground = true, int wall_side = 0)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, ground ? 8 : 0xFF);
        // The sum is 8 * wall_side, so the wall is put 8 pixels beside the object: from X 0x0150
        // that is 0x0158 for +1 and 0x0148 for -1.
        if (wall_side)
            object_wall(m, (u16)(object_x(m) + wall_side + 7 * wall_side), object_y(m));
    };
}

// Unlike terrain, which comes with a default, check is optional and stays empty unless a case has
// to look at memory itself. A case passing its own setup replaces the default ground and has to
// lay it again.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = terrain(),
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, object(set), expect, 0, setup, check};
}

// ---- the diagonal flyer ---------------------------------------------------------------------------

TEST(DiagonalFlyer, SetUpFromTheAttributes)
{
    constexpr u16 k = 0x45ED;
    // Two bits of hFFDD steer the set-up: bit 5 chooses +X (state 2) over -X (state 1), and bit 6
    // chooses down (hFFE8 = 1) over up. Bit 6 is then cleared, so 0x60 becomes 0x20 and 0xE0
    // becomes 0xA0. The shift of 12 pixels, 0x80 to 0x74, is upward even for a flyer that will go
    // down.
    rig_run_cases(
        kinds_cart(),
        {
            at("0x20: +X and up, 12 pixels up at once", k, {{hFFDF, 0}, {hFFDD, 0x20}, {hFFDB, 0x10}, {hFFF0, 2}},
               {{hFFDF, 2}, {hFFE2, 0x40}, {hFFE8, 0}, {hFFD4, 0x74}, {hFFDD, 0x20}, {hFFDB, 0x11}}),
            at("0x60: +X and down, drawn without the Y flip", k, {{hFFDF, 0}, {hFFDD, 0x60}, {hFFF0, 1}, {hFFDB, 0x10}},
               {{hFFDF, 2}, {hFFE8, 1}, {hFFDD, 0x20}, {hFFD4, 0x74}, {hFFDB, 0x10}}),
            at("0x00: -X and up", k, {{hFFDF, 0}, {hFFDD, 0x00}}, {{hFFDF, 1}, {hFFE8, 0}}),
            at("0xE0: only the Y flip dropped, bit 7 kept", k, {{hFFDF, 0}, {hFFDD, 0xE0}, {hFFF0, 1}},
               {{hFFDF, 2}, {hFFE8, 1}, {hFFDD, 0xA0}}),
        });
}

TEST(DiagonalFlyer, Moves)
{
    constexpr u16 k = 0x45ED;
    // State gives the horizontal direction and hFFE8 the vertical one, independently of each
    // other. The last case repeats the second with a wall to +X and expects the same place, which
    // shows that blocks are not looked at.
    rig_run_cases(
        kinds_cart(),
        {
            at("state 1, up: -2 and -1", k, {{hFFDF, 1}, {hFFE8, 0}}, {{hFFD1, 0x4E}, {hFFD4, 0x7F}}),
            at("state 2, down: +2 and +1", k, {{hFFDF, 2}, {hFFE8, 1}}, {{hFFD1, 0x52}, {hFFD4, 0x81}}),
            at("through the blocks", k, {{hFFDF, 2}, {hFFE8, 1}}, {{hFFD1, 0x52}, {hFFD4, 0x81}}, terrain(true, +1)),
        });
}

// ---- the bouncing walkers -------------------------------------------------------------------------

TEST(BouncingWalker, KindRoutines)
{
    // Three kinds share the walking but differ in how they draw themselves. 462E toggles its
    // frame, 5B0E flips hFFDD, and 69D3 keeps hFFDD at 0 in both directions and starts in state 1
    // although the default player stands to +X. For 5B0E and 69D3, then, hFFDD does not tell where
    // the walker goes; the state does. The 0x11 planted in hFFE2 survives a walking run, so 462E
    // writes the contact type at set-up only.
    rig_run_cases(
        kinds_cart(),
        {
            at("16:462E set-up: towards the player, palette bit 4, contact type 0x56; no step yet", 0x462E,
               {{hFFDF, 0}, {hFFDB, 0x20}, {hFFF0, 0}, {hFFE0, 3}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDE, 0x10}, {hFFE2, 0x56}, {hFFDB, 0x21}, {hFFE0, 3}, {hFFD1, 0x50}}),
            at("16:462E in state 2 walks to +X, its frame toggled on every second frame", 0x462E,
               {{hFFDF, 2}, {hFFF0, 2}, {hFFE0, 0}, {hFFE2, 0x11}, {hFFDB, 0x20}},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFE2, 0x11}, {hFFDB, 0x21}}),
            at("16:5B0E set-up: contact type 0x4D, the sprite turned on hFFF0 & 7 == 0", 0x5B0E,
               {{hFFDF, 0}, {hFFDD, 0x00}, {hFFF0, 8}, {RIG_WORD | sAF30, 0x0100}},
               {{hFFDF, 1}, {hFFDD, 0x00}, {hFFE2, 0x4D}}),
            at("16:69D3 set-up: state 1, unflipped", 0x69D3, {{hFFDF, 0}, {hFFDD, 0x20}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE2, 0x4D}}),
            at("16:69D3 walking +X, still drawn unflipped", 0x69D3, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFF0, 2}, {hFFDB, 4}},
               {{hFFDF, 2}, {hFFDD, 0}, {hFFD1, 0x51}, {hFFDB, 4}}),
            at("16:5B0E in state 3 walks -X", 0x5B0E, {{hFFDF, 3}, {hFFF0, 2}, {hFFDD, 0}},
               {{hFFDF, 3}, {hFFD1, 0x4F}, {hFFDD, 0}}),
            at("16:5B0E turns its sprite while walking, on hFFF0 & 7 == 0", 0x5B0E,
               {{hFFDF, 3}, {hFFF0, 8}, {hFFDD, 0}, {hFFDB, 4}, {hFFDE, 0}},
               {{hFFDF, 3}, {hFFD1, 0x4F}, {hFFDD, 0x20}, {hFFDB, 4}, {hFFDE, 0}}),
            at("16:69D3 toggles its frame on hFFF0 & 7 == 0", 0x69D3,
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFF0, 8}, {hFFDB, 4}, {hFFDE, 0}},
               {{hFFDF, 2}, {hFFDD, 0}, {hFFD1, 0x51}, {hFFDB, 5}, {hFFDE, 0}}),
        });
}

TEST(BouncingWalker, WalkAndWalls)
{
    // The two walking routines, called directly without a kind routine around them: left serves
    // the odd states 1 and 3, right the even states 2 and 4.
    constexpr u16 left = 0x464E, right = 0x466D;
    // A wall does not cancel the step: X still changes by one on the run that turns the walker
    // round. The turn leads back to the first pair of states, 3 to 2 and 4 to 1, and not to the
    // matching state of the second pair. The 0x80 in hFFDC guards against a turn that rewrites
    // more than hFFDD.
    rig_run_cases(kinds_cart(),
                  {
                      at("a step to -X on even frames", left, {{hFFDF, 1}, {hFFF0, 2}}, {{hFFD1, 0x4F}, {hFFDF, 1}}),
                      at("a step to +X", right, {{hFFDF, 2}, {hFFF0, 2}}, {{hFFD1, 0x51}, {hFFDF, 2}}),
                      at("a wall to -X in state 3: state 2, turned, the other attribute bytes left", left,
                         {{hFFDF, 3}, {hFFF0, 2}, {hFFDD, 0}, {hFFDC, 0x80}},
                         {{hFFD1, 0x4F}, {hFFDF, 2}, {hFFDD, 0x20}, {hFFDC, 0x80}}, terrain(true, -1)),
                      at("a wall to +X in state 4: state 1, turned", right, {{hFFDF, 4}, {hFFF0, 2}, {hFFDD, 0x20}},
                         {{hFFD1, 0x51}, {hFFDF, 1}, {hFFDD, 0x00}}, terrain(true, +1)),
                  });
}

// Three fields carry a hop: hFFE8 is 0 while rising and 1 while falling, hFFE0 is the index into
// the curve, and hFFE9 counts the landings of a series.
TEST(BouncingWalker, Hops)
{
    constexpr u16 left = 0x464E;
    // kProfile mirrors memory from kProfileAt on, so the address less that start is the offset of
    // the rising curve. The falling curve is read from kProfile[0].
    const u8* rise = kProfile + (0x749E - kProfileAt);
    // The cases use odd frames, when no horizontal step is due, so only the hop changes the place.
    // The landing cases start at 0x80 - kProfile[3], and the fall brings Y to exactly 0x80. A
    // landing restarts the rise at index 0x0A instead of 0, which skips the first part of the
    // curve and makes a lower hop. The fourth landing, with hFFE9 at 3, clears all three fields
    // for a full hop and picks the state from the player's side. In the last case Y ends at 0x84,
    // too deep in its row to count as a landing.
    rig_run_cases(
        kinds_cart(),
        {
            at("rising along the curve", left, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0}, {hFFE0, 3}, {hFFD4, 0x70}},
               {{hFFE0, 4}, {hFFE8, 0}, {hFFD4, (u16)(0x70 - rise[3])}, {hFFD1, 0x50}}),
            at("the curve's end: the top, no step", left,
               {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0}, {hFFE0, 0x14}, {hFFD4, 0x70}},
               {{hFFE0, 0}, {hFFE8, 1}, {hFFD4, 0x70}}),
            at("a block above ends the rise", left, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 0}, {hFFE0, 3}, {hFFD4, 0x70}},
               {{hFFE0, 0}, {hFFE8, 1}, {hFFD4, (u16)(0x70 - rise[3])}},
               [](GBContext* m) {
                   // A setup given by the case replaces terrain(), so the ground is laid here
                   // before the single block is added.
                   object_flat_terrain(m, 8);
                   // The map is addressed as row * 0x100 + column, in blocks of 16 pixels. The row
                   // comes from the object's Y: 0x170 - 4 - 0x12 = 0x15A, shifted right by 4 gives
                   // 0x15. The column is 0x15 as well, from X 0x0150, so the block lies at sB000 +
                   // 0x1515.
                   rig_poke(m, (u16)(sB000 + ((0x170 - 4 - 0x12) >> 4) * 0x100 + 0x15), kWallBlock);
               }),
            at("falling", left, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFD4, 0x60}},
               {{hFFE0, 4}, {hFFE8, 1}, {hFFD4, (u16)(0x60 + kProfile[3])}}),
            at("the fall speed stops growing at index 0x15", left,
               {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 0x15}, {hFFD4, 0x40}},
               {{hFFE0, 0x15}, {hFFD4, (u16)(0x40 + kProfile[0x15])}}),
            at("the first landing: state 3, the shorter hop", left,
               {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFE9, 0}, {hFFD4, (u16)(0x80 - kProfile[3])}},
               {{hFFDF, 3}, {hFFE8, 0}, {hFFE9, 1}, {hFFE0, 0x0A}, {hFFD4, 0x80}}),
            at("a second landing in state 3 stays in state 3", left,
               {{hFFDF, 3}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFE9, 1}, {hFFD4, (u16)(0x80 - kProfile[3])}},
               {{hFFDF, 3}, {hFFE9, 2}, {hFFE0, 0x0A}}),
            at("a third landing in state 4 stays in state 4", 0x466D,
               {{hFFDF, 4}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}, {hFFE9, 2}, {hFFD4, (u16)(0x80 - kProfile[3])}},
               {{hFFDF, 4}, {hFFE9, 3}, {hFFE0, 0x0A}}),
            at("the fourth landing: a new series, facing the player", 0x466D,
               {{hFFDF, 4},
                {hFFF0, 1},
                {hFFE8, 1},
                {hFFE0, 3},
                {hFFE9, 3},
                {hFFD4, (u16)(0x80 - kProfile[3])},
                {RIG_WORD | sAF30, 0x0100},
                {hFFDD, 0x20},
                {hFFE2, 0x56}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFE9, 0}, {hFFE0, 0}, {hFFE8, 0}, {hFFE2, 0x56}}),
            at("no landing with Y in the lower part of a row", left,
               {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 0}, {hFFD4, (u16)(0x84 - kProfile[0])}},
               {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 1}, {hFFD4, 0x84}}),
        });
}

// ---- static and drifting objects, the block item ----------------------------------------------------

TEST(StaticObjects, ContactTypes)
{
    // For 46EB the contact type is computed from the kind: 0x10 + 0x66 = 0x76 and 0x1A + 0x66 =
    // 0x80. Frame 6 is even but no multiple of 4, which separates this blink from one made on
    // every even frame. The first two routines leave the state at 0, so they need no set-up.
    rig_run_cases(kinds_cart(), {
                                    at("16:46E1", 0x46E1, {{hFFDF, 0}}, {{hFFE2, 0x85}, {hFFDF, 0}}),
                                    at("16:46E6", 0x46E6, {{hFFDF, 0}}, {{hFFE2, 0x89}, {hFFDF, 0}}),
                                    at("16:46EB: kind + 0x66, the tile bank blinks on hFFF0 & 3 == 0", 0x46EB,
                                       {{hFFD5, 0x10}, {hFFDE, 0x00}, {hFFF0, 4}}, {{hFFE2, 0x76}, {hFFDE, 0x08}}),
                                    at("16:46EB: kind 0x1A gives 0x80, no blink on other frames, even ones included",
                                       0x46EB, {{hFFD5, 0x1A}, {hFFDE, 0x00}, {hFFF0, 6}}, {{hFFE2, 0x80}, {hFFDE, 0x00}}),
                                });
}

TEST(StaticObjects, ShortRiser)
{
    // hFFE8 grows by 2 with each run while Y falls by 2, and the object goes when the count
    // reaches 0x20: 0x1E + 2 on the 16th run. The removal lowers sAF41 from 5 to 4 but must leave
    // sA28D at 0x41.
    rig_run_cases(
        kinds_cart(),
        {
            at("the first run rises and goes to half rate; the tile bank blinks on even frames", 0x46F5,
               {{hFFDF, 0}, {hFFE8, 0}, {hFFF0, 2}, {hFFDE, 0}}, {{hFFDF, 1}, {hFFE8, 2}, {hFFD4, 0x7E}, {hFFDE, 0x08}}),
            at("no blink on odd frames", 0x46F5, {{hFFDF, 1}, {hFFE8, 2}, {hFFF0, 1}, {hFFDE, 0x08}},
               {{hFFE8, 4}, {hFFD4, 0x7E}, {hFFDE, 0x08}}),
            at(
                "the 16th run: removed for good, not counted", 0x46F5,
                {{hFFDF, 1}, {hFFE8, 0x1E}, {hFFD5, 0x21}, {hFFD8, 2}, {sA28D, 0x41}, {sAF41, 5}},
                object_removed({{sA28D, 0x41}, {sAF41, 4}}),
                [](GBContext* m) {
                    object_flat_terrain(m, 8);
                    // hFFD6 and hFFD7 are the high and low byte of the object's place in the level
                    // list, here 0xAB10.
                    rig_poke(m, hFFD6, 0xAB);
                    rig_poke(m, hFFD7, 0x10);
                    // A marker other than 0, so that a removal writing to the entry would show in
                    // the check.
                    rig_poke(m, 0xAB10, 0x55);
                },
                [](GBContext* m) { EXPECT_EQ(rig_peek(m, 0xAB10), 0x55) << "the list entry is not re-armed"; }),
        });
}

TEST(StaticObjects, SlowDescender)
{
    // The first run lifts Y by 0x38, from 0x80 to 0x48, and leaves out the step down. The second
    // case starts at 0xFF to force the carry: Y goes from 0x01FF to 0x0200, so hFFD3 has to change
    // too. The last two cases run on frames 4 and 2 and expect hFFEA and hFFDB untouched on both,
    // since this object blinks without animating.
    rig_run_cases(kinds_cart(), {
                                    at("the first run: 0x38 up, no step down", 0x47A1, {{hFFDF, 0}},
                                       {{hFFDF, 1}, {hFFE2, 0x84}, {hFFD4, 0x48}}),
                                    at("then a pixel down per run, through anything", 0x47A1,
                                       {{hFFDF, 1}, {hFFD4, 0xFF}, {hFFF0, 3}, {hFFDE, 0}},
                                       {{hFFD3, 0x02}, {hFFD4, 0x00}, {hFFDE, 0}}),
                                    at("the tile bank blinks on even frames; nothing else moves", 0x47A1,
                                       {{hFFDF, 1}, {hFFF0, 4}, {hFFDE, 0x08}, {hFFEA, 0}, {hFFDB, 0x30}, {hFFE2, 0x84}},
                                       {{hFFD4, 0x81}, {hFFDE, 0}, {hFFEA, 0}, {hFFDB, 0x30}, {hFFE2, 0x84}, {hFFDF, 1}}),
                                    at("on an even frame that is no fourth too", 0x47A1,
                                       {{hFFDF, 1}, {hFFF0, 2}, {hFFDE, 0x08}, {hFFEA, 0}, {hFFDB, 0x30}, {hFFE2, 0x84}},
                                       {{hFFD4, 0x81}, {hFFDE, 0}, {hFFEA, 0}, {hFFDB, 0x30}, {hFFE2, 0x84}, {hFFDF, 1}}),
                                });
}

TEST(BlockItem, States)
{
    constexpr u16 k = 0x4755;
    // In state 0, hFFD2 tells the two starts apart: 0 gives the hidden block with contact type
    // 0x80, 0x10 the revealed one with 0x81, and both go straight to rest in state 2. State 1 is
    // the rise, one pixel per even frame counted in hFFE8. At the 8th pixel the state becomes 2
    // and bit 7 of hFFDC is cleared; until then the bit has to stay set.
    rig_run_cases(
        kinds_cart(),
        {
            at("hidden: contact type 0x80, not drawn, finished for the pass", k,
               {{hFFDF, 0}, {hFFD2, 0}, {hFFDC, 0x80}, {hFFD5, 0x11}},
               {{hFFDF, 2}, {hFFE2, 0x80}, {hFFDC, 0}, {sAF3E, 1}, {hFFD4, 0x80}}),
            at("revealed before: at rest 8 lower with its contact type", k,
               {{hFFDF, 0}, {hFFD2, 0x10}, {hFFD5, 0x11}, {sAF3E, 0}},
               {{hFFDF, 2}, {hFFE2, 0x81}, {hFFD4, 0x88}, {sAF3E, 0}}),
            at("resting does nothing", k, {{hFFDF, 2}, {hFFE2, 0x80}, {hFFDC, 0x80}, {sAF3E, 0}},
               {{hFFDF, 2}, {hFFE2, 0x80}, {hFFD4, 0x80}, {hFFDC, 0x80}, {sAF3E, 0}}),
            at("rising on even frames, the tile bank blinking on each", k,
               {{hFFDF, 1}, {hFFE8, 3}, {hFFF0, 2}, {hFFDC, 0x80}, {hFFDE, 0}},
               {{hFFDF, 1}, {hFFE8, 4}, {hFFD4, 0x7F}, {hFFDC, 0x80}, {hFFDE, 0x08}}),
            at("not on odd ones; the tile bank blinks only on even ones", k,
               {{hFFDF, 1}, {hFFE8, 3}, {hFFF0, 3}, {hFFDE, 0}}, {{hFFE8, 3}, {hFFD4, 0x80}, {hFFDE, 0}}),
            at("risen 8: at rest, in front", k, {{hFFDF, 1}, {hFFE8, 7}, {hFFF0, 0}, {hFFDC, 0x80}, {hFFDE, 0}},
               {{hFFDF, 2}, {hFFE8, 8}, {hFFDC, 0}, {hFFDE, 0x08}}),
        });
}

// ---- touch-activated objects and the proximity riser ------------------------------------------------

TEST(TouchObjects, WaitAndAnimate)
{
    // 0x10 in hFFE7 is the touch. 47BD rewrites 0x86 on its waiting run, while 47D7 writes 0x87 at
    // set-up only, so the planted 0x11 survives its wait. A touch sets state 1 and clears hFFE2.
    // For 47BD the touching run is given frame 0, which would be due for a frame step, and still
    // none is expected; the step to 0x31 comes in state 1, where the touch flag no longer matters.
    rig_run_cases(
        kinds_cart(),
        {
            at("16:47BD waits, rewriting its contact type", 0x47BD, {{hFFDF, 0}, {hFFE2, 0}, {hFFE7, 0}},
               {{hFFDF, 0}, {hFFE2, 0x86}}),
            at("16:47BD touched: animating from the next run", 0x47BD,
               {{hFFDF, 2}, {hFFE7, 0x10}, {hFFF0, 0}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFE2, 0}, {hFFEA, 0}, {hFFDB, 0x30}}),
            at("animating ignores the contact flags", 0x47BD,
               {{hFFDF, 1}, {hFFE7, 0x10}, {hFFE2, 0}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x30}},
               {{hFFDF, 1}, {hFFE2, 0}, {hFFEA, 1}, {hFFDB, 0x31}}),
            at("16:47D7 set-up; a touch on that run is not seen", 0x47D7, {{hFFDF, 0}, {sA2A0, 0}, {hFFE7, 0x10}},
               {{hFFDF, 2}, {hFFE2, 0x87}}),
            at("16:47D7 waits without rewriting", 0x47D7, {{hFFDF, 2}, {hFFE2, 0x11}, {hFFE7, 0}},
               {{hFFDF, 2}, {hFFE2, 0x11}}),
            at("16:47D7 touched", 0x47D7, {{hFFDF, 2}, {hFFE2, 0x87}, {hFFE7, 0x10}}, {{hFFDF, 1}, {hFFE2, 0}}),
            at("16:47D7 state 3 sets up again", 0x47D7, {{hFFDF, 3}, {sA2A0, 0}}, {{hFFDF, 2}, {hFFE2, 0x87}}),
            at(
                "16:47D7 with sA2A0 set: gone for good", 0x47D7,
                {{hFFDF, 0}, {sA2A0, 1}, {hFFD5, 0x30}, {sAF26, 0}, {hFFD8, 2}}, object_removed(),
                [](GBContext* m) {
                    object_flat_terrain(m, 8);
                    rig_poke(m, hFFD6, 0xAB);
                    rig_poke(m, hFFD7, 0x10);
                    // The marker must outlive the removal: with sA2A0 set the object is not to
                    // come back from the list.
                    rig_poke(m, 0xAB10, 0x55);
                },
                [](GBContext* m) { EXPECT_EQ(rig_peek(m, 0xAB10), 0x55) << "the list entry is not re-armed"; }),
        });
}

// The states go 0, 1 waiting, 2 changing, 3 rising, and each run moves on by one state at most.
// Even with the player beside it the object spends its first run going from 0 to 1.
TEST(ProximityRiser, States)
{
    constexpr u16 k = 0x4804;
    // The distance is taken between low bytes only, and the limit is strict. Against X 0x50 a
    // player at 0x80 is 0x30 away and changes nothing, while 0x21 is 0x2F away and starts the
    // change. A player at 0x0760 is 0x10 away by low bytes and starts it too, though really 0x0610
    // pixels off. The change ends when hFFDB equals 0x88, so a start at 0xFF has to wrap through
    // 0x00 first. Rising takes one pixel per run, and a touch counts only then.
    rig_run_cases(kinds_cart(),
                  {
                      at("state 0", k, {{hFFDF, 0}}, {{hFFDF, 1}}),
                      at("state 0 with the player near: waiting all the same", k, {{hFFDF, 0}, {sAF30, 0x60}, {hFFE2, 0}},
                         {{hFFDF, 1}, {hFFE2, 0}}),
                      at("0x30 away: waiting", k, {{hFFDF, 1}, {sAF30, 0x80}}, {{hFFDF, 1}}),
                      at("0x2F away: changing, the first frame step on a later run", k,
                         {{hFFDF, 1}, {sAF30, 0x21}, {hFFF0, 0}, {hFFDB, 0x80}}, {{hFFDF, 2}, {hFFE2, 0x88}, {hFFDB, 0x80}}),
                      at("only the low bytes count", k, {{hFFDF, 1}, {RIG_WORD | sAF30, 0x0760}}, {{hFFDF, 2}}),
                      at("a touch while waiting does nothing", k, {{hFFDF, 1}, {hFFE7, 0x10}, {hFFD5, 0x30}},
                         {{hFFDF, 1}, {hFFD5, 0x30}}),
                      at("a frame step on hFFF0 & 3 == 0", k, {{hFFDF, 2}, {hFFDB, 0x80}, {hFFF0, 4}},
                         {{hFFDF, 2}, {hFFDB, 0x81}}),
                      at("none on others, even ones included", k, {{hFFDF, 2}, {hFFDB, 0x80}, {hFFF0, 6}}, {{hFFDB, 0x80}}),
                      at("frame 0x88: rising", k, {{hFFDF, 2}, {hFFDB, 0x87}, {hFFF0, 0}}, {{hFFDF, 3}, {hFFDB, 0x88}}),
                      at("a start frame above 0x88 wraps first", k, {{hFFDF, 2}, {hFFDB, 0xFF}, {hFFF0, 0}},
                         {{hFFDF, 2}, {hFFDB, 0x00}}),
                      at("rising, the frame toggling on hFFF0 & 7 == 0", k, {{hFFDF, 3}, {hFFDB, 0x88}, {hFFF0, 8}},
                         {{hFFDF, 3}, {hFFDB, 0x89}, {hFFD4, 0x7F}}),
                      at("rising on a fourth frame that is no eighth: the frame kept", k,
                         {{hFFDF, 3}, {hFFDB, 0x88}, {hFFF0, 4}}, {{hFFDF, 3}, {hFFDB, 0x88}, {hFFD4, 0x7F}}),
                      at(
                          "touched while rising: removed, the list entry re-armed", k,
                          {{hFFDF, 3}, {hFFE7, 0x10}, {hFFD5, 0x30}, {sAF26, 0}, {hFFD2, 0}}, object_removed(),
                          [](GBContext* m) {
                              object_flat_terrain(m, 8);
                              rig_poke(m, hFFD6, 0xAB);
                              rig_poke(m, hFFD7, 0x10);
                              // Here the check wants this marker replaced by 0x00, the opposite of
                              // the removals above: an object touched while rising can be loaded
                              // from the list again.
                              rig_poke(m, 0xAB10, 0x55);
                          },
                          [](GBContext* m) { EXPECT_EQ(rig_peek(m, 0xAB10), 0x00); }),
                  });
}

} // namespace
