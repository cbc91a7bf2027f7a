; The ends of an object's life that play out over several runs.
;
; The defeat fall turns the object upside down, throws it 20 pixels up, lets it rise along the
; curve 16:74AB and drop along 16:7488 (both steps doubled) until its sprite point is below the
; screen, then removes it for good. Its variant 16:517A counts a defeat first and, once below
; the screen, puts the object back at its level position as the previous kind; 16:6A68 does the
; same without the count. The timed defeat waits 0x20 runs with its contact type cleared and is
; then removed as a defeat.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $41B1, $4200
; The defeat fall: upside down, thrown up, dropped off the screen, removed for good.
.entry func_16_41b1
    ldh a, [hFFDF]
    dec a
    jr z, func_16_41ce
    dec a
    jr z, func_16_41ce.fall
; Every other state launches the fall.
.entry func_16_41b9
    ld b, $14
    call func_3d2d              ; Y -= 0x14
    ldh a, [hFFDD]          ; drawn upside down
    xor $40
    ldh [hFFDD], a
    xor a
    ldh [hFFE0], a
    ldh [hFFE2], a          ; nothing touches a falling object
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $41CE

; State 1: the rise, twice the curve's steps.
.entry func_16_41ce
    call func_16_7465
    sla b
    call func_3d2d              ; Y -= 2 * step
    ldh a, [hFFE0]
    cp c
    ret nz
    ld a, $02
    ldh [hFFDF], a
    xor a
    ldh [hFFE0], a
    ret
; State 2: the fall, until the sprite point is below the screen.
.fall:
.assert $41E2
    call func_16_7451
    sla b
    call func_3d3d              ; Y += 2 * step
    ldh a, [hFFD9]
    cp $A0
    ret c
    ld a, $02               ; removed for good: the list entry stays spent, nothing counted
    ld [sAF26], a
    call func_16_72d7
    ld a, [sA2E0]           ; a count the event scripts wait on, held at 0
    and a
    ret z
    dec a
    ld [sA2E0], a
    ret
.assert $4201
.endbody

; The timed defeat (kinds 0x0A and 0x3C of the alternate table).
.body $42A9, $42D0
.entry func_16_42a9
    ldh a, [hFFDF]
    dec a
    jr nz, .setup
    ldh a, [hFFE0]          ; state 1: the countdown
    dec a
    ldh [hFFE0], a
    ret nz
    inc a                   ; removed and counted as a defeat
    ld [sAF26], a
    call func_16_72d7
    ret
.setup:
    ld a, $10
    ldh [hFFDE], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFE0], a
    xor a
    ldh [hFFE2], a
    ld a, $03
    ld [sA460], a
    ret
.assert $42D1
.endbody

; The variant that counts the defeat and comes back as the previous kind.
.body $517A, $51A2
.entry func_16_517a
    ldh a, [hFFDF]
    and a
    jr nz, func_16_5189
    ld a, $10
    ldh [hFFDE], a
.assert $5183
    call func_16_731d       ; one defeat counted
.assert $5186
    jp func_16_41b9
; The state dispatch of the respawning defeat falls 16:517A and 16:6A68.
.entry func_16_5189
    dec a
    rst $28
.assert $518B
.org $518F
; State 2: the fall at the curve's own steps, then back at the list position, one kind lower.
.entry func_16_518f
    call func_16_7451
    call func_3d3d
    ldh a, [hFFD9]
    cp $A0
    ret c
    ldh a, [hFFD5]
    dec a
    ldh [hFFD5], a
    call func_16_72bf
    ret
.assert $51A3
.endbody

; The state table: 16:41CE (the rise of the defeat fall), 16:518F.
.data $518B, $518E

; The variant without the count: the launch, then the states of 16:517A.
.body $6A68, $6A70
.entry func_16_6a68
    ldh a, [hFFDF]
    and a
.assert $6A6B
    jp nz, func_16_5189
.assert $6A6E
    jp func_16_41b9
.assert $6A71
.endbody
