// The game viewport: the rectangle of the window (logical coordinates) that receives the game
// screen, or the screen border with the game inside it.
#pragma once

struct ViewportRect {
    int x, y, w, h;
};

// The rectangle for a picture of base size bw x bh. Without a window the picture is base size
// times the window scale preset; otherwise the scaling mode (0 Pixel Perfect, 1 Aspect Fit,
// 2 Aspect Fill, 3 Stretch) and the aspect override (1 = 4:3, 2 = 16:9, 5 = whole window)
// decide within the window size ww x wh.
ViewportRect viewport_compute(int bw, int bh, bool has_window, int ww, int wh, int scale, int mode, int aspect);

// The display name of a scaling mode (English; the menus translate it).
const char* viewport_mode_name(int mode);
