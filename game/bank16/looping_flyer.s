; The looping flyer climbs 0x40 pixels, dips 9, falls a short way on a curve and turns to the
; player; then it swings from side to side on a 16-step table while a second table carries it
; down, in the cycle 1, 3, 2, 4. Ground under it on a swing sends it back to the climb.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $59A6, $59B5
.also $59C4, $59FE
; Kind 0x56, the looping flyer: climbs, dips, falls and swings down in its cycle.
.entry func_16_59a6
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    ld a, $05
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $59B5
    rst $28

; State 5: the climb.
.org $59C4
.entry func_16_59c4
    ld b, $02
    call func_3d2d
    ldh a, [hFFE8]
    add b
    ldh [hFFE8], a
    cp $40
    ret nz
    ld a, $09
    ldh [hFFE8], a
    ld a, $06
    ldh [hFFDF], a
    ret
.assert $59DA

; State 6: the dip.
.entry func_16_59da
    ld b, $03
    call func_3d3d
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $07
    ldh [hFFDF], a
.assert $59E9
    ld a, $97
    ldh [hFFDB], a
    ret
.assert $59EE

; State 7: a short fall, then towards the player.
.entry func_16_59ee
    call func_16_7465
    call func_3d3d
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    call func_16_73c6
    ret
.assert $59FF
.endbody

; The state table: 16:5A0F, 16:5A5D, 16:5A6D, 16:5A7D, 16:59C4, 16:59DA, 16:59EE.
.data $59B6, $59C3

.body $59FF, $5AAC
; Ground met on a swing: back to the climb.
looping_flyer_restart:
    xor a
    ldh [hFFE8], a
    ldh [hFFE9], a
    ldh [hFFE0], a
    ld a, $05
    ldh [hFFDF], a
    ld a, $96
    ldh [hFFDB], a
    ret
.assert $5A0F

; State 1: swinging to the -X side, the table forwards.
.entry func_16_5a0f
    ld hl, $5A9D
    call func_16_733e
    call func_3d22
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
.assert $5A1D
; Every swing frame: down by the vertical table unless on ground; after 16 frames the next state.
.swing_down:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
.assert $5A25
    jp nz, looping_flyer_restart         ; JP (not JR) so that state 2 starts at 16:5A5D
    ld hl, $5A8D
    call func_16_733a
    call func_3d3d
    ldh a, [hFFE8]
    inc a
    ldh [hFFE8], a
    cp $10
    ret nz
    xor a
    ldh [hFFE8], a
    ldh a, [hFFDF]
    cp $03
    jr nc, .backward
    add $02
    ldh [hFFDF], a
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret
.backward:
    cp $04
    jr nz, .three
    ld a, $01
    jr .forward
.three:
    dec a
.forward:
    ldh [hFFDF], a
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    ret
.assert $5A5D

; State 2: swinging to the +X side, the table forwards.
.entry func_16_5a5d
    ld hl, $5A9D
    call func_16_733e
    call func_3d32
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    jr func_16_5a0f.swing_down
.assert $5A6D

; State 3: swinging to the +X side, the table backwards.
.entry func_16_5a6d
    ld hl, $5A9D
    call func_16_733e
    call func_3d32
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    jr func_16_5a0f.swing_down
.assert $5A7D

; State 4: swinging to the -X side, the table backwards.
.entry func_16_5a7d
    ld hl, $5A9D
    call func_16_733e
    call func_3d22
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    jr func_16_5a0f.swing_down
.assert $5A8D
.endbody

; The swing's vertical and horizontal steps.
.data $5A8D, $5AAC
