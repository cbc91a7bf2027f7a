#include "tests/game/bank02/bank02_stubs.h"

#define RET 0xC9
#define LD_A(n) 0x3E, (n)
#define LD_MEM_A(a) 0xEA, (u8)(a), (u8)((a) >> 8)
#define JP(a) 0xC3, (u8)(a), (u8)((a) >> 8)
#define SELECT_BANK(n) LD_A(n), LD_MEM_A(0xA24E), LD_MEM_A(0x2100)

template <typename... T> constexpr u8 byte_count(T...) { return (u8)sizeof...(T); }
#define STUB(name, bank, addr, does, ...) {name, bank, addr, byte_count(__VA_ARGS__), {__VA_ARGS__}, does}

const RigStub bank02_stubs[] = {
    // LDH A,[hFFB8]; AND 0x0F; LD L,A; LDH A,[hFFB7]; AND 0xF0; OR L; SWAP A; ADD A,0xB0; LD H,A;
    // LDH A,[hFFBA]; AND 0x0F; LD L,A; LDH A,[hFFB9]; AND 0xF0; OR L; SWAP A; LD L,A; LD A,[HL]
    STUB("func_1f2f", 0x00, 0x1F2F, "A = the block at row Y >> 4, column X >> 4 of the map at 0xB000 (H, L at it)",
         0xF0, 0xB8, 0xE6, 0x0F, 0x6F, 0xF0, 0xB7, 0xE6, 0xF0, 0xB5, 0xCB, 0x37, 0xC6, 0xB0, 0x67, 0xF0, 0xBA, 0xE6,
         0x0F, 0x6F, 0xF0, 0xB9, 0xE6, 0xF0, 0xB5, 0xCB, 0x37, 0x6F, 0x7E, RET),
    STUB("func_2b0c", 0x00, 0x2B0C, "selects bank A: sA24E and 0x2100; nothing else changes", LD_MEM_A(0xA24E),
         LD_MEM_A(0x2100), RET),
    // LD HL,0xAD00; XOR A; LD B,0; loop: LD [HL+],A; LD [HL+],A; DEC B; JR NZ,loop
    STUB("func_3a00", 0x00, 0x3A00, "the object table 0xAD00-0xAEFF cleared; bank 02 again", 0x21, 0x00, 0xAD, 0xAF,
         0x06, 0x00, 0x22, 0x22, 0x05, 0x20, 0xFB, SELECT_BANK(2), RET),
    STUB("func_3a1c", 0x00, 0x3A1C, "calls 0x6000 of the bank mapped (the boss bank's drawing); bank 02 again",
         0xCD, 0x00, 0x60, SELECT_BANK(2), RET),
    // LD HL,0xAF00; XOR A; LD B,0; loop: LD [HL+],A; DEC B; JR NZ,loop
    STUB("func_3a28", 0x00, 0x3A28, "the engine variables 0xAF00-0xAFFF cleared; bank 02 again", 0x21, 0x00, 0xAF,
         0xAF, 0x06, 0x00, 0x22, 0x05, 0x20, 0xFC, SELECT_BANK(2), RET),
    STUB("func_3a50", 0x00, 0x3A50, "the object's behaviour ran (sAF09 = 1); bank 02 again", LD_A(1), LD_MEM_A(0xAF09),
         SELECT_BANK(2), RET),
    // LD HL,hFFD4; LD A,[HL]; ADD A,B; LD [HL-],A; LD A,[HL]; ADC A,0; LD [HL],A
    STUB("func_3a64", 0x00, 0x3A64, "the object's Y += B; bank 02 again", 0x21, 0xD4, 0xFF, 0x7E, 0x80, 0x32, 0x7E,
         0xCE, 0x00, 0x77, SELECT_BANK(2), RET),
    STUB("func_3a78", 0x00, 0x3A78, "the counted object (16:731D); bank 02 again", SELECT_BANK(2), RET),
    // LD HL,hFFD0; LD B,0x20; XOR A; loop: LD [HL+],A; DEC B; JR NZ,loop; LD [sAF26],A; LD A,2;
    // LD [sAF3E],A (bank 02 stays mapped)
    STUB("func_3c6c", 0x00, 0x3C6C, "removal (16:72D7): record cleared, sAF26 = 0, sAF3E = 2", 0x21, 0xD0, 0xFF, 0x06,
         0x20, 0xAF, 0x22, 0x05, 0x20, 0xFC, LD_MEM_A(0xAF26), LD_A(2), LD_MEM_A(0xAF3E), RET),
    STUB("func_3c80", 0x00, 0x3C80, "the level bank's drawing of the object; bank 02 again", SELECT_BANK(2), RET),
    // loop: LD A,[HL+]; LD [DE],A; INC E; DEC B; JR NZ,loop
    STUB("func_3caa", 0x00, 0x3CAA, "copies B bytes from HL to DE (E only advances); B = 0", 0x2A, 0x12, 0x1C, 0x05,
         0x20, 0xFA, RET),
    // LDH A,[hFFDD]; BIT 5,A; LD A,1; JR Z,+2; LD A,2; LDH [hFFDF],A
    STUB("func_3cb1", 0x00, 0x3CB1, "hFFDF = A = 2 when hFFDD bit 5 is set, else 1", 0xF0, 0xDD, 0xCB, 0x6F, LD_A(1),
         0x28, 0x02, LD_A(2), 0xE0, 0xDF, RET),
    // LD HL,hFFD1; LD A,[HL]; SUB B; LD [HL-],A; LD A,[HL]; SBC A,0; LD [HL],A
    STUB("func_3d22", 0x00, 0x3D22, "the object's X -= B; HL = hFFD0, A = the high byte", 0x21, 0xD1, 0xFF, 0x7E,
         0x90, 0x32, 0x7E, 0xDE, 0x00, 0x77, RET),
    STUB("func_3d32", 0x00, 0x3D32, "the object's X += B; HL = hFFD0, A = the high byte", 0x21, 0xD1, 0xFF, 0x7E,
         0x80, 0x32, 0x7E, 0xCE, 0x00, 0x77, RET),
    STUB("func_02_57fa", 0x02, 0x57FA, "places the side-switching boss; returns", RET),
    STUB("func_02_63ff", 0x02, 0x63FF, "route step of kind 0x13; returns", RET),
    STUB("func_02_68ff", 0x02, 0x68FF, "sA470 = 0x0F, sAFCF = 1", LD_A(0x0F), LD_MEM_A(0xA470), LD_A(1),
         LD_MEM_A(0xAFCF), RET),
    STUB("func_19_6000", 0x19, 0x6000, "the boss bank's drawing of the part; returns", RET),
    STUB("func_24_7c44", 0x24, 0x7C44, "on to 0x3A1C with bank 0x19 (far jump)", LD_A(0x19), 0x21, 0x1C, 0x3A,
         JP(0x191A)),
    STUB("func_265a", 0x00, 0x265A, "work area of script command 0x60; pops the script position into HL", 0xE1, RET),
    STUB("func_36_7654", 0x36, 0x7654, "sprite set, then on to 0x265A in bank 8 (A = 8, HL = 0x265A, far jump)",
         LD_A(8), 0x21, 0x5A, 0x26, JP(0x191A)),
    // LD A,1; LD [sAF3E],A; INC A; LD [sAF26],A; LD HL,0x5398; JP 0x191A
    STUB("func_36_7786", 0x36, 0x7786, "object palette 3; sAF3E = 1, sAF26 = 2; far jump back to 02:5398", LD_A(1),
         LD_MEM_A(0xAF3E), 0x3C, LD_MEM_A(0xAF26), 0x21, 0x98, 0x53, JP(0x191A)),
};

const u32 bank02_stub_count = sizeof bank02_stubs / sizeof bank02_stubs[0];
