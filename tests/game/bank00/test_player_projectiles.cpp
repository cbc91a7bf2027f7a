// The player's projectiles (firing, the flight along the arc with its wall, floor and block-6
// tests, the drawing with the screen band and the hit test against the objects) and the player's
// damage and fall-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/rig_cases.h"

namespace {

// These are the ROM entry points that the cases call directly. kMoveAll and kDrawAll run over both
// projectile records, while kMoveOne and kDrawOne take one record, whose address the cases put in
// HL.
constexpr u16 kFire = 0x32C1, kMoveAll = 0x331C, kMoveOne = 0x332E, kDrawAll = 0x324F, kDrawOne = 0x3261,
              kHitTest = 0x2FED;
constexpr u16 kDamage = 0x319F, kFallStep = 0x315C, kFallLate = 0x31E0;
// The cases never enter at these three addresses. They are hooked, so that a test can tell whether
// the code under test called them and how often.
constexpr u16 kBumpRecord = 0x2C6C, kDraw = 0x2CF4, kFallSprite = 0x2D15;

// ---- firing ---------------------------------------------------------------------------------------

// B newly pressed, form 3, nothing forbidding it; the player at (Y 0x01F0, X 0x00F8) facing left.
std::vector<RigVal> ready(std::vector<RigVal> more = {})
{
    // The phase byte of each record starts at 0x77, a value that firing does not write, so a case
    // can tell an untouched record from one whose phase was set to 0. The entries in more come
    // last, and the cases count on the later value winning: ready({{sA216, 2}}) sets form 3 first
    // and then form 2.
    std::vector<RigVal> v = {{hFF81, 0x02}, {sA216, 3}, {sA291, 0}, {sA24F, 0}, {sA22B, 0xFF}, {sA268, 0},
                             {RIG_WORD | hFFC0, 0x01F0}, {RIG_WORD | hFFC2, 0x00F8}, {sA880 + 6, 0x77},
                             {sA890 + 6, 0x77}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

std::vector<RigVal> fired(u16 rec, u8 dir)
{
    // The projectile starts at an offset from the player of ready(): Y 0x01F0 + 0x1C = 0x020C and
    // X 0x00F8 + 0x10 = 0x0108. Both sums carry out of the low byte, so a start computed on the
    // low bytes alone would fail here. Facing left does not change the X offset.
    return {{rec, 1}, {RIG_WORD | (rec + 1), 0x020C}, {RIG_WORD | (rec + 3), 0x0108}, {(u16)(rec + 5), dir},
            {(u16)(rec + 6), 0}, {sA25A, 8}, {sA460, 0x0B}};
}

// Besides the two free state bytes, the first record's phase must still be 0x77, so a shot that
// was written and then taken back would show too.
std::vector<RigVal> nothing_fired() { return {{sA880, 0}, {sA890, 0}, {sA880 + 6, 0x77}, {sA25A, 0}, {sA460, 0}}; }

TEST(Projectiles, FiringNeedsFormThreeAndAFreeRecord)
{
    // With the first record in flight the shot goes to the second, and the extra expectation
    // checks that the first record's phase was left alone.
    std::vector<RigVal> second = fired(sA890, 0xFF);
    second.push_back({sA880 + 6, 0x77});
    // With sA268 set, bit 1 of hFF97 picks the direction in place of the facing. Each of the two
    // cases faces the other way from its result: 0x06 has bit 1 set and gives 0x01 while the
    // player faces left, 0x05 has it clear and gives 0xFF while sA22B is 1.
    rig_run_cases(rig_game_cart(), {
        {"first record", kFire, ready(), fired(sA880, 0xFF)},
        {"second record", kFire, ready({{sA880, 1}}), second},
        {"both in flight", kFire, ready({{sA880, 1}, {sA890, 1}}), {{sA890 + 6, 0x77}, {sA460, 0}, {sA25A, 0}}},
        {"direction from the frame counter (bit 1 set)", kFire, ready({{sA268, 1}, {hFF97, 0x06}}), fired(sA880, 0x01)},
        {"direction from the frame counter (bit 1 clear)", kFire, ready({{sA268, 1}, {hFF97, 0x05}, {sA22B, 1}}),
         fired(sA880, 0xFF)},
        {"B held, not new", kFire, ready({{hFF81, 0x01}}), nothing_fired()},
        {"form 2", kFire, ready({{sA216, 2}}), nothing_fired()},
        {"form 0", kFire, ready({{sA216, 0}}), nothing_fired()},
        {"0xA291 forbids", kFire, ready({{sA291, 1}}), nothing_fired()},
        {"0xA24F forbids", kFire, ready({{sA24F, 4}}), nothing_fired()},
    });
}

// ---- flight -------------------------------------------------------------------------------------

const std::vector<u8> kArc = {3, 3, 3, 3, 2, 3, 2, 2, 1, 2, 1, 0, 0, 1, 2, 1, 2, 2, 3, 2, 3, 3, 3, 3};

// Puts kArc into bank 0 at 0x3439, so the expected positions follow from the table above. It has
// 24 steps, for the phases 0x00 to 0x17. A phase up to 0x0B adds its step to Y and one from 0x0C
// subtracts it, and the phase counts down until it stays at 0.
RigCart arc_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0, 0x3439, kArc);
    return cart;
}

// The block-map cell that the lookup 0x1EFA reads for the point (Y, X).
u16 cell(u16 y, u16 x) { return (u16)(((0xB0 + ((y - 0x10) >> 4)) & 0xFF) << 8 | (((x - 8) >> 4) & 0xFF)); }

// Every block open (0x60), then the given cells.
RigSetup map(std::vector<std::pair<u16, u8>> cells)
{
    // The cells are captured by value because the setup runs after map() has returned. The fill
    // has to come before the given cells, or it would overwrite them.
    return [cells](GBContext* m) {
        for (u16 a = sB000; a < 0xC000; a++)
            rig_poke(m, a, 0x60);
        for (auto [a, v] : cells)
            rig_poke(m, a, v);
    };
}

// One step of a single projectile: position, direction and phase before it, the map cells that are
// not open, and what the record must hold afterwards. more adds expectations on other addresses,
// such as the effects of a wall or of block 6.
struct Flight {
    const char* name;
    u16 y, x;
    u8 dir, phase;
    std::vector<std::pair<u16, u8>> cells;
    u16 y_after, x_after;
    u8 phase_after, state_after;
    std::vector<RigVal> more = {};
};

RigCase flight(const Flight& f)
{
    // The direction byte must come through the step unchanged, also after a bounce, and HL must
    // still point at the record on return.
    std::vector<RigVal> expect = {{sA890, f.state_after}, {RIG_WORD | (sA890 + 1), f.y_after},
                                  {RIG_WORD | (sA890 + 3), f.x_after}, {sA890 + 5, f.dir},
                                  {sA890 + 6, f.phase_after}, {RIG_HL, sA890}, {sA25B, 1}};
    expect.insert(expect.end(), f.more.begin(), f.more.end());
    // sA460, sA478 and sA220 start at 0, so the cases that expect a value there see a write made
    // by this step, and those that expect 0 see that none was made.
    return {f.name,
            kMoveOne,
            {{sA890, 1}, {RIG_WORD | (sA890 + 1), f.y}, {RIG_WORD | (sA890 + 3), f.x}, {sA890 + 5, f.dir},
             {sA890 + 6, f.phase}, {RIG_HL, sA890}, {RIG_A, 1}, {sA460, 0}, {sA478, 0}, {sA220, 0}},
            expect,
            0,
            map(f.cells)};
}

TEST(Projectiles, FlightSidewaysAndAlongTheArc)
{
    // The sideways step is the direction doubled as a signed byte, then moved one further from
    // zero: 0x01 gives +3, 0xFF gives -2 - 1 = -3. 0x40 doubles to 0x80, which reads as -128, so
    // the step is -129 and X goes from 0x0100 to 0x007F. The last case sets its cell itself
    // because cell(0x0001, 0x103) is 0xAF0F, below the block map that map() fills.
    rig_run_cases(arc_cart(), {
        flight({"falling in the open, phase 0 stays", 0x0080, 0x0100, 0x01, 0x00, {}, 0x0083, 0x0103, 0x00, 1}),
        flight({"direction 0: one pixel right", 0x0080, 0x0100, 0x00, 0x00, {}, 0x0083, 0x0101, 0x00, 1}),
        flight({"direction 0xFF: three left", 0x0080, 0x0100, 0xFF, 0x00, {}, 0x0083, 0x00FD, 0x00, 1}),
        flight({"direction 2: five right", 0x0080, 0x0100, 0x02, 0x00, {}, 0x0083, 0x0105, 0x00, 1}),
        flight({"direction 0xFE: five left", 0x0080, 0x0100, 0xFE, 0x00, {}, 0x0083, 0x00FB, 0x00, 1}),
        flight({"direction 0x3F: 0x7F right", 0x0080, 0x0100, 0x3F, 0x00, {}, 0x0083, 0x017F, 0x00, 1}),
        flight({"direction 0x40 reads as negative: 0x81 left", 0x0080, 0x0100, 0x40, 0x00, {}, 0x0083, 0x007F, 0x00, 1}),
        flight({"falling phase counts down", 0x0080, 0x0100, 0x01, 0x05, {}, 0x0083, 0x0103, 0x04, 1}),
        flight({"rising", 0x0080, 0x0100, 0x01, 0x10, {}, 0x007E, 0x0103, 0x0F, 1}),
        flight({"rising through floor is not tested", 0x0080, 0x0100, 0x01, 0x17, {{cell(0x7D, 0x103), 0x00}},
                0x007D, 0x0103, 0x16, 1}),
        flight({"X wraps left of 0", 0x0080, 0x0001, 0xFF, 0x00, {}, 0x0083, 0xFFFE, 0x00, 1}),
        flight({"X carries into the next page", 0x0080, 0x01FE, 0x01, 0x00, {}, 0x0083, 0x0201, 0x00, 1}),
        flight({"Y carries into the next page", 0x00FE, 0x0100, 0x01, 0x00, {}, 0x0101, 0x0103, 0x00, 1}),
        flight({"Y wraps above 0", 0x0001, 0x0100, 0x01, 0x17, {{cell(0x0001, 0x103), 0x60}}, 0xFFFE, 0x0103, 0x16, 1}),
    });
}

// Where the arc turns: phase 0x0B takes its step down, 0x0C its step up (steps of 5 and 4 in
// place of the table's zeros there).
TEST(Projectiles, TheArcTurnsAtPhase0C)
{
    // With 0 at both phases the projectile would not move vertically at either, and the side of
    // the turn that each belongs to could not be seen. Now 0x0B must give 0x80 + 5 = 0x85 and 0x0C
    // must give 0x80 - 4 = 0x7C.
    std::vector<u8> arc = kArc;
    arc[0x0B] = 5;
    arc[0x0C] = 4;
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0, 0x3439, arc);
    rig_run_cases(cart, {
        flight({"0x0B falls", 0x0080, 0x0100, 0x01, 0x0B, {}, 0x0085, 0x0103, 0x0A, 1}),
        flight({"0x0C rises", 0x0080, 0x0100, 0x01, 0x0C, {}, 0x007C, 0x0103, 0x0B, 1}),
    });
}

// The wall test reads the cell at the new X and the old Y, the floor test the one at the new X and
// the new Y. Blocks up to 0x37 count as walls and those up to 0x47 as floor. A bounce takes off a
// fixed 3 whatever the step was: phase 0x0B has step 0, so landing at 0x8E leaves Y at 0x8B. A
// projectile that is stopped keeps its old position and phase, and only its state goes to 0.
TEST(Projectiles, WallsFloorsAndBlockSix)
{
    // Y 0x008E is in row 7, after the fall of 3 in row 8.
    rig_run_cases(arc_cart(), {
        flight({"bounce on floor: back up 3, the arc from its top", 0x008E, 0x0100, 0x01, 0x05,
                {{cell(0x91, 0x103), 0x40}}, 0x008E, 0x0103, 0x17, 1}),
        flight({"bounce across a page: back up 3 into the page above", 0x00FE, 0x0100, 0x01, 0x05,
                {{cell(0x101, 0x103), 0x40}}, 0x00FE, 0x0103, 0x17, 1}),
        flight({"a wall below the falling one is floor too", 0x008E, 0x0100, 0x01, 0x00,
                {{cell(0x91, 0x103), 0x10}}, 0x008E, 0x0103, 0x17, 1}),
        flight({"floor 0x47 bounces", 0x008E, 0x0100, 0x01, 0x05, {{cell(0x91, 0x103), 0x47}}, 0x008E, 0x0103, 0x17, 1}),
        flight({"floor 0x48 is open", 0x008E, 0x0100, 0x01, 0x00, {{cell(0x91, 0x103), 0x48}}, 0x0091, 0x0103, 0x00, 1}),
        flight({"phase 0x0B still falls, so it lands", 0x008E, 0x0100, 0x01, 0x0B, {{cell(0x8E, 0x103), 0x40}}, 0x008B,
                0x0103, 0x17, 1}),
        flight({"a wall stops it where it was", 0x008E, 0x0100, 0x01, 0x05, {{cell(0x8E, 0x103), 0x37}}, 0x008E,
                0x0100, 0x05, 0, {{sA460, 2}, {sA478, 0}, {sA220, 0}}}),
        flight({"wall 0x38 is open", 0x008E, 0x0100, 0x01, 0x05, {{cell(0x8E, 0x103), 0x38}}, 0x0091, 0x0103, 0x04, 1}),
        flight({"block 6 as a wall", 0x008E, 0x0100, 0x01, 0x05, {{cell(0x8E, 0x103), 0x06}}, 0x008E, 0x0100, 0x05, 0,
                {{sA460, 2}, {sA478, 1}, {sA220, 0xFF}, {sA24E, 0x01}}}),
        flight({"block 6 landed on", 0x008E, 0x0100, 0x01, 0x05, {{cell(0x91, 0x103), 0x06}}, 0x008E, 0x0100, 0x05, 0,
                {{sA460, 2}, {sA478, 1}, {sA220, 0xFF}}}),
        flight({"block 6 passed while rising", 0x0081, 0x0100, 0x01, 0x12, {{cell(0x7E, 0x103), 0x06}}, 0x007E,
                0x0103, 0x11, 1, {{sA478, 0}}}),
    });
}

// The block-6 bump is a record of kind 1 at the lookup's point; the pass moves both records and
// nothing after them, though the bytes there would make a record in flight in the open.
TEST(Projectiles, BlockSixBumpAndThePass)
{
    // Read as a record, these bytes are state 1, Y 0x0050, X 0x0200, direction 0x01 and phase 0.
    // They go to sA89F + 1, which is 0x10 past the second record, where a third one would start.
    // The vector is static so that the setup lambda can use it without a capture.
    static const std::vector<u8> kPastTheRecords = {0x01, 0x50, 0x00, 0x00, 0x02, 0x01, 0x00};
    RigCart cart = arc_cart();
    // The bump record's far jump stands aside for an instrument that notes B and the lookup's
    // point (hFFB7, hFFB9) on arrival.
    rig_intercept(kBumpRecord, [](GBContext* m) {
        // The notes go to work RAM at 0xC001 to 0xC005, to be read back once the call is over.
        // rig_ret then returns to the caller, so the rest of the pass still runs and the second
        // record is reached.
        rig_poke(m, 0xC001, m->b);
        rig_poke16(m, 0xC002, rig_peek16(m, hFFB7));
        rig_poke16(m, 0xC004, rig_peek16(m, hFFB9));
        rig_ret(m);
    });
    // The first record meets block 6 sideways: the cell lies at its old Y 0x8E and its new X 0x100
    // + 3 = 0x103. The second flies in the open, so it must move even though the first has just
    // been removed.
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        map({{cell(0x8E, 0x103), 0x06}})(m);
        rig_set(m, {sA880, 1});
        rig_set(m, {RIG_WORD | (sA880 + 1), 0x008E});
        rig_set(m, {RIG_WORD | (sA880 + 3), 0x0100});
        rig_set(m, {sA880 + 5, 0x01});
        rig_set(m, {sA890, 1});
        rig_set(m, {RIG_WORD | (sA890 + 1), 0x0050});
        rig_set(m, {RIG_WORD | (sA890 + 3), 0x0200});
        rig_set(m, {sA890 + 5, 0xFF});
        for (u16 i = 0; i < kPastTheRecords.size(); i++)
            rig_poke(m, (u16)(sA89F + 1 + i), kPastTheRecords[i]);
    }, kMoveAll);
    for (u16 i = 0; i < kPastTheRecords.size(); i++)
        EXPECT_EQ(rig_peek(ctx, (u16)(sA89F + 1 + i)), kPastTheRecords[i]) << "no third record";
    EXPECT_EQ(rig_peek(ctx, 0xC001), 1) << "kind 1";
    // The point handed on is the one that the wall test looked up, with the old Y and the new X,
    // and not the position kept in the record, whose X is 0x0100.
    EXPECT_EQ(rig_peek16(ctx, 0xC002), 0x008E) << "the point's Y";
    EXPECT_EQ(rig_peek16(ctx, 0xC004), 0x0103) << "the point's X";
    // The list must hold this one call and nothing else, so the second record, in the open, makes
    // no bump of its own.
    EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kBumpRecord});
    EXPECT_EQ(rig_peek(ctx, sA880), 0);
    EXPECT_EQ(rig_peek(ctx, sA890), 1);
    EXPECT_EQ(rig_peek16(ctx, sA890 + 1), 0x0053);
    EXPECT_EQ(rig_peek16(ctx, sA890 + 3), 0x01FD);
    gb_context_destroy(ctx);
    // The hook is set without naming a cart or a machine and so outlives this context. Left in
    // place it would also catch the bump calls of later tests.
    rig_clear_hooks();
}

// ---- drawing and hits ---------------------------------------------------------------------------------

// The camera at (0x0010, 0x0020); the projectile in record 1 at (Y 0x0030, X 0x0040): on screen
// at (0x66, 0x70).
RigCase draw(const char* name, u8 y, u8 x, u8 dir, u8 frame, std::vector<RigVal> more, std::vector<RigVal> expect)
{
    // Position and camera differ in their high bytes, yet the screen point follows from the low
    // bytes alone: Y 0x30 - 0x10 + 0x46 = 0x66 and X 0x40 - 0x20 + 0x50 = 0x70. sA246 starts at
    // 0x55, so a case that expects 0 there proves that the drawing clears it.
    std::vector<RigVal> set = {{sA890, 1}, {sA890 + 1, y}, {sA890 + 2, 0x01}, {sA890 + 3, x}, {sA890 + 4, 0x02},
                               {sA890 + 5, dir}, {RIG_WORD | hFFC8, 0x0210}, {RIG_WORD | hFFCA, 0x0120},
                               {hFF97, frame}, {RIG_HL, sA890}, {sA246, 0x55}, {sA460, 0}};
    set.insert(set.end(), more.begin(), more.end());
    expect.push_back({RIG_HL, sA890});
    return {name, kDrawOne, set, expect};
}

// The metasprite far jumps seen (the drawer's own bank selects are seen too).
int drawings(const GBContext* m)
{
    // Counting one address, instead of comparing the whole list, keeps the result independent of
    // the other calls that were seen.
    std::vector<u16> calls = rig_call_addrs(m);
    return (int)std::count(calls.begin(), calls.end(), kDraw);
}

RigCart draw_cart()
{
    // With the plain metasprites the sprite number turns up as the tile of the first sprite entry,
    // and this is what lets a check read at sA100 + 2 which sprite was drawn.
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    return cart;
}

TEST(Projectiles, DrawnInTheBandOfTheScreen)
{
    // The sprite is 0xB4 for right or 0xB0 for left, plus bits 1 and 2 of hFF97: 0x06 gives 3 and
    // so 0xB7, 0xF9 gives 0 and so 0xB0. Screen X is tested before Y is stored, as hFFC4 is still
    // 0 when X removes the projectile. Y is tested before the sprite is chosen, as hFFC6 is still
    // 0 when Y does. The X band that removes runs from 0xC0 to 0xCF.
    rig_watch(kDraw);
    auto drawn = [](u8 sprite) {
        return [sprite](GBContext* m) {
            EXPECT_EQ(drawings(m), 1);
            EXPECT_EQ(rig_peek(m, sA100 + 2), sprite) << "the sprite's tile";
        };
    };
    auto gone = [](GBContext* m) { EXPECT_EQ(drawings(m), 0); };
    // The case is taken by value, so the check goes onto a copy, and draw() can go on returning
    // plain cases without one.
    auto with = [](RigCase c, std::function<void(GBContext*)> check) {
        c.check = check;
        return c;
    };
    rig_run_cases(draw_cart(), {
        with(draw("right, frame 3", 0x30, 0x40, 0x01, 0x06, {},
                  {{sA890, 1}, {hFFC4, 0x66}, {hFFC5, 0x70}, {hFFC6, 0xB7}, {hFFBB, 1}, {sA25D, 0x30},
                   {sA25F, 0x40}, {sA212, 0x01}, {sA246, 0}}),
             drawn(0xB7)),
        with(draw("left, frame 0", 0x30, 0x40, 0xFF, 0xF9, {}, {{sA890, 1}, {hFFC6, 0xB0}}), drawn(0xB0)),
        with(draw("left, frame 2", 0x30, 0x40, 0xFF, 0x04, {}, {{sA890, 1}, {hFFC6, 0xB2}}), drawn(0xB2)),
        with(draw("screen X 0xBF stays", 0x30, 0x8F, 0x01, 0, {}, {{sA890, 1}, {hFFC5, 0xBF}}), drawn(0xB4)),
        // Removed while B is newly pressed in form 3: the drawing fires nothing into the free records.
        with(draw("screen X 0xC0 goes", 0x30, 0x90, 0x01, 0,
                  {{hFF81, 0x02}, {sA216, 3}, {sA291, 0}, {sA24F, 0}, {sA22B, 0xFF}, {sA880, 0}},
                  {{sA890, 0}, {hFFC5, 0xC0}, {hFFC4, 0}, {sA880, 0}, {sA460, 0}}),
             gone),
        with(draw("screen X 0xCF goes (left of the screen)", 0x30, 0x9F, 0xFF, 0, {}, {{sA890, 0}, {hFFC5, 0xCF}}),
             gone),
        with(draw("screen X 0xD0 stays", 0x30, 0xA0, 0xFF, 0, {}, {{sA890, 1}, {hFFC5, 0xD0}}), drawn(0xB0)),
        with(draw("screen Y 0xC0 goes", 0x8A, 0x40, 0x01, 0, {}, {{sA890, 0}, {hFFC4, 0xC0}, {hFFC6, 0}}), gone),
    });
    rig_clear_hooks();
}

// The drawing pass takes both records, the second one too, and skips a free record.
TEST(Projectiles, TheDrawingPassTakesEveryRecordInFlight)
{
    rig_watch(kDraw);
    // A record at (Y 0x0230, X 0x0200 + x): x = 0x40 is on screen at X 0x70, x = 0x90 at 0xC0.
    auto rec = [](u16 r, u8 state, u8 x) {
        // Only X differs between the records. The low byte of Y is 0x30 with the camera at 0x10,
        // so both sit at screen Y 0x66 and X alone decides which of them leaves.
        return std::vector<RigVal>{{r, state}, {RIG_WORD | (r + 1), 0x0230}, {RIG_WORD | (r + 3), (u16)(0x0200 | x)},
                                   {(u16)(r + 5), 0x01}};
    };
    auto pass = [&](const char* name, std::vector<RigVal> r0, std::vector<RigVal> r1, std::vector<RigVal> expect,
                    int drawn) {
        // hFFC5 keeps the screen X of the last record handled, so its expected value tells how far
        // the pass got: 0x78 comes from the second record at 0x48, and 0 means that no record was
        // worked on.
        std::vector<RigVal> set = {{RIG_WORD | hFFC8, 0x0210}, {RIG_WORD | hFFCA, 0x0120}, {hFF97, 0}};
        set.insert(set.end(), r0.begin(), r0.end());
        set.insert(set.end(), r1.begin(), r1.end());
        RigCase c{name, kDrawAll, set, expect};
        c.check = [drawn](GBContext* m) { EXPECT_EQ(drawings(m), drawn); };
        return c;
    };
    rig_run_cases(draw_cart(), {
        pass("both on screen", rec(sA880, 1, 0x40), rec(sA890, 1, 0x48), {{sA880, 1}, {sA890, 1}, {hFFC5, 0x78}}, 2),
        pass("the first leaves the screen", rec(sA880, 1, 0x90), rec(sA890, 1, 0x40),
             {{sA880, 0}, {sA890, 1}, {hFFC5, 0x70}}, 1),
        pass("the second leaves the screen", rec(sA880, 1, 0x40), rec(sA890, 1, 0x90),
             {{sA880, 1}, {sA890, 0}, {hFFC5, 0xC0}}, 1),
        pass("a free record is not drawn", rec(sA880, 0, 0x40), rec(sA890, 1, 0x48), {{sA880, 0}, {hFFC5, 0x78}}, 1),
        pass("nothing in flight", rec(sA880, 0, 0x40), rec(sA890, 0, 0x90), {{hFFC5, 0}}, 0),
    });
    rig_clear_hooks();
}

// An object whose box (widened by 6) holds the projectile: one that projectiles hurt (class bit 2)
// is marked, any other only stops the projectile; the projectile is drawn in the frame it hits.
TEST(Projectiles, HitsOnObjects)
{
    rig_watch(kDraw);
    // The object sits exactly on the projectile's screen point, 0x66 and 0x70, with a box of -4 to
    // +4 both ways, so its class and its event byte alone decide the outcome.
    auto object = [](u8 slot, u8 cls, u8 event) {
        u16 b = (u16)(sAD00 + slot * 0x20);
        return std::vector<RigVal>{{(u16)(b + 9), 0x66}, {(u16)(b + 10), 0x70}, {(u16)(b + 0x12), cls},
                                   {(u16)(b + 0x13), 0xFC}, {(u16)(b + 0x14), 0x04}, {(u16)(b + 0x15), 0xFC},
                                   {(u16)(b + 0x16), 0x04}, {(u16)(b + 0x17), event}};
    };
    auto drawn = [](GBContext* m) { EXPECT_EQ(drawings(m), 1); };
    auto with = [&](RigCase c) {
        c.check = drawn;
        return c;
    };
    // Both kinds of hit free the record and set sA246 to 0x02. Class 0x04 also gets 0x02 in the
    // object's event byte at +0x17, while class 0x40 leaves that byte alone and sets sA460
    // instead. Class 0x84 has bit 2 as well, but is passed all the same, and so is an object whose
    // event byte already holds 0x08.
    rig_run_cases(draw_cart(), {
        with(draw("hurt", 0x30, 0x40, 1, 0, object(4, 0x04, 0),
                  {{sA890, 0}, {sAD00 + 0x80 + 0x17, 0x02}, {sA246, 0x02}, {sA460, 0}})),
        with(draw("stopped", 0x30, 0x40, 1, 0, object(4, 0x40, 0),
                  {{sA890, 0}, {sAD00 + 0x80 + 0x17, 0x00}, {sA246, 0x02}, {sA460, 0x02}})),
        with(draw("an item is passed", 0x30, 0x40, 1, 0, object(4, 0x84, 0), {{sA890, 1}, {sA246, 0}, {sA460, 0}})),
        with(draw("class 0 is passed", 0x30, 0x40, 1, 0, object(4, 0x00, 0), {{sA890, 1}, {sA246, 0}})),
        with(draw("an object stood on is passed", 0x30, 0x40, 1, 0, object(4, 0x04, 0x08),
                  {{sA890, 1}, {sA246, 0}, {sAD00 + 0x80 + 0x17, 0x08}})),
    });
    rig_clear_hooks();
}

// The hit test alone at a test point: the box of the object at (0x60, 0x70), -8..+8 both ways,
// widened by 6: rows 0x52-0x6D, columns 0x62-0x7D. One projectile strikes every object it meets.
TEST(Projectiles, HitTestEdges)
{
    // The lower edge belongs to the box and the upper one does not: 0x60 - 8 - 6 = 0x52 still
    // hits, while 0x60 + 8 + 6 = 0x6E already misses. Two objects with the same box in slots 2 and
    // 11 show that the pass goes on after its first hit.
    auto at = [](const char* name, u8 y, u8 x, bool hit) {
        std::vector<RigVal> set = {{hFFC4, y}, {hFFC5, x}, {sA246, 0}};
        for (u8 slot : {2, 11}) {
            u16 b = (u16)(sAD00 + slot * 0x20);
            set.insert(set.end(), {{(u16)(b + 9), 0x60}, {(u16)(b + 10), 0x70}, {(u16)(b + 0x12), 0x06},
                                   {(u16)(b + 0x13), 0xF8}, {(u16)(b + 0x14), 0x08}, {(u16)(b + 0x15), 0xF8},
                                   {(u16)(b + 0x16), 0x08}});
        }
        u8 ev = hit ? 0x02 : 0x00;
        // The sA2A9 to sA2AF values are the object's own class, box and position. They are
        // expected on a miss as well, so the copy does not depend on the outcome.
        return RigCase{name, kHitTest, set,
                       {{sA246, ev}, {sAD00 + 0x40 + 0x17, ev}, {sAD00 + 0x160 + 0x17, ev}, {sA2AE, 0x60},
                        {sA2AF, 0x70}, {sA2A9, 0x06}, {sA2AA, 0xF8}, {sA2AD, 0x08}}};
    };
    // The pass ends with the table's last slot: the engine's bytes after it (0xAFFB-0xAFFF) and the
    // block map's at 0xB0F2 would make an object that stops a projectile at (0x20, 0x20).
    RigCase past = at("nothing past the last slot", 0x20, 0x20, false);
    // The bytes describe an object of class 0x40 around the test point. Were they read as one,
    // sA460 would change and sA2A9 would hold 0x40 in place of the 0x06 of the real objects.
    past.set.insert(past.set.end(), {{sAFFF - 4, 0x40}, {sAFFF - 3, 0xF8}, {sAFFF - 2, 0x08}, {sAFFF - 1, 0xF8},
                                     {sAFFF, 0x08}, {sB000 + 0xF2, 0x20}, {sB000 + 0xF3, 0x20}, {sA460, 0}});
    past.expect.push_back({sA460, 0});
    rig_run_cases(rig_game_cart(), {
        past,
        at("top-left", 0x52, 0x62, true),
        at("bottom-right", 0x6D, 0x7D, true),
        at("a row above", 0x51, 0x62, false),
        at("a row below", 0x6E, 0x70, false),
        at("a column left", 0x60, 0x61, false),
        at("a column right", 0x60, 0x7E, false),
    });
}

// ---- damage and the fall-out --------------------------------------------------------------------------

std::vector<RigVal> hurt(u8 request, u8 form)
{
    // sA222 and sA201 start at 0x44 and 0x20, which the fall-out overwrites, so a case that still
    // finds them knows that it did not begin.
    return {{sA224, request}, {sA216, form}, {sA217, 0}, {sA222, 0x44}, {sA201, 0x20}, {hFFF8, 0},
            {RIG_ROM_BANK, 0x01}};
}

TEST(Damage, FormsAndTheFallOut)
{
    // The fall-out starts at phase 0x5F, the last of the 0x60 entries in the step table that
    // fall_cart() builds, and counts down from there. Form 0 falls on a request of any size tried
    // here, form 3 only on 0x80, and otherwise forms 2 and 3 drop to 1 and form 1 to 0.
    const std::vector<RigVal> falls = {{sA224, 0xFF}, {sA222, 0}, {sA201, 0x5F}, {sA217, 0}};
    rig_run_cases(rig_game_cart(), {
        {"no request", kDamage, hurt(0, 3), {{sA224, 0}, {sA216, 3}, {sA201, 0x20}, {sA222, 0x44}}},
        {"fatal in form 3", kDamage, hurt(0x80, 3), falls},
        {"form 0", kDamage, hurt(0x0F, 0), falls},
        {"form 0, any request", kDamage, hurt(0x01, 0), falls},
        {"form 1 drops to 0, no colour request", kDamage, hurt(0x0F, 1),
         {{sA224, 0}, {sA216, 0}, {sA217, 0x80}, {hFFF8, 0}, {sA201, 0x20}}},
        {"form 3 becomes 1 through bank 01", kDamage, hurt(0x0F, 3),
         {{sA224, 0}, {sA216, 1}, {sA217, 0x80}, {hFFF8, 7}, {sA222, 0x44}}},
        {"form 2 becomes 1", kDamage, hurt(0x20, 2), {{sA224, 0}, {sA216, 1}, {sA217, 0x80}}},
        {"the fall-out from a later phase", kFallLate, hurt(0, 2), {{sA224, 0xFF}, {sA222, 0}, {sA201, 0x17}}},
    });
}

// The step table: entry n = n - 0x30 (signed), entry 1 = +5; the camera at Y 0x0000 puts the
// player's screen Y at Y + 0x62.
RigCart fall_cart()
{
    RigCart cart = rig_game_cart();
    // Each step names its own entry, so a wrong index shows in Y: phase 0x10 moves by 0x10 - 0x30
    // = -0x20 and phase 0x40 by +0x10. Entry 1 would be a large step up and becomes +5, because
    // that phase repeats and has to carry the player down.
    std::vector<u8> steps(0x60);
    for (int n = 0; n < 0x60; n++)
        steps[n] = (u8)(n - 0x30);
    steps[1] = 5;
    rig_table(&cart, 0, 0x31EF, steps);
    rig_plain_metasprites(&cart);
    return cart;
}

RigCase fall(const char* name, u16 y, u8 phase, std::vector<RigVal> expect)
{
    // sA266 starts at 0x1234 and hFF9B at 4, so a case can tell a fall that ended, which rewrites
    // both, from one that goes on.
    return {name,
            kFallStep,
            {{RIG_WORD | hFFC0, y}, {RIG_WORD | hFFC8, 0x0000}, {RIG_WORD | hFFC2, 0x0100},
             {RIG_WORD | hFFCA, 0x00C0}, {sA201, phase}, {sA224, 0xFF}, {sA216, 2}, {sA217, 0x40}, {hFF9B, 4},
             {sA468, 0}, {hFFBB, 0}, {RIG_WORD | sA266, 0x1234}},
            expect};
}

TEST(Damage, FallOutSteps)
{
    rig_watch(kFallSprite);
    // The falling sprite keeps its stored priority: in front of the background.
    auto with_sprite = [](RigCase c) {
        c.check = [](GBContext* m) {
            std::vector<u16> calls = rig_call_addrs(m);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), kFallSprite), 1);
            // The loop visits the attribute byte of each of the 40 four-byte sprite entries
            // between sA100 and sA1A0. Bit 7 there would put the sprite behind background colours
            // 1 to 3.
            for (u16 a = sA100 + 3; a < sA1A0; a += 4)
                EXPECT_EQ(rig_peek(m, a) & 0x80, 0) << std::hex << a;
        };
        return c;
    };
    // The step changes only the low byte of Y: 0x01F0 + 0x10 gives 0x0100 and not 0x0200. The fall
    // ends when the screen Y after the step lies in 0xB0 to 0xBF: 0x49 + 5 + 0x62 = 0xB0 ends it,
    // 0x59 + 5 + 0x62 = 0xC0 does not. Ending sets form 0 and puts 0x00C0, the value given to
    // hFFCA, into sA266.
    rig_run_cases(fall_cart(), {
        with_sprite(fall("a step up, the next phase", 0x0120, 0x10, {{RIG_WORD | hFFC0, 0x0100}, {sA201, 0x0F},
                                                                     {sA23B, 0x62}, {hFF9B, 4}})),
        with_sprite(fall("the low byte wraps alone", 0x01F0, 0x40, {{RIG_WORD | hFFC0, 0x0100}, {sA201, 0x3F}})),
        with_sprite(fall("phase 1 repeats", 0x0120, 0x01, {{RIG_WORD | hFFC0, 0x0125}, {sA201, 0x01}})),
        with_sprite(fall("screen Y 0xB0 ends it", 0x0049, 0x01,
                         {{RIG_WORD | hFFC0, 0x004E}, {sA23B, 0xB0}, {sA201, 0x01}, {sA468, 2}, {sA216, 0},
                          {sA217, 0}, {RIG_WORD | sA266, 0x00C0}, {hFF9B, 9}, {sA224, 0xFF}})),
        with_sprite(fall("screen Y 0xBF ends it", 0x0058, 0x01, {{sA23B, 0xBF}, {hFF9B, 9}})),
        with_sprite(fall("screen Y 0xC0 does not", 0x0059, 0x01, {{sA23B, 0xC0}, {hFF9B, 4}, {sA201, 1}})),
        with_sprite(fall("nor above the screen (not drawn)", 0x007E, 0x01,
                         {{sA23B, 0xE5}, {hFF9B, 4}, {RIG_WORD | sA266, 0x1234}})),
    });
    rig_clear_hooks();
}

} // namespace
