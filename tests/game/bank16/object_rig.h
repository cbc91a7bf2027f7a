// What the tests of the object behaviour (bank 16) and of the level banks' object code share: the
// cartridge with a speed profile and a terrain that the block-map probes read, the record of the
// current object set and read by field, and one pass of the object engine for frame-by-frame runs.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "tests/game/rig_cases.h"

constexpr u8 kObjectBank = 0x16;

// The speed profile 16:7488-74B3 the tests place: the step at index i of the curves from 16:7488
// is kProfile[i]; the slowing curves read the same bytes from their own first byte.
constexpr u16 kProfileAt = 0x7488;
extern const u8 kProfile[44];

// The level's block map that the probes of bank 02 read through 0x1F2F: the byte at 0xB000 +
// (Y >> 4) * 0x100 + (X >> 4) is the block at (X, Y). The tests describe their terrain per column
// of 16 pixels: the block row from which the ground is solid (0xFF: none). The description repeats
// every 16 columns and every 16 rows (256 pixels each way), so a case's numbers hold whatever the
// high bytes of its position are; the map's rows 0-0x2F (Y up to 0x2FF) are written. Ground
// blocks are floor only: the side probes pass through them, as through a platform.
constexpr u8 kFloorBlock = 0x40, kWallBlock = 0x10, kOpenBlock = 0x90;
void object_terrain(GBContext* ctx, const u8 (&floor_rows)[16]);
// The shape that bank 02's kind defaults give kind k (both level sets), when an object starts
// again through 0x3AA0.
constexpr u8 object_default_shape(u8 kind) { return (u8)(0x80 | kind); }

// Little-endian words, as the state and kind tables hold them.
std::vector<u8> object_words(std::initializer_list<u16> list);

// The game's cartridge with the profile, the state and step tables that the cartridge's shared
// kinds read (as the game holds them) and the kind defaults of bank 02 (object_default_shape).
RigCart object_cart();
// The terrain: ground from `row` on in every column, no walls.
void object_flat_terrain(GBContext* ctx, u8 row);
// A wall beside an object whose feet are at Y: blocks in the column of X over the rows that the
// object's side probes look at (0x13 to 4 pixels above Y). With Y in the top four pixels of its
// row (where the ground probe looks) the row of Y itself stays as the terrain has it.
void object_wall(GBContext* ctx, u16 x, u16 y);

// One block of the map at the pixel (X, Y), over whatever the terrain put there.
void object_block(GBContext* ctx, u16 x, u16 y, u8 block);

// A case's settings with bank 16 mapped first.
std::vector<RigVal> in_bank16(std::vector<RigVal> set);

// What a removal (16:72D7) leaves, for a case's expectations: the whole record 0, the slot done
// for the pass (sAF3E = 2) and the removal mode back at 0; then `more`.
std::vector<RigVal> object_removed(std::vector<RigVal> more = {});

// The record's fields as the engine's slots hold them: X and Y big-endian.
void object_set_x(GBContext* ctx, u16 x);
void object_set_y(GBContext* ctx, u16 y);
u16 object_x(const GBContext* ctx);
u16 object_y(const GBContext* ctx);
// The player's reference point as the engine leaves it (X + 8 and Y + 0x20, little-endian).
void object_set_player(GBContext* ctx, u16 ref_x, u16 ref_y);

// Calls `entry` with bank 16 mapped (in the mode the sequence runner hands over); fails the test
// unless it returns.
void object_call(GBContext* ctx, u16 entry, RigMode mode = RIG_RUN);

// Several calls in a row, run on three machines: translated through the run loop, in the
// interpreter alone and translated one instruction per step (`script` makes its calls with the
// mode it is given). Each call must return, nothing may run in the interpreter outside the stubs,
// and the three machines must end alike. Returns the translated machine (destroy it with
// rig_destroy).
using ObjectScript = std::function<void(GBContext*, RigMode)>;
GBContext* object_sequence(const RigCart& cart, const RigSetup& setup, const ObjectScript& script);
