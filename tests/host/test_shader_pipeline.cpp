// The shader pipeline and the screen borders with a real OpenGL ES 2.0 context. The GL cases run
// in a second copy of this program started under xvfb-run (Mesa's software renderer); the first
// copy only starts it and reports its result, and skips cleanly when xvfb-run is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/borders.h"
#include "host/gb_platform.h"
#include "host/host_internal.h"
#include "host/platform_state.h"
#include "host/shader_pipeline.h"
#include "host_fixture.h"
#include "runtime/devices/sgb.h"

namespace {

const char* const kChildFlag = "TAMBRO_GL_TEST_CHILD";

bool in_gl_child(void) { return getenv(kChildFlag) != nullptr; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ShaderPipeline, NullPipelineAnswersQuietly)
{
    EXPECT_EQ(gb_shader_pipeline_count(nullptr), 0);
    EXPECT_STREQ(gb_shader_pipeline_name(nullptr, 0), "");
    EXPECT_EQ(gb_shader_pipeline_active(nullptr), -1);
    EXPECT_FALSE(gb_shader_pipeline_set_active(nullptr, 0));
    EXPECT_FALSE(gb_shader_pipeline_set_active_by_name(nullptr, "sharp"));
    gb_shader_pipeline_draw(nullptr, 1, 160, 144, 0, 0, 800, 720, 800, 720);
    gb_shader_pipeline_destroy(nullptr);
}

// Runs every GL case of this program under Xvfb and passes on its verdict.
TEST(ShaderPipeline, GlCasesUnderXvfb)
{
    if (in_gl_child())
        GTEST_SKIP() << "this is the copy under Xvfb";
    const std::string xvfb = find_on_path("xvfb-run");
    if (xvfb.empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    TempDir dir("glchild");
    const ProcessResult r = run_process(
        {xvfb, "-a", "-s", "-screen 0 1024x768x24", self, "--gtest_filter=ShaderGl.*:BorderGl.*:PresentGl.*"},
        {std::string(kChildFlag) + "=1", "ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"},
        dir.path, 120);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "[  PASSED  ]")) << r.out;
    EXPECT_FALSE(contains(r.out, "[  SKIPPED ]")) << r.out;
}

// A window with an OpenGL ES 2.0 context made the host's own.
class GlTest : public HostTest {
protected:
    void SetUp() override
    {
        if (!in_gl_child())
            GTEST_SKIP() << "runs under Xvfb through ShaderPipeline.GlCasesUnderXvfb";
        HostTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        g_window = SDL_CreateWindow("gl test", 0, 0, 800, 720, SDL_WINDOW_OPENGL);
        ASSERT_NE(g_window, nullptr) << SDL_GetError();
        g_gl_context = SDL_GL_CreateContext(g_window);
        ASSERT_NE(g_gl_context, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(g_window, g_gl_context);
        pipeline_ = gb_shader_pipeline_create();
        glViewport(0, 0, 800, 720);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        if (!in_gl_child())
            return;
        unload_border_texture();
        unload_sgb_cart_border_texture();
        for (GLuint t : textures_)
            glDeleteTextures(1, &t);
        gb_shader_pipeline_destroy(pipeline_);
        if (g_gl_context)
            SDL_GL_DeleteContext(g_gl_context);
        if (g_window)
            SDL_DestroyWindow(g_window);
        g_gl_context = nullptr;
        g_window = nullptr;
        SDL_Quit();
        HostTest::TearDown();
    }
    // A texture of w x h RGBA pixels (red in the low byte).
    GLuint texture(int w, int h, const std::vector<u32>& pixels)
    {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(t);
        return t;
    }
    // The drawn pixel at (x, y), origin at the top left; red in the low byte.
    u32 pixel(int x, int y)
    {
        u32 p = 0;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, 720 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
        return p;
    }

    GBShaderPipeline* pipeline_ = nullptr;
    std::vector<GLuint> textures_;
};

u32 red_of(u32 p) { return p & 0xFF; }
u32 green_of(u32 p) { return (p >> 8) & 0xFF; }
u32 blue_of(u32 p) { return (p >> 16) & 0xFF; }

class ShaderGl : public GlTest {};

TEST_F(ShaderGl, ProgramsAreBuiltOnFirstUseOnly)
{
    EXPECT_EQ(gb_shader_pipeline_count(pipeline_), 3);
    EXPECT_STREQ(gb_shader_pipeline_name(pipeline_, 0), "sharp");
    EXPECT_STREQ(gb_shader_pipeline_name(pipeline_, 1), "smooth");
    EXPECT_STREQ(gb_shader_pipeline_name(pipeline_, 2), "lcd");
    EXPECT_STREQ(gb_shader_pipeline_name(pipeline_, 3), "");
    EXPECT_STREQ(gb_shader_pipeline_name(pipeline_, -1), "");
    EXPECT_EQ(gb_shader_pipeline_active(pipeline_), 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(gb_shader_pipeline_program(pipeline_, i), 0u) << i;
    const GLuint t = texture(1, 1, {0xFF0000FFu});
    gb_shader_pipeline_draw(pipeline_, t, 1, 1, 0, 0, 10, 10, 800, 720);
    EXPECT_NE(gb_shader_pipeline_program(pipeline_, 0), 0u);
    EXPECT_EQ(gb_shader_pipeline_program(pipeline_, 1), 0u);
    EXPECT_TRUE(gb_shader_pipeline_set_active_by_name(pipeline_, "lcd"));
    EXPECT_NE(gb_shader_pipeline_program(pipeline_, 2), 0u);
    EXPECT_EQ(gb_shader_pipeline_program(pipeline_, 1), 0u);
    EXPECT_FALSE(gb_shader_pipeline_set_active_by_name(pipeline_, "Sharp"));
    EXPECT_FALSE(gb_shader_pipeline_set_active_by_name(pipeline_, "sharpen"));
    EXPECT_FALSE(gb_shader_pipeline_set_active(pipeline_, 3));
    EXPECT_EQ(gb_shader_pipeline_active(pipeline_), 2);
}

TEST_F(ShaderGl, FailedBuildKeepsThePreviousShaderAndIsNotTriedAgain)
{
    gb_shader_pipeline_set_fragment_source(pipeline_, 2, "#version 100\nthis is not a shader\n");
    ASSERT_TRUE(gb_shader_pipeline_set_active(pipeline_, 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_shader_pipeline_set_active_by_name(pipeline_, "lcd"));
    const std::string first = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(first, "[shader] compile failed (lcd): ")) << first;
    EXPECT_EQ(gb_shader_pipeline_active(pipeline_), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gb_shader_pipeline_set_active(pipeline_, 2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gb_shader_pipeline_program(pipeline_, 2), 0u);
    EXPECT_EQ(gb_shader_pipeline_active(pipeline_), 1);
}

// Six vertices place the texture over the rectangle with texture row 0 at the top; the
// viewport uniform maps window pixels with the origin at the top left.
TEST_F(ShaderGl, QuadCoversTheRectangleTopRowFirst)
{
    const u32 tl = 0xFF0000FFu, tr = 0xFF00FF00u, bl = 0xFFFF0000u, br = 0xFFFFFFFFu;
    const GLuint t = texture(2, 2, {tl, tr, bl, br});
    gb_shader_pipeline_draw(pipeline_, t, 2, 2, 100, 50, 200, 100, 800, 720);
    EXPECT_EQ(pixel(150, 75), tl);
    EXPECT_EQ(pixel(250, 75), tr);
    EXPECT_EQ(pixel(150, 125), bl);
    EXPECT_EQ(pixel(250, 125), br);
    EXPECT_EQ(pixel(100, 50), tl);
    EXPECT_EQ(pixel(299, 149), br);
    EXPECT_EQ(pixel(99, 75), 0xFF000000u);
    EXPECT_EQ(pixel(300, 75), 0xFF000000u);
    EXPECT_EQ(pixel(150, 49), 0xFF000000u);
    EXPECT_EQ(pixel(150, 150), 0xFF000000u);
}

// "smooth" blends neighbouring texels where "sharp" keeps hard steps.
TEST_F(ShaderGl, SmoothBlendsWhereSharpSteps)
{
    const GLuint t = texture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    gb_shader_pipeline_draw(pipeline_, t, 2, 1, 0, 0, 800, 10, 800, 720);
    EXPECT_EQ(red_of(pixel(399, 5)), 0u);
    EXPECT_EQ(red_of(pixel(400, 5)), 255u);
    ASSERT_TRUE(gb_shader_pipeline_set_active_by_name(pipeline_, "smooth"));
    gb_shader_pipeline_draw(pipeline_, t, 2, 1, 0, 0, 800, 10, 800, 720);
    const u32 mid = red_of(pixel(400, 5));
    EXPECT_GT(mid, 100u);
    EXPECT_LT(mid, 155u);
    EXPECT_EQ(red_of(pixel(0, 5)), 0u);
    EXPECT_EQ(red_of(pixel(799, 5)), 255u);
}

// "lcd" at scale 5: a texel centre keeps its colour apart from the tint, a pixel at a texel edge
// is darkened (its centre lies a tenth of a texel in: mix(0.78, 1, smoothstep(0, 1, 0.5)) = 0.89).
TEST_F(ShaderGl, LcdDarkensTexelEdgesAndTints)
{
    std::vector<u32> white(160 * 144, 0xFFFFFFFFu);
    const GLuint t = texture(160, 144, white);
    ASSERT_TRUE(gb_shader_pipeline_set_active_by_name(pipeline_, "lcd"));
    gb_shader_pipeline_draw(pipeline_, t, 160, 144, 0, 0, 800, 720, 800, 720);
    const u32 centre = pixel(52, 52);
    EXPECT_NEAR((int)red_of(centre), 253, 2);
    EXPECT_NEAR((int)green_of(centre), 255, 1);
    EXPECT_NEAR((int)blue_of(centre), 251, 2);
    const u32 edge = pixel(50, 52);
    EXPECT_NEAR((int)green_of(edge), (int)(255 * 0.89), 3);
    EXPECT_NEAR((int)blue_of(edge), (int)(255 * 0.89 * 0.9856), 3);
    const u32 corner = pixel(50, 50);
    EXPECT_NEAR((int)green_of(corner), (int)(255 * 0.89), 3);
}

class BorderGl : public GlTest {};

std::vector<u32> picture(int w, int h, u32 colour) { return std::vector<u32>((size_t)w * h, colour); }

TEST_F(BorderGl, CustomBorderLoadsOnlyAtItsSize)
{
    g_scale = 2; // the window with a border fits the 1024 x 768 screen at this scale
    ASSERT_EQ(mkdir("borders", 0755), 0);
    ASSERT_TRUE(png_write_rgba("borders/a_big.png", 320, 240, picture(320, 240, 0xFF0000FFu).data()));
    ASSERT_TRUE(png_write_rgba("borders/b_good.PNG", 256, 224, picture(256, 224, 0xFF00FF00u).data()));
    ASSERT_TRUE(write_file("borders/c_broken.png", "not a picture"));
    testing::internal::CaptureStderr();
    host_find_borders();
    g_border_enabled = true;
    g_border_idx = 0;
    apply_border_change();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_border_files.size(), 3u);
    EXPECT_TRUE(contains(err, "[BORDER] borders/a_big.png is 320x240, expected 256x224 - skipping\n")) << err;
    EXPECT_EQ(border_texture_for_draw(), 0u);
    EXPECT_FALSE(border_visible());
    EXPECT_EQ(border_content_width(), 160);

    g_border_idx = 2;
    testing::internal::CaptureStderr();
    apply_border_change();
    const std::string broken = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(broken, "[BORDER] stbi_load failed for borders/c_broken.png: ")) << broken;
    EXPECT_EQ(border_texture_for_draw(), 0u);

    g_border_idx = 1;
    apply_border_change();
    const unsigned loaded = border_texture_for_draw();
    EXPECT_NE(loaded, 0u);
    EXPECT_EQ(g_border_file, "b_good.PNG");
    EXPECT_TRUE(border_visible());
    EXPECT_EQ(border_content_width(), 256);
    EXPECT_EQ(g_windowed_width, 256 * g_scale);
    EXPECT_EQ(g_windowed_height, 224 * g_scale);
    apply_border_change(); // the same file again: nothing reloaded
    EXPECT_EQ(border_texture_for_draw(), loaded);

    g_border_enabled = false;
    apply_border_change();
    EXPECT_EQ(border_texture_for_draw(), 0u);
    EXPECT_EQ(g_windowed_width, 160 * g_scale);
}

TEST_F(BorderGl, RequestedFileNotInTheListLoadsTheFirst)
{
    ASSERT_EQ(mkdir("borders", 0755), 0);
    ASSERT_TRUE(png_write_rgba("borders/one.png", 256, 224, picture(256, 224, 0xFF00FF00u).data()));
    ASSERT_TRUE(png_write_rgba("borders/two.png", 256, 224, picture(256, 224, 0xFF0000FFu).data()));
    testing::internal::CaptureStderr();
    host_find_borders();
    testing::internal::GetCapturedStderr();
    g_border_enabled = true;
    g_border_file = "two.png";
    apply_border_change();
    EXPECT_EQ(g_border_idx, 1);
    EXPECT_EQ(g_border_file, "two.png");
    unload_border_texture();
    g_border_idx = 0;
    g_border_file = "three.png";
    apply_border_change();
    EXPECT_EQ(g_border_file, "one.png");
}

void make_border_ready(GBSgb* sgb, u32 revision, u16 colour)
{
    sgb->border_tiles_received = 1;
    sgb->border_map_received = 1;
    sgb->border_revision = revision;
    for (int p = 0; p < 4; p++)
        for (int c = 0; c < 16; c++)
            sgb->border_palettes[p][c] = colour;
}

TEST_F(BorderGl, CartridgeBorderIsCachedAndWinsOverTheCustomBorder)
{
    g_scale = 2; // the window with a border fits the 1024 x 768 screen at this scale
    GBContext* ctx = make_context();
    g_registered_ctx = ctx;
    snprintf(g_active_game_id, sizeof g_active_game_id, "%s", "TAMBRO");
    EXPECT_EQ(sgb_cart_border_cache_path(), "sgb_borders/TAMBRO.png");

    testing::internal::CaptureStderr();
    sgb_cart_border_refresh(); // no border yet
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(sgb_cart_border_active());

    make_border_ready(ctx->sgb, 1, 0x001F);
    testing::internal::CaptureStderr();
    sgb_cart_border_refresh();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "[SGB] Saved cart border cache (rev 1): sgb_borders/TAMBRO.png\n")) << err;
    EXPECT_TRUE(sgb_cart_border_active());
    EXPECT_TRUE(border_visible());
    EXPECT_EQ(g_windowed_width, 256 * g_scale);
    const unsigned cart = border_texture_for_draw();
    EXPECT_NE(cart, 0u);
    const std::string first_png = read_file("sgb_borders/TAMBRO.png");
    EXPECT_FALSE(first_png.empty());

    // The same revision again: nothing rendered or written.
    testing::internal::CaptureStderr();
    sgb_cart_border_refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A new border replaces texture contents and cache file.
    make_border_ready(ctx->sgb, 2, 0x7C00);
    testing::internal::CaptureStderr();
    sgb_cart_border_refresh();
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "(rev 2)")) << err;
    EXPECT_NE(read_file("sgb_borders/TAMBRO.png"), first_png);

    // With the custom border enabled the cartridge border is still the one drawn.
    g_border_enabled = true;
    EXPECT_EQ(border_texture_for_draw(), cart);
    // Switched off on the machine: no longer active.
    gb_sgb_set_display_border(ctx->sgb, false);
    EXPECT_FALSE(sgb_cart_border_active());
    gb_sgb_set_display_border(ctx->sgb, true);
    g_border_enabled = false;

    // Next start: the cache shows the border before the machine sends one, and stays while the
    // machine has none.
    unload_sgb_cart_border_texture();
    ctx->sgb->border_tiles_received = ctx->sgb->border_map_received = 0;
    testing::internal::CaptureStderr();
    sgb_border_cache_load();
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "[SGB] Loaded cart border cache: sgb_borders/TAMBRO.png\n")) << err;
    EXPECT_TRUE(g_sgb_cart_border_from_cache);
    EXPECT_TRUE(sgb_cart_border_active());
    sgb_cart_border_refresh();
    EXPECT_TRUE(sgb_cart_border_active());

    // A border that came from the machine goes when the machine drops it.
    make_border_ready(ctx->sgb, 3, 0x03E0);
    sgb_cart_border_refresh();
    EXPECT_FALSE(g_sgb_cart_border_from_cache);
    ctx->sgb->border_tiles_received = 0;
    sgb_cart_border_refresh();
    EXPECT_FALSE(sgb_cart_border_active());
    EXPECT_EQ(g_windowed_width, 160 * g_scale);

    // A cache file of the wrong size is ignored.
    unload_sgb_cart_border_texture();
    ASSERT_TRUE(png_write_rgba("sgb_borders/TAMBRO.png", 320, 240, picture(320, 240, 0xFFFFFFFFu).data()));
    testing::internal::CaptureStderr();
    sgb_border_cache_load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(sgb_cart_border_active());
    g_registered_ctx = nullptr;
}

class PresentGl : public GlTest {};

// The window title follows the guest frames (every 60th) and, between guest frames, every 30th
// presentation; the timing record is filled by every presentation with a window.
TEST_F(PresentGl, TitleFollowsFramesAndPresentations)
{
    ASSERT_TRUE(host_present_init());
    std::vector<u32> frame(256 * 144, 0xFF102030u);
    for (int i = 0; i < 29; i++)
        gb_platform_render_lcd_off_frame();
    EXPECT_STREQ(SDL_GetWindowTitle(g_window), "gl test");
    gb_platform_render_lcd_off_frame();
    EXPECT_STREQ(SDL_GetWindowTitle(g_window), "Velmoran - Starting... (1)");
    for (int i = 0; i < 59; i++)
        gb_platform_render_frame(frame.data());
    EXPECT_STREQ(SDL_GetWindowTitle(g_window), "Velmoran - Starting... (1)");
    gb_platform_render_frame(frame.data());
    EXPECT_STREQ(SDL_GetWindowTitle(g_window), "Velmoran - Frame 60");
    EXPECT_EQ(g_present_count, 90u);
    GBPlatformTimingInfo t = {};
    gb_platform_get_timing_info(&t);
    EXPECT_GT(t.render_ms, 0.0);
    EXPECT_GE(t.render_ms, t.present_ms);
    // Between guest frames the title changes on every 30th presentation.
    for (int i = 0; i < 30; i++)
        gb_platform_present_framebuffer(frame.data());
    EXPECT_STREQ(SDL_GetWindowTitle(g_window), "Velmoran - Frame 60 (Working...)");
    host_present_shutdown();
}

} // namespace
