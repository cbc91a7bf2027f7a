/*
 * Holds the start values of the state that the host's files share, plus the test for on/off
 * environment variables. Loading the preferences later assigns over part of these values, so code
 * that runs earlier sees the ones given here. Apart from the two atomic mobile values these are
 * plain objects, which give no synchronisation between threads.
 */
#include "host/platform_state.h"

#include <cstring>

bool g_benchmark_mode = false;
bool g_headless_mode = false;
int g_scale = 5;
// Width and height follow from scale 5: 5 * 160 = 800 and 5 * 144 = 720. The viewport repeats
// them, so a different start scale has to change all of these together.
int g_windowed_width = 800;
int g_windowed_height = 720;
int g_game_viewport[4] = {0, 0, 800, 720};
int g_fullscreen_mode = 0;
SDL_Window* g_window = nullptr;
SDL_GLContext g_gl_context = nullptr;
GBContext* g_registered_ctx = nullptr;
char g_active_game_id[64] = "";
int g_active_hardware_mode_pref = 3;
int g_exit_action = 0;
bool g_save_import_restart = false;
std::vector<std::string> g_border_files;
std::string g_border_dir;
std::atomic<u32> g_mobile_input{0};
std::atomic<bool> g_mobile_menu{false};
int g_speed_percent = 100;
int g_features_stretch_aspect = 0;
int g_render_scaling_mode = 0;

GBContext* g_last_poll_ctx = nullptr;
bool g_show_menu = false;
bool g_show_overlay = false;
bool g_max_speed_mode = false;
bool g_fast_forward_active = false;
bool g_runtime_action_pressed[GB_INPUT_ACTION_COUNT] = {};
int g_savestate_slot = 0;
char g_savestate_status[512] = "";
bool g_app_suspended = false;
bool g_renderer_reset_pending = false;
bool g_injected_event_pending = false;

i32 g_frame_count = 0;
u64 g_present_count = 0;
bool g_last_guest_framebuffer_valid = false;
const u32* g_presented_frame = nullptr;
int g_presented_width = 0;
int g_presented_height = 0;
bool g_smooth_lcd_transitions = true;
GBPlatformTimingInfo g_last_timing = {};
double g_timing_render_total = 0.0;
double g_timing_vsync_total = 0.0;
u32 g_timing_frame_count = 0;

int g_render_filter_mode = 0;
int g_palette_idx = 0;
int g_color_correction = 0;
bool g_video_widescreen = false;
int g_ui_theme = 0;
bool g_border_enabled = false;
std::string g_border_file;
bool g_sgb_colors = true;
bool g_sgb_cart_border = true;
bool g_show_fps = false;
std::string g_shader_active = "sharp";
bool g_lan_enabled = false;
std::string g_lan_uuid;
std::string g_lan_nickname;
int g_link_port = 1989;
std::string g_relay_url;
std::string g_relay_code;
char g_lan_nickname_edit[33] = "";
std::map<std::string, std::map<std::string, std::string>> g_per_game_prefs;

// Null counts as off. The comparison is exact, so "1" and "TRUE" are on, while "True", "2" and "1
// " are off.
bool host_env_flag_value(const char* value)
{
    if (!value)
        return false;
    static const char* const kSet[] = {"1", "true", "TRUE", "yes", "YES", "on", "ON"};
    for (const char* s : kSet)
        if (strcmp(value, s) == 0)
            return true;
    return false;
}

bool host_env_flag(GBEnvVar var) { return host_env_flag_value(gb_env(var)); }
