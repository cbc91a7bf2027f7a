; The VBlank tails of the closing sequence. The home bank's VBlank handler jumps here (through
; 0x2CA3) with AF, BC, DE and HL pushed and IME off; each tail finishes the interrupt itself:
; the bank from the shadow, the frame-done flag, the registers back, RETI. All VRAM writes fall
; inside VBlank, so none waits for the LCD mode.
;
; Encodings: the frame-done flag is stored with a three-byte store in every exit.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $1A

; Game state 0x13: OAM from the sprite buffer, SCX back to 0, then one row of the text band
; (rows 17-20 of the map, one per frame while a page prints) or, with no page printing, the
; six-tile patch once it is asked for.
.body $4528, $45A8
.also $45AF, $45E4
.entry func_1a_4528
    call hFFA0
.assert $452B
    ld a, $00
    ld [rSCX], a
    ld a, [sA2D6]
    and a
    jp nz, .row
    ld a, [sA2E2]
    and a
    jp z, .exit
    ld a, $89
    ld [$9948], a
    ld a, $8A
    ld [$9949], a
    ld a, $8B
    ld [$994A], a
    ld a, $99
    ld [$9968], a
    ld a, $9A
    ld [$9969], a
    ld a, $9B
    ld [$996A], a
    ld a, $00
    ld [sA2E2], a
    ld a, [sA24E]
    ld [MBC_BANK], a
    ld a, $01
    ld [hFF82], a
    pop hl
    pop de
    pop bc
    pop af
    reti
.row:
    ; Row 4 - 0xA2D6 of the band: 0x9A20 + 0x20 x (4 - rows left).
    ld a, [sA2D6]
    xor $FF
    add $05
    sla a
    swap a
    ld e, a
    ld d, $00
    ld hl, $9A20
    add hl, de
    ld d, h
    ld e, l
    ld a, [sA273]
    ld l, a
    ld a, [sA274]
    ld h, a
    ld a, [hl]
    cp $FF
    jp z, .blank
    ld b, 20
.char:
    ld a, [hl+]
    sub $30             ; the font starts with the digits
    cp $F0
    jr nz, .put
    ld a, $FF           ; a space is the blank tile
.put:
    ld [de], a
    inc de
    dec b
    jr nz, .char
    jr .store
.blank:
.assert $45A5
    inc hl              ; a blank row is the single byte 0xFF
.assert $45A6
    jp func_1a_6281
.assert $45A9
.org $45AF
.store:
.assert $45AF
    ld a, l
    ld [sA273], a
    ld a, h
    ld [sA274], a
    ld a, [hl]
    cp $FE              ; looked at, not taken: the end of the text
    jr nz, .count
    ld a, $FF
    ld [sA2D8], a
.count:
    ld a, [sA2D6]
    dec a
    ld [sA2D6], a
    jp nz, .exit
    ld a, $01           ; the page is complete: 256 frames before the next
    ld [sA267], a
    ld a, $00
    ld [sA266], a
.exit:
    ld a, [sA24E]
    ld [MBC_BANK], a
    ld a, $01
    ld [hFF82], a
    pop hl
    pop de
    pop bc
    pop af
    reti
.assert $45E5
.endbody
.unreached $45A9, $45AE

; A tile wipe in: one byte offset of each of 24 tile pairs per frame, from the font, offsets
; 31 down to 0, then the wipe out is armed.
.body $45E5, $4625
.entry func_1a_45e5
    ld a, [sA2DB]
    dec a
    ld [sA2DB], a
    ld c, a
    ld b, $00
    ld hl, $9000
    add hl, bc
    ld d, h
    ld e, l
    ld hl, $4656
    add hl, bc
.copy:
    ld a, [hl]
    ld [de], a
    ld bc, $0020
    add hl, bc
    ld a, e
    add $20
    ld e, a
    ld a, d
    adc $00
    ld d, a
    cp $93
    jr nz, .copy
    ld a, [sA2DB]
    and a
    jr nz, .exit
    ld a, $10
    ld [sA2DA], a
.exit:
    ld a, [sA24E]
    ld [MBC_BANK], a
    ld a, $01
    ld [hFF82], a
    pop hl
    pop de
    pop bc
    pop af
    reti
.assert $4626
.endbody

; The wipe out: one byte offset of all 48 tiles cleared per frame, offsets 15 down to 0, then
; the wipe in is armed again.
.body $4626, $4655
.entry func_1a_4626
    ld a, [sA2DA]
    dec a
    ld [sA2DA], a
    ld l, a
    ld h, $90
    ld de, $0010
.clear:
    ld [hl], $00
    add hl, de
    ld a, h
    cp $93
    jr nz, .clear
    ld a, [sA2DA]
    and a
    jr nz, .exit
    ld a, $20
    ld [sA2DB], a
.exit:
    ld a, [sA24E]
    ld [MBC_BANK], a
    ld a, $01
    ld [hFF82], a
    pop hl
    pop de
    pop bc
    pop af
    reti
.assert $4656
.endbody

; The font (its first 48 tiles are the wipe's), the pictures' maps and the text.
.data $4656, $5DFF

; A blank text row: blank tiles at DE, and palette 5 for the cells of map row 17 (whichever
; row is blank). The text pointer in HL is kept.
.body $6281, $62A8
.entry func_1a_6281
    ld b, 20
    ld a, $FF
.tiles:
    ld [de], a
    inc de
    dec b
    jr nz, .tiles
    ld a, [rVBK]
    or $01
    ld [rVBK], a
    ld de, $9A20
    ld b, 20
    ld a, $05
.attributes:
    ld [de], a
    inc de
    dec b
    jr nz, .attributes
    ld a, [rVBK]
    and $FE
    ld [rVBK], a
    jp func_1a_4528.store
.assert $62A9
.endbody
