/*
 * Lists, for one SM83 instruction, the faults that can be planted in its place without changing
 * its length. changes_of sorts the opcode into a family by its bit pattern and calls the add
 * helpers, which append to one shared vector; plant_candidates then marks those that cannot alter
 * the outcome. plant_sample thins a routine's candidates to a repeatable selection. The entries
 * passed in must be sorted by bank, then address, or the search for redirect targets fails.
 */
#include "tests/game/mutate/plant.h"

#include <algorithm>

#include "game/translator/sm83_table.h"

namespace {

struct KindInfo {
    const char* name;
    const char* category;
};

// Indexed by PlantKind, so the rows must keep the order of the enum; plant_kind_from_name also
// turns a row's index back into the kind.
const KindInfo kKinds[PK_KIND_COUNT] = {
    {"constant", "a threshold moved, a count or a copy's length one off"},
    {"mask", "a mask widened or narrowed (frame counter, buttons), a bit number one off"},
    {"condition", "a gate's condition inverted"},
    {"gate", "one half of a gate dropped"},
    {"store", "a store dropped (a reset, a clear, a field never written)"},
    {"call", "a call dropped (a drawing call, a reset)"},
    {"redirect", "a call sent to a sibling routine"},
    {"return", "a return dropped"},
    {"carry", "a carry or borrow dropped (add with carry made a plain add)"},
    {"address", "the wrong byte read or written (a 16-bit value's other byte, a neighbouring field)"},
    {"register", "the other register of a pair (fields swapped, a 16-bit value's other byte)"},
    {"shadow", "the bank shadow stored to the wrong place (seen only by an interrupt inside the banked call)"},
};

// In the order of the three-bit register field of the opcodes. Flipping the lowest bit of an index
// gives the other half of a pair (B/C, D/E, H/L). Indices 6 and 7, [HL] and A, are no such pair,
// hence the tests for r < 6 and d < 6 further down.
const char* const kReg[8] = {"B", "C", "D", "E", "H", "L", "[HL]", "A"};

void add(std::vector<Plant>* out, const PlantSite& s, PlantKind kind, u8 b0, u8 b1, u8 b2, const std::string& note)
{
    Plant p;
    p.kind = kind;
    p.bank = s.bank;
    p.addr = s.addr;
    p.len = s.len;
    for (int i = 0; i < 3; i++)
        p.from[i] = s.bytes[i];
    const u8 to[3] = {b0, b1, b2};
    // Only the instruction's own length is copied, so callers may pass anything for the bytes
    // beyond it.
    for (int i = 0; i < s.len; i++)
        p.to[i] = to[i];
    p.note = note;
    out->push_back(p);
}

// The same instruction's length of no-ops.
void add_nops(std::vector<Plant>* out, const PlantSite& s, PlantKind kind, const std::string& note)
{
    // 0x00 is the one-byte NOP, so any length can be filled with it, and it leaves registers and
    // flags alone.
    add(out, s, kind, 0x00, 0x00, 0x00, note);
}

// An 8-bit immediate one unit up and down.
void add_units(std::vector<Plant>* out, const PlantSite& s, PlantKind kind)
{
    // The sums wrap within a byte: 0xFF gives 0x00 and 0xFE, 0x00 gives 0x01 and 0xFF.
    const u8 n = s.bytes[1];
    add(out, s, kind, s.bytes[0], (u8)(n + 1), 0, "+1");
    add(out, s, kind, s.bytes[0], (u8)(n - 1), 0, "-1");
}

// A 16-bit operand one up and down.
void add_word_units(std::vector<Plant>* out, const PlantSite& s, PlantKind kind)
{
    // Operands are stored low byte first. The steps carry across both bytes: 0xC0FF plus one is
    // written as 00 C1.
    const u16 w = (u16)(s.bytes[1] | s.bytes[2] << 8);
    for (int d : {1, -1}) {
        const u16 v = (u16)(w + d);
        add(out, s, kind, s.bytes[0], (u8)v, (u8)(v >> 8), d > 0 ? "+1" : "-1");
    }
}

// The bank controller's register a write below 0x8000 reaches (RAM enable, the ROM bank's low
// and high bits, the RAM bank, none): each decodes a whole stretch of addresses.
int controller_register(u16 addr)
{
    return addr < 0x2000 ? 0 : addr < 0x3000 ? 1 : addr < 0x4000 ? 2 : addr < 0x6000 ? 3 : 4;
}

// A write's address one up and down; for the bank controller only where that reaches another of
// its registers (0x2101 is the register that 0x2100 is).
void add_write_units(std::vector<Plant>* out, const PlantSite& s, PlantKind kind)
{
    const u16 w = (u16)(s.bytes[1] | s.bytes[2] << 8);
    for (int d : {1, -1}) {
        const u16 v = (u16)(w + d);
        // For 0x2100 both neighbours fall in the same range and nothing is added. For 0x2FFF,
        // 0x2FFE is skipped, but 0x3000 selects another register and is kept.
        if (w < 0x8000 && v < 0x8000 && controller_register(v) == controller_register(w))
            continue;
        add(out, s, kind, s.bytes[0], (u8)v, (u8)(v >> 8), d > 0 ? "+1" : "-1");
    }
}

// A mask one bit wider above its highest bit or below its lowest, or without its highest bit.
void add_mask_bits(std::vector<Plant>* out, const PlantSite& s)
{
    const u8 n = s.bytes[1];
    std::vector<std::pair<int, bool>> flips; // bit, set
    // Zero has no highest or lowest bit, and the loops below would not end on it, so it only gains
    // bit 0.
    if (n == 0) {
        flips.push_back({0, true});
    } else {
        int hi = 7, lo = 0;
        while (!(n >> hi & 1))
            hi--;
        while (!(n >> lo & 1))
            lo++;
        // For 0x0C, hi is 3 and lo is 2: bit 4 set gives 0x1C, bit 3 cleared gives 0x04 and bit 1
        // set gives 0x0E. Masks that touch bit 7 or bit 0 have no room to widen on that side.
        if (hi < 7)
            flips.push_back({hi + 1, true});
        flips.push_back({hi, false});
        if (lo > 0)
            flips.push_back({lo - 1, true});
    }
    for (auto [bit, set] : flips)
        add(out, s, PK_MASK, s.bytes[0], (u8)(n ^ (1 << bit)), 0,
            "bit " + std::to_string(bit) + (set ? " set" : " cleared"));
}

// The callee's neighbouring entries in its bank, before and after it.
void add_redirects(std::vector<Plant>* out, const PlantSite& s, const std::vector<PlantEntry>& entries)
{
    const u16 target = (u16)(s.bytes[1] | s.bytes[2] << 8);
    // Targets in RAM have no entries in ROM, and from bank 0 the code alone does not tell which
    // bank is mapped at 0x4000.
    if (target >= 0x8000 || (target >= 0x4000 && s.bank == 0))
        return;
    // Addresses below 0x4000 always show bank 0; above that, a routine in a switched bank calls
    // within its own bank.
    const u16 bank = target < 0x4000 ? 0 : s.bank;
    auto first =
        std::lower_bound(entries.begin(), entries.end(), bank, [](const PlantEntry& e, u16 b) { return e.bank < b; });
    auto last =
        std::upper_bound(entries.begin(), entries.end(), bank, [](u16 b, const PlantEntry& e) { return b < e.bank; });
    // The target need not be an entry itself. With entries at 0x4000, 0x4100 and 0x4200, a call to
    // 0x4100 goes to 0x4000 or 0x4200, and a call to 0x4180 to 0x4100 or 0x4200.
    auto at = std::lower_bound(first, last, target, [](const PlantEntry& e, u16 a) { return e.addr < a; });
    const PlantEntry* before = at != first ? &*(at - 1) : nullptr;
    auto after_it = at;
    // Several names may share the target's address; stepping over them all ensures that the
    // redirect really changes the call.
    while (after_it != last && after_it->addr == target)
        after_it++;
    const PlantEntry* after = after_it != last ? &*after_it : nullptr;
    for (const PlantEntry* e : {before, after})
        if (e)
            add(out, s, PK_REDIRECT, s.bytes[0], (u8)e->addr, (u8)(e->addr >> 8), "to " + e->name);
}

void add_cb(std::vector<Plant>* out, const PlantSite& s)
{
    const u8 c = s.bytes[1];
    // The second byte holds the group in bits 6-7, the bit number or kind of shift in bits 3-5 and
    // the register in bits 0-2. Group 0 is the shifts, rotates and SWAP, 1 is BIT, 2 is RES and 3
    // is SET.
    const int r = c & 7, group = c >> 6;
    if (group == 0) {
        // RL and SLA both shift left, but SLA puts 0 into bit 0 where RL puts the old carry. RR
        // and SRL differ in the same way at bit 7.
        if (c >= 0x10 && c <= 0x17)
            add(out, s, PK_CARRY, 0xCB, (u8)(0x20 | r), 0, "RL made SLA");
        if (c >= 0x18 && c <= 0x1F)
            add(out, s, PK_CARRY, 0xCB, (u8)(0x38 | r), 0, "RR made SRL");
        if (r == 6)
            add_nops(out, s, PK_STORE, "the write to [HL] dropped");
        return;
    }
    const int n = (c >> 3) & 7;
    // BIT 3,A (0x5F) becomes BIT 2,A (0x57) and BIT 4,A (0x67). Bit numbers 0 and 7 have just one
    // neighbour.
    for (int m : {n - 1, n + 1})
        if (m >= 0 && m <= 7)
            add(out, s, PK_MASK, 0xCB, (u8)((c & ~0x38) | m << 3), 0,
                "bit " + std::to_string(n) + " -> " + std::to_string(m));
    // BIT only reads, so it has no write to drop.
    if (r == 6 && group != 1)
        add_nops(out, s, PK_STORE, "the write to [HL] dropped");
}

// Changes whose every path ends where the original's does: a return dropped or made conditional
// in front of a RET, a conditional jump to the next instruction.
void mark_equivalents(std::vector<Plant>* out, const PlantSite& s)
{
    const u8 op = s.bytes[0];
    const bool ret_follows = s.falls_into_code && s.next_op == 0xC9;
    for (Plant& p : *out) {
        // The masked test matches the four RET cc. RETI is not included, because it also enables
        // interrupts, which the RET after it would not do.
        if (ret_follows && (op == 0xC9 || (op & 0xE7) == 0xC0) &&
            (p.kind == PK_RETURN || p.kind == PK_GATE || p.kind == PK_CONDITION))
            p.equivalent = "a RET follows, so it returns all the same (the cycles differ)";
        // A JR offset counts from the end of the instruction, so 0 means the next one; for the
        // three-byte JP that is the address plus 3. Taken or not, the jump arrives at the same
        // place.
        const bool to_next = ((op & 0xE7) == 0x20 && s.bytes[1] == 0x00) ||
                             ((op & 0xE7) == 0xC2 && (s.bytes[1] | s.bytes[2] << 8) == s.addr + 3);
        if (to_next && (p.kind == PK_GATE || p.kind == PK_CONDITION))
            p.equivalent = "the jump goes to the next instruction (the cycles differ)";
    }
}

} // namespace

const char* plant_kind_name(PlantKind kind) { return kind < PK_KIND_COUNT ? kKinds[kind].name : "?"; }

const char* plant_kind_category(PlantKind kind) { return kind < PK_KIND_COUNT ? kKinds[kind].category : "?"; }

bool plant_kind_from_name(const std::string& name, PlantKind* out)
{
    for (int k = 0; k < PK_KIND_COUNT; k++) {
        if (name == kKinds[k].name) {
            *out = (PlantKind)k;
            return true;
        }
    }
    return false;
}

static std::vector<Plant> changes_of(const PlantSite& s, const std::vector<PlantEntry>& entries)
{
    std::vector<Plant> out;
    const u8 op = s.bytes[0];
    // When the manifest's length does not fit the opcode in the image, the operands cannot be
    // relied on, so the site gets no changes.
    if (s.len != sm83_length(op) || sm83_undefined(op))
        return out;
    const u16 word = (u16)(s.bytes[1] | s.bytes[2] << 8);
    if (op == 0xCB) {
        add_cb(&out, s);
        return out;
    }
    if ((op & 0xC7) == 0x06) { // LD r,n
        add_units(&out, s, PK_CONSTANT);
        if (op == 0x36)
            add_nops(&out, s, PK_STORE, "the write to [HL] dropped");
        return out;
    }
    if ((op & 0xC7) == 0xC6) { // ALU A,n
        const int alu = (op >> 3) & 7;
        // Operations 4, 5 and 6 are AND, XOR and OR, whose operand is a set of bits. For the rest,
        // ADD, ADC, SUB, SBC and CP, it is a number.
        if (alu == 4 || alu == 5 || alu == 6)
            add_mask_bits(&out, s);
        else
            add_units(&out, s, PK_CONSTANT);
        if (op == 0xCE)
            add(&out, s, PK_CARRY, 0xC6, s.bytes[1], 0, "ADC made ADD");
        if (op == 0xDE)
            add(&out, s, PK_CARRY, 0xD6, s.bytes[1], 0, "SBC made SUB");
        return out;
    }
    if ((op & 0xCF) == 0x01) { // LD rr,nn: a pointer into RAM or the registers, else a number
        add_word_units(&out, s, word >= 0x8000 ? PK_ADDRESS : PK_CONSTANT);
        return out;
    }
    if ((op & 0xE7) == 0x20) { // JR cc
        // Bit 3 tells NZ from Z and NC from C, so flipping it inverts the condition: 0x20 (JR NZ)
        // becomes 0x28 (JR Z). The same holds for JP, RET and CALL below.
        add(&out, s, PK_CONDITION, (u8)(op ^ 0x08), s.bytes[1], 0, "condition inverted");
        add_nops(&out, s, PK_GATE, "never taken");
        return out;
    }
    if ((op & 0xE7) == 0xC2) { // JP cc
        add(&out, s, PK_CONDITION, (u8)(op ^ 0x08), s.bytes[1], s.bytes[2], "condition inverted");
        add_nops(&out, s, PK_GATE, "never taken");
        return out;
    }
    if ((op & 0xE7) == 0xC0) { // RET cc
        add(&out, s, PK_CONDITION, (u8)(op ^ 0x08), 0, 0, "condition inverted");
        add_nops(&out, s, PK_GATE, "never taken");
        return out;
    }
    if ((op & 0xE7) == 0xC4 || op == 0xCD) { // CALL cc / CALL
        if (op != 0xCD)
            add(&out, s, PK_CONDITION, (u8)(op ^ 0x08), s.bytes[1], s.bytes[2], "condition inverted");
        add_nops(&out, s, PK_CALL, "dropped");
        add_redirects(&out, s, entries);
        return out;
    }
    if ((op & 0xC7) == 0xC7) { // RST: a call, unless table words follow it
        // Without code of the same body behind it, a dropped RST would run on into whatever bytes
        // follow, such as its table.
        if (s.falls_into_code)
            add_nops(&out, s, PK_CALL, "dropped");
        return out;
    }
    // 0x76 sits where LD [HL],[HL] would be, but it is HALT.
    if (op >= 0x40 && op < 0x80 && op != 0x76) { // LD r,r'
        const int d = (op >> 3) & 7, r = op & 7;
        if (d == 6) {
            add_nops(&out, s, PK_STORE, "the write to [HL] dropped");
            if (r < 6)
                add(&out, s, PK_REGISTER, (u8)(op ^ 1), 0, 0, std::string("stores ") + kReg[r ^ 1] + " for " + kReg[r]);
            return out;
        }
        // Source and destination are changed one at a time: LD B,E (0x43) gives LD B,D (0x42) and
        // LD C,E (0x4B).
        if (r < 6)
            add(&out, s, PK_REGISTER, (u8)(op ^ 1), 0, 0, std::string("reads ") + kReg[r ^ 1] + " for " + kReg[r]);
        if (d < 6)
            add(&out, s, PK_REGISTER, (u8)(op ^ 0x08), 0, 0, std::string("writes ") + kReg[d ^ 1] + " for " + kReg[d]);
        return out;
    }
    if (op >= 0x80 && op < 0xC0) { // ALU A,r
        const int alu = (op >> 3) & 7, r = op & 7;
        // The plain operation lies eight opcodes below the one with carry: ADC A,B is 0x88 and ADD
        // A,B is 0x80.
        if (alu == 1)
            add(&out, s, PK_CARRY, (u8)(op - 0x08), 0, 0, "ADC made ADD");
        if (alu == 3)
            add(&out, s, PK_CARRY, (u8)(op - 0x08), 0, 0, "SBC made SUB");
        if (r < 6)
            add(&out, s, PK_REGISTER, (u8)(op ^ 1), 0, 0, std::string("reads ") + kReg[r ^ 1] + " for " + kReg[r]);
        return out;
    }
    // The mask lets both INC (0x04) and DEC (0x05) through. The four exclusions are the forms on
    // [HL] and A, which have no partner register; the [HL] ones are handled as stores in the
    // switch.
    if ((op & 0xC6) == 0x04 && op != 0x34 && op != 0x35 && op != 0x3C && op != 0x3D) { // INC/DEC r
        const int r = (op >> 3) & 7;
        add(&out, s, PK_REGISTER, (u8)(op ^ 0x08), 0, 0, std::string("steps ") + kReg[r ^ 1] + " for " + kReg[r]);
        return out;
    }
    switch (op) {
    case 0x02:
    case 0x12:
    case 0x34:
    case 0x35:
    case 0xE2: // LD [BC],A  LD [DE],A  INC/DEC [HL]  LD [C],A
        add_nops(&out, s, PK_STORE, "dropped");
        break;
    // 0x23 is INC HL and 0x2B is DEC HL. A NOP would also lose the pointer's step, which is a
    // second fault.
    case 0x22: add(&out, s, PK_STORE, 0x23, 0, 0, "dropped, HL still steps"); break;
    case 0x32: add(&out, s, PK_STORE, 0x2B, 0, 0, "dropped, HL still steps"); break;
    case 0xEA: // LD [nn],A
        // The shadow's address gets a kind of its own in place of the store and address kinds, so
        // plant_sample counts these changes apart.
        if (word == kPlantBankShadow) {
            add_nops(&out, s, PK_SHADOW, "the shadow's store dropped");
            add_word_units(&out, s, PK_SHADOW);
        } else {
            add_nops(&out, s, PK_STORE, "dropped");
            add_write_units(&out, s, PK_ADDRESS);
        }
        break;
    case 0xFA: add_word_units(&out, s, PK_ADDRESS); break; // LD A,[nn]
    case 0x08:                                             // LD [nn],SP
        add_nops(&out, s, PK_STORE, "dropped");
        add_word_units(&out, s, PK_ADDRESS);
        break;
    case 0xE0:
    case 0xF0: // LDH [n],A  LDH A,[n]
        if (op == 0xE0)
            add_nops(&out, s, PK_STORE, "dropped");
        // No wrapping here, unlike add_units: one past 0xFF would land at 0xFF00, the far end of
        // the page, and not on a neighbour.
        if (s.bytes[1] < 0xFF)
            add(&out, s, PK_ADDRESS, op, (u8)(s.bytes[1] + 1), 0, "+1");
        if (s.bytes[1] > 0x00)
            add(&out, s, PK_ADDRESS, op, (u8)(s.bytes[1] - 1), 0, "-1");
        break;
    case 0xC9: add_nops(&out, s, PK_RETURN, "dropped"); break;
    case 0xD9:
        add_nops(&out, s, PK_RETURN, "dropped");
        // RET returns to the same place but leaves interrupts as they were, where RETI enables
        // them.
        add(&out, s, PK_RETURN, 0xC9, 0, 0, "RETI made RET");
        break;
    case 0x17: add(&out, s, PK_CARRY, 0x87, 0, 0, "RLA made ADD A,A"); break;
    // RRCA feeds the old bit 0 into bit 7 in place of the carry. SRL A would feed in 0, but it
    // takes two bytes and RRA has only one.
    case 0x1F: add(&out, s, PK_CARRY, 0x0F, 0, 0, "RRA made RRCA"); break;
    default: break;
    }
    return out;
}

std::vector<Plant> plant_candidates(const PlantSite& s, const std::vector<PlantEntry>& entries)
{
    std::vector<Plant> out = changes_of(s, entries);
    mark_equivalents(&out, s);
    return out;
}

static std::string text_of(const u8* bytes, u8 len, u16 addr)
{
    std::string out;
    // The bytes may hold more than one instruction: a dropped three-byte call prints as three
    // no-ops joined by "; ".
    for (int i = 0; i < len;) {
        u8 b[3] = {};
        for (int k = 0; k < 3 && i + k < len; k++)
            b[k] = bytes[i + k];
        if (!out.empty())
            out += "; ";
        out += sm83_disasm(b, (u16)(addr + i));
        i += sm83_length(b[0]);
    }
    return out;
}

std::string plant_from_text(const Plant& p) { return text_of(p.from, p.len, p.addr); }

std::string plant_to_text(const Plant& p) { return text_of(p.to, p.len, p.addr); }

std::vector<Plant> plant_sample(const std::vector<Plant>& candidates, u32 per_kind, const std::string& routine,
                                u32 seed)
{
    std::vector<Plant> out;
    for (int k = 0; k < PK_KIND_COUNT; k++) {
        std::vector<const Plant*> of_kind;
        for (const Plant& p : candidates)
            if (p.kind == k)
                of_kind.push_back(&p);
        // Stable, so several changes at one address stay in the order they were generated and the
        // picks repeat from run to run.
        std::stable_sort(of_kind.begin(), of_kind.end(),
                         [](const Plant* a, const Plant* b) { return a->addr < b->addr; });
        if (per_kind == 0 || of_kind.size() <= per_kind) {
            for (const Plant* p : of_kind)
                out.push_back(*p);
            continue;
        }
        // One pick in each of `per_kind` equal stretches of the routine's candidates, at an offset
        // that the routine's name, the kind and the seed fix.
        u32 h = 2166136261u ^ seed;
        for (char c : routine)
            h = (h ^ (u8)c) * 16777619u;
        // Mixing in the kind gives each kind its own offset within the stretches.
        h = (h ^ (u32)k) * 16777619u;
        const size_t n = of_kind.size();
        for (u32 i = 0; i < per_kind; i++) {
            // With 10 candidates and per_kind 3 the stretches are 0-2, 3-5 and 6-9; if h >> 8 is
            // 7, the picks are 1, 4 and 9. There are more candidates than picks here, so no
            // stretch is empty and the remainder never divides by zero.
            const size_t first = n * i / per_kind, end = n * (i + 1) / per_kind;
            out.push_back(*of_kind[first + (h >> 8) % (end - first)]);
        }
    }
    // Back from grouping by kind to address order; at equal addresses the kinds keep their enum
    // order.
    std::stable_sort(out.begin(), out.end(), [](const Plant& a, const Plant& b) { return a.addr < b.addr; });
    return out;
}
