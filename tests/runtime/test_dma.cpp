// OAM DMA and HDMA copies.
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "runtime/gb_dma.h"
#include "runtime/gb_timing.h"
#include "tests/runtime/machine_fixture.h"

namespace {

struct Machine {
    GBContext* ctx;
    explicit Machine(bool cgb)
    {
        TestCart cart;
        cart.cgb = cgb;
        cart.type = 0x19;
        ctx = make_machine(cart);
    }
    ~Machine() { gb_context_destroy(ctx); }
};

TEST(OamDma, CopiesAPageOverTime)
{
    Machine m(false);
    for (int i = 0; i < 160; i++)
        m.ctx->wram[0x100 + i] = (u8)(i ^ 0xA5);
    gb_write8(m.ctx, 0xFF46, 0xC1);
    gb_tick(m.ctx, 8);
    EXPECT_EQ(m.ctx->dma.active, 1);
    gb_tick(m.ctx, 40);
    EXPECT_EQ(m.ctx->dma.progress, 10) << "one byte every 4 cycles";
    gb_tick(m.ctx, 600);
    EXPECT_EQ(m.ctx->dma.active, 0);
    for (int i = 0; i < 160; i++)
        ASSERT_EQ(m.ctx->oam[i], (u8)(i ^ 0xA5)) << i;
}

TEST(OamDma, HighPagesCopyOpenBus)
{
    Machine m(false);
    gb_write8(m.ctx, 0xFF46, 0xE0);
    gb_tick(m.ctx, 8 + 640);
    for (int i = 0; i < 160; i++)
        ASSERT_EQ(m.ctx->oam[i], 0xFF);
}

void set_hdma(GBContext* ctx, u16 src, u16 dst)
{
    gb_write8(ctx, 0xFF51, (u8)(src >> 8));
    gb_write8(ctx, 0xFF52, (u8)src);
    gb_write8(ctx, 0xFF53, (u8)(dst >> 8));
    gb_write8(ctx, 0xFF54, (u8)dst);
}

TEST(Hdma, GeneralPurposeCopiesAtOnce)
{
    Machine m(true);
    for (int i = 0; i < 64; i++)
        m.ctx->wram[i] = (u8)(i + 1);
    set_hdma(m.ctx, 0xC000, 0x8100);
    u32 before = m.ctx->cycles;
    gb_write8(m.ctx, 0xFF55, 0x03);
    EXPECT_EQ(m.ctx->cycles, before) << "no CPU cycles are charged";
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(m.ctx->vram[0x100 + i], (u8)(i + 1));
    EXPECT_EQ(gb_read8(m.ctx, 0xFF55), 0xFF);
}

TEST(Hdma, HBlankBlocksStatusAndCancel)
{
    Machine m(true);
    set_hdma(m.ctx, 0xC000, 0x8000);
    gb_write8(m.ctx, 0xFF55, 0x83);
    const u8 expect[] = {0x03, 0x02, 0x01, 0x00};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gb_read8(m.ctx, 0xFF55), expect[i]) << i;
        gbrt_hdma_hblank(m.ctx);
        EXPECT_EQ(m.ctx->stopped, 1);
        m.ctx->stopped = 0;
    }
    EXPECT_EQ(gb_read8(m.ctx, 0xFF55), 0xFF);

    set_hdma(m.ctx, 0xC000, 0x8000);
    gb_write8(m.ctx, 0xFF55, 0x83);
    gbrt_hdma_hblank(m.ctx);
    gbrt_hdma_hblank(m.ctx);
    gb_write8(m.ctx, 0xFF55, 0x00);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF55), 0x81) << "a cancelled transfer shows what is left";
}

TEST(Hdma, StopsAtTheEndOfVramAndWhileHalted)
{
    Machine m(true);
    set_hdma(m.ctx, 0xC000, 0x9FF0);
    gb_write8(m.ctx, 0xFF55, 0x83);
    m.ctx->halted = 1;
    gbrt_hdma_hblank(m.ctx);
    EXPECT_EQ(m.ctx->hdma.blocks_remaining, 4) << "no block while halted";
    m.ctx->halted = 0;
    gbrt_hdma_hblank(m.ctx);
    EXPECT_EQ(m.ctx->hdma.blocks_remaining, 0);
    EXPECT_EQ(m.ctx->hdma.hblank_mode, 0);
}

TEST(Hdma, IgnoredOutsideCgbMode)
{
    Machine m(false);
    gb_write8(m.ctx, 0xFF55, 0x03);
    EXPECT_EQ(m.ctx->hdma.blocks_remaining, 0);
}

} // namespace
