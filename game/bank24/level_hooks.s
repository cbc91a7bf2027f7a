; Colour steps of the level code. The block routine of bank 01 far-jumps to one of the three
; tile-block hooks with the BG-map address of the changed block on the stack and DE = 0x001F;
; the hook writes the block's four tiles, then the attribute of its first tile into the same
; four cells of VRAM bank 1, and far-jumps back to 01:59DF. The object code of bank 02 comes to
; 0x7C44 for the bank of the level's object handlers.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

; A block that turned into 0x03 or 0x00: tiles 0xF4-0xF7.
.body $7B03, $7B42
.entry func_24_7b03
    pop hl
    push hl
    push de
.tiles:
    ldh a, [rSTAT]
    and $02
    jr nz, .tiles
    ld a, $F4
    ld [hl], a
    inc hl
    inc a
    ld [hl], a
    add hl, de
    inc a
    ld [hl], a
    inc hl
    inc a
    ld [hl], a
    ld hl, rVBK
    set 0, [hl]
    pop de
    ld a, $02
    ldh [rSVBK], a
.attributes:
    ldh a, [rSTAT]
    and $02
    jr nz, .attributes
    ld a, [wD0F4]
    pop hl
    ld [hl], a
    inc hl
    ld [hl], a
    add hl, de
    ld [hl], a
    inc hl
    ld [hl], a
    xor a
    ldh [rSVBK], a
    ld hl, rVBK
    res 0, [hl]
    ld a, $01
    ld hl, $59DF
    jp func_191a
.assert $7B43
.endbody

; A block that turned into 0x18 or 0x60: tile 0xFF in all four cells.
.body $7B43, $7B7F
.entry func_24_7b43
    pop hl
    push hl
    push de
.tiles:
    ldh a, [rSTAT]
    and $02
    jr nz, .tiles
    ld a, $FF
    ld [hl], a
    inc hl
    ld [hl], a
    add hl, de
    ld [hl], a
    inc hl
    ld [hl], a
    ld hl, rVBK
    set 0, [hl]
    pop de
    ld a, $02
    ldh [rSVBK], a
.attributes:
    ldh a, [rSTAT]
    and $02
    jr nz, .attributes
    ld a, [wD0FF]
    pop hl
    ld [hl], a
    inc hl
    ld [hl], a
    add hl, de
    ld [hl], a
    inc hl
    ld [hl], a
    xor a
    ldh [rSVBK], a
    ld hl, rVBK
    res 0, [hl]
    ld a, $01
    ld hl, $59DF
    jp func_191a
.assert $7B80
.endbody

; A block that turned into 0x7F: tile 0x7F in all four cells.
.body $7B80, $7BBC
.entry func_24_7b80
    pop hl
    push hl
    push de
.tiles:
    ldh a, [rSTAT]
    and $02
    jr nz, .tiles
    ld a, $7F
    ld [hl], a
    inc hl
    ld [hl], a
    add hl, de
    ld [hl], a
    inc hl
    ld [hl], a
    ld hl, rVBK
    set 0, [hl]
    pop de
    ld a, $02
    ldh [rSVBK], a
.attributes:
    ldh a, [rSTAT]
    and $02
    jr nz, .attributes
    ld a, [wD07F]
    pop hl
    ld [hl], a
    inc hl
    ld [hl], a
    add hl, de
    ld [hl], a
    inc hl
    ld [hl], a
    xor a
    ldh [rSVBK], a
    ld hl, rVBK
    res 0, [hl]
    ld a, $01
    ld hl, $59DF
    jp func_191a
.assert $7BBD
.endbody

; The bank of the level's object handlers for 0x3A1C: 0x3E holds the same handlers as 0x19 in
; the form one stage needs (object 0x63 with 0xFFF5 = 1). B, C, D and E pass through.
.body $7C44, $7C60
.entry func_24_7c44
    ld a, [sAFCA]
    cp $63
    jr nz, .bank_19
    ldh a, [hFFF5]
    cp $01
    jr nz, .bank_19
    ld a, $3E
    ld hl, $3A1C
    jp func_191a
.bank_19:
    ld a, $19
    ld hl, $3A1C
    jp func_191a
.assert $7C61
.endbody
