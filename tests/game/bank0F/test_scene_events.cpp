// The scene screens' arrival events and lasting changes: the gate, the moves on through the
// position record, the progress bits they set once, the block runs they arm, the changed forms
// they redraw step by step, and the tile patch.
#include <gtest/gtest.h>

#include "scene_fixture.h"

using namespace scene;

namespace {

using Draws = std::vector<std::pair<u8, u8>>;

struct EventCase {
    const char* name;
    u16 entry;
    std::vector<RigVal> set;
    std::vector<RigVal> expect;
    Draws draws;            // list records 0 and 1 at each drawing
    int position_reads = 0; // calls of the position record
};

// Drawings of list record 0 from `first` to `last` with record 1 at `other`, and the reverse.
Draws run_of_first(u8 first, u8 last, u8 other)
{
    Draws d;
    for (int v = first; v <= last; v++)
        d.emplace_back((u8)v, other);
    return d;
}
Draws run_of_second(u8 first, u8 last, u8 other)
{
    Draws d;
    for (int v = first; v <= last; v++)
        d.emplace_back(other, (u8)v);
    return d;
}

// The gate open (back from a level of the way, not entered from the overview) or closed.
const std::vector<RigVal> kOpen = {{sA2B4, 1}, {sA224, 0}};
std::vector<RigVal> with(std::vector<RigVal> a, const std::vector<RigVal>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void run_events(const std::vector<EventCase>& cases, RigCart cart = rig_game_cart())
{
    log_block_draws(&cart);
    std::vector<RigCase> rows;
    for (const EventCase& c : cases) {
        // Quiet values first: list records 0 and 1 at 0x50/0x60, no progress, gate closed.
        std::vector<RigVal> set = {{sA7D2, 0x50}, {sA7D5, 0x60}, {sA2B4, 0}, {sA224, 0xFF}, {sA840, 0x01},
                                   {sA6D2, 0x40}, {sA6D5, 0x41}, {sA6CC, 0x42}, {sA7BA, 0x55}, {sA7BB, 0x55},
                                   {sA7BC, 0x55}, {sA84A, 0}, {sA84F, 0}, {sA850, 0}, {sA853, 0}, {sA858, 0},
                                   {sA85E, 0}, {sA86B, 0}, {sA86C, 0}, {sA86E, 0}, {sA871, 0}};
        set.insert(set.end(), c.set.begin(), c.set.end());
        const Draws draws = c.draws;
        const int reads = c.position_reads;
        rows.push_back({c.name, c.entry, set, c.expect, 0, scene_machine, [draws, reads](GBContext* m) {
            EXPECT_EQ(block_draws(m), draws);
            EXPECT_EQ((int)map::calls_among(m, {kPositionRecord}).size(), reads);
        }});
    }
    rig_run_cases(cart, rows);
}

TEST(SceneEvents, SubModeTwo)
{
    run_events({
        {"record 9 before the event", 0x51C9, {}, {{sA6D2, 0x40}}, {}},
        {"record 9 after it", 0x51C9, {{sA84A, 0x01}}, {{sA6D2, 0x6D}}, {}},
        {"record 9 after the later change", 0x51C9, {{sA84A, 0x01}, {sA86C, 0x80}}, {{sA6D2, 0x7C}}, {}},
        {"arrival, gate closed", 0x518E, {{sA840, 0x23}}, {{sA840, 0x23}, {sA84A, 0x00}, {sA6D2, 0x40}}, {}},
        {"arrival from the overview", 0x518E, {{sA2B4, 1}, {sA840, 0x23}}, {{sA840, 0x23}, {sA84A, 0x00}}, {}},
        {"arrival not back from a level", 0x518E, {{sA224, 0}, {sA840, 0x23}}, {{sA840, 0x23}, {sA84A, 0x00}}, {}},
        {"arrival, the first time", 0x518E, with(kOpen, {{sA840, 0x23}, {sA84A, 0x80}}),
         {{sA840, 0x25}, {sA84A, 0x81}, {sA6D2, 0x6A}}, {}, 1},
        {"arrival again", 0x518E, with(kOpen, {{sA840, 0x23}, {sA84A, 0x01}}),
         {{sA840, 0x25}, {sA84A, 0x01}, {sA6D2, 0x40}}, {}, 1},
        {"0x26 moves on to 0x27", 0x51B5, {{sA840, 0x26}, {sA224, 0x00}}, {{sA840, 0x27}, {sA224, 0xFF}}, {}, 1},
        {"elsewhere nothing", 0x51B5, {{sA840, 0x25}, {sA224, 0x00}}, {{sA840, 0x25}, {sA224, 0x00}}, {}},
    });
}

TEST(SceneEvents, SubModeOne)
{
    RigCart cart = rig_game_cart();
    place_pattern(&cart, 0x0E, 0x4500, 0x220);
    run_events(
        {
            {"change 1 not yet", 0x52FC, {}, {{sA7D2, 0x50}}, {}},
            {"change 1 redrawn", 0x52FC, {{sA84F, 0x01}}, {{sA7D2, 0x26}}, run_of_first(0x1F, 0x26, 0x60)},
            {"change 2 redrawn", 0x5324, {{sA850, 0x01}}, {{sA7D5, 0x2E}}, run_of_second(0x27, 0x2E, 0x50)},
            {"change 2 not yet", 0x5324, {}, {{sA7D5, 0x60}}, {}},
            {"arrivals off on every load", 0x529F, {{sA840, 0x2C}}, {{sA7BA, 0x00}, {sA7D2, 0x50}}, {}},
            {"arrival at 0x2C from the overview", 0x529F, {{sA840, 0x2C}, {sA2B4, 1}},
             {{sA7BA, 0x00}, {sA84F, 0x00}, {sA7D2, 0x50}}, {}},
            {"arrival at 0x2C not back from a level", 0x529F, {{sA840, 0x2C}, {sA224, 0}},
             {{sA7BA, 0x00}, {sA84F, 0x00}, {sA7D2, 0x50}}, {}},
            {"arrival at 0x2C, the first time", 0x529F, with(kOpen, {{sA840, 0x2C}}),
             {{sA7BA, 0xFF}, {sA84F, 0x01}, {sA840, 0x2C}, {sA7D2, 0x1F}}, {{0x1F, 0x60}}, 1},
            {"arrival at 0x2C again", 0x529F, with(kOpen, {{sA840, 0x2C}, {sA84F, 0x01}}),
             {{sA7BA, 0x00}, {sA84F, 0x01}, {sA7D2, 0x1F}}, {{0x1F, 0x60}}, 1},
            {"arrival at 0x2F, the first time", 0x529F, with(kOpen, {{sA840, 0x2F}}),
             {{sA7BA, 0xFF}, {sA850, 0x01}, {sA840, 0x2F}, {sA7D5, 0x27}}, {{0x50, 0x27}}, 1},
            // Change 1 done before: the arrival at 0x2F leaves record 0 where it stands.
            {"arrival at 0x2F, the first time, after change 1", 0x529F, with(kOpen, {{sA840, 0x2F}, {sA84F, 0x01}}),
             {{sA7BA, 0xFF}, {sA850, 0x01}, {sA7D2, 0x50}, {sA7D5, 0x27}}, {{0x50, 0x27}}, 1},
            {"arrival at 0x2F again", 0x529F, with(kOpen, {{sA840, 0x2F}, {sA850, 0x01}}),
             {{sA7BA, 0x00}, {sA850, 0x01}}, {{0x50, 0x27}}, 1},
            {"another position", 0x529F, with(kOpen, {{sA840, 0x30}}), {{sA7BA, 0x00}, {sA840, 0x30}}, {}},
        },
        cart);
}

TEST(SceneEvents, SubModeOneTilePatchFollowsTheLaterChange)
{
    RigCart cart = rig_game_cart();
    place_pattern(&cart, 0x0E, 0x4500, 0x220);
    rig_watch(kCopyFrom0E); // translated
    for (u8 later : {0x00, 0x80}) {
        SCOPED_TRACE(later);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            scene_machine(m);
            rig_set(m, {rLCDC, 0x00}); // the start routines run with the LCD off
            rig_poke(m, sA84F, 0x01);
            rig_poke(m, sA86E, later);
            rig_poke(m, sA850, 0x01); // change 2 is done too, but it is not this routine's
            rig_poke(m, sA7D5, 0x60);
            for (u16 a = 0x8800; a < 0x8A20; a++)
                rig_poke(m, a, 0x5A);
        }, 0x52FC);
        EXPECT_EQ(vram_holds(ctx, 0x8800, 0x0E, 0x4500, 0x220), later != 0);
        EXPECT_EQ(rig_peek(ctx, 0x8800) == 0x5A, later == 0);
        EXPECT_EQ(map::calls_among(ctx, {kCopyFrom0E}).size(), later ? 1u : 0u);
        EXPECT_EQ(ctx->rom_bank, 0x0F);
        EXPECT_EQ(rig_peek(ctx, sA7D5), 0x60);
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(SceneEvents, SubModeThree)
{
    run_events({
        {"change not yet: the run off", 0x545D, {}, {{sA7BA, 0x00}, {sA7D2, 0x50}}, {}},
        {"change redrawn", 0x545D, {{sA853, 0x01}}, {{sA7BA, 0x00}, {sA7D2, 0x1E}}, run_of_first(0x10, 0x1E, 0x60)},
        {"arrival elsewhere", 0x5409, with(kOpen, {{sA840, 0x33}}), {{sA840, 0x33}, {sA7D2, 0x50}}, {}},
        {"arrival at 0x32, gate closed", 0x5409, {{sA840, 0x32}}, {{sA840, 0x32}, {sA7D2, 0x50}}, {}},
        {"arrival at 0x32 from the overview", 0x5409, {{sA840, 0x32}, {sA2B4, 1}},
         {{sA840, 0x32}, {sA7D2, 0x50}, {sA853, 0x00}}, {}},
        {"arrival at 0x32 not back from a level", 0x5409, {{sA840, 0x32}, {sA224, 0}},
         {{sA840, 0x32}, {sA7D2, 0x50}, {sA853, 0x00}}, {}},
        // Block 0x10 is stored but not drawn; the handler's first step draws from 0x11.
        {"arrival at 0x32, the first time", 0x5409, with(kOpen, {{sA840, 0x32}}),
         {{sA840, 0x6B}, {sA7D2, 0x10}, {sA853, 0x01}, {sA7BA, 0xFF}}, {}, 1},
        {"arrival at 0x32 again", 0x5409, with(kOpen, {{sA840, 0x32}, {sA853, 0x01}}),
         {{sA840, 0x6B}, {sA7D2, 0x10}, {sA853, 0x01}, {sA7BA, 0x00}}, {}, 1},
        // 0x6A needs only the entry flag clear, whatever sA2B4 says.
        {"0x6A", 0x543D, {{sA840, 0x6A}, {sA224, 0x00}},
         {{sA840, 0x6C}, {sA86B, 0x80}, {sA224, 0xFF}, {sA7BA, 0x55}}, {}, 1},
        {"0x6A entered from the overview", 0x543D, {{sA840, 0x6A}, {sA2B4, 1}},
         {{sA840, 0x6A}, {sA86B, 0x00}}, {}},
        {"0x6B", 0x543D, {{sA840, 0x6B}, {sA224, 0x00}}, {{sA840, 0x6B}, {sA224, 0x00}}, {}},
    });
}

TEST(SceneEvents, SubModeFour)
{
    run_events({
        {"after the fall, not yet", 0x558D, {}, {{sA7BB, 0x00}, {sA7BC, 0x55}, {sA6CC, 0x42}}, {}},
        {"after the fall", 0x558D, {{sA858, 0x01}},
         {{sA7BB, 0x03}, {sA7BC, 0x00}, {sA6CC, 0x70}, {sA6D2, 0x7B}, {sA7D2, 0x33}, {sA7D5, 0x34}},
         {{0x38, 0x60}, {0x33, 0x34}}},
        {"after the fall and the later change", 0x558D, {{sA858, 0x01}, {sA871, 0x80}},
         {{sA7BB, 0x03}, {sA7D2, 0x39}}, {{0x38, 0x60}, {0x33, 0x34}, {0x39, 0x34}}},
        {"arrival, gate closed", 0x5533, {{sA840, 0x3C}}, {{sA840, 0x3C}, {sA7BB, 0x55}, {sA858, 0x00}}, {}},
        {"arrival from the overview", 0x5533, {{sA840, 0x3C}, {sA2B4, 1}},
         {{sA840, 0x3C}, {sA7BB, 0x55}, {sA858, 0x00}, {sA7D2, 0x50}}, {}},
        {"arrival not back from a level", 0x5533, {{sA840, 0x3C}, {sA224, 0}},
         {{sA840, 0x3C}, {sA7BB, 0x55}, {sA858, 0x00}, {sA7D2, 0x50}}, {}},
        {"arrival, the first time: the object rises", 0x5533, with(kOpen, {{sA840, 0x3C}, {sA858, 0x80}}),
         {{sA840, 0x43}, {sA7BB, 0x01}, {sA7BC, 0x3C}, {sA6D2, 0x75}, {sA858, 0x81}, {sA7D2, 0x2F}},
         {{0x2F, 0x60}}, 1},
        {"arrival again", 0x5533, with(kOpen, {{sA840, 0x3C}, {sA858, 0x01}}),
         {{sA840, 0x43}, {sA7BB, 0x55}, {sA7BC, 0x55}, {sA6D2, 0x40}, {sA858, 0x01}}, {{0x2F, 0x60}}, 1},
        {"0x44 moves on to 0x45", 0x556B, {{sA840, 0x44}, {sA224, 0x00}},
         {{sA840, 0x45}, {sA224, 0xFF}, {sA7D2, 0x50}}, {}, 1},
        // The falling object's phase is the lasting change's, not this event's.
        {"0x44 after the later change", 0x556B, {{sA840, 0x44}, {sA871, 0x80}},
         {{sA840, 0x45}, {sA7D2, 0x39}, {sA7BB, 0x55}}, {{0x39, 0x60}}, 1},
        {"elsewhere", 0x556B, {{sA840, 0x43}, {sA224, 0x00}}, {{sA840, 0x43}, {sA224, 0x00}}, {}},
    });
}

TEST(SceneEvents, SubModeFive)
{
    run_events({
        {"after the event", 0x56B7, {{sA85E, 0x01}}, {{sA6D5, 0x81}}, {}},
        {"before it", 0x56B7, {}, {{sA6D5, 0x41}}, {}},
        {"arrival, the first time", 0x569C, with(kOpen, {{sA85E, 0x40}}), {{sA85E, 0x41}, {sA6D5, 0x7D}}, {}},
        {"arrival again", 0x569C, with(kOpen, {{sA85E, 0x01}}), {{sA85E, 0x01}, {sA6D5, 0x41}}, {}},
        {"arrival, gate closed", 0x569C, {{sA2B4, 1}}, {{sA85E, 0x00}, {sA6D5, 0x41}}, {}},
        {"arrival not back from a level", 0x569C, {{sA224, 0}}, {{sA85E, 0x00}, {sA6D5, 0x41}}, {}},
    });
}

// Through the start routines: the events in their order.
TEST(SceneEvents, StartRoutinesRunTheirEventsInOrder)
{
    RigCart cart = rig_game_cart();
    log_block_draws(&cart);
    // Sub-mode 2: 0x518E moves on to 0x25 before 0x51B5 looks for 0x26, unless the colour toggle
    // left 0x26 in sA1C7, which the move on puts back; record 9's first picture stays.
    struct SubModeTwo {
        const char* name;
        u8 cursor, pending, gate;
        u8 cursor_after, entry_flag;
        int position_reads;
    };
    const SubModeTwo twos[] = {
        {"at 0x26 with the gate open: 0x518E moves on first", 0x26, 0x00, 0x00, 0x25, 0x00, 1},
        {"the colour toggle's 0x26 comes back, then 0x51B5 moves on", 0x23, 0x26, 0x00, 0x27, 0xFF, 2},
        {"at 0x26 with the gate closed: 0x51B5 alone", 0x26, 0x00, 0xFF, 0x27, 0xFF, 1},
    };
    for (const SubModeTwo& t : twos) {
        SCOPED_TRACE(t.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            scene_machine(m);
            rig_poke(m, sA840, t.cursor);
            rig_poke(m, sA1C7, t.pending);
            rig_poke(m, sA2B4, 1);
            rig_poke(m, sA224, t.gate);
            rig_poke(m, sA84A, 0);
        }, kStart[2]);
        const bool event = t.gate == 0x00;
        EXPECT_EQ(rig_peek(ctx, sA840), t.cursor_after);
        EXPECT_EQ(rig_peek(ctx, sA224), t.entry_flag);
        EXPECT_EQ(rig_peek(ctx, sA84A), event ? 0x01 : 0x00);
        EXPECT_EQ(rig_peek(ctx, sA1C7), 0x00);
        if (event) {
            EXPECT_EQ(rig_peek(ctx, sA6D2), 0x6A);
        }
        EXPECT_EQ((int)map::calls_among(ctx, {kPositionRecord}).size(), t.position_reads);
        gb_context_destroy(ctx);
    }
    // Sub-mode 1 reloaded at 0x2C with the gate open after change 1: the scene's object set
    // (blocks 0x10 and 0x60 in list records 0 and 1) is drawn as it is loaded, the change is
    // redrawn, then the arrival draws the first block again and leaves the run off.
    place_object_set(&cart, kSceneTable[1], {}, {{0x02, 0x03, 0x10}, {0x04, 0x05, 0x60}});
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        scene_machine(m);
        rig_poke(m, sA840, 0x2C);
        rig_poke(m, sA2B4, 1);
        rig_poke(m, sA224, 0);
        rig_poke(m, sA84F, 0x01);
        rig_poke(m, sA850, 0x00);
        rig_poke(m, sA86E, 0x00);
        rig_poke(m, sA7BA, 0xFF);
    }, kStart[1]);
    Draws want = {{0x10, 0x60}};
    const Draws run = run_of_first(0x1F, 0x26, 0x60);
    want.insert(want.end(), run.begin(), run.end());
    want.emplace_back(0x1F, 0x60);
    EXPECT_EQ(block_draws(ctx), want);
    EXPECT_EQ(rig_peek(ctx, sA7D2), 0x1F);
    EXPECT_EQ(rig_peek(ctx, sA7BA), 0x00);
    gb_context_destroy(ctx);
}

} // namespace
