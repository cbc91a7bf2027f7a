; The gate screen (game states 0x1B and 0x1C; 0x1D sets it up for the level-clear sequence): a
; figure walks in below the gate; Down walks it back out, and with all six key levels completed A,
; Start or Up take it through the gate, which fades the screen and starts level 0x18.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; The picture's tiles and map.
.data $4C92, $6791

; Set-up, first half: the picture with the LCD off, the gate drawn open when all six key levels
; are completed, then the screen's colour hook, which comes back at 0x4631.
.body $45B6, $4630
.entry func_0c_45b6
    call func_0348
.assert $45B9
    ld hl, $4C92
    ld de, $8000
    ld bc, $1800
    call func_0336
.assert $45C5
    ld hl, $6492
    ld de, $9800
.copy_map:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, d
    cp $9B
    jr nz, .copy_map
    xor a
    ld [sA2CC], a
    ld a, [sA84D]
    bit 7, a
    jr z, .colours
    ld a, [sA851]
    bit 7, a
    jr z, .colours
    ld a, [sA865]
    bit 7, a
    jr z, .colours
    ld a, [sA85F]
    bit 7, a
    jr z, .colours
    ld a, [sA859]
    bit 7, a
    jr z, .colours
    ld a, [sA856]
    bit 7, a
    jr z, .colours
    ; the open gate: tile 0x74 in rows 14 up to 10, four cells each
    ld a, $74
    ld hl, $99C8
    ld de, -$24
    ld c, $05
.row:
    ld b, $04
.cell:
    ld [hl+], a
    dec b
    jr nz, .cell
    add hl, de
    dec c
    jr nz, .row
    ld [sA2CC], a
.colours:
    ld a, $27
    ld hl, $4480
    jp func_191a
.end:
; Bytes that no path reaches.
.unreached .end, $4630
.endbody

; Set-up, second half, where the colour hook comes back with bank 0x0C: palettes, scroll and the
; figure at the bottom, no sprites, the LCD on; the level-clear sequence's entry (state 0x1D)
; keeps the music.
.body $4631, $4679
.entry func_0c_4631
    ld a, $D0
    ld [sA27F], a
    ldh [rOBP0], a
    ld a, $38
    ld [sA280], a
    ldh [rOBP1], a
    xor a
    ld [sA2B0], a
    ldh [rSCY], a
    ld [sA2B1], a
    ldh [rSCX], a
    ld [sA26E], a
    ld a, $40
    ld [sA278], a
    xor a
    ld [sA277], a
    ld a, $58
    ldh [hFFC2], a
    ldh a, [hFF9B]
    cp $1D
    jr z, .quiet
    ld a, $FF
    ld [sA468], a
.quiet:
    call func_2b77
    ld a, $C3
    ldh [rLCDC], a
    ldh a, [hFF9B]
    inc a
    ldh [hFF9B], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $4679
.endbody

; Every frame: the figure's sub-state, the figure, the markers, and the sprites of the previous
; frame beyond this one's end blanked.
.body $467A, $469E
.entry func_0c_467a
    call func_0c_4693
.assert $467D
    ldh a, [hFFC0]
    ldh [hFFC4], a
    ldh a, [hFFC2]
    ldh [hFFC5], a
    ld a, $01
    ldh [hFFBB], a
    call func_2b13
.assert $468C
    call func_0c_47bc
.assert $468F
    call func_2b63
.assert $4692
    ret
.assert $4693
; The gate screen's sub-state dispatch (walk-in, walk-out, standing, fade-out).
.entry func_0c_4693
    ld a, [sA277]
.assert $4696
    rst $28
.assert $4697
; walk-in, walk-out, standing, fade-out
.data $4697, $469E
.endbody

; Sub-state 3, through the gate: the fade driver every frame with the monochrome sprite shades of
; the fade table's entry; at the countdown's end level 0x18 starts. In that last frame the fade
; driver leaves HL at 0x706B, so the shades come from there.
.body $469F, $46D0
.entry func_0c_469f
    ld a, [sA266]
    rrca
    rrca
    rrca
    rrca
    and $0F
    add a
    add a
    ld e, a
    ld d, $00
    ld hl, $46D1
    add hl, de
    ld a, [hl+]
.assert $46B2
    call func_0c_706b
.assert $46B5
    ld a, [hl+]
    ld [sA27F], a
    ld a, [hl]
    ld [sA280], a
    ld a, $BB
    ldh [hFFC6], a
    ld a, [sA266]
    and a
    ret nz
    ld a, $18
    ld [sA269], a
    ld a, $16
    ld [hFF9B], a               ; three-byte form, to end at 0x46D0
    ret
.assert $46D1
.endbody

; The fade table: four entries of four bytes, by the countdown's high nibble.
.data $46D1, $46E0

; Sub-state 2, standing below the gate: with six markers shown, A, Start or Up start the fade;
; Down alone walks back out.
.body $46E1, $4710
.entry func_0c_46e1
    ld a, $BB
    ldh [hFFC6], a
    ld a, [sA2CB]
    cp $06
    jr nz, .down
    ld a, [hFF81]               ; three-byte forms, to end at 0x4710
    and $49
    jr z, .down
    ld a, [sA277]
    inc a
    ld [sA277], a
    ld a, $40
    ld [sA266], a
    ret
.down:
    ld a, [hFF81]
    cp $80
    ret nz
    ld a, $01
    ld [sA277], a
    ld a, $40
    ld [sA278], a
    ret
.assert $4711
.endbody

; Sub-state 1, walking out: one pixel down every second frame for 64 frames, then back to the
; screen of game state 0x14.
.body $4711, $4747
.entry func_0c_4711
    ldh a, [hFF97]
    and $0C
    rrca
    rrca
    ld e, a
    ld d, $00
    ld hl, $4748
    add hl, de
    ld a, [hl]
    ldh [hFFC6], a
    ld a, [sA278]
    dec a
    ld [sA278], a
    jr nz, .move
    ld a, $14
    ldh [hFF9B], a
    xor a
    ld [sA266], a
    ld [sA267], a
    ld a, $01
    ld [sA224], a
    ret
.move:
    srl a
    ld b, a
    ld a, $A8
    sub b
    ldh [hFFC0], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $4747
.endbody

; The walk-out's metasprites by the frame counter.
.data $4748, $474B

; Sub-state 0, walking in: one pixel up every second frame, standing at Y 0x88 after 64 frames.
.body $474C, $4776
.entry func_0c_474c
    ldh a, [hFF97]
    and $0C
    rrca
    rrca
    ld e, a
    ld d, $00
    ld hl, $4777
    add hl, de
    ld a, [hl]
    ldh [hFFC6], a
    ld a, [sA278]
    dec a
    ld [sA278], a
    jr nz, .move
    ld a, $02
    ld [sA277], a
    ret
.move:
    srl a
    add $88
    ldh [hFFC0], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $4776
.endbody

; The walk-in's metasprites by the frame counter.
.data $4777, $477A
