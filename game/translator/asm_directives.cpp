// The directives, one handler each, found by name in a table. Each takes effect as pass 1 reads
// it: the bank and location, the bodies and their stretches, the data and unreached stretches,
// the entries, the assertions and data statements (left for pass 2 to check and place), the
// constants and the inclusion of other files.
#include "game/translator/asm_lexer.h"
#include "game/translator/asm_state.h"

namespace {

struct DirectiveArgs {
    const std::string& name; // lower case, with its leading dot
    const std::string& rest; // the operands as written
    const std::vector<std::string>& ops;
    const SrcLoc& where;
};

typedef void (*DirectiveFn)(Assembler* as, const DirectiveArgs& d);

// Reads "FIRST, LAST" of .body / .also / .data, both within one region of the current bank.
bool read_range(Assembler* as, const DirectiveArgs& d, Stretch* out)
{
    if (d.ops.size() != 2) {
        as->error(d.where, "bad operand: expected FIRST, LAST");
        return false;
    }
    i64 a, b;
    if (!asm_eval(as, d.ops[0], as->loc, as->last_global, d.where, &a, " (must be known here)") ||
        !asm_eval(as, d.ops[1], as->loc, as->last_global, d.where, &b, " (must be known here)"))
        return false;
    if (a > b || !asm_location_valid(as->bank, a) || !asm_location_valid(as->bank, b) ||
        addr_is_hram((u32)a) != addr_is_hram((u32)b)) {
        as->error(d.where, "bad operand: range " + hex4((unsigned)a) + "-" + hex4((unsigned)b) + " outside the bank; " +
                               asm_window_text(as->bank));
        return false;
    }
    out->first = (u32)a;
    out->last = (u32)b;
    return true;
}

bool need_bank(Assembler* as, const DirectiveArgs& d)
{
    if (as->bank >= 0)
        return true;
    as->error(d.where, "no .bank before " + d.name);
    return false;
}

void dir_bank(Assembler* as, const DirectiveArgs& d)
{
    if (d.ops.size() != 1) {
        as->error(d.where, "bad operand: expected .bank N");
        return;
    }
    i64 v;
    if (!asm_eval(as, d.ops[0], 0, as->last_global, d.where, &v, " (must be known here)"))
        return;
    if (v < 0 || v > 0xFF) {
        as->error(d.where, "bad operand: bank " + std::to_string(v) + " outside 0-255");
        return;
    }
    as->bank = (int)v;
    as->loc = -1;
    as->body = -1;
}

void dir_org(Assembler* as, const DirectiveArgs& d)
{
    if (!need_bank(as, d))
        return;
    if (d.ops.size() != 1) {
        as->error(d.where, "bad operand: expected .org ADDR");
        return;
    }
    i64 v;
    if (!asm_eval(as, d.ops[0], as->loc, as->last_global, d.where, &v, " (must be known here)"))
        return;
    if (!asm_location_valid(as->bank, v)) {
        as->error(d.where, "bad operand: .org " + hex4((unsigned)v) + " outside the bank; " + asm_window_text(as->bank));
        return;
    }
    as->loc = v;
}

// .body FIRST, LAST opens a body (and sets the location); .also adds a stretch to the open one.
void dir_body(Assembler* as, const DirectiveArgs& d)
{
    if (!need_bank(as, d))
        return;
    Stretch s;
    if (!read_range(as, d, &s))
        return;
    if (d.name == ".body") {
        Body b;
        b.bank = (u16)as->bank;
        b.loc = d.where;
        b.source = as->source;
        b.gaps_allowed = as->allow_gaps;
        b.stretches.push_back(s);
        as->prog->bodies.push_back(b);
        as->body = (int)as->prog->bodies.size() - 1;
        as->loc = s.first;
    } else if (as->body < 0) {
        as->error(d.where, ".also outside a body");
    } else {
        as->prog->bodies[as->body].stretches.push_back(s);
    }
}

void dir_endbody(Assembler* as, const DirectiveArgs&) { as->body = -1; }

// .data and .unreached: stretches of the cartridge that hold no code of ours.
void dir_data(Assembler* as, const DirectiveArgs& d)
{
    if (!need_bank(as, d))
        return;
    Stretch s;
    if (read_range(as, d, &s))
        as->prog->data.push_back({(u16)as->bank, s, d.where, d.name == ".unreached"});
}

void dir_allow_gaps(Assembler* as, const DirectiveArgs& d)
{
    if (!d.ops.empty())
        as->error(d.where, "bad operand: .allow_gaps takes none");
    as->allow_gaps = true;
}

void dir_entry(Assembler* as, const DirectiveArgs& d)
{
    if (d.ops.size() != 1 || !asm_valid_identifier(d.ops[0])) {
        as->error(d.where, "bad operand: expected .entry NAME");
        return;
    }
    asm_define_label(as, d.ops[0], d.where);
    if (as->loc >= 0 && as->bank >= 0)
        as->entries.push_back({d.ops[0], (u16)as->bank, (u16)as->loc, d.where, as->source});
}

// .entry_inside NAME, ADDR: the address must be known here, in the current bank's ROM. The name
// is a label like any entry's, but the statements that follow stay in the scope they are in.
void dir_entry_inside(Assembler* as, const DirectiveArgs& d)
{
    if (d.ops.size() != 2 || !asm_valid_identifier(d.ops[0])) {
        as->error(d.where, "bad operand: expected .entry_inside NAME, ADDR");
        return;
    }
    if (!need_bank(as, d))
        return;
    i64 a;
    if (!asm_eval(as, d.ops[1], as->loc, as->last_global, d.where, &a, " (must be known here)"))
        return;
    if (!addr_in_bank((u32)as->bank, (u32)a)) {
        as->error(d.where, "bad operand: .entry_inside " + hex4((unsigned)a) + " outside the bank's ROM; " +
                               asm_window_text(as->bank));
        return;
    }
    if (asm_define_global(as, d.ops[0], (u16)as->bank, (u16)a, d.where))
        as->inside_entries.push_back({d.ops[0], (u16)as->bank, (u16)a, d.where, as->source});
}

void dir_require(Assembler* as, const DirectiveArgs& d)
{
    if (d.ops.empty()) {
        as->error(d.where, "bad operand: expected .require NAME, ...");
        return;
    }
    for (const auto& n : d.ops)
        as->requires_.push_back({n, d.where});
}

// .assert ADDR checks the location, .assert NAME, ADDR a symbol; both in pass 2, when every
// symbol is known.
void dir_assert(Assembler* as, const DirectiveArgs& d)
{
    if (d.ops.size() != 1 && d.ops.size() != 2) {
        as->error(d.where, "bad operand: expected .assert ADDR or .assert NAME, ADDR");
        return;
    }
    Stmt st;
    st.kind = d.ops.size() == 1 ? ST_ASSERT_LOC : ST_ASSERT_SYM;
    st.loc = d.where;
    st.items = d.ops;
    if (st.kind == ST_ASSERT_LOC) {
        if (asm_need_location(as, d.where))
            asm_add_stmt(as, st);
        return;
    }
    // A symbol assertion needs no location.
    st.bank = (u16)(as->bank < 0 ? 0 : as->bank);
    st.addr = as->loc < 0 ? 0 : (u32)as->loc;
    st.local_prefix = as->last_global;
    as->stmts.push_back(st);
}

void dir_equ(Assembler* as, const DirectiveArgs& d)
{
    if (d.ops.size() != 2)
        as->error(d.where, "bad operand: expected .equ NAME, EXPR");
    else
        asm_define_equate(as, d.ops[0], d.ops[1], d.where);
}

void dir_include(Assembler* as, const DirectiveArgs& d)
{
    std::string file = asm_trim(d.rest);
    if (file.size() < 2 || file.front() != '"' || file.back() != '"') {
        as->error(d.where, "bad operand: expected .include \"FILE\"");
        return;
    }
    file = file.substr(1, file.size() - 2);
    SourceText inc;
    if (!as->read_include || as->include_depth > 16 || !as->read_include(d.where.file, file, &inc)) {
        as->error(d.where, "cannot include '" + file + "'");
        return;
    }
    // Every bank file includes the shared name files, which ask to be read once (their
    // equates are global); any other file is read again at each inclusion.
    if (as->once.count(asm_normal_path(inc.name)))
        return;
    as->include_depth++;
    asm_pass1_file(as, inc);
    as->include_depth--;
}

// .once: the file being read is read at its first inclusion only; it must say so before any
// statement of its own.
void dir_once(Assembler* as, const DirectiveArgs& d)
{
    if (!d.rest.empty())
        as->error(d.where, "bad operand: .once takes none");
    else if (!as->statement_at_top)
        as->error(d.where, ".once must come before every other statement of its file");
    else
        as->once.insert(asm_normal_path(d.where.file));
}

// db, dw, ds and .insn: bytes at the location, their values found in pass 2.
void dir_bytes(Assembler* as, const DirectiveArgs& d)
{
    if (!asm_need_location(as, d.where))
        return;
    Stmt st;
    st.loc = d.where;
    st.items = d.ops;
    if (d.name == ".db") {
        st.kind = ST_BYTES;
        for (const auto& it : d.ops)
            st.size += it.size() >= 2 && it.front() == '"' && it.back() == '"' ? (u32)it.size() - 2 : 1;
    } else if (d.name == ".dw") {
        st.kind = ST_WORDS;
        st.size = 2 * (u32)d.ops.size();
    } else if (d.name == ".ds") {
        st.kind = ST_SPACE;
        i64 v;
        if (d.ops.empty() || d.ops.size() > 2 ||
            !asm_eval(as, d.ops[0], as->loc, as->last_global, d.where, &v, " (must be known here)")) {
            if (d.ops.empty() || d.ops.size() > 2)
                as->error(d.where, "bad operand: expected ds COUNT[, FILL]");
            return;
        }
        if (v < 0 || v > 0x4000) {
            as->error(d.where, "bad operand: ds count " + std::to_string(v));
            return;
        }
        st.size = (u32)v;
    } else {
        st.kind = ST_RAW_INSN;
        st.text = ".insn " + d.rest;
        if (d.ops.empty() || d.ops.size() > 3) {
            as->error(d.where, "bad operand: .insn takes one to three bytes");
            return;
        }
        st.size = (u32)d.ops.size();
    }
    if (d.ops.empty()) {
        as->error(d.where, "bad operand: nothing to place");
        return;
    }
    asm_add_stmt(as, st);
}

const struct {
    const char* name;
    DirectiveFn fn;
} kDirectives[] = {
    {".bank", dir_bank},         {".org", dir_org},           {".body", dir_body},
    {".also", dir_body},         {".endbody", dir_endbody},   {".data", dir_data},
    {".unreached", dir_data},    {".allow_gaps", dir_allow_gaps}, {".entry", dir_entry},
    {".entry_inside", dir_entry_inside}, {".require", dir_require}, {".assert", dir_assert},
    {".equ", dir_equ},           {".include", dir_include},   {".once", dir_once},
    {".db", dir_bytes},          {".dw", dir_bytes},          {".ds", dir_bytes},
    {".insn", dir_bytes},
};

} // namespace

bool asm_directive(Assembler* as, const std::string& name, const std::string& rest, const SrcLoc& where)
{
    for (const auto& d : kDirectives) {
        if (name == d.name) {
            const std::vector<std::string> ops = asm_split_operands(rest);
            d.fn(as, DirectiveArgs{name, rest, ops, where});
            return true;
        }
    }
    return false;
}
