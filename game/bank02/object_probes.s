; Block-map probes for the current object: is there a blocking block under it, above it, to its
; right or to its left? Each probe writes its family's constant to sAF2F (the result bit and a
; marker four bits higher) and clears the result bit when no probed block blocks. The lookup
; coordinates hFFB7-hFFBA are left at the last point probed.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02


; Floor probes: a block below 0x48 under the point, while Y mod 16 is 0 to 3.

.body $4318, $4337
; Floor probe at (X - 0x10, Y): sAF2F bit 3 set on a solid block.
.entry func_02_4318
    ld a, $88
    ld [sAF2F], a
    ldh a, [hFFD4]
    ldh [hFFB7], a
    ldh a, [hFFD4]
    and $0C             ; only within the top 4 pixels of a block row
    jr nz, func_02_4358.none
    ldh a, [hFFD3]
    ldh [hFFB8], a
    ld b, $10
    call func_02_459d
    call func_1f2f
    cp $48
    ret c
    jr func_02_4358.none
.assert $4338
.endbody

.body $4338, $4357
; Floor probe at (X + 0x10, Y): sAF2F bit 3 set on a solid block.
.entry func_02_4338
    ld a, $88
    ld [sAF2F], a
    ldh a, [hFFD4]
    ldh [hFFB7], a
    ldh a, [hFFD4]
    and $0C             ; only within the top 4 pixels of a block row
    jr nz, func_02_4358.none
    ldh a, [hFFD3]
    ldh [hFFB8], a
    ld b, $10
    call func_02_4590
    call func_1f2f
    cp $48
    ret c
    jr func_02_4358.none
.assert $4358
.endbody

.body $4358, $4393
; Floor probe at the object's position: sAF2F bit 3 set on a solid block (top of a row only).
.entry func_02_4358
    ld a, $88
    ld [sAF2F], a
    ldh a, [hFFD4]
    ldh [hFFB7], a
    ldh a, [hFFD4]
    and $0C
    jr nz, .none
    ldh a, [hFFD3]
    ldh [hFFB8], a
.x_itself:
    ; three-byte loads here and in the ceiling probes: they land 0x4381, 0x43B0, 0x43D0
    ld a, [hFFD1]
    ldh [hFFB9], a
    ld a, [hFFD0]
    ldh [hFFBA], a
    call func_1f2f
    cp $48
    ret c
.none:
    ld hl, sAF2F
    res 3, [hl]
    ret
.assert $4381
; Floor probe 0x10 below the object.
.entry func_02_4381
    ld a, $88
    ld [sAF2F], a
    ld b, $10
    call func_02_4576
    ldh a, [hFFB7]
    and $0C
    jr nz, func_02_4358.none
    jp func_02_4358.x_itself    ; JP: lands 0x4394
.assert $4394
.endbody

; Ceiling probes: a block below 0x38 above the object.

.body $4394, $43AF
; Ceiling probe at (X, Y - 8): sAF2F bit 2 set on a solid block.
.entry func_02_4394
    ld a, $44
    ld [sAF2F], a
    ld b, $08
    call func_02_4583
    ld a, [hFFD1]
    ldh [hFFB9], a
    ld a, [hFFD0]
    ldh [hFFBA], a
    call func_1f2f
    cp $38
    ret c
    jr func_02_43b0.none
.assert $43B0
.endbody

.body $43B0, $43CF
; Ceiling probe at (X, Y - 0x12): sAF2F bit 2 set on a solid block.
.entry func_02_43b0
    ld a, $44
    ld [sAF2F], a
    ld b, $12
    call func_02_4583
    ld a, [hFFD1]
    ldh [hFFB9], a
    ld a, [hFFD0]
    ldh [hFFBA], a
    call func_1f2f
    cp $38
    ret c
.none:
    ld hl, sAF2F
    res 2, [hl]
    ret
.assert $43D0
.endbody

.body $43D0, $43EB
; Ceiling probe at (X, Y - 0x20): sAF2F bit 2 set on a solid block.
.entry func_02_43d0
    ld a, $44
    ld [sAF2F], a
    ld b, $20
    call func_02_4583
    ld a, [hFFD1]
    ldh [hFFB9], a
    ld a, [hFFD0]
    ldh [hFFBA], a
    call func_1f2f
    cp $38
    ret c
    jr func_02_43b0.none
.assert $43EC
.endbody

.body $43EC, $4402
; Ceiling probe at (X - 0x10, Y - 0x12): sAF2F bit 2 set on a solid block.
.entry func_02_43ec
    ld a, $44
    ld [sAF2F], a
    ld b, $12
    call func_02_4583
    ld b, $10
    call func_02_459d
    call func_1f2f
    cp $38
    ret c
    jr func_02_43b0.none
.assert $4403
.endbody

.body $4403, $4419
; Ceiling probe at (X + 0x10, Y - 0x12): sAF2F bit 2 set on a solid block.
.entry func_02_4403
    ld a, $44
    ld [sAF2F], a
    ld b, $12
    call func_02_4583
    ld b, $10
    call func_02_4590
    call func_1f2f
    cp $38
    ret c
    jr func_02_43b0.none
.assert $441A
.endbody

; Right probes: two points at one X, the upper one first; a block below 0x38 blocks.

.body $441A, $443B
; Right wall probe at (X + 7, Y - 8) and (X + 7, Y - 5): sAF2F bit 0.
.entry func_02_441a
    ld a, $11
    ld [sAF2F], a
    ld b, $08
    call func_02_4583
    ld b, $07
    call func_02_4590
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_443c.none
.assert $443C
.endbody

.body $443C, $4461
; Right wall probe at (X + 7, Y - 0x0B) and (X + 7, Y - 5): sAF2F bit 0.
.entry func_02_443c
    ld a, $11
    ld [sAF2F], a
    ld b, $0B
    call func_02_4583
    ld b, $07
    call func_02_4590
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
.none:
    ld hl, sAF2F
    res 0, [hl]
    ret
.assert $4462
.endbody

.body $4462, $4483
; Right wall probe at (X + 0x0B, Y - 0x0B) and (X + 0x0B, Y - 5): sAF2F bit 0.
.entry func_02_4462
    ld a, $11
    ld [sAF2F], a
    ld b, $0B
    call func_02_4583
    ld b, $0B
    call func_02_4590
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_443c.none
.assert $4484
.endbody

.body $4484, $44A5
; Right wall probe at (X + 0x13, Y - 0x0B) and (X + 0x13, Y - 5): sAF2F bit 0.
.entry func_02_4484
    ld a, $11
    ld [sAF2F], a
    ld b, $0B
    call func_02_4583
    ld b, $13
    call func_02_4590
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_443c.none
.assert $44A6
.endbody

.body $44A6, $44C7
; Right wall probe at (X + 0x0B, Y - 0x13) and (X + 0x0B, Y - 4): sAF2F bit 0.
.entry func_02_44a6
    ld a, $11
    ld [sAF2F], a
    ld b, $13
    call func_02_4583
    ld b, $0B
    call func_02_4590
    call func_1f2f
    cp $38
    ret c
    ld b, $04
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_443c.none
.assert $44C8
.endbody

; Left probes, the mirror image.

.body $44C8, $44E9
; Left wall probe at (X - 7, Y - 8) and (X - 7, Y - 5): sAF2F bit 1.
.entry func_02_44c8
    ld a, $22
    ld [sAF2F], a
    ld b, $08
    call func_02_4583
    ld b, $07
    call func_02_459d
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_44ea.none
.assert $44EA
.endbody

.body $44EA, $450F
; Left wall probe at (X - 7, Y - 0x0B) and (X - 7, Y - 5): sAF2F bit 1.
.entry func_02_44ea
    ld a, $22
    ld [sAF2F], a
    ld b, $0B
    call func_02_4583
    ld b, $07
    call func_02_459d
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
.none:
    ld hl, sAF2F
    res 1, [hl]
    ret
.assert $4510
.endbody

.body $4510, $4531
; Left wall probe at (X - 0x0B, Y - 0x0B) and (X - 0x0B, Y - 5): sAF2F bit 1.
.entry func_02_4510
    ld a, $22
    ld [sAF2F], a
    ld b, $0B
    call func_02_4583
    ld b, $0B
    call func_02_459d
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_44ea.none
.assert $4532
.endbody

.body $4532, $4553
; Left wall probe at (X - 0x13, Y - 0x0B) and (X - 0x13, Y - 5): sAF2F bit 1.
.entry func_02_4532
    ld a, $22
    ld [sAF2F], a
    ld b, $0B
    call func_02_4583
    ld b, $13
    call func_02_459d
    call func_1f2f
    cp $38
    ret c
    ld b, $05
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_44ea.none
.assert $4554
.endbody

.body $4554, $4575
; Left wall probe at (X - 0x0B, Y - 0x13) and (X - 0x0B, Y - 4): sAF2F bit 1.
.entry func_02_4554
    ld a, $22
    ld [sAF2F], a
    ld b, $13
    call func_02_4583
    ld b, $0B
    call func_02_459d
    call func_1f2f
    cp $38
    ret c
    ld b, $04
    call func_02_4583
    call func_1f2f
    cp $38
    ret c
    jr func_02_44ea.none
.assert $4576
.endbody

; The probe point from the object's position, 16-bit with the carry into the high byte:
; Y + B, Y - B into hFFB7/hFFB8, X + B, X - B into hFFB9/hFFBA.
.body $4576, $45A9
.entry func_02_4576
    ldh a, [hFFD4]
    add a, b
    ldh [hFFB7], a
    ldh a, [hFFD3]
    jr nc, .no_carry
    inc a
.no_carry:
    ldh [hFFB8], a
    ret
.assert $4583
; Probe point Y: hFFB7/hFFB8 = the object's Y - B.
.entry func_02_4583
    ldh a, [hFFD4]
    sub b
    ldh [hFFB7], a
    ldh a, [hFFD3]
    jr nc, .no_borrow
    dec a
.no_borrow:
    ldh [hFFB8], a
    ret
.assert $4590
; Probe point X: hFFB9/hFFBA = the object's X + B.
.entry func_02_4590
    ldh a, [hFFD1]
    add a, b
    ldh [hFFB9], a
    ldh a, [hFFD0]
    jr nc, .no_carry
    inc a
.no_carry:
    ldh [hFFBA], a
    ret
.assert $459D
; Probe point X: hFFB9/hFFBA = the object's X - B.
.entry func_02_459d
    ldh a, [hFFD1]
    sub b
    ldh [hFFB9], a
    ldh a, [hFFD0]
    jr nc, .no_borrow
    dec a
.no_borrow:
    ldh [hFFBA], a
    ret
.assert $45AA
.endbody
