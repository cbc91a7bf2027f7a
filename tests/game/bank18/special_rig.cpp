/*
 * Runs one screen routine side by side on three machines and checks that they agree. The
 * constructor gives them the same cartridge and set-up; frame then pokes the same counter step and
 * buttons into each before the bank jump, so a later difference comes from execution. expect_alike
 * measures machines 1 and 2 against machine 0, in end state and in calls made.
 */
#include "special_rig.h"

#include <algorithm>

namespace special {

int calls_of(const GBContext* m, u16 addr)
{
    const std::vector<u16> log = rig_call_addrs(m);
    return (int)std::count(log.begin(), log.end(), addr);
}

} // namespace special

namespace special {

ScreenFrames::ScreenFrames(const RigCart& cart, u8 bank, u16 machine, const RigSetup& setup)
    : bank_(bank), machine_(machine)
{
    m_[0] = rig_game_machine(cart, setup);
    m_[1] = rig_reference_machine(cart);
    // Set before setup runs, so a setup that moves the stack pointer still wins.
    m_[1]->sp = sA8FF;
    if (setup)
        setup(m_[1]);
    m_[2] = rig_game_machine(cart, setup);
}

ScreenFrames::~ScreenFrames()
{
    for (GBContext* m : m_)
        gb_context_destroy(m);
}

bool ScreenFrames::frame(u8 held, u8 pressed)
{
    for (int k = 0; k < 3; k++) {
        GBContext* m = m_[k];
        rig_select_bank(m, 0x0F);
        rig_poke(m, sA69A, (u8)(rig_peek(m, sA69A) + 1));
        rig_poke(m, hFF80, held);
        rig_poke(m, hFF81, pressed);
        rig_set(m, {RIG_A, bank_});
        rig_set(m, {RIG_HL, machine_});
        RigCallOptions opt;
        opt.mode = k == 2 ? RIG_SINGLE_STEP : RIG_RUN;
        opt.cycle_cap = 2'000'000;
        const RigResult r = rig_call(m, kBankJump, opt);
        if (!r.returned) {
            ADD_FAILURE() << "mode " << k << ": " << r.failure;
            return false;
        }
        // A return alone is not enough: the mapped bank and its copy in sA24E must both be 0x0F
        // again.
        if (m->rom_bank != 0x0F || rig_peek(m, sA24E) != 0x0F) {
            ADD_FAILURE() << "mode " << k << ": back with bank " << (int)m->rom_bank;
            return false;
        }
    }
    return true;
}

void ScreenFrames::expect_alike(const char* what)
{
    rig_expect_same_end(m_[0], m_[2], what);
    rig_expect_same_end(m_[0], m_[1], what);
    // Machine 1 is interpreted throughout, so fallbacks mean something only on the other two.
    EXPECT_EQ(rig_unexplained_fallbacks(m_[0]), "") << what;
    EXPECT_EQ(rig_unexplained_fallbacks(m_[2]), "") << what;
    EXPECT_EQ(rig_calls(m_[1]), rig_calls(m_[0])) << what;
    EXPECT_EQ(rig_calls(m_[2]), rig_calls(m_[0])) << what;
}

void place_sprite_patterns(RigCart* cart)
{
    rig_plain_metasprites(cart);
    std::vector<u8> table;
    // 0x31 pointers, low byte first, to the one record at 0x6100.
    for (int n = 0; n <= 0x30; n++)
        table.push_back(0x00), table.push_back(0x61);
    for (u16 bank : {0x18, 0x38}) {
        rig_table(cart, bank, kPatternTable, table);
        rig_table(cart, bank, 0x6100, {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0xFF, 0x00});
    }
}

} // namespace special
