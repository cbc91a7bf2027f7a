; The hit test of a weapon-like object: the current object's sprite point (hFFD9, hFFDA, as the
; drawer left it) against the contact box of every slot of the object table (the box offsets
; in bytes 0x13-0x16 around the slot's own sprite point, bytes 9 and 0x0A). A slot whose box
; holds the point gets bit 1 of its contact flags, which the contact handler treats as a
; defeat when that object runs, and sAF2E is set. Slots without a contact type, with type 0x5F
; (a sliding object) or with bit 7 or bit 5 of it set take no part. The object's own stored
; slot is tested too.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $7697, $76A8
; Hit test: every slot whose contact box holds this object's sprite point gets contact bit 1.
.entry func_16_7697
    ld hl, sAD12            ; contact type of slot 0
.slot:
    ld a, [hl]
    and a
    call nz, func_16_76a9
    ld de, $0020
    add hl, de
    ld a, h
    cp high(sAF00)
    jr nz, .slot
    ret
.assert $76A9
.endbody

; HL = the slot's contact type byte (slot + 0x12); kept.
.body $76A9, $76E6
.entry func_16_76a9
    ld a, [hl]
    cp $5F
    ret z
    and $A0
    ret nz
    push hl
    ld a, l                 ; slot + 9: the slot's sprite Y, then X
    sub $09
    ld l, a
    ld a, [hl+]
    ld b, a
    ld c, [hl]
    ld a, l                 ; slot + 0x13: the box
    add $09
    ld l, a
    ld a, [hl+]             ; top: Y + top + 3 ...
    add $03
    add b
    ld d, a
    ld a, [hl+]             ; ... up to Y + bottom + 0x0A
    add $0A
    add b
    sub d
    ld e, a
    ldh a, [hFFD9]
    sub d
    cp e
    jr nc, .miss
    ld a, [hl+]             ; left: X + left - 5 ...
    sub $05
    add c
    ld d, a
    ld a, [hl+]             ; ... up to X + right + 5
    add $05
    add c
    sub d
    ld e, a
    ldh a, [hFFDA]
    sub d
    cp e
    jr nc, .miss
    set 1, [hl]             ; slot + 0x17: hit
    ld a, $01
    ld [sAF2E], a
.miss:
    pop hl
    ret
.assert $76E7
.endbody
