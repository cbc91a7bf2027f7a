; The blinking drifters: an object that shows itself blinking for 0x20 runs where the level list
; put it, then flies off sideways at two pixels a run, harmful, until it is past the screen's far
; edge, and goes back to its list entry so that it comes again when the engine next loads it.
; One kind flies to -X, the other, mirrored, to +X; they share the blinking wait.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; The -X drifter.
.body $6CE4, $6CE6
.also $6CED, $6D2F
.also $6D36, $6D4C
.entry func_16_6ce4
    ldh a, [hFFDF]
.assert $6CE6
    rst $28

; State 0: the blinking wait, 0x20 runs.
.org $6CED
.entry func_16_6ced
    ld a, $20
    ldh [hFFEC], a
    ld a, $02
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFDE], a
    ret
.assert $6CFA

; State 2 of both: blink; at the end of the wait take off with the launch sound.
.entry func_16_6cfa
    call func_16_6d11
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $01
    ldh [hFFDF], a
    ld a, $50
    ldh [hFFE2], a
    ld a, $06
    ld [sA478], a
    ret
.assert $6D11

; Hidden on six of every eight runs of the wait.
.entry func_16_6d11
    ldh a, [hFFEC]
    and $06
    ret z
    ld a, $01
    ld [sAF3E], a
    ret
.assert $6D1C

; State 1: flying to -X until the last draw was past the screen's left edge (the screen X
; wraps round to 0xB0 and above).
.entry func_16_6d1c
    call func_16_75ad
    ld b, $02
    call func_3d22
    ldh a, [hFFDA]
    cp $B0
    ret c
    call func_16_72bf
    ret
.assert $6D2D

; The +X drifter.
.entry func_16_6d2d
    ldh a, [hFFDF]
.assert $6D2F
    rst $28

.org $6D36
; The +X drifter's set-up: mirrored, then the shared blinking wait 16:6CED.
.entry func_16_6d36
    ld a, $20               ; mirrored, then the -X drifter's wait
    ldh [hFFDD], a
.assert $6D3A
    jr func_16_6ced
.assert $6D3C

; State 1: flying to +X until past the screen's right edge.
.entry func_16_6d3c
    call func_16_75ad
    ld b, $02
    call func_3d32
    ldh a, [hFFDA]
    cp $B8
    ret c
    call func_16_72bf
    ret
.assert $6D4D
.endbody

; The state tables: 16:6CED, 16:6D1C, 16:6CFA and 16:6D36, 16:6D3C, 16:6CFA.
.data $6CE7, $6CEC
.data $6D30, $6D35
