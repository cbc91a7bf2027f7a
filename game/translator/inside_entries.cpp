// Entries that start inside an instruction of the main decoding: a table may name an address
// whose byte is the operand or the last byte of another instruction. Such an entry gets a body
// of its own, decoded from the assembled bytes, so it runs translated like any other entry; the
// decoding ends where it meets an instruction start (of the main decoding or of another entry's
// decoding) and the dispatcher continues there, or at an instruction that does not run on.
#include <algorithm>

#include "game/translator/layout.h"
#include "game/translator/sm83_table.h"

namespace {

// A decoding that is still inside foreign bytes after this many instructions is a mistake in the
// entry's address, not a layout the game has.
constexpr int kMostInsideInstructions = 16;

std::string at_text(u16 bank, u32 addr) { return hex2(bank) + ":" + hex4(addr); }

// The main-decoding instruction whose bytes hold bank:addr (not at its first byte), or -1.
int holder_of(const Program& prog, u16 bank, u16 addr)
{
    for (int back = 1; back <= 2 && back <= (addr & 0x3FFF); back++) {
        int i = layout_find_instr(prog, bank, (u16)(addr - back));
        if (i >= 0 && !prog.instrs[i].inside)
            return prog.instrs[i].len > back ? i : -1;
    }
    return -1;
}

// A byte the sources placed (an instruction's or a data byte), or false.
bool placed_byte(const Program& prog, u16 bank, u32 addr, u8* value)
{
    auto it = prog.banks.find(bank);
    if (it == prog.banks.end() || !addr_in_bank(bank, addr) || !it->second.owner[addr & 0x3FFF])
        return false;
    *value = it->second.bytes[addr & 0x3FFF];
    return true;
}

// After these the processor does not go on with the next address.
bool runs_on(u8 op)
{
    switch (op) {
    case 0x18: case 0xC3: case 0xC9: case 0xD9: case 0xE9:
        return false;
    default:
        return (op & 0xC7) != 0xC7; // RST
    }
}

// Decodes from the entry's address into a new body; false with a diagnostic.
bool decode(Program* prog, const LayoutEntry& e, Diagnostics* diags)
{
    Body body;
    body.bank = e.bank;
    body.loc = e.loc;
    body.source = e.source;
    body.inside = true;
    body.name = routine_name("body", e.bank, e.addr);
    const int index = (int)prog->bodies.size();
    std::vector<Instr> decoded;
    u32 a = e.addr;
    for (;;) {
        if ((int)decoded.size() == kMostInsideInstructions) {
            diag_error(diags, e.loc, "the decoding of " + e.name + " from " + at_text(e.bank, e.addr) +
                                         " meets no instruction start within " +
                                         std::to_string(kMostInsideInstructions) + " instructions");
            return false;
        }
        Instr in;
        in.bank = e.bank;
        in.addr = (u16)a;
        in.body = index;
        in.inside = true;
        in.given = a == e.addr;
        u8 op = 0;
        bool known = placed_byte(*prog, e.bank, a, &op);
        in.len = (u8)(known ? sm83_length(op) : 1);
        for (u32 k = 0; k < in.len; k++) {
            if (!placed_byte(*prog, e.bank, a + k, &in.bytes[k])) {
                diag_error(diags, e.loc, "the decoding of " + e.name + " from " + at_text(e.bank, e.addr) + " reads " +
                                             at_text(e.bank, a + k) + ", which holds no byte of the sources");
                return false;
            }
        }
        in.holder = holder_of(*prog, e.bank, in.addr);
        in.loc = in.holder >= 0 ? prog->instrs[in.holder].loc : e.loc;
        decoded.push_back(in);
        a += in.len;
        if (!runs_on(op) || layout_find_instr(*prog, e.bank, (u16)a) >= 0)
            break;
        // Running on into an address of this decoding's own instructions cannot happen (they
        // only grow), so what is left is the next foreign byte.
    }
    for (Instr& in : decoded) {
        int i = (int)prog->instrs.size();
        prog->instrs.push_back(in);
        prog->instr_at[(u32)in.bank << 16 | in.addr] = i;
        body.instrs.push_back(i);
    }
    prog->bodies.push_back(body);
    return true;
}

} // namespace

void layout_decode_inside(Program* prog, const std::vector<LayoutEntry>& inside, Diagnostics* diags)
{
    std::vector<LayoutEntry> order = inside;
    std::sort(order.begin(), order.end(), [](const LayoutEntry& x, const LayoutEntry& y) {
        return x.bank != y.bank ? x.bank < y.bank : x.addr < y.addr;
    });
    // Decoded from the highest address down, a decoding that reaches a later entry's address
    // meets its instruction start there and stops.
    std::reverse(order.begin(), order.end());
    for (const LayoutEntry& e : order) {
        std::string why;
        if (!layout_entry_name_fits(e, &why)) {
            diag_error(diags, e.loc, why);
            continue;
        }
        int at = layout_find_instr(*prog, e.bank, e.addr);
        if (at >= 0 && !prog->instrs[at].inside) {
            diag_error(diags, e.loc, "entry " + e.name + " at " + at_text(e.bank, e.addr) +
                                         " is an instruction start: declare it with .entry");
            continue;
        }
        if (at < 0 && holder_of(*prog, e.bank, e.addr) < 0) {
            diag_error(diags, e.loc, "entry " + e.name + " at " + at_text(e.bank, e.addr) +
                                         " lies inside no instruction: .entry_inside names an address inside one");
            continue;
        }
        if (at < 0) {
            if (!decode(prog, e, diags))
                continue;
            at = layout_find_instr(*prog, e.bank, e.addr);
        }
        Entry out;
        out.name = e.name;
        out.bank = e.bank;
        out.addr = e.addr;
        out.loc = e.loc;
        out.body = prog->instrs[at].body;
        out.inside = true;
        prog->instrs[at].given = true;
        prog->entries.push_back(out);
    }
}
