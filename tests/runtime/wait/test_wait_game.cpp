// The game's own image, translated, from reset into its main loop, whose frame wait sleeps in
// HALT until the VBlank handler has run. Parts of the game that other code stands for run as
// native stand-ins caught at the dispatcher (the same on both machines). The fast wait and the
// step-by-step wait end every frame alike.
#include <gtest/gtest.h>

#include <cstring>

#include "game/support/game_hooks.h"
#include "game/support/game_image.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "runtime/gb_timing.h"
#include "tests/runtime/wait/wait_compare.h"

namespace {

// The assembled banks on an MBC5 cartridge of 64 banks with battery RAM, colour only, with
// every game state idle in the state table.
std::vector<u8> game_cartridge()
{
    std::vector<u8> rom((size_t)64 * 0x4000, 0xFF);
    for (u32 i = 0; i < tambro_image_bank_count; i++) {
        const TambroImageBank& b = tambro_image_banks[i];
        if (b.bank < 64)
            memcpy(&rom[(size_t)b.bank * 0x4000], b.bytes, 0x4000);
    }
    memset(&rom[0x134], 0, 0x143 - 0x134);
    memcpy(&rom[0x134], "TAMBRO WAIT", 11);
    rom[0x143] = 0xC0;
    rom[0x147] = 0x1B;
    rom[0x148] = 0x05;
    rom[0x149] = 0x03;
    for (int k = 0; k < 36; k++) {
        rom[0x02B0 + 2 * k] = 0xFE;
        rom[0x02B1 + 2 * k] = 0x02;
    }
    return rom;
}

void ret(GBContext* ctx)
{
    ctx->pc = gb_pop16(ctx);
    gb_tick(ctx, 16);
}

// The routines of other parts that the home bank's frame calls: plain returns, the sound
// start's bank select, and the OAM-DMA routine's transfer.
int stand_ins(GBContext* ctx, u16 pc)
{
    switch (pc) {
    case 0x3873: case 0x076B: case 0x2089: case 0x191E: case 0x0AFB: case 0x1FD2: case 0x38B9: case 0x20A4:
        ret(ctx);
        return 1;
    case 0x207D:
        gb_write8(ctx, 0xA24E, 4);
        gb_write8(ctx, 0x2100, 4);
        ret(ctx);
        return 1;
    case 0xFFA0:
        gb_write8(ctx, 0xFF46, 0xA1);
        gb_tick(ctx, 8 + 0x28 * 16);
        ret(ctx);
        return 1;
    default:
        return 0;
    }
}

// Cartridge RAM on and bank 1 selected the way the game selects banks.
void prepare(GBContext* ctx)
{
    gb_write8(ctx, 0x0000, 0x0A);
    gb_write8(ctx, 0xA24E, 1);
    gb_write8(ctx, 0x2100, 1);
    ctx->io[GB_IE_INDEX] = 0;
}

TEST(WaitGame, GameImageEndsEveryFrameAlike)
{
    std::vector<u8> rom = game_cartridge();
    int (*saved)(GBContext*, u16) = g_game_dispatch_override_hook;
    g_game_dispatch_override_hook = stand_ins;
    for (u32 cap : {0u, 70224u, 4096u}) {
        WaitTwin twin;
        ASSERT_TRUE(wait_twin_load(&twin, rom, 1, prepare));
        u64 quiet_before = gbrt_wait_quiet_ticks;
        wait_twin_expect_alike(&twin, 300, cap, "game image");
        EXPECT_GT(gbrt_wait_quiet_ticks, quiet_before) << "the game never waited in HALT";
        EXPECT_GT(twin.fast.ctx->frame_count, 250u);
        wait_twin_free(&twin);
    }
    g_game_dispatch_override_hook = saved;
}

} // namespace
