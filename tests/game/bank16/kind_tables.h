// The state tables of the kinds of 16:4444-4F4B and of the long rising lift, as the cartridge
// holds them, on top of object_cart().
#pragma once
#include "tests/game/bank16/object_rig.h"

RigCart kinds_cart();
