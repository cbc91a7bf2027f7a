; The level object drawer of bank 0x03, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $03

.org $4000
; Bank 03's object drawer: the current object's metasprite into the sprite buffer (status 2 only).
.entry func_03_4000
.include "../bank23/level_object_drawer.inc"
.org $4090
; The drawer's screen position of the current object and its attribute byte sAF2B.
.entry func_03_4090

; The metasprite tables and lists, the level object-list pointer table (0x6037) and the level
; object lists.
.data $40B1, $6BB5
