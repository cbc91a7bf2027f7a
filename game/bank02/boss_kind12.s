; Boss kind 0x12: it waits in shape 0x0E until something gives it another shape, then drops to
; the floor, walks towards the player until it is level with the player, plays a run of shapes,
; rises, plays a second run, pauses and waits again. At the fight's end it becomes the reward.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; The handler: the reward at Y 0x80, X 0x58 once the fight is over; state 0 waits for a shape.
.body $62BE, $62E4
.entry func_02_62be
    ld a, [sAF26]
    cp $02
    jr nz, .fight
    ld a, $80
    ldh [hFFD9], a
    ld a, $58
    ldh [hFFDA], a
    jp func_02_58f8
.fight:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ldh a, [hFFDB]
    cp $0E
    ret z
    ld a, $03
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFE2], a
    ret
.states:
    dec a
.assert $62E4
    rst $28
.assert $62E5
.endbody
.data $62E5, $62F0

; State 3: the drop on the ramp up (never reset: a second drop runs at full speed) down to Y 0x80,
; then the walk the way it faces.
.body $62F1, $62FF
.entry func_02_62f1
    call func_02_718f
    call func_02_7276
    ldh a, [hFFD9]
    cp $80
    ret c
    call func_3cb1
    ret
.assert $6300
.endbody

; State 1: 3 pixels to the left on even passes.
.body $6300, $630B
.entry func_02_6300
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $03
    call func_02_7264
    jr func_02_630c.near
.assert $630C
.endbody

; State 2: 3 pixels to the right; within 16 pixels of the player the shape run of state 4. The
; walk has no bound of its own: X wraps.
.body $630C, $6320
.entry func_02_630c
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $03
    call func_02_726a
.near:
    call func_02_72db
    cp $10
    ret nc
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $6321
.endbody

; State 4: the next shape every 4th pass up to 0x3E, then the rise.
.body $6321, $6336
.entry func_02_6321
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $3E
    ret nz
    ld a, $05
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFE8], a
    ret
.assert $6337
.endbody

; State 5: the rise, 2 pixels a pass for the rise counter, blinking.
.body $6337, $6352
.entry func_02_6337
    call func_02_72fd
    ld b, $02
    call func_02_7270
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $06
    ldh [hFFDF], a
    ld a, $06
    ldh [hFFEC], a
    ld a, $0D
    ld [sA470], a
    ret
.assert $6353
.endbody

; State 6: the next shape every 4th pass up to 0x41, then the timer's steps of 4 passes; then it
; waits again, harmless, in shape 0x0E.
.body $6353, $6371
.entry func_02_6353
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    cp $41
    jr z, .pause
    inc a
    ldh [hFFDB], a
    ret
.pause:
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ldh [hFFDF], a
    ldh [hFFE2], a
    ld a, $0E
    ldh [hFFDB], a
    ret
.assert $6372
.endbody
