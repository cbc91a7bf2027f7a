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
// A far call from bank 16 into bank 02, as the home bank's trampolines are laid out: bank 02, the
// call, bank 16 again (A = 0x16 on return).
#define CALL_IN_BANK_02(a) SELECT_BANK(0x02), 0xCD, (u8)(a), (u8)((a) >> 8), SELECT_BANK(0x16), RET
// A block-map probe that finds nothing solid: its pattern in sAF2F with its own bit clear.
#define PROBE_NOTHING(pattern) LD_A(pattern), LD_MEM_A(0xAF2F), RET
// The end of the VBlank handler: the shadow's bank, the VBlank-done flag, the registers, RETI.
#define FINISH_VBLANK LD_A_MEM(0xA24E), LD_MEM_A(0x2100), LD_A(1), LDH_A(0x82), 0xE1, 0xD1, 0xC1, 0xF1, 0xD9

template <typename... T> constexpr u8 byte_count(T...) { return (u8)sizeof...(T); }
#define STUB(name, bank, addr, does, ...) {name, bank, addr, byte_count(__VA_ARGS__), {__VA_ARGS__}, does}

const RigStub rig_stubs[] = {
    // ---- bank 0: upper routines ---------------------------------------------------------------
    STUB("func_2dc6", 0x00, 0x2DC6, "contact response (nothing happens to the player or the object); returns", RET),
    STUB("func_2edd", 0x00, 0x2EDD, "contact test: no overlap (sA246 = 0)", 0xAF, LD_MEM_A(0xA246), RET),
    STUB("func_2f72", 0x00, 0x2F72, "no object stands near the block: sA256 = 0", 0xAF, LD_MEM_A(0xA256), RET),
    STUB("func_315c", 0x00, 0x315C, "one step of the dying player's fall; returns", RET),
    STUB("func_319f", 0x00, 0x319F, "in-level update step 18", RET),
    STUB("func_324f", 0x00, 0x324F, "in-level update step 22", RET),
    STUB("func_32c1", 0x00, 0x32C1, "in-level update step 20", RET),
    STUB("func_331c", 0x00, 0x331C, "in-level update step 21", RET),
    STUB("func_3735", 0x00, 0x3735, "the effect record at the player is not started; returns", RET),
    STUB("func_3753", 0x00, 0x3753, "player-position marker (none started here); returns", RET),
    STUB("func_3873", 0x00, 0x3873, "background tile animation (none running); returns", RET),
    // LD HL,0xAD00; XOR A; LD B,0; loop: LD [HL+],A; LD [HL+],A; DEC B; JR NZ,loop
    STUB("func_3a00", 0x00, 0x3A00, "the object table 0xAD00-0xAEFF cleared; bank 02 again", 0x21, 0x00, 0xAD, 0xAF,
         0x06, 0x00, 0x22, 0x22, 0x05, 0x20, 0xFB, SELECT_BANK(2), RET),
    STUB("func_3a1c", 0x00, 0x3A1C, "calls 0x6000 of the bank mapped (the boss bank's drawing); bank 02 again",
         0xCD, 0x00, 0x60, SELECT_BANK(2), RET),
    // LD HL,0xAF00; XOR A; LD B,0; loop: LD [HL+],A; DEC B; JR NZ,loop
    STUB("func_3a28", 0x00, 0x3A28, "the engine variables 0xAF00-0xAFFF cleared; bank 02 again", 0x21, 0x00, 0xAF,
         0xAF, 0x06, 0x00, 0x22, 0x05, 0x20, 0xFC, SELECT_BANK(2), RET),
    STUB("func_3a50", 0x00, 0x3A50, "the object's behaviour (16:4000) ran: sAF09 = 1; bank 02 again", LD_A(1),
         LD_MEM_A(0xAF09), SELECT_BANK(2), RET),
    // LD HL,hFFD4; LD A,[HL]; ADD A,B; LD [HL-],A; LD A,[HL]; ADC A,0; LD [HL],A
    STUB("func_3a64", 0x00, 0x3A64, "the object's Y += B; bank 02 again", 0x21, 0xD4, 0xFF, 0x7E, 0x80, 0x32, 0x7E,
         0xCE, 0x00, 0x77, SELECT_BANK(2), RET),
    STUB("func_3a78", 0x00, 0x3A78, "the object counted (16:731D); bank 02 again", SELECT_BANK(2), RET),
    STUB("func_3a8c", 0x00, 0x3A8C, "02:45AA (the contact handler) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x45AA)),
    STUB("func_3aa0", 0x00, 0x3AA0, "02:463C (the object set up again) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x463C)),
    STUB("func_3ab4", 0x00, 0x3AB4, "02:45DC (the kind lowered by one, set up again) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x45DC)),
    STUB("func_3adc", 0x00, 0x3ADC, "02:45FC (a defeated object ended) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x45FC)),
    STUB("func_3b40", 0x00, 0x3B40, "02:4358 (ground at X, Y) with bank 02 mapped; A = 0x16", CALL_IN_BANK_02(0x4358)),
    STUB("func_3b68", 0x00, 0x3B68, "02:4394 (ceiling at X, Y - 8) with bank 02 mapped; A = 0x16", CALL_IN_BANK_02(0x4394)),
    STUB("func_3b7c", 0x00, 0x3B7C, "02:43B0 (ceiling at X, Y - 0x12) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x43B0)),
    STUB("func_3ba4", 0x00, 0x3BA4, "02:441A (wall to +X, short) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x441A)),
    STUB("func_3bb8", 0x00, 0x3BB8, "02:443C (wall to +X) with bank 02 mapped; A = 0x16", CALL_IN_BANK_02(0x443C)),
    STUB("func_3bcc", 0x00, 0x3BCC, "02:4462 (wall to +X, wide) with bank 02 mapped; A = 0x16", CALL_IN_BANK_02(0x4462)),
    STUB("func_3c08", 0x00, 0x3C08, "02:44C8 (wall to -X, short) with bank 02 mapped; A = 0x16",
         CALL_IN_BANK_02(0x44C8)),
    STUB("func_3c1c", 0x00, 0x3C1C, "02:44EA (wall to -X) with bank 02 mapped; A = 0x16", CALL_IN_BANK_02(0x44EA)),
    STUB("func_3c30", 0x00, 0x3C30, "02:4510 (wall to -X, wide) with bank 02 mapped; A = 0x16", CALL_IN_BANK_02(0x4510)),
    // LD HL,hFFD0; LD B,0x20; XOR A; loop: LD [HL+],A; DEC B; JR NZ,loop; LD [sAF26],A; LD A,2;
    // LD [sAF3E],A (bank 02 stays mapped)
    STUB("func_3c6c", 0x00, 0x3C6C, "removal (16:72D7): record cleared, sAF26 = 0, sAF3E = 2", 0x21, 0xD0, 0xFF, 0x06,
         0x20, 0xAF, 0x22, 0x05, 0x20, 0xFC, LD_MEM_A(0xAF26), LD_A(2), LD_MEM_A(0xAF3E), RET),
    STUB("func_3c80", 0x00, 0x3C80, "the level bank's drawing of the object; bank 02 again", SELECT_BANK(2), RET),
    STUB("func_3c94", 0x00, 0x3C94, "sA24E = 2, bank 2 selected (the screen set-up of bank 2 runs)", SELECT_BANK(2), RET),
    STUB("func_3c9f", 0x00, 0x3C9F, "sA24E = 2, bank 2 selected (the alternative object pass runs and returns)",
         SELECT_BANK(2), RET),
    // LD A,[HL+]; LD [DE],A; INC E; DEC B; JR NZ,-6
    STUB("func_3caa", 0x00, 0x3CAA, "B bytes from HL to DE (E steps only); HL past them, B = 0", 0x2A, 0x12, 0x1C,
         0x05, 0x20, 0xFA, RET),
    // LDH A,[hFFDD]; BIT 5,A; LD A,1; JR Z,+1; INC A; LDH [hFFDF],A
    STUB("func_3cb1", 0x00, 0x3CB1, "hFFDF = A = 2 when hFFDD bit 5 is set, else 1", 0xF0, 0xDD, 0xCB, 0x6F, LD_A(1),
         0x28, 0x01, 0x3C, LDH_A(0xDF), RET),
    // LDH A,[hFFE7]; BIT 3,A; RET Z; LDH A,[hFFC2]; ADD B; LDH [hFFC2],A; LDH A,[hFFC3]; ADC 0;
    // LDH [hFFC3],A (the scroll accumulator sA235 left out)
    STUB("func_3cc0", 0x00, 0x3CC0, "with hFFE7 bit 3 set: the player's X (hFFC2/hFFC3) += B; B kept", 0xF0, 0xE7, 0xCB,
         0x5F, 0xC8, 0xF0, 0xC2, 0x80, 0xE0, 0xC2, 0xF0, 0xC3, 0xCE, 0x00, 0xE0, 0xC3, RET),
    // LDH A,[hFFE7]; BIT 3,A; RET Z; LD HL,sA238; LD A,[HL]; ADD A,B; LD [HL],A; LDH A,[hFFC0]; ADD B;
    // LDH [hFFC0],A (the high byte's carry left out: the stub has 18 bytes before the next one)
    STUB("func_3cdf", 0x00, 0x3CDF, "with hFFE7 bit 3 set: sA238 += B and the player's Y (low byte) += B; B kept",
         0xF0, 0xE7, 0xCB, 0x5F, 0xC8, 0x21, 0x38, 0xA2, 0x7E, 0x80, 0x77, 0xF0, 0xC0, 0x80, 0xE0, 0xC0, RET),
    // LDH A,[hFFE7]; BIT 3,A; RET Z; LDH A,[hFFC2]; SUB B; LDH [hFFC2],A; LDH A,[hFFC3]; SBC 0;
    // LDH [hFFC3],A (the scroll accumulator sA236 left out)
    STUB("func_3cf1", 0x00, 0x3CF1, "with hFFE7 bit 3 set: the player's X (hFFC2/hFFC3) -= B; B kept", 0xF0, 0xE7, 0xCB,
         0x5F, 0xC8, 0xF0, 0xC2, 0x90, 0xE0, 0xC2, 0xF0, 0xC3, 0xDE, 0x00, 0xE0, 0xC3, RET),
    // LDH A,[hFFE7]; BIT 3,A; RET Z; LD HL,sA237; LD A,[HL]; ADD A,B; LD [HL],A; LDH A,[hFFC0]; SUB B;
    // LDH [hFFC0],A (the high byte's borrow left out: the stub has 18 bytes before the next one)
    STUB("func_3d10", 0x00, 0x3D10, "with hFFE7 bit 3 set: sA237 += B and the player's Y (low byte) -= B; B kept",
         0xF0, 0xE7, 0xCB, 0x5F, 0xC8, 0x21, 0x37, 0xA2, 0x7E, 0x80, 0x77, 0xF0, 0xC0, 0x90, 0xE0, 0xC0, RET),
    // LD HL,hFFD1; LD A,[HL]; SUB B; LD [HL-],A; LD A,[HL]; SBC 0; LD [HL],A
    STUB("func_3d22", 0x00, 0x3D22, "X -= B; HL = 0xFFD0, A = the new hFFD0 and the flags of its borrow", 0x21, 0xD1,
         0xFF, 0x7E, 0x90, 0x32, 0x7E, 0xDE, 0x00, 0x77, RET),
    // LD HL,hFFD4; JR 0x3D25
    STUB("func_3d2d", 0x00, 0x3D2D, "Y -= B; HL = 0xFFD3, A = the new hFFD3 and the flags of its borrow", 0x21, 0xD4,
         0xFF, 0x18, 0xF3),
    // LD HL,hFFD1; LD A,[HL]; ADD B; LD [HL-],A; LD A,[HL]; ADC 0; LD [HL],A
    STUB("func_3d32", 0x00, 0x3D32, "X += B; HL = 0xFFD0, A = the new hFFD0 and the flags of its carry", 0x21, 0xD1,
         0xFF, 0x7E, 0x80, 0x32, 0x7E, 0xCE, 0x00, 0x77, RET),
    // LD HL,hFFD4; JR 0x3D35
    STUB("func_3d3d", 0x00, 0x3D3D, "Y += B; HL = 0xFFD3, A = the new hFFD3 and the flags of its carry", 0x21, 0xD4,
         0xFF, 0x18, 0xF3),
    // LD A,0x0E; select it; LD A,[HL+]; LD [DE],A; INC DE; DEC BC; LD A,B; OR C; JR NZ; select bank 0x0F
    STUB("func_3fa4", 0x00, 0x3FA4, "BC bytes from bank 0x0E at HL to DE; bank 0x0F selected", LD_A(0x0E),
         LD_MEM_A(0xA24E), LD_MEM_A(0x2100), 0x2A, 0x12, 0x13, 0x0B, 0x78, 0xB1, 0x20, 0xF8, SELECT_BANK(0x0F), RET),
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
