// Bank 0x36's colour steps: the scene's palettes turned white, OBJ palette 3 when an object's
// timer runs out, the copy of a screen set's attribute map into VRAM bank 1, and the screen sets'
// tile blocks.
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

// The tile blocks of 36:4000-5D4F, each byte told apart from its neighbours and from the fills.
std::vector<u8> tile_blocks()
{
    std::vector<u8> b(0x1D50);
    for (u32 i = 0; i < b.size(); i++)
        b[i] = (u8)(i * 13 + (i >> 8) + 1);
    return b;
}

TEST_F(Bank36, ScreenTileHookCopiesTheSetsBlockIntoVramBankOne)
{
    struct Row {
        u8 selector;
        u16 src, len, dest;
        u8 nibble; // sA21A's high nibble after
    };
    const Row rows[] = {
        {0x09, 0x5850, 0x500, 0x8B00, 0}, {0x05, 0x4000, 0x300, 0x8B00, 0}, {0x0D, 0x4D50, 0x400, 0x8B00, 0},
        {0x10, 0x4300, 0x300, 0x8B00, 0}, {0x17, 0x4600, 0x350, 0x8B00, 0}, {0x13, 0x4950, 0x400, 0x8B00, 1},
        {0x18, 0x5150, 0x700, 0x8900, 0},
        // Selectors without a set of their own take the one of 0x05.
        {0x00, 0x4000, 0x300, 0x8B00, 0}, {0x01, 0x4000, 0x300, 0x8B00, 0}, {0x19, 0x4000, 0x300, 0x8B00, 0},
        {0x93, 0x4000, 0x300, 0x8B00, 0},
    };
    rig_intercept(0x265A, note_arrival);
    RigCart cart = rig_game_cart();
    const std::vector<u8> blocks = tile_blocks();
    rig_table(&cart, 0x36, 0x4000, blocks);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "selector " << std::hex << (int)r.selector);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            lcd_off(m);
            rig_set(m, {rVBK, 0});
            rig_poke(m, sA1CC, r.selector);
            rig_poke(m, sA21A, 0xA5);
            rig_poke(m, hFFF8, 0x33);
        }, 0x7654);
        for (u32 a = 0x8000; a < 0x9800; a++) {
            const bool in = a >= r.dest && a < r.dest + r.len;
            ASSERT_EQ(vram(ctx, 1, (u16)a), in ? blocks[r.src - 0x4000 + (a - r.dest)] : 0x3D) << std::hex << a;
            ASSERT_EQ(vram(ctx, 0, (u16)a), 0x5C) << std::hex << a;
        }
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(rig_peek(ctx, sA21A), 0x05 | r.nibble << 4); // the low nibble kept
        EXPECT_EQ(rig_peek(ctx, hFFF8), 7);
        EXPECT_EQ(rig_peek16(ctx, kNote), 0x265A);
        EXPECT_EQ(rig_peek(ctx, kNote + 2), 0x08);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x08);
        EXPECT_EQ(rig_peek16(ctx, kNote + 9), 0xA8FF - 2); // nothing left on the stack
        gb_context_destroy(ctx);
    }
}

TEST(Bank36Layout, EntriesAndDispatchPoints)
{
    rig_expect_entries(0x36, {{"func_36_7654", 0x7654}, {"func_36_7746", 0x7746}, {"func_36_7786", 0x7786},
                              {"func_36_77ba", 0x77BA}});
    rig_expect_starts(0x36, {0x7676, 0x76D2, 0x76E2, 0x76FD, 0x7700, 0x7708, 0x7718, 0x7720, 0x7723, 0x7730, // tiles
                             0x7754, 0x7770, 0x7780, 0x7783, 0x77A2, 0x77AF, 0x77CB, 0x77CD, 0x77CF});
    // Bytes the dispatcher never resumes at: operands.
    rig_expect_operands(0x36, {0x765D, 0x7695, 0x76B0, 0x76C3, 0x76C9, 0x76CB, 0x76D9, 0x76E6, 0x76F7, 0x76FF,
                               0x7701, 0x7704, 0x7707, 0x770A, 0x771A, 0x771C, 0x7722, 0x7728, 0x773D, // tiles
                               0x7747, 0x7755, 0x7778, 0x777F, 0x7781, 0x77BF});
    // Each hook fills its stretch to the last byte, with this many instructions.
    const struct {
        u16 first, last;
        u32 starts;
    } hooks[] = {{0x7654, 0x7745, 93}, {0x7746, 0x7785, 30}, {0x7786, 0x77B9, 24}, {0x77BA, 0x77D9, 19}};
    for (const auto& h : hooks) {
        EXPECT_EQ(rig_count_starts(0x36, h.first, h.last), h.starts) << std::hex << h.first;
        EXPECT_GE(rig_code_at(0x36, h.last), h.first) << std::hex << h.last;
        const int next = rig_code_at(0x36, (u16)(h.last + 1)); // nothing runs over the end
        EXPECT_TRUE(next < 0 || next == h.last + 1) << std::hex << h.last;
    }
    rig_expect_no_code(0x36, {{0x4000, 0x7305}, {0x7554, 0x7653}});
}

} // namespace
