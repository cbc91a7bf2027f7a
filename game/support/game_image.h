// The tables that the translator writes for the tests beside the translated code: the bytes
// the sources assemble to (one 16 KiB image per bank), the global labels, and every
// instruction start.
#pragma once
#include "runtime/gb_context.h"

struct TambroImageBank {
    u16 bank;
    const u8* bytes; // 16384 bytes: bank 0 from 0x0000, other banks from 0x4000
};

struct TambroSymbol {
    const char* name;
    u16 bank;
    u16 addr;
};

struct TambroCodeStart {
    u16 bank;
    u16 addr;
    u8 len;
};

extern const TambroImageBank tambro_image_banks[];
extern const u32 tambro_image_bank_count;
extern const TambroSymbol tambro_symbols[];
extern const u32 tambro_symbol_count;
extern const TambroCodeStart tambro_code_starts[];
extern const u32 tambro_code_start_count;
