#include "tests/game/whole/whole_script.h"

// Power-on builds the start screen; its buttons count from its 65th frame. Start opens the
// file select, whose figure drops onto the floor above file 0 in about 45 frames. There the
// figure walks the whole floor: Select switches the option on and off; it walks right file by
// file to the switch place and jumps (erase mode on), walks back and goes down into file 1,
// which is erased, and pops out; it walks off the right edge twice (the colour variant on and
// off again) and back to file 0. There A, B, Select and Start held together reset the game: the
// start screen again (the colour start-up finds the CPU at double speed already), Start, the
// figure drops in again and goes down into file 0: the file loads and the game hands over to
// the map screen. There the cursor figure walks right from its start to the node of level 2,
// A chooses the level, and the player runs, jumps and turns in it to the end of the road.
const char kWholeScript[] = "F150:S:4,"                      // start screen: Start
                            "F230:T:2,F260:T:2,"             // the option on and off
                            "F290:R:2,F340:R:2,F390:R:2,"    // files 1 and 2, the switch place
                            "F440:A:2,"                      // jump: erase mode on
                            "F520:L:2,F570:L:2,"             // back to file 1
                            "F620:S:4,"                      // into file 1: erased, pops out
                            "F850:R:2,F900:R:2,"             // to the switch place
                            "F950:R:2,F1110:R:2,"            // off the right edge, twice
                            "F1270:L:2,F1320:L:2,F1370:L:2," // back to file 0
                            "F1430:ABTS:1,"                  // soft reset (one frame: one reset)
                            "F1560:S:4,"                     // start screen: Start
                            "F1660:D:2,"                     // into file 0: load it
                            "F1800:R:2,"                     // map: walk to level 2's node
                            "F1900:A:2,"                     // choose the level
                            "F1980:R:60,F2050:A:12,"         // level 2: run right, jump
                            "F2100:RB:60,F2200:L:30,"        // run with B, turn left
                            "F2300:A:8,F2400:R:200,"         // jump, run right
                            "F2450:A:10,F2700:L:40";         // jump on the run, turn

const WholeScreenMark kWholeScreens[] = {
    {"start screen", 0x01, 100},       {"file select", 0x1A, 220}, {"start screen after the soft reset", 0x01, 1500},
    {"file select again", 0x1A, 1640}, {"map screen", 0x0C, 1800}, {"level 2", 0x04, 2000},
};
const size_t kWholeScreenCount = sizeof kWholeScreens / sizeof kWholeScreens[0];

const uint32_t kWholeScriptFrames = 3000;
