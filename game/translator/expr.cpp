// Recursive-descent evaluation of operand expressions.
#include "game/translator/expr.h"

#include <cctype>
#include <cstring>

namespace {

// Each precedence level is a method that calls the next tighter one: expr (|), bitxor, bitand_,
// shift, add, mul, unary, primary. For example, "1 | 6 & 3" computes 6 & 3 = 2 first and gives 3.
// The `bank` out-parameter travels alongside the value and is -1 for a plain number. Errors do not
// unwind: methods record them in `result` and keep returning numbers, so a value means something
// only while `result` is EXPR_OK.
struct Parser {
    const std::string& s;
    size_t pos = 0;
    const ExprScope& scope;
    ExprResult result = EXPR_OK;
    // The undefined symbol's name for EXPR_UNDEFINED, or the reason text for EXPR_SYNTAX.
    std::string missing;

    // The first syntax error is kept and later ones are dropped, but it replaces an undefined
    // symbol, because malformed text stays malformed even once the symbol exists.
    void fail(const std::string& why)
    {
        if (result == EXPR_OK || result == EXPR_UNDEFINED) {
            result = EXPR_SYNTAX;
            missing = why;
        }
    }
    void skip()
    {
        while (pos < s.size() && isspace((unsigned char)s[pos]))
            pos++;
    }
    bool eat(const char* tok)
    {
        skip();
        size_t n = strlen(tok);
        if (s.compare(pos, n, tok) != 0)
            return false;
        // "<" must not eat the first half of "<<" and so on.
        if (n == 1 && pos + 1 < s.size() && (tok[0] == '<' || tok[0] == '>') && s[pos + 1] == tok[0])
            return false;
        pos += n;
        return true;
    }
    static bool ident_char(char c) { return isalnum((unsigned char)c) || c == '_' || c == '.'; }

    i64 number(int base)
    {
        i64 v = 0;
        size_t start = pos;
        while (pos < s.size()) {
            char c = (char)tolower((unsigned char)s[pos]);
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c == '_')
                { pos++; continue; }
            else
                break;
            // A digit too large for the base ends the number here, and the check after the loop
            // then rejects it: "%102" stops at the 2 and is malformed.
            if (d >= base)
                break;
            v = v * base + d;
            // Checked after every digit, so `v` stays far below the i64 limit however long the
            // text is.
            if (v > 0xFFFFFFFFll)
                { fail("number too large"); return 0; }
            pos++;
        }
        if (pos == start)
            fail("malformed number");
        if (pos < s.size() && ident_char(s[pos]))
            fail("malformed number");
        return v;
    }

    // A leading dot marks a local name, which is looked up with the scope's prefix in front. An
    // unknown name yields 0 so that parsing goes on and can still find syntax errors; only the
    // first unknown name is reported.
    i64 symbol(std::string name, int* bank)
    {
        if (name[0] == '.')
            name = scope.local_prefix + name;
        i64 v = 0;
        *bank = -1;
        if (!scope.lookup || !scope.lookup(scope.user, name, &v, bank)) {
            if (result == EXPR_OK) {
                result = EXPR_UNDEFINED;
                missing = name;
            }
            return 0;
        }
        return v;
    }

    i64 primary(int* bank)
    {
        *bank = -1;
        skip();
        if (pos >= s.size()) {
            fail("missing operand");
            return 0;
        }
        char c = s[pos];
        if (c == '(') {
            pos++;
            i64 v = expr();
            if (!eat(")"))
                fail("missing )");
            return v;
        }
        if (c == '$') {
            pos++;
            return number(16);
        }
        // Here % starts a binary number, while mul() takes it as modulo after an operand. "5 %
        // %10" is therefore 5 modulo 2, which is 1.
        if (c == '%') {
            pos++;
            return number(2);
        }
        if (c == '@') {
            pos++;
            return scope.location;
        }
        if (c == '\'') {
            if (pos + 2 < s.size() && s[pos + 2] == '\'') {
                i64 v = (unsigned char)s[pos + 1];
                pos += 3;
                return v;
            }
            fail("malformed character");
            return 0;
        }
        if (isdigit((unsigned char)c)) {
            if (c == '0' && pos + 1 < s.size() && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
                pos += 2;
                return number(16);
            }
            if (c == '0' && pos + 1 < s.size() && (s[pos + 1] == 'b' || s[pos + 1] == 'B') && pos + 2 < s.size() &&
                (s[pos + 2] == '0' || s[pos + 2] == '1')) {
                pos += 2;
                return number(2);
            }
            return number(10);
        }
        if (ident_char(c)) {
            size_t start = pos;
            while (pos < s.size() && ident_char(s[pos]))
                pos++;
            std::string name = s.substr(start, pos - start);
            skip();
            // These three words act as functions only when a parenthesis follows; otherwise they
            // are ordinary symbols. For $1234, low gives $34 and high gives $12.
            if (pos < s.size() && s[pos] == '(' && (name == "bank" || name == "low" || name == "high")) {
                pos++;
                int inner_bank = -1;
                i64 v = expr(&inner_bank);
                if (!eat(")"))
                    fail("missing )");
                if (name == "low")
                    return v & 0xFF;
                if (name == "high")
                    return (v >> 8) & 0xFF;
                // Reported only when nothing failed earlier, so an undefined label inside bank()
                // remains EXPR_UNDEFINED.
                if (inner_bank < 0 && result == EXPR_OK)
                    fail("bank() needs a label");
                return inner_bank < 0 ? 0 : inner_bank;
            }
            return symbol(name, bank);
        }
        fail(std::string("unexpected '") + c + "'");
        return 0;
    }

    i64 unary(int* bank)
    {
        if (eat("-"))
            return -unary(bank);
        if (eat("~"))
            return ~unary(bank);
        if (eat("+"))
            return unary(bank);
        return primary(bank);
    }

    i64 mul(int* bank)
    {
        i64 v = unary(bank);
        for (;;) {
            int b;
            if (eat("*")) v *= unary(&b);
            else if (eat("/")) { i64 d = unary(&b); if (d == 0) { fail("division by zero"); return 0; } v /= d; }
            else if (eat("%")) { i64 d = unary(&b); if (d == 0) { fail("division by zero"); return 0; } v %= d; }
            else return v;
            *bank = -1;
        }
    }

    // The bank comes from the left operand. Subtracting one banked label from another leaves a
    // distance, not an address, so the bank is dropped: $4010 - $4000 is 16 with bank -1.
    i64 add(int* bank)
    {
        i64 v = mul(bank);
        for (;;) {
            int b;
            // A label plus or minus an offset keeps the label's bank.
            if (eat("+")) v += mul(&b);
            else if (eat("-")) { v -= mul(&b); if (b >= 0) *bank = -1; }
            else return v;
        }
    }

    i64 shift(int* bank)
    {
        i64 v = add(bank);
        for (;;) {
            int b;
            // The mask keeps the count within 0 to 63, since shifting an i64 by 64 or more, or by
            // a negative count, is undefined in C++.
            if (eat("<<")) v <<= (add(&b) & 63);
            else if (eat(">>")) v >>= (add(&b) & 63);
            else return v;
            *bank = -1;
        }
    }

    i64 bitand_(int* bank)
    {
        i64 v = shift(bank);
        int b;
        while (eat("&")) { v &= shift(&b); *bank = -1; }
        return v;
    }

    i64 bitxor(int* bank)
    {
        i64 v = bitand_(bank);
        int b;
        while (eat("^")) { v ^= bitand_(&b); *bank = -1; }
        return v;
    }

    i64 expr(int* bank)
    {
        i64 v = bitxor(bank);
        int b;
        while (eat("|")) { v |= bitxor(&b); *bank = -1; }
        return v;
    }

    i64 expr()
    {
        int b;
        return expr(&b);
    }
};

} // namespace

// `*value` is written even on failure, so callers must check the result first. `missing` may be
// null.
ExprResult expr_eval(const std::string& text, const ExprScope& scope, i64* value, std::string* missing)
{
    Parser p{text, 0, scope, EXPR_OK, std::string()};
    i64 v = p.expr();
    p.skip();
    // The parser stops at the first thing it cannot continue with, so leftovers must be caught
    // here: "1 2" yields 1 with `pos` at 2 of 3.
    if (p.result == EXPR_OK && p.pos != text.size())
        p.fail("unexpected text after the expression");
    *value = v;
    if (missing)
        *missing = p.missing;
    return p.result;
}
