; The colour start-up of game state 0, reached from the start screen's set-up through the far
; call 0x2ABE. It checks for colour support (a machine without it gets the monochrome screen
; of bank 0x30 and goes no further), switches the CPU to double speed unless it already runs
; so (after a soft reset), makes the all-white palette set and loads the start screen's colour
; graphics with the LCD off, and posts the palette and tile-set requests for the first
; VBlanks after the LCD is on. It ends in bank 0x24, whose RET returns to the far call.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $20

.body $6A40, $6AE8
; The colour start-up: the monochrome screen without colour, else double speed and colour set-up.
.entry func_20_6a40
    ldh a, [rKEY1]
    and $7F
    cp $7F              ; no colour: every bit but the speed reads 1
    jp z, .monochrome
    ldh a, [rKEY1]
    rlca                ; the speed bit into the carry
    jr c, .white
    di
    ld hl, rIE
    ld a, [hl]
    push af
    xor a
    ld [hl], a
    ld [rIF], a         ; three bytes: keeps the STOP at 0x6A61
    ld a, $30
    ldh [rP1], a
    ld a, $01
    ldh [rKEY1], a
.assert $6A61
    stop
.assert $6A63
    pop af
    ld [hl], a          ; rIE back
    ei
.white:
.assert $6A66
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
    ld b, $20
.assert $6A70
.white_loop:
    ld a, $FF
    ld [hl+], a
    ld a, $7F
    ld [hl+], a
    dec b
    jr nz, .white_loop
    ld a, $00
    ld [rSVBK], a
    ld hl, $4000
    ld de, $8800
    ld bc, $1000
.assert $6A87
    call func_0336      ; the start screen's tiles, VRAM bank 0
.assert $6A8A
    ld a, $78
    ld [sA1DC], a
    ld a, $70
    ld [sA1DD], a       ; BG palettes 26:7870
    ld a, $78
    ld [sA1DE], a
    ld a, $B0
    ld [sA1DF], a       ; OBJ palettes 26:78B0
    ld a, $03
    ldh [hFFF8], a
    ldh a, [rVBK]
    or $01
    ldh [rVBK], a
    ld hl, $5D00
    ld de, $8800
    ld bc, $0300
.assert $6AB1
    call func_0336
.assert $6AB4
    ld hl, $5000
    ld de, $8B00
    ld bc, $0D00
.assert $6ABD
    call func_0336
.assert $6AC0
    ld hl, $6800
    ld de, $9800
    ld bc, $0240
.assert $6AC9
    call func_0336      ; attributes of map rows 0-17
.assert $6ACC
    ldh a, [rVBK]
    and $FE
    ldh [rVBK], a
    xor a
    ldh [hFFF6], a
    ld a, $07
    ldh [hFFF7], a      ; the tile set after the palettes
    ld a, $24
    ld hl, $7C7A
    jp func_191a
.monochrome:
.assert $6AE1
    ld a, $30
    ld hl, $56E0
    jp func_191a
.assert $6AE9
.endbody

; The start screen's tiles, its VRAM-bank-1 tiles (the last 48 first) and attribute map.
.data $4000, $5FFF
.data $6800, $6A3F
