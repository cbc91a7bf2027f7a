// Bringing up the scene screens: each loader's tiles and background map in VRAM with the LCD
// off, its colour chain through the palette hook and the attribute map to the start routine of
// its screen, and the RET that returns to the loader's caller (also when the colour toggle
// entered the loader by far jump); each start routine's sub-mode, scene table, pictures of the
// progress bytes, first values, LCD and song.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene_fixture.h"

using namespace scene;

namespace {

struct LoaderCase {
    int sub_mode;
    bool shared; // the shared tiles follow the colour variant
    u16 tiles_bank, tiles, map_bank, map, map_size;
};

const LoaderCase kLoaders[] = {
    {1, true, 0x0E, 0x4200, 0x0E, 0x7000, 0x400}, {2, true, 0x0E, 0x5A00, 0x0E, 0x7240, 0x400},
    {3, false, 0x0D, 0x5A00, 0x0E, 0x76C0, 0x400}, {4, true, 0x10, 0x4200, 0x0E, 0x7480, 0x240},
    {5, true, 0x0E, 0x5A00, 0x0E, 0x7900, 0x400}, {6, true, 0x11, 0x4200, 0x0E, 0x7B40, 0x400},
    {7, true, 0x11, 0x5A00, 0x0E, 0x7D80, 0x400}, {8, true, 0x0E, 0x4200, 0x10, 0x7000, 0x400},
};

// Every source the loaders copy from holds its pattern (overlapping sources agree).
RigCart loading_cart()
{
    RigCart cart = rig_game_cart();
    place_pattern(&cart, 0x24, 0x7400, 0x400);
    place_pattern(&cart, 0x0D, 0x4000, 0x200);
    for (const LoaderCase& c : kLoaders) {
        place_pattern(&cart, c.tiles_bank, c.tiles, 0x1600);
        place_pattern(&cart, c.map_bank, c.map, c.map_size);
    }
    // The block drawer of bank 0x18 finds every block's tile list empty: the maps stay as copied.
    std::vector<u8> blocks;
    for (int n = 0; n < 0x100; n++)
        blocks.push_back(0xF0), blocks.push_back(0x7F);
    rig_table(&cart, 0x18, 0x63EA, blocks);
    rig_table(&cart, 0x18, 0x7FF0, {0xFF});
    return cart;
}

// The chain after the copies: the hook (in its bank), the attribute map's tail in bank 0x29, the
// start routine back in bank 0x0F.
std::vector<RigCall> chain_of(int n)
{
    std::vector<RigCall> chain;
    if (n == 7)
        chain.push_back({kSceneSevenTiles, 0x29});
    chain.push_back({kPaletteHook[n], 0x26});
    chain.push_back({kAttributeTail, 0x29});
    chain.push_back({kStart[n], 0x0F});
    return chain;
}

std::vector<RigCall> calls_at(const GBContext* ctx, const std::vector<u16>& of)
{
    std::vector<RigCall> out;
    for (const RigCall& c : rig_calls(ctx))
        if (std::find(of.begin(), of.end(), c.addr) != of.end())
            out.push_back(c);
    return out;
}

class SceneLoading : public RigTest {
protected:
    void SetUp() override
    {
        RigTest::SetUp();
        map::watch_screen_routines();
        cart = loading_cart();
        for (int n = 1; n <= 8; n++)
            rig_watch(kStart[n]), rig_watch(kPaletteHook[n]);
        rig_watch(kLcdOff);
        rig_watch(kAttributeTail);
        rig_watch(kSceneSevenTiles);
    }
};

TEST_F(SceneLoading, EachLoaderFillsVramWithTheLcdOffAndEndsInItsScreensStartRoutine)
{
    for (const LoaderCase& c : kLoaders) {
        for (u8 variant : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "sub-mode " << c.sub_mode << ", colour variant " << (int)variant);
            GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
                scene_machine(m);
                rig_poke(m, hFFF6, variant);
                for (u16 a = 0x9800; a < 0x9C00; a++)
                    rig_poke(m, a, 0x5A);
            }, kLoader[c.sub_mode]);
            const u16 shared = variant == 1 ? 0x7600 : 0x7400;
            EXPECT_TRUE(c.shared ? vram_holds(ctx, 0x8000, 0x24, shared, 0x200) : vram_holds(ctx, 0x8000, 0x0D, 0x4000, 0x200))
                << "the shared tiles";
            EXPECT_TRUE(vram_holds(ctx, 0x8200, c.tiles_bank, c.tiles, 0x1600)) << "the screen's tiles";
            // Sub-mode 7's map runs past the end of its bank: its last 0x180 bytes come from
            // 0x8000 on, the shared tiles copied just before.
            const u32 in_rom = std::min<u32>(c.map_size, 0x8000u - c.map);
            EXPECT_TRUE(vram_holds(ctx, 0x9800, c.map_bank, c.map, in_rom)) << "the background map";
            if (in_rom < c.map_size) {
                EXPECT_TRUE(vram_holds(ctx, (u16)(0x9800 + in_rom), 0x24, shared, c.map_size - in_rom))
                    << "the map's bytes past the bank";
            }
            if (c.sub_mode == 4) {
                // Rows 18-23 kept, rows 24-31 blank but for the last byte.
                EXPECT_EQ(rig_peek(ctx, 0x9A40), 0x5A);
                EXPECT_EQ(rig_peek(ctx, 0x9AFF), 0x5A);
                for (u16 a = 0x9B00; a < 0x9BFF; a++)
                    ASSERT_EQ(rig_peek(ctx, a), 0x7E) << std::hex << a;
                EXPECT_EQ(rig_peek(ctx, 0x9BFF), 0x5A);
            }
            const std::vector<u16> copies = c.shared ? std::vector<u16>{kLcdOff, kSharedTiles, kBankCopy, kBankCopy, kBankCopy}
                                                     : std::vector<u16>{kLcdOff, kBankCopy, kBankCopy, kBankCopy};
            EXPECT_EQ(map::calls_among(ctx, {kLcdOff, kSharedTiles, kBankCopy}), copies);
            EXPECT_EQ(calls_at(ctx, {kSceneSevenTiles, kPaletteHook[c.sub_mode], kAttributeTail, kStart[c.sub_mode]}),
                      chain_of(c.sub_mode));
            EXPECT_EQ(rig_peek(ctx, sA68B), c.sub_mode);
            EXPECT_EQ(rig_peek(ctx, rLCDC), 0xC3);
            EXPECT_EQ(ctx->rom_bank, 0x0F);
            gb_context_destroy(ctx);
        }
    }
}

TEST_F(SceneLoading, ColourToggleFarJumpsReloadTheScreenAndReturnToItsOwnCaller)
{
    // The toggle stands at 24:7AA2: the loader by far jump, nothing pushed.
    for (int n : {1, 2, 3, 5, 6, 8}) {
        SCOPED_TRACE(n);
        RigCart row = cart;
        GBContext* ctx = rig_call_modes(row, [&](GBContext* m) {
            scene_machine(m);
            rig_select_bank(m, 0x24);
            rig_poke(m, sA68B, (u8)n); // the toggle restarts the screen shown
            rig_poke(m, hFFF6, 0);     // and turns the variant to 1
        }, 0x7AA2);
        EXPECT_EQ(rig_peek(ctx, sA68B), n);
        EXPECT_TRUE(vram_holds(ctx, 0x8000, n == 3 ? 0x0D : 0x24, n == 3 ? 0x4000 : 0x7600, 0x200));
        EXPECT_EQ(calls_at(ctx, {kPaletteHook[n], kAttributeTail, kStart[n]}), chain_of(n));
        gb_context_destroy(ctx);
    }
}

// ---- start routines ------------------------------------------------------------------------------

struct StartCase {
    int sub_mode;
    std::vector<RigVal> set;    // progress bytes and records before the call
    std::vector<RigVal> expect; // besides what every start routine does
    std::vector<u16> calls;     // among the scene's services
};

const std::vector<u16> kServices = {kObjectSet, kDrawBlocks, kDrawRecords, kSoundFrame, kPositionRecord};

// Every start routine: its sub-mode, the LCD on, no new press, the frame counter from 0, its song.
std::vector<RigVal> common_end(int n)
{
    return {{sA68B, (u16)n}, {rLCDC, 0xC3}, {hFF81, 0x00}, {sA69A, 0x00}, {sA468, kSong[n]}, {RIG_ROM_BANK, 0x0F}};
}

// Junk in every first value a start routine gives, so that the zeros show.
const std::vector<RigVal> kJunk = {{sA6B0, 0x55}, {sA6B1, 0x55}, {sA783, 0x55}, {sA7BD, 0x55}, {sA7BE, 0x55},
                                   {sA7BF, 0x55}, {sA6A5, 0x55}, {sA6A6, 0x55}, {sA6A7, 0x55}, {sA6A8, 0x55},
                                   {sA6AC, 0x55}, {sA6AD, 0x55}, {sA7AA, 0x55}, {sA79D, 0x55}, {sA79E, 0x55},
                                   {sA79F, 0x55}, {sA78B, 0x55}, {sA27E, 0x55}, {sA280, 0x55}, {sA690, 0x55},
                                   {sA844, 0x08}, {hFF81, 0x11}, {sA69A, 0x13}, {rLCDC, 0x00}};

// Metasprite bytes of records first..: 0x0E where the progress byte's bit 7 is set.
std::vector<RigVal> shown(u16 first_record_byte, const std::vector<bool>& bits)
{
    std::vector<RigVal> v;
    for (size_t i = 0; i < bits.size(); i++)
        v.push_back({(u16)(first_record_byte + 3 * i), (u16)(bits[i] ? 0x0E : 0xFF)});
    return v;
}

void run_start_cases(const std::vector<StartCase>& cases)
{
    RigCart cart = rig_game_cart();
    log_scene_table(&cart);
    log_block_draws(&cart);
    std::vector<RigCase> rows;
    for (const StartCase& c : cases) {
        std::vector<RigVal> set = kJunk;
        set.insert(set.end(), c.set.begin(), c.set.end());
        std::vector<RigVal> expect = common_end(c.sub_mode);
        expect.insert(expect.end(), c.expect.begin(), c.expect.end());
        const int n = c.sub_mode;
        const std::vector<u16> calls = c.calls;
        rows.push_back({"", kStart[n], set, expect, 0, scene_machine, [n, calls](GBContext* m) {
            SCOPED_TRACE(n);
            EXPECT_EQ(scene_table(m), kSceneTable[n]);
            EXPECT_EQ(map::calls_among(m, kServices), calls);
        }});
    }
    rig_run_cases(cart, rows);
}

TEST(SceneStart, EachRoutineSetsItsSubModeTableValuesAndSong)
{
    const std::vector<u16> drawn = {kObjectSet, kDrawRecords, kSoundFrame};
    run_start_cases({
        // Sub-mode 2: record 0 hidden by its bit; records 4-8 by sA849-sA84D.
        {2,
         {{sA849, 0x80}, {sA84A, 0x00}, {sA84B, 0xFF}, {sA84C, 0x7F}, {sA84D, 0x80}, {sA6B7, 0x01}},
         [] {
             auto v = shown(sA6C3, {true, false, true, false, true});
             v.insert(v.end(), {{sA6B7, 0xFF}, {sA6B0, 0}, {sA6B1, 0}, {sA7BE, 0}, {sA7BF, 0}, {sA783, 0x10}});
             return v;
         }(),
         drawn},
        {2, {{sA849, 0}, {sA84A, 0}, {sA84B, 0}, {sA84C, 0}, {sA84D, 0x7F}, {sA6B7, 0x01}},
         {{sA6B7, 0x01}, {sA6CF, 0xFF}}, drawn},
        // Sub-mode 5: records 4-6; the flyer starts at 0xA0.
        {5, {{sA85D, 0x80}, {sA85E, 0x00}, {sA85F, 0x80}},
         [] {
             auto v = shown(sA6C3, {true, false, true});
             v.insert(v.end(), {{sA6B0, 0}, {sA6B1, 0}, {sA783, 0}, {sA6A7, 0xA0}});
             return v;
         }(),
         drawn},
        // Sub-mode 3: the figure counts as walking; records 4-7 and record 0 (sA86B). The byte
        // after the four is not one of them: record 8 stays.
        {3, {{sA853, 0x80}, {sA854, 0x00}, {sA855, 0x80}, {sA856, 0x00}, {(u16)(sA856 + 1), 0x80}, {sA86B, 0x80},
             {sA6CF, 0x55}},
         [] {
             auto v = shown(sA6C3, {true, false, true, false});
             v.push_back({sA6CF, 0x55});
             v.insert(v.end(), {{sA6B7, 0x0E}, {sA844, 0x21}, {sA690, 0}, {sA6B0, 0}, {sA6B1, 0}, {sA783, 0}});
             return v;
         }(),
         drawn},
        // Sub-mode 4: records 4-5 and record 10 (sA871); the byte after sA871 shows nothing.
        {4, {{sA858, 0x80}, {sA859, 0x00}, {sA871, 0x00}, {(u16)(sA871 + 1), 0x80}, {sA6D8, 0x55}},
         [] {
             auto v = shown(sA6C3, {true, false});
             v.insert(v.end(), {{sA6D5, 0xFF}, {sA6D8, 0x55}, {sA6B0, 0}, {sA6B1, 0}, {sA783, 0}, {sA7BD, 0}});
             return v;
         }(),
         drawn},
        // Sub-mode 1: record 2 hidden by sA851's bit; records 3-6 by sA84E-sA851.
        {1, {{sA84E, 0x80}, {sA84F, 0x00}, {sA850, 0x00}, {sA851, 0x80}, {sA6BD, 0x01}},
         [] {
             auto v = shown(sA6C0, {true, false, false, true});
             v.insert(v.end(), {{sA6BD, 0xFF}, {sA6A8, 0}, {sA6A7, 0}, {sA6AD, 0}, {sA6AC, 0}, {sA6A6, 0}, {sA6A5, 0},
                                {sA7BE, 0}, {sA7BF, 0}});
             return v;
         }(),
         drawn},
        // Sub-mode 8: drawn inside the table's set-up only; the view from the position record,
        // the background palette last.
        {8, {}, {{sA7AA, 0}, {sA27E, 0xE4}}, {kObjectSet, kSoundFrame, kPositionRecord}},
        // Sub-mode 7: the palette shadows first, drawn inside the table's set-up only.
        {7, {}, {{sA27E, 0xE1}, {sA280, 0x39}, {sA79E, 0}, {sA79D, 0}, {sA79F, 1}, {sA78B, 0x17}},
         {kObjectSet, kSoundFrame}},
    });
}

TEST(SceneStart, SubModeSixPlacesItsFigureAndBlocksByTheProgressBits)
{
    const std::vector<u16> calls = {kObjectSet, kDrawBlocks, kDrawRecords, kSoundFrame};
    auto row = [&](u8 b862, u8 b863, u8 b864, u8 b865, u8 x, u8 y, u8 block2, u8 block3) {
        auto v = shown(sA6CC, {(b862 & 0x80) != 0, (b863 & 0x80) != 0, (b864 & 0x80) != 0, (b865 & 0x80) != 0});
        v.insert(v.end(), {{sA6C4, 0x4A}, {sA6BB, x}, {sA6BC, y}, {sA7D8, block2}, {sA7DB, block3}, {sA6B0, 0},
                           {sA6B1, 0}, {sA783, 0}});
        return StartCase{6, {{sA862, b862}, {sA863, b863}, {sA864, b864}, {sA865, b865}}, v, calls};
    };
    run_start_cases({
        row(0x00, 0x00, 0x00, 0x00, 0x4C, 0x10, 0x06, 0x09),
        row(0x80, 0x80, 0x80, 0x80, 0x5C, 0x13, 0x08, 0x0B),
        row(0x00, 0x80, 0x00, 0x7F, 0x4C, 0x10, 0x08, 0x09),
        row(0x00, 0x00, 0x80, 0x00, 0x4C, 0x10, 0x06, 0x0B),
    });
}

TEST(SceneStart, SubModeTwoEventsChangeRecordNineAfterTheDrawing)
{
    // The scene's object set gives record 9 the picture 0x40; the set is drawn as it is loaded,
    // then once more by the start routine, both before the event.
    RigCart cart = rig_game_cart();
    std::vector<Record> sprites(10, Record{0x00, 0x00, 0xFF});
    sprites[9] = {0x30, 0x40, 0x40};
    place_object_set(&cart, kSceneTable[2], sprites, {});
    log_record_draws(&cart);
    GBContext* ctx = rig_call_modes(cart, [](GBContext* m) {
        scene_machine(m);
        rig_poke(m, sA84A, 0x01);
        rig_poke(m, sA86C, 0x00);
        rig_poke(m, sA840, 0x23);
        rig_poke(m, sA2B4, 0x00);
    }, kStart[2]);
    EXPECT_EQ(record_draws(ctx), (std::vector<u8>{0x40, 0x40}));
    EXPECT_EQ(rig_peek(ctx, sA6D2), 0x6D);
    gb_context_destroy(ctx);
}

TEST(SceneStart, ProgressLoopRunsOnIntoTheBlockStepOfSubModeThree)
{
    // Sub-mode 3 arriving at 0x32 with the gate open: the event arms the run with block 0x10
    // (not drawn); on an eighth frame each of the two loops of the progress bits then runs on
    // into a step of the run.
    // The scene's object set: blocks 0x55 and 0x66 in list records 0 and 1, drawn as the set is
    // loaded.
    RigCart cart = rig_game_cart();
    place_object_set(&cart, kSceneTable[3], {}, {{0x02, 0x03, 0x55}, {0x04, 0x05, 0x66}});
    log_block_draws(&cart);
    for (u8 frame : {0x08, 0x09}) {
        SCOPED_TRACE(frame);
        GBContext* ctx = rig_call_modes(cart, [&](GBContext* m) {
            scene_machine(m);
            rig_poke(m, sA840, 0x32);
            rig_poke(m, sA2B4, 0x01);
            rig_poke(m, sA224, 0x00);
            rig_poke(m, sA853, 0x00);
            rig_poke(m, sA69A, frame);
            rig_poke(m, sA460, 0x00);
        }, kStart[3]);
        const bool step = frame == 0x08;
        EXPECT_EQ(rig_peek(ctx, sA840), 0x6B);
        EXPECT_EQ(rig_peek(ctx, sA7BA), 0xFF);
        EXPECT_EQ(rig_peek(ctx, sA7D2), step ? 0x12 : 0x10);
        EXPECT_EQ(rig_peek(ctx, sA460), step ? 0x06 : 0x00);
        using Draws = std::vector<std::pair<u8, u8>>;
        const u8 other = rig_peek(ctx, sA7D5);
        const Draws draws = step ? Draws{{0x55, other}, {0x11, other}, {0x12, other}} : Draws{{0x55, other}};
        EXPECT_EQ(block_draws(ctx), draws);
        gb_context_destroy(ctx);
    }
}

} // namespace
