/*
 * Makes emulated machines for tests, runs single routines of the game on them and compares the
 * state of two machines. rig_machine installs the dispatch hook and files a Machine record for the
 * new context; rig_begin_call pushes a sentinel as return address, and the hook notices when
 * execution arrives there. Stepping goes through route_dispatch, which picks the translated code
 * or the interpreter. Watched addresses, intercepts and observers are shared by all machines and
 * last until rig_clear_hooks, while stubs, recorded calls and unexplained addresses belong to one
 * machine.
 */
#include "tests/game/rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "game/support/game_hooks.h"
#include "game/support/game_image.h"
#include "runtime/devices/audio.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig_coverage.h"
#include "tests/game/rig_planted.h"
#include "tests/game/image_rom.h"

namespace {

// What the rig knows of one machine: its call in progress, whether it is a twin's interpreter
// side, its stubs, and what its dispatcher saw.
struct Machine {
    // The key by which machine_of finds the record; rig_destroy removes the record and then frees
    // the context.
    const GBContext* ctx = nullptr;
    bool reference = false;
    // The sentinel address ends a call only while this is set.
    bool calling = false;
    // SP as it must be after the return, which is its value before the sentinel was pushed.
    u16 sp = 0;
    bool returned = false;
    // Set instead of returned when the sentinel is reached with another SP, as after an unbalanced
    // push or pop.
    bool bad_sp = false;
    std::vector<RigStubSite> stubs;
    // Grows over successive calls until rig_forget_calls empties it.
    std::vector<RigCall> calls;
    // A set, so an address reached many times is reported once, and the report comes out sorted by
    // bank and address.
    std::set<u32> unexplained; // bank << 16 | address
};

// Held by pointer so that a record stays in place when the vector grows: rig_call keeps a Machine
// pointer while hooks run, and a hook may make another machine.
std::vector<std::unique_ptr<Machine>> s_machines;
// Keyed by address alone, so a watched address above 0x3FFF counts in whichever bank is mapped.
// The two maps below work alike and hold one function per address.
std::set<u16> s_watched;
std::map<u16, RigInterceptFn> s_intercepts;
std::map<u16, RigInterceptFn> s_observers;
bool s_run_ended = false;

Machine* machine_of(const GBContext* ctx)
{
    for (auto& m : s_machines)
        if (m->ctx == ctx)
            return m.get();
    return nullptr;
}

// A fresh record for a new machine (a destroyed machine's address may come back).
Machine* adopt(const GBContext* ctx)
{
    Machine* m = machine_of(ctx);
    if (!m) {
        s_machines.push_back(std::make_unique<Machine>());
        m = s_machines.back().get();
    }
    *m = Machine();
    m->ctx = ctx;
    return m;
}

// Every instruction start of the linked image, one bit per ROM address of each bank (also the
// starts of the entries inside instructions); `cover` follows the main decoding only.
struct StartMap {
    // One bank takes 0x4000 / 8 = 0x800 bytes.
    std::vector<u8> bits = std::vector<u8>((size_t)kRigBanks * 0x4000 / 8);
    std::vector<u16> cover; // the start that covers each address, 0xFFFF for none (per bank)
    StartMap()
    {
        cover.assign((size_t)kRigBanks * 0x4000, 0xFFFF);
        for (u32 i = 0; i < tambro_code_start_count; i++) {
            const TambroCodeStart& s = tambro_code_starts[i];
            // Bank 0 goes with addresses below 0x4000 and other banks with 0x4000 to 0x7FFF.
            // Entries that break this are skipped, which also keeps index() inside both vectors.
            if (s.bank >= kRigBanks || s.addr >= 0x8000 || (s.bank != 0) != (s.addr >= 0x4000))
                continue;
            size_t at = index(s.bank, s.addr);
            bits[at / 8] |= (u8)(1 << (at % 8));
            // Stops at the end of the bank, so that an instruction starting at 0x7FFF marks one
            // address and does not spill into the next bank's part.
            for (u32 k = 0; k < s.len && (s.addr & 0x3FFF) + k < 0x4000; k++)
                cover[at + k] = s.addr;
        }
        // These set only the start bit. cover keeps naming the main instruction around them, which
        // is what rig_code_at answers with.
        for (u32 i = 0; i < tambro_inside_start_count; i++) {
            const TambroCodeStart& s = tambro_inside_starts[i];
            if (s.bank < kRigBanks && s.addr < 0x8000 && (s.bank != 0) == (s.addr >= 0x4000)) {
                size_t at = index(s.bank, s.addr);
                bits[at / 8] |= (u8)(1 << (at % 8));
            }
        }
    }
    // Bank 2, address 0x4010 gives 2 * 0x4000 + 0x10 = 0x8010.
    static size_t index(u16 bank, u16 addr) { return (size_t)bank * 0x4000 + (addr & 0x3FFF); }
    bool is_start(u16 bank, u16 addr) const
    {
        size_t at = index(bank, addr);
        return bits[at / 8] >> (at % 8) & 1;
    }
};

const StartMap& starts()
{
    // Built on first use and kept, since the tables it is made from are linked in.
    static const StartMap map;
    return map;
}

// True anywhere within a stub, whereas is_stub_entry matches only its first byte. Calls are
// recorded by the latter, so a dispatch in the middle of a stub does not count as another call.
bool in_stub(const Machine* m, u16 bank, u16 pc)
{
    for (const RigStubSite& s : m->stubs)
        if (s.bank == bank && pc >= s.addr && pc < s.addr + s.len)
            return true;
    return false;
}

bool is_stub_entry(const Machine* m, u16 bank, u16 pc)
{
    for (const RigStubSite& s : m->stubs)
        if (s.bank == bank && s.addr == pc)
            return true;
    return false;
}

// The dispatcher asks before every dispatch: a call's return to the sentinel ends it; calls of
// stubs and watched addresses are recorded; what runs translated is noted for the coverage;
// observers look on; instruments run in place of the code.
int rig_dispatch_hook(GBContext* ctx, u16 pc)
{
    Machine* m = machine_of(ctx);
    if (pc == kRigSentinel && m && m->calling) {
        // The return has already popped the sentinel, so a balanced routine is back at the SP from
        // before the call.
        if (ctx->sp == m->sp)
            m->returned = true;
        else
            m->bad_sp = true;
        // Stops the run, and the 1 tells the dispatcher that there is nothing to execute at the
        // sentinel.
        ctx->stopped = 1;
        return 1;
    }
    // For addresses from 0x8000 up this bank means nothing, so each use below checks pc first.
    const u16 bank = pc < 0x4000 ? 0 : ctx->rom_bank;
    // Observers run before the call is recorded and before an intercept, so they see the machine
    // as the caller left it.
    if (auto observer = s_observers.find(pc); observer != s_observers.end())
        observer->second(ctx);
    auto intercept = s_intercepts.find(pc);
    if (m) {
        // The bank recorded is the one mapped at that moment, even for an address below 0x4000.
        if (s_watched.count(pc) || (pc < 0x8000 && is_stub_entry(m, bank, pc)))
            m->calls.push_back({pc, (u8)ctx->rom_bank});
        // Intercepted addresses are left out because their code does not run, and the reference
        // machine because it runs interpreted. Of the rest, a known instruction start counts as
        // covered; any other ROM address outside the stubs is kept as unexplained.
        if (pc < 0x8000 && bank < kRigBanks && !m->reference && intercept == s_intercepts.end()) {
            if (starts().is_start(bank, pc))
                rig_coverage_note_dispatch(bank, pc);
            else if (!in_stub(m, bank, pc))
                m->unexplained.insert((u32)bank << 16 | pc);
        }
    }
    // 0 lets the dispatcher go on to the code at pc; 1 says that the dispatch is done.
    if (intercept == s_intercepts.end())
        return 0;
    // The function itself must move pc on, as rig_ret does; nothing here does it.
    intercept->second(ctx);
    return 1;
}

// The reference machine of a twin runs everything in the interpreter, and so does every machine
// on a planted image.
void route_dispatch(GBContext* ctx, u16 pc)
{
    const Machine* m = machine_of(ctx);
    if ((m && m->reference) || rig_interpreted_only())
        tambro_interp_only_dispatch(ctx, pc);
    else
        gb_dispatch(ctx, pc);
}

// rig_calls returns a reference, so an unknown machine needs an empty list that outlives the call.
const std::vector<RigCall> kNoCalls;

} // namespace

RigCart rig_cartridge()
{
    RigCart cart;
    cart.rom = game_image_rom(kRigBanks);
    if (rig_interpreted_only()) {
        std::string error;
        if (!rig_planted_rom(&cart.rom, &error))
            ADD_FAILURE() << error;
    }
    return cart;
}

const u8* rig_image_bank(u16 bank)
{
    // Made once, so the returned pointers stay valid to the end of the program. It is the rig's
    // own copy: bytes placed in a test's cartridge do not appear in it.
    static const std::vector<u8> rom = rig_cartridge().rom;
    return bank < kRigBanks ? &rom[(size_t)bank * 0x4000] : nullptr;
}

void rig_place(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes)
{
    // Below 0x4000 the bank is ignored. Bank 3, address 0x4010 gives offset 0xC010.
    size_t base = (size_t)(addr < 0x4000 ? 0 : bank) * 0x4000 + (addr & 0x3FFF);
    // A failed ASSERT leaves only this function, before the copy; the calling test goes on.
    ASSERT_LE(base + bytes.size(), cart->rom.size());
    memcpy(&cart->rom[base], bytes.data(), bytes.size());
}

GBContext* rig_machine(const RigCart& cart)
{
    // These are globals, set again for each machine, so all machines share the same hook and
    // router and are told apart by their records.
    g_game_dispatch_override_hook = rig_dispatch_hook;
    g_gbrt_dispatch = route_dispatch;
    gbrt_interp_fallback_logging = 0;
    // A planted image's runs are not the translation's coverage.
    if (!rig_interpreted_only())
        rig_coverage_arm();
    GBConfig c = {};
    c.model = 1;
    c.cgb_supported = 1;
    c.cgb_only = 1;
    c.reserved1 = 1;
    c.serial_enabled = 1;
    c.reserved_value = 100;
    GBContext* ctx = gb_context_create(&c);
    if (!ctx)
        return nullptr;
    ctx->hardware_kind = 3;
    gb_context_load_rom(ctx, cart.rom.data(), cart.rom.size());
    gb_boot_start(ctx);
    // Enables cartridge RAM. It has to come before rig_select_bank, whose first write goes to
    // 0xA24E in that RAM.
    gb_write8(ctx, 0x0000, 0x0A);
    rig_select_bank(ctx, 1);
    // With no interrupt enabled, none is serviced until the test or the routine sets IE.
    ctx->io[GB_IE_INDEX] = 0;
    // adopt wipes the record, so the stubs can be set only after it.
    adopt(ctx)->stubs = cart.stubs;
    return ctx;
}

void rig_destroy(GBContext* ctx)
{
    if (!ctx)
        return;
    // A list obtained from rig_calls dies with the record.
    s_machines.erase(std::remove_if(s_machines.begin(), s_machines.end(),
                                    [&](const std::unique_ptr<Machine>& m) { return m->ctx == ctx; }),
                     s_machines.end());
    gb_context_destroy(ctx);
}

void rig_select_bank(GBContext* ctx, u8 bank)
{
    // Writes the game's own copy of the bank number as well as the controller register, so that
    // code which restores the bank from 0xA24E returns to the same one.
    gb_write8(ctx, 0xA24E, bank);
    gb_write8(ctx, 0x2100, bank);
}

u16 rig_symbol(const char* name, u16* bank)
{
    // The first label of that name wins. For an unknown name *bank stays untouched and the result
    // is 0, which is also a possible address, hence the recorded failure.
    for (u32 i = 0; i < tambro_symbol_count; i++) {
        if (!strcmp(tambro_symbols[i].name, name)) {
            if (bank)
                *bank = tambro_symbols[i].bank;
            return tambro_symbols[i].addr;
        }
    }
    ADD_FAILURE() << "no label " << name << " in the assembled sources";
    return 0;
}

// Gives the start of the instruction that covers an address: for a three-byte one at 0x5000,
// asking for 0x5002 gives 0x5000. The result is -1 for RAM, for banks out of range, for bank 0
// with an address from 0x4000 up, and where no instruction lies.
int rig_code_at(u16 bank, u16 addr)
{
    if (addr >= 0x8000 || bank >= kRigBanks)
        return -1;
    if (addr < 0x4000)
        bank = 0;
    else if (bank == 0)
        return -1;
    u16 s = starts().cover[StartMap::index(bank, addr)];
    return s == 0xFFFF ? -1 : s;
}

void rig_begin_call(GBContext* ctx, u16 entry)
{
    Machine* m = machine_of(ctx);
    if (!m) {
        ADD_FAILURE() << "a call on a machine that rig_machine did not make";
        return;
    }
    // Stands in for the return address that a CALL would push; the 2 added below undoes this push.
    gb_push16(ctx, kRigSentinel);
    m->calling = true;
    m->returned = m->bad_sp = false;
    m->sp = (u16)(ctx->sp + 2);
    ctx->pc = entry;
}

// Advances by one instruction or one pass of the run loop and returns the cycles used; the
// unsigned difference holds even if the counter wraps. Single stepping ignores the budget.
u32 rig_step(GBContext* ctx, RigMode mode, u32 budget)
{
    u32 before = ctx->cycles;
    if (mode == RIG_SINGLE_STEP) {
        gb_debug_step(ctx, 0);
    } else {
        // A slice of the run loop that ends after one pass: its budget makes the routine return,
        // then the interrupt service and the pass itself.
        u32 saved_budget = ctx->run_budget, saved_start = ctx->run_budget_start;
        ctx->run_budget = budget;
        ctx->run_budget_start = before;
        gb_handle_interrupts(ctx);
        gb_run_pass(ctx, before, budget);
        ctx->run_budget = saved_budget;
        ctx->run_budget_start = saved_start;
    }
    // Frames go on as in the frame loop.
    if (ctx->frame_done)
        gb_reset_frame(ctx);
    return ctx->cycles - before;
}

bool rig_returned(const GBContext* ctx)
{
    // For tests that drive rig_begin_call and rig_step themselves. rig_call clears the flag before
    // it ends, so after it the result's own field tells.
    const Machine* m = machine_of(ctx);
    return m && m->returned;
}

RigResult rig_call(GBContext* ctx, u16 entry, const RigCallOptions& opt)
{
    RigResult r;
    rig_begin_call(ctx, entry);
    Machine* m = machine_of(ctx);
    if (!m)
        return r;
    u32 start = ctx->cycles;
    while (!m->returned && !m->bad_sp) {
        // Checked between steps, so a call can overrun the cap by as much as one step takes.
        if (ctx->cycles - start > opt.cycle_cap) {
            char buf[96];
            snprintf(buf, sizeof buf, "no return after %u cycles (pc %04X sp %04X)", ctx->cycles - start, ctx->pc, ctx->sp);
            r.failure = buf;
            break;
        }
        rig_step(ctx, opt.mode, opt.budget);
        r.steps++;
    }
    if (m->bad_sp) {
        char buf[64];
        snprintf(buf, sizeof buf, "returned to the sentinel with SP %04X, expected %04X", ctx->sp, m->sp);
        r.failure = buf;
    }
    r.returned = m->returned;
    r.cycles = ctx->cycles - start;
    // With calling cleared, a later dispatch at the sentinel address is not mistaken for this
    // call's return.
    m->calling = m->returned = m->bad_sp = false;
    return r;
}

// Stops with the call still open, so the test can look at the machine at target and step on. pc is
// compared after each step, so a target equal to the entry is not met at the start, and the bank
// is not compared.
bool rig_run_to(GBContext* ctx, u16 entry, u16 target, u32 max_steps)
{
    rig_begin_call(ctx, entry);
    for (u32 i = 0; i < max_steps; i++) {
        rig_step(ctx, RIG_SINGLE_STEP, 0);
        if (ctx->pc == target)
            return true;
    }
    return false;
}

// Reads the storage directly, through the banks now mapped, without passing time or setting off
// anything a bus read would. The ranges not handled, 0xE000 to 0xFDFF and 0xFEA0 to 0xFEFF, give
// 0xFF.
u8 rig_peek(const GBContext* ctx, u16 a)
{
    if (a < 0x4000)
        return ctx->rom[a];
    if (a < 0x8000)
        return ctx->rom[(size_t)ctx->rom_bank * 0x4000 + (a - 0x4000)];
    if (a < 0xA000)
        return ctx->vram[ctx->vram_bank * 0x2000 + (a - 0x8000)];
    if (a < 0xC000)
        return ctx->eram[(size_t)ctx->ram_bank * 0x2000 + (a - 0xA000)];
    if (a < 0xD000)
        return ctx->wram[a - 0xC000];
    if (a < 0xE000)
        return ctx->wram[ctx->wram_bank * 0x1000 + (a - 0xD000)];
    if (a >= 0xFE00 && a < 0xFEA0)
        return ctx->oam[a - 0xFE00];
    if (a >= 0xFF00 && a < 0xFF80)
        return ctx->io[a - 0xFF00];
    if (a >= 0xFF80 && a < 0xFFFF)
        return ctx->hram[a - 0xFF80];
    if (a == 0xFFFF)
        return ctx->io[GB_IE_INDEX];
    return 0xFF;
}

void rig_poke(GBContext* ctx, u16 a, u8 v)
{
    // Writes the stored byte only, so poking an I/O register starts no transfer and has no other
    // effect of a bus write. ROM and the ranges rig_peek answers with 0xFF are refused with a test
    // failure.
    if (a >= 0x8000 && a < 0xA000)
        ctx->vram[ctx->vram_bank * 0x2000 + (a - 0x8000)] = v;
    else if (a >= 0xA000 && a < 0xC000)
        ctx->eram[(size_t)ctx->ram_bank * 0x2000 + (a - 0xA000)] = v;
    else if (a >= 0xC000 && a < 0xD000)
        ctx->wram[a - 0xC000] = v;
    else if (a >= 0xD000 && a < 0xE000)
        ctx->wram[ctx->wram_bank * 0x1000 + (a - 0xD000)] = v;
    else if (a >= 0xFE00 && a < 0xFEA0)
        ctx->oam[a - 0xFE00] = v;
    else if (a >= 0xFF80 && a < 0xFFFF)
        ctx->hram[a - 0xFF80] = v;
    else if (a >= 0xFF00 && a < 0xFF80)
        ctx->io[a - 0xFF00] = v;
    else if (a == 0xFFFF)
        ctx->io[GB_IE_INDEX] = v;
    else
        ADD_FAILURE() << "rig_poke cannot write " << a;
}

u16 rig_peek16(const GBContext* ctx, u16 addr)
{
    // Low byte first; 0xFFFF pairs with 0x0000.
    return (u16)(rig_peek(ctx, addr) | rig_peek(ctx, (u16)(addr + 1)) << 8);
}

void rig_poke16(GBContext* ctx, u16 addr, u16 value)
{
    rig_poke(ctx, addr, (u8)value);
    rig_poke(ctx, (u16)(addr + 1), (u8)(value >> 8));
}

const std::vector<RigCall>& rig_calls(const GBContext* ctx)
{
    const Machine* m = machine_of(ctx);
    return m ? m->calls : kNoCalls;
}

std::vector<u16> rig_call_addrs(const GBContext* ctx)
{
    std::vector<u16> addrs;
    for (const RigCall& c : rig_calls(ctx))
        addrs.push_back(c.addr);
    return addrs;
}

void rig_forget_calls(GBContext* ctx)
{
    if (Machine* m = machine_of(ctx))
        m->calls.clear();
}

void rig_watch(u16 addr) { s_watched.insert(addr); }

void rig_intercept(u16 addr, RigInterceptFn fn)
{
    // A second function for the same address replaces the first. Watching it too gets its calls
    // recorded.
    s_intercepts[addr] = fn;
    s_watched.insert(addr);
}

void rig_observe(u16 addr, RigInterceptFn fn)
{
    s_observers[addr] = fn;
    s_watched.insert(addr);
}

void rig_ret(GBContext* ctx)
{
    // Does what a RET does, including its 16 cycles, so that an intercepted routine returns to its
    // caller.
    ctx->pc = gb_pop16(ctx);
    gb_tick(ctx, 16);
}

void rig_stub_ret_fn(GBContext* ctx) { rig_ret(ctx); }

void rig_end_run(GBContext* ctx)
{
    // The flag ends the loop in rig_run_until_end, and stopped ends the pass in progress. The flag
    // is shared, so it does not tell which machine asked.
    s_run_ended = true;
    ctx->stopped = 1;
}

bool rig_run_until_end(GBContext* ctx, RigMode mode, u32 cycle_cap, u32 budget)
{
    // Cleared first, so an end asked for in an earlier run does not count. False means that the
    // cycle cap came first.
    s_run_ended = false;
    u32 start = ctx->cycles;
    while (!s_run_ended && ctx->cycles - start < cycle_cap)
        rig_step(ctx, mode, budget);
    return s_run_ended;
}

void rig_clear_hooks()
{
    // Machines keep their records, including stubs and the calls noted so far.
    s_watched.clear();
    s_intercepts.clear();
    s_observers.clear();
    s_run_ended = false;
}

std::string rig_unexplained_fallbacks(const GBContext* ctx)
{
    std::string out;
    const Machine* m = machine_of(ctx);
    if (!m)
        return out;
    // Gives a list such as "01:5003 02:4100", empty if there is nothing to explain.
    for (u32 key : m->unexplained) {
        char buf[16];
        snprintf(buf, sizeof buf, "%s%02X:%04X", out.empty() ? "" : " ", key >> 16, key & 0xFFFF);
        out += buf;
    }
    return out;
}

GBContext* rig_reference_machine(const RigCart& cart)
{
    GBContext* ctx = rig_machine(cart);
    // Set after rig_machine, because making the record resets this flag.
    if (ctx)
        machine_of(ctx)->reference = true;
    return ctx;
}

RigTwin rig_twin(const RigCart& cart)
{
    RigTwin t;
    t.translated = rig_machine(cart);
    t.reference = rig_reference_machine(cart);
    return t;
}

void rig_twin_free(RigTwin* t)
{
    rig_destroy(t->translated);
    rig_destroy(t->reference);
    *t = RigTwin();
}

static std::string diff_bytes(const char* what, const u8* a, const u8* b, size_t n)
{
    // Equal blocks are settled here; the loop only looks for the first difference, reported as
    // "wram[0x12]: 00 vs 01".
    if (memcmp(a, b, n) == 0)
        return "";
    for (size_t i = 0; i < n; i++) {
        if (a[i] != b[i]) {
            char buf[96];
            snprintf(buf, sizeof buf, "%s[0x%zX]: %02X vs %02X", what, i, a[i], b[i]);
            return buf;
        }
    }
    return "";
}

// Returns the first difference found, or an empty string. Registers and device state come before
// memory, so a mismatch there is the one named.
std::string rig_compare(const GBContext* a, const GBContext* b)
{
    char buf[128];
// The return in the macro leaves rig_compare itself, and #f puts the field's name into the
// message.
#define FIELD(f)                                                                                   \
    if (a->f != b->f) {                                                                            \
        snprintf(buf, sizeof buf, "%s: %llX vs %llX", #f, (unsigned long long)a->f, (unsigned long long)b->f); \
        return buf;                                                                                \
    }
    FIELD(pc) FIELD(sp) FIELD(a) FIELD(b) FIELD(c) FIELD(d) FIELD(e) FIELD(h) FIELD(l)
    FIELD(f_z) FIELD(f_n) FIELD(f_h) FIELD(f_c) FIELD(f)
    FIELD(ime) FIELD(ime_pending) FIELD(halted) FIELD(stopped) FIELD(stop_mode_active) FIELD(halt_bug)
    FIELD(cgb_double_speed) FIELD(cycles) FIELD(frame_cycles) FIELD(last_sync_cycles) FIELD(frame_done)
    FIELD(div_counter) FIELD(tima_reload_pending) FIELD(rom_bank) FIELD(ram_bank) FIELD(wram_bank) FIELD(vram_bank)
    FIELD(ram_enabled) FIELD(dma.active) FIELD(dma.pending) FIELD(dma.progress) FIELD(dma.cycles_remaining)
    FIELD(dma.start_delay) FIELD(dma.source_high) FIELD(hdma.active) FIELD(hdma.source) FIELD(hdma.dest)
    FIELD(hdma.blocks_remaining) FIELD(serial_transfer.active) FIELD(serial_transfer.cycles_remaining)
    FIELD(serial_cycles_remaining) FIELD(frame_count)
#undef FIELD
    std::string d;
    if (!(d = diff_bytes("io", a->io, b->io, GB_IO_SIZE)).empty()) return d;
    if (!(d = diff_bytes("hram", a->hram, b->hram, GB_HRAM_SIZE)).empty()) return d;
    if (!(d = diff_bytes("wram", a->wram, b->wram, GB_WRAM_SIZE)).empty()) return d;
    if (!(d = diff_bytes("vram", a->vram, b->vram, GB_VRAM_SIZE)).empty()) return d;
    if (!(d = diff_bytes("oam", a->oam, b->oam, GB_OAM_SIZE)).empty()) return d;
    // Must precede the comparison of the contents, which reads a's size from both buffers.
    if (a->eram_size != b->eram_size) return "eram size";
    if (!(d = diff_bytes("eram", a->eram, b->eram, a->eram_size)).empty()) return d;
    if (a->ppu && b->ppu && !(d = diff_bytes("ppu", (const u8*)a->ppu, (const u8*)b->ppu, sizeof(GBPpu))).empty())
        return d;
    // The sound state is compared in its saved form, so it covers what gb_audio_save_state writes.
    // Like the PPU, it is compared only if both machines have one.
    if (a->apu && b->apu) {
        u32 n = gb_audio_state_size();
        std::vector<u8> sa(n), sb(n);
        gb_audio_save_state(a->apu, sa.data(), n);
        gb_audio_save_state(b->apu, sb.data(), n);
        if (!(d = diff_bytes("apu", sa.data(), sb.data(), n)).empty())
            return d;
    }
    return "";
}
