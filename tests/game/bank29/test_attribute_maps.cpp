// Bank 0x29's colour code: the attribute maps of the eight screens with the screen-8 tiles, the
// map screen's tile attributes (its table, the single-tile writer with the colour pair of BG
// palette 4, the row and column strips), the palette flash and the picture colours. The far
// jumps end in the code they serve; the test stands in for it and notes what arrives there.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/devices/ppu.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kNote = 0xCF00; // pc (2), bank, A, B, C, D, E, H, L
void note_arrival(GBContext* m)
{
    rig_poke16(m, kNote, m->pc);
    rig_poke(m, kNote + 2, (u8)m->rom_bank);
    const u8 regs[] = {m->a, m->b, m->c, m->d, m->e, m->h, m->l};
    for (u16 i = 0; i < 7; i++)
        rig_poke(m, (u16)(kNote + 3 + i), regs[i]);
    rig_ret(m);
}
u16 arrived_at(const GBContext* ctx) { return rig_peek16(ctx, kNote); }
u8 arrived_bank(const GBContext* ctx) { return rig_peek(ctx, kNote + 2); }
u8 arrived_reg(const GBContext* ctx, int i) { return rig_peek(ctx, (u16)(kNote + 3 + i)); } // A B C D E H L

u8 rom(u16 addr) { return (u8)(addr * 7 + (addr >> 8) * 3 + 1); }
u8 vram(const GBContext* ctx, int bank, u16 addr) { return ctx->vram[bank * 0x2000 + (addr - 0x8000)]; }
void fill_vram(GBContext* m, u8 bank0, u8 bank1)
{
    memset(m->vram, bank0, 0x2000);
    memset(m->vram + 0x2000, bank1, 0x2000);
}

// The maps, the tiles, the map screen's attribute table and the picture palettes of bank 0x29,
// the palette sets of bank 0x26 that the screen hooks read.
RigCart bank29_cart()
{
    RigCart cart = rig_game_cart();
    auto place = [&](u16 bank, u16 first, u16 last) {
        std::vector<u8> b(last - first + 1);
        for (u32 i = 0; i < b.size(); i++)
            b[i] = rom((u16)(first + i));
        rig_table(&cart, bank, first, b);
    };
    place(0x29, 0x4000, 0x543F);
    place(0x29, 0x5440, 0x6061);
    place(0x29, 0x60C8, 0x643F);
    place(0x29, 0x6542, 0x6641);
    place(0x29, 0x6769, 0x67E8);
    return cart;
}

class Bank29 : public ::testing::Test {
protected:
    void SetUp() override { rig_clear_hooks(); }
    void TearDown() override { rig_clear_hooks(); }
};

// ---- the screens' attribute maps ------------------------------------------------------------

TEST_F(Bank29, AttributeMapOfEachScreenAndItsContinuation)
{
    const u16 conts[] = {0x5137, 0x5657, 0x53A9, 0x54E2, 0x57D2, 0x5240, 0x58B8, 0x5723};
    for (u16 c : conts)
        rig_intercept(c, note_arrival);
    RigCart cart = bank29_cart();
    const struct {
        u8 screen, variant;
        u16 map;
        bool lcd_on; // every pair waits for modes 0 and 1, so the whole map lands all the same
    } cases[] = {{1, 0, 0x4000, false},    {2, 0, 0x4480, false},    {3, 0, 0x4240, false},
                 {4, 0x00, 0x46C0, false}, {4, 0xFE, 0x46C0, false}, {4, 0x01, 0x4900, false},
                 {4, 0xFF, 0x4900, false}, {5, 0, 0x4D80, false},    {6, 0, 0x4B40, false},
                 {7, 0, 0x4FC0, false},    {8, 0, 0x5200, false},    {6, 0, 0x4B40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << (int)c.screen << " sA858 " << (int)c.variant
                                        << (c.lcd_on ? " LCD on" : ""));
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x29);
            if (!c.lcd_on)
                rig_set(m, {rLCDC, 0x00});
            fill_vram(m, 0x5C, 0x3D);
            rig_poke(m, sA858, c.variant);
            rig_poke(m, sA2B1, 0x12);
            rig_poke(m, sA2B0, 0x34);
            rig_poke(m, sA690, 0x56);
            m->b = c.screen, m->c = 0xC7;
        }, 0x6642);
        for (u16 i = 0; i < 0x240; i++)
            ASSERT_EQ(vram(ctx, 1, (u16)(0x9800 + i)), rom((u16)(c.map + i))) << i;
        for (u16 a = 0x9A40; a < 0x9C00; a++)
            ASSERT_EQ(vram(ctx, 1, a), 0x3D) << a;
        for (u16 a = 0x8000; a < 0xA000; a++)
            ASSERT_EQ(vram(ctx, 0, a), 0x5C) << a;
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(rig_peek(ctx, sA2B1), 0);
        EXPECT_EQ(rig_peek(ctx, sA2B0), 0);
        EXPECT_EQ(rig_peek(ctx, sA690), 0);
        EXPECT_EQ(arrived_at(ctx), conts[c.screen - 1]);
        EXPECT_EQ(arrived_bank(ctx), 0x0F);
        EXPECT_EQ(arrived_reg(ctx, 1), c.screen); // B, C kept; DE past the map
        EXPECT_EQ(arrived_reg(ctx, 2), 0xC7);
        EXPECT_EQ(arrived_reg(ctx, 3), 0x9A);
        EXPECT_EQ(arrived_reg(ctx, 4), 0x40);
        gb_context_destroy(ctx);
    }
}

// The VRAM bank the palette hook finds selected, noted on its entry (after the pc notes).
constexpr u16 kVbkAtHook = kNote + 0x10;
void note_vbk(GBContext* m) { rig_poke(m, kVbkAtHook, (u8)m->vram_bank); }

TEST_F(Bank29, ScreenEightsTilesComeBeforeItsPaletteHook)
{
    rig_intercept(0x5723, note_arrival);
    rig_observe(0x7B85, note_vbk);
    RigCart cart = bank29_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, 0x29);
        rig_set(m, {rLCDC, 0x00});
        fill_vram(m, 0x5C, 0x3D);
        rig_poke(m, kVbkAtHook, 0x55);
    }, 0x6829);
    EXPECT_EQ(rig_peek(ctx, kVbkAtHook), 0) << "bank 0 again before the hook";
    // The tiles run through the flash hooks' code at 29:6062-60C7: the cartridge's bytes.
    for (u16 i = 0; i < 0x1000; i++)
        ASSERT_EQ(vram(ctx, 1, (u16)(0x8800 + i)), ctx->rom[0x29 * 0x4000 + 0x1440 + i]) << i;
    EXPECT_EQ(vram(ctx, 1, 0x87FF), 0x3D);
    EXPECT_EQ(vram(ctx, 0, 0x8800), 0x5C);
    EXPECT_EQ(vram(ctx, 1, 0x9800), rom(0x5200)); // screen 8's map through the palette hook
    EXPECT_EQ(ctx->vram_bank, 0);
    EXPECT_EQ(arrived_at(ctx), 0x5723);
    EXPECT_EQ(arrived_reg(ctx, 1), 8);
    gb_context_destroy(ctx);
}

// ---- the map screen -------------------------------------------------------------------------

TEST_F(Bank29, MapScreenSetUpLoadsItsTableAndDecidesTheObjectRequest)
{
    rig_intercept(0x71DC, note_arrival);
    RigCart cart = bank29_cart();
    const struct {
        u8 kept, scy, request;
    } cases[] = {{0, 0x42, 2}, {0, 0x41, 0}, {1, 0x00, 2}, {1, 0x42, 2}, {0, 0x43, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.kept << " " << std::hex << (int)c.scy);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x29);
            rig_set(m, {rLCDC, 0x00});
            rig_poke(m, sA1C7, c.kept);
            rig_poke(m, sA2B0, c.scy);
            rig_poke(m, hFFF8, 2);
            memset(m->wram + 0x1000, 0xEE, 0x1000); // bank 1
        }, 0x67E9);
        for (u16 i = 0; i < 0x100; i++)
            ASSERT_EQ(ctx->wram[0x2000 + i], rom((u16)(0x6542 + i))) << i;
        EXPECT_EQ(ctx->wram[0x1000], 0xEE);
        EXPECT_EQ(ctx->wram_bank, 1);
        EXPECT_EQ(rig_peek(ctx, hFFF8), c.request);
        EXPECT_EQ(rig_peek(ctx, rWY), 0x87);
        EXPECT_EQ(rig_peek(ctx, rWX), 0x54);
        EXPECT_EQ(arrived_at(ctx), 0x71DC);
        EXPECT_EQ(arrived_bank(ctx), 0x0F);
        gb_context_destroy(ctx);
    }
}

// The attribute table of WRAM bank 2: tile t has attribute t ^ 0xA5.
void attribute_table(GBContext* m)
{
    for (u16 t = 0; t < 0x100; t++)
        m->wram[0x2000 + t] = (u8)(t ^ 0xA5);
}

TEST_F(Bank29, SingleTileAttributeAndTheColourPairOfPaletteFour)
{
    RigCart cart = bank29_cart();
    const u8 pair_a[4] = {0x86, 0x7E, 0xB6, 0x05};
    const u8 pair_b[4] = {0x5A, 0x1A, 0x9F, 0x10};
    const struct {
        u8 view_lo, view_hi, loaded;
        int wanted; // 0 A, 1 B
    } cases[] = {{0x00, 0x01, 0, 1}, {0x10, 0x02, 1, 0}, {0xE7, 0x00, 0, 1}, {0xE6, 0x00, 1, 0},
                 {0xFF, 0x00, 1, 1}, {0x00, 0x00, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << (int)c.view_hi << ":" << (int)c.view_lo << " loaded "
                                        << (int)c.loaded);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x29);
            rig_set(m, {rLCDC, 0x00});
            attribute_table(m);
            memset(m->ppu->bg_palette_ram, 0x33, 64);
            rig_poke(m, 0xC123, 0x47); // the tile number
            gb_set_hl(m, 0xC123);
            m->b = 0x99, m->c = 0x2A;
            m->d = 0x12, m->e = 0x34;
            rig_poke(m, hFFB9, c.view_lo);
            rig_poke(m, hFFBA, c.view_hi);
            rig_poke(m, hFFAD, c.loaded);
            rig_set(m, {rBCPS, 0x00});
        }, 0x6440);
        EXPECT_EQ(vram(ctx, 1, 0x992A), 0x47 ^ 0xA5);
        EXPECT_EQ(vram(ctx, 0, 0x992A), 0x00);
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(ctx->wram_bank, 1);
        EXPECT_EQ(ctx->b, 0x99);
        EXPECT_EQ(ctx->c, 0x2A);
        EXPECT_EQ(ctx->d, 0x12);
        EXPECT_EQ(ctx->e, 0x34);
        EXPECT_EQ(gb_hl(ctx), 0xD047);
        EXPECT_EQ(ctx->rom_bank, 0x0Fu);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x0F);
        EXPECT_EQ(rig_peek(ctx, hFFAD), c.wanted);
        const u8* pair = c.wanted ? pair_b : pair_a;
        for (int i = 0; i < 64; i++) {
            bool written = c.loaded != c.wanted && i >= 0x22 && i < 0x26;
            ASSERT_EQ(ctx->ppu->bg_palette_ram[i], written ? pair[i - 0x22] : 0x33) << i;
        }
        if (c.loaded == c.wanted) {
            EXPECT_EQ(rig_peek(ctx, rBCPS) & 0x3F, 0x00) << "rBCPS not written";
        }
        gb_context_destroy(ctx);
    }
}

// A strip buffer: the BG-map address, then twenty tiles 0x60-0x73.
void strip(GBContext* m, u16 buffer, u16 at)
{
    rig_poke16(m, buffer, at);
    for (u16 i = 0; i < 20; i++)
        rig_poke(m, (u16)(buffer + 2 + i), (u8)(0x60 + i));
}

TEST_F(Bank29, RowAndColumnStripsWrapInsideTheMap)
{
    RigCart cart = bank29_cart();
    const struct {
        u16 entry, buffer;
        bool column;
    } entries[] = {{0x6853, sA660, true}, {0x685C, sA640, true}, {0x6865, sA620, false}, {0x686E, sA600, false}};
    // With the LCD off; a row also at double speed from the start of VBlank (VRAM free: its
    // attribute writes do not wait, and the row is done before VBlank ends).
    for (const auto& e : entries) {
        for (auto [window, vblank] : {std::pair<u8, bool>{0x00, false}, {0x09, false}, {0x09, true}}) {
            if (vblank && e.column)
                continue;
            u16 at = e.column ? 0x9A85 : 0x9819;
            SCOPED_TRACE(testing::Message() << std::hex << e.entry << " window " << (int)window
                                            << (vblank ? " in VBlank" : ""));
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                rig_select_bank(m, 0x29);
                if (vblank) {
                    m->cgb_double_speed = 1;
                    while (gb_read8(m, rLY) != 0x90)
                        gb_tick(m, 4);
                } else {
                    rig_set(m, {rLCDC, 0x00});
                }
                attribute_table(m);
                fill_vram(m, 0x11, 0x22);
                // Window attributes at 0x9C00: the first decides whether the other 15 are cleared.
                memset(m->vram + 0x2000 + 0x1C00, 0x09, 0x20);
                m->vram[0x2000 + 0x1C00] = window;
                for (u16 b : {sA600, sA620, sA640, sA660})
                    strip(m, b, 0x9800);
                strip(m, e.buffer, at);
            }, e.entry);
            if (vblank) {
                gb_sync(ctx);
                EXPECT_GE(gb_read8(ctx, rLY), 0x90) << "done within VBlank";
            }
            std::vector<u16> cells;
            for (u16 i = 0; i < 20; i++) {
                if (e.column)
                    cells.push_back((u16)(0x9800 + (((0x14 + i) & 0x1F) << 5) + 5)); // rows 20-31, then 0-7
                else
                    cells.push_back((u16)(0x9800 + ((0x19 + i) & 0x1F)));            // columns 25-31, then 0-12
            }
            for (u16 i = 0; i < 20; i++) {
                ASSERT_EQ(vram(ctx, 0, cells[i]), 0x60 + i) << i;
                ASSERT_EQ(vram(ctx, 1, cells[i]), (u8)((0x60 + i) ^ 0xA5)) << i;
            }
            int changed = 0;
            for (u16 a = 0x9800; a < 0x9C00; a++)
                changed += vram(ctx, 0, a) != 0x11;
            EXPECT_EQ(changed, 20);
            // The column writer clears the window's first 16 attributes when the first is not 0; the
            // row writer leaves them.
            for (u16 i = 0; i < 0x20; i++) {
                u8 before = i == 0 ? window : 0x09;
                ASSERT_EQ(vram(ctx, 1, (u16)(0x9C00 + i)), e.column && window != 0 && i < 16 ? 0 : before) << i;
            }
            EXPECT_EQ(ctx->vram_bank, 0);
            EXPECT_EQ(ctx->wram_bank, 1);
            EXPECT_EQ(ctx->rom_bank, 0x0Fu);
            gb_context_destroy(ctx);
        }
    }
}

// ---- the palette flash and the picture colours ----------------------------------------------

// Where a far jump out of bank 0x29 lands: one instruction per step from the entry until the first
// instruction of the banked area runs in `bank`.
u16 first_pc_in_bank(const RigCart& cart, const RigSetup& setup, u16 entry, u8 bank)
{
    GBContext* m = rig_game_machine(cart, setup);
    rig_begin_call(m, entry);
    u16 pc = 0;
    for (int i = 0; i < 100000 && !rig_returned(m); i++) {
        rig_step(m, RIG_SINGLE_STEP, 4096);
        if (m->pc >= 0x4000 && m->pc < 0x8000 && m->rom_bank == bank) {
            pc = m->pc;
            break;
        }
    }
    gb_context_destroy(m);
    return pc;
}

// The flash hooks far-jump back into the screen's frame routine of bank 0x0F, which runs on to
// its end and returns. 0F:6062 itself writes 0xC6 to the OBP1 shadow.
TEST_F(Bank29, FlashStepsPointTheBackgroundSourceAndPostRequestOne)
{
    RigCart cart = bank29_cart();
    const struct {
        u16 entry, back;
        u8 step, bgp, obp1;
        u16 source;
    } steps[] = {{0x6083, 0x608F, 1, 0x55, 0xC6, 0x6A00}, {0x6062, 0x604C, 2, 0xE1, 0x55, 0x6A00},
                 {0x60A6, 0x6062, 0, 0x1E, 0xC6, 0x69C0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << s.entry);
        RigSetup setup = [&](GBContext* m) {
            rig_select_bank(m, 0x29);
            rig_poke(m, sA797, 0x77);
            rig_poke(m, sA27E, 0x55);
            rig_poke(m, sA280, 0x55);
            rig_poke(m, sA69A, 0x01); // the frame routine does not advance the flash again
            rig_poke(m, hFFF8, 6);
        };
        EXPECT_EQ(first_pc_in_bank(cart, setup, s.entry, 0x0F), s.back);
        GBContext* ctx = rig_call_modes(cart, setup, s.entry);
        EXPECT_EQ(rig_peek(ctx, sA797), s.step);
        EXPECT_EQ(rig_peek(ctx, sA27E), s.bgp);
        EXPECT_EQ(rig_peek(ctx, sA280), s.obp1);
        EXPECT_EQ(rig_peek(ctx, sA1DC), s.source >> 8);
        EXPECT_EQ(rig_peek(ctx, sA1DD), s.source & 0xFF);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 1);
        gb_context_destroy(ctx);
    }
}

TEST_F(Bank29, PictureColoursAllPalettesAndTheMap)
{
    rig_intercept(0x29FC, note_arrival);
    RigCart cart = bank29_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, 0x29);
        rig_set(m, {rLCDC, 0x00});
        fill_vram(m, 0x5C, 0x3D);
        memset(m->ppu->bg_palette_ram, 0, 64);
        memset(m->ppu->obj_palette_ram, 0, 64);
    }, 0x6718);
    for (int i = 0; i < 64; i++) {
        ASSERT_EQ(ctx->ppu->bg_palette_ram[i], rom((u16)(0x6769 + i))) << i;
        ASSERT_EQ(ctx->ppu->obj_palette_ram[i], rom((u16)(0x67A9 + i))) << i;
    }
    EXPECT_EQ(rig_peek(ctx, rBCPS) & 0x3F, 0x00) << "exactly 64 bytes: the index wrapped to 0";
    EXPECT_EQ(rig_peek(ctx, rOCPS) & 0x3F, 0x00);
    for (u16 i = 0; i < 0x240; i++)
        ASSERT_EQ(vram(ctx, 1, (u16)(0x9800 + i)), rom((u16)(0x5200 + i))) << i;
    EXPECT_EQ(vram(ctx, 1, 0x9A40), 0x3D);
    EXPECT_EQ(vram(ctx, 0, 0x9800), 0x5C);
    EXPECT_EQ(ctx->vram_bank, 0);
    EXPECT_EQ(arrived_at(ctx), 0x29FC);
    EXPECT_EQ(arrived_bank(ctx), 0x1A);
    gb_context_destroy(ctx);
}

// Palette writes are refused while the display reads the line, so with the display on each byte
// must follow its own wait. The runs start at the top of a frame (the machine starts in VBlank,
// where nothing is refused). Only the palettes are looked at: the map copy that follows the
// picture colours is meant for a display that is off.
TEST_F(Bank29, PaletteWritesWaitWhileTheDisplayRuns)
{
    rig_intercept(0x29FC, note_arrival);
    RigCart cart = bank29_cart();
    // LDH A,[rLY]; OR A; JR NZ,-5; LD A,[kDelay]; LD D,A; DEC D; JR NZ,-3; JP entry: line 0, then
    // a delay that moves the writes along the line.
    constexpr u16 kDelay = 0xCF80;
    auto from_line_0 = [&](u16 at, u16 entry) {
        rig_stub(&cart, 0x29, at, {0xF0, 0x44, 0xB7, 0x20, 0xFB, 0xFA, (u8)kDelay, (u8)(kDelay >> 8), 0x57, 0x15,
                                   0x20, 0xFD, 0xC3, (u8)entry, (u8)(entry >> 8)});
        return at;
    };
    const u16 picture = from_line_0(0x7F00, 0x6718), single_tile = from_line_0(0x7F20, 0x6440);
    const u8 pair_b[4] = {0x5A, 0x1A, 0x9F, 0x10};
    {
        SCOPED_TRACE("picture colours");
        GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
            rig_select_bank(m, 0x29);
            rig_poke(m, kDelay, 1);
            memset(m->ppu->bg_palette_ram, 0, 64);
            memset(m->ppu->obj_palette_ram, 0, 64);
        }, picture);
        for (int i = 0; i < 64; i++) {
            ASSERT_EQ(ctx->ppu->bg_palette_ram[i], rom((u16)(0x6769 + i))) << i;
            ASSERT_EQ(ctx->ppu->obj_palette_ram[i], rom((u16)(0x67A9 + i))) << i;
        }
        gb_context_destroy(ctx);
    }
    for (u8 delay : {1, 10, 20, 30, 40, 50}) {
        SCOPED_TRACE(testing::Message() << "colour pair of palette 4, delay " << (int)delay);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x29);
            rig_poke(m, kDelay, delay);
            attribute_table(m);
            memset(m->ppu->bg_palette_ram, 0x33, 64);
            rig_poke(m, 0xC123, 0x47);
            gb_set_hl(m, 0xC123);
            m->b = 0x99, m->c = 0x2A;
            rig_poke(m, hFFB9, 0xE7);
            rig_poke(m, hFFBA, 0x00);
            rig_poke(m, hFFAD, 0);
        }, single_tile);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(ctx->ppu->bg_palette_ram[0x22 + i], pair_b[i]) << i;
        gb_context_destroy(ctx);
    }
}

TEST(Bank29Layout, EntriesReturnPointsAndData)
{
    rig_expect_entries(0x29, {{"func_29_6440", 0x6440}, {"func_29_64ba", 0x64BA}, {"func_29_64f4", 0x64F4},
                              {"func_29_67e9", 0x67E9}, {"func_29_6853", 0x6853}, {"func_29_685c", 0x685C},
                              {"func_29_6865", 0x6865}, {"func_29_686e", 0x686E}, {"func_29_6642", 0x6642},
                              {"func_29_6829", 0x6829}, {"func_29_6062", 0x6062}, {"func_29_6083", 0x6083},
                              {"func_29_60a6", 0x60A6}, {"func_29_6718", 0x6718}});
    rig_expect_starts(0x29, {0x6643, 0x67FA, 0x6859, 0x6862, 0x686B, 0x6874, 0x683A, 0x6846});
    rig_expect_no_code(0x29, {{0x4000, 0x543F}, {0x5440, 0x6061}, {0x6542, 0x6641}, {0x6769, 0x67E8}});
}

} // namespace
