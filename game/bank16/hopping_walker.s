; The hopping walker walks two pixels every other run and hops without end on the runs between:
; up on the slowing curve (a ceiling cuts the rise short), down on the speeding-up one until it
; lands. A wall turns it round; a landing only swaps its way, so it may walk backwards for a while.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5B1F, $5B30
.also $5B35, $5BAE
; Kind 0x5C, the hopping walker: set-up facing the player, then walks and hops.
.entry func_16_5b1f
    call func_16_751a
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ret
.states:
    dec a
.assert $5B30
    rst $28

; State 1: to the -X side.
.org $5B35
.entry func_16_5b35
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_5b54.hop
    ld b, $02
    call func_3d22
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    ret z
    ld a, $02
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $5B54

; State 2: to the +X side.
.entry func_16_5b54
    ldh a, [hFFF0]
    and $01
    jr nz, .hop
    ld b, $02
    call func_3d32
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $5B73
.hop:
    ldh a, [hFFE8]
    dec a
    jr z, .fall
    call func_16_746c
    ldh a, [hFFE0]
    cp c
    jr z, .top
    call func_3d2d
    call func_3b7c
    ld a, [sAF2F]
    bit 2, a
    ret z
.top:
    xor a
    ldh [hFFE0], a
    ld a, $01
    ldh [hFFE8], a
    ret
.fall:
    call func_16_7451
    call func_3d3d
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ret z
    xor a
    ldh [hFFE0], a
    ldh [hFFE8], a
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ret
.assert $5BAF
.endbody

; The state table: 16:5B35, 16:5B54.
.data $5B31, $5B34
