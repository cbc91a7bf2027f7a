/*
 * Sets up and drives the object tests: it builds the base cartridge, paints the block map, reads
 * and writes the current object's position, and runs calls in bank 16. object_sequence makes three
 * machines from one cartridge, gives each the same setup and script, and compares their end states
 * and calls. Scripts normally go through object_call, which maps the bank before every call.
 */
#include "tests/game/bank16/object_rig.h"

const u8 kProfile[44] = {
    // 16:7488: speeding up
    1, 1, 1, 1, 2, 1, 2, 2, 2, 2, 3, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4,
    // 16:749E: slowing down to a stop
    4, 4, 4, 3, 3, 3, 3, 2, 3, 2, 2, 2, 1, 2, 1, 1, 1, 1, 0, 1, 0, 0};

namespace {

// The map's rows that the tests' positions reach (0xB000-0xDFFF: cartridge RAM, then work RAM).
constexpr u16 kMapRows = 0x30;

// Rows from 0x30 on are dropped, including those that wrapped below zero, since they would land
// past 0xDFFF. The column is not checked: callers keep it below 0x100, or the block would fall
// into the next row.
void put_block(GBContext* ctx, u16 row, u16 column, u8 block)
{
    if (row < kMapRows)
        rig_poke(ctx, (u16)(sB000 + row * 0x100 + column), block);
}

} // namespace

// The low byte goes first: 0x411A becomes 0x1A, 0x41.
std::vector<u8> object_words(std::initializer_list<u16> list)
{
    std::vector<u8> out;
    for (u16 w : list) {
        out.push_back((u8)w);
        out.push_back((u8)(w >> 8));
    }
    return out;
}

RigCart object_cart()
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, kObjectBank, kProfileAt, std::vector<u8>(kProfile, kProfile + sizeof kProfile));
    // The state tables of the shared kinds, as the cartridge holds them.
    rig_table(&cart, kObjectBank, 0x4112, object_words({0x411A, 0x4142, 0x4158, 0x4185}));
    rig_table(&cart, kObjectBank, 0x421E, object_words({0x4226, 0x4253, 0x4271, 0x4282}));
    rig_table(&cart, kObjectBank, 0x42F7, object_words({0x42FB, 0x431A}));
    rig_table(&cart, kObjectBank, 0x43B4, object_words({0x43BC, 0x43E6, 0x4402, 0x4433}));
    rig_table(&cart, kObjectBank, 0x518B, object_words({0x41CE, 0x518F}));
    // The frame steps the cartridge holds after the animation helpers.
    rig_table(&cart, kObjectBank, 0x757A, {0xFF, 0x01, 0xFF, 0x01});
    // Like the lists around it, this one adds up to 0 modulo 256 (-2 + 1 - 1 + 2), so a whole
    // cycle brings the display frame back.
    rig_table(&cart, kObjectBank, 0x75A2, {0xFE, 0x01, 0xFF, 0x02});
    rig_table(&cart, kObjectBank, 0x75D3, {0xFE, 0x01, 0x01});
    rig_table(&cart, kObjectBank, 0x7669, {0xFF, 0x01, 0x01, 0xFF, 0xFF, 0x01, 0x01, 0xFF});
    // The kind defaults of bank 02 (one shape per kind) of the two level sets.
    std::vector<u8> shapes;
    for (u8 k = 0; k < 0x70; k++)
        shapes.push_back(object_default_shape(k));
    // The first level set has room for 0x60 kinds only, because the second set's table starts
    // right behind it at 0x4BC1.
    rig_table(&cart, 0x02, 0x4B61, std::vector<u8>(shapes.begin(), shapes.begin() + 0x60));
    rig_table(&cart, 0x02, 0x4BC1, shapes);
    return cart;
}

// Rewrites every block of the mapped rows, so walls and single blocks must be placed afterwards. A
// floor row of 9 makes rows 9-0x0F, 0x19-0x1F and 0x29-0x2F solid; 0 makes the whole column solid,
// and 0x10 or more leaves it open.
void object_terrain(GBContext* ctx, const u8 (&floor_rows)[16])
{
    for (u16 row = 0; row < kMapRows; row++)
        for (u16 column = 0; column < 0x100; column++)
            put_block(ctx, row, column, (row & 0x0F) >= floor_rows[column & 0x0F] ? kFloorBlock : kOpenBlock);
}

void object_flat_terrain(GBContext* ctx, u8 row)
{
    u8 rows[16];
    for (u8& r : rows)
        r = row;
    object_terrain(ctx, rows);
}

// For Y = 0x102 the rows are 0x0E and 0x0F, and row 0x10 keeps its terrain; for Y = 0x10C they are
// 0x0F and 0x10. Y must be at least 0x13, as the subtraction wraps below that and no block is
// written.
void object_wall(GBContext* ctx, u16 x, u16 y)
{
    const u16 top = (u16)((u16)(y - 0x13) >> 4), bottom = (u16)((u16)(y - 4) >> 4);
    for (u16 row = top; row <= bottom; row++)
        put_block(ctx, row, (u16)((x >> 4) & 0xFF), kWallBlock);
}

void object_block(GBContext* ctx, u16 x, u16 y, u8 block) { put_block(ctx, (u16)(y >> 4), (u16)((x >> 4) & 0xFF), block); }

std::vector<RigVal> in_bank16(std::vector<RigVal> set)
{
    set.insert(set.begin(), RigVal{RIG_ROM_BANK, kObjectBank});
    return set;
}

// `more` comes after the fixed expectations, for what the removed object leaves outside its
// record.
std::vector<RigVal> object_removed(std::vector<RigVal> more)
{
    std::vector<RigVal> out;
    for (u16 a = hFFD0; a <= hFFEF; a++)
        out.push_back({a, 0});
    out.push_back({sAF3E, 2});
    out.push_back({sAF26, 0});
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// X = 0x0123 is stored as 0x01, then 0x23, the reverse of the player's reference words.
void object_set_x(GBContext* ctx, u16 x)
{
    rig_poke(ctx, hFFD0, (u8)(x >> 8));
    rig_poke(ctx, hFFD1, (u8)x);
}

void object_set_y(GBContext* ctx, u16 y)
{
    rig_poke(ctx, hFFD3, (u8)(y >> 8));
    rig_poke(ctx, hFFD4, (u8)y);
}

u16 object_x(const GBContext* ctx) { return (u16)(rig_peek(ctx, hFFD0) << 8 | rig_peek(ctx, hFFD1)); }

u16 object_y(const GBContext* ctx) { return (u16)(rig_peek(ctx, hFFD3) << 8 | rig_peek(ctx, hFFD4)); }

// Takes the reference point, not the player's position: a player at (0x50, 0x60) needs 0x58 and
// 0x80.
void object_set_player(GBContext* ctx, u16 ref_x, u16 ref_y)
{
    rig_poke16(ctx, sAF30, ref_x);
    rig_poke16(ctx, sAF32, ref_y);
}

// Mapping the bank each time keeps a call independent of what an earlier one left mapped. A failed
// return is reported without stopping the script.
void object_call(GBContext* ctx, u16 entry, RigMode mode)
{
    rig_select_bank(ctx, kObjectBank);
    RigCallOptions opt;
    opt.mode = mode;
    RigResult r = rig_call(ctx, entry, opt);
    EXPECT_TRUE(r.returned) << std::hex << "16:" << entry << ": " << r.failure;
}

// The script runs once per machine, so anything it captures by reference must be reset at its
// start; afterwards it holds the values of the last run.
GBContext* object_sequence(const RigCart& cart, const RigSetup& setup, const ObjectScript& script)
{
    GBContext* m[3] = {rig_game_machine(cart, setup), rig_reference_machine(cart), rig_game_machine(cart, setup)};
    // The reference machine is created without the setup, so its stack pointer and settings are
    // supplied here, before the script runs. An empty setup is allowed.
    m[RIG_INTERPRETED]->sp = sA8FF;
    if (setup)
        setup(m[RIG_INTERPRETED]);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(rig_mode_name((RigModeKind)k));
        script(m[k], k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN);
        // The interpreted machine is left out, because running in the interpreter is its whole
        // purpose.
        if (k != RIG_INTERPRETED) {
            EXPECT_EQ(rig_unexplained_fallbacks(m[k]), "") << "ran in the interpreter outside every stub";
        }
    }
    // Both other machines are measured against the translated one, which must therefore stay alive
    // until the call lists are compared too.
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_STEPPED], "the single-stepped run differs from the translated run");
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
    EXPECT_EQ(rig_calls(m[RIG_STEPPED]), rig_calls(m[RIG_TRANSLATED])) << "the calls single-stepped";
    EXPECT_EQ(rig_calls(m[RIG_INTERPRETED]), rig_calls(m[RIG_TRANSLATED])) << "the calls interpreted";
    rig_destroy(m[RIG_INTERPRETED]);
    rig_destroy(m[RIG_STEPPED]);
    return m[RIG_TRANSLATED];
}
