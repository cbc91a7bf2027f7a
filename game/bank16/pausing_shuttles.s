; The pausing shuttles go to and fro along a line and stop, blinking, at each end; the run that
; ends a pause makes the first move of the next leg. The vertical one runs 0x40 pixels down from
; where it was set up, two a run; the horizontal one 0x30 pixels either side of its start.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $55FE, $561C
.also $5621, $5689
.also $568E, $56D8
; Kind 0x4F, the vertical pausing shuttle: 0x40 pixels down and back, pausing at each end.
.entry func_16_55fe
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld b, $04
    call func_3d22
    ld a, $40
    ldh [hFFE8], a
    ld a, $20
    ldh [hFFEC], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $561C
    rst $28

; State 1: pausing, then down.
.org $5621
.entry func_16_5621
    ldh a, [hFFEC]
    and a
    jr z, .move
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $10
    ldh [hFFDE], a
.move:
    ld b, $02
    call func_3d3d
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
.assert $563E
; The vertical shuttle's leg end: leg 0x40 and pause 0x20 again, states 1 and 2 swapped.
.entry func_16_563e
    ld a, $40
    ldh [hFFE8], a
    ld a, $20
    ldh [hFFEC], a
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ret
.assert $564D

; State 2: pausing, then up.
.entry func_16_564d
    ldh a, [hFFEC]
    and a
    jr z, .move
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $10
    ldh [hFFDE], a
.move:
    ld b, $02
    call func_3d2d
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
.assert $566A
    jr func_16_563e
.assert $566C

; Kind 0x50, the horizontal pausing shuttle: 0x30 pixels either side, pausing at each end.
.entry func_16_566c
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    ld a, $30
    ldh [hFFE9], a
    call func_16_73c6
    ld a, $10
    ldh [hFFDE], a
    ld b, $04
    call func_3d2d
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $5689
    rst $28

; State 1: pausing, then to the -X side.
.org $568E
.entry func_16_568e
    ldh a, [hFFEC]
    and a
    jr z, .move
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $10
    ldh [hFFDE], a
.move:
    ld b, $01
    call func_3d22
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
.assert $56AB
.leg_end:
    ld a, $60
    ldh [hFFE9], a
    ld a, $10
    ldh [hFFEC], a
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ret
.assert $56BA

; State 2: pausing, then to the +X side.
.entry func_16_56ba
    ldh a, [hFFEC]
    and a
    jr z, .move
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $10
    ldh [hFFDE], a
.move:
    ld b, $01
    call func_3d32
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
.assert $56D7
    jr func_16_568e.leg_end
.assert $56D9
.endbody

; The state tables: 16:5621, 16:564D; 16:568E, 16:56BA.
.data $561D, $5620
.data $568A, $568D
