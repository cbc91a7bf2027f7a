; Block effects are started here: a hit block gets an entry in the block effect list sAA80 and the
; objects standing on it are told. Also the one write into the level block map at the lookup
; position hFFB7-hFFBA.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

; B = effect type. A block hit from the player's position: the three-digit block counter first
; (tens and units in BCD, hundreds plain, held at 999), then the block above the player's head
; (higher for a grown form).
.body $591F, $5996
.entry func_01_591f
    ld a, [sA262]
    add $01
    daa
    ld [sA262], a
    ld a, [sA263]
    adc $00
    ld [sA263], a
    cp $0A
    jr c, .position
    ld a, $99
    ld [sA262], a
    ld a, $09
    ld [sA263], a
.position:
    ld hl, hFFC2
    ld a, [hl+]
    add $10
    ldh [hFFB9], a
    ld a, [hl]
    adc $00
    ldh [hFFBA], a
    ld c, $12
    ld a, [sA216]
    and a
    jr z, .height
    ld c, $08
.height:
    ldh a, [hFFC0]
    add c
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a

; B = effect type, hFFB7-hFFBA the block's world position. The first free entry of the list gets
; the type, age 1 and the block's centre; with all eight in use nothing happens.
.assert $5960
.entry func_01_5960
    ld hl, sAA80
    ld de, $0010
    ld c, $08
.find:
    ld a, [hl]
    and a
    jr z, .free
    add hl, de
    dec c
    jr nz, .find
    ret
.free:
    ld [hl], b
    inc hl
    ld a, b
    ld [sA23E], a
    ld [hl], $01
    inc hl
    ldh a, [hFFB7]          ; the block row's top + 8
    and $F0
    add $08
    ld [hl+], a
    ldh a, [hFFB8]
    ld [hl+], a
    ldh a, [hFFB9]          ; the block column's left edge, rounded from the centre
    add $08
    ld c, a
    ldh a, [hFFBA]
    adc $00
    ld d, a
    ld a, c
    and $F0
    ld [hl+], a
    ld [hl], d
.assert $5993
    call func_2f72              ; the objects near the block
.assert $5996
    ret
.endbody

; A = the new block; hFFB7-hFFBA the world position (low bytes first). The map holds one byte
; per 16x16 block, 256 per row, from (Y - 0x10, X - 8).
.body $5CF1, $5D24
.entry func_01_5cf1
    ld d, a
; Writes the block kind in D into the block map at the probe point hFFB7/hFFB9.
.entry func_01_5cf2
    ldh a, [hFFB7]
    sub $10
    ld c, a
    ldh a, [hFFB8]
    sbc $00
    ld b, a
    ld a, b
    and $0F
    swap a
    ld b, a
    ld a, c
    and $F0
    swap a
    or b
    add high(sB000)
    ld h, a
    ldh a, [hFFB9]
    sub $08
    ld c, a
    ldh a, [hFFBA]
    sbc $00
    ld b, a
    ld a, b
    and $0F
    swap a
    ld b, a
    ld a, c
    and $F0
    swap a
    or b
    ld l, a
    ld a, d
    ld [hl], a
    ret
.assert $5D25
.endbody
