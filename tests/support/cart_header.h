// The cartridge header of the synthetic images that the tests build: the fields the machine
// reads (title, colour flag, bank-controller type, ROM and RAM size codes), a valid header
// checksum, and optionally the usual entry jump at 0x0100.
#pragma once
#include <cstddef>
#include <cstdint>

struct TambroCartHeader {
    const char* title = "TESTCART"; // up to 15 characters (16 when `cgb` is 0)
    uint8_t cgb = 0x00;             // 0x143: 0x80 colour supported, 0xC0 colour only
    uint8_t type = 0x00;            // 0x147: the bank controller (0x1B: MBC5 with RAM and battery)
    uint8_t ram_code = 0x00;        // 0x149: 0x02 8 KiB, 0x03 32 KiB, ...
    int rom_code = -1;              // 0x148: -1 derives it from the image size
    uint16_t entry = 0;             // non-zero: NOP; JP entry at 0x0100
};

// Writes the header into an image of at least 0x150 bytes (bytes 0x134-0x14F are rewritten,
// the logo is left alone); false when the image is too small.
bool tambro_write_cart_header(uint8_t* rom, size_t size, const TambroCartHeader& header);
