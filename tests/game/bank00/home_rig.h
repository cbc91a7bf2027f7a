// Tools for the home-bank tests on top of the game-code rig: routines of other parts of the game
// stood in for either by SM83 bytes in the synthetic cartridge (they run in the interpreter, as
// the real ones would run translated) or by native stand-ins caught at the dispatcher, and a log
// of the addresses the dispatcher was asked for.
#pragma once
#include <vector>

#include "tests/game/rig.h"

// Installs the dispatcher hook (call after rig_machine / rig_twin); the rig's own sentinel test
// keeps working beneath it.
void home_install();
// Forgets every stand-in, watched address and logged call.
void home_clear();

// A native stand-in: runs when the dispatcher is asked for `addr` (any bank).
using HomeStubFn = void (*)(GBContext* ctx);
void home_stub(u16 addr, HomeStubFn fn);
// The dispatches of `addr` are logged in order.
void home_watch(u16 addr);
const std::vector<u16>& home_log();
// The ROM bank that was mapped at the n-th logged dispatch.
u8 home_log_bank(size_t n);

// Stand-in helpers: the effect of RET; end the run with the machine stopped at its pc.
void home_ret(GBContext* ctx);
void home_halt_run(GBContext* ctx);
bool home_run_halted();
// A plain RET stand-in.
void home_stub_ret(GBContext* ctx);

// Places SM83 bytes at BB:AAAA; fails the test when the assembled game code has an instruction
// there (the bytes would never run).
void home_place(std::vector<u8>* rom, u16 bank, u16 addr, const std::vector<u8>& bytes);

// Runs from the current pc until a stand-in ends the run or the cycle cap passes; returns
// whether it ended.
bool home_run(GBContext* ctx, RigMode mode, u32 cycle_cap, u32 budget = 4096);
