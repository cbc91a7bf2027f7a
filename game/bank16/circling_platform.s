; The circling platform: two quarter-wave sequencers, one per axis, share the state byte (high
; nibble the vertical quarter 1-4, low nibble the horizontal quarter 0-3) and step through the
; cartridge's step tables a quarter at a time, 20 steps each. Starting at the top of the circle
; and a quarter apart, the two make the loop; the player standing on it is carried by the same
; steps. It moves on every second engine frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6355, $64EC
; The circling platform: its set-up in state 0, then a step of each axis's quarter wave.
.entry func_16_6355
    ldh a, [hFFDF]
    and a
    jr nz, .run
    ld b, $24
    call func_3d2d
    call func_16_73c6       ; A = 0x20 with the player to the +X side, else 0
    and a
    jr z, .counter_clockwise
    ld a, $10               ; the player to the right: clockwise, going right over the top
    ldh [hFFDF], a
    ld a, $01
    ldh [hFFE8], a
    ld a, $14
    ldh [hFFE9], a
    ld a, $48
    ldh [hFFE2], a
    ret
.counter_clockwise:
    ld a, $12
    ldh [hFFDF], a
    ld a, $01
    ldh [hFFE8], a
    ldh [hFFE9], a
    ld a, $48
    ldh [hFFE2], a
    ret
.run:
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    and $F0
    swap a
    dec a
    jr z, .v1
    dec a
    jr z, .v2
    dec a
    jr z, .v3
    ld hl, $6519
    call func_16_6478
    call func_3d10
    jr .horizontal
.v1:
    ld hl, $6519
    call func_16_63f7
    call func_3cdf
    jr .horizontal
.v2:
    ld hl, $652F
    call func_16_6405
    call func_3cdf
    jr .horizontal
.v3:
    ld hl, $652F
    call func_16_6486
    call func_3d10
.horizontal:
    ldh a, [hFFDF]
    and $0F
    jr z, .h0
    dec a
    jr z, .h1
    dec a
    jr z, .h2
    ld hl, $652F
    call func_16_64d4
    call func_3cc0
    ret
.h0:
    ld hl, $6519
    call func_16_649f
    call func_3cc0
    ret
.h1:
    ld hl, $6519
    call func_16_64b8
    call func_3cf1
    ret
.h2:
    ld hl, $652F
    call func_16_64c6
    call func_3cf1
    ret
.assert $63F7

; The quarter steps: one step on the table HL, then the count; the step that ends the quarter
; also puts the counter where the next quarter starts.

; Vertical quarter 1: down, speeding up.
.entry func_16_63f7
    call func_16_6413
    call func_16_641e
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $01
    ret
.assert $6405

; Vertical quarter 2: down, slowing.
.entry func_16_6405
    call func_16_6413
    call func_16_641e
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $14
    ret
.assert $6413

; Y += the step at the vertical index.
.entry func_16_6413
    ldh a, [hFFE8]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d3d
    ret
.assert $641E

; The vertical index up; at 0x15 the next vertical quarter. sAF27 = 1 while the quarter goes on.
.entry func_16_641e
    xor a
    ld [sAF27], a
    ld hl, hFFE8
    inc [hl]
    ld a, [hl]
    cp $15
    jr nz, .goes_on
    ldh a, [hFFDF]
    add $10
    ldh [hFFDF], a
    ret
.goes_on:
    ld a, $01
    ld [sAF27], a
    ret
.assert $6438

; The vertical index down; at 0 the next vertical quarter, the fourth followed by the first.
.entry func_16_6438
    xor a
    ld [sAF27], a
    ld hl, hFFE8
    dec [hl]
    jr nz, func_16_641e.goes_on
    ldh a, [hFFDF]
    add $10
    cp $50
    jr c, .store
    sub $40
.store:
    ldh [hFFDF], a
    ret
.assert $644F

; The horizontal index down; at 0 the next horizontal quarter, the fourth (3) followed by 0.
.entry func_16_644f
    xor a
    ld [sAF27], a
    ld hl, hFFE9
    dec [hl]
    jr nz, func_16_641e.goes_on
    ldh a, [hFFDF]
    inc a
    bit 2, a
    jr z, .store
    sub $04
.store:
    ldh [hFFDF], a
    ret
.assert $6465

; The horizontal index up; at 0x15 the next horizontal quarter.
.entry func_16_6465
    xor a
    ld [sAF27], a
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    jr nz, func_16_641e.goes_on
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $6478

; Vertical quarter 4: up, slowing to the top.
.entry func_16_6478
    call func_16_6494
    call func_16_6438
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $01
    ret
.assert $6486

; Vertical quarter 3: up, speeding up.
.entry func_16_6486
    call func_16_6494
    call func_16_6438
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $14
    ret
.assert $6494

; Y -= the step at the vertical index.
.entry func_16_6494
    ldh a, [hFFE8]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d2d
    ret
.assert $649F

; Horizontal quarter 0: +X, slowing.
.entry func_16_649f
    call func_16_64ad
    call func_16_644f
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $01
    ret
.assert $64AD

; X += the step at the horizontal index.
.entry func_16_64ad
    ldh a, [hFFE9]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d32
    ret
.assert $64B8

; Horizontal quarter 1: -X, speeding up.
.entry func_16_64b8
    call func_16_64e2
    call func_16_6465
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $01
    ret
.assert $64C6

; Horizontal quarter 2: -X, slowing.
.entry func_16_64c6
    call func_16_64e2
    call func_16_6465
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $14
    ret
.assert $64D4

; Horizontal quarter 3: +X, speeding up.
.entry func_16_64d4
    call func_16_64ad
    call func_16_644f
    ld a, [sAF27]
    and a
    ret nz
    ld [hl], $14
    ret
.assert $64E2

; X -= the step at the horizontal index.
.entry func_16_64e2
    ldh a, [hFFE9]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d22
    ret
.assert $64ED
.endbody

; Nothing runs between the last helper and the step runs.
.unreached $64ED, $650F

; The step runs, each ended by 0x80; the tables start at 16:6519 and 16:652F (index 0 is the
; end byte before them).
.data $6510, $6544
