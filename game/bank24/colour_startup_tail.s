; The end of the colour start-up: the per-level colour-variant flags copied to 0xA540. Its RET
; returns to the far call that led to the start-up.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

.body $7C7A, $7C88
; The colour start-up's end: the 96 bytes of 24:7D00 into 0xA540, return.
.entry func_24_7c7a
    ld hl, $7D00
    ld de, sA540
    ld b, $60
.assert $7C82
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy
    ret
.assert $7C89
.endbody
