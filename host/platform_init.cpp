// Host start-up, context registration, the game identifier, the serial-byte callback, the
// feature interface of the game's hooks, and shutdown.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <GLES2/gl2.h>

#include "host/audio_out.h"
#include "host/automation.h"
#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "host/host_internal.h"
#include "host/host_paths.h"
#include "host/input.h"
#include "host/platform_hooks.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "host/savefiles.h"
#include "host/viewport.h"
#include "runtime/devices/lan_discovery.h"
#include "runtime/devices/link_cable.h"
#include "runtime/devices/printer.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_cheats.h"
#include "runtime/gb_rewind.h"

// Brings the host up and down around one registered machine context, with nearly all state held in
// globals shared with the other host parts. gb_platform_init either starts SDL without a window
// for benchmark and headless runs, or opens controller, audio, window and GL context in turn,
// undoing the earlier steps on failure. gb_platform_register_context then ties a machine to the
// callbacks, the debug server and the game's hooks, and gb_platform_set_game_id applies that
// game's stored preferences. The window helpers turn scale and border into a size that the later
// viewport update relies on. gb_platform_shutdown releases everything SDL-based before SDL itself
// goes down.
static GBPrinter* g_printer = nullptr;
// Cleared at each registration and set once the output name has been built from the ROM, so the
// title is read once per context.
static bool g_printer_prefix_resolved = false;

static void platform_on_serial_byte(GBContext* ctx, u8 byte);
static bool fit_window_preset(WindowPlacement* place);

// The entries are positional and must follow the member order of GBPlatformCallbacks; a null entry
// leaves that callback unset.
static const GBPlatformCallbacks kCallbacks = {
    nullptr,
    on_audio_sample,
    nullptr,
    platform_on_serial_byte,
    sdl_load_battery_ram,
    sdl_save_battery_ram,
    sdl_load_rtc_data,
    sdl_save_rtc_data,
};

static const GBLanPrefsHooks kLanHooks = {prefs_lan_get, prefs_lan_set};

void gb_platform_set_benchmark_mode(bool on) { g_benchmark_mode = on; }

// Runs before the preferences are loaded, so these are starting values. Running it later would
// throw away a loaded scale or fullscreen mode.
static void reset_run_state(int scale)
{
    // The scale is held to 1 to 8: 0 becomes 1 and 12 becomes 8. A scale of 3 gives a 480x432
    // window.
    g_scale = scale < 1 ? 1 : scale > 8 ? 8 : scale;
    g_windowed_width = g_scale * 160;
    g_windowed_height = g_scale * 144;
    g_game_viewport[0] = 0;
    g_game_viewport[1] = 0;
    g_game_viewport[2] = g_windowed_width;
    g_game_viewport[3] = g_windowed_height;
    g_exit_action = 0;
    g_frame_count = 0;
    // Joypad lines are active low, so 0xFF means that no button is held. Both sources are released
    // before update_effective_joypad_state combines them below.
    g_manual_joypad_dpad = g_manual_joypad_buttons = 0xFF;
    g_script_joypad_dpad = g_script_joypad_buttons = 0xFF;
    g_fullscreen_mode = 0;
    g_app_suspended = false;
    g_renderer_reset_pending = false;
    g_show_overlay = false;
    g_max_speed_mode = false;
    cancel_binding_capture();
    update_effective_joypad_state();
    g_present_count = 0;
    g_last_guest_framebuffer_valid = false;
    g_presented_frame = nullptr;
    g_presented_width = 0;
    g_presented_height = 0;
    g_last_timing = {};
    g_timing_render_total = 0.0;
    g_timing_vsync_total = 0.0;
    g_timing_frame_count = 0;
}

// The ending is compared without regard to case, so "A.PNG" passes. The cast to unsigned char
// matters because tolower is undefined for negative char values.
static bool is_png_name(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = (char)tolower((unsigned char)c);
    return ext == ".png";
}

// The first of the working folder's, the state folder's and the asset folder's "borders"
// folders that holds PNG files provides the border list.
void host_find_borders(void)
{
    // Both are emptied first, so a search that finds nothing leaves no entries from an earlier
    // one.
    g_border_files.clear();
    g_border_dir.clear();
    std::vector<std::string> candidates = {"borders"};
    // The folder strings are joined without a separator, so they have to end in one for the result
    // to lie inside them.
    if (*gb_host_state_dir())
        candidates.push_back(std::string(gb_host_state_dir()) + "borders");
    if (*gb_host_asset_dir())
        candidates.push_back(std::string(gb_host_asset_dir()) + "borders");
    for (const std::string& folder : candidates) {
        // The error code form makes a missing folder answer false instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            continue;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            std::error_code ec2;
            if (entry.is_regular_file(ec2) && is_png_name(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        }
        // A folder without PNG files does not end the search; the next candidate still gets its
        // turn.
        if (names.empty())
            continue;
        // Directory iteration has no defined order, so sorting keeps the list the same from run to
        // run.
        std::sort(names.begin(), names.end());
        g_border_files = names;
        g_border_dir = folder;
        fprintf(stderr, "[BORDER] Found %zu border(s) in %s\n", g_border_files.size(), folder.c_str());
        return;
    }
    fprintf(stderr, "[BORDER] No borders/ directory found (looked in cwd and exe dir)\n");
}

// glGetString returns null on an error, and a null must not reach the %s of the log line.
static const char* gl_text(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? (const char*)text : "(null)";
}

// The preference hooks go in before gb_lan_init, and the port is set before discovery may be
// enabled, so it is never switched on here without its port.
static void start_lan_discovery(void)
{
    gb_lan_set_prefs_hooks(&kLanHooks);
    gb_lan_init();
    gb_lan_set_advertised_port((u16)g_link_port);
    if (g_lan_enabled)
        gb_lan_set_enabled(true);
    const char* nickname = gb_lan_self_nickname();
    // A null nickname becomes an empty edit field, and a long one is cut to the buffer with its
    // terminator kept.
    snprintf(g_lan_nickname_edit, sizeof g_lan_nickname_edit, "%s", nickname ? nickname : "");
}

// For failures after SDL_Init has succeeded. The audio device and controllers are released while
// SDL is still running, and the caller must already have destroyed its window.
static void fail_init_with_sdl_down(void)
{
    close_audio_output_device();
    g_audio_output_devices.clear();
    clear_controller_state();
    SDL_Quit();
}

// On false SDL has been shut down again, so the caller has nothing to undo. On true in benchmark
// mode there is no window, GL context, menu or LAN discovery.
bool gb_platform_init(int scale)
{
    if (!g_headless_mode)
        g_headless_mode = host_env_flag(GB_ENV_TRAVOK_HEADLESS);
    // Headless implies benchmark, which selects the windowless path below and makes
    // gb_platform_vsync return without waiting.
    g_benchmark_mode = g_headless_mode || g_benchmark_mode || host_env_flag(GB_ENV_TRAVOK_BENCHMARK);
    reset_run_state(scale);
    keybinds_init(nullptr);

    if (g_benchmark_mode) {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The event subsystem is requested only for headless runs; a plain benchmark asks for the
        // timer alone.
        if (SDL_Init(SDL_INIT_TIMER | (g_headless_mode ? SDL_INIT_EVENTS : 0)) != 0) {
            fprintf(stderr, "[SDL] SDL_Init failed in %s mode: %s\n", g_headless_mode ? "headless" : "benchmark",
                    SDL_GetError());
            SDL_Quit();
            return false;
        }
        if (g_headless_mode)
            fprintf(stderr, "[SDL] headless: no window, event queue live\n");
        load_runtime_preferences();
        return true;
    }

    fprintf(stderr, "[SDL] Initializing SDL...\n");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0) {
        fprintf(stderr, "[SDL] SDL_Init failed: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    // Has to come before the window is made, since the fullscreen mode and scale are read from
    // globals below.
    load_runtime_preferences();
    fprintf(stderr, "[SDL] SDL initialized.\n");

    clear_controller_state();
    open_first_available_controller();

    refresh_audio_output_devices();
    reopen_audio_output_device(false);

    fprintf(stderr, "[SDL] Creating window...\n");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both. They ask for OpenGL ES 2.0 with double buffering and no depth buffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (g_fullscreen_mode == 1)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (g_fullscreen_mode == 2)
        flags |= SDL_WINDOW_FULLSCREEN;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    WindowPlacement place;
    // There is no window yet, so the fit uses display 0 and zero decorations. If the display is
    // unknown, the size from the globals and the centred position stay.
    if (fit_window_preset(&place)) {
        g_windowed_width = place.w;
        g_windowed_height = place.h;
        x = place.x;
        y = place.y;
    }
    g_window = SDL_CreateWindow("Velmoran", x, y, g_windowed_width, g_windowed_height, flags);
    if (!g_window) {
        fprintf(stderr, "[SDL] SDL_CreateWindow failed: %s\n", SDL_GetError());
        fail_init_with_sdl_down();
        return false;
    }
    fprintf(stderr, "[SDL] Window created.\n");
    SDL_SetWindowMinimumSize(g_window, 160, 144);

    fprintf(stderr, "[SDL] Creating GL context...\n");
    // From here on a failure must also destroy the window, and g_window is cleared so that later
    // code does not use a dead handle.
    g_gl_context = SDL_GL_CreateContext(g_window);
    if (!g_gl_context) {
        fprintf(stderr, "[SDL] SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        fail_init_with_sdl_down();
        return false;
    }
    SDL_GL_MakeCurrent(g_window, g_gl_context);
    GLboolean compiler = GL_FALSE;
    glGetBooleanv(GL_SHADER_COMPILER, &compiler);
    fprintf(stderr, "[GL] vendor=%s | renderer=%s | version=%s | glsl=%s | shader_compiler=%s\n", gl_text(GL_VENDOR),
            gl_text(GL_RENDERER), gl_text(GL_VERSION), gl_text(GL_SHADING_LANGUAGE_VERSION), compiler ? "yes" : "NO");
    // Swaps do not wait for the display, because gb_platform_vsync already paces the frames; a
    // second wait would hold back speeds above the refresh rate.
    SDL_GL_SetSwapInterval(0);

    host_find_borders();
    apply_border_change();
    host_menu_init();
    host_present_init();
    update_game_viewport();
    start_lan_discovery();
    return true;
}

// A null context only clears the registration. Otherwise the context is kept by pointer, so it
// must outlive its registration.
void gb_platform_register_context(GBContext* ctx)
{
    g_registered_ctx = ctx;
    if (!ctx)
        return;
    gb_rewind_enable(ctx, 600, 64ull * 1024 * 1024);
    gb_set_platform_callbacks(ctx, &kCallbacks);
    // The printer is created once and shared by later contexts; clearing the flag makes the next
    // serial byte name the output after the new ROM.
    if (!g_printer)
        g_printer = gb_printer_create();
    g_printer_prefix_resolved = false;
    if (ctx->sgb) {
        gb_sgb_set_display_palettes(ctx->sgb, g_sgb_colors);
        gb_sgb_set_display_border(ctx->sgb, g_sgb_cart_border);
    }
    gb_serial_link_init_from_env();
    const GBPlatformHooks* hooks = gb_platform_hooks();
    // The debug server gets its context before it starts, and both come before the game's own
    // start-up hook. Without set hooks all three calls do nothing.
    hooks->debug_server_set_context(ctx);
    hooks->debug_server_init(0);
    hooks->game_on_init(ctx);
    gb_ws_connect();
    if (!gb_custom_render) {
        gb_ws_arm(ctx);
    } else {
        int width = gb_custom_resolve_width(g_windowed_width, g_windowed_height);
        // A negative requested width that resolves to the plain 160 is raised to 256; a request of
        // zero or more keeps the resolved width.
        if (gb_custom_requested_width < 0 && width == 160)
            width = 256;
        gb_custom_width = width;
    }
    // Either wide mode can change the picture's width, so the texture and window are rebuilt to
    // match.
    if (g_gbws_active || gb_custom_render) {
        recreate_streaming_texture();
        apply_window_scale_preset();
    }
}

// A whole decimal number (an optional minus sign, then digits only) within [lo, hi].
static bool strict_int(const std::string& text, int lo, int hi, int* out)
{
    // Skips a leading minus, so "-" alone fails for lack of digits. "+3", " 3" and "3x" are
    // refused too, and on failure the output is left untouched.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i >= text.size() || text.size() > 6)
        return false;
    for (size_t j = i; j < text.size(); j++)
        if (!isdigit((unsigned char)text[j]))
            return false;
    // With at most six characters the value lies between -99999 and 999999, so atoi cannot
    // overflow.
    const int v = atoi(text.c_str());
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// A null or empty identifier changes nothing. Otherwise the cartridge's header sets a default
// hardware mode, stored keys override it, and an absent or unreadable value leaves the current
// setting alone.
void gb_platform_set_game_id(GBContext* ctx, const char* game_id)
{
    if (!game_id || !*game_id)
        return;
    snprintf(g_active_game_id, sizeof g_active_game_id, "%s", game_id);
    // Modes are the kModes index plus one: 1 dmg, 2 sgb, 3 cgb, 4 gba. A cartridge that supports
    // both sgb and cgb without requiring cgb gets 2, because sgb is tested first.
    int pref = 1;
    if (ctx) {
        if (ctx->config.cgb_only) pref = 3;
        else if (ctx->config.sgb_supported) pref = 2;
        else if (ctx->config.cgb_supported) pref = 3;
    }
    g_active_hardware_mode_pref = pref;
    const auto game = g_per_game_prefs.find(game_id);
    if (game != g_per_game_prefs.end() && !game->second.empty()) {
        const auto& keys = game->second;
        int v = 0;
        // A name outside the list matches nothing, so the default from the cartridge stays.
        if (auto it = keys.find("hardware_mode"); it != keys.end()) {
            static const char* const kModes[4] = {"dmg", "sgb", "cgb", "gba"};
            for (int i = 0; i < 4; i++)
                if (it->second == kModes[i])
                    g_active_hardware_mode_pref = i + 1;
        }
        if (auto it = keys.find("palette"); it != keys.end() && strict_int(it->second, 0, 4, &v))
            g_palette_idx = v;
        // This choice is stored in the context itself, so it is skipped when there is none.
        if (auto it = keys.find("cgb_palette"); ctx && it != keys.end() && strict_int(it->second, -1, 11, &v))
            ctx->compat_palette_choice = v;
        // Without its own key the mode stays as it is, as it does for a game without any
        // per-game key: storing a shader must not switch the colours as well.
        if (auto it = keys.find("color_correction"); it != keys.end() && strict_int(it->second, 0, 2, &v))
            g_color_correction = v;
        if (auto it = keys.find("shader"); it != keys.end()) {
            g_shader_active = it->second;
            host_present_apply_shader();
        }
        // Only the exact text "0" turns the border off; an empty value or "00" turns it on.
        if (auto it = keys.find("custom_border"); it != keys.end())
            g_border_enabled = it->second.size() != 1 || it->second != "0";
        if (auto it = keys.find("custom_border_file"); it != keys.end())
            g_border_file = it->second;
    }
    // Written after the stored keys, so the machine gets the overridden mode and not just the
    // default.
    if (ctx)
        ctx->hardware_kind = g_active_hardware_mode_pref;
    sgb_border_cache_load();
    gb_cheats_load(gb_host_state_dir(), game_id);
}

// The link sees each byte first. The printer gets it only when the transfer is not deferred
// afterwards, and its output is named before the first byte is handed over.
static void platform_on_serial_byte(GBContext* ctx, u8 byte)
{
    gb_serial_link_on_serial_byte(ctx, byte);
    if (ctx && ctx->serial_transfer.deferred)
        return;
    if (g_printer && !g_printer_prefix_resolved && ctx && ctx->rom) {
        std::string prefix;
        // The title occupies 0x134 to 0x143, so a ROM of at least 0x144 bytes keeps the read in
        // range. A zero byte ends it early.
        if (ctx->rom_size >= 0x144) {
            for (int i = 0x134; i <= 0x143 && ctx->rom[i]; i++) {
                const char c = (char)ctx->rom[i];
                if (c >= 'A' && c <= 'Z')
                    prefix += (char)(c - 'A' + 'a');
                else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                    prefix += c;
                else
                    prefix += '_';
            }
            // "MY GAME 2!" becomes "my_game_2_" and, after this step, "my_game_2". A title of
            // symbols alone is stripped to nothing and falls back to "print".
            while (!prefix.empty() && prefix.back() == '_')
                prefix.pop_back();
        }
        if (prefix.empty())
            prefix = "print";
        // The folder is fixed from the working directory at this moment; a later change of
        // directory does not move it.
        const std::string folder = (std::filesystem::current_path() / "prints").string();
        gb_printer_set_output(g_printer, folder.c_str(), prefix.c_str());
        fprintf(stderr, "[PRINTER] Output: %s/%s_NNNN.png\n", folder.c_str(), prefix.c_str());
        g_printer_prefix_resolved = true;
    }
    if (g_printer)
        gb_printer_on_serial_byte(g_printer, ctx, byte);
}

int gb_platform_get_exit_action(void) { return g_exit_action; }

void gb_platform_request_restart(void) { g_save_import_restart = true; }

// The pixels remain the host's buffer and are not copied. Each output may be null, and on false
// none of them is written.
bool gb_platform_get_presented_frame(const u32** pixels, int* width, int* height)
{
    if (!g_presented_frame || g_presented_height == 0)
        return false;
    if (pixels)
        *pixels = g_presented_frame;
    if (width)
        *width = g_presented_width;
    if (height)
        *height = 144;
    return true;
}

// The usable area of a display and the decorations of the host's window (zeros when there is no
// window yet or the window manager does not tell). False when the display's area is unknown.
static bool display_room(int display, ViewportRect* usable, int frame[4])
{
    // If the area free of task bars cannot be read, the full bounds of the display serve instead.
    SDL_Rect r = {};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0)
        return false;
    if (r.w <= 0 || r.h <= 0)
        return false;
    *usable = ViewportRect{r.x, r.y, r.w, r.h};
    frame[0] = frame[1] = frame[2] = frame[3] = 0;
    // SDL fills these in the order top, left, bottom, right. A failed query counts as no
    // decorations and does not fail the whole call.
    if (g_window && SDL_GetWindowBordersSize(g_window, &frame[0], &frame[1], &frame[2], &frame[3]) != 0)
        frame[0] = frame[1] = frame[2] = frame[3] = 0;
    return true;
}

static int window_display(void)
{
    // Display 0 stands in both before the window exists and when SDL returns a negative error
    // index.
    const int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    return display < 0 ? 0 : display;
}

// The windowed size for the scale preset and the current picture (screen or border), brought
// down to the largest scale that fits the display; the preference keeps the chosen scale.
static bool fit_window_preset(WindowPlacement* place)
{
    // The picture is 224 lines high with a border and 144 without; its width comes from
    // border_content_width.
    const int bw = border_content_width(), bh = border_visible() ? 224 : 144;
    ViewportRect usable = {};
    int frame[4] = {};
    // On false the place still holds the size at the unreduced scale, for example 864 lines for
    // scale 6 without a border. Its position of 0,0 is only a filler, so callers centre the window
    // themselves.
    if (!display_room(window_display(), &usable, frame)) {
        *place = WindowPlacement{0, 0, bw * g_scale, bh * g_scale, g_scale};
        return false;
    }
    *place = window_preset_placement(bw, bh, g_scale, usable, frame);
    // Said once for a scale and its fitted size, not at every resize to the same one.
    static int s_told_scale = 0, s_told_w = 0, s_told_h = 0;
    if (place->scale != g_scale && (g_scale != s_told_scale || place->w != s_told_w || place->h != s_told_h)) {
        s_told_scale = g_scale;
        s_told_w = place->w;
        s_told_h = place->h;
        fprintf(stderr, "[SDL] Window scale %d does not fit the display's usable %dx%d; using scale %d\n", g_scale,
                usable.w, usable.h, place->scale);
    }
    return true;
}

// The stored windowed size is not changed here; only the live window is resized and then placed,
// with its decorations taken into account when the display is known.
void host_window_place_centred(int w, int h)
{
    if (!g_window)
        return;
    SDL_SetWindowSize(g_window, w, h);
    ViewportRect usable = {};
    int frame[4] = {};
    if (display_room(window_display(), &usable, frame)) {
        const WindowPlacement p = window_place_size(w, h, usable, frame);
        SDL_SetWindowPosition(g_window, p.x, p.y);
    } else {
        SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void apply_window_scale_preset(void)
{
    // These values stand when there is no window; with one, the fitted size replaces them.
    g_windowed_width = border_content_width() * g_scale;
    g_windowed_height = g_scale * (border_visible() ? 224 : 144);
    if (g_window) {
        WindowPlacement place;
        const bool fitted = fit_window_preset(&place);
        g_windowed_width = place.w;
        g_windowed_height = place.h;
        // In fullscreen only the stored size changes, and the live window is left alone.
        if (g_fullscreen_mode == 0) {
            SDL_SetWindowSize(g_window, place.w, place.h);
            if (fitted)
                SDL_SetWindowPosition(g_window, place.x, place.y);
            else
                SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    // Comes last because the size has only now been settled.
    update_game_viewport();
}

// Feature interface of the game's hooks.

void gb_platform_features_input(u32 mask) { g_mobile_input.exchange(mask); }

void gb_platform_features_menu(int open) { g_mobile_menu.exchange(open != 0); }

// A value outside 100 to 800 falls back to 100 and is not clamped, so 900 gives 100, not 800.
void gb_platform_features_speed(int percent) { g_speed_percent = percent >= 100 && percent <= 800 ? percent : 100; }

int gb_platform_features_speed_get(void) { return effective_speed_percent(); }

bool gb_platform_features_controller(void)
{
    // The handle can outlast an unplugged controller, so SDL is asked whether it is still
    // attached.
    return g_controller && SDL_GameControllerGetAttached(g_controller);
}

int gb_platform_features_controller_id(void) { return active_controller_instance_id(); }

// Any nonzero aspect selects scaling mode 3 and zero selects mode 0; the viewport is recomputed at
// once so the change shows without a resize.
void gb_platform_features_scale(int aspect)
{
    g_features_stretch_aspect = aspect;
    g_render_scaling_mode = aspect != 0 ? 3 : 0;
    update_game_viewport();
}

// The window size is read live and falls back to the stored windowed size without a window. Null
// outputs are skipped.
void gb_platform_features_viewport(int* view_w, int* view_h, int* window_w, int* window_h)
{
    int ww = g_windowed_width, wh = g_windowed_height;
    if (g_window)
        SDL_GetWindowSize(g_window, &ww, &wh);
    if (view_w) *view_w = g_game_viewport[2];
    if (view_h) *view_h = g_game_viewport[3];
    if (window_w) *window_w = ww;
    if (window_h) *window_h = wh;
}

// Network links and open files are closed first, then the devices. The menu and presenter shut
// down while the GL context still exists, so they can still release GL objects.
void gb_platform_shutdown(void)
{
    gb_serial_link_shutdown();
    gb_lan_shutdown();
    close_input_record_file();
    close_recording_file();
    close_audio_output_device();
    g_audio_output_devices.clear();
    gb_platform_hooks()->debug_server_shutdown();
    clear_controller_state();
    cancel_binding_capture();
    host_menu_shutdown();
    host_present_shutdown();
    // The context goes before the window it was created for, and clearing both pointers keeps a
    // second call from deleting them again.
    if (g_gl_context)
        SDL_GL_DeleteContext(g_gl_context);
    g_gl_context = nullptr;
    if (g_window)
        SDL_DestroyWindow(g_window);
    g_window = nullptr;
    // The pointer is only dropped; the context itself is not freed here.
    g_registered_ctx = nullptr;
    g_app_suspended = false;
    g_renderer_reset_pending = false;
    SDL_Quit();
}
