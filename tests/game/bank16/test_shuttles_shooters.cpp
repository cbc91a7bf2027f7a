// The pausing shuttles, the diagonal shooter and its shot, and the figure-eight flyer.
#include "tests/game/bank16/middle_kinds.h"

namespace {

// Builds one case on the object that kind_object makes, so a case lists only the values that
// matter to it. The expectations below count from that object's place, X 0x0150 and Y 0x0180: an
// hFFD1 of 0x4C means four pixels to -X, an hFFD4 of 0x7C four pixels up.
RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
           std::function<void(GBContext*)> check = nullptr)
{
    return RigCase{name, entry, kind_object(set), expect, 0, [](GBContext* m) { object_flat_terrain(m, 8); }, check};
}

// ---- the pausing shuttles -------------------------------------------------------------------------

constexpr u16 kVertical = 0x55FE, kHorizontal = 0x566C;

// The set-up run already makes the small shift off the start position. The horizontal kind begins
// with 0x30, half of the 0x60 it reloads later, so its start lies in the middle of its path; the
// vertical kind begins with its full 0x40. In the last case the player's X 0x0100 is below the
// object's 0x0150, which turns the first state from 2 to 1.
TEST(PausingShuttles, SetUps)
{
    rig_run_cases(middle_cart(),
                  {
                      at("vertical: four to -X, 0x40 down after a pause of 0x20; the attributes left", kVertical,
                         {{hFFDF, 0}, {hFFDE, 0}},
                         {{hFFDF, 1}, {hFFE2, 0x48}, {hFFD1, 0x4C}, {hFFE8, 0x40}, {hFFEC, 0x20}, {hFFDE, 0}}),
                      at("horizontal: four up, 0x30 towards the player, no pause", kHorizontal,
                         {{hFFDF, 0}, {hFFEC, 0}},
                         {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFD4, 0x7C}, {hFFE9, 0x30}, {hFFDE, 0x10},
                          {hFFEC, 0}}),
                      at("horizontal with the player to -X: state 1", kHorizontal,
                         {{hFFDF, 0}, {RIG_WORD | sAF30, 0x0100}}, {{hFFDF, 1}, {hFFDD, 0}}),
                  });
}

// Both kinds run the same state machine and differ in axis, step, leg and pause, so the cases are
// written once and built for each row of kinds. States 1 and 2 are the two directions of travel,
// and hFFEC holds the movement back while it counts down.
TEST(PausingShuttles, LegsAndPauses)
{
    struct Kind {
        const char* name;
        u16 entry;
        u16 distance; // the leg's field
        // Pixels moved per run, the distance reloaded at a leg's end, and the count put into hFFEC
        // at the same moment.
        u8 step, leg, pause;
    };
    // A full leg takes leg / step moving runs: 0x40 / 2 = 32 for the vertical kind and 0x60 / 1 =
    // 96 for the horizontal one.
    const Kind kinds[] = {{"vertical", kVertical, hFFE8, 2, 0x40, 0x20}, {"horizontal", kHorizontal, hFFE9, 1, 0x60, 0x10}};
    std::vector<RigCase> cases;
    // The helper at takes a bare const char*, so the composed names need an owner that outlives
    // the call making them.
    static std::vector<std::string> names;
    // The vector is static and would otherwise still hold the names of an earlier run of this
    // test.
    names.clear();
    auto name = [](const Kind& k, const char* what) {
        names.push_back(std::string(k.name) + ": " + what);
        return names.back().c_str();
    };
    // Must stay ahead of the first push_back: a growing vector moves its strings, and pointers
    // already handed out by c_str could dangle. The loop adds 9 names for each of 2 kinds, 18 in
    // all, so 32 suffices; raise it if the cases outgrow it.
    names.reserve(32);
    for (const Kind& k : kinds) {
        const bool v = k.entry == kVertical;
        // The place after one step from the default position. State 1 is down for the vertical
        // kind (Y 0x80 + 2 = 0x82) and -X for the horizontal one (X 0x50 - 1 = 0x4F); state 2
        // reverses both.
        auto pos = [&](int state) -> RigVal {
            const int sign = v ? (state == 1 ? 1 : -1) : (state == 1 ? -1 : 1);
            return v ? RigVal{hFFD4, (u16)(0x80 + sign * k.step)} : RigVal{hFFD1, (u16)(0x50 + sign * k.step)};
        };
        cases.push_back(at(name(k, "state 1 moves"), k.entry, {{hFFDF, 1}, {k.distance, 0x10}},
                           {{hFFDF, 1}, pos(1), {k.distance, (u16)(0x10 - k.step)}}));
        cases.push_back(at(name(k, "state 2 moves the other way"), k.entry, {{hFFDF, 2}, {k.distance, 0x10}},
                           {{hFFDF, 2}, pos(2), {k.distance, (u16)(0x10 - k.step)}}));
        // With exactly one step left the distance reaches 0 on this run. The step is still taken
        // in the old direction before the state flips, and hFFDD must stay 0x20: the sprite does
        // not turn with the leg.
        cases.push_back(at(name(k, "the leg's end: the other state, a pause, the full leg"), k.entry,
                           {{hFFDF, 1}, {k.distance, k.step}, {hFFDD, 0x20}},
                           {{hFFDF, 2}, pos(1), {k.distance, k.leg}, {hFFEC, k.pause}, {hFFDD, 0x20}}));
        cases.push_back(at(name(k, "state 2's leg end"), k.entry, {{hFFDF, 2}, {k.distance, k.step}},
                           {{hFFDF, 1}, pos(2), {k.distance, k.leg}, {hFFEC, k.pause}}));
        // The blink toggles bit 3 of hFFDE, here 0x10 to 0x18; both position bytes and the
        // distance are checked to show that the leg stands still meanwhile.
        cases.push_back(at(name(k, "pausing on an even frame: a blink, no move"), k.entry,
                           {{hFFDF, 2}, {hFFEC, 5}, {hFFF0, 2}, {hFFDE, 0x10}, {k.distance, 0x20}},
                           {{hFFDF, 2}, {hFFEC, 4}, {hFFDE, 0x18}, {hFFD1, 0x50}, {hFFD4, 0x80}, {k.distance, 0x20}}));
        cases.push_back(at(name(k, "pausing on an odd frame: the count only"), k.entry,
                           {{hFFDF, 2}, {hFFEC, 5}, {hFFF0, 3}, {hFFDE, 0x18}},
                           {{hFFEC, 4}, {hFFDE, 0x18}}));
        // Starts with bit 3 set, so the same toggle has to clear it: 0x18 to 0x10.
        cases.push_back(at(name(k, "state 1 pausing on an even frame: a blink, no move"), k.entry,
                           {{hFFDF, 1}, {hFFEC, 5}, {hFFF0, 2}, {hFFDE, 0x18}, {k.distance, 0x20}},
                           {{hFFDF, 1}, {hFFEC, 4}, {hFFDE, 0x10}, {hFFD1, 0x50}, {hFFD4, 0x80}, {k.distance, 0x20}}));
        // hFFEC goes from 1 to 0 and the object moves in the same run. The frame is odd, when no
        // blink is due, so the cleared bit 3 comes from the end of the pause: an object is not
        // left in its blinked look.
        cases.push_back(at(name(k, "state 2's pause ends as state 1's"), k.entry,
                           {{hFFDF, 2}, {hFFEC, 1}, {hFFF0, 3}, {hFFDE, 0x18}, {k.distance, 0x20}},
                           {{hFFDF, 2}, {hFFEC, 0}, {hFFDE, 0x10}, pos(2), {k.distance, (u16)(0x20 - k.step)}}));
        cases.push_back(at(name(k, "the pause's last run moves already"), k.entry,
                           {{hFFDF, 1}, {hFFEC, 1}, {hFFF0, 3}, {hFFDE, 0x18}, {k.distance, 0x20}},
                           {{hFFDF, 1}, {hFFEC, 0}, {hFFDE, 0x10}, pos(1), {k.distance, (u16)(0x20 - k.step)}}));
    }
    rig_run_cases(middle_cart(), cases);
}

// ---- the diagonal shooter and its shot ----------------------------------------------------------------

constexpr u16 kShooter = 0x56D9, kShot = 0x5728;

// The object table's slots (0xAD00 + 0x20 n, status at +8): the shooter in slot 2, `used` of
// the 16 slots taken.
RigSetup slots(int used)
{
    // Captures by value, because the returned closure runs after this function has ended and used
    // is gone.
    return [=](GBContext* m) {
        object_flat_terrain(m, 8);
        // Writes the status of every slot, free ones included, so the first free slot is exactly
        // number used: slots(3) leaves 0xAD68 as the first zero.
        for (int n = 0; n < 16; n++)
            rig_poke(m, (u16)(sAD08 + 0x20 * n), n < used ? 2 : 0);
    };
}

TEST(DiagonalShooter, FiresAndTurns)
{
    // sAF28 and sAF29 hold 0xAD47, an address inside slot 2. The shot's link is expected to be
    // 0xAD40, the start of that slot.
    const std::vector<RigVal> shooter = {{sAF28, 0xAD}, {sAF29, 0x47}, {sAF40, 3}};
    // The shared values go in front, so a case's own values come later in the list.
    auto with = [&](std::vector<RigVal> set) {
        set.insert(set.begin(), shooter.begin(), shooter.end());
        return set;
    };
    // hFFEC is already 0 here and must fire rather than count down past zero. The shot lands in
    // slot 3 at 0xAD60 with the shooter's X 0x0150, Y 0x0180 and facing 0x20; status 1 marks it as
    // made, and the three parameters at sAF36 to sAF38 are cleared afterwards.
    RigCase fire{"the first run after the set-up fires: the shot in the first free slot",
                 kShooter,
                 kind_object(with({{hFFDF, 1}, {hFFEC, 0}, {hFFDD, 0x20}, {hFFD2, 0x10}})),
                 {{hFFDF, 3}, {hFFEC, 0x10}, {hFFDB, 0x2B}, {sAF36, 0}, {sAF37, 0}, {sAF38, 0}, {sAF40, 4},
                  {0xAD68, 1}, {0xAD65, 0x52}, {0xAD6B, 0x2C}, {0xAD6D, 0x20}, {0xAD60, 0x01}, {0xAD61, 0x50},
                  {0xAD63, 0x01}, {0xAD64, 0x80}, {0xAD66, 0xAD}, {0xAD67, 0x40}},
                 0,
                 slots(3)};
    // Here the count runs out from 1. State, pause and frame change as after a real shot, while
    // sAF40 stays at 3 because no object was added.
    RigCase full{"every slot taken: no shot, the rhythm kept",
                 kShooter,
                 kind_object(with({{hFFDF, 2}, {hFFEC, 1}, {hFFDD, 0}})),
                 {{hFFDF, 3}, {hFFEC, 0x10}, {hFFDB, 0x2B}, {sAF36, 0}, {sAF40, 3}},
                 0,
                 slots(16)};
    // Together with the two cases above these close the cycle: firing loads 0x10, the turn loads
    // 0x60, so shots lie 0x10 + 0x60 = 0x70 runs apart.
    rig_run_cases(middle_cart(),
                  {
                      at("set-up: towards the player", kShooter, {{hFFDF, 0}}, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x4D}}),
                      at("waiting", kShooter, {{hFFDF, 2}, {hFFEC, 0x20}}, {{hFFDF, 2}, {hFFEC, 0x1F}, {sAF40, 0}}),
                      fire,
                      full,
                      at("after a shot: waiting", kShooter, {{hFFDF, 3}, {hFFEC, 0x10}}, {{hFFDF, 3}, {hFFEC, 0x0F}}),
                      at("then turning to the player, 0x60 to the next", kShooter,
                         {{hFFDF, 3}, {hFFEC, 1}, {RIG_WORD | sAF30, 0x0100}, {hFFDD, 0x20}},
                         {{hFFDF, 1}, {hFFDD, 0}, {hFFDB, 0x2A}, {hFFEC, 0x60}}),
                  });
}

// The direction comes from hFFDD, which the shooter hands over when it makes the shot. The second
// case puts the player at 0x0300, to +X, and still expects state 1, so the player's place has no
// say.
TEST(DiagonalShot, ClimbsAwayFromTheShooter)
{
    rig_run_cases(middle_cart(),
                  {
                      at("set-up facing +X: state 2, a sound", kShot, {{hFFDF, 0}, {hFFDD, 0x20}, {sA478, 0}},
                         {{hFFDF, 2}, {hFFE2, 0x4D}, {sA478, 0x0B}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
                      at("set-up facing -X: state 1, whatever the player", kShot,
                         {{hFFDF, 0}, {hFFDD, 0x00}, {RIG_WORD | sAF30, 0x0300}}, {{hFFDF, 1}}),
                      at("to -X: two across, one up, animated", kShot, {{hFFDF, 1}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x2C}},
                         {{hFFD1, 0x4E}, {hFFD4, 0x7F}, {hFFEA, 1}, {hFFDB, 0x2D}}),
                      at("to +X, animated", kShot, {{hFFDF, 2}, {hFFF0, 2}, {hFFEA, 1}, {hFFDB, 0x2D}},
                         {{hFFD1, 0x52}, {hFFD4, 0x7F}, {hFFEA, 2}, {hFFDB, 0x2E}}),
                      at("odd frames: nothing", kShot, {{hFFDF, 2}, {hFFF0, 3}, {hFFEA, 1}, {hFFDB, 0x2D}},
                         {{hFFD1, 0x50}, {hFFD4, 0x80}, {hFFEA, 1}, {hFFDB, 0x2D}}),
                      at("nor to -X, not animated either", kShot, {{hFFDF, 1}, {hFFF0, 3}, {hFFEA, 1}, {hFFDB, 0x2D}},
                         {{hFFD1, 0x50}, {hFFD4, 0x80}, {hFFEA, 1}, {hFFDB, 0x2D}}),
                  });
}

// ---- the figure-eight flyer -----------------------------------------------------------------------

constexpr u16 kEight = 0x57BD;
// Row numbers into kEightSteps, hence a plain enum that converts to an index; the order must match
// the rows of that table.
enum { kVertA, kAcrossA, kAcrossB, kVertB, kAcrossC };

TEST(FigureEightFlyer, Steps)
{
    const auto& t = kEightSteps;
    // Fixes hFFF0 at 2, an even frame that is no fourth one: the flyer steps but does not animate.
    // v is the vertical index and h the horizontal one.
    auto step = [](const char* name, u8 state, u8 v, u8 h, std::vector<RigVal> expect) {
        return at(name, kEight, {{hFFDF, state}, {hFFE8, v}, {hFFE9, h}, {hFFF0, 2}}, expect);
    };
    // Expected places are taken from the table at the index held before the run. In states 1 to 6
    // a leg ends when hFFE9 is used at 0x14. The vertical index climbs and holds at 0x14 in states
    // 1 and 2, falls and holds at 1 in 3 and 4, and wraps from 0x14 to 1 in 5. States 7 and 8 read
    // both indexes backwards, which is why 5 and 6 leave them at 0x14.
    rig_run_cases(
        middle_cart(),
        {
            at("set-up", kEight, {{hFFDF, 0}}, {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFE8, 1}, {hFFE9, 1}}),
            at("odd frames: only the animation", kEight, {{hFFDF, 1}, {hFFE8, 3}, {hFFE9, 3}, {hFFF0, 1}},
               {{hFFE8, 3}, {hFFE9, 3}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
            at("a fourth frame: a step, animated", kEight, {{hFFDF, 2}, {hFFE8, 3}, {hFFE9, 5}, {hFFF0, 4}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFE9, 6}, {hFFD1, (u16)(0x50 + kEightSteps[kAcrossA][5])}, {hFFEA, 1}, {hFFDB, 0x41}}),
            at("another even frame: a step, not animated", kEight,
               {{hFFDF, 2}, {hFFE8, 3}, {hFFE9, 5}, {hFFF0, 2}, {hFFEA, 0}, {hFFDB, 0x40}},
               {{hFFE9, 6}, {hFFEA, 0}, {hFFDB, 0x40}}),
            step("state 1: up on A, -X on A", 1, 3, 5,
                 {{hFFD4, (u16)(0x80 - t[kVertA][3])}, {hFFD1, (u16)(0x50 - t[kAcrossA][5])}, {hFFE8, 4}, {hFFE9, 6}}),
            step("state 1's vertical index stops at 0x14", 1, 0x14, 5, {{hFFD4, (u16)(0x80 - t[kVertA][0x14])}, {hFFE8, 0x14}}),
            step("state 1's twentieth step: state 3", 1, 0x14, 0x14,
                 {{hFFDF, 3}, {hFFE9, 1}, {hFFE8, 0x14}, {hFFD1, (u16)(0x50 - t[kAcrossA][0x14])}}),
            step("state 2: +X on A", 2, 3, 5, {{hFFD1, (u16)(0x50 + t[kAcrossA][5])}, {hFFD4, (u16)(0x80 - t[kVertA][3])}}),
            step("state 2's end: state 4", 2, 0x14, 0x14, {{hFFDF, 4}, {hFFE9, 1}}),
            step("state 3: down on A read back, -X on B", 3, 9, 4,
                 {{hFFD4, (u16)(0x80 + t[kVertA][9])}, {hFFD1, (u16)(0x50 - t[kAcrossB][4])}, {hFFE8, 8}, {hFFE9, 5}}),
            step("state 3's vertical index stops at 1", 3, 1, 4, {{hFFE8, 1}, {hFFD4, (u16)(0x80 + t[kVertA][1])}}),
            at("state 3's end: state 5, turned, the animation from its start, the palette left", kEight,
               {{hFFDF, 3}, {hFFE8, 1}, {hFFE9, 0x14}, {hFFF0, 2}, {hFFDD, 0x00}, {hFFEA, 2}, {hFFDE, 0x10}},
               {{hFFDF, 5}, {hFFE9, 1}, {hFFE8, 1}, {hFFDD, 0x20}, {hFFEA, 0}, {hFFDE, 0x10}}),
            at("state 4's end: state 6, turned, vertical index 1", kEight,
               {{hFFDF, 4}, {hFFE8, 1}, {hFFE9, 0x14}, {hFFF0, 2}, {hFFDD, 0x20}, {hFFEA, 2}},
               {{hFFDF, 6}, {hFFE9, 1}, {hFFE8, 1}, {hFFDD, 0x00}, {hFFEA, 0}}),
            step("state 5's vertical index wraps from 0x14 to 1", 5, 0x14, 7, {{hFFDF, 5}, {hFFE8, 1}, {hFFE9, 8}}),
            step("state 5: down on B, +X on C", 5, 4, 7,
                 {{hFFD4, (u16)(0x80 + t[kVertB][4])}, {hFFD1, (u16)(0x50 + t[kAcrossC][7])}, {hFFE8, 5}, {hFFE9, 8}}),
            step("state 5's end: state 7 with both indexes at 0x14", 5, 0x14, 0x14,
                 {{hFFDF, 7}, {hFFE9, 0x14}, {hFFE8, 0x14}, {hFFD4, (u16)(0x80 + t[kVertB][0x14])}}),
            step("state 6: -X on C", 6, 4, 7, {{hFFD1, (u16)(0x50 - t[kAcrossC][7])}, {hFFE8, 5}}),
            step("state 6's end: state 8", 6, 0x14, 0x14, {{hFFDF, 8}, {hFFE9, 0x14}, {hFFE8, 0x14}}),
            step("state 7: up on B read back, +X on C read back", 7, 0x14, 0x14,
                 {{hFFD4, (u16)(0x80 - t[kVertB][0x14])}, {hFFD1, (u16)(0x50 + t[kAcrossC][0x14])}, {hFFE8, 0x13},
                  {hFFE9, 0x13}, {hFFDF, 7}}),
            step("state 7's end: state 2", 7, 1, 1, {{hFFDF, 2}, {hFFE9, 1}, {hFFE8, 1}}),
            step("state 7's end sets the vertical index to 1 wherever it stood", 7, 5, 1,
                 {{hFFDF, 2}, {hFFE9, 1}, {hFFE8, 1}, {hFFE7, 0}}),
            step("state 8's end: state 1", 8, 1, 1,
                 {{hFFDF, 1}, {hFFE9, 1}, {hFFE8, 1}, {hFFD1, (u16)(0x50 - t[kAcrossC][1])}}),
            step("state 8's vertical index stops at 1", 8, 1, 5, {{hFFDF, 8}, {hFFE8, 1}, {hFFE9, 4}}),
            step("state 8's end sets the vertical index to 1 wherever it stood", 8, 5, 1,
                 {{hFFDF, 1}, {hFFE9, 1}, {hFFE8, 1}, {hFFE7, 0}}),
        });
}

// A whole figure from state 1: the eight legs of 20 steps in the order 1, 3, 5, 7, 2, 4, 6, 8,
// turning only as 3 and 4 end, and back at the start.
TEST(FigureEightFlyer, TheWholeFigure)
{
    std::vector<u8> order;
    std::vector<u8> facing;
    GBContext* ctx = object_sequence(
        middle_cart(),
        [](GBContext* m) {
            for (const RigVal& v : kind_object({{hFFDF, 1}, {hFFE8, 1}, {hFFE9, 1}}))
                rig_set(m, v);
        },
        [&](GBContext* m, RigMode mode) {
            // Assigned rather than appended, so a further call of this closure in another mode
            // starts its record anew.
            order.assign(1, 1);
            facing.assign(1, 0);
            // The indexes run from 1 to 0x14, which makes 20 steps a leg and 160 for the figure.
            for (int i = 0; i < 8 * 20; i++) {
                // Frame 0 is even, so each call takes a step; an odd value would let calls pass
                // without one.
                rig_poke(m, hFFF0, 0);
                object_call(m, kEight, mode);
                // Records a state only when it changes, together with the facing at that moment,
                // so both lists keep the same length.
                if (rig_peek(m, hFFDF) != order.back()) {
                    order.push_back(rig_peek(m, hFFDF));
                    facing.push_back(rig_peek(m, hFFDD));
                }
            }
        });
    // The ninth entry is the return to state 1 made by the last of the 160 steps.
    EXPECT_EQ(order, (std::vector<u8>{1, 3, 5, 7, 2, 4, 6, 8, 1}));
    EXPECT_EQ(facing, (std::vector<u8>{0, 0, 0x20, 0x20, 0x20, 0x20, 0, 0, 0}));
    // Back at the starting X and Y, so the steps of the eight legs cancel out on both axes.
    EXPECT_EQ(object_x(ctx), 0x0150);
    EXPECT_EQ(object_y(ctx), 0x0180);
    rig_destroy(ctx);
}

} // namespace
