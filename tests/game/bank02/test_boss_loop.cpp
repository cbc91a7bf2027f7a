// The boss-fight mode: the set-up by level and phase with the fight records and the parts' start
// records, the per-frame loop over the parts (handler, drawing, events, box, save), the handler
// dispatch, and the hit processing with the boss's hit points.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

constexpr u16 kSetUp = 0x4D9C, kFrame = 0x4DA9, kHits = 0x5285, kDispatch = 0x52DF, kLookup = 0x504E;
constexpr u16 kClearVars = 0x3A28, kClearTable = 0x3A00;
// The boss bank's drawing: 0x3A1C with bank 0x19 mapped, which calls the drawer 19:6000.
constexpr u16 kBossDraw = 0x3A1C;
constexpr u8 kBossBank = 0x19;
constexpr u16 kHandlerTable = 0x52E8;
constexpr u16 kTestHandler = 0x7F80; // free space of bank 02 for the tests' own part handler
// Where the tests' handler notes the kinds it ran: a count and the list after it, in work RAM
// that no routine of this bank touches.
constexpr u16 kRanCount = wC000, kRanKinds = wC000 + 1;

// The fight records of the nine bosses (the counts of 7 and 8 are the cartridge's; 0 here).
const u8 kRecords[9][3] = {{1, 6, 0x01}, {3, 6, 0x12}, {2, 6, 0x2A}, {2, 6, 0x30}, {2, 6, 0x36},
                           {1, 6, 0x48}, {1, 6, 0x52}, {0, 6, 0x52}, {0, 6, 0x63}};

// Start record byte i of part p of boss b.
u8 start_byte(int b, int p, int i) { return (u8)(0x10 * b + 0x40 * p + i + 1); }

void place_fight_tables(RigCart* cart)
{
    std::vector<u8> records, ptrs, slot0_ptrs, part_ptrs;
    for (int b = 0; b < 9; b++) {
        u16 rec = (u16)(0x4E51 + 3 * b);
        ptrs.push_back((u8)rec), ptrs.push_back((u8)(rec >> 8));
        records.insert(records.end(), kRecords[b], kRecords[b] + 3);
    }
    rig_table(cart, 2, 0x4E3F, ptrs);
    rig_table(cart, 2, 0x4E51, records);
    // Slot 0's records from 0x4EC0, then the other parts' records of each boss one after
    // another (up to 0x5047, where the code goes on).
    u16 rp = 0x4EC0 + 18 * 9;
    for (int b = 0; b < 9; b++) {
        u16 r0 = (u16)(0x4EC0 + 18 * b);
        slot0_ptrs.push_back((u8)r0), slot0_ptrs.push_back((u8)(r0 >> 8));
        part_ptrs.push_back((u8)rp), part_ptrs.push_back((u8)(rp >> 8));
        std::vector<u8> s0, sp;
        for (int i = 0; i < 18; i++)
            s0.push_back(start_byte(b, 0, i));
        rig_table(cart, 2, r0, s0);
        for (int p = 1; p <= kRecords[b][0]; p++)
            for (int i = 0; i < 18; i++)
                sp.push_back(start_byte(b, p, i));
        if (!sp.empty())
            rig_table(cart, 2, rp, sp);
        rp = (u16)(rp + sp.size());
    }
    rig_table(cart, 2, 0x4E9A, slot0_ptrs);
    rig_table(cart, 2, 0x4EAC, part_ptrs);
}

class BossLoop : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_fight_tables(&cart);
        place_box_tables(&cart);
        rig_watch(kClearVars); // the clearing far calls and the drawing call are translated
        rig_watch(kClearTable);
        rig_watch(0x3A1C);
        // The tests' handler: appends the part's kind to the list kRanKinds (count kRanCount) and
        // leaves a mark in its timer.
        // LD A,[0xC000]; INC A; LD [0xC000],A; LD E,A; LD D,0xC0; LDH A,[hFFD5]; LD [DE],A;
        // LD A,0x77; LDH [hFFEC],A; RET
        rig_stub(&cart, 2, kTestHandler, {0xFA, 0x00, 0xC0, 0x3C, 0xEA, 0x00, 0xC0, 0x5F, 0x16, 0xC0, 0xF0, 0xD5,
                                          0x12, 0x3E, 0x77, 0xE0, 0xEC, 0xC9});
        std::vector<u8> table;
        for (int k = 0; k < 0x1D; k++)
            table.push_back((u8)kTestHandler), table.push_back((u8)(kTestHandler >> 8));
        rig_table(&cart, 2, kHandlerTable, table);
        // The boss bank's metasprites: frame n (the part's shape) is one sprite, tile 0x30 + n,
        // 0x10 below and 8 to the right of the part's sprite point.
        std::vector<u8> frames;
        for (u8 n = 0; n < 4; n++) {
            const u16 list = (u16)(0x6100 + 8 * n);
            frames.push_back((u8)list), frames.push_back((u8)(list >> 8));
            rig_table(&cart, kBossBank, list, {0x10, 0x08, (u8)(0x30 + n), 0x00, 0x80});
        }
        rig_table(&cart, kBossBank, 0x6092, frames);
    }
    static std::vector<u8> ran(const GBContext* m) { return get_bytes(m, kRanKinds, rig_peek(m, kRanCount)); }
    // The sprites drawn in the pass (from the buffer position that parts() sets) and the boss
    // bank's drawing called once per part, with that bank mapped.
    static void expect_drawn(const GBContext* m, const std::vector<u8>& shapes)
    {
        std::vector<u8> want;
        for (u8 n : shapes)
            want.insert(want.end(), {0x10, 0x08, (u8)(0x30 + n), 0x00});
        want.insert(want.end(), 4, 0x00); // the entry after them stays free
        EXPECT_EQ(get_bytes(m, kSprites, want.size()), want);
        EXPECT_EQ(rig_peek(m, hFF8D), (u8)(kSprites + 4 * shapes.size()));
        std::vector<RigCall> draws;
        for (const RigCall& c : rig_calls(m))
            if (c.addr == kBossDraw)
                draws.push_back(c);
        EXPECT_EQ(draws, std::vector<RigCall>(shapes.size(), RigCall{kBossDraw, kBossBank}));
    }
    static constexpr u16 kSprites = sA100 + 0x40; // the sprite buffer's entry 16
};

TEST_F(BossLoop, SetUpChoosesTheFightAndWritesItsParts)
{
    struct Case {
        u8 level, phase, boss;
    } cases[] = {{0x05, 0, 0}, {0x09, 0, 1}, {0x0D, 0, 2}, {0x10, 0, 3}, {0x13, 0, 4}, {0x17, 0, 5},
                 {0x03, 0, 6}, {0x1C, 1, 7}, {0x1C, 2, 8}, {0x09, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << (int)c.level << " phase " << (int)c.phase);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            rig_poke(g, sA269, c.level);
            rig_poke(g, sA2DC, c.phase);
            for (int n = 0; n < 16; n++)
                put_bytes(g, slot_base(n), std::vector<u8>(32, 0xEE));
            for (u16 a = sAF00; a < sAF00 + 0x100; a++)
                rig_poke(g, a, 0xEE);
        }), kSetUp);
        EXPECT_EQ(rig_peek(m, sAFC0), c.boss);
        EXPECT_EQ(rig_peek(m, sAFC1), kRecords[c.boss][0]);
        EXPECT_EQ(rig_peek(m, sAFC5), kRecords[c.boss][1]);
        EXPECT_EQ(rig_peek(m, sAFCA), kRecords[c.boss][2]);
        EXPECT_EQ(rig_peek(m, sAFCD), 0x50);
        // Everything else of sAF00-sAFFF cleared.
        for (u16 a = sAF00; a < sAF00 + 0x100; a++) {
            if (a != sAFC0 && a != sAFC1 && a != sAFC5 && a != sAFCA && a != sAFCD) {
                EXPECT_EQ(rig_peek(m, a), 0) << std::hex << a;
            }
        }
        // Slot 0 and the sAFC1 slots after it: bytes 5-22 from the start records, the rest 0.
        for (int n = 0; n < 16; n++) {
            std::vector<u8> want(32, 0);
            if (n <= kRecords[c.boss][0]) {
                for (int i = 0; i < 18; i++)
                    want[5 + i] = start_byte(c.boss, n, i);
            }
            EXPECT_EQ(get_bytes(m, slot_base(n), 32), want) << "slot " << n;
        }
        EXPECT_EQ(calls_among(m, {kClearVars, kClearTable}), (std::vector<u16>{kClearVars, kClearTable}));
        gb_context_destroy(m);
    }
}

// The copy serves any count up to the table's 15 slots after the boss: from 8 parts on the
// records run into the table's second page (slot 8 at 0xAE00, the slot address carrying into its
// high byte); the slots after the count keep what they hold.
TEST_F(BossLoop, StartRecordsReachEverySlotTheCountNames)
{
    constexpr u16 kStartRecords = 0x4E6C;
    auto rom = [&](u16 addr) { return cart.rom[2 * 0x4000 + (addr - 0x4000)]; };
    const u16 records = (u16)(rom(0x4EAC) | rom(0x4EAD) << 8); // boss 0's, the others' after them
    for (u8 count : {u8{8}, u8{15}}) {
        SCOPED_TRACE(testing::Message() << (int)count << " parts");
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            rig_poke(g, sAFC0, 0);
            rig_poke(g, sAFC1, count);
            for (int n = 0; n < 16; n++)
                put_bytes(g, slot_base(n), std::vector<u8>(32, 0xEE));
        }), kStartRecords);
        for (int n = 1; n < 16; n++) {
            std::vector<u8> want(32, 0xEE);
            for (int i = 0; i < 18 && n <= count; i++)
                want[5 + i] = rom((u16)(records + 18 * (n - 1) + i));
            EXPECT_EQ(get_bytes(m, slot_base(n), 32), want) << "slot " << n;
        }
        gb_context_destroy(m);
    }
}

// Parts: slot n holds kind `kinds[n]`, shape n, events 0x03.
void parts(GBContext* m, const std::vector<u8>& kinds, u8 count)
{
    rig_select_bank(m, 2);
    rig_poke(m, sAFC1, count);
    rig_poke(m, hFFF0, 0x41);
    rig_poke(m, hFF8D, 0x40); // the sprite buffer's next entry: 0xA140
    for (size_t n = 0; n < kinds.size(); n++) {
        u16 s = slot_base((int)n);
        rig_poke(m, (u16)(s + kKind), kinds[n]);
        rig_poke(m, (u16)(s + kShape), (u8)n);
        rig_poke(m, (u16)(s + kEvents), 0x03);
    }
}

TEST_F(BossLoop, FrameRunsDrawsAndSavesEveryPart)
{
    GBContext* m = rig_call_modes(cart, [](GBContext* g) { parts(g, {0x0A, 0x00, 0x0C, 0x0D}, 2); }, kFrame);
    // Slots 0 and 2 ran (slot 1 is empty, slot 3 beyond the count), in order, and were drawn.
    EXPECT_EQ(ran(m), (std::vector<u8>{0x0A, 0x0C}));
    expect_drawn(m, {0, 2});
    EXPECT_EQ(rig_peek(m, hFFF0), 0x42);
    for (int n : {0, 2}) {
        u16 s = slot_base(n);
        EXPECT_EQ(rig_peek(m, (u16)(s + kEvents)), 0) << n;
        EXPECT_EQ(rig_peek(m, (u16)(s + kTimer)), 0x77) << n; // the record went back
        EXPECT_EQ(get_bytes(m, (u16)(s + kBox), 4), box_of((u8)n, 0x80)) << n;
    }
    for (int n : {1, 3}) {
        u16 s = slot_base(n);
        EXPECT_EQ(rig_peek(m, (u16)(s + kEvents)), 3) << n; // not saved
        EXPECT_EQ(rig_peek(m, (u16)(s + kTimer)), 0) << n;
    }
    // The last slot of the pass is the one sAF28/sAF29 name.
    EXPECT_EQ(get_be(m, sAF28), slot_base(2));
    gb_context_destroy(m);
}

TEST_F(BossLoop, StoppedHandlersStillDrawAndSave)
{
    GBContext* m = rig_call_modes(cart, [](GBContext* g) {
        parts(g, {0x0A, 0x0B}, 1);
        rig_poke(g, sA224, 0xFF);
    }, kFrame);
    EXPECT_EQ(ran(m), std::vector<u8>{});
    expect_drawn(m, {0, 1});
    EXPECT_EQ(rig_peek(m, (u16)(slot_base(1) + kEvents)), 0);
    EXPECT_EQ(get_bytes(m, (u16)(slot_base(1) + kBox), 4), box_of(1, 0x80));
    gb_context_destroy(m);
}

TEST_F(BossLoop, ThePassCountIsTakenAtTheStart)
{
    // Kind 0x1C's handler creates a part (sAFC1 + 1): the slot after the pass is not run yet.
    // LD HL,sAFC1; INC [HL]; then the tests' handler.
    rig_stub(&cart, 2, 0x7F60, {0x21, 0xC1, 0xAF, 0x34, 0xC3, (u8)kTestHandler, (u8)(kTestHandler >> 8)});
    rig_table(&cart, 2, (u16)(kHandlerTable + 2 * 0x1C), {0x60, 0x7F});
    GBContext* m = rig_call_modes(cart, [](GBContext* g) { parts(g, {0x1C, 0x0B, 0x0C}, 1); }, kFrame);
    EXPECT_EQ(ran(m), (std::vector<u8>{0x1C, 0x0B}));
    EXPECT_EQ(rig_peek(m, sAFC1), 2);
    gb_context_destroy(m);
}

TEST_F(BossLoop, APartThatRemovesItselfLeavesItsSlotEmpty)
{
    // Kind 0x1B removes itself (0x7157): sAFC1 - 1 and a cleared record, saved with shape 0's box.
    rig_stub(&cart, 2, 0x7F60, {0xCD, 0x57, 0x71, 0xC9});
    rig_table(&cart, 2, (u16)(kHandlerTable + 2 * 0x1B), {0x60, 0x7F});
    GBContext* m = rig_call_modes(cart, [](GBContext* g) { parts(g, {0x0A, 0x1B, 0x0C}, 2); }, kFrame);
    std::vector<u8> want(32, 0);
    for (int i = 0; i < 4; i++)
        want[kBox + i] = box_of(0, 0x80)[i];
    EXPECT_EQ(get_bytes(m, slot_base(1), 32), want);
    EXPECT_EQ(rig_peek(m, sAFC1), 1);
    EXPECT_EQ(ran(m), (std::vector<u8>{0x0A, 0x0C})); // this pass still ends at slot 2
    gb_context_destroy(m);
}

TEST_F(BossLoop, HandlerDispatchStopsWhileTheHandlersAreStopped)
{
    rig_run_cases(cart, {
        {"stopped", kDispatch, {kBank02, {sA224, 0xFF}, {hFFD5, 3}, {kRanCount, 0}}, {{kRanCount, 0}}},
        {"running", kDispatch, {kBank02, {sA224, 0xFE}, {hFFD5, 3}, {kRanCount, 0}}, {{kRanCount, 1}, {kRanKinds, 3}}},
        {"lookup by the boss index", kLookup, {kBank02, {sAFC0, 5}, {RIG_HL, 0x4E3F}},
         {{RIG_HL, 0x4E51 + 15}}},
    });
}

TEST_F(BossLoop, HitsCostTheBossItsHitPointsOnSlotZeroOnly)
{
    // Every path returns to the handler that called it: no handler runs from here.
    auto hit = [](u8 events, u8 slot_low, u8 hp, u8 boss) {
        return std::vector<RigVal>{kBank02, {hFFE7, events}, {sAF29, slot_low}, {sAFC5, hp}, {sAFC0, boss},
                                   {sAF3E, 0}, {sAFC3, 0}, {sA460, 0}, {sA470, 0}, {sA2E3, 0}, {hFFD5, 3},
                                   {kRanCount, 0}};
    };
    const std::vector<RigVal> not_beaten = {{sAF26, 0}, {RIG_WORD | sA266, 0}, {sA2E3, 0}};
    auto expect = [&](std::vector<RigVal> v, bool beaten) {
        if (!beaten)
            v.insert(v.end(), not_beaten.begin(), not_beaten.end());
        v.push_back({kRanCount, 0});
        return v;
    };
    rig_run_cases(cart, {
        {"no hit", kHits, hit(0x10, 0, 6, 0), expect({{sAF3E, 0}, {sAFC3, 0}, {sAFC5, 6}}, false)},
        {"stomp and projectile on slot 0: the stomp", kHits, hit(0x03, 0, 6, 0),
         expect({{sAF3E, 1}, {sAFC3, 1}, {sAFC5, 4}, {sA460, 0x13}, {sA470, 0}}, false)},
        {"projectile on slot 0", kHits, hit(0x02, 0, 6, 0),
         expect({{sAF3E, 1}, {sAFC3, 0}, {sAFC5, 5}, {sA460, 0}, {sA470, 9}}, false)},
        {"stomp on slot 1: no damage, no sound", kHits, hit(0x01, 0x20, 6, 0),
         expect({{sAF3E, 1}, {sAFC3, 1}, {sAFC5, 6}, {sA460, 0}}, false)},
        {"projectile on slot 1", kHits, hit(0x02, 0x20, 6, 0),
         expect({{sAF3E, 1}, {sAFC3, 0}, {sAFC5, 6}, {sA470, 0}}, false)},
        {"stomp on slot 8 (low byte 0): damage", kHits, hit(0x01, 0x00, 6, 0), expect({{sAFC5, 4}}, false)},
        {"stomp with 2 left: beaten, countdown", kHits, hit(0x01, 0, 2, 3),
         expect({{sAFC5, 0}, {sAF26, 1}, {RIG_WORD | sA266, 0x0280}, {sA2E3, 1}}, true)},
        {"stomp with 1 left: below 0, beaten", kHits, hit(0x01, 0, 1, 5),
         expect({{sAFC5, 0xFF}, {sAF26, 1}, {RIG_WORD | sA266, 0x0280}, {sA2E3, 1}}, true)},
        {"projectile with 1 left: beaten", kHits, hit(0x02, 0, 1, 0), expect({{sAFC5, 0}, {sAF26, 1}}, true)},
        {"projectile with 0 left: 0xFF, not beaten", kHits, hit(0x02, 0, 0, 0), expect({{sAFC5, 0xFF}}, false)},
        {"the last boss beaten: no countdown", kHits, hit(0x01, 0, 2, 6),
         expect({{sAFC5, 0}, {sAF26, 1}, {RIG_WORD | sA266, 0}, {sA2E3, 0}}, true)},
    });
}

} // namespace
