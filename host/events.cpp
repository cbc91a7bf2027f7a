// The event pump that the frame loop calls after every run slice: link cable, cheats and the
// debug server, the SDL queue, runtime actions, the joypad masks and their interrupt, input
// recording and the game's per-frame hook.
#include <cstdio>
#include <cstring>

#include "host/audio_out.h"
#include "host/automation.h"
#include "host/gb_platform.h"
#include "host/host_internal.h"
#include "host/input.h"
#include "host/platform_hooks.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "host/savefiles.h"
#include "runtime/devices/link_cable.h"
#include "runtime/gb_cheats.h"
#include "runtime/gb_rewind.h"

// Turns SDL events, mobile input, scripts and debug overrides into joypad masks, runtime actions
// and host state once per poll. Each SDL event goes through one handler that updates pressed
// flags, rebuilds the masks and then looks for action edges; a false answer travels up to the
// caller as a request to quit. Masks are active low, so a cleared bit is a pressed button, and
// interrupt requests compare the masks before and after a change. While paused, a separate pump
// drains the same queue with the context remembered from the last poll.
static u32 s_previous_mobile_input = 0;
// Masks of the previous debug override, 0xFF when none was active, so that a new override is
// compared with nothing pressed.
static u8 s_prev_debug_dpad = 0xFF;
static u8 s_prev_debug_buttons = 0xFF;

// The debug client marks the mouse motions it injects so that the real pointer is not moved.
static const u32 kDebugMotionMarker = 0x67420001u;

// Max speed wins with 500; otherwise fast-forward raises the set speed to at least 250. A set
// speed of 100 becomes 250 while fast-forward is held, but 300 stays 300. A set speed of zero or
// less counts as 100.
int effective_speed_percent(void)
{
    if (g_max_speed_mode)
        return 500;
    const int set = g_speed_percent > 0 ? g_speed_percent : 100;
    if (g_fast_forward_active)
        return set > 250 ? set : 250;
    return set;
}

static void select_slot(int slot)
{
    g_savestate_slot = slot;
    // Slots are stored as 0 to 9 but shown as 1 to 10.
    snprintf(g_savestate_status, sizeof g_savestate_status, "Selected slot %d", slot + 1);
    save_runtime_preferences();
}

static void perform_runtime_action(GBContext* ctx, int action)
{
    switch (action) {
    case GB_ACTION_TOGGLE_MAX_SPEED: g_max_speed_mode = !g_max_speed_mode; break;
    case GB_ACTION_SAVE_STATE: save_savestate_slot(ctx, g_savestate_slot); break;
    case GB_ACTION_LOAD_STATE: load_savestate_slot(ctx, g_savestate_slot); break;
    // Adding 9 steps back without a negative remainder: slot 0 gives 9, slot 5 gives 14 % 10 = 4.
    case GB_ACTION_PREVIOUS_STATE_SLOT: select_slot((g_savestate_slot + 9) % 10); break;
    case GB_ACTION_NEXT_STATE_SLOT: select_slot((g_savestate_slot + 1) % 10); break;
    case GB_ACTION_TOGGLE_OVERLAY: g_show_overlay = !g_show_overlay; break;
    case GB_ACTION_TOGGLE_MUTE:
        g_audio_muted = !g_audio_muted.load();
        save_runtime_preferences();
        break;
    case GB_ACTION_TOGGLE_MENU: g_show_menu = !g_show_menu; break;
    default: break; // fast-forward follows the held state; rewind is asked for by the frame loop
    }
}

// Compares each action's pressed state with the one stored by the previous call, so a held key
// fires its action once. It can therefore run after every event and again in every poll without
// repeating anything.
void update_runtime_action_state(GBContext* ctx)
{
    const int speed_before = effective_speed_percent();
    // Actions numbered below GB_ACTION_FAST_FORWARD are not runtime actions and are skipped here.
    for (int action = GB_ACTION_FAST_FORWARD; action < GB_ACTION_COUNT; action++) {
        const bool pressed = input_action_is_pressed(action);
        if (pressed && !g_runtime_action_pressed[action])
            perform_runtime_action(ctx, action);
        g_runtime_action_pressed[action] = pressed;
    }
    g_fast_forward_active = g_runtime_action_pressed[GB_ACTION_FAST_FORWARD];
    // Audio queued at the old speed is dropped only when the effective speed really changed;
    // pressing fast-forward with a set speed of 300 resets nothing.
    if (effective_speed_percent() != speed_before)
        reset_audio_output_buffer(true);
}

// The early return makes repeated calls harmless. Resuming also recomputes the viewport and flags
// a renderer reset, which suspending does not need.
void set_app_suspended(bool suspended)
{
    if (suspended == g_app_suspended)
        return;
    g_app_suspended = suspended;
    refresh_audio_device_pause_state();
    if (!suspended) {
        if (g_window)
            update_game_viewport();
        g_renderer_reset_pending = true;
    }
}

// Call this after the machine state was replaced, so that audio, the last picture, the frame
// counters and the cycle count do not carry on from the old state.
void apply_post_load_host_state(GBContext* ctx)
{
    reset_audio_output_buffer(true);
    g_last_guest_framebuffer_valid = false;
    g_presented_frame = nullptr;
    if (ctx) {
        // A frame that is complete but not yet counted is added: frame_count 100 with frame_done
        // set gives 101, while the presentation count below stays at 100.
        g_frame_count = (i32)((u32)ctx->frame_count + (ctx->frame_done ? 1u : 0u));
        g_present_count = ctx->frame_count;
    } else {
        g_present_count = 0;
    }
    host_present_restart_fps();
    host_machine_cycles_resync(ctx);
}

static bool is_input_event(Uint32 type)
{
    switch (type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT: case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL:
    case SDL_JOYAXISMOTION: case SDL_JOYBALLMOTION: case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN: case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP:
    case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

// A binding capture takes the next suitable input instead of the bindings.
static void handle_capture_input(const SDL_Event* e)
{
    if (e->type == SDL_KEYDOWN && !e->key.repeat && g_binding_capture_device == GB_CAPTURE_KEYBOARD) {
        const SDL_Scancode sc = e->key.keysym.scancode;
        // Escape and the Android back key cancel the capture, so neither can be bound this way.
        if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK)
            cancel_binding_capture();
        else
            commit_binding_capture({GB_BINDING_KEY, (u16)sc});
    } else if (e->type == SDL_CONTROLLERAXISMOTION && g_binding_capture_device == GB_CAPTURE_CONTROLLER) {
        // Movement below the threshold in both directions is ignored and the capture keeps
        // waiting, so stick drift does not become a binding.
        if (e->caxis.value >= GB_AXIS_THRESHOLD)
            commit_binding_capture({GB_BINDING_AXIS_POSITIVE, (u16)e->caxis.axis});
        else if (e->caxis.value <= -GB_AXIS_THRESHOLD)
            commit_binding_capture({GB_BINDING_AXIS_NEGATIVE, (u16)e->caxis.axis});
    } else if (e->type == SDL_CONTROLLERBUTTONDOWN && g_binding_capture_device == GB_CAPTURE_CONTROLLER) {
        if (e->cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE)
            cancel_binding_capture();
        else
            commit_binding_capture({GB_BINDING_BUTTON, (u16)e->cbutton.button});
    }
}

static void handle_key(const SDL_Event* e, GBContext* ctx)
{
    const SDL_Scancode sc = e->key.keysym.scancode;
    const bool down = e->type == SDL_KEYDOWN;
    // These keys are consumed before the bindings are looked at, on release too, and only a first
    // press toggles the menu.
    if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
        if (down && !e->key.repeat)
            g_show_menu = !g_show_menu;
        return;
    }
    // The masks are copied before the rebuild because the interrupt request needs both the old and
    // the new state.
    const u8 dpad_before = g_joypad_dpad, buttons_before = g_joypad_buttons;
    // Each action has two binding places and one key may serve several actions, so the search does
    // not stop at the first match.
    for (int a = 0; a < GB_ACTION_COUNT; a++)
        for (int s = 0; s < 2; s++)
            if (g_keyboard_bindings[a][s].kind == GB_BINDING_KEY && g_keyboard_bindings[a][s].code == (u16)sc)
                g_keyboard_binding_pressed[a][s] = down;
    update_effective_joypad_state();
    update_runtime_action_state(ctx);
    // Releases and key repeats update the masks but request no interrupt.
    if (down && !e->key.repeat)
        request_joypad_interrupt(ctx, dpad_before, g_joypad_dpad, buttons_before, g_joypad_buttons);
}

static void handle_controller_button(const SDL_Event* e, GBContext* ctx)
{
    const bool down = e->type == SDL_CONTROLLERBUTTONDOWN;
    if (e->cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE) {
        if (down)
            g_show_menu = !g_show_menu;
        return;
    }
    const u8 dpad_before = g_joypad_dpad, buttons_before = g_joypad_buttons;
    for (int a = 0; a < GB_ACTION_COUNT; a++)
        for (int s = 0; s < 2; s++)
            if (g_controller_bindings[a][s].kind == GB_BINDING_BUTTON &&
                g_controller_bindings[a][s].code == e->cbutton.button)
                g_controller_button_binding_pressed[a][s] = down;
    update_effective_joypad_state();
    update_runtime_action_state(ctx);
    if (down)
        request_joypad_interrupt(ctx, dpad_before, g_joypad_dpad, buttons_before, g_joypad_buttons);
}

static void handle_controller_axis(const SDL_Event* e, GBContext* ctx)
{
    const u8 dpad_before = g_joypad_dpad, buttons_before = g_joypad_buttons;
    // The bound keeps an unexpected axis number from writing past the stored values.
    if (e->caxis.axis < 6)
        g_controller_axis_values[e->caxis.axis] = e->caxis.value;
    update_controller_axis_binding_state();
    update_effective_joypad_state();
    update_runtime_action_state(ctx);
    request_joypad_interrupt(ctx, dpad_before, g_joypad_dpad, buttons_before, g_joypad_buttons);
}

static void handle_window_event(const SDL_Event* e)
{
    if (e->window.event != SDL_WINDOWEVENT_RESIZED && e->window.event != SDL_WINDOWEVENT_SIZE_CHANGED)
        return;
    // Only sizes seen outside fullscreen are remembered, so the windowed size survives a switch to
    // fullscreen.
    if (g_fullscreen_mode == 0) {
        g_windowed_width = e->window.data1;
        g_windowed_height = e->window.data2;
    }
    update_game_viewport();
}

// Returns false only for a quit or the closing of the main window. Both are tested before the
// binding capture, so a waiting capture cannot block them.
bool handle_runtime_event(const SDL_Event* e, GBContext* ctx)
{
    if (e->type == SDL_QUIT)
        return false;
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE) {
        // Closing another window, such as one owned by the menus, does not end the program;
        // without a main window, any close does.
        if (!g_window || e->window.windowID == SDL_GetWindowID(g_window))
            return false;
        return true;
    }
    // During a capture all input events are swallowed, including those the capture has no use for,
    // so they cannot reach the game.
    if (g_binding_capture_active && is_input_event(e->type)) {
        handle_capture_input(e);
        return true;
    }
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: handle_key(e, ctx); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: handle_controller_button(e, ctx); break;
    case SDL_CONTROLLERAXISMOTION: handle_controller_axis(e, ctx); break;
    case SDL_CONTROLLERDEVICEADDED:
        // SDL gives a device index when a controller is added but an instance id when it is
        // removed or remapped, hence the different calls. A second controller is ignored while one
        // is open.
        if (!g_controller)
            open_controller_index(e->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (g_controller && e->cdevice.which == active_controller_instance_id()) {
            // Pressed flags are cleared before another controller is opened, or a button held at
            // unplugging would stay down.
            clear_controller_state();
            open_first_available_controller();
        }
        break;
    case SDL_CONTROLLERDEVICEREMAPPED:
        if (g_controller && e->cdevice.which == active_controller_instance_id())
            refresh_controller_profile();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        if (!g_app_suspended) {
            g_app_suspended = true;
            refresh_audio_device_pause_state();
        }
        break;
    case SDL_APP_DIDENTERFOREGROUND: set_app_suspended(false); break;
    case SDL_WINDOWEVENT: handle_window_event(e); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        g_renderer_reset_pending = true;
        recreate_streaming_texture();
        break;
    case SDL_AUDIODEVICEADDED:
        if (!e->adevice.iscapture)
            refresh_audio_output_devices();
        break;
    case SDL_AUDIODEVICEREMOVED:
        if (!e->adevice.iscapture) {
            refresh_audio_output_devices();
            // The output is reopened only if the removed device is the one in use; otherwise
            // refreshing the list is enough.
            if (g_audio_device && e->adevice.which == g_audio_device)
                reopen_audio_output_device(true);
        }
        break;
    default: break;
    }
    return true;
}

// The event subsystem may not be running, for instance in benchmark mode, so the queue is touched
// only after this check.
static bool events_live(void) { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

// Every queued event goes to the menus first, then to the host's handler.
static bool drain_queue(GBContext* ctx, bool with_menu)
{
    if (!events_live())
        return true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (with_menu)
            host_menu_process_event(&e);
        if (!handle_runtime_event(&e, ctx))
            return false;
    }
    return true;
}

// The order matters: events and mobile input come first, then the script and the mask rebuild,
// then the debug override, and last the recording and the game's hook. False asks the caller to
// quit.
bool gb_platform_poll_events(GBContext* ctx)
{
    g_last_poll_ctx = ctx;
    gb_serial_link_tick(ctx);
    gb_cheats_tick(ctx);
    const GBPlatformHooks* hooks = gb_platform_hooks();
    hooks->debug_server_poll();
    hooks->debug_server_wait_if_paused();

    // The machine stands still while the mobile menu is open; the debug server, the game's hook
    // and the queue are still served about every 8 ms. A requested import restart also ends the
    // wait.
    while (g_mobile_menu.load() && !g_save_import_restart) {
        hooks->debug_server_poll();
        hooks->game_on_frame(ctx);
        if (!drain_queue(ctx, false))
            return false;
        SDL_Delay(8);
    }

    if (g_save_import_restart) {
        g_save_import_restart = false;
        if (ctx) {
            gb_context_reset(ctx, true);
            // The rewind history belongs to the run before the reset, so it is emptied together
            // with it.
            gb_rewind_clear(ctx);
        }
        apply_post_load_host_state(ctx);
    }

    // The flag is taken and cleared before the queue is drained, so an injection made during the
    // drain still counts for the next poll. In benchmark mode with a window, only an injection
    // causes a drain.
    const bool injected = g_injected_event_pending;
    g_injected_event_pending = false;
    if (!g_benchmark_mode || g_headless_mode || injected) {
        if (!drain_queue(ctx, true))
            return false;
        SDL_Event e;
        // While suspended, the thread sleeps in SDL_WaitEvent instead of polling; the foreground
        // event clears the flag and ends the loop.
        while (g_app_suspended && events_live() && SDL_WaitEvent(&e)) {
            host_menu_process_event(&e);
            if (!handle_runtime_event(&e, ctx))
                return false;
        }
    }

    update_runtime_action_state(ctx);

    const u32 mobile = g_mobile_input.load();
    // Mobile input is active high, with directions in bits 0-3 and buttons in bits 4-7, so each
    // half is inverted for the comparison. Going from 0 to 0x01 passes 0xFF and 0xFE as the
    // direction masks.
    request_joypad_interrupt(ctx, (u8)~(s_previous_mobile_input & 0x0F), (u8)~(mobile & 0x0F),
                             (u8)~((s_previous_mobile_input >> 4) & 0x0F), (u8)~((mobile >> 4) & 0x0F));
    s_previous_mobile_input = mobile;

    automation_apply_script(ctx);
    update_effective_joypad_state();

    const int override_mask = hooks->debug_server_get_input_override();
    if (override_mask >= 0) {
        // A non-negative override replaces the masks built above. Mask 0x21 gives directions 0xFE
        // and buttons 0xFD, with the unused upper bits held at 1.
        g_joypad_dpad = (u8)(~override_mask | 0xF0);
        g_joypad_buttons = (u8)(~(override_mask >> 4) | 0xF0);
        request_joypad_interrupt(ctx, s_prev_debug_dpad, g_joypad_dpad, s_prev_debug_buttons, g_joypad_buttons);
        s_prev_debug_dpad = g_joypad_dpad;
        s_prev_debug_buttons = g_joypad_buttons;
    } else {
        s_prev_debug_dpad = 0xFF;
        s_prev_debug_buttons = 0xFF;
    }

    // By now the masks have their final value for this poll, override included.
    automation_record_poll(ctx);
    hooks->game_on_frame(ctx);
    return true;
}

[[noreturn]] static void end_while_paused(void)
{
    GBContext* ctx = g_last_poll_ctx;
    gbrt_exit_saving(ctx, 0);
}

// Takes no context, so it uses the one from the last poll. Unlike the normal pump, Escape ends the
// program here instead of toggling the menu, and it is tested before the menus see the event.
void gb_platform_pump_paused_events(void)
{
    if (g_benchmark_mode && !g_headless_mode && !g_injected_event_pending)
        return;
    if (events_live()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                end_while_paused();
            host_menu_process_event(&e);
            if (!handle_runtime_event(&e, g_last_poll_ctx))
                end_while_paused();
        }
    }
    g_injected_event_pending = false;
}

// Completes a copy of the event and queues it; the caller's event stays unchanged. Window ids and
// timestamps are filled in only where they are 0, so values set by the caller are kept.
bool gb_platform_inject_sdl_event(const SDL_Event* event)
{
    if (!event)
        return false;
    // The debug client may inject while the program runs without a live queue (benchmark mode).
    if (!events_live() && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "[SDL] inject failed: %s\n", SDL_GetError());
        return false;
    }
    SDL_Event copy = *event;
    SDL_Window* window = g_window;
    if (!window)
        window = SDL_GetKeyboardFocus();
    if (!window)
        window = SDL_GetMouseFocus();
    // Last resort after the main window and the focused ones: the first existing window among ids
    // 1 to 16. If none is found, the id stays 0.
    for (Uint32 id = 1; !window && id <= 16; id++)
        window = SDL_GetWindowFromID(id);
    const Uint32 window_id = window ? SDL_GetWindowID(window) : 0;
    const Uint32 now = SDL_GetTicks();
    switch (copy.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!copy.key.windowID)
            copy.key.windowID = window_id;
        // The state is derived from the event type, so the two cannot contradict each other.
        copy.key.state = copy.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        if (!copy.key.timestamp)
            copy.key.timestamp = now;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!copy.button.windowID)
            copy.button.windowID = window_id;
        copy.button.state = copy.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        if (!copy.button.timestamp)
            copy.button.timestamp = now;
        break;
    case SDL_TEXTINPUT:
        if (!copy.text.windowID)
            copy.text.windowID = window_id;
        if (!copy.text.timestamp)
            copy.text.timestamp = now;
        break;
    case SDL_MOUSEWHEEL:
        if (!copy.wheel.windowID)
            copy.wheel.windowID = window_id;
        if (!copy.wheel.timestamp)
            copy.wheel.timestamp = now;
        break;
    case SDL_MOUSEMOTION:
        if (!copy.motion.windowID)
            copy.motion.windowID = window_id;
        if (!copy.motion.timestamp)
            copy.motion.timestamp = now;
        // The real pointer follows an injected motion unless the event carries the marker.
        if (window && copy.motion.which != kDebugMotionMarker)
            SDL_WarpMouseInWindow(window, copy.motion.x, copy.motion.y);
        break;
    default: break;
    }
    // SDL_PushEvent returns 1 on success, 0 when an event filter dropped the event and a negative
    // value on error, so both other answers count as failure.
    if (SDL_PushEvent(&copy) != 1) {
        fprintf(stderr, "[SDL] inject failed: %s\n", SDL_GetError());
        return false;
    }
    // Makes the next poll or paused pump drain the queue even in benchmark mode.
    g_injected_event_pending = true;
    return true;
}
