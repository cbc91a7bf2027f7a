; The shuttle platform: to and fro on a line 0x50 pixels long centred on where it was loaded,
; pausing 0x30 runs at each end, carrying a player who stands on it by exactly its own steps.
; The steps alternate between one and two pixels; on the file-select screen's variant it moves
; only on even runs, so its legs take twice as long. The first leg, from the centre, is half as
; long.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6D4D, $6D4F
.also $6D5A, $6DDC
; The shuttle platform: dispatch on the state itself through 16:6D50.
.entry func_16_6d4d
    ldh a, [hFFDF]
.assert $6D4F
    rst $28

; State 0: first to +X, half a leg.
.org $6D5A
.entry func_16_6d5a
    ld a, $20
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ld a, $28
    ldh [hFFE9], a
    add a                   ; the full leg is twice the first
    ldh [hFFE8], a
    ld a, $10
    ldh [hFFDE], a
    ld a, $01               ; so that the first step is one pixel
    ldh [hFFE0], a
    ret
.assert $6D72

; States 1 and 3: the pause at an end, then the next state with a full leg.
.entry func_16_6d72
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ldh a, [hFFE8]
    ldh [hFFE9], a
    xor a
    ldh [hFFE0], a
    ret
.assert $6D85

; State 2: to +X.
.entry func_16_6d85
    call func_16_75df
    ld a, [sA2E4]
    bit 0, a
    jr z, .step
    ldh a, [hFFF0]
    and $01
    ret nz
.step:
    ldh a, [hFFE0]
    xor $01
    ldh [hFFE0], a
    inc a
    ld b, a
    call func_3d32
    call func_3cc0
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFEC], a
    ret
.assert $6DB1

; State 4: to -X.
.entry func_16_6db1
    call func_16_75df
    ld a, [sA2E4]
    bit 0, a
    jr z, .step
    ldh a, [hFFF0]
    and $01
    ret nz
.step:
    ldh a, [hFFE0]
    xor $01
    ldh [hFFE0], a
    inc a
    ld b, a
    call func_3d22
    call func_3cf1
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $01
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFEC], a
    ret
.assert $6DDD
.endbody

; The state table: 16:6D5A, 16:6D72, 16:6D85, 16:6D72, 16:6DB1.
.data $6D50, $6D59
