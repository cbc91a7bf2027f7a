// Sound unit: two square channels (the first with frequency sweep), a wave channel and a
// noise channel, mixed to 44100 stereo sample pairs per emulated second. This file holds its
// registers, frame sequencer, state blocks and lifecycle; the clocking that makes the pairs is
// in audio_runs.cpp.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/devices/audio_unit.h"
#include "runtime/devices/psg_shadow.h"

enum {
    POWER = AUDIO_POWER,
    SQUARE_LENGTH = 64,
    WAVE_LENGTH = 256,
};
static const u64 FNV_BASIS = 0x14650fb0739d0383ull;
static const u64 FNV_PRIME = 0x100000001b3ull;

// ---------------------------------------------------------------------------------------
// Lifecycle

GBAudio* gb_audio_create(void)
{
    // The size comes from audio_unit_size(), not from sizeof(GBAudio), while the memset in
    // gb_audio_reset covers the record alone.
    GBAudio* apu = (GBAudio*)calloc(1, audio_unit_size());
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
    audio_sync_channels(apu); // the pairs put off go out first
    audio_debug_capture_reset();
    // Clears the whole record, the DC blocker's history included, which a power-off through NR52
    // keeps.
    memset(apu, 0, sizeof *apu);
    audio_forget_voices(apu);
    // Step 7 makes the first sequencer clock wrap to step 0.
    apu->frame_step = 7;
    apu->const95 = 95;
    apu->sample_acc = 0;
    psg_shadow_reset();
    // The registers are assigned directly, so no trigger or length load runs: all four channels
    // stay off until an NRx4 write with bit 7 set.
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
    // Has to follow the assignment of nr52, since the budget depends on whether the unit is
    // powered.
    audio_reset_budget(apu);
    audio_debug_dump_state(nullptr, apu, "reset");
}

// ---------------------------------------------------------------------------------------
// Mix

static u8 square_high(u8 nrx1, i32 duty_pos) { return DUTY_CYCLES[nrx1 >> 6][duty_pos & 7]; }

// Two 4-bit samples share a byte, the high nibble first: position 5 reads the low nibble of byte
// 2. Bits 5-6 of NR32 then scale it, so a sample of 12 comes out as 0, 12, 6 or 3 for codes 0 to
// 3.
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
    // A start volume of zero in the upper nibble of NR12 mutes the channel in the mix even when a
    // rising envelope has since lifted ch1_volume. The PCM12 read makes no such test. Channels 2
    // and 4 follow the same rule.
    out[0] = (a->ch1_enabled && a->nr12 >= 0x10 && square_high(a->nr11, a->ch1_duty_pos))
                 ? (u8)a->ch1_volume
                 : 0;
    out[1] = (a->ch2_enabled && a->nr22 >= 0x10 && square_high(a->nr21, a->ch2_duty_pos))
                 ? (u8)a->ch2_volume
                 : 0;
    out[2] = (a->ch3_enabled && (a->nr30 & 0x80)) ? wave_sample(a) : 0;
    // The noise output is high while bit 0 of the shift register is clear.
    out[3] = (a->ch4_enabled && a->nr42 >= 0x10 && !(a->ch4_lfsr & 1)) ? (u8)a->ch4_volume : 0;
}

// Reads the record as it stands and does not run the counted cycles first, unlike the PCM reads.
void gb_audio_channel_outputs(const GBAudio* apu, u8 out[4]) { channel_outputs(apu, out); }

// ---------------------------------------------------------------------------------------
// Frame sequencer
//
// Each clock returns whether it changed what the channels' set-up is made of (a channel on, a
// volume, the frequency); the set-up is kept over a step where none did (most steps only count
// lengths and envelopes down).

static bool clock_length(i32* length, u8 length_enable, u8* enabled)
{
    // Only the step from 1 to 0 switches the channel off. A counter already at 0 stays there, so
    // it neither goes negative nor reports a change again.
    if (length_enable && *length > 0 && --*length == 0) {
        *enabled = 0;
        return true;
    }
    return false;
}

// Computes the next frequency without storing it. From 0x400 with shift 2 the result is 0x500
// upwards or 0x300 downwards. The subtraction cannot go below zero because delta is at most the
// shadow, and an 11-bit shadow at most doubles, which still fits 16 bits, so callers can test for
// values above 0x7FF.
static u32 sweep_next(const GBAudio* a)
{
    const u32 shadow = a->sweep_shadow;
    const u32 delta = shadow >> (a->nr10 & 7);
    return (a->nr10 & 0x08) ? (u16)(shadow - delta) : (u16)(shadow + delta);
}

static bool clock_sweep(GBAudio* a)
{
    if (!a->sweep_enabled || !a->ch1_enabled)
        return false;
    if (--a->sweep_countdown > 0)
        return false;
    const u32 period = (a->nr10 >> 4) & 7;
    // A period of 0 counts as 8 for the countdown, but the next test then leaves the frequency
    // alone.
    a->sweep_countdown = period ? (i32)period : 8;
    if (period == 0 || (a->nr10 & 7) == 0)
        return false;
    const u32 next = sweep_next(a);
    // On overflow the channel goes off and the shadow and frequency registers keep their last
    // values.
    if (next > 0x7FF) {
        a->ch1_enabled = 0;
        return true;
    }
    a->sweep_shadow = (u16)next;
    // The new frequency goes back into the registers, the low eight bits in NR13 and the top three
    // in NR14, whose other bits are kept: 0x5A3 gives 0xA3 and 5.
    a->nr13 = (u8)(next & 0xFF);
    a->nr14 = (u8)((a->nr14 & ~7u) | (next >> 8));
    // A second calculation from the new shadow tests for overflow only. From 0x500 with shift 1,
    // 0x780 is stored, but the one after would be 0xB40, so the channel goes off at once.
    if (sweep_next(a) >= 0x800)
        a->ch1_enabled = 0;
    return true;
}

// Moves the volume by one when the countdown expires, and returns true only if the volume really
// moved. At 15 going up or 0 going down it stays put, though the countdown is still reloaded.
static bool clock_envelope(u8 nrx2, i32* volume, i32* countdown)
{
    // The guard keeps a countdown of 0 from going negative; it then counts as expired in this same
    // call.
    if (*countdown > 0)
        --*countdown;
    if (*countdown != 0)
        return false;
    const i32 period = nrx2 & 7;
    // Period 0 means the volume is held: the countdown restarts at 8 and nothing else changes.
    if (period == 0) {
        *countdown = 8;
        return false;
    }
    *countdown = period;
    if (nrx2 & 0x08) {
        if (*volume < 15) {
            ++*volume;
            return true;
        }
    } else if (*volume > 0) {
        --*volume;
        return true;
    }
    return false;
}

// Advances one of eight steps. Lengths are clocked on entering steps 0, 2, 4 and 6, the sweep on 2
// and 6, the envelopes on 7. On steps 2 and 6 the lengths go first, so a channel 1 that has just
// run out is no longer swept.
void audio_frame_sequencer_step(GBAudio* a)
{
    const u32 previous = a->frame_step;
    a->frame_step = (previous + 1) & 7;
    bool changed = false;
    if (previous & 1) {
        changed |= clock_length(&a->ch1_length, a->ch1_length_enable, &a->ch1_enabled);
        changed |= clock_length(&a->ch2_length, a->ch2_length_enable, &a->ch2_enabled);
        changed |= clock_length(&a->ch3_length, a->ch3_length_enable, &a->ch3_enabled);
        changed |= clock_length(&a->ch4_length, a->ch4_length_enable, &a->ch4_enabled);
    }
    if (a->frame_step == 2 || a->frame_step == 6)
        changed |= clock_sweep(a);
    if (a->frame_step == 7) {
        // A channel that is off keeps its volume and countdown frozen until it is triggered again.
        if (a->ch1_enabled)
            changed |= clock_envelope(a->nr12, &a->ch1_volume, &a->ch1_envelope);
        if (a->ch2_enabled)
            changed |= clock_envelope(a->nr22, &a->ch2_volume, &a->ch2_envelope);
        if (a->ch4_enabled)
            changed |= clock_envelope(a->nr42, &a->ch4_volume, &a->ch4_envelope);
    }
    if (changed)
        audio_forget_voices(a);
}

void gb_audio_div_tick(GBAudio* a, u16 old_div, u16 new_div, bool double_speed)
{
    // The watched bit falls at every multiple of 0x2000 (0x4000 in double speed) that the
    // counter passes walking forward from the old value to the new one.
    const u32 shift = double_speed ? 14 : 13;
    // The 16-bit difference stays right when the counter wraps: 0xFFFE to 0x0002 is 4.
    const u32 delta = (u16)(new_div - old_div);
    // Adding the distance to the low bits of the old value and shifting counts the multiples
    // passed. At normal speed 0x1FFF to 0x2003 gives 0x2003 >> 13, one edge.
    const u32 edges = ((old_div & ((1u << shift) - 1)) + delta) >> shift;
    if (edges == 0 || !a || !(a->nr52 & POWER))
        return;
    // The cycles counted so far must sound with the volumes and frequency they ran under, so they
    // are run before any step changes these.
    audio_sync_channels(a);
    for (u32 i = 0; i < edges; i++)
        audio_frame_sequencer_step(a);
}

void gb_audio_div_reset(GBAudio* a, u16 old_div, bool double_speed)
{
    // The write clears the counter: when the watched bit was set, that is a falling edge.
    const u32 bit = double_speed ? 0x2000 : 0x1000;
    // At normal speed a counter of 0x1234 has the bit set and gives one step; 0x0FFF gives none.
    if (!a || !(a->nr52 & POWER) || !(old_div & bit))
        return;
    audio_sync_channels(a);
    audio_frame_sequencer_step(a);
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
        // While channel 3 is on, the address is ignored and the byte now playing is returned:
        // position 9 gives byte 4. The sync brings the position up to date first.
        if (a->ch3_enabled) {
            audio_sync_channels(a);
            return a->wave[((u32)a->ch3_position & 31) >> 1];
        }
        return a->wave[address - 0xFF30];
    }
    // The OR masks make the hidden bits read as 1, so NR11 shows only its duty and NR14 only its
    // length enable. Registers without a case, such as the low frequency bytes and NR31, read
    // 0xFF.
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
        // The low bits come from the live channel flags, not from the stored nr52: power on with
        // channels 1 and 3 running reads 0xF5.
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
    // These fields lie behind nr52, outside the memset, and so are set one by one.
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
        // The low four bits of the written value are ignored and the stored ones kept.
        a->nr52 = (u8)(POWER | (a->nr52 & 0x0F));
        // Only the change from off to on restarts the sequencer and sample timing; writing the
        // power bit again leaves a running unit undisturbed.
        if (!was_on) {
            power_on(a);
            audio_reset_budget(a);
            audio_debug_dump_state(ctx, a, "nr52-power-on");
        }
        return;
    }
    // Stops short of nr52, so its low bits are still there for the next line, which drops the
    // power bit.
    power_off(a);
    a->nr52 = (u8)(a->nr52 & 0x0F);
    audio_reset_budget(a);
    audio_debug_dump_state(ctx, a, "nr52-power-off");
}

// A channel can run only if NRx2 has a start volume or a rising envelope, that is a value of 8 or
// more. 0xF3 gives volume 15 and countdown 3; 0x07 leaves the channel off. A length counter is
// refilled only when it has run out, so a partly used one carries on.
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
    // The sweep works from this copy of the frequency, so it has to be taken before the overflow
    // test below.
    a->sweep_shadow = (u16)audio_frequency(a->nr13, a->nr14);
    const u32 period = (a->nr10 >> 4) & 7;
    a->sweep_countdown = period ? (i32)period : 8;
    a->sweep_enabled = period != 0 || (a->nr10 & 7) != 0;
    // With a nonzero shift the overflow test is made at the trigger itself, and the computed
    // frequency is dropped. It must follow trigger_envelope, which would otherwise turn the
    // channel back on.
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
    // The wave channel has no envelope; bit 7 of NR30 alone decides whether a trigger starts it.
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
    // All 15 bits set means bit 0 is set, so the noise starts with a low output until a zero is
    // shifted down.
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
    // Runs the counted cycles with the old registers before the write takes effect. The kept
    // channel set-up is then dropped, because it may depend on what the write changes.
    audio_sync_channels(a);
    audio_forget_voices(a);
    if (address >= 0xFF30 && address <= 0xFF3F) {
        // Wave memory takes writes only while channel 3 is off. This comes before the power test,
        // so it can be filled with the unit powered down.
        if (!a->ch3_enabled)
            a->wave[address - 0xFF30] = value;
        return;
    }
    // Handled ahead of the power test, or the unit could never be switched on again.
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
        // The register counts upwards to the end: 0 loads 64 clocks and 0x3F loads 1.
        a->ch1_length = SQUARE_LENGTH - (value & 0x3F);
        break;
    case 0xFF12:
        a->nr12 = value;
        // A value without start volume or rising direction stops the channel at once. A larger
        // value does not start it; that takes a trigger through NR14.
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
        // Clearing bit 7 stops the channel, while setting it only allows a later trigger.
        if (!(value & 0x80))
            a->ch3_enabled = 0;
        break;
    case 0xFF1B:
        a->nr31 = value;
        // The whole byte counts here: 0 loads 256 clocks and 0xFF loads 1.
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
    // The duty positions may lag behind the counted cycles, so they are run before being read.
    audio_sync_channels(a);
    const bool powered = (a->nr52 & POWER) != 0;
    const u8 ch1 = (powered && a->ch1_enabled && square_high(a->nr11, a->ch1_duty_pos))
                       ? (u8)(a->ch1_volume & 0x0F)
                       : 0;
    const u8 ch2 = (powered && a->ch2_enabled && square_high(a->nr21, a->ch2_duty_pos))
                       ? (u8)(a->ch2_volume & 0x0F)
                       : 0;
    // Channel 1 takes the low nibble and channel 2 the high one: volumes 9 and 4, both in a high
    // phase, read as 0x49.
    return (u8)(ch1 | (ch2 << 4));
}

u8 gb_audio_read_pcm34(GBAudio* a)
{
    if (!a)
        return 0xFF;
    audio_sync_channels(a);
    const bool powered = (a->nr52 & POWER) != 0;
    // The wave sample is already scaled by the NR32 volume code and fits the low nibble.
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
    // The cycles still waiting are run on a copy, so that saving does not disturb the live unit.
    const GBAudio copy = audio_record_caught_up(apu); // its budget is rebuilt when the block is loaded
    memcpy(dst, &copy, sizeof copy);
    return true;
}

static bool in_range(i64 value, i64 low, i64 high) { return value >= low && value <= high; }

// Positions, counters and volumes within their tables; the field at 0x98 zero as saved.
static bool state_in_range(const GBAudio* s)
{
    // Values are compared as signed 64-bit numbers, so a negative position or volume fails the
    // lower bound. Envelope and sweep countdowns may reach 8, the reload for period 0, and length
    // counters may stand at their full 64 or 256.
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
    // Copying into a local keeps the live record untouched until the checks have passed, and puts
    // no alignment demand on src.
    memcpy(&loaded, src, sizeof loaded);
    if (!state_in_range(&loaded))
        return false;
    audio_sync_channels(apu); // the pairs put off go out first
    *apu = loaded;
    audio_forget_voices(apu);
    // A saved block carries a budget of 0, so a new one is worked out from the loaded state.
    audio_reset_budget(apu);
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

// Fields are fed one by one, so the padding bytes stay out of the hash. The cycle count, sample
// accumulator, DC blocker history and last samples are left out too, so two units that differ only
// there hash alike. The order and width of each field are part of the result; changing either
// changes the hashes.
u64 gb_audio_cosim_hash(const GBAudio* apu)
{
    if (!apu)
        return FNV_BASIS;
    const GBAudio s = audio_record_caught_up(apu); // as saved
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
    // Zero in a caught-up record, so the hash does not depend on how many cycles happened to be
    // waiting.
    h = fnv(h, s.step_budget, 4);
    h = fnv(h, s.frame_step, 4);
    return h;
}

void gb_audio_cosim_inject(GBAudio* apu)
{
    if (!apu)
        return;
    audio_run_lag(apu); // the bit of the register as it stands
    // Bit 0 decides the noise output, and the register is part of the hash, so the flip shows up
    // in a comparison made right after it.
    apu->ch4_lfsr ^= 1;
}
