// The common forms of the game's tests on the rig: a fixture with the game's cartridge, a call
// run in the three modes (translated, interpreted, single-stepped) that must end alike, a runner
// for tables of cases (set memory and registers, call, check memory, registers, flags and
// cycles), and runners for tables of addresses (named entries, instruction starts, data
// stretches, entries that run translated, jumps followed from an address).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/rig_cart.h"
#include "tests/game/rig_planted.h"

// ---- a fixture ---------------------------------------------------------------------------------

// The game's cartridge (stubs in place; tests add tables and stubs before machine()), one machine
// at a time, and no dispatcher instruments left over from another test.
class RigTest : public ::testing::Test {
protected:
    RigCart cart = rig_game_cart();
    GBContext* ctx = nullptr;
    void SetUp() override { rig_clear_hooks(); }
    void TearDown() override
    {
        drop();
        rig_clear_hooks();
    }
    // A fresh machine (rig_game_machine) in place of the last one.
    GBContext* machine(const RigSetup& setup = nullptr)
    {
        drop();
        ctx = rig_game_machine(cart, setup);
        return ctx;
    }
    void drop()
    {
        if (ctx)
            gb_context_destroy(ctx);
        ctx = nullptr;
    }
};

// ---- one call in three modes --------------------------------------------------------------------

enum RigModeKind { RIG_TRANSLATED, RIG_INTERPRETED, RIG_STEPPED };
const char* rig_mode_name(RigModeKind mode);

// Three machines on the cartridge with `setup` applied (rig_game_machine), each calling `entry`:
// translated through the run loop, in the interpreter alone, and translated one instruction per
// step. Each must return, without a fallback that no stub explains on the translated ones.
struct RigModesRun {
    GBContext* m[3] = {};
    RigResult result[3];
};
RigModesRun rig_call_in_modes(const RigCart& cart, const RigSetup& setup, u16 entry);
void rig_modes_free(RigModesRun* run);

// Expects `other` to end where `run` ended: every register, flag, memory byte and the cycle count.
// The stop flag, the LCD's catch-up point and the sound unit's sample position follow the step
// boundaries (switching the LCD off ends its frame where the step that wrote LCDC ended), so they
// are left out; the routines under test only write the sound driver's mailboxes in memory.
void rig_expect_same_end(GBContext* run, GBContext* other, const char* what);

// rig_call_in_modes, then the three end states and their calls compared; returns the translated
// machine (destroy it with gb_context_destroy). `halts`: the call waits for the machine's own
// interrupts (HALT or a flag the VBlank handler sets), which single steps take at other
// instructions, so that run is held to its return, its pc and its calls only.
GBContext* rig_call_modes(const RigCart& cart, const RigSetup& setup, u16 entry, bool halts = false);

// ---- tables of cases ----------------------------------------------------------------------------

// Where a case sets or checks a value: a byte of memory by its address (a name of rig_names.h;
// hardware registers are written through the bus, as the game's own write would), a
// little-endian pair (RIG_WORD | address), or a register, flag or bank.
enum : u32 {
    RIG_WORD = 0x10000,
    RIG_A = 0x20000, RIG_B, RIG_C, RIG_D, RIG_E, RIG_H, RIG_L, RIG_BC, RIG_DE, RIG_HL, RIG_SP,
    RIG_FZ, RIG_FN, RIG_FH, RIG_FC, RIG_IME,
    RIG_ROM_BANK, // the mapped ROM bank; setting it selects the bank the game's way (rig_select_bank)
};
struct RigVal {
    u32 at;
    u16 value;
};
void rig_set(GBContext* ctx, const RigVal& v);
u16 rig_get(const GBContext* ctx, u32 at);
std::string rig_val_name(u32 at);

struct RigCase {
    const char* name;
    u16 entry;
    std::vector<RigVal> set;                         // before the call, in order
    std::vector<RigVal> expect;                      // after it, on every machine
    u32 cycles = 0;                                  // the call's cycles; 0: not checked
    RigSetup setup = nullptr;                        // more set-up, after `set`
    std::function<void(GBContext*)> check = nullptr; // more checks, on every machine
    bool halts = false; // waits in HALT: single steps wake it at another moment (LCD catch-ups
                        // every 256 cycles), so that run is held to its return and pc only
    bool exact = false; // the three end exactly alike, the LCD's frame position and the sound
                        // unit included (rig_compare), not only as rig_expect_same_end holds them
};

// Every case on fresh machines of the cartridge, in the three modes: each returns, meets its
// expectations, and the three end alike.
void rig_run_cases(const RigCart& cart, const std::vector<RigCase>& cases);

// ---- tables of addresses ------------------------------------------------------------------------

struct RigEntry {
    const char* name;
    u16 addr;
};
struct RigStretch {
    u16 first, last;
};
struct RigJump {
    u16 from, to;
    u32 steps;  // instructions from `from` to `to`
    u32 cycles; // their cycles
};

// Each name is a label of the bank's sources at its address, and an instruction start.
void rig_expect_entries(u16 bank, const std::vector<RigEntry>& entries);
// Each address is an instruction start of the bank.
void rig_expect_starts(u16 bank, const std::vector<u16>& addrs);
// Each address lies inside an instruction of the bank that starts before it (an operand byte).
void rig_expect_operands(u16 bank, const std::vector<u16>& addrs);
// The instruction starts of the bank in first-last.
u32 rig_count_starts(u16 bank, u16 first, u16 last);
// No instruction of the bank covers a byte of the stretches.
void rig_expect_no_code(u16 bank, const std::vector<RigStretch>& stretches);
// Each address runs translated (one instruction through the dispatcher, no fallback).
void rig_expect_translated(u16 bank, const std::vector<u16>& addrs);
// From each `from`, `steps` instructions one at a time, all translated, reach `to` in `cycles`.
void rig_expect_jumps(const RigCart& cart, u16 bank, const std::vector<RigJump>& jumps);
