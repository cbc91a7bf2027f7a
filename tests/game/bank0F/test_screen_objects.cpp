// The overview's screen objects: the list's set-up, the objects shown by progress bytes, the
// window test, the per-frame drawer with its layouts and sprite slots, and the animations.
#include <gtest/gtest.h>

#include "map_fixture.h"

using namespace map;

namespace {

// Each address lies in bank 0x0F, where the tests write their own tables. kInitialList holds 18
// entries of 4 bytes. kLayoutPointers holds 12 little-endian pointers with the layout data right
// behind them. kShowFlags holds six flag addresses. The twinkle tables hold eight X, Y pairs each,
// so the first ends at 0x4FB8, exactly where the second begins.
constexpr u16 kInitialList = 0x4BFD, kLayoutPointers = 0x4C4D, kShowFlags = 0x4E37, kTwinkleA = 0x4FA8,
              kTwinkleB = 0x4FB8;

// Layouts: 0 the ending piece alone; 1 two pieces; 2 one piece; 3 ten pieces; 4 one piece with
// offsets that wrap.
const std::vector<std::vector<u8>> kLayoutPieces = {
    {0x05, 0x06, 0xFF},
    {0x00, 0x00, 0x10, 0x01, 0x00, 0x08, 0x11, 0x02, 0x08, 0x08, 0xFF},
    {0x10, 0x10, 0x20, 0x03, 0x00, 0x00, 0xFF},
    {},
    {0x10, 0xF0, 0x30, 0x04, 0x00, 0x00, 0xFF},
};
// Writes the layouts above into a copy of the game cart as one block, pointers first and data
// after. A piece is four bytes: Y offset, X offset, tile, attribute. The third byte of the ending
// piece is 0xFF, and it has no attribute, which is why a layout's length is a multiple of four
// plus three.
RigCart objects_cart()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> ten;
    // Piece i gets Y offset 2i, X offset 3i, tile 0x40 + i and attribute i, so a slot's bytes tell
    // which piece landed in it. Piece 6, for instance, is 12 down, 18 right, tile 0x46, attribute
    // 6.
    for (u8 i = 0; i < 10; i++)
        ten.insert(ten.end(), {(u8)(i * 2), (u8)(i * 3), (u8)(0x40 + i), (u8)i});
    ten.insert(ten.end(), {0x00, 0x00, 0xFF});
    std::vector<std::vector<u8>> layouts = kLayoutPieces;
    layouts[3] = ten;
    std::vector<u8> pointers, data;
    // The data starts behind the 12 pointers, at 0x4C4D + 24 = 0x4C65. Layout 0 takes three bytes
    // there, so the second pointer is 0x4C68; layout 1 takes eleven, so the third is 0x4C73.
    u16 at = (u16)(kLayoutPointers + 2 * 12);
    for (size_t n = 0; n < 12; n++) {
        // Numbers 5 to 11 have no layout of their own and get a copy of layout 0, which draws
        // nothing, so that all 12 pointers lead to data with an end.
        const std::vector<u8>& l = layouts[n < layouts.size() ? n : 0];
        pointers.push_back((u8)at);
        pointers.push_back((u8)(at >> 8));
        data.insert(data.end(), l.begin(), l.end());
        at = (u16)(at + l.size());
    }
    pointers.insert(pointers.end(), data.begin(), data.end());
    // Pointers and data go in with one write because the pointers were computed for data that
    // follows them without a gap.
    rig_table(&cart, 0x0F, kLayoutPointers, pointers);
    return cart;
}

// An object entry: world X and Y (12 bits each), layout.
struct Object {
    // Only the low 12 bits survive packing: put_object keeps four bits above the low byte of each
    // coordinate.
    u16 x, y;
    // 0xFF marks an absent object, which the drawer passes over without even a window test.
    u8 layout;
};
// Packs object k into its four bytes at sA6B5 + 4k: the high nibbles of X and Y share the first
// byte, X in the upper half, then come the low bytes of X and Y and the layout. X 0x140, Y 0x0C0,
// layout 1 becomes 0x10, 0x40, 0xC0, 0x01.
void put_object(GBContext* m, int k, const Object& o)
{
    const u16 e = (u16)(sA6B5 + 4 * k);
    rig_poke(m, e, (u8)(((o.x >> 8) << 4) | ((o.y >> 8) & 0x0F)));
    rig_poke(m, (u16)(e + 1), (u8)o.x);
    rig_poke(m, (u16)(e + 2), (u8)o.y);
    rig_poke(m, (u16)(e + 3), o.layout);
}

// The view at X 0x100, Y 0x80 (as the map view leaves it in sA680-sA683); every object absent;
// a frame on which only the sequence step could run, and it is idle.
void view_and_no_objects(GBContext* m)
{
    rig_select_bank(m, 0x0F);
    rig_poke16(m, sA680, 0x0100);
    rig_poke16(m, sA682, 0x0080);
    for (int k = 0; k < 18; k++)
        put_object(m, k, {0, 0, 0xFF});
    // Frame 1 is a multiple of neither 4 nor 8, so the drift, the twinkles and the layout cycle
    // stay out of tests that compare the list or the sprites.
    rig_poke(m, sA69A, 0x01);
    rig_poke(m, sA789, 0x00);
    // The fill runs from sA134 to sA1A7, four bytes beyond slots 13 to 39 on either side. A 0x77
    // that survives there shows that nothing was written past the slots, and one inside a slot
    // shows a byte left alone.
    for (u16 a = sA100 + 4 * 13; a <= sA1A3 + 4; a++)
        rig_poke(m, a, 0x77);
}

// Returns the four bytes of slot n in buffer order: Y, X, tile, attribute. Numbering starts at
// sA104, not sA100, so slot 13 is sA138 and slot 39 is sA1A0 to sA1A3.
std::vector<u8> slot(const GBContext* ctx, int n)
{
    const u16 a = (u16)(sA104 + 4 * n);
    return {rig_peek(ctx, a), rig_peek(ctx, (u16)(a + 1)), rig_peek(ctx, (u16)(a + 2)), rig_peek(ctx, (u16)(a + 3))};
}

// ---- the window test --------------------------------------------------------------------------------

struct WindowCase {
    const char* name;
    u16 view_x, view_y;
    // The first three bytes of an object entry as they are stored; X's high nibble is the upper
    // half of `nibbles`, Y's the lower.
    u8 nibbles, x, y;
    bool inside;
};

// The rows fit a window 0x100 wide each way whose near bound is excluded and far bound included: X
// from above view - 0x30 up to view + 0xD0, Y from above view - 0x38 up to view + 0xC8. With the
// view at 0x100 that puts X 0x0D0 outside, 0x0D1 and 0x1D0 inside and 0x1D1 outside. The rows come
// in pairs on both sides of a bound, so an error of one shows.
TEST(ObjectWindow, NearTheViewOrNot)
{
    const WindowCase cases[] = {
        {"X 0x0D0 with the view at 0x100: outside", 0x100, 0x100, 0x01, 0xD0, 0x40, false},
        {"X 0x1D0: inside", 0x100, 0x100, 0x11, 0xD0, 0x40, true},
        {"X 0x2D0 counts as 0x0D0", 0x100, 0x100, 0x21, 0xD0, 0x40, false},
        {"X 0x0D1 (0x6D1): inside", 0x100, 0x100, 0x01, 0xD1, 0x40, true},
        {"X 0x1D1: past the right", 0x100, 0x100, 0x11, 0xD1, 0x40, false},
        {"Y 0x0C8 with the view at 0x100: outside", 0x100, 0x100, 0x10, 0x40, 0xC8, false},
        {"Y 0x0C9: inside", 0x100, 0x100, 0x10, 0x40, 0xC9, true},
        {"Y 0x1C8: inside", 0x100, 0x100, 0x11, 0x40, 0xC8, true},
        {"Y 0x1C9: past the bottom", 0x100, 0x100, 0x11, 0x40, 0xC9, false},
        {"view at 0: the nibbles 0 and 6 alike", 0x000, 0x000, 0x66, 0x10, 0x20, true},
        {"X 0x1FF with the view at 0x140: its right bound carries", 0x140, 0x100, 0x11, 0xFF, 0x40, true},
        // The view's high byte 0 counts as 6 on the far bounds too.
        {"X 0x111 with the view at 0x040: past the right", 0x040, 0x100, 0x11, 0x11, 0x40, false},
        {"Y 0x109 with the view at 0x040: past the bottom", 0x100, 0x040, 0x11, 0x40, 0x09, false},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr u16 entry = sA6B5 + 4 * 4; // object 4
        // The answer goes to sA6B4, 0 for inside and 0xFF for outside; its start value 0x33 is
        // neither, so a routine that forgets to write it fails. A holds the layout byte and HL
        // points at it in both outcomes.
        std::vector<RigVal> expect = {{sA6B4, (u16)(c.inside ? 0x00 : 0xFF)}, {RIG_A, 0x5E}, {RIG_HL, entry + 3}};
        // The position in B and C is checked for inside objects only. The 8 and 16 are the offsets
        // of Game Boy sprite coordinates, whose X 8, Y 16 is the screen's top left corner. X 0x1D0
        // with the view at 0x100 gives 0xD0 + 8 = 0xD8.
        if (c.inside) {
            expect.push_back({RIG_B, (u8)(c.x - (u8)c.view_x + 8)});
            expect.push_back({RIG_C, (u8)(c.y - (u8)c.view_y + 16)});
        }
        rig_run_cases(rig_game_cart(), {{c.name, kWindow,
                                         {{RIG_ROM_BANK, 0x0F}, {RIG_WORD | sA680, c.view_x}, {RIG_WORD | sA682, c.view_y},
                                          {entry, c.nibbles}, {entry + 1, c.x}, {entry + 2, c.y}, {entry + 3, 0x5E},
                                          {sA6B4, 0x33}, {RIG_HL, entry}},
                                         expect}});
    }
}

TEST(ObjectWindow, ScreenPositionWrapsAtEightBits)
{
    // X 0x118 just left of the view's 0x120: 0x18 - 0x20 + 8 = 0x00; Y 0x108 below 0x0F0: 0x18 + 16.
    rig_run_cases(rig_game_cart(), {{"wrap", kWindow,
                                     {{RIG_ROM_BANK, 0x0F}, {RIG_WORD | sA680, 0x0120}, {RIG_WORD | sA682, 0x00F0},
                                      {sA6B5 + 4 * 4, 0x11}, {sA6C6, 0x18}, {sA6C7, 0x08}, {sA6C8, 0x02}, {RIG_HL, sA6B5 + 4 * 4}},
                                     {{sA6B4, 0x00}, {RIG_B, 0x00}, {RIG_C, 0x28}, {RIG_A, 0x02}}}});
}

// ---- the drawer ---------------------------------------------------------------------------------------

TEST(ObjectDrawer, VisibleObjectsFillTheSlotsFromThirteenInListOrder)
{
    RigCart cart = objects_cart();
    // Both watches have to be set before the run, since rig_call_addrs later reads the calls they
    // noted. The tests in this file that set a watch end with map::reset_hooks.
    rig_watch(kWindow);
    rig_watch(kLayout);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        view_and_no_objects(m);
        put_object(m, 0, {0x140, 0xC0, 1}); // inside: screen 0x48, 0x50
        put_object(m, 2, {0x000, 0xC0, 2}); // outside: no slot
        put_object(m, 3, {0x1C0, 0x80, 4}); // inside: the X offset wraps
        put_object(m, 5, {0x150, 0xA0, 0}); // the ending piece alone: no slot
        put_object(m, 6, {0x160, 0x90, 2}); // takes the slot object 5 left
        put_object(m, 17, {0x170, 0x90, 2}); // the list's last object
    }, kObjects);
    // Object 0 lands at X 0x40 - 0x00 + 8 = 0x48 and Y 0xC0 - 0x80 + 16 = 0x50. Its first piece
    // has no offset and its second is 8 to the right, which gives X 0x50 in slot 14.
    EXPECT_EQ(slot(ctx, 13), (std::vector<u8>{0x50, 0x48, 0x10, 0x01}));
    EXPECT_EQ(slot(ctx, 14), (std::vector<u8>{0x50, 0x50, 0x11, 0x02}));
    EXPECT_EQ(slot(ctx, 15), (std::vector<u8>{0x20, 0xB8, 0x30, 0x04})); // X 0xC8 + 0xF0
    // Object 6 is at screen X 0x68, Y 0x20, and its piece adds 0x10 to both. It follows object 3
    // directly because object 5 used up no slot.
    EXPECT_EQ(slot(ctx, 16), (std::vector<u8>{0x30, 0x78, 0x20, 0x03}));
    EXPECT_EQ(slot(ctx, 17), (std::vector<u8>{0x30, 0x88, 0x20, 0x03}));
    // Slots that no object filled are zeroed in full, tile and attribute too, so sprites of an
    // earlier frame can't linger.
    for (int n = 18; n <= 39; n++)
        EXPECT_EQ(slot(ctx, n), (std::vector<u8>{0, 0, 0, 0})) << n;
    EXPECT_EQ(rig_peek(ctx, sA137), 0x77); // sprites 0-13 are the rest of the screen's
    EXPECT_EQ(rig_peek(ctx, sA1A3 + 1), 0x77);
    // sA6B3 ends as the number of the next free slot: 13 plus two pieces of object 0 and one each
    // of objects 3, 6 and 17.
    EXPECT_EQ(rig_peek(ctx, sA6B3), 18);
    // The window test for each present object, the layout drawer for the visible ones.
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kWindow, kLayout, kWindow, kWindow, kLayout, kWindow, kLayout,
                                                     kWindow, kLayout, kWindow, kLayout}));
    gb_context_destroy(ctx);
    map::reset_hooks();
}

// Slots 13 to 39 make 27. The first two objects take 13 to 22 and 23 to 32, which leaves seven
// slots for the third object: its pieces 0 to 6 are drawn and 7 to 9 dropped.
TEST(ObjectDrawer, NoMoreThanTwentySevenPiecesAFrame)
{
    RigCart cart = objects_cart();
    rig_watch(kWindow);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        view_and_no_objects(m);
        for (int k = 0; k < 4; k++)
            put_object(m, k, {0x140, 0xC0, 3}); // ten pieces each
    }, kObjects);
    // 40 in sA6B3 is the full mark, one past the last slot. The fourth object must see it and
    // write nothing.
    EXPECT_EQ(rig_peek(ctx, sA6B3), 40);
    EXPECT_EQ(slot(ctx, 39), (std::vector<u8>{0x50 + 12, 0x48 + 18, 0x46, 0x06})); // the 27th: sA1A0
    EXPECT_EQ(slot(ctx, 33), (std::vector<u8>{0x50, 0x48, 0x40, 0x00}));           // third object's first
    EXPECT_EQ(rig_peek(ctx, sA1A3 + 1), 0x77);
    EXPECT_EQ(rig_call_addrs(ctx).size(), 4u); // the fourth object is still tested
    gb_context_destroy(ctx);
    map::reset_hooks();
}

struct LayoutCase {
    const char* name;
    // first_slot is the value put in sA6B3 before the call.
    u8 layout, first_slot;
    u8 slots_after;
    // The four bytes expected in slot first_slot; the row that starts at 40 doesn't use them.
    std::vector<u8> first;
};

// Calls the layout drawer on its own, with the layout number in E, the object's screen X in B, its
// Y in C and the next slot in sA6B3. Layout 0x81 doubles to 0x102, of which 8 bits keep 0x02, the
// pointer offset of layout 1. An ending piece gets its Y and X written before its 0xFF is met;
// both then go back to 0 while tile and attribute keep their 0x77.
TEST(ObjectDrawer, LayoutDrawerStopsAtTheEndingPieceOrTheLastSlot)
{
    const LayoutCase cases[] = {
        {"two pieces", 1, 20, 22, {0x30, 0x40, 0x10, 0x01}},
        {"layout number doubled in 8 bits", 0x81, 20, 22, {0x30, 0x40, 0x10, 0x01}},
        {"ending piece alone: Y and X back to 0", 0, 20, 20, {0x00, 0x00, 0x77, 0x77}},
        {"two slots left of ten pieces", 3, 38, 40, {0x30, 0x40, 0x40, 0x00}},
        {"no slot left", 1, 40, 40, {0x77, 0x77, 0x77, 0x77}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(objects_cart(), [&](GBContext* m) {
            view_and_no_objects(m);
            rig_poke(m, sA6B3, c.first_slot);
            m->e = c.layout;
            m->b = 0x40;
            m->c = 0x30;
        }, kLayout);
        EXPECT_EQ(rig_peek(ctx, sA6B3), c.slots_after);
        // Slot 40 would begin at sA1A4, the first byte behind the last slot, so for a full buffer
        // that byte is checked.
        if (c.first_slot < 40) {
            EXPECT_EQ(slot(ctx, c.first_slot), c.first);
        } else {
            EXPECT_EQ(rig_peek(ctx, sA1A3 + 1), 0x77);
        }
        gb_context_destroy(ctx);
    }
}

// The list in RAM is all absent before the call, so a sprite in slot 13 can only come from entries
// copied first and drawn afterwards. Only object 7 is present in the cart's list, which leaves one
// piece to look for.
TEST(ObjectList, SetUpCopiesTheListAndDrawsItOnce)
{
    RigCart cart = objects_cart();
    std::vector<u8> list(72);
    for (int k = 0; k < 18; k++) {
        list[4 * k] = 0x10;
        list[4 * k + 1] = (u8)(0x40 + k);
        list[4 * k + 2] = 0xC0;
        list[4 * k + 3] = k == 7 ? 2 : 0xFF;
    }
    rig_table(&cart, 0x0F, kInitialList, list);
    rig_watch(kObjects);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        view_and_no_objects(m);
        // sA781 is the count behind the drift of objects 1 to 3. The stray 0x55 proves that set-up
        // clears it, so that each new list starts its drift from the same point.
        rig_poke(m, sA781, 0x55);
    }, kObjectsSetUp);
    for (int i = 0; i < 72; i++)
        EXPECT_EQ(rig_peek(ctx, (u16)(sA6B5 + i)), list[i]) << i;
    EXPECT_EQ(rig_peek(ctx, sA781), 0x00);
    EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kObjects});
    // X 0x47 + 8 = 0x4F and Y 0xC0 - 0x80 + 16 = 0x50, each plus the piece's offset 0x10.
    EXPECT_EQ(slot(ctx, 13), (std::vector<u8>{0x60, 0x5F, 0x20, 0x03})); // object 7 at X 0x147, Y 0x0C0
    gb_context_destroy(ctx);
    map::reset_hooks();
}

TEST(ObjectList, ObjectsFourToNineShowWherePlacesAreDone)
{
    // The table holds the addresses of six progress bytes, one for each of objects 4 to 9 in
    // order.
    RigCart cart = rig_game_cart();
    const u16 flags[6] = {sA84D, sA850, sA855, sA859, sA85D, sA865};
    std::vector<u8> table;
    for (u16 f : flags) {
        table.push_back((u8)f);
        table.push_back((u8)(f >> 8));
    }
    rig_table(&cart, 0x0F, kShowFlags, table);
    // Bit 7 alone decides: 0x80, 0xFF and 0x81 give layout 2, while 0x7F and 0x40 give 0xFF,
    // absent, although other bits are set.
    const u8 values[6] = {0x80, 0x7F, 0xFF, 0x00, 0x81, 0x40};
    const u8 shown[6] = {0x02, 0xFF, 0x02, 0xFF, 0x02, 0xFF};
    GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
        rig_select_bank(m, 0x0F);
        for (int i = 0; i < 6; i++)
            rig_poke(m, flags[i], values[i]);
        for (u16 a = sA6B5; a < sA6B5 + 72; a++)
            rig_poke(m, a, 0x33);
    }, kObjectFlags);
    // The whole list is compared, since only the layout bytes of objects 4 to 9 may change;
    // positions and the other objects must keep their 0x33.
    for (int k = 0; k < 18; k++) {
        for (int b = 0; b < 4; b++) {
            const u8 want = (k >= 4 && k <= 9 && b == 3) ? shown[k - 4] : 0x33;
            EXPECT_EQ(rig_peek(ctx, (u16)(sA6B5 + 4 * k + b)), want) << k << " " << b;
        }
    }
    gb_context_destroy(ctx);
}

// ---- animations ---------------------------------------------------------------------------------------

// Objects 1-3 at X low 0x80, 4-9 with layout 0x33 (object 6 absent), 10-15 layout 0x33 with object
// 14 at X low `x14`, 16-17 with layout 0x33 at 0x11, 0x22.
RigCase animation(const char* name, u8 frame, std::vector<RigVal> set, std::vector<RigVal> expect,
                  u16 div = 0x0200)
{
    std::vector<RigVal> base = {{RIG_ROM_BANK, 0x0F}, {sA69A, frame}, {sA780, 0x00}, {sA781, 0x00},
                                {sA7A9, 0x00},        {sA789, 0x00}};
    for (int k = 0; k < 18; k++) {
        const u16 e = (u16)(sA6B5 + 4 * k);
        base.push_back({e, 0x10});
        base.push_back({(u16)(e + 1), (u16)(k >= 16 ? 0x11 : 0x80)});
        base.push_back({(u16)(e + 2), (u16)(k >= 16 ? 0x22 : 0x40)});
        // Object 6 is absent so that the layout cycle can be seen to leave absent objects alone
        // and not bring them back.
        base.push_back({(u16)(e + 3), (u16)(k == 6 ? 0xFF : 0x33)});
    }
    // The row's values come after the defaults so that they win where both name the same address.
    base.insert(base.end(), set.begin(), set.end());
    RigCase c{name, kAnimate, base, expect};
    // The divider register reads as the upper byte of this 16-bit counter, so the default 0x0200
    // starts it at 2, a value that starts no twinkles.
    c.setup = [div](GBContext* m) { m->div_counter = div; };
    return c;
}

// The layout bytes expected after a cycle step: l for each present object, 0xFF still for object
// 6.
std::vector<RigVal> layouts_4_to_9(u8 l)
{
    std::vector<RigVal> v;
    for (int k = 4; k <= 9; k++)
        v.push_back({(u16)(sA6B5 + 4 * k + 3), (u16)(k == 6 ? 0xFF : l)});
    return v;
}

// On frames divisible by 8, sA780 steps 0, 1, 2, 0 and the layout is the count plus 2. A count of
// 7 also goes to 0 and not to 8, so a stray value can't select a layout outside 2 to 4. Frame 0x0C
// divides by 4 but not by 8 and changes nothing.
TEST(ObjectAnimation, LayoutsOfObjectsFourToNineCycleEveryEighthFrame)
{
    auto with = [](std::vector<RigVal> a, const std::vector<RigVal>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    rig_run_cases(rig_game_cart(), {
        animation("first step", 0x08, {}, with({{sA780, 1}}, layouts_4_to_9(3))),
        animation("second step", 0x10, {{sA780, 1}}, with({{sA780, 2}}, layouts_4_to_9(4))),
        animation("back to layout 2", 0x18, {{sA780, 2}}, with({{sA780, 0}}, layouts_4_to_9(2))),
        animation("a stray count", 0x00, {{sA780, 7}}, with({{sA780, 0}}, layouts_4_to_9(2))),
        animation("not an eighth frame", 0x0C, {{sA780, 1}}, with({{sA780, 1}}, layouts_4_to_9(0x33))),
    });
}

// The count in sA781 is raised first, and bit 6 of the new value picks the direction: clear is
// left, set is right, 64 steps each way. Only the low byte of X moves. From 0x00 a step left gives
// 0xFF while the nibble byte stays 0x10, so there is no borrow into the high part.
TEST(ObjectAnimation, ObjectsOneToThreeDriftEveryFourthFrame)
{
    const u16 x1 = sA6B5 + 4 + 1, x2 = sA6B5 + 8 + 1, x3 = sA6B5 + 12 + 1;
    rig_run_cases(rig_game_cart(), {
        animation("left", 0x04, {}, {{sA781, 1}, {x1, 0x7F}, {x2, 0x7F}, {x3, 0x7F}, {sA6B5 + 4, 0x10}}),
        animation("right once bit 6 is set", 0x04, {{sA781, 0x3F}}, {{sA781, 0x40}, {x1, 0x81}, {x3, 0x81}}),
        animation("wraps within the page", 0x04, {{sA781, 0x7F}, {x2, 0x00}}, {{sA781, 0x80}, {x2, 0xFF}, {sA6B5 + 8, 0x10}}),
        animation("count wraps", 0x04, {{sA781, 0xFF}}, {{sA781, 0x00}, {x1, 0x7F}}),
        animation("not a fourth frame", 0x05, {{sA781, 0x3F}}, {{sA781, 0x3F}, {x1, 0x80}}),
    });
}

// sA7A9 counts a burst: 0 is idle, a start sets 3, and each later step lowers it by one. Odd
// counts show both objects with layout 0x0A at newly chosen places and even counts hide them, so a
// burst is shown, hidden, shown, hidden. Bit 0 of the divider enters neither place number, so the
// rows hold whichever of two neighbouring values is read.
TEST(ObjectAnimation, TwinklesAppearByChanceAtPlacesFromTheTables)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> a, b;
    for (u8 p = 0; p < 8; p++) {
        a.insert(a.end(), {(u8)(0xA0 + p), (u8)(0xB0 + p)});
        b.insert(b.end(), {(u8)(0xC0 + p), (u8)(0xD0 + p)});
    }
    rig_table(&cart, 0x0F, kTwinkleA, a);
    rig_table(&cart, 0x0F, kTwinkleB, b);
    constexpr u16 x16 = sA6F6, y16 = sA6F7, l16 = sA6F8, x17 = sA6FA, y17 = sA6FB, l17 = sA6FC;
    // The divider counts on from 0x7F3C: the restart test reads 0x80 (AND 0x72 is 0: a burst
    // starts), the two places read 0x80 or 0x81 (place 0 of the first table: bits 1-3 over 2;
    // place 4 of the second: bits 5-7 over 32). From 0x873C they read 0x88 or 0x89 (places 4 and
    // 4), from 0x953C 0x96 or 0x97 (places 3 and 4).
    rig_run_cases(cart, {
        animation("idle, divider says no", 0x04, {}, {{sA7A9, 0}, {l16, 0x33}, {l17, 0x33}, {x16, 0x11}}, 0x0200),
        animation("idle, divider 0x40 says no", 0x04, {}, {{sA7A9, 0}, {l16, 0x33}, {l17, 0x33}}, 0x3F3C),
        animation("divider 0x81: a burst starts", 0x04, {}, {{sA7A9, 3}, {l16, 0x0A}, {l17, 0x0A}}, 0x803C),
        animation("burst starts: shown at new places", 0x04, {},
                  {{sA7A9, 3}, {l16, 0x0A}, {l17, 0x0A}, {x16, 0xA0}, {y16, 0xB0}, {x17, 0xC4}, {y17, 0xD4}}, 0x7F3C),
        animation("a burst at place 4 of both", 0x04, {},
                  {{sA7A9, 3}, {l16, 0x0A}, {l17, 0x0A}, {x16, 0xA4}, {y16, 0xB4}, {x17, 0xC4}, {y17, 0xD4}}, 0x873C),
        animation("even count: hidden", 0x04, {{sA7A9, 3}}, {{sA7A9, 2}, {l16, 0xFF}, {l17, 0xFF}, {x16, 0x11}}, 0x7F3C),
        animation("odd count: shown again", 0x04, {{sA7A9, 2}}, {{sA7A9, 1}, {l16, 0x0A}, {x16, 0xA3}, {y16, 0xB3},
                                                                 {x17, 0xC4}}, 0x953C),
        animation("last: hidden", 0x04, {{sA7A9, 1}}, {{sA7A9, 0}, {l16, 0xFF}, {l17, 0xFF}}, 0x7F3C),
        animation("not a fourth frame", 0x06, {{sA7A9, 2}}, {{sA7A9, 2}, {l16, 0x33}}, 0x7F3C),
    });
}

struct SequenceCase {
    const char* name;
    u8 count, x;
    u8 count_after, x_after, layout14;
    // A single -1 stands for untouched layouts, while an empty list means that all five were
    // hidden.
    std::vector<int> shown; // objects among 10-13 and 15 with layout 11; -1: all left as they were
};

// sA789 is raised once a frame while it isn't 0. Below 0x2C object 14 steps left, from 0x2C right,
// and from 0x58 it is held until 0xFF wraps to 0, which takes one last step left. The other
// objects depend on (X - 0x58) / 8 modulo 8: the rows show five of them for 0, four for 2, two for
// 4, one for 5 and none for 6. X 0x98 gives 8, so 0 again.
TEST(ObjectAnimation, ObjectFourteenRunsItsSequenceOnceStarted)
{
    const SequenceCase cases[] = {
        {"idle", 0x00, 0x69, 0x00, 0x69, 0x33, {-1}},
        {"first frame: left, layout 5", 0x01, 0x69, 0x02, 0x68, 5, {10, 11, 12, 13}},
        {"layout 6 from 0x10", 0x0F, 0x79, 0x10, 0x78, 6, {10, 11}},
        {"layout 8", 0x19, 0x89, 0x1A, 0x88, 8, {}},
        {"back to layout 5", 0x21, 0x59, 0x22, 0x58, 5, {10, 11, 12, 13, 15}},
        {"turns right at 0x2C", 0x2B, 0x57, 0x2C, 0x58, 5, {10, 11, 12, 13, 15}},
        {"at 0x98 the eighth wraps to 0", 0x2D, 0x97, 0x2E, 0x98, 5, {10, 11, 12, 13, 15}},
        {"walking right, phase ignored", 0x40, 0x80, 0x41, 0x81, 5, {10}},
        {"from 0x58: held", 0x57, 0x90, 0x58, 0x90, 5, {-1}},
        {"held until the count wraps", 0xFE, 0x90, 0xFF, 0x90, 5, {-1}},
        {"the wrap: one more step left", 0xFF, 0x90, 0x00, 0x8F, 5, {}},
        {"below 0x58 nothing shows", 0x03, 0x58, 0x04, 0x57, 5, {}},
    };
    std::vector<RigCase> runs;
    for (const SequenceCase& c : cases) {
        std::vector<RigVal> expect = {{sA789, c.count_after}, {sA6EE, c.x_after}, {sA6F0, c.layout14}};
        const int others[5] = {10, 11, 12, 13, 15};
        for (int k : others) {
            // Hidden is the default. The -1 row changes that to the starting 0x33, and since no
            // object has the number -1 the loop below then leaves it so.
            u8 want = 0xFF;
            if (c.shown.size() == 1 && c.shown[0] == -1)
                want = 0x33;
            for (int shown : c.shown) {
                if (shown == k)
                    want = 0x0B;
            }
            expect.push_back({(u16)(sA6B5 + 4 * k + 3), want});
        }
        // Frame 1 is used because the sequence, unlike the other animations, doesn't wait for a
        // fourth or eighth frame.
        runs.push_back(animation(c.name, 0x01, {{sA789, c.count}, {sA6EE, c.x}}, expect));
    }
    rig_run_cases(rig_game_cart(), runs);
}

} // namespace
