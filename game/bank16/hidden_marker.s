; The hidden marker: a contact type once, and its slot done on every run so that the level
; drawer never draws it.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $68D2, $68E3
; Alternate kind 0x35, the hidden marker: a contact type once, its slot done every run (not drawn).
.entry func_16_68d2
    ld a, $01
    ld [sAF3E], a
    ldh a, [hFFDF]
    and a
    ret nz
    ld a, $10
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $68E4
.endbody
