// The layout checks that run once everything is assembled: every instruction inside its
// body's stretches and off the declared data, every byte of a body's stretches used or declared
// (unless the body allows gaps), no two bodies claiming one address, every named
// entry at an instruction (so it has a stub), every required entry present. They also name the
// bodies and mark the instruction starts that the sources gave.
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

// `given` holds (bank << 16 | address) of every location that a .assert confirmed.
void layout_check(Program* prog, const std::vector<LayoutEntry>& entries, const std::vector<LayoutRequire>& requires_,
                  const std::vector<u32>& given, Diagnostics* diags);

// Index of the instruction that starts at bank:addr, or -1.
int layout_find_instr(const Program& prog, u16 bank, u16 addr);
