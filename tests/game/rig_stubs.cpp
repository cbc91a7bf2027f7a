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

template <typename... T> constexpr u8 byte_count(T...) { return (u8)sizeof...(T); }
#define STUB(name, bank, addr, does, ...) {name, bank, addr, byte_count(__VA_ARGS__), {__VA_ARGS__}, does}

const RigStub rig_stubs[] = {
    // ---- other banks ----------------------------------------------------------------------------
    STUB("func_01_5c52", 0x01, 0x5C52, "bank-01 routine of the far call 0x2C39; returns", RET),
    STUB("func_01_5e42", 0x01, 0x5E42, "bank-01 routine of the far call 0x2C4D; returns", RET),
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
};

const u32 rig_stub_count = sizeof rig_stubs / sizeof rig_stubs[0];

const RigStub* rig_stub_named(const char* name)
{
    for (u32 i = 0; i < rig_stub_count; i++)
        if (!strcmp(rig_stubs[i].name, name))
            return &rig_stubs[i];
    return nullptr;
}
