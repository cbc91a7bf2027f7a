// What the settings menu's files share: the sections drawn inside the settings window and the
// per-game preference setters.
#pragma once
#include <string>

#include "host/input.h"
#include "host/platform_hooks.h"
#include "runtime/gb_context.h"

struct ImDrawData;
// Every displayed text (or format) and every widget label goes through the game program's text
// catalogue when it is drawn; the code holds English.
inline const char* ui_text(const char* text) { return gb_platform_hooks()->ui_text(text); }
inline const char* ui_label(const char* text) { return gb_platform_hooks()->ui_label(text); }

// Stores a per-game value for the active game (nothing without a key or an active game). The
// menu saves the preferences file itself afterwards.
void set_active_game_pref(const char* key, const std::string& value);
void set_active_game_pref_int(const char* key, int value);
void set_active_game_pref_bool(const char* key, bool value);

// The settings window (inside an ImGui frame) and its sections.
void draw_settings_window(GBContext* ctx);
void draw_cheats_panel(GBContext* ctx);
void draw_network_panel(void);
void draw_advanced_panel(GBContext* ctx);
void render_binding_editor(const char* title, int device, GBInputBinding table[GB_ACTION_COUNT][2], int first,
                           int end);

// The display picks of the "Advanced" section, each saving the preferences file: the fullscreen
// mode (saved only when the window switched; true then), the scale filter (0 nearest, 1 linear)
// and the window size (combo index 0-7 for scales 1-8).
bool menu_pick_fullscreen(int mode);
void menu_pick_scale_filter(int mode);
void menu_pick_window_size(int index);
// The "Shader" pick: the pipeline's shader at the index becomes active and is kept, for the
// active game too; false (nothing kept) when it cannot be used.
bool menu_pick_shader(int index);
// The text of a binding slot's button in the current language ("Press Input..." while capturing).
std::string binding_editor_label(bool capturing, const GBInputBinding& binding);

// The texts a drawn menu frame shows, read back from its vertices (each glyph's texture corner
// names its character): one line per text, told apart by their baselines and by gaps that are
// not whole spaces; glyphs outside their clip rectangle are left out.
std::string host_menu_drawn_text(const ImDrawData* data);

// "Delete Slot": removes the slot file and sets the status line.
void menu_delete_slot(GBContext* ctx, int slot);

// Pure rules of the panels, kept apart so that tests can check them without drawing.
struct MenuLatency {
    u32 start_threshold;
    u32 low_watermark;
};
MenuLatency menu_latency_for(int latency_ms, int rate, int buffer_frames);
// The one- or two-line layout of the binding editor and the slot button width for a content width.
bool binding_editor_wide(float available);
float binding_slot_width(float available, float clear_width, float spacing);
// The cheats panel's matches for a filter (table order), and the page clamped to the pages there are.
int cheats_panel_matches(const char* filter, int* out, int capacity);
int cheats_panel_pages(int matches);
// A code's value typed in hexadecimal: 0-255, else false.
bool cheat_value_from_text(const char* text, u8* value);
// The direct-connect row: two fields of `preferred` width, beside them their `labels` (with the
// spacing between the items) and the `button` (with the spacing before it). When the row is
// wider than `available`, the fields share what is left down to `minimum` each; below that the
// button goes to its own line and the fields share the row without it.
struct NetworkRowLayout {
    float field_width;
    bool button_below;
};
NetworkRowLayout network_row_layout(float available, float preferred, float minimum, float labels, float button);
// A port typed as a decimal number 1-65535, else false.
bool network_port_text(const char* text, int* port);
// The rendezvous buttons "Host via Relay" and "Refresh list" (the URL counts as set when true),
// the fields they read, and the list message.
void network_relay_host(bool url);
void network_relay_refresh(void);
void network_set_relay_fields(const char* url, const char* room);
const std::string& network_relay_list_status(void);
// Six characters from the rendezvous alphabet (no l, 0 or 1).
void network_random_room(char out[33]);
// The cheats panel's search text and page, and the network panel's link and relay messages.
extern char g_cheat_filter[64];
extern int g_cheat_page;
extern std::string g_link_status_text;
extern std::string g_relay_status;
extern bool g_link_listening;
