; Where the player is, speed curves and step tables.
;
; The side tests compare the player's reference point (sAF30/sAF31 X, sAF32/sAF33 Y, set by the
; engine before the objects run) with the object's position as unsigned 16-bit numbers and
; leave 1 (player greater), 0xFF (smaller) or 0 (equal) in sAF2C. The facing routines choose a
; state from it.
;
; A speed curve hands out one byte of 16:7488-74B3 per call, at index hFFE0, and moves the index
; on until it reaches the curve's last index C, where it stays; Z set says the curve is done.
; The curves from 16:7488 speed up, the ones ending at 16:74B3 slow down to a stop.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; B = the byte of the caller's table HL at index hFFE8 (or hFFE9); HL points at it.
.body $733A, $7345
.entry func_16_733a
    ldh a, [hFFE8]
    jr func_16_733e.index
; B = the byte at HL + hFFE9.
.entry func_16_733e
    ldh a, [hFFE9]
.index:
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    ret
.assert $7346
.endbody

; Faces the player: state 2 and facing +X when the player is to the +X side, else state 1 and
; facing -X (the whole attribute byte is replaced).
.body $73C6, $7440
.entry func_16_73c6
    call func_16_73e0
    ld a, [sAF2C]
    dec a
    jr nz, .minus
    ld a, $02
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFDD], a
    ret
.minus:
    ld a, $01
    ldh [hFFDF], a
    xor a
    ldh [hFFDD], a
    ret
.assert $73E0

; The side of the player in X. Leaves B:C = the object's X; A = the side, or the low byte of
; the player's X when the two are equal.
.entry func_16_73e0
    xor a
    ld [sAF2C], a
    ldh a, [hFFD0]
    ld b, a
    ldh a, [hFFD1]
    ld c, a
    ld a, [sAF31]
    cp b
    ; JP (not JR) here and below so that 16:7407 follows this routine's last byte.
    jp c, .smaller
    jr nz, .greater
    ld a, [sAF30]
    cp c
    ret z
    jp c, .smaller
.greater:
    ld a, $01
    ld [sAF2C], a
    ret
.smaller:
    ld a, $FF
    ld [sAF2C], a
    ret
.assert $7407

; State 2 when the player is below the object, else 1; the facing stays.
.entry func_16_7407
    call func_16_741a
    ld a, [sAF2C]
    dec a
    jr nz, .up
    ld a, $02
    ldh [hFFDF], a
    ret
.up:
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $741A

; The side of the player in Y, as 16:73E0.
.entry func_16_741a
    xor a
    ld [sAF2C], a
    ldh a, [hFFD3]
    ld b, a
    ldh a, [hFFD4]
    ld c, a
    ld a, [sAF33]
    cp b
    ; JP (not JR) here and below so that the curves start at 16:7441.
    jp c, .smaller
    jr nz, .greater
    ld a, [sAF32]
    cp c
    ret z
    jp c, .smaller
.greater:
    ld a, $01
    ld [sAF2C], a
    ret
.smaller:
    ld a, $FF
    ld [sAF2C], a
    ret
.assert $7441
.endbody

; The speed curves: each sets its last index C and its first byte, then shares the step.
.body $7441, $7487
.entry func_16_7441
    ld c, $08
    jr func_16_7451.from_start
; Speeding-up curve 16:7488 to index 0x0C: B = its step at hFFE0, hFFE0 advanced.
.entry func_16_7445
    ld c, $0C
    jr func_16_7451.from_start
; Speeding-up curve 16:7488 to index 0x0F: B = its step at hFFE0, hFFE0 advanced.
.entry func_16_7449
    ld c, $0F
    jr func_16_7451.from_start
; Speeding-up curve 16:7488 to index 0x12: B = its step at hFFE0, hFFE0 advanced.
.entry func_16_744d
    ld c, $12
    jr func_16_7451.from_start
; Speeding-up curve 16:7488 to index 0x15: B = its step at hFFE0, hFFE0 advanced.
.entry func_16_7451
    ld c, $15
.from_start:
    ld hl, $7488
.step:
    ldh a, [hFFE0]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    ld hl, hFFE0
    ld a, [hl]
    cp c
    ret z                   ; at the last index: the same step again
    inc [hl]
    ret
.assert $7465
; The curves that end on the last byte, 16:74B3.
.entry func_16_7465
    ld c, $08
    ld hl, $74AB
    jr func_16_7451.step
; Slowing curve from 16:74A7 (0x0C steps): B = its step at hFFE0, hFFE0 advanced.
.entry func_16_746c
    ld c, $0C
    ld hl, $74A7
    jr func_16_7451.step
; Slowing curve from 16:74A1 (0x12 steps): B = its step at hFFE0, hFFE0 advanced.
.entry func_16_7473
    ld c, $12
    ld hl, $74A1
    jr func_16_7451.step
; Slowing curve from 16:749E (0x15 steps): B = its step at hFFE0, hFFE0 advanced.
.entry func_16_747a
    ld c, $15
    ld hl, $749E
    jr func_16_7451.step
; Slowing curve from 16:74A4 (0x0F steps): B = its step at hFFE0, hFFE0 advanced.
.entry func_16_7481
    ld c, $0F
    ld hl, $74A4
    jr func_16_7451.step
.assert $7488
.endbody

; The speed profile: 44 bytes of pixels per step.
.data $7488, $74B3

; A = the distance to the player in X, from the low bytes only (0-0x80).
.body $74B4, $74C0
.entry func_16_74b4
    ld hl, hFFD1
    ld a, [sAF30]
    sub [hl]
    bit 7, a
    ret z
    cpl
    inc a
    ret
.assert $74C1
.endbody
