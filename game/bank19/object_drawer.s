; The second object drawer of bank 0x19, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $19

.org $6000
.entry func_19_6000
.include "second_object_drawer.inc"
.org $6087
.entry func_19_6087

; The metasprite pointer table and the metasprite lists of the second drawer.
.data $6092, $7FFF
