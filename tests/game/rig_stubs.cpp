#include "tests/game/rig_stubs.h"

#include <cstring>

// Opcodes of the stubs below.
#define RET 0xC9
#define LD_A(n) 0x3E, (n)
#define LD_B(n) 0x06, (n)
#define LD_A_MEM(a) 0xFA, (u8)(a), (u8)((a) >> 8)
#define LD_MEM_A(a) 0xEA, (u8)(a), (u8)((a) >> 8)
#define LDH_A(n) 0xE0, (u8)(n) // LDH [0xFF00 + n],A
#define JP(a) 0xC3, (u8)(a), (u8)((a) >> 8)
#define SELECT_BANK(n) LD_A(n), LD_MEM_A(0xA24E), LD_MEM_A(0x2100)
// A block-map probe that finds nothing solid: its pattern in sAF2F with its own bit clear.
#define PROBE_NOTHING(pattern) LD_A(pattern), LD_MEM_A(0xAF2F), RET
// The end of the VBlank handler: the shadow's bank, the VBlank-done flag, the registers, RETI.
#define FINISH_VBLANK LD_A_MEM(0xA24E), LD_MEM_A(0x2100), LD_A(1), LDH_A(0x82), 0xE1, 0xD1, 0xC1, 0xF1, 0xD9

template <typename... T> constexpr u8 byte_count(T...) { return (u8)sizeof...(T); }
#define STUB(name, bank, addr, does, ...) {name, bank, addr, byte_count(__VA_ARGS__), {__VA_ARGS__}, does}

const RigStub rig_stubs[] = {
    // ---- other banks ----------------------------------------------------------------------------
    STUB("func_01_5c52", 0x01, 0x5C52, "bank-01 routine of the far call 0x2C39; returns", RET),
    STUB("func_01_5e42", 0x01, 0x5E42, "bank-01 routine of the far call 0x2C4D; returns", RET),
    STUB("func_05_4043", 0x05, 0x4043, "title set-up of game state 0; returns", RET),
    STUB("func_05_407c", 0x05, 0x407C, "game state 1 in bank 05; returns", RET),
    STUB("func_0c_4000", 0x0C, 0x4000, "menu-screen set-up of game state 0x19; returns", RET),
    STUB("func_0c_405f", 0x0C, 0x405F, "game state 0x1A; returns", RET),
    STUB("func_0c_441d", 0x0C, 0x441D, "a menu-screen state of 0x1B-0x1F; returns", RET),
    STUB("func_0c_4451", 0x0C, 0x4451, "a menu-screen state of 0x1B-0x1F; returns", RET),
    STUB("func_0c_45b6", 0x0C, 0x45B6, "a menu-screen state of 0x1B-0x1F; returns", RET),
    STUB("func_0c_467a", 0x0C, 0x467A, "a menu-screen state of 0x1B-0x1F; returns", RET),
    STUB("func_0c_477b", 0x0C, 0x477B, "game state 0x20; returns", RET),
    STUB("func_0c_47a9", 0x0C, 0x47A9, "game state 0x21; returns", RET),
    STUB("func_0c_4884", 0x0C, 0x4884, "flag sprites of the game-over screen (none drawn here); returns", RET),
    STUB("func_0c_49cd", 0x0C, 0x49CD, "bank-0C VBlank work; ends the interrupt as the handler does", FINISH_VBLANK),
    // POP AF; ADD 0x62; LDH [hFFC4],A; LD [sA23B],A; XOR A; LDH [hFFC7],A; A = 1, HL = 0x54D8, far jump
    STUB("func_26_6b00", 0x26, 0x6B00, "the player's screen Y (pushed A + 0x62) in hFFC4 and sA23B, hFFC7 = 0; back to "
         "01:54D8", 0xF1, 0xC6, 0x62, LDH_A(0xC4), LD_MEM_A(0xA23B), 0xAF, LDH_A(0xC7), LD_A(1), 0x21, 0xD8, 0x54,
         JP(0x191A)),
    STUB("func_36_7306", 0x36, 0x7306, "screen set-up of the new screen; ends with JP 0x0ED2", JP(0x0ED2)),
    STUB("func_36_7654", 0x36, 0x7654, "sprite set, then on to 0x265A in bank 8 (A = 8, HL = 0x265A, far jump)",
         LD_A(8), 0x21, 0x5A, 0x26, JP(0x191A)),
};

const u32 rig_stub_count = sizeof rig_stubs / sizeof rig_stubs[0];

const RigStub* rig_stub_named(const char* name)
{
    for (u32 i = 0; i < rig_stub_count; i++)
        if (!strcmp(rig_stubs[i].name, name))
            return &rig_stubs[i];
    return nullptr;
}
