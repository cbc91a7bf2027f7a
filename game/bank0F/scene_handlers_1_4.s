; The scene handlers of sub-modes 1 to 4, once per frame after the frame counters have moved:
; figures cycling through their pictures, two following a closed path of steps, tile blocks
; growing one step every eight frames while their animation is armed, and on the sub-mode-4
; scene flashes, a drifting figure, figures that move to places chosen by chance and the falling
; object. The path bytes (0F:6227) hold the vertical step in bits 0-2 (bit 3: upwards) and the
; horizontal step in bits 4-6 (bit 7: to the left).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; ---- sub-mode 1 ----------------------------------------------------------------------------

.body $58E6, $5A15
; One frame of the sub-mode-1 scene.
.entry func_0f_58e6
    ; Records 0 and 1 cycle through their pictures with the scene's own counter.
    ld a, [sA699]
    inc a
    ld [sA699], a
    srl a
    srl a
    srl a
    and $07
    ld e, a
    ld d, $00
    ld hl, $5A21
    add hl, de
    ld a, [hl]
    ld [sA6B7], a
    ld a, [sA699]
    rrca
    rrca
    and $03
    ld e, a
    ld d, $00
    ld hl, $5A29
    add hl, de
    ld a, [hl]
    ld [sA6BA], a
    ; Record 1 bobs a pixel every eight frames, down for 32 frames, then up.
    ld a, [sA69A]
    and $07
    jr nz, .path
    ld a, [sA69A]
    bit 5, a
    ld a, [sA6B9]
    jr nz, .bob_up
    inc a
    jr .bob
.bob_up:
    dec a
.bob:
    ld [sA6B9], a
    ; Record 2 takes a path step every other frame.
.path:
    ld a, [sA697]
    bit 0, a
    jr z, .picture
    ld a, [sA6A2]
    inc a
    cp $50
    jr c, .step
    xor a
.step:
    ld [sA6A2], a
    ld e, a
    ld d, $00
    ld hl, $6227
    add hl, de
    ld a, [hl]
    ld [sA6A5], a
    ld b, a
    and $07
    ld c, a
    ld a, [sA6BC]
    bit 3, b
    jr nz, .up
    add c
    jr .y
.up:
    sub c
.y:
    ld [sA6BC], a
    ld a, b
    swap a
    and $07
    ld c, a
    ld a, [sA6BB]
    bit 7, b
    jr nz, .left
    add c
    jr .x
.left:
    sub c
.x:
    ld [sA6BB], a
    ; Its picture: one group per eight steps, the second picture unless the last step went left.
.picture:
    ld a, [sA6A2]
    and $78
    srl a
    srl a
    srl a
    ld e, a
    ld d, $00
    ld hl, $5A16
    add hl, de
    ld a, [hl]
    add $16
    ld b, a
    ld a, [sA6A5]
    bit 7, a
    ld a, b
    jr nz, .facing
    add $03
.facing:
    ld [sA6BD], a
    ld a, [sA851]
    bit 7, a
    jr z, .runs
    ld a, $FF
    ld [sA6BD], a       ; gone for good
    ; The block runs of the two arrival positions, one step every eight frames; the last step
    ; leaves the block drawn before it.
.assert $599D
.runs:
    ld a, [sA69A]
    and $07
    jr nz, .draw
    ld a, [sA7BA]
    and a
    jr z, .draw
    ld a, [sA840]
    cp $2C
    jr nz, .second
    ld a, [sA86E]
    bit 7, a
    jr nz, .second
    ld a, [sA7D2]
    cp $27
    jr nc, .second
    inc a
    cp $27
    jr c, .grow_first
    ld a, $15
    ld [sA460], a
    ld a, $FF
    ld [sA7D2], a
.assert $59CE
    call func_3f8e
.assert $59D1
    jr .second
.grow_first:
    ld [sA7D2], a
.assert $59D6
    call func_3f8e
.assert $59D9
    ld a, $06
    ld [sA460], a
.assert $59DE
.second:
    ld a, [sA840]
    cp $2F
    jr nz, .draw
    ld a, [sA86F]
    bit 7, a
    jr nz, .draw
    ld a, [sA7D5]
    cp $2F
    jr nc, .draw
    inc a
    cp $2F
    jr c, .grow_second
    ld a, $15
    ld [sA460], a
    ld a, $FF
    ld [sA7D5], a
.assert $5A02
    call func_3f8e
.assert $5A05
    jr .draw
.grow_second:
    ld [sA7D5], a
.assert $5A0A
    call func_3f8e
.assert $5A0D
    ld a, $06
    ld [sA460], a
.assert $5A12
.draw:
    call func_0f_6277
.assert $5A15
    ret
.endbody

; Record 2's picture groups (10), a byte nothing reads, record 0's pictures (8) and record 1's
; pictures (4).
.data $5A16, $5A1F
.unreached $5A20, $5A20
.data $5A21, $5A28
.data $5A29, $5A2C

; ---- sub-mode 2 ----------------------------------------------------------------------------

.body $5A2D, $5ADE
; One frame of the sub-mode-2 scene.
.entry func_0f_5a2d
    ; Record 2 steps every ten frames: 16 steps up and right, 16 down and left, its picture
    ; moving on with each step.
    ld a, [sA784]
    inc a
    ld [sA784], a
    cp $0A
    jr c, .runner
    xor a
    ld [sA784], a
    ld a, [sA783]
    inc a
    ld [sA783], a
    ld b, a
    and $03
    ld c, a
    ld a, b
    swap a
    and $01
    add a
    add a
    add c
    add $57
    ld [sA6BD], a
    bit 4, b
    jr nz, .down
    ld hl, sA6BB
    inc [hl]
    ld hl, sA6BC
    dec [hl]
    jr .runner
.down:
    ld hl, sA6BB
    dec [hl]
    ld hl, sA6BC
    inc [hl]
    ; Record 1 runs along the path, two pictures in turn.
.runner:
    ld a, [sA697]
    srl a
    and $01
    add $04
    ld [sA6BA], a
    ld a, [sA697]
    bit 0, a
    jr z, .chance
    ld a, [sA6B0]
    inc a
    cp $50
    jr c, .step
    xor a
.step:
    ld [sA6B0], a
    ld e, a
    ld d, $00
    ld hl, $6227
    add hl, de
    ld a, [hl]
    ld b, a
    and $07
    ld c, a
    ld a, [sA6B9]
    bit 3, b
    jr nz, .up
    add c
    jr .y
.up:
    sub c
.y:
    ld [sA6B9], a
    ld a, b
    swap a
    and $07
    ld c, a
    ld a, [sA6B8]
    bit 7, b
    jr nz, .left
    add c
    jr .x
.left:
    sub c
.x:
    ld [sA6B8], a
    ; Record 0: one of four pictures by chance, or none once its progress bit is set.
.chance:
    ld a, [sA696]
    swap a
    and $03
    ld [sA6B7], a
    ld a, [sA84D]
    bit 7, a
    jr z, .counter
    ld a, $FF
    ld [sA6B7], a
.counter:
.assert $5ACD
    call func_0f_5adf
.assert $5AD0
    ld hl, sA849
    ld de, sA6C3
    ld b, $05
.assert $5AD8
    call func_0f_5b00   ; records 4-8, then the block run
.assert $5ADB
    call func_0f_6277
.assert $5ADE
    ret
.endbody

; Record 9 climbs one picture every sixteen frames up to 0x6D, with a sound at each step and
; another at the last.
.body $5ADF, $5AFF
.entry func_0f_5adf
    ld a, [sA69A]
    and $0F
    ret nz
    ld a, [sA6D2]
    cp $6D
    ret nc
    inc a
    ld [sA6D2], a
    ld a, $06
    ld [sA460], a
    ld a, [sA6D2]
    cp $6D
    ret nz
    ld a, $15
.assert $5AFC
    ld [sA460], a
.assert $5AFF
    ret
.endbody

; ---- progress bits to pictures, and sub-mode 3 -------------------------------------------------

.body $5B00, $5B3F
; B progress bytes from HL: the record at DE (then every third byte) shows 0x0E when bit 7 of
; its byte is set, nothing otherwise. Runs on into the block run of sub-mode 3.
.entry func_0f_5b00
    ld a, [hl+]
    bit 7, a
    jr z, .hidden
    ld a, $0E
    jr .store
.hidden:
    ld a, $FF
.store:
    ld [de], a
    inc de
    inc de
    inc de
    dec b
    jr nz, func_0f_5b00
.assert $5B12
; List record 0 grows a block every eight frames while its animation is armed, up to 0x1E; the
; step after that ends the run. The records are not drawn here.
.entry func_0f_5b12
    ld a, [sA7BA]
    and a
    ret z
    ld a, [sA69A]
    and $07
    ret nz
    ld a, [sA7D2]
    cp $1F
    ret nc
    inc a
    cp $1F
    jr nc, .last
    ld [sA7D2], a
    ld a, $06
    ld [sA460], a
    jr .redraw
.last:
    ld a, $15
    ld [sA460], a
    ld a, $FF
    ld [sA7D2], a
.redraw:
.assert $5B3C
    call func_3f8e
.assert $5B3F
    ret
.endbody

; ---- sub-mode 4 ----------------------------------------------------------------------------

.body $5B40, $5C61
; One frame of the sub-mode-4 scene.
.entry func_0f_5b40
    ; Record 0 flashes when chance says so: four pictures on four-frame steps, then at rest.
    ld a, [sA69A]
    and $03
    jr nz, .drift
    ld a, [sA7BD]
    cp $00
    jr nz, .count
    push bc
    ld a, [rDIV]
    ld b, a
    swap a
    add b
    ld b, a
    ld a, [hFF97]
    add b
    ld b, a
    ld a, [sA7B7]
    add b
    ld [sA7B7], a
    pop bc
    ld a, [sA7B7]
    and $07
    jr nz, .drift
    ld a, $04
    jr .flash
.count:
    dec a
.flash:
    ld [sA7BD], a
    dec a
    and $03
    ld e, a
    ld d, $00
    ld hl, $5D58
    add hl, de
    ld a, [hl]
    ld [sA6B7], a
    ; Record 6 drifts left every frame and down every fourth; when it wraps to the top it
    ; comes back at a place chosen by chance.
.drift:
    ld a, [sA69A]
    rrca
    rrca
    rrca
    and $03
    ld e, a
    ld d, $00
    ld hl, $5D5C
    add hl, de
    ld a, [hl]
    ld [sA6C9], a
    ld a, [sA6C7]
    dec a
    ld [sA6C7], a
    ld a, [sA69A]
    and $03
    jr nz, .phases
    ld a, [sA6C8]
    inc a
    ld [sA6C8], a
    jr nz, .phases
    ld a, [rDIV]
    ld [sA6C7], a
    ; Records 1-3 change pictures every eight frames, and each in its own phase moves to one of
    ; sixteen places (X, Y pairs) chosen by chance.
.phases:
    ld a, [sA69A]
    and $07
    jp nz, .falling
    ld a, [sA69A]
    rrca
    rrca
    rrca
    and $03
    ld e, a
    ld d, $00
    ld hl, $5D60
    add hl, de
    ld a, [hl]
    ld [sA6BA], a
    ld a, e
    cp $00
    jr nz, .second
    ld a, [rDIV]
    and $1E
    ld e, a
    ld d, $00
    ld hl, $5D6C
    add hl, de
    ld a, [hl+]
    ld [sA6B8], a
    ld a, [hl]
    ld [sA6B9], a
.second:
    ld a, [sA69A]
    rrca
    rrca
    rrca
    and $03
    ld e, a
    ld d, $00
    ld hl, $5D64
    add hl, de
    ld a, [hl]
    ld [sA6BD], a
    ld a, e
    cp $01
    jr nz, .third
    ld a, [rDIV]
    and $1E
    ld e, a
    ld d, $00
    ld hl, $5D6C
    add hl, de
    ld a, [hl+]
    ld [sA6BB], a
    ld a, [hl]
    ld [sA6BC], a
.third:
    ld a, [sA69A]
    rrca
    rrca
    rrca
    and $03
    ld e, a
    ld d, $00
    ld hl, $5D68
    add hl, de
    ld a, [hl]
    ld [sA6C0], a
    ld a, e
    cp $02
    jr nz, .falling
    ld a, [rDIV]
    and $1E
    ld e, a
    ld d, $00
    ld hl, $5D6C
    add hl, de
    ld a, [hl+]
    ld [sA6BE], a
    ld a, [hl]
    ld [sA6BF], a
.falling:
.assert $5C3D
    call func_0f_5c62
.assert $5C40
    call func_0f_6277
.assert $5C43
    ; Record 9 climbs a picture every eight frames up to 0x7B, with a sound at each step.
    ld a, [sA69A]
    and $07
    cp $00
    jp nz, .done        ; absolute jumps and the compare: the sound's store lands at 0x5C5C
    ld a, [sA6D2]
    cp $7B
    jp nc, .done
    ld a, [sA6D2]
    inc a
    ld [sA6D2], a
.assert $5C5C
    ld a, $06
    ld [sA460], a
.assert $5C61
.done:
    ret
.endbody
