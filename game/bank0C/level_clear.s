; The level-clear sequence (game states 0x1E and 0x1F) on the gate screen: the level counted, its
; marker descending onto its place and blinking, the level recorded as completed, and when this
; was the sixth key level the five steps of the gate animation; then game state 0x14.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; Set-up: the completed-level count one higher in decimal (unless bit 7 of sA27D holds it), the
; marker below the screen at its level's X.
.body $441D, $4450
.entry func_0c_441d
    ld a, [sA27D]
    bit 7, a
    jr nz, .counted
    ld a, [sA2C5]
    add $01                     ; not INC: DAA needs the carry of the addition
    daa
    ld [sA2C5], a
.counted:
    xor a
    ld [sA299], a
    ld a, $C0
    ldh [hFFC0], a
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $4985
    add hl, de
    ld a, [hl]
    ldh [hFFC2], a
    xor a
    ld [sA277], a
    ld [sA222], a
    ld a, [hFF9B]               ; three-byte forms, to end at 0x4450
    inc a
    ld [hFF9B], a
    ret
.assert $4451
.endbody

; Every frame: one step of the sub-state, the key markers, and the sprites of the previous frame
; beyond this one's end blanked.
.body $4451, $4476
.entry func_0c_4451
    call func_0c_446b
.assert $4454
    call func_0c_47bc
.assert $4457
    call func_2b63
.assert $445A
    ret

; The marker at (hFFC0, hFFC2) with metasprite hFFC6, in front.
.assert $445B
.entry func_0c_445b
    ldh a, [hFFC0]
    ldh [hFFC4], a
    ldh a, [hFFC2]
    ldh [hFFC5], a
    ld a, $01
    ldh [hFFBB], a
    call func_2b13
.assert $446A
    ret
.assert $446B
; The level-clear sequence's sub-state dispatch (descent, in place, gate animation, final wait).
.entry func_0c_446b
    ld a, [sA277]
.assert $446E
    rst $28
.assert $446F
; descent, in place, gate animation, final wait
.data $446F, $4476
.endbody

; Sub-state 2: every 0x40 frames one step of the gate animation for the VBlank interrupt, 5 down
; to 1, then 0 and the final wait.
.body $4477, $44A0
.entry func_0c_4477
    ld a, [sA266]
    and a
    ret nz
    ld a, [sA2CA]
    ld [sA2C9], a
    and a
    jr nz, .step
    ld a, $03
    ld [sA277], a
    ld a, $FF
    ld [sA266], a
    ret
.step:
    dec a
    ld [sA2CA], a
    ld a, $40
    ld [sA266], a
    ld a, $0A
    ld [sA478], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $44A0
.endbody

; Sub-state 3: the end of the wait leads to game state 0x14.
.body $44A1, $44AB
.entry func_0c_44a1
    ld a, [sA266]
    and a
    ret nz
    ld a, $14
    ld [hFF9B], a               ; three-byte form, to end at 0x44AB
    ret
.assert $44AC
.endbody

; Sub-state 1: while the countdown runs the marker stands in place and blinks; at its end the
; level is recorded as completed, and the gate animation follows when this was the sixth key level.
.body $44AC, $44F0
.also $450A, $4526
.entry func_0c_44ac
    ld a, [sA267]
    ld b, a
    ld a, [sA266]
    or b
    jr nz, func_0c_450a
    ld a, $D0
    ld [sA27F], a
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $44F1
    add hl, de
    ld e, [hl]
    ld hl, sA848
    add hl, de
    ld [hl], $80
    ld a, [sA2CB]
    cp $05
    jr nz, .done
    ld a, $02
    ld [sA277], a
    ld a, $40
    ld [sA266], a
    ld a, $05
    ld [sA2CA], a
    jp func_0c_445b
.done:
    ld a, $14
    ldh [hFF9B], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $44F0
.org $450A
; The marker in place: its Y and figure by the level while the countdown runs, blinking.
.entry func_0c_450a
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $499D
    add hl, de
    ld a, [hl]
    ldh [hFFC0], a
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $49B5
    add hl, de
    ld a, [hl]
    ldh [hFFC6], a
.assert $4524
    jp func_0c_7118
.assert $4527
.endbody

; The offset of each level's completion flag from sA848.
.data $44F1, $4509

; Sub-state 0: the marker comes down one pixel every second frame from below the screen through
; the top to its final Y, turning, with a second figure at its place; at its place the landing
; sound and the countdown of the blink.
.body $453B, $45B5
.entry func_0c_453b
    ldh a, [hFFC0]
    ldh [hFFC4], a
    ldh a, [hFFC2]
    ldh [hFFC5], a
    ld a, $01
    ld [hFFBB], a               ; three-byte form, to call the drawer at 0x4554
    ldh a, [hFF97]
    and $04
    srl a
    srl a
    add $C5
    ldh [hFFC6], a
.assert $4554
    call func_2b13
.assert $4557
    ld a, [sA222]
    add $08
    cp $50
    jr c, .turned
    xor a
.turned:
    ld [sA222], a
    swap a
    and $0F
    add $BF
    ldh [hFFC6], a
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $499D
    add hl, de
    ld b, [hl]
    ldh a, [hFFC0]
    cp b
    jr z, .landed
    ldh a, [hFF97]
    bit 0, a
    jp nz, func_0c_445b
    ldh a, [hFFC0]
    inc a
    ldh [hFFC0], a
    jp func_0c_445b
.landed:
    ld a, [sA2CB]
    cp $05
    ld a, $0F
    jr nz, .sound
    ld a, $1A                   ; the sixth key level: the gate's tune
.sound:
    ld [sA468], a
    ld a, $01
    ld [sA277], a
    ld a, $01                   ; 0x01FF frames
    ld [sA267], a
    ld a, $FF
    ld [sA266], a
    jp func_0c_445b
.end:
; Bytes that no path reaches.
.unreached .end, $45B5
.endbody

; The blink of the landed marker: colours 2 and 3 of sprite palette 3, the other pair for 4 frames
; of every 32; each set written after one wait for a mode that leaves palette memory free.
.body $7118, $7157
.entry func_0c_7118
    ld a, $9C                   ; sprite palette 3, colour 2, auto-increment
    ldh [rOCPS], a
.wait:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait
    ld a, $7A
    ldh [rOCPD], a
    ld a, $1A
    ldh [rOCPD], a
    ld a, $85
    ldh [rOCPD], a
    ld a, $00
    ldh [rOCPD], a
    ldh a, [hFF97]
    and $1F
    cp $04
    jp nc, func_0c_445b
    ld a, $9C
    ldh [rOCPS], a
.wait_2:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait_2
    ld a, $3F
    ldh [rOCPD], a
    ld a, $0B
    ldh [rOCPD], a
    ld a, $B8
    ldh [rOCPD], a
    ld a, $06
    ldh [rOCPD], a
    jp func_0c_445b
.assert $7158
.endbody
