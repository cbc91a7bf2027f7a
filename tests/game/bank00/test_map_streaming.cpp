// Level-map streaming: the row and column strips of 16 blocks as queue records (BG-map address
// and four tiles), their wraps in the background map and in the block map, the end marker; the
// per-frame step that serves one flagged edge by the frame counter; the queue flush through bank
// 0x24.
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kStep = 0x0879, kTopRow = 0x08AD, kRow = 0x0969, kColumn = 0x0A35, kFlushHook = 0x0AFB;
constexpr u16 kFlush = 0x79B5; // bank 0x24 (watched)

// The block map: kind (5 * page + column) AND 0x3F on pages 0xB0-0xDF and on 0xAD-0xAF (read by
// an origin above the top of the level); kind k shows tiles 4k .. 4k + 3 (the low byte of its
// entry's address in 0xA600).
u8 kind_at(u8 page, u8 column) { return (u8)((page * 5 + column) & 0x3F); }

void fill_map(GBContext* m)
{
    for (u32 page = 0xB0; page < 0xE0; page++)
        for (u32 c = 0; c < 256; c++)
            rig_poke(m, (u16)(page << 8 | c), kind_at((u8)page, (u8)c));
    for (u32 page = 0xAD; page < 0xB0; page++)
        for (u32 c = 0; c < 256; c++)
            rig_poke(m, (u16)(page << 8 | c), kind_at((u8)page, (u8)c));
    for (u16 a = sA600; a < sA800; a++)
        rig_poke(m, a, (u8)a);
}

struct Record {
    u16 bg;
    u8 kind;
    bool operator==(const Record& o) const { return bg == o.bg && kind == o.kind; }
};

std::ostream& operator<<(std::ostream& os, const Record& r)
{
    return os << std::hex << "{0x" << r.bg << ", kind 0x" << (int)r.kind << "}";
}

// The 16 blocks of a strip from the origin: rows to the right, columns downwards.
std::vector<Record> strip(u16 y, u16 x, bool row)
{
    std::vector<Record> v;
    u8 page = (u8)(0xB0 + ((y >> 8) & 0x0F) * 0x10) | (u8)((y & 0xFF) >> 4);
    u8 column = (u8)(((x >> 8) & 0x0F) << 4 | (x & 0xFF) >> 4);
    int tile_row = ((y & 0xF0) >> 4) * 2, tile_column = ((x & 0xF0) >> 4) * 2;
    for (int i = 0; i < 16; i++) {
        v.push_back({(u16)(0x9800 + tile_row * 32 + tile_column), kind_at(page, column)});
        if (row) {
            column++;
            tile_column = (tile_column + 2) % 32;
        } else {
            page++;
            tile_row = (tile_row + 2) % 32;
        }
    }
    return v;
}

// The records at `at` up to the end marker; each record's four tiles must be its kind's.
std::vector<Record> queued(const GBContext* m, u16 at)
{
    std::vector<Record> v;
    for (int n = 0; n < 40 && rig_peek(m, (u16)(at + 1)) != 0; n++, at = (u16)(at + 6)) {
        const u16 bg = rig_peek16(m, at);
        const u8 tile = rig_peek(m, (u16)(at + 2));
        for (int k = 1; k < 4; k++)
            EXPECT_EQ(rig_peek(m, (u16)(at + 2 + k)), (u8)(tile + k)) << "record at 0x" << std::hex << at;
        v.push_back({bg, (u8)(tile / 4)});
    }
    return v;
}

// ---- the strips ------------------------------------------------------------------------------------

struct StripCase {
    const char* name;
    u16 entry;
    u16 y, x;
    u16 pointer;
};

TEST(MapStreaming, StripsWrapInTheBackgroundMapAndTheBlockMap)
{
    const StripCase cases[] = {
        {"row from block column 9: tile columns 18..30, 0..16", kRow, 0x0050, 0x0090, sAA00},
        {"row whose block-map column wraps within its row", kRow, 0x0123, 0x0FF7, sAA00},
        {"row above the top of the level reads page 0xAD", kRow, 0x0FD0, 0x0200, sAA00},
        {"row after another strip of the frame", kRow, 0x0240, 0x0310, 0xAA62},
        {"column from tile row 16: rows 16..30, 0..14", kColumn, 0x0080, 0x0155, sAA00},
        {"column from the top of the map", kColumn, 0x0008, 0x0FFF, sAA00},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool row = c.entry == kRow;
        GBContext* ctx = rig_call_modes(rig_game_cart(), [&](GBContext* m) {
            fill_map(m);
            rig_poke16(m, hFFCC, c.y);
            rig_poke16(m, hFFCE, c.x);
            rig_poke16(m, hFFAF, c.pointer);
            rig_poke(m, sA223, 0xFF);
            rig_poke(m, sA24C, 0x77);
        }, c.entry);
        EXPECT_EQ(queued(ctx, c.pointer), strip(c.y, c.x, row));
        const u16 end = (u16)(c.pointer + 16 * 6);
        EXPECT_EQ(rig_peek16(ctx, hFFAF), end) << "the pointer stays on the end marker";
        EXPECT_EQ(rig_peek16(ctx, end), 0x0000);
        EXPECT_EQ(rig_peek(ctx, sA223), row ? 0x3F : 0xCF) << "both flags of its kind served";
        EXPECT_EQ(rig_peek(ctx, hFFAE), 0);
        EXPECT_EQ(rig_peek(ctx, sA24C), 0x77);
        gb_context_destroy(ctx);
    }
}

// ---- the per-frame step -----------------------------------------------------------------------------

struct EdgeCase {
    const char* name;
    u8 frame, flags;
    u16 cam_y, cam_x;
    u8 flags_after;
    bool queued;
    u16 y, x; // the strip's origin
    bool row;
};

TEST(MapStreaming, OneFlaggedEdgePerFrame)
{
    const EdgeCase cases[] = {
        {"top row", 0, 0x40, 0x0148, 0x0180, 0x00, true, 0x00D0, 0x0100, true},
        {"bottom row", 1, 0x80, 0x0148, 0x0180, 0x00, true, 0x01C0, 0x0100, true},
        {"bottom row carries into the high byte", 1, 0x80, 0x01A8, 0x0180, 0x00, true, 0x0220, 0x0100, true},
        {"bottom row: its origin X wraps below 0", 1, 0x80, 0x0148, 0x0050, 0x00, true, 0x01C0, 0x0FD0, true},
        {"left column", 2, 0x20, 0x0148, 0x0180, 0x00, true, 0x00D0, 0x0100, false},
        {"right column", 3, 0x10, 0x0148, 0x0180, 0x00, true, 0x00D0, 0x01F0, false},
        {"a row clears both row flags", 4, 0xC0, 0x0148, 0x0180, 0x00, true, 0x00D0, 0x0100, true},
        {"a column clears both column flags, the low bits stay", 6, 0x3F, 0x0148, 0x0180, 0x0F, true, 0x00D0,
         0x0100, false},
        {"top row flag clear: nothing", 0, 0xBF, 0x0148, 0x0180, 0xBF, false, 0, 0, true},
        {"bottom row flag clear: nothing", 1, 0x7F, 0x0148, 0x0180, 0x7F, false, 0, 0, true},
        {"left column flag clear: nothing", 2, 0xDF, 0x0148, 0x0180, 0xDF, false, 0, 0, false},
        {"right column flag clear: nothing", 3, 0xEF, 0x0148, 0x0180, 0xEF, false, 0, 0, false},
        {"left column of camera X 0x0127 at X 0x00A7", 2, 0x20, 0x0148, 0x0127, 0x00, true, 0x00D0, 0x00A7, false},
        {"origins wrap within 12 bits", 0, 0x40, 0x0048, 0x0050, 0x00, true, 0x0FD0, 0x0FD0, true},
        {"left column above the top of the level", 2, 0x20, 0x0048, 0x0180, 0x00, true, 0x0FD0, 0x0100, false},
        {"right column above the top of the level", 3, 0x10, 0x0070, 0x0F98, 0x00, true, 0x0FF8, 0x0008, false},
        {"camera high bytes past 0x0F are masked", 3, 0x10, 0x3148, 0x2FA0, 0x00, true, 0x00D0, 0x0010, false},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(rig_game_cart(), [&](GBContext* m) {
            fill_map(m);
            for (u16 a = sAA00; a < sAA00 + 0x70; a++)
                rig_poke(m, a, 0x5A);
            rig_poke16(m, hFFAF, 0xAA62);
            rig_poke(m, hFF97, c.frame);
            rig_poke(m, sA223, c.flags);
            rig_poke16(m, hFFC8, c.cam_y);
            rig_poke16(m, hFFCA, c.cam_x);
            rig_poke(m, sA258, 0x31);
            rig_select_bank(m, 0x05);
            rig_poke(m, sA24C, 0x77);
        }, kStep);
        EXPECT_EQ(rig_peek(ctx, sA223), c.flags_after);
        EXPECT_EQ(rig_peek(ctx, sA24C), c.queued ? 0xFF : 0x00);
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x31) << "the level bank, recorded";
        EXPECT_EQ(ctx->rom_bank, 0x31u);
        if (c.queued) {
            EXPECT_EQ(rig_peek16(ctx, hFFCC), c.y);
            EXPECT_EQ(rig_peek16(ctx, hFFCE), c.x);
            EXPECT_EQ(queued(ctx, sAA00), strip(c.y, c.x, c.row));
            EXPECT_EQ(rig_peek16(ctx, hFFAF), sAA00 + 16 * 6);
        } else {
            EXPECT_EQ(rig_peek16(ctx, hFFAF), sAA00) << "the pointer is reset all the same";
            for (u16 a = sAA00; a < sAA00 + 0x70; a++)
                ASSERT_EQ(rig_peek(ctx, a), 0x5A) << "no record and no end marker";
        }
        gb_context_destroy(ctx);
    }
}

// All four flags and no new ones: the top row on frame 0 (both row flags go), nothing on frame 1,
// the left column on frame 2 (both column flags go), nothing on frame 3.
TEST(MapStreaming, AllFourFlagsOverFourFrames)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        fill_map(m);
        rig_poke(m, sA223, 0xF0);
        rig_poke16(m, hFFC8, 0x0148);
        rig_poke16(m, hFFCA, 0x0180);
        rig_poke(m, sA258, 0x31);
    });
    const struct {
        u8 flags_after, queued;
    } frames[] = {{0x30, 0xFF}, {0x30, 0x00}, {0x00, 0xFF}, {0x00, 0x00}};
    for (u8 f = 0; f < 4; f++) {
        rig_poke(ctx, hFF97, (u8)(0x24 + f));
        ASSERT_TRUE(rig_call(ctx, kStep).returned);
        EXPECT_EQ(rig_peek(ctx, sA223), frames[f].flags_after) << "frame " << (int)f;
        EXPECT_EQ(rig_peek(ctx, sA24C), frames[f].queued) << "frame " << (int)f;
    }
    gb_context_destroy(ctx);
}

// The level start's entry: the top row at the caller's pointer, with no bank mapped and sA24C kept.
TEST(MapStreaming, TopRowForTheLevelStart)
{
    GBContext* ctx = rig_call_modes(rig_game_cart(), [](GBContext* m) {
        fill_map(m);
        rig_select_bank(m, 0x05);
        rig_poke(m, sA258, 0x31);
        rig_poke(m, sA24C, 0x77);
        rig_poke(m, sA223, 0xFF);
        rig_poke16(m, hFFC8, 0x0207);
        rig_poke16(m, hFFCA, 0x0333);
        rig_poke16(m, hFFAF, sAA00);
    }, kTopRow);
    EXPECT_EQ(queued(ctx, sAA00), strip(0x018F, 0x02B3, true));
    EXPECT_EQ(rig_peek(ctx, sA223), 0x3F);
    EXPECT_EQ(rig_peek(ctx, sA24C), 0x77);
    EXPECT_EQ(ctx->rom_bank, 0x05u);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x05);
    gb_context_destroy(ctx);
}

// ---- the flush hook ------------------------------------------------------------------------------

TEST(MapStreaming, FlushRunsInBank24AndMapsTheShadowsBankAgain)
{
    rig_watch(kFlush);
    const std::vector<RigCase> cases = {
        {"shadow and register agree", kFlushHook, {{RIG_ROM_BANK, 0x31}, {sAA01, 0x98}},
         {{sAA01, 0}, {RIG_A, 0x31}, {RIG_ROM_BANK, 0x31}, {sA24E, 0x31}}},
        // The VBlank handler maps the level bank without the shadow before the call.
        {"the register differs from the shadow", kFlushHook, {{RIG_ROM_BANK, 0x05}, {sAA01, 0x98}},
         {{sAA01, 0}, {RIG_A, 0x05}, {RIG_ROM_BANK, 0x05}, {sA24E, 0x05}}, 0,
         [](GBContext* m) { gb_write8(m, MBC_BANK, 0x31); },
         [](GBContext* m) { EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{kFlush, 0x24}})); }},
    };
    rig_run_cases(rig_game_cart(), cases);
    rig_clear_hooks();
}

} // namespace
