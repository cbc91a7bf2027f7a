// What the tests of the map screens (game state 0x0C, bank 0F) share: the addresses of the
// routines they call and of the stubs they expect, the tables they place, and a run of several
// frames of one routine in the three modes.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace map {

// The routines under test.
constexpr u16 kDispatch = 0x4000, kCounters = 0x413E, kLevelChoice = 0x4169, kCursor = 0x438C, kPosZero = 0x4316,
              kStepBack = 0x432D, kPlace = 0x47CA, kStand = 0x47D9, kWalk = 0x47EC, kDraw = 0x4901,
              kPlaceSprites = 0x49B5, kScrollPicture = 0x49F4, kObjectsSetUp = 0x4BE7, kObjectFlags = 0x4E43,
              kAnimate = 0x4E6B, kObjects = 0x4FC8, kLayout = 0x5001, kWindow = 0x5044;
// The view steps: guarded right, right, guarded left, left, guarded up, up, guarded down, down.
constexpr u16 kRightIf = 0x4A31, kRight = 0x4A37, kLeftIf = 0x4A5D, kLeft = 0x4A63, kUpIf = 0x4A84, kUp = 0x4A8A,
              kDownIf = 0x4AAB, kDown = 0x4AB1;

// The stubs (rig_stubs.cpp) and home-bank routines of what these routines call.
constexpr u16 kSoundFrame = 0x2AAA, kSave = 0x2934, kBankCopy = 0x2BFB, kBankJump = 0x3E00;
// The sound driver's frame behind 0x2AAA (bank 4) as a plain return, so that the song and sound
// requests stay for the tests to see (and the driver reads no sound data the cartridge lacks).
constexpr u16 kSoundDriver = 0x4030;
inline void quiet_sound_driver() { rig_intercept(kSoundDriver, rig_stub_ret_fn); }
// The home bank's sound frame and banked copy run translated: watched, so that the calls show
// them; the sound driver quiet.
inline void watch_home_calls()
{
    rig_watch(kSoundFrame);
    rig_watch(kBankCopy);
    quiet_sound_driver();
}
constexpr u16 kViewUpdate = 0x6D4C, kPositionRecord = 0x6EA4, kOverviewSetUp = 0x7156, kFadeInColours = 0x78AD,
              kColourToggle = 0x6B6A, kSpriteFour = 0x6B83, kDirectionTest = 0x61D7, kWalkOut = 0x62F7,
              kWalkIn = 0x63BA, kFadeOut = 0x69FB, kFadeIn = 0x6A9A, kState14 = 0x6F2B, kPaidSetUp = 0x7307,
              kObjectSet = 0x62A2, kTileBlock = 0x7909, kFormSprite = 0x735A, kPrice = 0x738F, kPaidSound = 0x7495;
constexpr u16 kMachineD = 0x4512, kMachineE = 0x4028; // bank 0x18
// The scene handlers of sub-modes 1-8 and 9-0x0C, and the scene loaders of sub-modes 1-8.
constexpr u16 kSceneHandler[13] = {0, 0x58E6, 0x5A2D, 0x5B12, 0x5B40, 0x5DD3, 0x5EC7, 0x5FE8, 0x5D8C,
                                   0x5DC3, 0x5DC7, 0x5DCB, 0x5DCF};
constexpr u16 kLoader[9] = {0, 0x5208, 0x50FF, 0x5371, 0x549F, 0x561F, 0x579A, 0x56EB, 0x5880};

// Tables of bank 0x0F: location of each cursor position, level of each position, the location
// each location needs, the press that sends the figure back.
constexpr u16 kLocations = 0x650E, kLevels = 0x4218, kNeeds = 0x4364, kBackPress = 0x6591;
// Path pointers (bank 0x38, 8 bytes per position: right, left, up, down) and the fixed path.
constexpr u16 kPathPointers = 0x563A, kFixedPath = 0x5BF6;

// Their sizes: one byte per cursor position (0x00-0x7A), the level table as far as the
// cartridge's data stretch reaches, one byte per location.
constexpr u32 kPositionCount = 0x7B, kLevelTableSize = 0x82, kLocationCount = 0x28;
// One table of `size` bytes, `fill` except where given.
std::vector<u8> table_of(u32 size, u8 fill, const std::vector<std::pair<u8, u8>>& set);
// The path-pointer records of the positions given (right, left, up, down; 0xFFFF: no path),
// placed in bank 0x38; other positions keep whatever the cartridge holds there.
struct PathRecord {
    u8 position;
    u16 right, left, up, down;
};
void place_paths(RigCart* cart, const std::vector<PathRecord>& records);

// A machine in game state 0x0C whose own VBlank interrupt runs the game's path of the state (it
// sets the flag the screens' frame wait looks for), so that the sequences that wait for frames
// (the walks and fades) run frame by frame: the OAM-DMA routine in HRAM as the reset leaves it,
// the map's four edge buffers aimed at the background map (the overview draws one a frame),
// VBlank enabled and nothing pending. Runs that wait so are held as rig_call_modes(..., true)
// holds them.
void with_frames(GBContext* m);
// The frame waits of each sequence: the fade out, the fade in, the walks out and in (the walk in
// of mode 7 has no shade steps); and the scene's animation steps in either walk (one a frame but
// at the shade steps).
constexpr int kFadeOutFrames = 36, kFadeInFrames = 12, kWalkFrames = 100, kWalkInSevenFrames = 96;
constexpr int kWalkAnimations = 96;
// The walks animate the scene on every frame, and some frames leave it little time (a fade's
// brightened colours, mode 7's raster effect in VBlank): bank 0x18's sprite patterns and tile
// blocks all empty (both pointer tables), so that the scene's drawing fits in its frames as the
// game's own short patterns do.
void empty_scene_drawings(RigCart* cart);
// What the walk in finds on arrival, noted by an observer for every walk in of the test: where
// the entry placed the figure, the palette shadow, the walking flag and the frame count (which
// the walk itself changes).
void note_walk_in_arrival();
u8 seen_at_walk_in(const GBContext* ctx, u16 addr);
// `each` `n` times over, and lists one after another: expected calls of frame-by-frame sequences.
std::vector<u16> repeated(int n, const std::vector<u16>& each);
std::vector<u16> joined(std::initializer_list<std::vector<u16>> parts);

// The routines of the bank's second half that these programs call run as they are, watched
// (map_stand_ins.cpp) in every test of the map screens' programs; reset_hooks() clears a test's
// own instruments and watches them again.
void watch_screen_routines();
void reset_hooks();

// The calls as the screen code makes them: rig_call_addrs without the calls the map screen's
// set-up makes itself (its sound frame, the view, the marker's sprite hook, the tile block; its
// own tests check them).
std::vector<u16> map_calls(const GBContext* ctx);
// Only the calls of these addresses among those, in order.
std::vector<u16> calls_among(const GBContext* ctx, const std::vector<u16>& of);
// The calls as the caller makes them: the calls of `inner` that come straight after a call of
// `routine` (the ones it makes itself) left out.
std::vector<u16> outer_calls(const std::vector<u16>& calls, u16 routine, const std::vector<u16>& inner);

// `frames` calls of `entry` on one machine per mode (translated, interpreted, single-stepped),
// `before(machine, frame)` ahead of each call; every call must return without a fallback that
// no stub explains, and the three end alike with the same calls (`halts`: as rig_call_modes holds
// them). Returns the translated machine (destroy it with gb_context_destroy).
using FrameFn = std::function<void(GBContext*, int)>;
GBContext* frames_in_modes(const RigCart& cart, const RigSetup& setup, u16 entry, int frames, const FrameFn& before,
                           bool halts = false);

} // namespace map
