// The settings window: full-display Dear ImGui window with the game's panel, the quick settings
// (playback, audio, look, save states), the collapsible cheats, network and advanced sections and
// the footer. Every change applies at once; most are saved to the preferences file at once.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <cerrno>

#include <imgui.h>

#include "host/audio_out.h"
#include "host/borders.h"
#include "host/host_internal.h"
#include "host/menu_internal.h"
#include "host/platform_hooks.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "host/savefiles.h"
#include "host/shader_pipeline.h"
#include "runtime/devices/dmg_palettes.h"
#include "runtime/devices/sgb.h"

namespace {

const char* const kThemes[3] = {"Classic", "Light", "Dark"};
const char* const kHardware[4] = {"DMG", "SGB", "CGB", "GBA"};
// Parallel to kHardware: the same index gives the shown name there and here the word stored in the
// preferences, which does not go through the text catalogue.
const char* const kHardwareKeys[4] = {"dmg", "sgb", "cgb", "gba"};
const char* const kPalettes[5] = {"DMG", "Game Boy Pocket", "Game Boy Light", "Black & White", "Amber (Phosphor)"};
// Position 0 stands for the stored choice -1, and every other position is one more than its stored
// choice. The order must therefore stay as it is, or saved choices would name other palettes.
const char* const kCompatPalettes[13] = {
    "Auto", "Green (Right)", "Blue (Left)", "Brown (Up)", "Pastel Mix (Down)", "Dark Green (Right+A)",
    "Dark Blue (Left+A)", "Red (Up+A)", "Orange (Down+A)", "Inverted (Right+B)", "Grayscale (Left+B)",
    "Dark Brown (Up+B)", "Yellow (Down+B)"};
const char* const kCorrections[3] = {"Off", "GBC", "GBA"};

void caption(const char* text) { ImGui::TextDisabled("%s", ui_text(text)); }

// A combo over catalogue texts; the current item is focused when the list opens. true on a pick.
bool text_combo(const char* label, int* current, const char* const* items, int count)
{
    // A value outside the list is shown as the first item but is not changed; *current is written
    // only on a pick. Picking the item already shown also returns true, so callers then apply and
    // save the same value again.
    const int shown = *current >= 0 && *current < count ? *current : 0;
    bool picked = false;
    if (ImGui::BeginCombo(ui_label(label), ui_text(items[shown]))) {
        for (int i = 0; i < count; i++) {
            ImGui::PushID(i);
            const bool selected = i == shown;
            if (ImGui::Selectable(ui_text(items[i]), selected)) {
                *current = i;
                picked = true;
            }
            if (selected)
                ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return picked;
}

void section_playback(void)
{
    caption("Playback");
    // The slider writes g_speed_percent directly. NoInput turns off typing a number into the
    // slider, which could otherwise bring in a value outside 10-500. Unlike the checkbox and the
    // theme below, a speed change does not save the preferences.
    if (ImGui::SliderInt(ui_label("Speed %"), &g_speed_percent, 10, 500, "%d", ImGuiSliderFlags_NoInput))
        reset_audio_output_buffer(true);
    if (ImGui::Button(ui_label("Reset Speed"))) {
        g_speed_percent = 100;
        g_max_speed_mode = false;
        reset_audio_output_buffer(true);
    }
    ImGui::SameLine();
    ImGui::TextDisabled(ui_text("Effective: %d%%"), effective_speed_percent());
    if (g_fast_forward_active)
        ImGui::TextDisabled("%s", ui_text("Fast forward shortcut is active."));
    else if (g_max_speed_mode)
        ImGui::TextDisabled("%s", ui_text("Max speed shortcut is active."));
    if (ImGui::Checkbox(ui_label("Show FPS"), &g_show_fps))
        save_runtime_preferences();
    int theme = g_ui_theme;
    if (text_combo("Menu Theme", &theme, kThemes, 3)) {
        g_ui_theme = theme;
        apply_imgui_theme(theme);
        save_runtime_preferences();
    }
}

void section_audio(void)
{
    caption("Audio");
    // The audio settings are read and written through load and store, while ImGui needs the
    // address of a plain variable. The widget therefore works on a copy that is stored back only
    // on a change.
    bool muted = g_audio_muted.load();
    if (ImGui::Checkbox(ui_label("Mute"), &muted)) {
        g_audio_muted.store(muted);
        save_runtime_preferences();
    }
    int volume = g_audio_volume_percent.load();
    if (ImGui::SliderInt(ui_label("Master Volume (%)"), &volume, 0, 200, "%d", ImGuiSliderFlags_NoInput)) {
        g_audio_volume_percent.store(volume);
        save_runtime_preferences();
    }
}

void look_border_line(GBContext* ctx, int mode)
{
    // Tells whether a checkbox already stands on this line. The next one calls SameLine only then;
    // otherwise it would be pulled up beside the shader combo or whatever was drawn before.
    bool shown_before = false;
    if (mode == 2 && ctx && ctx->sgb && gb_sgb_palettes_active(ctx->sgb)) {
        if (ImGui::Checkbox(ui_label("SGB Colors"), &g_sgb_colors)) {
            gb_sgb_set_display_palettes(ctx->sgb, g_sgb_colors);
            set_active_game_pref_bool("sgb_colors", g_sgb_colors);
            save_runtime_preferences();
        }
        shown_before = true;
    }
    if (sgb_cart_border_texture_loaded()) {
        if (shown_before)
            ImGui::SameLine();
        if (ImGui::Checkbox(ui_label("SGB Border"), &g_sgb_cart_border)) {
            if (ctx && ctx->sgb)
                gb_sgb_set_display_border(ctx->sgb, g_sgb_cart_border);
            apply_window_scale_preset();
            set_active_game_pref_bool("sgb_border", g_sgb_cart_border);
            save_runtime_preferences();
        }
        shown_before = true;
    }
    if (g_border_files.empty()) {
        // TextDisabled does not wrap, so the long hint is drawn with TextWrapped in the disabled
        // colour. The push needs its pop before the early return.
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
        ImGui::TextWrapped("%s", ui_text("Drop 256x224 PNGs into a borders/ folder next to the executable or "
                                            "working directory, then restart for a custom screen border."));
        ImGui::PopStyleColor();
        return;
    }
    if (shown_before)
        ImGui::SameLine();
    if (ImGui::Checkbox(ui_label("Custom Border"), &g_border_enabled)) {
        apply_border_change();
        set_active_game_pref_bool("custom_border", g_border_enabled);
        save_runtime_preferences();
    }
    // The index may not fit the files found this time. It is set to the first file before the
    // combo uses it, and the return above has made sure that there is one.
    if (g_border_idx < 0 || g_border_idx >= (int)g_border_files.size())
        g_border_idx = 0;
    ImGui::BeginDisabled(!g_border_enabled);
    if (ImGui::BeginCombo(ui_label("Border"), g_border_files[g_border_idx].c_str())) {
        for (int i = 0; i < (int)g_border_files.size(); i++) {
            ImGui::PushID(i);
            const bool selected = i == g_border_idx;
            // Picking the border already in use is ignored, so it is not applied and saved again.
            if (ImGui::Selectable(g_border_files[i].c_str(), selected) && i != g_border_idx) {
                g_border_idx = i;
                apply_border_change();
                set_active_game_pref("custom_border_file", g_border_files[i]);
                save_runtime_preferences();
            }
            if (selected)
                ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
}

void look_shader(void)
{
    GBShaderPipeline* pipeline = g_shader_pipeline;
    // Without a pipeline the count is 0 and the combo is left out altogether.
    const int count = pipeline ? gb_shader_pipeline_count(pipeline) : 0;
    if (count <= 0)
        return;
    const int active = gb_shader_pipeline_active(pipeline);
    // With no active shader the combo shows the name of the first one, but no entry in the list is
    // marked, because the loop compares with the real value.
    const char* preview = gb_shader_pipeline_name(pipeline, active >= 0 ? active : 0);
    if (!ImGui::BeginCombo(ui_label("Shader"), preview ? preview : ""))
        return;
    for (int i = 0; i < count; i++) {
        const char* name = gb_shader_pipeline_name(pipeline, i);
        ImGui::PushID(i);
        if (ImGui::Selectable(name ? name : "", i == active))
            menu_pick_shader(i);
        if (i == active)
            ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void section_look(GBContext* ctx)
{
    caption("Look");
    const int mode = g_active_hardware_mode_pref;
    // The modes count from 1 in the order of kHardware, so 3 and 4 are CGB and GBA. They decide
    // which of the combos below appear: the DMG palettes for the other modes, colour correction
    // for these two.
    const bool colour = mode == 3 || mode == 4;
    if (g_active_game_id[0]) {
        // The list index is the mode less one: a pick of \"CGB\" is index 2, is kept as mode 3 and
        // saved as \"cgb\". A mode outside 1-4 is shown as DMG without being changed.
        int pick = mode >= 1 && mode <= 4 ? mode - 1 : 0;
        if (text_combo("Hardware Mode", &pick, kHardware, 4)) {
            g_active_hardware_mode_pref = pick + 1;
            set_active_game_pref("hardware_mode", kHardwareKeys[pick]);
            save_runtime_preferences();
        }
        ImGui::SameLine();
        ImGui::TextDisabled("%s", ui_text("(restart needed)"));
    }
    // The test stands before the call because text_combo also draws: in a colour mode the combo
    // must not appear at all.
    if (!colour && text_combo("Palette", &g_palette_idx, kPalettes, 5)) {
        set_active_game_pref_int("palette", g_palette_idx);
        save_runtime_preferences();
    }
    if (colour && ctx && !ctx->config.cgb_supported) {
        const int choice = ctx->compat_palette_choice;
        // Shifts the choice from -1..11 to the list's 0..12: choice 3 is shown as item 4, \"Pastel
        // Mix (Down)\", and picking that item stores 3 again. Anything outside the range is shown
        // as \"Auto\".
        int pick = choice >= -1 && choice <= 11 ? choice + 1 : 0;
        if (text_combo("CGB BIOS Palette", &pick, kCompatPalettes, 13)) {
            ctx->compat_palette_choice = pick - 1;
            // The reload makes the new palette take effect in the running game. Without a ppu the
            // choice is still kept and saved.
            if (ctx->ppu)
                ppu_reload_cgb_compat_palette(ctx->ppu, ctx);
            set_active_game_pref_int("cgb_palette", pick - 1);
            save_runtime_preferences();
        }
    }
    if (colour && text_combo("Color Correction", &g_color_correction, kCorrections, 3)) {
        set_active_game_pref_int("color_correction", g_color_correction);
        save_runtime_preferences();
    }
    look_shader();
    look_border_line(ctx, mode);
}

} // namespace

bool menu_pick_shader(int index)
{
    GBShaderPipeline* pipeline = g_shader_pipeline;
    if (!gb_shader_pipeline_set_active(pipeline, index))
        return false;
    // Reached only after the pipeline accepted the index, so a shader that cannot be used is never
    // saved. The name is kept rather than the index, which depends on the order of the list.
    g_shader_active = gb_shader_pipeline_name(pipeline, index);
    set_active_game_pref("shader", g_shader_active);
    save_runtime_preferences();
    return true;
}

void menu_delete_slot(GBContext* ctx, int slot)
{
    if (!ctx) {
        set_savestate_status("Delete", slot, false, "No active game context");
        return;
    }
    char path[512];
    sdl_get_savestate_path(path, ctx, slot);
    // errno is cleared first so that a value left by an earlier call is not taken for this one's.
    // A failure that sets no errno is reported like a missing file; for other errors the status
    // shows the path.
    errno = 0;
    if (remove(path) == 0)
        set_savestate_status("Delete", slot, true, path);
    else if (errno == ENOENT || errno == 0)
        set_savestate_status("Delete", slot, false, "Slot file does not exist");
    else
        set_savestate_status("Delete", slot, false, path);
}

namespace {

bool slot_present(GBContext* ctx, int slot)
{
    if (!ctx)
        return false;
    char path[512];
    sdl_get_savestate_path(path, ctx, slot);
    struct stat st;
    // An empty path counts as no slot. The file is looked up again on every drawn frame, so
    // \"Present\" and \"Empty\" follow a save or a delete without any stored state.
    return path[0] && stat(path, &st) == 0;
}

void section_savestates(GBContext* ctx)
{
    caption("Savestates");
    // Slots are numbered 1-10 on screen and 0-9 inside: slider position 10 is slot 9. The slot
    // functions take the inner number.
    int shown = g_savestate_slot + 1;
    if (ImGui::SliderInt(ui_label("Active Slot"), &shown, 1, 10, "%d", ImGuiSliderFlags_NoInput)) {
        g_savestate_slot = shown - 1;
        save_runtime_preferences();
    }
    if (ImGui::Button(ui_label("Save State (F5)")))
        save_savestate_slot(ctx, g_savestate_slot);
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Load State (F8)")))
        load_savestate_slot(ctx, g_savestate_slot);
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Delete Slot")))
        menu_delete_slot(ctx, g_savestate_slot);
    ImGui::TextDisabled(ui_text("Slot %d: %s"), g_savestate_slot + 1,
                        ui_text(slot_present(ctx, g_savestate_slot) ? "Present" : "Empty"));
    if (g_savestate_status[0])
        ImGui::TextWrapped("%s", g_savestate_status);
}

void footer(void)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Three equal buttons share the width left by the two gaps: 620 wide with a spacing of 10
    // gives 200 each.
    const float width = (ImGui::GetContentRegionAvail().x - 2 * spacing) / 3;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    if (ImGui::Button(ui_label("Resume"), ImVec2(width, 0)))
        g_show_menu = false;
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Restart Game"), ImVec2(width, 0))) {
        // The action is set before the quit event is pushed, so whoever handles the event finds it
        // in place. Restart and Quit push the same event and differ only in this value.
        g_exit_action = 2;
        SDL_PushEvent(&quit);
    }
    ImGui::SameLine();
    if (ImGui::Button(ui_label("Quit"), ImVec2(width, 0))) {
        g_exit_action = 0;
        SDL_PushEvent(&quit);
    }
}

} // namespace

void draw_settings_window(GBContext* ctx)
{
    ImGuiIO& io = ImGui::GetIO();
    const float s = io.FontGlobalScale;
    // Position and size are set in every frame, so the window keeps covering the display when its
    // size changes.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.96f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18 * s, 16 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14 * s, 10 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10 * s, 10 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 18 * s);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Velmoran", &g_show_menu, flags)) {
        ImGui::TextUnformatted("Velmoran");
        ImGui::TextDisabled("%s", ui_text("Settings"));
        ImGui::Separator();
        // Measured after the style pushes above, so the larger padding and spacing are included.
        // The negative height given to BeginChild leaves this much room at the bottom, which keeps
        // the footer in view while the sections scroll.
        const float footer_height = 3 * ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("SettingsScroll", ImVec2(0, -footer_height), false, ImGuiWindowFlags_NavFlattened);
        gb_platform_hooks()->game_draw_overlay(ctx);
        ImGui::Separator();
        section_playback();
        ImGui::Spacing();
        section_audio();
        ImGui::Spacing();
        section_look(ctx);
        ImGui::Spacing();
        section_savestates(ctx);
        ImGui::Spacing();
        ImGui::Separator();
        draw_cheats_panel(ctx);
        ImGui::Spacing();
        ImGui::Separator();
        draw_network_panel();
        ImGui::Spacing();
        ImGui::Separator();
        draw_advanced_panel(ctx);
        ImGui::EndChild();
        ImGui::Separator();
        footer();
    }
    // End has to be called even when Begin returned false, and so stands outside the block. The 6
    // below must match the number of PushStyleVar calls above.
    ImGui::End();
    ImGui::PopStyleVar(6);
}
