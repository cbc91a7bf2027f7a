// The game's own hooks into the host. The game program supplies them; until its front end does,
// neutral stand-ins answer for them.
#pragma once
#include "runtime/gb_context.h"

void game_on_init(GBContext* ctx);
void game_on_frame(GBContext* ctx);
void game_draw_overlay(GBContext* ctx);
// 1 when the game handled the debug command (and replied itself), 0 when it is not the game's.
int game_handle_debug_cmd(const char* name, int id, const char* request);
// The widest picture the game can show; 160 keeps the extended view off.
u16 game_max_view_width(void);
void game_extended_view_init(GBContext* ctx, int left, int right);
