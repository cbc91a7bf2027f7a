// The test modes' input script: joypad presses on a schedule of frames or cycles, parsed from
// the text of the command line and applied to a machine before every step, so that both
// machines of a test run see the same keys at the same emulated moment.
#pragma once
#include "runtime/gb_context.h"

enum { GB_DIFF_INPUT_MAX = 256 };
enum { GB_INPUT_FRAME = 0, GB_INPUT_CYCLE = 1 };

struct GBDiffInputEntry {
    u32 kind;       // GB_INPUT_FRAME or GB_INPUT_CYCLE
    u64 start;      // first frame or cycle of the press
    u64 duration;   // never 0
    u8 directions;  // active low: bit 0 Right, 1 Left, 2 Up, 3 Down
    u8 buttons;     // active low: bit 0 A, 1 B, 2 Select, 3 Start
};

struct GBDiffInputScript {
    GBDiffInputEntry entries[GB_DIFF_INPUT_MAX];
    u64 count;
    u64 frame; // frames completed by both machines since the start of the run
};

// Tokens "[F|C]start:keys:duration" separated by commas; null or empty text gives no entries.
// On failure message (256 bytes) holds the reason; entries before the bad token stay.
bool gb_diff_parse_input_script(const char* text, GBDiffInputScript* script, char* message);
// Computes the masks for the machine's present moment and stores them in joypad (directions,
// buttons); with a machine, a newly pressed key under the selected lines raises the joypad
// interrupt and wakes a halted CPU, and last_joypad follows the masks.
void gb_diff_apply_input_state(const GBDiffInputScript* script, GBContext* ctx, u8 joypad[2]);
// Skips leading white space and cuts trailing white space in place.
char* gb_diff_trim_ascii(char* text);
