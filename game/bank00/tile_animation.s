; The animated background tiles, stepped from the VBlank handler: tiles 0x20-0x23 of the signed
; tile area (0x9200) get the next of four phases of the level's frame set from bank 0x1D. The
; bank is written without the shadow: the VBlank handler maps the shadow's bank again on its way
; out.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; 0xA299: low nibble the frame set + 1, high nibble half the frames between steps.
.body $3873, $38B8
.entry func_3873
    ld a, [sA299]
    and a
    ret z
    dec a
    and $0F
    ld d, a
    ld a, [sA299]
    swap a
    and $0F
    add a
    ld b, a
    ld a, $1D
    ld [MBC_BANK], a
    ld a, [sA298]
    cp b
    ret c
    ld hl, sA298
    ld [hl], $00
    ld a, [sA2CD]
    inc a
    and $03
    ld [sA2CD], a
    ld l, a                 ; the phase's 0x40 bytes
    ld h, $00
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    ld a, d                 ; in the set at 0x6680 + 0x100 per set
    add $66
    ld d, a
    ld e, $80
    add hl, de
    ld de, $9200
    ld b, $40
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy
    ret
.assert $38B9
.endbody
