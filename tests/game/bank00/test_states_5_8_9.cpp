// Game states 5 (game-over screen), 8 (paused game) and 9 (after a lost life).
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "tests/game/bank00/level_rig.h"

namespace {

constexpr u16 kState5 = 0x27AF, kState8 = 0x2756, kState9 = 0x311A, kReset = 0x01E5;
constexpr u8 kClearSprites = 0x41, kLives = 0x02, kSave = 0x34, kPaused = 0x31, kColours = 0x27;

std::vector<u8> state_cartridge()
{
    std::vector<u8> rom = level_cartridge();
    level_stub(&rom, 0, 0x2D41, kClearSprites);
    // 0x0802: 0xA21A = 0, A = lives.
    level_stub_then(&rom, 0, 0x0802, kLives, {0xAF, 0xEA, 0x1A, 0xA2, 0xFA, 0x2C, 0xA2, 0xC9});
    level_stub(&rom, 0, 0x2934, kSave);
    // 31:4000 leaves another bank in the register without the shadow (through bank-0 free
    // space, since the switch maps away the stub itself).
    rig_place(&rom, 0, 0x3FD0, {0x3E, 0x09, 0xEA, 0x00, 0x21, 0xC9});
    level_stub_then(&rom, 0x31, 0x4000, kPaused, {0xC3, 0xD0, 0x3F});
    level_stub(&rom, 0x27, 0x4505, kColours);
    return rom;
}

struct LifeCase {
    const char* name;
    u8 timer_low, timer_high, lives, mode;
    u8 lives_after, state_after;
    std::vector<u8> log;
};

TEST(State9, TakesTheLifeWhenTheTimerIsOut)
{
    const LifeCase cases[] = {
        {"timer running", 0x05, 0x00, 0x03, 0, 0x03, 9, {}},
        {"last life", 0x00, 0x00, 0x01, 0, 0x00, 0x14, {kClearSprites, kLives, kSave}},
        {"no life left", 0x00, 0x00, 0x00, 0, 0x99, 5, {kClearSprites, kLives}},
        {"BCD borrow", 0x00, 0x00, 0x10, 0, 0x09, 0x14, {kClearSprites, kLives, kSave}},
        {"only the low byte counts", 0x00, 0x03, 0x05, 0, 0x04, 0x14, {kClearSprites, kLives, kSave}},
    };
    std::vector<u8> rom = state_cartridge();
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = level_call(rom, [&](GBContext* m) {
            rig_poke(m, 0xA266, c.timer_low);
            rig_poke(m, 0xA267, c.timer_high);
            rig_poke(m, 0xA22C, c.lives);
            rig_poke(m, 0xA2CE, c.mode);
            rig_poke(m, 0xA299, 0x44);
            rig_poke(m, 0xA2DC, 0x03);
            m->hram[0x1B] = 9;
        }, kState9);
        EXPECT_EQ(rig_peek(ctx, 0xA22C), c.lives_after);
        EXPECT_EQ(ctx->hram[0x1B], c.state_after);
        EXPECT_EQ(level_log(ctx), c.log);
        if (c.state_after == 9) {
            EXPECT_LT(ctx->io[0x44], 0x50); // returns above line 80
            EXPECT_EQ(rig_peek(ctx, 0xA299), 0x44);
        } else {
            EXPECT_EQ(rig_peek(ctx, 0xA299), 0);
            EXPECT_EQ(rig_peek(ctx, 0xA2DC), 0);
        }
        gb_context_destroy(ctx);
    }
}

TEST(State9, DemonstrationRestartsWithTheNextOne)
{
    std::vector<u8> rom = state_cartridge();
    GBContext* ctx = level_machine(rom, [](GBContext* m) {
        rig_poke(m, 0xA266, 0);
        rig_poke(m, 0xA22C, 0x02);
        rig_poke(m, 0xA2CE, 0x0F);
        rig_poke(m, 0xA0F0, 3);
    });
    ASSERT_TRUE(level_run_to(ctx, kState9, kReset));
    EXPECT_EQ(rig_peek(ctx, 0xA0F0), 0);
    EXPECT_EQ(rig_peek(ctx, 0xA22C), 0x02);
    EXPECT_EQ(level_log(ctx), std::vector<u8>{kClearSprites});
    gb_context_destroy(ctx);
}

TEST(State8, PausedGameRunsBank31AndReselectsTheShadowBank)
{
    std::vector<u8> rom = state_cartridge();
    GBContext* ctx = level_call(rom, [](GBContext* m) { rig_select_bank(m, 0x05); }, kState8);
    EXPECT_EQ(level_log(ctx), std::vector<u8>{kPaused});
    EXPECT_EQ(rig_peek(ctx, 0xA24E), 0x31); // the far jump recorded bank 0x31 in the shadow
    EXPECT_EQ(ctx->rom_bank, 0x31);
    gb_context_destroy(ctx);
}

TEST(State5, GameOverScreenTilesAndMap)
{
    std::vector<u8> rom = state_cartridge();
    std::vector<u8> tiles(0x1800), map(0x300);
    for (size_t i = 0; i < tiles.size(); i++)
        tiles[i] = (u8)(i * 13 + 1);
    for (size_t i = 0; i < map.size(); i++)
        map[i] = (u8)(i * 5 + 2);
    rig_place(&rom, 0x0C, 0x4C92, tiles);
    rig_place(&rom, 0x0C, 0x6492, map);
    GBContext* ctx = level_call(rom, [](GBContext* m) {
        for (u16 a = 0x9B00; a < 0x9C00; a++)
            m->vram[a - 0x8000] = 0x77;
        m->hram[0x0D] = 0x20;
    }, kState5);
    for (size_t i = 0; i < tiles.size(); i++)
        ASSERT_EQ(ctx->vram[i], tiles[i]) << i;
    for (size_t i = 0; i < map.size(); i++)
        ASSERT_EQ(ctx->vram[0x1800 + i], map[i]) << i;
    for (u16 a = 0x9B00; a < 0x9C00; a++)
        ASSERT_EQ(ctx->vram[a - 0x8000], 0x77);
    EXPECT_EQ(ctx->hram[0x0D], 0);
    EXPECT_EQ(rig_peek(ctx, 0xA24E), 0x27);
    EXPECT_EQ(level_log(ctx), (std::vector<u8>{kClearSprites, kColours}));
    EXPECT_EQ(ctx->io[0x40] & 0x80, 0); // the LCD stays off for the colour code
    gb_context_destroy(ctx);
}

} // namespace
