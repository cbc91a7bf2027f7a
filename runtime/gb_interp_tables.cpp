// Instruction timing tables of the SM83, shared by the interpreter and the translator.
#include "runtime/gb_interp.h"

// T-cycles of each base opcode; conditional transfers count their not-taken case.
const u8 OPCODE_CYCLES[256] = {
    4, 12, 8, 8, 4, 4, 8, 4, 20, 8, 8, 8, 4, 4, 8, 4,     // 0x00
    4, 12, 8, 8, 4, 4, 8, 4, 12, 8, 8, 8, 4, 4, 8, 4,     // 0x10
    8, 12, 8, 8, 4, 4, 8, 4, 8, 8, 8, 8, 4, 4, 8, 4,      // 0x20
    8, 12, 8, 8, 12, 12, 12, 4, 8, 8, 8, 8, 4, 4, 8, 4,   // 0x30
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0x40
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0x50
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0x60
    8, 8, 8, 8, 8, 8, 4, 8, 4, 4, 4, 4, 4, 4, 8, 4,       // 0x70
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0x80
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0x90
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0xA0
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,       // 0xB0
    8, 12, 12, 16, 12, 16, 8, 16, 8, 16, 12, 4, 12, 24, 8, 16, // 0xC0
    8, 12, 12, 4, 12, 16, 8, 16, 8, 16, 12, 4, 12, 4, 8, 16,   // 0xD0
    12, 12, 8, 4, 4, 16, 8, 16, 16, 4, 16, 4, 4, 4, 8, 16,     // 0xE0
    12, 12, 8, 4, 4, 16, 8, 16, 12, 8, 16, 4, 4, 4, 8, 16,     // 0xF0
};

// Gives the total for one CB-prefixed opcode. The low three bits pick the operand, and 6 means the
// byte at (HL), which costs extra bus time. The total covers the prefix fetch too, although
// OPCODE_CYCLES lists 0xCB as 4, so adding the two would count the prefix twice.
static constexpr u8 cb_cycles(int op)
{
    bool hl = (op & 7) == 6;
    if (!hl)
        return 8;
    // 0x40 to 0x7F is BIT, which reads (HL) without writing back, so 0x46 costs 12. The shifts,
    // RES and SET also store the result, so 0x86 costs 16.
    return (op >= 0x40 && op < 0x80) ? 12 : 16;
}

// Expands to the sixteen entries of one table row, b to b + 15, so the row order in the table must
// follow the opcode order.
#define CB16(b) cb_cycles(b), cb_cycles(b + 1), cb_cycles(b + 2), cb_cycles(b + 3), cb_cycles(b + 4), \
    cb_cycles(b + 5), cb_cycles(b + 6), cb_cycles(b + 7), cb_cycles(b + 8), cb_cycles(b + 9),           \
    cb_cycles(b + 10), cb_cycles(b + 11), cb_cycles(b + 12), cb_cycles(b + 13), cb_cycles(b + 14),      \
    cb_cycles(b + 15)
const u8 CB_OPCODE_CYCLES[256] = {
    CB16(0x00), CB16(0x10), CB16(0x20), CB16(0x30), CB16(0x40), CB16(0x50), CB16(0x60), CB16(0x70),
    CB16(0x80), CB16(0x90), CB16(0xA0), CB16(0xB0), CB16(0xC0), CB16(0xD0), CB16(0xE0), CB16(0xF0),
};
#undef CB16

// Flags the base opcodes whose data access is a single byte read or written. INC (HL) and DEC (HL)
// are left out because they access memory twice, and so are the stack transfers and 0x08, which
// move two bytes. 0x76 is missing from the run 0x70 to 0x77 because it is HALT, not a load.
static constexpr u8 mem_tick_before(int op)
{
    switch (op) {
    case 0x02: case 0x0A: case 0x12: case 0x1A: case 0x22: case 0x2A: case 0x32: case 0x36: case 0x3A:
    case 0x46: case 0x4E: case 0x56: case 0x5E: case 0x66: case 0x6E: case 0x70: case 0x71: case 0x72:
    case 0x73: case 0x74: case 0x75: case 0x77: case 0x7E: case 0x86: case 0x8E: case 0x96: case 0x9E:
    case 0xA6: case 0xAE: case 0xB6: case 0xBE: case 0xE0: case 0xE2: case 0xEA: case 0xF0: case 0xF2:
    case 0xFA:
        return 1;
    default:
        return 0;
    }
}

#define MT16(b) mem_tick_before(b), mem_tick_before(b + 1), mem_tick_before(b + 2), mem_tick_before(b + 3), \
    mem_tick_before(b + 4), mem_tick_before(b + 5), mem_tick_before(b + 6), mem_tick_before(b + 7),         \
    mem_tick_before(b + 8), mem_tick_before(b + 9), mem_tick_before(b + 10), mem_tick_before(b + 11),       \
    mem_tick_before(b + 12), mem_tick_before(b + 13), mem_tick_before(b + 14), mem_tick_before(b + 15)
const u8 MEM_TICK_BEFORE[256] = {
    MT16(0x00), MT16(0x10), MT16(0x20), MT16(0x30), MT16(0x40), MT16(0x50), MT16(0x60), MT16(0x70),
    MT16(0x80), MT16(0x90), MT16(0xA0), MT16(0xB0), MT16(0xC0), MT16(0xD0), MT16(0xE0), MT16(0xF0),
};
#undef MT16

// {access kind, trailing cycles}: 1 read, 2 write, 3 read-modify-write of (HL).
static constexpr u8 op_kind(int op)
{
    // Must come before the next test: mem_tick_before gives 0 for both opcodes, which would turn
    // them into kind 0.
    if (op == 0x34 || op == 0x35)
        return 3;
    // Kind 0 means no single-byte data access, not no memory access: PUSH, POP and CALL land here
    // as well.
    if (!mem_tick_before(op))
        return 0;
    // Only the writes are listed, and every other flagged opcode falls through to read. A store
    // added to mem_tick_before must be added here too. 0x77 gives 2, 0x7E gives 1.
    switch (op) {
    case 0x02: case 0x12: case 0x22: case 0x32: case 0x36: case 0x70: case 0x71: case 0x72: case 0x73:
    case 0x74: case 0x75: case 0x77: case 0xE0: case 0xE2: case 0xEA:
        return 2;
    default:
        return 1;
    }
}

// Same kinds for the CB page: 0x46 (BIT) only reads and gives 1, 0xC6 (SET) gives 3, and register
// forms such as 0x47 give 0.
static constexpr u8 cb_kind(int op)
{
    if ((op & 7) != 6)
        return 0;
    return (op >= 0x40 && op < 0x80) ? 1 : 3;
}

// Only read-modify-write opcodes get trailing cycles: 0x34 becomes {3, 4} and 0x7E becomes {1, 0}.
#define OT(b) {op_kind(b), (u8)(op_kind(b) == 3 ? 4 : 0)}
// OT is looked up where OT16 is used, not here, so this one row macro serves both timing tables
// with whichever OT is defined at that point.
#define OT16(b) OT(b), OT(b + 1), OT(b + 2), OT(b + 3), OT(b + 4), OT(b + 5), OT(b + 6), OT(b + 7), OT(b + 8), \
    OT(b + 9), OT(b + 10), OT(b + 11), OT(b + 12), OT(b + 13), OT(b + 14), OT(b + 15)
const u8 GB_OP_TIMING[256][2] = {
    OT16(0x00), OT16(0x10), OT16(0x20), OT16(0x30), OT16(0x40), OT16(0x50), OT16(0x60), OT16(0x70),
    OT16(0x80), OT16(0x90), OT16(0xA0), OT16(0xB0), OT16(0xC0), OT16(0xD0), OT16(0xE0), OT16(0xF0),
};
#undef OT
// Redefining OT switches OT16 to the CB page. The #undef above is needed first, since a macro
// can't be redefined with a different body.
#define OT(b) {cb_kind(b), (u8)(cb_kind(b) == 3 ? 4 : 0)}
const u8 GB_CB_TIMING[256][2] = {
    OT16(0x00), OT16(0x10), OT16(0x20), OT16(0x30), OT16(0x40), OT16(0x50), OT16(0x60), OT16(0x70),
    OT16(0x80), OT16(0x90), OT16(0xA0), OT16(0xB0), OT16(0xC0), OT16(0xD0), OT16(0xE0), OT16(0xF0),
};
#undef OT
#undef OT16
