// The sound driver's starts, the level colour set-up with its banks, the OAM-DMA routine's image,
// and the reset into the main loop with these routines: the image copied to HRAM is the routine
// the dispatcher runs there, and its DMA reaches OAM.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "tests/game/bank00/player_rig.h"

namespace {

constexpr u16 kSoundStart = 0x207D, kSoundStartFromHl = 0x2098, kLevelColours = 0x1974, kDmaImage = 0x2058;
constexpr u16 kDriverStart = 0x4000, kDriverClear = 0x4003, kAttributes = 0x7300, kPalettes = 0x7CD6;

TEST(BankServices, SoundDriverStart)
{
    RigHooks hooks;
    rig_watch(kDriverStart);
    rig_watch(0x4030); // the driver's frame: not run by the start
    RigCart cart = rig_game_cart();
    RigCase start{"from bank 5", kSoundStart, {{RIG_ROM_BANK, 0x05}}, {{RIG_ROM_BANK, 0x04}, {sA24E, 0x04}}};
    start.check = [](GBContext* m) { EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{kDriverStart, 0x04}})); };
    rig_run_cases(cart, {start});
}

// The second entry goes in after the driver's first load of HL: HL reaches it unchanged.
TEST(BankServices, SoundDriverStartFromHl)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(kDriverClear, rig_stub_ret_fn); // noted on arrival, with HL as it came
    // A script's end marks (sA24A, sA2A8) stay: the start is no script step.
    RigCase start{"from bank 7",
                  kSoundStartFromHl,
                  {{RIG_ROM_BANK, 0x07}, {RIG_HL, 0xA480}, {sA24A, 0x5A}, {sA2A8, 0x5B}},
                  {{RIG_ROM_BANK, 0x04}, {sA24E, 0x04}, {RIG_HL, 0xA480}, {sA24A, 0x5A}, {sA2A8, 0x5B}}};
    start.check = [](GBContext* m) { EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{kDriverClear, 0x04}})); };
    rig_run_cases(cart, {start});
}

// Bank 0x21's attribute table and bank 0x26's palettes, each mapped without the shadow; the
// shadow's bank (the level's) afterwards, whatever was mapped on entry.
TEST(BankServices, LevelColours)
{
    RigHooks hooks;
    rig_watch(kAttributes);
    rig_watch(kPalettes);
    RigCart cart = rig_game_cart();
    std::vector<u8> attributes(0x100);
    for (int i = 0; i < 0x100; i++)
        attributes[i] = (u8)(i ^ 0x5A);
    rig_table(&cart, 0x21, 0x4300, attributes);
    GBContext* ctx = rig_call_modes(
        cart,
        [](GBContext* m) {
            rig_set(m, {rLCDC, 0x00});
            rig_select_bank(m, 0x03);
            gb_write8(m, MBC_BANK, 0x1D); // mapped without the shadow
            rig_poke(m, sA269, 3);
            rig_poke(m, hFFF8, 0);
            rig_poke(m, hFFF7, 0);
        },
        kLevelColours);
    EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{kAttributes, 0x21}, {kPalettes, 0x26}}));
    EXPECT_EQ(ctx->rom_bank, 0x03u);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x03);
    for (int i = 0; i < 0x100; i++)
        ASSERT_EQ(ctx->wram[0x2000 + i], attributes[i]) << "the attribute table in WRAM bank 2 at 0xD000, " << i;
    EXPECT_EQ(ctx->wram_bank, 1u) << "WRAM bank 2 deselected again";
    gb_context_destroy(ctx);
}

// ---- the OAM-DMA routine ------------------------------------------------------------------------------

const std::vector<u8> kDmaRoutine = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};

std::vector<u8> rom_bytes(const RigCart& cart, u16 addr, u16 len)
{
    return std::vector<u8>(cart.rom.begin() + addr, cart.rom.begin() + addr + len);
}

TEST(BankServices, DmaImageIsTheHramRoutine)
{
    RigCart cart = rig_game_cart();
    EXPECT_EQ(rom_bytes(cart, kDmaImage, 10), kDmaRoutine);
    EXPECT_EQ(std::vector<u8>(gb_hram_routine.bytes, gb_hram_routine.bytes + gb_hram_routine.length), kDmaRoutine)
        << "the bytes the dispatcher runs translated at 0xFFA0";
}

// Run in place (nothing calls it there) it sends the sprite buffer to OAM and returns with A = 0,
// run through or single-stepped. Only the translation gets through: the interpreter fetches the
// wait loop from ROM while the DMA holds the bus, as the hardware would, which is why the game runs
// the HRAM copy.
TEST(BankServices, DmaImageRunsInPlace)
{
    if (rig_interpreted_only())
        GTEST_SKIP() << "only the translation runs the image in place";
    RigCart cart = rig_game_cart();
    auto setup = [](GBContext* m) {
        rig_set(m, {rLCDC, 0x00});
        for (int i = 0; i < 0xA0; i++)
            rig_poke(m, (u16)(sA100 + i), (u8)(0x80 + i));
    };
    GBContext* run[2];
    for (int k = 0; k < 2; k++) {
        run[k] = rig_game_machine(cart, setup);
        RigCallOptions opt;
        opt.mode = k ? RIG_SINGLE_STEP : RIG_RUN;
        RigResult r = rig_call(run[k], kDmaImage, opt);
        ASSERT_TRUE(r.returned) << r.failure;
        EXPECT_EQ(run[k]->a, 0);
        EXPECT_EQ(run[k]->f_z, 1);
        for (int i = 0; i < 0xA0; i++)
            ASSERT_EQ(run[k]->oam[i], (u8)(0x80 + i)) << i;
        EXPECT_EQ(run[k]->total_fallbacks, 0u);
    }
    rig_expect_same_end(run[0], run[1], "the single-stepped run differs from the translated run");
    for (GBContext* c : run)
        gb_context_destroy(c);
}

// ---- the reset into the main loop -----------------------------------------------------------------------

// From the cartridge's entry through the reset, with the sound driver's start, the joypad read
// and the colour hook of this code, into the main loop: the HRAM copy of the DMA routine is the one
// the dispatcher serves, and the frames' DMA fills OAM from the sprite buffer.
TEST(BankServices, ResetIntoTheMainLoop)
{
    RigHooks hooks;
    for (u16 a : {(u16)0x0264, (u16)0x02FF, hFFA0, kSoundStart, (u16)0x1FD2, kDriverStart})
        rig_watch(a);
    RigCart cart = rig_game_cart();
    std::vector<u8> table;
    for (int k = 0; k < 36; k++)
        table.insert(table.end(), {0xFE, 0x02}); // every state idle
    rig_table(&cart, 0, 0x02B0, table);
    for (RigMode mode : {RIG_RUN, RIG_SINGLE_STEP}) {
        SCOPED_TRACE(mode);
        GBContext* ctx = rig_machine(cart);
        u8 pad[2] = {0xFF, 0xFE}; // A held
        ctx->joypad = pad;
        ctx->pc = 0x0100;
        auto seen = [&](u16 addr) {
            std::vector<u16> log = rig_call_addrs(ctx);
            return std::count(log.begin(), log.end(), addr);
        };
        while (!seen(0x0264) && ctx->cycles < 3'000'000)
            rig_step(ctx, mode, 4096);
        ASSERT_TRUE(seen(0x0264)) << "the reset never reached the main loop";
        EXPECT_EQ(seen(kSoundStart), 1);
        EXPECT_EQ(std::count(rig_calls(ctx).begin(), rig_calls(ctx).end(), RigCall{kDriverStart, 0x04}), 1);
        for (u16 i = 0; i < 10; i++)
            EXPECT_EQ(rig_peek(ctx, (u16)(hFFA0 + i)), gb_hram_routine.bytes[i]) << i;
        for (int i = 0; i < 0xA0; i++)
            rig_poke(ctx, (u16)(sA100 + i), (u8)(0x40 + i));
        const u32 start = ctx->cycles;
        while (ctx->cycles - start < 4u * 70224u)
            rig_step(ctx, mode, 4096);
        EXPECT_GE(seen(hFFA0), 3) << "a DMA every frame";
        for (int i = 0; i < 0xA0; i++)
            ASSERT_EQ(ctx->oam[i], (u8)(0x40 + i)) << i;
        EXPECT_GE(seen(0x1FD2), 3);
        EXPECT_EQ(rig_peek(ctx, hFF80), 0x01) << "A held";
        EXPECT_EQ(rig_peek(ctx, hFF81), 0x00) << "and no longer new";
        EXPECT_EQ(rig_unexplained_fallbacks(ctx), "");
        rig_destroy(ctx);
    }
}

} // namespace
