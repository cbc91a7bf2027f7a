// The level's tile-to-attribute table (bank 0x21) and the BG-map update queue that draws blocks
// with their attributes (bank 0x24).
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kClearAndLoad = 0x7300, kLoad = 0x732C, kDrain = 0x79B5;

u8 table_byte(u16 level, u16 tile) { return (u8)(level * 0x11 + tile * 3 + 1); }
u8 attribute(u8 tile) { return (u8)(tile ^ 0x5A); }

u8 wram_bank2(const GBContext* ctx, u16 addr) { return ctx->wram[0x2000 + (addr - 0xD000)]; }
u8 vram0(const GBContext* ctx, u16 addr) { return ctx->vram[addr - 0x8000]; }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }

RigCart table_cartridge()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> tables(0x3000);
    for (u32 i = 0; i < tables.size(); i++)
        tables[i] = table_byte((u16)(i >> 8), (u16)(i & 0xFF));
    rig_table(&cart, 0x21, 0x4000, tables);
    return cart;
}

TEST(LevelAttributeTable, LoadsTheLevelsTableIntoWramBank2)
{
    RigCart cart = table_cartridge();
    struct Case {
        const char* name;
        u16 entry;
        u8 level;
        bool clears_objects;
    };
    const Case cases[] = {
        {"level start: load only, level 0", kLoad, 0x00, false},
        {"level start: load only, level 0x2F", kLoad, 0x2F, false},
        {"level set-up: objects cleared, level 3", kClearAndLoad, 0x03, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x21);
            rig_poke(m, sA269, c.level);
            for (u16 a = sACFF; a <= sAF00; a++)
                rig_poke(m, a, 0x77);
            for (u16 i = 0; i < 0x101; i++)
                m->wram[0x1000 + i] = 0x66; // bank 1 at 0xD000: not the target
        }, c.entry);
        for (u16 t = 0; t < 0x100; t++)
            ASSERT_EQ(wram_bank2(ctx, (u16)(wD000 + t)), table_byte(c.level, t)) << t;
        EXPECT_EQ(wram_bank2(ctx, 0xD100), 0); // exactly 256 bytes
        EXPECT_EQ(ctx->wram[0x1000], 0x66);
        EXPECT_EQ(ctx->wram_bank, 1); // rSVBK = 0
        for (u16 a = sAD00; a <= sAEFF; a++)
            ASSERT_EQ(rig_peek(ctx, a), c.clears_objects ? 0 : 0x77) << std::hex << a;
        EXPECT_EQ(rig_peek(ctx, sACFF), 0x77);
        EXPECT_EQ(rig_peek(ctx, sAF00), 0x77);
        gb_context_destroy(ctx);
    }
}

struct Block {
    u16 addr;
    u8 tiles[4]; // top-left, top-right, bottom-left, bottom-right
};

// The queue at sAA00, the terminator after it, and the attribute table in WRAM bank 2.
RigSetup queued(const std::vector<Block>& blocks, u8 terminator_low, bool lcd_on)
{
    return [=](GBContext* m) {
        rig_select_bank(m, 0x24);
        if (!lcd_on)
            rig_set(m, {rLCDC, 0x00});
        for (u16 t = 0; t < 0x100; t++)
            m->wram[0x2000 + t] = attribute((u8)t);
        for (u16 a = 0x1800; a < 0x1C00; a++)
            m->vram[a] = m->vram[0x2000 + a] = 0xEE; // both maps
        u16 q = sAA00;
        for (const Block& b : blocks) {
            rig_poke(m, q++, (u8)b.addr);
            rig_poke(m, q++, (u8)(b.addr >> 8));
            for (u8 t : b.tiles)
                rig_poke(m, q++, t);
        }
        rig_poke(m, q++, terminator_low);
        rig_poke(m, q++, 0);
        rig_poke(m, q, 0x9A); // after the terminator: never read
        rig_set(m, {rSVBK, 3});
    };
}

void expect_block(const GBContext* ctx, const Block& b)
{
    const u16 cells[4] = {b.addr, (u16)(b.addr + 1), (u16)(b.addr + 0x20), (u16)(b.addr + 0x21)};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(vram0(ctx, cells[i]), b.tiles[i]) << std::hex << cells[i];
        EXPECT_EQ(vram1(ctx, cells[i]), attribute(b.tiles[i])) << std::hex << cells[i];
    }
}

TEST(BgMapQueue, DrawsEveryBlockWithItsAttributes)
{
    RigCart cart = rig_game_cart();
    const std::vector<Block> row = {
        {0x9800, {0x01, 0x02, 0x03, 0x04}},
        {0x9802, {0x00, 0xFF, 0x80, 0x7F}}, // the table's first and last bytes
        {0x9BDE, {0x11, 0x12, 0x13, 0x14}}, // row 30, column 30: the mask changes nothing
        {0x99C0, {0x21, 0x22, 0x23, 0x24}},
        {0x98E0, {0x31, 0x32, 0x33, 0x34}}, // its lower row and attributes carry into the next page
    };
    for (bool lcd_on : {false, true}) {
        SCOPED_TRACE(lcd_on ? "LCD on: every pair waits for modes 0 and 1" : "LCD off");
        GBContext* ctx = rig_call_modes(cart, queued(row, 0, lcd_on), kDrain);
        for (const Block& b : row)
            expect_block(ctx, b);
        EXPECT_EQ(vram0(ctx, 0x9804), 0xEE); // nothing past the blocks
        EXPECT_EQ(vram1(ctx, 0x9804), 0xEE);
        EXPECT_EQ(rig_peek(ctx, sAA01), 0);
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(ctx->wram_bank, 1); // rSVBK = 0 after a record
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{});
        gb_context_destroy(ctx);
    }
}

TEST(BgMapQueue, MasksKeepBlocksAtTheMapsEndInTheFirstMap)
{
    // Blocks the writers never queue (odd cells at the map's end): the tile writes wrap from
    // 0x9C00 to 0x9800 by the three masks, and the attributes go from the bottom-right cell minus
    // 0x21 without a mask.
    RigCart cart = rig_game_cart();
    struct Case {
        const char* name;
        u16 addr;
        u16 tiles[4];      // where the four tiles land
        u16 attributes[4]; // where their attributes land in VRAM bank 1
    };
    const Case cases[] = {
        {"0x9BFF: the top-right tile wraps", 0x9BFF, {0x9BFF, 0x9800, 0x981F, 0x9820}, {0x97FF, 0x9800, 0x981F, 0x9820}},
        {"0x9BE1: the lower row wraps", 0x9BE1, {0x9BE1, 0x9BE2, 0x9801, 0x9802}, {0x97E1, 0x97E2, 0x9801, 0x9802}},
        {"0x9BDF: the bottom-right tile wraps", 0x9BDF, {0x9BDF, 0x9BE0, 0x9BFF, 0x9800}, {0x97DF, 0x97E0, 0x97FF, 0x9800}},
    };
    const u8 tiles[4] = {0x41, 0x42, 0x43, 0x44};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            queued({{c.addr, {tiles[0], tiles[1], tiles[2], tiles[3]}}}, 0, false)(m);
            for (u16 a = 0x1780; a < 0x1800; a++)
                m->vram[a] = m->vram[0x2000 + a] = 0xEE;
            for (u16 a = 0x1C00; a < 0x1C40; a++)
                m->vram[a] = m->vram[0x2000 + a] = 0xEE;
        }, kDrain);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(vram0(ctx, c.tiles[i]), tiles[i]) << std::hex << c.tiles[i];
            EXPECT_EQ(vram1(ctx, c.attributes[i]), attribute(tiles[i])) << std::hex << c.attributes[i];
        }
        for (u16 a = 0x9C00; a < 0x9C40; a++) {
            ASSERT_EQ(vram0(ctx, a), 0xEE) << std::hex << a; // nothing past the first map
            ASSERT_EQ(vram1(ctx, a), 0xEE) << std::hex << a;
        }
        EXPECT_EQ(ctx->vram_bank, 0);
        gb_context_destroy(ctx);
    }
}

TEST(BgMapQueue, EndsAtAHighByteOfZero)
{
    RigCart cart = rig_game_cart();
    // An empty queue: one wait, nothing written, the banks left as they were.
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        queued({}, 0x44, false)(m);
        rig_set(m, {rVBK, 1});
    }, kDrain);
    EXPECT_EQ(vram0(ctx, 0x9800), 0xEE);
    EXPECT_EQ(vram1(ctx, 0x9800), 0xEE);
    EXPECT_EQ(rig_peek(ctx, sAA01), 0);
    EXPECT_EQ(ctx->vram_bank, 1);
    EXPECT_EQ(ctx->wram_bank, 3);
    gb_context_destroy(ctx);
    // A record with a low byte but a high byte of 0 ends the queue.
    ctx = rig_call_modes(cart, queued({{0x9840, {5, 6, 7, 8}}}, 0x40, false), kDrain);
    expect_block(ctx, {0x9840, {5, 6, 7, 8}});
    EXPECT_EQ(vram0(ctx, 0x9800), 0xEE);
    gb_context_destroy(ctx);
}

TEST(BgMapQueue, Layout)
{
    rig_expect_entries(0x24, {{"func_24_79b5", 0x79B5}});
    rig_expect_starts(0x24, {0x79B8, 0x7A3C});
    EXPECT_EQ(rig_code_at(0x24, 0x7A3A), 0x7A39); // inside the last instructions
    rig_expect_entries(0x21, {{"func_21_7300", 0x7300}, {"func_21_732c", 0x732C}});
    rig_expect_starts(0x21, {0x7323, 0x7326, 0x7341, 0x7344});
    rig_expect_no_code(0x21, {{0x4000, 0x6FFF}});
}

} // namespace
