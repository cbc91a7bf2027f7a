; The colours of the four pictures of a bank-0F screen, with the LCD off (0F:7307 far-jumps here):
; every palette white at once, the picture's BG set in 0xD200 and the common OBJ set for the
; request that follows the tile block, the picture's attribute map from bank 0x37; then back to
; the screen with the arguments of its tile copy (19:4000, 0x1000 bytes to 0x8800). The picture
; is told by the first sprite's X (the cursor): 0x40, 0x58, 0x70, and anything else the first.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $26

.body $765A, $77EB
; The bonus games' palette hook: the picture's palettes by the entry's X (sA101).
.entry func_26_765a
    ld a, [sA21A]
    and $0F
    ld [sA21A], a
    ld a, [sA101]
    cp $28
    jp z, .picture_1
    cp $40
    jp z, .picture_2
    cp $58
    jp z, .picture_3
    cp $70
    jp z, .picture_4

.picture_1:
.assert $7679
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.white_bg_1:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_bg_1
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .white_bg_1
    ld hl, wD300
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.white_obj_1:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_obj_1
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .white_obj_1
    ld hl, $751A
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $76B4
    ld a, $76           ; 26:761A
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    ld a, $00
    ld [rSVBK], a
    ld hl, $6C80
    jp .tail

.picture_2:
.assert $76CE
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.white_bg_2:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_bg_2
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .white_bg_2
    ld hl, wD300
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.white_obj_2:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_obj_2
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .white_obj_2
    ld hl, $755A
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7709
    ld a, $76           ; 26:761A
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    ld a, $00
    ld [rSVBK], a
    ld hl, $6EC0
    jp .tail

.picture_3:
.assert $7723
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.white_bg_3:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_bg_3
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .white_bg_3
    ld hl, wD300
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.white_obj_3:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_obj_3
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .white_obj_3
    ld hl, $759A
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $775E
    ld a, $76           ; 26:761A
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    ld a, $00
    ld [rSVBK], a
    ld hl, $7100
    jp .tail

.picture_4:
.assert $7778
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
    ld a, $80
    ldh [rBCPS], a
    ld b, $40
.white_bg_4:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_bg_4
    ld a, [hl+]
    ldh [rBCPD], a
    dec b
    jr nz, .white_bg_4
    ld hl, wD300
    ld a, $80
    ldh [rOCPS], a
    ld b, $40
.white_obj_4:
    ldh a, [rSTAT]
    and $02
    jr nz, .white_obj_4
    ld a, [hl+]
    ldh [rOCPD], a
    dec b
    jr nz, .white_obj_4
    ld hl, $75DA
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $77B3
    ld a, $76           ; 26:761A
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    ld a, $00
    ld [rSVBK], a
    ld hl, $7340

.tail:
.assert $77CA
    call func_26_7d57
.assert $77CD
    ld a, $07
    ld [hFFF8], a
    ld a, $04
    ld [hFFF7], a
    ld a, $19
    ld bc, $1000
    ld hl, $4000
    ld de, $8800
    push af
    push hl
    ld a, $0F
    ld hl, $731B
.assert $77E9
    jp func_191a
.assert $77EC
.endbody
