; The screen sets of bank 0x36: for the selector in sA1CC (the level index that 02:7500 stores),
; the tile block that the scene load puts into VRAM bank 1, and, once the camera transition has
; scrolled the new screen in, its attribute map and its BG and OBJ palette sets.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $36

; Screen tile hook, reached from 02:754C with the LCD off: the set's tile block into VRAM bank 1
; (no STAT waits), the tile-set selector's high nibble (1 for 0x13, else 0), request 7, and on to
; 0x265A in bank 8. Selectors without a set take the one of 0x05.
.body $7654, $7745
.entry func_36_7654
    ld a, [sA1CC]
    cp $09
    jp z, .set09        ; jp: the next test lands at 0x765C
    cp $05
    jr z, .set05
    cp $0D
    jr z, .set0d
    cp $10
    jr z, .set10
    cp $17
    jr z, .set17
    cp $13
    jp z, .set13
    cp $18
    jp z, .set18
.assert $7676
.set05:
    ld hl, $4000
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0300
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.set09:
    ld hl, $5850
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0500
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.set0d:
    ld hl, $4D50
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0400
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.set10:
    ld hl, $4300
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
.assert $76D2
    ld bc, $0300
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.assert $76E2
.set17:
    ld hl, $4600
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0350
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.assert $76FD
.set13:
    ld hl, $4950
.assert $7700
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
.assert $7708
    ld bc, $0400
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $10
    jp .selector
.assert $7718
.set18:
    ld hl, $5150
    ld de, $8900
    ld a, $01
.assert $7720
    ld [rVBK], a
.assert $7723
    ld bc, $0700
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
.assert $7730
.selector:
    ld a, [sA21A]
    and $0F
    add b
    ld [sA21A], a
    ld a, $07
    ld [hFFF8], a
    ld a, $08
    ld hl, func_265a
    jp func_191a
.assert $7746
.endbody

