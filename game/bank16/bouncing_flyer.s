; The bouncing flyer: flies sideways two pixels on every even run, towards where the player was
; when it started, and bounces: up on the slowing curve, down on the speeding-up one, a pixel more
; than the curve each step, turning up again at once at the bottom. It flaps all the while.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $7177, $717C
.also $7183, $71C7
; The bouncing flyer: it flaps, then its states through 16:717D.
.entry func_16_7177
    call func_16_751a
    ldh a, [hFFDF]
.assert $717C
    rst $28

.org $7183
; The bouncing flyer's set-up: contact type 0x4D, tile-bank bit, facing the player.
.entry func_16_7183
    ld a, $4D
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    call func_16_73c6
    ret
.assert $718F

; States 1 and 2: to -X or to +X, bouncing.
.entry func_16_718f
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $02
    call func_3d22
.assert $7199
    jr func_16_719b.bounce
.assert $719B
; The bouncing flyer's state 2: two pixels to +X on even runs, then the bounce.
.entry func_16_719b
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $02
    call func_3d32
.bounce:
.assert $71A5
    ldh a, [hFFE8]
    and a
    jr nz, .down
    call func_16_747a
    inc b
    call func_3d2d
    jr .curve
.down:
    call func_16_7451
    inc b
    call func_3d3d
.curve:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret
.assert $71C8
.endbody

; The state table: 16:7183, 16:718F, 16:719B.
.data $717D, $7182
