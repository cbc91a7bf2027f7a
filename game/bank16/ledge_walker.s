; The ledge-turning walker: it first drops to the ground, then walks towards the player one
; pixel on even engine frames, turning at walls, and on odd frames looks at the ground under it
; and turns where there is none, so it never walks off a ledge. State 1 walks to the -X side,
; state 2 to the +X side. Other kinds use the two walking states too (16:5BAF and 16:60AA
; through their own state tables, 16:6179 by calls).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $42D1, $42F6
.also $42FB, $434E
; The ledge-turning walker: frame cycle, set-up (contact type 0x56), drop to the ground, walk.
.entry func_16_42d1
    call func_16_7585
    ldh a, [hFFDF]
    and a
.assert $42D7
    jr nz, func_16_42f5
    ld a, $56
    ldh [hFFE2], a
; Drop until there is ground, then start towards the player.
.entry func_16_42dd
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    call func_3d3d              ; Y += the curve's step
    ret
.landed:
    xor a
    ldh [hFFE0], a
    call func_16_73c6
    ret
.assert $42F5

; The ledge-turning walker's state dispatch (also of 16:54EB).
.entry func_16_42f5
    dec a
    rst $28
.assert $42F7

; State 1: to the -X side.
.org $42FB
.entry func_16_42fb
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_431a.ledge
    ld b, $01
    call func_3d22              ; X -= 1, then look for a wall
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
.assert $431A

; State 2: to the +X side.
.entry func_16_431a
    ldh a, [hFFF0]
    and $01
    jr nz, .ledge
    ld b, $01
    call func_3d32              ; X += 1, then look for a wall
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
; No ground under the walker: the other state, turned round.
.ledge:
.assert $4339
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ret nz
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $434F
.endbody

; The state table: 16:42FB, 16:431A.
.data $42F7, $42FA

; Kind 0x41 of the object kind table: its own drop, then contact type 0x4D.
.body $5431, $5486
.entry func_16_5431
    call func_16_7511
    ldh a, [hFFDF]
    dec a
.assert $5437
    jp z, func_16_42fb
    dec a
.assert $543B
    jp z, func_16_431a
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    call func_3d3d
    ret
.landed:
    xor a
    ldh [hFFE0], a
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ret
.assert $545A

; Kind 0x42 of the object kind table: the same with palette bit 4 and contact type 0x48.
.entry func_16_545a
    call func_16_7511
    ldh a, [hFFDF]
    dec a
.assert $5460
    jp z, func_16_42fb
    dec a
.assert $5464
    jp z, func_16_431a
    ld a, $10
    ldh [hFFDE], a
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    call func_3d3d
    ret
.landed:
    xor a
    ldh [hFFE0], a
    call func_16_73c6
    ld a, $48
.assert $5484
    ldh [hFFE2], a
    ret
.assert $5487
.endbody

.body $54EB, $54FA
; A ledge-turning walker kind with contact type 0x52.
.entry func_16_54eb
    call func_16_7585
    ldh a, [hFFDF]
    and a
.assert $54F1
    jp nz, func_16_42f5
    ld a, $52
    ldh [hFFE2], a
.assert $54F8
    jp func_16_42dd         ; its last byte (0x42) is also read as LD B,D from 16:54FA
.assert $54FB
.endbody
