; The start routines of the eight scene screens, where the colour chain of a scene loader ends
; (the attribute map it loaded picks the routine). With the LCD still off each sets the
; sub-mode, builds the scene's sprite records and tile blocks from its table, runs the screen's
; arrival events, turns the progress bytes into the objects that show them, draws, switches the
; LCD on, gives the scene's counters their first values and starts its song. Its RET returns to
; the loader's caller. A press made in the frame of the change is dropped (hFF81).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; Sub-mode 2 (attribute map 1). Its events run after the objects are drawn, and change record 9
; for the next frame's drawing.
.body $5137, $518D
.entry func_0f_5137
    ld a, $02
    ld [sA68B], a
    call func_3e46      ; sprite buffer cleared
.assert $513F
    ld de, $65BA
    call func_0f_62a2
.assert $5145
    ld a, [sA84D]
    bit 7, a
    jr z, .first_shown
    ld a, $FF
    ld [sA6B7], a       ; record 0 not drawn
.first_shown:
    ld hl, sA849
    ld de, sA6C3
    ld b, $05
    call func_0f_5b00   ; records 4-8 show the five progress bits
    call func_0f_6277
.assert $515F
    call func_0f_51c9
    call func_0f_518e
    call func_0f_51b5
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA6B0], a
    ld [sA6B1], a
    ld [sA7BE], a
    ld [sA7BF], a
    ld a, $10
    ld [sA783], a
    ld a, $10
    ld [sA468], a
    call func_2aaa      ; the song starts at once
    ret
.assert $518E
.endbody

; Sub-mode 1 (attribute map 6).
.body $5240, $529E
.entry func_0f_5240
    ld a, $01
    ld [sA68B], a
    call func_3e46
    ld de, $65DE
    call func_0f_62a2
.assert $524E
    ld a, [sA851]
    bit 7, a
    jr z, .walker_shown
    ld a, $FF
    ld [sA6BD], a       ; record 2 not drawn
.walker_shown:
    call func_0f_52fc
    call func_0f_5324
    call func_0f_529f
    ld hl, sA84E
    ld de, sA6C0
    ld b, $04
    call func_0f_5b00   ; records 3-6
    call func_0f_6277
.assert $5271
    xor a
    ld [sA6A8], a
    ld [sA6A7], a
    ld [sA6AD], a
    ld [sA6AC], a
    ld [sA6A6], a
    ld [sA6A5], a
    ld [sA7BE], a
    ld [sA7BF], a
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld a, $1E
    ld [sA468], a
    call func_2aaa
    ret
.assert $529F
.endbody

; Sub-mode 3 (attribute map 3). The figure counts as walking (bit 5 of sA844) while it walks in.
.body $53A9, $5408
.entry func_0f_53a9
    ld a, $21
    ld [sA844], a
    ld a, $03
    ld [sA68B], a
    call func_3e46
    ld de, $662C
    call func_0f_62a2
.assert $53BC
    call func_0f_545d
    call func_0f_5409
    call func_0f_543d
    ld a, [sA844]
    set 5, a
    ld [sA844], a
    ld a, $00           ; two-byte load: the drawing returns at 0x53EB
    ld [sA690], a
    ld hl, sA853
    ld de, sA6C3
    ld b, $04
    call func_0f_5b00   ; records 4-7
    ld hl, sA86B
    ld de, sA6B7
    ld b, $01
    call func_0f_5b00   ; record 0
    call func_0f_6277
.assert $53EB
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA6B0], a
    ld [sA6B1], a
    ld [sA783], a
    ld a, $05
    ld [sA468], a
    call func_2aaa
    ret
.assert $5409
.endbody

; Sub-mode 4 (attribute map 4).
.body $54E2, $5532
.entry func_0f_54e2
    ld a, $04
    ld [sA68B], a
    call func_3e46
    ld de, $65FF
    call func_0f_62a2
.assert $54F0
    call func_0f_558d
    call func_0f_5533
    call func_0f_556b
    ld hl, sA858
    ld de, sA6C3
    ld b, $02
    call func_0f_5b00   ; records 4 and 5
    ld hl, sA871
    ld de, sA6D5
    ld b, $01
    call func_0f_5b00   ; record 10
    call func_0f_6277
.assert $5512
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA6B0], a
    ld [sA6B1], a
    ld [sA783], a
    ld [sA7BD], a
    ld a, $1C
    ld [sA468], a
    call func_2aaa
    ret
.assert $5533
.endbody

; Sub-mode 5 (attribute map 2); the colour chain comes back one byte into the unit.
.body $5656, $569B
.entry func_0f_5656
    nop
.assert $5657
scene_start_5:
    ld a, $05
    ld [sA68B], a
    call func_3e46
    ld de, $6680
    call func_0f_62a2
.assert $5665
    call func_0f_56b7
    call func_0f_569c
    ld hl, sA85D
    ld de, sA6C3
    ld b, $03
    call func_0f_5b00   ; records 4-6
    call func_0f_6277
.assert $5679
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA6B0], a
    ld [sA6B1], a
    ld [sA783], a
    ld a, $A0
    ld [sA6A7], a       ; the flyer starts at X 0xA0
    ld a, $12
    ld [sA468], a
    call func_2aaa
    ret
.assert $569C
.endbody

; Sub-mode 7 (attribute map 8). The palette shadows come first; the objects are drawn once, as
; the table gives them.
.body $5723, $575F
.entry func_0f_5723
    ld a, $07
    ld [sA68B], a
    call func_3e46
    ld a, $E1
    ld [sA27E], a
    ld a, $39
    ld [sA280], a
    ld de, $66AA
    call func_0f_62a2
.assert $573B
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA79E], a
    ld [sA79D], a
    ld a, $01
    ld [sA79F], a
    ld a, $17
    ld [sA78B], a
    ld a, $0E
    ld [sA468], a
    call func_2aaa
    ret
.assert $5760
.endbody

; Sub-mode 6 (attribute map 5). The progress bits decide where one figure stands and how far two
; tile blocks have grown; the scene handler grows them further.
.body $57D2, $5847
scene_start_6:
    ld a, $06
    ld [sA68B], a
    call func_3e46
    ld de, $664D
    call func_0f_62a2
.assert $57E0
    ld a, $4A
    ld [sA6C4], a
    ld hl, sA6BB
    ld a, [sA865]
    bit 7, a
    jr nz, .moved
    ld [hl], $4C
    inc hl
    ld [hl], $10
    jr .placed
.moved:
    ld [hl], $5C
    inc hl
    ld [hl], $13
.placed:
    ld b, $06
    ld a, [sA863]
    bit 7, a
    jr z, .block_2
    ld b, $08
.block_2:
    ld a, b
    ld [sA7D8], a
    ld b, $09
    ld a, [sA864]
    bit 7, a
    jr z, .block_3
    ld b, $0B
.block_3:
    ld a, b
    ld [sA7DB], a
    call func_3f8e
    ld hl, sA862
    ld de, sA6CC
    ld b, $04
    call func_0f_5b00   ; records 7-10
    call func_0f_6277
.assert $582A
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA6B0], a
    ld [sA6B1], a
    ld [sA783], a
    ld a, $1B
    ld [sA468], a
    call func_2aaa
    ret
.assert $5848
.endbody

; Sub-mode 8 (attribute map 7): the figure's view and place come from its position record, and
; the background palette is set last.
.body $58B8, $58E5
.entry func_0f_58b8
    ld a, $08
    ld [sA68B], a
    call func_3e46
    ld de, $66BC
    call func_0f_62a2
.assert $58C6
    ld a, $C3
    ld [rLCDC], a
    xor a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA7AA], a
    ld a, $0D
    ld [sA468], a
    call func_2aaa
.assert $58DD
    call func_0f_6ea4
    ld a, $E4
    ld [sA27E], a
    ret
.assert $58E6
.endbody
