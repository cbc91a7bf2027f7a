; The sawtooth platform: down and sideways (the vertical pixel on every other run), straight up,
; then down across to the other side, and so on between two columns 0x50 pixels apart. A
; standing player rides every pixel of it. hFFE8 is the leg unit: the first leg counts hFFE8
; runs, the later ones twice that.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5270, $528B
.also $5298, $5349
; The sawtooth platform: down and across, straight up, and again between two columns.
.entry func_16_5270
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    call func_16_73c6
    ld a, $14
    ldh [hFFE8], a
    ret
.states:
    call func_16_75b6
    ldh a, [hFFDF]
    dec a
.assert $528B
    rst $28

; State 1: the first leg, down to the -X side.
.org $5298
.entry func_16_5298
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call func_3d22
    call func_3cf1
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    call func_3cdf
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $52BF

; State 2: the first leg, down to the +X side.
.entry func_16_52bf
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call func_3d32
    call func_3cc0
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    call func_3cdf
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $05
    ldh [hFFDF], a
    ret
.assert $52E6

; States 3 and 5: straight up.
.entry func_16_52e6
    ld b, $01
    call func_3d2d
    call func_3d10
.assert $52EE
; The leg end of states 3, 4 and 5; the platform turns as a rise ends.
.leg_end:
    ldh a, [hFFE8]
    add a
    ld c, a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    bit 0, a
    ret nz
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $530B

; State 4: down to the +X side.
.entry func_16_530b
    ld b, $01
    call func_3d32
    call func_3cc0
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    call func_3cdf
.assert $5320
    jr func_16_52e6.leg_end
.assert $5322

; State 6: down to the -X side, then up again without turning.
.entry func_16_5322
    ld b, $01
    call func_3d22
    call func_3cf1
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    call func_3cdf
    ldh a, [hFFE8]
    add a
    ld c, a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $534A
.endbody

; The state table: 16:5298, 16:52BF, 16:52E6, 16:530B, 16:52E6, 16:5322.
.data $528C, $5297
