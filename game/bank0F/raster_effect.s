; Mode 7's three bands at the top of the picture, scrolling sideways at three speeds. The
; VBlank job advances the band values, then the line loop of bank 0x24 rewrites rSCX band by
; band as the lines are drawn and comes back here once the bands are past.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $67F2, $682D
; VBlank job of mode 7: three bands of the picture's top scroll sideways at their own speeds.
.entry func_0f_67f2
    ld a, [sA689]
    inc a
    ld [sA689], a
    ld e, a
.assert $67FA
    and $03
    jr nz, .lines
.assert $67FE
    ld a, [sA78A]       ; band 0: every 4th frame
    dec a
    ld [sA78A], a
    ld a, e
    and $04
    jr nz, .lines
.assert $680A
    ld a, [sA78B]       ; band 1: every 8th frame, within 0x00-0x17
    dec a
    cp $18
    jr c, .band_1
    ld a, $17
.band_1:
    ld [sA78B], a
    ld a, e
    and $08
    jr nz, .lines
.assert $681C
    ld a, [sA78C]       ; band 2: every 16th frame
    dec a
    ld [sA78C], a
.assert $6823
.lines:
    ld e, $FF
.assert $6825
    ld a, $24
    ld hl, $7BBD
    jp func_191a
.assert $682D
; The line loop comes back here with rSCX 0 and the caller's return address on top.
.back:
    ret
.endbody

.unreached $682E, $6852
