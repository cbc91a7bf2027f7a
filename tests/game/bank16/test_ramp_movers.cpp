// The movers on the speed curves: the hopping spawner, the leaping faller, the bouncing flyer and
// the two swingers. The curves' steps come from the profile the tests place (object_rig.h).
#include "tests/game/bank16/last_kinds.h"

namespace {

// The profile's index of each curve's first step.
constexpr int kRise = 0, kFallHop = 0x74A4 - kProfileAt, kLeapUp = 0x74A7 - kProfileAt,
              kBounceUp = 0x749E - kProfileAt, kSwingSlow = 0x74A1 - kProfileAt;

// The curve tests need to say whether there is ground at all, so the flag picks row 8 or 0xFF,
// which stands for no ground. A case that tests a long fall passes false; otherwise it would land
// at Y 0x80 on its first run.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect, bool ground = true,
           std::function<void(GBContext*)> check = nullptr)
{
    // The lambda copies ground because it is called after this function has returned, when a
    // reference to the parameter would be dangling.
    return RigCase{name, entry, kind_object(set), expect, 0,
                   [=](GBContext* m) { object_flat_terrain(m, ground ? 8 : 0xFF); }, check};
}

// Checks all 0x20 bytes of the object's working record one by one, since an expectation list would
// have to name each. It is passed as the check of the case in which the landed faller is removed.
void record_cleared(GBContext* m)
{
    for (u16 a = hFFD0; a <= hFFEF; a++)
        EXPECT_EQ(rig_peek(m, a), 0) << std::hex << a;
}

// ---- the hopping spawner --------------------------------------------------------------------------

constexpr u16 kSpawner = 0x6FD7;

// For this kind hFFE8 is 1 while rising and 0 while falling, the reverse of the faller and the
// bouncer below. hFFE9 counts the hops left and drops at the end of a fall. The direction turns at
// the top of a hop and not at the bottom. After the second fall the state becomes 3, so the
// direction, which is kept in the state, is first saved in hFFEF for the hopping to resume with.
TEST(HoppingSpawner, Hops)
{
    // Step 3 lies inside both curves, so the counter goes to 4 without a turn. A hop half has 15
    // steps, which is why the cases for the top and the bottom start from 0x0E.
    const u8 up3 = kProfile[kRise + 3], down3 = kProfile[kFallHop + 3];
    rig_run_cases(
        last_cart(),
        {
            at("set-up: towards the player, rising, two hops", kSpawner, {{hFFDF, 0}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFE8, 1}, {hFFE9, 2}}),
            at("set-up towards a player at -X", kSpawner, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}},
               {{hFFDF, 1}, {hFFDD, 0}}),
            at("odd runs: the drift alone", kSpawner, {{hFFDF, 1}, {hFFF0, 1}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFE0, 3}}),
            at("even runs: rising on the speeding-up curve", kSpawner, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 - up3)}, {hFFE0, 4}}),
            at("falling on the slowing curve", kSpawner, {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFD1, 0x4F}, {hFFD4, (u16)(0x80 + down3)}, {hFFE0, 4}}),
            at("the top of a hop: turned round", kSpawner,
               {{hFFDF, 1}, {hFFDD, 0}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 0x0E}, {hFFE9, 2}},
               {{hFFD4, (u16)(0x80 - kProfile[0x0E])}, {hFFE0, 0}, {hFFE8, 0}, {hFFDF, 2}, {hFFDD, 0x20}, {hFFE9, 2}}),
            at("the end of the first fall: rising again the same way", kSpawner,
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 0x0E}, {hFFE9, 2}},
               {{hFFD4, (u16)(0x80 + kProfile[kFallHop + 0x0E])}, {hFFE0, 0}, {hFFE8, 1}, {hFFE9, 1}, {hFFDF, 2},
                {hFFDD, 0x20}}),
            at("the end of the second: stops, the direction kept", kSpawner,
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 0x0E}, {hFFE9, 1}},
               {{hFFE9, 0}, {hFFE8, 1}, {hFFEF, 2}, {hFFDF, 3}, {hFFDD, 0x20}}),
            at("the end of the second going to -X: that way kept", kSpawner,
               {{hFFDF, 1}, {hFFDD, 0}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 0x0E}, {hFFE9, 1}},
               {{hFFE9, 0}, {hFFE8, 1}, {hFFEF, 1}, {hFFDF, 3}, {hFFDD, 0}}),
        });
}

// The object table's slots (0xAD00 + 0x20 n, status at +8): `used` of the 16 taken.
RigSetup slots(int used)
{
    // The count is copied into the lambda, which runs later when the case is set up.
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        // Every slot gets a status, the free ones as well, so that the first free slot is known
        // for certain. With three taken, slots 0 to 2 are in use and the child must go to 0xAD00 +
        // 0x60 = 0xAD60.
        for (int n = 0; n < 16; n++)
            rig_poke(m, (u16)(sAD08 + 0x20 * n), n < used ? 2 : 0);
    };
}

// State 3 plays the frames up to 0x6F. The next step would be 0x70, and at that point the child is
// released, the spawner's frame goes back to 0x6C and state 4 waits 8 runs. The run that ends the
// wait restores the direction from hFFEF and two hops in hFFE9, but does not move yet.
TEST(HoppingSpawner, Releases)
{
    // Built without at() because it needs a filled object table. The child's bytes are read from
    // slot 3: status at 0xAD68, kind at 0xAD65, frame at 0xAD6B, and a position of X 0x0150, Y
    // 0x0180, the same as the spawner's. sAF40 goes from 3 to 4 with the new object.
    RigCase release{"the last frame: a child of kind 0x59 with frame 0x70 in the first free slot",
                    kSpawner,
                    kind_object({{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x6F}, {sAF40, 3}}),
                    {{hFFDB, 0x6C}, {hFFDF, 4}, {hFFEC, 8}, {sAF36, 0}, {sAF37, 0}, {sAF40, 4}, {0xAD68, 1},
                     {0xAD65, 0x59}, {0xAD6B, 0x70}, {0xAD60, 0x01}, {0xAD61, 0x50}, {0xAD63, 0x01}, {0xAD64, 0x80}},
                    0,
                    slots(3)};
    // With no room, sAF40 must stay at 3, as counting a child that does not exist would leave the
    // count too high. The spawner still goes on to state 4, so it does not hang on its last frame.
    RigCase full{"every slot taken: no child, the frame reset all the same",
                 kSpawner,
                 kind_object({{hFFDF, 3}, {hFFF0, 4}, {hFFDB, 0x6F}, {sAF40, 3}}),
                 {{hFFDB, 0x6C}, {hFFDF, 4}, {hFFEC, 8}, {sAF36, 0}, {sAF40, 3}},
                 0,
                 slots(16)};
    rig_run_cases(last_cart(),
                  {
                      at("animating: only every 4th run", kSpawner, {{hFFDF, 3}, {hFFF0, 6}, {hFFDB, 0x6E}},
                         {{hFFDB, 0x6E}, {hFFDF, 3}}),
                      at("a frame", kSpawner, {{hFFDF, 3}, {hFFF0, 8}, {hFFDB, 0x6E}}, {{hFFDB, 0x6F}, {hFFDF, 3}}),
                      release,
                      full,
                      at("waiting", kSpawner, {{hFFDF, 4}, {hFFEC, 8}, {hFFEF, 1}}, {{hFFDF, 4}, {hFFEC, 7}}),
                      at("then hopping on as before, two more hops", kSpawner,
                         {{hFFDF, 4}, {hFFEC, 1}, {hFFEF, 1}, {hFFE9, 0}, {hFFDD, 0}},
                         {{hFFDF, 1}, {hFFEC, 0}, {hFFE9, 2}, {hFFDD, 0}, {hFFD1, 0x50}}),
                      at("or on to +X, if that was its way", kSpawner,
                         {{hFFDF, 4}, {hFFEC, 1}, {hFFEF, 2}, {hFFE9, 0}, {hFFDD, 0x20}},
                         {{hFFDF, 2}, {hFFEC, 0}, {hFFE9, 2}, {hFFDD, 0x20}, {hFFD1, 0x50}}),
                  });
}

// The release animation steps on runs 4 and 8 of every eight, and on no other.
TEST(HoppingSpawner, ReleaseAnimationRate)
{
    std::vector<RigCase> cases;
    // A RigCase holds a bare pointer to its name, so the strings must outlive the loop that builds
    // them. Being static, the vector is cleared first so that a repeated run of the test starts
    // empty.
    static std::vector<std::string> names;
    names.clear();
    // Room for all eight names is taken beforehand. If the vector grew later, it would move its
    // strings, and the pointers from c_str() already stored in earlier cases could be left
    // dangling.
    names.reserve(8);
    for (u8 run = 1; run <= 8; run++) {
        const bool steps = run % 4 == 0;
        names.push_back("run " + std::to_string(run) + (steps ? ": a frame" : ": none"));
        // X and Y are expected unchanged on every run, so the spawner stands still during the
        // animation whatever the frame count is.
        cases.push_back(at(names.back().c_str(), kSpawner, {{hFFDF, 3}, {hFFF0, run}, {hFFDB, 0x6E}},
                           {{hFFDB, (u16)(steps ? 0x6F : 0x6E)}, {hFFDF, 3}, {hFFD1, 0x50}, {hFFD4, 0x80}}));
    }
    rig_run_cases(last_cart(), cases);
}

// From the set-up: two hops, each a rise of 15 even runs that turns it round at the top and a fall
// of 15, drifting a pixel on every run and moving up or down on even runs only; then the stop,
// with the way it was going kept.
TEST(HoppingSpawner, TwoHopsThenTheStop)
{
    GBContext* ctx = object_sequence(
        last_cart(),
        [](GBContext* m) {
            object_flat_terrain(m, 8);
            for (const RigVal& v : kind_object({{hFFDF, 0}}))
                rig_set(m, v);
        },
        [](GBContext* m, RigMode mode) {
            // This first call is the set-up. It leaves the spawner in state 2 with the rising flag
            // at 1, which is what the first phase(1) below relies on.
            object_call(m, kSpawner, mode);
            // The expected heights are summed from the profile the tests place, so they follow it
            // if it changes. Rise and fall are summed apart because they read different parts of
            // it and need not cancel out.
            int rise = 0, fall = 0;
            for (int i = 0; i < 15; i++) {
                rise += kProfile[kRise + i];
                fall += kProfile[kFallHop + i];
            }
            // The count runs on through all four phases. The first takes frames 2 to 30, 15 of
            // them even, and each later one starts on an odd frame and takes 30 runs, so the last
            // ends on 120 and the byte never wraps.
            u8 frame = 2;
            // Runs while the rising flag stays `rising`; the even runs taken.
            auto phase = [&](u8 rising) {
                int even = 0;
                // The guard stops the loop after 100 runs in case the flag never changes. A phase
                // needs 30 at most, so a correct run does not reach it, and a stuck one fails on
                // the count of even runs.
                for (int guard = 0; rig_peek(m, hFFE8) == rising && guard < 100; guard++) {
                    const u16 x = object_x(m), y = object_y(m);
                    // The state is read before the call because the run that reaches the top still
                    // drifts the old way and turns afterwards. Reading it after the call would
                    // expect the wrong side for that run.
                    const u8 state = rig_peek(m, hFFDF);
                    rig_poke(m, hFFF0, frame);
                    object_call(m, kSpawner, mode);
                    EXPECT_EQ(object_x(m), (u16)(state == 1 ? x - 1 : x + 1)) << "frame " << (int)frame;
                    if (frame & 1)
                        EXPECT_EQ(object_y(m), y) << "frame " << (int)frame;
                    else
                        even++;
                    frame++;
                }
                return even;
            };
            // The first hop starts to +X, towards the player, and turns to -X at its top. The
            // second therefore starts in state 1 and turns back to state 2.
            const u8 ways[2] = {2, 1};
            for (int hop = 0; hop < 2; hop++) {
                const u16 y0 = object_y(m);
                const u8 way = ways[hop];
                EXPECT_EQ(rig_peek(m, hFFDF), way) << "hop " << hop;
                EXPECT_EQ(phase(1), 15) << "hop " << hop;
                // The directions are 1 and 2, so 3 - way gives the other one.
                EXPECT_EQ(rig_peek(m, hFFDF), 3 - way) << "turned at the top";
                EXPECT_EQ(rig_peek(m, hFFDD), way == 2 ? 0x00 : 0x20);
                EXPECT_EQ(object_y(m), (u16)(y0 - rise)) << "hop " << hop;
                // The fall ends when the rising flag returns to 1. That happens on the second fall
                // too, although the spawner then stops, so the same loop condition serves both
                // hops.
                EXPECT_EQ(phase(0), 15) << "hop " << hop;
                EXPECT_EQ(object_y(m), (u16)(y0 - rise + fall));
            }
            EXPECT_EQ(rig_peek(m, hFFDF), 3);
            // The second hop turned from 1 to 2 at its top, so 2 is the direction saved for later.
            EXPECT_EQ(rig_peek(m, hFFEF), 2);
            EXPECT_EQ(rig_peek(m, hFFE9), 0);
        });
    rig_destroy(ctx);
}

// ---- the leaping faller ---------------------------------------------------------------------------

constexpr u16 kFaller = 0x706D;

TEST(LeapingFaller, LeapsFallsLands)
{
    // hFFD6 and hFFD7 together give the address of the object's list entry, 0xAB08, which holds
    // 0x02 here. The entry and sA28D have values other than 0, so a removal that cleared either of
    // them would be noticed.
    const std::vector<RigVal> listed = {{hFFD6, 0xAB}, {hFFD7, 0x08}, {hFFD8, 2},
                                        {0xAB08, 0x02}, {sAF41, 5}, {sA28D, 0x41}};
    std::vector<RigVal> gone = listed;
    // The wait has one run left, so the single call of this case brings hFFEC to 0 and removes the
    // object.
    gone.insert(gone.end(), {{hFFDF, 3}, {hFFEC, 1}});
    // Here hFFE8 at 0 means leaping and at 1 falling. A leap has 12 steps and looks for no ground,
    // so it can start from Y 0x80 with ground there. The fall's counter stops at 0x15, keeping the
    // last speed. In the landing run the pixel across is still made, 0x50 to 0x4F, but no step of
    // the curve is, so Y stays 0x80 and hFFE0 stays 5.
    rig_run_cases(
        last_cart(),
        {
            at("set-up: 0x10 up out of its place, towards the player", kFaller, {{hFFDF, 0}},
               {{hFFD4, 0x70}, {hFFD3, 0x01}, {hFFE2, 0x48}, {hFFDF, 2}, {hFFDD, 0x20}}),
            at("set-up with the player at -X", kFaller, {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}}, {{hFFDF, 1}}),
            at("leaping: up on the slowing curve, a pixel across; no ground test", kFaller,
               {{hFFDF, 1}, {hFFE8, 0}, {hFFE0, 2}},
               {{hFFD1, 0x4F}, {hFFD4, (u16)(0x80 - kProfile[kLeapUp + 2])}, {hFFE0, 3}, {hFFDF, 1}}),
            at("the leap's top: falling from the next run", kFaller, {{hFFDF, 2}, {hFFE8, 0}, {hFFE0, 0x0B}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 - kProfile[kLeapUp + 0x0B])}, {hFFE0, 0}, {hFFE8, 1}, {hFFDF, 2}}),
            at("falling, faster", kFaller, {{hFFDF, 2}, {hFFE8, 1}, {hFFE0, 5}},
               {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 + kProfile[5])}, {hFFE0, 6}, {hFFDF, 2}}, false),
            at("falling at the curve's last step", kFaller, {{hFFDF, 2}, {hFFE8, 1}, {hFFE0, 0x15}},
               {{hFFD4, (u16)(0x80 + kProfile[0x15])}, {hFFE0, 0x15}}, false),
            at("on the ground: landed, not moved down", kFaller, {{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 5}, {hFFDB, 0x40}},
               {{hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFDB, 0x71}, {hFFDF, 3}, {hFFEC, 0x10}, {hFFE0, 5}}),
            at("landed: waiting", kFaller, {{hFFDF, 3}, {hFFEC, 0x10}}, {{hFFDF, 3}, {hFFEC, 0x0F}, {hFFD4, 0x80}}),
            at("then gone, its list entry left as it was and no defeat counted", kFaller, gone,
               {{sAF3E, 2}, {sAF26, 0}, {0xAB08, 0x02}, {sAF41, 4}, {sA28D, 0x41}}, true, record_cleared),
        });
}

// Ground under the column it drifts into (X 0x14F), none under the one it leaves (X 0x150): the
// ground is looked for after this run's pixel across, so to -X it lands and to +X it falls on.
TEST(LeapingFaller, GroundWhereItHasDrifted)
{
    // A column is 16 pixels wide: X 0x14F falls in column 4 and 0x150 in column 5. Only column 4
    // gets ground, so one pixel of drift decides the outcome. Had the test used the X from before
    // the drift, both cases would fall on.
    RigSetup edge = [](GBContext* m) {
        u8 rows[16];
        for (u8& r : rows)
            r = 0xFF;
        rows[4] = 8;
        object_terrain(m, rows);
    };
    rig_run_cases(last_cart(),
                  {
                      RigCase{"to -X: onto the ground", kFaller, kind_object({{hFFDF, 1}, {hFFE8, 1}, {hFFE0, 5}}),
                              {{hFFD1, 0x4F}, {hFFD4, 0x80}, {hFFDF, 3}, {hFFEC, 0x10}, {hFFDB, 0x71}}, 0, edge},
                      RigCase{"to +X: off it, falling on", kFaller, kind_object({{hFFDF, 2}, {hFFE8, 1}, {hFFE0, 5}}),
                              {{hFFD1, 0x51}, {hFFD4, (u16)(0x80 + kProfile[5])}, {hFFDF, 2}, {hFFE0, 6}}, 0, edge},
                  });
}

// ---- the bouncing flyer ---------------------------------------------------------------------------

constexpr u16 kBouncer = 0x7177;

// Both halves have 21 steps, the last being 0x14, and each adds one pixel to the curve's step.
// Unlike the spawner, the bouncer keeps its direction at the top and at the bottom; only hFFE8
// changes, from 0 for rising to 1 for falling and back. The moves follow even counts and the frame
// follows every fourth, so run 6 moves without a flap.
TEST(BouncingFlyer, Bounces)
{
    rig_run_cases(
        last_cart(),
        {
            at("set-up: towards the player", kBouncer, {{hFFDF, 0}, {hFFF0, 1}},
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}, {hFFDE, 0x10}}),
            at("set-up on an even run: no move yet", kBouncer, {{hFFDF, 0}, {hFFF0, 2}, {hFFE0, 3}},
               {{hFFDF, 2}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 3}}),
            at("odd runs: nothing", kBouncer, {{hFFDF, 1}, {hFFF0, 1}, {hFFE0, 3}, {hFFDB, 0x20}},
               {{hFFD1, 0x50}, {hFFD4, 0x80}, {hFFE0, 3}, {hFFDB, 0x20}}),
            at("rising: two across, the slowing step and one more up", kBouncer,
               {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 3}},
               {{hFFD1, 0x4E}, {hFFD4, (u16)(0x80 - kProfile[kBounceUp + 3] - 1)}, {hFFE0, 4}}),
            at("falling: the speeding-up step and one more", kBouncer, {{hFFDF, 2}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 3}},
               {{hFFD1, 0x52}, {hFFD4, (u16)(0x80 + kProfile[3] + 1)}, {hFFE0, 4}}),
            at("the top: falling next, the way kept", kBouncer,
               {{hFFDF, 2}, {hFFDD, 0x20}, {hFFF0, 2}, {hFFE8, 0}, {hFFE0, 0x14}},
               {{hFFD4, (u16)(0x80 - kProfile[kBounceUp + 0x14] - 1)},
                {hFFE0, 0},
                {hFFE8, 1},
                {hFFDF, 2},
                {hFFDD, 0x20}}),
            at("the bottom: rising at once", kBouncer, {{hFFDF, 1}, {hFFF0, 2}, {hFFE8, 1}, {hFFE0, 0x14}},
               {{hFFD4, (u16)(0x80 + kProfile[0x14] + 1)}, {hFFE0, 0}, {hFFE8, 0}, {hFFDF, 1}}),
            at("flapping every 4th run", kBouncer, {{hFFDF, 1}, {hFFF0, 4}, {hFFDB, 0x20}, {hFFE0, 0}},
               {{hFFDB, 0x21}, {hFFD1, 0x4E}}),
            at("not flapping on the even runs between", kBouncer,
               {{hFFDF, 1}, {hFFF0, 6}, {hFFDB, 0x21}, {hFFE0, 0}},
               {{hFFDB, 0x21}, {hFFD1, 0x4E}}),
            at("flapping back", kBouncer, {{hFFDF, 2}, {hFFF0, 8}, {hFFDB, 0x21}, {hFFE0, 0}},
               {{hFFDB, 0x20}, {hFFD1, 0x52}}),
        });
}

// Each way over runs 1-8: across and along the curve on even runs only, a flap on every fourth.
TEST(BouncingFlyer, RunRates)
{
    std::vector<RigCase> cases;
    // Static and reserved for the same reason as in the release test: the cases keep pointers into
    // these strings. Two states times eight runs make the 16.
    static std::vector<std::string> names;
    names.clear();
    names.reserve(16);
    for (u8 state = 1; state <= 2; state++)
        for (u8 run = 1; run <= 8; run++) {
            const bool moves = run % 2 == 0, flaps = run % 4 == 0;
            // State 1 is paired with rising and state 2 with falling, so two passes cover both
            // directions and both curves. The expected position is 0x80 or 0x50 plus these signed
            // amounts, cast back to u16 for the list.
            const int dx = state == 1 ? -2 : 2, dy = state == 1 ? -(kProfile[kBounceUp + 3] + 1) : kProfile[3] + 1;
            names.push_back((state == 1 ? "to -X rising, run " : "to +X falling, run ") + std::to_string(run));
            // state - 1 gives the matching hFFE8, 0 for rising and 1 for falling. On odd runs
            // hFFE0 must stay 3, which shows that the curve does not advance unseen while the
            // flyer stands still.
            cases.push_back(at(names.back().c_str(), kBouncer,
                               {{hFFDF, state}, {hFFF0, run}, {hFFE8, (u16)(state - 1)}, {hFFE0, 3}, {hFFDB, 0x20}},
                               {{hFFD1, (u16)(0x50 + (moves ? dx : 0))},
                                {hFFD4, (u16)(0x80 + (moves ? dy : 0))},
                                {hFFE0, (u16)(moves ? 4 : 3)},
                                {hFFDB, (u16)(flaps ? 0x21 : 0x20)},
                                {hFFDF, state}}));
        }
    rig_run_cases(last_cart(), cases);
}

// ---- the swingers ---------------------------------------------------------------------------------

constexpr u16 kVertical = 0x7241, kHorizontal = 0x728C;

// Both kinds follow one pattern on different axes, so a table with the axis, the entry and the
// sign lets the same four checks run for each way. State 1 lowers the coordinate and state 2
// raises it.
TEST(Swingers, Steps)
{
    struct Way {
        const char* name;
        u16 entry;
        u8 state;
        u16 field; // the low byte moved
        int sign;
    } ways[] = {{"up", kVertical, 1, hFFD4, -1},
                {"down", kVertical, 2, hFFD4, 1},
                {"-X", kHorizontal, 1, hFFD1, -1},
                {"+X", kHorizontal, 2, hFFD1, 1}};
    std::vector<RigCase> cases = {
        at("vertical set-up", kVertical, {{hFFDF, 0}}, {{hFFDF, 1}, {hFFE2, 0x48}, {hFFE8, 0}}),
        at("horizontal set-up", kHorizontal, {{hFFDF, 0}}, {{hFFDF, 1}, {hFFE2, 0x48}}),
    };
    static std::vector<std::string> names;
    names.clear();
    // Four ways with four cases each. The name lambda returns a pointer into this vector, so it
    // must not grow beyond what is reserved here.
    names.reserve(16);
    auto name = [](const Way& w, const char* what) {
        names.push_back(std::string(w.name) + ": " + what);
        return names.back().c_str();
    };
    for (const Way& w : ways) {
        // The low byte the moved coordinate starts from: Y is 0x0180 and X is 0x0150.
        const u16 at0 = w.field == hFFD4 ? 0x80 : 0x50;
        const u8 other = (u8)(3 - w.state);
        cases.push_back(at(name(w, "slowing"), w.entry, {{hFFDF, w.state}, {hFFE8, 0}, {hFFE0, 3}},
                           {{w.field, (u16)(at0 + w.sign * kProfile[kSwingSlow + 3])}, {hFFE0, 4}, {hFFDF, w.state}}));
        cases.push_back(at(name(w, "speeding up"), w.entry, {{hFFDF, w.state}, {hFFE8, 1}, {hFFE0, 3}},
                           {{w.field, (u16)(at0 + w.sign * kProfile[3])}, {hFFE0, 4}}));
        // A phase has 0x12 steps, so 0x11 is the last. The step is still made the old way; then
        // the state flips and hFFE8 becomes 1, so the next leg speeds up from rest.
        cases.push_back(at(name(w, "stopped: the other way, speeding up, the sprite as it was"), w.entry,
                           {{hFFDF, w.state}, {hFFE8, 0}, {hFFE0, 0x11}, {hFFDD, 0x20}},
                           {{w.field, (u16)(at0 + w.sign * kProfile[kSwingSlow + 0x11])},
                            {hFFE0, 0},
                            {hFFE8, 1},
                            {hFFDF, other},
                            {hFFDD, 0x20}}));
        // The other phase change keeps the state, since at full speed the swinger passes on
        // through and starts slowing. Only the end of a slowing phase turns it.
        cases.push_back(at(name(w, "at full speed: slowing on the same way"), w.entry,
                           {{hFFDF, w.state}, {hFFE8, 1}, {hFFE0, 0x11}, {hFFDD, 0}},
                           {{w.field, (u16)(at0 + w.sign * kProfile[0x11])}, {hFFE0, 0}, {hFFE8, 0}, {hFFDF, w.state},
                            {hFFDD, 0}}));
    }
    rig_run_cases(last_cart(), cases);
}

// A fresh swinger: a first leg of 0x12 runs slowing to the top (or -X end), then legs of 0x24 runs
// between that end and the other, which lies as far beyond the start as the speeding-up phase.
TEST(Swingers, Swing)
{
    // The total distance of each phase. The two curves need not cover the same distance, so the
    // ends of the swing can lie at different distances from the start.
    int slow = 0, fast = 0;
    for (int i = 0; i < 0x12; i++) {
        slow += kProfile[kSwingSlow + i];
        fast += kProfile[kRise + i];
    }
    for (u16 kind : {kVertical, kHorizontal}) {
        GBContext* ctx = object_sequence(
            last_cart(),
            [](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFDF, 0}, {hFFDD, 0x20}}))
                    rig_set(m, v);
            },
            [&](GBContext* m, RigMode mode) {
                object_call(m, kind, mode);
                auto pos = [&] { return kind == kVertical ? object_y(m) : object_x(m); };
                // Taken after the set-up call, so the distances below count from the place where
                // the first leg begins.
                const u16 p0 = pos();
                const u16 still = kind == kVertical ? object_x(m) : object_y(m);
                // The set-up starts with the slowing phase, so the first leg is one phase of 0x12
                // runs. Later legs speed up for 0x12 and slow down for 0x12, which makes 0x24.
                const int legs[3] = {0x12, 0x24, 0x24};
                // Leg 0 ends at p0 - slow. Leg 1 adds fast and then slow, giving p0 + fast. Leg 2
                // takes both off again and comes back to p0 - slow, so the swing repeats without
                // drifting.
                const u16 ends[3] = {(u16)(p0 - slow), (u16)(p0 + fast), (u16)(p0 - slow)};
                // The turn belongs to the run that makes a leg's last step, so the state read here
                // is already that of the next leg.
                const u8 states[3] = {2, 1, 2};
                for (int leg = 0; leg < 3; leg++) {
                    for (int r = 0; r < legs[leg]; r++)
                        object_call(m, kind, mode);
                    EXPECT_EQ(pos(), ends[leg]) << "leg " << leg;
                    EXPECT_EQ(rig_peek(m, hFFDF), states[leg]) << "leg " << leg;
                }
                // The other axis must not have moved during the 90 runs, and the sprite attribute
                // must have kept its 0x20 through all three turns.
                EXPECT_EQ(kind == kVertical ? object_x(m) : object_y(m), still);
                EXPECT_EQ(rig_peek(m, hFFDD), 0x20);
            });
        rig_destroy(ctx);
    }
}

} // namespace
