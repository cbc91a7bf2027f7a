; The level object drawer of bank 0x3A, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $3A

.org $4000
; Bank 3A's object drawer (level 0x0D): the current object's metasprite.
.entry func_3a_4000
.include "../bank23/level_object_drawer.inc"
.org $4090
; The drawer's screen position of the current object and its attribute byte sAF2B.
.entry func_3a_4090

; The metasprite pointer tables and the metasprite lists of this bank.
.data $40B1, $7FFF
