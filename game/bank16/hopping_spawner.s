; The hopping spawner: drifts a pixel a run towards where the player was when it started, hopping
; as it goes (up on the speeding-up curve, down on the slowing one, both on even runs only), and
; turns round at the top of every hop, so it comes down over where it took off. After every
; second hop it stops, animates, and releases an object of kind 0x59, then goes on the way it
; was going.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6FD7, $6FD9
.also $6FE4, $706C
; The hopping spawner: dispatch on the state itself through 16:6FDA.
.entry func_16_6fd7
    ldh a, [hFFDF]
.assert $6FD9
    rst $28

; State 0: towards the player, rising first, two hops to go.
.org $6FE4
.entry func_16_6fe4
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $01
    ldh [hFFE8], a
    ld a, $02
    ldh [hFFE9], a
    ret
.assert $6FF4

; States 1 and 2: hopping to -X and to +X.
.entry func_16_6ff4
    ld b, $01
    call func_3d22
.assert $6FF9
    jr func_16_6ffb.hop
.assert $6FFB
; The hopping spawner's state 2: a pixel to +X, then the hop.
.entry func_16_6ffb
    ld b, $01
    call func_3d32
.hop:
.assert $7000
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFE8]
    and a
    jr nz, .rise
    call func_16_7481
    call func_3d3d
    jr .curve
.rise:
    call func_16_7449
    call func_3d2d
.curve:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
.assert $7025
    jp z, func_16_5d2d      ; the top of a hop: turn round
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]
    ldh [hFFEF], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $7037

; State 3: the release animation; at its last frame the child comes out.
.entry func_16_7037
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $70
    ret nz
    ld a, $6C
    ldh [hFFDB], a
    ld a, $70
    ld [sAF37], a
    ld a, $59
    ld [sAF36], a
    call func_16_736d
    ld a, $04
    ldh [hFFDF], a
    ld a, $08
    ldh [hFFEC], a
    ret
.assert $705E

; State 4: a short wait, then two more hops the way it was going.
.entry func_16_705e
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ldh a, [hFFEF]
    ldh [hFFDF], a
    ld a, $02
    ldh [hFFE9], a
    ret
.assert $706D
.endbody

; The state table: 16:6FE4, 16:6FF4, 16:6FFB, 16:7037, 16:705E.
.data $6FDA, $6FE3
