// Sound unit: two square channels (the first with frequency sweep), a wave channel and a
// noise channel, mixed to 44100 stereo sample pairs per emulated second.
//
// gb_audio_step runs once per emulated instruction, so its common path (in the header) only
// counts the cycles down (step_budget); the channel timers run in one batch when a sample
// falls due or before anything reads or changes the channels. Timers advance by whole
// periods, so a batch gives exactly what running them call by call would give.
#include "runtime/devices/audio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/devices/psg_shadow.h"

const u8 DUTY_CYCLES[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 0},
};
const u8 NOISE_DIVISORS[8] = {8, 16, 32, 48, 64, 80, 96, 112};

enum {
    POWER = 0x80,
    SQUARE_LENGTH = 64,
    WAVE_LENGTH = 256,
    NOISE_STEP_CAP_7BIT = 127,
    NOISE_STEP_CAP_15BIT = 32767,
};
static const u64 FNV_BASIS = 0x14650fb0739d0383ull;
static const u64 FNV_PRIME = 0x100000001b3ull;

static bool powered(const GBAudio* a) { return (a->nr52 & POWER) != 0; }

// Whole cycles until the accumulator reaches the next sample pair (at least 1).
static u32 cycles_to_sample(u32 acc) { return (GB_AUDIO_SAMPLE_STEP - acc + 0xFFFF) >> 16; }

// The step budget for the current accumulator, with nothing counted yet.
static void reset_budget(GBAudio* a)
{
    a->step_budget = powered(a) ? cycles_to_sample(a->sample_acc) : UINT32_MAX;
}

static size_t unit_size(void);
static void forget_voices(GBAudio* a);

// ---------------------------------------------------------------------------------------
// Lifecycle

GBAudio* gb_audio_create(void)
{
    GBAudio* apu = (GBAudio*)calloc(1, unit_size());
    if (apu)
        apu->const95 = 95;
    return apu;
}

void gb_audio_destroy(GBAudio* apu)
{
    audio_debug_capture_reset();
    free(apu);
}

void gb_audio_reset(GBAudio* apu)
{
    if (!apu)
        return;
    audio_debug_capture_reset();
    memset(apu, 0, sizeof *apu);
    forget_voices(apu);
    apu->frame_step = 7;
    apu->const95 = 95;
    apu->sample_acc = 0;
    psg_shadow_reset();
    apu->nr10 = 0x80;
    apu->nr11 = 0xBF;
    apu->nr12 = 0xF3;
    apu->nr13 = 0x00;
    apu->nr14 = 0xBF;
    apu->nr21 = 0x3F;
    apu->nr22 = 0x00;
    apu->nr23 = 0x00;
    apu->nr24 = 0xBF;
    apu->nr30 = 0x7F;
    apu->nr31 = 0xFF;
    apu->nr32 = 0x9F;
    apu->nr33 = 0x00;
    apu->nr34 = 0xBF;
    apu->nr41 = 0xFF;
    apu->nr42 = 0x00;
    apu->nr43 = 0x00;
    apu->nr44 = 0xBF;
    apu->nr50 = 0x77;
    apu->nr51 = 0xF3;
    apu->nr52 = 0xF1;
    reset_budget(apu);
    audio_debug_dump_state(nullptr, apu, "reset");
}

// ---------------------------------------------------------------------------------------
// Channel timers

static u32 frequency(u8 low, u8 high) { return ((u32)(high & 7) << 8) | low; }

// A timer of `period` cycles run for `cycles` more: the whole periods that complete, and the
// cycles into the next one left in the timer. A batch between two sample pairs is a few dozen
// cycles, so one period or none is the common case.
static inline u64 timer_periods(u32* timer, u32 period, u32 cycles)
{
    const u64 t = (u64)*timer + cycles;
    if (t < period) {
        *timer = (u32)t;
        return 0;
    }
    if (t < 2 * (u64)period) {
        *timer = (u32)(t - period);
        return 1;
    }
    const u64 steps = t / period;
    *timer = (u32)(t - steps * period);
    return steps;
}

// `steps` shifts of the noise register at once. In 15-bit mode bit i after k shifts is bit i + k
// before, or for the top k bits the feedback of bits i + k - 15 and i + k - 14, all known while
// k <= 14. In 7-bit mode the low seven bits are a register of their own in the same way (k <= 6),
// and bits 7-14 hold the last eight feedback bits, which are also its newest bits.
static u32 noise_shift(u32 lfsr, u64 steps, bool short_mode)
{
    while (steps) {
        if (!short_mode) {
            const u32 k = steps < 14 ? (u32)steps : 14;
            lfsr = (lfsr >> k) | (((lfsr ^ (lfsr >> 1)) & ((1u << k) - 1)) << (15 - k));
            steps -= k;
        } else {
            const u32 k = steps < 6 ? (u32)steps : 6;
            const u32 mask = (1u << k) - 1;
            const u32 low = lfsr & 0x7F;
            const u32 new_low = (low >> k) | (((low ^ (low >> 1)) & mask) << (7 - k));
            const u32 high = (lfsr >> k) & 0x7F80 & ((1u << (15 - k)) - 1);
            lfsr = high | (((new_low >> (7 - k)) & mask) << (15 - k)) | new_low;
            steps -= k;
        }
    }
    return lfsr & 0x7FFF;
}

// What the channels' timers and outputs take from the registers. Between two writes (and two
// frame-sequencer steps, which may change a frequency, a volume or what is enabled) it stays
// the same, so a run of pairs takes it once.
struct Voices {
    u32 period[4];   // timer periods in cycles of the enabled channels
    u8 timer_on;     // bit i: channel i + 1 enabled, its timer runs
    u8 sounding;     // bit i: channel i + 1 enabled with its DAC on (it reaches the mix)
    u8 volume[4];    // channels 1, 2 and 4: the envelope's volume
    u8 duty[2];      // channels 1 and 2: the duty row
    u8 wave_shift;   // channel 3: the output level as a right shift (4: silent)
    u8 noise_short;  // channel 4: 7-bit mode
    // Channel 4's periods in t cycles: ((t >> noise_shift) x noise_magic) >> 32. The period is
    // a divisor of 8, 16 ... 112 shifted left; that is an odd factor of 1, 3, 5 or 7 shifted, and
    // the magic number divides by the odd factor exactly for every t below 2^33.
    u8 noise_shift;
    u64 noise_magic;
    // The mix: each channel's output is one byte of a word; these keep the bytes of the channels
    // routed to each side (NR51), and the sides' gains (NR50).
    u32 left_mask, right_mask;
    i32 left_gain, right_gain;
};

static Voices voices_of(const GBAudio* a)
{
    // NOISE_DIVISORS as an odd factor (by its magic number, 2^32 / factor rounded up, or 2^32 for
    // 1) and a shift.
    static const u64 kNoiseMagic[8] = {
        1ull << 32, 1ull << 32, 1ull << 32, (1ull << 32) / 3 + 1, 1ull << 32, (1ull << 32) / 5 + 1, (1ull << 32) / 3 + 1,
        (1ull << 32) / 7 + 1,
    };
    static const u8 kNoiseShift[8] = {3, 4, 5, 4, 6, 4, 5, 4};
    static const u8 kWaveShift[4] = {4, 0, 1, 2};
    // NR51's four bits for one side as the bytes of the routed channels.
    static const u32 kRouted[16] = {
        0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
        0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
    };
    Voices v;
    v.period[0] = (2048 - frequency(a->nr13, a->nr14)) * 4;
    v.period[1] = (2048 - frequency(a->nr23, a->nr24)) * 4;
    v.period[2] = (2048 - frequency(a->nr33, a->nr34)) * 2;
    v.period[3] = (u32)NOISE_DIVISORS[a->nr43 & 7] << (a->nr43 >> 4); // at least 8
    v.timer_on = (u8)((a->ch1_enabled ? 1 : 0) | (a->ch2_enabled ? 2 : 0) | (a->ch3_enabled ? 4 : 0) |
                      (a->ch4_enabled ? 8 : 0));
    v.sounding = (u8)(v.timer_on & ((a->nr12 >= 0x10 ? 1 : 0) | (a->nr22 >= 0x10 ? 2 : 0) |
                                    ((a->nr30 & 0x80) ? 4 : 0) | (a->nr42 >= 0x10 ? 8 : 0)));
    v.volume[0] = (u8)a->ch1_volume;
    v.volume[1] = (u8)a->ch2_volume;
    v.volume[2] = 0;
    v.volume[3] = (u8)a->ch4_volume;
    v.duty[0] = (u8)(a->nr11 >> 6);
    v.duty[1] = (u8)(a->nr21 >> 6);
    v.wave_shift = kWaveShift[(a->nr32 >> 5) & 3];
    v.noise_short = (a->nr43 & 0x08) ? 1 : 0;
    v.noise_shift = (u8)(kNoiseShift[a->nr43 & 7] + (a->nr43 >> 4));
    v.noise_magic = kNoiseMagic[a->nr43 & 7];
    v.left_mask = kRouted[a->nr51 >> 4];
    v.right_mask = kRouted[a->nr51 & 15];
    v.left_gain = (((a->nr50 >> 4) & 7) + 1) * 64;
    v.right_gain = ((a->nr50 & 7) + 1) * 64;
    return v;
}

// The unit as gb_audio_create makes it: the record, then the channels' set-up that runs of
// ticks take from it. The set-up is never saved; every write, frame-sequencer step, reset and
// load may change what it is made of, so each of them drops it and the next run makes it again.
struct AudioUnit {
    GBAudio record;
    Voices voices;
    bool voices_valid;
};

static size_t unit_size(void) { return sizeof(AudioUnit); }

static void forget_voices(GBAudio* a) { reinterpret_cast<AudioUnit*>(a)->voices_valid = false; }

static const Voices& voices_kept(GBAudio* a)
{
    AudioUnit* unit = reinterpret_cast<AudioUnit*>(a);
    if (!unit->voices_valid) {
        unit->voices = voices_of(a);
        unit->voices_valid = true;
    }
    return unit->voices;
}

// The channels' moving parts, taken out of the record for a run and put back before anything
// else looks at them.
struct Clocks {
    u32 timer[4];
    u32 duty_pos[2];
    u32 wave_pos;
    u32 lfsr;
};

static inline Clocks clocks_of(const GBAudio* a)
{
    return Clocks{{a->ch1_timer, a->ch2_timer, a->ch3_timer, a->ch4_timer},
                  {(u32)a->ch1_duty_pos, (u32)a->ch2_duty_pos},
                  (u32)a->ch3_position,
                  a->ch4_lfsr};
}

static inline void put_clocks(GBAudio* a, const Clocks& c)
{
    a->ch1_timer = c.timer[0];
    a->ch2_timer = c.timer[1];
    a->ch3_timer = c.timer[2];
    a->ch4_timer = c.timer[3];
    a->ch1_duty_pos = (i32)c.duty_pos[0];
    a->ch2_duty_pos = (i32)c.duty_pos[1];
    a->ch3_position = (i32)c.wave_pos;
    a->ch4_lfsr = (u16)c.lfsr;
}

// Runs the enabled channels' timers for one call's worth of cycles.
static inline void advance_clocks(Clocks& c, const Voices& v, u32 cycles)
{
    if (v.timer_on & 1) {
        const u64 steps = timer_periods(&c.timer[0], v.period[0], cycles);
        if (steps)
            c.duty_pos[0] = (c.duty_pos[0] + (u32)(steps & 7)) & 7;
    }
    if (v.timer_on & 2) {
        const u64 steps = timer_periods(&c.timer[1], v.period[1], cycles);
        if (steps)
            c.duty_pos[1] = (c.duty_pos[1] + (u32)(steps & 7)) & 7;
    }
    if (v.timer_on & 4) {
        const u64 steps = timer_periods(&c.timer[2], v.period[2], cycles);
        if (steps)
            c.wave_pos = (c.wave_pos + (u32)(steps & 31)) & 31;
    }
    if (v.timer_on & 8) {
        const u64 t = (u64)c.timer[3] + cycles;
        if (t < v.period[3]) {
            c.timer[3] = (u32)t;
        } else {
            u64 steps = ((t >> v.noise_shift) * v.noise_magic) >> 32;
            c.timer[3] = (u32)(t - steps * v.period[3]);
            const u64 cap = v.noise_short ? NOISE_STEP_CAP_7BIT : NOISE_STEP_CAP_15BIT;
            c.lfsr = noise_shift(c.lfsr, steps < cap ? steps : cap, v.noise_short);
        }
    }
}

static void advance_channels(GBAudio* a, u32 cycles)
{
    Clocks c = clocks_of(a);
    advance_clocks(c, voices_of(a), cycles);
    put_clocks(a, c);
}

// channel_outputs from `c` and `v`: channel i + 1 in byte i.
static inline u32 clock_outputs(const Clocks& c, const Voices& v, const u8* wave)
{
    u32 out = 0;
    if ((v.sounding & 1) && DUTY_CYCLES[v.duty[0]][c.duty_pos[0] & 7])
        out = v.volume[0];
    if ((v.sounding & 2) && DUTY_CYCLES[v.duty[1]][c.duty_pos[1] & 7])
        out |= (u32)v.volume[1] << 8;
    if (v.sounding & 4) {
        const u32 pos = c.wave_pos & 31;
        const u8 byte = wave[pos >> 1];
        const u8 sample = (pos & 1) ? (byte & 0x0F) : (byte >> 4);
        out |= (u32)(sample >> v.wave_shift) << 16;
    }
    if ((v.sounding & 8) && !(c.lfsr & 1))
        out |= (u32)v.volume[3] << 24;
    return out;
}

// The cycles counted by the step's common path and not yet run through the channel timers.
// The common path guarantees that they never complete a sample period. A live record's budget
// is never 0 while powered; 0 (a record as saved) or a budget above the whole period means
// nothing has been counted.
static u32 counted_cycles(const GBAudio* a)
{
    const u32 whole = cycles_to_sample(a->sample_acc);
    return a->step_budget == 0 || a->step_budget > whole ? 0 : whole - a->step_budget;
}

// Runs the counted cycles through the channel timers; no sample falls due here.
static void sync_channels(GBAudio* a)
{
    if (!powered(a))
        return;
    const u32 counted = counted_cycles(a);
    if (counted) {
        advance_channels(a, counted);
        a->cycles += counted;
        a->sample_acc += counted << 16;
    }
    reset_budget(a);
}

// ---------------------------------------------------------------------------------------
// Mix

static u8 square_high(u8 nrx1, i32 duty_pos) { return DUTY_CYCLES[nrx1 >> 6][duty_pos & 7]; }

static u8 wave_sample(const GBAudio* a)
{
    const u32 pos = (u32)a->ch3_position & 31;
    const u8 byte = a->wave[pos >> 1];
    const u8 sample = (pos & 1) ? (byte & 0x0F) : (byte >> 4);
    switch ((a->nr32 >> 5) & 3) {
    case 0: return 0;
    case 1: return sample;
    case 2: return sample >> 1;
    default: return sample >> 2;
    }
}

static inline void channel_outputs(const GBAudio* a, u8 out[4])
{
    out[0] = (a->ch1_enabled && a->nr12 >= 0x10 && square_high(a->nr11, a->ch1_duty_pos))
                 ? (u8)a->ch1_volume
                 : 0;
    out[1] = (a->ch2_enabled && a->nr22 >= 0x10 && square_high(a->nr21, a->ch2_duty_pos))
                 ? (u8)a->ch2_volume
                 : 0;
    out[2] = (a->ch3_enabled && (a->nr30 & 0x80)) ? wave_sample(a) : 0;
    out[3] = (a->ch4_enabled && a->nr42 >= 0x10 && !(a->ch4_lfsr & 1)) ? (u8)a->ch4_volume : 0;
}

void gb_audio_channel_outputs(const GBAudio* apu, u8 out[4]) { channel_outputs(apu, out); }

// DC blocker with a pole of 255/256; the division rounds down (towards minus infinity).
static i16 dc_block(i32 in, i32* prev_in, i32* prev_out)
{
    const i64 out = (i64)in - *prev_in + (((i64)*prev_out * 32640) >> 15);
    *prev_in = in;
    *prev_out = (i32)out;
    if (out < -32768)
        return -32768;
    if (out > 32767)
        return 32767;
    return (i16)out;
}

// The sum of a word's four bytes (each at most 15, so no carry leaves its byte).
static inline i32 byte_sum(u32 x) { return (i32)((x * 0x01010101u) >> 24); }

// One pair from the channel outputs (channel i + 1 in byte i); `shadow` says whether the float
// re-render is on.
static inline void emit_pair(GBContext* ctx, GBAudio* a, const Voices& v, u32 outputs, bool shadow)
{
    const i16 left = dc_block(byte_sum(outputs & v.left_mask) * v.left_gain, &a->dc_in_left, &a->dc_out_left);
    const i16 right = dc_block(byte_sum(outputs & v.right_mask) * v.right_gain, &a->dc_in_right, &a->dc_out_right);
    i16 out_left = left, out_right = right;
    if (__builtin_expect(shadow | g_audio_debug_active, 0)) {
        const u8 ch[4] = {(u8)outputs, (u8)(outputs >> 8), (u8)(outputs >> 16), (u8)(outputs >> 24)};
        if (shadow) {
            const u32 routing = a->nr51;
            PsgShadowInput in;
            for (int i = 0; i < 4; i++) {
                in.channel[i] = (float)ch[i];
                in.route[i * 2] = (routing >> (4 + i)) & 1;
                in.route[i * 2 + 1] = (routing >> i) & 1;
            }
            in.left_volume = (a->nr50 >> 4) & 7;
            in.right_volume = a->nr50 & 7;
            psg_shadow_process(&in, left, right, &out_left, &out_right);
        }
        a->last_left = out_left;
        a->last_right = out_right;
        if (g_audio_debug_active)
            audio_debug_on_sample(ctx, a, out_left, out_right, ch);
    } else {
        a->last_left = out_left;
        a->last_right = out_right;
    }
    gb_audio_callback(ctx, out_left, out_right);
}

// With no input the blocker's output shrinks by a 256th, rounded down, until it lies in -255..0,
// where the rounding keeps it: from then on each pair of a mix that nothing reaches is the last
// one again.
static inline bool blocker_settled(const GBAudio* a)
{
    return (a->dc_in_left | a->dc_in_right) == 0 && (u32)a->dc_out_left + 255u <= 255u &&
           (u32)a->dc_out_right + 255u <= 255u;
}

// The cycles of a silent run's pairs that the channel timers have not run yet. No pair needs
// the channels' outputs, so the timers run in longer calls; whole periods add up, and a call
// stays short of the noise channel's cap on shifts, which no single pair's call reaches then
// either (each one's cycles and timer are within the longer call's).
struct Deferred {
    u32 cycles;
    u64 limit; // timer plus cycles below this: under the cap
};

static inline void defer_clocks(Clocks& c, const Voices& v, Deferred& d, u32 span)
{
    if ((u64)c.timer[3] + d.cycles + span < d.limit) {
        d.cycles += span;
        return;
    }
    if (d.cycles)
        advance_clocks(c, v, d.cycles);
    d.cycles = 0;
    advance_clocks(c, v, span);
}

// `ticks` calls of gb_audio_step with `cycles` each on a powered unit: the calls before the one
// in which a pair falls due only count down, and that one runs the channels over every cycle
// counted since the last pair and its own (whole periods add up) and makes every pair the
// accumulator then holds. Between two of these calls nothing else reaches the unit, so the
// pairs come one after another from the one loop. `kSilent`: no channel reaches the mix and
// nothing looks at the record or the pairs, so only the timers and the blocker move.
template <bool kSilent>
static void run_ticks_as(GBContext* ctx, GBAudio* a, const Voices& v, u32 ticks, u32 cycles, bool shadow, bool observed)
{
    Deferred deferred = {0, 1ull << 31};
    if (v.timer_on & 8)
        deferred.limit = (u64)(v.noise_short ? NOISE_STEP_CAP_7BIT : NOISE_STEP_CAP_15BIT) * v.period[3];
    bool settled = kSilent && blocker_settled(a);
    // The waits' ticks are 2 or 4 cycles: a shift instead of a division per pair.
    const bool power_of_two = (cycles & (cycles - 1)) == 0;
    const u32 shift = (u32)__builtin_ctz(cycles);
    Clocks c = clocks_of(a);
    u32 budget = a->step_budget;
    u32 acc = a->sample_acc;
    u32 counted = counted_cycles(a);
    u32 pairs = 0;
    while (ticks) {
        const u32 before = budget ? budget - 1 : 0;
        const u32 quiet = power_of_two ? before >> shift : before / cycles;
        if (quiet >= ticks) {
            budget -= ticks * cycles;
            break;
        }
        ticks -= quiet + 1;
        const u32 earlier = counted + quiet * cycles;
        const u32 span = earlier + cycles;
        if (kSilent && span >= cycles) {
            defer_clocks(c, v, deferred, span);
        } else if (span >= cycles) {
            advance_clocks(c, v, span);
        } else {
            if (deferred.cycles)
                advance_clocks(c, v, deferred.cycles);
            deferred.cycles = 0;
            advance_clocks(c, v, earlier);
            advance_clocks(c, v, cycles);
        }
        a->cycles += span;
        u64 due = acc + ((u64)earlier << 16) + ((u64)cycles << 16);
        while (due >= GB_AUDIO_SAMPLE_STEP) {
            due -= GB_AUDIO_SAMPLE_STEP;
            if constexpr (kSilent) {
                if (!settled) {
                    a->last_left = dc_block(0, &a->dc_in_left, &a->dc_out_left);
                    a->last_right = dc_block(0, &a->dc_in_right, &a->dc_out_right);
                    settled = blocker_settled(a);
                }
            } else {
                if (observed)
                    put_clocks(a, c);
                emit_pair(ctx, a, v, clock_outputs(c, v, a->wave), shadow);
            }
            pairs++;
        }
        acc = (u32)due;
        budget = cycles_to_sample(acc);
        counted = 0;
    }
    if (kSilent && settled && pairs) {
        a->last_left = (i16)a->dc_out_left;
        a->last_right = (i16)a->dc_out_right;
    }
    if (deferred.cycles)
        advance_clocks(c, v, deferred.cycles);
    put_clocks(a, c);
    a->sample_acc = acc;
    a->step_budget = budget;
    if (pairs)
        audio_stats_add_generated(pairs);
}

static void run_ticks(GBContext* ctx, GBAudio* a, u32 ticks, u32 cycles)
{
    const Voices v = voices_kept(a);
    const bool shadow = psg_shadow_enabled();
    // The re-render, the debug capture and the host's callback may look at the record while a
    // pair is made: then it holds the channels as they stand at that pair.
    const bool observed = shadow || g_audio_debug_active || ctx->callbacks.audio_sample;
    if (v.sounding == 0 && !observed)
        run_ticks_as<true>(ctx, a, v, ticks, cycles, shadow, observed);
    else
        run_ticks_as<false>(ctx, a, v, ticks, cycles, shadow, observed);
}

void gb_audio_step_due(GBContext* ctx, GBAudio* a, u32 cycles)
{
    if (!powered(a)) {
        a->step_budget = UINT32_MAX; // nothing runs and nothing is counted while off
        return;
    }
    run_ticks(ctx, a, 1, cycles);
}

void gb_audio_step_ticks(GBContext* ctx, u32 ticks, u32 cycles)
{
    GBAudio* a = ctx->apu;
    if (!a || ticks == 0)
        return;
    if (cycles == 0)
        return gb_audio_step(ctx, 0); // a zero step only falls due with nothing left to count
    if (powered(a))
        return run_ticks(ctx, a, ticks, cycles);
    // Powered off: the calls count down and the one that falls due starts the count again.
    while (ticks) {
        const u32 quiet = a->step_budget ? (a->step_budget - 1) / cycles : 0;
        if (quiet >= ticks) {
            a->step_budget -= ticks * cycles;
            return;
        }
        ticks -= quiet + 1;
        a->step_budget = UINT32_MAX;
    }
}

// ---------------------------------------------------------------------------------------
// Frame sequencer

static void clock_length(i32* length, u8 length_enable, u8* enabled)
{
    if (length_enable && *length > 0 && --*length == 0)
        *enabled = 0;
}

static u32 sweep_next(const GBAudio* a)
{
    const u32 shadow = a->sweep_shadow;
    const u32 delta = shadow >> (a->nr10 & 7);
    return (a->nr10 & 0x08) ? (u16)(shadow - delta) : (u16)(shadow + delta);
}

static void clock_sweep(GBAudio* a)
{
    if (!a->sweep_enabled || !a->ch1_enabled)
        return;
    if (--a->sweep_countdown > 0)
        return;
    const u32 period = (a->nr10 >> 4) & 7;
    a->sweep_countdown = period ? (i32)period : 8;
    if (period == 0 || (a->nr10 & 7) == 0)
        return;
    const u32 next = sweep_next(a);
    if (next > 0x7FF) {
        a->ch1_enabled = 0;
        return;
    }
    a->sweep_shadow = (u16)next;
    a->nr13 = (u8)(next & 0xFF);
    a->nr14 = (u8)((a->nr14 & ~7u) | (next >> 8));
    if (sweep_next(a) >= 0x800)
        a->ch1_enabled = 0;
}

static void clock_envelope(u8 nrx2, i32* volume, i32* countdown)
{
    if (*countdown > 0)
        --*countdown;
    if (*countdown != 0)
        return;
    const i32 period = nrx2 & 7;
    if (period == 0) {
        *countdown = 8;
        return;
    }
    *countdown = period;
    if (nrx2 & 0x08) {
        if (*volume < 15)
            ++*volume;
    } else if (*volume > 0) {
        --*volume;
    }
}

static void frame_sequencer_step(GBAudio* a)
{
    forget_voices(a);
    const u32 previous = a->frame_step;
    a->frame_step = (previous + 1) & 7;
    if (previous & 1) {
        clock_length(&a->ch1_length, a->ch1_length_enable, &a->ch1_enabled);
        clock_length(&a->ch2_length, a->ch2_length_enable, &a->ch2_enabled);
        clock_length(&a->ch3_length, a->ch3_length_enable, &a->ch3_enabled);
        clock_length(&a->ch4_length, a->ch4_length_enable, &a->ch4_enabled);
    }
    if (a->frame_step == 2 || a->frame_step == 6)
        clock_sweep(a);
    if (a->frame_step == 7) {
        if (a->ch1_enabled)
            clock_envelope(a->nr12, &a->ch1_volume, &a->ch1_envelope);
        if (a->ch2_enabled)
            clock_envelope(a->nr22, &a->ch2_volume, &a->ch2_envelope);
        if (a->ch4_enabled)
            clock_envelope(a->nr42, &a->ch4_volume, &a->ch4_envelope);
    }
}

void gb_audio_div_tick(GBAudio* a, u16 old_div, u16 new_div, bool double_speed)
{
    // The watched bit falls at every multiple of 0x2000 (0x4000 in double speed) that the
    // counter passes walking forward from the old value to the new one.
    const u32 shift = double_speed ? 14 : 13;
    const u32 delta = (u16)(new_div - old_div);
    const u32 edges = ((old_div & ((1u << shift) - 1)) + delta) >> shift;
    if (edges == 0 || !a || !(a->nr52 & POWER))
        return;
    sync_channels(a);
    for (u32 i = 0; i < edges; i++)
        frame_sequencer_step(a);
}

void gb_audio_div_reset(GBAudio* a, u16 old_div, bool double_speed)
{
    // The write clears the counter: when the watched bit was set, that is a falling edge.
    const u32 bit = double_speed ? 0x2000 : 0x1000;
    if (!a || !(a->nr52 & POWER) || !(old_div & bit))
        return;
    sync_channels(a);
    frame_sequencer_step(a);
}

// ---------------------------------------------------------------------------------------
// Registers

static const char* const REGISTER_NAMES[0x17] = {
    "NR10", "NR11", "NR12", "NR13", "NR14", "WAVE", "NR21", "NR22", "NR23", "NR24", "NR30", "NR31",
    "NR32", "NR33", "NR34", "WAVE", "NR41", "NR42", "NR43", "NR44", "NR50", "NR51", "NR52",
};

static const char* register_name(u16 address)
{
    if (address >= 0xFF10 && address <= 0xFF26)
        return REGISTER_NAMES[address - 0xFF10];
    if (address >= 0xFF30)
        return "WAVE";
    return "UNUSED";
}

u8 gb_audio_read(GBContext* ctx, u16 address)
{
    GBAudio* a = ctx ? ctx->apu : nullptr;
    if (!a)
        return 0xFF;
    if (address >= 0xFF30 && address <= 0xFF3F) {
        if (a->ch3_enabled) {
            sync_channels(a);
            return a->wave[((u32)a->ch3_position & 31) >> 1];
        }
        return a->wave[address - 0xFF30];
    }
    switch (address) {
    case 0xFF10: return a->nr10 | 0x80;
    case 0xFF11: return a->nr11 | 0x3F;
    case 0xFF12: return a->nr12;
    case 0xFF14: return a->nr14 | 0xBF;
    case 0xFF16: return a->nr21 | 0x3F;
    case 0xFF17: return a->nr22;
    case 0xFF19: return a->nr24 | 0xBF;
    case 0xFF1A: return a->nr30 | 0x7F;
    case 0xFF1C: return a->nr32 | 0x9F;
    case 0xFF1E: return a->nr34 | 0xBF;
    case 0xFF21: return a->nr42;
    case 0xFF22: return a->nr43;
    case 0xFF23: return a->nr44 | 0xBF;
    case 0xFF24: return a->nr50;
    case 0xFF25: return a->nr51;
    case 0xFF26:
        return (u8)((a->nr52 & 0x80) | 0x70 | (a->ch1_enabled ? 1 : 0) | (a->ch2_enabled ? 2 : 0) |
                    (a->ch3_enabled ? 4 : 0) | (a->ch4_enabled ? 8 : 0));
    default: return 0xFF;
    }
}

static void power_off(GBAudio* a)
{
    // Everything from NR10 up to NR51 (wave memory included) clears; the DC blocker's
    // history survives.
    memset(a, 0, offsetof(GBAudio, nr52));
    a->frame_step = 7;
    a->cycles = 0;
    a->sample_acc = 0;
    a->last_left = 0;
    a->last_right = 0;
}

static void power_on(GBAudio* a)
{
    a->frame_step = 7;
    a->cycles = 0;
    a->sample_acc = 0;
    a->last_left = 0;
    a->last_right = 0;
}

static void write_nr52(GBContext* ctx, GBAudio* a, u8 value)
{
    const bool was_on = (a->nr52 & POWER) != 0;
    if (value & POWER) {
        a->nr52 = (u8)(POWER | (a->nr52 & 0x0F));
        if (!was_on) {
            power_on(a);
            reset_budget(a);
            audio_debug_dump_state(ctx, a, "nr52-power-on");
        }
        return;
    }
    power_off(a);
    a->nr52 = (u8)(a->nr52 & 0x0F);
    reset_budget(a);
    audio_debug_dump_state(ctx, a, "nr52-power-off");
}

static void trigger_envelope(u8 nrx2, u8* enabled, i32* length, i32* volume, i32* countdown)
{
    *enabled = nrx2 >= 8;
    if (*length == 0)
        *length = SQUARE_LENGTH;
    *volume = nrx2 >> 4;
    *countdown = (nrx2 & 7) ? (nrx2 & 7) : 8;
}

static void trigger_ch1(GBAudio* a)
{
    trigger_envelope(a->nr12, &a->ch1_enabled, &a->ch1_length, &a->ch1_volume, &a->ch1_envelope);
    a->ch1_timer = 0;
    a->ch1_duty_pos = 0;
    a->sweep_shadow = (u16)frequency(a->nr13, a->nr14);
    const u32 period = (a->nr10 >> 4) & 7;
    a->sweep_countdown = period ? (i32)period : 8;
    a->sweep_enabled = period != 0 || (a->nr10 & 7) != 0;
    if ((a->nr10 & 7) != 0 && sweep_next(a) >= 0x800)
        a->ch1_enabled = 0;
}

static void trigger_ch2(GBAudio* a)
{
    trigger_envelope(a->nr22, &a->ch2_enabled, &a->ch2_length, &a->ch2_volume, &a->ch2_envelope);
    a->ch2_timer = 0;
    a->ch2_duty_pos = 0;
}

static void trigger_ch3(GBAudio* a)
{
    a->ch3_enabled = (a->nr30 & 0x80) ? 1 : 0;
    if (a->ch3_length == 0)
        a->ch3_length = WAVE_LENGTH;
    a->ch3_position = 0;
    a->ch3_timer = 0;
}

static void trigger_ch4(GBAudio* a)
{
    trigger_envelope(a->nr42, &a->ch4_enabled, &a->ch4_length, &a->ch4_volume, &a->ch4_envelope);
    a->ch4_timer = 0;
    a->ch4_lfsr = 0x7FFF;
}

// NRx4: length enable from bit 6, bit 7 triggers.
static bool write_control(u8* reg, u8* length_enable, u8 value)
{
    *reg = value;
    *length_enable = (value >> 6) & 1;
    return (value & 0x80) != 0;
}

void gb_audio_write(GBContext* ctx, u16 address, u8 value)
{
    GBAudio* a = ctx ? ctx->apu : nullptr;
    if (!a)
        return;
    if (audio_debug_trace_enabled())
        audio_debug_trace_log("[WRITE] cyc=%u addr=%04X %s <= %02X", ctx->cycles, address,
                              register_name(address), value);
    sync_channels(a);
    forget_voices(a);
    if (address >= 0xFF30 && address <= 0xFF3F) {
        if (!a->ch3_enabled)
            a->wave[address - 0xFF30] = value;
        return;
    }
    if (address == 0xFF26) {
        write_nr52(ctx, a, value);
        return;
    }
    if (!(a->nr52 & POWER))
        return;
    switch (address) {
    case 0xFF10: a->nr10 = value; break;
    case 0xFF11:
        a->nr11 = value;
        a->ch1_length = SQUARE_LENGTH - (value & 0x3F);
        break;
    case 0xFF12:
        a->nr12 = value;
        if (value <= 7)
            a->ch1_enabled = 0;
        break;
    case 0xFF13: a->nr13 = value; break;
    case 0xFF14:
        if (write_control(&a->nr14, &a->ch1_length_enable, value)) {
            trigger_ch1(a);
            audio_debug_dump_state(ctx, a, "trigger-ch1");
        }
        break;
    case 0xFF16:
        a->nr21 = value;
        a->ch2_length = SQUARE_LENGTH - (value & 0x3F);
        break;
    case 0xFF17:
        a->nr22 = value;
        if (value <= 7)
            a->ch2_enabled = 0;
        break;
    case 0xFF18: a->nr23 = value; break;
    case 0xFF19:
        if (write_control(&a->nr24, &a->ch2_length_enable, value)) {
            trigger_ch2(a);
            audio_debug_dump_state(ctx, a, "trigger-ch2");
        }
        break;
    case 0xFF1A:
        a->nr30 = value;
        if (!(value & 0x80))
            a->ch3_enabled = 0;
        break;
    case 0xFF1B:
        a->nr31 = value;
        a->ch3_length = WAVE_LENGTH - value;
        break;
    case 0xFF1C: a->nr32 = value; break;
    case 0xFF1D: a->nr33 = value; break;
    case 0xFF1E:
        if (write_control(&a->nr34, &a->ch3_length_enable, value)) {
            trigger_ch3(a);
            audio_debug_dump_state(ctx, a, "trigger-ch3");
        }
        break;
    case 0xFF20:
        a->nr41 = value;
        a->ch4_length = SQUARE_LENGTH - (value & 0x3F);
        break;
    case 0xFF21:
        a->nr42 = value;
        if (value <= 7)
            a->ch4_enabled = 0;
        break;
    case 0xFF22: a->nr43 = value; break;
    case 0xFF23:
        if (write_control(&a->nr44, &a->ch4_length_enable, value)) {
            trigger_ch4(a);
            audio_debug_dump_state(ctx, a, "trigger-ch4");
        }
        break;
    case 0xFF24: a->nr50 = value; break;
    case 0xFF25: a->nr51 = value; break;
    default: break; // 0xFF15, 0xFF1F, 0xFF27-0xFF2F: nothing behind them
    }
}

// PCM12 / PCM34: the channels' current outputs, whatever the mix makes of them.
u8 gb_audio_read_pcm12(GBAudio* a)
{
    if (!a)
        return 0xFF;
    sync_channels(a);
    const bool powered = (a->nr52 & POWER) != 0;
    const u8 ch1 = (powered && a->ch1_enabled && square_high(a->nr11, a->ch1_duty_pos))
                       ? (u8)(a->ch1_volume & 0x0F)
                       : 0;
    const u8 ch2 = (powered && a->ch2_enabled && square_high(a->nr21, a->ch2_duty_pos))
                       ? (u8)(a->ch2_volume & 0x0F)
                       : 0;
    return (u8)(ch1 | (ch2 << 4));
}

u8 gb_audio_read_pcm34(GBAudio* a)
{
    if (!a)
        return 0xFF;
    sync_channels(a);
    const bool powered = (a->nr52 & POWER) != 0;
    const u8 ch3 = (powered && a->ch3_enabled) ? wave_sample(a) : 0;
    const u8 ch4 =
        (powered && a->ch4_enabled && !(a->ch4_lfsr & 1)) ? (u8)(a->ch4_volume & 0x0F) : 0;
    return (u8)(ch3 | (ch4 << 4));
}

// ---------------------------------------------------------------------------------------
// State blocks

u32 gb_audio_state_size(void) { return GB_AUDIO_STATE_SIZE; }

bool gb_audio_save_state(const GBAudio* apu, void* dst, u32 size)
{
    if (!apu || !dst || size != GB_AUDIO_STATE_SIZE)
        return false;
    GBAudio copy = *apu;
    sync_channels(&copy);
    copy.step_budget = 0; // rebuilt from the accumulator when the block is loaded
    memcpy(dst, &copy, sizeof copy);
    return true;
}

static bool in_range(i64 value, i64 low, i64 high) { return value >= low && value <= high; }

// Positions, counters and volumes within their tables; the field at 0x98 zero as saved.
static bool state_in_range(const GBAudio* s)
{
    return in_range(s->ch1_duty_pos, 0, 7) && in_range(s->ch2_duty_pos, 0, 7) &&
           in_range(s->ch3_position, 0, 31) && in_range(s->frame_step, 0, 7) &&
           in_range(s->ch1_volume, 0, 15) && in_range(s->ch2_volume, 0, 15) &&
           in_range(s->ch4_volume, 0, 15) && in_range(s->ch1_length, 0, SQUARE_LENGTH) &&
           in_range(s->ch2_length, 0, SQUARE_LENGTH) && in_range(s->ch3_length, 0, WAVE_LENGTH) &&
           in_range(s->ch4_length, 0, SQUARE_LENGTH) && in_range(s->ch1_envelope, 0, 8) &&
           in_range(s->ch2_envelope, 0, 8) && in_range(s->ch4_envelope, 0, 8) &&
           in_range(s->sweep_countdown, 0, 8) && s->sweep_shadow <= 0x7FF &&
           s->ch4_lfsr <= 0x7FFF && s->sample_acc < GB_AUDIO_SAMPLE_STEP &&
           s->step_budget == 0;
}

bool gb_audio_load_state(GBAudio* apu, const void* src, u32 size)
{
    if (!apu || !src || size != GB_AUDIO_STATE_SIZE)
        return false;
    GBAudio loaded;
    memcpy(&loaded, src, sizeof loaded);
    if (!state_in_range(&loaded))
        return false;
    *apu = loaded;
    forget_voices(apu);
    reset_budget(apu);
    return true;
}

// ---------------------------------------------------------------------------------------
// Co-simulation

static u64 fnv(u64 hash, u64 value, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= FNV_PRIME;
    }
    return hash;
}

u64 gb_audio_cosim_hash(const GBAudio* apu)
{
    if (!apu)
        return FNV_BASIS;
    GBAudio s = *apu;
    sync_channels(&s);
    s.step_budget = 0; // as saved
    u64 h = FNV_BASIS;
    const u8 ch1_regs[5] = {s.nr10, s.nr11, s.nr12, s.nr13, s.nr14};
    for (u8 r : ch1_regs)
        h = fnv(h, r, 1);
    h = fnv(h, s.unused06, 2);
    h = fnv(h, (u32)s.ch1_length, 4);
    h = fnv(h, s.ch1_length_enable, 1);
    h = fnv(h, (u32)s.ch1_volume, 4);
    h = fnv(h, (u32)s.ch1_envelope, 4);
    h = fnv(h, s.ch1_enabled, 1);
    h = fnv(h, (u32)s.sweep_countdown, 4);
    h = fnv(h, s.sweep_shadow, 2);
    h = fnv(h, s.sweep_enabled, 1);
    h = fnv(h, s.ch1_timer, 4);
    h = fnv(h, (u32)s.ch1_duty_pos, 4);
    const u8 ch2_regs[4] = {s.nr21, s.nr22, s.nr23, s.nr24};
    for (u8 r : ch2_regs)
        h = fnv(h, r, 1);
    h = fnv(h, s.unused30, 2);
    h = fnv(h, (u32)s.ch2_length, 4);
    h = fnv(h, s.ch2_length_enable, 1);
    h = fnv(h, (u32)s.ch2_volume, 4);
    h = fnv(h, (u32)s.ch2_envelope, 4);
    h = fnv(h, s.ch2_enabled, 1);
    h = fnv(h, s.ch2_timer, 4);
    h = fnv(h, (u32)s.ch2_duty_pos, 4);
    const u8 ch3_regs[5] = {s.nr30, s.nr31, s.nr32, s.nr33, s.nr34};
    for (u8 r : ch3_regs)
        h = fnv(h, r, 1);
    for (u8 w : s.wave)
        h = fnv(h, w, 1);
    h = fnv(h, s.unused66, 2);
    h = fnv(h, (u32)s.ch3_length, 4);
    h = fnv(h, s.ch3_length_enable, 1);
    h = fnv(h, s.ch3_enabled, 1);
    h = fnv(h, (u32)s.ch3_position, 4);
    h = fnv(h, s.ch3_timer, 4);
    const u8 ch4_regs[4] = {s.nr41, s.nr42, s.nr43, s.nr44};
    for (u8 r : ch4_regs)
        h = fnv(h, r, 1);
    h = fnv(h, (u32)s.ch4_length, 4);
    h = fnv(h, s.ch4_length_enable, 1);
    h = fnv(h, (u32)s.ch4_volume, 4);
    h = fnv(h, (u32)s.ch4_envelope, 4);
    h = fnv(h, s.ch4_lfsr, 2);
    h = fnv(h, s.ch4_enabled, 1);
    h = fnv(h, s.ch4_timer, 4);
    h = fnv(h, s.nr50, 1);
    h = fnv(h, s.nr51, 1);
    h = fnv(h, s.nr52, 1);
    h = fnv(h, s.step_budget, 4);
    h = fnv(h, s.frame_step, 4);
    return h;
}

void gb_audio_cosim_inject(GBAudio* apu)
{
    if (apu)
        apu->ch4_lfsr ^= 1;
}
