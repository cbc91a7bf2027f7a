// The item effects: every code with its sound request, the caps of the lives and of the
// three-digit counter, the form changes through bank 01 and the timer they set.
#include <gtest/gtest.h>

#include "tests/game/bank00/level_rig.h"

namespace {

constexpr u16 kItems = 0x3451;

std::vector<u8> item_cartridge()
{
    std::vector<u8> rom = level_cartridge();
    // 01:461E: the new form in A goes to 0xA216; RET.
    rig_place(&rom, 1, 0x461E, {0xEA, 0x16, 0xA2, 0xC9});
    // 01:463F: form 3, sound 0x14, back to 0x3475.
    rig_place(&rom, 1, 0x463F, {0x3E, 0x03, 0xEA, 0x16, 0xA2, 0x3E, 0x14, 0xEA, 0x70, 0xA4, 0xC3, 0x75, 0x34});
    return rom;
}

struct Poke {
    u16 addr;
    u8 value;
};

struct ItemCase {
    const char* name;
    u8 code;
    std::vector<Poke> before;
    std::vector<Poke> after;
    bool timer; // 0xA217 = 0x40
};

TEST(ItemEffects, EachCodeAndItsCaps)
{
    const ItemCase cases[] = {
        {"form 1", 1, {}, {{0xA216, 1}, {0xA470, 0x14}}, true},
        {"form 3 through bank 01", 2, {}, {{0xA216, 3}, {0xA470, 0x14}, {0xA24E, 1}}, true},
        {"form 2", 3, {}, {{0xA216, 2}, {0xA470, 0x14}}, true},
        {"code 4 idle clears 0xA279", 4, {{0xA271, 0}, {0xA272, 0xFF}, {0xA279, 7}},
         {{0xA279, 0}, {0xA271, 4}, {0xA272, 0x40}, {0xA468, 4}}, false},
        {"code 4 running keeps 0xA279", 4, {{0xA271, 1}, {0xA272, 0xFF}, {0xA279, 7}},
         {{0xA279, 7}, {0xA271, 4}, {0xA272, 0x40}, {0xA468, 4}}, false},
        {"extra life in BCD", 5, {{0xA22C, 0x09}}, {{0xA22C, 0x10}, {0xA460, 9}}, false},
        {"extra life capped", 5, {{0xA22C, 0x99}}, {{0xA22C, 0x99}, {0xA460, 9}}, false},
        {"code 7", 7, {}, {{0xA2A0, 0xFF}, {0xA460, 0x15}}, false},
        {"code 8", 8, {{0xA287, 0x11}}, {{0xA287, 0x15}, {0xA470, 0x14}}, false},
        {"code 6 keeps a high action", 6, {{0xA201, 0x20}, {0xA53F, 5}},
         {{0xA201, 0x20}, {0xA24F, 0x0C}, {0xA53F, 0}, {0xA460, 0x0C}}, false},
        {"code 6 raises a low action", 6, {{0xA201, 0x05}}, {{0xA201, 0x18}, {0xA460, 0x0C}}, false},
        {"counter plus 50", 9, {{0xA262, 0x60}, {0xA263, 0x02}}, {{0xA262, 0x10}, {0xA263, 0x03}, {0xA460, 7}}, false},
        {"counter capped", 9, {{0xA262, 0x80}, {0xA263, 0x09}}, {{0xA262, 0x99}, {0xA263, 0x09}}, false},
        {"counter below the cap", 9, {{0xA262, 0x49}, {0xA263, 0x09}}, {{0xA262, 0x99}, {0xA263, 0x09}}, false},
        {"unknown code", 0x0A, {}, {{0xA460, 0}, {0xA468, 0}, {0xA470, 0}}, false},
    };
    std::vector<u8> rom = item_cartridge();
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBContext* ctx = level_call(rom, [&](GBContext* m) {
            for (u16 a : {0xA460, 0xA468, 0xA470, 0xA217})
                rig_poke(m, a, 0);
            rig_poke(m, 0xA26C, c.code);
            for (const Poke& p : c.before)
                rig_poke(m, p.addr, p.value);
        }, kItems);
        for (const Poke& p : c.after)
            EXPECT_EQ(rig_peek(ctx, p.addr), p.value) << std::hex << p.addr;
        EXPECT_EQ(rig_peek(ctx, 0xA217), c.timer ? 0x40 : 0x00);
        EXPECT_EQ(rig_peek(ctx, 0xA26C), 0);
        gb_context_destroy(ctx);
    }
}

TEST(ItemEffects, NoCodeChangesNothing)
{
    std::vector<u8> rom = item_cartridge();
    GBContext* ctx = level_call(rom, [](GBContext* m) {
        rig_poke(m, 0xA26C, 0);
        rig_poke(m, 0xA217, 0x33);
    }, kItems);
    EXPECT_EQ(rig_peek(ctx, 0xA217), 0x33);
    EXPECT_EQ(ctx->a, 0);
    gb_context_destroy(ctx);
}

} // namespace
