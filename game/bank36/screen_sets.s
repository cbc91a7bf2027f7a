; The screen sets of bank 0x36: for the selector in sA1CC (the level index that 02:7500 stores),
; the tile block that the scene load puts into VRAM bank 1, and, once the camera transition has
; scrolled the new screen in, its attribute map and its BG and OBJ palette sets.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $36

; Screen tile hook, reached from 02:754C with the LCD off: the set's tile block into VRAM bank 1
; (no STAT waits), the tile-set selector's high nibble (1 for 0x13, else 0), request 7, and on to
; 0x265A in bank 8. Selectors without a set take the one of 0x05.
.body $7654, $7745
.entry func_36_7654
    ld a, [sA1CC]
    cp $09
    jp z, .set09        ; jp: the next test lands at 0x765C
    cp $05
    jr z, .set05
    cp $0D
    jr z, .set0d
    cp $10
    jr z, .set10
    cp $17
    jr z, .set17
    cp $13
    jp z, .set13
    cp $18
    jp z, .set18
.assert $7676
.set05:
    ld hl, $4000
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0300
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.set09:
    ld hl, $5850
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0500
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.set0d:
    ld hl, $4D50
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0400
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.set10:
    ld hl, $4300
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
.assert $76D2
    ld bc, $0300
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.assert $76E2
.set17:
    ld hl, $4600
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
    ld bc, $0350
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
    jp .selector
.assert $76FD
.set13:
    ld hl, $4950
.assert $7700
    ld de, $8B00
    ld a, $01
    ld [rVBK], a
.assert $7708
    ld bc, $0400
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $10
    jp .selector
.assert $7718
.set18:
    ld hl, $5150
    ld de, $8900
    ld a, $01
.assert $7720
    ld [rVBK], a
.assert $7723
    ld bc, $0700
    call func_0336
    ld a, $00
    ld [rVBK], a
    ld b, $00
.assert $7730
.selector:
    ld a, [sA21A]
    and $0F
    add b
    ld [sA21A], a
    ld a, $07
    ld [hFFF8], a
    ld a, $08
    ld hl, func_265a
    jp func_191a
.assert $7746
.endbody

; Screen map and palette hook, reached from the camera transition (0x0ECA) once the new screen has
; scrolled in, with the LCD on: the set's attribute map, its BG set into 0xD200 and its OBJ set
; for the pointer, request 4. Selector 0x18 has two variants of its own, chosen by sAFC0. Every
; path ends with sound 0x20 requested and the jump back to 0x0ED2.
.body $7306, $7553
.entry func_36_7306
    ld a, [sA1CC]
    cp $05
    jp z, .set05
    cp $09
    jp z, .set09
    cp $0D
    jp z, .set0d
    cp $10
    jp z, .set10
.assert $731D
    cp $13
    jp z, .set13
    cp $17
    jp z, .set17
    cp $18
    jp z, .set18
.assert $732C
.set05:
    ld hl, $5D50
    ld de, $9860
.assert $7332
    call func_36_77ba
.assert $7335
    ld hl, $70DA
.assert $7338
    ld a, $02
    ld [rSVBK], a
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $71
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
.assert $734F
    ld a, $04
    ld [hFFF8], a
    jp .sound
.assert $7357
.set09:
    ld hl, $65A0
.assert $735A
    ld de, $9840
    call func_36_77ba
    ld hl, $72DA
    ld a, $02
    ld [rSVBK], a
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $73
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
.assert $737F
    jp .sound
.assert $7382
; From here on the bank is selected before the source is named, and the request is stored with
; LDH: the sets land 0x2A bytes apart.
.set0d:
    ld hl, $67B4
    ld de, $9860
    call func_36_77ba
    ld a, $02
    ld [rSVBK], a
    ld hl, $735A
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $73
    ld [sA1DE], a
    ld a, $9A
    ld [sA1DF], a
    ld a, $04
    ldh [hFFF8], a
    jp .sound
.assert $73AC
.set10:
    ld hl, $638C
    ld de, $9860
    call func_36_77ba
    ld a, $02
    ld [rSVBK], a
    ld hl, $725A
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $72
    ld [sA1DE], a
    ld a, $9A
    ld [sA1DF], a
    ld a, $04
    ldh [hFFF8], a
    jp .sound
.assert $73D6
.set13:
    ld hl, $5F64
    ld de, $9840
    call func_36_77ba
    ld a, $02
    ld [rSVBK], a
    ld hl, $715A
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $71
    ld [sA1DE], a
    ld a, $9A
    ld [sA1DF], a
    ld a, $04
    ldh [hFFF8], a
    jp .sound
.assert $7400
.set17:
    ld hl, $6178
    ld de, $9840
    call func_36_77ba
    ld a, $02
    ld [rSVBK], a
    ld hl, $71DA
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $72
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ldh [hFFF8], a
    jp .sound
.assert $742A

; Selector 0x18, variant 6: the lower rows of the map from 36:69C8, attribute 3 over rows 10-13,
; the variant's sets, request 4, and then the tile-to-attribute table of 36:7554 for 0xD000.
.variant6:
    ld hl, $69C8
    ld de, $99C0
    call func_36_77ba
    ld a, $01
.assert $7435
    ld [rVBK], a
    ld hl, $9940
    ld bc, $0080
.assert $743E
.fill:
    ld a, [rSTAT]       ; three-byte read: the fill keeps its length
    bit 1, a
    jr nz, .fill
    ld a, $03
    ld [hl+], a
    dec bc
    ld a, b
    or c
    jr nz, .fill
    ld a, $00
    ld [rVBK], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $73DA
    call func_1905
    ld a, $00
    ld [rSVBK], a
    ld a, $74
    ld [sA1DE], a
    ld a, $1A
    ld [sA1DF], a
    ld a, $04
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $7554
    ld de, wD000
.assert $747C
    ld bc, $0100
    call func_0336
    xor a               ; one byte: the jump lands at 0x7486
    ld [rSVBK], a
.assert $7486
    jp .sound

.set18:
    ld a, [sAFC0]
    cp $06
    jr z, .variant6
    cp $08
    jp nz, .sound

; Variant 8: the tiles of 36:6C06 to 0x8900-0x8FFF in whatever VRAM bank is selected, eight bytes
; after each wait, and a few colours written straight into palette memory (BG palette 4's also
; into 0xD200, so that later uploads keep them). The waits read STAT with LDH and the second
; copy's group carries a JR to its next move, so that the hook's instructions fall where its
; resume points expect them; the group's bytes reach VRAM as many cycles after the wait as the
; first copy's.
    ld hl, $6C06
    ld de, $8900
    ld bc, $0080
.tiles:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .tiles
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .tiles
    ld hl, $7006
    ld de, $8D00
    ld b, $00           ; the count in halves, and the JR below, fit the hook's layout
    ld c, $60
.tiles2:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .tiles2
    ld a, [hl+]
    ld [de], a
    inc e               ; a group starts on a multiple of 8: E alone steps without a carry
    ld a, [hl+]
.assert $74D5
    jr z, .second       ; never taken, E being past the group's start
.second:
    ld [de], a
    inc e               ; with the first INC E, pays back the JR's 8 cycles
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .tiles2
.obj:
    ldh a, [rSTAT]
    bit 1, a
    jr nz, .obj
    ld a, $9C
    ldh [rOCPS], a
    ld a, $C8
    ldh [rOCPD], a
.assert $74FE
    ld a, $02
.assert $7500
    ldh [rOCPD], a
    ld a, $BA
    ldh [rOCPS], a
    ld a, $5F
    ldh [rOCPD], a
    ld a, $13
    ldh [rOCPD], a
    ld a, $BF
    ldh [rOCPD], a
    ld a, $3A
    ldh [rOCPD], a
.bg:
    ld a, [rSTAT]
    bit 1, a
    jr nz, .bg
    ld a, $A2
    ldh [rBCPS], a
    ld a, $33
    ldh [rBCPD], a
    ld a, $4A
    ldh [rBCPD], a
    ld a, $B0
    ldh [rBCPD], a
    ld a, $39
    ldh [rBCPD], a
    ld a, $02
    ld [rSVBK], a
    ld hl, wD200 + $22
    ld a, $33
    ld [hl+], a
    ld a, $4A
    ld [hl+], a
    ld a, $B0
    ld [hl+], a
    ld a, $39
    ld [hl+], a
    xor a
    ld [rSVBK], a
.sound:
    ld a, $20
    ld [sA468], a
    ld [sA292], a
    jp func_0ed2
.assert $7554
.endbody
