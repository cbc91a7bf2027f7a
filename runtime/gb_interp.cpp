// The SM83 interpreter: runs code that has no translated routine over the same machine state,
// through the same bus, operation helpers and tick, and returns at the next control transfer.
#include "runtime/gb_interp.h"

#include <cstdlib>

#include "runtime/gb_ops.h"
#include "runtime/gb_tick_inline.h"
#include "runtime/gb_timing.h"
#include "runtime/gb_trace.h"

// Each session loop fetches the opcode at ctx->pc, and execute decodes it, works on the registers
// and bus in GBContext, charges the cycles and reports whether control was transferred.
// gb_interpret runs one session up to such a transfer and then books its totals under the entry
// address. gb_interpret_fallback counts the fallback first, then runs either one such session or a
// longer run that carries on over transfers and books the sum at the end. The loops own the
// `plain` flag and pass it by reference through execute, so anything that may change what the tick
// must do has to clear it.
u8 (*gbrt_imm_override_hook)(GBContext* ctx, u16 bank, u16 address, u8 value) = nullptr;
void (*gbrt_interp_opcode_hook)(GBContext* ctx, u16 address, u8 opcode) = nullptr;

// The hook is given the address of the opcode, not that of the immediate byte behind it. With no
// hook the value comes back unchanged.
u8 gbrt_imm_override8(GBContext* ctx, u16 bank, u16 address, u8 value)
{
    return gbrt_imm_override_hook ? gbrt_imm_override_hook(ctx, bank, address, value) : value;
}

// Every charge of the interpreter is an instruction-boundary tick. `plain` caches
// gb_tick_is_plain for the session: a charge takes the tick's short path while it holds, and
// every write outside work RAM and HRAM and every EI clears it (the next charge looks again).
static inline __attribute__((always_inline)) void charge(GBContext* ctx, u32 cycles, bool& plain)
{
    if (__builtin_expect(plain, 1)) {
        gb_tick_plain(ctx, cycles);
        return;
    }
    // The question is asked again only after the full tick has run, so the cached answer describes
    // the state that the next charge will meet.
    gb_tick_fast(ctx, cycles, true);
    plain = gb_tick_is_plain(ctx);
}

// Work RAM and HRAM hold no register: a write there leaves `plain` as it is.
static inline bool ram_address(u16 address)
{
    // 0xFFFF is left out because it is the interrupt enable register. Echo RAM from 0xE000 up is
    // left out too, which costs no more than one extra look by the next charge.
    return (address >= 0xC000 && address < 0xE000) || (address >= 0xFF80 && address < 0xFFFF);
}

static inline void write8(GBContext* ctx, u16 address, u8 value, bool& plain)
{
    gb_write8(ctx, address, value);
    if (!ram_address(address))
        plain = false;
}

static inline void push16(GBContext* ctx, u16 value, bool& plain)
{
    gb_push16(ctx, value);
    // After the push, sp points at the low byte and sp + 1 at the high byte. Both are tested
    // because a push can straddle a border: from SP=0xFF81 the bytes go to 0xFF80 (HRAM) and
    // 0xFF7F (not HRAM), so `plain` must go.
    if (!ram_address(ctx->sp) || !ram_address((u16)(ctx->sp + 1)))
        plain = false;
}

// Instruction bytes come from ROM or work RAM almost always; read those without the bus call
// when no hook, lock or overlay is in force (the bus would give the same byte).
static inline u8 read_code(GBContext* ctx, u16 address)
{
    // The three fields are joined with a bitwise OR so that one test covers them: any nonzero one
    // sends the read to the bus.
    if (__builtin_expect(!(ctx->dma.active | ctx->boot_rom_mapped | ctx->mbc_mode) && !gb_custom_read_tap &&
                             !gb_custom_read_override, 1)) {
        if (address < 0x4000) {
            if (address < ctx->rom_size)
                return ctx->rom[address];
        } else if (address < 0x8000) {
            // The offset is computed in 64 bits and checked against rom_size before use. Bank 5
            // and address 0x4123 give 0x14000 + 0x123 = 0x14123; an offset past the end falls
            // through to the bus call.
            u64 off = (u64)ctx->rom_bank * 0x4000 + (address - 0x4000);
            if (off < ctx->rom_size)
                return ctx->rom[off];
        } else if (address >= 0xC000 && address < 0xD000) {
            // Only 0xC000-0xCFFF is indexed directly. The half from 0xD000 up is switchable on the
            // Game Boy Color and goes through the bus.
            return ctx->wram[address - 0xC000];
        }
    }
    return gb_read8(ctx, address);
}

static inline u8 fetch8(GBContext* ctx)
{
    u8 v = read_code(ctx, ctx->pc);
    ctx->pc++;
    return v;
}

static inline u16 fetch16(GBContext* ctx)
{
    // The low byte comes first in memory. Two separate statements fix the order; inside one
    // expression C++ could run the two fetches either way round.
    u8 lo = fetch8(ctx);
    u8 hi = fetch8(ctx);
    return (u16)(hi << 8 | lo);
}

// Expects pc to stand just past the opcode, on the immediate byte. Address and bank are taken
// before fetch8 moves pc on, because the override hook identifies an instruction by its opcode.
u8 read_alu_immediate(GBContext* ctx)
{
    u16 opcode_address = (u16)(ctx->pc - 1);
    u16 bank = opcode_address < 0x4000 ? 0 : ctx->rom_bank;
    u8 v = fetch8(ctx);
    return gbrt_imm_override8(ctx, bank, opcode_address, v);
}

// The immediate of ADD, ADC, SUB and SBC: without an override hook, just the byte.
static inline u8 alu_immediate(GBContext* ctx)
{
    return __builtin_expect(gbrt_imm_override_hook == nullptr, 1) ? fetch8(ctx) : read_alu_immediate(ctx);
}

// Addresses from 0x8000 up, RAM included, also get the current ROM bank. The result labels log and
// statistics entries; it is not used to read memory.
static inline u16 bank_of(const GBContext* ctx, u16 address) { return address < 0x4000 ? 0 : ctx->rom_bank; }

// Register operand by its 3-bit code (B C D E H L - A); code 6, (HL), is handled by the caller.
static inline u8* reg8(GBContext* ctx, int code)
{
    switch (code) {
    case 0: return &ctx->b;
    case 1: return &ctx->c;
    case 2: return &ctx->d;
    case 3: return &ctx->e;
    case 4: return &ctx->h;
    case 5: return &ctx->l;
    // Code 6 would also end up here and yield A, so a caller has to branch off (HL) before asking
    // for a register.
    default: return &ctx->a;
    }
}

// `op` is bits 3-5 of the opcode, which mean the same in the register block and in the immediate
// forms: 0x90 and 0xD6 both give 2, SUB.
static inline void alu(GBContext* ctx, int op, u8 v)
{
    switch (op) {
    case 0: gb_add8(ctx, v); break;
    case 1: gb_adc8(ctx, v); break;
    case 2: gb_sub8(ctx, v); break;
    case 3: gb_sbc8(ctx, v); break;
    case 4: gb_and8(ctx, v); break;
    case 5: gb_xor8(ctx, v); break;
    case 6: gb_or8(ctx, v); break;
    default: gb_cp8(ctx, v); break;
    }
}

// `cc` is bits 3-4 of the opcode: 0x28 >> 3 is 5, and 5 & 3 is 1, so the jump is taken when Z is
// set.
static inline bool condition(const GBContext* ctx, int cc)
{
    switch (cc) {
    case 0: return !ctx->f_z;
    case 1: return ctx->f_z;
    case 2: return !ctx->f_c;
    default: return ctx->f_c;
    }
}

// kRecord: the jump's target goes into the dispatch history (every session but one that runs
// on unwatched, see run_on).
template <bool kRecord>
static inline void jump_to(GBContext* ctx, u16 target)
{
    if (kRecord)
        gbrt_log_trace(ctx, bank_of(ctx, target), target);
    ctx->pc = target;
}

static inline u8 rotate_shift(GBContext* ctx, int kind, u8 v)
{
    switch (kind) {
    case 0: return gb_rlc(ctx, v);
    case 1: return gb_rrc(ctx, v);
    case 2: return gb_rl(ctx, v);
    case 3: return gb_rr(ctx, v);
    case 4: return gb_sla(ctx, v);
    case 5: return gb_sra(ctx, v);
    case 6: return gb_swap(ctx, v);
    default: return gb_srl(ctx, v);
    }
}

static inline u8 cb_apply(GBContext* ctx, int op, u8 v)
{
    // The same three bits select the rotate or shift below 0x40 and the bit number above it. 0x37
    // gives 6, SWAP; 0x7C gives 7, a test of bit 7.
    int bit = (op >> 3) & 7;
    if (op < 0x40)
        return rotate_shift(ctx, bit, v);
    if (op < 0x80) {
        gb_bit(ctx, (u8)bit, v);
        // BIT changes flags only. Handing v back unchanged lets the register path store the result
        // without a special case.
        return v;
    }
    if (op < 0xC0)
        return (u8)(v & ~(1 << bit));
    return (u8)(v | (1 << bit));
}

static void execute_cb(GBContext* ctx, bool& plain)
{
    int op = fetch8(ctx);
    int code = op & 7;
    if (code != 6) {
        u8* r = reg8(ctx, code);
        *r = cb_apply(ctx, op, *r);
        // The 8 cycles include the 0xCB prefix, for which execute charges nothing itself.
        charge(ctx, 8, plain);
        return;
    }
    u16 hl = gb_hl(ctx);
    // BIT on (HL) is kept apart from the path below because it must not write the byte back: a
    // write to a register address could have effects, and it would also take 4 more cycles.
    if (op >= 0x40 && op < 0x80) {
        charge(ctx, 12, plain);
        gb_bit(ctx, (u8)((op >> 3) & 7), gb_read8(ctx, hl));
        return;
    }
    // A read-modify-write of (HL) takes 16 cycles, split so that the read happens after 12 and the
    // write 4 later. Hardware driven by the tick therefore moves on between the two accesses.
    charge(ctx, 12, plain);
    u8 v = cb_apply(ctx, op, gb_read8(ctx, hl));
    charge(ctx, 4, plain);
    write8(ctx, hl, v, plain);
}

// Code 3 means SP here. PUSH and POP use the same code for AF, which is why 0xF5 and 0xF1 have
// cases of their own in execute.
static u16 get_rp(const GBContext* ctx, int code)
{
    switch (code) {
    case 0: return gb_bc(ctx);
    case 1: return gb_de(ctx);
    case 2: return gb_hl(ctx);
    default: return ctx->sp;
    }
}

static void set_rp(GBContext* ctx, int code, u16 v)
{
    switch (code) {
    case 0: gb_set_bc(ctx, v); break;
    case 1: gb_set_de(ctx, v); break;
    case 2: gb_set_hl(ctx, v); break;
    default: ctx->sp = v; break;
    }
}

static void unused_opcode(GBContext* ctx, u8 op, bool& plain)
{
    fprintf(stderr, "[GB] Interpreter (0x%04X): Executed unused opcode 0x%02X\n", (u16)(ctx->pc - 1), op);
    charge(ctx, 4, plain);
}

static void halt(GBContext* ctx, bool& plain)
{
    // Only the five interrupt bits count: IE=0x04 with IF=0xE4 leaves 0x04, so one is pending. If
    // IME is off at that moment the CPU does not sleep, and halt_bug makes the next opcode fetch
    // leave pc where it is.
    bool pending = gb_read8(ctx, 0xFFFF) & gb_read8(ctx, 0xFF0F) & 0x1F;
    if (!ctx->ime && pending)
        ctx->halt_bug = 1;
    else
        gb_halt(ctx);
    charge(ctx, 4, plain);
}

// Executes one instruction whose opcode has been fetched; returns true for a control transfer.
template <bool kRecord>
static inline __attribute__((always_inline)) bool execute(GBContext* ctx, u8 op, bool& plain)
{
    // 0x40-0xBF: LD r,r' and the ALU block.
    if (op >= 0x40 && op < 0xC0) {
        // 0x76 sits where the pattern would give LD (HL),(HL), so it must be caught before
        // decoding. It ends the session in both outcomes of halt, so that a set halt_bug is seen
        // when the next session picks its loop.
        if (op == 0x76) {
            halt(ctx, plain);
            return true;
        }
        int src = op & 7;
        if (op < 0x80) {
            int dst = (op >> 3) & 7;
            if (src == 6) {
                // Memory operands are charged before the access, so the bus is read or written
                // with timers and other hardware already moved on by those cycles. Register-only
                // instructions have no such access and are charged afterwards.
                charge(ctx, 8, plain);
                *reg8(ctx, dst) = gb_read8(ctx, gb_hl(ctx));
            } else if (dst == 6) {
                charge(ctx, 8, plain);
                write8(ctx, gb_hl(ctx), *reg8(ctx, src), plain);
            } else {
                *reg8(ctx, dst) = *reg8(ctx, src);
                charge(ctx, 4, plain);
            }
            return false;
        }
        if (src == 6) {
            charge(ctx, 8, plain);
            alu(ctx, (op >> 3) & 7, gb_read8(ctx, gb_hl(ctx)));
        } else {
            alu(ctx, (op >> 3) & 7, *reg8(ctx, src));
            charge(ctx, 4, plain);
        }
        return false;
    }
    switch (op) {
    case 0x00: charge(ctx, 4, plain); return false;
    case 0x01: case 0x11: case 0x21: case 0x31:
        // Bits 4-5 select the pair: 0x21 >> 4 is 2, HL.
        set_rp(ctx, op >> 4, fetch16(ctx));
        charge(ctx, 12, plain);
        return false;
    case 0x02: charge(ctx, 8, plain); write8(ctx, gb_bc(ctx), ctx->a, plain); return false;
    case 0x12: charge(ctx, 8, plain); write8(ctx, gb_de(ctx), ctx->a, plain); return false;
    case 0x22: {
        charge(ctx, 8, plain);
        u16 hl = gb_hl(ctx);
        write8(ctx, hl, ctx->a, plain);
        // HL moves after the write, from the value saved before it, and the cast wraps 0xFFFF to
        // 0x0000.
        gb_set_hl(ctx, (u16)(hl + 1));
        return false;
    }
    case 0x32: {
        charge(ctx, 8, plain);
        u16 hl = gb_hl(ctx);
        write8(ctx, hl, ctx->a, plain);
        gb_set_hl(ctx, (u16)(hl - 1));
        return false;
    }
    case 0x0A: charge(ctx, 8, plain); ctx->a = gb_read8(ctx, gb_bc(ctx)); return false;
    case 0x1A: charge(ctx, 8, plain); ctx->a = gb_read8(ctx, gb_de(ctx)); return false;
    case 0x2A: {
        charge(ctx, 8, plain);
        u16 hl = gb_hl(ctx);
        ctx->a = gb_read8(ctx, hl);
        gb_set_hl(ctx, (u16)(hl + 1));
        return false;
    }
    case 0x3A: {
        charge(ctx, 8, plain);
        u16 hl = gb_hl(ctx);
        ctx->a = gb_read8(ctx, hl);
        gb_set_hl(ctx, (u16)(hl - 1));
        return false;
    }
    case 0x03: case 0x13: case 0x23: case 0x33:
        // Adding 1 to a pair wraps at 16 bits and touches no flags, unlike the 8-bit forms, which
        // go through gb_inc8 and gb_dec8.
        set_rp(ctx, op >> 4, (u16)(get_rp(ctx, op >> 4) + 1));
        charge(ctx, 8, plain);
        return false;
    case 0x0B: case 0x1B: case 0x2B: case 0x3B:
        set_rp(ctx, op >> 4, (u16)(get_rp(ctx, op >> 4) - 1));
        charge(ctx, 8, plain);
        return false;
    case 0x09: case 0x19: case 0x29: case 0x39:
        gb_add16(ctx, get_rp(ctx, op >> 4));
        charge(ctx, 8, plain);
        return false;
    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C: {
        // Shifting by 3 leaves just the register code, as these opcodes are below 0x40: 0x0C gives
        // 1 (C) and 0x3C gives 7 (A).
        u8* r = reg8(ctx, op >> 3);
        *r = gb_inc8(ctx, *r);
        charge(ctx, 4, plain);
        return false;
    }
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D: {
        u8* r = reg8(ctx, op >> 3);
        *r = gb_dec8(ctx, *r);
        charge(ctx, 4, plain);
        return false;
    }
    case 0x34: case 0x35: {
        u16 hl = gb_hl(ctx);
        charge(ctx, 8, plain);
        u8 v = gb_read8(ctx, hl);
        v = op == 0x34 ? gb_inc8(ctx, v) : gb_dec8(ctx, v);
        // The last 4 of the 12 cycles fall between the read and the write, as in the CB operations
        // on (HL).
        charge(ctx, 4, plain);
        write8(ctx, hl, v, plain);
        return false;
    }
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E:
        *reg8(ctx, op >> 3) = fetch8(ctx);
        charge(ctx, 8, plain);
        return false;
    case 0x36: {
        charge(ctx, 12, plain);
        u8 v = fetch8(ctx);
        write8(ctx, gb_hl(ctx), v, plain);
        return false;
    }
    case 0x07: gb_rlca(ctx); charge(ctx, 4, plain); return false;
    case 0x0F: gb_rrca(ctx); charge(ctx, 4, plain); return false;
    case 0x17: gb_rla(ctx); charge(ctx, 4, plain); return false;
    case 0x1F: gb_rra(ctx); charge(ctx, 4, plain); return false;
    case 0x27: gb_daa(ctx); charge(ctx, 4, plain); return false;
    case 0x2F: ctx->a = (u8)~ctx->a; ctx->f_n = ctx->f_h = 1; charge(ctx, 4, plain); return false;
    case 0x37: ctx->f_n = ctx->f_h = 0; ctx->f_c = 1; charge(ctx, 4, plain); return false;
    case 0x3F: ctx->f_n = ctx->f_h = 0; ctx->f_c ^= 1; charge(ctx, 4, plain); return false;
    case 0x08: {
        charge(ctx, 20, plain);
        u16 addr = fetch16(ctx);
        gb_write16(ctx, addr, ctx->sp);
        // gb_write16 does not go through write8, so the flag is cleared here whatever the address
        // was.
        plain = false;
        return false;
    }
    case 0x10:
        gb_stop(ctx);
        // STOP is two bytes long, and the second is skipped without being read. The case returns
        // false; whether the session goes on is decided by the loop's test of `stopped`.
        ctx->pc++;
        charge(ctx, 4, plain);
        return false;
    case 0x18: {
        i8 e = (i8)fetch8(ctx);
        // The offset counts from the byte after the instruction, where pc stands once the fetch is
        // done. A JR at 0xC100 with offset byte 0xFE (-2) goes from 0xC102 back to 0xC100, a loop
        // onto itself.
        jump_to<kRecord>(ctx, (u16)(ctx->pc + e));
        charge(ctx, 12, plain);
        return true;
    }
    case 0x20: case 0x28: case 0x30: case 0x38: {
        i8 e = (i8)fetch8(ctx);
        // A branch that is not taken returns false, so the session simply continues with the next
        // instruction, at the shorter charge.
        if (!condition(ctx, (op >> 3) & 3)) {
            charge(ctx, 8, plain);
            return false;
        }
        jump_to<kRecord>(ctx, (u16)(ctx->pc + e));
        charge(ctx, 12, plain);
        return true;
    }
    case 0xC3: jump_to<kRecord>(ctx, fetch16(ctx)); charge(ctx, 16, plain); return true;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: {
        // The target is fetched before the condition is looked at, because pc must pass both
        // operand bytes even when the jump is not taken.
        u16 target = fetch16(ctx);
        if (!condition(ctx, (op >> 3) & 3)) {
            charge(ctx, 12, plain);
            return false;
        }
        jump_to<kRecord>(ctx, target);
        charge(ctx, 16, plain);
        return true;
    }
    case 0xE9: jump_to<kRecord>(ctx, gb_hl(ctx)); charge(ctx, 4, plain); return true;
    case 0xCD: {
        u16 target = fetch16(ctx);
        // The order matters: fetch16 has moved pc to the return address, and jump_to overwrites
        // it. A CALL at 0xC200 pushes 0xC203.
        push16(ctx, ctx->pc, plain);
        jump_to<kRecord>(ctx, target);
        charge(ctx, 24, plain);
        return true;
    }
    case 0xC4: case 0xCC: case 0xD4: case 0xDC: {
        u16 target = fetch16(ctx);
        if (!condition(ctx, (op >> 3) & 3)) {
            charge(ctx, 12, plain);
            return false;
        }
        push16(ctx, ctx->pc, plain);
        jump_to<kRecord>(ctx, target);
        charge(ctx, 24, plain);
        return true;
    }
    // No charge follows the returns that are taken: their timing is left to gb_ret_timed. It is
    // not given `plain` either, so a loop that continues after a return has to ask
    // gb_tick_is_plain again.
    case 0xC9: gb_ret_timed(ctx, 0, false); return true;
    case 0xD9: gb_ret_timed(ctx, 0, true); return true;
    case 0xC0: case 0xC8: case 0xD0: case 0xD8:
        if (!condition(ctx, (op >> 3) & 3)) {
            charge(ctx, 8, plain);
            return false;
        }
        gb_ret_timed(ctx, 1, false);
        return true;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF: {
        // The target is held in the opcode itself: 0xEF & 0x38 is 0x28. It lies below 0x4000,
        // hence bank 0 in the trace, which is logged here because gb_rst is used in place of
        // jump_to.
        u16 target = (u16)(op & 0x38);
        if (kRecord)
            gbrt_log_trace(ctx, 0, target);
        gb_rst(ctx, (u8)target);
        // gb_rst pushes the return address without push16's check, so the flag is dropped and the
        // charge below takes the full tick.
        plain = false;
        charge(ctx, 16, plain);
        return true;
    }
    case 0xC1: case 0xD1: case 0xE1:
        set_rp(ctx, (op >> 4) & 3, gb_pop16(ctx));
        charge(ctx, 12, plain);
        return false;
    case 0xF1: {
        u16 v = gb_pop16(ctx);
        ctx->a = (u8)(v >> 8);
        gb_unpack_flags(ctx, (u8)v);
        charge(ctx, 12, plain);
        return false;
    }
    case 0xC5: case 0xD5: case 0xE5:
        push16(ctx, get_rp(ctx, (op >> 4) & 3), plain);
        charge(ctx, 16, plain);
        return false;
    case 0xF5:
        // The flags live in separate fields, so F has to be put together before it is pushed;
        // without this step an outdated byte would reach the stack.
        gb_pack_flags(ctx);
        push16(ctx, (u16)(ctx->a << 8 | ctx->f), plain);
        charge(ctx, 16, plain);
        return false;
    case 0xC6: case 0xCE: case 0xD6: case 0xDE:
        // These four take their immediate through the override hook; the logic operations and CP
        // below read the byte directly.
        alu(ctx, (op >> 3) & 7, alu_immediate(ctx));
        charge(ctx, 8, plain);
        return false;
    case 0xE6: case 0xEE: case 0xF6: case 0xFE:
        alu(ctx, (op >> 3) & 7, fetch8(ctx));
        charge(ctx, 8, plain);
        return false;
    case 0xCB: execute_cb(ctx, plain); return false;
    case 0xE0: {
        charge(ctx, 12, plain);
        u8 n = fetch8(ctx);
        // An operand of 0x80 to 0xFE lands in HRAM and keeps `plain`; others reach a register or
        // 0xFFFF and clear it.
        write8(ctx, (u16)(0xFF00 | n), ctx->a, plain);
        return false;
    }
    case 0xF0: {
        charge(ctx, 12, plain);
        u8 n = fetch8(ctx);
        ctx->a = gb_read8(ctx, (u16)(0xFF00 | n));
        return false;
    }
    case 0xE2: charge(ctx, 8, plain); write8(ctx, (u16)(0xFF00 | ctx->c), ctx->a, plain); return false;
    case 0xF2: charge(ctx, 8, plain); ctx->a = gb_read8(ctx, (u16)(0xFF00 | ctx->c)); return false;
    case 0xEA: {
        charge(ctx, 16, plain);
        u16 addr = fetch16(ctx);
        write8(ctx, addr, ctx->a, plain);
        return false;
    }
    case 0xFA: {
        charge(ctx, 16, plain);
        u16 addr = fetch16(ctx);
        ctx->a = gb_read8(ctx, addr);
        return false;
    }
    case 0xE8: gb_add_sp(ctx, fetch8(ctx)); charge(ctx, 16, plain); return false;
    case 0xF8: gb_ld_hl_sp_n(ctx, fetch8(ctx)); charge(ctx, 12, plain); return false;
    case 0xF9: ctx->sp = gb_hl(ctx); charge(ctx, 8, plain); return false;
    // The pending enable is cancelled as well, otherwise an EI just before this DI could still
    // switch interrupts on later.
    case 0xF3: ctx->ime = 0; ctx->ime_pending = 0; charge(ctx, 4, plain); return false;
    // ime itself is not set here, since on the SM83 EI takes effect only after the following
    // instruction. `plain` is cleared before the charge so that this very charge already takes the
    // full tick.
    case 0xFB: ctx->ime_pending = 2; plain = false; charge(ctx, 4, plain); return false;
    default: unused_opcode(ctx, op, plain); return false;
    }
}

// Instructions of a session while something watches every one: the instruction limit, the
// trace line, the opcode hook, single step, or the HALT bug's repeated fetch.
static u64 run_watched(GBContext* ctx, bool& plain)
{
    u64 executed = 0;
    while (!ctx->stopped) {
        // Zero means no limit. The test comes before the count: with a limit of 1000 and the
        // counter at 999 one more instruction runs, and the next round stops.
        if (gbrt_instruction_limit && gbrt_instruction_count >= gbrt_instruction_limit) {
            fprintf(stderr, "[LIMIT] Reached instruction limit %llu\n", (unsigned long long)gbrt_instruction_limit);
            if (gbrt_instruction_limit_callback)
                gbrt_instruction_limit_callback();
            gbrt_exit_saving(ctx, 0);
        }
        gbrt_instruction_count++;
        if (gbrt_trace_enabled)
            fprintf(stderr, "[GB] Interpreter (0x%04X): Regs A=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X SP=%04X HL=%04X\n",
                    ctx->pc, ctx->a, ctx->b, ctx->c, ctx->d, ctx->e, ctx->h, ctx->l, ctx->sp, gb_hl(ctx));
        u16 op_address = ctx->pc;
        u8 op;
        // pc is not advanced here, so the byte is used twice. With 0x3E 0x14 at pc, LD A,n takes
        // 0x3E itself as its operand, and 0x14 then runs as INC D. Clearing the flag limits this
        // to one fetch.
        if (ctx->halt_bug) {
            op = gb_read8(ctx, ctx->pc);
            ctx->halt_bug = 0;
        } else {
            op = fetch8(ctx);
        }
        executed++;
        if (gbrt_interp_opcode_hook)
            gbrt_interp_opcode_hook(ctx, op_address, op);
        if (execute<true>(ctx, op, plain))
            break;
        // Checked after the instruction, so a single step still makes progress by one instruction.
        if (ctx->single_step)
            break;
    }
    return executed;
}

// The same without anyone watching: nothing to check between instructions but `stopped`, and
// the instruction counter advanced once at the end (nothing reads it in between without a
// limit set).
static u64 run_unwatched(GBContext* ctx, bool& plain)
{
    u64 executed = 0;
    while (!ctx->stopped) {
        u8 op = fetch8(ctx);
        executed++;
        if (execute<true>(ctx, op, plain))
            break;
    }
    gbrt_instruction_count += executed;
    return executed;
}

// Something watches each instruction (see run_watched).
static bool instructions_watched(const GBContext* ctx)
{
    // halt_bug belongs here because only run_watched performs the repeated fetch; the other loops
    // would advance pc past the byte.
    return gbrt_instruction_limit || gbrt_trace_enabled || gbrt_interp_opcode_hook || ctx->single_step ||
           ctx->halt_bug;
}

void gb_interpret(GBContext* ctx, u16 pc)
{
    ctx->pc = pc;
    // The bank is taken before anything runs, since the code may switch banks and the session is
    // booked under its entry address.
    u16 bank = bank_of(ctx, pc);
    u32 start = ctx->cycles;
    if (gbrt_interp_fallback_logging == 1)
        gbrt_log_interp_entry(bank, pc);
    gbrt_log_trace(ctx, bank, pc);
    bool plain = gb_tick_is_plain(ctx);
    // The loop is chosen once per session, so a hook or limit set while run_unwatched is working
    // takes effect from the next session.
    u64 executed = instructions_watched(ctx) ? run_watched(ctx, plain) : run_unwatched(ctx, plain);
    gbrt_note_interpreter_session(ctx, bank, pc, executed, ctx->cycles - start);
}

// Something reads what each session leaves: besides the instructions, the fallback log, the
// entry trace file (the dispatch history's lines) and the summary (the hotspot table).
static bool sessions_watched(const GBContext* ctx)
{
    return instructions_watched(ctx) || gbrt_interp_fallback_logging == 1 || ctx->entry_trace_enabled ||
           (gbrt_interpreter_summary_enabled && gbrt_interpreter_summary_ctx);
}

// What the sessions that one run stands for add up to: the dispatcher would have counted a
// fallback and started a session at each transfer target after the first address.
struct RunOnTally {
    u64 instructions = 0;
    u64 cycles = 0;
    u64 fallbacks = 0;
    u8 last_bank = 0;
    u16 last_addr = 0;
};

// The first address's fallback was counted before the run, so none of these is the frame's
// first.
static void add_tally(GBContext* ctx, const RunOnTally& t, bool counts_dispatches)
{
    // A run that continued over 3 targets stands for 4 sessions but adds 3 fallbacks, because the
    // fourth was counted before the run began.
    ctx->interp_entries += 1 + t.fallbacks;
    ctx->interp_instructions += t.instructions;
    ctx->frame_interp_instructions += t.instructions;
    ctx->interp_cycles += t.cycles;
    ctx->frame_interp_cycles += t.cycles;
    gbrt_instruction_count += t.instructions + (counts_dispatches ? t.fallbacks : 0);
    // With no further fallback last_bank and last_addr are still zero, and storing them would wipe
    // out the address noted for the first one.
    if (!t.fallbacks)
        return;
    ctx->last_fallback_bank = ctx->frame_last_fallback_bank = t.last_bank;
    ctx->last_fallback_addr = ctx->frame_last_fallback_addr = t.last_addr;
    ctx->frame_fallbacks += (u32)t.fallbacks;
    ctx->total_fallbacks += t.fallbacks;
}

// The sessions from pc on as one: after each control transfer whose target the path
// interprets, the dispatcher's loop would only have come back here. The run ends at `stopped`,
// at a HALT (the dispatcher handles what follows) or at a target the path does not interpret.
static void run_on(GBContext* ctx, u16 pc, const GBInterpFallbackPath& path)
{
    ctx->pc = pc;
    RunOnTally t;
    u32 mark = ctx->cycles;
    bool plain = gb_tick_is_plain(ctx);
    while (!ctx->stopped) {
        u8 op = fetch8(ctx);
        t.instructions++;
        if (!execute<false>(ctx, op, plain))
            continue;
        // Tested before the target is counted, as a stop or HALT starts no new fallback. The
        // opcode is compared too because a HALT that only sets halt_bug leaves `halted` alone, and
        // this loop cannot do the repeated fetch.
        if (op == 0x76 || ctx->stopped || ctx->halted)
            break;
        const u16 target = ctx->pc;
        // pc already holds the target when the loop ends here, so the dispatcher can pick up from
        // it. A null `interprets` accepts every address.
        if (path.interprets && !path.interprets(ctx, target))
            break;
        t.fallbacks++;
        t.last_bank = target < 0x4000 ? 0 : (u8)ctx->rom_bank;
        t.last_addr = target;
        // The unsigned 32-bit difference stays right when the cycle counter wraps: from 0xFFFFFFF0
        // to 0x00000010 is 0x20. Adding up piece by piece into 64 bits lets the total exceed 32
        // bits.
        t.cycles += (u32)(ctx->cycles - mark);
        mark = ctx->cycles;
        // A separate session would ask this at its start; here it also covers returns, which leave
        // the flag as it was.
        plain = gb_tick_is_plain(ctx);
    }
    // Adds the stretch since the last counted target, which the loop leaves open whichever way it
    // ends.
    t.cycles += (u32)(ctx->cycles - mark);
    add_tally(ctx, t, path.counts_dispatches);
}

void gb_interpret_fallback(GBContext* ctx, u16 bank, u16 pc, const GBInterpFallbackPath* path)
{
    // This has to come first: strict mode ends the program in this call before any code is
    // interpreted, and add_tally relies on the first fallback being counted already.
    gbrt_note_dispatch_fallback(ctx, bank, pc);
    if (!path || sessions_watched(ctx))
        gb_interpret(ctx, pc);
    else
        run_on(ctx, pc, *path);
}
