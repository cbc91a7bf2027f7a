// Instruction-start coverage of the game's translated code in the test programs. When the
// generated code is built with TAMBRO_GAME_COVERAGE it marks every instruction start it runs in
// the image's tables; otherwise the rig notes the starts its dispatcher hands to the translated
// code (every instruction in single-step runs, the entry of each run otherwise). At exit each
// process writes what ran into $TAMBRO_COVERAGE_DIR (nothing when that is not set), and
// tambro_coverage_report merges the files (tests/game/coverage).
#pragma once
#include <string>

#include "game/support/game_image.h"

// Starts the exit writer (once per process); rig_machine calls it.
void rig_coverage_arm();
// The dispatcher handed BB:AAAA to the translated code.
void rig_coverage_note_dispatch(u16 bank, u16 addr);
// What the writer would write now, and the file it would go to ("" when no folder is set).
std::string rig_coverage_text();
std::string rig_coverage_path();
// The same for the given tables: their hits when any bank has them, else the dispatcher's notes.
std::string rig_coverage_text_for(const TambroCoverageBank* banks, u32 count);
