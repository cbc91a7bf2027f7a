// No settings menu yet: the seams the host calls stay empty until the menus are built.
#include "host/host_internal.h"

void host_menu_init(void) {}
void host_menu_process_event(const SDL_Event*) {}
void host_menu_shutdown(void) {}
bool host_menu_frame_begin(void) { return false; }
void host_menu_draw_settings(GBContext*) {}
void host_menu_frame_end(void) {}
void apply_imgui_theme(int) {}
