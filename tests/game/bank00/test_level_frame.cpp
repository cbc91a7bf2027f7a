// The in-level frame (game state 4): its fixed order, the short frame of the dying player, the
// input lock of the countdown, the steps a screen transition or a pipe travel leaves out; the
// small routines the level code shares; and the status-bar digits of the VBlank handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/gb_bus.h"
#include "tests/game/bank00/player_rig.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kFrame = 0x05D5, kObjects = 0x0652, kHandlerBank = 0x07EA, kLives = 0x0802, kMaximum = 0x080A,
              kDigits = 0x076B;
// The frame's steps; every one is watched, so a step is seen whether it runs translated or as a stub.
constexpr u16 kBookkeeping = 0x2C61, kPlayer = 0x0F71, kStreaming = 0x0879, kCamera = 0x0B2A, kScroll = 0x2062,
              kSprite = 0x2D0A, kBlockEffects = 0x2C82, kContacts = 0x2D7D, kMarker = 0x3753, kEffect = 0x2A58,
              kObjectUpdate = 0x4000, kAlternativePass = 0x3C9F, kSpriteTail = 0x2CFF, kPause = 0x273E,
              kFall = 0x315C;
const u16 kFrameSteps[] = {kBookkeeping, kPlayer, kStreaming, kCamera, kScroll, kSprite, kBlockEffects,
                           kContacts, kMarker, kEffect, kObjects, kObjectUpdate, kSpriteTail, kPause, kFall};

constexpr u16 kPlayerY = 0x0190, kPlayerX = 0x01C0;
// A block kind that neither the probes nor the block reactions take for anything: open air.
constexpr u8 kOpen = 0x60;

RigCart frame_cartridge()
{
    RigCart cart = rig_game_cart();
    // No step in either speed table nor in the three vertical velocity tables (the player's
    // motion runs for real): the player stays where it is.
    rig_table(&cart, 0x01, 0x4000, std::vector<u8>(0x100, 0x00));
    rig_table(&cart, 0, 0x1AFF, std::vector<u8>(0x100, 0x00));
    rig_table(&cart, 0x01, 0x4200, std::vector<u8>(3 * 0x4C, 0x00));
    // No step in the fall-out's table either, and metasprites of one sprite for its drawing.
    rig_table(&cart, 0, 0x31EF, std::vector<u8>(0x60, 0x00));
    rig_plain_metasprites(&cart);
    return cart;
}

// The bank-01 routines that the frame reaches through the home bank's trampolines (bookkeeping,
// the player's sprite, block effects, the effect, the sprite tail) as plain returns: the frame's
// own order is under test here, theirs in bank 01's tests.
void bank_one_steps_return()
{
    for (u16 a : {0x5D25, 0x530D, 0x5997, 0x6485, 0x52E7})
        rig_intercept(a, rig_stub_ret_fn);
}

// A player in the middle of an open screen, the camera on it, nothing pending.
void quiet_level(GBContext* m)
{
    fill_map(m, kOpen);
    rig_poke(m, sA258, 0x30);
    rig_poke16(m, hFFC8, 0x0148);
    rig_poke16(m, hFFCA, 0x0180);
    rig_poke16(m, hFFC0, kPlayerY);
    rig_poke16(m, hFFC2, kPlayerX);
    rig_poke(m, sA20C, 0x90);
    rig_poke(m, sA23B, 0x50);
    rig_poke(m, sA23C, 0x50);
    rig_poke(m, sA200, 0x80);
    rig_poke(m, sA201, 0x19);
    rig_poke(m, hFF8D, 0x24);
    rig_poke(m, sA25C, 0x77);
    for (u16 a : {sA229, sA22A, sA227, sA228, sA264})
        rig_poke(m, a, 0xEE);
}

struct FrameCase {
    const char* name;
    std::vector<RigVal> set;
    std::vector<u16> steps;
    bool player_noted; // the position before the frame copied
    u8 a25c_after;
};

TEST(InLevelFrame, OrderAndTheStepsEachStateLeavesOut)
{
    const std::vector<u16> full = {kBookkeeping, kPlayer, kStreaming, kCamera, kScroll, kSprite, kBlockEffects,
                                   kContacts, kEffect, kObjects, kObjectUpdate, kSpriteTail, kPause};
    const std::vector<u16> dying = {kBookkeeping, kFall, kObjects, kObjectUpdate, kSpriteTail, kPause};
    std::vector<u16> marker = full, transition = full, pipe = full;
    marker.insert(std::find(marker.begin(), marker.end(), kEffect), kMarker);
    transition.erase(std::find(transition.begin(), transition.end(), kPlayer));
    pipe.erase(std::find(pipe.begin(), pipe.end(), kContacts));
    const FrameCase cases[] = {
        {"normal", {}, full, true, 0x00},
        {"hurt runs the full frame", {{sA224, 0x0F}}, full, true, 0x00},
        {"fatal runs the full frame", {{sA224, 0x80}}, full, true, 0x00},
        {"dying: the short frame", {{sA224, 0xFF}}, dying, false, 0x77},
        // The block reactions keep the region flag while the lower body point is on a region block.
        {"region flag: the marker", {{sA287, 0x02}, {probe_block(kPlayerY + 0x1C, kPlayerX + 0x10), 0x52}}, marker,
         true, 0x00},
        {"screen transition: no player update", {{sA20E, 0x01}}, transition, true, 0x77},
        // The pipe travel goes on while the block at the feet, two pixels lower, is solid.
        {"pipe travel: no contacts", {{sA221, 0x10}, {probe_block(kPlayerY + 2 + 0x2C, kPlayerX + 0x0C), 0x08}},
         pipe, true, 0x00},
        {"pipe contact below 0x10: contacts", {{sA221, 0x0F}}, full, true, 0x00},
    };
    RigCart cart = frame_cartridge();
    rig_clear_hooks();
    bank_one_steps_return();
    for (u16 a : kFrameSteps)
        rig_watch(a);
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            quiet_level(m);
            for (const RigVal& v : c.set)
                rig_set(m, v);
        }, kFrame);
        std::vector<u16> steps;
        for (u16 a : rig_call_addrs(ctx))
            if (std::find(std::begin(kFrameSteps), std::end(kFrameSteps), a) != std::end(kFrameSteps))
                steps.push_back(a);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(rig_peek(ctx, sA229), c.player_noted ? 0x90 : 0xEE);
        EXPECT_EQ(rig_peek(ctx, sA22A), c.player_noted ? 0x01 : 0xEE);
        EXPECT_EQ(rig_peek(ctx, sA227), c.player_noted ? 0xC0 : 0xEE);
        EXPECT_EQ(rig_peek(ctx, sA228), c.player_noted ? 0x01 : 0xEE);
        EXPECT_EQ(rig_peek(ctx, sA25C), c.a25c_after);
        // The fall-out's sprite is one more.
        EXPECT_EQ(rig_peek(ctx, sA264), c.steps == dying ? 0x28 : 0x24)
            << "the script's sprites start where the frame's end";
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x01);
        EXPECT_EQ(ctx->rom_bank, 0x01u);
        for (const RigCall& call : rig_calls(ctx))
            if (call.addr == kObjectUpdate) {
                EXPECT_EQ(call.bank, 0x02);
            }
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(InLevelFrame, TheCountdownLocksTheButtons)
{
    const struct {
        u8 low, high;
        bool locked;
    } cases[] = {{0x00, 0x00, false}, {0x01, 0x00, true}, {0x00, 0x01, true}, {0xFF, 0xFF, true}};
    std::vector<RigCase> rows;
    for (const auto& c : cases) {
        const u16 kept = c.locked ? 0 : 0x04;
        rows.push_back({c.locked ? "locked" : "free", kFrame,
                        {{sA266, c.low}, {sA267, c.high}, {hFF80, 0x04}, {hFF81, 0x04}},
                        {{hFF80, kept}, {hFF81, kept}, {sA266, c.low}, {sA267, c.high}}, 0, quiet_level});
    }
    rig_clear_hooks();
    bank_one_steps_return();
    rig_run_cases(frame_cartridge(), rows);
    rig_clear_hooks();
}

// ---- the shared routines -----------------------------------------------------------------------

TEST(SharedLevelRoutines, ObjectsRunInBank2ByTheHighNibbleOfTheMode)
{
    const struct {
        u8 mode;
        u16 pass;
    } cases[] = {{0x00, kObjectUpdate}, {0x0F, kObjectUpdate}, {0x10, kAlternativePass}, {0x80, kAlternativePass},
                 {0xF0, kAlternativePass}};
    rig_watch(kObjectUpdate);
    rig_watch(kAlternativePass); // translated
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << (int)c.mode);
        GBContext* ctx = rig_call_modes(rig_game_cart(), [&](GBContext* m) {
            rig_select_bank(m, 0x30);
            rig_poke(m, sA28B, c.mode);
        }, kObjects);
        std::vector<RigCall> passes;
        for (const RigCall& call : rig_calls(ctx))
            if (call.addr == kObjectUpdate || call.addr == kAlternativePass)
                passes.push_back(call);
        EXPECT_EQ(passes, (std::vector<RigCall>{{c.pass, (u8)(c.pass == kObjectUpdate ? 0x02 : 0x30)}}));
        EXPECT_EQ(rig_peek(ctx, sA24E), 0x02);
        EXPECT_EQ(ctx->rom_bank, 0x02u);
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(SharedLevelRoutines, AnswersAndResults)
{
    std::vector<RigCase> cases;
    const struct {
        u8 level, bank;
    } banks[] = {{0x0F, 0x28}, {0x0B, 0x28}, {0x0D, 0x3A}, {0x00, 0x23}, {0x0C, 0x23},
                 {0x0E, 0x23}, {0x1F, 0x23}, {0xFF, 0x23}};
    for (const auto& b : banks)
        cases.push_back({"object-handler bank", kHandlerBank, {{sA269, b.level}}, {{RIG_A, b.bank}}});
    cases.push_back({"lives and the sprite set cleared", kLives, {{sA21A, 0x13}, {sA22C, 0x42}, {sA21F, 0x50}},
                     {{sA21A, 0x00}, {RIG_A, 0x42}, {sA22C, 0x42}, {sA21F, 0x50}}});
    const struct {
        u8 candidate, kept, after;
    } maxima[] = {{0x05, 0x03, 0x05}, {0x03, 0x05, 0x05}, {0x05, 0x05, 0x05}, {0x80, 0x7F, 0x80}, {0x00, 0xFF, 0xFF}};
    for (const auto& m : maxima)
        cases.push_back({"running maximum", kMaximum, {{RIG_A, m.candidate}, {sA21F, m.kept}},
                         {{RIG_A, m.after}, {sA21F, m.after}, {RIG_B, m.candidate}}});
    rig_run_cases(rig_game_cart(), cases);
}

// ---- the status-bar digits -----------------------------------------------------------------------

const u16 kCells[] = {0x9C02, 0x9C03, 0x9C07, 0x9C08, 0x9C09, 0x9C0D, 0x9C0E, 0x9C11, 0x9C12, 0x9C13};

struct DigitsCase {
    const char* name;
    u8 state, lives, hundreds, counter, third, time_high, time_low;
    std::vector<u8> tiles; // one per cell; empty: nothing written
};

TEST(StatusDigits, OnlyInState4AndNibbleByNibble)
{
    const DigitsCase cases[] = {
        {"plain digits", 4, 0x05, 0x02, 0x47, 0x19, 0x03, 0x58,
         {0x80, 0x85, 0x82, 0x84, 0x87, 0x81, 0x89, 0x83, 0x85, 0x88}},
        {"nibbles above 9, a whole hundreds byte", 4, 0xAB, 0xF1, 0xCD, 0xEF, 0x0C, 0xFA,
         {0x8A, 0x8B, 0x81, 0x8C, 0x8D, 0x8E, 0x8F, 0x8C, 0x8F, 0x8A}},
        {"hundreds byte past 0x7F", 4, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00,
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10, 0x80, 0x80}},
        {"state 3 writes nothing", 3, 0x05, 0x02, 0x47, 0x19, 0x03, 0x58, {}},
        {"state 0x18 writes nothing", 0x18, 0x05, 0x02, 0x47, 0x19, 0x03, 0x58, {}},
    };
    std::vector<RigCase> rows;
    for (const DigitsCase& c : cases) {
        rows.push_back({c.name, kDigits,
                        {{rLCDC, 0x00}, {hFF9B, c.state}, {sA22C, c.lives}, {sA263, c.hundreds}, {sA262, c.counter},
                         {sA28D, c.third}, {sA255, c.time_high}, {sA254, c.time_low}, {RIG_BC, 0x1234},
                         {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}},
                        {{RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}}, 0,
                        [](GBContext* m) {
                            for (u16 a = 0x9C00; a < 0x9C20; a++)
                                m->vram[a - 0x8000] = 0x5A;
                        },
                        [c](GBContext* m) {
                            for (u16 a = 0x9C00; a < 0x9C20; a++) {
                                const u16* cell = std::find(std::begin(kCells), std::end(kCells), a);
                                u8 want = 0x5A;
                                if (cell != std::end(kCells) && !c.tiles.empty())
                                    want = c.tiles[(size_t)(cell - std::begin(kCells))];
                                EXPECT_EQ(m->vram[a - 0x8000], want) << std::hex << a;
                            }
                        }});
    }
    rig_run_cases(rig_game_cart(), rows);
}

} // namespace
