// Pass 2: every statement's operands evaluated (all labels are known now), encoded and placed
// in the bank images, with the checks of ranges, overlaps and assertions; the instructions
// collected for the layout check; the unreached stretches filled as an erased cartridge holds them.
#include "game/translator/asm_state.h"

namespace {

// Calls, jumps and table words name the entries that the sources define: the name is what a
// reader (and a search) finds. A target written as a number alone (no symbol, no location)
// that is a named entry is refused. Its bank is known for bank 0's addresses and, in banked
// code, for the bank's own window; from bank 0 a banked address reaches whichever bank is
// mapped then, and HRAM holds whichever routine was copied there last, so those pass.
const std::string* entry_named_by_number(Assembler* as, const Stmt& st, const std::string& expr, i64 v)
{
    // An expression that uses the location is not a plain number, so it is let through.
    if (expr.find('@') != std::string::npos)
        return nullptr;
    // A scope in which every name is unknown: if the expression still evaluates, it was made of
    // numbers only. The result is thrown away, since the caller already has the value.
    ExprScope numbers_only;
    numbers_only.lookup = [](void*, const std::string&, i64*, int*) { return false; };
    i64 value;
    std::string missing;
    if (expr_eval(expr, numbers_only, &value, &missing) != EXPR_OK)
        return nullptr;
    u32 bank;
    if (v >= 0 && v < 0x4000)
        bank = 0;
    else if (v >= 0x4000 && v < 0x8000 && st.bank != 0)
        bank = st.bank;
    else
        return nullptr;
    // The key puts the bank above the 16-bit address, so 0x4123 in bank 3 is looked up as 0x34123.
    auto it = as->entry_at.find(bank << 16 | (u32)v);
    return it == as->entry_at.end() ? nullptr : &it->second;
}

// The operand of CALL, JP and JR (every condition) is the target.
bool transfer_with_target(const OpForm& f)
{
    if (f.cb)
        return false;
    switch (f.opcode) {
    case 0xC3: case 0xC2: case 0xCA: case 0xD2: case 0xDA:
    case 0xCD: case 0xC4: case 0xCC: case 0xD4: case 0xDC:
    case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
        return true;
    default:
        return false;
    }
}

void check_named_transfer(Assembler* as, const Stmt& st, i64 v)
{
    if (!transfer_with_target(st.form))
        return;
    // The value is the absolute target even for JR, whose offset is worked out later. An error
    // here doesn't stop the encoding, so the statement can still report other problems.
    if (const std::string* name = entry_named_by_number(as, st, st.expr, v)) {
        // The mask drops the condition bits, so 0xC4, 0xCC, 0xD4 and 0xDC all count as calls along
        // with 0xCD.
        bool call = st.form.opcode == 0xCD || (st.form.opcode & 0xC7) == 0xC4;
        as->error(st.loc,
                  st.text + ": the target is the entry " + *name + (call ? "; call it by name" : "; jump to it by name"));
    }
}

// Creates the image on first use, with all bytes free. An HRAM image is kept apart from the ROM
// image of the same bank and has the same size, although only its first 127 bytes can be
// addressed.
BankImage& image_for(Program* p, u16 bank, bool hram)
{
    BankImage& img = hram ? p->hram[bank] : p->banks[bank];
    if (img.bytes.empty()) {
        img.bytes.assign(0x4000, 0);
        img.owner.assign(0x4000, 0);
        img.origin.assign(0x4000, -1);
    }
    return img;
}

// Puts one byte in its image and records who owns it. Every emitted byte goes through here, so the
// window and overlap checks hold for code and data alike.
bool place(Assembler* as, int stmt_index, u32 addr, u8 value, u8 owner)
{
    const Stmt& st = as->stmts[stmt_index];
    if (!asm_location_valid(st.bank, addr)) {
        as->error(st.loc, "bytes run past the end of the bank at " + hex4(addr) + "; " + asm_window_text(st.bank));
        return false;
    }
    bool hram = addr_is_hram(addr);
    if (hram && owner != 1) {
        as->error(st.loc, "data bytes in HRAM have no place in the cartridge image");
        return false;
    }
    BankImage& img = image_for(as->prog, st.bank, hram);
    // Both ROM windows map to offsets from 0 to 0x3FFF: 0x4000 becomes 0 and 0x7FFF becomes
    // 0x3FFF. HRAM counts from 0xFF80.
    u32 off = hram ? addr - kHramFirst : addr & 0x3FFF;
    // The byte placed first stays, and its origin index leads back to the statement named in the
    // message.
    if (img.owner[off]) {
        int other = img.origin[off];
        if (other != stmt_index) {
            const SrcLoc& o = as->stmts[other].loc;
            as->error(st.loc, "overlap: " + hex2(st.bank) + ":" + hex4(addr) + " already holds bytes from " + o.file + ":" +
                                  std::to_string(o.line));
            return false;
        }
    }
    img.bytes[off] = value;
    img.owner[off] = owner;
    img.origin[off] = stmt_index;
    return true;
}

// Both limits are inclusive.
bool range_value(Assembler* as, const Stmt& st, i64 v, i64 lo, i64 hi, const char* what)
{
    if (v >= lo && v <= hi)
        return true;
    as->error(st.loc, std::string("bad operand: ") + what + " " + std::to_string(v) + " out of range");
    return false;
}

// Encodes one instruction into a local buffer, places the bytes and only then records the Instr.
// Any failure returns early, so the program's list holds only instructions whose bytes were all
// placed.
void pass2_insn(Assembler* as, int index)
{
    const Stmt& st = as->stmts[index];
    u8 bytes[3] = {};
    int n = 0;
    if (st.kind == ST_RAW_INSN) {
        for (const auto& it : st.items) {
            i64 v;
            if (!asm_eval(as, it, st.addr, st.local_prefix, st.loc, &v, nullptr) || !range_value(as, st, v, 0, 255, "byte"))
                return;
            bytes[n++] = (u8)v;
        }
        // For an instruction given as raw bytes, the first byte decides how many there must be, so
        // that the recorded length agrees with what the opcode occupies.
        if (sm83_length(bytes[0]) != n) {
            as->error(st.loc, "bad operand: opcode " + hex2(bytes[0]) + " is " + std::to_string(sm83_length(bytes[0])) +
                                  " byte(s) long");
            return;
        }
    } else {
        const OpForm& f = st.form;
        i64 v = 0;
        // A form without an operand has no expression to evaluate, and its value stays 0.
        if (f.kind != OPK_NONE && !asm_eval(as, st.expr, st.addr, st.local_prefix, st.loc, &v, nullptr))
            return;
        check_named_transfer(as, st, v);
        u8 op = f.opcode;
        if (f.kind == OPK_VECTOR) {
            if (v < 0 || v > 0x38 || (v & 7)) {
                as->error(st.loc, "bad operand: rst vector " + std::to_string(v) + " is not one of 0x00, 0x08 ... 0x38");
                return;
            }
            // The vector is a multiple of 8 and already sits in the opcode's bits 3 to 5, so it
            // needs no shift: 0xC7 with vector 0x18 gives 0xDF.
            op = (u8)(op | v);
        } else if (f.kind == OPK_BIT) {
            if (!range_value(as, st, v, 0, 7, "bit number"))
                return;
            // The bit number goes in bits 3 to 5: bit 3 adds 0x18 to the base opcode.
            op = (u8)(op | v << 3);
        }
        if (f.cb)
            bytes[n++] = 0xCB;
        bytes[n++] = op;
        switch (f.kind) {
        case OPK_IMM8:
            // Signed and unsigned spellings are both accepted, so -1 and 255 give the same byte,
            // 0xFF.
            if (!range_value(as, st, v, -128, 255, "byte value"))
                return;
            bytes[n++] = (u8)v;
            break;
        case OPK_IMM16:
            if (!range_value(as, st, v, -32768, 65535, "word value"))
                return;
            // Low byte first: 0x1234 is stored as 0x34, 0x12.
            bytes[n++] = (u8)v;
            bytes[n++] = (u8)(v >> 8);
            break;
        case OPK_HIGH8:
            // The address can be written in full or as its low byte: 0xFF40 and 0x40 both encode
            // as 0x40.
            if (!((v >= 0 && v <= 0xFF) || (v >= 0xFF00 && v <= 0xFFFF))) {
                as->error(st.loc, "bad operand: ldh address " + std::to_string(v) + " is not in 0xFF00-0xFFFF");
                return;
            }
            bytes[n++] = (u8)v;
            break;
        case OPK_REL8: {
            // The offset counts from the next instruction, two bytes on. At 0x4000, a jump to
            // itself is -2 (0xFE) and the furthest forward target is 0x4081.
            i64 off = v - (i64)(st.addr + 2);
            if (off < -128 || off > 127) {
                as->error(st.loc, "bad operand: jr target " + hex4((unsigned)v) + " is " + std::to_string(off) +
                                      " bytes away (-128 to 127)");
                return;
            }
            bytes[n++] = (u8)off;
            break;
        }
        case OPK_SIGNED8:
            if (!range_value(as, st, v, -128, 127, "offset"))
                return;
            bytes[n++] = (u8)v;
            break;
        default:
            break;
        }
        // STOP carries a zero second byte. The prefix test is needed because 0x10 after 0xCB is a
        // rotate.
        if (!f.cb && f.opcode == 0x10)
            bytes[n++] = 0x00;
    }
    if (st.body < 0) {
        as->error(st.loc, "instruction outside a body (.body FIRST, LAST)");
        return;
    }
    for (int i = 0; i < n; i++)
        if (!place(as, index, st.addr + i, bytes[i], 1))
            return;
    Instr in;
    in.bank = st.bank;
    in.addr = (u16)st.addr;
    in.len = (u8)n;
    for (int i = 0; i < n; i++)
        in.bytes[i] = bytes[i];
    in.loc = st.loc;
    in.text = st.text;
    in.body = st.body;
    as->prog->instrs.push_back(in);
}

void pass2_data(Assembler* as, int index)
{
    const Stmt& st = as->stmts[index];
    u32 a = st.addr;
    if (st.kind == ST_SPACE) {
        i64 fill = 0;
        if (st.items.size() == 2 &&
            (!asm_eval(as, st.items[1], st.addr, st.local_prefix, st.loc, &fill, nullptr) || !range_value(as, st, fill, -128, 255, "fill byte")))
            return;
        // The number of bytes comes from the size fixed in pass 1, so the labels after the space
        // keep their addresses. Without a second item the fill is 0.
        for (u32 i = 0; i < st.size; i++)
            if (!place(as, index, a + i, (u8)fill, 2))
                return;
        return;
    }
    for (const auto& it : st.items) {
        // A string gives one byte for each character between the quotes, copied as it stands; an
        // empty string places nothing.
        if (st.kind == ST_BYTES && it.size() >= 2 && it.front() == '"' && it.back() == '"') {
            for (size_t i = 1; i + 1 < it.size(); i++)
                if (!place(as, index, a++, (u8)it[i], 2))
                    return;
            continue;
        }
        i64 v;
        // Each item is evaluated at its own address, not at the start of the statement: in a list
        // of words at 0x4000, the second is evaluated at 0x4002.
        if (!asm_eval(as, it, a, st.local_prefix, st.loc, &v, nullptr))
            return;
        if (st.kind == ST_BYTES) {
            if (!range_value(as, st, v, -128, 255, "byte value") || !place(as, index, a++, (u8)v, 2))
                return;
        } else {
            // The error is recorded but the word is still placed, so the items after it are
            // checked too.
            if (const std::string* name = entry_named_by_number(as, st, it, v))
                as->error(st.loc, "dw " + it + ": the word is the entry " + *name + "; write its name");
            if (!range_value(as, st, v, -32768, 65535, "word value") || !place(as, index, a, (u8)v, 2) ||
                !place(as, index, a + 1, (u8)(v >> 8), 2))
                return;
            a += 2;
        }
    }
}

// Handles two kinds of assertion: one compares the current location with an expected address, the
// other compares two expressions. Neither places bytes.
void pass2_assert(Assembler* as, int index)
{
    const Stmt& st = as->stmts[index];
    i64 want;
    if (st.kind == ST_ASSERT_LOC) {
        if (!asm_eval(as, st.items[0], st.addr, st.local_prefix, st.loc, &want, nullptr))
            return;
        if (want != (i64)st.addr) {
            as->error(st.loc, "missed assertion: the location is " + hex2(st.bank) + ":" + hex4(st.addr) + ", expected " +
                                  hex2(st.bank) + ":" + hex4((unsigned)want));
            return;
        }
        // Only a location that matched is recorded as given, together with the place that asserted
        // it.
        as->given_addrs.push_back({(u32)st.bank << 16 | st.addr, st.loc});
        return;
    }
    // Both sides are evaluated in the same scope and at the same address; if either fails, there
    // is nothing to compare.
    i64 have;
    if (!asm_eval(as, st.items[0], st.addr, st.local_prefix, st.loc, &have, nullptr) ||
        !asm_eval(as, st.items[1], st.addr, st.local_prefix, st.loc, &want, nullptr))
        return;
    if (have != want)
        as->error(st.loc, "missed assertion: " + st.items[0] + " is " + hex4((unsigned)have) + ", expected " + hex4((unsigned)want));
}

// Unreached bytes read as 0xFF, as an erased cartridge would hold them; bytes placed there are
// reported by the layout check.
void fill_unreached(Assembler* as)
{
    // Must run after all statements are placed, because it writes only to bytes that are still
    // free. The owner stays 0, so the filled bytes still count as unoccupied. The range includes
    // its last address.
    for (const auto& d : as->prog->data) {
        if (!d.unreached || addr_is_hram(d.range.first))
            continue;
        BankImage& img = image_for(as->prog, d.bank, false);
        for (u32 a = d.range.first; a <= d.range.last; a++)
            if (!img.owner[a & 0x3FFF])
                img.bytes[a & 0x3FFF] = 0xFF;
    }
}

} // namespace

void asm_pass2(Assembler* as)
{
    // The table has to be complete before the first statement, since a call may refer to an entry
    // declared later. emplace keeps the first name for an address, so an ordinary entry takes
    // precedence over one declared inside an instruction.
    for (const PendingEntry& e : as->entries)
        as->entry_at.emplace((u32)e.bank << 16 | e.addr, e.name);
    for (const PendingEntry& e : as->inside_entries)
        as->entry_at.emplace((u32)e.bank << 16 | e.addr, e.name);
    // The index is passed on because the images store it as the origin of each byte. A statement
    // that fails doesn't end the loop, so one run can report errors from many statements. A new
    // statement kind needs its own case here, or it would be handled as an assertion.
    for (int i = 0; i < (int)as->stmts.size(); i++) {
        switch (as->stmts[i].kind) {
        case ST_INSN: case ST_RAW_INSN: pass2_insn(as, i); break;
        case ST_BYTES: case ST_WORDS: case ST_SPACE: pass2_data(as, i); break;
        default: pass2_assert(as, i); break;
        }
    }
    fill_unreached(as);
}
