// The translator's outputs in the build tree: the code shards with the bodies and stubs, the
// declarations, the page dispatch switches, the image and symbol tables for the tests, the
// manifest, one binary image per bank and, on request, a cartridge image.
#pragma once
#include <string>

#include "game/translator/asm_model.h"

struct OutputOptions {
    std::string dir;
    int shards = 8;          // code_00.cpp ... code_NN.cpp, always this many
    std::string rom_path;    // empty: no cartridge image
};

// Writes every output (a file whose content did not change is left alone); false with a
// message when a file cannot be written.
bool outputs_write(const Program& prog, const OutputOptions& opt, std::string* error);

// The individual texts, for the tests of the translator.
std::string outputs_names_header(const Program& prog);
std::string outputs_dispatch(const Program& prog);
std::string outputs_manifest(const Program& prog);
std::string outputs_image_source(const Program& prog);
// The cartridge image: banks 0 to the highest used one (at least two, rounded up to a power of
// two), bytes nobody placed are 0xFF, and the header checksum when the sources left it open.
std::string outputs_rom(const Program& prog);
