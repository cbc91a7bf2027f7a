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

bool gbt_tick_call(GBContext* ctx, u32 n, bool common)
{
    gbt_tick(ctx, n, common);
    return common;
}

GbtBatchState gbt_batch_end(GBContext* ctx, u32 pending, u32 n, bool common)
{
    gbt_flush(ctx, pending);
    gbt_tick(ctx, n, common);
    return GbtBatchState{gbt_slack(ctx, common), common};
}

bool gbt_batch_end_before_access(GBContext* ctx, u32 pending, u32 n, bool common)
{
    gbt_flush(ctx, pending);
    gbt_tick(ctx, n, common);
    return common;
}

void gbt_flush_call(GBContext* ctx, u32 pending) { gbt_flush(ctx, pending); }

bool gbt_common_call(const GBContext* ctx) { return gbt_common(ctx); }
