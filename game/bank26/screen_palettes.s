; The palette hooks of the eight bank-0F screens with attribute maps. The screen's set-up turns
; the LCD off and far-jumps here; the hook points the colour requests at the screen's BG set (and
; copies it to 0xD200 for the fades), at one of its two OBJ sets by the colour variant, asks for
; both and far-jumps to the attribute-map loader 29:6642 with the screen number in B. All eight
; are the same code with their own sets. After them comes the map screen's hook, which also keeps
; its OBJ set in 0xD240 and goes to 29:67E9.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $26

; The map screen (0F:7156): the BG set of the region in view (the far right from 0xE7 on, and
; the second screen width, has its own), the OBJ set of the colour variant, both also kept in
; 0xD200 and 0xD240 for the fades; no attribute map, the screen's tile table comes from 29:67E9.
.body $77EC, $786F
.entry func_26_77ec
    ld a, $02
    ld [rSVBK], a
    ld a, [hFFBA]       ; three-byte loads of the view position: land 0x77FF
    cp $01
    jr z, .far_right
    ld a, [hFFB9]
    cp $E7
    jr nc, .far_right
.assert $77FF
    ld a, $63
    ld [sA1DC], a
    ld a, $80
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld hl, $6380
    jr .bg_copy
.far_right:
.assert $7813
    ld a, $63
    ld [sA1DC], a
    ld a, $C0
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld hl, $63C0
.bg_copy:
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $782E
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $64
    ld [sA1DE], a
    ld a, $00
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    ld hl, $6400
    jr .obj_copy
.second:
.assert $7848
    ld a, $64
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    ld hl, $6440
.obj_copy:
.assert $785A
    ld de, wD240
    ld bc, $0040
    call func_0336
.assert $7863
    ld a, $00
    ld [rSVBK], a
.assert $7868
    ld a, $29
    ld hl, func_29_67e9
    jp func_191a
.assert $7870
.endbody

; Screen 3.
.body $7969, $79C2
.entry func_26_7969
    ld a, $66
    ld [sA1DC], a
    ld a, $00
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $6600
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7989
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $66
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $66
    ld [sA1DE], a
    ld a, $80
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $79B9
    ld b, $03
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $79C3
.endbody

; Screen 4.
.body $79C3, $7A1C
.entry func_26_79c3
    ld a, $66
    ld [sA1DC], a
    ld a, $C0
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $66C0
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $79E3
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $67
    ld [sA1DE], a
    ld a, $00
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $67
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7A13
    ld b, $04
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7A1D
.endbody

; Screen 5.
.body $7A1D, $7A76
.entry func_26_7a1d
    ld a, $68
    ld [sA1DC], a
    ld a, $40
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $6840
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7A3D
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $68
    ld [sA1DE], a
    ld a, $80
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $68
    ld [sA1DE], a
    ld a, $C0
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7A6D
    ld b, $05
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7A77
.endbody

; Screen 6.
.body $7A77, $7AD0
.entry func_26_7a77
    ld a, $67
    ld [sA1DC], a
    ld a, $80
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $6780
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7A97
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $67
    ld [sA1DE], a
    ld a, $C0
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $68
    ld [sA1DE], a
    ld a, $00
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7AC7
    ld b, $06
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7AD1
.endbody

; Screen 7.
.body $7AD1, $7B2A
.entry func_26_7ad1
    ld a, $69
    ld [sA1DC], a
    ld a, $00
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $6900
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7AF1
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $69
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $69
    ld [sA1DE], a
    ld a, $80
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7B21
    ld b, $07
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7B2B
.endbody

; Screen 2.
.body $7B2B, $7B84
.entry func_26_7b2b
    ld a, $65
    ld [sA1DC], a
    ld a, $40
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $6540
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7B4B
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $65
    ld [sA1DE], a
    ld a, $80
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $65
    ld [sA1DE], a
    ld a, $C0
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7B7B
    ld b, $02
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7B85
.endbody

; Screen 8.
.body $7B85, $7BDE
.entry func_26_7b85
    ld a, $69
    ld [sA1DC], a
    ld a, $C0
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $69C0
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7BA5
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $6A
    ld [sA1DE], a
    ld a, $40
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $6A
    ld [sA1DE], a
    ld a, $80
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7BD5
    ld b, $08
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7BDF
.endbody

; Screen 1.
.body $7BDF, $7C38
.entry func_26_7bdf
    ld a, $64
    ld [sA1DC], a
    ld a, $80
    ld [sA1DD], a
    ld a, $01
    ld [hFFF8], a
    ld a, $02
    ld [rSVBK], a
    ld hl, $6480
    ld de, wD200
    ld bc, $0040
    call func_0336
.assert $7BFF
    ld a, $00
    ld [rSVBK], a
    ldh a, [hFFF6]
    cp $01
    jr z, .second
    ld a, $64
    ld [sA1DE], a
    ld a, $C0
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
    jr .both
.second:
    ld a, $65
    ld [sA1DE], a
    ld a, $00
    ld [sA1DF], a
    ld a, $02
    ld [hFFF8], a
.both:
    ld a, $03
    ld [hFFF8], a
.assert $7C2F
    ld b, $01
    ld a, $29
    ld hl, func_29_6642
    jp func_191a
.assert $7C39
.endbody
