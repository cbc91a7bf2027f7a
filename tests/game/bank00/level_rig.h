// Helpers for the tests of the home bank's level-play routines: stubs that log their calls, and
// calls that run a routine both through the run loop and one instruction per step and check that
// both end in the same state.
#pragma once
#include <functional>
#include <vector>

#include "tests/game/rig.h"

// The log routine lives in free space at the end of bank 0; each logging stub loads its id into
// A and calls it. The log is kept in cartridge RAM (0xA000 onwards, count at 0xA07F), which the
// routines under test do not use.
constexpr u16 kLevelLogRoutine = 0x3FE0;
constexpr u16 kLevelLogCount = 0xA07F;

// The cartridge with the log routine and the bank select 0x2B0C (used by the far jump) in
// place.
std::vector<u8> level_cartridge();
// `LD A,id; CALL log; RET` at BB:AAAA.
void level_stub(std::vector<u8>* rom, u16 bank, u16 addr, u8 id);
// `LD A,id; CALL log;` then the given bytes (which should end in a RET or a jump).
void level_stub_then(std::vector<u8>* rom, u16 bank, u16 addr, u8 id, const std::vector<u8>& tail);
// The ids logged so far.
std::vector<u8> level_log(const GBContext* ctx);

using LevelSetup = std::function<void(GBContext*)>;

// A machine on the cartridge with `setup` applied (cartridge RAM enabled, bank 1 selected,
// SP = 0xA8FF as in the game, unless setup changes it).
GBContext* level_machine(const std::vector<u8>& rom, const LevelSetup& setup);

// Calls `entry` on three machines: through the run loop, a single instruction per step, and in
// the interpreter alone; expects all to return and to agree in every register, flag and memory
// byte. Returns the run-loop machine (destroy with gb_context_destroy).
GBContext* level_call(const std::vector<u8>& rom, const LevelSetup& setup, u16 entry);

// Runs from `entry` one instruction per step until pc reaches `target` (a jump that never
// returns, such as a restart); true when it got there within the cap.
bool level_run_to(GBContext* ctx, u16 entry, u16 target, u32 max_steps = 200000);

// 16-bit little-endian pairs in the machine's memory.
void level_set_pair(GBContext* ctx, u16 addr, u16 v);
u16 level_pair(const GBContext* ctx, u16 addr);
