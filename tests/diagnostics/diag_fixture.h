// Machines for the diagnostics tests: synthetic cartridges with code at the entry point, and
// the public conformance ROMs, loaded the way the game program's start-up loads its cartridge.
#pragma once
#include <string>
#include <vector>

#include "runtime/gb_context.h"

// The game's hardware configuration: CGB model, CGB supported and required.
GBConfig diag_game_config();

// A context with the image loaded, the controller type taken from the header and the built-in
// post-boot state; destroy with gb_context_destroy.
GBContext* diag_machine(const std::vector<u8>& rom, const GBConfig& config = diag_game_config());

// A 32 KiB colour-only cartridge ("DIAGTEST") of the given controller type and RAM size code
// (none by default): the entry point jumps to 0x0150, where code starts.
std::vector<u8> diag_code_rom(const std::vector<u8>& code, u8 type = 0x00, u8 ram_code = 0x00);

// A public conformance ROM by its path under the ROM folder; empty when it cannot be read.
std::vector<u8> diag_testrom(const char* relative);
std::string diag_testrom_path(const char* relative);

// Restores the process-wide switches that the tests change.
struct DiagGlobals {
    DiagGlobals();
    ~DiagGlobals();
    int logging;
};
