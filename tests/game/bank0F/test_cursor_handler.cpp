// The cursor handler of the map screens, one frame at a time: the presses it makes at cursor
// positions and the gates behind them, the step back, walks started along the paths, the
// fixed walk, free scrolling, the entries into the scene and paid screens, and the exits back
// to the overview.
#include <gtest/gtest.h>

#include <algorithm>

#include "map_fixture.h"
#include "runtime/gb_bus.h"

using namespace map;

namespace {

// Scratch bytes where the tests' own stubs note what they were given.
constexpr u16 kNote = 0xBF00;

// Paths of bank 0x18 used below: each is one or two steps, a 0 and the destination.
constexpr u16 kPathA = 0x6000, kPathB = 0x6010, kPathFast = 0x6020, kPathStyled = 0x6030;

RigCart cursor_cart()
{
    RigCart cart = rig_game_cart();
    // No paths but those a test places (bank 0x38 holds code below its path records, so its other
    // bytes are no longer the blank ROM's 0xFF).
    rig_table(&cart, 0x38, kPathPointers, std::vector<u8>(0x100 * 8, 0xFF));
    rig_table(&cart, 0x0F, kLocations, table_of(kPositionCount, 0xFE, {{0x40, 0x12}, {0x41, 0x13}, {0x42, 0xFF}}));
    rig_table(&cart, 0x0F, kNeeds, table_of(kLocationCount, 0x00, {{0x12, 0x05}, {0x13, 0x06}}));
    rig_table(&cart, 0x0F, kBackPress, table_of(kLocationCount, 0x00, {{0x12, 0x20}, {0x13, 0x80}}));
    rig_table(&cart, 0x18, kPathA, {0x21, 0x01, 0x00, 0x07});
    rig_table(&cart, 0x18, kPathB, {0x02, 0x00, 0x08});
    rig_table(&cart, 0x18, kPathFast, {0x11, 0x00, 0x09});
    rig_table(&cart, 0x18, kPathStyled, {0x31, 0x00, 0x0A});
    rig_table(&cart, 0x18, kFixedPath, {0x08, 0x00, 0x0D});
    return cart;
}

// A standing figure on a scene screen, the step back and the entry flag out of the way.
void standing(GBContext* m, u8 position, u8 sub_mode)
{
    rig_select_bank(m, 0x0F);
    rig_poke(m, sA840, position);
    rig_poke(m, sA68B, sub_mode);
    rig_poke(m, sA690, 0x00);
    rig_poke(m, sA224, 0xFF);
    rig_poke(m, sA878, 0x00);
    rig_poke(m, sA789, 0x00);
}

// ---- the presses of single positions ---------------------------------------------------------

TEST(PressInjection, PlainPressesReplaceWhatWasPressed)
{
    const std::pair<u16, u8> presses[] = {{0x429A, 0x10}, {0x42A0, 0x20}, {0x42A6, 0x80}, {0x42AC, 0x40}, {0x42B2, 0x08}};
    std::vector<RigCase> cases;
    for (const auto& [entry, press] : presses)
        cases.push_back({"press", entry, {{RIG_ROM_BANK, 0x0F}, {hFF81, 0x0F}, {RIG_B, 0x5B}}, {{hFF81, press}, {RIG_B, 0x5B}}});
    rig_run_cases(rig_game_cart(), cases);
}

TEST(PressInjection, GatesOpenWithTheirProgressBits)
{
    constexpr u16 k35 = 0x42B8, k32 = 0x42E7, k6A = 0x42FE;
    rig_run_cases(rig_game_cart(), {
        {"0x35 Right, open", k35, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x10}, {sA855, 0x80}},
         {{sA840, 0x36}, {hFF81, 0x10}}},
        {"0x35 Right, closed", k35, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x10}, {sA855, 0x7F}, {sA86B, 0x80}},
         {{sA840, 0x35}, {hFF81, 0x10}}},
        {"0x35 Right and Left, right closed: Left not looked at", k35,
         {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x30}, {sA855, 0x00}, {sA86B, 0x80}}, {{sA840, 0x35}, {hFF81, 0x30}}},
        {"0x35 Right and Left, right open: Left dropped", k35,
         {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x31}, {sA855, 0x80}, {sA86B, 0x80}}, {{sA840, 0x36}, {hFF81, 0x10}}},
        {"0x35 Left, open", k35, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x21}, {sA86B, 0x80}},
         {{sA840, 0x37}, {hFF81, 0x20}}},
        {"0x35 Left, closed", k35, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x21}, {sA86B, 0x7F}, {sA855, 0x80}},
         {{sA840, 0x35}, {hFF81, 0x21}}},
        {"0x35 Up", k35, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x35}, {hFF81, 0x40}, {sA855, 0x80}, {sA86B, 0x80}},
         {{sA840, 0x35}, {hFF81, 0x40}}},
        {"0x32 Up, bit 0", k32, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x32}, {hFF81, 0x48}, {sA853, 0x01}},
         {{sA840, 0x39}, {hFF81, 0x40}}},
        {"0x32 Up, bit 7 only", k32, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x32}, {hFF81, 0x40}, {sA853, 0xFE}},
         {{sA840, 0x32}, {hFF81, 0x40}}},
        {"0x32 Down", k32, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x32}, {hFF81, 0x80}, {sA853, 0x01}},
         {{sA840, 0x32}, {hFF81, 0x80}}},
        {"0x6A Right, open", k6A, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x6A}, {hFF81, 0x11}, {sA86B, 0x80}},
         {{sA840, 0x6C}, {hFF81, 0x10}}},
        {"0x6A Right, closed", k6A, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x6A}, {hFF81, 0x10}, {sA86B, 0x00}},
         {{sA840, 0x6A}, {hFF81, 0x10}}},
        {"0x6A Left", k6A, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x6A}, {hFF81, 0x20}, {sA86B, 0x80}},
         {{sA840, 0x6A}, {hFF81, 0x20}}},
    });
}

TEST(PressInjection, StepBackOncePerArrivalWhileTheNeededLocationIsNotDone)
{
    // Position 0x40: location 0x12, which needs location 5 (byte sA84D) and presses Left.
    // Position 0x42: a location number of 0xFF (none).
    auto run = [](const char* name, std::vector<RigVal> set, std::vector<RigVal> expect) {
        set.insert(set.begin(), {{RIG_ROM_BANK, 0x0F}, {hFF81, 0x01}, {RIG_C, 0x3C}});
        expect.push_back({RIG_C, 0x3C});
        return RigCase{name, kStepBack, set, expect};
    };
    rig_run_cases(cursor_cart(), {
        run("needed location not done", {{sA840, 0x40}, {sA84D, 0x7F}}, {{hFF81, 0x20}, {sA224, 0xFF}}),
        run("needed location done", {{sA840, 0x40}, {sA84D, 0x80}}, {{hFF81, 0x01}, {sA224, 0xFF}}),
        run("second location, its own press", {{sA840, 0x41}, {sA84E, 0x00}}, {{hFF81, 0x80}, {sA224, 0xFF}}),
        run("position of no location", {{sA840, 0x42}}, {{hFF81, 0x01}, {sA224, 0xFF}}),
        run("position marked 0xFE", {{sA840, 0x43}}, {{hFF81, 0x01}, {sA224, 0xFF}}),
        run("already checked", {{sA840, 0x40}, {sA224, 0x01}}, {{hFF81, 0x01}, {sA224, 0x01}}),
        run("figure walking", {{sA840, 0x40}, {sA690, 0xFF}}, {{hFF81, 0x01}, {sA224, 0x00}}),
    });
}

// ---- one frame of the cursor handler ----------------------------------------------------------

TEST(CursorHandler, StepBackIsCheckedFromPosition0x1EOn)
{
    // Positions 0x1D and 0x1E both belong to location 0x12, which needs location 5 (not done)
    // and sends the figure back with Left; neither has a path.
    RigCart cart = cursor_cart();
    rig_table(&cart, 0x0F, kLocations, table_of(kPositionCount, 0xFE, {{0x1D, 0x12}, {0x1E, 0x12}}));
    place_paths(&cart, {{0x1D, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x1E, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}});
    for (u8 position : {0x1D, 0x1E}) {
        SCOPED_TRACE(position);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, position, 1);
            rig_poke(m, sA224, 0x00);
            rig_poke(m, sA84D, 0x00);
            rig_poke(m, hFF81, 0x00);
        }, kCursor);
        EXPECT_EQ(rig_peek(ctx, sA224), position == 0x1E ? 0xFF : 0x00);
        EXPECT_EQ(rig_peek(ctx, hFF81), position == 0x1E ? 0x20 : 0x00);
        EXPECT_EQ(rig_peek(ctx, sA840), position);
        gb_context_destroy(ctx);
    }
}

TEST(CursorHandler, PositionsPressOnByThemselves)
{
    const std::pair<u8, u8> rows[] = {
        {0x14, 0x40}, {0x17, 0x20}, {0x4B, 0x80}, {0x2C, 0x80}, {0x2F, 0x40}, {0x31, 0x80}, {0x38, 0x80}, {0x2E, 0x40},
        {0x6B, 0x40}, {0x47, 0x40}, {0x65, 0x20}, {0x45, 0x20}, {0x27, 0x20}, {0x67, 0x08}, {0x5B, 0x08}, {0x5A, 0x40},
        {0x68, 0x10}, {0x25, 0x10}, {0x6C, 0x10}, {0x43, 0x10}, {0x79, 0x10}, {0x69, 0x80}, {0x73, 0x20}, {0x72, 0x10},
        {0x3F, 0x10}, {0x75, 0x10}, {0x11, 0x08}, {0x02, 0x08}, {0x0C, 0x08}, {0x0B, 0x08}, {0x09, 0x08}, {0x06, 0x08},
        {0x64, 0x10}, {0x15, 0x08}, {0x0D, 0x08}, {0x7A, 0x02},
    };
    RigCart cart = cursor_cart();
    for (const auto& [position, press] : rows) {
        SCOPED_TRACE(position);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, position, 2); // no entries on this screen; no paths anywhere
            rig_poke(m, hFF81, 0x02);
        }, kCursor);
        EXPECT_EQ(rig_peek(ctx, hFF81), press);
        gb_context_destroy(ctx);
    }
}

TEST(CursorHandler, AMovedCursorMeetsTheRowsOfItsNewPosition)
{
    // 0x6A opens to 0x6C on Right, and 0x6C presses Right again: the walk starts on 0x6C's path.
    RigCart cart = cursor_cart();
    place_paths(&cart, {{0x6A, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x6C, kPathA, 0xFFFF, 0xFFFF, 0xFFFF}});
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x6A, 4);
        rig_poke(m, sA86B, 0x80);
        rig_poke(m, hFF81, 0x10);
    }, kCursor);
    EXPECT_EQ(rig_peek(ctx, sA840), 0x6C);
    EXPECT_EQ(rig_peek(ctx, hFF81), 0x10);
    EXPECT_EQ(rig_peek16(ctx, sA692), kPathA);
    EXPECT_EQ(rig_peek(ctx, sA690), 0xFF);
    gb_context_destroy(ctx);
}

struct WalkStartCase {
    const char* name;
    u8 press;
    u16 right, left, up, down;
    u16 path;       // 0: no walk
    u8 code, steps; // the first code and the frames left after this frame's step
};

TEST(CursorHandler, NewDirectionStartsAWalkAlongThePathOfThatDirection)
{
    constexpr u16 kPathDown = 0x6040, kPathNine = 0x6050;
    const WalkStartCase cases[] = {
        {"right", 0x10, kPathA, 0xFFFF, 0xFFFF, 0xFFFF, kPathA, 0x21, 8},
        {"left before right", 0x30, kPathA, kPathB, 0xFFFF, 0xFFFF, kPathB, 0x02, 8},
        {"no path left: no walk, whatever the right", 0x30, kPathA, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0},
        {"up before down and right", 0xD0, kPathA, 0xFFFF, kPathFast, kPathB, kPathFast, 0x11, 4},
        {"down before right", 0x90, kPathA, 0xFFFF, 0xFFFF, kPathB, kPathB, 0x02, 8},
        {"no path down", 0x80, kPathA, kPathA, kPathA, 0xFFFF, 0, 0, 0},
        {"down alone, style 1: the short step", 0x80, 0xFFFF, 0xFFFF, 0xFFFF, kPathDown, kPathDown, 0x18, 4},
        {"style 9: the long step", 0x10, kPathNine, 0xFFFF, 0xFFFF, 0xFFFF, kPathNine, 0x91, 8},
        {"a pointer of 0x..FF is a path", 0x10, 0x60FF, 0xFFFF, 0xFFFF, 0xFFFF, 0x60FF, 0x02, 8},
        {"bit 4 with a style other than 1: the long step", 0x10, kPathStyled, 0xFFFF, 0xFFFF, 0xFFFF, kPathStyled,
         0x31, 8},
    };
    for (const WalkStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigCart cart = cursor_cart();
        rig_table(&cart, 0x18, 0x60FF, {0x02, 0x00, 0x0A});
        rig_table(&cart, 0x18, kPathDown, {0x18, 0x00, 0x0B});
        rig_table(&cart, 0x18, kPathNine, {0x91, 0x00, 0x0C});
        place_paths(&cart, {{0x05, c.right, c.left, c.up, c.down}});
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, 0x05, 0);
            rig_poke(m, hFF81, c.press);
            rig_poke(m, sA694, 0x33);
            rig_poke(m, sA842, 0x40);
        }, kCursor);
        if (c.path) {
            EXPECT_EQ(rig_peek(ctx, sA690), 0xFF);
            EXPECT_EQ(rig_peek16(ctx, sA692), c.path);
            EXPECT_EQ(rig_peek(ctx, sA844), c.code);
            EXPECT_EQ(rig_peek(ctx, sA694), c.steps);
        } else {
            EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
            EXPECT_EQ(rig_peek(ctx, sA694), 8); // the standing step
            EXPECT_EQ(rig_peek(ctx, sA842), 0x40);
        }
        EXPECT_EQ(ctx->rom_bank, 0x0F);
        EXPECT_EQ(ctx->ime, 1);
        gb_context_destroy(ctx);
    }
}

TEST(CursorHandler, WalkingFigureIsLeftToTheWalkStep)
{
    RigCart cart = cursor_cart();
    place_paths(&cart, {{0x05, kPathA, kPathA, kPathA, kPathA}});
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x05, 0);
        rig_poke(m, sA690, 0xFF);
        rig_poke16(m, sA692, kPathB);
        rig_poke(m, sA694, 0x05);
        rig_poke(m, sA844, 0x01);
        rig_poke(m, sA842, 0x40);
        rig_poke(m, hFF81, 0x19); // A, Start and Right: nothing but the walk
    }, kCursor);
    EXPECT_EQ(rig_peek16(ctx, sA692), kPathB);
    EXPECT_EQ(rig_peek(ctx, sA694), 4);
    EXPECT_EQ(rig_peek(ctx, sA842), 0x41);
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kSpriteFour})); // no direction test, no colour toggle
    gb_context_destroy(ctx);
}

struct FixedWalkCase {
    const char* name;
    u8 position, press;
    bool walks;
};

TEST(CursorHandler, FixedWalkOnAOrStartAlone)
{
    const FixedWalkCase cases[] = {
        {"0x1E, A", 0x1E, 0x01, true},
        {"0x1E, Start", 0x1E, 0x08, true},
        {"0x1E, A and Right", 0x1E, 0x11, false},
        {"0x1E, A and Select", 0x1E, 0x05, false},
        {"0x1E, A and B", 0x1E, 0x03, false},
        {"0x1E, Start and Down", 0x1E, 0x88, false},
        {"0x1E, nothing", 0x1E, 0x00, false},
        {"0x0C presses Start itself", 0x0C, 0x10, true},
    };
    RigCart cart = cursor_cart();
    for (const FixedWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, c.position, 1);
            rig_poke(m, hFF81, c.press);
            rig_poke(m, sA468, 0x00);
        }, kCursor);
        EXPECT_EQ(rig_peek(ctx, sA789), c.walks ? 1 : 0);
        EXPECT_EQ(rig_peek(ctx, sA468), c.walks ? 0x19 : 0x00);
        EXPECT_EQ(rig_peek(ctx, sA690), c.walks ? 0xFF : 0x00);
        if (c.walks) {
            EXPECT_EQ(rig_peek16(ctx, sA692), kFixedPath);
            EXPECT_EQ(rig_peek(ctx, sA844), 0x08);
        }
        gb_context_destroy(ctx);
    }
}

TEST(CursorHandler, NoWalkWhereTheDirectionTestBarsTheHeldDirection)
{
    // The direction test answers 0: the frame goes on at the presses of 0x15 and 0x0D and the
    // entries; a walk that the press would start does not start.
    RigCart cart = cursor_cart();
    rig_intercept(kDirectionTest, [](GBContext* c) {
        c->a = 0x00;
        rig_ret(c);
    });
    place_paths(&cart, {{0x1E, kPathA, kPathA, kPathA, kPathA}});
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x1E, 1);
        rig_poke(m, hFF81, 0x11);
    }, kCursor);
    EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
    EXPECT_EQ(rig_peek(ctx, sA789), 0x00);
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kDirectionTest, kSpriteFour})); // no colour toggle either
    gb_context_destroy(ctx);
}

TEST(CursorHandler, FreeScrollWithBHeldOnTheOverview)
{
    RigCart cart = cursor_cart();
    std::vector<u8> pictures(32);
    for (int i = 0; i < 32; i++)
        pictures[i] = (u8)(0x80 + i);
    rig_table(&cart, 0x0F, 0x4A11, pictures);
    auto setup = [](u8 sub_mode, u8 held) {
        return [=](GBContext* m) {
            standing(m, 0x05, sub_mode);
            rig_poke(m, hFF80, held);
            rig_poke16(m, hFFB9, 0x0040);
            rig_poke16(m, hFFB7, 0x0020);
            rig_poke(m, sA2B1, 0x40);
            rig_poke(m, sA2B0, 0x20);
            rig_poke(m, sA842, 0x50);
            rig_poke(m, sA843, 0x50);
            rig_poke(m, hFF97, 0x00);
        };
    };
    // B with Left and Down: the view one pixel each way, the figure kept on the screen.
    GBContext* ctx = rig_call_modes(cart, setup(0, 0xA2), kCursor);
    EXPECT_EQ(rig_peek(ctx, sA7A0), 0xFF);
    EXPECT_EQ(rig_peek16(ctx, hFFB9), 0x003F);
    EXPECT_EQ(rig_peek16(ctx, hFFB7), 0x0021);
    EXPECT_EQ(rig_peek(ctx, sA2B1), 0x3F);
    EXPECT_EQ(rig_peek(ctx, sA2B0), 0x21);
    EXPECT_EQ(rig_peek(ctx, sA842), 0x50);
    EXPECT_EQ(rig_peek(ctx, sA843), 0x50);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(rig_peek(ctx, (u16)(sA100 + i)), 0x80 + i) << i;
    EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kDirectionTest});
    gb_context_destroy(ctx);
    // B with Right and Up; the second picture from frame 0x10 on.
    ctx = rig_call_modes(cart, [&](GBContext* m) {
        setup(0, 0x52)(m);
        rig_poke(m, hFF97, 0x10);
    }, kCursor);
    EXPECT_EQ(rig_peek16(ctx, hFFB9), 0x0041);
    EXPECT_EQ(rig_peek16(ctx, hFFB7), 0x001F);
    EXPECT_EQ(rig_peek(ctx, sA2B1), 0x41);
    EXPECT_EQ(rig_peek(ctx, sA2B0), 0x1F);
    EXPECT_EQ(rig_peek(ctx, sA842), 0x50);
    EXPECT_EQ(rig_peek(ctx, sA843), 0x50);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(rig_peek(ctx, (u16)(sA100 + i)), 0x90 + i) << i;
    gb_context_destroy(ctx);
    // B on a scene screen: no scrolling.
    ctx = rig_call_modes(cart, setup(1, 0xA2), kCursor);
    EXPECT_EQ(rig_peek(ctx, sA7A0), 0x00);
    EXPECT_EQ(rig_peek16(ctx, hFFB9), 0x0040);
    gb_context_destroy(ctx);
}

TEST(CursorHandler, ReleasingBShowsTheOverviewAtTheCursorAgain)
{
    RigCart cart = cursor_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x05, 0);
        rig_poke(m, sA7A0, 0xFF);
        with_frames(m); // the overview comes back through the fade in
    }, kCursor, true);
    EXPECT_EQ(map_calls(ctx), (std::vector<u16>{kDirectionTest, kPositionRecord, kViewUpdate, kOverviewSetUp,
                                                     kFadeInColours, kFadeIn, kColourToggle, kSpriteFour}));
    EXPECT_EQ(rig_peek(ctx, sA7A0), 0x00);
    gb_context_destroy(ctx);
}

TEST(CursorHandler, PositionZeroMovesOnOnceItsLocationIsDone)
{
    RigCart cart = cursor_cart();
    for (u8 done : {0x80, 0x7F}) {
        SCOPED_TRACE(done);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, 0x00, 0);
            rig_poke(m, sA848, done);
            rig_poke(m, hFF81, 0x00);
        }, kCursor);
        EXPECT_EQ(rig_peek(ctx, sA840), done == 0x80 ? 0x14 : 0x00);
        EXPECT_EQ(rig_peek(ctx, hFF81), 0x00); // 0x14's own press is not made in this frame
        EXPECT_EQ(rig_call_addrs(ctx)[0], kDirectionTest);
        gb_context_destroy(ctx);
    }
    // While the figure walks, position 0 stays.
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x00, 0);
        rig_poke(m, sA848, 0x80);
        rig_poke(m, sA690, 0xFF);
        rig_poke(m, sA694, 0x05);
    }, kCursor);
    EXPECT_EQ(rig_peek(ctx, sA840), 0x00);
    EXPECT_EQ(rig_peek(ctx, sA694), 0x04);
    gb_context_destroy(ctx);
}

// ---- entries ------------------------------------------------------------------------------------

struct EntryCase {
    const char* name;
    u8 position, sub_mode, press, fixed_walk, style;
    bool enters;
    u8 x, y, arrival, style_after, walk_in;
    std::vector<u16> calls;
};

TEST(ScreenEntries, AOrStartEntersTheSceneOfThePosition)
{
    // The loader's chain ends in the scene's start routine, which starts the scene's song.
    // The fade out and the walk in have a sound frame in each of their frames (mode 7's walk in
    // has no shade steps).
    auto seq = [](bool music_first, u16 loader) {
        const std::vector<u16> fade_out = joined({{kFadeOut}, repeated(kFadeOutFrames, {kSoundFrame})});
        const std::vector<u16> walk_in =
            joined({{kWalkIn}, repeated(loader == kLoader[7] ? kWalkInSevenFrames : kWalkFrames, {kSoundFrame})});
        return music_first ? joined({{kSoundFrame}, fade_out, {loader, kSoundFrame}, walk_in})
                           : joined({fade_out, {kSoundFrame, loader, kSoundFrame}, walk_in});
    };
    const u8 song[9] = {0, 0x1E, 0x10, 0x05, 0x1C, 0x12, 0x1B, 0x0E, 0x0D};
    const EntryCase cases[] = {
        {"0x02 presses Start itself", 0x02, 0, 0x00, 0, 0x31, true, 0x30, 0x9E, 0x23, 0x31, 4, seq(false, kLoader[2])},
        {"0x19, A", 0x19, 0, 0x01, 0, 0x31, true, 0x30, 0x9E, 0x23, 0x31, 4, seq(false, kLoader[2])},
        {"0x19 from sub-mode 8", 0x19, 8, 0x08, 0, 0x31, true, 0x30, 0x9E, 0x23, 0x31, 4, seq(false, kLoader[2])},
        {"0x19 from a scene: no", 0x19, 1, 0x01, 0, 0x31, false, 0, 0, 0x19, 0x31, 0, {}},
        {"0x19, B: no", 0x19, 0, 0x02, 0, 0x31, false, 0, 0, 0x19, 0x31, 0, {}},
        {"0x19, Right where no path leads: no", 0x19, 0, 0x10, 0, 0x31, false, 0, 0, 0x19, 0x31, 0, {}},
        {"0x09", 0x09, 0, 0x00, 0, 0x31, true, 0x53, 0x89, 0x28, 0x31, 4, seq(true, kLoader[1])},
        {"0x1C", 0x1C, 0, 0x01, 0, 0x31, true, 0x53, 0x89, 0x28, 0x31, 4, seq(true, kLoader[1])},
        {"0x06", 0x06, 0, 0x00, 0, 0x31, true, 0xE2, 0x76, 0x32, 0x21, 1, seq(false, kLoader[3])},
        {"0x1B", 0x1B, 0, 0x08, 0, 0x31, true, 0xE2, 0x76, 0x32, 0x21, 1, seq(false, kLoader[3])},
        {"0x12", 0x12, 0, 0x01, 0, 0x31, true, 0x10, 0x64, 0x3C, 0x31, 1, seq(false, kLoader[4])},
        {"0x67", 0x67, 0, 0x00, 0, 0x38, true, 0x92, 0xEA, 0x4B, 0x08, 8, seq(false, kLoader[5])},
        {"0x0D", 0x0D, 0, 0x00, 0, 0x38, true, 0x4B, 0xF2, 0x46, 0x08, 8, seq(false, kLoader[5])},
        {"0x0D after the fixed walk, any sub-mode", 0x0D, 3, 0x00, 1, 0x38, true, 0x4B, 0xF2, 0x46, 0x08, 8,
         seq(false, kLoader[5])},
        {"0x0D in a scene without the fixed walk", 0x0D, 3, 0x00, 0, 0x38, false, 0, 0, 0x0D, 0x38, 0, {}},
        {"0x11 on the overview", 0x11, 0, 0x00, 0, 0x31, true, 0x81, 0x89, 0x5A, 0x31, 2, seq(true, kLoader[7])},
        {"0x11 from sub-mode 8: no", 0x11, 8, 0x00, 0, 0x31, false, 0, 0, 0x11, 0x31, 0, {}},
        {"0x0B", 0x0B, 0, 0x00, 0, 0x31, true, 0x0C, 0x70, 0x50, 0x31, 1, seq(false, kLoader[6])},
        {"0x1D", 0x1D, 0, 0x01, 0, 0x31, true, 0x0C, 0x70, 0x50, 0x31, 1, seq(false, kLoader[6])},
        {"0x15 presses Start itself", 0x15, 0, 0x00, 0, 0x38, true, 0xD4, 0x83, 0x72, 0x08, 1, seq(true, kLoader[8])},
    };
    const std::vector<u16> watched = {kSoundFrame, kFadeOut, kWalkIn, kLoader[1], kLoader[2], kLoader[3], kLoader[4],
                                      kLoader[5], kLoader[6], kLoader[7], kLoader[8]};
    RigCart cart = cursor_cart();
    empty_scene_drawings(&cart);
    watch_home_calls();
    note_walk_in_arrival();
    for (int n = 1; n <= 8; n++)
        rig_watch(kLoader[n]);
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, c.position, c.sub_mode);
            rig_poke(m, sA224, 0x00);
            rig_poke(m, hFF81, c.press);
            rig_poke(m, sA789, c.fixed_walk);
            rig_poke(m, sA844, c.style);
            rig_poke(m, sA842, 0x11);
            rig_poke(m, sA843, 0x22);
            rig_poke(m, sA27E, 0x55);
            with_frames(m);
        }, kCursor, c.enters);
        EXPECT_EQ(calls_among(ctx, watched), c.calls);
        EXPECT_EQ(rig_peek(ctx, sA840), c.arrival);
        EXPECT_EQ(rig_peek(ctx, sA844), c.style_after);
        if (c.enters) {
            // Placed at the scene's edge, the figure walks in 48 pixels.
            EXPECT_EQ(seen_at_walk_in(ctx, sA842), c.x);
            EXPECT_EQ(seen_at_walk_in(ctx, sA843), c.y);
            const int dx = c.walk_in == 1 ? 48 : c.walk_in == 2 ? -48 : 0;
            const int dy = c.walk_in == 8 ? 48 : c.walk_in == 4 ? -48 : 0;
            EXPECT_EQ(rig_peek(ctx, sA842), (u8)(c.x + dx));
            EXPECT_EQ(rig_peek(ctx, sA843), (u8)(c.y + dy));
            EXPECT_EQ(rig_peek(ctx, sA224), 0xFF);
            EXPECT_EQ(rig_peek(ctx, sA786), c.walk_in);
            EXPECT_EQ(rig_peek(ctx, sA468), song[std::min<u8>(rig_peek(ctx, sA68B), 8)]);
            EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
        } else {
            EXPECT_EQ(rig_peek(ctx, sA842), 0x11);
            EXPECT_EQ(rig_peek(ctx, sA68B), c.sub_mode);
        }
        // The fade out leaves the palette shadow at 0; scene 7's start sets it, and so does scene
        // 8's, but the entry of scene 8 clears it after the loader. The walk in brings it to the
        // shades of the scene (mode 7's at once).
        if (c.enters) {
            EXPECT_EQ(seen_at_walk_in(ctx, sA27E), c.arrival == 0x5A ? 0xE1 : 0x00);
            EXPECT_EQ(rig_peek(ctx, sA27E), c.arrival == 0x5A ? 0xE1 : 0xE4);
        } else {
            EXPECT_EQ(rig_peek(ctx, sA27E), 0x55);
        }
        gb_context_destroy(ctx);
    }
    map::reset_hooks();
}

// A loader seen on arrival: it notes the cursor position, the entry flag, the movement code, the
// cursor X and the music request it finds (the sound driver is quiet: a request stays), and its
// chain stores the sub-mode of its scene.
void loader_arrival(GBContext* m)
{
    rig_poke(m, kNote, rig_peek(m, sA840));
    rig_poke(m, kNote + 1, rig_peek(m, sA224));
    rig_poke(m, kNote + 2, rig_peek(m, sA844));
    rig_poke(m, kNote + 3, rig_peek(m, sA842));
    rig_poke(m, kNote + 4, rig_peek(m, sA468));
    for (u8 n = 1; n <= 8; n++)
        if (m->pc == kLoader[n])
            rig_poke(m, sA68B, n);
    rig_ret(m);
}

TEST(ScreenEntries, LoadersFindTheCursorPlacedExceptSceneEightsWhichPlacesItAfter)
{
    for (u8 n = 1; n <= 8; n++)
        rig_intercept(kLoader[n], loader_arrival);
    const struct {
        u8 position, arrival, x, style_seen;
    } entries[] = {{0x02, 0x23, 0x30, 0x38}, {0x09, 0x28, 0x53, 0x38}, {0x06, 0x32, 0xE2, 0x21},
                   {0x12, 0x3C, 0x10, 0x38}, {0x67, 0x4B, 0x92, 0x08}, {0x0D, 0x46, 0x4B, 0x08},
                   {0x11, 0x5A, 0x81, 0x38}, {0x0B, 0x50, 0x0C, 0x38}, {0x15, 0x15, 0x11, 0x38}};
    RigCart cart = cursor_cart();
    empty_scene_drawings(&cart);
    quiet_sound_driver();
    for (const auto& e : entries) {
        SCOPED_TRACE(e.position);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, e.position, 0);
            rig_poke(m, sA224, 0x00);
            rig_poke(m, hFF81, 0x08);
            rig_poke(m, sA844, 0x38);
            rig_poke(m, sA842, 0x11);
            rig_poke(m, sA468, 0x00);
            with_frames(m);
        }, kCursor, true);
        EXPECT_EQ(rig_peek(ctx, kNote), e.arrival);
        EXPECT_EQ(rig_peek(ctx, kNote + 4), 0xFF) << "the music stopped before the loader";
        EXPECT_EQ(rig_peek(ctx, kNote + 1), e.position == 0x15 ? 0x00 : 0xFF);
        EXPECT_EQ(rig_peek(ctx, kNote + 2), e.style_seen);
        EXPECT_EQ(rig_peek(ctx, kNote + 3), e.x);
        EXPECT_EQ(rig_peek(ctx, sA224), 0xFF);
        EXPECT_EQ(rig_peek(ctx, sA840), e.position == 0x15 ? 0x72 : e.arrival);
        gb_context_destroy(ctx);
    }
    map::reset_hooks();
}

TEST(ScreenEntries, SceneThreeCountsTheFigureAsWalkingWhileItWalksIn)
{
    RigCart cart = cursor_cart();
    empty_scene_drawings(&cart);
    quiet_sound_driver();
    note_walk_in_arrival(); // whether the figure counts as walking (sA690) when the walk in starts
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x06, 0);
        with_frames(m);
    }, kCursor, true);
    EXPECT_EQ(seen_at_walk_in(ctx, sA690), 0xFF);
    EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
    gb_context_destroy(ctx);
}

TEST(ScreenEntries, SceneSixStartsItsFigureWhereAProgressBitSays)
{
    RigCart cart = cursor_cart();
    empty_scene_drawings(&cart);
    quiet_sound_driver();
    // The figure's X (record 5) as the walk in finds it; as the marker walks in past X 0x2E, the
    // scene walks the figure on towards 0x4A.
    rig_observe(kWalkIn, [](GBContext* c) { rig_poke(c, kNote, rig_peek(c, sA6C4)); });
    for (u8 progress : {0x7F, 0x80}) {
        SCOPED_TRACE(progress);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, 0x0B, 0);
            rig_poke(m, sA862, progress);
            with_frames(m);
        }, kCursor, true);
        EXPECT_EQ(rig_peek(ctx, kNote), progress == 0x80 ? 0x50 : 0x38);
        EXPECT_EQ(rig_peek(ctx, sA6C4), progress == 0x80 ? 0x50 : 0x47);
        gb_context_destroy(ctx);
    }
}

struct PaidCase {
    u8 position;
    u16 price, map, objects;
    u8 sub_mode;
    u16 counter_after; // from 999 points
};

TEST(ScreenEntries, PaidScreensTakeTheirPriceAndShowTheirMap)
{
    const PaidCase cases[] = {
        {0x71, 0x0999, 0x7240, 0x66D4, 0x09, 0x0000},
        {0x70, 0x0200, 0x7480, 0x671C, 0x0A, 0x0799},
        {0x6F, 0x0050, 0x76C0, 0x6704, 0x0B, 0x0949},
        {0x6E, 0x0030, 0x7900, 0x66EC, 0x0C, 0x0969},
    };
    RigCart cart = cursor_cart();
    rig_plain_metasprites(&cart); // the figure the set-up draws
    rig_table(&cart, 0x0F, 0x738B, {0x20, 0x21, 0x22, 0x23}); // the figure of each form
    watch_home_calls();
    // The price check, the screen's set-up (through its colour hook), the figure and the sounds run
    // as they are; the object set notes DE.
    for (u16 a : {kPrice, kPaidSetUp, kFormSprite, kPaidSound, kSave})
        rig_watch(a);
    rig_intercept(kObjectSet, [](GBContext* c) {
        rig_poke(c, kNote + 2, c->e);
        rig_poke(c, kNote + 3, c->d);
        rig_ret(c);
    });
    // The four maps overlap in bank 0x10 (0x240 bytes apart, 0x400 copied each).
    std::vector<u8> maps(0x7900 + 0x400 - 0x7240);
    for (size_t i = 0; i < maps.size(); i++)
        maps[i] = (u8)(i * 7 + (i >> 8));
    rig_table(&cart, 0x10, 0x7240, maps);
    for (const PaidCase& c : cases) {
        SCOPED_TRACE(c.position);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, c.position, 0);
            rig_poke(m, hFF81, 0x01);
            rig_poke(m, sA263, 0x09);
            rig_poke(m, sA262, 0x99);
            rig_poke(m, sA216, 2);
            gb_write8(m, rLCDC, 0x80); // on: the set-up waits for line 0x91 to switch it off
        }, kCursor);
        EXPECT_EQ(calls_among(ctx, {kDirectionTest, kColourToggle, kPrice, kSave, kPaidSetUp, kBankCopy, kObjectSet,
                                    kFormSprite, kPaidSound}),
                  (std::vector<u16>{kDirectionTest, kColourToggle, kPrice, kSave, kPaidSetUp, kBankCopy, kBankCopy,
                                    kObjectSet, kFormSprite, kPaidSound}));
        EXPECT_EQ(rig_peek(ctx, sA263), c.counter_after >> 8) << "paid";
        EXPECT_EQ(rig_peek(ctx, sA262), c.counter_after & 0xFF);
        EXPECT_EQ(rig_peek16(ctx, kNote + 2), c.objects);
        EXPECT_EQ(rig_peek(ctx, sA68B), c.sub_mode);
        EXPECT_EQ(rig_peek(ctx, sA7A6), 4) << "the bonus game starts with the figure rising";
        EXPECT_EQ(rig_peek(ctx, hFFC6), 0x22 + 0x10) << "the figure of form 2";
        EXPECT_EQ(rig_peek(ctx, sA460), 5);
        EXPECT_EQ(rig_peek(ctx, sA468), 0x15);
        EXPECT_EQ(rig_peek(ctx, sA27E), 0xE1);
        EXPECT_EQ(rig_peek(ctx, rLCDC), 0xC3);
        for (u16 i = 0; i < 0x400; i++)
            ASSERT_EQ(ctx->vram[0x1800 + i], maps[c.map - 0x7240 + i]) << i;
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(ScreenEntries, TooDearAPaidScreenLeavesTheCursorStanding)
{
    RigCart cart = cursor_cart();
    rig_watch(kPrice);
    rig_watch(kSave);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x70, 0);
        rig_poke(m, hFF81, 0x08);
        rig_poke(m, sA694, 0x33);
        rig_poke(m, sA690, 0x00);
        rig_poke(m, sA263, 0x01); // 199 points for a price of 200
        rig_poke(m, sA262, 0x99);
        rig_poke(m, sA460, 0x00);
    }, kCursor);
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kDirectionTest, kColourToggle, kPrice, kSpriteFour}));
    EXPECT_EQ(rig_peek(ctx, sA68B), 0x00);
    EXPECT_EQ(rig_peek(ctx, sA694), 8);
    EXPECT_EQ(rig_peek(ctx, sA263), 0x01) << "nothing paid";
    EXPECT_EQ(rig_peek(ctx, sA262), 0x99);
    EXPECT_EQ(rig_peek(ctx, sA460), 0x13);
    gb_context_destroy(ctx);
}

// ---- exits --------------------------------------------------------------------------------------

// The walk out animates the scene on every frame, and the frames of its fade leave the scene
// little time (the colours brightened, and in mode 7 the raster effect's VBlank work): the scene
// draws only the sprite records its handler sets (no_sprite_records) and bank 0x18's empty
// patterns and blocks, and its sounds, which have no data here, are not played.
RigCart walk_out_cart()
{
    RigCart cart = cursor_cart();
    empty_scene_drawings(&cart);
    quiet_sound_driver();
    return cart;
}
void no_sprite_records(GBContext* m)
{
    for (u16 r = 0; r < 16; r++)
        rig_poke(m, (u16)(sA6B7 + 3 * r), 0xFF);
}

struct ExitCase {
    const char* name;
    u8 position, press, sub_mode;
    bool leaves;
    u8 walk_out, arrival, style;
};

TEST(SceneExits, ExitPositionsLeadBackToTheOverview)
{
    const ExitCase cases[] = {
        {"0x23, Down", 0x23, 0x80, 1, true, 8, 0x19, 0x08},
        {"0x23, Down and A", 0x23, 0x81, 1, false, 0, 0, 0},
        {"0x23 on the overview", 0x23, 0x80, 0, false, 0, 0, 0},
        {"0x28, Down", 0x28, 0x80, 2, true, 8, 0x1C, 0x08},
        {"0x28, Down and B", 0x28, 0x82, 2, false, 0, 0, 0},
        {"0x2D, nothing pressed", 0x2D, 0x00, 3, true, 8, 0x79, 0x08},
        {"0x30, nothing pressed", 0x30, 0x00, 3, true, 4, 0x7A, 0x08},
        {"0x32, Left", 0x32, 0x20, 3, true, 2, 0x1B, 0x22},
        {"0x32, Left and Right", 0x32, 0x30, 3, false, 0, 0, 0},
        {"0x40", 0x40, 0x00, 4, true, 2, 0x1A, 0x02},
        {"0x46, Up", 0x46, 0x40, 5, true, 4, 0x1E, 0x04},
        {"0x46, nothing pressed", 0x46, 0x00, 5, false, 0, 0, 0},
        {"0x46, Up and A", 0x46, 0x41, 5, false, 0, 0, 0},
        {"0x4A (presses Up itself)", 0x4A, 0x00, 5, true, 4, 0x65, 0x04},
        {"0x50, Left", 0x50, 0x20, 6, true, 2, 0x1D, 0x02},
        {"0x50, Left and Start", 0x50, 0x28, 6, false, 0, 0, 0},
        {"0x5C, Right with others", 0x5C, 0x13, 7, true, 1, 0x64, 0x01},
        {"0x5C, Down", 0x5C, 0x80, 7, true, 1, 0x64, 0x01},
        {"0x5C, Up", 0x5C, 0x40, 7, false, 0, 0, 0},
        {"0x5C, Start", 0x5C, 0x08, 7, false, 0, 0, 0},
        {"0x74 (presses Left itself)", 0x74, 0x00, 8, true, 2, 0x17, 0x02},
    };
    const std::vector<u16> exit_calls = {kWalkOut, kPositionRecord, kViewUpdate, kOverviewSetUp, kFadeIn};
    RigCart cart = walk_out_cart();
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            standing(m, c.position, c.sub_mode);
            rig_poke(m, hFF81, c.press);
            rig_poke(m, sA844, 0x31);
            no_sprite_records(m);
            // The walk out and the fade in wait for the frames of state 0x0C, the scenes' own;
            // where the figure stays, another state shows that nothing sets it (the way back from
            // state 0x14 shows the exits' store of 0x0C).
            with_frames(m);
            if (!c.leaves)
                rig_poke(m, hFF9B, 0x11);
        }, kCursor, c.leaves);
        if (c.leaves) {
            EXPECT_EQ(calls_among(ctx, exit_calls), exit_calls);
            EXPECT_EQ(rig_peek(ctx, sA786), c.walk_out);
            EXPECT_EQ(rig_peek(ctx, sA79D), 0x00) << "the scene's palettes no longer held";
            EXPECT_EQ(rig_peek(ctx, sA840), c.arrival);
            EXPECT_EQ(rig_peek(ctx, sA844), c.style);
            EXPECT_EQ(rig_peek(ctx, sA68B), 0);
            EXPECT_EQ(rig_peek(ctx, hFF9B), 0x0C);
            EXPECT_EQ(ctx->ime, 1);
        } else {
            EXPECT_EQ(calls_among(ctx, exit_calls), std::vector<u16>{});
            EXPECT_EQ(rig_peek(ctx, sA840), c.position);
            EXPECT_EQ(rig_peek(ctx, sA68B), c.sub_mode);
            EXPECT_EQ(rig_peek(ctx, hFF9B), 0x11);
        }
        gb_context_destroy(ctx);
    }
}

TEST(SceneExits, ThirtyTwoCountsTheFigureAsWalkingWhileItWalksOut)
{
    RigCart cart = walk_out_cart();
    // Whether the figure counts as walking (sA690) when the walk out starts.
    rig_observe(kWalkOut, [](GBContext* c) { rig_poke(c, kNote, rig_peek(c, sA690)); });
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        standing(m, 0x32, 3);
        rig_poke(m, hFF81, 0x20);
        no_sprite_records(m);
        with_frames(m);
    }, kCursor, true);
    EXPECT_EQ(rig_peek(ctx, kNote), 0xFF);
    EXPECT_EQ(rig_peek(ctx, sA690), 0x00);
    gb_context_destroy(ctx);
}

TEST(SceneExits, GameStateFourteenComesBackPastTheWalkOut)
{
    const struct {
        u16 entry;
        u8 arrival, style;
    } ways[] = {{0x46BD, 0x19, 0x08}, {0x46D7, 0x1C, 0x08}, {0x4724, 0x1B, 0x22},
                {0x4736, 0x1A, 0x02}, {0x4750, 0x1E, 0x04}, {0x477C, 0x1D, 0x02}};
    RigCart cart = cursor_cart();
    for (const auto& w : ways) {
        SCOPED_TRACE(w.entry);
        GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
            standing(m, 0x33, 4);
            rig_poke(m, sA690, 0x5A);
            with_frames(m);
            rig_poke(m, hFF9B, 0x14); // back from a level: the state the way back runs in
        }, w.entry, true);
        EXPECT_EQ(map_calls(ctx), (std::vector<u16>{kPositionRecord, kViewUpdate, kOverviewSetUp, kFadeIn}));
        EXPECT_EQ(rig_peek(ctx, sA840), w.arrival);
        EXPECT_EQ(rig_peek(ctx, sA844), w.style);
        EXPECT_EQ(rig_peek(ctx, sA68B), 0);
        EXPECT_EQ(rig_peek(ctx, hFF9B), 0x0C);
        gb_context_destroy(ctx);
    }
}

} // namespace
