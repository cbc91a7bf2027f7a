// What the tests of the scene screens (sub-modes 1 to 12 of game state 0x0C and game state
// 0x14) share: the addresses they call and the stubs they look for, and test stubs that note
// what the scene code hands to the routines it calls (tile blocks at each drawing, the scene
// table, record 9 at each drawing of the records) in a log in WRAM bank 0.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "map_fixture.h"

namespace scene {

using map::kLoader;
using map::kSceneHandler;

// The start routine of each sub-mode's screen, where the colour chain comes back.
constexpr u16 kStart[9] = {0, 0x5240, 0x5137, 0x53A9, 0x54E2, 0x5657, 0x57D2, 0x5723, 0x58B8};
// Its scene table and song.
constexpr u16 kSceneTable[9] = {0, 0x65DE, 0x65BA, 0x662C, 0x65FF, 0x6680, 0x664D, 0x66AA, 0x66BC};
constexpr u8 kSong[9] = {0, 0x1E, 0x10, 0x05, 0x1C, 0x12, 0x1B, 0x0E, 0x0D};
// The bank-0x26 palette hook each loader far-jumps to (sub-mode 7 first through 29:6829), and
// the attribute map it passes on.
constexpr u16 kPaletteHook[9] = {0, 0x7A77, 0x7BDF, 0x7969, 0x79C3, 0x7B2B, 0x7A1D, 0x7B85, 0x7AD1};
constexpr u16 kAttributeTail = 0x6642, kSceneSevenTiles = 0x6829; // bank 0x29

constexpr u16 kState14 = 0x6F2B, kState14Fixups = 0x6F56, kState14SceneSeven = 0x70AF;
constexpr u16 kFlagsToPictures = 0x5B00, kRecordNine = 0x5ADF, kFallingObject = 0x5C62;
// The overview's exits that state 0x14 continues at, and the position each sets.
constexpr u16 kExit19 = 0x46BD, kExit1C = 0x46D7, kExit1B = 0x4724, kExit1A = 0x4736, kExit1E = 0x4750,
              kExit1D = 0x477C;

// Routines the scene code calls (stubs, rig_stubs.cpp).
constexpr u16 kLcdOff = 0x0348, kFarJump = 0x191A, kSave = 0x2934, kSoundFrame = 0x2AAA, kBankCopy = 0x2BFB,
              kClearSprites = 0x3E46, kDrawBlocks = 0x3F8E, kCopyFrom0E = 0x3FA4;
constexpr u16 kDrawRecords = 0x6277, kObjectSet = 0x62A2, kDigits = 0x64EB, kFadeIn = 0x6A9A,
              kPositionRecord = 0x6EA4, kRecordResult = 0x6EF0, kOverviewSetUp = 0x7156, kSceneMachine = 0x74A0,
              kSceneD = 0x74B1, kSceneE = 0x75A4, kWhitePalettes = 0x7873, kSharedTiles = 0x7909;
constexpr u16 kWalkerStep[5] = {0x60CB, 0x60FD, 0x612F, 0x6147, 0x615F}; // left, right, up, down, idle
constexpr u16 kImpactHook = 0x7BF8;                                        // bank 0x24
constexpr u16 kFlashOne = 0x6083, kFlashTwo = 0x6062, kFlashThree = 0x60A6; // bank 0x29

// Tables of bank 0x0F: location of each position, the path bytes, the bolt's places.
constexpr u16 kLocations = 0x650E, kPath = 0x6227, kBoltPlaces = 0x61D3;

// Test stubs and instruments: 0x3F8E (through 18:5147) notes list records 0 and 1's block numbers
// at each drawing; 0x62A2 notes DE; 0x6277 notes record 9's picture at each drawing (both stand in
// for the routine, whose own tests are test_screen_*.cpp). clear_log() empties the log.
void log_block_draws(RigCart* cart);
void log_scene_table(RigCart* cart);
void log_record_draws(RigCart* cart);
void clear_log(GBContext* m);
std::vector<std::pair<u8, u8>> block_draws(const GBContext* ctx);
u16 scene_table(const GBContext* ctx);
std::vector<u8> record_draws(const GBContext* ctx);

// An object set of bank 0x0F at `at`: the sprite records (X, Y, picture) and the block records
// (column, row, block), each part ended by a record of 0xFF.
using Record = std::array<u8, 3>;
void place_object_set(RigCart* cart, u16 at, const std::vector<Record>& sprites, const std::vector<Record>& blocks);

// A byte for every ROM address (bank and address), so that copies can be checked.
u8 pattern(u16 bank, u16 addr);
// Places `size` pattern bytes at BB:AAAA (no further than the bank's end).
void place_pattern(RigCart* cart, u16 bank, u16 addr, u32 size);
// Whether `size` bytes of VRAM bank 0 from `to` hold the pattern of BB:AAAA.
bool vram_holds(const GBContext* ctx, u16 to, u16 bank, u16 addr, u32 size);

// A machine's first state for scene code: bank 0x0F selected, interrupts off, the log empty.
void scene_machine(GBContext* m);

} // namespace scene
