#include "tests/game/bank00/home_rig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/support/game_hooks.h"
#include "game/support/game_image.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"

namespace {

int (*s_below)(GBContext*, u16) = nullptr;
std::map<u16, HomeStubFn> s_stubs;
std::set<u16> s_watched;
std::vector<u16> s_log;
std::vector<u8> s_log_banks;
bool s_halted_run = false;

int home_hook(GBContext* ctx, u16 pc)
{
    // The earlier hook goes first; a dispatch it handles is neither logged nor stubbed.
    if (s_below && s_below(ctx, pc))
        return 1;
    if (s_watched.count(pc)) {
        s_log.push_back(pc);
        s_log_banks.push_back((u8)ctx->rom_bank);
    }
    auto it = s_stubs.find(pc);
    if (it == s_stubs.end())
        return 0;
    it->second(ctx);
    return 1;
}

} // namespace

void home_install()
{
    // Saving home_hook as its own s_below would make it recurse without end.
    if (g_game_dispatch_override_hook != home_hook) {
        s_below = g_game_dispatch_override_hook;
        g_game_dispatch_override_hook = home_hook;
    }
}

void home_clear()
{
    s_stubs.clear();
    s_watched.clear();
    s_log.clear();
    s_log_banks.clear();
    s_halted_run = false;
}

void home_stub(u16 addr, HomeStubFn fn)
{
    s_stubs[addr] = fn;
    s_watched.insert(addr);
}

void home_watch(u16 addr) { s_watched.insert(addr); }

const std::vector<u16>& home_log() { return s_log; }

u8 home_log_bank(size_t n) { return n < s_log_banks.size() ? s_log_banks[n] : 0xFF; }

void home_ret(GBContext* ctx)
{
    ctx->pc = gb_pop16(ctx);
    gb_tick(ctx, 16);
}

void home_stub_ret(GBContext* ctx) { home_ret(ctx); }

void home_halt_run(GBContext* ctx)
{
    s_halted_run = true;
    ctx->stopped = 1;
}

bool home_run_halted() { return s_halted_run; }

void home_place(std::vector<u8>* rom, u16 bank, u16 addr, const std::vector<u8>& bytes)
{
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& s = tambro_code_starts[i];
        // Seven bytes at 0x2B0C clash with instruction starts from 0x2B0C through 0x2B12.
        if ((addr < 0x4000 ? 0 : bank) == s.bank && s.addr >= addr && s.addr < addr + bytes.size())
            ADD_FAILURE() << "game code at " << std::hex << bank << ":" << s.addr << ": a stand-in there never runs";
    }
    rig_place(rom, addr < 0x4000 ? 0 : bank, addr, bytes);
}

bool home_run(GBContext* ctx, RigMode mode, u32 cycle_cap, u32 budget)
{
    s_halted_run = false;
    u32 start = ctx->cycles;
    // The unsigned difference stays right when the cycle counter wraps; the last step may
    // overshoot the cap.
    while (!s_halted_run && ctx->cycles - start < cycle_cap)
        rig_step(ctx, mode, budget);
    return s_halted_run;
}
