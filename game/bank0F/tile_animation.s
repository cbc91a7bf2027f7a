; VBlank jobs that animate background tiles by rewriting their pixels while the picture is
; blanked: the map screen's four rotating strips, and the tile frames of area screens 1, 2
; and 5. They write video RAM without waiting on rSTAT, so they must run first in the blank.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; Mode 0: one pixel row r (the counter's low three bits) of all four strips rotates by one
; pixel, even rows to the right, odd rows to the left; the buffers at sA700 mirror the tiles,
; so each row is read from them. Strips 1 and 2 rotate plane 0 only, 3 and 4 both planes.
.body $6853, $69EB
.entry func_0f_6853
    ld a, [sA689]
    inc a
    ld b, a
    ld [sA689], a
    and $07
    rlca
    ld e, a
    ld d, $00
.assert $6861
    bit 0, b
    jp nz, .left
.assert $6866
    ld h, $88           ; strip 1
    ld bc, sA700
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    srl a
    rr d
    rla
    rrca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $6886
    ld h, $89           ; strip 2
    ld bc, sA720
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    srl a
    rr d
    rla
    rrca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $68A6
    ld h, $8C           ; strip 3
    ld bc, sA740
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    srl a
    rr d
    rla
    rrca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $68C6
    ld h, $8D           ; strip 4
    ld bc, sA760
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    srl a
    rr d
    rla
    rrca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $68E6
    set 0, e            ; plane 1 of strips 3 and 4
.assert $68E8
    ld h, $8C
    ld bc, sA740
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    srl a
    rr d
    rla
    rrca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $6908
    ld h, $8D
    ld bc, sA760
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    srl a
    rr d
    rla
    rrca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $6928
    ret

.assert $6929
.left:
    ld h, $88           ; strip 1
    ld bc, sA700
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    sla a
    rl d
    rra
    rlca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $6949
    ld h, $89           ; strip 2
    ld bc, sA720
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    sla a
    rl d
    rra
    rlca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $6969
    ld h, $8C           ; strip 3
    ld bc, sA740
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    sla a
    rl d
    rra
    rlca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $6989
    ld h, $8D           ; strip 4
    ld bc, sA760
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    sla a
    rl d
    rra
    rlca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $69A9
    set 0, e
.assert $69AB
    ld h, $8C
    ld bc, sA740
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    sla a
    rl d
    rra
    rlca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $69CB
    ld h, $8D
    ld bc, sA760
    ld a, e
    or $F0
    ld l, a
    ld a, c
    add e
    ld c, a
    ld a, [bc]
    ld d, a
    set 4, c
    ld a, [bc]
    sla a
    rl d
    rra
    rlca
    ld [hl], a
    ld [bc], a
    res 4, c
    res 4, l
    ld a, d
    ld [hl], a
    ld [bc], a
.assert $69EB
    ret
.endbody

; Mode 1: every 14th frame while bit 7 of sA86F is set, the next frame of a 64-step sequence
; into tiles 0x8E, 0x8F, 0x9E, 0x9F.
.body $6C7D, $6CB4
.entry func_0f_6c7d
    ld a, [sA86F]
    bit 7, a
    ret z
    ld a, [sA7BE]
    inc a
    cp $0E
    jr c, .count
    xor a
.count:
    ld [sA7BE], a
    and a
    ret nz
.assert $6C91
    ld a, [sA7BF]
    inc a
    ld [sA7BF], a
    and $3F
    ld c, a
    ld b, $00
    ld hl, $6CB5        ; frame sequence
    add hl, bc
    ld a, [hl]
    ld e, $00           ; HL = 0x5300 + 64 x frame
    srl a
    rr e
    srl a
    rr e
    ld d, a
    ld hl, $5300
    add hl, de
    call func_3ea4
.assert $6CB4
    ret
.endbody

.data $6CB5, $6CF4

; Mode 2: the same with sA86C, an 8-step sequence, tiles 0x82, 0x83, 0x92, 0x93.
.body $6CF5, $6D2C
.entry func_0f_6cf5
    ld a, [sA86C]
    bit 7, a
    ret z
    ld a, [sA7BE]
    inc a
    cp $0E
    jr c, .count
    xor a
.count:
    ld [sA7BE], a
    and a
    ret nz
    ld a, [sA7BF]
    inc a
    ld [sA7BF], a
    and $07
    ld c, a
    ld b, $00
    ld hl, $6D2D
    add hl, bc
    ld a, [hl]
    ld e, $00
    srl a
    rr e
    srl a
    rr e
    ld d, a
    ld hl, $5800
    add hl, de
    call func_3ecb
.assert $6D2C
    ret
.endbody

.data $6D2D, $6D34

; Mode 5: one of four frames into the two tiles at 0x9000, by bits 4-5 of the frame counter;
; nothing on the frames whose counter has a low nibble of 0.
.body $6D35, $6D4B
.entry func_0f_6d35
    ld a, [sA69A]
    ld e, a
    and $0F
    ret z
    ld a, e
    and $30
    sla a
    ld c, a
    ld b, $00
    ld hl, $5C00
    add hl, bc
    call func_3ef2
.assert $6D4B
    ret
.endbody
