; Entries at the start of the colour tile bank: the low nibble of the tile-set selector 0xA21A
; set to 1 or 0, and the tile-set request posted. (Bank 0x2A and 0x2B hold the same code.)

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $2A

.body $4000, $400F
; Tile-set selector: sA21A = (sA21A AND 0xF0) + 1, then colour request 7.
.entry func_2a_4000
    ld a, [sA21A]
    and $F0
    add $01
    ld [sA21A], a
    ld a, $07
    ld [hFFF8], a
    ret
.assert $4010
.endbody

.body $4010, $401D
; Tile-set selector: sA21A = sA21A AND 0xF0, then colour request 7.
.entry func_2a_4010
    ld a, [sA21A]
    and $F0
    ld [sA21A], a
    ld a, $07
    ld [hFFF8], a
    ret
.assert $401E
.endbody

; The tile blocks: four sets for VRAM bank 0 and the block for VRAM bank 1.
.data $4200, $69FF
