// Float re-render of the sound mix: the switch, the verifier's windows, calibration,
// proving and degrading, and the sound unit feeding it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/devices/psg_shadow.h"
#include "test_audio_fixture.h"

namespace {

constexpr int WINDOW = SHADOW_POINTS * SHADOW_POINT_SAMPLES; // 65536 samples

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(PsgShadowSwitch, EnvironmentValues)
{
    const std::pair<const char*, bool> table[] = {
        {nullptr, false}, {"", false}, {"0", false}, {"1", true},
        {"00", true},     {"yes", true}, {"false", true}, {" 0", true},
    };
    for (const auto& [value, on] : table)
        EXPECT_EQ(psg_shadow_value_enables(value), on) << (value ? value : "(unset)");
}

TEST(PsgShadowSwitch, OffPassesTheIntegerPairAndSaysNothing)
{
    psg_shadow_set_enabled(false);
    psg_shadow_reset();
    PsgShadowInput in = {{15, 15, 15, 15}, {1, 1, 1, 1, 1, 1, 1, 1}, 7, 7};
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3 * WINDOW; i++) {
        i16 l = 0, r = 0;
        const int il = (i * 37) % 60001 - 30000, ir = -il / 2;
        psg_shadow_process(&in, il, ir, &l, &r);
        ASSERT_EQ(l, il);
        ASSERT_EQ(r, ir);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(psg_shadow_in_use());
}

// ---------------------------------------------------------------------------------------
// The verifier on synthetic signals (samples in i16 units)

// A 441 Hz tone whose loudness swells slowly, or a square wave whose magnitude never changes.
float tone(int i, bool swell)
{
    if (!swell)
        return (i / 50) % 2 ? 8000.0f : -8000.0f;
    const double amplitude = 8000.0 * (1.0 + 0.6 * std::sin(2 * M_PI * i / 30000.0));
    return (float)(amplitude * std::sin(2 * M_PI * i / 100.0));
}

struct PsgShadowVerifierTest : ::testing::Test {
    ShadowVerifier v;
    void SetUp() override { shadow_verifier_init(&v); }

    // One window; returns the verdict of its last sample (the only one that can be non-zero).
    int window(float int_scale, float float_scale, bool swell = true, int start = 0)
    {
        int verdict = 0;
        for (int i = 0; i < WINDOW; i++) {
            const float s = tone(start + i, swell);
            const int result = shadow_verifier_judge(&v, (int)std::lround(s * int_scale),
                                                     (int)std::lround(s * int_scale),
                                                     s * float_scale, s * float_scale);
            if (i < WINDOW - 1) {
                EXPECT_EQ(result, 0);
            }
            verdict = result;
        }
        return verdict;
    }
};

TEST_F(PsgShadowVerifierTest, InitialState)
{
    EXPECT_EQ(v.gain, 1.0f);
    EXPECT_EQ(v.passes_required, 1u);
    EXPECT_EQ(v.proven, 0);
    EXPECT_EQ(v.point_count, 0u);
}

TEST_F(PsgShadowVerifierTest, SilenceIsNeverJudged)
{
    for (int w = 0; w < 3; w++)
        EXPECT_EQ(window(0.0f, 0.0f), 0);
    EXPECT_EQ(v.proven, 0);
    EXPECT_EQ(v.last_ratio, 0.0f);
}

TEST_F(PsgShadowVerifierTest, MatchingRenderIsProvenByOneGoodWindow)
{
    EXPECT_EQ(window(1.0f, 1.0f), 1);
    EXPECT_EQ(v.proven, 1);
    EXPECT_NEAR(v.last_ratio, 1.0f, 0.01f);
    EXPECT_GT(v.last_correlation, 0.99f);
}

TEST_F(PsgShadowVerifierTest, SteadyToneCountsAsPerfectlyCorrelated)
{
    window(1.0f, 1.0f, false); // the first window holds the envelope's attack
    EXPECT_EQ(window(1.0f, 1.0f, false, WINDOW), 1);
    EXPECT_EQ(v.last_correlation, 1.0f);
}

TEST_F(PsgShadowVerifierTest, WrongLevelIsABadWindowAndDoesNotProve)
{
    EXPECT_EQ(window(1.0f, 0.1f), 2); // ratio 0.1: outside calibration and judgement
    EXPECT_EQ(v.proven, 0);
    EXPECT_EQ(v.pass_streak, 0u);
    EXPECT_NEAR(v.last_ratio, 0.1f, 0.01f);
}

TEST_F(PsgShadowVerifierTest, UncorrelatedEnvelopeIsACorrelationOnlyFailure)
{
    // Same loudness on average, but the float render swells against the integer mix.
    int verdict = 0;
    for (int i = 0; i < WINDOW; i++) {
        const float a = tone(i, true);
        const float b = tone(i + 15000, true);
        verdict = shadow_verifier_judge(&v, (int)a, (int)a, b, b);
    }
    EXPECT_EQ(verdict, 2);
    EXPECT_LT(v.last_correlation, 0.5f);
    EXPECT_EQ(v.correlation_only_failure, 1);
}

TEST_F(PsgShadowVerifierTest, ConsistentLevelOffsetIsCalibratedAfterThreeWindows)
{
    // The float render is 1.3 times louder: three windows calibrate the gain, then it proves.
    EXPECT_EQ(window(1.0f, 1.3f), 0);
    EXPECT_EQ(window(1.0f, 1.3f), 0);
    EXPECT_EQ(v.calibrated, 0);
    EXPECT_EQ(window(1.0f, 1.3f), 0);
    EXPECT_EQ(v.calibrated, 1);
    EXPECT_NEAR(v.gain, 1.0f / 1.3f, 0.01f);
    EXPECT_EQ(window(1.0f, 1.3f), 1);
    EXPECT_EQ(v.proven, 1);
}

TEST_F(PsgShadowVerifierTest, CalibrationIsTriedForSixWindowsAtMost)
{
    // A level that qualifies (2.0) but never settles within 10 %: alternating 2.0 and 3.0.
    for (int w = 0; w < 6; w++)
        EXPECT_EQ(window(1.0f, (w & 1) ? 3.0f : 2.0f), 0) << w;
    EXPECT_EQ(v.calibrated, 0);
    EXPECT_EQ(window(1.0f, 2.0f), 2); // judged now, and the level is too far off
}

TEST_F(PsgShadowVerifierTest, ThreeBadWindowsDegradeAndDoubleThePassesRequired)
{
    ASSERT_EQ(window(1.0f, 1.0f), 1);
    EXPECT_EQ(window(1.0f, 0.1f), 2);
    EXPECT_EQ(window(1.0f, 1.0f), 1); // a good window takes one failure back
    EXPECT_EQ(v.fail_streak, 0u);
    EXPECT_EQ(window(1.0f, 0.1f), 2);
    EXPECT_EQ(window(1.0f, 0.1f), 2);
    EXPECT_EQ(v.proven, 1);
    EXPECT_EQ(window(1.0f, 0.1f), 2);
    EXPECT_EQ(v.proven, 0);
    EXPECT_EQ(v.degradations, 1u);
    EXPECT_EQ(v.passes_required, 2u);
    EXPECT_NE(std::string(v.message).find("level ratio 0.10 (driver variant or unsupported feature)"),
              std::string::npos)
        << v.message;
    EXPECT_EQ(window(1.0f, 1.0f), 1);
    EXPECT_EQ(v.proven, 0);
    EXPECT_EQ(window(1.0f, 1.0f), 1);
    EXPECT_EQ(v.proven, 1);
}

TEST_F(PsgShadowVerifierTest, PassesRequiredStopAtSixteen)
{
    for (int round = 0; round < 6; round++) {
        while (!v.proven)
            window(1.0f, 1.0f);
        for (int bad = 0; bad < 3; bad++)
            window(1.0f, 0.1f);
    }
    EXPECT_EQ(v.passes_required, 16u);
    EXPECT_EQ(v.degradations, 6u);
}

// ---------------------------------------------------------------------------------------
// The process stage: switching between the integer mix and the float render

struct PsgShadowProcessTest : ::testing::Test {
    float in_l = 0, out_l = 0;
    void SetUp() override
    {
        psg_shadow_set_enabled(true);
        psg_shadow_reset();
    }
    void TearDown() override { psg_shadow_set_enabled(false); }

    // Channel 1 as a 441 Hz square wave at full volume on both sides; the integer pair given
    // to the stage is the float render's own value times int_scale.
    void window(float int_scale, std::vector<std::pair<int, int>>* trace = nullptr)
    {
        for (int i = 0; i < WINDOW; i++) {
            PsgShadowInput in = {{(i / 50) % 2 ? 15.0f : 0.0f, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}, 7, 7};
            const float mix = in.channel[0] * 8 * 64;
            const float rendered = mix - in_l + out_l * 0.99609375f;
            in_l = mix;
            out_l = rendered;
            const int integer = (int)std::lround(rendered * int_scale);
            i16 l = 0, r = 0;
            psg_shadow_process(&in, integer, integer, &l, &r);
            if (trace)
                trace->emplace_back(l, integer);
            ASSERT_EQ(l, r);
        }
    }
};

TEST_F(PsgShadowProcessTest, ProvenOnceThenDegradedThenProvenAgain)
{
    std::vector<std::pair<int, int>> first;
    testing::internal::CaptureStderr();
    window(1.0f, &first);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[PSG-SHADOW] proven; substituting float PSG render (gain 1.000)\n"), 1) << err;
    EXPECT_TRUE(psg_shadow_in_use());
    // The integer pair is heard until the last sample of the window proves the float render.
    for (size_t i = 0; i + 1 < first.size(); i++)
        ASSERT_EQ(first[i].first, first[i].second) << i;

    testing::internal::CaptureStderr();
    window(0.1f);
    window(0.1f);
    EXPECT_TRUE(psg_shadow_in_use());
    std::vector<std::pair<int, int>> third;
    window(0.1f, &third);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[PSG-SHADOW][DEGRADED] reverting to canon APU mix: shadow/canon correlation "), 1)
        << err;
    EXPECT_EQ(count_of(err, "level ratio 10.00 (driver variant or unsupported feature)\n"), 1) << err;
    EXPECT_FALSE(psg_shadow_in_use());
    // While proven the float render is heard, not the (much quieter) integer pair.
    EXPECT_NE(third[1000].first, third[1000].second);
    EXPECT_EQ(third.back().first, third.back().second);

    testing::internal::CaptureStderr();
    window(1.0f);
    EXPECT_FALSE(psg_shadow_in_use()); // two good windows are needed now
    window(1.0f);
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(psg_shadow_in_use());
    EXPECT_EQ(count_of(err, "[PSG-SHADOW] proven;"), 1) << err;
}

// ---------------------------------------------------------------------------------------
// The sound unit feeding the stage

struct PsgShadowUnitTest : AudioUnitFixture {
    void TearDown() override
    {
        psg_shadow_set_enabled(false);
        AudioUnitFixture::TearDown();
    }
    // Channel 2 as a square wave at full volume, both sides.
    void play_tone()
    {
        w(0xFF24, 0x77);
        w(0xFF25, 0x22);
        w(0xFF16, 0x80);
        w(0xFF17, 0xF0);
        w(0xFF18, 0x00);
        w(0xFF19, 0x87);
    }
    std::vector<std::pair<i16, i16>> run_samples(bool shadow, size_t count)
    {
        psg_shadow_set_enabled(shadow);
        gb_audio_reset(apu());
        samples.clear();
        play_tone();
        while (samples.size() < count)
            run(4096, 8);
        samples.resize(count);
        return samples;
    }
};

TEST_F(PsgShadowUnitTest, SteadyToneSwitchesToTheFloatRenderOnce)
{
    const size_t count = 3 * WINDOW;
    const auto integer = run_samples(false, count);
    testing::internal::CaptureStderr();
    const auto shadowed = run_samples(true, count);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[PSG-SHADOW] proven; substituting float PSG render (gain 1.000)\n"), 1) << err;
    EXPECT_TRUE(psg_shadow_in_use());
    for (size_t i = 0; i < WINDOW - 1; i++)
        ASSERT_EQ(shadowed[i], integer[i]) << i;
    // Afterwards the float render: the same sound, apart from the integer filter's rounding.
    int largest = 0;
    for (size_t i = WINDOW; i < count; i++)
        largest = std::max(largest, std::abs(shadowed[i].first - integer[i].first));
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, 300);
}

TEST_F(PsgShadowUnitTest, SilenceNeverSwitches)
{
    psg_shadow_set_enabled(true);
    testing::internal::CaptureStderr();
    run(4194304ull * 5, 16);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(psg_shadow_in_use());
    EXPECT_GT(samples.size(), (size_t)3 * WINDOW);
}

} // namespace
