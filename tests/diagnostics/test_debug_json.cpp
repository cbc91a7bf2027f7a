// The debug server's JSON reader: which request lines are one valid object, and what a lookup
// of one top-level member gives.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/debug_json.h"

namespace {

// Builds an object with count distinct names, so that the limit on members is tested without
// touching the rule on duplicates: members(2) gives {"k0":0,"k1":1}.
std::string members(int count, const char* prefix = "k")
{
    std::string s = "{";
    for (int i = 0; i < count; i++) {
        if (i)
            s += ",";
        s += "\"";
        s += prefix;
        s += std::to_string(i);
        s += "\":";
        s += std::to_string(i);
    }
    s += "}";
    return s;
}

// Wraps the given number of arrays inside the object, the innermost one empty: nested(2) gives
// {"a":[[]]}. With the object itself, nested(31) is 32 containers deep.
std::string nested(int levels)
{
    std::string s = "{\"a\":";
    s.append((size_t)levels, '[');
    s.append((size_t)levels, ']');
    s += "}";
    return s;
}

struct ValidCase {
    std::string text;
    bool valid;
};

TEST(DebugJson, ValidityOfLines)
{
    const ValidCase cases[] = {
        // Structure.
        {"{}", true},
        {"  {}  \t\r\n", true},
        {"{\"cmd\":\"ping\"}", true},
        {"{ \"cmd\" : \"ping\" , \"id\" : 7 }", true},
        {"{}{}", false},
        {"{},", false},
        {"{} x", false},
        {"[]", false},
        {"\"ping\"", false},
        {"5", false},
        {"", false},
        {"{\"cmd\":\"ping\"", false},
        {"{\"cmd\":\"ping\",}", false},
        {"{\"cmd\" \"ping\"}", false},
        {"{cmd:1}", false},
        {"{\"a\":[1,2,]}", false},
        {"{\"a\":[1 2]}", false},
        {"{\"a\":{\"b\":1,}}", false},
        {"{\"a\":[1,{\"b\":[true,false,null]}]}", true},
        // Members: at most 64, no duplicate names at the top level, names up to 127 bytes.
        {members(64), true},
        {members(65), false},
        {"{\"a\":1,\"a\":2}", false},
        {"{\"cmd\":\"ping\",\"cmd\":\"ping\"}", false},
        {"{\"a\":{\"b\":1,\"b\":2}}", true},
        {"{\"" + std::string(127, 'n') + "\":1}", true},
        {"{\"" + std::string(128, 'n') + "\":1}", false},
        {"{\"a\":{\"" + std::string(300, 'n') + "\":1}}", true},
        // Depth: 31 levels of containers inside the top-level object.
        {nested(31), true},
        {nested(32), false},
        // Numbers.
        {"{\"n\":0}", true},
        {"{\"n\":-0}", true},
        {"{\"n\":1.50}", true},
        {"{\"n\":1e5}", true},
        {"{\"n\":-2.5E-3}", true},
        {"{\"n\":01}", false},
        {"{\"n\":+1}", false},
        {"{\"n\":1.}", false},
        {"{\"n\":.5}", false},
        {"{\"n\":1e}", false},
        {"{\"n\":-}", false},
        {"{\"n\":tru}", false},
        {"{\"n\":True}", false},
        // Strings and escapes.
        {"{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}", true},
        {"{\"s\":\"\\u00e9\\u00E9\"}", true},
        {"{\"s\":\"\\ud83d\\ude00\"}", true},
        {"{\"s\":\"\\u0000\"}", false},
        {"{\"s\":\"\\ude00\"}", false},
        {"{\"s\":\"\\ud83d\"}", false},
        {"{\"s\":\"\\ud83dx\"}", false},
        {"{\"s\":\"\\ud83d\\u0041\"}", false},
        {"{\"s\":\"\\u12\"}", false},
        {"{\"s\":\"\\x41\"}", false},
        {"{\"s\":\"a\tb\"}", false},
        {"{\"s\":\"a\nb\"}", false},
        {"{\"s\":\"unterminated}", false},
        {"{\"s\":\"\xc3\xa9 \xff\"}", true},
    };
    for (const ValidCase& c : cases)
        EXPECT_EQ(gb_debug_json_valid(c.text.c_str()), c.valid) << c.text;
    // Null is tested apart from the table because a std::string cannot be built from it.
    EXPECT_FALSE(gb_debug_json_valid(nullptr));
}

// size is the capacity told to the reader and includes the terminator: "x" needs 2 and "12" needs
// 3. value matters only in rows where found is true.
struct LookupCase {
    std::string text;
    const char* key;
    size_t size;
    bool found;
    std::string value;
};

TEST(DebugJson, LookupOfOneMember)
{
    // Numbers come back as written, so 1.50 keeps its zero, and strings come back decoded to
    // UTF-8. The pair d83d de00 gives 10000h + 3Dh * 400h + 200h = 1F600h, the four bytes f0 9f 98
    // 80. Keys are decoded before the comparison too. Arrays and objects are not returned, and
    // names inside them are not searched.
    const LookupCase cases[] = {
        {"{}", "id", 64, false, ""},
        {"{\"id\":7}", "id", 64, true, "7"},
        {"{\"id\":7}", "ID", 64, false, ""},
        {"{\"id\":\"7\"}", "id", 64, true, "7"},
        {"{\"n\":1.50}", "n", 64, true, "1.50"},
        {"{\"n\":-0}", "n", 64, true, "-0"},
        {"{\"n\":1e5}", "n", 64, true, "1e5"},
        {"{\"b\":true}", "b", 64, true, "true"},
        {"{\"b\":false}", "b", 64, true, "false"},
        {"{\"b\":null}", "b", 64, true, "null"},
        {"{\"a\":[1,2]}", "a", 64, false, ""},
        {"{\"a\":{\"x\":1}}", "a", 64, false, ""},
        {"{\"a\":{\"x\":1}}", "x", 64, false, ""},
        {"{\"s\":\"x\"}", "s", 1, false, ""},
        {"{\"s\":\"x\"}", "s", 2, true, "x"},
        {"{\"n\":12}", "n", 2, false, ""},
        {"{\"n\":12}", "n", 3, true, "12"},
        {"{\"b\":true}", "b", 4, false, ""},
        {"{\"s\":\"\\u00e9\"}", "s", 64, true, "\xc3\xa9"},
        {"{\"s\":\"\\u20ac\"}", "s", 64, true, "\xe2\x82\xac"},
        {"{\"s\":\"\\ud83d\\ude00\"}", "s", 64, true, "\xf0\x9f\x98\x80"},
        {"{\"s\":\"a\\\"b\\\\c\\/d\\ne\"}", "s", 64, true, "a\"b\\c/d\ne"},
        {"{\"\\u0063md\":\"ping\"}", "cmd", 64, true, "ping"},
        // A fault after the wanted member still makes the lookup fail.
        {"{\"id\":7,\"x\":01}", "id", 64, false, ""},
        {"{\"id\":7,\"id\":8}", "id", 64, false, ""},
    };
    for (const LookupCase& c : cases) {
        // The buffer must be at least as large as the largest size in the table, which is 64.
        char out[64] = "unchanged";
        const bool found = gb_debug_json_get(c.text.c_str(), c.key, out, c.size);
        EXPECT_EQ(found, c.found) << c.text << " / " << c.key;
        // The value is compared only when the lookup succeeded and should have; otherwise a wrong
        // result would be reported a second time from a buffer that holds no answer.
        if (found && c.found) {
            EXPECT_EQ(std::string(out), c.value) << c.text;
        }
    }
}

TEST(DebugJson, NullArgumentsWriteNothing)
{
    // The known text in the buffer shows that a refused call did not even write a terminator. A
    // size of 0 counts as refused, since not even an empty string would fit.
    char out[8] = "keep";
    EXPECT_FALSE(gb_debug_json_get("{\"a\":1}", nullptr, out, sizeof out));
    EXPECT_STREQ(out, "keep");
    EXPECT_FALSE(gb_debug_json_get(nullptr, "a", out, sizeof out));
    EXPECT_STREQ(out, "keep");
    EXPECT_FALSE(gb_debug_json_get("{\"a\":1}", "a", out, 0));
    EXPECT_STREQ(out, "keep");
    EXPECT_FALSE(gb_debug_json_get("{\"a\":1}", "a", nullptr, 8));
}

} // namespace
