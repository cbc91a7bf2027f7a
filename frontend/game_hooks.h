// The game's hooks: what this game supplies to the host (start-up, every frame, the options
// panel at the top of the settings window, its debug commands) and the neutral answers it gives
// for the extended view and the debug server's frame records. The game program hands them to
// the host through its hook table.
#pragma once
#include "runtime/gb_context.h"

struct GBDebugFrameRecord;

void game_on_init(GBContext* ctx);
void game_on_frame(GBContext* ctx);
void game_draw_overlay(GBContext* ctx);
// 1 when the command is one of the game's (it replied), 0 otherwise.
int game_handle_debug_cmd(const char* name, int id, const char* request);
// No game bytes in the frame records.
void game_fill_frame_record(GBDebugFrameRecord* record);
// 160: this game does not opt in to the extended view.
u16 game_max_view_width(void);
void game_extended_view_init(GBContext* ctx, int left, int right);
void game_extended_view_update(GBContext* ctx);
// 0: the margins show the background map's own tiles.
int game_extended_view_bg_tile(GBContext* ctx, int column, int line, u8* tile, u8* attribute);
