// The pause of a level: the pulsing darkened copy of the level's BG palettes, Start back to the
// level with its own palettes, Select out to the map screen where the level allows it.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

// Runs the routine at 31:4000 on a prepared machine and checks what it leaves in memory. paused()
// lays down the palettes and marker values, the call runs, and the tests then compare the copy at
// wD240 with darkened(), a separate model of the arithmetic, or check the state, request and sound
// cells for each key combination. Two more tests call the darkening at 0x4084 by itself and pin
// where instructions begin.
constexpr u16 kPause = 0x4000;

// Indexes the flat WRAM array, so the result does not depend on the bank the routine left
// selected. Colours are stored low byte first.
u16 colour_at(const GBContext* ctx, u16 addr) // WRAM bank 2
{
    return (u16)(ctx->wram[0x2000 + (addr - 0xD000)] | ctx->wram[0x2000 + (addr - 0xD000) + 1] << 8);
}

// The darkening as the pause does it: each component lowered and held at 0; green is kept
// doubled (its low bit is lost).
u16 darkened(u16 c, u8 red, u8 green2, u8 blue4)
{
    u8 lo = (u8)c, hi = (u8)(c >> 8);
    // Going below 0 wraps to a large byte, which the range check turns into 0: 5 - 8 gives 0xFD.
    // An amount above 0xE0 could wrap back into range and escape the check.
    u8 r = (u8)((lo & 0x1F) - red);
    if (r >= 0x20)
        r = 0;
    // Green straddles both bytes: three low bits from lo, two high bits from hi, placed to give
    // twice the 5-bit value (0 to 0x3E).
    u8 g = (u8)(((((lo & 0xE0) >> 4) | ((hi & 0x03) << 4)) & 0x3E) - green2);
    if (g >= 0x40)
        g = 0;
    // Blue stays in place within hi and so counts in fours: 0x10 lowers it by 4 steps.
    u8 b = (u8)((hi & 0x7C) - blue4);
    if (b >= 0x80)
        b = 0;
    // White less 0x08, 0x08, 0x10 leaves r = 0x17, g = 0x36, b = 0x6C, which pack into 0x6F77.
    return (u16)((u8)(r | ((g << 4) & 0xE0)) | (u8)(b | ((g >> 4) & 0x03)) << 8);
}

// Some values sit on the edge of the clamp: red 8 in 0x0108 reaches exactly 0 when light, red 0x11
// in 0x1111 falls one short of the deep 0x12.
const u16 kColours[32] = {0x7FFF, 0x0000, 0x0005, 0x7C00, 0x03E0, 0x001F, 0x1234, 0x5555, 0x2AAA, 0x0421, 0x7BDE,
                          0x0842, 0x6318, 0x18C6, 0x4210, 0x3DEF, 0x0108, 0x0888, 0x1111, 0x7FE0, 0x001C, 0x0014,
                          0x0300, 0x0060, 0x5000, 0x0400, 0x0020, 0x0001, 0x7000, 0x00E0, 0x0C00, 0x7F00};

void paused(GBContext* m, u8 frame, u8 pressed, u8 flags)
{
    rig_select_bank(m, 0x31);
    for (u16 i = 0; i < 32; i++) {
        m->wram[0x2200 + 2 * i] = (u8)kColours[i];
        m->wram[0x2200 + 2 * i + 1] = (u8)(kColours[i] >> 8);
    }
    // Filled with 0xEE so that a colour the routine failed to write shows up.
    memset(m->wram + 0x2240, 0xEE, 0x40);
    rig_poke(m, hFF97, frame);
    rig_poke(m, hFF81, pressed);
    rig_poke(m, sA27D, flags);
    rig_poke(m, hFF9B, 8);
    rig_poke(m, hFFF8, 0);
    rig_poke(m, sA45E, 1);
    rig_poke(m, sA810, 0xD2);
    rig_poke(m, sA811, 0x1E);
    rig_poke(m, sA27F, 0x00);
    rig_poke(m, sA280, 0x00);
    // 0x5A differs from the 2 and 0 that Select's exit writes, so untouched cells can be told
    // apart.
    for (u16 v : {sA224, sA2C8, sA299, sA2B4, sA50D})
        rig_poke(m, v, 0x5A);
}

TEST(Pause, DarkensByTurnsLightAndDeep)
{
    RigCart cart = rig_game_cart();
    // Bit 4 of the frame picks the depth, which changes every 16 frames: 0x0F and 0x10 lie on
    // either side of a change.
    for (u8 frame : {0x00, 0x0F, 0x10, 0x1F, 0x20, 0xF3}) {
        bool deep = frame & 0x10;
        SCOPED_TRACE((int)frame);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) { paused(m, frame, 0x00, 0x80); }, kPause);
        for (u16 i = 0; i < 32; i++) {
            u16 want = deep ? darkened(kColours[i], 0x12, 0x10, 0x10) : darkened(kColours[i], 0x08, 0x08, 0x10);
            ASSERT_EQ(colour_at(ctx, (u16)(wD240 + 2 * i)), want) << i;
            ASSERT_EQ(colour_at(ctx, (u16)(wD200 + 2 * i)), kColours[i]) << i;
        }
        EXPECT_EQ(colour_at(ctx, wD240), deep ? 0x6EED : 0x6F77); // white
        EXPECT_EQ(colour_at(ctx, 0xD242), 0x0000);                  // black
        EXPECT_EQ(colour_at(ctx, 0xD244), 0x0000);                  // red 5 at 0, not wrapped
        EXPECT_EQ(rig_peek(ctx, hFFE8), deep ? 0x12 : 0x08);
        EXPECT_EQ(rig_peek(ctx, hFFE9), deep ? 0x10 : 0x08);
        EXPECT_EQ(rig_peek(ctx, hFFEA), 0x10);
        EXPECT_EQ(rig_peek(ctx, hFFF8), 6);
        EXPECT_EQ(rig_peek(ctx, hFF9B), 8);
        EXPECT_EQ(ctx->wram_bank, 2) << "until the next VBlank serves request 6";
        gb_context_destroy(ctx);
    }
}

TEST(Pause, KeysResumeOrLeave)
{
    RigCart cart = rig_game_cart();
    struct Case {
        const char* name;
        u8 pressed, flags;
        u8 state, request, sound;
        bool left; // Select's exit
    };
    // Start counts whatever else is pressed, while Select must come alone and needs bit 7 of the
    // flags: 0x0C resumes, 0x05 stays paused.
    const Case cases[] = {
        {"Start", 0x08, 0x00, 4, 5, 2, false},
        {"Start with Select", 0x0C, 0x80, 4, 5, 2, false},
        {"Start with A", 0x09, 0x80, 4, 5, 2, false},
        {"Select, level allows", 0x04, 0x80, 0x14, 6, 2, true},
        {"Select, other flags only", 0x04, 0x7F, 8, 6, 1, false},
        {"Select with A", 0x05, 0x80, 8, 6, 1, false},
        {"nothing new", 0x00, 0xFF, 8, 6, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) { paused(m, 0x00, c.pressed, c.flags); }, kPause);
        EXPECT_EQ(rig_peek(ctx, hFF9B), c.state);
        EXPECT_EQ(rig_peek(ctx, hFFF8), c.request);
        EXPECT_EQ(rig_peek(ctx, sA45E), c.sound);
        bool resumed = c.state == 4;
        EXPECT_EQ(rig_peek(ctx, sA27F), resumed ? 0xD2 : 0x00);
        EXPECT_EQ(rig_peek(ctx, sA280), resumed ? 0x1E : 0x00);
        EXPECT_EQ(rig_peek(ctx, sA224), c.left ? 2 : 0x5A);
        for (u16 v : {sA2C8, sA299, sA2B4, sA50D})
            EXPECT_EQ(rig_peek(ctx, v), c.left ? 0 : 0x5A) << std::hex << v;
        // Both exits select bank 1 again; only staying paused leaves bank 2.
        EXPECT_EQ(ctx->wram_bank, c.state == 8 ? 2 : 1);
        gb_context_destroy(ctx);
    }
}

TEST(Pause, DarkeningKeepsEveryRegister)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        paused(m, 0, 0, 0);
        rig_set(m, {rSVBK, 2});
        // The direct call bypasses the code that sets the amounts. These are one step of each
        // component, so white becomes 0x7BDE.
        rig_poke(m, hFFE8, 1), rig_poke(m, hFFE9, 2), rig_poke(m, hFFEA, 4);
        // Each register gets its own value, so a swapped pair fails as well as a lost one.
        m->a = 0x12, m->b = 0x34, m->c = 0x56, m->d = 0x78, m->e = 0x9A, m->h = 0xBC, m->l = 0xDE;
        m->f_z = 1, m->f_n = 0, m->f_h = 1, m->f_c = 0;
    }, 0x4084);
    EXPECT_EQ(ctx->a, 0x12);
    EXPECT_EQ(ctx->b, 0x34);
    EXPECT_EQ(ctx->c, 0x56);
    EXPECT_EQ(ctx->d, 0x78);
    EXPECT_EQ(ctx->e, 0x9A);
    EXPECT_EQ(ctx->h, 0xBC);
    EXPECT_EQ(ctx->l, 0xDE);
    EXPECT_EQ(ctx->f_z, 1);
    EXPECT_EQ(ctx->f_h, 1);
    EXPECT_EQ(ctx->f_c, 0);
    EXPECT_EQ(colour_at(ctx, wD240), darkened(0x7FFF, 1, 2, 4));
    gb_context_destroy(ctx);
}

TEST(Pause, Layout)
{
    rig_expect_entries(0x31, {{"func_31_4000", 0x4000}, {"func_31_406a", 0x406A}, {"func_31_4077", 0x4077},
                              {"func_31_4084", 0x4084}});
    rig_expect_starts(0x31, {0x4008, 0x4011, 0x4014, 0x408D});
    // An address inside an instruction maps back to that instruction's first byte.
    EXPECT_EQ(rig_code_at(0x31, 0x4001), 0x4000); // operand bytes
    EXPECT_EQ(rig_code_at(0x31, 0x408E), 0x408D);
}

} // namespace
