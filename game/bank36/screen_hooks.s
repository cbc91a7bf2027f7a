; Colour steps of bank 0x36 that the scene loads and the object code hand over by far jump: the
; scene's palettes turned white before it is drawn, the colours of OBJ palette 3 when an
; object's timer runs out, and the attribute-map copy of the screen sets.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $36

; The tiles, attribute maps and tile data of the screen sets, and the tile-to-attribute table of
; the last one.
.data $4000, $7305
.data $7554, $7653

; Scene whitening: with the LCD off, every BG and OBJ colour from the white set at 0xD300, then on
; to the bank-0 copy of the scene's extra tiles (0x50 bytes of 07:7800 to 0x8E80).
.body $7746, $7785
.entry func_36_7746
    ld a, $02
    ldh [rSVBK], a
    ld hl, wD300
    ld a, $80
    ld [rBCPS], a       ; three-byte stores of the index land the loop heads
    ld b, $40
.assert $7754
.bg:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld hl, wD300
    ld a, $80
    ld [rOCPS], a
    ld b, $40
.obj:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .obj
.assert $7770
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    xor a
    ld [rSVBK], a
    ld bc, $0050
    ld hl, $7800
.assert $7780
    ld de, $8E80
.assert $7783
    jp func_25d2
.assert $7786
.endbody

; An object's timer has run out: colours 1-3 of OBJ palette 3 change, and the object engine is
; told to skip the rest of the slot. Back to the object routine at 02:5398.
.body $7786, $77B9
.entry func_36_7786
    ld a, $9A
    ldh [rOCPS], a
.wait:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait
    ld a, $5E
    ldh [rOCPD], a
    ld a, $0B
    ldh [rOCPD], a
    ld a, $79
    ldh [rOCPD], a
    ld a, $1E
    ldh [rOCPD], a
    ld a, $00
.assert $77A2
    ldh [rOCPD], a
    ld a, $00
    ldh [rOCPD], a
    ld a, $01
    ld [sAF3E], a
    ld a, $02
.assert $77AF
    ld [sAF26], a
    ld a, $02
    ld hl, $5398
    jp func_191a
.assert $77BA
.endbody

; The attribute map at HL (18 rows of 32) into VRAM bank 1 at DE, one STAT wait per byte. HL and
; DE are left just past the map.
.body $77BA, $77D9
.entry func_36_77ba
    push hl
    ld hl, rVBK
    set 0, [hl]
    pop hl
    ld b, $12
.row:
    ld c, $20
.byte:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .byte
.assert $77CB
    ld a, [hl+]
    ld [de], a
.assert $77CD
    inc de
    dec c
.assert $77CF
    jr nz, .byte
    dec b
    jr nz, .row
    ld a, $00
    ld [rVBK], a        ; a three-byte store: the routine ends at 0x77D9
    ret
.assert $77DA
.endbody
