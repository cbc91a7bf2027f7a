; Game state 0x23: the three monochrome palette shadows follow the countdown timer through a
; four-entry table; when the timer is zero it restarts at 0x00FF and the state becomes 0x12.
.bank 0
.body $03af, $03e0
.entry func_03af
    ld a, [$a266]
    and $c0
    swap a              ; 0, 4, 8 or 12 by the low timer byte
    ld e, a
    ld d, $00
    ld hl, $03e1
    add hl, de
    ld a, [hl+]
    ld [$a27e], a
    ld a, [hl+]
    ld [$a27f], a
    ld a, [hl+]
    ld [$a280], a
    ld a, [$a267]
    ld b, a
    ld a, [$a266]
    or b
    ret nz              ; the timer still runs
    ld a, $00
    ld [$a267], a
    ld a, $ff
    ld [$a266], a
    ld a, $12
    ldh [$ff9b], a
    ret
.assert $03e1
.endbody

; The palette table: four entries of BGP, OBP0, OBP1 and an unread byte. The last entry's
; OBP0, OBP1 and unread byte are known; the rest comes with the cartridge.
.data $03e1, $03ed
.org $03ee
    db $d0, $38, $00
