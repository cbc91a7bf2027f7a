// Automation for unattended runs: scripted joypad input (--input, --script), recording of live
// input, frame dumps as PPM files with a hash line.
#pragma once
#include "runtime/gb_context.h"

enum { GB_SCRIPT_BY_FRAME = 0, GB_SCRIPT_BY_CYCLE = 1, GB_MAX_SCRIPT_ENTRIES = 100, GB_MAX_DUMP_ITEMS = 100 };

struct GBInputScriptEntry {
    i32 kind;     // GB_SCRIPT_BY_FRAME or GB_SCRIPT_BY_CYCLE
    u64 start;
    u64 duration; // active while start <= counter < start + duration
    u8 dpad;      // active low: bit 0 right, 1 left, 2 up, 3 down
    u8 buttons;   // active low: bit 0 A, 1 B, 2 select, 3 start
};

extern GBInputScriptEntry g_input_script[GB_MAX_SCRIPT_ENTRIES];
extern int g_script_count;

// The letters U D L R A B S(tart) T(selecT) anywhere in the text press their buttons.
void parse_buttons(const char* text, u8* dpad, u8* buttons);
// Scripted masks for this poll (and the joypad interrupt for newly pressed script buttons).
void automation_apply_script(GBContext* ctx);
// Feeds the live-input recorder once per poll.
void automation_record_poll(GBContext* ctx);
void close_input_record_file(void);
void close_recording_file(void);
// Frame dumps of a presentation (frame numbers of --dump-frames for counted frames, of
// --dump-present-frames for every presentation).
void automation_dump_presented(const u32* frame, int width, bool counted);
// Writes a binary PPM of width x 144 ARGB pixels and prints the frame's hash line.
bool save_ppm(const char* path, const u32* pixels, int width, int frame_number);
u32 frame_hash(const u32* pixels, int width);

// The machine's cycle counter is 32 bits wide and wraps every 1024 emulated seconds; scripts,
// recordings and cycle dumps count on a 64-bit extension of it, carried forward by differences.
u64 host_machine_cycles(GBContext* ctx);
// Restarts the extension from the context's counter (after a state load or a reset).
void host_machine_cycles_resync(GBContext* ctx);
// Forgets every setting (tests start from a clean state).
void automation_reset(void);
