// Game state 0x14, back from a level to the map screens: the bank-18 scenes' way back, the
// position fix-ups, the exits of the overview, the overview's positions and the scene screens by
// the range of the position, with the saves and the step-skip pattern of each end; and the two
// ways back in from the colour toggle.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "scene_fixture.h"

using namespace scene;

namespace {

// What tells the paths apart: the calls of these (stubs, loaders and exits are watched).
const std::vector<u16> kMarkers = {kWhitePalettes, kSceneD, kSceneE, kRecordResult, kPositionRecord, kLoader[1],
                                   kLoader[2], kLoader[3], kLoader[4], kLoader[5], kLoader[6], kLoader[7],
                                   kLoader[8], kOverviewSetUp, kSave, kFadeIn, kExit19, kExit1C, kExit1B,
                                   kExit1A, kExit1E, kExit1D};

// Locations of the positions that lead to exits (0xFE elsewhere: no location).
RigCart back_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0F, kLocations,
              map::table_of(map::kPositionCount, 0xFE,
                            {{0x10, 0x05}, {0x11, 0x09}, {0x13, 0x0E}, {0x14, 0x11}, {0x15, 0x17}, {0x16, 0x1D},
                             {0x17, 0x04}, {0x2C, 0x11}}));
    return cart;
}

struct BackCase {
    const char* name;
    u16 entry;
    u8 position, entry_flag, came_back; // sA840, sA224, sA2B4
    u8 position_after, sub_mode_after;
    std::vector<u16> calls;
    u8 pattern_after; // sA878 (0x92 after the common end, as it was otherwise)
    std::vector<RigVal> more = {};
};

const std::vector<u16> kBack = {kWhitePalettes, kRecordResult, kPositionRecord};
const std::vector<u16> kOverviewEnd = {kOverviewSetUp, kSave, kFadeIn};

std::vector<u16> then(std::vector<u16> a, const std::vector<u16>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<u16> scene_of(int n) { return then(kBack, {kLoader[n], kSave}); }
// Sub-mode 8's start routine reads the position record too.
std::vector<u16> scene_eight() { return then(kBack, {kLoader[8], kPositionRecord, kSave}); }
std::vector<u16> overview() { return then(kBack, kOverviewEnd); }
std::vector<u16> exit_at(u16 exit) { return then(kBack, {exit, kPositionRecord, kOverviewSetUp, kFadeIn}); }

void run_back_cases(const std::vector<BackCase>& cases)
{
    RigCart cart = back_cart();
    map::reset_hooks();
    for (u16 a : kMarkers)
        rig_watch(a);
    std::vector<RigCase> rows;
    for (const BackCase& c : cases) {
        std::vector<RigVal> expect = {{sA840, c.position_after}, {sA68B, c.sub_mode_after},
                                      {sA878, c.pattern_after}, {hFF9B, 0x0C}, {RIG_IME, 1}, {RIG_ROM_BANK, 0x0F}};
        expect.insert(expect.end(), c.more.begin(), c.more.end());
        const std::vector<u16> calls = c.calls;
        // The overview comes back through the fade in, which waits for the frames of state 0x0C.
        const bool fades_in = std::find(calls.begin(), calls.end(), kFadeIn) != calls.end();
        rows.push_back({c.name, c.entry,
                        {{sA840, c.position}, {sA224, c.entry_flag}, {sA2B4, c.came_back}, {sA24F, 0}, {sA878, 0},
                         {sA848, 0}, {sA86B, 0}, {sA86D, 0}, {sA86E, 0}, {sA86F, 0}, {sA84A, 0}, {sA84F, 0},
                         {sA850, 0}, {sA853, 0}, {sA858, 0}, {sA85E, 0}, {sA7BA, 0}, {sA7BB, 0}, {sA844, 0},
                         {hFF9B, 0x14}, {sA68B, 0x33}},
                        expect, 0,
                        fades_in ? [](GBContext* m) {
                            scene_machine(m);
                            map::with_frames(m);
                            rig_poke(m, hFF9B, 0x14);
                        } : RigSetup(scene_machine),
                        [calls](GBContext* m) {
                            // The level flags' own save left out: the screens' tests check it.
                            EXPECT_EQ(map::outer_calls(map::calls_among(m, kMarkers), kRecordResult, {kSave}), calls);
                        },
                        fades_in});
    }
    rig_run_cases(cart, rows);
    map::reset_hooks();
}

TEST(StateBack, OverviewPositionsAndTheirWaysOn)
{
    run_back_cases({
        {"an overview position", kState14, 0x08, 0, 0, 0x08, 0, overview(), 0x00, {{sA844, 0x08}}},
        {"0x05 from a level: on into the sub-mode-4 scene at 0x3F", kState14, 0x05, 0, 0, 0x3F, 4,
         then(kBack, {kPositionRecord, kLoader[4], kSave}), 0x92},
        {"0x1A likewise", kState14, 0x1A, 0, 0, 0x3F, 4, then(kBack, {kPositionRecord, kLoader[4], kSave}), 0x92},
        {"0x05 entered from the overview: the overview", kState14, 0x05, 0xFF, 0, 0x05, 0, overview(), 0x00},
        {"0: location 0 done, on to 0x14", kState14, 0x00, 0, 0, 0x14, 0, then(kBack, then({kPositionRecord}, kOverviewEnd)),
         0x00, {{sA848, 0x80}}},
        {"0 entered from the overview", kState14, 0x00, 0xFF, 0, 0x00, 0, overview(), 0x00, {{sA848, 0x00}}},
        {"a location without an exit", kState14, 0x17, 0, 0, 0x17, 0, overview(), 0x00},
    });
}

TEST(StateBack, LocationsWithAnExitLeaveThroughItOnlyAfterALevelOfTheWay)
{
    run_back_cases({
        {"location 5", kState14, 0x10, 0, 0, 0x19, 0, exit_at(kExit19), 0x00},
        {"location 9", kState14, 0x11, 0, 0, 0x1C, 0, exit_at(kExit1C), 0x00},
        {"location 0x0E", kState14, 0x13, 0, 0, 0x1B, 0, exit_at(kExit1B), 0x00},
        {"location 0x11", kState14, 0x14, 0, 0, 0x1A, 0, exit_at(kExit1A), 0x00},
        {"location 0x17", kState14, 0x15, 0, 0, 0x1E, 0, exit_at(kExit1E), 0x00},
        {"location 0x1D", kState14, 0x16, 0, 0, 0x1D, 0, exit_at(kExit1D), 0x00},
        {"location 5 entered from the overview", kState14, 0x10, 0xFF, 0, 0x10, 0, overview(), 0x00},
    });
}

TEST(StateBack, SceneScreensByTheRangeOfThePosition)
{
    run_back_cases({
        {"0x1E", kState14, 0x1E, 0xFF, 0, 0x1E, 2, scene_of(2), 0x92, {{sA844, 0x08}}},
        {"0x27", kState14, 0x27, 0xFF, 0, 0x27, 2, scene_of(2), 0x92},
        {"0x28", kState14, 0x28, 0xFF, 0, 0x28, 1, scene_of(1), 0x92},
        {"0x31", kState14, 0x31, 0xFF, 0, 0x31, 1, scene_of(1), 0x92},
        {"0x32", kState14, 0x32, 0xFF, 0, 0x32, 3, scene_of(3), 0x92},
        {"0x3B", kState14, 0x3B, 0xFF, 0, 0x3B, 3, scene_of(3), 0x92},
        {"0x3C", kState14, 0x3C, 0xFF, 0, 0x3C, 4, scene_of(4), 0x92},
        {"0x45", kState14, 0x45, 0xFF, 0, 0x45, 4, scene_of(4), 0x92},
        {"0x46", kState14, 0x46, 0xFF, 0, 0x46, 5, scene_of(5), 0x92},
        {"0x4F", kState14, 0x4F, 0xFF, 0, 0x4F, 5, scene_of(5), 0x92},
        {"0x50", kState14, 0x50, 0xFF, 0, 0x50, 6, scene_of(6), 0x92},
        {"0x59", kState14, 0x59, 0xFF, 0, 0x59, 6, scene_of(6), 0x92},
        {"0x5A", kState14, 0x5A, 0xFF, 0, 0x5A, 7, scene_of(7), 0x92},
        {"0x5B moves on to 0x5C", kState14, 0x5B, 0xFF, 0, 0x5C, 7, then(kBack, {kPositionRecord, kLoader[7], kSave}),
         0x92},
        {"0x63", kState14, 0x63, 0xFF, 0, 0x63, 7, scene_of(7), 0x92},
        {"0x6E", kState14, 0x6E, 0xFF, 0, 0x6E, 8, scene_eight(), 0x92},
        {"0x77", kState14, 0x77, 0xFF, 0, 0x77, 8, scene_eight(), 0x92},
    });
}

TEST(StateBack, PositionsBetweenTheScenesAndAbove)
{
    run_back_cases({
        {"0x64", kState14, 0x64, 0, 0, 0x64, 0, overview(), 0x00},
        {"0x65", kState14, 0x65, 0, 0, 0x65, 0, overview(), 0x00},
        {"0x66 moves on to 0x68 and marks it", kState14, 0x66, 0, 0, 0x68, 0,
         then(kBack, then({kPositionRecord}, kOverviewEnd)), 0x00, {{sA86D, 0x80}}},
        {"0x66 entered from the overview: no mark", kState14, 0x66, 0xFF, 0, 0x68, 0,
         then(kBack, then({kPositionRecord}, kOverviewEnd)), 0x00, {{sA86D, 0x00}}},
        {"0x67", kState14, 0x67, 0, 0, 0x67, 0, overview(), 0x00},
        {"0x69", kState14, 0x69, 0, 0, 0x69, 0, overview(), 0x00},
        // The sub-mode-3 scene's own arrival event moves 0x6A on to 0x6C.
        {"0x6A: the sub-mode-3 scene", kState14, 0x6A, 0, 0, 0x6C, 3,
         then(kBack, {kLoader[3], kPositionRecord, kSave}), 0x92, {{sA86B, 0x80}, {sA224, 0xFF}}},
        {"0x6B", kState14, 0x6B, 0xFF, 0, 0x6B, 3, scene_of(3), 0x92},
        {"0x6C", kState14, 0x6C, 0xFF, 0, 0x6C, 3, scene_of(3), 0x92},
        {"0x6D", kState14, 0x6D, 0, 0, 0x6D, 0, overview(), 0x00},
        {"0x78 moves on to 0x2E and marks it", kState14, 0x78, 0, 0, 0x2E, 1,
         then(kBack, {kPositionRecord, kLoader[1], kSave}), 0x92, {{sA86E, 0x80}}},
        {"0x78 entered from the overview: no mark", kState14, 0x78, 0xFF, 0, 0x2E, 1,
         then(kBack, {kPositionRecord, kLoader[1], kSave}), 0x92, {{sA86E, 0x00}}},
        {"0x7A moves on to 0x31 and marks it", kState14, 0x7A, 0, 0, 0x31, 1,
         then(kBack, {kPositionRecord, kLoader[1], kSave}), 0x92, {{sA86F, 0x80}}},
        {"0x7A entered from the overview: no mark", kState14, 0x7A, 0xFF, 0, 0x31, 1,
         then(kBack, {kPositionRecord, kLoader[1], kSave}), 0x92, {{sA86F, 0x00}}},
        // No screen of their own: the overview without its fade-in, the pattern left alone.
        {"0x79", kState14, 0x79, 0, 0, 0x79, 0, then(kBack, {kOverviewSetUp, kSave}), 0x00},
        {"0x7B", kState14, 0x7B, 0, 0, 0x7B, 0, then(kBack, {kOverviewSetUp, kSave}), 0x00},
        {"0xFF", kState14, 0xFF, 0, 0, 0xFF, 0, then(kBack, {kOverviewSetUp, kSave}), 0x00},
    });
}

TEST(StateBack, FixUpsNeedBothTheLevelOfTheWayAndNoEntryFromTheOverview)
{
    run_back_cases({
        {"0x48 to 0x47", kState14, 0x48, 0, 1, 0x47, 5, scene_of(5), 0x92},
        {"0x1A to 0x69", kState14, 0x1A, 0, 1, 0x69, 0, overview(), 0x00},
        {"0x05 to 0x69", kState14, 0x05, 0, 1, 0x69, 0, overview(), 0x00},
        {"0x12 to 0x69", kState14, 0x12, 0, 1, 0x69, 0, overview(), 0x00},
        // The location of step 5 is that of the new position (0x2C: an exit).
        {"0x29 to 0x2C, whose location leads out", kState14, 0x29, 0, 1, 0x1A, 0, exit_at(kExit1A), 0x00},
        // The new positions are arrival positions of their scenes, whose events then act too.
        {"0x2A to 0x2F", kState14, 0x2A, 0, 1, 0x2F, 1, then(kBack, {kLoader[1], kPositionRecord, kSave}), 0x92,
         {{sA850, 0x01}, {sA7BA, 0xFF}}},
        {"0x3C to 0x40, then the scene's arrival", kState14, 0x3C, 0, 1, 0x43, 4,
         then(kBack, {kLoader[4], kPositionRecord, kSave}), 0x92, {{sA858, 0x01}, {sA7BB, 0x01}}},
        {"entered from the overview: no fix-up", kState14, 0x48, 0xFF, 1, 0x48, 5, scene_of(5), 0x92},
        {"not back from a level of the way: no fix-up", kState14, 0x48, 0, 0, 0x48, 5, scene_of(5), 0x92},
    });
}

TEST(StateBack, ColourToggleReentriesRunTheirPartOnly)
{
    run_back_cases({
        // Sub-mode 4: steps 3-8 again, the result recorded and saved again.
        {"the fix-ups' entry", kState14Fixups, 0x40, 0xFF, 0, 0x40, 4,
         {kRecordResult, kPositionRecord, kLoader[4], kSave}, 0x92},
        {"the sub-mode-7 entry", kState14SceneSeven, 0x60, 0xFF, 0, 0x5C, 7, {kPositionRecord, kLoader[7], kSave},
         0x92},
    });
}

TEST(StateBack, BankEighteenScenesComeBackWithoutARecordOrASave)
{
    RigCart cart = back_cart();
    rig_plain_metasprites(&cart); // the figure the screens' set-ups draw
    rig_table(&cart, 0x0F, 0x738B, {0x20, 0x21, 0x22, 0x23}); // the figure of each form
    map::reset_hooks();
    for (u16 a : kMarkers)
        rig_watch(a);
    // The two screens' entries run as they are, through their colour hooks (the object set stands
    // in, as in every test of these programs).
    for (u8 position : {0x20, 0x21}) {
        SCOPED_TRACE(position);
        const bool ladder = position & 1;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            scene_machine(m);
            rig_poke(m, sA840, position);
            rig_poke(m, sA24F, 0x01);
            rig_poke(m, sA2B4, 0x01);
            rig_poke(m, hFF9B, 0x14);
            rig_poke(m, sA27F, 0x00);
            rig_poke(m, sA216, 3);
            rig_poke(m, sA7A6, 0x0A);
            gb_write8(m, rLCDC, 0x80); // on: the set-up waits for line 0x91 to switch it off
        }, kState14);
        EXPECT_EQ(map::calls_among(ctx, kMarkers),
                  (std::vector<u16>{kWhitePalettes, ladder ? kSceneE : kSceneD}));
        EXPECT_EQ(rig_peek(ctx, sA840), position);
        EXPECT_EQ(rig_peek(ctx, sA68B), ladder ? 0x0E : 0x0D);
        EXPECT_EQ(rig_peek(ctx, sA24F), 0x00) << "not entered again";
        EXPECT_EQ(rig_peek(ctx, sA7A6), 0x00) << "the screen's machine starts";
        EXPECT_EQ(rig_peek(ctx, hFFC6), 0x23) << "the figure of form 3";
        EXPECT_EQ(rig_peek(ctx, rLCDC), 0xC3);
        EXPECT_EQ(rig_peek(ctx, sA27F), 0xD0);
        EXPECT_EQ(rig_peek(ctx, sA280), 0x39);
        EXPECT_EQ(rig_peek(ctx, hFF9B), 0x0C);
        EXPECT_EQ(ctx->ime, 1);
        gb_context_destroy(ctx);
    }
    map::reset_hooks();
}

} // namespace
