; The scroll shadows of the level (bank 0): the view's corner from the camera, the screen
; shake's low two bits off the vertical one. The VBlank handler copies them to SCY and SCX.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; A = the horizontal shadow, B = the shake taken off.
.body $2062, $207C
.entry func_2062
    ld b, $00
    ld a, [sA2B3]
    and a
    jr z, .vertical
    and $03
    ld b, a
.vertical:
    ldh a, [hFFC8]
    sub $48
    sub b
    ld [sA2B0], a
    ldh a, [hFFCA]
    sub $50
    ld [sA2B1], a
    ret
.assert $207D
.endbody
