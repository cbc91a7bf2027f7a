// The run loop (slices of emulated time) and the dispatcher that hands each PC to a
// translated routine or, failing that, to the interpreter.
#include "runtime/gb_run.h"

#include <cstdlib>
#include <cstring>

#include "runtime/devices/audio.h"
#include "runtime/devices/audio_debug.h"
#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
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

bool gbrt_wait_step_by_step = false;
u64 gbrt_wait_quiet_ticks = 0;

static inline u32 at_most(u32 a, u32 b) { return a < b ? a : b; }

// Ticks below `limit` cycles away, when one tick is `per_tick` cycles: the most that can run
// while a thing due `limit` cycles from now stays in the future.
static inline u32 ticks_before(u32 limit, u32 per_tick) { return limit ? (limit - 1) / per_tick : 0; }

// A STOP wait asks the joypad every pass; skipping passes is only sound while that read has no
// side effect and no hook sees it.
static bool joypad_read_is_silent(const GBContext* ctx)
{
    return !gb_custom_read_tap && !gb_custom_read_override && !(ctx->sgb && ctx->sgb->enabled && ctx->sgb->players >= 2);
}

// The number of 4-cycle wait ticks, from now, that can be charged at once: during them nothing
// happens that the wait would notice or do differently, tick by tick. None of them requests an
// interrupt or completes the frame (LCD controller, timer overflow and reload, serial
// transfer), starts or ends a DMA or EI delay, or brings the slice to one of its ends; the passes
// of the run loop between them find nothing to do (the sound unit's pairs and frame-sequencer
// steps come out within them, each at its own tick). Anything that watches single ticks (instruction limit, traces, hooks) keeps
// the step-by-step wait.
static u32 quiet_wait_ticks(GBContext* ctx, u32 ran, u32 budget)
{
    if (gbrt_wait_step_by_step || gbrt_instruction_limit || gbrt_trace_enabled || ctx->ppu_trace_file ||
        gb_custom_snapshot)
        return 0;
    if (ctx->dma.pending | ctx->dma.active | ctx->tima_reload_pending | ctx->ime_pending)
        return 0;
    if (ctx->stop_mode_active && !joypad_read_is_silent(ctx))
        return 0;
    const u32 cpu = 4;
    const u32 real = ctx->cgb_double_speed ? 2 : 4;
    // The run loop's own ends, checked before every pass.
    u32 slice_end = ctx->frame_done || !lcd_on(ctx) ? GB_FRAME_CYCLES : 140000;
    if (ran > slice_end || (budget && ran >= budget))
        return 0;
    u32 ticks = (slice_end - ran) / real;
    if (budget)
        ticks = at_most(ticks, ticks_before(budget - ran, real));
    // The serial transfer's end and the external countdown.
    if (ctx->serial_transfer.active && !ctx->serial_transfer.deferred)
        ticks = at_most(ticks, ticks_before(ctx->serial_transfer.cycles_remaining, cpu));
    if (ctx->serial_cycles_remaining > 0)
        ticks = at_most(ticks, ticks_before((u32)ctx->serial_cycles_remaining, real));
    // The frame sequencer's steps on the divider (bit 12 falls, bit 13 in double speed) come out
    // at their own ticks within the quiet ticks (gb_audio_wait); only the sound unit's debug capture
    // and trace, which note the machine's cycle count with a step, need the wait to stop there.
    if (ctx->apu && g_audio_debug_active) {
        const u32 sequencer = ctx->cgb_double_speed ? 0x4000 : 0x2000;
        ticks = at_most(ticks, ticks_before(sequencer - (ctx->div_counter & (sequencer - 1)), cpu));
    }
    // The timer's overflow.
    if (ctx->io[IO_TAC] & 4) {
        static const u32 PERIODS[4] = {1024, 16, 64, 256};
        u32 period = PERIODS[ctx->io[IO_TAC] & 3];
        u32 first_edge = period - (ctx->div_counter & (period - 1));
        u32 overflow_edge = first_edge + (0xFFu - ctx->io[IO_TIMA]) * period;
        ticks = at_most(ticks, ticks_before(overflow_edge, cpu));
    }
    // The sound unit makes the pairs that fall due within the quiet ticks itself, at the ends of
    // their ticks; only its debug capture and trace, which note the machine's cycle count with
    // each pair, need the wait to stop at every pair.
    if (ctx->apu && g_audio_debug_active)
        ticks = at_most(ticks, ticks_before(ctx->apu->step_budget, real));
    if (ticks == 0 || !ctx->ppu)
        return ticks;
    // The LCD controller's next request, counted from its last catch-up.
    u32 behind = ctx->cycles - ctx->last_sync_cycles;
    u32 horizon = ticks * real + 1;
    u32 lcd = ppu_cycles_to_interrupt(ctx->ppu, ctx, horizon + behind);
    return lcd <= behind ? 0 : at_most(ticks, ticks_before(lcd - behind, real));
}

// Charges `ticks` quiet wait ticks in one step: the tick's work for their sum, then one
// catch-up. Quiet means that every step below ends as the same steps taken tick by tick do.
static void wait_quietly(GBContext* ctx, u32 ticks)
{
    u32 n = 4 * ticks;
    u32 r = ctx->cgb_double_speed ? n >> 1 : n;
    gb_add_cycles(ctx, r);
    if (ctx->rtc.active == 1) {
        ctx->rtc.last_time += r;
        if (ctx->rtc.last_time >= (u64)GB_CPU_HZ)
            gb_rtc_catch_up(ctx);
    }
    if (ctx->serial_transfer.active && !ctx->serial_transfer.deferred)
        ctx->serial_transfer.cycles_remaining -= n;
    u16 old_div = ctx->div_counter;
    u16 new_div = (u16)(old_div + n);
    ctx->div_counter = new_div;
    ctx->io[IO_DIV] = (u8)(new_div >> 8);
    if (ctx->io[IO_TAC] & 4)
        gb_timer_step(ctx, old_div, n);
    gb_sync(ctx);
    // Nothing else in the machine sees the sound unit: its part comes last.
    gb_audio_wait(ctx, old_div, ticks);
}

// One pass of a HALT or STOP wait: the quiet ticks ahead at once, then the next tick on its
// own, so that whatever it brings happens exactly as in the step-by-step wait. The passes that
// the quiet ticks stand for would each have cleared `stopped` first.
static void wait_pass(GBContext* ctx, u32 ran, u32 budget)
{
    u32 quiet = quiet_wait_ticks(ctx, ran, budget);
    if (quiet) {
        gbrt_wait_quiet_ticks += quiet;
        wait_quietly(ctx, quiet);
        ctx->stopped = 0;
    }
    gb_tick_fast(ctx, 4, true);
    run_loop_catch_up(ctx);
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
    gb_audio_catch_up(ctx); // the host takes a run's pairs by its end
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
    if (wait || ctx->halted)
        wait_pass(ctx, ctx->cycles - start, budget);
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
    bool defer = ctx->step_defers_interrupt;
    ctx->stopped = 0;
    ctx->step_took_interrupt = 0;
    ctx->step_defers_interrupt = 0;
    if (!defer)
        gb_handle_interrupts(ctx);
    if (ctx->stopped) {
        ctx->step_took_interrupt = 1;
        return ctx->cycles - before;
    }
    if (ctx->halted && irq_pending(ctx))
        ctx->halted = 0;
    // A wait tick is followed by the LCD catch-up, as in the run loop's wait: the LCD's request
    // then wakes the CPU at the same tick.
    if (ctx->stop_mode_active) {
        if (gb_stop_should_resume(ctx)) {
            ctx->stop_mode_active = 0;
        } else {
            gb_tick(ctx, 4);
            run_loop_catch_up(ctx);
            return ctx->cycles - before;
        }
    }
    if (ctx->halted) {
        gb_tick(ctx, 4);
        run_loop_catch_up(ctx);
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
    // The run loop's pass ends here when the machine asked to return or halted, and the LCD is
    // caught up then. An interrupt that the instruction raised after its tick (a register
    // write, a catch-up by a read) is first seen by the next instruction's tick: the run loop
    // runs that instruction before the service, and so does the next step.
    if (ctx->stopped || ctx->halted)
        run_loop_catch_up(ctx);
    else if (ctx->ime && irq_pending(ctx))
        ctx->step_defers_interrupt = 1;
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
    // In HRAM, with no tap or override to see the reads, the bytes are compared in place.
    const bool in_hram = routine.base >= 0xFF80 && routine.base + routine.length <= 0xFFFF;
    if (in_hram && !gb_custom_read_tap && !gb_custom_read_override)
        return memcmp(ctx->hram + (routine.base - 0xFF80), routine.bytes, routine.length) == 0;
    for (u16 i = 0; i < routine.length; i++)
        if (gb_read8(ctx, (u16)(routine.base + i)) != routine.bytes[i])
            return false;
    return true;
}

// The addresses above that this loop sends to the interpreter without a look at any table.
static bool interprets_memory(const GBContext*, u16 pc)
{
    const bool io_page = pc >= 0xFF00 && (pc < 0xFF80 || pc == 0xFFFF);
    return pc >= 0x8000 && !io_page && (u16)(pc - gb_hram_routine.base) >= gb_hram_routine.length;
}

static const GBInterpFallbackPath kMemoryFallback = {interprets_memory, true};

static void dispatch_limit_check(GBContext* ctx)
{
    if (gbrt_instruction_limit && gbrt_instruction_count >= gbrt_instruction_limit) {
        fprintf(stderr, "[LIMIT] Reached instruction limit %llu\n", (unsigned long long)gbrt_instruction_limit);
        gbrt_exit_saving(ctx, 0);
    }
    gbrt_instruction_count++;
}

// True while no dispatch hook, instruction limit or trace looks at the dispatcher's passes: a
// pass for the cartridge's ROM then only counts, logs and enters the page's routine.
static inline bool dispatch_unwatched()
{
    return (g_game_dispatch_override_hook == nullptr) & (gbrt_instruction_limit == 0) & !gbrt_trace_enabled;
}

static void dispatch_loop(GBContext* ctx, u16 pc)
{
    ctx->pc = pc;
    while (!ctx->stopped && !ctx->halted) {
        pc = ctx->pc;
        if (__builtin_expect(pc < 0x8000 && dispatch_unwatched(), 1)) {
            const u8 bank8 = pc < 0x4000 ? 0 : (u8)ctx->rom_bank;
            gbrt_instruction_count++;
            gbrt_log_trace(ctx, bank8, pc);
            gb_page_dispatch[pc >> 8](ctx, pc, bank8);
            if (ctx->single_step)
                return;
            continue;
        }
        u16 bank = pc < 0x4000 ? 0 : ctx->rom_bank;
        u8 bank8 = (u8)bank;
        if (__builtin_expect(g_game_dispatch_override_hook != nullptr, 0) && game_dispatch_override(ctx, pc)) {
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
            gb_interpret_fallback(ctx, bank8, pc, game_dispatch_override_declines_all() ? &kMemoryFallback : nullptr);
        }
        if (ctx->single_step || ctx->stopped)
            return;
    }
}

void gb_dispatch(GBContext* ctx, u16 pc)
{
    const u8 outer = ctx->dispatching;
    ctx->dispatching = 1;
    dispatch_loop(ctx, pc);
    ctx->dispatching = outer;
}
