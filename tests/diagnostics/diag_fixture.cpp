/*
 * Builds ready-to-run machines for the tests from a ROM image, which is either read from the
 * conformance folder or synthesised around a few bytes of code. Each machine is created, loaded
 * and then reset, in that order.
 */
#include "tests/diagnostics/diag_fixture.h"

#include <cstring>

#include "runtime/gb_interp.h"
#include "tests/support/cart_header.h"
#include "tests/support/rom_run.h"

GBConfig diag_game_config()
{
    GBConfig c = {};
    c.model = 1;
    c.cgb_supported = 1;
    c.cgb_only = 1;
    c.reserved1 = 1;
    c.serial_enabled = 1;
    c.reserved_value = 100;
    return c;
}

GBContext* diag_machine(const std::vector<u8>& rom, const GBConfig& config)
{
    GBContext* ctx = gb_context_create(&config);
    if (!ctx)
        return nullptr;
    gb_context_set_save_id(ctx, "TAMBRO");
    gb_context_load_rom(ctx, rom.data(), rom.size());
    gb_context_reset(ctx, true);
    return ctx;
}

std::vector<u8> diag_code_rom(const std::vector<u8>& code, u8 type, u8 ram_code)
{
    std::vector<u8> rom(0x8000, 0x00);
    TambroCartHeader h;
    h.title = "DIAGTEST";
    h.cgb = 0xC0;
    h.type = type;
    h.ram_code = ram_code;
    h.entry = 0x0150;
    tambro_write_cart_header(rom.data(), rom.size(), h);
    // The code must fit between 0x0150 and the end of the 32 KiB image, 32432 bytes at most. An
    // empty vector may have a null data pointer, so it is not copied.
    if (!code.empty())
        memcpy(&rom[0x150], code.data(), code.size());
    return rom;
}

std::string diag_testrom_path(const char* relative) { return tambro_testrom_dir() + "/" + relative; }

std::vector<u8> diag_testrom(const char* relative)
{
    std::string data;
    if (!tambro_read_file(diag_testrom_path(relative).c_str(), &data))
        return {};
    return std::vector<u8>(data.begin(), data.end());
}

// Reads the old value before clearing the switch, so the destructor can put it back.
DiagGlobals::DiagGlobals() : logging(gbrt_interp_fallback_logging) { gbrt_interp_fallback_logging = 0; }

DiagGlobals::~DiagGlobals() { gbrt_interp_fallback_logging = logging; }
