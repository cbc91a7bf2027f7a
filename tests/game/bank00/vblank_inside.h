// A VBlank interrupt taken at a chosen instruction of a banked routine: the handler maps the bank
// the shadow (sA24E) names on its way out, so what the routine reads in its bank afterwards shows
// whether the shadow named that bank while it ran.
#pragma once
#include <algorithm>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

// Calls `entry` one instruction at a time; when pc first reaches `at`, raises the VBlank request
// with IME and IE's VBlank bit set, so the handler runs before that instruction; then runs on to
// the return. The OAM-DMA routine the handler calls must stand in (rig_intercept(hFFA0, ...)).
// True when `at` was reached, the handler ran there and the call returned.
inline bool rig_call_with_vblank_at(GBContext* ctx, u16 entry, u16 at, u32 max_steps = 2'000'000)
{
    rig_watch(0x0154);
    rig_begin_call(ctx, entry);
    u32 steps = 0;
    while (ctx->pc != at && !rig_returned(ctx) && steps++ < max_steps)
        rig_step(ctx, RIG_SINGLE_STEP, 1);
    if (ctx->pc != at)
        return false;
    const std::vector<u16> earlier = rig_call_addrs(ctx);
    const size_t before = (size_t)std::count(earlier.begin(), earlier.end(), 0x0154);
    ctx->ime = 1;
    gb_write8(ctx, rIE, (u8)(gb_read8(ctx, rIE) | 0x01));
    gb_write8(ctx, rIF, (u8)(gb_read8(ctx, rIF) | 0x01));
    while (!rig_returned(ctx) && steps++ < max_steps)
        rig_step(ctx, RIG_SINGLE_STEP, 1);
    const std::vector<u16> calls = rig_call_addrs(ctx);
    return rig_returned(ctx) && (size_t)std::count(calls.begin(), calls.end(), 0x0154) > before;
}
