; The bonus games' VBlank job: a 6 x 9-tile window onto a tall picture of bank 0x10 (the picture
; by the game, the first row by sA7A5), the two decimal counters, and the marker inside the
; window when it is shown. Written straight into the background map: it runs at the blank.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $6BD5, $6C74
; VBlank job of the bonus games: the picture window's slice, the marker and the counters.
.entry func_0f_6bd5
    ld a, [sA840]
    sub $6E
    add a
    ld c, a
    ld b, $00
    ld hl, $6C75        ; the pictures of the four games
    add hl, bc
    ld a, [hl+]
    ld c, a
    ld a, [hl]
    ld b, a
.assert $6BE6
    ld a, [sA7A5]
    and $7C
    srl a
    srl a
    cp $1E
    jr c, .first_row
    ; Past the picture's end: the scroll value is pulled back, and this frame shows the last
    ; nine rows.
    ld a, [sA7A5]
    and $77
    ld [sA7A5], a
    ld a, $1D
.first_row:
    ld l, a             ; HL = picture + 6 x row
    ld h, $00
    ld e, l
    ld d, h
    add hl, de
    add hl, de
    sla l
    rl h
    add hl, bc
    ld d, $09
    ld bc, $988A
.assert $6C0E
.row:
    call func_3e51
.assert $6C11
    push hl
    ld hl, $001B
    add hl, bc
    ld b, h
    ld c, l
    pop hl
    dec d
    jr nz, .row
.assert $6C1C
    ld hl, $9825        ; three digits: units, tens, hundreds
    ld a, [sA262]
    and $0F
    add $80
    ld [hl-], a
    ld a, [sA262]
    swap a
    and $0F
    add $80
    ld [hl], a
    dec hl
    ld a, [sA263]
    and $0F
    add $80
    ld [hl], a
.assert $6C3A
    ld a, [sA22C]       ; two digits
    ld b, a
    and $0F
    add $80
    ld [$9864], a
    ld a, b
    swap a
    and $0F
    add $80
    ld [$9863], a
.assert $6C4F
    ld a, [sA7AA]
    bit 7, a
.assert $6C54
    ret z
    and $0F             ; the marker, 2 x 2 tiles at row n of the window
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    ld de, $988C
    add hl, de
    ld a, $D4
    ld [hl+], a
    ld a, $D5
    ld [hl], a
    dec hl
    ld de, $0020
    add hl, de
    ld a, $D8
    ld [hl+], a
    ld a, $D9
    ld [hl], a
.assert $6C74
    ret
.endbody

.data $6C75, $6C7C
