// The key-binding file: nine keys of the "[controls]" section, each an SDL key name. The table
// lives in memory only; the bindings that drive the game are those of the preferences file,
// which takes a key moved here for the first keyboard slot of its button as long as the
// preferences file holds no line of its own for that slot.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL2/SDL.h>

#include "host/data_files.h"
#include "host/host_paths.h"
#include "host/host_text.h"
#include "runtime/gb_atomic_file.h"

namespace {

struct KeyName {
    const char* name;
    int default_scancode;
};

const KeyName s_buttons[9] = {
    {"a", SDL_SCANCODE_Z},        {"b", SDL_SCANCODE_X},      {"select", SDL_SCANCODE_RSHIFT},
    {"start", SDL_SCANCODE_RETURN}, {"up", SDL_SCANCODE_UP},  {"down", SDL_SCANCODE_DOWN},
    {"left", SDL_SCANCODE_LEFT},  {"right", SDL_SCANCODE_RIGHT}, {"turbo", SDL_SCANCODE_TAB},
};

int s_binds[9];
char s_ini_path[512];

std::string lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// SDL's name first, then a few words people write for the common keys.
int scancode_from_value(const std::string& value)
{
    SDL_Scancode sc = SDL_GetScancodeFromName(value.c_str());
    if (sc != SDL_SCANCODE_UNKNOWN)
        return sc;
    static const KeyName kWords[] = {
        {"enter", 40}, {"return", 40}, {"tab", 43},       {"space", 44},      {"lshift", 225},
        {"rshift", 229}, {"backslash", 49}, {"escape", 41}, {"backspace", 42},
    };
    const std::string v = lower(value);
    for (const KeyName& w : kWords)
        if (v == w.name)
            return w.default_scancode;
    return 0;
}

const char* scancode_label(int sc)
{
    const char* name = sc > 0 ? SDL_GetScancodeName((SDL_Scancode)sc) : "";
    return name && *name ? name : "Unknown";
}

void apply_file(FILE* f)
{
    char line[256];
    bool in_controls = false;
    while (fgets(line, sizeof line, f)) {
        std::string text = host_trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';')
            continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            in_controls = text.substr(1, close == std::string::npos ? std::string::npos : close - 1) == "controls";
            continue;
        }
        size_t eq = text.find('=');
        if (!in_controls || eq == std::string::npos)
            continue;
        const std::string key = lower(host_trim(text.substr(0, eq)));
        const std::string value = host_trim(text.substr(eq + 1));
        for (int i = 0; i < 9; i++) {
            if (key != s_buttons[i].name)
                continue;
            int sc = scancode_from_value(value);
            if (sc)
                s_binds[i] = sc;
        }
    }
}

// One scancode drives one key: a key moved away from its default wins over one that kept it.
void drop_conflicts(void)
{
    for (int i = 0; i < 9; i++) {
        const int sc = s_binds[i];
        if (!sc)
            continue;
        int keeper = i;
        if (s_binds[i] == s_buttons[i].default_scancode) {
            for (int j = 0; j < 9; j++) {
                if (j != i && s_binds[j] == sc && s_binds[j] != s_buttons[j].default_scancode) {
                    keeper = j;
                    break;
                }
            }
        }
        for (int j = 0; j < 9; j++) {
            if (j == keeper || s_binds[j] != sc)
                continue;
            s_binds[j] = 0;
            printf("[Keybinds] Conflict: \"%s\" drove both %s and %s; kept %s, dropped %s\n", scancode_label(sc),
                   s_buttons[keeper].name, s_buttons[j].name, s_buttons[keeper].name, s_buttons[j].name);
        }
    }
}

// What the file's comment says about editing it. Files written before said only "Edit key names
// to customize.", which stopped being true once the preferences file held keyboard lines.
const char kOldPromise[] = "# Edit key names to customize. Uses SDL key names.\n";
const char kEditingRule[] =
    "# A key changed here sets the first keyboard binding of its button while runtime_prefs.ini\n"
    "# has no keyboard line for it; the settings menu writes those lines, and then they win.\n"
    "# Uses SDL key names.\n";

// Puts the true comment in place of the old one, keeping every other byte of the file as read.
void replace_old_promise(std::string text)
{
    const size_t at = text.find(kOldPromise);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n'))
        return;
    text.replace(at, sizeof kOldPromise - 1, kEditingRule);
    gb_write_file_atomic(s_ini_path, text.data(), text.size());
}

bool generate_file(void)
{
    std::string text =
        std::string("# Game Boy Keybinds\n") + kEditingRule +
        "# Common: Z, X, Tab, Return, Up, Down, Left, Right\n"
        "# A-Z letters, Space, Left Shift, Right Shift, Backspace\n\n"
        "[controls]\n";
    for (int i = 0; i < 9; i++) {
        text += s_buttons[i].name;
        text += " = ";
        text += scancode_label(s_binds[i]);
        text += "\n";
    }
    return gb_write_file_atomic(s_ini_path, text.data(), text.size());
}

} // namespace

int keybinds_init(const char* path)
{
    for (int i = 0; i < 9; i++)
        s_binds[i] = s_buttons[i].default_scancode;
    s_ini_path[0] = 0;
    std::string file;
    if (path) {
        char folder[1024];
        host_folder_part(path, folder, sizeof folder);
        file = std::string(folder) + "keybinds.ini";
    } else {
        char full[1200];
        file = gb_host_state_path("keybinds.ini", full, sizeof full);
    }
    if (file.size() > sizeof s_ini_path - 1)
        return -1;
    memcpy(s_ini_path, file.c_str(), file.size() + 1);
    // Read once, through the settings reader. A FIFO, a device, a folder or a link of that name
    // is refused with one line and counts as a file with nothing in it: the defaults hold, and
    // nothing is generated over what is there.
    std::string text;
    const GBFileRead read = host_read_settings_file("[Keybinds]", s_ini_path, &text);
    if (read == GB_FILE_READ_OK) {
        if (FILE* f = text.empty() ? nullptr : fmemopen(text.data(), text.size(), "r")) {
            apply_file(f);
            fclose(f);
        }
        printf("[Keybinds] Loaded %s\n", s_ini_path);
        replace_old_promise(text);
    }
    if (read != GB_FILE_READ_MISSING) {
        drop_conflicts();
        return read == GB_FILE_READ_OK ? 0 : -1;
    }
    if (!generate_file())
        return -1;
    printf("[Keybinds] Generated %s\n", s_ini_path);
    return 0;
}

int keybinds_scancode(const char* key)
{
    for (int i = 0; i < 9; i++)
        if (key && strcmp(key, s_buttons[i].name) == 0)
            return s_binds[i];
    return -1;
}

int keybinds_default_scancode(const char* key)
{
    for (int i = 0; i < 9; i++)
        if (key && strcmp(key, s_buttons[i].name) == 0)
            return s_buttons[i].default_scancode;
    return -1;
}

const char* keybinds_path(void) { return s_ini_path; }

void keybinds_forget(void)
{
    for (int& sc : s_binds)
        sc = 0;
    s_ini_path[0] = 0;
}
