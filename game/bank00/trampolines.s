; The home bank's trampolines: small routines that map one fixed bank and call or jump to one
; fixed routine in it, so that code of one switchable bank reaches another. Every select writes
; the shadow sA24E before the bank register, so that a VBlank between the two already maps the
; new bank again. A call form maps its callers' bank again after the target (A = that bank, the
; target's flags and BC, DE, HL passed back); a jump form leaves the target's bank mapped.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The in-level frame's call: bank 01's player-position effect.
.body $2A58, $2A62
.entry func_2a58
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_6485
.assert $2A63
.endbody

; Game state 0x20.
.body $2A80, $2A8A
.entry func_2a80
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_477b
.assert $2A8B
.endbody

; Game state 0x21.
.body $2A8B, $2A95
.entry func_2a8b
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_47a9
.assert $2A96
.endbody

; One frame of the sound driver for bank 0x1A's code.
.body $2A96, $2AA9
.entry func_2a96
    ld a, $04
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_04_4030
.assert $2AA1
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2AAA
.endbody

; One frame of the sound driver for bank 0x0F's code.
.body $2AAA, $2ABD
.entry func_2aaa
    ld a, $04
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_04_4030
.assert $2AB5
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2ABE
.endbody

; The colour start-up (20:6A40) for the title's set-up in bank 05. The start-up's last RET, in
; bank 0x24, lands at 0x2AC6.
.body $2ABE, $2ACB
.entry func_2abe
    ld a, $20
.assert $2AC0
    call func_2b0c
.assert $2AC3
    call func_20_6a40
.assert $2AC6
    ld a, $05
.assert $2AC8
    call func_2b0c
    ret
.assert $2ACC
.endbody

; BC bytes from HL to the tile area at 0x8000; nothing enters it.
.body $2ACC, $2AD2
.entry func_2acc
    ld de, $8000
    call func_0336
    ret
.assert $2AD3
.endbody

; A menu-screen state (0x1B-0x1F, by the state table).
.body $2AD3, $2ADD
.entry func_2ad3
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_45b6
.assert $2ADE
.endbody

; A menu-screen state (0x1B-0x1F, by the state table).
.body $2ADE, $2AE8
.entry func_2ade
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_467a
.assert $2AE9
.endbody

; A menu-screen state (0x1B-0x1F, by the state table).
.body $2AE9, $2AF3
.entry func_2ae9
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_441d
.assert $2AF4
.endbody

; A menu-screen state (0x1B-0x1F, by the state table).
.body $2AF4, $2AFE
.entry func_2af4
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_4451
.assert $2AFF
.endbody

; Sprite groups (01:5297) for bank 05's code; nothing calls it. Its tail is the bank select
; func_2b0c: A into the shadow, then the register, nothing else changed.
.body $2AFF, $2B12
.entry func_2aff
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5297
.assert $2B0A
    ld a, $05
.assert $2B0C
; Selects ROM bank A: the shadow sA24E, then the bank register; every register kept.
.entry func_2b0c
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B13
.endbody

; Sprite groups (01:5297) for bank 0x0C's code.
.body $2B13, $2B26
.entry func_2b13
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5297
.assert $2B1E
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B27
.endbody

; Sprite groups (01:5297) for bank 0x1A's code.
.body $2B27, $2B3A
.entry func_2b27
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5297
.assert $2B32
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B3B
.endbody

; 01:5267 for bank 0x0C's code.
.body $2B3B, $2B4E
.entry func_2b3b
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5267
.assert $2B46
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B4F
.endbody

; Stale sprite entries cleared (01:52E7) for bank 0x1A's code.
.body $2B4F, $2B62
.entry func_2b4f
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_52e7
.assert $2B5A
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B63
.endbody

; Stale sprite entries cleared (01:52E7) for bank 0x0C's code.
.body $2B63, $2B76
.entry func_2b63
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_52e7
.assert $2B6E
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B77
.endbody

; The sprite buffer cleared (01:5302) for bank 0x0C's code.
.body $2B77, $2B8A
.entry func_2b77
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5302
.assert $2B82
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2B8B
.endbody

; The menu screen's tiles (game state 0x19, LCD off): all of 0x8000-0x97FF from four banks. The
; last select is the register alone: bank 0C, the caller's, comes back while the shadow still
; names 0x1B; the caller's next select writes it.
.body $2B8B, $2BE4
.entry func_2b8b
    ld a, $07
    ld [sA24E], a
    ld [MBC_BANK], a
    ld bc, $0600
    ld hl, $5E00
    ld de, $9200
    call func_0336
    ld bc, $0380
    ld hl, $6A00
    ld de, $8E80
    call func_0336
    ld a, $06
    ld [sA24E], a
    ld [MBC_BANK], a
    ld bc, $0800
    ld hl, $4000
    ld de, $8000
    call func_0336
    ld a, $1B
    ld [sA24E], a
    ld [MBC_BANK], a
    ld bc, $0300
    ld hl, $7000
    ld de, $8800
    call func_0336
    ld a, $0C
    ld [MBC_BANK], a
    ld bc, $0380
    ld hl, $6ACA
    ld de, $8B00
    call func_0336
    ret
.assert $2BE5
.endbody

; Game state 0x19: the menu screen's set-up.
.body $2BE5, $2BEF
.entry func_2be5
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_4000
.assert $2BF0
.endbody

; Game state 0x1A.
.body $2BF0, $2BFA
.entry func_2bf0
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_405f
.assert $2BFB
.endbody

; The copy of bank 0F's screen set-up: BC bytes from HL in bank A to DE, then bank 0F again.
.body $2BFB, $2C0C
.entry func_2bfb
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_0336
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2C0D
.endbody

; Bank 01's block-map write for the home bank's block code.
.body $2C0D, $2C17
.entry func_2c0d
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5cf2
.assert $2C18
.endbody

; Game state 0x14.
.body $2C23, $2C2D
.entry func_2c23
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0f_6f2b
.assert $2C2E
.endbody

; Game state 0x0C.
.body $2C2E, $2C38
.entry func_2c2e
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0f_4000
.assert $2C39
.endbody

; 01:5C52 for bank 02's code (nothing calls it).
.body $2C39, $2C4C
.entry func_2c39
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call $5C52
.assert $2C44
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2C4D
.endbody

; 01:5E42 for bank 05's code (nothing calls it).
.body $2C4D, $2C60
.entry func_2c4d
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call $5E42
.assert $2C58
    ld a, $05
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2C61
.endbody

; The in-level frame's bookkeeping in bank 01.
.body $2C61, $2C6B
.entry func_2c61
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5d25
.assert $2C6C
.endbody

; Bank 01's block effect start.
.body $2C6C, $2C76
.entry func_2c6c
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5960
.assert $2C77
.endbody

; Bank 01's counter and effect of a collected block.
.body $2C77, $2C81
.entry func_2c77
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_591f
.assert $2C82
.endbody

; The in-level frame's block effects in bank 01.
.body $2C82, $2C8C
.entry func_2c82
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5997
.assert $2C8D
.endbody

; The same as 0x2C98; nothing enters it.
.body $2C8D, $2C97
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_1a_4528
.assert $2C98
.endbody

; Game state 0x22.
.body $2C98, $2CA2
.entry func_2c98
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_1a_4528
.assert $2CA3
.endbody


; Game state 0x12.
.body $2CAE, $2CB8
.entry func_2cae
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_1a_4000
.assert $2CB9
.endbody

; Game state 0x13.
.body $2CB9, $2CC3
.entry func_2cb9
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_1a_400f
.assert $2CC4
.endbody

; Game state 0x00: the LCD off, the work area and the sprites cleared, then the title's set-up
; in bank 05 (bank 01 is still mapped after 0x2CFF).
.body $2CC4, $2CDA
.entry func_2cc4
    call func_0348
    call func_031c
    xor a
    ldh [hFF8D], a
.assert $2CCD
    call func_2cff
    ld a, $05
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_05_4043
.assert $2CDB
.endbody

; Game state 0x01: the work area cleared, then bank 05's handler.
.body $2CDB, $2CE8
.entry func_2cdb
    call func_031c
    ld a, $05
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_05_407c
.assert $2CE9
.endbody


; Sprite groups (01:5297); bank 01 stays mapped for the caller.
.body $2CF4, $2CFE
.entry func_2cf4
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5297
.assert $2CFF
.endbody

; Stale sprite entries cleared (01:52E7); bank 01 stays mapped.
.body $2CFF, $2D09
.entry func_2cff
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_52e7
.assert $2D0A
.endbody

; The metasprites drawn (01:530D); bank 01 stays mapped.
.body $2D0A, $2D14
.entry func_2d0a
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_530d
.assert $2D15
.endbody

; 01:5550; bank 01 stays mapped.
.body $2D15, $2D1F
.entry func_2d15
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5550
.assert $2D20
.endbody

; 01:5272; nothing enters it.
.body $2D20, $2D2A
.entry func_2d20
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5272
.assert $2D2B
.endbody

; 01:5267; nothing enters it.
.body $2D2B, $2D35
.entry func_2d2b
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5267
.assert $2D36
.endbody

; 01:534C; nothing enters it.
.body $2D36, $2D40
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_534c
.assert $2D41
.endbody

; The sprite buffer cleared (01:5302); bank 01 stays mapped.
.body $2D41, $2D4B
.entry func_2d41
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5302
.assert $2D4C
.endbody

; The unused routine before the contact pass: nothing calls it or jumps to it.
.unreached $2D4C, $2D7C
