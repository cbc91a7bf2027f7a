// The game's dispatcher override: it declines every address unless a test installed a hook.
#include "game/support/game_hooks.h"
#include "runtime/gb_run.h"

int game_dispatch_override(GBContext* ctx, u16 pc)
{
    if (__builtin_expect(g_game_dispatch_override_hook != nullptr, 0)) {
        const int taken = g_game_dispatch_override_hook(ctx, pc);
        // What ran in place of the code may have changed anything without a cycle: the next
        // routine takes no slack handed on from before it.
        if (taken)
            ctx->carried_slack = 0;
        return taken;
    }
    return 0;
}

bool game_dispatch_override_declines_all(void) { return g_game_dispatch_override_hook == nullptr; }
