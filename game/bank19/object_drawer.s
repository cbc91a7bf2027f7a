; The second object drawer of bank 0x19, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $19

.org $6000
; The boss bank's drawer: the current part's metasprite at its screen place, unless its slot is done.
.entry func_19_6000
.include "second_object_drawer.inc"
.org $6087
; The boss drawer's attribute byte: sAF2B = hFFDC XOR hFFDD XOR hFFDE.
.entry func_19_6087

; The metasprite pointer table and the metasprite lists of the second drawer.
.data $6092, $7FFF
