; The frame wait of the bank-0F screens' blocking sequences (it sleeps until the VBlank path
; of game state 0x0C has run, then gives the sound driver its frame), and the two shade fades
; built on it.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; The flag is cleared first, so a VBlank that has already passed does not count.
.body $69EC, $69FA
.entry func_0f_69ec
    ei
    xor a
    ld [sA785], a
.assert $69F1
.wait:
    ld a, [sA785]
    or a
    jr z, .wait
.assert $69F7
    call func_0f_6ad7
.assert $69FA
    ret
.endbody

; Fade out: four steps of nine frames, each brightening the colours once and darkening the
; shades (BGP 0xE4, 0x90, 0x40, 0x00); then the background map cleared to tile 0xFF, one byte
; per blank.
.body $69FB, $6A52
.entry func_0f_69fb
    ld d, $E4
    ld e, $04
.assert $69FF
.step:
    call func_0f_69ec
.assert $6A02
    call func_0f_7700
.assert $6A05
    jr .frames
.org $6A0B
.frames:
    call func_0f_69ec
.assert $6A0E
    call func_0f_69ec
.assert $6A11
    call func_0f_69ec
.assert $6A14
    call func_0f_69ec
.assert $6A17
    call func_0f_69ec
.assert $6A1A
    call func_0f_69ec
.assert $6A1D
    call func_0f_69ec
.assert $6A20
    call func_0f_69ec
.assert $6A23
    ld a, d
    ld [sA27E], a
    ld hl, $6A53        ; OBJ shade of each step
    ld b, $00
    ld c, e
    add hl, bc
    ld a, [hl]
    ld [sA27F], a
    ld [sA280], a
    sla d
    sla d
    dec e
    jp nz, .step        ; absolute: the clear lands at 0x6A3D
.assert $6A3D
    ld hl, $9800
    ld bc, $0400
    ld d, $FF
.clear:
    ldh a, [rSTAT]
    and $03
    jr nz, .clear
    ld [hl], d
    inc hl
    dec bc
    ld a, b
    or c
    jr nz, .clear
    ret
.endbody

; Four bytes the jump at 0x6A05 passes over.
.unreached $6A07, $6A0A

; OBJ shades of the fade-out steps (read from 0x6A54), and the OBP0/OBP1 pairs of the fade-in
; steps (0x6A5C-0x6A63); the bytes between and after them are read by nobody.
.data $6A53, $6A57
.unreached $6A58, $6A5B
.data $6A5C, $6A63
.unreached $6A64, $6A99

; Fade in: four steps of three frames, each bringing the colours back one step from near white
; and setting the OBJ shades of the step.
.body $6A9A, $6AD6
.entry func_0f_6a9a
    ld a, $06
    ld [sA468], a
    xor a
    ld [sA878], a
    ld e, $01
    jr .step            ; the steps start at 0x6AA8 and their colours at 0x6ABA; no path
                        ; reaches the bytes before either
.org $6AA8
.step:
.assert $6AA8
    call func_0f_69ec
.assert $6AAB
    call func_0f_69ec
.assert $6AAE
    call func_0f_69ec
.assert $6AB1
    jr .colours
.org $6ABA
.colours:
.assert $6ABA
    call func_0f_77a1
.assert $6ABD
    ld hl, $6A5A        ; OBP0, OBP1 of each step
    ld a, e
    add a
    ld c, a
    ld b, $00
    add hl, bc
    ld a, [hl+]
    ld [sA27F], a
    ld a, [hl]
    ld [sA280], a
    inc e
    ld a, e
    cp $05
    jp nz, .step        ; absolute: the end lands at 0x6AD5
.assert $6AD5
    ei
    ret
.endbody

; Bytes the two jumps of the fade in pass over.
.unreached $6AA7, $6AA7
.unreached $6AB3, $6AB9

; One frame of the sound driver, with interrupts held off while it runs.
.body $6AD7, $6AE4
.entry func_0f_6ad7
    push af
    push bc
    push de
    push hl
    di
    call func_2aaa
.assert $6ADF
    ei
    pop hl
    pop de
    pop bc
    pop af
    ret
.endbody
