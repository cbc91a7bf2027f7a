// The block-map probes: every probe's points, family constant, result bit and threshold; the
// floor probes' row window; the lookup coordinates left at the last point; 16-bit wraps.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

struct Probe {
    u16 entry;
    u8 constant, bit, threshold;
    std::vector<std::pair<int, int>> points; // (dx, dy), in the order probed
};

const Probe kProbes[] = {
    {0x4318, 0x88, 3, 0x48, {{-0x10, 0}}},
    {0x4338, 0x88, 3, 0x48, {{+0x10, 0}}},
    {0x4358, 0x88, 3, 0x48, {{0, 0}}},
    {0x4381, 0x88, 3, 0x48, {{0, +0x10}}},
    {0x4394, 0x44, 2, 0x38, {{0, -8}}},
    {0x43B0, 0x44, 2, 0x38, {{0, -0x12}}},
    {0x43D0, 0x44, 2, 0x38, {{0, -0x20}}},
    {0x43EC, 0x44, 2, 0x38, {{-0x10, -0x12}}},
    {0x4403, 0x44, 2, 0x38, {{+0x10, -0x12}}},
    {0x441A, 0x11, 0, 0x38, {{+7, -8}, {+7, -5}}},
    {0x443C, 0x11, 0, 0x38, {{+7, -0x0B}, {+7, -5}}},
    {0x4462, 0x11, 0, 0x38, {{+0x0B, -0x0B}, {+0x0B, -5}}},
    {0x4484, 0x11, 0, 0x38, {{+0x13, -0x0B}, {+0x13, -5}}},
    {0x44A6, 0x11, 0, 0x38, {{+0x0B, -0x13}, {+0x0B, -4}}},
    {0x44C8, 0x22, 1, 0x38, {{-7, -8}, {-7, -5}}},
    {0x44EA, 0x22, 1, 0x38, {{-7, -0x0B}, {-7, -5}}},
    {0x4510, 0x22, 1, 0x38, {{-0x0B, -0x0B}, {-0x0B, -5}}},
    {0x4532, 0x22, 1, 0x38, {{-0x13, -0x0B}, {-0x13, -5}}},
    {0x4554, 0x22, 1, 0x38, {{-0x0B, -0x13}, {-0x0B, -4}}},
};

constexpr u16 kX0 = 0x0234, kY0 = 0x0150; // Y mod 16 = 0: the floor probes look

// The object at (X, Y), of kind 7 and hit by a projectile in this frame: a probe answers in
// sAF2F and the lookup coordinates alone and leaves the object to its behaviour.
void object_at(GBContext* m, u16 x, u16 y)
{
    put_be(m, hFFD0, x);
    put_be(m, hFFD3, y);
    rig_poke(m, hFFD5, 0x07);
    rig_poke(m, hFFE7, 0x02);
}

TEST(ObjectProbes, EveryProbeLooksAtItsPointsInOrder)
{
    RigCart cart = rig_game_cart();
    for (const Probe& p : kProbes) {
        SCOPED_TRACE(testing::Message() << std::hex << "probe " << p.entry);
        const u8 set = p.constant, clear = (u8)(p.constant & ~(1 << p.bit));
        // No blocking block (the threshold itself does not block): every point looked at, the
        // lookup left at the last one.
        auto last = p.points.back();
        u16 ly = (u16)(kY0 + last.second), lx = (u16)(kX0 + last.first);
        rig_run_cases(cart, {{"nothing blocks", p.entry, {kBank02, {sAF2F, 0x0F}, {sA460, 0}},
                              {{sAF2F, clear}, {RIG_WORD | hFFB7, ly}, {RIG_WORD | hFFB9, lx}, {hFFD5, 0x07},
                               {hFFE7, 0x02}, {sA460, 0}},
                              0, [&](GBContext* m) {
                                  fill_block_map(m, p.threshold);
                                  object_at(m, kX0, kY0);
                              }}});
        // A blocking block under one point: the probe stops at the first point that lies in
        // that block (an upper and a lower point can share one).
        for (size_t i = 0; i < p.points.size(); i++) {
            auto pt = p.points[i];
            u16 block = block_addr((u16)(kY0 + pt.second), (u16)(kX0 + pt.first));
            size_t first = 0;
            while (block_addr((u16)(kY0 + p.points[first].second), (u16)(kX0 + p.points[first].first)) != block)
                first++;
            u16 y = (u16)(kY0 + p.points[first].second), x = (u16)(kX0 + p.points[first].first);
            rig_run_cases(cart, {{"a block at one point", p.entry, {kBank02},
                                  {{sAF2F, set}, {RIG_WORD | hFFB7, y}, {RIG_WORD | hFFB9, x}},
                                  0, [&](GBContext* m) {
                                      fill_block_map(m, 0x90);
                                      rig_poke(m, block, (u8)(p.threshold - 1));
                                      object_at(m, kX0, kY0);
                                  }}});
        }
        // The two points in different rows (the lower one on the row's first line): a block
        // under the second only is found there.
        if (p.points.size() == 2) {
            const u16 oy = (u16)(kY0 - p.points[1].second);
            u16 y = kY0, x = (u16)(kX0 + p.points[1].first);
            rig_run_cases(cart, {{"a block at the lower point only", p.entry, {kBank02},
                                  {{sAF2F, set}, {RIG_WORD | hFFB7, y}, {RIG_WORD | hFFB9, x}},
                                  0, [&](GBContext* m) {
                                      fill_block_map(m, 0x90);
                                      rig_poke(m, block_addr(y, x), (u8)(p.threshold - 1));
                                      object_at(m, kX0, oy);
                                  }}});
        }
    }
}

TEST(ObjectProbes, FloorProbesLookOnlyInTheTopFourPixelsOfARow)
{
    RigCart cart = rig_game_cart();
    struct Case {
        const char* name;
        u16 entry, y;
        bool looks;
    } cases[] = {
        // Rows with bit 4 of Y's low byte set show that only Y mod 16 counts.
        {"Y mod 16 = 3", 0x4358, 0x0123, true},     {"Y mod 16 = 4", 0x4358, 0x0124, false},
        {"left: Y mod 16 = 3", 0x4318, 0x0133, true}, {"left: Y mod 16 = 4", 0x4318, 0x0124, false},
        {"left: Y mod 16 = 8", 0x4318, 0x0128, false}, {"left: Y mod 16 = 0x0C", 0x4318, 0x012C, false}, {"right: Y mod 16 = 0", 0x4338, 0x0130, true},
        {"right: Y mod 16 = 4", 0x4338, 0x0124, false}, {"right: Y mod 16 = 8", 0x4338, 0x0128, false},
        {"right: Y mod 16 = 0x0F", 0x4338, 0x011F, false},
        {"below: Y + 0x10 mod 16 = 2", 0x4381, 0x0102, true}, {"below: Y + 0x10 mod 16 = 4", 0x4381, 0x0114, false},
        {"below: Y + 0x10 mod 16 = 8", 0x4381, 0x0118, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            fill_block_map(g, 0x10); // blocks everywhere
            object_at(g, 0x0040, c.y);
            rig_poke16(g, hFFB9, 0x7777);
        }), c.entry);
        EXPECT_EQ(rig_peek(m, sAF2F), c.looks ? 0x88 : 0x80);
        // Without a look the X coordinate is not even set.
        EXPECT_EQ(rig_peek16(m, hFFB9) == 0x7777, !c.looks);
        gb_context_destroy(m);
    }
}

TEST(ObjectProbes, BlockThresholdsPerFamily)
{
    // Block 0x47 is floor but nothing else; 0x37 blocks every family.
    RigCart cart = rig_game_cart();
    struct Case {
        u16 entry;
        u8 block, result;
    } cases[] = {
        {0x4358, 0x47, 0x88}, {0x4358, 0x48, 0x80}, {0x4394, 0x47, 0x40}, {0x4394, 0x37, 0x44},
        {0x441A, 0x47, 0x10}, {0x441A, 0x37, 0x11}, {0x44C8, 0x47, 0x20}, {0x44C8, 0x37, 0x22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.entry << " block " << (int)c.block);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            fill_block_map(g, c.block);
            object_at(g, kX0, kY0);
        }), c.entry);
        EXPECT_EQ(rig_peek(m, sAF2F), c.result);
        gb_context_destroy(m);
    }
}

TEST(ObjectProbes, PointsWrapIn16Bits)
{
    // X - 0x10 with X = 8 is 0xFFF8, column 0xFF; Y - 0x20 with Y = 0x0010 is 0xFFF0.
    RigCart cart = rig_game_cart();
    rig_run_cases(cart, {
        {"left of X 8", 0x4318, {kBank02},
         {{sAF2F, 0x88}, {RIG_WORD | hFFB9, 0xFFF8}, {RIG_WORD | hFFB7, 0x0150}}, 0,
         [](GBContext* m) {
             fill_block_map(m, 0x90);
             rig_poke(m, block_addr(0x0150, 0xFFF8), 0x20);
             object_at(m, 0x0008, 0x0150);
         }},
        // Row 0xFFF of the lookup is the page 0xAF: the byte at 0xAF10 stands for the block.
        {"above Y 0x10", 0x43D0, {kBank02}, {{sAF2F, 0x40}, {RIG_WORD | hFFB7, 0xFFF0}}, 0,
         [](GBContext* m) {
             object_at(m, 0x0100, 0x0010);
             rig_poke(m, block_addr(0xFFF0, 0x0100), 0x90);
         }},
        {"below Y 0x01F2: the carry reaches the high byte", 0x4381, {kBank02},
         {{sAF2F, 0x88}, {RIG_WORD | hFFB7, 0x0202}}, 0,
         [](GBContext* m) {
             fill_block_map(m, 0x20);
             object_at(m, 0x0100, 0x01F2);
         }},
        {"right of X 0xFFF9", 0x441A, {kBank02}, {{sAF2F, 0x10}, {RIG_WORD | hFFB9, 0x0000}}, 0,
         [](GBContext* m) {
             fill_block_map(m, 0x90);
             object_at(m, 0xFFF9, 0x0150);
         }},
    });
}

} // namespace
