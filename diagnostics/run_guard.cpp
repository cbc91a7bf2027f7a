// Saving and restoring the process-wide run controls around a test-mode run.
#include "diagnostics/run_guard.h"

#include <cstdlib>
#include <cstring>

#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"

namespace {
const char* const STRICT_VARIABLE = "TRAVOK_STRICT_STATIC";
}

void gb_run_guard_begin(GBRunGuard* guard, GBContext* a, GBContext* b)
{
    guard->instruction_count = gbrt_instruction_count;
    guard->instruction_limit = gbrt_instruction_limit;
    gbrt_instruction_count = 0;
    gbrt_instruction_limit = 0;
    guard->interp_logging = gbrt_interp_fallback_logging;
    gbrt_interp_fallback_logging = 0;
    guard->strict = gbrt_strict_mode();
    guard->strict_value = nullptr;
    if (guard->strict) {
        const char* value = getenv(STRICT_VARIABLE);
        guard->strict_value = strdup(value ? value : "1");
    }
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
    free(guard->strict_value);
    guard->strict_value = nullptr;
}

u32 gb_run_guard_step(GBRunGuard* guard, GBContext* ctx, int backend)
{
    // The HALT-bug step and boot-ROM code run in the interpreter on either side by design.
    bool interpreted = backend == 1 || ctx->halt_bug || ctx->boot_rom_mapped;
    if (!interpreted || !guard->strict)
        return gb_debug_step(ctx, backend);
    // Strict mode makes every interpreter session fatal; the interpreter side of a test run
    // is the reference and must run, so the rule is lifted for this one step only.
    setenv(STRICT_VARIABLE, "0", 1);
    gbrt_reload_strict_mode();
    u32 cycles = gb_debug_step(ctx, backend);
    setenv(STRICT_VARIABLE, guard->strict_value ? guard->strict_value : "1", 1);
    gbrt_reload_strict_mode();
    return cycles;
}
