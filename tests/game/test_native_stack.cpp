// Jumps between bodies go back to the dispatcher: a GB loop that runs between two bodies a
// million times keeps the native stack flat.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/gb_bus.h"
#include "tests/game/rig.h"

namespace {

uintptr_t s_lowest = UINTPTR_MAX, s_highest = 0;
u64 s_reads = 0;

// Called by the bus on every read; the loop reads memory once per iteration.
void probe_stack(GBContext*, u16)
{
    uintptr_t here = (uintptr_t)__builtin_frame_address(0);
    s_lowest = here < s_lowest ? here : s_lowest;
    s_highest = here > s_highest ? here : s_highest;
    s_reads++;
}

TEST(NativeStack, LoopBetweenTwoBodiesStaysFlat)
{
    RigCart rom = rig_cartridge();
    GBContext* ctx = rig_machine(rom);
    ctx->sp = 0xDFF0;
    ctx->d = 0x0F; // 3907 rounds of 256: 1 000 192 iterations
    ctx->e = 0x43;
    gb_custom_read_tap = probe_stack;
    RigCallOptions opt;
    opt.cycle_cap = 0xFFFFFFFFu;
    opt.budget = 70224;
    RigResult r = rig_call(ctx, rig_symbol("t_pingpong"), opt);
    gb_custom_read_tap = nullptr;
    EXPECT_TRUE(r.returned) << r.failure;
    EXPECT_GE(s_reads, 1000000u);
    EXPECT_LT(s_highest - s_lowest, 4096u) << "the native stack grew with the GB loop";
    EXPECT_EQ(ctx->total_fallbacks, 0u);
    gb_context_destroy(ctx);
}

} // namespace
