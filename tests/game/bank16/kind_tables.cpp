/*
 * Builds the cartridge data, starting memory and layout checks that tests of bank-16 objects
 * share. A test takes a cart with the state tables in place, adds kind-table slots to it if
 * needed, and then runs cases whose starting values come from the helpers here. The layout check
 * uses no cart: it compares lists of addresses with what the rig knows of the bank.
 */
#include "tests/game/bank16/kind_tables.h"

#include <utility>

RigCart kinds_cart()
{
    RigCart cart = object_cart();
    // Each table ends where its first routine begins, so the count of states has to fit the gap:
    // 0x455E plus four words of two bytes is 0x4566. One word more would write over the start of
    // that routine. States may share a routine, as 0 and 2 of the table at 0x4646 do.
    const struct {
        u16 at;
        std::initializer_list<u16> states;
    } tables[] = {
        {0x4461, {0x4463}},                                         // carried block
        {0x455E, {0x4566, 0x45A2, 0x45B6, 0x45CB}},                 // pop-up shooter
        {0x4646, {0x464E, 0x466D, 0x464E, 0x466D}},                 // bouncing walkers
        {0x4807, {0x480F, 0x4814, 0x4823, 0x4835}},                 // proximity riser (from state 0)
        {0x485D, {0x4865, 0x4883, 0x4929, 0x4972}},                 // hopping lunger
        {0x49BE, {0x49CA, 0x49F7, 0x4A14, 0x4A35, 0x4A3D, 0x4A50}}, // emerging walker
        {0x4A7A, {0x4A82, 0x4AD3, 0x4B0F, 0x4B31}},                 // patrolling walker
        {0x4B54, {0x4B58, 0x4B9C}},                                 // homing dasher
        {0x4BDE, {0x4BE6, 0x4C00, 0x4C1A, 0x4C37}},                 // vertical path platforms
        {0x4C7D, {0x4C85, 0x4C9F, 0x4CB9, 0x4CD6}},                 // horizontal path platforms
        {0x4CFD, {0x4D01, 0x4D22}},                                 // diagonal swing platform
        {0x4D4E, {0x4D56, 0x4D78, 0x4D9A, 0x4DBF}},                 // diagonal shuttle platform
        {0x4DE1, {0x4DE5, 0x4E04}},                                 // falling platform
        {0x4E32, {0x4E38, 0x4E57, 0x4E20}},                         // rising lift
        {0x4E9B, {0x4EA7, 0x4EBE, 0x4EC8, 0x4EE9, 0x4F0A, 0x4F2B}}, // square-path platform
        {0x51CE, {0x51D2, 0x51D8}},                                 // long rising lift
    };
    for (const auto& t : tables)
        rig_table(&cart, kObjectBank, t.at, object_words(t.states));
    return cart;
}

// The position goes in as single bytes, high byte first (0x01, 0x50 for X 0x0150), the references
// as whole words. Only these defaults pass through in_bank16; `more` is appended as given.
std::vector<RigVal> kind_object(std::vector<RigVal> more)
{
    std::vector<RigVal> set = in_bank16({{hFFD0, 0x01},
                                         {hFFD1, 0x50},
                                         {hFFD3, 0x01},
                                         {hFFD4, 0x80},
                                         {RIG_WORD | sAF30, 0x0300},
                                         {RIG_WORD | sAF32, 0x0100}});
    set.insert(set.end(), more.begin(), more.end());
    return set;
}

void place_kind_slots(RigCart* cart, const std::vector<KindSlot>& slots)
{
    // Slots are two bytes wide, low byte first: kind 3 lands at 0x4046 in the main table and at
    // 0x5C0D in the alternate one.
    for (const KindSlot& s : slots)
        rig_table(cart, kObjectBank, (u16)((s.alternate ? 0x5C07 : 0x4040) + 2 * s.kind),
                  {(u8)s.routine, (u8)(s.routine >> 8)});
}

// sAF06 chooses the table, 1 for the alternate one, and hFFD5 carries the kind.
RigCase kind_setup_case(const char* name, bool alternate, u8 kind, std::vector<RigVal> expect)
{
    return RigCase{name,
                   0x4000,
                   in_bank16({{sAF06, (u16)(alternate ? 1 : 0)},
                              {hFFD5, kind},
                              {hFFDF, 0},
                              {hFFE2, 0x11},
                              {hFFD0, 0x01},
                              {hFFD1, 0x50},
                              {hFFD3, 0x01},
                              {hFFD4, 0x80},
                              {RIG_WORD | sAF30, 0x0300},
                              {sAF3E, 0}}),
                   std::move(expect),
                   0,
                   [](GBContext* m) { object_flat_terrain(m, 8); }};
}

void expect_kinds_layout(const std::vector<RigEntry>& entries, const std::vector<u16>& starts,
                         const std::vector<RigStretch>& data)
{
    rig_expect_entries(kObjectBank, entries);
    // The translation check takes bare addresses, so they are drawn out of the entries first.
    std::vector<u16> addrs;
    for (const RigEntry& e : entries)
        addrs.push_back(e.addr);
    rig_expect_translated(kObjectBank, addrs);
    rig_expect_starts(kObjectBank, starts);
    rig_expect_translated(kObjectBank, starts);
    rig_expect_no_code(kObjectBank, data);
}
