// The music: the song request with its panning, the song start and the song mode, the panning
// cycle, the music snapshot, and the sequencer with every event byte, frame by frame on songs
// the tests supply.
#include "effect_script.h"
#include "song_builder.h"

#include "runtime/gb_ops.h"

namespace {

Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const Writes kClearWrites = {{0xFF12, 0x08}, {0xFF17, 0x08}, {0xFF21, 0x08}, {0xFF14, 0x80},
                             {0xFF19, 0x80}, {0xFF23, 0x80}, {0xFF10, 0x00}, {0xFF1A, 0x00}};
const Writes kStopAll = Writes{{0xFF25, 0xFF}} + kClearWrites;
// The writes of a frame without the master volume.
Writes music(const Writes& w)
{
    Writes out;
    for (const SoundWrite& x : w)
        if (x.reg != 0xFF24)
            out.push_back(x);
    return out;
}
// A note start on channel 1 or 2: NRx1 duty, NRx2 envelope, NRx3, NRx4 with the restart bit.
Writes square(int ch, u8 duty, u8 env, u16 freq)
{
    const u16 r = ch == 1 ? 0xFF11 : 0xFF16;
    return {{r, duty}, {(u16)(r + 1), env}, {(u16)(r + 2), (u8)freq}, {(u16)(r + 3), (u8)(0x80 | freq >> 8)}};
}

class Music : public RigTest {
protected:
    SongBuilder songs{&cart};
    void SetUp() override
    {
        RigTest::SetUp();
        place_effect_tables(&cart);
        for (u8 n = 1; n <= 0x2A; n++)
            songs.panning(n, {0x01, 0x00, (u8)(0xF0 | (n & 0x0F)), 0x11, 0x22, 0x33});
    }
    // Song 1 with the given channel patterns (0: channel not used), each an order list of one
    // pattern and the end.
    void one_song(const std::vector<std::vector<u8>>& patterns, u8 transposition = 0, u8 n = 1)
    {
        u16 lists[4] = {};
        for (size_t c = 0; c < patterns.size(); c++)
            if (!patterns[c].empty())
                lists[c] = songs.order({songs.place(patterns[c])});
        songs.song(n, transposition, SongBuilder::kLengths, SongBuilder::kSecondLengths, lists);
    }
};

// The song start's own writes: clear sound state, then the panning record's first value.
Writes song_start(u8 n) { return kClearWrites + Writes{{0xFF25, (u8)(0xF0 | (n & 0x0F))}}; }

// ---- the song request, the panning, the song start -----------------------------------------------------

TEST_F(Music, SongRequestInstallsThePanningRecordOfTheSong)
{
    one_song({});
    songs.panning(1, {0x00, 0x05, 0x9F, 0x5A, 0xA5, 0xF0});
    one_song({}, 0, 0x2A);
    songs.panning(0x2A, {0x01, 0x07, 0x3C, 0xC3, 0x18, 0x81});
    for (auto [n, rec] : std::vector<std::pair<u8, std::vector<u8>>>{{1, {0x00, 0x05, 0x9F, 0x5A, 0xA5, 0xF0}},
                                                                        {0x2A, {0x01, 0x07, 0x3C, 0xC3, 0x18, 0x81}}}) {
        SCOPED_TRACE(n);
        SoundRun run(cart);
        run.poke(sA456, 0x44);
        run.poke(sA458, 0x55);
        run.poke(sA468, n);
        EXPECT_EQ(music(run.frame()), (kClearWrites + Writes{{0xFF25, rec[2]}}));
        EXPECT_EQ(run.peek(sA469), n);
        // The music pass of the same frame has counted a frame when the panning cycles.
        const u8 expect[] = {rec[0], (u8)(rec[0] == 1 ? 0 : 1), rec[1], 0, rec[2], rec[3], rec[4], rec[5]};
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(run.peek((u16)(sA455 + i)), expect[i]) << i;
        // The same song again starts it again.
        run.poke(sA456, 0x44);
        run.poke(sA468, n);
        EXPECT_EQ(music(run.frame()), (kClearWrites + Writes{{0xFF25, rec[2]}}));
        EXPECT_EQ(run.peek(sA456), rec[0] == 1 ? 0 : 1) << "set to 0, then counted by the music pass of the frame";
    }
}

TEST_F(Music, StopRequestWithoutMusicAndRequestsBeyondTheTable)
{
    SoundRun run(cart);
    run.poke(sA468, 0xFF);
    EXPECT_EQ(music(run.frame()), kStopAll);
    EXPECT_EQ(run.peek(sA455), 3);
    EXPECT_EQ(run.peek(sA469), 0);
    for (u8 n : {0x2B, 0x80, 0xFE}) {
        run.poke(sA468, n);
        EXPECT_TRUE(run.frame().empty());
        EXPECT_EQ(run.peek(sA469), n);
        EXPECT_EQ(run.peek(sA455), 3) << "no panning installed";
    }
}

// The request routine itself stores a song it starts at HL, and leaves it alone for a number
// beyond the table.
TEST_F(Music, TheSongRequestStoresTheSongAtHL)
{
    one_song({});
    sound_cases(cart, {
        {"song 1", kSongRequest, {{RIG_A, 0x01}, {RIG_HL, sA469}, {sA469, 0}}, {{sA469, 0x01}, {sA455, 0x01}}},
        {"0x2B", kSongRequest, {{RIG_A, 0x2B}, {RIG_HL, sA469}, {sA469, 0}, {sA455, 0x03}},
         {{sA469, 0x00}, {sA455, 0x03}}},
    });
}

TEST_F(Music, SongStartSetsTheRecordsFromTheHeaderAndTheSongMode)
{
    // Lists at 0x6F00 + 0x10 c; their first entries name patterns 0x6E00 + 0x10 c.
    for (int c = 0; c < 4; c++)
        rig_table(&cart, kSoundBank, (u16)(0x6F00 + 0x10 * c), {(u8)(0x10 * c), 0x6E});
    rig_table(&cart, kSoundBank, 0x6D00,
              {0xFD, 0x34, 0x12, 0x78, 0x56, 0x00, 0x6F, 0x10, 0x6F, 0x20, 0x6F, 0x30, 0x6F});
    struct Case {
        const char* name;
        u8 song, mode, mode_after, transposition;
        u16 table;
    };
    const Case cases[] = {
        {"song 9 sets the mode", 0x09, 0, 1, 0x01, 0x5678},
        {"song 0x0C clears it", 0x0C, 2, 0, 0xFD, 0x1234},
        {"songs 2, 3, 0x0F and 0x18 clear it", 0x18, 5, 0, 0xFD, 0x1234},
        {"song 2", 0x02, 1, 0, 0xFD, 0x1234},
        {"song 3", 0x03, 1, 0, 0xFD, 0x1234},
        {"song 0x0F", 0x0F, 1, 0, 0xFD, 0x1234},
        {"another song keeps mode 2", 0x05, 2, 2, 0x01, 0x5678},
        {"another song keeps mode 0", 0x2A, 0, 0, 0xFD, 0x1234},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        RigCase rc{t.name, kSongStart,
                   {{RIG_HL, 0x6D00}, {sA468, t.song}, {sA50D, t.mode}, {sA461, 7}, {sA53F, 1}, {sA42F, 0x81},
                    {sA41E, 9}, {sA42E, 9}, {sA43E, 9}, {sA44E, 9}},
                   {{sA50D, t.mode_after}, {sA400, t.transposition}, {RIG_WORD | sA401, t.table}, {sA461, 0},
                    {sA53F, 0}, {sA42F, 0}, {sA41E, 0}, {sA42E, 0}, {sA43E, 0}, {sA44E, 9}}};
        rc.check = [](GBContext* m) {
            for (int c = 0; c < 4; c++) {
                const u16 rec = (u16)(sA410 + 0x10 * c);
                EXPECT_EQ(rig_peek16(m, rec), 0x6F00 + 0x10 * c) << c;
                EXPECT_EQ(rig_peek16(m, (u16)(rec + 4)), 0x6E00 + 0x10 * c) << c;
                EXPECT_EQ(rig_peek(m, (u16)(rec + 2)), 1) << c;
            }
        };
        sound_cases(cart, {rc});
    }
}

TEST_F(Music, PanningCycle)
{
    // Mode 0, three frames a step: the four values in the order 45A, 45B, 45C, 459.
    SoundRun run(cart, [](GBContext* c) {
        const u8 rec[] = {0x00, 0x00, 0x03, 0x00, 0xA1, 0xB2, 0xC3, 0xD4};
        for (int i = 0; i < 8; i++)
            rig_poke(c, (u16)(sA455 + i), rec[i]);
    });
    std::vector<u8> seen;
    for (int f = 0; f < 12; f++) {
        const Writes w = run.call(kPanningCycle);
        EXPECT_EQ(w.size(), f % 3 == 2 ? 1u : 0u) << f;
        for (u8 v : writes_to(w, 0xFF25))
            seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<u8>{0xB2, 0xC3, 0xD4, 0xA1}));
    // Mode 1 never writes, whatever the counters hold.
    run.poke(sA455, 1);
    run.poke(sA456, 2);
    for (int f = 0; f < 5; f++)
        EXPECT_TRUE(run.call(kPanningCycle).empty());
    EXPECT_EQ(run.peek(sA456), 2);
    // Period 0: the counter meets it once in 256 calls.
    run.poke(sA455, 0);
    run.poke(sA456, 0);
    run.poke(sA457, 0);
    int writes = 0;
    for (int f = 0; f < 256; f++)
        writes += (int)run.call(kPanningCycle).size();
    EXPECT_EQ(writes, 1);
    // The step's frame (its NR51 write as above) returns: the byte at DE stays as it was.
    constexpr u16 kMarked = 0xC800; // a work-RAM byte the case marks
    sound_cases(cart, {{"a step returns after its write", kPanningCycle,
                        {{sA455, 0}, {sA456, 2}, {sA457, 3}, {sA458, 0}, {sA45A, 0xB2}, {RIG_DE, kMarked},
                         {kMarked, 0x5A}},
                        {{sA456, 0}, {sA458, 1}, {kMarked, 0x5A}}}});
}

TEST_F(Music, SnapshotSaveAndRestore)
{
    // the high byte too: no two bytes of the stretch 0x100 apart agree
    auto was = [](u16 a) { return (u8)(a * 7 + 3 + (a >> 8)); };
    auto fill = [&](GBContext* c) {
        for (u32 a = sA400; a < sA560; a++)
            rig_poke(c, (u16)a, was((u16)a));
    };
    GBContext* m = rig_call_modes(cart, [&](GBContext* c) {
        rig_select_bank(c, kSoundBank);
        fill(c);
    }, 0x52B4);
    for (u32 a = sA490; a < sA500; a++)
        ASSERT_EQ(rig_peek(m, (u16)a), a == sA49F ? 5 : was((u16)(a - 0x80))) << std::hex << a;
    for (u32 a = sA400; a < sA410; a++)
        ASSERT_EQ(rig_peek(m, (u16)a), was((u16)(a + 0x80))) << std::hex << a;
    for (u32 a = sA410; a < sA490; a++)
        ASSERT_EQ(rig_peek(m, (u16)a), was((u16)a)) << std::hex << a << (a >= 0xA44A ? ": past the copy" : "");
    gb_context_destroy(m);
    // Save, change, restore: sA410-sA47F as at the save, sA480-sA4C9 as sA500-sA549 were
    // at the restore.
    m = rig_call_modes(cart, [&](GBContext* c) {
        rig_select_bank(c, kSoundBank);
        fill(c);
        rig_call(c, 0x52B4);
        for (u32 a = sA410; a < sA480; a++)
            rig_poke(c, (u16)a, 0xEE);
        for (u32 a = sA500; a < 0xA54A; a++)
            rig_poke(c, (u16)a, (u8)(a ^ 0x5A));
    }, 0x52C8);
    // The saved copy of sA41F lies at sA49F, where the save then puts the song number 5, so
    // sA41F comes back as 5. The copy itself runs on over sA49F with the byte of sA51F
    // before the last step reads it: sA469 takes that byte.
    const u8 a51f = (u8)(sA51F ^ 0x5A);
    for (u32 a = sA410; a < sA480; a++)
        ASSERT_EQ(rig_peek(m, (u16)a), a == sA41F ? 5 : a == sA469 ? a51f : was((u16)a)) << std::hex << a;
    for (u32 a = sA480; a < 0xA4CA; a++)
        ASSERT_EQ(rig_peek(m, (u16)a), (u8)((a + 0x80) ^ 0x5A)) << std::hex << a;
    for (u32 a = 0xA4CA; a < sA500; a++) // past the copy: the save's bytes stay
        ASSERT_EQ(rig_peek(m, (u16)a), a == sA49F ? 5 : was((u16)(a - 0x80))) << std::hex << a;
    EXPECT_EQ(rig_peek(m, sA49F), a51f);
    gb_context_destroy(m);
}

// ---- the sequencer ------------------------------------------------------------------------------------

TEST_F(Music, ANoteAndARestOnChannel1ThenTheSongsEnd)
{
    // Instrument F3 00 80, length 4 (event 0xA3), note 0x10, rest, end of pattern, end of list.
    one_song({{0x9D, 0xF3, 0x00, 0x80, 0xA3, 0x10, 0x01, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    const u16 f = SongBuilder::frequency(0x10);
    EXPECT_EQ(music(run.frame()), song_start(1) + square(1, 0x80, 0xF3, f));
    EXPECT_EQ(run.peek(sA413), 4);
    EXPECT_EQ(run.peek(sA412), 4);
    EXPECT_EQ(run.peek(sA41E), 1) << "the note age advances at the end of the pass";
    for (int k = 0; k < 3; k++)
        EXPECT_TRUE(music(run.frame()).empty()) << k;
    EXPECT_EQ(music(run.frame()), square(1, 0x80, 0x08, f)) << "a rest: volume 0 at the same frequency";
    EXPECT_EQ(run.peek(sA41B), 1);
    EXPECT_EQ(run.peek(sA41E), 0 + 1) << "set to 0 at the rest";
    for (int k = 0; k < 3; k++)
        EXPECT_TRUE(music(run.frame()).empty());
    EXPECT_EQ(music(run.frame()), kStopAll) << "the list's end stops the song";
    EXPECT_EQ(run.peek(sA469), 0);
    EXPECT_EQ(run.peek(sA41E), 4) << "not advanced in the frame the song ends";
    EXPECT_TRUE(music(run.frame()).empty());
}

TEST_F(Music, TranspositionAndTheSecondLengthTable)
{
    const struct {
        const char* name;
        u8 transposition, mode, song;
        u8 note;
        u16 offset;
        u8 length;
    } cases[] = {
        {"down by one note", 0xFE, 0, 1, 0x10, 0x0E, 4},
        {"up", 0x06, 0, 1, 0x10, 0x16, 4},
        {"song mode: +4 and the second table", 0xFE, 1, 1, 0x10, 0x12, 8},
        {"the transposition command", 0x00, 0, 2, 0x10, 0x18, 4},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        RigCart c2 = cart;
        SongBuilder s2(&c2);
        std::vector<u8> pat = {0x9D, 0xF3, 0x00, 0x80, 0xA3, t.note, 0x00};
        if (t.song == 2)
            pat = {0x9F, 0x08, 0x9D, 0xF3, 0x00, 0x80, 0xA3, t.note, 0x00};
        const u16 lists[4] = {s2.order({s2.place(pat)})};
        s2.song(t.song, t.transposition, SongBuilder::kLengths, SongBuilder::kSecondLengths, lists);
        SoundRun run(c2);
        run.poke(sA50D, t.mode);
        run.poke(sA468, t.song);
        const Writes w = music(run.frame());
        EXPECT_EQ(writes_to(w, 0xFF13), std::vector<u8>{(u8)SongBuilder::frequency(t.offset)});
        EXPECT_EQ(run.peek(sA413), t.length);
    }
}

TEST_F(Music, LengthSetsTheReleaseFrameOfChannels1And2)
{
    const struct {
        u8 release;  // R7
        u8 length_event;
        u8 frame;    // expected sA407, 0xEE: unchanged
    } cases[] = {
        {0x80, 0xA0, 2},    // L = 1: half is 0, so 2
        {0x10, 0xA2, 2},    // L = 3: a quarter plus a half = 0 + 1 = 1... see below
        {0x10, 0xA7, 6},    // L = 8: 2 + 4
        {0x40, 0xAB, 3},    // L = 12: a quarter
        {0xC0, 0xAB, 6},    // bit 7 wins: a half
        {0x0F, 0xAB, 0xEE}, // no gate ratio: the frame stays
    };
    for (const auto& t : cases) {
        RigCart c2 = cart;
        SongBuilder s2(&c2);
        const u16 lists[4] = {s2.order({s2.place({0x9D, 0xF3, t.release, 0x80, t.length_event, 0x10, 0x00})})};
        s2.song(1, 0, SongBuilder::kLengths, SongBuilder::kSecondLengths, lists);
        SoundRun run(c2);
        run.poke(sA407, 0xEE);
        run.poke(sA468, 1);
        run.frame();
        const u8 expect = t.length_event == 0xA2 ? 1 : t.frame;
        EXPECT_EQ(run.peek(sA407), expect) << std::hex << (int)t.release << " " << (int)t.length_event;
    }
}

TEST_F(Music, ALengthEventTakesTheNextByteAsANoteWhatever)
{
    // 0xA2 0x9D: the 0x9D is the note.
    one_song({{0x9D, 0xF3, 0x00, 0x80, 0xA2, 0x9D, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    EXPECT_EQ(writes_to(music(run.frame()), 0xFF13), std::vector<u8>{(u8)SongBuilder::frequency_at(0x9D)});
    EXPECT_EQ(run.peek(sA413), 3);
}

TEST_F(Music, LoopsPlayTheirEventsTheGivenNumberOfTimes)
{
    // 0x9B n, length 1 and note 0x10, 0x9C, note 0x20, end. The counter has seven bits: a count
    // of 0x41 passes through 0x40 without ending.
    for (u8 count : {0x03, 0x41}) {
        SCOPED_TRACE(count);
        RigCart c2 = cart;
        SongBuilder s2{&c2};
        const u16 lists[4] = {s2.order({s2.place({0x9D, 0xF3, 0x00, 0x80, 0x9B, count, 0xA0, 0x10, 0x9C, 0x20, 0x00})})};
        s2.song(1, 0, SongBuilder::kLengths, SongBuilder::kSecondLengths, lists);
        SoundRun run(c2);
        run.poke(sA468, 1);
        std::vector<u8> notes;
        for (int f = 0; f < count + 3; f++)
            for (u8 v : writes_to(music(run.frame()), 0xFF13))
                notes.push_back(v);
        const u8 a = (u8)SongBuilder::frequency(0x10), b = (u8)SongBuilder::frequency(0x20);
        std::vector<u8> expected(count, a);
        expected.push_back(b);
        EXPECT_EQ(notes, expected);
        EXPECT_EQ(run.peek(sA41F) & 0x7F, 0) << "the counter has run down";
    }
}

TEST_F(Music, OrderListJumpsAndPatternsChangeInTheSameFrame)
{
    // Channel 1: pattern A (note 0x10, length 1), then a jump back to the list's start.
    const u16 pa = songs.place({0x9D, 0xF3, 0x00, 0x80, 0xA0, 0x10, 0x00});
    const u16 pb = songs.place({0x20, 0x00});
    // list: A, B, 0xFF jump to the list itself
    const u16 list = 0x6E00;
    rig_table(&cart, kSoundBank, list, {(u8)pa, (u8)(pa >> 8), (u8)pb, (u8)(pb >> 8), 0x00, 0xFF, 0x00, 0x6E});
    const u16 lists[4] = {list};
    songs.song(1, 0, SongBuilder::kLengths, SongBuilder::kSecondLengths, lists);
    SoundRun run(cart);
    run.poke(sA468, 1);
    std::vector<u8> notes;
    for (int f = 0; f < 6; f++)
        for (u8 v : writes_to(music(run.frame()), 0xFF13))
            notes.push_back(v);
    const u8 a = (u8)SongBuilder::frequency(0x10), b = (u8)SongBuilder::frequency(0x20);
    EXPECT_EQ(notes, (std::vector<u8>{a, b, a, b, a, b})) << "a note every frame, across patterns and the jump";
    EXPECT_EQ(run.peek(sA469), 1);
}

TEST_F(Music, WhenChannel2sListEndsChannels3And4WaitAndTheAgesStay)
{
    one_song({{0x9D, 0xF3, 0x00, 0x80, 0xA1, 0x10, 0x00}, {0x00}, {0x9D, 0x00, 0x78, 0x20, 0xA1, 0x10, 0x00},
              {0xA1, 0x08, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    const Writes w = music(run.frame());
    EXPECT_FALSE(writes_to(w, 0xFF11).empty()) << "channel 1 played its note";
    EXPECT_TRUE(writes_to(w, 0xFF1C).empty()) << "channel 3 was not stepped";
    EXPECT_TRUE(writes_to(w, 0xFF20).empty()) << "nor channel 4";
    EXPECT_EQ(run.peek(sA469), 0);
    EXPECT_EQ(run.peek(sA41E), 0);
}

TEST_F(Music, UnusedChannelsAreSkipped)
{
    // Channel 1 unused, channel 2 plays.
    one_song({{}, {0x9D, 0xC5, 0x00, 0x40, 0xA2, 0x14, 0x00}});
    SoundRun run(cart);
    run.poke(sA44E, 0x40);
    run.poke(sA468, 1);
    EXPECT_EQ(music(run.frame()), song_start(1) + square(2, 0x40, 0xC5, SongBuilder::frequency(0x14)));
    EXPECT_EQ(run.peek(sA412), 1) << "channel 1's frames left untouched";
    // The pass's end ages the notes of channels 1-3, used or not; channel 4 keeps its byte.
    for (u16 age : {sA41E, sA42E, sA43E})
        EXPECT_EQ(run.peek(age), 1) << std::hex << age;
    EXPECT_EQ(run.peek(sA44E), 0x40);
}

TEST_F(Music, WaveChannelNotesAndItsInstrument)
{
    std::vector<u8> pattern;
    for (int i = 0; i < 16; i++)
        pattern.push_back((u8)(0x0F * i));
    rig_table(&cart, kSoundBank, 0x7800, pattern);
    // Instrument: pattern 0x7800, level 0x20 (bit 7 clear); length 8; note 0x10; rest; end.
    one_song({{}, {}, {0x9D, 0x00, 0x78, 0x20, 0xA7, 0x10, 0x01, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    Writes load;
    for (int i = 0; i < 16; i++)
        load.push_back({(u16)(0xFF30 + i), pattern[i]});
    const u16 f = SongBuilder::frequency(0x10);
    const Writes note = {{0xFF1A, 0x00}, {0xFF1A, 0x80}, {0xFF1B, 0x00}, {0xFF1C, 0x20}, {0xFF1D, (u8)f},
                         {0xFF1E, (u8)(0x80 | f >> 8)}};
    EXPECT_EQ(music(run.frame()), (song_start(1) + Writes{{0xFF1A, 0x00}} + load + note));
    EXPECT_EQ(run.peek16(sA436), 0x7800);
    EXPECT_EQ(run.peek(sA438), 0x20);
    for (int k = 0; k < 7; k++)
        EXPECT_TRUE(music(run.frame()).empty());
    const Writes rest = {{0xFF1A, 0x00}, {0xFF1A, 0x80}, {0xFF1B, 0x00}, {0xFF1C, 0x08}, {0xFF1D, (u8)f},
                         {0xFF1E, (u8)(0x80 | f >> 8)}};
    EXPECT_EQ(music(run.frame()), rest) << "a rest still switches the DAC off and on";
}

TEST_F(Music, TheInstrumentCommandLeavesTheWaveAloneWhileAWaveEffectPlays)
{
    rig_table(&cart, kSoundBank, 0x7800, std::vector<u8>(16, 0x77));
    // Channel 3: a long rest, then the instrument command and a note.
    one_song({{}, {}, {0xAF, 0x01, 0x9D, 0x00, 0x78, 0x20, 0xA0, 0x10, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    run.poke(sA471, 5);
    run.poke(sA43F, 0x80);
    for (int k = 0; k < 15; k++)
        run.frame();
    const Writes w = music(run.frame());
    EXPECT_TRUE(w.empty()) << "no wave load and, the channel held, no note: " << to_string(w);
    EXPECT_EQ(run.peek16(sA436), 0x7800) << "the instrument is still taken";
}

TEST_F(Music, TheReadOnlyFlagKeepsTheInstrument)
{
    one_song({{0x9D, 0xF3, 0x00, 0x80, 0xA3, 0x10, 0x00}});
    SoundRun run(cart);
    run.poke(sA417, 0x5A);
    run.poke(sA416, 0x5A);
    run.poke(sA418, 0x5A);
    run.poke(sA48D, 1);
    run.poke(sA468, 1);
    EXPECT_EQ(music(run.frame()), song_start(1) + square(1, 0x5A, 0x5A, SongBuilder::frequency(0x10)));
    EXPECT_EQ(run.peek(sA416), 0x5A);
}

TEST_F(Music, NoiseNotesAndTheDrum)
{
    rig_table(&cart, kSoundBank, 0x4F60, {0x11, 0x22, 0x33, 0x84, 0x01});
    rig_table(&cart, kSoundBank, 0x4F65, {0x44, 0x55, 0x66, 0x85, 0x01});
    // Channel 4: note 0x08 (length 2), the drum, note 0x10, end.
    one_song({{}, {}, {}, {0xA1, 0x08, 0x1F, 0x10, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    const std::vector<u8> ins = SongBuilder::noise_instrument(0x08);
    EXPECT_EQ(music(run.frame()), (song_start(1) + Writes{{0xFF20, ins[2]}, {0xFF21, ins[0]}, {0xFF22, ins[3]},
                                                         {0xFF23, (u8)(0x80 | ins[4])}}));
    EXPECT_TRUE(music(run.frame()).empty());
    EXPECT_EQ(music(run.frame()), (Writes{{0xFF20, 0x11}, {0xFF21, 0x22}, {0xFF22, 0x33}, {0xFF23, 0x84}}))
        << "the drum is noise effect 3";
    EXPECT_EQ(run.peek(sA478), 0);
    EXPECT_EQ(run.peek(sA479), 3);
    EXPECT_EQ(music(run.frame()), (Writes{{0xFF20, 0x44}, {0xFF21, 0x55}, {0xFF22, 0x66}, {0xFF23, 0x85}}));
}

TEST_F(Music, AHeldChannelReadsAndTimesItsEventsWithoutWriting)
{
    one_song({{}, {}, {}, {0xA1, 0x08, 0x1F, 0x10, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    run.poke(sA44F, 0x80); // a noise effect holds channel 4
    run.poke(sA479, 5);
    EXPECT_TRUE(music(run.frame()).empty());
    EXPECT_TRUE(music(run.frame()).empty()) << "the drum is skipped";
    EXPECT_EQ(run.peek(sA442), 2) << "the drum still lasts its length";
    EXPECT_EQ(run.peek(sA478), 0);
    run.frame();
    EXPECT_TRUE(music(run.frame()).empty()) << "the note after it is not written either";
    EXPECT_EQ(run.peek(sA449), 0x10) << "but it is taken";
}

TEST_F(Music, FlagCommandsOfTheNoteEffects)
{
    // Channel 2: scoop on, fall on, fade on, note; channel 1: fall off, scoop off, fade off, note.
    one_song({{0x9D, 0xF3, 0x00, 0x80, 0x98, 0x96, 0x9A, 0xA3, 0x10, 0x00},
              {0x9D, 0xF3, 0x00, 0x80, 0x95, 0x97, 0x99, 0xA3, 0x10, 0x00}});
    SoundRun run(cart);
    run.poke(sA51A, 0x33);
    run.poke(sA526, 0x33);
    run.poke(sA468, 1);
    run.frame();
    EXPECT_EQ(run.peek(sA51A), 0);
    EXPECT_EQ(run.peek(sA526), 0);
    EXPECT_EQ(run.peek(sA51C), 1);
    EXPECT_EQ(run.peek(sA51D), 0) << "the scoop counter starts again at the note";
    EXPECT_EQ(run.peek(sA528), 1);
    EXPECT_EQ(run.peek(sA50E), 1) << "channel 2 switched the fade on last";
}

TEST_F(Music, TheWaveChannelsLevelDropsSixFramesBeforeTheEnd)
{
    // Level 0xA0 (bit 7 set), length 10, a note, then a rest of length 10.
    rig_table(&cart, kSoundBank, 0x7800, std::vector<u8>(16, 0x88));
    one_song({{}, {}, {0x9D, 0x00, 0x78, 0xA0, 0xA9, 0x10, 0x01, 0x00}});
    SoundRun run(cart);
    run.poke(sA468, 1);
    run.frame();
    std::vector<int> at;
    for (int f = 1; f <= 20; f++)
        if (writes_to(music(run.frame()), 0xFF1C) == (std::vector<u8>{0x40}))
            at.push_back(f);
    EXPECT_EQ(at, (std::vector<int>{4, 14})) << "in the note and in the rest, when 6 frames remain";
}

} // namespace
