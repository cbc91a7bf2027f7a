// The palette uploads (from the ROM pointer, from HL, from work RAM bank 2), the VBlank colour
// hook, the copies into video RAM in groups of four, the character-set load into both VRAM banks
// and the palette bank.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/bank00/player_rig.h"

namespace {

constexpr u16 kBgFromPointer = 0x18AF, kBgFromHl = 0x18B7, kObjFromPointer = 0x18DA, kBank24 = 0x18FF,
              kColourHook = 0x191E, kCopy = 0x1926, kByteCopy = 0x1941, kPaletteBank = 0x1948, kTileSet = 0x1952,
              kCopyBank1 = 0x1A76;

u8 pattern(u16 bank, u16 addr) { return (u8)(bank * 5 + (addr >> 8) * 3 + addr * 7); }

std::vector<u8> block(u16 bank, u16 first, u32 len)
{
    std::vector<u8> v(len);
    for (u32 i = 0; i < len; i++)
        v[i] = pattern(bank, (u16)(first + i));
    return v;
}

std::vector<u8> bg_palettes(const GBContext* c) { return {c->ppu->bg_palette_ram, c->ppu->bg_palette_ram + 64}; }
std::vector<u8> obj_palettes(const GBContext* c) { return {c->ppu->obj_palette_ram, c->ppu->obj_palette_ram + 64}; }

// Palette sets in bank 0x26 and work RAM bank 2; the LCD off (as in VBlank, every byte lands); the
// caller in bank 5, the palette indexes elsewhere.
RigCart palette_cartridge()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x26, 0x7870, block(0x26, 0x7870, 0x80));
    return cart;
}

void palette_setup(GBContext* m)
{
    rig_set(m, {rLCDC, 0x00});
    rig_select_bank(m, 0x05);
    for (u16 i = 0; i < 0x80; i++)
        m->wram[0x2000 + 0x200 + i] = (u8)(0x40 + i); // bank 2, 0xD200-0xD27F
    rig_poke(m, sA1DC, 0x78);
    rig_poke(m, sA1DD, 0x70);
    rig_poke(m, sA1DE, 0x78);
    rig_poke(m, sA1DF, 0xB0);
    // Both palette indexes where an earlier write left them, not at 0.
    gb_write8(m, rBCPS, 0x9A);
    gb_write8(m, rOCPS, 0xA5);
}

std::vector<u8> bank2(u16 from)
{
    std::vector<u8> v(64);
    for (u16 i = 0; i < 64; i++)
        v[i] = (u8)(0x40 + (from - 0xD200) + i);
    return v;
}

void expect_after_upload(GBContext* c, u16 hl)
{
    EXPECT_EQ(c->rom_bank, 0x24u) << "the colour handler's bank";
    EXPECT_EQ(rig_peek(c, sA24E), 0x05) << "the shadow untouched";
    EXPECT_EQ(c->a, 0x24);
    EXPECT_EQ(c->b, 0);
    EXPECT_EQ(gb_hl(c), hl);
}

// Runs the LCD until it has just entered `mode` (STAT's low bits).
void enter_lcd_mode(GBContext* m, int mode)
{
    for (int i = 0; i < 100000 && (gb_read8(m, rSTAT) & 3) == mode; i++)
        gb_tick(m, 4);
    for (int i = 0; i < 100000 && (gb_read8(m, rSTAT) & 3) != mode; i++)
        gb_tick(m, 4);
    m->stopped = 0;
    if (m->frame_done)
        gb_reset_frame(m);
}

TEST(PaletteUpload, BackgroundFromThePointer)
{
    RigCart cart = palette_cartridge();
    GBContext* ctx = rig_call_modes(cart, palette_setup, kBgFromPointer);
    EXPECT_EQ(bg_palettes(ctx), block(0x26, 0x7870, 64));
    EXPECT_EQ(rig_peek(ctx, rBCPS) & 0xBF, 0x80) << "index back at 0, auto-increment on";
    expect_after_upload(ctx, 0x78B0);
    gb_context_destroy(ctx);
}

TEST(PaletteUpload, ObjectsFromThePointer)
{
    RigCart cart = palette_cartridge();
    GBContext* fresh = rig_game_machine(cart, palette_setup);
    const std::vector<u8> bg_before = bg_palettes(fresh);
    gb_context_destroy(fresh);
    GBContext* ctx = rig_call_modes(cart, palette_setup, kObjFromPointer);
    EXPECT_EQ(obj_palettes(ctx), block(0x26, 0x78B0, 64));
    EXPECT_EQ(bg_palettes(ctx), bg_before) << "the other palettes untouched";
    expect_after_upload(ctx, 0x78F0);
    gb_context_destroy(ctx);
}

// Called in a line's free moment while the LCD runs, the upload reaches its wait (after the bank
// select) as the LCD reads the next line, and waits for that line's free moment before its first
// colours.
TEST(PaletteUpload, WaitsForAFreeMomentOfTheLcd)
{
    RigCart cart = palette_cartridge();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        palette_setup(m);
        rig_set(m, {rLCDC, 0x91});
        enter_lcd_mode(m, 0);
        gb_tick(m, 96);
    }, kBgFromPointer);
    const std::vector<u8> first = block(0x26, 0x7870, 4);
    EXPECT_EQ(std::vector<u8>(ctx->ppu->bg_palette_ram, ctx->ppu->bg_palette_ram + 4), first);
    gb_context_destroy(ctx);
}

// Work RAM bank 2 is read although bank 0x26 is mapped; from HL the pointer is not read.
TEST(PaletteUpload, FromWorkRamBank2)
{
    RigCart cart = palette_cartridge();
    GBContext* ctx = rig_call_modes(
        cart,
        [](GBContext* m) {
            palette_setup(m);
            rig_set(m, {rSVBK, 2});
            m->h = 0xD2, m->l = 0x40;
        },
        kBgFromHl);
    EXPECT_EQ(bg_palettes(ctx), bank2(0xD240));
    expect_after_upload(ctx, 0xD280);
    gb_context_destroy(ctx);
    ctx = rig_call_modes(
        cart,
        [](GBContext* m) {
            palette_setup(m);
            rig_set(m, {rSVBK, 2});
            rig_poke(m, sA1DE, 0xD2);
            rig_poke(m, sA1DF, 0x00);
        },
        kObjFromPointer);
    EXPECT_EQ(obj_palettes(ctx), bank2(0xD200));
    gb_context_destroy(ctx);
}

TEST(PaletteUpload, LastStepMapsBank24)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(cart, {{"bank 0x24, the shadow kept",
                          kBank24,
                          {{RIG_ROM_BANK, 0x07}},
                          {{RIG_ROM_BANK, 0x24}, {sA24E, 0x07}, {RIG_A, 0x24}}}});
}

// The hook maps bank 0x24 for the request handler, which returns to the hook's caller; the shadow
// keeps the interrupted code's bank.
TEST(ColourHook, ServesTheRequestInBank24)
{
    RigCart cart = palette_cartridge();
    rig_run_cases(cart, {
                            {"an unknown code: only the bookkeeping",
                             kColourHook,
                             {{RIG_ROM_BANK, 0x05}, {hFFF8, 0x0A}, {hFFF7, 0}},
                             {{hFFF9, 0x0A}, {hFFF8, 0}, {RIG_ROM_BANK, 0x24}, {sA24E, 0x05}}},
                        });
    GBContext* ctx = rig_call_modes(
        cart,
        [](GBContext* m) {
            palette_setup(m);
            rig_poke(m, hFFF8, 3);
            rig_poke(m, hFFF7, 7);
        },
        kColourHook);
    EXPECT_EQ(bg_palettes(ctx), block(0x26, 0x7870, 64));
    EXPECT_EQ(obj_palettes(ctx), block(0x26, 0x78B0, 64));
    EXPECT_EQ(rig_peek(ctx, hFFF8), 7) << "the follow-up moves up";
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x05);
    gb_context_destroy(ctx);
}

// ---- video-RAM copies -----------------------------------------------------------------------------------

struct CopyCase {
    const char* name;
    u16 count;
    int lcd_mode = -1; // the LCD runs and has just entered this mode; -1: off, as in VBlank
};

// A group called while the LCD reads the screen waits for the next free moment, and lands.
TEST(VramCopy, GroupsOfFour)
{
    RigCart cart = rig_game_cart();
    const CopyCase cases[] = {{"one group", 4},
                              {"sixteen groups", 0x40},
                              {"a page and more", 0x104},
                              {"one group from a line's start (mode 2)", 4, 2},
                              {"one group while the line is drawn (mode 3)", 4, 3}};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_set(m, {rLCDC, (u16)(c.lcd_mode < 0 ? 0x00 : 0x91)});
                for (u16 i = 0; i < 0x200; i++)
                    rig_poke(m, (u16)(0xC100 + i), (u8)(i * 3 + 1));
                if (c.lcd_mode >= 0)
                    enter_lcd_mode(m, c.lcd_mode);
                m->h = 0xC1, m->l = 0x00, m->d = 0x81, m->e = 0x00, m->b = (u8)(c.count >> 8), m->c = (u8)c.count;
            },
            kCopy);
        for (u16 i = 0; i < 0x200; i++)
            ASSERT_EQ(ctx->vram[0x100 + i], i < c.count ? (u8)(i * 3 + 1) : 0) << i;
        EXPECT_EQ(gb_hl(ctx), 0xC100 + c.count);
        EXPECT_EQ(ctx->d << 8 | ctx->e, 0x8100 + c.count);
        EXPECT_EQ(ctx->b << 8 | ctx->c, 0);
        EXPECT_EQ(ctx->a, 0);
        EXPECT_EQ(ctx->f_z, 1);
        gb_context_destroy(ctx);
    }
}

// Into VRAM bank 1, whichever bank was selected: bank 0 again afterwards, HL at the register.
TEST(VramCopy, IntoBank1)
{
    RigCart cart = rig_game_cart();
    for (u8 vbk : {0, 1}) {
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_set(m, {rLCDC, 0x00});
                rig_set(m, {rVBK, vbk});
                for (u16 i = 0; i < 8; i++)
                    rig_poke(m, (u16)(0xC200 + i), (u8)(0xA0 + i));
                m->h = 0xC2, m->l = 0x00, m->d = 0x98, m->e = 0x00, m->b = 0, m->c = 8;
            },
            kCopyBank1);
        for (u16 i = 0; i < 8; i++) {
            EXPECT_EQ(ctx->vram[0x2000 + 0x1800 + i], 0xA0 + i) << i;
            EXPECT_EQ(ctx->vram[0x1800 + i], 0) << "bank 0 untouched";
        }
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(gb_hl(ctx), 0xFF4F);
        EXPECT_EQ(ctx->d << 8 | ctx->e, 0x9808);
        EXPECT_EQ(ctx->b << 8 | ctx->c, 0);
        gb_context_destroy(ctx);
    }
}

// A character set: the caller's copy into VRAM bank 0, then 0x800 bytes from 0x4A00 of the same
// ROM bank into bank 1; bank 0x24 mapped at the end, the shadow kept.
TEST(VramCopy, CharacterSetIntoBothBanks)
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x2B, 0x5200, block(0x2B, 0x5200, 0x800));
    rig_table(&cart, 0x2B, 0x4A00, block(0x2B, 0x4A00, 0x800));
    GBContext* ctx = rig_call_modes(
        cart,
        [](GBContext* m) {
            rig_set(m, {rLCDC, 0x00});
            rig_select_bank(m, 0x05);
            m->a = 0x2B, m->h = 0x52, m->l = 0x00, m->b = 0x08, m->c = 0x00, m->d = 0x80, m->e = 0x00;
        },
        kTileSet);
    for (u16 i = 0; i < 0x800; i++) {
        ASSERT_EQ(ctx->vram[i], pattern(0x2B, (u16)(0x5200 + i))) << i;
        ASSERT_EQ(ctx->vram[0x2000 + i], pattern(0x2B, (u16)(0x4A00 + i))) << i;
    }
    EXPECT_EQ(ctx->vram[0x800], 0);
    EXPECT_EQ(ctx->rom_bank, 0x24u);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x05);
    EXPECT_EQ(ctx->vram_bank, 0);
    gb_context_destroy(ctx);
}

TEST(VramCopy, PaletteBankAndByteCopy)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(cart, {
                            {"the palette bank",
                             kPaletteBank,
                             {{RIG_ROM_BANK, 0x05}},
                             {{RIG_ROM_BANK, 0x26}, {sA24E, 0x05}, {RIG_A, 0x80}, {RIG_B, 0x40}}},
                            {"three bytes from DE to HL",
                             kByteCopy,
                             {{0xC300, 0x11},
                              {0xC301, 0x22},
                              {0xC302, 0x33},
                              {0xC303, 0x44},
                              {RIG_DE, 0xC300},
                              {RIG_HL, 0xC400},
                              {RIG_B, 3}},
                             {{0xC400, 0x11},
                              {0xC401, 0x22},
                              {0xC402, 0x33},
                              {0xC403, 0x00},
                              {RIG_DE, 0xC303},
                              {RIG_HL, 0xC403},
                              {RIG_B, 0}}},
                            {"B = 0 copies 256",
                             kByteCopy,
                             {{0xC3FF, 0x5A}, {RIG_DE, 0xC300}, {RIG_HL, 0xC400}, {RIG_B, 0}},
                             {{0xC4FF, 0x5A}, {RIG_DE, 0xC400}, {RIG_HL, 0xC500}, {RIG_B, 0}}},
                        });
}

} // namespace
