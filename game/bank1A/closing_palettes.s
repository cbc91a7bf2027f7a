; The colours of the closing sequence's parts. Three steps end here instead of returning: the
; new sub-state is stored, a BG palette set and the OBJ set are written to palette memory, and
; for the second picture its attribute map goes to VRAM bank 1. Every byte waits for the LCD
; to leave modes 2 and 3; the RET returns to the state handler.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $1A

; The sub-state moves on; its new value picks the colours (8: the second picture with its
; attribute map, 9: the text part's, anything else none).
.body $5E00, $5E0F
.entry func_1a_5e00
    ld a, [sA2DD]
    inc a
    cp $08
    jr z, func_1a_5e6c
    cp $09
    jr z, func_1a_5e10
    ld [sA2DD], a
    ret
.assert $5E10
.endbody

; A = the new sub-state: BG set 0x5F01 and the OBJ set.
.body $5E10, $5E3D
.entry func_1a_5e10
    ld [sA2DD], a
    ld hl, $5F01
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.bg:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld hl, $5F81
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.obj:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    ret
.assert $5E3E
.endbody

; A = the new sub-state: BG set 0x5F41 and the OBJ set.
.body $5E3E, $5E6B
.entry func_1a_5e3e
    ld [sA2DD], a
    ld hl, $5F41
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.bg:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld hl, $5F81
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.obj:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    ret
.assert $5E6C
.endbody

; A = 8: BG set 0x5EC1, the OBJ set, and the second picture's attributes for map rows 0-20.
.body $5E6C, $5EC0
.entry func_1a_5e6c
    ld [sA2DD], a
    ld hl, $5EC1
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.bg:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld hl, $5F81
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.obj:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    ld hl, $5FC1
    ld bc, $02A0
    ld de, $9800
    push hl
    ld hl, rVBK
    set 0, [hl]         ; VRAM bank 1: a copy the VBlank handler serves meanwhile lands there too
    pop hl
.attributes:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .attributes
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .attributes
    ld hl, rVBK
    res 0, [hl]
    ret
.assert $5EC1
.endbody

; Three BG sets, the OBJ set, the attribute map (21 rows of 32) and what follows it.
.data $5EC1, $6280
