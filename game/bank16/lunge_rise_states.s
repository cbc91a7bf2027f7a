; The later states of two walkers whose walks lie in the folded movers' routine.
;
; The lunging walker's lunge (states 3 and 4): a dash in the walking direction on the speeding-up
; curve and then on the slowing one, after which it walks on the same way. A wall seen 0x13
; pixels ahead turns the lunge round; the phase and the curve position carry on.
;
; The rising walker's rise (state 3) and sink (state 4), on even engine frames only: the frame
; steps 0x35 to 0x37, it rises up to 0x20 pixels (less under a ceiling), steps the frame back and
; sinks by exactly what it rose before it walks on towards the player.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5DA8, $5E05
; State 3: lunging to the -X side.
.entry func_16_5da8
    call func_3c44
    ld a, [sAF2F]
    bit 1, a
    jr nz, func_16_5dc7.turn
    ldh a, [hFFE9]
    and a
    jr nz, .slowing
    call func_16_7449
    call func_3d22
    jr func_16_5dc7.phase
.slowing:
    call func_16_7481
    call func_3d22
    jr func_16_5dc7.phase
.assert $5DC7

; State 4: lunging to the +X side.
.entry func_16_5dc7
    call func_3be0
    ld a, [sAF2F]
    bit 0, a
    jr nz, .turn
    ldh a, [hFFE9]
    and a
    jr nz, .slowing
    call func_16_7449
    call func_3d32
    jr .phase
.slowing:
    call func_16_7481
    call func_3d32
.phase:
    ; A phase ends on the call that brings the curve to its last index (after that call's step).
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE9]
    xor $01
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]          ; both phases done: walking on the same way (state 1 or 2)
    sub $02
    ldh [hFFDF], a
    ret
.assert $5DF9
.turn:
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ldh a, [hFFDF]
    xor $07                 ; 3 and 4 swap
    ldh [hFFDF], a
    ret
.assert $5E06
.endbody

; State 3: the frame steps up, then the rise.
.body $5EB5, $5EE0
.entry func_16_5eb5
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDB]
    cp $37
    jr z, .rise
    inc a
    ldh [hFFDB], a
    ret
.rise:
    call func_3b7c
    ld a, [sAF2F]
    bit 2, a
    jr nz, .top
    ld b, $01
    call func_3d2d
    ldh a, [hFFE8]
    inc a
    ldh [hFFE8], a
    cp $20
    ret nz
.top:
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $5EE1
.endbody

; State 4: the frame steps back, then the sink by the pixels risen. Only a count that reaches 0
; on its decrement ends it, so a rise that never got going sinks 0x100 pixels.
.body $5EE1, $5EFE
.entry func_16_5ee1
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDB]
    cp $35
    jr z, .sink
    dec a
    ldh [hFFDB], a
    ret
.sink:
    ld b, $01
    call func_3d3d
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    call func_16_73c6
    ret
.assert $5EFF
.endbody
