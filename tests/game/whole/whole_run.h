// The whole game on its synthetic cartridge from power-on, frame by frame through the run loop,
// with the input script pressing the buttons and strict mode on (a dispatch fallback ends the
// program with its address).
#pragma once
#include <cstdint>
#include <vector>

#include "diagnostics/input_script.h"
#include "tests/game/rig.h"
#include "tests/game/whole/whole_cart.h"

struct WholeRun {
    RigCart cart;
    GBContext* ctx = nullptr;
    GBDiffInputScript script = {};
    u8 joypad[2] = {0xFF, 0xFF};
    uint32_t frames = 0;         // frames the LCD completed
    std::vector<uint8_t> states; // hFF9B after each completed frame
};

// A machine at power-on on the whole cartridge with those records and the script (null: no
// buttons) loaded.
void whole_run_begin(WholeRun* run, const char* script);
// The same on a machine without colour.
void whole_run_begin_monochrome(WholeRun* run);
// Runs until `frames` frames have been completed in all (at most a few LCD-off slices more).
void whole_run_to(WholeRun* run, uint32_t frames);
void whole_run_end(WholeRun* run);
// Strict mode on for the rest of the process.
void whole_strict_mode();
