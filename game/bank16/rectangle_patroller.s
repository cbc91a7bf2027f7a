; The rectangle patroller: walks the sides of a square of 0x30 pixels at a pixel a run, starting
; halfway along the top side towards the player. Started to -X it goes round counter-clockwise
; (-X, down, +X, up), started to +X clockwise (+X, down, -X, up); hFFE0 keeps the starting state
; and so the sense. Each side has its own frame; the sprite faces +X only while it walks to +X.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $70D5, $70DA
.also $70E5, $7176
; The rectangle patroller: frame toggle, dispatch on the state itself.
.entry func_16_70d5
    call func_16_7521
    ldh a, [hFFDF]
.assert $70DA
    rst $28

; State 0: half a side towards the player.
.org $70E5
.entry func_16_70e5
    ld a, $4D
    ldh [hFFE2], a
    ld a, $18
    ldh [hFFE9], a
    add a                   ; a whole side is twice the first
    ldh [hFFE8], a
    call func_16_73c6
    ldh a, [hFFDF]
    ldh [hFFE0], a
    ret
.assert $70F8

; State 1: to -X; then down (counter-clockwise) or up.
.entry func_16_70f8
    ld b, $01
    call func_3d22
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE8]
    ldh [hFFE9], a
    ldh a, [hFFE0]
    dec a
    jr nz, .up
.down:
    ld a, $78
    ldh [hFFDB], a
    ld a, $03
    ldh [hFFDF], a
    ret
.up:
    ld a, $76
    ldh [hFFDB], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $711E

; State 2: to +X; then up (counter-clockwise) or down, facing -X again.
.entry func_16_711e
    ld b, $01
    call func_3d32
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE8]
    ldh [hFFE9], a
    xor a
    ldh [hFFDD], a
    ldh a, [hFFE0]
    dec a
    jr z, func_16_70f8.up
    jr func_16_70f8.down
.assert $7137

; State 3: down; then to +X (counter-clockwise) or to -X.
.entry func_16_7137
    ld b, $01
    call func_3d3d
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE8]
    ldh [hFFE9], a
    ld a, $74
    ldh [hFFDB], a
    ldh a, [hFFE0]
    dec a
    jr nz, .left
.right:
    ld a, $20
    ldh [hFFDD], a
    ld a, $02
    ldh [hFFDF], a
    ret
.left:
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $715D

; State 4: up; then to -X (counter-clockwise) or to +X.
.entry func_16_715d
    ld b, $01
    call func_3d2d
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE8]
    ldh [hFFE9], a
    ld a, $74
    ldh [hFFDB], a
    ldh a, [hFFE0]
    dec a
    jr z, func_16_7137.left
    jr func_16_7137.right
.assert $7177
.endbody

; The state table: 16:70E5, 16:70F8, 16:711E, 16:7137, 16:715D.
.data $70DB, $70E4
