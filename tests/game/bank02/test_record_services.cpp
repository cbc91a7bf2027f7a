// The record services: the slot that sAF28/sAF29 names is loaded into and saved from the record,
// the contact box comes from the shape's box record of the right table, and the kind defaults.
#include "tests/game/bank02/bank02_fixture.h"

namespace {

// Each constant is a routine's address in bank 2. The tests call it directly through
// rig_call_modes, so none of them depends on the game's own path to these services.
constexpr u16 kLoad = 0x41A7, kRefreshSave = 0x41BA, kSave = 0x41BD, kBoxRefresh = 0x41CF, kBossBox = 0x5048,
              kDefaults = 0x4240;

// Seven times 31 is 217, so the 32 bytes of one pattern all differ and a copy shifted by a byte
// shows. Seeds sixteen apart give each slot its own contents.
std::vector<u8> pattern(u8 seed)
{
    std::vector<u8> v(32);
    for (int i = 0; i < 32; i++)
        v[i] = (u8)(seed + 7 * i);
    return v;
}

class RecordServices : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        place_box_tables(&cart);
        place_kind_tables(&cart);
    }
};

TEST_F(RecordServices, LoadAndSaveNameTheSlotOfAnyAddressInIt)
{
    // A slot is 32 bytes long, so the low five bits of the address must not matter: 0xAEE8 is
    // 0x1E8 = 488 bytes past 0xAD00, and 488 / 32 gives slot 15. That case also needs the
    // address's high byte.
    struct Case {
        u16 addr;
        int slot;
    } cases[] = {{sAD28, 1}, {sAD00, 0}, {0xAEE8, 15}, {sAD4F, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.addr);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            for (int n = 0; n < 16; n++)
                put_bytes(g, slot_base(n), pattern((u8)(n * 16)));
            put_be(g, sAF28, c.addr);
        }), kLoad);
        EXPECT_EQ(get_bytes(m, hFFD0, 32), pattern((u8)(c.slot * 16)));
        gb_context_destroy(m);

        m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            put_bytes(g, hFFD0, pattern(0x99));
            put_be(g, sAF28, c.addr);
        }), kSave);
        // The fifteen other slots must still be zero, so a save that runs past its 32 bytes or
        // picks a neighbour fails here.
        for (int n = 0; n < 16; n++)
            EXPECT_EQ(get_bytes(m, slot_base(n), 32), n == c.slot ? pattern(0x99) : std::vector<u8>(32, 0)) << n;
        // A save leaves the record as it was (its box too, whatever the shape's box record holds).
        EXPECT_EQ(get_bytes(m, hFFD0, 32), pattern(0x99));
        gb_context_destroy(m);
    }
}

TEST_F(RecordServices, BoxFromTheShapesRecordOfTheTable)
{
    // The selector sAF06 chooses between the sets at 0x00 and 0x40 only for kBoxRefresh. The boss
    // entry is run with selector 1 and with 0 and must use 0x80 both times.
    struct Case {
        const char* name;
        u16 entry;
        u8 set_selector, shape, table_add;
    } cases[] = {
        {"first set", kBoxRefresh, 0, 3, 0x00},
        {"second set", kBoxRefresh, 1, 3, 0x40},
        {"second set, any non-zero selector", kBoxRefresh, 0x80, 0, 0x40},
        {"shape 0x80: the pointer 0x100 into the table", kBoxRefresh, 0, 0x80, 0x00},
        {"boss fights", kBossBox, 1, 5, 0x80},
        {"boss fights, shape 0x80", kBossBox, 0, 0x80, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            rig_poke(g, sAF06, c.set_selector);
            rig_poke(g, hFFDB, c.shape);
        }), c.entry);
        EXPECT_EQ(get_bytes(m, hFFE3, 4), box_of(c.shape, c.table_add));
        gb_context_destroy(m);
    }
}

TEST_F(RecordServices, RefreshAndSaveWritesTheNewBoxIntoTheSlot)
{
    GBContext* m = rig_call_modes(cart, in_bank02([](GBContext* g) {
        put_bytes(g, hFFD0, pattern(0x10));
        rig_poke(g, hFFDB, 6);
        put_be(g, sAF28, 0xAD68);
    }), kRefreshSave);
    // Only the shape and the four box bytes may differ from the pattern. The slot must hold the
    // new box too, so the refresh has to come before the save.
    std::vector<u8> want = pattern(0x10);
    want[kShape] = 6;
    for (int i = 0; i < 4; i++)
        want[kBox + i] = box_of(6, 0)[i];
    EXPECT_EQ(get_bytes(m, slot_base(3), 32), want);
    EXPECT_EQ(get_bytes(m, hFFD0, 32), want);
    gb_context_destroy(m);
}

TEST_F(RecordServices, KindDefaults)
{
    // The defaults are given on any frame of the engine counter (the spawner and the contact
    // reactions run on both parities).
    struct Case {
        const char* name;
        u8 origin_high, selector, kind;
        bool applied;
        u8 shape, counter;
    } cases[] = {
        {"list object, first set", 0xAB, 0, 0x07, true, 0x27, 0x10},
        {"list object, second set, odd frame", 0xAC, 1, 0x07, true, 0x47, 0x11},
        {"kind 0, odd frame", 0xAB, 0, 0x00, true, 0x20, 0x01},
        {"created object (origin 0xAD): nothing changes", 0xAD, 0, 0x07, false, 0, 0x10},
        {"origin 0xFF: nothing changes", 0xFF, 0, 0x07, false, 0, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* m = rig_call_modes(cart, in_bank02([&](GBContext* g) {
            // The whole record is filled first; the origin and kind lie inside it and would be
            // overwritten if they were poked earlier.
            put_bytes(g, hFFD0, pattern(0x31));
            rig_poke(g, hFFF0, c.counter);
            rig_poke(g, hFFD6, c.origin_high);
            rig_poke(g, hFFD5, c.kind);
            rig_poke(g, sAF06, c.selector);
            rig_poke(g, sAF38, 0x24);
        }), kDefaults);
        std::vector<u8> want = pattern(0x31);
        want[kOrigin] = c.origin_high;
        want[kKind] = c.kind;
        if (c.applied) {
            want[kShape] = c.shape;
            want[kAttr2] = 0x24;
            // The range takes in the contact box at hFFE3 to hFFE6, so the defaults leave an empty
            // box and a caller that needs one must refresh it afterwards.
            for (int i = 0x0E; i <= 0x1E; i++)
                want[i] = 0; // hFFDC and hFFEF are kept
        }
        EXPECT_EQ(get_bytes(m, hFFD0, 32), want);
        // The attribute in sAF38 is used up when the defaults are applied. Otherwise it must stay
        // in place.
        EXPECT_EQ(rig_peek(m, sAF38), c.applied ? 0 : 0x24);
        gb_context_destroy(m);
    }
}

} // namespace
