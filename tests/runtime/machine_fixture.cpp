/*
 * Builds a patterned ROM image with a valid place for its header, creates a context configured to
 * match it, and writes short programs straight into the context's memory.
 */
#include "tests/runtime/machine_fixture.h"

#include "tests/support/cart_header.h"

std::vector<u8> make_cart_image(const TestCart& cart)
{
    std::vector<u8> rom((size_t)cart.banks * 0x4000);
    for (size_t i = 0; i < rom.size(); i++)
        rom[i] = (u8)((i / 0x4000) + (i % 0x4000));
    for (u32 b = 0; b < cart.banks; b++)
        rom[(size_t)b * 0x4000] = (u8)b;
    // The header goes in last, because the pattern above fills its bytes too.
    TambroCartHeader h;
    h.title = cart.title;
    h.cgb = cart.cgb ? 0x80 : 0x00;
    h.type = cart.type;
    h.ram_code = cart.ram_code;
    tambro_write_cart_header(rom.data(), rom.size(), h);
    return rom;
}

GBConfig test_config(bool cgb)
{
    GBConfig c = {};
    c.model = cgb ? 1 : 0;
    c.cgb_supported = cgb;
    c.reserved1 = 1;
    c.serial_enabled = 1;
    c.reserved_value = 100;
    return c;
}

GBContext* make_machine(const TestCart& cart)
{
    GBConfig config = test_config(cart.cgb);
    GBContext* ctx = gb_context_create(&config);
    // Must agree with the model in the configuration, which comes from the same cart.cgb.
    ctx->hardware_kind = cart.cgb ? 3 : 1;
    std::vector<u8> rom = make_cart_image(cart);
    gb_context_load_rom(ctx, rom.data(), rom.size());
    return ctx;
}

// Bytes outside C000-CFFF and FF80-FFFE are skipped, yet PC moves to the address regardless. A
// test that starts elsewhere must set PC after this call.
void place_code(GBContext* ctx, u16 address, const std::vector<u8>& code)
{
    for (size_t i = 0; i < code.size(); i++) {
        u16 a = (u16)(address + i);
        if (a >= 0xC000 && a < 0xD000)
            ctx->wram[a - 0xC000] = code[i];
        else if (a >= 0xFF80 && a < 0xFFFF)
            ctx->hram[a - 0xFF80] = code[i];
    }
    ctx->pc = address;
}
