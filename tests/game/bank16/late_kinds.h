// The cartridge data that the kinds of 16:6355-6CB3 read: their state tables as the cartridge
// holds them and the circling platform's step runs that the tests choose.
#pragma once
#include "tests/game/bank16/middle_kinds.h"

RigCart late_cart();

// The circling platform's two step tables (16:6519 and 16:652F), indexes 1 to 20: the first
// speeds up, the second slows down; each sums to 40.
extern const u8 kCircleUp[21], kCircleDown[21];

// The object table's status bytes: the first `used` of the 16 slots taken (status 2), the rest
// free.
void object_slots(GBContext* ctx, int used);
