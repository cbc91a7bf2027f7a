; The colour side of the bank-0F map screen (the 64 x 64 map in 0xB000-0xBFFF over the 32 x 32 BG
; map): its tile-to-attribute table, the attribute of every tile it writes, and the colour pair
; of BG palette 4 that changes with the region in view. The tile and strip writers are reached
; through the bank-0 switch routines and leave through 0x3E2B, whose RET goes back to bank 0F.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $29

; One tile's attribute: HL = the tile number (in RAM), BC = where it went in the BG map. Called by
; 0x3E10 with interrupts off, for the full redraw.
.body $6440, $64B9
.entry func_29_6440
    push hl
    ld hl, rVBK
    set 0, [hl]
    pop hl
    ld a, [hl]
    ld l, a
    ld h, high(wD000)
    ld a, $02
    ld [rSVBK], a
    ld a, [hl]
    ld [bc], a
    ld a, $00
    ld [rSVBK], a
    push hl
    ld hl, rVBK
    res 0, [hl]
    pop hl
.assert $645E
    ; The far right of the map (from 0xE7 on, and the second screen width) has its own two
    ; colours in BG palette 4; 0xFFAD says which pair is in.
    ldh a, [hFFBA]
    cp $01
    jr z, .pair_b
    ldh a, [hFFB9]
    cp $E7
    jr nc, .pair_b
    ld a, [hFFAD]
    and a
    jr z, .done
    ld a, $A2
    ldh [rBCPS], a
.wait_a:
    ldh a, [rSTAT]
    and $02
    jr nz, .wait_a
    ld a, $86           ; 0x7E86, 0x05B6
    ldh [rBCPD], a
    ld a, $7E
    ldh [rBCPD], a
    ld a, $B6
    ldh [rBCPD], a
    ld a, $05
    ldh [rBCPD], a
    ld a, $00
    ld [hFFAD], a
    jr .done
.pair_b:
    ld a, [hFFAD]
    cp $01
    jr z, .done
    ld a, $A2
    ldh [rBCPS], a
.wait_b:
    ldh a, [rSTAT]
    and $02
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
    ld [hFFAD], a
.done:
.assert $64B7
    jp func_3e2b
.assert $64BA
.endbody

; A row strip: the map address at HL, then 20 tile numbers; the strip wraps within its row.
.body $64BA, $64F3
.entry func_29_64ba
    ld a, [hl+]
    ld c, a
    ld a, [hl+]
    ld b, a
    ld d, 20
.tile:
    ld a, [hl]
    ld [bc], a
    push hl
    ld l, a
    ld h, high(wD000)
    ld a, $02
    ld [rSVBK], a
    ld e, [hl]
    ld a, $00
    ld [rSVBK], a
    ld hl, rVBK
    set 0, [hl]
.wait:
    ldh a, [rSTAT]
    and $02
    jr nz, .wait
    ld a, e
    ld [bc], a
    res 0, [hl]
    pop hl
    inc hl
    ld a, c
    inc a
    and $1F
    ld e, a
    ld a, c
    and $E0
    or e
    ld c, a
    dec d
    jr nz, .tile
    ret
.end:
.unreached .end, $64F3
.endbody

; A column strip: as the row strip, down the column and wrapping from row 31 to row 0. The
; window's first 16 attributes (0x9C00) are kept at 0 while the column is drawn.
.body $64F4, $6541
.entry func_29_64f4
    ld a, [hl+]
    ld c, a
    ld a, [hl+]
    ld b, a
    ld d, 20
    ld e, $20
.tile:
    ld a, [hl]
    ld [bc], a
    push hl
    ld l, a
    ld h, high(wD000)
    ld a, $02
    ld [rSVBK], a
    ld a, [hl]
    push af
    ld a, $00
    ld [rSVBK], a
    ld hl, rVBK
    set 0, [hl]
.wait:
    ldh a, [rSTAT]
    and $02
    jr nz, .wait
    pop af
    ld [bc], a
    ld a, [$9C00]
    and a
    jr z, .window_clear
    push bc
    ld hl, $9C00
    ld b, 16
    xor a
.clear:
    ld [hl+], a
    dec b
    jr nz, .clear
    pop bc
.window_clear:
    ld hl, rVBK
    res 0, [hl]
    pop hl
    inc hl
    ld a, c
    add e
    ld c, a
    ld a, b
    adc $00
    ld b, a
    res 2, b
    dec d
    jr nz, .tile
    ret
.end:
.unreached .end, $6541
.endbody

; The map screen's tile-to-attribute table.
.data $6542, $6641

; The map screen's colour set-up, after its palette hook: the attribute table into WRAM bank 2,
; the OBJ palettes wanted only where the screen shows its sprites (a cursor handed over, or the
; view at 0x42), and the window placed. Back to the set-up at 0F:71DC.
.body $67E9, $6828
.entry func_29_67e9
    ld a, $02
    ld [rSVBK], a
    ld hl, $6542
    ld bc, $0100
    ld de, wD000
    call func_0336
.assert $67FA
    ld a, $00
    ld [rSVBK], a
    ld a, [sA1C7]
    cp $00
    jr nz, .obj_palettes
    ld a, [sA2B0]
    cp $42
    jr z, .obj_palettes
    ld a, $00
    ld [hFFF8], a
    jr .window
.obj_palettes:
    ld a, $02
    ld [hFFF8], a
.window:
    ld a, $87
    ldh [rWY], a
    ld a, $54
    ldh [rWX], a
    ld a, $0F
    ld hl, $71DC
    jp func_191a
.assert $6829
.endbody

; The strip entries of the map screen's VBlank work, one buffer each (0F:6BAE, 6B94, 6B7B and
; 6B62 far-jump here in that order).
.body $6853, $6876
.entry func_29_6853
    ld hl, sA660
    call func_29_64f4
.assert $6859
    jp func_3e2b
; Draws the map's left edge buffer (0xA640) as a column, then back to bank 0x0F.
.entry func_29_685c
    ld hl, sA640
    call func_29_64f4
.assert $6862
    jp func_3e2b
; Draws the map's bottom edge buffer (0xA620) as a row, then back to bank 0x0F.
.entry func_29_6865
    ld hl, sA620
    call func_29_64ba
.assert $686B
    jp func_3e2b
; Draws the map's top edge buffer (0xA600) as a row, then back to bank 0x0F.
.entry func_29_686e
    ld hl, sA600
    call func_29_64ba
.assert $6874
    jp func_3e2b
.assert $6877
.endbody
