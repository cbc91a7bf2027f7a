// Bank 0x27's two colour set-ups of the picture that bank 0x0C draws: palettes chosen from bank
// 0x26, the attribute map of bank 0x27 into VRAM bank 1, the requests for the next VBlank, and the
// far jump back with bank 0x0C.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/devices/ppu.h"
#include "tests/game/rig_cases.h"

namespace {

// Runs the two routines at 27:4480 and 27:4505 on a cartridge whose palette and map bytes follow a
// formula, then compares memory with that formula. A hook at the address each routine jumps to
// records the arrival in WRAM from kNote on and returns, so the code there does not run. Each test
// registers its hook first, marks memory through drawn, makes the call and reads back the results
// and the note.
constexpr u16 kNote = 0xCF00; // pc (2), bank, SP (2)
void note_arrival(GBContext* m)
{
    // The registers are noted before rig_ret, because returning changes them.
    rig_poke16(m, kNote, m->pc);
    rig_poke(m, kNote + 2, (u8)m->rom_bank);
    rig_poke16(m, kNote + 3, m->sp);
    rig_ret(m);
}

// The page term keeps equal low bytes of different pages apart: rom(0x27, 0x4000) is 0xE7 and
// rom(0x27, 0x4240) is 0x35, so copying the wrong map fails at its first byte.
u8 rom(u16 bank, u16 addr) { return (u8)(addr * 5 + (addr >> 8) * 7 + bank); }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }
u8 wram2(const GBContext* ctx, u16 addr) { return ctx->wram[0x2000 + (addr - 0xD000)]; }

RigCart picture_cart()
{
    RigCart cart = rig_game_cart();
    auto place = [&](u16 bank, u16 first, u16 last) {
        std::vector<u8> b(last - first + 1);
        for (u32 i = 0; i < b.size(); i++)
            b[i] = rom(bank, (u16)(first + i));
        rig_table(&cart, bank, first, b);
    };
    place(0x27, 0x4000, 0x447F);
    place(0x26, 0x7042, 0x70D9);
    // The range ends with the 64 bytes from 0x7C51, as the one above ends with those from 0x709A.
    place(0x26, 0x7C39, 0x7C90);
    return cart;
}

// Bank 0x27 must be mapped before the call, since both entries lie in the switchable area. The two
// VRAM banks get different marks, so a write to the wrong one shows.
void drawn(GBContext* m)
{
    rig_select_bank(m, 0x27);
    rig_set(m, {rLCDC, 0x00});
    memset(m->vram, 0x5C, 0x2000);
    memset(m->vram + 0x2000, 0x3D, 0x2000);
    memset(m->wram + 0x2200, 0xEE, 0x80);
    rig_poke(m, hFFF7, 0x66);
}

void expect_map(const GBContext* ctx, u16 map)
{
    // 0x240 bytes are 18 rows of 32 cells, so the copy ends just below 0x9A40. A failed ASSERT
    // here leaves only this helper; the calling test goes on.
    for (u16 i = 0; i < 0x240; i++)
        ASSERT_EQ(vram1(ctx, (u16)(0x9800 + i)), rom(0x27, (u16)(map + i))) << i;
    for (u16 a = 0x9A40; a < 0x9B00; a++) // rows 18-23 of the picture keep their attributes
        ASSERT_EQ(vram1(ctx, a), 0x3D) << a;
    EXPECT_EQ(ctx->vram[0x1800], 0x5C);
    EXPECT_EQ(ctx->vram_bank, 0);
}

class PictureColours : public ::testing::Test {
protected:
    // Hooks are registered without a context, so they are cleared on both sides of a test to keep
    // one test's intercept out of the next.
    void SetUp() override { rig_clear_hooks(); }
    void TearDown() override { rig_clear_hooks(); }
};

TEST_F(PictureColours, BankCScreenByTheColourVariant)
{
    rig_intercept(0x4631, note_arrival);
    RigCart cart = picture_cart();
    for (u8 variant : {0, 1, 2, 0xFF}) {
        SCOPED_TRACE((int)variant);
        // Only variant 1 takes the other object palettes; 0, 2 and 0xFF share 0x705A, whose 64
        // bytes overlap the background's, which run from 0x7042 to 0x7081.
        u16 obj = variant == 1 ? 0x709A : 0x705A;
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            drawn(m);
            rig_poke(m, hFFF6, variant);
        }, 0x4480);
        for (u16 i = 0; i < 64; i++) {
            ASSERT_EQ(wram2(ctx, (u16)(wD200 + i)), rom(0x26, (u16)(0x7042 + i))) << i;
            ASSERT_EQ(wram2(ctx, (u16)(wD240 + i)), rom(0x26, (u16)(obj + i))) << i;
        }
        expect_map(ctx, 0x4240);
        // These pairs hold the high byte at the lower address, so they are put together by hand.
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), obj);
        EXPECT_EQ(rig_peek(ctx, sA1DC) << 8 | rig_peek(ctx, sA1DD), 0x7042);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 3);
        EXPECT_EQ(rig_peek(ctx, hFFF7), 0x66);
        EXPECT_EQ(rig_peek(ctx, sA27E), 0xE4);
        EXPECT_EQ(ctx->ppu->bgp, 0xE4);
        EXPECT_EQ(ctx->wram_bank, 1);
        EXPECT_EQ(rig_peek16(ctx, kNote), 0x4631);
        EXPECT_EQ(rig_peek(ctx, kNote + 2), 0x0C);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x0C);
        EXPECT_EQ(rig_peek16(ctx, kNote + 3), sA8FF - 2);
        gb_context_destroy(ctx);
    }
}

TEST_F(PictureColours, GameOverScreen)
{
    rig_intercept(0x27E5, note_arrival);
    RigCart cart = picture_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        drawn(m);
        // The values set here are nonzero, so the zeros expected below can only come from the
        // routine.
        rig_poke(m, sA21A, 0x05);
        for (u16 v : {sA2B0, sA2B1})
            rig_poke(m, v, 0x33);
        rig_set(m, {rSCY, 0x21});
        rig_set(m, {rSCX, 0x43});
        rig_poke(m, sA27E, 0x1B);
    }, 0x4505);
    expect_map(ctx, 0x4000);
    EXPECT_EQ(rig_peek(ctx, sA21A), 0);
    EXPECT_EQ(rig_peek(ctx, sA1DC) << 8 | rig_peek(ctx, sA1DD), 0x7C39);
    EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), 0x7C51);
    EXPECT_EQ(rig_peek(ctx, hFFF8), 3);
    EXPECT_EQ(rig_peek(ctx, sA2B0), 0);
    EXPECT_EQ(rig_peek(ctx, sA2B1), 0);
    EXPECT_EQ(ctx->ppu->scy, 0);
    EXPECT_EQ(ctx->ppu->scx, 0);
    EXPECT_EQ(rig_peek(ctx, sA27E), 0x1B);     // left to the continuation
    EXPECT_EQ(wram2(ctx, wD200), 0xEE);      // the buffers untouched
    EXPECT_EQ(rig_peek16(ctx, kNote), 0x27E5);
    EXPECT_EQ(rig_peek(ctx, kNote + 2), 0x0C);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x0C);
    gb_context_destroy(ctx);
}

TEST(PictureColoursLayout, EntriesAndReturnPoints)
{
    rig_expect_entries(0x27, {{"func_27_4480", 0x4480}, {"func_27_4484", 0x4484}, {"func_27_44a6", 0x44A6},
                              {"func_27_44e4", 0x44E4}, {"func_27_44ea", 0x44EA}, {"func_27_44f0", 0x44F0},
                              {"func_27_44fa", 0x44FA}, {"func_27_4505", 0x4505}, {"func_27_4506", 0x4506},
                              {"func_27_4510", 0x4510}, {"func_27_4530", 0x4530}});
    rig_expect_starts(0x27, {0x4484, 0x44A6, 0x44E4, 0x44EA, 0x44F0, 0x44FA, 0x4506, 0x4510, 0x4530, 0x44B4, 0x44D5,
                             0x44C0, 0x4533, 0x4545, 0x4548});
    // Operand bytes that the generated entries name: inside instructions, not starts.
    for (u16 a : {0x449B, 0x4507, 0x4528, 0x4532, 0x4544})
        EXPECT_NE(rig_code_at(0x27, a), a) << std::hex << a;
    // The two maps of 0x240 bytes fill this range exactly, up to the first entry at 0x4480.
    rig_expect_no_code(0x27, {{0x4000, 0x447F}});
}

} // namespace
