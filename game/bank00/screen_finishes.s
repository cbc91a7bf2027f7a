; The ends of two LCD-off chains: the scene reload of script command 0x6n and the picture
; screen of bank 0x1A's sequence. Both come here by far jump with the LCD off.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The scene's block definitions (bank 08, mapped by the far jump), blank monochrome palettes,
; the LCD on, and back into the interpreter with the script position that 0x25AF pushed.
.body $265A, $268A
.entry func_265a
    ld a, [sA22D]
    sla a
    ld e, a
    ld d, $00
    ld hl, $26B5        ; the scenes' block-definition pointers
    add hl, de
    ld a, [hl+]
    ld d, [hl]
    ld e, a
    ld hl, sA600
.copy:
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, h
    cp high(sA600) + 2
    jr nz, .copy
    xor a
    ldh [rBGP], a
    ld [sA27E], a
    ldh [rOBP0], a
    ld [sA27F], a
    ldh [rOBP1], a
    ld [sA280], a
    ld a, $E3
    ldh [rLCDC], a
    pop hl
    ret
.assert $268A
; Bytes that no path reaches.
.unreached $268A, $268A
.endbody

; The picture's tile map from bank 0x1A, its monochrome palettes, no sprites, the LCD on and a
; countdown of 0x0100 frames; then the next step of bank 0x1A's sequence. Returns to the caller
; of 0x29DD.
.body $29FC, $2A4C
.entry func_29fc
    ld hl, $9800
    ld de, $548E
.map:
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, h
    cp $9C
    jr nz, .map
    xor a
    ld [sA2B0], a
    ld [sA2B1], a
    ld a, $E1
    ld [sA27E], a
    ld a, $D2
    ld [sA27F], a
    ld a, $39
    ld [sA280], a
    ld hl, sA100
.sprites:
    xor a
    ld [hl+], a
    ld a, l
    cp $A0
    jr c, .sprites
    ld a, $C3
    ldh [rLCDC], a
    ld a, $01
    ld [sA267], a
    xor a
    ld [sA266], a
    ld a, $2C
    ld [sA2E1], a
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    ld hl, sA2DD
    inc [hl]
    ld a, [hl]
    ret
; Bytes that no path reaches.
.unreached @, $2A4C
.endbody
