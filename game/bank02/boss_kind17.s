; Boss kind 0x17, the body of the last boss's second phase: after its marker has arrived and the
; countdown has run out it hops up from the floor, drifts sideways and down while turning at the
; columns 0x20 and 0x90, dives onto the floor with a screen shake when it is close above the
; player (a chance of one in four), and bounces back up.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 11: the wait for the countdown: at 0x61 a sound and the blinking; when it has run out the
; part becomes hittable and hops.
.body $6BD1, $6BF4
.entry func_02_6bd1
    ld a, [sA266]
    cp $61
    call z, func_02_6bf5
    ld a, [sAFCF]
    and a
    call nz, func_02_72ef
    call func_02_714e
    ret nz
    xor a
    ld [sAFCF], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $41
    ldh [hFFE2], a
    ld a, $56
    ldh [hFFDB], a
    ret
.assert $6BF5
.endbody

; The sound of a waiting body and its blink flag.
.body $6BF5, $6BFF
.entry func_02_6bf5
    ld a, $01
    ld [sA470], a
    ld a, $01
    ld [sAFCF], a
    ret
.assert $6C00
.endbody

; State 3: the hop up on the long ramp down; at its top the part faces the player and drifts.
.body $6CB2, $6CCD
.entry func_02_6cb2
    call func_02_71c8
    call func_02_7270
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    call func_02_727c
    ldh a, [hFFDF]
    add a, $03
    ldh [hFFDF], a
    ld a, $02
    ld [sA478], a
    ret
.assert $6CCE
.endbody

; State 4: drifting left a pixel a pass; below X 0x20 the turn, which takes the whole pass.
.body $6CCE, $6CEF
.entry func_02_6cce
    call func_02_72ef
    ld b, $01
    call func_02_7264
    ldh a, [hFFDA]
    cp $20
    jr c, .turn
    jr func_02_6cf0.sink
.turn:
    ldh a, [hFFDF]
    xor $01
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ld a, $02
    ld [sA478], a
    ret
.assert $6CF0
.endbody

; State 5: drifting right, turning at X 0x90. Every 8th pass: close above the player the dive
; (one time in four), else a pixel down; on the floor (Y 0x8A) it hops again.
.body $6CF0, $6D30
.entry func_02_6cf0
    call func_02_72ef
    ld b, $01
    call func_02_726a
    ldh a, [hFFDA]
    cp $90
    jr nc, func_02_6cce.turn
.sink:
    ldh a, [hFFF0]
    and $07
    ret nz
    call func_02_72db
    cp $20
    jr nc, .down
    ld a, [sA254]
    and $03
    jr nz, .down
    ld a, $0A
    ldh [hFFDF], a
    ld a, $56
    ldh [hFFDB], a
    ld a, $20
    ldh [hFFEC], a
    ret
.down:
    ld b, $01
    call func_02_7276
    ldh a, [hFFD9]
    cp $8A
    ret c
.hop:
    ld a, $03
    ldh [hFFDF], a
    ld a, $56
    ldh [hFFDB], a
    ret
.assert $6D31
.endbody

; State 10: the dive, after a pause of the timer's runs; on the floor the stomp (screen shake,
; the patrolling parts told, a sound) and the bounce.
.body $6D31, $6D5F
.entry func_02_6d31
    ldh a, [hFFEC]
    and a
    jr z, .dive
    dec a
    ldh [hFFEC], a
    ret
.dive:
    call func_02_718f
    call func_02_7276
    ldh a, [hFFD9]
    cp $8A
    ret c
    xor a
    ldh [hFFE0], a
    ld a, $09
    ldh [hFFDF], a
    ld a, $38
    ld [sA2B3], a
    ld a, $30
    ldh [hFFEC], a
    ld a, $01
    ld [sAFCE], a
    ld a, $18
    ld [sA460], a
    ret
.assert $6D60
.endbody

; State 9: the pause after the dive, then a bounce; then it hops again.
.body $6D60, $6D92
.entry func_02_6d60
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
    ld a, $53
    ldh [hFFDB], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret nz
    jp func_02_6cf0.hop ; JP: lands 0x6D93
.assert $6D93
.endbody
