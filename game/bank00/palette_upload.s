; Colour palette uploads and the VBlank colour hook (bank 0).
;
; The colour-request handler of bank 0x24 runs inside the VBlank handler; it uploads a whole set
; of 8 palettes (64 bytes) through these routines, four bytes per free moment of the LCD. The
; sets lie in bank 0x26 (or in work RAM bank 2, which the handler selects itself); the bank
; register goes back to 0x24 without the shadow, which the VBlank handler's end restores.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $18AC, $18D9
; The bytes in front of the entry: no path reaches them.
.unreached $18AC, $18AE
.org $18AF
; Background palettes from the pointer at 0xA1DC (high byte first).
.entry func_18af
    ld a, [sA1DC]
    ld h, a
    ld a, [sA1DD]
    ld l, a
.assert $18B7
; Background palettes from HL.
.entry func_18b7
    call func_1948          ; bank 0x26; A = index 0 with auto-increment, B = 64 bytes
    ldh [rBCPS], a
.wait:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .wait
    ld a, $24
    ld [MBC_BANK], a
    ret
.assert $18DA
.endbody

; Object palettes from the pointer at 0xA1DE (high byte first).
.body $18DA, $1904
.entry func_18da
    ld a, [sA1DE]
    ld h, a
    ld a, [sA1DF]
    ld l, a
    call func_1948
    ldh [rOCPS], a
.wait:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .wait
.assert $18FF
; The OBJ upload's last step: bank 0x24 to the bank register (the shadow unchanged), return.
.entry func_18ff
    ld a, $24
    ld [MBC_BANK], a
    ret
.assert $1905
.endbody

; The VBlank handler's colour work: bank 0x24 (the shadow unchanged) and its request handler,
; which returns to our caller.
.body $191E, $1925
.entry func_191e
    ld a, $24
    ld [MBC_BANK], a
    jp func_24_7800
.assert $1926
.endbody
