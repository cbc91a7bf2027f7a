; The shaking faller hangs until the player is within 0x38 pixels sideways, shakes three pixels
; to and fro with a rumble, then falls at twice the speeding-up curve until the engine drops it
; out of the window.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $55B2, $55D2
.also $55D7, $55FD
; Kind 0x4E, the shaking faller: shakes with a rumble when the player is near, then falls.
.entry func_16_55b2
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    call func_16_74b4
    cp $38
    ret nc
    ld a, $01
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFEC], a
    ld a, $15
    ld [sA470], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $55D2
    rst $28

; State 1: shaking, +3 first.
.org $55D7
.entry func_16_55d7
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    jr z, .fall
    ldh a, [hFFE9]
    xor $01
    ldh [hFFE9], a
    ld b, $03
    jr z, .left
    call func_3d32
    ret
.left:
    call func_3d22
    ret
.assert $55F0
.fall:
    ld a, $02
    ldh [hFFDF], a
    ret
.assert $55F5

; State 2: falling.
.entry func_16_55f5
    call func_16_7451
    sla b
    call func_3d3d
    ret
.assert $55FE
.endbody

; The state table: 16:55D7, 16:55F5.
.data $55D3, $55D6
