// The stubs of the game's routines that are not built yet: one table for every bank's tests.
// Each stands in the synthetic cartridge at the routine's own address with the least SM83 code
// that gives its callers what they rely on (a RET, fixed register results, a bank selected, a
// jump back); it runs in the interpreter, and the rig records every call of it (rig_calls).
// When a bank's work builds a routine, its line here is deleted and the real routine serves:
// a stub over translated code would never run, so the rig refuses to place one there.
#pragma once
#include "runtime/gb_context.h"

struct RigStub {
    const char* name; // the routine's entry: func_AAAA in bank 0, func_BB_AAAA in other banks
    u16 bank;         // 0 for 0x0000-0x3FFF
    u16 addr;
    u8 len;
    u8 code[40];
    const char* does; // what callers rely on
};

extern const RigStub rig_stubs[];
extern const u32 rig_stub_count;

// The table's stub of that name, or null.
const RigStub* rig_stub_named(const char* name);
