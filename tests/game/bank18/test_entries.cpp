// The entries of the bonus games, the crane screen and the ladder screen in bank 0x0F: each built
// through its colour hook of bank 0x26 and back; the bonus games' price check, figure, sounds and
// frame step.
#include <gtest/gtest.h>

#include "special_rig.h"

using namespace special;

namespace {

class Entries : public RigTest {};

// kFormSprite is a routine and kFormSprites the data it reads: four bytes at 0x738B-0x738E,
// directly before kPrice at 0x738F, so a longer test table would run into code.
constexpr u16 kBonusEntry = 0x7307, kCraneEntry = 0x74B1, kLadderEntry = 0x75A4, kFigure = 0x735A,
              kFormSprite = 0x737F, kPrice = 0x738F, kSounds = 0x7495, kBonusFrame = 0x74A0, kFormSprites = 0x738B,
              kModeEight = 0x5880;

// Bytes that tell where they came from: bank ^ (offset * 7).
std::vector<u8> pattern(u8 bank, u16 count)
{
    // pattern(0x19, n) begins 0x19, 0x1E, 0x17. Since 7 is odd, 256 neighbouring bytes are all
    // different, so a copy that starts a few bytes off cannot match.
    std::vector<u8> out(count);
    for (u16 i = 0; i < count; i++)
        out[i] = (u8)(bank ^ (i * 7));
    return out;
}

// One screen entry, with the ROM blocks it must copy and the state it must leave. A zero size
// switches off the map checks.
struct Member {
    const char* name;
    u16 entry;
    u16 tiles;      // in bank 0x19, to 0x8800
    u16 map, size;  // in bank 0x11, to 0x9800 (0: none)
    u16 objects;    // the object set in bank 0x0F (0: none)
    u8 mode, state; // sA68B afterwards (0x33: left as it was), sA7A6
};

TEST_F(Entries, EachScreenIsBuiltThroughItsColourHook)
{
    // The ladder's map begins 0x240 bytes into the crane's (0x7A40 - 0x7800) and ends at 0x7C7F,
    // which is why the pattern laid at 0x7800 is 0x480 bytes long.
    const Member members[] = {
        {"bonus games", kBonusEntry, 0x4000, 0, 0, 0, 0x33, 4},
        {"crane", kCraneEntry, 0x5000, 0x7800, 0x400, 0x6734, 0x0D, 0},
        {"ladder", kLadderEntry, 0x5000, 0x7A40, 0x240, 0x6761, 0x0E, 0},
    };
    rig_plain_metasprites(&cart);
    rig_table(&cart, 0x0F, kFormSprites, {0x20, 0x21, 0x22, 0x23});
    rig_table(&cart, 0x19, 0x4000, pattern(0x19, 0x1000));
    // This block needs a seed of its own. Each pattern counts its offsets from 0, so with seed
    // 0x19 both tile blocks would be identical and a copy from the wrong one would pass.
    rig_table(&cart, 0x19, 0x5000, pattern(0x91, 0x1000));
    const std::vector<u8> maps = pattern(0x11, 0x480); // the two maps overlap in bank 0x11
    rig_table(&cart, 0x11, 0x7800, maps);
    for (u16 set : {0x6734, 0x6761})
        rig_table(&cart, 0x0F, set, {0xFF, 0x00, 0x00, 0x00, 0xFF}); // no records, no blocks
    // The music request as the sound driver finds it (04:4030, behind 0x2AAA).
    constexpr u16 kSoundDriver = 0x4030, kSeen = 0xC0F0;
    // The request is noted at the moment the driver is reached, because sA468 does not keep it:
    // the crane and ladder entries end with 0x15 there.
    rig_observe(kSoundDriver, [](GBContext* c) { rig_poke(c, kSeen, rig_peek(c, sA468)); });
    for (const Member& mb : members) {
        // The three values reach the three start addresses checked for the crane: 0x00 gives
        // 0x4A1A, 0x11 gives 0x4A2F through its low nibble 1, and 0x03 gives 0x4A58.
        for (u8 sequence : {0x00, 0x11, 0x03}) {
            SCOPED_TRACE(testing::Message() << mb.name << ", sA255 " << (int)sequence);
            GBContext* m = rig_call_modes(cart, [&](GBContext* c) {
                rig_select_bank(c, 0x0F);
                // With 0x5A in these bytes beforehand, a later 0 proves that the entry cleared the
                // byte and a later 0x5A that it kept it.
                for (u16 a : {sA2B1, sA2B0, sA690, hFF81, sA69A, sA7A6, sA7A7, sA7A8, sA7B0, sA7B1, sA7B3, sA24F})
                    rig_poke(c, a, 0x5A);
                for (u16 a = sA795; a <= sA79C; a++)
                    rig_poke(c, a, 0x5A);
                rig_poke(c, sA68B, 0x33);
                rig_poke(c, sA216, 2);
                rig_poke(c, sA255, sequence);
                rig_poke(c, sA280, 0x77);
                rig_poke(c, hFFBB, 0x5A);
                rig_poke(c, hFFC7, 0x5A);
                rig_poke(c, sA21A, 0x5A);
                rig_poke(c, sA468, 0x00);
                // VRAM offset 0x1800 is address 0x9800, so the marker sits at 0x9C00 for the crane
                // and 0x9A40 for the ladder, where a copy one byte too long would overwrite it.
                if (mb.size)
                    c->vram[0x1800 + mb.size] = 0x5A; // the tile just past the map
            }, mb.entry);
            EXPECT_EQ(m->rom_bank, 0x0F);
            EXPECT_EQ(rig_peek(m, kSeen), 0xFF) << "the driver is asked to stop the music";
            const std::vector<u8> tiles = pattern(mb.tiles == 0x4000 ? 0x19 : 0x91, 0x1000);
            for (u16 i = 0; i < 0x1000; i += 0x1FF)
                ASSERT_EQ(vram0(m, (u16)(0x8800 + i)), tiles[i]) << "the tile block, byte " << i;
            if (mb.size) {
                // Steps of 0x3F miss the end of the map: for size 0x240 the last sample is byte
                // 0x237, so byte 0x23F gets a check of its own.
                for (u16 i = 0; i < mb.size; i += 0x3F)
                    ASSERT_EQ(vram0(m, (u16)(0x9800 + i)), maps[mb.map - 0x7800 + i]) << "the background map, byte " << i;
                EXPECT_EQ(vram0(m, (u16)(0x9800 + mb.size - 1)), maps[mb.map - 0x7800 + mb.size - 1]) << "its last byte";
                EXPECT_EQ(vram0(m, (u16)(0x9800 + mb.size)), 0x5A) << "the tile past the map left as it was";
            }
            for (u16 a : {sA2B1, sA2B0, sA690, hFF81, sA69A, sA7A7})
                EXPECT_EQ(rig_peek(m, a), 0) << std::hex << a;
            for (u16 a = sA795; a <= sA79C; a++)
                EXPECT_EQ(rig_peek(m, a), 0) << std::hex << a;
            EXPECT_EQ(rig_peek(m, sA7A6), mb.state);
            EXPECT_EQ(rig_peek(m, sA68B), mb.mode);
            const bool bonus = mb.entry == kBonusEntry, ladder = mb.entry == kLadderEntry;
            // The crane leaves sA7A8 as it was. The ladder alone clears sA7B0, sA7B1 and sA7B3,
            // where its screen keeps the two lit lamps and the ball's direction.
            EXPECT_EQ(rig_peek(m, sA7A8), bonus || ladder ? 0 : 0x5A);
            EXPECT_EQ(rig_peek(m, sA7B0), ladder ? 0 : 0x5A);
            EXPECT_EQ(rig_peek(m, sA7B1), ladder ? 0 : 0x5A);
            EXPECT_EQ(rig_peek(m, sA7B3), ladder ? 0 : 0x5A);
            EXPECT_EQ(rig_peek(m, sA280), ladder ? 0x39 : 0x77);
            // The bonus entry returns before the steps checked below. The machine is destroyed
            // here because continue skips the call at the end of the loop.
            if (bonus) {
                EXPECT_EQ(rig_peek(m, sA24F), 0x5A) << "the caller does the rest";
                EXPECT_EQ(rig_peek(m, hFFBB), 0x5A);
                gb_context_destroy(m);
                continue;
            }
            EXPECT_EQ(rig_peek(m, sA24F), 0);
            // 0xC3 turns the LCD on with the background map at 0x9800 and its tile data at 0x8800,
            // the two places the blocks were copied to.
            EXPECT_EQ(rig_peek(m, rLCDC), 0xC3);
            EXPECT_EQ(rig_peek(m, sA468), 0x15);
            EXPECT_EQ(rig_peek(m, sA460), 0x05);
            EXPECT_EQ(rig_peek(m, hFFC5), 0xF0);
            EXPECT_EQ(rig_peek(m, hFFC4), 0x7C);
            EXPECT_EQ(rig_peek(m, hFFC6), 0x22) << "the figure of form 2";
            EXPECT_EQ(rig_peek(m, hFFBB), 1);
            EXPECT_EQ(rig_peek(m, hFFC7), 0);
            if (!ladder) {
                EXPECT_EQ(rig_peek(m, sA21A), 0x0A) << "the tile set's high nibble cleared";
            }
            if (!ladder) {
                const u16 start = sequence == 0x00 ? 0x4A1A : (sequence & 0x0F) == 1 ? 0x4A2F : 0x4A58;
                EXPECT_EQ(rig_peek16(m, sA7AE), start);
                EXPECT_EQ(rig_peek16(m, sA7B5), start);
                // Five entries spread over four parallel arrays of five bytes. Just the last array
                // varies from entry to entry: 0x02, 0x1A, 0x32, 0x4A, 0x62.
                for (int i = 0; i < 5; i++) {
                    EXPECT_EQ(rig_peek(m, (u16)(sA7D0 + i)), 3);
                    EXPECT_EQ(rig_peek(m, (u16)(sA7D5 + i)), 0x90);
                    EXPECT_EQ(rig_peek(m, (u16)(sA7DA + i)), 0x60);
                    EXPECT_EQ(rig_peek(m, (u16)(sA7DF + i)), 0x02 + 0x18 * i);
                }
                EXPECT_EQ(rig_peek(m, sA7E9), 0);
            }
            gb_context_destroy(m);
        }
    }
}

TEST_F(Entries, PriceIsPaidFromTheThreeDigitCounter)
{
    rig_watch(kSaveRecord);
    // Counter and price hold one decimal digit per nibble, so 0x0745 means 745. want_a is 0 for a
    // paid price and 1 for a refusal, which keeps the counter and puts 0x13 in sA460.
    struct Row {
        const char* name;
        u16 counter, price;
        u16 want_counter;
        u8 want_a, sound;
    };
    // The borrow has to be decimal: 0x0745 - 0x0050 is 0x06F5 in plain binary but must come out as
    // 0x0695. A price equal to the counter is accepted and leaves 0.
    const Row rows[] = {
        {"999 for 999", 0x0999, 0x0999, 0x0000, 0, 0},
        {"49 for 50: too few", 0x0049, 0x0050, 0x0049, 1, 0x13},
        {"100 for 30: the units borrow", 0x0100, 0x0030, 0x0070, 0, 0},
        {"200 for 200", 0x0200, 0x0200, 0x0000, 0, 0},
        {"0 for 30", 0x0000, 0x0030, 0x0000, 1, 0x13},
        {"745 for 50", 0x0745, 0x0050, 0x0695, 0, 0},
    };
    std::vector<RigCase> cases;
    for (const Row& r : rows) {
        const bool paid = r.want_a == 0;
        // sA263 holds the hundreds and sA262 the two lower digits. A payment must save the record
        // exactly once, and a refusal must not save it.
        cases.push_back({r.name, kPrice,
                         {{RIG_ROM_BANK, 0x0F}, {sA263, (u16)(r.counter >> 8)}, {sA262, (u16)(r.counter & 0xFF)},
                          {RIG_HL, r.price}, {sA460, 0}},
                         {{sA263, (u16)(r.want_counter >> 8)}, {sA262, (u16)(r.want_counter & 0xFF)}, {RIG_A, r.want_a},
                          {sA460, r.sound}},
                         0, nullptr, [paid](GBContext* m) { EXPECT_EQ(calls_of(m, kSaveRecord), paid ? 1 : 0); }});
    }
    rig_run_cases(cart, cases);
}

TEST_F(Entries, FigureSoundsAndTheFrameStep)
{
    rig_plain_metasprites(&cart);
    rig_table(&cart, 0x0F, kFormSprites, {0x20, 0x21, 0x22, 0x23});
    rig_intercept(kModeEight, rig_stub_ret_fn); // the mode-8 screen is set up by its own tests
    place_sprite_patterns(&cart);
    std::vector<RigCase> cases;
    // The pose is the form's table byte plus 0x10: form 2 reads 0x22 and shows 0x32. hFFC7 and
    // hFFBB start at 9 so that their clearing can be seen.
    for (u8 form : {0, 2, 3})
        cases.push_back({"the figure", kFigure, {{RIG_ROM_BANK, 0x0F}, {sA216, form}, {hFFC7, 9}, {hFFBB, 9}, {sA460, 0}},
                         {{hFFC5, 0x28}, {hFFC4, 0x9C}, {hFFC6, (u16)(0x30 + form)}, {hFFC7, 0}, {hFFBB, 0},
                          {sA460, 5}, {RIG_ROM_BANK, 0x0F}}});
    // Besides the byte in A, the routine leaves the form in DE and the address of its table entry
    // in HL, here 0x738B + 3 = 0x738E.
    cases.push_back({"the form's sprite", kFormSprite, {{RIG_ROM_BANK, 0x0F}, {sA216, 3}},
                     {{RIG_A, 0x23}, {RIG_D, 0}, {RIG_E, 3}, {RIG_HL, kFormSprites + 3}}});
    cases.push_back({"the sounds", kSounds, {{RIG_ROM_BANK, 0x0F}, {sA460, 0}, {sA468, 0}}, {{sA468, 0x15}, {sA460, 5}}});
    // State 3 calls the mode-8 set-up once and leaves sA7A7 at 9, while state 6 counts sA7A7 down
    // to 8 without that call.
    for (u8 state : {3, 6}) {
        const bool ends = state == 3;
        cases.push_back({"a bonus-game frame", kBonusFrame,
                         {{RIG_ROM_BANK, 0x0F}, {sA7A6, state}, {sA7A7, 9}, {sA7A8, 0}, {sA69A, 1}},
                         {{RIG_ROM_BANK, 0x0F}, {sA7A6, (u16)(ends ? 3 : 6)}, {sA7A7, (u16)(ends ? 9 : 8)}},
                         0, nullptr, [ends](GBContext* m) { EXPECT_EQ(calls_of(m, kModeEight), ends ? 1 : 0); }});
    }
    rig_run_cases(cart, cases);
}

// The entries, the continuations the hooks far-jump to, and every return point that other code
// reaches; the form table holds no code.
TEST(EntriesLayout, BankZeroF)
{
    rig_expect_entries(0x0F, {{"func_0f_7307", 0x7307}, {"func_0f_731b", 0x731B}, {"func_0f_735a", 0x735A},
                              {"func_0f_737f", 0x737F}, {"func_0f_738f", 0x738F}, {"func_0f_7495", 0x7495},
                              {"func_0f_74a0", 0x74A0}, {"func_0f_74b1", 0x74B1}, {"func_0f_74c5", 0x74C5},
                              {"func_0f_75a4", 0x75A4}, {"func_0f_75b8", 0x75B8}});
    const std::vector<u16> starts = {
        0x7307, 0x730F, 0x7312, 0x731B, 0x7320, 0x7323, 0x7359, 0x74B1, 0x74B9, 0x74BC, 0x74C5, 0x74CA, 0x74CD,
        0x74FB, 0x7524, 0x7532, 0x753D, 0x754A, 0x755A, 0x755F, 0x75A4, 0x75AC, 0x75AF, 0x75B8, 0x75BD, 0x75C0,
        0x75FD, 0x760B, 0x7616, 0x7623, 0x7633, 0x735A, 0x7367, 0x7379, 0x737F, 0x738F, 0x73AE, 0x7495, 0x74A0,
        0x74A8, 0x74B0,
    };
    rig_expect_starts(0x0F, starts);
    rig_expect_translated(0x0F, starts);
    // 0x7322 and 0x75BF are single bytes directly before the starts 0x7323 and 0x75C0, and the
    // middle range is the four-byte form table.
    rig_expect_no_code(0x0F, {{0x7322, 0x7322}, {0x738B, 0x738E}, {0x75BF, 0x75BF}});
}

} // namespace
