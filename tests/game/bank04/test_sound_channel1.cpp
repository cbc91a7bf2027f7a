// Effect engine 1: the 24 effects of channel 1 frame by frame (with records of one frame each,
// unless a case says otherwise), and the rules by which a request replaces, or does not
// replace, the effect that plays.
#include "effect_script.h"

namespace {

Writes rec1(u16 a)
{
    const std::vector<u8> b = EffectData::regs_of(a, 5);
    return {{0xFF10, b[0]}, {0xFF11, b[1]}, {0xFF12, b[2]}, {0xFF13, b[3]}, {0xFF14, b[4]}};
}
Writes rec2(u16 a)
{
    const std::vector<u8> b = EffectData::regs_of(a, 4);
    return {{0xFF16, b[0]}, {0xFF17, b[1]}, {0xFF18, b[2]}, {0xFF19, b[3]}};
}
Writes freq1(u16 a) { return {{0xFF13, lo(a)}, {0xFF14, 0x86}}; }
Writes slide1(u16 f) { return {{0xFF13, lo(f)}, {0xFF14, hi(f)}}; }
const Writes kEnd = {{0xFF10, 0x00}};
Writes release_end()
{
    Writes w = rec1(0x46C6);
    w.insert(w.end(), kEnd.begin(), kEnd.end());
    return w;
}
const Writes kStopAll = {{0xFF25, 0xFF}, {0xFF12, 0x08}, {0xFF17, 0x08}, {0xFF21, 0x08}, {0xFF14, 0x80},
                         {0xFF19, 0x80}, {0xFF23, 0x80}, {0xFF10, 0x00}, {0xFF1A, 0x00}};
// The frequency a slide starts from: the first record's NR13 and NR14's low nibble.
u16 base_of(u16 a) { return (u16)(0x500 | (lo(a) ^ 0x55)); }

class Channel1 : public RigTest {
protected:
    std::vector<u16> t41d3, t4253, t42cd, t433f, t43c0, t43fa, t4431, t4439, t4486, t4514, t45cc;
    void SetUp() override
    {
        RigTest::SetUp();
        place_effect_tables(&cart);
        EffectData d(&cart);
        for (u16 a : {0x4134, 0x4152, 0x4158, 0x417C, 0x4182, 0x41A3, 0x46C6, 0x420B, 0x4211, 0x422F, 0x4259, 0x42AA,
                      0x42D3, 0x4343, 0x4388, 0x43CA, 0x4402, 0x448A, 0x44D2, 0x4542, 0x4595, 0x45DC, 0x4626, 0x467A})
            d.record(a, 5);
        d.record(0x4235, 2);
        t41d3 = d.table(0x41D3, 4, 5);
        t4253 = d.table(0x4253, 3, 5);
        t42cd = d.table(0x42CD, 3, 2);
        t433f = {d.table(0x433F, 1, 4)[0]};
        t433f.push_back(0x4343); // the second entry: a channel-1 record
        d.bytes(0x4341, {lo(0x4343), hi(0x4343)});
        d.bytes(0x4333, std::vector<u8>(12, 1));
        t43c0 = d.table(0x43C0, 5, 5);
        t43fa = d.table(0x43FA, 4, 5);
        t4431 = d.table(0x4431, 4, 5);
        t4439 = d.table(0x4439, 4, 2);
        t4486 = d.table(0x4486, 2, 5);
        t4514 = d.table(0x4514, 23, 2);
        t45cc = d.table(0x45CC, 8, 2);
        // The record of step 8 of effect 0x16 is a whole record.
        d.record(t45cc[7], 5);
        for (auto [t, n] : std::vector<std::pair<u16, int>>{
                 {0x429E, 6}, {0x4374, 10}, {0x44C2, 8}, {0x458D, 4}, {0x461E, 4}, {0x4652, 20}})
            d.slide(t, n);
    }
    void expect(u8 n, const Script& s, size_t frames, const std::vector<std::pair<u16, u8>>& set = {})
    {
        char name[32];
        snprintf(name, sizeof name, "effect 0x%02X", n);
        expect_script(cart, set, sA460, n, s, frames, name);
    }
};

// Effects that play records and end at their end step.
TEST_F(Channel1, RecordsToTheEndStep)
{
    struct Case {
        u8 n;
        u16 first;
        std::vector<Writes> steps; // the writes of steps 1, 2, ...; the step after the last ends
        bool release;
    };
    const std::vector<Case> cases = {
        {0x01, 0x4134, {}, false},
        {0x02, 0x4152, {rec1(0x4158)}, false},
        {0x03, 0x417C, {rec1(0x4182)}, false},
        {0x06, 0x420B, {rec1(0x4211)}, false},
        {0x07, 0x422F, {freq1(0x4235)}, false},
        {0x08, 0x4259, {rec1(t4253[0]), rec1(t4253[1]), rec1(t4253[2])}, false},
        {0x0B, 0x42D3, {freq1(t42cd[0]), freq1(t42cd[1]), freq1(t42cd[2])}, true},
        {0x0F, 0x4402, {rec1(t43fa[0]), rec1(t43fa[1]), rec1(t43fa[2]), rec1(t43fa[3])}, false},
        {0x12, 0x448A, {rec1(t4486[0]), rec1(t4486[1])}, false},
    };
    for (const Case& c : cases) {
        Script s;
        if (c.n == 0x0F)
            s.add(0, kStopAll);
        s.add(0, rec1(c.first));
        for (size_t i = 0; i < c.steps.size(); i++)
            s.add(i + 1, c.steps[i]);
        s.add(c.steps.size() + 1, c.release ? release_end() : kEnd);
        expect(c.n, s, c.steps.size() + 4);
    }
}

TEST_F(Channel1, TheEndReleasesTheChannelAndClearsTheEffectState)
{
    SoundRun run(cart);
    run.poke(sA41F, 0x05);
    // Effect 4 leaves its repeat count behind when effect 8 replaces it.
    run.poke(sA460, 0x04);
    run.frame();
    EXPECT_EQ(run.peek(sA52D), 5);
    run.poke(sA460, 0x08);
    run.frame();
    EXPECT_EQ(run.peek(sA41F), 0x85) << "held";
    EXPECT_EQ(run.peek(sA461), 0x08);
    EXPECT_EQ(run.peek(sA536), 1) << "locked";
    EXPECT_EQ(run.peek(sA520), 0) << "not replaceable";
    for (int f = 0; f < 4; f++)
        run.frame();
    EXPECT_EQ(run.peek(sA41F), 0x05);
    for (u16 r : {sA461, sA500, sA504, sA52D, sA520, sA536})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
}

TEST_F(Channel1, LongRecordsLastTheirFramesAndZeroLasts256)
{
    RigCart c2 = cart;
    EffectData d(&c2);
    d.record(0x4152, 5, 3);
    d.record(0x4158, 5, 0);
    Script s;
    s.add(0, rec1(0x4152));
    s.add(3, rec1(0x4158));
    s.add(3 + 256, kEnd);
    expect_script(c2, {}, sA460, 0x02, s, 3 + 256 + 2, "effect 2 with 3 and 256 frames");
}

TEST_F(Channel1, Effect4PlaysItsRecordFiveTimes)
{
    Script s;
    for (int f = 0; f < 5; f++)
        s.add(f, rec1(0x41A3));
    s.add(5, kEnd);
    expect(0x04, s, 8);
}

TEST_F(Channel1, Effect5StartsWithTheReleaseRecordAndPlaysItsTableTwice)
{
    Script s;
    s.add(0, rec1(0x46C6));
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 4; i++)
            s.add(1 + 4 * pass + i, rec1(t41d3[i]));
    s.add(9, kEnd);
    expect(0x05, s, 12);
}

// Slides: the step's delta (here: step s adds s) on the first record's frequency, the passes
// from the restart step, a reload of the countdown between steps where the effect has one.
struct SlideCase {
    u8 n;
    u16 first;
    int reload;  // 0: every frame
    int end, repeats, restart;
};

Script slide_script(const SlideCase& c)
{
    Script s;
    s.add(0, rec1(c.first));
    u16 f = base_of(c.first);
    int frame = 0, step = 0, left = c.repeats;
    const int every = c.reload ? c.reload : 1;
    for (;;) {
        frame += frame == 0 ? 1 : every; // the first record lasts one frame
        step++;
        if (step == c.end) {
            if (--left == 0) {
                s.add((size_t)frame, kEnd);
                return s;
            }
            step = c.restart;
        }
        f = (u16)(f + step);
        s.add((size_t)frame, slide1(f));
    }
}

TEST_F(Channel1, Slides)
{
    const SlideCase cases[] = {
        {0x09, 0x42AA, 5, 7, 3, 1}, {0x0D, 0x4388, 0, 0x0B, 0x0C, 1}, {0x13, 0x44D2, 0, 9, 0x0A, 1},
        {0x15, 0x4595, 4, 5, 4, 1}, {0x17, 0x4626, 4, 5, 4, 1},       {0x18, 0x467A, 0, 0x15, 8, 9},
    };
    for (const SlideCase& c : cases) {
        const Script s = slide_script(c);
        expect(c.n, s, s.frames.size() + 2);
    }
}

TEST_F(Channel1, Effect18SlidesThroughItsSecondHalfSevenTimesMore)
{
    // The first pass steps 1-20, then seven passes of steps 9-20: 20 + 7 x 12 slides, and the
    // frequency keeps adding up.
    const Script s = slide_script({0x18, 0x467A, 0, 0x15, 8, 9});
    int slides = 0;
    for (const Writes& w : s.frames)
        slides += w.size() == 2 && w[0].reg == 0xFF13;
    EXPECT_EQ(slides, 20 + 7 * 12);
    // The request frame, the slides, and the end at the eighth return to step 21.
    EXPECT_EQ(s.frames.size(), 1u + 20 + 7 * 12 + 1);
    EXPECT_EQ(s.frames.back(), kEnd);
}

TEST_F(Channel1, Effect0CStopsTheMusicAndPlaysChannel2AndChannel1ByTurns)
{
    Script s;
    s.add(0, kStopAll);
    s.add(0, rec1(0x4343));
    for (int f = 1; f <= 12; f++)
        s.add((size_t)f, f % 2 ? rec2(t433f[0]) : rec1(0x4343));
    s.add(13, kEnd);
    expect(0x0C, s, 16, {{sA469, 7}, {sA471, 3}, {sA53F, 1}});
}

TEST_F(Channel1, Effect0CTakesTheStepsLengthsFromTheDurationTable)
{
    RigCart c2 = cart;
    EffectData d(&c2);
    d.bytes(0x4333, {2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    Script s;
    s.add(0, kStopAll);
    s.add(0, rec1(0x4343));
    s.add(1, rec2(t433f[0])); // step 1 lasts 2
    s.add(3, rec1(0x4343));   // step 2 lasts 1
    s.add(4, rec2(t433f[0])); // step 3 lasts 3
    s.add(7, rec1(0x4343));
    expect_script(c2, {}, sA460, 0x0C, s, 8, "effect 0x0C with lengths");
}

TEST_F(Channel1, Effect0EPlaysItsFirstEntryFourTimes)
{
    Script s;
    s.add(0, rec1(0x43CA));
    for (int f = 1; f <= 4; f++)
        s.add((size_t)f, rec1(t43c0[0]));
    for (int i = 1; i < 5; i++)
        s.add((size_t)(4 + i), rec1(t43c0[i]));
    s.add(9, kEnd);
    expect(0x0E, s, 12);
}

TEST_F(Channel1, Effect10PicksItsVariantByTheCounter)
{
    for (u8 v : {1, 3, 4}) {
        Script s;
        s.add(0, rec1(t4431[v - 1]));
        s.add(1, freq1(t4439[v - 1]));
        s.add(2, kEnd);
        expect(0x10, s, 4, {{sA279, v}});
    }
    for (u8 v : {0, 5, 6}) {
        SoundRun run(cart);
        run.poke(sA279, v);
        run.poke(sA460, 0x10);
        EXPECT_TRUE(writes_to(run.frame(), 0xFF10).empty()) << (int)v;
        EXPECT_EQ(run.peek(sA461), 0);
    }
}

TEST_F(Channel1, Effect10ReadsTheCounterAgainInTheContinueRoutine)
{
    RigCart c2 = cart;
    EffectData d(&c2);
    d.record(t4431[0], 5, 1);
    SoundRun run(c2);
    run.poke(sA279, 1);
    run.poke(sA460, 0x10);
    run.frame();
    run.poke(sA279, 2);
    EXPECT_EQ(writes_to(run.frame(), 0xFF13), std::vector<u8>{lo(t4439[1])});
}

TEST_F(Channel1, Effect11StopsAllThenStartsAsEffect13)
{
    Script s = slide_script({0x13, 0x44D2, 0, 9, 0x0A, 1});
    Writes first = kStopAll;
    first.insert(first.end(), s.frames[0].begin(), s.frames[0].end());
    s.frames[0] = first;
    expect(0x11, s, s.frames.size() + 1);
}

TEST_F(Channel1, Effect14LowersTheVolumeInThreeStages)
{
    Script s;
    s.add(0, rec1(0x4542));
    for (int st = 1; st <= 0x17; st++) {
        const u8 nr12 = st < 8 ? 0xA0 : st < 0x10 ? 0x40 : 0x20;
        s.add((size_t)st, {{0xFF12, nr12}, {0xFF10, 0x2F}, {0xFF11, 0xBB}});
        s.add((size_t)st, freq1(t4514[st - 1]));
    }
    s.add(0x18, kEnd);
    expect(0x14, s, 0x1A);
}

TEST_F(Channel1, Effect16PulsesTheVolumeThenEndsWithTheRelease)
{
    Script s;
    s.add(0, rec1(0x45DC));
    for (int st = 1; st <= 7; st++) {
        s.add((size_t)st, {{0xFF12, (u8)(st % 2 ? 0x30 : 0xB0)}});
        s.add((size_t)st, freq1(t45cc[st - 1]));
    }
    s.add(8, rec1(t45cc[7]));
    s.add(9, release_end());
    expect(0x16, s, 11);
}

TEST_F(Channel1, Effect0AAndEffect3AgainstItself)
{
    // 0x0A plays nothing, and the effect that plays is not advanced in that frame. Effect 6 is
    // plain, so no lock refuses the request: its start routine runs and only returns.
    SoundRun run(cart);
    run.poke(sA460, 0x06);
    run.frame();
    run.poke(sA460, 0x0A);
    EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}}));
    EXPECT_EQ(run.peek(sA461), 0x06);
    EXPECT_EQ(run.peek(sA504), 0) << "not advanced";
    EXPECT_EQ(run.peek(sA41F) & 0x80, 0x80) << "channel 1 still held";
    EXPECT_EQ(writes_to(run.frame(), 0xFF10), std::vector<u8>{lo(0x4211)});
    // Its continue routine, should 0x0A ever be current, only returns.
    SoundRun run0a(cart);
    run0a.poke(sA461, 0x0A);
    EXPECT_EQ(run0a.frame(), (Writes{{0xFF24, 0x77}}));
    EXPECT_EQ(run0a.peek(sA461), 0x0A);
    // Effect 3 requested while it plays is not restarted.
    SoundRun run3(cart);
    run3.poke(sA460, 0x03);
    run3.frame();
    run3.poke(sA460, 0x03);
    EXPECT_TRUE(writes_to(run3.frame(), 0xFF10).empty());
    EXPECT_EQ(run3.peek(sA461), 0x03);
    EXPECT_EQ(writes_to(run3.frame(), 0xFF10), std::vector<u8>{lo(0x4182)});
}

// Which requests replace the effect that plays.
TEST_F(Channel1, LockClasses)
{
    struct Case {
        const char* name;
        u8 running;    // started first
        u8 flag;       // sA520 after its start: 1 for a replaceable effect
        u8 request;    // in the next frame
        u8 replace;    // sA520 forced to this after the start (0xFF: leave it)
        bool replaced;
    };
    const Case cases[] = {
        {"plain gives way", 0x02, 0, 0x05, 0xFF, true},
        {"locked refuses an ordinary request", 0x08, 0, 0x02, 0xFF, false},
        {"locked gives way to a priority request", 0x08, 0, 0x13, 0xFF, true},
        {"locked gives way to 0x09", 0x08, 0, 0x09, 0xFF, true},
        {"locked gives way to 0x17", 0x08, 0, 0x17, 0xFF, true},
        {"locked gives way to 0x10 (sA279 1: it plays)", 0x08, 0, 0x10, 0xFF, true},
        {"replaceable gives way to anything", 0x0F, 1, 0x02, 0xFF, true},
        {"locked, the music's vibrato counter running", 0x08, 0, 0x05, 0x03, true},
        {"a repeated plain effect starts again", 0x06, 0, 0x06, 0xFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRun run(cart);
        run.poke(sA279, 1);
        run.poke(sA460, c.running);
        run.frame();
        EXPECT_EQ(run.peek(sA520), c.flag);
        if (c.replace != 0xFF)
            run.poke(sA520, c.replace);
        run.poke(sA460, c.request);
        const Writes w = run.frame();
        EXPECT_EQ(run.peek(sA461), c.replaced ? c.request : c.running);
        if (c.replaced) {
            EXPECT_FALSE(writes_to(w, 0xFF10).empty());
        } else {
            EXPECT_TRUE(w.empty() || writes_to(w, 0xFF10).empty()) << "neither a start nor a step";
            EXPECT_EQ(run.peek(sA504), 0) << "the refused frame does not advance the effect";
        }
        EXPECT_EQ(run.peek(sA460), 0) << "the request is gone the next frame";
    }
}

TEST_F(Channel1, PauseEndsTheEffectButKeepsItsLockUntilTheResume)
{
    SoundRun run(cart);
    run.poke(sA460, 0x08);
    run.frame();
    run.poke(sA45E, 1);
    run.frame();
    EXPECT_EQ(run.peek(sA461), 0);
    EXPECT_EQ(run.peek(sA536), 1);
    EXPECT_EQ(run.peek(sA41F) & 0x80, 0);
    run.poke(sA45E, 2);
    run.poke(sA460, 0x02);
    run.frame();
    EXPECT_EQ(run.peek(sA461), 0x02) << "the resume has cleared the lock";
}

} // namespace
