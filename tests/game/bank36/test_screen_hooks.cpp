// Bank 0x36's colour steps: the scene's palettes turned white, OBJ palette 3 when an object's
// timer runs out, the copy of a screen set's attribute map into VRAM bank 1, and the screen sets'
// tile blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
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
    EXPECT_EQ(rig_peek16(ctx, kNote + 9), sA8FF - 2);
    gb_context_destroy(ctx);
}

TEST_F(Bank36, ObjectPaletteThreeAndTheSlotDone)
{
    rig_intercept(0x5398, note_arrival);
    RigCart cart = rig_game_cart();
    // Wherever the LCD is, and called while it draws a line: palette memory refuses writes until
    // the line's pixels are out, so the writes wait for that.
    for (bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "while the LCD draws" : "wherever the LCD is");
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x36);
            memset(m->ppu->obj_palette_ram, 0x22, 64);
            memset(m->ppu->bg_palette_ram, 0x11, 64);
            rig_poke(m, sAF3E, 0);
            rig_poke(m, sAF26, 0);
            if (drawing)
                while (m->ppu->mode != 3)
                    gb_tick(m, 4);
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
            rig_poke(m, sA21A, 0xB5); // the high nibble replaced whole, bit 4 too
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
        EXPECT_EQ(rig_peek16(ctx, kNote + 9), sA8FF - 2); // nothing left on the stack
        gb_context_destroy(ctx);
    }
}

// The screen sets' maps (36:5D50-6C07), the variant's tiles (36:6C06-7305) and its table
// (36:7554-7653), one pattern over the bank so that every byte is told apart from its neighbours.
u8 bank36_byte(u16 addr) { return (u8)(addr * 7 + (addr >> 8) + 3); }
// The palette sets of bank 0x26 (26:70DA-745A).
u8 bank26_byte(u16 addr) { return (u8)(addr * 5 + (addr >> 8) + 9); }

RigCart screen_set_cart()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> b36;
    for (u16 a = 0x5D50; a <= 0x7305; a++)
        b36.push_back(bank36_byte(a));
    rig_table(&cart, 0x36, 0x5D50, b36);
    std::vector<u8> table;
    for (u16 a = 0x7554; a <= 0x7653; a++)
        table.push_back(bank36_byte(a));
    rig_table(&cart, 0x36, 0x7554, table);
    std::vector<u8> b26;
    for (u16 a = 0x70DA; a <= 0x745A; a++)
        b26.push_back(bank26_byte(a));
    rig_table(&cart, 0x26, 0x70DA, b26);
    return cart;
}

// The machine as the camera transition leaves it: the LCD on, every bank back at 0.
void transition_end(GBContext* m, u8 selector, u8 variant)
{
    rig_select_bank(m, 0x36);
    rig_set(m, {rLCDC, 0xC3});
    memset(m->vram, 0x5C, 0x2000);
    memset(m->vram + 0x2000, 0x3D, 0x2000);
    memset(m->ppu->bg_palette_ram, 0x11, 64);
    memset(m->ppu->obj_palette_ram, 0x22, 64);
    memset(m->wram + 0x2000, 0x44, 0x1000); // WRAM bank 2
    rig_set(m, {rVBK, 0});
    rig_set(m, {rSVBK, 0});
    rig_poke(m, sA1CC, selector);
    rig_poke(m, sAFC0, variant);
    rig_poke(m, sA1DE, 0x12);
    rig_poke(m, sA1DF, 0x34);
    rig_poke(m, hFFF8, 0x33);
    rig_poke(m, sA468, 0);
    rig_poke(m, sA292, 0);
}

u8 wram2(const GBContext* ctx, u16 addr) { return ctx->wram[0x2000 + (addr - 0xD000)]; }

// Back at 0x0ED2 in bank 0 with bank 0x36 still mapped, sound 0x20 requested, VRAM bank 0 and WRAM
// bank 1 selected, nothing left on the stack.
void expect_back_at_0ed2(const GBContext* ctx)
{
    EXPECT_EQ(rig_peek16(ctx, kNote), 0x0ED2);
    EXPECT_EQ(rig_peek(ctx, kNote + 2), 0x36);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x36);
    EXPECT_EQ(rig_peek16(ctx, kNote + 9), sA8FF - 2);
    EXPECT_EQ(rig_peek(ctx, sA468), 0x20);
    EXPECT_EQ(rig_peek(ctx, sA292), 0x20);
    EXPECT_EQ(ctx->vram_bank, 0);
    EXPECT_EQ(ctx->wram_bank, 1);
}

TEST_F(Bank36, ScreenMapHookWritesTheSetsMapAndPalettes)
{
    struct Row {
        u8 selector;
        u16 map, dest, bg;
    };
    const Row rows[] = {
        {0x05, 0x5D50, 0x9860, 0x70DA}, {0x09, 0x65A0, 0x9840, 0x72DA}, {0x0D, 0x67B4, 0x9860, 0x735A},
        {0x10, 0x638C, 0x9860, 0x725A}, {0x13, 0x5F64, 0x9840, 0x715A}, {0x17, 0x6178, 0x9840, 0x71DA},
        // Selectors without a set of their own take the one of 0x05.
        {0x00, 0x5D50, 0x9860, 0x70DA}, {0x01, 0x5D50, 0x9860, 0x70DA}, {0x19, 0x5D50, 0x9860, 0x70DA},
    };
    rig_intercept(0x0ED2, note_arrival);
    const RigCart cart = screen_set_cart();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "selector " << std::hex << (int)r.selector);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) { transition_end(m, r.selector, 6); }, 0x7306);
        for (u32 a = 0x8000; a < 0xA000; a++) {
            const bool in = a >= r.dest && a < r.dest + 0x240u;
            ASSERT_EQ(vram(ctx, 1, (u16)a), in ? bank36_byte((u16)(r.map + (a - r.dest))) : 0x3D) << std::hex << a;
            ASSERT_EQ(vram(ctx, 0, (u16)a), 0x5C) << std::hex << a;
        }
        for (u16 i = 0; i < 0x1000; i++) {
            const bool set = i >= 0x200 && i < 0x240;
            ASSERT_EQ(wram2(ctx, (u16)(wD000 + i)), set ? bank26_byte((u16)(r.bg + i - 0x200)) : 0x44) << std::hex << i;
        }
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), r.bg + 0x40); // the OBJ set beside it
        EXPECT_EQ(rig_peek(ctx, hFFF8), 4);
        expect_back_at_0ed2(ctx);
        gb_context_destroy(ctx);
    }
}

TEST_F(Bank36, ScreenMapHookVariantsOfSelector18)
{
    rig_intercept(0x0ED2, note_arrival);
    const RigCart cart = screen_set_cart();
    SCOPED_TRACE("variant 6: the lower map, attribute 3 over rows 10-13, its sets and the table");
    {
        GBContext* ctx = rig_call_modes(cart, [](GBContext* m) { transition_end(m, 0x18, 6); }, 0x7306);
        for (u32 a = 0x8000; a < 0xA000; a++) {
            u8 want = 0x3D;
            if (a >= 0x9940 && a < 0x99C0)
                want = 0x03;
            else if (a >= 0x99C0 && a < 0x9C00)
                want = bank36_byte((u16)(0x69C8 + (a - 0x99C0)));
            ASSERT_EQ(vram(ctx, 1, (u16)a), want) << std::hex << a;
            ASSERT_EQ(vram(ctx, 0, (u16)a), 0x5C) << std::hex << a;
        }
        for (u16 i = 0; i < 0x1000; i++) {
            u8 want = 0x44;
            if (i < 0x100)
                want = bank36_byte((u16)(0x7554 + i));
            else if (i >= 0x200 && i < 0x240)
                want = bank26_byte((u16)(0x73DA + i - 0x200));
            ASSERT_EQ(wram2(ctx, (u16)(wD000 + i)), want) << std::hex << i;
        }
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), 0x741A);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 4);
        expect_back_at_0ed2(ctx);
        gb_context_destroy(ctx);
    }
    // Variant 8: the tiles into the VRAM bank that is selected (the hook leaves rVBK alone) and
    // colours straight into palette memory, BG palette 4's also into wD200; no request. Eight
    // bytes follow each wait, which with the LCD on can reach into mode 3 when the wait ends late
    // in a line (the game's own timing): here the copy is checked with the LCD off, and with it
    // on at points all over a line below.
    for (u8 vbk : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "variant 8, VRAM bank " << (int)vbk);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            transition_end(m, 0x18, 8);
            rig_set(m, {rLCDC, 0x00});
            rig_set(m, {rVBK, vbk});
        }, 0x7306);
        for (u32 a = 0x8000; a < 0xA000; a++) {
            const u8 fill = vbk ? 0x3D : 0x5C;
            const bool in = a >= 0x8900 && a < 0x9000;
            ASSERT_EQ(vram(ctx, vbk, (u16)a), in ? bank36_byte((u16)(0x6C06 + (a - 0x8900))) : fill) << std::hex << a;
            ASSERT_EQ(vram(ctx, 1 - vbk, (u16)a), vbk ? 0x5C : 0x3D) << std::hex << a;
        }
        EXPECT_EQ(ctx->vram_bank, vbk);
        const u8 obj3[2] = {0xC8, 0x02}, obj7[4] = {0x5F, 0x13, 0xBF, 0x3A}, bg4[4] = {0x33, 0x4A, 0xB0, 0x39};
        for (u16 i = 0; i < 64; i++) {
            u8 obj = 0x22, bg = 0x11;
            if (i >= 0x1C && i < 0x1E)
                obj = obj3[i - 0x1C]; // OBJ palette 3, colour 2
            if (i >= 0x3A && i < 0x3E)
                obj = obj7[i - 0x3A]; // OBJ palette 7, colours 1 and 2
            if (i >= 0x22 && i < 0x26)
                bg = bg4[i - 0x22]; // BG palette 4, colours 1 and 2
            ASSERT_EQ(ctx->ppu->obj_palette_ram[i], obj) << i;
            ASSERT_EQ(ctx->ppu->bg_palette_ram[i], bg) << i;
        }
        for (u16 i = 0; i < 0x1000; i++)
            ASSERT_EQ(wram2(ctx, (u16)(wD000 + i)), i >= 0x222 && i < 0x226 ? ctx->ppu->bg_palette_ram[i - 0x200] : 0x44)
                << std::hex << i;
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), 0x1234);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 0x33);
        EXPECT_EQ(rig_peek16(ctx, kNote), 0x0ED2);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x36);
        EXPECT_EQ(rig_peek(ctx, sA468), 0x20);
        EXPECT_EQ(rig_peek(ctx, sA292), 0x20);
        EXPECT_EQ(ctx->wram_bank, 1);
        gb_context_destroy(ctx);
    }
    // Any other variant: only the sound request.
    for (u8 variant : {0, 7, 0x18}) {
        SCOPED_TRACE(testing::Message() << "variant " << (int)variant);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) { transition_end(m, 0x18, variant); }, 0x7306);
        for (u32 a = 0x8000; a < 0xA000; a++) {
            ASSERT_EQ(vram(ctx, 1, (u16)a), 0x3D) << std::hex << a;
            ASSERT_EQ(vram(ctx, 0, (u16)a), 0x5C) << std::hex << a;
        }
        for (u16 i = 0; i < 64; i++) {
            ASSERT_EQ(ctx->ppu->obj_palette_ram[i], 0x22) << i;
            ASSERT_EQ(ctx->ppu->bg_palette_ram[i], 0x11) << i;
        }
        for (u16 i = 0; i < 0x1000; i++)
            ASSERT_EQ(wram2(ctx, (u16)(wD000 + i)), 0x44) << std::hex << i;
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), 0x1234);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 0x33);
        expect_back_at_0ed2(ctx);
        gb_context_destroy(ctx);
    }
}

// Variant 8's tiles with the LCD on, the copy entered at points all over a line (the caller's
// loop of 16 cycles a pass, after up to three NOPs, sets the point), in both CPU speeds. Each
// wait lets a group of eight bytes follow at once: a group's first bytes land whatever the
// point, later ones can meet the next line's drawing when the wait ended on the last cycles of
// HBlank or VBlank, and are then lost, as on the console. The second copy's groups are fitted to
// reach VRAM as soon after their wait as the first copy's: both keep as many bytes sure. Whole
// copies run in the three modes; single groups translated, at points down to 4 cycles apart.
TEST_F(Bank36, ScreenMapHookVariant8TilesWithTheLcdOn)
{
    constexpr u16 kCaller = 0x7FF0, kDelay = 0xCF20;
    rig_intercept(0x0ED2, note_arrival);
    RigCart cart = screen_set_cart();
    const struct {
        const char* name;
        u16 entry, hl, de, bc; // the hook's entry, or a copy's wait with its registers
        u8 double_speed;
        u32 apart;             // cycles between the points tried
        int sure;              // the bytes of each group that must land
    } cases[] = {
        {"both copies from the hook's entry, double speed", 0x7306, 0, 0, 0, 1, 64, 6},
        {"both copies from the hook's entry, single speed", 0x7306, 0, 0, 0, 0, 64, 2},
        {"a group of the first copy, then the second copy, double speed", 0x749E, 0x6C06, 0x8900, 0x0001, 1, 16, 6},
        {"a group of the second copy, double speed", 0x74CB, 0x7006, 0x8D00, 0x0001, 1, 4, 6},
        {"a group of the second copy, single speed", 0x74CB, 0x7006, 0x8D00, 0x0001, 0, 4, 2},
        {"the second copy's last group, double speed", 0x74CB, 0x72FE, 0x8FF8, 0x0001, 1, 4, 6},
    };
    for (const auto& c : cases) {
        const bool whole = c.entry == 0x7306;
        // A group of the first copy goes on with the whole second copy.
        const u16 first = whole ? 0x8900 : c.de;
        const u32 end = whole ? 0x9000 : c.entry == 0x749E ? 0x8908 : c.de + 8u;
        // NOP x3; LD A,[kDelay]; DEC A; JR NZ,-3; JP entry: called past 0 to 3 of the NOPs
        rig_stub(&cart, 0x36, kCaller, {0x00, 0x00, 0x00, 0xFA, kDelay & 0xFF, kDelay >> 8, 0x3D, 0x20, 0xFD, 0xC3,
                                        (u8)(c.entry & 0xFF), (u8)(c.entry >> 8)});
        // Single groups share one machine, the LCD restarted before each call.
        GBContext* shared = whole ? nullptr : rig_game_machine(cart);
        const u32 line = c.double_speed ? 912 : 456;
        for (u32 point = 0; point < line; point += c.apart) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << point << " cycles into the line");
            const u16 call = (u16)(kCaller + 3 - point % 16 / 4);
            const RigSetup setup = [&](GBContext* m) {
                transition_end(m, 0x18, 8);
                rig_set(m, {rLCDC, 0x00}); // the LCD restarted: line 0 begins as the caller starts
                rig_set(m, {rLCDC, 0xC3});
                rig_poke(m, kDelay, (u8)(1 + point / 16));
                rig_poke16(m, kNote, 0);
                m->cgb_double_speed = c.double_speed;
                m->ime = 0;
                if (!whole) {
                    m->h = (u8)(c.hl >> 8), m->l = (u8)c.hl;
                    m->d = (u8)(c.de >> 8), m->e = (u8)c.de;
                    m->b = (u8)(c.bc >> 8), m->c = (u8)c.bc;
                }
            };
            GBContext* ctx = shared;
            if (whole) {
                ctx = rig_call_modes(cart, setup, call);
            } else {
                setup(ctx);
                const RigResult r = rig_call(ctx, call);
                ASSERT_TRUE(r.returned) << r.failure;
            }
            for (u32 a = 0x8000; a < 0xA000; a++) {
                const u8 got = vram(ctx, 0, (u16)a);
                const bool copied = (a >= first && a < end) || (c.entry == 0x749E && a >= 0x8D00 && a < 0x9000);
                if (!copied) {
                    ASSERT_EQ(got, 0x5C) << std::hex << a;
                    continue;
                }
                if ((int)(a & 7) >= c.sure && got == 0x5C)
                    continue; // lost to the drawing
                ASSERT_EQ(got, bank36_byte((u16)(0x6C06 + (a - 0x8900)))) << std::hex << a;
            }
            EXPECT_EQ(rig_peek16(ctx, kNote), 0x0ED2);
            if (whole)
                gb_context_destroy(ctx);
        }
        if (shared)
            gb_context_destroy(shared);
    }
}

TEST(Bank36Layout, EntriesAndDispatchPoints)
{
    rig_expect_entries(0x36, {{"func_36_7306", 0x7306}, {"func_36_7654", 0x7654}, {"func_36_7746", 0x7746}, {"func_36_7786", 0x7786},
                              {"func_36_77ba", 0x77BA}});
    rig_expect_starts(0x36, {0x731D, 0x732C, 0x7332, 0x7335, 0x7338, 0x734F, 0x7357, 0x735A, 0x737F, 0x7382, // map
                             0x73AC, 0x73D6, 0x7400, 0x742A, 0x7435, 0x743E, 0x747C, 0x7486, 0x74FE, 0x7500,
                             0x7676, 0x76D2, 0x76E2, 0x76FD, 0x7700, 0x7708, 0x7718, 0x7720, 0x7723, 0x7730, // tiles
                             0x7754, 0x7770, 0x7780, 0x7783, 0x77A2, 0x77AF, 0x77CB, 0x77CD, 0x77CF});
    // Bytes the dispatcher never resumes at: operands.
    rig_expect_operands(0x36, {0x7308, 0x7320, 0x7321, 0x733E, 0x7352, 0x7358, 0x735E, 0x7373, 0x7383, 0x73AD,
                               0x73C3, 0x73CD, 0x73D7, 0x73DA, 0x73ED, 0x73F3, 0x73FF, 0x7401, 0x7402, 0x7407,
                               0x740A, 0x742B, 0x7436, 0x7444, 0x7480, 0x74D6, 0x74F7, 0x74FF, 0x7501, // map
                               0x765D, 0x7695, 0x76B0, 0x76C3, 0x76C9, 0x76CB, 0x76D9, 0x76E6, 0x76F7, 0x76FF,
                               0x7701, 0x7704, 0x7707, 0x770A, 0x771A, 0x771C, 0x7722, 0x7728, 0x773D, // tiles
                               0x7747, 0x7755, 0x7778, 0x777F, 0x7781, 0x77BF});
    // Each hook fills its stretch to the last byte, with this many instructions. Variant 8's
    // tile copy is fitted so that 0x74D6, where nothing resumes, falls inside an instruction
    // while every other start keeps its place: its waits read STAT with LDH, the second count is
    // loaded in halves and a JR that is never taken sits inside the second copy's group, paid
    // for by two moves that step E alone.
    const struct {
        u16 first, last;
        u32 starts;
    } hooks[] = {{0x7306, 0x7553, 274}, {0x7654, 0x7745, 93}, {0x7746, 0x7785, 30}, {0x7786, 0x77B9, 24},
                 {0x77BA, 0x77D9, 19}};
    for (const auto& h : hooks) {
        EXPECT_EQ(rig_count_starts(0x36, h.first, h.last), h.starts) << std::hex << h.first;
        EXPECT_GE(rig_code_at(0x36, h.last), h.first) << std::hex << h.last;
        const int next = rig_code_at(0x36, (u16)(h.last + 1)); // nothing runs over the end
        EXPECT_TRUE(next < 0 || next == h.last + 1) << std::hex << h.last;
    }
    rig_expect_no_code(0x36, {{0x4000, 0x7305}, {0x7554, 0x7653}});
}

} // namespace
