// SM83 instruction templates. Each opcode's template is its assembly form with placeholders
// for the operand values: %b byte, %w word, %h LDH address, %r JR target, %s signed offset,
// %v RST vector, %n bit number. The assembler matches mnemonics against the same templates
// that the disassembler prints, so the two cannot disagree about an encoding.
#include "game/translator/sm83_table.h"

#include <cstdio>
#include <map>

namespace {

// Indexed by the three-bit register field of an opcode. Index 6 is memory at HL rather than a
// register, which is why the tests further down compare a field with 6.
const char* const R8[8] = {"b", "c", "d", "e", "h", "l", "[hl]", "a"};
const char* const RP[4] = {"bc", "de", "hl", "sp"};
// PUSH and POP use the same two-bit pair field as RP, but its value 3 means AF instead of SP.
const char* const RP_STACK[4] = {"bc", "de", "hl", "af"};
const char* const CC[4] = {"nz", "z", "nc", "c"};
// These end in a space so that a register name or %b can be appended directly.
const char* const ALU[8] = {"add a, ", "adc a, ", "sub a, ", "sbc a, ", "and a, ", "xor a, ", "or a, ", "cp a, "};
const char* const ROT[8] = {"rlc ", "rrc ", "rl ", "rr ", "sla ", "sra ", "swap ", "srl "};

// The arrays lead from opcode to text, for disassembly and lengths; the map leads from a
// normalised source form back to the encoding. Both come from the same templates.
struct Tables {
    std::string base[256]; // empty for undefined opcodes, "prefix" for 0xCB
    std::string cb[256];
    std::map<std::string, OpForm> forms; // "mnemonic pattern" -> form
};

// Builds the regular opcode groups from their bit fields and sets the irregular ones singly. Slots
// never assigned, such as 0xD3, stay empty, and that emptiness is what marks an opcode as
// undefined.
void fill_base(std::string* t)
{
    t[0x00] = "nop";
    t[0x08] = "ld [%w], sp";
    t[0x10] = "stop";
    t[0x18] = "jr %r";
    // The pair number sits in bits 4 and 5: p = 3 gives 0x31 "ld sp, %w" and 0xF1 "pop af".
    for (int p = 0; p < 4; p++) {
        int o = p << 4;
        t[0x01 + o] = std::string("ld ") + RP[p] + ", %w";
        t[0x03 + o] = std::string("inc ") + RP[p];
        t[0x09 + o] = std::string("add hl, ") + RP[p];
        t[0x0B + o] = std::string("dec ") + RP[p];
        t[0xC1 + o] = std::string("pop ") + RP_STACK[p];
        t[0xC5 + o] = std::string("push ") + RP_STACK[p];
    }
    t[0x02] = "ld [bc], a";
    t[0x12] = "ld [de], a";
    t[0x22] = "ld [hl+], a";
    t[0x32] = "ld [hl-], a";
    t[0x0A] = "ld a, [bc]";
    t[0x1A] = "ld a, [de]";
    t[0x2A] = "ld a, [hl+]";
    t[0x3A] = "ld a, [hl-]";
    for (int r = 0; r < 8; r++) {
        t[0x04 + (r << 3)] = std::string("inc ") + R8[r];
        t[0x05 + (r << 3)] = std::string("dec ") + R8[r];
        t[0x06 + (r << 3)] = std::string("ld ") + R8[r] + ", %b";
    }
    const char* const misc[8] = {"rlca", "rrca", "rla", "rra", "daa", "cpl", "scf", "ccf"};
    for (int i = 0; i < 8; i++)
        t[0x07 + (i << 3)] = misc[i];
    for (int c = 0; c < 4; c++) {
        t[0x20 + (c << 3)] = std::string("jr ") + CC[c] + ", %r";
        t[0xC0 + (c << 3)] = std::string("ret ") + CC[c];
        t[0xC2 + (c << 3)] = std::string("jp ") + CC[c] + ", %w";
        t[0xC4 + (c << 3)] = std::string("call ") + CC[c] + ", %w";
    }
    // Bits 3 to 5 name the destination and bits 0 to 2 the source, so 0x41 is "ld b, c".
    for (int op = 0x40; op < 0x80; op++)
        t[op] = std::string("ld ") + R8[(op >> 3) & 7] + ", " + R8[op & 7];
    // Must follow the loop, which has just filled this slot with a load from [hl] to [hl]; that
    // encoding is HALT.
    t[0x76] = "halt";
    for (int op = 0x80; op < 0xC0; op++)
        t[op] = std::string(ALU[(op >> 3) & 7]) + R8[op & 7];
    for (int k = 0; k < 8; k++) {
        t[0xC6 + (k << 3)] = std::string(ALU[k]) + "%b";
        t[0xC7 + (k << 3)] = "rst %v";
    }
    t[0xC3] = "jp %w";
    t[0xC9] = "ret";
    t[0xCB] = "prefix";
    t[0xCD] = "call %w";
    t[0xD9] = "reti";
    t[0xE0] = "ldh [%h], a";
    t[0xE2] = "ld [c], a";
    t[0xE8] = "add sp, %s";
    t[0xE9] = "jp hl";
    t[0xEA] = "ld [%w], a";
    t[0xF0] = "ldh a, [%h]";
    t[0xF2] = "ld a, [c]";
    t[0xF3] = "di";
    t[0xF8] = "ld hl, sp+%s";
    t[0xF9] = "ld sp, hl";
    t[0xFA] = "ld a, [%w]";
    t[0xFB] = "ei";
}

// The bit number stays a placeholder, so the eight opcodes that differ only in it share one
// template: 0x46 and 0x7E are both "bit %n, [hl]".
void fill_cb(std::string* t)
{
    for (int op = 0; op < 256; op++) {
        const char* r = R8[op & 7];
        int k = (op >> 3) & 7;
        if (op < 0x40)
            t[op] = std::string(ROT[k]) + r;
        else if (op < 0x80)
            t[op] = std::string("bit %n, ") + r;
        else if (op < 0xC0)
            t[op] = std::string("res %n, ") + r;
        else
            t[op] = std::string("set %n, ") + r;
    }
}

// A template holds at most one placeholder, so the order of the marks has no effect. A second
// placeholder in a template would go unnoticed here.
OperandKind kind_of(const std::string& tpl)
{
    static const struct {
        const char* mark;
        OperandKind kind;
    } marks[] = {{"%b", OPK_IMM8}, {"%w", OPK_IMM16}, {"%h", OPK_HIGH8}, {"%r", OPK_REL8},
                 {"%s", OPK_SIGNED8}, {"%v", OPK_VECTOR}, {"%n", OPK_BIT}};
    for (const auto& m : marks)
        if (tpl.find(m.mark) != std::string::npos)
            return m.kind;
    return OPK_NONE;
}

int operand_bytes(OperandKind k)
{
    switch (k) {
    case OPK_IMM8: case OPK_HIGH8: case OPK_REL8: case OPK_SIGNED8: return 1;
    case OPK_IMM16: return 2;
    // Vectors and bit numbers are encoded in the opcode itself and take no extra byte.
    default: return 0;
    }
}

// "ld a, [%w]" -> "ld a,[*]": the key the assembler builds from a source line.
std::string key_of(const std::string& tpl)
{
    std::string out;
    for (size_t i = 0; i < tpl.size(); i++) {
        char ch = tpl[i];
        if (ch == '%') {
            out += '*';
            // Skips the letter after the percent sign, so the kind of operand is lost from the
            // key. Two templates that differ only in that letter would collide; LDH avoids this by
            // its own mnemonic.
            i++;
        } else if (ch == ' ' && i > 0 && tpl[i - 1] == ',') {
            continue;
        } else {
            out += ch;
        }
    }
    return out;
}

void add_form(Tables* t, const std::string& tpl, bool cb, int op)
{
    OpForm f;
    f.cb = cb;
    f.opcode = (u8)op;
    f.kind = kind_of(tpl);
    // The prefix counts as a byte: "bit %n, b" takes 2 + 0, "call %w" takes 1 + 2. STOP has no
    // operand in its template but occupies two bytes, hence the extra one.
    f.length = (u8)((cb ? 2 : 1) + operand_bytes(f.kind) + (!cb && op == 0x10 ? 1 : 0));
    // Folded forms register their first opcode only; the value selects the others.
    std::string key = key_of(tpl);
    // Keeps the first opcode seen, which is the lowest because tables() goes upward. "rst *" is
    // held as 0xC7, and vector $38 must be merged in to reach 0xFF.
    if (!t->forms.count(key))
        t->forms[key] = f;
}

// Built on first use and never freed, so the returned reference stays valid until the program
// ends.
const Tables& tables()
{
    static Tables* t = [] {
        Tables* n = new Tables;
        fill_base(n->base);
        fill_cb(n->cb);
        for (int op = 0; op < 256; op++) {
            // Undefined opcodes have no form to find, and leaving out 0xCB keeps "prefix" from
            // being accepted as a mnemonic.
            if (!n->base[op].empty() && op != 0xCB)
                add_form(n, n->base[op], false, op);
            add_form(n, n->cb[op], true, op);
        }
        return n;
    }();
    return *t;
}

} // namespace

// The pattern must already be in key form, with * for a value and no space after a comma: "ld"
// with "a,[*]" finds 0xFA. An empty pattern looks up the bare mnemonic, as for "nop". On failure
// `*out` is left untouched.
bool sm83_find_form(const std::string& mnemonic, const std::string& pattern, OpForm* out)
{
    const Tables& t = tables();
    auto it = t.forms.find(pattern.empty() ? mnemonic : mnemonic + " " + pattern);
    if (it == t.forms.end())
        return false;
    *out = it->second;
    return true;
}

bool sm83_known_mnemonic(const std::string& mnemonic)
{
    // These spellings have no template, so sm83_find_form does not know them under these names.
    if (mnemonic == "ldi" || mnemonic == "ldd" || mnemonic == "ldhl")
        return true;
    // The character after the match must end the word; otherwise "l" would pass as the beginning
    // of "ld".
    for (const auto& [key, form] : tables().forms)
        if (key.compare(0, mnemonic.size(), mnemonic) == 0 && (key.size() == mnemonic.size() || key[mnemonic.size()] == ' '))
            return true;
    return false;
}

bool sm83_undefined(u8 op) { return tables().base[op].empty(); }

int sm83_length(u8 op)
{
    // The template of 0xCB has no placeholder and that of STOP shows no operand, so the general
    // rule below would give 1 for both.
    if (op == 0xCB || op == 0x10)
        return 2;
    const std::string& tpl = tables().base[op];
    // An undefined opcode counts as one byte, matching the single byte that sm83_disasm prints for
    // it.
    if (tpl.empty())
        return 1;
    return 1 + operand_bytes(kind_of(tpl));
}

// The caller must supply as many bytes as sm83_length gives for the first one; further bytes are
// not read. The address matters only for relative jumps.
std::string sm83_disasm(const u8* b, u16 addr)
{
    const Tables& t = tables();
    u8 op = b[0];
    // Plain "stop" would hide a second byte other than zero, so both bytes are spelled out.
    if (op == 0x10 && b[1] != 0x00)
        return std::string(".insn $10, $").append(hex2(b[1]));
    if (t.base[op].empty())
        return std::string(".insn $").append(hex2(op));
    bool cb = op == 0xCB;
    const std::string& tpl = cb ? t.cb[b[1]] : t.base[op];
    // The byte that carries the vector or bit number: the second one after a prefix, otherwise the
    // opcode.
    u8 folded = cb ? b[1] : op;
    std::string out;
    for (size_t i = 0; i < tpl.size(); i++) {
        if (tpl[i] != '%') {
            out += tpl[i];
            continue;
        }
        char k = tpl[++i];
        switch (k) {
        case 'b': out.append("$").append(hex2(b[1])); break;
        // Words are stored low byte first: 34 12 prints as $1234.
        case 'w': out.append("$").append(hex4((unsigned)(b[1] | b[2] << 8))); break;
        case 'h': out.append("$ff").append(hex2(b[1])); break;
        // The offset counts from the end of the two-byte jump: FE at 4000 is 4000 + 2 - 2, a jump
        // to itself. The cast wraps the target to 16 bits.
        case 'r': out.append("$").append(hex4((u16)(addr + 2 + (int8_t)b[1]))); break;
        case 's': {
            int v = (int8_t)b[1];
            bool after_plus = !out.empty() && out.back() == '+';
            // Turns the template's plus sign into a minus and prints the magnitude, so FE gives
            // "sp-2" rather than "sp+-2". In "add sp, %s" no plus precedes the value, and it
            // prints as -2.
            if (after_plus && v < 0)
                out.back() = '-';
            out += std::to_string(after_plus && v < 0 ? -v : v);
            break;
        }
        case 'v': out.append("$").append(hex2(folded & 0x38)); break;
        case 'n': out += std::to_string((folded >> 3) & 7); break;
        default: break;
        }
    }
    return out;
}

// True for the instructions listed here: memory writes, including stack pushes, plus DI, EI and
// STOP. Plain reads such as LD A,[HL] give false. A conditional CALL counts whether or not it is
// taken, since only the encoding is examined.
bool sm83_changes_tick_mode(const u8* b)
{
    u8 op = b[0];
    if (op == 0xCB) {
        // The read-modify-write forms on [HL]; BIT only reads.
        u8 cb = b[1];
        // The low field 6 selects [HL], and 0x40 to 0x7F are the BIT forms: 0x46 gives false, 0x86
        // (RES 0) gives true.
        return (cb & 7) == 6 && (cb < 0x40 || cb >= 0x80);
    }
    switch (op) {
    case 0x02: case 0x12: case 0x22: case 0x32:             // LD [rr],A and LD [HL+/-],A
    case 0x34: case 0x35: case 0x36:                       // INC/DEC [HL], LD [HL],n
    case 0x08:                                             // LD [nn],SP
    case 0xE0: case 0xE2: case 0xEA:                       // LDH [n],A, LD [C],A, LD [nn],A
    case 0xC5: case 0xD5: case 0xE5: case 0xF5:             // PUSH
    case 0xC4: case 0xCC: case 0xCD: case 0xD4: case 0xDC: // CALL pushes its return address
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF: // RST
    case 0xF3: case 0xFB:                                  // DI, EI
    case 0x10:                                             // STOP (the speed switch)
        return true;
    default:
        return op >= 0x70 && op <= 0x77 && op != 0x76;    // LD [HL],r
    }
}

// Covers reads as well as writes, including the stack, but not the fetching of the instruction's
// own bytes, so LD A,n and JP give false. Unlike the test above, it counts BIT on [HL] and leaves
// out DI, EI and STOP.
bool sm83_accesses_memory(const u8* b)
{
    u8 op = b[0];
    if (op == 0xCB)
        return (b[1] & 7) == 6; // the forms on [HL]
    // Either field may name [HL]: 0x46 reads it and 0x70 writes it. HALT has 6 in both fields and
    // must be excluded explicitly.
    if (op >= 0x40 && op < 0x80)
        return op != 0x76 && ((op & 7) == 6 || ((op >> 3) & 7) == 6); // LD r,[HL] and LD [HL],r
    if (op >= 0x80 && op < 0xC0)
        return (op & 7) == 6; // ALU A,[HL]
    switch (op) {
    case 0x02: case 0x12: case 0x22: case 0x32: case 0x0A: case 0x1A: case 0x2A: case 0x3A: // [BC] [DE] [HL+-]
    case 0x34: case 0x35: case 0x36:                                                       // INC/DEC [HL], LD [HL],n
    case 0x08:                                                                             // LD [nn],SP
    case 0xE0: case 0xF0: case 0xE2: case 0xF2: case 0xEA: case 0xFA:                     // LDH, [C], [nn]
    case 0xC1: case 0xD1: case 0xE1: case 0xF1: case 0xC5: case 0xD5: case 0xE5: case 0xF5: // POP, PUSH
    case 0xC4: case 0xCC: case 0xCD: case 0xD4: case 0xDC:                                 // CALL
    case 0xC0: case 0xC8: case 0xC9: case 0xD0: case 0xD8: case 0xD9:                      // RET, RETI
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF: // RST
        return true;
    default:
        return false;
    }
}
