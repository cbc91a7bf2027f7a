; The sliding object (kind 0x03 of the alternate table): a kicked object that slides three
; pixels a step away from the player, bounces off walls with a sound, drops off ledges and
; lands again. While bit 6 of its contact type is set (its own type 0x5F has it) it marks every
; object it overlaps as hit. Its frame and facing run through a fixed four-step cycle. States 1
; and 2 slide to the +X and the -X side, 3 and 4 fall moving that way.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $439B, $43B3
.also $43BC, $4443
; Alternate kind 0x03, the sliding object: slides away when kicked, knocking over what it meets.
.entry func_16_439b
    ldh a, [hFFE2]
    bit 6, a
    call nz, func_16_7697   ; knock over whatever it overlaps
    call func_16_7607
    ldh a, [hFFDF]
    and a
    jr nz, .slide
    call func_16_73c6       ; away from the player: state 2 (to -X) when it is to +X
    ld a, $5F
.assert $43AF
    ldh [hFFE2], a
    ret
.slide:
    dec a
    rst $28
.assert $43B4

; State 1: sliding to the +X side.
.org $43BC
.entry func_16_43bc
    call func_3ba4
    ld a, [sAF2F]
    bit 0, a
    jr z, .move
.bounce_up:
    ldh a, [hFFDF]          ; a wall: the state one up, and a knock
    inc a
    ldh [hFFDF], a
    ld a, $02
    ld [sA460], a
    ret
.move:
    ld b, $03
    call func_3d32              ; X += 3
.ground:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ret nz
    ldh a, [hFFDF]          ; over the edge: the falling state of the same direction
    inc a
    inc a
    ldh [hFFDF], a
    ret
.assert $43E6

; State 2: sliding to the -X side.
.entry func_16_43e6
    call func_3c08
    ld a, [sAF2F]
    bit 1, a
    jr z, .move
.bounce_down:
    ldh a, [hFFDF]
    dec a
    ldh [hFFDF], a
    ld a, $02
    ld [sA460], a
    ret
.move:
    ld b, $03
    call func_3d22              ; X -= 3
    jr func_16_43bc.ground
.assert $4402

; State 3: falling, moving to the +X side.
.entry func_16_4402
    call func_3ba4
    ld a, [sAF2F]
    bit 0, a
    jr nz, func_16_43bc.bounce_up
    ld b, $03
    call func_3d32
.fall:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    inc b                   ; one pixel faster than the curve
    call func_3d3d
    ret
.landed:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    dec a
    dec a
    ldh [hFFDF], a
    ldh a, [hFFD4]          ; onto the top of the block row
    and $F0
    ldh [hFFD4], a
    ret
.assert $4433

; State 4: falling, moving to the -X side.
.entry func_16_4433
    call func_3c08
    ld a, [sAF2F]
    bit 1, a
    jr nz, func_16_43e6.bounce_down
    ld b, $03
    call func_3d22
.assert $4442
    jr func_16_4402.fall
.assert $4444
.endbody

; The state table: 16:43BC, 16:43E6, 16:4402, 16:4433.
.data $43B4, $43BB
