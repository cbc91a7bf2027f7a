// The table of calls above the host, with a neutral answer standing in for every empty slot so
// that callers never test for null.
#include "host/platform_hooks.h"

namespace {

void no_context(GBContext*) {}
int no_debug_command(const char*, int, const char*) { return 0; }
void no_frame_record(GBDebugFrameRecord*) {}
u16 plain_width(void) { return 160; }
void no_margins(GBContext*, int, int) {}
int map_background(GBContext*, int, int, u8*, u8*) { return 0; }
// Returns the caller's own pointer, so the text lives only as long as the caller keeps it.
const char* as_given(const char* text) { return text; }
int no_server(int) { return 0; }
void nothing(void) {}
// The answer is -1 because 0 would be read as a joypad mask.
int no_override(void) { return -1; }

const GBPlatformHooks kNeutral = {
    .game_on_init = no_context,
    .game_on_frame = no_context,
    .game_draw_overlay = no_context,
    .game_handle_debug_cmd = no_debug_command,
    .game_fill_frame_record = no_frame_record,
    .game_max_view_width = plain_width,
    .game_extended_view_init = no_margins,
    .game_extended_view_update = no_context,
    .game_extended_view_bg_tile = map_background,
    .ui_text = as_given,
    .ui_label = as_given,
    .debug_server_set_context = no_context,
    .debug_server_init = no_server,
    .debug_server_poll = nothing,
    .debug_server_wait_if_paused = nothing,
    .debug_server_get_input_override = no_override,
    .debug_server_record_frame = nothing,
    .debug_server_check_watchpoints = nothing,
    .debug_server_shutdown = nothing,
};

GBPlatformHooks s_hooks = kNeutral;

// F is deduced from all three arguments, so a neutral function with a different signature does not
// compile.
template <typename F> void take(F* slot, F given, F neutral) { *slot = given ? given : neutral; }

} // namespace

void gb_platform_set_hooks(const GBPlatformHooks* hooks)
{
    if (!hooks) {
        s_hooks = kNeutral;
        return;
    }
    const GBPlatformHooks& n = kNeutral;
    GBPlatformHooks& h = s_hooks;
    // Each call replaces the whole table: a slot that is null now goes back to neutral, even if an
    // earlier call had filled it. A hook added to the struct needs an entry in kNeutral and a line
    // here, or a function passed for it is never taken over.
    take(&h.game_on_init, hooks->game_on_init, n.game_on_init);
    take(&h.game_on_frame, hooks->game_on_frame, n.game_on_frame);
    take(&h.game_draw_overlay, hooks->game_draw_overlay, n.game_draw_overlay);
    take(&h.game_handle_debug_cmd, hooks->game_handle_debug_cmd, n.game_handle_debug_cmd);
    take(&h.game_fill_frame_record, hooks->game_fill_frame_record, n.game_fill_frame_record);
    take(&h.game_max_view_width, hooks->game_max_view_width, n.game_max_view_width);
    take(&h.game_extended_view_init, hooks->game_extended_view_init, n.game_extended_view_init);
    take(&h.game_extended_view_update, hooks->game_extended_view_update, n.game_extended_view_update);
    take(&h.game_extended_view_bg_tile, hooks->game_extended_view_bg_tile, n.game_extended_view_bg_tile);
    take(&h.ui_text, hooks->ui_text, n.ui_text);
    take(&h.ui_label, hooks->ui_label, n.ui_label);
    take(&h.debug_server_set_context, hooks->debug_server_set_context, n.debug_server_set_context);
    take(&h.debug_server_init, hooks->debug_server_init, n.debug_server_init);
    take(&h.debug_server_poll, hooks->debug_server_poll, n.debug_server_poll);
    take(&h.debug_server_wait_if_paused, hooks->debug_server_wait_if_paused, n.debug_server_wait_if_paused);
    take(&h.debug_server_get_input_override, hooks->debug_server_get_input_override,
         n.debug_server_get_input_override);
    take(&h.debug_server_record_frame, hooks->debug_server_record_frame, n.debug_server_record_frame);
    take(&h.debug_server_check_watchpoints, hooks->debug_server_check_watchpoints, n.debug_server_check_watchpoints);
    take(&h.debug_server_shutdown, hooks->debug_server_shutdown, n.debug_server_shutdown);
}

// The address never changes, so a pointer kept by a caller also sees hooks that are set later.
const GBPlatformHooks* gb_platform_hooks(void) { return &s_hooks; }
