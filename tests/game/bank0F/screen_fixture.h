// What the tests of the bank-0F screens' common code share: the addresses of the routines under
// test, a machine whose VBlank interrupt runs the game's own path of state 0x0C (so that the
// frame wait and everything built on it advance frame by frame), and the colour buffers of
// WRAM bank 2.
#pragma once
#include <vector>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace screen {

// The routines under test.
constexpr u16 kFigureLeft = 0x60CB, kFigureRight = 0x60FD, kFigureRise = 0x612F, kFigureSink = 0x6147,
              kFigureIdle = 0x615F, kFigureChoice = 0x617E, kFigureVertEnd = 0x61B3, kExitTest = 0x61D7,
              kDrawRecords = 0x6277, kObjectSet = 0x62A2, kWalkOut = 0x62F7, kAnimate = 0x6367, kWalkIn = 0x63BA,
              kMarkerStep = 0x6426, kCounterDigits = 0x64EB, kStrips = 0x67BE, kCopy = 0x67EB, kRaster = 0x67F2,
              kRotate = 0x6853, kFrameWait = 0x69EC, kFadeOut = 0x69FB, kFadeIn = 0x6A9A, kSoundFrame = 0x6AD7,
              kBlockRows = 0x6AE5, kVBlank = 0x6AFF, kTopEdge = 0x6B62, kColourToggle = 0x6B6A, kBottomEdge = 0x6B7B,
              kSpriteFour = 0x6B83, kSpriteFourBack = 0x6B8B, kLeftEdge = 0x6B94, kTileSet = 0x6B9C,
              kRightEdge = 0x6BAE, kAllEdges = 0x6BC8, kPictureWindow = 0x6BD5, kModeOneTiles = 0x6C7D,
              kModeTwoTiles = 0x6CF5, kModeFiveTiles = 0x6D35, kView = 0x6D4C, kMapAddress = 0x6E8C,
              kNodeRecord = 0x6EA4, kLevelFlags = 0x6EF0, kMapSetUp = 0x7156, kMapSetUpBack = 0x71DC,
              kStatusSprites = 0x7203, kBackground = 0x7275, kBrighten = 0x7700, kTenSteps = 0x7725,
              kBrightenObj = 0x7732, kBrightenBg = 0x773E, kFadeStep = 0x77A1, kPalettePair = 0x7814,
              kWhite = 0x7873, kWhiteFadeIn = 0x78AD, kPendingCursor = 0x78E5, kTileBlock = 0x7909,
              kTilesAndBlock = 0x791A;

// Tables of bank 0x0F the routines read.
constexpr u16 kNoExits = 0x4218, kNodeLevels = 0x650E, kOpenDirections = 0x6591, kFadeOutShades = 0x6A53,
              kFadeInShades = 0x6A5A, kWalkFrames = 0x61CB, kIdleFrames = 0x61CF, kPictures = 0x6C75,
              kModeOneFrames = 0x6CB5, kModeTwoFrames = 0x6D2D, kStatusTemplate = 0x7251, kShowFlags = 0x4E37;
// The node records of bank 0x18.
constexpr u16 kNodeRecords = 0x5EE6;

// Routines of other parts that these call (for rig_watch).
constexpr u16 kSaveRecord = 0x2934, kDrawPattern = 0x3F75, kDrawBlocks = 0x3F8E, kMarker = 0x4901,
              kCursorSprites = 0x49B5, kCounters = 0x413E;

// A machine in game state 0x0C whose VBlank interrupt is enabled with the LCD on: the frame wait
// returns once per frame, after the game's VBlank path of the state (0x0154, 0x2C18, 0x3E73,
// 0x6AFF and the handler's tail) has run. The OAM-DMA routine stands in HRAM as the reset leaves
// it; bank 0x0F is selected; screen mode `mode`.
void frame_machine(GBContext* m, u8 mode);

// WRAM bank 2 as the machine holds it.
u8 wram2(const GBContext* m, u16 addr);
void set_wram2(GBContext* m, u16 addr, u8 value);
// A CGB colour word from its channels, and back.
u16 colour(u8 r, u8 g, u8 b);
void set_colour(GBContext* m, u16 addr, u16 c);
u16 colour_at(const GBContext* m, u16 addr);

// Video RAM of bank 0 / bank 1.
u8 vram0(const GBContext* m, u16 addr);
u8 vram1(const GBContext* m, u16 addr);

// How often `addr` was called (among the watched addresses and stubs).
int calls_of(const GBContext* m, u16 addr);

} // namespace screen
