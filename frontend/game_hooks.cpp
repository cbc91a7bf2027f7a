// The game's hooks into the host: start-up, the per-frame hook, the options panel at the top of
// the settings window and the game's debug commands, and the neutral answers of the others.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <imgui.h>

#include "diagnostics/gb_debug_server.h"
#include "frontend/game_hooks.h"
#include "frontend/game_options.h"
#include "frontend/gb_ui_i18n.h"
#include "frontend/save_transfer.h"
#include "host/data_files.h"
#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "host/host_paths.h"
#include "runtime/gb_atomic_file.h"
#include "runtime/gb_cheats.h"
#include "runtime/gb_env.h"
#include "runtime/gb_rewind.h"

namespace {

constexpr const char* kGameId = "TAMBRO";
// Index into SDL's keyboard state array, which is ordered by scancode and not by key symbol.
constexpr int kF2Scancode = 59;

// Borrowed from game_on_init and never freed here; null before that call. The debug commands use
// it because they are not handed a context.
GBContext* s_context = nullptr;
bool s_loaded = false;
int s_aspect = 0;
bool s_f2_down = false;
// Owned here: open_virtual_pad sets it and close_virtual_pad releases it. Null means no virtual
// pad.
SDL_GameController* s_virtual_pad = nullptr;

// Indexed by preset number. Slots 3 and 4 only hold the place so that "Full screen (stretched)"
// stays at 5; valid_preset rejects them.
const char* const kNames[6] = {"Original (10:9)", "4:3", "16:9", "Entfernt", "Entfernt", "Full screen (stretched)"};

bool valid_preset(int preset) { return preset == 0 || preset == 1 || preset == 2 || preset == 5; }

void options_path(char* buffer, size_t size) { gb_host_state_path("spieloptionen.ini", buffer, size); }

int virtual_pad_id(void)
{
    if (!s_virtual_pad)
        return -1;
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s_virtual_pad));
}

// Device indices move as devices come and go: the virtual one is found again by its instance id.
void close_virtual_pad(void)
{
    if (!s_virtual_pad)
        return;
    // The id has to be read while the controller is still open, since it comes from the handle
    // closed below.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s_virtual_pad));
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        // Detaching changes the device indices, so the loop stops right after it. If no index
        // matches, the handle is still closed.
        if (SDL_JoystickGetDeviceInstanceID(i) == id && SDL_JoystickIsVirtual(i)) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_GameControllerClose(s_virtual_pad);
    s_virtual_pad = nullptr;
}

void open_virtual_pad(void)
{
    if (s_virtual_pad)
        return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    // Six axes, fifteen buttons and no hats. The return value is a device index, good for opening
    // the pad now but not for finding it later.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index < 0)
        return;
    s_virtual_pad = SDL_GameControllerOpen(index);
    // Without the detach, a failed open would leave a virtual device attached that no variable
    // refers to.
    if (!s_virtual_pad) {
        SDL_JoystickDetachVirtual(index);
        return;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(s_virtual_pad);
    // Axes 4 and 5 are the triggers in SDL's controller order. Their rest position is the minimum;
    // left at 0 they would read as half pressed.
    SDL_JoystickSetVirtualAxis(joystick, 4, -32768);
    SDL_JoystickSetVirtualAxis(joystick, 5, -32768);
}

// The common answer of features_state, features_set and features_virtual_pad, so a caller sees the
// values as they stand after its change.
void reply_state(int id)
{
    int view_w = 0, view_h = 0, window_w = 0, window_h = 0;
    gb_platform_features_viewport(&view_w, &view_h, &window_w, &window_h);
    const int cheats = gb_cheats_count();
    unsigned enabled = 0;
    // The mask has 32 bits, so later cheats are missing from "enabled" though "cheats" still
    // counts them. Cheats 0 and 2 switched on give 1 + 4 = 5.
    for (int i = 0; i < cheats && i < 32; i++) {
        const GBCheat* cheat = gb_cheats_get(i);
        if (cheat && cheat->enabled)
            enabled |= 1u << i;
    }
    const GBRewindInfo rewind = s_context ? gb_rewind_info(s_context) : GBRewindInfo{};
    gb_debug_server_send_fmt(
        "{\"language\":%d,\"viewport_w\":%d,\"viewport_h\":%d,\"window_w\":%d,\"window_h\":%d,\"id\":%d,"
        "\"ok\":true,\"aspect\":%d,\"width\":%d,\"speed\":%d,\"controller\":%d,\"controller_id\":%d,"
        "\"virtual_id\":%d,\"cheats\":%d,\"enabled\":%u,\"rewind\":%u,\"restores\":%llu}",
        gb_ui_language(), view_w, view_h, window_w, window_h, id, s_aspect, gb_custom_width,
        gb_platform_features_speed_get(), gb_platform_features_controller() ? 1 : 0,
        gb_platform_features_controller_id(), virtual_pad_id(), cheats, enabled, rewind.count,
        (unsigned long long)rewind.rewinds);
}

// Opening comes first and closing last, so one request can attach the pad and move an axis. A
// missing "value" sends the axis to its minimum, which is a released trigger.
void debug_virtual_pad(const char* request, int id)
{
    const int enable = json_int(request, "enable", -1);
    if (enable == 1)
        open_virtual_pad();
    const int axis = json_int(request, "axis", -1);
    if (axis >= 0 && axis <= 5 && s_virtual_pad)
        SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(s_virtual_pad), axis,
                                   (Sint16)json_int(request, "value", -32768));
    if (enable == 0)
        close_virtual_pad();
    reply_state(id);
}

void debug_set(const char* request, int id)
{
    // Nothing is saved, so the options file keeps the player's preset. Without an "aspect" key the
    // current preset is applied again: the rewind ring survives, but the requested width returns
    // to 0.
    game_options_set_aspect(json_int(request, "aspect", s_aspect), false);
    const int language = json_int(request, "language", -1);
    if (language >= 0)
        gb_ui_set_language(language);
    const int menu = json_int(request, "mobile_menu", -1);
    if (menu >= 0)
        gb_platform_features_menu(menu);
    const int input = json_int(request, "mobile_input", -1);
    if (input >= 0)
        gb_platform_features_input((u32)input);
    // Here 0 stands for an absent key, so a request cannot set speed 0.
    const int speed = json_int(request, "speed", 0);
    if (speed != 0)
        gb_platform_features_speed(speed);
    // A "cheat" without "enabled" switches that cheat off.
    const int cheat = json_int(request, "cheat", -1);
    if (cheat >= 0 && cheat < gb_cheats_count())
        gb_cheats_set_enabled(s_context, cheat, json_int(request, "enabled", 0) != 0);
    // Runs after the switch above, so a cheat enabled in the same request is already applied by
    // this tick.
    if (json_int(request, "apply_cheats", 0) != 0 && s_context)
        gb_cheats_tick(s_context);
    reply_state(id);
}

// The checkpoint command reads and writes only inside the data folder, as every file command of
// the debug server does: any local program can reach the server. A path that leads out is
// refused with the server's own text beside the bad-request result; one that names no regular
// or new file fails as the transfer itself would.
void debug_save(const char* request, int id)
{
    char path[2048] = "";
    if (!gb_debug_json_get(request, "path", path, sizeof path))
        path[0] = '\0';
    const int operation = json_int(request, "operation", 0);
    // The range test relies on the transfer operations being consecutive values, with the
    // checkpoint export first and the battery import last.
    const bool known = operation >= SAVE_TRANSFER_EXPORT_CHECKPOINT && operation <= SAVE_TRANSFER_IMPORT_BATTERY;
    int result = SAVE_TRANSFER_BAD;
    const char* refusal = nullptr;
    // The result stays SAVE_TRANSFER_BAD when there is no context, the operation is unknown or the
    // path is empty or could not be read from the request.
    if (s_context && known && path[0]) {
        HostDataFile file;
        const HostDataPath where = host_data_file_open(path, quil_transfer_writes(operation), &file);
        if (where == HOST_DATA_PATH_OK) {
            // The transfer gets the opened folder and the name within it, not the path text, so
            // file must stay open until the call returns.
            result = quil_save_transfer_at(s_context, operation, file.folder, file.name);
            host_data_file_close(&file);
        } else {
            // A null refusal means the open failed for a reason other than leading out of the
            // folder. An export then reports an I/O error, while an import keeps the bad-request
            // result.
            refusal = host_data_path_refusal(where);
            if (!refusal && quil_transfer_writes(operation))
                result = SAVE_TRANSFER_IO;
        }
    }
    if (refusal)
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":false,\"result\":%d,\"error\":\"%s\"}", id, result, refusal);
    else
        gb_debug_server_send_fmt("{\"id\":%d,\"ok\":%s,\"result\":%d}", id, result == 1 ? "true" : "false", result);
}

void draw_cheat_list(void)
{
    ImGui::Separator();
    ImGui::TextUnformatted(gb_ui_text("Cheats (toggle individually)"));
    const int count = gb_cheats_count();
    for (int i = 0; i < count; i++) {
        const GBCheat* cheat = gb_cheats_get(i);
        if (!cheat)
            continue;
        // The checkbox works on a copy; the real state changes only through gb_cheats_set_enabled.
        bool on = cheat->enabled != 0;
        // ImGui derives a widget's identity from its label, so two cheats with the same
        // description would clash without the index as ID.
        ImGui::PushID(i);
        if (ImGui::Checkbox(cheat->desc, &on))
            gb_cheats_set_enabled(s_context, i, on);
        ImGui::PopID();
    }
    if (ImGui::Button(gb_ui_label("Disable all cheats")))
        gb_cheats_disable_all(s_context);
}

} // namespace

// The fallback covers a failed lookup only. Text that is present but no number gives 0, and
// "12abc" gives 12, because strtol stops at the first character it cannot use.
int json_int(const char* request, const char* key, int fallback)
{
    char value[32];
    if (!request || !gb_debug_json_get(request, key, value, sizeof value))
        return fallback;
    return (int)strtol(value, nullptr, 10);
}

const char* game_aspect_name(int preset) { return preset >= 0 && preset < 6 ? kNames[preset] : kNames[0]; }

int game_options_aspect(void) { return s_aspect; }

// Matches are exact and case-sensitive: "full" gives 5, "Full" gives -1.
int game_aspect_from_env_text(const char* text)
{
    if (!text)
        return -1;
    if (!strcmp(text, "Original (10:9)") || !strcmp(text, "original"))
        return 0;
    if (!strcmp(text, "4:3"))
        return 1;
    if (!strcmp(text, "16:9"))
        return 2;
    if (!strcmp(text, "Full screen (stretched)") || !strcmp(text, "full"))
        return 5;
    return -1;
}

// Written whole through the atomic writer, so a kill mid-write keeps the old preset; read
// through the settings reader, so a FIFO or a device of that name is refused at once.
void game_options_file(bool write)
{
    char path[1024];
    options_path(path, sizeof path);
    if (write) {
        char line[32];
        const int n = snprintf(line, sizeof line, "aspect=%d\n", s_aspect);
        gb_write_file_atomic(path, line, (size_t)n);
        return;
    }
    std::string text;
    // A failed read or an empty file leaves s_aspect as it was, so the caller sets the default
    // beforehand.
    if (host_read_settings_file("[FEATURES]", path, &text) != GB_FILE_READ_OK || text.empty())
        return;
    // The stream reads directly from text's buffer, so text must neither change nor go away before
    // fclose.
    FILE* f = fmemopen(text.data(), text.size(), "r");
    if (!f)
        return;
    int value = -1;
    char line[64];
    // Only the first line counts. "aspect=3" parses but names no preset and is ignored.
    if (fgets(line, sizeof line, f) && sscanf(line, "aspect=%d", &value) == 1 && valid_preset(value))
        s_aspect = value;
    fclose(f);
}

void game_options_set_aspect(int preset, bool save)
{
    if (!valid_preset(preset))
        return;
    // Choosing the current preset again keeps the rewind history.
    if (s_context && preset != s_aspect)
        gb_rewind_clear(s_context);
    s_aspect = preset;
    gb_custom_requested_width = 0;
    gb_platform_features_scale(s_aspect);
    if (save)
        game_options_file(true);
}

void game_options_f2(bool down)
{
    // Acts only on the change from up to down, so a held key advances one step. The cycle is 0, 1,
    // 2, 0; from 5 it goes to (5 + 1) % 3 = 0.
    if (down && !s_f2_down)
        game_options_set_aspect((s_aspect + 1) % 3, true);
    s_f2_down = down;
}

void game_options_reset_for_tests(void)
{
    close_virtual_pad();
    s_context = nullptr;
    s_loaded = false;
    s_aspect = 0;
    s_f2_down = false;
}

bool Ui::Combo(const char* label, int* current, const char* items, int popup_max_height)
{
    std::vector<const char*> shown;
    // Each step skips one text and its NUL. In "English\0Deutsch\0" the literal's own final NUL
    // forms the empty text that ends the walk; without the written last \0 the loop would run past
    // the literal.
    for (const char* p = items; p && *p; p += strlen(p) + 1)
        shown.push_back(gb_ui_text(p));
    return ImGui::Combo(gb_ui_label(label), current, shown.data(), (int)shown.size(), popup_max_height);
}

void game_on_init(GBContext* ctx)
{
    s_context = ctx;
    s_loaded = false;
    s_aspect = 0;
    s_f2_down = false;
    game_options_file(false);
    // Read after the file, so the environment wins. The override is not written back; the file
    // changes only with a later save.
    const int from_env = game_aspect_from_env_text(gb_env(GB_ENV_QUIL_ASPECT));
    if (from_env >= 0)
        s_aspect = from_env;
    gb_custom_requested_width = 0;
    gb_custom_width = 160;
    gb_platform_features_scale(s_aspect);
    fprintf(stderr, "[FEATURES] %s, aspect=%s, rewind=enabled\n", kGameId, game_aspect_name(s_aspect));
}

void game_on_frame(GBContext* ctx)
{
    // Until a ROM is present neither the game id is set nor F2 sampled.
    if (!ctx || !ctx->rom || !ctx->rom_size)
        return;
    // Once per game_on_init, which clears the flag again.
    if (!s_loaded) {
        gb_platform_set_game_id(ctx, kGameId);
        s_loaded = true;
    }
    int keys = 0;
    const Uint8* state = SDL_GetKeyboardState(&keys);
    // The length check keeps the index inside SDL's array; without a usable state F2 counts as up.
    game_options_f2(state && keys > kF2Scancode && state[kF2Scancode]);
}

void game_draw_overlay(GBContext* ctx)
{
    int language = gb_ui_language();
    if (Ui::Combo("Language", &language, "English\0Deutsch\0", -1))
        gb_ui_set_language(language);
    quil_draw_save_menu(ctx);
    if (!ImGui::CollapsingHeader(gb_ui_label("Game options"), ImGuiTreeNodeFlags_DefaultOpen))
        return;
    // The combo lists only presets 0 to 2, so for 5 it gets -1 and shows no selection. Picking an
    // entry then leaves full screen.
    int aspect = s_aspect > 2 ? -1 : s_aspect;
    if (Ui::Combo("Aspect ratio", &aspect, "Original (10:9)\0" "4:3\0" "16:9\0", -1))
        game_options_set_aspect(aspect, true);
    ImGui::TextWrapped("%s", gb_ui_text("The original image is stretched to the selected aspect ratio."));
    // The translated text serves as the format string, so every translation must keep exactly one
    // %s; the same goes for %.1f in the rewind line below.
    ImGui::Text(gb_ui_text("Gamepad: %s"),
                gb_ui_text(gb_platform_features_controller() ? "connected" : "not detected"));
    // Any speed above 100 shows as ticked, and unticking always returns to 100.
    bool fast = gb_platform_features_speed_get() > 100;
    if (ImGui::Checkbox(gb_ui_label("Fast-forward 4x"), &fast))
        gb_platform_features_speed(fast ? 400 : 100);
    if (ImGui::Button(gb_ui_label("Rewind one second")))
        gb_platform_rewind(ctx, 20);
    const GBRewindInfo info = ctx ? gb_rewind_info(ctx) : GBRewindInfo{};
    // Each ring entry counts as three frames at the Game Boy's 59.7275 frames per second: 20
    // entries give 60 / 59.7275, shown as 1.0 s.
    ImGui::Text(gb_ui_text("Rewind: %.1f s available"), info.count * 3.0 / 59.7275);
    ImGui::TextWrapped("%s", gb_ui_text("Hold R / left trigger to rewind; Tab / right trigger for fast-forward. "
                                        "F2 changes aspect."));
    draw_cheat_list();
}

// A result of 1 means the command was recognised and answered, not that it succeeded; failures are
// told in the reply itself.
int game_handle_debug_cmd(const char* name, int id, const char* request)
{
    if (!name)
        return 0;
    if (!strcmp(name, "features_save"))
        debug_save(request, id);
    else if (!strcmp(name, "features_virtual_pad"))
        debug_virtual_pad(request, id);
    else if (!strcmp(name, "features_set"))
        debug_set(request, id);
    else if (!strcmp(name, "features_state"))
        reply_state(id);
    else
        return 0;
    return 1;
}

void game_fill_frame_record(GBDebugFrameRecord*) {}

u16 game_max_view_width(void) { return 160; }

void game_extended_view_init(GBContext*, int, int) {}

void game_extended_view_update(GBContext*) {}

// Returns without writing tile or attribute, so a caller must not read them after a 0.
int game_extended_view_bg_tile(GBContext*, int, int, u8*, u8*) { return 0; }
