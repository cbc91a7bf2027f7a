// What the generated routines need besides the runtime's helpers: the tick they charge every
// instruction with, the stop test, and the few out-of-line steps of the page switches.
#pragma once
#include <algorithm>

#include "runtime/devices/ppu.h"
#include "runtime/devices/sgb.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_tick_inline.h"
#include "runtime/gb_timing.h"

// True when none of the conditions that the tick's common path leaves out holds: no serial
// transfer, timer stopped, no timer reload and no EI pending, the clock counting, no instruction
// limit, no trace, and no single step. These change only through a memory write, EI, DI, STOP or
// the tick's own rare steps (single step not at all while a routine runs), so a routine tests
// them again only after those. Either speed is common (the game runs in double speed nearly all
// the time), and so are the LCD off (the game's screens load with it off) and an OAM DMA (every
// frame).
static inline bool gbt_common(const GBContext* ctx)
{
    u8 rare = (u8)(ctx->serial_transfer.active | ctx->tima_reload_pending | ctx->ime_pending | (ctx->io[IO_TAC] & 4) |
                   (ctx->rtc.active ^ 1) | ctx->single_step);
    return !(rare | (gbrt_instruction_limit != 0) | gbrt_trace_enabled);
}

// Register-only instructions (no memory access, no call) charge their cycles in a batch:
// `pending` collects them while they stay below `slack`, the CPU cycles left before any event of
// the tick's common path (see gbt_slack in gen_support.cpp). Adding the batch at once before the
// next memory access, call, transfer out of the body or return leaves the machine exactly as
// instruction-by-instruction ticks would (gb_tick_add_batch).

// The stack's two bytes, each the way gb_read8_fast and gb_write8_fast take it. The game keeps its
// stack in cartridge RAM: where both bytes lie there and are accessed in place (gb_cart_ram_pair),
// the pair is taken at once, without the other areas' tests. Left to the compiler: forced inline
// at each of the game's thousands of pushes, they made the generated units a quarter larger and a
// third slower to compile for hardly fewer instructions run.
static inline void gbt_push16(GBContext* ctx, u16 v)
{
    ctx->sp = (u16)(ctx->sp - 2);
    u8* const pair = gb_cart_ram_pair(ctx, ctx->sp);
    if (pair && !gb_custom_write_tap) {
        pair[0] = (u8)v;
        pair[1] = (u8)(v >> 8);
        ctx->eram_dirty = 1;
        return;
    }
    gb_write8_fast(ctx, ctx->sp, (u8)v);
    gb_write8_fast(ctx, (u16)(ctx->sp + 1), (u8)(v >> 8));
}

static inline u16 gbt_pop16(GBContext* ctx)
{
    const u8* const pair = gb_cart_ram_pair(ctx, ctx->sp);
    if (pair && !gb_custom_read_tap && !gb_custom_read_override) {
        ctx->sp = (u16)(ctx->sp + 2);
        return (u16)(pair[1] << 8 | pair[0]);
    }
    const u8 lo = gb_read8_fast(ctx, ctx->sp);
    const u8 hi = gb_read8_fast(ctx, (u16)(ctx->sp + 1));
    ctx->sp = (u16)(ctx->sp + 2);
    return (u16)(hi << 8 | lo);
}

// The generated code's steps that are not taken at almost every instruction are out of line
// (in gen_support.cpp): a translated instruction then compiles to little code, and a unit of
// many instructions compiles in time linear in its size.
struct GbtBatchState {
    u32 slack;
    u32 common;
};
// The batch charged, then the tick of the instruction that ends it (or of an instruction whose
// cycles come before its access), then a fresh look at the machine for the next batch.
GbtBatchState gbt_batch_end(GBContext* ctx, u32 pending, u32 n, bool common);
// A fresh look at the machine as a routine finds it (every earlier tick charged): its first
// batch needs no batch end to learn the slack.
GbtBatchState gbt_enter(GBContext* ctx);
// The batch charged (nothing when it is empty).
void gbt_flush_call(GBContext* ctx, u32 pending);
// A transfer out of the routine (a jump out of the part, JP HL; pc at the target already) in one
// out-of-line step: the batch charged, the transfer's `n` cycles charged and the slack left
// handed on to the dispatcher's next routine (none when the tick needed a fresh look). Inline at
// each exit, these steps made the generated units a fifth larger. While no event is due within
// the batch and the transfer, the two are charged in one sum: they add up to the same counts
// (and the batch's charge never looks at pc).
void gbt_jump_out(GBContext* ctx, u32 pending, u32 n, u32 slack, bool common);
// A call to `target` that returns to `ret`, when it can be taken in one step as gbt_jump_out's
// (with the return address pushed where the cycle count makes no difference, see gbt_call):
// true then. Otherwise it has charged the batch and pushed, and false says that the look the
// push may ask for and the call's cycles (gbt_jump_out) are still to come.
bool gbt_call(GBContext* ctx, u32 pending, u16 ret, u16 target, u32 slack);

// A call taken at once (gbt_call) whose target has a routine known at translation time enters
// it itself when the dispatcher's next pass would do nothing but that: true then, with the
// dispatch counted and logged as that pass would (the routine for pc in the switchable area is
// the one of ROM bank `bank`). Never while stopped, halted or single-stepped, with the HALT
// repeat, a dispatch hook, an instruction limit or a trace, or outside the dispatcher's loop.
bool gbt_dispatch_in_place(GBContext* ctx, u8 bank);
// gbt_dispatch_in_place right after gbt_call took its call at once (true), where most of its
// conditions are known to hold: that step needs slack, which only `common` gives (no single step,
// instruction limit or trace), and it ran in a routine, which runs neither stopped nor halted
// nor with the HALT repeat pending (its stop tests, and HALT's leaving, see to that) and which
// the step leaves so. The rest is tested: the dispatcher's loop, the hook, the depth, the bank.
bool gbt_call_in_place(GBContext* ctx, u8 bank);

// gbt_call and, where it took the call at once, gbt_call_in_place in one step, for a call whose
// target has a routine known at translation time. `how` says what is left to the caller:
// GBT_CALL_PUSHED, the look and the call's cycles (gbt_call false); GBT_CALL_TAKEN, nothing (the
// slack handed on, the dispatcher's next pass enters the target); GBT_CALL_IN_PLACE, entering the
// target's routine with the batch state `entry` (the dispatch counted and logged). Entered so,
// the routine gets its first batch's state as an argument: the slack handed on and taken back by
// its entry's look was the same number (one dispatch and nothing else came between), but that
// round trip through the machine cost as much as the rest of the step. The state comes back in
// one register as the routine takes it (packed with `how`, it was taken apart and put together
// again at every call).
enum : u32 { GBT_CALL_PUSHED = 0, GBT_CALL_TAKEN = 1, GBT_CALL_IN_PLACE = 2 };
struct GbtCallState {
    GbtBatchState entry;
    u32 how;
};
GbtCallState gbt_call_enter(GBContext* ctx, u32 pending, u16 ret, u16 target, u32 slack, u8 bank);

// gbt_jump_out for a jump out of the part whose target (pc already) has a routine known at
// translation time, with the target's entry in place as gbt_call_enter makes it: GBT_CALL_IN_PLACE
// where the jump was charged at once and the dispatcher's next pass would do nothing but enter
// that routine (gbt_call_in_place's tests; the dispatch counted and logged), GBT_CALL_TAKEN where
// the slack is handed on or the transfer was ticked. The routine then runs as a call of the
// jumping one (gbt_run_in_place), which only returns after it: within GBT_IN_PLACE_DEPTH, as
// the host's stack must be, even where no call would be made a jump (a loop of jumps between two
// parts would otherwise nest without end).
GbtCallState gbt_jump_enter(GBContext* ctx, u32 pending, u32 n, u32 slack, bool common, u8 bank);

// The routines entered in place as calls (gbt_returns_in_place) that have not returned yet on
// this thread. Each keeps a frame of the host's stack, so beyond GBT_IN_PLACE_DEPTH of them the
// calls go back to the dispatcher again (which takes the same routines in the same order).
inline thread_local u32 gbt_in_place_depth = 0;
constexpr u32 GBT_IN_PLACE_DEPTH = 16;

// A call entered in place (gbt_dispatch_in_place) whose return address `ret` lies in the
// caller's own part: `routine` runs as a call, and true says that the caller goes on at its
// return label itself, because the dispatcher's next pass would enter the caller there and do
// nothing else (pc at `ret`, which the caller's bank `bank` maps, and gbt_dispatch_in_place's
// conditions, with that pass's dispatch counted and logged).
static inline bool gbt_returns_in_place(GBContext* ctx, void (*routine)(GBContext*), u16 ret, u8 bank)
{
    gbt_in_place_depth++;
    routine(ctx);
    gbt_in_place_depth--;
    return ctx->pc == ret && gbt_dispatch_in_place(ctx, bank);
}

// The steps after a routine entered in place as a call returned (gbt_returns_in_place's test, then
// the caller's look at the machine as gbt_enter takes it) in one: `resumed` says that the caller
// goes on at its return label with the batch state `look`.
struct GbtResume {
    GbtBatchState look;
    u32 resumed;
};
GbtResume gbt_resume_in_place(GBContext* ctx, u16 ret, u8 bank);

// A routine as gbt_call_enter enters it in place, as a call: its body takes the batch state handed
// to it.
static inline void gbt_run_in_place(GBContext* ctx, void (*body)(GBContext*, GbtBatchState), GbtCallState call)
{
    gbt_in_place_depth++;
    body(ctx, call.entry);
    gbt_in_place_depth--;
}

// gbt_common, out of line, after an access that may have changed the machine or after EI;
// clears the machine's note of that access.
bool gbt_common_call(GBContext* ctx);

// The slack holds while the machine has nothing to tell: no access since it was computed
// changed what it was computed from (the bus notes those, see `tick_look_again`).
#define GBT_NEXT_BATCH(call_)                \
    do {                                     \
        const GbtBatchState batch_ = (call_); \
        slack = batch_.slack;                \
        common = batch_.common != 0;         \
    } while (0)

// The tick of a register-only instruction.
#define GBT_BTICK(n)                                                      \
    do {                                                                  \
        if (__builtin_expect(pending + (n) < slack, 1)) {                 \
            pending += (n);                                               \
        } else {                                                          \
            GBT_NEXT_BATCH(gbt_batch_end(ctx, pending, (n), common));     \
            pending = 0;                                                  \
        }                                                                 \
    } while (0)

// A register-only instruction with its stop test, `next` the address after it. Joined to the
// batch (the fast path), it neither stores pc nor makes the stop test, and both are exact:
// - nothing reads pc there: the batch's charge, the bus, the traces and the taps all come later,
//   and every instruction that reads pc before storing its own (a call, a return, a restart, a
//   push or pop through the bus) or leaves the routine stores it first when it may be behind;
// - the stop test would find nothing: `stopped` is set only by out-of-line steps (a batch end,
//   an access, a call, a charge; the instruction's operation touches registers alone), each of
//   which a stop test follows, and a routine is only entered with it clear (the dispatcher's loop
//   and gbt_dispatch_in_place test it, a restart's direct entry follows a stop test); and a
//   slack above 0 means that `common` holds, for every place that makes `common` false sets the
//   slack to 0 (gbt_enter, gbt_batch_end, GBT_RETEST, GBT_AFTER_ACCESS), so single step, which
//   `common` rules out, needs no test either.
// The slow path stores pc, ends the batch and makes the stop test, as every instruction did.
#define GBT_REG_TICK(n, next)                                 \
    do {                                                      \
        if (__builtin_expect(pending + (n) < slack, 1)) {     \
            pending += (n);                                   \
        } else {                                              \
            ctx->pc = (next);                                 \
            GBT_BTICK(n);                                     \
            GBT_STOP_TEST();                                  \
        }                                                     \
    } while (0)

// The whole turns at once of a loop of DEC r and a JR NZ back to it (`turn` cycles each), at the
// DEC's start: as many as join the batch (each turn's two ticks would take the fast path of
// GBT_REG_TICK) and leave r above 0 after their DEC (each JR would be taken). The DEC that follows
// runs as usual and writes every flag that the skipped DECs wrote before anything can read them,
// and nothing else of the machine sees a register-only instruction on the fast path.
#define GBT_LOOP_TURNS(reg, turn)                                                               \
    do {                                                                                        \
        if (__builtin_expect(pending + (turn) < slack, 1)) {                                    \
            const u32 turns_ = std::min<u32>((u8)((reg) - 1), (slack - pending - 1) / (turn)); \
            (reg) = (u8)((reg) - turns_);                                                       \
            pending += turns_ * (turn);                                                         \
        }                                                                                       \
    } while (0)

// A batch goes on through accesses that touch their bytes alone whatever the cycle: in place
// (`in_place`, see gbt_read_place), with no OAM DMA to step by the batch and no fresh look asked
// for. Nothing can tell the counters then, so they may take the batch later.
static inline __attribute__((always_inline)) bool gbt_goes_on(const GBContext* ctx, bool in_place)
{
    const bool quiet = !(ctx->dma.pending | ctx->dma.active | ctx->tick_look_again);
    return quiet & in_place;
}

// The joypad register is read and written alike at any cycle, and asks for no fresh look, while
// no Super Game Boy takes its reads in turn or its writes as packets.
static inline __attribute__((always_inline)) bool gbt_joypad_plain(const GBContext* ctx)
{
    return !ctx->sgb || !ctx->sgb->enabled;
}

// The joypad register's byte for a read that the batch goes on through (gbt_joypad_read_place),
// made where the place is found: nothing comes between that and the read.
inline thread_local u8 gbt_joypad_byte = 0;

// The byte that gb_read8_fast reads at `address` in place, for a batch that goes on through the
// read: cartridge RAM mapped plainly, work RAM, HRAM, and the cartridge's ROM within the image
// (bank 0 while neither the boot ROM nor the controller's mode maps something else there), while
// no tap or read override could see it; null elsewhere. These bytes read alike at any cycle (the
// controller's banks and the boot ROM change only by writes, which charge the batch first). An
// OAM DMA, which locks most of them, keeps the batch from going on (gbt_goes_on), so it is not
// looked at here. The batch's test and the read take the one pointer: tested apart, the area
// and the hooks were looked at twice, and that cost as much as the rest of the access.
static inline __attribute__((always_inline)) const u8* gbt_read_place(const GBContext* ctx, u16 address)
{
    if (__builtin_expect((gb_custom_read_tap != nullptr) | (gb_custom_read_override != nullptr), 0))
        return nullptr;
    if ((u16)(address - 0xA000) < 0x2000)
        return ctx->cart_ram_window ? ctx->cart_ram_window + (address - 0xA000) : nullptr;
    if ((u16)(address - 0xC000) < 0x2000)
        return address < 0xD000 ? ctx->wram + (address - 0xC000)
                                : ctx->wram + ctx->wram_bank * 0x1000 + (address - 0xD000);
    if ((u16)(address - 0xFF80) < 0x7F)
        return ctx->hram + (address - 0xFF80);
    if (address < 0x8000) {
        const u64 off = address >= 0x4000                               ? (u64)ctx->rom_bank * 0x4000 + (address - 0x4000)
                        : (ctx->boot_rom_mapped | ctx->mbc_mode) == 0 ? (u64)address
                                                                        : ctx->rom_size;
        return off < ctx->rom_size ? ctx->rom + off : nullptr;
    }
    return nullptr;
}

// gbt_read_place for the joypad register at its constant address (0xFF00), which the game reads
// several times a frame: its byte, made here (gbt_joypad_plain). Only the accesses whose address
// the translator knows to be the register's take it; at an address known only at run time, the
// test would have grown every access for a register that the game reads by its constant address.
static inline __attribute__((always_inline)) const u8* gbt_joypad_read_place(const GBContext* ctx, u16 address)
{
    (void)address;
    const bool hooked = (gb_custom_read_tap != nullptr) | (gb_custom_read_override != nullptr);
    if (__builtin_expect(hooked, 0) || !gbt_joypad_plain(ctx))
        return nullptr;
    gbt_joypad_byte = gb_joyp_lines(ctx);
    return &gbt_joypad_byte;
}

// The place that gbt_write_place gives the registers written through their own step (the ROM
// bank select, the joypad's select lines): not a byte, written through never.
inline u8 gbt_bank_select_place = 0;

// The byte that gb_write8_fast writes at `address` in place, for a batch that goes on through the
// write (as gbt_read_place): cartridge RAM mapped plainly, work RAM while no extended view follows
// its writes, and HRAM, while no write tap is installed; null elsewhere. The ROM bank select
// (0x2000-0x3FFF, where the game switches banks) is written in place as well, through the bus's
// own step (gbt_write_in_place): it changes the controller alone, the same at any cycle.
static inline __attribute__((always_inline)) u8* gbt_write_place(const GBContext* ctx, u16 address)
{
    if (__builtin_expect(gb_custom_write_tap != nullptr, 0))
        return nullptr;
    if ((u16)(address - 0xA000) < 0x2000)
        return ctx->cart_ram_window ? ctx->cart_ram_window + (address - 0xA000) : nullptr;
    if ((u16)(address - 0xC000) < 0x2000) {
        if (g_gbws_active)
            return nullptr;
        return address < 0xD000 ? ctx->wram + (address - 0xC000)
                                : ctx->wram + ctx->wram_bank * 0x1000 + (address - 0xD000);
    }
    if ((u16)(address - 0xFF80) < 0x7F)
        return ctx->hram + (address - 0xFF80);
    if ((u16)(address - 0x2000) < 0x2000)
        return &gbt_bank_select_place;
    return nullptr;
}

// gbt_write_place for the joypad register at its constant address (as gbt_joypad_read_place): its
// select lines are written in place through their own step (gbt_write_in_place), as they change
// nothing that the tick's common path or the slack looks at (the bus's write of a register asks
// for a fresh look all the same).
static inline __attribute__((always_inline)) u8* gbt_joypad_write_place(const GBContext* ctx, u16 address)
{
    (void)address;
    if (__builtin_expect(gb_custom_write_tap != nullptr, 0) || !gbt_joypad_plain(ctx))
        return nullptr;
    return &gbt_bank_select_place;
}

// A write at `place` (gbt_write_place or gbt_joypad_write_place of `address`), with the note that
// cartridge RAM changed as gb_write8_fast makes it, or the ROM bank select's or the joypad
// register's.
static inline __attribute__((always_inline)) void gbt_write_in_place(GBContext* ctx, u8* place, u16 address, u8 value)
{
    if ((u16)(address - 0x2000) < 0x2000) {
        gb_write_rom_bank_select(ctx, address, value);
        return;
    }
    if (address == 0xFF00) {
        gb_joyp_select(ctx, value);
        return;
    }
    *place = value;
    if ((u16)(address - 0xA000) < 0x2000)
        ctx->eram_dirty = 1;
}

// The stack's two bytes from `address` on where a push or pop that the batch goes on through
// takes them: both in plainly mapped cartridge RAM (gb_cart_ram_pair), where the game keeps its
// stack, and no hook of the direction installed; null elsewhere (the push or pop then charges the
// batch and goes through gbt_push16 or gbt_pop16).
static inline __attribute__((always_inline)) u8* gbt_push_place(const GBContext* ctx, u16 address)
{
    return gb_custom_write_tap ? nullptr : gb_cart_ram_pair(ctx, address);
}

static inline __attribute__((always_inline)) const u8* gbt_pop_place(const GBContext* ctx, u16 address)
{
    const bool hooked = (gb_custom_read_tap != nullptr) | (gb_custom_read_override != nullptr);
    return hooked ? nullptr : gb_cart_ram_pair(ctx, address);
}

// The byte that a read-modify-write of `address` reads and writes in place (as gbt_write_place,
// and no read hook installed; not the ROM bank select, which reads the ROM): the batch goes on
// through both of its accesses there, which no counter can tell apart from the cycles between
// them.
static inline __attribute__((always_inline)) u8* gbt_modify_place(const GBContext* ctx, u16 address)
{
    const bool read_hooked = (gb_custom_read_tap != nullptr) | (gb_custom_read_override != nullptr);
    const bool own_step = (u16)(address - 0x2000) < 0x2000;
    return read_hooked || own_step ? nullptr : gbt_write_place(ctx, address);
}

// An instruction of `n` cycles whose accesses take `place_` (gbt_push_place, gbt_pop_place or
// gbt_modify_place) joins the batch when no event is due within it and the batch may go on
// through them.
#define GBT_GOES_ON_AT(n, place_) (pending + (n) < slack && gbt_goes_on(ctx, (place_) != nullptr))

// A push or pop that the batch goes on through, at its pair (as gbt_push16 and gbt_pop16 take it).
static inline __attribute__((always_inline)) void gbt_push_in_place(GBContext* ctx, u8* pair, u16 v)
{
    ctx->sp = (u16)(ctx->sp - 2);
    pair[0] = (u8)v;
    pair[1] = (u8)(v >> 8);
    ctx->eram_dirty = 1;
}

static inline __attribute__((always_inline)) u16 gbt_pop_in_place(GBContext* ctx, const u8* pair)
{
    ctx->sp = (u16)(ctx->sp + 2);
    return (u16)(pair[1] << 8 | pair[0]);
}

// The tick of an instruction whose cycles all come before its one memory access at `address`, its
// pc before the access `pc_`: it joins the batch when no event is due, and the batch is charged
// before the access unless it goes on through it; `slack` keeps counting from the charge. The
// batch goes on through the access (`through_`, a flag of the instruction's block) at `place_`,
// the byte that `place_of_` (gbt_read_place or gbt_write_place, or their joypad forms) finds for it, which the access
// then takes itself. There the access touches its byte alone, and as after a register-only
// instruction (GBT_REG_TICK) nothing reads pc, and what follows an access finds nothing: no fresh
// look was asked for before it (gbt_goes_on) and an in-place access asks for none, no EI delay is
// pending while there is slack (EI's retest ends the slack until the delay is over), so
// GBT_RETEST and GBT_AFTER_ACCESS leave `common` and the slack as they are, and the access sets
// no `stopped`, so the stop test would not stop. pc is stored, and the access made through
// gb_read8_fast or gb_write8_fast with those follow-ups, only otherwise.
#define GBT_MTICK_PLACE(n, address, place_of_, pc_)                           \
    const auto place_ = place_of_(ctx, (address));                            \
    bool through_ = false;                                                    \
    do {                                                                      \
        if (__builtin_expect(pending + (n) < slack, 1)) {                     \
            pending += (n);                                                   \
            through_ = gbt_goes_on(ctx, place_ != nullptr);                   \
            if (!through_) {                                                  \
                ctx->pc = (pc_);                                              \
                slack -= pending;                                             \
                gbt_flush_call(ctx, pending);                                 \
                pending = 0;                                                  \
            }                                                                 \
        } else {                                                              \
            ctx->pc = (pc_);                                                  \
            GBT_NEXT_BATCH(gbt_batch_end(ctx, pending, (n), common));         \
            pending = 0;                                                      \
        }                                                                     \
    } while (0)

// GBT_MTICK_PLACE for a read of an LCD register (0xFF40-0xFF4B) at a constant address, where
// gbt_read_place finds no byte and the batch never goes on: the batch is charged and the register
// read in one step (gb_read_lcd_register_after) in place of the charge's own step and the bus's
// whole decoding. The byte read is at `place_` for the instruction's in-place form; the follow-ups
// of an access that did not go on through come after it (GBT_AFTER_ACCESS, GBT_STOP_TEST).
#define GBT_MTICK_LCD_READ(n, address, pc_)                                   \
    u8 lcd_byte_;                                                             \
    do {                                                                      \
        ctx->pc = (pc_);                                                      \
        if (__builtin_expect(pending + (n) < slack, 1)) {                     \
            pending += (n);                                                   \
            slack -= pending;                                                 \
            lcd_byte_ = gb_read_lcd_register_after(ctx, pending, (address));  \
        } else {                                                              \
            GBT_NEXT_BATCH(gbt_batch_end(ctx, pending, (n), common));         \
            lcd_byte_ = gb_read8_fast(ctx, (address));                        \
        }                                                                     \
        pending = 0;                                                          \
    } while (0);                                                              \
    const u8* const place_ = &lcd_byte_

// The tick of an instruction that accesses memory otherwise, calls out or leaves the body
// (always after GBT_FLUSH, so the batch is empty): charged at once while no event is due and
// nothing that the instruction did so far (a read) asks for a fresh look.
#define GBT_TICK(n)                                                                 \
    do {                                                                            \
        if (__builtin_expect((n) < slack && !ctx->tick_look_again, 1)) {            \
            slack -= (n);                                                           \
            gb_tick_add_batch(ctx, (n));                                            \
        } else {                                                                    \
            GBT_NEXT_BATCH(gbt_batch_end(ctx, 0, (n), common));                     \
        }                                                                           \
    } while (0)

// After a write, EI, DI or STOP: what the common path relies on may have changed. Only an
// access that the bus notes can change it, and EI, which leaves an EI delay pending; DI and
// STOP only make the rare steps rarer.
#define GBT_RETEST()                                                              \
    do {                                                                          \
        if (__builtin_expect(ctx->tick_look_again | ctx->ime_pending, 0)) {       \
            common = gbt_common_call(ctx);                                        \
            slack = 0;                                                            \
        }                                                                         \
    } while (0)

// After the access of an instruction charged by GBT_MTICK_PLACE, unless it went on through.
#define GBT_AFTER_ACCESS(address)                                                     \
    do {                                                                              \
        (void)(address);                                                              \
        if (__builtin_expect(ctx->tick_look_again, 0) || __builtin_expect(!common, 0)) \
            slack = 0;                                                                \
    } while (0)

// Before an instruction that accesses memory otherwise, calls out or leaves the body: the batch
// is charged; its accesses and ticks keep the slack or end it as above.
#define GBT_FLUSH()                              \
    do {                                         \
        if (pending) {                           \
            gbt_flush_call(ctx, pending);        \
            slack -= pending;                    \
        }                                        \
        pending = 0;                             \
    } while (0)

// Leaving the routine with the batch charged, for the stop test: stopped or single-stepped, the
// routine has no slack to hand on (and written at every instruction, a hand-on made the
// generated units a third larger).
#define GBT_QUIT()                           \
    do {                                     \
        if (pending)                         \
            gbt_flush_call(ctx, pending);    \
        return;                              \
    } while (0)

// Leaving the routine with the batch charged and the slack handed on.
#define GBT_LEAVE()                              \
    do {                                         \
        GBT_FLUSH();                             \
        gb_hand_on_slack(ctx, slack);            \
        return;                                  \
    } while (0)

// The stop test after every instruction: the routine returns to its caller as soon as the
// machine asks for it (frame complete, an interrupt due, the slice's budget used up) or a single
// step is complete (single step is never set while `common` holds).
#define GBT_STOP_TEST()                                                                        \
    do {                                                                                       \
        if (__builtin_expect(ctx->stopped, 0) || (__builtin_expect(!common, 0) && ctx->single_step)) \
            GBT_QUIT();                                                                        \
    } while (0)

// Coverage of the translated instructions: with TAMBRO_GAME_COVERAGE every instruction start's
// block marks its byte in its bank's table (GBT_COVERAGE_HITS, named by each generated unit).
#ifdef TAMBRO_GAME_COVERAGE
#define GBT_COVER(index) (GBT_COVERAGE_HITS[(index)] = 1)
#else
#define GBT_COVER(index) ((void)0)
#endif

// An opcode without an instruction (only ever decoded from data): a report line, 4 cycles, and
// execution goes on with the next byte, as in the interpreter.
void gbt_unused_opcode(GBContext* ctx, u16 address, u8 opcode);

// An address without a translated routine: the fallback is counted, then it runs in the
// interpreter.
void gbt_dispatch_fallback(GBContext* ctx, u16 address, u16 bank);

// The instruction after a HALT whose fetch repeats a byte runs in the interpreter, which
// repeats the fetch; it is not a fallback.
static inline void gbt_halt_bug_step(GBContext* ctx, u16 address) { gb_interpret(ctx, address); }
