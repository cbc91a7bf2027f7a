// A stand-in for the parts of the reworked game-code rig that the bank-02 tests use (the
// cartridge with the stubs of unbuilt routines, tables, calls in three modes, tables of cases and
// of addresses, the calls the dispatcher saw), on top of the rig of tests/game/rig.h. It goes
// once the reworked rig is on main; the tests keep their form.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/bank02/bank02_names.h"
#include "tests/game/rig.h"

struct RigCart {
    std::vector<u8> rom;
};

// The assembled image with every stub of the table (bank02_stubs.cpp) in place.
RigCart rig_game_cart();
void rig_table(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes);
void rig_stub(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& code);
void rig_stub_ret(RigCart* cart, u16 bank, u16 addr);

using RigSetup = std::function<void(GBContext*)>;
GBContext* rig_game_machine(const RigCart& cart, const RigSetup& setup = nullptr);

u16 rig_peek16(const GBContext* ctx, u16 addr);
void rig_poke16(GBContext* ctx, u16 addr, u16 value);

struct RigCall {
    u16 addr;
    u8 bank;
    bool operator==(const RigCall& o) const { return addr == o.addr && bank == o.bank; }
};
const std::vector<RigCall>& rig_calls(const GBContext* ctx);
std::vector<u16> rig_call_addrs(const GBContext* ctx);
std::string rig_unexplained_fallbacks(const GBContext* ctx);
void rig_clear_hooks();
int rig_code_at(u16 bank, u16 addr);
bool rig_run_to(GBContext* ctx, u16 entry, u16 target, u32 max_steps = 200000);

enum RigModeKind { RIG_TRANSLATED, RIG_INTERPRETED, RIG_STEPPED };
const char* rig_mode_name(RigModeKind mode);
void rig_expect_same_end(GBContext* run, GBContext* other, const char* what);
GBContext* rig_call_modes(const RigCart& cart, const RigSetup& setup, u16 entry);

enum : u32 {
    RIG_WORD = 0x10000,
    RIG_A = 0x20000, RIG_B, RIG_C, RIG_D, RIG_E, RIG_H, RIG_L, RIG_BC, RIG_DE, RIG_HL, RIG_SP,
    RIG_FZ, RIG_FN, RIG_FH, RIG_FC, RIG_IME,
    RIG_ROM_BANK,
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
    std::vector<RigVal> set;
    std::vector<RigVal> expect;
    u32 cycles = 0;
    RigSetup setup = nullptr;
    std::function<void(GBContext*)> check = nullptr;
    bool halts = false;
    bool exact = false;
};
void rig_run_cases(const RigCart& cart, const std::vector<RigCase>& cases);

struct RigEntry {
    const char* name;
    u16 addr;
};
struct RigStretch {
    u16 first, last;
};
void rig_expect_entries(u16 bank, const std::vector<RigEntry>& entries);
void rig_expect_starts(u16 bank, const std::vector<u16>& addrs);
void rig_expect_no_code(u16 bank, const std::vector<RigStretch>& stretches);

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
