; The metasprite drawer, second copy (bank 0x2C holds the first): bank 01's entry 0x5297
; far-jumps here at 0x5E16 for colour variant 1, so this copy reads the metasprite tables of this
; bank. It appends the metasprite's sprites to the sprite buffer and far-jumps back to 01:4672,
; whose RET returns to whoever called 0x5297.
;
; Metasprite n is found through entry n of one of this bank's two pointer tables, little-endian
; addresses of its record list in this bank. A record is Y offset, X offset, tile, attribute; a
; record whose first byte is 0x80 ends the list. Nothing here checks the sprite buffer's end:
; the callers keep a frame's sprites within 40.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $2D

; The pointer tables: 0x4000 while the graphics set selector's high nibble is 0, else 0x6000.
.data $4000, $41FF
.data $6000, $61FF

.body $5E04, $5E72
; The drawer is laid out after 18 bytes of zero padding; as code they are NOPs that run into it.
.entry func_2d_5e04
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    nop
.assert $5E16

; Metasprite hFFC6 at (hFFC4, hFFC5) into the buffer at hFF8D. hFFC7 non-zero adds the palette
; offset to every attribute; hFFBB = 0 puts every sprite behind the background. The three reads
; of the buffer position and the base use the three-byte form so that the palette call returns at
; 0x5E57; from the record loop on the code is bank 0x2C's, byte for byte.
    ldh a, [hFFC6]
    ld e, a
    ld d, $00
    sla e
    rl d
    ld a, [sA21A]
    and $F0
    jr nz, .second_table
    ld hl, $4000
    jr .pointer
.second_table:
    ld hl, $6000
.pointer:
    add hl, de
    ld a, [hl+]
    ld e, a
    ld d, [hl]
    ld a, [hFF8D]
    ld l, a
    ld h, high(sA100)
    ld a, [hFFC4]
    ld b, a
    ld a, [hFFC5]
    ld c, a
.record:
    ld a, [de]
    cp $80
    jr z, .done
    add b
    ld [hl+], a
    inc de
    ld a, [de]
    add c
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl+], a
    inc de
    ldh a, [hFFC7]
    and a
    jr z, .as_stored
    call func_2d_5e73
.assert $5E57
    jr .attribute
.as_stored:
    ld a, [de]
.attribute:
    ld [hl], a
    ldh a, [hFFBB]
    and a
    jr nz, .next
    ld a, [hl]
    or $80
    ld [hl], a
.next:
    inc hl
    ld a, l
    ldh [hFF8D], a
    inc de
    jr .record
.done:
    ld a, $01
    ld hl, $4672
.assert $5E70
    jp func_191a
.assert $5E73
.endbody

; A = the attribute byte at DE plus the palette offset, bits 1-2 of the countdown's low byte
; (the offset steps every second frame while the countdown runs, so the figure cycles through four
; palettes). Interrupts are held off for the read and are on again after the RET, whatever they
; were. BC, DE and HL are kept.
.body $5E73, $5E81
.entry func_2d_5e73
    di
    ld a, [sA272]
    rr a                        ; the two-byte rotate: the routine is 15 bytes long
    and $03
    push bc
    ld b, a
    ld a, [de]
    add b
    pop bc
    ei
    ret
.assert $5E82
.endbody
