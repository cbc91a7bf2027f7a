// Round trips on public test ROMs that draw and play sound: save in mid-frame, run on, restore,
// run again; both runs must end in the same machine state and produce the same sound.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/devices/ppu.h"
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"
#include "runtime/gb_snapshot.h"
#include "snapshot_support.h"
#include "tests/support/rom_run.h"

namespace {

static std::vector<i16> s_samples;
static void keep_sample(GBContext*, i16 left, i16 right)
{
    s_samples.push_back(left);
    s_samples.push_back(right);
}

struct Outcome {
    Bytes body;
    std::vector<i16> samples;
    std::vector<u32> frame;
};

static Outcome run_on(GBContext* ctx, int frames)
{
    s_samples.clear();
    run_frames(ctx, frames);
    Outcome o;
    o.body = body_of(ctx);
    o.samples = s_samples;
    const u32* fb = gb_get_framebuffer(ctx);
    o.frame.assign(fb, fb + PPU_MAX_WIDTH * PPU_HEIGHT);
    return o;
}

struct RomCase {
    const char* rom;
    int warmup_frames;
    int frames;
};

class SnapshotOnRoms : public ::testing::TestWithParam<RomCase> {};

TEST_P(SnapshotOnRoms, RestoredRunRepeatsTheFirstRun)
{
    const RomCase& c = GetParam();
    std::string path = tambro_testrom_dir() + "/" + c.rom;
    std::string image;
    if (!tambro_read_file(path.c_str(), &image))
        GTEST_SKIP() << "test ROM not found: " << path;
    TambroRomRun run;
    ASSERT_TRUE(tambro_run_rom_image(image, -1, c.warmup_frames, &run));
    GBContext* ctx = run.ctx;
    gbrt_interp_fallback_logging = 0;
    ctx->callbacks.audio_sample = keep_sample;
    gb_run_cycles(ctx, 30001); // in the middle of a frame
    Bytes saved = serialize(ctx);
    ASSERT_FALSE(saved.empty());
    Outcome first = run_on(ctx, c.frames);
    ASSERT_TRUE(gb_snapshot_deserialize(ctx, saved.data(), saved.size()));
    Outcome second = run_on(ctx, c.frames);
    EXPECT_TRUE(first.body == second.body);
    EXPECT_TRUE(first.frame == second.frame);
    EXPECT_EQ(first.samples.size(), second.samples.size());
    EXPECT_TRUE(first.samples == second.samples);
    // The run did something worth comparing: samples came out and the picture is not blank.
    EXPECT_GT(first.samples.size(), 0u);
    bool varied = false;
    for (u32 px : first.frame)
        varied |= px != first.frame[0];
    EXPECT_TRUE(varied);
    tambro_rom_run_free(&run);
}

INSTANTIATE_TEST_SUITE_P(PublicRoms, SnapshotOnRoms,
                         ::testing::Values(RomCase{"acid2/cgb-acid2.gbc", 30, 60},
                                           RomCase{"blargg/cgb_sound/cgb_sound.gb", 90, 120}),
                         [](const ::testing::TestParamInfo<RomCase>& info) {
                             return info.index == 0 ? std::string("cgb_acid2") : std::string("cgb_sound");
                         });

} // namespace
