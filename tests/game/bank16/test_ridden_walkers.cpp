// The ridden zig-zag and sliding platforms, the quick edge walker, the ceiling patroller and the
// vertical patroller.
#include "tests/game/bank16/late_kinds.h"

namespace {

// Each case starts from kind_object(set) with flat terrain laid by object_flat_terrain(m, 8). The
// expectations rest on where that object stands: X 0x0150 and Y 0x0180, so hFFD1 reading 0x50 and
// hFFD4 reading 0x80 mean it has not moved. A null check leaves only the expect list to be
// compared.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, [](GBContext* m) { object_flat_terrain(m, 8); }, check};
}

// The player at X 0x0148, Y 0x0130, standing on the object or not.
std::vector<RigVal> player(bool riding, std::vector<RigVal> more)
{
    // hFFE7 is what tells the platforms about a rider. The cases below take 0x08 and 0x0F as
    // ridden, 0x10 and 0x00 as not ridden. The caller's values are appended after these three, so
    // they come later in the list.
    std::vector<RigVal> set = {{hFFE7, (u16)(riding ? 0x08 : 0x10)}, {RIG_WORD | hFFC2, 0x0148}, {RIG_WORD | hFFC0, 0x0130}};
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

// ---- the zig-zag platforms ------------------------------------------------------------------------

constexpr u16 kZigRight = 0x65EC, kZigLeft = 0x685C;

TEST(ZigZagPlatform, WaitsForARider)
{
    // The run that sees a rider only changes hFFDF from 0 to 1; the climb begins on a later run.
    // The two entries share the waiting rule but differ in hFFDE: from 0 it becomes 0x10 for the
    // +X platform and stays 0 for the -X one.
    rig_run_cases(late_cart(),
                  {
                      at("to +X: waiting, its palette and contact type set on every run", kZigRight,
                         {{hFFDF, 0}, {hFFE7, 0x10}, {hFFDE, 0}}, {{hFFDF, 0}, {hFFDE, 0x10}, {hFFE2, 0x20}}),
                      at("to +X: ridden, state 1", kZigRight, {{hFFDF, 0}, {hFFE7, 0x08}}, {{hFFDF, 1}, {hFFE2, 0x20}}),
                      at("to -X: the attribute byte left alone", kZigLeft, {{hFFDF, 0}, {hFFE7, 0x00}, {hFFDE, 0}},
                         {{hFFDF, 0}, {hFFDE, 0}, {hFFE2, 0x20}}),
                      at("to -X: ridden", kZigLeft, {{hFFDF, 0}, {hFFE7, 0x0F}}, {{hFFDF, 1}}),
                  });
}

TEST(ZigZagPlatform, Legs)
{
    // dx is the only difference between the two platforms on the move: Y, the step counts and the
    // states are expected to be the same for both.
    struct Side {
        const char* name;
        u16 entry;
        int dx;
    } sides[] = {{"to +X", kZigRight, 1}, {"to -X", kZigLeft, -1}};
    std::vector<RigCase> cases;
    // at() is handed the c_str() of these strings, so they have to stay where they are once made.
    // Growing the vector could move them and leave earlier pointers dangling, hence the reserve:
    // two sides of nine cases need 18 names, under the 32 set aside. Raise the number if cases are
    // added beyond it.
    static std::vector<std::string> names;
    names.clear();
    names.reserve(32);
    auto name = [](const Side& s, const char* what) {
        names.push_back(std::string(s.name) + ": " + what);
        return names.back().c_str();
    };
    for (const Side& s : sides) {
        // One step across for platform and rider alike: x is 0x51 or 0x4F, the low byte of the
        // platform's X, and px is the player's full X, 0x0149 or 0x0147.
        const u16 x = (u16)(0x50 + s.dx), px = (u16)(0x0148 + s.dx);
        // hFFE9 counts the steps done in the leg, upwards from 0. One even-frame run takes it from
        // 5 to 6, lifts the platform from 0x80 to 0x7F and the player from 0x0130 to 0x012F.
        cases.push_back(at(name(s, "rising, carrying the rider"), s.entry, player(true, {{hFFDF, 1}, {hFFE9, 5}, {hFFF0, 2}}),
                           {{hFFDF, 1}, {hFFE9, 6}, {hFFD4, 0x7F}, {hFFD1, x}, {RIG_WORD | hFFC0, 0x012F},
                            {RIG_WORD | hFFC2, px}}));
        // A leg, once begun, does not depend on hFFE7: the platform moves and counts as before,
        // and only the player's coordinates are left out.
        cases.push_back(at(name(s, "the rider gone: the same path, the player stays"), s.entry,
                           player(false, {{hFFDF, 3}, {hFFE9, 5}, {hFFF0, 2}}),
                           {{hFFDF, 3}, {hFFE9, 6}, {hFFD4, 0x7F}, {hFFD1, x}, {RIG_WORD | hFFC0, 0x0130},
                            {RIG_WORD | hFFC2, 0x0148}}));
        cases.push_back(at(name(s, "odd frame: nothing"), s.entry, player(true, {{hFFDF, 1}, {hFFE9, 5}, {hFFF0, 1}}),
                           {{hFFDF, 1}, {hFFE9, 5}, {hFFD4, 0x80}, {hFFD1, 0x50}, {RIG_WORD | hFFC0, 0x0130}}));
        // The step is made before the leg changes: 0x2F becomes 0x30, the count goes back to 0 and
        // state 2 follows, yet hFFD4 already shows the last pixel of the rise.
        cases.push_back(at(name(s, "the 0x30th rising step: the falling leg"), s.entry,
                           player(true, {{hFFDF, 1}, {hFFE9, 0x2F}, {hFFF0, 0}}), {{hFFDF, 2}, {hFFE9, 0}, {hFFD4, 0x7F}}));
        // State 3 ends on the same count as state 1 but leads to state 4. hFFEC keeps its 7, which
        // shows that the flicker length is not loaded here; it was loaded when the falling leg
        // ended.
        cases.push_back(at(name(s, "the second rise's end: the flicker"), s.entry,
                           player(true, {{hFFDF, 3}, {hFFE9, 0x2F}, {hFFF0, 0}, {hFFEC, 7}}),
                           {{hFFDF, 4}, {hFFE9, 0}, {hFFEC, 7}}));
        cases.push_back(at(name(s, "falling, carrying the rider"), s.entry, player(true, {{hFFDF, 2}, {hFFE9, 5}, {hFFF0, 2}}),
                           {{hFFDF, 2}, {hFFE9, 6}, {hFFD4, 0x81}, {hFFD1, x}, {RIG_WORD | hFFC0, 0x0131},
                            {RIG_WORD | hFFC2, px}}));
        // The fall is shorter than a rise: 0x1F becomes 0x20 and the leg is over. hFFEC takes 0x40
        // already here, a whole leg before state 4 uses it, so nothing in state 3 may disturb that
        // byte.
        cases.push_back(at(name(s, "the 0x20th falling step: rising again, 0x40 runs of flicker to come"), s.entry,
                           player(true, {{hFFDF, 2}, {hFFE9, 0x1F}, {hFFF0, 0}}),
                           {{hFFDF, 3}, {hFFE9, 0}, {hFFEC, 0x40}, {hFFD4, 0x81}}));
        // In state 4 hFFEC goes down by one on every run, while hFFDE changes on even frames only,
        // here gaining bit 3 (0x10 to 0x18). The platform no longer moves.
        cases.push_back(at(name(s, "flicker on an even frame"), s.entry, {{hFFDF, 4}, {hFFEC, 9}, {hFFF0, 2}, {hFFDE, 0x10}},
                           {{hFFDF, 4}, {hFFEC, 8}, {hFFDE, 0x18}, {hFFD1, 0x50}}));
        cases.push_back(at(name(s, "the count runs on odd frames too"), s.entry, {{hFFDF, 4}, {hFFEC, 9}, {hFFF0, 1}, {hFFDE, 0x10}},
                           {{hFFEC, 8}, {hFFDE, 0x10}}));
    }
    rig_run_cases(late_cart(), cases);
}

// A whole ride from the waiting platform: 0x30 steps up, 0x20 down, 0x30 up, a pixel across each,
// on even frames only, the rider carried all the way; then 0x40 runs of flicker and the platform is
// back at its level-list place, waiting again.
TEST(ZigZagPlatform, WholeRide)
{
    struct Side {
        const char* name;
        u16 entry;
        int dx;
    } sides[] = {{"to +X", kZigRight, 1}, {"to -X", kZigLeft, -1}};
    for (const Side& s : sides) {
        SCOPED_TRACE(s.name);
        // The fatal assertions inside the callback return from that lambda only, so the context
        // still reaches rig_destroy below.
        GBContext* ctx = object_sequence(
            late_cart(),
            [&](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object(player(true, {{hFFDF, 0}, {hFFD5, 0x20}, {hFFD6, 0xAB}, {hFFD7, 0x08}})))
                    rig_set(m, v);
                // X and Y are stored high byte first: 0x0150 and 0x0180, the very place where the
                // object starts. Going back to the list entry and going back to the start would
                // therefore look alike, which is why the entry is altered before the return.
                const u8 record[5] = {0x01, 0x50, 0x00, 0x01, 0x80}; // the list entry: X, flag, Y
                for (u16 i = 0; i < 5; i++)
                    rig_poke(m, (u16)(sAB06 + i), record[i]);
            },
            [&](GBContext* m, RigMode mode) {
                int frame = 0;
                // The frame number is written before each call and then raised. The waiting run
                // sees frame 0, so the first leg opens on frame 1, an odd one. The cast wraps it
                // at 256, which leaves odd and even in step.
                auto run = [&] {
                    rig_poke(m, hFFF0, (u8)frame++);
                    object_call(m, s.entry, mode);
                };
                run();
                ASSERT_EQ(rig_peek(m, hFFDF), 1);
                // The sign is the direction in Y, negative for up; the size is the number of
                // steps.
                const int legs[3] = {-0x30, 0x20, -0x30};
                int y = 0x0180, x = 0x0150, py = 0x0130, px = 0x0148;
                for (int leg = 0; leg < 3; leg++) {
                    const int steps = legs[leg] < 0 ? -legs[leg] : legs[leg];
                    const int dy = legs[leg] < 0 ? -1 : 1;
                    // Only every second run moves the platform, so a leg of 0x30 steps takes 0x60
                    // runs. Any run too many or too few would shift the later legs and show in the
                    // positions checked after them.
                    for (int i = 0; i < 2 * steps; i++)
                        run();
                    y += dy * steps;
                    py += dy * steps;
                    x += s.dx * steps;
                    px += s.dx * steps;
                    // The expected Y after the three legs is 0x0150, 0x0170 and 0x0140. The player
                    // starts 0x50 above and 8 to the left, and has to keep exactly that distance.
                    ASSERT_EQ(object_y(m), y) << "leg " << leg;
                    ASSERT_EQ(object_x(m), x) << "leg " << leg;
                    ASSERT_EQ(rig_peek16(m, hFFC0), py) << "leg " << leg;
                    ASSERT_EQ(rig_peek16(m, hFFC2), px) << "leg " << leg;
                }
                // Up 0x30, down 0x20 and up 0x30 leave 0x40 of height, while the 0x80 steps across
                // all add up in one direction.
                EXPECT_EQ(object_y(m), 0x0180 - 0x40);
                EXPECT_EQ(object_x(m), 0x0150 + s.dx * 0x80);
                ASSERT_EQ(rig_peek(m, hFFDF), 4);
                // hFFEC was loaded with 0x40 and drops on each run, odd or even, so 0x3F runs
                // leave it at 1 and the state still at 4.
                for (int i = 0; i < 0x3F; i++)
                    run();
                EXPECT_EQ(rig_peek(m, hFFDF), 4) << "one run of flicker left";
                // sAB07 is the low byte of the entry's X, so the platform must come back at 0x0190
                // and not at the 0x0150 it set out from.
                rig_poke(m, sAB07, 0x90); // the list entry's X moved meanwhile: it is read afresh
                run();
                EXPECT_EQ(rig_peek(m, hFFDF), 0);
                EXPECT_EQ(object_x(m), 0x0190);
                EXPECT_EQ(object_y(m), 0x0180);
                EXPECT_EQ(rig_peek(m, hFFD8), 1);
                EXPECT_EQ(rig_peek(m, hFFDB), object_default_shape(0x20));
                rig_poke(m, hFFE7, 0x08); // the engine's contact flags for the next pass
                run();
                EXPECT_EQ(rig_peek(m, hFFDF), 1) << "the rider still on it: a new ride";
            });
        rig_destroy(ctx);
    }
}

// ---- the sliding platform -------------------------------------------------------------------------

constexpr u16 kSlider = 0x6683;

// The states are not passed in numerical order: 0 sets up, 4 waits, 1 animates, 2 slides, 3 pauses
// and folds back. State 3 is never left in these cases, so there is one slide and no return to
// waiting.
TEST(SlidingPlatform, AnimatesSlidesAndStays)
{
    // hFFDB climbs one per run until 0xBE, then hFFE9 counts 0x70 steps down on even frames, which
    // makes 0xE0 runs for the slide. After the pause hFFDB falls again, 0xBE to 0xBD to 0xBC, and
    // each of those falls clears hFFE2. The stop is a test for equality: at 0xBC nothing is
    // written, while 0x10 goes on to 0x0F.
    rig_run_cases(
        late_cart(),
        {
            at("set-up: waiting in state 4", kSlider, {{hFFDF, 0}}, {{hFFDF, 4}, {hFFE2, 0x20}}),
            at("set-up with a rider: waiting all the same", kSlider, player(true, {{hFFDF, 0}}), {{hFFDF, 4}, {hFFE2, 0x20}}),
            at("waiting, no rider", kSlider, player(false, {{hFFDF, 4}}), {{hFFDF, 4}}),
            at("ridden: the animation, from the next run", kSlider, player(true, {{hFFDF, 4}, {hFFDB, 0xB8}}),
               {{hFFDF, 1}, {hFFDB, 0xB8}}),
            at("the animation runs on odd frames too", kSlider, {{hFFDF, 1}, {hFFDB, 0xB8}, {hFFF0, 1}},
               {{hFFDF, 1}, {hFFDB, 0xB9}}),
            at("frame 0xBE: the slide, 0x70 steps, from the next run", kSlider, {{hFFDF, 1}, {hFFDB, 0xBD}, {hFFF0, 0}},
               {{hFFDF, 2}, {hFFDB, 0xBE}, {hFFE9, 0x70}, {hFFD1, 0x50}}),
            at("sliding, the rider carried", kSlider, player(true, {{hFFDF, 2}, {hFFE9, 0x70}, {hFFF0, 2}}),
               {{hFFDF, 2}, {hFFE9, 0x6F}, {hFFD1, 0x51}, {RIG_WORD | hFFC2, 0x0149}, {hFFD4, 0x80}}),
            at("sliding on odd frames: nothing", kSlider, player(true, {{hFFDF, 2}, {hFFE9, 0x70}, {hFFF0, 3}}),
               {{hFFE9, 0x70}, {hFFD1, 0x50}}),
            at("the slide's last step: a pause of 0x20", kSlider, player(false, {{hFFDF, 2}, {hFFE9, 1}, {hFFF0, 0}}),
               {{hFFDF, 3}, {hFFE9, 0}, {hFFEC, 0x20}, {hFFD1, 0x51}, {RIG_WORD | hFFC2, 0x0148}}),
            at("pausing", kSlider, {{hFFDF, 3}, {hFFEC, 0x20}, {hFFDB, 0xBE}, {hFFE2, 0x20}},
               {{hFFEC, 0x1F}, {hFFDB, 0xBE}, {hFFE2, 0x20}}),
            at("after the pause: the frames back, no contact", kSlider, {{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0xBE}, {hFFE2, 0x20}},
               {{hFFDF, 3}, {hFFDB, 0xBD}, {hFFE2, 0}}),
            at("stops at exactly 0xBC", kSlider, {{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0xBC}, {hFFE2, 0x20}},
               {{hFFDF, 3}, {hFFDB, 0xBC}, {hFFE2, 0x20}}),
            at("a frame below 0xBC counts down on", kSlider, {{hFFDF, 3}, {hFFEC, 0}, {hFFDB, 0x10}},
               {{hFFDB, 0x0F}, {hFFE2, 0}}),
        });
}

// ---- the walkers --------------------------------------------------------------------------------

constexpr u16 kQuickWalker = 0x6667, kCeilingPatroller = 0x66E7, kVerticalPatroller = 0x6992;

// The ceiling-following states are routines of their own: the dispatch into them is watched.
class LateWalkers : public RigTest {
protected:
    // The watches are set up afresh before each test of the fixture, though only the ceiling
    // patroller's cases look at them.
    void SetUp() override
    {
        RigTest::SetUp();
        rig_watch(0x66FF);
        rig_watch(0x6710);
    }
};

// The list is captured by value, so it outlives the call that made it. The comparison covers order
// and number as well as the addresses: reached({}) demands that neither watched routine was
// entered.
std::function<void(GBContext*)> reached(std::vector<u16> calls)
{
    return [=](GBContext* m) { EXPECT_EQ(rig_call_addrs(m), calls); };
}

TEST_F(LateWalkers, QuickEdgeWalker)
{
    // Stepping and animating are timed apart: a step on any frame, the walk cycle (hFFDB and hFFEA
    // together) only when the frame is a multiple of 4. Frame 4 advances it, frame 6 does not. The
    // set-up also runs on frame 4 yet leaves both bytes alone, so it ends before the walk cycle.
    rig_run_cases(late_cart(),
                  {
                      at("set-up: towards the player, not animated", kQuickWalker,
                         {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x40}, {hFFEA, 0}},
                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFDB, 0x40}, {hFFEA, 0}}),
                      at("walking to -X on an odd frame: a step", kQuickWalker, {{hFFDF, 1}, {hFFF0, 1}, {hFFDB, 0x40}},
                         {{hFFDF, 1}, {hFFD1, 0x4F}, {hFFDB, 0x40}}),
                      at("walking to +X on a fourth frame: a step and the walk cycle", kQuickWalker,
                         {{hFFDF, 2}, {hFFF0, 4}, {hFFDB, 0x40}, {hFFEA, 0}},
                         {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x41}, {hFFEA, 1}}),
                      at("an even frame between: the step without the walk cycle", kQuickWalker,
                         {{hFFDF, 2}, {hFFF0, 6}, {hFFDB, 0x40}, {hFFEA, 0}},
                         {{hFFDF, 2}, {hFFD1, 0x51}, {hFFDB, 0x40}, {hFFEA, 0}}),
                  });
}

TEST_F(LateWalkers, CeilingPatroller)
{
    // Here the set-up on frame 4 does animate, 0x40 to 0x41, but enters neither step routine. The
    // direction comes from the player's X in sAF30: 0x0100 lies below the object's 0x0150, which
    // gives state 1 and a cleared hFFDD.
    rig_run_cases(late_cart(),
                  {
                      at("set-up, animated already", kCeilingPatroller, {{hFFDF, 0}, {hFFF0, 4}, {hFFDB, 0x40}},
                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFDB, 0x41}}, reached({})),
                      at("set-up off the fourth frame: no animation", kCeilingPatroller,
                         {{hFFDF, 0}, {hFFF0, 5}, {hFFDB, 0x40}, {RIG_WORD | sAF30, 0x0100}},
                         {{hFFDF, 1}, {hFFDD, 0}, {hFFDB, 0x40}}),
                      at("state 1: the ceiling-following step to -X", kCeilingPatroller, {{hFFDF, 1}, {hFFF0, 1}}, {},
                         reached({0x66FF})),
                      at("state 2: to +X, on any frame", kCeilingPatroller, {{hFFDF, 2}, {hFFF0, 2}, {hFFDB, 0x41}},
                         {{hFFDB, 0x41}}, reached({0x6710})),
                  });
}

TEST_F(LateWalkers, VerticalPatroller)
{
    // hFFE8 holds the steps left and hFFE9 the leg's length, which stays put and refills hFFE8 at
    // each turn. The case with 0x22 proves the refill is read from hFFE9, since a fixed 0x40 would
    // fail it. The last step is still made in the old direction: 0x81 when going down, 0x7F when
    // going up.
    rig_run_cases(late_cart(),
                  {
                      at("set-up, animated already, first leg down", kVerticalPatroller,
                         {{hFFDF, 0}, {hFFF0, 2}, {hFFDB, 0x40}},
                         {{hFFDF, 1}, {hFFE2, 0x48}, {hFFE8, 0x40}, {hFFE9, 0x40}, {hFFDB, 0x41}, {hFFD4, 0x80}}),
                      at("down on an even frame", kVerticalPatroller, {{hFFDF, 1}, {hFFE8, 0x40}, {hFFF0, 2}, {hFFDB, 0x41}},
                         {{hFFDF, 1}, {hFFE8, 0x3F}, {hFFD4, 0x81}, {hFFDB, 0x40}}),
                      at("odd frame: nothing", kVerticalPatroller, {{hFFDF, 1}, {hFFE8, 0x40}, {hFFF0, 1}, {hFFDB, 0x41}},
                         {{hFFDF, 1}, {hFFE8, 0x40}, {hFFD4, 0x80}, {hFFDB, 0x41}}),
                      at("up", kVerticalPatroller, {{hFFDF, 2}, {hFFE8, 0x40}, {hFFF0, 0}}, {{hFFDF, 2}, {hFFD4, 0x7F}}),
                      at("the leg's last step: the other way, the leg's length again", kVerticalPatroller,
                         {{hFFDF, 1}, {hFFE8, 1}, {hFFE9, 0x40}, {hFFF0, 0}}, {{hFFDF, 2}, {hFFE8, 0x40}, {hFFD4, 0x81}}),
                      at("up's last step", kVerticalPatroller, {{hFFDF, 2}, {hFFE8, 1}, {hFFE9, 0x22}, {hFFF0, 0}},
                         {{hFFDF, 1}, {hFFE8, 0x22}, {hFFD4, 0x7F}}),
                  });
}

// 0x40 down and 0x40 up, a pixel every second run: back where it was set up.
TEST(VerticalPatroller, GoesDownAndBack)
{
    GBContext* ctx = object_sequence(
        late_cart(),
        [](GBContext* m) {
            for (const RigVal& v : kind_object({{hFFDF, 0}}))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            int frame = 0;
            int lowest = 0;
            // The set-up run moves nothing, so it is kept out of the loop and the 0x100 runs that
            // follow are all patrol.
            object_call(m, kVerticalPatroller, mode);
            for (int i = 0; i < 0x100; i++) {
                rig_poke(m, hFFF0, (u8)frame++);
                object_call(m, kVerticalPatroller, mode);
                // Y grows downwards, so the lowest point is the largest Y seen.
                if (object_y(m) > lowest)
                    lowest = object_y(m);
                // Frames 0 to 0x7F hold 0x40 even ones, the last being 0x7E, so the turn has been
                // made by the time this run ends.
                if (i == 0x7F) {
                    EXPECT_EQ(rig_peek(m, hFFDF), 2) << "after 0x40 steps down";
                }
            }
            // The final position alone would also fit a platform that went too far both ways, or
            // one that never moved; the turning point at 0x0180 + 0x40 rules these out.
            EXPECT_EQ(lowest, 0x01C0);
            EXPECT_EQ(object_y(m), 0x0180);
            EXPECT_EQ(rig_peek(m, hFFDF), 1);
        });
    rig_destroy(ctx);
}

} // namespace
