; The save records (bank 0): three records of 0x4A bytes at 0xA000, 0xA050 and 0xA0A0 in battery
; RAM, each the progress area 0xA840-0xA87F, five counters, a sum byte over the 0x45 bytes
; before it and the marker 12 34 56 78.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The record at HL checked, and rebuilt as the default record when its sum or marker is wrong.
; The default's sum byte (2) does not match its bytes (their sum is 5): a rebuilt record is
; rebuilt again at every check until it has been written once. Returns DE = the record, A = 0x78.
.body $28EC, $2933
.entry func_28ec
    ld d, h
    ld e, l
    ld c, $00
    ld b, $45
.sum:
    ld a, [hl+]
    add c
    ld c, a
    dec b
    jr nz, .sum
    ld a, [hl+]
    cp c
    jr nz, .rebuild
    ld a, [hl+]
    cp $12
    jr nz, .rebuild
    ld a, [hl+]
    cp $34
    jr nz, .rebuild
    ld a, [hl+]
    cp $56
    jr nz, .rebuild
    ld a, [hl+]
    cp $78
    jr nz, .rebuild
    ld h, d
    ld l, e
    ret
.rebuild:
    ld h, d
    ld l, e
    xor a
    ld b, $40
.progress:
    ld [hl+], a
    dec b
    jr nz, .progress
    ld [hl+], a
    ld [hl+], a
    ld [hl+], a
    ld a, $05                   ; five lives
    ld [hl+], a
    xor a
    ld [hl+], a
    ld a, $02
    ld [hl+], a
    ld a, $12
    ld [hl+], a
    ld a, $34
    ld [hl+], a
    ld a, $56
    ld [hl+], a
    ld a, $78
    ld [hl], a
    ret
.assert $2934
.endbody

; The record of slot sA2A3 written from the progress area and the counters, with its sum; the
; marker is left as it is. Returns HL = the sum byte, C = the sum.
.body $2934, $2973
.entry func_2934
    ld a, [sA2A3]               ; 0x50 * slot as (5 * slot) nibble-swapped
    ld e, a
    add a
    add a
    add e
    swap a
    ld e, a
    ld d, $00
    ld hl, sA000
    add hl, de
    ld c, $00
    ld de, sA840
    ld b, $40
.progress:
    ld a, [de]
    ld [hl+], a
    add c
    ld c, a
    inc de
    dec b
    jr nz, .progress
    ld a, [sA262]
    ld [hl+], a
    add c
    ld c, a
    ld a, [sA263]
    ld [hl+], a
    add c
    ld c, a
    ld a, [sA2C5]
    ld [hl+], a
    add c
    ld c, a
    ld a, [sA22C]
    ld [hl+], a
    add c
    ld c, a
    ld a, [sA28D]
    ld [hl+], a
    add c
    ld c, a
    ld a, c
    ld [hl], a
    ret
.assert $2974
.endbody
