; The marker walking across the screen edge when it leaves a bank-0F screen or arrives on an
; area screen, one pixel every two frames, with the picture fading out or in around it. The
; area screen keeps animating meanwhile: every frame of a walk runs its animation step.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; Walk out in direction A: 40 pixels, then four fade steps of two pixels each, then the
; background map cleared to tile 0xFF (one byte per blank, so the display may stay on).
.body $62F7, $6363
.entry func_0f_62f7
    ld [sA786], a
    ld a, $02
    ld [sA79D], a
.assert $62FF
    ld a, $28
.walk:
    push af
    call func_0f_6426
.assert $6305
    call func_0f_6367
.assert $6308
    call func_0f_69ec
.assert $630B
    call func_0f_6367
.assert $630E
    call func_0f_69ec
.assert $6311
    pop af
    dec a
    jr nz, .walk
.assert $6315
    ld e, $04
    ld d, $00
.assert $6319
.fade:
    call func_0f_69ec
.assert $631C
    push de
.assert $631D
    call func_0f_7700
.assert $6320
    pop de
    ld hl, $6A53        ; OBJ shade of each step
    ld b, $00
    ld c, e
    add hl, bc
    ld a, [hl]
    ld [sA27F], a
    ld [sA280], a
    ld b, $02
.assert $6331
.fade_walk:
    call func_0f_6426
.assert $6334
    call func_0f_6367
.assert $6337
    call func_0f_69ec
.assert $633A
    call func_0f_6367
.assert $633D
    call func_0f_69ec
.assert $6340
    dec b
    jp nz, .fade_walk   ; absolute, as the one below: the clear lands at 0x634A
    dec e
    jp nz, .fade
    ld d, $FF
.assert $634A
    ld hl, $9800
    ld bc, $0400
.clear:
    push hl
    ld hl, rSTAT
.wait:
    bit 1, [hl]
    jr nz, .wait
    pop hl
    ld [hl], d
    inc hl
    dec bc
    ld a, b
    or c
    jr nz, .clear
    ld [sA79D], a
    ret
.endbody

.unreached $6364, $6366

; The current mode's animation step, every register kept.
.body $6367, $63B9
.entry func_0f_6367
    push af
    push bc
    push de
    push hl
    call func_0f_413e
.assert $636E
    ld a, [sA68B]
    cp $01
    jr nz, .not_1
    call func_0f_58e6
.assert $6378
    jr .done
.not_1:
    cp $02
    jr nz, .not_2
    call func_0f_5a2d
.assert $6381
    jr .done
.not_2:
    cp $03
    jr nz, .not_3
    call func_0f_5b12
.assert $638A
    jr .done
.not_3:
    cp $04
    jr nz, .not_4
    call func_0f_5b40
.assert $6393
    jr .done
.not_4:
    cp $05
    jr nz, .not_5
    call func_0f_5dd3
.assert $639C
    jr .done
.not_5:
    cp $06
    jr nz, .not_6
    call func_0f_5ec7
.assert $63A5
    jr .done
.not_6:
    cp $07
    jr nz, .not_7
    call func_0f_5fe8
.assert $63AE
    jr .done
.not_7:
    cp $08
    call z, func_0f_5d8c
.assert $63B5
.done:
    pop hl
    pop de
    pop bc
    pop af
    ret
.endbody

; Walk in in direction A after an area screen's set-up: four shade steps of two pixels each
; (BGP brought in from 0xE4 two bits at a time), then 40 pixels. Mode 7 sets its shades at once
; and walks 48 pixels.
.body $63BA, $6425
.also $64C1, $64EA
.entry func_0f_63ba
    ld [sA786], a
    ld a, $01
    ld [sA79D], a
    ld a, $92
    ld [sA878], a
    ld d, $E4
    ld a, [sA68B]
    cp $07
    jp z, .mode_7
    ld e, $01
.assert $63D3
.shade:
    call func_0f_69ec
.assert $63D6
    ld a, [sA27E]
    srl d
    rra
    srl d
    rra
    ld [sA27E], a
    ld hl, $6A53
    ld a, e
    ld c, a
    ld b, $00
    add hl, bc
    ld a, [hl]
    ld [sA27F], a
    ld [sA280], a
    ld b, $02
.assert $63F3
.shade_walk:
    call func_0f_6426
.assert $63F6
    call func_0f_6367
.assert $63F9
    call func_0f_69ec
.assert $63FC
    call func_0f_6367
.assert $63FF
    call func_0f_69ec
.assert $6402
    dec b
    jr nz, .shade_walk
    inc e
    ld a, e
    cp $05
    jr nz, .shade
.assert $640B
    ld a, $28
.walk:
    push af
    call func_0f_6426
.assert $6411
    call func_0f_6367
.assert $6414
    call func_0f_69ec
.assert $6417
    call func_0f_6367
.assert $641A
    call func_0f_69ec
.assert $641D
    pop af
    dec a
    jr nz, .walk
    xor a
    ld [sA79D], a
    ret

; Mode 7: its shades at once, 48 pixels.
.org $64C1
.mode_7:
.assert $64C1
    ld a, $E1
    ld [sA27E], a
    ld a, $D0
    ld [sA27F], a
    ld a, $39
    ld [sA280], a
    ld a, $30
.assert $64D2
.walk_7:
    push af
    call func_0f_6426
.assert $64D6
    call func_0f_6367
.assert $64D9
    call func_0f_69ec
.assert $64DC
    call func_0f_6367
.assert $64DF
    call func_0f_69ec
.assert $64E2
    pop af
    dec a
    jr nz, .walk_7
    xor a
    ld [sA79D], a
    ret
.endbody

; One marker step in the stored direction, with the walk frame of that direction.
.body $6426, $64C0
.entry func_0f_6426
    ld a, [sA786]
    cp $01
    jr z, .right
    cp $02
    jr z, .left
    cp $04
    jr z, .up
    cp $08
    jr z, .down
.assert $6439
    ret
.assert $643A
.up:
    push af
    push bc
    push de
    push hl
    ld a, [sA68C]
    inc a
    ld [sA68C], a
    and $0C             ; the up frames change every fourth step
    rrca
    rrca
    add $08
    ld [sA695], a
    ld a, [sA843]
    dec a
    ld [sA843], a
    call func_0f_4901
.assert $6458
    pop hl
    pop de
    pop bc
    pop af
    ret
.assert $645D
.down:
    push af
    push bc
    push de
    push hl
    ld a, [sA68C]
    inc a
    ld [sA68C], a
    and $06
    rrca
    add $0C
    ld [sA695], a
    ld a, [sA843]
    inc a
    ld [sA843], a
    call func_0f_4901
.assert $647A
    pop hl
    pop de
    pop bc
    pop af
    ret
.assert $647F
.left:
    push af
    push bc
    push de
    push hl
    ld a, [sA68C]
    inc a
    ld [sA68C], a
    and $06
    rrca
    ld [sA695], a
    ld a, [sA842]
    dec a
    ld [sA842], a
    call func_0f_4901
.assert $649A
    pop hl
    pop de
    pop bc
    pop af
    ret
.assert $649F
.right:
    push af
    push bc
    push de
    push hl
    ld a, [sA68C]
    inc a
    ld [sA68C], a
    and $06
    rrca
    add $04
    ld [sA695], a
    ld a, [sA842]
    inc a
    ld [sA842], a
    call func_0f_4901
.assert $64BC
    pop hl
    pop de
    pop bc
    pop af
    ret
.endbody
