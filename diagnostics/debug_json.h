// The debug server's JSON reader: checks that a request line is one well-formed JSON object and
// takes the value of one top-level member as text. No tree, no allocation, no state between
// calls; each lookup parses the whole line again.
#pragma once
#include <cstddef>

// True when the text is one valid object with a top-level member named key; its value is then
// in out as NUL-terminated text (strings unescaped, numbers and literals as written). Objects
// and arrays are never copied: their lookup is false. False, with nothing written, for a null
// text, key or out or a size of 0.
bool gb_debug_json_get(const char* json, const char* key, char* out, size_t size);
// True when the text is one valid object with a top-level member named key, whatever its value.
bool gb_debug_json_has(const char* json, const char* key);
// True when the text is one valid object.
bool gb_debug_json_valid(const char* json);
