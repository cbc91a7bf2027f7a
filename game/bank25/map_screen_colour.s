; The colour set-up of the bank-0C map screen, called through 0x28D9 while the LCD is off: the
; three save records checked (a broken one is made new before the screen shows it), the screen's
; BG palettes asked for at the next VBlank, and its attribute map into VRAM bank 1.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $25

; The attribute map: rows 0-16 and the first 20 cells of row 17.
.data $4000, $4233

.body $4234, $426F
; The file select's start: the three save records checked, its palettes and attribute map.
.entry func_25_4234
    ld hl, sA000
    call $28EC
.assert $423A
    ld hl, sA050
    call $28EC
.assert $4240
    ld hl, sA0A0
    call $28EC
.assert $4246
    ld a, $7D           ; 26:7D17
    ld [sA1DC], a
    ld a, $17
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a       ; three-byte store: lands the return point 0x4268
    push bc
    push de
    ld hl, rVBK
    set 0, [hl]
    ld hl, $4000
    ld de, $9800
    ld bc, $0234
    call func_0336
.assert $4268
    ld hl, rVBK
    res 0, [hl]
    pop de
    pop bc
    ret
.assert $4270
.endbody
