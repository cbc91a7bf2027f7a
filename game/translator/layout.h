// The layout checks that run once everything is assembled: every instruction inside its
// body's stretches and off the declared data, every byte of a body's stretches used or declared
// (unless the body allows gaps), no two bodies claiming one address, every named
// entry at an instruction (so it has a stub), every required entry present. They also name the
// bodies, mark the instruction starts that the sources gave and decode the entries that start
// inside an instruction.
#pragma once
#include <string>
#include <vector>

#include "game/translator/asm_model.h"

struct LayoutEntry {
    std::string name;
    u16 bank;
    u16 addr;
    SrcLoc loc;
};

struct LayoutRequire {
    std::string name;
    SrcLoc loc;
};

// `given` holds (bank << 16 | address) of every location that a .assert confirmed; `inside`
// the entries declared inside an instruction, whose decodings it adds to the program.
void layout_check(Program* prog, const std::vector<LayoutEntry>& entries, const std::vector<LayoutEntry>& inside,
                  const std::vector<LayoutRequire>& requires_, const std::vector<u32>& given, Diagnostics* diags);

// The fixed names of the vectors and the cartridge entry, and func_BB_AAAA, must match where
// they stand; false with the reason otherwise.
bool layout_entry_name_fits(const LayoutEntry& e, std::string* why);

// Entries inside an instruction of the main decoding (layout_check runs it once the main
// decoding is known): each gets a body of its own decoding, which ends at the first
// instruction that does not run on or when it meets an instruction start of either decoding.
void layout_decode_inside(Program* prog, const std::vector<LayoutEntry>& inside, Diagnostics* diags);

// Index of the instruction that starts at bank:addr, or -1.
int layout_find_instr(const Program& prog, u16 bank, u16 addr);
