// The game-code test rig: a synthetic MBC5 cartridge around the assembled image, machines on it,
// a call helper that runs a routine through the run loop's own pass until it returns to a
// sentinel address, single-step mode, a twin of machines that runs the same code translated and
// in the interpreter, and the dispatcher's view of a run (recorded calls, native stand-ins,
// addresses that ran without a translation). tests/game/README.md tells how a bank's tests use it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/gb_context.h"

// ---- the cartridge ---------------------------------------------------------------------------

constexpr u32 kRigBanks = 64;

// A stub placed in a cartridge: SM83 code standing in for a routine that is not built yet. The
// dispatcher records every call of it (rig_calls).
struct RigStubSite {
    u16 bank; // 0 for 0x0000-0x3FFF
    u16 addr;
    u16 len;
};

struct RigCart {
    std::vector<u8> rom;            // kRigBanks banks of 16 KiB
    std::vector<RigStubSite> stubs; // every stub placed, in placing order
};

// MBC5 with RAM and battery, 64 banks of 16 KiB, 32 KiB of cartridge RAM, colour only; the
// assembled image of every bank the sources use, 0xFF elsewhere; no stubs.
RigCart rig_cartridge();
// Places bytes at BB:AAAA as they are (bank 0 for addresses below 0x4000). The game's tests use
// the checked forms of rig_cart.h instead.
void rig_place(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes);

// The 16 KiB of a bank as every cartridge of the rig starts from them (the assembled image, or
// the planted one: rig_planted.h), for tests that read the bytes of code; null past the banks.
const u8* rig_image_bank(u16 bank);

// A colour machine with the cartridge in its post-boot state, cartridge RAM enabled, bank 1
// selected through the game's bank shadow (0xA24E), IE clear and the interpreter's fallback
// log off; the cartridge's stubs are recorded when called. Destroy with gb_context_destroy.
GBContext* rig_machine(const RigCart& cart);
// Destroys a machine and forgets what the rig knew of it (a later context at the same address
// starts afresh); gb_context_destroy is fine for machines that were never a twin's reference.
void rig_destroy(GBContext* ctx);
// Selects a ROM bank the way the game does: the shadow 0xA24E, then the bank register.
void rig_select_bank(GBContext* ctx, u8 bank);

// Address (and bank) of a label of the assembled sources; fails the test when it is unknown.
u16 rig_symbol(const char* name, u16* bank = nullptr);

// The instruction start of the assembled sources that covers BB:AAAA (bank 0 below 0x4000):
// its address, or -1 when no instruction covers it.
int rig_code_at(u16 bank, u16 addr);

// ---- calls -------------------------------------------------------------------------------------

constexpr u16 kRigSentinel = 0xFEED; // never code: the unusable area above OAM

enum RigMode {
    RIG_RUN,         // the run loop's passes, each a slice of `budget` cycles
    RIG_SINGLE_STEP, // every step executes exactly one instruction (or one interrupt service)
};

struct RigCallOptions {
    RigMode mode = RIG_RUN;
    u32 cycle_cap = 20'000'000; // the call fails when it has not returned by then
    u32 budget = 4096;          // RIG_RUN: cycles after which a pass must return
};

struct RigResult {
    bool returned = false; // reached the sentinel with SP back where it was
    u32 cycles = 0;        // cycles from the call to the return
    u64 steps = 0;         // steps taken
    std::string failure;   // why it did not return
};

// Pushes the sentinel and sets PC to `entry`; drive the machine with rig_step until
// rig_returned.
void rig_begin_call(GBContext* ctx, u16 entry);
// Pushes the sentinel, sets PC to `entry` and runs until the routine returns to it.
RigResult rig_call(GBContext* ctx, u16 entry, const RigCallOptions& opt = RigCallOptions());

// One step: in RIG_RUN a pass of the run loop (gb_run_pass: interrupt service, the HALT and
// STOP waits or a dispatch) as a slice of `budget` cycles; in single-step mode the debug step.
// A completed frame is reset as the frame loop does. Returns the cycles it took.
u32 rig_step(GBContext* ctx, RigMode mode, u32 budget);

// True once the context's current call has come back to the sentinel.
bool rig_returned(const GBContext* ctx);

// Runs from `entry` one instruction per step until pc reaches `target` (a jump that never
// returns, such as a restart); true when it got there within `max_steps`.
bool rig_run_to(GBContext* ctx, u16 entry, u16 target, u32 max_steps = 200000);

// ---- memory as the machine holds it (not through the bus) -------------------------------------

u8 rig_peek(const GBContext* ctx, u16 addr);
void rig_poke(GBContext* ctx, u16 addr, u8 value);
// 16-bit little-endian pairs (a variable and the byte after it).
u16 rig_peek16(const GBContext* ctx, u16 addr);
void rig_poke16(GBContext* ctx, u16 addr, u16 value);

// ---- what the dispatcher saw ----------------------------------------------------------------

// One call seen by the dispatcher: the address and the ROM bank mapped at that moment.
struct RigCall {
    u16 addr;
    u8 bank;
    bool operator==(const RigCall& o) const { return addr == o.addr && bank == o.bank; }
};

// The calls of the machine's stubs and watched addresses, in order.
const std::vector<RigCall>& rig_calls(const GBContext* ctx);
// Their addresses only.
std::vector<u16> rig_call_addrs(const GBContext* ctx);
void rig_forget_calls(GBContext* ctx);
// Dispatches of `addr` (any bank) are recorded too, on every machine.
void rig_watch(u16 addr);

// A native stand-in, run when the dispatcher is asked for `addr` (any bank), on every machine;
// for test instruments (ending a run, noting the registers on arrival), not for routines that
// are merely unbuilt: those have SM83 stubs (rig_stubs.h). Its address is watched too.
using RigInterceptFn = void (*)(GBContext* ctx);
void rig_intercept(u16 addr, RigInterceptFn fn);
// An observer, run when the dispatcher is asked for `addr` (any bank), on every machine, before
// the code there runs as it is; it notes what it sees (in scratch memory or the test's own
// variables) and changes nothing else. Its address is watched too.
void rig_observe(u16 addr, RigInterceptFn fn);
// Instruments: the effect of RET; a plain RET; end the run with the machine stopped at its pc.
void rig_ret(GBContext* ctx);
void rig_stub_ret_fn(GBContext* ctx);
void rig_end_run(GBContext* ctx);
// Runs from the current pc until an instrument ends the run (rig_end_run) or the cycle cap
// passes; returns whether it ended.
bool rig_run_until_end(GBContext* ctx, RigMode mode, u32 cycle_cap, u32 budget = 4096);

// Forgets every watched address, observer and stand-in (the fixtures call it between tests).
void rig_clear_hooks();

// The ROM addresses that were dispatched on this machine without a translation and outside
// every stub (the fallbacks that no stub explains), "BB:AAAA" each; empty when there were none.
std::string rig_unexplained_fallbacks(const GBContext* ctx);

// ---- translated against interpreted ----------------------------------------------------------

// Two machines on one cartridge: `translated` dispatches to the generated routines, `reference`
// runs every address in the interpreter.
struct RigTwin {
    GBContext* translated = nullptr;
    GBContext* reference = nullptr;
};

RigTwin rig_twin(const RigCart& cart);
void rig_twin_free(RigTwin* twin);
// A machine that runs every address in the interpreter.
GBContext* rig_reference_machine(const RigCart& cart);
// The first difference between the two machines' states, or "" when they agree.
std::string rig_compare(const GBContext* a, const GBContext* b);
