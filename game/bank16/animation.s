; Animation helpers, called once per run by the kind routines. Most act only on every 2nd, 4th
; or 8th value of the engine frame counter hFFF0 (the mask 1, 3 or 7), which sets the speed.
; The toggles flip the frame number or an attribute bit; the steppers walk the phase hFFEA
; through a short cycle and add the phase's signed step to the frame number, from a table that
; follows the code. Some steppers also mirror the sprite in one phase (horizontally in phase 3)
; or turn it upside down for phases 3-5. The phase is shared by every stepper of an object.
; B and C are kept.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; Frame toggles.
.body $7511, $7544
.entry func_16_7511
    ldh a, [hFFF0]
    and $07
    ret nz
    jr func_16_7521.toggle
; Frame toggle on every call: hFFDB XOR 1.
.entry func_16_7518
    jr func_16_7521.toggle
; Frame toggle on every 4th engine frame: hFFDB XOR 1.
.entry func_16_751a
    ldh a, [hFFF0]
    and $03
    ret nz
    jr func_16_7521.toggle
; Frame toggle on every 2nd engine frame: hFFDB XOR 1.
.entry func_16_7521
    ldh a, [hFFF0]
    and $01
    ret nz
.toggle:
    ldh a, [hFFDB]
    xor $01
    ldh [hFFDB], a
    ret
.assert $752D
; On every 2nd engine frame the frame toggles by 6 (hFFDB XOR 6).
.entry func_16_752d
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDB]
    xor $06
    ldh [hFFDB], a
    ret
.assert $7539
; On every 4th engine frame the frame toggles by 0x1B (hFFDB XOR 0x1B).
.entry func_16_7539
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    xor $1B
    ldh [hFFDB], a
    ret
.assert $7545
.endbody

; Four-step cycle over 16:757A, facing +X in phase 3.
.body $7545, $7579
.entry func_16_7545
    ldh a, [hFFF0]
    and $03
    ret nz
    jr func_16_754c.step
; On every 2nd engine frame a step of the four-step cycle over 16:757A.
.entry func_16_754c
    ldh a, [hFFF0]
    and $01
    ret nz
.step:
    ldh a, [hFFEA]
    inc a
    cp $04
    jr nz, .phase
    ldh a, [hFFDD]          ; the cycle starts again facing -X
    and $DF
    ldh [hFFDD], a
    xor a
.phase:
    ldh [hFFEA], a
    ld e, a
    ld d, $00
    ld hl, $757A
    add hl, de
    ld a, [hl]
    ld hl, hFFDB
    add [hl]
    ld [hl], a
    ldh a, [hFFEA]
    cp $03
    ret nz
    ldh a, [hFFDD]
    or $20
    ldh [hFFDD], a
    ret
.assert $757A
.endbody

.data $757A, $757D

; Four-step cycle over 16:75A2.
.body $757E, $75A1
.entry func_16_757e
    ldh a, [hFFF0]
    and $03
    ret nz
    jr func_16_7585.step
; On every 2nd engine frame a step of the four-step cycle over 16:75A2.
.entry func_16_7585
    ldh a, [hFFF0]
    and $01
    ret nz
.step:
    ldh a, [hFFEA]
    inc a
    cp $04
    jr nz, .phase
    xor a
.phase:
    ldh [hFFEA], a
    ld e, a
    ld d, $00
    ld hl, $75A2
    add hl, de
    ld a, [hl]
    ld hl, hFFDB
    add [hl]
    ld [hl], a
    ret
.assert $75A2
.endbody

.data $75A2, $75A5

; Three-step cycle over 16:75D3.
.body $75A6, $75D2
.entry func_16_75a6
    ldh a, [hFFF0]
    and $07
    ret nz
    jr func_16_75b6.step
; On every 4th engine frame a step of the three-step cycle over 16:75D3.
.entry func_16_75ad
    ldh a, [hFFF0]
    and $03
    ret nz
    jr func_16_75b6.step
; A step of the three-step cycle over 16:75D3 on every call.
.entry func_16_75b4
    jr func_16_75b6.step
; On every 2nd engine frame a step of the three-step cycle over 16:75D3.
.entry func_16_75b6
    ldh a, [hFFF0]
    and $01
    ret nz
.step:
    ldh a, [hFFEA]
    inc a
    cp $03
    jr nz, .phase
    xor a
.phase:
    ldh [hFFEA], a
    ld e, a
    ld d, $00
    ld hl, $75D3
    add hl, de
    ld a, [hl]
    ld hl, hFFDB
    add [hl]
    ld [hl], a
    ret
.assert $75D3
.endbody

.data $75D3, $75D5
; The two bytes after the three steps are not known and nothing reaches them.
.unreached $75D6, $75D7

; Four-step cycle over 16:7603.
.body $75D8, $7602
.entry func_16_75d8
    ldh a, [hFFF0]
    and $07
    ret nz
    jr func_16_75e6.step
; On every 4th engine frame a step of the four-step cycle over 16:7603.
.entry func_16_75df
    ldh a, [hFFF0]
    and $03
    ret nz
    jr func_16_75e6.step
; On every 2nd engine frame a step of the four-step cycle over 16:7603.
.entry func_16_75e6
    ldh a, [hFFF0]
    and $01
    ret nz
.step:
    ldh a, [hFFEA]
    inc a
    cp $04
    jr nz, .phase
    xor a
.phase:
    ldh [hFFEA], a
    ld e, a
    ld d, $00
    ld hl, $7603
    add hl, de
    ld a, [hl]
    ld hl, hFFDB
    add [hl]
    ld [hl], a
    ret
.assert $7603
.endbody

.data $7603, $7606

; Four-step cycle over 16:7635, facing +X in phase 3.
.body $7607, $7634
.entry func_16_7607
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFEA]
    inc a
    cp $04
    jr nz, .phase
    ldh a, [hFFDD]
    and $DF
    ldh [hFFDD], a
    xor a
.phase:
    ldh [hFFEA], a
    ld e, a
    ld d, $00
    ld hl, $7635
    add hl, de
    ld a, [hl]
    ld hl, hFFDB
    add [hl]
    ld [hl], a
    ldh a, [hFFEA]
    cp $03
    ret nz
    ldh a, [hFFDD]
    or $20
    ldh [hFFDD], a
    ret
.assert $7635
.endbody

.data $7635, $7638

; Eight-step cycle over 16:7669 on every call, upside down from phase 3 to phase 5.
.body $7639, $7668
.entry func_16_7639
    ldh a, [hFFEA]
    inc a
    ldh [hFFEA], a
    cp $08
    jr nz, .phase
    xor a
    ldh [hFFEA], a
.phase:
    ld e, a
    ld d, $00
    ld hl, $7669
    add hl, de
    ld a, [hl]
    ld hl, hFFDB
    add [hl]
    ld [hl], a
    ldh a, [hFFEA]
    cp $03
    jr z, .upside_down
    cp $06
    ret nz
    ldh a, [hFFDD]
    and $BF
    ldh [hFFDD], a
    ret
.upside_down:
    ldh a, [hFFDD]
    or $40
    ldh [hFFDD], a
    ret
.assert $7669
.endbody

.data $7669, $7670
; The bytes after the eight steps are not known and nothing reaches them.
.unreached $7671, $7677

; Attribute toggles: the facing, and the tile bank (blinking).
.body $7678, $7696
.entry func_16_7678
    ldh a, [hFFF0]
    and $07
    ret nz
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $7684
; On every 4th engine frame the tile bank toggles (hFFDE XOR 8): the blink.
.entry func_16_7684
    ldh a, [hFFF0]
    and $03
    ret nz
    jr func_16_768b.toggle
; On every 2nd engine frame the tile bank toggles (hFFDE XOR 8).
.entry func_16_768b
    ldh a, [hFFF0]
    and $01
    ret nz
.toggle:
    ldh a, [hFFDE]
    xor $08
    ldh [hFFDE], a
    ret
.assert $7697
.endbody
