// Sound unit: four channels, the mix, and 44100 stereo samples per emulated second.
//
// The record below is saved raw as the 192-byte sound block of a snapshot and hashed by the
// co-simulation, so its byte layout is fixed (little-endian fields, explicit padding, all
// padding and unused fields zero whenever the record is saved or hashed).
#pragma once
#include <cstddef>

#include "runtime/devices/audio_debug.h"
#include "runtime/devices/audio_stats.h"
#include "runtime/gb_context.h"

struct GBAudio {
    // Channel 1: square with frequency sweep.
    u8 nr10, nr11, nr12, nr13, nr14; // 0x00, as written
    u8 pad05;                        // 0x05
    u16 unused06;                    // 0x06
    i32 ch1_length;                  // 0x08: length counter 0-64
    u8 ch1_length_enable;            // 0x0C
    u8 pad0d[3];
    i32 ch1_volume;                  // 0x10: 0-15
    i32 ch1_envelope;                // 0x14: envelope countdown
    u8 ch1_enabled;                  // 0x18
    u8 pad19[3];
    i32 sweep_countdown;             // 0x1C
    u16 sweep_shadow;                // 0x20: 11-bit frequency
    u8 sweep_enabled;                // 0x22
    u8 pad23;
    u32 ch1_timer;                   // 0x24: cycles into the current duty step
    i32 ch1_duty_pos;                // 0x28: 0-7
    // Channel 2: square.
    u8 nr21, nr22, nr23, nr24;       // 0x2C
    u16 unused30;                    // 0x30
    u8 pad32[2];
    i32 ch2_length;                  // 0x34: 0-64
    u8 ch2_length_enable;            // 0x38
    u8 pad39[3];
    i32 ch2_volume;                  // 0x3C
    i32 ch2_envelope;                // 0x40
    u8 ch2_enabled;                  // 0x44
    u8 pad45[3];
    u32 ch2_timer;                   // 0x48
    i32 ch2_duty_pos;                // 0x4C
    // Channel 3: wave.
    u8 nr30, nr31, nr32, nr33, nr34; // 0x50
    u8 wave[16];                     // 0x55: high nibble is the earlier sample
    u8 pad65;                        // 0x65
    u16 unused66;                    // 0x66
    i32 ch3_length;                  // 0x68: 0-256
    u8 ch3_length_enable;            // 0x6C
    u8 ch3_enabled;                  // 0x6D
    u8 pad6e[2];
    i32 ch3_position;                // 0x70: 0-31
    u32 ch3_timer;                   // 0x74
    // Channel 4: noise.
    u8 nr41, nr42, nr43, nr44;       // 0x78
    i32 ch4_length;                  // 0x7C: 0-64
    u8 ch4_length_enable;            // 0x80
    u8 pad81[3];
    i32 ch4_volume;                  // 0x84
    i32 ch4_envelope;                // 0x88
    u16 ch4_lfsr;                    // 0x8C: 15-bit shift register
    u8 ch4_enabled;                  // 0x8E
    u8 pad8f;
    u32 ch4_timer;                   // 0x90
    // Control.
    u8 nr50, nr51, nr52;             // 0x94: NR52 bit 7 is power, low bits as last stored
    u8 pad97;
    // Cycles the per-instruction step may still count before the unit must run: the next sample
    // falls due, or, while the channels' outputs stay as they are, a later moment (the pairs in
    // between come from those outputs whatever the ticks were, so they are made late); while
    // powered off the largest value. The cycles counted so far are not yet run through the
    // channel timers; they run in one batch when the budget runs out or before anything looks
    // at or changes the channels. Always 0 in a saved or hashed record.
    u32 step_budget;                 // 0x98
    u32 frame_step;                  // 0x9C: frame-sequencer step 0-7
    u32 cycles;                      // 0xA0: cycles run since power-on
    u32 const95;                     // 0xA4: 95, read by nothing
    u32 sample_acc;                  // 0xA8: 16.16 fixed point, in cycles
    i32 dc_in_left;                  // 0xAC: DC blocker history
    i32 dc_in_right;                 // 0xB0
    i32 dc_out_left;                 // 0xB4: before clamping
    i32 dc_out_right;                // 0xB8
    i16 last_left;                   // 0xBC
    i16 last_right;                  // 0xBE
};

static_assert(sizeof(GBAudio) == 192, "the sound block of a snapshot is 192 bytes");
static_assert(offsetof(GBAudio, ch1_length) == 0x08);
static_assert(offsetof(GBAudio, ch1_timer) == 0x24);
static_assert(offsetof(GBAudio, nr21) == 0x2C);
static_assert(offsetof(GBAudio, ch2_length) == 0x34);
static_assert(offsetof(GBAudio, ch2_duty_pos) == 0x4C);
static_assert(offsetof(GBAudio, nr30) == 0x50);
static_assert(offsetof(GBAudio, wave) == 0x55);
static_assert(offsetof(GBAudio, ch3_length) == 0x68);
static_assert(offsetof(GBAudio, ch3_enabled) == 0x6D);
static_assert(offsetof(GBAudio, ch3_position) == 0x70);
static_assert(offsetof(GBAudio, nr41) == 0x78);
static_assert(offsetof(GBAudio, ch4_lfsr) == 0x8C);
static_assert(offsetof(GBAudio, ch4_timer) == 0x90);
static_assert(offsetof(GBAudio, nr50) == 0x94);
static_assert(offsetof(GBAudio, step_budget) == 0x98);
static_assert(offsetof(GBAudio, frame_step) == 0x9C);
static_assert(offsetof(GBAudio, sample_acc) == 0xA8);
static_assert(offsetof(GBAudio, dc_in_left) == 0xAC);
static_assert(offsetof(GBAudio, last_left) == 0xBC);

constexpr u32 GB_AUDIO_STATE_SIZE = 192;
constexpr u32 GB_AUDIO_SAMPLE_RATE = 44100;
// 65536 x 4194304 / 44100, rounded down: one sample pair every 95.11 cycles.
constexpr u32 GB_AUDIO_SAMPLE_STEP = 6233059;

extern const u8 DUTY_CYCLES[4][8];
extern const u8 NOISE_DIVISORS[8];

// Lifecycle. The record from create is zeroed (powered off); the context resets it.
GBAudio* gb_audio_create(void);
void gb_audio_destroy(GBAudio* apu);
void gb_audio_reset(GBAudio* apu);

// Registers 0xFF10-0xFF3F; 0xFF and ignored writes when the context has no sound unit.
u8 gb_audio_read(GBContext* ctx, u16 address);
void gb_audio_write(GBContext* ctx, u16 address, u8 value);
// CGB output registers PCM12 (0xFF76) and PCM34 (0xFF77).
u8 gb_audio_read_pcm12(GBAudio* apu);
u8 gb_audio_read_pcm34(GBAudio* apu);

// Clocking: cycles at 4194304 Hz (already halved in double speed), and the divider's
// 16-bit counter before and after a tick (the frame sequencer runs on its falling edges).
//
// gb_audio_step runs once per emulated instruction (a tick of less than 2^16 cycles). Its common
// path only counts the cycles down; when the budget runs out in this call (or the unit is
// powered off), gb_audio_step_due makes the pairs put off, runs the channels over the counted
// cycles and this call's, and produces the pairs that fall due in it (while every output stays
// as it is, the channels' timers may wait for a later call; they run before anything looks).
void gb_audio_step_due(GBContext* ctx, GBAudio* apu, u32 cycles);
inline void gb_audio_step(GBContext* ctx, u32 cycles)
{
    GBAudio* a = ctx->apu;
    if (!a)
        return;
    if (cycles < a->step_budget) {
        a->step_budget -= cycles;
        return;
    }
    gb_audio_step_due(ctx, a, cycles);
}
// `ticks` calls of gb_audio_step with `cycles` each, at once: the pairs that fall due come out as
// those calls would give them, each from the channels as they stand at the end of its tick.
void gb_audio_step_ticks(GBContext* ctx, u32 ticks, u32 cycles);
// `ticks` quiet wait ticks of the machine (4 cycles each, 2 in double speed) from the divider at
// `div`: gb_audio_step_ticks over them, with each frame-sequencer step that a tick brings made
// (as gb_audio_div_tick makes it) between the sound of the ticks before it and its own.
void gb_audio_wait(GBContext* ctx, u16 div, u32 ticks);
// Every pair made with the channels run for its own call and left in the record before it is
// mixed, as the debug capture has them; a check of the runs compares against it.
void gb_audio_set_pair_by_pair(bool on);
// Makes the pairs put off (they are put off only while no callback takes them) and ends the
// putting off, as the end of a run does: before the callback is changed, so that the pairs
// that fell due before go where they went and the next go to the new one at the ends of
// their ticks.
void gb_audio_catch_up(GBContext* ctx);
void gb_audio_div_tick(GBAudio* apu, u16 old_div, u16 new_div, bool double_speed);
void gb_audio_div_reset(GBAudio* apu, u16 old_div, bool double_speed);

// State blocks: exactly 192 bytes; a load checks positions, counters and volumes against
// their tables and changes nothing when the block is refused.
u32 gb_audio_state_size(void);
bool gb_audio_save_state(const GBAudio* apu, void* dst, u32 size);
bool gb_audio_load_state(GBAudio* apu, const void* src, u32 size);

// Co-simulation: FNV-1a of the channel and control fields, and a one-bit fault injection.
u64 gb_audio_cosim_hash(const GBAudio* apu);
void gb_audio_cosim_inject(GBAudio* apu);

// The channel outputs (0-15) that the mix uses at this moment.
void gb_audio_channel_outputs(const GBAudio* apu, u8 out[4]);
