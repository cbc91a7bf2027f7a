// The map screen: its block map assembled from bank 0x0D, the view copied with the four edge
// buffers around it and the palette pair of its X, the map address of an edge, the cursor's node
// record with a cursor handed back by the colour hook, the level flags, and the whole set-up from
// the LCD going off through the colour hooks to the LCD coming on again.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/devices/ppu.h"
#include "screen_fixture.h"

using namespace screen;

namespace {

class MapScreen : public RigTest {};

// The address times 11 repeats every 0x100 bytes, which is four map rows, so five times the row
// number is added. Cell 0xB000 gives 0xC3, while 0xB100, straight below it by four rows, gives
// 0xD7.
u8 cell(u16 addr) { return (u8)(addr * 11 + (addr >> 6) * 5 + 3); }

void fill_block_map(GBContext* m)
{
    for (u32 a = sB000; a <= sBFFF; a++)
        rig_poke(m, (u16)a, cell((u16)a));
}

// Here the high address byte and 17 times the bank keep pages and banks apart. Example: 0D:7000
// gives 0 + 0x70 + 0xDD, kept to eight bits as 0x4D.
u8 rom_byte(u16 bank, u16 addr) { return (u8)(addr * 3 + (addr >> 8) + bank * 17); }

// Every byte is made from its own address, so the checks need no copy of the data. The caller
// keeps the stretch inside the bank: 0x1000 bytes from 0x7000 end at 0x7FFF, the last address of
// the switchable bank.
void place_rom(RigCart* cart, u16 bank, u16 addr, u32 size)
{
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; i++)
        bytes[i] = rom_byte(bank, (u16)(addr + i));
    rig_table(cart, bank, addr, bytes);
}

// ---- the block map -------------------------------------------------------------------------------

TEST_F(MapScreen, BlockRowsFromBankThirteen)
{
    place_rom(&cart, 0x0D, 0x7000, 0x100);
    struct Row {
        const char* name;
        // D gives the length of the first row only; each later row is 0x20 long. E counts the
        // rows, the first one included.
        u8 first, rows;
        u16 to;
        std::vector<std::pair<u16, u16>> runs; // (destination, source offset) of each row
        u16 bc_after;
    };
    // The destination moves on by 0x20 from the end of each copied row, which makes 0x40 for a
    // full one. A first row of 3 therefore puts the next at sB023, and a step past the end of the
    // map comes back to sB000.
    const Row rows[] = {
        {"three, then a row of 0x20", 3, 2, sB000, {{sB000, 0}, {sB023, 3}}, sB023 + 0x40},
        {"rows wrap at the end of the map", 0x20, 2, sBFC0, {{sBFC0, 0}, {sB000, 0x20}}, sB000 + 0x40},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // The source has no gaps, so HL ends past the sum of the row lengths: 3 + 0x20 = 0x23 for
        // the first case.
        const u32 total = row.first + 0x20u * (row.rows - 1);
        cases.push_back({row.name, kBlockRows, {{RIG_HL, 0x7000}, {RIG_BC, row.to}, {RIG_D, row.first}, {RIG_E, row.rows}},
                         {{RIG_HL, (u16)(0x7000 + total)}, {RIG_D, 0x20}, {RIG_E, 0}, {RIG_BC, row.bc_after},
                          {RIG_IME, 0}, {RIG_ROM_BANK, 0x0F}},
                         0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // Interrupts are on before the call so that the expected RIG_IME of 0
                             // proves the routine turns them off and leaves them off.
                             m->ime = 1;
                         },
                         [row](GBContext* m) {
                             for (size_t k = 0; k < row.runs.size(); k++) {
                                 const u32 n = k == 0 ? row.first : 0x20;
                                 for (u32 i = 0; i < n; i++)
                                     ASSERT_EQ(rig_peek(m, (u16)(row.runs[k].first + i)),
                                               rom_byte(0x0D, (u16)(0x7000 + row.runs[k].second + i)))
                                         << k << " " << i;
                             }
                             if (row.first == 3) {
                                 EXPECT_EQ(rig_peek(m, sB000 + 3), 0) << "the gap after a short first row";
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

// ---- the view and its edges ---------------------------------------------------------------------

u8 map_at(int row, int col) { return cell((u16)(sB000 + 64 * (row & 63) + (col & 63))); }

// Works out the edges from the view's pixel position. Each buffer starts with a word, the
// background map address of its first tile, and its 20 tiles follow from +2. The left and right
// columns begin one row above the view, so they take in the corners.
void expect_edges(const GBContext* m, u16 X, u16 Y)
{
    // cx and cy count tiles in the 64 by 64 block map, x and y in the 32 by 32 background map. For
    // X = 0x01F8 and Y = 0x0123 these are 63 and 36 against 31 and 4.
    const int cx = (X >> 3) & 63, cy = Y >> 3, x = (X & 0xFF) >> 3, y = (Y & 0xFF) >> 3;
    // The view is 20 by 18 tiles, so the edges lie at -1 and +18 for rows and at -1 and +20 for
    // columns. The mask of 31 wraps them inside the background map, and turns -1 into 31.
    EXPECT_EQ(rig_peek16(m, sA600), 0x9800 + 32 * ((y - 1) & 31) + x);
    EXPECT_EQ(rig_peek16(m, sA620), 0x9800 + 32 * ((y + 18) & 31) + x);
    EXPECT_EQ(rig_peek16(m, sA640), 0x9800 + 32 * ((y - 1) & 31) + ((x - 1) & 31));
    EXPECT_EQ(rig_peek16(m, sA660), 0x9800 + 32 * ((y - 1) & 31) + ((x + 20) & 31));
    // map_at masks row and column with 63, so an edge that runs off one side of the block map goes
    // on from the other side.
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(rig_peek(m, (u16)(sA602 + i)), map_at(cy - 1, cx + i)) << "top " << i;
        EXPECT_EQ(rig_peek(m, (u16)(sA622 + i)), map_at(cy + 18, cx + i)) << "bottom " << i;
        EXPECT_EQ(rig_peek(m, (u16)(sA642 + i)), map_at(cy - 1 + i, cx - 1)) << "left " << i;
        EXPECT_EQ(rig_peek(m, (u16)(sA662 + i)), map_at(cy - 1 + i, cx + 20)) << "right " << i;
    }
}

TEST_F(MapScreen, ViewFillsTheFourEdgeBuffers)
{
    struct Row {
        const char* name;
        u16 x, y;
    };
    // The rows make each wrap happen: off the left and top at 0, off the right from column 63, and
    // off the bottom with Y at 0x01C9. Y = 0x0210 is tile row 66, which reads as row 2.
    const Row rows[] = {{"the top-left corner", 0x0000, 0x0000}, {"the last column", 0x01F8, 0x0123},
                        {"inside", 0x00A5, 0x0047},          {"Y past 0x100", 0x0013, 0x01C9},
                        {"Y past the map", 0x0040, 0x0210},
                        {"the first column below an even map row", 0x0000, 0x0008}};
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        cases.push_back({row.name, kView,
                         {{hFFB9, (u8)row.x}, {hFFBA, (u16)(row.x >> 8)}, {hFFB7, (u8)row.y}, {hFFB8, (u16)(row.y >> 8)},
                          {hFFAD, 0x77}},
                         {{sA680, (u8)row.x}, {sA681, (u16)(row.x >> 8)}, {sA682, (u8)row.y}, {sA683, (u16)(row.y >> 8)},
                          {RIG_IME, 0}, {RIG_ROM_BANK, 0x0F}},
                         0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             m->ime = 1;
                             fill_block_map(m);
                         },
                         [row](GBContext* m) {
                             expect_edges(m, row.x, row.y);
                             // Eight pixel rows make one map row of 64 bytes, hence the factor of
                             // 8. Y = 0x01C9 with X = 0x0013 gives 0x0E40 + 2. The offset is not
                             // wrapped at the end of the map: Y = 0x0210 with X = 0x0040 gives
                             // 0x1088.
                             const int offset = (row.y & 0xFFF8) * 8 + ((row.x >> 3) & 0x3F);
                             EXPECT_EQ(m->d << 8 | m->e, offset & 0xFFFF) << "DE: the view's map offset";
                             for (u32 a = sB000; a <= sBFFF; a++)
                                 ASSERT_EQ(rig_peek(m, (u16)a), cell((u16)a)) << "the block map is only read: " << std::hex << a;
                         }});
    }
    rig_run_cases(cart, cases);
}

// The same corner with its numbers written out, so an error in the formulas of expect_edges cannot
// hide one in the routine.
TEST_F(MapScreen, TheEdgeCaseOfTheTopLeftCorner)
{
    // The top edge goes to map row 31, column 0 (0x9BE0), and the bottom edge to row 18 (0x9A40).
    // The left edge starts at row 31, column 31 (0x9BFF), and the right edge at row 31, column 20
    // (0x9BF4).
    RigCase c = {"X = Y = 0", kView, {{hFFB9, 0}, {hFFBA, 0}, {hFFB7, 0}, {hFFB8, 0}},
                 {{RIG_WORD | sA600, 0x9BE0}, {RIG_WORD | sA620, 0x9A40}, {RIG_WORD | sA640, 0x9BFF},
                  {RIG_WORD | sA660, 0x9BF4}},
                 0,
                 [](GBContext* m) {
                     rig_select_bank(m, 0x0F);
                     fill_block_map(m);
                 },
                 [](GBContext* m) {
                     EXPECT_EQ(rig_peek(m, sA602), cell(sBFC0));
                     EXPECT_EQ(rig_peek(m, sA642), cell(sBFFF));
                     // The second tile of the left column is level with the view's first row, so
                     // it comes from row 0, column 63 of the block map.
                     EXPECT_EQ(rig_peek(m, (u16)(sA642 + 1)), cell(sB03F));
                 }};
    rig_run_cases(cart, {c});
}

TEST_F(MapScreen, PalettePairFollowsTheViewX)
{
    const u8 pair_a[4] = {0x86, 0x7E, 0xB6, 0x05}, pair_b[4] = {0x5A, 0x1A, 0x9F, 0x10};
    struct Row {
        const char* name;
        u16 x;
        // loaded is hFFAD before the call and after is its value once a pair has been written.
        // Where nothing is written the case expects loaded to stay, whatever after holds.
        u8 loaded, after;
        int written; // 0 none, 1 pair A, 2 pair B
    };
    // Pair B belongs to a low byte of 0xE7 or more and to X = 0x100, pair A to the other positions
    // tried, 0x200 among them. The value 5 shows that A is written for a nonzero hFFAD other than
    // 1 as well.
    const Row rows[] = {
        {"0xE6, B loaded: A written", 0x00E6, 1, 0, 1}, {"0xE6, A loaded: nothing", 0x00E6, 0, 0, 0},
        {"0xE7, B loaded: nothing", 0x00E7, 1, 1, 0},   {"0xE7, A loaded: B written", 0x00E7, 0, 1, 2},
        {"0x100: B", 0x0100, 0, 1, 2},                  {"0x200: A", 0x0200, 1, 0, 1},
        {"0x1E7: B by its low byte", 0x01E7, 0, 1, 2},  {"X 0, hFFAD 5: A written", 0x0000, 5, 0, 1},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        cases.push_back({row.name, kView, {{hFFB9, (u8)row.x}, {hFFBA, (u16)(row.x >> 8)}, {hFFB7, 0}, {hFFB8, 0},
                                          {hFFAD, row.loaded}},
                         {{hFFAD, row.written ? row.after : row.loaded}}, 0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // Neither pair contains 0x33, so every palette byte the routine
                             // writes stands out from the fill.
                             memset(m->ppu->bg_palette_ram, 0x33, 64);
                         },
                         [row, pair_a, pair_b](GBContext* m) {
                             for (int i = 0; i < 64; i++) {
                                 u8 want = 0x33;
                                 // Bytes 0x22-0x25 are colours 1 and 2 of background palette 4, at
                                 // 8 bytes to a palette and 2 to a colour. All other bytes must
                                 // keep the fill.
                                 if (row.written && i >= 0x22 && i < 0x26)
                                     want = (row.written == 1 ? pair_a : pair_b)[i - 0x22];
                                 ASSERT_EQ(m->ppu->bg_palette_ram[i], want) << i;
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(MapScreen, MapAddressOfAColumnAndRow)
{
    struct Row {
        u8 col, row;
        u16 addr;
    };
    std::vector<RigCase> cases;
    // The address is 0x9800 + 32 * row + column: row 0x12 and column 0x05 give 0x9800 + 0x240 + 5
    // = 0x9A45. The result is written over the two input bytes, with HL still pointing at them.
    for (const Row r : {Row{0x1F, 0x1F, 0x9BFF}, Row{0x00, 0x00, 0x9800}, Row{0x05, 0x12, 0x9A45}, Row{0x14, 0x08, 0x9914}}) {
        cases.push_back({"address", kMapAddress, {{RIG_ROM_BANK, 0x0F}, {0xC100, r.col}, {0xC101, r.row}, {RIG_HL, 0xC100}},
                         {{RIG_WORD | 0xC100, r.addr}, {RIG_HL, 0xC100}, {RIG_A, (u16)(r.addr >> 8)},
                          {RIG_C, (u8)r.addr}, {RIG_B, (u16)(r.row >> 3)}}});
    }
    rig_run_cases(cart, cases);
}

// ---- the node record and the level flags ----------------------------------------------------------

TEST_F(MapScreen, NodeRecordOfTheCursor)
{
    // Records 0x00-0x6F of the node table and the record of a cursor with its top bit set, each
    // byte telling its node and place: byte k of node n holds n + 0x10 x k.
    const auto record = [](u8 n) {
        // The sum is kept to eight bits, which matters for node 0xC5: its byte 5 is 0xC5 + 0x50 =
        // 0x115 and is stored as 0x15.
        std::vector<u8> r(8);
        for (u8 k = 0; k < 8; k++)
            r[k] = (u8)(n + 0x10 * k);
        return r;
    };
    std::vector<u8> records;
    for (u8 n = 0; n < 0x70; n++) {
        const std::vector<u8> r = record(n);
        records.insert(records.end(), r.begin(), r.end());
    }
    // The 0x70 records take 0x380 bytes. Node 0xC5 lies past them at 8 * 0xC5 = 0x628, so its
    // record is placed separately.
    rig_table(&cart, 0x18, kNodeRecords, records);
    rig_table(&cart, 0x18, (u16)(kNodeRecords + 8 * 0xC5), record(0xC5));
    struct Row {
        const char* name;
        u8 cursor, pending;
        u8 node, pending_after;
    };
    // Only 0x26 and 0x44 are taken over from sA1C7, and the byte is then cleared. A 0x44 that
    // finds the cursor already at 0x44 stays pending, and a value such as 0x30 is cleared without
    // moving the cursor.
    const Row rows[] = {
        {"node 0x05", 0x05, 0x00, 0x05, 0x00},
        {"node 0x6C, past 8 x 0x20", 0x6C, 0x00, 0x6C, 0x00},
        {"node 0xC5, past 8 x 0x80", 0xC5, 0x00, 0xC5, 0x00},
        {"0x26 handed back", 0x10, 0x26, 0x26, 0x00},
        {"0x44 already there: kept pending", 0x44, 0x44, 0x44, 0x44},
        {"0x44 handed back", 0x12, 0x44, 0x44, 0x00},
        {"another value is dropped", 0x12, 0x30, 0x12, 0x00},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const u8 n = r.node;
        // The first four bytes of the record are the view's X and Y, each high byte first, and the
        // next two go to sA842 and sA843. A still holds the last byte stored.
        cases.push_back({r.name, kNodeRecord, {{sA840, r.cursor}, {sA1C7, r.pending}},
                         {{sA840, r.node}, {sA1C7, r.pending_after}, {hFFBA, n}, {hFFB9, (u8)(n + 0x10)},
                          {hFFB8, (u8)(n + 0x20)}, {hFFB7, (u8)(n + 0x30)}, {sA842, (u8)(n + 0x40)},
                          {sA843, (u8)(n + 0x50)}, {RIG_A, (u8)(n + 0x50)}, {RIG_IME, 0}, {RIG_ROM_BANK, 0x0F}},
                         0, [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             m->ime = 1;
                         }});
    }
    rig_run_cases(cart, cases);
}

// Calls the pending step without the record lookup, so no node table is needed here. The routine
// returns the cursor in A whether or not it has changed.
TEST_F(MapScreen, PendingCursorAlone)
{
    std::vector<RigCase> cases = {
        {"none", kPendingCursor, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x21}, {sA1C7, 0x00}}, {{sA840, 0x21}, {sA1C7, 0}, {RIG_A, 0x21}}},
        {"0x26", kPendingCursor, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x21}, {sA1C7, 0x26}}, {{sA840, 0x26}, {sA1C7, 0}, {RIG_A, 0x26}}},
        {"0x44 there", kPendingCursor, {{RIG_ROM_BANK, 0x0F}, {sA840, 0x44}, {sA1C7, 0x44}}, {{sA840, 0x44}, {sA1C7, 0x44}, {RIG_A, 0x44}}},
    };
    rig_run_cases(cart, cases);
}

TEST_F(MapScreen, LevelFlagsOfTheNode)
{
    // Nodes 0x10-0x14 belong to levels 2-6; node 0x15 has none (0xFE), node 0x16 neither (0xFF).
    std::vector<u8> levels(0x20, 0xFE);
    for (int i = 0; i < 5; i++)
        levels[0x10 + i] = (u8)(2 + i);
    levels[0x16] = 0xFF;
    rig_table(&cart, 0x0F, kNodeLevels, levels);
    // Calls to this address are counted so that the checks can tell a save that took place from a
    // flag byte that merely looks right.
    rig_watch(kSaveRecord);
    struct Row {
        const char* name;
        u8 cursor, finished, keep, result;
        u8 before, after;
        bool saves;
    };
    // Bits 3 and 7 are the ones that change. 0x4C with bit 7 set and bit 3 cleared is 0xC4, with
    // bit 3 cleared alone 0x44, and 0x81 with bit 3 set is 0x89. A finished level with a result
    // other than 0xFF is neither changed nor saved.
    const Row rows[] = {
        {"left unfinished: bit 7 set, bit 3 cleared", 0x10, 0, 0, 0x00, 0x4C, 0xC4, true},
        {"unfinished, sA2B4 set: bit 3 cleared only", 0x11, 0, 1, 0x00, 0x4C, 0x44, true},
        {"finished with 0xFF: bit 3 set, bit 7 kept", 0x12, 1, 0, 0xFF, 0x81, 0x89, true},
        {"finished, another result: nothing", 0x13, 1, 0, 0x7F, 0x81, 0x81, false},
        {"a node without a level", 0x15, 0, 0, 0x00, 0x4C, 0x4C, false},
        {"a node marked 0xFF", 0x16, 0, 0, 0x00, 0x4C, 0x4C, false},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // A node without a level has no flag byte of its own, so the byte of level 2 is watched
        // instead and must stay as it was.
        const u8 level = row.cursor < 0x15 ? (u8)(2 + row.cursor - 0x10) : 2;
        cases.push_back({row.name, kLevelFlags,
                         {{sA840, row.cursor}, {sA224, row.finished}, {sA2B4, row.keep}, {sA2A0, row.result},
                          {(u16)(sA848 + level), row.before}, {sA2A3, 0}},
                         {{(u16)(sA848 + level), row.after}, {RIG_ROM_BANK, 0x0F}}, 0,
                         [](GBContext* m) { rig_select_bank(m, 0x0F); },
                         [row, level](GBContext* m) {
                             EXPECT_EQ(calls_of(m, kSaveRecord), row.saves ? 1 : 0);
                             if (row.saves) {
                                 // The saved copy lies at the same level offset behind the first 8
                                 // bytes of the record, so it must already hold the new flag value
                                 // when the routine returns.
                                 EXPECT_EQ(rig_peek(m, (u16)(sA000 + 8 + level)), row.after) << "the save record";
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

// ---- the set-up -----------------------------------------------------------------------------------

RigCart setup_cart()
{
    RigCart cart = rig_game_cart();
    // These 0x1800 bytes fill the tile area from 0x8000 to 0x97FF. The next stretch holds the four
    // map quarters, and the one in bank 0x24 two variant blocks of 0x200 bytes each.
    place_rom(&cart, 0x0D, 0x4000, 0x1800);
    place_rom(&cart, 0x0D, 0x7000, 0x1000);
    place_rom(&cart, 0x24, 0x7400, 0x400);
    // Nine sprites of four bytes. The rising values show which template bytes survive and which
    // are replaced by digit tiles.
    std::vector<u8> tmpl(36);
    for (int i = 0; i < 36; i++)
        tmpl[i] = (u8)(0x90 + i);
    rig_table(&cart, 0x0F, kStatusTemplate, tmpl);
    // Objects 4-9 by these progress bytes.
    std::vector<u8> flags;
    for (u16 f : {sA84D, sA850, sA855, sA859, sA85D, sA865})
        flags.push_back((u8)f), flags.push_back((u8)(f >> 8));
    rig_table(&cart, 0x0F, kShowFlags, flags);
    return cart;
}

// The map's quarters: 0D:7000 top left, 0D:7400 top right, 0D:7800 bottom left, 0D:7C00 bottom right.
u8 quarter_cell(int row, int col)
{
    // Each quarter is stored as 32 unbroken rows of 32 bytes, so row and column are reduced to
    // their place within it. Row 32, column 31 is the bottom left quarter's byte 31, at 0x781F.
    const u16 base = row < 32 ? (col < 32 ? 0x7000 : 0x7400) : (col < 32 ? 0x7800 : 0x7C00);
    return rom_byte(0x0D, (u16)(base + 32 * (row & 31) + (col & 31)));
}

TEST_F(MapScreen, TheWholeSetUpFromTheLcdOffToTheLcdOn)
{
    rig_watch(kMarker);
    rig_watch(kMapSetUpBack);
    cart = setup_cart();
    struct Row {
        const char* name;
        u16 x, y;
        u8 cursor, variant;
    };
    // The second view starts at tile column 36 and row 31, so what it draws crosses from the upper
    // quarters into the lower ones. Nodes 0x17 and 0x18 are both expected to skip the marker.
    const Row rows[] = {{"view at (0x0010, 0x0008), node 0x05", 0x0010, 0x0008, 0x05, 0},
                        {"view at (0x0120, 0x00F8), node 0x17: no marker, variant 1", 0x0120, 0x00F8, 0x17, 1},
                        {"node 0x18: no marker either", 0x0010, 0x0008, 0x18, 0}};
    // sA7A9 is counted down by the overview's twinkles while the objects are first drawn, before
    // the set-up clears it: a value well above 1 shows the clear.
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        // The bytes that the set-up must clear start with nonzero values, as a missed clear would
        // otherwise pass unnoticed.
        cases.push_back({row.name, kMapSetUp,
                         {{hFFB9, (u8)row.x}, {hFFBA, (u16)(row.x >> 8)}, {hFFB7, (u8)row.y}, {hFFB8, (u16)(row.y >> 8)},
                          {sA840, row.cursor}, {hFFF6, row.variant}, {sA68B, 0x05}, {sA690, 1}, {sA789, 1},
                          {sA7A0, 1}, {sA7A9, 0x33}, {sA878, 1}, {sA22C, 0x42}, {sA262, 0x97}, {sA263, 0x03},
                          {sA27E, 0xE4}, {sA781, 0x55}, {sA69A, 0x02}, {sA84D, 0x80}, {sA850, 0x7F}},
                         // The object list's set-up clears sA781 (no drift on frame 2).
                         {{sA68B, 0}, {sA690, 0}, {sA789, 0}, {sA7A0, 0}, {sA7A9, 0}, {sA878, 0}, {sA468, 6}, {sA781, 0},
                          {sA27E, 0}, {rLCDC, 0xE3}, {RIG_IME, 1}, {sA2B0, (u8)row.y}, {sA2B1, (u8)row.x},
                          {rWY, 0x87}, {rWX, 0x54}, {RIG_ROM_BANK, 0x0F},
                          // Object 4's place is done, object 5's is not: shown and absent.
                          {sA6C8, 0x02}, {sA6CC, 0xFF}},
                         0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // The LCD is on at the start, bit 7 of 0x91, so the set-up has to
                             // turn it off itself before it loads. It ends with 0xE3, on again.
                             gb_write8(m, rLCDC, 0x91);
                         },
                         [row](GBContext* m) {
                             EXPECT_EQ(calls_of(m, kMarker), row.cursor == 0x17 || row.cursor == 0x18 ? 0 : 1);
                             EXPECT_EQ(calls_of(m, kMapSetUpBack), 1) << "back from the colour hooks";
                             // The block map from its four quarters.
                             for (int rr : {0, 31, 32, 63})
                                 for (int cc : {0, 31, 32, 63})
                                     ASSERT_EQ(rig_peek(m, (u16)(sB000 + 64 * rr + cc)), quarter_cell(rr, cc))
                                         << rr << " " << cc;
                             // The background map around the view, each tile with its attribute.
                             const int cx = row.x >> 3, cy = row.y >> 3, bx = (row.x & 0xFF) >> 3,
                                       by = (row.y & 0xF8) >> 3;
                             // Steps of 5 and 3 take a sample across the whole 32 by 32 map, not
                             // just the visible part.
                             for (int rr = 0; rr < 32; rr += 5)
                                 for (int cc = 0; cc < 32; cc += 3) {
                                     const u16 at = (u16)(0x9800 + 32 * ((by + rr) & 31) + ((bx + cc) & 31));
                                     // Rows just outside the view are overwritten by the edges;
                                     // these lie inside it or past its edges' reach.
                                     if (rr == 31 || rr == 18 || ((bx + cc) & 31) == ((bx + 20) & 31) ||
                                         ((bx + cc) & 31) == ((bx - 1) & 31))
                                         continue;
                                     // Background and block map wrap at different sizes, 32 and
                                     // 64, so the position is masked separately for each. The
                                     // attribute is then looked up by tile number in the table at
                                     // wD000 in work RAM bank 2.
                                     const u8 t = quarter_cell((cy + rr) & 63, (cx + cc) & 63);
                                     ASSERT_EQ(vram0(m, at), t) << rr << " " << cc;
                                     ASSERT_EQ(vram1(m, at), wram2(m, (u16)(wD000 + t))) << rr << " " << cc;
                                 }
                             // The last row, where no edge reaches (the top row's 20 tiles and
                             // the two columns aside).
                             for (int cc = 21; cc < 31; cc++) {
                                 // With Y = 0x0008 this is background row 0, drawn from block map
                                 // row 32, the first of the lower quarters. It proves that all 32
                                 // rows are filled.
                                 const u16 at = (u16)(0x9800 + 32 * ((by + 31) & 31) + ((bx + cc) & 31));
                                 ASSERT_EQ(vram0(m, at), quarter_cell((cy + 31) & 63, (cx + cc) & 63)) << cc;
                             }
                             // Tiles from 0D:4000, the first 0x200 bytes from the variant's block.
                             for (u16 a : {(u16)0x8000, (u16)0x81FF}) {
                                 const u16 from = (u16)((row.variant ? 0x7600 : 0x7400) + (a - 0x8000));
                                 EXPECT_EQ(vram0(m, a), rom_byte(0x24, from)) << std::hex << a;
                             }
                             for (u16 a : {(u16)0x8200, (u16)0x97FF})
                                 EXPECT_EQ(vram0(m, a), rom_byte(0x0D, (u16)(0x4000 + a - 0x8000))) << std::hex << a;
                             // The strip buffers from the loaded tiles.
                             EXPECT_EQ(rig_peek(m, sA700), vram0(m, 0x88E0));
                             // The last byte of the fourth buffer against the last byte of its
                             // VRAM pair; together with the first bytes this fixes both ends of
                             // the copy.
                             EXPECT_EQ(rig_peek(m, sA77F), vram0(m, 0x8DFF));
                             // The status sprites and the window rows.
                             EXPECT_EQ(rig_peek(m, sA114), 0x90);
                             // A digit tile is 0x70 plus the nibble and replaces the third byte of
                             // its sprite. sA22C = 0x42 gives 0x74 and 0x72; sA263 and sA262 give
                             // 3, 9 and 7 as 0x73, 0x79 and 0x77.
                             EXPECT_EQ(rig_peek(m, sA11E), 0x74);
                             EXPECT_EQ(rig_peek(m, sA122), 0x72);
                             EXPECT_EQ(rig_peek(m, sA12E), 0x73);
                             EXPECT_EQ(rig_peek(m, sA132), 0x79);
                             EXPECT_EQ(rig_peek(m, sA136), 0x77);
                             EXPECT_EQ(rig_peek(m, sA137), 0x90 + 35);
                             // Two full map rows of 32 tiles are blanked to one tile number.
                             for (u16 a = 0x9C00; a < 0x9C40; a++)
                                 ASSERT_EQ(vram0(m, a), 0xE1) << std::hex << a;
                             // The edges drawn.
                             EXPECT_EQ(vram0(m, rig_peek16(m, sA600)), rig_peek(m, sA602));
                         }});
    }
    rig_run_cases(cart, cases);
}

// The nibbles are used as they come, with no limit at 9: 0xAF gives tiles 0x7A and 0x7F. Of sA263
// only the low nibble counts, so 0xFD gives 0x7D. The bytes just before and after the 36 must stay
// 0.
TEST_F(MapScreen, StatusSpritesTakeAnyNibble)
{
    std::vector<u8> tmpl(36, 0x55);
    rig_table(&cart, 0x0F, kStatusTemplate, tmpl);
    RigCase c = {"digits A-F", kStatusSprites, {{RIG_ROM_BANK, 0x0F}, {sA22C, 0xAF}, {sA262, 0xBC}, {sA263, 0xFD}},
                 {{sA11E, 0x7A}, {sA122, 0x7F}, {sA12E, 0x7D}, {sA132, 0x7B}, {sA136, 0x7C}, {sA114, 0x55}, {sA113, 0},
                  {sA138, 0}}};
    rig_run_cases(cart, {c});
}

// Only variant 1 selects the second block; 2 falls back to the first one like 0. The routine
// returns the bank in A and the address in HL.
TEST_F(MapScreen, TileBlockOfTheColourVariant)
{
    std::vector<RigCase> cases;
    for (u8 v : {(u8)0, (u8)1, (u8)2})
        cases.push_back({"variant", kTileBlock, {{RIG_ROM_BANK, 0x0F}, {hFFF6, v}}, {{RIG_A, 0x24}, {RIG_HL, (u16)(v == 1 ? 0x7600 : 0x7400)}}});
    rig_run_cases(cart, cases);
}

} // namespace
