// Pass 1: every line of the sources (and of the files they include) into statements, each
// with its bank, location and size, so that every label's address is known before pass 2
// evaluates an operand; labels, constants and directives take effect as they are read.
#include <filesystem>
#include <sstream>

#include "game/translator/asm_lexer.h"
#include "game/translator/asm_state.h"

namespace {

// Mnemonic aliases of the common assembler dialects, folded into the template forms.
void normalise_mnemonic(std::string* mn, std::vector<std::string>* tokens)
{
    std::vector<std::string>& t = *tokens;
    // The direction moves from the mnemonic into the operand: "ldi a, [hl]" becomes "ld" with
    // "a,[hl+]", and ldd gives "[hl-]".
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
        // "ldhl sp, 4" is matched as "ld hl,sp+*"; the 4 stays in the caller's expression, which
        // this function doesn't touch.
        t = {"hl", "sp+*"};
    } else if (*mn == "jp" && t.size() == 1 && t[0] == "[hl]") {
        t[0] = "hl";
    } else if (t.size() == 1 && (*mn == "add" || *mn == "adc" || *mn == "sub" || *mn == "sbc" || *mn == "and" ||
                                 *mn == "xor" || *mn == "or" || *mn == "cp")) {
        // "add 5" is looked up as "add a,*". Two-operand forms such as "add sp, 4" have a size of
        // 2 and pass unchanged.
        t.insert(t.begin(), "a");
    }
}

// Joins the operand tokens into a pattern, such as "a,[*]", and looks it up with the mnemonic to
// get the opcode form and its length. The operand's expression is stored as text, because it may
// use a label that is defined further down.
void pass1_instruction(Assembler* as, const std::string& mnemonic, const std::string& rest, const SrcLoc& where)
{
    if (!asm_need_location(as, where))
        return;
    std::vector<std::string> ops = asm_split_operands(rest);
    std::vector<std::string> tokens;
    std::string expr;
    int exprs = 0;
    for (const auto& op : ops) {
        if (op.empty()) {
            as->error(where, "bad operand: empty operand");
            return;
        }
        std::string tok, e;
        asm_classify_operand(op, &tok, &e);
        tokens.push_back(tok);
        // Only the last expression is kept, so the count is what tells an operand list with two
        // values from one that can be encoded.
        if (!e.empty()) {
            expr = e;
            exprs++;
        }
    }
    std::string mn = asm_lower(mnemonic);
    // "ldhl sp, e" names the offset after the register.
    if (mn == "ldhl" && tokens.size() == 2 && tokens[1] == "*")
        expr = ops[1];
    normalise_mnemonic(&mn, &tokens);
    std::string pattern;
    for (size_t i = 0; i < tokens.size(); i++)
        pattern += (i ? "," : "") + tokens[i];
    OpForm form;
    // The folded mnemonic is used for the lookup, but the one in the source decides the message: a
    // known mnemonic with unsuitable operands is a bad operand, not an unknown mnemonic.
    if (!sm83_find_form(mn, pattern, &form)) {
        if (!sm83_known_mnemonic(asm_lower(mnemonic))) {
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
    st.text = rest.empty() ? mnemonic : mnemonic + " " + rest;
    asm_add_stmt(as, st);
}

// One line: a label first, then an equate, a directive or an instruction.
void pass1_line(Assembler* as, const std::string& text, const SrcLoc& where)
{
    AsmLine line;
    if (!asm_lex_line(text, &line))
        return;
    // Blank and comment lines have returned already, so this is true only for the first line with
    // content in a file, and only if it has no label. The flag must be read before the next line
    // clears it.
    as->statement_at_top = as->file_top && line.label.empty();
    as->file_top = false;
    if (!line.label.empty())
        asm_define_label(as, line.label, where);
    if (line.word.empty())
        return;
    if (line.equate) {
        asm_define_equate(as, line.word, line.rest, where);
        return;
    }
    std::string lw = asm_lower(line.word);
    // The bare data words take the dotted spelling, so "DB 1" and ".db 1" reach the same
    // directive. The word can't be empty here, which makes the first character readable below.
    if (lw == "db" || lw == "dw" || lw == "ds")
        lw = "." + lw;
    if (lw[0] == '.') {
        if (!asm_directive(as, lw, line.rest, where))
            as->error(where, "unknown directive '" + line.word + "'");
        return;
    }
    pass1_instruction(as, line.word, line.rest, where);
}

} // namespace

// The HRAM range is accepted with every bank that is set, while the ROM part depends on the bank:
// 0x3FFF is valid in bank 0 but not in bank 2.
bool asm_location_valid(int bank, i64 a) { return bank >= 0 && (addr_in_bank((u32)bank, (u32)a) || addr_is_hram((u32)a)); }

std::string asm_window_text(int bank)
{
    return bank == 0 ? "bank 0 covers 0x0000-0x3FFF (HRAM 0xFF80-0xFFFE)"
                     : "bank " + hex2((unsigned)bank) + " covers 0x4000-0x7FFF (HRAM 0xFF80-0xFFFE)";
}

// A negative bank or location means that none has been set yet.
bool asm_need_location(Assembler* as, const SrcLoc& where)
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

// The statement takes the current location before it moves on: three bytes at 0x4000 leave the
// location at 0x4003. The last global label is saved with it, so that pass 2 evaluates local names
// in the scope of this line and not of the last one read.
void asm_add_stmt(Assembler* as, Stmt st)
{
    st.bank = (u16)as->bank;
    st.addr = (u32)as->loc;
    st.body = as->body;
    st.local_prefix = as->last_global;
    as->loc += st.size;
    as->stmts.push_back(st);
}

// Works on the text alone and never looks at the disk: "a/../b.asm" becomes "b.asm".
std::string asm_normal_path(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

void asm_pass1_file(Assembler* as, const SourceText& src)
{
    as->file_top = true;
    std::istringstream in(src.text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        // getline removes only the line feed, so files with CRLF endings would otherwise keep a
        // carriage return on each line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pass1_line(as, line, SrcLoc{src.name, n});
    }
}
