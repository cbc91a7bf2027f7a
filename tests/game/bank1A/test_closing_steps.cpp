// The closing sequence (bank 0x1A): game states 0x12 and 0x13, the step routines with their
// waits and completions, the sprite groups, the flash, the palette sets, and the text and
// scroll steps.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "runtime/devices/ppu.h"
#include "closing_fixture.h"

namespace {

using namespace closing;
using V = std::vector<RigVal>;

// A case of one step: the sub-state starts at 5, the step runs once.
RigCase step(const char* name, u16 entry, std::vector<RigVal> set, std::vector<RigVal> expect,
             std::vector<u16> calls, std::function<void(GBContext*)> more_checks = nullptr)
{
    // These entries are defaults, not fixed values. The cases rely on a later entry for the same
    // address winning: "43BD: at 0x8B" appends sA2DD = 3 after this 5 and expects 4. Starting at
    // 5, an expected sA2DD of 5 means that the step held and 6 means that it advanced.
    std::vector<RigVal> s = {{RIG_ROM_BANK, 0x1A}, {sA2DD, 5}, {hFF8D, 0}, {sA248, 0}, {sA460, 0}, {sA470, 0}};
    // The case's own values have to follow the defaults. Put in front, a pending mark such as
    // sA248 = 0xFF would be overwritten by the default 0, and the wait cases would run as
    // completions.
    s.insert(s.end(), set.begin(), set.end());
    RigCase c{name, entry, s, expect};
    c.setup = closing_machine_setup;
    // Both captures are copies because the check runs from rig_run_cases, after step() has
    // returned and its parameters are gone.
    c.check = [calls, more_checks](GBContext* ctx) {
        // The vectors are compared element by element, so order and repeats count: {kSoundTick,
        // kDraw} and {kDraw, kSoundTick} are different results, and a step that draws two groups
        // must list kDraw twice.
        EXPECT_EQ(closing_calls(ctx), calls);
        // An empty std::function throws when called, and most cases leave this argument at its
        // null default.
        if (more_checks)
            more_checks(ctx);
    };
    return c;
}

// The countdown is a 16-bit value held low byte first: 0x1234 becomes sA266 = 0x34 and sA267 =
// 0x12. The same helper serves as a starting value and as an expected result.
std::vector<RigVal> countdown(u16 value) { return {{sA266, (u16)(value & 0xFF)}, {sA267, (u16)(value >> 8)}}; }
// Joins two lists in order, so where both name an address the right-hand entry comes later. A
// braced list cannot be an operand of +, which is why the cases write V{...} around theirs.
std::vector<RigVal> operator+(std::vector<RigVal> a, const std::vector<RigVal>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Builds the state of a copy request, both to seed one and to expect one. Source, destination and
// count are split low byte first: source 0x4656 gives hFFB1 = 0x56 and hFFB2 = 0x46. The closing
// sA248 = 0xFF is the mark that the waiting steps test, so a list built here also means "a copy is
// pending".
std::vector<RigVal> queue(u8 bank, u16 source, u16 dest, u16 count)
{
    return {{sA265, bank},         {hFFB1, (u16)(source & 0xFF)}, {hFFB2, (u16)(source >> 8)},
            {hFFB3, (u16)(dest & 0xFF)}, {hFFB4, (u16)(dest >> 8)}, {hFFB5, (u16)(count & 0xFF)},
            {hFFB6, (u16)(count >> 8)},  {sA248, 0xFF}};
}

const std::vector<u16> kTickOnly = {kSoundTick};

TEST(ClosingDriver, States12And13)
{
    RigCart cart = closing_cartridge();
    // The seeds 9 and 3 are non-zero so that the reset to 0 shows. This case is built without
    // step(), so it has neither the sequence's machine setup nor a check of the calls.
    RigCase start{"state 0x12 resets the sequence", 0x4000,
                  {{RIG_ROM_BANK, 0x1A}, {sA2DD, 9}, {sA2DC, 3}, {hFF9B, 0x12}},
                  {{sA2DD, 0}, {sA2DC, 0}, {hFF9B, 0x13}}};
    // State 0x13 with sub-state 19 runs the step that is over at once, then clears the sprites
    // that it did not draw.
    RigCase run = step("state 0x13 runs the sub-state's step", 0x400F, {{sA2DD, 19}, {sA2DC, 7}, {sA2DE, 7}, {hFF8D, 0x0C}},
                       {{sA2DD, 20}, {sA26E, 0x0C}}, {kClearStale});
    // The last case enters 0x4520 directly and expects no watched call at all. That places the
    // kClearStale call of the case before it in the code at 0x400F, not in the step. Sub-state 19
    // is the last index of the 20-entry step table, and its entry is 0x4520.
    rig_run_cases(cart, {start, run, step("the step that is over at once", 0x4520, {}, {{sA2DD, 6}}, {})});
}

TEST(ClosingSteps, WaitsAndCompletions)
{
    RigCart cart = closing_cartridge();
    // Draw first, then sound tick. Other steps below make the same two calls the other way round,
    // so each case has to name the order of its own step.
    const std::vector<u16> object = {kDraw, kSoundTick};
    // Several of these cases fix the order of moving and testing. In 4398 the band's end goes from
    // 0x0E to 0x0D and the step is done in the same run, so the test sees the moved value; from
    // 0x0C it goes to 0x0B and the step holds, so the test is for equality, not for "at or below".
    // A countdown is out only when both bytes are 0, which the 0x0100 cases prove, and 42EE leaves
    // it as it found it: the step reads the count but does not lower it.
    rig_run_cases(cart, {
        step("4042: a copy pending", 0x4042, {{sA248, 0xFF}}, {{sA2DD, 5}, {sA460, 0}}, object),
        step("4042: jingle and a countdown of 0x40", 0x4042, countdown(0x1234),
             V{{sA2DD, 6}, {sA460, 6}} + countdown(0x0040), object),
        step("4063: a copy pending", 0x4063, {{sA248, 0xFF}, {sA265, 0}}, {{sA2DD, 5}, {sA265, 0}}, object),
        step("4063: the font queued", 0x4063, {}, V{{sA2DD, 6}} + queue(0x1A, 0x4656, 0x8000, 0x0800), object),
        // the band's end stays where it is (the band that opens moves it)
        step("4125: the countdown runs", 0x4125, countdown(0x0100) + V{{sA2DF, 0x40}, {hFF97, 1}},
             {{sA2DD, 5}, {sA2DF, 0x40}}, kTickOnly),
        step("4125: the countdown is out", 0x4125, countdown(0), {{sA2DD, 6}}, kTickOnly),
        step("4139: a copy pending", 0x4139, {{sA248, 0xFF}}, {{sA2DD, 5}}, kTickOnly),
        step("4149: a copy pending", 0x4149, {{sA248, 0xFF}, {sA265, 0}}, {{sA2DD, 5}, {sA265, 0}}, kTickOnly),
        step("4149: the tiles queued, 0x200 frames", 0x4149, countdown(0),
             V{{sA2DD, 6}} + queue(0x10, 0x6000, 0x8800, 0x1000) + countdown(0x0200), kTickOnly),
        step("41D2: the countdown runs", 0x41D2, countdown(1) + V{{sA2E1, 0x40}},
             {{sA2DD, 5}, {sA460, 0}, {sA2E1, 0x40}}, {kSoundTick, kDraw}),
        step("41D2: done", 0x41D2, countdown(0), V{{sA2DD, 6}, {sA460, 7}, {sA2E1, 0x2C}} + countdown(0x0040),
             {kSoundTick, kDraw}),
        step("41FD: the countdown runs", 0x41FD, countdown(0x0100), {{sA2DD, 5}}, {kSoundTick, kDraw}),
        step("41FD: done", 0x41FD, countdown(0), V{{sA2DD, 6}} + countdown(0x0200), {kSoundTick, kDraw}),
        step("421E: the countdown runs", 0x421E, countdown(0x0001) + V{{sA2E2, 0}},
             {{sA2DD, 5}, {sA2E2, 0}}, kTickOnly),
        step("421E: done, the patch asked for", 0x421E, countdown(0), V{{sA2DD, 6}, {sA2E2, 0xFF}} + countdown(0x0180),
             kTickOnly),
        step("4241: the figure at its start place", 0x4241, countdown(0x0020) + V{{sA2E1, 0x10}},
             {{sA2DD, 5}, {sA2E1, 0x2C}}, {kDraw, kDraw, kSoundTick}),
        step("4241: done", 0x4241, countdown(0), V{{sA2DD, 6}} + countdown(0x0180), {kDraw, kDraw, kSoundTick}),
        step("428E: rises to 0x2C on a fourth frame", 0x428E, V{{hFF97, 4}, {sA2E1, 0x2D}} + countdown(0x0155),
             V{{sA2DD, 6}, {sA2E1, 0x2C}} + countdown(0x0020), {kDraw, kDraw, kSoundTick}),
        step("428E: at 0x2C on another frame: done at once", 0x428E, {{hFF97, 5}, {sA2E1, 0x2C}},
             {{sA2DD, 6}, {sA2E1, 0x2C}}, {kDraw, kDraw, kSoundTick}),
        step("428E: at 0x2C on a fourth frame: a full turn ahead", 0x428E, {{hFF97, 8}, {sA2E1, 0x2C}},
             {{sA2DD, 5}, {sA2E1, 0x2B}}, {kDraw, kDraw, kSoundTick}),
        step("428E: not on a frame with bit 1 alone", 0x428E, {{hFF97, 6}, {sA2E1, 0x2D}},
             {{sA2DD, 5}, {sA2E1, 0x2D}}, {kDraw, kDraw, kSoundTick}),
        step("42BA: not on a count with bit 1 alone", 0x42BA, countdown(0x0106) + V{{sA2E1, 0x20}},
             {{sA2DD, 5}, {sA2E1, 0x20}}, {kDraw, kSoundTick}),
        step("42BA: sinks on a fourth count", 0x42BA, countdown(0x0104) + V{{sA2E1, 0x20}},
             {{sA2DD, 5}, {sA2E1, 0x21}}, {kDraw, kSoundTick}),
        step("42BA: not on other counts", 0x42BA, countdown(0x0105) + V{{sA2E1, 0x20}},
             {{sA2DD, 5}, {sA2E1, 0x20}}, {kDraw, kSoundTick}),
        step("42BA: done, the band closed", 0x42BA,
             countdown(0) + V{{sA2E1, 0x20}, {sA2DF, 0x50}},
             V{{sA2DD, 6}, {sA2E1, 0x21}, {sA2DF, 0x0D}} + countdown(0x0020), {kDraw, kSoundTick}),
        step("42EE: the countdown runs", 0x42EE, countdown(0x0001), V{{sA2DD, 5}} + countdown(0x0001),
             {kDraw, kSoundTick}),
        step("42EE: the high byte alone runs it", 0x42EE, countdown(0x0100), V{{sA2DD, 5}} + countdown(0x0100),
             {kDraw, kSoundTick}),
        step("42EE: done", 0x42EE, countdown(0), V{{sA2DD, 6}} + countdown(0x0080), {kDraw, kSoundTick}),
        step("4398: closes on an odd frame and is done at 0x0D", 0x4398, {{sA2DF, 0x0E}, {hFF97, 1}},
             V{{sA2DD, 6}, {sA2DF, 0x0D}} + countdown(0x00C0), kTickOnly),
        step("4398: not on an even frame", 0x4398, {{sA2DF, 0x0E}, {hFF97, 2}}, {{sA2DD, 5}, {sA2DF, 0x0E}},
             kTickOnly),
        step("4398: below 0x0D it wraps round", 0x4398, {{sA2DF, 0x0C}, {hFF97, 3}}, {{sA2DD, 5}, {sA2DF, 0x0B}},
             kTickOnly),
        step("43BD: opens on an odd frame", 0x43BD, {{sA2DF, 0x20}, {hFF97, 1}}, {{sA2DD, 5}, {sA2DF, 0x21}},
             kTickOnly),
        // Above 0x8B the band ends on a line of the bottom lines or VBlank (0x99 at most, or the
        // band never ends) and the line moves away from 0x8B: a full turn ahead.
        step("43BD: above 0x8B it moves on past it", 0x43BD, {{sA2DF, 0x8C}, {hFF97, 3}},
             {{sA2DD, 5}, {sA2DF, 0x8D}, {sA248, 0}}, kTickOnly),
        step("43BD: at 0x8B the map is queued over a pending copy", 0x43BD,
             V{{sA2DF, 0x8A}, {hFF97, 1}, {sA2DD, 3}} + queue(0x10, 0x6000, 0x8800, 0x1000) + V{{hFFB3, 0x55}},
             V{{sA2DD, 4}, {sA2DF, 0x8B}} + queue(0x1A, 0x5096, 0x9800, 0x0400), kTickOnly),
    });
}

TEST(ClosingSteps, FigureAndObjectGroups)
{
    RigCart cart = closing_cartridge();
    // Each group drawn as one sprite (rig_plain_metasprites): Y, X, group, and here the
    // palette-offset flag with the priority flag (hFFBB) in bit 7. Bank 01's drawer writes the
    // attribute 0x80 while hFFBB is 0 and 0x00 while it is 1; the palette offset it adds is 0
    // here, so only the priority bit shows.
    auto sprites = [](std::vector<std::array<u8, 4>> want) {
        // The list is captured by value because the returned check outlives the call that built
        // it.
        return [want](GBContext* ctx) {
            for (size_t i = 0; i < want.size(); i++)
                for (int k = 0; k < 4; k++) {
                    // The fourth element is a set of flags, not the byte expected in memory. Bit 7
                    // set expects the attribute 0x00 and bit 7 clear expects 0x80, so 0x80 gives
                    // 0x00 while 0x01 and 0x00 both give 0x80. Bit 0 does not alter the expected
                    // byte.
                    const u8 drawn = k < 3 ? want[i][k] : (u8)(want[i][3] & 0x80 ? 0x00 : 0x80);
                    // Sprites lie four bytes apart from sA100, in drawing order: byte 2 of sprite
                    // 1, its group, is at sA100 + 6.
                    EXPECT_EQ(rig_peek(ctx, (u16)(sA100 + 4 * i + k)), drawn) << "sprite " << i << " byte " << k;
                }
            // hFF8D starts at 0 and moves on four bytes for each sprite, so two sprites leave 8.
            // This also catches a sprite drawn beyond the wanted list, which the loop above would
            // not see.
            EXPECT_EQ(rig_peek(ctx, hFF8D), 4 * want.size());
        };
    };
    // The expected numbers follow from the seeds. The object's Y is sA2E1 + 0x34 in 8 bits: 0x2C
    // gives 0x60, and 0xD0 gives 0x104, kept as 0x04. Its animated group comes from bits 2-4 of
    // hFF97: 0x1D gives index 7, group 0xF7, and 0x04 gives index 1, group 0xF1. The figure's
    // image follows the counter after its increment: 0x0F becomes 0x10 and shows 0xE6, while 0x2F
    // wraps to 0 and shows 0xE5.
    rig_run_cases(cart, {
        step("4042: the object below the figure, 0x34 lower; the priority flag kept", 0x4042,
             {{sA248, 1}, {sA2E1, 0x2C}, {hFFBB, 1}, {hFFC7, 1}}, {{hFFC7, 0}}, {kDraw, kSoundTick},
             sprites({{0x60, 0x4F, 0xEB, 0x80}})),
        step("4042: its Y wraps", 0x4042, {{sA248, 1}, {sA2E1, 0xD0}, {hFFBB, 0}}, {}, {kDraw, kSoundTick},
             sprites({{0x04, 0x4F, 0xEB, 0x00}})),
        step("42EE: the figure in front, with the palette offset", 0x42EE,
             countdown(1) + V{{sA2E1, 0x30}, {sA222, 0x0F}}, {{sA222, 0x10}}, {kDraw, kSoundTick},
             sprites({{0x30, 0x54, 0xE6, 0x01}})),
        step("42EE: an odd count, the same image", 0x42EE, countdown(1) + V{{sA2E1, 0x30}, {sA222, 0x10}},
             {{sA222, 0x11}}, {kDraw, kSoundTick}, sprites({{0x30, 0x54, 0xE6, 0x01}})),
        step("42EE: the counter wraps at 0x30", 0x42EE,
             countdown(1) + V{{sA222, 0x2F}, {sA2E1, 0x2C}},
             {{sA222, 0x00}}, {kDraw, kSoundTick}, sprites({{0x2C, 0x54, 0xE5, 0x01}})),
        step("42EE: and from 0xFF", 0x42EE, countdown(1) + V{{sA222, 0xFF}, {sA2E1, 0x2C}},
             {{sA222, 0x00}},
             {kDraw, kSoundTick}, sprites({{0x2C, 0x54, 0xE5, 0x01}})),
        step("41FD: the object below the figure", 0x41FD, countdown(1) + V{{sA2E1, 0x2C}, {hFFBB, 1}, {hFF97, 0x1D}},
             {{sA470, 0}}, {kSoundTick, kDraw}, sprites({{0x60, 0x4F, 0xEB, 0x80}})),
        step("4241: the figure behind, then the object", 0x4241, countdown(1) + V{{sA222, 0x1F}},
             {{sA222, 0x20}, {hFFBB, 1}, {hFFC7, 0}}, {kDraw, kDraw, kSoundTick},
             sprites({{0x2C, 0x54, 0xEA, 0x80}, {0x60, 0x4F, 0xEB, 0x80}})),
        step("4241: an odd count, the same image", 0x4241, countdown(1) + V{{sA222, 0x20}},
             {{sA222, 0x21}}, {kDraw, kDraw, kSoundTick}, sprites({{0x2C, 0x54, 0xEA, 0x80}, {0x60, 0x4F, 0xEB, 0x80}})),
        step("4241: the figure behind wraps its counter too", 0x4241,
             countdown(1) + V{{sA222, 0x2F}}, {{sA222, 0x00}}, {kDraw, kDraw, kSoundTick},
             sprites({{0x2C, 0x54, 0xE8, 0x80}, {0x60, 0x4F, 0xEB, 0x80}})),
        step("41D2: the animated object on an odd frame, with its sound", 0x41D2,
             countdown(1) + V{{hFF97, 0x1D}, {hFFC7, 1}}, {{sA470, 0x18}, {hFFC7, 0}}, {kSoundTick, kDraw},
             sprites({{0x60, 0x4F, 0xF7, 0x80}})),
        step("41D2: an even frame, no sound", 0x41D2, countdown(1) + V{{hFF97, 0x04}},
             {{sA470, 0}}, {kSoundTick, kDraw}, sprites({{0x60, 0x4F, 0xF1, 0x80}})),
    });
}

TEST(ClosingSteps, Flash)
{
    RigCart cart = closing_cartridge();
    std::vector<RigVal> normal = {{sA27E, 0xE1}, {sA27F, 0xD2}, {sA280, 0x39}};
    std::vector<RigVal> blank = {{sA27E, 0}, {sA27F, 0}, {sA280, 0}};
    // 0x55 occurs in neither the normal nor the blank set, so a run that finishes without writing
    // the three bytes can be told from one that wrote either set.
    std::vector<RigVal> unset = {{sA27E, 0x55}, {sA27F, 0x55}, {sA280, 0x55}};
    const std::vector<u16> figure = {kDraw}; // no sound tick in this step
    // The table index is the countdown shifted right by four: 0x0048 reads entry 4 (0, normal),
    // 0x0058 entry 5 (0x33, blank), 0x0068 entry 6 (0xFF, done) and 0x0128 entry 0x12 (0x44,
    // blank). All four have bit 3 set in the low byte; with it clear in both bytes, as in 0x0080
    // and 0x0200, the result is normal.
    rig_run_cases(cart, {
        step("out: done", 0x430F, countdown(0) + unset, V{{sA2DD, 6}} + unset, figure),
        step("bit 3 clear: normal", 0x430F, countdown(0x0080) + unset, V{{sA2DD, 5}} + normal, figure),
        step("table 0: normal", 0x430F, countdown(0x0048) + unset, V{{sA2DD, 5}} + normal, figure),
        step("table non-zero: blank", 0x430F, countdown(0x0058) + unset, V{{sA2DD, 5}} + blank, figure),
        step("table 0xFF: done", 0x430F, countdown(0x0068) + unset, V{{sA2DD, 6}} + unset, figure),
        step("bits 4-11 index the table; bit 3 of both bytes ORed", 0x430F, countdown(0x0128) + unset,
             V{{sA2DD, 5}} + blank, figure),
        step("the high byte alone: still running", 0x430F, countdown(0x0200) + unset + V{{sA268, 0}},
             V{{sA2DD, 5}} + normal, figure),
    });
}

TEST(ClosingSteps, PaletteSetsAndTheAttributeMap)
{
    RigCart cart = closing_cartridge();
    struct Case {
        const char* name;
        u16 entry;
        // The sub-state before the step runs. 43BD picks its set by the value after the increment,
        // so 7 here selects the load for sub-state 8.
        u8 substate;
        u16 bg; // 0: not loaded
        bool attributes;
        u8 band_end; // sA2DF: the colours load from the line after it (0x8A: into VBlank)
    };
    const Case cases[] = {
        {"4139: BG 0x5F41", 0x4139, 2, 0x5F41, false, 0x8A},
        {"4139: BG 0x5F41, loaded while the LCD draws", 0x4139, 2, 0x5F41, false, 0x20},
        {"4149: BG 0x5F01 whatever the sub-state", 0x4149, 0x0C, 0x5F01, false, 0x8A},
        {"4149: loaded while the LCD draws", 0x4149, 0x0C, 0x5F01, false, 0x20},
        {"43BD into sub-state 8: BG 0x5EC1 and the attribute map", 0x43BD, 7, 0x5EC1, true, 0x8A},
        {"43BD into sub-state 9: BG 0x5F01", 0x43BD, 8, 0x5F01, false, 0x8A},
        {"43BD into any other sub-state: nothing", 0x43BD, 0x10, 0, false, 0x8A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            closing_machine_setup(m);
            rig_select_bank(m, 0x1A);
            rig_poke(m, sA2DD, c.substate);
            rig_poke(m, sA248, 0);
            rig_poke(m, sA2DF, c.band_end);
            // 43BD moves the band only on an odd frame. With 1 here, a band end of 0x8A becomes
            // 0x8B in this run and the step completes and loads.
            rig_poke(m, hFF97, 1);
            // The starting index is 5 rather than 0, so a load that relied on the index it found
            // would put its first byte in the wrong place.
            rig_set(m, {rBCPS, 0x85}); // each load sets the index itself
            // Fills the tile map's place in VRAM bank 1, where the attributes live: the second
            // bank starts at 0x2000 in the array, so address 0x9800 lands at 0x3800. The filler
            // shows which bytes the step left alone.
            for (u16 a = 0x9800; a < 0x9C00; a++)
                m->vram[0x2000 + a - 0x8000] = 0x3E;
            memset(m->ppu->bg_palette_ram, 0, 64);
            memset(m->ppu->obj_palette_ram, 0, 64);
        }, c.entry);
        EXPECT_EQ(rig_peek(ctx, sA2DD), c.substate + 1);
        const u8* bg = ctx->ppu->bg_palette_ram;
        const u8* obj = ctx->ppu->obj_palette_ram;
        // 64 bytes are eight palettes of four two-byte colours. The OBJ set comes from 0x5F81
        // whichever BG set is chosen, and with no BG set both memories must keep their zeros.
        for (u16 i = 0; i < 64; i++) {
            ASSERT_EQ(bg[i], c.bg ? palette_byte((u16)(c.bg + i)) : 0) << i;
            ASSERT_EQ(obj[i], c.bg ? palette_byte((u16)(0x5F81 + i)) : 0) << i;
        }
        // 0x2A0 bytes are 21 rows of 32 tiles. The source runs from 0x5FC1 to 0x6260, the last
        // byte of the fixture's table.
        for (u16 i = 0; i < 0x2A0; i++)
            ASSERT_EQ(ctx->vram[0x3800 + i], c.attributes ? palette_byte((u16)(0x5FC1 + i)) : 0x3E) << i;
        EXPECT_EQ(ctx->vram[0x3800 + 0x2A0], 0x3E); // rows 0-20 only
        // The attribute map is written through VRAM bank 1, so the step has to select bank 0 again
        // before it returns.
        EXPECT_EQ(ctx->vram_bank, 0);
        gb_context_destroy(ctx);
    }
}

TEST(ClosingText, ScrollStep)
{
    RigCart cart = closing_cartridge();
    const std::vector<u16> groups = {kDraw, kDraw, kSoundTick};
    // The 9s make the text start visible: the case that starts it expects sA2D7 and sA2D8 at 0,
    // and the case at 0x0180 expects sA2D7 still at 9.
    std::vector<RigVal> fresh = {{sA273, 0}, {sA274, 0}, {sA2D6, 0}, {sA2D7, 9}, {sA2D8, 9}};
    // SCY is 0x18 less the countdown divided by 16, in 8 bits: 0x000F gives 0x18, 0x0180 gives 0,
    // and 0x0200 gives 0x18 - 0x20 = 0xF8. sA2E1 moves against it, so that the two add up to 0x2C:
    // 0x14 + 0x18, 0x2C + 0, and 0x34 + 0xF8 with the carry dropped.
    rig_run_cases(cart, {
        step("below 0x10: SCY 0x18 and the text starts", 0x418B, countdown(0x000F) + fresh,
             {{sA2DD, 6}, {sA2B0, 0x18}, {sA2E1, 0x14}, {sA273, 0xCE}, {sA274, 0x56}, {sA2D6, 4}, {sA2D7, 0},
              {sA2D8, 0}},
             groups),
        step("0x0180: SCY 0", 0x418B, countdown(0x0180) + fresh,
             {{sA2DD, 5}, {sA2B0, 0x00}, {sA2E1, 0x2C}, {sA2D6, 0}, {sA2D7, 9}}, groups),
        step("0x0200: SCY wraps to 0xF8", 0x418B, countdown(0x0200) + fresh,
             {{sA2DD, 5}, {sA2B0, 0xF8}, {sA2E1, 0x34}}, groups),
    });
}

TEST(ClosingText, PageStepAndFinalStep)
{
    RigCart cart = closing_cartridge();
    const std::vector<u16> groups = {kDraw, kDraw, kSoundTick};
    // Run after each case below, including those that change nothing else, since the LCDC split
    // belongs to the display of every frame and not to the step's progress.
    auto split = [](GBContext* ctx) { EXPECT_EQ(rig_peek(ctx, rLCDC), 0xD3); };
    // The wave window is the low byte plus 0x20, in 8 bits, being below 0x40: 0x1F gives 0x3F and
    // 0xE0 gives 0, both inside, while 0x20 gives 0x40 and 0xDF gives 0xFF, both outside. The high
    // byte plays no part, as 0x01DF shows. A countdown of 0 is inside the window, so the cases
    // with the count out also have the band waving.
    rig_run_cases(cart, {
        step("no wave, the countdown runs: nothing", 0x409E,
             countdown(0x0040) + V{{sA2D6, 2}, {sA2D8, 0}}, {{sA2DD, 5}, {sA2D6, 2}}, groups, split),
        step("the countdown out: the next page", 0x409E,
             countdown(0) + V{{sA2D6, 0}, {sA2D8, 0}}, V{{sA2DD, 5}, {sA2D6, 4}} + countdown(0x00FF),
             groups, split),
        step("a page printing while the band waves: nothing more", 0x409E,
             countdown(0x00FE) + V{{sA2D6, 3}, {sA2D8, 0}}, {{sA2DD, 5}, {sA2D6, 3}}, groups, split),
        step("the end of the text seen, no wave: on to the last step", 0x409E,
             countdown(0x0040) + V{{sA2D6, 0}, {sA2D8, 0xFF}}, {{sA2DD, 6}}, groups, split),
        step("the end of the text seen as the countdown runs out: no page after it", 0x409E,
             countdown(0) + V{{sA2D6, 0}, {sA2D8, 0xFF}}, V{{sA2DD, 6}, {sA2D6, 0}} + countdown(0), groups, split),
        step("the end seen while the last page prints: not yet", 0x409E,
             countdown(0x0010) + V{{sA2D6, 1}, {sA2D8, 0xFF}}, {{sA2DD, 5}}, groups, split),
        step("no wave: the rows left are not looked at", 0x409E,
             countdown(0x0080) + V{{sA2D6, 2}, {sA2D8, 0xFF}}, {{sA2DD, 6}, {sA2D6, 2}}, groups,
             split),
        // The band waves exactly while the countdown's low byte is 0xE0-0xFF or 0x00-0x1F: then the
        // page still printing holds the step; otherwise the end of the text moves it on.
        step("0x1F: the band waves", 0x409E, countdown(0x001F) + V{{sA2D6, 1}, {sA2D8, 0xFF}}, {{sA2DD, 5}},
             groups, split),
        step("0x20: no wave", 0x409E, countdown(0x0020) + V{{sA2D6, 1}, {sA2D8, 0xFF}}, {{sA2DD, 6}}, groups,
             split),
        step("0xDF: no wave", 0x409E, countdown(0x01DF) + V{{sA2D6, 1}, {sA2D8, 0xFF}}, {{sA2DD, 6}}, groups,
             split),
        step("0xE0: the band waves", 0x409E, countdown(0x00E0) + V{{sA2D6, 1}, {sA2D8, 0xFF}}, {{sA2DD, 5}},
             groups, split),
        step("the final step keeps the split and never advances", 0x4267,
             countdown(0) + V{{sA2D6, 0}, {sA2D8, 0xFF}}, {{sA2DD, 5}, {sA2D6, 0}}, groups, split),
    });
}

} // namespace
