// The dispatcher of a program without translated routines, for the side of a comparison (or a
// benchmark) that must run everything in the interpreter.
#include "game/support/game_hooks.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_trace.h"

// While the override declines every address, this sends each one to the interpreter.
static const GBInterpFallbackPath kEveryAddress = {nullptr, false};

void tambro_interp_only_dispatch(GBContext* ctx, u16 pc)
{
    ctx->pc = pc;
    while (!ctx->stopped && !ctx->halted) {
        pc = ctx->pc;
        u8 bank = pc < 0x4000 ? 0 : (u8)ctx->rom_bank;
        if (game_dispatch_override(ctx, pc)) {
            if (ctx->single_step || ctx->stopped)
                return;
            continue;
        }
        gbrt_log_trace(ctx, bank, pc);
        gb_interpret_fallback(ctx, bank, pc, game_dispatch_override_declines_all() ? &kEveryAddress : nullptr);
        if (ctx->single_step || ctx->stopped)
            return;
    }
}
