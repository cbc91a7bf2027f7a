// The arc flyers: four arcs drawn from step tables (the tests' own), the first towards the player.
#include "tests/game/bank16/last_kinds.h"

namespace {

constexpr u16 kFirst = 0x6DDD, kSecond = 0x6EF4;

RigCase at(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect)
{
    return RigCase{name, entry, kind_object(set), expect, 0, [](GBContext* m) { object_flat_terrain(m, 8); }};
}

struct Kind {
    const char* name;
    u16 entry;
    const ArcTables* t;
};
const Kind kKinds[] = {{"first kind", kFirst, &kArcFirst}, {"second kind", kSecond, &kArcSecond}};

// Per arc state: the tables' pair (0: arcs 1-2, 1: arcs 3-4), the signs of the moves, the next arc.
const struct {
    u8 pair;
    int dx, dy;
    u8 next;
} kArcs[5] = {{}, {0, -1, -1, 3}, {0, 1, -1, 4}, {1, 1, 1, 2}, {1, -1, 1, 1}};

TEST(ArcFlyers, SetUp)
{
    std::vector<RigCase> cases;
    static std::vector<std::string> names;
    names.clear();
    names.reserve(4);
    for (const Kind& k : kKinds) {
        names.push_back(std::string(k.name) + ": arc 2 towards a player at +X");
        cases.push_back(at(names.back().c_str(), k.entry, {{hFFDF, 0}, {hFFF0, 1}},
                           {{hFFDF, 2}, {hFFDD, 0x20}, {hFFE2, 0x48}, {hFFDE, 0x10}, {hFFE9, 0}}));
        names.push_back(std::string(k.name) + ": arc 1 with the player level with it");
        cases.push_back(at(names.back().c_str(), k.entry,
                           {{hFFDF, 0}, {hFFF0, 1}, {RIG_WORD | sAF30, 0x0150}, {hFFDD, 0x20}},
                           {{hFFDF, 1}, {hFFDD, 0}, {hFFE2, 0x48}}));
    }
    rig_run_cases(last_cart(), cases);
}

// Each arc's steps at its first, a middle and its last index, and its end: the next arc from its
// first step, nothing moved.
TEST(ArcFlyers, Arcs)
{
    std::vector<RigCase> cases;
    static std::vector<std::string> names;
    names.clear();
    names.reserve(64);
    for (const Kind& k : kKinds)
        for (u8 state = 1; state <= 4; state++) {
            const auto& a = kArcs[state];
            const std::vector<u8>& across = k.t->across[a.pair];
            const std::vector<u8>& down = k.t->down[a.pair];
            const u8 last = (u8)(across.size() - 1);
            for (u8 i : {(u8)0, (u8)7, last}) {
                names.push_back(std::string(k.name) + ", arc " + std::to_string(state) + ", step " + std::to_string(i));
                cases.push_back(at(names.back().c_str(), k.entry, {{hFFDF, state}, {hFFE9, i}, {hFFF0, 1}},
                                   {{hFFDF, state},
                                    {hFFE9, (u16)(i + 1)},
                                    {hFFD1, (u16)(0x50 + a.dx * across[i])},
                                    {hFFD4, (u16)(0x80 + a.dy * down[i])}}));
            }
            names.push_back(std::string(k.name) + ", arc " + std::to_string(state) + "'s end byte");
            cases.push_back(
                at(names.back().c_str(), k.entry, {{hFFDF, state}, {hFFE9, (u8)(last + 1)}, {hFFF0, 1}},
                   {{hFFDF, a.next}, {hFFE9, 0}, {hFFD1, 0x50}, {hFFD4, 0x80}, {hFFD0, 0x01}, {hFFD3, 0x01}}));
        }
    rig_run_cases(last_cart(), cases);
}

TEST(ArcFlyers, FramesEveryFourthRun)
{
    rig_run_cases(last_cart(), {
                                   at("first kind", kFirst, {{hFFDF, 1}, {hFFF0, 4}, {hFFEA, 3}, {hFFDB, 0x30}},
                                      {{hFFEA, 0}, {hFFE9, 1}, {hFFDB, 0x2E}}),
                                   at("first kind, not on other runs", kFirst,
                                      {{hFFDF, 1}, {hFFF0, 6}, {hFFEA, 3}, {hFFDB, 0x30}}, {{hFFEA, 3}, {hFFDB, 0x30}}),
                                   at("second kind, not on other runs", kSecond,
                                      {{hFFDF, 1}, {hFFF0, 6}, {hFFEA, 3}, {hFFDB, 0x30}}, {{hFFEA, 3}, {hFFDB, 0x30}}),
                               });
}

// An arc whose list begins with the end byte takes one run and moves nothing.
TEST(ArcFlyers, AnEmptyArc)
{
    RigCart cart = last_cart();
    rig_table(&cart, kObjectBank, kArcSecond.across_at[1], {0x80});
    rig_run_cases(cart, {
                            at("second kind, arc 3 empty", kSecond, {{hFFDF, 3}, {hFFE9, 0}, {hFFF0, 1}},
                               {{hFFDF, 2}, {hFFE9, 0}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
                            at("arc 4 too (the same list)", kSecond, {{hFFDF, 4}, {hFFE9, 0}, {hFFF0, 1}},
                               {{hFFDF, 1}, {hFFE9, 0}, {hFFD1, 0x50}, {hFFD4, 0x80}}),
                        });
}

// Only the byte 0x80 ends an arc: a step of 0x81 is flown like any other (across into the high
// byte), in each arc of both kinds.
TEST(ArcFlyers, OnlyTheEndByteEnds)
{
    constexpr u8 kAt = 5;
    RigCart cart = last_cart();
    for (const Kind& k : kKinds)
        for (u16 list : k.t->across_at)
            rig_table(&cart, kObjectBank, (u16)(list + kAt), {0x81});
    std::vector<RigCase> cases;
    static std::vector<std::string> names;
    names.clear();
    names.reserve(8);
    for (const Kind& k : kKinds)
        for (u8 state = 1; state <= 4; state++) {
            const auto& a = kArcs[state];
            const u16 x = (u16)(0x0150 + a.dx * 0x81);
            names.push_back(std::string(k.name) + ", arc " + std::to_string(state) + ": a step of 0x81");
            cases.push_back(at(names.back().c_str(), k.entry, {{hFFDF, state}, {hFFE9, kAt}, {hFFF0, 1}},
                               {{hFFDF, state},
                                {hFFE9, kAt + 1},
                                {hFFD0, (u16)(x >> 8)},
                                {hFFD1, (u16)(x & 0xFF)},
                                {hFFD4, (u16)(0x80 + a.dy * k.t->down[a.pair][kAt])}}));
        }
    rig_run_cases(cart, cases);
}

// A whole loop from arc 1: the arcs 1, 3, 2, 4 and back to 1, each one run longer than its steps;
// across, the loop comes back where it began, and it ends as much higher as the rising arcs
// climb more than the falling ones come down.
TEST(ArcFlyers, TheLoop)
{
    for (const Kind& k : kKinds) {
        GBContext* ctx = object_sequence(
            last_cart(),
            [](GBContext* m) {
                object_flat_terrain(m, 8);
                for (const RigVal& v : kind_object({{hFFDF, 1}, {hFFE9, 0}}))
                    rig_set(m, v);
            },
            [&](GBContext* m, RigMode mode) {
                const u16 x0 = object_x(m), y0 = object_y(m);
                int rise = 0, fall = 0;
                for (u8 b : k.t->down[0])
                    rise += b;
                for (u8 b : k.t->down[1])
                    fall += b;
                std::vector<u8> order;
                u8 frame = 1;
                for (int arc = 0; arc < 4; arc++) {
                    const u8 state = rig_peek(m, hFFDF);
                    order.push_back(state);
                    const size_t runs = k.t->across[kArcs[state].pair].size() + 1;
                    for (size_t r = 0; r < runs; r++) {
                        rig_poke(m, hFFF0, frame);
                        frame += 4;
                        object_call(m, k.entry, mode);
                    }
                }
                order.push_back(rig_peek(m, hFFDF));
                EXPECT_EQ(order, (std::vector<u8>{1, 3, 2, 4, 1})) << k.name;
                EXPECT_EQ(object_x(m), x0) << k.name;
                EXPECT_EQ(object_y(m), (u16)(y0 - 2 * rise + 2 * fall)) << k.name;
                EXPECT_EQ(rig_peek(m, hFFE9), 0);
            });
        rig_destroy(ctx);
    }
}

} // namespace
