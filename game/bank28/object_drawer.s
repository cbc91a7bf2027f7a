; The level object drawer of bank 0x28, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $28

.org $4000
; Bank 28's object drawer (levels 0x0B, 0x0F): the current object's metasprite.
.entry func_28_4000
.include "../bank23/level_object_drawer.inc"
.org $4090
; The drawer's screen position of the current object and its attribute byte sAF2B.
.entry func_28_4090

; The metasprite pointer tables and the metasprite lists of this bank.
.data $40B1, $7FFF
