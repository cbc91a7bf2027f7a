; The three-digit counter as sprite patterns for area screen 8, and the map screen's strip
; buffers filled from the tiles just loaded, so that the strip rotation starts from them.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; Records 3, 4 and 5 show hundreds, tens and units (digit patterns 0x60-0x69).
.body $64EB, $650D
.entry func_0f_64eb
    ld a, [sA262]
    ld l, a
    ld a, [sA263]
    ld h, a
    ld a, h
    and $0F
    add $60
    ld [sA6C0], a
    ld a, l
    swap a
    and $0F
    add $60
    ld [sA6C3], a
    ld a, l
    and $0F
    add $60
    ld [sA6C6], a
    ret
.endbody

; The node level table, the open directions of each node, the object sets of the screens.
.data $650E, $6590
.data $6591, $65B9
.data $65BA, $67BD

; The four strip images from video RAM: tiles 0x8E/0x8F, 0x9E/0x9F, 0xCE/0xCF, 0xDE/0xDF.
.body $67BE, $67F1
.entry func_0f_67be
    ld hl, $88E0
    ld de, sA700
    ld c, $20
    call func_0f_67eb
.assert $67C9
    ld hl, $89E0
    ld de, sA720
    ld c, $20
    call func_0f_67eb
.assert $67D4
    ld hl, $8CE0
    ld de, sA740
    ld c, $20
    call func_0f_67eb
.assert $67DF
    ld hl, $8DE0
    ld de, sA760
    ld c, $20
    call func_0f_67eb
.assert $67EA
    ret

; C bytes (0: 256) from HL to DE.
.entry func_0f_67eb
.loop:
    ld a, [hl+]
    ld [de], a
    inc de
    dec c
    jr nz, .loop
    ret
.endbody
