; The second object drawer of bank 0x3E, with this bank's metasprite tables.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $3E

.org $6000
; The boss drawer of bank 0x3E (the last boss's reloaded parts), as 19:6000.
.entry func_3e_6000
.include "../bank19/second_object_drawer.inc"
.org $6087
; The boss drawer's attribute byte: sAF2B = hFFDC XOR hFFDD XOR hFFDE.
.entry func_3e_6087

; The metasprite pointer table and the metasprite lists of the second drawer.
.data $6092, $7FFF
