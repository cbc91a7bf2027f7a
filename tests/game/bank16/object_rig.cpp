#include "tests/game/bank16/object_rig.h"

const u8 kProfile[44] = {
    // 16:7488: speeding up
    1, 1, 1, 1, 2, 1, 2, 2, 2, 2, 3, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4,
    // 16:749E: slowing down to a stop
    4, 4, 4, 3, 3, 3, 3, 2, 3, 2, 2, 2, 1, 2, 1, 1, 1, 1, 0, 1, 0, 0};

namespace {

// LD A,n; LD [sAF2F],A
std::vector<u8> store_pattern(u8 pattern) { return {0x3E, pattern, 0xEA, (u8)sAF2F, (u8)(sAF2F >> 8)}; }

// Ground at (X, Y): the pattern 0x88, bit 3 cleared unless Y is in the top four pixels of its
// block row and that row is at or below the column's floor.
std::vector<u8> ground_probe()
{
    std::vector<u8> code = store_pattern(0x88);
    const std::vector<u8> rest = {0xF0, 0xD4,      0xE6,
                                  0x0C, 0x20,      0x13, // LDH A,[hFFD4]; AND 0x0C; JR NZ,none
                                  0xF0, 0xD1,      0xCB,
                                  0x37, 0xE6,      0x0F,
                                  0xF6, 0xE0,            // LDH A,[hFFD1]; SWAP A; AND 0x0F; OR 0xE0
                                  0x6F, 0x26,      0xA0, // LD L,A; LD H,0xA0: the column's floor row
                                  0xF0, 0xD4,      0xCB,
                                  0x37, 0xE6,      0x0F, // LDH A,[hFFD4]; SWAP A; AND 0x0F
                                  0xBE, 0xD0,            // CP [HL]; RET NC
                                  0x21, (u8)sAF2F, (u8)(sAF2F >> 8),
                                  0xCB, 0x9E,      0xC9}; // none: LD HL,sAF2F; RES 3,[HL]; RET
    code.insert(code.end(), rest.begin(), rest.end());
    return code;
}

// A wall 7 pixels to one side: the pattern, its bit cleared unless that column holds a wall.
std::vector<u8> wall_probe(bool plus_x)
{
    const u8 bit = plus_x ? 0 : 1;
    std::vector<u8> code = store_pattern(plus_x ? 0x11 : 0x22);
    const std::vector<u8> rest = {0xF0,
                                  0xD1,
                                  (u8)(plus_x ? 0xC6 : 0xD6),
                                  0x07, // LDH A,[hFFD1]; ADD/SUB 7
                                  0xCB,
                                  0x37,
                                  0xE6,
                                  0x0F,
                                  0xF6,
                                  0xF0,
                                  0x6F,
                                  0x26,
                                  0xA0, // SWAP A; AND 0x0F; OR 0xF0; LD L,A; LD H,0xA0
                                  0x7E,
                                  0xA7,
                                  0xC0, // LD A,[HL]; AND A; RET NZ
                                  0x21,
                                  (u8)sAF2F,
                                  (u8)(sAF2F >> 8),
                                  0xCB,
                                  (u8)(0x86 | bit << 3),
                                  0xC9}; // LD HL,sAF2F; RES bit,[HL]; RET
    code.insert(code.end(), rest.begin(), rest.end());
    return code;
}

} // namespace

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
    rig_table(&cart, kObjectBank, 0x75A2, {0xFE, 0x01, 0xFF, 0x02});
    rig_table(&cart, kObjectBank, 0x75D3, {0xFE, 0x01, 0x01});
    rig_table(&cart, kObjectBank, 0x7669, {0xFF, 0x01, 0x01, 0xFF, 0xFF, 0x01, 0x01, 0xFF});
    rig_stub(&cart, 0x02, 0x4358, ground_probe());
    rig_stub(&cart, 0x02, 0x441A, wall_probe(true));
    rig_stub(&cart, 0x02, 0x443C, wall_probe(true));
    rig_stub(&cart, 0x02, 0x44C8, wall_probe(false));
    rig_stub(&cart, 0x02, 0x44EA, wall_probe(false));
    return cart;
}

void object_flat_terrain(GBContext* ctx, u8 row)
{
    for (u16 c = 0; c < 16; c++) {
        rig_poke(ctx, (u16)(kFloorRows + c), row);
        rig_poke(ctx, (u16)(kWallColumns + c), 0);
    }
}

std::vector<RigVal> in_bank16(std::vector<RigVal> set)
{
    set.insert(set.begin(), RigVal{RIG_ROM_BANK, kObjectBank});
    return set;
}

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

void object_set_player(GBContext* ctx, u16 ref_x, u16 ref_y)
{
    rig_poke16(ctx, sAF30, ref_x);
    rig_poke16(ctx, sAF32, ref_y);
}

void object_call(GBContext* ctx, u16 entry, RigMode mode)
{
    rig_select_bank(ctx, kObjectBank);
    RigCallOptions opt;
    opt.mode = mode;
    RigResult r = rig_call(ctx, entry, opt);
    EXPECT_TRUE(r.returned) << std::hex << "16:" << entry << ": " << r.failure;
}

GBContext* object_sequence(const RigCart& cart, const RigSetup& setup, const ObjectScript& script)
{
    GBContext* m[3] = {rig_game_machine(cart, setup), rig_reference_machine(cart), rig_game_machine(cart, setup)};
    m[RIG_INTERPRETED]->sp = 0xA8FF;
    if (setup)
        setup(m[RIG_INTERPRETED]);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(rig_mode_name((RigModeKind)k));
        script(m[k], k == RIG_STEPPED ? RIG_SINGLE_STEP : RIG_RUN);
        if (k != RIG_INTERPRETED) {
            EXPECT_EQ(rig_unexplained_fallbacks(m[k]), "") << "ran in the interpreter outside every stub";
        }
    }
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_STEPPED], "the single-stepped run differs from the translated run");
    rig_expect_same_end(m[RIG_TRANSLATED], m[RIG_INTERPRETED], "the interpreted run differs from the translated run");
    EXPECT_EQ(rig_calls(m[RIG_STEPPED]), rig_calls(m[RIG_TRANSLATED])) << "the calls single-stepped";
    EXPECT_EQ(rig_calls(m[RIG_INTERPRETED]), rig_calls(m[RIG_TRANSLATED])) << "the calls interpreted";
    rig_destroy(m[RIG_INTERPRETED]);
    rig_destroy(m[RIG_STEPPED]);
    return m[RIG_TRANSLATED];
}
