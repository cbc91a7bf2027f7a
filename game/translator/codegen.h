// C++ for the translated routines: one function per body with a resume switch on pc and one
// block per instruction start, and the entry stubs that jump into a body. A large body is split
// into parts, each a function of the same form; the body's own function (its first part)
// resumes at every address of the body by handing the later parts' addresses to them, and a
// jump from one part into another returns to the dispatcher.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/translator/asm_model.h"

struct Part {
    int body = -1;
    size_t first = 0, last = 0; // [first, last) of the body's instructions
    std::string name;           // the body's name for its first part, else part_BB_AAAA
};

struct CodeLayout {
    std::vector<Part> parts;             // bodies in order, each body's parts in order
    std::vector<int> part_of_instr;      // by index into Program::instrs
    std::vector<int> first_part_of_body; // by index into Program::bodies
    // Coverage: each bank's instruction starts in address order, and each instruction's
    // position in its bank's list.
    std::map<u16, std::vector<int>> cover_order;
    std::vector<u32> cover_index;
    // By part: the addresses inside it (not its first) that a call or a jump from another part
    // leads to, or where a call of its own returns, in address order.
    std::vector<std::vector<u16>> known_entries;
};

// Splits every body into parts of at most `max_part` instructions.
CodeLayout codegen_layout(const Program& prog, size_t max_part);
// The part's function. Cycle amounts and the order of pc store, tick and memory access come
// from the interpreter's timing tables, so both execute every instruction alike.
// Each instruction's block carries its source file and line (relative to `source_root` when
// given) and the instruction as written, so a reader and a debugger find their way back.
std::string codegen_part(const Program& prog, const CodeLayout& layout, int part, const std::string& source_root = "");
// The part whose instruction starts at bank:addr, or -1.
int codegen_part_at(const Program& prog, const CodeLayout& layout, u16 bank, u16 addr);
// One stub: a function whose whole content is a jump into the part that covers its address.
std::string codegen_stub(const Program& prog, const CodeLayout& layout, const Entry& entry);
