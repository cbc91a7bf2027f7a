// The event-script interpreter: the start of a script, each command, the end step, the fade, a
// byte that is no command; and the three small routines around it: the sound driver's frame, the
// scripts' frame wait and the pause check.
#include <gtest/gtest.h>

#include "tests/game/bank00/script_rig.h"
#include "tests/game/bank00/vblank_inside.h"

namespace {

constexpr u16 kInterpreter = 0x20A4, kSoundTick = 0x2089, kFrameWait = 0x2728, kPauseCheck = 0x273E;

// ---- sound tick, frame wait, pause check ----------------------------------------------------------

TEST(FrameRoutines, SoundTick)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(0x4030, rig_stub_ret_fn);
    RigCase on{"driver runs", kSoundTick, {{RIG_ROM_BANK, 0x0F}, {sA2CE, 0}}, {{RIG_ROM_BANK, 0x04}, {sA24E, 0x0F}}};
    on.check = [](GBContext* m) { EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{0x4030, 0x04}})); };
    RigCase off{"playback or recording", kSoundTick, {{RIG_ROM_BANK, 0x0F}, {sA2CE, 0x0F}},
                {{RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}}};
    off.check = [](GBContext* m) { EXPECT_TRUE(rig_calls(m).empty()); };
    rig_run_cases(cart, {on, off});
}

// One frame: the counter wraps, the main loop's second counter is left alone, BC, DE, HL kept;
// a new press of Start alone does not pause the game here.
TEST(FrameRoutines, FrameWait)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    RigCase c{"frame wait", kFrameWait,
              {{hFF97, 0xFF}, {sA298, 0x33}, {hFF8D, 0x24}, {hFF8C, 0x00}, {RIG_BC, 0x1122}, {RIG_DE, 0x3344},
               {RIG_HL, 0x5566}, {hFF81, 0x08}, {sA20E, 0}, {hFF9B, 4}, {sA45E, 0}},
              {{hFF97, 0x00}, {sA298, 0x33}, {hFF8D, 0x00}, {hFF8C, 0xC0}, {hFF82, 0x00}, {RIG_A, 0},
               {RIG_BC, 0x1122}, {RIG_DE, 0x3344}, {RIG_HL, 0x5566}, {hFF9B, 4}, {sA45E, 0}}};
    c.setup = frames_pass;
    c.halts = true;
    rig_run_cases(cart, {c});
}

TEST(FrameRoutines, PauseCheck)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    const std::vector<RigVal> common = {{hFF9B, 4}, {sA23D, 0x55}, {sA45E, 0}, {sA20E, 0}};
    rig_run_cases(cart, {
        {"Start alone", kPauseCheck, with(common, {{hFF81, 0x08}}), {{hFF9B, 8}, {sA23D, 0}, {sA45E, 1}}},
        {"A and Start", kPauseCheck, with(common, {{hFF81, 0x09}}), {{hFF9B, 4}, {sA23D, 0x55}, {sA45E, 0}}},
        {"Start and Down", kPauseCheck, with(common, {{hFF81, 0x88}}), {{hFF9B, 4}, {sA23D, 0x55}, {sA45E, 0}}},
        {"Start while the screen moves", kPauseCheck, with(common, {{hFF81, 0x08}, {sA20E, 0x02}}),
         {{hFF9B, 4}, {sA23D, 0x55}, {sA45E, 0}}},
        {"nothing pressed", kPauseCheck, with(common, {{hFF81, 0x00}}), {{hFF9B, 4}, {sA45E, 0}}},
    });
}

// ---- the interpreter ---------------------------------------------------------------------------------

// A script run from the main loop's point of view: frames pass, the level sprites before sA264.
struct ScriptCase {
    const char* name;
    std::vector<u8> script;          // script 1 at 05:5000
    std::vector<RigVal> set, expect; // besides the common ones
    u8 frames;                       // frames that pass within the call
};

void run_scripts(RigCart& cart, const std::vector<ScriptCase>& scripts)
{
    std::vector<RigCase> cases;
    for (const ScriptCase& s : scripts) {
        RigCase c{s.name, kInterpreter,
                  with({{sA28E, 1}, {sA28F, 0}, {sA24A, 0}, {sA249, 0x77}, {sA2A8, 0x66}, {hFF97, 0x10},
                        {RIG_ROM_BANK, 0x03}},
                       s.set),
                  s.expect};
        c.expect.insert(c.expect.end(), {{sA28E, 0}, {sA28F, 0}, {sA24A, 0}, {sA2A8, 0}, {RIG_ROM_BANK, 0x05},
                                         {sA24E, 0x05}, {hFF97, (u16)(0x10 + s.frames)}, {RIG_A, 0}});
        c.setup = frames_pass;
        c.halts = true;
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

RigCart script_cart(const std::vector<u8>& script)
{
    RigCart cart = rig_game_cart();
    place_script(&cart, 1, 0x5000, script);
    rig_table(&cart, 0, 0x21E5, {0xE4, 0x90, 0x40}); // the fade's palettes, darkest first
    return cart;
}

// No script: only the end step, no frame and no bank.
TEST(EventScript, NoScriptOnlyEnds)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_run_cases(cart, {{"idle", kInterpreter,
                          {{sA28E, 0}, {sA28F, 0}, {sA24A, 0}, {sA249, 0x01}, {sA2A8, 0x07}, {hFF97, 0x10},
                           {RIG_ROM_BANK, 0x03}},
                          {{sA249, 0}, {sA2A8, 0}, {hFF97, 0x10}, {RIG_ROM_BANK, 0x03}, {sA24E, 0x03}}}});
}

// An empty script still clears the sprites after sA264, waits a frame and sends the buffer to OAM
// once; the sprites before sA264 stay.
TEST(EventScript, EmptyScriptKeepsTheLevelSprites)
{
    RigHooks hooks;
    for (int second : {0, 1}) {
        SCOPED_TRACE(second ? "started by sA28F (script 0)" : "started by sA28E");
        RigCart cart = rig_game_cart();
        place_script(&cart, second ? 0 : 1, 0x5000, {0xFF});
        RigCase c{"empty", kInterpreter,
                  {{sA28E, (u16)(second ? 0 : 1)}, {sA28F, (u16)second}, {sA264, 0x10}, {sA26E, 0x40},
                   {hFF97, 0x10}},
                  {{sA28E, 0}, {sA28F, 0}, {hFF97, 0x11}, {RIG_HL, 0x5001}, {RIG_ROM_BANK, 0x05}, {sA26E, 0x10}}};
        c.setup = [](GBContext* m) {
            frames_pass(m);
            for (u16 a = sA100; a < sA1A0; a++)
                rig_poke(m, a, 0x66);
        };
        c.check = [](GBContext* m) {
            for (u16 i = 0; i < 0xA0; i++) {
                ASSERT_EQ(rig_peek(m, (u16)(sA100 + i)), i < 0x10 || i >= 0x40 ? 0x66 : 0x00) << i;
                ASSERT_EQ(m->oam[i], i < 0x10 || i >= 0x40 ? 0x66 : 0x00) << i; // one DMA after the clearing
            }
        };
        c.halts = true;
        rig_run_cases(cart, {c});
    }
}

TEST(EventScript, Commands)
{
    RigHooks hooks;
    // Each script: the command, then the end marker; one frame for the start, one after the command.
    const std::vector<ScriptCase> scripts = {
        {"0x2n countdown", {0x27, 0xFF}, {{sA28B, 0}, {sA299, 0x44}, {sA271, 5}, {sA272, 6}},
         {{sA28B, 0x0F}, {RIG_WORD | sA266, 0x015F}, {sA299, 0}, {sA271, 0}, {sA272, 0}}, 2},
        {"0x8n", {0x83, 0xFF}, {}, {{sA2E0, 0xF3}}, 2},
        {"0x30 sets the low bytes", {0x30, 0x40, 0x50, 0xFF}, {{RIG_WORD | hFFC8, 0x0220}, {RIG_WORD | hFFC0, 0x0130}},
         {{RIG_WORD | hFFC8, 0x0240}, {RIG_WORD | hFFC0, 0x0150}, {RIG_HL, 0x5004}}, 2},
        {"0x31 adds with the carry", {0x31, 0xF0, 0x10, 0xFF},
         {{RIG_WORD | hFFC8, 0x0220}, {RIG_WORD | hFFC0, 0x01F8}},
         {{RIG_WORD | hFFC8, 0x0310}, {RIG_WORD | hFFC0, 0x0208}}, 2},
        {"0x3F without masking", {0x3F, 0x10, 0x01, 0xFF}, {{RIG_WORD | hFFC8, 0x0FF8}, {RIG_WORD | hFFC0, 0x00FF}},
         {{RIG_WORD | hFFC8, 0x1008}, {RIG_WORD | hFFC0, 0x0100}}, 2},
        {"0x5n white palettes", {0x52, 0xFF}, {{sA27E, 1}, {sA27F, 2}, {sA280, 3}},
         {{sA27E, 0xFF}, {sA27F, 0xFF}, {sA280, 0xFF}}, 2},
        {"0x1n BGP value", {0x1C, 0x93, 0xFF}, {}, {{sA80F, 0x93}, {RIG_HL, 0x5003}}, 2},
        {"commands in a row", {0x83, 0x1C, 0x27, 0x52, 0xFF}, {}, {{sA2E0, 0xF3}, {sA80F, 0x27}, {sA27E, 0xFF}}, 4},
    };
    for (const ScriptCase& s : scripts) {
        SCOPED_TRACE(s.name);
        RigCart cart = script_cart(s.script);
        run_scripts(cart, {s});
    }
}

// A VBlank taken right after the interpreter has mapped bank 05: the script's start is still read
// from bank 05's table (the handler maps the bank the shadow names).
TEST(EventScript, ScriptStartAcrossAVBlank)
{
    RigHooks hooks;
    rig_intercept(hFFA0, rig_stub_ret_fn);
    RigCart cart = script_cart({0x83, 0xFF});
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        for (const RigVal& v : std::vector<RigVal>{{sA28E, 1}, {sA28F, 0}, {sA24A, 0}, {hFF97, 0x10}, {sA2E0, 0},
                                                   {RIG_ROM_BANK, 0x33}})
            rig_set(m, v);
        frames_pass(m);
    });
    // CALL 0xFFA0, LD A,0x05, LD [sA24E],A, LD [0x2100],A: the bank is mapped at 0x20DB.
    ASSERT_TRUE(rig_call_with_vblank_at(ctx, kInterpreter, 0x20DB));
    EXPECT_EQ(rig_peek(ctx, sA2E0), 0xF3);
    EXPECT_EQ(gb_hl(ctx), 0x5002);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x05);
    gb_context_destroy(ctx);
}

// The script number is doubled in 16 bits: script 0x90's entry lies 0x120 bytes into the table, not
// at script 0x10's.
TEST(EventScript, HighScriptNumber)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    place_script(&cart, 0x90, 0x5000, {0x83, 0xFF});
    place_script(&cart, 0x10, 0x5100, {0x84, 0xFF});
    run_scripts(cart, {{"script 0x90", {}, {{sA28E, 0x90}}, {{sA2E0, 0xF3}, {RIG_HL, 0x5002}}, 2}});
}

// 0x4n: the screen move (nothing to draw while sA20E selects no edge), then sA24A = 1, which the
// end step hands to sA249; the next call without a script sets it back to 0.
TEST(EventScript, ScreenMoveFlagLastsOnePass)
{
    RigHooks hooks;
    RigCart cart = script_cart({0x45, 0x12, 0xFF});
    ScriptCase s{"0x45", {}, {{sA20E, 0}, {RIG_WORD | hFFC8, 0x0380}, {RIG_WORD | hFFCA, 0x0450}},
                 {{sA249, 0x01}, {RIG_WORD | hFFC8, 0x0180}, {RIG_WORD | hFFCA, 0x0250}, {RIG_HL, 0x5003}}, 3};
    run_scripts(cart, {s});
    GBContext* m = rig_game_machine(cart, [](GBContext* c) {
        frames_pass(c);
        rig_poke(c, sA28E, 1);
    });
    ASSERT_TRUE(rig_call(m, kInterpreter).returned);
    EXPECT_EQ(rig_peek(m, sA249), 1);
    ASSERT_TRUE(rig_call(m, kInterpreter).returned);
    EXPECT_EQ(rig_peek(m, sA249), 0);
    gb_context_destroy(m);
}

// 0x6n: scene n reloaded with the LCD off through the whole chain of far jumps, which ends at
// 0x265A with the script position popped; the next command is read from bank 05 again.
TEST(EventScript, SceneReloadReturnsToTheScript)
{
    RigHooks hooks;
    RigCart cart = script_cart({0x65, 0x83, 0xFF});
    // The tile-set tables of pair 5 and its blocks, and block map 3 of bank 0x13 (one run).
    rig_table(&cart, 0, 0x268B + 10, {0x2A, 0x2B});
    rig_table(&cart, 0, 0x2699 + 20, {0x00, 0x41, 0x00, 0x52});
    rig_table(&cart, 0, 0x26B5 + 10, {0x00, 0x60}); // scene 5's block definitions at 08:6000
    std::vector<u8> defs(0x200);
    for (int i = 0; i < 0x200; i++)
        defs[i] = (u8)(i * 3 + 1);
    rig_table(&cart, 0x08, 0x6000, defs);
    rig_table(&cart, 0x13, 0x42F6, {0x00, 0x50});
    std::vector<u8> runs;
    for (int i = 0; i < 48; i++)
        runs.insert(runs.end(), {0x91, 0xFF});
    rig_table(&cart, 0x13, 0x5000, runs);
    rig_watch(0x7654);
    rig_watch(0x265A);
    RigCase c{"0x65", kInterpreter, {{sA28E, 1}, {hFF97, 0}, {sA269, 0x03}},
              {{sA22D, 5}, {sA2E0, 0xF3}, {rLCDC, 0xE3}, {sA27E, 0}, {sA27F, 0}, {sA280, 0}, {RIG_HL, 0x5003},
               {hFF97, 3}, {RIG_ROM_BANK, 0x05}}};
    c.setup = frames_pass;
    c.halts = true;
    c.check = [defs](GBContext* m) {
        for (u16 i = 0; i < 0x200; i++)
            ASSERT_EQ(rig_peek(m, (u16)(sA600 + i)), defs[i]) << i;
        // Bank 0x36's screen tile hook far-jumps on to the end of the chain.
        EXPECT_EQ(rig_call_addrs(m), (std::vector<u16>{0x7654, 0x265A}));
    };
    rig_run_cases(cart, {c});
}

// 0xAn: four still frames, then 34 frames of the fade table (entry 2 for 16, entry 1 for 16, entry 0
// for 2) in BGP and OBP0, then the command's own frame. Only the countdown's low byte is used: a
// high byte left at 1 by an earlier 0x2n stays.
TEST(EventScript, Fade)
{
    RigHooks hooks;
    RigCart cart = script_cart({0xA0, 0xFF});
    run_scripts(cart, {
        {"fade", {}, {{sA27E, 0x11}, {sA27F, 0x22}, {sA280, 0x33}, {RIG_WORD | sA266, 0}},
         {{sA27E, 0xE4}, {sA27F, 0xE4}, {sA280, 0x33}, {RIG_WORD | sA266, 0}, {RIG_HL, 0x5002}}, 1 + 4 + 34 + 1},
        {"fade with the high byte set", {}, {{RIG_WORD | sA266, 0x0150}},
         {{sA27E, 0xE4}, {RIG_WORD | sA266, 0x00FF}}, 1 + 4 + 34 + 1},
    });
}

// The fade's palettes frame by frame: noted at every frame wait (one instruction a step, so each is
// seen as the frame ends).
TEST(EventScript, FadeSteps)
{
    RigHooks hooks;
    RigCart cart = script_cart({0xA0, 0xFF});
    GBContext* m = rig_game_machine(cart, [](GBContext* c) {
        frames_pass(c);
        rig_poke(c, sA28E, 1);
    });
    rig_begin_call(m, kInterpreter);
    std::vector<u8> seen;
    u8 last_counter = rig_peek(m, hFF97);
    for (u32 i = 0; i < 5'000'000 && !rig_returned(m); i++) {
        rig_step(m, RIG_SINGLE_STEP, 1);
        if (rig_peek(m, hFF97) != last_counter) {
            last_counter = rig_peek(m, hFF97);
            seen.push_back(rig_peek(m, sA27E));
        }
    }
    ASSERT_TRUE(rig_returned(m));
    ASSERT_EQ(seen.size(), 40u);
    for (size_t k = 5; k < 39; k++) {
        const u8 want = k < 21 ? 0x40 : k < 37 ? 0x90 : 0xE4;
        EXPECT_EQ(seen[k], want) << k;
    }
    gb_context_destroy(m);
}

// A byte that is no command is read again every frame: the script never ends (the game's own
// behaviour, kept), while frames go on passing.
TEST(EventScript, UnknownByteWaitsForever)
{
    RigHooks hooks;
    for (u8 bad : {0x70, 0x9F, 0xC0, 0xD5, 0xE1, 0xF0}) {
        SCOPED_TRACE(bad);
        RigCart cart = script_cart({bad, 0xFF});
        GBContext* m = rig_game_machine(cart, [](GBContext* c) {
            frames_pass(c);
            rig_poke(c, sA28E, 1);
            rig_poke(c, hFF97, 0);
        });
        RigCallOptions opt;
        opt.cycle_cap = 70224 * 6;
        EXPECT_FALSE(rig_call(m, kInterpreter, opt).returned);
        EXPECT_GE(rig_peek(m, hFF97), 4);
        EXPECT_EQ(rig_peek(m, sA28E), 1);
        EXPECT_EQ(gb_hl(m), 0x5000);
        gb_context_destroy(m);
    }
}

} // namespace
