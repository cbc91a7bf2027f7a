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

// Where a window goes on a display. `usable` is the display's usable area (without task bars);
// `frame` holds the window decorations' top, left, bottom and right sizes (zeros when unknown).
// The window's client area is w x h at (x, y); `scale` is the scale it was sized for.
struct WindowPlacement {
    int x, y, w, h, scale;
};

// A client area of w x h centred in the usable area, never above or left of it (a window larger
// than the area starts at its top left corner).
WindowPlacement window_place_size(int w, int h, const ViewportRect& usable, const int frame[4]);
// The window for a picture of base size bw x bh at a preset scale: the largest scale from the
// preset down to 1 whose window with its decorations fits the usable area (1 when none fits),
// placed as window_place_size does. An empty usable area keeps the preset scale.
WindowPlacement window_preset_placement(int bw, int bh, int scale, const ViewportRect& usable, const int frame[4]);
