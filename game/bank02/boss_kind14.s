; Boss kind 0x14, the body of the last boss's first phase: it jumps up and stomps down onto the
; floor (the screen shakes and the patrolling parts are told through sAFCE), bounces, walks left
; and right across the arena and, when the time counter's low bits come up 0, makes a higher jump
; that ends in another stomp. Also the sound and blink flag of its waiting state, its flashing
; after the beaten drop, and the wait of kind 0x17 for its marker part.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; Called by the waiting state when the countdown reads 0x61: a sound, and the blinking starts.
.body $68FF, $6909
.entry func_02_68ff
    ld a, $0F
    ld [sA470], a
    ld a, $01
    ld [sAFCF], a
    ret
.assert $690A
.endbody

; State 6: flashing after the beaten drop; then the walk off of state 8, facing right.
.body $6937, $6951
.entry func_02_6937
    call func_02_740e
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ldh [hFFEA], a
    ldh [hFFDE], a
    ld a, $08
    ldh [hFFDF], a
    ld a, $4C
    ldh [hFFDB], a
    ld a, $20
    ldh [hFFDD], a
    ret
.assert $6952
.endbody

; State 7 of kind 0x17: nothing until the marker part has arrived; then the parts are written
; once more and the shape toggles for the timer's runs, before the wait for the countdown.
.body $6952, $696C
.entry func_02_6952
    ld a, [sAFD0]
    and a
    ret z
    call func_02_7321
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $0B
    ldh [hFFDF], a
    ld a, $72
    ldh [hFFDB], a
    xor a
    ld [sAFD0], a
    ret
.assert $696D
.endbody

; State 3: the jump, up on the ramp down, then down on the ramp up (its last step repeated) until
; it stands on the floor at Y 0x8A: the stomp.
.body $69BD, $6A04
.entry func_02_69bd
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71e4
    call func_02_7270
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $01
    ldh [hFFE8], a
    ret
.fall:
    call func_02_717f
    call func_02_7276
    ldh a, [hFFD9]
    cp $8A
    ret c
    xor a
    ldh [hFFE0], a
    ldh [hFFE8], a
    ld a, $09
    ldh [hFFDF], a
    ld a, $34
    ld [sA2B3], a
    ld a, $01
    ld [sAFCE], a
    ld a, $18
    ld [sA460], a
    ld a, $30
    ldh [hFFEC], a
    ret
.assert $69FC
; The switch to the high jump, reached from the walk only.
kind_14_high_jump:
    ld a, $05
    ldh [hFFDF], a
    ld a, $4F
    ldh [hFFDB], a
    ret
.assert $6A05
.endbody

; State 4: the walk, 2 pixels a pass, turning at the columns 0x10 and 0x98; the time counter's
; low three bits at 0 start the high jump at once.
.body $6A05, $6A38
.entry func_02_6a05
    ld a, [sA254]
    and $07
    jr z, kind_14_high_jump
    call func_02_7339
    ld b, $02
    ldh a, [hFFE9]
    and a
    jr nz, .right
    call func_02_7264
    ldh a, [hFFDA]
    cp $10
    ret nc
    jr .turn
.right:
    call func_02_726a
    ldh a, [hFFDA]
    cp $98
    ret c
.turn:
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ldh a, [hFFE9]
    xor $01
    ldh [hFFE9], a
    ld a, $08
    ldh [hFFEC], a
    ret
.assert $6A39
.endbody

; State 5: the high jump, as many steps down as up (no floor test); then the stomp.
.body $6A39, $6A6F
.entry func_02_6a39
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71d6
    call func_02_7270
    jr .half
.fall:
    call func_02_718f
    call func_02_7276
.half:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret nz
    ld a, $09
    ldh [hFFDF], a
    ld a, $38
    ld [sA2B3], a
    ldh [hFFEC], a
    ld a, $01
    ld [sAFCE], a
    ld a, $18
    ld [sA460], a
    ret
.assert $6A70
.endbody

; State 9: the pause after a stomp, then a small bounce; then the walk.
.body $6A70, $6AA4
.entry func_02_6a70
    ldh a, [hFFEC]
    and a
    jr z, .bounce
    dec a
    ldh [hFFEC], a
    ret
.bounce:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71e4
    call func_02_7270
    jr .half
.fall:
    call func_02_7183
    call func_02_7276
.half:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh [hFFEA], a
    ld a, $4C
    ldh [hFFDB], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret nz
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $6AA5
.endbody
