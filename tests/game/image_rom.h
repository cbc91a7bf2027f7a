// The reconstruction's assembled banks as a cartridge image: the start of every synthetic
// cartridge the game's tests build (the rig's, the whole game's).
#pragma once
#include <cstdint>
#include <vector>

// `banks` banks of 16 KiB holding the assembled bytes, 0xFF where no bank was assembled, with
// the header of a colour-only MBC5 cartridge with 32 KiB of battery RAM, titled "TAMBRO TEST".
std::vector<uint8_t> game_image_rom(uint32_t banks);
