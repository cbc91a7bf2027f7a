// Neutral answers for the game's hooks until the game's front end provides them: nothing at
// start-up or per frame, no panel, no debug commands, no extended view.
#include "host/game_hooks.h"
#include "runtime/gb_run.h"

#define STAND_IN __attribute__((weak))

STAND_IN void game_on_init(GBContext*) {}
STAND_IN void game_on_frame(GBContext*) {}

STAND_IN void game_draw_overlay(GBContext*) {}
STAND_IN int game_handle_debug_cmd(const char*, int, const char*) { return 0; }
STAND_IN u16 game_max_view_width(void) { return 160; }
STAND_IN void game_extended_view_init(GBContext*, int, int) {}
STAND_IN int game_dispatch_override(GBContext*, u16) { return 0; }
