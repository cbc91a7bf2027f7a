// Sound unit clocking: the channel timers, the mix and the DC blocker, and the runs of ticks that
// make the sample pairs.
//
// gb_audio_step runs once per emulated instruction, so its common path (in the header) only
// counts the cycles down (step_budget); the channel timers run in one batch when a sample
// falls due or before anything reads or changes the channels. Timers advance by whole
// periods, so a batch gives exactly what running them call by call would give.
//
// Between two edges of the channels' outputs (a timer period after which an audible channel's
// output changes, a write, a frame-sequencer step) the mix is constant, so a run of ticks finds
// the next edge once and runs its pairs as the blocker's recurrence on a constant input, each
// channel's timer advanced at its own edges only; single ticks do the same with the timers left
// behind the pairs (with a callback) or the pairs put off (without one). A wait of the machine is
// one such run across the frame-sequencer steps that its ticks bring, each step made in it where
// the ticks one by one make it. The re-render and the debug capture look at every pair's channels;
// with either on, each pair runs the channels for itself.
#include <cstdint>
#include <cstring>

#include "runtime/devices/audio_unit.h"
#include "runtime/devices/psg_shadow.h"

constexpr u8 DUTY_CYCLES[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 0},
};
const u8 NOISE_DIVISORS[8] = {8, 16, 32, 48, 64, 80, 96, 112};

static bool s_pair_by_pair = false;

void gb_audio_set_pair_by_pair(bool on) { s_pair_by_pair = on; }

// ---------------------------------------------------------------------------------------
// Channel timers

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

// Up to 14 shifts of the noise register at once. In 15-bit mode bit i after k shifts is bit i + k
// before, or for the top k bits the feedback of bits i + k - 15 and i + k - 14, all known while
// k <= 14. In 7-bit mode the low seven bits are a register of their own in the same way (k <= 6),
// and bits 7-14 hold the last eight feedback bits, which are also its newest bits.
static constexpr u32 noise_shift_few(u32 lfsr, u32 k, bool short_mode)
{
    if (!short_mode)
        return ((lfsr >> k) | (((lfsr ^ (lfsr >> 1)) & ((1u << k) - 1)) << (15 - k))) & 0x7FFF;
    const u32 mask = (1u << k) - 1;
    const u32 low = lfsr & 0x7F;
    const u32 new_low = (low >> k) | (((low ^ (low >> 1)) & mask) << (7 - k));
    const u32 high = (lfsr >> k) & 0x7F80 & ((1u << (15 - k)) - 1);
    return (high | (((new_low >> (7 - k)) & mask) << (15 - k)) | new_low) & 0x7FFF;
}

// The shifts are linear in the register's 15 bits: 2^j shifts of the register are the sum of the
// columns of the bits set in it, column i being 2^j shifts of bit i alone. The sums are kept for
// each five bits of the register, so that 2^j shifts take three looks.
struct NoiseJumps {
    u16 part[2][15][3][32]; // [7-bit mode][j][bits 5c to 5c + 4][those bits]
};

static constexpr NoiseJumps noise_jumps()
{
    u16 column[2][15][15] = {}; // [7-bit mode][j][i]
    NoiseJumps jumps = {};
    for (u32 mode = 0; mode < 2; mode++) {
        for (u32 i = 0; i < 15; i++)
            column[mode][0][i] = (u16)noise_shift_few(1u << i, 1, mode != 0);
        for (u32 j = 1; j < 15; j++)
            for (u32 i = 0; i < 15; i++) {
                const u32 once = column[mode][j - 1][i];
                u32 twice = 0;
                for (u32 b = 0; b < 15; b++)
                    if ((once >> b) & 1)
                        twice ^= column[mode][j - 1][b];
                column[mode][j][i] = (u16)twice;
            }
        for (u32 j = 0; j < 15; j++)
            for (u32 c = 0; c < 3; c++)
                for (u32 bits = 1; bits < 32; bits++)
                    jumps.part[mode][j][c][bits] = (u16)(jumps.part[mode][j][c][bits & (bits - 1)] ^
                                                         column[mode][j][5 * c + (u32)__builtin_ctz(bits)]);
    }
    return jumps;
}

static constexpr NoiseJumps kNoiseJumps = noise_jumps();

// `steps` shifts of the noise register at once (a 15-bit register). A timer left to run long (a
// silent channel over a wait) takes up to the cap's 32767 shifts in one call: those go by the
// powers of two, the rest 14 or 6 at a time.
static u32 noise_shift_many(u32 lfsr, u64 steps, bool short_mode)
{
    if (steps >= 96 && steps < (1u << 15) && lfsr <= 0x7FFF) {
        const auto& parts = kNoiseJumps.part[short_mode ? 1 : 0];
        for (u32 left = (u32)steps; left; left &= left - 1) {
            const auto& part = parts[__builtin_ctz(left)];
            lfsr = part[0][lfsr & 31] ^ part[1][(lfsr >> 5) & 31] ^ part[2][lfsr >> 10];
        }
        return lfsr;
    }
    const u32 most = short_mode ? 6 : 14;
    while (steps) {
        const u32 k = steps < most ? (u32)steps : most;
        lfsr = noise_shift_few(lfsr, k, short_mode);
        steps -= k;
    }
    return lfsr & 0x7FFF;
}

// An audible channel's clock runs at its edges, a few shifts apart: those take one look.
static inline u32 noise_shift(u32 lfsr, u64 steps, bool short_mode)
{
    if (steps <= (short_mode ? 6u : 14u))
        return noise_shift_few(lfsr, (u32)steps, short_mode);
    return noise_shift_many(lfsr, steps, short_mode);
}

// The part of the set-up that the timers take (the rest stays unset).
static void timers_of(const GBAudio* a, Voices& v)
{
    // NOISE_DIVISORS as an odd factor (by its magic number, 2^32 / factor rounded up, or 2^32 for
    // 1) and a shift.
    static const u64 kNoiseMagic[8] = {
        1ull << 32, 1ull << 32, 1ull << 32, (1ull << 32) / 3 + 1, 1ull << 32, (1ull << 32) / 5 + 1, (1ull << 32) / 3 + 1,
        (1ull << 32) / 7 + 1,
    };
    static const u8 kNoiseShift[8] = {3, 4, 5, 4, 6, 4, 5, 4};
    v.period[0] = (2048 - audio_frequency(a->nr13, a->nr14)) * 4;
    v.period[1] = (2048 - audio_frequency(a->nr23, a->nr24)) * 4;
    v.period[2] = (2048 - audio_frequency(a->nr33, a->nr34)) * 2;
    v.period[3] = (u32)NOISE_DIVISORS[a->nr43 & 7] << (a->nr43 >> 4); // at least 8
    v.timer_on = (u8)((a->ch1_enabled ? 1 : 0) | (a->ch2_enabled ? 2 : 0) | (a->ch3_enabled ? 4 : 0) |
                      (a->ch4_enabled ? 8 : 0));
    v.noise_short = (a->nr43 & 0x08) ? 1 : 0;
    v.noise_shift = (u8)(kNoiseShift[a->nr43 & 7] + (a->nr43 >> 4));
    v.noise_magic = kNoiseMagic[a->nr43 & 7];
    v.noise_limit = (u64)(v.noise_short ? NOISE_STEP_CAP_7BIT : NOISE_STEP_CAP_15BIT) * v.period[3];
}

Voices audio_voices_of(const GBAudio* a)
{
    static const u8 kWaveShift[4] = {4, 0, 1, 2};
    // NR51's four bits for one side as the bytes of the routed channels.
    static const u32 kRouted[16] = {
        0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
        0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
    };
    Voices v;
    timers_of(a, v);
    v.sounding = (u8)(v.timer_on & ((a->nr12 >= 0x10 ? 1 : 0) | (a->nr22 >= 0x10 ? 2 : 0) |
                                    ((a->nr30 & 0x80) ? 4 : 0) | (a->nr42 >= 0x10 ? 8 : 0)));
    v.volume[0] = (u8)a->ch1_volume;
    v.volume[1] = (u8)a->ch2_volume;
    v.volume[2] = 0;
    v.volume[3] = (u8)a->ch4_volume;
    v.duty[0] = (u8)(a->nr11 >> 6);
    v.duty[1] = (u8)(a->nr21 >> 6);
    v.wave_shift = kWaveShift[(a->nr32 >> 5) & 3];
    v.audible = (u8)(v.sounding & ((v.volume[0] ? 1 : 0) | (v.volume[1] ? 2 : 0) | (v.wave_shift < 4 ? 4 : 0) |
                                   (v.volume[3] ? 8 : 0)));
    v.wave_changes = 0;
    for (u32 p = 0; (v.audible & 4) && p < 32; p++) {
        const u32 q = (p + 31) & 31;
        const u32 here = ((p & 1) ? (a->wave[p >> 1] & 0x0F) : (a->wave[p >> 1] >> 4)) >> v.wave_shift;
        const u32 before = ((q & 1) ? (a->wave[q >> 1] & 0x0F) : (a->wave[q >> 1] >> 4)) >> v.wave_shift;
        v.wave_changes |= (u32)(here != before) << p;
    }
    v.left_mask = kRouted[a->nr51 >> 4];
    v.right_mask = kRouted[a->nr51 & 15];
    v.left_gain = (((a->nr50 >> 4) & 7) + 1) * 64;
    v.right_gain = ((a->nr50 & 7) + 1) * 64;
    return v;
}

size_t audio_unit_size(void) { return sizeof(AudioUnit); }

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

// Runs channel k + 1's timer, when it is enabled, for one call's worth of cycles.
template <u32 k>
__attribute__((always_inline)) static inline void advance_channel(Clocks& c, const Voices& v, u32 cycles)
{
    if (!(v.timer_on & (1u << k)))
        return;
    if constexpr (k < 2) {
        const u64 steps = timer_periods(&c.timer[k], v.period[k], cycles);
        if (steps)
            c.duty_pos[k] = (c.duty_pos[k] + (u32)(steps & 7)) & 7;
    } else if constexpr (k == 2) {
        const u64 steps = timer_periods(&c.timer[2], v.period[2], cycles);
        if (steps)
            c.wave_pos = (c.wave_pos + (u32)(steps & 31)) & 31;
    } else {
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

// Runs the enabled channels' timers for one call's worth of cycles.
static inline void advance_clocks(Clocks& c, const Voices& v, u32 cycles)
{
    advance_channel<0>(c, v, cycles);
    advance_channel<1>(c, v, cycles);
    advance_channel<2>(c, v, cycles);
    advance_channel<3>(c, v, cycles);
}

// A tick's call of the timers: the cycles counted before it (`earlier`) and its own, in one call
// unless their sum wraps. Returns the sum.
static inline u32 advance_call(Clocks& c, const Voices& v, u32 earlier, u32 cycles)
{
    const u32 span = earlier + cycles;
    if (span >= cycles) {
        advance_clocks(c, v, span);
    } else {
        advance_clocks(c, v, earlier);
        advance_clocks(c, v, cycles);
    }
    return span;
}

// ---------------------------------------------------------------------------------------
// Mix

// Channel k + 1's output from `c` and `v`, in byte k.
template <u32 k>
__attribute__((always_inline)) static inline u32 channel_output(const Clocks& c, const Voices& v, const u8* wave)
{
    if (!(v.sounding & (1u << k)))
        return 0;
    if constexpr (k < 2) {
        return DUTY_CYCLES[v.duty[k]][c.duty_pos[k] & 7] ? (u32)v.volume[k] << (8 * k) : 0;
    } else if constexpr (k == 2) {
        const u32 pos = c.wave_pos & 31;
        const u8 byte = wave[pos >> 1];
        const u8 sample = (pos & 1) ? (byte & 0x0F) : (byte >> 4);
        return (u32)(sample >> v.wave_shift) << 16;
    } else {
        return (c.lfsr & 1) ? 0 : (u32)v.volume[3] << 24;
    }
}

// channel_outputs from `c` and `v`: channel i + 1 in byte i.
static inline u32 clock_outputs(const Clocks& c, const Voices& v, const u8* wave)
{
    return channel_output<0>(c, v, wave) | channel_output<1>(c, v, wave) | channel_output<2>(c, v, wave) |
           channel_output<3>(c, v, wave);
}

// The sum of a word's four bytes (each at most 15, so no carry leaves its byte).
static inline i32 byte_sum(u32 x) { return (i32)((x * 0x01010101u) >> 24); }

// The blocker's inputs, left and right, for the channel outputs in `outputs`.
struct MixIn {
    i32 left, right;
};

static inline MixIn mix_in(const Voices& v, u32 outputs)
{
    return MixIn{byte_sum(outputs & v.left_mask) * v.left_gain, byte_sum(outputs & v.right_mask) * v.right_gain};
}

// DC blocker with a pole of 255/256; the division rounds down (towards minus infinity).
static inline i16 dc_block(i32 in, i32* prev_in, i32* prev_out)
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

static inline i16 clamp_pair(i32 out) { return (i16)(out < -32768 ? -32768 : (out > 32767 ? 32767 : out)); }

// Whether clamp_pair leaves `out` as it is.
static inline bool in_pair_range(i32 out) { return (u32)out + 32768u <= 0xFFFFu; }

static inline i32 pole(i32 out) { return (i32)(((i64)out * 32640) >> 15); }

// The pole takes x to floor(x - x / 256): from above 0 it falls by at least 1 a pair, from below
// -255 it rises, and from -255 up to 0 it stays where it is.
static inline bool pole_settled(i32 out) { return (u32)out + 255u <= 255u; }

// 2^20 / k rounded up, for the pole's steps k up to 256: (d x kStepInverses.of[k]) >> 20 is d / k
// rounded down for every d below 512 (d times the rounding stays below 2^20, and the product
// below 2^32).
struct StepInverses {
    u32 of[257];
};

static constexpr StepInverses step_inverses()
{
    StepInverses t = {};
    for (u32 k = 1; k <= 256; k++)
        t.of[k] = ((1u << 20) + k - 1) / k;
    return t;
}

static constexpr StepInverses kStepInverses = step_inverses();

static constexpr bool step_inverses_exact()
{
    for (u32 k = 1; k <= 256; k++)
        for (u32 d = 0; d < 512; d++)
            if (((d * kStepInverses.of[k]) >> 20) != d / k)
                return false;
    return true;
}
static_assert(step_inverses_exact());

// `n` moves of one output by the pole at once. The pole takes x to x - ceil(x / 256), so over a
// band of 256 outputs where that ceiling stays one value the output moves by the same step each
// pair: from above 0 it falls by k = ceil(x / 256) for ceil((x - 256 (k - 1)) / k) more pairs,
// from below -255 it rises by j = floor(-x / 256) for floor((-x mod 256) / j) + 1. A band taken
// whole leaves the output in the next band nearer 0 (its step one less), so only the first band's
// step is worked out from the output. Only outputs far past the pairs' range (steps above 256) go
// one at a time.
static i32 pole_run(i32 x, u64 n)
{
    constexpr i32 kFar = 256 * 256;
    for (; n && (x > kFar || x < -kFar); n--)
        x = pole(x);
    if (n == 0 || pole_settled(x))
        return x;
    if (x > 0) {
        // x = 256 (step - 1) + into, into from 1 to 256.
        u32 step = ((u32)x + 255) >> 8;
        u32 into = (u32)x - 256 * (step - 1);
        for (;;) {
            const u32 pairs = ((into + step - 1) * kStepInverses.of[step]) >> 20;
            if (n < pairs)
                return x - (i32)((u32)n * step);
            x -= (i32)(pairs * step);
            n -= pairs;
            if (--step == 0 || n == 0)
                return x;
            into = (u32)x - 256 * (step - 1);
        }
    }
    // -x = 256 step + into, into from 0 to 255.
    u32 step = (0u - (u32)x) >> 8;
    for (;;) {
        const u32 into = (0u - (u32)x) - 256 * step;
        const u32 pairs = ((into * kStepInverses.of[step]) >> 20) + 1;
        if (n < pairs)
            return x + (i32)((u32)n * step);
        x += (i32)(pairs * step);
        n -= pairs;
        if (--step == 0 || n == 0)
            return x;
    }
}

// One move of an output by the pole; outputs within the pairs' range (kInRange) keep their
// products with the pole within 32 bits.
template <bool kInRange>
static inline i32 pole_step(i32 out)
{
    if constexpr (kInRange)
        return (out * 32640) >> 15;
    else
        return pole(out);
}

struct PoleOut {
    i32 left, right;
};

// pole_pairs with a callback, each pair handed out as it is made. Only the context, the count and
// the two outputs live across the call, each in a register that the call keeps (paired in a vector
// register the outputs went through memory around every call); the callback may take itself out
// among the pairs.
template <bool kInRange>
__attribute__((noinline)) static PoleOut pole_pairs_to_host(GBContext* ctx, u64 n, i32 left, i32 right)
{
    for (; n; n--) {
        left = pole_step<kInRange>(left), right = pole_step<kInRange>(right);
        asm("" : "+r"(left), "+r"(right));
        if (const auto take = ctx->callbacks.audio_sample) {
            if constexpr (kInRange)
                take(ctx, (i16)left, (i16)right);
            else
                take(ctx, clamp_pair(left), clamp_pair(right));
        }
    }
    return {left, right};
}

// `n` moves of both outputs by the pole, band by band, once for both where they stand alike (a mix
// routed and scaled alike to both, as most music is).
static inline void pole_both(u64 n, i32& out_left, i32& out_right)
{
    if (out_left == out_right)
        out_left = out_right = pole_run(out_left, n);
    else
        out_left = pole_run(out_left, n), out_right = pole_run(out_right, n);
}

// `n` pairs on a mix that the blocker has already taken in (its last input is the mix): each only
// moves the outputs by the pole, and goes to the host's callback. With no callback only the last
// outputs are wanted (pole_both). The pole only brings the outputs nearer to 0, so outputs that
// start within the pairs' range (kInRange) need no clamping.
template <bool kInRange>
static inline void pole_pairs(GBContext* ctx, u64 n, i32& out_left, i32& out_right)
{
    if (ctx && ctx->callbacks.audio_sample) {
        const PoleOut out = pole_pairs_to_host<kInRange>(ctx, n, out_left, out_right);
        out_left = out.left, out_right = out.right;
    } else {
        pole_both(n, out_left, out_right);
    }
}

// ---------------------------------------------------------------------------------------
// Edges of the outputs

// Steps of a square channel from a duty position until its output changes (each row holds both
// levels, so at most 7).
struct DutyRuns {
    u8 steps[4][8];
};

static constexpr DutyRuns duty_runs()
{
    DutyRuns r = {};
    for (u32 row = 0; row < 4; row++)
        for (u32 pos = 0; pos < 8; pos++) {
            u32 s = 1;
            while (DUTY_CYCLES[row][(pos + s) & 7] == DUTY_CYCLES[row][pos])
                s++;
            r.steps[row][pos] = (u8)s;
        }
    return r;
}

static constexpr DutyRuns kDutyRuns = duty_runs();

// Cycles from a timer until `steps` periods have completed (0 when the timer already stands past
// its period, as a loaded block may hold it).
static inline u64 cycles_to_steps(u32 timer, u32 period, u32 steps)
{
    return timer >= period ? 0 : (u64)(period - timer) + (u64)(steps - 1) * period;
}

// Cycles from channel k + 1's clock until its output may change, where it is audible: the steps
// of a square's duty row, the wave's next change of sample, the noise register's next other bit.
template <u32 k>
__attribute__((always_inline)) static inline u64 output_room(const Clocks& c, const Voices& v)
{
    if constexpr (k < 2) {
        return cycles_to_steps(c.timer[k], v.period[k], kDutyRuns.steps[v.duty[k]][c.duty_pos[k] & 7]);
    } else if constexpr (k == 2) {
        // The next change after this position, the table read as a ring.
        const u32 from = (c.wave_pos + 1) & 31;
        const u32 ring = (v.wave_changes >> from) | (from ? v.wave_changes << (32 - from) : 0);
        return cycles_to_steps(c.timer[2], v.period[2], (u32)__builtin_ctz(ring) + 1);
    } else {
        // The output is bit 0; after k shifts it is bit k, known for k up to 14 (6 in 7-bit mode).
        const u32 known = v.noise_short ? 0x7E : 0x7FFE;
        const u32 other = (c.lfsr ^ (0u - (c.lfsr & 1))) & known;
        const u32 steps = other ? (u32)__builtin_ctz(other) : (v.noise_short ? 6 : 14);
        return cycles_to_steps(c.timer[3], v.period[3], steps);
    }
}

// Whether channel k + 1's output may change as its timer runs.
template <u32 k>
static inline bool output_moves(const Voices& v)
{
    return (v.audible & (1u << k)) && (k != 2 || v.wave_changes);
}

// Cycles from the noise timer in `c` below which one call of it stays short of its shift cap.
static inline u64 cap_room(const Clocks& c, const Voices& v)
{
    return c.timer[3] >= v.noise_limit ? 0 : v.noise_limit - c.timer[3];
}

// Cycles from the clocks in `c` below which running the timers leaves every output as it is and
// one call of them stays short of the noise channel's shift cap: whole periods add up, so calls
// that together stay below this give what one call gives.
static inline u32 steady_cycles(const Clocks& c, const Voices& v)
{
    u64 room = UINT32_MAX;
    if (v.timer_on & 8)
        room = cap_room(c, v);
    if (output_moves<0>(v)) {
        const u64 r = output_room<0>(c, v);
        room = r < room ? r : room;
    }
    if (output_moves<1>(v)) {
        const u64 r = output_room<1>(c, v);
        room = r < room ? r : room;
    }
    if (output_moves<2>(v)) {
        const u64 r = output_room<2>(c, v);
        room = r < room ? r : room;
    }
    if (output_moves<3>(v)) {
        const u64 r = output_room<3>(c, v);
        room = r < room ? r : room;
    }
    return (u32)room;
}

// steady_cycles for channel k + 1 alone, at most the largest 32-bit count.
template <u32 k>
__attribute__((always_inline)) static inline u32 channel_room(const Clocks& c, const Voices& v)
{
    u64 room = UINT32_MAX;
    if (k == 3 && (v.timer_on & 8)) {
        const u64 r = cap_room(c, v);
        room = r < room ? r : room;
    }
    if (output_moves<k>(v)) {
        const u64 r = output_room<k>(c, v);
        room = r < room ? r : room;
    }
    return (u32)room;
}

// ---------------------------------------------------------------------------------------
// Catching up

// Runs `counted` cycles from the record's clocks, over which every output stays as it is: the
// pairs that fall due within them all come from the outputs the clocks give now, whichever ticks
// the cycles came in (each pair's own tick ended within them), and the timers take them in one
// call, as they would take them in the ticks' calls (whole periods add up, and the span stays
// short of the noise channel's shift cap). The pairs go to `ctx`'s callback when there is one.
// Returns the pairs made.
// run_unchanged's pairs, from the channel outputs in `outputs`, the accumulator having taken the
// cycles (`due`); kept apart, so that a run that makes none goes without their frame.
__attribute__((noinline)) static u32 unchanged_pairs(GBContext* ctx, GBAudio* a, const Voices& v, u32 outputs, u64 due)
{
    const MixIn in = mix_in(v, outputs);
    due -= GB_AUDIO_SAMPLE_STEP;
    i16 left = dc_block(in.left, &a->dc_in_left, &a->dc_out_left);
    i16 right = dc_block(in.right, &a->dc_in_right, &a->dc_out_right);
    if (ctx)
        gb_audio_callback(ctx, left, right);
    u32 pairs = 1;
    i32 out_left = a->dc_out_left, out_right = a->dc_out_right;
    const u64 rest = due / GB_AUDIO_SAMPLE_STEP;
    due -= rest * GB_AUDIO_SAMPLE_STEP;
    pairs += (u32)rest;
    pole_pairs<false>(ctx, rest, out_left, out_right);
    left = clamp_pair(out_left), right = clamp_pair(out_right);
    a->dc_out_left = out_left, a->dc_out_right = out_right;
    a->last_left = left, a->last_right = right;
    a->sample_acc = (u32)due;
    return pairs;
}

static inline u32 run_unchanged(GBContext* ctx, GBAudio* a, const Voices& v, u32 counted)
{
    Clocks c = clocks_of(a);
    const u64 due = a->sample_acc + ((u64)counted << 16);
    const bool made = due >= GB_AUDIO_SAMPLE_STEP;
    const u32 outputs = made ? clock_outputs(c, v, a->wave) : 0;
    advance_clocks(c, v, counted);
    put_clocks(a, c);
    a->cycles += counted;
    if (made)
        return unchanged_pairs(ctx, a, v, outputs, due);
    a->sample_acc = (u32)due;
    return 0;
}

// Makes the pairs put off, if any, and leaves the budget counting to the next pair, as it would
// stand had none been put off: the cycles counted since the last of them stay counted, except
// that those that held the put-off pairs have run.
static void bring_to_pairs(GBContext* ctx, GBAudio* a, const Voices& v)
{
    const u32 counted = audio_counted_cycles(a);
    const u32 whole = audio_cycles_to_sample(a->sample_acc);
    if (counted < whole) {
        a->step_budget = whole - counted;
        audio_set_span(a, whole);
        return;
    }
    const u32 pairs = run_unchanged(ctx, a, v, counted);
    if (pairs)
        audio_stats_add_generated(pairs);
    audio_reset_budget(a);
}

// While every output stays as it is, the pairs need not be made at the ends of their ticks: the
// budget is stretched to the next edge of the outputs, from the clocks as they stand (the cycles
// counted since keep counting). Its caller sees that no callback takes the pairs (the host and
// the tests note when each one comes) and that neither the re-render nor the debug capture looks
// at each. The room it may be stretched to from the clocks, at most 2^20 cycles; none where a
// noise timer could reach its shift cap within a tick (the cap applies call by call, and the calls
// in which the pairs put off would have fallen due are not known).
static u32 put_off_room(const GBAudio* a, const Voices& v)
{
    constexpr u32 kSpanAtMost = 1u << 20;
    if (v.timer_on & 8) {
        const u64 cap = v.noise_short ? NOISE_STEP_CAP_7BIT : NOISE_STEP_CAP_15BIT;
        if ((cap - 1) * v.period[3] < (1u << 16) + 2 * 96)
            return 0;
    }
    const u32 room = steady_cycles(clocks_of(a), v);
    return room < kSpanAtMost ? room : kSpanAtMost;
}

// The budget stretched to `room` cycles from the clocks, `counted` of them counted already.
static void stretch_budget(GBContext* ctx, GBAudio* a, u32 room, u32 counted)
{
    a->step_budget = room - counted;
    audio_set_span(a, room);
    audio_unit_of(a)->stretched = true;
    audio_unit_of(a)->ctx = ctx;
}

// The pairs after the one just made put off (see put_off_room).
static void put_off_pairs(GBContext* ctx, GBAudio* a, const Voices& v)
{
    const u32 span = audio_span(a);
    const u32 room = put_off_room(a, v);
    if (room <= span)
        return;
    stretch_budget(ctx, a, room, span - a->step_budget);
}

// The pairs of a tick in which the budget runs out put off with those after them, where every
// output stays as it is over the cycles counted, the tick's own and at least a pair's more: they
// come from the outputs the clocks give, whichever ticks they fall due in, and the timers run over
// all of those cycles in one call when the pairs are made (see put_off_room). Returns whether it
// put them off.
static bool put_off_tick(GBContext* ctx, GBAudio* a, const Voices& v, u32 cycles)
{
    if (cycles < a->step_budget)
        return false;
    const u32 span = audio_counted_cycles(a) + cycles;
    if (span < cycles)
        return false;
    const u32 room = put_off_room(a, v);
    if ((u64)span + (GB_AUDIO_SAMPLE_STEP >> 16) + 1 >= room)
        return false;
    stretch_budget(ctx, a, room, span);
    return true;
}

void audio_run_lag_cycles(GBAudio* a)
{
    AudioUnit* unit = audio_unit_of(a);
    Clocks c = clocks_of(a);
    advance_clocks(c, audio_voices_kept(a), unit->lag);
    put_clocks(a, c);
    unit->lag = 0;
    unit->lag_room = 0;
}

void audio_sync_channels(GBAudio* a)
{
    audio_run_lag(a);
    if (!audio_powered(a))
        return;
    const u32 counted = audio_counted_cycles(a);
    const u32 before = a->step_budget;
    AudioUnit* unit = audio_unit_of(a);
    if (counted) {
        const u32 pairs = run_unchanged(unit->ctx, a, audio_voices_kept(a), counted);
        if (pairs)
            audio_stats_add_generated(pairs);
    }
    audio_reset_budget(a);
    // A budget brought nearer than it stood (pairs put off, or about to be) ends the generated
    // code's batch, whose slack was taken from it.
    if (a->step_budget < before && unit->ctx)
        unit->ctx->tick_look_again = 1;
}

GBAudio audio_record_caught_up(const GBAudio* a)
{
    GBAudio s = *a;
    if (const u32 lag = audio_lag(a)) {
        Voices v;
        timers_of(&s, v);
        Clocks c = clocks_of(&s);
        advance_clocks(c, v, lag);
        put_clocks(&s, c);
    }
    const u32 counted = audio_counted_cycles(a);
    if (counted) {
        // A copy has no set-up beside it; the timers' part serves while no pair falls due.
        Voices v;
        if (counted >= audio_cycles_to_sample(s.sample_acc))
            v = audio_voices_of(&s);
        else
            timers_of(&s, v);
        run_unchanged(nullptr, &s, v, counted);
    }
    s.step_budget = 0;
    return s;
}

// ---------------------------------------------------------------------------------------
// Runs of ticks

// The pairs of a stretch on a constant mix that the blocker has already taken in (its last input
// is the mix), so each pair only moves its output by the pole, on ticks of 1 << kShift cycles, up
// to the next edge (`room` cycles away) or the end of the run: the ticks, the room and the
// accumulator are taken past them. Returns the pairs, which its caller makes. A tick of 2 or 4
// cycles holds at most one pair: the n-th falls due in the first tick t with acc + t x cycles x
// 2^16 >= n x STEP, and the stretch takes the ticks up to the last one that it has and that ends
// short of the edge. Inlined in run_spans, so that what it takes and hands back stays in registers.
template <u32 kShift>
__attribute__((always_inline)) static inline u32 steady_pairs(u32& ticks, u32& room, u32& acc)
{
    constexpr u32 kTick = 16 + kShift;
    const u32 reach = room ? (room - 1) >> kShift : 0;
    const u64 last = reach < ticks ? reach : ticks;
    const u64 pairs = ((u64)acc + (last << kTick)) / GB_AUDIO_SAMPLE_STEP;
    if (pairs == 0)
        return 0;
    const u64 owed = pairs * GB_AUDIO_SAMPLE_STEP - acc;
    const u64 taken = (owed + (1u << kTick) - 1) >> kTick;
    ticks -= (u32)taken;
    room -= (u32)taken << kShift;
    acc = (u32)((taken << kTick) - owed);
    return (u32)pairs;
}

// Where each channel's clock stands in a run of ticks, in cycles of the run from where the clocks
// stood as it began. A channel's clock runs only where it has to (its output may change there,
// its call would near the noise channel's shift cap or pass 32 bits) and at the end of the run, so
// that an edge of one channel runs and looks at that channel alone; until then the run's cycles
// stay counted for it. Whole periods add up: each channel's calls give what the ticks' calls give.
struct Lanes {
    u64 at[4];   // where channel i + 1's clock stands
    u64 edge[4]; // where it has to run next
    u64 next;    // the nearest of those
};

static inline u64 nearest_edge(const Lanes& l)
{
    const u64 low = l.edge[0] < l.edge[1] ? l.edge[0] : l.edge[1];
    const u64 high = l.edge[2] < l.edge[3] ? l.edge[2] : l.edge[3];
    return low < high ? low : high;
}

// Every channel's clock standing at `at` in `c`.
static inline void lanes_from(Lanes& l, const Clocks& c, const Voices& v, u64 at)
{
    l.at[0] = l.at[1] = l.at[2] = l.at[3] = at;
    l.edge[0] = at + channel_room<0>(c, v);
    l.edge[1] = at + channel_room<1>(c, v);
    l.edge[2] = at + channel_room<2>(c, v);
    l.edge[3] = at + channel_room<3>(c, v);
    l.next = nearest_edge(l);
}

// Channel k + 1's clock run from where it stands to the end of a tick that reaches its edge: the
// cycles it stood behind the tick (`now`) and the tick's call (`earlier` + `cycles`), in the calls
// that give what the ticks' calls give. Its output goes into byte k of `outputs`.
template <u32 k>
__attribute__((always_inline)) static inline void lane_to_edge(Lanes& l, Clocks& c, const Voices& v, u64 now,
                                                               u32 earlier, u32 cycles, u32& outputs, const u8* wave)
{
    const u32 behind = (u32)(now - l.at[k]); // short of its edge, which stays within 32 bits
    const u32 span = earlier + cycles;
    if (span < cycles) {
        if (behind)
            advance_channel<k>(c, v, behind);
        advance_channel<k>(c, v, earlier);
        advance_channel<k>(c, v, cycles);
    } else if ((k == 3 && (u64)c.timer[3] + behind + span >= v.noise_limit) || (u64)behind + span > UINT32_MAX) {
        if (behind)
            advance_channel<k>(c, v, behind);
        advance_channel<k>(c, v, span);
    } else {
        advance_channel<k>(c, v, behind + span);
    }
    const u64 end = now + earlier + cycles;
    l.at[k] = end;
    l.edge[k] = end + channel_room<k>(c, v);
    outputs = (outputs & ~(0xFFu << (8 * k))) | channel_output<k>(c, v, wave);
}

// Channel k + 1's clock run up to `now`, short of its edge.
template <u32 k>
__attribute__((always_inline)) static inline void lane_to(Lanes& l, Clocks& c, const Voices& v, u64 now)
{
    if (now != l.at[k])
        advance_channel<k>(c, v, (u32)(now - l.at[k]));
    l.at[k] = now;
}

// A wait's frame-sequencer steps: each comes before the tick that takes the divider past a multiple
// of `sequencer` (0x2000, 0x4000 in double speed), and that tick's sound is a gb_audio_step of its
// own.
struct WaitSteps {
    u16 div;       // the divider before the wait's next tick not run yet
    u32 sequencer;
    u32 rest;      // the wait's ticks not run yet after the run's ticks
    bool tick_due; // the run stopped after a step, before its tick, whose pair falls due
};

// The ticks before the one that brings the next frame-sequencer step, from the divider at `div`.
static inline u32 wait_ticks_before(u16 div, u32 sequencer) { return (sequencer - (div & (sequencer - 1)) - 1) / 4; }

// `ticks` calls of gb_audio_step with `cycles` each on a powered unit: the calls before the one
// in which a pair falls due only count down, and that one runs the channels over every cycle
// counted since the last pair and its own (whole periods add up) and makes every pair the
// accumulator then holds, each from the channels as they stand at the end of that call. Between
// two of these calls nothing else reaches the unit, so the pairs come one after another from the
// one loop. Each channel's timer runs only at its own edges (or at the end, see Lanes); the run
// starts `ahead` of the clocks by the cycles they stood behind the pairs made (see AudioUnit):
// over those every output stays as it is, and they stay short of the noise channel's shift cap, so
// they run in the first call of the timers as well as on their own.
//
// With `steps` the run is a wait's first `ticks` and goes on over the rest of the wait (see
// WaitSteps): at each frame-sequencer step it does what the end of the run, gb_audio_div_tick, the
// step's own tick and the start of the next run do, in the same calls of the timers, and stops
// where that tick makes a pair or no ticks lie between two steps.
//
// The waits' ticks are 2 or 4 cycles (1 << kWaitShift, 0 for any other): a shift instead of a
// division per pair, and a loop of their own between edges.
template <u32 kWaitShift>
static void run_spans_of(GBContext* ctx, GBAudio* a, const Voices& v, u32 ticks, u32 cycles_in, WaitSteps* steps)
{
    constexpr bool wait_ticks = kWaitShift != 0;
    const u32 cycles = wait_ticks ? 1u << kWaitShift : cycles_in;
    const bool power_of_two = wait_ticks || (cycles & (cycles - 1)) == 0;
    const u32 shift = wait_ticks ? kWaitShift : (u32)__builtin_ctz(cycles);
    Clocks c = clocks_of(a);
    AudioUnit* unit = audio_unit_of(a);
    const u32 ahead = audio_lag(a);
    unit->lag = 0;
    Lanes l;
    if (ahead && unit->lag_room) {
        // Clocks behind the pairs have not moved since their room was found: every channel runs
        // at its end.
        l.at[0] = l.at[1] = l.at[2] = l.at[3] = 0;
        l.edge[0] = l.edge[1] = l.edge[2] = l.edge[3] = l.next = unit->lag_room;
    } else {
        lanes_from(l, c, v, 0);
    }
    if (ahead && ahead >= l.next) { // the lag is kept below its room, and the loop counts on it
        advance_clocks(c, v, ahead);
        lanes_from(l, c, v, ahead);
    }
    u64 now = ahead;
    u32 outputs = clock_outputs(c, v, a->wave);
    MixIn in = mix_in(v, outputs);
    i32 in_left = a->dc_in_left, in_right = a->dc_in_right;
    i32 out_left = a->dc_out_left, out_right = a->dc_out_right;
    i16 left = 0, right = 0;
    // With no callback the stretches' moves by the pole are owed until a pair through the blocker
    // or the end of the run reads the outputs (moves in a row add up). A callback may take itself
    // out among the pairs, but none comes in.
    const bool mute = !ctx->callbacks.audio_sample;
    u64 owed = 0;
    u32 budget = a->step_budget;
    u32 acc = a->sample_acc;
    u32 counted = audio_counted_cycles(a);
    u32 ran = 0;
    u32 pairs = 0;
    for (;;) {
        if (wait_ticks && counted && counted < l.next - now) {
            // The cycles counted before a wait hold no pair and stay short of the next edge: the
            // clocks stand behind them as of the wait's own, and the accumulator takes them (the
            // next pair falls due where it did), so that the first pair can come from a stretch.
            // Whole periods add up: the calls of the timers that they join or leave stay far short
            // of the noise channel's shift cap (a pair's cycles and a tick's).
            now += counted;
            ran += counted;
            acc += counted << 16;
            counted = 0;
        }
        const u32 segment = ticks;
        while (ticks) {
            if (wait_ticks && counted == 0 && in_left == in.left && in_right == in.right && in_pair_range(out_left) &&
                in_pair_range(out_right)) {
                const u32 room = (u32)(l.next - now); // the nearest edge lies within 32 bits of its clock
                u32 left_room = room;
                const u32 made = steady_pairs<kWaitShift == 1 ? 1 : 2>(ticks, left_room, acc);
                if (made) {
                    const u32 spent = room - left_room;
                    now += spent;
                    ran += spent;
                    budget = audio_cycles_to_sample(acc);
                    if (mute) {
                        owed += made;
                    } else {
                        pole_pairs<true>(ctx, made, out_left, out_right); // they start in range
                        left = (i16)out_left, right = (i16)out_right; // the pole keeps them in range
                    }
                    pairs += made;
                }
            }
            const u32 before = budget ? budget - 1 : 0;
            const u32 quiet = power_of_two ? before >> shift : before / cycles;
            if (quiet >= ticks) {
                budget -= ticks * cycles;
                break;
            }
            ticks -= quiet + 1;
            const u32 earlier = counted + quiet * cycles;
            const u32 span = earlier + cycles;
            ran += span;
            if (span >= cycles && now + span < l.next) {
                now += span;
            } else {
                // An edge: the channels whose clocks have to run catch up, in the calls that give what
                // the ticks' calls give.
                const u64 end = now + earlier + cycles;
                if (l.edge[0] <= end)
                    lane_to_edge<0>(l, c, v, now, earlier, cycles, outputs, a->wave);
                if (l.edge[1] <= end)
                    lane_to_edge<1>(l, c, v, now, earlier, cycles, outputs, a->wave);
                if (l.edge[2] <= end)
                    lane_to_edge<2>(l, c, v, now, earlier, cycles, outputs, a->wave);
                if (l.edge[3] <= end)
                    lane_to_edge<3>(l, c, v, now, earlier, cycles, outputs, a->wave);
                l.next = nearest_edge(l);
                now = end;
                in = mix_in(v, outputs);
            }
            u64 due = acc + ((u64)earlier << 16) + ((u64)cycles << 16);
            if (owed && due >= GB_AUDIO_SAMPLE_STEP)
                pole_both(owed, out_left, out_right), owed = 0;
            while (due >= GB_AUDIO_SAMPLE_STEP) {
                due -= GB_AUDIO_SAMPLE_STEP;
                left = dc_block(in.left, &in_left, &out_left);
                right = dc_block(in.right, &in_right, &out_right);
                gb_audio_callback(ctx, left, right);
                pairs++;
                if (wait_ticks) // a tick of 2 or 4 cycles holds one pair at most
                    break;
            }
            acc = (u32)due;
            budget = audio_cycles_to_sample(acc);
            counted = 0;
        }
        if (!steps || steps->rest == 0)
            break;
        // The frame-sequencer step before the wait's next tick, after the catch-up of
        // gb_audio_div_tick over the cycles counted since the last pair (no pair lies in them),
        // which the accumulator takes. Where the step changes nothing the channels are made of
        // and those cycles end short of every edge, the clocks stay where they stand, as they
        // would in a run without the step (whole periods add up, and every call of the timers
        // stays short of the noise channel's shift cap); elsewhere they run as the end of the
        // run and the catch-up run them, and the next run finds its edges again.
        const u32 whole = audio_cycles_to_sample(acc);
        const u32 behind = budget && budget <= whole ? whole - budget : 0; // audio_counted_cycles
        const bool short_of_edges = now + behind < l.next;
        steps->div = (u16)(steps->div + 4 * segment);
        audio_frame_sequencer_step(a); // reads and changes none of what the run holds
        // The set-up `v` is still the one before the step; it is made again below where the step
        // dropped it.
        const bool stays = short_of_edges && audio_unit_of(a)->voices_valid;
        if (!stays) {
            lane_to<0>(l, c, v, now);
            lane_to<1>(l, c, v, now);
            lane_to<2>(l, c, v, now);
            lane_to<3>(l, c, v, now);
            if (behind)
                advance_clocks(c, v, behind);
            l.at[0] = l.at[1] = l.at[2] = l.at[3] = now + behind;
        }
        now += behind;
        ran += behind;
        acc += behind << 16;
        budget = audio_cycles_to_sample(acc);
        audio_voices_kept(a);
        if (cycles >= budget) {
            steps->tick_due = true; // its pair comes from gb_audio_step
            break;
        }
        // The step's own tick only counts down; the next run then starts as a run does.
        budget -= cycles;
        counted = cycles;
        steps->div = (u16)(steps->div + 4);
        steps->rest--;
        const u32 before = wait_ticks_before(steps->div, steps->sequencer);
        ticks = before < steps->rest ? before : steps->rest;
        steps->rest -= ticks;
        if (ticks == 0)
            break;
        if (!stays) {
            lanes_from(l, c, v, now);
            outputs = clock_outputs(c, v, a->wave);
            in = mix_in(v, outputs);
        }
    }
    lane_to<0>(l, c, v, now);
    lane_to<1>(l, c, v, now);
    lane_to<2>(l, c, v, now);
    lane_to<3>(l, c, v, now);
    if (owed) {
        pole_both(owed, out_left, out_right);
        left = (i16)out_left, right = (i16)out_right; // the last pairs came from the pole, in range
    }
    put_clocks(a, c);
    a->cycles += ran;
    a->sample_acc = acc;
    a->step_budget = budget;
    audio_set_span(a, audio_cycles_to_sample(acc));
    a->dc_in_left = in_left;
    a->dc_in_right = in_right;
    a->dc_out_left = out_left;
    a->dc_out_right = out_right;
    if (pairs) {
        a->last_left = left;
        a->last_right = right;
        audio_stats_add_generated(pairs);
    }
}

// run_spans_of for the ticks' length.
static void run_spans(GBContext* ctx, GBAudio* a, const Voices& v, u32 ticks, u32 cycles, WaitSteps* steps = nullptr)
{
    if (cycles == 4)
        return run_spans_of<2>(ctx, a, v, ticks, cycles, steps);
    if (cycles == 2)
        return run_spans_of<1>(ctx, a, v, ticks, cycles, steps);
    run_spans_of<0>(ctx, a, v, ticks, cycles, steps);
}

// One tick on a powered unit (gb_audio_step's call when a pair falls due): run_spans for a single
// tick without looking for edges. Returns whether it made pairs.
static bool run_one_tick(GBContext* ctx, GBAudio* a, const Voices& v, u32 cycles)
{
    if (cycles < a->step_budget) {
        a->step_budget -= cycles;
        return false;
    }
    const u32 counted = audio_counted_cycles(a);
    Clocks c = clocks_of(a);
    const u32 span = advance_call(c, v, counted, cycles);
    put_clocks(a, c);
    a->cycles += span;
    u64 due = a->sample_acc + ((u64)counted << 16) + ((u64)cycles << 16);
    const bool made = due >= GB_AUDIO_SAMPLE_STEP;
    if (made) {
        const MixIn in = mix_in(v, clock_outputs(c, v, a->wave));
        u32 pairs = 0;
        do {
            due -= GB_AUDIO_SAMPLE_STEP;
            const i16 left = dc_block(in.left, &a->dc_in_left, &a->dc_out_left);
            const i16 right = dc_block(in.right, &a->dc_in_right, &a->dc_out_right);
            a->last_left = left;
            a->last_right = right;
            gb_audio_callback(ctx, left, right);
            pairs++;
        } while (due >= GB_AUDIO_SAMPLE_STEP);
        audio_stats_add_generated(pairs);
    }
    a->sample_acc = (u32)due;
    a->step_budget = audio_cycles_to_sample((u32)due);
    audio_set_span(a, a->step_budget);
    return made;
}

// gb_audio_step's call when a pair falls due, with a callback, while the clocks stand in a stretch
// over which every output stays as it is (see AudioUnit): the pairs come from the outputs the
// clocks give (which the last pair took in, so each only moves the blocker's outputs by the
// pole), at the end of the tick as ever, and the timers stay where they are. False where the tick
// would reach past the stretch (the timers then run as ever, over the lag first: whole periods
// add up, and the stretch stays short of the noise channel's shift cap).
static bool run_tick_in_lag(GBContext* ctx, GBAudio* a, u32 cycles)
{
    AudioUnit* unit = audio_unit_of(a);
    if (cycles < a->step_budget) {
        a->step_budget -= cycles;
        return true;
    }
    const u32 span = audio_counted_cycles(a) + cycles;
    if (span < cycles || (u64)unit->lag + span >= unit->lag_room)
        return false;
    unit->lag += span;
    a->cycles += span;
    u64 due = a->sample_acc + ((u64)span << 16);
    u32 pairs = 0;
    while (due >= GB_AUDIO_SAMPLE_STEP) {
        due -= GB_AUDIO_SAMPLE_STEP;
        a->dc_out_left = pole(a->dc_out_left);
        a->dc_out_right = pole(a->dc_out_right);
        a->last_left = clamp_pair(a->dc_out_left);
        a->last_right = clamp_pair(a->dc_out_right);
        gb_audio_callback(ctx, a->last_left, a->last_right);
        pairs++;
    }
    if (pairs)
        audio_stats_add_generated(pairs);
    a->sample_acc = (u32)due;
    a->step_budget = audio_cycles_to_sample((u32)due);
    unit->span = a->step_budget;
    return true;
}

// One pair from the channel outputs (channel i + 1 in byte i) through the float re-render (when
// `shadow` is on) and the debug capture, which look at every pair's channels.
static void emit_watched_pair(GBContext* ctx, GBAudio* a, const Voices& v, u32 outputs, bool shadow)
{
    const MixIn in = mix_in(v, outputs);
    const i16 left = dc_block(in.left, &a->dc_in_left, &a->dc_out_left);
    const i16 right = dc_block(in.right, &a->dc_in_right, &a->dc_out_right);
    i16 out_left = left, out_right = right;
    const u8 ch[4] = {(u8)outputs, (u8)(outputs >> 8), (u8)(outputs >> 16), (u8)(outputs >> 24)};
    if (shadow) {
        const u32 routing = a->nr51;
        PsgShadowInput shadow_in;
        for (int i = 0; i < 4; i++) {
            shadow_in.channel[i] = (float)ch[i];
            shadow_in.route[i * 2] = (routing >> (4 + i)) & 1;
            shadow_in.route[i * 2 + 1] = (routing >> i) & 1;
        }
        shadow_in.left_volume = (a->nr50 >> 4) & 7;
        shadow_in.right_volume = a->nr50 & 7;
        psg_shadow_process(&shadow_in, left, right, &out_left, &out_right);
    }
    a->last_left = out_left;
    a->last_right = out_right;
    if (g_audio_debug_active)
        audio_debug_on_sample(ctx, a, out_left, out_right, ch);
    gb_audio_callback(ctx, out_left, out_right);
}

// run_spans pair by pair: every call in which a pair falls due runs the channels for itself and
// leaves them in the record before its pairs are made, for whatever looks at them.
static void run_pairs(GBContext* ctx, GBAudio* a, const Voices& v, u32 ticks, u32 cycles, bool shadow)
{
    Clocks c = clocks_of(a);
    u32 budget = a->step_budget;
    u32 acc = a->sample_acc;
    u32 counted = audio_counted_cycles(a);
    u32 pairs = 0;
    while (ticks) {
        // A zero step (only ever one tick) falls due at once and runs nothing.
        const u32 quiet = cycles ? (budget ? budget - 1 : 0) / cycles : 0;
        if (quiet >= ticks) {
            budget -= ticks * cycles;
            break;
        }
        ticks -= quiet + 1;
        const u32 earlier = counted + quiet * cycles;
        const u32 span = advance_call(c, v, earlier, cycles);
        put_clocks(a, c);
        a->cycles += span;
        u64 due = acc + ((u64)earlier << 16) + ((u64)cycles << 16);
        while (due >= GB_AUDIO_SAMPLE_STEP) {
            due -= GB_AUDIO_SAMPLE_STEP;
            emit_watched_pair(ctx, a, v, clock_outputs(c, v, a->wave), shadow);
            pairs++;
        }
        acc = (u32)due;
        budget = audio_cycles_to_sample(acc);
        counted = 0;
    }
    a->sample_acc = acc;
    a->step_budget = budget;
    audio_set_span(a, audio_cycles_to_sample(acc));
    if (pairs)
        audio_stats_add_generated(pairs);
}

__attribute__((noinline)) static void step_due_with_clocks(GBContext* ctx, GBAudio* a, u32 cycles);

// gb_audio_step_due apart from the tick that makes one pair with the clocks behind.
__attribute__((noinline)) static void step_due_other(GBContext* ctx, GBAudio* a, u32 cycles)
{
    if (!audio_powered(a)) {
        a->step_budget = UINT32_MAX; // nothing runs and nothing is counted while off
        audio_set_span(a, UINT32_MAX);
        return;
    }
    const bool watched = psg_shadow_enabled() | g_audio_debug_active | s_pair_by_pair;
    if (audio_unit_of(a)->lag_room && ctx->callbacks.audio_sample && !watched && run_tick_in_lag(ctx, a, cycles))
        return;
    step_due_with_clocks(ctx, a, cycles);
}

// With a callback, nearly every pair comes from a tick that makes it with the clocks behind, and
// makes only it, from blocker outputs within the pairs' range (which the pole keeps there):
// run_tick_in_lag for that one pair, the record brought up to date before the pair goes to the
// host (as the pairs of a wait's stretch go), so that the call is the last thing done. Anything
// else takes the whole path, and so does a re-render switch not read yet.
void gb_audio_step_due(GBContext* ctx, GBAudio* a, u32 cycles)
{
    AudioUnit* unit = audio_unit_of(a);
    const auto take = ctx->callbacks.audio_sample;
    if (unit->lag_room && take && audio_powered(a) && !(g_psg_shadow_switch | g_audio_debug_active | s_pair_by_pair)) {
        // The cycles counted since the clocks last ran (see audio_counted_cycles), from a budget
        // that has counted down from its span and runs out in this tick.
        const u32 budget = a->step_budget;
        const u32 span = unit->span - budget + cycles;
        const u64 due = a->sample_acc + ((u64)span << 16);
        const i32 out_left = a->dc_out_left, out_right = a->dc_out_right;
        if (budget - 1 < unit->span && cycles >= budget && span >= cycles && (u64)unit->lag + span < unit->lag_room &&
            due - GB_AUDIO_SAMPLE_STEP < GB_AUDIO_SAMPLE_STEP && in_pair_range(out_left) && in_pair_range(out_right)) {
            unit->lag += span;
            a->cycles += span;
            const i32 left = pole_step<true>(out_left), right = pole_step<true>(out_right);
            a->dc_out_left = left;
            a->dc_out_right = right;
            a->last_left = (i16)left;
            a->last_right = (i16)right;
            a->sample_acc = (u32)(due - GB_AUDIO_SAMPLE_STEP);
            a->step_budget = audio_cycles_to_sample(a->sample_acc);
            unit->span = a->step_budget;
            audio_stats_add_generated(1);
            return take(ctx, (i16)left, (i16)right);
        }
    }
    step_due_other(ctx, a, cycles);
}

// gb_audio_step_due where the channels' clocks have to run (kept apart from the common path, so
// that the tick in a stretch with the clocks behind does not pay for this one's frame).
__attribute__((noinline)) static void step_due_with_clocks(GBContext* ctx, GBAudio* a, u32 cycles)
{
    AudioUnit* unit = audio_unit_of(a);
    const bool shadow = psg_shadow_enabled();
    const bool watched = shadow | g_audio_debug_active | s_pair_by_pair;
    const bool callback = ctx->callbacks.audio_sample != nullptr;
    audio_run_lag(a);
    const Voices& v = audio_voices_kept(a);
    if (__builtin_expect(unit->stretched, 0))
        bring_to_pairs(ctx, a, v);
    if (__builtin_expect(watched, 0))
        return run_pairs(ctx, a, v, 1, cycles, shadow);
    if (!callback && put_off_tick(ctx, a, v, cycles))
        return;
    const bool made = run_one_tick(ctx, a, v, cycles);
    if (!callback)
        put_off_pairs(ctx, a, v);
    else if (made)
        unit->lag_room = steady_cycles(clocks_of(a), v);
}

void gb_audio_step_ticks(GBContext* ctx, u32 ticks, u32 cycles)
{
    GBAudio* a = ctx->apu;
    if (!a || ticks == 0)
        return;
    if (cycles == 0)
        return gb_audio_step(ctx, 0); // a zero step only falls due with nothing left to count
    if (audio_powered(a)) {
        const Voices& v = audio_voices_kept(a);
        const bool shadow = psg_shadow_enabled();
        if (__builtin_expect(shadow | g_audio_debug_active | s_pair_by_pair | audio_unit_of(a)->stretched, 0)) {
            audio_run_lag(a);
            if (audio_unit_of(a)->stretched)
                bring_to_pairs(ctx, a, v);
            if (shadow | g_audio_debug_active | s_pair_by_pair)
                return run_pairs(ctx, a, v, ticks, cycles, shadow);
        }
        return run_spans(ctx, a, v, ticks, cycles); // the clocks may stand behind
    }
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

void gb_audio_wait(GBContext* ctx, u16 div, u32 ticks)
{
    GBAudio* a = ctx->apu;
    if (!a)
        return;
    const bool double_speed = ctx->cgb_double_speed != 0;
    const u32 real = double_speed ? 2 : 4;
    const u32 sequencer = double_speed ? 0x4000 : 0x2000;
    for (;;) {
        const u32 before = wait_ticks_before(div, sequencer);
        if (before >= ticks)
            break;
        if (before && audio_powered(a) && !(psg_shadow_enabled() | g_audio_debug_active | s_pair_by_pair)) {
            // gb_audio_step_ticks' run, carried on over the steps.
            const Voices& v = audio_voices_kept(a);
            if (audio_unit_of(a)->stretched) {
                audio_run_lag(a);
                bring_to_pairs(ctx, a, v);
            }
            WaitSteps steps = {div, sequencer, ticks - before, false};
            run_spans(ctx, a, v, before, real, &steps);
            ticks = steps.rest;
            div = steps.div;
            if (steps.tick_due) {
                gb_audio_step(ctx, real);
                ticks--;
                div = (u16)(div + 4);
            }
            continue;
        }
        gb_audio_step_ticks(ctx, before, real);
        const u16 at = (u16)(div + 4 * before);
        div = (u16)(at + 4);
        gb_audio_div_tick(a, at, div, double_speed);
        gb_audio_step(ctx, real);
        ticks -= before + 1;
    }
    gb_audio_step_ticks(ctx, ticks, real);
}

void gb_audio_catch_up(GBContext* ctx)
{
    GBAudio* a = ctx ? ctx->apu : nullptr;
    if (!a || !audio_powered(a) || !audio_unit_of(a)->stretched)
        return;
    const u32 before = a->step_budget;
    bring_to_pairs(ctx, a, audio_voices_kept(a));
    if (a->step_budget < before)
        ctx->tick_look_again = 1;
}
