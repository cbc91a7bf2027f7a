// The input script that walks the whole game's screens on its synthetic cartridge, in the
// diagnostics' input-script text ("F<frame>:<keys>:<frames>" tokens, keys R L U D A B T=Select
// S=Start; diagnostics/input_script.h), so that the co-simulation, the game program under test
// and the frame-by-frame test all press the same buttons on the same frames.
//
// A frame of the script is a frame the LCD completed (the count the co-simulation keeps): the
// frames the game spends with the LCD off between screens do not count. Every press lies well
// inside the window its screen reads the buttons in, so a machine that runs a frame or two
// ahead or behind still walks the same road.
#pragma once
#include <cstddef>
#include <cstdint>

// One screen on the road: the game state that shows it and the script frame by which the game
// has reached it (and still shows it, unless a later mark has taken over).
struct WholeScreenMark {
    const char* name;
    uint8_t state; // hFF9B
    uint32_t frame;
};

// The script text.
extern const char kWholeScript[];
// The screens in the order the script reaches them.
extern const WholeScreenMark kWholeScreens[];
extern const size_t kWholeScreenCount;
// Frames after which the whole road has been walked.
extern const uint32_t kWholeScriptFrames;
