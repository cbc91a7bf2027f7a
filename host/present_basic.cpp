// The plain presentation: each frame goes to the window as one streaming texture drawn over the
// game viewport by a trivial shader; pacing holds the main thread for the frame's wall-clock
// time. No colour processing, borders or shader choice.
#include <cstdio>
#include <cstring>

#include <GLES2/gl2.h>

#include "host/audio_out.h"
#include "host/automation.h"
#include "host/diag_interface.h"
#include "host/gb_platform.h"
#include "host/gb_ws.h"
#include "host/host_internal.h"
#include "host/host_neighbours.h"
#include "host/input.h"
#include "host/platform_state.h"
#include "runtime/devices/audio_stats.h"

namespace {

// The fixed pixel buffers below hold at most this width. gb_ws_render_width must not return more,
// since present writes width * 144 pixels into s_upload unchecked.
constexpr int kMaxWidth = 256;
constexpr int kHeight = 144;

GLuint s_texture = 0;
int s_texture_width = 0;
GLuint s_program = 0;
GLuint s_vertex_buffer = 0;
GLint s_attr_position = -1;
GLint s_attr_uv = -1;

u32 s_last_guest[kMaxWidth * kHeight];
u32 s_lcd_off[kMaxWidth * kHeight];
bool s_lcd_off_ready = false;
u32 s_upload[kMaxWidth * kHeight];

u32 s_fps_last_ms = 0;
i32 s_fps_last_count = 0;
double s_guest_fps = 0.0;

// Pacing state of gb_platform_vsync: the last deadline in performance-counter ticks, 0 before the
// first frame, and the division remainder carried into the next frame.
u64 s_next_frame_time = 0;
u64 s_frame_remainder = 0;

const char* const kVertexShader =
    "#version 100\n"
    "attribute vec2 a_position;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char* const kFragmentShader =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

double now_ms(void)
{
    const u64 freq = SDL_GetPerformanceFrequency();
    return freq ? (double)SDL_GetPerformanceCounter() * 1000.0 / (double)freq : 0.0;
}

GLuint compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        fprintf(stderr, "[GL] shader compile failed: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool build_program(void)
{
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        // One of the two may be 0 here; glDeleteShader ignores 0, so neither needs a check.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    s_program = glCreateProgram();
    glAttachShader(s_program, vs);
    glAttachShader(s_program, fs);
    glLinkProgram(s_program);
    // Deleting an attached shader just marks it: GL keeps it until the program goes, so the linked
    // program stays usable.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(s_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        fprintf(stderr, "[GL] shader link failed\n");
        glDeleteProgram(s_program);
        s_program = 0;
        return false;
    }
    s_attr_position = glGetAttribLocation(s_program, "a_position");
    s_attr_uv = glGetAttribLocation(s_program, "a_uv");
    return true;
}

// Two triangles over the whole target, texture rows top to bottom.
void build_quad(void)
{
    // Each vertex is x, y, u, v. The bottom edge (y = -1) takes v = 1, because the first uploaded
    // row, the top of the picture, sits at v = 0.
    static const float kQuad[6 * 4] = {
        -1.f, -1.f, 0.f, 1.f, 1.f, -1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 0.f,
        -1.f, -1.f, 0.f, 1.f, 1.f, 1.f, 1.f, 0.f, -1.f, 1.f, 0.f, 0.f,
    };
    glGenBuffers(1, &s_vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, s_vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void draw_texture(int x, int y, int w, int h, int drawable_h)
{
    if (!s_program || !s_vertex_buffer)
        return;
    // The caller counts y from the top, GL from the bottom. With a drawable 480 high, y = 10 and h
    // = 400, the viewport starts at 480 - 10 - 400 = 70. The quad fills clip space, so the
    // viewport alone places the picture.
    glViewport(x, drawable_h - y - h, w, h);
    glUseProgram(s_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s_texture);
    glUniform1i(glGetUniformLocation(s_program, "u_texture"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, s_vertex_buffer);
    glEnableVertexAttribArray((GLuint)s_attr_position);
    glEnableVertexAttribArray((GLuint)s_attr_uv);
    glVertexAttribPointer((GLuint)s_attr_position, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer((GLuint)s_attr_uv, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), (const void*)(2 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray((GLuint)s_attr_position);
    glDisableVertexAttribArray((GLuint)s_attr_uv);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

// Counted frames rewrite the title every 60 guest frames, uncounted ones every 30 presents, so it
// keeps moving while the guest counter stands still. The 90th present before any guest frame shows
// 3.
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

// count marks a new guest frame, which advances g_frame_count and refreshes s_last_guest; without
// it the picture is shown and neither changes. A null frame is dropped before any counter moves.
void present(const u32* frame, bool count)
{
    if (!frame)
        return;
    g_present_count++;
    if (count) {
        g_frame_count++;
        const u32 now = SDL_GetTicks();
        if (s_fps_last_ms == 0) {
            s_fps_last_ms = now;
            s_fps_last_count = g_frame_count;
        } else if (now - s_fps_last_ms >= 500) {
            s_guest_fps = (g_frame_count - s_fps_last_count) * 1000.0 / (now - s_fps_last_ms);
            s_fps_last_ms = now;
            s_fps_last_count = g_frame_count;
        }
        // Copies the full 256 x 144 capacity whatever the current width, so a counted frame must
        // have at least 36864 readable pixels. s_last_guest itself comes in with count false, so
        // it is not copied onto itself.
        memcpy(s_last_guest, frame, sizeof s_last_guest);
        g_last_guest_framebuffer_valid = true;
    }
    const int width = gb_ws_render_width();
    g_presented_frame = frame;
    g_presented_width = width;
    g_presented_height = kHeight;
    automation_dump_presented(frame, width, count);

    // The counters, the published frame and the automation dump come before this exit, so they
    // also work without a window and in benchmark mode. Zeroing keeps an earlier frame's timings
    // from lingering.
    if (g_benchmark_mode || g_app_suspended || !g_gl_context || !g_window) {
        g_last_timing.upload_ms = g_last_timing.compose_ms = g_last_timing.present_ms = g_last_timing.render_ms = 0.0;
        return;
    }
    // glTexSubImage2D below needs storage that matches the frame, so a changed width rebuilds the
    // texture before the upload.
    if (!s_texture || g_renderer_reset_pending || s_texture_width != width)
        recreate_streaming_texture();
    const double render_start = now_ms();
    update_title(count);

    const double upload_start = now_ms();
    const int pixels = width * kHeight;
    for (int i = 0; i < pixels; i++) {
        const u32 p = frame[i];
        // Swaps red and blue and leaves alpha and green in place: 0xFFE0F8D0 becomes 0xFFD0F8E0,
        // which a little-endian machine stores as the bytes E0 F8 D0 FF, the order GL_RGBA
        // expects.
        s_upload[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    glBindTexture(GL_TEXTURE_2D, s_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, s_upload);
    glBindTexture(GL_TEXTURE_2D, 0);
    g_last_timing.upload_ms = now_ms() - upload_start;

    const double compose_start = now_ms();
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(g_window, &dw, &dh);
    SDL_GetWindowSize(g_window, &ww, &wh);
    ww = ww < 1 ? 1 : ww;
    wh = wh < 1 ? 1 : wh;
    glViewport(0, 0, dw, dh);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // g_game_viewport is in window units, but GL draws in drawable pixels. An 800-wide window with
    // a 1600-wide drawable gives sx = 2.
    const double sx = (double)dw / ww, sy = (double)dh / wh;
    draw_texture((int)(g_game_viewport[0] * sx), (int)(g_game_viewport[1] * sy), (int)(g_game_viewport[2] * sx),
                 (int)(g_game_viewport[3] * sy), dh);
    if (host_menu_frame_begin()) {
        if (g_show_menu)
            host_menu_draw_settings(g_registered_ctx);
        host_menu_frame_end();
    }
    g_last_timing.compose_ms = now_ms() - compose_start;

    const double swap_start = now_ms();
    SDL_GL_SwapWindow(g_window);
    g_last_timing.present_ms = now_ms() - swap_start;
    g_last_timing.render_ms = now_ms() - render_start;
    g_timing_render_total += g_last_timing.render_ms;
}

// The battery auto-save fires 301 frames after the first write that is not yet on disk, also
// while the game keeps writing. The frame is stored plus one so that a write noticed on frame 0
// is remembered too (0 means "nothing pending").
void battery_auto_save(GBContext* ctx)
{
    // The flag is consumed on each call while the mark keeps the first write's frame, so later
    // writes do not postpone the save. A write noticed at frame 100 stores 101, and the save comes
    // at frame 401, when 402 - 101 reaches 301.
    if (ctx->eram_dirty) {
        if (ctx->eram_dirty_frame == 0) {
            const u32 mark = (u32)g_frame_count + 1u;
            ctx->eram_dirty_frame = mark ? mark : 1u;
        }
        ctx->eram_dirty = 0;
    }
    if (ctx->eram_dirty_frame != 0 && (u32)g_frame_count + 1u - ctx->eram_dirty_frame >= 301u) {
        gb_context_save_ram(ctx);
        ctx->eram_dirty_frame = 0;
    }
}

} // namespace

bool host_present_init(void)
{
    if (!g_gl_context)
        return false;
    if (!s_program && !build_program())
        return false;
    if (!s_vertex_buffer)
        build_quad();
    recreate_streaming_texture();
    return true;
}

// Call this while the GL context still exists, or the objects are not deleted here. The names are
// zeroed either way, so a later host_present_init builds new objects instead of using dead ones.
void host_present_shutdown(void)
{
    if (g_gl_context) {
        if (s_texture)
            glDeleteTextures(1, &s_texture);
        if (s_vertex_buffer)
            glDeleteBuffers(1, &s_vertex_buffer);
        if (s_program)
            glDeleteProgram(s_program);
    }
    s_texture = 0;
    s_texture_width = 0;
    s_vertex_buffer = 0;
    s_program = 0;
}

void recreate_streaming_texture(void)
{
    g_renderer_reset_pending = false;
    if (!g_gl_context)
        return;
    if (s_texture)
        glDeleteTextures(1, &s_texture);
    const int width = gb_ws_render_width();
    glGenTextures(1, &s_texture);
    glBindTexture(GL_TEXTURE_2D, s_texture);
    // There is just one texture level, so the default mipmapped filter would leave the texture
    // incomplete. OpenGL ES 2.0 also demands edge clamping for sizes that are not powers of two,
    // such as the height of 144.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    s_texture_width = width;
}

int border_content_width(void) { return gb_custom_render ? gb_custom_width : gb_ws_render_width(); }

bool border_visible(void) { return false; }

void apply_border_change(void) {}

void host_present_apply_shader(void) {}

void sgb_border_cache_load(void) {}

// Fills g_game_viewport with x, y, width and height in window units. The scaling mode picks a
// size, a stretch setting of 1, 2 or 5 overrides it, and the result is centred. A picture larger
// than the window gets a negative origin, so it is cropped evenly on both sides.
void update_game_viewport(void)
{
    const int bw = border_content_width();
    const int bh = border_visible() ? 224 : kHeight;
    int* v = g_game_viewport;
    if (!g_window) {
        v[0] = v[1] = 0;
        v[2] = bw * g_scale;
        v[3] = bh * g_scale;
        return;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_window, &ww, &wh);
    ww = ww > 0 ? ww : bw;
    wh = wh > 0 ? wh : bh;
    int w = ww, h = wh;
    // Mode 0 takes the largest whole multiple that fits, but at least 1. An 800 x 600 window with
    // 160 x 144 content gives min(5, 4) = 4, so 640 x 576 at (80, 12).
    if (g_render_scaling_mode == 0) {
        int k = ww / bw < wh / bh ? ww / bw : wh / bh;
        k = k < 1 ? 1 : k;
        w = bw * k;
        h = bh * k;
    } else if (g_render_scaling_mode == 1 || g_render_scaling_mode == 2) {
        const double rx = (double)ww / bw, ry = (double)wh / bh;
        // Mode 1 fits the picture inside the window, mode 2 covers the window. With 800 x 600 and
        // 160 x 144 the ratios are 5 and about 4.17, giving 667 x 600 in mode 1 and 800 x 720 with
        // y = -60 in mode 2.
        double s = g_render_scaling_mode == 1 ? (rx < ry ? rx : ry) : (rx > ry ? rx : ry);
        s = s > 0 ? s : 1.0;
        w = (int)(bw * s + 0.5);
        h = (int)(bh * s + 0.5);
    }
    if (g_features_stretch_aspect == 1 || g_features_stretch_aspect == 2) {
        const double r = g_features_stretch_aspect == 1 ? 4.0 / 3.0 : 16.0 / 9.0;
        // Full width is tried first, and full height is used when the window is too flat for it.
        // At 16:9 an 800 x 600 window gives 800 x 450, leaving 75 units above and below.
        const int hh = (int)(ww / r + 0.5);
        if (wh >= hh) {
            w = ww;
            h = hh;
        } else {
            w = (int)(r * wh + 0.5);
            h = wh;
        }
    } else if (g_features_stretch_aspect == 5) {
        w = ww;
        h = wh;
    }
    v[2] = w < 1 ? 1 : w;
    v[3] = h < 1 ? 1 : h;
    v[0] = (ww - v[2]) / 2;
    v[1] = (wh - v[3]) / 2;
}

void gb_platform_render_frame(const u32* frame)
{
    gb_debug_server_record_frame();
    gb_debug_server_check_watchpoints();
    GBContext* ctx = g_registered_ctx;
    if (ctx)
        battery_auto_save(ctx);
    // present advances g_frame_count, so the battery check above sees the previous count and the
    // rewind test below the new one, capturing on every third guest frame.
    present(frame, true);
    if (ctx && g_frame_count % 3 == 0 && !gb_serial_link_is_active())
        gb_rewind_capture(ctx);
}

void gb_platform_present_framebuffer(const u32* frame)
{
    present(g_last_guest_framebuffer_valid ? s_last_guest : frame, false);
}

void gb_platform_render_lcd_off_frame(void)
{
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

void gb_platform_set_title(const char* title)
{
    if (g_window && !g_benchmark_mode && title)
        SDL_SetWindowTitle(g_window, title);
}

bool gb_platform_get_smooth_lcd_transitions(void) { return g_smooth_lcd_transitions; }

void gb_platform_set_smooth_lcd_transitions(bool on) { g_smooth_lcd_transitions = on; }

bool gb_platform_rewind(GBContext* ctx, int steps)
{
    if (gb_serial_link_is_active() || !ctx || steps <= 0)
        return false;
    if (!gb_rewind_step(ctx, (u32)steps))
        return false;
    apply_post_load_host_state(ctx);
    return true;
}

// True means the rewind action is held, not that a step was restored: the result of
// gb_platform_rewind is not passed on.
bool gb_platform_rewind_frame(GBContext* ctx)
{
    if (!input_action_is_pressed(GB_ACTION_REWIND) || gb_serial_link_is_active())
        return false;
    gb_platform_rewind(ctx, 1);
    return true;
}

void gb_platform_vsync(u32 cycles)
{
    if (cycles == 0)
        cycles = GB_FRAME_CYCLES;
    if (g_benchmark_mode || g_app_suspended) {
        g_last_timing.cycles = cycles;
        g_last_timing.vsync_ms = 0.0;
        return;
    }
    const u64 freq = SDL_GetPerformanceFrequency();
    u64 now = SDL_GetPerformanceCounter();
    const u64 speed = (u64)effective_speed_percent();
    // The speed is a percentage and must not be 0; 200 halves the frame time. Carrying the
    // remainder keeps rounding down from adding up to drift: if n / d were 10 / 4, this frame
    // would get 2 ticks with 2 left over, and the next 12 / 4 = 3.
    const u64 n = (u64)cycles * freq * 100 + s_frame_remainder;
    const u64 d = speed * GB_CPU_HZ;
    u64 ticks = n / d;
    s_frame_remainder = n % d;
    if (ticks == 0)
        ticks = 1;
    const double wait_start = (double)now * 1000.0 / (double)freq;
    // Each deadline builds on the previous one and not on the current time, so a late wake-up
    // shortens the next wait instead of slowing the game.
    const u64 deadline = (s_next_frame_time ? s_next_frame_time : now) + ticks;
    s_next_frame_time = deadline;
    // When the audio ring is below its watermark the wait is skipped so that the next frame can
    // refill it sooner. The deadline has moved on regardless, so a later wait gives the time back.
    const bool audio_hungry = audio_output_should_run() && g_audio_started && audio_ring_fill() < g_audio_low_watermark;
    if (!audio_hungry && now < deadline) {
        while (now < deadline) {
            const u64 remaining_us = (deadline - now) * 1000000 / freq;
            // Sleeps coarsely and spins at the end, because SDL_Delay may oversleep. With 10000 us
            // left it sleeps 8 ms, from 1501 to 4000 us it sleeps 1 ms at a time, and below that
            // it polls the counter.
            if (remaining_us >= 4001)
                SDL_Delay((Uint32)(remaining_us / 1000 - 2));
            else if (remaining_us >= 1501)
                SDL_Delay(1);
            else
                while (SDL_GetPerformanceCounter() < deadline) {
                }
            now = SDL_GetPerformanceCounter();
        }
    }
    // More than three frame times behind, for instance after a suspension, the schedule restarts
    // from the current time. A smaller lag is made up by shorter waits.
    if (now > deadline + 3 * ticks) {
        s_next_frame_time = now;
        s_frame_remainder = 0;
    }
    audio_stats_update_buffer(audio_ring_fill(), GB_AUDIO_RING_FRAMES, (u32)g_audio_device_sample_rate);
    audio_stats_tick(SDL_GetTicks64());
    g_last_timing.cycles = cycles;
    g_last_timing.vsync_ms = (double)now * 1000.0 / (double)freq - wait_start;
    g_timing_vsync_total += g_last_timing.vsync_ms;
    g_timing_frame_count++;
}
