// The block map's lookup at its edges and beyond, the background-map address of a position and
// back, the tile read of a position; the joypad read; the scroll shadows.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gb_ops.h"
#include "tests/game/bank00/player_rig.h"

namespace {

// Runs game routines at fixed addresses on a rig machine and compares the registers and memory
// they leave with worked-out values. The block-map and scroll tests fill tables of inputs and
// expected results and hand them to the rig in one go; the tile and joypad tests set up a machine,
// call the routine and check the returned context themselves. Positions go in through the words at
// hFFB7 (Y) and hFFB9 (X), and background cells pass through sA205 (low byte) and sA206 (high
// byte).
constexpr u16 kBlockAt = 0x1F2F, kTileAt = 0x1FB1, kMapCell = 0x200C, kPositionOf = 0x202F, kJoypad = 0x1FD2,
              kScroll = 0x2062;

struct BlockCase {
    u16 y, x, addr;
};

TEST(BlockMap, LookupAddressAndResults)
{
    RigCart cart = rig_game_cart();
    // The address is 0xB0 plus the low byte of Y >> 4 as high byte, and the low byte of X >> 4 as
    // low byte. Y 0x0234 gives 0x23 + 0xB0 = 0xD3 and X 0x0120 gives 0x12, so 0xD312; Y 0x1234
    // lands there too because its top digit is cut off. Y 0xFFF0 wraps to 0xAF.
    const BlockCase cases[] = {
        {0x0000, 0x0000, 0xB000}, {0x000F, 0x000F, 0xB000}, {0x02FF, 0x0FFF, 0xDFFF},
        {0x0234, 0x0120, 0xD312}, {0x1234, 0x0120, 0xD312}, {0x0234, 0xF120, 0xD312},
        {0x0300, 0x0010, 0xE001}, {0xFFF0, 0x0155, 0xAF15}, {0x0010, 0x0FF0, 0xB1FF},
    };
    std::vector<RigCase> table;
    std::vector<std::string> names;
    // The cases keep raw pointers into these strings, so the vector must not reallocate while it
    // is filled; without the reserve, earlier names would dangle.
    names.reserve(std::size(cases));
    for (const BlockCase& c : cases) {
        names.push_back("Y " + std::to_string(c.y) + " X " + std::to_string(c.x));
        // Mixing both address bytes makes the planted block depend on where it lies: 0xD312 holds
        // 0x12 ^ 0xD3 = 0xC1. A read from a neighbouring row or column then shows up in A.
        const u8 kind = (u8)(c.addr ^ (c.addr >> 8));
        const u16 held_at = c.addr >= 0xE000 ? c.addr - 0x2000 : c.addr; // past the map: the echo of work RAM
        // Carry goes in set and must come out clear, while BC, DE and the Y word must survive.
        // Zero is expected just when the low address byte is 0, as for 0xB000.
        RigCase rc{names.back().c_str(),
                   kBlockAt,
                   {{RIG_WORD | hFFB7, c.y},
                    {RIG_WORD | hFFB9, c.x},
                    {held_at, kind},
                    {RIG_BC, 0x1234},
                    {RIG_DE, 0x5678},
                    {RIG_FC, 1}},
                   {{RIG_A, kind},
                    {RIG_HL, c.addr},
                    {RIG_BC, 0x1234},
                    {RIG_DE, 0x5678},
                    {RIG_FC, 0},
                    {RIG_FZ, (u16)((c.addr & 0xFF) == 0)},
                    {RIG_WORD | hFFB7, c.y}}};
        table.push_back(rc);
    }
    rig_run_cases(cart, table);
}

// Bytes wrap before the division by 8: the row is (y - 0x10) >> 3 and the column (x - 8) >> 3,
// counted from 0x9800 with 0x20 cells a row. Y 0x18, X 0x10 is row 1, column 1, so 0x9821; Y 0x0F
// wraps to 0xFF, row 31, so 0x9BE0.
struct CellCase {
    u8 y, x;
    u16 cell;
};

TEST(BlockMap, BackgroundMapCell)
{
    RigCart cart = rig_game_cart();
    const CellCase cases[] = {
        {0x10, 0x08, 0x9800}, {0x17, 0x0F, 0x9800}, {0x18, 0x10, 0x9821}, {0x0F, 0x08, 0x9BE0},
        {0x0F, 0x07, 0x9BFF}, {0x00, 0x00, 0x9BDF}, {0x8F, 0x87, 0x99EF}, {0x10, 0x07, 0x981F},
    };
    std::vector<RigCase> table;
    std::vector<std::string> names;
    names.reserve(std::size(cases));
    for (const CellCase& c : cases) {
        names.push_back("Y " + std::to_string(c.y) + " X " + std::to_string(c.x));
        // The high bytes of the position are left at 0x5A: only the low bytes count.
        table.push_back({names.back().c_str(),
                         kMapCell,
                         {{hFFB7, c.y}, {hFFB8, 0x5A}, {hFFB9, c.x}, {hFFBA, 0x5A}},
                         {{RIG_HL, c.cell},
                          {sA205, (u16)(c.cell & 0xFF)},
                          {sA206, (u16)(c.cell >> 8)},
                          {RIG_A, (u16)(c.cell >> 8)},
                          {RIG_B, 0x08},
                          {RIG_DE, 0x0020}}});
    }
    rig_run_cases(cart, table);
}

// The tile at a position, read twice after mode 0 and the two ANDed; bit 3 of 0xA207 reads the
// second map.
TEST(BlockMap, TileAtAPosition)
{
    RigCart cart = rig_game_cart();
    // 0xF7 sets every bit except bit 3, so it must still read the first map.
    for (u8 flags : {0x00, 0x08, 0xF7}) {
        SCOPED_TRACE(flags);
        const bool second = flags & 0x08;
        const u16 cell = (u16)((second ? 0x9C00 : 0x9800) + 3 * 0x20 + 5);
        // Bit 7 of LCDC turns the display on, so the read is tried with it off (0x00) and on
        // (0x91).
        for (u8 lcdc : {0x00, 0x91}) {
            GBContext* ctx = rig_call_modes(
                cart,
                [&](GBContext* m) {
                    rig_set(m, {rLCDC, lcdc});
                    rig_set(m, {rSCY, 0x03}); // the waits read the LCD's mode, not the scroll
                    // VRAM offset 0x1800 is address 0x9800. The two tiles share no bits, so if the
                    // two reads came from different maps their AND would be 0 and match neither.
                    m->vram[0x1800 + 3 * 0x20 + 5] = 0x3C;
                    m->vram[0x1C00 + 3 * 0x20 + 5] = 0xC3;
                    rig_poke(m, sA207, flags);
                    rig_poke(m, hFFB7, 0x28);
                    rig_poke(m, hFFB9, 0x30);
                },
                kTileAt);
            EXPECT_EQ(ctx->a, second ? 0xC3 : 0x3C);
            EXPECT_EQ(gb_hl(ctx), cell);
            EXPECT_EQ(rig_peek(ctx, sA206), cell >> 8);
            gb_context_destroy(ctx);
        }
    }
}

// X is column * 8 + 8 and Y is row * 8 - 8, both as bytes, but rows 0 and 1 come out 3 higher, as
// 0xFB and 0x03. This does not undo the cell lookup: cell 0x9865 gives Y 0x10, while the lookup
// reaches row 3 from Y 0x28.
struct PositionCase {
    u16 cell;
    u8 y, x;
};

TEST(BlockMap, PositionOfACell)
{
    RigCart cart = rig_game_cart();
    const PositionCase cases[] = {
        {0x9800, 0xFB, 0x08}, {0x9820, 0x03, 0x08}, {0x9840, 0x08, 0x08},
        {0x9865, 0x10, 0x30}, {0x9BFF, 0xF0, 0x00}, {0x9A1F, 0x78, 0x00},
    };
    std::vector<RigCase> table;
    std::vector<std::string> names;
    names.reserve(std::size(cases));
    for (const PositionCase& c : cases) {
        names.push_back("cell " + std::to_string(c.cell));
        table.push_back({names.back().c_str(),
                         kPositionOf,
                         {{sA205, (u16)(c.cell & 0xFF)}, {sA206, (u16)(c.cell >> 8)}, {RIG_FC, 1}},
                         {{hFFB7, c.y}, {hFFB9, c.x}}});
    }
    rig_run_cases(cart, table);
}

// ---- the joypad ---------------------------------------------------------------------------------------

// The joypad state a machine reads: directions and buttons, 1 = pressed (Right, Left, Up, Down in
// the high nibble as the masks have them).
u8 g_pad[2];
// The hardware reads a pressed key as 0, hence the inversion: held 0xC8 becomes 0xF3 for
// directions and 0xF7 for buttons. The machine keeps a pointer to the array, which therefore has
// to outlive this call; a later press overwrites it for every machine using it.
void press(GBContext* m, u8 held)
{
    g_pad[0] = (u8) ~(held >> 4);
    g_pad[1] = (u8) ~(held & 0x0F);
    m->joypad = g_pad;
}

// The new keys are those held now and not before: before 0x80 and held 0xC8 leave 0x48.
struct PadCase {
    const char* name;
    u8 before, held;
    u8 newly;
};

TEST(Joypad, HeldAndNewMasks)
{
    RigCart cart = rig_game_cart();
    const PadCase cases[] = {
        {"nothing", 0x00, 0x00, 0x00},
        {"A pressed", 0x00, 0x01, 0x01},
        {"A held on", 0x01, 0x01, 0x00},
        {"A let go", 0x01, 0x00, 0x00},
        {"Right and Left together", 0x00, 0x30, 0x30},
        {"all eight", 0x0F, 0xFF, 0xF0},
        {"Down held, Start and Up new", 0x80, 0xC8, 0x48},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = rig_call_modes(
            cart,
            [&](GBContext* m) {
                press(m, c.held);
                rig_poke(m, hFF80, c.before);
                // Filler that differs from the expected results, so a routine that leaves these
                // bytes unwritten fails.
                rig_poke(m, hFF81, 0x5A);
                rig_poke(m, sA2D0, 0x5A);
                m->d = 0x12, m->e = 0x34, m->h = 0x56, m->l = 0x78;
            },
            kJoypad);
        EXPECT_EQ(rig_peek(ctx, hFF80), c.held);
        EXPECT_EQ(rig_peek(ctx, hFF81), c.newly);
        EXPECT_EQ(rig_peek(ctx, sA2D0), c.before);
        EXPECT_EQ(ctx->io[0x00] & 0x30, 0x30) << "no row selected at the end";
        EXPECT_EQ(ctx->a, 0x30);
        EXPECT_EQ(ctx->b, c.held & 0xF0);
        EXPECT_EQ(ctx->c, c.held);
        EXPECT_EQ(ctx->d << 8 | ctx->e, 0x1234);
        EXPECT_EQ(ctx->h << 8 | ctx->l, 0x5678);
        gb_context_destroy(ctx);
    }
}

// Two reads in a row with A held: new on the first, held on both.
TEST(Joypad, TwoPasses)
{
    RigCart cart = rig_game_cart();
    // One machine serves both passes, because the second has to find the first one's held mask in
    // hFF80 as its previous state.
    GBContext* ctx = rig_game_machine(cart, [](GBContext* m) { press(m, 0x01); });
    std::vector<u8> newly, held;
    for (int pass = 0; pass < 2; pass++) {
        ASSERT_TRUE(rig_call(ctx, kJoypad).returned);
        newly.push_back(rig_peek(ctx, hFF81));
        held.push_back(rig_peek(ctx, hFF80));
    }
    EXPECT_EQ(newly, (std::vector<u8>{1, 0}));
    EXPECT_EQ(held, (std::vector<u8>{1, 1}));
    gb_context_destroy(ctx);
}

// ---- the scroll shadows ----------------------------------------------------------------------------------

TEST(Scroll, ShadowsFromTheCamera)
{
    RigCart cart = rig_game_cart();
    // Both shadows are low bytes: SCY is camera Y - 0x48 - (shake & 3) and SCX is camera X - 0x50.
    // Camera Y 0x0100 with shake 0x81 gives 0x00 - 0x48 - 1 = 0xB7. The shake never moves X.
    auto scroll = [](const char* name, u16 cam_y, u16 cam_x, u8 shake, u8 scy, u8 scx) {
        return RigCase{name,
                       kScroll,
                       {{RIG_WORD | hFFC8, cam_y}, {RIG_WORD | hFFCA, cam_x}, {sA2B3, shake}},
                       {{sA2B0, scy}, {sA2B1, scx}, {RIG_A, scx}, {RIG_B, (u16)(shake ? shake & 3 : 0)}}};
    };
    rig_run_cases(cart, {
                            scroll("the view's corner", 0x0048, 0x0050, 0, 0x00, 0x00),
                            scroll("8-bit wrap", 0x0040, 0x0040, 0, 0xF8, 0xF0),
                            scroll("the high bytes never count", 0x0F48, 0x0350, 0, 0x00, 0x00),
                            scroll("shake 0x04: no shake", 0x0148, 0x0180, 0x04, 0x00, 0x30),
                            scroll("shake 0x07: 3 off", 0x0148, 0x0180, 0x07, 0xFD, 0x30),
                            scroll("shake 0x81: 1 off", 0x0100, 0x0080, 0x81, 0xB7, 0x30),
                        });
}

} // namespace
