// What every test-mode runner changes for the length of a run and puts back on every path:
// the instruction counter and limit (the limit is switched off), the interpreter's entry
// logging (off, so that the interpreter side does not log every step), and the contexts'
// joypad sources. It also steps a context with a backend: the interpreter side runs whatever
// strict mode says, while translated code keeps the dispatcher's strict-mode rule.
#pragma once
#include "runtime/gb_context.h"

struct GBRunGuard {
    u64 instruction_count;
    u64 instruction_limit;
    int interp_logging;
    GBContext* contexts[2];
    u8* joypads[2];
};

void gb_run_guard_begin(GBRunGuard* guard, GBContext* a, GBContext* b);
void gb_run_guard_end(GBRunGuard* guard);
// One step through the debug stepper: backend 1 the interpreter, any other the dispatcher.
u32 gb_run_guard_step(GBRunGuard* guard, GBContext* ctx, int backend);
