; The bobbing shell: bobs three pixels up, down and up again, harmful, then closes and stays shut
; (harmless) for 0x20 runs, opens again and starts over. A cycle leaves it three pixels higher than
; it began.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $71C8, $71CA
.also $71D3, $7240
; The bobbing shell: dispatch on the state itself through 16:71CB.
.entry func_16_71c8
    ldh a, [hFFDF]
.assert $71CA
    rst $28

; State 0: open, three legs of three pixels.
.org $71D3
.entry func_16_71d3
    ld a, $4C
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $03
    ldh [hFFE8], a
    ldh [hFFE9], a
    ldh [hFFEA], a
    ret
.assert $71E4

; State 1: bobbing, up while hFFE0 is 0.
.entry func_16_71e4
    ld b, $01
    ldh a, [hFFE0]
    and a
    jr nz, .down
    call func_3d2d
    jr .leg
.down:
    call func_3d3d
.leg:
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFEA]
    dec a
    ldh [hFFEA], a
    jr z, .close
    ldh a, [hFFE9]
    ldh [hFFE8], a
    ldh a, [hFFE0]
    xor $01
    ldh [hFFE0], a
    ret
.close:
    xor a
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ret
.assert $7213

; State 2: closing, a frame every 4th run.
.entry func_16_7213
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $7C
    ret nz
    ld a, $20
    ldh [hFFEC], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $7229

; State 3: shut for 0x20 runs, then opening, and from the start again.
.entry func_16_7229
    ldh a, [hFFEC]
    and a
    jr z, .open
    dec a
    ldh [hFFEC], a
    ret
.open:
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    dec a
    ldh [hFFDB], a
    cp $7A
    ret nz
.assert $723F
    jr func_16_71d3
.assert $7241
.endbody

; The state table: 16:71D3, 16:71E4, 16:7213, 16:7229.
.data $71CB, $71D2
