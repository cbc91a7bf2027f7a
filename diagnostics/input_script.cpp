// Parsing and applying the test modes' input script.
#include "diagnostics/input_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the comma-separated script text into a table of timed key presses, and reduces that table
// to two active-low masks for a given moment. Parsing works on a private copy because splitting
// writes into the text, and an entry counts only once its whole token has been accepted. Applying
// it combines the entries active now and compares them with the masks of the previous call. The
// joypad array is therefore both output and memory: keep one per machine and pass the same one
// each time.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number that fits 64 bits, followed by nothing (the text is already trimmed).
bool parse_decimal(const char* text, u64* out)
{
    // strtoull alone would accept leading white space and a sign, and would turn "-1" into a huge
    // number; requiring a digit first rules these out.
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(text, &end, 10);
    if (errno == ERANGE || *end != '\0')
        return false;
    *out = v;
    return true;
}

void press_keys(const char* keys, GBDiffInputEntry* e)
{
    // Each known letter clears its bit, so "RA" gives directions 0xFE and buttons 0xFE. Other
    // characters, lower case included, are ignored, as is everything after the 31st.
    for (size_t i = 0; i < 31 && keys[i]; i++) {
        switch (keys[i]) {
        case 'R': e->directions &= (u8)~0x01; break;
        case 'L': e->directions &= (u8)~0x02; break;
        case 'U': e->directions &= (u8)~0x04; break;
        case 'D': e->directions &= (u8)~0x08; break;
        case 'A': e->buttons &= (u8)~0x01; break;
        case 'B': e->buttons &= (u8)~0x02; break;
        case 'T': e->buttons &= (u8)~0x04; break;
        case 'S': e->buttons &= (u8)~0x08; break;
        default: break;
        }
    }
}

// One trimmed, non-empty-or-blank token; false when it is not of the form head:keys:duration.
bool parse_token(char* token, GBDiffInputEntry* e)
{
    char* first = strchr(token, ':');
    if (!first)
        return false;
    char* second = strchr(first + 1, ':');
    if (!second)
        return false;
    *first = '\0';
    *second = '\0';
    char* head = gb_diff_trim_ascii(token);
    char* keys = gb_diff_trim_ascii(first + 1);
    char* duration = gb_diff_trim_ascii(second + 1);
    // The keys part may be empty: such an entry is valid and presses nothing.
    if (!*head || !*duration)
        return false;
    u32 kind = GB_INPUT_FRAME;
    if (*head == 'F' || *head == 'f') {
        head++;
    } else if (*head == 'C' || *head == 'c') {
        kind = GB_INPUT_CYCLE;
        head++;
    }
    head = gb_diff_trim_ascii(head);
    u64 start = 0, length = 0;
    if (!parse_decimal(head, &start) || !parse_decimal(duration, &length) || length == 0)
        return false;
    e->kind = kind;
    e->start = start;
    e->duration = length;
    e->directions = 0xFF;
    e->buttons = 0xFF;
    press_keys(keys, e);
    return true;
}

// The token text quoted in the failure line: what comes before its first colon.
void token_failure(const char* token, char* message)
{
    size_t n = strcspn(token, ":");
    snprintf(message, 256, "invalid input script token: %.*s", (int)n, token);
}

bool entry_active(const GBDiffInputEntry& e, const GBDiffInputScript* script, const GBContext* ctx)
{
    if (e.kind == GB_INPUT_CYCLE) {
        if (!ctx)
            return false;
        u64 now = ctx->cycles;
        // Subtracting after the >= test avoids the overflow that start + duration could have. With
        // start 100 and duration 20, cycle 119 is active (19 < 20) and cycle 120 is not.
        return now >= e.start && now - e.start < e.duration;
    }
    return script->frame >= e.start && script->frame - e.start < e.duration;
}

} // namespace

char* gb_diff_trim_ascii(char* text)
{
    while (is_space(*text))
        text++;
    size_t n = strlen(text);
    while (n > 0 && is_space(text[n - 1]))
        text[--n] = '\0';
    return text;
}

bool gb_diff_parse_input_script(const char* text, GBDiffInputScript* script, char* message)
{
    memset(script, 0, sizeof *script);
    if (!text || !*text)
        return true;
    char* copy = strdup(text);
    if (!copy) {
        snprintf(message, 256, "failed to allocate input script copy");
        return false;
    }
    bool ok = true;
    char* save = nullptr;
    // strtok_r merges adjacent commas, so "1:A:1,,2:B:1" gives two tokens, while a blank between
    // commas comes through as an empty token and fails below.
    for (char* raw = strtok_r(copy, ",", &save); raw; raw = strtok_r(nullptr, ",", &save)) {
        if (script->count >= GB_DIFF_INPUT_MAX) {
            snprintf(message, 256, "input script exceeds %u entries", (unsigned)GB_DIFF_INPUT_MAX);
            ok = false;
            break;
        }
        char* token = gb_diff_trim_ascii(raw);
        char quoted[256];
        // Copied before parse_token, which overwrites the colons in token.
        snprintf(quoted, sizeof quoted, "%s", token);
        if (!*token || !parse_token(token, &script->entries[script->count])) {
            token_failure(quoted, message);
            ok = false;
            break;
        }
        script->count++;
    }
    free(copy);
    return ok;
}

void gb_diff_apply_input_state(const GBDiffInputScript* script, GBContext* ctx, u8 joypad[2])
{
    u8 directions = 0xFF, buttons = 0xFF;
    for (u64 i = 0; i < script->count; i++) {
        const GBDiffInputEntry& e = script->entries[i];
        if (entry_active(e, script, ctx)) {
            directions &= e.directions;
            buttons &= e.buttons;
        }
    }
    if (ctx) {
        // Bits that were 1 (released) and are now 0 (pressed): 0xFF before and 0xFE now gives
        // 0x01. A second call at the same moment gives 0, so a held key raises no further
        // interrupt.
        u8 new_directions = (u8)(joypad[0] & ~directions & 0x0F);
        u8 new_buttons = (u8)(joypad[1] & ~buttons & 0x0F);
        u8 select = ctx->io[IO_P1];
        if ((!(select & 0x10) && new_directions) || (!(select & 0x20) && new_buttons)) {
            ctx->io[IO_IF] |= 0x10;
            ctx->halted = 0;
        }
        ctx->last_joypad = (u8)(directions & buttons);
    }
    joypad[0] = directions;
    joypad[1] = buttons;
}
