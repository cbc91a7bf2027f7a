// The SM83 instruction forms in this project's assembly syntax: one template per opcode, used
// to encode mnemonics, to size and disassemble instruction bytes.
#pragma once
#include <string>

#include "game/translator/asm_model.h"

// How an operand's value is encoded.
enum OperandKind : u8 {
    OPK_NONE,
    OPK_IMM8,   // one byte
    OPK_IMM16,  // two bytes, little-endian
    OPK_HIGH8,  // LDH address: 0x00-0xFF or 0xFF00-0xFFFF, stored as the low byte
    OPK_REL8,   // JR target, stored as a signed offset from the next instruction
    OPK_SIGNED8,// ADD SP / LD HL,SP+e offset
    OPK_VECTOR, // RST vector, folded into the opcode
    OPK_BIT,    // bit number, folded into the opcode
};

struct OpForm {
    bool cb = false;       // 0xCB-prefixed
    u8 opcode = 0;         // base opcode (bit 0 / vector 0 for the folded forms)
    u8 length = 0;         // bytes, prefix included
    OperandKind kind = OPK_NONE;
};

// Looks up the form for a mnemonic and its normalised operand pattern, for example "ld" with
// "a,[*]" or "jr" with "nz,*". False when no instruction has that form.
bool sm83_find_form(const std::string& mnemonic, const std::string& pattern, OpForm* out);

// True for a mnemonic of some instruction form or one of the accepted aliases (ldi, ldd, ldhl).
bool sm83_known_mnemonic(const std::string& mnemonic);
// Length of the instruction whose first byte is `op` (2 for 0xCB and STOP).
int sm83_length(u8 op);
// True for the eleven opcodes that have no instruction.
bool sm83_undefined(u8 op);
// The instruction at `bytes` (its length available) in assembly syntax; jumps show their
// absolute target, computed from `addr`.
std::string sm83_disasm(const u8* bytes, u16 addr);
// True when the instruction writes memory, changes the interrupt enable (DI, EI) or may switch
// the speed (STOP): the conditions that the translated tick's common path relies on may change.
bool sm83_changes_tick_mode(const u8* bytes);
// True when the instruction reads or writes memory besides fetching itself (the stack
// included): its cycles cannot join a batch of register-only instructions.
bool sm83_accesses_memory(const u8* bytes);
