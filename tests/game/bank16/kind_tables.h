// The state tables of the kinds of 16:4444-4F4B and of the long rising lift, as the cartridge
// holds them, on top of object_cart().
#pragma once
#include "tests/game/bank16/object_rig.h"

RigCart kinds_cart();

// An object in the pass at X 0x0150, Y 0x0180, the player's references at X 0x0300, Y 0x0100,
// then `more`.
std::vector<RigVal> kind_object(std::vector<RigVal> more);

// A kind-table slot as the cartridge holds it: kind `kind` of the main table (16:4040) or the
// alternate one (16:5C07) leads to `routine`.
struct KindSlot {
    bool alternate;
    u8 kind;
    u16 routine;
};
void place_kind_slots(RigCart* cart, const std::vector<KindSlot>& slots);
// The first run of a fresh object of `kind` through the door 16:4000, on flat ground: its
// set-up, checked by `expect`.
RigCase kind_setup_case(const char* name, bool alternate, u8 kind, std::vector<RigVal> expect);
// A kind group's layout: each entry named at its address, an instruction start and translated;
// each further start translated; each data stretch free of code.
void expect_kinds_layout(const std::vector<RigEntry>& entries, const std::vector<u16>& starts,
                         const std::vector<RigStretch>& data);
