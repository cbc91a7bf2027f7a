; The screen shown on a machine without colour support: one picture in the monochrome palette,
; then nothing more, for good. The VBlank handler still runs and comes back into the loop.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $30

.body $56E0, $570C
; The screen without colour support: LCD off, one picture in the monochrome palette, for good.
.entry func_30_56e0
    ; Reached by far jump from the colour start-up with the LCD already off: bit 7 is cleared
    ; all the same, so that the picture goes into VRAM with the LCD off whatever came before.
    ld hl, rLCDC
    res 7, [hl]
    nop
    nop
    nop
    nop
    nop
.assert $56EA
; The monochrome screen from its palette on: BGP 0xE4, the picture's tiles and map, for good.
.entry func_30_56ea
    ld a, $E4
    ldh [rBGP], a
.assert $56EE
    ld hl, $4000
.assert $56F1
    ld bc, $14A0
.assert $56F4
    ld de, $8000
.assert $56F7
    call func_0336
.assert $56FA
    ld hl, $54A0
.assert $56FD
    ld bc, $0240
.assert $5700
    ld de, $9800
.assert $5703
    call func_0336
.assert $5706
    ld a, $91
.assert $5708
    ldh [rLCDC], a
.assert $570A
.forever:
    nop
.assert $570B
    jr .forever
.assert $570D
.endbody

; The picture's tiles and its map.
.data $4000, $56DF
