; Two kinds that watch how far the player is sideways (low bytes only, so a player 0x100 pixels
; away reads as right beside them).
;
; The hiding walker walks as the ledge-turning walker does. With the player within 0x20 pixels
; and no cool-down left it stops, turns harmless-looking (contact 0x4C) and steps its frame down
; to 0x61, stays hidden 0x20 calls, steps the frame back up, turns to the player and walks on,
; ignoring the player for the next 0x40 walking calls.
;
; The sleeper waits until the player is within 0x18 pixels, then wakes with sound 0x17 and flies
; off diagonally away from the player for good: three pixels across and one up a call.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6179, $618E
.also $6197, $61BD
; The hiding walker: walks as the ledge-turning walker and hides when the player comes near.
.entry func_16_6179
    ldh a, [hFFDF]
    cp $03
    call c, func_16_7585    ; the walking frames: not while hiding
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ret
.states:
    dec a
.assert $618E
    rst $28

; States 1 and 2: a walking step, then the look at the player.
.org $6197
.entry func_16_6197
    call func_16_42fb
    jr func_16_619c.look
.assert $619C

; The hiding walker's state 2: the walk to +X and the look for the player.
.entry func_16_619c
    call func_16_431a
.look:
    ldh a, [hFFEC]
    and a
    jr z, .near
    dec a
    ldh [hFFEC], a
    ret
.near:
    call func_16_74b4
    cp $20
    ret nc
    ld a, $03
    ldh [hFFDF], a
    xor a
    ldh [hFFEA], a
    ld a, $63
    ldh [hFFDB], a
    ld a, $4C
    ldh [hFFE2], a
    ret
.assert $61BE
.endbody

; State 3: hiding, a frame every fourth engine frame.
.body $61BE, $61D3
.entry func_16_61be
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    dec a
    ldh [hFFDB], a
    cp $61
    ret nz
    ld a, $04
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ret
.assert $61D4
.endbody

; State 4: hidden, then coming out.
.body $61D4, $61F5
.entry func_16_61d4
    ldh a, [hFFEC]
    and a
    jr z, .out
    dec a
    ldh [hFFEC], a
    ret
.out:
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $63
    ret nz
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ld a, $40
    ldh [hFFEC], a
    ret
.assert $61F6
.endbody

; The hiding walker's state table: 16:6197, 16:619C, 16:61BE, 16:61D4.
.data $618F, $6196

.body $61F6, $6205
.also $620C, $6220
; Alternate kind 0x34, the sleeper: waits for the player, wakes with sound 0x17, flies off.
.entry func_16_61f6
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    ld a, $03
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $6205
    rst $28

; State 3: asleep until the player comes near. Facing the player puts it in the state that
; flies the other way.
.org $620C
.entry func_16_620c
    ldh a, [hFFDB]
    or $01
    ldh [hFFDB], a
    call func_16_74b4
    cp $18
    ret nc
    call func_16_73c6
    ld a, $17
    ld [sA470], a
    ret
.assert $6221
.endbody

; States 1 (to +X) and 2 (to -X): flying up and away.
.body $6221, $6235
.entry func_16_6221
    ld b, $03
    call func_3d32
    jr func_16_6228.up
.assert $6228
; The sleeper's state 2: three pixels to -X and one up.
.entry func_16_6228
    ld b, $03
    call func_3d22
.up:
    call func_16_7521
    ld b, $01
    call func_3d2d
    ret
.assert $6236
.endbody

; The sleeper's state table: 16:6221, 16:6228, 16:620C.
.data $6206, $620B
