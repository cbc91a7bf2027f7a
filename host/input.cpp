/*
 * Maps keys, controller buttons and axes to actions and folds the pressed ones into the active-low
 * joypad masks. Each action has two slots per device with pressed flags for each slot;
 * input_action_is_pressed joins the flags and update_effective_joypad_state builds the masks, so
 * it has to run after a flag changes. Axis flags come from the stored axis values through
 * update_controller_axis_binding_state, which has to run before it. Rebinding goes from
 * begin_binding_capture through commit_binding_capture to assign_binding_slot, which takes the
 * input away from other slots of that device. One controller is held open at a time.
 */
#include "host/input.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/platform_state.h"
#include "host/prefs.h"

GBInputBinding g_keyboard_bindings[GB_ACTION_COUNT][2];
GBInputBinding g_controller_bindings[GB_ACTION_COUNT][2];
GBInputBinding g_default_keyboard_bindings[GB_ACTION_COUNT][2];
GBInputBinding g_default_controller_bindings[GB_ACTION_COUNT][2];
// The flags are per slot, so with two keys bound to one action, letting go of one keeps the action
// pressed while the other is held. Buttons and axes have separate arrays because the axis flags
// are rebuilt as a whole.
bool g_keyboard_binding_pressed[GB_ACTION_COUNT][2];
bool g_controller_button_binding_pressed[GB_ACTION_COUNT][2];
bool g_controller_axis_binding_pressed[GB_ACTION_COUNT][2];
i16 g_controller_axis_values[6];
SDL_GameController* g_controller = nullptr;
int g_controller_type = 0;
int g_controller_label_profile = 0;
std::string g_controller_name;
bool g_binding_capture_active = false;
int g_binding_capture_device = GB_CAPTURE_NONE;
int g_binding_capture_action = 0;
int g_binding_capture_slot = 0;
// A 0 bit means pressed, so 0xFF is nothing held. The script masks are kept apart from the manual
// ones because the manual ones are rebuilt from scratch at every update.
u8 g_manual_joypad_dpad = 0xFF, g_manual_joypad_buttons = 0xFF;
u8 g_script_joypad_dpad = 0xFF, g_script_joypad_buttons = 0xFF;

const char* const g_input_action_names[GB_ACTION_COUNT] = {
    "Right", "Left", "Up", "Down", "Game Boy A", "Game Boy B", "Select", "Start",
    "Fast Forward (Hold)", "Toggle Max Speed", "Save State", "Load State", "Previous State Slot",
    "Next State Slot", "Toggle Overlay", "Toggle Mute", "Toggle Menu", "Rewind (Hold)",
};

// Indexed by GBInputAction, so the order has to follow the enum. input_action_config_name and
// parse_input_action_name both use this table, which makes a name given by one readable by the
// other.
static const char* const kConfigNames[GB_ACTION_COUNT] = {
    "right", "left", "up", "down", "a", "b", "select", "start", "fast_forward", "toggle_max_speed",
    "save_state", "load_state", "previous_state_slot", "next_state_slot", "toggle_overlay",
    "toggle_mute", "toggle_menu", "rewind",
};

namespace {

constexpr GBInputBinding kNone = {GB_BINDING_NONE, 0};
constexpr GBInputBinding key(SDL_Scancode sc) { return {GB_BINDING_KEY, (u16)sc}; }
constexpr GBInputBinding button(SDL_GameControllerButton b) { return {GB_BINDING_BUTTON, (u16)b}; }
constexpr GBInputBinding axis_pos(SDL_GameControllerAxis a) { return {GB_BINDING_AXIS_POSITIVE, (u16)a}; }
constexpr GBInputBinding axis_neg(SDL_GameControllerAxis a) { return {GB_BINDING_AXIS_NEGATIVE, (u16)a}; }

const GBInputBinding kDefaultKeyboard[GB_ACTION_COUNT][2] = {
    {key(SDL_SCANCODE_RIGHT), key(SDL_SCANCODE_D)},
    {key(SDL_SCANCODE_LEFT), key(SDL_SCANCODE_A)},
    {key(SDL_SCANCODE_UP), key(SDL_SCANCODE_W)},
    {key(SDL_SCANCODE_DOWN), key(SDL_SCANCODE_S)},
    {key(SDL_SCANCODE_Z), key(SDL_SCANCODE_J)},
    {key(SDL_SCANCODE_X), key(SDL_SCANCODE_K)},
    {key(SDL_SCANCODE_BACKSPACE), key(SDL_SCANCODE_RSHIFT)},
    {key(SDL_SCANCODE_RETURN), kNone},
    {key(SDL_SCANCODE_TAB), kNone},
    {key(SDL_SCANCODE_GRAVE), kNone},
    {key(SDL_SCANCODE_F5), kNone},
    {key(SDL_SCANCODE_F8), kNone},
    {key(SDL_SCANCODE_F6), kNone},
    {key(SDL_SCANCODE_F7), kNone},
    {key(SDL_SCANCODE_F1), kNone},
    {key(SDL_SCANCODE_M), kNone},
    {key(SDL_SCANCODE_F10), kNone},
    {key(SDL_SCANCODE_R), kNone},
};

// The Game Boy A sits on the controller's east button, the Game Boy B on its south button.
const GBInputBinding kDefaultController[GB_ACTION_COUNT][2] = {
    {button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), axis_pos(SDL_CONTROLLER_AXIS_LEFTX)},
    {button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), axis_neg(SDL_CONTROLLER_AXIS_LEFTX)},
    {button(SDL_CONTROLLER_BUTTON_DPAD_UP), axis_neg(SDL_CONTROLLER_AXIS_LEFTY)},
    {button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), axis_pos(SDL_CONTROLLER_AXIS_LEFTY)},
    {button(SDL_CONTROLLER_BUTTON_B), button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)},
    {button(SDL_CONTROLLER_BUTTON_A), button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},
    {button(SDL_CONTROLLER_BUTTON_BACK), kNone},
    {button(SDL_CONTROLLER_BUTTON_START), kNone},
    {axis_pos(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), kNone},
    {kNone, kNone},
    {button(SDL_CONTROLLER_BUTTON_X), kNone},
    {button(SDL_CONTROLLER_BUTTON_Y), kNone},
    {kNone, kNone},
    {kNone, kNone},
    {kNone, kNone},
    {kNone, kNone},
    {button(SDL_CONTROLLER_BUTTON_LEFTSTICK), button(SDL_CONTROLLER_BUTTON_RIGHTSTICK)},
    {axis_pos(SDL_CONTROLLER_AXIS_TRIGGERLEFT), kNone},
};

// The word has to be in lower case, since only the text is folded before the comparison. A null
// text matches nothing, so a missing controller name can be passed in.
bool contains_nocase(const char* text, const char* word)
{
    if (!text)
        return false;
    size_t n = strlen(word);
    for (const char* p = text; *p; p++) {
        size_t i = 0;
        while (i < n && p[i] && tolower((unsigned char)p[i]) == word[i])
            i++;
        if (i == n)
            return true;
    }
    return false;
}

bool slot_differs_from_default(GBInputBinding table[GB_ACTION_COUNT][2],
                               const GBInputBinding defaults[GB_ACTION_COUNT][2], int action, int slot)
{
    return !binding_equal(table[action][slot], defaults[action][slot]);
}

} // namespace

const char* input_action_config_name(int action)
{
    return action >= 0 && action < GB_ACTION_COUNT ? kConfigNames[action] : "unknown";
}

// The match is exact, case included. On failure action is left untouched; a null action only tests
// the name.
bool parse_input_action_name(const char* text, int* action)
{
    if (!text)
        return false;
    for (int i = 0; i < GB_ACTION_COUNT; i++) {
        if (strcmp(text, kConfigNames[i]) == 0) {
            if (action)
                *action = i;
            return true;
        }
    }
    return false;
}

bool binding_is_valid(GBInputBinding b)
{
    switch (b.kind) {
    // Scancode 0 is SDL's unknown key, and 511 is the last index below SDL_NUM_SCANCODES (512).
    case GB_BINDING_KEY: return b.code >= 1 && b.code <= 511;
    case GB_BINDING_BUTTON: return b.code <= 20;
    case GB_BINDING_AXIS_POSITIVE:
    case GB_BINDING_AXIS_NEGATIVE: return b.code <= 5;
    default: return false;
    }
}

bool binding_equal(GBInputBinding a, GBInputBinding b) { return a.kind == b.kind && a.code == b.code; }

// A binding of an unknown kind is written as "none". Key 29 gives "key:29", and the left stick
// pushed up, axis 1 negative, gives "axis:1:-".
void binding_to_config_value(GBInputBinding b, char out[64])
{
    switch (b.kind) {
    case GB_BINDING_KEY: snprintf(out, 64, "key:%d", b.code); break;
    case GB_BINDING_BUTTON: snprintf(out, 64, "button:%d", b.code); break;
    case GB_BINDING_AXIS_POSITIVE: snprintf(out, 64, "axis:%d:+", b.code); break;
    case GB_BINDING_AXIS_NEGATIVE: snprintf(out, 64, "axis:%d:-", b.code); break;
    default: snprintf(out, 64, "none"); break;
    }
}

std::string binding_display_label(GBInputBinding b)
{
    if (b.kind == GB_BINDING_KEY) {
        const char* name = SDL_GetScancodeName((SDL_Scancode)b.code);
        if (name && *name)
            return name;
        return "Scancode " + std::to_string(b.code);
    }
    if (b.kind == GB_BINDING_BUTTON) {
        // Profiles 1 (Xbox), 2 (PlayStation), 3 (Nintendo) and 0 (generic).
        static const char* const kFaces[7][4] = {
            {"South / Bottom", "A (Bottom)", "Cross (Bottom)", "B (Bottom)"},
            {"East / Right", "B (Right)", "Circle (Right)", "A (Right)"},
            {"West Face", "West Face", "West Face", "West Face"},
            {"North Face", "North Face", "North Face", "North Face"},
            {"Back / Select", "View / Back", "Create / Share", "-"},
            {"Guide / Home", "Xbox / Guide", "PS", "Home"},
            {"Start", "Menu / Start", "Options", "+"},
        };
        // Entries 2 and 3 belong to the shoulder buttons, which are named per profile below. They
        // are null and keep the index b.code - 7 in step, so code 11 lands on entry 4, "D-Pad Up".
        static const char* const kOthers[8] = {
            "Left Stick Click", "Right Stick Click", nullptr, nullptr,
            "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right",
        };
        int profile = g_controller_label_profile >= 0 && g_controller_label_profile <= 3 ? g_controller_label_profile : 0;
        if (b.code <= 6)
            return kFaces[b.code][profile];
        static const char* const kShoulders[2][4] = {{"Left Shoulder", "LB", "L1", "L"},
                                                      {"Right Shoulder", "RB", "R1", "R"}};
        if (b.code == 9 || b.code == 10)
            return kShoulders[b.code - 9][profile];
        if (b.code >= 7 && b.code <= 14 && kOthers[b.code - 7])
            return kOthers[b.code - 7];
        return "Controller Button";
    }
    if (b.kind == GB_BINDING_AXIS_POSITIVE) {
        static const char* const kPos[6] = {"Left Stick Right", "Left Stick Down", "Right Stick Right",
                                            "Right Stick Down", "Left Trigger", "Right Trigger"};
        return b.code <= 5 ? kPos[b.code] : "Axis +";
    }
    if (b.kind == GB_BINDING_AXIS_NEGATIVE) {
        static const char* const kNeg[6] = {"Left Stick Left", "Left Stick Up", "Right Stick Left",
                                            "Right Stick Up", "Left Trigger", "Right Trigger"};
        return b.code <= 5 ? kNeg[b.code] : "Axis -";
    }
    return "Unbound";
}

// The joypad masks are not rebuilt here, so a caller that wants held inputs released there too has
// to call update_effective_joypad_state afterwards.
void clear_input_pressed_state(void)
{
    memset(g_keyboard_binding_pressed, 0, sizeof g_keyboard_binding_pressed);
    memset(g_controller_button_binding_pressed, 0, sizeof g_controller_button_binding_pressed);
    memset(g_controller_axis_binding_pressed, 0, sizeof g_controller_axis_binding_pressed);
    memset(g_runtime_action_pressed, 0, sizeof g_runtime_action_pressed);
    memset(g_controller_axis_values, 0, sizeof g_controller_axis_values);
    g_fast_forward_active = false;
}

void set_default_input_bindings(void)
{
    memcpy(g_keyboard_bindings, kDefaultKeyboard, sizeof g_keyboard_bindings);
    memcpy(g_controller_bindings, kDefaultController, sizeof g_controller_bindings);
    memcpy(g_default_keyboard_bindings, kDefaultKeyboard, sizeof g_default_keyboard_bindings);
    memcpy(g_default_controller_bindings, kDefaultController, sizeof g_default_controller_bindings);
    clear_input_pressed_state();
}

// Leaves each valid binding on one slot of the table and returns how many slots it cleared. A slot
// that differs from its default beats one that doesn't: if Select slot 1 is set to Z, the default
// of Game Boy A slot 1, Select keeps Z and A's slot is emptied. When both or neither differ, the
// lower slot wins, then the lower action.
int sanitise_binding_conflicts(GBInputBinding table[GB_ACTION_COUNT][2],
                               const GBInputBinding defaults[GB_ACTION_COUNT][2], const char* device_label)
{
    int cleared = 0;
    for (int action = 0; action < GB_ACTION_COUNT; action++) {
        for (int slot = 0; slot < 2; slot++) {
            // A copy, because the clearing loop below may empty the very slot it came from and
            // still has to compare the others with its value.
            const GBInputBinding b = table[action][slot];
            if (!binding_is_valid(b))
                continue;
            int keep_action = action, keep_slot = slot;
            for (int a = 0; a < GB_ACTION_COUNT; a++) {
                for (int s = 0; s < 2; s++) {
                    if ((a == keep_action && s == keep_slot) || !binding_equal(table[a][s], b))
                        continue;
                    bool cand_differs = slot_differs_from_default(table, defaults, a, s);
                    bool keep_differs = slot_differs_from_default(table, defaults, keep_action, keep_slot);
                    bool take;
                    if (cand_differs != keep_differs)
                        take = cand_differs;
                    else
                        take = s < keep_slot || (s == keep_slot && a < keep_action);
                    if (take) {
                        keep_action = a;
                        keep_slot = s;
                    }
                }
            }
            const std::string label = binding_display_label(b);
            for (int a = 0; a < GB_ACTION_COUNT; a++) {
                for (int s = 0; s < 2; s++) {
                    if ((a == keep_action && s == keep_slot) || !binding_equal(table[a][s], b))
                        continue;
                    table[a][s] = kNone;
                    cleared++;
                    fprintf(stderr,
                            "[SDL] Input conflict in saved prefs: %s \"%s\" drove both %s slot %d and %s slot %d; "
                            "kept %s slot %d, dropped the other\n",
                            device_label, label.c_str(), g_input_action_names[keep_action], keep_slot + 1,
                            g_input_action_names[a], s + 1, g_input_action_names[keep_action], keep_slot + 1);
                }
            }
        }
    }
    return cleared;
}

// Stores the binding, then brings flags and masks up to date and saves the preferences. An
// out-of-range action or slot, or another device, is ignored. The newest assignment wins over any
// other slot of the same device, whatever the defaults say, unlike in sanitise_binding_conflicts.
void assign_binding_slot(int device, int action, int slot, GBInputBinding binding)
{
    if (action < 0 || action >= GB_ACTION_COUNT || slot < 0 || slot > 1)
        return;
    const bool keyboard = device == GB_CAPTURE_KEYBOARD;
    if (!keyboard && device != GB_CAPTURE_CONTROLLER)
        return;
    GBInputBinding (*table)[2] = keyboard ? g_keyboard_bindings : g_controller_bindings;
    const char* label = keyboard ? "key" : "controller input";
    // An unbound value skips the search, because many slots may be unbound at once. It is still
    // stored below, which is how a slot is cleared.
    if (binding_is_valid(binding)) {
        for (int a = 0; a < GB_ACTION_COUNT; a++) {
            for (int s = 0; s < 2; s++) {
                if ((a == action && s == slot) || !binding_equal(table[a][s], binding))
                    continue;
                table[a][s] = kNone;
                // The flag goes with the binding. Left set, it could keep the old action pressed
                // with no input left to release it.
                if (keyboard) {
                    g_keyboard_binding_pressed[a][s] = false;
                } else {
                    g_controller_button_binding_pressed[a][s] = false;
                    g_controller_axis_binding_pressed[a][s] = false;
                }
                fprintf(stderr, "[SDL] Input conflict: %s \"%s\" was also bound to %s slot %d; cleared it (it now drives %s only)\n",
                        label, binding_display_label(binding).c_str(), g_input_action_names[a], s + 1,
                        g_input_action_names[action]);
            }
        }
    }
    table[action][slot] = binding;
    if (keyboard) {
        g_keyboard_binding_pressed[action][slot] = false;
    } else {
        g_controller_button_binding_pressed[action][slot] = false;
        // Axis flags are worked out again rather than cleared, since g_controller_axis_values
        // still holds the stick's position: a stick already past the threshold counts as pressed
        // at once. This has to come before the masks are rebuilt.
        update_controller_axis_binding_state();
    }
    update_effective_joypad_state();
    save_runtime_preferences();
}

void begin_binding_capture(int device, int action, int slot)
{
    if ((device != GB_CAPTURE_KEYBOARD && device != GB_CAPTURE_CONTROLLER) || action < 0 ||
        action >= GB_ACTION_COUNT || slot < 0 || slot > 1)
        return;
    g_binding_capture_active = true;
    g_binding_capture_device = device;
    g_binding_capture_action = action;
    g_binding_capture_slot = slot;
}

void cancel_binding_capture(void)
{
    g_binding_capture_active = false;
    g_binding_capture_device = GB_CAPTURE_NONE;
    g_binding_capture_slot = 0;
}

void commit_binding_capture(GBInputBinding binding)
{
    // assign_binding_slot is given the captured device, action and slot, so the reset comes after
    // it. With no capture running, the binding is dropped.
    if (g_binding_capture_active)
        assign_binding_slot(g_binding_capture_device, g_binding_capture_action, g_binding_capture_slot, binding);
    cancel_binding_capture();
}

bool input_action_is_pressed(int action)
{
    if (action < 0 || action >= GB_ACTION_COUNT)
        return false;
    // Each action is one bit of the mobile mask, and those bits are ignored while g_mobile_menu is
    // set. The key and controller flags still count then.
    if (!g_mobile_menu.load() && (g_mobile_input.load() >> action) & 1u)
        return true;
    for (int s = 0; s < 2; s++)
        if (g_keyboard_binding_pressed[action][s] || g_controller_button_binding_pressed[action][s] ||
            g_controller_axis_binding_pressed[action][s])
            return true;
    return false;
}

// Each mask uses its low four bits in enum order: right, left, up, down, and A, B, Select, Start.
// Right and Select held clear bit 0 of one and bit 2 of the other, giving dpad 0xFE and buttons
// 0xFB. The upper four bits stay 1.
void update_effective_joypad_state(void)
{
    u8 dpad = 0xFF, buttons = 0xFF;
    for (int i = 0; i < 4; i++) {
        if (input_action_is_pressed(GB_ACTION_RIGHT + i))
            dpad &= (u8)~(1u << i);
        if (input_action_is_pressed(GB_ACTION_A + i))
            buttons &= (u8)~(1u << i);
    }
    g_manual_joypad_dpad = dpad;
    g_manual_joypad_buttons = buttons;
    // While the menu shows, the joypad reads as nothing pressed, script input included; the manual
    // masks still record what is held.
    if (g_show_menu) {
        g_joypad_dpad = 0xFF;
        g_joypad_buttons = 0xFF;
    } else {
        // With 0 as pressed, AND presses an input when either source does: 0xFE & 0xFD = 0xFC
        // holds both right and left.
        g_joypad_dpad = (u8)(g_script_joypad_dpad & g_manual_joypad_dpad);
        g_joypad_buttons = (u8)(g_script_joypad_buttons & g_manual_joypad_buttons);
    }
}

void update_controller_axis_binding_state(void)
{
    for (int a = 0; a < GB_ACTION_COUNT; a++) {
        for (int s = 0; s < 2; s++) {
            const GBInputBinding b = g_controller_bindings[a][s];
            bool pressed = false;
            if (b.kind == GB_BINDING_AXIS_POSITIVE || b.kind == GB_BINDING_AXIS_NEGATIVE) {
                int value = b.code <= 5 ? g_controller_axis_values[b.code] : 0;
                // One axis serves two directions: at -20000 the negative binding is pressed and
                // the positive one isn't, and from -15999 to 15999 neither is.
                pressed = b.kind == GB_BINDING_AXIS_POSITIVE ? value >= GB_AXIS_THRESHOLD : value <= -GB_AXIS_THRESHOLD;
            }
            g_controller_axis_binding_pressed[a][s] = pressed;
        }
    }
}

void request_joypad_interrupt(GBContext* ctx, u8 dpad_before, u8 dpad_after, u8 buttons_before,
                              u8 buttons_after)
{
    if (!ctx || !ctx->io)
        return;
    // Only a 1 that becomes 0 counts: 0xFF before and 0xFE after leaves 0x01, while a release,
    // 0xFE to 0xFF, leaves 0. The 0x0F keeps just the four input bits.
    const u8 new_dpad = (u8)(dpad_before & ~dpad_after & 0x0F);
    const u8 new_buttons = (u8)(buttons_before & ~buttons_after & 0x0F);
    const u8 joyp = ctx->io[IO_P1];
    // The select bits of P1 are active low too: a 0 in bit 4 selects the direction keys, a 0 in
    // bit 5 the buttons. A press in a group that isn't selected raises nothing.
    if ((new_dpad && !(joyp & 0x10)) || (new_buttons && !(joyp & 0x20))) {
        ctx->io[IO_IF] |= 0x10;
        ctx->halted = 0;
    }
}

// Controllers.

const char* controller_type_name(int type)
{
    static const char* const kNames[14] = {
        "Unknown", "Xbox 360", "Xbox One", "PlayStation 3", "PlayStation 4", "Nintendo Switch Pro",
        "Virtual", "PlayStation 5", "Luna", "Stadia", "NVIDIA Shield", "Joy-Con Left", "Joy-Con Right",
        "Joy-Con Pair",
    };
    return type >= 1 && type <= 13 ? kNames[type] : "Unknown";
}

// The lists are tried in order and the first hit decides, so a name that fits two lists gets the
// earlier profile. No hit, or a null name, gives 0, the generic labels.
static int profile_from_name(const char* name)
{
    static const char* const kXbox[] = {"xbox", "xinput", "stadia", "luna", "shield", "kishi", "odin", "retroid"};
    static const char* const kPlay[] = {"playstation", "dualshock", "dualsense", "ps3", "ps4", "ps5"};
    static const char* const kNintendo[] = {"switch", "joy-con", "joycon", "nintendo"};
    for (const char* w : kXbox)
        if (contains_nocase(name, w))
            return 1;
    for (const char* w : kPlay)
        if (contains_nocase(name, w))
            return 2;
    for (const char* w : kNintendo)
        if (contains_nocase(name, w))
            return 3;
    return 0;
}

void refresh_controller_profile(void)
{
    if (!g_controller) {
        g_controller_type = 0;
        g_controller_label_profile = 0;
        g_controller_name.clear();
        return;
    }
    g_controller_type = (int)SDL_GameControllerGetType(g_controller);
    const char* name = SDL_GameControllerName(g_controller);
    // The type SDL reports decides first; the name is searched only for types outside these cases,
    // such as 0 (unknown) and 6 (virtual).
    switch (g_controller_type) {
    case 1: case 2: case 8: case 9: case 10: g_controller_label_profile = 1; break;
    case 3: case 4: case 7: g_controller_label_profile = 2; break;
    case 5: case 11: case 12: case 13: g_controller_label_profile = 3; break;
    default: g_controller_label_profile = profile_from_name(name); break;
    }
    g_controller_name = name && *name ? name : "Controller";
    fprintf(stderr, "[SDL] Controller: %s [%s]\n", g_controller_name.c_str(), controller_type_name(g_controller_type));
}

// Closes the controller and releases everything it held. The masks are rebuilt last, after the
// flags are cleared; otherwise a button held at that moment would stay pressed in them.
void clear_controller_state(void)
{
    if (g_controller)
        SDL_GameControllerClose(g_controller);
    g_controller = nullptr;
    memset(g_controller_button_binding_pressed, 0, sizeof g_controller_button_binding_pressed);
    memset(g_controller_axis_binding_pressed, 0, sizeof g_controller_axis_binding_pressed);
    memset(g_controller_axis_values, 0, sizeof g_controller_axis_values);
    g_controller_type = 0;
    g_controller_label_profile = 0;
    g_controller_name.clear();
    update_effective_joypad_state();
}

// The new pad is opened and checked before the current one is given up, so a failure leaves the
// current controller in use. The index is SDL's device index, not an instance id.
bool open_controller_index(int index)
{
    if (index < 0 || index >= SDL_NumJoysticks() || !SDL_IsGameController(index))
        return false;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad)
        return false;
    const char* name = SDL_GameControllerName(pad);
    if (contains_nocase(name, "qwerty") || contains_nocase(name, "keyboard") || contains_nocase(name, "keypad")) {
        SDL_GameControllerClose(pad);
        return false;
    }
    // Has to run before g_controller is set, since it closes whatever g_controller holds and then
    // nulls it.
    clear_controller_state();
    g_controller = pad;
    refresh_controller_profile();
    return true;
}

void open_first_available_controller(void)
{
    if (g_controller)
        return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++)
        if (open_controller_index(i))
            return;
}

// SDL's instance id stays the same while the device is connected, whereas a device index can shift
// when another device goes. -1 stands for no controller.
int active_controller_instance_id(void)
{
    if (!g_controller)
        return -1;
    SDL_Joystick* joy = SDL_GameControllerGetJoystick(g_controller);
    return joy ? (int)SDL_JoystickInstanceID(joy) : -1;
}
