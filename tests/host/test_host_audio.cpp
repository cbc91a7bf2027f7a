// Audio output: the ring and the device callback (volume, mute, fade on underrun), the start
// threshold and watermark arithmetic, and output through SDL's disk audio driver.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/audio_out.h"
#include "host/platform_state.h"
#include "host_fixture.h"

namespace {

// Feeds frames into the audio ring and checks what comes out, mostly without a real device.
// Samples go in through fill_ring or on_audio_sample, and most tests that read them back call the
// SDL callback on their own thread, so timing plays no part. The last test opens SDL's disk driver
// instead and polls the file it writes. Settings, positions and counters are globals shared with
// the code under test, so loops that change them reset them per case.
class Audio : public HostTest {
protected:
    // Nothing checks for a full ring, so GB_AUDIO_RING_FRAMES pairs or more would run past the
    // read position. An odd last value is left out.
    void fill_ring(const std::vector<i16>& pairs)
    {
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const u32 w = g_audio_write_pos.load();
            g_audio_ring[w][0] = pairs[i];
            g_audio_ring[w][1] = pairs[i + 1];
            g_audio_write_pos = (w + 1) % GB_AUDIO_RING_FRAMES;
        }
    }
    std::vector<i16> callback(u32 frames)
    {
        // The fill value makes a frame the callback left unwritten stand out. A frame is two i16
        // samples, hence the 4 bytes per frame below.
        std::vector<i16> out(frames * 2, 0x7777);
        sdl_audio_callback(nullptr, (Uint8*)out.data(), (int)(frames * 4));
        return out;
    }
};

TEST_F(Audio, VolumeAndMute)
{
    struct Case {
        int volume;
        bool muted;
        i16 in;
        i16 out;
    };
    // At 200 percent 20000 becomes 40000 and is clamped to 32767. At 50 percent -3 becomes -1,
    // rounded toward zero, where an arithmetic shift would give -2.
    const Case cases[] = {
        {100, false, 12345, 12345}, {200, false, 20000, 32767}, {200, false, -20000, -32768},
        {50, false, -3, -1},        {0, false, 1000, 0},        {100, true, 1000, 0},
    };
    for (const Case& c : cases) {
        reset_host_state();
        g_audio_volume_percent = c.volume;
        g_audio_muted = c.muted;
        fill_ring({c.in, c.in});
        const std::vector<i16> out = callback(1);
        EXPECT_EQ(out[0], c.out) << c.volume << " " << c.in;
        EXPECT_EQ(out[1], c.out);
        EXPECT_EQ(g_audio_read_pos.load(), 1u) << "the read position advances also when silent";
        EXPECT_EQ(g_audio_underruns.load(), 0u);
    }
}

TEST_F(Audio, ShortRingFadesTheLastFrame)
{
    std::vector<i16> pairs;
    for (int i = 0; i < 1000; i++) {
        pairs.push_back((i16)(i + 1));
        pairs.push_back((i16)-(i + 1));
    }
    fill_ring(pairs);
    const std::vector<i16> out = callback(2048);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[999 * 2], 1000);
    // The ring supplies 1000 of the 2048 frames, so the fade covers the other 1048. At j = 500 the
    // factor is 133, so the left sample is 133000 >> 8 = 519 and the right one -520, as the shift
    // rounds down.
    const u32 r = 1048;
    for (u32 j : {0u, 1u, 500u, 1047u}) {
        const int factor = (int)((r * 256 - j * 256) / r);
        EXPECT_EQ(out[(1000 + j) * 2], (i16)((1000 * factor) >> 8)) << j;
        EXPECT_EQ(out[(1000 + j) * 2 + 1], (i16)((-1000 * factor) >> 8)) << j;
    }
    // A short callback counts as one underrun, however many frames it lacked. The last real sample
    // is kept, so the next callback can fade from it.
    EXPECT_EQ(g_audio_underruns.load(), 1u);
    EXPECT_EQ(g_last_sample_l, 1000);

    // Empty on two successive callbacks: the first fades, the second is silent.
    const std::vector<i16> fade = callback(4);
    EXPECT_EQ(fade[0], 1000);
    EXPECT_EQ(fade[2], (i16)((1000 * 192) >> 8));
    EXPECT_EQ(g_last_sample_l, 0);
    const std::vector<i16> silence = callback(4);
    for (i16 s : silence)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(g_audio_underruns.load(), 3u);
    // A request of zero frames changes nothing.
    sdl_audio_callback(nullptr, nullptr, 0);
    EXPECT_EQ(g_audio_underruns.load(), 3u);
}

TEST_F(Audio, StartThresholdAndWatermark)
{
    struct Case {
        int latency, rate, buffer;
        u32 threshold;
    };
    // 81 ms at 44100 Hz is 3572.1 frames, rounded up to 3573. 10 ms gives 441 and is raised to the
    // buffer size, 186 ms is capped at 8192, a rate of 0 counts as 44100, and 240 frames without a
    // buffer size become 512.
    const Case cases[] = {
        {80, 44100, 2048, 3528}, {10, 44100, 2048, 2048}, {186, 44100, 2048, 8192},
        {80, 0, 2048, 3528},     {5, 48000, 0, 512},      {81, 44100, 512, 3573},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audio_start_threshold_for(c.latency, c.rate, c.buffer), c.threshold) << c.latency;
}

TEST_F(Audio, SamplesAreDroppedUnlessOutputRuns)
{
    g_audio_device = 1; // pretend a device is open; nothing here talks to it
    g_audio_start_threshold = 1000000;
    struct Case {
        const char* name;
        void (*set)();
        bool runs;
    };
    const Case cases[] = {
        {"normal speed", [] {}, true},
        {"fast-forward", [] { g_fast_forward_active = true; }, false},
        {"max speed", [] { g_max_speed_mode = true; }, false},
        {"speed 200", [] { g_speed_percent = 200; }, false},
        {"speed 0 counts as 100", [] { g_speed_percent = 0; }, true},
        {"benchmark", [] { g_benchmark_mode = true; }, false},
        {"suspended", [] { g_app_suspended = true; }, false},
        {"output disabled", [] { g_audio_output_enabled = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_host_state();
        g_audio_device = 1;
        // Set far out of reach, so that the queued frame does not start playback on the made-up
        // device.
        g_audio_start_threshold = 1000000;
        c.set();
        on_audio_sample(nullptr, 1, 2);
        EXPECT_EQ(audio_ring_fill(), c.runs ? 1u : 0u);
    }
    // A full ring keeps one frame free and drops the newest pair.
    reset_host_state();
    g_audio_device = 1;
    g_audio_start_threshold = 1000000;
    // The first frame lands in slot 0, so slot and value agree: the last one kept is
    // GB_AUDIO_RING_FRAMES - 2, and the 11 after it are dropped.
    for (int i = 0; i < GB_AUDIO_RING_FRAMES + 10; i++)
        on_audio_sample(nullptr, (i16)i, 0);
    EXPECT_EQ(audio_ring_fill(), (u32)GB_AUDIO_RING_FRAMES - 1);
    EXPECT_EQ(g_audio_ring[GB_AUDIO_RING_FRAMES - 2][0], (i16)(GB_AUDIO_RING_FRAMES - 2));
    g_audio_device = 0;
}

// Through SDL's disk driver: playback starts at the threshold and the samples reach the file.
TEST_F(Audio, DiskDriverPlaysTheRing)
{
    const std::string raw = path("audio.raw");
    // SDL picks its driver when the subsystem starts, so the environment has to be set before
    // that.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        GTEST_SKIP() << "no disk audio driver: " << SDL_GetError();
    testing::internal::CaptureStderr();
    const bool opened = open_audio_output_device(nullptr, false);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << SDL_GetError();
    EXPECT_NE(err.find("[SDL] Audio initialized: 44100 Hz, 2 channels, device 'System Default', buffer "), std::string::npos)
        << err;
    EXPECT_EQ(g_audio_low_watermark, g_audio_start_threshold / 2);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(g_audio_device), SDL_AUDIO_PAUSED);
    // Halving the volume turns the queued 2 * i into i, so the file shows both the order of the
    // frames and that the volume was applied.
    g_audio_volume_percent = 50;
    // Exactly the threshold: the last frame queued is the one that starts playback.
    const u32 frames = g_audio_start_threshold;
    for (u32 i = 0; i < frames; i++)
        on_audio_sample(nullptr, (i16)(2 * i), (i16)(-2 * (int)i));
    EXPECT_TRUE(g_audio_started);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(g_audio_device), SDL_AUDIO_PLAYING);
    // While paused the driver writes silence; the ring's frames follow it.
    auto start_of_ring = [](const std::string& data) -> long {
        const i16* s = (const i16*)data.data();
        for (size_t k = 1; k < data.size() / 4; k++)
            if (s[k * 2] == 1 && s[k * 2 + 1] == -1)
                return (long)k - 1;
        return -1;
    };
    const time_t deadline = time(nullptr) + 10;
    std::string data;
    long base = -1;
    // SDL's thread writes at its own pace, so poll until the whole run is in the file or about ten
    // seconds have passed.
    for (;;) {
        data = read_file(raw);
        base = start_of_ring(data);
        if ((base >= 0 && data.size() >= ((size_t)base + frames) * 4) || time(nullptr) > deadline)
            break;
        usleep(10000);
    }
    ASSERT_GE(base, 0);
    ASSERT_GE(data.size(), ((size_t)base + frames) * 4);
    const i16* samples = (const i16*)data.data() + base * 2;
    for (u32 i = 0; i < frames; i += 97) {
        EXPECT_EQ(samples[i * 2], (i16)i) << i;
        EXPECT_EQ(samples[i * 2 + 1], (i16)-(int)i) << i;
    }
    // Fast-forward pauses the device again.
    g_fast_forward_active = true;
    reset_audio_output_buffer(true);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(g_audio_device), SDL_AUDIO_PAUSED);
    close_audio_output_device();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Later tests in this process must not inherit the disk driver.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

} // namespace
