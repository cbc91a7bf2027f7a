; Two platforms that act on the player standing on them (bit 3 of the contact flags).
;
; The carrier never moves; on even engine frames it pushes a player standing on it a pixel to
; the +X side, and it shows a three-step frame cycle.
;
; The sinking platform waits for the player, then sinks a pixel on even engine frames carrying
; the player down. When the player steps off it waits 0x10 calls and rises back to where it
; started; after 0x18 pixels it is loaded again from its level-list record.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6236, $6247
.also $624A, $6257
; Alternate kind 0x3E, the carrier platform: never moves, pushes its rider to +X.
.entry func_16_6236
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $6247
    rst $28

.org $624A
; The carrier's state 1: frame cycle, and on even engine frames the rider a pixel to +X.
.entry func_16_624a
    call func_16_75ad
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3cc0
    ret
.assert $6258
.endbody

; The carrier's state table: 16:624A.
.data $6248, $6249

.body $6258, $6274
; Alternate kind 0x3F, the sinking platform: sinks with its rider, rises back when left.
.entry func_16_6258
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ld a, $18
    ldh [hFFE8], a
    ldh [hFFE9], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $6274
    rst $28
.endbody

; State 1: sinking. The table's last byte (the high byte of 16:62CC) decodes as LD H,D, which
; runs on into the state harmlessly; the word may lead to either address.
.body $627A, $62A4
.entry func_16_627a
    ld h, d
; The sinking platform's state 1: sinking while ridden, else a wait of 0x10 in state 2.
.entry func_16_627b
    ldh a, [hFFE7]
    bit 3, a
    jr nz, .on
    ld a, $02
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFEC], a
    ret
.on:
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFE8]
    and a
    jr z, .bottom
    dec a
    ldh [hFFE8], a
    ld b, $01
    call func_3d3d
    call func_3cdf
    ret
.bottom:
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $62A5
.endbody

; State 2: the player is off. Stepping back on sinks again at once.
.body $62A5, $62CB
.entry func_16_62a5
    ldh a, [hFFE7]
    bit 3, a
    jr z, .off
    ld a, $01
    ldh [hFFDF], a
    xor a
    ldh [hFFEC], a
    ret
.off:
    ldh a, [hFFEC]
    and a
    jr z, .rise
    dec a
    ldh [hFFEC], a
    ret nz
.rise:
    ldh a, [hFFE9]
    ld b, a
    ldh a, [hFFE8]
    cp b
    ret z
    inc a
    ldh [hFFE8], a
    ld b, $01
    call func_3d2d
    ret
.assert $62CC
.endbody

; State 3: back to the start.
.body $62CC, $62CF
.entry func_16_62cc
    call func_16_72bf
    ret
.assert $62D0
.endbody

; The sinking platform's state table: 16:627B, 16:62A5, 16:62CC. Its last byte is also the
; instruction at 16:627A.
.data $6275, $6279
