; The bank-0C map screen's growing sprite: its sub-state pushes the metasprite number (0xD3 and
; up as the countdown 0xA278 runs) with AF and far-jumps here; the drawer's parameters are set and
; the screen code goes on at 0C:416A. Near the start of the countdown the sprite is drawn in
; front of the background.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

.body $7C61, $7C79
; The file select's pop-out colour hook: the rising figure's metasprite and priority.
.entry func_24_7c61
    pop af
    ldh [hFFC6], a
    ldh a, [hFFC2]
    ldh [hFFC5], a
    ld a, [sA278]
    cp $76
    jr c, .place
    xor a
    ldh [hFFBB], a
.place:
    ld a, $0C
    ld hl, $416A
    jp func_191a
.assert $7C7A
.endbody
