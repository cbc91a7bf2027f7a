// Host-wide state: one process serves one window, one GL context, one audio device and one
// machine context. Every file of the host reads and writes these; each is defined once, in
// platform_state.cpp, with its value at program start.
#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "host/gb_platform.h"
#include "runtime/gb_context.h"
#include "runtime/gb_env.h"

// Run modes and the window.
extern bool g_benchmark_mode;   // no window, no audio output, no event polling (unless headless)
extern bool g_headless_mode;    // no window but a live event queue; implies benchmark mode
extern int g_scale;             // window scale 1-8
extern int g_windowed_width;
extern int g_windowed_height;
extern int g_game_viewport[4];  // x, y, width, height inside the window
extern int g_fullscreen_mode;   // 0 windowed, 1 borderless full screen, 2 exclusive
extern SDL_Window* g_window;
extern SDL_GLContext g_gl_context;
extern GBContext* g_registered_ctx;
extern char g_active_game_id[64];
extern int g_active_hardware_mode_pref; // 1 DMG, 2 SGB, 3 CGB, 4 GBA
extern int g_exit_action;               // 0 quit, 2 restart the game
extern bool g_save_import_restart;      // reset the machine at the next event poll
extern std::vector<std::string> g_border_files;
extern std::string g_border_dir;
extern std::atomic<u32> g_mobile_input; // bit n: input action n held by the on-screen source
extern std::atomic<bool> g_mobile_menu; // the game's own menu is open
extern int g_speed_percent;
extern int g_features_stretch_aspect;
extern int g_render_scaling_mode; // 0 Pixel Perfect, 1 Aspect Fit, 2 Aspect Fill, 3 Stretch

// Event pump and runtime actions.
enum { GB_INPUT_ACTION_COUNT = 18 };
extern GBContext* g_last_poll_ctx;
extern bool g_show_menu;
extern bool g_show_overlay;
extern bool g_max_speed_mode;
extern bool g_fast_forward_active;
extern bool g_runtime_action_pressed[GB_INPUT_ACTION_COUNT];
extern int g_savestate_slot; // 0-9
extern char g_savestate_status[512];
extern bool g_app_suspended;
extern bool g_renderer_reset_pending;
extern bool g_injected_event_pending;

// Presentation bookkeeping.
extern i32 g_frame_count;  // guest frames presented (the host frame counter)
extern u64 g_present_count; // every presentation
extern bool g_last_guest_framebuffer_valid;
extern const u32* g_presented_frame;
extern int g_presented_width;
extern int g_presented_height;
extern bool g_smooth_lcd_transitions;
extern GBPlatformTimingInfo g_last_timing;
extern double g_timing_render_total;
extern double g_timing_vsync_total;
extern u32 g_timing_frame_count;

// Settings kept in the preferences file and used by presentation and the menus.
extern int g_render_filter_mode; // 1 linear, 0 nearest
extern int g_palette_idx;        // monochrome palette 0-4
extern int g_color_correction;   // 0 off, 1 GBC, 2 GBA
extern bool g_video_widescreen;
extern int g_ui_theme;
extern bool g_border_enabled;
extern std::string g_border_file;
extern bool g_sgb_colors;
extern bool g_sgb_cart_border;
extern bool g_show_fps;
extern std::string g_shader_active;
extern bool g_lan_enabled;
extern std::string g_lan_uuid;
extern std::string g_lan_nickname;
extern int g_link_port;
extern std::string g_relay_url;
extern std::string g_relay_code;
extern char g_lan_nickname_edit[33]; // the network panel's edit buffer
// Per-game settings: game identifier -> key -> value, both ordered by byte value.
extern std::map<std::string, std::map<std::string, std::string>> g_per_game_prefs;

// A flag variable of the environment counts as set only for these exact values.
bool host_env_flag_value(const char* value);
bool host_env_flag(GBEnvVar var);
