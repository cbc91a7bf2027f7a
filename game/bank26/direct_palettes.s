; The two bank-0F screens that write their palettes themselves, with the LCD off: the attribute
; map from bank 0x37, all BG and OBJ palettes one byte per wait, and back to the screen's set-up
; with the arguments of its tile copy (19:5000, 0x1000 bytes to 0x8800) on the stack and in BC
; and DE. The first also shows the white set first. 0x7D57 is the trip to bank 0x37 for an
; attribute map, shared with the picture hook.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $26

.body $78F0, $7968
; The ladder screen's palette hook: white set, attribute map, its BG and OBJ palettes.
.entry func_26_78f0
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.white_bg:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .white_bg
    ld hl, wD300
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.white_obj:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .white_obj
    ld a, $00
    ld [rSVBK], a
    ld hl, $6A40
.assert $7927
    call func_26_7d57
.assert $792A
    ld hl, $749A
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.bg:
    ldh a, [rSTAT]
    and $02
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld hl, $74DA
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.obj:
    ldh a, [rSTAT]
    and $02
    jr nz, .obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    ld a, $19
    ld bc, $1000
    ld hl, $5000
    ld de, $8800
    push af
    push hl
    ld a, $0F
    ld hl, $75B8
    jp func_191a
.assert $7969
.endbody

.body $7C91, $7CD5
; The crane screen's palette hook: attribute map, its BG and OBJ palettes.
.entry func_26_7c91
    ld hl, $6800
.assert $7C94
    call func_26_7d57
.assert $7C97
    ld hl, $745A
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.bg:
    ldh a, [rSTAT]
    and $02
    jr nz, .bg
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .bg
    ld hl, $74DA
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.obj:
    ldh a, [rSTAT]
    and $02
    jr nz, .obj
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .obj
    ld a, $19
    ld bc, $1000
    ld hl, $5000
    ld de, $8800
    push af
    push hl
    ld a, $0F
    ld hl, $74C5
.assert $7CD3
    jp func_191a
.assert $7CD6
.endbody

; HL = an attribute map of bank 0x37: copied to VRAM bank 1 at 0x9800 by 37:7580, which comes
; back to the RET here.
.body $7D57, $7D60
.entry func_26_7d57
    push hl
    ld a, $37
    ld hl, func_37_7580
    jp func_191a
.assert $7D60
; Back from 37:7580: a RET to the hook that called 26:7D57.
.entry func_26_7d60
    ret
.endbody
