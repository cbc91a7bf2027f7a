; Per-level bytes and the motion tables of bank 01 (bank 0).
;
; Two per-level bytes of cartridge RAM, indexed by the level number: the deceleration step at
; 0xA560 (0xFF: the default, 4 less the colour variant) and the automatic scroll step at 0xA580.
; Each motion table of bank 01 has a second copy 0x2E4 bytes on, for the colour variant; the
; table reads map bank 01 for one byte and the shadow's bank again.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; A = B = the level's deceleration step; HL kept.
.body $19FF, $1A15
.entry func_19ff
    push hl
    ld a, [sA269]
    add $60                 ; 8 bits: level 0xA0 wraps to 0xA500
    ld l, a
    ld h, high(sA560)
    ld a, [hl]
    cp $FF
    jr nz, .step
    ldh a, [hFFF6]
    ld b, a
    ld a, $04
    sub b
.step:
    ld b, a
    pop hl
    ret
.assert $1A16
.endbody

; A = B = the level's automatic scroll step; HL at it, C = 0x80.
.body $1A2C, $1A38
.entry func_1a2c
    ld a, [sA269]
    ld l, a
    ld h, $00
    ld bc, sA580
    add hl, bc
    ld a, [hl]
    ld b, a
    ret
.assert $1A39
.endbody

; HL = a vertical velocity table by the colour variant (A = hFFF6): normal, movement mode,
; region. Each member is a jp form, 15 bytes.
.body $1A39, $1A47
.entry func_1a39
    ldh a, [hFFF6]
    cp $00
    jp nz, .variant
    ld hl, $4200
    ret
.variant:
    ld hl, $44E4
    ret
.assert $1A48
.endbody

.body $1A48, $1A56
; HL = the second vertical velocity table in bank 01 for the colour variant hFFF6.
.entry func_1a48
    ldh a, [hFFF6]
    cp $00
    jp nz, .variant
    ld hl, $424C
    ret
.variant:
    ld hl, $4530
    ret
.assert $1A57
.endbody

.body $1A57, $1A65
; HL = the third vertical velocity table in bank 01 for the colour variant hFFF6.
.entry func_1a57
    ldh a, [hFFF6]
    cp $00
    jp nz, .variant
    ld hl, $4298
    ret
.variant:
    ld hl, $457C
    ret
.assert $1A66
.endbody

; B = the byte at HL of bank 01, plus 0x10; A = the shadow's bank, mapped again.
.body $1A66, $1A75
.entry func_1a66
    ld a, $01
    ld [MBC_BANK], a
    ld a, [hl]
    add $10
    ld b, a
    ld a, [sA24E]
    ld [MBC_BANK], a
    ret
.assert $1A76
.endbody

; B = the byte at HL + DE of bank 01 (HL left there); A = the shadow's bank, mapped again.
.body $1A86, $1A94
.entry func_1a86
    add hl, de
    ld a, $01
    ld [MBC_BANK], a
    ld a, [hl]
    ld b, a
    ld a, [sA24E]
    ld [MBC_BANK], a
    ret
.assert $1A95
.endbody

; HL = the horizontal speed table by the colour variant.
.body $1A95, $1AA3
.entry func_1a95
    ldh a, [hFFF6]
    cp $00
    jp nz, .variant
    ld hl, $4000
    ret
.variant:
    ld hl, $42E4
    ret
.assert $1AA4
.endbody

; Bytes before the speed table that no path reaches.
.unreached $1AA4, $1AFE
