// The start screen: game state 0 builds the picture and starts the countdown; game state 1 reads
// Start, the hidden Select-with-Up combination and the countdown, and prepares the demo or the
// recording for the home bank's input playback. Also the bank's layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kSetUp = 0x4043, kFrame = 0x407C, kClear = 0x4113;
const std::vector<u8> kDemoLevels = {0x03, 0x0A, 0x11, 0x16};

// A byte of the ROM that tells its place: demos differ in every byte.
u8 rom_byte(u16 addr) { return (u8)((addr >> 8) * 5 + addr * 3 + 1); }

RigCart start_cartridge()
{
    RigCart cart = rig_game_cart();
    std::vector<u8> map(0x400), demos(0x400);
    for (u16 i = 0; i < 0x400; i++) {
        map[i] = rom_byte((u16)(0x59E5 + i));
        demos[i] = rom_byte((u16)(0x7C00 + i));
    }
    rig_table(&cart, 0x05, 0x59E5, map);
    rig_table(&cart, 0x05, 0x7C00, demos);
    rig_table(&cart, 0x05, 0x4121, kDemoLevels);
    return cart;
}

// As the state-0 entry leaves the machine: LCD off, bank 05 mapped (interrupts off here: the
// VBlank handler is not under test), the countdown and the screen registers holding something
// else.
TEST(StartScreen, SetUpBuildsThePictureAndStartsTheCountdown)
{
    RigCart cart = start_cartridge();
    GBContext* c = rig_call_modes(
        cart,
        [](GBContext* m) {
            rig_select_bank(m, 0x05);
            rig_set(m, {rLCDC, 0x00});
            rig_set(m, {rIE, 0x00});
            m->ime = 0;
            m->cgb_double_speed = 1;
            for (u16 a = 0x9C00; a < 0x9C20; a++)
                m->vram[a - 0x8000] = 0x77;
            rig_poke(m, sA2B0, 0x35);
            rig_poke16(m, sA266, 0x0123);
            rig_poke(m, sA468, 0x00);
            rig_poke(m, hFF9B, 0x00);
            rig_poke(m, sA27E, 0x1B); // the grey shadows are the next state's to set
            rig_poke(m, sA27F, 0x2C);
        },
        kSetUp);
    for (u16 i = 0; i < 0x400; i++)
        ASSERT_EQ(c->vram[0x1800 + i], rom_byte((u16)(0x59E5 + i))) << i;
    for (u16 a = 0x9C00; a < 0x9C20; a++)
        ASSERT_EQ(c->vram[a - 0x8000], 0x77) << "the copy stops at 0x9C00";
    EXPECT_EQ(c->vram_bank, 0);
    EXPECT_EQ(rig_peek(c, rWX), 0x07);
    EXPECT_EQ(rig_peek(c, rWY), 0x88);
    EXPECT_EQ(rig_peek(c, rLCDC), 0xC3);
    EXPECT_EQ(rig_peek(c, sA2B0), 0x00);
    EXPECT_EQ(rig_peek(c, sA267), 0x05);
    EXPECT_EQ(rig_peek(c, sA266), 0x40);
    EXPECT_EQ(rig_peek(c, sA468), 0xFF);
    EXPECT_EQ(rig_peek(c, hFF9B), 0x01);
    EXPECT_EQ(rig_peek(c, sA27E), 0x1B);
    EXPECT_EQ(rig_peek(c, sA27F), 0x2C);
    // the colour start-up ran (its request for the first VBlank) and bank 05 is back
    EXPECT_EQ(rig_peek(c, hFFF8), 3);
    EXPECT_EQ(c->rom_bank, 0x05u);
    EXPECT_EQ(rig_peek(c, sA24E), 0x05);
    gb_context_destroy(c);
}

// One pass of state 1 on the joypad and countdown of the case. Every pass sets the two grey
// shadows, clears the work area wC000-wC09F and the sprite buffer from hFF8D on.
std::vector<RigVal> pass(u8 high, u8 held, u8 pressed, u8 demo = 0)
{
    return {{sA267, high}, {sA266, 0x80},  {hFF80, held}, {hFF81, pressed}, {sA0F0, demo}, {hFF9B, 0x01},
            {sA2CE, 0x00}, {sA2CF, 0x33}, {hFF97, 0x44}, {sA269, 0x55},     {sA468, 0x00}, {sA27E, 0}, {sA27F, 0}};
}
std::vector<RigVal> stays() { return {{hFF9B, 0x01}, {sA2CE, 0x00}, {sA2CF, 0x33}, {sA269, 0x55}, {sA27E, 0xE4}, {sA27F, 0xD0}}; }
std::vector<RigVal> demo_started(u8 n)
{
    return {{hFF9B, 0x0B}, {sA2CE, 0x0F}, {sA2CF, 0x00}, {hFF97, 0x00}, {sA269, kDemoLevels[n]}, {sA468, 0xFF}};
}
std::vector<RigVal> recording(u8 buttons)
{
    return {{hFF9B, 0x0B}, {sA2CE, 0xF0}, {sA2CF, 0x00}, {hFF97, 0x00}, {sA0F0, buttons}, {sA269, kDemoLevels[buttons]},
            {sA468, 0x00}};
}

void dirty_buffers(GBContext* m)
{
    for (u16 a = wC000; a < wC0A0; a++)
        rig_poke(m, a, 0x5A);
    for (u16 a = sA100; a < sA1A0; a++)
        rig_poke(m, a, 0x66);
    for (u16 a = sA300; a < sA400; a++)
        rig_poke(m, a, 0x00);
    rig_poke(m, hFF8D, 0x00);
}

// The demo's table holds demo n of ROM (0x7F - n)00 after the pass; any other pass leaves it.
std::function<void(GBContext*)> table_holds(int demo)
{
    return [demo](GBContext* m) {
        for (u16 a = wC000; a < wC0A0; a++)
            ASSERT_EQ(rig_peek(m, a), 0) << std::hex << a;
        for (u16 a = sA100; a < sA1A0; a++)
            ASSERT_EQ(rig_peek(m, a), 0) << std::hex << a;
        for (u16 i = 0; i < 0x100; i++)
            ASSERT_EQ(rig_peek(m, (u16)(sA300 + i)), demo < 0 ? 0 : rom_byte((u16)(((0x7F - demo) << 8) + i))) << i;
    };
}

TEST(StartScreen, EachPassChoosesWhatFollows)
{
    // b's values in place of a's at the same places
    auto with = [](std::vector<RigVal> a, const std::vector<RigVal>& b) {
        for (const RigVal& v : b) {
            auto same = std::find_if(a.begin(), a.end(), [&](const RigVal& x) { return x.at == v.at; });
            if (same != a.end())
                *same = v;
            else
                a.push_back(v);
        }
        return a;
    };
    std::vector<RigCase> cases = {
        // the buttons are deaf while the countdown's high byte is 5 or more
        {"Start while the high byte is 5", kFrame, pass(0x05, 0x08, 0x08), stays()},
        {"Start while the high byte is 6", kFrame, pass(0x06, 0x08, 0x08), stays()},
        {"Start alone", kFrame, pass(0x04, 0x08, 0x08), with(stays(), {{hFF9B, 0x19}})},
        {"Start alone, countdown 0x01xx", kFrame, pass(0x01, 0x00, 0x08), with(stays(), {{hFF9B, 0x19}})},
        {"Start with A new in the same frame", kFrame, pass(0x04, 0x09, 0x09), stays()},
        {"A alone", kFrame, pass(0x04, 0x01, 0x01), stays()},
        {"nothing", kFrame, pass(0x02, 0x00, 0x00), stays()},
        // the hidden combination: Select the only new press, Up held; A and B held pick the level
        {"Select with Up held", kFrame, pass(0x03, 0x44, 0x04), recording(0)},
        {"Select with Up and A held", kFrame, pass(0x03, 0x45, 0x04), recording(1)},
        {"Select with Up, A and B held", kFrame, pass(0x01, 0xC7, 0x04, 2), recording(3)},
        {"Select without Up", kFrame, pass(0x03, 0x04, 0x04), stays()},
        {"Select and Up both new", kFrame, pass(0x03, 0x44, 0x44), stays()},
        {"Select with Up held, high byte 5", kFrame, pass(0x05, 0x44, 0x04), stays()},
        // the high byte at 0 starts the demo whatever the buttons; n = sA0F0 AND 3
        {"demo 0", kFrame, pass(0x00, 0x00, 0x00, 0), with(demo_started(0), {{sA0F0, 0}})},
        {"demo 3", kFrame, pass(0x00, 0x00, 0x00, 3), with(demo_started(3), {{sA0F0, 3}})},
        {"demo 6 from battery RAM plays demo 2", kFrame, pass(0x00, 0x08, 0x08, 6), with(demo_started(2), {{sA0F0, 6}})},
        {"demo 0xFD plays demo 1", kFrame, pass(0x00, 0x44, 0x04, 0xFD), with(demo_started(1), {{sA0F0, 0xFD}})},
    };
    const int demo_of[] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 2, 1};
    for (size_t i = 0; i < cases.size(); i++) {
        cases[i].setup = dirty_buffers;
        cases[i].check = table_holds(demo_of[i]);
        cases[i].set.push_back({RIG_ROM_BANK, 0x05});
    }
    rig_run_cases(start_cartridge(), cases);
}

// The clear starts at the frame's write index and stops at the buffer's end.
TEST(StartScreen, SpriteBufferClearedFromTheWriteIndex)
{
    std::vector<RigCase> cases;
    for (u8 index : {0x00, 0x10, 0x9C, 0xA0}) {
        RigCase c{"clear", kClear, {{hFF8D, index}, {RIG_ROM_BANK, 0x05}}, {{hFF8D, index}}};
        c.setup = [](GBContext* m) {
            for (u16 a = sA100; a < sA1A0 + 2; a++)
                rig_poke(m, a, 0x66);
        };
        c.check = [index](GBContext* m) {
            for (u16 a = sA100; a < sA1A0 + 2; a++)
                ASSERT_EQ(rig_peek(m, a), a >= sA100 + index && a < sA1A0 ? 0 : 0x66) << std::hex << a;
        };
        cases.push_back(c);
    }
    rig_run_cases(rig_game_cart(), cases);
}

TEST(Bank05Layout, EntriesResumePointsAndTables)
{
    rig_expect_entries(0x05, {{"func_05_4043", 0x4043}, {"func_05_407c", 0x407C}, {"func_05_4113", 0x4113}});
    rig_expect_starts(0x05, {0x4046, 0x407F, 0x4089, 0x408C});
    rig_expect_translated(0x05, {0x4043, 0x407C, 0x4113});
    rig_expect_no_code(0x05, {{0x4121, 0x4124}, {0x41E5, 0x51E4}, {0x59E5, 0x5DE4}, {0x7C00, 0x7FFF}});
}

} // namespace
