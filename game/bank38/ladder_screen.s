; The ladder screen of bank 0x38: the frame shared with bank 0x18, and this bank's own state-6
; handler, which awards through 0x4917 directly (this bank has no award tails).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $38

.org $404F
; Ladder state 0: the figure walks in from the left to X 0x28.
.entry func_38_404f
.org $4097
; Ladder state 1: waits for A, Left or Right held.
.entry func_38_4097
.org $40D3
; Ladder state 2: the figure walks one stop (0x20 pixels) left, not past X 0x28.
.entry func_38_40d3
.org $412B
; Ladder state 3: the figure walks one stop (0x20 pixels) right, not past X 0x88.
.entry func_38_412b
.org $4182
; Ladder state 4: the jump, the stop's block changed, then the ball started.
.entry func_38_4182
.org $41BA
; Ladder block hit: block number 1 into the stop's slot of the block list, redrawn.
.entry func_38_41ba
.org $422A
; Ladder state 5: the ball climbs and steps sideways until it leaves at the top.
.entry func_38_422a
.org $4269
; Ladder lamp blink: the two lit lamps blink.
.entry func_38_4269
.org $4290
; The ball's rise step.
.entry func_38_4290
.org $4314
; The ball's step right.
.entry func_38_4314
.org $432A
; The ball's step left: a pixel left; at the step's end the ball rises again.
.entry func_38_432a
.org $4028
; One frame of the ladder machine: the state's handler by sA7A6 through the table at 18:4037.
.entry func_38_4028
.include "../bank18/ladder.inc"

.org $442D
; Hides the reveal sprite (sA6E4 = 0xFF).
.entry func_38_442d
.org $4433
; Ladder state 7: the award display every 4th frame.
.entry func_38_4433
.org $4441
; Ladder state 8: nothing but the frame tail (no code stores 8).
.entry func_38_4441
.org $4444
; Ladder state 9: sA7A7 counted down on odd frames, then state 0x0A.
.entry func_38_4444
.org $4461
; The ladder's frame tail: sprite records and the figure, then back to bank 0x0F.
.entry func_38_4461
.org $4467
; The ladder frame tail's end: back to bank 0x0F through 0x3E07.
.entry func_38_4467
.org $446A
; Ladder lamps: lights sA7B0 and sA7B1, every 8th frame at new random places.
.entry func_38_446a
.org $43F9
; Clears the 2 x 2 block at the top of column sA7A8, with sound 0x16.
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
