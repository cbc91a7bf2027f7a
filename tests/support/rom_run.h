// Runs a cartridge image headless in the interpreter, frame by frame, the way the test-ROM
// runner and the conformance tests need it.
#pragma once
#include <string>

#include "runtime/gb_context.h"

struct TambroRomRun {
    GBContext* ctx = nullptr;       // the machine after the run (freed by tambro_rom_run_free)
    std::string serial;             // every byte the ROM sent through the serial port
    bool ld_bb = false;             // an LD B,B marker executed
    int frames = 0;                 // frames run
    bool have_frame = false;        // at least one complete frame was drawn
    u8 rgb[160 * 144 * 3] = {};     // the last complete frame, 8-bit RGB
};

// The largest cartridge image the tools read.
constexpr size_t kTambroMaxRomSize = 8u * 1024u * 1024u;
// Reads the file when it is a regular file of at most kTambroMaxRomSize bytes: type and size are
// checked first, so a FIFO cannot hang a tool and a link to /dev/zero is not read without end.
// False when it cannot be read.
bool tambro_read_file(const char* path, std::string* out);
// model: -1 from the header, 0 DMG, 1 CGB.
// One emulated frame the way the game program's frame loop runs it: open-ended slices until
// the LCD controller reports the frame complete (or a slice ends with the LCD off).
void tambro_run_frame(GBContext* ctx);
bool tambro_run_rom(const char* path, int model, int frames, TambroRomRun* out);
bool tambro_run_rom_image(const std::string& image, int model, int frames, TambroRomRun* out);
void tambro_rom_run_free(TambroRomRun* run);
// True once the serial output shows a verdict ("Passed", "Failed", or a signature series).
bool tambro_serial_verdict(const std::string& serial);
// The conformance-ROM folder (GB_TESTROM_DIR, else the default next to the sources).
std::string tambro_testrom_dir();
