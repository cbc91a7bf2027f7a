// The run loop (slices of emulated time) and the dispatcher that hands each PC to a
// translated routine or, failing that, to the interpreter.
#include "runtime/gb_run.h"

#include <cstdlib>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_tick_inline.h"
#include "runtime/gb_timing.h"
#include "runtime/gb_trace.h"

void (*g_gbrt_dispatch)(GBContext* ctx, u16 pc) = nullptr;

static inline bool irq_pending(const GBContext* ctx) { return ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F; }

static bool lcd_on(const GBContext* ctx) { return ctx->ppu && (ctx->ppu->lcdc & 0x80); }

static void run_loop_catch_up(GBContext* ctx)
{
    if (ctx->cycles != ctx->last_sync_cycles)
        gb_sync(ctx);
}

u32 gb_run_cycles(GBContext* ctx, u32 budget)
{
    u32 start = ctx->cycles;
    u32 saved_budget = ctx->run_budget, saved_start = ctx->run_budget_start;
    // An open-ended slice still has to come back to this loop after a frame's worth of cycles:
    // with the LCD off and no interrupt, nothing else would make a routine return.
    bool open_ended = budget == 0 || budget == 0xFFFFFFFFu;
    ctx->run_budget = open_ended ? GB_FRAME_CYCLES + 1 : budget;
    ctx->run_budget_start = start;
    bool vblank_taken = false;
    for (;;) {
        u32 ran = ctx->cycles - start;
        if (budget && ran >= budget)
            break;
        if (ctx->ime && irq_pending(ctx))
            gb_handle_interrupts(ctx);
        if (ctx->frame_done) {
            if (!vblank_taken && !(ctx->io[IO_IF] & 1))
                vblank_taken = true;
            if (vblank_taken && ctx->ime)
                break;
        }
        ran = ctx->cycles - start;
        if (ran > GB_FRAME_CYCLES && (ctx->frame_done || !lcd_on(ctx) || ran > 140000))
            break;
        gb_run_pass(ctx, start, budget);
    }
    ctx->run_budget = saved_budget;
    ctx->run_budget_start = saved_start;
    return ctx->cycles - start;
}

void gb_run_pass(GBContext* ctx, u32 start, u32 budget)
{
    if (ctx->halted && irq_pending(ctx))
        ctx->halted = 0;
    ctx->stopped = 0;
    bool wait = false;
    if (ctx->stop_mode_active) {
        if (gb_stop_should_resume(ctx))
            ctx->stop_mode_active = 0;
        else
            wait = true;
    }
    if (ctx->halted && !wait) {
        // HALT waits here for most of a frame. While nothing is pending, the frame is not
        // complete and no slice limit is near, every pass of this loop would do exactly
        // this, so repeat it without the checks that cannot fire.
        u32 ran;
        do {
            ctx->stopped = 0;
            gb_tick_fast(ctx, 4, true);
            run_loop_catch_up(ctx);
            ran = ctx->cycles - start;
        } while (ctx->halted && !irq_pending(ctx) && !ctx->frame_done && !(budget && ran >= budget) &&
                 ran <= GB_FRAME_CYCLES);
        return;
    }
    if (wait)
        gb_tick_fast(ctx, 4, true);
    else
        gb_step(ctx);
    run_loop_catch_up(ctx);
}

u32 gb_step(GBContext* ctx)
{
    if (gbrt_instruction_limit && ++gbrt_instruction_count >= gbrt_instruction_limit) {
        printf("Instruction limit reached (%llu)\n", (unsigned long long)gbrt_instruction_limit);
        fflush(stdout);
        if (gbrt_instruction_limit_callback)
            gbrt_instruction_limit_callback();
        gbrt_exit_saving(ctx, 0);
    }
    if (ctx->halt_bug) {
        gb_interpret(ctx, ctx->pc);
        return 0;
    }
    u32 before = ctx->cycles;
    gbrt_dispatch(ctx, ctx->pc);
    return ctx->cycles - before;
}

u32 gb_debug_step(GBContext* ctx, int mode)
{
    u32 before = ctx->cycles;
    ctx->stopped = 0;
    ctx->step_took_interrupt = 0;
    gb_handle_interrupts(ctx);
    if (ctx->stopped) {
        ctx->step_took_interrupt = 1;
        return ctx->cycles - before;
    }
    if (ctx->halted && irq_pending(ctx))
        ctx->halted = 0;
    if (ctx->stop_mode_active) {
        if (gb_stop_should_resume(ctx)) {
            ctx->stop_mode_active = 0;
        } else {
            gb_tick(ctx, 4);
            return ctx->cycles - before;
        }
    }
    if (ctx->halted) {
        gb_tick(ctx, 4);
        return ctx->cycles - before;
    }
    u8 old_single = ctx->single_step;
    ctx->single_step = 1;
    ctx->fallback_seen = 0;
    if (mode == 1 || ctx->halt_bug)
        gb_interpret(ctx, ctx->pc);
    else
        gbrt_dispatch(ctx, ctx->pc);
    ctx->single_step = old_single;
    return ctx->cycles - before;
}

void gbrt_dispatch(GBContext* ctx, u16 pc)
{
    if (ctx->boot_rom_mapped && gb_boot_dispatch(ctx, pc))
        return;
    if (g_gbrt_dispatch)
        g_gbrt_dispatch(ctx, pc);
    else
        gb_dispatch(ctx, pc);
}

static bool hram_routine_matches(GBContext* ctx, u16 pc)
{
    const GBHramRoutine& routine = gb_hram_routine;
    if ((u16)(pc - routine.base) >= routine.length)
        return false;
    bool start = false;
    for (u16 i = 0; i < routine.start_count; i++)
        start |= routine.starts[i] == pc;
    if (!start)
        return false;
    for (u16 i = 0; i < routine.length; i++)
        if (gb_read8(ctx, (u16)(routine.base + i)) != routine.bytes[i])
            return false;
    return true;
}

static void dispatch_limit_check(GBContext* ctx)
{
    if (gbrt_instruction_limit && gbrt_instruction_count >= gbrt_instruction_limit) {
        fprintf(stderr, "[LIMIT] Reached instruction limit %llu\n", (unsigned long long)gbrt_instruction_limit);
        gbrt_exit_saving(ctx, 0);
    }
    gbrt_instruction_count++;
}

void gb_dispatch(GBContext* ctx, u16 pc)
{
    ctx->pc = pc;
    while (!ctx->stopped && !ctx->halted) {
        pc = ctx->pc;
        u16 bank = pc < 0x4000 ? 0 : ctx->rom_bank;
        u8 bank8 = (u8)bank;
        if (game_dispatch_override(ctx, pc)) {
            if (ctx->single_step || ctx->stopped)
                return;
            continue;
        }
        dispatch_limit_check(ctx);
        gbrt_log_trace(ctx, bank8, pc);
        if (gbrt_trace_enabled)
            fprintf(stderr, "[TRACE] Dispatch 0x%04X (Bank %d)\n", pc, bank8);
        if (pc < 0x8000) {
            gb_page_dispatch[pc >> 8](ctx, pc, bank8);
            if (ctx->single_step)
                return;
            continue;
        }
        if (hram_routine_matches(ctx, pc)) {
            TAMBRO_dispatch_ff(ctx, pc, 0);
        } else if (pc >= 0xFF00 && (pc < 0xFF80 || pc == 0xFFFF)) {
            TAMBRO_dispatch_ff(ctx, pc, bank8);
            if (ctx->single_step)
                return;
            continue;
        } else {
            gbrt_note_dispatch_fallback(ctx, bank8, pc);
            gb_interpret(ctx, pc);
        }
        if (ctx->single_step || ctx->stopped)
            return;
    }
}
