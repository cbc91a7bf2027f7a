// What the bank-02 tests share: the object table's slots and the current-object record, the
// box tables and a level block map the tests place, and the entries they call.
#pragma once
#include <vector>

#include "tests/game/rig_cases.h"

// Bank 02 mapped (the game's way), then the test's own set-up.
inline RigSetup in_bank02(const RigSetup& setup)
{
    return [setup](GBContext* m) {
        rig_select_bank(m, 2);
        if (setup)
            setup(m);
    };
}
constexpr RigVal kBank02 = {RIG_ROM_BANK, 2};

// The calls of the stubs among `of`, in order (the copy and step helpers are left out).
inline std::vector<u16> calls_among(const GBContext* m, const std::vector<u16>& of)
{
    std::vector<u16> v;
    for (u16 a : rig_call_addrs(m))
        for (u16 o : of)
            if (a == o)
                v.push_back(a);
    return v;
}

// A slot of the object table (32 bytes each; the current-object record is hFFD0-hFFEF).
constexpr u16 slot_base(int n) { return (u16)(sAD00 + 0x20 * n); }

// Slot or record byte offsets.
enum : u8 {
    kX = 0x00, kFlags = 0x02, kY = 0x03, kKind = 0x05, kOrigin = 0x06, kStatus = 0x08, kScreenY = 0x09,
    kScreenX = 0x0A, kShape = 0x0B, kAttr1 = 0x0C, kAttr2 = 0x0D, kAttr3 = 0x0E, kState = 0x0F, kPhase = 0x10,
    kHeldClass = 0x11, kClass = 0x12, kBox = 0x13, kEvents = 0x17, kVariant = 0x1B, kTimer = 0x1C,
};

inline void put_bytes(GBContext* m, u16 addr, const std::vector<u8>& bytes)
{
    for (size_t i = 0; i < bytes.size(); i++)
        rig_poke(m, (u16)(addr + i), bytes[i]);
}
inline std::vector<u8> get_bytes(const GBContext* m, u16 addr, size_t n)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = rig_peek(m, (u16)(addr + i));
    return v;
}
// 16-bit big-endian pairs of the record and the slots.
inline void put_be(GBContext* m, u16 addr, u16 v)
{
    rig_poke(m, addr, (u8)(v >> 8));
    rig_poke(m, (u16)(addr + 1), (u8)v);
}
inline u16 get_be(const GBContext* m, u16 addr) { return (u16)(rig_peek(m, addr) << 8 | rig_peek(m, (u16)(addr + 1))); }

// Box tables of the normal levels (two object sets) and of the boss fights: shape s points to
// a 4-byte record of its own, {s, s + 1, s + 2, s + 3} plus 0x40 for the second set and 0x80 for
// the boss fights, for the shapes the tests use (0-7 and 0x80).
constexpr u16 kBoxTable = 0x4737, kBoxTable2 = 0x4935, kBossBoxTable = 0x505B;
constexpr u16 kKindTable = 0x4B61, kKindTable2 = 0x4BC1;
inline std::vector<u8> box_of(u8 shape, u8 set) { return {(u8)(shape + set), (u8)(shape + set + 1), (u8)(shape + set + 2), (u8)(shape + set + 3)}; }
void place_box_tables(RigCart* cart);
// Kind defaults: kind k starts with shape 0x20 + k (first set) or 0x40 + k (second set), for
// kinds 0-0x1F.
void place_kind_tables(RigCart* cart);

// Free space of bank 02 for the tests' own code: state routines that note which table entry led
// to them (entry i at 0x7F00 + 8i writes i to kStateSeen, a byte of work RAM that no routine of
// this bank touches), and a driver that runs a routine over several frames.
constexpr u16 kStateProbes = 0x7F00, kStateSeen = wC000, kFrames = 0x7FC0;
// Entries 0-15 of the probes; a state table at `table` whose entry i leads to probe i.
void place_state_probes(RigCart* cart);
void place_state_table(RigCart* cart, u16 table, int entries);
// The driver: `frames` passes of the engine counter hFFF0 + 1, then CALL `entry`.
void place_frames(RigCart* cart, u16 entry, u8 frames);

// A level block map from sB000: every block `fill`, then single blocks set by the tests.
void fill_block_map(GBContext* m, u8 fill);
// The map byte for the world point (Y, X), as the lookup 0x1F2F reads it.
constexpr u16 block_addr(u16 y, u16 x) { return (u16)((((sB000 >> 8) + (y >> 4)) & 0xFF) << 8 | ((x >> 4) & 0xFF)); }
