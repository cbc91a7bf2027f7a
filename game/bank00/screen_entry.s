; The player against screens and the view (bank 0): the event script of the screen the player
; enters, and the player kept inside the view horizontally.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The screen-entry script: sA28E = the entry of sA900 for the player's screen (row * 16 +
; column; the row is taken whole, nibble-swapped). The camera calls it when a screen transition
; starts. Returns A = 0, Z set.
.body $0F0B, $0F29
.entry func_0f0b
    ld a, $FF
    ld [sA29E], a
    ldh a, [hFFC1]
    swap a
    ld b, a
    ldh a, [hFFC3]
    and $0F
    add b
    ld e, a
    ld d, $00
    ld hl, sA900
    add hl, de
    ld a, [hl]
    ld [sA28E], a
    xor a                       ; the palette effect stops
    ld [sA29B], a
    ret
.assert $0F2A
.endbody

; The player's X kept between 0x50 left and 0x40 right of the camera (screen X 0x10-0x9F of the
; sprite code's 0x60 bias). Only low bytes are compared; the high byte takes the carry unmasked.
.body $0FBF, $0FF1
.entry func_0fbf
    ldh a, [hFFC2]
    ld b, a
    ldh a, [hFFCA]
    ld c, a
    ld a, b
    sub c
    add $60
    cp $10
    jr c, .left_of_view
    cp $A0
    jr nc, .right_of_view
    ret
.left_of_view:
    ld b, a
    ld a, $10
    sub b
    ld b, a
    ldh a, [hFFC2]
    add b
    ldh [hFFC2], a
.assert $0FDC
    ldh a, [hFFC3]              ; its operand bytes read C3 CE 00 from 0x0FDD
    adc $00
    ldh [hFFC3], a
    ret
.right_of_view:
    sub $A0
    ld b, a
    ldh a, [hFFC2]
    sub b
    ldh [hFFC2], a
.assert $0FEB
    ldh a, [hFFC3]              ; its operand bytes read C3 DE 00 from 0x0FEC
    sbc $00
    ldh [hFFC3], a
    ret
.assert $0FF2
.endbody
