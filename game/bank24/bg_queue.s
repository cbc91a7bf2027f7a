; The BG-map update queue: 6-byte records from 0xAA00 (map address low and high, then the four
; tiles of a 2 x 2 block), ended by a high byte of 0. Each block's tiles go to VRAM bank 0 and
; the attributes the level's table at 0xD000 (WRAM bank 2) gives for those tiles to VRAM bank
; 1, two writes per LCD-mode wait. Run at VBlank and, with the LCD off, by the level start and
; the redraw.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

.body $79B5, $7A3C
; Flushes the BG-map update queue at 0xAA00: four tiles and their attributes per record.
.entry func_24_79b5
    ld hl, sAA00 - 1
.assert $79B8
.record:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .record
    inc hl
    ld e, [hl]
    inc hl
    ld a, [hl]
    and a
    jr z, .done
    ld d, a
    ; The upper tiles; the high byte is kept within the first map (0x9C00 wraps to 0x9800).
    inc hl
    ld a, [hl]
    ld [de], a
    inc de
    ld a, d
    and $9B
    ld d, a
    inc hl
    ld a, [hl]
    ld [de], a
    ld a, e
    add $1F
    ld e, a
    jr nc, .below
    inc d
.below:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .below
    ld a, d
    and $9B
    ld d, a
    inc hl
    ld a, [hl]
    ld [de], a
    inc de
    ld a, d
    and $9B
    ld d, a
    inc hl
    ld a, [hl]
    ld [de], a
    ; The attributes of the same four cells, looked up by tile number.
    push hl
    push de
    ld a, l
    sub $03             ; back to the first tile; a record never straddles a page
    ld l, a
    ld a, e
    sub $21
    ld e, a
    jr nc, .attributes
    dec d
.attributes:
    ldh a, [rVBK]
    or $01
    ldh [rVBK], a
    ld a, $02
    ldh [rSVBK], a
.upper:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .upper
    ld b, high(wD000)
    ld a, [hl+]
    ld c, a
    ld a, [bc]
    ld [de], a
    inc de
    ld a, [hl+]
    ld c, a
    ld a, [bc]
    ld [de], a
    ld a, e
    add $1F
    ld e, a
    jr nc, .lower
    inc d
.lower:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .lower
    ld a, [hl+]
    ld c, a
    ld a, [bc]
    ld [de], a
    inc de
    ld a, [hl+]
    ld c, a
    ld a, [bc]
    ld [de], a
    ldh a, [rVBK]
    and $FE
    ldh [rVBK], a
    pop de
    pop hl
    xor a
    ldh [rSVBK], a
    jr .record
.done:
    xor a
    ld [sAA01], a
    ret
.assert $7A3D
.endbody
