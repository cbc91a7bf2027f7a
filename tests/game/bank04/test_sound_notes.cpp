// Note effects and release, frame by frame on sounding notes: vibrato, detune, scoop, fall,
// the wave channel's fade and the release envelope of channels 1 and 2; then a whole small
// song with an effect taking channel 1 for a while, and the samples of one note.
#include "effect_script.h"
#include "song_builder.h"

#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"

namespace {

// Long note lengths for these tests: table 0x6F80, events 0xA0-0xA3 = 60, 25, 30, 8.
constexpr u16 kLongLengths = 0x6F80;
const std::vector<u8> kLong = {0x9E, (u8)kLongLengths, (u8)(kLongLengths >> 8)};

std::vector<u8> operator+(std::vector<u8> a, const std::vector<u8>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Notes : public RigTest {
protected:
    SongBuilder songs{&cart};
    void SetUp() override
    {
        RigTest::SetUp();
        place_effect_tables(&cart);
        songs.panning(1, {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
        rig_table(&cart, kSoundBank, kLongLengths, {60, 25, 30, 8});
    }
    void song(const std::vector<std::vector<u8>>& patterns)
    {
        u16 lists[4] = {};
        for (size_t c = 0; c < patterns.size(); c++)
            if (!patterns[c].empty())
                lists[c] = songs.order({songs.place(patterns[c])});
        songs.song(1, 0, SongBuilder::kLengths, SongBuilder::kSecondLengths, lists);
    }
    // The frequency writes (NRx3 low byte, NRx4) of each frame after the note's start.
    std::vector<std::vector<u8>> pitch_writes(int channel_reg, int frames, const std::vector<std::pair<u16, u8>>& set = {})
    {
        SoundRun run(cart);
        for (auto [a, v] : set)
            run.poke(a, v);
        run.poke(sA468, 1);
        run.frame();
        std::vector<std::vector<u8>> out;
        for (int f = 0; f < frames; f++) {
            std::vector<u8> w;
            for (const SoundWrite& x : run.frame())
                if (x.reg == channel_reg || x.reg == channel_reg + 1)
                    w.push_back(x.value);
            out.push_back(w);
        }
        return out;
    }
};

std::vector<u8> freq_write(u16 f) { return {(u8)f, (u8)(f >> 8 & 0x0F)}; }

TEST_F(Notes, VibratoFromThe25thFrameTwentyOffsetsOverAndOver)
{
    // Instrument: envelope F3, no release, duty 0x80 with pitch mode 1.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x81, 0xA0, 0x10, 0x00}});
    const u16 f = SongBuilder::frequency(0x10);
    const auto w = pitch_writes(0xFF13, 50);
    for (int k = 1; k <= 50; k++) {
        SCOPED_TRACE(k);
        if (k < 25) {
            EXPECT_TRUE(w[k - 1].empty());
        } else {
            const int i = (k - 25) % 20;
            EXPECT_EQ(w[k - 1], freq_write((u16)(f + SongBuilder::vibrato(i))));
        }
    }
}

TEST_F(Notes, EachNoteStartsItsOwnVibratoCount)
{
    // Two notes of 30 frames: the second waits its own 24 frames before its vibrato.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x81, 0xA2, 0x10, 0x12, 0x00}});
    const u16 f2 = SongBuilder::frequency(0x12);
    const auto w = pitch_writes(0xFF13, 56);
    for (int k = 31; k < 55; k++)
        EXPECT_TRUE(w[k - 1].empty()) << k;
    EXPECT_EQ(w[55 - 1], freq_write((u16)(f2 + SongBuilder::vibrato(0))));
}

TEST_F(Notes, EachNoteFallsFromItsOwnFrequency)
{
    // Two falling notes of 8 frames: the second starts its fall from its own frequency.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x80, 0x97, 0xA3, 0x10, 0x97, 0x14, 0x00}});
    const u16 f2 = SongBuilder::frequency(0x14);
    const auto w = pitch_writes(0xFF13, 15);
    for (int k = 9; k <= 15; k++)
        EXPECT_EQ(w[k - 1], freq_write((u16)(f2 - 100 * (k - 8)))) << k;
}

TEST_F(Notes, EachNoteScoopsUpFromBelow)
{
    // Two scooping notes of 8 frames: the second scoops as the first did.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x80, 0x95, 0xA3, 0x10, 0x95, 0x14, 0x00}});
    const u16 f2 = SongBuilder::frequency(0x14);
    const auto w = pitch_writes(0xFF13, 13);
    for (int k = 1; k <= 5; k++)
        EXPECT_EQ(w[8 + k - 1], freq_write((u16)(f2 - 5 + k))) << k;
}

TEST_F(Notes, ANoteOf25FramesGetsNoVibrato)
{
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x81, 0xA1, 0x10, 0x00}});
    const auto w = pitch_writes(0xFF13, 24);
    for (const auto& x : w)
        EXPECT_TRUE(x.empty());
}

TEST_F(Notes, DetuneAndThePitchModeByte)
{
    // Pitch mode 5 on channel 2: one below the note in every frame but the first.
    song({{}, kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x45, 0xA3, 0x14, 0x00}});
    const u16 f = SongBuilder::frequency(0x14);
    for (const auto& x : pitch_writes(0xFF18, 6))
        EXPECT_EQ(x, freq_write((u16)(f - 1)));
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    run.frame();
    EXPECT_EQ(run.peek(sA451), 5);
    EXPECT_EQ(run.peek16(sA516), f - 1) << "kept as the channel's last frequency";
}

TEST_F(Notes, ScoopUpIntoTheNote)
{
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x80, 0x95, 0xA0, 0x10, 0x00}});
    const u16 f = SongBuilder::frequency(0x10);
    const auto w = pitch_writes(0xFF13, 9);
    for (int k = 1; k <= 5; k++)
        EXPECT_EQ(w[k - 1], freq_write((u16)(f - 5 + k))) << k;
    for (int k = 6; k <= 9; k++)
        EXPECT_TRUE(w[k - 1].empty()) << k;
}

TEST_F(Notes, FallAHundredLowerEveryFrame)
{
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x80, 0x97, 0xA0, 0x10, 0x00}});
    const u16 f = SongBuilder::frequency(0x10);
    const auto w = pitch_writes(0xFF13, 8);
    for (int k = 1; k <= 8; k++)
        EXPECT_EQ(w[k - 1], freq_write((u16)(f - 100 * k))) << k;
}

TEST_F(Notes, ScoopWinsOverFallAlsoWhenFinished)
{
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x80, 0x95, 0x97, 0xA0, 0x10, 0x00}});
    const u16 f = SongBuilder::frequency(0x10);
    const auto w = pitch_writes(0xFF13, 8);
    for (int k = 1; k <= 5; k++)
        EXPECT_EQ(w[k - 1], freq_write((u16)(f - 5 + k)));
    for (int k = 6; k <= 8; k++)
        EXPECT_TRUE(w[k - 1].empty());
}

TEST_F(Notes, DetuneThenFallInOneFrame)
{
    // The detune writes first, the fall then decides the pitch: from the note in the first
    // frame, then from the last frequency written, which is the detune's of the same frame.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x00, 0x82, 0x97, 0xA0, 0x10, 0x00}});
    const u16 f = SongBuilder::frequency(0x10);
    const auto w = pitch_writes(0xFF13, 3);
    for (int k = 1; k <= 3; k++) {
        std::vector<u8> expect = freq_write((u16)(f - 1));
        const std::vector<u8> fall = freq_write((u16)(k == 1 ? f - 100 : f - 1 - 100));
        expect.insert(expect.end(), fall.begin(), fall.end());
        EXPECT_EQ(w[k - 1], expect) << k;
    }
}

TEST_F(Notes, TheWaveChannelsFade)
{
    rig_table(&cart, kSoundBank, 0x7800, std::vector<u8>(16, 0x99));
    // Two notes of 30 frames; the second starts the finished fade again from its first step.
    song({{}, {}, kLong + std::vector<u8>{0x9D, 0x00, 0x78, 0x20, 0x99, 0xA2, 0x10, 0x12, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    std::vector<std::pair<int, u8>> levels;
    for (int k = 1; k <= 45; k++) {
        for (u8 v : writes_to(run.frame(), 0xFF1C))
            levels.push_back({k, v});
        if (k == 29) {
            EXPECT_EQ(run.peek(sA50E), 2) << "the first note's fade has finished";
        }
    }
    EXPECT_EQ(levels, (std::vector<std::pair<int, u8>>{{3, 0x40}, {5, 0x60}, {7, 0x00}, {10, 0x60}, {13, 0x00},
                                                        {30, 0x20}, {33, 0x40}, {35, 0x60}, {37, 0x00}, {40, 0x60},
                                                        {43, 0x00}}));
    EXPECT_EQ(run.peek(sA50E), 2);
}

TEST_F(Notes, Channel4KeepsItsPitchModeButGetsNoEffects)
{
    // Channel 4's note 0x08: instrument byte 3 (NR41 value) 0x3F, pitch mode 0x0F.
    song({{}, {}, {}, kLong + std::vector<u8>{0x97, 0xA0, 0x08, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    for (int k = 0; k < 4; k++)
        EXPECT_TRUE(writes_to(run.frame(), 0xFF22).empty());
    EXPECT_EQ(run.peek(sA451), 0x0F);
}

// ---- the release ------------------------------------------------------------------------------------

TEST_F(Notes, ReleaseAtTheReleaseFrame)
{
    // Release byte 0x83: half of the length (8 frames, event 0xA3) is frame 4, envelope 3.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x83, 0x80, 0xA3, 0x10, 0x00}});
    const u16 f = SongBuilder::frequency(0x10);
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    for (int k = 1; k < 8; k++) {
        const Writes w = run.frame();
        if (k == 4)
            EXPECT_EQ(w, (Writes{{0xFF24, 0x77}, {0xFF12, SongBuilder::release_envelope(3)}, {0xFF14, (u8)(0x80 | f >> 8)}}));
        else
            EXPECT_EQ(w, (Writes{{0xFF24, 0x77}})) << k;
    }
}

TEST_F(Notes, ReleaseIsTestedInEverySoundingChannelsStep)
{
    // Channels 1 and 2 sound; channel 1's release comes in its own step and again in
    // channel 2's. Release byte 0x80: envelope number 0 takes entry 255.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x80, 0x80, 0xA3, 0x10, 0x00},
          kLong + std::vector<u8>{0x9D, 0xC4, 0x00, 0x80, 0xA3, 0x14, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    for (int k = 1; k < 4; k++)
        run.frame();
    const Writes w = run.frame();
    EXPECT_EQ(writes_to(w, 0xFF12), (std::vector<u8>{SongBuilder::release_envelope(0), SongBuilder::release_envelope(0)}));
    EXPECT_TRUE(writes_to(w, 0xFF17).empty());
}

TEST_F(Notes, Channel2ReleasesWhileChannel1Rests)
{
    song({kLong + std::vector<u8>{0xA3, 0x01, 0x00}, kLong + std::vector<u8>{0x9D, 0xC4, 0x42, 0x80, 0xA3, 0x14, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    std::vector<int> at;
    const u16 f = SongBuilder::frequency(0x14);
    for (int k = 1; k < 8; k++) {
        const Writes w = run.frame();
        if (!writes_to(w, 0xFF17).empty()) {
            at.push_back(k);
            EXPECT_EQ(w, (Writes{{0xFF24, 0x77}, {0xFF17, SongBuilder::release_envelope(2)}, {0xFF19, (u8)(0x80 | f >> 8)}}));
        }
    }
    // Bit 6: a quarter of 8 frames.
    EXPECT_EQ(at, std::vector<int>{2});
}

TEST_F(Notes, ChannelOneHeldByAnEffectHasNoReleaseInChannelTwosStep)
{
    // As above, channel 1 held from the first frame: neither step releases it.
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x80, 0x80, 0xA3, 0x10, 0x00},
          kLong + std::vector<u8>{0x9D, 0xC4, 0x00, 0x80, 0xA3, 0x14, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    run.poke(sA41F, 0x80);
    for (int k = 1; k < 8; k++)
        EXPECT_TRUE(writes_to(run.frame(), 0xFF12).empty()) << k;
}

TEST_F(Notes, ANoteHeldByAnEffectGetsNoEffectsNorRelease)
{
    song({kLong + std::vector<u8>{0x9D, 0xF3, 0x83, 0x82, 0xA3, 0x10, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    run.poke(sA41F, 0x80);
    for (int k = 1; k < 8; k++)
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}})) << k;
}

// ---- a whole small song ------------------------------------------------------------------------------

TEST_F(Notes, ASmallSongWithAnEffectOnChannel1)
{
    // Channel 1: four notes of 4 frames; channel 4: a noise note every 8 frames. A channel-1
    // effect (effect 2: two records) starts in frame 5 and holds channel 1 for two frames.
    EffectData d(&cart);
    d.record(0x4152, 5);
    d.record(0x4158, 5);
    song({{0x9D, 0xF3, 0x00, 0x80, 0xA3, 0x10, 0x12, 0x14, 0x16, 0x00}, {}, {}, {0xA7, 0x08, 0x08, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    const Writes start = run.frame();
    EXPECT_EQ(writes_to(start, 0xFF13), std::vector<u8>{(u8)SongBuilder::frequency(0x10)});
    EXPECT_EQ(writes_to(start, 0xFF22), std::vector<u8>{0x08});
    std::vector<std::pair<int, u8>> notes;
    for (int f = 1; f < 18; f++) {
        if (f == 3)
            run.poke(sA460, 0x02);
        const Writes w = run.frame();
        for (u8 v : writes_to(w, 0xFF13))
            notes.push_back({f, v});
        if (f == 8) {
            EXPECT_EQ(writes_to(w, 0xFF22), std::vector<u8>{0x08}) << "the noise channel goes on";
        }
    }
    const u8 rec1 = EffectData::regs_of(0x4152, 5)[3], rec2 = EffectData::regs_of(0x4158, 5)[3];
    // Frame 3: the effect's first record; frame 4: its second (the note of frame 4 is not
    // written, the channel being held); frame 5: the end gives the channel back, the music's
    // next note in frame 8.
    EXPECT_EQ(notes, (std::vector<std::pair<int, u8>>{{3, rec1},
                                                        {4, rec2},
                                                        {8, (u8)SongBuilder::frequency(0x14)},
                                                        {12, (u8)SongBuilder::frequency(0x16)}}));
    EXPECT_EQ(run.peek(sA469), 0) << "the song has ended";
}

// ---- the samples of one note ---------------------------------------------------------------------------

std::vector<i16>* g_samples = nullptr;
void keep_sample(GBContext*, i16 left, i16) { g_samples->push_back(left); }

TEST_F(Notes, OneNoteSoundsAtItsPeriod)
{
    // Channel 2, duty 50 % (0x80), full volume without decay (0xF0), note 0x20.
    song({{}, {0x9D, 0xF0, 0x00, 0x80, 0xAF, 0x20, 0x00}});
    GBContext* ctx = rig_game_machine(cart);
    rig_select_bank(ctx, kSoundBank);
    ASSERT_TRUE(rig_call(ctx, kInit).returned);
    rig_poke(ctx, sA468, 1);
    ASSERT_TRUE(rig_call(ctx, kTick).returned);
    std::vector<i16> samples;
    g_samples = &samples;
    ctx->callbacks.audio_sample = keep_sample;
    for (int i = 0; i < 4194304 / 8 / 16; i++) // an eighth of a second
        gb_tick(ctx, 16);
    ctx->callbacks.audio_sample = nullptr;
    g_samples = nullptr;
    ASSERT_GT(samples.size(), 5000u);
    // Leave the first 500 samples to the DC filter; count upward zero crossings.
    int peak = 0, crossings = 0, first = -1, last = -1;
    for (size_t i = 501; i < samples.size(); i++) {
        peak = std::max(peak, std::abs((int)samples[i]));
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = (int)i;
            last = (int)i;
            crossings++;
        }
    }
    EXPECT_GT(peak, 2000) << "the note is not silent";
    const u16 x = SongBuilder::frequency(0x20) & 0x7FF;
    const double hz = 131072.0 / (2048 - x);
    ASSERT_GT(crossings, 2);
    const double measured = 44100.0 * (crossings - 1) / (last - first);
    EXPECT_NEAR(measured, hz, hz * 0.01) << "a square wave at 131072 / (2048 - frequency) Hz";
    gb_context_destroy(ctx);
}

} // namespace
