// Two machines on one cartridge, one waiting in HALT and STOP the fast way (and charging
// translated code in batches, its LCD catch-ups waiting for the LCD's next request) and one tick
// by tick with an LCD catch-up at every multiple of 256 cycles, run frame by frame and compared
// after every frame.
#pragma once
#include <string>
#include <vector>

#include "runtime/gb_context.h"

struct WaitMachine {
    GBContext* ctx = nullptr;
    u8 joypad[2] = {0xFF, 0xFF}; // d-pad and buttons, active low
    u64 sample_hash = 0;         // every sound sample pair so far, folded
    u64 samples = 0;
    std::string serial;          // every byte sent through the serial port
};

struct WaitTwin {
    WaitMachine fast;
    WaitMachine stepwise;
};

// Loads the image into both machines (model 1 = CGB, 0 = DMG), post-boot state, then calls
// `prepare` (may be null) on each; false when the image cannot be loaded.
bool wait_twin_load(WaitTwin* twin, const std::vector<u8>& rom, int model, void (*prepare)(GBContext*) = nullptr);
void wait_twin_free(WaitTwin* twin);

// One frame on both machines the way the game program runs it: slices of at most `cap` cycles
// (0: open-ended) until the frame is complete or a slice ends with the LCD off.
void wait_twin_frame(WaitTwin* twin, u32 cap);

// The first difference between the two machines, or "" when they agree: state hash (by area),
// cycle counters, pc, sound samples and serial output.
std::string wait_twin_difference(const WaitTwin* twin);

// Runs `frames` frames, comparing after every one; fails the test at the first difference.
// `each_frame` (may be null) is called before every frame with the frame number, to press
// buttons and the like on both machines alike.
void wait_twin_expect_alike(WaitTwin* twin, int frames, u32 cap, const std::string& what,
                            void (*each_frame)(WaitTwin*, int) = nullptr);
