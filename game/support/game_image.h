// The tables that the translator writes for the tests beside the translated code: the bytes
// the sources assemble to (one 16 KiB image per bank), the global labels, every instruction
// start (of the main decoding, and of the entries inside its instructions), and the coverage
// tables.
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
// The instructions of the entries that start inside an instruction of tambro_code_starts (a
// decoding of their own, entered by address, that runs on into the main decoding).
extern const TambroCodeStart tambro_inside_starts[];
extern const u32 tambro_inside_start_count;

// Coverage, per bank with code: the instruction starts in the order of the indices that the
// generated code marks (address order), and the bank's hit bytes, one per start, set to 1 when
// the instruction's translation ran; `hits` is null unless the generated units were compiled
// with TAMBRO_GAME_COVERAGE (then it is tambro_coverage_BB of that bank).
struct TambroCoverageBank {
    u16 bank;
    u32 count;
    const u16* starts;
    u8* hits;
};

extern const TambroCoverageBank tambro_coverage_banks[];
extern const u32 tambro_coverage_bank_count;
// tambro_coverage_owners[i][k]: the routine that start k of tambro_coverage_banks[i] belongs to
// (the last named entry at or before it in its body, else the body).
extern const char* const* const tambro_coverage_owners[];
