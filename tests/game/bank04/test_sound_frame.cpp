// The driver's frame: the initialisation, the tick's order of work and its request bytes, the
// pause with its jingle on channel 2, the resume, and the routines that stop and silence.
#include "sound_rig.h"

#include "runtime/gb_ops.h"

namespace {

// The silence routine's writes.
const std::vector<SoundWrite> kSilenceWrites = {{0xFF12, 0x08}, {0xFF17, 0x08}, {0xFF21, 0x08}, {0xFF14, 0x80},
                                          {0xFF19, 0x80}, {0xFF23, 0x80}, {0xFF10, 0x00}, {0xFF1A, 0x00}};

std::vector<SoundWrite> cat(std::vector<SoundWrite> a, const std::vector<SoundWrite>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The jingle: its first record at 04:5970, then the table 04:5966 of the records of notes 2-6.
// Each record: NR21, NR22, NR23, NR24, frames.
void place_jingle(RigCart* cart, u8 frames)
{
    // The first record lies outside the table, right behind it: five words from 0x5966 end at
    // 0x5970.
    rig_table(cart, kSoundBank, 0x5970, {0x81, 0xF1, 0x10, 0x86, frames});
    std::vector<u8> table;
    for (int n = 1; n <= 5; n++) {
        const u16 rec = (u16)(0x7000 + 8 * n);
        table.push_back((u8)rec);
        table.push_back((u8)(rec >> 8));
        // The bytes follow from n so that a write names its note: n = 3 gives 83 F3 30 87 at
        // 0x7018.
        rig_table(cart, kSoundBank, rec, {(u8)(0x80 + n), (u8)(0xF0 + n), (u8)(0x10 * n), 0x87, frames});
    }
    rig_table(cart, kSoundBank, 0x5966, table);
}

// Must match the bytes of place_jingle. 0 is the first record, 1-5 are the table's entries 0-4;
// the frames byte goes to no register and is left out.
std::vector<SoundWrite> jingle_note(int n)
{
    if (n == 0)
        return {{0xFF16, 0x81}, {0xFF17, 0xF1}, {0xFF18, 0x10}, {0xFF19, 0x86}};
    return {{0xFF16, (u8)(0x80 + n)}, {0xFF17, (u8)(0xF0 + n)}, {0xFF18, (u8)(0x10 * n)}, {0xFF19, 0x87}};
}

class SoundFrame : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_effect_tables(&cart);
        // One frame a note, so a tick moves to the next; a test that needs longer notes places the
        // jingle again in a copy of the cartridge.
        place_jingle(&cart, 1);
    }
};

// ---- initialisation -----------------------------------------------------------------------------

TEST_F(SoundFrame, InitialisationClearsTheWorkAreaThenSwitchesTheSoundOn)
{
    SoundRun run(cart, [](GBContext* c) {
        // The fill reaches 16 bytes past either end of 0xA400-0xA5FF, so that a clear that runs
        // too far shows at 0xA3FF or 0xA600.
        for (u32 a = 0xA3F0; a < 0xA610; a++)
            rig_poke(c, (u16)a, 0x5A);
    });
    // NR52 has to come first: while the sound unit is off, writes to NR50 and NR51 are ignored.
    EXPECT_EQ(run.call(kInit), (std::vector<SoundWrite>{{0xFF26, 0x80}, {0xFF24, 0x77}, {0xFF25, 0xFF}}));
    for (u32 a = sA400; a < sA600; a++)
        ASSERT_EQ(run.peek((u16)a), 0) << std::hex << a;
    EXPECT_EQ(run.peek(sA3FF), 0x5A);
    EXPECT_EQ(run.peek(sA600), 0x5A);
}

TEST_F(SoundFrame, InitialisationFromHLClearsTheRestOfItsPageAndTheSecondPage)
{
    const struct {
        u16 hl;
    } cases[] = {{sA480}, {sA4FF}, {sA400}};
    // The clear starts in the middle, at the last byte and at the first byte of the page; from
    // sA4FF it covers one byte of the first page, then the whole second page.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.hl);
        SoundRun run(cart, [&](GBContext* c) {
            for (u32 a = sA400; a < sA600; a++)
                rig_poke(c, (u16)a, 0x33);
            gb_set_hl(c, t.hl);
            c->a = 0x04; // what the start-up leaves in A
        });
        EXPECT_EQ(run.call(kInitFrom), (std::vector<SoundWrite>{{0xFF26, 0x80}, {0xFF24, 0x77}, {0xFF25, 0xFF}}));
        // Bytes below HL keep the fill: with HL at sA480, 0xA47F still holds 0x33 and 0xA480 is 0.
        for (u32 a = sA400; a < sA600; a++)
            ASSERT_EQ(run.peek((u16)a), a < t.hl ? 0x33 : 0) << std::hex << a;
    }
}

// ---- the tick -----------------------------------------------------------------------------------

TEST_F(SoundFrame, NothingRequestedNothingPlaying)
{
    // Only the master volume is written; the music returns at once without a song.
    const struct {
        // The value 0x80 shows that the driver tests the flag for nonzero, not for bit 0.
        u8 quiet, nr50;
    } cases[] = {{0, 0x77}, {1, 0x33}, {0x80, 0x33}};
    for (const auto& t : cases) {
        SoundRun run(cart);
        run.poke(sA53F, t.quiet);
        EXPECT_EQ(run.frame(), (std::vector<SoundWrite>{{0xFF24, t.nr50}}));
        for (u16 r : {sA460, sA468, sA470, sA478, sA45E, sA469, sA461, sA471, sA479})
            EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    }
}

TEST_F(SoundFrame, EveryRequestByteIsClearedAtTheEndOfTheFrame)
{
    // A channel-1 request refused by a locked effect, a wave request refused by its lock, a
    // noise request refused by its lock, and a music request 0x2B-0xFE that starts nothing.
    SoundRun run(cart);
    // The locks are set by hand with no effect current, so a request that got through would show
    // in sA461, sA471 or sA479.
    run.poke(sA536, 1);
    run.poke(sA538, 1);
    run.poke(sA539, 1);
    run.poke(sA460, 0x02);
    run.poke(sA470, 0x03);
    run.poke(sA478, 0x04);
    run.frame();
    for (u16 r : {sA460, sA468, sA470, sA478, sA45E, sA461, sA471, sA479})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    run.poke(sA468, 0x2B);
    EXPECT_TRUE(run.frame().empty()) << "a music frame writes no master volume";
    EXPECT_EQ(run.peek(sA469), 0x2B) << "the tick has taken the number already";
    EXPECT_EQ(run.peek(sA468), 0);
}

TEST_F(SoundFrame, AMusicRequestFrameRunsNeitherTheVolumeNorTheEffects)
{
    // Song 1, whose header leaves every channel unused, and a channel-1 effect request.
    rig_table(&cart, kSoundBank, 0x5244, {0x00, 0x60});
    // Thirteen bytes: transposition 0, both length tables at 0x6110, then four order lists at 0.
    rig_table(&cart, kSoundBank, 0x6000, {0x00, 0x10, 0x61, 0x10, 0x61, 0, 0, 0, 0, 0, 0, 0, 0});
    rig_table(&cart, kSoundBank, 0x52F7, {0x01, 0x10, 0xF3, 0x11, 0x22, 0x33});
    SoundRun run(cart);
    // Set beforehand so that its clearing by the song start can be seen.
    run.poke(sA53F, 1);
    run.poke(sA468, 0x01);
    run.poke(sA460, 0x01);
    const std::vector<SoundWrite> w = run.frame();
    EXPECT_TRUE(writes_to(w, 0xFF24).empty());
    EXPECT_TRUE(writes_to(w, 0xFF11).empty()) << "no channel-1 effect";
    EXPECT_EQ(writes_to(w, 0xFF25), std::vector<u8>{0xF3}) << "the song's first panning value";
    EXPECT_EQ(run.peek(sA469), 0x01);
    EXPECT_EQ(run.peek(sA461), 0);
    EXPECT_EQ(run.peek(sA460), 0);
    EXPECT_EQ(run.peek(sA53F), 0) << "the song start clears the quiet flag";
    // The effect request was dropped, not put off: the next frame writes the volume alone, at 0x77
    // since the quiet flag is 0.
    EXPECT_EQ(run.frame(), (std::vector<SoundWrite>{{0xFF24, 0x77}}));
}

TEST_F(SoundFrame, StopAllRequestStopsEverythingAndTheNextFrameIsLoud)
{
    SoundRun run(cart);
    run.poke(sA469, 0x05);
    run.poke(sA461, 0x03);
    run.poke(sA471, 0x04);
    run.poke(sA479, 0x02);
    run.poke(sA41F, 0x85);
    run.poke(sA44F, 0x80);
    run.poke(sA53F, 1);
    run.poke(sA536, 1);
    run.poke(sA45D, 0); // not paused
    run.poke(sA455, 1);
    run.poke(sA468, 0xFF);
    // NR50 is not among these writes: like a song request, stop all takes the place of the volume
    // and the effects in its frame.
    EXPECT_EQ(run.frame(), cat({{0xFF25, 0xFF}}, kSilenceWrites));
    EXPECT_EQ(run.peek(sA455), 3);
    for (u16 r : {sA469, sA461, sA471, sA479, sA41F, sA44F, sA53F, sA536})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    EXPECT_EQ(run.frame(), (std::vector<SoundWrite>{{0xFF24, 0x77}}));
}

// ---- stop all, clear sound state, silence ---------------------------------------------------------

TEST_F(SoundFrame, StopAllAndClearSoundStateClearTheirBytesOnly)
{
    // Every byte that clear sound state clears, and the ones it leaves.
    const std::vector<u16> cleared = {sA461, sA471, sA479, sA41F, sA42F, sA43F, sA44F, sA45E, sA50E,
                                      sA51A, sA51B, sA51C, sA51D, sA51E, sA51F, sA52C, sA526, sA527,
                                      sA528, sA529, sA52A, sA52B, sA504, sA505, sA506, sA508, sA500,
                                      sA501, sA502, sA503, sA535, sA536, sA537, sA538, sA539, sA520,
                                      sA521, sA522, sA523, sA53F};
    // The bytes that must survive include the pause flag sA45D and the waiting requests sA460 and
    // sA468, so a clear over the whole area would fail here.
    const std::vector<u16> kept = {sA45D, sA52D, sA52F, sA531, sA532, sA533, sA534, sA456, sA457,
                                   sA458, sA459, sA45C, 0xA507, 0xA524, 0xA525, sA468, sA460};
    for (u16 entry : {kStopAll, kClearState, kSoftReset}) {
        SCOPED_TRACE(entry);
        SoundRun run(cart, [&](GBContext* c) {
            for (u16 a : cleared)
                rig_poke(c, a, 0x9C);
            for (u16 a : kept)
                rig_poke(c, a, 0x9C);
            // These two depend on the entry, so they are in neither list: stop all and the soft
            // reset turn them into 3 and 0, clear state leaves them.
            rig_poke(c, sA455, 0x9C);
            rig_poke(c, sA469, 0x9C);
        });
        const std::vector<SoundWrite> w = run.call(entry);
        for (u16 a : cleared)
            EXPECT_EQ(run.peek(a), 0) << std::hex << a;
        for (u16 a : kept)
            EXPECT_EQ(run.peek(a), 0x9C) << std::hex << a;
        if (entry == kClearState) {
            EXPECT_EQ(w, kSilenceWrites);
            EXPECT_EQ(run.peek(sA455), 0x9C);
            EXPECT_EQ(run.peek(sA469), 0x9C);
        } else {
            EXPECT_EQ(w, cat({{0xFF25, 0xFF}}, kSilenceWrites));
            EXPECT_EQ(run.peek(sA455), 3);
            EXPECT_EQ(run.peek(sA469), 0);
        }
    }
}

TEST_F(SoundFrame, SilenceLeavesChannelsQuietAndTheWaveChannelOff)
{
    SoundRun run(cart);
    // NR52 first, or the sound unit would ignore the channel register writes after it.
    run.poke(0xFF26, 0x80);
    run.poke(0xFF1A, 0x80);
    run.poke(0xFF12, 0xF0);
    run.poke(0xFF14, 0x87);
    EXPECT_EQ(run.call(kSilence), kSilenceWrites);
    const GBAudio* a = sound_unit(run.translated());
    // 0x08 in NR12 is volume 0 with the envelope upward, which keeps the channel's DAC on, and the
    // trigger in NR14 loads that volume; the wave channel is turned off by its DAC bit in NR30
    // instead.
    EXPECT_EQ(a->ch1_volume, 0);
    EXPECT_EQ(a->ch3_enabled, 0);
    EXPECT_EQ(a->nr30, 0);
}

// ---- pause, resume, the jingle ------------------------------------------------------------------------

TEST_F(SoundFrame, PauseSilencesEndsTheEffectsAndPlaysTheJinglesFirstNote)
{
    SoundRun run(cart);
    // The values are nonzero, so that cleared and kept bytes can be told apart afterwards. Request
    // 2 in sA460 comes in the same frame as the pause and must be lost.
    for (auto [addr, v] : std::vector<std::pair<u16, u8>>{{sA461, 5},   {sA471, 3},    {sA479, 2},    {sA505, 4},
                                                          {sA41F, 0x83}, {sA42F, 0x81}, {sA43F, 0x80}, {sA44F, 0xFF},
                                                          {sA536, 1},   {sA538, 1},    {sA539, 1},    {sA500, 7},
                                                          {sA52D, 3},   {sA469, 9},    {sA460, 2},    {sA45E, 1}})
        run.poke(addr, v);
    // the last byte of every other 16-byte stretch of the page: the release touches the four
    // channel records only
    std::vector<u16> others;
    for (u16 a = sA40F; a <= sA4FF; a = (u16)(a + 0x10))
        if (a < sA41F || a > sA44F)
            others.push_back(a);
    for (u16 a : others)
        run.poke(a, 0x80);
    // The silence comes before the note, or its NR22 write of 0x08 would mute the jingle.
    EXPECT_EQ(run.frame(), cat(kSilenceWrites, jingle_note(0)));
    for (u16 a : others)
        EXPECT_EQ(run.peek(a), 0x80) << std::hex << a;
    EXPECT_EQ(run.peek(sA501), 1) << "the record's frames";
    EXPECT_EQ(run.peek(sA45D), 1);
    for (u16 r : {sA461, sA471, sA479, sA505, sA460, sA45E})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    // The release takes bit 7 and leaves the rest: 0x83 becomes 0x03, 0xFF becomes 0x7F.
    EXPECT_EQ(run.peek(sA41F), 0x03);
    EXPECT_EQ(run.peek(sA42F), 0x01);
    EXPECT_EQ(run.peek(sA43F), 0x00);
    EXPECT_EQ(run.peek(sA44F), 0x7F);
    for (u16 r : {sA536, sA538, sA539})
        EXPECT_EQ(run.peek(r), 1) << "the locks stay";
    EXPECT_EQ(run.peek(sA500), 7) << "countdowns stay";
    EXPECT_EQ(run.peek(sA52D), 3);
    EXPECT_EQ(run.peek(sA469), 9) << "the song stays";
}

TEST_F(SoundFrame, TheJinglePlaysSixNotesThenWakesEvery240FramesWithoutSound)
{
    RigCart c2 = cart;
    // With two frames a note, a note's second frame must be silent, which one-frame notes could
    // not show.
    place_jingle(&c2, 2);
    SoundRun run(c2);
    run.poke(sA45E, 1);
    run.frame();
    run.poke(sA469, 3); // a song: it does not run while paused
    run.poke(sA412, 1);
    run.poke(sA411, 0x60);
    for (int n = 1; n <= 5; n++) {
        SCOPED_TRACE(n);
        run.poke(sA460, 1); // requests meanwhile are dropped
        // The first frame counts the note before down from 2 to 1; the second reaches 0 and loads
        // note n.
        EXPECT_TRUE(run.frame().empty());
        EXPECT_EQ(run.frame(), jingle_note(n));
        EXPECT_EQ(run.peek(sA505), n);
        EXPECT_EQ(run.peek(sA461), 0);
    }
    // Note 5 runs out its two frames; then the countdown is loaded with 0xF0 in place of a seventh
    // note, and sA505 stays at 5.
    EXPECT_TRUE(run.frame().empty());
    EXPECT_TRUE(run.frame().empty());
    EXPECT_EQ(run.peek(sA501), 0xF0);
    EXPECT_EQ(run.peek(sA505), 5);
    EXPECT_EQ(run.peek(sA412), 1) << "the music stands still";
    // 240 frames are one full countdown, so the byte is back at 0xF0 at the end; after 239 it
    // would be 1.
    for (int f = 0; f < 240; f++) {
        run.poke(sA53F, 1);
        ASSERT_TRUE(run.frame().empty()) << f << ": the paused driver writes nothing, not even NR50";
    }
    EXPECT_EQ(run.peek(sA501), 0xF0);
    EXPECT_EQ(run.peek(sA505), 5);
}

TEST_F(SoundFrame, APauseWhilePausedStartsTheJingleAgain)
{
    SoundRun run(cart);
    run.poke(sA45E, 1);
    run.frame();
    run.frame();
    run.frame();
    EXPECT_EQ(run.peek(sA505), 2);
    run.poke(sA45E, 1);
    EXPECT_EQ(run.frame(), cat(kSilenceWrites, jingle_note(0)));
    EXPECT_EQ(run.peek(sA505), 0);
}

TEST_F(SoundFrame, ResumeClearsThePauseAndTheLocksAndRunsARunningFrame)
{
    SoundRun run(cart);
    run.poke(sA45E, 1);
    run.frame();
    // The pause leaves the locks alone, so clearing them is the work of the resume.
    run.poke(sA536, 1);
    run.poke(sA538, 1);
    run.poke(sA539, 1);
    run.poke(sA53F, 1);
    run.poke(sA45E, 2);
    // 0x33 shows that the tick goes on as a running frame after the resume and reads the quiet
    // flag.
    EXPECT_EQ(run.frame(), (std::vector<SoundWrite>{{0xFF24, 0x33}}));
    for (u16 r : {sA45D, sA536, sA538, sA539, sA45E})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    // A song request in the frame of the resume is served.
    run.poke(sA45E, 1);
    run.frame();
    run.poke(sA45E, 2);
    run.poke(sA468, 0xFF);
    EXPECT_EQ(run.frame(), cat({{0xFF25, 0xFF}}, kSilenceWrites));
}

TEST_F(SoundFrame, StopAllWhilePausedLeavesTheDriverPaused)
{
    SoundRun run(cart);
    run.poke(sA45E, 1);
    run.frame();
    EXPECT_EQ(run.call(kStopAll), cat({{0xFF25, 0xFF}}, kSilenceWrites));
    EXPECT_EQ(run.peek(sA45D), 1);
    // A running driver would write NR50 here, so the empty frame shows that the pause still holds.
    EXPECT_TRUE(run.frame().empty());
}

} // namespace
