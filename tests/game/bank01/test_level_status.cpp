// The level status routine of the in-level frame: the per-frame bytes, the status line's window,
// the palette flash from the test's tables, the palette-cycle countdown, the level time with its
// warnings, time-out and music requests, and the scripted run's joypad.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

// Both entries are run on the same prepared state: kStatus is the whole per-frame routine, and
// kFlash is only its palette flash step, which one case calls directly to show that the step needs
// nothing from the rest of the routine.
constexpr u16 kStatus = 0x5D25, kFlash = 0x6442;

// Each table holds four one-byte entries, and the second starts right where the first ends (0x647D
// + 4 = 0x6481), so neither can grow in place. The values B0-B3 and C0-C3 show in a result both
// which table was read and at which index.
RigCart status_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 1, 0x647D, {0xB0, 0xB1, 0xB2, 0xB3});
    rig_table(&cart, 1, 0x6481, {0xC0, 0xC1, 0xC2, 0xC3});
    return cart;
}

// A frame in which nothing but `more` happens: the time stands (sA24B far from its step), no
// flash, no countdown, no scripted run; the sound mailboxes clear.
std::vector<RigVal> frame(std::vector<RigVal> more)
{
    // Bytes the routine may write start at marker values (0x55, 0x77, 0x33), so a cleared byte can
    // be told from one left alone. The current palettes (0x11, 0x22, 0x33) likewise differ from
    // the level's own at sA80F-sA811.
    std::vector<RigVal> v = {
        {sA238, 0x55}, {sA237, 0x55}, {sA28A, 0x55}, {rLCDC, 0x91}, {rWY, 0},      {sA29B, 0},
        {sA271, 0},    {sA272, 0},    {sA224, 0},    {sA2E3, 0},    {sA24F, 0},    {sA24B, 0x20},
        {sA254, 0x50}, {sA255, 0x03}, {sA292, 0x05}, {sA469, 0x05}, {sA468, 0},    {sA460, 0},
        {sA470, 0},    {sA53F, 0x33}, {sA2DC, 0},    {hFF80, 0x77}, {hFF81, 0x77}, {hFF9B, 4},
        {sA80F, 0xE4}, {sA810, 0xD0}, {sA811, 0x38}, {sA27E, 0x11}, {sA27F, 0x22}, {sA280, 0x33},
    };
    // Overrides go last and leave the default entry in the list, so a byte can appear twice and
    // the later entry has to win; step() relies on this to turn sA24B from 0x20 into 1.
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// A frame with the time's step due: sA24B = 1 and the time at `time` (BCD).
std::vector<RigVal> step(u16 time, std::vector<RigVal> more = {})
{
    std::vector<RigVal> v = frame({{sA24B, 1}, {sA255, (u16)(time >> 8)}, {sA254, (u16)(time & 0xFF)}});
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// The expected time in the same split as step(): 0x0149 becomes 0x01 in sA255 and 0x49 in sA254.
std::vector<RigVal> time_is(u16 time, std::vector<RigVal> more = {})
{
    std::vector<RigVal> v = {{sA255, (u16)(time >> 8)}, {sA254, (u16)(time & 0xFF)}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Turning the window on sets bit 5 of LCDC and keeps the other bits: 0x91 becomes 0xB1, while 0xE3
// already has it and stays.
TEST(LevelStatus, EveryFrameTheBytesAndTheWindow)
{
    const std::vector<RigCase> cases = {
        {"a quiet frame",
         kStatus,
         frame({}),
         {{sA238, 0},
          {sA237, 0},
          {sA28A, 0},
          {rLCDC, 0xB1},
          {rWY, 0x88},
          {sA24B, 0x1F},
          {sA254, 0x50},
          {sA255, 0x03},
          {sA468, 0},
          {sA27E, 0x11},
          {hFF80, 0x77},
          {hFF81, 0x77},
          {RIG_ROM_BANK, 1}}},
        {"the window already on", kStatus, frame({{rLCDC, 0xE3}}), {{rLCDC, 0xE3}, {rWY, 0x88}}},
    };
    rig_run_cases(status_cart(), cases);
}

// The table index is the high nibble of sA29B before it is decremented: 0x10 picks entry 1 and
// leaves 0x0F, the next frame picks entry 0. The flash ends at 0x0E, not at 0, where all three
// palettes are reloaded from the level header bytes. While it runs only sA27E and sA27F change, so
// sA280 keeps 0x33.
TEST(LevelStatus, PaletteFlash)
{
    const std::vector<RigCase> cases = {
        {"0x10: entry 1",
         kStatus,
         frame({{sA29B, 0x10}}),
         {{sA27E, 0xB1}, {sA27F, 0xC1}, {sA280, 0x33}, {sA29B, 0x0F}}},
        {"0x0F: entry 0", kStatus, frame({{sA29B, 0x0F}}), {{sA27E, 0xB0}, {sA27F, 0xC0}, {sA29B, 0x0E}}},
        {"0x0E: the level's palettes back",
         kStatus,
         frame({{sA29B, 0x0E}}),
         {{sA27E, 0xE4}, {sA27F, 0xD0}, {sA280, 0x38}, {sA29B, 0}}},
        {"0x3F: entry 3", kStatus, frame({{sA29B, 0x3F}}), {{sA27E, 0xB3}, {sA27F, 0xC3}, {sA29B, 0x3E}}},
        {"no flash", kStatus, frame({}), {{sA27E, 0x11}, {sA27F, 0x22}, {sA29B, 0}}},
        {"the step alone", kFlash, frame({{sA29B, 0x21}}), {{sA27E, 0xB2}, {sA27F, 0xC2}, {sA29B, 0x20}}},
    };
    rig_run_cases(status_cart(), cases);
}

// sA271 and sA272 form one 16-bit count, high byte first, but only the high byte says whether it
// runs. From 0x0100 one step gives 0x00FF, which is already the end: the music in sA292 is
// requested through sA468 unless sA469 is 9, and the low byte stays at 0xFF.
TEST(LevelStatus, PaletteCycleCountdown)
{
    const std::vector<RigCase> cases = {
        {"0x0100 runs out: the level music again",
         kStatus,
         frame({{sA271, 1}, {sA272, 0}}),
         {{sA271, 0}, {sA272, 0xFF}, {sA468, 0x05}}},
        {"runs out while song 9 plays: no request",
         kStatus,
         frame({{sA271, 1}, {sA272, 0}, {sA469, 9}}),
         {{sA271, 0}, {sA272, 0xFF}, {sA468, 0}}},
        {"0x0200: goes on", kStatus, frame({{sA271, 2}, {sA272, 0}}), {{sA271, 1}, {sA272, 0xFF}, {sA468, 0}}},
        {"0x0105", kStatus, frame({{sA271, 1}, {sA272, 5}}), {{sA271, 1}, {sA272, 4}, {sA468, 0}}},
        {"the high byte 0 stops it", kStatus, frame({{sA271, 0}, {sA272, 0x40}}), {{sA272, 0x40}, {sA468, 0}}},
    };
    rig_run_cases(status_cart(), cases);
}

// The time is BCD, so 0x1000 steps to 0x0999 and not 0x0FFF. A step falls due when sA24B counts
// down from 1, which reloads it with 0x30; each of the three stop flags holds sA24B itself at 1.
// At 0099 music is requested only if sA469 is 0, and a running countdown replaces song 5 with 4.
// Time-out comes one step after 0000 is reached: the borrow leaves the time at 0000 and sets sA224
// to 0x80.
TEST(LevelStatus, LevelTime)
{
    const std::vector<RigCase> cases = {
        {"between steps", kStatus, frame({{sA24B, 2}}), {{sA24B, 1}, {sA254, 0x50}, {sA255, 0x03}}},
        {"a step", kStatus, step(0x0150), time_is(0x0149, {{sA24B, 0x30}, {sA468, 0}, {sA470, 0}})},
        {"BCD across the hundreds", kStatus, step(0x1000), time_is(0x0999)},
        {"stopped by sA224", kStatus, step(0x0150, {{sA224, 1}}), time_is(0x0150, {{sA24B, 1}})},
        {"stopped by sA2E3", kStatus, step(0x0150, {{sA2E3, 1}}), time_is(0x0150, {{sA24B, 1}})},
        {"stopped by sA24F", kStatus, step(0x0150, {{sA24F, 1}}), time_is(0x0150, {{sA24B, 1}})},
        {"reaching 0100: the hurry-up tune", kStatus, step(0x0101), time_is(0x0100, {{sA468, 0x09}})},
        {"0099, no song: the level music", kStatus, step(0x0100, {{sA469, 0}}), time_is(0x0099, {{sA468, 0x05}})},
        {"0099, no song, countdown running: song 4", kStatus, step(0x0100, {{sA469, 0}, {sA271, 2}}),
         time_is(0x0099, {{sA468, 0x04}})},
        {"0099, no song, the countdown's low byte alone: the level music", kStatus,
         step(0x0100, {{sA469, 0}, {sA271, 0}, {sA272, 0x40}}), time_is(0x0099, {{sA468, 0x05}})},
        {"0099, no song, music 0x21: 0x25", kStatus, step(0x0100, {{sA469, 0}, {sA292, 0x21}}),
         time_is(0x0099, {{sA468, 0x25}})},
        {"0099, music 0x24 is not of the four", kStatus, step(0x0100, {{sA469, 0}, {sA292, 0x24}}),
         time_is(0x0099, {{sA468, 0x24}})},
        {"0099, a song playing: nothing", kStatus, step(0x0100), time_is(0x0099, {{sA468, 0}})},
        {"0011: no warning yet", kStatus, step(0x0012, {{sA469, 1}}), time_is(0x0011, {{sA470, 0}, {sA53F, 0x33}})},
        {"0010: the warning", kStatus, step(0x0011, {{sA469, 1}}), time_is(0x0010, {{sA470, 0x0E}, {sA53F, 1}})},
        {"0000: the warning", kStatus, step(0x0001, {{sA469, 1}}),
         time_is(0x0000, {{sA470, 0x0E}, {sA53F, 1}, {sA224, 0}})},
        {"past 0000: time out", kStatus, step(0x0000, {{sA469, 0}}),
         time_is(0x0000, {{sA224, 0x80}, {sA460, 0x0F}, {sA53F, 0}, {sA470, 0}, {sA468, 0}, {sA24B, 0x30}})},
    };
    rig_run_cases(status_cart(), cases);
}

// The script runs at sA2DC = 3 but not at 2. hFF80 gets the held buttons and hFF81 the newly
// pressed ones, so A appears in hFF81 only at position 0xA0. Bit 0 of hFFC2 is ignored there,
// which makes 0xA1 match too, and 0xA2 is already past it. The run ends by writing 0x23 to hFF9B
// once hFFC0 reaches 0xE0; 0xDF still leaves state 4. The last case guards against a stopped time
// cutting the routine short before the script.
TEST(LevelStatus, ScriptedRunJoypad)
{
    const std::vector<RigCase> cases = {
        {"not scripted: the joypad bytes stay",
         kStatus,
         frame({{sA2DC, 2}, {hFFC2, 0xA0}}),
         {{hFF80, 0x77}, {hFF81, 0x77}}},
        {"B and Right held", kStatus, frame({{sA2DC, 3}, {hFFC2, 0x9F}}), {{hFF80, 0x12}, {hFF81, 0}}},
        {"at 0xA0: A pressed", kStatus, frame({{sA2DC, 3}, {hFFC2, 0xA0}}), {{hFF80, 0x11}, {hFF81, 0x01}}},
        {"0xA1 counts as 0xA0", kStatus, frame({{sA2DC, 3}, {hFFC2, 0xA1}}), {{hFF80, 0x11}, {hFF81, 0x01}}},
        {"past it: A held",
         kStatus,
         frame({{sA2DC, 3}, {hFFC2, 0xA2}, {hFFC0, 0xDF}}),
         {{hFF80, 0x11}, {hFF81, 0}, {hFF9B, 4}}},
        {"fallen out at the bottom: the run ends",
         kStatus,
         frame({{sA2DC, 3}, {hFFC2, 0xF0}, {hFFC0, 0xE0}}),
         {{hFF80, 0x11}, {hFF81, 0}, {hFF9B, 0x23}}},
        {"the time stands, the script still runs",
         kStatus,
         frame({{sA2DC, 3}, {sA224, 1}, {hFFC2, 0x10}}),
         {{hFF80, 0x12}, {hFF81, 0}}},
    };
    rig_run_cases(status_cart(), cases);
}

} // namespace
