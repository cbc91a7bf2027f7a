; The diagonal bouncer (alternate kind 0x64) goes two pixels a run on each axis and turns back on
; an axis where the block map stops it, like a ball in a box: state 1 down and to -X, 2 down and
; to +X, 3 up and to -X, 4 up and to +X. Every new state is kept in hFFEF too, which outlives the
; change to its stunned form (kind 0x65): that one comes back as the bouncer in the same state
; after 0x38 runs, or in the hard mode is gone for good. Both dispatch on the state itself.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6B79, $6B7E
.also $6B89, $6B94
; Alternate kind 0x64, the diagonal bouncer: frame cycle, dispatch on the state itself.
.entry func_16_6b79
    call func_16_7585
    ldh a, [hFFDF]
.assert $6B7E
    rst $28

.org $6B89
; The diagonal bouncer's set-up: contact type 0x4A, the state facing the player, kept in hFFEF.
.entry func_16_6b89
    ld a, $4A
    ldh [hFFE2], a
    call func_16_73c6
    ldh a, [hFFDF]
    ldh [hFFEF], a
    ret
.assert $6B95
.endbody

; The states: 16:6B89 (set-up), 16:6BAE, 16:6BB3, 16:6BB8, 16:6BD0.
.data $6B7F, $6B88

; The step down; at the ground the way up.
.body $6B95, $6BB2
.entry func_16_6b95
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .blocked
    ld b, $02
    call func_3d3d
    ret
.blocked:
    ldh a, [hFFDF]
    add $02
    ldh [hFFDF], a
    ldh [hFFEF], a
    ret
.assert $6BAE

; State 1: down, then to -X.
.entry func_16_6bae
    call func_16_6b95
    jr func_16_6bb8.left
.assert $6BB3
.endbody

; The horizontal step always belongs to the state that runs, on the state the vertical step may
; just have changed, so a corner turns both ways in one run.
.body $6BB3, $6C00
; State 2: down, then to +X.
.entry func_16_6bb3
    call func_16_6b95
    jr func_16_6bd0.right
.assert $6BB8
; State 3: up, then to -X.
.entry func_16_6bb8
    call func_16_6be8
.assert $6BBB
.left:
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    jr nz, .wall
    ld b, $02
    call func_3d22
    ret
.wall:
    ldh a, [hFFDF]
    inc a
    jr func_16_6be8.turn
.assert $6BD0
; State 4: up, then to +X.
.entry func_16_6bd0
    call func_16_6be8
.assert $6BD3
.right:
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    jr nz, .wall
    ld b, $02
    call func_3d32
    ret
.wall:
    ldh a, [hFFDF]
    dec a
    jr func_16_6be8.turn
.assert $6BE8

; The step up; at a block above the way down.
.entry func_16_6be8
    call func_3b7c
    ld a, [sAF2F]
    bit 2, a
    jr nz, .blocked
    ld b, $02
    call func_3d2d
    ret
.blocked:
    ldh a, [hFFDF]
    sub $02
.turn:
    ldh [hFFDF], a
    ldh [hFFEF], a
    ret
.assert $6C01
.endbody

; Kind 0x65, the stunned bouncer.
.body $6C01, $6C03
.also $6C08, $6C10
.entry func_16_6c01
    ldh a, [hFFDF]
.assert $6C03
    rst $28

.org $6C08
; Kind 0x65, the stunned bouncer's set-up: state 1 and a wait of 0x38 runs.
.entry func_16_6c08
    ld a, $01
    ldh [hFFDF], a
    ld a, $38
    ldh [hFFEC], a
    ret
.assert $6C11
.endbody

; Its states: 16:6C08 (set-up), 16:6C11.
.data $6C04, $6C07

.body $6C11, $6C3B
; The stunned bouncer's wait: back as the bouncer in its kept state, or gone in the hard mode.
.entry func_16_6c11
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, [sA2E4]
    bit 0, a
    jr nz, .gone
    call func_3ab4          ; the bouncer again, with its facing and saved state
    ld a, $49
    ldh [hFFE2], a
    ldh a, [hFFEF]
    ldh [hFFDF], a
    ret
.assert $6C2A
.gone:
    ld a, $02               ; removed for good, nothing counted
    ld [sAF26], a
    call func_16_72d7
    ld a, [sA2E0]
    and a
    ret z
    dec a
    ld [sA2E0], a
    ret
.assert $6C3C
.endbody
