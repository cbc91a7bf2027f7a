; The attribute maps of the eight bank-0F screens. A screen's set-up turns the LCD off, loads its
; tiles and map and far-jumps to its palette hook in bank 0x26, which far-jumps here with the
; screen number in B; the map goes into VRAM bank 1 and the set-up goes on at the continuation
; of that screen. Screen 8 first has its bank-1 tiles preloaded.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $29

; Nine maps of 18 rows x 32 attributes (the last also serves the picture of the closing
; sequence), then the 256 tiles of screen 8 for VRAM bank 1. The tile copy reads 0x5440-0x643F
; whole, the palette-flash hooks at 0x6062-0x60C7 with it.
.data $4000, $543F
.data $5440, $6061
.data $60C8, $643F

.body $6642, $6717
; The scene hooks' attribute-map loader: map B (1-8) into VRAM bank 1 at 0x9800.
.entry func_29_6642
    push bc
.assert $6643
    ld hl, rVBK
    set 0, [hl]
    ld a, b
    cp $01
    jr nz, .map_2
    ld hl, $4000
    jr .copy
.map_2:
    ld a, b
    cp $02
    jr nz, .map_3
    ld hl, $4480
    jr .copy
.map_3:
    ld a, b
    cp $03
    jr nz, .map_4
    ld hl, $4240
    jr .copy
.map_4:
    ; Screen 4 has two forms, by bit 0 of 0xA858.
    ld a, b
    cp $04
    jr nz, .map_5
    ld a, [sA858]
    bit 0, a
    jr nz, .map_4_set
    ld hl, $46C0
    jr .copy
.map_4_set:
    ld hl, $4900
    jr .copy
.gap:
.unreached .gap, .gap + 3
.org .gap + 4
.map_5:
    ld a, b
    cp $05
    jr nz, .map_6
    ld hl, $4D80
    jr .copy
.map_6:
    ld a, b
    cp $06
    jr nz, .map_7
    ld hl, $4B40
    jr .copy
.map_7:
    ld a, b
    cp $07
    jr nz, .map_8
    ld hl, $4FC0
    jr .copy
.map_8:
    ld hl, $5200
.copy:
    ld de, $9800
    ld bc, $0240
.pair:
    ldh a, [rSTAT]
    and $02
    jr nz, .pair
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .pair
    ld hl, rVBK
    res 0, [hl]
    ld a, $00
    ld [sA2B1], a
    ld [sA2B0], a
    ld [sA690], a
    pop bc
    ld a, b
    cp $01
    jr nz, .back_2
    ld hl, $5137
    jr .back
.back_2:
    ld a, b
    cp $02
    jr nz, .back_3
    ld hl, $5657
    jr .back
.back_3:
    ld a, b
    cp $03
    jr nz, .back_4
    ld hl, $53A9
    jr .back
.back_4:
    ld a, b
    cp $04
    jr nz, .back_5
    ld hl, $54E2
    jr .back
.back_5:
    ld a, b
    cp $05
    jr nz, .back_6
    ld hl, $57D2
    jr .back
.back_6:
    ld a, b
    cp $06
    jr nz, .back_7
    ld hl, $5240
    jr .back
.back_7:
    ld a, b
    cp $07
    jr nz, .back_8
    ld hl, $58B8
    jr .back
.back_8:
    ld hl, $5723
.back:
    ld a, $0F
.assert $6715
    jp func_191a
.assert $6718
.endbody

; Screen 8's tiles of VRAM bank 1 at 0x8800-0x97FF, with the LCD off; then its palette hook.
.body $6829, $6852
.entry func_29_6829
    ld hl, rVBK
    set 0, [hl]
    ld hl, $5440
    ld de, $8800
    ld bc, $0300
    call func_0336
.assert $683A
    ld hl, $5740
    ld de, $8B00
    ld bc, $0D00
    call func_0336
.assert $6846
    ld hl, rVBK
    res 0, [hl]
    ld a, $26
.assert $684D
    ld hl, $7B85
.assert $6850
    jp func_191a
.assert $6853
.endbody
