// The cartridge data that the kinds of 16:4F4C-5C03 and the folded movers' walkers, pacers,
// piston and zigzag flyer read: their state tables as the cartridge holds them, and step tables
// that the tests choose (the spots and steps of the homing flyers, the figure-eight flyer's five
// step tables, the looping flyer's swing tables, the four-step frame cycle of 16:75DF).
#pragma once
#include <cstdint>

#include "tests/game/bank16/kind_tables.h"

RigCart middle_cart();

// The homing flyers' spots (signed Y and X offsets per spot) and vertical steps per speed index.
extern const int8_t kSpotY[8], kSpotX[8];
extern const int8_t kApproachSteps[17];
// The figure-eight flyer's tables, 22 bytes each: vertical A, horizontal A, horizontal B,
// vertical B, horizontal C.
extern const u8 kEightSteps[5][22];
// The looping flyer's swing: vertical and horizontal steps.
extern const u8 kSwingDown[16], kSwingAcross[16];
// The frame steps of the four-step cycle 16:75D8-75E6.
extern const u8 kFourSteps[4];

// The step of the slowing curve 16:749E at index i of the curve that starts at `from`.
u8 slowing_step(u16 from, u8 i);
