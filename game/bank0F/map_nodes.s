; The map cursor as data: the node's record (view position and the two bytes for sA842 and
; sA843) from the node table of bank 0x18, a cursor value handed back by the colour hook after
; a restart in the other colour variant, and the level flags of the node's level.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; The node record, 8 bytes per node at 18:5EE6; X and Y stand big-endian in it. Interrupts
; are left disabled (the far reads disable them).
.body $6EA4, $6EEF
.entry func_0f_6ea4
    call func_0f_78e5
.assert $6EA7
    ld d, $00           ; DE = 8 x cursor
    sla a
    rl d
    sla a
    rl d
    sla a
    rl d
    ld e, a
    ld hl, $5EE6
    add hl, de
    ld a, $18
    call func_3e7b
.assert $6EBF
    ld [hFFBA], a       ; absolute, as the three below
    inc hl
    ld a, $18
    call func_3e7b
.assert $6EC8
    ld [hFFB9], a
    inc hl
    ld a, $18
    call func_3e7b
.assert $6ED1
    ld [hFFB8], a
    inc hl
    ld a, $18
    call func_3e7b
.assert $6EDA
    ld [hFFB7], a
    inc hl
    ld a, $18
    call func_3e7b
.assert $6EE3
    ld [sA842], a
    inc hl
    ld a, $18
    call func_3e7b
.assert $6EEC
    ld [sA843], a
    ret
.endbody

; The flag byte of the node's level: a level left unfinished gets bit 7 (unless sA2B4 says
; otherwise) and loses bit 3; a finished one (sA224) gets bit 3 when sA2A0 is 0xFF. Each change
; is saved at once. Nodes without a level (0xFE, 0xFF) change nothing.
.body $6EF0, $6F2A
.entry func_0f_6ef0
    ld a, [sA840]
    ld c, a
    ld b, $00
    ld hl, $650E        ; the level of each node
    add hl, bc
    ld a, [hl]
    cp $FE
    jp nc, .done        ; absolute: the save of this path returns to 0x6F18
    ld c, a
    ld hl, sA848
    add hl, bc
    ld a, [sA224]
    or a
    jr nz, .finished
    ld a, [sA2B4]
    or a
    jr nz, .unmark
    set 7, [hl]
.unmark:
    res 3, [hl]
    call func_2934
.assert $6F18
    ret
.finished:
    ld a, [sA2A0]
    inc a
    jr nz, .done
    set 3, [hl]
    call func_2934
.assert $6F24
    ret
.org $6F2A
.done:
.assert $6F2A
    ret
.endbody

; Bytes between the two returns that no path reaches.
.unreached $6F25, $6F29

; A cursor value left in sA1C7 is taken back for the nodes 0x26 and 0x44 only; sA1C7 is
; cleared unless the cursor already stands there. A = the cursor.
.body $78E5, $7904
.entry func_0f_78e5
    ld a, [sA1C7]
    or a
    jr z, .clear
    cp $26
    jr z, .take
    cp $44
    jr nz, .clear
.take:
    ld b, a
    ld a, [sA840]
    cp b
    ret z
    ld a, b
    ld [sA840], a
.clear:
    xor a
    ld [sA1C7], a
    ld a, [sA840]
    ret
.endbody

.unreached $7905, $7908
