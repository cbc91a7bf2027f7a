; Services on the current-object record hFFD0-hFFEF and the object table: load and save of the
; slot that sAF28/sAF29 addresses, the contact box from the shape's box record, and the defaults
; of a kind.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; Any address within a slot's first 16 bytes names the slot: its low 5 bits cleared (slots are
; 32-byte aligned and never cross a page, so the page copy serves).
.body $41A7, $41F6
.entry func_02_41a7
    ld a, [sAF28]
    ld h, a
    ld a, [sAF29]
    and $F0
    ld l, a
    ld de, hFFD0
    ld b, $20
    call func_3caa
    ret
.assert $41BA
; Refreshes the contact box from the shape, then saves the record into its slot.
.entry func_02_41ba
    call func_02_41cf
.assert $41BD
; Saves the record hFFD0-hFFEF into the slot that sAF28/sAF29 name.
.entry func_02_41bd
    ld hl, sAF28
    ld a, [hl+]
    ld d, a
    ld a, [hl]
    and $F0
    ld e, a
    ld hl, hFFD0
    ld b, $20
    call func_3caa
    ret
.assert $41CF
; The contact box of shape hFFDB from the normal levels' box tables (the second set from level
; 0x0A on); the boss fights enter at 0x41DB with their own table.
.entry func_02_41cf
    ld a, [sAF06]
    and a
    ld hl, $4737
    jr z, func_02_41db
    ld hl, $4935
.assert $41DB
; The box refresh's common part: the 4 box bytes of shape hFFDB from the table at HL.
.entry func_02_41db
    ldh a, [hFFDB]
    ld c, a
    ld b, $00
    sla c
    rl b
    add hl, bc          ; the shape's pointer: shapes up to 0xFF reach 0x1FE bytes in
    ld e, [hl]
    inc hl
    ld d, [hl]
    ld hl, hFFE3
    ld a, [de]          ; top
    ld [hl+], a
    inc de
    ld a, [de]          ; bottom
    ld [hl+], a
    inc de
    ld a, [de]          ; left
    ld [hl+], a
    inc de
    ld a, [de]          ; right
    ld [hl], a
    ret
.assert $41F7
.endbody

; Kind defaults: the shape from the kind table, the attribute bits handed over in sAF38 (then
; consumed), record bytes 14-30 cleared. Objects not taken from the level's list keep theirs.
.body $4240, $426C
.entry func_02_4240
    ldh a, [hFFD6]
    cp $AD
    ret nc
    ld a, [sAF06]
    and a
    ld hl, $4B61
    jr z, .table
    ld hl, $4BC1
.table:
    ldh a, [hFFD5]
    ld e, a
    ld d, $00
    add hl, de
    ld a, [hl]
    ldh [hFFDB], a
    ld a, [sAF38]
    ldh [hFFDD], a
    ld hl, hFFDE
    ld b, $11
    xor a
.clear:
    ld [hl+], a
    dec b
    jr nz, .clear
    ld [sAF38], a
    ret
.assert $426D
.endbody

; The box pointer tables (one little-endian pointer per shape) of the two object sets, their box
; records and the two kind-defaults tables (one shape number per kind).
.data $4737, $4C30

; The boss fights' contact box: table 0x505B, then the common part.
.body $5048, $504D
.entry func_02_5048
    ld hl, $505B
    jp func_02_41db
.assert $504E
.endbody
