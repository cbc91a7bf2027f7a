; Player motion (bank 0), once per in-level frame in the order of the update chain 0x0F71: the
; reset of the frame's contact bytes, the push out of walls, the crouch flag, the jump start, the
; vertical motion along the velocity tables of bank 01 with the head bump, the decay of the
; horizontal speed toward rest (0x80), and the animation counter. A free movement without
; collision, which no code calls, comes first.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Free movement: one pixel per frame in every direction held (three with B), no collision; the
; point lookup is left at the player's position.
.body $137F, $13FD
; The bytes in front of the entry: no path reaches them.
.unreached $137F, $1381
.org $1382
; Free movement without collision (one pixel a frame, three with B); nothing calls it.
.entry func_1382
    ld b, $01
    ldh a, [hFF80]
    bit 1, a
    jr z, .right
    ld b, $03
.right:
    ldh a, [hFF80]
    bit 4, a
    jr z, .left
    ldh a, [hFFC2]
    add b
    ldh [hFFC2], a
.assert $1397
    ldh a, [hFFC3]
    adc $00
    ldh [hFFC3], a
    ld a, b
    ld [sA235], a
    ld a, $01
    ld [sA22B], a
.left:
    ldh a, [hFF80]
    bit 5, a
    jr z, .up
    ldh a, [hFFC2]
    sub b
    ldh [hFFC2], a
.assert $13B1
    ldh a, [hFFC3]
    sbc $00
    ldh [hFFC3], a
    ld a, b
    ld [sA236], a
    ld a, $FF
    ld [sA22B], a
.up:
    ldh a, [hFF80]
    bit 6, a
    jr z, .down
    ldh a, [hFFC0]
    sub b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    sbc $00
    ldh [hFFC1], a
    ld a, b
    ld [sA237], a
.down:
    ldh a, [hFF80]
    bit 7, a
    jr z, .look
    ldh a, [hFFC0]
    add b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    ld a, b
    ld [sA238], a
.look:
    ldh a, [hFFC0]
    ldh [hFFB7], a
    ldh a, [hFFC1]
    ldh [hFFB8], a
    ldh a, [hFFC2]
    ldh [hFFB9], a
    ldh a, [hFFC3]
    ldh [hFFBA], a
    call func_1efa
    ret
.assert $13FE
.endbody

; The frame's contact bytes start clear; a pipe code below 0x10 lasts one frame, a travel stays.
.body $13FE, $14A5
.entry func_13fe
    xor a
    ld [sA202], a
    ld [sA218], a
    ld [sA283], a
    ld a, [sA221]
    cp $10
    ret nc
    xor a
    ld [sA221], a
    ret

; Out of a wall by one pixel per frame; with walls on both sides the left one wins. A side-pipe
; block (0x0C-0x0F) in the wall is noted as pipe code 3.
.assert $1413
.entry func_1413
    jr .probe
; Bytes that no path reaches.
.unreached $1415, $1431
.org $1432
.probe:
    call func_1e7c
    jr c, .left_wall
.assert $1437
    call func_1e8d
    ret nc
    jr .right_wall
.left_wall:
    ld a, [sA20D]
    and $FC
    cp $0C
    jr nz, .push_right
    ld a, $03
    ld [sA221], a
.push_right:
    ldh a, [hFFC2]
    add $01
    ldh [hFFC2], a
.assert $1451
    ldh a, [hFFC3]
    adc $00
    ldh [hFFC3], a
    ld a, [sA202]
    inc a
    ld [sA202], a
    ld a, $FF
    ld [sA218], a
    ret
; On levels that scroll by themselves, a wall on the right near the screen's left edge crushes.
.right_wall:
    ld a, [sA2C8]
    and a
    jr z, .right_pipe
    ld a, [sA23C]
    cp $12
    jr nc, .right_pipe
    ld a, $80
    ld [sA224], a
    ld a, $0F
    ld [sA460], a
    xor a
    ld [sA53F], a
.right_pipe:
    ld a, [sA20D]
    and $FC
    cp $0C
    jr nz, .push_left
    ld a, $03
    ld [sA221], a
.push_left:
    ldh a, [hFFC2]
    sub $01
    ldh [hFFC2], a
.assert $1493
    ldh a, [hFFC3]
    sbc $00
    ldh [hFFC3], a
    ld a, [sA202]
    dec a
    ld [sA202], a
    ld a, $FF
    ld [sA218], a
    ret
.assert $14A6
.endbody

; Down held on the ground crouches; the wall probes of the next frame see it.
.body $14A6, $14BE
.entry func_14a6
    xor a
    ld [sA291], a
    ld a, [sA24F]
    and a
    ret nz
    ldh a, [hFF80]
    bit 7, a
    ret z
    ld a, [sA214]
    and a
    ret z
    ld a, $FF
    ld [sA291], a
    ret
.assert $14BF
.endbody

; The animation counter 0xA222 runs 0-0x0B, by 2 a frame while B is held.
.body $14D5, $14F9
.entry func_14d5
    ld a, [sA287]
    and a
    jr nz, func_14e3.one
    ldh a, [hFF80]
    and $02
    srl a
    inc a
    ld b, a
.assert $14E3
; The animation counter sA222 += B (1 while walked automatically), wrapping at 12.
.entry func_14e3
    ld a, [sA24F]
    and a
    jr z, .add
.one:
    ld b, $01
.add:
    ld a, [sA222]
    add b
    cp $0C
    jr c, .store
    xor a
.store:
    ld [sA222], a
    ret
.assert $14F8
; Bytes before the vertical motion that no path reaches.
.unreached $14F8, $14F9
.endbody

; The vertical motion of a jump or a fall: the jump counter 0xA201 indexes the velocity table of
; the player's state, counts down one per frame and holds at 0; while it is 0x19 or above the
; player rises and the head is checked.
.body $14FA, $1606
.entry func_14fa
    ld a, [sA287]           ; a pause only counts down (not in a region)
    bit 1, a
    jr nz, .move
    ld a, [sA24D]
    and a
    jr z, .move
    dec a
    ld [sA24D], a
    ret
.assert $150C
; Bytes that no path reaches.
.unreached $150C, $1533
.org $1534
.move:
    ld a, [sA214]
    and a
    ret nz
    ldh a, [hFFC0]          ; the height to go back to at a head bump
    ld [sA229], a
    ldh a, [hFFC1]
    ld [sA22A], a
    ld a, [sA201]           ; A let go early: a short jump
    cp $21
    jr c, .count
    ld a, [sA2DE]
    and a
    jr nz, .count
    ldh a, [hFF80]
    bit 0, a
    jr nz, .count
    ld a, $21
    ld [sA201], a
.count:
    ld a, [sA201]
    and a
    jr z, .table
    dec a
    ld [sA201], a
    cp $30                  ; the leap from 0x30 to 0x18, or on to 0x2F in a region
    jr nz, .table
    ld a, [sA287]
    and a
    jr nz, .past_30
    ld a, $18
    ld [sA201], a
    jr .table
.past_30:
    ld hl, sA201
    dec [hl]
.table:
    call func_1a57
    ld a, [sA287]
    and a
    jr nz, .read
    call func_1a39
    ld a, [sA26D]
    and a
    jr z, .read
    call func_1a48
.read:
    ld a, [sA201]           ; B = the table byte + 0x10: the step is B - 0x10
    ld e, a
    ld d, $00
    add hl, de
    call func_1a66
    ldh a, [hFFC0]
    add b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    ldh a, [hFFC0]
    sub $10
    ldh [hFFC0], a
    ldh a, [hFFC1]
    sbc $00
    ldh [hFFC1], a
    ld a, [sA201]
    cp $19
    ret c
.assert $15B6
    call func_1dfe
    jr c, .bump
.top:
    ldh a, [hFFC1]          ; above the map's top: on to 0x0000
    cp $FF
    ret nz
    ldh a, [hFFC0]
    add $01
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    jr .top
.bump:
    ld a, [sA229]
    ldh [hFFC0], a
    ld a, [sA22A]
    ldh [hFFC1], a
    ld a, $00               ; (two bytes: the call below lands at 0x15F4)
    ld [sA2B2], a
    ld a, $18
    ld [sA201], a
    ld a, [sA287]           ; the bump sound unless an ability or the mode flag
    and $0F
    jr nz, .strike
    ld a, [sA26D]
    and a
    jr nz, .strike
    ld a, $02
    ld [sA460], a
.strike:
.assert $15F4
    call func_1993
    ld hl, sA221            ; an up-pipe block above notes pipe code 2
    ld [hl], $00
    ld a, [sA20D]
    and $FE
    cp $0A
    ret nz
    ld [hl], $02
    ret
.assert $1607
.endbody

; The jump start: from the ground, or in the air in the movement mode; form 2 jumps while A is
; held, the others on a new press.
.body $1607, $16C8
; The bytes in front of the entry: no path reaches them.
.unreached $1607, $1609
.org $160A
; The jump start: A on the ground sets the jump counter and the jump flag.
.entry func_160a
    ld a, [sA2B3]
    and a
    ret nz
    ld a, [sA214]
    and a
    jr z, .air
    xor a
    ld [sA215], a
    jr .trigger
.air:
    ld a, [sA26D]
    and a
    ret z
.trigger:
    ld a, [sA216]
    cp $02
    jr nz, .new_press
    ldh a, [hFF80]
    bit 0, a
    ret z
    jr .start
.new_press:
    ldh a, [hFF81]
    bit 0, a
    ret z
.start:
    ld a, [sA24F]
    and a
    ret nz
    ld a, $01
    ld [sA286], a
    ld [sA460], a
    ld a, [sA287]           ; the jump sound of an ability, or of the movement mode
    and $0F
    jr z, .mode_sound
    bit 1, a
    ld a, $03
    jr nz, .sound
    ld a, $12
    jr .sound
.mode_sound:
    ld a, [sA26D]
    and a
    jr z, .crouched
    ld a, $03
.sound:
    ld [sA460], a
.crouched:
    ld a, [sA216]           ; no sound for a jump with Down held (form 2 aside)
    cp $02
    jr z, .up
    ldh a, [hFF80]
    bit 7, a
    jr z, .up
    xor a
    ld [sA460], a
.up:
    ld a, $FF
    ld [sA215], a
    xor a
    ld [sA214], a
    ld [sA284], a
    ld a, $4B
    ld [sA201], a
    ld a, [sA216]           ; at walking speed and without Up, a lower jump
    cp $02
    ret z
    ld a, [sA200]
    cp $48
    ret c
    cp $C0
    ret nc
    ldh a, [hFF80]
    bit 6, a
    ret nz
    ld a, [sA26D]
    and a
    ld a, $30
    jr z, .low
    ld a, $48
.low:
    ld [sA201], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $16AE
.org $16AF
; A second jump-counter set-up that nothing calls.
.entry func_16af
    ld a, $28
    ld [sA201], a
    ld a, [sA216]
    cp $02
    ret z
    ld a, [sA200]
    cp $48
    ret c
    cp $C0
    ret nc
    ld a, $26
    ld [sA201], a
    ret
.assert $16C9
.endbody

; The horizontal speed decays toward rest on the ground, in the movement mode and in a region,
; by the level's step; it snaps to 0x80 once within 0x80-0x83. The two steps lie further on.
.body $16C9, $1700
.also $1A16, $1A2B
; The bytes in front of the entry: no path reaches them.
.unreached $16C9, $16CB
.org $16CC
; The decay of the horizontal speed toward rest (0x80) when no direction drives it.
.entry func_16cc
    ld a, [sA26D]
    and a
    jr nz, .decay
    ld a, [sA287]
    bit 1, a
    jr nz, .decay
    ld a, [sA214]
    and a
    ret z
.decay:
    ld a, [sA200]
    and $FC
    cp $80
    jr nz, .step
    ld a, $80
    ld [sA200], a
    ret
.step:
    jp c, func_1a21
    jp func_1a16
.end:
; Bytes that no path reaches.
.unreached .end, $1700

.org $1A16
; The speed decay leftwards: sA200 -= the level's deceleration step.
.entry func_1a16
    call func_19ff
    ld a, [sA200]
    sub b
    ld [sA200], a
    ret
.assert $1A21
; The speed decay rightwards: sA200 += the level's deceleration step.
.entry func_1a21
    call func_19ff
    ld a, [sA200]
    add b
    ld [sA200], a
    ret
.assert $1A2C
.endbody
