// The colour steps that the bank-0F screens, the level code and the bank-0C map screen hand to
// bank 0x24: the extra cursor sprite, the colour-variant switch, the three-band raster loop, the
// block colours of the animation, the tile-block hooks, the object-handler bank choice and the
// map screen's metasprite hook. Each ends with a far jump; the test stands in for the code it
// jumps back to and notes what arrives there.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_timing.h"
#include "tests/game/rig_cases.h"

namespace {

// What a continuation found on arrival, kept in RAM so the three runs of a case compare it.
constexpr u16 kNote = 0xCF00; // pc (2), bank, A, B, C, D, E, H, L, SP (2)
void note_arrival(GBContext* m)
{
    rig_poke16(m, kNote, m->pc);
    rig_poke(m, kNote + 2, (u8)m->rom_bank);
    const u8 regs[] = {m->a, m->b, m->c, m->d, m->e, m->h, m->l};
    for (u16 i = 0; i < 7; i++)
        rig_poke(m, (u16)(kNote + 3 + i), regs[i]);
    rig_poke16(m, kNote + 10, m->sp);
    rig_ret(m);
}
void land_at(std::initializer_list<u16> addrs)
{
    for (u16 a : addrs)
        rig_intercept(a, note_arrival);
}
u16 arrived_at(const GBContext* ctx) { return rig_peek16(ctx, kNote); }
u8 arrived_bank(const GBContext* ctx) { return rig_peek(ctx, kNote + 2); }
u8 arrived_reg(const GBContext* ctx, int i) { return rig_peek(ctx, (u16)(kNote + 3 + i)); } // A B C D E H L

u8 vram(const GBContext* ctx, int bank, u16 addr) { return ctx->vram[bank * 0x2000 + (addr - 0x8000)]; }
void set_vram(GBContext* ctx, int bank, u16 addr, u8 v) { ctx->vram[bank * 0x2000 + (addr - 0x8000)] = v; }

class ColourHooks24 : public ::testing::Test {
protected:
    void SetUp() override { rig_clear_hooks(); }
    void TearDown() override { rig_clear_hooks(); }
};

// ---- the extra cursor sprite ----------------------------------------------------------------

TEST_F(ColourHooks24, CursorSpriteFollowsEntryZero)
{
    land_at({0x6B8B});
    RigCart cart = rig_game_cart();
    struct Case {
        const char* name;
        u8 y0, x0, tile0, tile1, attr1, variant;
        u8 y4, x4, tile4, attr4;
    };
    const Case cases[] = {
        {"plain", 0x40, 0x30, 0x01, 0x02, 0x00, 0, 0x40, 0x32, 0xF4, 0x09},
        {"second variant one line up", 0x40, 0x30, 0x01, 0x02, 0x00, 1, 0x3F, 0x32, 0xF4, 0x09},
        {"variant 2 counts as the first", 0x40, 0x30, 0x01, 0x02, 0x00, 2, 0x40, 0x32, 0xF4, 0x09},
        {"Y wraps", 0x00, 0x30, 0x01, 0x02, 0x00, 1, 0xFF, 0x32, 0xF4, 0x09},
        {"mirrored arrow", 0x40, 0x30, 0x0A, 0x02, 0x20, 0, 0x40, 0x34, 0xF4, 0x09},
        {"mirrored other tile, X wraps", 0x40, 0xFE, 0x0B, 0x02, 0x2F, 0, 0x40, 0x03, 0xF4, 0x09},
        {"flipped both ways", 0x40, 0x30, 0x0A, 0x02, 0x60, 0, 0x40, 0x32, 0xF4, 0x09},
        {"mirrored behind the background", 0x40, 0x30, 0x0A, 0x02, 0xA0, 0, 0x40, 0x32, 0xF4, 0x09},
        {"mirrored with the monochrome palette bit", 0x40, 0x30, 0x0A, 0x02, 0x30, 0, 0x40, 0x32, 0xF4, 0x09},
        {"no cursor form", 0x40, 0x30, 0x0A, 0x7F, 0x20, 1, 0x00, 0x00, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x24);
            const u8 sprites[] = {c.y0, c.x0, c.tile0, 0x00, 0x11, 0x22, c.tile1, c.attr1};
            for (u16 i = 0; i < 8; i++)
                rig_poke(m, (u16)(sA100 + i), sprites[i]);
            for (u16 i = 0; i < 4; i++)
                rig_poke(m, (u16)(sA110 + i), 0x5A);
            rig_poke(m, hFFF6, c.variant);
            m->b = 0x12, m->c = 0x34, m->d = 0x56, m->e = 0x78;
        }, 0x7A3D);
        EXPECT_EQ(rig_peek(ctx, sA110), c.y4);
        EXPECT_EQ(rig_peek(ctx, sA111), c.x4);
        EXPECT_EQ(rig_peek(ctx, sA112), c.tile4);
        EXPECT_EQ(rig_peek(ctx, sA113), c.attr4);
        EXPECT_EQ(arrived_at(ctx), 0x6B8B);
        EXPECT_EQ(arrived_bank(ctx), 0x0F);
        EXPECT_EQ(arrived_reg(ctx, 1), 0x12);
        EXPECT_EQ(arrived_reg(ctx, 2), 0x34);
        EXPECT_EQ(arrived_reg(ctx, 3), 0x56);
        EXPECT_EQ(arrived_reg(ctx, 4), 0x78);
        gb_context_destroy(ctx);
    }
}

// ---- the colour-variant switch --------------------------------------------------------------

TEST_F(ColourHooks24, VariantSwitchRestartsTheScreensSetUp)
{
    const u16 setups[9] = {0x7156, 0x5208, 0x50FF, 0x5371, 0x6F56, 0x561F, 0x579A, 0x70AF, 0x5880};
    land_at({0x7156, 0x5208, 0x50FF, 0x5371, 0x6F56, 0x561F, 0x579A, 0x70AF, 0x5880});
    RigCart cart = rig_game_cart();
    for (u8 screen = 0; screen <= 8; screen++) {
        for (u8 variant : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "screen " << (int)screen << " variant " << (int)variant);
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                rig_select_bank(m, 0x24);
                rig_poke(m, hFFF6, variant);
                rig_poke(m, sA840, (u8)(0x30 + screen));
                rig_poke(m, sA1C7, 0xEE);
                rig_poke(m, sA68B, screen);
                m->b = 0xB0, m->c = 0xC0, m->d = 0xD0, m->e = 0xE0;
            }, 0x7AA2);
            EXPECT_EQ(rig_peek(ctx, hFFF6), variant == 1 ? 0 : 1);
            EXPECT_EQ(rig_peek(ctx, sA1C7), 0x30 + screen);
            EXPECT_EQ(arrived_at(ctx), setups[screen]);
            EXPECT_EQ(arrived_bank(ctx), 0x0F);
            EXPECT_EQ(arrived_reg(ctx, 1), 0xB0);
            EXPECT_EQ(arrived_reg(ctx, 4), 0xE0);
            gb_context_destroy(ctx);
        }
    }
}

// ---- the raster loop of screen 7 ------------------------------------------------------------

// Every LY read of the loop with the SCX that the display held at that moment.
struct Seen {
    u8 ly, scx;
    u64 cycle;
};
std::vector<Seen> g_seen;
void note_ly(GBContext* ctx, u16 address)
{
    if (address != rLY)
        return;
    gb_sync(ctx);
    GBPpu* p = ctx->ppu;
    u32 window = ctx->cgb_double_speed ? 2 : 4;
    u8 ly = (i32)(p->ly_changed_at + window - ctx->cycles) > 0 ? p->ly_prev : p->ly;
    g_seen.push_back({ly, p->scx, (u64)ctx->cycles});
}
u8 band_value(u8 ly, const u8 bands[3]) { return ly < 0x0F ? bands[0] : ly < 0x17 ? bands[1] : ly < 0x1F ? bands[2] : 0; }

TEST_F(ColourHooks24, RasterBandsFollowTheLine)
{
    land_at({0x682D});
    RigCart cart = rig_game_cart();
    const u8 zero[3] = {0, 0, 0};
    const u8 bands[3] = {0x11, 0x22, 0x33};
    for (const u8* b : {zero, bands}) {
        SCOPED_TRACE(b == zero ? "all bands 0" : "three bands");
        RigSetup setup = [&](GBContext* m) {
            rig_select_bank(m, 0x24);
            for (u16 i = 0; i < 3; i++)
                rig_poke(m, (u16)(sA78A + i), b[i]);
            m->e = 0xFF;
        };
        GBContext* ctx = rig_call_modes(cart, setup, 0x7BBD);
        EXPECT_EQ(arrived_at(ctx), 0x682D);
        EXPECT_EQ(arrived_reg(ctx, 4), 0x00); // E
        EXPECT_EQ(ctx->ppu->scx, 0x00);
        gb_context_destroy(ctx);

        // One more run with a tap on LY: the value written in each pass is the band of the line read.
        GBContext* m = rig_game_machine(cart, setup);
        g_seen.clear();
        gb_custom_read_tap = note_ly;
        RigResult r = rig_call(m, 0x7BBD);
        gb_custom_read_tap = nullptr;
        ASSERT_TRUE(r.returned) << r.failure;
        gb_context_destroy(m);
        ASSERT_GE(g_seen.size(), 255u);
        EXPECT_EQ((g_seen.size() - 255) % 256, 0u) << g_seen.size();
        for (size_t i = 0; i + 1 < g_seen.size(); i++)
            ASSERT_EQ(g_seen[i + 1].scx, band_value(g_seen[i].ly, b)) << "pass " << i << " line " << (int)g_seen[i].ly;
        // A pass that goes straight on takes 100 cycles in the first band, 140 in the third and
        // 120 in the second and below them (the passes that end the count also read rSCX).
        for (size_t i = 0; i + 1 < g_seen.size(); i++) {
            if (i % 256 == 254)
                continue;
            u8 ly = g_seen[i].ly;
            u64 want = ly < 0x0F ? 100 : ly < 0x17 ? 120 : ly < 0x1F ? 140 : 120;
            ASSERT_EQ(g_seen[i + 1].cycle - g_seen[i].cycle, want) << "pass " << i << " line " << (int)ly;
        }
        if (b == zero) {
            EXPECT_EQ(g_seen.size(), 255u);
        } else {
            EXPECT_GE(g_seen.back().ly, 0x1F);
            for (size_t k = 254; k + 256 < g_seen.size(); k += 256) // earlier ends of the count fell in a band
                EXPECT_LT(g_seen[k].ly, 0x1F) << k;
        }
    }
}

// The machine starts in VBlank, where no VRAM write is refused. A stand-in caller waits for
// line 0, then loops for the count at kDelay (16 cycles a turn) so that the hook's writes fall at
// different points of the line: LDH A,[rLY]; OR A; JR NZ,-5; LD A,[kDelay]; DEC A; JR NZ,-3.
constexpr u16 kDelay = 0xCF80;
std::vector<u8> from_line_0(std::initializer_list<u8> then)
{
    std::vector<u8> code;
    const u8 wait[] = {0xF0, 0x44, 0xB7, 0x20, 0xFB, 0xFA, (u8)kDelay, (u8)(kDelay >> 8), 0x3D, 0x20, 0xFD};
    for (u8 b : wait)
        code.push_back(b);
    for (u8 b : then)
        code.push_back(b);
    return code;
}
const u8 kDelays[] = {1, 10, 20, 30, 40, 50};

// ---- the block colours of the animation -----------------------------------------------------

TEST_F(ColourHooks24, AnimationBlockColoursTwoCells)
{
    land_at({0x5D15});
    RigCart cart = rig_game_cart();
    constexpr u16 kGo = 0x7F00;
    rig_stub(&cart, 0x24, kGo, from_line_0({0xC3, 0xF8, 0x7B})); // JP 0x7BF8
    for (u8 delay : kDelays) {
        SCOPED_TRACE(testing::Message() << "delay " << (int)delay);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x24);
            rig_poke(m, kDelay, delay);
            rig_poke(m, sA7BC, 0x00);
            rig_poke(m, sA460, 0x00);
            for (u16 a = 0x9890; a <= 0x9893; a++)
                set_vram(m, 0, a, 0x77), set_vram(m, 1, a, 0x44);
        }, kGo);
        EXPECT_EQ(rig_peek(ctx, sA7BC), 0x14);
        EXPECT_EQ(rig_peek(ctx, sA460), 0x18);
        EXPECT_EQ(vram(ctx, 1, 0x9891), 0x03);
        EXPECT_EQ(vram(ctx, 1, 0x9892), 0x06);
        EXPECT_EQ(vram(ctx, 1, 0x9890), 0x44);
        EXPECT_EQ(vram(ctx, 1, 0x9893), 0x44);
        EXPECT_EQ(vram(ctx, 0, 0x9891), 0x77);
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(arrived_at(ctx), 0x5D15);
        EXPECT_EQ(arrived_bank(ctx), 0x0F);
        gb_context_destroy(ctx);
    }
}

// ---- the tile-block hooks -------------------------------------------------------------------

// A caller in free space of bank 0x24 that pushes the block's address as the block routine does.
// (It starts in VBlank: away from it, the last attribute writes of a hook whose second wait ends
// late in a line fall in the next line's mode 3, as they would on the machine itself.)
constexpr u16 kPushAndGo = 0x7F00;
RigCart block_cart(u16 hook)
{
    RigCart cart = rig_game_cart();
    rig_stub(&cart, 0x24, kPushAndGo, {0xE5, 0xC3, (u8)hook, (u8)(hook >> 8)}); // PUSH HL; JP hook
    return cart;
}

TEST_F(ColourHooks24, TileBlockHooksWriteTilesAndTheFirstTilesAttribute)
{
    land_at({0x59DF});
    struct Case {
        u16 hook;
        u8 tiles[4];
        u8 entry; // the wD000 entry all four attribute cells take
    };
    const Case hooks[] = {
        {0x7B03, {0xF4, 0xF5, 0xF6, 0xF7}, 0xF4}, {0x7B43, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFF},
        {0x7B80, {0x7F, 0x7F, 0x7F, 0x7F}, 0x7F}};
    // Where the LCD is at the call: wherever the machine starts, drawing a line (VRAM refuses
    // writes until its pixels are out), or at the start of VBlank (VRAM free: no wait).
    enum When { kAnywhere, kDrawing, kVBlank };
    struct Place {
        u16 at;
        When when;
    };
    // Column 5 of row 2, and column 31, whose right-hand cells lie in column 0 of the next rows.
    const Place places[] = {{0x9845, kAnywhere}, {0x985F, kAnywhere}, {0x9845, kDrawing}, {0x9845, kVBlank}};
    for (const Case& h : hooks) {
        RigCart cart = block_cart(h.hook);
        for (auto [at, when] : places) {
            SCOPED_TRACE(testing::Message() << std::hex << h.hook << " at " << at << ", LCD case " << when);
            const u16 cells[4] = {at, (u16)(at + 1), (u16)(at + 0x20), (u16)(at + 0x21)};
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                rig_select_bank(m, 0x24);
                for (u16 i = 0; i < 0x100; i++)
                    m->wram[2 * 0x1000 + i] = (u8)(0x40 + i); // other entries: other values
                m->wram[2 * 0x1000 + h.entry] = 0x0A;
                rig_set(m, {rSVBK, 1}); // the hook maps the table's bank itself
                for (u16 a = 0x9840; a < 0x98A0; a++)
                    set_vram(m, 0, a, 0x11), set_vram(m, 1, a, 0x22);
                gb_set_hl(m, at);
                m->d = 0x00, m->e = 0x1F;
                m->b = 0xBB, m->c = 0xCC;
                if (when == kDrawing)
                    while (m->ppu->mode != 3)
                        gb_tick(m, 4);
                if (when == kVBlank) {
                    while (gb_read8(m, rLY) != 0x90)
                        gb_tick(m, 4);
                }
            }, kPushAndGo);
            if (when == kVBlank) {
                gb_sync(ctx);
                EXPECT_GE(gb_read8(ctx, rLY), 0x90) << "done within VBlank";
            }
            for (int i = 0; i < 4; i++) {
                EXPECT_EQ(vram(ctx, 0, cells[i]), h.tiles[i]) << i;
                EXPECT_EQ(vram(ctx, 1, cells[i]), 0x0A) << i;
            }
            int changed = 0;
            for (u16 a = 0x9840; a < 0x98A0; a++)
                changed += vram(ctx, 0, a) != 0x11;
            EXPECT_EQ(changed, 4); // nothing beside the block
            EXPECT_EQ(ctx->wram_bank, 1); // rSVBK 0
            EXPECT_EQ(ctx->vram_bank, 0);
            EXPECT_EQ(arrived_at(ctx), 0x59DF);
            EXPECT_EQ(arrived_bank(ctx), 0x01);
            EXPECT_EQ(arrived_reg(ctx, 3), 0x00); // DE = 0x001F
            EXPECT_EQ(arrived_reg(ctx, 4), 0x1F);
            EXPECT_EQ(arrived_reg(ctx, 1), 0xBB);
            gb_context_destroy(ctx);
        }
    }
}

TEST_F(ColourHooks24, ObjectHandlerBankChoice)
{
    land_at({0x3A1C});
    RigCart cart = rig_game_cart();
    const struct {
        u8 kind, flag, bank;
    } cases[] = {{0x63, 1, 0x3E}, {0x63, 0, 0x19}, {0x63, 2, 0x19}, {0x62, 1, 0x19}, {0x00, 0, 0x19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << (int)c.kind << " " << (int)c.flag);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x24);
            rig_poke(m, sAFCA, c.kind);
            rig_poke(m, hFFF5, c.flag);
            m->b = 1, m->c = 2, m->d = 3, m->e = 4;
        }, 0x7C44);
        EXPECT_EQ(arrived_at(ctx), 0x3A1C);
        EXPECT_EQ(arrived_bank(ctx), c.bank);
        EXPECT_EQ(rig_peek(ctx, sA24E), c.bank);
        EXPECT_EQ(arrived_reg(ctx, 1), 1);
        EXPECT_EQ(arrived_reg(ctx, 2), 2);
        EXPECT_EQ(arrived_reg(ctx, 3), 3);
        EXPECT_EQ(arrived_reg(ctx, 4), 4);
        gb_context_destroy(ctx);
    }
}

// ---- the map screen's metasprite hook -------------------------------------------------------

TEST_F(ColourHooks24, MapScreenMetaspriteParameters)
{
    land_at({0x416A});
    RigCart cart = rig_game_cart();
    constexpr u16 kPushAF = 0x7F10;
    rig_stub(&cart, 0x24, kPushAF, {0xF5, 0xC3, 0x61, 0x7C}); // PUSH AF; JP 0x7C61
    for (u8 count : {0xFF, 0x76, 0x75, 0x01}) {
        SCOPED_TRACE((int)count);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_select_bank(m, 0x24);
            rig_poke(m, sA278, count);
            rig_poke(m, hFFC2, 0x28);
            rig_poke(m, hFFBB, 0x01);
            m->a = (u8)(0xD3 + (count >> 5)); // as the map screen pushes it
            m->b = 0x0B, m->e = 0x0E;
        }, kPushAF);
        EXPECT_EQ(rig_peek(ctx, hFFC6), count == 0xFF ? 0xDA : count == 0x01 ? 0xD3 : 0xD6);
        EXPECT_EQ(rig_peek(ctx, hFFC5), 0x28);
        EXPECT_EQ(rig_peek(ctx, hFFBB), count >= 0x76 ? 0x00 : 0x01);
        EXPECT_EQ(arrived_at(ctx), 0x416A);
        EXPECT_EQ(arrived_bank(ctx), 0x0C);
        EXPECT_EQ(arrived_reg(ctx, 1), 0x0B);
        EXPECT_EQ(arrived_reg(ctx, 4), 0x0E);
        gb_context_destroy(ctx);
    }
}

TEST(ColourHooks24Layout, EntriesAndData)
{
    rig_expect_entries(0x24, {{"func_24_7a3d", 0x7A3D}, {"func_24_7aa2", 0x7AA2}, {"func_24_7bbd", 0x7BBD},
                              {"func_24_7bf8", 0x7BF8}, {"func_24_7b03", 0x7B03}, {"func_24_7b43", 0x7B43},
                              {"func_24_7b80", 0x7B80}, {"func_24_7c44", 0x7C44}, {"func_24_7c61", 0x7C61}});
    rig_expect_no_code(0x24, {{0x7C24, 0x7C37}});
    rig_expect_translated(0x24, {0x7A3D, 0x7AA2, 0x7BBD, 0x7BF8, 0x7B03, 0x7B43, 0x7B80, 0x7C44, 0x7C61});
}

} // namespace
