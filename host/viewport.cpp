// The game viewport for each scaling mode and aspect override, and the base size it starts
// from (the screen border's 256 x 224 while one is shown, else the game screen).
#include "host/viewport.h"

#include "host/borders.h"
#include "host/gb_ws.h"
#include "host/host_internal.h"
#include "host/platform_state.h"

// Computes where the picture lies in the window and where a window lies on a display.
// update_game_viewport gathers the base size, window size and settings, passes them to
// viewport_compute and stores the result in g_game_viewport. window_preset_placement chooses a
// scale and leaves the position to window_place_size. The computing functions depend on their
// arguments alone.
ViewportRect viewport_compute(int bw, int bh, bool has_window, int ww, int wh, int scale, int mode, int aspect)
{
    bw = bw > 0 ? bw : 1;
    bh = bh > 0 ? bh : 1;
    if (!has_window)
        return ViewportRect{0, 0, bw * scale, bh * scale};
    ww = ww > 0 ? ww : bw;
    wh = wh > 0 ? wh : bh;
    int w = ww, h = wh;
    if (mode == 0) {
        // Integer division gives the largest whole multiple that fits: 160 x 144 in 1000 x 700
        // allows 6 and 4, so k = 4 and the picture is 640 x 576.
        int k = ww / bw < wh / bh ? ww / bw : wh / bh;
        k = k < 1 ? 1 : k;
        w = bw * k;
        h = bh * k;
    } else if (mode == 1 || mode == 2) {
        const double rx = (double)ww / bw, ry = (double)wh / bh;
        // Fit takes the smaller ratio and Fill the larger. For 160 x 144 in 800 x 600, Fit gives
        // 667 x 600 and Fill 800 x 720.
        double s = mode == 1 ? (rx < ry ? rx : ry) : (rx > ry ? rx : ry);
        if (!(s > 0))
            s = 1.0;
        w = (int)(bw * s + 0.5);
        h = (int)(bh * s + 0.5);
    }
    // An override replaces the size the mode chose. At 4:3 in 1000 x 600, full width would need
    // height 750, so the height limits and the result is 800 x 600.
    if (aspect == 1 || aspect == 2) {
        const double r = aspect == 1 ? 4.0 / 3.0 : 16.0 / 9.0;
        const int fitted_h = (int)(ww / r + 0.5);
        if (wh >= fitted_h) {
            w = ww;
            h = fitted_h;
        } else {
            w = (int)(r * wh + 0.5);
            h = wh;
        }
    } else if (aspect == 5) {
        w = ww;
        h = wh;
    }
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    // The offsets turn negative when the picture exceeds the window, as with Fill: height 720 in
    // 600 gives y = -60, cropping both sides equally.
    return ViewportRect{(ww - w) / 2, (wh - h) / 2, w, h};
}

const char* viewport_mode_name(int mode)
{
    switch (mode) {
    case 0: return "Pixel Perfect";
    case 1: return "Aspect Fit";
    case 2: return "Aspect Fill";
    default: return "Stretch";
    }
}

bool border_visible(void) { return border_custom_shown() || sgb_cart_border_active(); }

int border_content_width(void)
{
    if (border_visible())
        return 256;
    return gb_custom_render ? gb_custom_width : gb_ws_render_width();
}

void update_game_viewport(void)
{
    const int bw = border_content_width();
    const int bh = border_visible() ? 224 : 144;
    int ww = 0, wh = 0;
    if (g_window)
        SDL_GetWindowSize(g_window, &ww, &wh);
    const ViewportRect r = viewport_compute(bw, bh, g_window != nullptr, ww, wh, g_scale, g_render_scaling_mode,
                                            g_features_stretch_aspect);
    g_game_viewport[0] = r.x;
    g_game_viewport[1] = r.y;
    g_game_viewport[2] = r.w;
    g_game_viewport[3] = r.h;
}

WindowPlacement window_place_size(int w, int h, const ViewportRect& usable, const int frame[4])
{
    const int top = frame ? frame[0] : 0, left = frame ? frame[1] : 0;
    const int bottom = frame ? frame[2] : 0, right = frame ? frame[3] : 0;
    const int room_w = usable.w - left - right, room_h = usable.h - top - bottom;
    // Centred in the room the decorations leave; a window wider or taller than that room keeps
    // its title bar and left edge on the screen rather than its middle.
    const int x = usable.x + left + (room_w > w ? (room_w - w) / 2 : 0);
    const int y = usable.y + top + (room_h > h ? (room_h - h) / 2 : 0);
    return WindowPlacement{x, y, w, h, 0};
}

WindowPlacement window_preset_placement(int bw, int bh, int scale, const ViewportRect& usable, const int frame[4])
{
    bw = bw > 0 ? bw : 1;
    bh = bh > 0 ? bh : 1;
    scale = scale < 1 ? 1 : scale;
    int k = scale;
    if (usable.w > 0 && usable.h > 0) {
        const int room_w = usable.w - (frame ? frame[1] + frame[3] : 0);
        const int room_h = usable.h - (frame ? frame[0] + frame[2] : 0);
        // For 160 x 144 at preset 6 in a room of 1000 x 700, heights 864 and 720 are too tall, so
        // k ends at 4.
        while (k > 1 && (bw * k > room_w || bh * k > room_h))
            k--;
    }
    WindowPlacement p = window_place_size(bw * k, bh * k, usable, frame);
    // window_place_size leaves scale at 0, so the chosen one is filled in here.
    p.scale = k;
    return p;
}
