; Colour fades of the bank-0F screens through the WRAM-bank-2 buffers wD200 (BG) and wD240
; (OBJ), which the VBlank colour service uploads on request 4: a brightening of every colour by
; a per-channel amount with saturation, a step towards white, the four-step fade back from near
; white to the saved colours, and the white set written straight into all sixteen palettes.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; Both buffers 10 steps brighter, and their upload requested.
.body $7700, $779E
.entry func_0f_7700
    push de
    ld a, $02
    ld [rSVBK], a       ; absolute, as the stores of the tail: the entry 0x7725 lands
    call func_0f_7725
.assert $7709
.brighten:
    call func_0f_773e
.assert $770C
    call func_0f_7732
.assert $770F
.request:
    ld a, $D2           ; OBJ palettes from wD240
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    pop de
    ld a, $00
    ld [rSVBK], a
    ret

.assert $7725
; The amounts of a 10-step brightening: hFFE8 = 0x0A, hFFE9 = 0x14, hFFEA = 0x28.
.entry func_0f_7725
    ld a, $0A
    ldh [hFFE8], a
    ld a, $14
    ldh [hFFE9], a
    ld a, $28
    ldh [hFFEA], a
    ret

; The 32 colours of wD240 (0x7732) or wD200 (0x773E) brightened by hFFE8 (red), hFFE9 (green
; x 2) and hFFEA (blue x 4), each channel held at its maximum. rSVBK = 2 is the caller's.
.assert $7732
.entry func_0f_7732
    push af
    push bc
    push hl
    push de
    ld hl, wD240
    ld d, $20
    jp func_0f_773e.colour          ; absolute: the second entry lands at 0x773E
.assert $773E
; Brightens the 32 colours of the BG buffer 0xD200 by the amounts, with saturation.
.entry func_0f_773e
    push af
    push bc
    push hl
    push de
    ld hl, wD200
    ld d, $20
.assert $7747
.colour:
    ld a, [hl]          ; red
    and $1F
    ld b, a
    ldh a, [hFFE8]
    add b
    cp $20
    jr c, .red
    ld a, $1F
.red:
    ldh [hFFEB], a
    ld a, [hl+]         ; green x 2, from both bytes
    and $E0
    swap a
    ld b, a
    ld a, [hl]
    and $03
    swap a
    or b
    and $3E
    ld b, a
    ldh a, [hFFE9]
    add b
    cp $40
    jr c, .green
    ld a, $3E
.green:
    ldh [hFFEC], a
    ld a, [hl+]         ; blue x 4
    and $7C
    ld b, a
    ldh a, [hFFEA]
    add b
    cp $80
    jr c, .blue
    ld a, $7C
.blue:
    ldh [hFFED], a
    dec hl
    dec hl
    ldh a, [hFFEC]
    swap a
    and $E0
    ld b, a
    ldh a, [hFFEB]
    or b
    ld [hl+], a
    ldh a, [hFFEC]
    swap a
    and $03
    ld b, a
    ldh a, [hFFED]
    or b
    ld [hl+], a
    dec d
    jr nz, .colour
    pop de
    pop hl
    pop bc
    pop af
    ret
.endbody

.unreached $779F, $77A0

; Step E of the fade back from near white: step 1 saves the colours and adds 30, steps 2 and 3
; restore them and add 20 and 10, any other step restores them as they are.
.body $77A1, $7813
.entry func_0f_77a1
    push de
    ld a, $02
    ld [rSVBK], a
    ld a, e
    cp $01
    jr nz, .not_1
    ld hl, wD200
    ld de, wD180
    ld bc, $0080
    call func_0336
.assert $77B8
    ld a, $1E
    ldh [hFFE8], a
    ld a, $3C
    ldh [hFFE9], a
    ld a, $78
    ldh [hFFEA], a
    jp func_0f_7700.brighten
.not_1:
    cp $02
    jr nz, .not_2
    ld hl, wD180
    ld de, wD200
    ld bc, $0080
    call func_0336
.assert $77D7
    ld a, $14
    ldh [hFFE8], a
    ld a, $28
    ldh [hFFE9], a
    ld a, $50
    ldh [hFFEA], a
    jp func_0f_7700.brighten
.not_2:
    cp $03
    jr nz, .restore
    ld hl, wD180
    ld de, wD200
    ld bc, $0080
    call func_0336
.assert $77F6
    ld a, $0A
    ldh [hFFE8], a
    ld a, $14
    ldh [hFFE9], a
    ld a, $28
    ldh [hFFEA], a
    jp func_0f_7700.brighten
.restore:
    ld hl, wD180
    ld de, wD200
    ld bc, $0080
    call func_0336
.assert $7811
    jp func_0f_7700.request
.endbody

; The white set straight into the 8 BG and 8 OBJ palettes, a byte per blank; then colour
; request 7 (the tile block by sA21A).
.body $7873, $78AC
.entry func_0f_7873
    ld a, $02
    ld [rSVBK], a       ; absolute, as the one below
    ld hl, wD300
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
    ld hl, wD300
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
    ld a, $00
    ld [rSVBK], a
    ld a, $07
    ld [hFFF8], a       ; absolute
    ret
.endbody

; The white set the same way, then the four-step fade in.
.body $78AD, $78E4
.entry func_0f_78ad
    ld a, $02
    ld [rSVBK], a
    ld hl, wD300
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
    ld hl, wD300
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
    ld a, $00
    ld [rSVBK], a
.assert $78E1
    call func_0f_6a9a
.assert $78E4
    ret
.endbody
