// Small machines for core tests: a synthetic cartridge of a chosen controller type, loaded into
// a context in its post-boot state, with helpers to run code placed in memory.
#pragma once
#include <vector>

#include "runtime/gb_context.h"

struct TestCart {
    u8 type = 0x00;       // header 0x147
    u8 ram_code = 0x00;   // header 0x149
    u32 banks = 4;        // 16 KiB ROM banks
    bool cgb = false;     // header 0x143 bit 7 (and a CGB machine)
    const char* title = "TESTCART";
};

// Every ROM byte of bank b at offset o holds (b + o) & 0xFF, except the header; bank b's first
// byte holds b, so a read of 0x4000 tells the mapped bank.
std::vector<u8> make_cart_image(const TestCart& cart);

GBConfig test_config(bool cgb);

// A machine with the cartridge loaded and the post-boot state; destroy with gb_context_destroy.
GBContext* make_machine(const TestCart& cart);

// Places code at a work-RAM address and points PC at it.
void place_code(GBContext* ctx, u16 address, const std::vector<u8>& code);
