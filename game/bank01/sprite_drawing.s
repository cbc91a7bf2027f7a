; Sprite drawing entries of bank 01: the metasprite drawer's bank choice and its way back, the
; hexadecimal number writer, and the two routines that blank the sprite buffer.
;
; Every routine appends to the sprite buffer 0xA100 at the low byte in hFF8D; none checks the
; buffer's end, the callers keep a frame's sprites within 40.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

; The drawer itself lives twice, at 2C:5D62 and 2D:5E16, each copy reading the metasprite tables
; of its own bank; the low nibble of the colour variant flag picks the copy. The copy far-jumps
; back to 0x4672, whose RET returns to whoever called 0x5297.
.body $465A, $4672
.entry func_01_465a
    ldh a, [hFFF6]
    and $0F
    cp $01
    jr nz, .first_set
    ld a, $2D
    ld hl, $5E16
    jp func_191a
.first_set:
    ld a, $2C
    ld hl, func_2c_5d62
    jp func_191a
.assert $4672
; A RET: where the far jumps of the sprite drawers come back to bank 01.
.entry func_01_4672
    ret
.endbody

; hFFC6 as two hexadecimal digits (tiles 0x80-0x8F), high digit first, 8 pixels apart; 0x5272
; writes the low digit alone. Y from hFFC4, attribute byte hFFC7; hFFC5 moves on by 8 per digit.
.body $5267, $5299
.entry func_01_5267
    ldh a, [hFFC6]
    swap a
    and $0F
    add $80
    call func_01_527c
.assert $5272
; The low digit of hFFC6 alone as a digit sprite (tile 0x80 + digit).
.entry func_01_5272
    ldh a, [hFFC6]
    and $0F
    add $80
    call func_01_527c
.assert $527B
    ret

; One sprite: tile A at (hFFC4, hFFC5).
.assert $527C
.entry func_01_527c
    ldh [hFF98], a
    ldh a, [hFF8D]
    ld l, a
    ld h, high(sA100)
    ldh a, [hFFC4]
    ld [hl+], a
    ldh a, [hFFC5]
    ld [hl+], a
    add $08
    ldh [hFFC5], a
    ldh a, [hFF98]
    ld [hl+], a
    ldh a, [hFFC7]
    ld [hl+], a
    ld a, l
    ldh [hFF8D], a
    ret

; The metasprite drawer: hFFC6 at (hFFC4, hFFC5), attribute control hFFC7, priority hFFBB.
.assert $5297
.entry func_01_5297
    jp func_01_465a
.assert $529A
.endbody

; Blanks what the previous frame drew beyond this frame's sprites (a zero Y hides a sprite), then
; remembers this frame's end for the next call. With both ends equal the first free entry's Y is
; still cleared.
.body $52E7, $530C
.entry func_01_52e7
    ldh a, [hFF8D]
    ld b, a
    ld a, [sA26E]
    ld c, a
    cp b
    jr c, .keep
    ldh a, [hFF8D]
    ld l, a
    ld h, high(sA100)
.blank:
    xor a
    ld [hl+], a
    ld a, l
    cp c
    jr c, .blank
.keep:
    ldh a, [hFF8D]
    ld [sA26E], a
    ret

; The whole buffer, all 40 entries.
.assert $5302
.entry func_01_5302
    ld hl, sA100
.clear:
    xor a
    ld [hl+], a
    ld a, l
    cp $A0
    jr c, .clear
    ret
.assert $530D
.endbody
