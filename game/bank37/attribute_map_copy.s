; The attribute maps of bank 0x37 (18 rows of 32 each, for the pictures and the screens that
; write their own palettes), and their copy into VRAM bank 1. The bank-26 routine 0x7D57 pushes
; the map's address and far-jumps here; the copy far-jumps back to its RET at 26:7D60.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $37

.data $6800, $757F

.body $7580, $7591
; Copies a 0x240-byte attribute map from bank 0x37 to VRAM bank 1, back to 26:7D60.
.entry func_37_7580
    ld bc, $0240
    ld de, $9800
    pop hl
    call func_1a76
.assert $758A
    ld a, $26
    ld hl, $7D60
.assert $758F
    jp func_191a
.assert $7592
.endbody
