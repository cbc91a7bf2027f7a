// Pipe entry (the alignment window, the sides' precedence, conveyors and the writes of an entry)
// and the player button flags (the airborne-Down flag and the floating form's mid-air pause).
#include <gtest/gtest.h>

#include "tests/game/bank00/player_rig.h"

namespace {

constexpr u16 kPipeEntry = 0x1189, kDownFlag = 0x126F, kMidAirPause = 0x1090;
// The cases put these masks in hFF80 for a button that is held and in hFF81 for one newly pressed
// in this call.
constexpr u8 kDown = 0x80, kUp = 0x40, kLeft = 0x20, kRight = 0x10, kA = 0x01;

// ---- pipe entry -------------------------------------------------------------------------------------

const std::vector<RigVal> kPipeCommon = {
    {RIG_WORD | hFFC0, 0x0101},
    {RIG_WORD | hFFC2, 0x0215},
    {hFF80, 0},
    {sA214, 0xFF},
    {sA28A, 0},
    {sA2C8, 0},
    {hFFCA, 0x40},
    {sA2E0, 0},
    {sA2DC, 0},
    {sA460, 0x33},
    {sA291, 0xFF},
    {sA880, 1},
    {sA890, 1},
    {sA200, 0x9C},
};
// Every entry: no crouch, both projectile records free, the speed at rest; only the up pipe moves
// the player.
const std::vector<RigVal> kEntered = {{sA291, 0}, {sA880, 0}, {sA890, 0}, {sA200, 0x80}, {RIG_WORD | hFFC0, 0x0101}};
// These are the starting values of kPipeCommon again, so a refused entry must write none of them.
// The start is kept away from what an entry writes (0x9C against 0x80 for the speed, 1 against 0
// for the records), or a stray write would go unnoticed.
const std::vector<RigVal> kNotEntered = {{sA291, 0xFF}, {sA880, 1},    {sA890, 1},
                                         {sA200, 0x9C}, {sA460, 0x33}, {RIG_WORD | hFFC0, 0x0101}};

// A travel code of 0 stands for a refused entry; any other value is what sA221 must hold
// afterwards. kNotEntered has no sA221 and kEntered has no sA460, so a case that cares about the
// pipe code left behind or about the sound has to state it in more. Values in more must win over
// the base list: the up pipe replaces Y 0x0101 with 0x00FF.
RigCase pipe(const char* name, const std::vector<RigVal>& own, u8 travel, const std::vector<RigVal>& more = {})
{
    std::vector<RigVal> expect = travel ? with(kEntered, {{sA221, travel}}) : kNotEntered;
    return RigCase{name, kPipeEntry, with(kPipeCommon, own), with(expect, more)};
}

// The low five bits of X must lie in 0x15 to 0x1B: 0x0215 and 0x033B enter, while 0x14 and 0x1C
// just outside are refused, and so is 0x05, which differs from 0x15 only in bit 4. Y starts at
// 0x0101 so that the up pipe's two pixels borrow from the high byte and give 0x00FF.
TEST(PipeEntry, DownAndUpNeedTheButtonAndTheAlignment)
{
    RigCart cart = rig_game_cart();
    std::vector<RigCase> cases = {
        pipe("nothing at hand", {{sA221, 0}, {hFF80, 0xFF}}, 0, {{sA221, 0}}),
        pipe("down at X mod 0x20 = 0x15", {{sA221, 1}, {hFF80, kDown}}, 0x10, {{sA460, 5}}),
        pipe("down at 0x1B", {{sA221, 1}, {hFF80, kDown}, {RIG_WORD | hFFC2, 0x033B}}, 0x10, {{sA460, 5}}),
        pipe("down at 0x14", {{sA221, 1}, {hFF80, kDown}, {RIG_WORD | hFFC2, 0x0214}}, 0, {{sA221, 1}}),
        pipe("down at 0x1C", {{sA221, 1}, {hFF80, kDown}, {RIG_WORD | hFFC2, 0x021C}}, 0, {{sA221, 1}}),
        pipe("down at 0x05 (bit 4 clear)", {{sA221, 1}, {hFF80, kDown}, {RIG_WORD | hFFC2, 0x0205}}, 0, {{sA221, 1}}),
        pipe("down without Down", {{sA221, 1}, {hFF80, kUp}}, 0, {{sA221, 1}}),
        pipe("down in the air too", {{sA221, 1}, {hFF80, kDown}, {sA214, 0}}, 0x10),
        pipe("Down wins over Left", {{sA221, 1}, {hFF80, kDown | kLeft}}, 0x10, {{sA460, 5}}),
        pipe("up: two pixels up at once", {{sA221, 2}, {hFF80, kUp}}, 0x20, {{sA460, 5}, {RIG_WORD | hFFC0, 0x00FF}}),
        pipe("up misaligned", {{sA221, 2}, {hFF80, kUp}, {RIG_WORD | hFFC2, 0x0210}}, 0,
             {{sA221, 2}, {RIG_WORD | hFFC0, 0x0101}}),
        pipe("up without Up", {{sA221, 2}, {hFF80, kDown}}, 0, {{sA221, 2}}),
    };
    rig_run_cases(cart, cases);
}

// Right is tested before Left. A Right refused in the air or by sA2E0 ends the test even with Left
// held, but a closed right side goes on to the left test. That side is closed while sA2C8 is set
// and hFFCA is below 0xB0, and then a conveyor to the right does not enter either. Otherwise sA28A
// enters without button or ground: 1 gives 0x30 and 0xFF gives 0x40. A sA2DC of 3 silences the
// right entry only.
TEST(PipeEntry, SidePipes)
{
    RigCart cart = rig_game_cart();
    std::vector<RigCase> cases = {
        pipe("Right on the ground", {{sA221, 3}, {hFF80, kRight}}, 0x30, {{sA460, 5}}),
        pipe("Right wins over Left", {{sA221, 3}, {hFF80, kRight | kLeft}}, 0x30, {{sA460, 5}}),
        pipe("Right, silent in a scripted run", {{sA221, 3}, {hFF80, kRight}, {sA2DC, 3}}, 0x30, {{sA460, 0x33}}),
        pipe("Right in the air: nothing, and no left test", {{sA221, 3}, {hFF80, kRight | kLeft}, {sA214, 0}}, 0,
             {{sA221, 3}}),
        pipe("Right refused by 0xA2E0", {{sA221, 3}, {hFF80, kRight | kLeft}, {sA2E0, 1}}, 0, {{sA221, 3}}),
        pipe("conveyor right: no button, in the air", {{sA221, 3}, {sA28A, 1}, {sA214, 0}, {sA2E0, 1}}, 0x30,
             {{sA460, 5}}),
        pipe("conveyor left: no button, in the air", {{sA221, 3}, {sA28A, 0xFF}, {sA214, 0}}, 0x40, {{sA460, 5}}),
        pipe("Left on the ground: always the sound", {{sA221, 3}, {hFF80, kLeft}, {sA2DC, 3}}, 0x40, {{sA460, 5}}),
        pipe("Left in the air", {{sA221, 3}, {hFF80, kLeft}, {sA214, 0}}, 0, {{sA221, 3}}),
        pipe("right side closed left of 0xB0: Right falls to the left test",
             {{sA221, 3}, {hFF80, kRight}, {sA2C8, 1}, {hFFCA, 0xAF}, {sA28A, 1}}, 0, {{sA221, 3}}),
        pipe("right side closed: Left still enters", {{sA221, 3}, {hFF80, kRight | kLeft}, {sA2C8, 1}, {hFFCA, 0xAF}},
             0x40, {{sA460, 5}}),
        pipe("right side open at 0xB0", {{sA221, 3}, {hFF80, kRight}, {sA2C8, 1}, {hFFCA, 0xB0}}, 0x30, {{sA460, 5}}),
        pipe("another code takes the left test", {{sA221, 5}, {hFF80, kLeft}}, 0x40, {{sA460, 5}}),
        pipe("another code, no Left", {{sA221, 7}, {hFF80, kRight}}, 0, {{sA221, 7}}),
    };
    rig_run_cases(cart, cases);
}

// ---- the airborne-Down flag ---------------------------------------------------------------------------

TEST(ButtonFlags, AirborneDown)
{
    RigCart cart = rig_game_cart();
    // This base switches the flag on, so each refusal below changes just one condition. The 0x33
    // in sA460 shows whether a sound was written at all.
    const std::vector<RigVal> common = {{hFF80, kDown}, {sA216, 1}, {sA214, 0}, {sA287, 0}, {sA268, 0}, {sA460, 0x33}};
    auto flag = [&](const char* name, const std::vector<RigVal>& own, u8 after, u8 sound) {
        return RigCase{name, kDownFlag, with(common, own), {{sA268, after}, {sA460, sound}}};
    };
    // The sound belongs to the change from 0 to 0xFF, not to the flag being on. The refusals start
    // with the flag at 0xFF, since from 0 they could not tell a cleared flag from an untouched
    // one.
    rig_run_cases(cart, {
                            flag("switched on: the sound", {}, 0xFF, 0x0E),
                            flag("already on: no sound", {{sA268, 0xFF}}, 0xFF, 0x33),
                            flag("form 3 has bit 0", {{sA216, 3}}, 0xFF, 0x0E),
                            flag("form 2 has not", {{sA216, 2}, {sA268, 0xFF}}, 0, 0x33),
                            flag("small form", {{sA216, 0}, {sA268, 0xFF}}, 0, 0x33),
                            flag("on the ground", {{sA214, 0xFF}, {sA268, 0xFF}}, 0, 0x33),
                            flag("Down not held", {{hFF80, 0x7F}, {sA268, 0xFF}}, 0, 0x33),
                            flag("an ability of the low four bits", {{sA287, 0x08}, {sA268, 0xFF}}, 0, 0x33),
                            flag("the high bits do not block it", {{sA287, 0xF0}}, 0xFF, 0x0E),
                        });
}

// ---- the mid-air pause ------------------------------------------------------------------------------------

const std::vector<RigVal> kPauseCommon = {{sA24F, 0}, {sA2B3, 0}, {sA216, 2}, {sA287, 0}, {sA201, 0x30}, {hFF81, 0},
                                          {hFF80, 0}, {sA284, 0}, {sA214, 0}, {sA27C, 0}, {sA24D, 0},    {sA470, 0x33}};
// A pause is seen in three writes: 8 in sA24D, the counter sA201 brought from 0x30 to 0x18, and
// sound 6 in sA470.
const std::vector<RigVal> kPaused = {{sA24D, 8}, {sA201, 0x18}, {sA470, 6}};
const std::vector<RigVal> kNotPaused = {{sA24D, 0}, {sA201, 0x30}, {sA470, 0x33}};

// The repeat's own state, sA284 (armed) and sA27C (the count), is in neither expected list, so
// cases about it pass it in more.
RigCase pause(const char* name, const std::vector<RigVal>& own, bool paused, const std::vector<RigVal>& more = {})
{
    return RigCase{name, kMidAirPause, with(kPauseCommon, own), with(paused ? kPaused : kNotPaused, more)};
}

// A new press needs sA201 below 0x48: 0x47 pauses, while 0x48 neither pauses nor arms. Holding A
// counts only when armed and in the air. There a count of 0x0A becomes 0x0B, and 0x0B completes
// the twelve, pauses and returns to 0. In the other held cases the count is kept, not reset.
TEST(ButtonFlags, MidAirPause)
{
    RigCart cart = rig_game_cart();
    rig_run_cases(
        cart,
        {
            pause("a new press arms the repeat", {{hFF81, kA}, {hFF80, kA}}, true, {{sA284, 0xFF}}),
            pause("a new press on the ground pauses too", {{hFF81, kA}, {sA214, 0xFF}}, true, {{sA284, 0xFF}}),
            pause("a new press as the jump starts: nothing at all", {{hFF81, kA}, {sA201, 0x48}}, false,
                  {{sA201, 0x48}, {sA284, 0}}),
            pause("a new press at 0x47", {{hFF81, kA}, {sA201, 0x47}}, true),
            pause("while walked", {{hFF81, kA}, {sA24F, 1}}, false, {{sA284, 0}}),
            pause("while the screen shakes", {{hFF81, kA}, {sA2B3, 4}}, false, {{sA284, 0}}),
            pause("another form", {{hFF81, kA}, {sA216, 1}}, false),
            pause("any ability bit", {{hFF81, kA}, {sA287, 0x80}}, false),
            pause("held: counts toward twelve", {{hFF80, kA}, {sA284, 0xFF}, {sA27C, 0x0A}}, false, {{sA27C, 0x0B}}),
            pause("held: the twelfth frame", {{hFF80, kA}, {sA284, 0xFF}, {sA27C, 0x0B}}, true, {{sA27C, 0}}),
            pause("held but not armed", {{hFF80, kA}, {sA27C, 0x0B}}, false, {{sA27C, 0x0B}}),
            pause("held on the ground", {{hFF80, kA}, {sA284, 0xFF}, {sA214, 0xFF}, {sA27C, 0x0B}}, false,
                  {{sA27C, 0x0B}}),
            pause("armed, A let go", {{sA284, 0xFF}, {sA27C, 0x0B}}, false, {{sA27C, 0x0B}}),
        });
}

// Held in the air after a press, A pauses every twelfth call; a count kept from before comes first.
TEST(ButtonFlags, HeldRepeatEveryTwelfthCall)
{
    RigCart cart = rig_game_cart();
    // The count starts at 5 to show that a new press does not reset it.
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        rig_poke(m, sA216, 2);
        rig_poke(m, sA201, 0x30);
        rig_poke(m, hFF80, kA);
        rig_poke(m, hFF81, kA);
        rig_poke(m, sA27C, 5);
    });
    std::vector<int> pauses;
    for (int call = 0; call < 32; call++) {
        // Cleared before each call, so an 8 afterwards can only come from this call's pause.
        rig_poke(ctx, sA24D, 0);
        ASSERT_TRUE(rig_call(ctx, kMidAirPause).returned);
        if (rig_peek(ctx, sA24D) == 8)
            pauses.push_back(call);
        // The press lasts for the first call only; from then on hFF80 alone keeps A held.
        rig_poke(ctx, hFF81, 0);
        rig_poke(ctx, sA201, 0x30);
    }
    // Call 0 pauses through the press and leaves the count at 5. Calls 1 to 7 take it from 6 to
    // 12, which pauses and clears it, and twelve more calls each lead to 19 and 31. The loop's 32
    // calls end exactly on that last pause.
    EXPECT_EQ(pauses, (std::vector<int>{0, 7, 19, 31}));
    gb_context_destroy(ctx);
}

} // namespace
