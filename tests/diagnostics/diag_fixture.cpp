#include "tests/diagnostics/diag_fixture.h"

#include <cstring>

#include "runtime/gb_interp.h"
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
    ctx->mbc_type = rom.size() > 0x147 ? rom[0x147] : 0;
    gb_context_reset(ctx, true);
    return ctx;
}

std::vector<u8> diag_code_rom(const std::vector<u8>& code)
{
    std::vector<u8> rom(0x8000, 0x00);
    const u8 entry[4] = {0x00, 0xC3, 0x50, 0x01}; // NOP; JP 0x0150
    memcpy(&rom[0x100], entry, sizeof entry);
    memcpy(&rom[0x134], "DIAGTEST", 8);
    rom[0x143] = 0xC0;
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

DiagGlobals::DiagGlobals() : logging(gbrt_interp_fallback_logging) { gbrt_interp_fallback_logging = 0; }

DiagGlobals::~DiagGlobals() { gbrt_interp_fallback_logging = logging; }
