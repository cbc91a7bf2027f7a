; The block effect list sAA80: eight entries of 16 bytes (type, age, world Y and X, low bytes
; first). Once per in-level frame every entry ages by one frame, draws its sprites and, at fixed
; ages, changes its block in the level block map and redraws the block's 2x2 background tiles
; during horizontal blanking. The tile writes of most changes are done by colour hooks of bank
; 0x24, which also write the attribute bytes and far-jump back to the loop's tail 0x59DF.
;
; Types 1 and 5 send two halves apart, 4 raises an animated figure out of the block, 2, 3 and 6
; bump the block up and down; each type leaves its own block behind.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

.body $5997, $5C50
; Serves the block-effect list at 0xAA80: the BG tiles and attributes of the blocks it animates.
.entry func_01_5997
    ld hl, sAA80
.entry_loop:
    push hl                 ; popped at 0x59DF, by the hooks' way back too
    ld a, [hl+]
    ld [sA23E], a
    and a
    jr z, func_01_59df
    ld a, [hl]
    inc a
    ld [hl+], a
    ld [sA23F], a
    ld a, [hl+]
    ld [sA240], a
    ldh [hFFB7], a
    ld a, [hl+]
    ld [sA241], a
    ldh [hFFB8], a
    ld a, [hl+]
    ld [sA242], a
    ldh [hFFB9], a
    ld a, [hl]
    ld [sA243], a
    ldh [hFFBA], a
    ld a, [sA23E]
    cp $01
    jr z, effect_type_1
    cp $05
    jr z, effect_type_5
    cp $04
    jp z, effect_type_4
    cp $02
    jp z, effect_type_2
    cp $03
    jp z, effect_type_3
    cp $06
    jp z, effect_type_6

; The next entry; the list ends after 0xAAF0, where the low byte wraps to 0.
.assert $59DF
.entry func_01_59df
    pop hl
    ld a, l
    and $F0
    add $10
    ld l, a
    jr nz, func_01_5997.entry_loop
    ret

; Types 1 and 5: the block changes at age 2 (to 0x60 and 0x7F), two halves fly apart from age
; 3, the entry ends at age 0x28 with the block written once more.
effect_type_1:
    ld a, [sA23F]
    cp $02
    jp z, effect_type_1_start
    cp $28
    jp z, effect_type_1_end
    jr effect_halves
effect_type_5:
    ld a, [sA23F]
    cp $02
    jp z, effect_type_5_start
    cp $28
    jp z, effect_type_5_end
effect_halves:
    ld a, [sA23F]
    ld e, a
    ld d, $00
    ld hl, $5A4A
    add hl, de
    ld c, [hl]
    ld a, [sA240]
    ld hl, sA2B0
    sub [hl]
    add c
    ldh [hFFC4], a
    ld a, [sA2B1]
    ld b, a
    ld a, [sA242]
    sub b
    ld hl, sA23F
    sub [hl]
    ldh [hFFC5], a
    ld a, $65
    ldh [hFFC6], a
    ld a, $01
    ldh [hFFBB], a
.assert $5A30
    call func_01_5297
.assert $5A33
    ld a, [sA2B1]
    ld b, a
    ld a, [sA242]
    sub b
    ld hl, sA23F
    add [hl]
    ldh [hFFC5], a
    ld a, $66
    ldh [hFFC6], a
.assert $5A45
    call func_01_5297
.assert $5A48
    jr func_01_59df

; The halves' height by age.
.data $5A4A, $5A71
.org $5A72
effect_type_1_start:
    ld a, $60
.assert $5A74
    call func_01_5cf1
.assert $5A77
    jp block_tiles_blank
effect_type_5_start:
    ld a, $7F
.assert $5A7C
    call func_01_5cf1
.assert $5A7F
    jp block_tiles_7f
effect_type_1_end:
    ld a, l
    and $F0
    ld l, a
    ld [hl], $00
    ld a, $60
.assert $5A8A
    call func_01_5cf1
.assert $5A8D
    jp func_01_59df
effect_type_5_end:
    ld a, l
    and $F0
    ld l, a
    ld [hl], $00
    ld a, $7F
.assert $5A98
    call func_01_5cf1
.assert $5A9B
    jp func_01_59df

; Type 4: a figure that rises out of the block, animated, until age 0x32.
.assert $5A9E
effect_type_4:
    ld a, [sA23F]
    cp $32
    jr z, effect_type_4_end
    srl a
    ld e, a
    ld d, $00
    ld hl, $5AE0
    add hl, de
    ld c, [hl]
    ld a, [sA240]
    ld hl, sA2B0
    sub [hl]
    add c
    ldh [hFFC4], a
    ld a, [sA2B1]
    ld b, a
    ld a, [sA242]
    sub b
    ldh [hFFC5], a
    ld a, [sA23F]
    srl a
    srl a
    and $03
    ld e, a
    ld d, $00
    ld hl, $5AF9
    add hl, de
    ld a, [hl]
    ldh [hFFC6], a
    ld a, $01
    ldh [hFFBB], a
.assert $5ADA
    call func_01_5297
.assert $5ADD
    jp func_01_59df

; The figure's height by age / 2, and its four metasprites.
.data $5AE0, $5AF8
.data $5AF9, $5AFC
.org $5AFD
effect_type_4_end:
    ld a, l
    and $F0
    ld l, a
    ld [hl], $00
    jp func_01_59df

; Type 3: bumped, then left as block 7, whose tiles and attributes are written here.
effect_type_3:
    ld a, [sA23F]
    cp $02
    jp z, effect_bumped_start
    cp $08
    jr z, .end
    ld e, a
    ld d, $00
    ld hl, $5BB4
    add hl, de
    ld c, [hl]
    ld a, [sA240]
    ld hl, sA2B0
    sub [hl]
    add c
    ldh [hFFC4], a
    ld a, [sA2B1]
    ld b, a
    ld a, [sA242]
    sub b
    ldh [hFFC5], a
    ld a, $42
    ldh [hFFC6], a
    ld a, $01
    ldh [hFFBB], a
.assert $5B36
    call func_01_5297
.assert $5B39
    jp func_01_59df
.end:
    ld a, l
    and $F0
    ld l, a
    ld [hl], $00
    ld a, $07
.assert $5B44
    call func_01_5cf1
.assert $5B47
    call $200C              ; the block's background-map address into sA205
.assert $5B4A
    ld a, [sA206]
    ld h, a
    ld a, [sA205]
    and $DE                 ; the block's top-left tile
    ld l, a
    ld de, $001F
.hblank_1:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_1
.hblank_2:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_2
.assert $5B63
    ld a, $F8
    ld [hl+], a
    inc a
    ld [hl], a
    add hl, de
    inc a
    ld [hl+], a
    inc a
    ld [hl], a
.assert $5B6D
    jp func_01_4100

; Types 2 and 6: bumped, then left as block 0 (2) or block 3 (6), tiles 0xF4-0xF7.
effect_type_2:
    ld a, [sA23F]
    cp $02
    jp z, effect_bumped_start
    cp $08
    jr z, effect_type_2_end
    jr effect_bump_height
effect_type_6:
    ld a, [sA23F]
    cp $02
    jp z, effect_bumped_start
    cp $08
    jr z, effect_type_6_end
effect_bump_height:
    ld e, a
    ld d, $00
    ld hl, $5BB4
    add hl, de
    ld c, [hl]
    ld a, [sA240]
    ld hl, sA2B0
    sub [hl]
    add c
    ldh [hFFC4], a
    ld a, [sA2B1]
    ld b, a
    ld a, [sA242]
    sub b
    ldh [hFFC5], a
    ld a, $42
    ldh [hFFC6], a
    ld a, $01
    ldh [hFFBB], a
.assert $5BAE
    call func_01_5297
.assert $5BB1
    jp func_01_59df

; The bumped block's height by age.
.data $5BB4, $5BBB
.org $5BBC
effect_type_2_end:
    ld a, l
    and $F0
    ld l, a
    ld [hl], $00
    xor a
.assert $5BC3
    call func_01_5cf1
.assert $5BC6
    jr block_tiles_plain
effect_type_6_end:
    ld a, l
    and $F0
    ld l, a
    ld [hl], $00
    ld a, $03
.assert $5BD0
    call func_01_5cf1
.assert $5BD3
block_tiles_plain:
    call $200C
.assert $5BD6
    ld a, [sA206]
    ld h, a
    ld a, [sA205]
    and $DE
    ld l, a
    ld de, $001F
.hblank_1:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_1
.hblank_2:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_2
    push hl
.assert $5BF0
    ld a, $24               ; tiles 0xF4-0xF7
    ld hl, $7B03
    jp func_191a
.assert $5BF8
; Nothing reaches the bytes after the far jump.
.unreached $5BF8, $5BFB

; Types 2, 3 and 6 at age 2: the block becomes 0x18 until the bump ends.
.org $5BFC
effect_bumped_start:
    ld a, $18
.assert $5BFE
    call func_01_5cf1
.assert $5C01
block_tiles_blank:
    call $200C
.assert $5C04
    ld a, [sA206]
    ld h, a
    ld a, [sA205]
    and $DE
    ld l, a
    ld de, $001F
.hblank_1:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_1
.hblank_2:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_2
    push hl
.assert $5C1E
    ld a, $24               ; tile 0xFF four times
    ld hl, $7B43
    jp func_191a
.assert $5C26
; Nothing reaches the bytes after this far jump either; type 5 comes in below.
.unreached $5C26, $5C2B

.org $5C2C
block_tiles_7f:
    call $200C
.assert $5C2F
    ld a, [sA206]
    ld h, a
    ld a, [sA205]
    and $DE
    ld l, a
    ld de, $001F
.hblank_1:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_1
.hblank_2:
    ldh a, [rSTAT]
    and $03
    jr nz, .hblank_2
    push hl
.assert $5C49
    ld a, $24               ; tile 0x7F four times
    ld hl, $7B80
    jp func_191a
.assert $5C51
.endbody

; The attributes of type 3's tiles 0xF8-0xFB: the tile-to-attribute table's entry for
; 0xF8 with the priority bit, in VRAM bank 1. HL comes at the bottom-right tile, DE = 0x1F.
.body $4100, $412B
.entry func_01_4100
    push bc
    ld bc, -$21
    add hl, bc
    ldh a, [rVBK]
    or $01
    ldh [rVBK], a
    ld a, $02
    ldh [rSVBK], a
.hblank:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .hblank
    ld a, [wD0F8]
    or $80
    ld [hl+], a
    ld [hl], a
    add hl, de
    ld [hl+], a
    ld [hl], a
    xor a
    ldh [rSVBK], a
    ldh a, [rVBK]
    and $FE
    ldh [rVBK], a
    pop bc
    jp func_01_59df
.endbody
