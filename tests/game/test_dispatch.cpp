// The generated page switches: bank-0 pages by address, banked pages by address and bank, the
// HRAM page for the OAM-DMA routine only while HRAM holds its exact bytes, and the fallback
// (counted, then the interpreter) for everything else.
#include <gtest/gtest.h>

#include "game/support/game_image.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "tests/game/rig.h"

namespace {

const u8 kDmaBytes[10] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};

class Dispatch : public ::testing::Test {
protected:
    RigCart rom = rig_cartridge();
    GBContext* ctx = nullptr;
    void SetUp() override
    {
        ctx = rig_machine(rom);
        ctx->sp = 0xDFF0;
    }
    void TearDown() override { gb_context_destroy(ctx); }
    // One instruction through the dispatcher; true when it ran translated (no fallback).
    bool step_at(u16 pc)
    {
        ctx->pc = pc;
        ctx->fallback_seen = 0;
        ctx->halted = 0;
        ctx->stop_mode_active = 0;
        gb_debug_step(ctx, 0);
        return ctx->fallback_seen == 0;
    }
};

// Every instruction start of the assembled sources runs translated, in its own bank.
TEST_F(Dispatch, EveryInstructionStartRunsTranslated)
{
    u32 checked = 0;
    for (u32 i = 0; i < tambro_code_start_count; i++) {
        const TambroCodeStart& s = tambro_code_starts[i];
        if (s.addr >= 0xFF80 && s.bank != 0)
            continue; // other banks' copies of the HRAM routine: see below
        for (int b = 0; b < 10; b++)
            ctx->hram[0x20 + b] = kDmaBytes[b];
        if (s.addr >= 0x4000 && s.addr < 0x8000)
            rig_select_bank(ctx, (u8)s.bank);
        ctx->sp = 0xDFF0;
        ctx->ime = 0;
        ctx->io[GB_IE_INDEX] = 0;
        ctx->cgb_double_speed = 0;
        ctx->io[IO_KEY1] = 0;
        ctx->dma.active = ctx->dma.pending = 0;
        EXPECT_TRUE(step_at(s.addr)) << std::hex << s.bank << ":" << s.addr;
        checked++;
    }
    EXPECT_GT(checked, 700u);
}

TEST_F(Dispatch, BankedPagesChooseTheMappedBank)
{
    struct Case {
        u8 bank;
        bool translated;
        u8 a;
    } cases[] = {{1, true, 0x11}, {2, true, 0x22}, {3, false, 0}};
    for (const Case& c : cases) {
        rig_select_bank(ctx, c.bank);
        ctx->a = 0;
        ctx->total_fallbacks = 0;
        if (c.translated) {
            // A far call through the game's bank shadow.
            ctx->a = c.bank;
            RigResult r = rig_call(ctx, rig_symbol("t_far_call"));
            EXPECT_TRUE(r.returned) << r.failure;
            EXPECT_EQ(ctx->a, c.a);
            EXPECT_EQ(ctx->total_fallbacks, 0u);
        } else {
            EXPECT_FALSE(step_at(0x4000));
            EXPECT_EQ(ctx->last_fallback_bank, c.bank);
            EXPECT_EQ(ctx->last_fallback_addr, 0x4000);
        }
    }
    // Bank 2 has a second routine on the same page.
    rig_select_bank(ctx, 2);
    ctx->total_fallbacks = 0;
    ctx->a = 5;
    RigResult r = rig_call(ctx, rig_symbol("bank_probe_2b"));
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(ctx->a, 6);
    EXPECT_EQ(ctx->total_fallbacks, 0u);
}

TEST_F(Dispatch, HramRoutineOnlyWithItsExactBytes)
{
    struct Case {
        u16 pc;
        int changed_byte; // -1: the exact ten bytes
        bool translated;
    } cases[] = {
        {0xFFA0, -1, true}, {0xFFA2, -1, true}, {0xFFA4, -1, true}, {0xFFA6, -1, true}, {0xFFA7, -1, true},
        {0xFFA9, -1, true}, {0xFFA1, -1, false}, {0xFFA0, 0, false}, {0xFFA0, 5, false}, {0xFFA6, 9, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 10; i++)
            ctx->hram[0x20 + i] = kDmaBytes[i];
        if (c.changed_byte >= 0)
            ctx->hram[0x20 + c.changed_byte] ^= 0x01;
        ctx->a = 0x10; // DEC A at 0xFFA6 must not reach zero at once
        gb_push16(ctx, 0xC000);
        EXPECT_EQ(step_at(c.pc), c.translated) << std::hex << c.pc << " byte " << c.changed_byte;
        ctx->dma.active = ctx->dma.pending = 0;
        ctx->sp = 0xDFF0;
    }
}

TEST_F(Dispatch, HramPageByBankAndOtherPagesFallBack)
{
    // The HRAM page switch itself: by address, then by the bank whose copy it is.
    for (int i = 0; i < 10; i++)
        ctx->hram[0x20 + i] = kDmaBytes[i];
    struct Case {
        u16 bank;
        bool translated;
    } cases[] = {{0, true}, {5, true}, {7, false}};
    for (const Case& c : cases) {
        ctx->total_fallbacks = 0;
        ctx->single_step = 1;
        ctx->pc = 0xFFA0;
        TAMBRO_dispatch_ff(ctx, 0xFFA0, c.bank);
        ctx->single_step = 0;
        EXPECT_EQ(ctx->total_fallbacks, c.translated ? 0u : 1u) << c.bank;
        EXPECT_EQ(ctx->pc, c.translated ? 0xFFA2 : 0xFFA2) << "LD A,n either way";
        ctx->dma.active = ctx->dma.pending = 0;
    }
    // Work RAM and the I/O page always run in the interpreter, counted.
    ctx->wram[0] = 0x00;
    EXPECT_FALSE(step_at(0xC000));
    EXPECT_EQ(ctx->last_fallback_addr, 0xC000);
    EXPECT_FALSE(step_at(0xFF10));
    EXPECT_EQ(ctx->last_fallback_addr, 0xFF10);
}

// The instruction after a HALT with the HALT bug runs in the interpreter whatever its page,
// without counting a fallback.
TEST_F(Dispatch, HaltBugStepGoesToTheInterpreterUncounted)
{
    u16 t = rig_symbol("t_loops");
    ctx->halt_bug = 1;
    ctx->pc = t;
    ctx->single_step = 1;
    u64 entries = ctx->interp_entries;
    gb_page_dispatch[t >> 8](ctx, t, 0);
    ctx->single_step = 0;
    EXPECT_EQ(ctx->halt_bug, 0);
    EXPECT_EQ(ctx->pc, t + 1) << "the fetch did not advance pc, the operand byte did";
    EXPECT_EQ(ctx->interp_entries, entries + 1);
    EXPECT_EQ(ctx->total_fallbacks, 0u);
}

} // namespace
