; Game state 0x23: the three monochrome palette shadows follow the countdown timer through a
; four-entry table; when the timer is zero it restarts at 0x00FF and the state becomes 0x12.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $03AF, $03E0
; Game state 0x23: the palette shadows step through a table while the countdown runs out.
.entry func_03af
    ld a, [sA266]
    and $C0
    swap a              ; 0, 4, 8 or 12 by the low timer byte
    ld e, a
    ld d, $00
    ld hl, $03E1
    add hl, de
    ld a, [hl+]
    ld [sA27E], a
    ld a, [hl+]
    ld [sA27F], a
    ld a, [hl+]
    ld [sA280], a
    ld a, [sA267]
    ld b, a
    ld a, [sA266]
    or b
    ret nz              ; the timer still runs
    ld a, $00
    ld [sA267], a
    ld a, $FF
    ld [sA266], a
    ld a, $12
    ldh [hFF9B], a
    ret
.assert $03E1
.endbody

; The palette table: four entries of BGP, OBP0, OBP1 and an unread byte. The last entry's
; OBP0, OBP1 and unread byte are known; the rest comes with the cartridge.
.data $03E1, $03ED
.org $03EE
    db $D0, $38, $00
