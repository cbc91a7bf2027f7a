// The test modes' input script: its token grammar, its entry cap, and how presses reach a
// machine (masks, last_joypad, the joypad interrupt on a newly pressed key).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagnostics/input_script.h"
#include "tests/diagnostics/diag_fixture.h"

namespace {

// Parses input scripts and applies them to a joypad state, checking both the parsed entries and
// what a machine sees. A script is comma-separated tokens of start, keys and duration, and each
// expected result is a pair of active-low masks, one for directions and one for buttons. The first
// tests stop at the parser. The later ones call gb_diff_apply_input_state after setting the
// script's frame or the machine's cycle counter, since those select the entries in force. The
// fixture adds a machine whose P1, IF, halted and last_joypad show the effect of a press.
struct TokenCase {
    const char* text;
    bool valid;
    u32 kind;
    u64 start, duration;
    u8 directions, buttons;
};

// A pressed key clears its bit: R, L, U, D are bits 0 to 3 of the directions, and A, B, T, S are
// bits 0 to 3 of the buttons. "R L x D" clears bits 0, 1 and 3, so 0xFF becomes 0xF4, and the
// unknown x is ignored. The start letter may be lower case but key letters may not: "f10:a:5"
// parses and presses nothing. Blanks inside a number field are skipped, while signs, trailing
// letters, a zero duration and an overflowing start are rejected.
const TokenCase TOKEN_CASES[] = {
    {"F10:AU:5", true, GB_INPUT_FRAME, 10, 5, 0xFB, 0xFE},
    {"C70224:S:100", true, GB_INPUT_CYCLE, 70224, 100, 0xFF, 0xF7},
    {"c7:T:1", true, GB_INPUT_CYCLE, 7, 1, 0xFF, 0xFB},
    {"10:B:1", true, GB_INPUT_FRAME, 10, 1, 0xFF, 0xFD},
    {"f10:a:5", true, GB_INPUT_FRAME, 10, 5, 0xFF, 0xFF},
    {"F10::5", true, GB_INPUT_FRAME, 10, 5, 0xFF, 0xFF},
    {"  F 3 : R L x D : 2 \t", true, GB_INPUT_FRAME, 3, 2, 0xF4, 0xFF},
    {"F0:UDLRABTS:18446744073709551615", true, GB_INPUT_FRAME, 0, ~0ull, 0xF0, 0xF0},
    {"F10:A:0", false, 0, 0, 0, 0, 0},
    {"F10:A", false, 0, 0, 0, 0, 0},
    {"F:A:5", false, 0, 0, 0, 0, 0},
    {"F10x:A:5", false, 0, 0, 0, 0, 0},
    {"F10:A:5:6", false, 0, 0, 0, 0, 0},
    {"F10:A:5x", false, 0, 0, 0, 0, 0},
    {"F-1:A:5", false, 0, 0, 0, 0, 0},
    {"F1:A:+5", false, 0, 0, 0, 0, 0},
    {":A:5", false, 0, 0, 0, 0, 0},
    {"F1:A: ", false, 0, 0, 0, 0, 0},
    {"F99999999999999999999:A:5", false, 0, 0, 0, 0, 0},
    {"X10:A:5", false, 0, 0, 0, 0, 0},
    {"   ", false, 0, 0, 0, 0, 0},
    {"A", false, 0, 0, 0, 0, 0},
};

TEST(InputScript, TokenGrammar)
{
    for (const TokenCase& c : TOKEN_CASES) {
        SCOPED_TRACE(c.text);
        GBDiffInputScript script;
        char message[256] = "";
        bool ok = gb_diff_parse_input_script(c.text, &script, message);
        ASSERT_EQ(ok, c.valid) << message;
        if (!ok) {
            // rfind with position 0 can only match at the start, so this is a prefix test. The
            // quoted token after the prefix varies by row and is left to the next test.
            EXPECT_EQ(std::string(message).rfind("invalid input script token: ", 0), 0u) << message;
            continue;
        }
        ASSERT_EQ(script.count, 1u);
        const GBDiffInputEntry& e = script.entries[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.start, c.start);
        EXPECT_EQ(e.duration, c.duration);
        EXPECT_EQ(e.directions, c.directions);
        EXPECT_EQ(e.buttons, c.buttons);
    }
}

TEST(InputScript, FailureTextQuotesTheHead)
{
    GBDiffInputScript script;
    char message[256];
    // The second token loses its leading blank and is quoted only up to its first colon, so the
    // blank before that colon stays in the message.
    ASSERT_FALSE(gb_diff_parse_input_script("F1:A:5, F10x :A:5", &script, message));
    EXPECT_STREQ(message, "invalid input script token: F10x ");
    EXPECT_EQ(script.count, 1u) << "entries before the bad token stay";
    // With no colon to stop at, the whole trimmed token is quoted.
    ASSERT_FALSE(gb_diff_parse_input_script(" bad ", &script, message));
    EXPECT_STREQ(message, "invalid input script token: bad");
}

TEST(InputScript, EmptyTokensAndEmptyText)
{
    GBDiffInputScript script;
    char message[256] = "";
    // A token with no characters, between two commas or after the last one, is skipped and takes
    // no entry.
    ASSERT_TRUE(gb_diff_parse_input_script("F1:A:5,,F3:B:5,", &script, message)) << message;
    EXPECT_EQ(script.count, 2u);
    EXPECT_EQ(script.frame, 0u);
    // The same script object is parsed again, so the count going from 2 to 0 shows that a parse
    // starts over instead of appending. A null text counts as an empty script.
    ASSERT_TRUE(gb_diff_parse_input_script(nullptr, &script, message));
    EXPECT_EQ(script.count, 0u);
    ASSERT_TRUE(gb_diff_parse_input_script("", &script, message));
    EXPECT_EQ(script.count, 0u);
    // Blanks make a token non-empty, so it is parsed and fails, unlike the bare ",," above.
    ASSERT_FALSE(gb_diff_parse_input_script("F1:A:5, ,F3:B:5", &script, message)) << "a token of blanks";
}

TEST(InputScript, EntryCap)
{
    // Each token carries its own trailing comma, so the 256 entries also end in an empty token,
    // which must not count against the cap. It also lets the 257th token be appended directly.
    std::string text;
    for (int i = 0; i < 256; i++) {
        char token[32];
        snprintf(token, sizeof token, "F%d:A:1,", i);
        text += token;
    }
    GBDiffInputScript script;
    char message[256];
    ASSERT_TRUE(gb_diff_parse_input_script(text.c_str(), &script, message));
    EXPECT_EQ(script.count, 256u);
    text += "F999:B:1";
    ASSERT_FALSE(gb_diff_parse_input_script(text.c_str(), &script, message));
    EXPECT_STREQ(message, "input script exceeds 256 entries");
    EXPECT_EQ(script.count, 256u);
}

TEST(InputScript, TrimAscii)
{
    // The blank between A and B must survive, as only the two ends are trimmed.
    char text[] = " \t\n\v\f\rA B \r\n";
    EXPECT_STREQ(gb_diff_trim_ascii(text), "A B");
    char blank[] = "  ";
    EXPECT_STREQ(gb_diff_trim_ascii(blank), "");
}

TEST(InputScript, MasksOverTimeWithoutMachine)
{
    GBDiffInputScript script;
    char message[256];
    ASSERT_TRUE(gb_diff_parse_input_script("F10:AU:5,F12:B:1,C0:S:100", &script, message));
    // Starting from 0, which would mean every key is held, shows that the call writes both bytes
    // even when no entry applies.
    u8 joypad[2] = {0, 0};
    gb_diff_apply_input_state(&script, nullptr, joypad);
    EXPECT_EQ(joypad[0], 0xFF) << "cycle entries need a machine";
    EXPECT_EQ(joypad[1], 0xFF);
    // An entry holds from start up to but not including start + duration, so F10 with 5 covers
    // frames 10 to 14. At frame 12 the B entry overlaps it and the masks combine: 0xFE and 0xFD
    // give 0xFC.
    const struct {
        u64 frame;
        u8 directions, buttons;
    } steps[] = {{9, 0xFF, 0xFF}, {10, 0xFB, 0xFE}, {12, 0xFB, 0xFC}, {14, 0xFB, 0xFE}, {15, 0xFF, 0xFF}};
    for (const auto& s : steps) {
        script.frame = s.frame;
        gb_diff_apply_input_state(&script, nullptr, joypad);
        EXPECT_EQ(joypad[0], s.directions) << "frame " << s.frame;
        EXPECT_EQ(joypad[1], s.buttons) << "frame " << s.frame;
    }
}

// The member order matters: globals is built before the machine, and the destructor body frees the
// machine while globals still exists. The code bytes 18 FE are a relative jump to itself.
struct InputOnMachine : ::testing::Test {
    DiagGlobals globals;
    GBContext* ctx = diag_machine(diag_code_rom({0x18, 0xFE}));
    GBDiffInputScript script;
    u8 joypad[2] = {0xFF, 0xFF};
    char message[256] = "";
    ~InputOnMachine() override { gb_context_destroy(ctx); }
};

TEST_F(InputOnMachine, CycleEntriesFollowTheCounterAndSetLastJoypad)
{
    ASSERT_TRUE(gb_diff_parse_input_script("C1000:S:100", &script, message));
    // C1000 with 100 cycles is held from 1000 to 1099. No direction is pressed, so last_joypad
    // must equal the button mask at each step.
    const struct {
        u32 cycles;
        u8 buttons;
    } steps[] = {{999, 0xFF}, {1000, 0xF7}, {1099, 0xF7}, {1100, 0xFF}};
    for (const auto& s : steps) {
        ctx->cycles = s.cycles;
        gb_diff_apply_input_state(&script, ctx, joypad);
        EXPECT_EQ(joypad[1], s.buttons) << s.cycles;
        EXPECT_EQ(ctx->last_joypad, s.buttons) << s.cycles;
    }
}

TEST_F(InputOnMachine, NewPressUnderSelectedLinesRaisesTheJoypadInterruptOnce)
{
    // A and R both sit at bit 0 of their masks and are pressed together for frames 1 to 3. With
    // 0x10 in P1 only the buttons are selected, so A is the press that counts.
    ASSERT_TRUE(gb_diff_parse_input_script("F1:A:3,F1:R:3", &script, message));
    const struct {
        const char* what;
        u8 select;  // P1 select bits as the game wrote them
        u64 frame;
        bool interrupt;
    } steps[] = {
        {"nothing pressed yet", 0x10, 0, false},
        {"A pressed with buttons selected", 0x10, 1, true},
        {"A still held", 0x10, 2, false},
        {"released", 0x10, 4, false},
    };
    // IF and halted are reset for each step, but joypad and last_joypad carry over. The steps
    // therefore depend on their order: frame 2 raises nothing only because frame 1 already
    // recorded the press.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ctx->io[IO_P1] = s.select;
        ctx->io[IO_IF] = 0;
        ctx->halted = 1;
        script.frame = s.frame;
        gb_diff_apply_input_state(&script, ctx, joypad);
        EXPECT_EQ((ctx->io[IO_IF] & 0x10) != 0, s.interrupt);
        // The press that raises the interrupt also wakes a halted machine, and without one the
        // halt stays.
        EXPECT_EQ(ctx->halted, s.interrupt ? 0 : 1);
    }
    EXPECT_EQ(ctx->last_joypad, 0xFF);
}

TEST_F(InputOnMachine, DirectionWhileOnlyButtonsSelectedRaisesNone)
{
    ASSERT_TRUE(gb_diff_parse_input_script("F0:U:1", &script, message));
    ctx->io[IO_P1] = 0x10; // buttons selected, directions not
    ctx->io[IO_IF] = 0;
    gb_diff_apply_input_state(&script, ctx, joypad);
    EXPECT_EQ(ctx->io[IO_IF] & 0x10, 0);
    // The press is recorded in the mask and in last_joypad although no interrupt was raised, and
    // that record is what the second call below compares against.
    EXPECT_EQ(joypad[0], 0xFB);
    EXPECT_EQ(ctx->last_joypad, 0xFB);
    // Selecting the directions later does not make the held key new.
    ctx->io[IO_P1] = 0x20;
    // The frame is still 0, so U is still held during this call.
    gb_diff_apply_input_state(&script, ctx, joypad);
    EXPECT_EQ(ctx->io[IO_IF] & 0x10, 0);
}

} // namespace
