// Game state 0x0C's frame: the sub-mode dispatch, the skips and ends of the two bank-18 scenes,
// the frame counters of the bank-0F screens and the level choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "map_fixture.h"

using namespace map;

namespace {

// The bank-18 machines (their own tests run them) stand aside for one frame that leaves their
// state as it is, back to bank 0x0F through 0x3E07 as they end; so does the bonus games' frame
// step of bank 0x0F that reaches theirs.
void machine_frame(GBContext* c) { c->pc = 0x3E07; }
void stand_in_machines()
{
    rig_intercept(kMachineD, machine_frame);
    rig_intercept(kMachineE, machine_frame);
    rig_intercept(0x74A0, rig_stub_ret_fn);
}

// Calls that tell which handler ran.
const std::vector<u16> kHandlerCalls = {kViewUpdate, kCursor, kCounters, kObjects, kSceneHandler[1],
                                        kSceneHandler[2], kSceneHandler[3], kSceneHandler[4], kSceneHandler[5],
                                        kSceneHandler[6], kSceneHandler[7], kSceneHandler[8], kSceneHandler[9],
                                        kSceneHandler[10], kSceneHandler[11], kSceneHandler[12], kBankJump,
                                        kMachineD, kMachineE, kFadeOut, kState14};

// Position 0x7A: no press of its own, no exit, no level; location 0x20.
RigCart quiet_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0F, kLocations, table_of(kPositionCount, 0xFE, {{0x7A, 0x20}, {0x23, 0x21}}));
    rig_table(&cart, 0x0F, kLevels, table_of(kLevelTableSize, 0xFE, {}));
    return cart;
}

// A pressed on position 0x7A with the figure standing: the level choice, when it runs, finds no
// level and notes the press in sA7B8.
void quiet_frame(GBContext* m)
{
    rig_select_bank(m, 0x0F);
    rig_poke(m, sA840, 0x7A);
    rig_poke(m, sA690, 0x00);
    rig_poke(m, sA224, 0xFF);
    rig_poke(m, sA878, 0x00);
    rig_poke(m, hFF81, 0x01);
    rig_poke(m, sA69A, 0x10);
    rig_poke(m, sA697, 0x10);
}

struct SubModeCase {
    u8 sub_mode;
    std::vector<u16> calls;
    bool level_choice;
};

TEST(MapFrame, EachSubModeRunsItsHandlerAndOnlyTheCursorScreensOfferTheLevelChoice)
{
    const std::vector<u16> overview = {kViewUpdate, kCursor, kCounters, kObjects};
    auto scene = [](int n) { return std::vector<u16>{kCounters, kSceneHandler[n], kCursor}; };
    auto paid = [](int n) { return std::vector<u16>{kCounters, kSceneHandler[n]}; };
    const SubModeCase cases[] = {
        {0x00, overview, true},
        {0x01, scene(1), true},
        {0x02, scene(2), true},
        {0x03, scene(3), true},
        {0x04, scene(4), true},
        {0x05, scene(5), true},
        {0x06, scene(6), true},
        {0x07, scene(7), true},
        {0x08, scene(8), true},
        {0x09, paid(9), false},
        {0x0A, paid(10), false},
        {0x0B, paid(11), false},
        {0x0C, paid(12), false},
        {0x0D, {kCounters, kBankJump, kMachineD}, false},
        {0x0E, {kCounters, kBankJump, kMachineE}, false},
        // Above 0x0E the overview's handler runs, but the sub-mode is not 0 after the cursor
        // handler: no counters and no objects.
        {0x0F, {kViewUpdate, kCursor}, true},
        {0xFF, {kViewUpdate, kCursor}, true},
    };
    RigCart cart = quiet_cart();
    for (const SubModeCase& c : cases) {
        SCOPED_TRACE(c.sub_mode);
        map::reset_hooks();
        stand_in_machines();
        for (u16 a : {kCursor, kCounters, kObjects, kBankJump})
            rig_watch(a);
        // The handlers run translated; watch them (not, in sub-mode 2, the sub-mode-3 handler that
        // its progress-bit loop runs on into: single steps would see the run-on as a dispatch).
        for (int n = 1; n <= 12; n++)
            if (!(c.sub_mode == 2 && n == 3))
                rig_watch(kSceneHandler[n]);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            quiet_frame(m);
            rig_poke(m, sA68B, c.sub_mode);
        }, kDispatch);
        EXPECT_EQ(calls_among(ctx, kHandlerCalls), c.calls);
        EXPECT_EQ(rig_peek(ctx, sA7B8), c.level_choice ? 0x10 : 0x00);
        const bool counted = std::find(c.calls.begin(), c.calls.end(), kCounters) != c.calls.end();
        EXPECT_EQ(rig_peek(ctx, sA69A), counted ? 0x11 : 0x10);
        EXPECT_EQ(rig_peek(ctx, sA68B), c.sub_mode);
        EXPECT_EQ(ctx->rom_bank, 0x0F);
        gb_context_destroy(ctx);
    }
    map::reset_hooks();
}

TEST(MapFrame, OverviewLeftThisFrameSkipsTheCountersAndObjectsButNotTheLevelChoice)
{
    // Position 0x02 enters scene 2 by itself (the cursor handler presses Start there); the scene
    // is entered through the fade out and the walk in, which counts the frames of its steps.
    RigCart cart = quiet_cart();
    empty_scene_drawings(&cart);
    quiet_sound_driver();
    note_walk_in_arrival();
    for (u16 a : {kCursor, kCounters, kObjects})
        rig_watch(a);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        quiet_frame(m);
        with_frames(m);
        rig_poke(m, sA840, 0x02);
        rig_poke(m, sA68B, 0x00);
    }, kDispatch, true);
    EXPECT_EQ(calls_among(ctx, kHandlerCalls),
              joined({{kViewUpdate, kCursor, kFadeOut}, repeated(kWalkAnimations, {kCounters})}));
    EXPECT_EQ(rig_peek(ctx, sA68B), 2);
    EXPECT_EQ(seen_at_walk_in(ctx, sA69A), 0x00); // the scene's first value, and no count after it
    EXPECT_EQ(rig_peek(ctx, sA840), 0x23);
    EXPECT_EQ(rig_peek(ctx, sA7B8), 0x00); // Start, not A: the choice finds no level and notes nothing
    EXPECT_EQ(rig_peek(ctx, sA27D), 0x00); // but it ran: the chosen location's byte is cleared
    gb_context_destroy(ctx);
    map::reset_hooks();
}

struct SceneMachineCase {
    const char* name;
    u8 sub_mode, state;
    bool left;
    u8 state_after, count_after;
    bool ends;
};

TEST(MapFrame, BankEighteenScenesSkipOnLeftAndEndWithTheNextScreen)
{
    const SceneMachineCase cases[] = {
        {"crane, state 3: no skip yet", 0x0D, 3, true, 3, 0x33, false},
        {"crane, state 4", 0x0D, 4, true, 9, 0x33, false},
        {"crane, state 6", 0x0D, 6, true, 9, 0x33, false},
        {"crane, state 7: too late", 0x0D, 7, true, 7, 0x33, false},
        {"crane, Left not held", 0x0D, 5, false, 5, 0x33, false},
        {"crane, scene over", 0x0D, 0x0A, true, 0x0A, 0x33, true},
        {"ladder, state 5", 0x0E, 5, true, 9, 0x14, false},
        {"ladder, state 4: the jump steps on", 0x0E, 4, true, 4, 0x32, false},
        {"ladder, state 6", 0x0E, 6, true, 6, 0x33, false},
        {"ladder, Left not held", 0x0E, 5, false, 5, 0x33, false},
        {"ladder, scene over", 0x0E, 0x0A, false, 0x0A, 0x33, true},
    };
    // The machines run as they are, on an odd frame: the crane's states 3-7 rest, the ladder's ball
    // rises a pixel clear of the top, its reveal waits, its jump takes a step.
    RigCart cart = quiet_cart();
    rig_plain_metasprites(&cart);
    std::vector<u8> crane, ladder; // the machines' state tables
    for (u16 h : {0x4539, 0x4582, 0x45A0, 0x45CA, 0x45EE, 0x4639, 0x465B, 0x467F, 0x469C, 0x4764, 0x47AA, 0x47AA})
        crane.push_back((u8)h), crane.push_back((u8)(h >> 8));
    for (u16 h : {0x404F, 0x4097, 0x40D3, 0x412B, 0x4182, 0x422A, 0x4340, 0x4433, 0x4441, 0x4444, 0x4461, 0x4461})
        ladder.push_back((u8)h), ladder.push_back((u8)(h >> 8));
    rig_table(&cart, 0x18, 0x4521, crane);
    rig_table(&cart, 0x18, 0x4037, ladder);
    for (u16 a : {kState14, kMachineD, kMachineE})
        rig_watch(a);
    for (const SceneMachineCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x0F);
            rig_poke(m, sA68B, c.sub_mode);
            rig_poke(m, sA7A6, c.state);
            rig_poke(m, sA7A7, 0x33);
            rig_poke(m, hFF80, c.left ? 0x20 : 0x10);
            rig_poke(m, hFF9B, 0x0C);
            rig_poke(m, sA69A, 0x00);
            rig_poke(m, sA6E0, 0x70);
            rig_poke(m, sA6E4, 0x27);
            for (u16 r = 0; r < 16; r++)
                rig_poke(m, (u16)(sA6B7 + 3 * r), 0xFF); // no sprite records
            with_frames(m); // the next screen comes through the fade out
        }, kDispatch, c.ends);
        EXPECT_EQ(rig_peek(ctx, sA7A6), c.state_after);
        EXPECT_EQ(rig_peek(ctx, sA7A7), c.count_after);
        const u16 machine = c.sub_mode == 0x0D ? kMachineD : kMachineE;
        std::vector<u16> calls = {machine};
        if (c.ends)
            calls = {machine, kFadeOut, kState14};
        EXPECT_EQ(calls_among(ctx, kHandlerCalls), calls);
        EXPECT_EQ(rig_calls(ctx)[0], (RigCall{machine, 0x18})); // run with bank 0x18 mapped
        EXPECT_EQ(ctx->rom_bank, 0x0F);
        gb_context_destroy(ctx);
    }
    map::reset_hooks();
}

struct CounterCase {
    const char* name;
    u8 frame, countdown, countdown_after;
    bool reload;
};

TEST(MapFrame, FrameCountersStepAndStirTheDivider)
{
    const CounterCase cases[] = {
        {"counting down", 0x41, 0x05, 0x04, false},
        {"frame count wraps", 0xFF, 0x05, 0x04, false},
        {"countdown over: reloaded with 40", 0x00, 0x01, 0x28, true},
        {"countdown at 0 runs 255 more frames", 0x00, 0x00, 0xFF, false},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        rig_run_cases(rig_game_cart(), {{c.name, kCounters,
                                         {{RIG_ROM_BANK, 0x0F}, {sA69A, c.frame}, {sA697, c.countdown}, {sA6B2, 0x3C}, {sA696, 0xA5}},
                                         {{sA69A, (u8)(c.frame + 1)},
                                          {sA697, c.countdown_after},
                                          {sA6B2, 0x3C ^ 0x5A},
                                          {sA696, (u16)(c.reload ? 0xA5 ^ 0x5A : 0xA5)}},
                                         0,
                                         [](GBContext* m) { m->div_counter = 0x5A00; }}});
    }
}

// ---- the level choice ---------------------------------------------------------------------------

// Position 0x30: location 0x06, level 3. Position 0x31: location 0x09 (not offered once done),
// level 5. Position 0x32: no level. Position 0x6E: no level.
RigCart choice_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0F, kLocations, table_of(kPositionCount, 0xFE, {{0x30, 0x06}, {0x31, 0x09}, {0x32, 0x07}, {0x6E, 0x08}}));
    rig_table(&cart, 0x0F, kLevels, table_of(kLevelTableSize, 0xFE, {{0x30, 0x03}, {0x31, 0x05}}));
    return cart;
}

u8 location_of(u8 position)
{
    return position == 0x30 ? 0x06 : position == 0x31 ? 0x09 : position == 0x32 ? 0x07 : 0x08;
}

struct ChoiceCase {
    const char* name;
    u8 position, progress, press, held, walking, scrolling, sub_mode;
    // after
    u8 level, passed_on, state, sound, noted;
    std::vector<u16> calls;
};

TEST(LevelChoice, ChoosesOnANewPressOfAOrStartWhereTheCursorOffersALevel)
{
    // The level's sound, then the fade out with a sound frame in each of its frames.
    const std::vector<u16> chosen = joined({{kSoundFrame, kFadeOut}, repeated(kFadeOutFrames, {kSoundFrame}), {kSave}});
    const ChoiceCase cases[] = {
        {"A on a level", 0x30, 0x00, 0x01, 0x01, 0, 0, 1, 3, 0x00, 0x16, 0x16, 0, chosen},
        {"Start on a level", 0x30, 0x00, 0x08, 0x08, 0, 0, 0, 3, 0x00, 0x16, 0x16, 0, chosen},
        {"done location handed on", 0x30, 0x85, 0x01, 0x01, 0, 0, 1, 3, 0x85, 0x16, 0x16, 0, chosen},
        {"held only", 0x30, 0x00, 0x00, 0x01, 0, 0, 1, 0x77, 0x55, 0x0C, 0x00, 0, {}},
        {"B is no choice", 0x30, 0x00, 0x02, 0x02, 0, 0, 1, 0x77, 0x55, 0x0C, 0x00, 0, {}},
        {"Right is none either", 0x30, 0x00, 0x10, 0x10, 0, 0, 1, 0x77, 0x55, 0x0C, 0x00, 0, {}},
        {"figure walking", 0x30, 0x00, 0x01, 0x01, 0xFF, 0, 1, 0x77, 0x55, 0x0C, 0x00, 0, {}},
        {"overview scrolled", 0x30, 0x00, 0x01, 0x01, 0, 0xFF, 0, 0x77, 0x55, 0x0C, 0x00, 0, {}},
        {"location 0x09 done: not again", 0x31, 0x80, 0x01, 0x01, 0, 0, 1, 0x77, 0x55, 0x0C, 0x00, 0, {}},
        {"location 0x09 not done", 0x31, 0x40, 0x01, 0x01, 0, 0, 1, 5, 0x40, 0x16, 0x16, 0, chosen},
        {"no level, Start", 0x32, 0x00, 0x08, 0x08, 0, 0, 1, 0x77, 0x00, 0x0C, 0x00, 0, {}},
        {"no level, A", 0x32, 0x00, 0x01, 0x01, 0, 0, 1, 0x77, 0x00, 0x0C, 0x00, 0x10, {}},
        {"no level, A from 0x6E on", 0x6E, 0x00, 0x01, 0x01, 0, 0, 1, 0x77, 0x00, 0x0C, 0x02, 0x10, {}},
        {"no level, A just below 0x6E", 0x6D, 0x00, 0x01, 0x01, 0, 0, 1, 0x77, 0x00, 0x0C, 0x00, 0x10, {}},
    };
    RigCart cart = choice_cart();
    rig_watch(kSave); // the save-record write runs translated
    watch_home_calls();
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x0F);
            rig_poke(m, sA840, c.position);
            rig_poke(m, (u16)(sA848 + location_of(c.position)), c.progress);
            rig_poke(m, hFF81, c.press);
            rig_poke(m, hFF80, c.held);
            rig_poke(m, sA690, c.walking);
            rig_poke(m, sA7A0, c.scrolling);
            rig_poke(m, sA68B, c.sub_mode);
            rig_poke(m, sA269, 0x77);
            rig_poke(m, sA27D, 0x55);
            rig_poke(m, hFF9B, 0x0C);
            rig_poke(m, sA468, 0x00);
            rig_poke(m, sA460, 0x00);
            rig_poke(m, sA7B8, 0x00);
            rig_poke(m, rWX, 0x50);
            with_frames(m);
        }, kLevelChoice, true);
        EXPECT_EQ(rig_peek(ctx, sA269), c.level);
        EXPECT_EQ(rig_peek(ctx, sA27D), c.passed_on);
        EXPECT_EQ(rig_peek(ctx, hFF9B), c.state);
        EXPECT_EQ(rig_peek(ctx, sA460), c.sound);
        EXPECT_EQ(rig_peek(ctx, sA7B8), c.noted);
        std::vector<u16> calls; // without the sound driver's stand-in
        for (u16 a : rig_call_addrs(ctx))
            if (a != kSoundDriver)
                calls.push_back(a);
        EXPECT_EQ(calls, c.calls);
        const bool took = c.state == 0x16;
        EXPECT_EQ(rig_peek(ctx, sA468), took ? 0xFF : 0x00);
        EXPECT_EQ(rig_peek(ctx, rWX), took ? 0x07 : 0x50);
        EXPECT_EQ(ctx->ime, 1);
        gb_context_destroy(ctx);
    }
    map::reset_hooks();
}

TEST(LevelChoice, SixLocationsAreNotOfferedAgainOnceDone)
{
    // Positions 0x40 on: one location each, all offering level 4.
    const struct {
        u8 location;
        bool closed_when_done;
    } locations[] = {{0x05, true},  {0x09, true},  {0x0E, true},  {0x11, true},  {0x17, true},  {0x1D, true},
                     {0x04, false}, {0x06, false}, {0x0D, false}, {0x0F, false}, {0x10, false}, {0x12, false},
                     {0x16, false}, {0x18, false}, {0x1C, false}, {0x1E, false}};
    std::vector<std::pair<u8, u8>> by_position, levels;
    for (u8 i = 0; i < std::size(locations); i++) {
        by_position.push_back({(u8)(0x40 + i), locations[i].location});
        levels.push_back({(u8)(0x40 + i), 0x04});
    }
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0F, kLocations, table_of(kPositionCount, 0xFE, by_position));
    rig_table(&cart, 0x0F, kLevels, table_of(kLevelTableSize, 0xFE, levels));
    watch_home_calls(); // the sound driver stands aside: the chosen level's sound has no data here
    for (u8 i = 0; i < std::size(locations); i++) {
        for (u8 progress : {0x7F, 0x80}) {
            SCOPED_TRACE(testing::Message() << "location " << std::hex << (int)locations[i].location << ", progress "
                                            << (int)progress);
            const bool closed = progress == 0x80 && locations[i].closed_when_done;
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                rig_select_bank(m, 0x0F);
                rig_poke(m, sA840, (u8)(0x40 + i));
                rig_poke(m, (u16)(sA848 + locations[i].location), progress);
                rig_poke(m, hFF81, 0x08);
                rig_poke(m, sA68B, 0x00);
                rig_poke(m, sA269, 0x77);
                rig_poke(m, sA27D, 0x55);
                with_frames(m);
            }, kLevelChoice, true);
            EXPECT_EQ(rig_peek(ctx, hFF9B), closed ? 0x0C : 0x16);
            EXPECT_EQ(rig_peek(ctx, sA269), closed ? 0x77 : 0x04);
            EXPECT_EQ(rig_peek(ctx, sA27D), closed ? 0x55 : progress);
            gb_context_destroy(ctx);
        }
    }
}

TEST(LevelChoice, FigureTurnsToThePlayerExceptInSubModeThree)
{
    RigCart cart = choice_cart();
    watch_home_calls(); // the sound driver stands aside: the chosen level's sound has no data here
    for (u8 sub_mode : {0, 1, 3, 8}) {
        SCOPED_TRACE(sub_mode);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x0F);
            rig_poke(m, sA840, 0x30);
            rig_poke(m, hFF81, 0x01);
            rig_poke(m, sA68B, sub_mode);
            for (u16 a = sA100; a < sA100 + 0x10; a++)
                rig_poke(m, a, 0x99);
            with_frames(m);
        }, kLevelChoice, true);
        const u8 turned[16] = {0x99, 0x99, 0x1B, 0x00, 0x99, 0x99, 0x0A, 0x20,
                               0x99, 0x99, 0x1C, 0x00, 0x99, 0x99, 0x0B, 0x20};
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(rig_peek(ctx, (u16)(sA100 + i)), sub_mode == 3 ? 0x99 : turned[i]) << i;
        gb_context_destroy(ctx);
    }
}

} // namespace
