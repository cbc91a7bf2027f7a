/*
 * Builds the synthetic cartridge from a base image, then lets the front and level generators write
 * their tables over it. Table bytes handed to whole_put go through whole_place, which copies them
 * only after checking the bank bounds and that no reconstructed instruction lies beneath. Battery
 * RAM is filled separately by whole_cart_saves, which never touches the ROM.
 */
#include "tests/game/whole/whole_cart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/support/game_image.h"
#include "tests/game/image_rom.h"

namespace {

constexpr uint32_t kBanks = 64;

// The instruction of the reconstruction that covers BB:AAAA, or -1. The starts are spread over
// a table of every ROM address once, so a placement costs a look-up per byte.
int code_start_over(uint16_t bank, uint16_t addr)
{
    // Built on the first call and kept; each entry holds the start address of the instruction
    // covering that byte, so a refusal can name it.
    static const std::vector<int32_t> cover = [] {
        std::vector<int32_t> t((size_t)kBanks * 0x4000, -1);
        for (uint32_t i = 0; i < tambro_code_start_count; i++) {
            const TambroCodeStart& s = tambro_code_starts[i];
            if (s.addr >= 0x8000)
                continue;
            uint32_t b = s.addr < 0x4000 ? 0 : s.bank;
            for (uint32_t k = 0; k < s.len && b < kBanks; k++) {
                uint32_t a = (uint32_t)s.addr + k;
                // An instruction is cut off at its region's end, since masking would otherwise
                // wrap it to the bank's start: three bytes from 0x3FFF mark only 0x3FFF.
                if ((a < 0x4000) == (s.addr < 0x4000) && a < 0x8000)
                    t[(size_t)b * 0x4000 + (a & 0x3FFF)] = s.addr;
            }
        }
        return t;
    }();
    if (bank >= kBanks || addr >= 0x8000)
        return -1;
    return cover[(size_t)bank * 0x4000 + (addr & 0x3FFF)];
}

// Save record n as play leaves it: the progress block (a flag byte per level, the first
// `count` levels done), the counters, the check sum and the marker.
void save_record(uint8_t* record, uint8_t count)
{
    // The count is binary-coded decimal: 0x17 gives 1 * 10 + 7 = 17 flags.
    unsigned done = (count >> 4) * 10 + (count & 15);
    for (unsigned i = 0; i < 0x40; i++)
        record[i] = i < done ? 0x01 : 0x00;
    const uint8_t counters[5] = {0x01, 0x00, count, 0x03, 0x00};
    memcpy(record + 0x40, counters, 5);
    uint8_t sum = 0;
    for (unsigned i = 0; i < 0x45; i++)
        sum = (uint8_t)(sum + record[i]);
    // The sum wraps at 8 bits and covers flags and counters, not the marker; count 0x17 gives 0x11
    // + 0x1B = 0x2C.
    record[0x45] = sum;
    const uint8_t marker[4] = {0x12, 0x34, 0x56, 0x78};
    memcpy(record + 0x46, marker, 4);
}

} // namespace

const uint8_t kWholeSavedCounts[3] = {0x00, 0x17, 0x31};

void whole_cart_saves(uint8_t* ram)
{
    for (unsigned n = 1; n < 3; n++)
        save_record(ram + 0x50 * n, kWholeSavedCounts[n]);
}

WholeRom whole_cart_base() { return game_image_rom(kBanks); }

std::string whole_place(WholeRom* rom, uint16_t bank, uint16_t addr, const std::vector<uint8_t>& bytes)
{
    if (addr < 0x4000)
        bank = 0;
    size_t base = (size_t)bank * 0x4000 + (addr & 0x3FFF);
    char buf[96];
    // Two bytes at 0x7FFF reach 0x4001 within the bank and are refused.
    if (addr >= 0x8000 || (uint32_t)(addr & 0x3FFF) + bytes.size() > 0x4000 || base + bytes.size() > rom->size()) {
        snprintf(buf, sizeof buf, "%02X:%04X+%zu lies outside its bank", bank, addr, bytes.size());
        return buf;
    }
    for (size_t i = 0; i < bytes.size(); i++) {
        int start = code_start_over(bank, (uint16_t)(addr + i));
        if (start >= 0) {
            snprintf(buf, sizeof buf, "%02X:%04X+%zu covers the instruction at %02X:%04X", bank, addr, bytes.size(),
                     bank, start);
            return buf;
        }
    }
    // Reached only once every byte has passed, so a refused placement leaves the ROM unchanged.
    memcpy(&(*rom)[base], bytes.data(), bytes.size());
    return "";
}

void whole_put(WholeRom* rom, uint16_t bank, uint16_t addr, const std::vector<uint8_t>& bytes)
{
    std::string why = whole_place(rom, bank, addr, bytes);
    if (!why.empty()) {
        fprintf(stderr, "whole cartridge: %s\n", why.c_str());
        abort();
    }
}

WholeRom whole_cart_rom()
{
    WholeRom rom = whole_cart_base();
    whole_cart_front(&rom);
    whole_cart_levels(&rom);
    return rom;
}
