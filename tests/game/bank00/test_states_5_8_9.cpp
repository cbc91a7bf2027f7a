// Game states 5 (game-over screen), 8 (paused game) and 9 (after a lost life).
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "tests/game/bank00/vblank_inside.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kState5 = 0x27AF, kState8 = 0x2756, kState9 = 0x311A, kReset = 0x01E5;
// What they call (stubs, or watched where they run translated), and the far jump's bank select.
constexpr u16 kClearSprites = 0x2D41, kLives = 0x0802, kSave = 0x2934, kPaused = 0x4000, kColours = 0x4505,
              kSelectBank = 0x2B0C;
constexpr u16 kPausedTail = 0x3FD0, kGameOverEnd = 0x27E5;

RigCart state_cartridge()
{
    RigCart cart = rig_game_cart();
    // In place of 31:4000 (an instrument, as the pause step is translated): a tail that leaves
    // another bank in the register without the shadow (in bank-0 free space, since the switch
    // maps away the bank the pause step lies in).
    rig_stub(&cart, 0, kPausedTail, {0x3E, 0x09, 0xEA, 0x00, 0x21, 0xC9});
    // The home-bank trampolines they call are translated: watched, so that the calls show them.
    rig_watch(kClearSprites);
    rig_watch(kSelectBank);
    return cart;
}
void paused_tail(GBContext* m) { m->pc = kPausedTail; }

struct LifeCase {
    const char* name;
    u8 timer_low, timer_high, lives, mode;
    u8 lives_after, state_after;
    std::vector<u16> log;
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
    RigCart cart = state_cartridge();
    rig_watch(kLives);
    rig_watch(kSave);
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_poke(m, sA266, c.timer_low);
            rig_poke(m, sA267, c.timer_high);
            rig_poke(m, sA22C, c.lives);
            rig_poke(m, sA2CE, c.mode);
            rig_poke(m, sA299, 0x44);
            rig_poke(m, sA2DC, 0x03);
            rig_poke(m, hFF9B, 9);
        }, kState9);
        EXPECT_EQ(rig_peek(ctx, sA22C), c.lives_after);
        EXPECT_EQ(rig_peek(ctx, hFF9B), c.state_after);
        EXPECT_EQ(rig_call_addrs(ctx), c.log);
        if (c.state_after == 9) {
            EXPECT_LT(rig_peek(ctx, rLY), 0x50); // returns above line 80
            EXPECT_EQ(rig_peek(ctx, sA299), 0x44);
        } else {
            EXPECT_EQ(rig_peek(ctx, sA299), 0);
            EXPECT_EQ(rig_peek(ctx, sA2DC), 0);
        }
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(State9, DemonstrationRestartsWithTheNextOne)
{
    RigCart cart = state_cartridge();
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        rig_poke(m, sA266, 0);
        rig_poke(m, sA22C, 0x02);
        rig_poke(m, sA2CE, 0x0F);
        rig_poke(m, sA0F0, 3);
    });
    ASSERT_TRUE(rig_run_to(ctx, kState9, kReset));
    EXPECT_EQ(rig_peek(ctx, sA0F0), 0);
    EXPECT_EQ(rig_peek(ctx, sA22C), 0x02);
    EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kClearSprites});
    gb_context_destroy(ctx);
}

TEST(State8, PausedGameRunsBank31AndReselectsTheShadowBank)
{
    RigCart cart = state_cartridge();
    rig_intercept(kPaused, paused_tail);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) { rig_select_bank(m, 0x05); }, kState8);
    // The far call's bank select, 31:4000 (with its tail in bank 0), the bank select again.
    EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{kSelectBank, 0x05}, {kPaused, 0x31}, {kPausedTail, 0x31},
                                                    {kSelectBank, 0x09}}));
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x31); // the far jump recorded bank 0x31 in the shadow
    EXPECT_EQ(ctx->rom_bank, 0x31);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

struct GameOverScreen {
    std::vector<u8> tiles = std::vector<u8>(0x1800), map = std::vector<u8>(0x300);
    GameOverScreen(RigCart* cart)
    {
        for (size_t i = 0; i < tiles.size(); i++)
            tiles[i] = (u8)(i * 13 + 1);
        for (size_t i = 0; i < map.size(); i++)
            map[i] = (u8)(i * 5 + 2);
        rig_table(cart, 0x0C, 0x4C92, tiles);
        rig_table(cart, 0x0C, 0x6492, map);
    }
};

TEST(State5, GameOverScreenTilesAndMap)
{
    RigCart cart = state_cartridge();
    const GameOverScreen screen(&cart);
    const std::vector<u8>& tiles = screen.tiles;
    const std::vector<u8>& map = screen.map;
    // Translated: 27:4505 far-jumps on to the end of the screen with bank 0x0C, which turns the
    // LCD on again.
    rig_watch(kColours);
    rig_watch(kGameOverEnd);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        for (u16 a = 0x9B00; a < 0x9C00; a++)
            m->vram[a - 0x8000] = 0x77;
        rig_poke(m, hFF8D, 0x20);
    }, kState5);
    for (size_t i = 0; i < tiles.size(); i++)
        ASSERT_EQ(ctx->vram[i], tiles[i]) << i;
    for (size_t i = 0; i < map.size(); i++)
        ASSERT_EQ(ctx->vram[0x1800 + i], map[i]) << i;
    for (u16 a = 0x9B00; a < 0x9C00; a++)
        ASSERT_EQ(ctx->vram[a - 0x8000], 0x77);
    EXPECT_EQ(rig_peek(ctx, hFF8D), 0);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x0C);
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kClearSprites, kSelectBank, kColours, kSelectBank, kGameOverEnd}));
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0xC3);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// A VBlank taken once bank 0x0C is mapped, entered from a bank that is none of the screen's: the
// tiles and the map still come from bank 0x0C.
TEST(State5, GameOverScreenAcrossAVBlank)
{
    RigCart cart = state_cartridge();
    const GameOverScreen screen(&cart);
    rig_intercept(hFFA0, rig_stub_ret_fn);
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) { rig_select_bank(m, 0x33); });
    // LD A,0x0C; LD [sA24E],A; LD [bank register],A: the bank is mapped at 0x27C0.
    ASSERT_TRUE(rig_call_with_vblank_at(ctx, kState5, 0x27C0));
    for (size_t i = 0; i < screen.tiles.size(); i++)
        ASSERT_EQ(ctx->vram[i], screen.tiles[i]) << i;
    for (size_t i = 0; i < screen.map.size(); i++)
        ASSERT_EQ(ctx->vram[0x1800 + i], screen.map[i]) << i;
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

} // namespace
