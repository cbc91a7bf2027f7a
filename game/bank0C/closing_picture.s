; The closing picture (game states 0x20 and 0x21): a still picture that stays until Start or
; until the countdown runs out, then the whole game starts again.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; The picture's background map.
.data $688A, $6B89

; Set-up, with the LCD on at entry. The picture keeps the scroll, the colours and the attributes
; that the previous screen left; the copies go to the VRAM bank that is selected.
.body $477B, $47A8
.entry func_0c_477b
    call func_0348
.assert $477E
    call func_2a63              ; the picture's tiles from bank 05
.assert $4781
    ld hl, $688A
    ld de, $9800
.copy_map:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, d
    cp $9B
    jr nz, .copy_map
    call func_2b77              ; no sprites
.assert $4792
    ; LCDC and the state in three-byte form, to end at 0x47A8
    ld a, $C3
    ld [rLCDC], a
    ld a, $04                   ; 0x04FF frames
    ld [sA267], a
    ld a, $FF
    ld [sA266], a
    ld a, [hFF9B]
    inc a
    ld [hFF9B], a
    ret
.assert $47A9
.endbody

; Every frame: the restart once the countdown is out, or on Start as the frame's one new press.
.body $47A9, $47BB
.entry func_0c_47a9
    ld a, [sA267]
    ld b, a
    ld a, [sA266]
    or b
    jp z, func_01e5
    ldh a, [hFF81]
    cp $08
    jp z, func_01e5
    ret
.assert $47BC
.endbody
