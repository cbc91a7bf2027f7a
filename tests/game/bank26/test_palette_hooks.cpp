// The palette hooks of bank 0x26: the four-picture hook, the screens' palette hooks with their
// attribute maps, the two hooks that write the palette memory themselves, the level's palettes,
// and the copy of an attribute map from bank 0x37 that three of them call. The far jumps end in
// bank-0F code (or bank 0x29's); the test stands in for it and notes what arrives there.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/support/game_image.h"
#include "runtime/devices/ppu.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kNote = 0xCF00; // pc (2), bank, A, B, C, D, E, H, L, SP (2), the two words on the stack (4)
void note_arrival(GBContext* m)
{
    rig_poke16(m, kNote, m->pc);
    rig_poke(m, kNote + 2, (u8)m->rom_bank);
    const u8 regs[] = {m->a, m->b, m->c, m->d, m->e, m->h, m->l};
    for (u16 i = 0; i < 7; i++)
        rig_poke(m, (u16)(kNote + 3 + i), regs[i]);
    rig_poke16(m, kNote + 10, m->sp);
    rig_poke16(m, kNote + 12, rig_peek16(m, m->sp));
    rig_poke16(m, kNote + 14, rig_peek16(m, (u16)(m->sp + 2)));
    rig_ret(m);
}
// A continuation that takes the tile copy's two words off the stack first, as bank 0x0F does.
void note_arrival_with_words(GBContext* m)
{
    u16 sp = m->sp;
    note_arrival(m); // notes, then the RET below is undone
    m->sp = sp + 4;
    m->pc = rig_peek16(m, m->sp);
    m->sp += 2;
}
u16 arrived_at(const GBContext* ctx) { return rig_peek16(ctx, kNote); }
u8 arrived_bank(const GBContext* ctx) { return rig_peek(ctx, kNote + 2); }
u8 arrived_reg(const GBContext* ctx, int i) { return rig_peek(ctx, (u16)(kNote + 3 + i)); } // A B C D E H L
u16 arrived_sp(const GBContext* ctx) { return rig_peek16(ctx, kNote + 10); }
u16 arrived_word(const GBContext* ctx, int i) { return rig_peek16(ctx, (u16)(kNote + 12 + 2 * i)); }

u8 rom(u16 bank, u16 addr) { return (u8)(addr * 3 + (addr >> 8) * 11 + bank); }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }
u8 wram2(const GBContext* ctx, u16 addr) { return ctx->wram[0x2000 + (addr - 0xD000)]; }
u8 white(u16 i) { return (u8)(0xA0 + i); } // what the test leaves in wD300

// The palette sets of bank 0x26 and the attribute maps of bank 0x37.
RigCart palette_cart()
{
    RigCart cart = rig_game_cart();
    auto place = [&](u16 bank, u16 first, u16 last) {
        std::vector<u8> b(last - first + 1);
        for (u32 i = 0; i < b.size(); i++)
            b[i] = rom(bank, (u16)(first + i));
        rig_table(&cart, bank, first, b);
    };
    place(0x26, 0x4000, 0x6AFF);
    place(0x26, 0x7042, 0x7659);
    place(0x26, 0x7870, 0x78EF);
    place(0x26, 0x7C39, 0x7C90);
    place(0x26, 0x7D17, 0x7D56);
    place(0x37, 0x6800, 0x757F);
    return cart;
}

void screen_off(GBContext* m)
{
    rig_select_bank(m, 0x26);
    rig_set(m, {rLCDC, 0x00});
    memset(m->vram, 0x5C, 0x2000);
    memset(m->vram + 0x2000, 0x3D, 0x2000);
    memset(m->ppu->bg_palette_ram, 0x11, 64);
    memset(m->ppu->obj_palette_ram, 0x22, 64);
    for (u16 i = 0; i < 0x40; i++)
        m->wram[0x2300 + i] = white(i);
    memset(m->wram + 0x2200, 0xEE, 0x80);
}

void expect_map(const GBContext* ctx, u16 map)
{
    for (u16 i = 0; i < 0x240; i++)
        ASSERT_EQ(vram1(ctx, (u16)(0x9800 + i)), rom(0x37, (u16)(map + i))) << i;
    for (u16 a = 0x9A40; a < 0xA000; a++)
        ASSERT_EQ(vram1(ctx, a), 0x3D) << a;
    for (u16 i = 0; i < 0x2000; i++)
        ASSERT_EQ(ctx->vram[i], 0x5C) << i;
    EXPECT_EQ(ctx->vram_bank, 0);
}
void expect_set(const u8* got, u16 set, const char* what)
{
    for (u16 i = 0; i < 64; i++)
        ASSERT_EQ(got[i], rom(0x26, (u16)(set + i))) << what << " " << i;
}

class PaletteHooks : public ::testing::Test {
protected:
    void SetUp() override { rig_clear_hooks(); }
    void TearDown() override { rig_clear_hooks(); }
};

// ---- the four pictures ----------------------------------------------------------------------

TEST_F(PaletteHooks, FourPicturesBySpriteX)
{
    rig_intercept(0x731B, note_arrival_with_words);
    RigCart cart = palette_cart();
    const struct {
        u8 x;
        u16 bg_set, map;
    } cases[] = {{0x28, 0x751A, 0x6C80}, {0x00, 0x751A, 0x6C80}, {0x29, 0x751A, 0x6C80}, {0xFF, 0x751A, 0x6C80},
                 {0x40, 0x755A, 0x6EC0}, {0x58, 0x759A, 0x7100}, {0x70, 0x75DA, 0x7340}};
    for (const auto& c : cases) {
        for (u8 set_selector : {0x13, 0x10}) {
            SCOPED_TRACE(testing::Message() << "x " << std::hex << (int)c.x << " sA21A " << (int)set_selector);
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                screen_off(m);
                rig_poke(m, sA101, c.x);
                rig_poke(m, sA21A, set_selector);
                rig_poke(m, sA1DC, 0x12), rig_poke(m, sA1DD, 0x34);
                rig_poke(m, hFFF7, 0);
            }, 0x765A);
            for (u16 i = 0; i < 64; i++) {
                ASSERT_EQ(ctx->ppu->bg_palette_ram[i], white(i)) << i;
                ASSERT_EQ(ctx->ppu->obj_palette_ram[i], white(i)) << i;
                ASSERT_EQ(wram2(ctx, (u16)(wD200 + i)), rom(0x26, (u16)(c.bg_set + i))) << i;
            }
            expect_map(ctx, c.map);
            EXPECT_EQ(rig_peek(ctx, sA21A), set_selector & 0x0F);
            EXPECT_EQ(rig_peek(ctx, sA1DE), 0x76);
            EXPECT_EQ(rig_peek(ctx, sA1DF), 0x1A);
            EXPECT_EQ(rig_peek(ctx, sA1DC), 0x12);
            EXPECT_EQ(rig_peek(ctx, sA1DD), 0x34);
            EXPECT_EQ(rig_peek(ctx, hFFF8), 7);
            EXPECT_EQ(rig_peek(ctx, hFFF7), 4);
            EXPECT_EQ(ctx->wram_bank, 1);
            EXPECT_EQ(arrived_at(ctx), 0x731B);
            EXPECT_EQ(arrived_bank(ctx), 0x0F);
            EXPECT_EQ(rig_peek(ctx, sA24E), 0x0F);
            EXPECT_EQ(arrived_reg(ctx, 1), 0x10); // BC = 0x1000, DE = 0x8800
            EXPECT_EQ(arrived_reg(ctx, 2), 0x00);
            EXPECT_EQ(arrived_reg(ctx, 3), 0x88);
            EXPECT_EQ(arrived_reg(ctx, 4), 0x00);
            EXPECT_EQ(arrived_sp(ctx), sA8FF - 2 - 4); // the sentinel, then the two words
            EXPECT_EQ(arrived_word(ctx, 0), 0x4000);
            EXPECT_EQ(arrived_word(ctx, 1) >> 8, 0x19);
            gb_context_destroy(ctx);
        }
    }
}

// ---- the screens' palette hooks -------------------------------------------------------------

TEST_F(PaletteHooks, ScreenHooksPointTheSetsAndHandOverTheScreenNumber)
{
    rig_intercept(0x6642, note_arrival);
    RigCart cart = palette_cart();
    const struct {
        u16 hook, bg, obj0, obj1;
        u8 screen;
    } members[] = {{0x7BDF, 0x6480, 0x64C0, 0x6500, 1}, {0x7B2B, 0x6540, 0x6580, 0x65C0, 2},
                   {0x7969, 0x6600, 0x6640, 0x6680, 3}, {0x79C3, 0x66C0, 0x6700, 0x6740, 4},
                   {0x7A1D, 0x6840, 0x6880, 0x68C0, 5}, {0x7A77, 0x6780, 0x67C0, 0x6800, 6},
                   {0x7AD1, 0x6900, 0x6940, 0x6980, 7}, {0x7B85, 0x69C0, 0x6A40, 0x6A80, 8}};
    for (const auto& h : members) {
        for (u8 variant : {0, 1, 2, 0xFF}) {
            SCOPED_TRACE(testing::Message() << std::hex << h.hook << " variant " << (int)variant);
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                screen_off(m);
                rig_poke(m, hFFF6, variant);
                rig_poke(m, hFFF7, 0x5A);
            }, h.hook);
            u16 obj = variant == 1 ? h.obj1 : h.obj0;
            expect_set(ctx->wram + 0x2200, h.bg, "wD200");
            EXPECT_EQ(wram2(ctx, wD240), 0xEE);
            EXPECT_EQ(rig_peek(ctx, sA1DC) << 8 | rig_peek(ctx, sA1DD), h.bg);
            EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), obj);
            EXPECT_EQ(rig_peek(ctx, hFFF8), 3);
            EXPECT_EQ(rig_peek(ctx, hFFF7), 0x5A);
            EXPECT_EQ(ctx->wram_bank, 1);
            EXPECT_EQ(arrived_at(ctx), 0x6642);
            EXPECT_EQ(arrived_bank(ctx), 0x29);
            EXPECT_EQ(arrived_reg(ctx, 1), h.screen);
            EXPECT_EQ(arrived_sp(ctx), sA8FF - 2);
            gb_context_destroy(ctx);
        }
    }
}

TEST_F(PaletteHooks, MapScreenHookChoosesItsSetByTheViewAndCopiesBoth)
{
    rig_intercept(0x67E9, note_arrival);
    RigCart cart = palette_cart();
    const struct {
        u8 high, low, variant;
        u16 bg, obj;
    } cases[] = {{1, 0x00, 0, 0x63C0, 0x6400}, {0, 0xE6, 1, 0x6380, 0x6440}, {0, 0xE7, 2, 0x63C0, 0x6400},
                 {2, 0x10, 0xFF, 0x6380, 0x6400}, {0, 0xFF, 1, 0x63C0, 0x6440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << (int)c.high << ":" << (int)c.low << " " << (int)c.variant);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            screen_off(m);
            rig_poke(m, hFFB9, c.low);
            rig_poke(m, hFFBA, c.high);
            rig_poke(m, hFFF6, c.variant);
        }, 0x77EC);
        expect_set(ctx->wram + 0x2200, c.bg, "wD200");
        expect_set(ctx->wram + 0x2240, c.obj, "wD240");
        EXPECT_EQ(rig_peek(ctx, sA1DC) << 8 | rig_peek(ctx, sA1DD), c.bg);
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), c.obj);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 2);
        EXPECT_EQ(ctx->wram_bank, 1);
        EXPECT_EQ(arrived_at(ctx), 0x67E9);
        EXPECT_EQ(arrived_bank(ctx), 0x29);
        gb_context_destroy(ctx);
    }
}

// ---- the direct palettes --------------------------------------------------------------------

// Both palette memories as the attribute map's copy finds them, one entry per run.
std::vector<std::vector<u8>> g_at_map_copy;
void note_palettes(GBContext* m)
{
    std::vector<u8> both(m->ppu->bg_palette_ram, m->ppu->bg_palette_ram + 64);
    both.insert(both.end(), m->ppu->obj_palette_ram, m->ppu->obj_palette_ram + 64);
    g_at_map_copy.push_back(both);
}

// The ladder screen's hook (the crane screen's has no white set) with the LCD off, and called
// while it draws a line: palette memory refuses writes until the line's pixels are out, so each
// byte waits for that.
TEST_F(PaletteHooks, LadderHookShowsTheWhiteSetWhileTheMapIsCopied)
{
    RigCart cart = palette_cart();
    std::vector<u8> white_set;
    for (int k = 0; k < 2; k++)
        for (u16 i = 0; i < 64; i++)
            white_set.push_back(white(i));
    for (bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "while the LCD draws" : "LCD off");
        g_at_map_copy.clear();
        rig_observe(0x7D57, note_palettes);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            screen_off(m);
            if (drawing) {
                rig_set(m, {rLCDC, 0x91});
                while (m->ppu->mode != 3)
                    gb_tick(m, 4);
            }
        }, 0x78F0);
        ASSERT_FALSE(g_at_map_copy.empty());
        for (const std::vector<u8>& seen : g_at_map_copy)
            EXPECT_EQ(seen, white_set);
        gb_context_destroy(ctx);
        rig_clear_hooks();
    }
}

TEST_F(PaletteHooks, DirectHooksWriteThePaletteMemory)
{
    rig_intercept(0x75B8, note_arrival_with_words);
    rig_intercept(0x74C5, note_arrival_with_words);
    RigCart cart = palette_cart();
    const struct {
        u16 hook, bg, map, back;
    } hooks[] = {{0x78F0, 0x749A, 0x6A40, 0x75B8}, {0x7C91, 0x745A, 0x6800, 0x74C5}};
    // With the LCD off, and called while it draws a line: palette memory refuses writes until
    // the line's pixels are out, so each byte waits for that (the map is the LCD-off case's).
    for (const auto& h : hooks) {
        for (bool drawing : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << h.hook << (drawing ? " while the LCD draws" : ""));
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                screen_off(m);
                for (u16 v : {sA1DC, sA1DD, sA1DE, sA1DF})
                    rig_poke(m, v, 0x77);
                rig_poke(m, hFFF8, 0x55);
                rig_poke(m, hFFF7, 0x66);
                if (drawing) {
                    rig_set(m, {rLCDC, 0x91});
                    while (m->ppu->mode != 3)
                        gb_tick(m, 4);
                }
            }, h.hook);
            expect_set(ctx->ppu->bg_palette_ram, h.bg, "BG palettes");
            expect_set(ctx->ppu->obj_palette_ram, 0x74DA, "OBJ palettes");
            if (!drawing)
                expect_map(ctx, h.map);
            for (u16 v : {sA1DC, sA1DD, sA1DE, sA1DF})
                EXPECT_EQ(rig_peek(ctx, v), 0x77);
            EXPECT_EQ(rig_peek(ctx, hFFF8), 0x55);
            EXPECT_EQ(rig_peek(ctx, hFFF7), 0x66);
            EXPECT_EQ(ctx->wram_bank, 1);
            EXPECT_EQ(arrived_at(ctx), h.back);
            EXPECT_EQ(arrived_bank(ctx), 0x0F);
            EXPECT_EQ(arrived_sp(ctx), sA8FF - 2 - 4);
            EXPECT_EQ(arrived_word(ctx, 0), 0x5000);
            EXPECT_EQ(arrived_word(ctx, 1) >> 8, 0x19);
            EXPECT_EQ(arrived_reg(ctx, 1), 0x10);
            EXPECT_EQ(arrived_reg(ctx, 3), 0x88);
            gb_context_destroy(ctx);
        }
    }
}

// The trip through bank 0x37: the map at HL into VRAM bank 1, back in bank 0x26 by its RET.
TEST_F(PaletteHooks, AttributeMapCopyThroughBank37)
{
    RigCart cart = palette_cart();
    for (u16 map : {0x6800, 0x6A40, 0x6C80, 0x6EC0, 0x7100, 0x7340}) {
        SCOPED_TRACE(map);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            screen_off(m);
            gb_set_hl(m, map);
            rig_set(m, {rVBK, 0});
        }, 0x7D57);
        expect_map(ctx, map);
        EXPECT_EQ(ctx->rom_bank, 0x26u);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x26);
        EXPECT_EQ(gb_hl(ctx), 0x7D60);
        EXPECT_EQ(ctx->b << 8 | ctx->c, 0x0000);
        EXPECT_EQ(ctx->d << 8 | ctx->e, 0x9A40);
        gb_context_destroy(ctx);
    }
}

// ---- the level's palettes -------------------------------------------------------------------

TEST_F(PaletteHooks, LevelPalettesByIndex)
{
    RigCart cart = palette_cart();
    const struct {
        u8 level;
        u16 bg;
    } cases[] = {{0x00, 0x4000}, {0x19, 0x4640}, {0x3F, 0x4FC0}, {0x40, 0x4000}, {0x59, 0x4640}};
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.level);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            screen_off(m);
            rig_poke(m, sA24E, 0x03); // the caller's bank stays in the shadow
            rig_poke(m, sA269, c.level);
            rig_poke(m, hFFF8, 1);
            rig_poke(m, hFFF7, 3);
            rig_poke(m, sA1DC, 0x44), rig_poke(m, sA1DD, 0x55);
        }, 0x7CD6);
        expect_set(ctx->wram + 0x2200, c.bg, "wD200");
        u16 obj = (u16)(c.bg + 0x1000);
        EXPECT_EQ(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF), obj);
        EXPECT_EQ(rig_peek(ctx, sA1DC), 0x44);
        EXPECT_EQ(rig_peek(ctx, sA1DD), 0x55);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 4);
        EXPECT_EQ(rig_peek(ctx, hFFF7), 7);
        EXPECT_EQ(ctx->wram_bank, 1);
        EXPECT_EQ(gb_hl(ctx), obj);
        EXPECT_EQ(ctx->b << 8 | ctx->c, 0x1000);
        EXPECT_EQ(ctx->d << 8 | ctx->e, wD240);
        EXPECT_EQ(ctx->a, 7);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x03);
        gb_context_destroy(ctx);
    }
}

// ---- layout ---------------------------------------------------------------------------------

// ---- the player-sprite position hook ---------------------------------------------------------

// One zone of the position hook: where the player stands, the code stored before, and what the
// frame must leave.
struct Zone {
    const char* name;
    u8 level, af31, af33 = 0, af32 = 0, af30 = 0, stored = 0;
    u8 code;              // hFFAD after
    u8 request = 0x33;    // hFFF8 after (0x33: the pending request left alone)
    u16 bg = 0;           // the set in wD200 (0: untouched)
    u16 bg_pointer = 0;   // sA1DC/sA1DD (0: untouched)
    u16 obj_pointer = 0;  // sA1DE/sA1DF (0: untouched)
    u8 colours_at = 0;    // the first byte of OBJ palette memory written (0: none)
    std::vector<u8> colours = {};
    u8 delay = 1;         // passes of the caller's 16-cycle loop before it jumps: the LCD's phase
    u8 sure = 0xFF;       // the colour bytes that must land (the others land or are lost)
};

constexpr u8 kPushedA = 0xA0; // the player's Y less the camera's: the sprite's Y is 0x02 (wrapped)
constexpr u8 kPal5Colour1 = 0x2A, kPal5Colour2 = 0x2C; // OBJ palette 5's colours 1 and 2
constexpr u8 kB = 0x5B, kC = 0x5C, kD = 0x5D, kE = 0x5E; // the registers the caller leaves

// Where the test enters: the player-sprite routine's last steps, PUSH AF and the far jump (here
// a plain jump, with the bank already mapped), after a loop that sets how far into its line the
// LCD is when the hook starts.
constexpr u16 kCaller = 0x7FF0;
constexpr u16 kDelay = 0xCF20; // the loop's passes

void run_zones(const std::vector<Zone>& zones)
{
    rig_intercept(0x54D8, note_arrival);
    RigCart cart = palette_cart();
    // LD A,[kDelay]; DEC A; JR NZ,-3; LD A,kPushedA; PUSH AF; JP 0x6B00
    rig_stub(&cart, 0x26, kCaller,
             {0xFA, kDelay & 0xFF, kDelay >> 8, 0x3D, 0x20, 0xFD, 0x3E, kPushedA, 0xF5, 0xC3, 0x00, 0x6B});
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x26);
            rig_set(m, {rLCDC, 0x00}); // the LCD restarted: line 0 begins as the caller starts
            rig_set(m, {rLCDC, 0xC3});
            memset(m->ppu->obj_palette_ram, 0x22, 64);
            memset(m->wram + 0x2200, 0xEE, 0x80);
            rig_poke(m, sA269, z.level);
            rig_poke(m, sAF30, z.af30);
            rig_poke(m, sAF31, z.af31);
            rig_poke(m, sAF32, z.af32);
            rig_poke(m, sAF33, z.af33);
            rig_poke(m, hFFAD, z.stored);
            rig_poke(m, hFFF8, 0x33);
            rig_poke(m, hFFC7, 0x20);
            for (u16 a = sA1DC; a <= sA1DF; a++)
                rig_poke(m, a, 0x12);
            memset(m->wram + 0x1200, 0xDD, 0x80); // bank 1's bytes at wD200
            rig_poke(m, kDelay, z.delay);
            m->b = kB, m->c = kC, m->d = kD, m->e = kE;
            m->ime = 0;
        }, kCaller);
        EXPECT_EQ(rig_peek(ctx, hFFC4), 0x02);
        EXPECT_EQ(rig_peek(ctx, sA23B), 0x02);
        EXPECT_EQ(rig_peek(ctx, hFFC7), 0x00);
        EXPECT_EQ(arrived_at(ctx), 0x54D8);
        EXPECT_EQ(arrived_bank(ctx), 0x01);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x01);
        EXPECT_EQ(arrived_sp(ctx), sA8FF - 2); // the pushed AF taken, nothing else left
        EXPECT_EQ(ctx->ime, 0) << "interrupts enabled";
        EXPECT_EQ(rig_peek(ctx, hFFAD), z.code);
        EXPECT_EQ(rig_peek(ctx, hFFF8), z.request);
        EXPECT_EQ(ctx->wram_bank, 1);
        if (z.bg)
            expect_set(&ctx->wram[0x2200], z.bg, "wD200");
        else
            for (u16 i = 0; i < 64; i++)
                ASSERT_EQ(wram2(ctx, (u16)(wD200 + i)), 0xEE) << i;
        for (u16 a = wD240; a < 0xD280; a++) // a set is 64 bytes, in bank 2 only
            ASSERT_EQ(wram2(ctx, a), 0xEE) << std::hex << a;
        for (u16 i = 0; i < 0x80; i++)
            ASSERT_EQ(ctx->wram[0x1200 + i], 0xDD) << "bank 1 " << i;
        // The four-byte form of the object colours leaves B = 0x40; the two-byte form keeps the
        // caller's B.
        if (z.colours_at == kPal5Colour1) {
            EXPECT_EQ(arrived_reg(ctx, 1), 0x40);
        } else if (z.colours_at == kPal5Colour2) {
            EXPECT_EQ(arrived_reg(ctx, 1), kB);
        }
        const u16 bg_pointer = (u16)(rig_peek(ctx, sA1DC) << 8 | rig_peek(ctx, sA1DD));
        const u16 obj_pointer = (u16)(rig_peek(ctx, sA1DE) << 8 | rig_peek(ctx, sA1DF));
        EXPECT_EQ(bg_pointer, z.bg_pointer ? z.bg_pointer : 0x1212);
        EXPECT_EQ(obj_pointer, z.obj_pointer ? z.obj_pointer : 0x1212);
        for (u16 i = 0; i < 64; i++) {
            u8 want = 0x22;
            if (z.colours_at && i >= z.colours_at && i < z.colours_at + z.colours.size()) {
                want = z.colours[i - z.colours_at];
                if (i - z.colours_at >= z.sure && ctx->ppu->obj_palette_ram[i] == 0x22)
                    continue;
            }
            ASSERT_EQ(ctx->ppu->obj_palette_ram[i], want) << i;
        }
        gb_context_destroy(ctx);
    }
}

TEST_F(PaletteHooks, PositionHookLevels03And07)
{
    run_zones({
        {"a level without zones", 0x00, 0x00, 0, 0, 0, 0x01, 0x01},
        {"column 0x00: BG set 26:5A00", 0x03, 0x00, 0, 0, 0, 0x01, 0x00, 5, 0x5A00},
        {"column 0x00 again: nothing", 0x03, 0x00, 0, 0, 0, 0x00, 0x00},
        {"column 0x01: BG set 26:5A40", 0x03, 0x01, 0, 0, 0, 0x00, 0x01, 5, 0x5A40},
        {"column 0x01 again: nothing", 0x03, 0x01, 0, 0, 0, 0x01, 0x01},
        {"column 0x05 after column 0x00: nothing", 0x03, 0x05, 0, 0, 0, 0x00, 0x00},
        {"column 0x05 after code 1: OBJ palette 5", 0x03, 0x05, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour1,
         {0x95, 0x09, 0x9C, 0x2E}},
        {"column 0x06", 0x03, 0x06, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour1, {0xFF, 0x7F, 0xC8, 0x11}},
        {"column 0x06 again: nothing", 0x03, 0x06, 0, 0, 0, 0x01, 0x01},
        {"column 0x0A: BG set pointed to and the colours of column 0x06", 0x03, 0x0A, 0, 0, 0, 0x00, 0x01, 1,
         0x5A40, 0x5A40, 0, kPal5Colour1, {0xFF, 0x7F, 0xC8, 0x11}},
        {"column 0x0A with code 1: nothing", 0x03, 0x0A, 0, 0, 0, 0x01, 0x01},
        {"column 0x02: no zone", 0x03, 0x02, 0, 0, 0, 0x00, 0x00},
        {"level 0x07, column 0x07", 0x07, 0x07, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour1,
         {0xD9, 0x7B, 0x45, 0x6B}},
        {"level 0x07, column 0x07 again", 0x07, 0x07, 0, 0, 0, 0x00, 0x00},
        {"level 0x07, column 0x08", 0x07, 0x08, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour1,
         {0xB5, 0x56, 0x4A, 0x29}},
        {"level 0x07, column 0x08 again", 0x07, 0x08, 0, 0, 0, 0x01, 0x01},
    });
}

TEST_F(PaletteHooks, PositionHookLevels0C0D15)
{
    run_zones({
        {"0x0C column 0x0E: set 0 through the subroutine", 0x0C, 0x0E, 0, 0, 0, 0x01, 0x00, 5, 0x6100},
        {"0x0C column 0x0D: set 1", 0x0C, 0x0D, 0, 0, 0, 0x00, 0x01, 5, 0x6140},
        {"0x0C column 0x09: set 2", 0x0C, 0x09, 0, 0, 0, 0x00, 0x02, 5, 0x6180},
        {"0x0C column 0x09 again", 0x0C, 0x09, 0, 0, 0, 0x02, 0x02},
        {"0x0C column 0x03: no zone", 0x0C, 0x03, 0, 0, 0, 0x01, 0x01},
        {"0x0C column 0x0E again", 0x0C, 0x0E, 0, 0, 0, 0x00, 0x00},
        {"0x0C column 0x0D again", 0x0C, 0x0D, 0, 0, 0, 0x01, 0x01},
        // Every other column of the three sets, so that no compare of the list is left out.
        {"0x0C column 0x01: set 0", 0x0C, 0x01, 0, 0, 0, 0x02, 0x00, 5, 0x6100},
        {"0x0C column 0x02: set 1", 0x0C, 0x02, 0, 0, 0, 0x00, 0x01, 5, 0x6140},
        {"0x0C column 0x04: set 1", 0x0C, 0x04, 0, 0, 0, 0x02, 0x01, 5, 0x6140},
        {"0x0C column 0x0A: set 1", 0x0C, 0x0A, 0, 0, 0, 0x00, 0x01, 5, 0x6140},
        {"0x0C column 0x05: set 2", 0x0C, 0x05, 0, 0, 0, 0x01, 0x02, 5, 0x6180},
        {"0x0C column 0x07: set 2", 0x0C, 0x07, 0, 0, 0, 0x00, 0x02, 5, 0x6180},
        {"0x0C column 0x0B: no zone", 0x0C, 0x0B, 0, 0, 0, 0x01, 0x01},
        {"0x0D column 0x01: code 0x10", 0x0D, 0x01, 1, 0, 0, 0x02, 0x10, 1, 0x6200, 0x6200},
        {"0x0D column 0x01 at height 0: nothing", 0x0D, 0x01, 0, 0, 0, 0x02, 0x02},
        {"0x0D column 0x07: no zone", 0x0D, 0x07, 1, 0, 0, 0x02, 0x02},
        {"0x0D column 0x00 off the ground row", 0x0D, 0x00, 1, 0, 0, 0x01, 0x00, 1, 0x61C0, 0x61C0},
        {"0x0D column 0x00 at height 0: nothing", 0x0D, 0x00, 0, 0, 0, 0x01, 0x01},
        {"0x0D column 0x05: code 0x10", 0x0D, 0x05, 2, 0, 0, 0x00, 0x10, 1, 0x6200, 0x6200},
        {"0x0D column 0x06", 0x0D, 0x06, 1, 0, 0, 0x10, 0x01, 1, 0x6240, 0x6240},
        {"0x0D column 0x0B at any height", 0x0D, 0x0B, 0, 0, 0, 0x10, 0x02, 1, 0x6280, 0x6280},
        {"0x0D column 0x08 at any height", 0x0D, 0x08, 3, 0, 0, 0x00, 0x02, 1, 0x6280, 0x6280},
        // Each set once only: the stored code already the row's.
        {"0x0D column 0x00 again", 0x0D, 0x00, 1, 0, 0, 0x00, 0x00},
        {"0x0D column 0x05 again", 0x0D, 0x05, 1, 0, 0, 0x10, 0x10},
        {"0x0D column 0x06 again", 0x0D, 0x06, 1, 0, 0, 0x01, 0x01},
        {"0x0D column 0x0B again", 0x0D, 0x0B, 1, 0, 0, 0x02, 0x02},
        {"0x15 column 0x05, sAF32 0x5D", 0x15, 0x05, 2, 0x5D, 0, 0x00, 0x01, 1, 0x60C0, 0x60C0},
        {"0x15 column 0x05, sAF32 0x5C: nothing", 0x15, 0x05, 2, 0x5C, 0, 0x00, 0x00},
        {"0x15 column 0x05, sAF32 0x09", 0x15, 0x05, 2, 0x09, 0, 0x00, 0x01, 1, 0x60C0, 0x60C0},
        {"0x15 column 0x05, sAF32 0x0B", 0x15, 0x05, 2, 0x0B, 0, 0x01, 0x00, 1, 0x6080, 0x6080},
        {"0x15 column 0x05 at height 1: nothing", 0x15, 0x05, 1, 0x60, 0, 0x00, 0x00},
        {"0x15 column 0x09 at any height", 0x15, 0x09, 7, 0x00, 0, 0x00, 0x01, 1, 0x60C0, 0x60C0},
        {"0x15 column 0x0B, sAF32 0x14", 0x15, 0x0B, 2, 0x14, 0, 0x01, 0x00, 1, 0x6080, 0x6080},
        {"0x15 column 0x0B, sAF32 0x15: nothing", 0x15, 0x0B, 2, 0x15, 0, 0x01, 0x01},
        {"0x15 column 0x0B at height 3: nothing", 0x15, 0x0B, 3, 0x00, 0, 0x01, 0x01},
        {"0x15 column 0x0B again", 0x15, 0x0B, 2, 0x14, 0, 0x00, 0x00},
        {"0x15 column 0x09 again", 0x15, 0x09, 2, 0x00, 0, 0x01, 0x01},
    });
}

TEST_F(PaletteHooks, PositionHookLevels16And18)
{
    run_zones({
        {"0x16 column 0x0C", 0x16, 0x0C, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour2, {0x7D, 0x26}},
        {"0x16 column 0x0C again: nothing", 0x16, 0x0C, 0, 0, 0, 0x00, 0x00},
        {"0x16 column 0x0B", 0x16, 0x0B, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour2, {0x94, 0x52}},
        {"0x16 column 0x0A: no zone", 0x16, 0x0A, 0, 0, 0, 0x00, 0x00},
        {"0x16 column 0x08", 0x16, 0x08, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour2, {0x7D, 0x26}},
        {"0x16 column 0x09", 0x16, 0x09, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour2, {0x94, 0x52}},
        {"0x16 column 0x09 again: nothing", 0x16, 0x09, 0, 0, 0, 0x01, 0x01},
        {"0x18 column 0x08 at height 2", 0x18, 0x08, 2, 0, 0, 0x00, 0x01, 2, 0, 0, 0x62C0},
        {"0x18 column 0x08 at height 1: nothing", 0x18, 0x08, 1, 0, 0, 0x00, 0x00},
        {"0x18 column 0x08 again", 0x18, 0x08, 2, 0, 0, 0x01, 0x01},
        {"0x18 column 0x00 at height 2", 0x18, 0x00, 2, 0, 0, 0x01, 0x02, 2, 0, 0, 0x6300},
        {"0x18 column 0x00 at height 1: nothing", 0x18, 0x00, 1, 0, 0, 0x01, 0x01},
        {"0x18 column 0x00 again", 0x18, 0x00, 2, 0, 0, 0x02, 0x02},
        {"0x18 column 0x05 at height 1", 0x18, 0x05, 1, 0, 0, 0x02, 0x03, 2, 0, 0, 0x6340},
        {"0x18 column 0x05 at height 2: nothing", 0x18, 0x05, 2, 0, 0, 0x02, 0x02},
        {"0x18 column 0x05 again", 0x18, 0x05, 1, 0, 0, 0x03, 0x03},
    });
}

// The object colours are written only once rSTAT shows the LCD out of modes 2 and 3 (a write
// while it draws is lost), with no second wait: each wait entered at points 48 cycles apart
// over a whole line, a few lines into the frame (column 0x0A's writes are column 0x06's). The
// first two bytes always land; a later byte can meet the next line's drawing when the wait
// ended on the last cycles of HBlank, and is then lost, as on the console.
TEST_F(PaletteHooks, PositionHookColoursAtEveryPointOfTheLine)
{
    const Zone writers[] = {
        {"0x03 column 0x05", 0x03, 0x05, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour1, {0x95, 0x09, 0x9C, 0x2E}},
        {"0x03 column 0x06", 0x03, 0x06, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour1, {0xFF, 0x7F, 0xC8, 0x11}},
        {"0x07 column 0x07", 0x07, 0x07, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour1, {0xD9, 0x7B, 0x45, 0x6B}},
        {"0x07 column 0x08", 0x07, 0x08, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour1, {0xB5, 0x56, 0x4A, 0x29}},
        {"0x16 column 0x08", 0x16, 0x08, 0, 0, 0, 0x01, 0x00, 0x33, 0, 0, 0, kPal5Colour2, {0x7D, 0x26}},
        {"0x16 column 0x09", 0x16, 0x09, 0, 0, 0, 0x00, 0x01, 0x33, 0, 0, 0, kPal5Colour2, {0x94, 0x52}},
    };
    std::vector<Zone> zones;
    for (const Zone& w : writers)
        for (u8 delay = 30; delay < 60; delay += 3) {
            Zone z = w;
            z.delay = delay;
            z.sure = 2;
            zones.push_back(z);
        }
    run_zones(zones);
}

TEST_F(PaletteHooks, PositionHookLevel19OnlyMovesRight)
{
    run_zones({
        {"code 0x18: the first pair of sets", 0x19, 0x01, 0, 0, 0x80, 0x00, 0x18, 4, 0x5A80, 0, 0x5D80},
        {"code 0x70: the last pair", 0x19, 0x07, 0, 0, 0x00, 0x18, 0x70, 4, 0x5A80 + 0x2C0, 0, 0x5D80 + 0x2C0},
        {"code 0x30: bit 7 of sAF30 only", 0x19, 0x03, 0, 0, 0x7F, 0x28, 0x30, 4, 0x5A80 + 0xC0, 0, 0x5D80 + 0xC0},
        {"moving left: nothing", 0x19, 0x01, 0, 0, 0x80, 0x20, 0x20},
        {"the same code: nothing", 0x19, 0x02, 0, 0, 0x00, 0x20, 0x20},
        {"a code off the list is stored", 0x19, 0x08, 0, 0, 0x00, 0x18, 0x80},
        {"and a listed code below it is then ignored", 0x19, 0x07, 0, 0, 0x00, 0x80, 0x80},
        {"the nibbles swapped, 8 bits", 0x19, 0xF1, 0, 0, 0x80, 0x00, 0x27},
    });
}

// Each of the twelve codes that change the sets, reached from the code just below it, and the
// codes between them, which are only stored.
TEST_F(PaletteHooks, PositionHookLevel19EveryListedCode)
{
    std::vector<std::string> names;
    std::vector<Zone> zones;
    for (u16 code = 0x18; code <= 0x70; code += 8) {
        const u16 offset = (u16)((code - 0x18) * 8);
        // The code is the column's nibbles swapped, plus 8 for the right half of a column.
        const u8 af31 = (u8)(code >> 4), af30 = (code & 8) ? 0x80 : 0x00;
        names.push_back("code " + std::to_string(code));
        zones.push_back({nullptr, 0x19, af31, 0, 0, af30, (u8)(code - 8), (u8)code, 4, (u16)(0x5A80 + offset), 0,
                         (u16)(0x5D80 + offset)});
        names.push_back("code " + std::to_string(code + 4) + ", off the list");
        zones.push_back({nullptr, 0x19, (u8)(af31 | 0x40), 0, 0, af30, (u8)code, (u8)(code + 4)});
    }
    for (size_t i = 0; i < zones.size(); i++)
        zones[i].name = names[i].c_str();
    run_zones(zones);
}

// Where the dispatcher resumes the screen, direct, level and picture hooks: the instruction starts
// it is handed, the operand bytes it never is, and how many instructions each hook holds (the
// eight screen hooks share one layout, 0x5A bytes apart).
TEST(PaletteHooksLayout, HooksResumeAtTheirInstructions)
{
    rig_expect_starts(0x26, {0x79CA, 0x79CD, 0x79EA, 0x79F3, 0x79FA, 0x7A13, 0x7A6A, 0x7AB3, 0x7AFA, 0x7B03, 0x7B0B,
                             0x7B19, 0x7B3A, 0x7B42, 0x7B5B, 0x7B67, 0x7B73, 0x7B7F, 0x7B99, 0x7BB2, 0x7BC3, 0x7BD9,
                             0x7BF9, 0x7C01, 0x7C04, 0x7C19, 0x7C22, // screen hooks
                             0x77FF, 0x780B, 0x7830, 0x783E, 0x784F, 0x7857, // map screen
                             0x78FE, 0x7904, 0x790F, 0x794F, 0x7CA2, 0x7CAA, 0x7CAF, 0x7CB1, 0x7CC3, 0x7CC9, 0x7CCD,
                             0x7D5A, 0x7D5D, // direct palettes
                             0x7CEA, 0x7D00, 0x7D09, // level palettes
                             0x7691, 0x76C3, 0x76DE, 0x76F3, 0x76F7, 0x7700, 0x7710, 0x7718, 0x771A, 0x7720, 0x7728,
                             0x773D, 0x7746, 0x7750, 0x7760, 0x7765, 0x7772, 0x77A2, 0x77BD}); // pictures
    rig_expect_operands(0x26, {0x7967, 0x796A, 0x796F, 0x797F, 0x7981, 0x79A6, 0x79B5, 0x79C4, 0x79F7, 0x7A00, 0x7A02,
                               0x7A07, 0x7A0F, 0x7A1E, 0x7A20, 0x7A21, 0x7A23, 0x7A4C, 0x7A5A, 0x7A6B, 0x7A6E, 0x7A7B,
                               0x7A89, 0x7A8A, 0x7AB4, 0x7AC3, 0x7AEA, 0x7B00, 0x7B07, 0x7B0E, 0x7B1A, 0x7B27, 0x7B2C,
                               0x7B3E, 0x7B53, 0x7B68, 0x7B77, 0x7B7A, 0x7B7C, 0x7B9D, 0x7B9E, 0x7BBE, 0x7BC2, 0x7BDE,
                               0x7BE0, 0x7BFA, 0x7C00, 0x7C02, 0x7C03, 0x7C09, 0x7C10, 0x7C13, 0x7C15, 0x7C1C, 0x7C21,
                               0x7C26, 0x7C28, // screen hooks
                               0x77EF, 0x77FA, 0x7800, 0x7805, 0x7810, 0x7814, 0x7820, 0x7847, 0x7849, 0x784E, 0x7867,
                               0x78F1, 0x7910, 0x7912, 0x792C, 0x7947, 0x7CCA, 0x7CD2, 0x7D5E, // direct palettes
                               0x7CD7, 0x7D01, 0x7D02, 0x7D06, 0x7D0B, // level palettes
                               0x7664, 0x7669, 0x76C9, 0x76CF, 0x76D2, 0x76D9, 0x76F2, 0x76F9, 0x7701, 0x7704, 0x7708,
                               0x770A, 0x770C, 0x7714, 0x7721, 0x7722, 0x772C, 0x7757, 0x7762, 0x7770, 0x7776, 0x7777,
                               0x777B, 0x7781, 0x7783, 0x77AF, 0x77BE, 0x77CB, 0x77E7}); // pictures
    const struct {
        u16 first, last;
        u32 starts;
    } hooks[] = {{0x7969, 0x79C2, 36}, {0x79C3, 0x7A1C, 36}, {0x7A1D, 0x7A76, 36}, {0x7A77, 0x7AD0, 36},
                 {0x7AD1, 0x7B2A, 36}, {0x7B2B, 0x7B84, 36}, {0x7B85, 0x7BDE, 36}, {0x7BDF, 0x7C38, 36},
                 {0x77EC, 0x786F, 52}, {0x78F0, 0x7968, 59}, {0x7C91, 0x7CD5, 33}, {0x7D57, 0x7D60, 5},
                 {0x7CD6, 0x7D16, 33}, {0x765A, 0x77EB, 177}};
    for (const auto& h : hooks)
        EXPECT_EQ(rig_count_starts(0x26, h.first, h.last), h.starts) << std::hex << h.first;
}

// Where the dispatcher resumes the position hook (its entry and the subroutine's aside), the
// last two instructions of the far jump back included.
const std::vector<u16> kPositionStarts = {
    0x6B15, 0x6B36, 0x6B39, 0x6B3E, 0x6B50, 0x6B5A, 0x6B6C, 0x6B7F, 0x6B93, 0x6BBB,
    0x6BC4, 0x6BDC, 0x6BFA, 0x6C28, 0x6C31, 0x6C40, 0x6C5B, 0x6CBB, 0x6CC0, 0x6CC5,
    0x6CCA, 0x6CCD, 0x6CCF, 0x6CD4, 0x6CD9, 0x6CDE, 0x6CE3, 0x6CE8, 0x6CFA, 0x6D1A,
    0x6D49, 0x6D7C, 0x6D80, 0x6DA5, 0x6DB0, 0x6DCF, 0x6DE9, 0x6DFD, 0x6E12, 0x6E47,
    0x6E5E, 0x6E6F, 0x6E76, 0x6EB3, 0x6EBE, 0x6EC0, 0x6EEA, 0x6F05, 0x6F0A, 0x6F0D,
    0x6F0E, 0x6F10, 0x6F17, 0x6F1A, 0x6F3A, 0x6F4E, 0x6F5F, 0x6F78, 0x6F89, 0x6FA1,
    0x6FA8, 0x6FB5, 0x6FBC, 0x6FCB, 0x6FDE, 0x7000, 0x7021, 0x7035, 0x703A, 0x6BAA,
    0x6BAB, 0x6BAD, 0x6BB0, 0x6BB3, 0x6BB6, 0x6BB9, 0x6BBE, 0x6BC0, 0x6BC3, 0x703C,
    0x703F};

TEST(PaletteHooksLayout, EntriesAndResumePoints)
{
    rig_expect_entries(0x26, {{"func_26_765a", 0x765A}, {"func_26_77ec", 0x77EC}, {"func_26_7969", 0x7969},
                              {"func_26_79c3", 0x79C3}, {"func_26_7a1d", 0x7A1D}, {"func_26_7a77", 0x7A77},
                              {"func_26_7ad1", 0x7AD1}, {"func_26_7b2b", 0x7B2B}, {"func_26_7b85", 0x7B85},
                              {"func_26_7bdf", 0x7BDF}, {"func_26_78f0", 0x78F0}, {"func_26_7c91", 0x7C91},
                              {"func_26_7d57", 0x7D57}, {"func_26_7d60", 0x7D60}, {"func_26_7cd6", 0x7CD6}});
    // The four-picture hook: its head, the first path, the tail; the other paths 0x55 apart.
    std::vector<u16> picture = {0x765A, 0x765D, 0x765F, 0x7662, 0x7665, 0x7667, 0x766A, 0x766C, 0x766F, 0x7671,
                                0x7674, 0x7676, 0x77CA, 0x77CD, 0x77CF, 0x77D2, 0x77D4, 0x77D7, 0x77D9, 0x77DC,
                                0x77DF, 0x77E2, 0x77E3, 0x77E4, 0x77E6, 0x77E9};
    const u16 path[] = {0x7679, 0x767B, 0x767E, 0x7681, 0x7683, 0x7685, 0x7687, 0x7689, 0x768B, 0x768D,
                        0x768E, 0x7690, 0x7691, 0x7693, 0x7696, 0x7698, 0x769A, 0x769C, 0x769E, 0x76A0,
                        0x76A2, 0x76A3, 0x76A5, 0x76A6, 0x76A8, 0x76AB, 0x76AE, 0x76B1, 0x76B4, 0x76B6,
                        0x76B9, 0x76BB, 0x76BE, 0x76C0, 0x76C3, 0x76C5, 0x76C8, 0x76CB};
    for (u16 n = 0; n < 4; n++)
        for (u16 a : path)
            if (n < 3 || a != 0x76CB)
                picture.push_back((u16)(a + 0x55 * n));
    rig_expect_starts(0x26, picture);
    // Return points of the copies and of the bank-37 trip.
    rig_expect_starts(0x26, {0x76B4, 0x7709, 0x775E, 0x77B3, 0x7989, 0x79E3, 0x7A3D, 0x7A97, 0x7AF1, 0x7B4B, 0x7BA5,
                             0x7BFF, 0x782E, 0x7863, 0x7927, 0x792A, 0x7C94, 0x7C97, 0x7D58, 0x7D5A, 0x7D5D, 0x7CFA,
                             0x7D16});
    // The position hook: every place the dispatcher resumes it, the subroutine between two paths,
    // the far jump back at the end of the stretch, and the operand bytes it is never handed.
    rig_expect_entries(0x26, {{"func_26_6b00", 0x6B00}, {"func_26_6ba7", 0x6BA7}});
    rig_expect_starts(0x26, kPositionStarts);
    rig_expect_operands(0x26, {0x6B3B, 0x6B45, 0x6B67, 0x6B6D, 0x6B6F, 0x6B7B, 0x6B80, 0x6B94, 0x6BA9, 0x6BBD,
                               0x6BBF, 0x6BC6, 0x6BCD, 0x6BE0, 0x6BEA, 0x6C00, 0x6C29, 0x6C39, 0x6C5F, 0x6C77,
                               0x6C7F, 0x6C80, 0x6CC4, 0x6CD0, 0x6CEA, 0x6CEE, 0x6D1C, 0x6D38, 0x6D3A, 0x6D5A,
                               0x6D7D, 0x6DA6, 0x6DCD, 0x6DD0, 0x6DEA, 0x6DFA, 0x6DFF, 0x6E01, 0x6E0C, 0x6E10,
                               0x6E35, 0x6E60, 0x6E75, 0x6E79, 0x6E94, 0x6E9D, 0x6EA3, 0x6EB2, 0x6EB5, 0x6EDA,
                               0x6F14, 0x6F18, 0x6F19, 0x6F20, 0x6F2B, 0x6F36, 0x6F37, 0x6F3C, 0x6F4F, 0x6F59,
                               0x6F60, 0x6F76, 0x6F7C, 0x6F80, 0x6F85, 0x6F8A, 0x6FA2, 0x6FAF, 0x6FB8, 0x6FBE,
                               0x6FC0, 0x6FCA, 0x6FCD, 0x6FCF, 0x6FD2, 0x6FDA, 0x6FDD, 0x6FF3, 0x6FFF, 0x7008,
                               0x7009, 0x7017, 0x7018, 0x7020, 0x702A});
    EXPECT_EQ(rig_count_starts(0x26, 0x6BA7, 0x6BC3), 12u);
    // 565 instructions in all, the subroutine's 12 among them.
    EXPECT_EQ(rig_count_starts(0x26, 0x6B00, 0x7041), 565u);
    EXPECT_GE(rig_code_at(0x26, 0x6BA6), 0x6B00); // the hook fills its stretch on both sides
    EXPECT_EQ(rig_code_at(0x26, 0x7041), 0x703F);
    rig_expect_no_code(0x26, {{0x4000, 0x6AFF}, {0x7042, 0x7659}, {0x7870, 0x78EF}, {0x7C39, 0x7C90},
                              {0x7D17, 0x7D56}});
    rig_expect_no_code(0x37, {{0x6800, 0x757F}});
    rig_expect_entries(0x37, {{"func_37_7580", 0x7580}});
    rig_expect_starts(0x37, {0x758A});
}

const u8* bank26()
{
    for (u32 i = 0; i < tambro_image_bank_count; i++)
        if (tambro_image_banks[i].bank == 0x26)
            return tambro_image_banks[i].bytes;
    return nullptr;
}

// The position hook's places run translated; its one unreached byte follows an unconditional
// jump and no jump of the hook leads to it (every jump and call of the hook lands on one of the
// hook's own instructions, or leaves the bank for the copies and the far jump of bank 0).
TEST(PaletteHooksLayout, PositionHookJumpsAndItsUnreachedByte)
{
    rig_expect_translated(0x26, {0x6B00, 0x6BA7});
    rig_expect_translated(0x26, kPositionStarts);
    const u8* rom = bank26();
    ASSERT_NE(rom, nullptr);
    auto at = [&](u32 addr) { return rom[addr - 0x4000]; };
    rig_expect_no_code(0x26, {{0x6E1F, 0x6E1F}});
    EXPECT_EQ(at(0x6E1F), 0xFF);
    EXPECT_EQ(rig_code_at(0x26, 0x6E1E), 0x6E1C);
    EXPECT_EQ(at(0x6E1C), 0xC3); // JP
    const std::set<u16> away = {0x0336, 0x1905, 0x191A};
    for (u32 a = 0x6B00; a <= 0x7041; a++) {
        if (rig_code_at(0x26, (u16)a) != (int)a)
            continue;
        const u8 op = at(a);
        int to = -1;
        if (op == 0xC3 || op == 0xCD || ((op & 0xE7) == 0xC2) || ((op & 0xE7) == 0xC4))
            to = at(a + 1) | at(a + 2) << 8;
        else if (op == 0x18 || (op & 0xE7) == 0x20)
            to = (int)(a + 2 + (i8)at(a + 1));
        if (to < 0)
            continue;
        if (to < 0x4000) {
            EXPECT_TRUE(away.count((u16)to)) << std::hex << a << " -> " << to;
        } else {
            EXPECT_TRUE(to >= 0x6B00 && to <= 0x7041) << std::hex << a << " -> " << to;
            EXPECT_EQ(rig_code_at(0x26, (u16)to), to) << std::hex << a << " -> " << to;
        }
    }
}

} // namespace
