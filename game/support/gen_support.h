// What the generated routines need besides the runtime's helpers: the tick they charge every
// instruction with, the stop test, and the few out-of-line steps of the page switches.
#pragma once
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_tick_inline.h"
#include "runtime/gb_timing.h"

// True when none of the conditions that the tick's common path leaves out holds: normal speed,
// LCD on, no OAM DMA, no serial transfer, timer stopped, no timer reload and no EI pending, the
// clock counting, no instruction limit, no trace, and no single step. These change only through
// a memory write, EI, DI, STOP or the tick's own rare steps (single step not at all while a
// routine runs), so a routine tests them again only after those.
static inline bool gbt_common(const GBContext* ctx)
{
    u8 rare = (u8)(ctx->cgb_double_speed | ctx->lcd_off | ctx->dma.pending | ctx->dma.active |
                   ctx->serial_transfer.active | ctx->tima_reload_pending | ctx->ime_pending |
                   (ctx->io[IO_TAC] & 4) | (ctx->rtc.active ^ 1) | ctx->single_step);
    return !(rare | (gbrt_instruction_limit != 0) | gbrt_trace_enabled);
}

// The instruction's cycles, charged at an instruction boundary: gb_tick_fast's steps in its
// order. While `common` holds (see gbt_common) the steps that it rules out are skipped; else
// gb_tick_fast itself runs and `common` is tested again.
static inline __attribute__((always_inline)) void gbt_tick(GBContext* ctx, u32 n, bool& common)
{
    if (__builtin_expect(!common, 0)) {
        gb_tick_fast(ctx, n, true);
        common = gbt_common(ctx);
        return;
    }
    ctx->cycles += n;
    ctx->frame_cycles += n;
    if (ctx->run_budget && ctx->cycles - ctx->run_budget_start >= ctx->run_budget)
        ctx->stopped = 1;
    ctx->rtc.last_time += n;
    if (__builtin_expect(ctx->rtc.last_time >= (u64)GB_CPU_HZ, 0))
        gb_rtc_catch_up(ctx);
    u16 old_div = ctx->div_counter;
    u16 new_div = (u16)(old_div + n);
    ctx->div_counter = new_div;
    ctx->io[IO_DIV] = (u8)(new_div >> 8);
    if (__builtin_expect((u16)(old_div ^ new_div) >= 0x2000, 0) && ctx->apu)
        gb_audio_div_tick(ctx->apu, old_div, new_div, false);
    if (__builtin_expect((ctx->cycles & 0xFF) < n || gb_irq_due_with_ime(ctx), 0))
        gb_tick_catch_up(ctx);
    gb_audio_step(ctx, n);
}

// The stop test after every instruction: the routine returns to its caller as soon as the
// machine asks for it (frame complete, an interrupt due, the slice's budget used up) or a single
// step is complete (single step is never set while `common` holds).
#define GBT_STOP_TEST()                                                                        \
    do {                                                                                       \
        if (__builtin_expect(ctx->stopped, 0) || (__builtin_expect(!common, 0) && ctx->single_step)) \
            return;                                                                            \
    } while (0)

// An opcode without an instruction (only ever decoded from data): a report line, 4 cycles, and
// execution goes on with the next byte, as in the interpreter.
void gbt_unused_opcode(GBContext* ctx, u16 address, u8 opcode);

// An address without a translated routine: the fallback is counted, then it runs in the
// interpreter.
void gbt_dispatch_fallback(GBContext* ctx, u16 address, u16 bank);

// The instruction after a HALT whose fetch repeats a byte runs in the interpreter, which
// repeats the fetch; it is not a fallback.
static inline void gbt_halt_bug_step(GBContext* ctx, u16 address) { gb_interpret(ctx, address); }
