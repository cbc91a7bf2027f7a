// The home bank's trampolines: every member of the run maps its bank through the shadow first and
// reaches its target; the call forms map their callers' bank again and pass the target's flags and
// registers back. The far calls into banks 0x25 and 0x18, the banked graphics copies, and a
// VBlank that arrives in the middle of a bank select.
#include <gtest/gtest.h>

#include "runtime/gb_bus.h"
#include "runtime/gb_ops.h"
#include "tests/game/bank00/player_rig.h"

namespace {

// Where an instrument notes what a target found on arrival (work RAM the members never touch).
constexpr u16 kArrivalA = 0xC0F0, kArrivalBank = 0xC0F1, kArrivalShadow = 0xC0F2, kArrivalHl = 0xC0F3;

// A target as the members' callers see it: notes A, the bank and the shadow on arrival, then
// returns with carry set, Z clear and its own BC, DE, HL.
void target(GBContext* m)
{
    rig_poke(m, kArrivalA, m->a);
    rig_poke(m, kArrivalBank, (u8)m->rom_bank);
    rig_poke(m, kArrivalShadow, rig_peek(m, sA24E));
    rig_poke16(m, kArrivalHl, gb_hl(m));
    m->a = 0x77;
    m->f_z = 0, m->f_n = 1, m->f_h = 1, m->f_c = 1;
    rig_set(m, {RIG_BC, 0x1234});
    rig_set(m, {RIG_DE, 0x5678});
    rig_set(m, {RIG_HL, 0x9ABC});
    rig_ret(m);
}

struct Member {
    u16 entry;
    bool call;   // call form (else jump form)
    u8 bank;     // mapped for the target
    u16 to;      // the target
    u8 rebank;   // call form: mapped again afterwards
};

const Member kMembers[] = {
    {0x2A58, false, 0x01, 0x6485, 0},    {0x2A80, false, 0x0C, 0x477B, 0},    {0x2A8B, false, 0x0C, 0x47A9, 0},
    {0x2A96, true, 0x04, 0x4030, 0x1A},  {0x2AAA, true, 0x04, 0x4030, 0x0F},  {0x2AD3, false, 0x0C, 0x45B6, 0},
    {0x2ADE, false, 0x0C, 0x467A, 0},    {0x2AE9, false, 0x0C, 0x441D, 0},    {0x2AF4, false, 0x0C, 0x4451, 0},
    {0x2AFF, true, 0x01, 0x5297, 0x05},  {0x2B13, true, 0x01, 0x5297, 0x0C},  {0x2B27, true, 0x01, 0x5297, 0x1A},
    {0x2B3B, true, 0x01, 0x5267, 0x0C},  {0x2B4F, true, 0x01, 0x52E7, 0x1A},  {0x2B63, true, 0x01, 0x52E7, 0x0C},
    {0x2B77, true, 0x01, 0x5302, 0x0C},  {0x2BE5, false, 0x0C, 0x4000, 0},    {0x2BF0, false, 0x0C, 0x405F, 0},
    {0x2C0D, false, 0x01, 0x5CF2, 0},    {0x2C23, false, 0x0F, 0x6F2B, 0},    {0x2C2E, false, 0x0F, 0x4000, 0},
    {0x2C39, true, 0x01, 0x5C52, 0x02},  {0x2C4D, true, 0x01, 0x5E42, 0x05},  {0x2C61, false, 0x01, 0x5D25, 0},
    {0x2C6C, false, 0x01, 0x5960, 0},    {0x2C77, false, 0x01, 0x591F, 0},    {0x2C82, false, 0x01, 0x5997, 0},
    {0x2C8D, false, 0x1A, 0x4528, 0},    {0x2C98, false, 0x1A, 0x4528, 0},    {0x2CAE, false, 0x1A, 0x4000, 0},
    {0x2CB9, false, 0x1A, 0x400F, 0},    {0x2CF4, false, 0x01, 0x5297, 0},    {0x2CFF, false, 0x01, 0x52E7, 0},
    {0x2D0A, false, 0x01, 0x530D, 0},    {0x2D15, false, 0x01, 0x5550, 0},    {0x2D20, false, 0x01, 0x5272, 0},
    {0x2D2B, false, 0x01, 0x5267, 0},    {0x2D36, false, 0x01, 0x534C, 0},    {0x2D41, false, 0x01, 0x5302, 0},
};

// Each member from bank 0x33 (a bank none of them names) with the caller's registers marked: the
// target is reached in its bank with the shadow already naming it; a jump form's target returns
// straight to the caller with its bank still mapped and every register as the target left it; a
// call form comes back with its own bank, A = that bank and the target's flags, BC, DE and HL.
TEST(Trampolines, EveryMemberReachesItsTargetInItsBank)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    std::vector<RigCase> cases;
    for (const Member& t : kMembers) {
        rig_intercept(t.to, target);
        u8 after = t.call ? t.rebank : t.bank;
        RigCase c{"member", t.entry,
                  {{RIG_ROM_BANK, 0x33}, {RIG_BC, 0x0102}, {RIG_DE, 0x0304}, {RIG_HL, 0x0506}, {RIG_FC, 0}},
                  {{kArrivalA, t.bank}, {kArrivalBank, t.bank}, {kArrivalShadow, t.bank}, {RIG_WORD | kArrivalHl, 0x0506},
                   {RIG_ROM_BANK, after}, {sA24E, after}, {RIG_A, (u16)(t.call ? t.rebank : 0x77)}, {RIG_FC, 1},
                   {RIG_FZ, 0}, {RIG_BC, 0x1234}, {RIG_DE, 0x5678}, {RIG_HL, 0x9ABC}}};
        c.check = [t](GBContext* m) {
            EXPECT_EQ(rig_call_addrs(m), std::vector<u16>{t.to}) << std::hex << t.entry;
        };
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

// The select in the middle of the run: A into the shadow and the register, nothing else changed.
// The colour start-up's far call re-maps bank 05 at 0x2AC6, where the start-up's RET lands.
TEST(Trampolines, BankSelectAndColourStartUp)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(0x6A40, target);
    std::vector<RigCase> cases = {
        {"select bank 0x0C", 0x2B0C, {{RIG_ROM_BANK, 0x05}, {RIG_A, 0x0C}, {RIG_FC, 1}, {RIG_FZ, 1}, {RIG_HL, 0x4321}},
         {{RIG_ROM_BANK, 0x0C}, {sA24E, 0x0C}, {RIG_A, 0x0C}, {RIG_FC, 1}, {RIG_FZ, 1}, {RIG_HL, 0x4321}}},
        {"colour start-up", 0x2ABE, {{RIG_ROM_BANK, 0x07}},
         {{kArrivalBank, 0x20}, {kArrivalShadow, 0x20}, {RIG_ROM_BANK, 0x05}, {sA24E, 0x05}, {RIG_A, 0x05},
          {RIG_FC, 1}, {RIG_HL, 0x9ABC}}},
    };
    cases[1].check = [](GBContext* m) {
        EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{0x2B0C, 0x07}, {0x6A40, 0x20}, {0x2B0C, 0x20}}));
    };
    rig_watch(0x2B0C);
    rig_run_cases(cart, cases);
}

// The entries of game states 0 and 1: the work area 0xC000-0xC09F cleared, the sprite buffer's
// stale entries gone (state 0), then bank 05's handler with bank 05 mapped (an instrument ends
// each there: the handlers are bank 05's tests).
TEST(Trampolines, GameStatesZeroAndOne)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_watch(0x52E7);
    rig_intercept(0x4043, rig_stub_ret_fn);
    rig_intercept(0x407C, rig_stub_ret_fn);
    auto dirty = [](GBContext* m) {
        for (u16 a = 0xC000; a < 0xC0A0; a++)
            rig_poke(m, a, 0x5A);
        for (u16 a = sA100; a < sA1A0; a++)
            rig_poke(m, a, 0x66);
        rig_poke(m, sA26E, 0x40); // the last frame's end mark
        rig_poke(m, hFF8D, 0x10);
    };
    auto cleared = [](GBContext* m) {
        for (u16 a = 0xC000; a < 0xC0A0; a++)
            ASSERT_EQ(rig_peek(m, a), 0) << std::hex << a;
    };
    RigCase state0{"state 0", 0x2CC4, {{RIG_ROM_BANK, 0x0B}}, {{RIG_ROM_BANK, 0x05}, {sA24E, 0x05}, {hFF8D, 0}}};
    state0.setup = dirty;
    state0.check = [cleared](GBContext* m) {
        cleared(m);
        EXPECT_EQ(rig_peek(m, rLCDC) & 0x80, 0); // the LCD off
        EXPECT_EQ(rig_peek(m, sA100), 0);       // entries from hFF8D = 0 up to the old end mark
        EXPECT_EQ(rig_peek(m, 0xA13F), 0);
        EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{0x52E7, 0x01}, {0x4043, 0x05}}));
    };
    RigCase state1{"state 1", 0x2CDB, {{RIG_ROM_BANK, 0x0B}}, {{RIG_ROM_BANK, 0x05}, {sA24E, 0x05}, {hFF8D, 0x10}}};
    state1.setup = dirty;
    state1.check = [cleared](GBContext* m) {
        cleared(m);
        EXPECT_EQ(rig_calls(m), (std::vector<RigCall>{{0x407C, 0x05}}));
    };
    rig_run_cases(cart, {state0, state1});
}

// The menu-screen states 0x1B-0x1F reach their bank-0C handlers through the state table's words,
// which the cartridge holds (here the test's: state 0x1E's word has the low byte 0xE9).
TEST(Trampolines, MenuStatesThroughTheStateTable)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    const u16 words[5] = {0x2AD3, 0x2ADE, 0x2AF4, 0x2AE9, 0x2AD3};
    const u16 handlers[5] = {0x45B6, 0x467A, 0x4451, 0x441D, 0x45B6};
    std::vector<u8> table;
    for (u16 w : words)
        table.insert(table.end(), {(u8)w, (u8)(w >> 8)});
    rig_table(&cart, 0, 0x02E6, table);
    std::vector<RigCase> cases;
    for (int i = 0; i < 5; i++) {
        rig_intercept(handlers[i], target);
        RigCase c{"menu state", 0x02AD, {{hFF9B, (u16)(0x1B + i)}, {RIG_ROM_BANK, 0x05}},
                  {{kArrivalBank, 0x0C}, {kArrivalShadow, 0x0C}, {RIG_ROM_BANK, 0x0C}}};
        const u16 handler = handlers[i];
        c.check = [handler](GBContext* m) { EXPECT_EQ(rig_call_addrs(m), std::vector<u16>{handler}); };
        cases.push_back(c);
    }
    rig_run_cases(cart, cases);
}

// ---- far calls into banks 0x25 and 0x18 ----------------------------------------------------------

// The bank mapped again is fixed (0x0C or 0x0F), not the one mapped before; 0x3F75 and 0x3F8E give
// the caller its A and flags back, and 0x3F75 always hands the target HL = 0x62E6.
TEST(FarCalls, Banks25And18)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(0x4234, target);
    rig_intercept(0x509B, target);
    rig_intercept(0x5147, target);
    std::vector<RigCase> cases = {
        {"save records and map attributes", 0x28D9, {{RIG_ROM_BANK, 0x1A}},
         {{kArrivalBank, 0x25}, {kArrivalShadow, 0x25}, {RIG_ROM_BANK, 0x0C}, {sA24E, 0x0C}, {RIG_A, 0x0C},
          {RIG_FC, 1}, {RIG_BC, 0x1234}, {RIG_HL, 0x9ABC}}},
        {"sprite group", 0x3F75, {{RIG_ROM_BANK, 0x1A}, {RIG_A, 0x42}, {RIG_FC, 0}, {RIG_FZ, 1}, {RIG_HL, 0x1111},
                                  {RIG_BC, 0x0810}, {RIG_E, 0x03}},
         {{kArrivalBank, 0x18}, {kArrivalShadow, 0x18}, {RIG_WORD | kArrivalHl, 0x62E6}, {RIG_ROM_BANK, 0x0F},
          {sA24E, 0x0F}, {RIG_A, 0x42}, {RIG_FC, 0}, {RIG_FZ, 1}, {RIG_BC, 0x1234}, {RIG_HL, 0x9ABC}}},
        {"tile-block list", 0x3F8E, {{RIG_ROM_BANK, 0x05}, {RIG_A, 0x42}, {RIG_FC, 1}, {RIG_FZ, 0}, {RIG_HL, 0x1111}},
         {{kArrivalBank, 0x18}, {kArrivalShadow, 0x18}, {RIG_WORD | kArrivalHl, 0x1111}, {RIG_ROM_BANK, 0x0F},
          {sA24E, 0x0F}, {RIG_A, 0x42}, {RIG_FC, 1}, {RIG_FZ, 0}, {RIG_DE, 0x5678}}},
    };
    rig_run_cases(cart, cases);
}

// ---- banked graphics copies ----------------------------------------------------------------------

std::vector<u8> pattern(size_t n, u8 seed)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (u8)(i * 7 + seed + (i >> 8));
    return v;
}

TEST(BankedCopies, CopyForBank0F)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    const std::vector<u8> tiles = pattern(0x200, 0x31);
    rig_table(&cart, 0x0D, 0x4000, tiles);
    RigCase c{"0D:4000, 0x200 bytes to 0x8000", 0x2BFB,
              {{RIG_ROM_BANK, 0x0F}, {rLCDC, 0x00}, {RIG_A, 0x0D}, {RIG_HL, 0x4000}, {RIG_DE, 0x8000}, {RIG_BC, 0x0200}},
              {{RIG_ROM_BANK, 0x0F}, {sA24E, 0x0F}, {RIG_A, 0x0F}, {RIG_BC, 0}, {RIG_HL, 0x4200}, {RIG_DE, 0x8200},
               {RIG_FZ, 1}, {RIG_FN, 0}, {RIG_FH, 0}, {RIG_FC, 0}}};
    c.check = [tiles](GBContext* m) {
        for (size_t i = 0; i < tiles.size(); i++)
            ASSERT_EQ(m->vram[i], tiles[i]) << i;
        EXPECT_EQ(m->vram[0x200], 0x00); // not a byte more
    };
    rig_run_cases(cart, {c});
}

// The menu screen's five blocks fill 0x8000-0x97FF from the bottom up: 06:4000, 1B:7000, 0C:6ACA,
// 07:6A00, 07:5E00; bank 0x0C is mapped at the end while the shadow still names 0x1B. A is what the
// last copy leaves (0), since bank 0C is selected before that copy.
TEST(BankedCopies, MenuScreenTiles)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    struct Block {
        u8 bank;
        u16 from, count, to;
    };
    const Block blocks[] = {{0x06, 0x4000, 0x800, 0x8000}, {0x1B, 0x7000, 0x300, 0x8800}, {0x0C, 0x6ACA, 0x380, 0x8B00},
                            {0x07, 0x6A00, 0x380, 0x8E80}, {0x07, 0x5E00, 0x600, 0x9200}};
    std::vector<std::vector<u8>> data;
    for (const Block& b : blocks) {
        data.push_back(pattern(b.count, (u8)(b.bank * 3 + (b.from >> 8))));
        rig_table(&cart, b.bank, b.from, data.back());
    }
    RigCase c{"menu tiles", 0x2B8B, {{RIG_ROM_BANK, 0x0C}, {rLCDC, 0x00}},
              {{RIG_ROM_BANK, 0x0C}, {sA24E, 0x1B}, {RIG_A, 0x00}, {RIG_BC, 0}, {RIG_HL, 0x6E4A}, {RIG_DE, 0x8E80}}};
    c.check = [&](GBContext* m) {
        for (size_t k = 0; k < 5; k++)
            for (size_t i = 0; i < blocks[k].count; i++)
                ASSERT_EQ(m->vram[blocks[k].to - 0x8000 + i], data[k][i]) << k << " " << i;
    };
    rig_run_cases(cart, {c});
}

TEST(BankedCopies, CopyTo8000)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    RigCase c{"0x40 bytes from work RAM", 0x2ACC, {{rLCDC, 0x00}, {RIG_HL, 0xC100}, {RIG_BC, 0x0040}},
              {{RIG_BC, 0}, {RIG_HL, 0xC140}, {RIG_DE, 0x8040}}};
    c.setup = [](GBContext* m) {
        for (u16 i = 0; i < 0x41; i++)
            rig_poke(m, (u16)(0xC100 + i), (u8)(0x80 + i));
    };
    c.check = [](GBContext* m) {
        for (u16 i = 0; i < 0x40; i++)
            ASSERT_EQ(m->vram[i], 0x80 + i);
        EXPECT_EQ(m->vram[0x40], 0x00);
    };
    rig_run_cases(cart, {c});
}

// ---- a VBlank inside a far call -------------------------------------------------------------------

// The VBlank handler maps the shadow's bank again before it returns. Taken between the shadow's
// write and the register's in the first select of 0x2AAA, it already maps the target's bank 04;
// taken inside the target, it keeps bank 04 mapped there; the call still comes back with bank 0F.
TEST(Trampolines, VBlankInsideAFarCall)
{
    RigHooks hooks;
    RigCart cart = rig_game_cart();
    rig_intercept(0x4030, target);
    const u16 between = 0x2AAA + 5; // after LD [sA24E],A, before LD [0x2100],A
    for (int where = 0; where < 2; where++) {
        SCOPED_TRACE(where == 0 ? "between the two writes" : "inside the target");
        GBContext* m = rig_game_machine(cart, [](GBContext* c) {
            rig_select_bank(c, 0x1A);
            rig_poke(c, sA28E, 1); // the handler's short path: no OAM DMA, no animation
            rig_poke(c, sA2CE, 1); // no sound-driver frame from the handler
            gb_write8(c, rIE, 0x01);
            gb_write8(c, rIF, 0x00);
        });
        rig_begin_call(m, 0x2AAA);
        bool raised = false;
        u8 bank_after_handler = 0;
        for (int i = 0; i < 2000 && !rig_returned(m); i++) {
            if (!raised && ((where == 0 && m->pc == between) || (where == 1 && m->pc == 0x4030 && m->rom_bank == 4))) {
                if (where == 0) {
                    EXPECT_EQ(m->rom_bank, 0x1A); // the register not yet written
                }
                gb_write8(m, rIF, 0x01);
                m->ime = 1;
                raised = true;
            }
            rig_step(m, RIG_SINGLE_STEP, 1);
            if (raised && where == 0 && m->pc == between && rig_peek(m, hFF82) == 1 && !bank_after_handler)
                bank_after_handler = (u8)m->rom_bank; // back at the interrupted instruction
        }
        ASSERT_TRUE(rig_returned(m));
        EXPECT_EQ(rig_peek(m, hFF82), 1); // the handler ran
        if (where == 0) {
            EXPECT_EQ(bank_after_handler, 0x04);
        }
        EXPECT_EQ(rig_peek(m, kArrivalBank), 0x04);
        EXPECT_EQ(m->rom_bank, 0x0F);
        EXPECT_EQ(rig_peek(m, sA24E), 0x0F);
        EXPECT_EQ(m->a, 0x0F);
        EXPECT_EQ(m->f_c, 1);
        gb_context_destroy(m);
    }
}

} // namespace
