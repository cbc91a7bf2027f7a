// One iteration per emulated frame: run slices until the LCD controller reports the frame
// complete, polling the host after every slice, then present the frame and pace it.
#include <cstdio>

#include "host/gb_platform.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "app/tambro_game.h"

namespace {

struct FrameTimes {
    double emu_ms;
    double render_ms;
    double upload_ms;
    double compose_ms;
    double present_ms;
};

void add_host_times(FrameTimes* t)
{
    GBPlatformTimingInfo info = {};
    gb_platform_get_timing_info(&info);
    t->upload_ms += info.upload_ms;
    t->compose_ms += info.compose_ms;
    t->present_ms += info.present_ms;
    t->render_ms += info.render_ms;
}

bool lcd_is_on(const GBContext* ctx)
{
    return !ctx->lcd_off && ctx->ppu && (ctx->ppu->lcdc & 0x80);
}

void log_frame(const GBContext* ctx, u64 frame, const FrameTimes& t)
{
    fprintf(stderr,
            "[FRAME] #%llu emu=%.3fms render=%.3fms upload=%.3fms compose=%.3fms present=%.3fms cycles=%u fallbacks=%u "
            "interp_instr=%llu interp_cycles=%llu first=%03X:%04X last=%03X:%04X total_fallbacks=%llu "
            "lcd_off_cycles=%u lcd_transitions=%u lcd_spans=%u last_lcd_off_span=%u\n",
            (unsigned long long)frame, t.emu_ms, t.render_ms, t.upload_ms, t.compose_ms, t.present_ms,
            ctx->frame_cycles, ctx->frame_fallbacks, (unsigned long long)ctx->frame_interp_instructions,
            (unsigned long long)ctx->frame_interp_cycles, ctx->frame_first_fallback_bank,
            ctx->frame_first_fallback_addr, ctx->frame_last_fallback_bank, ctx->frame_last_fallback_addr,
            (unsigned long long)ctx->total_fallbacks, ctx->frame_lcd_off_cycles, ctx->frame_lcd_transitions,
            ctx->frame_lcd_spans, ctx->last_lcd_off_span);
}

// While the LCD is off no frame completes. For the frame limit every frame's worth of cycles
// run so counts as a frame, so that a limited run ends even when the LCD never comes on.
bool limit_reached_in_the_dark(const GBContext* ctx, const TambroOptions* options, u64 frame, u64 unfinished_cycles)
{
    return options->frame_limit > 0 && !lcd_is_on(ctx) &&
           frame + unfinished_cycles / GB_FRAME_CYCLES >= options->frame_limit;
}

void report_limit(const TambroOptions* options)
{
    fprintf(stderr, "[LIMIT] Reached frame limit %llu\n", (unsigned long long)options->frame_limit);
}

} // namespace

void tambro_frame_loop(GBContext* ctx, const TambroOptions* options)
{
    u64 frame = 0;
    for (;;) {
        if (gb_platform_rewind_frame(ctx)) {
            if (!gb_platform_poll_events(ctx))
                return;
            gb_platform_present_framebuffer(gb_get_framebuffer(ctx));
            gb_platform_vsync(GB_FRAME_CYCLES);
            continue;
        }

        FrameTimes times = {};
        gb_reset_frame(ctx);
        ctx->stopped = 0;
        u32 paced = 0;
        u64 unfinished = 0;
        while (!ctx->frame_done) {
            const bool smooth = gb_platform_get_smooth_lcd_transitions();
            const u32 start_cycles = ctx->frame_cycles;
            const double t0 = gb_platform_now_ms();
            gb_run_cycles(ctx, smooth ? GB_FRAME_CYCLES : 0xFFFFFFFFu);
            times.emu_ms += gb_platform_now_ms() - t0;
            gb_platform_check_cycle_dump(ctx);
            if (!gb_platform_poll_events(ctx))
                return;
            const u32 ran = ctx->frame_cycles - start_cycles;
            unfinished += ran;
            if (limit_reached_in_the_dark(ctx, options, frame, unfinished)) {
                report_limit(options);
                return;
            }
            if (smooth && !ctx->frame_done && ran >= GB_FRAME_CYCLES) {
                if (lcd_is_on(ctx))
                    gb_platform_present_framebuffer(gb_get_framebuffer(ctx));
                else
                    gb_platform_render_lcd_off_frame();
                add_host_times(&times);
                gb_platform_vsync(ran);
                paced += ran;
            }
        }

        if (const u32* fb = gb_get_framebuffer(ctx))
            gb_platform_render_frame(fb);
        frame++;
        add_host_times(&times);

        const bool slow = options->slow_frame_ms > 0 && times.emu_ms + times.render_ms >= options->slow_frame_ms;
        if (slow || (options->log_frame_fallbacks && ctx->frame_fallbacks > 0))
            log_frame(ctx, frame, times);

        double wait_ms = 0.0;
        u32 rest = 0;
        if (ctx->frame_cycles > paced) {
            rest = ctx->frame_cycles - paced;
            gb_platform_vsync(rest);
            GBPlatformTimingInfo info = {};
            gb_platform_get_timing_info(&info);
            wait_ms = info.vsync_ms;
        }
        if (options->slow_vsync_ms > 0 && wait_ms >= options->slow_vsync_ms)
            fprintf(stderr, "[VSYNC] #%llu wait=%.3fms cycles=%u\n", (unsigned long long)frame, wait_ms, rest);

        if (options->frame_limit > 0 && frame >= options->frame_limit) {
            report_limit(options);
            return;
        }
    }
}
