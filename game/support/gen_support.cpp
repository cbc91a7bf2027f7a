#include "game/support/gen_support.h"

#include <cstdio>

void gbt_unused_opcode(GBContext*, u16 address, u8 opcode)
{
    fprintf(stderr, "[GB] Translated (0x%04X): Executed unused opcode 0x%02X\n", address, opcode);
}

void gbt_dispatch_fallback(GBContext* ctx, u16 address, u16 bank)
{
    gbrt_note_dispatch_fallback(ctx, bank, address);
    gb_interpret(ctx, address);
}
