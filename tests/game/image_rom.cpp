/*
 * Fills the image with 0xFF, copies each assembled bank to bank * 0x4000, then writes the
 * cartridge header last, over the bytes bank 0 holds there.
 */
#include "tests/game/image_rom.h"

#include <cstring>

#include "game/support/game_image.h"
#include "tests/support/cart_header.h"

std::vector<uint8_t> game_image_rom(uint32_t banks)
{
    std::vector<uint8_t> rom((size_t)banks * 0x4000, 0xFF);
    for (u32 i = 0; i < tambro_image_bank_count; i++) {
        const TambroImageBank& b = tambro_image_banks[i];
        // A bank past the requested size would land beyond the buffer.
        if (b.bank < banks)
            memcpy(&rom[(size_t)b.bank * 0x4000], b.bytes, 0x4000);
    }
    TambroCartHeader h;
    h.title = "TAMBRO TEST";
    h.cgb = 0xC0;      // colour only
    h.type = 0x1B;     // MBC5 + RAM + battery
    h.ram_code = 0x03; // 32 KiB
    tambro_write_cart_header(rom.data(), rom.size(), h);
    return rom;
}
