// The game viewport for each scaling mode, aspect override and border, as worked examples.
#include <gtest/gtest.h>

#include "host/gb_platform.h"
#include "host/platform_state.h"
#include "host/viewport.h"
#include "host_fixture.h"

namespace {

TEST(Viewport, WorkedExamples)
{
    // Inputs of viewport_compute in call order: the base picture size, whether a window exists,
    // its size, the window scale preset, the scaling mode and the aspect override.
    struct Case {
        const char* what;
        int bw, bh;
        bool window;
        int ww, wh, scale, mode, aspect;
        ViewportRect expected;
    };
    // Pixel perfect takes the largest whole factor that fits both ways: 801/160 gives 5 but
    // 719/144 gives 4, so 640x576 is drawn at ((801-640)/2, (719-576)/2) = (80, 71). Aspect fit
    // takes the smaller ratio, 1080/224 = 4.82, so 256 becomes 1234. Aspect fill takes the larger,
    // 1000/160 = 6.25, so the height is 900 and y is (720-900)/2 = -90. The 16:9 row turns 1000
    // wide into 562.5 high, rounded to 563.
    const Case cases[] = {
        {"pixel perfect fills 800x720", 160, 144, true, 800, 720, 5, 0, 0, {0, 0, 800, 720}},
        {"pixel perfect 801x719 drops to 4x", 160, 144, true, 801, 719, 5, 0, 0, {80, 71, 640, 576}},
        {"window smaller than the picture keeps 1x", 160, 144, true, 100, 100, 5, 0, 0, {-30, -22, 160, 144}},
        {"border, aspect fit on 1920x1080", 256, 224, true, 1920, 1080, 5, 1, 0, {343, 0, 1234, 1080}},
        {"aspect fill overflows and is centred", 160, 144, true, 1000, 720, 5, 2, 0, {0, -90, 1000, 900}},
        {"stretch takes the window", 160, 144, true, 1000, 700, 5, 3, 0, {0, 0, 1000, 700}},
        {"unknown mode stretches", 160, 144, true, 1000, 700, 5, 9, 0, {0, 0, 1000, 700}},
        {"16:9 on 1000x1000", 160, 144, true, 1000, 1000, 5, 3, 2, {0, 218, 1000, 563}},
        {"16:9 on 2000x900", 160, 144, true, 2000, 900, 5, 3, 2, {200, 0, 1600, 900}},
        {"4:3 on 1000x1000", 160, 144, true, 1000, 1000, 5, 3, 1, {0, 125, 1000, 750}},
        {"4:3 on 1920x1080", 160, 144, true, 1920, 1080, 5, 3, 1, {240, 0, 1440, 1080}},
        {"override 5 is the whole window", 160, 144, true, 1234, 567, 5, 0, 5, {0, 0, 1234, 567}},
        {"presets 3 and 4 stretch to the window", 160, 144, true, 1234, 567, 5, 3, 3, {0, 0, 1234, 567}},
        {"no window: base size times the preset", 160, 144, false, 0, 0, 3, 0, 0, {0, 0, 480, 432}},
        {"no window with a border", 256, 224, false, 0, 0, 2, 1, 2, {0, 0, 512, 448}},
        {"zero window size counts as the base size", 160, 144, true, 0, 0, 5, 0, 0, {0, 0, 160, 144}},
        {"widened picture", 208, 144, true, 1040, 720, 5, 0, 0, {0, 0, 1040, 720}},
    };
    // The checks are non-fatal, so one wrong row still lets the later rows run; the row's text
    // says which one failed.
    for (const Case& c : cases) {
        const ViewportRect r = viewport_compute(c.bw, c.bh, c.window, c.ww, c.wh, c.scale, c.mode, c.aspect);
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.w, c.expected.w) << c.what;
        EXPECT_EQ(r.h, c.expected.h) << c.what;
    }
}

// Rows of display areas, presets and borders: the window (with its decorations) stays within
// the usable area, at the largest scale that fits, and never starts above or left of it.
TEST(WindowPreset, FitsTheUsableAreaOfTheDisplay)
{
    struct Case {
        const char* what;
        ViewportRect usable;
        int frame[4]; // top, left, bottom, right
        int scale, bw, bh;
        WindowPlacement expected;
    };
    // The preset drops until picture and frame fit. A 256x224 picture at 5x is 1120 high, more
    // than 1050, so 4x gives 1024x896 at (448, 77). On the second display the frame leaves
    // 1276x992: 7x would be 1008 high, so 6x is used, at x = 1920+2+(1276-960)/2 = 2080 and y =
    // 200+30+(992-864)/2 = 294.
    const Case cases[] = {
        {"5x fits 1080p", {0, 0, 1920, 1050}, {0, 0, 0, 0}, 5, 160, 144, {560, 165, 800, 720, 5}},
        {"5x with a border on 1080p drops to 4x", {0, 0, 1920, 1050}, {0, 0, 0, 0}, 5, 256, 224,
         {448, 77, 1024, 896, 4}},
        {"title bar counts", {0, 0, 1920, 1080}, {37, 0, 0, 0}, 5, 256, 224, {448, 110, 1024, 896, 4}},
        {"8x on 1080p drops to 7x", {0, 0, 1920, 1080}, {0, 0, 0, 0}, 8, 160, 144, {400, 36, 1120, 1008, 7}},
        {"border on 1024x768 drops to 3x", {0, 0, 1024, 768}, {0, 0, 0, 0}, 5, 256, 224, {128, 48, 768, 672, 3}},
        {"second display to the right and below", {1920, 200, 1280, 1024}, {30, 2, 2, 2}, 8, 160, 144,
         {2080, 294, 960, 864, 6}},
        {"display left of the primary", {-1280, 0, 1280, 720}, {0, 0, 0, 0}, 5, 160, 144, {-1040, 0, 800, 720, 5}},
        {"nothing fits: 1x at the top left corner", {0, 0, 150, 100}, {20, 4, 4, 4}, 5, 256, 224,
         {4, 20, 256, 224, 1}},
        {"scale 1 asked", {0, 0, 1920, 1080}, {0, 0, 0, 0}, 1, 160, 144, {880, 468, 160, 144, 1}},
        {"unknown area keeps the preset", {0, 0, 0, 0}, {0, 0, 0, 0}, 6, 256, 224, {0, 0, 1536, 1344, 6}},
        {"widened picture", {0, 0, 1366, 768}, {0, 0, 0, 0}, 5, 168, 144, {263, 24, 840, 720, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlacement p = window_preset_placement(c.bw, c.bh, c.scale, c.usable, c.frame);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.w, c.expected.w);
        EXPECT_EQ(p.h, c.expected.h);
        EXPECT_EQ(p.scale, c.expected.scale);
        // A usable width of 0 stands for an unknown area. That row has no bounds to check and
        // expects the preset unreduced, at (0, 0).
        if (c.usable.w > 0) {
            // Never above or left of the usable area; inside it whenever scale 1 fits at all.
            EXPECT_GE(p.x - c.frame[1], c.usable.x);
            EXPECT_GE(p.y - c.frame[0], c.usable.y);
            // Scale 1 itself may be too big: 256+4+4 = 264 is wider than the 150 of the "nothing
            // fits" row. Only the top left corner is kept inside there, so the right and bottom
            // edges are checked under this condition.
            if (c.bw + c.frame[1] + c.frame[3] <= c.usable.w && c.bh + c.frame[0] + c.frame[2] <= c.usable.h) {
                EXPECT_LE(p.x + p.w + c.frame[3], c.usable.x + c.usable.w);
                EXPECT_LE(p.y + p.h + c.frame[2], c.usable.y + c.usable.h);
            }
        }
    }
}

// A remembered size (leaving fullscreen) keeps its size and is centred the same way.
TEST(WindowPreset, RememberedSizeIsCentredWithinTheArea)
{
    const int frame[4] = {30, 1, 1, 1};
    // The frame leaves 1920-1-1 = 1918 by 1050-30-1 = 1019 for the contents. The spare room is
    // halved, rounding down, and the frame's left and top are added, which gives (460, 89).
    const WindowPlacement a = window_place_size(1000, 900, ViewportRect{0, 0, 1920, 1050}, frame);
    EXPECT_EQ(a.x, 1 + (1918 - 1000) / 2);
    EXPECT_EQ(a.y, 30 + (1019 - 900) / 2);
    EXPECT_EQ(a.w, 1000);
    EXPECT_EQ(a.h, 900);
    // 2000x1200 is larger than the 1918x1009 left inside the frame. Centring would give negative
    // offsets, so the position stops at the corner: x = 0+1 and y = 40+30.
    const WindowPlacement b = window_place_size(2000, 1200, ViewportRect{0, 40, 1920, 1040}, frame);
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 70);
}

TEST(Viewport, ModeNames)
{
    EXPECT_STREQ(viewport_mode_name(0), "Pixel Perfect");
    EXPECT_STREQ(viewport_mode_name(1), "Aspect Fit");
    EXPECT_STREQ(viewport_mode_name(2), "Aspect Fill");
    EXPECT_STREQ(viewport_mode_name(3), "Stretch");
}

class ViewportHost : public HostTest {};

// Without a window the game's aspect presets pick the mode and the override; the viewport is
// the base size times the window scale preset either way.
TEST_F(ViewportHost, GamePresetsSelectModeAndOverride)
{
    // With no window the viewport comes from this preset: 160*4 = 640 and 144*4 = 576, the numbers
    // checked at the end.
    g_scale = 4;
    gb_platform_features_scale(2);
    EXPECT_EQ(g_render_scaling_mode, 3);
    EXPECT_EQ(g_features_stretch_aspect, 2);
    // Going back to preset 0 after preset 2 shows that the override is cleared together with the
    // mode, rather than left over from the earlier call.
    gb_platform_features_scale(0);
    EXPECT_EQ(g_render_scaling_mode, 0);
    EXPECT_EQ(g_features_stretch_aspect, 0);
    EXPECT_EQ(g_game_viewport[0], 0);
    EXPECT_EQ(g_game_viewport[2], 640);
    EXPECT_EQ(g_game_viewport[3], 576);
}

} // namespace
