/*
 * Fills in a cartridge header in place, field by field, and finishes with the checksum over the
 * result.
 */
#include "tests/support/cart_header.h"

#include <cstring>

// 0 for 32 KiB, 1 for 64 KiB, ... as long as the size is one of them; 0 otherwise.
static uint8_t rom_size_code(size_t size)
{
    for (uint8_t code = 0; code <= 8; code++)
        if (size == ((size_t)0x8000 << code))
            return code;
    return 0;
}

bool tambro_write_cart_header(uint8_t* rom, size_t size, const TambroCartHeader& h)
{
    if (!rom || size < 0x150)
        return false;
    if (h.entry) {
        // The address is stored low byte first: entry 0x0150 gives 00 C3 50 01.
        const uint8_t jump[4] = {0x00, 0xC3, (uint8_t)h.entry, (uint8_t)(h.entry >> 8)};
        memcpy(&rom[0x100], jump, sizeof jump);
    }
    memset(&rom[0x134], 0, 0x150 - 0x134);
    if (h.title)
        memcpy(&rom[0x134], h.title, strnlen(h.title, h.cgb ? 15 : 16));
    if (h.cgb)
        rom[0x143] = h.cgb;
    rom[0x147] = h.type;
    rom[0x148] = h.rom_code < 0 ? rom_size_code(size) : (uint8_t)h.rom_code;
    rom[0x149] = h.ram_code;
    uint8_t sum = 0;
    // Must follow the field writes, since it covers 0x134 to 0x14C. Each of the 25 bytes subtracts
    // its value plus one, so an all-zero range would give 0xE7.
    for (int i = 0x134; i <= 0x14C; i++)
        sum = (uint8_t)(sum - rom[i] - 1);
    rom[0x14D] = sum;
    return true;
}
