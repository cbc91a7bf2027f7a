; The stunned object: it takes contact type 6 (the player can kick it or pick it up), lies for
; 0xC0 runs, dropping while there is no ground under it, then wiggles by toggling its frame
; eight times and comes back to life as kind 1. The states are told apart by counting hFFDF down.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $434F, $4399
; The stunned object: contact type 6, lies for 0xC0 runs, wiggles, comes back as kind 1.
.entry func_16_434f
    ldh a, [hFFDF]
    dec a
    jr z, .lying
    dec a
    jr z, .wiggling
.assert $4357
    ld a, $06               ; the first run
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $C0
    ldh [hFFEC], a
    ret
; State 2: on every fourth engine frame the frame toggles; after eight toggles, kind 1.
.wiggling:
.assert $4364
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    xor $0B
    ldh [hFFDB], a
    ldh a, [hFFEC]
    inc a
    ldh [hFFEC], a
    cp $08
    ret nz
    ld a, $01
    ldh [hFFD5], a
.assert $437B
    call func_3aa0              ; starts again as kind 1
    ret
; State 1: the countdown, falling meanwhile where there is no ground.
.lying:
.assert $437F
    ld hl, hFFEC
    dec [hl]
    jr nz, .fall
    ld a, $02
    ldh [hFFDF], a
    ret
.fall:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ret nz
.assert $4393
    call func_16_7451
    call func_3d3d              ; Y += the curve's step
    ret
.assert $439A
.endbody

; The byte before the sliding object is not known and nothing reaches it.
.unreached $439A, $439A
