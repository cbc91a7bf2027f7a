// The level start (game state 3): the level's tile graphics from the per-level tables, the
// attribute table and block map, the status window, the whole background map around the start
// camera, the hand-over to state 4 or 0x23; the redraw from a saved camera; and a synthetic
// level run from its preparation (state 2) through the level start into its first in-level
// frame in the main loop, with the VBlank handler between.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"
#include "tests/game/whole/whole_cart.h"
#include "tests/game/whole/whole_levels.h"

namespace {

constexpr u16 kLevelStart = 0x04F1, kGraphics = 0x0669, kMap = 0x0698, kStatusWindow = 0x07DB, kRedraw = 0x0816;
// What they call in other banks and parts: the attribute table (bank 0x21), the queue flush (bank
// 0x24), the status window (bank 0x24), the level's object list (bank 3) and the level's palettes
// (bank 0x26) (watched); the bank select (a stub).
constexpr u16 kAttributes = 0x732C, kFlush = 0x79B5, kWindow = 0x7912, kSelectBank = 0x2B0C, kObjects = 0x6BBB,
              kPalettes = 0x7CD6;
// Bank 3's pointers to the levels' compact object lists, by level number.
constexpr u16 kObjectLists = 0x6037;

// The routines of banks 3, 0x21 and 0x24 and the bank select run translated: their calls are
// watched for the test.
struct WatchedCalls {
    WatchedCalls()
    {
        rig_clear_hooks();
        for (u16 a : {kAttributes, kFlush, kWindow, kObjects, kPalettes, kSelectBank})
            rig_watch(a);
    }
    ~WatchedCalls() { rig_clear_hooks(); }
};

// A byte that tells its source: bank and address.
u8 pattern(u16 bank, u16 addr) { return (u8)(addr * 7 + (addr >> 8) * 3 + bank * 13); }

std::vector<u8> pattern_bytes(u16 bank, u16 addr, u16 count)
{
    std::vector<u8> v(count);
    for (u16 i = 0; i < count; i++)
        v[i] = pattern(bank, (u16)(addr + i));
    return v;
}

void expect_vram(const GBContext* c, u16 dst, u16 bank, u16 src, u16 count, const char* what)
{
    for (u16 i = 0; i < count; i++)
        ASSERT_EQ(c->vram[dst - 0x8000 + i], pattern(bank, (u16)(src + i))) << what << " at 0x" << std::hex << dst + i;
}

// ---- the graphics load ----------------------------------------------------------------------

// Bank 7 holds the four graphics sets at 0x4000 + 0x400 * g, bank 0x1B its 0x300-byte blocks;
// levels take their two other copies from banks 0x32/0x33 (level 1) and 0x34/0x35 (level 3).
constexpr u16 kSetSource[4] = {0x4000, 0x4400, 0x4800, 0x4C00};

RigCart graphics_cartridge()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> sets;
    for (u16 s : kSetSource) {
        sets.push_back((u8)s);
        sets.push_back((u8)(s >> 8));
    }
    rig_table(&cart, 0, 0x0763, sets);
    for (u16 s : kSetSource)
        rig_table(&cart, 0x07, s, pattern_bytes(0x07, s, 0x380));
    rig_table(&cart, 0x1B, 0x7000, pattern_bytes(0x1B, 0x7000, 0xC00));
    // Level 1 (and 0x41, whose 4 * index is 4 in eight bits) and level 3.
    rig_table(&cart, 0, 0x362A + 4, {0x32, 0x99, 0x00, 0x50});
    rig_table(&cart, 0, 0x36AA + 4, {0x33, 0x99, 0x00, 0x60});
    rig_table(&cart, 0, 0x362A + 12, {0x34, 0x99, 0x80, 0x51});
    rig_table(&cart, 0, 0x36AA + 12, {0x35, 0x99, 0x40, 0x62});
    for (u16 b : {0x32, 0x34})
        rig_table(&cart, b, 0x5000, pattern_bytes(b, 0x5000, 0x600));
    for (u16 b : {0x33, 0x35})
        rig_table(&cart, b, 0x6000, pattern_bytes(b, 0x6000, 0x900));
    return cart;
}

struct GraphicsCase {
    const char* name;
    u8 level, graphics, animation, set_before;
    u8 set_after, animation_after;
    u8 bank3, bank4; // the banks of the level's two table entries
    u16 src3, src4;
};

TEST(LevelGraphics, CopiesAndPerLevelBytes)
{
    const GraphicsCase cases[] = {
        {"set 0, low nibble 0 clears bit 4", 0x01, 0x00, 0xFF, 0xFD, 0x0D, 0x00, 0x32, 0x33, 0x5000, 0x6000},
        {"set 1, low nibble 1 clears bit 4", 0x03, 0x11, 0x04, 0x13, 0x03, 0x05, 0x34, 0x35, 0x5180, 0x6240},
        {"set 2, low nibble 2 sets bit 4", 0x01, 0x22, 0x00, 0x01, 0x11, 0x01, 0x32, 0x33, 0x5000, 0x6000},
        {"set 3 of level 0x41: 4 * index in eight bits", 0x41, 0x3F, 0x7F, 0xE0, 0x10, 0x80, 0x32, 0x33, 0x5000,
         0x6000},
    };
    RigCart cart = graphics_cartridge();
    for (const GraphicsCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigCart row = cart;
        rig_table(&row, 0, (u16)(0x360A + c.level), {c.graphics});
        rig_table(&row, 0, (u16)(0x35EA + c.level), {c.animation});
        GBContext* ctx = rig_call_modes(row, [&](GBContext* m) {
            gb_write8(m, rLCDC, 0x00); // the level start has switched the LCD off
            for (u16 a = 0x8000; a < 0x9C00; a++)
                m->vram[a - 0x8000] = 0x5A;
            rig_poke(m, sA269, c.level);
            rig_poke(m, sA21A, c.set_before);
            rig_select_bank(m, 0x30);
        }, kGraphics);
        const u8 g = c.graphics >> 4;
        expect_vram(ctx, 0x8E80, 0x07, kSetSource[g], 0x380, "graphics set");
        expect_vram(ctx, 0x8800, 0x1B, (u16)(0x7000 + 0x300 * g), 0x300, "status digits and level tiles");
        expect_vram(ctx, 0x8B00, c.bank3, c.src3, 0x380, "table 0x362A");
        expect_vram(ctx, 0x9200, c.bank4, c.src4, 0x600, "table 0x36AA");
        for (u16 a : {0x8000, 0x87FF, 0x9800, 0x9BFF})
            EXPECT_EQ(ctx->vram[a - 0x8000], 0x5A) << std::hex << a;
        EXPECT_EQ(rig_peek(ctx, sA2D2), c.graphics);
        EXPECT_EQ(rig_peek(ctx, sA21A), c.set_after);
        EXPECT_EQ(rig_peek(ctx, sA299), c.animation_after);
        EXPECT_EQ(ctx->a, c.animation_after);
        EXPECT_EQ(rig_peek(ctx, sA24E), c.bank4) << "the bank of the last copy stays, recorded";
        EXPECT_EQ(ctx->rom_bank, c.bank4);
        gb_context_destroy(ctx);
    }
}

// ---- the attribute table, block map and status window ------------------------------------------

// A level bank whose map 0 is 48 rows of one kind each (row r holds kind r), run-length coded.
constexpr u8 kLevelBank = 0x3B;

void place_row_map(RigCart* cart)
{
    rig_table(cart, kLevelBank, 0x42F0, {0x00, 0x44});
    std::vector<u8> stream;
    for (int r = 0; r < 48; r++)
        stream.insert(stream.end(), {(u8)(0x80 | r), 0xFF});
    rig_table(cart, kLevelBank, 0x4400, stream);
}

TEST(LevelStart, AttributeTableInBank21ThenTheBlockMapInTheLevelBank)
{
    WatchedCalls watched;
    RigCart cart = rig_game_cart();
    place_row_map(&cart);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_select_bank(m, kLevelBank);
        rig_poke(m, sA812, 0x00);
    }, kMap);
    EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{kAttributes, 0x21}}));
    for (u32 a = 0xB000; a < 0xE000; a += 0x55)
        ASSERT_EQ(rig_peek(ctx, (u16)a), (u8)((a - 0xB000) >> 8)) << std::hex << a;
    EXPECT_EQ(rig_peek(ctx, sA24E), kLevelBank);
    EXPECT_EQ(ctx->rom_bank, kLevelBank);
    gb_context_destroy(ctx);
}

TEST(LevelStart, StatusWindowInBank24ThenTheLevelBankAgain)
{
    WatchedCalls watched;
    GBContext* ctx = rig_call_modes(rig_game_cart(), [](GBContext* m) { rig_select_bank(m, kLevelBank); },
                                    kStatusWindow);
    EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{kWindow, 0x24}, {kSelectBank, 0x24}}));
    EXPECT_EQ(rig_peek(ctx, sA24E), kLevelBank);
    EXPECT_EQ(ctx->rom_bank, kLevelBank);
    gb_context_destroy(ctx);
}

// ---- the level start ------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    u16 cam_y, cam_x;
    u8 playback, fade;
    u8 scy, scx;
    u8 state, timer_low;
    u8 music;
};

// The camera Y of each fill pass, as the queue flush finds it.
std::map<const GBContext*, std::vector<u16>> s_fill_cameras;
void note_fill_camera(GBContext* c) { s_fill_cameras[c].push_back(rig_peek16(c, hFFC8)); }

// The camera Y of the 16 fill passes: the start camera, then a block lower each pass, the high
// byte cut to four bits from the first step on.
std::vector<u16> fill_cameras(u16 start)
{
    std::vector<u16> v = {start};
    for (int i = 1; i < 16; i++) {
        const u16 y = v.back();
        const u16 low = (u16)((y & 0xFF) + 0x10);
        v.push_back((u16)(((((y >> 8) + (low >> 8)) & 0x0F) << 8) | (low & 0xFF)));
    }
    return v;
}

// The background map after a fill whose 16 block rows from camera Y - 0x78 lie inside the row
// map (row r all kind r): each block row's two tile rows hold its kind's four tiles on every
// column, whatever the camera X.
void expect_filled_background(const GBContext* c, u16 cam_y)
{
    const int top = ((cam_y - 0x78) & 0x0FFF) >> 4;
    for (int r = top; r < top + 16; r++)
        for (int k = 0; k < 64; k++) {
            const int tile_row = 2 * (r % 16) + k / 32, tile_column = k % 32;
            const u16 at = (u16)(0x9800 + tile_row * 32 + tile_column);
            ASSERT_EQ(c->vram[at - 0x8000], (u8)(4 * r + 2 * (k / 32) + (k & 1)))
                << std::hex << "BG 0x" << at << " of block row 0x" << r;
        }
}

TEST(LevelStart, FromTheHeaderToState4Or0x23)
{
    WatchedCalls watched;
    rig_observe(kFlush, note_fill_camera);
    const StartCase cases[] = {
        {"level music", 0x0148, 0x0180, 0, 0, 0xD0, 0x50, 4, 0x00, 0x21},
        {"no music while input plays back", 0x0148, 0x0180, 1, 0, 0xD0, 0x50, 4, 0x00, 0x00},
        {"fade: state 0x23 with 0x00FF frames", 0x0148, 0x0180, 0, 1, 0xD0, 0x50, 0x23, 0xFF, 0x21},
        {"shadows hold low bytes only", 0x0050, 0x0020, 0, 0, 0xD8, 0xF0, 4, 0x00, 0x21},
        {"camera Y past 0x1000 is restored whole", 0x1F48, 0x0FF0, 0, 0, 0xD0, 0xC0, 4, 0x00, 0x21},
    };
    RigCart cart = rig_game_cart();
    place_row_map(&cart);
    rig_table(&cart, 0, 0x1F51 + 5, {0x6C});
    rig_table(&cart, 0, 0x360A + 5, {0x00});
    rig_table(&cart, 0, 0x35EA + 5, {0x04});
    rig_table(&cart, 0, 0x362A + 20, {0x32, 0x00, 0x00, 0x50});
    rig_table(&cart, 0, 0x36AA + 20, {0x33, 0x00, 0x00, 0x60});
    rig_table(&cart, 0x03, kObjectLists + 2 * 5, {0x00, 0x70});
    rig_table(&cart, 0x03, 0x7000, {0xFF}); // level 5 has no objects
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        s_fill_cameras.clear();
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            for (u16 i = 0; i < 0x100; i++)
                rig_poke(m, (u16)(sA600 + i), (u8)i); // kind k shows tiles 4k .. 4k + 3
            rig_poke(m, sA2D2, 0x77);
            rig_poke(m, sA269, 5);
            rig_poke(m, sA258, kLevelBank);
            rig_poke(m, sA812, 0x00);
            rig_poke16(m, sA804, c.cam_y);
            rig_poke16(m, sA806, c.cam_x);
            rig_poke(m, sA80E, 0x21);
            rig_poke(m, sA80F, 0xE4);
            rig_poke(m, sA810, 0xD2);
            rig_poke(m, sA811, 0x93);
            rig_poke(m, sA2CE, c.playback);
            rig_poke(m, sA2D5, c.fade);
            rig_poke(m, hFF9B, 3);
            for (u16 a : {sA211, sA266, sA267, sA217, sA880, sA890, sA2E0, sA2E3})
                rig_poke(m, a, 0x77);
            rig_poke(m, sA468, 0);
        }, kLevelStart);
        EXPECT_EQ(rig_peek(ctx, sA27E), 0xE4);
        EXPECT_EQ(rig_peek(ctx, sA27F), 0xD2);
        EXPECT_EQ(rig_peek(ctx, sA280), 0x93);
        EXPECT_EQ(rig_peek(ctx, rBGP), 0xE4);
        EXPECT_EQ(rig_peek(ctx, rOBP0), 0xD2);
        EXPECT_EQ(rig_peek(ctx, rOBP1), 0x93);
        EXPECT_EQ(rig_peek16(ctx, hFFC8), c.cam_y);
        EXPECT_EQ(rig_peek16(ctx, hFFCA), c.cam_x);
        EXPECT_EQ(rig_peek(ctx, sA2B0), c.scy);
        EXPECT_EQ(rig_peek(ctx, sA2B1), c.scx);
        EXPECT_EQ(rig_peek(ctx, rLCDC), 0xE3);
        EXPECT_EQ(rig_peek(ctx, sA468), c.music);
        EXPECT_EQ(rig_peek(ctx, sA2D9), 0x6C);
        EXPECT_EQ(rig_peek(ctx, sA2D2), 0x00) << "the level's graphics byte";
        EXPECT_EQ(rig_peek(ctx, sA299), 0x05) << "its tile animation";
        EXPECT_EQ(s_fill_cameras[ctx], fill_cameras(c.cam_y));
        if ((((c.cam_y - 0x78) & 0x0FFF) >> 4) + 16 <= 48)
            expect_filled_background(ctx, c.cam_y);
        EXPECT_EQ(rig_peek(ctx, hFF9B), c.state);
        EXPECT_EQ(rig_peek(ctx, sA266), c.timer_low);
        for (u16 a : {sA211, sA267, sA217, sA880, sA890, sA2E0, sA2E3})
            EXPECT_EQ(rig_peek(ctx, a), 0) << std::hex << a;
        EXPECT_EQ(rig_peek(ctx, sA24E), 3);
        EXPECT_EQ(ctx->rom_bank, 3u);
        // The queue is written at once after each of the 16 rows; then the status window and the
        // object list, which sets the level's palettes on its way.
        std::vector<RigCall> want = {{kAttributes, 0x21}};
        for (int i = 0; i < 16; i++)
            want.push_back({kFlush, 0x24});
        want.insert(want.end(), {{kWindow, 0x24}, {kSelectBank, 0x24}, {kObjects, 0x03}, {kPalettes, 0x26}});
        EXPECT_EQ(rig_calls(ctx), want);
        // The empty list: six bytes 0xFF before it, two after.
        for (u16 a = sAB00; a < sAB06 + 2; a++)
            EXPECT_EQ(rig_peek(ctx, a), 0xFF) << std::hex << a;
        gb_context_destroy(ctx);
    }
}

// Camera X and LCDC at each of the redraw's passes.
std::map<const GBContext*, std::vector<u16>> s_fill_x_lcdc;
void note_fill_x_and_lcd(GBContext* c)
{
    note_fill_camera(c);
    s_fill_x_lcdc[c].push_back(rig_peek16(c, hFFCA));
    s_fill_x_lcdc[c].push_back(rig_peek(c, rLCDC));
}

// The redraw from the saved camera: the same 16 rows (a camera Y of screen 0x0F, which the passes
// carry into screen 0) at the saved camera X with the LCD off, the LCD on again, no bank and no
// state changed.
TEST(LevelStart, RedrawFromTheSavedCamera)
{
    WatchedCalls watched;
    rig_observe(kFlush, note_fill_x_and_lcd);
    s_fill_x_lcdc.clear();
    s_fill_cameras.clear();
    GBContext* ctx = rig_call_modes(rig_game_cart(), [](GBContext* m) {
        rig_select_bank(m, 0x0E);
        rig_poke16(m, sA2C0, 0x0F60);
        rig_poke16(m, sA2C2, 0x0345);
        rig_poke16(m, hFFC8, 0x0111);
        rig_poke(m, hFF9B, 0x14);
    }, kRedraw);
    EXPECT_EQ(rig_peek16(ctx, hFFC8), 0x0F60);
    EXPECT_EQ(rig_peek16(ctx, hFFCA), 0x0345);
    EXPECT_EQ(s_fill_cameras[ctx], fill_cameras(0x0F60));
    for (size_t i = 0; i < s_fill_x_lcdc[ctx].size(); i += 2) {
        EXPECT_EQ(s_fill_x_lcdc[ctx][i], 0x0345) << i / 2;
        EXPECT_EQ(s_fill_x_lcdc[ctx][i + 1] & 0x80, 0) << i / 2;
    }
    EXPECT_EQ(rig_peek(ctx, sA2B0), 0xE8);
    EXPECT_EQ(rig_peek(ctx, sA2B1), 0x15);
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0xE3);
    EXPECT_EQ(rig_peek(ctx, hFF9B), 0x14);
    EXPECT_EQ(ctx->rom_bank, 0x0Eu);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x0E);
    EXPECT_EQ(rig_calls(ctx), std::vector<RigCall>(16, RigCall{kFlush, 0x24}));
    gb_context_destroy(ctx);
}

// ---- a synthetic level, from its preparation to its first in-level frame ------------------------

// Level 2 of the whole game's cartridge: its state table, per-level bytes, block definitions
// (kind k shows tiles 4k .. 4k + 3), level bank with map 0 and bank 3's compact object list
// (three bytes an object), which becomes the six-byte records from 0xAB00 (X high, X low, flag,
// Y high, Y low, kind), after six bytes 0xFF and before two. Both objects lie far right of the
// start camera: none comes into view.
const std::vector<u8> kObjectRecords = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // before the first
    0x0A, 0x28, 0x01, 0x01, 0x18, 0x0A, // X 0x0A28, flag, Y 0x0118, kind 0x0A
    0x0C, 0xF8, 0x00, 0x03, 0xF8, 0x67, // X 0x0CF8, Y 0x03F8, kind 0x67
    0xFF, 0xFF,                         // after the last
};

u8 block_tile(u8 kind, int corner) { return (u8)(kind * 4 + corner); }

constexpr u16 kDefs = kWholeDefs;                                 // bank 08: the block definitions
constexpr u16 kCamY = kWholeCamY, kCamX = kWholeCamX;             // the start camera
constexpr u16 kPlayerY = kWholePlayerY, kPlayerX = kWholePlayerX; // the start position

RigCart synthetic_level() { return RigCart{whole_cart_rom(), {}}; }

// The header of level 2 and the state the title screens leave; the main loop enters state 2.
void prepare_level(GBContext* m)
{
    const u8 header[20] = {
        (u8)kPlayerY, (u8)(kPlayerY >> 8), (u8)kPlayerX, (u8)(kPlayerX >> 8), // start position
        (u8)kCamY, (u8)(kCamY >> 8), (u8)kCamX, (u8)(kCamX >> 8),             // start camera
        0x00, 0x00, 0x00, (u8)kDefs, (u8)(kDefs >> 8), kLevelBank,            // block definitions, bank
        0x21, 0xE4, 0xD2, 0x93, 0x00, 0x03,                                   // music, palettes, map, time
    };
    for (int i = 0; i < 20; i++)
        rig_poke(m, (u16)(sA800 + i), header[i]);
    rig_poke(m, sA269, 2);
    rig_poke(m, sA22C, 0x03);
    rig_poke(m, sA262, 0x45);
    rig_poke(m, sA263, 0x01);
    rig_poke(m, sA28D, 0x27);
    rig_poke(m, hFF9B, 2);
    // The OAM-DMA routine in HRAM, as the reset copies it.
    const u8 dma[10] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
    for (int i = 0; i < 10; i++)
        rig_poke(m, (u16)(hFFA0 + i), dma[i]);
    gb_write8(m, rIE, 0x01);
    m->ime = 1;
    m->sp = sA8FF;
    m->pc = 0x0264;
}

// The in-level frame's steps in their order: bookkeeping, player, streaming, camera, scroll,
// sprites, block effects, contacts, effect, objects, end.
const std::vector<u16> kFrameOrder = {0x2C61, 0x0F71, 0x0879, 0x0B2A, 0x2062, 0x2D0A, 0x2C82,
                                      0x2D7D, 0x2A58, 0x0652, 0x4000, 0x2CFF, 0x273E};

// The event-script step runs after the state handler in every pass: the end of the pass given
// (the third: states 2, 3 and 4) ends the run.
int s_passes = 0, s_last_pass = 3;
void count_pass(GBContext* c)
{
    if (++s_passes == s_last_pass)
        rig_end_run(c);
    else
        rig_ret(c);
}

GBContext* run_level(GBContext* m, RigMode mode, int passes = 3)
{
    rig_clear_hooks();
    s_passes = 0;
    s_last_pass = passes;
    rig_intercept(0x20A4, count_pass);
    const u16 watched[] = {0x03F1, 0x04F1, 0x05D5, 0x0154, kFlush};
    for (u16 a : watched)
        rig_watch(a);
    for (u16 a : kFrameOrder)
        rig_watch(a);
    prepare_level(m);
    EXPECT_TRUE(rig_run_until_end(m, mode, 6'000'000)) << "pc " << std::hex << m->pc;
    return m;
}

TEST(SyntheticLevel, PreparedStartedAndItsFirstFramePlayed)
{
    RigCart cart = synthetic_level();
    GBContext* ctx = run_level(rig_game_machine(cart), RIG_RUN);
    EXPECT_EQ(rig_unexplained_fallbacks(ctx), "");
    // The states in their passes, the VBlank handler between the level start and the frame.
    std::vector<u16> log = rig_call_addrs(ctx);
    auto at = [&](u16 a) { return std::find(log.begin(), log.end(), a) - log.begin(); };
    EXPECT_LT(at(0x03F1), at(0x04F1));
    EXPECT_LT(at(0x04F1), at(0x05D5));
    EXPECT_NE(std::find(log.begin() + at(0x04F1), log.begin() + at(0x05D5), 0x0154), log.begin() + at(0x05D5));
    EXPECT_EQ(std::count(log.begin(), log.end(), kFlush), 16) << "one write per background row";
    // The first frame's order: bookkeeping, player, streaming, camera, sprites, objects, end.
    std::vector<u16> frame(log.begin() + at(0x05D5), log.end());
    std::vector<u16> order;
    for (u16 a : frame)
        if (std::find(kFrameOrder.begin(), kFrameOrder.end(), a) != kFrameOrder.end())
            order.push_back(a);
    EXPECT_EQ(order, kFrameOrder);
    EXPECT_EQ(rig_peek(ctx, hFF9B), 4);
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0xE3);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x01) << "the frame ends in bank 1";
    // The level start's work: palettes, block definitions, the object list, the player placed.
    EXPECT_EQ(rig_peek(ctx, rBGP), 0xE4);
    EXPECT_EQ(rig_peek(ctx, sA2D9), 0x3C);
    EXPECT_EQ(rig_peek(ctx, sA258), kLevelBank);
    for (size_t i = 0; i < kObjectRecords.size(); i++)
        EXPECT_EQ(rig_peek(ctx, (u16)(sAB00 + i)), kObjectRecords[i]) << i;
    // The whole background map: block (row, column) of the map at tile row 2 * (row % 16) and tile
    // column 2 * (column % 16), for the 16 rows and columns from camera - (0x78, 0x80).
    const int top = (kCamY - 0x78) >> 4, left = (kCamX - 0x80) >> 4;
    for (int r = top; r < top + 16; r++)
        for (int c = left; c < left + 16; c++) {
            const u8 kind = whole_level_block(r, c);
            const u16 at_bg = (u16)(0x9800 + (r % 16) * 0x40 + (c % 16) * 2);
            for (int k = 0; k < 4; k++) {
                const u16 a = (u16)(at_bg + (k & 1) + (k >> 1) * 0x20);
                ASSERT_EQ(ctx->vram[a - 0x8000], block_tile(kind, k)) << std::hex << "BG 0x" << a << " row " << r
                                                                      << " column " << c;
            }
        }
    // The status bar drawn by the VBlank handler once state 4 began.
    const std::vector<u8> digits = {0x80, 0x83, 0x81, 0x84, 0x85, 0x82, 0x87, 0x83, 0x80, 0x80};
    const u16 cells[] = {0x9C02, 0x9C03, 0x9C07, 0x9C08, 0x9C09, 0x9C0D, 0x9C0E, 0x9C11, 0x9C12, 0x9C13};
    for (size_t i = 0; i < digits.size(); i++)
        EXPECT_EQ(ctx->vram[cells[i] - 0x8000], digits[i]) << std::hex << cells[i];
    // The camera where the header put it; the frame's scroll routine has replaced the level
    // start's shadows (camera - 0x78, camera - 0x30) by its own: camera - 0x48 and camera - 0x50
    // (no shake).
    EXPECT_EQ(rig_peek16(ctx, hFFC8), kCamY);
    EXPECT_EQ(rig_peek16(ctx, hFFCA), kCamX);
    EXPECT_EQ(rig_peek(ctx, sA2B3), 0x00);
    EXPECT_EQ(rig_peek(ctx, sA2B0), (u8)(kCamY - 0x48));
    EXPECT_EQ(rig_peek(ctx, sA2B1), (u8)(kCamX - 0x50));
    EXPECT_EQ(rig_peek(ctx, sA264), rig_peek(ctx, hFF8D));
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// The same level run one instruction per step and in the interpreter: the same calls, and the
// same machine at the same total cycles at the end of the first in-level frame and two frames
// later. The level start's colour requests are served by VBlanks while copies wait on the LCD,
// and the frames end late in a frame, so every wait and every interrupt has to land alike.
TEST(SyntheticLevel, SingleSteppedAndInterpretedEndAlike)
{
    RigCart cart = synthetic_level();
    for (int passes : {3, 5}) {
        SCOPED_TRACE("to the end of pass " + std::to_string(passes));
        GBContext* run = run_level(rig_game_machine(cart), RIG_RUN, passes);
        GBContext* single = run_level(rig_game_machine(cart), RIG_SINGLE_STEP, passes);
        GBContext* reference = run_level(rig_reference_machine(cart), RIG_RUN, passes);
        EXPECT_EQ(rig_peek(run, hFF9B), 4);
        EXPECT_EQ(single->cycles, run->cycles) << "single-stepped";
        EXPECT_EQ(reference->cycles, run->cycles) << "interpreted";
        EXPECT_EQ(rig_calls(single), rig_calls(run)) << "single-stepped";
        EXPECT_EQ(rig_calls(reference), rig_calls(run)) << "interpreted";
        rig_expect_same_end(run, single, "the single-stepped run differs from the translated run");
        rig_expect_same_end(run, reference, "the interpreted run differs from the translated run");
        rig_destroy(reference);
        rig_destroy(single);
        rig_destroy(run);
        rig_clear_hooks();
    }
}

} // namespace
