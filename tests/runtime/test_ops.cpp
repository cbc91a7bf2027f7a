// The SM83 operation helpers: results and flags, including the corner cases of each.
#include <gtest/gtest.h>

#include "runtime/gb_ops.h"
#include "tests/runtime/machine_fixture.h"

namespace {

// Calls the operation helpers directly on a bare context and checks results, registers and flags.
// The context keeps each flag in a field of its own, as 0 or 1, and Flags mirrors those four. In
// the fixture, set loads A and the flags before an operation and expect compares them after it.
// Where a test makes several calls without set, each starts from the flags the last one left, so
// their order matters.
struct Flags {
    u8 z, n, h, c;
};

class Ops : public ::testing::Test {
protected:
    GBContext* ctx = nullptr;
    void SetUp() override { ctx = gb_context_create(nullptr); }
    void TearDown() override { gb_context_destroy(ctx); }
    void set(u8 a, Flags f)
    {
        ctx->a = a;
        ctx->f_z = f.z;
        ctx->f_n = f.n;
        ctx->f_h = f.h;
        ctx->f_c = f.c;
    }
    void expect(u8 a, Flags f, const char* what)
    {
        EXPECT_EQ(ctx->a, a) << what;
        EXPECT_EQ(ctx->f_z, f.z) << what << " Z";
        EXPECT_EQ(ctx->f_n, f.n) << what << " N";
        EXPECT_EQ(ctx->f_h, f.h) << what << " H";
        EXPECT_EQ(ctx->f_c, f.c) << what << " C";
    }
};

TEST_F(Ops, EightBitArithmetic)
{
    // The carry goes in through set and matters to adc and sbc: 0xE1 + 0x1E + 1 = 0x100 leaves
    // 0x00 with H and C. In 0x10 - 0x0F - 1 the low nibble borrows but the whole byte does not, so
    // H is set and C is clear.
    struct Case {
        const char* what;
        void (*op)(GBContext*, u8);
        u8 a;
        u8 v;
        u8 carry_in;
        u8 result;
        Flags flags;
    } cases[] = {
        {"add wraps to zero", gb_add8, 0x3A, 0xC6, 0, 0x00, {1, 0, 1, 1}},
        {"add half carry only", gb_add8, 0x0F, 0x01, 0, 0x10, {0, 0, 1, 0}},
        {"adc uses carry in", gb_adc8, 0xE1, 0x1E, 1, 0x00, {1, 0, 1, 1}},
        {"sub borrow", gb_sub8, 0x3E, 0x40, 0, 0xFE, {0, 1, 0, 1}},
        {"sbc all borrow", gb_sbc8, 0x00, 0xFF, 1, 0x00, {1, 1, 1, 1}},
        {"sbc half from carry", gb_sbc8, 0x10, 0x0F, 1, 0x00, {1, 1, 1, 0}},
        {"and sets H", gb_and8, 0xF0, 0x0F, 1, 0x00, {1, 0, 1, 0}},
        {"or clears", gb_or8, 0x00, 0x00, 1, 0x00, {1, 0, 0, 0}},
        {"xor", gb_xor8, 0xFF, 0x0F, 1, 0xF0, {0, 0, 0, 0}},
        {"cp equal keeps A", gb_cp8, 0x42, 0x42, 0, 0x42, {1, 1, 0, 0}},
        {"cp below", gb_cp8, 0x10, 0x21, 0, 0x10, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        set(c.a, {0, 0, 0, c.carry_in});
        c.op(ctx, c.v);
        expect(c.result, c.flags, c.what);
    }
}

TEST_F(Ops, IncDecLeaveCarry)
{
    set(0, {0, 1, 0, 1});
    // These helpers work on the value passed in and return the result, so A stays 0. The carry
    // starts at 1 and must survive all three calls.
    EXPECT_EQ(gb_inc8(ctx, 0xFF), 0x00);
    expect(0, {1, 0, 1, 1}, "inc 0xFF");
    EXPECT_EQ(gb_dec8(ctx, 0x10), 0x0F);
    expect(0, {0, 1, 1, 1}, "dec 0x10");
    EXPECT_EQ(gb_dec8(ctx, 0x01), 0x00);
    expect(0, {1, 1, 0, 1}, "dec 0x01");
}

TEST_F(Ops, StackPointerArithmetic)
{
    ctx->sp = 0xFFF8;
    ctx->f_z = 1;
    // H and C come from the low byte: 0xF8 + 0x08 carries out of bits 3 and 7. Z is cleared even
    // though SP becomes 0.
    gb_add_sp(ctx, 0x08);
    EXPECT_EQ(ctx->sp, 0x0000);
    expect(ctx->a, {0, 0, 1, 1}, "add sp +8");
    ctx->sp = 0x0000;
    // The operand is signed, so 0xFF is -1. Its flags still come from the unsigned sum 0x00 +
    // 0xFF, which carries nowhere.
    gb_add_sp(ctx, 0xFF);
    EXPECT_EQ(ctx->sp, 0xFFFF);
    expect(ctx->a, {0, 0, 0, 0}, "add sp -1");
    ctx->sp = 0x00FF;
    gb_ld_hl_sp_n(ctx, 0x01);
    EXPECT_EQ(gb_hl(ctx), 0x0100);
    EXPECT_EQ(ctx->sp, 0x00FF);
    expect(ctx->a, {0, 0, 1, 1}, "ld hl,sp+1");
    gb_set_hl(ctx, 0x8FFF);
    ctx->f_z = 1;
    // 0x8FFF + 0x7001 = 0x10000 carries out of bits 11 and 15. Z was set beforehand to show that
    // it is kept, not worked out from the result.
    gb_add16(ctx, 0x7001);
    EXPECT_EQ(gb_hl(ctx), 0x0000);
    expect(ctx->a, {1, 0, 1, 1}, "add hl keeps Z");
}

TEST_F(Ops, DecimalAdjust)
{
    // After an addition 0x06, 0x60 or both are added: 0x9A + 0x66 wraps to 0x00 and sets C. After
    // a subtraction (N set) only H and C decide what is taken away: 0x0F - 0x06 = 0x09 and 0x00 -
    // 0x60 = 0xA0. H ends clear and N is kept.
    struct Case {
        u8 a;
        Flags in;
        u8 out;
        Flags flags;
    } cases[] = {
        {0x3C, {0, 0, 0, 0}, 0x42, {0, 0, 0, 0}}, // 0x15 + 0x27
        {0x20, {0, 0, 0, 1}, 0x80, {0, 0, 0, 1}}, // 0x90 + 0x90
        {0x0F, {0, 1, 1, 0}, 0x09, {0, 1, 0, 0}}, // 0x10 - 0x01
        {0x9A, {0, 0, 0, 0}, 0x00, {1, 0, 0, 1}},
        {0x00, {1, 1, 0, 1}, 0xA0, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        set(c.a, c.in);
        gb_daa(ctx);
        expect(c.out, c.flags, "daa");
    }
}

TEST_F(Ops, RotatesAndShifts)
{
    set(0x80, {0, 0, 0, 0});
    // Bit 7 moves into the carry and the old carry, 0, into bit 0. A keeps 0x80 because only the
    // argument is rotated.
    EXPECT_EQ(gb_rl(ctx, 0x80), 0x00);
    expect(0x80, {1, 0, 0, 1}, "rl 0x80");
    set(0x80, {0, 0, 0, 0});
    gb_rla(ctx);
    expect(0x00, {0, 0, 0, 1}, "rla never sets Z");
    set(0x01, {0, 0, 0, 1});
    // The old carry enters at bit 7 and bit 0 leaves into the carry, so 0x01 becomes 0x80 with C
    // still set.
    gb_rra(ctx);
    expect(0x80, {0, 0, 0, 1}, "rra");
    // The arithmetic shift keeps bit 7, so 0x81 gives 0xC0; the logical shift below clears it and
    // gives 0x40.
    EXPECT_EQ(gb_sra(ctx, 0x81), 0xC0);
    EXPECT_EQ(ctx->f_c, 1);
    EXPECT_EQ(gb_srl(ctx, 0x81), 0x40);
    // The shift before left the carry set, so the check that follows shows that swap clears it.
    EXPECT_EQ(gb_swap(ctx, 0xF1), 0x1F);
    EXPECT_EQ(ctx->f_c, 0);
    EXPECT_EQ(gb_rlc(ctx, 0x00), 0x00);
    EXPECT_EQ(ctx->f_z, 1);
    ctx->f_c = 1;
    gb_bit(ctx, 7, 0x7F);
    EXPECT_EQ(ctx->f_z, 1);
    EXPECT_EQ(ctx->f_h, 1);
    EXPECT_EQ(ctx->f_c, 1) << "BIT keeps the carry";
}

TEST_F(Ops, PushPopAndRst)
{
    ctx->sp = 0xC010;
    gb_push16(ctx, 0xBEEF);
    EXPECT_EQ(ctx->sp, 0xC00E);
    // The low byte lies at the lower address, 0xC00E, where SP now points.
    EXPECT_EQ(ctx->wram[0x0E], 0xEF);
    EXPECT_EQ(ctx->wram[0x0F], 0xBE);
    EXPECT_EQ(gb_pop16(ctx), 0xBEEF);
    EXPECT_EQ(ctx->sp, 0xC010);
    ctx->pc = 0x1235;
    // Pushes the PC as it stands, so it must already hold the return address.
    gb_rst(ctx, 0x28);
    EXPECT_EQ(ctx->pc, 0x28);
    EXPECT_EQ(gb_pop16(ctx), 0x1235);
    set(0, {1, 0, 1, 1});
    // Gathers the four flags into the high nibble of F: Z 0x80, H 0x20 and C 0x10 make 0xB0.
    gb_pack_flags(ctx);
    EXPECT_EQ(ctx->f, 0xB0);
}

} // namespace
