// Bank 0x36's colour steps: the scene's palettes turned white, OBJ palette 3 when an object's
// timer runs out, and the copy of a screen set's attribute map into VRAM bank 1.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/gb_ops.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kNote = 0xCF00; // pc (2), bank, B, C, D, E, H, L, SP (2)
void note_arrival(GBContext* m)
{
    rig_poke16(m, kNote, m->pc);
    rig_poke(m, kNote + 2, (u8)m->rom_bank);
    const u8 regs[] = {m->b, m->c, m->d, m->e, m->h, m->l};
    for (u16 i = 0; i < 6; i++)
        rig_poke(m, (u16)(kNote + 3 + i), regs[i]);
    rig_poke16(m, kNote + 9, m->sp);
    rig_ret(m);
}
u16 arrived_pair(const GBContext* ctx, int i) // BC, DE, HL
{
    return (u16)(rig_peek(ctx, (u16)(kNote + 3 + 2 * i)) << 8 | rig_peek(ctx, (u16)(kNote + 4 + 2 * i)));
}

u8 vram(const GBContext* ctx, int bank, u16 addr) { return ctx->vram[bank * 0x2000 + (addr - 0x8000)]; }

void lcd_off(GBContext* m)
{
    rig_select_bank(m, 0x36);
    rig_set(m, {rLCDC, 0x00});
    memset(m->vram, 0x5C, 0x2000);
    memset(m->vram + 0x2000, 0x3D, 0x2000);
    memset(m->ppu->bg_palette_ram, 0x11, 64);
    memset(m->ppu->obj_palette_ram, 0x22, 64);
}

class Bank36 : public ::testing::Test {
protected:
    void SetUp() override { rig_clear_hooks(); }
    void TearDown() override { rig_clear_hooks(); }
};

TEST_F(Bank36, SceneWhiteningLoadsEveryColourFromTheWhiteSet)
{
    rig_intercept(0x25D2, note_arrival);
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        lcd_off(m);
        for (u16 i = 0; i < 64; i++)
            m->wram[0x2300 + i] = (u8)(0x80 + i); // the white set, each byte told apart
    }, 0x7746);
    for (u16 i = 0; i < 64; i++) {
        ASSERT_EQ(ctx->ppu->bg_palette_ram[i], 0x80 + i) << i;
        ASSERT_EQ(ctx->ppu->obj_palette_ram[i], 0x80 + i) << i;
    }
    EXPECT_EQ(ctx->wram_bank, 1);
    EXPECT_EQ(rig_peek16(ctx, kNote), 0x25D2);
    EXPECT_EQ(arrived_pair(ctx, 0), 0x0050);
    EXPECT_EQ(arrived_pair(ctx, 1), 0x8E80);
    EXPECT_EQ(arrived_pair(ctx, 2), 0x7800);
    EXPECT_EQ(rig_peek16(ctx, kNote + 9), 0xA8FF - 2);
    gb_context_destroy(ctx);
}

TEST_F(Bank36, ObjectPaletteThreeAndTheSlotDone)
{
    rig_intercept(0x5398, note_arrival);
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, 0x36);
        memset(m->ppu->obj_palette_ram, 0x22, 64);
        memset(m->ppu->bg_palette_ram, 0x11, 64);
        rig_poke(m, sAF3E, 0);
        rig_poke(m, sAF26, 0);
    }, 0x7786);
    const u8 palette3[8] = {0x22, 0x22, 0x5E, 0x0B, 0x79, 0x1E, 0x00, 0x00};
    for (u16 i = 0; i < 64; i++)
        ASSERT_EQ(ctx->ppu->obj_palette_ram[i], i >= 24 && i < 32 ? palette3[i - 24] : 0x22) << i;
    EXPECT_EQ(ctx->ppu->bg_palette_ram[0x1A], 0x11);
    EXPECT_EQ(rig_peek(ctx, sAF3E), 1);
    EXPECT_EQ(rig_peek(ctx, sAF26), 2);
    EXPECT_EQ(rig_peek16(ctx, kNote), 0x5398);
    EXPECT_EQ(rig_peek(ctx, kNote + 2), 0x02);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x02);
    gb_context_destroy(ctx);
}

TEST_F(Bank36, AttributeMapCopyWritesExactly18Rows)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> maps(0x2000);
    for (u16 i = 0; i < maps.size(); i++)
        maps[i] = (u8)(i * 7 + (i >> 8));
    rig_table(&cart, 0x36, 0x5D50, std::vector<u8>(maps.begin(), maps.begin() + 0xEB8)); // 36:5D50-6C07
    for (u16 dest : {0x9860, 0x9840, 0x99C0}) {
        for (u16 src : {0x5D50, 0x69C8}) {
            SCOPED_TRACE(testing::Message() << std::hex << src << " to " << dest);
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                lcd_off(m);
                gb_set_hl(m, src);
                m->d = (u8)(dest >> 8), m->e = (u8)dest;
                rig_set(m, {rVBK, 0});
            }, 0x77BA);
            for (u16 a = 0x9800; a < 0x9C00; a++) {
                bool in = a >= dest && a < dest + 0x240;
                ASSERT_EQ(vram(ctx, 1, a), in ? maps[src - 0x5D50 + (a - dest)] : 0x3D) << std::hex << a;
                ASSERT_EQ(vram(ctx, 0, a), 0x5C) << std::hex << a;
            }
            EXPECT_EQ(ctx->vram_bank, 0);
            EXPECT_EQ(gb_hl(ctx), src + 0x240);
            EXPECT_EQ(ctx->d << 8 | ctx->e, dest + 0x240);
            gb_context_destroy(ctx);
        }
    }
}

TEST(Bank36Layout, EntriesAndDispatchPoints)
{
    rig_expect_entries(0x36, {{"func_36_7746", 0x7746}, {"func_36_7786", 0x7786}, {"func_36_77ba", 0x77BA}});
    rig_expect_starts(0x36, {0x7754, 0x7770, 0x7780, 0x7783, 0x77A2, 0x77AF, 0x77CB, 0x77CD, 0x77CF});
    // Bytes the dispatcher never resumes at: operands.
    for (u16 a : {0x7747, 0x7755, 0x7778, 0x777F, 0x7781, 0x77BF})
        EXPECT_NE(rig_code_at(0x36, a), a) << std::hex << a;
    rig_expect_no_code(0x36, {{0x4000, 0x7305}, {0x7554, 0x7653}});
}

} // namespace
