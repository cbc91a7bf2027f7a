// Exact comparison of two machine contexts, stopping at the first difference and naming it
// by its field, and the one-line state report of a context.
#pragma once
#include <cstdio>

#include "runtime/gb_context.h"

enum { GB_DIFF_MESSAGE_SIZE = 256 };

// printf into a message buffer of the given size, cut to fit (the texts are cut on purpose).
void gb_diff_message(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// True when no difference was found; otherwise the first difference is written into message
// (A's value first) and the result is false. With memory false only the scalar state counts.
bool gb_diff_compare_contexts(const GBContext* a, const GBContext* b, bool memory, char* message);
// The same for the two LCD controller states.
bool gb_diff_compare_ppu(const GBContext* a, const GBContext* b, bool memory, char* message);
// Two memory blocks of length bytes: equal when both are absent or hold the same bytes.
bool gb_diff_compare_region(const char* name, const u8* a, const u8* b, size_t length, char* message);

// "[DIFF] <label> PC=bank:addr SP=... DIV=....", one line.
void gb_diff_print_state(FILE* out, const char* label, const GBContext* ctx);
// "[DIFF] <label> bytes at bank:addr: xx xx ...": the 8 bytes at address, read through the bus.
void gb_diff_print_code_bytes(FILE* out, const char* label, GBContext* ctx, u16 address);

// The bank shown with an address: the mapped ROM bank from 0x4000 up, else 0.
static inline u16 gb_diff_display_bank(const GBContext* ctx, u16 address)
{
    return address >= 0x4000 ? ctx->rom_bank : 0;
}
// The F value made of the four flag bytes (any non-zero flag byte counts as set).
static inline u8 gb_diff_flags(const GBContext* ctx)
{
    return (u8)((ctx->f_z ? 0x80 : 0) | (ctx->f_n ? 0x40 : 0) | (ctx->f_h ? 0x20 : 0) | (ctx->f_c ? 0x10 : 0));
}
