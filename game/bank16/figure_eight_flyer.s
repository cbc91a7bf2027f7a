; The figure-eight flyer: eight legs of 20 steps, one step every other run, each step a pixel
; count read from five step tables, so the curve of every leg is cartridge data. hFFE8 indexes
; the vertical table of the leg and hFFE9 the horizontal one (and counts the leg). A rise reads
; its vertical table forwards and the sink after it reads the same table back, so each pair of
; legs ends at the height where it began.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $57BD, $57DD
.also $57EE, $5937
; Kind 0x55, the figure-eight flyer: eight legs of 20 steps read from the step tables.
.entry func_16_57bd
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $01
    ldh [hFFE8], a
    ld a, $01
    ldh [hFFE9], a
    ret
.states:
    call func_16_757e
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $57DD
    rst $28

; State 1: rising to the -X side.
.org $57EE
.entry func_16_57ee
    call func_16_58ce
    ld hl, $594E
    call func_16_590e
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
.assert $57FF
    ld [hl], $01
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $5806

; State 3: sinking to the -X side; then it turns.
.entry func_16_5806
    call func_16_58f5
    ld hl, $5964
    call func_16_590e
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
    ld [hl], $01
    ld a, $05
    ldh [hFFDF], a
    xor a
    ldh [hFFEA], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $5827

; State 5: sinking to the +X side.
.entry func_16_5827
    call func_16_5919
    ld hl, $5990
    call func_16_58ea
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
    ld [hl], $14
    ld a, $14
    ldh [hFFE8], a
    ld a, $07
    ldh [hFFDF], a
    ret
.assert $5843

; State 7: rising to the +X side, the tables read backwards.
.entry func_16_5843
    call func_16_592a
    ld hl, $5990
    call func_16_58ea
    ld hl, hFFE9
    dec [hl]
    ret nz
    ld [hl], $01
    ld a, $01
    ldh [hFFE8], a
    ld a, $02
    ldh [hFFDF], a
    ret
.assert $585C

; State 2: rising to the +X side.
.entry func_16_585c
    call func_16_58ce
    ld hl, $594E
    call func_16_58ea
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
    ld [hl], $01
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $5874

; State 4: sinking to the +X side; then it turns.
.entry func_16_5874
    call func_16_58f5
    ld hl, $5964
    call func_16_58ea
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
    ld [hl], $01
    ld a, $01
    ldh [hFFE8], a
    ld a, $06
    ldh [hFFDF], a
    xor a
    ldh [hFFEA], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $5899

; State 6: sinking to the -X side.
.entry func_16_5899
    call func_16_5919
    ld hl, $5990
    call func_16_590e
    ld hl, hFFE9
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
    ld [hl], $14
    ld a, $14
    ldh [hFFE8], a
    ld a, $08
    ldh [hFFDF], a
    ret
.assert $58B5

; State 8: rising to the -X side, the tables read backwards.
.entry func_16_58b5
    call func_16_592a
    ld hl, $5990
    call func_16_590e
    ld hl, hFFE9
    dec [hl]
    ret nz
    ld [hl], $01
    ld a, $01
    ldh [hFFE8], a
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $58CE

; Rising on the first vertical table; the index stops at 0x14.
.entry func_16_58ce
    ld hl, $5938
    call func_16_58df
    ldh a, [hFFE8]
    inc a
    cp $15
    jr nz, .keep
    dec a
.keep:
    ldh [hFFE8], a
    ret
.assert $58DF

; Y -= the byte at HL + hFFE8; B = that byte.
.entry func_16_58df
    ldh a, [hFFE8]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d2d
    ret
.assert $58EA

; X += the byte at HL + hFFE9; B = that byte.
.entry func_16_58ea
    ldh a, [hFFE9]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d32
    ret
.assert $58F5

; Sinking on the first vertical table, reading it back; the index stops at 1.
.entry func_16_58f5
    ld hl, $5938
    call func_16_5903
    ld hl, hFFE8
    dec [hl]
    ret nz
    ld [hl], $01
    ret
.assert $5903

; Y += the byte at HL + hFFE8; B = that byte.
.entry func_16_5903
    ldh a, [hFFE8]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d3d
    ret
.assert $590E

; X -= the byte at HL + hFFE9; B = that byte.
.entry func_16_590e
    ldh a, [hFFE9]
    ld e, a
    ld d, $00
    add hl, de
    ld b, [hl]
    call func_3d22
    ret
.assert $5919

; Sinking on the second vertical table; after 0x14 the index starts again at 1.
.entry func_16_5919
    ld hl, $597A
    call func_16_5903
    ld hl, hFFE8
    inc [hl]
    ld a, [hl]
    cp $15
    ret nz
    ld [hl], $01
    ret
.assert $592A

; Rising on the second vertical table, reading it back; the index stops at 1.
.entry func_16_592a
    ld hl, $597A
    call func_16_58df
    ld hl, hFFE8
    dec [hl]
    ret nz
    ld [hl], $01
    ret
.assert $5938
.endbody

; The state table (16:57EE, 16:585C, 16:5806, 16:5874, 16:5827, 16:5899, 16:5843, 16:58B5) and
; the step tables: vertical A, horizontal A, horizontal B, vertical B, horizontal C.
.data $57DE, $57ED
.data $5938, $59A5
