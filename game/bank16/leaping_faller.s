; The leaping faller: rises 0x10 pixels out of its place when it starts, leaps towards the
; player (upwards, slowing), then falls, faster and faster, until the ground stops it; there it
; stays 0x10 runs and goes. Its list entry is left as it is.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $706D, $706F
.also $7078, $70D4
; The leaping faller: dispatch on the state itself through 16:7070.
.entry func_16_706d
    ldh a, [hFFDF]
.assert $706F
    rst $28

; State 0: out of its place and towards the player.
.org $7078
.entry func_16_7078
    ld b, $10
    call func_3d2d
    ld a, $48
    ldh [hFFE2], a
    call func_16_73c6
    ret
.assert $7085

; States 1 and 2: a pixel a run to -X or to +X, the leap, then the fall.
.entry func_16_7085
    ld b, $01
    call func_3d22
.assert $708A
    jr func_16_708c.leap
.assert $708C
; The leaping faller's state 2: a pixel to +X, then the leap.
.entry func_16_708c
    ld b, $01
    call func_3d32
.leap:
.assert $7091
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_16_746c
    call func_3d2d
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $01
    ldh [hFFE8], a
    ret
; Ground is looked for before every step down; the fall's speed stays at the curve's last.
.fall:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    call func_3d3d
    ret
.landed:
    ld a, $71
    ldh [hFFDB], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFEC], a
    ret
.assert $70C6

; State 3: on the ground for 0x10 runs, then removed with its list entry left alone.
.entry func_16_70c6
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $02
    ld [sAF26], a
    call func_16_72d7
    ret
.assert $70D5
.endbody

; The state table: 16:7078, 16:7085, 16:708C, 16:70C6.
.data $7070, $7077
