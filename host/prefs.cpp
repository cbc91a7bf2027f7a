/*
 * Loads, applies and saves the host's settings as key=value lines. Loading resets part of the
 * shared state, then trims each line and applies it under the rule of its key; keys without a rule
 * go to the per-game parser and then to the binding parser. After the last line come the separate
 * key-binding file and the removal of conflicting bindings, which may rewrite the binding lines on
 * disk. Saving builds the whole text anew from the globals, so comments and unknown keys of the
 * old file do not survive it.
 */
#include "host/prefs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/audio_out.h"
#include "host/data_files.h"
#include "host/gb_ws.h"
#include "host/host_paths.h"
#include "host/host_text.h"
#include "host/input.h"
#include "host/platform_state.h"
#include "runtime/gb_atomic_file.h"

namespace {

// The count given to compare is cut to the length of s, so a string shorter than the prefix is
// simply unequal and nothing is read past its end.
bool starts_with(const std::string& s, const char* prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

// "keyboard.<action>.<slot>" or "controller.<action>.<slot>", the slot 0 or 1.
bool parse_binding_key(const std::string& key, bool* keyboard, int* action, int* slot)
{
    size_t prefix;
    if (starts_with(key, "keyboard.")) {
        *keyboard = true;
        prefix = strlen("keyboard.");
    } else if (starts_with(key, "controller.")) {
        *keyboard = false;
        prefix = strlen("controller.");
    } else {
        return false;
    }
    // The last dot splits off the slot. In "keyboard.a.0" the prefix ends at 9 and the last dot is
    // at 10, giving action "a" and slot 0. In "keyboard.0" the only dot is at 8, inside the
    // prefix, so the key is refused.
    size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot < prefix)
        return false;
    const std::string slot_text = key.substr(dot + 1);
    if (slot_text != "0" && slot_text != "1")
        return false;
    *slot = slot_text[0] - '0';
    return parse_input_action_name(key.substr(prefix, dot - prefix).c_str(), action);
}

// BINDING_IGNORE leaves a slot as it was. BINDING_SET also covers clearing, where the binding to
// store is GB_BINDING_NONE.
enum BindingParse { BINDING_IGNORE, BINDING_SET };

// Writes to out only when the result is BINDING_SET, so a caller must check the result before
// using the binding.
BindingParse parse_binding_value(const std::string& value, bool keyboard, GBInputBinding* out)
{
    if (value == "none") {
        *out = {GB_BINDING_NONE, 0};
        return BINDING_SET;
    }
    if (keyboard) {
        if (!starts_with(value, "key:"))
            return BINDING_IGNORE;
        // Text without digits parses as 0, so "key:" and "key:abc" fail the lower bound. The
        // key-binding file's scancodes are held to the same range, 1 to 511.
        long long code = prefs_parse_int(value.substr(4));
        if (code < 1 || code > 511)
            return BINDING_IGNORE;
        *out = {GB_BINDING_KEY, (u16)code};
        return BINDING_SET;
    }
    if (starts_with(value, "button:")) {
        long long code = prefs_parse_int(value.substr(7));
        if (code < 0 || code > 20)
            return BINDING_IGNORE;
        *out = {GB_BINDING_BUTTON, (u16)code};
        return BINDING_SET;
    }
    if (!starts_with(value, "axis:"))
        return BINDING_IGNORE;
    const std::string rest = value.substr(5);
    // Without a second colon, substr(0, npos) takes the whole rest, so the number is checked
    // before the missing direction matters: "axis:2" clears the slot, while "axis:9" leaves it
    // alone.
    const size_t colon = rest.find(':');
    long long code = prefs_parse_int(rest.substr(0, colon));
    if (code < 0 || code > 5)
        return BINDING_IGNORE;
    if (colon == std::string::npos) {
        *out = {GB_BINDING_NONE, 0}; // an axis without its direction clears the slot
        return BINDING_SET;
    }
    const bool positive = rest.substr(colon + 1) == "+";
    *out = {(u32)(positive ? GB_BINDING_AXIS_POSITIVE : GB_BINDING_AXIS_NEGATIVE), (u16)code};
    return BINDING_SET;
}

// The result tells whether the key belongs to the bindings, not whether one was stored: a key with
// either prefix gives true even when its action, slot or value is refused.
bool apply_binding_line(const std::string& key, const std::string& value)
{
    bool keyboard = false;
    int action = 0, slot = 0;
    if (!parse_binding_key(key, &keyboard, &action, &slot))
        return starts_with(key, "keyboard.") || starts_with(key, "controller.");
    GBInputBinding b;
    if (parse_binding_value(value, keyboard, &b) == BINDING_SET)
        (keyboard ? g_keyboard_bindings : g_controller_bindings)[action][slot] = b;
    return true;
}

// Splits at the first dot after "game.", so the identifier ends there and the rest may hold more
// dots: "game.abc.x.y" stores key "x.y" under "abc". A later line with the same key replaces the
// value.
bool apply_per_game_line(const std::string& key, const std::string& value)
{
    if (!starts_with(key, "game."))
        return false;
    const size_t dot = key.find('.', 5);
    // An empty identifier as in "game..x", or an empty key as in "game.abc.", is dropped but still
    // reported as handled, so it goes no further.
    if (dot == std::string::npos || dot == 5 || dot + 1 >= key.size())
        return true;
    g_per_game_prefs[key.substr(5, dot - 5)][key.substr(dot + 1)] = value;
    return true;
}

// Derives the size from the guest's 160 by 144 picture: scale 3 gives 480 by 432. Only the globals
// change here; a window that is already open is not resized.
void set_window_scale(int scale)
{
    g_scale = scale;
    g_windowed_width = scale * 160;
    g_windowed_height = scale * 144;
    g_game_viewport[0] = 0;
    g_game_viewport[1] = 0;
    g_game_viewport[2] = g_windowed_width;
    g_game_viewport[3] = g_windowed_height;
}

// A range rule: the value applies only when it lies within [lo, hi].
bool in_range(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// Rewrites the binding lines of the file as it was read, keeping every other line byte for byte.
void rewrite_binding_lines(const std::string& path, const std::string& text)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const bool has_newline = end != std::string::npos;
        std::string line = text.substr(pos, (has_newline ? end : text.size()) - pos);
        pos = has_newline ? end + 1 : text.size();
        // The carriage return is set aside so that it does not count as part of the line, then put
        // back, which keeps the line endings of the file.
        const bool has_cr = !line.empty() && line.back() == '\r';
        if (has_cr)
            line.pop_back();
        const size_t eq = line.find('=');
        bool keyboard = false;
        int action = 0, slot = 0;
        // A line with a valid binding key gets the slot's present binding whatever value it held,
        // so cleared conflicts reach the file. If a key occurs twice, both lines end up with the
        // same value.
        if (eq != std::string::npos && parse_binding_key(line.substr(0, eq), &keyboard, &action, &slot)) {
            char value[64];
            binding_to_config_value((keyboard ? g_keyboard_bindings : g_controller_bindings)[action][slot], value);
            line = line.substr(0, eq) + "=" + value;
        }
        out += line;
        if (has_cr)
            out += '\r';
        if (has_newline)
            out += '\n';
    }
    gb_write_file_atomic(path.c_str(), out.data(), out.size());
}

// A key-binding file line moved away from its default drives the first keyboard slot of its
// button, unless the preferences file set that slot itself: the menu's bindings win.
void apply_key_binding_file(const bool own_first_slot[GB_ACTION_COUNT])
{
    // The key-binding file reaches only these nine actions; "turbo" is its name for fast forward.
    static const struct {
        const char* key;
        int action;
    } kKeys[] = {
        {"a", GB_ACTION_A},         {"b", GB_ACTION_B},       {"select", GB_ACTION_SELECT},
        {"start", GB_ACTION_START}, {"up", GB_ACTION_UP},     {"down", GB_ACTION_DOWN},
        {"left", GB_ACTION_LEFT},   {"right", GB_ACTION_RIGHT}, {"turbo", GB_ACTION_FAST_FORWARD},
    };
    for (const auto& k : kKeys) {
        const int scancode = keybinds_scancode(k.key);
        // A scancode equal to its default does not count as a choice, so it leaves the slot to the
        // preferences' own default. One outside 1 to 511 is ignored.
        const bool moved = scancode >= 1 && scancode <= 511 && scancode != keybinds_default_scancode(k.key);
        if (!moved || own_first_slot[k.action])
            continue;
        g_keyboard_bindings[k.action][0] = GBInputBinding{GB_BINDING_KEY, (u16)scancode};
    }
}

// A keyboard line for slot 0 with a value that sets the slot.
bool is_own_first_keyboard_slot(const std::string& key, const std::string& value, int* action)
{
    bool keyboard = false;
    int slot = 0;
    GBInputBinding b;
    // A refused value does not claim the slot, so the key-binding file may still fill it. The
    // value "none" does claim it, so that file cannot refill a slot the user emptied.
    return parse_binding_key(key, &keyboard, action, &slot) && keyboard && slot == 0 &&
           parse_binding_value(value, true, &b) == BINDING_SET;
}

} // namespace

// Only the exact text "0" is false; an empty value counts as true.
bool prefs_parse_bool(const std::string& value) { return value != "0"; }

// Skips blanks, takes one optional sign and reads digits up to the first other character: " 42ms"
// gives 42, "-7" gives -7 and "abc" gives 0. Bad text cannot be told from 0, so callers rely on
// their range checks.
long long prefs_parse_int(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        i++;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long v = 0;
    // Once v reaches 10^12, further digits are consumed but no longer added, so v stays below
    // 10^13 and cannot overflow. That is still far above the upper limits used in this file, so a
    // huge number is refused or clamped instead of wrapping.
    for (; i < value.size() && isdigit((unsigned char)value[i]); i++)
        if (v < 1000000000000LL)
            v = v * 10 + (value[i] - '0');
    return negative ? -v : v;
}

std::string runtime_preferences_path(void)
{
    const char* dir = gb_host_state_dir();
    if (!dir || !*dir)
        return "runtime_prefs.ini";
    // The normalisation works on the text of the path alone; it does not touch the disk or resolve
    // links.
    return (std::filesystem::path(dir) / "runtime_prefs.ini").lexically_normal().string();
}

// "sgb.enabled" is accepted as a second name for "sgb.colors"; saving writes only the latter. A
// key that no rule or parser accepts is dropped without a message.
void apply_runtime_preference(const std::string& key, const std::string& value)
{
    if (key.empty())
        return;
    // Parsed up front for text values too, where n goes unused. A number out of range mostly
    // leaves the setting alone, but two keys clamp: volume 250 becomes 200, and full-screen mode 7
    // becomes 2 and -1 becomes 0.
    const long long n = prefs_parse_int(value);
    if (key == "audio.enabled") g_audio_output_enabled = prefs_parse_bool(value);
    else if (key == "audio.muted") g_audio_muted = prefs_parse_bool(value);
    else if (key == "audio.latency_ms") { if (n > 0 && n <= 2147483647LL) g_audio_latency_ms = (int)n; }
    else if (key == "audio.volume_percent") { if (n >= 0) g_audio_volume_percent = (int)(n > 200 ? 200 : n); }
    else if (key == "audio.device_name") g_audio_target_device_name = value;
    else if (key == "window.scale") { if (in_range(n, 1, 8)) set_window_scale((int)n); }
    else if (key == "video.fullscreen") g_fullscreen_mode = n < 0 ? 0 : n > 2 ? 2 : (int)n;
    else if (key == "video.linear_filter") g_render_filter_mode = prefs_parse_bool(value) ? 1 : 0;
    else if (key == "video.palette") { if (in_range(n, 0, 4)) g_palette_idx = (int)n; }
    else if (key == "video.widescreen") {
        g_video_widescreen = prefs_parse_bool(value);
        // The request is passed on for both states, so switching the setting off reaches gb_ws as
        // well.
        gb_ws_set_cli_request(g_video_widescreen ? 256 : 0);
    }
    else if (key == "ui.theme") { if (in_range(n, 0, 2)) g_ui_theme = (int)n; }
    else if (key == "savestate.slot") { if (in_range(n, 0, 9)) g_savestate_slot = (int)n; }
    else if (key == "border.enabled") g_border_enabled = prefs_parse_bool(value);
    else if (key == "sgb.colors" || key == "sgb.enabled") g_sgb_colors = prefs_parse_bool(value);
    else if (key == "sgb.cart_border") g_sgb_cart_border = prefs_parse_bool(value);
    else if (key == "diag.show_fps") g_show_fps = prefs_parse_bool(value);
    else if (key == "shader.active") g_shader_active = value;
    else if (key == "lan.enabled") g_lan_enabled = prefs_parse_bool(value);
    else if (key == "lan.uuid") g_lan_uuid = value;
    else if (key == "lan.nickname") g_lan_nickname = value;
    else if (key == "link.port") { if (in_range(n, 1, 65535)) g_link_port = (int)n; }
    else if (key == "relay.url") g_relay_url = value.substr(0, 255);
    else if (key == "relay.code") g_relay_code = value.substr(0, 32);
    else if (key == "border.file") g_border_file = value;
    else if (!apply_per_game_line(key, value))
        apply_binding_line(key, value);
}

void load_runtime_preferences(void)
{
    // Only the settings assigned here go back to defaults. Others, such as the window scale and
    // the palette, keep their present value when the file has no line for them.
    g_audio_output_enabled = true;
    g_audio_muted = false;
    g_audio_latency_ms = 80;
    g_audio_volume_percent = 100;
    g_audio_target_device_name.clear();
    // Has to come before the lines are applied: each binding line overwrites one slot, and a slot
    // without a line keeps the default set here.
    set_default_input_bindings();
    g_savestate_slot = 0;
    g_savestate_status[0] = 0;
    g_max_speed_mode = false;
    // Lines only add or replace entries, so without this a setting that is gone from the file
    // would survive a reload.
    g_per_game_prefs.clear();

    const std::string path = runtime_preferences_path();
    bool own_first_slot[GB_ACTION_COUNT] = {};
    // Read once, through the settings reader: a FIFO, a device or a link there is refused with
    // one line and the defaults stay.
    std::string text;
    const bool read = !path.empty() && host_read_settings_file("[SDL]", path.c_str(), &text) == GB_FILE_READ_OK;
    // The stream reads directly from text's buffer, so text must stay unchanged until fclose. The
    // rewrite further down needs it intact as well.
    if (FILE* f = read && !text.empty() ? fmemopen(text.data(), text.size(), "r") : nullptr) {
        // Pieces of at most 255 bytes: a longer line is read as several lines.
        char piece[256];
        while (fgets(piece, sizeof piece, f)) {
            const std::string line = host_trim(piece);
            if (line.empty() || line[0] == '#')
                continue;
            // Only the first '=' splits the line, so a value may contain more of them.
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = host_trim(line.substr(0, eq)), value = host_trim(line.substr(eq + 1));
            int action = 0;
            // Noted while reading, because afterwards a slot's content no longer tells whether it
            // came from the file or from the defaults.
            if (is_own_first_keyboard_slot(key, value, &action))
                own_first_slot[action] = true;
            apply_runtime_preference(key, value);
        }
        fclose(f);
    }
    // Runs after the last line, when the claimed slots are known, and before the conflict check,
    // so that the keys it adds are checked too.
    apply_key_binding_file(own_first_slot);
    int cleared = sanitise_binding_conflicts(g_keyboard_bindings, g_default_keyboard_bindings, "key");
    cleared += sanitise_binding_conflicts(g_controller_bindings, g_default_controller_bindings, "controller input");
    // The rewrite works on the text as read. When the file could not be read there is nothing to
    // rewrite, and the repair lasts in memory only.
    if (cleared > 0) {
        clear_input_pressed_state();
        if (read)
            rewrite_binding_lines(path, text);
    }
    update_effective_joypad_state();
}

void save_runtime_preferences(void)
{
    const std::string path = runtime_preferences_path();
    if (path.empty())
        return;
    std::string out;
    // Formatted lines are cut at 1023 characters, so values of free length go through add_text,
    // which has no such limit.
    char line[1024];
    auto add = [&](const char* fmt, auto... args) {
        snprintf(line, sizeof line, fmt, args...);
        out += line;
    };
    auto add_text = [&](const char* key, const std::string& value) {
        out += key;
        out += "=";
        out += value;
        out += "\n";
    };
    add("audio.enabled=%d\n", g_audio_output_enabled ? 1 : 0);
    add("audio.muted=%d\n", g_audio_muted.load() ? 1 : 0);
    add("audio.latency_ms=%u\n", (unsigned)g_audio_latency_ms);
    add("audio.volume_percent=%u\n", (unsigned)g_audio_volume_percent.load());
    add_text("audio.device_name", g_audio_target_device_name);
    add("window.scale=%d\n", g_scale);
    add("video.fullscreen=%d\n", g_fullscreen_mode);
    add("video.linear_filter=%d\n", g_render_filter_mode ? 1 : 0);
    add("video.palette=%d\n", g_palette_idx);
    add("video.widescreen=%d\n", g_video_widescreen ? 1 : 0);
    add("ui.theme=%d\n", g_ui_theme);
    add("savestate.slot=%d\n", g_savestate_slot);
    add("border.enabled=%d\n", g_border_enabled ? 1 : 0);
    add("sgb.colors=%d\n", g_sgb_colors ? 1 : 0);
    add("sgb.cart_border=%d\n", g_sgb_cart_border ? 1 : 0);
    add("diag.show_fps=%d\n", g_show_fps ? 1 : 0);
    // An empty shader name, LAN identifier or nickname gets no line, so loading keeps the value
    // already held. The device name and the relay texts are written even when empty.
    if (!g_shader_active.empty())
        add_text("shader.active", g_shader_active);
    add("lan.enabled=%d\n", g_lan_enabled ? 1 : 0);
    if (!g_lan_uuid.empty())
        add_text("lan.uuid", g_lan_uuid);
    if (!g_lan_nickname.empty())
        add_text("lan.nickname", g_lan_nickname);
    add("link.port=%d\n", g_link_port);
    add_text("relay.url", g_relay_url);
    add_text("relay.code", g_relay_code);
    // The chosen border gets a line only while borders are on and its name is among
    // g_border_files. Otherwise the line is left out, but g_border_file itself stays as it is.
    bool border_listed = false;
    for (const std::string& name : g_border_files)
        border_listed = border_listed || name == g_border_file;
    if (g_border_enabled && !g_border_file.empty() && border_listed)
        add_text("border.file", g_border_file);
    for (const auto& game : g_per_game_prefs)
        for (const auto& entry : game.second)
            add_text(("game." + game.first + "." + entry.first).c_str(), entry.second);
    for (int device = 0; device < 2; device++) {
        const char* prefix = device == 0 ? "keyboard" : "controller";
        // Points at rows of two slots, so both devices share one loop. Unbound slots are written
        // too, because a missing line would bring the default back at the next load.
        GBInputBinding (*table)[2] = device == 0 ? g_keyboard_bindings : g_controller_bindings;
        for (int action = 0; action < GB_ACTION_COUNT; action++) {
            for (int slot = 0; slot < 2; slot++) {
                char value[64];
                binding_to_config_value(table[action][slot], value);
                add("%s.%s.%d=%s\n", prefix, input_action_config_name(action), slot, value);
            }
        }
    }
    if (!gb_write_file_atomic(path.c_str(), out.data(), out.size()))
        fprintf(stderr, "[SDL] Failed to save runtime prefs to %s\n", path.c_str());
}

// False means an unknown key or an empty value, and the buffer is then untouched. A longer value
// is cut to size - 1 characters and still gives true.
bool prefs_lan_get(const char* key, char* buffer, size_t size)
{
    if (!key || !buffer || !size)
        return false;
    const std::string* value = nullptr;
    if (strcmp(key, "lan.uuid") == 0)
        value = &g_lan_uuid;
    else if (strcmp(key, "lan.nickname") == 0)
        value = &g_lan_nickname;
    if (!value || value->empty())
        return false;
    snprintf(buffer, size, "%s", value->c_str());
    return true;
}

// Each call writes the complete preferences file, also when the key is not one of the two.
void prefs_lan_set(const char* key, const char* value)
{
    if (key && value) {
        if (strcmp(key, "lan.uuid") == 0)
            g_lan_uuid = value;
        else if (strcmp(key, "lan.nickname") == 0)
            g_lan_nickname = value;
    }
    save_runtime_preferences();
}
