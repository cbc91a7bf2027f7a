// Cycle timing, timers, the clock chip, interrupts, HALT and STOP.
#pragma once
#include "runtime/gb_context.h"

void gb_tick_internal(GBContext* ctx, u32 cycles, bool boundary);
static inline void gb_tick(GBContext* ctx, u32 cycles) { gb_tick_internal(ctx, cycles, true); }
void gb_handle_interrupts(GBContext* ctx);
void gb_ret_timed(GBContext* ctx, u8 extra_mcycles, bool reti);
// gb_ret_timed from a translated routine, which knows the CPU cycles left before any event of the
// tick's common path (its batch slack, 0 when it knows none), after the routine's batch of
// `pending` cycles not yet charged: a return within them, with no OAM DMA on and nothing noted
// since the slack was taken, needs no fresh look at the machine, and the batch is charged with
// it. Such a return hands the slack left on to the dispatcher's next routine (gb_hand_on_slack).
void gb_ret_timed_within(GBContext* ctx, u32 pending, u8 extra_mcycles, bool reti, u32 slack);
void gb_halt(GBContext* ctx);
void gb_stop(GBContext* ctx);
bool gb_stop_should_resume(GBContext* ctx);
void gb_serial_complete_transfer(GBContext* ctx, u8 received);
bool gb_serial_take_slave_byte(GBContext* ctx, u8* out);
void gb_reset_frame(GBContext* ctx);
void gb_rtc_tick_second(GBContext* ctx);

// Process-wide run controls shared by the tick, the dispatcher and the interpreter.
extern u64 gbrt_instruction_limit;
extern u64 gbrt_instruction_count;
extern void (*gbrt_instruction_limit_callback)(void);
extern bool gbrt_trace_enabled;
// Forces every tick to be charged on its own: the generated code's batches and the timed
// returns' single charge stand aside (gb_tick_slack answers 0). The results are the same; tests
// prove it with this switch.
extern bool gbrt_tick_step_by_step;
// Makes the tick catch the LCD up at every multiple of 256 cycles, even where it can wait for the
// LCD's next request. The results are the same; tests prove it with this switch.
extern bool gbrt_lcd_catch_up_on_grid;
