// Catch-ups of the LCD controller over long stretches end exactly where the same stretch in
// small pieces ends, and the controller's answer to "how far is the next interrupt request"
// matches what stepping cycle by cycle finds.
#include <gtest/gtest.h>

#include "tests/runtime/devices/test_ppu_fixture.h"

namespace {

struct LineSetup {
    const char* name;
    u8 stat_enables; // STAT bits 3-6
    u8 lyc;
    bool restart;    // LCD switched off and on first (short first line)
};

const LineSetup SETUPS[] = {
    {"no STAT source", 0x00, 0x00, false},
    {"no STAT source, short first line", 0x00, 0x00, true},
    {"LY=LYC in VBlank", 0x40, 150, false},
    {"LY=LYC on the last line", 0x40, 153, false},
    {"LY=LYC on line 0", 0x40, 0, true},
    {"VBlank source", 0x10, 0x00, false},
    {"HBlank source", 0x08, 0x20, false},
    {"OAM source", 0x20, 0x90, true},
    {"all sources", 0x78, 148, false},
};

void prepare(PpuMachine& m, const LineSetup& s)
{
    if (s.restart)
        m.restart_lcd(0x91);
    m.write(0xFF45, s.lyc);
    m.write(0xFF41, s.stat_enables);
    m.ctx->io[IO_IF] = 0;
}

TEST(PpuCatchUp, LongStretchesEndAsSmallSteps)
{
    const u32 stretches[] = {456 * 3 + 17, 456 * 12, GB_FRAME_CYCLES, GB_FRAME_CYCLES * 2 + 1234};
    for (const LineSetup& s : SETUPS) {
        for (u32 offset : {0u, 70000u, 65000u}) {
            for (u32 stretch : stretches) {
                PpuMachine big(KIND_CGB), small(KIND_CGB);
                prepare(big, s);
                prepare(small, s);
                big.run(offset);
                small.run(offset);
                big.run(stretch);
                for (u32 done = 0; done < stretch; done += 4)
                    small.run(stretch - done < 4 ? stretch - done : 4);
                std::string where = std::string(s.name) + " from " + std::to_string(offset) + " over " +
                                    std::to_string(stretch);
                EXPECT_EQ(memcmp(big.ppu, small.ppu, sizeof(GBPpu)), 0) << where;
                EXPECT_EQ(big.ctx->io[IO_IF], small.ctx->io[IO_IF]) << where;
                EXPECT_EQ(big.ctx->io[IO_LY], small.ctx->io[IO_LY]) << where;
                EXPECT_EQ(big.ctx->io[IO_STAT], small.ctx->io[IO_STAT]) << where;
                EXPECT_EQ(big.ctx->frame_done, small.ctx->frame_done) << where;
            }
        }
    }
}

// Cycle by cycle from the same state: the first cycle after which IF gained a bit or the frame
// completed.
u32 stepped_distance(PpuMachine& m, u32 limit)
{
    u8 if_before = m.ctx->io[IO_IF];
    for (u32 n = 1; n <= limit; n++) {
        m.run(1);
        if ((m.ctx->io[IO_IF] & ~if_before) || m.ctx->frame_done)
            return n;
    }
    return limit;
}

TEST(PpuCatchUp, DistanceToTheNextRequestMatchesStepping)
{
    for (const LineSetup& s : SETUPS) {
        for (u32 offset : {0u, 1u, 200u, 456u * 143 + 300, 456u * 150 + 10, 70000u}) {
            for (u32 limit : {100u, 5000u, 2 * GB_FRAME_CYCLES}) {
                PpuMachine m(KIND_CGB);
                prepare(m, s);
                m.run(offset);
                m.ctx->io[IO_IF] = 0;
                m.ctx->frame_done = 0;
                m.ppu->frame_ready = 0;
                u32 answer = ppu_cycles_to_interrupt(m.ppu, m.ctx, limit);
                u32 stepped = stepped_distance(m, limit);
                EXPECT_EQ(answer, stepped) << s.name << " from " << offset << " within " << limit;
            }
        }
    }
    // LCD off: nothing ever comes.
    PpuMachine m(KIND_CGB);
    m.write(0xFF40, 0x00);
    EXPECT_EQ(ppu_cycles_to_interrupt(m.ppu, m.ctx, 12345), 12345u);
}

} // namespace
