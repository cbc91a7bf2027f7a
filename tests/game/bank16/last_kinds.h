// The cartridge data that the kinds of 16:6CB4-72BE read: their state tables as the cartridge
// holds them and the arc flyers' step tables, which the tests choose (every step different from
// its neighbours, so that a step read at the wrong index shows).
#pragma once
#include "tests/game/bank16/middle_kinds.h"

RigCart last_cart();

// The arc flyers' tables: for each kind, the horizontal lists of arcs 1-2 and 3-4 (steps, then
// the end byte 0x80) and the vertical tables of the same arcs (one step per horizontal step).
struct ArcTables {
    u16 across_at[2], down_at[2];
    std::vector<u8> across[2]; // without the end byte
    std::vector<u8> down[2];
};
extern const ArcTables kArcFirst, kArcSecond;
// Places one kind's tables (the end byte after each horizontal list).
void arc_tables(RigCart* cart, const ArcTables& t);
