// The whole game along the input script on two machines: one as it runs (instructions charged
// in batches, timed returns at once, the LCD caught up when it can raise a request), one with
// every instruction's tick charged on its own and the LCD caught up at every multiple of 256
// cycles. The two are compared after every frame (the whole state, the sound samples so far, the
// frame the LCD completed); the frames run in slices of a few thousand cycles, and now and then
// the first machine saves its state in the middle of a frame and loads it back. The road takes
// the game through its colour start-up's switch to double speed, every screen, a soft reset and
// a level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "diagnostics/state_hash.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "runtime/gb_timing.h"
#include "tests/game/whole/whole_run.h"
#include "tests/game/whole/whole_script.h"

namespace {

#ifdef TAMBRO_WHOLE_COSIM_FRAMES
const uint32_t kFrames = TAMBRO_WHOLE_COSIM_FRAMES / 2;
#else
const uint32_t kFrames = kWholeScriptFrames;
#endif

struct Sound {
    GBContext* ctx = nullptr;
    u64 samples = 0;
    u64 hash = GB_COSIM_FNV_SEED;
};
Sound s_sound[2];

void on_sample(GBContext* ctx, i16 left, i16 right)
{
    for (Sound& s : s_sound) {
        if (s.ctx == ctx) {
            s.samples++;
            s.hash = (s.hash ^ ((u32)(u16)left << 16 | (u16)right)) * GB_COSIM_FNV_PRIME;
        }
    }
}

// One frame of the road in slices of `cap` cycles; `reload` saves the state after the second
// slice and loads it back.
void run_frame(WholeRun* run, u32 cap, bool tick_by_tick, bool reload)
{
    GBContext* ctx = run->ctx;
    gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = tick_by_tick;
    run->script.frame = run->frames;
    gb_diff_apply_input_state(&run->script, ctx, run->joypad);
    gb_reset_frame(ctx);
    ctx->stopped = 0;
    for (int slice = 0; slice < 256; slice++) {
        gb_run_cycles(ctx, cap);
        if (reload && slice == 1) {
            u8* blob = nullptr;
            size_t size = 0;
            ASSERT_TRUE(gb_snapshot_serialize(ctx, &blob, &size));
            EXPECT_TRUE(gb_snapshot_deserialize(ctx, blob, size));
            free(blob);
        }
        if (ctx->frame_done || !(ctx->ppu->lcdc & 0x80))
            break;
    }
    gbrt_tick_step_by_step = gbrt_lcd_catch_up_on_grid = false;
    if (ctx->frame_done)
        run->frames++;
}

TEST(WholeBatches, TheGameRunsAsWithOneTickPerInstructionAlongTheScript)
{
    whole_strict_mode();
    WholeRun batched, stepwise;
    whole_run_begin(&batched, kWholeScript);
    whole_run_begin(&stepwise, kWholeScript);
    s_sound[0] = Sound{batched.ctx};
    s_sound[1] = Sound{stepwise.ctx};
    batched.ctx->callbacks.audio_sample = on_sample;
    stepwise.ctx->callbacks.audio_sample = on_sample;
    const u32 caps[] = {7919, 4096, 70224, 1000};
    std::string first_difference;
    u32 frame = 0;
    for (u32 n = 0; batched.frames < kFrames && n < 2 * kFrames + 16 && first_difference.empty(); n++) {
        const u32 cap = caps[n % std::size(caps)];
        const bool reload = n % 37 == 5;
        run_frame(&batched, cap, false, reload);
        run_frame(&stepwise, cap, true, false);
        frame = batched.frames;
        GBCosimHashes ha, hb;
        u64 hash_b = 0;
        u64 hash_a = gb_cosim_state_hash_pair(batched.ctx, stepwise.ctx, &ha, &hb, &hash_b);
        if (hash_a != hash_b) {
            for (int i = 0; i < GB_COSIM_SUBHASHES; i++)
                if (ha.h[i] != hb.h[i])
                    first_difference = std::string("state hash: ") + gb_cosim_subhash_name(i);
        } else if (s_sound[0].samples != s_sound[1].samples || s_sound[0].hash != s_sound[1].hash) {
            first_difference = "sound samples";
        } else if (batched.ctx->cycles != stepwise.ctx->cycles || batched.frames != stepwise.frames) {
            first_difference = "cycles or frames";
        } else if (batched.ctx->frame_done &&
                   memcmp(batched.ctx->ppu->rgb_framebuffer, stepwise.ctx->ppu->rgb_framebuffer,
                          sizeof batched.ctx->ppu->rgb_framebuffer) != 0) {
            first_difference = "the frame";
        }
    }
    EXPECT_EQ(first_difference, "") << "after frame " << frame;
    EXPECT_GE(batched.frames, kFrames);
    EXPECT_EQ(batched.ctx->cgb_double_speed, 1) << "the road ran in double speed";
    EXPECT_GT(s_sound[0].samples, 700u * kFrames);
    EXPECT_EQ(batched.ctx->total_fallbacks, 0u);
    printf("the whole game, batched and one tick per instruction: %u frames alike, %llu sound samples\n",
           batched.frames, (unsigned long long)s_sound[0].samples);
    s_sound[0] = s_sound[1] = Sound{};
    whole_run_end(&batched);
    whole_run_end(&stepwise);
}

} // namespace
