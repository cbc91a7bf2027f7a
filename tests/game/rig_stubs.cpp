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
    // LD A,[sA2CE]; AND A; RET NZ; LD A,4; LD [0x2100],A
    STUB("func_2089", 0x00, 0x2089, "sound driver's frame: bank 4 selected unless sA2CE is set", LD_A_MEM(0xA2CE), 0xA7,
         0xC0, LD_A(4), LD_MEM_A(0x2100), RET),
    STUB("func_20a4", 0x00, 0x20A4, "event-script step (no script pending); returns", RET),
    STUB("func_265a", 0x00, 0x265A, "work area of script command 0x60; pops the script position into HL", 0xE1, RET),
    STUB("func_273e", 0x00, 0x273E, "pause check (no pause here); returns", RET),
    STUB("func_2aaa", 0x00, 0x2AAA, "one sound-driver frame (the requests are left for the tests to see); bank 0x0F selected",
         SELECT_BANK(0x0F), RET),
    // select bank A; CALL 0x0336 (BC bytes from HL to DE); select bank 0x0F (18 bytes: clear of 0x2C0D)
    STUB("func_2bfb", 0x00, 0x2BFB, "BC bytes from bank A at HL to DE; bank 0x0F selected, A = 0x0F", LD_MEM_A(0xA24E),
         LD_MEM_A(0x2100), 0xCD, 0x36, 0x03, SELECT_BANK(0x0F), RET),
    STUB("func_29fc", 0x00, 0x29FC, "background map of the full-screen picture; returns to 0x29DD's caller", RET),
    STUB("func_2a58", 0x00, 0x2A58, "bank 01 selected with sA24E; the player-position effect (none here)",
         SELECT_BANK(0x01), RET),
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
    STUB("func_2c82", 0x00, 0x2C82, "bank 01 selected with sA24E; the block effects (none here)", SELECT_BANK(0x01),
         RET),
    STUB("func_2cf4", 0x00, 0x2CF4, "bank 01 selected with sA24E, then on to the metasprite drawer 01:5297",
         SELECT_BANK(0x01), JP(0x5297)),
    STUB("func_2c0d", 0x00, 0x2C0D, "bank 01 selected with sA24E; the block map's entry (kind D) is not written",
         SELECT_BANK(0x01), RET),
    STUB("func_2c6c", 0x00, 0x2C6C, "bank 01 selected with sA24E; no block effect started (sA256 as it was)",
         SELECT_BANK(0x01), RET),
    STUB("func_2c77", 0x00, 0x2C77, "bank 01 selected with sA24E; the counter and effect of bank 01 not run",
         SELECT_BANK(0x01), RET),
    STUB("func_2cff", 0x00, 0x2CFF, "bank 01 selected with sA24E; no sprite entries left over", SELECT_BANK(0x01), RET),
    STUB("func_2d0a", 0x00, 0x2D0A, "bank 01 selected with sA24E; the player's sprite (not drawn here)",
         SELECT_BANK(0x01), RET),
    STUB("func_2d15", 0x00, 0x2D15, "bank 01 selected with sA24E, then on to the fall-out sprite 01:5550",
         SELECT_BANK(0x01), JP(0x5550)),
    // bank 01 selected, then 01:5302 clears the sprite buffer 0xA100-0xA19F
    STUB("func_2d41", 0x00, 0x2D41, "bank 01 selected with sA24E; sprite buffer cleared", SELECT_BANK(0x01), 0x21, 0x00,
         0xA1, 0xAF, 0x22, 0x7D, 0xFE, 0xA0, 0x38, 0xF9, RET),
    STUB("func_2d7d", 0x00, 0x2D7D, "player-object contacts (none here); returns", RET),
    // ---- bank 0: upper routines ---------------------------------------------------------------
    STUB("func_3f8e", 0x00, 0x3F8E, "tile-block list drawn (the background map is left as it is); bank 0x0F selected",
         RET),
    // ---- other banks ----------------------------------------------------------------------------
    STUB("func_0c_4884", 0x0C, 0x4884, "flag sprites of the game-over screen (none drawn here); returns", RET),
    STUB("func_0c_49cd", 0x0C, 0x49CD, "bank-0C VBlank work; ends the interrupt as the handler does", FINISH_VBLANK),
    STUB("func_0f_60cb", 0x0F, 0x60CB, "walker step to the left; returns", RET),
    STUB("func_0f_60fd", 0x0F, 0x60FD, "walker step to the right; returns", RET),
    STUB("func_0f_612f", 0x0F, 0x612F, "walker step upwards; returns", RET),
    STUB("func_0f_6147", 0x0F, 0x6147, "walker step downwards; returns", RET),
    STUB("func_0f_615f", 0x0F, 0x615F, "walker standing; returns", RET),
    STUB("func_0f_61d7", 0x0F, 0x61D7, "direction test: A = 0xFF (no held direction barred)", LD_A(0xFF), RET),
    STUB("func_0f_6277", 0x0F, 0x6277, "scene sprite records drawn (the sprite buffer is left as it is); returns", RET),
    STUB("func_0f_62a2", 0x0F, 0x62A2, "the screen's sprite records and tile blocks; returns", RET),
    STUB("func_0f_62f7", 0x0F, 0x62F7, "walk-out in direction A (kept in sA786); the screen dark on return", LD_MEM_A(0xA786),
         RET),
    STUB("func_0f_63ba", 0x0F, 0x63BA, "walk-in in direction A (kept in sA786); the screen shown on return", LD_MEM_A(0xA786),
         RET),
    STUB("func_0f_64eb", 0x0F, 0x64EB, "the counter's digits into records 3-5 (left as they are); returns", RET),
    STUB("func_0f_69fb", 0x0F, 0x69FB, "fade-out and background cleared; returns", RET),
    STUB("func_0f_6a9a", 0x0F, 0x6A9A, "fade-in; returns with interrupts enabled", 0xFB, RET),
    STUB("func_0f_6aff", 0x0F, 0x6AFF, "bank-0F VBlank work; back into the handler at 0x01BB", JP(0x01BB)),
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
    STUB("func_0f_6ef0", 0x0F, 0x6EF0, "the level's result recorded (the progress bytes are left as they are); returns",
         RET),
    STUB("func_0f_7156", 0x0F, 0x7156, "overview shown: sA690, sA789 and sA68B cleared", 0xAF, LD_MEM_A(0xA690),
         LD_MEM_A(0xA789), LD_MEM_A(0xA68B), RET),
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
    STUB("func_0f_7873", 0x0F, 0x7873, "white palettes (not written); colour request 7 in hFFF8", LD_A(7), LDH_A(0xF8),
         RET),
    STUB("func_0f_78ad", 0x0F, 0x78AD, "palettes and fade-in; returns", RET),
    // LD HL,0x7400; LDH A,[hFFF6]; CP 1; JR NZ,+3; LD HL,0x7600; LD A,0x24
    STUB("func_0f_7909", 0x0F, 0x7909, "the shared tile set: A = 0x24, HL = 0x7600 when hFFF6 is 1, else 0x7400", 0x21, 0x00,
         0x74, 0xF0, 0xF6, 0xFE, 0x01, 0x20, 0x03, 0x21, 0x00, 0x76, LD_A(0x24), RET),
    STUB("func_18_4028", 0x18, 0x4028, "one frame of a bank-18 scene machine; back to bank 0x0F through 0x3E07", JP(0x3E07)),
    STUB("func_18_4512", 0x18, 0x4512, "one frame of a bank-18 scene machine; back to bank 0x0F through 0x3E07", JP(0x3E07)),
    // Where the metasprite drawer's trampoline 0x3F44 comes back into bank 18 (also when bank 38
    // called it): the rest of the bank-18 routine is not built, so it returns to its own caller.
    STUB("func_18_4467", 0x18, 0x4467, "after the metasprite drawer (called at 18:4464); returns", RET),
    STUB("func_18_47c2", 0x18, 0x47C2, "after the metasprite drawer (called at 18:47BF); returns", RET),
    STUB("func_18_4d05", 0x18, 0x4D05, "after the metasprite drawer (called at 18:4D02); returns", RET),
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
