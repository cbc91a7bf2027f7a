// Struck blocks (the effect kind by block and form, the counter block and an object at it),
// collected blocks (the BCD counter held at 999) and the erase of a collected block (the new block
// in the map, the four tiles of its aligned 2 x 2 group).
#include <gtest/gtest.h>

#include <string>

#include "tests/game/bank00/player_rig.h"

namespace {

constexpr u16 kStruck = 0x1993, kCounterBlock = 0x19DC, kCollect = 0x1D75, kErase = 0x1DA5;
constexpr u16 kEffectAtBlock = 0x2C6C, kCounterAndEffect = 0x2C77, kBlockWrite = 0x2C0D;
// Bytes where the test's stand-ins leave what they were given.
constexpr u16 kKindAtBlock = 0xA0F9, kKindNearPlayer = 0xA0FA, kObjectNear = 0xA0FB, kNewBlock = 0xA0FC;

// The trampolines into bank 01 as stand-ins that note the register they were given and select
// bank 01 as they do: 0x2C6C notes B and sets sA256 from the test's byte (an object at the block),
// 0x2C77 notes B, 0x2C0D notes D.
void effect_at_block(GBContext* c)
{
    rig_poke(c, kKindAtBlock, c->b);
    rig_poke(c, sA256, rig_peek(c, kObjectNear));
    rig_select_bank(c, 1);
    rig_ret(c);
}
void counter_and_effect(GBContext* c)
{
    rig_poke(c, kKindNearPlayer, c->b);
    rig_select_bank(c, 1);
    rig_ret(c);
}
void block_write(GBContext* c)
{
    rig_poke(c, kNewBlock, c->d);
    rig_select_bank(c, 1);
    rig_ret(c);
}

struct BankOneStandIns : RigHooks {
    BankOneStandIns()
    {
        rig_intercept(kEffectAtBlock, effect_at_block);
        rig_intercept(kCounterAndEffect, counter_and_effect);
        rig_intercept(kBlockWrite, block_write);
    }
};

RigCart block_cartridge() { return rig_game_cart(); }

// ---- struck blocks ----------------------------------------------------------------------------------

struct StruckCase {
    u8 kind, form, object_near;
    u8 reacted, effect, effect_near, sound, second_sound;
};

TEST(StruckBlocks, ReactionByKind)
{
    BankOneStandIns stand_ins;
    RigCart cart = block_cartridge();
    const StruckCase cases[] = {
        {0x00, 1, 0, 0xFF, 1, 0xEE, 0x02, 0x01},    {0x00, 0, 0, 0xFF, 2, 0xEE, 0x02, 0x33},
        {0x01, 1, 0, 0xFF, 3, 4, 0x07, 0x33},       {0x01, 0, 0, 0xFF, 3, 4, 0x07, 0x33},
        {0x01, 1, 0xFF, 0xFF, 3, 0xEE, 0x02, 0x33}, {0x02, 0, 0, 0xFF, 3, 0xEE, 0x02, 0x33},
        {0x03, 2, 0, 0xFF, 5, 0xEE, 0x02, 0x01},    {0x03, 0, 0, 0xFF, 6, 0xEE, 0x02, 0x33},
        {0x7E, 1, 0, 0xFF, 3, 0xEE, 0x02, 0x33},    {0x04, 1, 0, 0, 0xEE, 0xEE, 0x33, 0x33},
        {0x38, 1, 0, 0, 0xEE, 0xEE, 0x33, 0x33},    {0x7D, 1, 0, 0, 0xEE, 0xEE, 0x33, 0x33},
        {0x7F, 1, 0, 0, 0xEE, 0xEE, 0x33, 0x33},    {0xFF, 0, 0, 0, 0xEE, 0xEE, 0x33, 0x33},
    };
    std::vector<RigCase> table;
    std::vector<std::string> names;
    names.reserve(std::size(cases));
    for (const StruckCase& c : cases) {
        names.push_back("kind " + std::to_string(c.kind) + " form " + std::to_string(c.form) +
                        (c.object_near ? ", an object at it" : ""));
        const bool reacted = c.reacted != 0;
        table.push_back({names.back().c_str(),
                         kStruck,
                         {{RIG_ROM_BANK, 5},
                          {sA20D, c.kind},
                          {sA216, c.form},
                          {kObjectNear, c.object_near},
                          {sA220, 0x55},
                          {sA460, 0x33},
                          {sA478, 0x33},
                          {kKindAtBlock, 0xEE},
                          {kKindNearPlayer, 0xEE}},
                         {{sA220, c.reacted},
                          {kKindAtBlock, c.effect},
                          {kKindNearPlayer, c.effect_near},
                          {sA460, c.sound},
                          {sA478, c.second_sound},
                          {RIG_ROM_BANK, (u16)(reacted ? 1 : 5)},
                          {sA24E, (u16)(reacted ? 1 : 5)}}});
    }
    rig_run_cases(cart, table);
}

// The counter block reads 0xA256 after the effect's start: when no record was free, bank 01 left
// the value of the start before, and an object there still takes the bonus.
TEST(StruckBlocks, CounterBlockReadsTheFlagAfterTheEffect)
{
    BankOneStandIns stand_ins; // the effect's start leaves sA256 as the test's byte has it
    RigCart cart = rig_game_cart();
    for (u8 flag : {0x00, 0xFF}) {
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_poke(m, sA20D, 0x01);
                rig_poke(m, sA256, flag);
                rig_poke(m, kObjectNear, flag);
            },
            kStruck);
        const std::vector<u16> calls =
            flag ? std::vector<u16>{kEffectAtBlock} : std::vector<u16>{kEffectAtBlock, kCounterAndEffect};
        EXPECT_EQ(rig_call_addrs(ctx), calls);
        EXPECT_EQ(rig_peek(ctx, sA220), 0xFF);
        gb_context_destroy(ctx);
    }
}

// The counter block's own entry: effect 3, then the counter unless an object is at the block.
TEST(StruckBlocks, CounterBlockEntry)
{
    BankOneStandIns stand_ins;
    RigCart cart = block_cartridge();
    rig_run_cases(cart, {
                            {"no object",
                             kCounterBlock,
                             {{kObjectNear, 0}, {sA460, 0x33}, {sA220, 0x55}},
                             {{kKindAtBlock, 3}, {kKindNearPlayer, 4}, {sA460, 7}, {sA220, 0x55}}},
                            {"an object",
                             kCounterBlock,
                             {{kObjectNear, 0xFF}, {sA460, 0x33}, {kKindNearPlayer, 0xEE}},
                             {{kKindAtBlock, 3}, {kKindNearPlayer, 0xEE}, {sA460, 0x33}}},
                        });
}

// ---- collected blocks -----------------------------------------------------------------------------------

struct CollectCase {
    const char* name;
    u8 kind, units, hundreds;
    u8 new_block, units_after, hundreds_after;
};

TEST(CollectedBlocks, CountAndErase)
{
    BankOneStandIns stand_ins;
    RigCart cart = block_cartridge();
    const CollectCase cases[] = {
        {"0x48 becomes 0x60", 0x48, 0x09, 0, 0x60, 0x10, 0},
        {"0x49 becomes 0x7F", 0x49, 0x45, 3, 0x7F, 0x46, 3},
        {"99 + 1", 0x48, 0x99, 0, 0x60, 0x00, 1},
        {"899 + 1", 0x49, 0x99, 8, 0x7F, 0x00, 9},
        {"held at 999", 0x48, 0x99, 9, 0x60, 0x99, 9},
        {"0x4A is not collected", 0x4A, 0x09, 0, 0xEE, 0x09, 0},
        {"0x47 is not collected", 0x47, 0x09, 0, 0xEE, 0x09, 0},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool collected = c.new_block != 0xEE;
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_set(m, {rLCDC, 0x00});
                rig_select_bank(m, 5);
                rig_poke(m, sA20D, c.kind);
                rig_poke(m, sA262, c.units);
                rig_poke(m, sA263, c.hundreds);
                rig_poke(m, sA460, 0x33);
                rig_poke(m, kNewBlock, 0xEE);
                rig_poke16(m, hFFB7, 0x0128);
                rig_poke16(m, hFFB9, 0x0130);
                m->f_c = 1; // the BCD step does not depend on the caller's carry
            },
            kCollect);
        EXPECT_EQ(rig_peek(ctx, kNewBlock), c.new_block);
        EXPECT_EQ(rig_peek(ctx, sA262), c.units_after);
        EXPECT_EQ(rig_peek(ctx, sA263), c.hundreds_after);
        EXPECT_EQ(rig_peek(ctx, sA460), collected ? 0x07 : 0x33);
        EXPECT_EQ(ctx->rom_bank, collected ? 1u : 5u);
        EXPECT_EQ(rig_peek(ctx, sA24E), collected ? 1 : 5);
        if (collected) {
            // row (0x28 - 0x10) / 8 = 3, column (0x30 - 8) / 8 = 5: the group at rows 2-3, columns 4-5
            for (u16 cell : {0x9844, 0x9845, 0x9864, 0x9865})
                EXPECT_EQ(ctx->vram[cell - 0x8000], c.new_block == 0x60 ? 0xFF : 0x7F) << std::hex << cell;
        }
        gb_context_destroy(ctx);
    }
}

struct EraseCase {
    const char* name;
    u8 kind;
    u16 y, x;
    u16 cell;  // the probe's cell (sA205/sA206)
    u16 group; // the group's top-left cell
    u8 lcdc;
};

TEST(CollectedBlocks, EraseWritesTheAlignedGroup)
{
    BankOneStandIns stand_ins;
    RigCart cart = block_cartridge();
    const EraseCase cases[] = {
        {"odd row and column", 0x48, 0x0018, 0x0020, 0x9823, 0x9802, 0x00},
        {"even row and column", 0x49, 0x0020, 0x0018, 0x9842, 0x9842, 0x00},
        {"256 pixels further: the same cells", 0x48, 0x0118, 0x0120, 0x9823, 0x9802, 0x00},
        {"the map's last row and column", 0x49, 0x010F, 0x0107, 0x9BFF, 0x9BDE, 0x00},
        {"with the LCD on, after the waits", 0x48, 0x0018, 0x0020, 0x9823, 0x9802, 0x91},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const u8 tile = c.kind == 0x48 ? 0xFF : 0x7F;
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                rig_set(m, {rLCDC, c.lcdc});
                rig_set(m, {rSCY, 0x03}); // the waits read the LCD's mode, not the scroll
                for (u16 a = 0x9800; a < 0x9C00; a++)
                    m->vram[a - 0x8000] = 0x11;
                rig_poke(m, sA20D, c.kind);
                rig_poke16(m, hFFB7, c.y);
                rig_poke16(m, hFFB9, c.x);
            },
            kErase);
        EXPECT_EQ(rig_peek(ctx, kNewBlock), c.kind == 0x48 ? 0x60 : 0x7F);
        EXPECT_EQ(rig_peek(ctx, sA205) | rig_peek(ctx, sA206) << 8, c.cell);
        for (u16 a = 0x9800; a < 0x9C00; a++) {
            const bool in_group = a == c.group || a == c.group + 1 || a == c.group + 0x20 || a == c.group + 0x21;
            ASSERT_EQ(ctx->vram[a - 0x8000], in_group ? tile : 0x11) << std::hex << a;
        }
        EXPECT_EQ(rig_peek16(ctx, hFFB7), c.y) << "the probe stays";
        EXPECT_EQ(ctx->f_c, 0) << "the counter's BCD step relies on it";
        gb_context_destroy(ctx);
    }
}

} // namespace
