// The game program wires the layers above the host into it: the game's hooks, the menus' text
// catalogue and the debug server, all through the host's one hook table.
#include "diagnostics/gb_debug_server.h"
#include "frontend/game_hooks.h"
#include "frontend/gb_ui_i18n.h"
#include "host/platform_hooks.h"
#include "app/tambro_game.h"

void tambro_install_hooks(void)
{
    const GBPlatformHooks hooks = {
        .game_on_init = game_on_init,
        .game_on_frame = game_on_frame,
        .game_draw_overlay = game_draw_overlay,
        .game_handle_debug_cmd = game_handle_debug_cmd,
        .game_fill_frame_record = game_fill_frame_record,
        .game_max_view_width = game_max_view_width,
        .game_extended_view_init = game_extended_view_init,
        .game_extended_view_update = game_extended_view_update,
        .game_extended_view_bg_tile = game_extended_view_bg_tile,
        .ui_text = gb_ui_text,
        .ui_label = gb_ui_label,
        .debug_server_set_context = gb_debug_server_set_context,
        .debug_server_init = gb_debug_server_init,
        .debug_server_poll = gb_debug_server_poll,
        .debug_server_wait_if_paused = gb_debug_server_wait_if_paused,
        .debug_server_get_input_override = gb_debug_server_get_input_override,
        .debug_server_record_frame = gb_debug_server_record_frame,
        .debug_server_check_watchpoints = gb_debug_server_check_watchpoints,
        .debug_server_shutdown = gb_debug_server_shutdown,
    };
    gb_platform_set_hooks(&hooks);
}
