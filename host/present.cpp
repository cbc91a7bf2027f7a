// Frame presentation. One presentation: bookkeeping of the guest frame, colour processing on the
// CPU, upload into the streaming texture, the border and the game drawn through the shader
// pipeline, the menus' frame, the swap and the timing record. Around a counted frame the entry
// point also feeds the debug server, saves battery RAM some time after the game wrote it and
// captures rewind snapshots.
#include "host/audio_out.h"
#include "host/automation.h"
#include "host/borders.h"
#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "host/host_internal.h"
#include "host/input.h"
#include "host/platform_hooks.h"
#include "host/platform_state.h"
#include "host/present.h"
#include "host/shader_pipeline.h"
#include "runtime/devices/color_correction.h"
#include "runtime/devices/link_cable.h"
#include "runtime/gb_env.h"
#include "runtime/gb_rewind.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GLES2/gl2.h>


// Shades run lightest first, in the order of kMonochromeShades, because present_color_pass
// replaces them by index. Entry 0 is not applied there: index 0 leaves the picture as it came.
const PresentPalette g_palettes[PRESENT_PALETTE_COUNT] = {
    {"DMG", {0xFFE0F8D0u, 0xFF88C070u, 0xFF346856u, 0xFF081820u}},
    {"Game Boy Pocket", {0xFFC9D2D5u, 0xFF8B95A0u, 0xFF4C5562u, 0xFF181C20u}},
    {"Game Boy Light", {0xFFCFE07Au, 0xFF8AA34Au, 0xFF45612Au, 0xFF131D11u}},
    {"Black & White", {0xFFFFFFFFu, 0xFFAAAAAAu, 0xFF555555u, 0xFF000000u}},
    {"Amber (Phosphor)", {0xFFFFB000u, 0xFFCB4F0Eu, 0xFF800000u, 0xFF330000u}},
};

namespace {

constexpr int kHeight = 144;
constexpr int kGuestWidth = 256;  // the LCD controller's buffer width
constexpr int kMaxWidth = 4096;   // the widest output of the custom renderer hook

// The four shades the LCD controller gives a monochrome picture, lightest first.
constexpr u32 kMonochromeShades[4] = {0xFFE6F6CDu, 0xFF73BD62u, 0xFF319C52u, 0xFF081010u};

// Weights in units of 1/1024, chosen by correction - 1; the rows give red, green and blue. Each
// row adds up to 1024, for example 893 + 123 + 8, so greys and white come out unchanged.
const i16 kCorrection[2][3][3] = {
    {{893, 123, 8}, {102, 840, 82}, {102, 133, 789}},
    {{860, 169, -5}, {92, 676, 256}, {92, 261, 671}},
};

GLuint s_game_tex = 0;
int s_game_tex_width = 0;

u32 s_last_guest[kGuestWidth * kHeight];
u32 s_lcd_off[kGuestWidth * kHeight];
bool s_lcd_off_ready = false;
// Sized for the widest frame the upload can see (the custom renderer's), so that no frame
// width overruns them.
u32 s_lut_buf[kMaxWidth * kHeight];
u32 s_upload_buf[kMaxWidth * kHeight];
u32 s_custom_framebuffer[kMaxWidth * kHeight];

ColorLut* s_color_lut = nullptr;
// Kept apart from the pointer because null is a valid answer too; without the flag it would be
// asked for again at each upload.
bool s_color_lut_resolved = false;

u32 s_fps_last_ms = 0;
i32 s_fps_last_count = 0;
double s_guest_fps = 0.0;

// Test read-back: the counted frame to read and the PNG file to write it to.
int s_readback_frame = -1;
std::string s_readback_file;
bool s_readback_resolved = false;

double now_ms(void)
{
    const u64 freq = SDL_GetPerformanceFrequency();
    return freq ? (double)SDL_GetPerformanceCounter() * 1000.0 / (double)freq : 0.0;
}

u8 clamp_channel(i32 v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

int streaming_width(void) { return gb_custom_render ? gb_custom_width : gb_ws_render_width(); }

// Sets the title only now and then: on each 60th guest frame, or on each 30th presentation that is
// not counted. Before the first guest frame, presentation 90 shows "Starting... (3)".
void update_title(bool count)
{
    char title[96];
    if (count && g_frame_count % 60 == 0) {
        snprintf(title, sizeof title, "Velmoran - Frame %d", (int)g_frame_count);
    } else if (!count && g_present_count % 30 == 0) {
        if (g_frame_count != 0)
            snprintf(title, sizeof title, "Velmoran - Frame %d (Working...)", (int)g_frame_count);
        else
            snprintf(title, sizeof title, "Velmoran - Starting... (%llu)", (unsigned long long)(g_present_count / 30));
    } else {
        return;
    }
    SDL_SetWindowTitle(g_window, title);
}

void count_guest_frame(const u32* frame)
{
    g_frame_count++;
    const u32 now = SDL_GetTicks();
    // State loads restart the window themselves; a counter that went back in any other way
    // starts a new one too rather than measuring a negative rate.
    if (s_fps_last_ms == 0 || g_frame_count < s_fps_last_count) {
        s_fps_last_ms = now;
        s_fps_last_count = g_frame_count;
    } else if (now - s_fps_last_ms >= 500) {
        // Measured over at least half a second: 30 frames in 500 ms give 60.0. The unsigned
        // difference stays right when the tick counter wraps.
        s_guest_fps = (g_frame_count - s_fps_last_count) * 1000.0 / (now - s_fps_last_ms);
        s_fps_last_ms = now;
        s_fps_last_count = g_frame_count;
    }
    // Copies the full 256 * 144 pixels whatever the render width is, so a counted frame must come
    // in a buffer of at least that size.
    memcpy(s_last_guest, frame, sizeof s_last_guest);
    g_last_guest_framebuffer_valid = true;
}

// The custom renderer hook's output, or the frame itself; gives the width to present.
const u32* apply_custom_renderer(const u32* frame, int* width)
{
    *width = gb_ws_render_width();
    if (!gb_custom_render || !g_registered_ctx)
        return frame;
    // The stored size serves as long as there is no window to ask.
    int ww = g_windowed_width, wh = g_windowed_height;
    if (g_window)
        SDL_GetWindowSize(g_window, &ww, &wh);
    int out_width = gb_custom_resolve_width(ww, wh);
    // Keeps the width within the buffers, which hold kMaxWidth pixels a row at most; the hook
    // writes into one of them directly.
    out_width = out_width < 1 ? 1 : out_width > kMaxWidth ? kMaxWidth : out_width;
    // The global has to change first, because recreate_streaming_texture takes the new width from
    // it.
    if (out_width != gb_custom_width) {
        gb_custom_width = out_width;
        recreate_streaming_texture();
        update_game_viewport();
    }
    // On a result of 0 the guest frame is shown centred on black instead. With a guest width of
    // 160 and an output of 256, left is 48. If the output is narrower than the frame, each row
    // keeps its left part.
    if (gb_custom_render(g_registered_ctx, s_custom_framebuffer, out_width, frame) == 0) {
        const int fw = *width < out_width ? *width : out_width;
        const int left = (out_width - fw) / 2;
        for (int y = 0; y < kHeight; y++) {
            u32* row = s_custom_framebuffer + (size_t)y * out_width;
            for (int x = 0; x < out_width; x++)
                row[x] = 0xFF000000u;
            memcpy(row + left, frame + (size_t)y * *width, (size_t)fw * sizeof(u32));
        }
    }
    *width = gb_custom_width;
    return s_custom_framebuffer;
}

void upload(const u32* frame, int width)
{
    if (!s_color_lut_resolved) {
        s_color_lut = color_lut_create_from_env();
        s_color_lut_resolved = true;
    }
    // The table writes to its own buffer and the colour pass to another, so the caller's frame,
    // which g_presented_frame may still point at, stays unchanged.
    if (s_color_lut && !color_lut_is_passthrough(s_color_lut)) {
        color_lut_map_argb8888(s_color_lut, frame, s_lut_buf, width, kHeight);
        frame = s_lut_buf;
    }
    present_color_pass(frame, s_upload_buf, width * kHeight, g_palette_idx, g_color_correction);
    glBindTexture(GL_TEXTURE_2D, s_game_tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, s_upload_buf);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void compose(int width, int dw, int dh)
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_window, &ww, &wh);
    // The window size is a divisor below, so zero must not get through.
    ww = ww < 1 ? 1 : ww;
    wh = wh < 1 ? 1 : wh;
    glViewport(0, 0, dw, dh);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    sgb_cart_border_refresh();
    const GLuint border = border_texture_for_draw();
    // Without a pipeline the result is just the cleared black background.
    GBShaderPipeline* p = g_shader_pipeline;
    if (!p)
        return;
    // The viewport is in window units while GL draws in pixels. On a high-density screen a window
    // 800 wide with a drawable of 1600 gives sx = 2.
    const double sx = (double)dw / ww, sy = (double)dh / wh;
    const double x = g_game_viewport[0], y = g_game_viewport[1], w = g_game_viewport[2], h = g_game_viewport[3];
    // The border is drawn with "sharp" and the earlier shader is then restored, so the user's
    // choice affects the game picture only.
    if (border) {
        const int remembered = gb_shader_pipeline_active(p);
        gb_shader_pipeline_set_active_by_name(p, "sharp");
        gb_shader_pipeline_draw(p, border, BORDER_WIDTH, BORDER_HEIGHT, (int)(x * sx), (int)(y * sy), (int)(w * sx),
                                (int)(h * sy), dw, dh);
        if (remembered >= 0)
            gb_shader_pipeline_set_active(p, remembered);
        // Places the 160 by 144 picture in the middle of a 256 by 224 border, at 48, 40. With a
        // viewport of 800 by 700 at 0, 0 the factor is 3.125, which puts the game at 150, 125 with
        // a size of 500 by 450.
        gb_shader_pipeline_draw(p, s_game_tex, 160, kHeight, (int)((x + 48.0 * w / 256.0) * sx),
                                (int)((y + 40.0 * h / 224.0) * sy), (int)(160.0 * (w / 256.0) * sx),
                                (int)(144.0 * (h / 224.0) * sy), dw, dh);
    } else {
        gb_shader_pipeline_draw(p, s_game_tex, width, kHeight, (int)(x * sx), (int)(y * sy), (int)(w * sx),
                                (int)(h * sy), dw, dh);
    }
}

// Both variables are needed. Otherwise the frame number stays -1 and test_readback returns at
// once.
void resolve_readback(void)
{
    if (s_readback_resolved)
        return;
    s_readback_resolved = true;
    const char* frame = gb_env(GB_ENV_TAMBRO_TEST_READBACK_FRAME);
    const char* file = gb_env(GB_ENV_TAMBRO_TEST_READBACK_FILE);
    if (frame && file && *file) {
        s_readback_frame = atoi(frame);
        s_readback_file = file;
    }
}

// Writes the drawable as a PNG and the menu's texts as "<file>.txt".
void test_readback(bool count)
{
    resolve_readback();
    if (!count || s_readback_frame < 0 || g_frame_count != s_readback_frame)
        return;
    int w = 0, h = 0;
    u8* rgba = nullptr;
    if (present_read_back(&w, &h, &rgba)) {
        const bool ok = png_write_rgba(s_readback_file, w, h, rgba);
        fprintf(stderr, "[GL] read back %dx%d at frame %d: %s\n", w, h, (int)g_frame_count, ok ? "written" : "failed");
        free(rgba);
    }
    // The menu's texts of the same frame beside the picture, so that a test can tell what it says.
    host_menu_write_drawn_text((s_readback_file + ".txt").c_str());
}

// count is true for a new guest frame and false when a picture is only shown again, which leaves
// the guest frame counter alone. A null frame has no effect at all.
void present(const u32* frame, bool count)
{
    if (!frame)
        return;
    g_present_count++;
    if (count)
        count_guest_frame(frame);
    int width = 0;
    // Runs after the guest frame was stored, so s_last_guest holds the picture before the hook and
    // a repeated presentation goes through the hook again.
    frame = apply_custom_renderer(frame, &width);
    // A pointer, not a copy: it refers to the caller's frame or to the hook's buffer, and holds
    // good only as long as that memory does.
    g_presented_frame = frame;
    g_presented_width = width;
    g_presented_height = kHeight;
    automation_dump_presented(frame, width, count);

    // Without a usable window the frame is still counted, stored and dumped; only the GL work is
    // left out. The timings are zeroed so that old values do not linger.
    if (g_benchmark_mode || g_app_suspended || !g_gl_context || !g_window) {
        g_last_timing.upload_ms = g_last_timing.compose_ms = g_last_timing.present_ms = g_last_timing.render_ms = 0.0;
        return;
    }
    // The upload fills an existing texture with glTexSubImage2D, which cannot change its size, so
    // another width needs a new texture first.
    if (!s_game_tex || g_renderer_reset_pending || s_game_tex_width != width)
        recreate_streaming_texture();
    const double render_start = now_ms();
    update_title(count);

    const double upload_start = now_ms();
    upload(frame, width);
    g_last_timing.upload_ms = now_ms() - upload_start;

    const double compose_start = now_ms();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g_window, &dw, &dh);
    compose(width, dw, dh);
    host_menu_draw_frame();
    // Reads the back buffer, so it must follow the menu's drawing and precede the swap, after
    // which the buffer's contents are undefined.
    test_readback(count);
    g_last_timing.compose_ms = now_ms() - compose_start;

    const double swap_start = now_ms();
    SDL_GL_SwapWindow(g_window);
    g_last_timing.present_ms = now_ms() - swap_start;
    // Includes the swap, which can block until the display refreshes when vertical sync is on.
    g_last_timing.render_ms = now_ms() - render_start;
    g_timing_render_total += g_last_timing.render_ms;
}

// The battery auto-save fires 301 frames after the first write that is not yet on disk, also
// while the game keeps writing every frame. The frame is stored plus one so that a write noticed
// on frame 0 is remembered too (0 means "nothing pending").
void battery_auto_save(GBContext* ctx)
{
    if (ctx->eram_dirty) {
        if (ctx->eram_dirty_frame == 0) {
            const u32 mark = (u32)g_frame_count + 1u;
            ctx->eram_dirty_frame = mark ? mark : 1u;
        }
        // Cleared at once so that later writes show up again; eram_dirty_frame alone remembers
        // that a save is due, and further writes do not move it.
        ctx->eram_dirty = 0;
    }
    // A write noticed at frame 10 stores 11; at frame 311 the difference is 312 - 11 = 301 and the
    // save runs. Unsigned arithmetic keeps this right across a wrap of the counter.
    if (ctx->eram_dirty_frame != 0 && (u32)g_frame_count + 1u - ctx->eram_dirty_frame >= 301u) {
        gb_context_save_ram(ctx);
        ctx->eram_dirty_frame = 0;
    }
}

} // namespace

// A palette index of 0 or out of range leaves the shades alone, and so does a correction other
// than 1 or 2 for the colours. Each pixel is read before its result is written, so in and out may
// be the same buffer.
void present_color_pass(const u32* in, u32* out, int count, int palette_idx, int correction)
{
    const bool replace = palette_idx > 0 && palette_idx < PRESENT_PALETTE_COUNT;
    const u32* colours = replace ? g_palettes[palette_idx].colours : nullptr;
    const bool correct = correction == 1 || correction == 2;
    const i16(*m)[3] = correct ? kCorrection[correction - 1] : nullptr;
    for (int i = 0; i < count; i++) {
        u32 p = in[i];
        if (replace) {
            for (int s = 0; s < 4; s++)
                if (p == kMonochromeShades[s]) {
                    // Only exact matches are replaced. The break matters, since the new colour
                    // must not be compared with the remaining shades.
                    p = colours[s];
                    break;
                }
        }
        const u32 a = p >> 24;
        i32 r = (i32)((p >> 16) & 0xFF), g = (i32)((p >> 8) & 0xFF), b = (i32)(p & 0xFF);
        if (correct) {
            // The shift divides by 1024. Pure red with the first matrix gives 893 * 255 >> 10 =
            // 222, with 25 for green and blue. All three sums use the old channels, so they are
            // finished before r, g and b change.
            const i32 nr = (m[0][0] * r + m[0][1] * g + m[0][2] * b) >> 10;
            const i32 ng = (m[1][0] * r + m[1][1] * g + m[1][2] * b) >> 10;
            const i32 nb = (m[2][0] * r + m[2][1] * g + m[2][2] * b) >> 10;
            // The second matrix has a negative weight: pure blue gives -5 * 255 >> 10 = -2 for
            // red, which is clamped to 0.
            r = clamp_channel(nr);
            g = clamp_channel(ng);
            b = clamp_channel(nb);
        }
        // Swaps red and blue, so 0xFF081820 becomes 0xFF201808. On a little-endian machine the
        // bytes then lie as R, G, B, A, the order in which the upload hands them to GL.
        out[i] = a << 24 | (u32)b << 16 | (u32)g << 8 | (u32)r;
    }
}

// On success the caller owns *rgba and releases it with free. On failure none of the outputs is
// written.
bool present_read_back(int* width, int* height, u8** rgba)
{
    if (!g_window || !g_gl_context)
        return false;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g_window, &dw, &dh);
    if (dw <= 0 || dh <= 0)
        return false;
    const size_t row = (size_t)dw * 4;
    u8* pixels = (u8*)malloc(row * (size_t)dh);
    u8* flipped = (u8*)malloc(row * (size_t)dh);
    if (!pixels || !flipped) {
        free(pixels);
        free(flipped);
        return false;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL's rows run bottom to top.
    for (int y = 0; y < dh; y++)
        memcpy(flipped + (size_t)y * row, pixels + (size_t)(dh - 1 - y) * row, row);
    free(pixels);
    *width = dw;
    *height = dh;
    *rgba = flipped;
    return true;
}

bool host_present_init(void)
{
    if (!g_gl_context)
        return false;
    if (!g_shader_pipeline)
        g_shader_pipeline = gb_shader_pipeline_create();
    // A name the pipeline does not accept falls back to "sharp", while g_shader_active keeps the
    // name as set.
    if (!g_shader_active.empty() && !gb_shader_pipeline_set_active_by_name(g_shader_pipeline, g_shader_active.c_str()))
        gb_shader_pipeline_set_active_by_name(g_shader_pipeline, "sharp");
    recreate_streaming_texture();
    return true;
}

void host_present_shutdown(void)
{
    // GL objects can be deleted only while their context exists, so this has to run before the
    // context goes. The handles are reset in either case, so that a later host_present_init starts
    // afresh.
    if (g_gl_context) {
        if (s_game_tex)
            glDeleteTextures(1, &s_game_tex);
        gb_shader_pipeline_destroy(g_shader_pipeline);
    }
    g_shader_pipeline = nullptr;
    s_game_tex = 0;
    s_game_tex_width = 0;
    unload_border_texture();
    unload_sgb_cart_border_texture();
    free(s_color_lut);
    s_color_lut = nullptr;
    s_color_lut_resolved = false;
}

void host_present_apply_shader(void)
{
    if (g_shader_pipeline && !g_shader_active.empty())
        gb_shader_pipeline_set_active_by_name(g_shader_pipeline, g_shader_active.c_str());
}

void recreate_streaming_texture(void)
{
    g_renderer_reset_pending = false;
    if (!g_gl_context)
        return;
    if (s_game_tex)
        glDeleteTextures(1, &s_game_tex);
    const int width = streaming_width();
    glGenTextures(1, &s_game_tex);
    glBindTexture(GL_TEXTURE_2D, s_game_tex);
    // The texture has no mipmaps, so the minifying filter must be one that needs none, or GL
    // treats the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2 requires clamping for sizes that are not powers of two, such as the height of
    // 144.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Reserves storage only; the pixels are undefined until the next upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    s_game_tex_width = width;
}

double host_present_guest_fps(void) { return s_guest_fps; }

// Zero makes the next counted frame open a new measuring window. The last rate stays readable
// until that window has run for 500 ms.
void host_present_restart_fps(void) { s_fps_last_ms = 0; }

void gb_platform_render_frame(const u32* frame)
{
    gb_platform_hooks()->debug_server_record_frame();
    gb_platform_hooks()->debug_server_check_watchpoints();
    GBContext* ctx = g_registered_ctx;
    if (ctx)
        battery_auto_save(ctx);
    present(frame, true);
    // Tested after present has advanced the counter, so one counted frame in three is captured.
    // Nothing is captured while a serial link is active, when gb_platform_rewind refuses to step
    // as well.
    if (ctx && g_frame_count % 3 == 0 && !gb_serial_link_is_active())
        gb_rewind_capture(ctx);
}

// The argument is shown only until the first guest frame has been counted; from then on the stored
// copy of the last one is shown again.
void gb_platform_present_framebuffer(const u32* frame)
{
    present(g_last_guest_framebuffer_valid ? s_last_guest : frame, false);
}

void gb_platform_render_lcd_off_frame(void)
{
    // Filled on first use. The blank picture appears only as long as there is no guest frame to
    // repeat.
    if (!s_lcd_off_ready) {
        for (u32& p : s_lcd_off)
            p = 0xFFE0F8D0u;
        s_lcd_off_ready = true;
    }
    present(g_last_guest_framebuffer_valid ? s_last_guest : s_lcd_off, false);
}

void gb_platform_get_timing_info(GBPlatformTimingInfo* out)
{
    if (out)
        *out = g_last_timing;
}

// The title lasts only until update_title next sets its own.
void gb_platform_set_title(const char* title)
{
    if (g_window && !g_benchmark_mode && title)
        SDL_SetWindowTitle(g_window, title);
}

bool gb_platform_get_smooth_lcd_transitions(void) { return g_smooth_lcd_transitions; }

void gb_platform_set_smooth_lcd_transitions(bool on) { g_smooth_lcd_transitions = on; }

// Steps of zero or less are refused first, which keeps the cast to unsigned from turning a
// negative count into a huge one.
bool gb_platform_rewind(GBContext* ctx, int steps)
{
    if (gb_serial_link_is_active() || !ctx || steps <= 0)
        return false;
    if (!gb_rewind_step(ctx, (u32)steps))
        return false;
    apply_post_load_host_state(ctx);
    return true;
}

// True means that rewinding is requested and no link is active, even if there was no snapshot to
// step back to.
bool gb_platform_rewind_frame(GBContext* ctx)
{
    if (!input_action_is_pressed(GB_ACTION_REWIND) || gb_serial_link_is_active())
        return false;
    gb_platform_rewind(ctx, 1);
    return true;
}
