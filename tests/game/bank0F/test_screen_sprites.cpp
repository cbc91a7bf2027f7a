// Sprites and small services of the bank-0F screens: the sprite records drawn into the sprite
// buffer, a screen's object set loaded, the marker node's exit test, the wandering figure of
// area screen 7, the counter digits and the strip buffers, and the entries into the colour hooks
// of bank 0x24 (the colour-variant restart and the sprite beside the cursor).
#include <gtest/gtest.h>

#include "screen_fixture.h"

using namespace screen;

namespace {

// Adds nothing to RigTest; the tests take `cart` from it and change it freely with tables and
// intercepts.
class Sprites : public RigTest {};

// ---- the sprite records and the object sets --------------------------------------------------------

constexpr u16 kPatternLog = 0xC000, kPatternCount = 0xC0FF;

// The home bank's 0x3F75 stands aside for an instrument that notes B, C and E of each call.
void log_patterns(RigCart*)
{
    // The intercept replaces the whole routine, so the tests see which patterns were asked for
    // without any sprite being built. It appends three bytes per call at 0xC000 + 3n. The log has
    // room for 85 calls before it would reach the count at 0xC0FF, and each test must zero that
    // count in its set-up.
    rig_intercept(kDrawPattern, [](GBContext* c) {
        const u8 n = rig_peek(c, kPatternCount);
        rig_poke(c, (u16)(kPatternLog + 3 * n), c->b);
        rig_poke(c, (u16)(kPatternLog + 3 * n + 1), c->c);
        rig_poke(c, (u16)(kPatternLog + 3 * n + 2), c->e);
        rig_poke(c, kPatternCount, (u8)(n + 1));
        // Nothing of the replaced routine runs, so the intercept has to do the return to the
        // caller itself.
        rig_ret(c);
    });
}

// One logged call. B, C and E carry the three bytes of a sprite record in their stored order.
struct Drawn {
    u8 x, y, pattern;
    // Needed by the EXPECT_EQ comparisons of whole vectors, which check number and order of the
    // calls as well as their values.
    bool operator==(const Drawn& o) const { return x == o.x && y == o.y && pattern == o.pattern; }
};
// Reads the log back in call order, as many entries as the count says.
std::vector<Drawn> drawn(const GBContext* m)
{
    std::vector<Drawn> out;
    for (int i = 0; i < rig_peek(m, kPatternCount); i++)
        out.push_back({rig_peek(m, (u16)(kPatternLog + 3 * i)), rig_peek(m, (u16)(kPatternLog + 3 * i + 1)),
                       rig_peek(m, (u16)(kPatternLog + 3 * i + 2))});
    return out;
}

TEST_F(Sprites, RecordsBecomeSpritesAfterTheFirstFiveEntries)
{
    log_patterns(&cart);
    // The 16 records take 48 bytes from sA6B5, so HL ends at sA6E5, just behind the last one.
    // sA782 starts with a stray 0x33 to show that the routine sets it to 4 itself.
    RigCase c = {"records", kDrawRecords, {{sA782, 0x33}},
                 {{sA782, 4}, {RIG_A, 0}, {RIG_BC, 3}, {RIG_HL, sA6E5}, {RIG_FZ, 1}, {RIG_ROM_BANK, 0x0F}}, 0,
                 [](GBContext* m) {
                     rig_select_bank(m, 0x0F);
                     rig_poke(m, kPatternCount, 0);
                     // The whole sprite buffer is filled with a value the routine doesn't write,
                     // so that cleared and untouched bytes can be told apart.
                     for (u16 a = sA100; a <= sA19F; a++)
                         rig_poke(m, a, 0x5A);
                     for (int r = 0; r < 16; r++) {
                         rig_poke(m, (u16)(sA6B5 + 3 * r), (u8)(0x10 + r));
                         rig_poke(m, (u16)(sA6B5 + 3 * r + 1), (u8)(0x40 + r));
                         // Records 2, 7 and 12 get pattern 0xFF, which marks an unused record.
                         // They lie between used ones, so the routine must skip them and go on
                         // rather than stop there.
                         rig_poke(m, (u16)(sA6B5 + 3 * r + 2), r % 5 == 2 ? 0xFF : (u8)(0x80 + r));
                     }
                 },
                 [](GBContext* m) {
                     for (u16 a = sA100; a < sA114; a++)
                         ASSERT_EQ(rig_peek(m, a), 0x5A) << "the marker's entries stay";
                     // These 35 entries are cleared before drawing. They are still zero at the end
                     // because the logging intercept writes nothing into the buffer.
                     for (u16 a = sA114; a <= sA19F; a++)
                         ASSERT_EQ(rig_peek(m, a), 0) << std::hex << a;
                     std::vector<Drawn> want;
                     for (int r = 0; r < 16; r++)
                         if (r % 5 != 2)
                             want.push_back({(u8)(0x10 + r), (u8)(0x40 + r), (u8)(0x80 + r)});
                     EXPECT_EQ(drawn(m), want);
                 }};
    rig_run_cases(cart, {c});
}

// A set starts with three-byte records up to one whose first byte is 0xFF. That ending takes three
// bytes as well, and the blocks follow until another 0xFF. With 16 records the loader stops by
// count and still steps over three bytes. The unused rest of both RAM areas becomes 0xFF, then the
// records are drawn, and the blocks too unless the screen is 0x0D.
TEST_F(Sprites, ObjectSetFillsRecordsAndBlocks)
{
    log_patterns(&cart);
    rig_watch(kDrawRecords);
    rig_watch(kDrawBlocks); // translated in the home bank
    struct Row {
        const char* name;
        std::vector<u8> set;
        u8 mode;
        // How many entries reach RAM. A copied record may still not be drawn: the second one of
        // the first row has pattern 0xFF, so two are copied and one is drawn.
        int records, blocks; // copied
        std::vector<Drawn> draws;
    };
    std::vector<u8> sixteen;
    for (int r = 0; r < 16; r++)
        sixteen.insert(sixteen.end(), {(u8)(0x20 + r), (u8)(0x60 + r), (u8)(0x90 + r)});
    // The three bytes where an ending would stand hold 1, 2, 3, so a loader that looked for 0xFF
    // there would go wrong, while one that counts to 16 finds the block 5, 6, 7.
    sixteen.insert(sixteen.end(), {0x01, 0x02, 0x03}); // skipped, not tested for 0xFF
    sixteen.insert(sixteen.end(), {0x05, 0x06, 0x07, 0xFF});
    std::vector<Drawn> sixteen_draws;
    for (int r = 0; r < 16; r++)
        sixteen_draws.push_back({(u8)(0x20 + r), (u8)(0x60 + r), (u8)(0x90 + r)});
    const Row rows[] = {
        {"two records, two blocks", {0x11, 0x12, 0x13, 0x21, 0x22, 0xFF, 0xFF, 0, 0, 0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0xFF},
         0x03, 2, 2, {{0x11, 0x12, 0x13}}},
        {"no records", {0xFF, 0x00, 0x00, 0x31, 0x32, 0x33, 0xFF}, 0x03, 0, 1, {}},
        {"sixteen records", sixteen, 0x0B, 16, 1, sixteen_draws},
        {"the crane screen draws its own blocks", {0x11, 0x12, 0x13, 0xFF, 0, 0, 0x31, 0x32, 0x33, 0xFF}, 0x0D, 1, 1,
         {{0x11, 0x12, 0x13}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row works on its own copy of the cart, so a longer set from one row can't leave
        // bytes behind a shorter one in the next.
        RigCart c = cart;
        rig_table(&c, 0x0F, 0x65BA, r.set);
        const Row row = r;
        RigCase k = {row.name, kObjectSet, {{sA68B, row.mode}, {sA781, 0x55}, {RIG_DE, 0x65BA}},
                     {{sA781, 0}, {RIG_ROM_BANK, 0x0F}}, 0,
                     [](GBContext* m) {
                         rig_select_bank(m, 0x0F);
                         rig_poke(m, kPatternCount, 0);
                         // Both RAM areas start as 0x77, which is neither the empty mark nor a
                         // byte of the sets, so a byte that was skipped shows up.
                         for (u16 a = sA6B5; a <= sA6E6; a++)
                             rig_poke(m, a, 0x77);
                         for (u16 a = sA7D0; a <= sA7FF; a++)
                             rig_poke(m, a, 0x77);
                     },
                     [row](GBContext* m) {
                         size_t at = 0;
                         for (int i = 0; i < 16; i++) {
                             for (int b = 0; b < 3; b++) {
                                 const u16 a = (u16)(sA6B5 + 3 * i + b);
                                 // The 0xFF fill begins at the first record's pattern byte, sA6B7.
                                 // With no records copied, the two bytes before it keep their
                                 // 0x77; the pattern 0xFF is enough to mark the record as unused.
                                 u8 want = i < row.records ? row.set[at + b] : (i == 0 && b < 2 ? 0x77 : 0xFF);
                                 ASSERT_EQ(rig_peek(m, a), want) << "record " << i << " byte " << b;
                             }
                             if (i < row.records)
                                 at += 3;
                         }
                         // The fill is as long as the record area but starts two bytes into it, so
                         // it also covers the two bytes behind the last record.
                         EXPECT_EQ(rig_peek(m, sA6E5), 0xFF);
                         EXPECT_EQ(rig_peek(m, sA6E6), 0xFF);
                         // Steps over the three ending bytes. In the first row `at` goes 0, 3, 6
                         // over the two records and then to 9, where 0x31 opens the first block.
                         at += 3;
                         for (int i = 0; i < 16; i++)
                             for (int b = 0; b < 3; b++) {
                                 const u16 a = (u16)(sA7D0 + 3 * i + b);
                                 const u8 want = i < row.blocks ? row.set[at + 3 * i + b] : 0xFF;
                                 ASSERT_EQ(rig_peek(m, a), want) << "block " << i << " byte " << b;
                             }
                         EXPECT_EQ(drawn(m), row.draws);
                         EXPECT_EQ(calls_of(m, kDrawRecords), 1);
                         // The routine for the blocks is called for screen numbers below 0x0D
                         // only; on 0x0D the records are still drawn.
                         EXPECT_EQ(calls_of(m, kDrawBlocks), row.mode < 0x0D ? 1 : 0);
                     }};
        rig_run_cases(c, {k});
    }
}

// ---- the exit test of the marker's node -----------------------------------------------------------

TEST_F(Sprites, ExitTestOfTheNode)
{
    // Cursor 0x20 is node 3 (open right and up), 0x21 node 4 (open down, level done: bit 7),
    // 0x22 is marked without exits.
    std::vector<u8> no_exits(0x30, 0x00), nodes(0x30, 0x00), open(0x10, 0x00);
    // Two tables are indexed by the cursor: one marks cursors without exits, the other gives the
    // node number. The third is indexed by that node and holds its open directions in the bits of
    // the held keys: 0x10 right, 0x20 left, 0x40 up, 0x80 down.
    no_exits[0x22] = 0xFE;
    // Cursor 0x22 also leads to node 3, whose right side is open, so only its mark in the first
    // table can make that row answer 0xFF.
    nodes[0x20] = 3, nodes[0x21] = 4, nodes[0x22] = 3;
    open[3] = 0x50, open[4] = 0x80;
    rig_table(&cart, 0x0F, kNoExits, no_exits);
    rig_table(&cart, 0x0F, kNodeLevels, nodes);
    rig_table(&cart, 0x0F, kOpenDirections, open);
    struct Row {
        const char* name;
        u8 mode, held, cursor, flags3, flags4;
        u8 answer;
    };
    // The answer is 0 when a held direction is open and 0xFF otherwise. One match is enough: left
    // and up held is 0x60, and 0x60 AND 0x50 leaves 0x40, up. The progress byte of the node is at
    // sA848 plus its number, sA84B for node 3, and bit 7 set there closes all its exits. Screen 0
    // answers 0xFF whatever is held.
    const Row rows[] = {
        {"right held, open", 0x03, 0x10, 0x20, 0x00, 0x00, 0x00},
        {"nothing held", 0x03, 0x00, 0x20, 0x00, 0x00, 0xFF},
        {"left held, closed", 0x03, 0x20, 0x20, 0x00, 0x00, 0xFF},
        {"left and up held, up open", 0x03, 0x60, 0x20, 0x00, 0x00, 0x00},
        {"buttons only", 0x03, 0x0F, 0x20, 0x00, 0x00, 0xFF},
        {"the node's level bars it", 0x03, 0x10, 0x20, 0x80, 0x00, 0xFF},
        {"bits other than 7 do not", 0x03, 0x10, 0x20, 0x7F, 0x00, 0x00},
        {"down from node 4, its level done", 0x03, 0x80, 0x21, 0x00, 0x80, 0xFF},
        {"down from node 4", 0x03, 0x80, 0x21, 0x00, 0x00, 0x00},
        {"a cursor without exits", 0x03, 0x10, 0x22, 0x00, 0x00, 0xFF},
        {"the scrolling map", 0x00, 0x10, 0x20, 0x00, 0x00, 0xFF},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows)
        cases.push_back({r.name, kExitTest,
                         {{sA68B, r.mode}, {hFF80, r.held}, {sA840, r.cursor}, {sA84B, r.flags3}, {sA84C, r.flags4}},
                         {{RIG_A, r.answer}}, 0, [](GBContext* m) { rig_select_bank(m, 0x0F); }});
    rig_run_cases(cart, cases);
}

// ---- the wandering figure --------------------------------------------------------------------------

RigCart figure_cart()
{
    // Frame numbers that differ from each other show which table entry was read. The walk table is
    // indexed by the low two bits of the step, so step 7 reads entry 3. The idle table changes
    // every fourth step, so step 4 reads entry 1 and step 0x0F entry 3.
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x0F, kWalkFrames, {0x00, 0x01, 0x02, 0x03});
    rig_table(&cart, 0x0F, kIdleFrames, {0x00, 0x10, 0x00, 0x20});
    return cart;
}

// One call of a mode's handler, with the figure's state before and after. fmode is 0 idle, 1 left,
// 2 right, 3 rise and 4 sink.
struct FigureRow {
    const char* name;
    u16 entry;
    u8 step, x, y, fmode, countdown;
    u8 x_after, y_after, pattern, fmode_after, countdown_after;
    // Left at -1, the row's set-up doesn't touch the divider or the timer, which suits rows that
    // end without a choice by chance.
    int random = -1; // divider + timer when the choice runs
};

// The figure is record 3 of the sprite records: sA6BE, sA6BF and sA6C0 are its X, Y and pattern. A
// handler therefore only changes the record, and hides the figure by giving it pattern 0xFF. The
// pattern starts as 0x77, so each handler must write one.
void run_figure(const RigCart& cart, const std::vector<FigureRow>& rows)
{
    std::vector<RigCase> cases;
    for (const FigureRow& r : rows) {
        const int random = r.random;
        cases.push_back({r.name, r.entry,
                         {{sA798, r.step}, {sA6BE, r.x}, {sA6BF, r.y}, {sA6C0, 0x77}, {sA79E, r.fmode}, {sA79F, r.countdown},
                          {RIG_BC, 0x5AA5}},
                         // The handlers change A, DE and HL only, the chance included.
                         {{sA6BE, r.x_after}, {sA6BF, r.y_after}, {sA6C0, r.pattern}, {sA79E, r.fmode_after},
                          {sA79F, r.countdown_after}, {RIG_BC, 0x5AA5}},
                         0, [random](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             if (random >= 0) {
                                 // Both counters count: their sum is 0x108 + random, of which
                                 // only the low three bits choose.
                                 m->div_counter = (u16)((random + 0x30) << 8);
                                 // With TAC at 0 the timer stands still at 0xD8, so only the
                                 // divider moves between one try and the next. For random 4 the
                                 // sum is 0x34 + 0xD8 = 0x10C, whose low three bits are 4 again.
                                 gb_write8(m, rTAC, 0x00);
                                 gb_write8(m, rTIMA, 0xD8);
                             }
                         }});
    }
    rig_run_cases(cart, cases);
}

// The figure moves one pixel on odd steps only, while its frame follows each step: 0x39 plus the
// frame to the left, 0x3C plus the frame to the right. It is hidden while X is 0x40 to 0x5F and Y
// is at least 0x50. The test uses X after the move: from 0x41 a step left reaches 0x40 and hides
// it, from 0x5F a step right reaches 0x60 and shows it.
TEST(WanderingFigure, WalksAtHalfSpeedAndHidesBehindTheStretch)
{
    run_figure(figure_cart(),
               {
                   {"left, odd step: to 0x3F, shown at Y 0x50", kFigureLeft, 0x01, 0x40, 0x50, 1, 9, 0x3F, 0x50,
                    0x39 + 1, 1, 9},
                   {"left, even step", kFigureLeft, 0x02, 0x30, 0x40, 1, 9, 0x30, 0x40, 0x39 + 2, 1, 9},
                   {"left at 0x28 still walks, step 7", kFigureLeft, 0x07, 0x28, 0x40, 1, 9, 0x27, 0x40, 0x39 + 3, 1, 9},
                   {"left hidden at 0x40, Y 0x50", kFigureLeft, 0x01, 0x41, 0x50, 1, 9, 0x40, 0x50, 0xFF, 1, 9},
                   {"left at 0x40, Y 0x4F: shown", kFigureLeft, 0x01, 0x41, 0x4F, 1, 9, 0x40, 0x4F, 0x39 + 1, 1, 9},
                   {"left hidden at 0x5F, Y 0x50", kFigureLeft, 0x01, 0x60, 0x50, 1, 9, 0x5F, 0x50, 0xFF, 1, 9},
                   {"right, even step 6: its frame, no move", kFigureRight, 0x06, 0x30, 0x40, 2, 9, 0x30, 0x40, 0x3C + 2, 2, 9},
                   {"right, step 3", kFigureRight, 0x03, 0x30, 0x40, 2, 9, 0x31, 0x40, 0x3C + 3, 2, 9},
                   {"right at 0x50, Y 0x50: hidden", kFigureRight, 0x01, 0x4F, 0x50, 2, 9, 0x50, 0x50, 0xFF, 2, 9},
                   {"right at 0x50, Y 0x4F: shown", kFigureRight, 0x01, 0x4F, 0x4F, 2, 9, 0x50, 0x4F, 0x3C + 1, 2, 9},
                   {"right at 0x40, Y 0x60: hidden", kFigureRight, 0x00, 0x40, 0x60, 2, 9, 0x40, 0x60, 0xFF, 2, 9},
                   {"right past 0x5F: shown", kFigureRight, 0x01, 0x5F, 0x60, 2, 9, 0x60, 0x60, 0x3C + 1, 2, 9},
               });
}

// Rising takes 4 from Y and sinking adds 4, both with the figure hidden. The end is tested before
// the move: Y 0x37 still rises to 0x33, and the next call at 0x33 ends the rise without moving.
// The figure then shows pattern 0x3F and walks towards the far side, right from X 0x31 or less,
// left from 0x32 or more. Only the turn to the right sets the countdown to 0x1E; the other leaves
// it at 9.
TEST(WanderingFigure, VerticalMovesAndTheirEnds)
{
    run_figure(figure_cart(),
               {
                   {"rise from 0x37: hidden at 0x33", kFigureRise, 0, 0x40, 0x37, 3, 9, 0x40, 0x33, 0xFF, 3, 9},
                   {"rise ends at 0x33: walk left", kFigureRise, 0, 0x40, 0x33, 3, 9, 0x40, 0x33, 0x3F, 1, 9},
                   {"rise ends at X 0x31: walk right", kFigureRise, 0, 0x31, 0x20, 3, 9, 0x31, 0x20, 0x3F, 2, 0x1E},
                   {"sink", kFigureSink, 0, 0x40, 0x50, 4, 9, 0x40, 0x54, 0xFF, 4, 9},
                   {"sink ends at 0x62", kFigureSink, 0, 0x32, 0x62, 4, 9, 0x32, 0x62, 0x3F, 1, 9},
                   {"sink ends, X 0x10", kFigureSink, 0, 0x10, 0x70, 4, 9, 0x10, 0x70, 0x3F, 2, 0x1E},
               });
}

// The choice takes three random bits and lowers values above 4 by 4, so 5, 6 and 7 become 1, 2 and
// 3. It tries again when the result is the mode being left, or a walk directly after idling. An
// accepted mode starts with countdown 0x1E. Walks come here too, when X is below 0x28 going left
// or has reached 0x78 going right.
TEST(WanderingFigure, IdleCountsDownThenChoosesByChance)
{
    run_figure(figure_cart(),
               {
                   {"idle, countdown 1", kFigureIdle, 0x04, 0x40, 0x40, 0, 1, 0x40, 0x40, 0x3F + 0x10, 0, 0},
                   {"idle frame 3 at step 0x0F", kFigureIdle, 0x0F, 0x40, 0x40, 0, 5, 0x40, 0x40, 0x3F + 0x20, 0, 4},
                   {"idle ends: sink", kFigureIdle, 0x00, 0x40, 0x40, 0, 0, 0x40, 0x40, 0x3F, 4, 0x1E, 4},
                   {"idle ends: 7 folds to rise", kFigureIdle, 0x00, 0x40, 0x40, 0, 0, 0x40, 0x40, 0x3F, 3, 0x1E, 7},
                   // 5 folds to 1, a walk after idle: refused, and the divider moves on to 7.
                   {"idle ends: 5 folds to a walk, refused", kFigureIdle, 0x00, 0x40, 0x40, 0, 0, 0x40, 0x40, 0x3F, 3,
                    0x1E, 5},
                   // 1 (a walk after idle) is refused; the divider moves on to 3.
                   {"idle ends: refused, then rise", kFigureIdle, 0x00, 0x40, 0x40, 0, 0, 0x40, 0x40, 0x3F, 3, 0x1E, 1},
                   {"a walk ends in idle", kFigureLeft, 0x00, 0x27, 0x40, 1, 9, 0x27, 0x40, 0x39, 0, 0x1E, 0},
                   {"a walk ends in a rise", kFigureRight, 0x00, 0x78, 0x40, 2, 9, 0x78, 0x40, 0x3C, 3, 0x1E, 3},
                   // 2 is the mode it leaves, 6 folds to 2, then 7 folds to a rise.
                   {"the same mode is refused", kFigureRight, 0x00, 0x78, 0x40, 2, 9, 0x78, 0x40, 0x3C, 3, 0x1E, 6},
               });
}

// ---- the counter digits and the strip buffers -----------------------------------------------------

TEST_F(Sprites, CounterDigitsAsPatterns)
{
    // The counter is packed decimal: hundreds in the low nibble of sA263, tens and units in sA262.
    // Each nibble plus 0x60 becomes the pattern of records 3, 4 and 5, so 305 gives 0x63, 0x60,
    // 0x65. The high nibble of sA263 is ignored for the digit but still comes back in H. Nibbles
    // past 9 aren't limited: 0xB gives 0x6B.
    std::vector<RigCase> cases = {
        {"999", kCounterDigits, {{RIG_ROM_BANK, 0x0F}, {sA263, 0x09}, {sA262, 0x99}},
         {{sA6C0, 0x69}, {sA6C3, 0x69}, {sA6C6, 0x69}, {RIG_H, 0x09}, {RIG_L, 0x99}, {RIG_A, 0x69}}},
        {"305, hundreds from the low nibble", kCounterDigits, {{RIG_ROM_BANK, 0x0F}, {sA263, 0xF3}, {sA262, 0x05}},
         {{sA6C0, 0x63}, {sA6C3, 0x60}, {sA6C6, 0x65}, {RIG_H, 0xF3}, {RIG_L, 0x05}}},
        {"nibbles past 9", kCounterDigits, {{RIG_ROM_BANK, 0x0F}, {sA263, 0x0A}, {sA262, 0xBF}},
         {{sA6C0, 0x6A}, {sA6C3, 0x6B}, {sA6C6, 0x6F}, {RIG_A, 0x6F}}},
    };
    rig_run_cases(cart, cases);
}

TEST_F(Sprites, StripBuffersFromVideoRam)
{
    RigCase c = {"four strips", kStrips, {{RIG_ROM_BANK, 0x0F}}, {{RIG_C, 0}, {RIG_HL, 0x8E00}, {RIG_DE, sA700 + 4 * 32}, {RIG_FZ, 1}}, 0,
                 [](GBContext* m) {
                     // Video RAM can't be read at all times while the LCD draws, and the routine
                     // copies straight through.
                     gb_write8(m, rLCDC, 0x00); // the map screen's set-up calls it with the LCD off
                     // Addresses 0x100 apart have the same low byte after the multiplication by 7,
                     // so 0x88E0 and 0x89E0 would hold equal strips. Adding the high byte of the
                     // address makes them differ, and a strip taken from the wrong place is
                     // noticed.
                     for (u16 a = 0x8800; a < 0x8E00; a++)
                         m->vram[a - 0x8000] = (u8)(a * 7 + (a >> 8));
                 },
                 [](GBContext* m) {
                     // The sources aren't evenly spaced: two neighbours, a gap of 0x300, two more.
                     // In RAM the strips lie one behind the other from sA700, 32 bytes each.
                     const u16 from[4] = {0x88E0, 0x89E0, 0x8CE0, 0x8DE0};
                     for (int s = 0; s < 4; s++)
                         for (int i = 0; i < 32; i++)
                             ASSERT_EQ(rig_peek(m, (u16)(sA700 + 32 * s + i)), vram0(m, (u16)(from[s] + i))) << s;
                     EXPECT_EQ(m->a, vram0(m, 0x8DFF));
                 }};
    // The copy lowers C before testing it, so a count of 0 runs through all 256 values. HL and DE
    // both end 0x100 further on, and A holds the last byte copied, 0xFF.
    RigCase all = {"C = 0: 256 bytes", kCopy, {{RIG_ROM_BANK, 0x0F}, {RIG_HL, 0xC200}, {RIG_DE, 0xC400}, {RIG_C, 0}},
                   {{RIG_HL, 0xC300}, {RIG_DE, 0xC500}, {RIG_C, 0}, {RIG_A, 0xFF}}, 0,
                   [](GBContext* m) {
                       for (int i = 0; i < 256; i++)
                           rig_poke(m, (u16)(0xC200 + i), (u8)i);
                   },
                   [](GBContext* m) {
                       for (int i = 0; i < 256; i++)
                           ASSERT_EQ(rig_peek(m, (u16)(0xC400 + i)), i);
                       // The byte behind the target must be untouched, which rules out a copy of
                       // 257.
                       EXPECT_EQ(rig_peek(m, 0xC500), 0);
                   }};
    rig_run_cases(cart, {c, all});
}

// ---- the colour hooks' entries --------------------------------------------------------------------

TEST_F(Sprites, SelectAloneRestartsTheScreenInTheOtherVariant)
{
    rig_watch(kMapSetUp);
    std::vector<RigCase> cases;
    // The value in hFF81 must be exactly 0x04. 0x0C and 0x05 contain that bit together with
    // another one and count as no request, just like 0.
    for (u8 pressed : {(u8)0x04, (u8)0x0C, (u8)0x05, (u8)0x00}) {
        const bool restarts = pressed == 0x04;
        // These two hold for each press: sA7A0 is cleared from its stray 0x99, and bank 0x0F is
        // selected again on return, which the calling code needs to go on.
        std::vector<RigVal> expect = {{sA7A0, 0x00}, {RIG_ROM_BANK, 0x0F}};
        // A restart flips hFFF6 from 0 to 1, puts the cursor 0x33 from sA840 in sA1C7 and sets the
        // screen up again. Without one, hFFF6 and sA1C7 keep their zeros and kMapSetUp isn't
        // called.
        if (restarts)
            expect.insert(expect.end(), {{hFFF6, 1}, {sA1C7, 0x33}, {rLCDC, 0xE3}, {sA468, 6}});
        else
            expect.insert(expect.end(), {{hFFF6, 0}, {sA1C7, 0x00}});
        cases.push_back({"press", kColourToggle,
                         {{hFF81, pressed}, {hFFF6, 0}, {sA68B, 0}, {sA840, 0x33}, {sA1C7, 0}, {sA7A0, 0x99}, {RIG_A, 0}},
                         expect, 0,
                         [](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // A start value other than 0xE3, so that the restart's own setting of
                             // LCDC can be seen.
                             gb_write8(m, rLCDC, 0x91);
                         },
                         [restarts](GBContext* m) { EXPECT_EQ(calls_of(m, kMapSetUp), restarts ? 1 : 0); }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Sprites, SpriteBesideTheCursorThenTheCursorSprites)
{
    // Watched for their order: the hook must come back through kSpriteFourBack before the cursor
    // sprites are placed.
    rig_watch(kSpriteFourBack);
    rig_watch(kCursorSprites);
    struct Row {
        const char* name;
        // tile0 is the tile of sprite entry 0; tile1 and attr1 belong to entry 1. Together they
        // decide how far to the right the extra sprite stands, and variant is the value of hFFF6.
        u8 tile1, attr1, tile0, variant;
        // Entry 4 as it should be afterwards: Y, X, tile, attribute.
        std::vector<u8> entry4;
    };
    // From entry 0 at X 0x40, the usual distance is 2. An attribute of 0x2x on entry 1 makes it 5,
    // or 4 if entry 0 has tile 0x0A, which gives 0x45 and 0x44. Tile 0x7F on entry 1 means no
    // extra sprite, and variant 1 raises it from Y 0x30 to 0x2F.
    const Row rows[] = {
        {"beside: X + 2", 0x10, 0x00, 0x0A, 0, {0x30, 0x42, 0xF4, 0x09}},
        {"variant 1: one line up", 0x10, 0x00, 0x0A, 1, {0x2F, 0x42, 0xF4, 0x09}},
        {"tile 0x0A, attribute 0x2x: X + 4", 0x10, 0x23, 0x0A, 0, {0x30, 0x44, 0xF4, 0x09}},
        {"attribute 0x2x: X + 5", 0x10, 0x20, 0x0B, 0, {0x30, 0x45, 0xF4, 0x09}},
        {"tile 0x7F: none", 0x7F, 0x00, 0x0A, 0, {0, 0, 0, 0}},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const Row row = r;
        cases.push_back({row.name, kSpriteFour, {{hFFF6, row.variant}, {sA842, 0x40}, {sA843, 0x30}, {sA844, 0x00}},
                         {{RIG_ROM_BANK, 0x0F}}, 0,
                         [row](GBContext* m) {
                             rig_select_bank(m, 0x0F);
                             // Entry 4 starts as 0x55, so the zeros expected for tile 0x7F prove
                             // that it was cleared and not just skipped.
                             for (u16 a = sA100; a < sA114; a++)
                                 rig_poke(m, a, 0x55);
                             // Entry 0 gets the same position as sA842 and sA843, X 0x40 and Y
                             // 0x30, as if the cursor hadn't moved since its sprites were last
                             // placed.
                             rig_poke(m, sA100, 0x30);
                             rig_poke(m, sA101, 0x40);
                             rig_poke(m, sA102, row.tile0);
                             rig_poke(m, sA106, row.tile1);
                             rig_poke(m, sA107, row.attr1);
                         },
                         [row](GBContext* m) {
                             for (int i = 0; i < 4; i++)
                                 EXPECT_EQ(rig_peek(m, (u16)(sA110 + i)), row.entry4[i]) << i;
                             std::vector<u16> seen;
                             for (u16 a : rig_call_addrs(m))
                                 if (a == kSpriteFourBack || a == kCursorSprites)
                                     seen.push_back(a);
                             // Exactly one call of each, in this order; other watched addresses
                             // were filtered out above.
                             EXPECT_EQ(seen, (std::vector<u16>{kSpriteFourBack, kCursorSprites}));
                             // The cursor sprites placed from the cursor position.
                             EXPECT_EQ(rig_peek(m, sA100), 0x30);
                             // The cursor's sprites stand 8 apart: entry 1 has X 0x40 + 8 and
                             // entry 2 has Y 0x30 + 8.
                             EXPECT_EQ(rig_peek(m, sA105), 0x48);
                             EXPECT_EQ(rig_peek(m, sA108), 0x38);
                         }});
    }
    rig_run_cases(cart, cases);
}

// The selector is cut to its low nibble both in sA21A and in A, so 0xA7 becomes 0x07 and 0x10
// becomes 0. A value already below 0x10 stays as it is.
TEST_F(Sprites, TileSetSelectorLosesItsHighNibble)
{
    std::vector<RigCase> cases = {
        {"0x10", kTileSet, {{RIG_ROM_BANK, 0x0F}, {sA21A, 0x10}}, {{sA21A, 0x00}, {RIG_A, 0x00}}},
        {"0x01", kTileSet, {{RIG_ROM_BANK, 0x0F}, {sA21A, 0x01}}, {{sA21A, 0x01}, {RIG_A, 0x01}}},
        {"0xA7", kTileSet, {{RIG_ROM_BANK, 0x0F}, {sA21A, 0xA7}}, {{sA21A, 0x07}, {RIG_A, 0x07}}},
    };
    rig_run_cases(cart, cases);
}

} // namespace
