; The markers of the six key levels: drawn by their completion on the gate screen and in the
; level-clear sequence, by a mask on the screen of game state 7 (rising as that screen's
; countdown runs out), and the gate animation that the VBlank interrupt draws one step at a time.
; A marker's place and metasprite are the per-level tables' entries of its key level L:
; X at 0x4985 + L, Y at 0x499D + L, metasprite at 0x49B5 + L.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; The gate screen's markers: one for each key level completed (bit 7 of its progress byte), in the
; order of the keys; sA2CB counts them.
.body $47BC, $4883
.entry func_0c_47bc
    xor a
    ld [sA2CB], a
    ld a, $01
    ldh [hFFBB], a
; key level 5
    ld a, [sA84D]
    bit 7, a
    jr z, .marker_2
    ld a, [$498A]
    ldh [hFFC5], a
    ld a, [$49A2]
    ldh [hFFC4], a
    ld a, [$49BA]
    ldh [hFFC6], a
    call func_2b13
    ld hl, sA2CB
    inc [hl]
.marker_2:
    ld a, [sA851]
    bit 7, a
    jr z, .marker_3
    ld a, [$498E]
    ldh [hFFC5], a
    ld a, [$49A6]
    ldh [hFFC4], a
    ld a, [$49BE]
    ldh [hFFC6], a
    call func_2b13
    ld hl, sA2CB
    inc [hl]
.marker_3:
    ld a, [sA865]
    bit 7, a
    jr z, .marker_4
    ld a, [$4992]
    ldh [hFFC5], a
    ld a, [$49AA]
    ldh [hFFC4], a
    ld a, [$49C2]
    ldh [hFFC6], a
    call func_2b13
    ld hl, sA2CB
    inc [hl]
.marker_4:
    ld a, [sA85F]
    bit 7, a
    jr z, .marker_5
    ld a, [$4995]
    ldh [hFFC5], a
    ld a, [$49AD]
    ldh [hFFC4], a
    ld a, [$49C5]
    ldh [hFFC6], a
    call func_2b13
    ld hl, sA2CB
    inc [hl]
.marker_5:
    ld a, [sA859]
    bit 7, a
    jr z, .marker_6
    ld a, [$4998]
    ldh [hFFC5], a
    ld a, [$49B0]
    ldh [hFFC4], a
    ld a, [$49C8]
    ldh [hFFC6], a
    call func_2b13
    ld hl, sA2CB
    inc [hl]
.marker_6:
    ld a, [sA856]
    bit 7, a
    jr z, .done
    ld a, [$499C]
    ldh [hFFC5], a
    ld a, [$49B4]
    ldh [hFFC4], a
    ld a, [$49CC]
    ldh [hFFC6], a
    call func_2b13
    ld hl, sA2CB
    inc [hl]
.done:
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $4883
.endbody

; The markers of game state 7, by the mask sA2B5 (bit 5 the first key, bit 0 the last). While the
; countdown's last 0x80 frames run they rise one pixel a frame and turn, and once it is out they
; stay 0x80 pixels up.
.body $4884, $497B
.entry func_0c_4884
    xor a
    ld [sA2D3], a
    ld a, [sA267]
    and a
    jr nz, .draw
    ld a, [sA266]
    add $80                     ; no carry: below 0x80, and A is the offset 0x80-0xFF
    jr c, .draw
    ld [sA2D3], a
.draw:
    ld a, $01
    ldh [hFFBB], a
; key level 5
    ld a, [sA2B5]
    bit 5, a
    jr z, .marker_2
    ld a, [$498A]
    ldh [hFFC5], a
    ld a, [$49A2]
    ld b, a
    ld a, [sA2D3]
    add b
    ldh [hFFC4], a
    ld a, [$49BA]
    ldh [hFFC6], a
    ld a, [sA2D3]
    and a
    call nz, func_0c_497c
    call func_2b13
.marker_2:
    ld a, [sA2B5]
    bit 4, a
    jr z, .marker_3
    ld a, [$498E]
    ldh [hFFC5], a
    ld a, [$49A6]
    ld b, a
    ld a, [sA2D3]
    add b
    ldh [hFFC4], a
    ld a, [$49BE]
    ldh [hFFC6], a
    ld a, [sA2D3]
    and a
    call nz, func_0c_497c
    call func_2b13
.marker_3:
    ld a, [sA2B5]
    bit 3, a
    jr z, .marker_4
    ld a, [$4992]
    ldh [hFFC5], a
    ld a, [$49AA]
    ld b, a
    ld a, [sA2D3]
    add b
    ldh [hFFC4], a
    ld a, [$49C2]
    ldh [hFFC6], a
    ld a, [sA2D3]
    and a
    call nz, func_0c_497c
    call func_2b13
.marker_4:
    ld a, [sA2B5]
    bit 2, a
    jr z, .marker_5
    ld a, [$4995]
    ldh [hFFC5], a
    ld a, [$49AD]
    ld b, a
    ld a, [sA2D3]
    add b
    ldh [hFFC4], a
    ld a, [$49C5]
    ldh [hFFC6], a
    ld a, [sA2D3]
    and a
    call nz, func_0c_497c
    call func_2b13
.marker_5:
    ld a, [sA2B5]
    bit 1, a
    jr z, .marker_6
    ld a, [$4998]
    ldh [hFFC5], a
    ld a, [$49B0]
    ld b, a
    ld a, [sA2D3]
    add b
    ldh [hFFC4], a
    ld a, [$49C8]
    ldh [hFFC6], a
    ld a, [sA2D3]
    and a
    call nz, func_0c_497c
    call func_2b13
.marker_6:
    ld a, [sA2B5]
    bit 0, a
    jr z, .done
    ld a, [$499C]
    ldh [hFFC5], a
    ld a, [$49B4]
    ld b, a
    ld a, [sA2D3]
    add b
    ldh [hFFC4], a
    ld a, [$49CC]
    ldh [hFFC6], a
    ld a, [sA2D3]
    and a
    call nz, func_0c_497c
    call func_2b13
.done:
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $497B
.endbody

; A = the rising offset (not 0): the turning marker's metasprite, 0xDE-0xE1, two frames each.
.body $497C, $4984
.entry func_0c_497c
    and $06
    srl a
    add $DE
    ldh [hFFC6], a
    ret
.assert $4985
.endbody

; The per-level tables: the marker's X, its Y (final Y in the level-clear sequence) and its
; metasprite.
.data $4985, $49CC

; Where the VBlank handler ends while sA2C9 asks for a step of the gate animation: 20 cells of the
; gate area from the strip, bottom row first, so that each step lower shows the picture one row
; higher; then the sprite copy and the end of the frame's VBlank work. AF, BC, DE and HL are on
; the stack as the handler pushed them.
.body $49CD, $4A29
.entry func_0c_49cd
    ld a, [sA2C9]
    dec a
    add a
    add a
    ld e, a
    ld d, $00
    ld hl, $4A2A
    add hl, de
    ld de, $99C8
    ld c, $05
.row:
    ld b, $04
.cell:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .cell
    ld a, e                     ; back to the row above: 4 cells on, 0x20 back
    sub $24
    ld e, a
    ld a, d
    sbc $00
    ld d, a
    dec c
    jr nz, .row
    xor a
    ld [sA2C9], a
    call hFFA0
    ld a, [sA24E]
    ld [MBC_BANK], a
    ld a, $01
    ldh [hFF82], a
    pop hl
    pop de
    pop bc
    pop af
    reti
.end:
; Bytes that no path reaches.
.unreached .end, $4A29
.endbody

; The gate animation's strip: rows of four tiles.
.data $4A2A, $4A4D
