; The start screen (game states 0 and 1) and the choice of what follows it: the file-select
; screen on Start, the attract demo when nobody has pressed Start for a while, or a level played
; in recording mode through a hidden button combination.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $05

; Game state 0, with the LCD off: the colour start-up, the picture, the LCD on and the countdown
; that keeps the buttons deaf for a moment and later starts the demo.
.body $4043, $407B
.entry func_05_4043
    call func_2abe              ; never returns on a monochrome machine
.assert $4046
    ld hl, $59E5
    ld de, $9800
.copy_map:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, d
    cp $9C
    jr nz, .copy_map
    ; the window registers and LCDC in three-byte form and the zero as a load, to end at 0x407B
    ld a, $07
    ld [rWX], a
    ld a, $88
    ld [rWY], a
    ld a, $00
    ld [sA2B0], a
    ld a, $C3
    ld [rLCDC], a
    ld a, $05
    ld [sA267], a
    ld a, $40
    ld [sA266], a
    ld a, $FF
    ld [sA468], a
    ld a, $01
    ldh [hFF9B], a
    ret
.assert $407C
.endbody

; Game state 1, every main-loop pass. The buttons count only while the countdown's high byte is
; below 5, and only as the one new press of the frame; once the high byte is 0 the demo starts.
.body $407C, $4112
.entry func_05_407c
    call func_031c
.assert $407F
    ld a, $E4
    ld [sA27E], a
    ld a, $D0
    ld [sA27F], a
.assert $4089
    call func_05_4113
.assert $408C
    ld a, [sA267]
    cp $05
    ret nc
    and a
    jr z, .demo
    ldh a, [hFF81]
    cp $04
    jr z, .select
    cp $08
    ret nz
    ld a, $19                   ; Start: the file-select screen
    ldh [hFF9B], a
    ret
.select:
    ldh a, [hFF80]
    bit 6, a
    ret z
    ; Select with Up held: the buttons A and B held now name the level, and the play is recorded
    and $03
    ld [sA0F0], a
    ld c, a
    ld a, $F0
    ld [sA2CE], a
    xor a
    ld [sA2CF], a
    ldh [hFF97], a
    ld b, a
    ld hl, $4121
    add hl, bc
    ld a, [hl]
    ld [sA269], a
    ld a, $0B
    ldh [hFF9B], a
    ret
.demo:
    ; demo n lies at 0x(7F - n)00 and plays its level from the table at 0x4121
    ld a, [sA0F0]
    and $03
    ld c, a
    ld a, $7F
    sub c
    ld h, a
    ld l, $00
    ld de, sA300
.copy_demo:
    ld a, [hl+]
    ld [de], a
    inc e
    jr nz, .copy_demo
    ld a, $0F
    ld [sA2CE], a
    xor a
    ld [sA2CF], a
    ldh [hFF97], a
    ld b, a
    ld hl, $4121
    add hl, bc
    ld a, [hl]
    ld [sA269], a
    ld a, $FF
    ld [sA468], a
    ld a, $0B
    ldh [hFF9B], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $4112
.endbody

; Zero the sprite buffer from the frame's write index (below 0xA0) to its end.
.body $4113, $4120
.entry func_05_4113
    ld h, high(sA100)
    ldh a, [hFF8D]
    ld l, a
.loop:
    ld a, l
    cp $A0
    ret nc
    ld [hl], $00
    inc l
    jr .loop
.assert $4121
.endbody

; The level of each demo, by the demo's number.
.data $4121, $4124
; The closing picture's tiles (copied by the home bank for bank 0x0C).
.data $41E5, $51E4
; The start screen's background map.
.data $59E5, $5DE4
; The four demo recordings, demo n at 0x(7F - n)00.
.data $7C00, $7FFF
