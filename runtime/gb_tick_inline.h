// The tick's body, inline for the interpreter's and the translated code's hot paths. It runs
// once per instruction, so the common path is a handful of tests that fail; everything rare is
// out of line.
#pragma once
#include "runtime/devices/audio.h"
#include "runtime/gb_context.h"
#include "runtime/gb_dma.h"
#include "runtime/gb_timing.h"

void gb_tick_diagnostics(GBContext* ctx, bool boundary);
void gb_rtc_catch_up(GBContext* ctx);
void gb_serial_step(GBContext* ctx, u32 n);
void gb_timer_step(GBContext* ctx, u16 old_div, u32 n);
void gb_timer_reload_step(GBContext* ctx, u32 n);
// LCD catch-up, then the return request when the frame is complete or an interrupt is due.
void gb_tick_catch_up(GBContext* ctx);
// The same for the generated code's ticks, whose LCD catch-up waits while the LCD raises no
// request and nothing can see the catch-up's own cycle (the interpreter's ticks, and the ticks
// that tests and hosts charge, keep it at every multiple of 256 cycles, where they may look).
void gb_tick_catch_up_when_due(GBContext* ctx);
// The real cycles from now to the first multiple of 256 at which gb_tick_catch_up_when_due may
// not wait, given `grid`, those to the next multiple: the catch-ups before it would all wait and
// find nothing to stop for, so the generated code's batches may run through them.
u32 gb_lcd_catch_up_grid(GBContext* ctx, u32 grid);

// The real-time counters (and the LCD-off statistics while the LCD is off). The two neighbours
// are added apart: the compiler otherwise pairs them in one vector add, which moves `n` to the
// vector unit and back and has the next read of `cycles` (a slack's hand-on, a catch-up) wait for
// the vector store; the empty asm only hides that the two addends are one value.
static inline void gb_count_cycles(GBContext* ctx, u32 n)
{
    ctx->cycles += n;
    u32 frame_n = n;
    __asm__("" : "+r"(frame_n));
    ctx->frame_cycles += frame_n;
    if (__builtin_expect(ctx->lcd_off, 0)) {
        ctx->frame_lcd_off_cycles += n;
        ctx->total_lcd_off_cycles += n;
    }
}

inline void gb_add_cycles(GBContext* ctx, u32 n)
{
    gb_count_cycles(ctx, n);
    if (ctx->run_budget && ctx->cycles - ctx->run_budget_start >= ctx->run_budget)
        ctx->stopped = 1;
}

static inline bool gb_irq_due_with_ime(const GBContext* ctx)
{
    return ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F);
}

static inline __attribute__((always_inline)) void gb_tick_fast(GBContext* ctx, u32 n, bool boundary)
{
    if (__builtin_expect(gbrt_instruction_limit != 0 || gbrt_trace_enabled, 0))
        gb_tick_diagnostics(ctx, boundary);
    u32 r = __builtin_expect(ctx->cgb_double_speed, 0) ? n >> 1 : n;
    gb_add_cycles(ctx, r);
    if (ctx->rtc.active == 1) {
        ctx->rtc.last_time += r;
        if (__builtin_expect(ctx->rtc.last_time >= (u64)GB_CPU_HZ, 0))
            gb_rtc_catch_up(ctx);
    }
    if (__builtin_expect(ctx->dma.pending | ctx->dma.active, 0))
        gb_oam_dma_step(ctx, n);
    if (__builtin_expect(ctx->serial_transfer.active, 0) && !ctx->serial_transfer.deferred)
        gb_serial_step(ctx, n);
    u8* io = ctx->io;
    u16 old_div = ctx->div_counter;
    u16 new_div = (u16)(old_div + n);
    ctx->div_counter = new_div;
    io[IO_DIV] = (u8)(new_div >> 8);
    // The frame sequencer only acts on multiples of 0x2000 of the divider; skip the call when
    // the tick crossed none.
    if (__builtin_expect((u16)(old_div ^ new_div) >= 0x2000, 0) && ctx->apu)
        gb_audio_div_tick(ctx->apu, old_div, new_div, ctx->cgb_double_speed != 0);
    if ((io[IO_TAC] & 4) && n)
        gb_timer_step(ctx, old_div, n);
    if (__builtin_expect(ctx->tima_reload_pending, 0))
        gb_timer_reload_step(ctx, n);
    if (__builtin_expect((r && (ctx->cycles & 0xFF) < r) || gb_irq_due_with_ime(ctx), 0))
        gb_tick_catch_up(ctx);
    if (ctx->apu)
        gb_audio_step(ctx, r);
    if (boundary && __builtin_expect(ctx->ime_pending, 0) && --ctx->ime_pending == 0) {
        ctx->ime = 1;
        // The interrupt check above ran with IME still off: an interrupt already pending must
        // be taken before the next instruction, not one instruction later.
        if (gb_irq_due_with_ime(ctx))
            gb_tick_catch_up(ctx);
    }
}

// True when a boundary tick has only its common steps: no OAM DMA, no serial transfer, timer
// stopped and no reload due, no EI pending, no instruction limit and no trace. The common steps
// themselves never end this; only a memory write, EI or one of the rare steps can.
static inline bool gb_tick_is_plain(const GBContext* ctx)
{
    u8 rare = (u8)(ctx->dma.pending | ctx->dma.active | ctx->serial_transfer.active |
                   ctx->tima_reload_pending | ctx->ime_pending | (ctx->io[IO_TAC] & 4));
    return !(rare | (gbrt_instruction_limit != 0) | gbrt_trace_enabled);
}

// A boundary tick of n (not 0) cycles while gb_tick_is_plain holds: gb_tick_fast's steps that
// can apply then, in its order (in double speed the real-time parts get half of n).
static inline __attribute__((always_inline)) void gb_tick_plain(GBContext* ctx, u32 n)
{
    const bool double_speed = ctx->cgb_double_speed != 0;
    const u32 r = n >> (double_speed ? 1 : 0);
    gb_add_cycles(ctx, r);
    if (ctx->rtc.active == 1) {
        ctx->rtc.last_time += r;
        if (__builtin_expect(ctx->rtc.last_time >= (u64)GB_CPU_HZ, 0))
            gb_rtc_catch_up(ctx);
    }
    u16 old_div = ctx->div_counter;
    u16 new_div = (u16)(old_div + n);
    ctx->div_counter = new_div;
    ctx->io[IO_DIV] = (u8)(new_div >> 8);
    if (__builtin_expect((u16)(old_div ^ new_div) >= 0x2000, 0) && ctx->apu)
        gb_audio_div_tick(ctx->apu, old_div, new_div, double_speed);
    if (__builtin_expect((ctx->cycles & 0xFF) < r || gb_irq_due_with_ime(ctx), 0))
        gb_tick_catch_up(ctx);
    gb_audio_step(ctx, r);
}

// The CPU cycles that ticks may charge while gb_tick_is_plain holds without reaching any event
// of the tick: an LCD catch-up at a multiple of 256 cycles, the slice's budget, a clock second, a
// frame-sequencer step of the divider, a sound sample pair, an interrupt due with IME on. Below
// it the ticks only add to counters that nothing reads in between, so charging their sum at once
// (gb_tick_add_quiet) leaves the machine as they would. The real-time limits are doubled in
// double speed, where a CPU cycle is half a real one, and so is the sequencer's step.
// gb_tick_slack_to takes the real cycles to the first LCD catch-up that the ticks must reach
// (`grid`, see gb_lcd_catch_up_grid) in place of the next multiple of 256.
static inline u32 gb_tick_slack_to(const GBContext* ctx, u32 grid)
{
    if (gbrt_tick_step_by_step || gb_irq_due_with_ime(ctx))
        return 0;
    u32 slack = grid;
    if (ctx->run_budget) {
        // A slice past its budget stops at every tick (an open-ended one runs on so, instruction by
        // instruction, until the run loop's end), so nothing else needs a look then.
        u32 used = ctx->cycles - ctx->run_budget_start;
        if (used >= ctx->run_budget)
            return 0;
        u32 left = ctx->run_budget - used;
        slack = left < slack ? left : slack;
    }
    if (ctx->rtc.active == 1) {
        u64 clock_left = ctx->rtc.last_time >= (u64)GB_CPU_HZ ? 0 : (u64)GB_CPU_HZ - ctx->rtc.last_time;
        slack = clock_left < slack ? (u32)clock_left : slack;
    }
    if (ctx->apu)
        slack = ctx->apu->step_budget < slack ? ctx->apu->step_budget : slack;
    const u32 shift = ctx->cgb_double_speed != 0;
    slack <<= shift;
    // The frame sequencer steps where the divider passes a multiple of 0x2000, 0x4000 in double
    // speed (where the ticks' call at the other multiples finds no step to make).
    const u32 sequencer = 0x2000u << shift;
    const u32 div_left = sequencer - (ctx->div_counter & (sequencer - 1));
    return div_left < slack ? div_left : slack;
}

static inline u32 gb_tick_slack(const GBContext* ctx) { return gb_tick_slack_to(ctx, 256 - (ctx->cycles & 0xFF)); }

// A translated routine leaving for the dispatcher's next routine hands on its slack, the CPU
// cycles still below gb_tick_slack (the next routine's entry takes it, see `carried_slack`).
// Leaving with the machine stopped or halted, it hands on nothing: the run loop takes over and
// may change what the slack was computed from (a new slice's budget) without a cycle.
// The slack and the cycle count are stored apart (see gb_count_cycles): paired in one vector
// store, the count, just added, went to the vector unit and back.
static inline void gb_hand_on_slack(GBContext* ctx, u32 slack)
{
    ctx->carried_slack = (ctx->stopped | ctx->halted) ? 0 : slack;
    u32 at = ctx->cycles;
    __asm__("" : "+r"(at));
    ctx->carried_at_cycles = at;
    ctx->carried_at_dispatch = ctx->dispatch_count;
}

// n CPU cycles (each tick a multiple of 4) below gb_tick_slack, charged at once.
static inline void gb_tick_add_quiet(GBContext* ctx, u32 n)
{
    const u32 r = n >> (ctx->cgb_double_speed != 0);
    gb_count_cycles(ctx, r);
    if (ctx->rtc.active == 1)
        ctx->rtc.last_time += r;
    u16 div = (u16)(ctx->div_counter + n);
    ctx->div_counter = div;
    ctx->io[IO_DIV] = (u8)(div >> 8);
    if (ctx->apu)
        ctx->apu->step_budget -= r;
}

// A batch of n CPU cycles below gb_tick_slack, charged at once: the counters take it as the
// common path's ticks would have (the clock counts while the common path holds), and an OAM DMA
// runs on by its cycles: a transfer steps alike in one run or in the instructions' ticks (all
// multiples of 4), and what it changes (OAM, the bus lock) is seen only by an access or an LCD
// catch-up, never inside a batch.
static inline void gb_tick_add_batch(GBContext* ctx, u32 n)
{
    gb_tick_add_quiet(ctx, n);
    if (__builtin_expect(ctx->dma.pending | ctx->dma.active, 0))
        gb_oam_dma_step(ctx, n);
}
