// OAM DMA and HDMA copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/gb_bus.h"
#include "runtime/gb_dma.h"
#include "runtime/gb_timing.h"
#include "tests/runtime/machine_fixture.h"

namespace {

// Checks the OAM DMA and HDMA copies by filling source memory in a fresh machine, starting a
// transfer, moving it on, and comparing destination memory, registers and transfer state with the
// expected values. OAM transfers advance with cycles, through gb_tick or directly through
// gb_oam_dma_step. HDMA copies either at the write to 0xFF55 or block by block when
// gbrt_hdma_hblank is called. Each Machine owns its context from constructor to destructor, so no
// state passes from one test to the next.
struct Machine {
    GBContext* ctx;
    explicit Machine(bool cgb, u8 ram_code = 0x00)
    {
        TestCart cart;
        cart.cgb = cgb;
        cart.type = 0x19;
        cart.ram_code = ram_code;
        ctx = make_machine(cart);
    }
    ~Machine() { gb_context_destroy(ctx); }
};

TEST(OamDma, CopiesAPageOverTime)
{
    Machine m(false);
    // Page 0xC1 is offset 0x100 in work RAM. The XOR gives each of the 160 bytes its own value, so
    // a byte copied to the wrong place shows.
    for (int i = 0; i < 160; i++)
        m.ctx->wram[0x100 + i] = (u8)(i ^ 0xA5);
    gb_write8(m.ctx, 0xFF46, 0xC1);
    // These 8 cycles cover the start delay, so the 40 that follow copy 40 / 4 = 10 bytes.
    gb_tick(m.ctx, 8);
    EXPECT_EQ(m.ctx->dma.active, 1);
    gb_tick(m.ctx, 40);
    EXPECT_EQ(m.ctx->dma.progress, 10) << "one byte every 4 cycles";
    // The 150 bytes still to copy take 150 * 4 = 600 cycles, which ends the transfer exactly here.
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

// A transfer charged in ticks of any size (a batch of instructions' cycles, a whole wait) goes on
// as one charged in its 4-cycle steps, each tick's start delay first and its last step taking
// what is left of it: after
// every tick the two machines hold the same transfer state and the same OAM, from every kind of
// source page (those copied as a run of bytes and those copied byte by byte, in and beyond their
// arrays), also when a tick of 2 or 10 cycles puts the steps off the 4-cycle grid.
struct DmaSourceCase {
    const char* name;
    u8 page;
    // Null when the page needs no bank switch; otherwise it runs after the memory is filled and
    // before the transfer starts.
    void (*setup)(GBContext* ctx);
    const u8* (*bytes)(const GBContext* ctx); // where the page's bytes lie; null: they read 0xFF
};

// Bytes that differ from page to page, so that a copy from the wrong bank or page shows.
u8 scrambled(u32 i, u32 salt) { return (u8)(((i + salt) * 0x9E3779B1u) >> 24); }

// Covers both VRAM banks, all cartridge RAM and all eight work RAM banks, with a different salt
// for each array so that equal offsets in two arrays do not follow the same sequence. ROM is left
// as the fixture made it.
void fill_sources(GBContext* ctx)
{
    for (u32 i = 0; i < 0x4000; i++)
        ctx->vram[i] = scrambled(i, 1);
    for (u64 i = 0; i < ctx->eram_size; i++)
        ctx->eram[i] = scrambled((u32)i, 2);
    for (u32 i = 0; i < 0x8000; i++)
        ctx->wram[i] = scrambled(i, 3);
}

TEST(OamDma, AnyTickSizesCopyAsFourCycleSteps)
{
    // Expected offsets are the bank's start plus the page's offset in its window. Page 0xDE with
    // work RAM bank 5 gives 5 * 0x1000 + (0xDE00 - 0xD000) = 0x5E00; page 0x47 with ROM bank 2
    // gives 2 * 0x4000 + 0x700. The VRAM case expects bank 0 although bank 1 is mapped.
    const DmaSourceCase sources[] = {
        {"ROM bank 0", 0x01, nullptr, [](const GBContext* c) -> const u8* { return c->rom + 0x100; }},
        {"ROM bank 2", 0x47, [](GBContext* c) { gb_write8(c, 0x2000, 0x02); },
         [](const GBContext* c) -> const u8* { return c->rom + 2 * 0x4000 + 0x700; }},
        {"ROM bank beyond the image", 0x47, [](GBContext* c) { gb_write8(c, 0x2000, 0x09); }, nullptr},
        {"VRAM bank 0 while bank 1 is mapped", 0x9F, [](GBContext* c) { gb_write8(c, 0xFF4F, 0x01); },
         [](const GBContext* c) -> const u8* { return c->vram + 0x1F00; }},
        {"cartridge RAM bank 3, disabled", 0xBF, [](GBContext* c) { gb_write8(c, 0x4000, 0x03); },
         [](const GBContext* c) -> const u8* { return c->eram + 3 * 0x2000 + 0x1F00; }},
        {"cartridge RAM bank beyond the RAM", 0xA0, [](GBContext* c) { gb_write8(c, 0x4000, 0x0F); }, nullptr},
        {"work RAM bank 0", 0xC1, nullptr, [](const GBContext* c) -> const u8* { return c->wram + 0x100; }},
        {"work RAM bank 5", 0xDE, [](GBContext* c) { gb_write8(c, 0xFF70, 0x05); },
         [](const GBContext* c) -> const u8* { return c->wram + 0x5E00; }},
        {"echo page", 0xE0, nullptr, nullptr},
    };
    // Each pattern repeats until the loop ends. 648 is the 8-cycle delay plus 160 * 4, so {648}
    // runs a whole transfer in one tick, while {10} crosses the end of the delay with 2 cycles
    // over.
    const std::vector<u32> patterns[] = {
        {4},
        {648},
        {8, 100, 6, 2, 530, 2},
        {10},
        {20, 4, 600, 24},
        {2, 12, 4, 640},
    };
    for (const DmaSourceCase& source : sources) {
        for (const std::vector<u32>& pattern : patterns) {
            SCOPED_TRACE(::testing::Message() << source.name << ", ticks from " << pattern[0]);
            // CGB mode is needed for the VRAM and work RAM bank registers, and the RAM code gives
            // the cartridge RAM banks that the table selects.
            Machine ticked(true, 0x03), stepped(true, 0x03);
            for (GBContext* ctx : {ticked.ctx, stepped.ctx}) {
                fill_sources(ctx);
                if (source.setup)
                    source.setup(ctx);
                gb_oam_dma_start(ctx, source.page);
            }
            // Running to 700 goes past the 648 cycles of a transfer, so ticks on a finished
            // transfer are compared too.
            for (u32 done = 0, i = 0; done < 700; i++) {
                const u32 n = pattern[i % pattern.size()];
                gb_oam_dma_step(ticked.ctx, n);
                // A reference to the live state: the delay is worked out from it before the steps,
                // and the assertions below read it after them.
                const GBOamDma& b = stepped.ctx->dma;
                // Splits the tick only when the delay ends inside it. With 8 cycles of delay left,
                // a tick of 10 becomes 8 and then 2; a tick of 8 or less needs no split.
                const u32 delay = b.pending && b.start_delay < n ? b.start_delay : 0;
                if (delay)
                    gb_oam_dma_step(stepped.ctx, delay);
                for (u32 left = n - delay; left;) {
                    // The last step takes the remainder, so 6 cycles are charged as 4 and then 2.
                    const u32 step = left < 4 ? left : 4;
                    gb_oam_dma_step(stepped.ctx, step);
                    left -= step;
                }
                done += n;
                const GBOamDma& a = ticked.ctx->dma;
                ASSERT_EQ(a.active, b.active) << "after " << done;
                ASSERT_EQ(a.pending, b.pending) << "after " << done;
                ASSERT_EQ(a.progress, b.progress) << "after " << done;
                ASSERT_EQ(a.cycles_remaining, b.cycles_remaining) << "after " << done;
                ASSERT_EQ(a.start_delay, b.start_delay) << "after " << done;
                ASSERT_EQ(0, memcmp(ticked.ctx->oam, stepped.ctx->oam, 160)) << "after " << done;
                const u8* bytes = source.bytes ? source.bytes(ticked.ctx) : nullptr;
                // Only the bytes copied so far are compared with the source. This also catches an
                // error that both machines share, which comparing them with each other would miss.
                for (u32 i = 0; i < a.progress; i++)
                    ASSERT_EQ(ticked.ctx->oam[i], bytes ? bytes[i] : 0xFF) << "byte " << i << " after " << done;
            }
            EXPECT_EQ(ticked.ctx->dma.active, 0);
        }
    }
}

// Loads the source and destination, high byte first, without starting anything; the later write to
// 0xFF55 does that.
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
    // Bit 7 clear asks for the immediate copy, and the low bits hold the block count less one:
    // 0x03 means 4 blocks of 16 bytes, the 64 bytes checked below.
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
    // Bit 7 set selects one block per HBlank. The status then reads as blocks left less one, so it
    // starts at 0x03 and becomes 0xFF once none are left.
    gb_write8(m.ctx, 0xFF55, 0x83);
    const u8 expect[] = {0x03, 0x02, 0x01, 0x00};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gb_read8(m.ctx, 0xFF55), expect[i]) << i;
        gbrt_hdma_hblank(m.ctx);
        EXPECT_EQ(m.ctx->stopped, 1);
        // Cleared by hand so that the next pass proves its own block set the flag again.
        m.ctx->stopped = 0;
    }
    EXPECT_EQ(gb_read8(m.ctx, 0xFF55), 0xFF);

    set_hdma(m.ctx, 0xC000, 0x8000);
    gb_write8(m.ctx, 0xFF55, 0x83);
    gbrt_hdma_hblank(m.ctx);
    gbrt_hdma_hblank(m.ctx);
    // With an HBlank transfer running, a write with bit 7 clear cancels it. Two of the four blocks
    // are left, so the status is 2 - 1 with bit 7 set, 0x81.
    gb_write8(m.ctx, 0xFF55, 0x00);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF55), 0x81) << "a cancelled transfer shows what is left";
}

TEST(Hdma, StopsAtTheEndOfVramAndWhileHalted)
{
    Machine m(true);
    // Only 16 bytes of VRAM remain from 0x9FF0, so the first block reaches the end and the other
    // three requested are dropped.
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
