; The movers whose legs end by turning round: one translated routine holds them all, wherever
; their kind routines lie, with the two turn-round tails they jump to. 16:5D2D flips the facing
; and swaps the state, 16:5D33 swaps the state only: the movers keep -X (or up) as state 1 and
; +X (or down) as state 2, so XOR 3 swaps them.
;
; The hopping lunger hops along the ground a pixel per run, turns at walls and after its third
; hop, and after a landing with the player within 0x30 pixels turns to the player and lunges:
; three 4-pixel jabs out and three back, one on every fourth engine frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4848, $485C
.also $4865, $49A5
; The hopping lunger: hops along the ground and lunges at a player nearby.
.entry func_16_4848
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ld a, $01               ; the first hop starts on the next run
    ldh [hFFEC], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $485C
    rst $28

; State 1: hopping to the -X side.
.org $4865
.entry func_16_4865
    ldh a, [hFFEC]
    and a
    jr z, .go
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $38
    ldh [hFFDB], a
.go:
    call $3C1C
    ld a, [sAF2F]
    bit 1, a
    jr nz, func_16_4883.wall
    ld b, $01
    call $3D22
    jr func_16_4883.vertical
.assert $4883

; State 2: hopping to the +X side.
.entry func_16_4883
    ldh a, [hFFEC]
    and a
    jr z, .go
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $38
    ldh [hFFDB], a
.go:
    call $3BB8
    ld a, [sAF2F]
    bit 0, a
    jr nz, .wall
    ld b, $01
    call $3D32
.vertical:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_16_746c
    call $3D2D
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a                   ; the top of the hop
    ldh [hFFE0], a
    inc a
    ldh [hFFE8], a
    ld a, $34
    ldh [hFFDB], a
    ret
.fall:
    call $3B40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7445
    call $3D3D
    ret
.landed:
    xor a
    ldh [hFFE0], a
    ldh [hFFE8], a
    ld a, $08
    ldh [hFFEC], a
    call func_16_74b4
    cp $30
    jr c, .near
    ldh a, [hFFE9]          ; the player far: turn round after the third hop
    inc a
    ldh [hFFE9], a
    cp $03
    ret nz
.wall:
    xor a
    ldh [hFFE9], a
.assert $48E5
    jp func_16_5d2d
.near:
    ld a, $08
    ldh [hFFEC], a
    call func_16_73e0       ; bit 7: the player to the -X side (also on equal X)
    bit 7, a
    jr z, .plus
    ldh a, [hFFDF]
    cp $01
    jr z, .lunge
    ld a, $03
    jr .turn
.plus:
    ldh a, [hFFDF]
    cp $02
    jr z, .lunge
    ld a, $04
.turn:
    ; Three-byte loads of hFFE9 here and below (not LDH) so that state 3 starts at 16:4929.
    ldh [hFFDF], a          ; facing away: turn to the player and lunge
    ld a, [hFFE9]
    inc a
    ld b, a
    ld a, $03
    sub b
    ld [hFFE9], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.lunge:
    ld a, [hFFE9]
    inc a
    ld [hFFE9], a
    ld a, [hFFDF]
    inc a
    inc a
    ld [hFFDF], a
    ret
.assert $4929

; State 3: lunging to the -X side.
.entry func_16_4929
    ldh a, [hFFEC]
    and a
    jr z, .go
    dec a
    ldh [hFFEC], a
    ret
.go:
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFEA]
    cp $03
    jr nc, .back
    inc a
    ldh [hFFEA], a
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    ld b, $04
    call $3D22
    ret
.back:
    cp $06
    jr z, .end
    inc a
    ldh [hFFEA], a
    ldh a, [hFFDB]
    dec a
    ldh [hFFDB], a
    ld b, $04
    call $3D32
    ret
.end:
    xor a                   ; hopping on the same way, turning round if that was the third hop
    ldh [hFFEA], a
    ld a, $08
    ldh [hFFEC], a
    ldh a, [hFFDF]
    dec a
    dec a
    ldh [hFFDF], a
    ldh a, [hFFE9]
    cp $03
    ret nz
    ; JP (not JR) so that state 4 starts at 16:4972.
    jp func_16_4883.wall
.assert $4972

; State 4: lunging to the +X side.
.entry func_16_4972
    ldh a, [hFFEC]
    and a
    jr z, .go
    dec a
    ldh [hFFEC], a
    ret
.go:
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFEA]
    cp $03
    jr nc, .back
    inc a
    ldh [hFFEA], a
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    ld b, $04
    call $3D32
    ret
.back:
    cp $06
    jr z, func_16_4929.end
    inc a
    ldh [hFFEA], a
    ldh a, [hFFDB]
    dec a
    ldh [hFFDB], a
    ld b, $04
    call $3D22
    ret
.assert $49A6

.include "wall_turning_pacer.inc"
.include "pausing_pacer.inc"

; The turn-round tails.
.also $5D2D, $5D39
.org $5D2D
.entry func_16_5d2d
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
.assert $5D33
; Turn-round tail: states 1 and 2 swapped (hFFDF XOR 3), the facing kept.
.entry func_16_5d33
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ret
.assert $5D3A

.include "pausing_walkers.inc"
.include "piston_zigzag.inc"
.include "wave_ledge_movers.inc"
.include "shuttle_bobber_legs.inc"
.endbody

; The hopping lunger's state table: 16:4865, 16:4883, 16:4929, 16:4972.
.data $485D, $4864
