; Platforms that stay put until the player stands on them. The falling platform drops 0x1C runs
; after the player steps on it, along the falling curve, and is removed where it lands (it lands
; only on the top four pixels of a block row). The rising lift rises while ridden, up to 0x40
; pixels; left alone it waits 0x10 runs and sinks back to where it was first ridden. The long
; rising lift does the same over 0x60 pixels, animated, with a sound on the first contact.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4DD1, $4DE0
.also $4DE5, $4E31
.also $4E38, $4E7D
; The falling platform.
.entry func_16_4dd1
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $4DE0
    rst $28

; State 1: the delay after contact, then the fall.
.org $4DE5
.entry func_16_4de5
    ldh a, [hFFEC]
    and a
    jr z, .fall
    dec a
    ldh [hFFEC], a
    ret nz
.fall:
    call func_16_7451
    call $3D3D
    call $3CDF              ; a player still on it goes down with it
    call $3B40
    ld a, [sAF2F]
    bit 3, a
    ret z
    call func_16_72d7       ; landed
    ret
.assert $4E04

; State 2: waiting for the player.
.entry func_16_4e04
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ld a, $1C
    ldh [hFFEC], a
    ret
.assert $4E12

; The rising lift.
.entry func_16_4e12
    ldh a, [hFFDF]
    and a
    jr nz, func_16_4e20.states
    ld a, $20
    ldh [hFFE2], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $4E20

; State 3: waiting for the player.
.entry func_16_4e20
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFE8], a
    ldh [hFFE9], a
    ret
.states:
.assert $4E30
    dec a
    rst $28

; State 1: rising while ridden, up to the top.
.org $4E38
.entry func_16_4e38
    ldh a, [hFFE7]
    bit 3, a
    jr z, .left
    ldh a, [hFFE8]
    and a
    ret z
    dec a
    ldh [hFFE8], a
    ld b, $01
    call $3D2D
    call $3D10
    ret
.left:
    ld a, $02
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFEC], a
    ret
.assert $4E57

; State 2: left alone: a pause, then sinking back to the height of the first contact.
.entry func_16_4e57
    ldh a, [hFFE7]
    bit 3, a
    jr z, .sink
    ld a, $01
    ldh [hFFDF], a
    xor a
    ldh [hFFEC], a
    ret
.sink:
    ldh a, [hFFEC]
    and a
    jr z, .move
    dec a
    ldh [hFFEC], a
    ret nz
.move:
    ldh a, [hFFE9]
    ld b, a
    ldh a, [hFFE8]
    cp b
    ret z
    inc a
.assert $4E76
    ldh [hFFE8], a
    ld b, $01
    call $3D3D
    ret
.assert $4E7E
.endbody

; The falling platform's state table: 16:4DE5, 16:4E04.
.data $4DE1, $4DE4
; The rising lift's state table: 16:4E38, 16:4E57, 16:4E20.
.data $4E32, $4E37

; The long rising lift.
.body $51A3, $51CD
.also $51D2, $51DD
.entry func_16_51a3
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_7511
    ld a, $20
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ld a, $60
    ldh [hFFE8], a
    ldh [hFFE9], a
.assert $51C2
    ld a, $62
    ldh [hFFDB], a
    ld a, $16
    ld [sA470], a
    ret
.states:
    dec a
.assert $51CD
    rst $28

.org $51D2
; The long rising lift's state 1: frame cycle, then as the rising lift's state 1.
.entry func_16_51d2
    call func_16_75b6
.assert $51D5
    jp func_16_4e38
.assert $51D8

; The long rising lift's state 2: frame cycle, then as the rising lift's state 2.
.entry func_16_51d8
    call func_16_75b6
.assert $51DB
    jp func_16_4e57
.assert $51DE
.endbody

; The long rising lift's state table: 16:51D2, 16:51D8.
.data $51CE, $51D1
