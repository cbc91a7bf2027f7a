// C++ for the translated routines: one function per body with a resume switch on pc and one
// block per instruction start, and the entry stubs that jump into a body.
#pragma once
#include <string>

#include "game/translator/asm_model.h"

// The body's function. Cycle amounts and the order of pc store, tick and memory access come
// from the interpreter's timing tables, so both execute every instruction alike.
std::string codegen_body(const Program& prog, int body);
// One stub: a function whose whole content is a jump into the body that covers its address.
std::string codegen_stub(const Program& prog, const Entry& entry);
