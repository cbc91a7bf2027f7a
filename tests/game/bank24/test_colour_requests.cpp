// The colour request handler of bank 0x24: each code's transfer, the queued code moving up, and
// the tile-set selector entries at the start of banks 0x2A and 0x2B.
#include <gtest/gtest.h>

#include "runtime/devices/ppu.h"
#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kHandler = 0x7800;
// Addresses below 0x4000 belong to the fixed ROM bank, so these routines stay reachable whichever
// bank is mapped above them.
constexpr u16 kBgFromPointer = 0x18AF, kObjFromPointer = 0x18DA, kTilePair = 0x1952, kCopyBank1 = 0x1A76;

// The home bank's uploads and copies are the game's own routines: their calls are watched (not
// 0x18B7, which 0x18AF runs on into without a call).
struct WatchUploads {
    // Hooks left by another test are cleared before the four watches go in, so a call list holds
    // these addresses alone.
    WatchUploads()
    {
        rig_clear_hooks();
        for (u16 a : {kBgFromPointer, kObjFromPointer, kTilePair, kCopyBank1})
            rig_watch(a);
    }
    // Clearing in the destructor also covers a test that a failed ASSERT leaves early, so no watch
    // reaches the next test.
    ~WatchUploads() { rig_clear_hooks(); }
};

// Bank, page and low byte all enter the value, so a right offset in the wrong bank or block shows:
// 0x4200 gives 0xEC in bank 0x2A and 0xF3 in bank 0x2B, and 0x5200 in bank 0x2A gives 0x1C.
u8 pattern(u16 bank, u16 addr) { return (u8)(bank * 7 + (addr >> 8) * 3 + addr); }

std::vector<u8> block(u16 bank, u16 first, u32 len)
{
    std::vector<u8> v(len);
    for (u32 i = 0; i < len; i++)
        v[i] = pattern(bank, (u16)(first + i));
    return v;
}

// Palette sets of bank 0x26, the tile blocks of banks 0x2A and 0x2B, and a source for code 8.
RigCart request_cartridge()
{
    RigCart cart = rig_game_cart();
    // The 0x80 bytes are two sets of 64 back to back: BG at 0x7870 and OBJ at 0x78B0.
    rig_table(&cart, 0x26, 0x7870, block(0x26, 0x7870, 0x80));
    // 0x2800 bytes are five blocks of 0x800, at 0x4200, 0x4A00, 0x5200, 0x5A00 and 0x6200.
    for (u16 bank : {0x2A, 0x2B})
        rig_table(&cart, bank, 0x4200, block(bank, 0x4200, 0x2800));
    rig_table(&cart, 0x24, 0x7E00, block(0x24, 0x7E00, 0x200)); // free space after the bank's code
    return cart;
}

u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }

// Both WRAM banks' palette buffers hold different bytes, so a read from the wrong bank shows.
void fill_buffers(GBContext* m)
{
    // Bank n starts at n * 0x1000 in the array, so offset 0x200 is address 0xD200. The first 64
    // bytes serve as BG palettes and the next 64, from 0xD240, as OBJ palettes.
    for (u16 i = 0; i < 0x80; i++) {
        m->wram[0x1000 + 0x200 + i] = (u8)(0xA0 + i); // bank 1
        m->wram[0x2000 + 0x200 + i] = (u8)(0x10 + i); // bank 2
    }
}

std::vector<u8> bg_palettes(const GBContext* ctx)
{
    // 64 bytes are 8 palettes of 4 colours with 2 bytes each.
    return std::vector<u8>(ctx->ppu->bg_palette_ram, ctx->ppu->bg_palette_ram + 64);
}
std::vector<u8> obj_palettes(const GBContext* ctx)
{
    return std::vector<u8>(ctx->ppu->obj_palette_ram, ctx->ppu->obj_palette_ram + 64);
}
// Rebuilds what fill_buffers put into bank 2. The address must lie between wD200 and wD240 for all
// 64 bytes to be in the filled part; wD240 starts at 0x10 + 0x40 = 0x50.
std::vector<u8> bank2_buffer(u16 addr)
{
    std::vector<u8> v(64);
    for (u16 i = 0; i < 64; i++)
        v[i] = (u8)(0x10 + (addr - wD200) + i);
    return v;
}

RigSetup posted(u8 code, u8 follow_up, const RigSetup& more = nullptr)
{
    // The setup captures by value, so it keeps its own copy of the extra step and can run after
    // the arguments are gone.
    return [=](GBContext* m) {
        rig_select_bank(m, 0x24);
        rig_set(m, {rLCDC, 0x00}); // served in VBlank: every upload byte lands
        fill_buffers(m);
        // The pointers are stored high byte first: sA1DC = 0x78 and sA1DD = 0x70 make 0x7870.
        rig_poke(m, sA1DC, 0x78); // BG 26:7870
        rig_poke(m, sA1DD, 0x70);
        rig_poke(m, sA1DE, 0x78); // OBJ 26:78B0
        rig_poke(m, sA1DF, 0xB0);
        rig_poke(m, hFFF8, code);
        rig_poke(m, hFFF7, follow_up);
        // The extra step runs last so that a case can replace the pointers and banks set above.
        if (more)
            more(m);
    };
}

// What every served request leaves: the code copied, the follow-up moved up, bank 0x24 mapped
// and the shadow untouched.
void expect_served(GBContext* ctx, u8 code, u8 follow_up)
{
    EXPECT_EQ(rig_peek(ctx, hFFF9), code);
    EXPECT_EQ(rig_peek(ctx, hFFF8), follow_up);
    // The follow-up slot must be emptied; a code left there would move up again on the next call
    // and be served over and over.
    EXPECT_EQ(rig_peek(ctx, hFFF7), 0);
    EXPECT_EQ(ctx->rom_bank, 0x24);
    EXPECT_EQ(rig_peek(ctx, sA24E), 0x24);
}

// Codes 1 to 3 upload through the stored pointers, while 4 and 5 first set the BG pointer to wD200
// and leave it there. A later code 1 therefore reads work RAM from whichever bank is selected,
// which the last case shows with bank 3. Code 6 changes the BG palettes without a call to a
// watched address and keeps the pointer. Codes 4 to 6 end with WRAM bank 1 selected.
TEST(ColourRequests, PaletteCodes)
{
    WatchUploads watch;
    RigCart cart = request_cartridge();
    const std::vector<u8> rom_bg = block(0x26, 0x7870, 64), rom_obj = block(0x26, 0x78B0, 64);
    struct Case {
        const char* name;
        u8 code;
        RigSetup more;
        std::vector<u16> calls;
        std::vector<u8> bg, obj; // empty: untouched (left at 0)
        u16 pointer_after;       // sA1DC/sA1DD
        u8 wram_bank_after;
    };
    const std::vector<u8> none;
    std::vector<u8> bank3(64);
    // The bytes count down, while the buffers of banks 1 and 2 count up, so neither of those can
    // pass for bank 3.
    for (u16 i = 0; i < 64; i++)
        bank3[i] = (u8)(0xE0 - i);
    const Case cases[] = {
        {"1: BG from ROM bank 0x26", 1, nullptr, {kBgFromPointer}, rom_bg, none, 0x7870, 1},
        {"2: OBJ from ROM bank 0x26", 2, nullptr, {kObjFromPointer}, none, rom_obj, 0x7870, 1},
        {"3: both", 3, nullptr, {kBgFromPointer, kObjFromPointer}, rom_bg, rom_obj, 0x7870, 1},
        {"4: BG from wD200 of bank 2, OBJ from the pointer with bank 2 still selected", 4,
         [](GBContext* m) {
             // The OBJ pointer becomes 0xD240, so the expected bytes come from the second half of
             // bank 2's buffer, not from ROM.
             rig_poke(m, sA1DE, 0xD2);
             rig_poke(m, sA1DF, 0x40);
         },
         {kBgFromPointer, kObjFromPointer}, bank2_buffer(wD200), bank2_buffer(wD240), wD200, 1},
        {"5: BG from wD200 of bank 2", 5, nullptr, {kBgFromPointer}, bank2_buffer(wD200), none, wD200,
         1},
        {"6: BG from wD240 of bank 2, the pointer kept", 6, nullptr, {}, bank2_buffer(wD240), none, 0x7870, 1},
        {"1 after a 5: the pointer wD200 reads the bank selected at the time", 1,
         [](GBContext* m) {
             rig_poke(m, sA1DC, 0xD2);
             rig_poke(m, sA1DD, 0x00);
             for (u16 i = 0; i < 64; i++)
                 m->wram[0x3000 + 0x200 + i] = (u8)(0xE0 - i); // bank 3
             rig_set(m, {rSVBK, 3});
         },
         {kBgFromPointer}, bank3, none, wD200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, posted(c.code, 0, c.more), kHandler);
        expect_served(ctx, c.code, 0);
        EXPECT_EQ(rig_call_addrs(ctx), c.calls);
        // An empty expectation skips the comparison.
        if (!c.bg.empty()) {
            EXPECT_EQ(bg_palettes(ctx), c.bg);
        }
        if (!c.obj.empty()) {
            EXPECT_EQ(obj_palettes(ctx), c.obj);
        }
        EXPECT_EQ(rig_peek(ctx, sA1DC) << 8 | rig_peek(ctx, sA1DD), c.pointer_after);
        EXPECT_EQ(ctx->wram_bank, c.wram_bank_after);
        gb_context_destroy(ctx);
    }
}

// Code 7 fills two blocks of 0x800 bytes at 0x8000: a chosen one for VRAM bank 0 and the fixed one
// at 0x4A00 for bank 1. Selectors 0x00, 0x01 and 0x10 have their own source, and the other values
// tried here fall to 0x6200.
TEST(ColourRequests, TileSetByTheSelectorAndTheVariant)
{
    WatchUploads watch;
    RigCart cart = request_cartridge();
    struct Case {
        u8 selector, variant;
        u16 bank, source;
    };
    const Case cases[] = {
        {0x00, 0, 0x2A, 0x4200}, {0x01, 0, 0x2A, 0x5200}, {0x10, 0, 0x2A, 0x5A00}, {0x11, 0, 0x2A, 0x6200},
        {0x02, 0, 0x2A, 0x6200}, {0xFF, 0, 0x2A, 0x6200}, {0x00, 1, 0x2B, 0x4200}, {0x10, 1, 0x2B, 0x5A00},
        {0x01, 2, 0x2A, 0x5200}, // only 1 selects bank 0x2B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sA21A " << std::hex << (int)c.selector << " hFFF6 " << (int)c.variant);
        GBContext* ctx = rig_call_modes(cart, posted(7, 0, [&](GBContext* m) {
            rig_poke(m, sA21A, c.selector);
            rig_poke(m, hFFF6, c.variant);
        }), kHandler);
        expect_served(ctx, 7, 0);
        // One call to the pair routine, with bank 0x24 recorded, accounts for both blocks.
        EXPECT_EQ(rig_calls(ctx), (std::vector<RigCall>{{kTilePair, 0x24}}));
        // The step of 0x7F samples a different low byte each time and stops at 0x7F0, so the
        // block's last byte is checked on its own below.
        for (u16 i = 0; i < 0x800; i += 0x7F) {
            ASSERT_EQ(ctx->vram[i], pattern(c.bank, (u16)(c.source + i))) << i;
            ASSERT_EQ(vram1(ctx, (u16)(0x8000 + i)), pattern(c.bank, (u16)(0x4A00 + i))) << i;
        }
        EXPECT_EQ(ctx->vram[0x7FF], pattern(c.bank, (u16)(c.source + 0x7FF)));
        EXPECT_EQ(ctx->vram_bank, 0);
        EXPECT_EQ(rig_peek(ctx, sA21A), c.selector); // only read
        gb_context_destroy(ctx);
    }
}

// The handler does not select VRAM bank 0 for the first block. Entered with bank 1 selected, it
// sends both blocks there, and the second replaces the first: 0x8010 ends with the byte from
// 0x4A10, while bank 0 keeps its 0x5C.
TEST(ColourRequests, TileSetFirstBlockGoesToTheVramBankSelectedOnEntry)
{
    RigCart cart = request_cartridge();
    GBContext* ctx = rig_call_modes(cart, posted(7, 0, [](GBContext* m) {
        rig_poke(m, sA21A, 0x00);
        rig_set(m, {rVBK, 1});
        m->vram[0x10] = 0x5C;
    }), kHandler);
    EXPECT_EQ(ctx->vram[0x10], 0x5C); // bank 0 untouched
    EXPECT_EQ(vram1(ctx, 0x8010), pattern(0x2A, 0x4A10));
    EXPECT_EQ(ctx->vram_bank, 0);
    gb_context_destroy(ctx);
}

// Codes 8 and 9 take source, count and destination from three register pairs, each high byte
// first. The waiting code 2 must only move up: the call lists show no OBJ upload in the same call.
TEST(ColourRequests, CopyCodesUseThePairRegisters)
{
    WatchUploads watch;
    RigCart cart = request_cartridge();
    struct Case {
        const char* name;
        u8 code;
        u16 source, count, dest;
        std::vector<u16> calls;
    };
    const Case cases[] = {
        {"8: byte copy from ROM bank 0x24 into work RAM", 8, 0x7F00, 0x0005, 0xC300, {}},
        {"9: copy into VRAM bank 1", 9, 0x7F00, 0x0008, 0x9800, {kCopyBank1}},
        // counts with both bytes non-zero
        {"8: more than a page", 8, 0x7E00, 0x0105, 0xC300, {}},
        {"9: more than a page", 9, 0x7E10, 0x0108, 0x9800, {kCopyBank1}},
    };
    constexpr u8 kMark = 0x5A; // the byte after the copy
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(cart, posted(c.code, 0x02, [&](GBContext* m) {
            rig_poke(m, sA1EA, (u8)(c.source >> 8));
            rig_poke(m, sA1EB, (u8)c.source);
            rig_poke(m, sA1EC, (u8)(c.count >> 8));
            rig_poke(m, sA1ED, (u8)c.count);
            rig_poke(m, sA1EE, (u8)(c.dest >> 8));
            rig_poke(m, sA1EF, (u8)c.dest);
            // The first address behind the copy gets a mark, 0xC405 for 0x0105 bytes at 0xC300, so
            // one byte too many shows.
            const u16 after = (u16)(c.dest + c.count);
            if (c.dest >= 0xC000)
                rig_poke(m, after, kMark);
            else
                m->vram[0x2000 + (after - 0x8000)] = kMark;
        }), kHandler);
        expect_served(ctx, c.code, 0x02);
        EXPECT_EQ(rig_call_addrs(ctx), c.calls);
        for (u16 i = 0; i < c.count; i++) {
            u8 got = c.dest >= 0xC000 ? rig_peek(ctx, (u16)(c.dest + i)) : vram1(ctx, (u16)(c.dest + i));
            EXPECT_EQ(got, pattern(0x24, (u16)(c.source + i))) << i;
        }
        const u16 after = (u16)(c.dest + c.count);
        EXPECT_EQ(c.dest >= 0xC000 ? rig_peek(ctx, after) : vram1(ctx, after), kMark) << "past the copy";
        EXPECT_EQ(ctx->vram_bank, 0);
        gb_context_destroy(ctx);
    }
}

// A code without a transfer still goes through the bookkeeping, so it cannot block the one queued
// behind it.
TEST(ColourRequests, UnknownCodesAndTheQueuedFollowUp)
{
    WatchUploads watch;
    RigCart cart = request_cartridge();
    rig_run_cases(cart, {
        {"0x0A: nothing but the bookkeeping", kHandler, {{RIG_ROM_BANK, 0x24}, {hFFF8, 0x0A}, {hFFF7, 0}},
         {{hFFF9, 0x0A}, {hFFF8, 0}, {hFFF7, 0}}},
        {"0xFF with a follow-up: it still moves up", kHandler, {{RIG_ROM_BANK, 0x24}, {hFFF8, 0xFF}, {hFFF7, 5}},
         {{hFFF9, 0xFF}, {hFFF8, 5}, {hFFF7, 0}}},
        {"3 then 7: the palettes now, the tile set next", kHandler,
         {{RIG_ROM_BANK, 0x24}, {hFFF8, 3}, {hFFF7, 7}, {sA1DC, 0x78}, {sA1DD, 0x70}, {sA1DE, 0x78}, {sA1DF, 0xB0}},
         {{hFFF9, 3}, {hFFF8, 7}, {hFFF7, 0}, {RIG_ROM_BANK, 0x24}}},
    });
    // The 3-then-7 pair over two served VBlanks: the second call copies the tile set.
    GBContext* ctx = rig_call_modes(cart, posted(3, 7, [](GBContext* m) { rig_poke(m, sA21A, 0x10); }), kHandler);
    EXPECT_EQ(rig_call_addrs(ctx), (std::vector<u16>{kBgFromPointer, kObjFromPointer}));
    // The first call's list is dropped so that the check below sees the second call alone.
    rig_forget_calls(ctx);
    ASSERT_TRUE(rig_call(ctx, kHandler).returned);
    EXPECT_EQ(rig_peek(ctx, hFFF9), 7);
    EXPECT_EQ(rig_peek(ctx, hFFF8), 0);
    // Selector 0x10 with variant 0 takes the first block from 0x5A00 in bank 0x2A.
    EXPECT_EQ(ctx->vram[0], pattern(0x2A, 0x5A00));
    EXPECT_EQ(rig_call_addrs(ctx).front(), kTilePair);
    gb_context_destroy(ctx);
}

// Both entries keep the high nibble of sA21A, replace the low one and post code 7. The same cases
// run in both banks because each carries its own copy of the entries.
TEST(TileSetSelectors, SetTheLowNibbleAndPostTheTileSet)
{
    RigCart cart = rig_game_cart();
    std::vector<RigCase> cases;
    for (u16 bank : {0x2A, 0x2B}) {
        cases.push_back({"0x4000: low nibble 1", 0x4000, {{RIG_ROM_BANK, bank}, {sA21A, 0x10}, {hFFF8, 0}},
                         {{sA21A, 0x11}, {hFFF8, 7}, {RIG_A, 7}}});
        // 0xFB becomes 0xF1, which setting a bit alone would not give. The 2 already waiting in
        // hFFF8 is replaced by 7, not queued.
        cases.push_back({"0x4000 from 0xFB", 0x4000, {{RIG_ROM_BANK, bank}, {sA21A, 0xFB}, {hFFF8, 2}},
                         {{sA21A, 0xF1}, {hFFF8, 7}, {RIG_A, 7}}});
        cases.push_back({"0x4010: low nibble 0", 0x4010, {{RIG_ROM_BANK, bank}, {sA21A, 0x11}, {hFFF8, 0}},
                         {{sA21A, 0x10}, {hFFF8, 7}, {RIG_A, 7}}});
        cases.push_back({"0x4010 from 0x0F", 0x4010, {{RIG_ROM_BANK, bank}, {sA21A, 0x0F}, {hFFF8, 0}},
                         {{sA21A, 0x00}, {hFFF8, 7}, {RIG_A, 7}}});
        cases.push_back({"0x4010 from 0x9E", 0x4010, {{RIG_ROM_BANK, bank}, {sA21A, 0x9E}, {hFFF8, 0}},
                         {{sA21A, 0x90}, {hFFF8, 7}, {RIG_A, 7}}});
    }
    rig_run_cases(cart, cases);
}

TEST(ColourRequests, Layout)
{
    rig_expect_entries(0x24, {{"func_24_7800", 0x7800}});
    // The uploads' and copies' call sites and return points, and the end step.
    rig_expect_starts(0x24, {0x780A, 0x780D, 0x7814, 0x7817, 0x781E, 0x7821, 0x7824, 0x783A, 0x783D, 0x7840,
                             0x785B, 0x785E, 0x7875, 0x7878, 0x78B8, 0x78BB, 0x78D9, 0x78DC, 0x78FB, 0x78FE,
                             0x7900});
    EXPECT_EQ(rig_code_at(0x24, 0x78D6), 0x78D5); // an operand byte
    EXPECT_EQ(rig_code_at(0x24, 0x7911), 0x7911); // the last instruction before 0x7912
    for (u16 bank : {0x2A, 0x2B}) {
        rig_expect_starts(bank, {0x4000, 0x4010, 0x401D});
        // This is the range the tile blocks are planted in, 0x4200 + 0x2800 - 1 = 0x69FF, so the
        // test tables cover no instruction.
        rig_expect_no_code(bank, {{0x4200, 0x69FF}});
    }
    rig_expect_entries(0x2A, {{"func_2a_4000", 0x4000}, {"func_2a_4010", 0x4010}});
    rig_expect_entries(0x2B, {{"func_2b_4000", 0x4000}, {"func_2b_4010", 0x4010}});
    rig_expect_translated(0x24, {0x7800, 0x780D, 0x78BB, 0x78FE, 0x7900});
}

} // namespace
