// What the host calls above itself: the game's hooks (start-up, every frame, the options panel,
// debug commands, the extended view), the menus' text catalogue and the debug server. The game
// program fills the table once at start-up, before gb_platform_init; the host, the debug server
// and the machine's extended view then call through it. The layers above stay out of the host's
// includes and its link line: the only way up is this table.
#pragma once
#include "runtime/gb_context.h"

struct GBDebugFrameRecord;

struct GBPlatformHooks {
    // The game's hooks.
    void (*game_on_init)(GBContext* ctx);
    void (*game_on_frame)(GBContext* ctx);
    void (*game_draw_overlay)(GBContext* ctx);
    // 1 when the game handled the debug command (and replied itself), 0 when it is not the game's.
    int (*game_handle_debug_cmd)(const char* name, int id, const char* request);
    // The game's 16 bytes of every frame record of the debug server.
    void (*game_fill_frame_record)(GBDebugFrameRecord* record);
    // The widest picture the game can show; 160 keeps the extended view off.
    u16 (*game_max_view_width)(void);
    void (*game_extended_view_init)(GBContext* ctx, int left, int right);
    void (*game_extended_view_update)(GBContext* ctx);
    // The background of a margin column: negative blank, positive tile and attribute given, 0 the
    // background map's own.
    int (*game_extended_view_bg_tile)(GBContext* ctx, int column, int line, u8* tile, u8* attribute);

    // The text catalogue: every displayed text and every widget label of the menus passes here.
    const char* (*ui_text)(const char* text);
    const char* (*ui_label)(const char* text);

    // The debug server (JSON lines over TCP on 127.0.0.1), started when a context is registered.
    void (*debug_server_set_context)(GBContext* ctx);
    int (*debug_server_init)(int port);
    void (*debug_server_poll)(void);
    void (*debug_server_wait_if_paused)(void);
    // The joypad mask a client holds, or -1 for none.
    int (*debug_server_get_input_override)(void);
    void (*debug_server_record_frame)(void);
    void (*debug_server_check_watchpoints)(void);
    void (*debug_server_shutdown)(void);
};

// Copies the table; a null slot, or a null table, gets the neutral answer: nothing happens, no
// debug command is the game's, the view stays 160 wide, texts are shown as given, no debug
// server runs.
void gb_platform_set_hooks(const GBPlatformHooks* hooks);
// The table in use; every slot is set.
const GBPlatformHooks* gb_platform_hooks(void);
