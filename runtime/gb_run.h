// Run loop and dispatcher.
#pragma once
#include "runtime/gb_context.h"

u32 gb_run_cycles(GBContext* ctx, u32 budget);
u32 gb_step(GBContext* ctx);
u32 gb_debug_step(GBContext* ctx, int mode);
void gbrt_dispatch(GBContext* ctx, u16 pc);
void gb_dispatch(GBContext* ctx, u16 pc);

// The game program's hook in front of the page tables; nonzero when it ran the code itself.
int game_dispatch_override(GBContext* ctx, u16 pc);
// Optional replacement dispatcher, null in the game program.
extern void (*g_gbrt_dispatch)(GBContext* ctx, u16 pc);

// Forces the HALT and STOP waits to advance 4 cycles per pass of the run loop instead of
// jumping to the next event; the results are the same (tests prove it with this switch).
extern bool gbrt_wait_step_by_step;
// Wait ticks charged at once instead of pass by pass, since the program started.
extern u64 gbrt_wait_quiet_ticks;

// One generated dispatch switch per 256-byte page of 0x0000-0x7FFF, and one for HRAM.
typedef void (*GBPageDispatch)(GBContext* ctx, u16 address, u16 bank);
extern const GBPageDispatch gb_page_dispatch[128];
void TAMBRO_dispatch_ff(GBContext* ctx, u16 address, u16 bank);
