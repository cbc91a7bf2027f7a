// The whole game's synthetic cartridge: the reconstruction image of every bank with the
// cartridge's data stretches filled by a small generator (header, the start screen's and file
// select's tables, the map screen, a level or two with their maps and object lists, a short
// song), so that the game's own state machines run from power-on into a level. No stubs: every
// routine is the reconstruction's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using WholeRom = std::vector<uint8_t>;

// The finished cartridge (64 banks of 16 KiB, MBC5 + RAM + battery, colour only).
WholeRom whole_cart_rom();

// The battery-backed records the machine finds at power-on: file 0 never written (it fails the
// check and is made new), files 1 and 2 saved games that have completed kWholeSavedCounts
// levels.
extern const uint8_t kWholeSavedCounts[3];
// Writes them into the cartridge RAM (32 KiB) of a machine at power-on.
void whole_cart_saves(uint8_t* ram);

// The parts of the generator, each in its own file (whole_cart_*.cpp).
// Header and reconstruction image: whole_cart.cpp.
WholeRom whole_cart_base();
// Power-on, colour start-up, start screen and file select tables: whole_cart_front.cpp.
void whole_cart_front(WholeRom* rom);
// Map screen, levels with their maps and object lists, the song: whole_cart_levels.cpp.
void whole_cart_levels(WholeRom* rom);

// Places bytes at BB:AAAA (bank 0 below 0x4000). Returns "" or why it cannot: the bytes would
// fall outside the cartridge or over an instruction of the reconstruction.
std::string whole_place(WholeRom* rom, uint16_t bank, uint16_t addr, const std::vector<uint8_t>& bytes);
// The same, for the generator's own tables: a placement that cannot be made is a fault of the
// generator, so it says why and aborts.
void whole_put(WholeRom* rom, uint16_t bank, uint16_t addr, const std::vector<uint8_t>& bytes);
