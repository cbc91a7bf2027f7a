// The assembler: reads the sources line by line into statements (pass 1 fixes every address),
// then evaluates operands and places the bytes (pass 2), and finally checks the layout.
//
// Syntax, one statement per line, ";" starts a comment:
//   name:               a global label; ".name:" is local to the last global label
//   NAME equ EXPR       a constant (also "NAME = EXPR" and ".equ NAME, EXPR")
//   .bank N             the ROM bank of what follows (bank 0: 0x0000-0x3FFF, others 0x4000-0x7FFF)
//   .org ADDR           the location; HRAM addresses (0xFF80-0xFFFE) hold code the game copies there
//   .body FIRST, LAST   a routine body owning the stretch FIRST-LAST (inclusive); sets the location
//   .also FIRST, LAST   a further stretch of the current body
//   .endbody            ends the current body
//   .entry NAME         a named entry (stub) at the location, also a label
//   .entry_inside NAME, ADDR  a named entry at ADDR, inside an instruction of the bank: its own
//                       decoding runs until it meets an instruction start, then goes on there
//   .require NAME, ...  entries that must exist somewhere with a stub
//   .data FIRST, LAST   a data stretch of the cartridge (no bytes emitted; no code may cover it)
//   .unreached FIRST, LAST  bytes no path reaches and nobody knows (no code; 0xFF in the image)
//   .allow_gaps         the bodies that follow in this file may leave bytes of their stretches empty
//   .assert ADDR        the location must be ADDR here; ".assert NAME, ADDR" checks a symbol
//   db / dw / ds        data bytes, words, a run of bytes (also with a leading ".")
//   .insn B[, B, B]     one instruction given by its bytes
//   .include "FILE"     the lines of another file, relative to this one, at every inclusion
//   .once               (before every other statement of a file) the file is read at its first
//                       inclusion only
//   mnemonic operands   SM83 instructions; memory operands in [ ], [hl+] / [hl-], [c], sp+e
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "game/translator/asm_model.h"
#include "game/translator/expr.h"
#include "game/translator/layout.h"
#include "game/translator/sm83_table.h"

void diag_error(Diagnostics* d, const SrcLoc& loc, const std::string& message) { d->errors.push_back({loc, message}); }

std::string diag_format(const Diagnostic& d) { return d.loc.file + ":" + std::to_string(d.loc.line) + ": error: " + d.message; }

std::string hex2(unsigned v)
{
    char b[8];
    snprintf(b, sizeof b, "%02x", v & 0xFF);
    return b;
}

std::string hex4(unsigned v)
{
    char b[8];
    snprintf(b, sizeof b, "%04x", v & 0xFFFF);
    return b;
}

std::string routine_name(const char* prefix, u16 bank, u16 addr)
{
    if (bank == 0)
        return std::string(prefix) + "_" + hex4(addr);
    return std::string(prefix) + "_" + hex2(bank) + "_" + hex4(addr);
}

bool asm_read_file(const std::string& path, SourceText* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out->name = path;
    out->text = ss.str();
    return !f.bad();
}

bool asm_read_include(const std::string& including_file, const std::string& name, SourceText* out)
{
    std::string dir;
    size_t slash = including_file.find_last_of('/');
    if (slash != std::string::npos)
        dir = including_file.substr(0, slash + 1);
    // One name per file in diagnostics and the manifest, however the inclusion reached it.
    const std::string path = name.size() && name[0] == '/' ? name : dir + name;
    return asm_read_file(std::filesystem::path(path).lexically_normal().string(), out);
}

namespace {

enum StmtKind { ST_INSN, ST_RAW_INSN, ST_BYTES, ST_WORDS, ST_SPACE, ST_ASSERT_LOC, ST_ASSERT_SYM };

struct Stmt {
    StmtKind kind = ST_INSN;
    SrcLoc loc;
    u16 bank = 0;
    u32 addr = 0;
    u32 size = 0;
    int body = -1;
    OpForm form;
    std::string expr;               // the instruction's operand expression
    std::vector<std::string> items; // db / dw / .insn items, .ds count and fill, assertion operands
    std::string local_prefix;
};

struct Equate {
    std::string expr;
    SrcLoc loc;
    std::string local_prefix;
    bool evaluating = false;
};

struct LabelDef {
    u16 bank;
    u16 addr;
    SrcLoc loc;
};

struct PendingEntry {
    std::string name;
    u16 bank;
    u16 addr;
    SrcLoc loc;
};

struct Assembler {
    Program* prog;
    Diagnostics* diags;
    IncludeReader read_include;
    std::vector<Stmt> stmts;
    std::unordered_map<std::string, LabelDef> labels;
    std::unordered_map<std::string, Equate> equates;
    std::vector<PendingEntry> entries;
    std::vector<PendingEntry> inside_entries;
    std::vector<std::pair<std::string, SrcLoc>> requires_;
    std::vector<std::pair<u32, SrcLoc>> given_addrs; // (bank << 16 | addr) asserted by a .assert
    // Pass-1 state of the file being read.
    int bank = -1;
    i64 loc = -1;
    int body = -1;
    std::string last_global;
    int include_depth = 0;
    bool allow_gaps = false;
    bool file_top = true;       // no statement yet in the file being read
    std::set<std::string> once; // files read already that asked to be read once, by normal path

    void error(const SrcLoc& where, const std::string& msg) { diag_error(diags, where, msg); }
};

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && isspace((unsigned char)s[a]))
        a++;
    while (b > a && isspace((unsigned char)s[b - 1]))
        b--;
    return s.substr(a, b - a);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

std::string strip_comment(const std::string& line)
{
    bool in_str = false, in_chr = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == '"' && !in_chr)
            in_str = !in_str;
        else if (c == '\'' && !in_str && i + 2 < line.size() && line[i + 2] == '\'')
            i += 2;
        else if (c == ';' && !in_str)
            return line.substr(0, i);
    }
    return line;
}

// Splits at commas that are outside brackets, parentheses and quotes.
std::vector<std::string> split_operands(const std::string& s)
{
    std::vector<std::string> out;
    int depth = 0;
    bool in_str = false;
    std::string cur;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '"')
            in_str = !in_str;
        if (!in_str) {
            if (c == '(' || c == '[')
                depth++;
            else if (c == ')' || c == ']')
                depth--;
            else if (c == '\'' && i + 2 < s.size() && s[i + 2] == '\'') {
                cur += s.substr(i, 3);
                i += 2;
                continue;
            } else if (c == ',' && depth == 0) {
                out.push_back(trim(cur));
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    if (!trim(cur).empty() || !out.empty())
        out.push_back(trim(cur));
    return out;
}

bool is_ident_start(char c) { return isalpha((unsigned char)c) || c == '_' || c == '.'; }
bool is_ident_char(char c) { return isalnum((unsigned char)c) || c == '_' || c == '.'; }

bool valid_identifier(const std::string& s)
{
    if (s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(isalnum((unsigned char)c) || c == '_'))
            return false;
    return true;
}

std::string nospace(const std::string& s)
{
    std::string o;
    for (char c : s)
        if (!isspace((unsigned char)c))
            o += c;
    return o;
}

// One operand as a pattern token (a register, a fixed memory form, "[*]", "sp+*" or "*") and
// the expression it carries.
void classify_operand(const std::string& op, std::string* token, std::string* expr)
{
    static const std::set<std::string> words = {"a", "b", "c", "d", "e", "h", "l", "af", "bc", "de", "hl", "sp",
                                                "nz", "z", "nc", "[hl]", "[bc]", "[de]", "[c]", "[hl+]", "[hl-]"};
    std::string k = lower(nospace(op));
    expr->clear();
    if (k == "[hli]")
        k = "[hl+]";
    else if (k == "[hld]")
        k = "[hl-]";
    else if (k == "[$ff00+c]" || k == "[0xff00+c]")
        k = "[c]";
    if (words.count(k)) {
        *token = k;
        return;
    }
    std::string t = trim(op);
    if (k.size() >= 2 && k.front() == '[' && k.back() == ']') {
        *token = "[*]";
        *expr = trim(t.substr(1, t.size() - 2));
        return;
    }
    if (k.size() > 3 && k.compare(0, 2, "sp") == 0 && (k[2] == '+' || k[2] == '-')) {
        size_t at = t.find(k[2]);
        *token = "sp+*";
        *expr = k[2] == '-' ? "-(" + t.substr(at + 1) + ")" : t.substr(at + 1);
        return;
    }
    *token = "*";
    *expr = t;
}

bool lookup_symbol(void* user, const std::string& name, i64* value, int* bank);

ExprScope scope_for(Assembler* as, i64 location, const std::string& local_prefix)
{
    ExprScope s;
    s.lookup = lookup_symbol;
    s.user = as;
    s.location = location;
    s.local_prefix = local_prefix;
    return s;
}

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
    if (e == as->equates.end() || e->second.evaluating)
        return false;
    e->second.evaluating = true;
    std::string missing;
    ExprResult r = expr_eval(e->second.expr, scope_for(as, 0, e->second.local_prefix), value, &missing);
    e->second.evaluating = false;
    *bank = -1;
    return r == EXPR_OK;
}

// Evaluates an operand now; reports and returns false when it fails.
bool eval(Assembler* as, const std::string& text, i64 location, const std::string& prefix, const SrcLoc& where,
          i64* out, const char* what)
{
    std::string missing;
    ExprResult r = expr_eval(text, scope_for(as, location, prefix), out, &missing);
    if (r == EXPR_OK)
        return true;
    if (r == EXPR_UNDEFINED)
        as->error(where, std::string("bad operand: unknown symbol '") + missing + "'" + (what ? what : ""));
    else
        as->error(where, "bad operand: " + missing + " in '" + text + "'");
    return false;
}

// ---- pass 1 ---------------------------------------------------------------------------------

bool location_valid(int bank, i64 a) { return bank >= 0 && (addr_in_bank((u32)bank, (u32)a) || addr_is_hram((u32)a)); }

std::string window_text(int bank)
{
    return bank == 0 ? "bank 0 covers 0x0000-0x3FFF (HRAM 0xFF80-0xFFFE)"
                     : "bank " + hex2((unsigned)bank) + " covers 0x4000-0x7FFF (HRAM 0xFF80-0xFFFE)";
}

bool need_location(Assembler* as, const SrcLoc& where)
{
    if (as->bank < 0) {
        as->error(where, "no .bank before this statement");
        return false;
    }
    if (as->loc < 0) {
        as->error(where, "no .org or .body before this statement");
        return false;
    }
    return true;
}

// Reads "FIRST, LAST" of .body / .also / .data, both within one region of the current bank.
bool read_range(Assembler* as, const std::vector<std::string>& ops, const SrcLoc& where, Stretch* out)
{
    if (ops.size() != 2) {
        as->error(where, "bad operand: expected FIRST, LAST");
        return false;
    }
    i64 a, b;
    if (!eval(as, ops[0], as->loc, as->last_global, where, &a, " (must be known here)") ||
        !eval(as, ops[1], as->loc, as->last_global, where, &b, " (must be known here)"))
        return false;
    if (a > b || !location_valid(as->bank, a) || !location_valid(as->bank, b) ||
        addr_is_hram((u32)a) != addr_is_hram((u32)b)) {
        as->error(where, "bad operand: range " + hex4((unsigned)a) + "-" + hex4((unsigned)b) + " outside the bank; " +
                             window_text(as->bank));
        return false;
    }
    out->first = (u32)a;
    out->last = (u32)b;
    return true;
}

void define_label(Assembler* as, const std::string& raw, const SrcLoc& where)
{
    std::string name = raw;
    if (name[0] == '.') {
        if (as->last_global.empty()) {
            as->error(where, "local label '" + raw + "' before any global label");
            return;
        }
        name = as->last_global + raw;
    } else {
        if (!valid_identifier(name)) {
            as->error(where, "bad label name '" + raw + "'");
            return;
        }
        as->last_global = name;
    }
    if (!need_location(as, where))
        return;
    if (as->labels.count(name) || as->equates.count(name)) {
        const SrcLoc& first = as->labels.count(name) ? as->labels[name].loc : as->equates[name].loc;
        as->error(where, "'" + name + "' already defined at " + first.file + ":" + std::to_string(first.line));
        return;
    }
    as->labels[name] = {(u16)as->bank, (u16)as->loc, where};
}

void define_equate(Assembler* as, const std::string& name, const std::string& expr, const SrcLoc& where)
{
    if (!valid_identifier(name)) {
        as->error(where, "bad constant name '" + name + "'");
        return;
    }
    if (as->labels.count(name) || as->equates.count(name)) {
        as->error(where, "'" + name + "' already defined");
        return;
    }
    as->equates[name] = {expr, where, as->last_global, false};
}

void add_stmt(Assembler* as, Stmt st)
{
    st.bank = (u16)as->bank;
    st.addr = (u32)as->loc;
    st.body = as->body;
    st.local_prefix = as->last_global;
    as->loc += st.size;
    as->stmts.push_back(st);
}

// Mnemonic aliases of the common assembler dialects, folded into the template forms.
void normalise_mnemonic(std::string* mn, std::vector<std::string>* tokens)
{
    std::vector<std::string>& t = *tokens;
    if ((*mn == "ldi" || *mn == "ldd") && t.size() == 2) {
        std::string hl = *mn == "ldi" ? "[hl+]" : "[hl-]";
        for (auto& x : t)
            if (x == "[hl]")
                x = hl;
        *mn = "ld";
    } else if (*mn == "ldh" && t.size() == 2 && (t[0] == "[c]" || t[1] == "[c]")) {
        *mn = "ld";
    } else if (*mn == "ldhl" && t.size() == 2 && t[0] == "sp" && t[1] == "*") {
        *mn = "ld";
        t = {"hl", "sp+*"};
    } else if (*mn == "jp" && t.size() == 1 && t[0] == "[hl]") {
        t[0] = "hl";
    } else if (t.size() == 1 && (*mn == "add" || *mn == "adc" || *mn == "sub" || *mn == "sbc" || *mn == "and" ||
                                 *mn == "xor" || *mn == "or" || *mn == "cp")) {
        t.insert(t.begin(), "a");
    }
}

void pass1_instruction(Assembler* as, const std::string& mnemonic, const std::string& rest, const SrcLoc& where)
{
    if (!need_location(as, where))
        return;
    std::vector<std::string> ops = split_operands(rest);
    std::vector<std::string> tokens;
    std::string expr;
    int exprs = 0;
    for (const auto& op : ops) {
        if (op.empty()) {
            as->error(where, "bad operand: empty operand");
            return;
        }
        std::string tok, e;
        classify_operand(op, &tok, &e);
        tokens.push_back(tok);
        if (!e.empty()) {
            expr = e;
            exprs++;
        }
    }
    std::string mn = lower(mnemonic);
    // "ldhl sp, e" names the offset after the register.
    if (mn == "ldhl" && tokens.size() == 2 && tokens[1] == "*")
        expr = ops[1];
    normalise_mnemonic(&mn, &tokens);
    std::string pattern;
    for (size_t i = 0; i < tokens.size(); i++)
        pattern += (i ? "," : "") + tokens[i];
    OpForm form;
    if (!sm83_find_form(mn, pattern, &form)) {
        if (!sm83_known_mnemonic(lower(mnemonic))) {
            as->error(where, "unknown mnemonic '" + mnemonic + "'");
            return;
        }
        as->error(where, "bad operand: no form '" + mn + (pattern.empty() ? "" : " " + pattern) + "'");
        return;
    }
    if (exprs > 1) {
        as->error(where, "bad operand: more than one value in '" + rest + "'");
        return;
    }
    Stmt st;
    st.kind = ST_INSN;
    st.loc = where;
    st.size = form.length;
    st.form = form;
    st.expr = expr;
    add_stmt(as, st);
}

void pass1_file(Assembler* as, const SourceText& src);

// .entry_inside NAME, ADDR: the address must be known here, in the current bank's ROM. The name
// is a label like any entry's, but the statements that follow stay in the scope they are in.
void entry_inside_directive(Assembler* as, const std::vector<std::string>& ops, const SrcLoc& where)
{
    if (ops.size() != 2 || !valid_identifier(ops[0])) {
        as->error(where, "bad operand: expected .entry_inside NAME, ADDR");
        return;
    }
    if (as->bank < 0) {
        as->error(where, "no .bank before .entry_inside");
        return;
    }
    i64 a;
    if (!eval(as, ops[1], as->loc, as->last_global, where, &a, " (must be known here)"))
        return;
    if (!addr_in_bank((u32)as->bank, (u32)a)) {
        as->error(where, "bad operand: .entry_inside " + hex4((unsigned)a) + " outside the bank's ROM; " +
                             window_text(as->bank));
        return;
    }
    const std::string& name = ops[0];
    if (as->labels.count(name) || as->equates.count(name)) {
        const SrcLoc& first = as->labels.count(name) ? as->labels[name].loc : as->equates[name].loc;
        as->error(where, "'" + name + "' already defined at " + first.file + ":" + std::to_string(first.line));
        return;
    }
    as->labels[name] = {(u16)as->bank, (u16)a, where};
    as->inside_entries.push_back({name, (u16)as->bank, (u16)a, where});
}

// One name for one file, however an inclusion's path reaches it.
std::string normal_path(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

bool directive(Assembler* as, const std::string& name, const std::string& rest, const SrcLoc& where)
{
    std::vector<std::string> ops = split_operands(rest);
    i64 v;
    if (name == ".bank") {
        if (ops.size() != 1) {
            as->error(where, "bad operand: expected .bank N");
            return true;
        }
        if (!eval(as, ops[0], 0, as->last_global, where, &v, " (must be known here)"))
            return true;
        if (v < 0 || v > 0xFF) {
            as->error(where, "bad operand: bank " + std::to_string(v) + " outside 0-255");
            return true;
        }
        as->bank = (int)v;
        as->loc = -1;
        as->body = -1;
        return true;
    }
    if (name == ".org") {
        if (as->bank < 0) {
            as->error(where, "no .bank before .org");
            return true;
        }
        if (ops.size() != 1) {
            as->error(where, "bad operand: expected .org ADDR");
            return true;
        }
        if (!eval(as, ops[0], as->loc, as->last_global, where, &v, " (must be known here)"))
            return true;
        if (!location_valid(as->bank, v)) {
            as->error(where, "bad operand: .org " + hex4((unsigned)v) + " outside the bank; " + window_text(as->bank));
            return true;
        }
        as->loc = v;
        return true;
    }
    if (name == ".body" || name == ".also") {
        if (as->bank < 0) {
            as->error(where, "no .bank before " + name);
            return true;
        }
        Stretch s;
        if (!read_range(as, ops, where, &s))
            return true;
        if (name == ".body") {
            Body b;
            b.bank = (u16)as->bank;
            b.loc = where;
            b.gaps_allowed = as->allow_gaps;
            b.stretches.push_back(s);
            as->prog->bodies.push_back(b);
            as->body = (int)as->prog->bodies.size() - 1;
            as->loc = s.first;
        } else if (as->body < 0) {
            as->error(where, ".also outside a body");
        } else {
            as->prog->bodies[as->body].stretches.push_back(s);
        }
        return true;
    }
    if (name == ".endbody") {
        as->body = -1;
        return true;
    }
    if (name == ".data" || name == ".unreached") {
        if (as->bank < 0) {
            as->error(where, "no .bank before " + name);
            return true;
        }
        Stretch s;
        if (read_range(as, ops, where, &s))
            as->prog->data.push_back({(u16)as->bank, s, where, name == ".unreached"});
        return true;
    }
    if (name == ".allow_gaps") {
        if (!ops.empty())
            as->error(where, "bad operand: .allow_gaps takes none");
        as->allow_gaps = true;
        return true;
    }
    if (name == ".entry") {
        if (ops.size() != 1 || !valid_identifier(ops[0])) {
            as->error(where, "bad operand: expected .entry NAME");
            return true;
        }
        define_label(as, ops[0], where);
        if (as->loc >= 0 && as->bank >= 0)
            as->entries.push_back({ops[0], (u16)as->bank, (u16)as->loc, where});
        return true;
    }
    if (name == ".entry_inside") {
        entry_inside_directive(as, ops, where);
        return true;
    }
    if (name == ".require") {
        if (ops.empty()) {
            as->error(where, "bad operand: expected .require NAME, ...");
            return true;
        }
        for (const auto& n : ops)
            as->requires_.push_back({n, where});
        return true;
    }
    if (name == ".assert") {
        if (ops.size() != 1 && ops.size() != 2) {
            as->error(where, "bad operand: expected .assert ADDR or .assert NAME, ADDR");
            return true;
        }
        Stmt st;
        st.kind = ops.size() == 1 ? ST_ASSERT_LOC : ST_ASSERT_SYM;
        st.loc = where;
        st.items = ops;
        if (st.kind == ST_ASSERT_LOC) {
            if (need_location(as, where))
                add_stmt(as, st);
            return true;
        }
        // A symbol assertion needs no location.
        st.bank = (u16)(as->bank < 0 ? 0 : as->bank);
        st.addr = as->loc < 0 ? 0 : (u32)as->loc;
        st.local_prefix = as->last_global;
        as->stmts.push_back(st);
        return true;
    }
    if (name == ".equ") {
        if (ops.size() != 2)
            as->error(where, "bad operand: expected .equ NAME, EXPR");
        else
            define_equate(as, ops[0], ops[1], where);
        return true;
    }
    if (name == ".include") {
        std::string file = trim(rest);
        if (file.size() < 2 || file.front() != '"' || file.back() != '"') {
            as->error(where, "bad operand: expected .include \"FILE\"");
            return true;
        }
        file = file.substr(1, file.size() - 2);
        SourceText inc;
        if (!as->read_include || as->include_depth > 16 || !as->read_include(where.file, file, &inc)) {
            as->error(where, "cannot include '" + file + "'");
            return true;
        }
        // Every bank file includes the shared name files, which ask to be read once (their
        // equates are global); any other file is read again at each inclusion.
        if (as->once.count(normal_path(inc.name)))
            return true;
        as->include_depth++;
        pass1_file(as, inc);
        as->include_depth--;
        return true;
    }
    if (name == ".db" || name == ".dw" || name == ".ds" || name == ".insn") {
        if (!need_location(as, where))
            return true;
        Stmt st;
        st.loc = where;
        st.items = ops;
        if (name == ".db") {
            st.kind = ST_BYTES;
            for (const auto& it : ops)
                st.size += it.size() >= 2 && it.front() == '"' && it.back() == '"' ? (u32)it.size() - 2 : 1;
        } else if (name == ".dw") {
            st.kind = ST_WORDS;
            st.size = 2 * (u32)ops.size();
        } else if (name == ".ds") {
            st.kind = ST_SPACE;
            if (ops.empty() || ops.size() > 2 || !eval(as, ops[0], as->loc, as->last_global, where, &v, " (must be known here)")) {
                if (ops.empty() || ops.size() > 2)
                    as->error(where, "bad operand: expected ds COUNT[, FILL]");
                return true;
            }
            if (v < 0 || v > 0x4000) {
                as->error(where, "bad operand: ds count " + std::to_string(v));
                return true;
            }
            st.size = (u32)v;
        } else {
            st.kind = ST_RAW_INSN;
            if (ops.empty() || ops.size() > 3) {
                as->error(where, "bad operand: .insn takes one to three bytes");
                return true;
            }
            st.size = (u32)ops.size();
        }
        if (ops.empty()) {
            as->error(where, "bad operand: nothing to place");
            return true;
        }
        add_stmt(as, st);
        return true;
    }
    return false;
}

// .once: the file being read is read at its first inclusion only; it must say so before any
// statement of its own.
void once_directive(Assembler* as, const std::string& rest, const SrcLoc& where, bool at_top)
{
    if (!rest.empty())
        as->error(where, "bad operand: .once takes none");
    else if (!at_top)
        as->error(where, ".once must come before every other statement of its file");
    else
        as->once.insert(normal_path(where.file));
}

void pass1_line(Assembler* as, std::string line, const SrcLoc& where)
{
    line = trim(strip_comment(line));
    if (line.empty())
        return;
    bool at_top = as->file_top;
    as->file_top = false;
    // Label at the start of the line.
    size_t i = 0;
    if (is_ident_start(line[0])) {
        while (i < line.size() && is_ident_char(line[i]))
            i++;
        if (i < line.size() && line[i] == ':') {
            at_top = false;
            define_label(as, line.substr(0, i), where);
            i++;
            if (i < line.size() && line[i] == ':')
                i++;
            line = trim(line.substr(i));
            if (line.empty())
                return;
        }
    }
    // First word and the rest.
    size_t w = 0;
    while (w < line.size() && !isspace((unsigned char)line[w]))
        w++;
    std::string word = line.substr(0, w);
    std::string rest = trim(line.substr(w));
    // NAME equ EXPR / NAME = EXPR
    {
        size_t w2 = 0;
        while (w2 < rest.size() && !isspace((unsigned char)rest[w2]))
            w2++;
        std::string second = lower(rest.substr(0, w2));
        if (second == "equ" || second == "=") {
            define_equate(as, word, trim(rest.substr(w2)), where);
            return;
        }
        if (word.find('=') != std::string::npos) {
            size_t eq = line.find('=');
            define_equate(as, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), where);
            return;
        }
    }
    std::string lw = lower(word);
    if (lw == ".once") {
        once_directive(as, rest, where, at_top);
        return;
    }
    if (lw == "db" || lw == "dw" || lw == "ds")
        lw = "." + lw;
    if (lw[0] == '.') {
        if (!directive(as, lw, rest, where))
            as->error(where, "unknown directive '" + word + "'");
        return;
    }
    pass1_instruction(as, word, rest, where);
}

void pass1_file(Assembler* as, const SourceText& src)
{
    as->file_top = true;
    std::istringstream in(src.text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pass1_line(as, line, SrcLoc{src.name, n});
    }
}

// ---- pass 2 ---------------------------------------------------------------------------------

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

bool place(Assembler* as, int stmt_index, u32 addr, u8 value, u8 owner)
{
    const Stmt& st = as->stmts[stmt_index];
    if (!location_valid(st.bank, addr)) {
        as->error(st.loc, "bytes run past the end of the bank at " + hex4(addr) + "; " + window_text(st.bank));
        return false;
    }
    bool hram = addr_is_hram(addr);
    if (hram && owner != 1) {
        as->error(st.loc, "data bytes in HRAM have no place in the cartridge image");
        return false;
    }
    BankImage& img = image_for(as->prog, st.bank, hram);
    u32 off = hram ? addr - kHramFirst : addr & 0x3FFF;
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

bool range_value(Assembler* as, const Stmt& st, i64 v, i64 lo, i64 hi, const char* what)
{
    if (v >= lo && v <= hi)
        return true;
    as->error(st.loc, std::string("bad operand: ") + what + " " + std::to_string(v) + " out of range");
    return false;
}

void pass2_insn(Assembler* as, int index)
{
    const Stmt& st = as->stmts[index];
    u8 bytes[3] = {};
    int n = 0;
    if (st.kind == ST_RAW_INSN) {
        for (const auto& it : st.items) {
            i64 v;
            if (!eval(as, it, st.addr, st.local_prefix, st.loc, &v, nullptr) || !range_value(as, st, v, 0, 255, "byte"))
                return;
            bytes[n++] = (u8)v;
        }
        if (sm83_length(bytes[0]) != n) {
            as->error(st.loc, "bad operand: opcode " + hex2(bytes[0]) + " is " + std::to_string(sm83_length(bytes[0])) +
                                  " byte(s) long");
            return;
        }
    } else {
        const OpForm& f = st.form;
        i64 v = 0;
        if (f.kind != OPK_NONE && !eval(as, st.expr, st.addr, st.local_prefix, st.loc, &v, nullptr))
            return;
        u8 op = f.opcode;
        if (f.kind == OPK_VECTOR) {
            if (v < 0 || v > 0x38 || (v & 7)) {
                as->error(st.loc, "bad operand: rst vector " + std::to_string(v) + " is not one of 0x00, 0x08 ... 0x38");
                return;
            }
            op = (u8)(op | v);
        } else if (f.kind == OPK_BIT) {
            if (!range_value(as, st, v, 0, 7, "bit number"))
                return;
            op = (u8)(op | v << 3);
        }
        if (f.cb)
            bytes[n++] = 0xCB;
        bytes[n++] = op;
        switch (f.kind) {
        case OPK_IMM8:
            if (!range_value(as, st, v, -128, 255, "byte value"))
                return;
            bytes[n++] = (u8)v;
            break;
        case OPK_IMM16:
            if (!range_value(as, st, v, -32768, 65535, "word value"))
                return;
            bytes[n++] = (u8)v;
            bytes[n++] = (u8)(v >> 8);
            break;
        case OPK_HIGH8:
            if (!((v >= 0 && v <= 0xFF) || (v >= 0xFF00 && v <= 0xFFFF))) {
                as->error(st.loc, "bad operand: ldh address " + std::to_string(v) + " is not in 0xFF00-0xFFFF");
                return;
            }
            bytes[n++] = (u8)v;
            break;
        case OPK_REL8: {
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
            (!eval(as, st.items[1], st.addr, st.local_prefix, st.loc, &fill, nullptr) || !range_value(as, st, fill, -128, 255, "fill byte")))
            return;
        for (u32 i = 0; i < st.size; i++)
            if (!place(as, index, a + i, (u8)fill, 2))
                return;
        return;
    }
    for (const auto& it : st.items) {
        if (st.kind == ST_BYTES && it.size() >= 2 && it.front() == '"' && it.back() == '"') {
            for (size_t i = 1; i + 1 < it.size(); i++)
                if (!place(as, index, a++, (u8)it[i], 2))
                    return;
            continue;
        }
        i64 v;
        if (!eval(as, it, a, st.local_prefix, st.loc, &v, nullptr))
            return;
        if (st.kind == ST_BYTES) {
            if (!range_value(as, st, v, -128, 255, "byte value") || !place(as, index, a++, (u8)v, 2))
                return;
        } else {
            if (!range_value(as, st, v, -32768, 65535, "word value") || !place(as, index, a, (u8)v, 2) ||
                !place(as, index, a + 1, (u8)(v >> 8), 2))
                return;
            a += 2;
        }
    }
}

void pass2_assert(Assembler* as, int index)
{
    const Stmt& st = as->stmts[index];
    i64 want;
    if (st.kind == ST_ASSERT_LOC) {
        if (!eval(as, st.items[0], st.addr, st.local_prefix, st.loc, &want, nullptr))
            return;
        if (want != (i64)st.addr) {
            as->error(st.loc, "missed assertion: the location is " + hex2(st.bank) + ":" + hex4(st.addr) + ", expected " +
                                  hex2(st.bank) + ":" + hex4((unsigned)want));
            return;
        }
        as->given_addrs.push_back({(u32)st.bank << 16 | st.addr, st.loc});
        return;
    }
    i64 have;
    if (!eval(as, st.items[0], st.addr, st.local_prefix, st.loc, &have, nullptr) ||
        !eval(as, st.items[1], st.addr, st.local_prefix, st.loc, &want, nullptr))
        return;
    if (have != want)
        as->error(st.loc, "missed assertion: " + st.items[0] + " is " + hex4((unsigned)have) + ", expected " + hex4((unsigned)want));
}

// Unreached bytes read as 0xFF, as an erased cartridge would hold them; bytes placed there are
// reported by the layout check.
void fill_unreached(Assembler* as)
{
    for (const auto& d : as->prog->data) {
        if (!d.unreached || addr_is_hram(d.range.first))
            continue;
        BankImage& img = image_for(as->prog, d.bank, false);
        for (u32 a = d.range.first; a <= d.range.last; a++)
            if (!img.owner[a & 0x3FFF])
                img.bytes[a & 0x3FFF] = 0xFF;
    }
}

void export_symbols(Assembler* as)
{
    for (const auto& [name, def] : as->labels) {
        Symbol s;
        s.name = name;
        s.bank = def.bank;
        s.addr = def.addr;
        s.is_label = true;
        s.loc = def.loc;
        as->prog->symbols.push_back(s);
    }
    std::sort(as->prog->symbols.begin(), as->prog->symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.name < b.name; });
}

} // namespace

bool asm_assemble(const std::vector<SourceText>& sources, IncludeReader read_include, Program* prog, Diagnostics* diags)
{
    Assembler as;
    as.prog = prog;
    as.diags = diags;
    as.read_include = read_include;
    for (const auto& src : sources) {
        as.bank = -1;
        as.loc = -1;
        as.body = -1;
        as.last_global.clear();
        as.allow_gaps = false;
        pass1_file(&as, src);
    }
    for (int i = 0; i < (int)as.stmts.size(); i++) {
        switch (as.stmts[i].kind) {
        case ST_INSN: case ST_RAW_INSN: pass2_insn(&as, i); break;
        case ST_BYTES: case ST_WORDS: case ST_SPACE: pass2_data(&as, i); break;
        default: pass2_assert(&as, i); break;
        }
    }
    fill_unreached(&as);
    export_symbols(&as);
    std::vector<LayoutEntry> entries;
    for (const auto& e : as.entries)
        entries.push_back({e.name, e.bank, e.addr, e.loc});
    std::vector<LayoutEntry> inside;
    for (const auto& e : as.inside_entries)
        inside.push_back({e.name, e.bank, e.addr, e.loc});
    std::vector<LayoutRequire> reqs;
    for (const auto& r : as.requires_)
        reqs.push_back({r.first, r.second});
    std::vector<u32> given;
    for (const auto& g : as.given_addrs)
        given.push_back(g.first);
    layout_check(prog, entries, inside, reqs, given, diags);
    return diags->errors.empty();
}
