// The translator against the interpreter: every opcode and every 0xCB form, from many machine
// states, executed by the generated routines and by the interpreter on twin machines. After
// every step the registers, flags, cycles, memory and devices must agree: in single-step mode,
// in run mode with budgets that stop the routine after any instruction, and for the transfer
// snippets and the loop routines with interrupts and frames happening mid-routine.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/support/game_image.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig.h"

namespace {

struct OpRoutine {
    std::string name;
    u16 addr;
    bool cb;
    u8 op;
};

// The generated per-opcode routines, found by their labels (op_XX_V, cb_XX).
std::vector<OpRoutine> op_routines()
{
    std::vector<OpRoutine> out;
    for (u32 i = 0; i < tambro_symbol_count; i++) {
        std::string n = tambro_symbols[i].name;
        bool cb = n.compare(0, 3, "cb_") == 0;
        if (!cb && n.compare(0, 3, "op_") != 0)
            continue;
        if (n.find('.') != std::string::npos)
            continue;
        u8 op = (u8)strtoul(n.substr(3, 2).c_str(), nullptr, 16);
        out.push_back({n, tambro_symbols[i].addr, cb, op});
    }
    return out;
}

bool uses_hl_pointer(const OpRoutine& r)
{
    if (r.cb)
        return (r.op & 7) == 6;
    u8 op = r.op;
    if (op >= 0x40 && op < 0xC0 && op != 0x76)
        return (op & 7) == 6 || (op >= 0x70 && op < 0x78);
    return op == 0x34 || op == 0x35 || op == 0x36 || op == 0x22 || op == 0x2A || op == 0x32 || op == 0x3A;
}

// Instructions after which the routine's RET would not find the sentinel.
bool moves_stack(const OpRoutine& r)
{
    if (r.cb)
        return false;
    switch (r.op) {
    case 0x31: case 0x33: case 0x3B: case 0xE8: case 0xF9:
    case 0xC1: case 0xD1: case 0xE1: case 0xF1: case 0xC5: case 0xD5: case 0xE5: case 0xF5:
        return true;
    default:
        return false;
    }
}

// One machine state, applied alike to both machines of a twin.
void seed_state(GBContext* c, std::mt19937 rng, const OpRoutine* r)
{
    auto byte = [&] { return (u8)rng(); };
    c->a = byte(), c->b = byte(), c->c = byte(), c->d = byte(), c->e = byte(), c->h = byte(), c->l = byte();
    c->f_z = rng() & 1, c->f_n = rng() & 1, c->f_h = rng() & 1, c->f_c = rng() & 1;
    c->f = (u8)(c->f_z << 7 | c->f_n << 6 | c->f_h << 5 | c->f_c << 4);
    c->sp = (u16)(0xDF80 + (rng() % 0x70));
    c->ime = rng() & 1;
    c->ime_pending = (u8)(rng() % 3);
    c->halt_bug = 0;
    c->io[GB_IE_INDEX] = 0;
    c->io[IO_TAC] = (u8)(rng() & 7);
    c->cgb_double_speed = (rng() % 4) == 0;
    for (int i = 0; i < 0x2000; i++)
        c->wram[i] = byte();
    for (int i = 0; i < 0x7F; i++)
        c->hram[i] = byte();
    if (r && uses_hl_pointer(*r))
        c->h = (u8)(0xC0 + rng() % 0x1F);
    if (r && !r->cb && (r->op == 0x02 || r->op == 0x0A))
        c->b = (u8)(0xC0 + rng() % 0x1F);
    if (r && !r->cb && (r->op == 0x12 || r->op == 0x1A))
        c->d = (u8)(0xC0 + rng() % 0x1F);
    if (r && !r->cb && (r->op == 0xE2 || r->op == 0xF2))
        c->c = (u8)(0x80 + rng() % 0x60);
    // A different moment of the frame and of the timers for every state.
    gb_tick(c, 4 * (rng() % 20000));
    c->stopped = 0;
}

// Steps both machines alike until both are back at the sentinel; fails at the first step after
// which they differ.
void lockstep(RigTwin* tw, u16 entry, RigMode mode, u32 budget, const std::string& what, u32 max_steps = 200000)
{
    rig_begin_call(tw->translated, entry);
    rig_begin_call(tw->reference, entry);
    ASSERT_EQ(rig_compare(tw->translated, tw->reference), "") << what << " before the call";
    for (u32 step = 0; step < max_steps; step++) {
        u16 pc = tw->translated->pc;
        rig_step(tw->translated, mode, budget);
        rig_step(tw->reference, mode, budget);
        std::string d = rig_compare(tw->translated, tw->reference);
        ASSERT_EQ(d, "") << what << ": step " << step << " from pc " << std::hex << pc;
        bool t = rig_returned(tw->translated), r = rig_returned(tw->reference);
        ASSERT_EQ(t, r) << what;
        if (t)
            return;
    }
    FAIL() << what << ": no return after " << max_steps << " steps";
}

class Differential : public ::testing::Test {
protected:
    RigCart rom = rig_cartridge();
    RigTwin tw;
    void SetUp() override { tw = rig_twin(rom); }
    void TearDown() override { rig_twin_free(&tw); }
    void seed(u32 s, const OpRoutine* r)
    {
        std::mt19937 rng(s);
        seed_state(tw.translated, rng, r);
        seed_state(tw.reference, rng, r);
    }
};

TEST_F(Differential, EveryOpcodeAndCbFormFromManyStates)
{
    std::vector<OpRoutine> routines = op_routines();
    // 245 base forms (the rest are HALT, STOP, the prefix, RST 0x28 and JP (HL), covered by the
    // transfer snippets) plus 256 0xCB forms, many with several operand variants.
    ASSERT_GE(routines.size(), 256u + 240u);
    std::vector<bool> seen_base(256), seen_cb(256);
    const u32 budgets[] = {1, 5, 13, 4096};
    u32 case_no = 0;
    for (const OpRoutine& r : routines) {
        (r.cb ? seen_cb : seen_base)[r.op] = true;
        bool undefined_op = !r.cb && (r.op == 0xD3 || r.op == 0xDB || r.op == 0xDD || r.op == 0xE3 || r.op == 0xE4 ||
                                      r.op == 0xEB || r.op == 0xEC || r.op == 0xED || r.op == 0xF4 || r.op == 0xFC ||
                                      r.op == 0xFD);
        int states = undefined_op ? 1 : 10;
        for (int s = 0; s < states; s++, case_no++) {
            std::string what = r.name + " state " + std::to_string(s);
            // One instruction in single-step mode.
            seed(case_no, &r);
            tw.translated->pc = tw.reference->pc = r.addr;
            rig_step(tw.translated, RIG_SINGLE_STEP, 0);
            rig_step(tw.reference, RIG_SINGLE_STEP, 0);
            ASSERT_EQ(rig_compare(tw.translated, tw.reference), "") << what << " single step";
            if (moves_stack(r))
                continue;
            // The whole routine, step by step and in run mode with a budget.
            seed(case_no, &r);
            lockstep(&tw, r.addr, RIG_SINGLE_STEP, 0, what + " single-step call");
            if (::testing::Test::HasFatalFailure())
                return;
            seed(case_no, &r);
            lockstep(&tw, r.addr, RIG_RUN, budgets[s % 4], what + " run");
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    for (int op = 0; op < 256; op++) {
        EXPECT_TRUE(seen_cb[op]) << "no routine for CB " << op;
        bool covered_elsewhere = op == 0x10 || op == 0x76 || op == 0xCB || op == 0xE9 || op == 0xEF;
        EXPECT_TRUE(seen_base[op] || covered_elsewhere) << "no routine for opcode " << op;
    }
}

// The hand-written transfer snippets, from several states, in single-step mode and with
// budgets that stop them after any instruction.
TEST_F(Differential, EveryTransferKindAlsoWhenStoppedMidRoutine)
{
    const char* routines[] = {"t_loops", "t_cross", "t_call_same", "t_call_other", "t_rst_other", "t_rst_same",
                              "t_jump_table", "t_jp_hl", "t_reti", "t_halt", "t_halt_bug", "t_stop_speed",
                              "t_stop_mode", "t_ei", "t_di", "t_irq_mid", "t_pop_af", "t_jr_cross", "t_dma",
                              "t_rare", "t_inside_over", "t_inside_read"};
    const u32 budgets[] = {0, 1, 2, 7, 31, 4096}; // 0: single-step mode
    u32 case_no = 1000;
    for (const char* name : routines) {
        u16 entry = rig_symbol(name);
        for (u32 budget : budgets) {
            for (int s = 0; s < 5; s++, case_no++) {
                seed(case_no, nullptr);
                for (GBContext* c : {tw.translated, tw.reference}) {
                    c->a = (u8)(s & 1); // the jump table's index
                    c->cgb_double_speed = 0;
                    c->io[IO_TAC] = 0;
                    c->ime = 0;
                    c->ime_pending = 0;
                }
                std::string what = std::string(name) + " budget " + std::to_string(budget) + " state " + std::to_string(s);
                lockstep(&tw, entry, budget ? RIG_RUN : RIG_SINGLE_STEP, budget, what);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// Long loops across several frames with the LCD on and the VBlank and STAT interrupts
// enabled: interrupts are serviced and frames complete in the middle of the routines.
TEST_F(Differential, LoopsAcrossFramesWithInterrupts)
{
    const char* routines[] = {"t_checksum", "t_copy", "t_mix"};
    const u32 budgets[] = {4096, 333, 70224};
    u32 case_no = 5000;
    for (const char* name : routines) {
        for (u32 budget : budgets) {
            seed(case_no++, nullptr);
            for (GBContext* c : {tw.translated, tw.reference}) {
                c->cgb_double_speed = 0;
                c->sp = 0xFFF0; // t_copy writes all of 0xD000-0xDFFF
                c->ime = 1;
                c->ime_pending = 0;
                c->io[GB_IE_INDEX] = 0x03;
                gb_write8(c, 0xFF41, 0x08); // HBlank STAT interrupt
                rig_poke(c, 0xFF81, 0);
                rig_poke(c, 0xFF82, 0);
            }
            lockstep(&tw, rig_symbol(name), RIG_RUN, budget, std::string(name) + " budget " + std::to_string(budget));
            if (::testing::Test::HasFatalFailure())
                return;
            EXPECT_GT(rig_peek(tw.translated, 0xFF81) + rig_peek(tw.translated, 0xFF82), 0) << "no interrupt was serviced";
        }
    }
}

} // namespace
