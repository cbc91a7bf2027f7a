// The game viewport for each scaling mode, aspect override and border, as worked examples.
#include <gtest/gtest.h>

#include "host/gb_platform.h"
#include "host/platform_state.h"
#include "host/viewport.h"
#include "host_fixture.h"

namespace {

TEST(Viewport, WorkedExamples)
{
    struct Case {
        const char* what;
        int bw, bh;
        bool window;
        int ww, wh, scale, mode, aspect;
        ViewportRect expected;
    };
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
    for (const Case& c : cases) {
        const ViewportRect r = viewport_compute(c.bw, c.bh, c.window, c.ww, c.wh, c.scale, c.mode, c.aspect);
        EXPECT_EQ(r.x, c.expected.x) << c.what;
        EXPECT_EQ(r.y, c.expected.y) << c.what;
        EXPECT_EQ(r.w, c.expected.w) << c.what;
        EXPECT_EQ(r.h, c.expected.h) << c.what;
    }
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
    g_scale = 4;
    gb_platform_features_scale(2);
    EXPECT_EQ(g_render_scaling_mode, 3);
    EXPECT_EQ(g_features_stretch_aspect, 2);
    gb_platform_features_scale(0);
    EXPECT_EQ(g_render_scaling_mode, 0);
    EXPECT_EQ(g_features_stretch_aspect, 0);
    EXPECT_EQ(g_game_viewport[0], 0);
    EXPECT_EQ(g_game_viewport[2], 640);
    EXPECT_EQ(g_game_viewport[3], 576);
}

} // namespace
