// The closing sequence's VBlank tails (bank 0x1A): OAM, SCX, the text rows and the six-tile
// patch, the two tile wipes, and the interrupt's end (bank, frame-done flag, registers, RETI).
#include <gtest/gtest.h>

#include "closing_fixture.h"

namespace {

using namespace closing;

// Stand-ins for the home bank's VBlank handler: AF, BC, DE and HL pushed, then on to a tail.
constexpr u16 kToText = 0x7F00, kToWipeIn = 0x7F10, kToWipeOut = 0x7F20;
// The text sits in the stretch from 0x4656 to 0x5DFF that the layout test holds free of code, so
// planting rows here overwrites no instruction. The font's 0x300 bytes end at 0x4955, well before
// it.
constexpr u16 kText = 0x5800;

// Neighbouring addresses differ by 13, so a font read that is one byte off shows: 0x4656 gives
// 0x63 and 0x4657 gives 0x70.
u8 font_byte(u16 addr) { return (u8)(addr * 13 + 5); }
// These read the two VRAM banks straight from the array, where bank 1 starts 0x2000 after bank 0,
// so the result does not depend on the bank a tail leaves selected.
u8 vram0(const GBContext* ctx, u16 addr) { return ctx->vram[addr - 0x8000]; }
u8 vram1(const GBContext* ctx, u16 addr) { return ctx->vram[0x2000 + (addr - 0x8000)]; }

RigCart vblank_cartridge(const std::vector<u8>& text)
{
    RigCart cart = closing_cartridge();
    for (u16 at : {kToText, kToWipeIn, kToWipeOut}) {
        // A jump is used and not a call, because the tail pops the four register pairs and returns
        // from the interrupt itself; another return address on the stack would shift every pop.
        // The operand goes low byte first, so 0x4528 ends the stub as C3 28 45.
        u16 tail = at == kToText ? 0x4528 : at == kToWipeIn ? 0x45E5 : 0x4626;
        rig_stub(&cart, 0x1A, at, {0xF5, 0xC5, 0xD5, 0xE5, 0xC3, (u8)tail, (u8)(tail >> 8)});
    }
    // 0x300 bytes are 24 blocks of 32, the whole range the wipe in reads: its highest offset is
    // 0x1F + 0x20 * 23 = 0x2FF.
    std::vector<u8> font(0x300);
    for (u16 i = 0; i < font.size(); i++)
        font[i] = font_byte((u16)(0x4656 + i));
    rig_table(&cart, 0x1A, 0x4656, font);
    rig_table(&cart, 0x1A, kText, text);
    return cart;
}

// In VBlank (the LCD off stands for it here), the interrupted code's registers and a sprite
// buffer to copy, IME off as the handler leaves it.
std::vector<RigVal> interrupted(std::vector<RigVal> more)
{
    // The start values differ from the ones expected afterwards wherever a tail must write: rSCX
    // 0x33 has to become 0, hFF82 0 has to become 1 and IME has to come on. The text pointer is
    // kept low byte first, sA273 = 0x00 and sA274 = 0x58.
    std::vector<RigVal> v = {{RIG_ROM_BANK, 0x1A}, {rLCDC, 0x00}, {rSCX, 0x33}, {hFF82, 0}, {RIG_IME, 0},
                             {RIG_A, 0x12},        {RIG_BC, 0x3456}, {RIG_DE, 0x789A}, {RIG_HL, 0xBCDE},
                             {RIG_FZ, 1},          {RIG_FC, 1},      {sA2E2, 0},       {sA2D6, 0},
                             {sA273, (u16)(kText & 0xFF)}, {sA274, (u16)(kText >> 8)}, {sA2D8, 0}};
    // A case's own values go last because they may repeat a default. The patch case gives sA2E2 as
    // 0 from the list above and then as 0xFF, and counts on the later one.
    v.insert(v.end(), more.begin(), more.end());
    return v;
}
// The end of every tail: the registers back, the bank from the shadow, the flag, IME on.
std::vector<RigVal> finished(std::vector<RigVal> more)
{
    // Both flags are expected set along with A, so AF has to come back from the stack as a pair; a
    // tail that only reloaded A would lose them.
    std::vector<RigVal> v = {{RIG_A, 0x12}, {RIG_BC, 0x3456}, {RIG_DE, 0x789A}, {RIG_HL, 0xBCDE}, {RIG_FZ, 1},
                             {RIG_FC, 1},   {RIG_IME, 1},     {hFF82, 1},       {RIG_ROM_BANK, 0x1A}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

void setup_vblank(GBContext* m)
{
    closing_machine_setup(m);
    // The 160 bytes run from 1 to 0xA0 with no repeat and no zero, so a copy that is shifted or
    // stops early shows in OAM.
    for (u16 i = 0; i < 0xA0; i++)
        rig_poke(m, (u16)(sA100 + i), (u8)(i + 1));
    // Both VRAM banks get the same mark, 0x5D. The checks take a cell that still holds it as one
    // the tail did not write.
    for (u16 a = 0x8000; a < 0xA000; a++)
        m->vram[a - 0x8000] = m->vram[0x2000 + a - 0x8000] = 0x5D;
}

void expect_oam(GBContext* ctx)
{
    for (u16 i = 0; i < 0xA0; i++)
        ASSERT_EQ(ctx->oam[i], (u8)(i + 1)) << i;
}

// A row of text: characters, a space, a 0xFF and a 0x00 inside; then the next row's first byte.
const std::vector<u8> kRow = {'0', '1', '9', ':', 'A', ' ', 'Z', 0xFF, 0x00, 0xFE, 'a', 0x2F, ' ', ' ', 0x30, 0x31,
                              0x32, 0x33, 0x34, 0x35};
// The expected tile is the character less 0x30, wrapping in a byte, with the space as the one
// exception. '0' gives 0x00, 'A' gives 0x11, 0xFF gives 0xCF, 0x00 gives 0xD0, and 0x2F wraps to
// 0xFF, the same tile as a space.
std::vector<u8> row_tiles()
{
    std::vector<u8> t;
    for (u8 b : kRow)
        t.push_back(b == 0x20 ? 0xFF : (u8)(b - 0x30));
    return t;
}

void expect_row(const GBContext* ctx, u16 at, const std::vector<u8>& tiles)
{
    for (u16 i = 0; i < 20; i++)
        ASSERT_EQ(vram0(ctx, (u16)(at + i)), tiles[i]) << std::hex << at << "+" << i;
    // The 21st cell must keep the mark, so a row writes exactly 20 tiles.
    EXPECT_EQ(vram0(ctx, (u16)(at + 20)), 0x5D);
}

// sA2D6 counts the rows still to print and also picks the map row, 0x9AA0 - 0x20 * count: 4 prints
// at 0x9A20, 3 at 0x9A40, 2 at 0x9A60 and 1 at 0x9A80. Only with a count of 0 does the tail look
// at sA2E2 for the patch. The text's end, 0xFE, is noticed after a row is drawn, which sets sA2D8
// to 0xFF and leaves the pointer on the 0xFE.
TEST(ClosingVblank, TextRowsAndThePatch)
{
    std::vector<u8> text = kRow;
    text.push_back(0xFE); // the end right after the row
    text.push_back(0xFF); // a blank row
    RigCart cart = vblank_cartridge(text);
    const u16 kTextEnd = kText + 20;
    // Wraps a case's own check so that the sprite copy and the scroll reset are tested with every
    // one, whatever else the frame did.
    auto with = [](std::function<void(GBContext*)> f) {
        return [f](GBContext* ctx) {
            expect_oam(ctx);
            EXPECT_EQ(rig_peek(ctx, rSCX), 0);
            f(ctx);
        };
    };
    auto untouched_map = [](GBContext* ctx) {
        EXPECT_EQ(vram0(ctx, 0x9948), 0x5D);
        EXPECT_EQ(vram0(ctx, 0x9A20), 0x5D);
    };
    std::vector<RigCase> cases = {
        {"nothing to print: OAM, SCX and the end only", kToText, interrupted({}), finished({{sA2D6, 0}})},
        {"the patch", kToText, interrupted({{sA2E2, 0xFF}}), finished({{sA2E2, 0}}), 0, setup_vblank, with([](GBContext* ctx) {
             // The patch is two map rows of three cells, 0x20 apart, and its tile numbers step by
             // 0x10 from one row to the next.
             const u16 at[6] = {0x9948, 0x9949, 0x994A, 0x9968, 0x9969, 0x996A};
             const u8 tile[6] = {0x89, 0x8A, 0x8B, 0x99, 0x9A, 0x9B};
             for (int i = 0; i < 6; i++)
                 EXPECT_EQ(vram0(ctx, at[i]), tile[i]);
             EXPECT_EQ(vram0(ctx, 0x994B), 0x5D);
         })},
        {"the first row of a page; the end of the text seen after it", kToText, interrupted({{sA2D6, 4}, {sA2E2, 0xFF}}),
         finished({{sA2D6, 3}, {sA2D8, 0xFF}, {sA2E2, 0xFF}, {sA273, (u16)(kTextEnd & 0xFF)},
                   {sA274, (u16)(kTextEnd >> 8)}}),
         0, setup_vblank, with([](GBContext* ctx) {
             expect_row(ctx, 0x9A20, row_tiles());
             EXPECT_EQ(vram0(ctx, 0x9948), 0x5D); // the patch waits for a frame without a row
             EXPECT_EQ(vram1(ctx, 0x9A20), 0x5D);
         })},
        {"the last row of a page: 256 frames before the next", kToText,
         interrupted({{sA2D6, 1}, {sA266, 0x44}, {sA267, 0x00}}),
         finished({{sA2D6, 0}, {sA266, 0x00}, {sA267, 0x01}, {sA2D8, 0xFF}}), 0, setup_vblank,
         with([](GBContext* ctx) { expect_row(ctx, 0x9A80, row_tiles()); })},
        {"a blank row: one byte, palette 5 on map row 17 whichever row it is", kToText,
         interrupted({{sA2D6, 2}, {sA273, (u16)((kTextEnd + 1) & 0xFF)}, {sA274, (u16)((kTextEnd + 1) >> 8)}}),
         finished({{sA2D6, 1}, {sA2D8, 0}, {sA273, (u16)((kTextEnd + 2) & 0xFF)}}), 0, setup_vblank,
         with([](GBContext* ctx) {
             // 0xFF means a blank row only as a row's first byte; inside kRow it prints as tile
             // 0xCF. The pointer moves from 0x5815 to 0x5816, one byte and not 20.
             expect_row(ctx, 0x9A60, std::vector<u8>(20, 0xFF));
             // 0x9A20 is map row 17, since 0x220 / 0x20 = 17. The tiles of this case go to row 19
             // at 0x9A60, whose attributes must stay as they were.
             for (u16 i = 0; i < 20; i++)
                 ASSERT_EQ(vram1(ctx, (u16)(0x9A20 + i)), 0x05) << i;
             EXPECT_EQ(vram1(ctx, 0x9A34), 0x5D);
             EXPECT_EQ(vram1(ctx, 0x9A60), 0x5D);
             EXPECT_EQ(ctx->vram_bank, 0);
         })},
        {"0xFE first in a row is a character", kToText,
         interrupted({{sA2D6, 3}, {sA273, (u16)(kTextEnd & 0xFF)}, {sA274, (u16)(kTextEnd >> 8)}}),
         finished({{sA2D6, 2}}), 0, setup_vblank,
         with([](GBContext* ctx) {
             // The row starts on the 0xFE that ended the earlier case: 0xFE - 0x30 = 0xCE, then
             // 0xFF - 0x30 = 0xCF because that byte is no longer first.
             EXPECT_EQ(vram0(ctx, 0x9A40), 0xCE);
             EXPECT_EQ(vram0(ctx, 0x9A41), 0xCF);
         })},
    };
    for (RigCase& c : cases) {
        // The shared checks compare OAM with the pattern setup_vblank writes, so a case that names
        // no setup still needs this one.
        if (!c.setup)
            c.setup = setup_vblank;
        if (!c.check)
            c.check = with(untouched_map);
    }
    rig_run_cases(cart, cases);
}

// Each wipe counts down first and then uses the new count as its byte offset, so a counter of 0x20
// handles offset 0x1F and a counter of 1 handles offset 0. The wipe in takes 32 frames with 24
// bytes each, the wipe out 16 frames with 48 bytes each; both cover 0x9000 to 0x92FF. Reaching 0
// loads the other wipe's counter.
TEST(ClosingVblank, TileWipes)
{
    RigCart cart = vblank_cartridge({0});
    auto wipe_in = [](u8 offset) {
        return [offset](GBContext* ctx) {
            for (u16 k = 0; k < 24; k++) {
                u16 o = (u16)(offset + 0x20 * k);
                ASSERT_EQ(vram0(ctx, (u16)(0x9000 + o)), font_byte((u16)(0x4656 + o))) << k;
            }
            // The next offset must be untouched in this frame. The mask keeps it in the first
            // block, so offset 0x1F looks at 0x9000.
            EXPECT_EQ(vram0(ctx, (u16)(0x9000 + ((offset + 1) & 0x1F))), 0x5D);
            // This is where a 25th step would land: 0x20 * 24 = 0x300.
            EXPECT_EQ(vram0(ctx, 0x9300 + offset), 0x5D);
        };
    };
    auto wipe_out = [](u8 offset) {
        return [offset](GBContext* ctx) {
            for (u16 k = 0; k < 48; k++)
                ASSERT_EQ(vram0(ctx, (u16)(0x9000 + offset + 0x10 * k)), 0) << k;
            // Offsets run within one 16-byte tile here, so the neighbour of 0x0F is 0.
            EXPECT_EQ(vram0(ctx, (u16)(0x9000 + ((offset + 1) & 0x0F))), 0x5D);
            EXPECT_EQ(vram0(ctx, 0x9300 + offset), 0x5D);
        };
    };
    std::vector<RigCase> cases = {
        {"wipe in: offset 31 first", kToWipeIn, interrupted({{sA2DB, 0x20}, {sA2DA, 0}}),
         finished({{sA2DB, 0x1F}, {sA2DA, 0}}), 0, setup_vblank, wipe_in(0x1F)},
        {"wipe in: the last offset arms the wipe out", kToWipeIn, interrupted({{sA2DB, 1}, {sA2DA, 0}}),
         finished({{sA2DB, 0}, {sA2DA, 0x10}}), 0, setup_vblank, wipe_in(0)},
        {"wipe out: offset 15 first", kToWipeOut, interrupted({{sA2DA, 0x10}, {sA2DB, 0}}),
         finished({{sA2DA, 0x0F}, {sA2DB, 0}}), 0, setup_vblank, wipe_out(0x0F)},
        {"wipe out: the last offset arms the wipe in", kToWipeOut, interrupted({{sA2DA, 1}, {sA2DB, 0}}),
         finished({{sA2DA, 0}, {sA2DB, 0x20}}), 0, setup_vblank, wipe_out(0)},
    };
    rig_run_cases(cart, cases);
}

TEST(ClosingLayout, EntriesStartsAndData)
{
    rig_expect_entries(0x1A, {{"func_1a_4000", 0x4000}, {"func_1a_400f", 0x400F}, {"func_1a_4016", 0x4016},
                              {"func_1a_4042", 0x4042}, {"func_1a_4063", 0x4063}, {"func_1a_409e", 0x409E},
                              {"func_1a_4125", 0x4125}, {"func_1a_4139", 0x4139}, {"func_1a_4149", 0x4149},
                              {"func_1a_418b", 0x418B}, {"func_1a_41d2", 0x41D2}, {"func_1a_41fd", 0x41FD},
                              {"func_1a_421e", 0x421E}, {"func_1a_4241", 0x4241}, {"func_1a_4267", 0x4267},
                              {"func_1a_428e", 0x428E}, {"func_1a_42ba", 0x42BA}, {"func_1a_42ee", 0x42EE},
                              {"func_1a_430f", 0x430F}, {"func_1a_4398", 0x4398}, {"func_1a_43bd", 0x43BD},
                              {"func_1a_4400", 0x4400}, {"func_1a_445f", 0x445F}, {"func_1a_4492", 0x4492},
                              {"func_1a_44c5", 0x44C5}, {"func_1a_44e0", 0x44E0}, {"func_1a_4520", 0x4520},
                              {"func_1a_4528", 0x4528}, {"func_1a_45e5", 0x45E5}, {"func_1a_4626", 0x4626},
                              {"func_1a_5e00", 0x5E00}, {"func_1a_5e10", 0x5E10}, {"func_1a_5e3e", 0x5E3E},
                              {"func_1a_6281", 0x6281}});
    // Return points, the jumps to the palette routines, the loop heads that other code reaches.
    rig_expect_starts(0x1A, {0x4012, 0x4015, 0x4019, 0x40AE, 0x40B1, 0x4145, 0x4187, 0x418E, 0x4191, 0x4277,
                             0x427A, 0x43F8, 0x4408, 0x440B, 0x448E, 0x4491, 0x44C2, 0x44DC, 0x44DF, 0x4514,
                             0x4517, 0x452B, 0x45A6, 0x45AF, 0x5E6C});
    // Both ends of a range belong to it: 0x401A to 0x4041 stops right before the entry at 0x4042,
    // and 0x4148 stands alone between a jump and the entry at 0x4149.
    rig_expect_no_code(0x1A, {{0x401A, 0x4041}, {0x4148, 0x4148}, {0x418A, 0x418A}, {0x4367, 0x4397},
                              {0x43FB, 0x43FF}, {0x444F, 0x445E}, {0x4518, 0x451F}, {0x45A9, 0x45AE},
                              {0x4656, 0x5DFF}, {0x5EC1, 0x6280}});
    // The lookup gives the start of the instruction that covers a byte, so the third byte of the
    // jump at 0x4145 answers 0x4145.
    EXPECT_EQ(rig_code_at(0x1A, 0x4147), 0x4145); // inside the jump
    EXPECT_EQ(rig_code_at(0x1A, 0x4188), 0x4187);
    rig_expect_translated(0x1A, {0x4000, 0x400F, 0x4012, 0x4015, 0x4528, 0x452B, 0x45AF, 0x6281, 0x5E6C});
}

} // namespace
