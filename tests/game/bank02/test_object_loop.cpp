// The object update loop of the normal levels: the camera windows and the spawn direction, the
// player's reference point, the engine counter, and the slot states (activation, keeping,
// parking, removal, behaviour) with their windows' edges and the counter's parity.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

constexpr u16 kLoop = 0x4000;
constexpr u16 kBehaviour16 = 0x3A50, kDraw = 0x3C80, kRemove = 0x3C6C;

// The stubs of the behaviour, drawing and removal, in the order they were called.
std::vector<u16> loop_calls(const GBContext* m) { return calls_among(m, {kBehaviour16, kDraw, kRemove}); }

struct Camera {
    u16 x, y, prev_x;
};

// An empty object list: the spawner's cursor on the trailing end marker.
void empty_list(GBContext* m)
{
    for (u16 a = sAB00; a < sAB00 + 12; a++)
        rig_poke(m, a, 0xFF);
    put_be(m, sAF1E, sAB06);
}

void set_camera(GBContext* m, const Camera& c)
{
    empty_list(m);
    rig_poke16(m, hFFCA, c.x);
    rig_poke16(m, hFFC8, c.y);
    put_be(m, sAF24, c.prev_x);
}

struct WindowCase {
    const char* name;
    Camera cam;
    u16 act_x[2], spawn_x[2], keep_x[2], act_y[2], keep_y[2]; // upper, lower
    u8 direction, column_high, column_low;
};

TEST(ObjectLoop, WindowsAndSpawnDirection)
{
    const WindowCase cases[] = {
        {"moved right", {0x0234, 0x0150, 0x0230}, {0x0294, 0x01D4}, {0x02A4, 0x01C4}, {0x02D4, 0x0194},
         {0x01B0, 0x00F0}, {0x01F0, 0x00B0}, 0x01, 0x02, 0xA0},
        {"moved left near the origin", {0x0050, 0x0030, 0x0058}, {0x00B0, 0x0000}, {0x00C0, 0x0000},
         {0x00F0, 0x0000}, {0x0090, 0x0000}, {0x00D0, 0x0000}, 0xFF, 0x00, 0x00},
        {"left across a page: high bytes first", {0x00FF, 0x00A0, 0x0100}, {0x015F, 0x009F}, {0x016F, 0x008F},
         {0x019F, 0x005F}, {0x0100, 0x0040}, {0x0140, 0x0000}, 0xFF, 0x00, 0x88},
        {"exactly 0x60: the lower bound is 0", {0x0060, 0x0060, 0x0050}, {0x00C0, 0x0000}, {0x00D0, 0x0000},
         {0x0100, 0x0000}, {0x00C0, 0x0000}, {0x0100, 0x0000}, 0x01, 0x00, 0xD0},
        {"did not move: the direction is the camera's low byte", {0x0123, 0x0100, 0x0123}, {0x0183, 0x00C3},
         {0x0193, 0x00B3}, {0x01C3, 0x0083}, {0x0160, 0x00A0}, {0x01A0, 0x0060}, 0x23, 0xFF, 0x5A},
    };
    RigCart cart = rig_game_cart();
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            set_camera(g, c.cam);
            rig_poke(g, sAF01, 0x5A);
            rig_poke16(g, hFFC2, 0x01FA);
            rig_poke16(g, hFFC0, 0x00F0);
        }), kLoop);
        EXPECT_EQ(get_be(m, sAF0A), c.act_x[0]);
        EXPECT_EQ(get_be(m, sAF0C), c.act_x[1]);
        EXPECT_EQ(get_be(m, sAF12), c.spawn_x[0]);
        EXPECT_EQ(get_be(m, sAF14), c.spawn_x[1]);
        EXPECT_EQ(get_be(m, sAF1A), c.keep_x[0]);
        EXPECT_EQ(get_be(m, sAF1C), c.keep_x[1]);
        EXPECT_EQ(get_be(m, sAF0E), c.act_y[0]);
        EXPECT_EQ(get_be(m, sAF10), c.act_y[1]);
        EXPECT_EQ(get_be(m, sAF16), c.keep_y[0]);
        EXPECT_EQ(get_be(m, sAF18), c.keep_y[1]);
        EXPECT_EQ(rig_peek(m, sAF22), c.direction);
        EXPECT_EQ(rig_peek(m, sAF00), c.column_high);
        EXPECT_EQ(rig_peek(m, sAF01), c.column_low);
        // The player's reference point, little-endian: X + 8 and Y + 0x20 with their carries.
        EXPECT_EQ(rig_peek16(m, sAF30), 0x0202);
        EXPECT_EQ(rig_peek16(m, sAF32), 0x0110);
        // The camera of this call is kept for the next.
        EXPECT_EQ(get_be(m, sAF24), c.cam.x);
        gb_context_destroy(m);
    }
}

TEST(ObjectLoop, CounterMovesOnEverySecondCall)
{
    rig_run_cases(rig_game_cart(), {
        {"toggle to 1: counted", kLoop, {kBank02, {sAF08, 0}, {hFFF0, 0x41}}, {{sAF08, 1}, {hFFF0, 0x42}}},
        {"toggle to 0: not counted", kLoop, {kBank02, {sAF08, 1}, {hFFF0, 0x41}}, {{sAF08, 0}, {hFFF0, 0x41}}},
        {"the counter wraps", kLoop, {kBank02, {sAF08, 0}, {hFFF0, 0xFF}}, {{sAF08, 1}, {hFFF0, 0x00}}},
    });
}

// ---- the slots ------------------------------------------------------------------------------

// The camera at X 0x0200, Y 0x0100, not moving (the spawner does nothing): activation X
// 0x01A0-0x0260, Y 0x00A0-0x0160; keep X 0x0160-0x02A0, Y 0x0060-0x01A0.
constexpr Camera kStill = {0x0200, 0x0100, 0x0200};

struct Obj {
    int slot;
    u8 status;
    u16 x, y;
    u8 origin_high = 0xAB;
    u8 events = 0;
};

// The record as the last load left it: bytes 0x80 + i, the kind `last_kind`.
std::vector<u8> last_record(u8 last_kind)
{
    std::vector<u8> v(32);
    for (int i = 0; i < 32; i++)
        v[i] = (u8)(0x80 + i);
    v[kKind] = last_kind;
    return v;
}

// One object, the counter's parity chosen (sAF08 = 1: this call does not count).
void one_object(GBContext* m, const Obj& o, u8 counter, u8 last_kind = 0x03)
{
    set_camera(m, kStill);
    put_bytes(m, hFFD0, last_record(last_kind));
    rig_poke(m, sAF08, 1);
    rig_poke(m, hFFF0, counter);
    rig_poke(m, sAF40, 5);
    rig_poke(m, sAF41, 2);
    u16 s = slot_base(o.slot);
    put_be(m, (u16)(s + kX), o.x);
    put_be(m, (u16)(s + kY), o.y);
    rig_poke(m, (u16)(s + kKind), 0x07);
    rig_poke(m, (u16)(s + kOrigin), o.origin_high);
    rig_poke(m, (u16)(s + kOrigin + 1), 0x20);
    rig_poke(m, (u16)(s + kStatus), o.status);
    rig_poke(m, (u16)(s + kShape), 0x02);
    rig_poke(m, (u16)(s + kHeldClass), 0x45);
    rig_poke(m, (u16)(s + kClass), 0x46);
    rig_poke(m, (u16)(s + kEvents), o.events);
}

// Back in bank 02, as the far calls return.
void back_in_bank02(GBContext* c)
{
    rig_select_bank(c, 0x02);
    c->a = 0x02;
    rig_ret(c);
}
void behaviour_ran(GBContext* c)
{
    rig_poke(c, sAF09, 1);
    back_in_bank02(c);
}
void drawn(GBContext* c) { back_in_bank02(c); }
void removed(GBContext* c)
{
    for (u16 a = hFFD0; a <= hFFEF; a++)
        rig_poke(c, a, 0);
    rig_poke(c, sAF26, 0);
    rig_poke(c, sAF3E, 2);
    back_in_bank02(c);
}

class ObjectSlots : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_box_tables(&cart);
        // The loop alone: the far calls into bank 16 and the level bank stand in natively (and
        // are noted): the behaviour reports that it ran (sAF09 = 1), the drawing draws nothing,
        // the removal clears the record as 16:72D7 does.
        rig_intercept(kBehaviour16, behaviour_ran);
        rig_intercept(kDraw, drawn);
        rig_intercept(kRemove, removed);
    }
    GBContext* run(const Obj& o, u8 counter, u8 last_kind = 0x03)
    {
        return rig_call_modes(cart, in_bank02([&](GBContext* m) { one_object(m, o, counter, last_kind); }), kLoop);
    }
};

struct ActivationCase {
    const char* name;
    u16 x, y;
    u8 counter;
    bool activated;
};

TEST_F(ObjectSlots, ActivationInsideBothWindowsOnEvenFrames)
{
    const ActivationCase cases[] = {
        {"inside", 0x0200, 0x0100, 0x10, true},
        {"upper X edge", 0x0260, 0x0100, 0x10, true},
        {"lower X edge", 0x01A0, 0x0100, 0x10, true},
        {"upper Y edge", 0x0200, 0x0160, 0x10, true},
        {"lower Y edge", 0x0200, 0x00A0, 0x10, true},
        {"X one past", 0x0261, 0x0100, 0x10, false},
        {"X one short", 0x019F, 0x0100, 0x10, false},
        {"X a page short (the high byte alone decides)", 0x00F0, 0x0100, 0x10, false},
        {"Y one past", 0x0200, 0x0161, 0x10, false},
        {"Y one short", 0x0200, 0x009F, 0x10, false},
        {"inside on an odd frame", 0x0200, 0x0100, 0x11, false},
    };
    for (const ActivationCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = run({15, 1, c.x, c.y}, c.counter);
        const u16 s = slot_base(15);
        EXPECT_EQ(rig_peek(m, (u16)(s + kStatus)), c.activated ? 2 : 1);
        EXPECT_EQ(rig_peek(m, (u16)(s + kClass)), c.activated ? 0x45 : 0x46);
        EXPECT_EQ(rig_peek(m, sAF40), c.activated ? 4 : 5);
        EXPECT_EQ(rig_peek(m, sAF41), c.activated ? 3 : 2);
        EXPECT_EQ(rig_peek(m, sAF3E), c.activated ? 1 : 0);
        // An object activated (or not) this frame runs no behaviour; the activation works on the
        // slot, the record stays as the last load left it.
        EXPECT_EQ(loop_calls(m), std::vector<u16>{});
        EXPECT_EQ(get_bytes(m, hFFD0, 32), last_record(0x03));
        gb_context_destroy(m);
    }
}

TEST_F(ObjectSlots, RemovalInXOnOddFramesOnly)
{
    struct Case {
        const char* name;
        u8 status;
        u16 x;
        u8 counter;
        bool removed;
    } cases[] = {
        {"loaded, one past the keep window", 1, 0x02A1, 0x11, true},
        {"active, one short of it", 2, 0x015F, 0x11, true},
        {"active, a page past it (the high byte alone decides)", 2, 0x0300, 0x11, true},
        {"active on the upper edge", 2, 0x02A0, 0x11, false},
        {"active far out on an even frame", 2, 0x0400, 0x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = run({6, c.status, c.x, 0x0100}, c.counter);
        const u16 s = slot_base(6);
        if (c.removed) {
            // The removal cleared the record, which was saved with the box of shape 0.
            std::vector<u8> want(32, 0);
            for (int i = 0; i < 4; i++)
                want[kBox + i] = box_of(0, 0)[i];
            EXPECT_EQ(get_bytes(m, s, 32), want);
            EXPECT_EQ(loop_calls(m), std::vector<u16>{kRemove});
        } else {
            EXPECT_EQ(rig_peek(m, (u16)(s + kStatus)), c.status);
            EXPECT_EQ(get_be(m, (u16)(s + kX)), c.x);
        }
        gb_context_destroy(m);
    }
}

TEST_F(ObjectSlots, CameraNearTheOriginNeverRemovesAnObjectAtXZero)
{
    GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
        one_object(g, {2, 2, 0x0000, 0x0100}, 0x11);
        set_camera(g, {0x0050, 0x0100, 0x0050});
    }), kLoop);
    EXPECT_EQ(rig_peek(m, (u16)(slot_base(2) + kStatus)), 2);
    EXPECT_EQ(loop_calls(m), (std::vector<u16>{kBehaviour16, kDraw}));
    gb_context_destroy(m);
}

TEST_F(ObjectSlots, LeavingTheKeepWindowInYParksOrRemoves)
{
    // The test runs on frames with the counter's bit 0 clear (bit 1 set or not); X 0x0180 also
    // lies inside the Y window's bounds as numbers, so only a test in Y finds it outside.
    struct Case {
        const char* name;
        u16 x, y;
        u8 origin_high, last_kind, counter;
        bool parked, removed;
    } cases[] = {
        {"list object below: parked", 0x0200, 0x01A1, 0xAB, 0x03, 0x12, true, false},
        {"list object above: parked", 0x0180, 0x005F, 0xAB, 0x03, 0x10, true, false},
        {"below on an odd frame: kept", 0x0200, 0x01A1, 0xAB, 0x03, 0x11, false, false},
        {"on the edge: kept", 0x0200, 0x01A0, 0xAB, 0x03, 0x10, false, false},
        {"kind 0x10 last loaded: removed", 0x0200, 0x01A1, 0xAB, 0x10, 0x10, false, true},
        {"created by an object: removed", 0x0200, 0x01A1, 0xAD, 0x03, 0x10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = run({15, 2, c.x, c.y, c.origin_high}, c.counter, c.last_kind);
        const u16 s = slot_base(15);
        if (c.parked) {
            EXPECT_EQ(rig_peek(m, (u16)(s + kStatus)), 1);
            EXPECT_EQ(rig_peek(m, (u16)(s + kHeldClass)), 0x46);
            EXPECT_EQ(rig_peek(m, (u16)(s + kClass)), 0x00);
            EXPECT_EQ(rig_peek(m, sAF3E), 3);
            EXPECT_EQ(rig_peek(m, sAF41), 1);
            EXPECT_EQ(rig_peek(m, sAF40), 6);
            EXPECT_EQ(rig_peek(m, sAF2A), 0); // the last window test (in Y) found it outside
            EXPECT_EQ(loop_calls(m), std::vector<u16>{});
        } else if (c.removed) {
            EXPECT_EQ(rig_peek(m, (u16)(s + kStatus)), 0);
            EXPECT_EQ(loop_calls(m), std::vector<u16>{kRemove});
        } else {
            EXPECT_EQ(rig_peek(m, (u16)(s + kStatus)), 2);
            EXPECT_EQ(loop_calls(m), (std::vector<u16>{kBehaviour16, kDraw}));
            if (c.counter % 2 == 0) {
                EXPECT_EQ(rig_peek(m, sAF2A), 1); // the test in Y found it inside
            }
        }
        gb_context_destroy(m);
    }
}

TEST_F(ObjectSlots, BehaviourClearsTheEventsOnlyWhenItRan)
{
    // The fixture's stand-in of the bank-16 behaviour reports that it ran (sAF09 = 1); this one
    // returns before the kind's behaviour, as 16:4000 does while sA224 is 0xFF.
    for (bool ran : {true, false}) {
        SCOPED_TRACE(ran ? "behaviour ran" : "behaviour returned early");
        if (!ran)
            rig_intercept(kBehaviour16, back_in_bank02);
        GBContext* m = run({1, 2, 0x0200, 0x0100, 0xAB, 0x21}, 0x10);
        const u16 s = slot_base(1);
        EXPECT_EQ(rig_peek(m, (u16)(s + kEvents)), ran ? 0x00 : 0x21);
        EXPECT_EQ(rig_peek(m, sAF09), 0);
        // The record went back with the box of its shape (2).
        EXPECT_EQ(get_bytes(m, (u16)(s + kBox), 4), box_of(2, 0));
        EXPECT_EQ(get_bytes(m, hFFE3, 4), box_of(2, 0));
        EXPECT_EQ(loop_calls(m), (std::vector<u16>{kBehaviour16, kDraw}));
        gb_context_destroy(m);
    }
}

TEST_F(ObjectSlots, AnyStatusFromTwoUpIsActive)
{
    for (u8 status : {3, 0xFF}) {
        SCOPED_TRACE((int)status);
        // Inside the windows: its behaviour runs; outside the keep window in Y it is parked.
        GBContext* m = run({15, status, 0x0200, 0x0100}, 0x10);
        EXPECT_EQ(rig_peek(m, (u16)(slot_base(15) + kStatus)), status);
        EXPECT_EQ(loop_calls(m), (std::vector<u16>{kBehaviour16, kDraw}));
        gb_context_destroy(m);
        m = run({15, status, 0x0200, 0x01A1}, 0x10);
        EXPECT_EQ(rig_peek(m, (u16)(slot_base(15) + kStatus)), 1);
        EXPECT_EQ(rig_peek(m, sAF3E), 3);
        gb_context_destroy(m);
    }
}

TEST_F(ObjectSlots, EverySlotUpToFifteenRunsInOrder)
{
    // Active objects in slots 0 and 15 and a free slot between: the behaviour of each runs with
    // sAF28/sAF29 on its status byte; the loop ends after slot 15.
    rig_intercept(kBehaviour16, [](GBContext* c) {
        rig_poke(c, wC000, rig_peek(c, sAF29));
        back_in_bank02(c);
    });
    GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
        one_object(g, {0, 2, 0x0200, 0x0100}, 0x10);
        one_object(g, {15, 2, 0x0210, 0x0110}, 0x10);
        rig_poke(g, wC000, 0);
    }), kLoop);
    EXPECT_EQ(loop_calls(m), (std::vector<u16>{kBehaviour16, kDraw, kBehaviour16, kDraw}));
    EXPECT_EQ(rig_peek(m, wC000), 0xE8); // the last behaviour: slot 15
    EXPECT_EQ(rig_peek(m, sAF28), 0xAE);
    EXPECT_EQ(get_be(m, (u16)(slot_base(15) + kX)), 0x0210);
    gb_context_destroy(m);
}

} // namespace
