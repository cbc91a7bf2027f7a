// The animation helpers: the frame and attribute toggles at their rates, the steppers through
// their step tables with their phase, wrap and mirroring, and their registers.
#include "tests/game/bank16/object_rig.h"

namespace {

// The steps the cartridge's tables are not given for: the test's own, told apart by value.
constexpr u16 kSteps7603 = 0x7603, kSteps7635 = 0x7635;

RigCart animation_cart()
{
    RigCart cart = object_cart();
    rig_table(&cart, kObjectBank, kSteps7603, {0x10, 0x20, 0x30, 0x40});
    rig_table(&cart, kObjectBank, kSteps7635, {0x01, 0x02, 0x03, 0x04});
    return cart;
}

// A toggle acts on engine frames where (hFFF0 & mask) = 0: shown with such a frame (toggled) and
// with one that has only the mask's highest bit set (nothing), on which any narrower mask would
// act; B and C are kept.
TEST(Animation, Toggles)
{
    const struct {
        u16 entry;
        u8 mask;
        u16 field;
        u8 value;
    } toggles[] = {
        {0x7511, 7, hFFDB, 0x01}, {0x751A, 3, hFFDB, 0x01}, {0x7521, 1, hFFDB, 0x01},
        {0x7518, 0, hFFDB, 0x01}, {0x7539, 3, hFFDB, 0x1B}, {0x752D, 1, hFFDB, 0x06},
        {0x7678, 7, hFFDD, 0x20}, {0x7684, 3, hFFDE, 0x08}, {0x768B, 1, hFFDE, 0x08},
    };
    std::vector<RigCase> cases;
    for (const auto& t : toggles) {
        const u8 acting = (u8)(0x40 & ~t.mask), idle = (u8)(acting + (t.mask + 1) / 2);
        cases.push_back({"acting",
                         t.entry,
                         in_bank16({{hFFF0, acting}, {t.field, 0x84}, {RIG_BC, 0x1234}, {hFFDF, 2}}),
                         {{t.field, (u16)(0x84 ^ t.value)}, {RIG_BC, 0x1234}, {hFFDF, 2}}});
        if (t.mask)
            cases.push_back({"not on this frame",
                             t.entry,
                             in_bank16({{hFFF0, idle}, {t.field, 0x84}}),
                             {{t.field, 0x84}, {RIG_FZ, 0}}});
    }
    rig_run_cases(animation_cart(), cases);
}

TEST(Animation, TwoTogglesInOneRunCancel)
{
    GBContext* ctx = object_sequence(
        animation_cart(),
        [](GBContext* m) {
            rig_poke(m, hFFF0, 4);
            rig_poke(m, hFFDB, 0x30);
        },
        [](GBContext* m, RigMode mode) {
            object_call(m, 0x751A, mode);
            object_call(m, 0x751A, mode);
        });
    EXPECT_EQ(rig_peek(ctx, hFFDB), 0x30);
    rig_destroy(ctx);
}

// Steppers: the phase hFFEA counts up to its period and wraps to 0; the frame moves by the step
// of the new phase. Those that mirror face +X in phase 3 only.
TEST(Animation, Steppers)
{
    const struct {
        u16 entry;
        u8 mask, period;
        u16 steps;
        bool mirror;
    } steppers[] = {
        {0x7545, 3, 4, 0x757A, true},  {0x754C, 1, 4, 0x757A, true},  {0x7607, 3, 4, 0x7635, true},
        {0x757E, 3, 4, 0x75A2, false}, {0x7585, 1, 4, 0x75A2, false}, {0x75A6, 7, 3, 0x75D3, false},
        {0x75AD, 3, 3, 0x75D3, false}, {0x75B6, 1, 3, 0x75D3, false}, {0x75B4, 0, 3, 0x75D3, false},
        {0x75D8, 7, 4, 0x7603, false}, {0x75DF, 3, 4, 0x7603, false}, {0x75E6, 1, 4, 0x7603, false},
    };
    RigCart cart = animation_cart();
    auto step = [&](u16 table, int phase) { return cart.rom[(size_t)kObjectBank * 0x4000 + (table - 0x4000) + phase]; };
    std::vector<RigCase> cases;
    for (const auto& s : steppers) {
        const u8 acting = (u8)(0x40 & ~s.mask);
        // A step within the cycle, the wrap, and for the mirroring ones the step into phase 3.
        std::vector<int> phases = {1, s.period - 1};
        if (s.mirror)
            phases.push_back(2);
        for (int phase : phases) {
            const int next = phase + 1 == s.period ? 0 : phase + 1;
            std::vector<RigVal> expect = {
                {hFFEA, (u16)next}, {hFFDB, (u16)((0x80 + step(s.steps, next)) & 0xFF)}, {RIG_BC, 0x1234}};
            expect.push_back({hFFDD, (u16)(s.mirror && next == 3 ? 0x60 : 0x40)});
            cases.push_back(
                {"a step", s.entry,
                 in_bank16({{hFFF0, acting}, {hFFEA, (u16)phase}, {hFFDB, 0x80}, {hFFDD, 0x40}, {RIG_BC, 0x1234}}),
                 expect});
        }
        if (s.mirror)
            cases.push_back({"the step into phase 3 sets bit 5 alone",
                             s.entry,
                             in_bank16({{hFFF0, acting}, {hFFEA, 2}, {hFFDB, 0x80}, {hFFDD, 0x00}}),
                             {{hFFEA, 3}, {hFFDD, 0x20}}});
        if (s.mirror)
            cases.push_back({"the wrap turns back to -X, other bits kept",
                             s.entry,
                             in_bank16({{hFFF0, acting}, {hFFEA, 3}, {hFFDB, 0x80}, {hFFDD, 0x60}}),
                             {{hFFEA, 0}, {hFFDD, 0x40}}});
        if (s.mirror)
            cases.push_back({"the wrap clears bit 5 alone",
                             s.entry,
                             in_bank16({{hFFF0, acting}, {hFFEA, 3}, {hFFDB, 0x80}, {hFFDD, 0xFF}}),
                             {{hFFEA, 0}, {hFFDD, 0xDF}}});
        if (s.mask)
            cases.push_back({"not on this frame (only the mask's highest bit set)",
                             s.entry,
                             in_bank16({{hFFF0, (u16)(acting + (s.mask + 1) / 2)}, {hFFEA, 1}, {hFFDB, 0x80}}),
                             {{hFFEA, 1}, {hFFDB, 0x80}}});
    }
    rig_run_cases(cart, cases);
}

// Left at or above its period by other code, a stepper counts on (wrapping at 256) and adds
// whatever byte lies at that distance from its table.
TEST(Animation, APhaseBeyondThePeriod)
{
    RigCart cart = animation_cart();
    const u8 beyond = cart.rom[(size_t)kObjectBank * 0x4000 + (0x75D3 - 0x4000) + 5];
    rig_run_cases(cart, {
                            {"three-step stepper at phase 4",
                             0x75B4,
                             in_bank16({{hFFEA, 4}, {hFFDB, 0x10}}),
                             {{hFFEA, 5}, {hFFDB, (u16)((0x10 + beyond) & 0xFF)}}},
                            {"phase 0xFF wraps to 0, which is not the period",
                             0x75B4,
                             in_bank16({{hFFEA, 0xFF}, {hFFDB, 0x10}}),
                             {{hFFEA, 0}, {hFFDB, (u16)((0x10 + 0xFE) & 0xFF)}}},
                        });
}

// The eight-step cycle: upside down from its third call to its sixth, back to phase 0 on the
// eighth; the frame runs through the steps -1, +1, +1, -1, -1, +1, +1, -1.
TEST(Animation, UpsideDownCycle)
{
    std::vector<u8> flips, frames, phases;
    GBContext* ctx = object_sequence(
        animation_cart(),
        [](GBContext* m) {
            rig_poke(m, hFFEA, 0);
            rig_poke(m, hFFDB, 0x50);
            rig_poke(m, hFFDD, 0x20);
            rig_poke(m, hFFF0, 3); // no gate
        },
        [&](GBContext* m, RigMode mode) {
            flips.clear();
            frames.clear();
            phases.clear();
            for (int call = 1; call <= 9; call++) {
                object_call(m, 0x7639, mode);
                flips.push_back(rig_peek(m, hFFDD));
                frames.push_back(rig_peek(m, hFFDB));
                phases.push_back(rig_peek(m, hFFEA));
            }
        });
    EXPECT_EQ(phases, (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_EQ(flips, (std::vector<u8>{0x20, 0x20, 0x60, 0x60, 0x60, 0x20, 0x20, 0x20, 0x20}));
    EXPECT_EQ(frames, (std::vector<u8>{0x51, 0x52, 0x51, 0x50, 0x51, 0x52, 0x51, 0x50, 0x51}));
    rig_destroy(ctx);
}

// Upright again at phase 6: bit 6 alone is cleared; at phase 3 bit 6 alone is set.
TEST(Animation, UpsideDownTouchesBit6Alone)
{
    rig_run_cases(animation_cart(),
                  {
                      {"phase 6", 0x7639, in_bank16({{hFFEA, 5}, {hFFDD, 0xFF}}), {{hFFEA, 6}, {hFFDD, 0xBF}}},
                      {"phase 3", 0x7639, in_bank16({{hFFEA, 2}, {hFFDD, 0x00}}), {{hFFEA, 3}, {hFFDD, 0x40}}},
                  });
}

// The facing toggle mirrors the image on every 8th engine frame and leaves the state alone.
TEST(Animation, MirrorEveryEighthFrame)
{
    std::vector<u8> flips;
    GBContext* ctx = object_sequence(
        animation_cart(),
        [](GBContext* m) {
            rig_poke(m, hFFDD, 0x00);
            rig_poke(m, hFFDF, 1);
        },
        [&](GBContext* m, RigMode mode) {
            flips.clear();
            for (u8 frame = 1; frame <= 17; frame++) {
                rig_poke(m, hFFF0, frame);
                object_call(m, 0x7678, mode);
                flips.push_back(rig_peek(m, hFFDD));
            }
        });
    EXPECT_EQ(flips[6], 0x00);
    EXPECT_EQ(flips[7], 0x20) << "frame 8";
    EXPECT_EQ(flips[14], 0x20);
    EXPECT_EQ(flips[15], 0x00) << "frame 16";
    EXPECT_EQ(rig_peek(ctx, hFFDF), 1);
    rig_destroy(ctx);
}

} // namespace
