// The cartridge data that the kinds of 16:5C00 on read (the wave platform to the pacing
// patrollers): their state tables as the cartridge holds them, on top of middle_cart(); and what
// their tests share: what a released object leaves in the object table's first slot, and a table
// with every slot in use.
#pragma once
#include "tests/game/bank16/middle_kinds.h"

RigCart later_cart();

// The bytes of the object table's first slot (sAD00, where a created object lands while the table
// is empty) as the creator leaves them: kind, status, display frame, attribute bits.
std::vector<RigVal> created(u8 kind, u8 frame, u8 attributes);
// Every slot of the object table in use, so that nothing can be created.
void object_table_full(GBContext* ctx);

// The step at index i of the curve that begins at `curve` (one of 16:7488-74B3).
u8 curve_step(u16 curve, u8 i);
// The pixels that `count` steps of the curve from `curve` make from index 0.
u16 curve_sum(u16 curve, u8 count);

