; Removing the current object and counting defeats.
;
; 16:72D7 takes the object out of the table. The removal mode sAF26 says what happens to the
; object's entry in the level list: 0 (plain removal) marks it spawnable again (0x10 for a block
; whose item was revealed, else 0x00), 1 (defeated) and 2 (for good) leave it spent. An active
; object removed as defeated is counted. The record is cleared, so the slot is free once the
; engine copies it back, and the slot is finished for this pass.
;
; 16:731D counts one defeat in the two-digit BCD count sA28D; every hundredth defeat brings an
; object of kind 0x1A at the camera and sound 8.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $72D7, $731C
; Removes the current object: its list entry freed or spent by sAF26, a defeat counted.
.entry func_16_72d7
    ld a, [sAF26]
    and a
    jr nz, .counts
    ldh a, [hFFD6]          ; 0xAD and above: created by another object, not from the list
    cp $AD
    jr nc, .counts
    ld d, a
    ldh a, [hFFD7]
    ld e, a
    ldh a, [hFFD2]
    cp $10
    jr z, .rearm
    xor a
.rearm:
    ld [de], a
.counts:
    ldh a, [hFFD8]          ; status 1: loaded only
    dec a
    jr nz, .active
    ld hl, sAF40
    dec [hl]
    jr .clear
.active:
    ld a, [sAF41]
    dec a
    ld [sAF41], a
    ld a, [sAF26]
    cp $01
    call z, func_16_731d
.clear:
    ld hl, hFFD0
    ld b, $20
    xor a
.wipe:
    ld [hl+], a
    dec b
    jr nz, .wipe
    ld a, $02
    ld [sAF3E], a
    xor a
    ld [sAF26], a
    ret
.assert $731D
.endbody

.body $731D, $7339
; Counts a defeat in sA28D (BCD); every hundredth brings an object of kind 0x1A and sound 8.
.entry func_16_731d
    ld a, [sA28D]
    add $01
    daa
    ld [sA28D], a
    ret nz
    ld a, $1C
    ld [sAF37], a
    ld a, $1A
    ld [sAF36], a
    call func_16_7346
    ld a, $08
    ld [sA460], a
    ret
.assert $733A
.endbody
