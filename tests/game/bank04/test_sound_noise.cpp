// Effect engine 3: the eleven noise-channel effects frame by frame (records of one frame each),
// the drum, and the held flag of channel 4.
#include "effect_script.h"

namespace {

// Takes the left operand by value, so neither argument changes. The right operand's writes follow
// the left's, and since register writes are compared in order, operands may not be swapped.
Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The four values go to NR41 to NR44 in rising order. They follow from the record's address alone,
// without reading the cartridge.
Writes rec(u16 r)
{
    const std::vector<u8> b = EffectData::regs_of(r, 4);
    return {{0xFF20, b[0]}, {0xFF21, b[1]}, {0xFF22, b[2]}, {0xFF23, b[3]}};
}
// Here the table's word is data and not an address: its low byte is the NR43 value, the high byte
// is unused. 0x1234 gives 0x34 in NR43; the fixed 0x86 has bit 7 set, which restarts the channel.
Writes short_rec(u16 r) { return {{0xFF22, lo(r)}, {0xFF23, 0x86}}; }
const Writes kEnd = {};
Writes end_with_record() { return rec(0x519A); }

class Noise : public RigTest {
protected:
    // Each vector holds the words of the table at the address in its name; entry 0 belongs to step
    // 1.
    std::vector<u16> t4ece, t4f1e, t4f9d, t4fe0, t505b, t50ae, t50fc, t5137;
    void SetUp() override
    {
        RigTest::SetUp();
        place_effect_tables(&cart);
        EffectData d(&cart);
        // These records are reached by a fixed address, not through a table. The length 4 must
        // match the one rec() asks for.
        for (u16 r : {0x4EDC, 0x4F34, 0x4F60, 0x4F65, 0x4F7D, 0x4FAB, 0x4FEA, 0x5026, 0x502B, 0x506D, 0x50C4, 0x5108,
                      0x5145, 0x519A})
            d.record(r, 4);
        t4ece = d.table(0x4ECE, 7, 4);
        t4f1e = d.table(0x4F1E, 11, 2);
        t4f9d = d.table(0x4F9D, 7, 2);
        t4fe0 = d.table(0x4FE0, 5, 4);
        t505b = d.table(0x505B, 9, 4);
        // Entries 4 and 8 lead to whole records, the others are short; the list of effect 9's
        // steps below repeats this split.
        t50ae = d.table_of(0x50AE, {2, 2, 2, 4, 2, 2, 2, 4, 2, 2, 2});
        t50fc = d.table(0x50FC, 6, 2);
        t5137 = d.table(0x5137, 7, 4);
    }
    // Runs two frames more than the script has, so the frames after the last step are covered too.
    void expect(u8 n, const Script& s)
    {
        char name[32];
        snprintf(name, sizeof name, "noise effect %d", n);
        expect_script(cart, {}, sA478, n, s, s.frames.size() + 2, name);
    }
};

TEST_F(Noise, RecordsToTheEndStep)
{
    struct Case {
        u8 n;
        u16 first;
        std::vector<Writes> steps;
        bool end_record;
    };
    auto recs = [](const std::vector<u16>& t) {
        std::vector<Writes> w;
        for (u16 r : t)
            w.push_back(rec(r));
        return w;
    };
    auto shorts = [](const std::vector<u16>& t) {
        std::vector<Writes> w;
        for (u16 r : t)
            w.push_back(short_rec(r));
        return w;
    };
    std::vector<Writes> nine;
    for (int s = 1; s <= 11; s++)
        nine.push_back(s == 4 || s == 8 ? rec(t50ae[s - 1]) : short_rec(t50ae[s - 1]));
    const std::vector<Case> cases = {
        {1, 0x4EDC, recs(t4ece), false},         {4, 0x4F7D, {}, false},   {5, 0x4FAB, shorts(t4f9d), false},
        {6, 0x4FEA, recs(t4fe0), false},         {7, 0x5026, {rec(0x502B)}, false},
        {9, 0x50C4, nine, false},                {10, 0x5108, shorts(t50fc), true},
        {11, 0x5145, recs(t5137), false},
    };
    // Step 0 is the request's own frame and the end follows the last table entry: effect 5 has
    // seven entries, so its end step is 8. Effect 4 has none and ends at step 1.
    for (const Case& c : cases) {
        Script s;
        s.add(0, rec(c.first));
        for (size_t i = 0; i < c.steps.size(); i++)
            s.add(i + 1, c.steps[i]);
        s.add(c.steps.size() + 1, c.end_record ? end_with_record() : kEnd);
        expect(c.n, s);
    }
}

TEST_F(Noise, Effect2AlternatesTheEnvelopeBeforeEachShortRecord)
{
    Script s;
    s.add(0, rec(0x4F34));
    // Odd steps write 0x20 to NR42, even steps 0x49. NR42 comes before NR41 here, unlike in a
    // whole record.
    for (int st = 1; st <= 11; st++)
        s.add((size_t)st, Writes{{0xFF21, (u8)(st % 2 ? 0x20 : 0x49)}, {0xFF20, 0x2F}} + short_rec(t4f1e[st - 1]));
    expect(2, s);
    SoundRun run(cart);
    run.poke(sA478, 2);
    run.frame();
    EXPECT_EQ(run.peek(sA530), 3);
}

TEST_F(Noise, Effect8TurnsToThePitchAloneAtAFixedEnvelope)
{
    Script s;
    s.add(0, rec(0x506D));
    for (int st = 1; st <= 9; st++) {
        const u16 r = t505b[st - 1];
        // Steps 1 to 4 write whole records. From step 5 NR41 is left out and NR43 is the entry's
        // low byte with every second bit flipped: 0x0F becomes 0x5A.
        if (st < 5)
            s.add((size_t)st, rec(r));
        else
            s.add((size_t)st, Writes{{0xFF21, 0x20}, {0xFF22, (u8)(lo(r) ^ 0x55)}, {0xFF23, 0x87}});
    }
    s.add(10, end_with_record());
    expect(8, s);
}

TEST_F(Noise, TheDrumPlaysTwoRecordsAndNeverHoldsTheChannel)
{
    // Both states of bit 7 are tried over the same low bits, 0x05, so setting, clearing or
    // overwriting the byte would show.
    for (u8 held : {0x00, 0x80}) {
        SoundRun run(cart);
        run.poke(sA44F, (u8)(held | 0x05));
        run.poke(sA503, 9);
        run.poke(sA508, 7);
        run.poke(sA478, 3);
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + rec(0x4F60)));
        EXPECT_EQ(run.peek(sA479), 3);
        EXPECT_EQ(run.peek(sA508), 7) << "the step counter is left";
        EXPECT_EQ(run.peek(sA44F), held | 0x05) << "the held flag is left as it was";
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + rec(0x4F65)));
        EXPECT_EQ(run.peek(sA479), 0);
        EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}}));
        EXPECT_EQ(run.peek(sA44F), held | 0x05);
    }
}

TEST_F(Noise, Effects4And7StayOnTheirFirstRecordWhileRequested)
{
    for (u8 n : {4, 7}) {
        SoundRun run(cart);
        run.poke(sA478, n);
        run.frame();
        for (int f = 0; f < 3; f++) {
            // The request is made anew before each frame, and that alone keeps the effect from
            // stepping on.
            run.poke(sA478, n);
            EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}}));
            EXPECT_EQ(run.peek(sA479), n);
        }
        // No request precedes this frame, so effect 7 moves on to its second record.
        if (n == 7) {
            EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}} + rec(0x502B)));
        }
    }
}

TEST_F(Noise, StartTailHoldsTheChannelEndTailGivesItBack)
{
    SoundRun run(cart);
    run.poke(sA44F, 0x02);
    run.poke(sA503, 9);
    run.poke(sA508, 7);
    run.poke(sA478, 10);
    run.frame();
    // The start sets bit 7 and keeps the low bits, 0x02 becoming 0x82. Unlike the drum, it also
    // clears the step counter.
    EXPECT_EQ(run.peek(sA44F), 0x82);
    EXPECT_EQ(run.peek(sA508), 0);
    EXPECT_EQ(run.peek(sA530), 5);
    // A lock keeps requests away, not the effect that plays; the effect's end clears it.
    run.poke(sA539, 1);
    // Effect 10 has six table steps, so the seventh frame is its end step.
    for (int f = 0; f < 7; f++)
        run.frame();
    EXPECT_EQ(run.peek(sA44F), 0x02);
    for (u16 r : {sA479, sA503, sA508, sA530, sA539})
        EXPECT_EQ(run.peek(r), 0) << std::hex << r;
    // A lock, which no routine sets, keeps every request away.
    run.poke(sA539, 1);
    run.poke(sA478, 1);
    EXPECT_EQ(run.frame(), (Writes{{0xFF24, 0x77}}));
    EXPECT_EQ(run.peek(sA479), 0);
}

} // namespace
