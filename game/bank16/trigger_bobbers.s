; The ride-triggered bobbers (alternate kinds 0x62 and 0x63): still until the player rides one,
; then it sinks 8 pixels, pauses, jumps up and to -X behind the scenery (kind 0x62 0x40 across,
; kind 0x63 0x30) and bobs 0x30 down and up for good, with a thud at the end of every way down.
; Both dispatch on the state itself, the set-up being entry 0; their bobbing legs lie with the
; folded movers, for the turn at 16:5D33.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; Kind 0x62, and the set-up of both.
.body $6AB9, $6ABB
.also $6AC6, $6AD8
.entry func_16_6ab9
    ldh a, [hFFDF]
.assert $6ABB
    rst $28

.org $6AC6
; The ride-triggered bobbers' set-up: tile-bank bit, contact type 0x20, state 3 (waiting).
.entry func_16_6ac6
    ld a, $10
    ldh [hFFDE], a
    ld a, $20
    ldh [hFFE2], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFE8], a
    ldh [hFFE9], a
    ret
.assert $6AD9
.endbody

; Kind 0x62's states: 16:6AC6, 16:6B0F, 16:6B21, 16:6AD9, 16:6AF0.
.data $6ABC, $6AC5

; State 3: waiting for a rider, then sinking under it.
.body $6AD9, $6AEF
.entry func_16_6ad9
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld b, $08
    call func_3d3d
    ld a, $DD
    ldh [hFFDB], a
    ld a, $04
    ldh [hFFDF], a
    ld a, $04
    ldh [hFFEC], a
    ret
.assert $6AF0
.endbody

; Kind 0x62's state 4: the pause, then the jump 0x40 across and 0x40 up.
.body $6AF0, $6B0E
.entry func_16_6af0
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $80
    ldh [hFFDC], a
    ld b, $40
    call func_3d22
    call func_3d2d
    ld a, $C1
    ldh [hFFDB], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $48
    ldh [hFFE2], a
    ret
.assert $6B0F
.endbody

; The thud at the end of a way down.
.body $6B45, $6B4A
.entry func_16_6b45
    ld a, $0A
    ld [sA470], a
    ret
.assert $6B4B
.endbody

; Kind 0x63.
.body $6B4B, $6B4D
.also $6B58, $6B78
.entry func_16_6b4b
    ldh a, [hFFDF]
.assert $6B4D
    rst $28

; State 4: the pause, then the jump 0x30 across and 0x40 up.
.org $6B58
.entry func_16_6b58
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $80
    ldh [hFFDC], a
    ld b, $30
    call func_3d22
    ld b, $40
    call func_3d2d
    ld a, $C1
    ldh [hFFDB], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $48
    ldh [hFFE2], a
    ret
.assert $6B79
.endbody

; Kind 0x63's states: 16:6AC6, 16:6B0F, 16:6B21, 16:6AD9, 16:6B58.
.data $6B4E, $6B57
