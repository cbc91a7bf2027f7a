; The gate screen's palette fade and the file-select screen's colour-variant switch.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; Bytes before the final load that are not code.
.data $6FEE, $6FFF

; The fade's end: both palette memories straight from the table at 0x702B, one byte per wait for
; a mode in which the LCD leaves palette memory free. Returns with HL past the table.
.body $7000, $702A
.entry func_0c_7000
    ld hl, $702B
    ld a, $80                   ; colour 0 of palette 0, auto-increment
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
    ld hl, $702B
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
.assert $702B
.endbody

; The colours of the fade's end, for both palette memories.
.data $702B, $706A

; One frame of the fade, driven by the low byte of the VBlank countdown: a darkening step of both
; colour buffers when it reads 0x3F, 0x2F, 0x1F or 0x0F (uploaded at the next VBlank), the final
; palettes when it reads 0. A is not an input. DE and HL are kept.
.body $706B, $7117
.entry func_0c_706b
    ld a, [sA266]
    and a
    jp z, func_0c_7000
    and $0F
    cp $0F
    ret nz
    push de
    ; the WRAM bank and request writes in three-byte form and the zero as a load, to end at 0x709B
    ld a, $02
    ld [rSVBK], a
    call func_0c_709c
    call func_0c_70b5
    call func_0c_70a9
    ld a, $D2                   ; the sprite colours from 0xD240
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    pop de
    ld a, $00
    ld [rSVBK], a
    ret

; One step's amounts: red in red units, green in half units, blue in quarter units (the scale at
; which the darkening takes each part).
.assert $709C
.entry func_0c_709c
    ld a, $10
    ldh [hFFE8], a
    ld a, $08
    ldh [hFFE9], a
    ld a, $10
    ldh [hFFEA], a
    ret

; Darkens the 32 colours of a buffer in WRAM bank 2 by the step's amounts, each part stopping at
; 0: 0xD240 (sprites) from here, 0xD200 (background) from 0x70B5. Every register is kept.
.assert $70A9
.entry func_0c_70a9
    push af
    push bc
    push hl
    push de
    ld d, $20
    ld hl, wD240
    jp func_0c_70b5.colour      ; a three-byte jump, to start the second entry at 0x70B5
.assert $70B5
; Darkens the 32 colours of the BG buffer 0xD200 by the step amounts.
.entry func_0c_70b5
    push af
    push bc
    push hl
    push de
    ld d, $20
    ld hl, wD200
.colour:
    ; red: bits 0-4 of the low byte
    ld a, [hl]
    and $1F
    ld b, a
    ldh a, [hFFE8]
    ld c, a
    ld a, b
    sub c
    cp $20
    jr c, .red
    xor a
.red:
    ldh [hFFEB], a
    ; green times two: bits 5-7 of the low byte and bits 0-1 of the high byte, brought together
    ; in bits 1-5
    ld a, [hl+]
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
    ld c, a
    ld a, b
    sub c
    cp $40
    jr c, .green
    xor a
.green:
    ldh [hFFEC], a
    ; blue times four: bits 2-6 of the high byte
    ld a, [hl]
    and $7C
    ld b, a
    ldh a, [hFFEA]
    ld c, a
    ld a, b
    sub c
    cp $80
    jr c, .blue
    xor a
.blue:
    ldh [hFFED], a
    ; the parts back in their places, low byte first
    ldh a, [hFFEC]
    swap a
    ld b, a
    and $E0
    ld c, a
    ldh a, [hFFEB]
    or c
    dec hl
    ld [hl+], a
    ld a, b
    and $03
    ld c, a
    ldh a, [hFFED]
    or c
    ld [hl+], a
    dec d
    jr nz, .colour
    pop de
    pop hl
    pop bc
    pop af
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $7117
.endbody

; The colour-variant switch, armed by the file-select screen's walk off the right edge (high
; nibble of hFFF6 = 1): the other variant, its tile block reloaded at the next VBlank, a sound and
; the walk back left. Returns A = the buttons newly pressed.
.body $7158, $7185
.entry func_0c_7158
    ldh a, [hFFF6]
    and $F0
    cp $10
    jr nz, .done
    ldh a, [hFFF6]
    and $0F
    cp $01
    jr z, .variant_0
    ld a, $01
    jr .store
.variant_0:
    ld a, $00                   ; a load, not XOR A, to end at 0x7185
.store:
    ldh [hFFF6], a
    ld a, $07
    ldh [hFFF8], a
    ld a, $0E
    ld [sA460], a
    ld a, $03
    ld [sA277], a
    ld a, $40
    ld [sA278], a
.done:
    ldh a, [hFF81]
    ret
.assert $7186
.endbody
