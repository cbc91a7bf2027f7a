// Float re-render of the sound mix and the envelope verifier that decides when it is heard.
#include "runtime/devices/psg_shadow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_env.h"

// Renders each sample pair a second time in floating point and decides whether that version or the
// integer mix is emitted. The four channel outputs are summed, scaled by the master volume and
// passed through a DC-removing filter. Both mixes then go to the verifier, which smooths their
// magnitudes into envelope points and judges a window once 1024 points are in. Its verdicts drive
// a proven flag that selects the output from the same call on. Verifier and filter history are
// shared file-level state, set up on first use or by a reset.
ShadowVerifier g_verifier;

int g_psg_shadow_switch = -1;
static bool s_initialised = false;
// The choice in force for the latest pair; comparing it with the verifier's proven flag lets a
// change be logged once.
static bool g_was_proven = false;
static float s_in_left, s_in_right, s_out_left, s_out_right;

enum {
    COMPARE_START = 56, // first compared point; also the largest lag
    // 1024 - 56 = 968 points. At the largest lag the float run starts at point 0, so it stays
    // inside the array.
    COMPARE_POINTS = SHADOW_POINTS - COMPARE_START,
    LAG_STEP = 2,
    CALIBRATION_WINDOWS = 6,
    FAILURES_TO_DEGRADE = 3,
    MAX_PASSES_REQUIRED = 16,
};

static const float ENVELOPE_RATE = 0.0075f;
static const double MIN_LEVEL = 0.002;
static const double FLAT_VARIANCE = 1e-10;
static const double MIN_VARIANCE_SUM = 1e-12;

bool psg_shadow_value_enables(const char* value)
{
    // Besides an unset or empty value, just the exact text 0 is off; 00 or no switches the render
    // on.
    return value && value[0] != '\0' && strcmp(value, "0") != 0;
}

bool psg_shadow_read_switch(void)
{
    g_psg_shadow_switch = psg_shadow_value_enables(gb_env(GB_ENV_ZORVEK_PSG_SHADOW)) ? 1 : 0;
    return g_psg_shadow_switch != 0;
}

void psg_shadow_set_enabled(bool on) { g_psg_shadow_switch = on ? 1 : 0; }

// Gain and passes_required are the two fields whose start value is not zero.
void shadow_verifier_init(ShadowVerifier* v)
{
    memset(v, 0, sizeof *v);
    v->gain = 1.0f;
    v->passes_required = 1;
}

void psg_shadow_reset(void)
{
    shadow_verifier_init(&g_verifier);
    s_initialised = true;
    g_was_proven = false;
    s_in_left = s_in_right = s_out_left = s_out_right = 0.0f;
}

bool psg_shadow_in_use(void) { return g_was_proven; }

static double mean_of(const float (*points)[2], int channel, int start, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; i++)
        sum += points[start + i][channel];
    return sum / count;
}

static double mean_squared_deviation(const float (*points)[2], int channel)
{
    const double mean = mean_of(points, channel, 0, SHADOW_POINTS);
    double sum = 0.0;
    for (int i = 0; i < SHADOW_POINTS; i++) {
        const double d = points[i][channel] - mean;
        sum += d * d;
    }
    return sum / SHADOW_POINTS;
}

// Pearson correlation of two equally long runs of one channel; false when either run is
// too flat to say anything.
static bool pearson(const float (*a)[2], int a_start, const float (*b)[2], int b_start,
                    int channel, double* out)
{
    const double ma = mean_of(a, channel, a_start, COMPARE_POINTS);
    const double mb = mean_of(b, channel, b_start, COMPARE_POINTS);
    double saa = 0.0, sbb = 0.0, sab = 0.0;
    for (int i = 0; i < COMPARE_POINTS; i++) {
        const double da = a[a_start + i][channel] - ma;
        const double db = b[b_start + i][channel] - mb;
        saa += da * da;
        sbb += db * db;
        sab += da * db;
    }
    if (saa <= MIN_VARIANCE_SUM || sbb <= MIN_VARIANCE_SUM)
        return false;
    *out = sab / std::sqrt(saa * sbb);
    return true;
}

static double window_correlation(const ShadowVerifier* v)
{
    const double flat = (mean_squared_deviation(v->int_points, 0) +
                         mean_squared_deviation(v->int_points, 1)) / 2.0;
    // A steady integer envelope has no shape to match, so the verdict rests on the level ratio
    // alone.
    if (flat <= FLAT_VARIANCE)
        return 1.0;
    bool any = false;
    double best = 0.0;
    for (int lag = 0; lag <= COMPARE_START; lag += LAG_STEP) {
        double sum = 0.0;
        int channels = 0;
        for (int ch = 0; ch < 2; ch++) {
            double r;
            // The float run starts lag points earlier, so integer point 56 meets float point 36 at
            // lag 20. A flat channel, such as the silent side of a hard-panned sound, is left out
            // of the average.
            if (pearson(v->int_points, COMPARE_START, v->float_points, COMPARE_START - lag, ch, &r)) {
                sum += r;
                channels++;
            }
        }
        if (channels == 0)
            continue;
        const double avg = sum / channels;
        // The first average is taken even when it is negative; comparing with the initial 0 would
        // hide it.
        if (!any || avg > best)
            best = avg;
        any = true;
    }
    return any ? best : 0.0;
}

// Level calibration; true when the window was used for it (and is not judged).
static bool calibrate(ShadowVerifier* v, double correlation, double ratio)
{
    if (v->calibrated || v->cal_count >= CALIBRATION_WINDOWS)
        return false;
    // Usable means well correlated and clearly off level; ratios from 0.85 to 1.15 need no
    // correction.
    if (correlation < 0.7 || ratio < 0.2 || ratio > 5.0 || (ratio >= 0.85 && ratio <= 1.15))
        return false;
    // The last three usable ratios sit in a ring. For 0.78, 0.80 and 0.82 the mean is 0.80, all
    // lie within 0.08 of it, and the gain becomes 1 / 0.80 = 1.25. If they scatter, a later window
    // replaces the oldest, up to six tries.
    v->cal_samples[v->cal_count % 3] = (float)ratio;
    v->cal_count++;
    if (v->cal_count < 3)
        return true;
    const double mean = ((double)v->cal_samples[0] + v->cal_samples[1] + v->cal_samples[2]) / 3.0;
    for (float s : v->cal_samples)
        if (std::fabs(s - mean) > 0.1 * mean)
            return true;
    double gain = v->gain / mean;
    if (gain < 0.25)
        gain = 0.25;
    if (gain > 4.0)
        gain = 4.0;
    v->gain = (float)gain;
    v->calibrated = 1;
    v->fail_streak = 0;
    return true;
}

static int judge_window(ShadowVerifier* v)
{
    const double int_level = (mean_of(v->int_points, 0, 0, SHADOW_POINTS) +
                              mean_of(v->int_points, 1, 0, SHADOW_POINTS)) / 2.0;
    // A near-silent window proves nothing: the streaks stay as they are, and the division below is
    // spared a zero.
    if (int_level < MIN_LEVEL)
        return 0;
    const double float_level = (mean_of(v->float_points, 0, 0, SHADOW_POINTS) +
                                mean_of(v->float_points, 1, 0, SHADOW_POINTS)) / 2.0;
    const double ratio = float_level / int_level;
    const double correlation = window_correlation(v);
    v->last_correlation = (float)correlation;
    v->last_ratio = (float)ratio;
    if (calibrate(v, correlation, ratio))
        return 0;

    const bool level_ok = ratio >= 0.55 && ratio <= 1.6;
    const bool good = level_ok && correlation >= 0.5;
    if (v->proven) {
        if (good) {
            // Good windows pay back failures one by one: bad, bad, good, bad, bad counts 1, 2, 1,
            // 2, 3 and degrades.
            if (v->fail_streak > 0)
                v->fail_streak--;
        } else if (++v->fail_streak >= FAILURES_TO_DEGRADE) {
            snprintf(v->message, sizeof v->message,
                     "shadow/canon correlation %.2f, level ratio %.2f (driver variant or unsupported "
                     "feature)",
                     correlation, ratio);
            v->proven = 0;
            v->fail_streak = 0;
            v->pass_streak = 0;
            // Each degradation doubles the good windows needed in a row, from 1 to 2, 4, 8 and at
            // most 16, so a render that keeps failing returns more slowly.
            v->passes_required *= 2;
            if (v->passes_required > MAX_PASSES_REQUIRED)
                v->passes_required = MAX_PASSES_REQUIRED;
            v->degradations++;
        }
    } else if (good) {
        if (++v->pass_streak >= v->passes_required) {
            v->proven = 1;
            v->fail_streak = 0;
        }
    } else {
        v->pass_streak = 0;
    }
    v->correlation_only_failure = correlation < 0.5 && level_ok;
    return good ? 1 : 2;
}

int shadow_verifier_judge(ShadowVerifier* v, int int_left, int int_right, float float_left,
                          float float_right)
{
    const float scale = 1.0f / 32768.0f;
    const float samples[4] = {(float)int_left * scale, (float)int_right * scale, float_left * scale,
                              float_right * scale};
    // Rectified and smoothed: each sample closes 0.75% of the gap between envelope and magnitude.
    for (int i = 0; i < 4; i++)
        v->env[i] += (std::fabs(samples[i]) - v->env[i]) * ENVELOPE_RATE;
    if (++v->sample_count < SHADOW_POINT_SAMPLES)
        return 0;
    v->sample_count = 0;
    v->int_points[v->point_count][0] = v->env[0];
    v->int_points[v->point_count][1] = v->env[1];
    v->float_points[v->point_count][0] = v->env[2];
    v->float_points[v->point_count][1] = v->env[3];
    if (++v->point_count < SHADOW_POINTS)
        return 0;
    v->point_count = 0;
    return judge_window(v);
}

// Clamping comes before the cast because the gain, up to 4, can push the value outside i16.
static i16 to_sample(float value)
{
    if (value < -32768.0f)
        value = -32768.0f;
    if (value > 32767.0f)
        value = 32767.0f;
    return (i16)std::lround(value);
}

void psg_shadow_process(const PsgShadowInput* in, int left, int right, i16* out_left,
                        i16* out_right)
{
    if (!psg_shadow_enabled()) {
        *out_left = (i16)left;
        *out_right = (i16)right;
        return;
    }
    if (!s_initialised)
        psg_shadow_reset();

    float sum_left = 0.0f, sum_right = 0.0f;
    for (int ch = 0; ch < 4; ch++) {
        if (in->route[ch * 2])
            sum_left += in->channel[ch];
        if (in->route[ch * 2 + 1])
            sum_right += in->channel[ch];
    }
    // Four channels at 15 with volume 7 give 60 * 8 * 64 = 30720, inside the i16 range.
    const float mix_left = sum_left * (float)(in->left_volume + 1) * 64.0f;
    const float mix_right = sum_right * (float)(in->right_volume + 1) * 64.0f;
    // A constant input fades out: the difference term is 0 and the old output shrinks by 255/256
    // per pair. The histories are updated afterwards, as both terms need the previous pair.
    const float dc_left = mix_left - s_in_left + s_out_left * 0.99609375f;
    const float dc_right = mix_right - s_in_right + s_out_right * 0.99609375f;
    s_in_left = mix_left;
    s_in_right = mix_right;
    s_out_left = dc_left;
    s_out_right = dc_right;

    shadow_verifier_judge(&g_verifier, left, right, dc_left, dc_right);
    // The message doubles as the signal that judging has just dropped the render; clearing it
    // keeps the line from being printed at every pair.
    if (g_verifier.message[0] != '\0') {
        fprintf(stderr, "[PSG-SHADOW][DEGRADED] reverting to canon APU mix: %s\n", g_verifier.message);
        g_verifier.message[0] = '\0';
        g_was_proven = false;
    }
    if (g_verifier.proven && !g_was_proven) {
        fprintf(stderr, "[PSG-SHADOW] proven; substituting float PSG render (gain %.3f)\n",
                (double)g_verifier.gain);
        g_was_proven = true;
    } else {
        g_was_proven = g_verifier.proven != 0;
    }
    if (g_was_proven) {
        *out_left = to_sample(dc_left * g_verifier.gain);
        *out_right = to_sample(dc_right * g_verifier.gain);
    } else {
        *out_left = (i16)left;
        *out_right = (i16)right;
    }
}
