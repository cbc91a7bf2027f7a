// The state tables of the kinds of 16:4444-4F4B and of the long rising lift, as the cartridge
// holds them, on top of object_cart().
#pragma once
#include "tests/game/bank16/object_rig.h"

RigCart kinds_cart();

// An object in the pass at X 0x0150, Y 0x0180, the player's references at X 0x0300, Y 0x0100,
// then `more`.
std::vector<RigVal> kind_object(std::vector<RigVal> more);
