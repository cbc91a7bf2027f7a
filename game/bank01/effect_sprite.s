; The small effect sprite that the home bank starts at the player's position: kind 1 stands for
; 15 frames; any other kind rises 2 pixels every second frame while the block under it is one of
; 0x52-0x57, and ends at the first other block or near the top of the screen.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

.body $6485, $6528
; Moves and draws the effect marker of sA2B6-sA2BB; nothing while its kind is 0.
.entry func_01_6485
    ld a, [sA2B6]
    and a
    ret z
    cp $01
    jr z, .standing
    ldh a, [hFF97]
    bit 0, a
    jr nz, .show_rising
    ld a, [sA2B9]           ; up 2 pixels (Y high byte first in the record)
    sub $02
    ld [sA2B9], a
    ld a, [sA2B8]
    sbc $00
    ld [sA2B8], a
    ld a, [sA2BB]           ; the block under its centre
    add $10
    ldh [hFFB9], a
    ld a, [sA2BA]
    adc $00
    ldh [hFFBA], a
    ld a, [sA2B9]
    add $18
    ldh [hFFB7], a
    ld a, [sA2B8]
    adc $00
    ldh [hFFB8], a
.assert $64C0
    call func_1efa
.assert $64C3
    cp $52
    jr c, .end
    cp $58
    jr nc, .end
.show_rising:
    ldh a, [hFFCA]
    ld b, a
    ld a, [sA2BB]
    sub b
    add $60
    ldh [hFFC5], a
    ldh a, [hFFC8]
    ld b, a
    ld a, [sA2B9]
    sub b
    add $62
    ldh [hFFC4], a
    cp $10
    jr c, .end
    xor a
    ldh [hFFC7], a
    ld a, $01
    ldh [hFFBB], a
    ld a, $C8
    ldh [hFFC6], a
.assert $64F0
    call func_01_5297
.assert $64F3
    ret
.end:
    xor a
    ld [sA2B6], a
    ret
.standing:
    ld a, [sA2B7]
    inc a
    ld [sA2B7], a
    cp $10
    jr nc, .end
    ldh a, [hFFCA]
    ld b, a
    ld a, [sA2BB]
    sub b
    add $60
    ldh [hFFC5], a
    ldh a, [hFFC8]
    ld b, a
    ld a, [sA2B9]
    sub b
    add $62
    ldh [hFFC4], a
    xor a
    ldh [hFFC7], a
    ld a, $01
    ldh [hFFBB], a
    ld a, $C7
    ldh [hFFC6], a
.assert $6525
    call func_01_5297
.assert $6528
    ret
.endbody
