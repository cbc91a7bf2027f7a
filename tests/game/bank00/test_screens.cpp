// The one-line text screen (game states 0x10 and 0x11), the ends of the scene-reload and
// picture-screen chains, and the player-object contact pass of the level frame.
#include <gtest/gtest.h>

#include "tests/game/bank00/script_rig.h"

namespace {

constexpr u16 kTextScreen = 0x2974, kTextHold = 0x29CA, kSceneEnd = 0x265A, kPictureEnd = 0x29FC,
              kContacts = 0x2D7D;

std::vector<u8> pattern(size_t n, u8 seed)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (u8)(i * 5 + seed + (i >> 8));
    return v;
}

// ---- states 0x10 and 0x11 -----------------------------------------------------------------------------

TEST(TextScreen, BuiltWithTheLcdOff)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    const std::vector<u8> font = pattern(0x1000, 0x13);
    rig_table(&cart, 0x05, 0x41E5, font);
    const std::vector<u8> text = {0x10, 0x21, 0x32, 0x00, 0x7F, 0x81, 0xFE, 0x80};
    rig_table(&cart, 0, 0x29BD, text);
    RigCase c{"state 0x10", kTextScreen,
              {{RIG_ROM_BANK, 0x0F}, {hFF9B, 0x10}, {hFF8D, 0x30}, {sA2B0, 0x12}, {sA2B1, 0x34}, {sA266, 0}},
              {{hFF9B, 0x11}, {hFF8D, 0}, {sA2B0, 0}, {sA2B1, 0}, {sA266, 0xFF}, {rLCDC, 0xC3}, {RIG_ROM_BANK, 0x05},
               {sA24E, 0x05}}};
    c.setup = [](GBContext* m) {
        for (u16 a = sA100; a < sA1A0; a++)
            rig_poke(m, a, 0x66);
        for (u32 a = 0x8000; a < 0xA000; a++)
            m->vram[a - 0x8000] = 0x5A;
    };
    c.check = [font, text](GBContext* m) {
        for (size_t i = 0; i < font.size(); i++)
            ASSERT_EQ(m->vram[0x0800 + i], font[i]) << i;
        EXPECT_EQ(m->vram[0x07FF], 0x5A); // below the font
        for (u32 a = 0x9800; a < 0xA000; a++) {
            const bool in_text = a >= 0x9904 && a < 0x9904 + text.size() - 1;
            ASSERT_EQ(m->vram[a - 0x8000], in_text ? text[a - 0x9904] : 0xFF) << std::hex << a;
        }
        for (u16 a = sA100; a < sA1A0; a++)
            ASSERT_EQ(rig_peek(m, a), 0) << a; // no sprites
    };
    rig_run_cases(cart, {c});
}

// Each pass waits a frame; the screen ends when the countdown's low byte is out or on Start alone.
TEST(TextScreen, HeldUntilCountdownOrStart)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    std::vector<RigCase> cases = {
        {"Start", kTextHold, {{hFF9B, 0x11}, {sA266, 0x80}, {hFF81, 0x08}}, {{hFF9B, 0x00}, {sA266, 0x7F}}},
        {"Start and Down", kTextHold, {{hFF9B, 0x11}, {sA266, 0x80}, {hFF81, 0x88}}, {{hFF9B, 0x11}}},
        {"countdown running", kTextHold, {{hFF9B, 0x11}, {sA266, 0x02}, {hFF81, 0}}, {{hFF9B, 0x11}, {sA266, 0x01}}},
        {"countdown out", kTextHold, {{hFF9B, 0x11}, {sA266, 0x01}, {hFF81, 0}}, {{hFF9B, 0x00}, {sA266, 0x00}}},
        {"low byte out, high byte left", kTextHold, {{hFF9B, 0x11}, {RIG_WORD | sA266, 0x0101}, {hFF81, 0}},
         {{hFF9B, 0x00}, {RIG_WORD | sA266, 0x0100}}},
    };
    for (RigCase& c : cases) {
        c.setup = frames_pass;
        c.halts = true;
    }
    rig_run_cases(cart, cases);
}

// ---- the scene reload's end -----------------------------------------------------------------------------

// The end of the chain as 0x25AF and the far jump leave it: the script position on the stack, bank 08
// mapped. A caller in bank 08 stands in for them.
constexpr u16 kChainCaller = 0x7F00;

TEST(SceneReload, BlockDefinitionsPalettesAndLcd)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    // LD HL,0x5123; PUSH HL; JP 0x265A
    rig_stub(&cart, 0x08, kChainCaller, {0x21, 0x23, 0x51, 0xE5, 0xC3, 0x5A, 0x26});
    // The scenes' pointers (scene 3 at 0x26BB) are the game's; the test's own blocks in bank 08.
    rig_table(&cart, 0, 0x26B5, {0x00, 0x40, 0x00, 0x42, 0x00, 0x44, 0x00, 0x46, 0x00, 0x48, 0x00, 0x4A, 0x00, 0x4C});
    std::vector<std::vector<u8>> blocks;
    for (u8 s = 0; s < 7; s++) {
        blocks.push_back(pattern(0x200, (u8)(s * 40)));
        rig_table(&cart, 0x08, (u16)(0x4000 + s * 0x200), blocks.back());
    }
    std::vector<RigCase> cases;
    for (u8 scene : {0, 3, 6}) {
        RigCase c{"scene", kChainCaller,
                  {{RIG_ROM_BANK, 0x08}, {rLCDC, 0x00}, {sA22D, scene}, {sA27E, 0xE4}, {sA27F, 0xD2}, {sA280, 0x39},
                   {rBGP, 0xE4}, {rOBP0, 0xD2}, {rOBP1, 0x39}},
                  {{RIG_HL, 0x5123}, {RIG_A, 0xE3}, {rLCDC, 0xE3}, {RIG_ROM_BANK, 0x08}, {sA27E, 0}, {sA27F, 0},
                   {sA280, 0}, {rBGP, 0}, {rOBP0, 0}, {rOBP1, 0}, {sA800, 0x77}}};
        c.setup = [](GBContext* m) { rig_poke(m, sA800, 0x77); };
        c.check = [blocks, scene](GBContext* m) {
            for (u16 i = 0; i < 0x200; i++)
                ASSERT_EQ(rig_peek(m, (u16)(sA600 + i)), blocks[scene][i]) << i;
        };
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

// ---- the picture screen's end ----------------------------------------------------------------------------

TEST(PictureScreen, MapPalettesSpritesAndNextStep)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    const std::vector<u8> map = pattern(0x400, 0x44);
    rig_table(&cart, 0x1A, 0x548E, map);
    std::vector<RigCase> cases;
    for (u8 step : {0x03, 0xFF}) {
        RigCase c{"picture", kPictureEnd,
                  {{RIG_ROM_BANK, 0x1A}, {rLCDC, 0x00}, {sA2DD, step}, {hFF8D, 0x24}, {sA2B0, 9}, {sA2B1, 9},
                   {RIG_WORD | sA266, 0x0033}, {sA2E1, 0}},
                  {{RIG_A, (u8)(step + 1)}, {sA2DD, (u8)(step + 1)}, {hFF8D, 0x24}, {sA2B0, 0}, {sA2B1, 0},
                   {sA27E, 0xE1}, {sA27F, 0xD2}, {sA280, 0x39}, {rLCDC, 0xC3}, {RIG_WORD | sA266, 0x0100},
                   {sA2E1, 0x2C}, {RIG_ROM_BANK, 0x1A}, {sA24E, 0x1A}, {sA1A0, 0x66}}};
        c.setup = [](GBContext* m) {
            for (u16 a = sA100; a <= sA1A0; a++)
                rig_poke(m, a, 0x66);
            for (u32 a = 0x9800; a < 0xA000; a++)
                m->vram[a - 0x8000] = 0x5A;
        };
        c.check = [map](GBContext* m) {
            for (u16 i = 0; i < 0x400; i++)
                ASSERT_EQ(m->vram[0x1800 + i], map[i]) << i;
            EXPECT_EQ(m->vram[0x1C00], 0x5A);
            for (u16 a = sA100; a < sA1A0; a++)
                ASSERT_EQ(rig_peek(m, a), 0) << a;
        };
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

// ---- the player-object contact pass -----------------------------------------------------------------------

// The contact test and response as the test wants them, whatever they do in the game: slot byte 0x18
// says whether the player overlaps the object, 0x19 whether the player landed on it. Each call notes
// the HL it came with.
constexpr u16 kContactTest = 0x2EDD, kResponse = 0x2DC6, kLog = 0xC500, kLogCount = 0xC4FF;

void note_hl(GBContext* m)
{
    const u8 n = rig_peek(m, kLogCount);
    rig_poke16(m, (u16)(kLog + 2 * n), gb_hl(m));
    rig_poke(m, kLogCount, (u8)(n + 1));
}
void contact_test(GBContext* m)
{
    note_hl(m);
    rig_poke(m, sA246, rig_peek(m, (u16)(gb_hl(m) + 1)) ? 0xFF : 0x00);
    rig_set(m, {RIG_BC, 0x9999});
    rig_set(m, {RIG_DE, 0x8888});
    rig_ret(m);
}
void response(GBContext* m)
{
    note_hl(m);
    if (rig_peek(m, (u16)((gb_hl(m) & 0xFFE0) + 0x19)))
        rig_poke(m, sA2D4, 0xFF);
    rig_poke(m, sA26B, 0x01);
    rig_ret(m);
}

struct Slot {
    u8 index, gate, overlap, landed;
};

struct ContactCase {
    const char* name;
    std::vector<Slot> slots;
    u8 damage, held;
    std::vector<u16> log; // the HL of every test and response, in order
    bool bounce;
    u8 counter; // sA201 afterwards
};

TEST(ContactPass, ObjectsTestedAndBounce)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(kContactTest, contact_test);
    rig_intercept(kResponse, response);
    const ContactCase cases[] = {
        {"hurt player: nothing", {{0, 0x00, 1, 1}}, 0x0F, 0, {}, false, 0x11},
        {"only 0x00 and 0x08 are tested", {{0, 0x00, 0, 0}, {1, 0x08, 0, 0}, {2, 0x10, 1, 1}, {3, 0x01, 1, 1},
                                           {15, 0x80, 1, 1}},
         0, 0, {0xAD17, 0xAD37}, false, 0x11},
        {"contact without landing", {{4, 0x00, 1, 0}}, 0, 1, {0xAD97, 0xAD97}, false, 0x11},
        {"two stomps, one bounce", {{5, 0x08, 1, 1}, {15, 0x00, 1, 1}}, 0, 0,
         {0xADB7, 0xADB7, 0xAEF7, 0xAEF7}, true, 0x30},
        {"a stomp with A held", {{7, 0x00, 1, 1}}, 0, 1, {0xADF7, 0xADF7}, true, 0x4B},
        {"A held, no stomp", {{7, 0x00, 0, 1}}, 0, 1, {0xADF7}, false, 0x11},
    };
    std::vector<RigCase> runs;
    for (const ContactCase& k : cases) {
        RigCase c{k.name, kContacts,
                  {{sA224, k.damage}, {hFF80, k.held}, {sA26B, 0x55}, {sA2D4, 0x55}, {sA215, 0x22}, {sA201, 0x11},
                   {kLogCount, 0}},
                  {{sA2D4, (u16)(k.bounce ? 0xFF : 0)}, {sA215, (u16)(k.bounce ? 0xFF : 0x22)}, {sA201, k.counter},
                   {kLogCount, (u16)k.log.size()}}};
        if (k.log.empty())
            c.expect.push_back({sA26B, 0});
        c.setup = [k](GBContext* m) {
            for (u16 a = sAD00; a < sAF00; a += 0x20)
                rig_poke(m, (u16)(a + 0x17), 0x40); // not tested
            for (const Slot& s : k.slots) {
                const u16 at = (u16)(sAD00 + 0x20 * s.index);
                rig_poke(m, (u16)(at + 0x17), s.gate);
                rig_poke(m, (u16)(at + 0x18), s.overlap);
                rig_poke(m, (u16)(at + 0x19), s.landed);
            }
        };
        c.check = [k](GBContext* m) {
            for (size_t i = 0; i < k.log.size(); i++)
                EXPECT_EQ(rig_peek16(m, (u16)(kLog + 2 * i)), k.log[i]) << i;
        };
        runs.push_back(c);
    }
    rig_run_cases(cart, runs);
}

} // namespace
