/*
 * Builds the tables that the boss routines read and computes from the same tables what those
 * routines should hand out, so placed data and expected values cannot drift apart. SetUp puts the
 * tables into bank 02 of the cartridge, and passes adds a small driver loop and runs it in the
 * three modes.
 */
#include "tests/game/bank02/boss_kinds_fixture.h"

std::vector<u8> ramp_up_steps()
{
    std::vector<u8> v = {0, 0, 1, 1, 1, 2};
    while (v.size() < 0x25)
        v.push_back(v.size() % 2 ? 3 : 2);
    return v;
}

std::vector<u8> ramp_down_steps()
{
    std::vector<u8> v = ramp_up_steps();
    return std::vector<u8>(v.rbegin(), v.rend());
}

std::vector<u8> ramp_up_run(int end, int from, int calls)
{
    // The index stops at `end` but the calls go on, so the entry at `end` repeats.
    std::vector<u8> up = ramp_up_steps(), v;
    for (int i = from; calls-- > 0; i = i < end ? i + 1 : i)
        v.push_back(up[i]);
    return v;
}

std::vector<u8> ramp_down_run(int end, int from, int calls)
{
    std::vector<u8> down = ramp_down_steps(), v;
    // The table's last index is 0x24, so a ramp of end index 5 starts at 0x1F and gives 2, 1, 1,
    // 1, 0, 0.
    for (int i = from; calls-- > 0; i = i < end ? i + 1 : i)
        v.push_back(down[0x24 - end + i]);
    return v;
}

int sum_of(const std::vector<u8>& v)
{
    int s = 0;
    for (u8 b : v)
        s += b;
    return s;
}

std::vector<u8> swoop_steps()
{
    std::vector<u8> v;
    for (int i = 0; i < 0x69; i++)
        v.push_back((u8)(1 + i % 4));
    return v;
}

int swoop_sum(int first, int last)
{
    int s = 0;
    for (int i = first; i <= last; i++)
        s += 1 + i % 4;
    return s;
}

// DEC BC sets no flags, hence the LD A,B and OR C before the jump. The count is tested after the
// call, so 0 passes would run 65536 times.
void place_passes(RigCart* cart, u16 entry, u16 passes)
{
    // LD BC,passes; loop: PUSH BC; LD HL,hFFF0; INC [HL]; CALL entry; POP BC; DEC BC; LD A,B; OR C;
    // JR NZ,loop; RET
    rig_stub(cart, 2, kPasses, {0x01, (u8)passes, (u8)(passes >> 8), 0xC5, 0x21, 0xF0, 0xFF, 0x34, 0xCD, (u8)entry,
                                (u8)(entry >> 8), 0xC1, 0x0B, 0x78, 0xB1, 0x20, 0xF2, 0xC9});
}

void BossKinds::SetUp()
{
    RigTest::SetUp();
    rig_table(&cart, 2, 0x71A3, ramp_up_steps());
    rig_table(&cart, 2, 0x71FF, ramp_down_steps());
    rig_table(&cart, 2, 0x5595, swoop_steps());
    rig_table(&cart, 2, 0x7356, {0xFE, 0x01, 0xFF, 0x02});
    rig_table(&cart, 2, 0x7388, {0xFF, 0x02, 0xFE, 0x01});
    rig_table(&cart, 2, 0x73B4, {0xFF, 0x01, 0x01, 0x00, 0xFF});
}

GBContext* BossKinds::passes(u16 entry, u16 n, const RigSetup& setup)
{
    place_passes(&cart, entry, n);
    return rig_call_modes(cart, in_bank02(setup), kPasses);
}
