; The swingers: swing up and down (or to and fro) on the speed curves, slowing to a stop at each
; end of the swing and speeding up away from it; the sprite never turns. A leg is a slowing
; phase after a speeding-up one, and the direction changes after every slowing phase; a fresh
; swinger starts with the slowing phase alone, so its first leg is half as long.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; The vertical swinger.
.body $7241, $7243
.also $724A, $728E
.also $7295, $72BE
.entry func_16_7241
    ldh a, [hFFDF]
.assert $7243
    rst $28

; State 0 of both.
.org $724A
.entry func_16_724a
    ld a, $48
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $7253

; State 1: up.
.entry func_16_7253
    ldh a, [hFFE8]
    and a
    jr nz, .faster
    call func_16_7473
    call func_3d2d
    jr .phase
.faster:
    call func_16_744d
    call func_3d2d
; The end of a phase; after a slowing phase the other direction.
.phase:
.assert $7266
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret z
.assert $7274
    jp func_16_5d33
.assert $7277

; State 2: down.
.entry func_16_7277
    ldh a, [hFFE8]
    and a
    jr nz, .faster
    call func_16_7473
    call func_3d3d
    jr func_16_7253.phase
.faster:
    call func_16_744d
    call func_3d3d
    jr func_16_7253.phase
.assert $728C

; The horizontal swinger.
.entry func_16_728c
    ldh a, [hFFDF]
.assert $728E
    rst $28

; State 1: to -X.
.org $7295
.entry func_16_7295
    ldh a, [hFFE8]
    and a
    jr nz, .faster
    call func_16_7473
    call func_3d22
    jr func_16_7253.phase
.faster:
    call func_16_744d
    call func_3d22
    jr func_16_7253.phase
.assert $72AA

; State 2: to +X.
.entry func_16_72aa
    ldh a, [hFFE8]
    and a
    jr nz, .faster
    call func_16_7473
    call func_3d32
    jr func_16_7253.phase
.faster:
    call func_16_744d
    call func_3d32
.assert $72BD
    jr func_16_7253.phase
.assert $72BF
.endbody

; The state tables: 16:724A, 16:7253, 16:7277 and 16:724A, 16:7295, 16:72AA.
.data $7244, $7249
.data $728F, $7294
