; The map screen's 64 x 64-tile map: assembled in the block map sB000 from bank 0x0D, and the
; four edge buffers around the view (the row above, the row below, the column left, the column
; right), which the VBlank path draws one per frame as the view scrolls. Two colours of BG
; palette 4 follow the view's X.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; E rows from bank 0x0D at HL into the block map at BC: D bytes in the first row, 0x20 in the
; others, each row starting 0x20 bytes after the end of the one before.
.body $6AE5, $6AFE
.entry func_0f_6ae5
    ld a, $0D
    call func_3e22
.assert $6AEA
    inc bc
    dec d
    jr nz, func_0f_6ae5
.assert $6AEE
    ld d, $20
    ld a, c
    add d
    ld c, a
    ld a, b
    adc $00
    and $0F
    or $B0
    ld b, a
    dec e
    jr nz, func_0f_6ae5
    ret
.endbody

; The view copied, the palette pair checked (its code sits at 0x7814), then the edge buffers.
.body $6D4C, $6E8B
.also $7814, $7872
.entry func_0f_6d4c
    di
.assert $6D4D
    jp func_0f_7814
.assert $6D50
.view:
    ld a, [hFFB9]       ; absolute, as the three below
    ld [hl], a
    inc hl
    ld a, [hFFBA]
    ld [hl], a
    inc hl
    ld a, [hFFB7]
    ld [hl], a
    inc hl
    ld a, [hFFB8]
    ld [hl], a
.assert $6D63
    ; The buffers' first tile as (column, row) of the background map.
    ld a, [sA680]
    srl a
    srl a
    srl a
    ld [sA600], a
    ld [sA620], a
    ld b, a
    dec a
    and $1F
    ld [sA640], a
    ld a, b
    add $14
    and $1F
    ld [sA660], a
.assert $6D81
    ld a, [sA682]
    srl a
    srl a
    srl a
    ld b, a
    dec a
    and $1F
    ld [sA641], a
    ld [sA661], a
    ld [sA601], a
    ld a, b
    add $12
    and $1F
    ld [sA621], a
.assert $6D9F
    ld hl, sA600
    call func_0f_6e8c
.assert $6DA5
    ld hl, sA620
    call func_0f_6e8c
.assert $6DAB
    ld hl, sA640
    call func_0f_6e8c
.assert $6DB1
    ld hl, sA660
    call func_0f_6e8c
.assert $6DB7
    ; DE = the block-map offset of the view's top-left tile.
    ld a, [sA682]
    and $F8
    ld l, a
    ld a, [sA683]
    ld h, a
    add hl, hl
    add hl, hl
    add hl, hl
    ld a, [sA681]
    ld b, a
    ld a, [sA680]
    ld c, a
    srl b
    rr c
    srl b
    rr c
    srl b
    rr c
    ld a, c
    and $3F
    ld c, a
    ld b, $00
    add hl, bc
    ld d, h
    ld e, l
    push de
    ; The row above, 20 tiles to the right (columns wrap within the map row).
    ld hl, $FFC0
    add hl, de
    ld a, h
    and $0F
    or $B0
    ld h, a
    ld de, sA602
    ld bc, $1400
.top:
    ld a, $0D
    call func_3e34
.assert $6DF7
    inc de
    ld a, l
    and $C0
    ld c, a
    ld a, l
    inc a
    and $3F
    or c
    ld l, a
    dec b
    jr nz, .top
    ; The row below.
    pop de
    push de
    ld hl, $0480
    add hl, de
    ld a, h
    and $0F
    or $B0
    ld h, a
    ld de, sA622
    ld b, $14
.bottom:
    ld a, $0D
    call func_3e34
.assert $6E1B
    inc de
    ld a, l
    and $C0
    ld c, a
    ld a, l
    inc a
    and $3F
    or c
    ld l, a
    dec b
    jr nz, .bottom
    ; The column left, 20 tiles downwards (rows wrap within the map).
    pop de
    push de
    ld hl, $FFC0
    add hl, de
    ld a, h
    and $0F
    or $B0
    ld h, a
    ld a, l
    and $C0
    ld c, a
    ld a, l
    dec a
    and $3F
    or c
    ld l, a
    ld de, sA642
    ld b, $14
.left:
    ld a, $0D
    call func_3e34
.assert $6E49
    inc de
    ld a, l
    add $40
    ld l, a
    ld a, h
    adc $00
    and $0F
    or $B0
    ld h, a
    dec b
    jr nz, .left
    ; The column right.
    pop de
    push de
    ld hl, $FFC0
    add hl, de
    ld a, h
    and $0F
    or $B0
    ld h, a
    ld a, l
    and $C0
    ld c, a
    ld a, l
    add $14
    and $3F
    or c
    ld l, a
    ld de, sA662
    ld b, $14
.right:
    ld a, $0D
    call func_3e34
.assert $6E7A
    inc de
    ld a, l
    add $40
    ld l, a
    ld a, h
    adc $00
    and $0F
    or $B0
    ld h, a
    dec b
    jr nz, .right
.assert $6E8A
    pop de
    ret

; The two colours of BG palette 4 by the view's X: pair B from X 0xE7 on and on the second
; screen width, pair A elsewhere; hFFAD says which is loaded, so each is written only on a
; change.
.org $7814
.entry func_0f_7814
    ld a, [hFFBA]       ; absolute, as the load below
    cp $01
    jr z, .pair_b
    ld a, [hFFB9]
    cp $E7
    jr nc, .pair_b
.assert $7822
    ld a, [hFFAD]       ; absolute
    cp $00
    jr z, .palette_done
    ld a, $A2
    ldh [rBCPS], a
.wait_a:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait_a
    ld a, $86           ; 0x7E86, 0x05B6
    ldh [rBCPD], a
    ld a, $7E
    ldh [rBCPD], a
    ld a, $B6
    ldh [rBCPD], a
    ld a, $05
    ldh [rBCPD], a
    xor a
    ldh [hFFAD], a
    jr .palette_done
.assert $7848
.pair_b:
    ld a, [hFFAD]       ; absolute
    cp $01
    jr z, .palette_done
    ld a, $A2
    ldh [rBCPS], a
.wait_b:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait_b
    ld a, $5A           ; 0x1A5A, 0x109F
    ldh [rBCPD], a
    ld a, $1A
    ldh [rBCPD], a
    ld a, $9F
    ldh [rBCPD], a
    ld a, $10
    ldh [rBCPD], a
    ld a, $01
    ldh [hFFAD], a
.assert $786D
.palette_done:
    ld hl, sA680
    jp func_0f_6d4c.view
.assert $7873
.endbody

; (column, row) at HL turned in place into the background-map address 0x9800 + 32 x row +
; column.
.body $6E8C, $6EA3
.entry func_0f_6e8c
    ld a, [hl+]
    ld b, [hl]
    ld c, $00
    srl b
    rr c
    srl b
    rr c
    srl b
    rr c
    or c
    ld c, a
    ld a, $98
    or b
    ld [hl-], a
    ld [hl], c
    ret
.endbody
