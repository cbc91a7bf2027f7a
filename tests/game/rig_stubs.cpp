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

template <typename... T> constexpr u8 byte_count(T...) { return (u8)sizeof...(T); }
#define STUB(name, bank, addr, does, ...) {name, bank, addr, byte_count(__VA_ARGS__), {__VA_ARGS__}, does}

const RigStub rig_stubs[] = {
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
    // ADD HL,DE; LD A,1; LD [0x2100],A; LD A,[HL]; LD B,A; LD A,[sA24E]; LD [0x2100],A
    STUB("func_1a86", 0x00, 0x1A86, "B = the byte at HL + DE read in bank 1 (HL left there); sA24E's bank again, A = sA24E",
         0x19, LD_A(1), LD_MEM_A(0x2100), 0x7E, 0x47, LD_A_MEM(0xA24E), LD_MEM_A(0x2100), RET),
    // LDH A,[hFFF6]; LD HL,0x4000; AND A; RET Z; LD HL,0x42E4
    STUB("func_1a95", 0x00, 0x1A95, "HL = bank 1's speed table: 0x4000, 0x42E4 when hFFF6 is set; A = hFFF6", 0xF0,
         0xF6, 0x21, 0x00, 0x40, 0xA7, 0xC8, 0x21, 0xE4, 0x42, RET),
    STUB("func_1bff", 0x00, 0x1BFF, "in-level update step 4", RET),
    STUB("func_1d75", 0x00, 0x1D75, "collects a block 0x48/0x49 (nothing here); returns", RET),
    STUB("func_1dfe", 0x00, 0x1DFE, "vertical check of the scripted move: carry clear (the move may end)", 0x37, 0x3F,
         RET),
    STUB("func_1fd2", 0x00, 0x1FD2, "joypad read (nothing pressed here); returns", RET),
    STUB("func_207d", 0x00, 0x207D, "sound-driver start: sA24E = 4, bank 4 selected", SELECT_BANK(4), RET),
    // ---- bank 0: event scripts and drawing ----------------------------------------------------
    STUB("func_2062", 0x00, 0x2062, "scroll shadows from the camera; returns", RET),
    // LD A,[sA2CE]; AND A; RET NZ; LD A,4; LD [0x2100],A
    STUB("func_2089", 0x00, 0x2089, "sound driver's frame: bank 4 selected unless sA2CE is set", LD_A_MEM(0xA2CE), 0xA7,
         0xC0, LD_A(4), LD_MEM_A(0x2100), RET),
    STUB("func_20a4", 0x00, 0x20A4, "event-script step (no script pending); returns", RET),
    STUB("func_265a", 0x00, 0x265A, "work area of script command 0x60; pops the script position into HL", 0xE1, RET),
    STUB("func_273e", 0x00, 0x273E, "pause check (no pause here); returns", RET),
    STUB("func_29fc", 0x00, 0x29FC, "background map of the full-screen picture; returns to 0x29DD's caller", RET),
    STUB("func_2a58", 0x00, 0x2A58, "bank 01 selected with sA24E; the player-position effect (none here)", SELECT_BANK(0x01),
         RET),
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
    STUB("func_2c61", 0x00, 0x2C61, "bank 01 selected with sA24E; the level's bookkeeping (nothing here)",
         SELECT_BANK(0x01), RET),
    STUB("func_2c82", 0x00, 0x2C82, "bank 01 selected with sA24E; the block effects (none here)", SELECT_BANK(0x01), RET),
    STUB("func_2cff", 0x00, 0x2CFF, "bank 01 selected with sA24E; no sprite entries left over", SELECT_BANK(0x01), RET),
    STUB("func_2d0a", 0x00, 0x2D0A, "bank 01 selected with sA24E; the player's sprite (not drawn here)", SELECT_BANK(0x01),
         RET),
    // bank 01 selected, then 01:5302 clears the sprite buffer 0xA100-0xA19F
    STUB("func_2d41", 0x00, 0x2D41, "bank 01 selected with sA24E; sprite buffer cleared", SELECT_BANK(0x01), 0x21, 0x00,
         0xA1, 0xAF, 0x22, 0x7D, 0xFE, 0xA0, 0x38, 0xF9, RET),
    STUB("func_2d7d", 0x00, 0x2D7D, "player-object contacts (none here); returns", RET),
    // ---- bank 0: upper routines ---------------------------------------------------------------
    STUB("func_315c", 0x00, 0x315C, "one step of the dying player's fall; returns", RET),
    STUB("func_319f", 0x00, 0x319F, "in-level update step 18", RET),
    STUB("func_324f", 0x00, 0x324F, "in-level update step 22", RET),
    STUB("func_32c1", 0x00, 0x32C1, "in-level update step 20", RET),
    STUB("func_331c", 0x00, 0x331C, "in-level update step 21", RET),
    STUB("func_3753", 0x00, 0x3753, "player-position marker (none started here); returns", RET),
    STUB("func_3873", 0x00, 0x3873, "background tile animation (none running); returns", RET),
    STUB("func_3c94", 0x00, 0x3C94, "sA24E = 2, bank 2 selected (the screen set-up of bank 2 runs)", SELECT_BANK(2), RET),
    STUB("func_3c9f", 0x00, 0x3C9F, "sA24E = 2, bank 2 selected (the alternative object pass runs and returns)",
         SELECT_BANK(2), RET),
    // ---- other banks ----------------------------------------------------------------------------
    // LD [sA216],A; LD A,7; LDH [hFFF8],A
    STUB("func_01_461e", 0x01, 0x461E, "the form in A stored in sA216; colour request 7", LD_MEM_A(0xA216), LD_A(7),
         LDH_A(0xF8), RET),
    // form 3; sA21A = (sA21A AND 0xF0) + 1; sound 0x14; colour request 7; JP 0x3475
    STUB("func_01_463f", 0x01, 0x463F, "form 3, sound 0x14, colour request 7, back to 0x3475", LD_A(3),
         LD_MEM_A(0xA216), LD_A_MEM(0xA21A), 0xE6, 0xF0, 0x3C, LD_MEM_A(0xA21A), LD_A(0x14), LD_MEM_A(0xA470), LD_A(7),
         LDH_A(0xF8), JP(0x3475)),
    STUB("func_01_5297", 0x01, 0x5297, "metasprite drawer (nothing drawn here); returns", RET),
    STUB("func_02_4000", 0x02, 0x4000, "object update (no object here); returns", RET),
    STUB("func_02_7500", 0x02, 0x7500, "sprite set, then on to 0x265A in bank 8 (A = 8, HL = 0x265A, far jump)", LD_A(8),
         0x21, 0x5A, 0x26, JP(0x191A)),
    STUB("func_03_6bbb", 0x03, 0x6BBB, "the level's object tables; returns", RET),
    STUB("func_04_402d", 0x04, 0x402D, "sound driver's soft reset; returns", RET),
    STUB("func_0c_4884", 0x0C, 0x4884, "flag sprites of the game-over screen (none drawn here); returns", RET),
    STUB("func_0c_49cd", 0x0C, 0x49CD, "bank-0C VBlank work; ends the interrupt as the handler does", FINISH_VBLANK),
    STUB("func_0f_6aff", 0x0F, 0x6AFF, "bank-0F VBlank work; back into the handler at 0x01BB", JP(0x01BB)),
    STUB("func_27_4505", 0x27, 0x4505, "game-over colours; returns", RET),
    STUB("func_29_6718", 0x29, 0x6718, "picture colours, then on to 0x29FC in bank 0x1A (far jump)", LD_A(0x1A), 0x21,
         0xFC, 0x29, JP(0x191A)),
    STUB("func_31_4000", 0x31, 0x4000, "the paused game's frame; returns", RET),
    STUB("func_36_7306", 0x36, 0x7306, "screen set-up of the new screen; ends with JP 0x0ED2", JP(0x0ED2)),
    // BC = 0x0050, HL = 0x7800, DE = 0x8E80
    STUB("func_36_7746", 0x36, 0x7746, "palettes, then 0x50 bytes of 07:7800 to 0x8E80 through 0x25D2", 0x01, 0x50, 0x00,
         0x21, 0x00, 0x78, 0x11, 0x80, 0x8E, JP(0x25D2)),
};

const u32 rig_stub_count = sizeof rig_stubs / sizeof rig_stubs[0];

const RigStub* rig_stub_named(const char* name)
{
    for (u32 i = 0; i < rig_stub_count; i++)
        if (!strcmp(rig_stubs[i].name, name))
            return &rig_stubs[i];
    return nullptr;
}
