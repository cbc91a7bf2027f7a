; Boss kind 0x1A, the body of the last boss's third phase: it walks along the floor between the
; columns 0x18 and 0x98, jumps in an arc when the player comes near (a long or a short one by the
; player's form), sends out the path follower (kind 0x1B), and once slot 1 is free falls to the
; floor, rests, launches the dropper (kind 0x1C) and walks out of the arena to the right, which
; ends the boss-fight mode.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 12: nothing until the marker part has arrived; then the shape toggles for the timer's
; runs, before the wait for the countdown.
.body $6C3A, $6C54
.entry func_02_6c3a
    ld a, [sAFD0]
    and a
    ret z
    call func_02_7315
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $0B
    ldh [hFFDF], a
    ld a, $74
    ldh [hFFDB], a
    xor a
    ld [sAFD0], a
    ret
.assert $6C55
.endbody

; State 11: the wait for the countdown as kind 0x17's, keeping the shape; then hittable, state 3
; (the table's entry for it decides what runs next).
.body $6DD9, $6DF8
.entry func_02_6dd9
    ld a, [sA266]
    cp $61
    call z, func_02_6bf5
    ld a, [sAFCF]
    and a
    call nz, func_02_72ef
    call func_02_714e
    ret nz
    xor a
    ld [sAFCF], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $41
    ldh [hFFE2], a
    ret
.assert $6DF9
.endbody

; State 3: the fall to the floor (Y 0x8A) with the shape toggled; then the long rest.
.body $6E17, $6E3B
.entry func_02_6e17
    ld a, $01
    ld [sA2E3], a
    call func_02_732d
    call func_02_718f
    call func_02_7276
    ldh a, [hFFD9]
    cp $8A
    ret c
    ld a, $0D
    ldh [hFFDF], a
    ld a, $80
    ldh [hFFEC], a
    ld a, $02
    ldh [hFFE0], a
    ld a, $18
    ld [sA468], a
    ret
.assert $6E3C
.endbody

; State 13: the rest, the timer counted down hFFE0 times (the first from its start value, then
; from 0 round to 0); then the wind-up.
.body $6E3C, $6E57
.entry func_02_6e3c
    call func_02_732d
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ldh a, [hFFE0]
    dec a
    ldh [hFFE0], a
    ret nz
    ld a, $08
    ldh [hFFDF], a
    ld a, $FF
    ldh [hFFEC], a
    ld a, $64
    ldh [hFFDB], a
    ret
.assert $6E58
.endbody

; State 8: the wind-up, the countdown held at 5 meanwhile; at its end the part faces the player
; and launches the dropper (kind 0x1C, shape 0x6C) facing the same way.
.body $6E58, $6E90
.entry func_02_6e58
    ld a, $05
    ld [sA266], a
    call func_02_72e8
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    jr z, .launch
    ldh a, [hFFEC]      ; read again: lands 0x6E83
    cp $20
    ret nc
    ld a, $63
    ldh [hFFDB], a
    ret
.launch:
    ld a, $30
    ldh [hFFEC], a
    call func_02_727c
    ld a, $09
    ldh [hFFDF], a
    ld a, $63
    ldh [hFFDB], a
    jp func_02_7577
.assert $6E83
; Kind 0x1A's state 8, second half: creates the next part (shape 0x6C, the boss's facing).
.entry func_02_6e83
    ld a, $6C
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    call func_02_7224
    ret
.assert $6E91
.endbody

; The launch's kind, also noted in hFFF5.
.body $7577, $7580
.entry func_02_7577
    ld a, $1C
    ld [sAF36], a
    ldh [hFFF5], a
    jp func_02_6e83
.assert $7581
.endbody

; State 9: a pause, the countdown held; then the walk out, unmirrored.
.body $6E91, $6EAD
.entry func_02_6e91
    ld a, $05
    ld [sA266], a
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $0A
    ldh [hFFDF], a
    ld a, $66
    ldh [hFFDB], a
    xor a
    ldh [hFFDD], a
    ldh [hFFEA], a
    ld a, $30
    ldh [hFFEC], a
    ret
.assert $6EAE
.endbody

; State 10: after a pause, 3 pixels to the right every 2nd pass; past X 0xC0 the part is gone
; (the part count stays), the phase is 3 and the boss-fight mode ends.
.body $6EAE, $6EDA
.entry func_02_6eae
    ld a, $05
    ld [sA266], a
    call func_02_735a
    ldh a, [hFFEC]
    and a
    jr z, .walk
    dec a
    ldh [hFFEC], a
    ret
.walk:
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $03
    call func_02_726a
    ldh a, [hFFDA]
    cp $C0
    ret c
    call func_02_715b
    ld a, $03
    ld [sA2DC], a
    xor a
    ld [sA28B], a
    ret
.assert $6EDB
.endbody

; The start of the walk (reached through the state table only): facing the player, a path
; follower (kind 0x1B) sent out with this part's attribute bits, and a pause of 0x50 runs.
.body $6EDB, $6F06
.entry func_02_6edb
    xor a
    ldh [hFFEA], a
    ld a, $5C
    ldh [hFFDB], a
    call func_02_727c
    ldh a, [hFFDF]
    add a, $03
    ldh [hFFDF], a
    ld a, $1B
    ld [sAF36], a
    ld a, $0E
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    call func_02_7224
    ld a, $08
    ld [sA478], a
    ld a, $50
    ldh [hFFEC], a
    ret
.assert $6F07
.endbody

; State 4: walking left, 2 pixels a pass after the pause; below X 0x18 the turn.
.body $6F07, $6F31
.entry func_02_6f07
    ldh a, [hFFEC]
    and a
    jr z, .walk
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $58
    ldh [hFFDB], a
    ret
.walk:
    call func_02_7339
    ld b, $02
    call func_02_7264
    ldh a, [hFFDA]
    cp $18
    jr c, .turn
    jr func_02_6f32.near
; A turn takes the whole pass.
.turn:
    ldh a, [hFFDF]
    xor $01
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $6F32
.endbody

; State 5: walking right, turning at X 0x98. The player within 0x30 pixels: the jump, long or
; short by the player's form; else, slot 1 free and the time counter's low bits 0: the fall.
.body $6F32, $6F78
.entry func_02_6f32
    ldh a, [hFFEC]
    and a
    jr z, .walk
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $58
    ldh [hFFDB], a
    ret
.walk:
    call func_02_7339
    ld b, $02
    call func_02_726a
    ldh a, [hFFDA]
    cp $98
    jr nc, func_02_6f07.turn
.near:
    call func_02_72db
    cp $30
    jr nc, .far
    ldh a, [hFFDF]
    add a, $02
    ldh [hFFDF], a
    ld a, $5B
    ldh [hFFDB], a
    ld a, [sA216]
    sub $02
    ld [sAFD1], a
    ret
.far:
    ld a, [sA254]
    and $03
    ret nz
    ld a, [sAD2B]
    cp $0E
    ret nc
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $6F79
.endbody

; State 6: the jump moving left.
.body $6F79, $6F85
.entry func_02_6f79
    ld b, $01
    call func_02_7264
    ldh a, [hFFDA]
    cp $18
    jr c, func_02_6f07.turn
    jr func_02_6f86.arc
.assert $6F86
.endbody

; State 7: the jump moving right; up on a ramp down, then down on a ramp up, long (end index
; 0x1B) or short (0x0F) by sAFD1. Landed: walking again, or the fall when slot 1 is free.
.body $6F86, $6FDF
.entry func_02_6f86
    ld b, $01
    call func_02_726a
    ldh a, [hFFDA]
    cp $98
    jr nc, func_02_6f07.turn
.arc:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    ld a, [sAFD1]
    and a
    jr z, .long_up
    call func_02_71eb
    jr .up
.long_up:
    call func_02_71cf
.up:
    call func_02_7270
    jr .half
.fall:
    ld a, [sAFD1]
    and a
    jr z, .long_down
    call func_02_7187
    jr .down
.long_down:
    call func_02_717b
.down:
    call func_02_7276
.half:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFDF]
    sub $02
    ldh [hFFDF], a
    ld a, $58
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, [sAD2B]
    cp $0E
    ret nc
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $6FE0
.endbody
