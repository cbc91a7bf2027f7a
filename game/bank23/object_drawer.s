; The level object drawer of bank 0x23, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $23

.org $4000
; The level bank's object drawer: the current object's metasprite into the sprite buffer.
.entry func_23_4000
.include "level_object_drawer.inc"
.org $4090
; The drawer's screen position of the current object and its attribute byte sAF2B.
.entry func_23_4090

; The metasprite pointer tables and the metasprite lists of this bank.
.data $40B1, $7FFF
