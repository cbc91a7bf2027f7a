; Colour steps of the bank-0F screens. The screen code far-jumps here where a step needs the
; colour hardware and is far-jumped back to a fixed address afterwards; nothing here is called,
; and the stack, B, C, D and E reach the continuation as they came.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

; The extra cursor sprite: entry 4 of the sprite buffer beside the cursor sprites, the colour
; part of the cursor drawn from VRAM bank 1 with OBJ palette 1. It follows entry 0; the second
; colour variant draws its cursor one line higher. An entry 1 with tile 0x7F has no cursor
; form, so entry 4 goes off with it.
.body $7A3D, $7AA1
.entry func_24_7a3d
    ld a, [sA106]
    cp $7F
    jr nz, .beside
    xor a
    ld hl, sA110
    ld [hl+], a
    ld [hl+], a
    ld [hl+], a
    ld [hl], a
    jr .back
.beside:
    ld a, $F4
    ld [sA112], a
    ldh a, [hFFF6]
    cp $01
    ld a, [sA100]
    jr nz, .y
    dec a
.y:
    ld [sA110], a
    ; Mirrored alone, the cursor puts its colour part further right (one more for any tile
    ; but the arrow 0x0A).
    ld a, [sA107]
    and $F0
    cp $20
    jr nz, .offset_2
    ld a, [sA102]
    cp $0A
    jr nz, .offset_5
    ld a, [sA101]
    add $04
    jr .x
.offset_5:
    ld a, [sA101]
    add $05
    jr .x
.offset_2:
    ld a, [sA101]
    add $02
.x:
    ld [sA111], a
    ld a, $09
    ld [sA113], a
.back:
    ld a, $0F
    ld hl, $6B8B
    jp func_191a
.end:
.unreached .end, $7AA1
.endbody

; Select on a bank-0F screen: the other colour variant, then the screen's set-up again from the
; start, as if the input code had called it (its return address is still on the stack). The
; cursor is handed over in 0xA1C7.
.body $7AA2, $7B02
.entry func_24_7aa2
    ldh a, [hFFF6]
    cp $01
    jr nz, .to_1
    xor a
    jr .variant
.to_1:
    ld a, $01
.variant:
    ldh [hFFF6], a
    ld a, [sA840]
    ld [sA1C7], a
    ld a, [sA68B]
    ld hl, $5371
    cp $03
    jr z, .restart
    ld hl, $7156
    cp $00
    jr z, .restart
    ld hl, $5880
    cp $08
    jr z, .restart
    ld hl, $70AF
    cp $07
    jr z, .restart
    ld hl, $50FF
    cp $02
    jr z, .restart
    ld hl, $561F
    cp $05
    jr z, .restart
    ld hl, $579A
    cp $06
    jr z, .restart
    ld hl, $6F56
    cp $04
    jr z, .restart
    ld hl, $5208        ; screen 1, the one left
.restart:
    ld a, $0F
    jp func_191a
.end:
.unreached .end, $7B02
.endbody

; Screen 7's three bands of horizontal scroll, run from its VBlank work with E = 0xFF: every pass
; reads the line afresh and writes the scroll of the band it falls in (lines 0-14, 15-22,
; 23-30, then 0 for the rest). The loop gives up only when its count runs out on a pass that
; has written 0, so the last bands stay put until the rest of the screen is reached.
.body $7BBD, $7BF7
.entry func_24_7bbd
.pass:
    ldh a, [rLY]
    cp $0F
    jr nc, .band_2
    ld a, [sA78A]
    ldh [rSCX], a
    jr .settle
.band_2:
    cp $17
    jr nc, .band_3
    ld a, [sA78B]
    ldh [rSCX], a
    jr .settle
.band_3:
    cp $1F
    jr nc, .rest
    ld a, [sA78C]
    ldh [rSCX], a
    jr .settle
.rest:
    xor a
    ldh [rSCX], a
.settle:
    nop
    nop
    nop
    nop
    dec e
    jr nz, .pass
    ldh a, [rSCX]
    cp $00
    jr nz, .pass
    ld a, $0F
    ld hl, $682D
    jp func_191a
.assert $7BF8
.endbody

; The end of an animation's second phase: the next phase's length, its sound, and the colours
; of the two cells beside the new block (row 4, columns 17 and 18).
.body $7BF8, $7C23
.entry func_24_7bf8
    ld a, $14
    ld [sA7BC], a
    ld a, $18
    ld [sA460], a
    ld hl, rVBK
    set 0, [hl]
.wait:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .wait
    ld a, $03
    ld [$9891], a
    ld a, $06
    ld [$9892], a
    ld hl, rVBK
    res 0, [hl]
    ld a, $0F
    ld hl, $5D15
    jp func_191a
.assert $7C24
.endbody
