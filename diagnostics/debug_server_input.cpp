// The debug server's watchpoints, joypad override and host event injection. The override
// replaces every other input while it is set; injected SDL events go through the host's real
// event queue, so they meet the key bindings, hotkeys and menus like the user's own input.
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "diagnostics/debug_server.h"
#include "host/gb_platform.h"
#include "runtime/gb_bus.h"

// Answers the client commands that watch memory, force the joypad and feed SDL events to the host.
// Watch commands fill a fixed table, which gb_debug_server_check_watchpoints compares with the
// bus, sending an event for each byte that changed. Button commands turn their text into a mask
// and store it with a frame count in the two variables below, where -1 means no override and 0
// means an override with nothing pressed. Event commands go through sdl_event_common, which picks
// a builder by type; the builder fills a zeroed SDL_Event, pushes it and reports whether the host
// took it.
int s_input_override = -1;
// Of the commands here only press stores a positive count; the others store 0, for a mask without
// a frame limit.
int s_input_frames = 0;

namespace {

// A slot is free while in_use is 0; addr and last then hold leftovers and must not be read as a
// watch.
struct GBDebugWatchpoint {
    u16 addr;
    u8 last;
    u32 in_use;
};

constexpr int kWatchpoints = 8;
GBDebugWatchpoint s_watchpoints[kWatchpoints];

// Without a context every address reads as 0, so callers need no check of their own.
u8 bus_byte(u16 address) { return s_ctx ? gb_read8(s_ctx, address) : 0; }

// Keeps the low 16 bits of the number, so "0x1C000" gives 0xC000. The output is written only on
// success.
bool get_hex_addr(const char* line, u16* out)
{
    char text[32];
    if (!json_get_text(line, "addr", text, sizeof text))
        return false;
    *out = (u16)hex_to_u32(text);
    return true;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Returns a mask of 0 to 255, or -1 for text that is neither letters nor hexadecimal. Empty text
// and "-" mean no buttons.
int parse_button_mask(const char* text)
{
    if (!*text || strcmp(text, "-") == 0)
        return 0;
    // A letter's position is its bit: R is 0x01, A is 0x10, S is 0x80. Both copies of this string
    // must keep the same order, or replies would name other buttons than those set.
    static const char kLetters[] = "RLUDABTS";
    int mask = 0;
    // Letters are tried before digits, so "AB" is the buttons A and B (0x30), not the number 0xAB.
    // "A0" fails at the 0, drops the partial mask and is read as 0xA0; a 0x prefix forces the
    // number.
    bool letters = true;
    for (const char* p = text; *p && letters; p++) {
        const char* at = strchr(kLetters, *p);
        if (!at)
            letters = false;
        else
            mask |= 1 << (at - kLetters);
    }
    if (letters)
        return mask;
    const char* digits = text;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits += 2;
    if (!*digits)
        return -1;
    unsigned value = 0;
    for (const char* p = digits; *p; p++) {
        if (!is_hex_digit(*p))
            return -1;
        // Setting bit 0x20 lowers a letter's case, so 'F' and 'f' both give 15. Only the last two
        // digits survive the mask: "110" ends as 0x10.
        value = (value << 4 | (unsigned)(*p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10)) & 0xFF;
    }
    return (int)value;
}

// Nine bytes hold all eight letters and the terminator. Both 0 and -1 give "-"; the numeric mask
// in the reply tells them apart.
void button_mask_to_str(int mask, char out[9])
{
    static const char kLetters[] = "RLUDABTS";
    int n = 0;
    if (mask > 0)
        for (int bit = 0; bit < 8; bit++)
            if (mask & (1 << bit))
                out[n++] = kLetters[bit];
    if (!n)
        out[n++] = '-';
    out[n] = 0;
}

// Reports the stored state, so handlers call it after they have changed the override.
void reply_input(int id, const char* command)
{
    char letters[9];
    button_mask_to_str(s_input_override, letters);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"cmd\":\"%s\",\"buttons\":\"%s\",\"mask\":%d,\"frames\":%d,"
                             "\"frame\":%llu}",
                             id, command, letters, s_input_override, s_input_frames, (unsigned long long)s_frame_count);
}

// The "buttons" member as a mask, or -1 after the failure reply.
int buttons_of(int id, const char* line)
{
    char text[32];
    if (!json_get_text(line, "buttons", text, sizeof text)) {
        send_error(id, "missing buttons");
        return -1;
    }
    // A caller that gets -1 must simply return, since the error reply has already gone out and a
    // second one would answer the same id twice.
    const int mask = parse_button_mask(text);
    if (mask < 0)
        send_error(id, "bad buttons");
    return mask;
}

// ---- Event injection ----

const u32 kSyntheticMouse = 0x67420001u;

// Gives 1 or 0 so that callers can add up the events that were accepted.
int push(SDL_Event* e) { return gb_platform_inject_sdl_event(e) ? 1 : 0; }

int sdl_event_push_motion(const char* line, int x, int y)
{
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // The held buttons come from the request alone; an earlier injected button press is not
    // remembered here.
    e.motion.state = (Uint32)json_get_int(line, "buttons_held", 0);
    // With a nonzero warp the mouse id stays 0 from the clearing above, so the event does not
    // carry the synthetic mark.
    if (json_get_int(line, "warp", 0) == 0)
        e.motion.which = kSyntheticMouse;
    return push(&e);
}

// The key code of a scancode. Without a video subsystem (headless) SDL has no keyboard layout
// and answers "unknown"; then SDL's default layout, reached through the key's name, gives it, so
// that an injected Escape still reads as Escape.
SDL_Keycode key_code(SDL_Scancode scancode)
{
    SDL_Keycode code = SDL_GetKeyFromScancode(scancode);
    if (code != SDLK_UNKNOWN)
        return code;
    const char* name = SDL_GetScancodeName(scancode);
    code = name && *name ? SDL_GetKeyFromName(name) : SDLK_UNKNOWN;
    // SDL's key codes for letters are the lower-case characters while its key names are upper
    // case, so a 65 ('A') becomes 97, which is SDLK_a.
    if (code >= 'A' && code <= 'Z')
        code += 'a' - 'A';
    return code;
}

void key_event(int id, const char* line)
{
    int scancode = json_get_int(line, "scancode", -1);
    // A usable scancode number wins over the key name. SDL answers 0 for an unknown name, which
    // the second range check turns into the error.
    if (scancode < 1 || scancode > 511) {
        char name[64];
        scancode = json_get_text(line, "key", name, sizeof name) && name[0] ? (int)SDL_GetScancodeFromName(name) : 0;
    }
    if (scancode < 1 || scancode > 511) {
        send_error(id, "sdl_event: need scancode:N or a valid key name");
        return;
    }
    const int down = json_get_int(line, "down", 1) != 0;
    // A key release never counts as a repeat, whatever the request says.
    const int repeat = down && json_get_int(line, "repeat", 0) != 0;
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = (SDL_Scancode)scancode;
    e.key.keysym.sym = key_code((SDL_Scancode)scancode);
    e.key.keysym.mod = (Uint16)json_get_int(line, "mod", 0);
    e.key.repeat = (Uint8)repeat;
    const int pushed = push(&e);
    char name[JSON_ESCAPE_SIZE];
    // The name needs escaping because the backslash key's name is itself a backslash, which would
    // break the JSON string.
    json_escape(SDL_GetScancodeName((SDL_Scancode)scancode), name);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":%s,\"type\":\"key\",\"scancode\":%d,\"key\":\"%s\",\"down\":%d,"
                             "\"repeat\":%d,\"pushed\":%d,\"frame\":%llu}",
                             id, pushed ? "true" : "false", scancode, name, down, repeat, pushed,
                             (unsigned long long)s_frame_count);
}

// Returns SDL's button number, 1 to 5, or 0 for an unknown name. Empty text means left; "right" is
// at index 2 and gives 3. Names must be in lower case.
int button_number(const char* text)
{
    static const char* const kNames[5][2] = {{"left", "1"}, {"middle", "2"}, {"right", "3"}, {"x1", "4"}, {"x2", "5"}};
    if (!*text)
        return 1;
    for (int i = 0; i < 5; i++)
        if (strcmp(text, kNames[i][0]) == 0 || strcmp(text, kNames[i][1]) == 0)
            return i + 1;
    return 0;
}

void mouse_button_event(int id, const char* line)
{
    // Starts empty because the result of the read below is ignored.
    char text[16] = "";
    json_get_text(line, "button", text, sizeof text);
    const int button = button_number(text);
    if (!button) {
        send_error(id, "sdl_event: button must be left/middle/right/x1/x2");
        return;
    }
    const int down = json_get_int(line, "down", 1) != 0;
    int clicks = json_get_int(line, "clicks", 1);
    if (clicks < 1)
        clicks = 1;
    // The -1 default marks a missing coordinate. The pointer is moved first only when both are
    // given, so pushed can reach 2; the button event itself carries 0 in place of a negative
    // value.
    const int x = json_get_int(line, "x", -1), y = json_get_int(line, "y", -1);
    int pushed = 0;
    if (x >= 0 && y >= 0)
        pushed += sdl_event_push_motion(line, x, y);
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = (Uint8)button;
    e.button.clicks = (Uint8)clicks;
    e.button.x = x < 0 ? 0 : x;
    e.button.y = y < 0 ? 0 : y;
    pushed += push(&e);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":%s,\"type\":\"mouse_button\",\"button\":%d,\"down\":%d,\"x\":%d,\"y\":%d,"
                             "\"pushed\":%d,\"frame\":%llu}",
                             id, pushed > 0 ? "true" : "false", button, down, x, y, pushed,
                             (unsigned long long)s_frame_count);
}

void text_event(int id, const char* line)
{
    char text[1024];
    if (!json_get_text(line, "text", text, sizeof text)) {
        send_error(id, "sdl_event: text requires a text argument");
        return;
    }
    const size_t total = strlen(text);
    size_t pos = 0;
    int events = 0;
    bool all = true;
    // The loop runs at least once, so an empty text still sends one empty event.
    do {
        size_t take = total - pos;
        // SDL's text field holds 32 bytes with the terminator, so a piece has at most 31. If the
        // byte after the cut is a UTF-8 continuation byte, the cut moves back to a character's
        // start: 40 bytes of two-byte characters go out as 30 and 10.
        if (take >= 32) {
            take = 31;
            while (take > 0 && ((u8)text[pos + take] & 0xC0) == 0x80)
                take--;
            // A long run of continuation bytes has no character start to cut at; taking 31 anyway
            // keeps the loop moving forward.
            if (take == 0)
                take = 31;
        }
        SDL_Event e;
        SDL_memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        memcpy(e.text.text, text + pos, take);
        e.text.text[take] = 0;
        // The push stands first so that later pieces are still sent after one has failed; the
        // other order would skip them.
        all = push(&e) && all;
        events++;
        pos += take;
    } while (pos < total);
    char escaped[JSON_ESCAPE_SIZE];
    json_escape(text, escaped);
    gb_debug_server_send_fmt("{\"id\":%d,\"ok\":%s,\"type\":\"text\",\"text\":\"%s\",\"events\":%d,\"pushed\":%d,"
                             "\"frame\":%llu}",
                             id, all ? "true" : "false", escaped, events, all ? 1 : 0,
                             (unsigned long long)s_frame_count);
}

// The type in the request overrides the command's default, so key_event with type "text" sends
// text.
void sdl_event_common(int id, const char* line, const char* default_type)
{
    char type[32] = "";
    if (!json_get_text(line, "type", type, sizeof type) || !type[0])
        snprintf(type, sizeof type, "%s", default_type);
    // "mouse" is settled by the button member: with one it is a button event, without one a move.
    if (strcmp(type, "mouse") == 0) {
        char button[16];
        snprintf(type, sizeof type, "%s",
                 json_get_text(line, "button", button, sizeof button) ? "mouse_button" : "mouse_move");
    }
    if (strcmp(type, "key") == 0) {
        key_event(id, line);
    } else if (strcmp(type, "mouse_move") == 0) {
        const int x = json_get_int(line, "x", 0), y = json_get_int(line, "y", 0);
        const int pushed = sdl_event_push_motion(line, x, y);
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":%s,\"type\":\"mouse_move\",\"x\":%d,\"y\":%d,\"pushed\":%d,"
                                 "\"frame\":%llu}",
                                 id, pushed ? "true" : "false", x, y, pushed, (unsigned long long)s_frame_count);
    } else if (strcmp(type, "mouse_button") == 0) {
        mouse_button_event(id, line);
    } else if (strcmp(type, "mouse_wheel") == 0) {
        const int x = json_get_int(line, "x", 0), y = json_get_int(line, "y", 0);
        SDL_Event e;
        SDL_memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        // The precise fields repeat the whole steps, so a reader of either pair sees the same
        // scroll.
        e.wheel.preciseX = (float)x;
        e.wheel.preciseY = (float)y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        const int pushed = push(&e);
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":%s,\"type\":\"mouse_wheel\",\"x\":%d,\"y\":%d,\"pushed\":%d,"
                                 "\"frame\":%llu}",
                                 id, pushed ? "true" : "false", x, y, pushed, (unsigned long long)s_frame_count);
    } else if (strcmp(type, "text") == 0) {
        text_event(id, line);
    } else {
        send_error(id, "sdl_event: type must be key/mouse_move/mouse_button/mouse_wheel/text");
    }
}

} // namespace

void debug_release_override(void)
{
    // Both are reset together, so no frame count from a press outlives its mask.
    s_input_override = -1;
    s_input_frames = 0;
}

void debug_watchpoints_reset(void) { memset(s_watchpoints, 0, sizeof s_watchpoints); }

int gb_debug_server_get_input_override(void) { return s_input_override; }

// Compares values between calls, so a byte that goes from 5 to 7 and back before the next call
// raises no event. Without a client the stored values stay as they are, and a change is reported
// at the first check with a client if it still stands.
void gb_debug_server_check_watchpoints(void)
{
    if (!debug_server_has_client())
        return;
    for (GBDebugWatchpoint& w : s_watchpoints) {
        if (!w.in_use)
            continue;
        const u8 now = bus_byte(w.addr);
        if (now == w.last)
            continue;
        gb_debug_server_send_fmt("{\"event\":\"watchpoint\",\"addr\":\"0x%04X\",\"old\":\"0x%02X\",\"new\":\"0x%02X\","
                                 "\"frame\":%llu}",
                                 w.addr, w.last, now, (unsigned long long)s_frame_count);
        // Storing the new value makes each change report once.
        w.last = now;
    }
}

DEBUG_HANDLER(watch)
{
    u16 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    // Takes the first free slot without looking for duplicates: an address watched twice fills two
    // slots and reports twice, and needs two unwatch commands.
    for (int slot = 0; slot < kWatchpoints; slot++) {
        GBDebugWatchpoint& w = s_watchpoints[slot];
        if (w.in_use)
            continue;
        w.addr = addr;
        // Starting from the current byte keeps the first check from reporting a change that never
        // happened.
        w.last = bus_byte(addr);
        w.in_use = 1;
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"slot\":%d,\"addr\":\"0x%04X\"}", id, slot, addr);
        return;
    }
    send_error(id, "all watchpoint slots full (max 8)");
}

DEBUG_HANDLER(unwatch)
{
    u16 addr;
    if (!get_hex_addr(line, &addr)) {
        send_error(id, "missing addr");
        return;
    }
    // The in_use test matters because a cleared slot still holds an address, 0 after a reset.
    for (GBDebugWatchpoint& w : s_watchpoints)
        if (w.in_use && w.addr == addr) {
            w.in_use = 0;
            send_ok(id);
            return;
        }
    send_error(id, "watchpoint not found");
}

DEBUG_HANDLER(set_input)
{
    const int mask = buttons_of(id, line);
    if (mask < 0)
        return;
    // A mask of 0 is stored as an override too and holds every button up; clear_input is what ends
    // it.
    s_input_override = mask;
    s_input_frames = 0;
    reply_input(id, "set_input");
}

DEBUG_HANDLER(press)
{
    const int mask = buttons_of(id, line);
    if (mask < 0)
        return;
    int frames = json_get_int(line, "frames", 1);
    s_input_override = mask;
    // Zero or negative counts become 1, since a stored 0 would mean no limit.
    s_input_frames = frames < 1 ? 1 : frames;
    reply_input(id, "press");
}

DEBUG_HANDLER(hold)
{
    const int mask = buttons_of(id, line);
    if (mask < 0)
        return;
    // Adds to the buttons already forced: A (0x10) with R gives 0x11. The -1 of no override has
    // every bit set, so it must count as 0 here. A running press becomes a lasting hold.
    s_input_override = mask | (s_input_override > 0 ? s_input_override : 0);
    s_input_frames = 0;
    reply_input(id, "hold");
}

DEBUG_HANDLER(release)
{
    const int mask = buttons_of(id, line);
    if (mask < 0)
        return;
    // Clearing bits in -1 would leave another negative number, so nothing is done without an
    // override. When the last button goes, the override ends instead of staying at 0.
    if (s_input_override >= 0) {
        s_input_override &= ~mask;
        if (s_input_override == 0)
            s_input_override = -1;
    }
    s_input_frames = 0;
    reply_input(id, "release");
}

DEBUG_HANDLER(clear_input)
{
    (void)line;
    debug_release_override();
    reply_input(id, "clear_input");
}

DEBUG_HANDLER(set_keyinput)
{
    const int value = json_get_int(line, "value", -1);
    if (value < 0 || value > 1023) {
        send_error(id, "missing/invalid value");
        return;
    }
    // In the value a 0 bit means pressed, and its two groups of four are the other way round from
    // the mask. 1022 inverts to 0x01 and swaps to 0x10, the A button; 1023 gives 0, an override
    // with nothing pressed. The top two of the ten bits are accepted but dropped by the cast.
    const u8 pressed = (u8)~value;
    s_input_override = (u8)((pressed << 4) | (pressed >> 4));
    s_input_frames = 0;
    send_ok(id);
}

DEBUG_HANDLER(sdl_event) { sdl_event_common(id, line, "key"); }
DEBUG_HANDLER(key_event) { sdl_event_common(id, line, "key"); }
DEBUG_HANDLER(mouse_event) { sdl_event_common(id, line, "mouse"); }
