; The falling object of the sub-mode-4 scene, and the scene handlers of sub-modes 5, 8 and 9 to
; 12. Each handler changes only bytes of the scene's sprite records (X, Y, picture; 0xFF = not
; drawn) and tile-block list and draws them again; the frame counter sA69A divides the frames.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; One frame of the falling object (record 7) and its trail (record 8), by phase sA7BB with the
; countdown sA7BC: 0 hidden; 1 rising up and right on odd frames; 2 falling down and left;
; 3 and above after the impact, the screen shaking while the countdown runs. The impact frame
; leaves through the colour hook, which comes back to the RET at 0x5D15 with the caller's
; return address still on top.
.body $5C62, $5D57
.entry func_0f_5c62
    ld a, [sA7BB]
    and a
    jr nz, .moving
    ld a, $FF
    ld [sA6CC], a
    ld [sA6CF], a
    ret
.moving:
    cp $01
    jr nz, .not_rising
    ld a, [sA69A]
    bit 0, a
    ret z
    ld a, $6F
    ld [sA6CC], a
    ld a, [sA69A]
    srl a
    srl a
    and $03
    add $71
    ld [sA6CF], a
    ld a, [sA6CA]
    add $03
    ld [sA6CA], a
    ld [sA6CD], a
    ld a, [sA6CB]
    sub $03
    ld [sA6CB], a
    ld [sA6CE], a
    ld a, [sA7BC]
    sub $01
    ld [sA7BC], a
    ret nz
    ld a, $02
.assert $5CAF
    ld [sA7BB], a
    ld a, $A8
    ld [sA6CA], a
    ld a, $0E
    ld [sA6CB], a
    ld a, $FF
    ld [sA6CF], a
    ld a, $0A
    ld [sA7BC], a
    ret
.not_rising:
    cp $02
    jr nz, .impact
    ld a, [sA6CA]
    sub $02
    ld [sA6CA], a
    ld a, [sA6CB]
    add $02
    ld [sA6CB], a
    ld a, $6F
    ld [sA6CC], a
    ld a, [sA7BC]
    sub $01
    ld [sA7BC], a
    ret nz
    ; The impact: the object lands at its resting place and the two blocks show the damage.
    ld a, $03
    ld [sA7BB], a
    ld hl, sA6CA
    ld [hl], $9C
    inc hl
    ld [hl], $24
    inc hl
    ld [hl], $70
    ld a, $FF
    ld [sA6CF], a
    ld a, $38
    ld [sA7D2], a
    ld a, $34
    ld [sA7D5], a
.assert $5D08
    call func_3f8e
.assert $5D0B
    ld a, $24
    ld hl, $7BF8
.assert $5D10
    jp func_191a        ; the hook: countdown 0x14, sound 0x18, the blocks' colours
.unreached $5D13, $5D14
.org $5D15
.assert $5D15
.back_from_hook:
    ret
.impact:
    ld a, $8C
    ld [sA6CA], a
    ld a, $24
    ld [sA6CB], a
    ld a, $FF
    ld [sA6CC], a
    ld [sA6CF], a
    xor a
    ld [sA2B1], a
    ld [sA2B0], a
    ld a, [sA7BC]
    and a
    ret z
    dec a
    ld [sA7BC], a
    ld a, [sA69A]
    bit 1, a
    ret z
    ld a, [sA7BC]
    srl a
    ld [sA2B1], a
    ld b, a
    ld a, $FF
    sub b
    ld [sA2B0], a
    ld a, [sA7BC]
    and a
    ret nz
    ld a, $15
    ld [sA460], a
.assert $5D57
    ret
.endbody

; The sub-mode-4 handler's tables: record 0's flash pictures, the pictures of records 6, 1, 2
; and 3 by phase, and sixteen places (X, Y).
.data $5D58, $5D5B
.data $5D5C, $5D5F
.data $5D60, $5D63
.data $5D64, $5D67
.data $5D68, $5D6B
.data $5D6C, $5D8B

; ---- sub-mode 8: two figures drifting apart and back, and the three digits of the counter -----

.body $5D8C, $5DC2
; One frame of the sub-mode-8 scene.
.entry func_0f_5d8c
    ld a, [sA69A]
    and $07
    jr nz, .second
    ld a, [sA69A]
    bit 7, a
    ld a, [sA6B5]
    jr z, .first_left
    inc a
    jr .first_moved
.first_left:
    dec a
.first_moved:
    ld [sA6B5], a
.second:
    ld a, [sA69A]
    and $07
    jr nz, .digits
    ld a, [sA69A]
    bit 7, a
    ld a, [sA6B8]
    jr z, .second_right
    dec a
    jr .second_moved
.second_right:
    inc a
.second_moved:
    ld [sA6B8], a
.digits:
.assert $5DBC
    call func_0f_64eb
.assert $5DBF
    call func_0f_6277
.assert $5DC2
    ret
.endbody

; ---- sub-modes 9 to 12: the bank-18 scene machine draws these scenes -------------------------

.body $5DC3, $5DC6
; The scene handler of sub-mode 9: 0F:74A0.
.entry func_0f_5dc3
    call $74A0
.assert $5DC6
    ret
.endbody

.body $5DC7, $5DCA
; The scene handler of sub-mode 10: 0F:74A0.
.entry func_0f_5dc7
    call $74A0
.assert $5DCA
    ret
.endbody

.body $5DCB, $5DCE
; The scene handler of sub-mode 11: 0F:74A0.
.entry func_0f_5dcb
    call $74A0
.assert $5DCE
    ret
.endbody

.body $5DCF, $5DD2
; The scene handler of sub-mode 12: 0F:74A0.
.entry func_0f_5dcf
    call $74A0
.assert $5DD2
    ret
.endbody

; ---- sub-mode 5 ----------------------------------------------------------------------------

.body $5DD3, $5EC6
; One frame of the sub-mode-5 scene.
.entry func_0f_5dd3
    ; Records 1-3 and 7-8 change pictures every sixteen frames; 8 and 7 rise in turn.
    ld a, [sA69A]
    swap a
    and $03
    add $2A
    ld [sA6BA], a
    ld [sA6BD], a
    ld [sA6C0], a
    ld a, [sA69A]
    swap a
    and $03
    add $2E
    ld [sA6CC], a
    ld [sA6CF], a
    ld a, [sA69A]
    srl a
    srl a
    and $1F
    ld c, a
    ld a, $50
    sub c
    ld [sA6CE], a
    ld a, c
    and $0F
    ld c, a
    ld a, $40
    sub c
    ld [sA6CB], a
    ; Record 0 turns, or, once its progress bit is set, list record 0 flickers by chance.
    ld a, [sA86D]
    bit 7, a
    jr nz, .flicker
    ld a, [sA69A]
    rlca
    rlca
    rlca
    and $03
    add $26
    ld [sA6B7], a
    jr .flyer
.flicker:
    ld a, [sA69A]
    and $0F
    jr nz, .flyer
    push bc
    ld a, [rDIV]
    ld b, a
    swap a
    add b
    ld b, a
    ld a, [hFF97]
    add b
    ld b, a
    ld a, [sA7B7]
    add b
    ld [sA7B7], a
    pop bc
    ld a, [sA7B7]
    and $01
    add $35
    ld [sA7D2], a
.assert $5E4B
    call func_3f8e
.assert $5E4E
    ; The flyer (record 9) crosses the screen a step every fourth frame, turning at 0xC0 going
    ; left and at 0xB0 going right, each time at the other height.
.flyer:
    ld a, [sA69A]
    and $03
    cp $03
    ld d, $00
    jr nz, .speed
    ld d, $01
.speed:
    ld a, [sA6A8]
    bit 0, a
    jr nz, .rightwards
    ld a, [sA6A7]
    sub d
    ld [sA6A7], a
    cp $C0
    jr nz, .left_picture
    ld a, [sA6A8]
    cpl
    ld [sA6A8], a
    ld a, $78
    ld [sA6D1], a
.left_picture:
    ld b, $32
    jr .flyer_x
.rightwards:
    ld a, [sA6A7]
    add d
    ld [sA6A7], a
    cp $B0
    jr nz, .right_picture
    ld a, [sA6A8]
    cpl
    ld [sA6A8], a
    ld a, $40
    ld [sA6D1], a
.right_picture:
    ld b, $33
.flyer_x:
    ld a, b
    ld [sA6D2], a
    ld a, [sA6A7]
    ld [sA6D0], a
    ; Record 10 counts up every sixteen frames to 0x81, with a sound at each step and another
    ; at the last.
    ld a, [sA69A]
    and $0F
    jr nz, .draw
    ld a, [sA6D5]
    cp $81
    jr nc, .draw
    inc a
    ld [sA6D5], a
    ld a, $06
    ld [sA460], a
    ld a, [sA6D5]
    cp $81
    jr nz, .draw
    ld a, $15
    ld [sA460], a
.draw:
.assert $5EC3
    call func_0f_6277
.assert $5EC6
    ret
.endbody
