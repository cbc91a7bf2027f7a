// The contact reactions: which event bit decides, stomps, projectile and invincible hits, touches
// with and without the B button, the push and its undo, the bump reactions of every class group,
// the consume, and the kind changes and restart on their own.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

constexpr u16 kReact = 0x45AA, kPrevSound = 0x45D7, kPrev = 0x45DC, kConsume = 0x45FC, kNextSound = 0x4633,
              kNext = 0x4638, kRestart = 0x463C;
constexpr u16 kCounted = 0x3A78; // the far call to 16:731D

// The object: X 0x0200, Y 0x0100, kind 5 from the list entry at 0xAB1E (origin 0xAB20), active,
// shape 0x25, mirrored, state 3, behaviour bytes set. Kind k's defaults give shape 0x20 + k.
std::vector<RigVal> object(u8 cls, u8 events)
{
    return {kBank02,
            {hFFD0, 0x02}, {hFFD1, 0x00}, {hFFD2, 0x00}, {hFFD3, 0x01}, {hFFD4, 0x00}, {hFFD5, 0x05},
            {hFFD6, 0xAB}, {hFFD7, 0x20}, {hFFD8, 0x02}, {hFFDB, 0x25}, {hFFDC, 0x80}, {hFFDD, 0x20},
            {hFFDE, 0x04}, {hFFDF, 0x03}, {hFFE0, 0x07}, {hFFE2, cls}, {hFFE7, events}, {hFFE8, 0x11},
            {hFFEB, 0x00}, {hFFEC, 0x22}, {hFFEF, 0x33}, {sA460, 0x00}, {sAF3E, 0x00}, {sAF09, 0x00}};
}
std::vector<RigVal> with(std::vector<RigVal> v, const std::vector<RigVal>& more)
{
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// What a restart with kind k leaves: the kind's shape, the attribute bits kept, bytes 14-30
// cleared, the slot done.
std::vector<RigVal> restarted(u8 kind, u8 attr = 0x20)
{
    return {{hFFD5, kind}, {hFFDB, (u8)(0x20 + kind)}, {hFFDC, 0x80}, {hFFDD, attr}, {hFFDE, 0}, {hFFDF, 0},
            {hFFE0, 0}, {hFFE8, 0}, {hFFEC, 0}, {hFFEF, 0x33}, {sAF38, 0}, {sAF3E, 1}};
}
// Expectations with some replaced or added.
std::vector<RigVal> plus(std::vector<RigVal> v, std::initializer_list<RigVal> more)
{
    for (const RigVal& m : more) {
        bool replaced = false;
        for (RigVal& e : v)
            if (e.at == m.at)
                e = m, replaced = true;
        if (!replaced)
            v.push_back(m);
    }
    return v;
}
// Nothing of the record changed, the slot not done.
const std::vector<RigVal> kUnchanged = {{hFFD5, 0x05}, {hFFDB, 0x25}, {hFFDF, 0x03}, {hFFE0, 0x07},
                                        {RIG_WORD | hFFD0, 0x0002}, {sAF3E, 0}, {sA460, 0}};
// The consume: counted, kind 0, state 0, attributes and class 0.
std::vector<RigVal> consumed(u8 sound)
{
    return {{hFFD5, 0}, {hFFDF, 0}, {hFFDC, 0}, {hFFE2, 0}, {hFFDB, 0x25}, {sAF3E, 1}, {sAF09, 1}, {sA460, sound}};
}

class ContactReactions : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_kind_tables(&cart);
        rig_watch(kCounted); // the far call is translated
    }
};

TEST_F(ContactReactions, EventBitsInTheirOrder)
{
    rig_run_cases(cart, {
        {"no event", kReact, object(0x02, 0x00), kUnchanged},
        {"stood on only", kReact, object(0x02, 0x08), kUnchanged},
        {"bits 6 and 7 only", kReact, object(0x02, 0xC0), kUnchanged},
        {"stomped while stood on: a stomp", kReact, object(0x02, 0x09), plus(restarted(6), {{sA460, 3}})},
        {"touched and bumped: the touch", kReact, object(0x05, 0x30), kUnchanged},
        {"projectile and invincible: the projectile", kReact, object(0x02, 0x06), consumed(6)},
    });
}

TEST_F(ContactReactions, StompsChangeKindOrConsume)
{
    rig_run_cases(cart, {
        {"class 3: previous kind", kReact, object(0x03, 0x01), plus(restarted(4), {{sA460, 3}})},
        {"class 2: next kind", kReact, object(0x02, 0x01), plus(restarted(6), {{sA460, 3}})},
        {"class 1: consumed", kReact, object(0x01, 0x01), consumed(6)},
        {"class 3 while sA268 is set: consumed", kReact, with(object(0x03, 0x01), {{sA268, 1}}), consumed(6)},
        {"class 3, sound 9 pending: kept", kReact, with(object(0x01, 0x01), {{sA460, 9}}), consumed(9)},
        // The stomp's own state 0 shows where the kind defaults change nothing: an object that
        // was not taken from the list keeps its other bytes.
        {"class 3, a created object: previous kind in state 0", kReact, with(object(0x03, 0x01), {{hFFD6, 0xAD}}),
         {{hFFD5, 4}, {hFFDF, 0}, {hFFDB, 0x25}, {hFFDE, 0x04}, {hFFE0, 0x07}, {sAF38, 0x20}, {sAF3E, 1},
          {sA460, 3}}},
    });
}

TEST_F(ContactReactions, ProjectileAndInvinciblePlayerConsume)
{
    rig_run_cases(cart, {
        {"projectile", kReact, object(0x45, 0x02), consumed(6),
         0, nullptr, [](GBContext* m) { EXPECT_EQ(calls_among(m, {kCounted}), std::vector<u16>{kCounted}); }},
        {"projectile, sound 9 pending", kReact, with(object(0x45, 0x02), {{sA460, 9}}), consumed(9)},
        {"invincible player", kReact, object(0x45, 0x04), consumed(0x10)},
        {"invincible player, sound 9 pending", kReact, with(object(0x45, 0x04), {{sA460, 9}}), consumed(9)},
        {"consume on its own", kConsume, object(0x45, 0x00), consumed(0)},
    });
}

// The push of a touched class-6 object: 16 pixels the way the player faces, back when the side
// probe at the new place finds a blocking block.
void blocks_right_of(GBContext* m, u16 x)
{
    fill_block_map(m, 0x90);
    rig_poke(m, block_addr(0x0100 - 8, (u16)(x + 7)), 0x20);
}
void blocks_left_of(GBContext* m, u16 x)
{
    fill_block_map(m, 0x90);
    rig_poke(m, block_addr(0x0100 - 8, (u16)(x - 7)), 0x20);
}

TEST_F(ContactReactions, TouchesOfClassSix)
{
    auto open_map = [](GBContext* m) { fill_block_map(m, 0x90); };
    rig_run_cases(cart, {
        {"B held, latch set: nothing", kReact, with(object(0x06, 0x10), {{hFF80, 0x02}, {sAF3A, 1}}), kUnchanged},
        {"B held: two kinds on, latched, no sound", kReact, with(object(0x06, 0x10), {{hFF80, 0x02}, {sAF3A, 0}}),
         plus(restarted(7), {{sAF3A, 1}, {sA460, 0}})},
        {"pushed right", kReact, with(object(0x06, 0x10), {{sA22B, 0x01}}),
         plus(restarted(6), {{RIG_WORD | hFFD0, 0x1002}, {sA460, 3}, {hFFE2, 0}}), 0, open_map},
        {"pushed left", kReact, with(object(0x06, 0x10), {{sA22B, 0xFF}}),
         plus(restarted(6), {{RIG_WORD | hFFD0, 0xF001}, {sA460, 3}}), 0, open_map},
        {"pushed right into a block: back, turned", kReact, with(object(0x06, 0x10), {{sA22B, 0x01}}),
         plus(restarted(6), {{RIG_WORD | hFFD0, 0x0002}, {hFFE2, 0x5F}, {hFFDF, 1}, {sAF2F, 0x11}}), 0,
         [](GBContext* m) { blocks_right_of(m, 0x0210); }},
        // At Y 0x0108 the wall probe's points lie in the row below the block.
        {"pushed right, a block only above the probe's points", kReact,
         with(object(0x06, 0x10), {{sA22B, 0x01}, {hFFD4, 0x08}}),
         plus(restarted(6), {{RIG_WORD | hFFD0, 0x1002}, {sA460, 3}, {hFFE2, 0}}), 0,
         [](GBContext* m) { blocks_right_of(m, 0x0210); }},
        {"pushed left into a block: back, turned", kReact, with(object(0x06, 0x10), {{sA22B, 0xFF}}),
         plus(restarted(6), {{RIG_WORD | hFFD0, 0x0002}, {hFFE2, 0x5F}, {hFFDF, 2}, {sAF2F, 0x22}}), 0,
         [](GBContext* m) { blocks_left_of(m, 0x01F0); }},
        {"class 5: nothing", kReact, object(0x05, 0x10), kUnchanged},
    });
}

TEST_F(ContactReactions, TouchesOfClassesWithBitSeven)
{
    rig_run_cases(cart, {
        {"0x85: kind 0x10 with its defaults, unmirrored", kReact, object(0x85, 0x10), restarted(0x10, 0)},
        {"0x82: own defaults, then kind 0x10", kReact, object(0x82, 0x10), plus(restarted(5, 0), {{hFFD5, 0x10}})},
        {"0x80", kReact, object(0x80, 0x10), plus(restarted(5, 0), {{hFFD5, 0x10}})},
        {"0x84", kReact, object(0x84, 0x10), plus(restarted(5, 0), {{hFFD5, 0x10}})},
        {"0x89", kReact, object(0x89, 0x10), plus(restarted(5, 0), {{hFFD5, 0x10}})},
        {"0x86: nothing", kReact, object(0x86, 0x10), plus(kUnchanged, {{hFFDD, 0x20}})},
        {"0x88: nothing", kReact, object(0x88, 0x10), kUnchanged},
        {"0x8A: nothing", kReact, object(0x8A, 0x10), kUnchanged},
        {"0xFF: nothing", kReact, object(0xFF, 0x10), kUnchanged},
    });
}

TEST_F(ContactReactions, BumpsFromBelow)
{
    rig_run_cases(cart, {
        {"class 0x18: previous kind, variant 1", kReact, object(0x18, 0x20),
         plus(restarted(4), {{hFFEB, 1}, {sA460, 3}, {sAF09, 1}})},
        {"class 0x10: next kind, variant 1", kReact, object(0x10, 0x20),
         plus(restarted(6), {{hFFEB, 1}, {sA460, 3}, {sAF09, 1}})},
        {"class 0x08: consumed with sound 6", kReact, object(0x08, 0x20), consumed(6)},
        {"class 0x00: sound 6, restarted, variant 1", kReact, object(0x00, 0x20),
         plus(restarted(5), {{hFFEB, 1}, {sA460, 6}, {sAF09, 1}})},
        {"class 0x81: restarted keeping its class, variant 2", kReact, with(object(0x81, 0x20), {{sAFCC, 0x77}}),
         plus(restarted(5), {{hFFE2, 0x81}, {hFFEB, 2}, {sAFCC, 0}, {sAF09, 1}})},
        {"class 0xC3", kReact, object(0xC3, 0x20), plus(restarted(5), {{hFFE2, 0xC3}, {hFFEB, 2}})},
    });
}

TEST_F(ContactReactions, BumpOfClassEightyThrowsTheObjectUp)
{
    // Y + 0x10 through bank 16; sound 8; list flags 0x10; class = kind + 0x70, state 1. Kind 0x11
    // bumped by a grown player becomes kind 0x12, in its list entry too.
    auto kind = [](u8 k, u8 form) { return std::vector<RigVal>{{hFFD5, k}, {sA216, form}, {0xAB23, 0x11}}; };
    rig_run_cases(cart, {
        {"kind 5", kReact, with(object(0x80, 0x20), kind(5, 1)),
         {{hFFE2, 0x75}, {hFFDF, 1}, {RIG_WORD | hFFD3, 0x1001}, {sA460, 8}, {hFFD2, 0x10}, {hFFD5, 5},
          {hFFDB, 0x25}, {sAF09, 1}, {sAF3E, 0}, {0xAB23, 0x11}}},
        {"kind 0x11, grown player", kReact, with(object(0x80, 0x20), kind(0x11, 2)),
         {{hFFE2, 0x82}, {hFFD5, 0x12}, {hFFDB, 0x1A}, {0xAB23, 0x12}, {RIG_WORD | hFFD3, 0x1001}, {sA460, 8}}},
        {"kind 0x11, smallest player", kReact, with(object(0x80, 0x20), kind(0x11, 0)),
         {{hFFE2, 0x81}, {hFFD5, 0x11}, {hFFDB, 0x25}, {0xAB23, 0x11}}},
        {"Y carries into its high byte", kReact, with(object(0x80, 0x20), {{hFFD3, 0x01}, {hFFD4, 0xF8}}),
         {{RIG_WORD | hFFD3, 0x0802}}},
        // Origin 0xABFE: its kind byte lies across the page, at 0xAC01.
        {"kind 0x11, grown player, origin near the page's end", kReact,
         with(object(0x80, 0x20), {{hFFD5, 0x11}, {sA216, 2}, {hFFD7, 0xFE}, {0xAC01, 0x11}, {0xAB01, 0x11}}),
         {{hFFD5, 0x12}, {0xAC01, 0x12}, {0xAB01, 0x11}}},
    });
}

TEST_F(ContactReactions, KindChangesAndRestartOnTheirOwn)
{
    rig_run_cases(cart, {
        {"previous kind, no sound", kPrev, object(0x45, 0), plus(restarted(4), {{sA460, 0}})},
        {"previous kind with sound", kPrevSound, object(0x45, 0), plus(restarted(4), {{sA460, 3}})},
        {"next kind, no sound", kNext, object(0x45, 0), plus(restarted(6), {{sA460, 0}})},
        {"next kind with sound", kNextSound, object(0x45, 0), plus(restarted(6), {{sA460, 3}})},
        {"kind 0 back to 0xFF: no bound", kPrev, with(object(0x45, 0), {{hFFD5, 0}}), {{hFFD5, 0xFF}}},
        // Not from the list: the defaults change nothing, but the attribute bits wait in sAF38.
        {"restart of a created object", kRestart, with(object(0x45, 0), {{hFFD6, 0xAD}}),
         {{hFFD5, 5}, {hFFDB, 0x25}, {hFFDF, 3}, {hFFE8, 0x11}, {sAF38, 0x20}, {sAF3E, 1}}},
    });
}

} // namespace
