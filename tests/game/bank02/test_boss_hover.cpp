// The hovering boss: the climb on even passes, the load of a drop at its top (three times in four,
// only a waiting drop, slots 1 and 2 in turn), the sinks and turns, the phase end with its sound;
// and the drop: waiting, hit, falling, creeping towards the player and back to waiting.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

// The cases call these bank 2 entry points directly, without the state table. The state byte must
// still fit the routine, because the climb works out the next state from it: 4 goes on to 5, and 6
// goes on to 7.
constexpr u16 kClimb = 0x5F65, kSinkRight = 0x5F82, kSinkLeft = 0x5FB1, kDrop = 0x6029, kDropFall = 0x6064,
              kCreepLeft = 0x607D, kCreepRight = 0x608C;

// The boss and the drop meet in one slot. The boss writes its place and shape 0x31 there, and the
// drop stops waiting because its shape is no longer 0x0E. The two sides are tested apart, so the
// 0x31 expected from a load and the 0x31 in drop_part have to stay equal.
class Hover : public BossKinds {
protected:
    void SetUp() override
    {
        BossKinds::SetUp();
        // Pointers are stored low byte first: 0x607D, 0x608C and 0x6064, for the drop's states 1,
        // 2 and 3. The waiting state 0 has no entry, so the first word belongs to state 1.
        rig_table(&cart, 2, 0x605E, {0x7D, 0x60, 0x8C, 0x60, 0x64, 0x60});
        // The words stand for states 1 to 7. States 4 and 6 share the climb at 0x5F65, while 5
        // leads to the sink right and 7 to the sink left. The climb's state thus remembers which
        // way the next sink drifts.
        rig_table(&cart, 2, 0x5F38, {0, 0, 0, 0, 0x46, 0x5F, 0x65, 0x5F, 0x82, 0x5F, 0x65, 0x5F, 0xB1, 0x5F});
    }
};

// The base is pass 2, on which the climb moves but the sinks do not, with no pause running and
// both drop slots in state 0. The extra values go in behind the defaults, so a register given
// twice relies on the later write winning.
std::vector<RigVal> boss(u8 state, std::initializer_list<RigVal> more = {})
{
    std::vector<RigVal> v = {kBank02,       {hFFDF, state}, {hFFD9, 0x50}, {hFFDA, 0x60}, {hFFDB, 0x2E},
                             {hFFE8, 0x10}, {hFFE9, 0x20},  {hFFEC, 0},    {hFFF0, 2},    {hFFDD, 0},
                             {sAFCB, 0},    {sAD2F, 0},     {sAD4F, 0},    {sA470, 0}};
    v.insert(v.end(), more);
    return v;
}

TEST_F(Hover, ClimbAndTheLoadAtItsTop)
{
    // With hFFE8 at 1, this pass makes the last climb step, from Y 0x50 to 0x4F, and brings the
    // count to 0. The divider value is captured by copy because the setup runs after this lambda
    // has returned.
    auto at_top = [](u8 div, std::initializer_list<RigVal> more = {}) {
        RigCase c{"", kClimb, boss(4, {{hFFE8, 1}}), {}};
        c.set.insert(c.set.end(), more);
        c.setup = [div](GBContext* m) { m->div_counter = div_for(div); };
        return c;
    };
    RigCase odd{"odd pass: nothing", kClimb, boss(4, {{hFFF0, 3}}), {{hFFD9, 0x50}, {hFFE8, 0x10}}};
    RigCase up{"a pixel up", kClimb, boss(4), {{hFFD9, 0x4F}, {hFFE8, 0x0F}, {hFFDF, 4}}};
    // The divider's low two bits decide: 0x04 gives 0 and no load, while 0x05, 0x06 and 0x07 give
    // 1, 2 and 3. Without a load the count is still refilled from hFFE9 and the state still moves
    // on.
    RigCase no_load = at_top(0x04);
    no_load.name = "the top, divider's low bits 0: no load";
    no_load.expect = {{hFFD9, 0x4F}, {hFFDB, 0x2C}, {hFFE8, 0x20}, {hFFDF, 5}, {sA470, 0}, {sAFCB, 0}, {sAD2B, 0}};
    RigCase load1 = at_top(0x05);
    load1.name = "the top: slot 1 loaded with the boss's place";
    // The slot takes the Y after the last step, 0x4F. sAFCB flips to 1 so that slot 2 is next, and
    // hFFEC 0x30 starts the pause that the sink counts down before it moves.
    load1.expect = {{hFFDB, 0x2F}, {hFFEC, 0x30}, {hFFE8, 0x20}, {hFFDF, 5}, {sAFCB, 1}, {sAD29, 0x4F}, {0xAD2A, 0x60},
                    {sAD2B, 0x31}, {sAD49, 0}};
    RigCase load2 = at_top(0x06, {{sAFCB, 1}, {hFFDF, 6}});
    load2.name = "the top: slot 2 in turn";
    load2.expect = {{hFFDB, 0x2F}, {hFFDF, 7}, {sAFCB, 0}, {sAD49, 0x4F}, {0xAD4A, 0x60}, {sAD4B, 0x31}, {sAD29, 0}};
    // sAD2F is slot 1's state, and 3 means that its drop is falling. sAFCB has to stay 0, or the
    // turn would pass to slot 2 without slot 1 having been loaded.
    RigCase busy = at_top(0x07, {{sAD2F, 3}});
    busy.name = "the top: slot 1 busy, nothing loaded and tried again next time";
    busy.expect = {{hFFDB, 0x2C}, {hFFEC, 0}, {hFFDF, 5}, {sAFCB, 0}, {sAD29, 0}};
    rig_run_cases(cart, {odd, up, no_load, load1, load2, busy});
}

TEST_F(Hover, SinksTurnsAndThePhaseEnd)
{
    // A sink step adds 2 to Y, moves X by 1 and takes 2 from hFFE8. The edge is tested before the
    // move: 0x9F still goes to 0xA0, and the step that starts at 0xA0 turns instead. Because a
    // turn leaves hFFE8 at 0x10, the rest of the same sink is made in the other direction.
    rig_run_cases(cart, {
        {"pausing after a load", kSinkRight, boss(5, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFD9, 0x50}, {hFFDB, 0x2E}}},
        {"the pause's end: shape 0x2C and the sink in the same run", kSinkRight, boss(5, {{hFFEC, 1}, {hFFF0, 4}}),
         {{hFFEC, 0}, {hFFDB, 0x2D}, {hFFDA, 0x61}, {hFFD9, 0x52}, {hFFE8, 0x0E}}},
        {"the left sink pausing alike", kSinkLeft, boss(7, {{hFFEC, 2}}), {{hFFEC, 1}, {hFFD9, 0x50}, {hFFDB, 0x2E}}},
        {"the left sink's pause ends alike", kSinkLeft, boss(7, {{hFFEC, 1}, {hFFF0, 4}}),
         {{hFFEC, 0}, {hFFDB, 0x2D}, {hFFDA, 0x5F}, {hFFD9, 0x52}, {hFFE8, 0x0E}}},
        {"not a 4th pass", kSinkRight, boss(5), {{hFFDA, 0x60}, {hFFD9, 0x50}, {hFFDB, 0x2E}}},
        {"left: not a 4th pass", kSinkLeft, boss(7), {{hFFDA, 0x60}, {hFFD9, 0x50}, {hFFDB, 0x2E}}},
        {"sink right", kSinkRight, boss(5, {{hFFF0, 4}}), {{hFFDA, 0x61}, {hFFD9, 0x52}, {hFFE8, 0x0E}, {hFFDF, 5}}},
        {"sink left", kSinkLeft, boss(7, {{hFFF0, 4}}), {{hFFDA, 0x5F}, {hFFD9, 0x52}, {hFFE8, 0x0E}, {hFFDF, 7}}},
        {"right short of 0xA0: no turn", kSinkRight, boss(5, {{hFFF0, 4}, {hFFDA, 0x9F}}),
         {{hFFDF, 5}, {hFFDA, 0xA0}, {hFFD9, 0x52}}},
        {"left at 0x10: no turn", kSinkLeft, boss(7, {{hFFF0, 4}, {hFFDA, 0x10}}),
         {{hFFDF, 7}, {hFFDA, 0x0F}, {hFFD9, 0x52}}},
        {"right end: the turn, counter kept", kSinkRight, boss(5, {{hFFF0, 4}, {hFFDA, 0xA0}}),
         {{hFFDF, 7}, {hFFDD, 0x20}, {hFFDA, 0xA0}, {hFFD9, 0x50}, {hFFE8, 0x10}}},
        {"left end: the turn", kSinkLeft, boss(7, {{hFFF0, 4}, {hFFDA, 0x0F}, {hFFDD, 0x20}}),
         {{hFFDF, 5}, {hFFDD, 0x00}, {hFFDA, 0x0F}, {hFFE8, 0x10}}},
        {"a sink ends: the climb and sound 7", kSinkRight, boss(5, {{hFFF0, 4}, {hFFE8, 2}}),
         {{hFFDB, 0x2E}, {hFFE8, 0x20}, {hFFDF, 4}, {sA470, 7}}},
        {"the other sink ends in state 6", kSinkLeft, boss(7, {{hFFF0, 4}, {hFFE8, 2}}),
         {{hFFDF, 6}, {sA470, 7}}},
    });
}

TEST_F(Hover, ACycleKeepsTheHeightAndDriftsSixteenPixels)
{
    // Through the state table as the handler dispatches: 0x20 climb steps on even passes (0x40
    // passes), then 16 sink steps every 4th pass (0x40 passes); both drops are busy, so none is
    // loaded at the top and no pause comes in between, whatever the divider says.
    // LDH A,[hFFDF]; DEC A; JP 0x5F37 (the handler's RST 0x28 before its table)
    rig_stub(&cart, 2, 0x7E10, {0xF0, 0xDF, 0x3D, 0xC3, 0x37, 0x5F});
    // hFFE9 refills the count for both halves. The climb takes 1 from it for each pixel, so it
    // rises 0x20. The sink takes 2 for every 2 pixels, so 0x10 steps bring Y back to 0x60 while X
    // goes from 0x40 to 0x50.
    GBContext* m = passes(0x7E10, 0x80, [](GBContext* g) {
        rig_set(g, {hFFF0, 0});
        rig_set(g, {hFFDF, 4});
        rig_set(g, {hFFD9, 0x60});
        rig_set(g, {hFFDA, 0x40});
        rig_set(g, {hFFE8, 0x20});
        rig_set(g, {hFFE9, 0x20});
        rig_set(g, {sAD2F, 1});
        rig_set(g, {sAD4F, 1});
    });
    EXPECT_EQ(rig_peek(m, hFFD9), 0x60);
    EXPECT_EQ(rig_peek(m, hFFDA), 0x50);
    EXPECT_EQ(rig_peek(m, hFFDF), 4);
    EXPECT_EQ(rig_peek(m, hFFE8), 0x20);
    EXPECT_EQ(rig_peek(m, sA470), 7);
    // The context returned by passes belongs to the test, which has to destroy it.
    gb_context_destroy(m);
}

// The base is a loaded drop in slot 1 on a 4th pass, with the player below it (0x80 against Y
// 0x40) and to its left (0x20 against X 0x60).
std::vector<RigVal> drop_part(u8 state, std::initializer_list<RigVal> more = {})
{
    std::vector<RigVal> v = {kBank02,       {hFFDF, state}, {hFFD5, 0x0F}, {hFFD9, 0x40}, {hFFDA, 0x60},
                             {hFFDB, 0x31}, {hFFE7, 0},     {sAF29, 0x20}, {sAF26, 0},    {hFFF0, 4},
                             {sA23B, 0x80}, {sA23C, 0x20},  {hFFE0, 0},    {hFFE2, 0}};
    v.insert(v.end(), more);
    return v;
}

TEST_F(Hover, TheDrop)
{
    // The fall uses only the last 0x0F steps of the 0x24-step ramp. Step 3 therefore reads index
    // 0x18, and step 0x0E reads the last entry before the creep begins.
    const std::vector<u8> down = ramp_down_steps();
    // Ties have a fixed side: a player at the same X counts as right, and one at the same Y as
    // below. The right limit is tested after the step, so 0xB6 to 0xB7 creeps on, while 0xB7 to
    // 0xB8 goes back to waiting with Y untouched. With sAF26 at 2, only slot 2 (sAF29 0x40) turns
    // into the reward.
    rig_run_cases(cart, {
        {"waiting in shape 0x0E", kDrop, drop_part(0, {{hFFDB, 0x0E}}), {{hFFDF, 0}, {hFFE2, 0}}},
        {"loaded: falls, harmful", kDrop, drop_part(0), {{hFFDF, 3}, {hFFE2, 0x45}}},
        {"hit: nothing else this pass", kDrop, drop_part(0, {{hFFE7, 2}}), {{hFFDF, 0}, {sAF3E, 1}, {hFFE2, 0}}},
        {"falling", kDropFall, drop_part(3, {{hFFE0, 3}}), {{hFFD9, (u8)(0x40 + down[0x15 + 3])}, {hFFE0, 4}, {hFFDF, 3}}},
        {"fallen: faces the player (left)", kDropFall, drop_part(3, {{hFFE0, 0x0E}}),
         {{hFFE0, 0}, {hFFDB, 0x32}, {hFFDF, 1}, {hFFDD, 0}, {hFFE9, 0x20}}},
        {"fallen: faces the player (right)", kDropFall, drop_part(3, {{hFFE0, 0x0E}, {sA23C, 0x60}}),
         {{hFFDF, 2}, {hFFDD, 0x20}}},
        {"creeping left, the player below", kCreepLeft, drop_part(1), {{hFFDA, 0x5F}, {hFFD9, 0x41}, {hFFDB, 0x30}}},
        {"creeping right, the player above", kCreepRight, drop_part(2, {{sA23B, 0x20}}),
         {{hFFDA, 0x61}, {hFFD9, 0x3F}, {hFFDB, 0x30}}},
        {"level with the player: down", kCreepRight, drop_part(2, {{sA23B, 0x40}}), {{hFFD9, 0x41}}},
        // A pass of 2 but not of 4: neither a creep nor a shape change.
        {"only every 4th pass", kCreepLeft, drop_part(1, {{hFFF0, 6}}), {{hFFDA, 0x60}, {hFFD9, 0x40}, {hFFDB, 0x31}}},
        {"creeping right only every 4th pass", kCreepRight, drop_part(2, {{hFFF0, 6}}),
         {{hFFDA, 0x60}, {hFFD9, 0x40}, {hFFDB, 0x31}}},
        {"right to 0xB7: still creeping", kCreepRight, drop_part(2, {{hFFDA, 0xB6}}),
         {{hFFDA, 0xB7}, {hFFDF, 2}, {hFFD9, 0x41}}},
        {"off the right: waiting again where it is", kCreepRight, drop_part(2, {{hFFDA, 0xB7}}),
         {{hFFDA, 0xB8}, {hFFDB, 0x0E}, {hFFDF, 0}, {hFFD9, 0x40}}},
        {"off the left (past 0): waiting again", kCreepLeft, drop_part(1, {{hFFDA, 0x00}}),
         {{hFFDA, 0xFF}, {hFFDB, 0x0E}, {hFFDF, 0}}},
        {"the end, slot 2: the reward", kDrop, drop_part(1, {{sAF26, 2}, {sAF29, 0x40}}),
         {{hFFD5, 4}, {hFFDB, 9}, {hFFDF, 0}, {hFFD9, 0x70}, {hFFDA, 0x58}, {hFFE2, 0}}},
        {"the end, slot 1: left as it is", kDrop, drop_part(1, {{sAF26, 2}, {sAF29, 0x20}}),
         {{hFFD5, 0x0F}, {hFFDB, 0x31}, {hFFDF, 1}, {hFFD9, 0x40}}},
    });
}

} // namespace
