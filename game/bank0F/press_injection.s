; Presses the cursor handler makes by itself: at some cursor positions the figure walks on as
; if the player had pressed a button, and some exits open only once a place is done. Each
; routine overwrites the new-press byte, so the rest of the frame sees only the injected press.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $429A, $4314

; An injected press: hFF81 = Right.
.entry func_0f_429a
    ld a, $10           ; Right
    ld [hFF81], a
    ret
.assert $42A0
; An injected press: hFF81 = Left.
.entry func_0f_42a0
    ld a, $20           ; Left
    ld [hFF81], a
    ret
.assert $42A6
; An injected press: hFF81 = Down.
.entry func_0f_42a6
    ld a, $80           ; Down
    ld [hFF81], a
    ret
.assert $42AC
; An injected press: hFF81 = Up.
.entry func_0f_42ac
    ld a, $40           ; Up
    ld [hFF81], a
    ret
.assert $42B2
; An injected press: hFF81 = Start.
.entry func_0f_42b2
    ld a, $08           ; Start
    ld [hFF81], a
    ret

; Position 0x35: Right leads on to 0x36 once location 0x0D is done, Left to 0x37 once
; location 0x23 is. A Right press is never looked at for Left.
.assert $42B8
.entry func_0f_42b8
    ld a, [hFF81]
    bit 4, a
    jr z, .left
    ld a, [sA855]
    bit 7, a
    ret z
    ld a, $36
    ld [sA840], a
    ld a, $10
    ld [hFF81], a
    ret
.left:
    ld a, [hFF81]
    bit 5, a
    ret z
    ld a, [sA86B]
    bit 7, a
    ret z
    ld a, $37
    ld [sA840], a
    ld a, $20
    ld [hFF81], a
    ret

; Position 0x32: Up leads on to 0x39 once bit 0 of location 0x0B's byte is set.
.assert $42E7
.entry func_0f_42e7
    ld a, [hFF81]
    bit 6, a
    ret z
    ld a, [sA853]
    bit 0, a
    ret z
    ld a, $39
    ld [sA840], a
    ld a, $40
    ld [hFF81], a
    ret

; Position 0x6A: Right leads on to 0x6C once location 0x23 is done.
.assert $42FE
.entry func_0f_42fe
    ld a, [hFF81]
    bit 4, a
    ret z
    ld a, [sA86B]
    bit 7, a
    ret z
    ld a, $6C
    ld [sA840], a
    ld a, $10
    ld [hFF81], a
.assert $4314
    ret
.endbody

; A byte between the gates and the cursor's position-0 step that no path reaches.
.unreached $4315, $4315

; The step back: on arriving at a scene position whose location needs another one done first,
; the figure is sent back the way it came (the press comes from a table). Once per arrival:
; the screen set-ups clear the entry flag again.
.body $432D, $4363
.entry func_0f_432d
    ld a, [sA690]
    and a
    ret nz
    ld a, [sA224]
    and a
    ret nz
    ld a, $FF
    ld [sA224], a
    ld a, [sA840]
    ld e, a
    ld d, $00
    ld hl, $650E        ; location number of each cursor position
    add hl, de
    ld a, [hl]
    cp $FE
    ret nc
    ld b, a
    ld e, a
    ld hl, $4364        ; the location each location needs
    add hl, de
    ld e, [hl]
    ld hl, sA848
    add hl, de
    ld a, [hl]
    bit 7, a
    ret nz
    ld a, b
    ld e, a
    ld hl, $6591        ; the press that sends the figure back
    add hl, de
    ld a, [hl]
    ld [hFF81], a
.assert $4363
    ret
.endbody

; The location that each location needs done before its positions may be entered.
.data $4364, $438B
