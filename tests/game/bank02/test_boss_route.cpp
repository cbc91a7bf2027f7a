// Boss kind 0x13's looping route: the step of every pass (attribute bits, wobble, the sounds in
// front of the background), the beaten state, each of the 29 route states' end with the fields it
// sets for the next, and whole laps of the route through the kind's handler.
#include "tests/game/bank02/boss_kinds_fixture.h"

namespace {

constexpr u16 kStep = 0x63FF, kBeaten = 0x6420, kHandler = 0x6372;

// The arcs' tables the tests place: the first table of a pair ends with 0x80 after `steps`.
struct Arc {
    u16 first, second;
    int steps;
};
const Arc kArcs[] = {{0x6472, 0x648C, 25}, {0x64EA, 0x64F7, 12}, {0x658F, 0x65A0, 16}, {0x66B7, 0x66C3, 11},
                     {0x6730, 0x673C, 11}};
u8 arc_step(u16 table, int i) { return (u8)(1 + (i + (table >> 2)) % 3); }

// The route states: the routine, the motion per pass (or the arc's tables), the counter and what
// the end of the state leaves.
struct State {
    u8 state;
    u16 entry;
    char axis;  // 'X' or 'Y' for a run, 'A' for an arc
    int speed;  // signed pixels per pass (runs); the first table's sign for arcs
    u16 counter;
    u16 t1, t2;    // arcs: the tables for Y and X
    int sx;        // arcs: X's sign
    std::vector<RigVal> end;
};

const std::vector<State>& route()
{
    static const std::vector<State> r = {
        {3, 0x642B, 'X', -2, hFFE9, 0, 0, 0, {{hFFDC, 0}, {hFFDF, 4}}},
        {4, 0x6448, 'A', 1, 0, 0x6472, 0x648C, -1, {{hFFDF, 5}, {hFFE9, 0x4C}}},
        {5, 0x64A5, 'X', -2, hFFE9, 0, 0, 0, {{hFFDF, 6}, {hFFDB, 0x45}, {hFFEA, 0}, {hFFE2, 0x44}}},
        {6, 0x64C0, 'A', -1, 0, 0x64EA, 0x64F7, -1, {{hFFDF, 7}, {hFFE8, 0x1C}}},
        {8, 0x6527, 'X', -2, hFFE9, 0, 0, 0, {{hFFDF, 9}, {hFFEC, 0x40}, {hFFE2, 0x45}, {hFFDD, 0x20}, {hFFE9, 0x24}}},
        {9, 0x6548, 'X', 2, hFFE9, 0, 0, 0, {{hFFDC, 0}, {hFFDF, 10}}},
        {10, 0x6565, 'A', 1, 0, 0x658F, 0x65A0, 1, {{hFFDF, 11}, {hFFE9, 0x50}}},
        {11, 0x65B0, 'X', 2, hFFE9, 0, 0, 0, {{hFFDF, 12}, {hFFDB, 0x45}, {hFFEA, 0}, {hFFE2, 0x44}}},
        {12, 0x65CC, 'A', -1, 0, 0x64EA, 0x64F7, 1, {{hFFDF, 13}, {hFFE8, 0x44}}},
        {13, 0x65F6, 'Y', -1, hFFE8, 0, 0, 0, {{hFFDF, 14}, {hFFDB, 0x42}, {hFFEA, 0}, {hFFDD, 0x40}}},
        {14, 0x6611, 'A', -1, 0, 0x64F7, 0x64EA, -1, {{hFFDF, 15}, {hFFE9, 0x1C}}},
        {15, 0x663B, 'X', -2, hFFE9, 0, 0, 0, {{hFFDF, 16}, {hFFE8, 0x60}, {hFFDB, 0x45}, {hFFEA, 0}, {hFFE2, 0x45}}},
        {16, 0x665A, 'Y', 3, hFFE8, 0, 0, 0, {{hFFDF, 17}, {hFFE9, 0x1C}, {hFFDD, 0x20}, {hFFDB, 0x42}, {hFFEA, 0}}},
        {17, 0x6679, 'X', 2, hFFE9, 0, 0, 0, {{hFFDF, 18}}},
        {18, 0x6689, 'A', -1, 0, 0x66B7, 0x66C3, 1, {{hFFDF, 19}, {hFFE9, 0x24}, {hFFDC, 0x80}}},
        {19, 0x66CE, 'X', 2, hFFE9, 0, 0, 0, {{hFFDF, 20}, {hFFDD, 0}, {hFFEC, 0x40}, {hFFE9, 0x24}}},
        {20, 0x66E9, 'X', -2, hFFE9, 0, 0, 0, {{hFFDC, 0}, {hFFDF, 21}}},
        {21, 0x6706, 'A', 1, 0, 0x6730, 0x673C, -1, {{hFFDF, 22}, {hFFE9, 0x54}}},
        {22, 0x6747, 'X', -2, hFFE9, 0, 0, 0, {{hFFDF, 23}, {hFFDB, 0x45}, {hFFEA, 0}, {hFFE2, 0x44}}},
        {23, 0x6763, 'A', -1, 0, 0x64EA, 0x64F7, -1, {{hFFDF, 24}, {hFFE8, 0x44}}},
        {24, 0x678D, 'Y', -1, hFFE8, 0, 0, 0, {{hFFDF, 25}, {hFFDB, 0x42}, {hFFEA, 0}, {hFFDD, 0x60}}},
        {25, 0x67A9, 'A', -1, 0, 0x64F7, 0x64EA, 1, {{hFFDF, 26}, {hFFE9, 0x1C}}},
        {26, 0x67D3, 'X', 2, hFFE9, 0, 0, 0,
         {{hFFDF, 27}, {hFFDB, 0x45}, {hFFEA, 0}, {hFFDD, 0x40}, {hFFE2, 0x45}, {hFFE8, 0x60}}},
        {27, 0x67F7, 'Y', 3, hFFE8, 0, 0, 0, {{hFFDF, 28}, {hFFDB, 0x42}, {hFFEA, 0}, {hFFDD, 0x20}, {hFFE9, 0x38}}},
        {28, 0x6816, 'X', 2, hFFE9, 0, 0, 0,
         {{hFFDF, 29}, {hFFDB, 0x45}, {hFFEA, 0}, {hFFE2, 0x44}, {hFFDD, 0x20}, {hFFE8, 0x60}}},
        {29, 0x683A, 'A', -1, 0, 0x64EA, 0x64F7, 1, {{hFFDF, 30}, {hFFE8, 0x3C}}},
        {31, 0x688C, 'X', 2, hFFE9, 0, 0, 0, {{hFFDF, 3}, {hFFDD, 0}, {hFFE2, 0x45}, {hFFE9, 0x24}, {hFFEC, 0x40}}},
    };
    return r;
}

int arc_steps(u16 table)
{
    for (const Arc& a : kArcs)
        if (a.first == table)
            return a.steps;
    return kArcs[1].steps; // 0x64F7 used first: as long as its partner
}

class Route : public BossKinds {
protected:
    void SetUp() override
    {
        BossKinds::SetUp();
        for (const Arc& a : kArcs) {
            std::vector<u8> t1, t2;
            for (int i = 0; i < a.steps; i++)
                t1.push_back(arc_step(a.first, i)), t2.push_back(arc_step(a.second, i));
            t1.push_back(0x80);
            if (a.second == 0x64F7)
                t2.push_back(0x80); // also a first table (states 14 and 25)
            rig_table(&cart, 2, a.first, t1);
            rig_table(&cart, 2, a.second, t2);
        }
        // 1: the recoil, 2: the beaten state, 3-31: the route.
        std::vector<u8> t = {0xAC, 0x5C, 0x20, 0x64};
        for (u16 e : {0x642B, 0x6448, 0x64A5, 0x64C0, 0x6504, 0x6527, 0x6548, 0x6565, 0x65B0, 0x65CC,
                      0x65F6, 0x6611, 0x663B, 0x665A, 0x6679, 0x6689, 0x66CE, 0x66E9, 0x6706, 0x6747,
                      0x6763, 0x678D, 0x67A9, 0x67D3, 0x67F7, 0x6816, 0x683A, 0x6864, 0x688C})
            t.push_back((u8)e), t.push_back((u8)(e >> 8));
        rig_table(&cart, 2, 0x63C1, t);
    }
};

TEST_F(Route, TheStepOfEveryPass)
{
    auto step = [](u8 behind, u8 counter, u16 div) {
        RigCase c{"", kStep,
                  {kBank02, {hFFDC, behind}, {hFFF0, counter}, {hFFDE, 0}, {hFFEA, 0}, {hFFDB, 0x42}, {sA470, 0},
                   {sA478, 0}, {hFFEC, 5}, {hFFDF, 4}},
                  {}};
        c.setup = [div](GBContext* m) { m->div_counter = div; };
        return c;
    };
    RigCase even = step(0, 2, div_for(0x40));
    even.name = "in front, even pass, divider 0x40: both sounds";
    even.expect = {{hFFDE, 0x10}, {sA478, 7}, {sA470, 3}, {hFFEC, 5}, {hFFDF, 4}}; // the state's own are left alone
    RigCase quiet = step(0, 2, div_for(0x41));
    quiet.name = "divider not a multiple of 0x40: the flight's sound only";
    quiet.expect = {{hFFDE, 0x10}, {sA478, 7}, {sA470, 0}};
    RigCase half = step(0, 2, div_for(0x20));
    half.name = "divider 0x20: the flight's sound only";
    half.expect = {{sA478, 7}, {sA470, 0}};
    RigCase odd = step(0, 3, div_for(0x40));
    odd.name = "odd pass: no sound";
    odd.expect = {{hFFDE, 0x10}, {sA478, 0}, {sA470, 0}};
    RigCase behind = step(0x80, 4, div_for(0x40));
    behind.name = "behind the background: no sound, the wobble and the bits still";
    behind.expect = {{hFFDE, 0x10}, {sA478, 0}, {sA470, 0}, {hFFEA, 1}, {hFFDB, 0x43}};
    rig_run_cases(cart, {even, quiet, half, odd, behind});
    rig_run_cases(cart, {
        {"beaten: blinks by the shape, the flash undone", kBeaten,
         {kBank02, {hFFF0, 4}, {hFFDB, 0x42}, {hFFDE, 0x10}, {hFFEC, 5}, {hFFDF, 2}},
         {{hFFDB, 0x43}, {hFFDE, 0x10}, {hFFEC, 4}, {hFFDF, 2}}},
        {"beaten: no blink on a pass of 2 but not of 4", kBeaten,
         {kBank02, {hFFF0, 6}, {hFFDB, 0x42}, {hFFDE, 0x10}, {hFFEC, 5}, {hFFDF, 2}}, {{hFFDB, 0x42}, {hFFEC, 4}}},
        {"beaten: the last count makes it kind 3", kBeaten,
         {kBank02, {hFFF0, 1}, {hFFDB, 0x42}, {hFFDE, 0x18}, {hFFEC, 1}, {hFFDF, 2}, {hFFD5, 0x13}, {sAF29, 0}},
         {{hFFD5, 3}, {hFFDF, 0}, {hFFDE, 0x10}, {sA468, 0xFF}}},
    });
}

TEST_F(Route, EachStateEndsWithWhatTheNextNeeds)
{
    std::vector<RigCase> cases;
    for (const State& s : route()) {
        std::vector<RigVal> set = {kBank02,       {hFFDF, s.state}, {hFFD9, 0x60}, {hFFDA, 0x60}, {hFFEC, 0},
                                   {hFFDB, 0x33}, {hFFDC, 0x5A},    {hFFDD, 0x5A}, {hFFE2, 0x5A}, {hFFEA, 3},
                                   {hFFE8, 0x5A}, {hFFE9, 0x5A}};
        std::vector<RigVal> want = s.end;
        if (s.axis == 'A') {
            // The pass that reads the end byte only moves on.
            set.push_back({hFFE0, (u8)arc_steps(s.t1)});
            want.insert(want.end(), {{hFFE0, 0}, {hFFD9, 0x60}, {hFFDA, 0x60}});
        } else {
            const int sp = s.speed < 0 ? -s.speed : s.speed;
            set.push_back({s.counter, (u8)sp});
            if (s.axis == 'X')
                want.push_back({hFFDA, (u8)(0x60 + s.speed)});
            else
                want.push_back({hFFD9, (u8)(0x60 + s.speed)});
        }
        cases.push_back({"route state", s.entry, set, want});
    }
    // State 7 ends with X + 4 and a pass of state 8 in the same run; state 30 with X - 4 alone.
    cases.push_back({"state 7 runs on into state 8", 0x6504,
                     {kBank02, {hFFDF, 7}, {hFFD9, 0x60}, {hFFDA, 0x60}, {hFFE8, 1}, {hFFDC, 0}, {hFFEA, 3}},
                     {{hFFDF, 8}, {hFFDB, 0x42}, {hFFEA, 0}, {hFFE9, 0x22}, {hFFDC, 0x80}, {hFFD9, 0x5F},
                      {hFFDA, 0x60 + 4 - 2}}});
    cases.push_back({"state 30 ends 4 to the left", 0x6864,
                     {kBank02, {hFFDF, 30}, {hFFD9, 0x60}, {hFFDA, 0x60}, {hFFE8, 1}, {hFFDC, 0}},
                     {{hFFDF, 31}, {hFFDB, 0x42}, {hFFEA, 0}, {hFFDD, 0x20}, {hFFE9, 0x24}, {hFFDC, 0x80},
                      {hFFD9, 0x5F}, {hFFDA, 0x60 - 4}}});
    // The pauses: no movement on a pass that finds the timer running, the one that empties it too.
    for (u16 e : {0x642B, 0x6548, 0x66E9})
        cases.push_back({"a pause", e, {kBank02, {hFFEC, 1}, {hFFDA, 0x60}, {hFFE9, 0x24}},
                         {{hFFEC, 0}, {hFFDA, 0x60}, {hFFE9, 0x24}}});
    // An arc step: both tables read at the index, then the index moves on.
    cases.push_back({"an arc step", 0x6448, {kBank02, {hFFE0, 4}, {hFFD9, 0x60}, {hFFDA, 0x60}, {hFFDF, 4}},
                     {{hFFE0, 5}, {hFFD9, (u8)(0x60 + arc_step(0x6472, 4))}, {hFFDA, (u8)(0x60 - arc_step(0x648C, 4))},
                      {hFFDF, 4}}});
    rig_run_cases(cart, cases);
}

TEST_F(Route, AWholeLapThroughTheHandler)
{
    // The lap's passes and displacement from the route's table: a run of counter c at speed s takes
    // c / s passes and moves c; an arc of n steps takes n + 1 passes; state 7's end adds X + 4 and
    // one pass of state 8 (2 of its counter), state 30's end X - 4; state 3's pause of 0x40 passes.
    struct Run {
        char axis;
        int sign, counter, speed;
    };
    const std::vector<std::pair<int, Run>> runs = {
        {3, {'X', -1, 0x24, 2}},  {5, {'X', -1, 0x4C, 2}},  {7, {'Y', -1, 0x1C, 1}},  {8, {'X', -1, 0x24, 2}},
        {9, {'X', 1, 0x24, 2}},   {11, {'X', 1, 0x50, 2}},  {13, {'Y', -1, 0x44, 1}}, {15, {'X', -1, 0x1C, 2}},
        {16, {'Y', 1, 0x60, 3}},  {17, {'X', 1, 0x1C, 2}},  {19, {'X', 1, 0x24, 2}},  {20, {'X', -1, 0x24, 2}},
        {22, {'X', -1, 0x54, 2}}, {24, {'Y', -1, 0x44, 1}}, {26, {'X', 1, 0x1C, 2}},  {27, {'Y', 1, 0x60, 3}},
        {28, {'X', 1, 0x38, 2}},  {30, {'Y', -1, 0x3C, 1}}, {31, {'X', 1, 0x24, 2}},
    };
    int passes_total = 0x40 + 0x40 + 0x40, dx = 4 - 4, dy = 0; // the pauses of states 3, 9 and 20
    for (const auto& [state, r] : runs) {
        passes_total += r.counter / r.speed;
        (r.axis == 'X' ? dx : dy) += r.sign * r.counter;
    }
    passes_total -= 1; // the pass of state 8 taken in state 7's last
    for (const State& s : route()) {
        if (s.axis != 'A')
            continue;
        const int n = arc_steps(s.t1);
        passes_total += n + 1;
        for (int i = 0; i < n; i++) {
            dy += s.speed * arc_step(s.t1, i);
            dx += s.sx * arc_step(s.t2, i);
        }
    }
    GBContext* m = passes(kHandler, (u16)passes_total, [](GBContext* g) {
        rig_set(g, {hFFDF, 3});
        rig_set(g, {hFFEC, 0x40});
        rig_set(g, {hFFE9, 0x24});
        rig_set(g, {hFFD9, 0x50});
        rig_set(g, {hFFDA, 0x90});
        rig_set(g, {hFFE2, 0x45});
        rig_set(g, {hFFE7, 0});
        rig_set(g, {sAF29, 0});
    });
    EXPECT_EQ(rig_peek(m, hFFDF), 3);
    EXPECT_EQ(rig_peek(m, hFFEC), 0x40);
    EXPECT_EQ(rig_peek(m, hFFE9), 0x24);
    EXPECT_EQ(rig_peek(m, hFFDD), 0);
    EXPECT_EQ(rig_peek(m, hFFDE), 0x10);
    EXPECT_EQ(rig_peek(m, hFFD9), (u8)(0x50 + dy));
    EXPECT_EQ(rig_peek(m, hFFDA), (u8)(0x90 + dx));
    gb_context_destroy(m);
}

} // namespace
