; The wall-hopping walker: walks towards the player's side, a pixel on even engine frames, and
; feels for ground on odd ones. A wall ahead or missing ground makes it hop straight up 0x28
; pixels; it hovers, then flies towards the player's side, sinking, until ground or a wall
; lands it. It never turns on its own: the direction always comes from the player's side.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4F4C, $4F5E
.also $4F69, $502C
; Alternate kind 0x33, the wall-hopping walker: walks toward the player's side, hops walls.
.entry func_16_4f4c
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    ret
.states:
    dec a
.assert $4F5E
    rst $28

; State 1: walking to the -X side.
.org $4F69
.entry func_16_4f69
    call func_16_754c
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_4f8c.ground
    ld b, $01
    call func_3d22
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    ret z
.assert $4F80
.hop:
    ld a, $05
    ldh [hFFDF], a
    ld a, $58
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ret
.assert $4F8C

; State 2: walking to the +X side.
.entry func_16_4f8c
    call func_16_754c
    ldh a, [hFFF0]
    and $01
    jr nz, .ground
    ld b, $01
    call func_3d32
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    ret z
    jr func_16_4f69.hop
.assert $4FA5
.ground:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ret nz
    jr func_16_4f69.hop
.assert $4FB0

; State 5: the hop up; at its top it heads for the player's side and hovers.
.entry func_16_4fb0
    call func_16_7521
    ld b, $01
    call func_3d2d
    ldh a, [hFFE8]
    inc a
    ldh [hFFE8], a
    cp $28
    ret nz
    xor a
    ldh [hFFE8], a
    call func_16_73c6
    ldh a, [hFFDF]
    add $02
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ret
.assert $4FD1

; State 3: hovering, then flying to the -X side.
.entry func_16_4fd1
    call func_16_7521
    ldh a, [hFFEC]
    and a
    jr z, .fly
    dec a
    ldh [hFFEC], a
    ret nz
.fly:
    ldh a, [hFFF0]
    and $01
    jr nz, .sink
    call func_3c58
    ld a, [sAF2F]
    bit 1, a
    jr nz, .land
    ld b, $02
    call func_3d22
    ret
.assert $4FF3
.sink:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .land
    ld b, $01
    call func_3d3d
    ret
.assert $5003
.land:
    call func_16_73c6
    ld a, $56
    ldh [hFFDB], a
    ret
.assert $500B

; State 4: hovering, then flying to the +X side.
.entry func_16_500b
    call func_16_7521
    ldh a, [hFFEC]
    and a
    jr z, .fly
    dec a
    ldh [hFFEC], a
    ret nz
.fly:
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_4fd1.sink
    call func_3bf4
    ld a, [sAF2F]
    bit 0, a
    jr nz, func_16_4fd1.land
    ld b, $02
    call func_3d32
    ret
.assert $502D
.endbody

; The state table: 16:4F69, 16:4F8C, 16:4FD1, 16:500B, 16:4FB0.
.data $4F5F, $4F68
