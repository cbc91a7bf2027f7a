// The translator's outputs in the build tree: the code units (one per source that holds code, or
// per bank a fixed number holding the routines by address) and per bank one file of page
// switches; the dispatch switches that lead to them;
// the declarations for the tests; the image and symbol tables for the tests; the manifest; one
// binary image per bank and, on request, a cartridge image.
#pragma once
#include <string>
#include <vector>

#include "game/translator/asm_model.h"
#include "game/translator/codegen.h"

struct OutputOptions {
    std::string dir;
    // code_FOLDER_NAME.cpp: one unit for each source that holds code, with the routines of the
    // bodies it declares (those of the files it includes too), named after the source's folder
    // and its name up to the first dot. A change in one source rewrites only its unit, and the
    // build lists the units from the sources: `data_sources` are those that hold no code (they
    // have no unit), and the outputs check that exactly the other sources hold code.
    bool source_units = false;
    std::vector<std::string> data_sources;
    // Without source_units, code_BB_UU.cpp: unit UU of bank BB holds the routines whose first
    // instruction lies in the UU-th of `units` equal windows of the bank (every window has its
    // file, empty or not), so a routine's unit depends only on its bank and address.
    int units = 16;
    // Bodies longer than this many instructions are split into parts.
    int part_size = 256;
    // The banks that have files; empty: the banks that the sources use.
    std::vector<u16> banks;
    // Source paths in the manifest are relative to this folder (when given).
    std::string source_root;
    std::string rom_path; // empty: no cartridge image
};

// With source_units: every source but the data sources holds code, the data sources hold none,
// and no two sources share a unit's name; false with diagnostics (file:line) otherwise.
bool outputs_check_sources(const Program& prog, const OutputOptions& opt, Diagnostics* diags);

// Writes every output (a file whose content did not change is left alone, so the build sees it
// unchanged; with source_units, code units that no source makes any more are removed); false
// with a message when a file cannot be written or code lies in a bank that has no files.
bool outputs_write(const Program& prog, const OutputOptions& opt, std::string* error);

// The individual texts, for the tests of the translator.
std::string outputs_names_header(const Program& prog, const CodeLayout& layout);
// The per-bank unit `unit` of `units`.
std::string outputs_code_unit(const Program& prog, const CodeLayout& layout, u16 bank, int unit, int units,
                              const std::string& source_root = "");
// The unit of source `source` (an index into Program::sources; empty when it holds no code) and
// its file name.
std::string outputs_source_unit(const Program& prog, const CodeLayout& layout, int source, const std::string& source_root = "");
std::string outputs_source_unit_name(const std::string& source);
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
