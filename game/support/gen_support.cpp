#include "game/support/gen_support.h"

#include <cstdio>

#include "runtime/gb_run.h"
#include "runtime/gb_trace.h"

namespace {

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
    const bool double_speed = ctx->cgb_double_speed != 0;
    const u32 r = n >> (double_speed ? 1 : 0);
    gb_add_cycles(ctx, r);
    ctx->rtc.last_time += r;
    if (__builtin_expect(ctx->rtc.last_time >= (u64)GB_CPU_HZ, 0))
        gb_rtc_catch_up(ctx);
    if (__builtin_expect(ctx->dma.pending | ctx->dma.active, 0))
        gb_oam_dma_step(ctx, n);
    u16 old_div = ctx->div_counter;
    u16 new_div = (u16)(old_div + n);
    ctx->div_counter = new_div;
    ctx->io[IO_DIV] = (u8)(new_div >> 8);
    if (__builtin_expect((u16)(old_div ^ new_div) >= 0x2000, 0) && ctx->apu)
        gb_audio_div_tick(ctx->apu, old_div, new_div, double_speed);
    if (__builtin_expect((ctx->cycles & 0xFF) < r || gb_irq_due_with_ime(ctx), 0))
        gb_tick_catch_up_when_due(ctx);
    gb_audio_step(ctx, r);
}

// The CPU cycles that a batch may collect: those left before any event of the tick's common path
// (gb_tick_slack). Up to that point the common path only adds to counters that nothing reads
// between register-only instructions, so every stop test in a batch finds nothing to stop for.
static inline u32 gbt_slack(const GBContext* ctx, bool common) { return common ? gb_tick_slack(ctx) : 0; }

// The batch and the tick of the instruction that ends it. While `common` holds no event came
// within the batch (its slack says so), so every event that the two reach lies in the last
// instruction's cycles: the counters take the sum at once and the event tests run once, as the
// tick's would. Only the sound unit must count the batch's cycles before a frame-sequencer step
// that the last instruction brings, which acts on the channels as they stand after the batch.
// The LCD catch-ups that the batch ran through would all have waited (gb_lcd_catch_up_grid):
// only one that the last instruction reaches is made.
static inline __attribute__((always_inline)) void gbt_tick_after(GBContext* ctx, u32 pending, u32 n, bool& common)
{
    if (__builtin_expect(!common, 0)) {
        if (pending)
            gb_tick_add_batch(ctx, pending);
        gbt_tick(ctx, n, common);
        return;
    }
    const bool double_speed = ctx->cgb_double_speed != 0;
    const u32 batch = pending >> (double_speed ? 1 : 0);
    const u32 r = n >> (double_speed ? 1 : 0);
    const u32 total = batch + r;
    gb_add_cycles(ctx, total);
    ctx->rtc.last_time += total;
    if (__builtin_expect(ctx->rtc.last_time >= (u64)GB_CPU_HZ, 0))
        gb_rtc_catch_up(ctx);
    if (__builtin_expect(ctx->dma.pending | ctx->dma.active, 0))
        gb_oam_dma_step(ctx, pending + n);
    u16 old_div = ctx->div_counter;
    u16 new_div = (u16)(old_div + pending + n);
    ctx->div_counter = new_div;
    ctx->io[IO_DIV] = (u8)(new_div >> 8);
    GBAudio* apu = ctx->apu;
    if (apu)
        apu->step_budget -= batch;
    if (__builtin_expect((u16)(old_div ^ new_div) >= 0x2000, 0) && apu)
        gb_audio_div_tick(apu, old_div, new_div, double_speed);
    if (__builtin_expect((ctx->cycles & 0xFF) < r || gb_irq_due_with_ime(ctx), 0))
        gb_tick_catch_up_when_due(ctx);
    gb_audio_step(ctx, r);
}

// Adds the batch, if any, and empties it.
static inline void gbt_flush(GBContext* ctx, u32& pending)
{
    if (!pending)
        return;
    u32 n = pending;
    pending = 0;
    gb_tick_add_batch(ctx, n);
}

} // namespace

void gbt_unused_opcode(GBContext*, u16 address, u8 opcode)
{
    fprintf(stderr, "[GB] Translated (0x%04X): Executed unused opcode 0x%02X\n", address, opcode);
}

void gbt_dispatch_fallback(GBContext* ctx, u16 address, u16 bank)
{
    gbrt_note_dispatch_fallback(ctx, bank, address);
    gb_interpret(ctx, address);
}

GbtBatchState gbt_batch_end(GBContext* ctx, u32 pending, u32 n, bool common)
{
    gbt_tick_after(ctx, pending, n, common);
    ctx->tick_look_again = 0;
    if (!common)
        return GbtBatchState{0, 0};
    // Stopped, the routine leaves after this instruction and hands on nothing: its last ticks
    // need no slack (each is charged on its own, as in a batch end).
    if (ctx->stopped)
        return GbtBatchState{0, 1};
    // Where the next LCD catch-up is what ends the slack, the catch-ups that would wait need not.
    // The other limits are taken once, with the grid past any of them (its real cycles, like
    // theirs, are doubled in double speed).
    const u32 grid = 256 - (ctx->cycles & 0xFF);
    const u32 shift = ctx->cgb_double_speed != 0;
    const u32 others = gb_tick_slack_to(ctx, 1u << 30);
    if (others < grid << shift)
        return GbtBatchState{others, 1};
    const u32 through = gb_lcd_catch_up_grid(ctx, grid) << shift;
    return GbtBatchState{others < through ? others : through, 1};
}

// A routine's look at the machine without a slack handed on. Apart from the slack's test, which
// finds a slack nearly always, it kept that test from running without a frame of its own.
__attribute__((noinline)) static GbtBatchState fresh_look(GBContext* ctx)
{
    ctx->tick_look_again = 0;
    const bool common = gbt_common(ctx);
    return GbtBatchState{gbt_slack(ctx, common), common};
}

static inline __attribute__((always_inline)) GbtBatchState enter_look(GBContext* ctx)
{
    // The slack handed on by the routine that the dispatcher left just now: every tick since was
    // charged against it, and nothing else came between (the same cycle count, one dispatch).
    const u32 carried = ctx->carried_slack;
    ctx->carried_slack = 0;
    if (__builtin_expect(carried && !ctx->tick_look_again && ctx->cycles == ctx->carried_at_cycles &&
                             ctx->dispatch_count == ctx->carried_at_dispatch + 1,
                         1))
        return GbtBatchState{carried, 1};
    return fresh_look(ctx);
}

GbtBatchState gbt_enter(GBContext* ctx) { return enter_look(ctx); }

void gbt_flush_call(GBContext* ctx, u32 pending) { gbt_flush(ctx, pending); }

// The tick of an instruction that leaves the routine: the slack left is handed on when the tick
// finds it; a tick that needs a fresh look hands on nothing.
static void exit_tick(GBContext* ctx, u32 n, u32 slack, bool common)
{
    if (__builtin_expect(n < slack && !ctx->tick_look_again, 1)) {
        gb_tick_add_batch(ctx, n);
        gb_hand_on_slack(ctx, slack - n);
    } else {
        gbt_batch_end(ctx, 0, n, common);
    }
}

// The batch and the transfer's cycles in one sum, when no event is due within both and no OAM
// DMA runs (which steps by them); `pending` is below `slack` whenever it is not 0.
static inline bool transfer_at_once(const GBContext* ctx, u32 pending, u32 n, u32 slack)
{
    return pending + n < slack && !(ctx->tick_look_again | ctx->dma.pending | ctx->dma.active);
}

void gbt_jump_out(GBContext* ctx, u32 pending, u32 n, u32 slack, bool common)
{
    if (__builtin_expect(transfer_at_once(ctx, pending, n, slack), 1)) {
        gb_tick_add_quiet(ctx, pending + n);
        gb_hand_on_slack(ctx, slack - pending - n);
        return;
    }
    if (pending) {
        gb_tick_add_batch(ctx, pending);
        slack -= pending;
    }
    exit_tick(ctx, n, slack, common);
}

// A call pushed in place: its `cycles` with the batch's charged at once, the slack left handed on.
static inline bool called_at_once(GBContext* ctx, u32 cycles, u16 target, u32 slack)
{
    ctx->pc = target;
    gb_tick_add_quiet(ctx, cycles);
    gb_hand_on_slack(ctx, slack - cycles);
    return true;
}

// gbt_call's common course: the return address pushed to the game's stack in cartridge RAM, the
// call's cycles charged with the batch's (true), the slack not handed on yet.
static inline __attribute__((always_inline)) bool pushed_to_cart_ram(GBContext* ctx, u32 pending, u16 ret, u16 target,
                                                                     u32 slack)
{
    const u32 n = 24;
    // Pushed in place, the return address is stored alike at any cycle, and the push asks for no
    // fresh look (an EI delay pending would ask for one after it). The game's stack in
    // cartridge RAM takes its two bytes without a look at the other memories.
    if (__builtin_expect(transfer_at_once(ctx, pending, n, slack) && !ctx->ime_pending, 1)) {
        const u16 sp = (u16)(ctx->sp - 2);
        u8* const pair = gb_cart_ram_pair(ctx, sp);
        if (__builtin_expect(pair && !gb_custom_write_tap, 1)) {
            ctx->sp = sp;
            pair[0] = (u8)ret;
            pair[1] = (u8)(ret >> 8);
            ctx->eram_dirty = 1;
            ctx->pc = target;
            gb_tick_add_quiet(ctx, pending + n);
            return true;
        }
    }
    return false;
}

// gbt_call where the return address does not go to cartridge RAM at once: pushed in place to
// another memory in one step as well, or else the batch charged and the push made.
__attribute__((noinline)) static bool call_otherwise(GBContext* ctx, u32 pending, u16 ret, u16 target, u32 slack)
{
    const u32 n = 24;
    if (transfer_at_once(ctx, pending, n, slack) && !ctx->ime_pending) {
        const u16 sp = (u16)(ctx->sp - 2);
        // No OAM DMA runs (transfer_at_once), so the places are those gb_write8_fast writes.
        u8* const low = gbt_write_place(ctx, sp);
        u8* const high = gbt_write_place(ctx, (u16)(sp + 1));
        if (low && high) {
            ctx->sp = sp;
            gbt_write_in_place(ctx, low, sp, (u8)ret);
            gbt_write_in_place(ctx, high, (u16)(sp + 1), (u8)(ret >> 8));
            return called_at_once(ctx, pending + n, target, slack);
        }
    }
    if (pending)
        gb_tick_add_batch(ctx, pending);
    gbt_push16(ctx, ret);
    return false;
}

bool gbt_call(GBContext* ctx, u32 pending, u16 ret, u16 target, u32 slack)
{
    if (__builtin_expect(pushed_to_cart_ram(ctx, pending, ret, target, slack), 1)) {
        gb_hand_on_slack(ctx, slack - pending - 24);
        return true;
    }
    return call_otherwise(ctx, pending, ret, target, slack);
}

// The dispatcher's pass for pc counted and logged, when `plain` holds and bank `bank` is the one
// mapped where pc lies in the switchable area.
static inline __attribute__((always_inline)) bool enter_in_place(GBContext* ctx, u8 bank, bool plain)
{
    const u16 pc = ctx->pc;
    const u8 mapped = pc < 0x4000 ? 0 : (u8)ctx->rom_bank;
    if (!plain || (pc >= 0x4000 && mapped != bank))
        return false;
    gbrt_instruction_count++;
    gbrt_log_trace(ctx, mapped, pc);
    return true;
}

static inline __attribute__((always_inline)) bool dispatch_in_place(GBContext* ctx, u8 bank)
{
    const bool plain = ctx->dispatching && !(ctx->stopped | ctx->halted | ctx->single_step | ctx->halt_bug) &&
                       !g_game_dispatch_override_hook && !gbrt_instruction_limit && !gbrt_trace_enabled &&
                       gbt_in_place_depth < GBT_IN_PLACE_DEPTH;
    return enter_in_place(ctx, bank, plain);
}

static inline __attribute__((always_inline)) bool call_in_place(GBContext* ctx, u8 bank)
{
    const bool plain =
        ctx->dispatching && !g_game_dispatch_override_hook && gbt_in_place_depth < GBT_IN_PLACE_DEPTH;
    return enter_in_place(ctx, bank, plain);
}

bool gbt_dispatch_in_place(GBContext* ctx, u8 bank) { return dispatch_in_place(ctx, bank); }

bool gbt_call_in_place(GBContext* ctx, u8 bank) { return call_in_place(ctx, bank); }

// gbt_call_enter past its common course: the call pushed elsewhere or not taken at once, or taken
// at once where the target is not entered in place or with the machine stopped or halted. Apart,
// these steps kept the common course from running without a frame of its own.
__attribute__((noinline)) static GbtCallState call_enter_otherwise(GBContext* ctx, u32 pending, u16 ret, u16 target,
                                                                   u32 slack, u8 bank, bool pushed)
{
    if (pushed) {
        gb_hand_on_slack(ctx, slack - pending - 24);
    } else if (!call_otherwise(ctx, pending, ret, target, slack)) {
        return GbtCallState{{0, 0}, GBT_CALL_PUSHED};
    }
    if (!call_in_place(ctx, bank))
        return GbtCallState{{0, 0}, GBT_CALL_TAKEN};
    return GbtCallState{enter_look(ctx), GBT_CALL_IN_PLACE};
}

GbtCallState gbt_call_enter(GBContext* ctx, u32 pending, u16 ret, u16 target, u32 slack, u8 bank)
{
    if (__builtin_expect(!pushed_to_cart_ram(ctx, pending, ret, target, slack), 0))
        return call_enter_otherwise(ctx, pending, ret, target, slack, bank, false);
    // Not stopped or halted (which a routine never calls in, see gbt_call_in_place), the routine's
    // entry would take the slack left back from the hand-on.
    if (__builtin_expect(ctx->stopped | ctx->halted, 0) || !call_in_place(ctx, bank))
        return call_enter_otherwise(ctx, pending, ret, target, slack, bank, true);
    ctx->carried_slack = 0;
    return GbtCallState{{slack - pending - 24, 1}, GBT_CALL_IN_PLACE};
}

GbtCallState gbt_jump_enter(GBContext* ctx, u32 pending, u32 n, u32 slack, bool common, u8 bank)
{
    if (__builtin_expect(!transfer_at_once(ctx, pending, n, slack), 0)) {
        gbt_jump_out(ctx, pending, n, slack, common);
        return GbtCallState{{0, 0}, GBT_CALL_TAKEN};
    }
    gb_tick_add_quiet(ctx, pending + n);
    const u32 left = slack - pending - n;
    // As for a call: not stopped or halted, the target's entry would take the slack left back.
    if (__builtin_expect(!(ctx->stopped | ctx->halted), 1) && call_in_place(ctx, bank)) {
        ctx->carried_slack = 0;
        return GbtCallState{{left, 1}, GBT_CALL_IN_PLACE};
    }
    gb_hand_on_slack(ctx, left);
    return GbtCallState{{0, 0}, GBT_CALL_TAKEN};
}

GbtResume gbt_resume_in_place(GBContext* ctx, u16 ret, u8 bank)
{
    if (ctx->pc != ret || !dispatch_in_place(ctx, bank))
        return GbtResume{{0, 0}, 0};
    return GbtResume{enter_look(ctx), 1};
}

bool gbt_common_call(GBContext* ctx)
{
    ctx->tick_look_again = 0;
    return gbt_common(ctx);
}
