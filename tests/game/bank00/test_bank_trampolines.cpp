// The far calls between the object banks, the helpers that the object code calls directly, and
// the layout of the upper home bank that other code relies on (entries, resume points, data).
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "tests/game/bank00/vblank_inside.h"
#include "tests/game/rig_cases.h"

namespace {

// Stands in for a far call's target: changes every register but A and every flag, so that what
// the caller gets back shows both that its registers reached the target and that the target's
// came back. It notes A and the bank shadow on arrival: an interrupt taken inside the target
// maps the bank the shadow names on its way out.
u8 s_a_on_arrival, s_shadow_on_arrival;
void target(GBContext* c)
{
    s_a_on_arrival = c->a;
    s_shadow_on_arrival = rig_peek(c, sA24E);
    c->b += 1;
    c->c ^= 0xFF;
    c->d += 2;
    c->e += 3;
    c->h ^= 0x0F;
    c->l += 5;
    c->f_z ^= 1;
    c->f_n ^= 1;
    c->f_h ^= 1;
    c->f_c ^= 1;
    rig_ret(c);
}

const std::vector<RigVal> kIn = {{RIG_BC, 0x1020}, {RIG_DE, 0x3040}, {RIG_HL, 0x5060}, {RIG_FZ, 1}, {RIG_FN, 0},
                                 {RIG_FH, 1}, {RIG_FC, 0}};
const std::vector<RigVal> kOut = {{RIG_BC, 0x11DF}, {RIG_DE, 0x3243}, {RIG_HL, 0x5F65}, {RIG_FZ, 0}, {RIG_FN, 1},
                                  {RIG_FH, 0}, {RIG_FC, 1}};

struct Member {
    u16 entry;
    u8 bank;
    u16 target;
    u8 back;
};

// Every call trampoline with a target that is its own routine.
const Member kMembers[] = {
    {0x3A00, 0x03, 0x6C31, 0x02}, {0x3A28, 0x03, 0x6C40, 0x02}, {0x3A3C, 0x02, 0x4240, 0x16},
    {0x3A50, 0x16, 0x4000, 0x02}, {0x3A78, 0x16, 0x731D, 0x02}, {0x3A8C, 0x02, 0x45AA, 0x16},
    {0x3AA0, 0x02, 0x463C, 0x16}, {0x3AB4, 0x02, 0x45DC, 0x16}, {0x3AC8, 0x02, 0x4638, 0x16},
    {0x3ADC, 0x02, 0x45FC, 0x16}, {0x3AF0, 0x02, 0x43EC, 0x16}, {0x3B04, 0x02, 0x4403, 0x16},
    {0x3B18, 0x02, 0x4318, 0x16}, {0x3B2C, 0x02, 0x4338, 0x16}, {0x3B40, 0x02, 0x4358, 0x16},
    {0x3B54, 0x02, 0x4381, 0x16}, {0x3B68, 0x02, 0x4394, 0x16}, {0x3B7C, 0x02, 0x43B0, 0x16},
    {0x3B90, 0x02, 0x43D0, 0x16}, {0x3BA4, 0x02, 0x441A, 0x16}, {0x3BB8, 0x02, 0x443C, 0x16},
    {0x3BCC, 0x02, 0x4462, 0x16}, {0x3BE0, 0x02, 0x4484, 0x16}, {0x3BF4, 0x02, 0x44A6, 0x16},
    {0x3C08, 0x02, 0x44C8, 0x16}, {0x3C1C, 0x02, 0x44EA, 0x16}, {0x3C30, 0x02, 0x4510, 0x16},
    {0x3C44, 0x02, 0x4532, 0x16}, {0x3C58, 0x02, 0x4554, 0x16}, {0x3C6C, 0x16, 0x72D7, 0x02},
    {0x3F44, 0x01, 0x5297, 0x18},
};

// Whatever bank calls it (here bank 0x38), a member maps its target's bank, shadow first, and
// comes back with its own fixed bank; B-L and the flags pass both ways, A does not.
TEST(Trampolines, EveryMemberPassesRegistersAndFlagsBothWays)
{
    RigCart cart = rig_game_cart();
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.entry);
        rig_clear_hooks();
        rig_intercept(m.target, target);
        std::vector<RigVal> set = kIn;
        set.insert(set.begin(), {RIG_ROM_BANK, 0x38});
        set.push_back({RIG_A, 0x77});
        std::vector<RigVal> expect = kOut;
        expect.insert(expect.end(), {{RIG_A, m.back}, {sA24E, m.back}, {RIG_ROM_BANK, m.back}});
        RigCase c{"member", m.entry, set, expect};
        c.check = [m](GBContext* ctx) {
            EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{m.target, m.bank}}));
            EXPECT_EQ(s_a_on_arrival, m.bank) << "A holds the target's bank";
            EXPECT_EQ(s_shadow_on_arrival, m.bank) << "the shadow names it";
        };
        rig_run_cases(cart, {c});
    }
    rig_clear_hooks();
}

// 0x3A64 maps bank 16 around the home bank's own Y step: the step finds bank 16 mapped and named.
TEST(Trampolines, ObjectStepThroughBank16)
{
    rig_clear_hooks();
    rig_intercept(0x3D3D, target);
    rig_watch(0x731D); // the next trampoline's target: not reached
    RigCart cart = rig_game_cart();
    RigCase noted{"bank 16 for the step", 0x3A64, {{RIG_ROM_BANK, 0x02}},
                  {{RIG_ROM_BANK, 0x02}, {sA24E, 0x02}, {RIG_A, 0x02}}};
    noted.check = [](GBContext* m) {
        EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{0x3D3D, 0x16}}));
        EXPECT_EQ(s_a_on_arrival, 0x16);
        EXPECT_EQ(s_shadow_on_arrival, 0x16);
    };
    rig_run_cases(cart, {noted});
    rig_clear_hooks();
    rig_run_cases(cart, {
        {"Y += B", 0x3A64, {{RIG_ROM_BANK, 0x02}, {hFFD3, 0x01}, {hFFD4, 0xFF}, {RIG_B, 0x02}},
         {{hFFD3, 0x02}, {hFFD4, 0x01}, {RIG_HL, hFFD3}, {RIG_A, 0x02}, {RIG_FC, 0}, {RIG_FZ, 0},
          {RIG_ROM_BANK, 0x02}, {sA24E, 0x02}}},
    });
}

// The level bank's object routine, by level; the caller's flags do not reach it (0x07EA
// compares), its own come back.
TEST(Trampolines, LevelBankByLevelNumber)
{
    rig_intercept(0x4000, target);
    struct Case {
        u8 level, bank;
    } cases[] = {{0x0D, 0x3A}, {0x0B, 0x28}, {0x0F, 0x28}, {0x00, 0x23}, {0x0C, 0x23}, {0x0E, 0x23}};
    RigCart cart = rig_game_cart();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        std::vector<RigVal> set = kIn;
        set.insert(set.end(), {{RIG_ROM_BANK, 0x02}, {sA269, k.level}});
        std::vector<RigVal> expect = {{RIG_BC, 0x11DF}, {RIG_DE, 0x3243}, {RIG_HL, 0x5F65}, {RIG_A, 0x02},
                                      {sA24E, 0x02}, {RIG_ROM_BANK, 0x02}};
        RigCase c{"level bank", 0x3C80, set, expect};
        c.check = [k](GBContext* ctx) {
            const std::vector<RigCall>& calls = rig_calls(ctx);
            EXPECT_NE(std::find(calls.begin(), calls.end(), RigCall{0x4000, k.bank}), calls.end());
            EXPECT_EQ(s_a_on_arrival, k.bank);
            EXPECT_EQ(s_shadow_on_arrival, k.bank);
        };
        rig_run_cases(cart, {c});
    }
    rig_clear_hooks();
}

// The jump entries leave the bank-02 routine to return to their caller, bank 02 mapped; the far
// call 0x3A14 comes back through bank 24's choice of the boss bank and 0x3A1C.
TEST(Trampolines, JumpEntriesAndTheBossBankCall)
{
    rig_intercept(0x4D9C, target);
    rig_intercept(0x4DA9, target);
    rig_intercept(0x6000, target);
    auto arrived = [](u16 addr, u8 bank) {
        return [addr, bank](GBContext* ctx) {
            const std::vector<RigCall>& calls = rig_calls(ctx);
            EXPECT_NE(std::find(calls.begin(), calls.end(), RigCall{addr, bank}), calls.end()) << std::hex << addr;
        };
    };
    auto with = [](RigCase c, std::function<void(GBContext*)> check) {
        c.check = check;
        return c;
    };
    auto in = [](std::vector<RigVal> more) {
        std::vector<RigVal> v = kIn;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    auto out = [](u8 bank) {
        std::vector<RigVal> v = kOut;
        v.insert(v.end(), {{RIG_A, bank}, {sA24E, bank}, {RIG_ROM_BANK, bank}});
        return v;
    };
    std::vector<RigVal> boss_out = out(0x02);
    // 24:7C44 compares and loads HL with 0x3A1C: the flags and HL are its own.
    boss_out.erase(boss_out.begin() + 3, boss_out.begin() + 7);
    boss_out[2] = {RIG_HL, 0x3521};
    rig_run_cases(rig_game_cart(), {
        with({"boss-fight set-up", 0x3C94, in({{RIG_ROM_BANK, 0x05}}), out(0x02)}, arrived(0x4D9C, 0x02)),
        with({"boss-fight loop", 0x3C9F, in({{RIG_ROM_BANK, 0x05}}), out(0x02)}, arrived(0x4DA9, 0x02)),
        with({"boss bank 0x19", 0x3A14, in({{RIG_ROM_BANK, 0x02}, {sAFCA, 0x63}, {hFFF5, 0}}), boss_out},
             arrived(0x6000, 0x19)),
        with({"boss bank 0x3E", 0x3A14, in({{RIG_ROM_BANK, 0x02}, {sAFCA, 0x63}, {hFFF5, 1}}), boss_out},
             arrived(0x6000, 0x3E)),
    });
    rig_clear_hooks();
}

// A VBlank inside a member, between its store to the shadow and its write of the bank register
// or right after both: the handler maps the shadow's bank on its way out, so the member goes on
// with its target's bank. The caller's bank 0x38 is none of the members' banks, so a shadow that
// was not written shows.
TEST(Trampolines, VBlankBetweenTheShadowAndTheRegister)
{
    RigCart cart = rig_game_cart();
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.entry);
        rig_clear_hooks();
        rig_intercept(hFFA0, rig_stub_ret_fn);
        rig_intercept(m.target, target);
        // LD A,bank and LD [sA24E],A; then LD [MBC_BANK],A.
        for (u16 steps : {2, 3}) {
            for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
                SCOPED_TRACE(mode);
                SCOPED_TRACE(steps);
                GBContext* ctx = rig_game_machine(cart, [](GBContext* c) { rig_select_bank(c, 0x38); });
                rig_begin_call(ctx, m.entry);
                for (u16 i = 0; i < steps; i++)
                    rig_step(ctx, RIG_SINGLE_STEP, 1);
                ASSERT_EQ(ctx->pc, m.entry + (steps == 2 ? 5 : 8));
                ASSERT_EQ(ctx->rom_bank, steps == 2 ? 0x38u : m.bank);
                ctx->ime = 1;
                ctx->io[GB_IE_INDEX] = 0x01;
                ctx->io[IO_IF] |= 0x01;
                u32 guard = 0;
                while (!rig_returned(ctx) && guard++ < 200000)
                    rig_step(ctx, mode, 4096);
                ASSERT_TRUE(rig_returned(ctx));
                const std::vector<RigCall>& calls = rig_calls(ctx);
                ASSERT_FALSE(calls.empty());
                EXPECT_EQ(calls.back(), (RigCall{m.target, m.bank})) << "the target ran with its bank";
                EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const RigCall& k) { return k.addr == hFFA0; }))
                    << "the VBlank handler ran inside the member";
                EXPECT_EQ(ctx->rom_bank, m.back);
                EXPECT_EQ(rig_peek(ctx, sA24E), m.back);
                gb_context_destroy(ctx);
            }
        }
    }
    rig_clear_hooks();
}

// ---- the helpers --------------------------------------------------------------------------------

TEST(Helpers, PageCopyAndFacingState)
{
    const std::vector<RigVal> src = {{0xC000, 0x11}, {0xC001, 0x22}, {0xC002, 0x33}, {0xC003, 0x44}};
    auto with_src = [&](std::vector<RigVal> more) {
        std::vector<RigVal> v = src;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    rig_run_cases(rig_game_cart(), {
        {"the destination wraps in its page", 0x3CAA, with_src({{RIG_HL, 0xC000}, {RIG_DE, sA1FE}, {RIG_B, 4}}),
         {{sA1FE, 0x11}, {sA1FF, 0x22}, {sA100, 0x33}, {sA101, 0x44}, {sA1FF + 1, 0}, {RIG_HL, 0xC004},
          {RIG_DE, sA102}, {RIG_B, 0}, {RIG_A, 0x44}}},
        {"B = 0 copies 256", 0x3CAA, with_src({{RIG_HL, 0xC000}, {RIG_DE, sA300}, {RIG_B, 0}, {0xC0FF, 0x99}}),
         {{sA300, 0x11}, {sA3FF, 0x99}, {RIG_HL, 0xC100}, {RIG_DE, sA300}, {RIG_B, 0}, {RIG_A, 0x99}}},
        {"mirrored: state 2", 0x3CB1, {{hFFDD, 0x20}}, {{hFFDF, 2}, {RIG_A, 2}}},
        {"not mirrored: state 1", 0x3CB1, {{hFFDD, 0xDF}}, {{hFFDF, 1}, {RIG_A, 1}}},
    });
}

// The player on the object (hFFE7 bit 3): at 0x80 both horizontal requests grow.
std::vector<RigVal> rider(u8 contact, u8 at, std::vector<RigVal> more = {})
{
    std::vector<RigVal> v = {{hFFE7, contact}, {sA200, at}, {RIG_B, 0x03}, {RIG_WORD | hFFC0, 0x01FE},
                             {RIG_WORD | hFFC2, 0x0101}, {sA235, 0x10}, {sA236, 0x20}, {sA237, 0xFE},
                             {sA238, 0x40}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

std::vector<RigVal> unmoved(u8 contact)
{
    return {{RIG_WORD | hFFC0, 0x01FE}, {RIG_WORD | hFFC2, 0x0101}, {sA235, 0x10}, {sA236, 0x20},
            {sA237, 0xFE}, {sA238, 0x40}, {RIG_A, contact}, {RIG_FZ, 1}, {RIG_B, 3}};
}

TEST(Helpers, CarryingThePlayer)
{
    rig_run_cases(rig_game_cart(), {
        {"right: not standing", 0x3CC0, rider(0xF7, 0x90), unmoved(0xF7)},
        {"down: not standing", 0x3CDF, rider(0x00, 0x90), unmoved(0x00)},
        {"left: not standing", 0x3CF1, rider(0x10, 0x90), unmoved(0x10)},
        {"up: not standing", 0x3D10, rider(0x07, 0x90), unmoved(0x07)},
        {"right at 0x7F: no request", 0x3CC0, rider(0x08, 0x7F),
         {{RIG_WORD | hFFC2, 0x0104}, {sA235, 0x10}, {RIG_A, 0x01}, {RIG_HL, hFFC3}, {RIG_FZ, 0}, {RIG_B, 3}}},
        {"right at 0x80", 0x3CC0, rider(0x08, 0x80), {{RIG_WORD | hFFC2, 0x0104}, {sA235, 0x13}, {sA236, 0x20}}},
        {"left at 0x80", 0x3CF1, rider(0x08, 0x80), {{RIG_WORD | hFFC2, 0x00FE}, {sA236, 0x23}, {sA235, 0x10},
                                                     {RIG_A, 0x00}, {RIG_FZ, 1}, {RIG_FC, 0}, {RIG_HL, hFFC3}}},
        {"left at 0x81: no request", 0x3CF1, rider(0x08, 0x81), {{RIG_WORD | hFFC2, 0x00FE}, {sA236, 0x20}}},
        {"down, carry into the high byte", 0x3CDF, rider(0x08, 0x00),
         {{RIG_WORD | hFFC0, 0x0201}, {sA238, 0x43}, {RIG_A, 0x02}, {RIG_HL, hFFC1}, {sA235, 0x10}}},
        {"up, the request wraps", 0x3D10, rider(0x08, 0x00),
         {{RIG_WORD | hFFC0, 0x01FB}, {sA237, 0x01}, {RIG_A, 0x01}, {RIG_HL, hFFC1}}},
        {"up below 0", 0x3D10, rider(0x08, 0x00, {{RIG_WORD | hFFC0, 0x0001}}),
         {{RIG_WORD | hFFC0, 0xFFFE}, {RIG_A, 0xFF}, {RIG_FC, 1}}},
    });
}

// The object's X (hFFD0 high, hFFD1 low) and Y (hFFD3, hFFD4).
std::vector<RigVal> object_at(u16 x, u16 y, u8 b)
{
    return {{hFFD0, (u16)(x >> 8)}, {hFFD1, (u16)(x & 0xFF)}, {hFFD3, (u16)(y >> 8)}, {hFFD4, (u16)(y & 0xFF)},
            {RIG_B, b}};
}

std::vector<RigVal> object_now(u16 x, u16 y, u16 hl, u8 a, bool z, bool c)
{
    return {{hFFD0, (u16)(x >> 8)}, {hFFD1, (u16)(x & 0xFF)}, {hFFD3, (u16)(y >> 8)}, {hFFD4, (u16)(y & 0xFF)},
            {RIG_HL, hl}, {RIG_A, a}, {RIG_FZ, z}, {RIG_FC, c}};
}

TEST(Helpers, ObjectSteps)
{
    rig_run_cases(rig_game_cart(), {
        {"X - 1 across the high byte", 0x3D22, object_at(0x0100, 0x0500, 1),
         object_now(0x00FF, 0x0500, hFFD0, 0x00, true, false)},
        {"X - 1 below 0", 0x3D22, object_at(0x0000, 0x0500, 1), object_now(0xFFFF, 0x0500, hFFD0, 0xFF, false, true)},
        {"Y - 0x20", 0x3D2D, object_at(0x0100, 0x0510, 0x20), object_now(0x0100, 0x04F0, hFFD3, 0x04, false, false)},
        {"X + 1 past 0xFFFF", 0x3D32, object_at(0xFFFF, 0x0500, 1), object_now(0x0000, 0x0500, hFFD0, 0x00, true, true)},
        {"X + 0x10", 0x3D32, object_at(0x01F8, 0x0500, 0x10), object_now(0x0208, 0x0500, hFFD0, 0x02, false, false)},
        {"Y + 1 across the high byte", 0x3D3D, object_at(0x0100, 0x00FF, 1),
         object_now(0x0100, 0x0100, hFFD3, 0x01, false, false)},
    });
}

// Bank 0x0E's bytes for bank 0F, which is mapped again whatever was mapped before.
TEST(Helpers, CopyFromBank0E)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> bytes(0x220);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (u8)(i * 3 + 1);
    rig_table(&cart, 0x0E, 0x4500, bytes);
    RigCase c{"0x220 bytes", 0x3FA4,
              {{RIG_ROM_BANK, 0x05}, {RIG_HL, 0x4500}, {RIG_DE, 0xC200}, {RIG_BC, 0x0220}},
              {{RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}, {RIG_A, 0x0F}, {RIG_HL, 0x4720}, {RIG_DE, 0xC420}, {RIG_BC, 0}}};
    c.check = [bytes](GBContext* m) {
        for (size_t i = 0; i < bytes.size(); i++)
            ASSERT_EQ(rig_peek(m, (u16)(0xC200 + i)), bytes[i]) << i;
        EXPECT_EQ(rig_peek(m, 0xC420), 0);
    };
    rig_run_cases(cart, {c});
    // A VBlank taken once bank 0x0E is mapped: the copy goes on from bank 0x0E.
    rig_intercept(hFFA0, rig_stub_ret_fn);
    GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
        for (const RigVal& v : c.set)
            rig_set(m, v);
    });
    EXPECT_TRUE(rig_call_with_vblank_at(ctx, 0x3FA4, 0x3FAC));
    c.check(ctx);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// ---- layout -------------------------------------------------------------------------------------

TEST(UpperHomeLayout, EntriesResumePointsAndData)
{
    rig_expect_entries(0, {
        {"func_2dc6", 0x2DC6}, {"func_2edd", 0x2EDD}, {"func_2f72", 0x2F72}, {"func_2fae", 0x2FAE},
        {"func_2fed", 0x2FED}, {"func_3007", 0x3007}, {"func_315c", 0x315C}, {"func_319f", 0x319F},
        {"func_31e0", 0x31E0}, {"func_324f", 0x324F}, {"func_3261", 0x3261}, {"func_32c1", 0x32C1},
        {"func_331c", 0x331C}, {"func_332e", 0x332E}, {"func_353e", 0x353E}, {"func_3547", 0x3547},
        {"func_3573", 0x3573}, {"func_35cd", 0x35CD}, {"func_3735", 0x3735}, {"func_3753", 0x3753},
        {"func_3873", 0x3873}, {"func_3a00", 0x3A00}, {"func_3a1c", 0x3A1C}, {"func_3a28", 0x3A28},
        {"func_3a3c", 0x3A3C}, {"func_3a50", 0x3A50}, {"func_3a64", 0x3A64}, {"func_3a78", 0x3A78},
        {"func_3a8c", 0x3A8C}, {"func_3aa0", 0x3AA0}, {"func_3ab4", 0x3AB4}, {"func_3ac8", 0x3AC8},
        {"func_3adc", 0x3ADC}, {"func_3af0", 0x3AF0}, {"func_3b04", 0x3B04}, {"func_3b18", 0x3B18},
        {"func_3b2c", 0x3B2C}, {"func_3b40", 0x3B40}, {"func_3b54", 0x3B54}, {"func_3b68", 0x3B68},
        {"func_3b7c", 0x3B7C}, {"func_3b90", 0x3B90}, {"func_3ba4", 0x3BA4}, {"func_3bb8", 0x3BB8},
        {"func_3bcc", 0x3BCC}, {"func_3be0", 0x3BE0}, {"func_3bf4", 0x3BF4}, {"func_3c08", 0x3C08},
        {"func_3c1c", 0x3C1C}, {"func_3c30", 0x3C30}, {"func_3c44", 0x3C44}, {"func_3c58", 0x3C58},
        {"func_3c6c", 0x3C6C}, {"func_3c80", 0x3C80}, {"func_3c94", 0x3C94}, {"func_3c9f", 0x3C9F},
        {"func_3caa", 0x3CAA}, {"func_3cb1", 0x3CB1}, {"func_3cc0", 0x3CC0}, {"func_3cdf", 0x3CDF},
        {"func_3cf1", 0x3CF1}, {"func_3d10", 0x3D10}, {"func_3d22", 0x3D22}, {"func_3d2d", 0x3D2D},
        {"func_3d32", 0x3D32}, {"func_3d3d", 0x3D3D}, {"func_3f44", 0x3F44}, {"func_3fa4", 0x3FA4},
    });
    // Return points of calls, the stores and jumps of the trampolines, and the starts other
    // code names.
    std::vector<u16> starts = {0x2E4C, 0x2E4F, 0x2FA0, 0x2FA3, 0x2FF9, 0x2FFC, 0x3171, 0x3174, 0x31C8, 0x31CB,
                               0x3254, 0x3257, 0x32AB, 0x32AE, 0x32B2, 0x32B5, 0x32F9, 0x3321, 0x3324, 0x3386,
                               0x3389, 0x33C7, 0x33CA, 0x3428, 0x342B, 0x357A, 0x3590, 0x3593, 0x35A4, 0x35A7,
                               0x35AA, 0x35D9, 0x35DC, 0x3A13, 0x3A1C, 0x3A1F, 0x3A21, 0x3A24, 0x3A27,
                               0x3C80, 0x3C81, 0x3C82, 0x3C85, 0x3C88, 0x3C8B, 0x3C8D, 0x3C90, 0x3C93, 0x3C94,
                               0x3C96, 0x3C99, 0x3C9C, 0x3C9F, 0x3CA1, 0x3CA4, 0x3CA7, 0x3D25, 0x3D35, 0x3D40};
    std::vector<u16> members;
    for (u16 t = 0x3A00; t < 0x3C80; t += 0x14)
        if (t != 0x3A14)
            members.push_back(t);
    members.push_back(0x3F44);
    for (u16 t : members)
        for (u16 off : {0x00, 0x02, 0x05, 0x08, 0x0B, 0x0D, 0x10, 0x13})
            starts.push_back((u16)(t + off));
    rig_expect_starts(0, starts);
    rig_expect_no_code(0, {{0x31EF, 0x324E}, {0x3439, 0x3450}, {0x377B, 0x3872}, {0x2DC3, 0x2DC5}});
}

// The operand bytes at 0x32FA read as JP 0x00CE (the high byte of the player's X and the carry's
// ADC).
TEST(UpperHomeLayout, DecodingInsideTheFiring)
{
    RigCart cart = rig_game_cart();
    EXPECT_EQ(std::vector<u8>(cart.rom.begin() + 0x32F9, cart.rom.begin() + 0x32FD),
              (std::vector<u8>{0xF0, 0xC3, 0xCE, 0x00}));
}

} // namespace
