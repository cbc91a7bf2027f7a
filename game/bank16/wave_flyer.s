; The wave flyer turns to the player once and flies straight on, a pixel every other run, while
; it climbs and sinks in a four-phase wave on two curves: up slowing, down speeding up, down
; slowing, up speeding up. hFFE8 is the phase; the kind never sets it, so it starts from what the
; record holds.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5AAD, $5AC5
.also $5ACA, $5B0D
; Kind 0x57, the wave flyer: turns to the player once and flies on in a fixed wave.
.entry func_16_5aad
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73c6
    ld a, $48
    ldh [hFFE2], a
    ret
.states:
    call func_16_7511
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $5AC5
    rst $28

; State 1: to the -X side.
.org $5ACA
.entry func_16_5aca
    ld b, $01
    call func_3d22
    jr func_16_5ad1.wave
.assert $5AD1

; State 2: to the +X side.
.entry func_16_5ad1
    ld b, $01
    call func_3d32
.assert $5AD6
.wave:
    ldh a, [hFFE8]
    dec a
    jr z, .down_faster
    dec a
    jr z, .down_slower
    dec a
    jr z, .up_faster
    call func_16_746c
    call func_3d2d
    jr .phase_end
.down_faster:
    call func_16_7445
    call func_3d3d
    jr .phase_end
.down_slower:
    call func_16_746c
    call func_3d3d
    jr .phase_end
.up_faster:
    call func_16_7445
    call func_3d2d
.phase_end:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    inc a
    and $03
    ldh [hFFE8], a
    ret
.assert $5B0E
.endbody

; The state table: 16:5ACA, 16:5AD1.
.data $5AC6, $5AC9
