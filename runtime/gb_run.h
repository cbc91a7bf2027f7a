// Run loop and dispatcher.
#pragma once
#include "runtime/gb_context.h"

u32 gb_run_cycles(GBContext* ctx, u32 budget);
// One pass of gb_run_cycles after its slice checks: wake a halted CPU on a pending interrupt,
// the STOP wait, the HALT wait (repeated until an interrupt is pending, the frame is complete or
// the slice that began at `start` has used `budget` or a frame's worth of cycles) or one
// gb_step, then the LCD catch-up. The game-code tests drive the machine with it.
void gb_run_pass(GBContext* ctx, u32 start, u32 budget);
u32 gb_step(GBContext* ctx);
// One instruction, one interrupt service or one 4-cycle HALT/STOP wait (mode 1: the instruction
// in the interpreter). Stepping goes the run loop's way: the same LCD catch-ups and the same
// instruction before each interrupt service, so a stepped run takes the run loop's course.
u32 gb_debug_step(GBContext* ctx, int mode);
void gbrt_dispatch(GBContext* ctx, u16 pc);
void gb_dispatch(GBContext* ctx, u16 pc);

// The game program's hook in front of the page tables; nonzero when it ran the code itself.
// The dispatcher asks it only while the hook it consults (game_hooks.h) is set: unset, it
// declines every address.
int game_dispatch_override(GBContext* ctx, u16 pc);
extern int (*g_game_dispatch_override_hook)(GBContext* ctx, u16 pc);
// True while that hook declines every address whatever the machine does.
bool game_dispatch_override_declines_all(void);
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

// The routine a game copies into HRAM and runs there (the OAM-DMA wait): translated code serves
// it only at its instruction starts and only while HRAM holds exactly its bytes. The game code
// supplies it with the dispatch tables; with none (length 0) all of HRAM runs in the interpreter.
struct GBHramRoutine {
    u16 base;
    u16 length;
    const u8* bytes;
    const u16* starts;
    u16 start_count;
};
extern const GBHramRoutine gb_hram_routine;
