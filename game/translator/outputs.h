// The translator's outputs in the build tree: per bank, a fixed number of code units holding the
// routines by address and one file of page switches; the dispatch switches that lead to them;
// the declarations for the tests; the image and symbol tables for the tests; the manifest; one
// binary image per bank and, on request, a cartridge image.
#pragma once
#include <string>
#include <vector>

#include "game/translator/asm_model.h"
#include "game/translator/codegen.h"

struct OutputOptions {
    std::string dir;
    // code_BB_UU.cpp: unit UU of bank BB holds the routines whose first instruction lies in the
    // UU-th of `units` equal windows of the bank, so a routine's unit depends only on its bank
    // and address, and a change in one bank's sources rewrites only that bank's files.
    int units = 16;
    // Bodies longer than this many instructions are split into parts.
    int part_size = 256;
    // The banks that have files; empty: the banks that the sources use.
    std::vector<u16> banks;
    // Source paths in the manifest are relative to this folder (when given).
    std::string source_root;
    std::string rom_path; // empty: no cartridge image
};

// Writes every output (a file whose content did not change is left alone, so the build sees it
// unchanged); false with a message when a file cannot be written or code lies in a bank that
// has no files.
bool outputs_write(const Program& prog, const OutputOptions& opt, std::string* error);

// The individual texts, for the tests of the translator.
std::string outputs_names_header(const Program& prog, const CodeLayout& layout);
// The per-bank unit `unit` of `units`.
std::string outputs_code_unit(const Program& prog, const CodeLayout& layout, u16 bank, int unit, int units);
// The per-bank page switches and coverage table.
std::string outputs_bank_dispatch(const Program& prog, const CodeLayout& layout, u16 bank);
// TAMBRO_dispatch_00 ... _7f and _ff, leading to the banks' page switches.
std::string outputs_dispatch(const std::vector<u16>& banks);
std::string outputs_manifest(const Program& prog, const std::string& source_root = "");
std::string outputs_image_source(const Program& prog, const CodeLayout& layout);
// The cartridge image: banks 0 to the highest used one (at least two, rounded up to a power of
// two), bytes nobody placed are 0xFF, and the header checksum when the sources left it open.
std::string outputs_rom(const Program& prog);
// The banks that hold instructions or bytes.
std::vector<u16> outputs_used_banks(const Program& prog);
