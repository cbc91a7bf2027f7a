/*
 * Turns the assembled instructions into a checked address map and reports conflicts as
 * diagnostics. layout_check runs the passes over one shared Program: the first fills the address
 * index and each body's instruction list, the next sorts those lists and names the bodies, and the
 * gap and entry passes read the results, so their order matters. Entries are resolved through the
 * index to the body that holds their instruction. Entries inside an instruction are decoded once
 * the main decoding is indexed, and required names are checked after both kinds of entry exist. A
 * finding does not stop the later passes, so one run can report several mistakes.
 */
#include "game/translator/layout.h"

#include <algorithm>
#include <set>

namespace {

std::string where_text(const SrcLoc& l) { return l.file + ":" + std::to_string(l.line); }

std::string at_text(u16 bank, u32 addr) { return hex2(bank) + ":" + hex4(addr); }

// Both ends of a stretch belong to it, so a stretch 4000-400F accepts 400F and refuses 4010.
bool in_stretches(const Body& b, u32 addr)
{
    for (const auto& s : b.stretches)
        if (addr >= s.first && addr <= s.last)
            return true;
    return false;
}

// Checks where each instruction lies and also indexes it. An instruction that draws a diagnostic
// is still registered, so the later passes can find it and don't add misleading follow-up errors.
void check_instructions(Program* prog, Diagnostics* diags)
{
    for (int i = 0; i < (int)prog->instrs.size(); i++) {
        const Instr& in = prog->instrs[i];
        const Body& b = prog->bodies[in.body];
        // Tests each byte, since an instruction may start inside the stretch and run out of it:
        // three bytes at 400E in a stretch ending at 400F fail at 4010. The 32-bit counter keeps
        // the end from wrapping at the top of the address space.
        for (u32 a = in.addr; a < (u32)in.addr + in.len; a++) {
            if (!in_stretches(b, a)) {
                diag_error(diags, in.loc, "code past the routine's stretch: " + at_text(in.bank, a) +
                                              " is outside the body declared at " + where_text(b.loc));
                // One message per instruction is enough, even when several of its bytes are
                // outside.
                break;
            }
        }
        if (!addr_is_hram(in.addr)) {
            for (const auto& d : prog->data) {
                // Two inclusive ranges overlap when each starts no later than the other ends. A
                // three-byte instruction at 4002 ends at 4004, so it collides with data at
                // 4004-4010 although its opcode lies before it.
                if (d.bank == in.bank && in.addr <= d.range.last && (u32)in.addr + in.len - 1 >= d.range.first) {
                    diag_error(diags, in.loc, std::string(d.unreached ? "code over unreached bytes: " : "code over data: ") +
                                                  at_text(in.bank, in.addr) + " lies in the " +
                                                  (d.unreached ? "unreached" : "data") + " stretch " + hex4(d.range.first) +
                                                  "-" + hex4(d.range.last) + " declared at " + where_text(d.loc));
                    break;
                }
            }
        }
        // The key packs the bank above the 16-bit address, so 01:4000 becomes 0x00014000.
        // layout_find_instr builds the same key; change both together, and the decoding of inside
        // entries too.
        prog->instr_at[(u32)in.bank << 16 | in.addr] = i;
        prog->bodies[in.body].instrs.push_back(i);
    }
}

// Reports overlapping bodies, then orders each body's instructions by address and names the body
// after the lowest one. It relies on check_instructions having filled the lists.
void check_bodies(Program* prog, Diagnostics* diags)
{
    // A body whose instructions all failed to assemble is no news.
    bool earlier_errors = !diags->errors.empty();
    std::vector<Body>& bodies = prog->bodies;
    for (size_t i = 0; i < bodies.size(); i++) {
        // Comparing only with earlier bodies reports each clash once, at the later declaration.
        // Stretches of the same body are not compared with each other.
        for (size_t j = 0; j < i; j++) {
            if (bodies[i].bank != bodies[j].bank)
                continue;
            for (const auto& s : bodies[i].stretches)
                for (const auto& t : bodies[j].stretches)
                    if (s.first <= t.last && t.first <= s.last)
                        diag_error(diags, bodies[i].loc, "overlap: stretch " + hex4(s.first) + "-" + hex4(s.last) +
                                                              " is also claimed by the body declared at " +
                                                              where_text(bodies[j].loc));
        }
        Body& b = bodies[i];
        // Sources may place code out of address order; after this sort instrs[0] is the body's
        // lowest instruction, which the name below needs.
        std::sort(b.instrs.begin(), b.instrs.end(),
                  [&](int x, int y) { return prog->instrs[x].addr < prog->instrs[y].addr; });
        if (b.instrs.empty()) {
            if (!earlier_errors)
                diag_error(diags, b.loc, "body without an instruction");
            // Without an instruction there is no address to name the body after, so it stays
            // unnamed and check_gaps skips it.
            continue;
        }
        b.name = routine_name("body", b.bank, prog->instrs[b.instrs[0]].addr);
    }
}

// HRAM has images of its own, apart from the bank images. Null means that nothing is recorded for
// the bank, which check_gaps treats as empty bytes.
const BankImage* image_of(const Program& prog, u16 bank, u32 addr)
{
    const auto& images = addr_is_hram(addr) ? prog.hram : prog.banks;
    auto it = images.find(bank);
    return it == images.end() ? nullptr : &it->second;
}

// Index into the image that image_of chose for the same address: 4123 in a bank gives 0x123, while
// an HRAM address counts from kHramFirst.
u32 image_offset(u32 addr) { return addr_is_hram(addr) ? addr - kHramFirst : addr & 0x3FFF; }

bool declared_gap(const Program& prog, u16 bank, u32 addr)
{
    for (const auto& d : prog.data)
        if (d.bank == bank && addr >= d.range.first && addr <= d.range.last)
            return true;
    return false;
}

// Every byte of a body's stretches holds an instruction or data bytes, or is declared (.data or
// .unreached): a routine that ends early or leaves a hole says so, instead of a silent zero
// fill that the cartridge may not hold.
void check_gaps(const Program& prog, Diagnostics* diags)
{
    for (const Body& b : prog.bodies) {
        if (b.gaps_allowed || b.instrs.empty())
            continue;
        for (const Stretch& s : b.stretches) {
            // The image is picked once, by the first address, so a stretch must not run from a
            // bank into HRAM.
            const BankImage* img = image_of(prog, b.bank, s.first);
            auto empty = [&](u32 a) { return (!img || !img->owner[image_offset(a)]) && !declared_gap(prog, b.bank, a); };
            for (u32 a = s.first; a <= s.last; a++) {
                if (!empty(a))
                    continue;
                // Joins neighbouring empty bytes into one message: if 4004 to 4006 are empty, it
                // says 4004-4006. Afterwards a stands on the last empty byte, and the outer loop
                // goes on behind it.
                u32 first = a;
                while (a < s.last && empty(a + 1))
                    a++;
                std::string what = first == a ? hex4(first) : hex4(first) + "-" + hex4(a);
                diag_error(diags, b.loc, b.name + " leaves " + hex2(b.bank) + ":" + what + " of its stretch " +
                                             hex4(s.first) + "-" + hex4(s.last) +
                                             " empty: end the stretch sooner or declare the bytes (.data or .unreached)");
            }
        }
    }
}

// Unreached bytes hold nothing of ours, not even data bytes.
void check_unreached(const Program& prog, Diagnostics* diags)
{
    for (const auto& d : prog.data) {
        if (!d.unreached)
            continue;
        const BankImage* img = image_of(prog, d.bank, d.range.first);
        for (u32 a = d.range.first; img && a <= d.range.last; a++) {
            // Owner 2 marks data bytes. Other owner values are passed over here; instructions over
            // declared stretches are the concern of check_instructions.
            if (img->owner[image_offset(a)] == 2) {
                diag_error(diags, d.loc, "data bytes at " + at_text(d.bank, a) + " lie in the unreached stretch " +
                                             hex4(d.range.first) + "-" + hex4(d.range.last));
                break;
            }
        }
    }
}

} // namespace

// Checks a name against its address in one direction only: a fixed name must stand at its place,
// but that place may also carry another name. Names without a fixed spelling or a special prefix
// are accepted anywhere. `*why` is written only on failure.
bool layout_entry_name_fits(const LayoutEntry& e, std::string* why)
{
    static const struct {
        const char* name;
        u16 addr;
    } fixed[] = {{"rst_00", 0x00}, {"rst_08", 0x08}, {"rst_10", 0x10}, {"rst_18", 0x18}, {"rst_20", 0x20},
                 {"rst_28", 0x28}, {"rst_30", 0x30}, {"rst_38", 0x38}, {"int_vblank", 0x40}, {"int_lcd_stat", 0x48},
                 {"int_timer", 0x50}, {"int_serial", 0x58}, {"int_joypad", 0x60}, {"gb_main", 0x0100}};
    for (const auto& f : fixed) {
        if (e.name == f.name) {
            if (e.bank == 0 && e.addr == f.addr)
                return true;
            *why = "entry " + e.name + " belongs at 00:" + hex4(f.addr) + ", not " + at_text(e.bank, e.addr);
            return false;
        }
    }
    if (e.name.compare(0, 5, "func_") == 0) {
        // The whole expected name is rebuilt and compared, so func_01_4000 fits 01:4000 but is
        // refused at 01:4001.
        std::string expect = routine_name("func", e.bank, e.addr);
        if (e.name != expect) {
            *why = "entry name " + e.name + " does not match its address " + at_text(e.bank, e.addr) + " (" + expect + ")";
            return false;
        }
    }
    if (e.name.compare(0, 5, "body_") == 0 || e.name.compare(0, 16, "TAMBRO_dispatch_") == 0) {
        *why = "entry name " + e.name + " is reserved for the generated code";
        return false;
    }
    return true;
}

namespace {

// Adds a program entry for each declaration that has a fitting name and an instruction start.
// Several names at one address each get an entry and share the same body.
void check_entries(Program* prog, const std::vector<LayoutEntry>& entries, Diagnostics* diags)
{
    for (const auto& e : entries) {
        std::string why;
        if (!layout_entry_name_fits(e, &why)) {
            diag_error(diags, e.loc, why);
            continue;
        }
        int i = layout_find_instr(*prog, e.bank, e.addr);
        if (i < 0) {
            diag_error(diags, e.loc, "entry " + e.name + " at " + at_text(e.bank, e.addr) +
                                         " has no instruction to enter, so it has no stub");
            continue;
        }
        Entry out;
        out.name = e.name;
        out.bank = e.bank;
        out.addr = e.addr;
        out.loc = e.loc;
        out.body = prog->instrs[i].body;
        // Marks the start as given by the sources, just as a confirmed .assert location is marked
        // at the end of layout_check.
        prog->instrs[i].given = true;
        prog->entries.push_back(out);
    }
}

void check_requires(const Program& prog, const std::vector<LayoutRequire>& reqs, Diagnostics* diags)
{
    std::set<std::string> named;
    for (const auto& e : prog.entries)
        named.insert(e.name);
    for (const auto& r : reqs)
        if (!named.count(r.name))
            diag_error(diags, r.loc, "entry " + r.name + " has no stub (no .entry " + r.name + " at an instruction)");
}

} // namespace

// Finds instruction starts only; an address in the middle of an instruction gives -1 unless an
// inside decoding has registered a start there.
int layout_find_instr(const Program& prog, u16 bank, u16 addr)
{
    auto it = prog.instr_at.find((u32)bank << 16 | addr);
    return it == prog.instr_at.end() ? -1 : it->second;
}

void layout_check(Program* prog, const std::vector<LayoutEntry>& entries, const std::vector<LayoutEntry>& inside,
                  const std::vector<LayoutRequire>& requires_, const std::vector<u32>& given, Diagnostics* diags)
{
    check_instructions(prog, diags);
    check_bodies(prog, diags);
    check_gaps(*prog, diags);
    check_unreached(*prog, diags);
    check_entries(prog, entries, diags);
    // This has to follow check_instructions, because the decoding stops at known instruction
    // starts. The bodies it adds come too late for the stretch and gap checks above, which concern
    // declared stretches.
    layout_decode_inside(prog, inside, diags);
    check_requires(*prog, requires_, diags);
    // Runs last so that it can also mark instructions added by the inside decodings. Locations
    // that are no instruction start, such as data labels, are ignored.
    for (u32 g : given) {
        int i = layout_find_instr(*prog, (u16)(g >> 16), (u16)g);
        if (i >= 0)
            prog->instrs[i].given = true;
    }
}
