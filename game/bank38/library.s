; The library of bank 0x38's screens, the same code as bank 0x18's at the same addresses (it
; reads this bank's tables when this bank is mapped), apart from the sprite-pattern writer, which
; appends from the buffer's first entry on.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $38

.org $4917
; The award of a prize kind (crane, ladder): a form noted, or the lives counter raised.
.entry func_38_4917
.org $4897
; The crane's catch test of slot DE: a prize within the claw's window is held (sA7B2 = 1).
.entry func_38_4897
.include "../bank18/catch_award.inc"

.org $4EAF
; Caps the lives counter at 99 (sA22C = 0x99) after a BCD carry.
.entry func_38_4eaf
.org $4DC7
; The bonus games' award by sA7A8: a form, or lives or points added; the save record stored.
.entry func_38_4dc7
.include "../bank18/prize_award.inc"

.org $4EE6
; Bonus games' tile animation: with a result, three BG tiles take turns every 4th frame.
.entry func_38_4ee6
.include "../bank18/tile_animation.inc"

.org $506D
; The sprite buffer rebuilt from the 16 sprite records of 0xA6B5.
.entry func_38_506d
.org $4EB5
; The bonus marker's X (record 5) from a table by the picture's movement counter.
.entry func_38_4eb5
.include "../bank18/sprite_records.inc"

.org $5147
; Draws the block list of 0xA7D0 into the BG map (second drawer, for the bank-0F screens).
.entry func_38_5147
.org $50DD
; Draws the block list of 0xA7D0 into the BG map (first drawer, for this bank's machines).
.entry func_38_50dd
.include "../bank18/block_drawing.inc"

; The marker tables, the award sounds, the bonus games' prize tables and picture symbols, the hop
; list and the slow-down steps.
.data $4F5A, $506C
; The sprite patterns' pointer table and the patterns; the blocks of the first drawer.
.data $51B1, $5212

; B = X, C = Y, E = the pattern number, HL = the pattern table: the pattern's sprites are
; appended to the sprite buffer from its first entry on, at most 40.
.body $509B, $50DC
.entry func_38_509b
    ld d, $00
    sla e
    rl d
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
.assert $50A5
    ld a, [sA782]
    cp $28
    ret nc
    add a, a
    add a, a
    ld de, sA100
    add a, e
    ld e, a
    ld a, d
    adc a, $00
    ld d, a
.assert $50B6
.entry_loop:
    ld a, [sA782]
    cp $28
    ret nc
    ld a, [hl+]             ; Y
    add a, c
    ld [de], a
    inc de
    ld a, [hl+]             ; X
    add a, b
    ld [de], a
    inc de
    ld a, [hl+]
    cp $FF
    jr z, .end_mark
    ld [de], a              ; tile
    inc de
    ld a, [hl+]             ; attributes
    ld [de], a
    inc de
    ld a, [sA782]
    inc a
    ld [sA782], a
    jr .entry_loop
.assert $50D7
.end_mark:
    xor a                   ; the end mark's Y and X are taken back
    dec de
    ld [de], a
    dec de
    ld [de], a
.assert $50DC
    ret
.endbody
