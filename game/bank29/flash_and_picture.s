; The palette flash of a bank-0F screen, one hook per step (each sets the monochrome shadows of
; its step, points the BG palettes at one of two colour sets of bank 0x26 and asks for them at
; the next VBlank), and the colours of the closing sequence's first picture.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $29

; Step 1 to 2: the bright set again.
.body $6062, $6082
.entry func_29_6062
    ld a, $02
    ld [sA797], a
    ld a, $E1
    ld [sA27E], a
    ld a, $6A           ; 26:6A00
    ld [sA1DC], a
    ld a, $00
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $0F
    ld hl, $604C
    jp func_191a
.assert $6083
.endbody

; Step 0 to 1 (the screen's trigger 0x38 seen): OBP1 inverted, the bright set.
.body $6083, $60A5
.entry func_29_6083
    ld a, $39
    xor $FF
    ld [sA280], a
    ld a, $01
    ld [sA797], a
    ld a, $6A           ; 26:6A00
    ld [sA1DC], a
    ld a, $00
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $0F
    ld hl, $608F
    jp func_191a
.assert $60A6
.endbody

; Step 2 to 0: BGP inverted, the normal set.
.body $60A6, $60C7
.entry func_29_60a6
    xor a
    ld [sA797], a
    ld a, $E1
    xor $FF
    ld [sA27E], a
    ld a, $69           ; 26:69C0
    ld [sA1DC], a
    ld a, $C0
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $0F
.assert $60C2
    ld hl, $6062
    jp func_191a
.assert $60C8
.endbody

; The first picture of the closing sequence, with the LCD off after its tiles: all BG and OBJ
; palettes written here, one byte per wait, and its attribute map; then back to 0x29FC with the
; sequence's bank.
.body $6718, $6768
.entry func_29_6718
    ld a, $80
    ldh [rBCPS], a
    ld hl, $6769
    ld b, $40
.bg:
    ldh a, [rSTAT]
    and $02
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld a, $80
    ldh [rOCPS], a
    ld hl, $67A9
    ld b, $40
.obj:
    ldh a, [rSTAT]
    and $02
    jr nz, .obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    ld hl, rVBK
    set 0, [hl]
    ld hl, $5200
    ld de, $9800
    ld bc, $0240
.pair:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    dec bc
    ld a, b
    or c
    jr nz, .pair
    ld hl, rVBK
    res 0, [hl]
.assert $6761
    ld a, $1A
    ld hl, $29FC
    jp func_191a
.assert $6769
.endbody

; The picture's BG and OBJ palettes.
.data $6769, $67E8
