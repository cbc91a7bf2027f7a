// Game states 0x15-0x18, the sprite markers at the player's position, the animated background
// tiles and the OAM-DMA routine as it runs in HRAM.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "runtime/gb_run.h"
#include "tests/game/bank00/vblank_inside.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kState15 = 0x353E, kState16 = 0x3573, kState17 = 0x35CD, kState18 = 0x3547;
constexpr u16 kMarker1 = 0x3735, kMarker2 = 0x3753, kTiles = 0x3873;
// The first two lie in the home bank below 0x4000 and are there whatever bank is mapped. 0x45C8 is
// in the switchable window, so what it reaches depends on the bank mapped at the time.
constexpr u16 kLcdOff = 0x0348, kClearSprites = 0x2D41, kFade = 0x45C8;

// ---- states 0x15 and 0x18 -----------------------------------------------------------------------

std::vector<RigVal> level_end(u16 countdown, u8 counter, u8 flags = 0, u8 forbid = 0)
{
    // RIG_WORD makes the countdown a 16-bit value over sA266 and sA267, low byte first: 0x0100
    // leaves 0 in sA266 and 1 in sA267. The state byte starts at 0x18, so a case that ends in 0x14
    // shows a real change. The counter is BCD.
    return {{RIG_WORD | sA266, countdown}, {sA2C5, counter}, {sA27D, flags}, {sA2B4, forbid}, {hFF9B, 0x18}};
}

TEST(States, SlotChosenAndLevelEnd)
{
    auto above_line_80 = [](GBContext* m) { EXPECT_LT(rig_peek(m, rLY), 0x50); };
    RigCase waits = {"countdown running: waits for a line above 80", kState18, level_end(0x0005, 0x19),
                     {{hFF9B, 0x18}, {sA2C5, 0x19}}};
    waits.check = above_line_80;
    // The low byte is 0 here and the state must still wait, so both bytes of the countdown have to
    // be 0 before the level ends. State 9 differs: it looks at sA266 alone.
    RigCase high = {"only the high byte left", kState18, level_end(0x0100, 0x19), {{hFF9B, 0x18}, {sA2C5, 0x19}}};
    high.check = above_line_80;
    // Entered on line 80 itself, the state still waits for the next frame: a caller in free space
    // of bank 0x24 waits for that line first (LDH A,[rLY]; CP 0x50; JR NZ,-6; JP 0x3547).
    RigCart cart = rig_game_cart();
    constexpr u16 kOnLine80 = 0x7F00;
    rig_stub(&cart, 0x24, kOnLine80, {0xF0, 0x44, 0xFE, 0x50, 0x20, 0xFA, 0xC3, 0x47, 0x35});
    RigCase on_80 = {"entered on line 80", kOnLine80, level_end(0x0005, 0x19), {{hFF9B, 0x18}, {sA2C5, 0x19}}};
    // The waiting caller sits at 0x7F00, in the switchable window, so bank 0x24 must be mapped
    // before the call or other bytes would run there.
    on_80.setup = [](GBContext* m) { rig_select_bank(m, 0x24); };
    on_80.check = [](GBContext* m) { EXPECT_EQ(rig_peek(m, rLY), 0x00); };
    // Entered on line 79 it returns at once.
    constexpr u16 kOnLine79 = 0x7F10;
    rig_stub(&cart, 0x24, kOnLine79, {0xF0, 0x44, 0xFE, 0x4F, 0x20, 0xFA, 0xC3, 0x47, 0x35});
    RigCase on_79 = {"entered on line 79", kOnLine79, level_end(0x0005, 0x19), {{hFF9B, 0x18}, {sA2C5, 0x19}}};
    on_79.setup = on_80.setup;
    on_79.check = [](GBContext* m) { EXPECT_EQ(rig_peek(m, rLY), 0x4F); };
    // State 0x15 hands over to 0x14 without counting the level that 0x18 would count.
    RigCase state_15 = {"state 0x15", kState15, level_end(0, 0x19), {{sA216, 0}, {hFF9B, 0x14}, {sA2C5, 0x19}}};
    // level_end has already put 0x18 into hFF9B. The 0x15 appended here counts because it comes
    // later in the list, so the entries must be applied in order. sA216 starts at 3 to show that
    // the state clears it.
    state_15.set.insert(state_15.set.end(), {{sA216, 3}, {hFF9B, 0x15}});
    // The counter steps in BCD, so 0x19 goes to 0x20 and 0x99 to 0x00. The flag values 0x80 and
    // 0x7F are complements, which shows that bit 7 alone decides. Whether or not the level is
    // counted, the state moves on to 0x14 once the countdown is 0.
    rig_run_cases(cart, {
        state_15,
        {"level counted", kState18, level_end(0, 0x19), {{hFF9B, 0x14}, {sA2C5, 0x20}}},
        {"0x99 wraps to 0x00", kState18, level_end(0, 0x99), {{hFF9B, 0x14}, {sA2C5, 0x00}}},
        {"0x09 becomes 0x10", kState18, level_end(0, 0x09), {{hFF9B, 0x14}, {sA2C5, 0x10}}},
        {"bit 7 of 0xA27D forbids", kState18, level_end(0, 0x19, 0x80), {{hFF9B, 0x14}, {sA2C5, 0x19}}},
        {"other bits do not", kState18, level_end(0, 0x19, 0x7F), {{hFF9B, 0x14}, {sA2C5, 0x20}}},
        {"0xA2B4 forbids", kState18, level_end(0, 0x19, 0, 0xFF), {{hFF9B, 0x14}, {sA2C5, 0x19}}},
        waits,
        high,
        on_80,
        on_79,
    });
}

// ---- states 0x16 and 0x17 -----------------------------------------------------------------------

std::vector<RigVal> after_save(u8 level, u8 screen)
{
    // The values in sA27E to sA280 and the countdown 0x0123 are marks: the branches that load no
    // screen must leave them as they are, while the short screen overwrites all of them.
    return {{sA269, level}, {sA2E4, screen}, {hFF9B, 0x16}, {sA27E, 0x11}, {sA27F, 0x22}, {sA280, 0x33},
            {RIG_WORD | sA266, 0x0123}};
}

TEST(States, AfterTheSaveChoosesTheNextState)
{
    const std::vector<RigVal> untouched = {{sA27E, 0x11}, {sA27F, 0x22}, {sA280, 0x33}, {RIG_WORD | sA266, 0x0123}};
    // Takes its first list by value, so the shared list of unchanged values is copied and not
    // extended from one case to the next.
    auto plus = [](std::vector<RigVal> a, std::vector<RigVal> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto nothing_called = [](GBContext* m) { EXPECT_EQ(rig_call_addrs(m), std::vector<u16>{}); };
    // A level of 0xFF is decided first and leads to 0x1B for either value of sA2E4. With a real
    // level, 0 and 2 both go to 0x0B; the value 1, which opens the short screen, has its own test
    // below.
    std::vector<RigCase> cases = {
        {"no level: state 0x1B", kState16, after_save(0xFF, 1), plus(untouched, {{hFF9B, 0x1B}})},
        {"no level whatever 0xA2E4 holds", kState16, after_save(0xFF, 0), plus(untouched, {{hFF9B, 0x1B}})},
        {"0xA2E4 = 0: the level header", kState16, after_save(0x03, 0), plus(untouched, {{hFF9B, 0x0B}})},
        {"0xA2E4 = 2: the level header", kState16, after_save(0x03, 2), plus(untouched, {{hFF9B, 0x0B}})},
    };
    for (RigCase& c : cases)
        c.check = nothing_called;
    rig_run_cases(rig_game_cart(), cases);
}

// The short screen's 0x300 tile bytes, placed at 1A:4656.
std::vector<u8> place_short_screen_tiles(RigCart* cart)
{
    std::vector<u8> tiles(0x300);
    // The step of 7 is odd, so any 256 bytes in a row are all different (3, 10, 17 and so on), and
    // a copy that starts a few bytes off fails the comparison.
    for (size_t i = 0; i < tiles.size(); i++)
        tiles[i] = (u8)(i * 7 + 3);
    rig_table(cart, 0x1A, 0x4656, tiles);
    return tiles;
}

TEST(States, ShortScreenLoadsItsTilesAndTurnsTheLcdOn)
{
    RigCart cart = rig_game_cart();
    const std::vector<u8> tiles = place_short_screen_tiles(&cart);
    rig_watch(kLcdOff);
    rig_watch(kClearSprites); // translated
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        for (const RigVal& v : after_save(0x03, 1))
            rig_set(m, v);
        // The start bank is neither the tiles' 0x1A nor the 0x01 expected at the end, so the final
        // bank can only come from the state itself.
        rig_select_bank(m, 0x05);
        for (int i = 0; i < 0xA0; i++)
            rig_poke(m, (u16)(sA100 + i), 0x5A);
    }, kState16);
    // Offset 0x0800 in VRAM is address 0x8800. The 0x300 bytes make 48 tiles of 16 bytes.
    for (size_t i = 0; i < tiles.size(); i++)
        ASSERT_EQ(ctx->vram[0x0800 + i], tiles[i]) << i;
    for (int i = 0; i < 0xA0; i++)
        ASSERT_EQ(rig_peek(ctx, (u16)(sA100 + i)), 0) << i;
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kLcdOff, kClearSprites}));
    EXPECT_EQ(rig_peek(ctx, sA27E), 0xE0);
    EXPECT_EQ(rig_peek(ctx, sA27F), 0xD2);
    EXPECT_EQ(rig_peek(ctx, sA280), 0x39);
    // 0xE2 has bit 7 set, which turns the LCD on, and bit 4 clear, which selects signed tile
    // numbers: number 0x80 is then the tile at 0x8800, where the copy above starts.
    EXPECT_EQ(rig_peek(ctx, rLCDC), 0xE2);
    // Read as a word, so the high byte 0x01 of the earlier 0x0123 must be gone too; a leftover
    // there would make state 0x17 last far longer than 64 counts.
    EXPECT_EQ(rig_peek16(ctx, sA266), 0x0040);
    EXPECT_EQ(rig_peek(ctx, hFF9B), 0x17);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x01) << "bank 01 left mapped for state 0x17";
    EXPECT_EQ(ctx->rom_bank, 0x01u);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// A VBlank taken once bank 0x1A is mapped, entered from a bank that is none of the screen's: the
// tiles still come from bank 0x1A.
TEST(States, ShortScreenTilesAcrossAVBlank)
{
    RigCart cart = rig_game_cart();
    const std::vector<u8> tiles = place_short_screen_tiles(&cart);
    // The routine at hFFA0 is the OAM DMA. A bare return stands in for it, so the interrupt needs
    // no copy of the routine in HRAM.
    rig_intercept(hFFA0, rig_stub_ret_fn);
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        for (const RigVal& v : after_save(0x03, 1))
            rig_set(m, v);
        // If the interrupt put back the bank of the entry and not the one in the shadow, the copy
        // would go on from bank 0x38 and the tiles would not match.
        rig_select_bank(m, 0x38);
    });
    // LD A,0x1A; LD [sA24E],A; LD [bank register],A: the bank is mapped at 0x359B.
    ASSERT_TRUE(rig_call_with_vblank_at(ctx, kState16, 0x359B));
    for (size_t i = 0; i < tiles.size(); i++)
        ASSERT_EQ(ctx->vram[0x0800 + i], tiles[i]) << i;
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

TEST(States, ShortScreenSpriteUntilTheCountdownEnds)
{
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    rig_watch(kFade);
    // Each colour takes two bytes, low byte first, so bytes 6 and 7 are colour 3 of object palette
    // 0.
    auto colour_3 = [](const GBContext* c) {
        return (u16)(c->ppu->obj_palette_ram[6] | c->ppu->obj_palette_ram[7] << 8);
    };
    // Colours have five bits per component: 0x7FFF is white, and 0x56B5 is 21 of 31 in all three.
    // At 0x0020 the preset 0x1234 survives, so nothing is written on that count. At 0x0100 the
    // colour is the same as at 0, yet the state stays 0x17, since the whole word must run out.
    struct Case {
        u16 countdown;
        u8 state_after;
        u16 colour;
    } cases[] = {{0x0020, 0x17, 0x1234}, {0x0100, 0x17, 0x7FFF}, {0x0000, 0x0B, 0x7FFF}, {0x003F, 0x17, 0x56B5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            rig_set(m, {RIG_WORD | sA266, c.countdown});
            rig_set(m, {hFF9B, 0x17});
            rig_select_bank(m, 0x01);
            m->ppu->obj_palette_ram[6] = 0x34;
            m->ppu->obj_palette_ram[7] = 0x12;
        }, kState17);
        EXPECT_EQ(rig_peek(ctx, hFF9B), c.state_after);
        EXPECT_EQ(colour_3(ctx), c.colour);
        EXPECT_EQ(rig_peek(ctx, hFFC4), 0x50);
        EXPECT_EQ(rig_peek(ctx, hFFC5), 0x34);
        EXPECT_EQ(rig_peek(ctx, hFFC6), 0xF0);
        // Byte 2 of a sprite entry is its tile number, here equal to the value the state left in
        // hFFC6.
        EXPECT_EQ(rig_peek(ctx, sA100 + 2), 0xF0) << "the screen's metasprite drawn";
        // Only the first call is compared: the fade must come before anything else that is logged,
        // and what follows is left open.
        EXPECT_EQ(rig_call_addrs(ctx).front(), kFade);
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

// ---- markers ------------------------------------------------------------------------------------

std::vector<RigVal> at_player(u8 kind, u8 frame)
{
    // The two position words have different values in each byte, so a swapped or missing byte
    // shows. sA2B7 and sA2B8 hold old values that a new marker must replace, and the register
    // pairs are marked because they have to survive.
    return {{RIG_WORD | hFFC0, 0x01A4}, {RIG_WORD | hFFC2, 0x0234}, {sA2B6, kind}, {sA2B7, 0x05},
            {sA2B8, 0x77}, {hFF97, frame}, {RIG_BC, 0x1122}, {RIG_DE, 0x3344}, {RIG_HL, 0x5566}};
}

std::vector<RigVal> marker(u8 kind)
{
    // The position is stored high byte first, the reverse of the words it comes from: 0x01A4
    // becomes 0x01 in sA2B8 and 0xA4 in sA2B9, and 0x0234 becomes 0x02 and 0x34.
    return {{sA2B6, kind}, {sA2B7, 0}, {sA2B8, 0x01}, {sA2B9, 0xA4}, {sA2BA, 0x02}, {sA2BB, 0x34},
            {RIG_BC, 0x1122}, {RIG_DE, 0x3344}, {RIG_HL, 0x5566}};
}

TEST(Markers, AtThePlayersPosition)
{
    // A refused marker leaves the old bytes alone. sA2B9 is not set beforehand and stays 0, where
    // a marker would have written 0xA4.
    const std::vector<RigVal> kept = {{sA2B7, 0x05}, {sA2B8, 0x77}, {sA2B9, 0}};
    std::vector<RigVal> kept2 = kept;
    kept2.push_back({sA2B6, 2});
    std::vector<RigVal> none = kept;
    none.push_back({sA2B6, 0});
    // Kind 1 starts at any frame and replaces a marker already there. Kind 2 needs a free slot and
    // a frame count such as 0x00 or 0x80; 0x40 and 0x01 are refused, which fits a test of the low
    // seven bits.
    rig_run_cases(rig_game_cart(), {
        {"kind 1", kMarker1, at_player(0, 0x33), marker(1)},
        {"kind 1 replaces a marker", kMarker1, at_player(2, 0x33), marker(1)},
        {"kind 2 at frame 0x00", kMarker2, at_player(0, 0x00), marker(2)},
        {"kind 2 at frame 0x80", kMarker2, at_player(0, 0x80), marker(2)},
        {"not at frame 0x40", kMarker2, at_player(0, 0x40), none},
        {"not at frame 0x01", kMarker2, at_player(0, 0x01), none},
        {"never over a marker", kMarker2, at_player(2, 0x00), kept2},
    });
}

// ---- animated tiles ----------------------------------------------------------------------------

u8 tile_byte(u16 addr) { return (u8)(addr ^ (addr >> 7)); }

RigCart tiles_cart()
{
    RigCart cart = rig_game_cart();
    // Sixteen sets of 0x100 bytes, each with four phases of 0x40, so set s and phase p start at
    // 0x6680 + s * 0x100 + p * 0x40. The shifted address in tile_byte keeps sets apart: 0x6680
    // gives 0x4D and 0x6780 gives 0x4F.
    std::vector<u8> sets(0x1000);
    for (u16 i = 0; i < 0x1000; i++)
        sets[i] = tile_byte((u16)(0x6680 + i));
    rig_table(&cart, 0x1D, 0x6680, sets);
    return cart;
}

// A negative copied_from means that no copy is due: the frame count then stays, where a copy
// resets it to 0. Any setting other than 0 leaves bank 0x1D in the register, even when nothing is
// copied, while the shadow still names 0x05.
RigCase tiles(const char* name, u8 setting, u8 frames, u8 phase, int copied_from, u8 phase_after)
{
    // A demonstration plays meanwhile (its next entry would hold 0x01): the joypad bytes and the
    // playback's cursor are not the tiles' business.
    std::vector<RigVal> expect = {{sA2CD, phase_after}, {sA24E, 0x05},
                                  {RIG_ROM_BANK, (u16)(setting ? 0x1D : 0x05)},
                                  {sA298, (u16)(copied_from >= 0 ? 0 : frames)}, {hFF80, 0x33}, {sA2CF, 0}};
    RigCase c{name,
              kTiles,
              {{rLCDC, 0x00}, {RIG_ROM_BANK, 0x05}, {sA299, setting}, {sA298, frames}, {sA2CD, phase},
               {sA2CE, 0x0F}, {sA2CF, 0}, {hFF80, 0x33}, {hFF81, 0}, {sA300, 0x01}, {(u16)(sA300 + 1), 0x05},
               {(u16)(sA300 + 2), 0xFF}},
              expect};
    c.setup = [](GBContext* m) {
        for (int i = 0; i < 0x40; i++)
            m->vram[0x1200 + i] = 0xEE;
    };
    c.check = [copied_from](GBContext* m) {
        for (int i = 0; i < 0x40; i++) {
            // Without a copy the 0xEE fill must still be there; with one, each byte follows from
            // its source address, so a wrong set or phase is noticed.
            u8 want = copied_from >= 0 ? tile_byte((u16)(copied_from + i)) : 0xEE;
            ASSERT_EQ(m->vram[0x1200 + i], want) << i;
        }
        EXPECT_EQ(m->vram[0x1240], 0) << "four tiles only";
    };
    return c;
}

TEST(AnimatedTiles, RateFrameSetAndPhase)
{
    // The low digit of the setting less one, modulo 16, is the set: 0x34 gives 3 and 0x10 wraps to
    // 15. Twice the high digit is the count at which a step is due: 0x21 at 4, 0x34 at 6, 0x01 on
    // every call. The phase is advanced before the copy, so phase 1 with 0x21 copies phase 2, at
    // 0x6680 + 0x80 = 0x6700.
    rig_run_cases(tiles_cart(), {
        tiles("no animation: the bank untouched", 0x00, 9, 0, -1, 0),
        tiles("0x01 steps every call, set 0, phase 1 first", 0x01, 0, 0, 0x66C0, 1),
        tiles("phases wrap to 0", 0x01, 0, 3, 0x6680, 0),
        tiles("0x21 not yet due", 0x21, 3, 1, -1, 1),
        tiles("0x21 due at 4", 0x21, 4, 1, 0x6700, 2),
        tiles("0x21 past due", 0x21, 0x30, 1, 0x6700, 2),
        tiles("0x10: set 15, due at 2", 0x10, 2, 2, 0x7580 + 0xC0, 3),
        tiles("0x10 not yet due", 0x10, 1, 2, -1, 2),
        tiles("0x34: set 3, every 6", 0x34, 6, 2, 0x6980 + 0xC0, 3),
    });
}

// ---- the OAM-DMA routine in HRAM ------------------------------------------------------------------

const u8 kDmaBytes[10] = {0x3E, 0xA1, 0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};

void dma_setup(GBContext* m)
{
    for (int i = 0; i < 10; i++)
        rig_poke(m, (u16)(hFFA0 + i), kDmaBytes[i]);
    // The 160 values run from 0x30 to 0xCF without a repeat, and OAM is cleared below, so each
    // byte found in OAM later must have come from its own place in the buffer.
    for (int i = 0; i < 0xA0; i++)
        rig_poke(m, (u16)(sA100 + i), (u8)(0x30 + i));
    for (int i = 0; i < 0xA0; i++)
        m->oam[i] = 0;
}

// Whatever ROM bank is mapped, the one translation runs: OAM gets the sprite buffer, A = 0 with
// the flags of the last DEC, the other registers kept, 680 cycles.
TEST(OamDma, AFrameOfSpritesWithAnyBankMapped)
{
    for (u8 bank : {0x00, 0x05, 0x0C, 0x1A}) {
        SCOPED_TRACE(bank);
        RigCase c{"dma",
                  hFFA0,
                  {{RIG_ROM_BANK, bank}, {RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}, {RIG_FC, 1}},
                  {{RIG_A, 0}, {RIG_FZ, 1}, {RIG_FN, 1}, {RIG_FH, 0}, {RIG_FC, 1}, {RIG_BC, 0x1234},
                   {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}, {RIG_ROM_BANK, bank}},
                  680};
        c.setup = dma_setup;
        c.check = [](GBContext* m) {
            for (int i = 0; i < 0xA0; i++)
                ASSERT_EQ(m->oam[i], (u8)(0x30 + i)) << i;
        };
        rig_run_cases(rig_game_cart(), {c});
    }
}

// While the transfer runs the bus outside HRAM is locked (reads 0xFF, writes are lost); the
// routine keeps running from HRAM and returns once the transfer is over. The translation runs
// with no fallback at every one of its instructions.
TEST(OamDma, TheBusIsLockedWhileItWaits)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_game_machine(cart, dma_setup);
    rig_set(ctx, {rLCDC, 0x00});
    ctx->sp = 0xFFFC; // the stack in HRAM, as reads of the game's stack would be locked too
    // 0xC000 is only a marker for the return: the loop below ends when the RET brings the program
    // counter there, and nothing at that address is run.
    gb_push16(ctx, 0xC000);
    ctx->pc = hFFA0;
    ctx->total_fallbacks = 0;
    int locked_steps = 0;
    // Single steps let the lock be examined after each instruction. The limit of 200 ends the loop
    // if the routine never returns, and the check of the program counter then fails.
    for (int step = 0; step < 200 && ctx->pc != 0xC000; step++) {
        rig_step(ctx, RIG_SINGLE_STEP, 1);
        if (ctx->dma.active && ctx->pc >= 0xFF80) {
            locked_steps++;
            EXPECT_EQ(gb_read8(ctx, sA100), 0xFF) << "the buffer is locked";
            EXPECT_EQ(gb_read8(ctx, 0x0150), 0xFF) << "so is ROM";
            gb_write8(ctx, 0xC123, 0x77);
            // gb_read8 would give 0xFF here, so rig_peek has to look past the lock to show that
            // the byte is still 0.
            EXPECT_EQ(rig_peek(ctx, 0xC123), 0) << "a write is lost";
        }
    }
    EXPECT_EQ(ctx->pc, 0xC000);
    EXPECT_GT(locked_steps, 60) << "the wait covers the transfer";
    EXPECT_FALSE(ctx->dma.active) << "over before the RET";
    // The same read gave 0xFF during the transfer; the buffer's first byte shows that the bus is
    // open again. The next line checks the last of the 160 bytes.
    EXPECT_EQ(gb_read8(ctx, sA100), 0x30);
    EXPECT_EQ(ctx->oam[0x9F], 0x30 + 0x9F);
    // A run that is interpreted throughout says nothing about the translation, so the count is
    // checked only when translated code may run.
    if (!rig_interpreted_only()) {
        EXPECT_EQ(ctx->total_fallbacks, 0u);
    }
    gb_context_destroy(ctx);
}

// With one byte of the HRAM copy changed the translation is not run: the interpreter takes it.
TEST(OamDma, OnlyTheExactBytesRunTranslated)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_game_machine(cart, dma_setup);
    // Offset 5 in the routine, which held 0x28. The other nine bytes still match, so a single
    // difference must be enough.
    rig_poke(ctx, hFFA5, 0x10); // LD A,0x10
    rig_set(ctx, {rLCDC, 0x00});
    ctx->sp = 0xFFFC;
    gb_push16(ctx, 0xC000);
    ctx->pc = hFFA0;
    ctx->total_fallbacks = 0;
    // One instruction is enough: the choice between translation and interpreter must already be
    // made at the routine's entry, before the changed byte is reached.
    rig_step(ctx, RIG_SINGLE_STEP, 1);
    EXPECT_GT(ctx->total_fallbacks, 0u);
    gb_context_destroy(ctx);
}

} // namespace
