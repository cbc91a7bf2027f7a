// The whole benchmark image, frame by frame through the run loop, translated and in the
// interpreter: the two machines agree after every frame, and the translated one never falls
// back.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig.h"

namespace {

// One frame as the game program's frame loop runs it.
void run_frame(GBContext* ctx)
{
    gb_reset_frame(ctx);
    ctx->stopped = 0;
    for (int slice = 0; slice < 4; slice++) {
        gb_run_cycles(ctx, 0xFFFFFFFFu);
        if (ctx->frame_done || !(ctx->ppu && (ctx->ppu->lcdc & 0x80)))
            break;
    }
}

TEST(BenchImage, FramesAgreeWithTheInterpreter)
{
    RigCart rom = rig_cartridge();
    RigTwin tw = rig_twin(rom);
    for (GBContext* c : {tw.translated, tw.reference})
        c->pc = 0x0100;
    for (int frame = 0; frame < 150; frame++) {
        run_frame(tw.translated);
        run_frame(tw.reference);
        ASSERT_EQ(rig_compare(tw.translated, tw.reference), "") << "frame " << frame;
    }
    EXPECT_EQ(tw.translated->total_fallbacks, 0u);
    EXPECT_GT(tw.reference->total_fallbacks, 0u);
    EXPECT_GT(rig_peek(tw.translated, 0xFF80), 100) << "VBlank interrupts were taken";
    rig_twin_free(&tw);
}

} // namespace
