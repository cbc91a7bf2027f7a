; The level's block map and block positions (bank 0).
;
; The block map holds one block kind per 16 x 16-pixel block: 48 rows of 256 at 0xB000-0xDFFF.
; A position is two 16-bit numbers of world pixels, Y at 0xFFB7/0xFFB8 and X at 0xFFB9/0xFFBA;
; only bits 4-11 count for the block, and nothing is clamped. The background map (32 x 32
; tiles of 8 pixels) wraps every 256 pixels, so its address uses the low bytes alone.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; A = the kind of the block at the position, HL = its address; B-E kept; carry clear, zero only
; in column 0.
.body $1F2F, $1F50
.entry func_1f2f
    ldh a, [hFFB8]
    and $0F
    swap a
    ld h, a
    ldh a, [hFFB7]
    swap a
    and $0F
    or h
    add $B0                 ; 8 bits: rows past the map read what lies there
    ld h, a
    ldh a, [hFFBA]
    and $0F
    swap a
    ld l, a
    ldh a, [hFFB9]
    swap a
    and $0F
    or l
    ld l, a
    ld a, [hl]
    ret
.assert $1F51
.endbody

; Per-level tables of one byte per level: region bits and flags of the level start.
.data $1F71, $1F90
.data $1F91, $1FB0

; A = the background-map tile at the position (the second map at 0x9C00 when 0xA207 bit 3 is
; set), HL = its address; it is read twice, each after a wait for mode 0, and the two ANDed.
; Nothing calls it.
.body $1FB1, $1FD1
.entry func_1fb1
    call func_200c
    ld a, [sA207]
    bit 3, a
    jr z, .wait_1
    ld a, h
    add $04
    ld h, a
    ld [sA206], a
.wait_1:
    ldh a, [rSTAT]
    and $03
    jr nz, .wait_1
    ld b, [hl]
.wait_2:
    ldh a, [rSTAT]
    and $03
    jr nz, .wait_2
    ld a, [hl]
    and b
    ret
.assert $1FD2
.endbody

; HL = the background-map address of the position (row (Y - 16) / 8, column (X - 8) / 8 of the
; low bytes), also at 0xA205/0xA206; A = H, B = 8, DE = 0x20.
.body $200C, $202E
.entry func_200c
    ldh a, [hFFB7]
    sub $10
    ld b, $08
    ld de, $0020
    ld hl, $97E0
.row:
    add hl, de
    sub b
    jr nc, .row
    ldh a, [hFFB9]
    sub $08
    rrca
    rrca
    rrca
    and $1F
    add l
    ld l, a
    ld [sA205], a
    ld a, h
    ld [sA206], a
    ret
.assert $202F
.endbody

; The position back from a background-map address at 0xA205/0xA206: Y = 8 x row - 8 (rows 0
; and 1 give 0xFB and 0x03), X = 8 x column + 8, the low bytes only. Nothing calls it.
.body $202F, $2057
.entry func_202f
    ld a, [sA206]
    ld d, a
    ld a, [sA205]
    ld e, a
    ld b, $04
.shift:
    rr d
    rr e
    dec b
.assert $203E
    jr nz, .shift
    ld a, e
    sub $84
    and $FE
    rlca
    rlca
    add $08
    ldh [hFFB7], a
    ld a, [sA205]
    and $1F
    add a
    add a
    add a
    add $08
    ldh [hFFB9], a
    ret
.assert $2058
.endbody
