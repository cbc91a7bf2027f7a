// The tick: double speed, the timer, the clock chip, serial completion, interrupt service,
// timed returns, STOP and the frame start.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_tick_inline.h"
#include "runtime/gb_timing.h"
#include "tests/runtime/machine_fixture.h"

namespace {

// Drives the machine's tick on contexts built for each test and checks registers and counters
// after an exact number of cycles. Most tests set registers directly, tick, and compare with fixed
// values. Two table-driven tests instead prepare a pair of equal machines, let one take a return
// or an interrupt service at once while the other ticks through it, and require the same state at
// the end. The step-by-step switch and the read and write hooks are globals, so those tests put
// them back before the next machine runs.
struct Machine {
    GBContext* ctx;
    explicit Machine(bool cgb = false)
    {
        TestCart cart;
        cart.cgb = cgb;
        ctx = make_machine(cart);
    }
    ~Machine() { gb_context_destroy(ctx); }
};

TEST(Tick, DoubleSpeedHalvesRealTimeCounters)
{
    Machine m(true);
    m.ctx->cgb_double_speed = 1;
    u32 cycles = m.ctx->cycles;
    u64 clock = m.ctx->rtc.last_time;
    u16 div = m.ctx->div_counter;
    // At double speed 4 CPU cycles last 2 cycles of real time, so the cycle count and the clock
    // chip move by 2 while the divider, which follows the CPU, moves by 4.
    gb_tick(m.ctx, 4);
    EXPECT_EQ(m.ctx->cycles - cycles, 2u);
    EXPECT_EQ(m.ctx->rtc.last_time - clock, 2u);
    // The cast back to 16 bits keeps the difference right should the divider wrap during the tick.
    EXPECT_EQ((u16)(m.ctx->div_counter - div), 4);
}

TEST(Tick, TimerCountsEveryEdgeAndReloadsInTheSameTick)
{
    Machine m;
    m.ctx->div_counter = 0;
    // 0x05 is the enable bit plus the rate with a period of 16, so 32 cycles from a divider of 0
    // give edges at 16 and 32.
    m.ctx->io[IO_TAC] = 0x05;
    m.ctx->io[IO_TIMA] = 0xFF;
    m.ctx->io[IO_TMA] = 0x80;
    m.ctx->io[IO_IF] = 0;
    gb_tick(m.ctx, 32);
    // Overflow at the first edge (reload pending 4), then the second edge increments the zero,
    // and the reload at the end of the tick wins.
    EXPECT_EQ(m.ctx->io[IO_TIMA], 0x80);
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x04, 0x04);
    EXPECT_EQ(m.ctx->tima_reload_pending, 0);
}

TEST(Tick, TimerReloadDelay)
{
    Machine m;
    // One cycle short of an edge: the 1-cycle tick takes the divider to 16 and TIMA from 0xFF to
    // 0.
    m.ctx->div_counter = 15;
    m.ctx->io[IO_TAC] = 0x05;
    m.ctx->io[IO_TIMA] = 0xFF;
    m.ctx->io[IO_TMA] = 0x33;
    m.ctx->io[IO_IF] = 0;
    gb_tick(m.ctx, 1); // the overflow's own tick already counts toward the 4-cycle delay
    EXPECT_EQ(m.ctx->io[IO_TIMA], 0x00);
    // The delay has 3 of its 4 cycles left. TIMA reads 0 and the request stays down until they
    // have passed, here as 2 and then 1.
    EXPECT_EQ(m.ctx->tima_reload_pending, 3);
    gb_tick(m.ctx, 2);
    EXPECT_EQ(m.ctx->io[IO_TIMA], 0x00);
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x04, 0);
    gb_tick(m.ctx, 1);
    EXPECT_EQ(m.ctx->io[IO_TIMA], 0x33);
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x04, 0x04);
}

TEST(Tick, ClockRollsOverDay511)
{
    Machine m;
    GBRtc* r = &m.ctx->rtc;
    // The day is nine bits, DL plus bit 0 of DH, so 0xFF and 0x01 make day 511, the highest.
    r->dl = 0xFF;
    r->dh = 0x01;
    r->h = 23;
    r->m = 59;
    r->s = 59;
    // last_time gathers cycles towards a full second. Starting 4 short, the 4-cycle tick completes
    // it and the carry runs through seconds, minutes, hours and days.
    r->last_time = GB_CPU_HZ - 4;
    gb_tick(m.ctx, 4);
    EXPECT_EQ(r->s, 0);
    EXPECT_EQ(r->m, 0);
    EXPECT_EQ(r->h, 0);
    EXPECT_EQ(r->dl, 0);
    // Day bit 8 falls back to 0 and bit 7, the day carry, is set.
    EXPECT_EQ(r->dh, 0x80);
    EXPECT_EQ(r->latched_s, 0) << "latched registers do not move";
    r->active = 0;
    r->last_time = GB_CPU_HZ - 4;
    gb_tick(m.ctx, 400);
    EXPECT_EQ(r->s, 0) << "a halted clock stands still";
}

u8 g_parked_byte = 0;
// Stands in for a link peer that has not answered yet: it keeps the byte sent and marks the
// transfer deferred, so the tick leaves it open.
void park_serial(GBContext* ctx, u8 byte)
{
    g_parked_byte = byte;
    ctx->serial_transfer.deferred = 1;
}

TEST(Tick, SerialCompletesWithOpenBusOrWaitsForThePeer)
{
    Machine m;
    m.ctx->io[IO_IF] = 0;
    gb_write8(m.ctx, 0xFF01, 0x5A);
    gb_write8(m.ctx, 0xFF02, 0x81);
    // A transfer takes 8 bits of 512 cycles, 4096 in all, so after 4092 it is still running and
    // the next 4 end it.
    gb_tick(m.ctx, 4092);
    EXPECT_EQ(m.ctx->serial_transfer.active, 1);
    gb_tick(m.ctx, 4);
    EXPECT_EQ(m.ctx->io[IO_SB], 0xFF);
    EXPECT_EQ(m.ctx->io[IO_SC] & 0x80, 0);
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x08, 0x08);

    GBPlatformCallbacks cb = {};
    cb.serial_byte_out = park_serial;
    gb_set_platform_callbacks(m.ctx, &cb);
    m.ctx->io[IO_IF] = 0;
    gb_write8(m.ctx, 0xFF01, 0x77);
    gb_write8(m.ctx, 0xFF02, 0x81);
    // Twice the normal length, to show that a deferred transfer does not end by itself, however
    // long it waits.
    gb_tick(m.ctx, 8192);
    EXPECT_EQ(g_parked_byte, 0x77);
    EXPECT_EQ(m.ctx->io[IO_SB], 0x77) << "a parked transfer keeps the sent byte";
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x08, 0);
    // The peer's answer does what the tick held back: it stores the received byte, raises the
    // serial request and ends the transfer.
    gb_serial_complete_transfer(m.ctx, 0x42);
    EXPECT_EQ(m.ctx->io[IO_SB], 0x42);
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x08, 0x08);
    EXPECT_EQ(m.ctx->serial_transfer.active, 0);
}

TEST(Interrupts, ServiceTakesHighestPriorityIn20Cycles)
{
    Machine m;
    m.ctx->ime = 1;
    // VBlank (bit 0) and the timer (bit 2) are both enabled and requested. VBlank wins, so the
    // vector is 0x40 and the timer's 0x04 stays in IF.
    m.ctx->io[GB_IE_INDEX] = 0x05;
    m.ctx->io[IO_IF] = 0x05;
    m.ctx->pc = 0x1234;
    m.ctx->sp = 0xC100;
    m.ctx->halted = 1;
    u32 before = m.ctx->cycles;
    gb_handle_interrupts(m.ctx);
    EXPECT_EQ(m.ctx->cycles - before, 20u);
    EXPECT_EQ(m.ctx->pc, 0x0040);
    EXPECT_EQ(m.ctx->io[IO_IF] & 0x1F, 0x04);
    EXPECT_EQ(m.ctx->ime, 0);
    EXPECT_EQ(m.ctx->halted, 0);
    EXPECT_EQ(m.ctx->stopped, 1);
    // The push moves SP from 0xC100 to 0xC0FE and leaves the interrupted PC there.
    EXPECT_EQ(gb_read16(m.ctx, 0xC0FE), 0x1234);

    // The timer request is still pending and enabled, so IME alone keeps this second call from
    // moving PC to 0x50.
    m.ctx->stopped = 0;
    m.ctx->ime = 0;
    gb_handle_interrupts(m.ctx);
    EXPECT_EQ(m.ctx->pc, 0x0040) << "nothing happens with IME off";
}

TEST(Interrupts, RetiEnablesAtOnceAndReturnsAreTimed)
{
    Machine m;
    m.ctx->sp = 0xC100;
    gb_push16(m.ctx, 0x4321);
    u32 before = m.ctx->cycles;
    gb_ret_timed(m.ctx, 0, true);
    EXPECT_EQ(m.ctx->cycles - before, 16u);
    EXPECT_EQ(m.ctx->pc, 0x4321);
    EXPECT_EQ(m.ctx->ime, 1);
    EXPECT_EQ(m.ctx->ime_pending, 0);
    gb_push16(m.ctx, 0x1111);
    before = m.ctx->cycles;
    // One extra M-cycle, as a taken conditional return needs, adds 4 cycles to the plain return's
    // 16.
    gb_ret_timed(m.ctx, 1, false);
    EXPECT_EQ(m.ctx->cycles - before, 20u);
}

// A colour machine with an MBC5 cartridge and its RAM, where the game keeps its stack.
GBContext* ram_cart_machine()
{
    TestCart cart;
    cart.cgb = true;
    cart.type = 0x1B;
    cart.ram_code = 0x03;
    return make_machine(cart);
}

// What a step taken at once and the same step ticked one by one must both leave.
void expect_ticked_alike(const GBContext* a, const GBContext* b)
{
    EXPECT_EQ(a->pc, b->pc);
    EXPECT_EQ(a->sp, b->sp);
    EXPECT_EQ(a->ime, b->ime);
    EXPECT_EQ(a->ime_pending, b->ime_pending);
    EXPECT_EQ(a->stopped, b->stopped);
    EXPECT_EQ(a->cycles, b->cycles);
    EXPECT_EQ(a->frame_cycles, b->frame_cycles);
    EXPECT_EQ(a->last_sync_cycles, b->last_sync_cycles);
    EXPECT_EQ(a->div_counter, b->div_counter);
    EXPECT_EQ(a->rtc.last_time, b->rtc.last_time);
    EXPECT_EQ(a->io[IO_IF], b->io[IO_IF]);
    // IE is compared because a stack at the top of memory reaches 0xFFFF, where a push or a
    // planted address overwrites it.
    EXPECT_EQ(a->io[GB_IE_INDEX], b->io[GB_IE_INDEX]);
    EXPECT_EQ(a->io[IO_TIMA], b->io[IO_TIMA]);
    EXPECT_EQ(a->dma.progress, b->dma.progress);
    EXPECT_EQ(a->ppu->mode_cycles, b->ppu->mode_cycles);
    EXPECT_EQ(a->apu->step_budget, b->apu->step_budget);
    EXPECT_EQ(a->apu->sample_acc, b->apu->sample_acc);
    EXPECT_EQ(a->apu->frame_step, b->apu->frame_step);
}

// A translated routine's return, handed the routine's slack, ends as the return charged tick by
// tick does, whether it takes its cycles at once or must look at the machine afresh: a stack
// outside the quiet memories, an OAM DMA on, a note of the bus, a RETI with an interrupt due,
// a return that reaches an LCD catch-up or a sound pair, double speed.
struct ReturnCase {
    const char* name;
    u16 sp;
    u8 extra_mcycles;
    bool reti;
    // Runs on both machines before the stack is planted; null means the machine stays as built.
    void (*setup)(GBContext* ctx);
    bool slack_known = true; // false: the routine hands over 0
    // Must be a multiple of 4, since the stepwise machine charges it in ticks of 4: 12 becomes
    // three ticks.
    u32 batch = 0;           // register-only cycles before the return, not yet charged
};

// Mixes the low byte of the cycle count into what is read, so a return address popped before the
// batch is charged, or at another cycle, gives a different PC.
u8 cycle_read_override(GBContext* c, u16, u8 value) { return (u8)(value ^ c->cycles); }

TEST(Interrupts, ReturnsWithinTheRoutinesSlackEndAsTickByTick)
{
    const ReturnCase cases[] = {
        {"work RAM stack", 0xC100, 0, false, nullptr},
        {"cartridge RAM stack", 0xA200, 0, false, [](GBContext* c) { gb_write8(c, 0x0000, 0x0A); }},
        {"HRAM stack", 0xFFF0, 0, false, nullptr},
        {"stack at the last HRAM byte", 0xFFFE, 0, false, nullptr},
        {"VRAM stack", 0x9000, 0, false, nullptr},
        {"conditional return", 0xC100, 1, false, nullptr},
        {"RETI, nothing due", 0xC100, 0, true, [](GBContext* c) { c->io[GB_IE_INDEX] = 0x01; }},
        {"RETI, VBlank due", 0xC100, 0, true,
         [](GBContext* c) {
             c->io[GB_IE_INDEX] = 0x01;
             c->io[IO_IF] |= 0x01;
         }},
        {"OAM DMA on", 0xFFF0, 0, false,
         [](GBContext* c) {
             // Starts an OAM DMA from 0xC000; the 8 cycles after it bring the copy under way
             // before the return.
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
             c->tick_look_again = 0; // the routine's look at the machine after the DMA's start
         }},
        {"bus noted a change", 0xC100, 0, false, [](GBContext* c) { c->tick_look_again = 1; }},
        {"return reaches an LCD catch-up", 0xC100, 0, false,
         [](GBContext* c) { gb_tick(c, (256 - 8 - (c->cycles & 0xFF)) & 0xFF); }},
        {"return reaches a sound pair", 0xC100, 0, false,
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             // Stops with at most 12 cycles of budget left, so the return's 16 run past it.
             while (c->apu->step_budget > 12)
                 gb_tick(c, 4);
         }},
        {"double speed", 0xC100, 1, false, [](GBContext* c) { c->cgb_double_speed = 1; }},
        {"slack unknown", 0xC100, 0, false, nullptr, false},
        {"a batch before the return", 0xC100, 0, false, nullptr, true, 12},
        {"a batch before a return from cartridge RAM, double speed", 0xA200, 1, false,
         [](GBContext* c) {
             // Enables the cartridge RAM, without which the return address planted at 0xA200 would
             // not be stored.
             gb_write8(c, 0x0000, 0x0A);
             c->cgb_double_speed = 1;
         },
         true, 8},
        {"a batch before a RETI, VBlank due", 0xC100, 0, true,
         [](GBContext* c) {
             c->io[GB_IE_INDEX] = 0x01;
             c->io[IO_IF] |= 0x01;
         },
         true, 12},
        {"a batch before a return from VRAM", 0x9000, 0, false, nullptr, true, 12},
        {"a batch and a read override that sees the cycle count", 0xC100, 0, false,
         [](GBContext*) { gb_custom_read_override = cycle_read_override; }, true, 12},
        {"a batch, OAM DMA on", 0xFFF0, 0, false,
         [](GBContext* c) {
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
             c->tick_look_again = 0;
         },
         true, 12},
        {"a batch that reaches an LCD catch-up with the return", 0xC100, 0, false,
         [](GBContext* c) { gb_tick(c, (256 - 20 - (c->cycles & 0xFF)) & 0xFF); }, true, 12},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* machines[2] = {ram_cart_machine(), ram_cart_machine()};
        for (int i = 0; i < 2; i++) {
            GBContext* ctx = machines[i];
            if (c.setup)
                c.setup(ctx);
            ctx->sp = c.sp;
            // Plants 0x4321, low byte first. With SP at 0xFFFE the high byte lands on IE.
            gb_write8(ctx, c.sp, 0x21);
            gb_write8(ctx, (u16)(c.sp + 1), 0x43);
            if (i == 0) {
                // Asked for after the setup and the stack writes, because the slack must describe
                // the machine as the return finds it.
                const u32 slack = c.slack_known ? gb_tick_slack(ctx) : 0;
                gb_ret_timed_within(ctx, c.batch, c.extra_mcycles, c.reti, slack);
            } else {
                // The switch is global, so it covers this return alone and is cleared before the
                // next case's first machine runs.
                gbrt_tick_step_by_step = true;
                // Charges the batch ahead of the return, in the order the routine would have run
                // it; the other machine gets it as an argument instead.
                for (u32 k = 0; k < c.batch; k += 4)
                    gb_tick(ctx, 4);
                gb_ret_timed(ctx, c.extra_mcycles, c.reti);
                gbrt_tick_step_by_step = false;
            }
        }
        // Cleared after both machines are done, so that no later case reads through the override.
        gb_custom_read_override = nullptr;
        expect_ticked_alike(machines[0], machines[1]);
        for (GBContext* ctx : machines)
            gb_context_destroy(ctx);
    }
}

// An interrupt's service ends as its ticks one by one end it, whether it takes its cycles at once
// or not: the stack in each memory and across their edges, a tap that sees the push, an OAM DMA
// or the timer on, a service that reaches an LCD catch-up, a sound pair or a frame-sequencer
// step, double speed.
struct ServiceCase {
    const char* name;
    u16 sp;
    void (*setup)(GBContext* ctx);
};

u32 g_tapped_at = 0;
// Notes the cycle count of the latest write, so after a service it holds the moment of the push's
// last byte.
void cycle_write_tap(GBContext* c, u16, u8) { g_tapped_at = c->cycles; }

TEST(Interrupts, ServiceAtOnceEndsAsTickByTick)
{
    const auto enable_ram = [](GBContext* c) { gb_write8(c, 0x0000, 0x0A); };
    const ServiceCase cases[] = {
        {"cartridge RAM stack", 0xA200, enable_ram},
        {"cartridge RAM stack, RAM disabled", 0xA200, nullptr},
        {"stack from the end of cartridge RAM into work RAM", 0xC001, enable_ram},
        {"stack at the end of cartridge RAM", 0xC000, enable_ram},
        {"work RAM stack", 0xD100, nullptr},
        {"stack from the end of work RAM into its echo", 0xE001, nullptr},
        {"HRAM stack", 0xFFF0, nullptr},
        {"stack at the last HRAM byte and IE", 0x0000, nullptr},
        {"stack from the I/O registers into HRAM", 0xFF81, nullptr},
        {"VRAM stack", 0x9000, nullptr},
        {"a write tap that sees the cycle count", 0xC100,
         [](GBContext*) { gb_custom_write_tap = cycle_write_tap; }},
        {"OAM DMA on", 0xFFF0,
         [](GBContext* c) {
             gb_write8(c, 0xFF46, 0xC0);
             gb_tick(c, 8);
         }},
        {"timer on", 0xC100, [](GBContext* c) { gb_write8(c, 0xFF07, 0x05); }},
        {"service reaches an LCD catch-up", 0xC100, [](GBContext* c) { gb_tick(c, (256 - 20 - (c->cycles & 0xFF)) & 0xFF); }},
        {"service ends before an LCD catch-up", 0xC100, [](GBContext* c) { gb_tick(c, (256 - 24 - (c->cycles & 0xFF)) & 0xFF); }},
        {"service reaches a sound pair", 0xC100,
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             // At most 16 cycles of budget remain, fewer than the 20 the service takes.
             while (c->apu->step_budget > 16)
                 gb_tick(c, 4);
         }},
        {"service reaches a frame-sequencer step", 0xC100,
         [](GBContext* c) {
             gb_write8(c, 0xFF26, 0x80);
             // The step falls where the divider's low 13 bits wrap. Stopping at 0x1FF0 or just
             // above lets the service's 20 cycles cross it: 0x1FF0 + 20 is 0x2004.
             while ((c->div_counter & 0x1FFF) < 0x2000 - 16)
                 gb_tick(c, 4);
         }},
        {"double speed", 0xA200,
         [](GBContext* c) {
             gb_write8(c, 0x0000, 0x0A);
             c->cgb_double_speed = 1;
         }},
    };
    for (const ServiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* machines[2] = {ram_cart_machine(), ram_cart_machine()};
        u32 tapped_at[2] = {};
        for (int i = 0; i < 2; i++) {
            GBContext* ctx = machines[i];
            // Set before the setup, so the second machine's setup ticks go step by step too.
            gbrt_tick_step_by_step = i == 1;
            // Every source is enabled but the timer alone is requested, hence the vector 0x50
            // expected below.
            ctx->io[GB_IE_INDEX] = 0x1F;
            ctx->io[IO_IF] = 0x04;
            ctx->ime = 1;
            ctx->pc = 0x1234;
            if (c.setup)
                c.setup(ctx);
            ctx->sp = c.sp;
            // Cases without the tap keep 0 here, and then the difference below still agrees if the
            // cycle counts do.
            g_tapped_at = 0;
            gb_handle_interrupts(ctx);
            // Taken relative to the end of the service. The unsigned result wraps, but equally on
            // both machines: a push 8 cycles before the end gives 2^32 - 8.
            tapped_at[i] = g_tapped_at - ctx->cycles;
            gb_custom_write_tap = nullptr;
            gbrt_tick_step_by_step = false;
        }
        EXPECT_EQ(machines[0]->pc, 0x0050);
        expect_ticked_alike(machines[0], machines[1]);
        EXPECT_EQ(tapped_at[0], tapped_at[1]);
        // Compares the two machines with each other, not with 0x1234, since disabled RAM or I/O
        // registers need not hold what was pushed. The cast wraps SP 0x0000 to 0xFFFE.
        EXPECT_EQ(gb_read16(machines[0], (u16)(c.sp - 2)), gb_read16(machines[1], (u16)(c.sp - 2)));
        for (GBContext* ctx : machines)
            gb_context_destroy(ctx);
    }
}

TEST(Interrupts, EiTakesEffectAfterTheNextInstruction)
{
    Machine m;
    // Two counting ticks must pass before IME is set: the EI's own and the next instruction's.
    m.ctx->ime_pending = 2;
    gb_tick(m.ctx, 4); // the EI itself
    EXPECT_EQ(m.ctx->ime, 0);
    gb_tick_internal(m.ctx, 4, false); // part of an instruction: no count
    EXPECT_EQ(m.ctx->ime, 0);
    gb_tick(m.ctx, 4);
    EXPECT_EQ(m.ctx->ime, 1);
}

TEST(Stop, SpeedSwitchOnCgbStopModeOnDmg)
{
    Machine cgb(true);
    // Bit 0 arms the speed switch, which turns the STOP that follows into a switch and not a
    // sleep.
    gb_write8(cgb.ctx, 0xFF4D, 0x01);
    gb_stop(cgb.ctx);
    EXPECT_EQ(cgb.ctx->cgb_double_speed, 1);
    EXPECT_EQ(cgb.ctx->stop_mode_active, 0);
    EXPECT_EQ(cgb.ctx->stopped, 1);
    // Bit 7 reports double speed, bit 0 is clear again because the switch used up the request, and
    // the unused bits read 1.
    EXPECT_EQ(gb_read8(cgb.ctx, 0xFF4D), 0xFE);

    Machine dmg;
    u8 pads[2] = {0xFF, 0xFF};
    // The context looks at this array through the pointer, so changing pads below acts as a button
    // press.
    dmg.ctx->joypad = pads;
    dmg.ctx->io[GB_IE_INDEX] = 0;
    gb_stop(dmg.ctx);
    EXPECT_EQ(dmg.ctx->stop_mode_active, 1);
    // A 0 in bit 5 selects the button lines, and the 1 in bit 4 leaves the d-pad out. Lines are
    // active low, so 0xFF means nothing is held.
    gb_write8(dmg.ctx, 0xFF00, 0x10);
    EXPECT_FALSE(gb_stop_should_resume(dmg.ctx));
    pads[1] = 0xF7; // start pressed
    EXPECT_TRUE(gb_stop_should_resume(dmg.ctx));
}

TEST(Frame, ResetFrameCountsOnlyFramesThatRan)
{
    Machine m;
    m.ctx->frame_cycles = 0;
    m.ctx->frame_done = 0;
    u64 count = m.ctx->frame_count;
    // No cycle has run since the frame began, so this reset must not count a frame.
    gb_reset_frame(m.ctx);
    EXPECT_EQ(m.ctx->frame_count, count);
    gb_tick(m.ctx, 4);
    m.ctx->frame_fallbacks = 3;
    gb_reset_frame(m.ctx);
    // The 4 cycles are enough to make it a frame that ran; the reset counts it and clears the
    // per-frame counters.
    EXPECT_EQ(m.ctx->frame_count, count + 1);
    EXPECT_EQ(m.ctx->frame_cycles, 0u);
    EXPECT_EQ(m.ctx->frame_fallbacks, 0u);
}

} // namespace
