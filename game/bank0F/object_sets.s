; The object sets of the bank-0F screens: a screen's set fills the 16 sprite records and the
; block list, the records become sprites and the blocks are drawn into the background map. The
; records are drawn again whenever a screen has moved them.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; The sprite buffer from entry 5 on is rebuilt from the records; entries 0-4 (the marker and
; the sprite beside it) stay. Appended sprites start at entry 8.
.body $6277, $62A1
.entry func_0f_6277
    xor a
    ld hl, sA114
    ld d, $8C
.clear:
    ld [hl+], a
    dec d
    jr nz, .clear
    ld a, $04
    ld [sA782], a
    ld hl, sA6B5
    ld a, $10
.assert $628B
.record:
    push af
    push hl
    ld b, [hl]
    inc hl
    ld c, [hl]
    inc hl
    ld e, [hl]
    ld a, e
    cp $FF
    call nz, func_3f75  ; the record as a sprite pattern (bank 0x18)
.assert $6298
    pop hl
    ld bc, $0003
    add hl, bc
    pop af
    dec a
    jr nz, .record
    ret
.endbody

; DE = the object set (bank 0x0F): sprite records up to a record starting with 0xFF (or 16),
; three bytes skipped, then the block list the same way. The blocks are drawn at once except
; on the crane and ladder screens, which draw their own.
.body $62A2, $62F6
.entry func_0f_62a2
    xor a
    ld [sA781], a
    ld hl, sA6B7
    ld b, $30
    ld a, $FF
.clear_records:
    ld [hl+], a
    dec b
    jr nz, .clear_records
    ld hl, sA7D0
    ld b, $30
    ld a, $FF
.clear_blocks:
    ld [hl+], a
    dec b
    jr nz, .clear_blocks
    ld hl, sA6B5
    ld c, $10
.assert $62C1
.sprite:
    ld a, [de]
    cp $FF
    jr z, .sprites_done
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl+], a
    inc de
    dec c
    jr nz, .sprite
.sprites_done:
    push de
    call func_0f_6277
.assert $62D5
    pop de
    inc de
    inc de
    inc de
    ld hl, sA7D0
    ld c, $10
.assert $62DE
.block:
    ld a, [de]
    cp $FF
    jr z, .blocks_done
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl+], a
    inc de
    dec c
    jr nz, .block
.blocks_done:
    ld a, [sA68B]
    cp $0D
    call c, func_3f8e   ; the block list drawn (bank 0x18)
.assert $62F6
    ret
.endbody
