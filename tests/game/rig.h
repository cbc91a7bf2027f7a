// The game-code test rig: a synthetic MBC5 cartridge around the assembled image, a call helper
// that runs a routine through the run loop until it returns to a sentinel address, single-step
// mode, and a twin of contexts that runs the same code translated and in the interpreter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/gb_context.h"

// ---- the cartridge ---------------------------------------------------------------------------

constexpr u32 kRigBanks = 64;

// MBC5 with RAM and battery, 64 banks of 16 KiB, 32 KiB of cartridge RAM, colour only; the
// assembled image of every bank the sources use, 0xFF elsewhere.
std::vector<u8> rig_cartridge();
// Places bytes at BB:AAAA (tables a routine reads, stubs of routines not yet built).
void rig_place(std::vector<u8>* rom, u16 bank, u16 addr, const std::vector<u8>& bytes);

// A colour machine with the cartridge in its post-boot state, cartridge RAM enabled, bank 1
// selected through the game's bank shadow (0xA24E), IE clear and the interpreter's fallback
// log off. Destroy with gb_context_destroy.
GBContext* rig_machine(const std::vector<u8>& rom);
// Selects a ROM bank the way the game does: the shadow 0xA24E, then the bank register.
void rig_select_bank(GBContext* ctx, u8 bank);

// Address (and bank) of a label of the assembled sources; fails the test when it is unknown.
u16 rig_symbol(const char* name, u16* bank = nullptr);

// ---- calls -------------------------------------------------------------------------------------

constexpr u16 kRigSentinel = 0xFEED; // never code: the unusable area above OAM

enum RigMode {
    RIG_RUN,         // the run loop's steps, each ending when the machine asks for a return
    RIG_SINGLE_STEP, // every step executes exactly one instruction (or one interrupt service)
};

struct RigCallOptions {
    RigMode mode = RIG_RUN;
    u32 cycle_cap = 20'000'000; // the call fails when it has not returned by then
    u32 budget = 4096;          // RIG_RUN: cycles after which a step must return
};

struct RigResult {
    bool returned = false; // reached the sentinel with SP back where it was
    u32 cycles = 0;        // cycles from the call to the return
    u64 steps = 0;         // run-loop steps taken
    std::string failure;   // why it did not return
};

// Pushes the sentinel and sets PC to `entry`; drive the machine with rig_step until
// rig_returned.
void rig_begin_call(GBContext* ctx, u16 entry);
// Pushes the sentinel, sets PC to `entry` and runs until the routine returns to it.
RigResult rig_call(GBContext* ctx, u16 entry, const RigCallOptions& opt = RigCallOptions());

// One step of the run loop (interrupt service, HALT/STOP waits, or a dispatch), with the given
// budget; in single-step mode through the debug step. Returns the cycles it took.
u32 rig_step(GBContext* ctx, RigMode mode, u32 budget);

// True once the context's current call has come back to the sentinel.
bool rig_returned(const GBContext* ctx);

// ---- memory as the machine holds it (not through the bus) -------------------------------------

u8 rig_peek(const GBContext* ctx, u16 addr);
void rig_poke(GBContext* ctx, u16 addr, u8 value);

// ---- translated against interpreted ----------------------------------------------------------

// Two machines on one cartridge: `translated` dispatches to the generated routines, `reference`
// runs every address in the interpreter.
struct RigTwin {
    GBContext* translated = nullptr;
    GBContext* reference = nullptr;
};

RigTwin rig_twin(const std::vector<u8>& rom);
void rig_twin_free(RigTwin* twin);
// The first difference between the two machines' states, or "" when they agree.
std::string rig_compare(const GBContext* a, const GBContext* b);
