// SM83 operation helpers shared by the translated code and the interpreter, so both compute
// identical flags. None of them charges cycles; the stack helpers go through the memory bus.
#pragma once
#include "runtime/gb_bus.h"

// Flags live in separate fields, and the packed ctx->f is not touched here, so it is stale until
// gb_pack_flags runs. Each value must be exactly 0 or 1, because other helpers add, shift and OR
// the fields directly.
static inline void gb_set_znhc(GBContext* ctx, u8 z, u8 n, u8 h, u8 c)
{
    ctx->f_z = z;
    ctx->f_n = n;
    ctx->f_h = h;
    ctx->f_c = c;
}

static inline void gb_add8(GBContext* ctx, u8 v)
{
    // The sum is kept wider than 8 bits so the carry stays visible. 0x3A + 0xC6 gives 0x100: Z, H
    // and C are all set and A becomes 0.
    unsigned a = ctx->a, r = a + v;
    gb_set_znhc(ctx, (r & 0xFF) == 0, 0, ((a & 0xF) + (v & 0xF)) > 0xF, r > 0xFF);
    ctx->a = (u8)r;
}

static inline void gb_adc8(GBContext* ctx, u8 v)
{
    // The old carry is taken before gb_set_znhc overwrites it. It also counts towards the half
    // carry: 0x0F + 0x00 + 1 sets H.
    unsigned a = ctx->a, cin = ctx->f_c, r = a + v + cin;
    gb_set_znhc(ctx, (r & 0xFF) == 0, 0, ((a & 0xF) + (v & 0xF) + cin) > 0xF, r > 0xFF);
    ctx->a = (u8)r;
}

static inline void gb_sub8(GBContext* ctx, u8 v)
{
    unsigned a = ctx->a;
    u8 r = (u8)(a - v);
    // H is a borrow from bit 4 and C a borrow from the whole byte: 0x10 - 0x01 sets H but not C.
    gb_set_znhc(ctx, r == 0, 1, (v & 0xF) > (a & 0xF), v > a);
    ctx->a = r;
}

static inline void gb_sbc8(GBContext* ctx, u8 v)
{
    // Signed arithmetic makes a borrow show up as a negative result. With A = 0, v = 0xFF and
    // carry 1, r is -256, so both Z and C are set.
    int a = ctx->a, cin = ctx->f_c, r = a - v - cin;
    gb_set_znhc(ctx, (r & 0xFF) == 0, 1, ((v & 0xF) + cin) > (a & 0xF), r < 0);
    ctx->a = (u8)r;
}

static inline void gb_and8(GBContext* ctx, u8 v)
{
    ctx->a &= v;
    // AND sets H on this CPU, whereas OR and XOR clear it.
    gb_set_znhc(ctx, ctx->a == 0, 0, 1, 0);
}

static inline void gb_or8(GBContext* ctx, u8 v)
{
    ctx->a |= v;
    gb_set_znhc(ctx, ctx->a == 0, 0, 0, 0);
}

static inline void gb_xor8(GBContext* ctx, u8 v)
{
    ctx->a ^= v;
    gb_set_znhc(ctx, ctx->a == 0, 0, 0, 0);
}

// Sets the flags exactly as gb_sub8 does but leaves A unchanged.
static inline void gb_cp8(GBContext* ctx, u8 v)
{
    u8 a = ctx->a;
    gb_set_znhc(ctx, a == v, 1, (v & 0xF) > (a & 0xF), v > a);
}

// Leaves the carry alone, as the CPU does, which is why it sets the fields one by one instead of
// calling gb_set_znhc. The result is returned, so the caller has to store it in the register or
// memory byte.
static inline u8 gb_inc8(GBContext* ctx, u8 v)
{
    u8 r = (u8)(v + 1);
    ctx->f_z = r == 0;
    ctx->f_n = 0;
    ctx->f_h = (v & 0xF) == 0xF;
    return r;
}

static inline u8 gb_dec8(GBContext* ctx, u8 v)
{
    u8 r = (u8)(v - 1);
    ctx->f_z = r == 0;
    ctx->f_n = 1;
    // A low nibble of 0 has to borrow: 0x10 becomes 0x0F with H set.
    ctx->f_h = (v & 0xF) == 0;
    return r;
}

static inline u16 gb_hl(const GBContext* ctx) { return (u16)(ctx->h << 8 | ctx->l); }
static inline u16 gb_bc(const GBContext* ctx) { return (u16)(ctx->b << 8 | ctx->c); }
static inline u16 gb_de(const GBContext* ctx) { return (u16)(ctx->d << 8 | ctx->e); }
static inline void gb_set_hl(GBContext* ctx, u16 v) { ctx->h = (u8)(v >> 8); ctx->l = (u8)v; }
static inline void gb_set_bc(GBContext* ctx, u16 v) { ctx->b = (u8)(v >> 8); ctx->c = (u8)v; }
static inline void gb_set_de(GBContext* ctx, u16 v) { ctx->d = (u8)(v >> 8); ctx->e = (u8)v; }

// Z keeps its old value, and H is the carry out of bit 11: 0x0FFF + 1 sets H and leaves C clear.
static inline void gb_add16(GBContext* ctx, u16 v)
{
    unsigned hl = gb_hl(ctx), r = hl + v;
    ctx->f_n = 0;
    ctx->f_h = ((hl & 0xFFF) + (v & 0xFFF)) > 0xFFF;
    ctx->f_c = r > 0xFFFF;
    gb_set_hl(ctx, (u16)r);
}

// SP + e with the flags of ADD SP,e and LD HL,SP+e.
static inline u16 gb_sp_plus(GBContext* ctx, u8 e)
{
    unsigned sp = ctx->sp;
    // Both carries come from adding e as an unsigned byte to the low byte of SP, even when e is
    // negative. SP = 0x0005 with e = 0xFF gives 0x0004, with H and C set.
    gb_set_znhc(ctx, 0, 0, ((sp & 0xF) + (e & 0xF)) > 0xF, ((sp & 0xFF) + e) > 0xFF);
    return (u16)(sp + (u16)(i8)e);
}

static inline void gb_add_sp(GBContext* ctx, u8 e) { ctx->sp = gb_sp_plus(ctx, e); }
static inline void gb_ld_hl_sp_n(GBContext* ctx, u8 e) { gb_set_hl(ctx, gb_sp_plus(ctx, e)); }

static inline u8 gb_rlc(GBContext* ctx, u8 v)
{
    u8 r = (u8)(v << 1 | v >> 7);
    // A rotation loses no bits, so testing v for zero is the same as testing r. Rotations through
    // carry must test r instead.
    gb_set_znhc(ctx, v == 0, 0, 0, v >> 7);
    return r;
}

static inline u8 gb_rrc(GBContext* ctx, u8 v)
{
    u8 r = (u8)(v >> 1 | v << 7);
    gb_set_znhc(ctx, v == 0, 0, 0, v & 1);
    return r;
}

static inline u8 gb_rl(GBContext* ctx, u8 v)
{
    // The old carry enters at bit 0 before the flags are replaced. With v = 0x80 and carry clear,
    // r is 0 and both Z and C are set.
    u8 r = (u8)(v << 1 | ctx->f_c);
    gb_set_znhc(ctx, r == 0, 0, 0, v >> 7);
    return r;
}

static inline u8 gb_rr(GBContext* ctx, u8 v)
{
    u8 r = (u8)(ctx->f_c << 7 | v >> 1);
    gb_set_znhc(ctx, r == 0, 0, 0, v & 1);
    return r;
}

static inline u8 gb_sla(GBContext* ctx, u8 v)
{
    u8 r = (u8)(v << 1);
    gb_set_znhc(ctx, r == 0, 0, 0, v >> 7);
    return r;
}

static inline u8 gb_sra(GBContext* ctx, u8 v)
{
    // Bit 7 is copied back to keep the sign: 0x81 becomes 0xC0 with C set.
    u8 r = (u8)((v >> 1) | (v & 0x80));
    gb_set_znhc(ctx, r == 0, 0, 0, v & 1);
    return r;
}

static inline u8 gb_srl(GBContext* ctx, u8 v)
{
    u8 r = (u8)(v >> 1);
    gb_set_znhc(ctx, r == 0, 0, 0, v & 1);
    return r;
}

static inline u8 gb_swap(GBContext* ctx, u8 v)
{
    gb_set_znhc(ctx, v == 0, 0, 0, 0);
    return (u8)(v << 4 | v >> 4);
}

// Tests one bit, numbered 0 to 7, and leaves the carry as it was.
static inline void gb_bit(GBContext* ctx, u8 bit, u8 v)
{
    ctx->f_z = ((v >> bit) & 1) == 0;
    ctx->f_n = 0;
    ctx->f_h = 1;
}

// The accumulator forms reuse the CB helpers but always end with Z clear, so Z is reset after the
// helper has set it.
static inline void gb_rlca(GBContext* ctx) { ctx->a = gb_rlc(ctx, ctx->a); ctx->f_z = 0; }
static inline void gb_rrca(GBContext* ctx) { ctx->a = gb_rrc(ctx, ctx->a); ctx->f_z = 0; }
static inline void gb_rla(GBContext* ctx) { ctx->a = gb_rl(ctx, ctx->a); ctx->f_z = 0; }
static inline void gb_rra(GBContext* ctx) { ctx->a = gb_rr(ctx, ctx->a); ctx->f_z = 0; }

static inline void gb_daa(GBContext* ctx)
{
    int a = ctx->a;
    if (ctx->f_n) {
        if (ctx->f_h)
            a = (a - 6) & 0xFF;
        if (ctx->f_c)
            a -= 0x60;
    } else {
        // Corrects the low digit first, since that can push the high digit over. 0x99 + 0x01
        // leaves 0x9A, which becomes 0xA0 and then 0x100, so A is 0 with Z and C set.
        if (ctx->f_h || (a & 0xF) > 9)
            a += 6;
        if (ctx->f_c || a >= 0xA0)
            a += 0x60;
    }
    ctx->f_h = 0;
    // C is only ever set here, so a carry from the preceding operation survives.
    if (a & 0x100)
        ctx->f_c = 1;
    ctx->f_z = (a & 0xFF) == 0;
    ctx->a = (u8)a;
}

static inline void gb_pack_flags(GBContext* ctx)
{
    ctx->f = (u8)(ctx->f_z << 7 | ctx->f_n << 6 | ctx->f_h << 5 | ctx->f_c << 4);
}

static inline void gb_unpack_flags(GBContext* ctx, u8 f)
{
    // The low four bits of F don't exist and read as zero: 0x1F is kept as 0x10.
    ctx->f = f & 0xF0;
    ctx->f_z = (f >> 7) & 1;
    ctx->f_n = (f >> 6) & 1;
    ctx->f_h = (f >> 5) & 1;
    ctx->f_c = (f >> 4) & 1;
}

static inline void gbrt_jump_hl(GBContext* ctx) { ctx->pc = gb_hl(ctx); }

static inline void gb_push16(GBContext* ctx, u16 v)
{
    // The cast wraps SP at 16 bits, so a push from 0x0000 writes at 0xFFFE and 0xFFFF, low byte at
    // the lower address.
    ctx->sp = (u16)(ctx->sp - 2);
    gb_write8(ctx, ctx->sp, (u8)v);
    gb_write8(ctx, (u16)(ctx->sp + 1), (u8)(v >> 8));
}

static inline u16 gb_pop16(GBContext* ctx)
{
    u8 lo = gb_read8(ctx, ctx->sp);
    u8 hi = gb_read8(ctx, (u16)(ctx->sp + 1));
    ctx->sp = (u16)(ctx->sp + 2);
    return (u16)(hi << 8 | lo);
}

// Pushes PC as it stands, so the caller must already have moved it to the return address.
static inline void gb_rst(GBContext* ctx, u8 vector)
{
    gb_push16(ctx, ctx->pc);
    ctx->pc = vector;
}
