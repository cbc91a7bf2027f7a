// The host platform as the rest of the game program sees it: start-up and shutdown, the event
// pump, presentation and pacing entry points, automation setters, save-state and battery
// files and the small feature interface that the game's hooks use.
#pragma once
#include <cstddef>

#include "runtime/gb_context.h"

union SDL_Event;

// Timing of the last presentation and pacing step, in milliseconds.
struct GBPlatformTimingInfo {
    double upload_ms;
    double compose_ms;
    double present_ms;
    double render_ms;
    double vsync_ms;
    u32 cycles;
};

// Start-up, registration and shutdown.
void gb_platform_set_benchmark_mode(bool on);
bool gb_platform_init(int scale);
void gb_platform_register_context(GBContext* ctx);
void gb_platform_set_game_id(GBContext* ctx, const char* game_id);
int gb_platform_get_exit_action(void);
void gb_platform_request_restart(void);
void gb_platform_shutdown(void);
bool gb_platform_get_presented_frame(const u32** pixels, int* width, int* height);

// Feature interface for the game's hooks.
void gb_platform_features_input(u32 mask);
void gb_platform_features_menu(int open);
void gb_platform_features_speed(int percent);
int gb_platform_features_speed_get(void);
bool gb_platform_features_controller(void);
int gb_platform_features_controller_id(void);
void gb_platform_features_scale(int aspect);
void gb_platform_features_viewport(int* view_w, int* view_h, int* window_w, int* window_h);

// Event pump.
bool gb_platform_poll_events(GBContext* ctx);
void gb_platform_pump_paused_events(void);
bool gb_platform_inject_sdl_event(const SDL_Event* event);

// Presentation and pacing.
void gb_platform_render_frame(const u32* frame);
void gb_platform_present_framebuffer(const u32* frame);
void gb_platform_render_lcd_off_frame(void);
void gb_platform_get_timing_info(GBPlatformTimingInfo* out);
void gb_platform_set_title(const char* title);
bool gb_platform_get_smooth_lcd_transitions(void);
void gb_platform_set_smooth_lcd_transitions(bool on);
bool gb_platform_rewind(GBContext* ctx, int steps);
bool gb_platform_rewind_frame(GBContext* ctx);
void gb_platform_vsync(u32 cycles);
// The host's high-resolution clock in milliseconds, from an arbitrary start (for timing).
double gb_platform_now_ms(void);

// Automation: input scripts, recordings, frame dumps.
void gb_platform_set_input_script(const char* text);
void gb_platform_load_script_file(const char* path);
void gb_platform_set_input_record_file(const char* path);
void gb_platform_start_recording(const char* path);
void gb_platform_set_dump_frames(const char* list);
void gb_platform_set_dump_present_frames(const char* list);
void gb_platform_set_dump_cycle_frames(const char* list);
void gb_platform_set_screenshot_prefix(const char* prefix);
void gb_platform_check_cycle_dump(GBContext* ctx);

// Save-state slots, state files and the battery file.
bool gb_platform_savestate_slot_path(GBContext* ctx, int slot, char* buffer, size_t size);
bool gb_platform_save_state_path(GBContext* ctx, const char* path);
bool gb_platform_load_state_path(GBContext* ctx, const char* path);
bool gb_platform_load_state_data(GBContext* ctx, const u8* data, size_t length);
// The same as the two path functions for a file `name` inside an opened folder, read and
// written there and never through a link.
bool gb_platform_save_state_at(GBContext* ctx, int folder, const char* name);
bool gb_platform_load_state_at(GBContext* ctx, int folder, const char* name);
bool gb_platform_battery_path(GBContext* ctx, char* buffer, size_t size);
