// Settings picked in the menu survive a restart: each row makes one pick the way the menu does,
// starts the host's settings again from the preferences file (as the next start of the program
// does) and reads the setting back. The picks that need a window and a GL context (a fullscreen
// switch, a shader, the window placed on a real display) run in a second copy of this program
// under Xvfb (Mesa's software renderer); the first copy starts it and reports its result.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include <SDL2/SDL.h>

#include "host/gb_platform.h"
#include "host/host_internal.h"
#include "host/menu_internal.h"
#include "host/platform_state.h"
#include "host/prefs.h"
#include "host/shader_pipeline.h"
#include "host_fixture.h"

namespace {

const char* const kChildFlag = "TAMBRO_SETTINGS_TEST_CHILD";

bool in_window_child(void) { return getenv(kChildFlag) != nullptr; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Row {
    const char* what;
    std::function<void()> pick;
    const char* saved_line; // the line the preferences file holds after the pick
    std::function<void()> check_after_restart;
};

class SettingsRestart : public HostTest {
protected:
    // The game is running with fresh settings; one pick, then a restart: the settings go back to
    // their program-start values, the file is read and the game identified again.
    void run_row(const Row& row)
    {
        SCOPED_TRACE(row.what);
        remove(path("runtime_prefs.ini").c_str());
        snprintf(g_active_game_id, sizeof g_active_game_id, "%s", "TAMBRO");
        row.pick();
        const std::string saved = read_file(path("runtime_prefs.ini"));
        EXPECT_TRUE(contains(saved, row.saved_line)) << saved;
        restart();
        row.check_after_restart();
    }
    void restart(void)
    {
        reset_host_state();
        testing::internal::CaptureStderr();
        load_runtime_preferences();
        gb_platform_set_game_id(make_context(), "TAMBRO");
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(SettingsRestart, MenuPicksWithoutAWindowAreKept)
{
    const Row rows[] = {
        {"Window Size 3x", [] { menu_pick_window_size(2); }, "window.scale=3\n",
         [] {
             EXPECT_EQ(g_scale, 3);
             EXPECT_EQ(g_windowed_width, 480);
             EXPECT_EQ(g_windowed_height, 432);
         }},
        {"Window Size 8x", [] { menu_pick_window_size(7); }, "window.scale=8\n", [] { EXPECT_EQ(g_scale, 8); }},
        {"Scale Filter Linear", [] { menu_pick_scale_filter(1); }, "video.linear_filter=1\n",
         [] { EXPECT_EQ(g_render_filter_mode, 1); }},
        {"Scale Filter back to Nearest",
         [] {
             g_render_filter_mode = 1;
             menu_pick_scale_filter(0);
         },
         "video.linear_filter=0\n", [] { EXPECT_EQ(g_render_filter_mode, 0); }},
    };
    for (const Row& row : rows)
        run_row(row);
}

// Without a window there is nothing to switch: nothing is saved.
TEST_F(SettingsRestart, FullscreenWithoutAWindowSavesNothing)
{
    EXPECT_FALSE(menu_pick_fullscreen(1));
    EXPECT_EQ(g_fullscreen_mode, 0);
    EXPECT_FALSE(file_exists(path("runtime_prefs.ini")));
}

// Runs the window cases of this program under Xvfb and passes on their verdict.
TEST(SettingsRestartWindow, CasesUnderXvfb)
{
    if (in_window_child())
        GTEST_SKIP() << "this is the copy under Xvfb";
    const std::string xvfb = find_on_path("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    TempDir dir("settings_child");
    const ProcessResult r =
        run_process({xvfb, "-a", "-s", "-screen 0 1024x768x24", self, "--gtest_filter=SettingsRestartGl.*"},
                    {std::string(kChildFlag) + "=1", "ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER",
                     "SDL_AUDIODRIVER=dummy"},
                    dir.path, 120);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "[  PASSED  ]")) << r.out;
    EXPECT_FALSE(contains(r.out, "[  SKIPPED ]")) << r.out;
}

// The host's window with an OpenGL ES 2.0 context and the shader pipeline, on the 1024 x 768
// screen of Xvfb (no window manager: the usable area is the whole screen, without decorations).
class SettingsRestartGl : public SettingsRestart {
protected:
    void SetUp() override
    {
        if (!in_window_child())
            GTEST_SKIP() << "runs under Xvfb through SettingsRestartWindow.CasesUnderXvfb";
        SettingsRestart::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        g_window = SDL_CreateWindow("settings test", 0, 0, 800, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(g_window, nullptr) << SDL_GetError();
        g_gl_context = SDL_GL_CreateContext(g_window);
        ASSERT_NE(g_gl_context, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(g_window, g_gl_context);
        g_shader_pipeline = gb_shader_pipeline_create();
    }
    void TearDown() override
    {
        if (!in_window_child())
            return;
        gb_shader_pipeline_destroy(g_shader_pipeline);
        g_shader_pipeline = nullptr;
        if (g_gl_context)
            SDL_GL_DeleteContext(g_gl_context);
        if (g_window)
            SDL_DestroyWindow(g_window);
        g_gl_context = nullptr;
        g_window = nullptr;
        SDL_Quit();
        SettingsRestart::TearDown();
    }
};

TEST_F(SettingsRestartGl, MenuPicksWithAWindowAreKept)
{
    const Row rows[] = {
        {"Borderless", [] { EXPECT_TRUE(menu_pick_fullscreen(1)); }, "video.fullscreen=1\n",
         [] { EXPECT_EQ(g_fullscreen_mode, 1); }},
        {"Exclusive", [] { EXPECT_TRUE(menu_pick_fullscreen(2)); }, "video.fullscreen=2\n",
         [] { EXPECT_EQ(g_fullscreen_mode, 2); }},
        // Fresh settings show the colours uncorrected; a shader stored for the game must leave
        // them so after the restart.
        {"a shader chosen alone", [] { EXPECT_TRUE(menu_pick_shader(1)); }, "game.TAMBRO.shader=smooth\n",
         [] {
             EXPECT_EQ(g_shader_active, "smooth");
             EXPECT_EQ(gb_shader_pipeline_active(g_shader_pipeline), 1);
             EXPECT_EQ(g_color_correction, 0);
         }},
    };
    for (const Row& row : rows) {
        run_row(row);
        SDL_SetWindowFullscreen(g_window, 0);
        g_fullscreen_mode = 0;
    }
}

// A scale preset too large for the display gives the largest window that fits, centred and
// never above or left of the screen; the preference keeps the scale that was picked.
TEST_F(SettingsRestartGl, WindowSizePresetFitsTheDisplay)
{
    struct Case {
        int index;
        int w, h;
    } const cases[] = {{7, 800, 720}, {5, 800, 720}, {4, 800, 720}, {2, 480, 432}, {0, 160, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index + 1);
        testing::internal::CaptureStderr();
        menu_pick_window_size(c.index);
        const std::string err = testing::internal::GetCapturedStderr();
        SDL_PumpEvents();
        int w = 0, h = 0, x = -1, y = -1;
        SDL_GetWindowSize(g_window, &w, &h);
        SDL_GetWindowPosition(g_window, &x, &y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(g_windowed_width, c.w);
        EXPECT_EQ(g_windowed_height, c.h);
        EXPECT_EQ(x, (1024 - c.w) / 2);
        EXPECT_EQ(y, (768 - c.h) / 2);
        EXPECT_EQ(g_scale, c.index + 1);
        EXPECT_TRUE(contains(read_file(path("runtime_prefs.ini")), "window.scale=" + std::to_string(c.index + 1)));
        if (c.index + 1 > 5) {
            EXPECT_TRUE(contains(err, "does not fit the display's usable 1024x768; using scale 5\n")) << err;
        }
    }
}

} // namespace
