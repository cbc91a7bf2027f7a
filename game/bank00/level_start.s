; The level start (game state 3, bank 0): with the LCD off the level's tile graphics, its
; tile-to-attribute table and block map are loaded, the palettes and the camera come from the
; level header, the whole background map is drawn around the start camera, the status window
; and the level's objects are set up, and the LCD goes on for the in-level frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Game state 3. Hands over to state 4, or to state 0x23 (a palette fade on the countdown) when
; the level asks for it. Returns with bank 3 selected.
.body $04F1, $05D4
.entry func_04f1
    call func_0348              ; LCD off
    call func_0669              ; the level's tile graphics
    ld a, [sA258]               ; the level's own bank
    ld [sA24E], a
    ld [MBC_BANK], a
.assert $0500
    call func_0698              ; attributes and block map
    ld a, [sA80F]
    ld [sA27E], a
    ldh [rBGP], a
    ld a, [sA810]
    ld [sA27F], a
    ldh [rOBP0], a
    ld a, [sA811]
    ld [sA280], a
    ldh [rOBP1], a
    ld a, [sA804]               ; the start camera
    ldh [hFFC8], a
    ld a, [sA805]
    ldh [hFFC9], a
    ld a, [sA806]
    ldh [hFFCA], a
    ld a, [sA807]
    ldh [hFFCB], a
; The whole background map, one block row per pass: queue the row at camera Y - 0x78 and write
; it at once (the LCD is off), then the camera one block down. Only the low byte is compared, so
; there are always 16 passes, 32 tile rows.
.fill:
    ld a, $00                   ; LD A,0 (not XOR A) lands the queue call on 0x0537
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
.assert $0537
    call func_08ad
.assert $053A
    call func_0afb
    ldh a, [hFFC8]
    add $10
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFC9], a
    ld a, [sA804]
    ld b, a
    ldh a, [hFFC8]
    cp b
    jr nz, .fill
    ld a, [sA804]               ; the start camera again, high bytes whole
    ldh [hFFC8], a
    ld a, [sA805]
    ldh [hFFC9], a
    ld a, [sA806]
    ldh [hFFCA], a
    ld a, [sA807]
    ldh [hFFCB], a
    ldh a, [hFFC8]              ; the background map's origin: camera - 0x78, camera - 0x30
    sub $78
    ld [sA2B0], a
    ldh a, [hFFCA]
    sub $30
    ld [sA2B1], a
    call func_07db              ; status window and colours
    ld a, $03
    ld [sA24E], a
    ld [MBC_BANK], a
.assert $0581
    call func_03_6bbb           ; the level's objects
    ld a, $E3                   ; LCD and window on, tiles at 0x8800
    ldh [rLCDC], a
    xor a
    ld [sA211], a
    ld a, [sA2CE]               ; no music while recorded input plays back
    and a
    jr nz, .quiet
    ld a, [sA80E]
    ld [sA468], a
.quiet:
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $1F51
    add hl, de
    ld a, [hl]
    ld [sA2D9], a
    xor a
    ld [sA266], a
    ld [sA267], a
    ld [sA217], a
    ld [sA880], a
    ld [sA890], a
    ld [sA2E0], a
    ld [sA2E3], a
    ldh a, [hFF9B]
    inc a
    ldh [hFF9B], a
    ld a, [sA2D5]
    and a
    ret z
    ld a, $00                   ; the fade runs 0x00FF frames (LD A,0 lands the end on 0x05D4)
    ld [sA267], a
    ld a, $FF
    ld [sA266], a
    ld a, $23
    ldh [hFF9B], a
    ret
.assert $05D5
.endbody

; The level's tile graphics into VRAM (LCD off) from the per-level tables at 0x35EA-0x3729, and
; the level's graphics byte, sprite-set bit and tile-animation byte. Its work does not fit before
; 0x0698: the copies go on in free space at 0x06AA. Returns with the bank of the last copy
; selected and A = sA299.
.body $0669, $0697
.also $06AA, $0762
.entry func_0669
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $360A
    add hl, de
    ld a, [hl]
    ld [sA2D2], a
    ld a, [sA21A]               ; bit 4 of the sprite set: graphics low nibble 2 or more
    and $0F
    ld b, a
    ld a, [sA2D2]
    and $0E
    ld a, b
    jr z, .sprite_set
    add $10
.sprite_set:
    ld [sA21A], a
    ld a, $07
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [sA2D2]
    jp .copies                  ; JP, not JR: its three bytes end the stretch at 0x0697
.assert $0698

.org $06AA
.copies:
    swap a                      ; graphics set g, 0-3
    and $0F
    add a
    ld e, a
    ld d, $00
    ld hl, $0763
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld bc, $0380
    ld de, $8E80
    call func_0336
    ld a, $1B
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [sA2D2]               ; 0x7000 + 0x300 * g
    swap a
    and $0F
    ld b, a
    add a
    add b
    add $70
    ld h, a
    ld l, $00
    ld bc, $0300
    ld de, $8800
    call func_0336
    ld a, [sA269]               ; 4 * level in 8 bits
    add a
    add a
    ld e, a
    ld d, $00
    ld hl, $362A
    add hl, de
    ld a, [hl+]
    ld [sA24E], a
    ld [MBC_BANK], a
    inc hl
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld bc, $0380
    ld de, $8B00
    call func_0336
    ld a, [sA269]
    add a
    add a
    ld e, a
    ld d, $00
    ld hl, $36AA
    add hl, de
    ld a, [hl+]
    ld [sA24E], a
    ld [MBC_BANK], a
    inc hl
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld bc, $0600
    ld de, $9200
    call func_0336
    ld a, [sA269]               ; tile animation: the byte + 1, 0xFF none
    ld e, a
    ld d, $00
    ld hl, $35EA
    add hl, de
    ld a, [hl]
    inc a
    ld [sA299], a
    ret
.tail_end:
; Nothing reaches the rest of the free space before the graphics-set table.
.unreached .tail_end, $0762
.endbody

; The level's tile-to-attribute table (bank 0x21, to WRAM bank 2) and block map (level bank).
.body $0698, $06A9
.entry func_0698
    ld a, $21                   ; for one call: the shadow keeps the level bank
    ld [MBC_BANK], a
    call func_21_732c
    ld a, [sA24E]
    ld [MBC_BANK], a
.assert $06A6
; The level load's call of the block-map decompressor 0x0361, the bank of sA24E mapped again.
.entry func_06a6
    call func_0361
    ret
.assert $06AA
.endbody

; Bank 0x07 source of each graphics set's 0x380 bytes at 0x8E80.
.data $0763, $076A

; One byte per level for the camera code of the in-level frame (sA2D9).
.data $1F51, $1F70

; The status window and the level's colours (bank 0x24), then the level bank again.
.body $07DB, $07E9
.entry func_07db
    ld a, $24                   ; for one call: the shadow keeps the level bank
    ld [MBC_BANK], a
    call func_24_7912
    ld a, [sA24E]
.assert $07E6
    call func_2b0c
    ret
.assert $07EA
.endbody

; The whole background map drawn again around the camera saved at 0xA2C0-0xA2C3, as the level
; start draws it; the LCD goes on again. Selects no bank and changes no state.
.body $0816, $0878
.entry func_0816
    call func_0348
    ld a, [sA2C0]
    ldh [hFFC8], a
    ld a, [sA2C1]
    ldh [hFFC9], a
    ld a, [sA2C2]
    ldh [hFFCA], a
    ld a, [sA2C3]
    ldh [hFFCB], a
.fill:
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
.assert $0835
    call func_08ad
.assert $0838
    call func_0afb
    ldh a, [hFFC8]
    add $10
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFC9], a
    ld a, [sA2C0]
    ld b, a
    ldh a, [hFFC8]
    cp b
    jr nz, .fill
    ld a, [sA2C0]
    ldh [hFFC8], a
    ld a, [sA2C1]
    ldh [hFFC9], a
    ld a, [sA2C2]
    ldh [hFFCA], a
    ld a, [sA2C3]
    ldh [hFFCB], a
    ldh a, [hFFC8]
    sub $78
    ld [sA2B0], a
    ldh a, [hFFCA]
    sub $30
    ld [sA2B1], a
    ld a, $E3
    ldh [rLCDC], a
    ret
.assert $0879
.endbody
