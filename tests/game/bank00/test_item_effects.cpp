// The item effects: every code with its sound request, the caps of the lives and of the
// three-digit counter, the form changes through bank 01 and the timer they set.
#include <gtest/gtest.h>

#include "tests/game/rig_cases.h"

namespace {

constexpr u16 kItems = 0x3451;

// The item code, with the sound mailboxes and the form timer clear before it.
std::vector<RigVal> item(u8 code, std::vector<RigVal> more = {})
{
    std::vector<RigVal> v = {{sA460, 0}, {sA468, 0}, {sA470, 0}, {sA217, 0}, {sA26C, code}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// What every code leaves: the code cleared, the form timer set by a change of form only.
std::vector<RigVal> left(bool timer, std::vector<RigVal> more)
{
    more.push_back({sA26C, 0});
    more.push_back({sA217, (u16)(timer ? 0x40 : 0x00)});
    return more;
}

TEST(ItemEffects, EachCodeAndItsCaps)
{
    const std::vector<RigCase> cases = {
        {"form 1", kItems, item(1), left(true, {{sA216, 1}, {sA470, 0x14}})},
        {"form 3 through bank 01", kItems, item(2), left(true, {{sA216, 3}, {sA470, 0x14}, {sA24E, 1}})},
        {"form 2", kItems, item(3), left(true, {{sA216, 2}, {sA470, 0x14}})},
        {"code 4 idle clears sA279", kItems, item(4, {{sA271, 0}, {sA272, 0xFF}, {sA279, 7}}),
         left(false, {{sA279, 0}, {sA271, 4}, {sA272, 0x40}, {sA468, 4}})},
        {"code 4 running keeps sA279", kItems, item(4, {{sA271, 1}, {sA272, 0xFF}, {sA279, 7}}),
         left(false, {{sA279, 7}, {sA271, 4}, {sA272, 0x40}, {sA468, 4}})},
        {"extra life in BCD", kItems, item(5, {{sA22C, 0x09}}), left(false, {{sA22C, 0x10}, {sA460, 9}})},
        {"extra life capped", kItems, item(5, {{sA22C, 0x99}}), left(false, {{sA22C, 0x99}, {sA460, 9}})},
        {"code 7", kItems, item(7), left(false, {{sA2A0, 0xFF}, {sA460, 0x15}})},
        {"code 8", kItems, item(8, {{sA287, 0x11}}), left(false, {{sA287, 0x15}, {sA470, 0x14}})},
        {"code 6 keeps a high action", kItems, item(6, {{sA201, 0x20}, {sA53F, 5}}),
         left(false, {{sA201, 0x20}, {sA24F, 0x0C}, {sA53F, 0}, {sA460, 0x0C}})},
        {"code 6 raises a low action", kItems, item(6, {{sA201, 0x05}}), left(false, {{sA201, 0x18}, {sA460, 0x0C}})},
        {"counter plus 50", kItems, item(9, {{sA262, 0x60}, {sA263, 0x02}}),
         left(false, {{sA262, 0x10}, {sA263, 0x03}, {sA460, 7}})},
        {"counter capped", kItems, item(9, {{sA262, 0x80}, {sA263, 0x09}}), left(false, {{sA262, 0x99}, {sA263, 0x09}})},
        {"counter below the cap", kItems, item(9, {{sA262, 0x49}, {sA263, 0x09}}),
         left(false, {{sA262, 0x99}, {sA263, 0x09}})},
        {"unknown code", kItems, item(0x0A), left(false, {{sA460, 0}, {sA468, 0}, {sA470, 0}})},
        {"no code changes nothing", kItems, {{sA26C, 0}, {sA217, 0x33}}, {{sA217, 0x33}, {RIG_A, 0}}},
    };
    rig_run_cases(rig_game_cart(), cases);
}

} // namespace
