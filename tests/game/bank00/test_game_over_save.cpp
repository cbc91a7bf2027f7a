// The game-over screen (its end after the colour set-up and game state 7) and the save records
// (the check that rebuilds a damaged record, the write of the current slot).
#include <gtest/gtest.h>

#include "runtime/gb_ops.h"
#include "tests/game/bank00/vblank_inside.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kGameOverEnd = 0x27E5, kState7 = 0x287E, kState7Bank = 0x2880, kCheck = 0x28EC, kWrite = 0x2934;
// The flag sprites (bank 0x0C, stub), the metasprite drawer (bank 0x01, watched), the sprite tail.
constexpr u16 kFlagSprites = 0x4884, kDrawer = 0x5297, kSpriteTail = 0x2CFF;
// Where the game-over sprite goes in the sprite buffer.
constexpr u8 kSpriteIndex = 0x18;

const u16 kFlagBytes[6] = {sA84D, sA851, sA865, sA85F, sA859, sA856}; // bits 5 .. 0 of sA2B5
const u8 kMarker[4] = {0x12, 0x34, 0x56, 0x78};
const u8 kDefault[10] = {0x00, 0x00, 0x00, 0x05, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78};

// The progress area and the counters: known bytes.
void place_progress(GBContext* m)
{
    for (u16 i = 0; i < 0x40; i++)
        rig_poke(m, (u16)(sA840 + i), (u8)(i * 3 + 1));
    rig_poke(m, sA262, 0x45);
    rig_poke(m, sA263, 0x01);
    rig_poke(m, sA2C5, 0x10);
    rig_poke(m, sA22C, 0x03);
    rig_poke(m, sA28D, 0x27);
}

// The bytes a record written now must hold: progress, counters, sum.
std::vector<u8> record_of(const GBContext* m)
{
    std::vector<u8> r;
    for (u16 i = 0; i < 0x40; i++)
        r.push_back(rig_peek(m, (u16)(sA840 + i)));
    for (u16 a : {sA262, sA263, sA2C5, sA22C, sA28D})
        r.push_back(rig_peek(m, a));
    u8 sum = 0;
    for (u8 b : r)
        sum = (u8)(sum + b);
    r.push_back(sum);
    return r;
}

std::vector<u8> bytes_at(const GBContext* m, u16 at, u16 count)
{
    std::vector<u8> v;
    for (u16 i = 0; i < count; i++)
        v.push_back(rig_peek(m, (u16)(at + i)));
    return v;
}

// Battery RAM 0xA000-0xA0FF as a damaged cartridge might hold it.
void scramble_records(GBContext* m)
{
    for (u16 a = sA000; a < sA100; a++)
        rig_poke(m, a, (u8)(a * 11 + 5));
}

// ---- the end of the game-over screen ---------------------------------------------------------------

struct GameOverCase {
    const char* name;
    u8 flags[6]; // the six progress bytes
    u8 counter;  // sA2C5
    u8 packed, counter_after;
};

TEST(GameOver, FlagsTakenAwayCountedAndSaved)
{
    const GameOverCase cases[] = {
        {"no flag: other bits count for nothing", {0x7F, 0x01, 0x40, 0x00, 0x3C, 0x7E}, 0x10, 0x00, 0x10},
        {"all six", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 0x10, 0x3F, 0x04},
        {"three below 03: BCD wraps to 99", {0x80, 0x00, 0xFF, 0x00, 0x00, 0x81}, 0x02, 0x29, 0x99},
        {"two", {0x00, 0xC0, 0x00, 0x00, 0x80, 0x00}, 0x25, 0x12, 0x23},
    };
    for (const GameOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(rig_game_cart(), [&](GBContext* m) {
            scramble_records(m);
            place_progress(m);
            for (int i = 0; i < 6; i++)
                rig_poke(m, kFlagBytes[i], c.flags[i]);
            rig_poke(m, sA2C5, c.counter);
            rig_poke(m, sA2A3, 1);
            rig_poke(m, sA267, 0x33);
            rig_select_bank(m, 0x0C);
        }, kGameOverEnd);
        EXPECT_EQ(rig_peek(ctx, sA2B5), c.packed);
        EXPECT_EQ(rig_peek(ctx, sA2C5), c.counter_after);
        for (u16 a : kFlagBytes)
            EXPECT_EQ(rig_peek(ctx, a), 0) << std::hex << a;
        EXPECT_EQ(rig_peek(ctx, sA22C), 0x05);
        for (u16 a : {sA262, sA263, sA28D})
            EXPECT_EQ(rig_peek(ctx, a), 0) << std::hex << a;
        EXPECT_EQ(rig_peek(ctx, sA27E), 0xE4);
        EXPECT_EQ(rig_peek(ctx, sA207), 0xC3);
        EXPECT_EQ(rig_peek(ctx, rLCDC), 0xC3);
        EXPECT_EQ(rig_peek(ctx, sA266), 0xFF);
        EXPECT_EQ(rig_peek(ctx, sA267), 0x33) << "the countdown's high byte is not written";
        EXPECT_EQ(rig_peek(ctx, sA468), 0x07);
        EXPECT_EQ(rig_peek(ctx, hFF9B), 0x07);
        // The record of slot 1 holds the new state, with its marker as it was.
        EXPECT_EQ(bytes_at(ctx, sA050, 0x46), record_of(ctx));
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(rig_peek(ctx, (u16)(0xA096 + i)), (u8)((0xA096 + i) * 11 + 5));
        EXPECT_EQ(ctx->rom_bank, 0x0Cu);
        gb_context_destroy(ctx);
    }
}

// ---- game state 7 -----------------------------------------------------------------------------------

struct State7Case {
    const char* name;
    u16 entry;
    u8 timer_low, timer_high, pressed, frame;
    u8 state_after, music;
    bool sprite;
    u8 y, metasprite;
};

TEST(GameOver, State7ShowsTheScreenUntilStartAfterTheCountdown)
{
    const State7Case cases[] = {
        {"sliding in from Y 0x01", kState7, 0xFF, 0x00, 0x00, 0x00, 7, 0x00, true, 0x01, 0xE3},
        {"half way", kState7, 0xE0, 0x00, 0x00, 0x10, 7, 0x00, true, 0x10, 0xE4},
        {"in place from 0xC1 on", kState7, 0xC1, 0x00, 0x00, 0x00, 7, 0x00, true, 0x20, 0xE3},
        {"in place", kState7, 0x40, 0x00, 0x00, 0x38, 7, 0x00, true, 0x20, 0xE4},
        {"Start while the countdown runs", kState7, 0x01, 0x00, 0x08, 0x00, 7, 0x00, true, 0x20, 0xE3},
        {"no sprite while the high byte runs", kState7, 0x00, 0x01, 0x08, 0x00, 7, 0x00, false, 0, 0},
        {"Start alone after the countdown: the title", kState7, 0x00, 0x00, 0x08, 0x00, 0, 0xFF, true, 0x20, 0xE3},
        {"Start with another button", kState7, 0x00, 0x00, 0x09, 0x00, 7, 0x00, true, 0x20, 0xE3},
        {"no button", kState7, 0x00, 0x00, 0x00, 0x00, 7, 0x00, true, 0x20, 0xE3},
        {"entered with the bank in A", kState7Bank, 0x00, 0x00, 0x08, 0x00, 0, 0xFF, true, 0x20, 0xE3},
    };
    std::vector<RigCase> rows;
    const u16 entry = sA100 + kSpriteIndex;
    for (const State7Case& c : cases) {
        std::vector<RigVal> expect = {{hFF9B, c.state_after}, {sA468, c.music}, {sA24E, 0x01}, {RIG_ROM_BANK, 0x01},
                                      {sA266, c.timer_low}, {sA267, c.timer_high}};
        // The drawer's plain tables make the metasprite one sprite at (Y, X) with its number as tile.
        if (c.sprite)
            expect.insert(expect.end(), {{hFFC4, c.y}, {hFFC5, 0x44}, {hFFC6, c.metasprite}, {entry, c.y},
                                         {(u16)(entry + 1), 0x44}, {(u16)(entry + 2), c.metasprite},
                                         {hFF8D, kSpriteIndex + 4}});
        else
            expect.insert(expect.end(), {{hFFC4, 0xEE}, {hFFC5, 0xEE}, {hFFC6, 0xEE}, {entry, 0xEE},
                                         {(u16)(entry + 1), 0xEE}, {(u16)(entry + 2), 0xEE}, {hFF8D, kSpriteIndex}});
        const bool sprite = c.sprite;
        rows.push_back({c.name, c.entry,
                        {{RIG_ROM_BANK, 0x05}, {RIG_A, 0x0C}, {sA266, c.timer_low}, {sA267, c.timer_high},
                         {hFF81, c.pressed}, {hFF97, c.frame}, {hFF9B, 7}, {sA468, 0}, {hFFC4, 0xEE},
                         {hFFC5, 0xEE}, {hFFC6, 0xEE}, {hFF8D, kSpriteIndex}, {entry, 0xEE},
                         {(u16)(entry + 1), 0xEE}, {(u16)(entry + 2), 0xEE}},
                        expect, 0, nullptr, [sprite](GBContext* m) {
                            std::vector<RigCall> want = {{kFlagSprites, 0x0C}};
                            if (sprite)
                                want.push_back({kDrawer, 0x01});
                            want.push_back({kSpriteTail, (u8)(sprite ? 0x01 : 0x0C)}); // the bank at the call
                            std::vector<RigCall> seen;
                            for (const RigCall& call : rig_calls(m))
                                if (call.addr == kFlagSprites || call.addr == kDrawer || call.addr == kSpriteTail)
                                    seen.push_back(call);
                            EXPECT_EQ(seen, want);
                        }});
    }
    rig_watch(kFlagSprites); // translated; no marker is asked for here
    rig_watch(kDrawer);
    rig_watch(kSpriteTail); // translated
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    rig_run_cases(cart, rows);
    rig_clear_hooks();
}

// A VBlank taken once the game-over frame has mapped the bank it was given, entered from a bank
// that is none of the screen's: the flag sprites still run in bank 0x0C.
TEST(GameOver, FrameAcrossAVBlank)
{
    rig_watch(kFlagSprites);
    rig_intercept(hFFA0, rig_stub_ret_fn);
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        rig_select_bank(m, 0x38);
        for (const RigVal& v : std::vector<RigVal>{{RIG_A, 0x0C}, {sA266, 0x40}, {sA267, 0x01}, {hFF9B, 7}})
            rig_set(m, v);
    });
    // LD [sA24E],A; LD [bank register],A: the bank is mapped at 0x2886.
    ASSERT_TRUE(rig_call_with_vblank_at(ctx, kState7Bank, 0x2886));
    std::vector<RigCall> flags;
    for (const RigCall& call : rig_calls(ctx))
        if (call.addr == kFlagSprites)
            flags.push_back(call);
    EXPECT_EQ(flags, (std::vector<RigCall>{{kFlagSprites, 0x0C}}));
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// A VBlank taken once the sprite's bank 0x01 is mapped, entered from a bank that is none of the
// screen's: the drawer still runs in bank 0x01 and draws the sprite.
TEST(GameOver, SpriteAcrossAVBlank)
{
    rig_watch(kDrawer);
    rig_intercept(hFFA0, rig_stub_ret_fn);
    RigCart cart = rig_game_cart();
    rig_plain_metasprites(&cart);
    const u16 entry = sA100 + kSpriteIndex;
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        rig_select_bank(m, 0x38);
        for (const RigVal& v : std::vector<RigVal>{{sA266, 0x40}, {sA267, 0}, {hFF97, 0x30}, {hFF9B, 7},
                                                   {hFF8D, kSpriteIndex}})
            rig_set(m, v);
    });
    // LD A,0x01; LD [sA24E],A; LD [bank register],A: the bank is mapped at the drawer's call.
    ASSERT_TRUE(rig_call_with_vblank_at(ctx, 0x28A7, 0x28D5));
    EXPECT_EQ(rig_peek(ctx, entry), 0x20);
    EXPECT_EQ(rig_peek(ctx, (u16)(entry + 1)), 0x44);
    EXPECT_EQ(rig_peek(ctx, (u16)(entry + 2)), 0xE4);
    EXPECT_EQ(rig_peek(ctx, hFF8D), kSpriteIndex + 4);
    gb_context_destroy(ctx);
    rig_clear_hooks();
}

// ---- the save records ---------------------------------------------------------------------------------

// A valid record at `at`: known progress and counters, its sum, the marker.
void place_valid_record(GBContext* m, u16 at, u8 fill = 0)
{
    u8 sum = 0;
    for (u16 i = 0; i < 0x45; i++) {
        const u8 b = fill ? fill : (u8)(i * 7 + 3);
        rig_poke(m, (u16)(at + i), b);
        sum = (u8)(sum + b);
    }
    rig_poke(m, (u16)(at + 0x45), sum);
    for (int i = 0; i < 4; i++)
        rig_poke(m, (u16)(at + 0x46 + i), kMarker[i]);
}

struct CheckCase {
    const char* name;
    std::function<void(GBContext*)> record; // on the record at 0xA050
    bool rebuilt;
};

TEST(SaveRecords, CheckKeepsAValidRecordAndRebuildsADamagedOne)
{
    const CheckCase cases[] = {
        {"valid", [](GBContext* m) { place_valid_record(m, sA050); }, false},
        {"the sum wraps at eight bits: 0x45 bytes of 0xFF sum to 0xBB",
         [](GBContext* m) {
             place_valid_record(m, sA050, 0xFF);
             ASSERT_EQ(rig_peek(m, 0xA095), 0xBB);
         },
         false},
        {"wrong sum",
         [](GBContext* m) {
             place_valid_record(m, sA050);
             rig_poke(m, 0xA095, (u8)(rig_peek(m, 0xA095) + 1));
         },
         true},
        {"marker byte 1 wrong", [](GBContext* m) { place_valid_record(m, sA050), rig_poke(m, 0xA096, 0x13); }, true},
        {"marker byte 2 wrong", [](GBContext* m) { place_valid_record(m, sA050), rig_poke(m, 0xA097, 0x00); }, true},
        {"marker byte 3 wrong", [](GBContext* m) { place_valid_record(m, sA050), rig_poke(m, 0xA098, 0x65); }, true},
        {"marker byte 4 wrong", [](GBContext* m) { place_valid_record(m, sA050), rig_poke(m, 0xA099, 0x87); }, true},
        {"never written", [](GBContext*) {}, true},
        // The default's sum byte (2) is not the sum of its bytes (5).
        {"a rebuilt record is rebuilt again",
         [](GBContext* m) {
             for (u16 i = 0; i < 0x40; i++)
                 rig_poke(m, (u16)(sA050 + i), 0);
             for (int i = 0; i < 10; i++)
                 rig_poke(m, (u16)(0xA090 + i), kDefault[i]);
         },
         true},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* before = rig_game_machine(rig_game_cart(), [&](GBContext* m) {
            scramble_records(m);
            c.record(m);
        });
        GBContext* ctx = rig_call_modes(rig_game_cart(), [&](GBContext* m) {
            scramble_records(m);
            c.record(m);
            gb_set_hl(m, sA050);
        }, kCheck);
        std::vector<u8> want = bytes_at(before, sA050, 0x4A);
        if (c.rebuilt) {
            want.assign(0x40, 0x00);
            want.insert(want.end(), std::begin(kDefault), std::end(kDefault));
        }
        EXPECT_EQ(bytes_at(ctx, sA050, 0x4A), want);
        EXPECT_EQ(bytes_at(ctx, sA000, 0x50), bytes_at(before, sA000, 0x50)) << "the record before";
        EXPECT_EQ(bytes_at(ctx, 0xA09A, 0x66), bytes_at(before, 0xA09A, 0x66)) << "the records after";
        EXPECT_EQ(gb_hl(ctx), c.rebuilt ? 0xA099 : sA050);
        EXPECT_EQ(ctx->d << 8 | ctx->e, sA050);
        EXPECT_EQ(ctx->a, 0x78);
        gb_context_destroy(ctx);
        gb_context_destroy(before);
    }
}

// A rebuilt record becomes valid once it has been written.
TEST(SaveRecords, ARebuiltRecordStaysOnceWritten)
{
    GBContext* ctx = rig_game_machine(rig_game_cart(), [](GBContext* m) {
        scramble_records(m);
        rig_poke(m, sA2A3, 2);
    });
    gb_set_hl(ctx, sA0A0);
    ASSERT_TRUE(rig_call(ctx, kCheck).returned);
    EXPECT_EQ(gb_hl(ctx), sA0E9) << "rebuilt";
    gb_set_hl(ctx, sA0A0);
    ASSERT_TRUE(rig_call(ctx, kCheck).returned);
    EXPECT_EQ(gb_hl(ctx), sA0E9) << "rebuilt again";
    place_progress(ctx);
    ASSERT_TRUE(rig_call(ctx, kWrite).returned);
    std::vector<u8> written = bytes_at(ctx, sA0A0, 0x4A);
    gb_set_hl(ctx, sA0A0);
    ASSERT_TRUE(rig_call(ctx, kCheck).returned);
    EXPECT_EQ(gb_hl(ctx), sA0A0) << "valid now";
    EXPECT_EQ(bytes_at(ctx, sA0A0, 0x4A), written);
    gb_context_destroy(ctx);
}

struct WriteCase {
    const char* name;
    u8 slot;
    u16 at;
    bool zeros;
    u8 lives;
};

TEST(SaveRecords, WriteOfTheCurrentSlot)
{
    const WriteCase cases[] = {
        {"slot 0", 0, sA000, false, 0x03},
        {"slot 1", 1, sA050, false, 0x03},
        {"slot 2", 2, sA0A0, false, 0x03},
        {"all zero: sum 0", 1, sA050, true, 0x00},
        {"five lives and nothing else: sum 5", 1, sA050, true, 0x05},
        {"slot 3 lands on 0xA0F0", 3, sA0F0, false, 0x03},
        {"slot 4 lands on 0xA041", 4, sA041, false, 0x03},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* before = nullptr;
        auto setup = [&](GBContext* m) {
            scramble_records(m);
            place_progress(m);
            if (c.zeros) {
                for (u16 i = 0; i < 0x40; i++)
                    rig_poke(m, (u16)(sA840 + i), 0);
                for (u16 a : {sA262, sA263, sA2C5, sA28D})
                    rig_poke(m, a, 0);
            }
            rig_poke(m, sA22C, c.lives);
            rig_poke(m, sA2A3, c.slot);
        };
        before = rig_game_machine(rig_game_cart(), setup);
        GBContext* ctx = rig_call_modes(rig_game_cart(), setup, kWrite);
        const std::vector<u8> want = record_of(before);
        EXPECT_EQ(bytes_at(ctx, c.at, 0x46), want);
        EXPECT_EQ(gb_hl(ctx), c.at + 0x45);
        EXPECT_EQ(ctx->c, want[0x45]);
        if (c.zeros) {
            EXPECT_EQ(want[0x45], c.lives);
        }
        // Only the written bytes change: the marker and the other records stay.
        for (u32 a = sA000; a < sA100; a++) {
            if (a >= c.at && a < (u32)c.at + 0x46)
                continue;
            ASSERT_EQ(rig_peek(ctx, (u16)a), rig_peek(before, (u16)a)) << std::hex << a;
        }
        gb_context_destroy(ctx);
        gb_context_destroy(before);
    }
}

} // namespace
