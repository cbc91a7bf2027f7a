; The homing flyers: each set-up places the object at one of eight spots about its home that it
; has not used yet (bit k of hFFEF marks spot k used; a ninth set-up removes it for good). Hidden,
; then shown, it flies at the player: a vertical speed that ramps towards the player's height,
; and sideways three pixels less the vertical step, re-choosing its side on every move.
;
; The falling changer drops to the ground, waits, flashes and then turns into kind 0x3E, which it
; starts as a flyer ready for its flight; its waiting states lie with the variant flyer.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $502D, $5079
.also $5092, $5124
.also $5136, $5179
; The homing flyer: set up at an unused spot about its home, then waits and flies at the player.
.entry func_16_502d
    ldh a, [hFFDF]
    and a
    jr nz, func_16_5032.states
.assert $5032
; The homing flyers' set-up: hidden at a random unused spot of eight; a ninth removes it.
.entry func_16_5032
    xor a
    ldh [hFFE2], a
    ldh [hFFDD], a
    ld a, $10
    ldh [hFFDE], a
.assert $503B
    call func_16_5136
    ld a, [sAF3E]
    and a
    ret nz                  ; all eight spots used: removed
    ld d, $00
    ld hl, $5082
    add hl, de
    ld a, [hl]
    bit 7, a
    jr z, .down
    cpl
    inc a
    ld b, a
    call func_3d2d
    jr .across
.down:
    ld b, a
    call func_3d3d
.across:
    ld hl, $508A
    add hl, de
    ld a, [hl]
    bit 7, a
    jr z, .right
    cpl
    inc a
    ld b, a
    call func_3d22
    jr .hide
.right:
    ld b, a
    call func_3d32
.hide:
    ld a, $03
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFEC], a
    ret
.states:
    dec a
.assert $5079
    rst $28

; State 1: flying to the -X side.
.org $5092
.entry func_16_5092
    call func_16_7518
    ldh a, [hFFF0]
    and $03
    ret nz
.assert $509A
    call func_16_50e9
    ld a, $03
    sub b
    ld b, a
    call func_3d22
    call func_16_73c6       ; turns as soon as the player is on the other side
    ret
.assert $50A8

; State 2: flying to the +X side.
.entry func_16_50a8
    call func_16_7518
    ldh a, [hFFF0]
    and $03
    ret nz
.assert $50B0
    call func_16_50e9
    ld a, $03
    sub b
    ld b, a
    call func_3d32
    call func_16_73c6
    ret
.assert $50BE

; State 3: waiting hidden, then shown and harmful.
.entry func_16_50be
    call func_16_7511
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $04
    ldh [hFFDF], a
    ld a, $52
    ldh [hFFE2], a
    ld a, $6E
    ldh [hFFDB], a
    ld a, $18
    ldh [hFFEC], a
    ret
.assert $50D8

; State 4: waiting shown, then off towards the player from the middle of the speed ramp.
.entry func_16_50d8
    call func_16_751a
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    call func_16_73c6
    ld a, $08
    ldh [hFFE8], a
    ret
.assert $50E9

; The vertical approach: hFFE8 steps one towards the player's height (0 up to 0x10, 8 the
; middle) and indexes the signed step table 16:5125; returns B = the pixels moved.
.entry func_16_50e9
    call func_16_741a
    ld a, [sAF2C]
    inc a
    jr z, .rising
    ldh a, [hFFE8]
    cp $10
    jr z, .step
    inc a
    ldh [hFFE8], a
    jr .step
.rising:
    ldh a, [hFFE8]
    and a
    jr z, .step
    dec a
    ldh [hFFE8], a
.step:
    ldh a, [hFFE8]
    ld e, a
    ld d, $00
    ld hl, $5125
    add hl, de
    and a
    jr z, .up
    cp $10
    jr z, .down
    cp $08
    jr c, .up
.down:
    ld b, [hl]
    call func_3d3d
    ret
.up:
    xor a
    sub [hl]
    ld b, a
    call func_3d2d
    ret
.assert $5125

; The spot picker: from a random spot on, the first one whose bit of hFFEF is clear; its bit is
; set and E = the spot. The mask is rotated through A and put back after sixteen rotations in
; all. With every spot used the object goes for good.
.org $5136
.entry func_16_5136
    xor a
    ld [sAF4E], a
    ldh a, [rDIV]
    and $07
    ld e, a
    ld [sAF4F], a
    ld a, [sAF4F]
    inc a
    ld c, a
    ld hl, sAF4E
    ldh a, [hFFEF]
.rotate:
    rrca
    inc [hl]
    dec c
    jr nz, .rotate
    ld d, $08
.test:
    jr nc, .found
    dec d
    jr z, .full
    inc e
    rrca
    inc [hl]
    jr .test
.full:
    ld a, $02
    ld [sAF26], a
    call func_16_72d7
    ret
.found:
    set 7, a
.restore:
    rrca
    inc [hl]
    ld b, a
    ld a, [sAF4E]
    cp $10
    ld a, b
    jr nz, .restore
    ldh [hFFEF], a
    ld a, e
    and $07
    ld e, a
    ret
.assert $517A
.endbody

; The state table (16:5092, 16:50A8, 16:50BE, 16:50D8), the spots' Y and X offsets and the
; vertical steps.
.data $507A, $5091
.data $5125, $5135

; The variant flyer: the same set-up, a longer visible wait and frame 0x70.
.body $534A, $5375
.also $53AE, $53D9
.entry func_16_534a
    ldh a, [hFFDF]
    and a
    jr nz, .states
.assert $534F
    jp func_16_5032
.states:
    dec a
.assert $5353
    rst $28

.org $535C
; The variant flyer's state 3: frame toggle while hFFEC counts down, then shown (state 4).
.entry func_16_535c
    call func_16_7511
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $04
    ldh [hFFDF], a
.assert $5369
; Shows the flyer for its wait: contact type 0x52, frame 0x70, 0x30 runs.
.entry func_16_5369
    ld a, $52
    ldh [hFFE2], a
    ld a, $70
    ldh [hFFDB], a
    ld a, $30
    ldh [hFFEC], a
    ret
.assert $5376

; The falling changer's state 2: waiting on the ground.
.org $53AE
.entry func_16_53ae
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFEC], a
.assert $53BC
; State 3: flashing, then the change into kind 0x3E, started as a flyer ready for its flight.
.entry func_16_53bc
    call func_16_7539
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $3E
    ldh [hFFD5], a
    call func_3aa0
    call func_16_73c6
    ld a, $08
    ldh [hFFE8], a
    ld a, $10
    ldh [hFFDE], a
.assert $53D7
    jp func_16_5369         ; JP (not JR) so that the kind routine 16:53DA follows
.assert $53DA
.endbody

; The variant's state table: 16:5092, 16:50A8, 16:535C, 16:50D8.
.data $5354, $535B

; The falling changer: falls to the ground on the speeding-up curve (states 2 and 3 above).
.body $5376, $53AD
.entry func_16_5376
    ldh a, [hFFDF]
    and a
    jr nz, .states
    xor a
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $01
    ld [sA478], a
    ret
.states:
    dec a
.assert $538D
    rst $28

.org $5394
; The falling changer's state 1: down on the curve until the ground.
.entry func_16_5394
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    call func_3d3d
    ret
.assert $53A5
.landed:
    ld a, $02
    ldh [hFFDF], a
    ld a, $80
    ldh [hFFEC], a
    ret
.assert $53AE
.endbody

; The state table: 16:5394, 16:53AE, 16:53BC.
.data $538E, $5393
