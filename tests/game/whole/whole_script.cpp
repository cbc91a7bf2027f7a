#include "tests/game/whole/whole_script.h"

// Power-on builds the start screen; its buttons count from its 65th frame. Start opens the
// file select, whose figure drops onto the floor above file 0 in about 45 frames. There the
// figure walks the whole floor: Select switches the option on and off; it walks right file by
// file to the switch place and jumps (erase mode on), walks back and goes down into file 1,
// which is erased, and pops out; it walks off the right edge twice (the colour variant on and
// off again), back to file 0, and goes down into it: the file loads and the game hands over to
// the map screen's states.
const char kWholeScript[] = "F150:S:4,"                      // start screen: Start
                            "F230:T:2,F260:T:2,"             // the option on and off
                            "F290:R:2,F340:R:2,F390:R:2,"    // files 1 and 2, the switch place
                            "F440:A:2,"                      // jump: erase mode on
                            "F520:L:2,F570:L:2,"             // back to file 1
                            "F620:S:4,"                      // into file 1: erased, pops out
                            "F850:R:2,F900:R:2,"             // to the switch place
                            "F950:R:2,F1110:R:2,"            // off the right edge, twice
                            "F1270:L:2,F1320:L:2,F1370:L:2," // back to file 0
                            "F1420:D:2";                     // into file 0: load it

const WholeScreenMark kWholeScreens[] = {
    {"start screen", 0x01, 100},
    {"file select", 0x1A, 220},
    {"map screen", 0x0C, 1600},
};
const size_t kWholeScreenCount = sizeof kWholeScreens / sizeof kWholeScreens[0];

const uint32_t kWholeScriptFrames = 3000;
