// Input actions, their keyboard and controller bindings, the joypad masks they produce and the
// one open game controller.
#pragma once
#include <string>

#include <SDL2/SDL.h>

#include "runtime/gb_context.h"

// The order carries meaning. The first eight values are two groups of four whose position gives
// the joypad bit (GB_ACTION_SELECT - GB_ACTION_A = 2, so Select is bit 2), and each action indexes
// the binding, flag and name tables. A new action needs a row in the default and name tables,
// placed to match.
enum GBInputAction {
    GB_ACTION_RIGHT, GB_ACTION_LEFT, GB_ACTION_UP, GB_ACTION_DOWN,
    GB_ACTION_A, GB_ACTION_B, GB_ACTION_SELECT, GB_ACTION_START,
    GB_ACTION_FAST_FORWARD, GB_ACTION_TOGGLE_MAX_SPEED, GB_ACTION_SAVE_STATE, GB_ACTION_LOAD_STATE,
    GB_ACTION_PREVIOUS_STATE_SLOT, GB_ACTION_NEXT_STATE_SLOT, GB_ACTION_TOGGLE_OVERLAY,
    GB_ACTION_TOGGLE_MUTE, GB_ACTION_TOGGLE_MENU, GB_ACTION_REWIND,
    GB_ACTION_COUNT
};

// NONE has to stay 0: the binding tables start zeroed, which makes them unbound until
// set_default_input_bindings runs.
enum GBBindingKind {
    GB_BINDING_NONE = 0,
    GB_BINDING_KEY = 1,
    GB_BINDING_BUTTON = 2,
    GB_BINDING_AXIS_POSITIVE = 3,
    GB_BINDING_AXIS_NEGATIVE = 4,
};

// The code is read by kind: an SDL scancode, a controller button or an axis number. Two bindings
// are equal only when both fields match, so button 0 and axis 0 stay apart.
struct GBInputBinding {
    u32 kind;
    u16 code;
};

enum GBBindingCaptureDevice { GB_CAPTURE_NONE = 0, GB_CAPTURE_KEYBOARD = 1, GB_CAPTURE_CONTROLLER = 2 };

// Just under half of an axis's full travel of 32767; a smaller deflection counts as no input.
enum { GB_AXIS_THRESHOLD = 16000 };

extern GBInputBinding g_keyboard_bindings[GB_ACTION_COUNT][2];
extern GBInputBinding g_controller_bindings[GB_ACTION_COUNT][2];
extern GBInputBinding g_default_keyboard_bindings[GB_ACTION_COUNT][2];
extern GBInputBinding g_default_controller_bindings[GB_ACTION_COUNT][2];
extern bool g_keyboard_binding_pressed[GB_ACTION_COUNT][2];
extern bool g_controller_button_binding_pressed[GB_ACTION_COUNT][2];
extern bool g_controller_axis_binding_pressed[GB_ACTION_COUNT][2];
// Positions indexed by SDL axis number, 0-5. After a change, call
// update_controller_axis_binding_state and then update_effective_joypad_state.
extern i16 g_controller_axis_values[6];
extern SDL_GameController* g_controller;
extern int g_controller_type;
extern int g_controller_label_profile; // 0 generic, 1 Xbox, 2 PlayStation, 3 Nintendo
extern std::string g_controller_name;
// The three fields below matter only while this is true; cancel_binding_capture resets the device
// and slot but leaves the action as it was.
extern bool g_binding_capture_active;
extern int g_binding_capture_device;
extern int g_binding_capture_action;
extern int g_binding_capture_slot;
extern u8 g_manual_joypad_dpad, g_manual_joypad_buttons;
extern u8 g_script_joypad_dpad, g_script_joypad_buttons;
extern const char* const g_input_action_names[GB_ACTION_COUNT];

void set_default_input_bindings(void);
const char* input_action_config_name(int action);
bool parse_input_action_name(const char* text, int* action);
bool binding_is_valid(GBInputBinding b);
bool binding_equal(GBInputBinding a, GBInputBinding b);
void binding_to_config_value(GBInputBinding b, char out[64]);
std::string binding_display_label(GBInputBinding b);
// The defaults have to belong to the same device as the table, as they decide which slot of a
// clash is kept.
int sanitise_binding_conflicts(GBInputBinding table[GB_ACTION_COUNT][2],
                               const GBInputBinding defaults[GB_ACTION_COUNT][2], const char* device_label);
void assign_binding_slot(int device, int action, int slot, GBInputBinding binding);
void begin_binding_capture(int device, int action, int slot);
void commit_binding_capture(GBInputBinding binding);
void cancel_binding_capture(void);
bool input_action_is_pressed(int action);
void update_effective_joypad_state(void);
void update_controller_axis_binding_state(void);
// Clears every slot's pressed state, the runtime-action edges, the axis values and fast-forward.
void clear_input_pressed_state(void);

bool open_controller_index(int index);
void open_first_available_controller(void);
void clear_controller_state(void);
void refresh_controller_profile(void);
int active_controller_instance_id(void);
const char* controller_type_name(int type);

// The joypad interrupt for newly pressed inputs: a bit that goes from 1 (released) to 0
// (pressed) in a group that JOYP selects raises IF bit 4 and wakes a halted CPU.
void request_joypad_interrupt(GBContext* ctx, u8 dpad_before, u8 dpad_after, u8 buttons_before,
                              u8 buttons_after);
