// The synthetic cartridge of the game's tests: the assembled image, the stubs of every routine
// not yet built (rig_stubs.h), the tables a test places for the routine it calls, and machines
// on it with the game's stack. Variables are set by their names (rig_names.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/game/rig.h"
#include "tests/game/rig_names.h"
#include "tests/game/rig_stubs.h"

// rig_cartridge() with every stub of the table in place.
RigCart rig_game_cart();

// Bytes that a routine reads (a table) at BB:AAAA (bank 0 below 0x4000); fails the test when
// translated code lies there.
void rig_table(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& bytes);
// A test's own stub at BB:AAAA: SM83 code that replaces any stub it covers; its calls are
// recorded; fails the test when translated code lies there (the stub would never run).
void rig_stub(RigCart* cart, u16 bank, u16 addr, const std::vector<u8>& code);
// A plain RET stub.
void rig_stub_ret(RigCart* cart, u16 bank, u16 addr);

// The metasprite drawer's tables in both of its banks (0x2C and 0x2D, both pointer tables of each)
// with every metasprite n one sprite at the group's position: tile n, attribute byte 0 (lists at
// 0x4200-0x46FF). The drawer then writes the attribute 0x80 while hFFBB is 0, else 0x00, plus the
// palette offset while hFFC7 is set. For the tests of routines that draw through the drawer.
void rig_plain_metasprites(RigCart* cart);

// Why BB:AAAA-(AAAA + len - 1) cannot take a stub or table ("" when it can): the translated
// instruction that lies there.
std::string rig_code_under(u16 bank, u16 addr, u32 len);

// The OAM-DMA routine's ten bytes at 0xFFA0, as the game's reset copies them into HRAM.
void rig_install_oam_dma(GBContext* ctx);

using RigSetup = std::function<void(GBContext*)>;
// A machine on the cartridge (rig_machine) with the game's stack pointer 0xA8FF and `setup`
// applied.
GBContext* rig_game_machine(const RigCart& cart, const RigSetup& setup = nullptr);
