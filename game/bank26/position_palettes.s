; The player-sprite position palette hook, reached from 01:54CF every time the player is drawn,
; with the player's Y less the camera's pushed in AF: the sprite's screen Y (0x62 further down)
; and attribute bits first, then, on eight levels, the palettes of the zone the player has
; entered. hFFAD holds the zone's code last applied, so that a zone's palettes load once. Every
; path leaves through the far jump back to 01:54D8.
;
; The dispatcher resumes this hook at fixed instruction starts and never at the bytes between
; them, so the encodings are chosen to keep those places: HRAM and I/O bytes are reached with
; LDH or with the three-byte load, jumps are JR or JP, a few 16-bit loads go in two halves, one
; byte after a jump is left unreached, and level 0x18's paths come before level 0x0C's.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $26

.body $6B00, $6BA6
.also $6BC4, $7041
; The player sprite's colour hook: its screen Y and attributes, then the zone palettes of 8 levels.
.entry func_26_6b00
    pop af
    add $62
    ldh [hFFC4], a
    ld [sA23B], a
    xor a
    ldh [hFFC7], a
    ld a, [sA269]
    cp $19
    jp z, .level19
    cp $03
.assert $6B15
    jp z, .level03
    cp $07
    jp z, .level07
    cp $0D
    jp z, .level0d
    cp $15
    jp z, .level15
    cp $16
    jp z, .level16
    cp $0C
    jp z, .level0c
    cp $18
    jp z, .level18
.assert $6B36
    jp .exit

; Level 0x03: by the column, BG sets 26:5A00 and 26:5A40 and colours 1-2 of OBJ palette 5.
; Column 0x06, the last tested, follows the tests; column 0x0A loads its set and then writes
; column 0x06's colours.
.level03:
.assert $6B39
    ld a, [sAF31]
    cp $00
.assert $6B3E
    jp z, .l03_col00
    cp $01
    jp z, .l03_col01
    cp $0A
    jp z, .l03_col0a
    cp $05
    jp z, .l03_col05
.assert $6B50
    cp $06
    jp nz, .exit
    ld a, [hFFAD]
    cp $01
.assert $6B5A
    jp z, .exit
.l03_colours1:
    ld a, $AA
    ldh [rOCPS], a
    ld b, $40
.wait_0:
    ld a, [rSTAT]
    bit 1, a
    jr nz, .wait_0
    ld a, $FF
.assert $6B6C
    ldh [rOCPD], a
    ld a, $7F
    ldh [rOCPD], a
    ld a, $C8
    ldh [rOCPD], a
    ld a, $11
    ldh [rOCPD], a
    ld a, $01
    ld [hFFAD], a
.assert $6B7F
    jp .exit
.l03_col00:
    ld a, [hFFAD]
    cp $00
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld h, $5A
    ld l, $00
.assert $6B93
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $05
    ld [hFFF8], a
    ld a, $00
    ldh [hFFAD], a
    jp .exit
.assert $6BA7
.org $6BC4
.l03_col01:
.assert $6BC4
    ld a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $5A40
    call func_1905
    ld a, $00
    ld [rSVBK], a
.assert $6BDC
    ld a, $05
    ld [hFFF8], a
    ld a, $01
    ld [hFFAD], a
    jp .exit
.l03_col05:
    ld a, [hFFAD]
    cp $00
    jp z, .exit
    ld a, $AA
    ldh [rOCPS], a
    ld b, $40
.wait_1:
    ld a, [rSTAT]
.assert $6BFA
    bit 1, a
    jp nz, .wait_1
    ld a, $95
    ld [rOCPD], a
    ld a, $09
    ldh [rOCPD], a
    ld a, $9C
    ldh [rOCPD], a
    ld a, $2E
    ldh [rOCPD], a
    ld a, $00
    ld [hFFAD], a
    jp .exit
.l03_col0a:
    ld a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $5A40
.assert $6C28
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $6C31
    ld a, $00
    ld [rSVBK], a
    ld a, $5A
    ld [sA1DC], a
    ld a, $40
    ld [sA1DD], a
.assert $6C40
    ld a, $01
    ld [hFFF8], a
    jp .l03_colours1

; Level 0x07: colours 1-2 of OBJ palette 5 by the column.
.level07:
    ld a, [sAF31]
    cp $07
    jp z, .l07_col07
    cp $08
    jp z, .l07_col08
    jp .exit
.l07_col07:
    ld a, [hFFAD]
.assert $6C5B
    cp $00
    jp z, .exit
    ld a, $AA
    ld [rOCPS], a
    ld b, $40
.wait_2:
    ld a, [rSTAT]
    bit 1, a
    jp nz, .wait_2
    ld a, $D9
    ld [rOCPD], a
    ld a, $7B
    ldh [rOCPD], a
    ld a, $45
    ldh [rOCPD], a
    ld a, $6B
    ld [rOCPD], a
    ld a, $00
    ld [hFFAD], a
.to_exit:           ; also the short way out of level 0x0D's column test
    jp .exit
.l07_col08:
    ld a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $AA
    ld [rOCPS], a
    ld b, $40
.wait_3:
    ld a, [rSTAT]
    bit 1, a
    jp nz, .wait_3
    ld a, $B5
    ldh [rOCPD], a
    ld a, $56
    ldh [rOCPD], a
    ld a, $4A
    ldh [rOCPD], a
    ld a, $29
    ldh [rOCPD], a
    ld a, $01
    ld [hFFAD], a
    jp .exit

; Level 0x0D: four BG sets; columns 0x08 and 0x0B at any height, the others only while sAF33
; is not 0.
.level0d:
    ld a, [sAF31]
.assert $6CBB
    cp $08
    jp z, .l0d_v2
.assert $6CC0
    cp $0B
    jp z, .l0d_v2
.assert $6CC5
    ld b, a
    ld a, [sAF33]
    and a
.assert $6CCA
    jr z, .to_exit      ; level 0x07's far jump out, within reach
    ld a, b
.assert $6CCD
    cp $00
.assert $6CCF
    jp z, .l0d_v0
    cp $01
.assert $6CD4
    jp z, .l0d_v10
    cp $05
.assert $6CD9
    jp z, .l0d_v10
    cp $06
.assert $6CDE
    jr z, .l0d_v1
    jp .exit
.l0d_v0:
.assert $6CE3
    ld a, [hFFAD]
    cp $00
.assert $6CE8
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $61C0
    ld de, wD200
    ld b, $00
    ld c, $40
.assert $6CFA
    call func_0336
    ld a, $00
    ldh [rSVBK], a
    ld a, $61
    ld [sA1DC], a
    ld a, $C0
    ld [sA1DD], a
    ld a, $01
    ldh [hFFF8], a
    ld a, $00
    ldh [hFFAD], a
    jp .exit
.l0d_v10:
    ldh a, [hFFAD]
    cp $10
.assert $6D1A
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $6200
    ld de, wD200
    ld bc, $0040
    call func_0336
    ld a, $00
    ldh [rSVBK], a
    ld a, $62
    ld [sA1DC], a
    ld a, $00
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $10
    ld [hFFAD], a
    jp .exit
.l0d_v1:
.assert $6D49
    ld a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $6240
    ld de, wD200
    ld bc, $0040
    call func_0336
    ld a, $00
    ld [rSVBK], a
    ld a, $62
    ld [sA1DC], a
    ld a, $40
    ld [sA1DD], a
    ld a, $01
    ldh [hFFF8], a
    ld a, $01
    ldh [hFFAD], a
    jp .exit
.l0d_v2:
.assert $6D7C
    ldh a, [hFFAD]
    cp $02
.assert $6D80
    jp z, .exit
    ld a, $02
    ldh [rSVBK], a
    ld hl, $6280
    ld de, wD200
    ld bc, $0040
    call func_0336
    ld a, $00
    ldh [rSVBK], a
    ld a, $62
    ld [sA1DC], a
    ld a, $80
    ld [sA1DD], a
    ld a, $01
    ldh [hFFF8], a
.assert $6DA5
    ld a, $02
    ld [hFFAD], a
    jp .exit

; Level 0x15: BG sets 26:6080 and 26:60C0 by the column and, in columns 0x05 and 0x0B at height
; 0x02, by sAF32.
.level15:
    ld a, [sAF31]
.assert $6DB0
    cp $09
    jr z, .l15_v1
    cp $05
    jr z, .l15_col05
    cp $0B
    jp nz, .exit
    ld a, [sAF33]
    cp $02
    jp nz, .exit
    ld a, [sAF32]
    cp $15
    jr c, .l15_v0
    jp .exit
.l15_col05:
.assert $6DCF
    ld a, [sAF33]
    cp $02
    jp nz, .exit
    ld a, [sAF32]
    cp $5D
    jr nc, .l15_v1
    cp $09
    jr z, .l15_v1
    cp $0B
    jr z, .l15_v0
    jp .exit
.l15_v0:
.assert $6DE9
    ld a, [hFFAD]
    cp $00
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $6080
    ld d, high(wD200)
    ld e, low(wD200)
.assert $6DFD
    ld bc, $0040
    call func_0336
    ld a, $00
    ld [rSVBK], a
    ld a, $60
    ld [sA1DC], a
    ld a, $80
    ld [sA1DD], a
.assert $6E12
    ld a, $01
    ld [hFFF8], a
    ld a, $00
    ld [hFFAD], a
    jp .exit
; A byte that nothing reaches.
.unreached $6E1F, $6E1F
.org $6E20
.l15_v1:
    ld a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $02
    ld [rSVBK], a
    ld hl, $60C0
    ld de, wD200
    ld bc, $0040
    call func_0336
    ld a, $00
    ldh [rSVBK], a
    ld a, $60
    ld [sA1DC], a
    ld a, $C0
    ld [sA1DD], a
.assert $6E47
    ld a, $01
    ld [hFFF8], a
    ld a, $01
    ld [hFFAD], a
    jp .exit

; Level 0x16: colour 2 of OBJ palette 5 by the column.
.level16:
    ld a, [sAF31]
    cp $08
    jp z, .l16_v0
    cp $0C
.assert $6E5E
    jp z, .l16_v0
    cp $09
    jr z, .l16_v1
    cp $0B
    jr z, .l16_v1
    jp .exit
.l16_v0:
    ld a, [hFFAD]
.assert $6E6F
    cp $00
    jp z, .exit
    ld a, $AC
.assert $6E76
    ldh [rOCPS], a
.wait_4:
    ld a, [rSTAT]
    bit 1, a
    jr nz, .wait_4
    ld a, $7D
    ldh [rOCPD], a
    ld a, $26
    ldh [rOCPD], a
    ld a, $00
    ld [hFFAD], a
    jp .exit
.l16_v1:
    ldh a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $AC
    ldh [rOCPS], a
.wait_5:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait_5
    ld a, $94
    ldh [rOCPD], a
    ld a, $52
    ldh [rOCPD], a
    ld a, $01
    ld [hFFAD], a
    jp .exit

; Level 0x18: one of three OBJ sets by the column and the height.
.level18:
    ld a, [sAF33]
.assert $6EB3
    ld b, a
    ld a, [sAF31]
    cp $08
    jp z, .l18_col08
    cp $00
.assert $6EBE
    jr z, .l18_col00
.assert $6EC0
    cp $05
    jr z, .l18_col05
    jp .exit
.l18_col08:
    ld a, b
    cp $02
    jp nz, .exit
    ldh a, [hFFAD]
    cp $01
    jp z, .exit
    ld a, $62
    ld [sA1DE], a
    ld a, $C0
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    ld a, $01
    ldh [hFFAD], a
    jp .exit
.l18_col00:
.assert $6EEA
    ld a, b
    cp $02
    jp nz, .exit
    ldh a, [hFFAD]
    cp $02
    jp z, .exit
    ld a, $63
    ld [sA1DE], a
    ld a, $00
    ld [sA1DF], a
    ld a, $02
    ldh [hFFF8], a
.assert $6F05
    ld a, $02
    ld [hFFAD], a
.assert $6F0A
    jp .exit
.l18_col05:
.assert $6F0D
    ld a, b
.assert $6F0E
    cp $01
.assert $6F10
    jp nz, .exit
    ldh a, [hFFAD]
    cp $03
.assert $6F17
    jp z, .exit
.assert $6F1A
    ld a, $63
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $02
    ldh [hFFF8], a
    ld a, $03
    ld [hFFAD], a
    jp .exit

; Level 0x0C: one of three BG sets of 26:6100 by the column, through the subroutine.
.level0c:
    ld a, [sAF31]
    cp $01
    jp z, .l0c_v0
    cp $0E
.assert $6F3A
    jp z, .l0c_v0
    cp $02
    jp z, .l0c_v1
    cp $04
    jp z, .l0c_v1
    cp $0A
    jp z, .l0c_v1
    cp $0D
.assert $6F4E
    jr z, .l0c_v1
    cp $05
    jr z, .l0c_v2
    cp $07
    jr z, .l0c_v2
    cp $09
    jr z, .l0c_v2
    jp .exit
.l0c_v0:
.assert $6F5F
    ld a, [hFFAD]
    cp $00
    jp z, .exit
    ld bc, $0000
    call func_26_6ba7
    ld a, $00
    ld [hFFAD], a
    jp .exit
.l0c_v1:
    ld a, [hFFAD]
.assert $6F78
    cp $01
    jp z, .exit
    ld b, $00
    ld c, $40
    call func_26_6ba7
    ld a, $01
    ld [hFFAD], a
.assert $6F89
    jp .exit
.l0c_v2:
    ld a, [hFFAD]
    cp $02
    jp z, .exit
    ld bc, $0080
    call func_26_6ba7
    ld a, $02
    ldh [hFFAD], a
    jp .exit

; Level 0x19: the code is (player X + 8) / 128 times 8, and only a column further right than any
; reached since the level start counts (its code is kept even when it changes nothing). Twelve
; columns change both palette sets, (code - 0x18) * 8 past 26:5A80 (BG) and 26:5D80 (OBJ).
.level19:
.assert $6FA1
    ld h, high(hFFAD)
    ld l, low(hFFAD)
    ld a, [sAF31]
.assert $6FA8
    swap a
    ld b, a
    ld a, [sAF30]
    bit 7, a
    ld a, b
    jr z, .l19_code
    add $08
.l19_code:
.assert $6FB5
    cp [hl]
    jp c, .exit
    jp z, .exit
.assert $6FBC
    ld [hl], a
    cp $18
    jr z, .l19_sets
    cp $20
    jr z, .l19_sets
    cp $28
    jr z, .l19_sets
    cp $30
.assert $6FCB
    jp z, .l19_sets
    cp $38
    jp z, .l19_sets
    cp $40
    jr z, .l19_sets
    cp $48
    jp z, .l19_sets
    cp $50
.assert $6FDE
    jp z, .l19_sets
    cp $58
    jp z, .l19_sets
    cp $60
    jp z, .l19_sets
    cp $68
    jp z, .l19_sets
    cp $70
    jp z, .l19_sets
    jp .exit
.l19_sets:
    ld a, [hFFAD]       ; the code again, as for the OBJ set below
    sub $18
    ld l, a
    ld h, $00
.assert $7000
    add hl, hl
    add hl, hl
    add hl, hl
    ld b, h
    ld c, l
    ld a, $02
    ld [rSVBK], a
    ld hl, $5A80
    add hl, bc
    ld d, high(wD200)
    ld e, low(wD200)
    ld b, $00
    ld c, $40
    call func_0336
    ld a, $00
    ldh [rSVBK], a
    ldh a, [hFFAD]
    sub $18
.assert $7021
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    add hl, hl
    ld b, h
    ld c, l
    ld hl, $5D80
    add hl, bc
    ld a, h
    ld [sA1DE], a
    ld a, l
    ld [sA1DF], a
.assert $7035
    ld a, $04
    ld [hFFF8], a
.exit:
.assert $703A
    ld a, $01
    ld hl, $54D8
    jp func_191a
.assert $7042
.endbody

; Level 0x0C's BG set BC bytes past 26:6100 into 0xD200, served by request 5.
.body $6BA7, $6BC3
.entry func_26_6ba7
    ld hl, $6100
    add hl, bc
    ld a, $02
    ld [rSVBK], a       ; three-byte stores: the subroutine ends at 0x6BC3
    ld bc, $0040
    ld de, wD200
    call func_0336
.assert $6BB9
    ld a, $00
    ld [rSVBK], a
    ld a, $05
.assert $6BC0
    ld [hFFF8], a
.assert $6BC3
    ret
.endbody

