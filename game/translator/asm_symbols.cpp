// The assembler's symbols: labels (with their bank) and constants, evaluated on demand in the
// scope of the statement that uses them, and the table of global labels for the tests.
#include <algorithm>

#include "game/translator/asm_lexer.h"
#include "game/translator/asm_state.h"

namespace {

// The callback through which expr_eval resolves a name for asm_scope. Labels are tried first; a
// constant has its text evaluated afresh at each lookup, which recurses through this function when
// that text names other constants.
bool lookup_symbol(void* user, const std::string& name, i64* value, int* bank)
{
    Assembler* as = (Assembler*)user;
    auto l = as->labels.find(name);
    if (l != as->labels.end()) {
        *value = l->second.addr;
        *bank = l->second.bank;
        return true;
    }
    auto e = as->equates.find(name);
    // The evaluating flag stops circular constants: with A equ B and B equ A, looking up A marks
    // it and evaluates B, whose lookup of A fails here instead of recursing forever.
    if (e == as->equates.end() || e->second.evaluating)
        return false;
    e->second.evaluating = true;
    std::string missing;
    // A constant is evaluated with the local prefix saved at its definition and location 0,
    // whichever statement uses it.
    ExprResult r = expr_eval(e->second.expr, asm_scope(as, 0, e->second.local_prefix), value, &missing);
    // Cleared on failure too, so that a later lookup can try again.
    e->second.evaluating = false;
    *bank = -1;
    return r == EXPR_OK;
}

// Reports a name that a label or constant already holds; true when the name is free.
bool name_free(Assembler* as, const std::string& name, const SrcLoc& where)
{
    if (!as->labels.count(name) && !as->equates.count(name))
        return true;
    const SrcLoc& first = as->labels.count(name) ? as->labels[name].loc : as->equates[name].loc;
    as->error(where, "'" + name + "' already defined at " + first.file + ":" + std::to_string(first.line));
    return false;
}

} // namespace

ExprScope asm_scope(Assembler* as, i64 location, const std::string& local_prefix)
{
    ExprScope s;
    s.lookup = lookup_symbol;
    s.user = as;
    s.location = location;
    s.local_prefix = local_prefix;
    return s;
}

bool asm_eval(Assembler* as, const std::string& text, i64 location, const std::string& prefix, const SrcLoc& where,
              i64* out, const char* what)
{
    std::string missing;
    ExprResult r = expr_eval(text, asm_scope(as, location, prefix), out, &missing);
    if (r == EXPR_OK)
        return true;
    // For an undefined symbol missing holds its name; for other failures it holds the reason.
    if (r == EXPR_UNDEFINED)
        as->error(where, std::string("bad operand: unknown symbol '") + missing + "'" + (what ? what : ""));
    else
        as->error(where, "bad operand: " + missing + " in '" + text + "'");
    return false;
}

void asm_define_label(Assembler* as, const std::string& raw, const SrcLoc& where)
{
    std::string name = raw;
    if (name[0] == '.') {
        if (as->last_global.empty()) {
            as->error(where, "local label '" + raw + "' before any global label");
            return;
        }
        // The full name is the key: ".loop" after "Main" becomes "Main.loop", so other globals can
        // have their own ".loop".
        name = as->last_global + raw;
    } else {
        if (!asm_valid_identifier(name)) {
            as->error(where, "bad label name '" + raw + "'");
            return;
        }
        // Set before the checks below, so local labels that follow belong to this name even when
        // its definition is rejected.
        as->last_global = name;
    }
    // Bank and location are -1 until set, and must not reach the u16 casts below.
    if (!asm_need_location(as, where))
        return;
    if (name_free(as, name, where))
        as->labels[name] = {(u16)as->bank, (u16)as->loc, where};
}

bool asm_define_global(Assembler* as, const std::string& name, u16 bank, u16 addr, const SrcLoc& where)
{
    if (!name_free(as, name, where))
        return false;
    as->labels[name] = {bank, addr, where};
    return true;
}

void asm_define_equate(Assembler* as, const std::string& name, const std::string& expr, const SrcLoc& where)
{
    if (!asm_valid_identifier(name)) {
        as->error(where, "bad constant name '" + name + "'");
        return;
    }
    if (as->labels.count(name) || as->equates.count(name)) {
        as->error(where, "'" + name + "' already defined");
        return;
    }
    // The text is stored unevaluated, so it may name symbols defined further on.
    as->equates[name] = {expr, where, as->last_global, false};
}

void asm_export_symbols(Assembler* as)
{
    // Local labels are exported too, under their full names; constants are not.
    for (const auto& [name, def] : as->labels) {
        Symbol s;
        s.name = name;
        s.bank = def.bank;
        s.addr = def.addr;
        s.is_label = true;
        s.loc = def.loc;
        as->prog->symbols.push_back(s);
    }
    // The map's iteration order is unspecified; sorting makes the table's order repeatable.
    std::sort(as->prog->symbols.begin(), as->prog->symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.name < b.name; });
}
