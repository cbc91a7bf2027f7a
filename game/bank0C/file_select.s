; The file-select screen (game states 0x19 and 0x1A): its set-up, and the frame that draws the
; figure, the Select option's mark and each file's completed-level count around one step of the
; figure's sub-state.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; The screen's background map.
.data $4A52, $4E51

; Set-up, with the LCD on at entry: tiles and map, monochrome shades, the figure high above the
; first file, the save records checked and the screen's colours, the LCD on and the screen's music.
.body $4000, $405E
.entry func_0c_4000
    call func_0348
.assert $4003
    call func_2b8b
.assert $4006
    ld de, $9800
    ld hl, $4A52
.copy_map:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, d
    cp $9C
    jr nz, .copy_map
    ; the shade registers in three-byte form, to call the colour set-up at 0x4034
    ld a, $E4
    ld [sA27E], a
    ld [rBGP], a
    ld a, $D0
    ld [sA27F], a
    ld [rOBP0], a
    ld a, $38
    ld [sA280], a
    ld [rOBP1], a
    ld a, $28
    ldh [hFFC2], a
    ld a, $10
    ldh [hFFC0], a
.assert $4034
    call func_28d9
.assert $4037
    ld a, $00
    ld [sA277], a
    ld [sA2B0], a
    ld [sA2B1], a
    ld [sA2C6], a
    ld a, $83
    ld [rLCDC], a               ; three-byte form and loads for the zeros, to end at 0x405E
    ld a, $05
    ld [sA460], a
    ld a, $0D
    ld [sA468], a
    ld a, $00
    ld [sA2E4], a
    ldh a, [hFF9B]
    inc a
    ldh [hFF9B], a
    ret
.assert $405F
.endbody

; Every frame. The figure's sub-state leaves its metasprite in hFFC6; the Select option shows the
; figure's other set (0x20 on), erase mode the erase figure by a four-frame phase, and the jump's
; hang at the top its own figure whatever the modes.
.body $405F, $4131
.entry func_0c_405f
    ld a, $01
    ldh [hFFBB], a
    xor a
    ld [sA2C7], a
    ld a, [sA2E4]
    cp $01
    jr nz, .step
    ld a, $30                   ; the option's mark
    ldh [hFFC4], a
    ld a, $44
    ldh [hFFC5], a
    ld a, $F1
    ldh [hFFC6], a
.assert $407A
    call func_2b13
.step:
.assert $407D
    call func_0c_412e
.assert $4080
    ld a, [sA2C7]
    and a
    jr nz, .hanging
    ldh a, [hFFC0]
    ldh [hFFC4], a
    ldh a, [hFFC2]
    ldh [hFFC5], a
    ld a, [sA2E4]
    cp $01
    jr nz, .option_off
    ldh a, [hFFC6]
    add $20
    ldh [hFFC6], a
.option_off:
    ld a, [sA2C6]
    and a
    jr z, .draw
    ; the frame counter and hFFC4 read in three-byte form, to call the drawer at 0x40E1
    ld a, [sA277]
    cp $04
    jr z, .erase_figure
    ld a, [hFF97]
    bit 0, a
    jr nz, .erase_figure
    ld a, $04                   ; every second frame while erase mode is on
    ld [sA478], a
.erase_figure:
    ld a, [hFF97]
    srl a
    srl a
    and $03
    ld e, a
    ld d, $00
    ld hl, $412A
    add hl, de
    ld b, [hl]
    ld a, b
    add $C9
    ldh [hFFC6], a
    ld a, b                     ; one pixel lower on the even phases
    and $01
    ld c, a
    ld a, [hFFC4]
    inc a
    sub c
    ldh [hFFC4], a
    ld a, [sA22B]
    cp $01
    jr z, .draw
    ld a, b
    add $CC
    ldh [hFFC6], a
.draw:
.assert $40E1
    call func_2b13
.assert $40E4
    jr .numbers
.hanging:
    ldh a, [hFFC0]
    ldh [hFFC4], a
    ldh a, [hFFC2]
    ldh [hFFC5], a
    ld a, [hFF97]               ; three-byte form, to call the drawer at 0x40FB
    srl a
    srl a
    and $03
    add $CF
    ldh [hFFC6], a
.assert $40FB
    call func_2b13
.numbers:
.assert $40FE
    ; each file's count, byte 0x42 of its record, as two hexadecimal digits
    ld a, $58
    ldh [hFFC4], a
    ld a, $20
    ldh [hFFC5], a
    ld a, [sA042]
    ldh [hFFC6], a
    call func_2b3b
.assert $410E
    ld a, $40
    ldh [hFFC5], a
    ld a, [sA092]
    ldh [hFFC6], a
    call func_2b3b
.assert $411A
    ld a, $60
    ldh [hFFC5], a
    ld a, [sA0E2]
    ldh [hFFC6], a
    call func_2b3b
.assert $4126
    call func_2b63
.assert $4129
    ret

; The erase figure's phases, by the frame counter.
.data $412A, $412D

; The figure's sub-state: the handler of the table that follows the restart.
.org $412E
.entry func_0c_412e
    ld a, [sA277]
.assert $4131
    rst $28
.endbody

; drop-in, standing, walk right, walk left, jump, into a file, pop-out
.data $4132, $413F
