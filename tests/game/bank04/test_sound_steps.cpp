// The step routines the engines share (table lookup, countdown and step counter, step-record
// writers, repeat counters, frequency copies, slides, wave load), the word copies and pointer
// routines of the music, and the channel-slot helpers of the note effects.
#include "sound_rig.h"

#include "runtime/gb_ops.h"

namespace {

using SoundSteps = RigTest;

constexpr u16 kTable = 0x6800; // a table of words the tests place

// The offset is twice n - 1, kept in eight bits. For n = 0x81 it would be 0x100 and becomes 0,
// which gives the first entry again; n = 0 gives 0xFE, the same entry as n = 0x80.
TEST_F(SoundSteps, TableLookupTakesEntryNWithAnEightBitIndex)
{
    // 0x102 bytes make 129 words, one more than an eight-bit offset can reach. The last, 0x7080,
    // would come back for n = 0x81 if the offset did not wrap.
    std::vector<u8> table(0x102);
    // Word k has k as its low byte and 0x70 plus k's low nibble as its high byte, so word 1 is
    // 0x7101 and each word tells which entry was read.
    for (size_t i = 0; i < table.size(); i += 2) {
        table[i] = (u8)(i / 2);
        table[i + 1] = (u8)(0x70 + (i / 2 & 0x0F));
    }
    rig_table(&cart, kSoundBank, kTable, table);
    const struct {
        u8 n;
        u16 entry;
        u8 a;
    } cases[] = {{1, 0x7000, 0x00}, {2, 0x7101, 0x02}, {0x81, 0x7000, 0x00}, {0x80, 0x7F7F, 0xFE}, {0, 0x7F7F, 0xFE}};
    std::vector<RigCase> rc;
    // Both routines run on the same indexes. The first leaves the doubled index in A and keeps DE.
    // The second starts with E at 0xFF to show that raising E does not carry into D: 0x12FF
    // becomes 0x1200.
    for (const auto& t : cases) {
        rc.push_back({"51A6", 0x51A6, {{RIG_A, t.n}, {RIG_HL, kTable}, {RIG_DE, 0x1234}},
                      {{RIG_HL, t.entry}, {RIG_BC, t.entry}, {RIG_A, t.a}, {RIG_DE, 0x1234}}});
        // The song-table lookup: the same entry, E one more and A the entry's high byte.
        rc.push_back({"5298", 0x5298, {{RIG_A, t.n}, {RIG_HL, kTable}, {RIG_DE, 0x12FF}},
                      {{RIG_HL, t.entry}, {RIG_BC, t.entry}, {RIG_A, (u16)(t.entry >> 8)}, {RIG_DE, 0x1200}}});
    }
    sound_cases(cart, rc);
}

// The countdown's address comes in DE, the step counter's in BC. The zero flag tells the caller
// that the countdown has run out, and the carry flag passes through unchanged. A countdown of 0
// wraps to 0xFF, so it takes 256 calls to reach 0 again.
TEST_F(SoundSteps, CountdownAndStepCounter)
{
    sound_cases(cart, {
        {"countdown 1 reaches 0", 0x51B3, {{sA500, 1}, {RIG_DE, sA500}, {RIG_FC, 1}},
         {{sA500, 0}, {RIG_A, 0}, {RIG_FZ, 1}, {RIG_FC, 1}}},
        {"countdown 0 wraps", 0x51B3, {{sA500, 0}, {RIG_DE, sA500}, {RIG_FC, 0}},
         {{sA500, 0xFF}, {RIG_A, 0xFF}, {RIG_FZ, 0}, {RIG_FC, 0}}},
        {"countdown 5", 0x51B3, {{sA503, 5}, {RIG_DE, sA503}}, {{sA503, 4}, {RIG_A, 4}, {RIG_FZ, 0}}},
        {"step 0 to 1", 0x51B7, {{sA506, 0}, {RIG_BC, sA506}}, {{sA506, 1}, {RIG_A, 1}, {RIG_BC, sA506}}},
        {"step 0xFF wraps", 0x51B7, {{sA508, 0xFF}, {RIG_BC, sA508}}, {{sA508, 0}, {RIG_A, 0}, {RIG_FZ, 1}}},
        {"store into the countdown", 0x51DA, {{RIG_A, 0x42}, {RIG_DE, sA500}}, {{sA500, 0x42}}},
    });
}

// DE holds the address of a countdown at this point and must survive, although the counter itself
// lies elsewhere. The wave case also presets channel 1's counter to 7, to show that only the
// wave's own counter moves.
TEST_F(SoundSteps, RepeatCountersKeepDEAndPassTheFlagsOn)
{
    sound_cases(cart, {
        {"channel 1, 2 to 1", 0x51DC, {{sA52D, 2}, {RIG_DE, sA500}}, {{sA52D, 1}, {RIG_A, 1}, {RIG_FZ, 0}, {RIG_DE, sA500}}},
        {"channel 1, 1 to 0", 0x51DC, {{sA52D, 1}, {RIG_DE, sA500}}, {{sA52D, 0}, {RIG_A, 0}, {RIG_FZ, 1}, {RIG_DE, sA500}}},
        {"wave, 0 to 0xFF", 0x51E8, {{sA52F, 0}, {RIG_DE, sA502}, {sA52D, 7}},
         {{sA52F, 0xFF}, {RIG_A, 0xFF}, {RIG_FZ, 0}, {RIG_DE, sA502}, {sA52D, 7}}},
        {"wave, 1 to 0", 0x51E8, {{sA52F, 1}, {RIG_DE, sA502}}, {{sA52F, 0}, {RIG_FZ, 1}, {RIG_DE, sA502}}},
    });
}

// A step record per channel: register values, then the frames.
TEST_F(SoundSteps, StepRecordWritersWriteTheRegistersUpwardThenTheFrames)
{
    // One table serves both record lengths: after five registers the frames byte is 0x06, after
    // four it is 0x85. The closing 0x77 belongs to no record and must not turn up anywhere.
    rig_table(&cart, kSoundBank, 0x6900, {0x11, 0x22, 0x33, 0x44, 0x85, 0x06, 0x77});
    const struct {
        u16 entry;
        u16 first;
        int count;
        // C ends one past the last register written: five registers from 0xFF10 leave 0x15.
        u8 c_after;
    } cases[] = {{0x51BB, 0xFF10, 5, 0x15}, {0x51C1, 0xFF16, 4, 0x1A}, {0x51C7, 0xFF1A, 5, 0x1F}, {0x51CD, 0xFF20, 4, 0x24}};
    const u8 rec[] = {0x11, 0x22, 0x33, 0x44, 0x85, 0x06};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.entry);
        // DE is the countdown that receives the frames byte, 0xA502 for all four writers.
        SoundRun run(cart, [](GBContext* c) {
            gb_set_hl(c, 0x6900);
            c->d = 0xA5, c->e = 0x02;
        });
        std::vector<SoundWrite> expect;
        for (int i = 0; i < t.count; i++)
            expect.push_back({(u16)(t.first + i), rec[i]});
        EXPECT_EQ(run.call(t.entry), expect);
        EXPECT_EQ(run.peek(sA502), rec[t.count]) << "the frames";
        EXPECT_EQ(gb_hl(run.translated()), 0x6900 + t.count) << "HL at the frames";
        // B counts the registers still to write, so it ends at 0.
        EXPECT_EQ(run.translated()->b, 0);
        EXPECT_EQ(run.translated()->c, t.c_after);
    }
    // A short record: the last two registers of the wave channel, then the frames.
    SoundRun run(cart, [](GBContext* c) {
        gb_set_hl(c, 0x6900);
        // This entry takes the count in B and the first register in C from its caller, where the
        // four above need neither.
        c->b = 2, c->c = 0x1D, c->d = 0xA5, c->e = 0x03;
    });
    EXPECT_EQ(run.call(0x51D3), (std::vector<SoundWrite>{{0xFF1D, 0x11}, {0xFF1E, 0x22}}));
    EXPECT_EQ(run.peek(sA503), 0x33);
    EXPECT_EQ(gb_hl(run.translated()), 0x6902);
}

TEST_F(SoundSteps, FrequencyCopiesKeepTheLowNibbleOfNRx4)
{
    // NRx4 0xFE: the restart and length bits go, and the unused bits 4-5; the four low bits stay.
    rig_table(&cart, kSoundBank, 0x6900, {0x00, 0x00, 0x00, 0xAB, 0xFE, 0x05});
    // The routines read the fourth and fifth bytes of the record but hand HL back at its start, so
    // the same record can still be written to the registers. Each case also checks that the other
    // channel's copy stays 0.
    sound_cases(cart, {
        {"channel 1", 0x51F9, {{RIG_HL, 0x6900}, {RIG_DE, sA500}, {sA531, 0xFF}, {sA532, 0xFF}},
         {{sA531, 0xAB}, {sA532, 0x0E}, {RIG_A, 0x0E}, {RIG_HL, 0x6900}, {RIG_DE, sA500}, {sA533, 0}}},
        {"wave channel", 0x51FF, {{RIG_HL, 0x6900}, {RIG_DE, sA502}},
         {{sA533, 0xAB}, {sA534, 0x0E}, {RIG_A, 0x0E}, {RIG_HL, 0x6900}, {RIG_DE, sA502}, {sA531, 0}}},
    });
}

// Step s takes the two bytes at 0x6900 + 2 * (s - 1), high byte first, unlike the words in the
// other tables. The sum is plain 16-bit arithmetic, so a negative delta works by wrapping: 0x0700
// + 0xFFF0 gives 0x06F0.
TEST_F(SoundSteps, SlideAddsTheBigEndianDeltaOfTheStep)
{
    // Deltas of steps 1-3: +0x0010, -16 (0xFFF0), +0x0100.
    rig_table(&cart, kSoundBank, 0x6900, {0x00, 0x10, 0xFF, 0xF0, 0x01, 0x00});
    const struct {
        const char* name;
        u16 entry, copy, nrx3;
        u8 step;
        u16 freq, result;
    } cases[] = {
        {"channel 1 up", 0x5214, sA531, 0xFF13, 1, 0x0700, 0x0710},
        {"channel 1 down 16", 0x5214, sA531, 0xFF13, 2, 0x0700, 0x06F0},
        {"channel 1 below 0 wraps", 0x5214, sA531, 0xFF13, 2, 0x0008, 0xFFF8},
        {"wave up a page", 0x521E, sA533, 0xFF1D, 3, 0x03F0, 0x04F0},
        {"wave past 0x3FFF", 0x521E, sA533, 0xFF1D, 3, 0x3FF0, 0x40F0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // The routine needs the last frequency in the channel's copy, the step counter's address
        // in BC and the deltas in HL. DE carries a marker that has to come back unchanged.
        SoundRun run(cart, [&](GBContext* c) {
            rig_poke16(c, t.copy, t.freq);
            rig_poke(c, sA504, t.step);
            gb_set_hl(c, 0x6900);
            c->b = 0xA5, c->c = 0x04;
            c->d = 0x12, c->e = 0x34;
        });
        // The high byte goes out whole, without a mask: a result of 0xFFF8 writes 0xF8 and then
        // 0xFF. The copy keeps the full 16 bits too, so the next slide goes on from there.
        EXPECT_EQ(run.call(t.entry),
                  (std::vector<SoundWrite>{{t.nrx3, (u8)t.result}, {(u16)(t.nrx3 + 1), (u8)(t.result >> 8)}}));
        EXPECT_EQ(run.peek16(t.copy), t.result);
        GBContext* c = run.translated();
        EXPECT_EQ(c->d << 8 | c->e, 0x1234) << "DE kept";
    }
}

TEST_F(SoundSteps, WaveLoadCopiesSixteenBytesAndKeepsBC)
{
    // The bytes run 0x0F, 0x1E, 0x2D up to 0xF0, all different, so a byte in the wrong place
    // shows.
    std::vector<u8> pattern;
    for (int i = 0; i < 16; i++)
        pattern.push_back((u8)(0x10 * i + 15 - i));
    rig_table(&cart, kSoundBank, 0x6900, pattern);
    SoundRun run(cart, [](GBContext* c) {
        // While channel 3 plays, the hardware does not give the processor normal access to wave
        // RAM, so the channel has to be off before the load.
        gb_write8(c, 0xFF1A, 0x00); // the DAC off, as every caller leaves it
        gb_set_hl(c, 0x6900);
        c->b = 0xBE, c->c = 0xEF;
    });
    std::vector<SoundWrite> expect;
    for (int i = 0; i < 16; i++)
        expect.push_back({(u16)(0xFF30 + i), pattern[i]});
    EXPECT_EQ(run.call(0x52A7), expect);
    GBContext* c = run.translated();
    EXPECT_EQ(gb_hl(c), 0x6910);
    EXPECT_EQ(c->b << 8 | c->c, 0xBEEF);
    // The list above shows what was written; this shows that the bytes arrived in the sound unit's
    // own wave memory.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(sound_unit(c)->wave[i], pattern[i]);
}

// ---- the music's pointer and copy routines ----------------------------------------------------------

TEST_F(SoundSteps, PointerRoutines)
{
    // The pointer starts at the last byte of a page, so both increments have to carry into the
    // high byte: 0x61FF becomes 0x6200 or 0x6201. The read returns its byte in both A and B and
    // leaves the pointer as it was.
    rig_table(&cart, kSoundBank, 0x61FF, {0x5C, 0xA7});
    sound_cases(cart, {
        {"one up", 0x5546, {{RIG_WORD | sA414, 0x61FF}, {RIG_HL, sA414}, {RIG_BC, 0x1122}, {RIG_DE, 0x3344}},
         {{RIG_WORD | sA414, 0x6200}, {RIG_HL, sA414}, {RIG_BC, 0x1122}, {RIG_DE, 0x3344}}},
        {"one up over 0xFFFF", 0x5546, {{RIG_WORD | sA414, 0xFFFF}, {RIG_HL, sA414}}, {{RIG_WORD | sA414, 0x0000}}},
        {"two up", 0x5552, {{RIG_WORD | sA410, 0x61FF}, {RIG_HL, sA410}, {RIG_BC, 0x1122}, {RIG_DE, 0x3344}},
         {{RIG_WORD | sA410, 0x6201}, {RIG_HL, sA410}, {RIG_BC, 0x1122}, {RIG_DE, 0x3344}}},
        {"the byte the pointer addresses", 0x555B,
         {{RIG_WORD | sA424, 0x61FF}, {RIG_HL, sA424}, {RIG_DE, 0x3344}},
         {{RIG_A, 0x5C}, {RIG_B, 0x5C}, {RIG_C, 0xFF}, {RIG_HL, sA424}, {RIG_DE, 0x3344}, {RIG_WORD | sA424, 0x61FF}}},
    });
}

// The destination's high byte never changes: a word stored at 0xA4FF puts its second byte at
// 0xA400, not 0xA500. A destination must therefore not straddle a page.
TEST_F(SoundSteps, WordCopiesAdvanceOnlyTheLowByteOfTheDestination)
{
    // The word here is 0x61FE, which is also the address of the second table. The first routine
    // copies that word itself; the second follows a pointer to 0x61FE and copies 0x3412, low byte
    // first.
    rig_table(&cart, kSoundBank, 0x6300, {0xFE, 0x61});
    rig_table(&cart, kSoundBank, 0x61FE, {0x12, 0x34});
    sound_cases(cart, {
        {"the word at HL", 0x5454, {{RIG_HL, 0x6300}, {RIG_DE, sA4FF}},
         {{sA4FF, 0xFE}, {sA400, 0x61}, {RIG_HL, 0x6302}, {RIG_DE, sA400}, {RIG_A, 0x61}}},
        {"the word the pointer at HL addresses", 0x5449, {{RIG_WORD | sA410, 0x61FE},
                                                          {RIG_HL, sA410}, {RIG_DE, sA414}},
         {{RIG_WORD | sA414, 0x3412}, {RIG_A, 0x34}, {RIG_BC, 0x61FF}, {RIG_HL, sA411}, {RIG_DE, sA415}}},
    });
}

// ---- the note effects' helpers -------------------------------------------------------------------------

TEST_F(SoundSteps, ChannelSlotsAndTheLastFrequency)
{
    std::vector<RigCase> rc;
    // Slots are two bytes apart, and only the low byte of DE is added to: from 0xA5FE, channel 1
    // stays there, channel 2 wraps to 0xA500 and channel 4 gets 0xA504.
    for (u8 n = 1; n <= 4; n++) {
        rc.push_back({"slot", 0x5A71, {{sA450, n}, {RIG_DE, 0xA5FE}},
                      {{RIG_DE, (u16)(sA500 | (u8)(0xFE + 2 * (n - 1)))}}});
    }
    // The note's frequency: R9 and the low nibble of R10; HL ends at R10.
    rc.push_back({"frequency", 0x5A55, {{sA419, 0x9A}, {sA41A, 0xFB}, {RIG_HL, sA412}},
                  {{RIG_DE, 0x0B9A}, {RIG_HL, sA41A}}});
    // The last frequencies are words from 0xA514 on, one for each channel, so channel 3's is at
    // 0xA514 + 2 * 2.
    rc.push_back({"last frequency of channel 3", 0x5A7A, {{sA450, 3}, {RIG_WORD | 0xA518, 0x0456}},
                  {{RIG_DE, 0x0456}}});
    sound_cases(cart, rc);
}

// HL is 0xFEC1, so NRx3 gets 0xC1 and NRx4 only 0x0E. The value kept for the channel is the masked
// one, 0x0EC1, so later effects start from what was really written.
TEST_F(SoundSteps, FrequencyWriteMasksNRx4AndKeepsTheValue)
{
    const struct {
        u8 channel;
        u8 nrx3;
    } cases[] = {{1, 0x13}, {2, 0x18}, {3, 0x1D}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.channel);
        SoundRun run(cart, [&](GBContext* c) {
            rig_poke(c, sA450, t.channel);
            gb_set_hl(c, 0xFEC1);
            // C selects the register pair and has to agree with the channel number, which selects
            // the slot. It ends at NRx4, one higher.
            c->c = t.nrx3;
        });
        EXPECT_EQ(run.call(0x5A60),
                  (std::vector<SoundWrite>{{(u16)(0xFF00 | t.nrx3), 0xC1}, {(u16)(0xFF01 + t.nrx3), 0x0E}}));
        EXPECT_EQ(run.peek16((u16)(sA514 + 2 * (t.channel - 1))), 0x0EC1);
        EXPECT_EQ(run.translated()->c, t.nrx3 + 1);
    }
}

} // namespace
