; The palettes of the level that starts, called from 0x1974 with this bank mapped: its BG set into
; 0xD200, its OBJ set (0x1000 higher) for the pointer, and the requests for both and then for the
; level's tile blocks.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $26

.body $7CD6, $7D16
; Per-level palettes: the level's BG set into 0xD200, its OBJ pointer, requests 4 then 7.
.entry func_26_7cd6
    ld a, [sA269]
    add a
    add a
    ; HL = 16 x A: 0x40 bytes per level, the index taken modulo 64.
    ld b, a
    and $F0
    swap a
    ld h, a
    ld a, b
    and $0F
    swap a
    ld l, a
    ld de, $4000
.assert $7CEA
    add hl, de
    push hl
    ld a, $02
    ld [rSVBK], a
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7CFA
    ld a, $00
    ld [rSVBK], a
    pop hl
.assert $7D00
    ld bc, $1000
    add hl, bc
    ld a, h
    ld [sA1DE], a
    ld a, l
.assert $7D09
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    ld a, $07
    ld [hFFF7], a
.assert $7D16
    ret
.endbody
