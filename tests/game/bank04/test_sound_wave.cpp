// Effect engine 2: the 24 wave-channel effects frame by frame (records of one frame each), the
// wave patterns they load, and the music's pattern loaded again when they end.
#include "effect_script.h"

namespace {

constexpr u16 kMusicWave = 0x7800; // the wave pattern the music plays (sA436/sA437)

// The low bytes of the patterns used here all differ, so a byte from the wrong pattern shows up at
// any index i. The sum wraps in eight bits: for 0x5B86, byte 1 is 0x97 and byte 15 is 0x85.
u8 pattern_byte(u16 p, int i) { return (u8)(lo(p) + 0x11 * i); }
Writes load(u16 p)
{
    Writes w;
    for (int i = 0; i < 16; i++)
        w.push_back({(u16)(0xFF30 + i), pattern_byte(p, i)});
    return w;
}
// The left operand is taken by value and appended to, so neither argument changes. Operand order
// is the order in which the writes are expected within a frame.
Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// NR30 with bit 7 clear switches the wave channel's DAC off, which stops the channel before its
// pattern RAM is rewritten.
const Writes kDacOff = {{0xFF1A, 0x00}};
Writes wave(u16 p) { return kDacOff + load(p); }
Writes rec(u16 r)
{
    const std::vector<u8> b = EffectData::regs_of(r, 5);
    return {{0xFF1A, b[0]}, {0xFF1B, b[1]}, {0xFF1C, b[2]}, {0xFF1D, b[3]}, {0xFF1E, b[4]}};
}
// After wave() this gives a second DAC-off write, between the pattern and the record. The first
// frame of an effect therefore expects 1 + 16 + 1 + 5 = 23 writes, in that order.
Writes start(u16 r) { return kDacOff + rec(r); }
// A short record leaves NR30 to NR32 as they were. In 0x86, bit 7 triggers the channel again and
// the low bits are the top of the period, 6.
Writes short_rec(u16 r) { return {{0xFF1D, lo(r)}, {0xFF1E, 0x86}}; }
// Just the period changes, and no trigger bit is added here, so the note glides on instead of
// starting again.
Writes slide(u16 f) { return {{0xFF1D, lo(f)}, {0xFF1E, hi(f)}}; }
Writes end() { return kDacOff + load(kMusicWave); }
// The end record and the DAC-off write fall in the same frame, followed by the music's pattern.
Writes end_with_record() { return rec(0x4E3C) + end(); }
// The period from which the slides after record r count up. For 0x4926 it is 0x500 | (0x26 ^ 0x55)
// = 0x573. Different low bytes give different bases, so a slide from the wrong record is noticed.
u16 base_of(u16 r) { return (u16)(0x500 | (lo(r) ^ 0x55)); }

// Puts patterns, records and slide tables into the cartridge before each test. The vectors keep
// what the table helpers return, and entry st - 1 belongs to step st.
class Wave : public RigTest {
protected:
    std::vector<u16> t47a3, t4844, t48d4, t49d9, t49dd, t4cad, t4d56;
    u16 d4b04_9 = 0, d4b04_10 = 0; // the slide deltas that the record 04:4B14 holds
    void SetUp() override
    {
        RigTest::SetUp();
        place_effect_tables(&cart);
        EffectData d(&cart);
        for (u16 p : std::vector<u16>{0x5B86, 0x5B96, 0x5BA6, 0x5BD6, 0x5BE6, 0x5BF6, 0x4C1F, 0x4CD1, kMusicWave}) {
            std::vector<u8> b;
            for (int i = 0; i < 16; i++)
                b.push_back(pattern_byte(p, i));
            d.bytes(p, b);
        }
        for (u16 r : {0x47D1, 0x4866, 0x48E2, 0x4926, 0x492C, 0x4988, 0x498E, 0x49E1, 0x49ED, 0x4A28, 0x4A2E, 0x4AA3,
                      0x4AA9, 0x4ADE, 0x4AE4, 0x4B83, 0x4B89, 0x4B8F, 0x4BBC, 0x4C13, 0x4C19, 0x4C42, 0x4C6C, 0x4C89,
                      0x4CB9, 0x4D32, 0x4D60, 0x4DA8, 0x4DE5, 0x4E3C})
            d.record(r, 5);
        std::vector<int> regs;
        // Steps 4, 8, 12, 16 and 20 get full five-register records, the others short ones. Effect
        // 1's test picks rec() or short_rec() by the same rule, so the two must change together.
        for (int s = 1; s <= 23; s++)
            regs.push_back(s % 4 == 0 ? 5 : 2);
        t47a3 = d.table_of(0x47A3, regs);
        regs.clear();
        // Here the full records are steps 3, 6, 9, 12 and 15, matching the choice in effect 2's
        // test.
        for (int s = 1; s <= 17; s++)
            regs.push_back(s % 3 == 0 && s <= 15 ? 5 : 2);
        t4844 = d.table_of(0x4844, regs);
        t48d4 = d.table_of(0x48D4, {2, 2, 2, 5, 2, 2, 2});
        t49d9 = d.table(0x49D9, 2, 5);
        t49dd = d.table(0x49DD, 2, 5);
        t4cad = d.table(0x4CAD, 6, 5);
        t4d56 = d.table(0x4D56, 5, 5);
        // Pairs of table address and number of steps. The tests add st at step st, so the counts
        // must cover the highest step they reach.
        for (auto [t, n] : std::vector<std::pair<u16, int>>{{0x4924, 1}, {0x4968, 16}, {0x4A26, 1}, {0x4A6B, 28},
                                                             {0x4ADC, 1}, {0x4B5B, 20}, {0x4BFB, 10}, {0x4C6A, 1},
                                                             {0x4C87, 1}, {0x4D12, 16}, {0x4DA4, 2}, {0x4DE1, 2}})
            d.slide(t, n);
        // Effects 10-12 slide through 04:4B04 with ten steps; its last two entries are the
        // first bytes of the record 04:4B14.
        d.slide(0x4B04, 8);
        // Eight two-byte deltas from 0x4B04 end exactly at 0x4B14, so deltas 9 and 10 are bytes
        // 0-1 and 2-3 of this record, high byte first.
        d.record(0x4B14, 5);
        const std::vector<u8> r = EffectData::regs_of(0x4B14, 5);
        d4b04_9 = (u16)(r[0] << 8 | r[1]);
        d4b04_10 = (u16)(r[2] << 8 | r[3]);
    }
    // Steps count from 1. The first eight deltas equal their step number, and the last two come
    // from the record's bytes.
    u16 delta_4b04(int s) const { return s <= 8 ? (u16)s : s == 9 ? d4b04_9 : d4b04_10; }
    // Sets the music's pattern address before the effect is requested, because end() expects that
    // pattern to be loaded. Values in set come after it in the list.
    void expect(u8 n, const Script& s, const std::vector<std::pair<u16, u8>>& set = {})
    {
        char name[32];
        snprintf(name, sizeof name, "wave effect %d", n);
        std::vector<std::pair<u16, u8>> all = {{sA436, lo(kMusicWave)}, {sA437, hi(kMusicWave)}};
        all.insert(all.end(), set.begin(), set.end());
        expect_script(cart, all, sA470, n, s, s.frames.size() + 2, name);
    }
};

TEST_F(Wave, Effect1WholeRecordsEveryFourthStepAndASecondHalf)
{
    Script s;
    s.add(0, wave(0x5BD6) + start(0x47D1));
    size_t f = 1;
    for (int st = 1; st <= 23; st++, f++)
        s.add(f, st % 4 ? short_rec(t47a3[st - 1]) : rec(t47a3[st - 1]));
    // The second half starts again at step 12, which is a full record. The first run fills frames
    // 1-23, this one frames 24-35, and the end falls on frame 36.
    for (int st = 12; st <= 23; st++, f++)
        s.add(f, st % 4 ? short_rec(t47a3[st - 1]) : rec(t47a3[st - 1]));
    s.add(f, end());
    expect(1, s);
}

TEST_F(Wave, Effect2And18And21And24RunThroughTheirRecords)
{
    {
        Script s;
        s.add(0, wave(0x5BE6) + start(0x4866));
        for (int st = 1; st <= 17; st++)
            s.add((size_t)st, st % 3 == 0 && st <= 15 ? rec(t4844[st - 1]) : short_rec(t4844[st - 1]));
        s.add(18, end());
        expect(2, s);
    }
    {
        Script s;
        s.add(0, wave(0x5BE6) + start(0x4CB9));
        for (int st = 1; st <= 6; st++)
            s.add((size_t)st, rec(t4cad[st - 1]));
        s.add(7, end());
        expect(18, s);
    }
    // Both numbers must give the same script; they differ in how a request is treated while
    // another effect plays, which a later test covers.
    for (u8 n : {21, 24}) {
        Script s;
        s.add(0, wave(0x5B96) + start(0x4D60));
        for (int st = 1; st <= 5; st++)
            s.add((size_t)st, rec(t4d56[st - 1]));
        s.add(6, end());
        expect(n, s);
    }
}

TEST_F(Wave, Effect3PlaysItsFirstRecordAgainForTheSecondPass)
{
    Script s;
    s.add(0, wave(0x5BE6) + start(0x48E2));
    for (int pass = 0; pass < 2; pass++) {
        for (int st = 1; st <= 7; st++)
            s.add((size_t)(8 * pass + st), st == 4 ? rec(t48d4[3]) : short_rec(t48d4[st - 1]));
        // The first record returns in frame 8 without a DAC-off write or a new pattern load. The
        // second pass then takes frames 9-15.
        if (pass == 0)
            s.add(8, rec(0x48E2));
    }
    s.add(16, end());
    expect(3, s);
}

// Effects that slide one step from a record over and over, restart at a second record halfway
// and end with the end record: a countdown of passes r from the start value.
struct RepeatSlide {
    u8 n;
    u16 pattern, first, second;
    // The countdown value r at which the second record replaces the slide; it is not a frame
    // number.
    u8 passes, restart_at;
    bool locked;
};

TEST_F(Wave, OneStepSlidesWithARestart)
{
    const RepeatSlide cases[] = {
        {4, 0x5BF6, 0x4926, 0x492C, 0x24, 0x12, false},
        {7, 0x5B96, 0x4A28, 0x4A2E, 0x30, 0x18, false},
        {9, 0x5BE6, 0x4ADE, 0x4AE4, 0x14, 0x10, true},
    };
    for (const RepeatSlide& c : cases) {
        Script s;
        s.add(0, wave(c.pattern) + start(c.first));
        u16 f = base_of(c.first);
        size_t fr = 1;
        // The start frame uses up one pass, so r begins at passes - 1 and the end falls on frame
        // number passes. For effect 4, r reaches 0x12 in frame 18: frame 17 slides to 0x584, frame
        // 18 plays the second record, and frame 19 slides to 0x57A from the new base 0x579.
        for (int r = c.passes - 1; r > 0; r--, fr++) {
            if (r == c.restart_at) {
                f = base_of(c.second);
                s.add(fr, rec(c.second));
            } else {
                f = (u16)(f + 1);
                s.add(fr, slide(f));
            }
        }
        s.add(fr, end_with_record());
        expect(c.n, s);
    }
}

// Effects 16 and 17: eight passes of one slide step, then the end without a record.
TEST_F(Wave, Effects16And17)
{
    for (auto [n, first] : std::vector<std::pair<u8, u16>>{{16, 0x4C6C}, {17, 0x4C89}}) {
        Script s;
        s.add(0, wave(0x5B96) + start(first));
        u16 f = base_of(first);
        // The eighth pass ends the effect instead of sliding, which leaves seven slides. Effect 16
        // goes from 0x539 to 0x540.
        for (int k = 1; k <= 7; k++) {
            f = (u16)(f + 1);
            s.add((size_t)k, slide(f));
        }
        s.add(8, end());
        expect(n, s);
    }
}

// Effects 5, 8, 13: a slide every other frame (5, 13) or every frame (8), a second pass from a
// second record, the end with the end record.
TEST_F(Wave, SlidesWithASecondPass)
{
    struct Case {
        u8 n;
        u16 pattern, first, second;
        // Number of slide steps in a pass, and frames from one step to the next.
        int steps, every;
    };
    const Case cases[] = {
        {5, 0x5BE6, 0x4988, 0x498E, 16, 2},
        {8, 0x5BE6, 0x4AA3, 0x4AA9, 28, 1},
        {13, 0x5B86, 0x4C13, 0x4C19, 10, 2},
    };
    for (const Case& c : cases) {
        Script s;
        s.add(0, wave(c.pattern) + start(c.first));
        size_t fr = 0;
        for (int pass = 0; pass < 2; pass++) {
            u16 f = base_of(pass ? c.second : c.first);
            fr += 1; // the record lasts one frame
            for (int st = 1; st <= c.steps; st++) {
                // The delta grows with the step, so the period rises faster and faster: effect 5
                // starts at 0x5DD and writes 0x5DE, 0x5E0, 0x5E3, reaching 0x665 at step 16.
                f = (u16)(f + st);
                s.add(fr, slide(f));
                // The last step also lasts its full time, so what follows it waits too. In effect
                // 5 the steps fall on frames 1, 3 to 31, the second record on 33, the second pass
                // on 34 to 64 and the end on 66.
                fr += (size_t)c.every;
            }
            // the step after the last: the second record, or the end
            if (pass == 0)
                s.add(fr, rec(c.second));
            else
                s.add(fr, end_with_record());
        }
        expect(c.n, s);
    }
}

TEST_F(Wave, Effects10To12SlideTenSteps)
{
    for (u8 n : {10, 11}) {
        Script s;
        s.add(0, wave(0x5B96) + start(0x4B14));
        u16 f = base_of(0x4B14);
        for (int st = 1; st <= 10; st++) {
            f = (u16)(f + delta_4b04(st));
            s.add((size_t)st, slide(f));
        }
        s.add(11, end_with_record());
        expect(n, s);
    }
    Script s;
    s.add(0, wave(0x5B96) + start(0x4B14));
    size_t fr = 1;
    for (int pass = 0; pass < 2; pass++) {
        // The second pass takes a new base but the same ten deltas. Its record is in frame 11, its
        // slides in frames 12-21 and the end in frame 22.
        u16 f = base_of(pass ? 0x4BBC : 0x4B14);
        for (int st = 1; st <= 10; st++, fr++) {
            f = (u16)(f + delta_4b04(st));
            s.add(fr, slide(f));
        }
        s.add(fr++, pass ? end_with_record() : rec(0x4BBC));
    }
    expect(12, s);
}

TEST_F(Wave, Effect14PlaysOneRecord)
{
    Script s;
    s.add(0, wave(0x4C1F) + start(0x4C42));
    s.add(1, end());
    expect(14, s);
}

TEST_F(Wave, Effect15RestartsFromStep4WithAnotherRecordOnTheLastPass)
{
    Script s;
    s.add(0, wave(0x5BF6) + start(0x4B83));
    u16 f = base_of(0x4B83);
    size_t fr = 1;
    int st = 1;
    // r counts passes and st lives outside the inner loop, because later passes do not begin at
    // step 1. The first pass has 20 steps, the other two 16 each; the restart records fall on
    // frames 41 and 74 and the end on 107.
    for (int r = 3;;) {
        for (; st <= 20; st++) {
            f = (u16)(f + st);
            s.add(fr, slide(f));
            fr += 2;
        }
        if (--r == 0) {
            s.add(fr, end_with_record());
            break;
        }
        const u16 again = r == 1 ? 0x4B8F : 0x4B89;
        s.add(fr, rec(again));
        f = base_of(again);
        fr += 1;
        // The restart record is followed by the slide of step 5, so the first delta after it is 5.
        st = 5;
    }
    expect(15, s);
}

TEST_F(Wave, Effect20RepeatsItsFirstHalfThenRunsOnToTheEnd)
{
    Script s;
    s.add(0, wave(0x4CD1) + start(0x4D32));
    u16 f = base_of(0x4D32);
    size_t fr = 1;
    // The period is not reset between passes: each adds 1 + 2 + ... + 8 = 36. From 0x567 seven
    // passes lead to 0x663, steps 9-16 to 0x6C7, and the end comes in frame 65.
    for (int pass = 0; pass < 7; pass++)
        for (int st = 1; st <= 8; st++, fr++) {
            f = (u16)(f + st);
            s.add(fr, slide(f));
        }
    for (int st = 9; st <= 16; st++, fr++) {
        f = (u16)(f + st);
        s.add(fr, slide(f));
    }
    s.add(fr, end_with_record());
    expect(20, s);
}

TEST_F(Wave, Effect22RestartsItsRecordOnTheFifthPass)
{
    Script s;
    s.add(0, wave(0x5B96) + start(0x4DA8));
    u16 f = base_of(0x4DA8);
    size_t fr = 1;
    int st = 0;
    for (int r = 0x0A;; fr++) {
        st++;
        // Step 3 lies past the two deltas and closes a pass. Unless the effect ends or restarts,
        // step 1 of the next pass is played in this same frame, so a pass takes two frames.
        if (st == 3) {
            if (--r == 0) {
                s.add(fr, end());
                break;
            }
            // r reaches 5 in frame 11. The record takes that whole frame, hence st = 0, and
            // continue still advances fr. The slides resume in frame 12 and the end falls on frame
            // 22.
            if (r == 5) {
                st = 0;
                f = base_of(0x4DA8);
                s.add(fr, rec(0x4DA8));
                continue;
            }
            st = 1;
        }
        f = (u16)(f + st);
        s.add(fr, slide(f));
    }
    expect(22, s);
}

TEST_F(Wave, Effect23SlidesTwoStepsSevenTimes)
{
    Script s;
    s.add(0, wave(0x5BA6) + start(0x4DE5));
    u16 f = base_of(0x4DE5);
    size_t fr = 1;
    int st = 0;
    // Seven passes of two steps, two frames apart, give slides on frames 1 to 27 and the end on
    // frame 29. The period keeps climbing by 3 a pass, from 0x5B0 to 0x5C5.
    for (int r = 7;; fr += 2) {
        st++;
        if (st == 3) {
            if (--r == 0) {
                s.add(fr, end_with_record());
                break;
            }
            st = 1;
        }
        f = (u16)(f + st);
        s.add(fr, slide(f));
    }
    expect(23, s);
}

TEST_F(Wave, Effect6AlternatesItsRecordSets)
{
    // One run serves both plays, since the choice of set is kept in sA53E from one play to the
    // next. The music's pattern address is set by hand because expect() is not used.
    SoundRun run(cart);
    run.poke(sA436, lo(kMusicWave));
    run.poke(sA437, hi(kMusicWave));
    for (int play = 0; play < 2; play++) {
        const u16 first = play == 0 ? 0x49ED : 0x49E1;
        const std::vector<u16>& t = play == 0 ? t49dd : t49d9;
        run.poke(sA470, 6);
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + wave(0x5B96) + start(first)));
        EXPECT_EQ(run.peek(sA53E), play == 0 ? 1 : 0);
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + rec(t[0])));
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + rec(t[1])));
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + end()));
    }
}

TEST_F(Wave, RepeatedRequestsOfEffect6HoldItOnItsFirstRecord)
{
    SoundRun run(cart);
    run.poke(sA470, 6);
    run.frame();
    // Three repeats, an odd number: if each one switched the record set, the other set would be
    // selected afterwards. The last check finds t49dd still in use.
    for (int f = 0; f < 3; f++) {
        run.poke(sA470, 6);
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}})) << "the start returns at once";
        EXPECT_EQ(run.peek(sA506), 0);
    }
    EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + rec(t49dd[0])));
}

TEST_F(Wave, Effect19ChangesNothingAndEffect24GivesWayToAnyEffect)
{
    SoundRun run(cart);
    run.poke(sA470, 19);
    EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}}));
    EXPECT_EQ(run.peek(sA471), 0);
    run.poke(sA470, 3);
    run.frame();
    // Effect 24 is requested while 3 plays. The refused request still costs effect 3 one frame
    // without a step.
    run.poke(sA470, 24);
    EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}}));
    EXPECT_EQ(run.peek(sA471), 3) << "effect 3 plays on";
    EXPECT_EQ(run.peek(sA506), 0) << "and is not advanced in that frame";
}

TEST_F(Wave, TheLockOfEffects9And20LetsOnlyEffect20Through)
{
    // A new run for each locker, so the lock and the step counter do not carry over.
    for (u8 locker : {9, 20}) {
        SCOPED_TRACE(locker);
        SoundRun run(cart);
        run.poke(sA470, locker);
        run.frame();
        EXPECT_EQ(run.peek(sA538), 1);
        EXPECT_EQ(run.peek(sA43F) & 0x80, 0x80);
        run.poke(sA470, 2);
        run.frame();
        EXPECT_EQ(run.peek(sA471), locker) << "refused";
        EXPECT_EQ(run.peek(sA506), 0) << "and not advanced";
        // Whichever effect set the lock, 20 is playing from here on, so the wait below is for the
        // end of 20 in both rounds.
        run.poke(sA470, 20);
        run.frame();
        EXPECT_EQ(run.peek(sA471), 20);
        EXPECT_EQ(run.peek(sA506), 0) << "started again";
        run.poke(sA470, 20);
        run.frame();
        EXPECT_EQ(run.peek(sA506), 0) << "and again the next frame";
        // Its end opens the lock: any request starts again.
        for (int f = 0; f < 200 && run.peek(sA471) != 0; f++)
            run.frame();
        ASSERT_EQ(run.peek(sA471), 0);
        EXPECT_EQ(run.peek(sA538), 0);
        run.poke(sA470, 2);
        run.frame();
        EXPECT_EQ(run.peek(sA471), 2);
    }
}

TEST_F(Wave, TheEndGivesTheChannelBackWithTheMusicsPattern)
{
    SoundRun run(cart);
    run.poke(sA436, lo(kMusicWave));
    run.poke(sA437, hi(kMusicWave));
    // The low bits are set so the test can show that bit 7 alone is raised while the effect holds
    // the channel and dropped at its end. Effect 14 is used because it ends in its second frame.
    run.poke(sA43F, 0x03);
    run.poke(sA470, 14);
    run.frame();
    EXPECT_EQ(run.peek(sA43F), 0x83);
    run.frame();
    EXPECT_EQ(run.peek(sA43F), 0x03);
    for (u16 r : {sA471, sA502, sA506, sA538})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    // Reads the sound unit's state after the run, where the other tests compare the list of
    // writes.
    const GBAudio* a = sound_unit(run.translated());
    EXPECT_EQ(a->nr30, 0) << "the DAC stays off until the music's next note";
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(a->wave[i], pattern_byte(kMusicWave, i));
}

} // namespace
