// The carried block, the pop-up movers and the pop-up shooter.
#include "tests/game/bank16/kind_tables.h"

namespace {

// 0x4463 is state 1's own routine: cases that enter there skip the dispatch on hFFDF, which the
// first carried case covers by entering at 0x4444.
constexpr u16 kCarried = 0x4444, kCarriedState1 = 0x4463;
constexpr u16 kPopDown = 0x44CB, kPopUp = 0x44E0, kShooter = 0x4541;

// An object at X 0x0150, Y 0x0180 on ground from block row 8; the player's reference point far
// to the +X side and above.
std::vector<RigVal> object(std::vector<RigVal> more)
{
    std::vector<RigVal> set = {{hFFD6, 0xAB}, {hFFD7, 0x10}};
    // A case's own values go after the defaults, so that a second value for the same cell wins.
    set.insert(set.end(), more.begin(), more.end());
    return kind_object(set);
}

RigSetup flat()
{
    return [](GBContext* m) { object_flat_terrain(m, 8); };
}

// ---- the carried block --------------------------------------------------------------------------

// The player at X 0x0140, Y 0x0170 (little-endian pairs): the block is held at 0x0148, 0x017E.
std::vector<RigVal> held(std::vector<RigVal> more)
{
    std::vector<RigVal> set = object({{RIG_WORD | hFFC2, 0x0140},
                                      {RIG_WORD | hFFC0, 0x0170},
                                      {sA216, 0},
                                      {sA291, 0},
                                      {sAF3A, 1},
                                      {sAF2E, 0},
                                      {hFFDF, 1},
                                      {hFFD5, 0x05},
                                      {hFFE2, 0}});
    // Appended last, so a case can override a default: the one with 0x017A in hFFC0 moves the
    // player down, and the block is then held at 0x0188 rather than 0x017E.
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// A solid block in the column of `x` over the rows the side probes look at for an object at Y.
RigSetup wall_at(u16 x)
{
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        // The side probes look 8 and 5 pixels above the held Y 0x017E, at 0x0176 and 0x0179, both
        // in block row 0x17.
        object_wall(m, x, 0x017E);
    };
}

// 0x10 and 0x80, the two ends of the high nibble of sA221, each remove the block, while 0x0F in
// the set-up case does not. Removal also has to clear sAF3A, which is 1 while the block is carried
// and 0 once it is let go.
TEST(CarriedBlock, SetUpAndRemoval)
{
    rig_run_cases(kinds_cart(), {
                                    {"set-up: no contact type, carried from the next run",
                                     kCarried,
                                     object({{hFFDF, 0}, {hFFE2, 0x44}, {sA221, 0x0F}}),
                                     {{hFFDF, 1}, {hFFE2, 0}},
                                     0,
                                     flat()},
                                    {"the player's condition in the high nibble (its lowest bit): let go and removed",
                                     kCarried,
                                     object({{hFFDF, 1}, {hFFD5, 0x05}, {sA221, 0x10}, {sAF3A, 1}, {sAF26, 0}}),
                                     {{sAF3A, 0}, {hFFD5, 0}, {hFFDF, 0}, {sAF3E, 2}},
                                     0,
                                     flat()},
                                    {"its highest bit alone: let go and removed",
                                     kCarried,
                                     object({{hFFDF, 1}, {hFFD5, 0x05}, {sA221, 0x80}, {sAF3A, 1}, {sAF26, 0}}),
                                     object_removed({{sAF3A, 0}}),
                                     0,
                                     flat()},
                                });
}

// A run first puts the block at the player's X + 8 and Y + 0x0E, whatever its own place was, and
// then decides its fate. A touched object or a solid block above breaks it. With bit 1 of hFF80
// clear it is let go: kind 0x05 becomes 0x04, 16 pixels on in the direction of sA22B (1 for +X, 0
// and 0xFF for -X). If a wall is in the way it stays at the held X instead, with state 1 or 2 and
// contact type 0x5F.
TEST(CarriedBlock, Carried)
{
    rig_run_cases(
        kinds_cart(),
        {
            {"B held: on the player, 0x0E below his Y",
             kCarried,
             held({{hFF80, 0x02}}),
             {{hFFD0, 0x01}, {hFFD1, 0x48}, {hFFD3, 0x01}, {hFFD4, 0x7E}, {hFFDF, 1}, {sAF3A, 1}, {hFFD5, 0x05}},
             0,
             flat()},
            {"touching another object breaks it: defeated",
             kCarriedState1,
             held({{hFF80, 0x02}, {hFFD9, 5}, {hFFDA, 0}}),
             {{sAF3A, 0}, {hFFD5, 0}, {hFFDF, 0}, {sAF3E, 1}, {sAF09, 1}},
             0,
             [](GBContext* m) {
                 object_flat_terrain(m, 8);
                 // an object the hit test counts, right where the block is held
                 rig_poke(m, sAD08, 2);
                 // A slot mirrors the cells of the object being run: sAD00 + n holds what hFFD0 +
                 // n holds for that one. So sAD12 is the contact type, as hFFE2 is, and the hit
                 // bit checked below at sAD12 + 5 lies in the slot's counterpart of hFFE7.
                 rig_poke(m, sAD12, 0x44);
             },
             [](GBContext* m) { EXPECT_EQ(rig_peek(m, sAD12 + 5) & 0x02, 0x02) << "the other object is hit"; }},
            {"a solid block 8 pixels above breaks it",
             kCarriedState1,
             held({{hFF80, 0x02}}),
             {{sAF3A, 0}, {hFFD5, 0}, {sAF09, 1}},
             0,
             [](GBContext* m) {
                 object_flat_terrain(m, 8);
                 // The block is placed by its cell, with 0x100 bytes to a row and one byte to a
                 // block: Y 0x0176, 8 above the held Y, gives row 0x17 and X 0x0148 gives column
                 // 0x14, an offset of 0x1714.
                 rig_poke(m, (u16)(sB000 + (0x176 >> 4) * 0x100 + (0x148 >> 4)), kWallBlock);
             }},
            {"released facing +X: the carriable kind, 16 pixels on",
             kCarriedState1,
             held({{hFF80, 0}, {sA22B, 1}}),
             {{sAF3A, 0}, {hFFD5, 0x04}, {hFFDF, 0}, {hFFE2, 0}, {hFFD1, 0x58}, {sAF3E, 1}},
             0,
             flat()},
            {"released facing +X into a wall: kept, state 1, contact type 0x5F",
             kCarriedState1,
             held({{hFF80, 0}, {sA22B, 1}}),
             {{sAF3A, 0}, {hFFD5, 0x04}, {hFFDF, 1}, {hFFE2, 0x5F}, {hFFD1, 0x48}},
             0,
             wall_at(0x0158 + 7)},
            {"released facing +X, a block beside it only 0x0B pixels up: the probe at 8 and 5 up misses it",
             kCarriedState1,
             held({{hFF80, 0}, {sA22B, 1}, {RIG_WORD | hFFC0, 0x017A}}),
             {{sAF3A, 0}, {hFFD5, 0x04}, {hFFDF, 0}, {hFFE2, 0}, {hFFD1, 0x58}, {hFFD4, 0x88}},
             0,
             [](GBContext* m) {
                 object_flat_terrain(m, 8);
                 // 0x0188 - 0x0B is 0x017D, in row 0x17, while the probes 8 and 5 pixels up look
                 // at 0x0180 and 0x0183, in row 0x18. At the usual held Y 0x017E these points
                 // would share row 0x17, and the case could not tell them apart.
                 object_block(m, 0x0158 + 7, 0x0188 - 0x0B, kWallBlock);
             }},
            {"released facing -X",
             kCarriedState1,
             held({{hFF80, 0}, {sA22B, 0xFF}}),
             {{hFFD5, 0x04}, {hFFDF, 0}, {hFFE2, 0}, {hFFD1, 0x38}},
             0,
             flat()},
            {"released facing -X into a wall: kept, state 2",
             kCarriedState1,
             held({{hFF80, 0}, {sA22B, 0}}),
             {{hFFD5, 0x04}, {hFFDF, 2}, {hFFE2, 0x5F}, {hFFD1, 0x48}},
             0,
             wall_at(0x0138 - 7)},
        });
}

// ---- the pop-up movers ----------------------------------------------------------------------------

TEST(PopUpMovers, Activation)
{
    // Just the low byte of the player's X is set, since the distance is taken between low bytes:
    // 0x67 is 0x17 from the object's 0x50, 0x68 is 0x18 from it.
    auto row = [](const char* name, u16 entry, u8 state, u8 player_low, std::vector<RigVal> expect) {
        return RigCase{name,   entry, object({{hFFDF, state}, {sAF30, player_low}, {hFFDC, 0}, {hFFE2, 0}}),
                       expect, 0,     flat()};
    };
    // 0x18 pixels is the first distance at which a mover comes out; nearer, it stays in state 0
    // without a contact type. On coming out hFFE8 and hFFE9 both get 0x20, the steps left and the
    // length to reload them from. Bit 0x80 of sA221 removes either mover, while with low-nibble
    // bits the leg goes on and hFFE8 falls from 5 to 4.
    rig_run_cases(kinds_cart(),
                  {
                      row("0x17 pixels away: hidden, behind the scenery", kPopDown, 0, 0x50 + 0x17,
                          {{hFFDF, 0}, {hFFDC, 0x80}, {hFFE2, 0}}),
                      row("0x18 pixels away: out", kPopDown, 0, 0x50 + 0x18,
                          {{hFFDF, 1}, {hFFDC, 0x80}, {hFFE8, 0x20}, {hFFE9, 0x20}, {hFFE2, 0x44}}),
                      row("0x18 pixels to -X, on the low bytes", kPopUp, 0, 0x50 - 0x18, {{hFFDF, 1}, {hFFE2, 0x44}}),
                      row("a state above 3 tests again", kPopUp, 7, 0x50 + 0x40, {{hFFDF, 1}}),
                      {"the player's condition removes it",
                       kPopUp,
                       object({{hFFDF, 2}, {sA221, 0x80}, {hFFD5, 0x0C}}),
                       {{hFFD5, 0}, {sAF3E, 2}},
                       0,
                       flat()},
                      {"nor in the upward mover",
                       kPopUp,
                       object({{hFFDF, 2}, {sA221, 0x08}, {hFFD5, 0x0C}, {hFFE8, 5}}),
                       {{hFFD5, 0x0C}, {hFFDF, 2}, {hFFE8, 4}},
                       0,
                       flat()},
                      {"the downward mover too",
                       kPopDown,
                       object({{hFFDF, 2}, {sA221, 0x80}, {sA222, 0}, {hFFD5, 0x0C}}),
                       object_removed(),
                       0,
                       flat()},
                      {"the low nibble of the condition does not",
                       kPopDown,
                       object({{hFFDF, 2}, {sA221, 0x0F}, {sA222, 0xF0}, {hFFD5, 0x0C}, {hFFE8, 5}}),
                       {{hFFD5, 0x0C}, {hFFDF, 2}, {hFFE8, 4}},
                       0,
                       flat()},
                  });
}

// hFFE8 counts the pixels left in a leg, one a run, and on running out is reloaded from hFFE9
// while the state moves on. The two movers differ in sign: state 1 is down for 0x44CB and up for
// 0x44E0, and state 2 is the way back. After that comes a rest of 0x18 runs in state 3.
TEST(PopUpMovers, Legs)
{
    auto leg = [](const char* name, u16 entry, u8 state, u8 left, u8 frame, std::vector<RigVal> expect) {
        return RigCase{
            name,   entry, object({{hFFDF, state}, {hFFE8, left}, {hFFE9, 0x20}, {hFFDB, 0x30}, {hFFF0, frame}}),
            expect, 0,     flat()};
    };
    // Frame 6 tells a test of the low two bits from one of the lowest bit alone: it is even and
    // still leaves the shape at 0x30. The rest keeps the shape even on frame 0, a multiple of 4.
    rig_run_cases(kinds_cart(), {
                                    leg("downward mover, state 1: down; the frame toggles on hFFF0 & 3 == 0", kPopDown,
                                        1, 5, 4, {{hFFD4, 0x81}, {hFFE8, 4}, {hFFDB, 0x31}, {hFFDF, 1}}),
                                    leg("downward mover, state 2: up; no toggle on other frames", kPopDown, 2, 5, 5,
                                        {{hFFD4, 0x7F}, {hFFE8, 4}, {hFFDB, 0x30}, {hFFDF, 2}}),
                                    leg("upward mover, state 1: up; an even frame that is no multiple of 4", kPopUp,
                                        1, 5, 6, {{hFFD4, 0x7F}, {hFFDF, 1}, {hFFDB, 0x30}}),
                                    leg("upward mover, state 2: down, the leg's end", kPopUp, 2, 1, 2,
                                        {{hFFD4, 0x81}, {hFFE8, 0x20}, {hFFDF, 3}, {hFFEC, 0x18}, {hFFDB, 0x30}}),
                                    {"the rest counts down",
                                     kPopDown,
                                     object({{hFFDF, 3}, {hFFEC, 2}, {hFFDB, 0x30}, {hFFF0, 0}}),
                                     {{hFFDF, 3}, {hFFEC, 1}, {hFFDB, 0x30}, {hFFD4, 0x80}},
                                     0,
                                     flat()},
                                    {"the rest's end: hidden again",
                                     kPopUp,
                                     object({{hFFDF, 3}, {hFFEC, 1}}),
                                     {{hFFDF, 0}, {hFFEC, 0}},
                                     0,
                                     flat()},
                                });
}

// A whole cycle of the upward mover: out 32 pixels, back, a rest, and hidden at its start.
TEST(PopUpMovers, FullCycle)
{
    std::vector<u16> ys;
    GBContext* ctx = object_sequence(
        kinds_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            // 0x90 is 0x40 pixels from the object's 0x50, beyond the limit of 0x18, so the first
            // run brings the mover out.
            for (const RigVal& v : object({{hFFDF, 0}, {sAF30, 0x90}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // The script is handed a mode and may run for more than one; without the clear, the
            // heights of an earlier pass would stay in front and shift the indexes checked below.
            ys.clear();
            // One run to come out, 0x20 each way and 0x18 of rest make 89. A further run would
            // start the next cycle, since the player is still far enough away, and the state would
            // no longer be 0 at the end.
            for (int i = 0; i < 1 + 0x20 + 0x20 + 0x18; i++) {
                rig_poke(m, hFFF0, (u8)i);
                object_call(m, kPopUp, mode);
                ys.push_back(object_y(m));
            }
        });
    // ys[0] belongs to the run that comes out without moving, so index 0x20 is the 32nd step:
    // 0x0180 - 0x20 = 0x0160.
    EXPECT_EQ(ys[0x20], 0x0160) << "32 pixels out";
    EXPECT_EQ(ys[0x40], 0x0180) << "back";
    EXPECT_EQ(ys.back(), 0x0180);
    EXPECT_EQ(rig_peek(ctx, hFFDF), 0) << "hidden again after the rest";
    rig_destroy(ctx);
}

// ---- the pop-up shooter -----------------------------------------------------------------------------

TEST(PopUpShooter, HiddenFacesThePlayer)
{
    // The facing starts as 0x55, neither 0x00 nor 0x20, so a run that left it alone would fail. It
    // is set even while the shooter stays hidden, as with the player 0x10 pixels away at 0x0160.
    auto row = [](const char* name, u16 px, u8 facing, u8 state) {
        return RigCase{name,
                       kShooter,
                       object({{hFFDF, 0}, {RIG_WORD | sAF30, px}, {hFFDD, 0x55}}),
                       {{hFFDD, facing}, {hFFDF, state}, {hFFDC, 0x80}},
                       0,
                       flat()};
    };
    rig_run_cases(kinds_cart(), {
                                    row("the player to +X, near: facing +X, hidden", 0x0160, 0x20, 0),
                                    row("the player to -X, far: facing -X, out", 0x0110, 0x00, 1),
                                    row("equal X: the low byte 0x50 is not 0xFF, so facing +X", 0x0150, 0x20, 0),
                                });
}

// The rise step comes first and the aim after it, from the new height: shape 0x14 for a lower
// player, 0x12 for a higher or level one. That is why the level case puts the player at 0x017F, a
// step up from 0x0180. The step that uses up hFFE8 also adds 1 to the shape (0x15 or 0x13), fires,
// and starts a hold of 0x30 runs.
TEST(PopUpShooter, RiseAimAndFire)
{
    auto rise = [](const char* name, u16 py, u8 left, std::vector<RigVal> expect,
                   std::function<void(GBContext*)> check) {
        return RigCase{
            name,
            kShooter,
            object({{hFFDF, 1}, {hFFE8, left}, {hFFE9, 0x20}, {hFFDD, 0x20}, {RIG_WORD | sAF32, py}, {sAD08, 0}}),
            expect,
            0,
            flat(),
            check};
    };
    // The shot's attributes combine two bits: 0x20 for facing +X, as the shooter does, and 0x40
    // for upside down when aimed down. Down to +X gives 0x60, up to +X 0x20 and down to -X 0x40.
    auto child = [](u8 frame_expected, u8 attributes) {
        return [=](GBContext* m) {
            EXPECT_EQ(rig_peek(m, sAD08), 1) << "a child in the first free slot";
            EXPECT_EQ(rig_peek(m, sAD05), 0x0E) << "kind 0x0E";
            EXPECT_EQ(rig_peek(m, sAD00 + 0x0B), frame_expected);
            EXPECT_EQ(rig_peek(m, sAD00 + 0x0D), attributes);
            // Y is stored high byte first, 0x01 then 0x7F: the height after the last rise step,
            // not the 0x0180 it began at.
            EXPECT_EQ(rig_peek(m, sAD00 + 3) << 8 | rig_peek(m, sAD00 + 4), 0x017F) << "from the shooter's place";
        };
    };
    rig_run_cases(kinds_cart(), {
                                    rise("rising, the player lower: aimed down", 0x0200, 5,
                                         {{hFFDB, 0x14}, {hFFD4, 0x7F}, {hFFE8, 4}}, nullptr),
                                    rise("rising, the player higher: aimed up", 0x0100, 5, {{hFFDB, 0x12}}, nullptr),
                                    rise("the top, aimed down: fires a shot upside down", 0x0200, 1,
                                         {{hFFDB, 0x15}, {hFFDF, 2}, {hFFEC, 0x30}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}},
                                         child(0x16, 0x60)),
                                    rise("the top, the player level: aimed up, the shot upright", 0x0180 - 1, 1,
                                         {{hFFDB, 0x13}, {hFFDF, 2}}, child(0x16, 0x20)),
                                    {"the top, aimed down facing -X: the shot upside down, facing -X",
                                     kShooter,
                                     object({{hFFDF, 1},
                                             {hFFE8, 1},
                                             {hFFE9, 0x20},
                                             {hFFDD, 0x00},
                                             {RIG_WORD | sAF32, 0x0200},
                                             {sAD08, 0}}),
                                     {{hFFDB, 0x15}, {hFFDF, 2}},
                                     0,
                                     flat(),
                                     child(0x16, 0x40)},
                                });
}

// The hold counts hFFEC down every run, then reloads hFFE8 from hFFE9 and takes 1 off the shape,
// back to the aiming one. Sinking moves a pixel a run and goes on aiming. The rest counts its 4
// only when hFFF0 is a multiple of 8, and it leaves the shape alone.
TEST(PopUpShooter, HoldSinkRest)
{
    // Frame 4 is a multiple of 4 but not of 8, so it rules out a narrower mask. The removal is
    // tried on frame 8, where the rest would otherwise count; with 0x08 in sA221 on the same
    // frame, hFFEC does go from 4 to 3.
    rig_run_cases(kinds_cart(), {
                                    {"holding",
                                     kShooter,
                                     object({{hFFDF, 2}, {hFFEC, 2}, {hFFDB, 0x15}}),
                                     {{hFFDF, 2}, {hFFEC, 1}, {hFFDB, 0x15}},
                                     0,
                                     flat()},
                                    {"the hold's end: sinking, the aiming frame again",
                                     kShooter,
                                     object({{hFFDF, 2}, {hFFEC, 1}, {hFFDB, 0x15}, {hFFE9, 0x20}, {hFFE8, 0}}),
                                     {{hFFDF, 3}, {hFFE8, 0x20}, {hFFDB, 0x14}},
                                     0,
                                     flat()},
                                    {"sinking, aiming",
                                     kShooter,
                                     object({{hFFDF, 3}, {hFFE8, 3}, {RIG_WORD | sAF32, 0x0100}}),
                                     {{hFFDF, 3}, {hFFE8, 2}, {hFFD4, 0x81}, {hFFDB, 0x12}},
                                     0,
                                     flat()},
                                    {"the sink's end: resting",
                                     kShooter,
                                     object({{hFFDF, 3}, {hFFE8, 1}}),
                                     {{hFFDF, 4}, {hFFEC, 4}},
                                     0,
                                     flat()},
                                    {"resting counts on hFFF0 & 7 == 0 only",
                                     kShooter,
                                     object({{hFFDF, 4}, {hFFEC, 4}, {hFFF0, 4}}),
                                     {{hFFEC, 4}, {hFFDF, 4}},
                                     0,
                                     flat()},
                                    {"nor on an odd hFFF0",
                                     kShooter,
                                     object({{hFFDF, 4}, {hFFEC, 4}, {hFFF0, 1}}),
                                     {{hFFEC, 4}, {hFFDF, 4}},
                                     0,
                                     flat()},
                                    {"the rest's end: hidden, the frame as it was",
                                     kShooter,
                                     object({{hFFDF, 4}, {hFFEC, 1}, {hFFF0, 8}, {hFFDB, 0x11}}),
                                     {{hFFEC, 0}, {hFFDF, 0}, {hFFDB, 0x11}},
                                     0,
                                     flat()},
                                    {"the player's condition removes it",
                                     kShooter,
                                     object({{hFFDF, 4}, {hFFEC, 4}, {hFFF0, 8}, {sA221, 0x80}, {sA220, 0}, {sA222, 0},
                                             {hFFD5, 0x0D}}),
                                     object_removed(),
                                     0,
                                     flat()},
                                    {"the player's condition in the low nibble leaves it be",
                                     kShooter,
                                     object({{hFFDF, 4}, {hFFEC, 4}, {hFFF0, 8}, {sA221, 0x08}, {hFFD5, 0x0D}}),
                                     {{hFFEC, 3}, {hFFDF, 4}, {hFFD5, 0x0D}},
                                     0,
                                     flat()},
                                });
}

} // namespace
