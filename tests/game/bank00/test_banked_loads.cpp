// The banked tile and map loads: event-script command 0x60 with its chain back to the script,
// the tile-set pair load with its two sizes, the full-screen picture and the bank-0C screen's
// tiles; which bank is mapped and recorded when.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gb_bus.h"
#include "tests/game/bank00/level_rig.h"

namespace {

constexpr u16 kCommand60 = 0x25AF, kTileSets = 0x25D2, kPicture = 0x29DD, kScreenTiles = 0x2A63;
constexpr u8 kPalettesId = 0x36, kSpriteSetId = 0x75, kWorkAreaId = 0x5A, kPictureColoursId = 0x29,
             kPictureMapId = 0xFC;
constexpr u8 kFirstBank = 0x2A, kSecondBank = 0x2B;
constexpr u16 kFirstSrc = 0x4100, kSecondSrc = 0x5200;

std::vector<u8> pattern(size_t n, u8 seed)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (u8)(i * seed + (i >> 8) + 1);
    return v;
}

// `pops`: the work area's stand-in pops the script position that 0x25AF pushed, as the game's
// does; without it (entering at 0x25D2 directly) it only returns.
std::vector<u8> loads_cartridge(bool pops = true)
{
    std::vector<u8> rom = level_cartridge();
    // The tile-set tables, pair 5.
    rig_place(&rom, 0, 0x268B + 10, {kFirstBank, kSecondBank});
    rig_place(&rom, 0, 0x2699 + 20, {(u8)kFirstSrc, (u8)(kFirstSrc >> 8), (u8)kSecondSrc, (u8)(kSecondSrc >> 8)});
    rig_place(&rom, 7, 0x7800, pattern(0x50, 3));
    rig_place(&rom, kFirstBank, kFirstSrc, pattern(0x800, 5));
    rig_place(&rom, kSecondBank, kSecondSrc, pattern(0x700, 7));
    // 36:7746: palettes, then on to 0x25D2 with its copy from bank 07.
    level_stub_then(&rom, 0x36, 0x7746, kPalettesId,
                    {0x01, 0x50, 0x00, 0x21, 0x00, 0x78, 0x11, 0x80, 0x8E, 0xC3, 0xD2, 0x25});
    // 02:7500 chooses the sprite set and goes on to 36:7654: sprite set, then A = 8,
    // HL = 0x265A, far jump.
    level_stub_then(&rom, 0x36, 0x7654, kSpriteSetId, {0x3E, 0x08, 0x21, 0x5A, 0x26, 0xC3, 0x1A, 0x19});
    // 0x265A: the work area, then the script position back in HL.
    if (pops)
        level_stub_then(&rom, 0, 0x265A, kWorkAreaId, {0xE1, 0xC9});
    else
        level_stub(&rom, 0, 0x265A, kWorkAreaId);
    // 29:6718 and 0x29FC: colours, then the map with bank 0x1A, back to the caller.
    level_stub_then(&rom, 0x29, 0x6718, kPictureColoursId, {0x3E, 0x1A, 0x21, 0xFC, 0x29, 0xC3, 0x1A, 0x19});
    level_stub(&rom, 0, 0x29FC, kPictureMapId);
    rig_place(&rom, 0x11, 0x5800, pattern(0x1800, 11));
    rig_place(&rom, 5, 0x41E5, pattern(0x1000, 9));
    // The block map decoded by command 0x60: map 3 of bank 0x13, a run of 0x11 everywhere.
    rig_place(&rom, 0x13, 0x42F6, {0x00, 0x50});
    std::vector<u8> runs;
    for (int i = 0; i < 48; i++) {
        runs.push_back(0x91);
        runs.push_back(0xFF);
    }
    rig_place(&rom, 0x13, 0x5000, runs);
    return rom;
}

// The VRAM that the three copies of 0x25D2 leave, in their order.
std::vector<u8> expected_vram(const std::vector<u8>& rom, bool level_18)
{
    std::vector<u8> vram(0x2000, 0);
    auto copy = [&](u16 bank, u16 src, u16 dst, u16 n) {
        memcpy(&vram[dst - 0x8000], &rom[(size_t)bank * 0x4000 + (src - 0x4000)], n);
    };
    copy(7, 0x7800, 0x8E80, 0x50);
    copy(kFirstBank, kFirstSrc, level_18 ? 0x9000 : 0x9200, level_18 ? 0x800 : 0x600);
    copy(kSecondBank, kSecondSrc, level_18 ? 0x8900 : 0x8B00, level_18 ? 0x700 : 0x400);
    return vram;
}

void lcd_off(GBContext* m)
{
    gb_write8(m, 0xFF40, 0x00);
}

TEST(BankedLoads, TileSetPairsBySize)
{
    std::vector<u8> rom = loads_cartridge(false);
    for (bool level_18 : {false, true}) {
        SCOPED_TRACE(level_18 ? "level 0x18" : "other level");
        GBContext* ctx = level_call(rom, [&](GBContext* m) {
            lcd_off(m);
            rig_poke(m, 0xA22D, 5);
            rig_poke(m, 0xA269, level_18 ? 0x18 : 0x03);
            m->b = 0x00; m->c = 0x50; m->h = 0x78; m->l = 0x00; m->d = 0x8E; m->e = 0x80;
        }, kTileSets);
        std::vector<u8> want = expected_vram(rom, level_18);
        for (size_t i = 0; i < 0x1800; i++)
            ASSERT_EQ(ctx->vram[i], want[i]) << std::hex << 0x8000 + i;
        EXPECT_EQ(level_log(ctx), (std::vector<u8>{kSpriteSetId, kWorkAreaId}));
        EXPECT_EQ(rig_peek(ctx, 0xA24E), 0x08); // the far jump to the work area's bank
        gb_context_destroy(ctx);
    }
}

TEST(BankedLoads, ShadowStaysOnBank7DuringTheSecondCopy)
{
    std::vector<u8> rom = loads_cartridge();
    GBContext* ctx = level_machine(rom, [](GBContext* m) {
        lcd_off(m);
        rig_poke(m, 0xA22D, 5);
        m->b = 0x00; m->c = 0x50; m->h = 0x78; m->l = 0x00; m->d = 0x8E; m->e = 0x80;
    });
    ASSERT_TRUE(level_run_to(ctx, kTileSets, 0x2652));
    EXPECT_EQ(rig_peek(ctx, 0xA24E), 0x07);
    EXPECT_EQ(ctx->rom_bank, kSecondBank);
    gb_context_destroy(ctx);
}

TEST(BankedLoads, Command60ChainReturnsToTheScript)
{
    std::vector<u8> rom = loads_cartridge();
    GBContext* ctx = level_call(rom, [](GBContext* m) {
        rig_poke(m, 0xC800, 0x25); // the parameter: pair 5
        m->h = 0xC8;
        m->l = 0x00;
        rig_poke(m, 0xA269, 0x03);
    }, kCommand60);
    EXPECT_EQ(ctx->h << 8 | ctx->l, 0xC801);
    EXPECT_EQ(rig_peek(ctx, 0xA22D), 5);
    EXPECT_EQ(rig_peek(ctx, 0xA258), 0x13);
    EXPECT_EQ(rig_peek(ctx, 0xA812), 0x03);
    EXPECT_EQ(rig_peek(ctx, 0xB000), 0x11);
    EXPECT_EQ(rig_peek(ctx, 0xDFFF), 0x11);
    EXPECT_EQ(level_log(ctx), (std::vector<u8>{kPalettesId, kSpriteSetId, kWorkAreaId}));
    std::vector<u8> want = expected_vram(rom, false);
    for (size_t i = 0; i < 0x1800; i++)
        ASSERT_EQ(ctx->vram[i], want[i]) << std::hex << 0x8000 + i;
    gb_context_destroy(ctx);
}

TEST(BankedLoads, FullScreenPicture)
{
    std::vector<u8> rom = loads_cartridge();
    GBContext* ctx = level_call(rom, nullptr, kPicture);
    std::vector<u8> want = pattern(0x1800, 11);
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(ctx->vram[i], want[i]) << i;
    EXPECT_EQ(level_log(ctx), (std::vector<u8>{kPictureColoursId, kPictureMapId}));
    EXPECT_EQ(rig_peek(ctx, 0xA24E), 0x1A);
    gb_context_destroy(ctx);
}

TEST(BankedLoads, ScreenTilesGiveBank0CBack)
{
    std::vector<u8> rom = loads_cartridge();
    GBContext* ctx = level_call(rom, [](GBContext* m) {
        lcd_off(m);
        rig_select_bank(m, 0x0C);
    }, kScreenTiles);
    std::vector<u8> want = pattern(0x1000, 9);
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(ctx->vram[0x800 + i], want[i]) << i;
    EXPECT_EQ(rig_peek(ctx, 0xA24E), 0x0C);
    EXPECT_EQ(ctx->rom_bank, 0x0C);
    gb_context_destroy(ctx);
}

} // namespace
