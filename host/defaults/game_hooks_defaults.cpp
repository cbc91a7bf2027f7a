// Neutral answers for the game's hooks until the game's front end provides them: no panel, no
// debug commands, no extended view, and the game identifier handed to the host on the first
// frame with a cartridge.
#include "host/game_hooks.h"
#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "runtime/gb_run.h"

#define STAND_IN __attribute__((weak))

static bool s_game_id_given = false;

STAND_IN void game_on_init(GBContext*)
{
    s_game_id_given = false;
    gb_custom_requested_width = 0;
    gb_custom_width = 160;
}

STAND_IN void game_on_frame(GBContext* ctx)
{
    if (!ctx || !ctx->rom || s_game_id_given)
        return;
    s_game_id_given = true;
    gb_platform_set_game_id(ctx, "TAMBRO");
}

STAND_IN void game_draw_overlay(GBContext*) {}
STAND_IN int game_handle_debug_cmd(const char*, int, const char*) { return 0; }
STAND_IN u16 game_max_view_width(void) { return 160; }
STAND_IN void game_extended_view_init(GBContext*, int, int) {}
STAND_IN int game_dispatch_override(GBContext*, u16) { return 0; }
