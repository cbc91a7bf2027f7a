; The hidden riser, drawn behind the scenery: after a wait it rises on the slowing curve, adding
; up how far it rose, waits, and sinks back exactly that far a pixel every other run; then again.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5487, $549F
.also $54A4, $54EA
; Kind 0x43, the hidden riser: rises behind the scenery, waits, sinks back as far.
.entry func_16_5487
    call func_16_75df
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $01
    ldh [hFFDF], a
    ld a, $4D
    ldh [hFFE2], a
    ld a, $80
    ldh [hFFDC], a
    ldh [hFFEC], a
    ret
.states:
    dec a
.assert $549F
    rst $28

; State 1: waiting, then rising.
.org $54A4
.entry func_16_54a4
    ldh a, [hFFEC]
    and a
    jr z, .rise
    dec a
    ldh [hFFEC], a
    ret
.rise:
    call func_16_7481
    call func_3d2d
    ldh a, [hFFE8]
    add b
    ldh [hFFE8], a
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $30
    ldh [hFFEC], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $54C9

; State 2: waiting, then sinking back by the height risen.
.entry func_16_54c9
    ldh a, [hFFEC]
    and a
    jr z, .sink
    dec a
    ldh [hFFEC], a
    ret
.sink:
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ld a, $40
    ldh [hFFEC], a
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $54EB
.endbody

; The state table: 16:54A4, 16:54C9.
.data $54A0, $54A3
