// The block-map probes: the point lookup's address formula at its edges, the ground probe's two
// foot points and alignment window, the side probes' three heights and the collection of blocks
// 0x48/0x49 on the way; registers kept.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

// Calls the lookup and the ground and side probes at their entry addresses, with blocks planted
// where each probe should look. The test's own address formula is first checked against literal
// addresses, and the probe tests then use it to plant their blocks. A probe answers in carry, set
// for solid, and leaves the last point it looked up in hFFB7 and hFFB9, which shows how far it
// went.
constexpr u16 kLookup = 0x1EFA, kGround = 0x1E3B, kGroundAny = 0x1E36, kSideNear = 0x1E7C, kSideFar = 0x1E8D;
constexpr u16 kCollect = 0x1D75; // the block collection: a stand-in that only returns counts its calls

// The hooks belong to the rig and not to one machine, so they are cleared before installing and
// again on leaving scope. Keep the object alive for the whole test; otherwise the real collection
// routine would run and could change the result.
struct CollectStandIn {
    CollectStandIn()
    {
        rig_clear_hooks();
        rig_intercept(kCollect, rig_stub_ret_fn);
    }
    ~CollectStandIn() { rig_clear_hooks(); }
};

// The offsets are taken off in 16 bits and the results cut to bytes, so positions outside the map
// wrap. Y 0x0020, X 0x0018 gives row 1, column 1, so 0xB101; Y 0, X 0 gives 0xAFFF, just below the
// map.
u16 map_addr(u16 y, u16 x)
{
    u8 h = (u8)((((u16)(y - 0x10)) >> 4) + 0xB0);
    u8 l = (u8)(((u16)(x - 8)) >> 4);
    return (u16)(h << 8 | l);
}


struct LookupCase {
    u16 y, x, addr;
};

TEST(BlockMapProbes, PointLookupAddressAtTheEdges)
{
    const LookupCase cases[] = {
        {0x0010, 0x0008, 0xB000}, {0x010F, 0x0FF8, 0xBFFF}, {0x0110, 0x0008, 0xC000}, {0x030F, 0x0107, 0xDF0F},
        {0x0310, 0x0008, 0xE000}, {0x001F, 0x0017, 0xB000}, {0x0020, 0x0018, 0xB101}, {0x0000, 0x0000, 0xAFFF},
        {0x0210, 0x1008, 0xD000},
    };
    RigCart cart = rig_game_cart();
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "Y " << c.y << " X " << c.x);
        ASSERT_EQ(map_addr(c.y, c.x), c.addr);
        // Outside 0xB000 to 0xDFFF no block is planted, so there just the address and the copy of
        // A in sA20D are checked.
        bool in_map = c.addr >= 0xB000 && c.addr < 0xE000;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke16(m, hFFB7, c.y);
            rig_poke16(m, hFFB9, c.x);
            if (in_map)
                rig_poke(m, c.addr, 0x5A);
        }, kLookup);
        EXPECT_EQ((u16)(ctx->h << 8 | ctx->l), c.addr);
        if (in_map) {
            EXPECT_EQ(ctx->a, 0x5A);
        }
        EXPECT_EQ(rig_peek(ctx, sA20D), ctx->a);
        gb_context_destroy(ctx);
    }
}

// Blocks below 0x48 are solid here: 0x47 sets carry, 0x48 and 0x49 do not. A solid left point ends
// the probe before the right one is read.
struct GroundCase {
    const char* name;
    u8 y;           // player Y low byte (high byte 0)
    bool any_y;     // through 0x1E36, without the alignment test
    u8 left, right; // blocks under the two foot points
    bool carry;
    bool looked;     // a lookup happened at all
    bool second;     // the second foot point was looked up
    u8 last_block;
};

TEST(BlockMapProbes, GroundProbe)
{
    const GroundCase cases[] = {
        {"solid left", 0x35, false, 0x10, 0x50, true, true, false, 0x10},
        {"open left, solid right", 0x35, false, 0x48, 0x10, true, true, true, 0x10},
        {"open both", 0x35, false, 0x48, 0x49, false, true, true, 0x49},
        {"window start", 0x34, false, 0x47, 0x50, true, true, false, 0x47},
        {"window end", 0x38, false, 0x20, 0x50, true, true, false, 0x20},
        {"past the window", 0x39, false, 0x10, 0x10, false, false, false, 0},
        {"eight past the window's start", 0x3C, false, 0x10, 0x10, false, false, false, 0},
        {"before the window", 0x43, false, 0x10, 0x10, false, false, false, 0},
        {"no window test", 0x39, true, 0x10, 0x10, true, true, false, 0x10},
    };
    RigCart cart = rig_game_cart();
    // With this X the foot points at + 0x0C and + 0x14 fall in columns 0x13 and 0x14, so the two
    // planted blocks do not overwrite each other.
    const u16 x = 0x0134;
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The feet are 0x2C below the player's Y. The alignment test accepts low digits 0 to 4 of
        // this sum: Y 0x34 gives 0x60 and Y 0x38 gives 0x64, while 0x39 (0x65), 0x3C (0x68) and
        // 0x43 (0x6F) are turned away without a lookup.
        const u16 fy = (u16)(c.y + 0x2C);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke16(m, hFFC0, c.y);
            rig_poke16(m, hFFC2, x);
            // A marker no case would produce: if it is still there afterwards, no lookup took
            // place.
            rig_poke16(m, hFFB7, 0x7777);
            rig_poke16(m, hFFB9, 0x7777);
            rig_poke(m, sA20D, 0);
            rig_poke(m, map_addr(fy, (u16)(x + 0x0C)), c.left);
            rig_poke(m, map_addr(fy, (u16)(x + 0x14)), c.right);
            m->b = 0x12; m->c = 0x34; m->d = 0x56; m->e = 0x78; m->h = 0x9A; m->l = 0xBC;
        }, c.any_y ? kGroundAny : kGround);
        EXPECT_EQ(ctx->f_c != 0, c.carry);
        EXPECT_EQ(rig_peek(ctx, sA20D), c.last_block);
        if (!c.looked) {
            EXPECT_EQ(rig_peek16(ctx, hFFB7), 0x7777);
        } else {
            EXPECT_EQ(rig_peek16(ctx, hFFB7), fy);
            EXPECT_EQ(rig_peek16(ctx, hFFB9), (u16)(x + (c.second ? 0x14 : 0x0C)));
        }
        EXPECT_EQ(ctx->b, 0x12); EXPECT_EQ(ctx->c, 0x34); EXPECT_EQ(ctx->d, 0x56);
        EXPECT_EQ(ctx->e, 0x78); EXPECT_EQ(ctx->h, 0x9A); EXPECT_EQ(ctx->l, 0xBC);
        gb_context_destroy(ctx);
    }
}

// Blocks below 0x38 are solid to the sides, a lower limit than for the ground. The points are
// tried from the top down, each open one calls the collection whatever its block, and the first
// solid one ends the probe. Form 0 or a set flag leaves out the top point, so two open points then
// make two calls.
struct SideCase {
    const char* name;
    u16 entry;
    u8 form, flag;       // sA216, sA291
    u8 top, middle, low; // blocks at Y + 0x14, 0x20, 0x28
    bool carry;
    int collects;        // calls of 0x1D75
    u8 last_y_offset;
    u16 y = 0x0148, x = 0x0230; // the player
};

TEST(BlockMapProbes, SideProbes)
{
    CollectStandIn collect;
    const SideCase cases[] = {
        {"top solid", kSideNear, 1, 0, 0x20, 0x10, 0x10, true, 0, 0x14},
        {"collect on the way, open", kSideNear, 1, 0, 0x48, 0x48, 0x40, false, 3, 0x28},
        {"middle collect, low solid", kSideFar, 2, 0, 0x40, 0x48, 0x10, true, 2, 0x28},
        {"small form skips the top", kSideFar, 0, 0, 0x10, 0x40, 0x40, false, 2, 0x28},
        {"flag skips the top", kSideNear, 3, 1, 0x10, 0x37, 0x40, true, 0, 0x20},
        {"edge 0x38 is open", kSideNear, 1, 0, 0x38, 0x38, 0x38, false, 3, 0x28},
        {"far side: edge 0x38 is open", kSideFar, 1, 0, 0x38, 0x38, 0x38, false, 3, 0x28},
        {"far side: 0x37 low is solid", kSideFar, 1, 0, 0x40, 0x40, 0x37, true, 2, 0x28},
        {"every point across a page of Y and X", kSideFar, 1, 0, 0x48, 0x48, 0x40, false, 3, 0x28, 0x01F0, 0x02F0},
    };
    RigCart cart = rig_game_cart();
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u16 y = c.y, x = c.x;
        // The near side looks 0x0B right of the player's X and the far side 0x14. With the default
        // Y 0x0148 the three heights fall in rows 0x14, 0x15 and 0x16, so each has its own block.
        const u16 px = (u16)(x + (c.entry == kSideNear ? 0x0B : 0x14));
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke16(m, hFFC0, y);
            rig_poke16(m, hFFC2, x);
            rig_poke(m, sA216, c.form);
            rig_poke(m, sA291, c.flag);
            rig_poke(m, map_addr((u16)(y + 0x14), px), c.top);
            rig_poke(m, map_addr((u16)(y + 0x20), px), c.middle);
            rig_poke(m, map_addr((u16)(y + 0x28), px), c.low);
            m->b = 1; m->c = 2; m->d = 3; m->e = 4; m->h = 5; m->l = 6;
        }, c.entry);
        EXPECT_EQ(ctx->f_c != 0, c.carry);
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>((size_t)c.collects, kCollect));
        EXPECT_EQ(rig_peek16(ctx, hFFB9), px);
        EXPECT_EQ(rig_peek16(ctx, hFFB7), (u16)(y + c.last_y_offset));
        EXPECT_EQ(ctx->b, 1); EXPECT_EQ(ctx->c, 2); EXPECT_EQ(ctx->d, 3);
        EXPECT_EQ(ctx->e, 4); EXPECT_EQ(ctx->h, 5); EXPECT_EQ(ctx->l, 6);
        gb_context_destroy(ctx);
    }
}

} // namespace

namespace {

// Carry and zero go in set, so the test proves the routine clears them. The answer 0x40 lies
// between the two limits: open to a side probe (0x38 and up), yet solid to the ground probe (below
// 0x48).
TEST(BlockMapProbes, FixedAnswerAboveTheSideThreshold)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) { m->f_c = 1; m->f_z = 1; }, 0x1EF5);
    EXPECT_EQ(ctx->a, 0x40);
    EXPECT_EQ(ctx->f_c, 0);
    EXPECT_EQ(ctx->f_z, 0);
    gb_context_destroy(ctx);
}

} // namespace
