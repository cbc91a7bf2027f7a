; The blinking bomb: harmless and blinking (frame and tile bank) for 0x30 runs, then it goes off:
; harmful, with the explosion's sound and frames, and it is gone, counted as defeated, when the
; frame reaches 0x84. The kind tables may also name 16:54FA, the last byte of the jump before
; (LD B,D), which runs on into the same code.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.entry_inside func_16_54fa, $54FA
.body $54FB, $550D
.also $5512, $5544
; The blinking bomb: blinks harmless for 0x30 runs, then explodes and goes, counted as defeated.
.entry func_16_54fb
    ldh a, [hFFDF]
    and a
    jr nz, .states
    xor a
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFEC], a
    ret
.states:
    dec a
.assert $550D
    rst $28

; State 1: blinking.
.org $5512
.entry func_16_5512
    call func_16_7521
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $02
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFDE], a
    ld a, $48
    ldh [hFFE2], a
    ld a, $82
    ldh [hFFDB], a
    ld a, $0D
    ld [sA470], a
    ret
.assert $5534

; State 2: the explosion.
.entry func_16_5534
    call func_16_75a6
    ldh a, [hFFDB]
    cp $84
    ret nz
    ld a, $01
    ld [sAF26], a
    call func_16_72d7
    ret
.assert $5545
.endbody

; The state table: 16:5512, 16:5534.
.data $550E, $5511
