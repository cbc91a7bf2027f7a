// Sound unit: sample rate, registers, channel rules, frame sequencer, mix, state blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "test_audio_fixture.h"

namespace {

using AudioTest = AudioUnitFixture;

// ---------------------------------------------------------------------------------------
// Sample rate and power

TEST_F(AudioTest, FirstPairAfter96CyclesAndNoneWhilePoweredOff)
{
    // A pair is worth 4194304 / 44100 cycles, about 95.1, so 95 single cycles fall just short and
    // the 96th completes the first pair.
    run(95, 1);
    EXPECT_EQ(samples.size(), 0u);
    run(1, 1);
    EXPECT_EQ(samples.size(), 1u);

    // Writing 0 to the power register also drops the part of a pair already counted, so however
    // long the unit then stays off, the count is still zero afterwards.
    w(0xFF26, 0x00);
    run(100000);
    EXPECT_EQ(samples.size(), 1u);
    EXPECT_EQ(apu()->sample_acc, 0u);

    // Because the count was cleared, the wait after power-on is again the full 96 cycles; a
    // leftover from before the power-off would bring the second pair early.
    w(0xFF26, 0x80);
    run(95, 1);
    EXPECT_EQ(samples.size(), 1u);
    run(1, 1);
    EXPECT_EQ(samples.size(), 2u);
}

// 50 and 46 cycles add up to 96, so the pair appears only if the second power-on write leaves the
// count alone. A restart at that write would need 96 more cycles and leave the list empty.
TEST_F(AudioTest, PowerOnWhileOnKeepsTheSampleClock)
{
    run(50, 1);
    w(0xFF26, 0x80);
    run(46, 1);
    EXPECT_EQ(samples.size(), 1u);
}

TEST_F(AudioTest, Exactly44100PairsPerEmulatedSecondOverALongRun)
{
    // Instruction-sized steps of 4, 8, 12 and 8 cycles: 32 per round, 131072 rounds a second.
    const u32 pattern[4] = {4, 8, 12, 8};
    const int seconds = 16;
    size_t before = 0;
    for (int s = 0; s < seconds; s++) {
        // One round is 4 + 8 + 12 + 8 = 32 cycles, and 131072 rounds make 4194304. A pair's length
        // is not a whole number of cycles, so the remainder carries over and a single second may
        // be one pair off; the total over all seconds may not.
        for (u32 round = 0; round < 131072; round++)
            for (u32 n : pattern)
                gb_audio_step(ctx, n);
        const size_t produced = samples.size() - before;
        EXPECT_GE(produced, 44099u) << "second " << s;
        EXPECT_LE(produced, 44101u) << "second " << s;
        before = samples.size();
    }
    // The step is a number of cycles with 16 fraction bits, hence the factor 65536. For 16 seconds
    // the product is 2 to the power 42, which needs 64-bit arithmetic.
    const u64 expected = (u64)seconds * 4194304ull * 65536ull / GB_AUDIO_SAMPLE_STEP;
    EXPECT_EQ(samples.size(), expected);
    EXPECT_EQ(samples.size(), (size_t)seconds * 44100);
}

TEST_F(AudioTest, OneLargeStepProducesEveryPairItCovers)
{
    gb_audio_step(ctx, 4194304);
    EXPECT_EQ(samples.size(), 44100u);
    // What is left must be smaller than one step; a larger remainder would mean a pair that was
    // due but not delivered.
    EXPECT_LT(apu()->sample_acc, GB_AUDIO_SAMPLE_STEP);
}

TEST_F(AudioTest, PowerOffClearsRegistersAndWaveMemoryButKeepsTheFilter)
{
    for (u16 a = 0xFF30; a <= 0xFF3F; a++)
        w(a, 0x5A);
    // Marks the filter history with values that can be recognised after the power-off, which
    // clears the registers around it.
    apu()->dc_out_left = 1234;
    apu()->dc_in_right = 77;
    w(0xFF26, 0x00);
    EXPECT_EQ(r(0xFF26), 0x70);
    EXPECT_EQ(r(0xFF10), 0x80);
    EXPECT_EQ(r(0xFF11), 0x3F);
    EXPECT_EQ(r(0xFF24), 0x00);
    EXPECT_EQ(r(0xFF25), 0x00);
    for (u16 a = 0xFF30; a <= 0xFF3F; a++)
        EXPECT_EQ(r(a), 0x00) << std::hex << a;
    // Step 7 is the resting value: the next clock wraps to step 0, so the sequence starts from its
    // beginning after power-on.
    EXPECT_EQ(apu()->frame_step, 7u);
    EXPECT_EQ(apu()->dc_out_left, 1234);
    EXPECT_EQ(apu()->dc_in_right, 77);

    // Registers are ignored while off; wave memory (channel 3 is off) is not.
    w(0xFF24, 0x77);
    // Together with the next write this would start channel 1 if the unit were on. The status
    // still reading 0x70 shows that neither write took effect.
    w(0xFF12, 0xF0);
    w(0xFF14, 0x80);
    w(0xFF30, 0x12);
    EXPECT_EQ(r(0xFF24), 0x00);
    EXPECT_EQ(r(0xFF26), 0x70);
    EXPECT_EQ(r(0xFF30), 0x12);
    // The frame sequencer stands still too.
    gb_audio_div_tick(apu(), 0x1FFF, 0x2000, false);
    EXPECT_EQ(apu()->frame_step, 7u);

    w(0xFF26, 0x80);
    EXPECT_EQ(r(0xFF26), 0xF0);
    EXPECT_EQ(apu()->frame_step, 7u);
}

// With no unit attached, reads give 0xFF and writes and steps do nothing. The pointer is put aside
// and restored, so the last checks can show that the real unit was not touched.
TEST_F(AudioTest, NoSoundUnitReadsOpenBus)
{
    GBAudio* unit = ctx->apu;
    ctx->apu = nullptr;
    EXPECT_EQ(gb_audio_read(ctx, 0xFF26), 0xFF);
    EXPECT_EQ(gb_audio_read(ctx, 0xFF30), 0xFF);
    gb_audio_write(ctx, 0xFF26, 0x00);
    gb_audio_step(ctx, 1000);
    EXPECT_EQ(gb_audio_read_pcm12(nullptr), 0xFF);
    EXPECT_EQ(gb_audio_read_pcm34(nullptr), 0xFF);
    // The unit still reads as powered on, so the 0 written to 0xFF26 never reached it. The 1000
    // cycles would otherwise have produced ten pairs.
    ctx->apu = unit;
    EXPECT_EQ(r(0xFF26), 0xF0);
    EXPECT_EQ(samples.size(), 0u);
}

TEST_F(AudioTest, CreatedUnitIsPoweredOffUntilReset)
{
    GBAudio* fresh = gb_audio_create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->const95, 95u);
    EXPECT_EQ(fresh->nr52, 0);
    GBAudio* unit = ctx->apu;
    ctx->apu = fresh;
    run(1000);
    EXPECT_EQ(samples.size(), 0u);
    // The fixture's own unit goes back into the context before the fresh one is destroyed, so the
    // context never keeps a pointer to a freed unit.
    ctx->apu = unit;
    gb_audio_destroy(fresh);
}

// ---------------------------------------------------------------------------------------
// Registers

struct ReadMask {
    u16 address;
    u8 mask; // bits that read as 1 whatever was written; 0xFF = write-only
};

TEST_F(AudioTest, RegisterReadMasks)
{
    // 0xFF26 has no row because writing 0 to it turns the power off, and the writes of the
    // following rows would then be ignored.
    const ReadMask table[] = {
        {0xFF10, 0x80}, {0xFF11, 0x3F}, {0xFF12, 0x00}, {0xFF13, 0xFF}, {0xFF14, 0xBF},
        {0xFF15, 0xFF}, {0xFF16, 0x3F}, {0xFF17, 0x00}, {0xFF18, 0xFF}, {0xFF19, 0xBF},
        {0xFF1A, 0x7F}, {0xFF1B, 0xFF}, {0xFF1C, 0x9F}, {0xFF1D, 0xFF}, {0xFF1E, 0xBF},
        {0xFF1F, 0xFF}, {0xFF20, 0xFF}, {0xFF21, 0x00}, {0xFF22, 0x00}, {0xFF23, 0xBF},
        {0xFF24, 0x00}, {0xFF25, 0x00}, {0xFF27, 0xFF}, {0xFF28, 0xFF}, {0xFF29, 0xFF},
        {0xFF2A, 0xFF}, {0xFF2B, 0xFF}, {0xFF2C, 0xFF}, {0xFF2D, 0xFF}, {0xFF2E, 0xFF},
        {0xFF2F, 0xFF},
    };
    // Zero shows which bits are forced to 1, 0xFF shows that no bit is forced to 0, and 0x5A mixes
    // both. For example, 0x5A written to 0xFF10 with mask 0x80 reads back as 0xDA.
    for (u8 value : {(u8)0x00, (u8)0xFF, (u8)0x5A}) {
        for (const ReadMask& row : table) {
            w(row.address, value);
            EXPECT_EQ(r(row.address), (u8)(value | row.mask))
                << std::hex << "address " << row.address << " value " << (int)value;
        }
    }
}

TEST_F(AudioTest, PostBootRegisterValues)
{
    // These are read before anything is written, so they are the values the fixture's reset
    // leaves. 0xFF26 reads 0xF0: power on, no channel playing, although 0xFF12 already holds a
    // volume.
    const std::pair<u16, u8> table[] = {
        {0xFF10, 0x80}, {0xFF11, 0xBF}, {0xFF12, 0xF3}, {0xFF14, 0xBF}, {0xFF16, 0x3F},
        {0xFF17, 0x00}, {0xFF19, 0xBF}, {0xFF1A, 0x7F}, {0xFF1C, 0x9F}, {0xFF1E, 0xBF},
        {0xFF21, 0x00}, {0xFF22, 0x00}, {0xFF23, 0xBF}, {0xFF24, 0x77}, {0xFF25, 0xF3},
        {0xFF26, 0xF0},
    };
    for (const auto& [address, value] : table)
        EXPECT_EQ(r(address), value) << std::hex << address;
}

// The low four bits of the status are one flag per channel. Channels are started without stopping
// the earlier ones, so the flags add up: 1, 3, 7, F.
TEST_F(AudioTest, StatusShowsEachTriggeredChannel)
{
    w(0xFF12, 0xF0);
    w(0xFF14, 0x80);
    EXPECT_EQ(r(0xFF26), 0xF1);
    w(0xFF17, 0xF0);
    w(0xFF19, 0x80);
    EXPECT_EQ(r(0xFF26), 0xF3);
    w(0xFF1A, 0x80);
    w(0xFF1E, 0x80);
    EXPECT_EQ(r(0xFF26), 0xF7);
    w(0xFF21, 0xF0);
    w(0xFF23, 0x80);
    EXPECT_EQ(r(0xFF26), 0xFF);
}

TEST_F(AudioTest, TriggerWithTheDacOffLeavesTheChannelOff)
{
    // Volume 0 with a falling envelope leaves bits 3 to 7 clear, which means the DAC is off; the
    // period in the low three bits does not count.
    w(0xFF12, 0x07);
    w(0xFF14, 0x80);
    w(0xFF1A, 0x00);
    w(0xFF1E, 0x80);
    EXPECT_EQ(r(0xFF26) & 0x0F, 0);
}

struct DacWrite {
    u16 dac;      // NRx2, or NR30
    u8 on;        // value that enables the DAC for the trigger
    u16 trigger;  // NRx4
    u8 bit;       // NR52 status bit
    u8 value;     // written while playing
    bool stays;   // channel still on afterwards
};

TEST_F(AudioTest, DacOffWritesStopTheChannel)
{
    // For channels 1, 2 and 4 one set bit among bits 3 to 7 keeps the DAC on, so 0x08 (volume 0,
    // rising) lets the channel play on while 0x07 stops it. Channel 3 looks at bit 7 alone: 0x7F
    // stops it and 0x80 does not.
    const DacWrite table[] = {
        {0xFF12, 0xF0, 0xFF14, 0x01, 0x07, false}, {0xFF12, 0xF0, 0xFF14, 0x01, 0x08, true},
        {0xFF17, 0xF0, 0xFF19, 0x02, 0x07, false}, {0xFF17, 0xF0, 0xFF19, 0x02, 0x08, true},
        {0xFF17, 0xF0, 0xFF19, 0x02, 0x00, false}, {0xFF1A, 0x80, 0xFF1E, 0x04, 0x7F, false},
        {0xFF1A, 0x80, 0xFF1E, 0x04, 0x80, true},  {0xFF21, 0xF0, 0xFF23, 0x08, 0x07, false},
        {0xFF21, 0xF0, 0xFF23, 0x08, 0x10, true},
    };
    for (const DacWrite& row : table) {
        gb_audio_reset(apu());
        w(row.dac, row.on);
        w(row.trigger, 0x80);
        // Without this check a channel that never started would satisfy the rows that expect it to
        // be off.
        ASSERT_TRUE(r(0xFF26) & row.bit);
        w(row.dac, row.value);
        EXPECT_EQ((r(0xFF26) & row.bit) != 0, row.stays)
            << std::hex << "register " << row.dac << " value " << (int)row.value;
    }
}

// ---------------------------------------------------------------------------------------
// Length counters

struct LengthChannel {
    const char* name;
    u16 dac;
    u8 dac_on;
    u16 length;
    u8 length_one; // NRx1 value for a length of 1
    u16 trigger;
    u8 bit;
    int full;
};

// The counter is loaded with the full length minus the value written: 64 - 0x3F and 256 - 0xFF
// both give 1. The full length is what a trigger loads when the counter stands at zero.
const LengthChannel LENGTH_CHANNELS[] = {
    {"ch1", 0xFF12, 0xF0, 0xFF11, 0x3F, 0xFF14, 0x01, 64},
    {"ch2", 0xFF17, 0xF0, 0xFF16, 0x3F, 0xFF19, 0x02, 64},
    {"ch3", 0xFF1A, 0x80, 0xFF1B, 0xFF, 0xFF1E, 0x04, 256},
    {"ch4", 0xFF21, 0xF0, 0xFF20, 0x3F, 0xFF23, 0x08, 64},
};

struct AudioLengthTest : AudioUnitFixture {
    // Frame-sequencer steps until n length clocks have happened (every other step).
    void length_clocks(int n)
    {
        // Length is clocked on entering an even step, that is on leaving an odd one, so the loop
        // ends once the step it left was odd. After a reset the first clock takes one step (7 to
        // 0); each later one takes two, such as 0 to 1 to 2.
        for (int i = 0; i < n; i++) {
            u32 previous;
            do {
                previous = apu()->frame_step;
                sequence(1);
            } while (!(previous & 1));
        }
    }
    bool on(const LengthChannel& c) { return (r(0xFF26) & c.bit) != 0; }
};

TEST_F(AudioLengthTest, LengthOneStopsAfterOneClockAndZeroBecomesFull)
{
    for (const LengthChannel& c : LENGTH_CHANNELS) {
        SCOPED_TRACE(c.name);
        gb_audio_reset(apu());
        w(c.dac, c.dac_on);
        w(c.length, c.length_one);
        // 0xC0 sets the trigger bit and the length enable together. The counter is not zero here,
        // so the trigger keeps the 1 that was loaded.
        w(c.trigger, 0xC0);
        ASSERT_TRUE(on(c));
        length_clocks(1);
        EXPECT_FALSE(on(c));

        w(c.trigger, 0xC0); // the counter ran out: the trigger reloads the full length
        // Checking one clock before the end and again at the end pins the reload exactly: channel
        // 1 must survive 63 clocks and stop on the 64th, channel 3 must survive 255.
        length_clocks(c.full - 1);
        EXPECT_TRUE(on(c));
        length_clocks(1);
        EXPECT_FALSE(on(c));
    }
}

TEST_F(AudioLengthTest, WithoutLengthEnableTheChannelKeepsPlaying)
{
    for (const LengthChannel& c : LENGTH_CHANNELS) {
        SCOPED_TRACE(c.name);
        gb_audio_reset(apu());
        w(c.dac, c.dac_on);
        w(c.length, c.length_one);
        w(c.trigger, 0x80);
        // More clocks than the longest possible count, so a counter that ran without the enable
        // bit would certainly have expired by now.
        length_clocks(c.full + 4);
        EXPECT_TRUE(on(c));
        // Setting the enable later lets the remaining count run out.
        w(c.trigger, 0x40);
        // One clock is enough because the count of 1 was frozen during all the clocks before. The
        // write of 0x40 has no trigger bit, so it cannot restart or reload anything.
        length_clocks(1);
        EXPECT_FALSE(on(c));
    }
}

// ---------------------------------------------------------------------------------------
// Sweep

struct SweepCase {
    u8 nr10;
    u16 frequency;
    int clocks;   // sweep clocks (frame-sequencer steps 2 and 6)
    bool enabled;
    u16 after;
};

TEST_F(AudioTest, SweepTable)
{
    // The period is in bits 4 to 6, the direction in bit 3 and the shift in bits 0 to 2. A
    // calculation adds or subtracts the frequency shifted right. 0x500 + 0x280 = 0x780 still fits
    // and is stored, but the check that follows gives 0x780 + 0x3C0 = 0xB40, above 0x7FF, and
    // stops the channel.
    const SweepCase table[] = {
        {0x11, 0x7FF, 0, false, 0x7FF}, // the trigger's own overflow check
        {0x11, 0x100, 1, true, 0x180},
        {0x19, 0x100, 1, true, 0x080},  // decrease
        {0x12, 0x100, 2, true, 0x190},  // shift 2: 0x140, then 0x190
        {0x11, 0x500, 1, false, 0x780}, // stored, then the next one overflows
        {0x21, 0x100, 1, true, 0x100},  // period 2: nothing on the first clock
        {0x21, 0x100, 2, true, 0x180},
        {0x10, 0x7FF, 4, true, 0x7FF},  // shift 0: no calculation, no overflow (as designed)
        {0x01, 0x100, 10, true, 0x100}, // period 0: the countdown reloads, nothing else
    };
    for (const SweepCase& c : table) {
        SCOPED_TRACE(testing::Message() << std::hex << "nr10 " << (int)c.nr10 << " freq " << c.frequency);
        gb_audio_reset(apu());
        w(0xFF10, c.nr10);
        w(0xFF12, 0xF0);
        w(0xFF13, (u8)(c.frequency & 0xFF));
        // The trigger is written last, because it starts the sweep from the whole frequency,
        // including the low byte written just before.
        w(0xFF14, (u8)(0x80 | (c.frequency >> 8)));
        // From step 7 the first sweep clock comes after three steps, on reaching step 2, and the
        // next after four more, on reaching step 6. The body runs before the test, so a second
        // pass does not stop at the step it already stands on.
        for (int i = 0; i < c.clocks; i++) {
            do
                sequence(1);
            while (apu()->frame_step != 2 && apu()->frame_step != 6);
        }
        EXPECT_EQ((r(0xFF26) & 1) != 0, c.enabled);
        // The result is taken from the unit's fields, since the frequency bits cannot be read
        // through the registers.
        EXPECT_EQ((u16)(((apu()->nr14 & 7) << 8) | apu()->nr13), c.after);
        EXPECT_EQ(r(0xFF14) & 0x07, 0x07); // frequency bits stay write-only
    }
}

// ---------------------------------------------------------------------------------------
// Envelope

struct EnvelopeCase {
    u8 nrx2;
    int clocks; // envelope clocks (frame-sequencer step 7)
    i32 volume;
};

TEST_F(AudioTest, EnvelopeTableOnChannels124)
{
    // High four bits are the starting volume, bit 3 the direction, low three bits the period. 0x8B
    // starts at 8 and rises every third clock, so 9 clocks give 11. The rows with 20 clocks show
    // that the volume stops at 0 and at 15 without wrapping, and 0xF0 that period 0 changes
    // nothing.
    const EnvelopeCase table[] = {
        {0xF1, 1, 14}, {0xF1, 15, 0}, {0xF1, 20, 0}, {0x09, 1, 1},  {0x09, 20, 15},
        {0xF0, 5, 15}, {0xF2, 1, 15}, {0xF2, 2, 14}, {0x0F, 6, 0},  {0x0F, 7, 1},
        {0x8B, 3, 9},  {0x8B, 9, 11},
    };
    struct Channel {
        u16 dac, trigger;
        i32 GBAudio::*volume;
    };
    // Channel 3 is missing because it has no envelope. The member pointers let one table check a
    // different volume field for each channel.
    const Channel channels[] = {{0xFF12, 0xFF14, &GBAudio::ch1_volume},
                                {0xFF17, 0xFF19, &GBAudio::ch2_volume},
                                {0xFF21, 0xFF23, &GBAudio::ch4_volume}};
    for (const Channel& ch : channels) {
        for (const EnvelopeCase& c : table) {
            SCOPED_TRACE(testing::Message() << std::hex << "register " << ch.dac << " value " << (int)c.nrx2
                                            << std::dec << " clocks " << c.clocks);
            gb_audio_reset(apu());
            w(ch.dac, c.nrx2);
            w(ch.trigger, 0x80);
            sequence(8 * c.clocks); // from step 7 back to step 7, c.clocks times
            EXPECT_EQ(apu()->*ch.volume, c.volume);
        }
    }
}

TEST_F(AudioTest, RisingEnvelopeFromZeroIsHeardInPcmButNotInTheMix)
{
    w(0xFF25, 0x11); // channel 1 on both sides only
    w(0xFF11, 0x80); // duty 2: step 0 is high
    w(0xFF12, 0x0F); // volume 0, rising, period 7
    w(0xFF14, 0x80);
    EXPECT_EQ(r(0xFF26) & 1, 1);
    // Eight steps make one envelope clock and seven of those one volume change, so 168 steps raise
    // the volume from 0 to 3. No cycles pass, so the duty position stays on its high step.
    sequence(8 * 7 * 3);
    EXPECT_EQ(gb_audio_read_pcm12(apu()), 0x03);
    EXPECT_EQ(next_sample(), (std::pair<i16, i16>{0, 0}));
}

// ---------------------------------------------------------------------------------------
// Wave channel

TEST_F(AudioTest, WaveMemoryIsLockedWhilePlayingAndReadsThePlayedByte)
{
    // Byte n holds the digit n twice, so the value read back tells which byte was delivered: 0x55
    // comes from 0xFF35.
    for (int i = 0; i < 16; i++)
        w((u16)(0xFF30 + i), (u8)(0x10 * i + i));
    EXPECT_EQ(r(0xFF35), 0x55);
    w(0xFF1A, 0x80);
    w(0xFF1D, 0x00);
    w(0xFF1E, 0x80); // frequency 0: one position every 4096 cycles
    w(0xFF30, 0xAB); // ignored while playing
    EXPECT_EQ(r(0xFF3F), 0x00);
    // Each byte holds two positions, so position 3 lies in byte 1 and both addresses read 0x11.
    run(4096 * 3);   // position 3: second byte
    EXPECT_EQ(r(0xFF30), 0x11);
    EXPECT_EQ(r(0xFF3A), 0x11);
    w(0xFF1A, 0x00); // DAC off stops the channel: the addressed bytes again
    // 0x00 is the value from before playback, so the 0xAB written while the channel played was
    // really dropped.
    EXPECT_EQ(r(0xFF30), 0x00);
    EXPECT_EQ(r(0xFF3A), 0xAA);
}

TEST_F(AudioTest, WaveOutputLevels)
{
    // Bits 5 and 6 select silence, full, half or quarter level. A wave sample of 15 gives 0, 15, 7
    // and 3, the halves being shifted out.
    const std::pair<u8, u8> table[] = {{0x00, 0x0}, {0x20, 0xF}, {0x40, 0x7}, {0x60, 0x3}};
    for (const auto& [nr32, output] : table) {
        gb_audio_reset(apu());
        // The wave is filled before the trigger, since writes to it are ignored during playback.
        // With every sample at 15 the playing position does not matter.
        for (u16 a = 0xFF30; a <= 0xFF3F; a++)
            w(a, 0xFF);
        w(0xFF1A, 0x80);
        w(0xFF1C, nr32);
        w(0xFF1E, 0x80);
        EXPECT_EQ(gb_audio_read_pcm34(apu()) & 0x0F, output) << std::hex << (int)nr32;
    }
}

// ---------------------------------------------------------------------------------------
// Noise channel

u16 lfsr_after(u16 lfsr, int steps, bool short_mode)
{
    // A model of the shift register kept apart from the unit's own. Bits 0 and 1 are combined by
    // exclusive or, the register moves right and the result enters at bit 14, and in short mode
    // also replaces bit 6. From 0x7FFF one step gives 0x3FFF, or 0x3FBF in short mode.
    for (int i = 0; i < steps; i++) {
        const u16 x = (lfsr ^ (lfsr >> 1)) & 1;
        lfsr = (u16)((lfsr >> 1) | (x << 14));
        if (short_mode)
            lfsr = (u16)((lfsr & ~0x40) | (x << 6));
    }
    return lfsr;
}

struct NoiseCase {
    u8 nr43;
    u32 cycles;
    u32 chunk; // cycles per step call
    int steps; // shift-register steps expected
};

TEST_F(AudioTest, NoiseTable)
{
    // Steps are cycles divided by the clock period: 640 / (16 << 2) = 10. The caps of 127 and
    // 32767 are the repeat lengths of a 7-bit and a 15-bit register. 320000 cycles at 8 per step
    // are 40000 steps, so a single call stops at 32767 while small calls run them all.
    const NoiseCase table[] = {
        {0x00, 80, 4, 10},         // divisor 8
        {0x21, 640, 4, 10},        // 16 << 2
        {0x07, 1120, 4, 10},       // 112
        {0x08, 1600, 4, 200},      // 7-bit mode, instruction-sized steps: no cap reached
        {0x08, 1600, 1600, 127},   // one call: at most 127 steps in 7-bit mode
        {0x00, 320000, 320000, 32767},
        {0x00, 320000, 4, 40000},
    };
    for (const NoiseCase& c : table) {
        SCOPED_TRACE(testing::Message() << std::hex << "nr43 " << (int)c.nr43 << std::dec << " cycles "
                                        << c.cycles << " chunk " << c.chunk);
        gb_audio_reset(apu());
        // An arbitrary value that the trigger must replace with 0x7FFF; without it a trigger that
        // loads nothing could go unnoticed.
        apu()->ch4_lfsr = 0x1234;
        w(0xFF21, 0xF0);
        w(0xFF22, c.nr43);
        w(0xFF23, 0x80);
        EXPECT_EQ(apu()->ch4_lfsr, 0x7FFF);
        run(c.cycles, c.chunk);
        // The result is not used. The read is there to bring the channel up to date, because
        // stepping may leave cycles counted but not yet run and the field would lag behind.
        gb_audio_read_pcm34(apu());
        EXPECT_EQ(apu()->ch4_lfsr, lfsr_after(0x7FFF, c.steps, (c.nr43 & 8) != 0));
    }
}

// ---------------------------------------------------------------------------------------
// Frame sequencer

struct EdgeCase {
    u16 old_div, new_div;
    bool double_speed;
    u32 steps;
};

TEST_F(AudioTest, FrameSequencerEdges)
{
    // A step happens at each multiple of 0x2000 that the divider passes, or of 0x4000 at double
    // speed. From 0x0000 to 0x6000 that is three, and the wrap from 0xFFFC to 0x0000 counts as
    // well. No row expects more than 7, since the step number could not tell 8 from 0.
    const EdgeCase table[] = {
        {0x1FFC, 0x2000, false, 1}, {0x2000, 0x2004, false, 0}, {0x1FF0, 0x1FFF, false, 0},
        {0xFFFC, 0x0000, false, 1}, {0x0000, 0x6000, false, 3}, {0x0000, 0xFFFF, false, 7},
        {0x0000, 0x0000, false, 0}, {0x0FFC, 0x1000, false, 0}, {0x1FFC, 0x2000, true, 0},
        {0x3FFC, 0x4000, true, 1},  {0xFFFC, 0x0004, true, 1},  {0x0000, 0xFFFF, true, 3},
    };
    for (const EdgeCase& c : table) {
        gb_audio_reset(apu());
        gb_audio_div_tick(apu(), c.old_div, c.new_div, c.double_speed);
        EXPECT_EQ(apu()->frame_step, (7 + c.steps) & 7)
            << std::hex << c.old_div << " -> " << c.new_div << (c.double_speed ? " double" : "");
    }
}

TEST_F(AudioTest, FrameSequencerRuns512StepsPerSecondAtBothSpeeds)
{
    for (bool double_speed : {false, true}) {
        gb_audio_reset(apu());
        u64 steps = 0;
        u16 div = 0;
        // The processor clock doubles and so does the divider distance per step: 4194304 / 8192
        // and 8388608 / 16384 both give 512.
        const u32 cpu_cycles = double_speed ? 8388608 : 4194304;
        for (u32 c = 0; c < cpu_cycles; c += 4) {
            const u32 before = apu()->frame_step;
            gb_audio_div_tick(apu(), div, (u16)(div + 4), double_speed);
            div = (u16)(div + 4);
            // The mask handles the wrap from 7 to 0: (0 - 7) & 7 is 1. Four cycles can cause one
            // step at most, so none is lost in it.
            steps += (apu()->frame_step - before) & 7;
        }
        EXPECT_EQ(steps, 512u) << (double_speed ? "double speed" : "normal speed");
    }
}

struct DivResetCase {
    u16 old_div;
    bool double_speed;
    u32 steps;
};

TEST_F(AudioTest, DivWriteClocksTheSequencerWhenTheWatchedBitFalls)
{
    // A write sets the divider to 0, so the watched bit falls if it was set: bit 12 at normal
    // speed, bit 13 at double speed. 0x2000 therefore clocks the sequencer at double speed only,
    // and 0x1000 at normal speed only.
    const DivResetCase table[] = {
        {0x1000, false, 1}, {0x0FFF, false, 0}, {0x3000, false, 1}, {0x2000, false, 0},
        {0x1000, true, 0},  {0x2000, true, 1},  {0xE000, true, 1},  {0x0000, false, 0},
    };
    for (const DivResetCase& c : table) {
        gb_audio_reset(apu());
        gb_audio_div_reset(apu(), c.old_div, c.double_speed);
        EXPECT_EQ(apu()->frame_step, (7 + c.steps) & 7)
            << std::hex << c.old_div << (c.double_speed ? " double" : "");
    }
    // The same reset that gave a step in the first row must do nothing once the power is off.
    w(0xFF26, 0x00);
    gb_audio_div_reset(apu(), 0x1000, false);
    EXPECT_EQ(apu()->frame_step, 7u);
}

// ---------------------------------------------------------------------------------------
// Mix and DC blocker

struct AudioMixTest : AudioUnitFixture {
    // Channel 3 playing a wave of all 15s at full level: a constant input.
    void constant_wave()
    {
        for (u16 a = 0xFF30; a <= 0xFF3F; a++)
            w(a, 0xFF);
        w(0xFF1A, 0x80);
        w(0xFF1C, 0x20);
        w(0xFF1E, 0x80);
    }
};

TEST_F(AudioMixTest, AllChannelsAtFullVolumeGive30720)
{
    // Each channel gives 15, together 60. Master volume 7 multiplies by 8 and the final scale by
    // 64, which makes 30720 on each side.
    w(0xFF24, 0x77);
    w(0xFF25, 0xFF);
    w(0xFF11, 0x80);
    w(0xFF12, 0xF0);
    w(0xFF14, 0x80);
    w(0xFF16, 0x80);
    w(0xFF17, 0xF0);
    w(0xFF19, 0x80);
    constant_wave();
    w(0xFF21, 0xF0);
    w(0xFF22, 0xF7); // the slowest noise clock
    w(0xFF23, 0x80);
    // This has to come after the trigger, which loads 0x7FFF; with bit 0 set the noise output
    // would be low.
    apu()->ch4_lfsr = 0x7FFE; // bit 0 clear: high
    u8 out[4];
    gb_audio_channel_outputs(apu(), out);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(out[1], 15);
    EXPECT_EQ(out[2], 15);
    EXPECT_EQ(out[3], 15);
    EXPECT_EQ(next_sample(), (std::pair<i16, i16>{30720, 30720}));
    // The filter adds the change of the input to 255/256 of its previous output. The input no
    // longer changes, so only the decay remains: 30720 x 255/256 = 30600.
    EXPECT_EQ(next_sample(), (std::pair<i16, i16>{30600, 30600}));
    EXPECT_EQ(next_sample(), (std::pair<i16, i16>{30480, 30480})); // 30600 x 255/256, rounded down
    EXPECT_EQ(apu()->last_left, 30480);
}

TEST_F(AudioMixTest, ConstantInputDecaysToZero)
{
    w(0xFF24, 0x77);
    w(0xFF25, 0x44);
    constant_wave();
    EXPECT_EQ(next_sample().first, 7680);
    // A quarter of a second, about 11000 pairs. Rounding down takes at least 1 from a positive
    // value each time, so the decay reaches exactly 0 and does not hang at a small remainder.
    run(4194304 / 4);
    EXPECT_EQ(samples.back(), (std::pair<i16, i16>{0, 0}));
    for (size_t i = 1; i < samples.size(); i++)
        ASSERT_LE(samples[i].first, samples[i - 1].first);
}

TEST_F(AudioMixTest, RoutingAndMasterVolume)
{
    struct Row {
        u8 nr50, nr51;
        i16 left, right;
    };
    // The high half of each register belongs to the left side, the low half to the right. One
    // channel at 15 gives 15 x 8 x 64 = 7680; volume 3 multiplies by 4 and gives 3840, and volume
    // 0 still by 1, which gives 960. 0xBB routes every channel except the one that plays.
    const Row table[] = {
        {0x77, 0x44, 7680, 7680}, {0x30, 0x40, 3840, 0}, {0x07, 0x04, 0, 7680},
        {0x77, 0x00, 0, 0},       {0x70, 0x04, 0, 960},  {0x77, 0xBB, 0, 0},
    };
    for (const Row& row : table) {
        // Without the reset the filter would carry the previous row's output into the first pair
        // of this one.
        gb_audio_reset(apu());
        samples.clear();
        w(0xFF24, row.nr50);
        w(0xFF25, row.nr51);
        constant_wave();
        EXPECT_EQ(next_sample(), (std::pair<i16, i16>{row.left, row.right}))
            << std::hex << "nr50 " << (int)row.nr50 << " nr51 " << (int)row.nr51;
    }
}

TEST_F(AudioMixTest, FilterRoundsDownAndClampsOnlyTheOutput)
{
    struct Row {
        i32 previous_out;
        i16 sample;
        i32 stored;
    };
    const Row table[] = {
        {-1, -1, -1},           // rounding towards zero would give 0
        {-100, -100, -100},     // -99.6 rounds down
        {100, 99, 99},
        {40000, 32767, 39843},  // the history keeps the unclamped value
        {-40000, -32768, -39844},
    };
    for (const Row& row : table) {
        gb_audio_reset(apu());
        // With nothing routed the input is 0 and stays 0, so the pair shows only the decayed
        // history: 40000 x 255/256 = 39843.75, stored as 39843 and delivered as 32767.
        w(0xFF25, 0x00);
        apu()->dc_out_left = row.previous_out;
        EXPECT_EQ(next_sample().first, row.sample) << row.previous_out;
        EXPECT_EQ(apu()->dc_out_left, row.stored);
    }
}

TEST_F(AudioTest, PcmRegistersShowChannelOutputs)
{
    w(0xFF11, 0x80);
    w(0xFF12, 0xF0);
    w(0xFF14, 0x80);
    EXPECT_EQ(gb_audio_read_pcm12(apu()), 0x0F);
    w(0xFF16, 0x80);
    w(0xFF17, 0xA0);
    w(0xFF19, 0x80);
    // Channel 2 is in the high half and channel 1 in the low half, so volumes 10 and 15 read as
    // 0xAF.
    EXPECT_EQ(gb_audio_read_pcm12(apu()), 0xAF);
    // A new duty takes effect at once, without a trigger, so the high half drops to 0 while
    // channel 1 is unchanged.
    w(0xFF16, 0x00); // duty 0: step 0 is low
    EXPECT_EQ(gb_audio_read_pcm12(apu()), 0x0F);
    w(0xFF21, 0x70);
    w(0xFF23, 0x80);
    apu()->ch4_lfsr = 0x7FFE;
    EXPECT_EQ(gb_audio_read_pcm34(apu()), 0x70);
    w(0xFF26, 0x00);
    EXPECT_EQ(gb_audio_read_pcm12(apu()), 0x00);
    EXPECT_EQ(gb_audio_read_pcm34(apu()), 0x00);
}

// ---------------------------------------------------------------------------------------
// State blocks

struct AudioStateTest : AudioUnitFixture {
    // Gets all four channels going with sweep, envelopes and two length counters, then stops at an
    // uneven point, so that timers, positions and filter history hold values a save could get
    // wrong. The wave is written before its channel starts, or the writes would be ignored.
    void busy_state()
    {
        w(0xFF10, 0x21);
        w(0xFF11, 0x95);
        w(0xFF12, 0xF3);
        w(0xFF13, 0x40);
        w(0xFF14, 0xC3);
        w(0xFF17, 0xA5);
        w(0xFF18, 0xFC);
        w(0xFF19, 0x87);
        for (int i = 0; i < 16; i++)
            w((u16)(0xFF30 + i), (u8)(i * 17));
        w(0xFF1A, 0x80);
        w(0xFF1E, 0x86);
        w(0xFF21, 0x81);
        w(0xFF22, 0x12);
        w(0xFF23, 0xC0);
        run(70000, 4);
        sequence(11);
        run(37, 1);
    }
};

TEST_F(AudioStateTest, SizeAndRoundTrip)
{
    EXPECT_EQ(gb_audio_state_size(), 192u);
    busy_state();
    u8 block[192];
    ASSERT_TRUE(gb_audio_save_state(apu(), block, sizeof block));
    const u64 hash = gb_audio_cosim_hash(apu());

    // The target starts from the reset state, so the equal second block can only come from the
    // load.
    GBAudio* other = gb_audio_create();
    gb_audio_reset(other);
    ASSERT_TRUE(gb_audio_load_state(other, block, sizeof block));
    u8 again[192];
    ASSERT_TRUE(gb_audio_save_state(other, again, sizeof again));
    EXPECT_EQ(memcmp(block, again, sizeof block), 0);
    EXPECT_EQ(gb_audio_cosim_hash(other), hash);

    // Both go on producing the same samples.
    GBAudio* unit = ctx->apu;
    samples.clear();
    run(20000);
    // 20000 cycles give about 210 pairs; the check keeps the comparison below from passing on two
    // empty lists.
    ASSERT_GT(samples.size(), 200u);
    std::vector<std::pair<i16, i16>> first = samples;
    samples.clear();
    ctx->apu = other;
    // Loaded again so that the second unit starts from exactly the saved point, whatever was done
    // with it in between.
    ASSERT_TRUE(gb_audio_load_state(other, block, sizeof block));
    run(20000);
    EXPECT_EQ(samples, first);
    ctx->apu = unit;
    gb_audio_destroy(other);
}

TEST_F(AudioStateTest, SavedBlockHoldsTheStepsNotYetRun)
{
    w(0xFF17, 0xF0);
    w(0xFF18, 0xFC);
    w(0xFF19, 0x87); // frequency 0x7FC: a duty step every 16 cycles
    // 40 cycles are two duty steps of 16 and 8 cycles into the third, too few for a pair, so
    // nothing but the save itself has to bring the channel up to date.
    run(40, 4);
    u8 block[192];
    ASSERT_TRUE(gb_audio_save_state(apu(), block, sizeof block));
    // The block has the layout of the unit itself, so copying it into a unit gives access to the
    // saved fields by name.
    GBAudio saved;
    memcpy(&saved, block, sizeof saved);
    EXPECT_EQ(saved.ch2_duty_pos, 2);
    EXPECT_EQ(saved.ch2_timer, 8u);
    EXPECT_EQ(saved.cycles, 40u);
    EXPECT_EQ(saved.sample_acc, 40u << 16);
    EXPECT_EQ(saved.step_budget, 0u);
}

TEST_F(AudioStateTest, CountedCyclesRunBeforeAnyChangeToTheChannels)
{
    // Channel 2 with a duty step every 16 cycles and a length of 1; 40 cycles are counted
    // but not yet run when each change below happens.
    struct Row {
        const char* change;
        std::function<void(AudioUnitFixture&)> act;
        i32 duty_pos;
        u32 timer;
    };
    // The timer holds the cycles since the last duty step. After 40 cycles at 16 it stands at
    // position 2 with 8; then 8 + 40 = 48 at 32 per step gives one more step and 16. Running all
    // 80 cycles at the new rate would end at position 2.
    const Row table[] = {
        // 40 cycles at 16 per step, then 40 at 32 per step.
        {"frequency write", [](AudioUnitFixture& f) { f.w(0xFF18, 0xF8); }, 3, 16},
        // The length clock stops the channel: only the 40 cycles before it count.
        {"frame-sequencer step", [](AudioUnitFixture& f) { f.sequence(1); }, 2, 8},
        {"DIV write", [](AudioUnitFixture& f) { gb_audio_div_reset(f.apu(), 0x1000, false); }, 2, 8},
    };
    for (const Row& row : table) {
        gb_audio_reset(apu());
        w(0xFF16, 0x3F);
        w(0xFF17, 0xF0);
        w(0xFF18, 0xFC);
        // Trigger, length enable and the high frequency bits together. With a length of 1, the
        // first sequencer step switches the channel off.
        w(0xFF19, 0xC7);
        run(40, 4);
        row.act(*this);
        run(40, 4);
        u8 block[192];
        ASSERT_TRUE(gb_audio_save_state(apu(), block, sizeof block));
        GBAudio saved;
        memcpy(&saved, block, sizeof saved);
        EXPECT_EQ(saved.ch2_duty_pos, row.duty_pos) << row.change;
        EXPECT_EQ(saved.ch2_timer, row.timer) << row.change;
    }
}

TEST_F(AudioStateTest, WrongSizesAndMissingPointersAreRefused)
{
    // The buffer is as large as the largest size tried, and holds a valid block, so the size alone
    // is the reason for each refusal.
    u8 block[256] = {};
    ASSERT_TRUE(gb_audio_save_state(apu(), block, 192));
    for (u32 size : {0u, 191u, 193u, 256u}) {
        EXPECT_FALSE(gb_audio_save_state(apu(), block, size)) << size;
        EXPECT_FALSE(gb_audio_load_state(apu(), block, size)) << size;
    }
    EXPECT_FALSE(gb_audio_save_state(nullptr, block, 192));
    EXPECT_FALSE(gb_audio_save_state(apu(), nullptr, 192));
    EXPECT_FALSE(gb_audio_load_state(nullptr, block, 192));
    EXPECT_FALSE(gb_audio_load_state(apu(), nullptr, 192));
}

TEST_F(AudioStateTest, OutOfRangeBlocksAreRefusedAndChangeNothing)
{
    struct Row {
        const char* what;
        std::function<void(GBAudio&)> spoil;
    };
    // Most rows put one field just past its limit. The sample accumulator must stay below one
    // step, since a full step would be a pair already due, and the step budget must be 0, as a
    // save leaves it.
    const Row table[] = {
        {"ch1 duty position 8", [](GBAudio& s) { s.ch1_duty_pos = 8; }},
        {"ch2 duty position -1", [](GBAudio& s) { s.ch2_duty_pos = -1; }},
        {"ch3 sample position 32", [](GBAudio& s) { s.ch3_position = 32; }},
        {"frame step 8", [](GBAudio& s) { s.frame_step = 8; }},
        {"ch1 volume 16", [](GBAudio& s) { s.ch1_volume = 16; }},
        {"ch2 volume -1", [](GBAudio& s) { s.ch2_volume = -1; }},
        {"ch4 volume 16", [](GBAudio& s) { s.ch4_volume = 16; }},
        {"ch1 length 65", [](GBAudio& s) { s.ch1_length = 65; }},
        {"ch2 length -1", [](GBAudio& s) { s.ch2_length = -1; }},
        {"ch3 length 257", [](GBAudio& s) { s.ch3_length = 257; }},
        {"ch4 length 65", [](GBAudio& s) { s.ch4_length = 65; }},
        {"ch1 envelope 9", [](GBAudio& s) { s.ch1_envelope = 9; }},
        {"ch4 envelope -1", [](GBAudio& s) { s.ch4_envelope = -1; }},
        {"sweep countdown 9", [](GBAudio& s) { s.sweep_countdown = 9; }},
        {"sweep frequency 0x800", [](GBAudio& s) { s.sweep_shadow = 0x800; }},
        {"noise register 0x8000", [](GBAudio& s) { s.ch4_lfsr = 0x8000; }},
        {"sample accumulator", [](GBAudio& s) { s.sample_acc = GB_AUDIO_SAMPLE_STEP; }},
        {"field 0x98", [](GBAudio& s) { s.step_budget = 1; }},
    };
    busy_state();
    u8 good[192];
    ASSERT_TRUE(gb_audio_save_state(apu(), good, sizeof good));
    GBAudio* target = gb_audio_create();
    gb_audio_reset(target);
    u8 before[192];
    // The target is in its reset state, unlike the busy block, so even a partly copied block would
    // show up in the comparison.
    memcpy(before, target, sizeof before);
    for (const Row& row : table) {
        // Each row starts from a new copy of the good block, so one wrong field at a time is what
        // causes the refusal.
        GBAudio spoiled;
        memcpy(&spoiled, good, sizeof spoiled);
        row.spoil(spoiled);
        EXPECT_FALSE(gb_audio_load_state(target, &spoiled, sizeof spoiled)) << row.what;
        EXPECT_EQ(memcmp(target, before, sizeof before), 0) << row.what;
    }
    // The limits themselves load.
    GBAudio edge;
    memcpy(&edge, good, sizeof edge);
    edge.ch1_duty_pos = 7;
    edge.ch3_position = 31;
    edge.ch3_length = 256;
    edge.ch1_length = 64;
    edge.ch2_volume = 15;
    edge.frame_step = 0;
    EXPECT_TRUE(gb_audio_load_state(target, &edge, sizeof edge));
    gb_audio_destroy(target);
}

// ---------------------------------------------------------------------------------------
// Co-simulation hash

// The hashed fields as (offset, width), in record order, from NR10 up to the frame step.
u64 reference_hash(const u8* block)
{
    // Offsets absent from the list do not enter the hash, so a change to the layout of the unit
    // must be followed here.
    const std::pair<int, int> fields[] = {
        {0x00, 1}, {0x01, 1}, {0x02, 1}, {0x03, 1}, {0x04, 1}, {0x06, 2}, {0x08, 4}, {0x0C, 1},
        {0x10, 4}, {0x14, 4}, {0x18, 1}, {0x1C, 4}, {0x20, 2}, {0x22, 1}, {0x24, 4}, {0x28, 4},
        {0x2C, 1}, {0x2D, 1}, {0x2E, 1}, {0x2F, 1}, {0x30, 2}, {0x34, 4}, {0x38, 1}, {0x3C, 4},
        {0x40, 4}, {0x44, 1}, {0x48, 4}, {0x4C, 4}, {0x50, 1}, {0x51, 1}, {0x52, 1}, {0x53, 1},
        {0x54, 1}, {0x55, 16}, {0x66, 2}, {0x68, 4}, {0x6C, 1}, {0x6D, 1}, {0x70, 4}, {0x74, 4},
        {0x78, 1}, {0x79, 1}, {0x7A, 1}, {0x7B, 1}, {0x7C, 4}, {0x80, 1}, {0x84, 4}, {0x88, 4},
        {0x8C, 2}, {0x8E, 1}, {0x90, 4}, {0x94, 1}, {0x95, 1}, {0x96, 1}, {0x98, 4}, {0x9C, 4},
    };
    u64 h = 0x14650fb0739d0383ull;
    // Each byte is combined before the multiplication, as in FNV-1a, which makes the result depend
    // on the order of the fields as well as on their values.
    for (const auto& [offset, width] : fields)
        for (int i = 0; i < width; i++)
            h = (h ^ block[offset + i]) * 0x100000001b3ull;
    return h;
}

TEST_F(AudioStateTest, CosimHashCoversTheChannelFieldsOnly)
{
    // A missing unit gives the bare start value, the same one the reference begins with.
    EXPECT_EQ(gb_audio_cosim_hash(nullptr), 0x14650fb0739d0383ull);
    busy_state();
    u8 block[192];
    ASSERT_TRUE(gb_audio_save_state(apu(), block, sizeof block));
    const u64 hash = gb_audio_cosim_hash(apu());
    EXPECT_EQ(hash, reference_hash(block));

    // The sample clock, filter and last pair are not part of it.
    GBAudio copy;
    memcpy(&copy, block, sizeof copy);
    copy.sample_acc ^= 0x100;
    copy.dc_out_left += 5;
    copy.last_right = 99;
    copy.cycles += 3;
    EXPECT_EQ(gb_audio_cosim_hash(&copy), hash);

    // The deliberate change must be visible to the hash, and a second call must undo it exactly,
    // so that a comparison can be made to fail and then be restored.
    gb_audio_cosim_inject(apu());
    EXPECT_NE(gb_audio_cosim_hash(apu()), hash);
    gb_audio_cosim_inject(apu());
    EXPECT_EQ(gb_audio_cosim_hash(apu()), hash);
    gb_audio_cosim_inject(nullptr);
}

TEST_F(AudioStateTest, HashDoesNotDependOnHowCyclesWereBatched)
{
    busy_state();
    u8 block[192];
    ASSERT_TRUE(gb_audio_save_state(apu(), block, sizeof block));
    GBAudio* other = gb_audio_create();
    ASSERT_TRUE(gb_audio_load_state(other, block, sizeof block));
    GBAudio* unit = ctx->apu;
    // The same 1000 cycles run as 250 small steps on one unit and as a single step on the other.
    // Cycles still waiting to be run must not make the two hashes differ.
    run(1000, 4);
    ctx->apu = other;
    run(1000, 1000);
    ctx->apu = unit;
    EXPECT_EQ(gb_audio_cosim_hash(other), gb_audio_cosim_hash(unit));
    gb_audio_destroy(other);
}

} // namespace
