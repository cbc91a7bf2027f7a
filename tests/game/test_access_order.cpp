// The order of pc store, cycle charge and memory access of every instruction kind, seen from
// the bus: a read and a write tap record pc and the cycles charged so far at each data access
// of one instruction, for every per-opcode routine and 0xCB form, translated and interpreted.
// The expectations are written out here from the routine form's kinds, not taken from the
// interpreter's or the translator's tables, so a fault they share cannot pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/support/game_image.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "tests/game/rig.h"

namespace {

struct Access {
    char kind; // 'R' or 'W'
    u32 at;    // cycles charged by the instruction before the access
    u16 pc;
};

// Where pc stands at an access of the translated form: the instruction's own address (stack
// operations, calls, restarts and returns, which store pc after their accesses; the
// post-increment forms, which store it around theirs) or the next one (every other access).
enum PcAt { OWN, NEXT };

struct Expected {
    std::vector<Access> accesses; // pc filled in from `pc_at`
    PcAt pc_at = NEXT;
};

Expected accesses(std::initializer_list<std::pair<char, u32>> list, PcAt pc_at = NEXT)
{
    Expected e;
    for (auto [kind, at] : list)
        e.accesses.push_back({kind, at, 0});
    e.pc_at = pc_at;
    return e;
}

// cc 0 NZ, 1 Z, 2 NC, 3 C.
bool taken(int cc, bool z, bool c)
{
    switch (cc) {
    case 0: return !z;
    case 1: return z;
    case 2: return !c;
    default: return c;
    }
}

// The data accesses of one base instruction, by kind.
Expected expected_base(u8 op, bool z, bool c)
{
    int src = op & 7, dst = (op >> 3) & 7, cc = (op >> 3) & 3;
    if (op >= 0x40 && op < 0x80 && op != 0x76) {
        if (src == 6)
            return accesses({{'R', 8}}); // LD r,[HL]
        if (dst == 6)
            return accesses({{'W', 8}}); // LD [HL],r
        return {};
    }
    if (op >= 0x80 && op < 0xC0)
        return src == 6 ? accesses({{'R', 8}}) : Expected{}; // ALU A,[HL]
    switch (op) {
    case 0x02: case 0x12: return accesses({{'W', 8}});
    case 0x0A: case 0x1A: return accesses({{'R', 8}});
    case 0x22: case 0x32: return accesses({{'W', 8}}, OWN);
    case 0x2A: case 0x3A: return accesses({{'R', 8}}, OWN);
    case 0x34: case 0x35: return accesses({{'R', 8}, {'W', 12}});
    case 0x36: return accesses({{'W', 12}});
    case 0xE0: return accesses({{'W', 12}});
    case 0xF0: return accesses({{'R', 12}});
    case 0xE2: return accesses({{'W', 8}});
    case 0xF2: return accesses({{'R', 8}});
    case 0xEA: return accesses({{'W', 16}});
    case 0xFA: return accesses({{'R', 16}});
    case 0x08: return accesses({{'W', 20}, {'W', 20}});
    case 0xC5: case 0xD5: case 0xE5: case 0xF5: return accesses({{'W', 0}, {'W', 0}}, OWN);
    case 0xC1: case 0xD1: case 0xE1: case 0xF1: return accesses({{'R', 0}, {'R', 0}}, OWN);
    case 0xCD: return accesses({{'W', 0}, {'W', 0}}, OWN);
    case 0xC4: case 0xCC: case 0xD4: case 0xDC:
        return taken(cc, z, c) ? accesses({{'W', 0}, {'W', 0}}, OWN) : Expected{};
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
        return accesses({{'W', 0}, {'W', 0}}, OWN);
    case 0xC9: case 0xD9: return accesses({{'R', 4}, {'R', 8}}, OWN);
    case 0xC0: case 0xC8: case 0xD0: case 0xD8:
        return taken(cc, z, c) ? accesses({{'R', 8}, {'R', 12}}, OWN) : Expected{};
    default: return {};
    }
}

Expected expected_cb(u8 cb)
{
    if ((cb & 7) != 6)
        return {};
    if (cb >= 0x40 && cb < 0x80)
        return accesses({{'R', 12}}); // BIT n,[HL]
    return accesses({{'R', 12}, {'W', 16}});
}

// The tap: data accesses only (instruction bytes live below 0x8000 here, data above).
const GBContext* s_watched = nullptr;
u32 s_start = 0;
std::vector<Access> s_seen;

void on_read(GBContext* ctx, u16 address)
{
    if (ctx == s_watched && address >= 0x8000)
        s_seen.push_back({'R', ctx->cycles - s_start, ctx->pc});
}

void on_write(GBContext* ctx, u16 address, u8)
{
    if (ctx == s_watched && address >= 0x8000)
        s_seen.push_back({'W', ctx->cycles - s_start, ctx->pc});
}

struct Routine {
    std::string name;
    u16 addr;
    bool cb;
    u8 op;
    u8 len; // bytes of the instruction
};

u8 base_length(u8 op)
{
    switch (op) {
    case 0x01: case 0x11: case 0x21: case 0x31: case 0x08: case 0xEA: case 0xFA:
    case 0xC2: case 0xC3: case 0xC4: case 0xCA: case 0xCC: case 0xCD: case 0xD2: case 0xD4: case 0xDA: case 0xDC:
        return 3;
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x10:
    case 0x18: case 0x20: case 0x28: case 0x30: case 0x38: case 0xC6: case 0xCE: case 0xD6: case 0xDE:
    case 0xE6: case 0xEE: case 0xF6: case 0xFE: case 0xE0: case 0xF0: case 0xE8: case 0xF8:
        return 2;
    default:
        return 1;
    }
}

std::vector<Routine> routines()
{
    std::vector<Routine> out;
    for (u32 i = 0; i < tambro_symbol_count; i++) {
        std::string n = tambro_symbols[i].name;
        bool cb = n.compare(0, 3, "cb_") == 0;
        if ((!cb && n.compare(0, 3, "op_") != 0) || n.find('.') != std::string::npos)
            continue;
        u8 op = (u8)strtoul(n.substr(3, 2).c_str(), nullptr, 16);
        out.push_back({n, tambro_symbols[i].addr, cb, op, (u8)(cb ? 2 : base_length(op))});
    }
    return out;
}

// The machine before one instruction: pointers into work RAM, the stack below 0xDFF0,
// interrupts off, the flags as given.
void seed(GBContext* ctx, u16 pc, bool z, bool c)
{
    ctx->a = 0x5A;
    ctx->b = 0xC1, ctx->c = 0x90, ctx->d = 0xC2, ctx->e = 0x34, ctx->h = 0xC3, ctx->l = 0x56;
    ctx->f_z = z, ctx->f_n = 0, ctx->f_h = 0, ctx->f_c = c;
    ctx->sp = 0xDFF0;
    ctx->ime = 0;
    ctx->ime_pending = 0;
    ctx->halted = ctx->halt_bug = 0;
    ctx->stopped = 0;
    ctx->io[GB_IE_INDEX] = 0;
    ctx->io[IO_IF] = 0;
    ctx->io[IO_TAC] = 0;
    ctx->dma.active = ctx->dma.pending = 0;
    ctx->pc = pc;
}

// One instruction at `r`, translated (through its page switch) or interpreted, single step.
std::vector<Access> run_one(GBContext* ctx, const Routine& r, bool translated, bool z, bool c)
{
    seed(ctx, r.addr, z, c);
    s_seen.clear();
    s_watched = ctx;
    s_start = ctx->cycles;
    gb_custom_read_tap = on_read;
    gb_custom_write_tap = on_write;
    ctx->single_step = 1;
    if (translated)
        gb_page_dispatch[r.addr >> 8](ctx, r.addr, 0);
    else
        gb_interpret(ctx, r.addr);
    ctx->single_step = 0;
    gb_custom_read_tap = nullptr;
    gb_custom_write_tap = nullptr;
    s_watched = nullptr;
    return s_seen;
}

std::string show(const std::vector<Access>& list)
{
    std::string s;
    char buf[48];
    for (const Access& a : list) {
        snprintf(buf, sizeof buf, "%c@%u pc=%04X ", a.kind, a.at, a.pc);
        s += buf;
    }
    return s.empty() ? "(none)" : s;
}

TEST(AccessOrder, EveryKindAccessesAfterItsPcStoreAndCyclesTranslatedAndInterpreted)
{
    RigCart cart = rig_cartridge();
    GBContext* ctx = rig_machine(cart);
    ASSERT_NE(ctx, nullptr);
    std::vector<Routine> list = routines();
    ASSERT_GE(list.size(), 256u + 240u);
    int with_accesses = 0;
    for (const Routine& r : list) {
        for (int flags = 0; flags < 2; flags++) {
            bool z = flags, c = flags;
            Expected e = r.cb ? expected_cb(r.op) : expected_base(r.op, z, c);
            with_accesses += !e.accesses.empty();
            u16 next = (u16)(r.addr + r.len);
            for (bool translated : {true, false}) {
                // The interpreter has fetched the whole instruction before any data access.
                u16 pc = translated && e.pc_at == OWN ? r.addr : next;
                std::vector<Access> want = e.accesses;
                for (Access& a : want)
                    a.pc = pc;
                std::vector<Access> got = run_one(ctx, r, translated, z, c);
                bool same = got.size() == want.size();
                for (size_t i = 0; same && i < got.size(); i++)
                    same = got[i].kind == want[i].kind && got[i].at == want[i].at && got[i].pc == want[i].pc;
                EXPECT_TRUE(same) << r.name << (translated ? " translated" : " interpreted") << " flags " << flags
                                  << ": got " << show(got) << ", want " << show(want);
            }
        }
    }
    EXPECT_GT(with_accesses, 100);
    gb_context_destroy(ctx);
}

// Register-only instructions in a batch leave pc alone; every instruction that may look at it
// before it stores its own (a push, a pop, a call, a restart, a return, also where a jump back
// lands) must find it brought up to its own address first. A tap sees each stack access in a
// routine run as the run loop runs it.
TEST(AccessOrder, AfterRegisterOnlyInstructionsEveryStackAccessSeesPcAtItsInstruction)
{
    RigCart cart = rig_cartridge();
    GBContext* ctx = rig_machine(cart);
    ASSERT_NE(ctx, nullptr);
    ctx->sp = 0xDFF0;
    const u16 sub_ret = rig_symbol("t_pc_reads.sub_ret"), loop = rig_symbol("t_pc_reads.loop"),
              loop_pop = rig_symbol("t_pc_reads.loop_pop");
    struct Seen {
        char kind;
        u16 pc;
    };
    std::vector<Seen> want = {{'W', rig_symbol("t_pc_reads.push")}, {'W', rig_symbol("t_pc_reads.push")},
                              {'R', rig_symbol("t_pc_reads.pop")}, {'R', rig_symbol("t_pc_reads.pop")}};
    for (int pass = 0; pass < 8; pass++) // the first by running on, the others by the jump back
        want.insert(want.end(), {{'W', loop}, {'W', loop}, {'R', loop_pop}, {'R', loop_pop}});
    const u16 vector_ret = (u16)(rig_symbol("rst_18") + 1); // after its INC B
    want.insert(want.end(), {{'W', rig_symbol("t_pc_reads.call")}, {'W', rig_symbol("t_pc_reads.call")},
                             {'R', sub_ret}, {'R', sub_ret},
                             {'W', rig_symbol("t_pc_reads.rst")}, {'W', rig_symbol("t_pc_reads.rst")},
                             {'R', vector_ret}, {'R', vector_ret},
                             {'R', rig_symbol("t_pc_reads.ret_nz")}, {'R', rig_symbol("t_pc_reads.ret_nz")}});
    rig_begin_call(ctx, rig_symbol("t_pc_reads"));
    s_seen.clear();
    s_watched = ctx;
    s_start = ctx->cycles;
    gb_custom_read_tap = on_read;
    gb_custom_write_tap = on_write;
    for (int steps = 0; steps < 100 && !rig_returned(ctx); steps++)
        rig_step(ctx, RIG_RUN, 4096);
    gb_custom_read_tap = nullptr;
    gb_custom_write_tap = nullptr;
    s_watched = nullptr;
    EXPECT_TRUE(rig_returned(ctx));
    EXPECT_EQ(ctx->b, 1);
    EXPECT_EQ(gb_de(ctx), 0x1234);
    // The sentinel's pushed return address is read by the last return: its reads are the last two.
    ASSERT_EQ(s_seen.size(), want.size()) << show(s_seen);
    for (size_t i = 0; i < s_seen.size(); i++) {
        EXPECT_EQ(s_seen[i].kind, want[i].kind) << i << ": " << show(s_seen);
        EXPECT_EQ(s_seen[i].pc, want[i].pc) << i << ": " << show(s_seen);
    }
    gb_context_destroy(ctx);
}

} // namespace
