// The wall-hopping walker, the homing flyers with their spot picker and vertical approach (and
// the falling changer's wait and change, which lie with them), the left drifter and the vertical
// bobber.
#include "tests/game/bank16/middle_kinds.h"

namespace {

// An object at X 0x0150, Y 0x0180 on ground from block row 8; the player's references at X
// 0x0300 (to +X) and Y 0x0100 (above).
RigSetup ground(bool solid = true, int wall_at = 0)
{
    // The setup runs after the case's values are in place, so the wall's X follows an hFFD1 set by
    // the case. `wall_at` is a signed distance from the object's X, and 0 stands for no wall, so a
    // wall in the object's own column can't be asked for.
    return [=](GBContext* m) {
        // Row 8 begins at Y 0x0180, exactly the object's default Y, so the object counts as
        // standing on it; 0xFF leaves no ground anywhere, which the flight and fall cases need to
        // keep from landing.
        object_flat_terrain(m, solid ? 8 : 0xFF);
        if (wall_at)
            object_wall(m, (u16)(object_x(m) + wall_at), object_y(m));
    };
}

// `set` overrides the default object, and `expect` lists just the values that matter to the case.
// A case that says nothing about terrain stands on solid ground with the player to +X and above,
// so a case for the other side has to set sAF30 or sAF32 itself.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, RigSetup setup = ground(),
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, setup, check};
}

// The divider's high byte (the random source) at `value` while the routine reads it.
RigSetup with_div(u8 value, RigSetup more = ground())
{
    return [=](GBContext* m) {
        // The terrain goes in first and the divider last, so nothing done by `more` can disturb
        // the value. The low byte starts at 0, which leaves the longest time before a carry could
        // change the high byte.
        more(m);
        m->div_counter = (u16)(value << 8);
    };
}

// Expected values for a one-byte coordinate: 0x80 moved by -3 gives 0x7D. The result is 16 bits
// wide and does not wrap at a byte, so `at + by` has to stay within 0 to 0xFF.
u16 moved(u16 at, int by) { return (u16)(at + by); }

// ---- the wall-hopping walker ----------------------------------------------------------------------

constexpr u16 kHopper = 0x4F4C;

// State hFFDF is 1 walking to -X, 2 to +X and 5 rising. The step comes before the wall test, so a
// hop case ends one pixel on (0x50 to 0x4F) and already in state 5 with frame 0x58. Steps belong
// to even values of hFFF0; the odd-frame cases show that lost ground starts a hop there without a
// step.
TEST(WallHoppingWalker, WalksAndHops)
{
    // The case with the wall 0x0B ahead starts at X 0x0158: after the step the probe looks at
    // 0x0157 - 7 = 0x0150, while the wall stands at 0x0158 - 0x0C = 0x014C. From the default X of
    // 0x0150 the probe would look at 0x0148 instead, so the changed X is part of the test.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: towards the player, contact type 0x4D, palette bit 4", kHopper, {{hFFDF, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFDE, 0x10}}),
            at("even frame: a step to -X, the walk cycle on", kHopper, {{hFFDF, 1}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x56}},
               {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFEA, 1}, {hFFDB, 0x57}}),
            at("even frame: a step to +X, the walk cycle on", kHopper, {{hFFDF, 2}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x56}},
               {{hFFDF, 2}, {hFFD1, 0x51}, {hFFEA, 1}, {hFFDB, 0x57}}),
            at("a wall to -X after the step: a hop, not a turn", kHopper,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x56}, {hFFEA, 3}},
               {{hFFDF, 5}, {hFFD1, 0x4F}, {hFFDB, 0x58}, {hFFEA, 0}, {hFFDD, 0}}, ground(true, -8)),
            at("a wall to +X after the step: a hop", kHopper, {{hFFDF, 2}, {hFFF0, 2}, {hFFDD, 0x20}},
               {{hFFDF, 5}, {hFFD1, 0x51}, {hFFDB, 0x58}}, ground(true, 8)),
            at("a block 0x0B pixels up to -X after the step: a hop", kHopper,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFD4, 0x88}, {hFFDB, 0x56}},
               {{hFFDF, 5}, {hFFD1, 0x4F}, {hFFDB, 0x58}}, [](GBContext* m) {
                   // Y 0x0188 is inside ground row 8 and keeps bit 2 clear, as the last case shows
                   // ground needs. A hop here is therefore meant to come from the block and not
                   // from missing ground.
                   object_flat_terrain(m, 8);
                   // 0x014F is X after the step to -X, and 7 further is the probe's column. 0x0188
                   // - 0x0B = 0x017D lies in the block row above the ground row that begins at
                   // 0x0180, so the block stands on the ground without replacing it. At Y 0x0180
                   // the probe's lower points would fall in that same row and the head-height
                   // point could not be told apart.
                   object_block(m, 0x014F - 7, 0x0188 - 0x0B, kWallBlock);
               }),
            at("a wall 0x0B ahead to -X is no wall yet (the probe looks 7 ahead): a step", kHopper,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFD1, 0x58}, {hFFEA, 0}, {hFFDB, 0x56}},
               {{hFFDF, 1}, {hFFD1, 0x57}, {hFFEA, 1}, {hFFDB, 0x57}}, ground(true, -0x0C)),
            at("odd frame on ground: nothing, the walk cycle kept", kHopper, {{hFFDF, 2}, {hFFF0, 1}, {hFFEA, 0}, {hFFDB, 0x56}},
               {{hFFDF, 2}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFEA, 0}, {hFFDB, 0x56}}),
            at("odd frame with no ground: a hop", kHopper, {{hFFDF, 1}, {hFFF0, 1}},
               {{hFFDF, 5}, {hFFD1, 0x50}, {hFFDB, 0x58}}, ground(false)),
            at("ground under Y with bit 2 set does not count: a hop", kHopper, {{hFFDF, 1}, {hFFF0, 1}, {hFFD4, 0x84}},
               {{hFFDF, 5}}),
        });
}

// The rise counts in hFFE8, one pixel a call, up to 0x28; that call clears the count, sets hover
// time 0x20 in hFFEC and picks state 3 (-X) or 4 (+X) by the player's side. Flight then alternates
// by hFFF0: two pixels across on an even call, one down on an odd one. Landing picks the side
// afresh, so a flight to +X can end walking to -X.
TEST(WallHoppingWalker, HopHoverAndFlight)
{
    // The rising and hovering cases keep the default ground under the object and still stay in
    // their states, which shows that neither looks for a landing. Flight does look, so its moving
    // cases take the ground away; otherwise they would land at once.
    rig_run_cases(
        middle_cart(),
        {
            at("rising a pixel a call", kHopper, {{hFFDF, 5}, {hFFE8, 3}, {hFFF0, 1}, {hFFDB, 0x58}},
               {{hFFDF, 5}, {hFFE8, 4}, {hFFD4, 0x7F}, {hFFDB, 0x58}}),
            at("rising on an even frame: the frame toggled", kHopper, {{hFFDF, 5}, {hFFE8, 3}, {hFFF0, 2}, {hFFDB, 0x58}},
               {{hFFDF, 5}, {hFFE8, 4}, {hFFD4, 0x7F}, {hFFDB, 0x59}}),
            at("0x28 up: towards the player's side, flying, hovering 0x20", kHopper,
               {{hFFDF, 5}, {hFFE8, 0x27}, {hFFDD, 0}},
               {{hFFDF, 4}, {hFFE8, 0}, {hFFDD, 0x20}, {hFFEC, 0x20}, {hFFD4, 0x7F}}),
            at("0x28 up with the player to -X: state 3", kHopper,
               {{hFFDF, 5}, {hFFE8, 0x27}, {RIG_WORD | sAF30, 0x0100}}, {{hFFDF, 3}, {hFFDD, 0}}),
            at("hovering: the count and the frame only", kHopper, {{hFFDF, 3}, {hFFEC, 5}, {hFFF0, 2}, {hFFDB, 0x58}},
               {{hFFDF, 3}, {hFFEC, 4}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFDB, 0x59}}),
            at("hovering in state 4 too", kHopper, {{hFFDF, 4}, {hFFEC, 5}, {hFFF0, 2}, {hFFDB, 0x58}},
               {{hFFDF, 4}, {hFFEC, 4}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFDB, 0x59}}),
            at("the hover's last call flies already: two to -X, no pixel down on an even call", kHopper,
               {{hFFDF, 3}, {hFFEC, 1}, {hFFF0, 2}}, {{hFFDF, 3}, {hFFEC, 0}, {hFFD1, 0x4E}, {hFFD4, 0x80}}, ground(false)),
            at("flying to +X", kHopper, {{hFFDF, 4}, {hFFF0, 2}, {hFFEC, 0}, {hFFE8, 0}},
               {{hFFDF, 4}, {hFFD1, 0x52}, {hFFD4, 0x80}, {hFFEC, 0}, {hFFE8, 0}}, ground(false)),
            at("odd call in flight: a pixel down, the frame kept", kHopper, {{hFFDF, 4}, {hFFF0, 3}, {hFFD4, 0x60}, {hFFDB, 0x58}},
               {{hFFDF, 4}, {hFFD1, 0x50}, {hFFD4, 0x61}, {hFFDB, 0x58}}, ground(false)),
            at("ground: landed, walking to the player, frame 0x56", kHopper, {{hFFDF, 3}, {hFFF0, 3}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFDB, 0x56}, {hFFD4, 0x80}}),
            at("a wall to -X in flight lands it in mid-air without a move", kHopper,
               {{hFFDF, 3}, {hFFF0, 2}, {hFFD4, 0x60}},
               {{hFFDF, 2}, {hFFDB, 0x56}, {hFFD1, 0x50}, {hFFD4, 0x60}}, ground(false, -0x0B)),
            at("a wall to +X in flight", kHopper, {{hFFDF, 4}, {hFFF0, 2}, {RIG_WORD | sAF30, 0x0100}},
               {{hFFDF, 1}, {hFFDD, 0}, {hFFDB, 0x56}, {hFFD1, 0x50}}, ground(false, 0x0B)),
        });
}

// ---- the homing flyers ----------------------------------------------------------------------------

constexpr u16 kFlyer = 0x502D, kVariant = 0x534A, kPicker = 0x5136, kApproach = 0x50E9;

// hFFEF holds one bit for each used spot. The picker starts at the divider's low three bits, goes
// upwards modulo 8 to the first clear bit, sets it and returns the spot in E. With all eight bits
// set it removes the object, so a caller can't count on getting a spot.
TEST(HomingFlyer, SpotPicker)
{
    // `after` has to be `mask` with the bit of `spot` added: mask 0x20 and spot 6 give 0x60. The
    // value in sAF4F is the masked random number, not the spot found, so the two differ whenever
    // the first spot was taken.
    auto pick = [](const char* name, u8 mask, u8 random, u8 spot, u8 after) {
        return at(name, kPicker, {{hFFEF, mask}}, {{RIG_E, spot}, {hFFEF, after}, {sAF4F, (u16)(random & 7)}, {sAF3E, 0}},
                  with_div(random));
    };
    // Mask 0xE0 from spot 5 finds 5, 6 and 7 taken and wraps to 0, giving 0xE1. Mask 0xDF from
    // spot 6 is the longest search that still succeeds: 7 and 0 to 4 are taken too, and 5 comes up
    // on the seventh try after the first. One try fewer would miss it.
    rig_run_cases(middle_cart(),
                  {
                      pick("the random spot when free", 0x00, 5, 5, 0x20),
                      pick("spot 0", 0x00, 0, 0, 0x01),
                      pick("taken: the next higher one", 0x20, 5, 6, 0x60),
                      pick("the search wraps from 7 to 0", 0xE0, 5, 0, 0xE1),
                      pick("the only free spot, just below the start", 0xDF, 6, 5, 0xFF),
                      pick("the divider's higher bits are left out", 0x00, 0xFB, 3, 0x08),
                      at("all used: gone for good after the random spot and seven more tries, its list record left "
                         "alone",
                         kPicker,
                         {{hFFEF, 0xFF}, {sAF26, 0}, {hFFD5, 0x12}, {hFFD6, 0xAB}, {hFFD7, 0x10}, {0xAB10, 0x55}},
                         {{sAF3E, 2}, {hFFD5, 0}, {hFFEF, 0}, {0xAB10, 0x55}, {sAF4E, 3 + 7}}, with_div(2)),
                  });
}

// Set-up moves the object by the offsets of the picked spot and leaves it hidden in state 3 for
// 0x30 calls. Facing becomes 0 although the player is to +X; the side is chosen later, when the
// shown wait ends.
TEST(HomingFlyer, SetUpAtASpot)
{
    // With no spot used and the divider at `k`, the picker must return `k` itself, so mask and
    // position follow from one number. Facing and contact type start non-zero to make their
    // clearing visible.
    auto spot = [](const char* name, u16 entry, u8 k) {
        // The high bytes come from the full sum, so a carry or borrow out of the low byte would
        // show. The low bytes are computed on their own and fit only while 0x50 and 0x80 plus the
        // offset stay within a byte.
        return at(name, entry, {{hFFDF, 0}, {hFFEF, 0}, {hFFDD, 0x20}, {hFFE2, 0x4D}},
                  {{hFFDF, 3},
                   {hFFEC, 0x30},
                   {hFFE2, 0},
                   {hFFDD, 0},
                   {hFFDE, 0x10},
                   {hFFEF, (u16)(1 << k)},
                   {hFFD0, (u16)((0x0150 + kSpotX[k]) >> 8)},
                   {hFFD1, (u16)(0x50 + kSpotX[k])},
                   {hFFD3, (u16)((0x0180 + kSpotY[k]) >> 8)},
                   {hFFD4, (u16)(0x80 + kSpotY[k])}},
                  with_div(k));
    };
    rig_run_cases(middle_cart(),
                  {
                      spot("spot 1: up and to +X", kFlyer, 1),
                      spot("spot 3: down and to +X", kFlyer, 3),
                      spot("spot 4: a pixel to -X", kFlyer, 4),
                      spot("spot 7: up and to -X", kFlyer, 7),
                      spot("the variant uses the same set-up", kVariant, 6),
                      at("every spot used: removed before any move", kFlyer,
                         {{hFFDF, 0}, {hFFEF, 0xFF}, {hFFD6, 0xAB}, {hFFD7, 0x10}, {0xAB10, 0x55}},
                         {{sAF3E, 2}, {hFFD1, 0}, {hFFD4, 0}, {0xAB10, 0x55}}, with_div(3)),
                  });
}

// State 3 is the hidden wait with contact type 0, state 4 the shown one with 0x52. The flyer waits
// 0x30 + 0x18 = 72 calls in all, the variant 0x30 + 0x30 = 96; both then leave with speed index 8,
// the middle of the range, where the vertical step is none.
TEST(HomingFlyer, Waits)
{
    // The hFFF0 values separate the toggle rates: 8 fits both, 4 only the every-fourth rate and 2
    // neither. Counts of 2 or more keep the wait from ending in the same call, and a count of 1
    // forces the change of state.
    rig_run_cases(
        middle_cart(),
        {
            at("hidden: counting; no toggle on a fourth frame", kFlyer, {{hFFDF, 3}, {hFFEC, 2}, {hFFF0, 4}, {hFFDB, 0x10}},
               {{hFFDF, 3}, {hFFEC, 1}, {hFFE2, 0}, {hFFDB, 0x10}}),
            at("hidden on an eighth frame: the frame toggled", kFlyer, {{hFFDF, 3}, {hFFEC, 2}, {hFFF0, 8}, {hFFDB, 0x10}},
               {{hFFDF, 3}, {hFFEC, 1}, {hFFDB, 0x11}}),
            at("the variant's hidden wait toggles on eighth frames too", kVariant,
               {{hFFDF, 3}, {hFFEC, 2}, {hFFF0, 8}, {hFFDB, 0x10}}, {{hFFDF, 3}, {hFFEC, 1}, {hFFDB, 0x11}}),
            at("and not on a fourth", kVariant, {{hFFDF, 3}, {hFFEC, 2}, {hFFF0, 4}, {hFFDB, 0x10}},
               {{hFFDF, 3}, {hFFEC, 1}, {hFFDB, 0x10}}),
            at("shown: the frame toggles on fourth frames", kFlyer, {{hFFDF, 4}, {hFFEC, 5}, {hFFF0, 4}, {hFFDB, 0x6E}},
               {{hFFDF, 4}, {hFFEC, 4}, {hFFDB, 0x6F}}),
            at("shown: not on other even frames", kVariant, {{hFFDF, 4}, {hFFEC, 5}, {hFFF0, 2}, {hFFDB, 0x70}},
               {{hFFDF, 4}, {hFFEC, 4}, {hFFDB, 0x70}}),
            at("hidden wait over: shown as 0x6E, harmful, 0x18 more", kFlyer, {{hFFDF, 3}, {hFFEC, 1}},
               {{hFFDF, 4}, {hFFE2, 0x52}, {hFFDB, 0x6E}, {hFFEC, 0x18}}),
            at("the variant: shown as 0x70, 0x30 more", kVariant, {{hFFDF, 3}, {hFFEC, 1}},
               {{hFFDF, 4}, {hFFE2, 0x52}, {hFFDB, 0x70}, {hFFEC, 0x30}}),
            at("shown wait over: off to the player, speed index 8", kFlyer, {{hFFDF, 4}, {hFFEC, 1}, {hFFE8, 2}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE8, 8}, {hFFEC, 0}}),
            at("the variant's state 4 is the flyer's", kVariant,
               {{hFFDF, 4}, {hFFEC, 1}, {RIG_WORD | sAF30, 0x0100}}, {{hFFDF, 1}, {hFFDD, 0}, {hFFE8, 8}}),
        });
}

// On every fourth frame the index in hFFE8 moves one towards the player within 0 to 0x10, and the
// vertical step is taken from the new index. The sideways step still follows the old state, and
// only then does the flyer turn. That is why rows starting in state 1 expect a negative `dx` and
// yet end in state 2.
TEST(HomingFlyer, Flight)
{
    // The player's reference Y: below the object (0x0200), above (0x0100) or level (0x0180).
    auto fly = [](const char* name, u16 entry, u8 state, u8 index, u16 player_y, u8 new_index, int dy, int dx) {
        // hFFF0 is 4, a frame on which the flyer moves. The player's X stays at the default +X
        // side, so state 2 and facing 0x20 are right for each row. hFFEC is set to 5 and expected
        // back unchanged, as flight must not run the wait counter.
        return at(name, entry, {{hFFDF, state}, {hFFE8, index}, {hFFF0, 4}, {RIG_WORD | sAF32, player_y}, {hFFEC, 5}},
                  {{hFFE8, new_index},
                   {hFFD4, moved(0x80, dy)},
                   {hFFD1, moved(0x50, dx)},
                   {hFFDF, 2},
                   {hFFDD, 0x20},
                   {hFFEC, 5}});
    };
    // In each `fly` row the pixels moved add up to three: index 9 gives 1 down and 2 across, 0x0D
    // gives 2 and 1, 0x10 gives 3 and 0. A steeper path is paid for with sideways speed. The last
    // two cases use hFFF0 = 6, even but no multiple of four, and show that turning waits for the
    // fourth frame too.
    rig_run_cases(
        middle_cart(),
        {
            fly("player below: the index up, a pixel down and two across", kFlyer, 1, 8, 0x0200, 9, 1, -2),
            fly("player above: the index down, a pixel up", kFlyer, 1, 8, 0x0100, 7, -1, -2),
            fly("player level: as below", kFlyer, 2, 8, 0x0180, 9, 1, 2),
            fly("at 0x10 the index stays; its step is downwards", kFlyer, 2, 0x10, 0x0200, 0x10, 3, 0),
            fly("at 0 the index stays; its step is upwards", kFlyer, 2, 0, 0x0100, 0, -3, 0),
            fly("from 1 down to 0", kFlyer, 1, 1, 0x0100, 0, -3, 0),
            fly("the variant's state 1 is the flyer's, turning to the player's side", kVariant, 1, 0x0C, 0x0200, 0x0D,
                2, -1),
            at("not on every fourth frame: only the frame toggles", kFlyer,
               {{hFFDF, 1}, {hFFE8, 8}, {hFFF0, 6}, {hFFDB, 0x6E}},
               {{hFFDF, 1}, {hFFE8, 8}, {hFFDB, 0x6F}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
            at("nor in state 2", kFlyer, {{hFFDF, 2}, {hFFE8, 8}, {hFFF0, 6}, {hFFF1, 0}, {hFFDB, 0x6E}},
               {{hFFDF, 2}, {hFFE8, 8}, {hFFDB, 0x6F}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
        });
}

// The approach alone: B = the pixels it moved, whichever way.
TEST(HomingFlyer, VerticalApproach)
{
    // The approach is called directly, without the frame test that guards it in flight, so no
    // hFFF0 is given. `dy` is signed for the expected Y, while B gets its size: -2 moves 0x80 to
    // 0x7E and returns 2.
    auto ramp = [](const char* name, u8 index, u16 player_y, u8 new_index, int dy) {
        return at(name, kApproach, {{hFFE8, index}, {RIG_WORD | sAF32, player_y}},
                  {{hFFE8, new_index}, {hFFD4, moved(0x80, dy)}, {RIG_B, (u16)(dy < 0 ? -dy : dy)}});
    };
    // Index 8 is reached once from below and once from above, so the step of none belongs to the
    // index and not to the direction it came from.
    rig_run_cases(middle_cart(), {
                                     ramp("index 7 to 8: the middle step, none", 7, 0x0200, 8, 0),
                                     ramp("index 9 to 8", 9, 0x0100, 8, 0),
                                     ramp("index 3 to 2: up two", 3, 0x0100, 2, -2),
                                     ramp("index 0x0F to 0x10: down three", 0x0F, 0x0200, 0x10, 3),
                                 });
}

// ---- the falling changer --------------------------------------------------------------------------

constexpr u16 kChanger = 0x5376;

// State 1 falls, 2 waits and 3 flashes. The wait's last call is also the first flashing call, so
// 0x80 + 0x3F = 191 calls pass between landing and the change. Kind 0x3E then begins in flight: it
// skips the spot picker, which is why hFFEF keeps 0x21. sAF3E becomes 1 here, against 2 when a
// flyer is removed.
TEST(FallingChanger, FallWaitAndChange)
{
    // The fall adds `kProfile[hFFE0]` to Y and raises the index up to 0x15, where it stays. With Y
    // at 0x0140, ground from row 5 begins at 0x0150, one row too low to stop it. The landing call
    // leaves Y alone, so the ground is tested before the step.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up: harmless, falling, a sound", kChanger, {{hFFDF, 0}, {hFFE2, 0x4D}, {sA478, 0}},
               {{hFFDF, 1}, {hFFE2, 0}, {hFFDE, 0x10}, {sA478, 1}}),
            at("falling on the speeding-up curve", kChanger, {{hFFDF, 1}, {hFFE0, 4}, {hFFD4, 0x40}},
               {{hFFDF, 1}, {hFFE0, 5}, {hFFD4, (u16)(0x40 + kProfile[4])}}, ground(false)),
            at("a long fall keeps index 0x15", kChanger, {{hFFDF, 1}, {hFFE0, 0x15}, {hFFD4, 0x40}},
               {{hFFE0, 0x15}, {hFFD4, (u16)(0x40 + kProfile[0x15])}}, ground(false)),
            at("ground a block row below the feet: falling on", kChanger, {{hFFDF, 1}, {hFFE0, 4}, {hFFD4, 0x40}},
               {{hFFDF, 1}, {hFFE0, 5}, {hFFD4, (u16)(0x40 + kProfile[4])}},
               [](GBContext* m) { object_flat_terrain(m, 5); }),
            at("on ground: no move, waiting 0x80", kChanger, {{hFFDF, 1}, {hFFE0, 4}},
               {{hFFDF, 2}, {hFFEC, 0x80}, {hFFD4, 0x80}}),
            at("waiting", kChanger, {{hFFDF, 2}, {hFFEC, 0x10}}, {{hFFDF, 2}, {hFFEC, 0x0F}}),
            at("the wait's end runs the flashing at once", kChanger, {{hFFDF, 2}, {hFFEC, 1}, {hFFF0, 4}, {hFFDB, 0x10}},
               {{hFFDF, 3}, {hFFEC, 0x3F}, {hFFDB, 0x0B}}),
            at("flashing on every fourth frame", kChanger, {{hFFDF, 3}, {hFFEC, 9}, {hFFF0, 5}, {hFFDB, 0x10}},
               {{hFFDF, 3}, {hFFEC, 8}, {hFFDB, 0x10}}),
            at("then kind 0x3E, started as a flyer off to the player", kChanger,
               {{hFFDF, 3}, {hFFEC, 1}, {hFFD5, 0x3D}, {hFFE9, 7}, {hFFEF, 0x21}, {sAF3E, 0}},
               {{hFFD5, 0x3E},
                {hFFDF, 2},
                {hFFDD, 0x20},
                {hFFE8, 8},
                {hFFE9, 0},
                {hFFDE, 0x10},
                {hFFE2, 0x52},
                {hFFDB, 0x70},
                {hFFEC, 0x30},
                {hFFEF, 0x21},
                {sAF3E, 1}}),
        });
}

// ---- the left drifter and the vertical bobber -------------------------------------------------------

constexpr u16 kDrifter = 0x51DE, kBobber = 0x51F9;

// The player stands to +X and the drifter still goes to -X, so its direction is fixed. Movement
// ignores the parity of hFFF0; the animation alone depends on it.
TEST(LeftDrifter, DriftsEveryRun)
{
    // The wall at -1 occupies X 0x014F, the very column the drifter steps into, and the step must
    // still happen.
    rig_run_cases(middle_cart(),
                  {
                      at("set-up", kDrifter, {{hFFDF, 0}}, {{hFFDF, 1}, {hFFE2, 0x4D}, {hFFD1, 0x50}}),
                      at("a pixel to -X on an odd frame", kDrifter, {{hFFDF, 1}, {hFFF0, 1}, {hFFDB, 0x40}},
                         {{hFFD1, 0x4F}, {hFFDB, 0x40}}),
                      at("and on an even one, animated", kDrifter, {{hFFDF, 1}, {hFFF0, 2}, {hFFDB, 0x40}, {hFFEA, 0}},
                         {{hFFD1, 0x4F}, {hFFDB, 0x41}, {hFFEA, 1}}),
                      at("through walls", kDrifter, {{hFFDF, 1}}, {{hFFD1, 0x4F}}, ground(true, -1)),
                  });
}

// The legs run in the order 1, 3, 2, 4 and back to 1: a slowing rise, a wait and a speeding sink,
// a slowing sink, a wait and a speeding rise. Each leg has 15 steps (index 0 to 0x0E), taken on
// fourth frames, and clears the index at its end. A non-zero hFFEC holds states 3 and 4 still even
// on a fourth frame.
TEST(VerticalBobber, Legs)
{
    // One table serves both slowing legs: the rise subtracts these values from Y and the sink adds
    // them. Index 3 is a step inside a leg, 0x0E the last one.
    const u8 slow3 = slowing_step(0x74A4, 3), slowE = slowing_step(0x74A4, 0x0E);
    // Y 0x0180 against 0x0181 pins the choice at set-up to one pixel: a level player means rising.
    // The case starting at index 0x0F takes its step from the profile and then ends the leg, so
    // the end test has to catch an index past the last one as well.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up with the player above: rising first, not on this run; the frame toggles", kBobber,
               {{hFFDF, 0}, {hFFF0, 0}, {hFFDB, 0x30}, {hFFE0, 0}},
               {{hFFDF, 1}, {hFFE2, 0x56}, {hFFDE, 0x10}, {hFFDB, 0x31}, {hFFD4, 0x80}, {hFFE0, 0}}),
            at("the player level: rising", kBobber, {{hFFDF, 0}, {RIG_WORD | sAF32, 0x0180}}, {{hFFDF, 1}}),
            at("the player below: sinking", kBobber, {{hFFDF, 0}, {RIG_WORD | sAF32, 0x0181}}, {{hFFDF, 2}}),
            at("rising on the slowing curve", kBobber, {{hFFDF, 1}, {hFFF0, 4}, {hFFE0, 3}},
               {{hFFDF, 1}, {hFFE0, 4}, {hFFD4, (u16)(0x80 - slow3)}}),
            at("not on a fourth frame: only the frame", kBobber, {{hFFDF, 1}, {hFFF0, 2}, {hFFE0, 3}, {hFFDB, 0x30}},
               {{hFFE0, 3}, {hFFD4, 0x80}, {hFFDB, 0x31}}),
            at("an odd frame: not even the frame", kBobber, {{hFFDF, 1}, {hFFF0, 1}, {hFFE0, 3}, {hFFDB, 0x30}},
               {{hFFE0, 3}, {hFFD4, 0x80}, {hFFDB, 0x30}}),
            at("rise's last step (index 0x0E): state 3", kBobber, {{hFFDF, 1}, {hFFF0, 4}, {hFFE0, 0x0E}},
               {{hFFDF, 3}, {hFFE0, 0}, {hFFD4, (u16)(0x80 - slowE)}}),
            at("sinking on the slowing curve", kBobber, {{hFFDF, 2}, {hFFF0, 4}, {hFFE0, 3}},
               {{hFFDF, 2}, {hFFE0, 4}, {hFFD4, (u16)(0x80 + slow3)}}),
            at("sink's last step: state 4", kBobber, {{hFFDF, 2}, {hFFF0, 8}, {hFFE0, 0x0E}},
               {{hFFDF, 4}, {hFFE0, 0}, {hFFD4, (u16)(0x80 + slowE)}}),
            at("state 3 waits out hFFEC first", kBobber, {{hFFDF, 3}, {hFFF0, 4}, {hFFEC, 5}, {hFFE0, 2}},
               {{hFFDF, 3}, {hFFEC, 4}, {hFFE0, 2}, {hFFD4, 0x80}}),
            at("state 4 waits out hFFEC first", kBobber, {{hFFDF, 4}, {hFFF0, 4}, {hFFEC, 2}, {hFFE0, 2}},
               {{hFFDF, 4}, {hFFEC, 1}, {hFFE0, 2}, {hFFD4, 0x80}}),
            at("state 3 sinks on the speeding-up curve", kBobber, {{hFFDF, 3}, {hFFF0, 4}, {hFFE0, 2}},
               {{hFFDF, 3}, {hFFE0, 3}, {hFFD4, (u16)(0x80 + kProfile[2])}}),
            at("state 3's last step: state 2", kBobber, {{hFFDF, 3}, {hFFF0, 4}, {hFFE0, 0x0E}},
               {{hFFDF, 2}, {hFFE0, 0}, {hFFD4, (u16)(0x80 + kProfile[0x0E])}}),
            at("state 4's last step: state 1, never 3", kBobber, {{hFFDF, 4}, {hFFF0, 4}, {hFFE0, 0x0E}},
               {{hFFDF, 1}, {hFFE0, 0}, {hFFD4, (u16)(0x80 - kProfile[0x0E])}}),
            at("state 4 starting at index 0x0F ends at once", kBobber, {{hFFDF, 4}, {hFFF0, 4}, {hFFE0, 0x0F}},
               {{hFFDF, 1}, {hFFE0, 0}, {hFFD4, (u16)(0x80 - kProfile[0x0F])}}),
        });
}

} // namespace
