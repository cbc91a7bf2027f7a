// The screen of a machine without colour support (bank 0x30), reached from the colour start-up:
// the picture in the monochrome palette, then a loop for good.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kStartup = 0x6A40, kScreen = 0x56E0, kLoop = 0x570A;

u8 pattern(u16 addr) { return (u8)((addr >> 8) * 11 + addr * 5 + 3); }

RigCart screen_cartridge()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> picture(0x16E0);
    for (u32 i = 0; i < picture.size(); i++)
        picture[i] = pattern((u16)(0x4000 + i));
    rig_table(&cart, 0x30, 0x4000, picture);
    return cart;
}

// Game state 0 on the way into the start-up: LCD off, IME on, VBlank enabled, bank 0x20.
GBContext* state_0_machine(const RigCart& cart, bool monochrome, u8 key1_armed)
{
    GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
        rig_select_bank(m, 0x20);
        rig_set(m, {rLCDC, 0x00});
        rig_set(m, {rIE, 0x01});
        rig_set(m, {rIF, 0x00}); // no VBlank left pending from before the LCD went off
        m->ime = 1;
        if (monochrome)
            m->config.cgb_compatibility_mode = 1; // rKEY1 reads 0xFF
        m->io[0x4D] = key1_armed;
        for (u16 a = 0x9A40; a < 0x9C00; a++)
            m->vram[a - 0x8000] = 0xFF; // as the reset left both maps
        rig_poke(m, hFFF8, 0);
        rig_poke(m, hFFF6, 0x44);
        rig_poke(m, hFFF7, 0x45);
        rig_poke(m, sA1DC, 0x12);
        rig_poke(m, sA1DE, 0x13);
        m->wram[0x2000 + 0x300] = 0x99;
    });
    return ctx;
}

void expect_the_screen(GBContext* ctx)
{
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0x91);
    EXPECT_EQ(rig_peek(ctx, rBGP), 0xE4);
    for (u16 i = 0; i < 0x14A0; i += 0x0B)
        ASSERT_EQ(ctx->vram[i], pattern((u16)(0x4000 + i))) << i;
    EXPECT_EQ(ctx->vram[0x149F], pattern(0x549F));
    for (u16 i = 0; i < 0x240; i++)
        ASSERT_EQ(ctx->vram[0x1800 + i], pattern((u16)(0x54A0 + i))) << i;
    for (u16 a = 0x9A40; a < 0x9C00; a++)
        ASSERT_EQ(ctx->vram[a - 0x8000], 0xFF) << std::hex << a;
    // Nothing of the colour start-up was written, and the far call never returns.
    EXPECT_EQ(rig_peek(ctx, hFFF8), 0);
    EXPECT_EQ(rig_peek(ctx, hFFF6), 0x44);
    EXPECT_EQ(rig_peek(ctx, hFFF7), 0x45);
    EXPECT_EQ(rig_peek(ctx, sA1DC), 0x12);
    EXPECT_EQ(rig_peek(ctx, sA1DE), 0x13);
    EXPECT_EQ(ctx->wram[0x2000 + 0x300], 0x99);
    EXPECT_EQ(ctx->cgb_double_speed, 0);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x30);
    EXPECT_EQ(ctx->rom_bank, 0x30);
    EXPECT_EQ(ctx->sp, 0xA8FD); // the return address of the call into the start-up is never taken
    EXPECT_EQ(rig_peek16(ctx, ctx->sp), kRigSentinel);
    EXPECT_EQ(ctx->ime, 1);
}

TEST(MonochromeScreen, ShownWhereTheColourTestFails)
{
    RigCart cart = screen_cartridge();
    struct Case {
        const char* name;
        bool monochrome;
        u8 key1;
    };
    const Case cases[] = {
        {"a colour machine with a speed switch armed (rKEY1 reads 0x7F)", false, 0x01},
        {"a monochrome machine (rKEY1 reads 0xFF)", true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = state_0_machine(cart, c.monochrome, c.key1);
        ASSERT_TRUE(rig_run_to(ctx, kStartup, kLoop)) << std::hex << ctx->pc << " bank " << ctx->rom_bank << " "
                                                       << rig_unexplained_fallbacks(ctx);
        expect_the_screen(ctx);
        EXPECT_EQ(rig_unexplained_fallbacks(ctx), "");
        gb_context_destroy(ctx);
    }
}

TEST(MonochromeScreen, SwitchesTheLcdOffBeforeItsCopies)
{
    // Entered with the LCD on: every byte of the picture still reaches VRAM.
    RigCart cart = screen_cartridge();
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        rig_select_bank(m, 0x30);
        rig_set(m, {rLCDC, 0x91});
        rig_set(m, {rIE, 0x00});
        m->ime = 0;
    });
    ASSERT_TRUE(rig_run_to(ctx, kScreen, kLoop)) << std::hex << ctx->pc;
    for (u16 i = 0; i < 0x14A0; i++)
        ASSERT_EQ(ctx->vram[i], pattern((u16)(0x4000 + i))) << i;
    for (u16 i = 0; i < 0x240; i++)
        ASSERT_EQ(ctx->vram[0x1800 + i], pattern((u16)(0x54A0 + i))) << i;
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0x91);
    EXPECT_EQ(rig_unexplained_fallbacks(ctx), "");
    gb_context_destroy(ctx);
}

// Returns from the VBlank interrupt at once.
void reti(GBContext* ctx)
{
    rig_ret(ctx);
    ctx->ime = 1;
}

TEST_F(RigTest, MonochromeScreenLoopsForGoodThroughInterrupts)
{
    rig_intercept(0x0040, reti);
    GBContext* m = state_0_machine(cart, true, 0);
    ctx = m;
    ASSERT_TRUE(rig_run_to(m, kStartup, kLoop));
    u32 interrupts = 0;
    for (int i = 0; i < 40000; i++) {
        u16 pc = m->pc;
        rig_step(m, RIG_SINGLE_STEP, 0);
        if (m->pc == 0x0040)
            interrupts++;
        if (pc != 0x0040) {
            ASSERT_TRUE(m->pc == kLoop || m->pc == kLoop + 1 || m->pc == 0x0040) << std::hex << m->pc;
        }
    }
    EXPECT_GT(interrupts, 0u); // the LCD is on: VBlank comes and returns into the loop
    EXPECT_EQ(m->rom_bank, 0x30);
    EXPECT_EQ(m->sp, 0xA8FD);
}

TEST(MonochromeScreen, Layout)
{
    rig_expect_entries(0x30, {{"func_30_56e0", 0x56E0}, {"func_30_56ea", 0x56EA}});
    rig_expect_starts(0x30, {0x56EA, 0x56EC, 0x56EE, 0x56F1, 0x56F4, 0x56F7, 0x56FA, 0x56FD, 0x5700, 0x5703, 0x5706,
                             0x5708, 0x570A, 0x570B});
    EXPECT_EQ(rig_code_at(0x30, 0x56FE), 0x56FD);
    EXPECT_EQ(rig_code_at(0x30, 0x56FF), 0x56FD);
    EXPECT_EQ(rig_code_at(0x30, 0x570C), 0x570B);
    rig_expect_no_code(0x30, {{0x4000, 0x56DF}});
    rig_expect_translated(0x30, {0x56E0, 0x56EA, 0x570A, 0x570B});
}

} // namespace
