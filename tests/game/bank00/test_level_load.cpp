// The level load of game state 2, the player's start position and the block-map decompressor
// with its edge cases (runs of 256, runs cut by a row boundary, a run starting on a row's last
// byte, a stream read on past its end).
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kDecode = 0x0361, kLevelLoad = 0x03F1, kStartPosition = 0x0F2A;
constexpr u16 kMapBank = 0x3D, kStream = 0x5000; // a level bank of the test's own, clear of code
constexpr u16 kClearSprites = 0x2D41; // the sprite-buffer clear (watched)

// The stream format as a model: a literal below 0x80; a run writes its value once, then as many
// more times as the count byte says (0 = 256); at every row boundary the decoder stops at the
// end of the map or starts a new control byte.
std::vector<u8> model_decode(const std::vector<u8>& rom, u16 bank, u16 addr)
{
    std::vector<u8> out;
    size_t pos = (size_t)bank * 0x4000 + (addr - 0x4000);
    auto next = [&]() { return rom[pos++]; };
    while (out.size() < 0x3000) {
        u8 c = next();
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        u8 v = c & 0x7F;
        out.push_back(v);
        if (out.size() % 256 == 0)
            continue;
        int n = next();
        if (n == 0)
            n = 256;
        for (int i = 0; i < n; i++) {
            out.push_back(v);
            if (out.size() % 256 == 0)
                break;
        }
    }
    return out;
}

std::vector<u8> read_map(const GBContext* ctx)
{
    std::vector<u8> m;
    for (u32 a = 0xB000; a < 0xE000; a++)
        m.push_back(rig_peek(ctx, (u16)a));
    return m;
}

struct StreamCase {
    const char* name;
    u8 map;                 // the low nibble of sA812
    std::vector<u8> stream; // the rest of the bank keeps the filler below
};

std::vector<u8> repeat(std::vector<u8> v, size_t times)
{
    std::vector<u8> out;
    for (size_t i = 0; i < times; i++)
        out.insert(out.end(), v.begin(), v.end());
    return out;
}

TEST(BlockMapDecompression, MatchesTheStreamFormat)
{
    std::vector<u8> row_of_literals;
    for (int i = 0; i < 256; i++)
        row_of_literals.push_back((u8)(i & 0x7F));
    std::vector<u8> last_byte_run(255, 0x01);
    last_byte_run.push_back(0x83); // a run on the row's last byte
    last_byte_run.push_back(0x7E); // its count byte becomes the next row's first control byte
    const StreamCase cases[] = {
        {"literals", 0, repeat(row_of_literals, 48)},
        {"runs of 256 (count 0) fill whole rows", 1, repeat({0x85, 0x00}, 48)},
        {"a run of 255 more ends on the boundary", 2, repeat({0x86, 0xFF}, 48)},
        {"a run cut by the boundary drops its rest", 3, repeat({0x01, 0x02, 0x87, 0x00}, 48)},
        {"a run on a row's last byte", 4, repeat(last_byte_run, 24)},
        {"map 15", 15, repeat({0x90, 0x10, 0x11, 0x92, 0x03}, 2000)},
        {"a short stream is read on past its end", 6, {0x81, 0x05, 0x02}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigCart cart = rig_game_cart();
        std::vector<u8> filler;
        for (int i = 0; i < 0x3000; i++)
            filler.push_back((u8)(i * 7 + 3));
        rig_table(&cart, kMapBank, kStream, filler);
        rig_table(&cart, kMapBank, kStream, c.stream);
        // The map table: only map c.map points at the stream.
        rig_table(&cart, kMapBank, (u16)(0x42F0 + 2 * c.map), {(u8)kStream, (u8)(kStream >> 8)});
        std::vector<u8> want = model_decode(cart.rom, kMapBank, kStream);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, kMapBank);
            rig_poke(m, sA812, (u8)(0x30 | c.map));
            rig_poke(m, sA27E, 0x5A); // the palette shadows and the game state are not the decoder's
            rig_poke(m, hFF9B, 0x02);
        }, kDecode);
        std::vector<u8> got = read_map(ctx);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++)
            ASSERT_EQ(got[i], want[i]) << "at " << std::hex << 0xB000 + i;
        EXPECT_EQ(ctx->ram_enabled, 1);
        EXPECT_EQ(ctx->ram_bank, 0);
        EXPECT_EQ(rig_peek(ctx, sA27E), 0x5A);
        EXPECT_EQ(rig_peek(ctx, hFF9B), 0x02);
        gb_context_destroy(ctx);
    }
}

TEST(BlockMapDecompression, RowEdgesSpelledOut)
{
    RigCart cart = rig_game_cart();
    std::vector<u8> s(255, 0x01);
    s.push_back(0x83);
    s.push_back(0x7E);         // row 1 starts with the literal 0x7E
    s.push_back(0x84);         // then a run of 4 with count 0: 255 more to the end of row 1
    s.push_back(0x00);
    s.push_back(0x09);         // row 2
    rig_table(&cart, kMapBank, kStream, s);
    rig_table(&cart, kMapBank, 0x42F0, {(u8)kStream, (u8)(kStream >> 8)});
    GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
        rig_select_bank(m, kMapBank);
        rig_poke(m, sA812, 0x00);
    }, kDecode);
    EXPECT_EQ(rig_peek(ctx, 0xB0FE), 0x01);
    EXPECT_EQ(rig_peek(ctx, 0xB0FF), 0x03);
    EXPECT_EQ(rig_peek(ctx, 0xB100), 0x7E);
    EXPECT_EQ(rig_peek(ctx, 0xB101), 0x04);
    EXPECT_EQ(rig_peek(ctx, 0xB1FF), 0x04);
    EXPECT_EQ(rig_peek(ctx, 0xB200), 0x09);
    gb_context_destroy(ctx);
}

struct LevelLoadCase {
    const char* name;
    u8 map_byte;   // sA812
    u8 level;      // sA269
    u8 entry_sound; // sA257
};

TEST(LevelLoad, PreparesTheLevelAndAdvancesTheState)
{
    rig_clear_hooks();
    rig_watch(kClearSprites);
    const LevelLoadCase cases[] = {
        {"map 2, no entry sound", 0x52, 3, 0},
        {"map 15, entry sound pending", 0xAF, 0x1F, 1},
        {"map 0", 0x00, 0, 0},
    };
    constexpr u8 kLevelBank = 0x21;
    for (const LevelLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigCart cart = rig_game_cart();
        std::vector<u8> block(0x200), first(48 * 16), second(48 * 16), flags(32), kinds(32);
        for (size_t i = 0; i < block.size(); i++)
            block[i] = (u8)(i ^ 0x5A);
        for (size_t i = 0; i < first.size(); i++) {
            first[i] = (u8)(i + 1);
            second[i] = (u8)(0xFF - i);
        }
        for (int i = 0; i < 32; i++) {
            flags[i] = (u8)(0x40 + i);
            kinds[i] = (u8)(0x80 + i);
        }
        rig_table(&cart, 8, 0x6200, block);
        // The arrays' pointers with both bytes non-zero.
        rig_table(&cart, kLevelBank, 0x4000, {0x10, 0x44, 0x20, 0x50});
        rig_table(&cart, kLevelBank, 0x4410, first);
        rig_table(&cart, kLevelBank, 0x5020, second);
        rig_table(&cart, 0, 0x1F71, flags);
        rig_table(&cart, 0, 0x1F91, kinds);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            const u8 header[20] = {0x34, 0x01, 0x78, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x62, kLevelBank,
                                   0x66, 0x11, 0x22, 0x33, c.map_byte, 0x77};
            for (int i = 0; i < 20; i++)
                rig_poke(m, (u16)(sA800 + i), header[i]);
            rig_poke(m, sA269, c.level);
            rig_poke(m, sA257, c.entry_sound);
            rig_poke(m, sA271, 0x09);
            rig_poke(m, sA272, 0x09);
            rig_poke(m, sA468, 0x09);
            for (u16 a : {sA20E, sA2A7, sA248, sA26E, sA254, sA2B4})
                rig_poke(m, a, 0xEE);
            for (int r = 0; r < 8; r++) {
                rig_poke(m, (u16)(sAA80 + 16 * r), 0xEE);
                rig_poke(m, (u16)(0xAA81 + 16 * r), 0xEE);
            }
            rig_poke(m, hFF9B, 2);
        }, kLevelLoad);
        const u8 n = c.map_byte & 0x0F;
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kClearSprites});
        EXPECT_EQ(rig_peek16(ctx, hFFC0), 0x0134);
        EXPECT_EQ(rig_peek16(ctx, hFFC2), 0x0278);
        EXPECT_EQ(rig_peek(ctx, sA20C), 0x34);
        EXPECT_EQ(rig_peek(ctx, sA200), 0x80);
        EXPECT_EQ(rig_peek(ctx, sA201), 0x18);
        EXPECT_EQ(rig_peek(ctx, sA22B), 0x01);
        EXPECT_EQ(rig_peek(ctx, sA266), 0x40);
        EXPECT_EQ(rig_peek(ctx, sA267), 0x01);
        EXPECT_EQ(rig_peek(ctx, sA23B), 0x40);
        EXPECT_EQ(rig_peek(ctx, sA23C), 0x40);
        for (int i = 0; i < 0x200; i++)
            ASSERT_EQ(rig_peek(ctx, (u16)(sA600 + i)), block[i]) << i;
        for (int i = 0; i < 48; i++) {
            ASSERT_EQ(rig_peek(ctx, (u16)(sA960 + i)), first[48 * n + i]) << i;
            ASSERT_EQ(rig_peek(ctx, (u16)(sA900 + i)), second[48 * n + i]) << i;
        }
        EXPECT_EQ(rig_peek(ctx, sA292), 0x66);
        EXPECT_EQ(rig_peek(ctx, sA258), kLevelBank);
        EXPECT_EQ(rig_peek(ctx, sA24E), kLevelBank);
        EXPECT_EQ(ctx->rom_bank, kLevelBank);
        EXPECT_EQ(rig_peek(ctx, sA28B), c.map_byte & 0xF0);
        EXPECT_EQ(rig_peek(ctx, sA255), 0x77);
        EXPECT_EQ(rig_peek(ctx, sA24B), 0x30);
        for (u16 a : {sA20E, sA2A7, sA248, sA26E, sA254, sA2B4})
            EXPECT_EQ(rig_peek(ctx, a), 0) << std::hex << a;
        for (int r = 0; r < 8; r++) {
            EXPECT_EQ(rig_peek(ctx, (u16)(sAA80 + 16 * r)), 0);
            EXPECT_EQ(rig_peek(ctx, (u16)(0xAA81 + 16 * r)), 0xEE);
        }
        EXPECT_EQ(rig_peek(ctx, sA2C8), flags[c.level]);
        EXPECT_EQ(rig_peek(ctx, sA287), kinds[c.level]);
        if (c.entry_sound) {
            EXPECT_EQ(rig_peek(ctx, sA271), 0x04);
            EXPECT_EQ(rig_peek(ctx, sA272), 0x40);
            EXPECT_EQ(rig_peek(ctx, sA468), 0x04);
            EXPECT_EQ(rig_peek(ctx, sA257), 0x00);
        } else {
            // sA271 was cleared by the start position; the others keep their values.
            EXPECT_EQ(rig_peek(ctx, sA271), 0x00);
            EXPECT_EQ(rig_peek(ctx, sA272), 0x09);
            EXPECT_EQ(rig_peek(ctx, sA468), 0x09);
        }
        EXPECT_EQ(rig_peek(ctx, hFF9B), 3);
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(LevelLoad, StartPositionReturnsOne)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        for (u16 a : {sA271, sA279, sA23D, sA24F, sA224})
            rig_poke(m, a, 0x55);
    }, kStartPosition);
    EXPECT_EQ(ctx->a, 1);
    for (u16 a : {sA271, sA279, sA23D, sA24F, sA224})
        EXPECT_EQ(rig_peek(ctx, a), 0) << std::hex << a;
    gb_context_destroy(ctx);
}

} // namespace
