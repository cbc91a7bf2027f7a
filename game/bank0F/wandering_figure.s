; The figure of area screen 7 (sprite record 3) and the exit test of the marker's node. The
; figure idles, walks left or right at half speed, or rises and sinks out of sight; mode 7's
; animation step calls the handler of its mode every second frame. The exit test tells the
; screen loop whether a held direction may leave the node the marker stands on.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $60CB, $61CA

; Walk left: one pixel on every second step until X falls below 0x28.
.entry func_0f_60cb
    ld a, [sA798]
    and $03
    ld e, a
    ld d, $00
    ld hl, $61CB        ; walking frames
    add hl, de
    ld a, [hl]
    add $39
    ld [sA6C0], a
    ld hl, sA6BE
    ld a, [hl]
    cp $28
    jp c, func_0f_617e
    ld a, [sA798]
    and $01
    ld e, a
    ld a, [hl]
    sub e
    ld [hl+], a
    ; Out of sight behind the stretch 0x40-0x5F when low enough on the screen.
    cp $40
    ret c
    cp $60
    ret nc
    ld a, [hl+]
    cp $50
    ret c
    ld a, $FF
    ld [hl], a
    ret

.assert $60FD
; Walk right: the same up to X 0x78, with the right-facing frames.
.entry func_0f_60fd
    ld a, [sA798]
    and $03
    ld e, a
    ld d, $00
    ld hl, $61CB
    add hl, de
    ld a, [hl]
    add $3C
    ld [sA6C0], a
    ld hl, sA6BE
    ld a, [hl]
    cp $78
    jp nc, func_0f_617e
    ld a, [sA798]
    and $01
    ld e, a
    ld a, [hl]
    add e
    ld [hl+], a
    cp $40
    ret c
    cp $60
    ret nc
    ld a, [hl+]
    cp $50
    ret c
    ld a, $FF
    ld [hl], a
    ret

.assert $612F
; Rise: hidden, four pixels a step, until Y is below 0x36.
.entry func_0f_612f
    ld a, $3F
    ld [sA6C0], a
    ld a, [sA6BF]
    cp $36
    jp c, func_0f_61b3
    sub $04
    ld [sA6BF], a
    ld a, $FF
    ld [sA6C0], a
    ret

.assert $6147
; Sink: the same downwards, until Y reaches 0x62.
.entry func_0f_6147
    ld a, $3F
    ld [sA6C0], a
    ld a, [sA6BF]
    cp $62
    jp nc, func_0f_61b3
    add $04
    ld [sA6BF], a
    ld a, $FF
    ld [sA6C0], a
    ret

.assert $615F
; Idle: the idle frames while the countdown runs, then a new mode.
.entry func_0f_615f
    ld a, [sA798]
    and $0C
    rrca
    rrca
    ld e, a
    ld d, $00
    ld hl, $61CF        ; idle frames
    add hl, de
    ld a, [hl]
    add $3F
    ld [sA6C0], a
    ld a, [sA79F]
    and a
    jr z, func_0f_617e
    dec a
    ld [sA79F], a
    ret

.assert $617E
; A new mode by chance (divider plus timer): never the mode it leaves, and never a walk after
; a walk or a vertical move after a vertical move; the counters are read again until they give
; one.
.entry func_0f_617e
    ldh a, [rDIV]
    ld e, a
    ldh a, [rTIMA]
    add e
    and $07
    ld e, a
    ld a, [sA79E]
    ld d, a
    ld a, e
    cp d
    jr z, func_0f_617e
    and a
    jr z, .accept
    cp $05
    jr c, .folded
    sub $04
    ld e, a
.folded:
    cp $03
    jr nc, .vertical
    ld a, d
    cp $03
    jr c, func_0f_617e
    jr .accept
.vertical:
    ld a, d
    cp $03
    jr nc, func_0f_617e
.accept:
    ld a, e
    ld [sA79E], a
    ld a, $1E
    ld [sA79F], a
    ret

.assert $61B3
; The end of a vertical move: walk towards the far side of the screen.
.entry func_0f_61b3
    ld a, [sA6BE]
    cp $32
    jr c, .right
    ld a, $01
    ld [sA79E], a
    ret
.right:
    ld a, $02
    ld [sA79E], a
    ld a, $1E
    ld [sA79F], a
    ret
.assert $61CB
.endbody

; Walking frames, idle frames, and the bolt places of sub-mode 7.
.data $61CB, $61CE
.data $61CF, $61D2
.data $61D3, $61D6

; A = 0x00 when a held direction is open at the marker's node and its level lets it pass,
; else 0xFF; always 0xFF on the scrolling map.
.body $61D7, $6212
.entry func_0f_61d7
    ld a, [sA68B]
    cp $00
    jp z, .closed       ; absolute, as the two tests below: the test lands at 0x6209
    ld a, [hFF80]       ; absolute
    and $F0
    ld e, a
    ld a, [sA840]
    ld c, a
    ld b, $00
    ld hl, $4218        ; nodes without exits
    add hl, bc
    ld a, [hl]
    cp $FE
    jp z, .closed
    ld hl, $650E        ; the node of each cursor value
    add hl, bc
    ld a, [hl]
    ld c, a
    ld hl, $6591        ; the open directions of each node
    add hl, bc
    ld a, [hl]
    and e
    jp z, .closed
    ld hl, sA848
    add hl, bc
    ld a, [hl]
.assert $6209
    bit 7, a
.assert $620B
    jr nz, .closed
.assert $620D
    ld a, $00
    ret
.assert $6210
.closed:
    ld a, $FF
    ret
.endbody

; Bytes nobody reaches, then the path bytes of sub-modes 1 and 2.
.unreached $6213, $6226
.data $6227, $6276
