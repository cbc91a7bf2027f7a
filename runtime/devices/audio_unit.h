// The sound unit's inside, shared by its register side (audio.cpp) and its clocking (the channel
// timers, the mix and the runs of ticks in audio_runs.cpp). No other unit includes it.
#pragma once
#include <cstddef>

#include "runtime/devices/audio.h"

enum {
    AUDIO_POWER = 0x80,
    NOISE_STEP_CAP_7BIT = 127,
    NOISE_STEP_CAP_15BIT = 32767,
};

inline bool audio_powered(const GBAudio* a) { return (a->nr52 & AUDIO_POWER) != 0; }

inline u32 audio_frequency(u8 low, u8 high) { return ((u32)(high & 7) << 8) | low; }

// Whole cycles until the accumulator reaches the next sample pair (at least 1).
inline u32 audio_cycles_to_sample(u32 acc) { return (GB_AUDIO_SAMPLE_STEP - acc + 0xFFFF) >> 16; }

// The unit's record and what it keeps beside it (see AudioUnit below).
struct AudioUnit;
inline AudioUnit* audio_unit_of(GBAudio* a) { return reinterpret_cast<AudioUnit*>(a); }
inline const AudioUnit* audio_unit_of(const GBAudio* a) { return reinterpret_cast<const AudioUnit*>(a); }
inline void audio_set_span(GBAudio* a, u32 span);
inline u32 audio_span(const GBAudio* a);

// The step budget for the current accumulator, with nothing counted yet.
inline void audio_reset_budget(GBAudio* a)
{
    a->step_budget = audio_powered(a) ? audio_cycles_to_sample(a->sample_acc) : 0xFFFFFFFFu;
    audio_set_span(a, a->step_budget);
}

// The cycles counted by the step's common path and not yet run through the channel timers: the
// budget has counted down from its span. A budget of 0 is a record as saved (which may be a
// plain copy of a block, with nothing beside it); while powered off nothing is counted.
inline u32 audio_counted_cycles(const GBAudio* a)
{
    if (a->step_budget == 0 || !audio_powered(a))
        return 0;
    const u32 span = audio_span(a);
    return a->step_budget > span ? 0 : span - a->step_budget;
}

// What the channels' timers and outputs take from the registers. Between two writes (and two
// frame-sequencer steps, which may change a frequency, a volume or what is enabled) it stays
// the same, so a run of pairs takes it once.
struct Voices {
    u32 period[4];   // timer periods in cycles of the enabled channels
    u8 timer_on;     // bit i: channel i + 1 enabled, its timer runs
    u8 sounding;     // bit i: channel i + 1 enabled with its DAC on (it reaches the mix)
    u8 audible;      // bit i: sounding, and its output can be other than 0 (volume, level)
    u8 volume[4];    // channels 1, 2 and 4: the envelope's volume
    u8 duty[2];      // channels 1 and 2: the duty row
    u8 wave_shift;   // channel 3: the output level as a right shift (4: silent)
    u8 noise_short;  // channel 4: 7-bit mode
    // Channel 3: bit p set where the sample at position p leaves the mix with another value
    // than the one before it (position p - 1).
    u32 wave_changes;
    // Channel 4's periods in t cycles: ((t >> noise_shift) x noise_magic) >> 32. The period is
    // a divisor of 8, 16 ... 112 shifted left; that is an odd factor of 1, 3, 5 or 7 shifted, and
    // the magic number divides by the odd factor exactly for every t below 2^33.
    u8 noise_shift;
    u64 noise_magic;
    // A call of the noise timer whose timer plus cycles reach this takes the shift cap.
    u64 noise_limit;
    // The mix: each channel's output is one byte of a word; these keep the bytes of the channels
    // routed to each side (NR51), and the sides' gains (NR50).
    u32 left_mask, right_mask;
    i32 left_gain, right_gain;
};

// The unit as gb_audio_create makes it: the record, then what the clocking keeps beside it, never
// saved. The channels' set-up: every write, reset and load may change what it is made of, so each
// of them drops it and the next run makes it again; so does a frame-sequencer step that changes a
// channel's volume, frequency or whether it is on. The span: the step
// budget as it stood when the channels last ran, so that the cycles counted since are the span
// less the budget. While the channels' outputs stay as they are the span may reach past the next
// pairs (they are put off); `ctx` is then the context whose callback takes them when they are made.
// With a callback the pairs are made at the ends of their ticks, but while the outputs stay as
// they are the timers need not run for them: the channels' clocks then stand `lag` cycles behind
// the pairs made, less than `lag_room`, the cycles from those clocks over which every output
// stays (0: the last pair made did not start such a stretch).
struct AudioUnit {
    GBAudio record;
    Voices voices;
    bool voices_valid;
    u32 span;
    bool stretched; // the span reaches past the next pair
    GBContext* ctx;
    u32 lag;
    u32 lag_room;
};

inline void audio_set_span(GBAudio* a, u32 span)
{
    audio_unit_of(a)->span = span;
    audio_unit_of(a)->stretched = false;
    audio_unit_of(a)->lag_room = 0;
}
inline u32 audio_span(const GBAudio* a) { return audio_unit_of(a)->span; }

// The cycles the channels' clocks stand behind the pairs made; none in a record as saved (a
// budget of 0, and maybe nothing beside it) and while powered off.
inline u32 audio_lag(const GBAudio* a)
{
    return a->step_budget == 0 || !audio_powered(a) ? 0 : audio_unit_of(a)->lag;
}

// The size of the block gb_audio_create allocates.
size_t audio_unit_size(void);

inline void audio_forget_voices(GBAudio* a) { reinterpret_cast<AudioUnit*>(a)->voices_valid = false; }

Voices audio_voices_of(const GBAudio* a);

inline const Voices& audio_voices_kept(GBAudio* a)
{
    AudioUnit* unit = reinterpret_cast<AudioUnit*>(a);
    if (!unit->voices_valid) {
        unit->voices = audio_voices_of(a);
        unit->voices_valid = true;
    }
    return unit->voices;
}

// Runs the channels' clocks over the cycles they stand behind the pairs made (see AudioUnit).
void audio_run_lag_cycles(GBAudio* a);
inline void audio_run_lag(GBAudio* a)
{
    if (audio_lag(a))
        audio_run_lag_cycles(a);
}
// Runs the counted cycles through the channel timers and makes the pairs put off among them (the
// budget then counts to the next pair): before anything reads or changes the channels.
void audio_sync_channels(GBAudio* a);
// One step of the frame sequencer on a powered unit whose channels are caught up (lengths, sweep,
// envelopes); it drops the channels' set-up where it changes what that is made of.
void audio_frame_sequencer_step(GBAudio* a);
// The record as a save or the co-simulation sees it: a copy with the counted cycles run and the
// pairs put off made (through no callback), its budget 0. The unit itself is left as it is.
GBAudio audio_record_caught_up(const GBAudio* a);
