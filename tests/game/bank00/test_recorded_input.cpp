// The game's recorded input: playback frame by frame with its new-press byte, skipped entries,
// the end of a demonstration (Start or the end marker), recording with its count limit and the
// full table.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kRecorded = 0x38B9, kReset = 0x01E5;
constexpr u16 kSoundReset = 0x402D; // the sound driver's soft reset (bank 4)

void place_table(GBContext* m, const std::vector<u8>& table)
{
    // The table is made of pairs, button bits and then a frame count, with 0xFF in the place of
    // the bits as the end marker. Clearing all 256 bytes first leaves count 0 in whatever the
    // given table does not cover.
    for (int i = 0; i < 256; i++)
        rig_poke(m, (u16)(sA300 + i), 0);
    for (size_t i = 0; i < table.size(); i++)
        rig_poke(m, (u16)(sA300 + i), table[i]);
}

// One main-loop frame: the joypad read keeps the old bits in sA2D0 and reads nothing new.
void frame(GBContext* ctx, u8 real_new = 0)
{
    // The old bits must be saved before hFF80 is cleared, since the new presses are worked out
    // against sA2D0.
    rig_poke(ctx, sA2D0, rig_peek(ctx, hFF80));
    rig_poke(ctx, hFF80, 0);
    rig_poke(ctx, hFF81, real_new);
    // A failed ASSERT leaves only this helper, so the calling test would go on to its own checks
    // for that frame.
    ASSERT_TRUE(rig_call(ctx, kRecorded).returned);
}

TEST(RecordedInput, PlaybackFrameByFrame)
{
    // held and pressed give the expected hFF80 and hFF81 for each frame. A press is a bit that is
    // held now and was not held in the frame before: going from 0x02 to 0x03 reports 0x01, and a
    // second entry with the same bits reports nothing.
    struct Case {
        const char* name;
        std::vector<u8> table;
        std::vector<u8> held, pressed;
        u8 shadow = 0x01; // the bank in sA24E
    };
    const Case cases[] = {
        {"two entries of the same bits, then release", {0x10, 3, 0x10, 2, 0x00, 1, 0xFF},
         {0x10, 0x10, 0x10, 0x10, 0x10, 0x00}, {0x10, 0, 0, 0, 0, 0}},
        {"an entry of count 0 is skipped", {0x01, 0, 0x02, 1, 0x03, 2, 0xFF}, {0x02, 0x03, 0x03}, {0x02, 0x01, 0}},
        // Bank 5 is mapped without the shadow: the interrupted code's bank comes back after VBlank.
        {"the bank shadow is left as it was", {0x40, 2, 0xFF}, {0x40, 0x40}, {0x40, 0}, 0x07},
    };
    RigCart cart = rig_game_cart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One machine serves all frames of a case, because the cursor and the counts left in the
        // table carry over from each frame to the next.
        GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
            rig_select_bank(m, c.shadow);
            place_table(m, c.table);
            rig_poke(m, sA2CE, 0x0F);
            rig_poke(m, sA2CF, 0);
            rig_poke(m, hFF80, 0);
        });
        for (size_t f = 0; f < c.held.size(); f++) {
            frame(ctx);
            EXPECT_EQ(rig_peek(ctx, hFF80), c.held[f]) << "frame " << f;
            EXPECT_EQ(rig_peek(ctx, hFF81), c.pressed[f]) << "frame " << f;
            EXPECT_EQ(ctx->rom_bank, 5);
            EXPECT_EQ(rig_peek(ctx, sA24E), c.shadow);
        }
        gb_context_destroy(ctx);
    }
}

// Any low nibble without a high one plays back.
TEST(RecordedInput, PlaybackSingleStepsLikeTheRunLoop)
{
    // The two entries of count 0 are passed within a single call, which leaves the cursor at 4.
    // Playback counts down in the table itself, so the 3 at offset 5 becomes 2. As sA2D0 already
    // holds 0x40, the bit is held but not newly pressed.
    RigCart cart = rig_game_cart();
    for (u8 mode : {0x0F, 0x08, 0x01}) {
        SCOPED_TRACE(testing::Message() << "mode " << (int)mode);
        GBContext* ctx = rig_call_modes(cart, [mode](GBContext* m) {
            place_table(m, {0x01, 0, 0x02, 0, 0x40, 3, 0xFF});
            rig_poke(m, sA2CE, mode);
            rig_poke(m, sA2D0, 0x40);
        }, kRecorded);
        EXPECT_EQ(rig_peek(ctx, hFF80), 0x40);
        EXPECT_EQ(rig_peek(ctx, hFF81), 0x00);
        EXPECT_EQ(rig_peek(ctx, sA2CF), 4);
        EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0x05)), 2);
        gb_context_destroy(ctx);
    }
}

TEST(RecordedInput, DemonstrationEnds)
{
    struct Case {
        const char* name;
        std::vector<u8> table;
        u8 real_new, demo, demo_after;
    };
    const Case cases[] = {
        {"end marker first", {0xFF}, 0, 1, 2},
        {"Start on the real joypad", {0x10, 5, 0xFF}, 0x08, 3, 0},
        {"marker after skipped entries", {0x10, 0, 0x20, 0, 0xFF}, 0, 2, 3},
    };
    RigCart cart = rig_game_cart();
    rig_watch(kSoundReset);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
            place_table(m, c.table);
            rig_poke(m, sA2CE, 0x0F);
            rig_poke(m, sA0F0, c.demo);
            rig_poke(m, hFF81, c.real_new);
        });
        // The end of a demonstration does not return to its caller but goes on to the reset entry,
        // so the run is followed up to that address.
        ASSERT_TRUE(rig_run_to(ctx, kRecorded, kReset));
        EXPECT_EQ(rig_peek(ctx, sA0F0), c.demo_after);
        // The sound driver's reset lies in bank 4, and the shadow must still name that bank when
        // the reset entry is reached.
        EXPECT_EQ(rig_peek(ctx, sA24E), 4);
        EXPECT_EQ(rig_call_addrs(ctx), std::vector<u16>{kSoundReset});
        gb_context_destroy(ctx);
    }
    rig_clear_hooks();
}

TEST(RecordedInput, NeitherModeReturnsAtOnce)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        rig_poke(m, sA2CE, 0);
        rig_poke(m, hFF80, 0x33);
        rig_poke(m, hFF81, 0x08);
    }, kRecorded);
    EXPECT_EQ(rig_peek(ctx, hFF80), 0x33);
    EXPECT_EQ(rig_peek(ctx, hFF81), 0x08);
    gb_context_destroy(ctx);
}

TEST(RecordedInput, RecordingCountsUpTo255)
{
    // A high nibble alone selects recording, and 0xFF shows that it wins over a low nibble that is
    // also set.
    for (u8 mode : {0xF0, 0xFF, 0x10, 0x80}) {
        SCOPED_TRACE(testing::Message() << "mode " << (int)mode);
        RigCart cart = rig_game_cart();
        GBContext* ctx = rig_game_machine(cart, [&](GBContext* m) {
            place_table(m, {});
            rig_poke(m, sA2CE, mode);
        });
        // The 300 frames of one button split into 255 + 45: the entry at offset 2 stops at 255,
        // the largest count a byte holds, and a new entry with the same bits takes the rest.
        for (int f = 0; f < 300; f++) {
            rig_poke(ctx, hFF80, 0x10);
            ASSERT_TRUE(rig_call(ctx, kRecorded).returned);
        }
        // The zeroed entry at the cursor never matches; recording starts at the next one.
        EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0x02)), 0x10);
        EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0x03)), 255);
        EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0x04)), 0x10);
        EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0x05)), 45);
        EXPECT_EQ(rig_peek(ctx, sA2CF), 4);
        EXPECT_EQ(rig_peek(ctx, hFF80), 0x10);
        gb_context_destroy(ctx);
    }
}

TEST(RecordedInput, RecordingFillsTheTable)
{
    RigCart cart = rig_game_cart();
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) {
        place_table(m, {});
        rig_poke(m, sA2CE, 0xF0);
        rig_poke(m, hFF9B, 4);
    });
    // The bits change on every frame, so each frame opens an entry of its own, at offset 2 * (f +
    // 1). Frame 125 writes 0x20 with count 1 at 0xFC, and frame 126 reaches 0xFE, where the end
    // marker goes in place of its bits.
    for (int f = 0; f < 127; f++) {
        rig_poke(ctx, hFF80, (u8)(f & 1 ? 0x20 : 0x10));
        ASSERT_TRUE(rig_call(ctx, kRecorded).returned);
    }
    EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0xFC)), 0x20);
    EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0xFD)), 1);
    EXPECT_EQ(rig_peek(ctx, (u16)(sA300 + 0xFE)), 0xFF);
    EXPECT_EQ(rig_peek(ctx, sA2CF), 0xFE);
    EXPECT_EQ(rig_peek(ctx, hFF9B), 4);
    // A second machine takes over the full table with the cursor on its marker. The first must
    // stay alive until the copy is done. The 0x77 just behind the table would show a write past
    // its 256 bytes.
    GBContext* last = rig_call_modes(cart, [&](GBContext* m) {
        for (int i = 0; i < 256; i++)
            rig_poke(m, (u16)(sA300 + i), rig_peek(ctx, (u16)(sA300 + i)));
        rig_poke(m, sA2CE, 0xF0);
        rig_poke(m, sA2CF, 0xFE);
        rig_poke(m, hFF9B, 4);
        rig_poke(m, hFF80, 0x10);
        rig_poke(m, (u16)(sA300 + 0x100), 0x77);
    }, kRecorded);
    // The full table ends the recording as it stands: nothing appended, not even past its end.
    EXPECT_EQ(rig_peek(last, hFF9B), 6);
    EXPECT_EQ(rig_peek(last, sA2CF), 0xFE);
    EXPECT_EQ(rig_peek(last, (u16)(sA300 + 0xFE)), 0xFF);
    EXPECT_EQ(rig_peek(last, (u16)(sA300 + 0x100)), 0x77);
    gb_context_destroy(last);
    gb_context_destroy(ctx);
}

} // namespace
