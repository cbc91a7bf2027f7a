// The whole benchmark image, frame by frame through the run loop, translated and in the
// interpreter: the two machines agree after every frame, and the translated one never falls
// back.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig.h"
#include "tests/support/rom_run.h"

namespace {

TEST(BenchImage, FramesAgreeWithTheInterpreter)
{
    RigCart rom = rig_cartridge();
    RigTwin tw = rig_twin(rom);
    for (GBContext* c : {tw.translated, tw.reference})
        c->pc = 0x0100;
    for (int frame = 0; frame < 150; frame++) {
        tambro_run_frame(tw.translated);
        tambro_run_frame(tw.reference);
        ASSERT_EQ(rig_compare(tw.translated, tw.reference), "") << "frame " << frame;
    }
    EXPECT_EQ(tw.translated->total_fallbacks, 0u);
    EXPECT_GT(tw.reference->total_fallbacks, 0u);
    EXPECT_GT(rig_peek(tw.translated, 0xFF80), 100) << "VBlank interrupts were taken";
    rig_twin_free(&tw);
}

} // namespace
