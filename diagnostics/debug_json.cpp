// The debug server's JSON reader. Requests are short single lines, so re-parsing the line for
// every field is cheaper than building anything; the limits (64 top-level members, 127-byte
// names, 32 levels of nesting) keep a hostile line from costing more than one linear scan.
#include "diagnostics/debug_json.h"

#include <cstring>

namespace {

// Walks the text with one cursor by recursive descent and accepts a lookup only when the whole
// line is valid. The public calls all end in object, which reads the top-level members itself and
// passes each value to value; from there string, container or number take over, and container
// calls value again for nested parts. On an error a function returns false and leaves cursor and
// depth where they are, so callers must give up at once and not try another reading. A null out
// means check only, which lets validation and lookup share one path.
constexpr int kMaxDepth = 32;
constexpr int kMaxMembers = 64;
constexpr size_t kKeySize = 128;

struct GBJsonCursor {
    const char* pos;
    int depth;
};

void skip_ws(GBJsonCursor* c)
{
    while (*c->pos == ' ' || *c->pos == '\t' || *c->pos == '\n' || *c->pos == '\r')
        c->pos++;
}

// Moves the cursor only when all four digits are good. A text that ends early fails on its NUL, so
// nothing past the end is read.
bool hex4(GBJsonCursor* c, unsigned* out)
{
    unsigned v = 0;
    for (int i = 0; i < 4; i++) {
        const char ch = c->pos[i];
        unsigned d;
        if (ch >= '0' && ch <= '9')
            d = (unsigned)(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
            d = (unsigned)(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F')
            d = (unsigned)(ch - 'A' + 10);
        else
            return false;
        v = v * 16 + d;
    }
    c->pos += 4;
    *out = v;
    return true;
}

// Appends one byte to the output while room for the NUL remains.
bool put(char* out, size_t size, size_t* len, unsigned char byte)
{
    if (!out)
        return true;
    // A buffer of 4 takes 3 bytes; the next one fails the whole lookup, so a value is never cut
    // short.
    if (*len + 1 >= size)
        return false;
    out[(*len)++] = (char)byte;
    return true;
}

// The length follows from the code point: 0xE9 is below 0x800 and becomes C3 A9.
bool put_utf8(char* out, size_t size, size_t* len, unsigned cp)
{
    if (cp < 0x80)
        return put(out, size, len, (unsigned char)cp);
    if (cp < 0x800)
        return put(out, size, len, (unsigned char)(0xC0 | (cp >> 6))) &&
               put(out, size, len, (unsigned char)(0x80 | (cp & 0x3F)));
    if (cp < 0x10000)
        return put(out, size, len, (unsigned char)(0xE0 | (cp >> 12))) &&
               put(out, size, len, (unsigned char)(0x80 | ((cp >> 6) & 0x3F))) &&
               put(out, size, len, (unsigned char)(0x80 | (cp & 0x3F)));
    return put(out, size, len, (unsigned char)(0xF0 | (cp >> 18))) &&
           put(out, size, len, (unsigned char)(0x80 | ((cp >> 12) & 0x3F))) &&
           put(out, size, len, (unsigned char)(0x80 | ((cp >> 6) & 0x3F))) &&
           put(out, size, len, (unsigned char)(0x80 | (cp & 0x3F)));
}

bool escape(GBJsonCursor* c, char* out, size_t size, size_t* len)
{
    // A backslash at the very end reads the NUL here and falls to the default case, which ends the
    // parse.
    const char e = *c->pos++;
    switch (e) {
    case '"': case '\\': case '/': return put(out, size, len, (unsigned char)e);
    case 'b': return put(out, size, len, 0x08);
    case 'f': return put(out, size, len, 0x0C);
    case 'n': return put(out, size, len, 0x0A);
    case 'r': return put(out, size, len, 0x0D);
    case 't': return put(out, size, len, 0x09);
    case 'u': break;
    default: return false;
    }
    unsigned cp;
    if (!hex4(c, &cp) || cp == 0)
        return false;
    // A low surrogate is valid only as the second half of a pair, which is read below.
    if (cp >= 0xDC00 && cp <= 0xDFFF)
        return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        unsigned low;
        if (c->pos[0] != '\\' || c->pos[1] != 'u')
            return false;
        c->pos += 2;
        if (!hex4(c, &low) || low < 0xDC00 || low > 0xDFFF)
            return false;
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600.
        cp = 0x10000 + (cp - 0xD800) * 1024 + (low - 0xDC00);
    }
    return put_utf8(out, size, len, cp);
}

// One string at the cursor; unescaped into out (when given) with its NUL.
bool string(GBJsonCursor* c, char* out, size_t size)
{
    if (*c->pos != '"')
        return false;
    c->pos++;
    size_t len = 0;
    for (;;) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not look negative and fail the control
        // character test. They are copied as they come, without a check of their sequence.
        const unsigned char ch = (unsigned char)*c->pos;
        if (ch == 0 || ch < 0x20)
            return false;
        if (ch == '"')
            break;
        if (ch == '\\') {
            c->pos++;
            if (!escape(c, out, size, &len))
                return false;
            // escape has already moved past the whole sequence, so the step at the end of the loop
            // must be skipped.
            continue;
        }
        if (!put(out, size, &len, ch))
            return false;
        c->pos++;
    }
    c->pos++;
    if (out)
        out[len] = 0;
    return true;
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Checks the form only and computes no value. It stops at the first character that does not fit:
// for 01 it accepts the 0, and the caller then rejects the 1 because it wants a comma or a closing
// bracket.
bool number(GBJsonCursor* c)
{
    if (*c->pos == '-')
        c->pos++;
    if (*c->pos == '0')
        c->pos++;
    else if (*c->pos >= '1' && *c->pos <= '9')
        while (is_digit(*c->pos))
            c->pos++;
    else
        return false;
    if (*c->pos == '.') {
        c->pos++;
        if (!is_digit(*c->pos))
            return false;
        while (is_digit(*c->pos))
            c->pos++;
    }
    if (*c->pos == 'e' || *c->pos == 'E') {
        c->pos++;
        if (*c->pos == '+' || *c->pos == '-')
            c->pos++;
        if (!is_digit(*c->pos))
            return false;
        while (is_digit(*c->pos))
            c->pos++;
    }
    return true;
}

bool value(GBJsonCursor* c, char* out, size_t size);

bool container(GBJsonCursor* c)
{
    const char close = *c->pos == '{' ? '}' : ']';
    const bool is_object = close == '}';
    c->pos++;
    // object starts the depth at 1 for itself, so 31 more levels fit inside it. The limit also
    // bounds the recursion between value and container, and so the stack.
    if (++c->depth > kMaxDepth)
        return false;
    skip_ws(c);
    if (*c->pos == close) {
        c->pos++;
        c->depth--;
        return true;
    }
    for (;;) {
        if (is_object) {
            // Nested names are only checked for form: the length limit and the ban on duplicates
            // hold for the top level alone.
            if (!string(c, nullptr, 0))
                return false;
            skip_ws(c);
            if (*c->pos != ':')
                return false;
            c->pos++;
        }
        if (!value(c, nullptr, 0))
            return false;
        skip_ws(c);
        if (*c->pos == ',') {
            c->pos++;
            skip_ws(c);
            // After a comma another member must follow; in [1,] value meets the bracket and fails.
            continue;
        }
        if (*c->pos != close)
            return false;
        c->pos++;
        c->depth--;
        return true;
    }
}

// A literal or number copied out when it fits with its NUL.
bool copy_span(const char* start, const char* end, char* out, size_t size)
{
    if (!out)
        return true;
    const size_t len = (size_t)(end - start);
    // Equal length fails too, because the NUL needs a place: "true" needs a size of 5.
    if (len >= size)
        return false;
    memcpy(out, start, len);
    out[len] = 0;
    return true;
}

bool value(GBJsonCursor* c, char* out, size_t size)
{
    skip_ws(c);
    const char ch = *c->pos;
    if (ch == '"')
        return string(c, out, size);
    if (ch == '[' || ch == '{') {
        // Asking for the text of an object or array fails here, while a check with a null out goes
        // on and parses it.
        if (out)
            return false;
        return container(c);
    }
    const char* start = c->pos;
    // strncmp stops at the NUL, so a short text is not overrun. Letters after the literal, as in
    // truex, are left for the caller to reject.
    if (strncmp(c->pos, "true", 4) == 0 || strncmp(c->pos, "null", 4) == 0)
        c->pos += 4;
    else if (strncmp(c->pos, "false", 5) == 0)
        c->pos += 5;
    else if (!number(c))
        return false;
    return copy_span(start, c->pos, out, size);
}

// The top-level object, with the lookup of one member when key is given.
bool object(const char* text, const char* key, char* out, size_t size)
{
    GBJsonCursor c = {text, 1};
    // Holds the names seen so far, 64 times 128 bytes or 8 KiB of stack, for the duplicate test.
    char keys[kMaxMembers][kKeySize];
    char name[kKeySize];
    int members = 0;
    bool found = false;
    skip_ws(&c);
    if (*c.pos != '{')
        return false;
    c.pos++;
    skip_ws(&c);
    if (*c.pos == '}') {
        c.pos++;
    } else {
        for (;;) {
            if (*c.pos != '"' || !string(&c, name, sizeof name))
                return false;
            if (members == kMaxMembers)
                return false;
            for (int i = 0; i < members; i++)
                if (strcmp(keys[i], name) == 0)
                    return false;
            memcpy(keys[members++], name, strlen(name) + 1);
            skip_ws(&c);
            if (*c.pos != ':')
                return false;
            c.pos++;
            // The search does not stop at the hit: the rest must still parse, so out may already
            // be filled when the result is false.
            if (key && !found && strcmp(key, name) == 0) {
                if (!value(&c, out, size))
                    return false;
                found = true;
            } else if (!value(&c, nullptr, 0)) {
                return false;
            }
            skip_ws(&c);
            if (*c.pos == ',') {
                c.pos++;
                skip_ws(&c);
                continue;
            }
            if (*c.pos != '}')
                return false;
            c.pos++;
            break;
        }
    }
    skip_ws(&c);
    // Only white space may follow the closing brace; a second object on the same line makes it
    // invalid.
    if (*c.pos != 0)
        return false;
    return key ? found : true;
}

} // namespace

bool gb_debug_json_get(const char* json, const char* key, char* out, size_t size)
{
    if (!json || !key || !out || size == 0)
        return false;
    return object(json, key, out, size);
}

bool gb_debug_json_has(const char* json, const char* key)
{
    if (!json || !key)
        return false;
    // With no out a value of any type or length will do, so a member holding null, an object or an
    // array counts as present.
    return object(json, key, nullptr, 0);
}

bool gb_debug_json_valid(const char* json)
{
    if (!json)
        return false;
    return object(json, nullptr, nullptr, 0);
}
