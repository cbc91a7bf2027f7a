// Cycle timing: the tick that advances every clocked part of the machine, interrupt service,
// timed returns, HALT, STOP and the CGB speed switch, serial completion and frame start.
#include "runtime/gb_timing.h"
#include "runtime/gb_tick_inline.h"

#include <cstdlib>

#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_dma.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_trace.h"

u64 gbrt_instruction_limit = 0;
u64 gbrt_instruction_count = 0;
void (*gbrt_instruction_limit_callback)(void) = nullptr;
bool gbrt_trace_enabled = false;
bool gbrt_tick_step_by_step = false;
// Here, with the other switches the run-wide checks read, rather than in the run loop: the
// generated routines test it (gbt_dispatch_in_place), and a program made of them and the
// runtime without a game image must still link.
int (*g_game_dispatch_override_hook)(GBContext* ctx, u16 pc) = nullptr;
bool gbrt_lcd_catch_up_on_grid = false;

static u32 s_last_tick_trace = 0;

static const u16 TIMER_PERIODS[4] = {1024, 16, 64, 256};


void gb_rtc_tick_second(GBContext* ctx)
{
    GBRtc* r = &ctx->rtc;
    if (++r->s < 60)
        return;
    r->s = 0;
    if (++r->m < 60)
        return;
    r->m = 0;
    if (++r->h < 24)
        return;
    r->h = 0;
    unsigned days = (unsigned)(r->dh & 1) << 8 | r->dl;
    if (days == 511) {
        r->dl = 0;
        r->dh = (u8)((r->dh & 0x7E) | 0x80);
    } else {
        days++;
        r->dl = (u8)days;
        r->dh = (u8)((r->dh & 0xFE) | (days >> 8));
    }
}

void gb_serial_step(GBContext* ctx, u32 n)
{
    GBSerialTransfer* s = &ctx->serial_transfer;
    if (s->cycles_remaining > n) {
        s->cycles_remaining -= n;
        return;
    }
    s->cycles_remaining = 0;
    if (ctx->callbacks.serial_byte_out) {
        ctx->callbacks.serial_byte_out(ctx, ctx->io[IO_SB]);
        if (s->deferred)
            return;
    }
    gb_serial_complete_transfer(ctx, 0xFF);
}

// TIMA counts the falling edges of the selected divider bit that lie within the tick.
void gb_timer_step(GBContext* ctx, u16 old_div, u32 n)
{
    u32 period = TIMER_PERIODS[ctx->io[IO_TAC] & 3];
    u32 first = period - (old_div & (period - 1));
    for (u32 edge = first; edge <= n; edge += period) {
        if (ctx->io[IO_TIMA] == 0xFF) {
            ctx->io[IO_TIMA] = 0;
            ctx->tima_reload_pending = 4;
        } else {
            ctx->io[IO_TIMA]++;
        }
    }
}

static void instruction_limit_tick(GBContext* ctx)
{
    if (++gbrt_instruction_count >= gbrt_instruction_limit) {
        printf("Instruction limit reached (%llu)\n", (unsigned long long)gbrt_instruction_limit);
        fflush(stdout);
        if (gbrt_instruction_limit_callback)
            gbrt_instruction_limit_callback();
        gbrt_exit_saving(ctx, 0);
    }
}

void gb_tick_diagnostics(GBContext* ctx, bool boundary)
{
    if (boundary && gbrt_instruction_limit)
        instruction_limit_tick(ctx);
    if (gbrt_trace_enabled && ctx->cycles - s_last_tick_trace >= 10000) {
        s_last_tick_trace = ctx->cycles;
        fprintf(stderr, "[TICK] Cycles: %u, PC: 0x%04X, IME: %d, IF: 0x%02X, IE: 0x%02X\n", ctx->cycles, ctx->pc,
                ctx->ime, ctx->io[IO_IF], ctx->io[GB_IE_INDEX]);
    }
}

void gb_rtc_catch_up(GBContext* ctx)
{
    while (ctx->rtc.last_time >= (u64)GB_CPU_HZ) {
        ctx->rtc.last_time -= GB_CPU_HZ;
        gb_rtc_tick_second(ctx);
    }
}

void gb_timer_reload_step(GBContext* ctx, u32 n)
{
    if (n < ctx->tima_reload_pending) {
        ctx->tima_reload_pending = (u8)(ctx->tima_reload_pending - n);
    } else {
        ctx->tima_reload_pending = 0;
        ctx->io[IO_TIMA] = ctx->io[IO_TMA];
        ctx->io[IO_IF] |= 0x04;
    }
}

// The generated code's LCD catch-up at a multiple of 256 cycles may wait for a later one while the LCD
// raises no request before now: the request (and the frame's end, which VBlank brings) is then
// raised at the same multiple of 256 as before, and everything else a catch-up moves on is seen
// only by an access, which catches up itself. An armed HBlank DMA copies its block at the
// catch-up that ends a drawing period, so while it is armed the wait ends there too. What could
// see a catch-up's own cycle keeps every catch-up: OAM DMA (the sprite list is taken from OAM at
// the first catch-up in the drawing period), the serial countdown that the catch-up ends, the
// hooks that run inside lines or look at the machine mid-run, and the traces.
static bool lcd_catch_up_watched(const GBContext* ctx)
{
    const bool watched = gb_custom_snapshot || gb_custom_read_tap || gb_custom_read_override || gb_custom_write_tap ||
                         g_gbws_hooks.game_update || g_gbws_hooks.game_bg_tile || gbrt_interp_opcode_hook ||
                         gbrt_trace_enabled || gbrt_lcd_catch_up_on_grid;
    return !ctx->ppu || watched || ctx->ppu_trace_file || (ctx->dma.pending | ctx->dma.active) ||
           ctx->serial_cycles_remaining > 0;
}

// The cycles after the LCD's last catch-up in which it raises no request.
static u32 lcd_quiet_cycles(GBContext* ctx)
{
    if (!ctx->lcd_quiet_known || ctx->lcd_quiet_from != ctx->last_sync_cycles) {
        ctx->lcd_quiet_from = ctx->last_sync_cycles;
        ctx->lcd_quiet_cycles = ppu_cycles_to_interrupt(ctx->ppu, ctx, GB_FRAME_CYCLES);
        if (ctx->hdma.hblank_mode)
            ctx->lcd_quiet_cycles = ppu_cycles_to_hblank(ctx->ppu, ctx, ctx->lcd_quiet_cycles);
        ctx->lcd_quiet_known = 1;
    }
    return ctx->lcd_quiet_cycles;
}

static bool lcd_catch_up_can_wait(GBContext* ctx)
{
    if (lcd_catch_up_watched(ctx))
        return false;
    // Caught up already: nothing to wait for, and no LCD write at this cycle (which would not
    // catch up again) may find a memo taken before it.
    const u32 behind = ctx->cycles - ctx->last_sync_cycles;
    if (behind == 0)
        return true;
    return behind < lcd_quiet_cycles(ctx);
}

// A catch-up at a multiple of 256 waits when the tick that reaches it ends before the LCD's next
// request, and a tick ends fewer than 24 cycles past the multiple it reaches: every multiple
// more than 23 cycles before the request can go by. Nothing within the batches can bring the
// request nearer or end the frame: the LCD's registers, the DMAs, the interrupt flags and the
// speed switch are written through the bus, which asks for a fresh look, and a read that
// catches the LCD up only moves it on as the requests lie. A frame already complete stops the
// routine at every catch-up.
u32 gb_lcd_catch_up_grid(GBContext* ctx, u32 grid)
{
    // Caught up at this cycle, the LCD may still be written at it without a catch-up: its memo
    // waits for a later cycle (see lcd_catch_up_can_wait).
    const u32 behind = ctx->cycles - ctx->last_sync_cycles;
    if (behind == 0 || ctx->frame_done || lcd_catch_up_watched(ctx))
        return grid;
    const u32 quiet = lcd_quiet_cycles(ctx);
    if (behind >= quiet)
        return grid;
    const u32 to_request = quiet - behind;
    if (to_request > grid + 23)
        grid += (to_request - 23 - grid + 255) & ~0xFFu;
    return grid;
}

void gb_tick_catch_up(GBContext* ctx)
{
    gb_sync(ctx);
    if (ctx->frame_done || (ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)))
        ctx->stopped = 1;
}

void gb_tick_catch_up_when_due(GBContext* ctx)
{
    if (!lcd_catch_up_can_wait(ctx))
        gb_sync(ctx);
    if (ctx->frame_done || (ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)))
        ctx->stopped = 1;
}

void gb_tick_internal(GBContext* ctx, u32 n, bool boundary) { gb_tick_fast(ctx, n, boundary); }

// The ticks of interrupt service and timed returns: the short path while only the common steps
// apply (a boundary makes no difference then: no instruction limit, no EI delay).
static inline void tick_step(GBContext* ctx, u32 n, bool boundary)
{
    if (gb_tick_is_plain(ctx))
        gb_tick_plain(ctx, n);
    else
        gb_tick_fast(ctx, n, boundary);
}

static const char* const IRQ_NAMES[5] = {"VBLANK", "STAT", "TIMER", "SERIAL", "JOYPAD"};

// A service whose 20 cycles reach no event of the tick and whose push lands where a write is the
// same at any cycle (cartridge RAM mapped plainly, where the game keeps its stack, work RAM with
// no extended view following it, HRAM, and no write tap): the push, then all its cycles at once,
// as a return's (ret_quietly). IME is off by then, so no interrupt falls due within them.
static bool serve_at_once(GBContext* ctx, u16 vector)
{
    const u32 cycles = 20;
    if (!gb_tick_is_plain(ctx) || cycles >= gb_tick_slack(ctx) || gb_custom_write_tap)
        return false;
    const u16 sp = (u16)(ctx->sp - 2);
    const bool work_ram = (u16)(sp - 0xC000) < 0x1FFF && !g_gbws_active;
    const bool hram = (u16)(sp - 0xFF80) < 0x7E;
    if (!(gb_cart_ram_pair(ctx, sp) || work_ram || hram))
        return false;
    gb_push16(ctx, ctx->pc);
    ctx->pc = vector;
    gb_tick_add_quiet(ctx, cycles);
    return true;
}

void gb_handle_interrupts(GBContext* ctx)
{
    u8 pending = ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F;
    if (!ctx->ime || !pending)
        return;
    ctx->ime = 0;
    ctx->halted = 0;
    ctx->stop_mode_active = 0;
    int bit = __builtin_ctz(pending);
    u16 vector = (u16)(0x40 + bit * 8);
    u8 if_before = ctx->io[IO_IF];
    gbrt_log_interrupt_service(ctx, IRQ_NAMES[bit], vector, if_before, ctx->io[GB_IE_INDEX], (u8)(1 << bit), ctx->pc,
                               ctx->sp);
    ctx->io[IO_IF] = (u8)(if_before & ~(1 << bit));
    if (!serve_at_once(ctx, vector)) {
        tick_step(ctx, 8, true);
        gb_push16(ctx, ctx->pc);
        tick_step(ctx, 8, true);
        ctx->pc = vector;
        tick_step(ctx, 4, true);
    }
    ctx->stopped = 1;
}

// The return address popped (its two bytes read), then all the return's cycles at once.
static inline bool returned(GBContext* ctx, u8 lo, u8 hi, u32 cycles, bool reti)
{
    ctx->sp = (u16)(ctx->sp + 2);
    ctx->pc = (u16)(hi << 8 | lo);
    if (reti) {
        ctx->ime = 1;
        ctx->ime_pending = 0;
    }
    gb_tick_add_quiet(ctx, cycles);
    return true;
}

// A return whose ticks reach no event and whose stack lies in cartridge RAM (where this game
// keeps it), work RAM or HRAM, where a read does the same at any cycle: the two reads, then all
// its cycles at once. A bus tap or a read override could see the reads' cycle, so either keeps
// the return tick by tick. A RETI must also find no interrupt due, which its last tick would
// otherwise catch up for.
static inline __attribute__((always_inline)) bool ret_at_once(GBContext* ctx, u32 cycles, bool reti)
{
    const u16 sp = ctx->sp;
    const bool stack_quiet = (sp >= 0xA000 && sp < 0xDFFF) || (sp >= 0xFF80 && sp < 0xFFFE);
    if (!stack_quiet || gb_custom_read_tap || gb_custom_read_override)
        return false;
    if (reti && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F))
        return false;
    const u8 lo = gb_read8_fast(ctx, sp);
    const u8 hi = gb_read8_fast(ctx, (u16)(sp + 1));
    return returned(ctx, lo, hi, cycles, reti);
}

static bool ret_quietly(GBContext* ctx, u32 cycles, bool reti)
{
    return gb_tick_is_plain(ctx) && cycles < gb_tick_slack(ctx) && ret_at_once(ctx, cycles, reti);
}

// gb_ret_timed_within where the return's stack is not the game's in cartridge RAM or the return is
// not taken at once there.
__attribute__((noinline)) static void ret_within_otherwise(GBContext* ctx, u32 pending, u8 extra_mcycles, bool reti,
                                                           u32 slack)
{
    const u32 cycles = 16 + 4u * extra_mcycles;
    // The batch joins the return's cycles (the stack's bytes read alike at any cycle) unless an
    // OAM DMA steps by it.
    if (pending && (ctx->dma.pending | ctx->dma.active)) {
        gb_tick_add_batch(ctx, pending);
        slack -= pending;
        pending = 0;
    }
    const bool plain = !ctx->tick_look_again && !(ctx->dma.pending | ctx->dma.active);
    if (pending + cycles < slack && plain && ret_at_once(ctx, pending + cycles, reti)) {
        gb_hand_on_slack(ctx, slack - pending - cycles); // a RETI's too: it found no interrupt due
        return;
    }
    if (pending)
        gb_tick_add_batch(ctx, pending);
    gb_ret_timed(ctx, extra_mcycles, reti);
}

// The game's common return first: its stack in cartridge RAM mapped plainly, read without a look
// at the other memories, within the slack, with no OAM DMA, nothing noted, no tap or override
// and, for a RETI, no interrupt due. Anything else takes ret_at_once's course from the start.
void gb_ret_timed_within(GBContext* ctx, u32 pending, u8 extra_mcycles, bool reti, u32 slack)
{
    const u32 cycles = pending + 16 + 4u * extra_mcycles;
    const u8* const pair = gb_cart_ram_pair(ctx, ctx->sp);
    const bool quiet = !(ctx->tick_look_again | ctx->dma.pending) & (cycles < slack) & (pair != nullptr) &
                       (gb_custom_read_tap == nullptr) & (gb_custom_read_override == nullptr);
    if (__builtin_expect(quiet && !(reti && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)), 1)) {
        returned(ctx, pair[0], pair[1], cycles, reti);
        gb_hand_on_slack(ctx, slack - cycles);
        return;
    }
    ret_within_otherwise(ctx, pending, extra_mcycles, reti, slack);
}

void gb_ret_timed(GBContext* ctx, u8 extra_mcycles, bool reti)
{
    if (ret_quietly(ctx, 16 + 4u * extra_mcycles, reti))
        return;
    tick_step(ctx, 4 + 4u * extra_mcycles, false);
    u8 lo = gb_read8(ctx, ctx->sp);
    ctx->sp++;
    tick_step(ctx, 4, false);
    u8 hi = gb_read8(ctx, ctx->sp);
    ctx->sp++;
    ctx->pc = (u16)(hi << 8 | lo);
    if (reti) {
        ctx->ime = 1;
        ctx->ime_pending = 0;
    }
    tick_step(ctx, 8, true);
}

void gb_halt(GBContext* ctx) { ctx->halted = 1; }

void gb_stop(GBContext* ctx)
{
    if (!ctx)
        return;
    if (gb_cgb_mode(ctx) && (ctx->io[IO_KEY1] & 1)) {
        ctx->io[IO_KEY1] &= (u8)~1;
        ctx->cgb_double_speed ^= 1;
        ctx->tick_look_again = 1; // a CPU cycle is worth another amount of real time now
    } else {
        ctx->stop_mode_active = 1;
    }
    ctx->stopped = 1;
}

bool gb_stop_should_resume(GBContext* ctx)
{
    if (!ctx || !ctx->stop_mode_active)
        return false;
    if (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)
        return true;
    return (gb_read8(ctx, 0xFF00) & 0x0F) != 0x0F;
}

void gb_serial_complete_transfer(GBContext* ctx, u8 received)
{
    if (!ctx)
        return;
    ctx->io[IO_SB] = received;
    ctx->io[IO_SC] &= 0x7F;
    ctx->io[IO_IF] |= 0x08;
    GBSerialTransfer* s = &ctx->serial_transfer;
    s->active = s->deferred = s->slave_armed = 0;
    s->cycles_remaining = 0;
}

bool gb_serial_take_slave_byte(GBContext* ctx, u8* out)
{
    if (!ctx || !ctx->serial_transfer.slave_armed)
        return false;
    if (out)
        *out = ctx->serial_transfer.slave_outgoing;
    return true;
}

void gb_reset_frame(GBContext* ctx)
{
    if (ctx->frame_done || ctx->frame_cycles)
        ctx->frame_count++;
    ctx->frame_done = 0;
    ctx->frame_cycles = 0;
    ctx->frame_fallbacks = 0;
    ctx->frame_first_fallback_bank = ctx->frame_last_fallback_bank = 0;
    ctx->frame_first_fallback_addr = ctx->frame_last_fallback_addr = 0;
    ctx->frame_lcd_off_cycles = ctx->frame_lcd_transitions = ctx->frame_lcd_spans = 0;
    ctx->frame_interp_instructions = ctx->frame_interp_cycles = 0;
    if (ctx->ppu)
        ppu_clear_frame_ready(ctx->ppu);
}
