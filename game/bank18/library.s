; The library of the bank-18 screens, which bank 0x38 holds at the same addresses: the block
; drawers, the sprite-record writer, the marker position, the tile animation, the prize award
; with its counters, the catch test and the award of prize kinds. Each routine reads its tables
; through the bus, so it serves whichever of the two banks is mapped.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $18

.org $4917
; The award of a prize kind (crane, ladder): a form noted, or the lives counter raised.
.entry func_18_4917
.org $4897
; The crane's catch test of slot DE: a prize within the claw's window is held (sA7B2 = 1).
.entry func_18_4897
.include "catch_award.inc"

.org $4EAF
; Caps the lives counter at 99 (sA22C = 0x99) after a BCD carry.
.entry func_18_4eaf
.org $4DC7
; The bonus games' award by sA7A8: a form, or lives or points added; the save record stored.
.entry func_18_4dc7
.include "prize_award.inc"

.org $4EE6
; Bonus games' tile animation: with a result, three BG tiles take turns every 4th frame.
.entry func_18_4ee6
.include "tile_animation.inc"

.org $506D
; The sprite buffer rebuilt from the 16 sprite records of 0xA6B5.
.entry func_18_506d
.org $4EB5
; The bonus marker's X (record 5) from a table by the picture's movement counter.
.entry func_18_4eb5
.include "sprite_records.inc"

.org $5147
; Draws the block list of 0xA7D0 into the BG map (second drawer, for the bank-0F screens).
.entry func_18_5147
.org $50DD
; Draws the block list of 0xA7D0 into the BG map (first drawer, for this bank's machines).
.entry func_18_50dd
.include "block_drawing.inc"

; The marker tables, the award sounds, the bonus games' prize tables and picture symbols, the hop
; list and the slow-down steps.
.data $4F5A, $506C
; The sprite patterns' pointer table and the patterns; the blocks of the first drawer.
.data $51B1, $5212
; The rest of the bank below the award tails: the drawers' block tables and tile lists, the
; bank-0F screens' pattern table and patterns, the paths.
.data $5213, $723F

; B = X, C = Y, E = the pattern number, HL = the pattern table: the pattern's sprites are
; appended to the sprite buffer from entry 4 on (the first four entries belong to the screens).
; The bound is 40 entries, so the last four land past the buffer's end.
.body $509B, $50DC
.entry func_18_509b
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
    ld de, sA110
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
