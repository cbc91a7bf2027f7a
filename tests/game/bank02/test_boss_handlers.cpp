// The boss-part handlers: the hit frame (the saved shape, state and class, the stomp's shape and
// timer, the recoil), each kind's waiting state, the jump through the state table by state - 1,
// the hit-point path of the 0x5C36 kinds, the recoils and the beaten states.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

struct Handler {
    u16 entry, table;
    u8 stomp_shape;
    int stomp_timer; // -1: the recoil time sAFCD
    int states;
};

const Handler kHandlers[] = {
    {0x53A7, 0x53F0, 0x00, -1, 7},   {0x56FE, 0x5754, 0x11, -1, 7},   {0x5E07, 0x5E5D, 0x1F, -1, 5},
    {0x5EF4, 0x5F38, 0x30, 0x68, 7}, {0x6372, 0x63C1, 0x4A, 0x30, 15}, {0x68AB, 0x690E, 0x52, -1, 9},
    {0x6B8B, 0x6C04, 0x52, -1, 11},  {0x6D93, 0x6DFD, 0x52, -1, 13},
};

// A part hit (or not) in slot 1: shape 0x41, state 4, class 0x45, timer 0x0C, hit points 3.
std::vector<RigVal> part(u8 events, u8 state = 4)
{
    return {kBank02,     {sAF29, 0x20}, {hFFE7, events}, {hFFDB, 0x41}, {hFFDF, state}, {hFFE2, 0x45},
            {hFFEC, 0x0C}, {hFFD8, 3},   {sAFCD, 0x50},   {sAFC5, 6},    {sAF3E, 0},     {sAFC3, 0},
            {kStateSeen, 0xEE}, {hFFF0, 1}, {RIG_WORD | sA266, 0x0100}};
}

class BossHandlers : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_state_probes(&cart);
        for (const Handler& h : kHandlers)
            place_state_table(&cart, h.table, h.states);
        place_state_table(&cart, 0x5CA2, 5);
        place_state_table(&cart, 0x5D79, 5);
        place_state_table(&cart, 0x6105, 9);
    }
};

TEST_F(BossHandlers, HitsSaveTheStateAndStartTheRecoil)
{
    std::vector<RigCase> cases;
    for (const Handler& h : kHandlers) {
        u8 timer = (u8)(h.stomp_timer < 0 ? 0x50 : h.stomp_timer);
        cases.push_back({"stomp", h.entry, part(0x01),
                         {{sAF37, 0x41}, {sAFC4, 4}, {sAFCC, 0x45}, {hFFDB, h.stomp_shape}, {hFFEC, timer},
                          {hFFE2, 0}, {hFFDF, 1}, {kStateSeen, 0xEE}}});
        cases.push_back({"projectile: shape and timer kept", h.entry, part(0x02),
                         {{sAF37, 0x41}, {sAFC4, 4}, {sAFCC, 0x45}, {hFFDB, 0x41}, {hFFEC, 0x0C}, {hFFE2, 0},
                          {hFFDF, 1}}});
    }
    // Kind 0x10 pauses after a stomp (state 9, shape 0x35, timer 1; the pause runs from the next
    // pass); a projectile starts the recoil.
    cases.push_back({"kind 0x10 stomped", 0x60B9, part(0x01),
                     {{sAF37, 0x41}, {sAFC4, 4}, {sAFCC, 0x45}, {hFFDB, 0x35}, {hFFEC, 1}, {hFFE2, 0}, {hFFDF, 9},
                      {kStateSeen, 0xEE}}});
    cases.push_back({"kind 0x10 hit by a projectile", 0x60B9, part(0x02),
                     {{hFFDB, 0x41}, {hFFEC, 0x0C}, {hFFE2, 0}, {hFFDF, 1}}});
    rig_run_cases(cart, cases);
}

TEST_F(BossHandlers, StatesGoThroughTheTableByStateMinusOne)
{
    std::vector<RigCase> cases;
    for (const Handler& h : kHandlers)
        for (u8 state : {(u8)1, (u8)h.states})
            cases.push_back({"state", h.entry, part(0x00, state), {{kStateSeen, (u8)(state - 1)}, {hFFDF, state}}});
    for (u16 entry : {0x5C36, 0x5D4F})
        for (u8 state : {1, 3, 5})
            cases.push_back({"state", entry, part(0x00, state), {{kStateSeen, (u8)(state - 1)}}});
    cases.push_back({"kind 0x10", 0x60B9, part(0x00, 9), {{kStateSeen, 8}}});
    rig_run_cases(cart, cases);
}

TEST_F(BossHandlers, TheRouteStepRunsFromStateThree)
{
    rig_watch(0x63FF);
    for (u8 state : {2, 3, 7}) {
        SCOPED_TRACE((int)state);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            for (const RigVal& v : part(0x00, state))
                rig_set(g, v);
        }), 0x6372);
        EXPECT_EQ(calls_among(m, {0x63FF}), state >= 3 ? std::vector<u16>{0x63FF} : std::vector<u16>{});
        EXPECT_EQ(rig_peek(m, kStateSeen), state - 1);
        gb_context_destroy(m);
    }
}

TEST_F(BossHandlers, WaitingStates)
{
    rig_watch(0x57FA);
    auto waiting = [](u16 countdown, u8 counter, std::initializer_list<RigVal> more = {}) {
        std::vector<RigVal> v = part(0x00, 0);
        v.push_back({RIG_WORD | sA266, countdown});
        v.push_back({hFFF0, counter});
        v.insert(v.end(), more);
        return v;
    };
    rig_run_cases(cart, {
        // 0x53A7: shape toggled with 6 every 4 passes; joins with shape 3, class 0x45.
        {"0x53A7 waits", 0x53A7, waiting(0x10, 4), {{hFFDB, 0x47}, {hFFDF, 0}}},
        {"0x53A7 joins", 0x53A7, waiting(0, 5), {{hFFDB, 0x03}, {hFFE2, 0x45}, {hFFDF, 3}, {kStateSeen, 0xEE}}},
        // 0x56FE: counts 0x70 frames after the countdown, then places itself and sounds.
        {"0x56FE waits for the countdown", 0x56FE, waiting(1, 0, {{hFFEC, 0x10}}), {{hFFEC, 0x10}, {hFFDF, 0}}},
        {"0x56FE counts", 0x56FE, waiting(0, 0, {{hFFEC, 0x10}}), {{hFFEC, 0x11}, {hFFDF, 0}}},
        {"0x56FE joins", 0x56FE, waiting(0, 0, {{hFFEC, 0x6F}, {sA470, 0}}),
         {{hFFEC, 0}, {hFFDF, 3}, {hFFEA, 8}, {sA470, 2}}, 0, nullptr,
         [](GBContext* m) { EXPECT_EQ(calls_among(m, {0x57FA}), std::vector<u16>{0x57FA}); }},
        // 0x5C36: turns every 16 passes; joins at once when the countdown is out.
        {"0x5C36 waits and turns", 0x5C36, waiting(1, 0x10, {{hFFDD, 0x00}}), {{hFFDD, 0x20}, {hFFDF, 0}}},
        // A part that joins runs its first fight state from the next pass.
        {"0x5C36 joins", 0x5C36, waiting(0, 1, {{sA470, 0}}),
         {{hFFDB, 0x20}, {hFFEC, 0}, {hFFDF, 3}, {hFFE2, 0x45}, {sA470, 4}, {kStateSeen, 0xEE}}},
        // 0x5D4F: only with exactly one part besides slot 0; clears the fight signal meanwhile.
        {"0x5D4F, two parts: waits", 0x5D4F, waiting(0, 1, {{sAFC1, 2}, {sAF26, 2}, {hFFEC, 0x2F}}),
         {{hFFEC, 0x2F}, {sAF26, 2}, {hFFDF, 0}}},
        {"0x5D4F, one part: counts", 0x5D4F, waiting(1, 1, {{sAFC1, 1}, {sAF26, 2}, {hFFEC, 0x10}}),
         {{hFFEC, 0x11}, {sAF26, 0}, {hFFDF, 0}}},
        {"0x5D4F joins at 0x30", 0x5D4F, waiting(1, 1, {{sAFC1, 1}, {hFFEC, 0x2F}}),
         {{hFFDB, 0x20}, {hFFEC, 0}, {hFFDF, 3}, {kStateSeen, 0xEE}}},
        {"0x5D4F waits and turns", 0x5D4F, waiting(1, 0x10, {{sAFC1, 2}, {hFFDD, 0x00}, {hFFDE, 0x00}}),
         {{hFFDD, 0x20}, {hFFDE, 0x00}, {hFFDF, 0}}},
        // 0x5E07: only when no part is left; at 0x30 creates its companion in slot 1 and joins.
        {"0x5E07, a part left: waits", 0x5E07, waiting(0, 1, {{sAFC1, 1}, {hFFEC, 0x2F}}), {{hFFEC, 0x2F}}},
        // Its turn every 16 passes flips the mirror bit of the attribute byte, not of the next byte.
        {"0x5E07 waits and turns", 0x5E07, waiting(0, 0x10, {{sAFC1, 1}, {hFFDD, 0x00}, {hFFDE, 0x10}}),
         {{hFFDD, 0x20}, {hFFDE, 0x10}, {hFFDF, 0}}},
        {"0x5E07 joins with its companion", 0x5E07, waiting(0, 1, {{sAFC1, 0}, {hFFEC, 0x2F}, {sAF26, 2}}),
         {{hFFDF, 3}, {hFFDB, 0x20}, {sAF26, 0}, {sAFC1, 1}, {sAD25, 0x0D}, {sAD2B, 0x0E}, {kStateSeen, 0xEE}}},
        // 0x5EF4, 0x60B9, 0x6372: join when the countdown is out.
        {"0x5EF4 joins", 0x5EF4, waiting(0, 1), {{hFFDF, 3}, {hFFE2, 0x45}, {hFFE8, 0x20}, {hFFE9, 0x20}}},
        {"0x5EF4 waits", 0x5EF4, waiting(2, 1), {{hFFDF, 0}, {hFFE8, 0}}},
        {"0x60B9 joins", 0x60B9, waiting(0, 1, {{sAFC7, 0}}), {{hFFDF, 3}, {hFFE2, 0x45}, {sAFC7, 4}, {hFFEC, 1}}},
        {"0x60B9 waits", 0x60B9, waiting(1, 1, {{sAFC7, 0}}), {{hFFDF, 0}, {sAFC7, 0}, {hFFEC, 0x0C}}},
        {"0x6372 joins", 0x6372, waiting(0, 1),
         {{hFFDF, 3}, {hFFE2, 0x45}, {hFFE9, 0x24}, {hFFDE, 0x10}, {kStateSeen, 0xEE}}},
        {"0x6372 waits", 0x6372, waiting(0x0100, 1, {{hFFE9, 0x11}, {hFFDE, 0x00}}),
         {{hFFDF, 0}, {hFFE9, 0x11}, {hFFDE, 0x00}}},
        // 0x68AB: a countdown of 0x61 sounds (0x68FF); while sAFCF is set the shape blinks every 8.
        {"0x68AB at 0x61", 0x68AB, waiting(0x0161, 3, {{sAFCF, 0}}), {{sAFCF, 1}, {sA470, 0x0F}, {hFFDB, 0x41}}},
        {"0x68AB blinks", 0x68AB, waiting(0x0100, 8, {{sAFCF, 1}}), {{hFFDB, 0x40}, {hFFDF, 0}}},
        {"0x68AB blinks only every 8 passes", 0x68AB, waiting(0x0100, 6, {{sAFCF, 1}}), {{hFFDB, 0x41}, {hFFDF, 0}}},
        {"0x68AB joins", 0x68AB, waiting(0, 3, {{sAFCF, 1}}), {{sAFCF, 0}, {hFFDF, 3}, {hFFE2, 0x41}, {hFFDB, 0x4F}}},
        // 0x6B8B and 0x6D93: at once, with their marker part in the slot after the last.
        {"0x6B8B", 0x6B8B, waiting(1, 1, {{sAFC1, 0}}),
         {{hFFDF, 7}, {hFFEC, 0x20}, {sAFC1, 1}, {sAD25, 0x16}, {sAD2B, 0x0E}, {sAF36, 0}}},
        {"0x6D93", 0x6D93, waiting(1, 1, {{sAFC1, 1}}),
         {{hFFDF, 0x0C}, {hFFEC, 0x20}, {sAFC1, 2}, {sAD45, 0x19}, {sAD4B, 0x0E}}},
    });
}

TEST_F(BossHandlers, HitPointsOfTheKindsWithTheirOwn)
{
    auto hit = [](u8 events, u8 hp) {
        return std::vector<RigVal>{kBank02, {hFFE7, events}, {hFFD8, hp}, {hFFDB, 0x41}, {hFFDF, 4}, {hFFE2, 0x45},
                                   {hFFEC, 0x0C}, {sAFCD, 0x50}, {sAFCA, 0x2A}, {sA460, 0}, {sA470, 0}, {sAF29, 0x20}};
    };
    for (u16 entry : {0x5C36, 0x5D4F}) {
        rig_run_cases(cart, {
            {"projectile, 2 left: 1", entry, hit(0x02, 2),
             {{hFFD8, 1}, {hFFDF, 1}, {hFFE2, 0}, {hFFDB, 0x41}, {hFFEC, 0x0C}, {sA470, 9}, {sA460, 0}, {sAFC4, 4}}},
            {"stomp, 3 left: 1", entry, hit(0x01, 3),
             {{hFFD8, 1}, {hFFDF, 1}, {hFFDB, 0x1F}, {hFFEC, 0x50}, {sA460, 0x13}, {sA470, 0}, {sAF37, 0x41}}},
            {"stomp, 2 left: beaten", entry, hit(0x01, 2), {{hFFD8, 0}, {hFFDF, 2}, {hFFEC, 0x20}, {hFFDB, 0x2A}}},
            {"stomp, 1 left: below 0, beaten", entry, hit(0x01, 1), {{hFFD8, 0xFF}, {hFFDF, 2}, {hFFDB, 0x2A}}},
            {"projectile, 1 left: beaten", entry, hit(0x02, 1), {{hFFD8, 0}, {hFFDF, 2}, {hFFE2, 0}}},
        });
    }
}

TEST_F(BossHandlers, Recoils)
{
    auto recoil = [](u8 timer, u8 counter, std::initializer_list<RigVal> more = {}) {
        std::vector<RigVal> v = {kBank02,      {hFFDF, 1},    {hFFEC, timer}, {hFFF0, counter}, {hFFDB, 0x60},
                                 {hFFDE, 0x00}, {hFFE2, 0},   {sAF37, 0x41},  {sAFC4, 5},       {sAFCC, 0x47},
                                 {sAF26, 0},   {sAFCA, 0x2A}, {hFFEA, 0}};
        v.insert(v.end(), more);
        return v;
    };
    rig_run_cases(cart, {
        {"0x5CAC counts, flashing", 0x5CAC, recoil(3, 4), {{hFFEC, 2}, {hFFDF, 1}, {hFFDE, 0x08}}},
        {"0x5CAC ends: back as it was hit", 0x5CAC, recoil(1, 1, {{hFFDE, 0x08}}),
         {{hFFEC, 0}, {hFFDE, 0}, {hFFDB, 0x41}, {hFFDF, 5}, {hFFE2, 0x47}}},
        {"0x5CAC with the timer at 0: one frame", 0x5CAC, recoil(0, 1), {{hFFDF, 5}, {hFFE2, 0x47}}},
        {"0x5CAC once the boss is beaten", 0x5CAC, recoil(1, 1, {{sAF26, 1}}),
         {{hFFDF, 2}, {hFFEC, 0x20}, {hFFDB, 0x2A}}},
        {"0x53FE counts, toggling the shape, flashing", 0x53FE, recoil(3, 4),
         {{hFFEC, 2}, {hFFDB, 0x61}, {hFFDE, 0x08}}},
        {"0x53FE shows shape 4 for 16 frames", 0x53FE, recoil(0, 1, {{hFFEA, 3}}),
         {{hFFDB, 4}, {hFFEA, 4}, {hFFDF, 1}}},
        {"0x53FE ends, hittable", 0x53FE, recoil(0, 1, {{hFFEA, 0x0F}, {hFFDE, 0x08}}),
         {{hFFEA, 0}, {hFFDE, 0}, {hFFDB, 0x41}, {hFFDF, 5}, {hFFE2, 0x45}}},
        {"0x53FE once the boss is beaten", 0x53FE, recoil(1, 1, {{sAF26, 2}}), {{hFFDF, 2}, {hFFDB, 0x2A}}},
        {"0x5762 ends in state 5", 0x5762, recoil(1, 1, {{hFFDE, 0x08}}),
         {{hFFDE, 0}, {hFFDB, 0x14}, {hFFDF, 5}, {hFFE2, 0}}},
        {"0x5762 once the boss is beaten", 0x5762, recoil(0, 1, {{sAF26, 1}}), {{hFFDF, 2}, {hFFDB, 0x2A}}},
    });
}

TEST_F(BossHandlers, BeatenStatesAndTheStompPause)
{
    auto beaten = [](u8 timer, u8 slot_low, u8 counter, std::initializer_list<RigVal> more = {}) {
        std::vector<RigVal> v = {kBank02,     {hFFDF, 2}, {hFFD5, 0x0A}, {hFFEC, timer}, {sAF29, slot_low},
                                 {hFFF0, counter}, {hFFDB, 0x2A}, {hFFDE, 0x08}, {hFFEA, 2}, {sA468, 0}};
        v.insert(v.end(), more);
        return v;
    };
    const std::vector<RigVal> changed = {{hFFDF, 0}, {hFFD5, 3}, {hFFEA, 0}, {hFFDE, 0}};
    auto with = [&](std::initializer_list<RigVal> more) {
        std::vector<RigVal> v = changed;
        v.insert(v.end(), more);
        return v;
    };
    rig_run_cases(cart, {
        {"flashing", 0x5443, beaten(5, 0, 4), {{hFFEC, 4}, {hFFDF, 2}, {hFFD5, 0x0A}, {hFFDE, 0x00}}},
        // The run in which it changes kind does nothing more: the part stays where it is.
        {"slot 0 becomes kind 3, sound 0xFF", 0x5443, beaten(1, 0, 1, {{hFFD9, 0x50}, {hFFE0, 0}}),
         with({{sA468, 0xFF}, {hFFDB, 0x2A}, {hFFD9, 0x50}, {hFFE0, 0}})},
        {"slot 1 becomes kind 3 quietly", 0x5443, beaten(1, 0x20, 1), with({{sA468, 0}})},
        {"timer 0: 256 runs", 0x5443, beaten(0, 0, 1), {{hFFEC, 0xFF}, {hFFDF, 2}}},
        {"with the shape toggled", 0x5CD4, beaten(1, 0, 2), with({{hFFDB, 0x2B}, {sA468, 0xFF}})},
        {"with the four-shape run", 0x612C, beaten(2, 0, 4), {{hFFDB, 0x2B}, {hFFEA, 3}, {hFFEC, 1}}},
        {"the four-shape run waits for its 4th pass", 0x612C, beaten(2, 0, 2), {{hFFDB, 0x2A}, {hFFEA, 2}, {hFFEC, 1}}},
        {"stomp pause: one run", 0x6117, {kBank02, {hFFDF, 9}, {hFFEC, 1}, {sAFCD, 0x50}, {sA470, 0}},
         {{sA470, 5}, {hFFDF, 1}, {hFFEC, 0x50}}},
        {"stomp pause counting", 0x6117, {kBank02, {hFFDF, 9}, {hFFEC, 3}, {sA470, 0}},
         {{sA470, 0}, {hFFDF, 9}, {hFFEC, 2}}},
    });
}

} // namespace
