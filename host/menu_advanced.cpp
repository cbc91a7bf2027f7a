// The "Advanced" section of the settings window: display (fullscreen, scaling, window size,
// V-Sync, overlays), audio device and latency, the binding editor, and diagnostics.
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "host/audio_out.h"
#include "host/host_internal.h"
#include "host/input.h"
#include "host/menu_internal.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "host/viewport.h"

namespace {

bool s_vsync = false;

const char* const kFullscreen[3] = {"Off", "Borderless", "Exclusive"};
const char* const kFilters[2] = {"Nearest", "Linear"};
const char* const kScales[8] = {"1x (160x144)", "2x (320x288)", "3x (480x432)",  "4x (640x576)",
                                "5x (800x720)", "6x (960x864)", "7x (1120x1008)", "8x (1280x1152)"};

// The text goes through "%s", so a percent sign in it is printed as it stands; "Audio paused when
// speed is not 100%." relies on that.
void disabled(const char* t) { ImGui::TextDisabled("%s", ui_text(t)); }

// Returns true only in the frame an entry is clicked, and only then writes *current. Clicking the
// entry already shown counts as a pick too, so callers must cope with an unchanged value.
bool combo(const char* label, int* current, const char* const* items, int count)
{
    // An index outside the list is shown as entry 0 but not written back: -1 with four items
    // displays items[0], and *current stays -1 until something is picked.
    const int shown = *current >= 0 && *current < count ? *current : 0;
    bool picked = false;
    if (ImGui::BeginCombo(ui_label(label), ui_text(items[shown]))) {
        for (int i = 0; i < count; i++) {
            // The index serves as the ID, so two entries with the same text stay separate widgets.
            ImGui::PushID(i);
            if (ImGui::Selectable(ui_text(items[i]), i == shown)) {
                *current = i;
                picked = true;
            }
            if (i == shown)
                ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return picked;
}

void display_block(void)
{
    disabled("Display");
    // The combo edits a copy because menu_pick_fullscreen() compares its argument with
    // g_fullscreen_mode. Had the global been changed first, the call would see no difference and
    // return without switching.
    int mode = g_fullscreen_mode;
    if (combo("Fullscreen", &mode, kFullscreen, 3))
        menu_pick_fullscreen(mode);
    const char* scaling[4];
    for (int i = 0; i < 4; i++)
        scaling[i] = viewport_mode_name(i);
    if (combo("Scaling Mode", &g_render_scaling_mode, scaling, 4))
        update_game_viewport();
    // A copy again, so that the global changes only through the setter, which limits the value and
    // saves it.
    int filter = g_render_filter_mode;
    if (combo("Scale Filter", &filter, kFilters, 2))
        menu_pick_scale_filter(filter);
    if (g_fullscreen_mode != 0) {
        disabled("Window Size disabled while fullscreen.");
    } else {
        // g_scale counts from 1 and the list from 0: a scale of 3 selects index 2, "3x (480x432)".
        // menu_pick_window_size() adds the one back.
        int scale = g_scale - 1;
        if (combo("Window Size", &scale, kScales, 8))
            menu_pick_window_size(scale);
    }
    // An SDL swap interval of 1 waits for the vertical retrace, 0 swaps at once.
    if (ImGui::Checkbox(ui_label("V-Sync"), &s_vsync))
        SDL_GL_SetSwapInterval(s_vsync ? 1 : 0);
    ImGui::Checkbox(ui_label("Show Overlay"), &g_show_overlay);
    ImGui::Checkbox(ui_label("Smooth Slow Frames"), &g_smooth_lcd_transitions);
}

// An empty target name stands for the system default. Either kind of pick stores the name first,
// then saves and reopens, so that both later steps work with the new choice.
void device_combo(void)
{
    // This is a reference to the global, so the tests further down see a pick made earlier in the
    // same frame.
    const std::string& wanted = g_audio_target_device_name;
    const char* preview = wanted.empty() ? ui_text("System Default") : wanted.c_str();
    if (!ImGui::BeginCombo(ui_label("Output Device"), preview))
        return;
    if (ImGui::Selectable(ui_text("System Default"), wanted.empty())) {
        g_audio_target_device_name.clear();
        save_runtime_preferences();
        reopen_audio_output_device(true);
    }
    if (wanted.empty())
        ImGui::SetItemDefaultFocus();
    // The loop walks a copy, so a change to g_audio_output_devices during the reopen call cannot
    // invalidate the element in use.
    const std::vector<std::string> devices = g_audio_output_devices;
    for (size_t i = 0; i < devices.size(); i++) {
        ImGui::PushID((int)i);
        const bool selected = devices[i] == g_audio_target_device_name;
        if (ImGui::Selectable(devices[i].c_str(), selected)) {
            g_audio_target_device_name = devices[i];
            save_runtime_preferences();
            reopen_audio_output_device(true);
        }
        if (selected)
            ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void audio_block(void)
{
    disabled("Audio");
    if (ImGui::Checkbox(ui_label("Enable Audio Output"), &g_audio_output_enabled)) {
        reset_audio_output_buffer(true);
        save_runtime_preferences();
    }
    device_combo();
    // NoInput stops a value from being typed into the slider, which keeps the latency within 20 to
    // 250 ms.
    if (ImGui::SliderInt(ui_label("Target Audio Latency (ms)"), &g_audio_latency_ms, 20, 250, "%d",
                         ImGuiSliderFlags_NoInput)) {
        // Both thresholds depend on the device's rate and buffer size as well as the slider, so
        // they are derived afresh and stored before the buffer is reset.
        const MenuLatency l =
            menu_latency_for(g_audio_latency_ms, g_audio_device_sample_rate, g_audio_device_buffer_samples);
        g_audio_start_threshold = l.start_threshold;
        g_audio_low_watermark = l.low_watermark;
        reset_audio_output_buffer(true);
        save_runtime_preferences();
    }
    if (ImGui::Button(ui_label("Refresh Devices")))
        refresh_audio_output_devices();
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Reconnect Audio")))
        reopen_audio_output_device(true);
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Clear Audio Buffer")))
        reset_audio_output_buffer(true);
    ImGui::TextDisabled(ui_text("Active: %s"), g_audio_active_device_name.empty()
                                                      ? ui_text("Unavailable")
                                                      : g_audio_active_device_name.c_str());
    // A chosen device that is absent from the list keeps its name in the preferences; only this
    // notice appears.
    if (!g_audio_target_device_name.empty() &&
        std::find(g_audio_output_devices.begin(), g_audio_output_devices.end(), g_audio_target_device_name) ==
            g_audio_output_devices.end())
        disabled("Requested device unavailable; using default.");
    // The two escapes are the UTF-8 bytes of a middle dot. The space after them also ends the
    // second escape, which would otherwise swallow any hexadecimal digit that followed.
    ImGui::TextDisabled("Ring %u / %u  \xC2\xB7  %u Hz buf %u", audio_ring_fill(), (unsigned)GB_AUDIO_RING_FRAMES,
                        (unsigned)g_audio_device_sample_rate, (unsigned)g_audio_device_buffer_samples);
    // A speed of 0 does not bring up the note by itself, while 50 or 200 does.
    if (g_max_speed_mode || g_fast_forward_active || (g_speed_percent > 0 && g_speed_percent != 100))
        disabled("Audio paused when speed is not 100%.");
    if (ImGui::Button(ui_label("Reset Audio"))) {
        g_audio_output_enabled = true;
        g_audio_muted.store(false);
        g_audio_latency_ms = 80;
        g_audio_volume_percent.store(100);
        // The name has to be cleared before the reopen below, so that the reopen finds the system
        // default as its target.
        g_audio_target_device_name.clear();
        refresh_audio_output_devices();
        reopen_audio_output_device(true);
        save_runtime_preferences();
    }
}

void controls_block(void)
{
    disabled("Controls");
    if (!g_controller_name.empty()) {
        ImGui::Text(ui_text("Controller: %s"), g_controller_name.c_str());
        ImGui::TextDisabled(ui_text("Profile: %s"), controller_type_name(g_controller_type));
    } else {
        disabled("No controller detected.");
    }
    // Ranges are half open: actions 0 to 7 are gameplay, 8 to 17 shortcuts. The four titles must
    // differ, because the editor uses them as ImGui IDs.
    render_binding_editor("Keyboard Gameplay", GB_CAPTURE_KEYBOARD, g_keyboard_bindings, 0, 8);
    ImGui::Spacing();
    render_binding_editor("Controller Gameplay", GB_CAPTURE_CONTROLLER, g_controller_bindings, 0, 8);
    ImGui::Spacing();
    render_binding_editor("Keyboard Shortcuts", GB_CAPTURE_KEYBOARD, g_keyboard_bindings, 8, 18);
    ImGui::Spacing();
    render_binding_editor("Controller Shortcuts", GB_CAPTURE_CONTROLLER, g_controller_bindings, 8, 18);
    if (g_binding_capture_active) {
        ImGui::Separator();
        ImGui::TextDisabled(ui_text("Waiting for %s input for %s slot %d"),
                            g_binding_capture_device == GB_CAPTURE_KEYBOARD ? "keyboard" : "controller",
                            input_action_config_name(g_binding_capture_action), g_binding_capture_slot + 1);
        if (ImGui::Button(ui_label("Cancel Capture")))
            cancel_binding_capture();
    }
    if (ImGui::Button(ui_label("Reset Controls"))) {
        set_default_input_bindings();
        // An input held during the reset may now stand for another action, so the joypad state is
        // worked out again once the table has changed.
        update_effective_joypad_state();
        save_runtime_preferences();
    }
    disabled("Shortcuts: fast forward, max speed, savestates, overlay, mute, menu.");
}

void diagnostics_block(GBContext* ctx, int ww, int wh)
{
    disabled("Diagnostics");
    ImGui::Text(ui_text("FPS: %.1f"), ImGui::GetIO().Framerate);
    // The factor is the viewport width over the 160 pixels of the game's screen: a width of 480
    // gives 3.00x.
    ImGui::Text(ui_text("Window: %d x %d  \xC2\xB7  Viewport: %d x %d (%.2fx)"), ww, wh, g_game_viewport[2],
                g_game_viewport[3], g_game_viewport[2] / 160.0);
    if (ctx && (ctx->total_fallbacks || ctx->interp_entries || ctx->coverage_gap_seen)) {
        ImGui::Text(ui_text("Frame Fallbacks: %u"), (unsigned)ctx->frame_fallbacks);
        ImGui::Text(ui_text("Total Fallbacks: %llu"), (unsigned long long)ctx->total_fallbacks);
        ImGui::Text(ui_text("Interp Instr: frame %llu total %llu"),
                    (unsigned long long)ctx->frame_interp_instructions,
                    (unsigned long long)ctx->interp_instructions);
        // Finds the used hotspot with the highest entry count. The strict comparison keeps the
        // first of equals: counts 5, 9, 9 pick the second one. With no used entries top stays null
        // and nothing is printed.
        const GBInterpHotspot* top = nullptr;
        for (const GBInterpHotspot& h : ctx->hotspots)
            if (h.used && h.entries && (!top || h.entries > top->entries))
                top = &h;
        if (top)
            ImGui::Text(ui_text("Top Hotspot: %03X:%04X (%llu hits)"), (unsigned)top->bank, (unsigned)top->addr,
                        (unsigned long long)top->entries);
        if (ctx->coverage_gap_seen)
            ImGui::Text(ui_text("Coverage Gap: %02X at %03X:%04X"), (unsigned)ctx->coverage_gap_opcode,
                        (unsigned)ctx->coverage_gap_bank, (unsigned)ctx->coverage_gap_addr);
    }
    ImGui::Spacing();
    ImGui::TextDisabled(ui_text("Toggle menu: %s"), ui_text("Guide / Home: Settings Menu"));
    disabled("Escape also opens or closes the menu.");
}

} // namespace

// Modes are 0 windowed, 1 borderless at the desktop's resolution and 2 exclusive. The result is
// true only if SDL really switched; without a window, or when the mode is already active, nothing
// is touched or saved.
bool menu_pick_fullscreen(int m)
{
    // Values past the last mode wrap to windowed, so a caller may cycle with mode + 1: 2 + 1 = 3
    // becomes 0.
    if (m > 2)
        m = 0;
    if (!g_window || m == g_fullscreen_mode)
        return false;
    bool switched = false;
    if (m == 0) {
        // SDL returns 0 on success, and the stored mode changes only then.
        if (SDL_SetWindowFullscreen(g_window, 0) == 0) {
            g_fullscreen_mode = 0;
            host_window_place_centred(g_windowed_width, g_windowed_height);
            switched = true;
        }
    } else {
        // The size is remembered only when leaving windowed mode. Going from borderless to
        // exclusive would otherwise replace it with the fullscreen size, and the return to a
        // window would use that.
        if (g_fullscreen_mode == 0)
            SDL_GetWindowSize(g_window, &g_windowed_width, &g_windowed_height);
        if (SDL_SetWindowFullscreen(g_window, m == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN) == 0) {
            g_fullscreen_mode = m;
            switched = true;
        }
    }
    update_game_viewport();
    // A failed switch keeps the old mode, and the file keeps it too.
    if (switched)
        save_runtime_preferences();
    return switched;
}

void menu_pick_scale_filter(int mode)
{
    // Anything other than 1 becomes 0, so the stored value is always a valid index into kFilters.
    g_render_filter_mode = mode == 1 ? 1 : 0;
    save_runtime_preferences();
}

void menu_pick_window_size(int index)
{
    // Turns a list index into a scale from 1 to 8: -1 gives 1, 2 gives 3, 9 gives 8.
    g_scale = index < 0 ? 1 : index > 7 ? 8 : index + 1;
    apply_window_scale_preset();
    save_runtime_preferences();
}

// Converts a latency into the frame counts for starting playback and for the low mark. At 48000
// Hz, 20 ms is 960 frames; with a 1024-frame buffer the start rises to 1024 and the low mark is
// 512, provided the cap is not smaller.
MenuLatency menu_latency_for(int latency_ms, int rate, int buffer_frames)
{
    // Unknown or negative inputs fall back to usable values, and 64 bits hold the product of any
    // two int arguments.
    const u64 r = rate > 0 ? (u64)rate : 44100;
    const u64 buffer = buffer_frames > 0 ? (u64)buffer_frames : 512;
    const u64 ms = latency_ms > 0 ? (u64)latency_ms : 0;
    // Rounds up to whole frames: 44100 Hz for 25 ms is 1102.5 frames and gives 1103.
    const u64 frames = (r * ms + 999) / 1000;
    // At least one device buffer is asked for, but the cap is applied last and wins over a larger
    // buffer.
    u64 start = std::min<u64>(std::max(frames, buffer), GB_AUDIO_MAX_START_THRESHOLD);
    const u32 low = (u32)(start / 2) ? (u32)(start / 2) : 1;
    return {(u32)start, low};
}

std::string binding_editor_label(bool capturing, const GBInputBinding& binding)
{
    if (capturing)
        return ui_text("Press Input...");
    // The returned string is built before label is destroyed, so it does not matter if ui_text()
    // hands back a pointer into label.
    const std::string label = binding_display_label(binding);
    return ui_text(label.c_str());
}

bool binding_editor_wide(float available) { return available >= 720.0f; }

// In the wide layout the action name takes 26% of the row, and both slots share what the Clear
// buttons and gaps leave: 1000 wide, clear 60, spacing 8 gives (740 - 120 - 32) / 2 = 294. In the
// narrow layout each slot has its own line: 500 gives 432. The floor of 120 applies to both.
float binding_slot_width(float available, float clear_width, float spacing)
{
    const float w = binding_editor_wide(available) ? (0.74f * available - 2 * clear_width - 4 * spacing) / 2
                                                   : available - clear_width - spacing;
    return std::max(w, 120.0f);
}

void render_binding_editor(const char* title, int device, GBInputBinding table[GB_ACTION_COUNT][2], int first,
                           int end)
{
    disabled(title);
    const float a = ImGui::GetContentRegionAvail().x;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Title, action and slot together form each widget's ID. Without them the repeated "Clear"
    // buttons would share one ID and ImGui could not tell them apart.
    ImGui::PushID(title);
    for (int action = first; action < end && action < GB_ACTION_COUNT; action++) {
        ImGui::PushID(action);
        ImGui::TextUnformatted(ui_text(g_input_action_names[action]));
        // The width is measured from the text actually shown, with padding on both sides.
        const float c = ImGui::CalcTextSize(ui_text("Clear")).x + 2 * style.FramePadding.x + 12;
        const bool wide = binding_editor_wide(a);
        const float slot_w = binding_slot_width(a, c, style.ItemSpacing.x);
        for (int slot = 0; slot < 2; slot++) {
            ImGui::PushID(slot);
            if (wide) {
                // Slot 0 starts where the name column ends; an offset of 0 puts slot 1 right after
                // the previous button. In the narrow layout this call is skipped, so every slot
                // begins a new line.
                ImGui::SameLine(slot == 0 ? 0.26f * a : 0.0f);
            }
            const bool capturing = g_binding_capture_active && g_binding_capture_device == device &&
                                   g_binding_capture_action == action && g_binding_capture_slot == slot;
            const std::string label = binding_editor_label(capturing, table[action][slot]);
            // ImGui hides what follows "##", and the suffix gives the button an ID even if the
            // label is empty.
            if (ImGui::Button((label + "##slot").c_str(), ImVec2(slot_w, 0)))
                begin_binding_capture(device, action, slot);
            ImGui::SameLine();
            // The table is only read in this function; clearing goes through assign_binding_slot()
            // with an empty binding.
            if (ImGui::Button(ui_label("Clear"), ImVec2(c, 0)))
                assign_binding_slot(device, action, slot, GBInputBinding{GB_BINDING_NONE, 0});
            ImGui::PopID();
        }
        ImGui::PopID();
    }
    ImGui::PopID();
}

void draw_advanced_panel(GBContext* ctx)
{
    if (!ImGui::CollapsingHeader(ui_label("Advanced")))
        return;
    int ww = 0, wh = 0;
    // Without a window the size stays 0 x 0 in the diagnostics.
    if (g_window)
        SDL_GetWindowSize(g_window, &ww, &wh);
    display_block();
    audio_block();
    controls_block();
    diagnostics_block(ctx, ww, wh);
}
