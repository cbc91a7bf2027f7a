// The spawner: the walk forward and back along the level's object list, the spawn column's
// equality, the flag test of both modes, the lowest free slot, the new slot's bytes, the cursor
// that never moves onto an end marker, and a full table.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

constexpr u16 kSpawner = 0x4C31;

struct Entry {
    u16 x;
    u8 flags;
    u16 y;
    u8 kind;
};

// The list at sAB00: the leading end marker, the entries, the trailing one.
void write_list(GBContext* m, const std::vector<Entry>& entries)
{
    for (u16 a = sAB00; a < sAB00 + 6; a++)
        rig_poke(m, a, 0xFF);
    u16 a = sAB06;
    for (const Entry& e : entries) {
        put_bytes(m, a, {(u8)(e.x >> 8), (u8)e.x, e.flags, (u8)(e.y >> 8), (u8)e.y, e.kind});
        a = (u16)(a + 6);
    }
    put_bytes(m, a, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
}
constexpr u16 entry_addr(int i) { return (u16)(sAB06 + 6 * i); }

// Direction 1 (right) or 0xFF (left), the spawn column, the cursor on entry `at`.
void walk(GBContext* m, u8 direction, u16 column, int at, u8 mode = 0)
{
    rig_poke(m, sAF22, direction);
    rig_poke(m, sAF00, (u8)(column >> 8));
    rig_poke(m, sAF01, (u8)column);
    put_be(m, sAF1E, entry_addr(at));
    rig_poke(m, sA2E4, mode);
    rig_poke(m, sAF40, 3);
}

const std::vector<Entry> kList = {
    {0x0100, 0, 0x0080, 1}, {0x0180, 0, 0x0090, 2}, {0x0180, 0, 0x00A0, 3}, {0x0204, 0, 0x00B0, 4},
    {0x0280, 0, 0x00C0, 5},
};

class Spawner : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_box_tables(&cart);
        // Kind k starts with shape k.
        std::vector<u8> kinds;
        for (u8 k = 0; k < 8; k++)
            kinds.push_back(k);
        rig_table(&cart, 2, kKindTable, kinds);
    }
    GBContext* run(const std::vector<Entry>& list, u8 direction, u16 column, int at, u8 mode = 0,
                   const RigSetup& more = nullptr)
    {
        return rig_call_modes(cart, in_bank02([&](GBContext* m) {
            write_list(m, list);
            walk(m, direction, column, at, mode);
            if (more)
                more(m);
        }), kSpawner);
    }
    // The slots that hold an object: the X of each, in slot order.
    static std::vector<u16> slot_xs(const GBContext* m)
    {
        std::vector<u16> v;
        for (int n = 0; n < 16; n++)
            if (rig_peek(m, (u16)(slot_base(n) + kStatus)))
                v.push_back(get_be(m, slot_base(n)));
        return v;
    }
};

TEST_F(Spawner, ForwardWalkSpawnsTheEntriesAtTheColumn)
{
    // The free slots hold leftovers (status 0): everything from byte 9 on is cleared.
    GBContext* m = run(kList, 0x01, 0x0180, 0, 0, [](GBContext* g) {
        for (int n = 0; n < 16; n++) {
            put_bytes(g, slot_base(n), std::vector<u8>(32, 0xEE));
            rig_poke(g, (u16)(slot_base(n) + kStatus), 0);
        }
    });
    // Entries 1 and 2 (the same X) into slots 0 and 1, in list order; the cursor stops on
    // entry 3, the first beyond the column.
    EXPECT_EQ(slot_xs(m), (std::vector<u16>{0x0180, 0x0180}));
    EXPECT_EQ(get_be(m, sAF1E), entry_addr(3));
    EXPECT_EQ(rig_peek(m, sAF40), 5);
    for (int n = 0; n < 2; n++) {
        SCOPED_TRACE(n);
        const Entry& e = kList[1 + n];
        const u16 ea = entry_addr(1 + n);
        std::vector<u8> want(32, 0);
        want[0] = 0x01, want[1] = 0x80, want[kFlags] = 0, want[kY] = 0x00, want[kY + 1] = (u8)e.y;
        want[kKind] = e.kind, want[kOrigin] = 0xAB, want[kOrigin + 1] = (u8)(ea + 2), want[kStatus] = 1;
        want[kShape] = e.kind; // the kind's defaults
        for (int i = 0; i < 4; i++)
            want[kBox + i] = box_of(e.kind, 0)[i];
        EXPECT_EQ(get_bytes(m, slot_base(n), 32), want);
        EXPECT_EQ(rig_peek(m, (u16)(ea + 2)), 2); // in use
    }
    EXPECT_EQ(get_be(m, sAF28), slot_base(1) + kStatus);
    gb_context_destroy(m);
}

TEST_F(Spawner, BackwardWalkIsTheMirrorImage)
{
    GBContext* m = run(kList, 0xFF, 0x0180, 4);
    EXPECT_EQ(slot_xs(m), (std::vector<u16>{0x0180, 0x0180}));
    EXPECT_EQ(rig_peek(m, (u16)(slot_base(0) + kKind)), 3); // the later entry first
    EXPECT_EQ(rig_peek(m, (u16)(slot_base(1) + kKind)), 2);
    EXPECT_EQ(get_be(m, sAF1E), entry_addr(0));
    gb_context_destroy(m);
}

TEST_F(Spawner, WalksThatSpawnNothing)
{
    struct Case {
        const char* name;
        u8 direction;
        u16 column;
        int at, cursor_after;
    } cases[] = {
        {"camera still (direction 1)", 0x01, 0xFF00, 0, 0},
        {"camera still (other direction)", 0x23, 0xFF00, 4, 4},
        {"direction 0", 0x00, 0x0180, 4, 4},
        {"column between entries", 0x01, 0x0140, 0, 1},
        {"moved more than 8 pixels: passed over", 0x01, 0x0188, 0, 3},
        {"X low byte not a multiple of 8, forward", 0x01, 0x0208, 3, 4},
        {"X low byte not a multiple of 8, exact column", 0x01, 0x0200, 3, 3},
        {"backward past it", 0xFF, 0x01F8, 4, 2},
        {"forward from the last entry: stays", 0x01, 0x0300, 4, 4},
        {"backward from the first entry: stays", 0xFF, 0x0080, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = run(kList, c.direction, c.column, c.at);
        EXPECT_EQ(slot_xs(m), std::vector<u16>{});
        EXPECT_EQ(get_be(m, sAF1E), entry_addr(c.cursor_after));
        EXPECT_EQ(rig_peek(m, sAF40), 3);
        gb_context_destroy(m);
    }
}

TEST_F(Spawner, FlagsDecideWhichEntriesArePresent)
{
    struct Case {
        u8 flags, mode;
        bool spawned;
    } cases[] = {
        {0x00, 0, true}, {0x00, 1, true}, {0x01, 0, true}, {0x01, 1, false}, {0x02, 0, false}, {0x02, 1, false},
        {0x04, 0, false}, {0x08, 0, false}, {0x08, 1, false}, {0x10, 0, true}, {0x10, 1, true}, {0x01, 0xFE, true},
    };
    for (const Case& c : cases) {
        for (u8 direction : {0x01, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "flags " << (int)c.flags << " mode " << (int)c.mode << " direction "
                                            << (int)direction);
            std::vector<Entry> list = {{0x0100, c.flags, 0x0080, 1}};
            GBContext* m = run(list, direction, 0x0100, 0, c.mode);
            EXPECT_EQ(slot_xs(m).size(), c.spawned ? 1u : 0u);
            EXPECT_EQ(rig_peek(m, (u16)(entry_addr(0) + 2)), c.spawned ? 2 : c.flags);
            if (c.spawned) {
                EXPECT_EQ(rig_peek(m, (u16)(slot_base(0) + kFlags)), c.flags);
            }
            // One entry: the cursor never moves onto the end marker.
            EXPECT_EQ(get_be(m, sAF1E), entry_addr(0));
            gb_context_destroy(m);
        }
    }
}

TEST_F(Spawner, LowestFreeSlotsAndAFullTable)
{
    // Slots 0, 1 and 3 taken: the two entries go to 2 and 4.
    GBContext* m = run(kList, 0x01, 0x0180, 1, 0, [](GBContext* g) {
        for (int n : {0, 1, 3})
            rig_poke(g, (u16)(slot_base(n) + kStatus), 2);
    });
    EXPECT_EQ(rig_peek(m, (u16)(slot_base(2) + kKind)), 2);
    EXPECT_EQ(rig_peek(m, (u16)(slot_base(4) + kKind)), 3);
    gb_context_destroy(m);

    // Every slot taken: nothing spawned, the entry kept, the cursor on it (both ways).
    for (u8 direction : {0x01, 0xFF}) {
        SCOPED_TRACE((int)direction);
        m = run(kList, direction, 0x0180, direction == 1 ? 0 : 4, 0, [](GBContext* g) {
            for (int n = 0; n < 16; n++)
                rig_poke(g, (u16)(slot_base(n) + kStatus), 1);
        });
        EXPECT_EQ(rig_peek(m, (u16)(entry_addr(1) + 2)), 0);
        EXPECT_EQ(rig_peek(m, (u16)(entry_addr(2) + 2)), 0);
        EXPECT_EQ(get_be(m, sAF1E), entry_addr(direction == 1 ? 1 : 2));
        EXPECT_EQ(rig_peek(m, sAF40), 3);
        for (int n = 0; n < 16; n++)
            EXPECT_EQ(get_be(m, slot_base(n)), 0) << n;
        gb_context_destroy(m);
    }
}

TEST_F(Spawner, OriginLowByteWithoutCarry)
{
    // An entry at 0xABFE: its origin is sAB00 (no carry) and the byte marked in use is sAB00.
    GBContext* m = rig_call_modes(cart, in_bank02([](GBContext* g) {
        put_bytes(g, 0xABF8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        put_bytes(g, 0xABFE, {0x01, 0x00, 0x00, 0x00, 0x80, 0x01});
        put_bytes(g, 0xAC04, {0xFF});
        walk(g, 0x01, 0x0100, 0);
        put_be(g, sAF1E, 0xABFE);
    }), kSpawner);
    EXPECT_EQ(get_be(m, (u16)(slot_base(0) + kOrigin)), sAB00);
    EXPECT_EQ(rig_peek(m, sAB00), 2);
    EXPECT_EQ(rig_peek(m, 0xAC00), 0x00);
    gb_context_destroy(m);
}

} // namespace
