; The left drifter drifts a pixel to -X on every run, animated, for ever.
;
; The vertical bobber rises and sinks in four legs on speed curves, starting towards the player's
; height: up slowing (state 1), down speeding up (3), down slowing (2), up speeding up (4), moving
; on every fourth engine frame; state 3 may wait out hFFEC first, as may state 4.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $51DE, $51F0
.also $51F3, $5215
.also $521E, $526F
; Alternate kind 0x39, the left drifter: frame cycle, set-up, then a pixel to -X a run.
.entry func_16_51de
    call func_16_75b6
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $51F0
    rst $28

.org $51F3
; The left drifter's state 1: a pixel to -X.
.entry func_16_51f3
    ld b, $01
    call func_3d22
    ret
.assert $51F9

; Alternate kind 0x3A, the vertical bobber: four legs on the speed curves, first toward the player.
.entry func_16_51f9
    call func_16_7521
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $56
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    call func_16_7407
    ret
.states:
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $5215
    rst $28

; State 1: rising, slowing to a stop.
.org $521E
.entry func_16_521e
    call func_16_7481
    call func_3d2d
.assert $5224
.leg_end:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    add $02
    ldh [hFFDF], a
    ret
.assert $5232

; State 2: sinking, slowing to a stop.
.entry func_16_5232
    call func_16_7481
    call func_3d3d
    jr func_16_521e.leg_end
.assert $523A

; State 3: after any wait, sinking faster and faster; then state 2.
.entry func_16_523a
    ldh a, [hFFEC]
    and a
    jr z, .move
    dec a
    ldh [hFFEC], a
    ret
.move:
    call func_16_7449
    call func_3d3d
.assert $5249
.leg_end:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    cp $04
    jr nz, .back
    ld a, $01
    ldh [hFFDF], a
    ret
.back:
    dec a
    ldh [hFFDF], a
    ret
.assert $525F

; State 4: after any wait, rising faster and faster; then state 1.
.entry func_16_525f
    ldh a, [hFFEC]
    and a
    jr z, .move
    dec a
    ldh [hFFEC], a
    ret
.move:
    call func_16_7449
    call func_3d2d
    jr func_16_523a.leg_end
.assert $5270
.endbody

; The state tables: 16:51F3; 16:521E, 16:5232, 16:523A, 16:525F.
.data $51F1, $51F2
.data $5216, $521D
