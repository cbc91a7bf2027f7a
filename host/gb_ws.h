// The extended view: extra columns left and right of the 160-pixel screen, armed once when the
// host registers the machine context, only for a game that opts in (or under the developer
// override). Also the optional custom renderer's width.
#pragma once
#include "runtime/gb_context.h"

extern int g_gbws_extra_left;
extern int g_gbws_extra_right;
extern i16 g_gbws_shadow_x16[40];
extern u16 g_gbws_shadow_oam_page;
extern bool g_gbws_obj_ctx_valid;
extern u8 g_gbws_obj_rel8;
extern i16 g_gbws_obj_true_raw16;
extern void (*g_gbws_wram_write_hook)(GBContext* ctx, u16 address, u8 value);
extern u16 g_gbws_watch_lo;
extern u16 g_gbws_watch_hi;

// Optional custom renderer (none in this program): fills `out` (width x 144) from the frame and
// answers non-zero, or answers 0 to have the host centre the frame on black.
extern int (*gb_custom_render)(GBContext* ctx, u32* out, int width, const u32* frame);
extern int gb_custom_requested_width; // 0 none, negative: from the window's aspect
extern int gb_custom_width;

void gb_ws_set_cli_request(int width);
// Hands the machine this layer's taps and the game's margin hooks (its extended-view table).
void gb_ws_connect(void);
// Arms the margins once when a width above 160 is asked for (ZORVEK_VIEW_WIDTH or the command
// line) and the game opts in.
void gb_ws_arm(GBContext* ctx);
void gb_ws_reapply(GBContext* ctx);
int gb_ws_render_width(void);
void gb_ws_sidecar_track(int index, int x);
// The machine's taps: work-RAM writes (the shadow OAM's X bytes and the watched range), CPU
// writes of an OAM X byte, and OAM DMA from a page (0 when it is not the shadow page).
void gb_ws_wram_write_tap(GBContext* ctx, u16 address, u8 value);
void gb_ws_sidecar_direct_oam(int index, u8 x);
int gb_ws_sidecar_dma_match(u8 page);
int gb_custom_resolve_width(int window_width, int window_height);
// Forgets that arming happened and clears the layer (tests arm it more than once).
void gb_ws_forget(void);
