// The translated routine form: what each transfer kind does, the stop test and resume, single
// step, CALL into the same body, the HALT bug, POP AF, and a pc that is not an instruction start.
#include <gtest/gtest.h>

#include "names.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig.h"

namespace {

class RoutineForm : public ::testing::Test {
protected:
    RigCart rom = rig_cartridge();
    GBContext* ctx = nullptr;
    void SetUp() override
    {
        ctx = rig_machine(rom);
        ctx->sp = 0xDFF0;
    }
    void TearDown() override { gb_context_destroy(ctx); }
    RigResult call(const char* name, RigMode mode = RIG_RUN)
    {
        RigCallOptions opt;
        opt.mode = mode;
        RigResult r = rig_call(ctx, rig_symbol(name), opt);
        EXPECT_TRUE(r.returned) << name << ": " << r.failure;
        return r;
    }
    // One call of the page switch for pc: one entry into the routine that covers it.
    void enter_once()
    {
        u16 pc = ctx->pc;
        gb_page_dispatch[pc >> 8](ctx, pc, pc < 0x4000 ? 0 : (u8)ctx->rom_bank);
    }
};

// What each transfer snippet computes when it runs translated, in run mode and single-step,
// and that none of them falls back to the interpreter.
TEST_F(RoutineForm, TransferSnippetsComputeTheirResults)
{
    struct Case {
        const char* name;
        u8 a_in;
        int a, b, c, d; // -1: not checked
    } cases[] = {
        {"t_loops", 0, -1, 0, 0, 30},
        {"t_cross", 0, 3, -1, -1, -1},
        {"t_call_same", 0, 6, -1, -1, -1},
        {"t_call_other", 0, 9, -1, -1, -1},
        {"t_rst_other", 0, -1, 2, -1, -1},
        {"t_rst_same", 0, -1, 2, -1, -1},
        {"t_jump_table", 0, -1, 0x10, -1, -1},
        {"t_jump_table", 1, -1, 0x11, -1, -1},
        {"t_jp_hl", 0, 0x42, -1, -1, -1},
        {"t_halt", 0, -1, -1, 0x42, -1},
        {"t_halt_bug", 0, 3, -1, -1, -1},
        {"t_jr_cross", 0, 8, -1, -1, -1},
    };
    for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
        for (const Case& c : cases) {
            ctx->a = c.a_in;
            ctx->total_fallbacks = 0;
            call(c.name, mode);
            const int want[4] = {c.a, c.b, c.c, c.d};
            const u8 got[4] = {ctx->a, ctx->b, ctx->c, ctx->d};
            for (int i = 0; i < 4; i++) {
                if (want[i] >= 0) {
                    EXPECT_EQ(got[i], want[i]) << c.name << " register " << "abcd"[i];
                }
            }
            EXPECT_EQ(ctx->total_fallbacks, 0u) << c.name;
        }
    }
}

TEST_F(RoutineForm, InterruptEnableRetiStopAndTheHramRoutine)
{
    call("t_reti");
    EXPECT_EQ(ctx->ime, 1);
    call("t_di");
    EXPECT_EQ(ctx->ime, 0);
    EXPECT_EQ(ctx->ime_pending, 0);
    // EI: the pending timer interrupt is serviced once, after the instruction that follows EI.
    call("t_ei");
    EXPECT_EQ(rig_peek(ctx, 0xFF83), 1);
    EXPECT_EQ(ctx->b, 3);
    // STOP with KEY1 armed switches to double speed and back.
    call("t_stop_speed");
    EXPECT_EQ(ctx->cgb_double_speed, 1);
    EXPECT_EQ(ctx->stop_mode_active, 0);
    call("t_stop_speed");
    EXPECT_EQ(ctx->cgb_double_speed, 0);
    call("t_stop_mode");
    EXPECT_EQ(ctx->stop_mode_active, 0);
    // The OAM-DMA routine, copied to HRAM and run there, translated.
    for (int i = 0; i < 160; i++)
        rig_poke(ctx, (u16)(0xA100 + i), (u8)(i * 3));
    call("t_dma");
    for (int i = 0; i < 160; i++)
        ASSERT_EQ(ctx->oam[i], (u8)(i * 3)) << i;
    EXPECT_EQ(ctx->total_fallbacks, 0u);
}

// When a tick sets `stopped` (here: the slice's budget is used up by the write's own tick) the
// body returns right after that instruction, with pc at the next one; entering again resumes
// there. An interrupt requested by the write itself is noticed by the tick of the following
// instruction, so the body returns one instruction later.
TEST_F(RoutineForm, StopTestReturnsAfterTheInstructionAndResumes)
{
#ifdef TAMBRO_TEST_SMALL_PARTS
    GTEST_SKIP() << "one entry runs to the end of its part, which may come before the stop test";
#endif
    u16 request = rig_symbol("t_irq_mid.request"), next = rig_symbol("t_irq_mid.next");
    u16 after_next = (u16)(next + 2);
    for (int by_interrupt = 0; by_interrupt < 2; by_interrupt++) {
        ctx->sp = 0xDFF0;
        gb_push16(ctx, kRigSentinel);
        ctx->a = 0x04;
        ctx->c = 0;
        ctx->io[GB_IE_INDEX] = 0x04;
        ctx->io[IO_IF] = 0;
        ctx->ime = by_interrupt;
        ctx->run_budget = by_interrupt ? 0 : 12;
        ctx->run_budget_start = ctx->cycles;
        ctx->stopped = 0;
        ctx->pc = request;
        enter_once();
        EXPECT_EQ(ctx->stopped, 1);
        EXPECT_EQ(ctx->io[IO_IF] & 0x04, 0x04);
        EXPECT_EQ(ctx->pc, by_interrupt ? after_next : next);
        EXPECT_EQ(ctx->c, by_interrupt ? 0x77 : 0) << "nothing after the stop test ran";
        // Resume with interrupts off and no budget: the rest runs up to the RET.
        ctx->run_budget = 0;
        ctx->ime = 0;
        ctx->stopped = 0;
        enter_once();
        EXPECT_EQ(ctx->c, 0x77);
        EXPECT_EQ(ctx->pc, kRigSentinel);
    }
}

// With single_step set, every entry into a body executes exactly one instruction.
TEST_F(RoutineForm, SingleStepExecutesOneInstructionPerEntry)
{
    u16 t = rig_symbol("t_loops");
    struct Step {
        u16 pc_after;
        u32 cycles;
    } steps[] = {
        {(u16)(t + 2), 8},  // ld d, 0
        {(u16)(t + 4), 8},  // ld b, 10
        {(u16)(t + 6), 8},  // .outer: ld c, 3
        {(u16)(t + 7), 4},  // .inner: inc d
        {(u16)(t + 8), 4},  // dec c
        {(u16)(t + 6), 12}, // jr nz, .inner (taken)
        {(u16)(t + 7), 4},  // inc d
    };
    ctx->pc = t;
    ctx->single_step = 1;
    for (const Step& s : steps) {
        u32 before = ctx->cycles;
        enter_once();
        EXPECT_EQ(ctx->pc, s.pc_after);
        EXPECT_EQ(ctx->cycles - before, s.cycles);
    }
    ctx->single_step = 0;
}

// A CALL into its own body returns to the dispatcher before the callee runs, with the address
// of the instruction after the CALL on the stack.
TEST_F(RoutineForm, CallIntoTheSameBodyReturnsToTheDispatcherFirst)
{
    ctx->pc = rig_symbol("t_call_same.call");
    ctx->a = 0x99;
    u16 sp = ctx->sp;
    u32 before = ctx->cycles;
    enter_once();
    EXPECT_EQ(ctx->pc, rig_symbol("t_call_same.sub"));
    EXPECT_EQ(ctx->a, 0x99) << "the callee has not run";
    EXPECT_EQ(ctx->sp, (u16)(sp - 2));
    u16 ret = (u16)(rig_peek(ctx, ctx->sp) | rig_peek(ctx, (u16)(ctx->sp + 1)) << 8);
    EXPECT_EQ(ret, rig_symbol("t_call_same.after"));
    EXPECT_EQ(ctx->cycles - before, 24u);
}

// HALT with IME off and an enabled interrupt pending does not halt: it sets halt_bug, and the
// next instruction (whose fetch repeats) runs in the interpreter without counting a fallback.
TEST_F(RoutineForm, HaltBugDoesNotHaltAndRepeatsTheNextFetch)
{
    ctx->pc = rig_symbol("t_halt_bug.halt");
    ctx->ime = 0;
    ctx->io[GB_IE_INDEX] = 0x04;
    ctx->io[IO_IF] = 0x04;
    ctx->a = 1;
    enter_once();
    EXPECT_EQ(ctx->halt_bug, 1);
    EXPECT_EQ(ctx->halted, 0);
    EXPECT_EQ(ctx->pc, rig_symbol("t_halt_bug.after"));
    // Through the page switch: the interpreter runs INC A twice (the repeated fetch) and the RET.
    gb_push16(ctx, kRigSentinel);
    u64 entries = ctx->interp_entries;
    enter_once();
    EXPECT_EQ(ctx->a, 3);
    EXPECT_EQ(ctx->halt_bug, 0);
    EXPECT_EQ(ctx->interp_entries, entries + 1);
    EXPECT_EQ(ctx->total_fallbacks, 0u);
    // Without the pending interrupt the same HALT halts.
    ctx->io[IO_IF] = 0;
    ctx->pc = rig_symbol("t_halt_bug.halt");
    enter_once();
    EXPECT_EQ(ctx->halted, 1);
    EXPECT_EQ(ctx->halt_bug, 0);
}

TEST_F(RoutineForm, PopAfClearsTheLowNibble)
{
    call("t_pop_af");
    EXPECT_EQ(ctx->a, 0x12);
    EXPECT_EQ(ctx->f, 0xF0);
    EXPECT_EQ(ctx->f_z + ctx->f_n + ctx->f_h + ctx->f_c, 4);
    EXPECT_EQ(ctx->d, 0x12);
    EXPECT_EQ(ctx->e, 0xF0) << "PUSH AF pushes F with its low nibble clear";
}

// A body entered with a pc that is none of its instruction starts runs its first instruction;
// through the dispatcher such a pc is a counted fallback to the interpreter.
TEST_F(RoutineForm, PcThatIsNotAnInstructionStart)
{
    u16 t = rig_symbol("t_loops");
    ASSERT_EQ(t, 0x0150) << "t_loops opens body_0150";
    ctx->single_step = 1;
    ctx->pc = (u16)(t + 1); // the operand of LD D,0
    ctx->d = 0x55;
    body_0150(ctx);
    EXPECT_EQ(ctx->d, 0);
    EXPECT_EQ(ctx->pc, (u16)(t + 2));
    ctx->pc = (u16)(t + 1);
    enter_once();
    EXPECT_EQ(ctx->total_fallbacks, 1u);
    EXPECT_EQ(ctx->last_fallback_addr, (u16)(t + 1));
    ctx->single_step = 0;
}

} // namespace
