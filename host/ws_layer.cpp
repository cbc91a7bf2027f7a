// The extended view's layer: arming the margins for a game that opts in, the wide object
// positions followed through work RAM and OAM DMA, and the width of the optional custom renderer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/gb_ws.h"
#include "host/platform_hooks.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_env.h"

// Widens the 160-pixel view by a left and a right margin and keeps 16-bit X positions for the 40
// objects. gb_ws_connect installs the callbacks, and gb_ws_arm works out the margins and hands
// them to the PPU. Writes to the shadow page in work RAM update g_gbws_shadow_x16, which a DMA
// from that page copies to g_gbws_oam_x16. gb_ws_forget also clears the hooks, so gb_ws_connect
// must run again after it.
int g_gbws_extra_left = 0;
int g_gbws_extra_right = 0;
i16 g_gbws_shadow_x16[40];
u16 g_gbws_shadow_oam_page = 0;
bool g_gbws_obj_ctx_valid = false;
u8 g_gbws_obj_rel8 = 0;
i16 g_gbws_obj_true_raw16 = 0;
void (*g_gbws_wram_write_hook)(GBContext* ctx, u16 address, u8 value) = nullptr;
// The low bound starts above the high one, so no address matches until a range is set.
u16 g_gbws_watch_lo = 1;
u16 g_gbws_watch_hi = 0;

int (*gb_custom_render)(GBContext* ctx, u32* out, int width, const u32* frame) = nullptr;
int gb_custom_requested_width = 0;
int gb_custom_width = 160;

static int s_cli_request = 0;
static bool s_armed_once = false;

void gb_ws_set_cli_request(int width) { s_cli_request = width; }

static void clear_x_tables(void)
{
    memset(g_gbws_oam_x16, 0, sizeof(u16) * 40);
    memset(g_gbws_shadow_x16, 0, sizeof g_gbws_shadow_x16);
}

// A usable environment value wins over the command-line request. Text that is not a number, zero,
// a negative or 100000 and above falls back to that request.
static int requested_width(void)
{
    const char* env = gb_env(GB_ENV_ZORVEK_VIEW_WIDTH);
    if (env && *env) {
        long v = strtol(env, nullptr, 10);
        if (v > 0 && v < 100000)
            return (int)v;
    }
    return s_cli_request;
}

void gb_ws_connect(void)
{
    const GBPlatformHooks* hooks = gb_platform_hooks();
    g_gbws_hooks.wram_write_tap = gb_ws_wram_write_tap;
    g_gbws_hooks.direct_oam_x = gb_ws_sidecar_direct_oam;
    g_gbws_hooks.dma_match = gb_ws_sidecar_dma_match;
    g_gbws_hooks.reapply = gb_ws_reapply;
    g_gbws_hooks.game_update = hooks->game_extended_view_update;
    g_gbws_hooks.game_bg_tile = hooks->game_extended_view_bg_tile;
}

void gb_ws_arm(GBContext* ctx)
{
    if (!ctx || !ctx->ppu || s_armed_once)
        return;
    const int request = requested_width();
    if (request < 161)
        return;
    const char* wip = gb_env(GB_ENV_ZORVEK_WS_WIP);
    const bool override_on = wip && wip[0] == '1';
    const int game_width = gb_platform_hooks()->game_max_view_width();
    if (game_width <= 160 && !override_on) {
        fprintf(stderr, "[GBWS] view width %d requested but this game has not opted in; rendering faithful 160x144\n",
                request);
        return;
    }
    const int cap = override_on ? 256 : (game_width < 256 ? game_width : 256);
    const int width = request < cap ? request : cap;
    const int extra = width - 160;
    const int left = extra / 2;
    // An odd pixel goes to the right: width 201 has 41 extra, split into 20 and 21.
    const int right = extra - left;
    g_gbws_extra_left = left;
    g_gbws_extra_right = right;
    g_gbws_active = 1;
    g_gbws_pillarbox = override_on ? 0 : 1;
    g_gbws_pillarbox_left = 0;
    g_gbws_pillarbox_right = 0;
    clear_x_tables();
    ppu_set_view_margins(ctx->ppu, left, right);
    // Set only once the margins are in force, so a refused call does not block a later one.
    s_armed_once = true;
    fprintf(stderr, "[GBWS] extended view armed: %dx%d (+%d left, +%d right)%s\n", 160 + left + right, 144, left,
            right, override_on ? " [WS_WIP dev override]" : "");
    gb_platform_hooks()->game_extended_view_init(ctx, left, right);
}

// Puts the existing margins back into the PPU and drops tracked positions, without computing the
// width again or calling the game's init hook.
void gb_ws_reapply(GBContext* ctx)
{
    if (!g_gbws_active || !ctx || !ctx->ppu)
        return;
    ppu_set_view_margins(ctx->ppu, g_gbws_extra_left, g_gbws_extra_right);
    clear_x_tables();
    g_gbws_obj_ctx_valid = false;
}

int gb_ws_render_width(void) { return 160 + g_gbws_extra_left + g_gbws_extra_right; }

void gb_ws_sidecar_track(int index, int x)
{
    if (index < 0 || index > 39)
        return;
    int entry = x & 0xFF;
    if (g_gbws_obj_ctx_valid) {
        // The signed 8-bit difference survives wrapping: with a reference byte of 250 and true
        // position 250, byte 4 gives d = 10 and true_x = 260. Outside the accepted ranges the
        // plain byte is kept.
        const int d = (i8)(u8)(entry - g_gbws_obj_rel8);
        const int true_x = g_gbws_obj_true_raw16 + d;
        if (d >= -32 && d <= 56 && true_x >= -256 && true_x <= 511)
            entry = true_x;
    }
    g_gbws_shadow_x16[index] = (i16)entry;
}

void gb_ws_wram_write_tap(GBContext* ctx, u16 address, u8 value)
{
    const u8 low = (u8)address;
    // X is byte 1 of each 4-byte object entry, so low byte 5 belongs to object 1.
    if (g_gbws_oam_sidecar && (address & 3) == 1 && (address >> 8) == g_gbws_shadow_oam_page && (low & ~2) <= 0x9F)
        gb_ws_sidecar_track(low / 4, value);
    if (g_gbws_wram_write_hook && address >= g_gbws_watch_lo && address <= g_gbws_watch_hi)
        g_gbws_wram_write_hook(ctx, address, value);
}

int gb_ws_sidecar_dma_match(u8 page)
{
    if (!g_gbws_oam_sidecar)
        return 1;
    // Page 0 means none learned yet. The first DMA page is adopted and kept until gb_ws_forget,
    // and other pages return 0 with the table untouched.
    if (g_gbws_shadow_oam_page == 0)
        g_gbws_shadow_oam_page = page;
    if (g_gbws_shadow_oam_page != page)
        return 0;
    for (int i = 0; i < 40; i++)
        g_gbws_oam_x16[i] = (u16)g_gbws_shadow_x16[i];
    return 1;
}

void gb_ws_sidecar_direct_oam(int index, u8 x)
{
    if (index < 0 || index > 39 || !g_gbws_oam_sidecar)
        return;
    // Both tables are written so that a later DMA copy does not bring back an older shadow value.
    g_gbws_oam_x16[index] = x;
    g_gbws_shadow_x16[index] = x;
}

// A requested width of 0 means off, a positive one is used as given, and a negative one follows
// the window's shape at height 144. A 1920 x 1080 window gives 256.
int gb_custom_resolve_width(int window_width, int window_height)
{
    if (!gb_custom_render || gb_custom_requested_width == 0)
        return 160;
    int width;
    if (gb_custom_requested_width > 0)
        width = gb_custom_requested_width;
    else if (window_height <= 0)
        width = 256;
    else
        width = (int)(((long long)window_width * 144 + window_height / 2) / window_height);
    return width < 160 ? 160 : width > 4096 ? 4096 : width;
}

void gb_ws_forget(void)
{
    s_armed_once = false;
    s_cli_request = 0;
    g_gbws_active = 0;
    g_gbws_extra_left = 0;
    g_gbws_extra_right = 0;
    g_gbws_pillarbox = 0;
    g_gbws_obj_ctx_valid = false;
    g_gbws_shadow_oam_page = 0;
    g_gbws_hooks = GBExtendedViewHooks{};
    clear_x_tables();
}
