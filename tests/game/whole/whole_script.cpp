#include "tests/game/whole/whole_script.h"

// Power-on builds the start screen; its buttons count from its 65th frame. Start opens the
// file select, whose figure drops onto the floor above file 0 in about 45 frames; the figure
// walks right to file 1 and back (0x20 frames each way), then Start takes it down into file 0,
// which loads after 0x40 frames and hands the game to the map screen's states.
const char kWholeScript[] = "F150:S:4,"  // start screen: Start
                            "F250:R:2,"  // file select: walk right to file 1
                            "F300:L:2,"  // and back to file 0
                            "F350:S:4";  // into file 0: load it

const WholeScreenMark kWholeScreens[] = {
    {"start screen", 0x01, 100},
    {"file select", 0x1A, 220},
    {"map screen", 0x0C, 440},
};
const size_t kWholeScreenCount = sizeof kWholeScreens / sizeof kWholeScreens[0];

const uint32_t kWholeScriptFrames = 500;
