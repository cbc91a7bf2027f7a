// Functions the host's files call on each other.
#pragma once
#include <SDL2/SDL.h>

#include "runtime/gb_context.h"

// Event pump (events.cpp).
bool handle_runtime_event(const SDL_Event* event, GBContext* ctx);
void update_runtime_action_state(GBContext* ctx);
void apply_post_load_host_state(GBContext* ctx);
void set_app_suspended(bool suspended);
// The speed in percent the machine runs at now (max speed, fast-forward, the set speed).
int effective_speed_percent(void);

// Start-up (platform_init.cpp).
void apply_window_scale_preset(void);
// Gives the window a client area of w x h, centred on its display and never above or left of it.
void host_window_place_centred(int w, int h);
// Fills the border list from the first "borders" folder (working, state, asset folder) with PNGs.
void host_find_borders(void);

// Presentation (present.cpp, viewport.cpp, borders.cpp).
bool host_present_init(void);     // GL objects: texture, shader, vertex buffer
void host_present_shutdown(void); // deletes them (and the border textures)
void recreate_streaming_texture(void);
void update_game_viewport(void);
int border_content_width(void);
bool border_visible(void);           // a custom or Super Game Boy border is shown
void apply_border_change(void);
void host_present_apply_shader(void); // make g_shader_active the active shader
void sgb_border_cache_load(void);     // the cached Super Game Boy border of the game, if any
double host_present_guest_fps(void);  // guest frames per second, measured over 500 ms windows
// Starts a new measuring window: the frame counter was set from a loaded state or a rewind step.
void host_present_restart_fps(void);

// Menus (menu_imgui.cpp: the menu library, the settings window and its sections).
void host_menu_init(void);
void host_menu_process_event(const SDL_Event* event);
void host_menu_shutdown(void);
// One ImGui frame inside each presentation, after the game is drawn and before the swap: new
// frame, font scale, the settings menu or the statistics overlay, the frame-rate badge, render.
void host_menu_draw_frame(void);
// A cartridge (Super Game Boy) border texture exists (made from the machine's border or read
// from the cache file), shown or not. The settings menu offers its switch only then.
bool sgb_cart_border_texture_loaded(void);
// Writes the texts of the menu frame drawn last to a file (test read-back); false without a menu.
bool host_menu_write_drawn_text(const char* path);
// Applies menu theme 0-2 (any other value: the dark colours).
void apply_imgui_theme(int theme);
