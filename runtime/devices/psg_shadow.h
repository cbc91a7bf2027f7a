// Float re-render of the sound mix and its verifier. Switched on by ZORVEK_PSG_SHADOW: a
// second mixer renders the four channel outputs in floating point; once its loudness
// envelope has proven to follow the integer mix's, its samples (times a calibrated gain)
// replace the integer ones, and repeated disagreement drops it again.
#pragma once
#include "runtime/gb_context.h"

constexpr int SHADOW_POINTS = 1024;      // envelope points per window
constexpr int SHADOW_POINT_SAMPLES = 64; // samples per point: a window is 65536 samples (1.49 s)
constexpr int SHADOW_MESSAGE_SIZE = 160;

struct ShadowVerifier {
    float env[4]; // integer-mix left, right; float-render left, right (magnitudes, -1..1 scale)
    float int_points[SHADOW_POINTS][2];
    float float_points[SHADOW_POINTS][2];
    u32 point_count;
    u32 sample_count; // within the current point
    u32 fail_streak;
    float gain;
    u8 calibrated;
    float cal_samples[3];
    u32 cal_count;
    u8 proven;
    u32 passes_required;
    u32 pass_streak;
    u64 degradations;
    char message[SHADOW_MESSAGE_SIZE]; // degradation message, empty when none
    float last_correlation;
    float last_ratio;
    u8 correlation_only_failure;
};

// One sample pair's inputs: channel outputs 0-15, routing flags in the order channel 1 left,
// channel 1 right, channel 2 left, ..., channel 4 right, master volumes 0-7.
struct PsgShadowInput {
    float channel[4];
    u8 route[8];
    int left_volume;
    int right_volume;
};

extern ShadowVerifier g_verifier;

// True when ZORVEK_PSG_SHADOW is set, not empty and not exactly "0"; read once (the sound unit
// asks at every pair, so the switch as read is looked at in place).
extern int g_psg_shadow_switch; // -1: not read yet
bool psg_shadow_read_switch(void);
inline bool psg_shadow_enabled(void)
{
    return g_psg_shadow_switch < 0 ? psg_shadow_read_switch() : g_psg_shadow_switch != 0;
}
// The rule above for one value of the variable (null when unset).
bool psg_shadow_value_enables(const char* value);
// Overrides the cached switch (tests).
void psg_shadow_set_enabled(bool on);
// Fresh verifier, float render not in use, filter history cleared (the sound unit's reset).
void psg_shadow_reset(void);
// Once per sample pair: the pair to emit (the integer pair unless the float render is proven).
void psg_shadow_process(const PsgShadowInput* in, int left, int right, i16* out_left,
                        i16* out_right);
// Whether the float render is being heard.
bool psg_shadow_in_use(void);

void shadow_verifier_init(ShadowVerifier* v);
// Samples in i16 units (integer mix, float render); 0 no window completed, 1 good, 2 bad.
int shadow_verifier_judge(ShadowVerifier* v, int int_left, int int_right, float float_left,
                          float float_right);
