// Presentation without a GL context: the colour pass on worked pixels (palette replacement, both
// correction matrices, byte order), the frames shown by the uncounted presentations, the rewind
// capture on every third guest frame, and the guest frame rate across rewinds and state loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "host/gb_platform.h"
#include "host/host_internal.h"
#include "host/platform_state.h"
#include "host/present.h"
#include "host_fixture.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_rewind.h"

namespace {

// Checks the host's presentation by calling it directly and reading back pixels, counters and
// global state. The colour tests hand present_color_pass pixels written as 0xAARRGGBB and expect
// red in the lowest byte of the result, which is the layout rgba packs. The other tests share the
// Present fixture and push frames through the platform calls. Those calls take only pixels, so
// tests that need a machine put it in g_registered_ctx before the first frame and clear it at the
// end.
u32 rgba(u32 r, u32 g, u32 b, u32 a = 0xFF) { return a << 24 | b << 16 | g << 8 | r; }

TEST(PresentColor, WorkedPixels)
{
    struct Case {
        const char* what;
        u32 in;
        int palette, correction;
        u32 out;
    };
    // Each row runs as a one-pixel frame. Palette replacement needs an exact match: 0xFFE6F6CD
    // becomes white under palette 3, while 0xFFE6F6CE, one step more blue, passes through with
    // only its bytes reordered. The row for palette 7 pins that an index past the table changes
    // nothing.
    const Case cases[] = {
        {"plain pixel only changes byte order", 0xFF102030u, 0, 0, rgba(0x10, 0x20, 0x30)},
        {"alpha is kept", 0x80FF0001u, 0, 0, rgba(0xFF, 0x00, 0x01, 0x80)},
        {"lightest shade, palette 0 untouched", 0xFFE6F6CDu, 0, 0, rgba(0xE6, 0xF6, 0xCD)},
        {"lightest shade, Black & White", 0xFFE6F6CDu, 3, 0, 0xFFFFFFFFu},
        {"shade 1, Black & White", 0xFF73BD62u, 3, 0, rgba(0xAA, 0xAA, 0xAA)},
        {"shade 2, Game Boy Pocket", 0xFF319C52u, 1, 0, rgba(0x4C, 0x55, 0x62)},
        {"darkest shade, Amber", 0xFF081010u, 4, 0, rgba(0x33, 0x00, 0x00)},
        {"shade 0, Game Boy Light", 0xFFE6F6CDu, 2, 0, rgba(0xCF, 0xE0, 0x7A)},
        {"near miss of a shade is kept", 0xFFE6F6CEu, 3, 0, rgba(0xE6, 0xF6, 0xCE)},
        {"GBC matrix", 0xFF102030u, 0, 1, rgba(18, 31, 42)},
        {"GBA matrix, pure blue clamps red at 0", 0xFF0000FFu, 0, 2, rgba(0, 63, 167)},
        {"GBC matrix on white clamps at 255", 0xFFFFFFFFu, 0, 1, rgba(255, 255, 255)},
        {"GBA matrix on white", 0xFFFFFFFFu, 0, 2, rgba(255, 255, 255)},
        {"palette first, then the matrix", 0xFF081010u, 3, 1, rgba(0, 0, 0)},
        {"out-of-range palette leaves the frame", 0xFFE6F6CDu, 7, 0, rgba(0xE6, 0xF6, 0xCD)},
    };
    for (const Case& c : cases) {
        u32 out = 0;
        present_color_pass(&c.in, &out, 1, c.palette, c.correction);
        EXPECT_EQ(out, c.out) << c.what << std::hex << ": got 0x" << out;
    }
}

TEST(PresentColor, MemoryOrderIsRgba)
{
    const u32 in = 0xFF112233u;
    u32 out = 0;
    present_color_pass(&in, &out, 1, 0, 0);
    // Reads the result as memory rather than as a number, because a texture upload sees bytes. On
    // a little-endian machine the lowest byte, red, comes first.
    const u8* bytes = (const u8*)&out;
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0xFF);
}

TEST(PresentColor, WholeFrameOfTheLightestShadeInBlackAndWhite)
{
    // A full screen of 23040 pixels shows that the pass honours its count up to the last pixel;
    // the rows above only ever convert one.
    std::vector<u32> frame(160 * 144, 0xFFE6F6CDu), out(frame.size(), 0);
    present_color_pass(frame.data(), out.data(), (int)frame.size(), 3, 0);
    for (u32 p : out)
        ASSERT_EQ(p, 0xFFFFFFFFu);
}

TEST(PresentColor, PaletteTable)
{
    // Pins the table order, since palettes are picked by index. Within a palette, colour 0 is the
    // lightest shade and colour 3 the darkest.
    EXPECT_STREQ(g_palettes[0].name, "DMG");
    EXPECT_STREQ(g_palettes[4].name, "Amber (Phosphor)");
    EXPECT_EQ(g_palettes[1].colours[0], 0xFFC9D2D5u);
    EXPECT_EQ(g_palettes[2].colours[3], 0xFF131D11u);
}

class Present : public HostTest {
protected:
    void SetUp() override
    {
        // The base setup goes first so that the two values below stand whatever it sets.
        HostTest::SetUp();
        g_benchmark_mode = true; // no GL: every step but the drawing runs
        // With no valid guest frame, the uncounted presentations have nothing to repeat, which is
        // the state the first checks of these tests start from.
        g_last_guest_framebuffer_valid = false;
    }
};

// Larger than the 160 x 144 pixels shown, and one value throughout, so a check on a single pixel
// does not depend on the row width.
std::vector<u32> filled(u32 value) { return std::vector<u32>(256 * 144, value); }

TEST_F(Present, UncountedPresentationsShowTheLcdOffFrameThenTheLastGuestFrame)
{
    const u32* pixels = nullptr;
    int w = 0, h = 0;
    // Before the first presentation there is no frame to hand out, and the call reports that by
    // returning false.
    EXPECT_FALSE(gb_platform_get_presented_frame(&pixels, &w, &h));
    gb_platform_render_lcd_off_frame();
    ASSERT_TRUE(gb_platform_get_presented_frame(&pixels, &w, &h));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 144);
    EXPECT_EQ(pixels[0], 0xFFE0F8D0u);
    EXPECT_EQ(pixels[160 * 144 - 1], 0xFFE0F8D0u);
    // An LCD-off frame counts as a presentation but not as a guest frame, so the two counters part
    // here.
    EXPECT_EQ(g_frame_count, 0);
    EXPECT_EQ(g_present_count, 1u);

    std::vector<u32> guest = filled(0xFF123456u);
    gb_platform_render_frame(guest.data());
    EXPECT_EQ(g_frame_count, 1);
    guest.assign(guest.size(), 0); // the host keeps its own copy
    gb_platform_render_lcd_off_frame();
    ASSERT_TRUE(gb_platform_get_presented_frame(&pixels, &w, &h));
    EXPECT_EQ(pixels[5], 0xFF123456u);

    std::vector<u32> intermediate = filled(0xFF00FF00u);
    gb_platform_present_framebuffer(intermediate.data());
    ASSERT_TRUE(gb_platform_get_presented_frame(&pixels, &w, &h));
    // Once a guest frame exists, the green intermediate buffer is not what is shown; the last
    // guest frame stays.
    EXPECT_EQ(pixels[5], 0xFF123456u);
    EXPECT_EQ(g_frame_count, 1);
    // Four presentations so far: LCD-off, guest, LCD-off, intermediate. Only the second raised
    // g_frame_count.
    EXPECT_EQ(g_present_count, 4u);

    gb_platform_render_frame(nullptr); // a null frame presents nothing
    EXPECT_EQ(g_present_count, 4u);

    GBPlatformTimingInfo t;
    // Starts from non-zero times so that the zero sum proves the call wrote all four fields.
    t.upload_ms = t.compose_ms = t.present_ms = t.render_ms = 9.0;
    gb_platform_get_timing_info(&t);
    EXPECT_EQ(t.upload_ms + t.compose_ms + t.present_ms + t.render_ms, 0.0);
    gb_platform_get_timing_info(nullptr);
}

TEST_F(Present, IntermediateFrameBeforeTheFirstGuestFrameIsShownAsGiven)
{
    std::vector<u32> intermediate = filled(0xFF00FF00u);
    gb_platform_present_framebuffer(intermediate.data());
    const u32* pixels = nullptr;
    ASSERT_TRUE(gb_platform_get_presented_frame(&pixels, nullptr, nullptr));
    // Compares addresses, not colours: the frame is shown from the caller's own buffer without a
    // copy, so that buffer must outlive any read of the pixels.
    EXPECT_EQ(pixels, intermediate.data());
}

TEST_F(Present, RewindSnapshotsOnEveryThirdGuestFrame)
{
    GBContext* ctx = make_context();
    ASSERT_TRUE(gb_rewind_enable(ctx, 600, 64ull * 1024 * 1024));
    g_registered_ctx = ctx;
    std::vector<u32> frame = filled(0xFF000000u);
    std::vector<u64> captures;
    for (int i = 1; i <= 9; i++) {
        gb_platform_render_frame(frame.data());
        captures.push_back(gb_rewind_info(ctx).captures);
    }
    // The count is cumulative and read after each frame, so it steps up at frames 3, 6 and 9.
    const std::vector<u64> expected = {0, 0, 1, 1, 1, 2, 2, 2, 3};
    EXPECT_EQ(captures, expected);
    g_registered_ctx = nullptr;
}

// The frame-rate badge's figure is measured over windows of at least 500 ms of guest frames. A
// rewind step or a state load sets the frame counter from the machine, back or far ahead: the
// measuring window starts again there, so the figure never turns negative or absurd.
TEST_F(Present, FrameRateAfterARewindOrAStateLoadIsNeverNegative)
{
    GBContext* ctx = make_context();
    ASSERT_TRUE(gb_rewind_enable(ctx, 600, 64ull * 1024 * 1024));
    g_registered_ctx = ctx;
    const std::string earlier = path("earlier.state"), later = path("later.state");
    ctx->frame_count = 2;
    ASSERT_TRUE(gb_context_save_state_file(ctx, earlier.c_str()));
    ctx->frame_count = 100000;
    ASSERT_TRUE(gb_context_save_state_file(ctx, later.c_str()));
    // The two files now hold counters 2 and 100000; the live machine returns to 0 before the
    // measuring window restarts.
    ctx->frame_count = 0;
    host_present_restart_fps();
    std::vector<u32> frame = filled(0xFF000000u);
    auto frames = [&](int n) {
        for (int i = 0; i < n; i++)
            gb_platform_render_frame(frame.data());
    };
    // Slightly over the 500 ms minimum, so the next guest frame closes the window.
    auto wait_a_window = [] { SDL_Delay(520); };
    struct Case {
        const char* what;
        std::function<bool()> jump;
    } const cases[] = {
        {"rewind step", [&] { return gb_platform_rewind(ctx, 5); }},
        {"state from earlier", [&] { return gb_platform_load_state_path(ctx, earlier.c_str()); }},
        {"state from later", [&] { return gb_platform_load_state_path(ctx, later.c_str()); }},
    };
    // The cases run in order on one machine. The rewind step comes first and uses the captures
    // made by its own 41 frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frames(40);
        wait_a_window();
        frames(1); // a measured window of 40 frames
        const double before = host_present_guest_fps();
        EXPECT_GT(before, 0.0);
        ASSERT_TRUE(c.jump());
        std::vector<double> seen;
        // Two rounds cover the window right after the jump and the one following it.
        for (int i = 0; i < 2; i++) {
            frames(1);
            wait_a_window();
            frames(1);
            seen.push_back(host_present_guest_fps());
        }
        for (double fps : seen) {
            EXPECT_GE(fps, 0.0);
            // Were the jump to 100000 counted as played frames, nearly 100000 of them in about
            // half a second would read as some 190000 per second.
            EXPECT_LT(fps, 1000.0);
        }
    }
    g_registered_ctx = nullptr;
}

int s_battery_saves = 0;
bool count_battery_save(GBContext*, const char*, const void*, u64)
{
    s_battery_saves++;
    return true;
}

// One write (noticed while the frame counter is still 0) is saved by the 301st call after the
// one that noticed it; a later write starts the wait again only once that save happened.
TEST_F(Present, BatteryRamIsSavedThreeHundredAndOneFramesAfterAWrite)
{
    GBContext* ctx = make_context();
    GBPlatformCallbacks cb = {};
    cb.save_battery_ram = count_battery_save;
    gb_set_platform_callbacks(ctx, &cb);
    g_registered_ctx = ctx;
    // The counter is shared at file scope, so it is cleared before the run.
    s_battery_saves = 0;
    std::vector<u32> frame = filled(0xFF000000u);
    testing::internal::CaptureStdout();
    std::vector<int> saved_at;
    ctx->eram_dirty = 1;
    // Call 1 notices the first write and call 302 saves it. The write before call 400 comes after
    // that save, so it gets its own wait and is saved at 701. The calls up to 750 show that no
    // further save follows.
    for (int call = 1; call <= 750; call++) {
        if (call == 400)
            ctx->eram_dirty = 1;
        const int before = s_battery_saves;
        gb_platform_render_frame(frame.data());
        if (s_battery_saves != before)
            saved_at.push_back(call);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(saved_at, (std::vector<int>{302, 701}));
    g_registered_ctx = nullptr;
}

} // namespace
