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
// The end of the VBlank handler: the shadow's bank, the VBlank-done flag, the registers, RETI.
#define FINISH_VBLANK LD_A_MEM(0xA24E), LD_MEM_A(0x2100), LD_A(1), LDH_A(0x82), 0xE1, 0xD1, 0xC1, 0xF1, 0xD9

// The metasprite drawer's stand-in: each metasprite becomes one entry that holds its parameters.
#define DRAW_ONE_ENTRY 0xF0, 0x8D, 0x6F, 0x26, 0xA1, 0xF0, 0xC4, 0x22, 0xF0, 0xC5, 0x22, 0xF0, 0xC6, 0x22, 0xF0, 0xBB, \
                       0x22, 0x7D, LDH_A(0x8D), LD_A(1), 0x21, 0x72, 0x46, JP(0x191A)

template <typename... T> constexpr u8 byte_count(T...) { return (u8)sizeof...(T); }
#define STUB(name, bank, addr, does, ...) {name, bank, addr, byte_count(__VA_ARGS__), {__VA_ARGS__}, does}

const RigStub rig_stubs[] = {
    // ---- bank 0: level start and in-level frame --------------------------------------------
    STUB("func_076b", 0x00, 0x076B, "status-line digits (state 4 only); returns", RET),
    STUB("func_0802", 0x00, 0x0802, "sA21A = 0; A = sA22C (the lives)", 0xAF, LD_MEM_A(0xA21A), LD_A_MEM(0xA22C), RET),
    STUB("func_0afb", 0x00, 0x0AFB, "background-map updates; the bank of sA24E mapped again", LD_A_MEM(0xA24E),
         LD_MEM_A(0x2100), RET),
    STUB("func_0f0b", 0x00, 0x0F0B, "event script of the new screen; A = 0, Z set", 0xAF, RET),
    STUB("func_0fbf", 0x00, 0x0FBF, "in-level update step 15", RET),
    STUB("func_0ff2", 0x00, 0x0FF2, "in-level update step: player input", RET),
    // ---- bank 0: player and object routines ---------------------------------------------------
    STUB("func_1090", 0x00, 0x1090, "in-level update step 10", RET),
    STUB("func_1189", 0x00, 0x1189, "in-level update step 17", RET),
    STUB("func_126f", 0x00, 0x126F, "in-level update step 8", RET),
    STUB("func_13fe", 0x00, 0x13FE, "in-level update step 2", RET),
    STUB("func_1413", 0x00, 0x1413, "in-level update step 6", RET),
    STUB("func_14a6", 0x00, 0x14A6, "in-level update step 7", RET),
    STUB("func_14d5", 0x00, 0x14D5, "walking-animation step", RET),
    STUB("func_14e3", 0x00, 0x14E3, "walk counter advanced by B", RET),
    STUB("func_14fa", 0x00, 0x14FA, "in-level update step 11", RET),
    STUB("func_160a", 0x00, 0x160A, "in-level update step 9", RET),
    STUB("func_16cc", 0x00, 0x16CC, "in-level update step 13", RET),
    STUB("func_1701", 0x00, 0x1701, "in-level update step 12", RET),
    STUB("func_181c", 0x00, 0x181C, "in-level update step 14", RET),
    // LD HL,sA1DC; LD A,[HL+]; LD L,[HL]; LD H,A; JR 0x18B7 (the next byte)
    STUB("func_18af", 0x00, 0x18AF, "BG palettes from the pointer sA1DC/sA1DD (high byte first), as 0x18B7", 0x21,
         0xDC, 0xA1, 0x2A, 0x6E, 0x67, 0x18, 0x00),
    // bank 0x26; index 0x80; 64 bytes from HL to rBCPD; bank 0x24 again
    STUB("func_18b7", 0x00, 0x18B7, "BG palettes: 64 bytes from HL (bank 0x26 mapped), then bank 0x24; B = 0",
         LD_A(0x26), LD_MEM_A(0x2100), LD_A(0x80), LDH_A(0x68), LD_B(0x40), 0x2A, LDH_A(0x69), 0x05, 0x20, 0xFA,
         LD_A(0x24), LD_MEM_A(0x2100), RET),
    STUB("func_18da", 0x00, 0x18DA, "OBJ palettes from the pointer sA1DE/sA1DF (bank 0x26 mapped), then bank 0x24",
         LD_A_MEM(0xA1DE), 0x67, LD_A_MEM(0xA1DF), 0x6F, LD_A(0x26), LD_MEM_A(0x2100), LD_A(0x80), LDH_A(0x6A),
         LD_B(0x40), 0x2A, LDH_A(0x6B), 0x05, 0x20, 0xFA, LD_A(0x24), LD_MEM_A(0x2100), RET),
    STUB("func_191e", 0x00, 0x191E, "colour request hFFF8 served; returns", RET),
    // bank A; BC bytes HL -> DE (CALL 0x0336); LD HL,rVBK; SET 0,[HL]; 0x800 bytes of 0x4A00 to 0x8000;
    // LD HL,rVBK; RES 0,[HL]; bank 0x24 (34 bytes: clear of 0x1974)
    STUB("func_1952", 0x00, 0x1952,
         "tile block pair: bank A, BC bytes HL to DE, then A:4A00 to 0x8000 of VRAM bank 1; bank 0x24 mapped again",
         LD_MEM_A(0x2100), 0xCD, 0x36, 0x03, 0x21, 0x4F, 0xFF, 0xCB, 0xC6, 0x21, 0x00, 0x4A, 0x11, 0x00, 0x80, 0x01,
         0x00, 0x08, 0xCD, 0x36, 0x03, 0x21, 0x4F, 0xFF, 0xCB, 0x86, LD_A(0x24), LD_MEM_A(0x2100), RET),
    STUB("func_1993", 0x00, 0x1993, "hazard check: sA220 = 0 (no hit)", 0xAF, LD_MEM_A(0xA220), RET),
    // LD A,[sA269]; ADD A,0x80; LD L,A; LD A,0xA5; ADC A,0; LD H,A; LD B,[HL]
    STUB("func_1a2c", 0x00, 0x1A2C, "B = the auto-scroll speed at 0xA580 + sA269, HL at it", LD_A_MEM(0xA269), 0xC6,
         0x80, 0x6F, LD_A(0xA5), 0xCE, 0x00, 0x67, 0x46, RET),
    // PUSH HL; LD HL,rVBK; SET 0,[HL]; POP HL; CALL 0x0336; LD HL,rVBK; RES 0,[HL]
    STUB("func_1a76", 0x00, 0x1A76, "BC bytes HL to DE in VRAM bank 1; VRAM bank 0 again, HL = 0xFF4F", 0xE5, 0x21,
         0x4F, 0xFF, 0xCB, 0xC6, 0xE1, 0xCD, 0x36, 0x03, 0x21, 0x4F, 0xFF, 0xCB, 0x86, RET),
    STUB("func_1bff", 0x00, 0x1BFF, "in-level update step 4", RET),
    STUB("func_1d75", 0x00, 0x1D75, "collects a block 0x48/0x49 (nothing here); returns", RET),
    STUB("func_1dfe", 0x00, 0x1DFE, "vertical check of the scripted move: carry clear (the move may end)", 0x37, 0x3F,
         RET),
    // LDH A,[hFFB8]; AND 0x0F; LD L,A; LDH A,[hFFB7]; AND 0xF0; OR L; SWAP A; ADD A,0xB0; LD H,A;
    // LDH A,[hFFBA]; AND 0x0F; LD L,A; LDH A,[hFFB9]; AND 0xF0; OR L; SWAP A; LD L,A; LD A,[HL]
    STUB("func_1f2f", 0x00, 0x1F2F, "A = the block at row Y >> 4, column X >> 4 of the map at 0xB000 (H, L at it)",
         0xF0, 0xB8, 0xE6, 0x0F, 0x6F, 0xF0, 0xB7, 0xE6, 0xF0, 0xB5, 0xCB, 0x37, 0xC6, 0xB0, 0x67, 0xF0, 0xBA, 0xE6,
         0x0F, 0x6F, 0xF0, 0xB9, 0xE6, 0xF0, 0xB5, 0xCB, 0x37, 0x6F, 0x7E, RET),
    STUB("func_1fd2", 0x00, 0x1FD2, "joypad read (nothing pressed here); returns", RET),
    // LD A,[hFFB7]; SUB 0x10; AND 0xF8; LD L,A; LD H,0x26; ADD HL,HL; ADD HL,HL (0x9800 + 0x20 * row);
    // LD A,[hFFB9]; SUB 8; SRL A x3; ADD L; LD L,A; then L, H into 0xA205/0xA206
    STUB("func_200c", 0x00, 0x200C, "HL = the background-map address of (hFFB7, hFFB9), also in sA205/sA206", 0xF0,
         0xB7, 0xD6, 0x10, 0xE6, 0xF8, 0x6F, 0x26, 0x26, 0x29, 0x29, 0xF0, 0xB9, 0xD6, 0x08, 0xCB, 0x3F, 0xCB, 0x3F,
         0xCB, 0x3F, 0x85, 0x6F, 0x7D, LD_MEM_A(0xA205), 0x7C, LD_MEM_A(0xA206), RET),
    STUB("func_207d", 0x00, 0x207D, "sound-driver start: sA24E = 4, bank 4 selected", SELECT_BANK(4), RET),
    // ---- bank 0: event scripts and drawing ----------------------------------------------------
    // LD A,[sA2CE]; AND A; RET NZ; LD A,4; LD [0x2100],A
    STUB("func_2089", 0x00, 0x2089, "sound driver's frame: bank 4 selected unless sA2CE is set", LD_A_MEM(0xA2CE), 0xA7,
         0xC0, LD_A(4), LD_MEM_A(0x2100), RET),
    STUB("func_20a4", 0x00, 0x20A4, "event-script step (no script pending); returns", RET),
    STUB("func_265a", 0x00, 0x265A, "work area of script command 0x60; pops the script position into HL", 0xE1, RET),
    STUB("func_2934", 0x00, 0x2934, "writes the save record; returns", RET),
    STUB("func_2aaa", 0x00, 0x2AAA, "one sound-driver frame (the requests are left for the tests to see); bank 0x0F selected",
         SELECT_BANK(0x0F), RET),
    // select bank A; LD A,[HL+]; LD [DE],A; INC DE; DEC BC; LD A,B; OR C; JR NZ; select bank 0x0F
    STUB("func_2bfb", 0x00, 0x2BFB, "BC bytes from bank A at HL to DE; bank 0x0F selected, A = 0x0F", LD_MEM_A(0xA24E),
         LD_MEM_A(0x2100), 0x2A, 0x12, 0x13, 0x0B, 0x78, 0xB1, 0x20, 0xF8, SELECT_BANK(0x0F), RET),
    STUB("func_29fc", 0x00, 0x29FC, "background map of the full-screen picture; returns to 0x29DD's caller", RET),
    STUB("func_2a96", 0x00, 0x2A96, "the sound driver's frame for bank 0x1A's code; bank 0x1A mapped on return", RET),
    STUB("func_2b0c", 0x00, 0x2B0C, "selects bank A: sA24E and 0x2100; nothing else changes", LD_MEM_A(0xA24E),
         LD_MEM_A(0x2100), RET),
    // One sprite at 0xA100 + hFF8D stands for the group: Y = hFFC4, X = hFFC5, tile = the group
    // hFFC6, attributes = hFFC7 with hFFBB in bit 7 (RRCA); hFF8D += 4.
    STUB("func_2b27", 0x00, 0x2B27,
         "sprite group hFFC6 at (hFFC4, hFFC5), drawn as one sprite with attribute hFFC7 | hFFBB << 7; bank 0x1A "
         "mapped on return",
         0xF0, 0x8D, 0x6F, 0x26, 0xA1, 0xF0, 0xC4, 0x22, 0xF0, 0xC5, 0x22, 0xF0, 0xC6, 0x22, 0xF0, 0xBB, 0x0F, 0x47,
         0xF0, 0xC7, 0xB0, 0x22, 0x7D, LDH_A(0x8D), RET),
    STUB("func_2b4f", 0x00, 0x2B4F, "stale sprites taken out: sA26E = hFF8D; bank 0x1A mapped on return", 0xF0, 0x8D,
         LD_MEM_A(0xA26E), RET),
    STUB("func_2cf4", 0x00, 0x2CF4, "bank 01 selected with sA24E, then on to the metasprite drawer 01:5297",
         SELECT_BANK(0x01), JP(0x5297)),
    // bank 01 selected, then 01:5302 clears the sprite buffer 0xA100-0xA19F
    STUB("func_2d41", 0x00, 0x2D41, "bank 01 selected with sA24E; sprite buffer cleared", SELECT_BANK(0x01), 0x21, 0x00,
         0xA1, 0xAF, 0x22, 0x7D, 0xFE, 0xA0, 0x38, 0xF9, RET),
    // ---- bank 0: upper routines ---------------------------------------------------------------
    STUB("func_2f72", 0x00, 0x2F72, "no object stands near the block: sA256 = 0", 0xAF, LD_MEM_A(0xA256), RET),
    STUB("func_307d", 0x00, 0x307D, "in-level update step 1", RET),
    STUB("func_319f", 0x00, 0x319F, "in-level update step 18", RET),
    STUB("func_324f", 0x00, 0x324F, "in-level update step 22", RET),
    STUB("func_32c1", 0x00, 0x32C1, "in-level update step 20", RET),
    STUB("func_331c", 0x00, 0x331C, "in-level update step 21", RET),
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
    // LD HL,hFFD0; LD B,0x20; XOR A; loop: LD [HL+],A; DEC B; JR NZ,loop; LD [sAF26],A; LD A,2;
    // LD [sAF3E],A (bank 02 stays mapped)
    STUB("func_3c6c", 0x00, 0x3C6C, "removal (16:72D7): record cleared, sAF26 = 0, sAF3E = 2", 0x21, 0xD0, 0xFF, 0x06,
         0x20, 0xAF, 0x22, 0x05, 0x20, 0xFC, LD_MEM_A(0xAF26), LD_A(2), LD_MEM_A(0xAF3E), RET),
    STUB("func_3c80", 0x00, 0x3C80, "the level bank's drawing of the object; bank 02 again", SELECT_BANK(2), RET),
    STUB("func_3c94", 0x00, 0x3C94, "sA24E = 2, bank 2 selected (the screen set-up of bank 2 runs)", SELECT_BANK(2), RET),
    // loop: LD A,[HL+]; LD [DE],A; INC E; DEC B; JR NZ,loop
    STUB("func_3caa", 0x00, 0x3CAA, "copies B bytes from HL to DE (E only advances); B = 0", 0x2A, 0x12, 0x1C, 0x05,
         0x20, 0xFA, RET),
    // LDH A,[hFFDD]; BIT 5,A; LD A,1; JR Z,+2; LD A,2; LDH [hFFDF],A
    STUB("func_3cb1", 0x00, 0x3CB1, "hFFDF = A = 2 when hFFDD bit 5 is set, else 1", 0xF0, 0xDD, 0xCB, 0x6F, LD_A(1),
         0x28, 0x02, LD_A(2), 0xE0, 0xDF, RET),
    // LD HL,hFFD1; LD A,[HL]; SUB B; LD [HL-],A; LD A,[HL]; SBC A,0; LD [HL],A
    // LDH A,[hFFE7]; BIT 3,A; RET Z; LD HL,sA237; LD A,[HL]; ADD A,B; LD [HL],A; LDH A,[hFFC0]; SUB B;
    // LDH [hFFC0],A (the high byte's borrow left out: the stub has 18 bytes before the next one)
    STUB("func_3d10", 0x00, 0x3D10, "with hFFE7 bit 3 set: sA237 += B and the player's Y (low byte) -= B; B kept",
         0xF0, 0xE7, 0xCB, 0x5F, 0xC8, 0x21, 0x37, 0xA2, 0x7E, 0x80, 0x77, 0xF0, 0xC0, 0x90, 0xE0, 0xC0, RET),
    STUB("func_3d22", 0x00, 0x3D22, "the object's X -= B; HL = hFFD0, A = the high byte", 0x21, 0xD1, 0xFF, 0x7E,
         0x90, 0x32, 0x7E, 0xDE, 0x00, 0x77, RET),
    STUB("func_3d32", 0x00, 0x3D32, "the object's X += B; HL = hFFD0, A = the high byte", 0x21, 0xD1, 0xFF, 0x7E,
         0x80, 0x32, 0x7E, 0xCE, 0x00, 0x77, RET),
    // ---- other banks ----------------------------------------------------------------------------
    STUB("func_04_402d", 0x04, 0x402D, "sound driver's soft reset; returns", RET),
    STUB("func_0c_49cd", 0x0C, 0x49CD, "bank-0C VBlank work; ends the interrupt as the handler does", FINISH_VBLANK),
    STUB("func_0f_50ff", 0x0F, 0x50FF, "scene loader: its chain stores sub-mode 2 and returns", LD_A(2),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_5208", 0x0F, 0x5208, "scene loader: its chain stores sub-mode 1 and returns", LD_A(1),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_5371", 0x0F, 0x5371, "scene loader: its chain stores sub-mode 3 and returns", LD_A(3),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_549f", 0x0F, 0x549F, "scene loader: its chain stores sub-mode 4 and returns", LD_A(4),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_561f", 0x0F, 0x561F, "scene loader: its chain stores sub-mode 5 and returns", LD_A(5),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_56eb", 0x0F, 0x56EB, "scene loader: its chain stores sub-mode 7 and returns", LD_A(7),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_579a", 0x0F, 0x579A, "scene loader: its chain stores sub-mode 6 and returns", LD_A(6),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_5880", 0x0F, 0x5880, "scene loader: its chain stores sub-mode 8 and returns", LD_A(8),
         LD_MEM_A(0xA68B), RET),
    STUB("func_0f_58e6", 0x0F, 0x58E6, "one frame of the scene of sub-mode 1; returns", RET),
    STUB("func_0f_5a2d", 0x0F, 0x5A2D, "one frame of the scene of sub-mode 2; returns", RET),
    STUB("func_0f_5b12", 0x0F, 0x5B12, "one frame of the scene of sub-mode 3; returns", RET),
    STUB("func_0f_5b40", 0x0F, 0x5B40, "one frame of the scene of sub-mode 4; returns", RET),
    STUB("func_0f_5d8c", 0x0F, 0x5D8C, "one frame of the scene of sub-mode 8; returns", RET),
    STUB("func_0f_5dc3", 0x0F, 0x5DC3, "one frame of the scene of sub-mode 9; returns", RET),
    STUB("func_0f_5dc7", 0x0F, 0x5DC7, "one frame of the scene of sub-mode 0x0A; returns", RET),
    STUB("func_0f_5dcb", 0x0F, 0x5DCB, "one frame of the scene of sub-mode 0x0B; returns", RET),
    STUB("func_0f_5dcf", 0x0F, 0x5DCF, "one frame of the scene of sub-mode 0x0C; returns", RET),
    STUB("func_0f_5dd3", 0x0F, 0x5DD3, "one frame of the scene of sub-mode 5; returns", RET),
    STUB("func_0f_5ec7", 0x0F, 0x5EC7, "one frame of the scene of sub-mode 6; returns", RET),
    STUB("func_0f_5fe8", 0x0F, 0x5FE8, "one frame of the scene of sub-mode 7; returns", RET),
    STUB("func_0f_61d7", 0x0F, 0x61D7, "direction test: A = 0xFF (no held direction barred)", LD_A(0xFF), RET),
    STUB("func_0f_62a2", 0x0F, 0x62A2, "the screen's sprite records and tile blocks; returns", RET),
    STUB("func_0f_62f7", 0x0F, 0x62F7, "walk-out in direction A (kept in sA786); the screen dark on return", LD_MEM_A(0xA786),
         RET),
    STUB("func_0f_63ba", 0x0F, 0x63BA, "walk-in in direction A (kept in sA786); the screen shown on return", LD_MEM_A(0xA786),
         RET),
    STUB("func_0f_69fb", 0x0F, 0x69FB, "fade-out and background cleared; returns", RET),
    STUB("func_0f_6a9a", 0x0F, 0x6A9A, "fade-in; returns with interrupts enabled", 0xFB, RET),
    STUB("func_0f_6aff", 0x0F, 0x6AFF, "bank-0F VBlank work; back into the handler at 0x01BB", JP(0x01BB)),
    STUB("func_19_6000", 0x19, 0x6000, "the boss bank's drawing of the part; returns", RET),
    // POP HL; the tiles at HL, HL + 1, HL + 0x20, HL + 0x21 (DE = 0x1F); A = 1, HL = 0x59DF, far jump
    STUB("func_24_7b03", 0x24, 0x7B03, "pops the block's map address, tiles 0xF4-0xF7 there; back to 01:59DF", 0xE1,
         LD_A(0xF4), 0x22, 0x3C, 0x77, 0x19, 0x3C, 0x22, 0x3C, 0x77, LD_A(1), 0x21, 0xDF, 0x59, JP(0x191A)),
    STUB("func_24_7b43", 0x24, 0x7B43, "pops the block's map address, tile 0xFF four times; back to 01:59DF", 0xE1,
         LD_A(0xFF), 0x22, 0x77, 0x19, 0x22, 0x77, LD_A(1), 0x21, 0xDF, 0x59, JP(0x191A)),
    STUB("func_24_7b80", 0x24, 0x7B80, "pops the block's map address, tile 0x7F four times; back to 01:59DF", 0xE1,
         LD_A(0x7F), 0x22, 0x77, 0x19, 0x22, 0x77, LD_A(1), 0x21, 0xDF, 0x59, JP(0x191A)),
    STUB("func_24_7c44", 0x24, 0x7C44, "on to 0x3A1C with bank 0x19 (far jump)", LD_A(0x19), 0x21, 0x1C, 0x3A,
         JP(0x191A)),
    // POP AF; ADD 0x62; LDH [hFFC4],A; LD [sA23B],A; XOR A; LDH [hFFC7],A; A = 1, HL = 0x54D8, far jump
    STUB("func_26_6b00", 0x26, 0x6B00, "the player's screen Y (pushed A + 0x62) in hFFC4 and sA23B, hFFC7 = 0; back to "
         "01:54D8", 0xF1, 0xC6, 0x62, LDH_A(0xC4), LD_MEM_A(0xA23B), 0xAF, LDH_A(0xC7), LD_A(1), 0x21, 0xD8, 0x54,
         JP(0x191A)),
    STUB("func_0f_6b6a", 0x0F, 0x6B6A, "sA7A0 = A; returns (the colour toggle on Select is not taken)", LD_MEM_A(0xA7A0), RET),
    STUB("func_0f_6b83", 0x0F, 0x6B83, "sprite 4 left as it is; sprites 0-3 placed through 0F:49B5", JP(0x49B5)),
    // DI; the view position hFFB9, hFFBA, hFFB7, hFFB8 into sA680-sA683
    STUB("func_0f_6d4c", 0x0F, 0x6D4C, "map view: sA680-sA683 follow the view position; interrupts disabled", 0xF3, 0xF0,
         0xB9, LD_MEM_A(0xA680), 0xF0, 0xBA, LD_MEM_A(0xA681), 0xF0, 0xB7, LD_MEM_A(0xA682), 0xF0, 0xB8,
         LD_MEM_A(0xA683), RET),
    STUB("func_0f_6ea4", 0x0F, 0x6EA4, "position record of sA840 (view and cursor left as they are); interrupts disabled",
         0xF3, RET),
    STUB("func_0f_6f2b", 0x0F, 0x6F2B, "the next screen set up; game state 0x0C", LD_A(0x0C), LDH_A(0x9B), RET),
    STUB("func_0f_7156", 0x0F, 0x7156, "overview shown: sA690, sA789 and sA68B cleared", 0xAF, LD_MEM_A(0xA690),
         LD_MEM_A(0xA789), LD_MEM_A(0xA68B), RET),
    STUB("func_0f_7307", 0x0F, 0x7307, "music off, LCD off, the paid screen's colours; returns", RET),
    STUB("func_0f_735a", 0x0F, 0x735A, "the paid screen's form sprite; returns", RET),
    STUB("func_0f_738f", 0x0F, 0x738F, "price check: A = 0 (paid; the counter is left as it is)", 0xAF, RET),
    STUB("func_0f_7495", 0x0F, 0x7495, "song 0x15 and sound effect 5 requested; returns", RET),
    STUB("func_0f_78ad", 0x0F, 0x78AD, "palettes and fade-in; returns", RET),
    STUB("func_18_4028", 0x18, 0x4028, "one frame of a bank-18 scene machine; back to bank 0x0F through 0x3E07", JP(0x3E07)),
    STUB("func_18_4512", 0x18, 0x4512, "one frame of a bank-18 scene machine; back to bank 0x0F through 0x3E07", JP(0x3E07)),
    STUB("func_27_4505", 0x27, 0x4505, "game-over colours; returns", RET),
    STUB("func_29_6718", 0x29, 0x6718, "picture colours, then on to 0x29FC in bank 0x1A (far jump)", LD_A(0x1A), 0x21,
         0xFC, 0x29, JP(0x191A)),
    // LDH A,[hFF8D]; LD L,A; LD H,0xA1; Y, X, number, hFFBB; LD A,L; LDH [hFF8D],A; A = 1, HL = 0x4672, far jump
    STUB("func_2c_5d62", 0x2C, 0x5D62, "one entry (Y, X, metasprite number, hFFBB) for the metasprite; back through "
         "01:4672", DRAW_ONE_ENTRY),
    STUB("func_2d_5e16", 0x2D, 0x5E16, "the drawer's second copy, as 2C:5D62", DRAW_ONE_ENTRY),
    STUB("func_31_4000", 0x31, 0x4000, "the paused game's frame; returns", RET),
    STUB("func_36_7306", 0x36, 0x7306, "screen set-up of the new screen; ends with JP 0x0ED2", JP(0x0ED2)),
    STUB("func_36_7654", 0x36, 0x7654, "sprite set, then on to 0x265A in bank 8 (A = 8, HL = 0x265A, far jump)",
         LD_A(8), 0x21, 0x5A, 0x26, JP(0x191A)),
    // BC = 0x0050, HL = 0x7800, DE = 0x8E80
    STUB("func_36_7746", 0x36, 0x7746, "palettes, then 0x50 bytes of 07:7800 to 0x8E80 through 0x25D2", 0x01, 0x50, 0x00,
         0x21, 0x00, 0x78, 0x11, 0x80, 0x8E, JP(0x25D2)),
    // LD A,1; LD [sAF3E],A; INC A; LD [sAF26],A; LD HL,0x5398; JP 0x191A
    STUB("func_36_7786", 0x36, 0x7786, "object palette 3; sAF3E = 1, sAF26 = 2; far jump back to 02:5398", LD_A(1),
         LD_MEM_A(0xAF3E), 0x3C, LD_MEM_A(0xAF26), 0x21, 0x98, 0x53, JP(0x191A)),
};

const u32 rig_stub_count = sizeof rig_stubs / sizeof rig_stubs[0];

const RigStub* rig_stub_named(const char* name)
{
    for (u32 i = 0; i < rig_stub_count; i++)
        if (!strcmp(rig_stubs[i].name, name))
            return &rig_stubs[i];
    return nullptr;
}
