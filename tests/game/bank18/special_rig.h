// What the tests of the bank-18 screens (and their bank-38 twins) share: the routines' addresses,
// video RAM as the machine holds it, and calls counted by address.
#pragma once
#include <vector>

#include "tests/game/rig_cases.h"

namespace special {

// The library.
constexpr u16 kCatch = 0x4897, kAwardKind = 0x4917, kFormPose = 0x4C41, kAward = 0x4DC7, kCap = 0x4EAF,
              kMarkerX = 0x4EB5, kTileAnim = 0x4EE6, kRecords = 0x506D, kPattern = 0x509B, kBlocks = 0x50DD,
              kBlocksF = 0x5147, kTailLadder = 0x7240, kTailCrane = 0x7248, kTailBonus = 0x725B,
              kPoseTable = 0x729F;
// Tables the routines read (bank 0x18, or 0x38 when that bank is mapped).
constexpr u16 kStanding = 0x4C4D, kKindForms = 0x4C51, kMarkerTables = 0x4F5A, kAwardSounds = 0x4F6A,
              kPatternTable = 0x51B1, kBlockTable = 0x5213, kBlockTableF = 0x63EA, kPosesForm2 = 0x72AE,
              kPosesOther = 0x72B2;
// Routines of other parts.
constexpr u16 kSaveRecord = 0x2934;

inline u8 vram0(const GBContext* m, u16 addr) { return m->vram[addr - 0x8000]; }

// How often `addr` was called (among the watched addresses and stubs).
int calls_of(const GBContext* m, u16 addr);

} // namespace special

namespace special {

// The screen machines and their frame tails' other routines.
constexpr u16 kLadder = 0x4028, kCrane = 0x4512, kBonus = 0x4A81, kBankJump = 0x3E00, kBankReturn = 0x3E07,
              kMetasprite = 0x3F44;
// Tables of the screens.
constexpr u16 kLadderStates = 0x4037, kJumpSteps = 0x421A, kCraneStates = 0x4521, kPrizeSequences = 0x4A1A,
              kHopList = 0x4FA8, kSymbols = 0x4F7E, kPrizeTables = 0x4F76, kSlowDown = 0x4FCD;

// Frames of a screen machine as bank 0x0F runs them: the frame counter sA69A steps, the buttons
// of the frame are set, and 0x3E00 maps `bank` and jumps to the machine, which comes back through
// 0x3E07 with bank 0x0F mapped. Three machines run alike: translated, interpreted, and translated
// one instruction per step.
class ScreenFrames {
public:
    ScreenFrames(const RigCart& cart, u8 bank, u16 machine, const RigSetup& setup);
    ~ScreenFrames();
    // One frame on each machine; false when one of them did not come back.
    bool frame(u8 held, u8 pressed);
    // The three machines end alike and ran nothing outside the translation but stubs.
    void expect_alike(const char* what);
    GBContext* lead() const { return m_[0]; }

private:
    GBContext* m_[3] = {};
    u8 bank_;
    u16 machine_;
};

// Every pattern number up to 0x30 one sprite (tile = the pattern number), in the pattern table of
// both banks; the metasprite drawer's plain tables.
void place_sprite_patterns(RigCart* cart);

} // namespace special
