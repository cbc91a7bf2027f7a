// Saving and restoring the process-wide run controls around a test-mode run.
#include "diagnostics/run_guard.h"

#include <cstdlib>
#include <cstring>

#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"

void gb_run_guard_begin(GBRunGuard* guard, GBContext* a, GBContext* b)
{
    guard->instruction_count = gbrt_instruction_count;
    guard->instruction_limit = gbrt_instruction_limit;
    gbrt_instruction_count = 0;
    gbrt_instruction_limit = 0;
    guard->interp_logging = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    guard->contexts[0] = a;
    guard->contexts[1] = b;
    for (int i = 0; i < 2; i++)
        guard->joypads[i] = guard->contexts[i] ? guard->contexts[i]->joypad : nullptr;
}

void gb_run_guard_end(GBRunGuard* guard)
{
    for (int i = 0; i < 2; i++)
        if (guard->contexts[i])
            guard->contexts[i]->joypad = guard->joypads[i];
    gbrt_instruction_count = guard->instruction_count;
    gbrt_instruction_limit = guard->instruction_limit;
    gbrt_interp_fallback_logging = guard->interp_logging;
}

u32 gb_run_guard_step(GBRunGuard*, GBContext* ctx, int backend)
{
    // Strict mode ends the program only at a dispatcher fallback; the interpreter side, the
    // HALT-bug step and boot-ROM code never pass through one, so they run whatever it says.
    return gb_debug_step(ctx, backend);
}
