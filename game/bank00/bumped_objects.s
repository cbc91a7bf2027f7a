; The objects standing on a block that was just bumped from below: called by bank 01's
; block-bump record with the block's world position in hFFB7/hFFB9, it turns that into the bump
; area on screen and marks every object whose reference point lies in it (contact bit 5). 0xA256
; tells the player's block code whether one of them has the class 0x80.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Only slots with no contact event at all are tested (bit 3, stood on, skips them too).
.body $2F72, $2FAD
.entry func_2f72
    xor a
    ld [sA256], a
    ld a, [sA2B0]           ; the top of the area: the block's top row, on screen, 16 rows up
    ld b, a
    ldh a, [hFFB7]
    and $F0
    add $08
    sub b
    sub $10
    ldh [hFFB7], a
    ld a, [sA2B1]           ; its left edge: X rounded to the nearest block, on screen
    ld b, a
    ldh a, [hFFB9]
    add $08
    and $F0
    sub b
    sub $08
    ldh [hFFB9], a
    ld hl, sAD00
.slot:
    push hl
    ld a, l
    add $17
    ld l, a
    ld a, [hl]
    and a
    jr nz, .next
.assert $2FA0
    call func_2fae
.assert $2FA3
.next:
    pop hl
    ld de, $0020
    add hl, de
    ld a, h
    cp high(sAF00)
    jr nz, .slot
    ret
.assert $2FAE
.endbody

; One slot, HL on its contact byte: a class other than 0 and the reference point within 16
; rows and 20 columns of the area (unsigned, so above or left of it is far away).
.body $2FAE, $2FEC
.entry func_2fae
    xor a
    ld [sA247], a
    ld a, l
    sub $17 - $12
    ld l, a
    ld a, [hl]
    ld [sA2A9], a
    and a
    ret z
    ld a, l
    sub $12 - $09
    ld l, a
    ldh a, [hFFB7]
    ld b, a
    ld a, [hl+]
    sub b
    cp $10
    ret nc
    ldh a, [hFFB9]
    ld b, a
    ld a, [hl]
    sub b
    cp $14
    ret nc
    ld a, $FF
    ld [sA247], a
    ld a, l
    add $17 - $0A
    ld l, a
    set 5, [hl]
    ld a, [sA2A9]
    cp $80
    ret nz
    ld a, $FF
    ld [sA256], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $2FEC
.endbody
