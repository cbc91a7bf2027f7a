; Three kinds built on shared state routines or on a short pair of their own.
;
; The quick edge walker runs the edge walker's states through its own copy of their table, on
; every run instead of every second one, animating from its first walking run on. The ceiling
; patroller walks under a row of blocks with the patroller's ceiling-following states. The
; vertical patroller goes 0x40 pixels down and 0x40 up again for good.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; The quick edge walker.
.body $6667, $667A
.entry func_16_6667
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ret
.states:
    call func_16_757e
    ldh a, [hFFDF]
    dec a
.assert $667A
    rst $28
.endbody

; The edge walker's states: 16:4226, 16:4253, 16:4271, 16:4282.
.data $667B, $6682

; The ceiling patroller.
.body $66E7, $66FA
.entry func_16_66e7
    call func_16_751a
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    call func_16_73c6
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $66FA
    rst $28
.endbody

; Its state table: 16:66FF, 16:6710.
.data $66FB, $66FE

; The vertical patroller: state 1 down, state 2 up, a step on every second engine frame.
.body $6992, $69B1
.also $69B6, $69D2
.entry func_16_6992
    call func_16_7521
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFE8], a
    ldh [hFFE9], a
    ret
.states:
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $69B1
    rst $28

.org $69B6
; The vertical patroller's state 1: a pixel down, then the leg count.
.entry func_16_69b6
    ld b, $01
    call func_3d3d
    jr func_16_69bd.leg
.assert $69BD
; The vertical patroller's state 2: a pixel up, then the leg count.
.entry func_16_69bd
    ld b, $01
    call func_3d2d
.assert $69C2
.leg:
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFE9]
    ldh [hFFE8], a
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ret
.assert $69D3
.endbody

; Its state table: 16:69B6, 16:69BD.
.data $69B2, $69B5
