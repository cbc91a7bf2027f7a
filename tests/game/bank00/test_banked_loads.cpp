// The banked tile and map loads: event-script command 0x60 with its chain back to the script,
// the tile-set pair load with its two sizes, the full-screen picture and the bank-0C screen's
// tiles; which bank is mapped and recorded when.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gb_bus.h"
#include "tests/game/bank00/vblank_inside.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kCommand60 = 0x25AF, kTileSets = 0x25D2, kPicture = 0x29DD, kScreenTiles = 0x2A63;
// The stubs and routines of the chains, and the far jump's bank select.
constexpr u16 kPalettes = 0x7746, kSpriteSet = 0x7654, kWorkArea = 0x265A, kPictureColours = 0x6718,
              kPictureMap = 0x29FC, kSelectBank = 0x2B0C;
constexpr u8 kFirstBank = 0x2A, kSecondBank = 0x2B;
constexpr u16 kFirstSrc = 0x4100, kSecondSrc = 0x5200;

std::vector<u8> pattern(size_t n, u8 seed)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (u8)(i * seed + (i >> 8) + 1);
    return v;
}

// The home-bank routines of the chains are translated: watched, so that the calls show them.
void watch_chains()
{
    rig_watch(kSelectBank);
    rig_watch(kWorkArea);
    rig_watch(kPictureMap);
}

// `pops`: the work area pops the script position that 0x25AF pushed; entering at 0x25D2 directly
// there is none, and an instrument there only returns.
RigCart loads_cartridge(bool pops = true)
{
    RigCart cart = rig_game_cart();
    // The tile-set tables, pair 5.
    rig_table(&cart, 0, 0x268B + 10, {kFirstBank, kSecondBank});
    rig_table(&cart, 0, 0x2699 + 20, {(u8)kFirstSrc, (u8)(kFirstSrc >> 8), (u8)kSecondSrc, (u8)(kSecondSrc >> 8)});
    rig_table(&cart, 7, 0x7800, pattern(0x50, 3));
    rig_table(&cart, kFirstBank, kFirstSrc, pattern(0x800, 5));
    rig_table(&cart, kSecondBank, kSecondSrc, pattern(0x700, 7));
    watch_chains();
    if (!pops)
        rig_intercept(kWorkArea, rig_stub_ret_fn);
    rig_table(&cart, 0x11, 0x5800, pattern(0x1800, 11));
    rig_table(&cart, 5, 0x41E5, pattern(0x1000, 9));
    // The block map decoded by command 0x60: map 3 of bank 0x13, a run of 0x11 everywhere.
    rig_table(&cart, 0x13, 0x42F6, {0x00, 0x50});
    std::vector<u8> runs;
    for (int i = 0; i < 48; i++) {
        runs.push_back(0x91);
        runs.push_back(0xFF);
    }
    rig_table(&cart, 0x13, 0x5000, runs);
    return cart;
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
    gb_write8(m, rLCDC, 0x00);
}

TEST(BankedLoads, TileSetPairsBySize)
{
    RigCart cart = loads_cartridge(false);
    rig_watch(kSpriteSet); // translated in bank 0x36
    for (bool level_18 : {false, true}) {
        SCOPED_TRACE(level_18 ? "level 0x18" : "other level");
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            lcd_off(m);
            rig_poke(m, sA22D, 5);
            rig_poke(m, sA269, level_18 ? 0x18 : 0x03);
            m->b = 0x00; m->c = 0x50; m->h = 0x78; m->l = 0x00; m->d = 0x8E; m->e = 0x80;
        }, kTileSets);
        std::vector<u8> want = expected_vram(cart.rom, level_18);
        for (size_t i = 0; i < 0x1800; i++)
            ASSERT_EQ(ctx->vram[i], want[i]) << std::hex << 0x8000 + i;
        // 02:7500 stores the sprite set's selector and far-jumps on to 36:7654.
        EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kSelectBank, kSelectBank, kSpriteSet, kSelectBank, kWorkArea}));
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x08); // the far jump to the work area's bank
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(BankedLoads, ShadowStaysOnBank7DuringTheSecondCopy)
{
    RigCart cart = loads_cartridge();
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        lcd_off(m);
        rig_poke(m, sA22D, 5);
        m->b = 0x00; m->c = 0x50; m->h = 0x78; m->l = 0x00; m->d = 0x8E; m->e = 0x80;
    });
    ASSERT_TRUE(rig_run_to(ctx, kTileSets, 0x2652));
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x07);
    EXPECT_EQ(ctx->rom_bank, kSecondBank);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

TEST(BankedLoads, Command60ChainReturnsToTheScript)
{
    RigCart cart = loads_cartridge();
    rig_watch(kPalettes); // both translated in bank 0x36
    rig_watch(kSpriteSet);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_poke(m, 0xC800, 0x25); // the parameter: pair 5
        m->h = 0xC8;
        m->l = 0x00;
        rig_poke(m, sA269, 0x03);
    }, kCommand60);
    EXPECT_EQ(ctx->h << 8 | ctx->l, 0xC801);
    EXPECT_EQ(rig_peek(ctx, sA22D), 5);
    EXPECT_EQ(rig_peek(ctx, sA258), 0x13);
    EXPECT_EQ(rig_peek(ctx, sA812), 0x03);
    EXPECT_EQ(rig_peek(ctx, 0xB000), 0x11);
    EXPECT_EQ(rig_peek(ctx, 0xDFFF), 0x11);
    EXPECT_EQ(rig_call_addrs(ctx),
              (std::vector<u16>{kSelectBank, kPalettes, kSelectBank, kSelectBank, kSpriteSet, kSelectBank, kWorkArea}));
    std::vector<u8> want = expected_vram(cart.rom, false);
    for (size_t i = 0; i < 0x1800; i++)
        ASSERT_EQ(ctx->vram[i], want[i]) << std::hex << 0x8000 + i;
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

TEST(BankedLoads, FullScreenPicture)
{
    RigCart cart = loads_cartridge();
    rig_watch(kPictureColours);
    GBContext* ctx = rig_call_modes(cart, nullptr, kPicture);
    std::vector<u8> want = pattern(0x1800, 11);
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(ctx->vram[i], want[i]) << i;
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kSelectBank, kPictureColours, kSelectBank, kPictureMap}));
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x1A);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// A VBlank taken once bank 0x11 is mapped, entered from a bank that is none of the chain's: the
// tiles still come from bank 0x11.
TEST(BankedLoads, FullScreenPictureAcrossAVBlank)
{
    RigCart cart = loads_cartridge();
    rig_intercept(hFFA0, rig_stub_ret_fn);
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) { rig_select_bank(m, 0x38); });
    // LD A,0x11; LD [sA24E],A; LD [bank register],A: the bank is mapped at 0x29E8.
    ASSERT_TRUE(rig_call_with_vblank_at(ctx, kPicture, 0x29E8));
    std::vector<u8> want = pattern(0x1800, 11);
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(ctx->vram[i], want[i]) << i;
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

TEST(BankedLoads, ScreenTilesGiveBank0CBack)
{
    RigCart cart = loads_cartridge();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        lcd_off(m);
        rig_select_bank(m, 0x0C);
    }, kScreenTiles);
    std::vector<u8> want = pattern(0x1000, 9);
    for (size_t i = 0; i < want.size(); i++)
        ASSERT_EQ(ctx->vram[0x800 + i], want[i]) << i;
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x0C);
    EXPECT_EQ(ctx->rom_bank, 0x0C);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

} // namespace
