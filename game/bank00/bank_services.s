; Home-bank entries into other banks (bank 0): the sound driver's start at reset, the colour
; set-up of a level (attribute table and palettes), and the OAM-DMA routine that the reset
; copies into HRAM.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The level's colours, from the level bank's set-up: banks 0x21 and 0x26 only through the
; register (the LCD is off, no VBlank restores the shadow meanwhile), the level bank again after.
.body $1974, $1992
.entry func_1974
    ld a, $21
    ld [MBC_BANK], a
    call func_21_7300       ; the attribute table of the level, the object table cleared
    ld a, $26
    ld [MBC_BANK], a
.assert $1981
    call func_26_7cd6       ; the level's palettes and its colour requests
.assert $1984
    ld a, [sA24E]
    ld [MBC_BANK], a
    ret
.assert $198B
; Bytes that no path reaches.
.unreached $198B, $1992
.endbody

; The OAM-DMA routine as it stands in ROM; the reset copies these ten bytes to 0xFFA0, from
; where the sprite buffer 0xA100 is sent to OAM. The wait covers the transfer, during which only
; HRAM can be read.
.body $2058, $2061
.entry func_2058
    ld a, high(sA100)
    ldh [rDMA], a
    ld a, $28
.wait:
    dec a
    jr nz, .wait
    ret
.assert $2062
.endbody

; The sound driver's start: bank 04 with the shadow, and it stays mapped.
.body $207D, $2088
.entry func_207d
    ld a, $04
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_04_4000
    ret
.assert $2089
.endbody

; A second start that clears the sound work area from HL on; nothing calls it.
.body $2098, $20A3
.entry func_2098
    ld a, $04
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_04_4003
    ret
.assert $20A4
.endbody
