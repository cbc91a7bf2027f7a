; Game states 0x10 and 0x11: one line of text on a blank screen, held until a countdown runs
; out or Start is pressed; then the title (state 0).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $2974, $29DC
; State 0x10: the screen built in one pass with the LCD off.
.entry func_2974
    call func_0348
    call func_0327      ; both background maps blank (tile 0xFF)
    xor a
    ldh [hFF8D], a
.assert $297D
    call func_2d41      ; no sprites
    ld a, $05
    ld [sA24E], a
    ld [MBC_BANK], a
    ld hl, $41E5        ; the font
    ld de, $8800
    ld bc, $1000
.font:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .font
    ld hl, $29BD
    ld de, $9904        ; row 8, column 4
.text:
    ld a, [hl+]
    cp $80
    jr z, .shown
    ld [de], a
    inc de
    jr .text
.shown:
    xor a
    ld [sA2B0], a
    ld [sA2B1], a
    ld a, $C3
    ldh [rLCDC], a
    ld a, $FF
    ld [sA266], a
    ld a, $11
    ldh [hFF9B], a
    ret
.assert $29BD
; The text: tile numbers up to the terminator 0x80.
.data $29BD, $29C9

.org $29CA
; State 0x11: every pass waits a frame, then ends the screen on the countdown or on Start alone.
.entry func_29ca
    call func_02ff
    ld a, [sA266]
    and a
    jr z, .title
    ldh a, [hFF81]
    cp $08
    ret nz
.title:
    ld a, $00           ; LD A,0 (not XOR A) lands 0x29DD
    ldh [hFF9B], a
    ret
.assert $29DD
.endbody
