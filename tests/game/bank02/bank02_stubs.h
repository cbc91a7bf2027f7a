// The stubs of the routines that the bank-02 code calls and that are not built yet, in the form
// of the rig's one table of stubs (they move there once it is on main).
#pragma once
#include "runtime/gb_context.h"

struct RigStub {
    const char* name;
    u16 bank;
    u16 addr;
    u8 len;
    u8 code[32];
    const char* does;
};

extern const RigStub bank02_stubs[];
extern const u32 bank02_stub_count;
