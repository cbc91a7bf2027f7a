; Routines the boss-part handlers share: the countdown test, removing a part, the speed ramps
; (steps read from two tables by the step index hFFE0), creating a part, the 8-bit steps of the
; screen position, facing the player and the side and distance tests.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $714E, $71A2
; Z when the game's countdown sA266/sA267 has run out.
.entry func_02_714e
    ld a, [sA267]
    ld b, a
    ld a, [sA266]
    or b
    ret
.assert $7157
; A part removing itself lowers the part count first.
.entry func_02_7157
    ld hl, sAFC1
    dec [hl]
.assert $715B
; Remove the current part: the record cleared (the loop saves it, so the slot's kind becomes 0).
.entry func_02_715b
    ld hl, hFFD0
    ld b, $20
    xor a
.clear:
    ld [hl+], a
    dec b
    jr nz, .clear
    ld a, $01
    ld [sAF3E], a
    ret
.assert $716B
; B = the table byte at HL + hFFE0 (HL left on it, DE = hFFE0).
.entry func_02_716b
    ldh a, [hFFE0]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    ret
.assert $7173
; Four bytes that nothing here reaches (the room of one more ramp entry).
.unreached $7173, $7176
; The ramp up (table 0x71A3, the steps growing): B = the step at hFFE0, then hFFE0 moves on
; until it reaches the end index C, which is returned for the caller to compare.
.org $7177
.entry func_02_7177
    ld c, $24
    jr ramp_up
; Speed ramp up to index 0x1B: B = the ramp's entry at hFFE0, hFFE0 advanced.
.entry func_02_717b
    ld c, $1B
    jr ramp_up
; Speed ramp up to index 0x18: B = the ramp's entry at hFFE0, hFFE0 advanced.
.entry func_02_717f
    ld c, $18
    jr ramp_up
; Speed ramp up to index 0x0C: B = the ramp's entry at hFFE0, hFFE0 advanced.
.entry func_02_7183
    ld c, $0C
    jr ramp_up
; Speed ramp up to index 0x0F: B = the ramp's entry at hFFE0, hFFE0 advanced.
.entry func_02_7187
    ld c, $0F
    jr ramp_up
.assert $718B
; Another ramp entry's room that nothing reaches.
.unreached $718B, $718E
.org $718F
; Speed ramp up to index 0x15: B = the ramp's entry at hFFE0, hFFE0 advanced.
.entry func_02_718f
    ld c, $15
ramp_up:
    ld hl, $71A3
    ldh a, [hFFE0]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    ldh a, [hFFE0]
    cp c
    ret z
    inc a
    ldh [hFFE0], a
    ret
.assert $71A3
.endbody

; The ramp-up steps, 37 bytes.
.data $71A3, $71C7

; The ramp down: a ramp of end index C reads the last C + 1 steps of the table 0x71FF, which
; ends at 0x7223, so every length ends with the same slow steps.
.body $71C8, $71FE
.entry func_02_71c8
    ld c, $24
    ld hl, $7223 - $24
    jr ramp_down
; Speed ramp down from index 0x1B: B = the ramp's entry, hFFE0 advanced.
.entry func_02_71cf
    ld c, $1B
    ld hl, $7223 - $1B
    jr ramp_down
; Speed ramp down from index 0x15: B = the ramp's entry, hFFE0 advanced.
.entry func_02_71d6
    ld c, $15
    ld hl, $7223 - $15
    jr ramp_down
.assert $71DD
; The room of one more ramp-down entry that nothing reaches.
.unreached $71DD, $71E3
.org $71E4
; Speed ramp down from index 0x0C: B = the ramp's entry, hFFE0 advanced.
.entry func_02_71e4
    ld c, $0C
    ld hl, $7223 - $0C
    jr ramp_down
; Speed ramp down from index 0x0F: B = the ramp's entry, hFFE0 advanced.
.entry func_02_71eb
    ld c, $0F
    ld hl, $7223 - $0F
ramp_down:
    ldh a, [hFFE0]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    ldh a, [hFFE0]
    cp c
    ret z
    inc a
    ldh [hFFE0], a
    ret
.assert $71FF
.endbody

; The ramp-down steps, 37 bytes.
.data $71FF, $7223

.body $7224, $72E7
; Create a part in the slot after the last one (none once that would be slot 16): its kind,
; shape and attribute bits from sAF36-sAF38, the creator's list pointer, status and screen
; position. The parameters are cleared in any case.
.entry func_02_7224
    ld a, [sAFC1]
    inc a
    cp $10
    jr z, .done
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    ld de, sAD05
    add hl, de
    ld a, [sAF36]
    ld [hl], a          ; kind
    inc hl
    ld d, h
    ld e, l
    ld hl, hFFD6
    ld b, $05
    call func_3caa          ; list pointer, status, screen Y and X
    ld h, d
    ld l, e
    ld a, [sAF37]
    ld [hl+], a         ; shape
    inc hl
    ld a, [sAF38]
    ld [hl], a          ; attribute bits
    ld a, [sAFC1]
    inc a
    ld [sAFC1], a
.done:
    xor a
    ld [sAF36], a
    ld [sAF37], a
    ld [sAF38], a
    ret
.assert $7264
; Steps of the screen position, 8-bit: X - B, X + B, Y - B, Y + B.
.entry func_02_7264
    ldh a, [hFFDA]
    sub b
    ldh [hFFDA], a
    ret
; Part moves right: screen X += B.
.entry func_02_726a
    ldh a, [hFFDA]
    add a, b
    ldh [hFFDA], a
    ret
; Part moves up: screen Y -= B.
.entry func_02_7270
    ldh a, [hFFD9]
    sub b
    ldh [hFFD9], a
    ret
; Part moves down: screen Y += B.
.entry func_02_7276
    ldh a, [hFFD9]
    add a, b
    ldh [hFFD9], a
    ret
.assert $727C
; Face the player: state 2 drawn mirrored when the player is at or right of the part, else
; state 1 unmirrored (the whole attribute byte is written).
.entry func_02_727c
    call func_02_7296
    ld a, [sAF2C]
    dec a
    jr nz, .left
    ld a, $02
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFDD], a
    ret
.left:
    ld a, $01
    ldh [hFFDF], a
    xor a
    ldh [hFFDD], a
    ret
.assert $7296
; sAF2C = 1 when the player's screen X is at or beyond the part's, else 0xFF (JP in both side
; tests: they land 0x72C2 and 0x72DB).
.entry func_02_7296
    ld a, [sA23C]
    ld b, a
    ldh a, [hFFDA]
    cp b
    jp z, .beyond
    jp c, .beyond
    ld a, $FF
    ld [sAF2C], a
    ret
.beyond:
    ld a, $01
    ld [sAF2C], a
    ret
.assert $72AF
; Bytes that nothing here reaches, before the test in Y.
.unreached $72AF, $72C1
.org $72C2
; sAF2C = 1 when the player's screen Y is at or beyond the part's, else 0xFF.
.entry func_02_72c2
    ld a, [sA23B]
    ld b, a
    ldh a, [hFFD9]
    cp b
    jp z, .beyond
    jp c, .beyond
    ld a, $FF
    ld [sAF2C], a
    ret
.beyond:
    ld a, $01
    ld [sAF2C], a
    ret
.assert $72DB
; A = the horizontal distance to the player, for differences up to 127 pixels either way (one
; of 128 or more reads as the other side).
.entry func_02_72db
    ld a, [sA23C]
    ld hl, hFFDA
    sub [hl]
    bit 7, a
    ret z
    cpl                 ; negated: XOR 0xFF, then + 1
    inc a
    ret
.assert $72E8
.endbody
