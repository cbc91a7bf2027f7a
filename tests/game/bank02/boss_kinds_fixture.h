// What the tests of the boss kinds share: the speed ramps, the swoop table and the animation steps
// they place, sums over those tables, a driver that runs a state routine for many passes, and the
// divider value a routine reads.
#pragma once
#include <vector>

#include "tests/game/bank02/bank02_fixture.h"

// The ramps the tests place. Up (0x71A3): 0, 0, 1, 1, 1, 2, then 2 and 3 in turn; down (0x71FF):
// the same reversed, so that every ramp-down length ends 1, 1, 1, 0, 0.
std::vector<u8> ramp_up_steps();
std::vector<u8> ramp_down_steps();
// The steps a ramp hands out on `calls` calls from step index `from`: the up ramp repeats its entry
// at the end index `end` once it is reached; the down ramp of end index `end` reads 0x7223 - end + i.
std::vector<u8> ramp_up_run(int end, int from, int calls);
std::vector<u8> ramp_down_run(int end, int from, int calls);
int sum_of(const std::vector<u8>& v);

// The swoop table the tests place at 0x5595: entry i is 1 + i % 4 (105 entries).
std::vector<u8> swoop_steps();
// The sum of its entries first..last.
int swoop_sum(int first, int last);

// Free space of bank 02 for the tests' driver: `passes` passes (16-bit) of the engine counter
// hFFF0 + 1, then CALL `entry`.
constexpr u16 kPasses = 0x7E80;
void place_passes(RigCart* cart, u16 entry, u16 passes);

// The divider's counter for a read of `value` between `after` and `after` + 255 cycles from now.
constexpr u16 div_for(u8 value, u16 after = 0) { return (u16)((value << 8) - after); }

class BossKinds : public RigTest {
protected:
    void SetUp() override;
    // `entry` for `n` passes in the three modes, bank 02 mapped; the translated machine.
    GBContext* passes(u16 entry, u16 n, const RigSetup& setup);
};
