/*
 * Breaks a source line into its label, first word and operand text, and reduces operands to tokens
 * that can be joined into an instruction pattern. A line goes through asm_lex_line first; for an
 * instruction, the text left in `rest` then goes to asm_split_operands, and each piece to
 * asm_classify_operand. No state is carried from one line to the next. Lower case is used for
 * matching and for tokens only, so labels and expressions keep the spelling of the source.
 */
#include "game/translator/asm_lexer.h"

#include <cctype>
#include <set>

std::string asm_trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    // The cast matters: isspace on a negative char, such as a byte of UTF-8 text, is undefined.
    while (a < b && isspace((unsigned char)s[a]))
        a++;
    while (b > a && isspace((unsigned char)s[b - 1]))
        b--;
    return s.substr(a, b - a);
}

std::string asm_lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

std::string asm_strip_comment(const std::string& line)
{
    bool in_str = false, in_chr = false;
    for (size_t i = 0; i < line.size(); i++) {
        // A character literal is jumped over whole, so in "cp ';' ; end" only the second semicolon
        // starts the comment.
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

std::vector<std::string> asm_split_operands(const std::string& s)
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
                // Copying the three characters at once keeps a quoted comma, bracket or double
                // quote from changing the state: "',', 2" gives "','" and "2".
                cur += s.substr(i, 3);
                i += 2;
                continue;
            } else if (c == ',' && depth == 0) {
                out.push_back(asm_trim(cur));
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    // Blank text gives an empty list, but after a comma the last piece is kept even when empty:
    // "a," gives "a" and "", which lets the caller report the hole.
    if (!asm_trim(cur).empty() || !out.empty())
        out.push_back(asm_trim(cur));
    return out;
}

static bool is_ident_start(char c) { return isalpha((unsigned char)c) || c == '_' || c == '.'; }
static bool is_ident_char(char c) { return isalnum((unsigned char)c) || c == '_' || c == '.'; }

bool asm_valid_identifier(const std::string& s)
{
    if (s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(isalnum((unsigned char)c) || c == '_'))
            return false;
    return true;
}

static std::string nospace(const std::string& s)
{
    std::string o;
    for (char c : s)
        if (!isspace((unsigned char)c))
            o += c;
    return o;
}

void asm_classify_operand(const std::string& op, std::string* token, std::string* expr)
{
    static const std::set<std::string> words = {"a", "b", "c", "d", "e", "h", "l", "af", "bc", "de", "hl", "sp",
                                                "nz", "z", "nc", "[hl]", "[bc]", "[de]", "[c]", "[hl+]", "[hl-]"};
    // Spaces and case are dropped for matching only, so "[ HL + ]" is found as "[hl+]";
    // expressions are cut from the trimmed original.
    std::string k = asm_lower(nospace(op));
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
    std::string t = asm_trim(op);
    if (k.size() >= 2 && k.front() == '[' && k.back() == ']') {
        *token = "[*]";
        *expr = asm_trim(t.substr(1, t.size() - 2));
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

bool asm_lex_line(const std::string& text, AsmLine* out)
{
    *out = AsmLine();
    std::string line = asm_trim(asm_strip_comment(text));
    if (line.empty())
        return false;
    // A label at the start of the line ("name:" or "name::").
    size_t i = 0;
    // Without a colon after the name, the scan has no effect and the same characters are read
    // again as the first word.
    if (is_ident_start(line[0])) {
        while (i < line.size() && is_ident_char(line[i]))
            i++;
        if (i < line.size() && line[i] == ':') {
            out->label = line.substr(0, i);
            i++;
            if (i < line.size() && line[i] == ':')
                i++;
            line = asm_trim(line.substr(i));
            if (line.empty())
                return true;
        }
    }
    // The first word and the rest.
    size_t w = 0;
    while (w < line.size() && !isspace((unsigned char)line[w]))
        w++;
    out->word = line.substr(0, w);
    out->rest = asm_trim(line.substr(w));
    // NAME equ EXPR / NAME = EXPR / NAME=EXPR
    size_t w2 = 0;
    while (w2 < out->rest.size() && !isspace((unsigned char)out->rest[w2]))
        w2++;
    std::string second = asm_lower(out->rest.substr(0, w2));
    if (second == "equ" || second == "=") {
        out->rest = asm_trim(out->rest.substr(w2));
        out->equate = true;
    } else if (out->word.find('=') != std::string::npos) {
        // Reached when the equals sign touches the name: "N=4+1" was read as one word, so the
        // whole line is split again into "N" and "4+1".
        size_t eq = line.find('=');
        out->word = asm_trim(line.substr(0, eq));
        out->rest = asm_trim(line.substr(eq + 1));
        out->equate = true;
    }
    return true;
}
