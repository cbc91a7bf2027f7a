// The library of the bank-18 screens: the block drawers, the sprite records and the marker
// position, the tile animation, the prize award with its two counters, the catch test, the
// award of prize kinds and the award tails that set up a new form.
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "runtime/gb_timing.h"
#include "special_rig.h"

using namespace special;

namespace {

// The tests share one shape: put made-up tables into the cartridge at the addresses the routine
// reads, describe each run as a RigCase (entry point, values going in, values wanted afterwards,
// and optionally a setup and a check), and hand the cases to rig_run_cases. Since the tables are
// synthetic, the wanted values follow from the bytes placed in the same test, so a change to a
// table means reworking the expectations beside it.
class Library : public RigTest {};

// ---- block drawers ------------------------------------------------------------------------------

// Block 5: a tile three columns right and two rows down, then one at the origin. Block 0: nothing.
void place_blocks(RigCart* cart, u16 table)
{
    // The table holds little-endian pointers, two bytes a block, so block 5 sits at offset 10 and
    // points to 0x6000. Blocks 1 to 4 stay null because no slot names them.
    std::vector<u8> t(12, 0);
    t[0] = 0x10, t[1] = 0x60; // block 0
    t[10] = 0x00, t[11] = 0x60; // block 5
    for (u16 bank : {0x18, 0x38}) {
        rig_table(cart, bank, table, t);
        // An entry is column offset, row offset, tile; 0xFF where the next column would stand ends
        // the block.
        rig_table(cart, bank, 0x6000, {3, 2, 0x77, 0, 0, 0x11, 0xFF});
        rig_table(cart, bank, 0x6010, {0xFF});
    }
}

TEST_F(Library, BlockDrawersWalkFifteenSlotsAndWrapTheMap)
{
    // The two drawers read different pointer tables. Both get the same contents, so one check
    // serves either entry point.
    place_blocks(&cart, kBlockTable);
    place_blocks(&cart, kBlockTableF);
    // The bank is captured by value because the setup runs later, inside rig_run_cases, when the
    // loop variable that supplied it is gone.
    const auto list = [](u8 bank) -> RigSetup {
        return [bank](GBContext* m) {
            rig_select_bank(m, bank);
            // 0xFF in a slot's third byte marks it empty. Filling the whole area first leaves the
            // slots poked below as the ones that can draw.
            for (u16 a = sA7D0; a <= sA7FF; a++)
                rig_poke(m, a, 0xFF);
            // A slot is column, row, block. The four cover a block number with bit 7 set at a
            // position that wraps, an empty slot, a block without tiles, and a plain block 5 that
            // is reached only if the walk goes on past the two before it.
            const u8 slots[][3] = {{30, 31, 0x85}, {0xFF, 0xFF, 0xFF}, {4, 5, 0x00}, {2, 4, 0x05}};
            for (int i = 0; i < 4; i++)
                for (int k = 0; k < 3; k++)
                    rig_poke(m, (u16)(sA7D0 + 3 * i + k), slots[i][k]);
            // The position of an empty slot is still copied: the cases want 0x12 and 0x34 in sA787
            // and sA788 at the end, which are the bytes of this last slot.
            rig_poke(m, sA7D0 + 42, 0x12); // slot 14, empty
            rig_poke(m, sA7D0 + 43, 0x34);
            // Slot 15 starts at sA7D0 + 45 = sA7FD, which is also where HL must stop.
            rig_poke(m, sA7FD, 0x00); // a sixteenth slot would draw block 5 at the map's corner
            rig_poke(m, sA7FD + 1, 0x00);
            rig_poke(m, sA7FF, 0x05);
        };
    };
    const auto drawn = [](GBContext* m) {
        // The map is 32 by 32 tiles from 0x9800, 0x20 bytes a row. Column 30 + 3 = 33 and row 31 +
        // 2 = 33 both wrap to 1, giving 0x9800 + 0x20 + 1 = 0x9821; the block's origin tile lands
        // at row 31, column 30, which is 0x9BFE.
        EXPECT_EQ(vram0(m, 0x9821), 0x77) << "block 0x85 draws block 5; (30,31) + (3,2) wraps to (1,1)";
        EXPECT_EQ(vram0(m, 0x9BFE), 0x11);
        // Slot 3 is at column 2, row 4: the offset tile goes to column 5, row 6 (0x9800 + 0xC0 +
        // 5) and the origin tile to 0x9882.
        EXPECT_EQ(vram0(m, 0x98C5), 0x77) << "the slot after an empty one is drawn";
        EXPECT_EQ(vram0(m, 0x9882), 0x11);
        EXPECT_EQ(vram0(m, 0x9800), 0x00) << "the bytes after slot 14 are never visited";
        // Row 2, column 3: where the sixteenth slot's 0x77 would land, as its 0x11 would at
        // 0x9800.
        EXPECT_EQ(vram0(m, 0x9843), 0x00);
    };
    std::vector<RigCase> cases;
    for (u8 bank : {0x18, 0x38}) // bank 0x38 holds both drawers too, with its own tables
        for (u16 entry : {kBlocks, kBlocksF})
            cases.push_back({"blocks", entry, {},
                             {{sA787, 0x12}, {sA788, 0x34}, {RIG_B, 0}, {RIG_HL, sA7FD}, {RIG_FZ, 1}}, 0, list(bank),
                             drawn});
    rig_run_cases(cart, cases);
}

// With the LCD on, every tile waits for video RAM to take writes (modes 0 and 1): none is lost in
// mode 3, whatever the line's phase when the drawer starts (the machines start in the vertical
// blank: ten lines on, the LCD draws).
TEST_F(Library, BlockDrawersWriteOnlyWhenVideoRamTakesThem)
{
    // Every tile differs from its neighbours, so a lost write shows up at its own column, and 32
    // writes in a row make the drawer meet the LCD in several modes.
    std::vector<u8> row; // block 1: a whole map row of tiles 0x40-0x5F
    for (u8 c = 0; c < 32; c++)
        row.insert(row.end(), {c, 0, (u8)(0x40 + c)});
    row.push_back(0xFF);
    for (u16 table : {kBlockTable, kBlockTableF})
        rig_table(&cart, 0x18, table, {0x00, 0x60, 0x00, 0x61});
    rig_table(&cart, 0x18, 0x6000, {0xFF});
    rig_table(&cart, 0x18, 0x6100, row);
    std::vector<RigCase> cases;
    // A scanline is 456 clocks and 456 / 8 = 57, so the eight delays start the drawer at evenly
    // spaced phases of one line.
    for (u16 entry : {kBlocks, kBlocksF})
        for (u32 delay : {0u, 57u, 114u, 171u, 228u, 285u, 342u, 399u})
            cases.push_back({"the LCD on", entry, {}, {}, 0,
                             [delay](GBContext* m) {
                                 rig_select_bank(m, 0x18);
                                 for (u16 a = sA7D0; a <= sA7FF; a++)
                                     rig_poke(m, a, 0xFF);
                                 // One slot in use: column 0, row 6, block 1, which fills the map
                                 // row at 0x98C0.
                                 rig_poke(m, sA7D0, 0), rig_poke(m, (u16)(sA7D0 + 1), 6), rig_poke(m, sA7D2, 1);
                                 // The slots are written before the LCD is switched on and the
                                 // clock is advanced last, so the delay alone decides the phase at
                                 // which the drawer begins.
                                 gb_write8(m, rLCDC, 0x91);
                                 gb_tick(m, 10 * 456 + delay);
                             },
                             [](GBContext* m) {
                                 for (u16 c = 0; c < 32; c++)
                                     ASSERT_EQ(vram0(m, (u16)(0x98C0 + c)), 0x40 + c) << c;
                             }});
    rig_run_cases(cart, cases);
}

// ---- sprite records -----------------------------------------------------------------------------

void place_patterns(RigCart* cart)
{
    // 0x102 bytes reach just past the pointer of pattern 0x80 at offset 0x100. An index doubled in
    // eight bits would wrap to offset 0 and read the null pointer there instead.
    std::vector<u8> t(0x102, 0);
    t[2] = 0x00, t[3] = 0x61;     // pattern 1
    t[4] = 0x20, t[5] = 0x61;     // pattern 2: an end mark first
    t[6] = 0x40, t[7] = 0x61;     // pattern 3: three entries
    t[0x100] = 0x30, t[0x101] = 0x61; // pattern 0x80: the index is 16-bit
    rig_table(cart, 0x18, kPatternTable, t);
    // A pattern entry is Y offset, X offset, tile, attributes, and 0xFF in the tile's place ends
    // the pattern. The end mark therefore comes after a Y and an X, which the writer has already
    // stored and must take back. The 0x99 behind it would show an overrun.
    rig_table(cart, 0x18, 0x6100, {1, 2, 0x30, 0x40, 3, 4, 0x31, 0x41, 5, 6, 0xFF, 0x99});
    rig_table(cart, 0x18, 0x6120, {7, 8, 0xFF, 0x99});
    rig_table(cart, 0x18, 0x6130, {0, 0x10, 0x50, 0x60, 9, 9, 0xFF, 0});
    rig_table(cart, 0x18, 0x6140, {1, 1, 0x70, 0, 2, 2, 0x71, 0, 3, 3, 0x72, 0, 4, 4, 0xFF, 0});
}

TEST_F(Library, RecordsBecomeTheSpriteBufferFromEntryFourOn)
{
    place_patterns(&cart);
    // The count starts at a stale 0x17 and must come out as 3 (two sprites from the first record,
    // one from the other), so the routine has to reset it. HL ends at sA6B5 + 16 * 3 = sA6E5, past
    // the sixteenth record.
    RigCase c = {"records", kRecords, {{sA782, 0x17}}, {{sA782, 3}, {RIG_A, 0}, {RIG_HL, sA6E5}, {RIG_FZ, 1}}, 0,
                 [](GBContext* m) {
                     rig_select_bank(m, 0x18);
                     // Filled with a nonzero byte so that the zeros wanted below prove the buffer
                     // was cleared by the routine.
                     for (u16 a = sA100; a <= sA1AF; a++)
                         rig_poke(m, a, 0x5A);
                     // 0xFF as the pattern number marks a record as unused.
                     for (int r = 0; r < 16; r++)
                         rig_poke(m, (u16)(sA6B5 + 3 * r + 2), 0xFF);
                     // A record is X, Y, pattern, the opposite order to the pattern entries, which
                     // begin with Y.
                     rig_poke(m, sA6B5, 0x10), rig_poke(m, sA6B6, 0x20), rig_poke(m, sA6B7, 0x01);
                     // Record 3, behind two unused ones. Its X wraps: 0xF8 + 0x10 = 0x108, stored
                     // as 0x08.
                     rig_poke(m, sA6BE, 0xF8), rig_poke(m, sA6BF, 0x08), rig_poke(m, sA6C0, 0x80);
                 },
                 [](GBContext* m) {
                     // First sprite: Y = 0x20 + 1 = 0x21, X = 0x10 + 2 = 0x12, then tile and
                     // attributes unchanged.
                     const u8 want[] = {0x21, 0x12, 0x30, 0x40, 0x23, 0x14, 0x31, 0x41, 0x08, 0x08, 0x50, 0x60};
                     for (u16 a = sA100; a < sA110; a++)
                         ASSERT_EQ(rig_peek(m, a), 0) << std::hex << a;
                     for (int i = 0; i < 12; i++)
                         EXPECT_EQ(rig_peek(m, (u16)(sA110 + i)), want[i]) << i;
                     // Starts right where the last end mark's Y and X were written, so it also
                     // checks that those two bytes were put back to zero.
                     for (u16 a = sA110 + 12; a <= sA19F; a++)
                         ASSERT_EQ(rig_peek(m, a), 0) << std::hex << a;
                     EXPECT_EQ(rig_peek(m, sA1A0), 0x5A) << "the clearing stops at the buffer's end";
                 }};
    rig_run_cases(cart, {c});
}

TEST_F(Library, PatternWriterKeepsItsBoundOfForty)
{
    place_patterns(&cart);
    const RigSetup fill = [](GBContext* m) {
        rig_select_bank(m, 0x18);
        // Eight bytes beyond sA1AF, room for two more entries, expose a writer that runs on past
        // its bound.
        for (u16 a = sA100; a <= sA1AF + 8; a++)
            rig_poke(m, a, 0x5A);
    };
    // B is added to the X offsets and C to the Y offsets; E is the pattern number. The count in
    // sA782 also picks the place to write: sA110 + 4 * count, so 39 gives sA1AC.
    auto with = [](u8 pattern, u8 count) {
        return std::vector<RigVal>{{RIG_HL, kPatternTable}, {RIG_B, 0x40}, {RIG_C, 0x50}, {RIG_E, pattern},
                                   {sA782, count}};
    };
    // Pattern 3 has three entries. From a count of 39 the first one fits and the other two must be
    // dropped, leaving the count at 40. From 40 nothing is stored, though HL shows that the
    // pattern's address was still fetched. With the end mark first, Y and X return to zero, the
    // tile byte is never touched and DE is back at sA110.
    rig_run_cases(cart, {
        {"last entry before the bound", kPattern, with(3, 39), {{sA782, 40}, {sA1AC, 0x51}, {sA1AC + 1, 0x41},
         {sA1AC + 2, 0x70}, {sA1AF, 0x00}, {sA1AF + 1, 0x5A}, {RIG_B, 0x40}, {RIG_C, 0x50}}, 0, fill},
        {"full: only the pointer is read", kPattern, with(3, 40), {{sA782, 40}, {RIG_HL, 0x6140}, {sA1AF + 1, 0x5A},
         {sA1AC, 0x5A}}, 0, fill},
        {"an end mark first: its Y and X taken back", kPattern, with(2, 0), {{sA782, 0}, {sA110, 0}, {sA111, 0},
         {sA112, 0x5A}, {RIG_DE, sA110}}, 0, fill},
    });
}

TEST_F(Library, MarkerTakesItsXFromTheGamesTable)
{
    // Four tables of four bytes, each byte different, so the result tells both which table and
    // which column was read.
    std::vector<u8> t;
    for (int i = 0; i < 16; i++)
        t.push_back((u8)(0x80 + i));
    rig_table(&cart, 0x18, kMarkerTables, t);
    rig_table(&cart, 0x38, kMarkerTables, t);
    std::vector<RigCase> cases;
    // The last value matches none of the four games and must fall through to the fourth table.
    const u8 games[] = {0x6E, 0x6F, 0x70, 0x71, 0x25};
    const int table[] = {0, 1, 2, 3, 3};
    for (u8 bank : {0x18, 0x38})
        for (int g = 0; g < 5; g++)
            for (u8 counter : {0x00, 0x0D, 0xF4})
                cases.push_back({"marker", kMarkerX, {{RIG_ROM_BANK, bank}, {sA840, games[g]}, {sA7AD, counter}},
                                 {{sA6C4, (u16)(0x80 + 4 * table[g] + ((counter >> 2) & 3))}}});
    rig_run_cases(cart, cases);
}

// ---- tile animation -----------------------------------------------------------------------------

TEST_F(Library, TileAnimationMovesOnePatternAcrossThreeTiles)
{
    // Both patterns lie in bank 0x19 while the routine is entered from 0x18, so the cases also
    // want the ROM bank and sA24E to read 0x18 afterwards.
    rig_table(&cart, 0x19, 0x4530, std::vector<u8>(16, 0xAA));
    rig_table(&cart, 0x19, 0x4D50, std::vector<u8>(16, 0x55));
    struct Row {
        const char* name;
        u8 award, frame, phase, want_phase;
        u16 moving; // the tile that gets 19:4530; 0: nothing copied
    };
    // A step needs a nonzero award and a frame count divisible by 4. The phase is raised first and
    // the new phase chooses the tile: 0 for 0x8D30, 1 for 0x8E70, 2 for 0x9550. Anything that
    // comes to 3 or more starts again at 0, so a stray 7 recovers in one step.
    const Row rows[] = {
        {"no result yet", 0, 4, 1, 1, 0},
        {"off frame", 1, 5, 1, 1, 0},
        {"0 to 1", 3, 8, 0, 1, 0x8E70},
        {"1 to 2", 3, 0, 1, 2, 0x9550},
        {"2 to 0", 3, 4, 2, 0, 0x8D30},
        {"0xFF wraps to 0", 3, 4, 0xFF, 0, 0x8D30},
        {"7 to 0", 3, 4, 7, 0, 0x8D30},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const u16 moving = r.moving;
        cases.push_back({r.name, kTileAnim, {{RIG_ROM_BANK, 0x18}, {sA7A8, r.award}, {sA69A, r.frame}, {sA7B9, r.phase}},
                         {{sA7B9, r.want_phase}, {RIG_ROM_BANK, 0x18}, {sA24E, 0x18}}, 0, nullptr,
                         [moving](GBContext* m) {
                             // On a step all three tiles are rewritten: the chosen one gets 0xAA
                             // and the other two 0x55, which erases the pattern from where it was.
                             // Without a step they keep their zeros.
                             for (u16 tile : {0x8D30, 0x8E70, 0x9550})
                                 for (int i = 0; i < 16; i++)
                                     ASSERT_EQ(vram0(m, (u16)(tile + i)), !moving ? 0 : tile == moving ? 0xAA : 0x55)
                                         << std::hex << tile;
                         }});
    }
    rig_run_cases(cart, cases);
}

// ---- the prize award and the counters -----------------------------------------------------------

TEST_F(Library, AwardChangesTheFormOrACounterAndStoresTheSave)
{
    // Indexed by the award number, with a different byte for each counter award, so a lookup that
    // is off by one is noticed. Index 12 has a byte too, yet its row wants no sound: the index is
    // rejected before any lookup counts.
    std::vector<u8> sounds = {0x00, 0x14, 0x14, 0x14, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29};
    rig_table(&cart, 0x18, kAwardSounds, sounds);
    rig_table(&cart, 0x38, kAwardSounds, sounds); // bank 0x38's bonus games award through it directly
    // The save routine has to be watched before the cases run, or calls_of would have nothing to
    // count.
    rig_watch(kSaveRecord);
    struct Row {
        const char* name;
        u8 index, form, c2, hi, lo;
        u8 want_form, want_c2, want_hi, want_lo, sound460, sound470;
        bool saved;
    };
    // The counters are packed decimal: c2 holds two digits, and hi with lo hold up to 999. A sum
    // that carries out is capped, not wrapped: 0x95 + 5 would be 100 and becomes 0x99, and 745 +
    // 300 = 1045 becomes 999. Indexes 2 and 3 set the form and sound through sA470; 4 to 11 change
    // a counter and sound through sA460. Indexes 0 and 12 leave even a hi of 0x0A uncapped.
    const Row rows[] = {
        {"index 0: the copies only", 0, 1, 0x10, 0x09, 0x99, 1, 0x10, 0x09, 0x99, 0, 0, false},
        {"index 12: the copies only", 12, 1, 0x10, 0x0A, 0x99, 1, 0x10, 0x0A, 0x99, 0, 0, false},
        {"form 2", 2, 1, 0x10, 0x01, 0x00, 2, 0x10, 0x01, 0x00, 0, 0x14, true},
        {"form 3", 3, 2, 0x10, 0x01, 0x00, 3, 0x10, 0x01, 0x00, 0, 0x14, true},
        {"+1 to 0x98", 4, 1, 0x98, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x21, 0, true},
        {"+1 to 0x99 carries: capped", 4, 1, 0x99, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x21, 0, true},
        {"+3", 5, 1, 0x09, 0x00, 0x00, 1, 0x12, 0x00, 0x00, 0x22, 0, true},
        {"+5", 6, 1, 0x95, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x23, 0, true},
        {"+50 to 0x49", 7, 1, 0x49, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x24, 0, true},
        {"+50 to 0x50 carries", 7, 1, 0x50, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x24, 0, true},
        {"filled", 8, 1, 0x03, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x25, 0, true},
        {"+300 to 745: capped at 999", 9, 1, 0x03, 0x07, 0x45, 1, 0x03, 0x09, 0x99, 0x26, 0, true},
        {"+300 to 645", 9, 1, 0x03, 0x06, 0x45, 1, 0x03, 0x09, 0x45, 0x26, 0, true},
        {"+500 to 945: capped", 10, 1, 0x03, 0x09, 0x45, 1, 0x03, 0x09, 0x99, 0x27, 0, true},
        {"+20", 11, 1, 0x85, 0x00, 0x00, 1, 0x99, 0x00, 0x00, 0x28, 0, true},
        {"+20 from 0x25", 11, 1, 0x25, 0x00, 0x00, 1, 0x45, 0x00, 0x00, 0x28, 0, true},
    };
    std::vector<RigCase> cases;
    for (u8 bank : {0x18, 0x38})
        for (const Row& r : rows) {
            const bool saved = r.saved;
            // sA7AB must receive the form from before the award and sA7AC the one after it, also
            // in rows where the form does not change.
            cases.push_back({r.name, kAward,
                             {{RIG_ROM_BANK, bank}, {sA7A8, r.index}, {sA216, r.form}, {sA22C, r.c2}, {sA263, r.hi},
                              {sA262, r.lo}, {sA460, 0}, {sA470, 0}},
                             {{sA216, r.want_form}, {sA7AB, r.form}, {sA7AC, r.want_form}, {sA22C, r.want_c2},
                              {sA263, r.want_hi}, {sA262, r.want_lo}, {sA460, r.sound460}, {sA470, r.sound470}},
                             0, nullptr,
                             [saved](GBContext* m) { EXPECT_EQ(calls_of(m, kSaveRecord), saved ? 1 : 0); }});
        }
    rig_run_cases(cart, cases);
}

// ---- the catch test and the award of prize kinds ------------------------------------------------

TEST_F(Library, ClawCatchesPrizesInItsSixteenPixelWindow)
{
    struct Row {
        u8 kind, x;
        bool caught;
    };
    // With the claw at 0x50 the window runs from 0x45 to 0x54, that is from 11 below to 4 above,
    // both ends included. The rows test each end and the value just outside it. Kinds 5 and 6 are
    // refused even at the claw's own X.
    const Row rows[] = {{0, 0x45, true}, {4, 0x54, true}, {2, 0x44, false}, {2, 0x55, false},
                        {5, 0x50, false}, {6, 0x50, false}, {1, 0x4C, true}};
    std::vector<RigCase> cases;
    // DE is the prize's index into three parallel arrays: kind at sA7E4, X at sA7D5 and the caught
    // flag at sA7D0. It must survive the call. A catch sets both the prize's own flag and the
    // shared one in sA7B2.
    for (const Row& r : rows)
        cases.push_back({"catch", kCatch,
                         {{RIG_ROM_BANK, 0x18}, {RIG_DE, 3}, {sA6BB, 0x50}, {(u16)(sA7E4 + 3), r.kind}, {(u16)(sA7D5 + 3), r.x},
                          {(u16)(sA7D0 + 3), 0}, {sA7B2, 0}},
                         {{(u16)(sA7D0 + 3), r.caught}, {sA7B2, r.caught}, {RIG_DE, 3}}});
    rig_run_cases(cart, cases);
}

TEST_F(Library, PrizeKindsNoteAFormOrAddToTheCounter)
{
    // The mapping is deliberately not the identity: kind 1 gives form 3 and kind 2 gives form 2,
    // so using the kind itself as the form would fail.
    rig_table(&cart, 0x18, kKindForms, {0x01, 0x03, 0x02});
    rig_table(&cart, 0x38, kKindForms, {0x01, 0x03, 0x02}); // bank 0x38's screens award through it directly
    struct Row {
        u8 kind, c2;
        u8 want_c2, want_after, sound460, sound470;
    };
    // Kinds 0 to 2 leave a form in sA7AC and the counter alone. Kind 3 adds 1 and the higher kinds
    // here add 3, in packed decimal with the cap at 0x99: 0x09 + 1 = 0x10, 0x17 + 3 = 0x20, 0x98 +
    // 3 stops at 0x99.
    const Row rows[] = {
        {0, 0x40, 0x40, 0x01, 0, 0x14}, {1, 0x40, 0x40, 0x03, 0, 0x14}, {2, 0x40, 0x40, 0x02, 0, 0x14},
        {3, 0x09, 0x10, 0x02, 0x09, 0}, {3, 0x99, 0x99, 0x02, 0x09, 0}, {4, 0x98, 0x99, 0x02, 0x09, 0},
        {4, 0x17, 0x20, 0x02, 0x09, 0}, {0x21, 0x07, 0x10, 0x02, 0x09, 0},
    };
    std::vector<RigCase> cases;
    for (u8 bank : {0x18, 0x38})
        for (const Row& r : rows)
            cases.push_back({"kind", kAwardKind,
                             {{RIG_ROM_BANK, bank}, {sA7A8, r.kind}, {sA216, 2}, {sA22C, r.c2}, {sA460, 0}, {sA470, 0}},
                             {{sA216, 2}, {sA7AB, 2}, {sA7AC, r.want_after}, {sA22C, r.want_c2}, {sA460, r.sound460},
                              {sA470, r.sound470}}});
    rig_run_cases(cart, cases);
}

// ---- the award tails ----------------------------------------------------------------------------

TEST_F(Library, AwardTailsSetUpTheNewForm)
{
    rig_table(&cart, 0x18, kKindForms, {0x01, 0x03, 0x02});
    // One value throughout, since the sounds are not checked here.
    rig_table(&cart, 0x18, kAwardSounds, std::vector<u8>(12, 0x05));
    struct Row {
        const char* name;
        u16 entry;
        u8 index, form;
        u8 want_form, want_tiles, want_pose; // want_pose 0x33: left as it was
        bool request;
    };
    // The crane and ladder tails go through the kind table, so number 1 means form 3, while the
    // bonus tail takes the award index as the form itself, so 1 means form 1. Form 3 wants 1 in
    // sA21A, forms 1 and 2 want 0. Forms 2 and 3 set a pose and form 1 leaves it. Getting the form
    // already held still makes the request.
    const Row rows[] = {
        {"crane kind 0: form 1", kTailCrane, 0, 2, 1, 0, 0x33, true},
        {"crane kind 1: form 3", kTailCrane, 1, 1, 3, 1, 0x70, true},
        {"crane kind 2: form 2", kTailCrane, 2, 1, 2, 0, 0x45, true},
        {"crane kind 3: no form", kTailCrane, 3, 1, 1, 0x0F, 0x33, false},
        {"ladder column 1: the form noted is 3", kTailLadder, 1, 1, 3, 1, 0x70, true},
        {"ladder column 2: form 2 again", kTailLadder, 2, 2, 2, 0, 0x45, true},
        {"ladder column 3, form 0: no form", kTailLadder, 3, 0, 0, 0x0F, 0x33, false},
        {"bonus index 0: nothing", kTailBonus, 0, 2, 2, 0x0F, 0x33, false},
        {"bonus index 1", kTailBonus, 1, 2, 1, 0, 0x33, true},
        {"bonus index 3", kTailBonus, 3, 1, 3, 1, 0x70, true},
        {"bonus index 4: a counter", kTailBonus, 4, 1, 1, 0x0F, 0x33, false},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows)
        cases.push_back({r.name, r.entry,
                         {{RIG_ROM_BANK, 0x18}, {sA7A8, r.index}, {sA216, r.form}, {sA21A, 0x0F}, {hFFC6, 0x33},
                          {hFFF8, 0}, {sA22C, 0}},
                         {{sA216, r.want_form}, {sA21A, r.want_tiles}, {hFFC6, r.want_pose},
                          {hFFF8, (u16)(r.request ? 7 : 0)}}});
    rig_run_cases(cart, cases);
}

TEST_F(Library, PoseTableOfTheCurrentForm)
{
    std::vector<RigCase> cases;
    // Form 2 has its own table and the other values share one, including 0 and 4. A and the zero
    // flag are checked as well: A still holds the form, and zero is set just for form 2.
    for (u8 form = 0; form < 5; form++)
        cases.push_back({"poses", kPoseTable, {{RIG_ROM_BANK, 0x18}, {sA216, form}},
                         {{RIG_HL, form == 2 ? kPosesForm2 : kPosesOther}, {RIG_A, form}, {RIG_FZ, form == 2}}});
    rig_run_cases(cart, cases);
}

} // namespace
