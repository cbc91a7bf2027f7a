// The door into bank 16: the freeze, the contacts switched off, the contact handler first, the
// half-rate throttle by slot parity past the set-up state, knock-back before the kind, and the
// two kind tables.
#include "tests/game/bank16/object_rig.h"

namespace {

constexpr u16 kEntry = 0x4000, kKindTable = 0x4040, kAltKindTable = 0x5C07;
constexpr u16 kContactHandler = 0x45AA, kContactTrampoline = 0x3A8C;
// Stand-ins for kind routines, in bank 16 beyond its code: each returns at once, so the calls the
// dispatcher saw tell which one ran.
constexpr u16 kKindRoutine = 0x7F80, kAltKindRoutine = 0x7F90;
constexpr u8 kKind = 0x21;

void kind_entry(RigCart* cart, u16 table, u8 kind, u16 routine)
{
    rig_table(cart, kObjectBank, (u16)(table + 2 * kind), {(u8)routine, (u8)(routine >> 8)});
}

RigCart entry_cart()
{
    RigCart cart = object_cart();
    rig_stub_ret(&cart, kObjectBank, kKindRoutine);
    rig_stub_ret(&cart, kObjectBank, kAltKindRoutine);
    kind_entry(&cart, kKindTable, kKind, kKindRoutine);
    kind_entry(&cart, kAltKindTable, kKind, kAltKindRoutine);
    return cart;
}

std::vector<u16> called(const GBContext* ctx) { return rig_call_addrs(ctx); }

// The contact handler is bank 02's own code: the dispatcher notes its calls.
class ObjectEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig_clear_hooks();
        rig_watch(kContactHandler);
        rig_watch(kContactTrampoline); // translated
    }
    void TearDown() override { rig_clear_hooks(); }
};

const std::vector<u16> kRanFirstTable = {kContactTrampoline, kContactHandler, kKindRoutine};
const std::vector<u16> kRanSecondTable = {kContactTrampoline, kContactHandler, kAltKindRoutine};
const std::vector<u16> kContactOnly = {kContactTrampoline, kContactHandler};

TEST_F(ObjectEntry, FreezeContactsAndTables)
{
    RigCart cart = entry_cart();
    struct Row {
        const char* name;
        u8 freeze, no_contacts, table;
        std::vector<u16> calls;
        u8 ran, contact_type;
    } rows[] = {
        {"normal pass: the first table", 0x00, 0, 0, kRanFirstTable, 1, 0x4D},
        {"the second level set's table", 0x00, 0, 1, kRanSecondTable, 1, 0x4D},
        {"any non-zero selector", 0x00, 0, 0x80, kRanSecondTable, 1, 0x4D},
        {"frozen: nothing runs, not even the contact handler", 0xFF, 0, 0, {}, 0, 0x4D},
        {"0xFE does not freeze", 0xFE, 0, 0, kRanFirstTable, 1, 0x4D},
        {"contacts off: the contact type cleared first", 0x00, 1, 0, kRanFirstTable, 1, 0x00},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_select_bank(m, kObjectBank);
                rig_poke(m, sA224, r.freeze);
                rig_poke(m, sA24F, r.no_contacts);
                rig_poke(m, sAF06, r.table);
                rig_poke(m, hFFD5, kKind);
                rig_poke(m, hFFE2, 0x4D);
            },
            kEntry);
        EXPECT_EQ(called(ctx), r.calls);
        EXPECT_EQ(rig_peek(ctx, sAF09), r.ran);
        EXPECT_EQ(rig_peek(ctx, hFFE2), r.contact_type);
        gb_context_destroy(ctx);
    }
}

TEST_F(ObjectEntry, FinishedByTheContactHandler)
{
    RigCart cart = entry_cart();
    // The handler finishes the object for this pass: touched, class 0x85 starts again as kind
    // 0x10 with that kind's defaults.
    GBContext* ctx = rig_call_modes(
        cart,
        [](GBContext* m) {
            rig_select_bank(m, kObjectBank);
            rig_poke(m, hFFD5, kKind);
            rig_poke(m, hFFE2, 0x85);
            rig_poke(m, hFFE7, 0x10);
        },
        kEntry);
    EXPECT_EQ(called(ctx), kContactOnly);
    EXPECT_EQ(rig_peek(ctx, sAF3E), 1);
    EXPECT_EQ(rig_peek(ctx, hFFD5), 0x10);
    EXPECT_EQ(rig_peek(ctx, hFFDB), object_default_shape(0x10));
    EXPECT_EQ(rig_peek(ctx, sAF09), 0) << "not set by the entry";
    EXPECT_EQ(ctx->rom_bank, kObjectBank);
    gb_context_destroy(ctx);
}

// Past the set-up state an object runs when its slot's parity (bit 5 of the slot address) equals
// the pass parity; in state 0 it runs on every pass.
TEST_F(ObjectEntry, HalfRateBySlotParity)
{
    RigCart cart = entry_cart();
    struct Row {
        u8 state, slot_low, pass;
        bool runs;
    } rows[] = {
        {0, 0x00, 0, true}, {0, 0x00, 1, true},  {0, 0x20, 0, true},    {0, 0x20, 1, true},
        {1, 0x00, 0, true}, {1, 0x00, 1, false}, {1, 0x20, 0, false},   {1, 0x20, 1, true},
        {5, 0xE0, 1, true}, {5, 0xC0, 1, false}, {0xFF, 0x40, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "state " << (int)r.state << " slot " << std::hex << (int)r.slot_low
                                        << " pass " << (int)r.pass);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_select_bank(m, kObjectBank);
                rig_poke(m, hFFD5, kKind);
                rig_poke(m, hFFDF, r.state);
                rig_poke(m, sAF28, 0xAD);
                rig_poke(m, sAF29, r.slot_low);
                rig_poke(m, sAF08, r.pass);
            },
            kEntry);
        EXPECT_EQ(called(ctx), r.runs ? kRanFirstTable : kContactOnly);
        EXPECT_EQ(rig_peek(ctx, sAF09), r.runs ? 1 : 0);
        gb_context_destroy(ctx);
    }
}

// Knock-back mode takes every kind, whatever the table: the hop's set-up turns the object away
// from the player.
TEST_F(ObjectEntry, KnockBackBeforeTheKind)
{
    RigCart cart = entry_cart();
    for (u8 table : {0, 1}) {
        SCOPED_TRACE(table ? "second table" : "first table");
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_select_bank(m, kObjectBank);
                rig_poke(m, sAF06, table);
                rig_poke(m, hFFD5, kKind);
                rig_poke(m, hFFEB, 2);
                object_set_x(m, 0x0150);
                object_set_player(m, 0x0100, 0x0100); // the player to the -X side
            },
            kEntry);
        EXPECT_EQ(called(ctx), kContactOnly);
        EXPECT_EQ(rig_peek(ctx, hFFDF), 1) << "away from the player";
        EXPECT_EQ(rig_peek(ctx, hFFDD), 0x20);
        EXPECT_EQ(rig_peek(ctx, sAF09), 1);
        gb_context_destroy(ctx);
    }
}

// The kinds without behaviour point at the lone RET of 16:4100: the record is left as it was.
TEST_F(ObjectEntry, KindsWithoutBehaviour)
{
    RigCart cart = object_cart();
    const u8 first[] = {0x49, 0x4A, 0x4B, 0x4C, 0x5B};
    const u8 second[] = {0x30, 0x31, 0x32, 0x38, 0x46};
    for (u8 k : first)
        kind_entry(&cart, kKindTable, k, 0x4100);
    for (u8 k : second)
        kind_entry(&cart, kAltKindTable, k, 0x4100);
    std::vector<RigCase> cases;
    for (int table = 0; table < 2; table++)
        for (u8 k : table ? second : first)
            cases.push_back({table ? "second table" : "first table",
                             kEntry,
                             in_bank16({{sAF06, (u16)table}, {hFFD5, k}, {hFFDF, 3}, {hFFD9, 0x44}, {hFFE0, 0x55}}),
                             {{hFFD5, k},
                              {hFFDF, 3},
                              {hFFD9, 0x44},
                              {hFFE0, 0x55},
                              {sAF09, 1},
                              {RIG_A, (u16)(2 * k)},
                              {RIG_HL, 0x4100},
                              {RIG_DE, 0x4100}}});
    rig_run_cases(cart, cases);
}

} // namespace
