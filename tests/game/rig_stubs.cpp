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
    STUB("func_0f_74a0", 0x0F, 0x74A0, "one frame of the bank-18 scene machine (which stays in its state); returns", RET),
    // LD A,0x0D or 0x0E; LD [sA68B],A; XOR A; LD [sA24F],A
    STUB("func_0f_74b1", 0x0F, 0x74B1, "screen of sub-mode 0x0D shown: sA68B = 0x0D, sA24F = 0", LD_A(0x0D),
         LD_MEM_A(0xA68B), 0xAF, LD_MEM_A(0xA24F), RET),
    STUB("func_0f_75a4", 0x0F, 0x75A4, "screen of sub-mode 0x0E shown: sA68B = 0x0E, sA24F = 0", LD_A(0x0E),
         LD_MEM_A(0xA68B), 0xAF, LD_MEM_A(0xA24F), RET),
    STUB("func_0f_7307", 0x0F, 0x7307, "music off, LCD off, the paid screen's colours; returns", RET),
    STUB("func_0f_735a", 0x0F, 0x735A, "the paid screen's form sprite; returns", RET),
    STUB("func_0f_738f", 0x0F, 0x738F, "price check: A = 0 (paid; the counter is left as it is)", 0xAF, RET),
    STUB("func_0f_7495", 0x0F, 0x7495, "song 0x15 and sound effect 5 requested; returns", RET),
    STUB("func_18_4028", 0x18, 0x4028, "one frame of a bank-18 scene machine; back to bank 0x0F through 0x3E07", JP(0x3E07)),
    STUB("func_18_4512", 0x18, 0x4512, "one frame of a bank-18 scene machine; back to bank 0x0F through 0x3E07", JP(0x3E07)),
    STUB("func_18_509b", 0x18, 0x509B, "sprite group E of the table at HL placed (the sprite buffer is left as it is); "
         "returns", RET),
    STUB("func_18_5147", 0x18, 0x5147, "tile-block list of sA7D0 drawn (the background map is left as it is); returns",
         RET),
    // Where the metasprite drawer's trampoline 0x3F44 comes back into bank 18 (also when bank 38
    // called it): the rest of the bank-18 routine is not built, so it returns to its own caller.
    STUB("func_18_4467", 0x18, 0x4467, "after the metasprite drawer (called at 18:4464); returns", RET),
    STUB("func_18_47c2", 0x18, 0x47C2, "after the metasprite drawer (called at 18:47BF); returns", RET),
    STUB("func_18_4d05", 0x18, 0x4D05, "after the metasprite drawer (called at 18:4D02); returns", RET),
};

const u32 rig_stub_count = sizeof rig_stubs / sizeof rig_stubs[0];

const RigStub* rig_stub_named(const char* name)
{
    for (u32 i = 0; i < rig_stub_count; i++)
        if (!strcmp(rig_stubs[i].name, name))
            return &rig_stubs[i];
    return nullptr;
}
