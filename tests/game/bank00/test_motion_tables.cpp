// The per-level bytes (deceleration step with its default, automatic scroll step) and the
// motion tables of bank 01 by colour variant, with the bank restored after a table read.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gb_bus.h"

#include "tests/game/bank00/player_rig.h"

namespace {

// Calls small lookup routines at fixed addresses and checks the registers and memory they leave
// behind. Each case pairs the state set before the call with the state expected after it, and
// rig_run_cases works through the list on one game cartridge. The byte-read test first puts its
// own bytes into bank 01, so its results don't rest on the game's tables.
constexpr u16 kDeceleration = 0x19FF, kScrollStep = 0x1A2C, kNormalTable = 0x1A39, kModeTable = 0x1A48,
              kRegionTable = 0x1A57, kSpeedTable = 0x1A95, kBiasedByte = 0x1A66, kIndexedByte = 0x1A86;

TEST(MotionTables, DecelerationStep)
{
    RigCart cart = rig_game_cart();
    // HL goes in as 0x1234 and must come out unchanged, so the routine may not leave its table
    // pointer there. The result is expected in both A and B.
    auto step = [](const char* name, u8 level, u16 at, u8 byte, u8 variant, u8 result) {
        return RigCase{name,
                       kDeceleration,
                       {{sA269, level}, {at, byte}, {hFFF6, variant}, {RIG_HL, 0x1234}},
                       {{RIG_A, result}, {RIG_B, result}, {RIG_HL, 0x1234}}};
    };
    // Only 0xFF selects a default; 0 and 0xFE pass through as they are. The level is added to the
    // low address byte alone: 0x60 + 0x9F = 0xFF is still in the page, while 0x60 + 0xA0 drops its
    // carry and reads 0xA500.
    rig_run_cases(cart, {
                            step("the level's byte", 3, sA560 + 3, 0x06, 0, 0x06),
                            step("0 is a step of 0", 3, sA560 + 3, 0x00, 1, 0x00),
                            step("0xFF: 4 in the normal variant", 0, sA560, 0xFF, 0, 4),
                            step("0xFF: 3 in the colour variant", 0, sA560, 0xFF, 1, 3),
                            step("0xFE is no default", 0, sA560, 0xFE, 1, 0xFE),
                            step("level 0x9F: the table's last byte", 0x9F, sA560 + 0x9F, 0x02, 0, 0x02),
                            step("level 0xA0 wraps to 0xA500", 0xA0, 0xA500, 0x05, 0, 0x05),
                        });
}

TEST(MotionTables, ScrollStep)
{
    RigCart cart = rig_game_cart();
    // Unlike the deceleration lookup, the carry reaches the high byte here, and HL is left on the
    // entry that was read.
    rig_run_cases(cart, {
                            {"level 2",
                             kScrollStep,
                             {{sA269, 2}, {sA580 + 2, 0x03}},
                             {{RIG_A, 3}, {RIG_B, 3}, {RIG_HL, sA580 + 2}, {RIG_C, 0x80}}},
                            {"level 0xA0: 16 bits, 0xA620",
                             kScrollStep,
                             {{sA269, 0xA0}, {sA580 + 0xA0, 0x07}},
                             {{RIG_A, 7}, {RIG_B, 7}, {RIG_HL, sA580 + 0xA0}, {RIG_C, 0x80}}},
                        });
}

TEST(MotionTables, TableAddressByVariant)
{
    RigCart cart = rig_game_cart();
    struct Member {
        u16 entry, normal, variant;
    };
    // Each variant address lies 0x2E4 above its normal one, for example 0x4000 + 0x2E4 = 0x42E4.
    const Member members[] = {{kSpeedTable, 0x4000, 0x42E4},
                              {kNormalTable, 0x4200, 0x44E4},
                              {kModeTable, 0x424C, 0x4530},
                              {kRegionTable, 0x4298, 0x457C}};
    std::vector<RigCase> cases;
    std::vector<std::string> names;
    // The cases keep c_str() pointers into these strings, so the vector must not reallocate: 4
    // members times 4 variants need 16 places. Raise this when either list grows.
    names.reserve(16);
    for (const Member& m : members) {
        // Values 2 and 0xFF show that the choice is zero against nonzero, not a comparison with 1.
        for (u8 variant : {0, 1, 2, 0xFF}) {
            names.push_back("table " + std::to_string(m.normal) + ", variant " + std::to_string(variant));
            cases.push_back({names.back().c_str(),
                             m.entry,
                             {{hFFF6, variant}},
                             {{RIG_HL, variant ? m.variant : m.normal}, {RIG_A, variant}}});
        }
    }
    rig_run_cases(cart, cases);
}

// A byte of bank 01 read with the bank register alone; the shadow's bank after, whatever was
// mapped before.
TEST(MotionTables, TableBytesFromBank01)
{
    RigCart cart = rig_game_cart();
    rig_table(&cart, 0x01, 0x4210, {0x05, 0xEF, 0xF0, 0xFF});
    rig_table(&cart, 0x01, 0x4080, {0x9C});
    auto biased = [](const char* name, u16 hl, u8 b) {
        return RigCase{name,
                       kBiasedByte,
                       {{RIG_ROM_BANK, 0x07}, {RIG_HL, hl}},
                       {{RIG_B, b}, {RIG_A, 0x07}, {RIG_ROM_BANK, 0x07}, {sA24E, 0x07}, {RIG_HL, hl}}};
    };
    // The byte's address is the sum HL + DE, 0x4000 + 0x0080 = 0x4080, and HL keeps that sum,
    // whereas the biased read leaves HL as it was.
    RigCase mapped_without_shadow{"the shadow's bank, not the one mapped",
                                  kIndexedByte,
                                  {{RIG_ROM_BANK, 0x07}, {RIG_HL, 0x4000}, {RIG_DE, 0x0080}},
                                  {{RIG_B, 0x9C}, {RIG_A, 0x07}, {RIG_ROM_BANK, 0x07}, {RIG_HL, 0x4080}}};
    // With 0x1D mapped and 0x07 recorded, a routine that put back the previously mapped bank would
    // fail here.
    mapped_without_shadow.setup = [](GBContext* m) { gb_write8(m, MBC_BANK, 0x1D); }; // mapped, not recorded
    rig_run_cases(cart, {
                            biased("0x05 + 0x10", 0x4210, 0x15),
                            biased("0xEF + 0x10", 0x4211, 0xFF),
                            biased("0xF0 + 0x10 wraps", 0x4212, 0x00),
                            biased("0xFF + 0x10 wraps", 0x4213, 0x0F),
                            mapped_without_shadow,
                        });
}

} // namespace
