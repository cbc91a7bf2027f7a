// The bonus games: their frames from the rising figure to the end on scripted input, in bank
// 0x18 and in bank 0x38; single frames of the states; the hop, the result at the stop and the
// miss marker.
#include <gtest/gtest.h>

#include "special_rig.h"

using namespace special;

namespace {

class Bonus : public RigTest {};

constexpr u16 kHop = 0x4D08, kResult = 0x4D32, kMissMarker = 0x4D80;

// Both banks: the figure's standing poses, a hop of 18 three-pixel steps up and 18 down, a slow-down
// of one unit on odd counts, every picture symbol 1, and prize tables that give award `award` for
// symbol 1 in every game.
void place_bonus_tables(RigCart* cart, u8 award)
{
    place_sprite_patterns(cart);
    for (u16 bank : {0x18, 0x38}) {
        rig_table(cart, bank, kStanding, {0x40, 0x50, 0x60, 0x70});
        rig_table(cart, bank, kAwardSounds, std::vector<u8>(12, 0x05));
        std::vector<u8> hops;
        // The list sums to zero: 18 steps of 0xFD (-3) take the figure from 0x7C up to 0x46, and
        // 18 steps of 3 bring it back. The full game's check for 0x7C at the end depends on that.
        // The 0x80 after the 36 steps is the end mark at index 36.
        for (int n = 0; n < 36; n++)
            hops.push_back(n < 18 ? 0xFD : 0x03);
        hops.push_back(0x80);
        rig_table(cart, bank, kHopList, hops);
        std::vector<u8> slow;
        // Indexed by the state 1 count after its decrement. A count of 0x12 becomes 0x11 and reads
        // 1, so the picture moves; 0x11 becomes 0x10 and reads 0, so it stays. The first slow
        // frame goes from 0x78 to 0x77, the last entry here, which is why 0x78 entries are enough.
        for (int n = 0; n < 0x78; n++)
            slow.push_back((u8)(n & 1));
        rig_table(cart, bank, kSlowDown, slow);
        rig_table(cart, bank, kSymbols, std::vector<u8>(42, 0x01));
        // Four pointers, low byte first, all to 0x6200, so the choice of game makes no difference.
        // Each symbol is 1 and therefore reads the second byte there, the award.
        rig_table(cart, bank, kPrizeTables, {0x00, 0x62, 0x00, 0x62, 0x00, 0x62, 0x00, 0x62});
        rig_table(cart, bank, 0x6200, {0x00, award});
    }
}

// What the bonus game's set-up leaves: state 4, counters and award 0, the figure below its place.
void bonus_start(GBContext* m)
{
    // Sixteen sprite entries of three bytes; 0xFF in the third byte hides the entry. The entries
    // in use are filled in afterwards, so this loop has to come first.
    for (u16 a = sA6B5; a < sA6B5 + 48; a += 3)
        rig_poke(m, a, 0x00), rig_poke(m, (u16)(a + 1), 0x00), rig_poke(m, (u16)(a + 2), 0xFF);
    rig_poke(m, sA6B8, 0x50), rig_poke(m, sA6B9, 0x30), rig_poke(m, sA6BA, 0x02);
    rig_poke(m, sA6BD, 0x00), rig_poke(m, sA6C0, 0x00);
    for (u16 a = sA795; a <= sA79C; a++)
        rig_poke(m, a, 0);
    for (u16 a : {sA7A7, sA7A8, sA69A, sA7A5, sA7AD, sA7AA, sA7B9})
        rig_poke(m, a, 0);
    // State 4 is the rise: the figure starts at 0x9C and the state ends when it reaches 0x7C, 0x20
    // higher up the screen.
    rig_poke(m, sA7A6, 4);
    rig_poke(m, sA216, 1);
    rig_poke(m, sA840, 0x6F);
    rig_poke(m, hFFC5, 0x28), rig_poke(m, hFFC4, 0x9C), rig_poke(m, hFFC7, 0), rig_poke(m, hFFBB, 0);
    rig_poke(m, sA68B, 0x0A);
    rig_poke(m, hFFF8, 0);
}

// One full game: the bank and the award in, then what must be left at the end in sA216, in hFFF8
// and in bit 7 of sA7AA. Without a prize the form stays the 1 that bonus_start sets.
struct BonusRun {
    u8 bank, award;
    u8 want_form, hfff8, marker;
};

TEST_F(Bonus, GameRunsFromTheRisingFigureToItsEnd)
{
    const BonusRun runs[] = {
        {0x18, 2, 2, 7, 0x00},  // a form prize: the award tail asks for the form's tiles
        {0x38, 2, 2, 0, 0x00},  // bank 0x38 awards through 0x4DC7 directly
        {0x18, 0, 1, 0, 0x80},  // no prize: the miss marker
    };
    for (const BonusRun& run : runs) {
        SCOPED_TRACE(testing::Message() << "bank " << (int)run.bank << ", award " << (int)run.award);
        place_bonus_tables(&cart, run.award);
        ScreenFrames frames(cart, run.bank, kBonus, bonus_start);
        // Starts with the state bonus_start leaves. A state is added only when it differs after a
        // whole frame, so one entered and left within a single frame would not be listed.
        std::vector<u8> states = {4};
        int pressed_at = -1;
        // The limit of 2000 frames only keeps a stuck game from looping forever; the comparison of
        // the state list then reports it.
        for (int f = 0; f < 2000 && rig_peek(frames.lead(), sA7A6) != 3; f++) {
            const GBContext* m = frames.lead();
            // A is pressed on every frame of state 0: only the ready indicator at 7 lets it in.
            const u8 press = rig_peek(m, sA7A6) == 0 ? 0x01 : 0x00;
            // m points at the live lead machine, not at a copy: the button was chosen from its
            // state before the frame, and the reads below see its state after it.
            ASSERT_TRUE(frames.frame(0, press)) << "frame " << f;
            if (states.back() != rig_peek(m, sA7A6)) {
                states.push_back(rig_peek(m, sA7A6));
                if (states.back() == 5)
                    pressed_at = f;
            }
            if (rig_peek(m, sA7A6) == 0) {
                ASSERT_LE(rig_peek(m, sA6BD), 7);
            }
            // Comparing every 64 frames, and on the first, narrows a difference down to a short
            // stretch of the game.
            if (f % 64 == 0)
                frames.expect_alike("during the game");
        }
        frames.expect_alike("at the end");
        const GBContext* m = frames.lead();
        EXPECT_EQ(states, (std::vector<u8>{4, 0, 5, 1, 2, 6, 3}));
        // The frame counter starts at 0 and the indicator steps on multiples of 8, the seventh of
        // which is 56. A press taken earlier would mean that the indicator was ignored.
        EXPECT_GE(pressed_at, 7 * 8) << "A is taken only once the indicator shows 7";
        EXPECT_EQ(rig_peek(m, sA7A8), run.award);
        EXPECT_EQ(rig_peek(m, sA216), run.want_form);
        EXPECT_EQ(rig_peek(m, hFFF8), run.hfff8);
        EXPECT_EQ(rig_peek(m, sA7AA) & 0x80, run.marker);
        EXPECT_EQ(rig_peek(m, hFFC4), 0x7C) << "the figure back on its place";
        EXPECT_EQ(rig_peek(m, hFFBB), 1);
        // Entry want_form of the standing table: form 2 gives 0x60, form 1 gives 0x50.
        EXPECT_EQ(rig_peek(m, hFFC6), 0x40 + 0x10 * run.want_form) << "standing in its form";
        EXPECT_EQ(rig_peek(m, sA6C3), 0xFF) << "the prize sprite hidden";
        EXPECT_EQ(rig_peek(m, sA6C1), 0x20);
    }
}

// ---- single frames ------------------------------------------------------------------------------

TEST_F(Bonus, SingleFramesOfTheStates)
{
    place_bonus_tables(&cart, 2);
    // Puts one call of the bonus machine between fixed defaults and the fixed demand that bank
    // 0x0F is back. Nothing here advances sA69A as ScreenFrames::frame does, so the value a case
    // sets is the frame number the state sees.
    auto frame = [](const char* name, const std::vector<RigVal>& set, const std::vector<RigVal>& expect) {
        std::vector<RigVal> all_set = {{RIG_A, 0x18}, {RIG_HL, kBonus}, {sA840, 0x6F}, {sA216, 1}};
        all_set.insert(all_set.end(), set.begin(), set.end());
        std::vector<RigVal> all_expect = {{RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}};
        all_expect.insert(all_expect.end(), expect.begin(), expect.end());
        return RigCase{name, kBankJump, all_set, all_expect, 0, [](GBContext* m) { rig_select_bank(m, 0x0F); }};
    };
    // Several states act after the hop has moved the figure. In state 5 a start at 0x6E becomes
    // 0x6B, which is above 0x6C on the screen and steps the indicator; 0x6F becomes 0x6C and
    // sweeps the pointer instead. Pressing A at 7 resets the hop index and hops in the same frame:
    // the old index 9 is dropped, entry 0 moves 0x7C to 0x79, the index ends at 1, and form 1
    // shows 0x50 + 8.
    rig_run_cases(cart, {
        frame("state 0: A before the indicator is ready", {{sA7A6, 0}, {sA6BD, 6}, {hFF81, 1}, {sA69A, 1},
              {sA7A5, 0x10}, {sA7AD, 0xFF}, {sA796, 0x27}, {sA6B9, 0x40}},
              {{sA7A6, 0}, {sA6BD, 6}, {sA7A5, 0x0E}, {sA7AD, 0x00}, {sA796, 0x28}, {sA6B9, 0x3F}}),
        frame("state 0: the indicator steps on an 8th frame", {{sA7A6, 0}, {sA6BD, 6}, {sA69A, 8}, {sA796, 0x4F},
              {sA6B9, 0x40}}, {{sA6BD, 7}, {sA796, 0x00}, {sA6B9, 0x41}}),
        frame("state 0: A at 7 jumps at once", {{sA7A6, 0}, {sA6BD, 7}, {hFF81, 1}, {sA69A, 1}, {sA79A, 9},
              {hFFC4, 0x7C}, {sA460, 0}},
              {{sA7A6, 5}, {sA79A, 1}, {sA460, 1}, {hFFC4, 0x79}, {hFFC6, 0x58}}),
        frame("state 4: rising", {{sA7A6, 4}, {hFFC4, 0x90}}, {{sA7A6, 4}, {hFFC4, 0x8F}, {hFFC6, 0x50 + 0x10}}),
        frame("state 4: in place", {{sA7A6, 4}, {hFFC4, 0x7D}, {hFFBB, 0}},
              {{sA7A6, 0}, {hFFC4, 0x7C}, {hFFC6, 0x50}, {hFFBB, 1}}),
        frame("state 5: high on an even frame", {{sA7A6, 5}, {hFFC4, 0x60}, {sA79A, 5}, {sA69A, 2}, {sA6C0, 3}},
              {{sA7A6, 5}, {sA6C0, 4}, {hFFC4, 0x5D}}),
        frame("state 5: just below 0x6C the figure is high", {{sA7A6, 5}, {hFFC4, 0x6E}, {sA79A, 5}, {sA69A, 2},
              {sA6C0, 3}}, {{sA7A6, 5}, {sA6C0, 4}, {hFFC4, 0x6B}}),
        frame("state 5: at 0x6C it is low: the sweep instead", {{sA7A6, 5}, {hFFC4, 0x6F}, {sA79A, 5}, {sA69A, 2},
              {sA6C0, 3}, {sA796, 0x10}, {sA6B9, 0x40}}, {{sA7A6, 5}, {sA6C0, 3}, {hFFC4, 0x6C}, {sA796, 0x11},
              {sA6B9, 0x41}}),
        frame("state 5: at 0x0A the picture scrolls", {{sA7A6, 5}, {hFFC4, 0x60}, {sA79A, 5}, {sA69A, 2},
              {sA6C0, 0x0A}, {sA468, 0}}, {{sA7A6, 1}, {sA7A7, 0x95}, {sA468, 8}, {sA6C0, 0x0A}}),
        frame("state 1, slow: an entry of 0 moves nothing", {{sA7A6, 1}, {sA7A7, 0x11}, {sA7A5, 0x40},
              {sA7AD, 5}, {sA798, 1}}, {{sA7A7, 0x10}, {sA7A5, 0x40}, {sA7AD, 5}, {sA798, 1}}),
        frame("state 1, slow: the steps add up to 3", {{sA7A6, 1}, {sA7A7, 0x12}, {sA7A5, 0x40}, {sA7AD, 5},
              {sA798, 2}, {sA797, 2}}, {{sA7A7, 0x11}, {sA7A5, 0x3F}, {sA7AD, 6}, {sA798, 0}, {sA797, 0},
              {sA6BA, 2}}),
        frame("state 1: the last fast frame", {{sA7A6, 1}, {sA7A7, 0x79}, {sA6B9, 0x40}, {sA796, 0x10},
              {sA7A5, 0x40}, {sA797, 0}}, {{sA7A7, 0x78}, {sA6B9, 0x41}, {sA796, 0x11}, {sA7A5, 0x3E}, {sA797, 0}}),
        frame("state 1: the first slow frame", {{sA7A6, 1}, {sA7A7, 0x78}, {sA6B9, 0x40}, {sA796, 0x10},
              {sA7A5, 0x40}, {sA797, 0}, {sA798, 0}}, {{sA7A7, 0x77}, {sA6B9, 0x40}, {sA796, 0x10}, {sA797, 1},
              {sA6BA, 3}, {sA7A5, 0x3F}, {sA798, 1}}),
        frame("state 1, fast: a settled pointer stays", {{sA7A6, 1}, {sA7A7, 0x90}, {sA6B9, 0x45}, {sA796, 0x10},
              {sA7A5, 0x40}}, {{sA6B9, 0x45}, {sA796, 0x10}, {sA7A5, 0x3E}}),
        frame("state 2 on an odd frame: only the tail", {{sA7A6, 2}, {sA7A7, 0x30}, {sA69A, 1}, {sA6C3, 0x12}},
              {{sA7A7, 0x30}, {sA6C3, 0x12}}),
        frame("state 2: the prize slides", {{sA7A6, 2}, {sA7A7, 0x30}, {sA7A8, 2}, {sA6C2, 0x40}},
              {{sA7A7, 0x2F}, {sA6C2, 0x41}, {sA6C1, 0x20}, {sA6C3, 0x0D}}),
        frame("state 6: the old look", {{sA7A6, 6}, {sA7A7, 0x30}, {sA7A8, 2}, {sA7AB, 1}, {sA7AC, 2},
              {sA69A, 0x08}}, {{hFFC6, 0x50}, {sA7A7, 0x2F}}),
        frame("state 6: at 0x19 the looks still alternate", {{sA7A6, 6}, {sA7A7, 0x19}, {sA7A8, 3}, {sA7AB, 1},
              {sA7AC, 2}, {sA69A, 0x04}}, {{hFFC6, 0x40}, {sA7A7, 0x18}}),
        frame("state 6: at 0x18 only the new form", {{sA7A6, 6}, {sA7A7, 0x18}, {sA7A8, 3}, {sA7AB, 1},
              {sA7AC, 2}, {sA69A, 0x04}}, {{hFFC6, 0x60}, {sA7A7, 0x17}}),
        frame("state 6: no prize shows the form kept", {{sA7A6, 6}, {sA7A7, 0x30}, {sA7A8, 0}, {sA7AB, 1},
              {sA7AC, 1}, {sA69A, 0x04}}, {{hFFC6, 0x50}}),
        frame("state 6: counters show only the new form", {{sA7A6, 6}, {sA7A7, 0x30}, {sA7A8, 4}, {sA7AB, 1},
              {sA7AC, 1}, {sA69A, 0x04}}, {{hFFC6, 0x50}}),
        frame("state 6: the end", {{sA7A6, 6}, {sA7A7, 1}, {sA7A8, 2}, {sA7AC, 2}}, {{sA7A6, 3}, {hFFC6, 0x60}}),
        frame("state 3: only the tail", {{sA7A6, 3}, {sA7A7, 9}}, {{sA7A6, 3}, {sA7A7, 9}}),
        frame("state 7: only the tail", {{sA7A6, 7}, {sA7A7, 9}}, {{sA7A6, 7}, {sA7A7, 9}}),
    });
}

// ---- hop, result, miss marker -------------------------------------------------------------------

TEST_F(Bonus, HopStepsUntilItsListEnds)
{
    place_bonus_tables(&cart, 2);
    // Index 3 reads -3 and index 20 reads +3, with form 2's hop pose 0x60 + 8. At index 36 the end
    // mark leaves index and height alone and brings back the standing pose 0x60, so further calls
    // change nothing.
    rig_run_cases(cart, {
        {"a step up", kHop, {{RIG_ROM_BANK, 0x18}, {sA216, 2}, {sA79A, 3}, {hFFC4, 0x70}},
         {{sA79A, 4}, {hFFC4, 0x6D}, {hFFC6, 0x68}}},
        {"a step down", kHop, {{RIG_ROM_BANK, 0x18}, {sA216, 2}, {sA79A, 20}, {hFFC4, 0x70}},
         {{sA79A, 21}, {hFFC4, 0x73}, {hFFC6, 0x68}}},
        {"the list has ended", kHop, {{RIG_ROM_BANK, 0x18}, {sA216, 2}, {sA79A, 36}, {hFFC4, 0x70}},
         {{sA79A, 36}, {hFFC4, 0x70}, {hFFC6, 0x60}}},
    });
}

TEST_F(Bonus, ResultReadsThePictureUnderThePointer)
{
    // Each symbol is 0x10 plus its index, so an award reveals which picture row was read. Only the
    // first 42 go into the table.
    std::vector<u8> symbols(44);
    for (int i = 0; i < 44; i++)
        symbols[i] = (u8)(0x10 + i);
    rig_table(&cart, 0x18, kSymbols, std::vector<u8>(symbols.begin(), symbols.begin() + 42));
    // Pointers to 0x6200, 0x6300, 0x6400 and 0x6500, matching the addresses the loop below fills.
    rig_table(&cart, 0x18, kPrizeTables, {0x00, 0x62, 0x00, 0x63, 0x00, 0x64, 0x00, 0x65});
    for (u16 t = 0; t < 4; t++) {
        std::vector<u8> prizes(0x40);
        // The top two bits name the table and the rest the symbol: 0x57 can only be table 1,
        // symbol 0x17.
        for (int i = 0; i < 0x40; i++)
            prizes[i] = (u8)(t * 0x40 + i);
        prizes[0x14] = 0; // symbol 0x14: no prize
        rig_table(&cart, 0x18, (u16)(0x6200 + 0x100 * t), prizes);
    }
    struct Row {
        const char* name;
        u8 scroll, pointer, game;
        u8 want_scroll, want_award;
    };
    // The expected awards work out as scroll / 4 for the picture row, plus (pointer - 0x28) / 8
    // for the pointer row. Scroll 0x10 and pointer 0x45 give 4 + 3 = 7, symbol 0x17, and game 0x6F
    // adds table 1's 0x40. Scroll 0x7A gives row 30, which is cut to 29, and the scroll itself is
    // written back as 0x72.
    const Row rows[] = {
        {"row 4, pointer row 0: symbol 0x14, no prize", 0x10, 0x2D, 0x6E, 0x10, 0x00},
        {"row 4, pointer row 3, game 0x6F", 0x10, 0x45, 0x6F, 0x10, 0x40 + 0x17},
        {"row 30 is limited to 29", 0x7A, 0x28, 0x70, 0x72, 0x80 + 0x10 + 29},
        {"game 0x71 reads the fourth table", 0x03, 0x30, 0x71, 0x03, 0xC0 + 0x11},
    };
    std::vector<RigCase> cases;
    // sA468 starts at 0 and must become 0x16 only when there is an award, so the row with no prize
    // also proves that it stays silent.
    for (const Row& r : rows)
        cases.push_back({r.name, kResult,
                         {{RIG_ROM_BANK, 0x18}, {sA7A5, r.scroll}, {sA6B9, r.pointer}, {sA840, r.game}, {sA468, 0}},
                         {{sA7A5, r.want_scroll}, {sA7A8, r.want_award}, {sA468, (u16)(r.want_award ? 0x16 : 0)}}});
    rig_run_cases(cart, cases);
}

TEST_F(Bonus, MissMarkerOnlyWithoutAPrize)
{
    // With a prize the routine must write nothing, hence the odd start value 0x05 in sA7AA. Each
    // case without a prize ends with bit 7 set, the bit the full game checks as its marker.
    rig_run_cases(cart, {
        {"a prize: nothing", kMissMarker, {{RIG_ROM_BANK, 0x18}, {sA7A8, 1}, {sA7AA, 0x05}, {sA460, 0}},
         {{sA7AA, 0x05}, {sA460, 0}}},
        {"pointer 0x45, picture 0x20", kMissMarker, {{RIG_ROM_BANK, 0x18}, {sA7A8, 0}, {sA6B9, 0x45}, {sA7A5, 0x20},
         {sA460, 0}}, {{sA7AA, 0x82}, {sA460, 0x11}}},
        {"pointer 0x30, picture 0x00", kMissMarker, {{RIG_ROM_BANK, 0x18}, {sA7A8, 0}, {sA6B9, 0x30}, {sA7A5, 0x00}},
         {{sA7AA, 0x81}}},
        {"pointer 0x2D wraps the marker row", kMissMarker, {{RIG_ROM_BANK, 0x18}, {sA7A8, 0}, {sA6B9, 0x2D},
         {sA7A5, 0x04}}, {{sA7AA, 0x90}}},
    });
}

} // namespace
