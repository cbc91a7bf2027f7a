; The ladder screen of bank 0x38: the frame shared with bank 0x18, and this bank's own state-6
; handler, which awards through 0x4917 directly (this bank has no award tails).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $38

.org $404F
.entry func_38_404f
.org $4097
.entry func_38_4097
.org $40D3
.entry func_38_40d3
.org $412B
.entry func_38_412b
.org $4182
.entry func_38_4182
.org $41BA
.entry func_38_41ba
.org $422A
.entry func_38_422a
.org $4269
.entry func_38_4269
.org $4290
.entry func_38_4290
.org $4314
.entry func_38_4314
.org $432A
.entry func_38_432a
.org $4028
.entry func_38_4028
.include "../bank18/ladder.inc"

.org $442D
.entry func_38_442d
.org $4433
.entry func_38_4433
.org $4441
.entry func_38_4441
.org $4444
.entry func_38_4444
.org $4461
.entry func_38_4461
.org $4467
.entry func_38_4467
.org $446A
.entry func_38_446a
.org $43F9
.entry func_38_43f9
.include "../bank18/ladder_finish.inc"

; State 6: the reveal sprite at the top of the prize column steps every 16 frames (the column's
; block cleared at its first step); once it is hidden the prize falls a pixel a frame while the
; figure walks under it, and the prize that reaches Y 0x70 is awarded (state 7, at once).
.body $4340, $43F8
.entry func_38_4340
    call func_38_4269
.assert $4343
    ld a, [sA6E4]
    cp $FF
    jr z, .descent
    ld a, [sA69A]
    and $0F
    jp nz, func_38_4461
    ld a, [sA6E4]
    cp $27
.assert $4357
    call z, func_38_43f9
.assert $435A
    ld a, [sA6E4]
    cp $29
.assert $435F
    call z, func_38_442d
.assert $4362
    ld a, [sA6E4]
    cp $FF
    jr z, .descent
    ld a, [sA6E4]
    inc a
    ld [sA6E4], a
    jp func_38_4461
.assert $4373
.descent:
    ld a, [sA7A8]
    ld e, a
    ld d, $00
    ld hl, sA6B9
    add hl, de
    add hl, de
    add hl, de
    ld a, [hl]
    inc a
    ld [hl], a
    cp $70
    jr c, .walk
    ld a, $07
    ld [sA7A6], a
    ld a, [sA7A8]
    ld e, a
    ld d, $00
    ld hl, sA6BA
    add hl, de
    add hl, de
    add hl, de
    ld a, $FF
    ld [hl], a
.assert $439A
    call func_38_4917
.assert $439D
    ld a, $14
    ld [sA7A7], a
    ld a, $74
    ld [sA6E3], a
.assert $43A7
    jp func_38_4433
.assert $43AA
.walk:
    call func_38_4c41
.assert $43AD
    ld [hFFC6], a           ; three-byte forms for the HRAM variables throughout
    ld a, [sA7A8]
    ld e, a
    ld d, $00
    ld hl, sA6B8
    add hl, de
    add hl, de
    add hl, de
    ld a, [hl]
    add a, $08
    ld b, a
    ld a, [hFFC5]
    cp b
    jp z, func_38_4461
    jr c, .walk_right
    dec a
    ld c, $05               ; walking left: poses 5-7
    jr .walk_step
.assert $43CE
.walk_right:
    inc a
    ld c, $01               ; walking right: poses 1-3
.assert $43D1
.walk_step:
    ld [hFFC5], a
    ld a, [sA69A]
    and $03
    jr nz, .walk_pose
    ld a, [sA795]
    inc a
    ld [sA795], a
    cp $03
    jr c, .walk_pose
    xor a
    ld [sA795], a
.assert $43EA
.walk_pose:
    call func_38_4c41
.assert $43ED
    ld b, a
    ld a, [sA795]
    add a, b
    add a, c
    ld [hFFC6], a
    jp func_38_4461
.endbody
